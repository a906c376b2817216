/*
 * Checks the date and time types: calendar arithmetic, comparison, conversions, text writing and
 * reading, time zones and date ranges. Many tests run a table of cases through one method and
 * compare the resulting fields or text. F builds a value field by field, Campos turns it into a
 * fixed string and Txt captures what a writer puts into a DString. Zone tests go through Zona,
 * which changes the process-wide TZ and clears Desfase_Horario on leaving, so later tests start
 * without a bias.
 */
#include <gtest/gtest.h>

#include "Dstring.h"
#include "Temps.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The seconds are set afterwards because they are passed here as a float with a fraction. The
// fields are kept as given, even out of range ones such as minute 130 or day 0; years below 100,
// however, are expanded by TTemps_Fecha.
TTemps F(int y, int mo, int d, int h = 0, int mi = 0, float s = 0.f) {
  TTemps t = TTemps::TTemps_Fecha(y, mo, d, h, mi, 0);
  t.Segundo = s;
  return t;
}

// Prints the raw fields, so values out of range stay visible in a comparison: minute -5 gives
// "10:-5:00.000".
std::string Campos(const TTemps& t) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%06.3f", t.Anyo, t.Mes, t.Dia, t.Hora,
                t.Minuto, t.Segundo);
  return buf;
}

template <class Fn>
std::string Txt(Fn fn) {
  DString s;
  fn(s);
  return s.Texto();
}

