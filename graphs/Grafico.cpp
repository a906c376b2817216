/*
 * Lays out and paints a line and area chart with one bottom axis, a left axis and extra vertical
 * axes, and answers which point or segment lies under a pixel. Pinta calls Dispon, which fixes the
 * axis ranges, measures labels and assigns each axis its pixels; then background, titles, series,
 * axes and extra lines are painted in that order. Valor_a_Pixel and its inverse carry the mapping
 * for both painting and hit tests, so hit tests answer for the latest layout and need a Dispon
 * first. Series keep their ranges up to date as points are added, so finding an axis range does
 * not scan the points.
 */
#include "Grafico.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Objetos_idc.h"

namespace {

// Entries of the date-time step table, in seconds.
constexpr double kPasos_Fecha_Segundos[kNum_Pasos_Fecha] = {
    0.001, 1,      2,      5,       10,      15,      30,      60,       300,      600,      900,     1800,     3600,    7200,
    21600, 43200,  86400,  172800,  259200,  604800,  1296000, 2592000,  5184000,  7776000,  10368000, 15552000, 31536000};

// Days since 1899-12-30 to a civil date (proleptic Gregorian).
void Fecha_Civil(double dia, int& anyo, int& mes, int& d, int& h, int& mi, int& s) {
  // Floor keeps the fraction positive for days before the epoch too. Seconds are rounded to the
  // nearest one, so 23:59:59.9 becomes 86400 and must carry into the next day, or the hour would
  // read 24. For example 25569.5 gives 1970-01-01 12:00:00.
  const double entero = std::floor(dia);
  double fraccion = dia - entero;
  long long segundos = std::llround(fraccion * 86400.0);
  long long z = static_cast<long long>(entero) - 25569 + 719468;  // days from 0000-03-01
  if (segundos >= 86400) {
    segundos -= 86400;
    ++z;
  }
  // Integer division truncates toward zero, so a negative z is shifted first to round down: z = -1
  // gives era -1, which keeps doe within 0 to 146096.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, which puts the leap day at the end of the counted year. January
  // and February are therefore mp 10 and 11, and belong to the next civil year, hence the added
  // (mes <= 2).
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  mes = int(mp < 10 ? mp + 3 : mp - 9);
  anyo = int(yoe + era * 400 + (mes <= 2));
  h = int(segundos / 3600);
  mi = int(segundos / 60 % 60);
  s = int(segundos % 60);
}

std::string Dos(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// l must be given in lower case; its capital is reached through the fixed ASCII distance between
// the two cases.
bool Es_Letra(char c, char l) { return c == l || c == l - 'a' + 'A'; }

// The automatic label step of a number axis: 1, 2 or 5 times a power of ten.
double Paso_Redondo(double minimo) {
  if (!(minimo > 0)) return 1;
  // For 30, p is 10 and the candidates are 10, 20, 50 and 100, so 50 is returned. The small
  // tolerance keeps a value that is already round, but carries floating-point noise, from jumping
  // to the next step.
  const double p = std::pow(10.0, std::floor(std::log10(minimo)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * p >= minimo * (1 - 1e-9)) return f * p;
  return 10 * p;
}

}  // namespace

double Paso_Tabla_Fecha(int entrada) {
  // An entry outside the table takes the nearest end. The result is in days, the unit of date-time
  // axes: entry 7, 60 seconds, gives 60 / 86400.
  entrada = std::clamp(entrada, 0, kNum_Pasos_Fecha - 1);
  return kPasos_Fecha_Segundos[entrada] / 86400.0;
}

// The format is reduced to three things: whether to group thousands, the least integer digits (its
// zeros) and the least and most decimals. "#,##0.0#" gives one integer digit and one to two
// decimals, so 1234.5 becomes "1,234.5". A null format counts as empty and yields no decimals.
std::string Formatea_Numero(double valor, const char* formato) {
  const std::string f = formato ? formato : "";
  const size_t punto = f.find('.');
  const std::string entera = f.substr(0, punto);
  const std::string decimal = punto == std::string::npos ? "" : f.substr(punto + 1);
  const bool miles = entera.find(',') != std::string::npos;
  int min_enteros = 0;
  for (char c : entera) min_enteros += c == '0';
  int max_dec = 0, min_dec = 0;
  for (size_t i = 0; i < decimal.size(); ++i) {
    if (decimal[i] == '0' || decimal[i] == '#') ++max_dec;
    // The last zero sets the minimum, so an optional digit before it becomes compulsory: "#0"
    // needs two decimals.
    if (decimal[i] == '0') min_dec = max_dec;
  }
  if (!std::isfinite(valor)) return "";
  // Halves round away from zero, as display formats do.
  const double escala = std::pow(10.0, max_dec);
  const double redondeado = std::round(std::fabs(valor) * escala) / escala;
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", max_dec, redondeado);
  std::string num = b;
  std::string ent = num, dec;
  if (const size_t p = num.find('.'); p != std::string::npos) {
    ent = num.substr(0, p);
    dec = num.substr(p + 1);
  }
  while (int(dec.size()) > min_dec && !dec.empty() && dec.back() == '0') dec.pop_back();
  // Optional digits drop a zero integer part.
  if (ent == "0" && min_enteros == 0) ent.clear();
  while (int(ent.size()) < min_enteros) ent.insert(ent.begin(), '0');
  // Grouping comes after the zero padding, so padded digits are grouped as well: 12 with "0,000"
  // gives "0,012". A comma goes wherever a multiple of three digits remains.
  if (miles && ent.size() > 3) {
    std::string agrupada;
    const int n = int(ent.size());
    for (int i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) agrupada += ',';
      agrupada += ent[i];
    }
    ent = agrupada;
  }
  std::string r = ent;
  if (!dec.empty()) r += "." + dec;
  // The sign is decided on the rounded text, so -0.04 with "0.0" reads "0.0" and not "-0.0".
  const bool cero = std::all_of(r.begin(), r.end(), [](char c) { return c == '0' || c == '.' || c == ','; });
  if (valor < 0 && !r.empty() && !cero) r.insert(r.begin(), '-');
  return r;
}

// Walks the format in runs of the same letter, whatever its case, and replaces each run with one
// date or time part. Runs of other characters are copied unchanged. Only the year looks at the
// run's length: three or more letters give four digits, fewer give two.
std::string Formatea_Fecha_Hora(double dia, const char* formato) {
  int anyo, mes, d, h, mi, s;
  Fecha_Civil(dia, anyo, mes, d, h, mi, s);
  const std::string f = formato ? formato : "";
  std::string r;
  bool tras_hora = false;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    size_t n = 1;
    while (i + n < f.size() && (f[i + n] == c || (std::tolower(f[i + n]) == std::tolower(c) && std::isalpha(c)))) ++n;
    if (Es_Letra(c, 'h')) {
      r += Dos(h);
      tras_hora = true;
    } else if (Es_Letra(c, 'n')) {
      r += Dos(mi);
    } else if (Es_Letra(c, 'm')) {
      // The letter m is the month unless an hour came before it. In "dd/mm/yyyy hh:mm" the first
      // run is the month and the second the minutes; clearing the flag makes a later m a month
      // again.
      r += tras_hora ? Dos(mi) : Dos(mes);
      tras_hora = false;
    } else if (Es_Letra(c, 's')) {
      r += Dos(s);
    } else if (Es_Letra(c, 'd')) {
      r += Dos(d);
    } else if (Es_Letra(c, 'y')) {
      char b[16];
      if (n >= 3)
        std::snprintf(b, sizeof b, "%04d", anyo);
      else
        std::snprintf(b, sizeof b, "%02d", anyo % 100);
      r += b;
    } else {
      r.append(n, c);
    }
    i += n;
  }
  return r;
}

