/*
 * Holds the calendar arithmetic behind the time types: broken-down dates, spans in seconds, day
 * numbers with a fraction for the time of day, and their texts. Adding or subtracting a span turns
 * the fields into seconds since 1970, changes that number and splits it back into fields, on top
 * of two routines that convert between civil dates and day counts. All fields at zero mean "no
 * date", and the UTC and local conversions keep that value unshifted. Those conversions relabel a
 * copy and apply an offset, which Pon_Desfase_Horario can take from the system's time zone into a
 * shared global. The parsers cut a text into fields and store them as they go, so a failed read
 * can leave the object partly changed.
 */
#include "Temps.h"

#include "Dstring.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <sys/time.h>
#include <vector>

// Seconds to add to local time to get UTC, so it is negative east of Greenwich: at UTC+2 it holds
// -7200, and 14:00 local becomes 12:00 UTC.
TDifTemps Desfase_Horario;

namespace {

// Entry 0 stands for month 0. Lee_Fecha_Mes searches this same table, so a null date written as
// "00-NUL-0" reads back as null.
const char* const kMeses[13] = {"NUL", "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A null value against a real one: the span that stands for "long ago".
constexpr double kDiferenciaNulo = 268435455.0;
// 1899-12-30, day 0 of TDateTime, counted from 1970-01-01.
constexpr int64_t kDiaCeroTDateTime = -25569;

const char* Nombre_Mes(int mes) { return mes >= 0 && mes <= 12 ? kMeses[mes] : kMeses[0]; }

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool Bisiesto(int64_t anyo) { return (anyo % 4 == 0 && anyo % 100 != 0) || anyo % 400 == 0; }

// Rounds towards minus infinity, where C++ division rounds towards zero: -1 by 86400 gives -1, not
// 0. Moments before 1970 depend on this to land on the right day with a remainder that is not
// negative. b must not be 0.
int64_t Div_Floor(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date; month outside 1..12 and
// day outside the month are carried arithmetically.
int64_t Dias_Desde_Civil(int64_t y, int64_t m, int64_t d) {
  // Carries the month into the year: month 14 becomes February of the next year, month 0 December
  // of the year before.
  y += Div_Floor(m - 1, 12);
  m = m - 1 - 12 * Div_Floor(m - 1, 12) + 1;
  // From here the year starts on 1 March, so January and February belong to the year before and a
  // leap day falls at the very end, where it shifts no other month.
  y -= m <= 2;
  const int64_t era = Div_Floor(y, 400);
  const int64_t yoe = y - era * 400;
  // With March as month 0, (153 * month + 2) / 5 gives the days before that month: 0 for March, 31
  // for April, 306 for January.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;  // day 1 of the month
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01. For
  // 1970-01-01: era 4, year 369 of it, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468 + (d - 1);
}

// Inverse of Dias_Desde_Civil, through the same 400-year eras and years starting in March; the
// last line moves January and February back to the civil year.
void Civil_Desde_Dias(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = Div_Floor(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y += m <= 2;
}

// Clamps instead of wrapping, so a huge number in a text or an extreme year stays huge and keeps
// its sign.
int Acota_Int(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// Whole part of a finite double, clamped into 64 bits.
int64_t Trunca_64(double x) {
  // NaN and the infinities give 0. The bounds below sit just inside the 64-bit range, because
  // converting a double outside it is undefined.
  if (!std::isfinite(x)) return 0;
  if (x >= 9.2e18) return INT64_MAX;
  if (x <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(x);
}

// atol: leading blanks, an optional sign, digits; anything else ends the number.
int Entero_C(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' ||
                          s[i] == '\v' || s[i] == '\f'))
    ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Stops long before v could overflow; the value is already beyond 32 bits, so Acota_Int gives
    // the same limit whatever digits follow.
    if (v > INT64_C(1) << 40) break;
  }
  return Acota_Int(neg ? -v : v);
}

// strtod with a point decimal whatever the locale; 0 when there is no number.
double Real_C(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // from_chars does not accept a leading plus sign, so it is skipped here. Text after the number
  // is ignored, and a number out of range gives 0.
  if (i < s.size() && s[i] == '+') ++i;
  double v = 0.0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  return r.ec == std::errc() ? v : 0.0;
}

// Splits at any of the separators into at most max fields, without empty
// fields; a separator at the very start stays in the first field, and when the
// limit is reached the rest (with the separator before it) joins the last field.
std::vector<std::string> Trocea(const std::string& s, const char* seps, int max) {
  std::vector<std::string> v;
  size_t inicio = 0;
  for (size_t j = 0; j < s.size(); ++j) {
    // Position 0 is never a cut, so a leading '-' stays as the sign of the first field. Once max
    // fields exist, no further cuts are made.
    if (!std::strchr(seps, s[j]) || j == 0 || (max >= 0 && static_cast<int>(v.size()) >= max))
      continue;
    if (j > inicio) v.push_back(s.substr(inicio, j - inicio));
    inicio = j + 1;
  }
  if ((max < 0 || static_cast<int>(v.size()) < max) && inicio != s.size()) {
    v.push_back(s.substr(inicio));
  } else if (max >= 0 && static_cast<int>(v.size()) == max && inicio < s.size()) {
    // Gives the tail back to the last field: "1-2-3-4" with max 3 yields "1", "2" and "3-4".
    // Entero_C then reads that last field as 3, since it stops at the first non-digit.
    v.back() += s.substr(inicio - 1);
  }
  return v;
}

std::string Quita_Blancos(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Two-digit years in texts: 50 gives 2050 and 51 gives 1951. Negative years and years from 100 up
// pass unchanged.
int Anyo_Dos_Cifras_Lectura(int anyo) {
  if (anyo >= 0 && anyo <= 50) return anyo + 2000;
  if (anyo > 50 && anyo < 100) return anyo + 1900;
  return anyo;
}

void Asigna(DString& out, const char* texto) { out.Asigna_Texto(texto); }

// Milliseconds since 1970 of the real-time clock.
int64_t Ahora_Ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// ---------------------------------------------------------------- TDifTemps

void TDifTemps::Texto(DString& out, bool horas, bool minutos, bool segundos) const {
  std::string s;
  if (Seg < 0) s += '-';
  // The fraction is dropped, and the hours do not wrap at 24: 90000 seconds is written "25:00:00".
  int64_t total = Trunca_64(std::fabs(Seg));
  char buf[64];
  if (horas) {
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(total / 3600));
    s += buf;
    if (minutos || segundos) s += ':';
  }
  if (minutos) {
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>((total / 60) % 60));
    s += buf;
    if (segundos) s += ':';
  }
  if (segundos) {
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(total % 60));
    s += buf;
  }
  Asigna(out, s.c_str());
}

bool TDifTemps::Lee_Texto(const char* texto) {
  std::string t = texto ? texto : "";
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  t.erase(0, i);
  double signo = 1.0;
  // The sign is taken off first so that it covers the whole span: "-1:30" is -(3600 + 1800) =
  // -5400, not minus one hour plus thirty minutes.
  if (!t.empty() && t[0] == '-') {
    signo = -1.0;
    t.erase(0, 1);
  }
  // Each field runs to the next ':' or, without one, is two characters wide.
  auto campo = [](std::string& resto) {
    size_t p = resto.find(':');
    std::string c;
    if (p != std::string::npos) {
      c = resto.substr(0, p);
      resto.erase(0, p + 1);
    } else {
      // Lets a text without colons work too: "013000" is read as 01, 30 and 00. Missing fields
      // count as 0, so a null or empty text gives a span of 0.
      c = resto.substr(0, 2);
      resto.erase(0, std::min<size_t>(2, resto.size()));
    }
    return Entero_C(c);
  };
  double h = campo(t);
  double m = campo(t);
  double s = Entero_C(t);
  Seg = signo * (h * 3600.0 + m * 60.0 + s);
  return true;
}

void Pon_Desfase_Horario() {
  // localtime_r need not load the time zone by itself, so it is loaded here first.
  tzset();
  time_t ahora = time(nullptr);
  tm local{};
  if (!localtime_r(&ahora, &local)) return;
  // This is the offset in force at the moment of the call, daylight saving included; it does not
  // follow a later clock change until this runs again. The sign is turned because tm_gmtoff is
  // positive east of Greenwich.
  Desfase_Horario = TDifTemps(-static_cast<double>(local.tm_gmtoff));
}

// ------------------------------------------------------------------ TTemps

TTemps TTemps::TTemps_Fecha(int anyo, int mes, int dia, int hora, int minuto, int segundo) {
  TTemps t;
  // Two-digit years given as numbers: 49 gives 2049 and 50 gives 1950. The other fields are stored
  // unchecked; Es_Valido or Normaliza can be applied afterwards.
  if (anyo >= 0 && anyo < 100) anyo += anyo >= 50 ? 1900 : 2000;
  t.Anyo = anyo;
  t.Mes = mes;
  t.Dia = dia;
  t.Hora = hora;
  t.Minuto = minuto;
  t.Segundo = static_cast<float>(segundo);
  return t;
}

TTemps TTemps::TTemps_Suma(const TTemps& t, const TDifTemps& d) {
  TTemps r(t);
  r.Suma(d);
  return r;
}

TTemps TTemps::TTemps_Resta(const TTemps& t, const TDifTemps& d) {
  TTemps r(t);
  r.Resta(d);
  return r;
}

TTemps TTemps::TTemps_TDateTime(TDateTime dt) {
  TTemps t;
  t.Pon_TDateTime(dt);
  return t;
}

// Only adds d and marks the result as UTC. Desfase_Horario plays no part, so d has to carry any
// offset that is needed.
TTempsUTC TTemps::Suma_A_UTC(const TDifTemps& d) const {
  return TTempsUTC::TTempsUTC_Copia(TTemps_Suma(*this, d));
}

void TTemps::A_UTC(TTempsUTC& out, const TDifTemps& desfase) const {
  out = TTempsUTC::TTempsUTC_Copia(*this);
  // A null date must stay null: shifting it would turn the zeros into a real day around year -1,
  // and Es_Nulo would no longer recognise it.
  if (!Es_Nulo()) out.Suma(desfase);
}

void TTemps::A_Local(TTempsLocal& out, const TDifTemps& desfase) const {
  out = TTempsLocal::TTempsLocal_UTC(*this, desfase);
}

void TTemps::Inicializa() {
  Dia = Mes = Anyo = Hora = Minuto = 0;
  Segundo = 0.f;
}

void TTemps::Pon_Medianoche() {
  Hora = Minuto = 0;
  Segundo = 0.f;
}

void TTemps::Pon_Ahora() {
  const int64_t ms = Ahora_Ms();
  if (es_utc_) {
    Pon_Segundos(static_cast<double>(Div_Floor(ms, 1000)));
  } else {
    // The local branch relies on the system's zone rules for this very moment, not on
    // Desfase_Horario.
    time_t s = static_cast<time_t>(Div_Floor(ms, 1000));
    tm local{};
    localtime_r(&s, &local);
    Anyo = local.tm_year + 1900;
    Mes = local.tm_mon + 1;
    Dia = local.tm_mday;
    Hora = local.tm_hour;
    Minuto = local.tm_min;
    Segundo = static_cast<float>(local.tm_sec);
  }
  // Both branches leave whole seconds, so the milliseconds are added once here.
  Segundo += static_cast<float>((ms - Div_Floor(ms, 1000) * 1000) * 0.001);
}

bool TTemps::Pon_Hora_Sistema() const {
  if (!Es_Valido()) return false;
  const int entero = static_cast<int>(Segundo);
  const int64_t dias = Dias_Desde_Civil(Anyo, Mes, Dia);
  timespec ts{};
  // The fields are taken as UTC whatever es_utc_ says, so a local value has to go through A_UTC
  // first. The result is false when the system refuses the change, for instance for lack of
  // privilege.
  ts.tv_sec = static_cast<time_t>(dias * 86400 + Hora * 3600 + Minuto * 60 + entero);
  ts.tv_nsec = static_cast<long>((Segundo - entero) * 1000) * 1000000L;
  return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

double TTemps::Segundos() const {
  const int entero = static_cast<int>(Segundo);
  const double fraccion = Segundo - entero;
  // Accepts fields out of range, because month and day carry arithmetically and the rest are plain
  // sums. That lets Suma and Resta start from values not yet normalised.
  const int64_t dias = Dias_Desde_Civil(Anyo, Mes, Dia);
  return static_cast<double>(dias * 86400 + int64_t{Hora} * 3600 + int64_t{Minuto} * 60 + entero) +
         fraccion;
}

namespace {

// Seconds since 1970 as whole milliseconds, truncated as the tick count is.
int64_t Milisegundos(double segundos) {
  // Goes through 100 ns ticks counted from 1601, 11644473600 seconds before 1970: 1.5 becomes 1500
  // ms. Values some 29,000 years or more away from 1601 are clamped, and a non-finite one becomes
  // tick 0, the start of 1601.
  return Div_Floor(Trunca_64((segundos + 11644473600.0) * 1000.0 * 1000.0 * 10.0), 10000) -
         INT64_C(11644473600) * 1000;
}

}  // namespace

void TTemps::Pon_Segundos(double segundos) {
  const int64_t ms = Milisegundos(segundos);
  const int64_t s = Div_Floor(ms, 1000);
  // Rounding down keeps resto within 0..86399 before 1970 as well: -1 second is day -1 with 86399
  // left, 1969-12-31 23:59:59.
  const int64_t dias = Div_Floor(s, 86400);
  const int64_t resto = s - dias * 86400;
  int64_t y;
  int m, d;
  Civil_Desde_Dias(dias, y, m, d);
  Anyo = Acota_Int(y);
  Mes = m;
  Dia = d;
  Hora = static_cast<int>(resto / 3600);
  Minuto = static_cast<int>((resto / 60) % 60);
  Segundo = static_cast<float>(resto % 60 + (ms - s * 1000) * 0.001);
}

namespace {

double Codifica_Fecha(int anyo, int mes, int dia) {
  // Throws for anything but a real day of years 1 to 9999. A_TDateTime lets the exception out,
  // while A_TDateTime_Exacto turns it into 0.
  if (anyo < 1 || anyo > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > TTemps::Dias_Mes(mes, anyo))
    throw std::invalid_argument("Invalid argument to date encode");
  return static_cast<double>(Dias_Desde_Civil(anyo, mes, dia) - kDiaCeroTDateTime);
}

double Codifica_Hora(int hora, int minuto, int segundo, int ms) {
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || ms < 0 ||
      ms > 999)
    throw std::invalid_argument("Invalid argument to time encode");
  return (hora * 3600000.0 + minuto * 60000.0 + segundo * 1000.0 + ms) / 86400000.0;
}

// A day before day 0 counts its time of day away from zero, as the decoder reads it.
double Junta_Fecha_Hora(double fecha, double hora) { return fecha < 0 ? fecha - hora : fecha + hora; }

}  // namespace

TDateTime TTemps::A_TDateTime() const {
  // The real fraction of the second is dropped and a fixed 1 ms put in its place, so the result
  // lies just past the whole second and a reader that truncates cannot fall into the one before. A
  // seconds value of 60 throws.
  const double hora = Codifica_Hora(Hora, Minuto, static_cast<int>(Segundo), 1);
  // Without a year only the time of day is returned, as a fraction of day 0.
  if (Anyo <= 0) return hora;
  return Junta_Fecha_Hora(Codifica_Fecha(Anyo, Mes, Dia), hora);
}

void TTemps::Dia_Y_Segundo(double segundos, int64_t& dia, int32_t& segundo) {
  // Same split as in Pon_Segundos, so the day and second agree with the fields that method would
  // set.
  const int64_t s = Div_Floor(Milisegundos(segundos), 1000);
  dia = Div_Floor(s, 86400);
  segundo = static_cast<int32_t>(s - dia * 86400);
}

bool TTemps::Numero_Dia(int64_t dia, double& out) {
  static const int64_t primero = Dias_Desde_Civil(1, 1, 1), ultimo = Dias_Desde_Civil(9999, 12, 31);
  // Same range as Codifica_Fecha accepts; outside it, out is left untouched.
  if (dia < primero || dia > ultimo) return false;
  // A day before day 0 counts its time of day away from zero, so the noon
  // of such a day lies below its number.
  const int64_t fecha = dia - kDiaCeroTDateTime;
  // Makes the number plus a half the noon of the day on both sides of day 0: day 0 gives 0 and
  // noon 0.5, while the day before gives -2 and its noon is stored as -1.5.
  out = static_cast<double>(fecha >= 0 ? fecha : fecha - 1);
  return true;
}

TDateTime TTemps::A_TDateTime_Exacto() const {
  // From 1901 on the day number is positive, so the time of day can simply be added. The factors
  // below are 1/24, 1/1440 and 1/86400 of a day, and the fraction of the second is kept.
  if (Anyo <= 1900) return 0;
  try {
    return Codifica_Fecha(Anyo, Mes, Dia) + Hora * 0.041666666666666664 +
           Minuto * 0.0006944444444444445 + Segundo * 0.000011574074074074073;
  } catch (...) {
    return 0;
  }
}

void TTemps::Pon_TDateTime(TDateTime dt) {
  // Bounds the day count before it is converted to integers; the last day of 9999 is 2958465, well
  // inside. Anything beyond becomes the null date.
  if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) {
    Inicializa();
    return;
  }
  double entero = std::trunc(dt);
  // The fraction counts away from zero, so its absolute value is the time of day: -1.5 is noon of
  // day -1, 1899-12-29.
  int64_t ms = static_cast<int64_t>(std::llround(std::fabs(dt - entero) * 86400000.0));
  int64_t dias = static_cast<int64_t>(entero);
  if (ms >= 86400000) {  // rounds up to the next midnight
    ms -= 86400000;
    dias += dt < 0 ? -1 : 1;
  }
  int64_t y;
  int m, d;
  Civil_Desde_Dias(dias + kDiaCeroTDateTime, y, m, d);
  Anyo = static_cast<int>(y);
  Mes = m;
  Dia = d;
  Hora = static_cast<int>(ms / 3600000);
  Minuto = static_cast<int>((ms / 60000) % 60);
  Segundo = static_cast<float>((ms / 1000) % 60 + (ms % 1000) * 0.001);
}

