// Tracks, routes, waypoints and polylines turned into each other, chains of
// polylines, layer copies, cuts to a rectangle and joined tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Campos_util.h"
#include "Cjto_polilineas.h"
#include "Contenedor.h"
#include "Conversiones.h"
#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Rect_coord.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// Overriding SetUp hides the base version, so it is called explicitly first; the language texts
// and datums loaded after it are needed by the messages and coordinates in the tests.
class Conversion : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
  }
};

// Seconds after one fixed instant, so the tests reason in offsets. Fractions count: the test of
// very short tracks uses 0.2 s.
TTempsUTC Hora(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// n points 0.001 degrees apart going east from (lon, 41), 10 s apart from t0
// (no times when t0 < 0).
void Llena(TVolGPS& v, int n, double lon, double t0 = -1, const char* fichero = "/datos/vuelo.igc") {
  for (int i = 0; i < n; ++i) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(lon + 0.001 * i, 41.0, 100.f + i);
    // With n = 3 and t0 = 0 the times are 0, 10 and 20 s; the overlap and gap limits in the join
    // tests are counted from that 20.
    if (t0 >= 0) p->Hora = Hora(t0 + 10.0 * i);
    v.Inserta_Punto(p, -1, false);
  }
  v.Fichero = fichero;
  // The points were filled in by hand, so the pending flag is raised before asking for the
  // recalculation.
  v.Recalculo_Pendiente = true;
  v.Recalculate(true);
}

// Adds to whatever the polyline already holds, and computes the limits once, after the last point.
void Llena(TPolilineaCoords& p, std::initializer_list<std::pair<double, double>> pts) {
  for (auto& q : pts) p.Anyade_Punto(TPuntoCoord(q.first, q.second, 0));
  p.Calcula_Limites();
}

// Comparing the longitudes as one vector checks the number of points, their order and their
// direction together.
std::vector<double> Longitudes(const TPolilineaCoords& p) {
  std::vector<double> v;
  for (int i = 0; i < p.Num_Puntos(); ++i) v.push_back(p.Punto(i).Longitud);
  return v;
}

std::vector<double> Longitudes(const TVolGPS& t) {
  std::vector<double> v;
  for (int i = 0; i < t.Num_Puntos(); ++i) v.push_back(t.Punto(i).Coord.Longitud);
  return v;
}

TEST_F(Conversion, TrackSegmentsBecomeLinesOfTheActiveLayer) {
  TVolGPS t(nullptr);
  Llena(t, 5, 2.0);
  t.Color = TColorIG(0x0000FF);
  t.Grosor = 3;
  t.Grosor_Metros = 12;
  // Continua = 0 starts a new segment at this point, so five points split into 3 and 2. The
  // section data hung on the same point gives the second line its own colour, name and width,
  // while the first line falls back to the track's.
  t.Punto(3).Continua = 0;
  t.Punto(3).Datos_Tramo = new TDatosTramoTrack;
  t.Punto(3).Datos_Tramo->Color = 0x00FF00;
  t.Punto(3).Datos_Tramo->Nombre = "Climb";
  t.Punto(3).Datos_Tramo->Ancho = 6;

  TCjtoPolilineasCoords s(nullptr);
  s.Capas.Anyade_Capa(4, true, 0, nullptr, nullptr, -1);
  // The active layer is deliberately not the first one, so taking layer 4 by default would be
  // noticed.
  s.Capas.Anyade_Capa(9, true, 0, nullptr, nullptr, -1)->Activa = 1;
  Convierte_Track_a_Polilineas(t, s);
  ASSERT_EQ(s.Num_Polilineas(), 2);
  TPolilineaCoords& a = s.Polilinea(0);
  TPolilineaCoords& b = s.Polilinea(1);
  EXPECT_EQ(Longitudes(a), (std::vector<double>{2.0, 2.001, 2.002}));
  EXPECT_EQ(Longitudes(b), (std::vector<double>{2.003, 2.004}));
  EXPECT_EQ(a.Tipo_Polilinea, POLIL_PK);
  // Without section data the line is named after the track's file, less folder and extension:
  // /datos/vuelo.igc gives vuelo.
  EXPECT_EQ(a.Fichero.Texto(), std::string("vuelo"));
  EXPECT_EQ(a.Atributos->Color_Linea, 0x0000FFu);
  EXPECT_EQ(a.Atributos->Ancho_Pixels, 3);
  EXPECT_FLOAT_EQ(a.Atributos->Ancho_Metros, 12);
  EXPECT_EQ(b.Fichero.Texto(), std::string("Climb"));
  EXPECT_EQ(b.Atributos->Color_Linea, 0x00FF00u);
  EXPECT_EQ(b.Atributos->Ancho_Pixels, 6);
  for (TPolilineaCoords* p : {&a, &b}) {
    // The layer number and the layer pointer describe the same thing twice and have to agree.
    EXPECT_EQ(p->Num_Capa, 9);
    EXPECT_EQ(p->Capa, s.Capas.Busca_Capa(9));
    EXPECT_EQ(p->Padre(), &s);
  }

  // An OziExplorer filled track gives areas; a single point gives nothing.
  t.Ozi_Tipo_Track = 20;
  t.Ozi_Estilo_Relleno = 2;
  t.Ozi_Color_Relleno = 0x123456;
  TPolilineaCoords area(nullptr);
  Atributos_Track_a_Polilinea(t, 0, area);
  EXPECT_EQ(area.Tipo_Polilinea, POLIL_AREA);
  EXPECT_EQ(area.Atributos->Estilo_Relleno, 2);
  EXPECT_EQ(area.Atributos->Color_Relleno, 0x123456u);
  TVolGPS uno(nullptr);
  Llena(uno, 1, 2.0);
  Convierte_Track_a_Polilineas(uno, s);
  EXPECT_EQ(s.Num_Polilineas(), 2);
}