// ---------------------------------------------------------------------------

double TEjeGrafico::Valor_a_Pixel(double v) const {
  // Pixels grow downwards, so a vertical axis counts from Pixel_Fin, its lower end. With pixels 20
  // to 220 and a range of 0 to 100, the value 25 falls on 170. Values outside the range are not
  // clamped and land beyond the axis ends. An empty range puts everything at the axis's low end.
  const double rango = Max_Actual - Min_Actual;
  if (!(rango > 0)) return Vertical ? Pixel_Fin : Pixel_Inicio;
  const double f = (v - Min_Actual) / rango;
  return Vertical ? Pixel_Fin - f * (Pixel_Fin - Pixel_Inicio) : Pixel_Inicio + f * (Pixel_Fin - Pixel_Inicio);
}

double TEjeGrafico::Pixel_a_Valor(double p) const {
  // Inverse of Valor_a_Pixel; an axis with no length answers its minimum instead of dividing by
  // zero.
  const int largo = Pixel_Fin - Pixel_Inicio;
  if (largo == 0) return Min_Actual;
  const double f = Vertical ? (Pixel_Fin - p) / largo : (p - Pixel_Inicio) / largo;
  return Min_Actual + f * (Max_Actual - Min_Actual);
}

std::string TEjeGrafico::Texto(double v) const {
  return Fecha_Hora ? Formatea_Fecha_Hora(v, Formato_Fecha.c_str()) : Formatea_Numero(v, Formato_Valores.c_str());
}

// Returns the smallest candidate step whose labels fit along the axis, or 0 when range or length
// is empty, which Valores_Etiquetas turns into no labels. tam_etiqueta is the label's size along
// the axis: its width on a horizontal axis, its height on a vertical one.
double TEjeGrafico::Paso_Etiquetas(int tam_etiqueta) const {
  const double rango = Max_Actual - Min_Actual;
  const int largo = std::abs(Longitud());
  if (!(rango > 0) || largo <= 0) return 0;
  // Labels need their size and a gap of a third of it.
  const double minimo_px = tam_etiqueta + std::max(4, tam_etiqueta / 3);
  auto cabe = [&](double paso) { return paso > 0 && paso / rango * largo >= minimo_px; };
  if (Fecha_Hora) {
    for (int i = 0; i < kNum_Pasos_Fecha; ++i) {
      const double paso = Paso_Tabla_Fecha(i);
      // Incremento is a lower bound here: finer table steps are passed over even if their labels
      // would fit.
      if (paso < Incremento * (1 - 1e-9)) continue;
      if (cabe(paso)) return paso;
    }
    // When even the last entry, 365 days, is too tight, the step doubles to 730, 1460 and so on
    // until labels fit.
    double paso = Paso_Tabla_Fecha(kNum_Pasos_Fecha - 1);
    while (!cabe(paso)) paso *= 2;
    return paso;
  }
  double paso = Incremento > 0 ? Incremento : Paso_Redondo(rango / std::max(1, largo));
  if (Incremento > 0) {
    // The desired step, then 2, 5 and 10 times it, and so on.
    for (int k = 0; k < 60 && !cabe(paso); ++k) {
      // With Incremento 1, a range of 100 over 200 pixels and labels of 14, 18 pixels are needed:
      // steps 1, 2 and 5 give 2, 4 and 10 pixels, and 10 gives 20 and is taken. The next round
      // would try 20, 50 and 100.
      const double base = Incremento * std::pow(10.0, k / 3);
      paso = base * (k % 3 == 0 ? 2 : k % 3 == 1 ? 5 : 10);
    }
    return paso;
  }
  // Growing by 1.5 and rounding up moves exactly one place along the series: 1 to 2, 2 to 5, 5 to
  // 10. The loop count bounds the search.
  for (int k = 0; k < 60 && !cabe(paso); ++k) paso = Paso_Redondo(paso * 1.5);
  return paso;
}

