/*
 * Converts a point in degrees (x longitude, y latitude) to and from text, measures distance and
 * bearing between points, and stores a point as three reals. Most texts carry a magnitude plus a
 * quadrant letter, with S and W standing for negative values. Descompone_Grados and Compone_Grados
 * are counterparts over the same mode numbers, where -1 takes the configured mode. The text
 * parsers of the point write x and y only once the whole text has been accepted. Shared state is
 * the language reader installed here, the global config and the datum list, which the ellipsoidal
 * formulas consult on each call.
 */
#include "Punt_grados.h"
#include "Ganchos_geo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Datums.h"
#include "Fichero_qor.h"

#include "Config_gps.h"

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Rad = Pi * (1.0 / 180.0);
// Metres; the sphere behind distance methods 1, 2, 4 and 5. One degree of arc on it is about
// 111,195 m.
constexpr double Radio_Tierra = 6371000.0;

// Null until Pon_Texto_Idioma_Geo installs a reader; Valida_Minutos then falls back to its English
// text.
TTextoIdioma lector_idioma = nullptr;

// Single-byte forms of the degree signs and the acute accent, so that UTF-8
// and Windows-1252 texts parse alike.
constexpr char Grado = '\xBA';
constexpr char Anillo = '\xB0';
constexpr char Agudo = '\xB4';

std::string Bytes_Grado(const char* texto) {
  std::string s;
  if (!texto) return s;
  for (const char* p = texto; *p; ++p) {
    // In UTF-8 these three signs are the byte C2 followed by the single-byte form, so dropping C2
    // is the whole conversion. Other bytes pass through unchanged. Looking at p[1] stays inside
    // the text because the final zero follows the last character.
    if (p[0] == '\xC2' && (p[1] == Grado || p[1] == Anillo || p[1] == Agudo)) {
      s += p[1];
      ++p;
    } else {
      s += *p;
    }
  }
  return s;
}

void Recorta(std::string& s) {
  size_t i = s.find_first_not_of(' ');
  // A text of spaces alone has no first character to keep and must end here, before npos is used
  // as an erase length. Only spaces are trimmed, not tabs.
  if (i == std::string::npos) {
    s.clear();
    return;
  }
  s.erase(0, i);
  s.erase(s.find_last_not_of(' ') + 1);
}

}  // namespace

void Pon_Texto_Idioma_Geo(TTextoIdioma lector) { lector_idioma = lector; }
TTextoIdioma Texto_Idioma_Geo_Instalado() { return lector_idioma; }

int Modo_Grados_Configurado() {
  // Without settings the answer is 1, degrees with decimal minutes.
  if (config) return config->Modo_Grados_Min_Seg.Valor();
  return 1;
}

// ---------------------------------------------------------------- components

int TPuntoGrados::Grados_Latitud() const { return static_cast<int>(std::fabs(y)); }
int TPuntoGrados::Grados_Longitud() const { return static_cast<int>(std::fabs(x)); }
double TPuntoGrados::Minutos_Latitud() const { return std::fabs(y) * 60 - Grados_Latitud() * 60; }
double TPuntoGrados::Minutos_Longitud() const { return std::fabs(x) * 60 - Grados_Longitud() * 60; }

bool TPuntoGrados::Es_Valida() const {
  // Longitude may run a little past 180, up to 182. A point is refused as empty only when both
  // values are practically zero, so points on the equator or on the zero meridian remain valid.
  if (std::fabs(x) > 182 || std::fabs(y) > 90) return false;
  return !(std::fabs(x) < 1e-6 && std::fabs(y) < 1e-6);
}

// ---------------------------------------------------------------- angle texts

void Formatea_Fraccion(DString& out, double valor, int decimales, int modulo, int& acarreo) {
  // Rounds to the wanted decimals by hand so that a full unit can be passed on to the next larger
  // one. With 3 decimals and modulo 60, 59.9996 leaves 999.6 thousandths, which round up to 1000:
  // the text becomes "00.000" and acarreo 1. A plain printf would show "60.000".
  acarreo = 0;
  int i = static_cast<int>(valor);
  int escala = 1;
  for (int k = 0; k < decimales; ++k) escala *= 10;
  double v = (valor - i) * escala;
  int digitos;
  if (v + 0.5 < escala) {
    digitos = static_cast<int>(v + 0.5);
  } else {
    ++i;
    digitos = 0;
    if (i == modulo) {
      i = 0;
      acarreo = 1;
    }
  }
  out.Formatea("%02d.%0*d", i, decimales, digitos);
}

