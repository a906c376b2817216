// The older track graphs: the step rules of both axes as tables, the bounds
// and bands of the Y views, the X mode chosen per element and edition, the
// labels of the time axis (around midnight too), skipped Y labels and point
// names on the texts the context notes, the field mode's curve under its own
// labels, elements without points, the polyline graph, and golden pictures
// of a generated flight profile.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "Campos.h"
#include "Gestion_graficas_2.h"
#include "Graficas_old_util.h"
#include "Polilineas.h"
#include "Unidades.h"

namespace {

using graficas_old_test::Compara_Dorada;
using graficas_old_test::Lienzo;

// Makes a std::string so that the comparisons look at the characters and failures print them.
std::string S(const DString& d) { return d.Texto(); }

// A limit belongs to the longer step, as 4.9 gives 5 and 5 gives 60. The major step comes back
// through the second argument: a minute under steps of seconds, an hour from 60 to 600 seconds, a
// day for 1800 and 3600, and 0, meaning none, from a day upwards.
TEST(PasosGraficasOld, TimeStepsAndTheirMajorSteps) {
  struct Caso {
    double paso, nice, mayor;
  } casos[] = {
      {0.2, 1, 60},         {0.999, 1, 60},       {1, 5, 60},           {4.9, 5, 60},
      {5, 60, 3600},        {59, 60, 3600},       {60, 300, 3600},      {299, 300, 3600},
      {360, 600, 3600},     {599, 600, 3600},     {600, 1800, 86400},   {1799, 1800, 86400},
      {1800, 3600, 86400},  {3599, 3600, 86400},  {3600, 86400, 0},     {86399, 86400, 0},
      {86400, 2592000, 0},  {2591999, 2592000, 0},
      // A year or more: no major step, whatever the caller held.
      {2592000, 31536000, 0}, {1e9, 31536000, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paso);
    // An impossible value, so that a branch which forgets to write the major step fails even where
    // 0 is expected.
    double mayor = -12345;
    EXPECT_EQ(Escalon_Tiempo(c.paso, mayor), c.nice);
    EXPECT_EQ(mayor, c.mayor);
  }
}

// A value that is already a step stays, and a small excess is tolerated: 2.0009 still gives 2,
// while 2.2 gives 5. No step is smaller than 1, so 0.3 gives 1. Paso_Escala of the bar graphs
// differs on both points.
TEST(PasosGraficasOld, DistanceStepsAreOneTwoFiveOrTenTimesAPowerOfTen) {
  struct Caso {
    double x, paso;
  } casos[] = {{0.3, 1},   {1, 1},       {1.0009, 1},  {1.5, 2},     {2.0009, 2}, {2.2, 5},
               {5.0, 5},   {5.2, 10},    {9.9, 10},    {10, 10},     {11, 20},    {37, 50},
               {120, 200}, {999, 1000},  {1000, 1000}, {64000, 100000}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Escalon_Distancia(c.x), c.paso);
  }
}

// Everything finer than the step is cleared, and days and months restart at 1, not 0. Between the
// round units the rows fix the outcome: 5 seconds turn 38 into 35, 300 and 600 both give 13:45,
// and 1800 goes back to the full hour.
TEST(PasosGraficasOld, DateTimesTruncateToTheStep) {
  const TTemps t = TTemps::TTemps_Fecha(2026, 7, 19, 13, 47, 38);
  struct Caso {
    double paso;
    int mes, dia, hora, minuto, segundo;
  } casos[] = {
      {1, 7, 19, 13, 47, 38},     {2, 7, 19, 13, 47, 38},    {5, 7, 19, 13, 47, 35},
      {60, 7, 19, 13, 47, 0},     {300, 7, 19, 13, 45, 0},   {600, 7, 19, 13, 45, 0},
      {1800, 7, 19, 13, 0, 0},    {3600, 7, 19, 13, 0, 0},   {86400, 7, 19, 0, 0, 0},
      {2592000, 7, 1, 0, 0, 0},   {31536000, 1, 1, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paso);
    const TTemps r = Trunca_a_Escalon(t, c.paso);
    EXPECT_EQ(r.Anyo, 2026);
    EXPECT_EQ(r.Mes, c.mes);
    EXPECT_EQ(r.Dia, c.dia);
    EXPECT_EQ(r.Hora, c.hora);
    EXPECT_EQ(r.Minuto, c.minuto);
    EXPECT_EQ(r.Segundo, float(c.segundo));
  }
}