std::vector<double> TEjeGrafico::Valores_Etiquetas(double paso) const {
  std::vector<double> v;
  if (!(paso > 0)) return v;
  // Values a thousandth of a step outside the range still get their label
  // (times read from tracks are a millisecond off whole minutes).
  const double eps = paso * 1e-3;
  // Labels fall on multiples of the step counted from zero, not from the axis minimum: a range of
  // 3 to 17 with step 5 gives 5, 10 and 15. On date axes a step of one day therefore falls on
  // midnights.
  double x = std::ceil((Min_Actual - eps) / paso) * paso;
  // The count is capped so that a tiny step cannot fill memory, and a sum that comes out almost
  // zero is stored as exactly zero.
  for (int n = 0; x <= Max_Actual + eps && n < 10000; ++n, x += paso) v.push_back(std::fabs(x) < eps ? 0.0 : x);
  return v;
}

// ---------------------------------------------------------------------------

void TSerieGrafico::Anyade(double x, double y, TColorIG color) {
  // One step back in x marks the series as not rising until Vacia; equal x values are allowed.
  // Puntos_En_X and Clicked rely on this flag to choose binary search.
  if (!X.empty() && x < X.back()) x_creciente_ = false;
  if (std::isfinite(x)) {
    x_min_ = std::min(x_min_, x);
    x_max_ = std::max(x_max_, x);
  }
  // Infinite and NaN values are stored, so the three vectors keep the same length and index, but
  // they are left out of the ranges that scale the axes.
  if (std::isfinite(y)) {
    y_min_ = std::min(y_min_, y);
    y_max_ = std::max(y_max_, y);
  }
  X.push_back(x);
  Y.push_back(y);
  Colores.push_back(color);
}

void TSerieGrafico::Reserva(int n) {
  // n counts points still to come, on top of those already held.
  if (n <= 0) return;
  X.reserve(X.size() + n);
  Y.reserve(Y.size() + n);
  Colores.reserve(Colores.size() + n);
}

void TSerieGrafico::Vacia() {
  x_creciente_ = true;
  Reinicia_Rangos();
  // Clearing keeps the vectors' capacity, which is what Guarda_Memoria saves for reuse.
  X.clear();
  Y.clear();
  Colores.clear();
}

void TSerieGrafico::Reinicia_Rangos() {
  // The inverted infinities let the first finite value set both ends, and mark an empty range
  // because the minimum exceeds the maximum.
  x_min_ = y_min_ = std::numeric_limits<double>::infinity();
  x_max_ = y_max_ = -std::numeric_limits<double>::infinity();
}

bool TSerieGrafico::Rango(bool vertical, double& minimo, double& maximo) const {
  minimo = vertical ? y_min_ : x_min_;
  maximo = vertical ? y_max_ : x_max_;
  // False means no finite value was seen; the outputs then hold the inverted infinities and must
  // not be used.
  return minimo <= maximo;
}

// ---------------------------------------------------------------------------

TGrafico::TGrafico() { Inferior.Fecha_Hora = false; }
TGrafico::~TGrafico() = default;

TEjeGrafico* TGrafico::Anyade_Eje() {
  ejes_.push_back(std::make_unique<TEjeGrafico>(true));
  return ejes_.back().get();
}

void TGrafico::Quita_Eje(TEjeGrafico* eje) {
  const int i = Indice_Eje(eje);
  if (i < 0) return;
  ejes_.erase(ejes_.begin() + i);
  // Series refer to axes by index, so the indexes must follow the erasure. Removing axis 1 sends
  // its series to -1, the left axis, and turns 2 into 1, while 0 stays.
  for (auto& s : series_) {
    if (s->Eje_Vertical == i) s->Eje_Vertical = -1;
    else if (s->Eje_Vertical > i) --s->Eje_Vertical;
  }
}

void TGrafico::Quita_Ejes() {
  ejes_.clear();
  for (auto& s : series_) s->Eje_Vertical = -1;
}

int TGrafico::Indice_Eje(const TEjeGrafico* eje) const {
  for (size_t i = 0; i < ejes_.size(); ++i)
    if (ejes_[i].get() == eje) return int(i);
  return -1;
}

TSerieGrafico* TGrafico::Anyade_Serie(const std::string& nombre) {
  series_.push_back(std::make_unique<TSerieGrafico>());
  TSerieGrafico& s = *series_.back();
  s.Nombre = nombre;
  // A new series takes over the emptied buffers of the series removed last, so a chart refilled
  // often does not allocate its points again.
  if (!memoria_.empty()) {
    TMemoriaSerie& m = memoria_.back();
    s.X.swap(m.X);
    s.Y.swap(m.Y);
    s.Colores.swap(m.Colores);
    memoria_.pop_back();
  }
  return &s;
}