void TTemps::A_SYSTEMTIME(SYSTEMTIME& st) const {
  const int entero = static_cast<int>(Segundo);
  st.wYear = static_cast<uint16_t>(Anyo);
  st.wMonth = static_cast<uint16_t>(Mes);
  // The weekday is not worked out here; Dia_Semana gives it, numbered from 1.
  st.wDayOfWeek = 0;
  st.wDay = static_cast<uint16_t>(Dia);
  st.wHour = static_cast<uint16_t>(Hora);
  st.wMinute = static_cast<uint16_t>(Minuto);
  st.wSecond = static_cast<uint16_t>(entero);
  st.wMilliseconds = static_cast<uint16_t>((Segundo - entero) * 1000);
}

int TTemps::Dia_Semana() const {
  const int64_t dias = static_cast<int64_t>(std::trunc(A_TDateTime()));
  // Day 0 (1899-12-30) was a Saturday.
  return static_cast<int>(((dias + 5) % 7 + 7) % 7) + 1;
}

int TTemps::Dias_Mes(int mes, int anyo) {
  switch (mes) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return Bisiesto(anyo) ? 29 : 28;
    default:
      return -1;
  }
}

// Compares the fields exactly, seconds included, and ignores es_utc_: the same instant in UTC and
// in local time is not equal.
bool TTemps::Igual(const TTemps& t) const {
  return Anyo == t.Anyo && Mes == t.Mes && Dia == t.Dia && Hora == t.Hora && Minuto == t.Minuto &&
         Segundo == t.Segundo;
}