// The step decides which part of the time is written: 600 shows the minutes, 3600 the hour, 86400
// the whole date. The letters h and m appear on major marks, where they tell an hour among minutes
// apart.
TEST(PasosGraficasOld, StepLabelsAndMajorMarks) {
  const TTemps t = TTemps::TTemps_Fecha(2026, 7, 19, 13, 40, 25);
  struct Caso {
    double paso;
    bool mayor;
    const char* texto;
  } casos[] = {
      {31536000, false, "2026"}, {2592000, false, "7-2026"}, {86400, false, "19-07-26"},
      {3600, false, "13"},       {3600, true, "13h"},        {600, false, "40"},
      {60, true, "40m"},         {30, false, "25"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paso);
    DString d;
    Texto_Escalon(t, c.paso, c.mayor, d);
    EXPECT_EQ(S(d), c.texto);
  }
  struct Marca {
    int hora, minuto, segundo;
    double mayor;
    bool es;
  } marcas[] = {
      {13, 0, 0, 3600, true},  {13, 10, 0, 3600, false}, {0, 0, 0, 3600, false},  // midnight is minor
      {0, 1, 0, 60, true},     {12, 0, 0, 86400, false},  {13, 30, 0, 1800, true},
  };
  // A mark is major when its time of day is a multiple of the major step, as 13:30 is of 1800.
  // Midnight is the exception, although zero is a multiple of any step.
  for (const Marca& m : marcas) {
    SCOPED_TRACE(m.hora * 100 + m.minuto);
    EXPECT_EQ(Es_Marca_Mayor(TTemps::TTemps_Fecha(2026, 7, 19, m.hora, m.minuto, m.segundo), m.mayor), m.es);
  }
}

class GraficasOld : public graficas_old_test::Entorno {};

// An element that answers a fixed range for any field.
class Elemento_Rango : public TTrackRutaBase {
 public:
  Elemento_Rango(double minimo, double maximo) : TTrackRutaBase(TIPO_ELEM_VUELO, nullptr), mn_(minimo), mx_(maximo) {}
  // Reporting points sets this element apart from the empty ones, whose views get the bounds 0..1.
  int Num_Puntos() override { return 2; }
  // The field is ignored, so the same class serves all rows and the bounds differ just by the step
  // that belongs to the field.
  bool Rango_Campo(int, double& minimo, double& maximo, bool, int, int) override {
    minimo = mn_;
    maximo = mx_;
    return true;
  }

 private:
  double mn_, mx_;
};

// The maximum goes to the next step even from a round value: 1000 gives 1100, and 999 gives 1000.
// A positive minimum is rounded down, 250 to 200, and a negative one away from zero, -130 to -200.
TEST_F(GraficasOld, ViewsTakeFactorAndStepByFieldAndBoundsAFullStepAbove) {
  struct Caso {
    int campo;
    double factor, paso;
  } casos[] = {{3, 20, 1}, {4, 20, 1},  {8, 20, 1},   {9, 15, 15},  {10, 40, 1},  {31, 40, 1},
               {60, 40, 1}, {11, 70, 10}, {29, 70, 1}, {30, 30, 10}, {78, 30, 10}, {6, 1, 100}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campo);
    // Factor and step follow from the field alone, so the view needs neither a list nor a call of
    // Calcula_Rango for this check.
    TVisualizacionY v(c.campo, nullptr, nullptr);
    EXPECT_EQ(v.Factor, c.factor);
    EXPECT_EQ(v.Paso, c.paso);
  }
  // Altitudes 0..1000 give 0..1100; a minimum of -30 gives -100; the
  // bounds cover every element.
  struct Rango {
    std::vector<std::pair<double, double>> elementos;
    int campo;
    double minimo, maximo;
  } rangos[] = {
      {{{0, 1000}}, 6, 0, 1100},
      {{{-30, 1000}}, 6, -100, 1100},
      {{{0, 999}}, 6, 0, 1000},
      {{{250, 420}, {-130, 300}}, 6, -200, 500},
      {{{0, 19.8}}, 3, 0, 20},
      {{{-0.4, 3}}, 10, -1, 4},
      {{{-12, 31}}, 11, -20, 40},
  };
  for (const Rango& r : rangos) {
    SCOPED_TRACE(r.minimo);
    // This vector owns the elements, while the list holds bare pointers to them. It is declared
    // first so that it outlives the list and the view that reads through it.
    std::vector<std::unique_ptr<Elemento_Rango>> elementos;
    TListaElementosGraficas lista;
    for (auto [mn, mx] : r.elementos) {
      elementos.push_back(std::make_unique<Elemento_Rango>(mn, mx));
      lista.Lista.push_back(elementos.back().get());
    }
    TVisualizacionY v(r.campo, &lista, nullptr);
    v.Calcula_Rango();
    EXPECT_EQ(v.Minimo, r.minimo);
    EXPECT_EQ(v.Maximo, r.maximo);
    EXPECT_EQ(v.Rango, r.maximo - r.minimo);
  }
  // A real track reports its altitude range.
  auto t = Track(TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 0, 0), 11, 0, 1000, 10);
  TListaElementosGraficas lista;
  lista.Lista.push_back(t.get());
  TVisualizacionY v(6, &lista, nullptr);
  v.Calcula_Rango();
  EXPECT_EQ(v.Maximo, 1100);
}

