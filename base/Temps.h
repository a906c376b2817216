#pragma once
// Dates, times and spans: broken-down calendar fields with fractional seconds,
// arithmetic through seconds since 1970-01-01, and every text form the program
// writes and reads.
#include <cstdint>

class DString;

// The class library's date value: whole days since 1899-12-30 plus the time of
// day as a fraction.
using TDateTime = double;

// The Windows date record, kept for callers that format dates field by field.
struct SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// A signed span of seconds.
class TDifTemps {
 public:
  double Seg = 0.0;

  TDifTemps() = default;
  explicit TDifTemps(double segundos) : Seg(segundos) {}
  static TDifTemps TDifTemps_Segundos(double segundos) { return TDifTemps(segundos); }

  double Segundos() const { return Seg; }
  void Suma(const TDifTemps& d) { Seg += d.Seg; }
  void Resta(const TDifTemps& d) { Seg -= d.Seg; }
  void Pon_Minutos(int minutos) { Seg = minutos * 60.0; }
  void Suma_Minutos(int minutos) { Seg += minutos * 60.0; }
  void Pon_Dias(int dias) { Seg = dias * 86400.0; }
  bool Mayor_Que(const TDifTemps& d) const { return Seg > d.Seg; }

  // [-]hh:mm:ss from the absolute value truncated to whole seconds; hours are
  // not limited to two digits.
  void Texto(DString& out, bool horas = true, bool minutos = true, bool segundos = true) const;
  // [-]h:m:s; without ':' the fields are taken two characters at a time. Always true.
  bool Lee_Texto(const char* texto);
};

// The local zone bias: UTC = local + bias. Zero until Pon_Desfase_Horario runs.
extern TDifTemps Desfase_Horario;
// Reads the bias of the local zone (daylight saving included) from the C library.
void Pon_Desfase_Horario();

class TTempsUTC;
class TTempsLocal;

// A date-time. All fields zero is the null value: no time known. A plain
// value (no virtual table): track points hold millions of them.
class TTemps {
 public:
  int32_t Dia = 0;      // 1..31
  int32_t Mes = 0;      // 1..12
  int32_t Anyo = 0;     // four digits
  int32_t Hora = 0;     // 0..23
  int32_t Minuto = 0;   // 0..59
  float Segundo = 0.f;  // 0 up to below 60, fraction = milliseconds

  TTemps() = default;
  ~TTemps() = default;
  TTemps(const TTemps&) = default;
  TTemps& operator=(const TTemps&) = default;

  // A year below 100 becomes 1950..1999 for 50..99 and 2000..2049 for 0..49.
  static TTemps TTemps_Fecha(int anyo, int mes, int dia, int hora = 0, int minuto = 0,
                             int segundo = 0);
  static TTemps TTemps_Suma(const TTemps& t, const TDifTemps& d);
  static TTemps TTemps_Resta(const TTemps& t, const TDifTemps& d);
  static TTemps TTemps_TDateTime(TDateTime dt);
  TTempsUTC Suma_A_UTC(const TDifTemps& d) const;

  // This (local) plus the bias. A null value stays null.
  void A_UTC(TTempsUTC& out, const TDifTemps& desfase) const;
  // This (UTC) minus the bias. A null value stays null.
  void A_Local(TTempsLocal& out, const TDifTemps& desfase) const;

  void Copia(const TTemps& t) { *this = t; }
  void Inicializa();
  void Pon_Medianoche();
  void Pon_TDateTime(TDateTime dt);

  // Now: UTC for the UTC flavour, local time otherwise.
  void Pon_Ahora();
  void Actualiza_Ahora() { Pon_Ahora(); }
  // Sets the computer clock, taking this value as UTC. False when the value is
  // not a valid date-time or the system refuses (no privilege).
  bool Pon_Hora_Sistema() const;

  double Segundos() const;
  TDifTemps Segundos_1970() const { return TDifTemps(Segundos()); }
  void Pon_Segundos(double segundos);
  // The day (since 1970) and the whole second of that day of the fields that
  // Pon_Segundos(segundos) sets, without setting them.
  static void Dia_Y_Segundo(double segundos, int64_t& dia, int32_t& segundo);
  // floor() of the TDateTime of that day's noon; false outside the years 1
  // to 9999, which do not encode.
  static bool Numero_Dia(int64_t dia, double& out);
  void Pon_Segundos(const TDifTemps& d) { Pon_Segundos(d.Seg); }

  // Throws std::invalid_argument for fields the encoder cannot represent.
  TDateTime A_TDateTime() const;
  // 0 for a year of 1900 or less or any failure.
  TDateTime A_TDateTime_Exacto() const;
  void A_SYSTEMTIME(SYSTEMTIME& st) const;
  // 1 Monday .. 7 Sunday.
  int Dia_Semana() const;
  // Days in the month (Gregorian calendar), -1 for a month outside 1..12.
  static int Dias_Mes(int mes, int anyo);