TEST_F(Conversion, KilometrePointsTravelBetweenTracksAndLines) {
  TVolGPS t(nullptr);
  Llena(t, 4, 2.0);
  // The kilometre value travels as text in the mark's description: "PK 12.5" is read as 12.5, and
  // points without a mark get -1.
  t.Punto(2).Pon_Icono("pktrk.bmp", "PK 12.5");
  TPolilineaCoords pl(nullptr);
  // Limits outside the track are brought back to it: a start of -5 means the first point and an
  // end of -1 the last, so four points come out. An end of 99 further down does the same.
  Track_a_Polilinea_PK(t, pl, -5, -1);
  ASSERT_EQ(pl.Num_Puntos(), 4);
  EXPECT_EQ(pl.Tipo_Dato_Aux, AUX_PK);
  EXPECT_FLOAT_EQ(pl.Punto(0).Valor_Punto, -1.0f);
  EXPECT_FLOAT_EQ(pl.Punto(1).Valor_Punto, -1.0f);
  EXPECT_FLOAT_EQ(pl.Punto(2).Valor_Punto, 12.5f);
  EXPECT_FLOAT_EQ(pl.Punto(3).Valor_Punto, -1.0f);
  EXPECT_TRUE(pl.Limites.Es_Valida());

  // A range, and a track without marks: no kilometre values at all.
  TPolilineaCoords tramo(nullptr);
  // Both ends of the range are included, so 1 to 2 gives two points.
  Track_a_Polilinea_PK(t, tramo, 1, 2);
  EXPECT_EQ(Longitudes(tramo), (std::vector<double>{2.001, 2.002}));
  // An empty icon takes the mark away; with no value left the polyline must not be labelled
  // AUX_PK.
  t.Punto(2).Pon_Icono("", "");
  TPolilineaCoords sin(nullptr);
  Track_a_Polilinea_PK(t, sin, 0, 99);
  EXPECT_EQ(sin.Num_Puntos(), 4);
  EXPECT_NE(sin.Tipo_Dato_Aux, AUX_PK);

  // The values go back to a track as marks and return.
  TVolGPS vuelta(nullptr);
  // The value 12.5 becomes a mark with the text "PK 12.5" again, and a value of -1 creates no
  // attachment container. That is what lets the second conversion return the same numbers.
  Polilinea_a_Track(pl, nullptr, vuelta, false, true);
  ASSERT_EQ(vuelta.Num_Puntos(), 4);
  ASSERT_TRUE(vuelta.Punto(2).Adjuntos);
  EXPECT_EQ(vuelta.Punto(2).Adjuntos->Texto_Descripcion(), "PK 12.5");
  EXPECT_FALSE(vuelta.Punto(1).Adjuntos);
  TPolilineaCoords otra(nullptr);
  Track_a_Polilinea_PK(vuelta, otra, 0, -1);
  EXPECT_FLOAT_EQ(otra.Punto(2).Valor_Punto, 12.5f);
  EXPECT_FLOAT_EQ(otra.Punto(3).Valor_Punto, -1.0f);
}