// Sets TZ for the extent of a test and puts the old value back.
class Zona {
 public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. had_
  // keeps an unset TZ apart from an empty one, and tzset makes the C library take up the change.
  explicit Zona(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~Zona() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    // The bias belongs to the zone just removed and would shift conversions in later tests.
    Desfase_Horario = TDifTemps();
  }

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace

// Must stay the first test of this file: the bias is only ever read on request.
TEST(TempsZona, BiasIsZeroUntilRead) { EXPECT_EQ(Desfase_Horario.Seg, 0.0); }

// Century years are leap only when divisible by 400: 1900 and 2100 have 28 days in February, 2000
// and 2400 have 29. A month outside 1 to 12 gives -1.
TEST(TempsCalendario, DaysInMonthFollowTheGregorianRule) {
  struct Caso { int mes, anyo, dias; };
  const Caso casos[] = {
      {1, 2023, 31}, {2, 2023, 28}, {2, 2024, 29}, {2, 2000, 29}, {2, 1900, 28},
      {2, 2100, 28}, {2, 2400, 29}, {4, 2023, 30}, {12, 2023, 31}, {0, 2023, -1}, {13, 2023, -1},
  };
  for (const auto& c : casos) EXPECT_EQ(TTemps::Dias_Mes(c.mes, c.anyo), c.dias) << c.mes << "/" << c.anyo;
}

TEST(TempsCalendario, SecondsSince1970KnownValues) {
  EXPECT_EQ(F(1970, 1, 1).Segundos(), 0.0);
  EXPECT_EQ(F(2000, 1, 1).Segundos(), 946684800.0);
  EXPECT_DOUBLE_EQ(F(2006, 1, 1, 12, 0, 5.5f).Segundos(), 1136116805.5);
  EXPECT_EQ(F(1900, 3, 1).Segundos(), -2203891200.0);
  EXPECT_EQ(F(2100, 3, 1).Segundos(), 4107542400.0);
  EXPECT_EQ(F(1969, 12, 31, 23, 59, 59.f).Segundos_1970().Seg, -1.0);
}

TEST(TempsCalendario, FieldsAgreeWithTheCLibraryOverTwoCenturies) {
  // A fixed seed makes a failure repeatable. gmtime_r works in UTC, so the fields set by
  // Pon_Segundos must carry no zone shift.
  std::mt19937_64 rng(1234);
  std::uniform_int_distribution<int64_t> dist(-2208988800LL, 4102444800LL);  // 1900 .. 2100
  for (int i = 0; i < 3000; ++i) {
    const int64_t s = dist(rng);
    TTemps t;
    t.Pon_Segundos(static_cast<double>(s));
    time_t tt = static_cast<time_t>(s);
    tm g{};
    gmtime_r(&tt, &g);
    ASSERT_EQ(t.Anyo, g.tm_year + 1900) << s;
    ASSERT_EQ(t.Mes, g.tm_mon + 1) << s;
    ASSERT_EQ(t.Dia, g.tm_mday) << s;
    ASSERT_EQ(t.Hora, g.tm_hour) << s;
    ASSERT_EQ(t.Minuto, g.tm_min) << s;
    ASSERT_EQ(t.Segundo, static_cast<float>(g.tm_sec)) << s;
    ASSERT_EQ(t.Segundos(), static_cast<double>(s));
  }
}

TEST(TempsCalendario, MillisecondsSurviveTheRoundTrip) {
  TTemps t;
  t.Pon_Segundos(1136116805.25);
  EXPECT_EQ(Campos(t), "2006-01-01 12:00:05.250");
  // Negative times round down to the day before: -0.5 is day -1 plus 86399.5 seconds. Cutting
  // towards zero would give a negative time of day.
  t.Pon_Segundos(-0.5);  // half a second before 1970
  EXPECT_EQ(Campos(t), "1969-12-31 23:59:59.500");
}

TEST(TempsCalendario, AddingSpansCarriesAcrossMonthsYearsAndCenturies) {
  struct Caso { TTemps desde; double seg; const char* esperado; };
  const Caso casos[] = {
      {F(2006, 1, 31), 86400, "2006-02-01 00:00:00.000"},
      {F(2100, 2, 28), 86400, "2100-03-01 00:00:00.000"},
      {F(2024, 2, 28), 86400, "2024-02-29 00:00:00.000"},
      {F(2023, 12, 31, 23, 59, 59.5f), 0.5, "2024-01-01 00:00:00.000"},
      {F(2024, 3, 1), -86400, "2024-02-29 00:00:00.000"},
      {F(2006, 1, 1, 12), -3725.5, "2006-01-01 10:57:54.500"},
  };
  for (const auto& c : casos) {
    TTemps t = c.desde;
    t.Suma(TDifTemps(c.seg));
    EXPECT_EQ(Campos(t), c.esperado) << Campos(c.desde) << " + " << c.seg;
    // Subtracting the same span must lead back to the start. For -3725.5, which is 1 h 2 min 5.5
    // s, 12:00:00 becomes 10:57:54.500 and returns to noon.
    EXPECT_EQ(Campos(TTemps::TTemps_Resta(t, TDifTemps(c.seg))), Campos(c.desde));
    EXPECT_TRUE(TTemps::TTemps_Suma(c.desde, TDifTemps(c.seg)).Igual(t));
  }
}

TEST(TempsCalendario, DifferenceAndNullDates) {
  const TTemps nulo;
  const TTemps a = F(2006, 3, 5, 14, 3, 9.f);
  EXPECT_EQ(nulo.Diferencia(nulo).Seg, 0.0);
  // A null date on one side gives a fixed large number of seconds whose sign tells which side was
  // null; two null dates differ by 0.
  EXPECT_EQ(nulo.Diferencia(a).Seg, -268435455.0);
  EXPECT_EQ(a.Diferencia(nulo).Seg, 268435455.0);
  EXPECT_EQ(a.Diferencia(F(2006, 3, 5, 13, 3, 8.5f)).Seg, 3600.5);
  EXPECT_EQ(F(2006, 3, 4).Diferencia(F(2006, 3, 5)).Seg, -86400.0);
}

// Overflow carries upwards: 49 hours are two days and one hour, day 32 of December is 1 January,
// and day 38 of February 2023 is 38 - 28 = 10 March. Day 0 means the last day of the month before.
// A negative minute is left as it is.
TEST(TempsCalendario, Normalisation) {
  struct Caso { TTemps t; const char* esperado; };
  TTemps segs = F(2006, 1, 1, 10, 59, 75.5f);
  TTemps mins = F(2006, 1, 1, 10, 130);
  TTemps horas = F(2006, 1, 1, 49);
  TTemps dic = F(2023, 12, 32);
  TTemps cero_mar = F(2024, 3, 0);
  TTemps cero_ene = F(2024, 1, 0);
  TTemps mes13 = F(2023, 13, 5);
  TTemps negativo = F(2006, 1, 1, 10, -5);
  TTemps feb = F(2023, 2, 38);
  const Caso casos[] = {
      {segs, "2006-01-01 11:00:15.500"}, {mins, "2006-01-01 12:10:00.000"},
      {horas, "2006-01-03 01:00:00.000"}, {dic, "2024-01-01 00:00:00.000"},
      {cero_mar, "2024-02-29 00:00:00.000"}, {cero_ene, "2023-12-31 00:00:00.000"},
      {mes13, "2024-01-05 00:00:00.000"}, {negativo, "2006-01-01 10:-5:00.000"},
      {feb, "2023-03-10 00:00:00.000"},
  };
  for (auto c : casos) {
    c.t.Normaliza();
    EXPECT_EQ(Campos(c.t), c.esperado);
  }
}

// Unit 0 is the year, 1 the month, 3 the day, and 2 steps seven days, though its period start is
// simply midnight of the same day. Unit 4 for the start and 9 for the step change nothing.
TEST(TempsCalendario, PeriodStartsAndSteps) {
  const TTemps t = F(2024, 2, 29, 13, 45, 12.5f);
  const char* inicios[] = {"2024-01-01 00:00:00.000", "2024-02-01 00:00:00.000",
                           "2024-02-29 00:00:00.000", "2024-02-29 00:00:00.000",
                           "2024-02-29 13:45:12.500"};
  for (int u = 0; u <= 4; ++u) {
    TTemps x = t;
    x.Inicio_Periodo(u);
    EXPECT_EQ(Campos(x), inicios[u]) << u;
  }

  struct Paso { TTemps desde; int unidad; const char* esperado; };
  const Paso pasos[] = {
      {F(2024, 2, 29), 0, "2025-02-29 00:00:00.000"},  // by year: not renormalised
      {F(2024, 1, 31), 1, "2024-02-31 00:00:00.000"},  // by month: not renormalised
      {F(2023, 12, 15), 1, "2024-01-15 00:00:00.000"},
      {F(2023, 12, 28), 2, "2024-01-04 00:00:00.000"},
      {F(2024, 2, 28), 3, "2024-02-29 00:00:00.000"},
      {F(2100, 2, 28), 3, "2100-03-01 00:00:00.000"},  // 2100 is no leap year
      {F(2006, 1, 31), 3, "2006-02-01 00:00:00.000"},
      {F(2006, 1, 31), 9, "2006-01-31 00:00:00.000"},
  };
  for (auto p : pasos) {
    p.desde.Siguiente_Periodo(p.unidad);
    EXPECT_EQ(Campos(p.desde), p.esperado) << p.unidad;
  }
}

// 0 to 49 become 20xx and 50 to 99 become 19xx. The date readers use another split: Lee_Fecha
// turns 50 into 2050 and 51 into 1951.
TEST(TempsCalendario, TwoDigitYearsOfTheConstructor) {
  EXPECT_EQ(TTemps::TTemps_Fecha(50, 1, 1).Anyo, 1950);
  EXPECT_EQ(TTemps::TTemps_Fecha(99, 1, 1).Anyo, 1999);
  EXPECT_EQ(TTemps::TTemps_Fecha(49, 1, 1).Anyo, 2049);
  EXPECT_EQ(TTemps::TTemps_Fecha(0, 1, 1).Anyo, 2000);
  EXPECT_EQ(TTemps::TTemps_Fecha(2006, 1, 1).Anyo, 2006);
}

TEST(TempsComparacion, FieldByFieldOrder) {
  const TTemps a = F(2006, 3, 5, 14, 3, 9.25f);
  const TTemps b = F(2006, 3, 5, 14, 3, 9.5f);
  const TTemps c = F(2007, 1, 1);
  EXPECT_TRUE(a.Menor(b));
  EXPECT_TRUE(b.Mayor(a));
  EXPECT_TRUE(a.Menor(c) && b.Menor(c));
  EXPECT_FALSE(a.Menor(a));
  EXPECT_TRUE(a.Menor_O_Igual(a) && a.Mayor_O_Igual(a) && a.Igual(a));
  EXPECT_TRUE(a.Menor_O_Igual(b) && !a.Mayor_O_Igual(b));
  EXPECT_TRUE(a.Mismo_Dia(b) && !a.Mismo_Dia(c));
  EXPECT_TRUE(a != b);
  TTemps casi = TTemps();
  casi.Segundo = 0.0005f;
  EXPECT_TRUE(casi.Es_Nulo());
  casi.Segundo = 0.002f;
  EXPECT_FALSE(casi.Es_Nulo());
}

// The accepted ranges are years 1900 to 9999, hours up to 23 and minutes up to 59; second 60 still
// passes. Nothing is normalised first, so 29 February 2023 is refused rather than moved to March.
TEST(TempsComparacion, Validity) {
  EXPECT_TRUE(F(2006, 3, 5, 23, 59, 60.f).Es_Valido());
  EXPECT_TRUE(F(1900, 1, 1).Es_Valido());
  EXPECT_FALSE(F(1899, 12, 31).Es_Valido());
  EXPECT_FALSE(F(2006, 13, 5).Es_Valido());
  EXPECT_FALSE(F(2006, 3, 0).Es_Valido());
  EXPECT_FALSE(F(2006, 3, 5, 24).Es_Valido());
  EXPECT_FALSE(F(2006, 3, 5, 0, 60).Es_Valido());
  EXPECT_FALSE(TTemps().Es_Valido());
  // The day against its month, and years the encoders can write.
  EXPECT_TRUE(F(2024, 2, 29).Es_Valido());
  EXPECT_FALSE(F(2023, 2, 29).Es_Valido());
  EXPECT_FALSE(F(2021, 2, 31).Es_Valido());
  EXPECT_FALSE(F(2021, 4, 31).Es_Valido());
  EXPECT_TRUE(F(2021, 12, 31).Es_Valido());
  EXPECT_TRUE(F(9999, 12, 31, 23, 59, 59.f).Es_Valido());
  EXPECT_FALSE(F(10000, 1, 1).Es_Valido());
  EXPECT_FALSE(F(12021, 6, 1).Es_Valido());
}

// Day 0 is 1899-12-30 and the fraction is the time of day, so 2006-01-01 is 38718 and noon adds
// 0.5. A_TDateTime drops the fraction of the second and adds one millisecond, giving 5.001 s for
// 5.75; A_TDateTime_Exacto keeps 5.75. Year 0 yields the time of day alone.
TEST(TempsConversion, TDateTime) {
  EXPECT_EQ(F(2006, 1, 1).A_TDateTime_Exacto(), 38718.0);
  EXPECT_NEAR(F(2006, 1, 1, 12, 0, 5.75f).A_TDateTime(), 38718.5 + 5001.0 / 86400000.0, 1e-10);
  EXPECT_NEAR(F(2006, 1, 1, 12, 0, 5.75f).A_TDateTime_Exacto(), 38718.5 + 5.75 / 86400.0, 1e-10);
  TTemps solo_hora = F(2006, 1, 1, 6);
  solo_hora.Anyo = 0;
  EXPECT_NEAR(solo_hora.A_TDateTime(), 0.25 + 1.0 / 86400000.0, 1e-12);
  // An impossible date throws in A_TDateTime but gives 0.0 in A_TDateTime_Exacto, so a caller of
  // the latter gets no other sign that the date was refused.
  EXPECT_THROW(F(2006, 2, 30).A_TDateTime(), std::invalid_argument);
  EXPECT_THROW(F(2006, 2, 3, 24).A_TDateTime(), std::invalid_argument);
  EXPECT_EQ(F(2006, 2, 30).A_TDateTime_Exacto(), 0.0);
  EXPECT_EQ(F(1900, 6, 1).A_TDateTime_Exacto(), 0.0);

  EXPECT_EQ(Campos(TTemps::TTemps_TDateTime(38718.75)), "2006-01-01 18:00:00.000");
  EXPECT_EQ(Campos(TTempsLocal::TTempsLocal_TDateTime(0.0)), "1899-12-30 00:00:00.000");
  // Before day 0 the sign belongs to the day only: -1.25 is day -1, 29 December, plus a quarter of
  // a day, 06:00. Plain arithmetic would give 18:00 on the 28th.
  EXPECT_EQ(Campos(TTemps::TTemps_TDateTime(-1.25)), "1899-12-29 06:00:00.000");
  TTemps p;
  p.Pon_TDateTime(38718.0 + 0.999999999);  // rounds to the next midnight
  EXPECT_EQ(Campos(p), "2006-01-02 00:00:00.000");
  // Dates before day 0 keep their time of day both ways.
  const TTemps viejo = F(1850, 7, 14, 18, 30, 0.f);
  EXPECT_EQ(Campos(TTemps::TTemps_TDateTime(viejo.A_TDateTime())), "1850-07-14 18:30:00.001");
  const TTemps nuevo = F(2024, 2, 29, 23, 59, 59.f);
  EXPECT_EQ(Campos(TTemps::TTemps_TDateTime(nuevo.A_TDateTime())), "2024-02-29 23:59:59.001");
}

TEST(TempsConversion, DayAndWholeSecondEqualWhatTheFieldsGive) {
  // The fields' way: set them, then take the noon of the date and the time
  // of day in whole seconds. The shortcut must give the same bits.
  struct Por_Campos {
    double numero_dia, segundo;
  };
  auto por_campos = [](double s) {
    TTemps t;
    t.Pon_Segundos(s);
    t.Normaliza();
    // Noon keeps floor clear of the day's edges. For dates before day 0 the result lies one lower
    // than the day count, since noon of 1899-12-29 is about -1.5 and floor gives -2; Numero_Dia
    // has to return that same number.
    TTemps mediodia = t;
    mediodia.Hora = 12;
    mediodia.Minuto = 0;
    mediodia.Segundo = 0;
    return Por_Campos{std::floor(mediodia.A_TDateTime()), t.Hora * 3600.0 + t.Minuto * 60.0 + std::floor(t.Segundo)};
  };
  const double casos[] = {0.0,           1136073600.0,   1136073600.9995, 1136073659.9999, 1136159999.999,
                          -1.0,          -0.0004,        -2209161600.0,   -2209161600.5,   -3786825600.25,
                          1709251199.75, 253402300799.0, -62135596800.0,  1e9 + 0.1234};
  for (double s : casos) {
    int64_t dia = 0;
    int32_t segundo = -1;
    TTemps::Dia_Y_Segundo(s, dia, segundo);
    double numero = -1;
    ASSERT_TRUE(TTemps::Numero_Dia(dia, numero)) << s;
    const Por_Campos c = por_campos(s);
    EXPECT_EQ(numero, c.numero_dia) << std::setprecision(17) << s;
    EXPECT_EQ(double(segundo), c.segundo) << std::setprecision(17) << s;
  }
  int64_t dia = 0;
  int32_t segundo = 0;
  double numero = 0;
  // The accepted range begins with year 1 and ends with year 9999: one millisecond before it or
  // one second after it makes Numero_Dia return false. The table above holds the first and last
  // whole seconds accepted, -62135596800 and 253402300799.
  TTemps::Dia_Y_Segundo(253402300800.0, dia, segundo);  // year 10000
  EXPECT_FALSE(TTemps::Numero_Dia(dia, numero));
  TTemps::Dia_Y_Segundo(-62135596800.001, dia, segundo);  // year 0
  EXPECT_FALSE(TTemps::Numero_Dia(dia, numero));
  // The fraction is cut, not rounded: 59.9995 s stays in second 59 and does not start the next
  // minute.
  TTemps::Dia_Y_Segundo(1136073659.9995, dia, segundo);
  ASSERT_TRUE(TTemps::Numero_Dia(dia, numero));
  EXPECT_EQ(numero, 38718.0);
  EXPECT_EQ(segundo, 59);
}

TEST(TempsConversion, WeekdayAndSystemRecord) {
  EXPECT_EQ(F(2006, 1, 1).Dia_Semana(), 7);  // a Sunday
  EXPECT_EQ(F(2006, 1, 2).Dia_Semana(), 1);
  EXPECT_EQ(F(2024, 2, 29).Dia_Semana(), 4);
  EXPECT_EQ(F(1899, 12, 29).Dia_Semana(), 5);

  SYSTEMTIME st;
  F(2006, 3, 5, 14, 3, 9.25f).A_SYSTEMTIME(st);
  EXPECT_EQ(st.wYear, 2006);
  EXPECT_EQ(st.wMonth, 3);
  // SYSTEMTIME counts Sunday as 0, whereas Dia_Semana gives 7 for it.
  EXPECT_EQ(st.wDayOfWeek, 0);
  EXPECT_EQ(st.wDay, 5);
  EXPECT_EQ(st.wHour, 14);
  EXPECT_EQ(st.wMinute, 3);
  EXPECT_EQ(st.wSecond, 9);
  EXPECT_EQ(st.wMilliseconds, 250);
}

TEST(TempsTexto, EveryDateAndTimeForm) {
  const TTemps t = F(2006, 3, 5, 14, 3, 9.26f);
  using D = DString;
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha(s); }), "05-03-2006");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_Sep(s, '/'); }), "05/03/06");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Mes_Anyo(s, '-'); }), "03-06");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_ISO(s); }), "2006-03-05");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_Mes(s); }), "05-MAR-2006");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_Mes_Corto(s); }), "05-MAR-06");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Hora(s); }), "14:03:09");
  // The flags stand for hours, minutes, seconds and tenths. Tenths round 9.26 to 9.3, while
  // without them the second is cut to 09.
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Hora(s, true, true, true, true); }), "14:03:09.3");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Hora(s, true, false, false); }), "14");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Hora(s, true, false, true); }), "14:09");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Hora(s, false, true, true); }), "03:09");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_Mes_Hora(s); }), "05-MAR-2006 14:03:09");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_Mes_Corto_Hora(s); }), "05-MAR-06 14:03:09");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_Hora_ISO(s); }), "2006-03-05 14:03:09");
  EXPECT_EQ(Txt([&](D& s) { t.Texto_Fecha_Hora_Largo(s); }), "05-03-2006   14:03:09");

  const TTemps y2k = F(2000, 12, 31);
  EXPECT_EQ(Txt([&](D& s) { y2k.Texto_Fecha_Sep(s, '.'); }), "31.12.00");
  EXPECT_EQ(Txt([&](D& s) { y2k.Texto_Fecha_Mes(s); }), "31-DEC-2000");
  // A null date has its own text: the month is NUL and the year is written without padding.
  // Lee_Fecha_Mes reads it back as null.
  EXPECT_EQ(Txt([&](D& s) { TTemps().Texto_Fecha_Mes(s); }), "00-NUL-0");
  TTemps raro = y2k;
  raro.Mes = 14;  // never indexes past the month names
  EXPECT_EQ(Txt([&](D& s) { raro.Texto_Fecha_Mes(s); }), "31-NUL-2000");
  DString reutilizada;
  reutilizada.Asigna_Texto("something much longer than a date");
  y2k.Texto_Fecha(reutilizada);
  EXPECT_STREQ(reutilizada.Texto(), "31-12-2000");
}