  bool Igual(const TTemps& t) const;
  bool Menor(const TTemps& t) const;
  bool Mayor(const TTemps& t) const;
  bool Menor_O_Igual(const TTemps& t) const { return !Mayor(t); }
  bool Mayor_O_Igual(const TTemps& t) const { return !Menor(t); }
  bool Mismo_Dia(const TTemps& t) const;
  bool Es_Nulo() const;
  bool Es_Valido() const;
  bool operator==(const TTemps& t) const { return Igual(t); }
  bool operator!=(const TTemps& t) const { return !Igual(t); }

  void Suma(const TDifTemps& d);
  void Resta(const TDifTemps& d);
  // This minus t; a null value counts as far in the past (+-268435455 s).
  TDifTemps Diferencia(const TTemps& t) const;
  // From this to the current local time.
  TDifTemps Desde_Ahora() const;
  void Normaliza();
  // Units: 0 year, 1 month, 2 week, 3 day.
  void Inicio_Periodo(int unidad);
  void Siguiente_Periodo(int unidad);

  // Text forms.
  void Texto_Fecha(DString& out) const;                  // dd-mm-yyyy
  void Texto_Fecha_Sep(DString& out, char sep) const;    // dd s mm s yy
  void Texto_Mes_Anyo(DString& out, char sep) const;     // mm s yy
  void Texto_Fecha_ISO(DString& out) const;              // yyyy-mm-dd
  void Texto_Fecha_Mes(DString& out) const;              // dd-MON-yyyy
  void Texto_Fecha_Mes_Corto(DString& out) const;        // dd-MON-yy
  void Texto_Hora(DString& out, bool horas = true, bool minutos = true, bool segundos = true,
                  bool decimas = false) const;           // hh:mm:ss.t
  void Texto_Fecha_Mes_Hora(DString& out) const;         // dd-MON-yyyy hh:mm:ss
  void Texto_Fecha_Mes_Corto_Hora(DString& out) const;   // dd-MON-yy hh:mm:ss
  void Texto_Fecha_Hora_ISO(DString& out) const;         // yyyy-mm-dd hh:mm:ss
  void Texto_Fecha_Hora_Largo(DString& out) const;       // dd-mm-yyyy   hh:mm:ss

  // Parsers: false on bad text, leaving the fields already set.
  bool Lee_Hora(const char* texto);
  bool Lee_Fecha(const char* texto);
  bool Lee_Fecha_Mes(const char* texto);
  bool Lee_Fecha_Hora(const char* texto);
  bool Lee_Fecha_ISO(const char* texto);
  // separadores null or empty: any of "-/.: ".
  bool Lee_Fecha_Hora_ISO(const char* texto, const char* separadores = nullptr);

 protected:
  // The clock Pon_Ahora reads; travels with the value on copies.
  bool es_utc_ = false;
};

class TTempsUTC : public TTemps {
 public:
  TTempsUTC() { es_utc_ = true; }
  static TTempsUTC TTempsUTC_Fecha(int anyo, int mes, int dia, int hora = 0, int minuto = 0,
                                   int segundo = 0);
  static TTempsUTC TTempsUTC_Copia(const TTemps& t);
};

class TTempsLocal : public TTemps {
 public:
  TTempsLocal() { es_utc_ = false; }
  // UTC minus the bias; a null source gives a null result.
  static TTempsLocal TTempsLocal_UTC(const TTemps& utc, const TDifTemps& desfase);
  static TTempsLocal TTempsLocal_Suma(const TTemps& t, const TDifTemps& d);
  static TTempsLocal TTempsLocal_TDateTime(TDateTime dt);
  static TTempsLocal Ahora();
};

// A pair of date-times, start then end; empty (both null) when new.
struct TRangoTemps {
  TTemps Inicio;
  TTemps Fin;
  bool Vacio() const { return Inicio.Es_Nulo(); }
  void Amplia(const TTemps& t);
  bool Dentro(const TTemps& t) const;
};

// Intervals stored as a pair, start then end.
bool Dentro_Intervalo_Temps(const TRangoTemps& par, const TTemps& t);
// Grows the pair to include t (a null start takes t at both ends).
void Amplia_Intervalo_Temps(TRangoTemps& par, const TTemps& t);
// Moves the bound nearer to t onto t.
void Ajusta_Intervalo_Temps(TRangoTemps& par, const TTemps& t);
// The same over two consecutive date-times.
bool Dentro_Intervalo_Temps(const TTemps* par, const TTemps& t);
void Amplia_Intervalo_Temps(TTemps* par, const TTemps& t);
void Ajusta_Intervalo_Temps(TTemps* par, const TTemps& t);
