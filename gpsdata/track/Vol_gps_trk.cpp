// The program's own track text (TRK, PLE), the OziExplorer track file (PLT)
// and the instrument log (CMP).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Config_gps.h"
#include "Datums.h"
#include "Enteros.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Plat_text.h"
#include "Punt_grados.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"

namespace {

constexpr const char* kAberrantes = "There are some aberrant points in this track";
constexpr const char* kErrorCoordenadas = "Error reading coordinates";
constexpr const char* kCabeceraPLT = "OziExplorer Track Point File Version ";
// Feet for the PLT altitude column: 100 m is written as 328. Graba_PLT converts nothing under -200
// m, about -656 feet, so a real altitude is never mistaken for the -777 that stands for none.
constexpr double kPiesPorMetro = 3.280839895013123;

// A point's PLT day number; 0, the format's "no time", for a point without
// one or with one that is no calendar time. A leap second is the next minute.
double Dia_PLT(const TTemps& t) {
  if (t.Anyo <= 1900 || !t.Es_Valido()) return 0.0;
  return t.Segundo < 60 ? double(t.A_TDateTime()) : double(t.A_TDateTime_Exacto());
}
// Fewer bytes than this cannot hold a point line of either format: a count
// read from a file never reserves more points than the file could hold.
constexpr int64_t kBytes_Minimos_Punto = 16;

// Upper case, because Lee_Fecha_Mes raises the letters it read before comparing them; the month
// number is the index plus one.
constexpr const char* kMeses[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// ---- small text helpers ----

std::string_view Recorta(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Into r, which keeps its storage from call to call.
void Parte_En(std::string_view s, char sep, std::vector<std::string_view>& r) {
  r.clear();
  for (;;) {
    const size_t p = s.find(sep);
    // Empty fields are kept, so "a,,b" gives three parts and an empty text one empty part. The
    // parts are views into the caller's text, which has to outlive them.
    r.push_back(s.substr(0, p));
    if (p == std::string_view::npos) break;
    s.remove_prefix(p + 1);
  }
}

// With max set, the last part takes the rest unsplit: "1|2|3" with max 2 gives "1" and "2|3"; 0
// means no limit. There is at least one part even for an empty text, so callers may read the first
// without a test.
std::vector<std::string_view> Parte(std::string_view s, char sep, size_t max = 0) {
  std::vector<std::string_view> r;
  for (;;) {
    if (max && r.size() + 1 == max) {
      r.push_back(s);
      break;
    }
    const size_t p = s.find(sep);
    r.push_back(s.substr(0, p));
    if (p == std::string_view::npos) break;
    s.remove_prefix(p + 1);
  }
  return r;
}

// Reads the number at the start of the text, with a decimal point whatever the locale, and ignores
// what follows: "12.5m" gives 12.5. A plus sign is taken off first because from_chars refuses it.
// Text that starts with no number, or with one out of range, gives defecto.
double Real(std::string_view s, double defecto = 0) {
  s = Recorta(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = defecto;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : defecto;
}

// from_chars stops at the decimal point, so "12.7" is already 12 in the first parse. Text such as
// ".5", or a number beyond 64 bits, goes on to Real; the limit of 9e18 keeps the cast in range, so
// a 1 with 20 zeros gives defecto.
long long Entero(std::string_view s, long long defecto = 0) {
  s = Recorta(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = defecto;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc()) return v;
  // "12.7" read as a whole number is 12.
  const double d = Real(s, double(defecto));
  return std::isfinite(d) && std::fabs(d) < 9e18 ? (long long)d : defecto;
}

void Anade_Texto(std::string& s, const DString& t) { s.append(t.Vista()); }

void Anade_Real1(std::string& s, double v) {
  char b[64];
  const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 1);
  s.append(b, size_t(r.ptr - b));
}

void Anade_Int(std::string& s, long long v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, size_t(r.ptr - b));
}

// Two digits whatever the value: 2024 gives "24", 7 gives "07" and -3 gives "03".
void Anade_2(std::string& s, int v) {
  v = std::abs(v) % 100;
  s += char('0' + v / 10);
  s += char('0' + v % 10);
}

// dd-MON-yy
void Anade_Fecha(std::string& s, const TTemps& t) {
  Anade_2(s, t.Dia);
  s += '-';
  s += (t.Mes >= 1 && t.Mes <= 12) ? kMeses[t.Mes - 1] : "???";
  s += '-';
  Anade_2(s, t.Anyo % 100);
}

// hh:mm:ss, seconds truncated.
void Anade_Hora(std::string& s, const TTemps& t) {
  Anade_2(s, t.Hora);
  s += ':';
  Anade_2(s, t.Minuto);
  s += ':';
  Anade_2(s, int(t.Segundo));
}

// A time of day with no date: day, month and year all zero.
bool Solo_Hora(const TTemps& t) {
  return t.Dia == 0 && t.Mes == 0 && t.Anyo == 0 && t.Hora >= 0 && t.Hora <= 23 && t.Minuto >= 0 &&
         t.Minuto <= 59 && t.Segundo >= 0 && t.Segundo < 60;
}

// Date and time of a T line. No date is month "NUL" with day and year 0,
// which the class library's date reader takes back as no date; a time of day
// without a date keeps its time. A value that is neither (month 13, year 1850)
// is written as no time at all.
void Anade_Fecha_Hora_TRK(std::string& s, const TTemps& t) {
  if (t.Es_Valido()) {
    Anade_Fecha(s, t);
    s += ' ';
    Anade_Hora(s, t);
    return;
  }
  s += "00-NUL-00 ";
  Anade_Hora(s, Solo_Hora(t) ? t : TTemps());
}

// dd-MON-yy or dd-MON-yyyy, month names in any case.
bool Lee_Fecha_Mes(std::string_view w, TTemps& t) {
  // Exactly three parts split at '-'.
  const size_t a = w.find('-');
  const size_t b = a == std::string_view::npos ? a : w.find('-', a + 1);
  if (b == std::string_view::npos || w.find('-', b + 1) != std::string_view::npos) return false;
  const std::string_view p[3] = {w.substr(0, a), w.substr(a + 1, b - a - 1), w.substr(b + 1)};
  if (p[1].size() != 3) return false;
  char m[4] = {char(std::toupper((unsigned char)p[1][0])), char(std::toupper((unsigned char)p[1][1])),
               char(std::toupper((unsigned char)p[1][2])), 0};
  int mes = 0;
  for (int i = 0; i < 12; ++i)
    if (std::strcmp(m, kMeses[i]) == 0) mes = i + 1;
  // The default of -1 makes an unreadable day or year fail the tests below; t is written only once
  // they have passed.
  const long long dia = Entero(p[0], -1), anyo = Entero(p[2], -1);
  if (!mes) {
    // No date: what the writer puts for a point without one.
    if (std::strcmp(m, "NUL") != 0 || dia != 0 || anyo != 0) return false;
    t.Dia = t.Mes = t.Anyo = 0;
    return true;
  }
  if (dia < 1 || dia > 31 || anyo < 0) return false;
  t.Dia = int(dia);
  t.Mes = mes;
  // The length of the text decides, not its value: "24" is 2024 and "85" is 1985, while "0085" is
  // the year 85.
  if (p[2].size() <= 2)
    t.Anyo = int(anyo < 80 ? 2000 + anyo : 1900 + anyo);
  else
    t.Anyo = int(anyo);
  return true;
}

// Seconds may be missing and are then 0, so "9:05" is 09:05:00. Unreadable parts read as -1 and
// fail the range test, and t stays untouched on false.
bool Lee_Hora_Texto(std::string_view w, TTemps& t) {
  const auto p = Parte(w, ':');
  if (p.size() < 2) return false;
  const long long h = Entero(p[0], -1), m = Entero(p[1], -1);
  const double s = p.size() > 2 ? Real(p[2], -1) : 0;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s >= 60) return false;
  t.Hora = int(h);
  t.Minuto = int(m);
  t.Segundo = float(s);
  return true;
}

// A line of the own formats: no comment is cut out of it (a ';' may stand in
// a name), blanks at the end go, "VOID" reads as empty. False at the end.
bool Lee_Linea_Propia(TFicheroQOR& f, DString& linea, std::string& s) {
  for (;;) {
    if (f.Fin_Fichero()) return false;
    f.Lee_Linea_Cruda(linea);
    s.assign(linea.Vista());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    // Lines of these kinds are passed over in the loop, so a line handed back has at least one
    // character and callers may look at s[0] at once.
    if (s.empty() || s[0] == ';' || s == "VOID") {
      if (f.Fin_Fichero()) return false;
      continue;
    }
    return true;
  }
}

// Writes in large blocks; any short write is remembered.
class TSalida {
 public:
  explicit TSalida(TFicheroQOR& f) : f_(f) { buf_.reserve(1 << 17); }
  std::string& Buf() { return buf_; }
  // Flushes at 64 KB while 128 KB are reserved, so the buffer rarely has to grow. What is left
  // after the last line goes out only through Vuelca, which the writer has to call itself.
  void Linea() {
    buf_ += "\r\n";
    if (buf_.size() >= (1 << 16)) Vuelca();
  }
  // After one short write ok_ stays false: later blocks are still tried, but each further call,
  // the final one included, reports the failure.
  bool Vuelca() {
    if (!buf_.empty() && !f_.Graba_Bytes(buf_.data(), int64_t(buf_.size()))) ok_ = false;
    buf_.clear();
    return ok_;
  }
  bool Ok() const { return ok_; }