TEST_F(Conversion, PolylineToTrackWithOrWithoutASection) {
  TPolilineaCoords pl(nullptr);
  Llena(pl, {{2.0, 41.0}, {2.01, 41.0}, {2.02, 41.01}});
  pl.Fichero = "Camino";
  pl.Crea_Atributos();
  pl.Atributos->Color_Linea = 0x00AA00;
  pl.Atributos->Ancho_Pixels = 4;
  pl.Atributos->Ancho_Metros = 8;

  TVolGPS t(nullptr);
  // With false as fourth argument the polyline's name and style go to the track itself and no
  // section data is created.
  Polilinea_a_Track(pl, nullptr, t, false, true);
  ASSERT_EQ(t.Num_Puntos(), 3);
  EXPECT_EQ(t.Color.valor, 0x00AA00u);
  EXPECT_EQ(t.Grosor, 4);
  EXPECT_DOUBLE_EQ(t.Grosor_Metros, 8);
  EXPECT_EQ(std::string(t.Fichero.Texto()), "Camino");
  EXPECT_TRUE(t.Es_Nuevo());
  EXPECT_FALSE(t.Punto(0).Datos_Tramo);
  // At latitude 41, 0.01 degrees of longitude is about 840 m, so the two legs pass 1500 m once the
  // distances have been computed.
  EXPECT_GT(t.Distancia_Total(), 1500);  // recalculated
  EXPECT_EQ(t.Punto(2).Padre(), &t);

  // Sections: the polyline's colour, else the layer's, else 0.
  TCapaPolilineas capa(nullptr);
  capa.Atributos.Color_Linea = 0x0000CC;
  TPolilineaCoords sin_estilo(nullptr);
  Llena(sin_estilo, {{2.1, 41.0}, {2.11, 41.0}});
  sin_estilo.Fichero = "Vuelta";
  struct Caso {
    const TPolilineaCoords* polilinea;
    const TCapaPolilineas* capa;
    uint32_t color;
  };
  // The three cases walk down the fallback chain: the line's own colour wins over the layer's, the
  // layer's is used when the line has no style, and 0 remains when there is neither.
  for (const Caso& c : {Caso{&pl, &capa, 0x00AA00}, Caso{&sin_estilo, &capa, 0x0000CC}, Caso{&sin_estilo, nullptr, 0}}) {
    TVolGPS s(nullptr);
    Llena(s, 2, 3.0);
    Polilinea_a_Track(*c.polilinea, c.capa, s, true, false);
    ASSERT_EQ(s.Num_Puntos(), 2 + c.polilinea->Num_Puntos());
    // The track already had points 0 and 1, so the polyline begins at index 2. That point carries
    // the section data and breaks the line; the points after it continue the segment.
    const TPuntVol& p = s.Punto(2);
    ASSERT_TRUE(p.Datos_Tramo);
    EXPECT_EQ(p.Datos_Tramo->Color, c.color);
    EXPECT_EQ(p.Datos_Tramo->Nombre, c.polilinea->Fichero.Texto());
    EXPECT_EQ(p.Continua, 0);
    EXPECT_EQ(s.Punto(3).Continua, 1);
    EXPECT_FALSE(s.Punto(3).Datos_Tramo);
  }
}

TEST_F(Conversion, LayerToTrack) {
  TCjtoPolilineasCoords s(nullptr);
  TCapaPolilineas* capa = s.Capas.Anyade_Capa(5, true, 0, nullptr, nullptr, -1);
  capa->Nombre_Capa = "Rutas";
  // Lines are added with a layer number and their own style; s becomes their parent. Their order
  // in s decides the order of the sections in the track.
  auto nueva = [&](int num_capa, std::initializer_list<std::pair<double, double>> pts, uint32_t color) {
    auto* p = new TPolilineaCoords(&s);
    Llena(*p, pts);
    p->Num_Capa = num_capa;
    p->Crea_Atributos();
    p->Atributos->Color_Linea = color;
    p->Atributos->Ancho_Pixels = 3;
    s.Anyade_Polilinea(p);
  };
  nueva(5, {{2.0, 41.0}, {2.01, 41.0}}, 0x11);
  nueva(5, {{2.5, 41.0}}, 0x22);  // a point: left out
  // No layer 6 is ever added to s.Capas, so converting it works from the Num_Capa of the polylines
  // alone. Its place between two lines of layer 5 also checks that it is skipped there.
  nueva(6, {{3.0, 41.0}, {3.01, 41.0}}, 0x33);
  nueva(5, {{2.02, 41.0}, {2.03, 41.0}, {2.04, 41.0}}, 0x44);

  TVolGPS t(nullptr);
  // Two usable lines give two sections, starting at points 0 and 2. The track takes the layer's
  // name, while each section keeps the colour of its line.
  ASSERT_TRUE(Capa_a_Track(s, 5, t));
  EXPECT_EQ(Longitudes(t), (std::vector<double>{2.0, 2.01, 2.02, 2.03, 2.04}));
  EXPECT_EQ(std::string(t.Fichero.Texto()), "Rutas");
  ASSERT_TRUE(t.Punto(0).Datos_Tramo);
  ASSERT_TRUE(t.Punto(2).Datos_Tramo);
  EXPECT_EQ(t.Punto(2).Datos_Tramo->Color, 0x44u);
  EXPECT_EQ(t.Punto(2).Continua, 0);
  EXPECT_TRUE(t.Es_Nuevo());
  EXPECT_TRUE(t.Esta_Modificado());

  TVolGPS u(nullptr);
  // With a single line there is nothing to tell apart, so the colour goes to the track and no
  // section is made.
  ASSERT_TRUE(Capa_a_Track(s, 6, u));
  EXPECT_EQ(u.Num_Puntos(), 2);
  EXPECT_EQ(u.Color.valor, 0x33u);
  EXPECT_FALSE(u.Punto(0).Datos_Tramo);
  TVolGPS nada(nullptr);
  // A layer number that no polyline uses returns false and leaves the track empty.
  EXPECT_FALSE(Capa_a_Track(s, 7, nada));
  EXPECT_EQ(nada.Num_Puntos(), 0);
}