// Modes: 0 decimal degrees, 1 degrees and decimal minutes, 2 degrees, minutes and seconds, 3 grads
// with longitude counted from Meridiano_Paris, 4 signed degrees. Parts a mode does not use stay
// empty. Only mode 4 keeps the sign of the angle.
void Descompone_Grados(bool latitud, double angulo, DString& grados, DString& minutos,
                       DString& segundos, int modo) {
  if (modo == -1) modo = Modo_Grados_Configurado();
  grados.Vacia();
  minutos.Vacia();
  segundos.Vacia();
  double a = std::fabs(angulo);
  int d = static_cast<int>(a);
  double fm = (a - d) * 60;
  int m = static_cast<int>(fm);
  double fs = (fm - m) * 60;
  const char* formato_grados = latitud ? "%02d" : "%03d";
  int acarreo;
  switch (modo) {
    case 0:
      grados.Formatea("%0.7f", a);
      break;
    case 1:
      // The minutes must be formatted first, since their carry belongs to the degrees printed
      // next.
      Formatea_Fraccion(minutos, fm, 3, 60, acarreo);
      grados.Formatea(formato_grados, d + acarreo);
      break;
    case 2:
      Formatea_Fraccion(segundos, fs, 1, 60, acarreo);
      fm += acarreo;
      // fm still holds its fraction, so a carry out of minute 59 always lands above 60. For
      // 10.99999 degrees fm is 59.9994 and the seconds 59.96 round to 60.0; fm becomes 60.9994,
      // and the result is 11 degrees, 00 minutes, 00.0 seconds.
      if (fm > 60) {
        fm = 0;
        ++d;
      }
      minutos.Formatea("%02d", static_cast<int>(fm));
      grados.Formatea(formato_grados, d);
      break;
    case 3:
      grados.Formatea("%.7f", (latitud ? a : a - Meridiano_Paris) * 100 * (1.0 / 90));
      break;
    case 4:
      grados.Formatea("%.7f", angulo);
      break;
    default:
      break;
  }
}

void Texto_Angulo(bool latitud, DString& out, double angulo, char letra, int modo) {
  if (modo == -1) modo = Modo_Grados_Configurado();
  // An unknown mode leaves the output text as it was.
  if (modo < 0 || modo > 4) return;
  DString d, m, s;
  Descompone_Grados(latitud, angulo, d, m, s, modo);
  switch (modo) {
    case 0:
      out.Anade(d).Anade_Texto(Signo_Grado).Anade_Caracter(letra);
      break;
    case 1:
      out.Anade(d).Anade_Texto(Signo_Grado).Anade(m).Anade_Caracter('\'').Anade_Caracter(letra);
      break;
    case 2:
      out.Anade(d).Anade_Texto(Signo_Grado).Anade(m).Anade_Caracter('\'').Anade(s);
      out.Anade_Caracter('"').Anade_Caracter(letra);
      break;
    case 3:
      out.Formatea("%0.7fgr ", (latitud ? angulo : angulo - Meridiano_Paris) * 100 / 90);
      out.Anade_Caracter(letra);
      break;
    case 4:
      // The point's own methods pass the magnitude, so the sign has to be rebuilt from the letter;
      // this mode prints no letter.
      if (letra == 'S' || letra == 'W') angulo = -angulo;
      out.Formatea("%.7f", angulo);
      break;
  }
}

void TPuntoGrados::Texto_Latitud(DString& out, int modo) const {
  Texto_Angulo(true, out, std::fabs(y), Letra_Latitud(), modo);
}

void TPuntoGrados::Texto_Longitud(DString& out, int modo) const {
  Texto_Angulo(false, out, std::fabs(x), Letra_Longitud(), modo);
}

void TPuntoGrados::Texto(DString& out, bool tabulador, int modo) const {
  DString lat, lon;
  Texto_Latitud(lat, modo);
  Texto_Longitud(lon, modo);
  out = lat;
  out.Anade_Caracter(tabulador ? '\t' : ' ').Anade(lon);
}

bool Valida_Minutos(double valor, DString& error) {
  // Both ends are accepted, so 60 itself passes; a NaN fails the comparison and is refused.
  if (valor >= 0 && valor <= 60) return true;
  error = lector_idioma ? lector_idioma("DorodEDE", 115)
                        : DString("Minutes and seconds must be between 0 and 60");
  return false;
}