bool TTemps::Menor(const TTemps& t) const {
  // Compares field by field from the year down, so both values must be normalised and of the same
  // kind, both UTC or both local.
  if (Anyo != t.Anyo) return Anyo < t.Anyo;
  if (Mes != t.Mes) return Mes < t.Mes;
  if (Dia != t.Dia) return Dia < t.Dia;
  if (Hora != t.Hora) return Hora < t.Hora;
  if (Minuto != t.Minuto) return Minuto < t.Minuto;
  return Segundo < t.Segundo;
}

bool TTemps::Mayor(const TTemps& t) const { return t.Menor(*this); }

bool TTemps::Mismo_Dia(const TTemps& t) const {
  return Dia == t.Dia && Mes == t.Mes && Anyo == t.Anyo;
}

bool TTemps::Es_Nulo() const {
  return Dia == 0 && Mes == 0 && Anyo == 0 && Hora == 0 && Minuto == 0 && std::fabs(Segundo) < 0.001f;
}

bool TTemps::Es_Valido() const {
  // A real calendar day (no 31 February) of a year the day-number encoders
  // can write (1900..9999); seconds up to 60 for a leap second.
  constexpr int kAnyo_Maximo = 9999;
  return Hora >= 0 && Hora <= 23 && Minuto >= 0 && Minuto <= 59 && Segundo >= 0 && Segundo <= 60 &&
         Mes >= 1 && Mes <= 12 && Anyo >= 1900 && Anyo <= kAnyo_Maximo && Dia >= 1 && Dia <= Dias_Mes(Mes, Anyo);
}

