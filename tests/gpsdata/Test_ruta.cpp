/*
 * Exercises a route as a list of waypoints joined by legs, where a leg may carry a detailed
 * polyline stored on the waypoint it starts from. The measuring tests check lengths, altitudes,
 * area and field values, including which source wins when a leg has several possible lengths. The
 * editing tests check that inserting, moving, exchanging, reversing or deleting waypoints keeps a
 * polyline just where it still joins the same pair. Positions are written in metres from a fixed
 * UTM point, so expected distances can be read from the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Campos.h"
#include "Campos_util.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vector_comandas.h"
#include "Datums_util.h"

namespace {

// Adds language texts and datums to the shared environment: some checks compare displayed English
// texts, and positions need the datums to be converted.
class Ruta : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
  }
  // A position `este` and `norte` metres from a point of zone 31 north.
  static TPuntoCoord En_Metros(double este, double norte, float altitud = 0) {
    TPuntoUTM u(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), altitud);
    TPuntoCoord c;
    c.Asigna_UTM(u);
    // Set after the conversion, so the point carries exactly the requested altitude.
    c.Altitud = altitud;
    return c;
  }
  // Hands a heap-allocated waypoint to the route; nothing here deletes it. Index -1 appends, so
  // waypoints end up in the order of the calls.
  static TBaliza& Anyade(TRuta& r, const char* nombre, const TPuntoCoord& c) {
    auto* b = new TBaliza(&r);
    b->Nombre_Baliza = nombre;
    b->Coord = c;
    r.Inserta_Baliza(b, -1, false);
    return *b;
  }
  // A leg polyline of n vertices along the straight line from a to b.
  static TPolilineaCoords* Tramo(const TPuntoCoord& a, const TPuntoCoord& b, int n) {
    auto* p = new TPolilineaCoords(nullptr);
    for (int i = 0; i < n; ++i) {
      // A single vertex would divide by zero, so it is placed at a.
      const double t = n == 1 ? 0 : double(i) / (n - 1);
      // The altitude numbers the vertices: vertex 3 has 103, which lets a later test recognise it.
      p->Anyade_Punto(TPuntoCoord(a.Longitud + t * (b.Longitud - a.Longitud),
                                  a.Latitud + t * (b.Latitud - a.Latitud), float(100 + i)));
    }
    return p;
  }
  static std::string Nombres(TRuta& r) {
    std::string s;
    for (int i = 0; i < r.Num_Balizas(); ++i) s += std::string(r.Elem(i).Nombre_Baliza.Texto()) + ",";
    return s;
  }
};

// ---------------------------------------------------------------------------
// Measures

TEST_F(Ruta, LegTakesTheLongerOfPolylineAndStraightAndTheOnRoadLength) {
  TRuta r(nullptr);
  Anyade(r, "A", En_Metros(0, 0));
  Anyade(r, "B", En_Metros(1000, 0));
  const double recta = r.Distancia_Total();
  EXPECT_NEAR(recta, 1000, 5);

  // The on-road length counts for a straight leg, longer or shorter.
  r.Datos_OnRoad = new TRutaOnRoad;
  // On-road point 0 holds the length of leg 0, replacing the straight 1000 m.
  r.Datos_OnRoad->Puntos.Nuevo_Elem().Longitud = 850;
  EXPECT_NEAR(r.Distancia_Total(), 850, 1e-3);

  // A polyline wins over the on-road length, but never shortens the leg.
  auto* p = Tramo(En_Metros(0, 0), En_Metros(1000, 0), 2);
  r.Asigna_Tramo(p, 0);
  // Set by hand after attaching, so the length can differ from what the vertices measure.
  p->Longitud = 1200;
  EXPECT_NEAR(r.Distancia_Total(), 1200, 1e-3);
  p->Longitud = 900;
  // With 900 below the straight distance the leg falls back to the straight one, not to the
  // on-road 850: having a polyline puts the on-road length aside altogether.
  EXPECT_NEAR(r.Distancia_Total(), recta, 1e-6);
  // A polyline on the last waypoint belongs to no leg.
  r.Elem(0).Borra_Tramo();
  r.Asigna_Tramo(Tramo(En_Metros(0, 0), En_Metros(0, 5000), 5), 1);
  EXPECT_NEAR(r.Distancia_Total(), 850, 1e-3);
  // Emptying the route drops its on-road data.
  r.Vacia();
  EXPECT_EQ(r.Datos_OnRoad, nullptr);
}

TEST_F(Ruta, LegRangesAreClamped) {
  TRuta r(nullptr);
  for (int i = 0; i < 5; ++i) Anyade(r, "x", En_Metros(1000.0 * i, 0));
  // The end index is brought back to the last waypoint, so 3 to 100 measures just the leg from 3
  // to 4. A reversed range gives 0 and a negative start counts as 0.
  EXPECT_NEAR(r.Distancia_Tramo(3, 100), r.Distancia_Tramo(3, 4), 1e-9);
  EXPECT_NEAR(r.Distancia_Tramo(3, 100), 1000, 5);
  EXPECT_EQ(r.Distancia_Tramo(4, 2), 0);
  EXPECT_NEAR(r.Distancia_Tramo(-3, 2), r.Distancia_Hasta(2), 1e-9);
  EXPECT_NEAR(r.Distancia_Desde(1) + r.Distancia_Hasta(1), r.Distancia_Total(), 1e-6);
}

TEST_F(Ruta, AttachedLegStartsAtItsWaypointAndTakesTheRouteStyle) {
  TRuta r(nullptr);
  r.Color = TColorIG(0x123456);
  r.Ancho = 3;
  Anyade(r, "A", En_Metros(0, 0));
  Anyade(r, "B", En_Metros(1000, 0));
  // Starts 100 m away from A: A's position is put in front.
  auto* p = Tramo(En_Metros(100, 0), En_Metros(1000, 0), 3);
  r.Asigna_Tramo(p, 0);
  // The three given vertices plus A's position, which closes the 100 m gap and brings the length
  // back to about 1000.
  ASSERT_EQ(p->Num_Puntos(), 4);
  EXPECT_NEAR(p->Punto(0).Distancia(r.Elem(0).Coord, 1), 0, 1e-6);
  EXPECT_EQ(p->Tipo_Polilinea, POLIL_PK);
  EXPECT_EQ(p->Atributos->Color_Linea, 0x123456u);
  EXPECT_EQ(p->Atributos->Ancho_Pixels, 3);
  EXPECT_NEAR(p->Longitud, 1000, 5);
  // The call takes both a text and a number, and the field decides which counts: the colour is
  // read from "255", the width from 5.9, truncated to 5. Legs already attached must follow the
  // change.
  r.Asigna_Val_Campo_Texto(1204, "255", 0);
  r.Asigna_Val_Campo_Texto(1205, "", 5.9);
  EXPECT_EQ(r.Color.valor, 255u);
  EXPECT_EQ(p->Atributos->Color_Linea, 255u);
  EXPECT_EQ(p->Atributos->Ancho_Pixels, 5);
}

TEST_F(Ruta, FaiSettingGivesCylindersAndItsDistance) {
  TRuta r(nullptr);
  Anyade(r, "S", En_Metros(0, 0));
  Anyade(r, "T1", En_Metros(10000, 0));
  Anyade(r, "T2", En_Metros(0, 10000));
  Anyade(r, "F", En_Metros(0, 0));
  // Choosing this type also rewrites the radii: 2500 at both ends and 400 at the turnpoints.
  r.Asigna_Val_Campo_Texto(1207, "", 1);
  EXPECT_EQ(r.Tipo_Ruta, 1);
  const float radios[] = {2500, 400, 400, 2500};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Elem(i).Radio, radios[i]) << i;
  // Each leg loses the radius at both of its ends: 2500 + 400, then 400 + 400, then 400 + 2500,
  // which is 6600 in all.
  EXPECT_NEAR(r.Distancia_FAI(), r.Distancia_Total() - 2500 - 800 - 800 - 2500, 1e-6);
  TValCampo v;
  EXPECT_TRUE(r.Retorna_Val_Campo_Global(1207, v, true, false));
  EXPECT_EQ(v.Texto, "FAI Triangle");
  TCampos campos;
  r.Retorna_Lista_Campos(campos);
  EXPECT_EQ(campos.Num_Elems(), 13);
  // Setting it back keeps the radii.
  r.Asigna_Val_Campo_Texto(1207, "", 0);
  EXPECT_EQ(r.Elem(0).Radio, 2500.f);
  EXPECT_TRUE(r.Retorna_Val_Campo_Global(1207, v, true, false));
  EXPECT_EQ(v.Texto, "No FAI route");
  // An unknown field returns false but still fills in a text, so the return value is what tells a
  // caller whether the value is usable.
  EXPECT_FALSE(r.Retorna_Val_Campo_Global(999, v, true, false));
  EXPECT_EQ(v.Texto, "Internal Error");
}

TEST_F(Ruta, FaiTriangleKeepsStartAndFinishTogether) {
  TRuta r(nullptr);
  Anyade(r, "S", En_Metros(0, 0));
  Anyade(r, "T1", En_Metros(10000, 0));
  Anyade(r, "T2", En_Metros(0, 10000));
  Anyade(r, "F", En_Metros(0, 0));
  r.Marca_Modificado();  // remembers the start
  r.Asigna_Val_Campo_Texto(1207, "", 1);
  // The finish moved: the start follows it.
  r.Elem(3).Mueve_a(En_Metros(500, 500));
  EXPECT_NEAR(r.Elem(0).Coord.Distancia(En_Metros(500, 500), 1), 0, 0.01);
  // The start moved: the finish follows it.
  r.Elem(0).Mueve_a(En_Metros(-800, 0));
  EXPECT_NEAR(r.Elem(3).Coord.Distancia(En_Metros(-800, 0), 1), 0, 0.01);
}

TEST_F(Ruta, AltitudesSkipWaypointsWithoutOne) {
  TRuta r(nullptr);
  EXPECT_EQ(r.Altitud_Maxima(), 0);
  double mn = 0, mx = 0;
  // With no waypoints there is no range to give, so the call fails instead of returning zeros as a
  // result.
  EXPECT_FALSE(r.Rango_Campo(6, mn, mx, true, -1, -1));
  Anyade(r, "a", En_Metros(0, 0, -9999));
  Anyade(r, "b", En_Metros(100, 0, 500));
  Anyade(r, "c", En_Metros(200, 0, kSin_Altitud));
  Anyade(r, "d", En_Metros(300, 0, 800));
  Anyade(r, "e", En_Metros(400, 0, 700));
  EXPECT_EQ(r.Altitud_Maxima(), 800);
  EXPECT_EQ(r.Altitud_Minima(), 500);
  // Only climbs add up between valid altitudes: 500 to 800 gives 300, and the drop to 700 is not
  // subtracted.
  EXPECT_EQ(r.Desnivel_Acumulado(), 300);
  EXPECT_TRUE(r.Rango_Campo(6, mn, mx, true, -1, -1));
  EXPECT_EQ(mn, 500);
  EXPECT_EQ(mx, 800);
  TValCampo v;
  ASSERT_TRUE(r.Retorna_Val_Campo_Global(122, v, true, false));
  // Matches the last valid altitude less the first, 700 - 500; the waypoints without altitude are
  // passed over.
  EXPECT_EQ(v.Valor(), 200);
  ASSERT_TRUE(r.Retorna_Val_Campo_Global(123, v, true, false));
  EXPECT_EQ(v.Valor(), 300);
  EXPECT_FALSE(r.Rango_Campo(7, mn, mx, true, -1, -1));
}

TEST_F(Ruta, AreaSignFollowsTheTurningSense) {
  TRuta r(nullptr);
  Anyade(r, "a", En_Metros(0, 0));
  Anyade(r, "b", En_Metros(0, 1000));
  Anyade(r, "c", En_Metros(1000, 0));
  // Half of 1000 * 1000 on the grid, times the square of the UTM scale factor 0.9996: about
  // 499600.
  const double esperado = 500000 * 0.9996 * 0.9996;
  EXPECT_NEAR(r.Area(), esperado, 1);
  TValCampo v;
  r.Invierte_Ruta();
  // Going north and then back to the east side runs clockwise and gives a positive area. Reversing
  // the route flips the sign, while field 1203 still shows the size without it.
  EXPECT_NEAR(r.Area(), -esperado, 1);
  ASSERT_TRUE(r.Retorna_Val_Campo_Global(1203, v, true, false));
  EXPECT_NEAR(v.Valor(), esperado, 1);
}

TEST_F(Ruta, WaypointFields) {
  TRuta r(nullptr);
  Anyade(r, "a", En_Metros(0, 0, 1000.9f));
  Anyade(r, "b", En_Metros(1000, 0, 1000.2f));
  Anyade(r, "c", En_Metros(1000, 1000, 900));
  TValCampo v;
  // These fields describe the leg arriving at a waypoint, and the first one has none.
  EXPECT_FALSE(r.Retorna_Val_Campo_Baliza(0, 1301, v, true, false));
  EXPECT_FALSE(r.Retorna_Val_Campo_Baliza(0, 1303, v, true, false));
  ASSERT_TRUE(r.Retorna_Val_Campo_Baliza(1, 1307, v, true, false));
  EXPECT_EQ(v.Valor(), 0);  // 1000 and 1000 once truncated
  ASSERT_TRUE(r.Retorna_Val_Campo_Baliza(2, 1307, v, true, false));
  // The field is leg length divided by altitude change: about 1000 m over 900 - 1000 = -100 gives
  // roughly -10. An altitude change of 0 yields 0 instead of a division by zero.
  EXPECT_NEAR(v.Valor(), -r.Distancia_Tramo(1, 2) / 100, 1e-6);
  ASSERT_TRUE(r.Retorna_Val_Campo_Baliza(2, 1302, v, true, false));
  EXPECT_NEAR(v.Valor(), r.Distancia_Total(), 1e-6);
  // Returns false although the text is filled in with the position counted from 1: index 2 shows
  // as 3.
  EXPECT_FALSE(r.Retorna_Val_Campo_Baliza(2, 1304, v, true, false));
  EXPECT_EQ(v.Texto, "3");
  ASSERT_TRUE(r.Retorna_Val_Campo_Baliza(1, 1303, v, true, false));
  // Due east, in radians. The leg leaving this waypoint goes north, so the value can only be that
  // of the arriving leg. The tolerance leaves room for grid north differing from true north.
  EXPECT_NEAR(v.Valor(), M_PI / 2, 0.02);
  // Other fields are the waypoint's own.
  ASSERT_TRUE(r.Retorna_Val_Campo_Baliza(1, 701, v, true, false));
  EXPECT_EQ(v.Texto, "b");
}

TEST_F(Ruta, PointsCountWaypointsAndLegVertices) {
  TRuta r(nullptr);
  Anyade(r, "A", En_Metros(0, 0));
  Anyade(r, "B", En_Metros(900, 0));
  Anyade(r, "C", En_Metros(900, 900));
  auto* p = Tramo(En_Metros(0, 0), En_Metros(900, 0), 10);
  r.Asigna_Tramo(p, 0);
  // Three waypoints and ten vertices. Point 0 is A, 1 to 10 are the vertices of its leg, 11 is B
  // and 12 is C.
  EXPECT_EQ(r.Num_Puntos(), 13);
  int b = -1, lugar = -1;
  ASSERT_TRUE(r.Punto_A_Baliza(1, b, lugar));
  EXPECT_EQ(b, 0);
  // The place is 0 for the waypoint itself and counts its leg's vertices from 1.
  EXPECT_EQ(lugar, 1);
  ASSERT_TRUE(r.Punto_A_Baliza(11, b, lugar));
  EXPECT_EQ(b, 1);
  EXPECT_EQ(lugar, 0);
  EXPECT_FALSE(r.Punto_A_Baliza(13, b, lugar));
  EXPECT_STREQ(r.Nombre_Punto(11), "B");
  EXPECT_EQ(r.Nombre_Punto(5), nullptr);
  TValCampo v;
  ASSERT_TRUE(r.Retorna_Val_Campo_Punto(6, 4, v, true, false));
  EXPECT_EQ(v.Valor(), 103);  // vertex 3
  EXPECT_FALSE(r.Retorna_Val_Campo_Punto(1302, 4, v, true, false));
  // Distances along the leg polyline, then past it.
  EXPECT_NEAR(r.Distancia_Punto(10), 900, 5);
  // The last vertex lies on B, so stepping from the polyline to the waypoint adds no distance.
  EXPECT_NEAR(r.Distancia_Punto(11), r.Distancia_Punto(10), 1e-3);
  EXPECT_NEAR(r.Distancia_Punto(12), 1800, 10);
  EXPECT_EQ(r.Indice_Punto_Distancia(-1), 0);
  EXPECT_EQ(r.Indice_Punto_Distancia(1e9), 12);
  EXPECT_EQ(r.Indice_Punto_Distancia(150), 3);  // the first vertex past 150 m is vertex 2
  // B lies at 900 m and C at 1800 m. On a straight leg the answer is the waypoint it starts from,
  // unlike on a polyline, where it is the first vertex past the distance.
  EXPECT_EQ(r.Indice_Punto_Distancia(1000), 11);
  // All the distances in one pass are each point's own, legs and straight steps alike.
  std::vector<double> todas{-1.0};
  // The vector goes in with an old element, and the size check shows that it is replaced and not
  // appended to.
  r.Distancias_Puntos(todas);
  ASSERT_EQ(int(todas.size()), r.Num_Puntos());
  for (int i = 0; i < r.Num_Puntos(); ++i) EXPECT_DOUBLE_EQ(todas[size_t(i)], r.Distancia_Punto(i)) << i;
}

TEST_F(Ruta, NewRouteIsNamedInTheRoutesFolderWhenFirstMarked) {
  Usa("[Directorios]\nRutas=" + dir.Path() + "\n");
  TRuta r(nullptr);
  EXPECT_EQ(r.Tipo, TIPO_ELEM_RUTA);
  EXPECT_TRUE(r.Es_Nuevo());
  EXPECT_EQ(r.Color.valor, 0xFF0000u);
  EXPECT_TRUE(r.Fichero.Es_Vacio());
  Anyade(r, "A", En_Metros(0, 0));
  // The file name is still empty up to here; the first marking fills in the folder, the name and
  // the extension.
  r.Marca_Modificado();
  EXPECT_EQ(std::string(r.Fichero.Directorio().Texto()), dir.Path());
  EXPECT_TRUE(r.Fichero.Es_Extension("rte"));
  EXPECT_EQ(std::string(r.Fichero.Nombre().Texto()).rfind("Route", 0), 0u);
  EXPECT_TRUE(r.Esta_Modificado());
  r.Desmarca_Modificado();
  EXPECT_FALSE(r.Esta_Modificado());
  // A change in one waypoint is enough for the whole route to count as modified.
  r.Elem(0).Pon_Flag(FLAG_ELEM_MODIFICADO, true);
  EXPECT_TRUE(r.Esta_Modificado());
}

// ---------------------------------------------------------------------------
// Editing

TEST_F(Ruta, InsertingPointsAndNamingThem) {
  TRuta r(nullptr);
  DString error;
  int n = 5;
  // The index goes in as the point to insert after and comes out as the new waypoint's position.
  // On an empty route the 5 comes back as 0, and the waypoint is added even though the call
  // returns false.
  EXPECT_FALSE(r.Inserta_Punto(En_Metros(0, 0), n, nullptr, error));
  EXPECT_EQ(n, 0);
  ASSERT_EQ(r.Num_Balizas(), 1);
  EXPECT_EQ(r.Elem(0).Nombre_Baliza.Vista().substr(0, 1), "r");
  EXPECT_EQ(r.Elem(0).Simbolo, "Waypoint");
  n = 0;
  r.Inserta_Punto(En_Metros(100, 0), n, nullptr, error);
  n = 1;
  r.Inserta_Punto(En_Metros(200, 0), n, nullptr, error);
  ASSERT_EQ(r.Num_Balizas(), 3);
  n = 1;
  EXPECT_TRUE(r.Inserta_Punto(En_Metros(150, 0), n, nullptr, error));
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(r.Elem(2).Coord.Distancia(En_Metros(150, 0), 1), 0, 0.01);
  // Names taken by the route are never given again.
  r.Elem(0).Nombre_Baliza = "r900";
  for (int i = 0; i < r.Num_Balizas(); ++i)
    for (int j = i + 1; j < r.Num_Balizas(); ++j) EXPECT_NE(r.Elem(i).Nombre_Baliza, r.Elem(j).Nombre_Baliza);
  // A dropped waypoint is copied in, named when it has no name.
  TBaliza suelta(nullptr);
  suelta.Coord = En_Metros(5, 5);
  n = 3;
  // The dropped waypoint's own position, 5 m east and north, wins over the position passed with
  // the call.
  r.Inserta_Punto_Elemento(En_Metros(0, 0), n, &suelta, error);
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(r.Elem(4).Nombre_Baliza.Es_Vacia());
  EXPECT_NEAR(r.Elem(4).Coord.Distancia(En_Metros(5, 5), 1), 0, 0.01);
}

TEST_F(Ruta, MovingAndInsertingFromTheMapDropTheLegsTheyChange) {
  TRuta r(nullptr);
  for (int i = 0; i < 4; ++i) Anyade(r, std::to_string(i).c_str(), En_Metros(1000.0 * i, 0));
  for (int i = 0; i < 3; ++i) r.Asigna_Tramo(Tramo(r.Elem(i).Coord, r.Elem(i + 1).Coord, 3), i);
  int n = 2;
  // The last argument selects moving. Waypoint 2 is the end of leg 1 and the start of leg 2, so
  // both lose their polylines, while leg 0 touches neither end and keeps its own.
  r.Edita_Baliza(nullptr, n, En_Metros(2000, 300), nullptr, true);
  EXPECT_NE(r.Elem(0).Tramo, nullptr);
  EXPECT_EQ(r.Elem(1).Tramo, nullptr);
  EXPECT_EQ(r.Elem(2).Tramo, nullptr);
  // Inserting after waypoint 0 splits its leg.
  n = 0;
  r.Edita_Baliza(nullptr, n, En_Metros(500, 0), nullptr, false);
  EXPECT_EQ(r.Num_Balizas(), 5);
  EXPECT_EQ(n, 0);  // index 0 with two or more waypoints puts it in front
  EXPECT_EQ(r.Elem(1).Nombre_Baliza, "0");
  // The first insertion shifted waypoint "0" to index 1, so this one goes in behind it and cuts
  // the leg that "0" still carried.
  n = 1;
  r.Edita_Baliza(nullptr, n, En_Metros(700, 0), nullptr, false);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(r.Elem(1).Tramo, nullptr);
}

TEST_F(Ruta, ReversingAndExchangingKeepDetailedLegsOnTheirPairs) {
  TRuta r(nullptr);
  Anyade(r, "A", En_Metros(0, 0));
  Anyade(r, "B", En_Metros(1000, 0));
  Anyade(r, "C", En_Metros(2000, 0));
  auto* p = Tramo(r.Elem(0).Coord, r.Elem(1).Coord, 4);
  r.Asigna_Tramo(p, 0);
  const TPuntoCoord primero = p->Punto(0);
  // The polyline joins A and B, so in the order C, B, A it has to pass from A to B, the new start
  // of that leg. Its vertices are reversed as well, which puts the old first vertex at index 3.
  r.Invierte_Ruta();
  EXPECT_EQ(Nombres(r), "C,B,A,");
  EXPECT_EQ(r.Elem(1).Tramo, p);
  EXPECT_EQ(r.Elem(2).Tramo, nullptr);
  EXPECT_NEAR(p->Punto(3).Distancia(primero, 1), 0, 1e-6);

  TRuta q(nullptr);
  for (const char* c : {"A", "B", "C", "D"}) Anyade(q, c, En_Metros(1000.0 * q.Num_Balizas(), 0));
  TPolilineaCoords* tramos[3];
  for (int i = 0; i < 3; ++i) {
    tramos[i] = Tramo(q.Elem(i).Coord, q.Elem(i + 1).Coord, 3);
    q.Asigna_Tramo(tramos[i], i);
  }
  // Exchanging neighbours breaks legs A-B and C-D but keeps the pair B-C, whose polyline now sits
  // on C. In the calls here the result is the larger of the two indices.
  EXPECT_EQ(q.Permuta_Balizas(1, 2), 2);
  EXPECT_EQ(Nombres(q), "A,C,B,D,");
  EXPECT_EQ(q.Elem(0).Tramo, nullptr);
  EXPECT_EQ(q.Elem(1).Tramo, tramos[1]);  // leg C-B
  EXPECT_EQ(q.Elem(2).Tramo, nullptr);
  EXPECT_EQ(q.Permuta_Balizas(3, 3), 3);
  EXPECT_EQ(Nombres(q), "A,C,B,D,");
  // Far apart: every leg touching them becomes straight; C-B is untouched.
  q.Asigna_Tramo(Tramo(q.Elem(2).Coord, q.Elem(3).Coord, 3), 2);
  EXPECT_EQ(q.Permuta_Balizas(3, 0), 3);
  EXPECT_EQ(Nombres(q), "D,C,B,A,");
  EXPECT_EQ(q.Elem(0).Tramo, nullptr);
  EXPECT_EQ(q.Elem(1).Tramo, tramos[1]);
  EXPECT_EQ(q.Elem(2).Tramo, nullptr);
}

TEST_F(Ruta, DeletingAWaypointStraightensTheLegIntoIt) {
  TRuta r(nullptr);
  for (int i = 0; i < 3; ++i) Anyade(r, "x", En_Metros(1000.0 * i, 0));
  for (int i = 0; i < 2; ++i) r.Asigna_Tramo(Tramo(r.Elem(i).Coord, r.Elem(i + 1).Coord, 3), i);
  // The polyline into the deleted waypoint no longer ends at a waypoint, so waypoint 0 must drop
  // it and go straight to the next one.
  r.Borra_Baliza(1);
  EXPECT_EQ(r.Num_Balizas(), 2);
  EXPECT_EQ(r.Elem(0).Tramo, nullptr);
}

TEST_F(Ruta, NearestLegInsertion) {
  TRuta r(nullptr);
  Anyade(r, "A", En_Metros(0, 0));
  Anyade(r, "B", En_Metros(1000, 0));
  Anyade(r, "C", En_Metros(1000, 1000));
  // Too far from both legs, so nothing is inserted. The next position lies 10 m from leg B-C but
  // 400 m from A-B, so the waypoint goes in at index 2, between B and C.
  EXPECT_FALSE(r.Inserta_Baliza_En_Tramo(En_Metros(3000, 3000)));
  ASSERT_TRUE(r.Inserta_Baliza_En_Tramo(En_Metros(990, 400)));
  EXPECT_EQ(r.Num_Balizas(), 4);
  EXPECT_NEAR(r.Elem(2).Coord.Distancia(En_Metros(990, 400), 1), 0, 0.01);
  EXPECT_EQ(r.Elem(3).Nombre_Baliza, "C");
}

TEST_F(Ruta, DroppedRoutesAndCopies) {
  TRuta r(nullptr);
  Anyade(r, "a", En_Metros(0, 0));
  Anyade(r, "b", En_Metros(10, 0));
  auto* otra = new TRuta(nullptr);
  for (const char* c : {"c", "d", "e", "f"}) Anyade(*otra, c, En_Metros(0, 10));
  EXPECT_TRUE(r.Acepta_Elemento(otra, true));
  EXPECT_FALSE(r.Acepta_Elemento(otra, false));
  // The waypoints are added at the end, not after index 0, and otra must not be used after this
  // call.
  EXPECT_EQ(r.Anyade_Elemento(otra, 0), 1);  // deletes the dropped route
  EXPECT_EQ(Nombres(r), "a,b,c,d,e,f,");

  TRuta copia(nullptr);
  copia.Tipo_Ruta = 1;
  r.Num_Ruta_GPS = 7;
  r.Asigna_Tramo(Tramo(r.Elem(0).Coord, r.Elem(1).Coord, 3), 0);
  // Copies the waypoints, the GPS number and the file name, but not the detailed leg; the target
  // also keeps the route type it already had.
  ASSERT_TRUE(r.Copia_En(TIPO_ELEM_RUTA, &copia));
  EXPECT_EQ(Nombres(copia), "a,b,c,d,e,f,");
  EXPECT_EQ(copia.Num_Ruta_GPS, 7);
  EXPECT_EQ(copia.Fichero.Cadena, r.Fichero.Cadena);
  EXPECT_EQ(copia.Elem(0).Tramo, nullptr);
  EXPECT_EQ(copia.Tipo_Ruta, 1);
  EXPECT_FALSE(r.Copia_En(TIPO_ELEM_BALIZAS, &copia));
}

TEST_F(Ruta, ContextMenu) {
  TRuta r(nullptr);
  TVectorComandas sin, con;
  r.Crea_Menu_Contextual(sin, 0);
  r.Crea_Menu_Contextual(con, 1);
  EXPECT_EQ(sin.Comanda_Defecto(), 850);
  EXPECT_EQ(sin.Indice_Comanda(123), -1);
  EXPECT_GE(con.Indice_Comanda(123), 0);
  // Looks one level down, inside the submenus, since command 856 sits in one of them and not
  // directly in the menu.
  auto tiene_856 = [](TVectorComandas& m) {
    for (int i = 0; i < m.Num_Elems(); ++i)
      if (m.Elem(i).Submenu && m.Elem(i).Submenu->Indice_Comanda(856) >= 0) return true;
    return false;
  };
  EXPECT_TRUE(tiene_856(sin));
  EXPECT_FALSE(tiene_856(con));
}

}  // namespace