 private:
  TFicheroQOR& f_;
  std::string buf_;
  bool ok_ = true;
};

int Sistema_Guardar() { return config ? config->Sistema_Guardar.Valor() : 1; }

bool Cancelado(TMonitorProc* m) { return m && m->Flag_Cancelado.load(); }

}  // namespace

// ================================================================ T lines

void TPuntVol::Escribe_Linea_TRK(DString& texto, int sistema) const {
  // Lee_Linea_TRK takes the words by their place: the T is word 0, the coordinate words 1 to 3,
  // the date 4, the time 5, and the rest follow from 6 on in the order written here. A value
  // added, dropped or moved shifts what comes after it.
  std::string s = "T  ";
  DString c;
  Coord.Escribe_Linea(c, " ", sistema == 0 ? 0 : 1);
  Anade_Texto(s, c);
  s += ' ';
  Anade_Fecha_Hora_TRK(s, Hora);
  s += Continua ? " s " : " N ";
  const double a = Altitud();
  if (a >= -1000)
    Anade_Real1(s, a);
  else
    s += "-9999";
  for (double v : {double(Velocidad), double(Vel_Aire), double(Vel_Viento)}) {
    s += ' ';
    Anade_Real1(s, v);
  }
  s += ' ';
  Anade_Int(s, Dir_Viento);
  for (double v : {double(Vario), double(Temperatura())}) {
    s += ' ';
    Anade_Real1(s, v);
  }
  s += ' ';
  Anade_Int(s, Satelites);
  for (double v : {double(Alt_Suelo), double(Rumbo)}) {
    s += ' ';
    Anade_Real1(s, v);
  }
  // The pulse goes out also when only RPM() has a value, because that is word 18 and would
  // otherwise land in word 17 and be read as a pulse. An RPM of 0 counts as a value, a negative
  // one such as -1 as none.
  if (Pulso() > 0 || RPM() > -0.5f) {
    s += ' ';
    Anade_Int(s, Pulso());
  }
  if (RPM() > -0.5f) {
    s += ' ';
    Anade_Real1(s, RPM());
  }
  const TDatosTramoTrack* t = Datos_Tramo;
  // A t line is written only when something differs from the unset values (colour 0xFFFFFFFF, no
  // name, widths not above 0, negative style) or there are attachments, so section data with
  // nothing in it adds no line.
  if (t && (t->Color != 0xFFFFFFFFu || !t->Nombre.Es_Vacia() || t->Ancho > 0 || t->Ancho_Metros > 0 ||
            t->Estilo >= 0 || (t->Adjuntos && t->Adjuntos->Num_Elems() > 0))) {
    std::string nombre(t->Nombre.Vista());
    // A line end in the name would close the t line early, and the rest of the name would be read
    // as a line of another kind.
    std::replace(nombre.begin(), nombre.end(), '\r', ' ');
    std::replace(nombre.begin(), nombre.end(), '\n', ' ');
    s += "\r\nt ";
    Anade_Int(s, t->Color);
    s += '|';
    s += nombre;
    s += '|';
    Anade_Int(s, t->Ancho);
    s += '|';
    Anade_Int(s, t->Estilo);
    s += '|';
    Anade_Real1(s, t->Ancho_Metros);
    if (t->Adjuntos && t->Adjuntos->Num_Elems() > 0) {
      DString l;
      t->Adjuntos->Texto_Lineas(l, true);
      s += "\r\n";
      s.append(l.Vista());
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    }
  }
  if (Adjuntos && Adjuntos->Num_Elems() > 0) {
    DString l;
    Adjuntos->Texto_Lineas(l, false);
    s += "\r\n";
    s.append(l.Vista());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  }
  texto = s.c_str();
}