TEST_F(Conversion, WaypointsAndPointPolylines) {
  TBalizas lista(nullptr);
  for (int i = 0; i < 2; ++i) {
    auto* b = new TBaliza(&lista);
    b->Nombre_Baliza = i == 0 ? "Alfa" : "Beta";
    b->Coord = TPuntoCoord(2.0 + i, 41.0, 300.f);
    // The zoom level has to arrive as Max_Metros_Pixel, including the 0 of the second waypoint.
    b->Nivel_Zoom = i == 0 ? 25.f : 0.f;
    lista.Inserta_Baliza(b, -1, false);
  }
  TCjtoPolilineasCoords s(nullptr);
  s.Capas.Anyade_Capa(3, true, 0, nullptr, nullptr, -1)->Activa = 1;
  // -1 names no layer; the points land in layer 3, the active one.
  Balizas_a_Polilineas(lista, s, -1);
  ASSERT_EQ(s.Num_Polilineas(), 2);
  const TPolilineaCoords& a = s.Polilinea(0);
  EXPECT_EQ(a.Tipo_Polilinea, POLIL_PUNTO);
  EXPECT_EQ(a.Num_Puntos(), 1);
  EXPECT_EQ(a.Num_Capa, 3);
  EXPECT_EQ(a.Capa, s.Capas.Busca_Capa(3));
  EXPECT_EQ(std::string(a.Fichero.Texto()), "Alfa");
  EXPECT_FLOAT_EQ(a.Atributos->Max_Metros_Pixel, 25);
  EXPECT_FLOAT_EQ(s.Polilinea(1).Atributos->Max_Metros_Pixel, 0);
  EXPECT_DOUBLE_EQ(s.Polilinea(1).Punto(0).Longitud, 3.0);

  // And back, with a symbol named by the polyline; lines are left out.
  s.Polilinea(1).Atributos->Simbolo = "camping";
  auto* linea = new TPolilineaCoords(&s);
  Llena(*linea, {{5, 41}, {6, 41}});
  linea->Num_Capa = 3;
  s.Anyade_Polilinea(linea);
  TBalizas vuelta(nullptr);
  // Layer 3 now holds two points and a line, and two waypoints come back.
  ASSERT_TRUE(Puntos_Capa_a_Balizas(s, 3, vuelta));
  ASSERT_EQ(vuelta.Num_Balizas(), 2);
  EXPECT_EQ(vuelta.Baliza(0).Nombre_Baliza, "Alfa");
  EXPECT_FLOAT_EQ(vuelta.Baliza(0).Coord.Altitud, 300.f);
  EXPECT_EQ(vuelta.Baliza(1).Simbolo, "camping");
  EXPECT_EQ(vuelta.Baliza(1).Padre(), &vuelta);
  EXPECT_TRUE(vuelta.Esta_Modificado());
  TBalizas vacia(nullptr);
  EXPECT_FALSE(Puntos_Capa_a_Balizas(s, 8, vacia));
  // An empty list adds nothing, so s keeps its two points and the line.
  Balizas_a_Polilineas(vacia, s, 0);
  EXPECT_EQ(s.Num_Polilineas(), 3);
}

TEST_F(Conversion, RoutesAndLines) {
  TPolilineaCoords larga(nullptr);
  // The latitude cycles through seven steps, so the line is not straight and the ends alone could
  // not stand in for it.
  for (int i = 0; i < 100; ++i) larga.Anyade_Punto(TPuntoCoord(2.0 + 0.001 * i, 41.0 + 0.0005 * (i % 7)));
  larga.Calcula_Limites();
  TRuta r(nullptr);
  // A hundred points do not become a hundred waypoints: the route gets the two ends, and the whole
  // line is kept as the leg stored in the first of them.
  Polilinea_a_Ruta(larga, r);
  ASSERT_EQ(r.Num_Balizas(), 2);
  // The first waypoint's index is asked for rather than taken as 0, and the second is counted from
  // it.
  const int b0 = r.Primer_Indice();
  EXPECT_EQ(r.Baliza(b0).Nombre_Baliza, "Start");
  EXPECT_EQ(r.Baliza(b0 + 1).Nombre_Baliza, "End");
  EXPECT_DOUBLE_EQ(r.Baliza(b0 + 1).Coord.Longitud, larga.Punto(99).Longitud);
  EXPECT_EQ(r.Ancho, 5);
  ASSERT_TRUE(r.Baliza(b0).Tramo);
  EXPECT_EQ(Longitudes(*r.Baliza(b0).Tramo), Longitudes(larga));
  EXPECT_TRUE(r.Esta_Modificado());

  // A route to a line: waypoints and the leg between them.
  r.Color = TColorIG(0xAB);
  TPolilineaCoords pl(nullptr);
  Ruta_a_Polilinea(r, pl);
  // The order is first waypoint, 100 leg points, last waypoint. Index 1 is therefore the leg's
  // first point, at the same longitude as the waypoint before it, and index 101 is the final
  // waypoint.
  EXPECT_EQ(pl.Num_Puntos(), 2 + 100);
  EXPECT_EQ(pl.Tipo_Polilinea, POLIL_PK);
  EXPECT_EQ(pl.Atributos->Color_Linea, 0xABu);
  EXPECT_EQ(pl.Atributos->Ancho_Pixels, 5);
  EXPECT_DOUBLE_EQ(pl.Punto(1).Longitud, 2.0);
  EXPECT_DOUBLE_EQ(pl.Punto(101).Longitud, larga.Punto(99).Longitud);

  TCjtoPolilineasCoords s(nullptr);
  // Unlike the conversion above, this one leaves out the leg points and gives just the two
  // waypoints, with a width of -1. No layer was added to s, yet the polyline must end up with one.
  Ruta_a_Polilinea_Conjunto(r, s);
  ASSERT_EQ(s.Num_Polilineas(), 1);
  EXPECT_EQ(s.Polilinea(0).Num_Puntos(), 2);
  EXPECT_EQ(s.Polilinea(0).Atributos->Ancho_Pixels, -1);
  EXPECT_TRUE(s.Polilinea(0).Capa);

  // Too small: nothing.
  TPolilineaCoords corta(nullptr);
  Llena(corta, {{1, 1}});
  // A line of one point is refused before r is touched, so the route from the earlier conversion
  // is still there.
  Polilinea_a_Ruta(corta, r);
  EXPECT_EQ(r.Num_Balizas(), 2);
  TRuta una(nullptr);
  una.Anyade_Baliza(TPuntoCoord(1, 1), "A");
  TPolilineaCoords nada(nullptr);
  Ruta_a_Polilinea(una, nada);
  Ruta_a_Polilinea_Conjunto(una, s);
  EXPECT_EQ(nada.Num_Puntos(), 0);
  EXPECT_EQ(s.Num_Polilineas(), 1);
}