// Computes the expected bounds from the track's own Rango_Campo and compares them with the view's,
// in two sets of units. A view that read its values without converting them would fail in the
// second pass.
TEST_F(GraficasOld, TrackRangesReadStraightFromThePointsMatchTheTracksOwnAnswers) {
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 0, 0);
  auto t = Track(t0, 301, 350, 2350, 31.7, 77.0);
  TListaElementosGraficas lista;
  lista.Lista.push_back(t.get());
  // Default units, then feet and knots (value v of a kind is its first code + v).
  for (int u : {-1, 1}) {
    config->Unidad_Alturas.Set_Valor(u < 0 ? -1 : 4);
    config->Unidad_Velocidad.Set_Valor(u < 0 ? -1 : 3);
    for (int campo : {3, 12, 10}) {
      SCOPED_TRACE(campo * 10 + u);
      double mn = 0, mx = 0;
      ASSERT_TRUE(t->Rango_Campo(campo, mn, mx, false, -1, -1));
      TVisualizacionY v(campo, &lista, nullptr);
      v.Calcula_Rango();
      // Built just to borrow the step of the field; its range is never calculated.
      TVisualizacionY esperada(campo, nullptr, nullptr);
      // std::trunc cuts towards zero, so a negative minimum is moved one step down first. With a
      // step of 100, -30 becomes -130 and then -100; without the move it would end at 0, above the
      // data.
      double emn = mn < 0 ? mn - esperada.Paso : mn;
      EXPECT_EQ(v.Minimo, std::trunc(emn / esperada.Paso) * esperada.Paso);
      EXPECT_EQ(v.Maximo, (std::trunc(mx / esperada.Paso) + 1) * esperada.Paso);
      // Each point's height on the painted curve is that of its own value.
      v.Asigna_Posicion(10, 500);
      IDCgraficas dc;
      for (int i : {0, 77, 300}) {
        TValCampo val;
        t->Retorna_Val_Campo_Punto(campo, i, val, false, false);
        // Heights are measured upwards from the position 500 given above, in Factor units per unit
        // of the field, and the fraction is cut off.
        EXPECT_EQ(v.Y_de_Punto(0, i, dc), int(500 - (val.Valor() - v.Minimo) * v.Factor)) << i;
      }
    }
  }
  // Shows that the second pass really ran in knots. If the setting had no effect, both passes
  // would have tested the same units.
  EXPECT_STREQ(Unidades.Nombre_Unidad_Usuario(MAGNITUD_VELOCIDAD), "kt");
}

// Mode 0 is by time and 1 by distance. The setting starts at -1, no choice yet, and the first
// graph replaces it with the edition's default: 1 for edition 1 and 0 for the others tested.
TEST_F(GraficasOld, ARouteIsAlwaysByDistanceAndATrackFollowsTheEditionsSetting) {
  struct Caso {
    int edicion;
    bool ruta;
    int modo;
  } casos[] = {{0, false, 0}, {0, true, 1}, {1, false, 1}, {1, true, 1}, {4, false, 0}, {4, true, 1}};
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 0, 0);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.edicion * 10 + c.ruta);
    config->TipoPrograma.Set_Valor(c.edicion);
    config->ParamX_Graficas.Set_Valor(-1);
    auto track = Track(t0, 5, 0, 100, 5);
    TRuta ruta(nullptr);
    ruta.Anyade_Baliza(TPuntoCoord(-3.0, 40.0), "A");
    ruta.Anyade_Baliza(TPuntoCoord(-2.9, 40.0), "B");
    // Both branches give a pointer to an object of this loop pass. The route and the track
    // therefore have to be declared before the graphs that use them.
    TTrackRutaBase* e = c.ruta ? static_cast<TTrackRutaBase*>(&ruta) : track.get();
    TGraficasGPS2 g(e, nullptr, false);
    EXPECT_EQ(g.Modo_X, c.modo);
    // The stored value depends on the edition, not on the element: a route in edition 0 is drawn
    // by distance, yet 0 is stored, so a later track is still drawn by time.
    EXPECT_EQ(config->ParamX_Graficas.Valor(), c.edicion == 1 ? 1 : 0) << "the first graph stores the choice";
    // A stored choice holds for tracks afterwards; routes stay by distance.
    config->ParamX_Graficas.Set_Valor(c.edicion == 1 ? 0 : 1);
    TGraficasGPS2 h(e, nullptr, false);
    // The setting was turned round just before, so a track must now show the opposite of its
    // edition's default. The route ignores it.
    EXPECT_EQ(h.Modo_X, c.ruta ? 1 : (c.edicion == 1 ? 0 : 1));
  }
}