bool Compone_Grados(bool latitud, double& angulo, const char* grados, const char* minutos,
                    const char* segundos, int signo, DString& error, bool coma, int modo) {
  if (modo == -1) modo = Modo_Grados_Configurado();
  // Whole numbers only; a null field counts as 0.
  auto entero = [](const char* t) { return t ? std::atol(t) : 0L; };
  switch (modo) {
    case 0:
      angulo = Texto_A_Real(grados, coma);
      break;
    case 1: {
      double m = Texto_A_Real(minutos, coma);
      if (!Valida_Minutos(m, error)) return false;
      angulo = entero(grados) + m / 60;
      break;
    }
    case 2: {
      double m = static_cast<double>(entero(minutos));
      double s = Texto_A_Real(segundos, coma);
      // Both checks come before the assignment, so a refused text leaves angulo untouched.
      // Accepted fields 10, 30 and 36 give 10 + 0.5 + 0.01 = 10.51.
      if (!Valida_Minutos(m, error) || !Valida_Minutos(s, error)) return false;
      angulo = entero(grados) + m / 60 + s / 3600;
      break;
    }
    case 3:
      // One grad is 0.9 degrees, so 50 grads of latitude are 45 degrees. The meridian offset is in
      // degrees and is therefore added after the scaling.
      angulo = Texto_A_Real(grados, coma) * 0.9;
      if (!latitud) angulo += Meridiano_Paris;
      break;
    case 4:
      // Signed degrees: the number carries its own sign.
      angulo = Texto_A_Real(grados, coma);
      break;
    default:
      break;
  }
  if (signo < 0) angulo = -angulo;
  return true;
}

// ---------------------------------------------------------------- parsers

int Clasifica_Caracter(char c) {
  // Class 1 holds the characters of a number, the comma included, so "10,5" stays in one piece;
  // class 2 the quadrant letters in either case; class 3 everything else, such as the degree and
  // minute marks.
  if ((c >= '0' && c <= '9') || c == '.' || c == ',') return 1;
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'N' || c == 'S' || c == 'E' || c == 'W') return 2;
  return 3;
}

bool Lee_Lat_Lon(const char* texto, bool& latitud, double& angulo, DString& error) {
  std::string s = Bytes_Grado(texto);
  Recorta(s);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The quadrant letter is compulsory, because it alone tells latitude from longitude.
  if (s.find_first_of("WENS") == std::string::npos) {
    error = "Error in format lat/lon NO quadrant leter found: (N,S,E,W)";
    return false;
  }
  latitud = s.find_first_of("NS") != std::string::npos;
  bool negativo = s.find_first_of("WS") != std::string::npos;
  for (char c : {'W', 'E', 'N', 'S'}) {
    size_t p = s.find(c);
    if (p != std::string::npos) s.erase(p, 1);
  }
  // Without a minute mark the text is one decimal number: "12.5ºS" loses its letter and degree
  // sign and gives -12.5.
  if (s.find('\'') == std::string::npos) {
    size_t p = s.find_first_of("\xBA\xB0");
    if (p != std::string::npos) s.erase(p, 1);
    angulo = Texto_A_Real(s.c_str());
  } else {
    double campos[3] = {0, 0, 0};
    int n = 0;
    size_t i = 0;
    while (n < 3 && i < s.size()) {
      size_t j = s.find_first_of(" \xB0\xBA'\t\"", i);
      if (j == std::string::npos) j = s.size();
      // Neighbouring separators make empty pieces, which are skipped so that they do not use up a
      // field. Thus "10º 30' 36\"" fills the fields with 10, 30 and 36, which is 10.51 degrees.
      if (j > i) campos[n++] = Texto_A_Real(s.substr(i, j - i).c_str());
      i = j + 1;
    }
    angulo = campos[0] + campos[1] / 60 + campos[2] / 3600;
  }
  if (negativo) angulo = -angulo;
  return true;
}

