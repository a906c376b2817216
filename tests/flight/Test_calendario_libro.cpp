#include <gtest/gtest.h>

#include <vector>

#include "Calendario_libro.h"

using namespace calendario_libro;

namespace {

TTemps Fecha(int anyo, int mes, int dia, int hora = 0, int minuto = 0) {
  return TTemps::TTemps_Fecha(anyo, mes, dia, hora, minuto);
}

}  // namespace

TEST(CalendarioLibro, MonthsTakeTheWeekRowsTheyTouch) {
  struct Caso {
    int anyo, mes, filas, columna_dia1;
  } casos[] = {
      {2010, 2, 4, 0},   // Monday 1st, 28 days
      {2009, 2, 5, 6},   // Sunday 1st
      {2010, 8, 6, 6},   // Sunday 1st, 31 days
      {2012, 2, 5, 2},   // leap year, Wednesday 1st
      {2015, 2, 5, 6},   // Sunday 1st, 28 days
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.anyo << "-" << c.mes);
    const TMesCalendario m = Distribuye_Mes(Fecha(c.anyo, c.mes, 17, 13, 5));
    ASSERT_EQ(m.Dias, TTemps::Dias_Mes(c.mes, c.anyo));
    EXPECT_EQ(m.Filas, c.filas);
    EXPECT_EQ(m.Columna[0], c.columna_dia1);
    EXPECT_EQ(m.Fila[0], 0);
    EXPECT_EQ(m.Fila.back(), c.filas - 1);
  }
}

TEST(CalendarioLibro, February2010FillsFourFullWeeks) {
  const TMesCalendario m = Distribuye_Mes(Fecha(2010, 2, 1));
  ASSERT_EQ(m.Dias, 28);
  for (int j = 1; j <= 28; ++j) {
    EXPECT_EQ(m.Columna[size_t(j - 1)], (j - 1) % 7) << j;
    EXPECT_EQ(m.Fila[size_t(j - 1)], (j - 1) / 7) << j;
  }
  // The formula itself, for every start day of a 28- and a 31-day month.
  const int filas28[] = {4, 5, 5, 5, 5, 5, 5}, filas31[] = {5, 5, 5, 5, 5, 6, 6};
  for (int w = 1; w <= 7; ++w) {
    EXPECT_EQ(Filas_Mes(w, 28), filas28[w - 1]) << w;
    EXPECT_EQ(Filas_Mes(w, 31), filas31[w - 1]) << w;
  }
}

TEST(CalendarioLibro, NavigationCrossesYears) {
  const TTempsLocal enero = Inicio_Mes(Fecha(2010, 1, 20, 10));
  EXPECT_EQ(enero.Dia, 1);
  EXPECT_EQ(enero.Hora, 0);
  const TTempsLocal diciembre = Mes_Anterior(enero);
  EXPECT_EQ(diciembre.Anyo, 2009);
  EXPECT_EQ(diciembre.Mes, 12);
  EXPECT_EQ(diciembre.Dia, 1);
  const TTempsLocal otra_vez = Mes_Siguiente(diciembre);
  EXPECT_EQ(otra_vez.Anyo, 2010);
  EXPECT_EQ(otra_vez.Mes, 1);
  const TTempsLocal junio = Mes_Siguiente(Inicio_Mes(Fecha(2010, 5, 31)));
  EXPECT_EQ(junio.Mes, 6);
  EXPECT_EQ(junio.Anyo, 2010);
}

TEST(CalendarioLibro, TheCalendarKeepsItsProportionsOnThePage) {
  struct Caso {
    int ancho, alto;
    bool cambia;
    TLugarCalendario lugar;
  } casos[] = {
      // Wide: beside the navigator (200 x 30), width limited to 7/3 of the height.
      {1000, 300, true, {205, 5, 688, 295}},
      // Tall: under the navigator, height limited to twice the width.
      {200, 900, true, {3, 35, 197, 394}},
      // In between: the whole rest of the page.
      {500, 400, true, {3, 35, 497, 365}},
      // Less than 5 pixels below the navigator: nothing changes.
      {70, 38, false, {}},
      {70, 40, true, {3, 35, 11, 5}},
      // A wide strip: beside the navigator, so the rest below it counts from 5.
      {300, 39, true, {205, 5, 79, 34}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto);
    TLugarCalendario l{-1, -1, -1, -1};
    EXPECT_EQ(Lugar_Calendario(c.ancho, c.alto, 200, 30, l), c.cambia);
    if (!c.cambia) {
      EXPECT_EQ(l.Ancho, -1);
      continue;
    }
    EXPECT_EQ(l.Izquierda, c.lugar.Izquierda);
    EXPECT_EQ(l.Arriba, c.lugar.Arriba);
    EXPECT_EQ(l.Ancho, c.lugar.Ancho);
    EXPECT_EQ(l.Alto, c.lugar.Alto);
    EXPECT_LE(double(l.Ancho) / l.Alto, 7.0 / 3.0 + 1e-9);
    EXPECT_GE(double(l.Ancho) / l.Alto, 0.5 - 1e-9);
  }
}

TEST(CalendarioLibro, ADaysLinesStayInTakeOffOrderWhateverTheListOrder) {
  const std::vector<TTemps> llegadas[] = {
      {Fecha(2010, 3, 4, 15), Fecha(2010, 3, 4, 11), Fecha(2010, 3, 4, 9)},   // latest first
      {Fecha(2010, 3, 4, 9), Fecha(2010, 3, 4, 11), Fecha(2010, 3, 4, 15)},   // earliest first
      {Fecha(2010, 3, 4, 11), Fecha(2010, 3, 4, 15), Fecha(2010, 3, 4, 9)},
  };
  for (const auto& orden : llegadas) {
    std::vector<TTemps> dia;
    for (const TTemps& t : orden) dia.insert(dia.begin() + Posicion_En_Dia(dia, t), t);
    ASSERT_EQ(dia.size(), 3u);
    EXPECT_EQ(dia[0].Hora, 9);
    EXPECT_EQ(dia[1].Hora, 11);
    EXPECT_EQ(dia[2].Hora, 15);
  }
  // Equal take-offs keep their arrival order.
  std::vector<TTemps> dia = {Fecha(2010, 3, 4, 9)};
  EXPECT_EQ(Posicion_En_Dia(dia, Fecha(2010, 3, 4, 9)), 1);
  EXPECT_EQ(Posicion_En_Dia({}, Fecha(2010, 3, 4, 9)), 0);
}