TEST_F(GraficasOld, CompactGraphsOverlapGroundAndAltitudeOnlyInTheFlightEdition) {
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 0, 0);
  auto t = Track(t0, 5, 0, 100, 5);
  for (int edicion : {0, 1, 4}) {
    SCOPED_TRACE(edicion);
    config->TipoPrograma.Set_Valor(edicion);
    TGraficasGPS2 g(t.get(), nullptr, true);
    EXPECT_TRUE(g.Solapadas);
    EXPECT_TRUE(g.Autosize);
    TCampos campos;
    g.Lista_Campos(campos);
    DString texto;
    campos.Escribe_Texto(texto);
    EXPECT_EQ(S(texto), edicion == 0 ? "12,6," : "6,");
    for (int i = 0; i < g.Vistas_Y.Num_Elems(); ++i) EXPECT_EQ(g.Vistas_Y.Elem(i).Color, TColorIG::Negro());
  }
  // Not compact: the configured field list, each view in the next palette colour.
  config->Graficas.Set_Valor("6,3,");
  config->Autosize.Set_Valor(false);
  // The palette position is a global that moves on with the views created. Without this reset the
  // first colour would depend on the graphs built earlier.
  Indice_Color_Paleta = 0;
  TGraficasGPS2 g(t.get(), nullptr, false);
  EXPECT_FALSE(g.Autosize);
  // Stops if a view is missing, because the lines below read the elements 0 and 1.
  ASSERT_EQ(g.Vistas_Y.Num_Elems(), 2);
  EXPECT_EQ(g.Vistas_Y.Elem(0).Campo, 6);
  EXPECT_EQ(g.Vistas_Y.Elem(0).Color, TColorIG(0x0000FF));
  EXPECT_EQ(g.Vistas_Y.Elem(1).Campo, 3);
  EXPECT_EQ(g.Vistas_Y.Elem(1).Color, TColorIG(0xFF0000));
}

TEST_F(GraficasOld, StackedBandsAreFactorTimesRangeWithoutAutosizeAndEqualWithIt) {
  // The speed band rests on this unit: 5.5 m/s are 19.8 km/h, which gives the upper bound 20. In
  // another unit the band heights below would not hold.
  ASSERT_STREQ(Unidades.Nombre_Unidad_Usuario(MAGNITUD_VELOCIDAD), "Km/h");
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 0, 0);
  // Altitude 0..999 m (bounds 0..1000); speed 0..19.8 km/h (bounds 0..20).
  auto t = Track(t0, 61, 0, 999, 5.5);
  TCampos campos;
  campos.Lee_Texto("6,3,");
  for (bool autosize : {false, true}) {
    SCOPED_TRACE(autosize);
    TGraficasGPS2 g(t.get(), nullptr, false);
    g.Asigna_Campos(campos);
    // Set by hand before Pinta, which works out factors, scales and bands, so one track can be
    // checked in both ways.
    g.Autosize = autosize;
    Lienzo lienzo(g.Contexto, 600, 400);
    TPointIG extension{-1, -1};
    g.Pinta(extension);
    const TVisualizacionY& alt = g.Vistas_Y.Elem(0);
    const TVisualizacionY& vel = g.Vistas_Y.Elem(1);
    EXPECT_EQ(alt.Rango, 1000);
    EXPECT_EQ(vel.Rango, 20);
    // Pixels taken by the X axis under a band. They do not shrink with the graph, so they are
    // divided by the scale wherever they meet graph units.
    const double l = 2 * (g.Contexto.Alto_Texto * 1.4 + 8.0);
    if (!autosize) {
      // Without autosize a band is as tall as factor times range: 1 * 1000 for the altitude and 20
      // * 20 = 400 for the speed, both painted at a quarter of a pixel per unit.
      EXPECT_EQ(alt.Factor * alt.Rango, 1000);
      EXPECT_EQ(vel.Factor * vel.Rango, 400);
      EXPECT_EQ(g.Contexto.Escala_X, 0.25);
      EXPECT_EQ(g.Contexto.Escala_Y, 0.25);
      EXPECT_EQ(alt.Base_Y, 1000);
      // The second band ends at 1000 + 400 units plus the first band's X axis, whose pixels become
      // units through the scale of 0.25.
      EXPECT_EQ(vel.Base_Y, 1400 + std::trunc(l / 0.25));
    } else {
      // With autosize the total of 1400 units is kept but shared equally, so both factors change:
      // 0.7 for the altitude and 35 for the speed.
      EXPECT_DOUBLE_EQ(alt.Factor * alt.Rango, 700);
      EXPECT_DOUBLE_EQ(vel.Factor * vel.Rango, 700);
      // The bands, the X axes under each and the top margin fill the height.
      const double t_margen = g.Contexto.Alto_Texto / 2 + 2;
      EXPECT_DOUBLE_EQ(g.Contexto.Escala_Y, (400 - (2 * std::trunc(l) + t_margen)) / 1400.0);
      // The 61 points span 3600 seconds. One more unit is added to the span, and the margins are
      // taken off the width before dividing.
      EXPECT_DOUBLE_EQ(g.Contexto.Escala_X, (600 - g.Margen_Izq - 6.0) / (3600 + 1.0));
    }
    EXPECT_EQ(g.Origen_X, g.Margen_Izq / g.Contexto.Escala_X);
    TPointIG esperada;
    g.Contexto.Vector2D_a_Pixel(vector2D(g.Margen_Izq + 3600, 1400 + l / 2), esperada);
    EXPECT_EQ(extension, esperada);
  }
}