TEST_F(Conversion, ChainsJoinAtTheNearestEnds) {
  // The smallest value, 1, appears at indices 1 and 2 and the first wins. An empty array gives -1,
  // which callers must not use as an index.
  const double v[] = {3, 1, 1, 2};
  EXPECT_EQ(Indice_Minimo(v, 4), 1);
  EXPECT_EQ(Indice_Minimo(v, 1), 0);
  EXPECT_EQ(Indice_Minimo(v, 0), -1);

  // The chain runs from lon 0 to lon 1 at lat 41; each candidate touches
  // one of its ends with one of its own.
  struct Caso {
    // The candidate's own first and last points, in that order; resultado is what the first
    // polyline of the list should hold afterwards.
    std::pair<double, double> desde, hasta;
    std::vector<double> resultado;
  };
  const Caso casos[] = {
      {{-0.0001, 41}, {-1, 41}, {-1, -0.0001, 0, 1}},  // start to start: reversed, in front
      {{-1, 41}, {-0.0001, 41}, {-1, -0.0001, 0, 1}},  // its end to the start: in front
      {{2, 41}, {1.0001, 41}, {0, 1, 1.0001, 2}},      // end to end: reversed, after
      {{1.0001, 41}, {2, 41}, {0, 1, 1.0001, 2}},      // its start to the end: after
  };
  for (const Caso& c : casos) {
    // The list owns its polylines, so base and r are valid while it lives and are not deleted
    // here.
    VectorP<TPolilineaCoords> lista(4, 4, true);
    auto* base = new TPolilineaCoords(nullptr);
    Llena(*base, {{0, 41}, {1, 41}});
    auto* r = new TPolilineaCoords(nullptr);
    Llena(*r, {c.desde, c.hasta});
    lista.Inserta(base);
    lista.Inserta(r);
    // The result is built in the first element. The joined piece keeps its points in their
    // original direction and stays in the list, so reversing must be done on a copy of the points.
    Une_Polilineas_Cadena(lista);
    EXPECT_EQ(Longitudes(*base), c.resultado) << c.desde.first;
    EXPECT_EQ(Longitudes(*r), (std::vector<double>{c.desde.first, c.hasta.first}));
    EXPECT_EQ(lista.Num_Elems(), 2);
  }

  // Three pieces given out of order make one line; one alone stays.
  VectorP<TPolilineaCoords> lista(4, 4, true);
  for (auto tramo : {std::pair{0.0, 1.0}, std::pair{2.0, 3.0}, std::pair{1.0, 2.0}}) {
    auto* p = new TPolilineaCoords(nullptr);
    Llena(*p, {{tramo.first, 41}, {tramo.second, 41}});
    lista.Inserta(p);
  }
  Une_Polilineas_Cadena(lista);
  // The second piece, 2 to 3, does not touch the first, so 1 to 2 has to be joined before it. Ends
  // that meet are not merged, which is why 1 and 2 appear twice.
  EXPECT_EQ(Longitudes(lista.Elem(0)), (std::vector<double>{0, 1, 1, 2, 2, 3}));
  VectorP<TPolilineaCoords> sola(1, 1, true);
  auto* p = new TPolilineaCoords(nullptr);
  Llena(*p, {{0, 41}, {1, 41}});
  sola.Inserta(p);
  Une_Polilineas_Cadena(sola);
  EXPECT_EQ(Longitudes(*p), (std::vector<double>{0, 1}));
}