TEST(TempsTexto, TenthsRoundIntoTheNextSecond) {
  struct Caso { int h, m; float s; const char* esperado; };
  const Caso casos[] = {
      {12, 0, 5.26f, "12:00:05.3"}, {12, 0, 5.04f, "12:00:05.0"}, {12, 0, 5.96f, "12:00:06.0"},
      {12, 59, 59.97f, "13:00:00.0"}, {12, 0, 0.f, "12:00:00.0"},
  };
  for (const auto& c : casos) {
    const TTemps t = F(2006, 1, 1, c.h, c.m, c.s);
    EXPECT_EQ(Txt([&](DString& s) { t.Texto_Hora(s, true, true, true, true); }), c.esperado);
  }
}

// Spans are cut towards zero and hours do not wrap at 24: -3725.9 is shown as 3725 = 1 h 2 min 5 s
// with a minus sign, and 360000 as 100 hours. The sign stays even when the digits are zero, and
// NAN is written as zero.
TEST(TempsTexto, SpanTexts) {
  struct Caso { double seg; bool h, m, s; const char* esperado; };
  const Caso casos[] = {
      {-3725.9, true, true, true, "-01:02:05"}, {360000, true, true, true, "100:00:00"},
      {0, true, true, true, "00:00:00"},         {59.99, true, true, true, "00:00:59"},
      {3725, true, true, false, "01:02"},        {3725, false, true, true, "02:05"},
      {-0.5, true, true, true, "-00:00:00"},     {NAN, true, true, true, "00:00:00"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Txt([&](DString& s) { TDifTemps(c.seg).Texto(s, c.h, c.m, c.s); }), c.esperado) << c.seg;
}

// Missing fields on the right count as zero, so "1" is an hour and "2:5" is 2 h 5 min = 7500 s;
// digits without separators are split in pairs. Empty text is accepted as 0.
TEST(TempsTexto, ReadingSpans) {
  struct Caso { const char* texto; double seg; };
  const Caso casos[] = {
      {"-1:30:00", -5400}, {"01:02:05", 3725}, {"100:00:00", 360000}, {"013000", 5400},
      {"2:5", 7500},       {"1", 3600},        {"", 0},                {"  -0:0:30", -30},
  };
  for (const auto& c : casos) {
    // Starts at 99 so that a result of 0 proves the value was written.
    TDifTemps d(99);
    EXPECT_TRUE(d.Lee_Texto(c.texto));
    EXPECT_EQ(d.Seg, c.seg) << c.texto;
  }
  for (double v : {-3725.0, 0.0, 86399.0, 360000.0}) {
    DString s;
    TDifTemps(v).Texto(s);
    TDifTemps back;
    back.Lee_Texto(s.Texto());
    EXPECT_EQ(back.Seg, v) << s.Texto();
  }
  TDifTemps d;
  d.Pon_Minutos(90);
  EXPECT_EQ(d.Seg, 5400.0);
  d.Suma_Minutos(-30);
  EXPECT_EQ(d.Seg, 3600.0);
  d.Pon_Dias(2);
  EXPECT_EQ(d.Seg, 172800.0);
  d.Suma(TDifTemps(1));
  d.Resta(TDifTemps(0.5));
  EXPECT_EQ(d.Seg, 172800.5);
  EXPECT_TRUE(d.Mayor_Que(TDifTemps(172800)));
  EXPECT_FALSE(d.Mayor_Que(d));
}

// The day comes first, but if the second number cannot be a month the two are swapped: 12/13/2005
// is read as 13 December. If neither fits, as in 13/13/2005, the result is false, yet the fields
// are set.
TEST(TempsLectura, Dates) {
  struct Caso { const char* texto; bool ok; int d, m, y; };
  const Caso casos[] = {
      {"12/13/2005", true, 13, 12, 2005}, {"13/12/2005", true, 13, 12, 2005},
      {"5.3.07", true, 5, 3, 2007},       {"1-1-50", true, 1, 1, 2050},
      {"1-1-51", true, 1, 1, 1951},       {"31-12-1999", true, 31, 12, 1999},
      {"0-1-2000", false, 0, 1, 2000},    {"13/13/2005", false, 13, 13, 2005},
  };
  for (const auto& c : casos) {
    TTemps t;
    EXPECT_EQ(t.Lee_Fecha(c.texto), c.ok) << c.texto;
    EXPECT_EQ(t.Dia, c.d) << c.texto;
    EXPECT_EQ(t.Mes, c.m) << c.texto;
    EXPECT_EQ(t.Anyo, c.y) << c.texto;
  }
  TTemps t;
  EXPECT_FALSE(t.Lee_Fecha("1-1"));
  EXPECT_FALSE(t.Lee_Fecha(""));
  EXPECT_FALSE(t.Lee_Fecha(nullptr));
}

TEST(TempsLectura, MonthNameDatesAndFixedColumns) {
  TTemps t;
  EXPECT_TRUE(t.Lee_Fecha_Mes("05-mar-06"));
  EXPECT_EQ(Campos(t), "2006-03-05 00:00:00.000");
  EXPECT_TRUE(t.Lee_Fecha_Mes("05-MAR-1999"));
  EXPECT_EQ(t.Anyo, 1999);
  EXPECT_TRUE(t.Lee_Fecha_Mes("05-Mar-51"));
  EXPECT_EQ(t.Anyo, 1951);
  EXPECT_FALSE(t.Lee_Fecha_Mes("05-XYZ-06"));
  // An unknown month name leaves month 0, so callers must check the result before using the
  // fields.
  EXPECT_EQ(t.Mes, 0);
  // Too short for the fixed columns: nothing read past the end.
  for (const char* corto : {"", "05", "05-MAR", "05-MAR-"}) EXPECT_FALSE(t.Lee_Fecha_Mes(corto)) << corto;
  TTemps nulo = F(2006, 1, 1);
  EXPECT_TRUE(nulo.Lee_Fecha_Mes("00-NUL-0"));
  EXPECT_TRUE(nulo.Es_Nulo());

  EXPECT_TRUE(t.Lee_Fecha_Hora("05-mar-06 14:03:09"));
  EXPECT_EQ(Campos(t), "2006-03-05 14:03:09.000");
  EXPECT_FALSE(t.Lee_Fecha_Hora("5-MAR-2006 14:03:09"));  // one-digit day breaks the columns
  EXPECT_FALSE(t.Lee_Fecha_Hora("05-MAR-2006"));
  EXPECT_FALSE(t.Lee_Fecha_Hora("05-MAR-2006 25:00:00"));
  EXPECT_FALSE(t.Lee_Fecha_Hora(nullptr));
}

// Hour -5 is accepted, repeated separators count as one and blanks at the ends are ignored. Values
// out of range are stored and then reported with false, but with fewer than three fields nothing
// is stored.
TEST(TempsLectura, TimesOfDay) {
  struct Caso { const char* texto; bool ok; int h, m; float s; };
  const Caso casos[] = {
      {"14:03:09.5", true, 14, 3, 9.5f}, {" -5:30:00 ", true, -5, 30, 0.f},
      {"12::30:15", true, 12, 30, 15.f}, {"23:59:59.99", true, 23, 59, 59.99f},
      {"24:00:00", false, 24, 0, 0.f},   {"12:60:00", false, 12, 60, 0.f},
      {"12:00:60", false, 12, 0, 60.f},
  };
  for (const auto& c : casos) {
    TTemps t;
    EXPECT_EQ(t.Lee_Hora(c.texto), c.ok) << c.texto;
    EXPECT_EQ(t.Hora, c.h) << c.texto;
    EXPECT_EQ(t.Minuto, c.m) << c.texto;
    EXPECT_FLOAT_EQ(t.Segundo, c.s) << c.texto;
  }
  TTemps t = F(2006, 1, 1, 1, 2, 3.f);
  EXPECT_FALSE(t.Lee_Hora("12:00"));
  EXPECT_EQ(t.Hora, 1);  // too few fields: nothing set
}

TEST(TempsLectura, IsoDates) {
  TTemps t;
  EXPECT_TRUE(t.Lee_Fecha_ISO("2006-03-05"));
  EXPECT_EQ(Campos(t), "2006-03-05 00:00:00.000");
  EXPECT_TRUE(t.Lee_Fecha_ISO("06/3/5"));
  EXPECT_EQ(t.Anyo, 2006);
  EXPECT_TRUE(t.Lee_Fecha_ISO("2006:03:05"));
  EXPECT_FALSE(t.Lee_Fecha_ISO("2006-13-05"));
  EXPECT_FALSE(t.Lee_Fecha_ISO("2006-03-32"));
  EXPECT_FALSE(t.Lee_Fecha_ISO("2006-03"));

  EXPECT_TRUE(t.Lee_Fecha_Hora_ISO("2006-03-05 14:03:09"));
  EXPECT_EQ(Campos(t), "2006-03-05 14:03:09.000");
  EXPECT_TRUE(t.Lee_Fecha_Hora_ISO("2007-04-06T15:04:10Z", "-T:Z"));
  EXPECT_EQ(Campos(t), "2007-04-06 15:04:10.000");
  EXPECT_TRUE(t.Lee_Fecha_Hora_ISO("2006-03-05 14:03:09.7"));
  EXPECT_EQ(t.Segundo, 9.f);  // whole seconds only
  EXPECT_FALSE(t.Lee_Fecha_Hora_ISO("2006-03-05 14:03"));
  EXPECT_FALSE(t.Lee_Fecha_Hora_ISO("2006-00-05 14:03:09"));
}

TEST(TempsLectura, WrittenTextsReadBack) {
  const TTemps valores[] = {F(2006, 3, 5, 14, 3, 9.f), F(1999, 12, 31, 23, 59, 59.f),
                            F(2024, 2, 29, 0, 0, 0.f), F(2050, 1, 1, 1, 1, 1.f)};
  for (const auto& v : valores) {
    DString s;
    TTemps r;
    v.Texto_Fecha_Hora_ISO(s);
    EXPECT_TRUE(r.Lee_Fecha_Hora_ISO(s.Texto()));
    EXPECT_TRUE(r.Igual(v)) << s.Texto();
    v.Texto_Fecha_Mes_Hora(s);
    // Cleared so that fields from the previous read cannot make a failed one pass.
    r = TTemps();
    EXPECT_TRUE(r.Lee_Fecha_Hora(s.Texto()));
    EXPECT_TRUE(r.Igual(v)) << s.Texto();
    v.Texto_Fecha(s);
    r = TTemps();
    EXPECT_TRUE(r.Lee_Fecha(s.Texto()));
    EXPECT_TRUE(r.Mismo_Dia(v)) << s.Texto();
  }
}

// In these TZ strings the offset is positive west of Greenwich, so CET-1 is one hour ahead of UTC.
// The bias is what has to be added to local time to get UTC: -3600 there, and -(5 * 3600 + 30 *
// 60) = -19800 for IST-5:30.
TEST(TempsZona, BiasIsMinusTheCLibraryOffset) {
  struct Caso { const char* tz; double desfase; };
  const Caso casos[] = {{"CET-1", -3600}, {"EST5", 18000}, {"UTC0", 0}, {"IST-5:30", -19800}};
  for (const auto& c : casos) {
    Zona z(c.tz);
    // Must follow Zona, since the bias is read from the zone in force at the time of the call.
    Pon_Desfase_Horario();
    EXPECT_EQ(Desfase_Horario.Seg, c.desfase) << c.tz;
  }
}

TEST(TempsZona, LocalAndUtcConversions) {
  Zona z("CET-1");
  Pon_Desfase_Horario();
  const TTemps local = F(2006, 3, 5, 0, 30);
  TTempsUTC utc;
  local.A_UTC(utc, Desfase_Horario);
  EXPECT_EQ(Campos(utc), "2006-03-04 23:30:00.000");
  TTempsLocal vuelta;
  utc.A_Local(vuelta, Desfase_Horario);
  EXPECT_TRUE(vuelta.Igual(local));
  EXPECT_TRUE(TTempsLocal::TTempsLocal_UTC(utc, Desfase_Horario).Igual(local));

  TTempsUTC utc_nulo;
  TTemps().A_UTC(utc_nulo, Desfase_Horario);
  // A null date stays null; shifting it would turn it into a real-looking date.
  EXPECT_TRUE(utc_nulo.Es_Nulo());
  EXPECT_TRUE(TTempsLocal::TTempsLocal_UTC(TTemps(), Desfase_Horario).Es_Nulo());

  // Now, read through both clocks, agrees with the bias.
  TTempsLocal ahora_local = TTempsLocal::Ahora();
  TTempsUTC ahora_utc;
  ahora_utc.Pon_Ahora();
  ahora_local.A_UTC(utc, Desfase_Horario);
  EXPECT_LT(std::fabs(utc.Diferencia(ahora_utc).Seg), 2.0);
}

// A value remembers whether it reads UTC or local time for the current moment: TTempsUTC reads
// UTC, a plain TTemps local. Copia takes over that choice, whereas TTempsUTC_Copia of a plain
// value gives one that reads UTC. With EST5 the two differ by 18000 s.
TEST(TempsZona, NowAndTheFlavourTravelsWithCopies) {
  Zona z("EST5");
  TTempsUTC u;
  u.Actualiza_Ahora();
  EXPECT_LT(std::fabs(u.Segundos() - static_cast<double>(time(nullptr))), 2.0);
  EXPECT_GE(u.Segundo, 0.f);
  EXPECT_LT(u.Segundo, 60.f);
  TTemps plano;
  plano.Pon_Ahora();  // a plain value reads local time
  EXPECT_NEAR(u.Diferencia(plano).Seg, 18000.0, 2.0);
  TTemps copia;
  copia.Copia(u);
  copia.Pon_Ahora();  // a copy of a UTC value reads UTC
  EXPECT_LT(std::fabs(copia.Diferencia(u).Seg), 2.0);
  TTempsUTC desde_local = TTempsUTC::TTempsUTC_Copia(plano);
  desde_local.Pon_Ahora();
  EXPECT_LT(std::fabs(desde_local.Diferencia(u).Seg), 2.0);

  TTemps hace_un_minuto = TTempsLocal::Ahora();
  hace_un_minuto.Resta(TDifTemps(60));
  EXPECT_NEAR(hace_un_minuto.Desde_Ahora().Seg, 60.0, 2.0);
  const TTempsUTC mas = TTemps::TTemps_Fecha(2006, 1, 1).Suma_A_UTC(TDifTemps(3600));
  EXPECT_EQ(Campos(mas), "2006-01-01 01:00:00.000");
  EXPECT_EQ(Campos(TTempsLocal::TTempsLocal_Suma(F(2006, 1, 1), TDifTemps(-1))), "2005-12-31 23:59:59.000");
  EXPECT_EQ(Campos(TTempsUTC::TTempsUTC_Fecha(7, 8, 9, 10, 11, 12)), "2007-08-09 10:11:12.000");
}

TEST(TempsReloj, SettingTheClockFailsCleanly) {
  EXPECT_FALSE(TTemps().Pon_Hora_Sistema());  // not a valid date-time
  EXPECT_FALSE(F(2006, 2, 3, 25).Pon_Hora_Sistema());
  // Without privilege the system refuses. The child drops root first and asks
  // for the current time, so nothing changes even where it would be allowed.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit code 2 means root could not be dropped, 1 that the clock was set, 0 that it was refused
    // as expected. _exit leaves without running the exit handlers or flushing the buffers
    // inherited from the test process.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
    TTempsUTC ahora;
    ahora.Pon_Ahora();
    _exit(ahora.Pon_Hora_Sistema() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TempsIntervalo, GrowAdjustAndInside) {
  TRangoTemps r;
  EXPECT_TRUE(r.Vacio());
  const TTemps d10 = F(2006, 1, 10), d12 = F(2006, 1, 12), d15 = F(2006, 1, 15), d20 = F(2006, 1, 20),
               d25 = F(2006, 1, 25);
  // The first Amplia on an empty range sets both ends; later ones only move an end outwards.
  r.Amplia(d15);
  EXPECT_FALSE(r.Vacio());
  EXPECT_TRUE(r.Inicio.Igual(d15) && r.Fin.Igual(d15));
  r.Amplia(d20);
  r.Amplia(d10);
  r.Amplia(d12);  // inside: nothing
  EXPECT_TRUE(r.Inicio.Igual(d10) && r.Fin.Igual(d20));
  EXPECT_TRUE(Dentro_Intervalo_Temps(r, d10) && Dentro_Intervalo_Temps(r, d20) && r.Dentro(d12));
  EXPECT_FALSE(Dentro_Intervalo_Temps(r, d25));

  // Adjusting moves the nearer bound (midpoint 15th).
  TRangoTemps a = r;
  // Unlike Amplia, this can also shrink the range: the 12th lies before the midpoint, so the start
  // goes from 10 to 12.
  Ajusta_Intervalo_Temps(a, d12);
  EXPECT_TRUE(a.Inicio.Igual(d12) && a.Fin.Igual(d20));
  a = r;
  Ajusta_Intervalo_Temps(a, d15);  // at the midpoint: the end moves
  EXPECT_TRUE(a.Inicio.Igual(d10) && a.Fin.Igual(d15));
  a = r;
  Ajusta_Intervalo_Temps(a, d25);
  EXPECT_TRUE(a.Inicio.Igual(d10) && a.Fin.Igual(d25));
  TRangoTemps vacio;
  Ajusta_Intervalo_Temps(vacio, d12);
  EXPECT_TRUE(vacio.Inicio.Igual(d12) && vacio.Fin.Igual(d12));

  // The same over a plain pair of values.
  TTemps par[2];
  // A pair of null dates counts as the empty range, so the first call fills both.
  Amplia_Intervalo_Temps(par, d20);
  Amplia_Intervalo_Temps(par, d10);
  EXPECT_TRUE(par[0].Igual(d10) && par[1].Igual(d20));
  EXPECT_TRUE(Dentro_Intervalo_Temps(par, d15));
  Ajusta_Intervalo_Temps(par, F(2006, 1, 8));
  EXPECT_TRUE(par[0].Igual(F(2006, 1, 8)));
}
