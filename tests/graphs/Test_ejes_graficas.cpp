// The axis rules of the track graphs, as tables: visible time span to label
// format and suffix, distance range to increment and format, seconds per
// label to the step and its date-time table entry, stacked tracks to bands
// and colours.
#include <gtest/gtest.h>

#include <string>

#include "Ejes_graficas.h"
#include "Grafico.h"

namespace {

// Turns a null pointer into a visible word, since building a std::string from null is undefined. A
// null format in a table row then matches a null Formato, and a mismatch prints readably.
std::string S(const char* t) { return t ? t : "(kept)"; }

// The rows sit on both sides of the limits 0.012, 0.8 and 30 days, and a limit belongs to the
// longer span. So 0.0119 days, about 17 minutes, still shows seconds at an angle of 90, while
// 0.012 gives a null Formato and drops the seconds from the suffix.
TEST(EjesGraficas, TimeSpanGivesTheLabelFormatSuffixAndAngle) {
  struct Caso {
    double r;
    const char* formato;
    const char* sufijo;
    int angulo;
    bool exacta;
  } casos[] = {
      {0.0, "hh:mm:ss", " [hh:mm:ss]", 90, true},
      {0.0119, "hh:mm:ss", " [hh:mm:ss]", 90, true},
      {0.012, nullptr, " [hh:mm]", 0, false},
      {0.5, nullptr, " [hh:mm]", 0, false},
      {0.79, nullptr, " [hh:mm]", 0, false},
      // Exactly 0.8 days is 19 hours: day and time, not month and year.
      {0.8, "hh:mm/dd", " [hh:mm/dd]", 0, false},
      {0.81, "hh:mm/dd", " [hh:mm/dd]", 0, false},
      {29.99, "hh:mm/dd", " [hh:mm/dd]", 0, false},
      {30, "mm/YYYY", " [mm/YYYY]", 0, false},
      {400, "mm/YYYY", " [mm/YYYY]", 0, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.r);
    const TFormatoTiempo f = Formato_Eje_Tiempo(c.r);
    EXPECT_EQ(S(f.Formato), S(c.formato));
    EXPECT_STREQ(f.Sufijo, c.sufijo);
    EXPECT_EQ(f.Angulo, c.angulo);
    EXPECT_EQ(f.Exacta, c.exacta);
  }
}

// A limit belongs to the wider range: 100 gives an increment of 8 and 99.9 gives 6. Increment and
// format change separately, as 0.5 and 0.49 share the increment 0.05 but differ in their format.
TEST(EjesGraficas, DistanceRangeGivesTheIncrementAndFormat) {
  struct Caso {
    double r;
    double incremento;
    const char* formato;
  } casos[] = {
      {5000, 10, "#,###"}, {1000, 10, "#,###"}, {999.9, 8, "#,###"}, {100, 8, "#,###"},
      {99.9, 6, "#,###"},  {80, 6, "#,###"},    {79, 4, "#,###"},    {50, 4, "#,###"},
      {49, 2, "#,###"},    {20, 2, "#,###"},    {19, 1, "#,##0.#"},  {10, 1, "#,##0.#"},
      {9, 0.5, "#,##0.#"}, {5, 0.5, "#,##0.#"}, {4, 0.2, "#,##0.#"}, {1.5, 0.2, "#,##0.#"},
      {1.4, 0.05, "#,##0.#0"}, {0.5, 0.05, "#,##0.#0"}, {0.49, 0.05, "#,##0.##0"}, {0, 0.05, "#,##0.##0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.r);
    const TEscalaEjeX e = Escala_Eje_X(c.r);
    EXPECT_TRUE(e.Cambia);
    EXPECT_DOUBLE_EQ(e.Incremento, c.incremento);
    EXPECT_STREQ(e.Formato, c.formato);
  }
  EXPECT_FALSE(Escala_Eje_X(-0.1).Cambia) << "a negative range changes nothing";
}

// Two stages run in a chain: seconds per label give a step, and the step gives a table entry. The
// entry need not last as long as the step: 300 seconds per label give a step of 600, whose entry 8
// lasts 300 seconds.
TEST(EjesGraficas, SecondsPerLabelGiveTheStepAndItsTableEntry) {
  struct Caso {
    double s;
    int paso;
    int entrada;
  } casos[] = {
      {0.5, 1, 1},         {1, 5, 3},          {4.9, 5, 3},           {5, 60, 7},
      {59, 60, 7},         {60, 300, 8},       {299, 300, 8},         {300, 600, 8},
      {600, 1800, 12},     {1799, 1800, 12},   {1800, 3600, 12},      {3600, 86400, 16},
      {86399, 86400, 16},  {86400, 2592000, 21}, {2591999, 2592000, 21}, {2592000, 31536000, 26},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(Paso_Tiempo_Etiquetas(c.s), c.paso);
    EXPECT_EQ(Incremento_Tiempo(Paso_Tiempo_Etiquetas(c.s)), c.entrada);
  }
  // The thresholds of the entries themselves.
  struct Umbral {
    int paso, entrada;
  } umbrales[] = {{5184001, 26}, {5184000, 21}, {172801, 21}, {172800, 16}, {7201, 16}, {7200, 12},
                  {601, 12},     {600, 8},      {121, 8},     {120, 7},     {31, 7},     {30, 3},
                  {3, 3},        {2, 2},        {1, 1},       {0, 1}};
  // From entry 7 to entry 21 the highest step served is twice the entry's own length: entry 12
  // lasts 3600 seconds and serves steps up to 7200, and 7201 moves on to entry 16.
  for (const Umbral& u : umbrales) EXPECT_EQ(Incremento_Tiempo(u.paso), u.entrada) << u.paso;
  // The entries the rules use, in seconds.
  struct Entrada {
    int entrada;
    double segundos;
  } entradas[] = {{1, 1}, {2, 2}, {3, 5}, {7, 60}, {8, 300}, {12, 3600}, {16, 86400}, {21, 2592000}, {26, 31536000}};
  // The table holds its steps in days, hence the factor 86400. The tolerance is needed because a
  // fraction such as 1/86400 has no exact binary form.
  for (const Entrada& e : entradas) EXPECT_NEAR(Paso_Tabla_Fecha(e.entrada) * 86400.0, e.segundos, 1e-6) << e.entrada;
  EXPECT_DOUBLE_EQ(Paso_Tabla_Fecha(99), Paso_Tabla_Fecha(26)) << "clamped";
}

TEST(EjesGraficas, StackedTracksGetBandsAndTheColourCycle) {
  const TColorIG rojo(0x0000FF), azul(0xFF0000), negro(0), verde(0x008000), amarillo(0x00FFFF), blanco(0xFFFFFF);
  struct Caso {
    int n;
    int banda;
    int ultimo_fin;
  } casos[] = {{1, 100, 100}, {2, 50, 100}, {3, 33, 99}, {6, 16, 96}, {7, 14, 98}};
  // The band height is 100 / n without its fraction, and the remainder stays free at the end:
  // three tracks get 33 each and stop at 99.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.n);
    const auto b = Bandas_Apiladas(c.n);
    // Stops on a wrong size, because b[j] and b.back() below would read outside a shorter vector.
    ASSERT_EQ(int(b.size()), c.n);
    for (int j = 0; j < c.n; ++j) {
      EXPECT_EQ(b[j].Inicio, j * c.banda);
      EXPECT_EQ(b[j].Fin, (j + 1) * c.banda);
    }
    EXPECT_EQ(b.back().Fin, c.ultimo_fin);
  }
  const auto siete = Bandas_Apiladas(7);
  // Six colours, then the cycle starts again, so the seventh track is red like the first.
  const TColorIG ciclo[] = {rojo, azul, negro, verde, amarillo, blanco, rojo};
  for (int j = 0; j < 7; ++j) EXPECT_EQ(siete[j].Color, ciclo[j]) << j;
  EXPECT_TRUE(Bandas_Apiladas(0).empty());
}

// Ties round away from zero: 12.25 and 2.5 are exact in binary and give 12.3 and 3, where rounding
// to even would give 12.2 and 2. A zero under "#,###" leaves no text at all, and a tiny negative
// number that rounds to zero loses its sign.
TEST(Grafico, NumberFormatsWriteAsTheDisplayFormatsDo) {
  struct Caso {
    double v;
    const char* formato;
    const char* texto;
  } casos[] = {
      {1234.5, "#,###", "1,235"},     {0, "#,###", ""},           {1000, "#,###", "1,000"},
      {999, "#,###", "999"},          {1234567, "#,###", "1,234,567"}, {12.25, "#,##0.#", "12.3"}, {2.5, "#,###", "3"},
      {12, "#,##0.#", "12"},          {0, "#,##0.#", "0"},        {0.5, "#,##0.#0", "0.50"},
      {1.25, "#,##0.#0", "1.25"},     {0.1, "#,##0.##0", "0.100"}, {1234.5678, "#,##0.###", "1,234.568"},
      {2.5, "#,##0.###", "2.5"},      {-1500, "#,###", "-1,500"}, {-0.0001, "#,##0.#", "0"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Formatea_Numero(c.v, c.formato), c.texto) << c.v << " " << c.formato;
}

TEST(Grafico, DateTimeFormatsReadMinutesAfterHoursAndMonthsElsewhere) {
  // 14 July 2026 13:05:09 as a day number.
  const double dia = 46217 + (13 * 3600 + 5 * 60 + 9) / 86400.0;
  struct Caso {
    const char* formato;
    const char* texto;
  } casos[] = {
      {"hh:mm", "13:05"}, {"hh:mm:ss", "13:05:09"}, {"hh:mm/dd", "13:05/14"}, {"mm/YYYY", "07/2026"},
      {"dd/mm/yy", "14/07/26"}, {"hh:nn", "13:05"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Formatea_Fecha_Hora(dia, c.formato), c.texto) << c.formato;
  EXPECT_EQ(Formatea_Fecha_Hora(0.5, "hh:mm"), "12:00") << "a time of day alone";
  // Ties the day count to a known date: day 25569 is the first day of 1970, so day 0 is 30
  // December 1899.
  EXPECT_EQ(Formatea_Fecha_Hora(25569, "dd/mm/YYYY"), "01/01/1970");
  // The time is about 86 microseconds before midnight. Cutting off the fraction instead of
  // rounding would write 23:59:59.
  EXPECT_EQ(Formatea_Fecha_Hora(1.0 - 1e-9, "hh:mm:ss"), "00:00:00") << "rounded to the next day";
}

}  // namespace