// Cuts the text into runs of one character class, with blanks also ending a run, and then walks
// the runs. A number waits in n until the mark after it tells its unit, and the letters supply
// sign and axis.
bool TPuntoGrados::Lee_Texto(const char* texto) {
  std::string s = Bytes_Grado(texto);
  std::vector<std::string> fichas;
  std::string actual;
  int clase = 0;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!actual.empty()) fichas.push_back(actual);
      actual.clear();
      continue;
    }
    int k = Clasifica_Caracter(c);
    if (!actual.empty() && k != clase) {
      fichas.push_back(actual);
      actual.clear();
    }
    actual += c;
    clase = k;
  }
  if (!actual.empty()) fichas.push_back(actual);

  for (std::string& f : fichas) {
    // Backticks and acute accents serve as minute marks and, doubled, as second marks. Folding
    // them here lets the loop below test one form of each.
    if (f == "`" || f == "\xB4") f = "'";
    else if (f == "``" || f == "\xB4\xB4") f = "\"";
    else if (f == "\xB0") f = "\xBA";
  }

  double n = 0, v[2] = {0, 0};
  int k = 0, letras = 0, signo[2] = {1, 1};
  bool es_latitud[2] = {false, false};
  for (size_t p = 0; p < fichas.size(); ++p) {
    const std::string& f = fichas[p];
    switch (Clasifica_Caracter(f[0])) {
      case 1:
        n = Texto_A_Real(f.c_str(), true);
        break;
      case 2:
        if (letras < 2) {
          // Clearing bit 0x20 turns a lower-case ASCII letter into upper case; the class test has
          // already ensured it is a letter.
          char l = static_cast<char>(f[0] & ~0x20);
          es_latitud[letras] = l == 'N' || l == 'S';
          signo[letras] = (l == 'N' || l == 'E') ? 1 : -1;
          ++letras;
          if (p > 2) ++k;
        }
        break;
      default:
        if (k < 2) {
          // The parts add up: "10º30'" adds 10 and then 30 / 60, giving 10.5. A number with no
          // mark after it adds nothing.
          if (f[0] == Grado) v[k] += n;
          else if (f[0] == '\'') v[k] += n / 60;
          else if (f[0] == '"') v[k] += n / 3600;
        }
        break;
    }
  }
  // x and y are still untouched here, so a refused text keeps the old position.
  if (k < 1 || letras < 2) return false;
  for (int i = 0; i < 2; ++i) {
    double valor = signo[i] < 0 ? -v[i] : v[i];
    if (es_latitud[i]) y = valor;
    else x = valor;
  }
  return true;
}

// Reads two comma-separated values of the form degrees.minutes.seconds with a closing letter, such
// as "12.30.36E,45.10.20N", in either order.
bool TPuntoGrados::Lee_Texto_GMS(const char* texto) {
  DString t(texto ? texto : "");
  Vector<DString> campos;
  t.Trocea_Limpio(",", campos);
  if (campos.Num_Elems() != 2) return false;
  DString a = campos.Elem(0), b = campos.Elem(1);
  if (a.Es_Vacia() || b.Es_Vacia()) return false;
  auto letra = [](const DString& d) {
    char c = d.Caracter(d.Longitud() - 1);
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  };
  // After the swap a is the longitude and b the latitude, and the check below refuses any other
  // pairing of letters.
  if ((letra(a) == 'N' || letra(a) == 'S') && (letra(b) == 'E' || letra(b) == 'W')) std::swap(a, b);
  char la = letra(a), lb = letra(b);
  if (!(la == 'E' || la == 'W') || !(lb == 'N' || lb == 'S')) return false;
  auto lee = [](const DString& d, double& valor) {
    Vector<DString> p;
    d.Trocea(".", p, -1, true);
    if (p.Num_Elems() != 3) return false;
    // atol stops at the first non-digit, so the closing letter of the seconds does no harm: "36E"
    // reads as 36. The example 12.30.36E becomes 12 + 0.5 + 0.01 = 12.51.
    valor = std::atol(p.Elem(0).Texto()) + std::atol(p.Elem(1).Texto()) / 60.0 +
            std::atol(p.Elem(2).Texto()) / 3600.0;
    return true;
  };
  double lon, lat;
  if (!lee(a, lon) || !lee(b, lat)) return false;
  x = la == 'W' ? -lon : lon;
  y = lb == 'S' ? -lat : lat;
  return true;
}

// ---------------------------------------------------------------- IGC

bool TPuntoGrados::En_Rango() const {
  // Non-finite values are refused explicitly; Texto_IGC relies on this before it converts the
  // angles to integers.
  return std::isfinite(x) && std::isfinite(y) && std::fabs(y) <= 90 && std::fabs(x) <= 180;
}