// The first six words are required, since date and time are words 4 and 5; a later one that is
// missing leaves its field as it was. Nothing in the point changes until the coordinate has been
// read and found valid, so false leaves it untouched.
bool TPuntVol::Lee_Linea_TRK(const char* linea, int sistema) {
  if (!linea) return false;
  // Kept from line to line: a million points would otherwise each cost an allocation.
  thread_local std::string buf;
  // The words in w are pointers into this buffer, cut by writing zeros over the blanks, so it must
  // not change until the last word has been read.
  buf.assign(linea);
  char* w[100];
  size_t n = 0;
  for (size_t i = 0; i < buf.size() && n < 100;) {
    while (i < buf.size() && buf[i] == ' ') buf[i++] = 0;
    if (i >= buf.size()) break;
    w[n++] = &buf[i];
    while (i < buf.size() && buf[i] != ' ') ++i;
  }
  if (n < 6) return false;
  // Both numbers must be there: a word without digits is not a coordinate.
  for (int k = 2; k <= 3; ++k)
    if (!std::strpbrk(w[size_t(k)], "0123456789")) return false;
  struct TPalabras {
    char* const* w;
    size_t n;
    int Num_Palabras() const { return int(n); }
    CDString Palabra(int i) const { return CDString(w[size_t(i)]); }
  } palabras{w, n};
  TPuntoCoord c;
  if (!c.Lee_Palabras(palabras, 1, sistema) || !c.Es_Valida()) return false;
  Coord = c;
  TTempsUTC t;
  // A date or time that cannot be read does not cost the point: it keeps the time it had, and a
  // date without a time is not taken by half.
  if (Lee_Fecha_Mes(w[4], t) && Lee_Hora_Texto(w[5], t)) Hora = t;
  Continua = (n > 6 && w[6][0] == 'N') ? 0 : 1;
  if (n > 7) {
    const float a = float(Real(w[7], -9999));
    Pon_Altitudes(a);
  }
  if (n > 8) Velocidad = std::max(-1.f, float(Real(w[8])));
  if (n > 9) Vel_Aire = float(Real(w[9]));
  if (n > 10) Vel_Viento = float(Real(w[10]));
  if (n > 11) Dir_Viento = int32_t(Entero(w[11]));
  if (n > 12) Vario = float(Real(w[12]));
  if (n > 13) Pon_Temperatura(float(Real(w[13])));
  if (n > 14) Satelites = int8_t(Entero(w[14]));
  if (n > 15) Alt_Suelo = float(Real(w[15]));
  if (n > 16) Rumbo = float(Real(w[16]));
  if (n > 17) Pon_Pulso(int16_t(Entero(w[17])));
  if (n > 18) Pon_RPM(float(Real(w[18])));
  if (n > 19) Distancia = float(Real(w[19]));
  Estado |= 0x01;
  return true;
}

// Reads what Escribe_Linea_TRK writes: in "t 255|Ridge|3|0|12.5" the colour is 255, the width 3,
// the style 0 and the width in metres 12.5. Fields missing at the end keep their old values;
// unreadable ones become -1, or 0xFFFFFFFF for the colour, which the writer takes as unset.
bool TPuntVol::Lee_Linea_Tramo(const char* linea) {
  std::string_view s(linea ? linea : "");
  if (s.size() >= 2 && s[0] == 't') s.remove_prefix(2);
  const auto f = Parte(s, '|');
  if (f.empty()) return false;
  if (!Datos_Tramo) Datos_Tramo = new TDatosTramoTrack;
  Datos_Tramo->Color = uint32_t(Entero(f[0], 0xFFFFFFFFLL));
  if (f.size() > 1) Datos_Tramo->Nombre = f[1];
  if (f.size() > 2) Datos_Tramo->Ancho = int16_t(Entero(f[2], -1));
  if (f.size() > 3) Datos_Tramo->Estilo = int16_t(Entero(f[3], -1));
  if (f.size() > 4) Datos_Tramo->Ancho_Metros = float(Real(f[4], -1));
  return true;
}

// ================================================================ TRK

