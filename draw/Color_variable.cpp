/*
 * Turns numbers into blended colours from an ordered list of colour steps, and draws, saves and
 * loads such scales. A preset fills the list, Set_Rango then places the free steps over
 * Minimo..Maximo and sorts again, and Get_Color looks for the pair of neighbours around a value.
 * That lookup relies on the list being ordered by Valor(), so code that changes step values
 * through Grado has to call Ordena afterwards. The steps are guarded by Seccion, which the same
 * thread must be able to enter twice, because Set_Rango still holds it when it calls Ordena.
 */
#include "Color_variable.h"
#include "Ganchos_idc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Fichero_qor.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"
#include "Temps.h"

namespace {

TTextosCampo textos_campo = nullptr;

// Lets std::scoped_lock take two scale locks in a deadlock-free order.
struct Cerrojo {
  TCriticalSectionQOR& s;
  void lock() { s.Entra(); }
  void unlock() { s.Sale(); }
  bool try_lock() { return s.Intenta_Entrar(); }
};

// Size of the fixed part and of one step in the colour-scale file.
constexpr int64_t kCabecera = 24;
// Colour 4, fixed flag 1, own value 8 and computed value 8 make 21 bytes; the header is version 4,
// minimum 8, maximum 8 and count 4. A file of six steps therefore takes 24 + 6 * 21 = 150 bytes.
constexpr int64_t kGrado = 21;

int32_t Lee_I32(const unsigned char* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}
// Builds the bits from the highest byte down, so p[0] ends lowest. Going byte by byte also copes
// with the odd offsets (5 and 13) at which the values lie in a step record.
double Lee_F64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

}  // namespace

void Instala_Textos_Campo(TTextosCampo funcion) { textos_campo = funcion; }
TTextosCampo Textos_Campo_Instalados() { return textos_campo; }

TColorVariableParams::TColorVariableParams() { Pon_Colores_Defecto(); }

TColorVariableParams::~TColorVariableParams() = default;