// The texts of the X axis (written left-aligned) in the order written.
std::vector<TTextoGrafica> Etiquetas_X(const std::vector<TTextoGrafica>& registro) {
  std::vector<TTextoGrafica> r;
  // The alignment tells the axes apart: the labels of the Y axis are written with TA_RIGHT.
  for (const TTextoGrafica& t : registro)
    if (t.alineacion == (TA_LEFT | TA_TOP)) r.push_back(t);
  return r;
}

// The hour holds seven multiples of ten minutes, but the one at its very end is not labelled: a
// track from 12:00 to 13:00 stops at "50". Full hours carry an h, except midnight, which is a
// plain "0".
TEST_F(GraficasOld, AnHourOver320PixelsLabelsTenMinutesFullHoursAndAMinorMidnight) {
  struct Caso {
    int hora, minuto;
    std::vector<std::string> etiquetas;
  } casos[] = {
      {12, 30, {"30", "40", "50", "13h", "10", "20"}},
      {23, 30, {"30", "40", "50", "0", "10", "20"}},
      {12, 0, {"12h", "10", "20", "30", "40", "50"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.hora);
    TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, c.hora, c.minuto, 0);
    auto t = Track(t0, 61, 100, 900, 5);
    // Stored before the graph is built, since the constructor takes the X mode from this setting.
    config->ParamX_Graficas.Set_Valor(0);
    TGraficasGPS2 g(t.get(), nullptr, true);
    ASSERT_EQ(g.Modo_X, 0);
    std::vector<TTextoGrafica> registro;
    g.Contexto.Registro = &registro;
    {
      // A first painting just to learn the margins, which are known once Pinta has run. The block
      // ends the life of this canvas before the context gets the next one.
      Lienzo probe(g.Contexto, 400, 160);
      TPointIG e;
      g.Pinta(e);
    }
    // The axis is then 320 to 351 pixels wide: one label per 32 pixels asks for
    // a step of 360 s, which becomes 600 s under hour marks.
    const int ancho = int(std::ceil(g.Margen_Izq + g.Margen_Der)) + 330;
    // The probe has left its own labels here; without clearing they would be counted with those of
    // the real painting.
    registro.clear();
    Lienzo lienzo(g.Contexto, ancho, 160);
    TPointIG e;
    g.Pinta(e);
    const TPointIG pa = g.Contexto.Pixel(g.Origen_X, 0), pb = g.Contexto.Pixel(g.Origen_X + 3600, 0);
    // Guards the assumption of the table: between 320 and 351 pixels ten whole labels of 32 pixels
    // fit, and 3600 / 10 gives the 360 seconds.
    ASSERT_GE(pb.x - pa.x, 320);
    ASSERT_LT(pb.x - pa.x, 352);
    const auto x = Etiquetas_X(registro);
    ASSERT_EQ(x.size(), c.etiquetas.size());
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(x[i].texto, c.etiquetas[i]) << i;
      // The tracks start on a full ten minutes, so label i stands exactly 600 * i seconds from the
      // origin.
      EXPECT_EQ(x[i].x, g.Contexto.Pixel(g.Origen_X + 600.0 * i, 0).x) << i;
      EXPECT_EQ(x[i].y, x[0].y);
    }
  }
}