bool TVolGPS::Graba_TRK(TFicheroQOR& f, TMonitorProc* monitor) {
  // The head lines go out before the points because the reader applies datum and system to the T
  // lines that follow, and a read for the bounds alone can stop at the z line without reading any
  // point.
  TSalida out(f);
  std::string& s = out.Buf();
  if (Lista_Datums.Num_Datums() > 0) {
    s += "G  ";
    Anade_Texto(s, Lista_Datums.Datum(-1).Nombre);
    out.Linea();
  }
  // Any setting but 0 counts as 1, and the same value goes to the U line and to each T line, so
  // the two agree.
  const int sistema = Sistema_Guardar() == 0 ? 0 : 1;
  s += "U  ";
  Anade_Int(s, sistema);
  out.Linea();
  auto linea = [&](const char* prefijo, const DString& t) {
    if (t.Es_Vacia()) return;
    s += prefijo;
    Anade_Texto(s, t);
    out.Linea();
  };
  linea("P  ", Id_Registrador);
  linea("Q  ", Id_Registrador_2);
  linea("N  ", Nombre_Piloto);
  linea("J  ", Texto_J);
  linea("I  ", Fichero_Icono.Cadena);
  linea("b  ", Fichero_Icono_3D.Cadena);
  linea("D  ", Despegue);
  linea("d  ", Aterrizaje);
  {
    char b[128];
    std::snprintf(b, sizeof b, "C  %d %d %d %d %f", Color.GetR(), Color.GetG(),
                  Color.GetB(), int(Grosor), Grosor_Metros);
    s += b;
    out.Linea();
  }
  if (Tiene_Desfase_Horario) {
    DString d;
    Desfase_Horario.Texto(d);
    linea("L  ", d);
  }
  {
    // Valores_Guardados takes these nine values by their place, so the order here and there has to
    // change together.
    s += "V  ";
    Anade_Real1(s, Descenso_Max_Guardado);
    s += ' ';
    Anade_Real1(s, Ascenso_Max_Guardado);
    for (long long v : {(long long)Numero_Vuelo_Aparato, (long long)Alt_Max_Guardada,
                        (long long)Valor_Guardado_V4, (long long)Alt_Min_Guardada}) {
      s += ' ';
      Anade_Int(s, v);
    }
    s += ' ';
    Anade_Real1(s, Distancia_Guardada);
    s += ' ';
    Anade_Real1(s, Energia_Guardada);
    s += Distancias_Fijas ? " 1" : " 0";
    out.Linea();
  }
  for (std::string_view parte : Parte(Comentarios.Vista(), '\r')) {
    std::string p(parte);
    // The text is split at the carriage return, so the line feed of a pair stands at the start of
    // the next part and is taken out there: a comment of two lines gives two M lines. Empty lines
    // are not written.
    const size_t lf = p.find('\n');
    if (lf != std::string::npos) p.erase(lf, 1);
    if (p.empty()) continue;
    s += "M  ";
    s += p;
    out.Linea();
  }
  linea("Z  ", Segundo_Tripulante);
  linea("R  ", Polar);
  linea("s  ", Titulo);
  {
    // Six fields split by '|'. Estado takes the first, second, fifth and sixth; the sixth, the
    // number of points, lets it reserve storage before the first T line comes.
    s += "E ";
    Anade_Int(s, Sin_Horas);
    s += '|';
    Anade_Int(s, Marca_Hora);
    s += '|';
    // Readers take this field as a date and time: one never set (or no
    // calendar time) is written as the class library's day zero, 30 December
    // 1899 at midnight, the "no time" of the day numbers, not as day 00 of
    // month "???".
    const TTemps guardada = Hora_Guardada.Es_Valido() ? TTemps(Hora_Guardada) : TTemps::TTemps_Fecha(1899, 12, 30);
    Anade_Fecha(s, guardada);
    s += ' ';
    Anade_Hora(s, guardada);
    s += '|';
    DString d;
    Duracion_Guardada.Texto(d);
    Anade_Texto(s, d);
    s += '|';
    Anade_Int(s, Solo_Resumen);
    s += '|';
    Anade_Int(s, Num_Puntos());
    out.Linea();
  }
  {
    DString i = Datos_IGC.Registro_I;
    if (i.Es_Vacia()) {
      Campos_Punto.Escribe_Registro_I(i);
      // Only the I record itself: the declarations before it are IGC lines.
      const std::string_view v = i.Vista();
      const size_t p = v.rfind('\n');
      if (p != std::string_view::npos) i = DString(v.substr(p + 1));
      if (i == "I00") i.Vacia();
    }
    linea("i ", i);
  }
  linea("j ", Id_Competicion);
  linea("k ", Clase_Competicion);
  linea("g ", Id_Ala);
  linea("e ", Tipo_Ala);
  linea("f ", Id_Usuario);
  {
    // From the points themselves: the stored bounds may predate them.
    TRectCoord r;
    if (Num_Puntos() == 0 && Limites.Valido) r = Limites;
    for (int i = 0; i < Num_Puntos(); ++i)
      if (Existe_Punto(i)) r.Anyade_Punto(Punto(i).Coord, 0);
    if (r.Valido) {
      // In WGS 84, as readers take it.
      TPuntoGrados a(r.Esquina1.X(), r.Esquina1.Y()), c(r.Esquina2.X(), r.Esquina2.Y());
      DString e;
      Transforma_Grados_Datum(a, -1, 0, e);
      Transforma_Grados_Datum(c, -1, 0, e);
      char b[160];
      std::snprintf(b, sizeof b, "z  %.6f,%.6f,%.6f,%.6f", a.x, a.y, c.x, c.y);
      s += b;
      out.Linea();
    }
  }
  DString t;
  const int n = Num_Puntos();
  for (int i = 0; i < n; ++i) {
    if (!Existe_Punto(i)) continue;
    Punto(i).Escribe_Linea_TRK(t, sistema);
    Anade_Texto(s, t);
    out.Linea();
    if (monitor && (i & 0xFFF) == 0) monitor->Posicion = i;
  }
  const bool ok = out.Vuelca();
  if (ok) Desmarca_Modificado();
  return ok;
}

namespace {

// The state of one read of a track file: each line kind with more than a field
// to set is read by a function of its own.
class TLectorTRK {
 public:
  TLectorTRK(TVolGPS& v, DString& error, int64_t tamano) : v_(v), error_(error), tamano_(tamano) {}

  // Fin ends the read as a success, even before the end of the file; Error ends it as a failure
  // with error_ already set.
  enum class Paso { Sigue, Fin, Error };
  // s: the line; valor: after its two-character head; recortado: the same trimmed.
  Paso Lee_Linea(const std::string& s, std::string_view valor, std::string_view recortado, bool solo_limites);

 private:
  bool Limites(std::string_view recortado);
  void Estado(std::string_view valor);
  void Color(std::string_view recortado);
  bool Datum(std::string_view recortado);
  void Punto(const std::string& s);
  void Valores_Guardados(std::string_view recortado);
  bool Texto(char tipo, const std::string& s, std::string_view recortado);

  TVolGPS& v_;
  DString& error_;
  const int64_t tamano_;
  // Datum and system hold for the points after the G or U line that sets them; -1 means no G line
  // came, and the coordinates are then taken without a change of datum.
  int datum_ = -1;
  int sistema_ = 0;