// Binary search that needs a list already in order. It takes no lock itself: the presets and Lee
// call it while holding Seccion.
void TColorVariableParams::Inserta_Grado(TColorDeg* grado) {
  // After every step of smaller or equal value: steps of one value keep the
  // order they came in (the signed presets rely on it).
  int lo = 0, hi = Grados.Num_Elems();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (*grado < Grados.Elem(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  Grados.Inserta(grado, lo);
}

void TColorVariableParams::Ordena() {
  TCriticalSectionQOREntra e(&Seccion);
  std::vector<TColorDeg*> v;
  for (int i = 0; i < Grados.Num_Elems(); ++i) v.push_back(&Grados.Elem(i));
  std::stable_sort(v.begin(), v.end(), [](const TColorDeg* a, const TColorDeg* b) { return *a < *b; });
  // The elements must survive this emptying, since the same pointers go back into the list in
  // sorted order.
  Grados.Vacia_Borrar(false);
  for (TColorDeg* g : v) Grados.Inserta(g);
}

void TColorVariableParams::Quita_Grado(int i) {
  TCriticalSectionQOREntra e(&Seccion);
  if (i >= 0 && i < Grados.Num_Elems()) Grados.Borra_Elem(i);
}

// A free first step gets the minimum and a free last step the maximum. Each run of free steps
// between is spread evenly from the step before it to the next fixed step, or to the maximum if
// none follows.
void TColorVariableParams::Set_Rango(double a, double b) {
  TCriticalSectionQOREntra e(&Seccion);
  Minimo = std::min(a, b);
  Maximo = std::max(a, b);
  const int n = Grados.Num_Elems();
  if (n < 2) return;
  if (!Grados.Elem(0).Fijo) Grados.Elem(0).Valor_Calculado = Minimo;
  if (!Grados.Elem(n - 1).Fijo) Grados.Elem(n - 1).Valor_Calculado = Maximo;
  int t = -1;        // index of the step the current run of free steps leads to
  double vt = 0.0;   // its value
  for (int i = 1; i <= n - 2; ++i) {
    TColorDeg& g = Grados.Elem(i);
    if (g.Fijo) continue;
    // The target is looked up again only once the loop has passed it, so one run of free steps
    // shares one target.
    if (t <= i) {
      t = -1;
      for (int j = i + 1; j < n - 1; ++j)
        if (Grados.Elem(j).Fijo) {
          t = j;
          vt = Grados.Elem(j).Valor();
          break;
        }
      if (t < 0) {
        t = n - 1;
        vt = Maximo;
      }
    }
    // Step i-1 is already placed, so the remaining distance is divided by the remaining gaps. Six
    // free steps over 0..100: i = 1 gives 0 + 100 / 5 = 20, i = 2 gives 20 + 80 / 4 = 40, and so
    // on.
    double p = Grados.Elem(i - 1).Valor();
    g.Valor_Calculado = p + (vt - p) / double(t - i + 1);
  }
  // Fixed steps may now lie outside the range: the sign preset over 10..20 puts blue at 10, behind
  // the two fixed steps at 0.
  Ordena();
}

// Intervals are half open, so where two steps share a value, that value takes the colour of the
// later one. Values beyond the ends take the end colours; a scale with fewer than two steps gives
// black.
TColorIG TColorVariableParams::Get_Color(double x) {
  TCriticalSectionQOREntra e(&Seccion);
  const int n = Grados.Num_Elems();
  for (int i = 0; i + 1 < n; ++i) {
    const TColorDeg& a = Grados.Elem(i);
    const TColorDeg& b = Grados.Elem(i + 1);
    double l = a.Valor(), u = b.Valor();
    if (!(l <= x && x < u)) continue;
    // Guards the division below against a nearly empty interval.
    if (std::fabs(u - l) < 0.00001) return a.Color;
    // Saturated: infinite ends must not make the weight undefined.
    int w = std::clamp(rect_ig_detalle::Trunca((x - l) * 256.0 / (u - l)), 0, 256);
    // Weights are in 256ths and both products are truncated separately, so equal components can
    // lose one. Height 500 on the hypsometric preset, between green at 1.001 and yellow at 1000,
    // has w = 127: red 126, green 128 + 126 = 254.
    auto mezcla = [w](int ca, int cb) { return ca * (256 - w) / 256 + cb * w / 256; };
    return TColorIG::TColorIG_RGB(uint8_t(mezcla(a.Color.GetR(), b.Color.GetR())),
                                  uint8_t(mezcla(a.Color.GetG(), b.Color.GetG())),
                                  uint8_t(mezcla(a.Color.GetB(), b.Color.GetB())));
  }
  if (n < 2) return TColorIG::Negro();
  if (x < Grados.Elem(0).Valor()) return Grados.Elem(0).Color;
  return Grados.Elem(n - 1).Color;
}

// All steps are free; the values 1 to 6 only give their order until Set_Rango spreads them.
void TColorVariableParams::Pon_Colores_Defecto() {
  TCriticalSectionQOREntra e(&Seccion);
  Grados.Vacia();
  Inserta_Grado(new TColorDeg(TColorIG::Azul(), false, 1));
  Inserta_Grado(new TColorDeg(TColorIG::Cian(), false, 2));
  Inserta_Grado(new TColorDeg(TColorIG::Verde(), false, 3));
  Inserta_Grado(new TColorDeg(TColorIG::Amarillo(), false, 4));
  Inserta_Grado(new TColorDeg(TColorIG::TColorIG_RGB(255, 150, 0), false, 5));
  Inserta_Grado(new TColorDeg(TColorIG::Rojo(), false, 6));
}

void TColorVariableParams::Pon_Colores_Hipsometricos(bool hipsometricos) {
  if (!hipsometricos) {
    Pon_Colores_Defecto();
    return;
  }
  TCriticalSectionQOREntra e(&Seccion);
  Grados.Vacia();
  Inserta_Grado(new TColorDeg(TColorIG::Negro(), true, -10000));
  Inserta_Grado(new TColorDeg(TColorIG::Azul_Oscuro(), true, -5000));
  Inserta_Grado(new TColorDeg(TColorIG::Azul(), true, -10));
  // Blue at both -10 and 1 keeps the colour flat between them, and green only 0.001 higher makes
  // the change look like a hard edge.
  Inserta_Grado(new TColorDeg(TColorIG::Azul(), true, 1));
  Inserta_Grado(new TColorDeg(TColorIG::Verde(), true, 1.001));
  Inserta_Grado(new TColorDeg(TColorIG::Amarillo(), true, 1000));
  Inserta_Grado(new TColorDeg(TColorIG::Marron(), true, 2000));
  Inserta_Grado(new TColorDeg(TColorIG::Blanco(), true, 3000));
  Inserta_Grado(new TColorDeg(TColorIG::Cian(), true, 4000));
}

void TColorVariableParams::Pon_Colores_Categorias() {
  TCriticalSectionQOREntra e(&Seccion);
  Grados.Vacia();
  const TColorIG libres[] = {TColorIG::Rojo(),        TColorIG::Amarillo(),     TColorIG::Verde(),
                             TColorIG::Cian(),        TColorIG::Azul(),         TColorIG::Marron(),
                             TColorIG::Verde_Oscuro(), TColorIG::Azul_Oscuro(), TColorIG::Rojo_Oscuro(),
                             TColorIG::Magenta()};
  // Free steps start at -1..8 and the fixed ones follow at 9..19. Set_Rango(-1, 19) leaves them on
  // whole numbers, as the free run is spread from -1 up to the fixed 9.
  for (int i = 0; i < 10; ++i) Inserta_Grado(new TColorDeg(libres[i], false, i - 1));
  for (int v = 9; v <= 19; ++v) Inserta_Grado(new TColorDeg(TColorIG::Aleatorio(), true, v));
}

void TColorVariableParams::Pon_Colores_Signo() {
  TCriticalSectionQOREntra e(&Seccion);
  Grados.Vacia();
  Inserta_Grado(new TColorDeg(TColorIG::Azul(), false, -1));
  // Cyan must go in before yellow: negative values then blend towards cyan, while 0 itself and the
  // values above start from yellow.
  Inserta_Grado(new TColorDeg(TColorIG::Cian(), true, 0));
  Inserta_Grado(new TColorDeg(TColorIG::Amarillo(), true, 0));
  Inserta_Grado(new TColorDeg(TColorIG::Rojo(), false, 2));
}

void TColorVariableParams::Pon_Colores_Signo_Inverso() {
  TCriticalSectionQOREntra e(&Seccion);
  Grados.Vacia();
  Inserta_Grado(new TColorDeg(TColorIG::Rojo(), false, -1));
  Inserta_Grado(new TColorDeg(TColorIG::Amarillo(), true, 0));
  Inserta_Grado(new TColorDeg(TColorIG::Amarillo(), true, 0));
  Inserta_Grado(new TColorDeg(TColorIG::Verde(), false, 1));
}

void TColorVariableParams::Copia_Grados(TColorVariableParams& otra) {
  if (&otra == this) return;  // its steps are already its own
  Cerrojo a{Seccion}, b{otra.Seccion};
  std::scoped_lock cerrojos(a, b);
  std::vector<TColorDeg*> copias;
  copias.reserve(size_t(otra.Grados.Num_Elems()));
  for (int i = 0; i < otra.Grados.Num_Elems(); ++i) copias.push_back(new TColorDeg(otra.Grados.Elem(i)));
  Grados.Vacia();
  // Appended without a search, because the source list already has its order.
  for (TColorDeg* g : copias) Grados.Inserta(g);
}

bool TColorVariableParams::Graba(const char* fichero, DString& error) {
  TCriticalSectionQOREntra e(&Seccion);
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error.Asigna_Texto("Error opening ");
    error.Anade_Texto(fichero);
    return false;
  }
  // The order and widths written here are the layout that Lee decodes by fixed offsets; change
  // both together, along with kCabecera and kGrado.
  bool ok = f.Graba_Entero(1) && f.Graba_Real(Minimo) && f.Graba_Real(Maximo) &&
            f.Graba_Entero(Grados.Num_Elems());
  for (int i = 0; ok && i < Grados.Num_Elems(); ++i) {
    const TColorDeg& g = Grados.Elem(i);
    ok = f.Graba_Sin_Signo(g.Color.valor) && f.Graba_Char(g.Fijo ? 1 : 0) && f.Graba_Real(g.Valor_Propio) &&
         f.Graba_Real(g.Valor_Calculado);
  }
  // Cierra comes first in the condition so that the file is closed even when a write has failed.
  if (!f.Cierra() || !ok) {
    error.Asigna_Texto("Error writing ");
    error.Anade_Texto(fichero);
    return false;
  }
  return true;
}

bool TColorVariableParams::Lee(const char* fichero, DString& error) {
  TCriticalSectionQOREntra e(&Seccion);
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_LEER | MODO_BINARIO)) {
    error.Asigna_Texto("Error opening ");
    error.Anade_Texto(fichero);
    return false;
  }
  int64_t tam = f.Tamano64();
  std::string datos;
  // An empty file, one of 2 GB or more, or a failed read leaves datos empty and ends as a format
  // error below.
  if (tam > 0 && tam < (int64_t(1) << 31)) {
    datos.resize(size_t(tam));
    if (!f.Lee_Bytes(datos.data(), tam)) datos.clear();
  }
  f.Cierra();
  const auto* p = reinterpret_cast<const unsigned char*>(datos.data());
  if (datos.size() < 4) {
    error.Asigna_Texto("Format error in ");
    error.Anade_Texto(fichero);
    return false;
  }
  if (Lee_I32(p) != 1) {
    error.Asigna_Texto("Version error in ");
    error.Anade_Texto(fichero);
    return false;
  }
  // The step count must fit in the file before anything is taken from it.
  int64_t n = datos.size() >= size_t(kCabecera) ? Lee_I32(p + 20) : -1;
  // The product is computed in 64 bits, so a huge count cannot wrap around and pass. Bytes after
  // the last step are accepted.
  if (n < 0 || kCabecera + kGrado * n > int64_t(datos.size())) {
    error.Asigna_Texto("Format error in ");
    error.Anade_Texto(fichero);
    return false;
  }
  VectorP<TColorDeg> nuevos(10, 10, true);
  Grados.Intercambia(nuevos);  // the old steps wait in `nuevos` until the end
  for (int64_t i = 0; i < n; ++i) {
    const unsigned char* r = p + kCabecera + kGrado * i;
    auto* g = new TColorDeg;
    g->Color = TColorIG(uint32_t(Lee_I32(r)));
    g->Fijo = r[4] != 0;
    g->Valor_Propio = Lee_F64(r + 5);
    g->Valor_Calculado = Lee_F64(r + 13);
    Inserta_Grado(g);
  }
  Minimo = Lee_F64(p + 4);
  Maximo = Lee_F64(p + 12);
  return true;
}