void TTemps::Suma(const TDifTemps& d) {
  // Works to whole milliseconds, as Pon_Segundos truncates. There is no test for a null date here;
  // the UTC and local conversions make it before they call.
  Pon_Segundos(Segundos() + d.Seg);
  Normaliza();
}

void TTemps::Resta(const TDifTemps& d) {
  Pon_Segundos(Segundos() - d.Seg);
  Normaliza();
}

TDifTemps TTemps::Diferencia(const TTemps& t) const {
  const bool nulo = Es_Nulo(), otro_nulo = t.Es_Nulo();
  if (nulo && otro_nulo) return TDifTemps(0.0);
  if (nulo) return TDifTemps(-kDiferenciaNulo);
  if (otro_nulo) return TDifTemps(kDiferenciaNulo);
  return TDifTemps(Segundos() - t.Segundos());
}

TDifTemps TTemps::Desde_Ahora() const { return TTempsLocal::Ahora().Diferencia(*this); }

void TTemps::Normaliza() {
  // Seconds, minutes and hours carry upwards only; days and months are carried both ways. 125
  // seconds become 2 minutes and 5 seconds.
  if (Segundo >= 60.f) {
    const int n = static_cast<int>(Segundo * (1.0f / 60.f));
    Minuto += n;
    Segundo -= 60.f * n;
  }
  if (Minuto > 59) {
    Hora += Minuto / 60;
    Minuto %= 60;
  }
  if (Hora > 23) {
    Dia += Hora / 24;
    Hora %= 24;
  }
  // The month first, so that the length of the month is always known.
  auto mes_en_rango = [this] {
    if (Mes > 12 || Mes < 1) {
      Anyo += static_cast<int>(Div_Floor(Mes - 1, 12));
      Mes = static_cast<int>(Mes - 1 - 12 * Div_Floor(Mes - 1, 12)) + 1;
    }
  };
  mes_en_rango();
  // Takes off one month at a time, each with its own length: 38 January becomes 7 February.
  while (Dia > Dias_Mes(Mes, Anyo)) {
    Dia -= Dias_Mes(Mes, Anyo);
    ++Mes;
    mes_en_rango();
  }
  // Borrows from the month before: day 0 of March becomes the last day of February.
  while (Dia < 1) {
    --Mes;
    mes_en_rango();
    Dia += Dias_Mes(Mes, Anyo);
  }
}