 public:
  bool salta_del_punto = false;  // lines that belonged to a dropped point
};

// Reverses the z line of Graba_TRK: four numbers, longitude before latitude for each corner, taken
// from datum 0 to the one the track is kept in. With any other number of parts it returns false
// and the read goes on.
bool TLectorTRK::Limites(std::string_view recortado) {
  const auto p = Parte(recortado, ',');
  if (p.size() != 4) return false;
  TPuntoGrados a(Real(p[0]), Real(p[1])), b(Real(p[2]), Real(p[3]));
  DString e;
  Transforma_Grados_Datum(a, 0, -1, e);
  Transforma_Grados_Datum(b, 0, -1, e);
  v_.Limites = TRectCoord(TPuntoCoord(a.x, a.y), TPuntoCoord(b.x, b.y));
  return true;
}

void TLectorTRK::Estado(std::string_view valor) {
  const auto p = Parte(valor, '|', 13);
  if (p.size() > 1) {
    v_.Sin_Horas = Entero(p[0]) != 0;
    v_.Marca_Hora = Entero(p[1]) != 0;
  }
  if (p.size() > 4) v_.Solo_Resumen = Entero(p[4]) != 0;
  if (p.size() > 5) {
    // A damaged count must not claim memory the file cannot fill.
    const long long pedido = Entero(p[5]);
    // A point is counted as at least 16 bytes, so a file of 1600 bytes reserves no more than 101
    // points even if it claims a million.
    const long long tope = tamano_ / kBytes_Minimos_Punto + 1;
    const long long n = std::min(pedido, tope);
    if (n > 0 && n < INT32_MAX) v_.Puntos.Reserva(int32_t(n), true);
  }
}

void TLectorTRK::Color(std::string_view recortado) {
  const auto p = Parte(recortado, ' ');
  if (p.size() > 2)
    v_.Color = TColorIG::TColorIG_RGB(uint8_t(Entero(p[0])), uint8_t(Entero(p[1])), uint8_t(Entero(p[2])));
  if (p.size() > 3) v_.Grosor = int32_t(Entero(p[3]));
  if (p.size() > 4) v_.Grosor_Metros = Real(p[4]);
}

bool TLectorTRK::Datum(std::string_view recortado) {
  const std::string nombre(recortado);
  // An unknown name ends the whole read, since the points after it could not be converted to the
  // datum the track is kept in.
  datum_ = Lista_Datums.Busca_Nombre(nombre.c_str());
  if (datum_ >= 0) return true;
  error_ = DString(Idioma_DorodEDE.Texto(56)).Anade(nombre.c_str());
  return false;
}

void TLectorTRK::Punto(const std::string& s) {
  TPuntVol& p = v_.Puntos.Nuevo_Elem();
  p.Asigna_Padre(&v_);
  if (p.Lee_Linea_TRK(s.c_str(), sistema_)) {
    if (datum_ >= 0) p.Cambia_Datum(datum_, -1);
  } else {
    // A point with no readable position is dropped with what follows it.
    v_.Puntos.Quita_Ultimo();
    salta_del_punto = true;
    // The read goes on, so Lee_TRK can return true with this text set: it then tells of dropped
    // points, not of a failure.
    error_ = kAberrantes;
  }
}

void TLectorTRK::Valores_Guardados(std::string_view recortado) {
  // Groups are taken whole or not at all: a line of four values sets only the first two, as the
  // next group needs five.
  const auto p = Parte(recortado, ' ', 20);
  if (p.size() >= 2) {
    v_.Descenso_Max_Guardado = float(Entero(p[0]));
    v_.Ascenso_Max_Guardado = float(Entero(p[1]));
  }
  if (p.size() >= 5) {
    v_.Numero_Vuelo_Aparato = int32_t(Entero(p[2]));
    v_.Alt_Max_Guardada = int32_t(Entero(p[3]));
    v_.Valor_Guardado_V4 = int32_t(Entero(p[4]));
  }
  if (p.size() >= 7) {
    v_.Alt_Min_Guardada = int32_t(Entero(p[5]));
    v_.Distancia_Guardada = double(Entero(p[6]));
  }
  if (p.size() >= 9) {
    v_.Energia_Guardada = float(Real(p[7]));
    v_.Distancias_Fijas = Entero(p[8]) != 0;
  }
}

// The lines that carry one text of the track; false for any other kind.
bool TLectorTRK::Texto(char tipo, const std::string& s, std::string_view recortado) {
  // One row joins a line letter to the string member it fills. Lee_Linea asks this table before
  // its switch, so a letter listed here never reaches a case there.
  struct TCampo {
    char tipo;
    DString TVolGPS::*campo;
    bool vacio_no;  // a line of the head alone leaves the field as it was
  };
  static const TCampo kCampos[] = {
      {'N', &TVolGPS::Nombre_Piloto, true},        {'J', &TVolGPS::Texto_J, true},
      {'D', &TVolGPS::Despegue, true},             {'d', &TVolGPS::Aterrizaje, true},
      {'Z', &TVolGPS::Segundo_Tripulante, false},  {'R', &TVolGPS::Polar, false},
      {'j', &TVolGPS::Id_Competicion, false},      {'k', &TVolGPS::Clase_Competicion, false},
      {'g', &TVolGPS::Id_Ala, false},              {'e', &TVolGPS::Tipo_Ala, false},
      {'f', &TVolGPS::Id_Usuario, false},          {'s', &TVolGPS::Titulo, false},
      {'P', &TVolGPS::Id_Registrador, false},      {'Q', &TVolGPS::Id_Registrador_2, false},
  };
  for (const TCampo& c : kCampos)
    if (c.tipo == tipo) {
      // 3 is the length of a head such as "N  ". Rows marked false take an empty text too, which
      // clears the field.
      if (!c.vacio_no || s.size() > 3) v_.*c.campo = DString(recortado);
      return true;
    }
  return false;
}

TLectorTRK::Paso TLectorTRK::Lee_Linea(const std::string& s, std::string_view valor, std::string_view recortado,
                                       bool solo_limites) {
  const char tipo = s[0];
  if (Texto(tipo, s, recortado)) return Paso::Sigue;
  switch (tipo) {
    case 'U': sistema_ = int(Entero(recortado)); break;
    case 'z':
      if (solo_limites && Limites(recortado)) return Paso::Fin;
      break;
    case 'E': Estado(valor); break;
    case 'i':
      v_.Datos_IGC.Registro_I = DString(valor);
      v_.Campos_Punto.Lee_Registro_I(v_.Datos_IGC.Registro_I.Texto());
      break;
    case 'M': {
      // Cut from the line itself and not from recortado, so that extra blanks at the start of a
      // comment line survive. The M lines are joined with line ends in the order they come.
      std::string_view m = s.size() > 3 ? std::string_view(s).substr(3) : std::string_view();
      if (!v_.Comentarios.Es_Vacia()) v_.Comentarios.Anade("\r\n");
      v_.Comentarios.Anade(DString(m));
      break;
    }
    case 'C': Color(recortado); break;
    case 'G':
      if (!Datum(recortado)) return Paso::Error;
      break;
    case 't':
      // Section and attachment lines belong to the last point read, so those before the first T
      // line are ignored.
      if (v_.Num_Puntos() > 0) v_.Ultimo_Punto().Lee_Linea_Tramo(s.c_str());
      break;
    case 'T': Punto(s); break;
    case 'I':
    case 'b':
      if (s.size() > 3) (tipo == 'I' ? v_.Fichero_Icono : v_.Fichero_Icono_3D).Copia(DString(recortado));
      break;
    case 'L': {
      v_.Tiene_Desfase_Horario = true;
      const std::string d(s.size() > 3 ? s.substr(3) : std::string());
      v_.Desfase_Horario.Lee_Texto(d.c_str());
      break;
    }
    case 'V': Valores_Guardados(recortado); break;
    case 'F': v_.Fin_Leido = true; return Paso::Fin;
    case 'a':
    case 'A':
      if (v_.Num_Puntos() > 0) v_.Ultimo_Punto().Anyade_Adjunto(s.c_str(), &v_.Ultimo_Punto(), tipo == 'A');
      break;
    default: break;
  }
  return Paso::Sigue;
}

}  // namespace