TEST_F(Conversion, LayerCopiesTakeSubLayers) {
  TCjtoPolilineasCoords origen(nullptr), destino(nullptr);
  TCapaPolilineas* capa = origen.Capas.Anyade_Capa(3, true, 0, nullptr, nullptr, -1);
  capa->Nombre_Capa = "Caminos";
  capa->Atributos.Color_Linea = 0x77;
  capa->Subcapas = std::make_unique<TCapasPolilineas>(capa);
  capa->Subcapas->Anyade_Capa(31, true, 0, nullptr, nullptr, -1);
  // Number 3 is already used in the target, so the copied layer needs another Id, and its
  // polylines must follow that change.
  destino.Capas.Anyade_Capa(3, true, 0, nullptr, nullptr, -1)->Nombre_Capa = "Otra";
  // Two lines in the layer, one in its sub-layer and one in layer 4, which must stay behind: three
  // of the four are copied.
  for (int n : {3, 31, 4, 3}) {
    auto* p = new TPolilineaCoords(&origen);
    Llena(*p, {{double(n), 41}, {double(n) + 0.5, 41}});
    p->Num_Capa = n;
    origen.Anyade_Polilinea(p);
  }
  ASSERT_TRUE(Copia_Capa(origen, *capa, destino, nullptr));
  ASSERT_EQ(destino.Capas.Num_Capas(), 2);
  TCapaPolilineas& nueva = destino.Capas.Capa(1);
  EXPECT_EQ(nueva.Nombre_Capa, "Caminos");
  EXPECT_EQ(nueva.Atributos.Color_Linea, 0x77u);
  EXPECT_NE(nueva.Id, 3);  // 3 was taken there
  ASSERT_TRUE(nueva.Subcapas);
  // Number 31 is free in the target, so the sub-layer keeps it.
  ASSERT_TRUE(nueva.Subcapas->Busca_Capa(31));
  ASSERT_EQ(destino.Num_Polilineas(), 3);
  EXPECT_EQ(destino.Polilinea(0).Capa, &nueva);
  EXPECT_EQ(destino.Polilinea(0).Num_Capa, nueva.Id);
  EXPECT_EQ(destino.Polilinea(1).Capa, nueva.Subcapas->Busca_Capa(31));
  // Longitude 3 shows that this is the fourth line of the source, with the one of layer 4 skipped
  // and the order kept.
  EXPECT_DOUBLE_EQ(destino.Polilinea(2).Punto(0).Longitud, 3);
  EXPECT_EQ(destino.Polilinea(2).Padre(), &destino);
  EXPECT_EQ(origen.Num_Polilineas(), 4);
  EXPECT_TRUE(destino.Esta_Modificado());
}