bool TPuntoGrados::Texto_IGC(DString& out) const {
  // Two digits of latitude and three of longitude hold no more.
  if (!En_Rango()) return false;
  // Whole thousandths of a minute, counted once so that a carry reaches the
  // minutes and the degrees.
  auto partes = [](double angulo, int& grados, int& minutos, int& milesimas) {
    double a = std::fabs(angulo);
    grados = static_cast<int>(a);
    // The cast truncates, and the small addition keeps a value such as 29999.9999999 from falling
    // to 29999. For 45.5 degrees t is 30000, which prints as 30 minutes and 000 thousandths.
    long t = static_cast<long>((a * 60 - grados * 60) * 1000 + 0.001);
    if (t >= 60000) {
      t -= 60000;
      ++grados;
    }
    minutos = static_cast<int>(t / 1000);
    milesimas = static_cast<int>(t % 1000);
  };
  int gy, my, ky, gx, mx, kx;
  partes(y, gy, my, ky);
  partes(x, gx, mx, kx);
  out.Formatea("%02d%02d%03d%c%03d%02d%03d%c", gy, my, ky, Letra_Latitud(), gx, mx, kx,
               Letra_Longitud());
  return true;
}

bool TPuntoGrados::Lee_IGC(const char* texto) {
  // The fixed layout fills 17 characters: 2 digits of degrees, 5 of thousandths of a minute and a
  // letter, then 3, 5 and a letter. The fixed offsets below depend on this length.
  if (!texto || std::strlen(texto) < 17) return false;
  auto numero = [&](int desde, int n) { return std::atol(std::string(texto + desde, n).c_str()); };
  // A degree has 60,000 thousandths of a minute, so the digits 30000 are half a degree.
  double lat = numero(0, 2) + numero(2, 5) / 60000.0;
  double lon = numero(8, 3) + numero(11, 5) / 60000.0;
  y = texto[7] == 'N' ? lat : -lat;
  x = texto[16] == 'E' ? lon : -lon;
  return true;
}

// ---------------------------------------------------------------- distances

namespace {

// Bowring's short-line distance on the datum's ellipsoid (full terms).
double Bowring(const TDatum& d, double f1, double l1, double f2, double l2) {
  double fm = (f1 + f2) / 2;
  double cm = std::cos(fm);
  double A = d.e2 * cm * cm;
  double B = 1 + A;
  // Half differences are used from here on, which is why the angle is doubled in the result.
  double dl = (l2 - l1) / 2;
  double df = (f2 - f1) / 2 / B;
  double S1 = std::sin(df) * std::cos(dl);
  double S2 = std::sin(dl) * cm;
  double tm = std::tan(fm);
  double T = tm * tm;
  double U = S1 * S1 * A;
  double X = (1 - A * S2 * S2 / 3 + (B - (5 - 4 * B) * T) * U / 2) * S1;
  double Y = (1 + ((2 * B + 7) * T + 1) * U / 6) * S2;
  double s = std::sqrt(X * X + Y * Y);
  // Past a quarter of the globe the formula has no meaning; half a great circle
  // is its bound.
  double sigma = s < 1 ? std::atan(s / std::sqrt(1 - s * s)) : Pi / 2;
  return 2 * sigma * d.c / std::sqrt(B);
}

}  // namespace

double TPuntoGrados::Distancia(const TPuntoGrados& o, int metodo) const {
  double f1 = y * Rad, f2 = o.y * Rad;
  switch (metodo) {
    case 1:
    case 2: {
      double c = std::sin(f1) * std::sin(f2) + std::cos(f1) * std::cos(f2) * std::cos((x - o.x) * Rad);
      // Rounding can push the cosine of equal or very close points above 1, where acos gives NaN.
      // The next limit also reads as zero: at 1 - 1e-15 the points are about 0.3 m apart.
      if (c >= 1) return 0;
      if (c < 0.999999999999999) return std::acos(c) * Radio_Tierra;
      return 0;
    }
    case 3:
      return Bowring(Lista_Datums.Datum(0), f1, x * Rad, f2, o.x * Rad);
    case 4: {
      // Flat approximation that shrinks the longitude difference by the cosine of this point's
      // latitude only, so the distance back from the other point can differ slightly.
      double dx = (x - o.x) * std::cos(f1), dy = y - o.y;
      return std::sqrt(dx * dx + dy * dy) * 0.017453292519943295 * Radio_Tierra;
    }
    case 5:
      // Cheapest estimate, with no trigonometry: a fixed 0.7 replaces the cosine, and the two legs
      // are added instead of taking the hypotenuse.
      return (std::fabs((x - o.x) * 0.7) + std::fabs(y - o.y)) * 0.017453292519943295 * Radio_Tierra;
    default:
      return 0;
  }
}