// Adds to the points already in the track, which is why the count before is kept for the test at
// the end. The comments are emptied first, as M lines append to them. A read that returns false
// can leave the points taken so far in place.
bool TVolGPS::Lee_TRK(TFicheroQOR& f, DString& error, TMonitorProc* monitor, bool solo_limites) {
  Recalculo_Pendiente = true;
  Fin_Leido = false;
  Tiene_Desfase_Horario = false;
  Comentarios.Vacia();
  const int64_t tamano = f.Tamano64();
  if (monitor) {
    monitor->Total = int32_t(std::min<int64_t>(tamano, INT32_MAX));
    monitor->Posicion = 0;
  }
  TLectorTRK lector(*this, error, tamano);
  DString linea;
  std::string s;
  int lineas = 0;
  const int antes = Num_Puntos();
  bool del_formato = false;  // a datum, system or point line came
  while (Lee_Linea_Propia(f, linea, s)) {
    const char tipo = s[0];
    if (tipo == 'G' || tipo == 'U' || tipo == 'T' || tipo == 't') del_formato = true;
    // Lines of older files are Windows-1252.
    if (!plat::Is_Valid_UTF8(s)) s = plat::Win1252_To_UTF8(s);
    // Made after the conversion above, which replaces s and could leave an earlier view pointing
    // at freed text.
    const std::string_view valor = s.size() > 2 ? std::string_view(s).substr(2) : std::string_view();
    if (lector.salta_del_punto && (tipo == 't' || tipo == 'a' || tipo == 'A')) continue;
    lector.salta_del_punto = false;
    const auto paso = lector.Lee_Linea(s, valor, Recorta(valor), solo_limites);
    if (paso == TLectorTRK::Paso::Error) return false;
    if (paso == TLectorTRK::Paso::Fin) return true;
    // The position is updated and a cancel noticed once in 4096 lines; after a cancel the points
    // already read are still in the track.
    if (monitor && (++lineas & 0xFFF) == 0) {
      monitor->Posicion = int32_t(std::min<int64_t>(f.Posicion64(), INT32_MAX));
      if (Cancelado(monitor)) {
        error = Idioma_DorodEDE.Texto(81);
        return false;
      }
    }
  }
  // A file of another kind under this extension is not an empty track.
  if (!del_formato && Num_Puntos() == antes) {
    error = formatos::Error_Sin_Puntos;
    return false;
  }
  return true;
}

bool TVolGPS::Abre_TRK(const char* nombre, DString& error, TMonitorProc* monitor, bool solo_limites) {
  if (!nombre || !*nombre) return true;
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  const bool ok = Lee_TRK(f, error, monitor, solo_limites);
  f.Cierra();
  return ok;
}

bool TVolGPS::Lee_TRK_Fichero(TFicheroQOR& f, DString& error, TMonitorProc* monitor) {
  const bool ok = Lee_TRK(f, error, monitor, false);
  Recalculo_Pendiente = true;
  if (ok) Recalculate(true);
  return ok;
}

bool TVolGPS::Guarda_TRK_Fichero(DString& error, TMonitorProc* monitor) {
  // A name that already has the extension keeps its letter case: on a
  // case-sensitive disk "x.trk" and "x.TRK" are two files.
  if (!Fichero.Es_Extension("PLE") && !Fichero.Es_Extension("TRK")) Fichero.Cambia_Extension("TRK");
  TFicheroQOR f;
  if (!f.Abre(Fichero, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), Fichero.Texto());
    return false;
  }
  const bool escrito = Graba_TRK(f, monitor);
  // Has to come before Cierra, which would otherwise not be told of the short write and could put
  // the incomplete file in place of the old one.
  if (!escrito) f.Marca_Error_Escritura();
  // The old file stays in place unless everything reached the disk.
  if (!f.Cierra() || !escrito) {
    error = Texto_Fallo_Grabar(f, Fichero.Texto(), Idioma_DorodEDE.Texto(51));
    // Graba_TRK clears the mark once its last block is written, but the close can still fail; the
    // track then counts as unsaved again.
    Marca_Modificado();
    return false;
  }
  return true;
}