// Same mapping as the ticks of Pinta_Leyenda, with 66 being its two margins of 33. Height 466,
// range 0..4000, value 1000: 466 - (1000 * 400 / 4000 + 33) = 333. Values outside the range are
// not clamped, and an empty range gives 0.
int TColorVariableParams::Posicion_Leyenda(const TRectIG& r, double x) const {
  double rango = Maximo - Minimo;
  if (std::fabs(rango) < 0.0000001) return 0;
  int h = r.Alto();
  return rect_ig_detalle::Trunca(h - ((x - Minimo) * (h - 66) / rango + 33));
}

void TColorVariableParams::Pinta_Leyenda(IDC& dc, const TRectIG& r, int campo) {
  TColorIG linea = TColorIG::Negro();
  if (config && config->Vision_Nocturna.Valor()) {
    linea = TColorIG::Blanco();
    dc.Set_Color_Texto(TColorIG::Blanco());
  }
  const int h = r.Alto();
  const double rango = Maximo - Minimo;
  const int margen = 33;
  const int barra = h - 2 * margen;
  const bool tiempo = campo == 2 || campo == 35;
  // Without a usable range or at least 10 rows of bar (height 76), only the caption and unit are
  // drawn.
  if (rango >= 0.01 && std::isfinite(rango) && barra >= 10) {
    int n = std::max(barra / 15, 2);
    double s = rango / n;
    double l = std::log10(s);
    // The cast truncates toward zero, so negative logarithms are shifted by one to round the right
    // way. s = 153.8 gives a step of 1000, s = 0.05 gives 0.1.
    if (l < 0) l = l - 1;
    double paso = std::pow(10.0, static_cast<int>(l + 1));
    if (tiempo) {
      if (s < 60) {
        if (paso > 11) paso = 60;
        if (paso < 1) paso = 1;
      }
      if (s > 60 && s < 3600) {
        paso = 60 * std::pow(10.0, static_cast<int>(std::log10(s / 60) + 0.9));
        // Sends the case on to the hour branch: s = 2000 gives 6000 here, then s = 3601 yields a
        // step of 3600.
        if (paso > 3600) s = 3601;
      }
      if (s >= 3600 && s < 86400) paso = 3600 * std::pow(10.0, static_cast<int>(std::log10(s / 3600) + 0.9));
      if (paso >= 4000 && paso < 1728000) paso = 86400;
    }
    for (int k = 0; k < barra; ++k) {
      double v = k * rango / barra + Minimo;
      dc.Set_Pluma(Get_Color(v), 1, PS_SOLID);
      int y = static_cast<int>(h - (k + margen));
      dc.Pinta_Linea(10, y, 30, y);
    }
    dc.Set_Pluma(linea, 1, PS_SOLID);
    // With a minimum of 250 and a step of 100 the first tick is at 300; a minimum lying on a
    // multiple gets no tick of its own.
    double v = std::trunc(Minimo / paso + 1) * paso;
    DString texto;
    // The counter bounds the loop even if the step is too small to move v.
    for (int guarda = 0; v < Maximo && guarda < 10000; ++guarda) {
      int y = static_cast<int>(h - ((v - Minimo) * barra / rango + margen));
      dc.Pinta_Linea(10, y, 40, y);
      if (tiempo) {
        TTemps t;
        t.Pon_Segundos(v);
        if (paso >= 86400)
          t.Texto_Fecha_Sep(texto, '-');
        else
          t.Texto_Hora(texto);
      } else {
        texto.Formatea("%.1f", v);
      }
      dc.Escribe_Texto(45, y - 5, texto.Texto());
      v += paso;
    }
  }
  DString nombre, unidad;
  if (textos_campo) textos_campo(campo, nombre, unidad);
  dc.Escribe_Texto(10, h - 30, nombre.Texto());
  DString u("[");
  u.Anade_Texto(unidad.Texto());
  u.Anade_Texto("]");
  dc.Escribe_Texto(10, h - 15, u.Texto());
}

// ---------------------------------------------------------------------------

TColorVariableHipsometrico Colores_Hipsometricos;

TColorVariableHipsometrico::TColorVariableHipsometrico() { Pon_Defecto(); }

bool TColorVariableHipsometrico::Carga() {
  DString error;
  bool leido = false;
  // An exception may leave Lee with only part of the steps loaded; Pon_Defecto below then replaces
  // both steps and range.
  try {
    leido = Lee(Fichero().Texto(), error);
  } catch (...) {
    leido = false;
  }
  if (!leido) Pon_Defecto();
  return leido;
}

DString TColorVariableHipsometrico::Fichero() {
  TStringNomFitx f("ipsometric_colors.dat");
  f.Pon_Directorio_Programa();
  return f.Cadena;
}

void TColorVariableHipsometrico::Pon_Defecto() {
  Pon_Colores_Hipsometricos(true);
  // All steps of this preset are fixed, so the range moves none of them and only sets what the
  // legend spans.
  Set_Rango(0, 4000);
}

bool TColorVariableHipsometrico::Guarda(DString& error) { return Graba(Fichero().Texto(), error); }