// Repeats the painter's choice of labels with its own loop and compares text and height. The three
// heights cover a band too short for all labels, one in between and one with room for every tick.
TEST_F(GraficasOld, YLabelsCloserThanTheTextHeightAreSkipped) {
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 0, 0);
  auto t = Track(t0, 31, 0, 1000, 5);
  for (int alto : {90, 140, 400}) {
    SCOPED_TRACE(alto);
    TGraficasGPS2 g(t.get(), nullptr, true);
    std::vector<TTextoGrafica> registro;
    g.Contexto.Registro = &registro;
    Lienzo lienzo(g.Contexto, 400, alto);
    TPointIG e;
    g.Pinta(e);
    ASSERT_EQ(g.Vistas_Y.Num_Elems(), 2);  // flight edition: ground and altitude share one axis
    const TVisualizacionY& v = g.Vistas_Y.Elem(1);
    // The ticks every 100 m and which of them may carry a label.
    std::vector<std::string> esperadas;
    std::vector<int> ys;
    bool hay = false;
    int anterior = 0;
    // Both ends are included: the altitudes 0..1000 give the bounds 0..1100, which makes 12 ticks.
    for (int valor = int(v.Minimo); valor <= v.Minimo + v.Rango; valor += 100) {
      // The height is cut to whole graph units before it becomes pixels. Leaving out the
      // std::trunc could move a tick by a pixel and change which labels fit.
      const int y = g.Contexto.Pixel(0, std::trunc(v.Base_Y - (valor - v.Minimo) * v.Factor)).y;
      // The distance is measured from the last label written, not from the last tick, so skipped
      // ticks add up until there is room. The first tick needs no predecessor, which is why hay is
      // kept.
      if (!hay || std::abs(y - anterior) > g.Contexto.Alto_Texto) {
        esperadas.push_back(std::to_string(valor));
        ys.push_back(y - g.Contexto.Alto_Texto / 2);
        hay = true;
        anterior = y;
      }
    }
    std::vector<std::string> escritas;
    std::vector<int> ys_escritas;
    for (const TTextoGrafica& r : registro)
      if (r.alineacion == (TA_RIGHT | TA_TOP) && r.x == g.Contexto.Pixel(v.X_Eje / g.Contexto.Escala_X, 0).x - 8) {
        escritas.push_back(r.texto);
        ys_escritas.push_back(r.y);
      }
    // Both views draw their axis in the same column: the labels come twice.
    ASSERT_EQ(escritas.size(), 2 * esperadas.size());
    for (size_t i = 0; i < esperadas.size(); ++i) {
      // Compares the second run of labels, which starts after the first esperadas.size() entries.
      EXPECT_EQ(escritas[esperadas.size() + i], esperadas[i]);
      EXPECT_EQ(ys_escritas[esperadas.size() + i], ys[i]);
    }
    if (alto == 90) EXPECT_LT(esperadas.size(), 12u) << "the short band skips labels";
    if (alto == 400) EXPECT_EQ(esperadas.size(), 12u) << "a tall band labels every tick";
  }
}

TEST_F(GraficasOld, TimeOfDayViewsLabelTheirAxisWithTimesAtANiceStep) {
  ASSERT_EQ(Tipo_Magnitud_Campo(35), MAGNITUD_FECHA_HORA);
  // The start at 12:07 lies off the steps on purpose, so the first label has to be rounded down to
  // one.
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 7, 0);
  auto t = Track(t0, 61, 100, 900, 5);
  TCampos campos;
  campos.Lee_Texto("35,");
  TGraficasGPS2 g(t.get(), nullptr, false);
  g.Asigna_Campos(campos);
  // The X axis goes by distance, so times appear as labels on the Y axis alone.
  g.Modo_X = 1;
  std::vector<TTextoGrafica> registro;
  g.Contexto.Registro = &registro;
  Lienzo lienzo(g.Contexto, 500, 300);
  TPointIG e;
  g.Pinta(e);
  std::vector<int> segundos;
  for (const TTextoGrafica& r : registro)
    if (r.alineacion == (TA_RIGHT | TA_TOP)) {
      TTemps h;
      ASSERT_TRUE(h.Lee_Hora(r.texto.c_str())) << r.texto;
      // Seconds since midnight make the spacing a plain subtraction; the track stays within one
      // day, so there is no jump to allow for.
      segundos.push_back(h.Hora * 3600 + h.Minuto * 60 + int(h.Segundo));
    }
  // The step is read from the first two labels, and a third is needed to show that it stays the
  // same.
  ASSERT_GE(segundos.size(), 3u);
  const int paso = segundos[1] - segundos[0];
  // The step depends on how many labels fit the height, so several are accepted instead of pinning
  // one.
  EXPECT_TRUE(paso == 300 || paso == 600 || paso == 1800) << paso;
  EXPECT_EQ(segundos[0] % paso, 0) << "the first label sits on the step";
  EXPECT_LE(segundos[0], 12 * 3600 + 7 * 60);
  for (size_t i = 1; i < segundos.size(); ++i) EXPECT_EQ(segundos[i] - segundos[i - 1], paso) << i;
  // The track ends at 13:07, and the last label may be less than a step short of that or exactly
  // one: with steps of 300 it is at least 13:02.
  EXPECT_GE(segundos.back(), 13 * 3600 + 7 * 60 - paso);
}

TEST_F(GraficasOld, PointNamesStartingLeftOfThePreviousLabelsEndAreNotWritten) {
  TRuta ruta(nullptr);
  const char* nombres[] = {"Start", "Near", "Middle", "Close", "End"};
  // "Near" and "Close" lie 0.005 and 0.001 degrees after their neighbours, too close for the names
  // before them to fit; the other gaps are about 0.1 degrees.
  const double lon[] = {-3.0, -2.995, -2.9, -2.899, -2.8};
  for (int i = 0; i < 5; ++i) ruta.Anyade_Baliza(TPuntoCoord(lon[i], 40.0, float(100 * i)), nombres[i]);
  TGraficasGPS2 g(&ruta, nullptr, false);
  g.Con_Nombres = true;
  std::vector<TTextoGrafica> registro;
  g.Contexto.Registro = &registro;
  Lienzo lienzo(g.Contexto, 500, 250);
  TPointIG e;
  g.Pinta(e);
  std::vector<std::string> escritos;
  int fin = 0;
  for (const TTextoGrafica& r : registro)
    if (r.y == 1) {
      escritos.push_back(r.texto);
      // More than 11 pixels must lie between the end of the last written name and the start of
      // this one. The end moves on with written names alone, so a skipped name does not push out
      // the next.
      EXPECT_GT(r.x - 11, fin) << r.texto;
      fin = r.x + g.Contexto.Tamanyo_Texto(r.texto.c_str()).x;
    }
  EXPECT_EQ(escritos, (std::vector<std::string>{"Start", "Middle", "End"}));
  // The leader of a written name runs up from its point.
  EXPECT_EQ(lienzo.Pixel(g.Contexto.Pixel(std::trunc(g.Origen_X) + ruta.Distancia_Punto(2), 0).x, g.Contexto.Alto_Texto / 2 + 1),
            TColorIG::Negro());
}