// ================================================================ PLT

bool TPuntVol::Lee_Linea_PLT(const char* linea, bool pies, int datum, int version) {
  thread_local std::vector<std::string_view> f;
  Parte_En(std::string_view(linea ? linea : ""), ',', f);
  if (f.size() < 2) return false;
  // Both numbers must be there.
  for (int k = 0; k < 2; ++k)
    if (Recorta(f[size_t(k)]).find_first_of("0123456789") == std::string_view::npos) return false;
  // Latitude comes first in the line, while TPuntoGrados takes longitude first. The default of
  // 1000 makes an unreadable number fail the range test below.
  TPuntoGrados g(Real(f[1], 1000), Real(f[0], 1000));
  if (std::fabs(g.y) > 90 || std::fabs(g.x) > 180) return false;
  DString e;
  if (datum >= 0 && !Transforma_Grados_Datum(g, datum, -1, e)) return false;
  Coord.Longitud = g.x;
  Coord.Latitud = g.y;
  // Version 1.0 lines are read for the position alone; the time and the break column are not
  // looked at.
  if (version == 10) {
    Pon_Altitudes(-9999);
    return true;
  }
  float alt = -9999;
  if (f.size() > 3 && !Recorta(f[3]).empty()) {
    const double a = Real(f[3], -777);
    // -777 is the format's "no altitude".
    if (a != -777) alt = float(pies ? a * 0.3048 : a);
  }
  Pon_Altitudes(alt);
  if (f.size() > 4 && !Recorta(f[4]).empty()) {
    const double dia = Real(f[4], 0);
    if (dia > 0) {
      // Six decimals of a day: the time is whole seconds.
      Hora.Pon_TDateTime(dia);
      // One step of six decimals is 0.0864 s, so a stored time can be off by about 0.04 s;
      // rounding brings it back to the whole second.
      Hora.Pon_Segundos(std::round(Hora.Segundos()));
      // A day number past year 9999 (or too large to be one) is no real time.
      if (Hora.Es_Nulo() || Hora.Anyo > 9999) return false;
    }
  }
  Continua = 1;
  // The column is 1 at the start of a line and 0 elsewhere, the reverse of Continua. An empty or
  // missing one joins the point to the one before.
  if (f.size() > 2 && !Recorta(f[2]).empty()) Continua = Entero(f[2]) == 0;
  return true;
}

bool TVolGPS::Lee_PLT(const char* nombre, DString& error, TMonitorProc* monitor) {
  Pon_Flag(FLAG_ELEM_NUEVO, true);
  Fichero.Asigna(nombre ? nombre : "");
  Tiene_Desfase_Horario = false;
  TFicheroQOR f;
  if (!f.Abre(Fichero, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  DString l;
  f.Lee_Linea_Cruda(l);
  // Lee_Linea_PLT tests only for 10, so version 2.0 and an unknown one (the 2.1 that Graba_PLT
  // writes gives 0) are read alike.
  int version = 0;
  if (l.Vista() == "OziExplorer Track Point File Version 2.0") version = 20;
  if (l.Vista() == "OziExplorer Track Point File Version 1.0") version = 10;
  f.Lee_Linea_Cruda(l);
  const std::string nombre_datum(Recorta(l.Vista()));
  const int datum = Lista_Datums.Busca_Nombre(nombre_datum.c_str());
  if (datum < 0) {
    error = DString(Idioma_DorodEDE.Texto(56)).Anade(nombre_datum.c_str());
    return false;
  }
  // The next two lines, the altitude unit and a reserved one, are passed over; the third stays in
  // l and holds the track's properties.
  f.Lee_Linea_Cruda(l);
  f.Lee_Linea_Cruda(l);
  f.Lee_Linea_Cruda(l);
  {
    // Fields by position: an empty description must not move the others.
    const auto p = Parte(l.Vista(), ',');
    if (p.size() > 1) {
      const long long g = Entero(p[1], -1);
      if (g >= 0) Grosor = int32_t(g);
    }
    if (p.size() > 2) Color = TColorIG(uint32_t(Entero(p[2], Color.valor)));
    if (p.size() > 3) Comentarios = DString(plat::To_UTF8(Recorta(p[3])));
    if (p.size() > 5) Ozi_Tipo_Track = int32_t(Entero(p[5], -1));
    if (p.size() > 6) Ozi_Estilo_Relleno = int32_t(Entero(p[6], -1));
    if (p.size() > 7) Ozi_Color_Relleno = uint32_t(Entero(p[7], Ozi_Color_Relleno));
  }
  f.Lee_Linea_Cruda(l);
  // The count serves only for progress and for reserving storage. Points are read until the file
  // ends or a line is empty or starts with byte 0xFF, so a wrong count loses none.
  const long long cuenta = Entero(l.Vista());
  if (monitor) {
    monitor->Total = int32_t(std::clamp<long long>(cuenta, 0, INT32_MAX));
    monitor->Posicion = 0;
  }
  const long long tope = f.Tamano64() / kBytes_Minimos_Punto + 1;
  if (cuenta > 0) Puntos.Reserva(int32_t(std::min(cuenta, tope)), true);
  int leidos = 0;
  while (!f.Fin_Fichero()) {
    f.Lee_Linea_Cruda(l);
    if (l.Es_Vacia() || uint8_t(l.Texto()[0]) == 0xFF) break;
    TPuntVol& p = Puntos.Nuevo_Elem();
    p.Asigna_Padre(this);
    if (!p.Lee_Linea_PLT(l.Texto(), true, datum, version)) {
      // Unlike a T line of a TRK file, one unreadable line here fails the whole read; the points
      // before it stay in the track.
      Puntos.Quita_Ultimo();
      error = kErrorCoordenadas;
      return false;
    }
    if (monitor && (++leidos & 0xFFF) == 0) {
      monitor->Posicion = leidos;
      if (Cancelado(monitor)) {
        error = Idioma_DorodEDE.Texto(81);
        return false;
      }
    }
  }
  return true;
}

bool TVolGPS::Graba_PLT(DString& error, TMonitorProc* monitor) {
  if (!Fichero.Es_Extension("PLT")) Fichero.Cambia_Extension("PLT");
  TFicheroQOR f;
  if (!f.Abre(Fichero, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), Fichero.Texto());
    return false;
  }
  TSalida out(f);
  std::string& s = out.Buf();
  s += kCabeceraPLT;
  s += "2.1";
  out.Linea();
  // Lee_PLT finds the head lines by their number, so this one is written even when there is no
  // datum name to put in it.
  if (Lista_Datums.Num_Datums() > 0) Anade_Texto(s, Lista_Datums.Datum(-1).Nombre);
  out.Linea();
  s += "Altitude is in Feet";
  out.Linea();
  s += "Reserved 3";
  out.Linea();
  {
    // The format is defined in the Windows code page.
    std::string c = plat::UTF8_To_Win1252(Comentarios.Vista());
    std::replace(c.begin(), c.end(), '\r', ' ');
    std::replace(c.begin(), c.end(), '\n', ' ');
    s += "0,2,";
    Anade_Int(s, Color.valor);
    s += ',';
    s += c;
    s += ",1,0,0,";
    Anade_Int(s, Ozi_Color_Relleno);
    s += ",0,0,";
    Anade_Int(s, Ozi_Color_Relleno);
    out.Linea();
  }
  Anade_Int(s, Num_Puntos());
  out.Linea();
  char b[160];
  const int n = Num_Puntos();
  for (int i = 0; i < n; ++i) {
    if (!Existe_Punto(i)) continue;
    const TPuntVol& p = Punto(i);
    TPuntoGrados g(p.Coord.Longitud, p.Coord.Latitud);
    // An altitude the column cannot hold, like a time the day number cannot,
    // is written as the format's "none".
    const int pies = p.Coord.Altitud >= -200 ? Entero_O(double(p.Coord.Altitud) * kPiesPorMetro, -777) : -777;
    const double dia = Dia_PLT(p.Hora);
    std::snprintf(b, sizeof b, "%.6f,  %.6f,%d,   %d,%.6f, ", g.y, g.x, p.Continua ? 0 : 1, pies, dia);
    s += b;
    // The date and time columns say what the day number says: day 0 is
    // 30 December 1899 at midnight, which readers take as no time.
    const TTemps hora = dia > 0 ? TTemps(p.Hora) : TTemps::TTemps_Fecha(1899, 12, 30);
    Anade_Fecha(s, hora);
    s += ", ";
    Anade_Hora(s, hora);
    out.Linea();
    if (monitor && (i & 0xFFF) == 0) monitor->Posicion = i;
  }
  const bool escrito = out.Vuelca();
  if (!escrito) f.Marca_Error_Escritura();
  if (!f.Cierra() || !escrito) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), Fichero.Texto());
    return false;
  }
  Desmarca_Modificado();
  return true;
}