void TTemps::Inicio_Periodo(int unidad) {
  // Units are 0 year, 1 month, 2 week and 3 day. A week is not moved to a Monday; like a day, it
  // only loses its time of day. Other values change nothing.
  if (unidad < 0 || unidad > 3) return;
  if (unidad == 0) Mes = 1;
  if (unidad <= 1) Dia = 1;
  Pon_Medianoche();
}

void TTemps::Siguiente_Periodo(int unidad) {
  // Year and month steps leave Dia as it is, so they are meant to start from Inicio_Periodo, where
  // Dia is 1 and exists in every month. Weeks and days go through Normaliza to cross month ends.
  switch (unidad) {
    case 0:
      ++Anyo;
      break;
    case 1:
      if (++Mes > 12) {
        Mes = 1;
        ++Anyo;
      }
      break;
    case 2:
      Dia += 7;
      Normaliza();
      break;
    case 3:
      Dia += 1;
      Normaliza();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------------- Texts

void TTemps::Texto_Fecha(DString& out) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%d", Dia, Mes, Anyo);
  Asigna(out, buf);
}

void TTemps::Texto_Fecha_Sep(DString& out, char sep) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", Dia, sep, Mes, sep, Anyo % 100);
  Asigna(out, buf);
}

void TTemps::Texto_Mes_Anyo(DString& out, char sep) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%c%02d", Mes, sep, Anyo % 100);
  Asigna(out, buf);
}