void TGrafico::Guarda_Memoria(TSerieGrafico& s) {
  constexpr size_t kMaxMemorias = 8;
  // Up to eight sets of buffers are kept; past that, or when the series never held points, its
  // memory goes with the series itself.
  if (memoria_.size() >= kMaxMemorias || s.X.capacity() == 0) return;
  TMemoriaSerie m;
  // The series must be emptied before its buffers are swapped out, since Anyade_Serie hands them
  // on without clearing them. The series is left with no points, so this is for one about to be
  // destroyed.
  s.Vacia();
  m.X.swap(s.X);
  m.Y.swap(s.Y);
  m.Colores.swap(s.Colores);
  memoria_.push_back(std::move(m));
}

void TGrafico::Quita_Serie(TSerieGrafico* serie) {
  const int i = Indice_Serie(serie);
  if (i < 0) return;
  // The buffers must be saved before the erase, which destroys the series and leaves the caller's
  // pointer dangling.
  Guarda_Memoria(*series_[i]);
  series_.erase(series_.begin() + i);
}

void TGrafico::Quita_Series() {
  for (auto& s : series_) Guarda_Memoria(*s);
  series_.clear();
}

int TGrafico::Indice_Serie(const TSerieGrafico* s) const {
  for (size_t i = 0; i < series_.size(); ++i)
    if (series_[i].get() == s) return int(i);
  return -1;
}

void TGrafico::Al_Fondo(TSerieGrafico* serie) {
  const int i = Indice_Serie(serie);
  // Series are painted in list order, so the first lies behind the others. This returns both for a
  // series not in the chart (-1) and for one already first (0). Indexes shift, but pointers to the
  // series stay valid.
  if (i <= 0) return;
  auto s = std::move(series_[i]);
  series_.erase(series_.begin() + i);
  series_.insert(series_.begin(), std::move(s));
}

TEjeGrafico& TGrafico::Eje_De(const TSerieGrafico& serie) {
  // A negative index, or one for which Eje gives null, falls back to the left axis.
  TEjeGrafico* e = serie.Eje_Vertical >= 0 ? Eje(serie.Eje_Vertical) : nullptr;
  return e ? *e : Izquierdo;
}

void TGrafico::Zoom(double x0, double x1) {
  // The ends may come in either order, as in a drag from right to left; a zero-width zoom is
  // ignored. The new range takes effect when Calcula_Rangos next runs.
  if (x1 < x0) std::swap(x0, x1);
  if (!(x1 > x0)) return;
  Inferior.Automatico = false;
  Inferior.Minimo = x0;
  Inferior.Maximo = x1;
  con_zoom_ = true;
}