// ================================================================ CMP

bool TVolGPS::Lee_Log_Instrumento(const char* nombre, DString& error) {
  Pon_Flag(FLAG_ELEM_NUEVO, true);
  Fichero.Asigna(nombre ? nombre : "");
  Tiene_Desfase_Horario = false;
  TFicheroQOR f;
  if (!f.Abre(Fichero, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  // The file is read twice: start time and interval stand after the samples, so the first pass
  // runs over the samples to reach them and the second gives each sample its time.
  DString l;
  // The samples come first: lines with a blank. The first line without one
  // has been read, and one more is skipped.
  while (!f.Fin_Fichero()) {
    f.Lee_Linea_Cruda(l);
    if (!std::strchr(l.Texto(), ' ')) break;
  }
  f.Lee_Linea_Cruda(l);
  // One number per line. The calls below, and the lines skipped between them, follow the order of
  // the file, so none can be moved.
  auto numero = [&]() {
    f.Lee_Linea_Cruda(l);
    return int(Entero(l.Vista()));
  };
  TTempsLocal inicio;
  inicio.Dia = numero();
  inicio.Mes = numero();
  inicio.Anyo = numero();
  inicio.Hora = numero();
  inicio.Minuto = numero();
  inicio.Segundo = 0;
  f.Lee_Linea_Cruda(l);
  Nombre_Piloto = l;
  f.Lee_Linea_Cruda(l);
  Despegue = l;
  for (int k = 0; k < 5; ++k) f.Lee_Linea_Cruda(l);
  Id_Registrador_2 = l;
  f.Lee_Linea_Cruda(l);
  f.Lee_Linea_Cruda(l);
  Ascenso_Max_Guardado = float(Real(l.Vista()));
  f.Lee_Linea_Cruda(l);
  const long long intervalo = Entero(l.Vista());

  TTempsUTC hora;
  // The start is local time; the offset is the program's global one, not the track's member of the
  // same name.
  inicio.A_UTC(hora, ::Desfase_Horario);

  f.Posiciona(0);
  while (!f.Fin_Fichero()) {
    f.Lee_Linea_Cruda(l);
    std::vector<std::string_view> p;
    for (std::string_view w : Parte(l.Vista(), ' '))
      if (!w.empty()) p.push_back(w);
    // The first line with fewer than two words ends the samples; what follows was taken in the
    // first pass.
    if (p.size() < 2) break;
    TPuntVol& q = Puntos.Nuevo_Elem();
    q.Asigna_Padre(this);
    q.Coord_Prueba();
    long long alt = Entero(p[0]);
    // A reading above 20000 has 20000 taken off: 20350 becomes 350, while 20000 itself stays.
    if (alt > 20000) alt -= 20000;
    q.Alt_Baro = float(alt);
    q.Coord.Altitud = q.Altitud();
    // Dividing by 3.6 turns km/h into m/s: 36 becomes 10.
    q.Vel_Aire = float(double(Entero(p[1])) / 3.6);
    q.Hora = hora;
    // Times come from counting, not from the samples: with an interval of 5 the points lie 0, 5
    // and 10 seconds after the start, and so on.
    hora.Suma(TDifTemps(double(intervalo)));
  }
  // Declares one extension field, TAS in columns 36 to 38, so that the track's point fields have a
  // place for the airspeed read above.
  Campos_Punto.Lee_Registro_I("I013638TAS");
  return true;
}