TEST_F(Conversion, CuttingToARectangle) {
  const TRectCoord r(TPuntoCoord(2.0, 41.0), TPuntoCoord(3.0, 42.0));
  VectorP<TPolilineaCoords> salida(4, 4, true);
  auto* previa = new TPolilineaCoords(nullptr);
  Llena(*previa, {{0, 0}});  // the caller's: left alone
  salida.Inserta(previa);

  // In, out, in, out again: two pieces, each from border to border.
  TPolilineaCoords linea(nullptr);
  linea.Crea_Atributos();
  linea.Atributos->Color_Linea = 0x42;
  // Trace: the line enters at longitude 2, passes 2.5 and leaves at 3, which makes 3 points. It
  // returns through longitude 3, passes 2.6 and 2.7 and leaves at latitude 42, which makes 4.
  // Border points are computed, hence the tolerances.
  Llena(linea, {{1.5, 41.5}, {2.5, 41.5}, {3.5, 41.5}, {2.6, 41.6}, {2.7, 41.6}, {2.7, 43.0}});
  Recorta_Polilinea(linea, r, salida);
  ASSERT_EQ(salida.Num_Elems(), 3);
  EXPECT_EQ(&salida.Elem(0), previa);
  const TPolilineaCoords& a = salida.Elem(1);
  const TPolilineaCoords& b = salida.Elem(2);
  ASSERT_EQ(a.Num_Puntos(), 3);
  EXPECT_NEAR(a.Punto(0).Longitud, 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(a.Punto(1).Longitud, 2.5);
  EXPECT_NEAR(a.Punto(2).Longitud, 3.0, 1e-6);
  EXPECT_EQ(a.Atributos->Color_Linea, 0x42u);
  ASSERT_EQ(b.Num_Puntos(), 4);
  EXPECT_NEAR(b.Punto(0).Longitud, 3.0, 1e-6);
  EXPECT_NEAR(b.Punto(3).Latitud, 42.0, 1e-6);
  // The pieces take over the attributes of the line but belong to no set yet.
  EXPECT_FALSE(a.Padre());

  // An area is intersected with the rectangle and stays an area.
  TPolilineaCoords area(nullptr);
  area.Tipo_Polilinea = POLIL_AREA;
  // The overlap runs from 2.5 to 3 and from 41.5 to 42. Its four corners plus the repeated first
  // point give the 5 points expected below.
  Llena(area, {{2.5, 41.5}, {3.5, 41.5}, {3.5, 42.5}, {2.5, 42.5}, {2.5, 41.5}});
  Recorta_Polilinea(area, r, salida);
  ASSERT_EQ(salida.Num_Elems(), 4);
  const TPolilineaCoords& c = salida.Elem(3);
  EXPECT_EQ(c.Tipo_Polilinea, POLIL_AREA);
  double max_lon = 0, max_lat = 0;
  for (int i = 0; i < c.Num_Puntos(); ++i) {
    max_lon = std::max(max_lon, c.Punto(i).Longitud);
    max_lat = std::max(max_lat, c.Punto(i).Latitud);
  }
  EXPECT_NEAR(max_lon, 3.0, 1e-9);
  EXPECT_NEAR(max_lat, 42.0, 1e-9);
  EXPECT_EQ(c.Num_Puntos(), 5);

  // Wholly outside: nothing. Through it without a vertex inside: the
  // stretch inside, from border to border.
  TPolilineaCoords fuera(nullptr);
  // The first two legs miss the rectangle. The last follows latitude = longitude + 39, so it
  // enters at the corner (2, 41) and leaves at (3, 42), adding both as computed points.
  Llena(fuera, {{5, 5}, {6, 6}, {1.0, 40.0}, {4.0, 43.0}});
  Recorta_Polilinea(fuera, r, salida);
  ASSERT_EQ(salida.Num_Elems(), 5);
  const TPolilineaCoords& cruce = salida.Elem(4);
  ASSERT_EQ(cruce.Num_Puntos(), 2);
  EXPECT_NEAR(cruce.Punto(0).Longitud, 2.0, 1e-9);
  EXPECT_NEAR(cruce.Punto(0).Latitud, 41.0, 1e-9);
  EXPECT_NEAR(cruce.Punto(1).Longitud, 3.0, 1e-9);
  EXPECT_NEAR(cruce.Punto(1).Latitud, 42.0, 1e-9);
  TPolilineaCoords roza(nullptr);
  // Here latitude = longitude + 40, which meets the rectangle at (2, 42) alone; a single contact
  // has no length and gives no piece.
  Llena(roza, {{1.0, 41.0}, {3.0, 43.0}});  // touches a corner only
  Recorta_Polilinea(roza, r, salida);
  EXPECT_EQ(salida.Num_Elems(), 5);
  // A list that does not own its elements hands the piece to the caller.
  VectorP<TPolilineaCoords> ajena(2, 2, false);
  TPolilineaCoords ida(nullptr);
  Llena(ida, {{2.5, 41.5}, {3.5, 41.5}});
  Recorta_Polilinea(ida, r, ajena);
  ASSERT_EQ(ajena.Num_Elems(), 1);
  EXPECT_EQ(ajena.Elem(0).Num_Puntos(), 2);
  delete &ajena.Elem(0);
}

// ---- joining tracks

std::vector<std::string> Nombres(VectorP<TVolGPS>& lista) {
  // File names without folder, in list order, to show how joining rearranges the list.
  std::vector<std::string> v;
  for (TVolGPS* t : lista) v.push_back(t->Fichero.Nombre().Texto());
  return v;
}

TEST_F(Conversion, TimedTracksJoinInTimeOrder) {
  TVolGPS a(nullptr), b(nullptr), c(nullptr);
  Llena(a, 3, 2.0, 0, "/v/a.igc");
  Llena(b, 3, 2.1, 100, "/v/b.igc");
  Llena(c, 3, 2.2, 200, "/v/c.igc");
  // The tracks live on the stack, so the list must not own them.
  VectorP<TVolGPS> lista(3, 3, false);
  // Inserted from latest to earliest, so a correct result depends on sorting by start time: 0, 100
  // and 200 s.
  for (TVolGPS* t : {&c, &b, &a}) lista.Inserta(t);
  std::vector<TElementoGPS*> cerrados;
  conversiones::Pon_Cierre_Elemento([&](TElementoGPS& e) { cerrados.push_back(&e); });
  DString error;
  ASSERT_TRUE(Une_Tracks(lista, error, true)) << error.Texto();
  // The callback holds a reference to the local vector, so it is removed before that vector goes
  // out of scope.
  conversiones::Pon_Cierre_Elemento(nullptr);
  EXPECT_EQ(Longitudes(a), (std::vector<double>{2.0, 2.001, 2.002, 2.1, 2.101, 2.102, 2.2, 2.201, 2.202}));
  EXPECT_EQ(std::string(a.Fichero.Texto()), "/v/a_unified.igc");
  EXPECT_TRUE(a.Es_Nuevo());
  EXPECT_TRUE(a.Esta_Modificado());
  EXPECT_EQ(a.Punto(3).Continua, 1);  // points unchanged
  // The list itself ends up sorted, with the joined track first. The tracks merged into it stay in
  // the list with their points; the callback is told about them from last to first.
  EXPECT_EQ(Nombres(lista), (std::vector<std::string>{"a_unified.igc", "b.igc", "c.igc"}));
  EXPECT_EQ(cerrados, (std::vector<TElementoGPS*>{&c, &b}));
  EXPECT_EQ(b.Num_Puntos(), 3);
  // From longitude 2.0 to 2.202 at latitude 41 is about 17 km, so the total must cover the gaps
  // between the tracks too.
  EXPECT_GT(a.Distancia_Total(), 15000);
}

TEST_F(Conversion, JoinRefusals) {
  struct Caso {
    std::vector<double> inicios;  // start times; negative: no points but one
    std::string error;
    int idioma = 0;
  };
  // Built before the loop switches languages. The check for empty text matters: with no texts
  // loaded, an expected empty message could match an empty error.
  const std::string solape = Formatea_Idioma(Idioma_Vuelos.Texto(234), "t0.igc", "t1.igc").Texto();
  ASSERT_FALSE(solape.empty());
  // In order: a single track, a second track starting at 15 s while the first ends at 20, and a
  // track with too few points, in two languages.
  const Caso casos[] = {
      {{0}, Idioma_Vuelos.Texto(243)},
      {{0, 15}, solape},  // t0 ends at 20 s
      {{0, -1}, "The track t1.igc has no points. This track cannot be joined."},
      {{0, -1}, "El track t1.igc no tiene puntos. Este track no puede unirse.", 1},
  };
  for (const Caso& c : casos) {
    ASSERT_TRUE(test::Pon_Idioma(c.idioma));
    // The tracks are owned here and the list merely refers to them; being declared first, they
    // outlive it.
    std::vector<std::unique_ptr<TVolGPS>> tracks;
    VectorP<TVolGPS> lista(3, 3, false);
    for (size_t i = 0; i < c.inicios.size(); ++i) {
      tracks.push_back(std::make_unique<TVolGPS>(nullptr));
      const std::string nombre = "/x/t" + std::to_string(i) + ".igc";
      // A negative start gives a track of one point at time 0, which joining treats as having no
      // points.
      Llena(*tracks.back(), c.inicios[i] < 0 ? 1 : 3, 2.0 + i, std::max(c.inicios[i], 0.0), nombre.c_str());
      lista.Inserta(tracks.back().get());
    }
    DString error;
    EXPECT_FALSE(Une_Tracks(lista, error, false));
    EXPECT_EQ(std::string(error.Texto()), c.error);
    // A refusal must leave the first track as it was: same points, same name and not marked as
    // new.
    EXPECT_EQ(tracks[0]->Num_Puntos(), 3);
    EXPECT_FALSE(tracks[0]->Es_Nuevo());
    EXPECT_EQ(std::string(tracks[0]->Fichero.Texto()), "/x/t0.igc");
  }
  // The language is shared between tests, so the initial one is set again for those that follow.
  ASSERT_TRUE(test::Pon_Idioma(0));
}

TEST_F(Conversion, ReSigningNeedsSelfSignedTracksAndShortGaps) {
  struct Caso {
    double segundo;  // start of the second track (the first ends at 20 s)
    bool firma_ambos;
    int estado;      // signature state of the joined track
  };
  // The first track ends at 20 s, so 620 leaves a gap of 600 s, still accepted, and 621 leaves
  // 601, which is too long. In the third case the gap is just 80 s, but b was not marked for
  // signing, and that alone prevents it.
  for (const Caso& c : {Caso{620, true, 1}, Caso{621, true, 0}, Caso{100, false, 0}}) {
    TVolGPS a(nullptr), b(nullptr);
    Llena(a, 3, 2.0, 0, "/v/a.igc");
    Llena(b, 3, 2.1, c.segundo, "/v/b.igc");
    a.Marca_Para_Firmar_IGC();
    if (c.firma_ambos) b.Marca_Para_Firmar_IGC();
    VectorP<TVolGPS> lista(2, 2, false);
    lista.Inserta(&a);
    lista.Inserta(&b);
    DString error;
    ASSERT_TRUE(Une_Tracks(lista, error, false));
    EXPECT_EQ(a.Estado_Firma(), c.estado) << c.segundo;
  }
}

TEST_F(Conversion, TracksWithoutTimesJoinEndToNearestEnd) {
  TVolGPS a(nullptr), b(nullptr);
  Llena(a, 3, 2.0, -1, "/v/a.trk");
  // b ends next to a's start: put in front unchanged.
  Llena(b, 3, 1.9975, -1, "/v/b.trk");
  VectorP<TVolGPS> lista(2, 2, false);
  lista.Inserta(&a);
  lista.Inserta(&b);
  DString error;
  ASSERT_TRUE(Une_Tracks(lista, error, false));
  EXPECT_EQ(Longitudes(a), (std::vector<double>{1.9975, 1.9985, 1.9995, 2.0, 2.001, 2.002}));
  // Index 3 is the former first point of a, now behind the three points of b.
  EXPECT_EQ(a.Punto(3).Continua, 0);  // the join starts a new segment
  EXPECT_EQ(std::string(a.Fichero.Texto()), "/v/a_unified.trk");

  // A track shorter than a second also joins by position: appended reversed.
  TVolGPS c(nullptr), d(nullptr);
  Llena(c, 2, 2.0, 0, "/v/c.igc");
  Llena(d, 2, 2.0, 0, "/v/d.igc");
  for (int i = 0; i < 2; ++i) {
    // Overwrites the 10 s spacing set by Llena: c now lasts 0.2 s, too short to be ordered by
    // time.
    c.Punto(i).Hora = Hora(0.2 * i);
    // c ends at 2.001, and the nearest end of d is its last point, 2.002, so d has to be turned
    // round before it is appended.
    d.Punto(i).Coord.Longitud = i == 0 ? 2.003 : 2.002;  // d runs back towards c
  }
  // The times were changed directly, so what was computed in Llena is out of date and has to be
  // marked as such.
  c.Recalculo_Pendiente = true;
  VectorP<TVolGPS> otra(2, 2, false);
  otra.Inserta(&c);
  otra.Inserta(&d);
  ASSERT_TRUE(Une_Tracks(otra, error, false));
  EXPECT_EQ(Longitudes(c), (std::vector<double>{2.0, 2.001, 2.002, 2.003}));
}

}  // namespace