void TTemps::Texto_Fecha_ISO(DString& out) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d", Anyo, Mes, Dia);
  Asigna(out, buf);
}

void TTemps::Texto_Fecha_Mes(DString& out) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%s-%d", Dia, Nombre_Mes(Mes), Anyo);
  Asigna(out, buf);
}

void TTemps::Texto_Fecha_Mes_Corto(DString& out) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%s-%02d", Dia, Nombre_Mes(Mes), Anyo % 100);
  Asigna(out, buf);
}

void TTemps::Texto_Hora(DString& out, bool horas, bool minutos, bool segundos, bool decimas) const {
  int h = Hora, m = Minuto;
  int s = static_cast<int>(Segundo);
  int t = 0;
  if (decimas) {
    // Tenths are rounded, while without decimas the seconds are truncated. 59.96 gives t = 10,
    // which becomes .0 and carries one second into the minute, so "60.0" is never shown.
    t = static_cast<int>((static_cast<double>(Segundo) - s) * 10.0 + 0.5);
    if (t >= 10) {  // .95 and above shows as the next whole second
      t -= 10;
      if (++s >= 60) {
        s -= 60;
        if (++m >= 60) {
          m -= 60;
          ++h;
        }
      }
    }
  }
  std::string r;
  char buf[32];
  if (horas) {
    std::snprintf(buf, sizeof buf, "%02d", h);
    r += buf;
    if (minutos || segundos) r += ':';
  }
  if (minutos) {
    std::snprintf(buf, sizeof buf, "%02d", m);
    r += buf;
    if (segundos) r += ':';
  }
  if (segundos) {
    std::snprintf(buf, sizeof buf, "%02d", s);
    r += buf;
  }
  if (decimas) {
    std::snprintf(buf, sizeof buf, ".%01d", t);
    r += buf;
  }
  Asigna(out, r.c_str());
}

namespace {
// Runs one of the date writers into a temporary DString and returns its text, so the combined date
// and hour texts reuse the single formats.
std::string Texto_De(const TTemps& t, void (TTemps::*f)(DString&) const) {
  DString s;
  (t.*f)(s);
  return s.Texto();
}
std::string Hora_De(const TTemps& t) {
  DString s;
  t.Texto_Hora(s, true, true, true, false);
  return s.Texto();
}
}  // namespace

void TTemps::Texto_Fecha_Mes_Hora(DString& out) const {
  Asigna(out, (Texto_De(*this, &TTemps::Texto_Fecha_Mes) + " " + Hora_De(*this)).c_str());
}

void TTemps::Texto_Fecha_Mes_Corto_Hora(DString& out) const {
  Asigna(out, (Texto_De(*this, &TTemps::Texto_Fecha_Mes_Corto) + " " + Hora_De(*this)).c_str());
}

void TTemps::Texto_Fecha_Hora_ISO(DString& out) const {
  Asigna(out, (Texto_De(*this, &TTemps::Texto_Fecha_ISO) + " " + Hora_De(*this)).c_str());
}