TEST_F(GraficasOld, TheFieldModePlotsEachPointUnderTheLabelThatNamesItsValue) {
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 12, 0, 0);
  auto t = Track(t0, 11, 200, 1200, 5);
  const int campo_x = 6;
  TCampos campos;
  campos.Lee_Texto("3,");
  TGraficasGPS2 g(t.get(), nullptr, false);
  // Passing the address of a field for the X axis is what selects mode 2; the first list names the
  // field for the Y axis.
  g.Inicializa(false, false, &campos, &campo_x);
  ASSERT_EQ(g.Modo_X, 2);
  std::vector<TTextoGrafica> registro;
  g.Contexto.Registro = &registro;
  Lienzo lienzo(g.Contexto, 600, 300);
  TPointIG e;
  g.Pinta(e);
  // The X axis starts at the smallest value itself, unlike the rounded bounds of the Y views.
  // Positions are distances from it, so the altitude 500 lies at 500 - 200 = 300.
  EXPECT_EQ(g.Eje_X.Rango, 1000);
  EXPECT_EQ(g.Eje_X.Minimo_Campo, 200);
  // Point 3 stands at 500 m: 300 m from the axis start.
  EXPECT_DOUBLE_EQ(g.Eje_X.Valor_X(0, 3), 300);
  std::map<std::string, int> x_de;
  for (const TTextoGrafica& r : Etiquetas_X(registro)) x_de[r.texto] = r.x;
  // Checked first because operator[] on the map would add a missing label with x = 0 and hide its
  // absence behind a wrong position.
  ASSERT_TRUE(x_de.count("200") && x_de.count("500") && x_de.count("1000")) << x_de.size();
  for (int valor : {200, 500, 1000})
    EXPECT_EQ(x_de[std::to_string(valor)], g.Contexto.Pixel(g.Origen_X + valor - 200, 0).x) << valor;
  EXPECT_EQ(x_de.count("0"), 0u) << "no label left of the smallest value";
}

TEST_F(GraficasOld, ElementsWithoutPointsGetUnitBoundsAndNoCurve) {
  TVolGPS vacio(nullptr);
  for (bool compacta : {false, true})
    for (int modo : {0, 1}) {
      SCOPED_TRACE(modo + 10 * compacta);
      TGraficasGPS2 g(&vacio, nullptr, compacta);
      g.Modo_X = modo;
      Lienzo lienzo(g.Contexto, 300, 200);
      // Starts from values the painting is not expected to give, so the checks below show whether
      // Pinta wrote the extent.
      TPointIG e{-7, -7};
      g.Pinta(e);
      for (int i = 0; i < g.Vistas_Y.Num_Elems(); ++i) {
        EXPECT_EQ(g.Vistas_Y.Elem(i).Minimo, 0);
        EXPECT_EQ(g.Vistas_Y.Elem(i).Maximo, 1);
      }
      // A range of zero would make the scales a division by zero. The unit bounds leave a range of
      // 1 to divide by, also for a track without points.
      EXPECT_TRUE(std::isfinite(g.Contexto.Escala_Y));
      EXPECT_TRUE(std::isfinite(g.Contexto.Escala_X));
      EXPECT_NE(e, (TPointIG{-7, -7}));
    }
  // No element at all: nothing is laid out past the views and the extent stays.
  TGraficasGPS2 g(nullptr, nullptr, false);
  Lienzo lienzo(g.Contexto, 300, 200);
  TPointIG e{-7, -7};
  g.Pinta(e);
  EXPECT_EQ(e, (TPointIG{-7, -7}));
}

