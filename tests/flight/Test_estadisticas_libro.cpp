// The logbook's years, months and statistics: the tree from the earliest
// flight to now, statistics per period with flights on period boundaries, and
// the bars over time.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "Estadisticas_libro.h"
#include "Libro_de_vuelo.h"
#include "Logbook_util.h"
#include "Vector_comandas.h"

namespace {

// Durations are in hours and distances in km; Anyade converts them to seconds and metres. The
// tests fill this struct by position, as in {F(2006, 12, 1, 0, 0, 0), 2, 20}, so moving a member
// changes what those rows mean without a compile error.
struct Datos_Vuelo {
  TTemps despegue;
  double horas = 1;
  double km = 0;
  double vario_min = 0;
  double vario_max = 0;
  int altura = 0;
  double vel_max = 0;
  int ascension = 0;
};

// The hour defaults to noon, so a bare date lies well inside its day. Period limits and boundary
// flights pass hour 0 explicitly, because there midnight matters.
TTemps F(int a, int m, int d, int h = 12, int mi = 0, int s = 0) { return TTemps::TTemps_Fecha(a, m, d, h, mi, s); }

class Estadisticas : public logbook_test::Base {
 protected:
  void TearDown() override {
    // The month namer is shared by the whole process. Without this reset, the function one test
    // installs would still name the months in later tests.
    estadisticas_libro::Pon_Nombre_Mes(nullptr);
    Base::TearDown();
  }
  TCabeceraVol* Anyade(const Datos_Vuelo& d) {
    auto* c = new TCabeceraVol(&libro_);
    // Only the TTemps part of the take-off field is written.
    static_cast<TTemps&>(c->Despegue) = d.despegue;
    c->Duracion = TDifTemps(d.horas * 3600);
    c->Distancia_Total = d.km * 1000;
    c->Vario_Min = d.vario_min;
    c->Vario_Max = d.vario_max;
    c->Altura_Maxima = d.altura;
    c->Velocidad_Maxima = d.vel_max;
    c->Ascension_Acumulada = d.ascension;
    // The book takes the header over and deletes it when emptied. The returned pointer is for
    // comparing identity, not for deleting.
    libro_.Vuelos.Inserta(c);
    return c;
  }
  // Returns the first output of Estadistica_Periodo and drops the second. Both start at -123, so a
  // call that leaves them untouched cannot pass for an expected zero.
  double Periodo(int campo, const TTemps& desde, const TTemps& hasta) {
    double v = -123, w = -123;
    libro_.Estadistica_Periodo(campo, desde, hasta, v, w);
    return v;
  }
  TLibro_de_Vuelos libro_;
};

TEST_F(Estadisticas, TheTreeHasEveryMonthFromTheFirstFlightUpToNow) {
  // The flights go in out of date order: the tree has to sort years and months itself.
  Anyade({F(2007, 1, 15)});
  Anyade({F(2006, 11, 20)});
  // Take-off exactly at the start of a month belongs to that month alone.
  TCabeceraVol* frontera = Anyade({F(2006, 12, 1, 0, 0, 0)});
  Anyade({F(2007, 2, 3)});
  const TTemps ahora = F(2007, 3, 10);
  // A fixed present keeps the expected months independent of the clock. March 2007 has no flight
  // and still gets a node, because the tree runs up to the month of this date.
  libro_.Crea_Arbol_Fechas(&ahora);
  libro_.Crea_Arbol_Fechas(&ahora);  // found again, not doubled
  ASSERT_EQ(libro_.Anys.Num_Elems(), 2);
  TAnysLibroVol& a2006 = libro_.Anys.Elem(0);
  TAnysLibroVol& a2007 = libro_.Anys.Elem(1);
  EXPECT_EQ(a2006.Anyo, 2006);
  EXPECT_EQ(a2007.Anyo, 2007);
  ASSERT_EQ(a2006.Meses.Num_Elems(), 2);
  ASSERT_EQ(a2007.Meses.Num_Elems(), 3);
  const int meses[] = {11, 12, 1, 2, 3};
  const int vuelos[] = {1, 1, 1, 1, 0};
  int total = 0;
  for (int i = 0; i < 5; ++i) {
    // Indices 0 and 1 are the months of 2006, the rest those of 2007: i = 4 reads Meses.Elem(2),
    // March.
    TMesesLibroVol& m = i < 2 ? a2006.Meses.Elem(i) : a2007.Meses.Elem(i - 2);
    EXPECT_EQ(m.Inicio_Mes.Mes, meses[i]) << i;
    EXPECT_EQ(m.Inicio_Mes.Dia, 1);
    EXPECT_EQ(m.Inicio_Mes.Hora, 0);
    EXPECT_EQ(m.Vuelos.Num_Elems(), vuelos[i]) << i;
    // Comparing with a bool works because no month here holds more than one flight: the count is 1
    // or 0.
    EXPECT_EQ(m.Num_Hijos(), vuelos[i] > 0);
    total += m.Vuelos.Num_Elems();
  }
  EXPECT_EQ(total, libro_.Num_Vuelos());
  EXPECT_EQ(&a2006.Meses.Elem(1).Vuelos.Elem(0), frontera);

  // The element view: the logbook lists years, a year its months.
  VectorP<TElementoGPS> hijos(10, 10, false);
  libro_.Lista_Hijos(hijos);
  // Listing rebuilds up to the clock's month: the years up to now.
  ASSERT_EQ(hijos.Num_Elems(), TTempsLocal::Ahora().Anyo - 2006 + 1);
  // The rebuild extends the tree in place, so the references taken before it still name the same
  // year objects.
  EXPECT_EQ(&hijos.Elem(0), &a2006);
  EXPECT_EQ(&hijos.Elem(1), &a2007);
  // 2007 had three months while the present was March 2007. With the real clock it is a past year
  // and is filled up to December.
  EXPECT_EQ(a2007.Meses.Num_Elems(), 12);
  EXPECT_TRUE(libro_.Contiene_Elemento(&a2007.Meses.Elem(2)));
  DString t;
  a2006.Nombre(t);
  EXPECT_STREQ(t.Texto(), "2006");
  a2006.Meses.Elem(0).Nombre(t);
  EXPECT_STREQ(t.Texto(), "November - 2006");
  // The installed function replaces the default "November - 2006" form from the next Nombre call
  // on, without rebuilding the tree.
  estadisticas_libro::Pon_Nombre_Mes([](int mes, int anyo) {
    DString s;
    s.Formatea("m%d/%d", mes, anyo);
    return s;
  });
  a2006.Meses.Elem(0).Nombre(t);
  EXPECT_STREQ(t.Texto(), "m11/2006");
  int icono = 0;
  a2007.Icono(icono, t);
  EXPECT_EQ(icono, 15);
  a2007.Meses.Elem(0).Icono(icono, t);
  EXPECT_EQ(icono, 15);
  TVectorComandas comandas;
  ASSERT_TRUE(a2007.Meses.Elem(0).Crea_Menu_Contextual(comandas, 0));
  ASSERT_EQ(comandas.Num_Elems(), 1);
  EXPECT_EQ(comandas.Elem(0).Id, 151);
  TCampos campos;
  a2007.Retorna_Lista_Campos(campos);
  // The fields are not listed in numeric order: 1009 comes before 1008.
  const int orden[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1008, 1010};
  ASSERT_EQ(campos.Num_Elems(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(campos.Elem(i).Id, orden[i]);
}

TEST_F(Estadisticas, AMonthListsItsFlightsInOrderOfTakeOff) {
  // Inserted as 20, 2 and 9 May, so the expected a, b, c can only come from sorting by take-off,
  // not from insertion order.
  TCabeceraVol* c = Anyade({F(2010, 5, 20)});
  TCabeceraVol* a = Anyade({F(2010, 5, 2)});
  TCabeceraVol* b = Anyade({F(2010, 5, 9)});
  const TTemps ahora = F(2010, 5, 30);
  libro_.Crea_Arbol_Fechas(&ahora);
  ASSERT_EQ(libro_.Anys.Num_Elems(), 1);
  ASSERT_EQ(libro_.Anys.Elem(0).Meses.Num_Elems(), 1);
  VectorP<TElementoGPS> hijos(10, 10, false);
  libro_.Anys.Elem(0).Meses.Elem(0).Lista_Hijos(hijos);
  ASSERT_EQ(hijos.Num_Elems(), 3);
  EXPECT_EQ(&hijos.Elem(0), a);
  EXPECT_EQ(&hijos.Elem(1), b);
  EXPECT_EQ(&hijos.Elem(2), c);
  // Deleting headers drops the tree that pointed at them.
  libro_.Vacia();
  EXPECT_EQ(libro_.Anys.Num_Elems(), 0);
}

TEST_F(Estadisticas, PeriodStatisticsFoldEveryFlightOnce) {
  // A period includes its start and excludes its end. For June, the flight at 00:00:00 on the 1st
  // and the one at 23:59:59 on the 30th count, while the one at 00:00:00 on 1 July does not. That
  // July flight has the most extreme value in each field, so letting it in would change every June
  // figure.
  Anyade({F(2020, 6, 1, 0, 0, 0), 1, 10, -2.5, 3.0, 1500, 12.0, 300});
  Anyade({F(2020, 6, 15), 2, 0, -4.0, 5.5, 2400, 15.0, 800});
  Anyade({F(2020, 6, 30, 23, 59, 59), 3, 30, -1.0, 1.0, 900, 9.0, 100});
  Anyade({F(2020, 7, 1, 0, 0, 0), 5, 50, -9.0, 9.0, 9000, 40.0, 5000});  // next month
  const TTemps junio = F(2020, 6, 1, 0), julio = F(2020, 7, 1, 0), agosto = F(2020, 8, 1, 0);
  // Worked from the three June flights: durations 1 + 2 + 3 = 6 h with a mean of 2 h, distance 10
  // + 0 + 30 = 40 km, ascent 300 + 800 + 100 = 1200. Results are in seconds and metres. The
  // unknown field 999 gives 0.
  struct Caso {
    int campo;
    double esperado;
  } casos[] = {
      {1001, 3},
      {1002, 2400},
      {1003, 5.5},
      {1004, -4.0},
      {1005, 6 * 3600.0},
      {1006, 2 * 3600.0},
      {1007, 15.0},
      {1008, 40000},
      {1009, 40000.0 / (6 * 3600.0)},  // every flight's time counts, also the 2 h without distance
      {1010, 1200},
      {999, 0},
  };
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(Periodo(c.campo, junio, julio), c.esperado) << c.campo;
  // 10 km in 1 h and 30 km in 3 h: 40 km / 4 h, not the mean of the speeds.
  {
    TLibro_de_Vuelos dos;
    for (auto [h, km] : {std::pair{1.0, 10.0}, std::pair{3.0, 30.0}}) {
      auto* c = new TCabeceraVol(&dos);
      static_cast<TTemps&>(c->Despegue) = F(2020, 6, 10);
      c->Duracion = TDifTemps(h * 3600);
      c->Distancia_Total = km * 1000;
      dos.Vuelos.Inserta(c);
    }
    double v = 0, w = 0;
    dos.Estadistica_Periodo(1009, junio, julio, v, w);
    EXPECT_DOUBLE_EQ(v, 40000.0 / (4 * 3600.0));
    // For the mean speed the second output is its weight, the summed duration: 4 h = 14400 s. The
    // speed itself is 40000 / 14400, about 2.78 m/s.
    EXPECT_DOUBLE_EQ(w, 4 * 3600.0);
  }
  // An empty period: zero, also for maxima and means.
  for (int campo : {1001, 1002, 1004, 1006, 1009}) EXPECT_EQ(Periodo(campo, agosto, F(2020, 9, 1, 0)), 0) << campo;
  // Consecutive periods share their boundary and count each flight once.
  EXPECT_EQ(Periodo(1001, junio, julio) + Periodo(1001, julio, agosto), libro_.Num_Vuelos());

  // The tree's levels answer through their fields.
  const TTemps ahora = F(2020, 7, 10);
  libro_.Crea_Arbol_Fechas(&ahora);
  ASSERT_EQ(libro_.Anys.Num_Elems(), 1);
  TAnysLibroVol& anyo = libro_.Anys.Elem(0);
  ASSERT_EQ(anyo.Meses.Num_Elems(), 2);
  TValCampo valor;
  ASSERT_TRUE(anyo.Meses.Elem(0).Retorna_Val_Campo_Global(1001, valor, true, false));
  EXPECT_EQ(valor.Valor(), 3);
  ASSERT_TRUE(anyo.Meses.Elem(1).Retorna_Val_Campo_Global(1004, valor, true, false));
  EXPECT_EQ(valor.Valor(), -9.0);
  ASSERT_TRUE(anyo.Retorna_Val_Campo_Global(1001, valor, true, false));
  EXPECT_EQ(valor.Valor(), 4);
  ASSERT_TRUE(libro_.Retorna_Val_Campo_Global(1006, valor, true, false));
  // The whole book averages all four flights: 1 + 2 + 3 + 5 = 11 h, divided by 4 gives 2.75 h or
  // 9900 s.
  EXPECT_DOUBLE_EQ(valor.Valor(), 11 * 3600.0 / 4);
  EXPECT_FALSE(valor.Texto.Es_Vacia());
}

TEST_F(Estadisticas, AFlightAtNewYearMidnightBelongsToTheNewYear) {
  Anyade({F(2015, 1, 1, 0, 0, 0)});
  // One second before the other flight, yet in another year. Each year must count one flight, and
  // 2015 starts with a January node that holds the midnight one.
  Anyade({F(2014, 12, 31, 23, 59, 59)});
  const TTemps ahora = F(2015, 1, 20);
  libro_.Crea_Arbol_Fechas(&ahora);
  ASSERT_EQ(libro_.Anys.Num_Elems(), 2);
  TValCampo v;
  libro_.Anys.Elem(0).Retorna_Val_Campo_Global(1001, v, true, false);
  EXPECT_EQ(v.Valor(), 1);
  libro_.Anys.Elem(1).Retorna_Val_Campo_Global(1001, v, true, false);
  EXPECT_EQ(v.Valor(), 1);
  EXPECT_EQ(libro_.Anys.Elem(1).Meses.Elem(0).Vuelos.Num_Elems(), 1);
}

TEST_F(Estadisticas, BarsByMonthAreLabelledAndCountBoundaryFlightsOnce) {
  Anyade({F(2006, 11, 20), 1, 10});
  Anyade({F(2006, 12, 1, 0, 0, 0), 2, 20});  // on the boundary of bars 0 and 1
  Anyade({F(2007, 2, 3), 3, 30});
  Anyade({F(1994, 5, 5), 3, 30});  // before 1995: left out
  TBarrasEstadistica barras;
  TParametrosBarras p;
  p.Campo = 1001;
  p.Intervalo = 1;
  p.Desde = F(2006, 1, 1);   // not later than the first flight: no effect
  p.Hasta = F(2007, 1, 1);   // not later than the last: no effect
  libro_.Estadistica_Barras(barras, p, nullptr);
  ASSERT_EQ(barras.Num_Barras(), 4);
  // January 2007 has no flight but keeps its bar, so the time axis has no gaps.
  const char* etiquetas[] = {"11-06", "12-06", "01-07", "02-07"};
  const double cuentas[] = {1, 1, 0, 1};
  ASSERT_EQ(barras.Etiquetas_Barras.size(), 4u);
  ASSERT_EQ(barras.Etiquetas_Valores.size(), 4u);
  for (int b = 0; b < 4; ++b) {
    EXPECT_STREQ(barras.Etiquetas_Barras[size_t(b)].Texto(), etiquetas[b]);
    EXPECT_EQ(barras.Valores[size_t(b)], cuentas[b]) << b;
  }
  // One limit more than there are bars: bar b runs from Limites[b] to Limites[b + 1], and the last
  // limit is the start of the month after the last flight.
  ASSERT_EQ(barras.Limites.size(), 5u);
  EXPECT_TRUE(barras.Limites[0].Igual(F(2006, 11, 1, 0)));
  EXPECT_TRUE(barras.Limites[4].Igual(F(2007, 3, 1, 0)));
  EXPECT_STREQ(barras.Etiquetas_Valores[1].Texto(), "1");
  DString eje;
  Nombre_Campo(1001, eje);
  EXPECT_STREQ(barras.Etiqueta_Eje.Texto(), eje.Texto());

  // Means per bar: the duration mean of bar 1 is 2 h, the speed of bar 3 is 30 km / 3 h.
  p.Campo = 1006;
  libro_.Estadistica_Barras(barras, p, nullptr);
  EXPECT_DOUBLE_EQ(barras.Valores[1], 7200);
  p.Campo = 1009;
  libro_.Estadistica_Barras(barras, p, nullptr);
  EXPECT_DOUBLE_EQ(barras.Valores[3], 30000.0 / (3 * 3600));
  // A bar without flights has no duration to divide by, and its mean is 0.
  EXPECT_EQ(barras.Valores[2], 0);
  const std::string unidad = Nombre_Unidad_Campo(1009);
  if (!unidad.empty()) EXPECT_NE(std::string(barras.Etiqueta_Eje.Texto()).find(" [" + unidad + "]"), std::string::npos);

  // Later start and end dates move the chart's ends.
  p.Campo = 1001;
  p.Desde = F(2006, 12, 15);
  p.Hasta = F(2007, 5, 10);
  libro_.Estadistica_Barras(barras, p, nullptr);
  ASSERT_EQ(barras.Num_Barras(), 6);
  EXPECT_STREQ(barras.Etiquetas_Barras[0].Texto(), "12-06");
  EXPECT_STREQ(barras.Etiquetas_Barras[5].Texto(), "05-07");
  // The first bar covers all of December, so the flight of 1 December counts although it is
  // earlier than Desde. With the one in February that makes 2; the November flight drops out.
  EXPECT_EQ(std::accumulate(barras.Valores.begin(), barras.Valores.end(), 0.0), 2);

  // By days: 76 bars, too many for value labels.
  p = TParametrosBarras();
  p.Intervalo = 3;
  libro_.Estadistica_Barras(barras, p, nullptr);
  // From 20 November to 3 February, both included: 11 + 31 + 31 + 3 = 76 days.
  EXPECT_EQ(barras.Num_Barras(), 76);
  EXPECT_TRUE(barras.Etiquetas_Valores.empty());
  EXPECT_EQ(std::accumulate(barras.Valores.begin(), barras.Valores.end(), 0.0), 3);
  // By years.
  p.Intervalo = 0;
  libro_.Estadistica_Barras(barras, p, nullptr);
  ASSERT_EQ(barras.Num_Barras(), 2);
  EXPECT_EQ(barras.Valores[0], 2);
  EXPECT_EQ(barras.Valores[1], 1);
}

TEST_F(Estadisticas, NoDatedFlightLeavesTheBarsUntouched) {
  Anyade({F(1990, 1, 1)});
  TBarrasEstadistica barras;
  // Three bars are set up beforehand. The only flight is from 1990, before the 1995 limit, so the
  // call must return without resizing or clearing them.
  barras.Inicializa(1001, 3);
  libro_.Estadistica_Barras(barras, TParametrosBarras(), nullptr);
  EXPECT_EQ(barras.Num_Barras(), 3);
  EXPECT_TRUE(barras.Limites.empty());
}

}  // namespace