void TTemps::Texto_Fecha_Hora_Largo(DString& out) const {
  Asigna(out, (Texto_De(*this, &TTemps::Texto_Fecha) + "   " + Hora_De(*this)).c_str());
}

// ----------------------------------------------------------------- Parsers

bool TTemps::Lee_Hora(const char* texto) {
  std::string t = Quita_Blancos(texto ? texto : "");
  int signo = 1;
  if (!t.empty() && t[0] == '-') {
    signo = -1;
    t = Quita_Blancos(t.substr(1));
  }
  const auto campos = Trocea(t, ":", 3);
  // Hours, minutes and seconds are all required: "12:30" is refused before any field is touched.
  if (campos.size() < 3) return false;
  // The sign applied in 64 bits and the seconds bounded to what a float
  // holds: an hour of -2147483648 or seconds of 1e300 are refused, not
  // undefined.
  Hora = Acota_Int(int64_t{Entero_C(campos[0])} * signo);
  Minuto = Entero_C(campos[1]);
  Segundo = static_cast<float>(std::clamp(Real_C(campos[2]), -1e30, 1e30));
  return Hora <= 23 && Minuto < 60 && Segundo < 60.f;
}

bool TTemps::Lee_Fecha(const char* texto) {
  const auto campos = Trocea(texto ? texto : "", "-/.", 3);
  if (campos.size() < 3) return false;
  Dia = Entero_C(campos[0]);
  Mes = Entero_C(campos[1]);
  Anyo = Entero_C(campos[2]);
  if (Dia <= 0 || Mes <= 0) return false;
  // Accepts month-first texts when only that order makes sense: "03-25-2010" becomes 25 March,
  // while "03-04-2010" stays 3 April.
  if (Mes > 12 && Dia <= 12) std::swap(Dia, Mes);
  Anyo = Anyo_Dos_Cifras_Lectura(Anyo);
  // Neither order makes a date: say so rather than hand on month 13.
  return Mes <= 12 && Dia <= 31;
}

bool TTemps::Lee_Fecha_Mes(const char* texto) {
  const std::string t = texto ? texto : "";
  // Fixed columns dd-MON-y...: a shorter text has no year to read.
  if (t.size() < 8) return false;
  Dia = Entero_C(t.substr(0, 2));
  const std::string nombre = t.substr(3, 3);
  Mes = 0;
  bool encontrado = false;
  for (int i = 0; i <= 12; ++i) {
    // Case is ignored, and index 0 lets "NUL" through as month 0.
    if (strncasecmp(nombre.c_str(), kMeses[i], 3) == 0) {
      Mes = i;
      encontrado = true;
      break;
    }
  }
  if (!encontrado) return false;
  // The number ends at the first non-digit, so a time after the year does no harm: "05-MAR-2010
  // 12:00:00" gives 2010.
  Anyo = Entero_C(t.substr(7));
  // The century is added only to a real date, so that a null date keeps year 0 instead of becoming
  // 2000.
  if (Dia > 0 && Mes > 0 && Anyo < 100) Anyo = Anyo_Dos_Cifras_Lectura(Anyo);
  return true;
}

bool TTemps::Lee_Fecha_Hora(const char* texto) {
  if (!Lee_Fecha_Mes(texto)) return false;
  // texto cannot be null here, since Lee_Fecha_Mes has already refused a null as too short.
  const char* blanco = std::strchr(texto, ' ');
  if (!blanco) return false;
  return Lee_Hora(blanco + 1);
}

bool TTemps::Lee_Fecha_ISO(const char* texto) {
  // With three fields at most, a time may follow: "2010-03-05 12:30:00" leaves "05 12:30:00" as
  // the third field, read as day 5.
  const auto campos = Trocea(texto ? texto : "", "-/.:", 3);
  if (campos.size() < 3) return false;
  Anyo = Entero_C(campos[0]);
  Mes = Entero_C(campos[1]);
  Dia = Entero_C(campos[2]);
  if (Dia < 1 || Dia > 31 || Mes < 1 || Mes > 12) return false;
  Anyo = Anyo_Dos_Cifras_Lectura(Anyo);
  return true;
}

bool TTemps::Lee_Fecha_Hora_ISO(const char* texto, const char* separadores) {
  // The default set has a blank but no 'T', so "2010-03-05T12:30:00" yields five fields and fails
  // unless the caller passes separators that include it.
  const char* seps = separadores && *separadores ? separadores : "-/.: ";
  const auto campos = Trocea(texto ? texto : "", seps, 6);
  if (campos.size() < 6) return false;
  Anyo = Entero_C(campos[0]);
  Mes = Entero_C(campos[1]);
  Dia = Entero_C(campos[2]);
  if (Dia < 1 || Dia > 31 || Mes < 1 || Mes > 12) return false;
  Anyo = Anyo_Dos_Cifras_Lectura(Anyo);
  Hora = Entero_C(campos[3]);
  Minuto = Entero_C(campos[4]);
  // Whole seconds only: in "45.5" the ".5" rejoins the sixth field and Entero_C stops at the
  // point. The time fields are not range-checked here.
  Segundo = static_cast<float>(Entero_C(campos[5]));
  return true;
}