TEST_F(GraficasOld, APolylineIsGraphedThroughATrackOfItsPoints) {
  TPolilineaCoords p(nullptr);
  for (int i = 0; i < 4; ++i) p.Puntos.Nuevo_Elem() = TPuntoCoord(-3.0 + i * 0.01, 40.0, float(100 + 50 * i));
  // The graph makes and owns the track, while Elementos.Elemento merely points to it. That pointer
  // is good as long as the graph lives.
  auto g = TGraficasGPS2::TGraficasGPS2_Polilinea(p);
  ASSERT_NE(g->Track_Polilinea, nullptr);
  EXPECT_EQ(g->Track_Polilinea->Num_Puntos(), 4);
  // No fields are chosen at first, so there is nothing to draw until Asigna_Campos is called
  // below.
  EXPECT_EQ(g->Vistas_Y.Num_Elems(), 0);
  EXPECT_EQ(g->Elementos.Elemento, g->Track_Polilinea.get());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g->Track_Polilinea->Punto(i).Coord.Longitud, p.Punto(i).Longitud);
    EXPECT_EQ(g->Track_Polilinea->Punto(i).Coord.Altitud, p.Punto(i).Altitud);
  }
  // At 40 degrees of latitude 0.01 degrees of longitude are about 853 metres, and four points make
  // three such legs. The tolerance leaves room for the earth model.
  EXPECT_NEAR(g->Track_Polilinea->Distancia_Total(), 3 * 853, 10);
  TCampos campos;
  campos.Lee_Texto("6,");
  g->Asigna_Campos(campos);
  Lienzo lienzo(g->Contexto, 300, 200);
  TPointIG e;
  g->Pinta(e);
  // The altitudes are 100 to 250: the minimum already sits on a step of 100, and the maximum goes
  // up to 300.
  EXPECT_EQ(g->Vistas_Y.Elem(0).Minimo, 100);
  EXPECT_EQ(g->Vistas_Y.Elem(0).Maximo, 300);
}

// ---------------------------------------------------------------------------
// Golden pictures of a generated flight profile.

struct Escena {
  // Name of the stored picture, also used as the trace of a failure.
  const char* nombre;
  bool compacta;
  // Goes into the configuration before the graph is built, not into the graph itself.
  int modo_x;
  const char* campos;  // null: the constructor's views
  bool solapadas;
  // Switches the ground setting and also the selected stretch, so the scene without ground is
  // painted without a selection too.
  bool suelo;
  int estilo;
};

TEST_F(GraficasOld, ProfilesRenderAsTheGoldenPictures) {
  const Escena escenas[] = {
      {"perfil_tiempo_apiladas.png", false, 0, "6,3,", false, true, 0},
      {"perfil_distancia_apiladas.png", false, 1, "6,3,", false, true, 1},
      {"perfil_distancia_solapadas.png", false, 1, "6,3,", true, true, 0},
      {"perfil_tiempo_solapadas_misma.png", false, 0, "6,12,", true, true, 0},
      {"perfil_compacto_con_suelo.png", true, 1, nullptr, true, true, -1},
      {"perfil_compacto_sin_suelo.png", true, 1, nullptr, true, false, -1},
  };
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2026, 7, 19, 11, 20, 0);
  auto t = Track(t0, 121, 400, 1500, 12, 140.0);
  t->Color = TColorIG(0x00A000);
  // A selected stretch drawn again in blue over the curves.
  TIntervaloTrack seleccion;
  // The selection is given by times, not by indices, and covers the points 40 to 60 of 121.
  seleccion.Desde = t->Hora_UTC_Punto(40);
  seleccion.Hasta = t->Hora_UTC_Punto(60);
  for (const Escena& s : escenas) {
    SCOPED_TRACE(s.nombre);
    // The settings and the palette position come before the constructor, which picks the X mode
    // and the view colours. Set later, they would leave the scene with those of the one before.
    config->Draw_LandAltitude_Graph.Set_Valor(s.suelo);
    config->ParamX_Graficas.Set_Valor(s.modo_x);
    Indice_Color_Paleta = 0;
    TGraficasGPS2 g(t.get(), s.suelo ? &seleccion : nullptr, s.compacta);
    if (s.campos) {
      TCampos campos;
      campos.Lee_Texto(s.campos);
      g.Asigna_Campos(campos);
    }
    // Written over what the constructor chose, and before Pinta, so that the scene decides how the
    // views are laid out.
    g.Solapadas = s.solapadas;
    g.Estilo = s.estilo;
    Lienzo lienzo(g.Contexto, 480, 240);
    // Fixes the font of the compact scenes, since text sizes set the margins and with them the
    // whole picture. It comes after the canvas is attached and before the painting.
    if (s.compacta) g.Contexto.Set_Fuente("DejaVu Sans", -11);
    TPointIG e;
    g.Pinta(e);
    const QImage imagen = lienzo.Imagen();
    Compara_Dorada(imagen, s.nombre);
    if (s.compacta) {
      // The ground's fill colour is there only with the ground view.
      int suelo = 0;
      // Counts the pixels instead of looking at one spot: the ground must fill a real area, more
      // than 2000 of the 115200 pixels, or be absent altogether.
      for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) suelo += imagen.pixel(x, y) == qRgb(140, 98, 57);
      if (s.suelo)
        EXPECT_GT(suelo, 2000);
      else
        EXPECT_EQ(suelo, 0);
    }
  }
}

}  // namespace