void TGrafico::Zoom(double x0, double x1, double y0, double y1) {
  Zoom(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // An empty y range still leaves the x zoom in force. The extra axes in ejes_ keep their own
  // ranges.
  if (!(y1 > y0)) return;
  Izquierdo.Automatico = false;
  Izquierdo.Minimo = y0;
  Izquierdo.Maximo = y1;
  con_zoom_ = true;
}

void TGrafico::Deshaz_Zoom() {
  // Minimo and Maximo keep the zoomed values; they no longer rule the axis, but Calcula_Rangos
  // falls back on them when there is no data.
  Inferior.Automatico = true;
  Izquierdo.Automatico = true;
  con_zoom_ = false;
}

bool TGrafico::Rango_Datos(const TEjeGrafico& eje, double& minimo, double& maximo) const {
  minimo = std::numeric_limits<double>::infinity();
  maximo = -minimo;
  // The value -2 marks the bottom and left axes, which are not in ejes_. The bottom axis takes its
  // range from all visible series, the left one from series with index -1, and an extra axis from
  // those holding its own index.
  const int indice = eje.Vertical && &eje != &Izquierdo ? Indice_Eje(&eje) : -2;
  for (const auto& s : series_) {
    if (!s->Visible || s->X.empty()) continue;
    if (eje.Vertical && s->Eje_Vertical != (indice == -2 ? -1 : indice)) continue;
    double a, b;
    if (s->Rango(eje.Vertical, a, b)) {
      minimo = std::min(minimo, a);
      maximo = std::max(maximo, b);
    }
    // The fill's base value is part of the range so that the foot of the area shows. An area
    // resting on the axis end needs no such room.
    if (s->Area && eje.Vertical && !s->Base_Eje) {
      minimo = std::min(minimo, s->Base_Area);
      maximo = std::max(maximo, s->Base_Area);
    }
  }
  return minimo <= maximo;
}

void TGrafico::Calcula_Rangos() {
  auto rango = [this](TEjeGrafico& e) {
    // A fixed range counts only when it is not empty; otherwise the data decide, and without data
    // Minimo and Maximo serve. A range with no width is opened by one on each side, so a series of
    // all 5 gives 4 to 6 and the mapping never divides by zero.
    if (!e.Automatico && e.Maximo > e.Minimo) {
      e.Min_Actual = e.Minimo;
      e.Max_Actual = e.Maximo;
      return;
    }
    double a, b;
    if (!Rango_Datos(e, a, b)) {
      a = e.Minimo;
      b = e.Maximo;
    }
    if (!(b > a)) {
      a -= 1;
      b += 1;
    }
    e.Min_Actual = a;
    e.Max_Actual = b;
  };
  rango(Inferior);
  rango(Izquierdo);
  for (auto& e : ejes_) rango(*e);
}

int TGrafico::Ancho_Izquierdo(IDC& dc) {
  int ancho = 0;
  auto mide = [&](TEjeGrafico& e) {
    if (!e.Visible || e.Fin <= e.Inicio) return;
    int w = 0;
    if (e.Etiquetas_Visibles) {
      // The ends and the middle stand in for the real labels, whose step is not known until the
      // axis has its pixels.
      for (double v : {e.Min_Actual, e.Max_Actual, (e.Min_Actual + e.Max_Actual) / 2})
        w = std::max(w, dc.Tamanyo_Texto(e.Texto(v).c_str()).x);
      w = std::max(w, e.Tam_Etiquetas);
    }
    if (e.Titulo_Visible && !e.Titulo.empty()) w += Alto_Fuente + 6;
    // The widest axis decides and widths are not added up, because all vertical axes sit on the
    // plot's left edge. A 30-pixel label with a title at font height 12 asks for 30 + 18 + 6 = 54.
    ancho = std::max(ancho, w + 6);
  };
  mide(Izquierdo);
  for (auto& e : ejes_) mide(*e);
  return ancho;
}

void TGrafico::Dispon(IDC& dc, const TRectIG& area) {
  area_ = area;
  // Ranges come first because label texts, and so the margins measured below, depend on them; the
  // font must also be set before measuring.
  Calcula_Rangos();
  dc.Set_Fuente("Arial", Alto_Fuente);
  const int ancho = area.right - area.left, alto = area.bottom - area.top;
  alto_titulo_ = 0;
  for (const auto& t : Titulo)
    if (!t.empty()) alto_titulo_ += Alto_Fuente + 4;
  int abajo = 0, medio_rotulo = 0;
  if (Inferior.Visible) {
    if (Inferior.Etiquetas_Visibles) {
      int w = 0;
      for (double v : {Inferior.Min_Actual, Inferior.Max_Actual})
        w = std::max(w, dc.Tamanyo_Texto(Inferior.Texto(v).c_str()).x);
      abajo += (Inferior.Angulo_Etiquetas == 90 ? w : Alto_Fuente) + 6;
      // The last label is centred on the plot's right edge: keep room for its half.
      if (Inferior.Angulo_Etiquetas != 90) medio_rotulo = w / 2 + 2;
    }
    if (Inferior.Titulo_Visible && !Inferior.Titulo.empty()) abajo += Alto_Fuente + 6;
  }
  grafica_.left = area.left + int(ancho * Margen_Izquierdo / 100) + Ancho_Izquierdo(dc);
  grafica_.right = area.right - std::max(int(ancho * Margen_Derecho / 100), medio_rotulo) - 1;
  grafica_.top = area.top + int(alto * Margen_Superior / 100) + alto_titulo_ + Alto_Fuente / 2;
  grafica_.top = std::max(grafica_.top, area.top + Alto_Minimo_Superior);
  grafica_.bottom = area.bottom - int(alto * Margen_Inferior / 100) - abajo;
  // In an area too small for its margins the plot still gets one pixel each way, so its edges
  // never cross.
  if (grafica_.right <= grafica_.left) grafica_.right = grafica_.left + 1;
  if (grafica_.bottom <= grafica_.top) grafica_.bottom = grafica_.top + 1;
  const int h = grafica_.bottom - grafica_.top;
  auto vertical = [&](TEjeGrafico& e) {
    // Inicio and Fin are percentages of the plot height from the top, so several axes can share it
    // as bands: with h = 200, an axis from 50 to 100 takes the lower 100 pixels.
    e.Pixel_Inicio = grafica_.top + int(std::lround(h * e.Inicio / 100));
    e.Pixel_Fin = grafica_.top + int(std::lround(h * e.Fin / 100));
    e.Posicion = grafica_.left;
  };
  vertical(Izquierdo);
  for (auto& e : ejes_) vertical(*e);
  Inferior.Pixel_Inicio = grafica_.left + Inferior.Margen_Minimo;
  Inferior.Pixel_Fin = grafica_.right - Inferior.Margen_Maximo;
  Inferior.Posicion = grafica_.bottom;
}

TPointIG TGrafico::Punto_a_Pixel(const TSerieGrafico& serie, double x, double y) {
  const TEjeGrafico& v = Eje_De(serie);
  return TPointIG(int(std::lround(Inferior.Valor_a_Pixel(x))), int(std::lround(v.Valor_a_Pixel(y))));
}

void TGrafico::Pixel_a_Valores(const TSerieGrafico& serie, const TPointIG& p, double& x, double& y) {
  x = Inferior.Pixel_a_Valor(p.x);
  y = Eje_De(serie).Pixel_a_Valor(p.y);
}

int TGrafico::Punto_Mas_Cercano(const TSerieGrafico& serie, const TPointIG& p, bool solo_x) {
  int mejor = -1;
  // Distances are measured in pixels, not values, because the two axes have different units and
  // scales. Squares suffice for comparing. With equal distances the first point wins, and an empty
  // series gives -1.
  double d_mejor = std::numeric_limits<double>::infinity();
  for (int i = 0; i < serie.Num_Puntos(); ++i) {
    const TPointIG q = Punto_a_Pixel(serie, serie.X[i], serie.Y[i]);
    const double dx = q.x - p.x, dy = solo_x ? 0.0 : double(q.y - p.y);
    const double d = dx * dx + dy * dy;
    if (d < d_mejor) {
      d_mejor = d;
      mejor = i;
    }
  }
  return mejor;
}

int TGrafico::Punto_En(const TSerieGrafico& serie, const TPointIG& p, int tolerancia) {
  const int i = Punto_Mas_Cercano(serie, p);
  if (i < 0) return -1;
  const TPointIG q = Punto_a_Pixel(serie, serie.X[i], serie.Y[i]);
  // The tolerance is a square around the point: with 3, a point 3 pixels off in both directions
  // still counts.
  return std::abs(q.x - p.x) <= tolerancia && std::abs(q.y - p.y) <= tolerancia ? i : -1;
}

bool TGrafico::Puntos_En_X(const TSerieGrafico& serie, double x0, double x1, int& i0, int& i1) const {
  const std::vector<double>& X = serie.X;
  if (X.empty() || x1 < x0) return false;
  if (serie.X_Creciente()) {
    // With X = 1, 2, 2, 5 and limits 2 to 4 the result is 1 to 2; with limits 3 to 4 the first
    // index passes the last and the answer is false.
    i0 = int(std::lower_bound(X.begin(), X.end(), x0) - X.begin());
    i1 = int(std::upper_bound(X.begin(), X.end(), x1) - X.begin()) - 1;
    return i0 <= i1;
  }
  // Without rising x the matching points need not be contiguous, so the whole series is returned
  // and the caller must still check each x.
  i0 = 0;
  i1 = int(X.size()) - 1;
  return true;
}

int TGrafico::Clicked(const TSerieGrafico& serie, const TPointIG& p) {
  const int n = serie.Num_Puntos();
  if (n == 0 || !serie.Visible) return -1;
  // The segments that may pass through the pixel: those with an end within
  // a pixel of it, and the one that spans it.
  int i0 = 0, i1 = n - 1;
  if (serie.X_Creciente()) {
    double a = Inferior.Pixel_a_Valor(p.x - 1.5), b = Inferior.Pixel_a_Valor(p.x + 1.5);
    if (b < a) std::swap(a, b);
    // One point is taken before the window and one after it, so a long segment with both ends
    // outside the window is still tested.
    i0 = int(std::lower_bound(serie.X.begin(), serie.X.end(), a) - serie.X.begin()) - 1;
    i1 = int(std::upper_bound(serie.X.begin(), serie.X.end(), b) - serie.X.begin());
    i0 = std::max(i0, 0);
    i1 = std::min(i1, n - 1);
  }
  const double px = p.x, py = p.y;
  TPointIG q0 = Punto_a_Pixel(serie, serie.X[i0], serie.Y[i0]);
  // The indexes coincide for a single point, or when the pixel lies beyond either end of the
  // series; the point must then fall on the very pixel.
  if (i0 == i1) return std::abs(q0.x - p.x) <= 0 && std::abs(q0.y - p.y) <= 0 ? i0 : -1;
  for (int i = i0; i < i1; ++i) {
    const TPointIG q1 = Punto_a_Pixel(serie, serie.X[i + 1], serie.Y[i + 1]);
    const double dx = q1.x - q0.x, dy = q1.y - q0.y;
    const double l2 = dx * dx + dy * dy;
    // t is the position along the segment nearest to the pixel, 0 at its start and 1 at its end;
    // two points on the same pixel use 0. The hit needs a distance of at most half a pixel, 0.25
    // squared. From (0,0) to (10,0), pixel (4,0) hits with t = 0.4 and (4,1) misses. The index
    // returned is that of the segment's first point.
    double t = l2 > 0 ? ((px - q0.x) * dx + (py - q0.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = q0.x + t * dx - px, ey = q0.y + t * dy - py;
    if (ex * ex + ey * ey <= 0.25) return i;
    q0 = q1;
  }
  return -1;
}

TPointIG TGrafico::Desplazamiento_3D() const {
  if (!Vista_3D) return TPointIG(0, 0);
  const double pi = 3.14159265358979323846;
  // The depth is a percentage of half the plot's shorter side. For a 400 by 200 plot, Profundidad
  // 20 gives 20 pixels, and with Rotacion and Elevacion at 330 the back edge moves 10 right and 10
  // up.
  const double fondo = Profundidad / 100.0 * std::min(grafica_.right - grafica_.left, grafica_.bottom - grafica_.top) / 2;
  const double giro = (360 - Rotacion) * pi / 180, alzado = (360 - Elevacion) * pi / 180;
  return TPointIG(int(std::lround(fondo * std::sin(giro))), -int(std::lround(fondo * std::sin(alzado))));
}

void TGrafico::Pinta_Fondo(IDC& dc) {
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  if (!Degradado) {
    dc.Set_Brocha(Color_Fondo);
    dc.Pinta_Rectangulo(TRectIG(area_.left, area_.top, area_.right + 1, area_.bottom + 1));
    return;
  }
  // Top half from the start colour to the middle one, bottom half to the end colour.
  const int alto = std::max(1, area_.bottom - area_.top);
  auto mezcla = [](TColorIG a, TColorIG b, double f) {
    auto c = [f](int x, int y) { return uint8_t(std::lround(x + (y - x) * f)); };
    return TColorIG::TColorIG_RGB(c(a.GetR(), b.GetR()), c(a.GetG(), b.GetG()), c(a.GetB(), b.GetB()));
  };
  for (int y = 0; y < alto; ++y) {
    const double f = double(y) / alto;
    const TColorIG c = f < 0.5 ? mezcla(Degradado_Inicio, Degradado_Medio, f * 2)
                               : mezcla(Degradado_Medio, Degradado_Fin, (f - 0.5) * 2);
    dc.Set_Pluma(c, 1);
    dc.Pinta_Linea(area_.left, area_.top + y, area_.right + 1, area_.top + y);
  }
}

void TGrafico::Pinta_Eje_Vertical(IDC& dc, TEjeGrafico& e) {
  if (!e.Visible || e.Pixel_Fin <= e.Pixel_Inicio) return;
  double a, b;
  // An automatic axis without data shows its bare line, since labels would name a made-up range; a
  // fixed range is labelled even when empty of data.
  const bool datos = Rango_Datos(e, a, b) || !e.Automatico;
  if (e.Linea_Visible) {
    dc.Set_Pluma(e.Color_Linea, std::max(1, e.Ancho_Linea));
    dc.Pinta_Linea(e.Posicion, e.Pixel_Inicio, e.Posicion, e.Pixel_Fin + 1);
  }
  if (!datos) return;
  dc.Set_Fuente("Arial", Alto_Fuente);
  dc.Set_Modo_Fondo(TRANSPARENT);
  int ancho_etiquetas = e.Tam_Etiquetas;
  if (e.Etiquetas_Visibles) {
    dc.Set_Color_Texto(e.Color_Etiquetas);
    dc.Set_Alineacion_Texto(TA_RIGHT | TA_TOP);
    // Labels stack vertically here, so the space each one needs is the font height, not the text
    // width.
    const double paso = e.Paso_Etiquetas(Alto_Fuente + 2);
    for (double v : e.Valores_Etiquetas(paso)) {
      const int y = int(std::lround(e.Valor_a_Pixel(v)));
      const std::string t = e.Texto(v);
      ancho_etiquetas = std::max(ancho_etiquetas, dc.Tamanyo_Texto(t.c_str()).x);
      dc.Set_Pluma(e.Color_Linea, 1);
      dc.Pinta_Linea(e.Posicion - 4, y, e.Posicion, y);
      dc.Escribe_Texto(e.Posicion - 6, y - Alto_Fuente / 2 - 1, t.c_str());
    }
  }
  if (e.Titulo_Visible && !e.Titulo.empty()) {
    dc.Set_Fuente("Arial", Alto_Fuente, FW_NORMAL, false, false, 90);
    dc.Set_Color_Texto(e.Color_Titulo);
    dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
    const TPointIG t = dc.Tamanyo_Texto(e.Titulo.c_str());
    const int centro = (e.Pixel_Inicio + e.Pixel_Fin) / 2;
    const int x = e.Posicion - 8 - ancho_etiquetas - Alto_Fuente - 2;
    // The title is turned 90 degrees and runs upwards from its starting point, so it starts half
    // its length below the centre. It is held inside the area's left edge.
    dc.Escribe_Texto(std::max(area_.left, x), centro + t.x / 2, e.Titulo.c_str());
    // The upright font is restored for whatever is written next.
    dc.Set_Fuente("Arial", Alto_Fuente);
  }
}

void TGrafico::Pinta_Eje_Inferior(IDC& dc) {
  TEjeGrafico& e = Inferior;
  if (!e.Visible) return;
  if (e.Linea_Visible) {
    dc.Set_Pluma(e.Color_Linea, std::max(1, e.Ancho_Linea));
    dc.Pinta_Linea(grafica_.left, e.Posicion, grafica_.right + 1, e.Posicion);
  }
  dc.Set_Modo_Fondo(TRANSPARENT);
  int alto_etiquetas = 0;
  if (e.Etiquetas_Visibles) {
    dc.Set_Fuente("Arial", Alto_Fuente);
    int w = 0;
    for (double v : {e.Min_Actual, e.Max_Actual, (e.Min_Actual + e.Max_Actual) / 2})
      w = std::max(w, dc.Tamanyo_Texto(e.Texto(v).c_str()).x);
    const bool girada = e.Angulo_Etiquetas == 90;
    // Turned labels take up only a font height along the axis, so they can stand closer; upright
    // ones need the sampled width w, measured before the font is turned.
    const double paso = e.Paso_Etiquetas(girada ? Alto_Fuente + 2 : w);
    alto_etiquetas = girada ? w : Alto_Fuente;
    if (girada) dc.Set_Fuente("Arial", Alto_Fuente, FW_NORMAL, false, false, 90);
    dc.Set_Color_Texto(e.Color_Etiquetas);
    for (double v : e.Valores_Etiquetas(paso)) {
      const int x = int(std::lround(e.Valor_a_Pixel(v)));
      const std::string t = e.Texto(v);
      dc.Set_Pluma(e.Color_Linea, 1);
      dc.Pinta_Linea(x, e.Posicion, x, e.Posicion + 4);
      if (girada) {
        dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
        const int largo = dc.Tamanyo_Texto(t.c_str()).x;
        // Turned text is written upwards, so it starts its own length lower and ends just under
        // the tick.
        dc.Escribe_Texto(x - Alto_Fuente / 2 - 1, e.Posicion + 6 + largo, t.c_str());
      } else {
        dc.Set_Alineacion_Texto(TA_CENTER | TA_TOP);
        dc.Escribe_Texto(x, e.Posicion + 5, t.c_str());
      }
    }
    dc.Set_Fuente("Arial", Alto_Fuente);
  }
  if (e.Titulo_Visible && !e.Titulo.empty()) {
    dc.Set_Color_Texto(e.Color_Titulo);
    dc.Set_Alineacion_Texto(TA_CENTER | TA_TOP);
    dc.Escribe_Texto((grafica_.left + grafica_.right) / 2, e.Posicion + 8 + alto_etiquetas, e.Titulo.c_str());
  }
}

void TGrafico::Pinta_Serie(IDC& dc, TSerieGrafico& s) {
  const int n = s.Num_Puntos();
  if (!s.Visible || n == 0) return;
  std::vector<TPointIG> p(n);
  for (int i = 0; i < n; ++i) p[i] = Punto_a_Pixel(s, s.X[i], s.Y[i]);
  if (s.Area) {
    const TEjeGrafico& e = Eje_De(s);
    // Pixels grow downwards, so the larger end is the axis's lower one.
    const int base = s.Base_Eje ? std::max(e.Pixel_Inicio, e.Pixel_Fin)
                                : int(std::lround(e.Valor_a_Pixel(s.Base_Area)));
    std::vector<TPointIG> poligono(p);
    poligono.emplace_back(p.back().x, base);
    poligono.emplace_back(p.front().x, base);
    dc.Set_Pluma(TColorIG::Ninguno(), 1);
    dc.Set_Brocha(s.Color);
    dc.Pinta_Poligono(poligono.data(), int(poligono.size()));
    if (s.Pluma_Visible) {
      dc.Set_Pluma(s.Color_Borde, 1);
      dc.Pinta_Polilinea(p.data(), n);
    }
    // An area is finished here: it gets neither ribbon nor point marks.
    return;
  }
  if (Vista_3D && n > 1) {
    // The back edge of the ribbon, in the border colour, behind the line.
    const TPointIG d = Desplazamiento_3D();
    std::vector<TPointIG> atras(p);
    for (TPointIG& q : atras) q = TPointIG(q.x + d.x, q.y + d.y);
    dc.Set_Pluma(s.Borde_Visible ? s.Color_Borde : s.Color, 1);
    dc.Pinta_Polilinea(atras.data(), n);
  }
  if (s.Pluma_Visible && n > 1) {
    std::vector<TColorIG> colores(n);
    for (int i = 0; i < n; ++i) colores[i] = s.Color_Punto(i);
    dc.Set_Pluma(s.Color, std::max(1, s.Ancho));
    dc.Pinta_Polilinea(p.data(), n, colores.data(), std::max(1, s.Ancho));
  }
  if (s.Marcas_Puntos && s.Estilo_Marcas == 1) {
    dc.Set_Pluma(TColorIG::Negro(), 1);
    dc.Set_Brocha(s.Color_Marcas);
    const double radio = std::max(1, s.Tam_Marcas) / 2.0;
    // Marks centred outside the plot are skipped one by one; one centred inside near the edge is
    // cut by the clip region.
    for (int i = 0; i < n; ++i)
      if (p[i].x >= grafica_.left && p[i].x <= grafica_.right && p[i].y >= grafica_.top && p[i].y <= grafica_.bottom)
        dc.Pinta_Circulo(p[i], radio);
  } else if (s.Marcas_Puntos && n <= 2000) {
    // Square marks are dropped above 2000 points; the circles of style 1 have no such limit.
    dc.Set_Pluma(TColorIG::Negro(), 1);
    for (int i = 0; i < n; ++i) {
      dc.Set_Brocha(s.Color_Punto(i));
      dc.Pinta_Rectangulo(TRectIG(p[i].x - 1, p[i].y - 1, p[i].x + 2, p[i].y + 2));
    }
  }
}

void TGrafico::Pinta(IDC& dc, const TRectIG& area) {
  Dispon(dc, area);
  Pinta_Fondo(dc);
  if (alto_titulo_ > 0) {
    dc.Set_Fuente("Arial", Alto_Fuente);
    dc.Set_Modo_Fondo(TRANSPARENT);
    dc.Set_Color_Texto(Color_Titulo);
    dc.Set_Alineacion_Texto(TA_CENTER | TA_TOP);
    int y = area.top + 2;
    for (const auto& t : Titulo) {
      if (t.empty()) continue;
      dc.Escribe_Texto((area.left + area.right) / 2, y, t.c_str());
      y += Alto_Fuente + 4;
    }
  }
  // Mapped points are not clamped, so a zoomed series runs past the plot and must be clipped. The
  // clip is lifted before the axes, whose labels and titles lie outside the plot.
  dc.Set_Region_Recorte(TRegionIG(TRectIG(grafica_.left, grafica_.top, grafica_.right + 1, grafica_.bottom + 1)));
  for (auto& s : series_) Pinta_Serie(dc, *s);
  dc.Quita_Region_Recorte();
  Pinta_Eje_Vertical(dc, Izquierdo);
  for (auto& e : ejes_) Pinta_Eje_Vertical(dc, *e);
  Pinta_Eje_Inferior(dc);
  // The ends of these lines are canvas pixels, not axis values, so they do not move with a zoom or
  // a new layout.
  for (const TLineaExtra& l : Lineas) {
    dc.Set_Pluma(l.Color, l.Ancho);
    dc.Pinta_Linea(l.A.x, l.A.y, l.B.x, l.B.y);
  }
  dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
}