// ---------------------------------------------------------------- Flavours

TTempsUTC TTempsUTC::TTempsUTC_Fecha(int anyo, int mes, int dia, int hora, int minuto, int segundo) {
  return TTempsUTC_Copia(TTemps::TTemps_Fecha(anyo, mes, dia, hora, minuto, segundo));
}

TTempsUTC TTempsUTC::TTempsUTC_Copia(const TTemps& t) {
  TTempsUTC u;
  u.TTemps::operator=(t);
  // Set after the assignment, so the result is UTC whatever flag t carried.
  u.es_utc_ = true;
  return u;
}

TTempsLocal TTempsLocal::TTempsLocal_UTC(const TTemps& utc, const TDifTemps& desfase) {
  TTempsLocal l;
  l.TTemps::operator=(utc);
  l.es_utc_ = false;
  // Opposite sign to A_UTC: with an offset of -7200, 12:00 UTC becomes 14:00 local. A null date is
  // left null.
  if (!l.Es_Nulo()) l.Resta(desfase);
  return l;
}

TTempsLocal TTempsLocal::TTempsLocal_Suma(const TTemps& t, const TDifTemps& d) {
  TTempsLocal l;
  l.TTemps::operator=(t);
  l.es_utc_ = false;
  l.Suma(d);
  return l;
}

TTempsLocal TTempsLocal::TTempsLocal_TDateTime(TDateTime dt) {
  TTempsLocal l;
  l.Pon_TDateTime(dt);
  return l;
}

TTempsLocal TTempsLocal::Ahora() {
  TTempsLocal l;
  l.Pon_Ahora();
  return l;
}

// --------------------------------------------------------------- Intervals

bool Dentro_Intervalo_Temps(const TTemps* par, const TTemps& t) {
  // Both ends belong to the interval. par points to two values, the start and then the end.
  return !t.Menor(par[0]) && !t.Mayor(par[1]);
}

void Amplia_Intervalo_Temps(TTemps* par, const TTemps& t) {
  // A null start marks an empty interval, so the first value becomes both ends.
  if (par[0].Es_Nulo()) {
    par[0].Copia(t);
    par[1].Copia(t);
  } else if (t.Menor(par[0])) {
    par[0].Copia(t);
  } else if (t.Mayor(par[1])) {
    par[1].Copia(t);
  }
}

void Ajusta_Intervalo_Temps(TTemps* par, const TTemps& t) {
  if (par[0].Es_Nulo()) {
    par[0].Copia(t);
    par[1].Copia(t);
  } else if (Dentro_Intervalo_Temps(par, t)) {
    // A value inside pulls in the nearer end: in 10:00 to 12:00, 10:30 moves the start and 11:30
    // the end. Exactly on the midpoint, 11:00, it is the end that moves. A value outside widens
    // the interval.
    TTemps medio = TTemps::TTemps_Suma(par[0], TDifTemps(par[1].Diferencia(par[0]).Seg * 0.5));
    if (t.Menor(medio))
      par[0].Copia(t);
    else
      par[1].Copia(t);
  } else if (t.Menor(par[0])) {
    par[0].Copia(t);
  } else {
    par[1].Copia(t);
  }
}

bool Dentro_Intervalo_Temps(const TRangoTemps& par, const TTemps& t) {
  return !t.Menor(par.Inicio) && !t.Mayor(par.Fin);
}

void Amplia_Intervalo_Temps(TRangoTemps& par, const TTemps& t) {
  // Works on a copied pair and writes both ends back, so the rules exist once, in the array
  // version.
  TTemps p[2] = {par.Inicio, par.Fin};
  Amplia_Intervalo_Temps(p, t);
  par.Inicio = p[0];
  par.Fin = p[1];
}

void Ajusta_Intervalo_Temps(TRangoTemps& par, const TTemps& t) {
  TTemps p[2] = {par.Inicio, par.Fin};
  Ajusta_Intervalo_Temps(p, t);
  par.Inicio = p[0];
  par.Fin = p[1];
}

void TRangoTemps::Amplia(const TTemps& t) { Amplia_Intervalo_Temps(*this, t); }

bool TRangoTemps::Dentro(const TTemps& t) const { return Dentro_Intervalo_Temps(*this, t); }