namespace {

// The azimuth of the ellipsoidal formula and what the distance needs of it
// (s and B); false where the formula has no answer. Both callers share it so
// that Rumbo gives Distancia_Rumbo's bits.
bool Azimut_Elipsoide(double xa, double ya, double xb, double yb, double& azimut, double& s, double& B) {
  const TDatum& d = Lista_Datums.Datum(-1);
  double f1 = ya * Rad, f2 = yb * Rad;
  // Longitudes are negated, so west counts as positive here; este below is therefore l2 < l1.
  double l1 = -xa * Rad, l2 = -xb * Rad;
  double fm = (f1 + f2) / 2;
  double sm = std::sin(fm);
  if (1 - d.e2 * sm * sm < 0) return false;
  double cm = std::cos(fm);
  double A = d.e2 * cm * cm;
  B = 1 + A;
  double dl = (l2 - l1) / 2;
  double df = (f2 - f1) / 2 / B;
  double S1 = std::sin(df) * std::cos(dl);
  double S2 = std::sin(dl) * cm;
  double tm = std::tan(fm);
  double T = tm * tm;
  double U = S1 * S1 * A;
  double X = (1 + (B - (5 - 4 * B) * T) * U / 2) * S1;
  double Y = S2;
  s = std::sqrt(X * X + Y * Y);
  // s is a sine, so beyond 1 there is no angle. The test also protects the square root that
  // Distancia_Rumbo takes of 1 - s * s.
  if (1 - s * s < 0) return false;
  double Q = std::tan(B * dl) * sm / std::cos(B * df);
  double a1 = std::atan(Q) / std::sqrt(B);
  // On equal latitudes X is 0; the tiny addend avoids the division by zero and lets the arctangent
  // go to about 90 degrees.
  double a2 = std::atan(Y / (X + 1e-13));
  double z = (a2 - a1) * 180 / Pi;
  bool este = l2 < l1, oeste = l2 > l1;
  // The arctangent covers only half a circle, so east or west and the sign of z select the
  // quadrant. Towards the south-east z is positive, and 45 becomes 180 - 45 = 135; towards the
  // north-west 45 becomes 315.
  if (z < 0 && este) z = -z;
  else if (z > 0 && este) z = 180 - z;
  else if (z > 0 && oeste) z = 360 - z;
  else if (z < 0 && oeste) z = 180 - z;
  // Along a meridian z is 0 and the sign of X decides: due north is 360, not 0, and due south 180.
  // Two identical points have X = 0 and keep 0.
  if (z == 0 && X > 0) z = 360;
  else if (z == 0 && X < 0) z = 180;
  azimut = z * Pi / 180;
  return true;
}

}  // namespace

bool TPuntoGrados::Distancia_Rumbo(const TPuntoGrados& o, double& distancia, double& azimut) const {
  // Set before the calculation, so that a false answer leaves -1 in both results.
  distancia = -1.0;
  azimut = -1.0;
  double z, s, B;
  if (!Azimut_Elipsoide(x, y, o.x, o.y, z, s, B)) return false;
  double sigma = std::atan(s / std::sqrt(1 - s * s));
  distancia = 2 * sigma * Lista_Datums.Datum(-1).c / std::sqrt(B);
  azimut = z;
  return true;
}

// Thermal detection asks the bearing of every point: without the distance.
double TPuntoGrados::Rumbo(const TPuntoGrados& o) const {
  double z, s, B;
  // Radians, up to and including 2 pi for due north; -1 marks a failure and cannot be mistaken for
  // a bearing.
  return Azimut_Elipsoide(x, y, o.x, o.y, z, s, B) ? z : -1.0;
}

// ---------------------------------------------------------------- binary

bool TPuntoGrados::Lee_Binario(TFicheroQOR& f) {
  // The order longitude, latitude, altitude must match Graba_Binario. The fields are overwritten
  // even when the answer is false.
  x = f.Lee_Real();
  y = f.Lee_Real();
  Altitud = f.Lee_Real();
  return !f.Fin_Fichero();
}

bool TPuntoGrados::Graba_Binario(TFicheroQOR& f) const {
  bool ok = f.Graba_Real(x);
  // The write stands before && so that it is carried out even after an earlier failure; the other
  // order would skip it.
  ok = f.Graba_Real(y) && ok;
  return f.Graba_Real(Altitud) && ok;
}
