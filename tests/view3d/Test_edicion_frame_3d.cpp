// Picking and editing in the 3D view without a window: what a window point
// selects and in which order, the 20-pixel radius and its ties, points
// behind the eye, the waypoint moves through the camera's ray (horizontal,
// vertical, a ray parallel to the plane or the plumb line) with their undo
// step, new waypoints and route points, the commands at the press point and
// the colour-by-field entry checked, over a viewer in UTM 31.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../view/Visor_util.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Edicion_frame_3d.h"
#include "Frame_3d_comandas.h"
#include "Proy_utm.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

constexpr double kPi_E3 = 3.141592653589793;

// Builds a coordinate from metres east and north of the test map's reference point, which
// Pantalla_Plana takes as (430000, 4600000). The altitude is set afterwards, so it is exactly the
// one given.
TPuntoCoord Metros(double este, double norte, float altitud = 0) {
  TPuntoCoord c = mapa_test::En_Metros(este, norte);
  c.Altitud = altitud;
  return c;
}

// Joins the viewer, the 3D context, the camera, the frame's core and the editor without any
// window. Tests choose either Pantalla_Plana, for exact pixel distances, or Camara, for real rays,
// and then drive the editor directly.
class Edicion3D : public visor_test::Entorno {
 protected:
  // The base set-up runs first and the configuration values are written over it afterwards. Both
  // projections of the context point at the same utm member, so view and model coordinates agree.
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Space_3D_Enabled.Set_Valor(false);
    config->Modo_Pintar_Track_Suelo_3D.Set_Valor(0);
    utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    utm.Asigna_Zona(TZonaUTM(31, 'T'));
    dc.Proyeccion_Vista = &utm;
    dc.Proyeccion_Modelo = &utm;
    // The ground is level at 0 everywhere, so no relief disturbs the expected altitudes.
    camara.Altura_Terreno = [](const TPuntoCoord&, double) { return 0.0; };
    n.Visor = &visor;
    // Commands passed on to the host are only recorded, so tests can compare the exact list of
    // ids.
    e.Comanda_Host = [this](int id) { host.push_back(id); };
    e.Repinta = [this] { ++repintados; };
  }

  // A flat projection for the searches: 10 m a pixel, (0, 0) at pixel (250, 200).
  void Pantalla_Plana() {
    n.Proyecta_Pantalla = [this](const TPuntoCoord& c, vector2D& w) {
      vector3D p;
      utm.Grados_a_Proyeccion(c, p, -1);
      // Window y grows downwards, so the northing is subtracted. A point 105 m east and 35 m north
      // of the reference shows at (260.5, 196.5).
      w = vector2D(250 + (p.x - 430000) / 10, 200 - (p.y - 4600000) / 10);
    };
  }
  // A perspective camera `distancia` metres from the target, 500 x 400 pixels.
  void Camara(const TPuntoCoord& objetivo, double inclinacion, double distancia = 2000) {
    dc.Rect_Ventana = TRectIG(0, 0, 500, 400);
    dc.Ancho_Ventana = 500;
    dc.Alto_Ventana = 400;
    dc.Modo_Perspectiva();
    dc.Objetivo = objetivo;
    dc.Inclinacion = inclinacion;
    // The heading is not zero, so east and north do not line up with the window's axes and a
    // mix-up of axes would show in the results.
    dc.Rumbo = 0.3;
    dc.Distancia = distancia;
    dc.Plano_Cercano = 1;
    dc.Plano_Lejano = 100000;
    // A failed assertion leaves only this helper, not the calling test, and pr then keeps its
    // earlier matrices.
    ASSERT_TRUE(dc.Calcula_Matriz_Vista());
    dc.Calcula_Matriz_Proyeccion();
    // Must come after both matrices are computed, since the projector is filled from the context.
    pr.Desde_Contexto(dc);
  }
  // Gives the window position of a coordinate through the same camera that the editor uses. Camara
  // must have run first. The result has decimals, which callers drop when they pass it as a mouse
  // position.
  vector2D Pixel(const TPuntoCoord& c) {
    vector3D p;
    EXPECT_TRUE(dc.Coord_a_3D(c, p));
    vector2D w(0, 0);
    EXPECT_TRUE(pr.Proyecta(p, w));
    return w;
  }
  // Adds a visible route at the end of the viewer's list. The route is created with new and handed
  // to visor.Rutas; nothing in the tests deletes it directly.
  TRuta& Ruta(std::initializer_list<TPuntoCoord> puntos) {
    auto* r = new TRuta(nullptr);
    for (const TPuntoCoord& c : puntos) r->Anyade_Baliza(c, nullptr);
    visor.Rutas.Anyade_Ruta(r, -1);
    return *r;
  }
  // The free name is assigned before the insertion, so the waypoint enters the active list already
  // named.
  TBaliza& Baliza(const TPuntoCoord& c) {
    TBalizas& lista = visor.Balizas_Activas();
    auto* b = new TBaliza(nullptr);
    b->Coord = c;
    lista.Asigna_Nombre_Libre(*b, nullptr);
    lista.Inserta_Baliza(b, -1, true);
    return *b;
  }
  // Inserts the points one after another at index -1, which appends them, and computes the limits
  // once all of them are in. The track then goes into the viewer's list.
  TVolGPS& Track(std::initializer_list<TPuntoCoord> puntos) {
    auto* t = new TVolGPS(nullptr);
    for (const TPuntoCoord& c : puntos) {
      auto* p = new TPuntVol();
      p->Coord = c;
      t->Inserta_Punto(p, -1, false);
    }
    t->Calcula_Limites();
    visor.Vuelos.Anyade_Track(t, -1);
    return *t;
  }
  double Metros_Entre(const TPuntoCoord& a, const TPuntoCoord& b) { return a.Distancia(b, 3); }

  mapa_test::Mapa mapa{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&mapa};
  TProyeccion utm;
  // The order of these members matters: the camera holds the context, the core holds both, and the
  // editor holds all three, so each must be constructed after the ones it refers to.
  IDC_3D_Coords dc;
  TCamara_Frame_3D camara{dc};
  TNucleo_Frame_3D n{dc, camara};
  TEdicion_Frame_3D e{dc, camara, n};
  TProyector_3D pr;
  std::vector<int> host;
  int repintados = 0;
};

// ---------------------------------------------------------------------------
TEST(Proyector3D, RoundTripsTheWindowAndRefusesPointsBehindTheEye) {
  // A camera at the origin looking down -z: 90 degrees of field, 200 x 100 pixels.
  const double mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double n = 1, f = 100, a = 2.0;
  // The matrix is stored by columns. The -1 makes the homogeneous w equal to -z, so points in
  // front of the eye have a positive w, and those at or behind it have zero or a negative one.
  const double pr[16] = {1 / a, 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
  const int vista[4] = {0, 0, 200, 100};
  TProyector_3D p;
  vector2D w(0, 0);
  // Before any matrices are given the projector refuses every point, rather than returning a
  // position from unset data.
  EXPECT_FALSE(p.Proyecta(vector3D(0, 0, -5), w));
  p.Pon_Matrices(mv, pr, vista, 100);
  ASSERT_TRUE(p.Proyecta(vector3D(0, 0, -5), w));
  EXPECT_NEAR(w.x, 100, 1e-9);
  EXPECT_NEAR(w.y, 50, 1e-9);
  // 45 degrees up is the top edge; y grows downwards.
  ASSERT_TRUE(p.Proyecta(vector3D(0, 5, -5), w));
  EXPECT_NEAR(w.y, 0, 1e-9);
  // With an aspect of 2, x = 10 at depth 5 gives 10 / 2 / 5 = 1, the right edge of the window.
  ASSERT_TRUE(p.Proyecta(vector3D(10, 0, -5), w));
  EXPECT_NEAR(w.x, 200, 1e-9);
  // Behind the eye: its mirror image would fall in the window.
  EXPECT_FALSE(p.Proyecta(vector3D(0, 0, 5), w));
  // A point at the eye itself has w = 0, so there is no quotient to take and it must be refused
  // too.
  EXPECT_FALSE(p.Proyecta(vector3D(0, 0, 0), w));
  // The near plane is depth 0, the far plane depth 1.
  vector3D q;
  // Pixel (150, 25) is half way from the centre to the right and top edges. On the near plane, at
  // distance 1, that is x = 0.5 * 2 = 1 and y = 0.5.
  ASSERT_TRUE(p.Desproyecta(vector3D(150, 25, 0), q));
  EXPECT_NEAR(q.z, -1, 1e-9);
  EXPECT_NEAR(q.x, 1, 1e-9);
  EXPECT_NEAR(q.y, 0.5, 1e-9);
  ASSERT_TRUE(p.Desproyecta(vector3D(150, 25, 1), q));
  EXPECT_NEAR(q.z, -100, 1e-6);
}

TEST(Proyector3D, RayMeetingsAndParallelRays) {
  vector3D p;
  // A ray down through (3, 4) meets the plane z = 10.
  ASSERT_TRUE(Corte_Rayo_Plano(vector3D(3, 4, 100), vector3D(3, 4, 50), vector3D(0, 0, 10), vector3D(0, 0, 5), p));
  // The ray is given by two points, 100 and 50 high, and the meeting at 10 lies beyond the second,
  // so it is treated as a line and not as a segment. The plane's normal has length 5, so it need
  // not be a unit vector.
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(p.z, 10, 1e-12);
  // Both points of this ray are 20 high, so it never meets the level plane at 10 and the function
  // reports failure.
  EXPECT_FALSE(Corte_Rayo_Plano(vector3D(0, 0, 20), vector3D(1, 1, 20), vector3D(0, 0, 10), vector3D(0, 0, 1), p));
  // The plumb line through (5, 0) and a level ray along y at height 7.
  ASSERT_TRUE(
      Punto_Recta_Cercano_Rayo(vector3D(0, -10, 7), vector3D(0, 10, 7), vector3D(5, 0, 0), vector3D(0, 0, 1000), p));
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.z, 7, 1e-9);
  // A vertical ray keeps the same distance from the plumb line all along, so no single nearest
  // point exists.
  EXPECT_FALSE(
      Punto_Recta_Cercano_Rayo(vector3D(1, 1, 0), vector3D(1, 1, 9), vector3D(5, 0, 0), vector3D(0, 0, 1000), p));
}

TEST(Proyector3D, TheColourEntryOfTheValueIsCheckedElseTheNoFieldEntry) {
  const std::vector<int> campos = {-1, 3, 6, 10};
  // The result is a position in the list and not the value: 6 is the third entry, so 2. A value
  // that is missing falls back to the position of -1, and an empty list gives -1.
  EXPECT_EQ(Indice_Marca_Colorear(campos, 6), 2);
  EXPECT_EQ(Indice_Marca_Colorear(campos, -1), 0);
  EXPECT_EQ(Indice_Marca_Colorear(campos, 999), 0);
  EXPECT_EQ(Indice_Marca_Colorear({}, 999), -1);
}

// ---------------------------------------------------------------------------
TEST_F(Edicion3D, OfTwoRoutePointsAtEqualDistanceTheFirstFoundWins) {
  Pantalla_Plana();
  // Pixels (3.5, 4.5), (-4.5, -3.5) and (4.5, 3.5) from (250, 200): each 7
  // away once truncated.
  TRuta& a = Ruta({Metros(500, 500), Metros(35, -45), Metros(-45, 35)});
  TRuta& b = Ruta({Metros(45, 35)});
  const TEdicion_Frame_3D::TPuntoRuta r = e.Busca_Punto_Ruta(250, 200);
  // The distance is the sum of the horizontal and vertical offsets, each truncated to a whole
  // number: 3.5 and 4.5 give 3 + 4 = 7. A tie keeps the candidate found earlier.
  EXPECT_EQ(r.Distancia, 7.0);
  EXPECT_EQ(r.Ruta, visor.Rutas.Primer_Indice());
  // Indices count from Primer_Indice. The route's first point is 50 pixels away on each axis, so
  // the second one wins.
  EXPECT_EQ(r.Punto, a.Primer_Indice() + 1);
  // Raised 10 m above the ground for the search and the marker.
  EXPECT_FLOAT_EQ(r.Coord.Altitud, 10.0f);
  ASSERT_TRUE(e.Selecciona_Punto(250, 200));
  EXPECT_EQ(visor.Activo(), &a);
  EXPECT_EQ(visor.Punto_Activo, a.Primer_Indice() + 1);
  // A hidden route is not looked at.
  a.Pon_Flag(FLAG_ELEM_VISIBLE, false);
  // Hiding a route does not renumber the others: the second route keeps the index after the first.
  EXPECT_EQ(e.Busca_Punto_Ruta(250, 200).Ruta, visor.Rutas.Primer_Indice() + 1);
  (void)b;
  visor.Rutas.Vacia();
  EXPECT_EQ(e.Busca_Punto_Ruta(250, 200).Distancia, -1.0);
}

TEST_F(Edicion3D, RoutePointsThenWaypointsThenTrackPointsThenTheGroundWithin20Pixels) {
  Pantalla_Plana();
  struct Caso {
    const char* nombre;
    double ruta, baliza, track;  // pixel distance of each item, < 0 none
    int esperado;                // 0 route, 1 waypoint, 2 track, 3 ground
  };
  // The kind of item decides before the distance: a route point at 19 beats a waypoint at 1 and a
  // track point at 0. The radius is exclusive, so 19 is accepted and 20 is not.
  const Caso casos[] = {
      {"route point first", 19, 1, 0, 0},        {"20 pixels is too far", 20, 5, 0, 1},
      {"waypoint before track", -1, 19, 0, 1},  {"track point", 25, 20, 19, 2},
      {"nothing near: the ground", 30, 40, 50, 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The items of the previous case are dropped, so each case sees only its own.
    visor.Rutas.Vacia();
    visor.Vuelos.Vacia();
    visor.Balizas_Activas().Vacia();
    // Each item sits the given pixels (and a half) to the right of (250, 200).
    TRuta* r = c.ruta >= 0 ? &Ruta({Metros(10 * c.ruta + 5, 0)}) : nullptr;
    TBaliza* b = c.baliza >= 0 ? &Baliza(Metros(10 * c.baliza + 5, 0)) : nullptr;
    // The track's first point lies 90 pixels to the left, out of reach, so the check for index 1
    // proves that the point was chosen and not just the track.
    TVolGPS* t = c.track >= 0 ? &Track({Metros(-900, 0), Metros(10 * c.track + 5, 0)}) : nullptr;
    const TPuntoCoord suelo = Metros(1, 2, 3);
    // The lambda refers to the suelo of this pass, so it must not be called after the pass ends.
    // The next pass replaces it, and it is cleared after the loop before the next selection.
    e.Terreno_Pixel = [&](int x, int y, TPuntoCoord& s) {
      EXPECT_EQ(x, 250);
      EXPECT_EQ(y, 200);
      s = suelo;
      return true;
    };
    ASSERT_TRUE(e.Selecciona_Punto(250, 200));
    // Indexed by the expected kind. The ground case maps to a null pointer, because picking the
    // ground leaves no element active and only sets Posicion_Nuevo.
    TElementoGPS* esperado[] = {r, b, t, nullptr};
    EXPECT_EQ(visor.Activo(), esperado[c.esperado]);
    if (c.esperado == 2) EXPECT_EQ(visor.Punto_Activo, 1);
    if (c.esperado == 1) EXPECT_EQ(visor.Punto_Activo, -1);
    if (c.esperado == 3) EXPECT_EQ(Metros_Entre(e.Posicion_Nuevo, suelo), 0.0);
  }
  // Empty sky: nothing under the point selects nothing.
  visor.Set_Polilinea_Editada(&visor.Vuelos.Track(visor.Vuelos.Primer_Indice()));
  // The items of the last case are still there, but 30 or more pixels away. With no ground
  // function either, the selection fails and the element that was active stays active.
  e.Terreno_Pixel = nullptr;
  EXPECT_FALSE(e.Selecciona_Punto(250, 200));
  EXPECT_EQ(visor.Activo(), &visor.Vuelos.Track(visor.Vuelos.Primer_Indice()));
}

TEST_F(Edicion3D, AWaypointBehindTheEyeIsNotPickedThroughItsMirrorImage) {
  const TPuntoCoord objetivo = Metros(0, 0, 100);
  Camara(objetivo, -0.6);
  TPuntoCoord ojo;
  ASSERT_TRUE(dc.Posicion_Camara(ojo));
  vector3D o, t;
  utm.Grados_a_Proyeccion(ojo, o, -1);
  utm.Grados_a_Proyeccion(objetivo, t, -1);
  TPuntoCoord detras;
  // Twice the eye minus the target is the target mirrored through the eye: as far behind the
  // camera as the target is in front. Dividing by a negative w without a check would show it at
  // the centre, (250, 200).
  ASSERT_TRUE(utm.Proyeccion_a_Grados(o * 2 - t, detras, -1));
  TBaliza& b = Baliza(detras);
  // Terreno_Pixel is not set in this test, so no ground hit can hide the result and the selection
  // must fail.
  ASSERT_TRUE(e.Selecciona_Punto(250, 200) == false);
  EXPECT_EQ(visor.Activo(), nullptr);
  // The same waypoint at the target is found.
  b.Coord = objetivo;
  ASSERT_TRUE(e.Selecciona_Punto(250, 200));
  EXPECT_EQ(visor.Activo(), &b);
  // The search's own projection was put back.
  EXPECT_FALSE(n.Proyecta_Pantalla);
}

// ---------------------------------------------------------------------------
TEST_F(Edicion3D, AHorizontalMoveFollowsTheRayOverTheWaypointsLevelAndUndoes) {
  const TPuntoCoord w = Metros(0, 0, 100);
  TBaliza& b = Baliza(w);
  // The waypoint is fetched again by index after the move and after the undo, so those checks read
  // what the viewer's list holds.
  const int indice = visor.Balizas_Activas().Primer_Indice();
  visor.Set_Polilinea_Editada(&b);
  Camara(w, -0.6);
  e.Empieza_Mover_Waypoint(false);
  ASSERT_EQ(e.Modo_Mover, 1);
  ASSERT_EQ(e.Baliza_Movida(), &b);
  // Where a point 300 m east at the same altitude shows.
  const TPuntoCoord destino = Metros(300, 0, 100);
  // The position is truncated to whole pixels below, and a pixel covers some metres at this
  // distance, hence the tolerance of 6 m on the ground.
  const vector2D p = Pixel(destino);
  // With false as the last argument the call is a preview: it updates Coord_Nueva and leaves the
  // waypoint where it was.
  e.Mueve_Waypoint(int(p.x), int(p.y), false);
  EXPECT_LT(Metros_Entre(e.Coord_Nueva, destino), 6.0);
  EXPECT_NEAR(e.Coord_Nueva.Altitud, 100, 0.5);
  EXPECT_EQ(Metros_Entre(b.Coord, w), 0.0);  // not yet
  const int pasos = visor.Undo_Elementos.Num_Pasos();
  // The last argument true ends the move: the coordinate is written to the waypoint, the mode
  // returns to 0, and the whole drag becomes a single undo step.
  e.Mueve_Waypoint(int(p.x), int(p.y), true);
  EXPECT_EQ(e.Modo_Mover, 0);
  EXPECT_EQ(e.Baliza_Movida(), nullptr);
  // The viewer's own waypoint moved, marked modified, with one undo step.
  TBaliza& movida = visor.Balizas_Activas().Elem(indice);
  EXPECT_LT(Metros_Entre(movida.Coord, destino), 6.0);
  EXPECT_TRUE(movida.Tiene_Flag(FLAG_ELEM_MODIFICADO));
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos + 1);
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_LT(Metros_Entre(visor.Balizas_Activas().Elem(indice).Coord, w), 0.01);
  EXPECT_NEAR(visor.Balizas_Activas().Elem(indice).Coord.Altitud, 100, 1e-3);
}

TEST_F(Edicion3D, AVerticalMoveChangesOnlyTheAltitude) {
  const TPuntoCoord w = Metros(0, 0, 100);
  TBaliza& b = Baliza(w);
  visor.Set_Polilinea_Editada(&b);
  Camara(w, -0.4);
  e.Empieza_Mover_Waypoint(true);
  ASSERT_EQ(e.Modo_Mover, 2);
  // The target pixel is that of a point 300 m straight above the waypoint, so the ray passes close
  // to the plumb line at an altitude of 400.
  const vector2D p = Pixel(Metros(0, 0, 400));
  e.Mueve_Waypoint(int(p.x), int(p.y), true);
  EXPECT_NEAR(b.Coord.Altitud, 400, 8.0);
  // Compared exactly: a vertical move must not pass latitude and longitude through a conversion
  // that would change their last digits.
  EXPECT_EQ(b.Coord.Latitud, w.Latitud);
  EXPECT_EQ(b.Coord.Longitud, w.Longitud);
}

TEST_F(Edicion3D, ARayParallelToThePlaneOrThePlumbLineKeepsTheLastValidPosition) {
  const TPuntoCoord w = Metros(0, 0, 100);
  TBaliza& b = Baliza(w);
  visor.Set_Polilinea_Editada(&b);
  struct Caso {
    const char* nombre;
    bool vertical;
    double inclinacion;  // of the camera whose centre ray is parallel
  };
  // At pitch 0 the ray through the window's centre is level and never meets the waypoint's plane.
  // At -90 degrees it runs along the vertical and has no single nearest point on the plumb line.
  const Caso casos[] = {{"level ray, horizontal move", false, 0.0}, {"plumb ray, vertical move", true, -kPi_E3 / 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    b.Coord = w;
    Camara(w, -0.5);
    e.Empieza_Mover_Waypoint(c.vertical);
    const vector2D p = Pixel(c.vertical ? Metros(0, 0, 250) : Metros(200, 100, 100));
    e.Mueve_Waypoint(int(p.x), int(p.y), false);
    const TPuntoCoord valida = e.Coord_Nueva;
    // Makes sure that the preview really left the starting point, by 150 m of altitude or about
    // 224 m across. Otherwise keeping the last position could not be told from going back to w.
    ASSERT_GT(std::fabs(valida.Altitud - 100) + Metros_Entre(valida, w), 50.0);
    // The camera changes while the move is in progress, and the next call uses the centre pixel,
    // whose ray is now parallel. The final position must then be the last preview.
    Camara(w, c.inclinacion);
    e.Mueve_Waypoint(250, 200, true);
    EXPECT_EQ(b.Coord.Latitud, valida.Latitud);
    EXPECT_EQ(b.Coord.Longitud, valida.Longitud);
    EXPECT_EQ(b.Coord.Altitud, valida.Altitud);
    EXPECT_TRUE(std::isfinite(b.Coord.Altitud));
  }
}

TEST_F(Edicion3D, AWaypointDeletedDuringTheMoveEndsIt) {
  TBaliza& b = Baliza(Metros(0, 0, 100));
  visor.Set_Polilinea_Editada(&b);
  Camara(b.Coord, -0.6);
  e.Empieza_Mover_Waypoint(false);
  // The reference b must not be used from here on. The editor has to notice that its waypoint is
  // gone and end the move without writing to it.
  visor.Balizas_Activas().Vacia();
  e.Mueve_Waypoint(250, 250, true);
  EXPECT_EQ(e.Modo_Mover, 0);
}

// ---------------------------------------------------------------------------
TEST_F(Edicion3D, ANewWaypointGoesOnTheGroundUnderThePressPoint) {
  e.Pulsacion = TPointIG{120, 130};
  const TPuntoCoord suelo = Metros(50, 60, 321);
  e.Terreno_Pixel = [&](int x, int y, TPuntoCoord& s) {
    // Ground exists only at the press point, so the command succeeds only if it asks for exactly
    // that pixel.
    if (x != 120 || y != 130) return false;
    s = suelo;
    return true;
  };
  const int pasos = visor.Undo_Elementos.Num_Pasos();
  // Command 450 creates the waypoint, names it, makes it active, records one undo step and asks
  // the host for command 151.
  ASSERT_TRUE(e.Ejecuta_Comanda(450));
  TBalizas& lista = visor.Balizas_Activas();
  ASSERT_EQ(lista.Num_Balizas(), 1);
  TBaliza& b = lista.Elem(lista.Primer_Indice());
  EXPECT_EQ(Metros_Entre(b.Coord, suelo), 0.0);
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 321.0f);
  DString nombre;
  b.Nombre(nombre);
  EXPECT_FALSE(nombre.Es_Vacia());
  EXPECT_EQ(visor.Activo(), &b);
  EXPECT_EQ(host, std::vector<int>{151});
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos + 1);
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(visor.Balizas_Activas().Num_Balizas(), 0);
  // No ground under the press point: nothing.
  e.Pulsacion = TPointIG{TEdicion_Frame_3D::Sin_Pulsacion, 0};
  ASSERT_TRUE(e.Ejecuta_Comanda(450));
  EXPECT_EQ(visor.Balizas_Activas().Num_Balizas(), 0);
}

TEST_F(Edicion3D, ARoutePointDropsOnTheGroundOrOnAWaypointNearIt) {
  Pantalla_Plana();
  TRuta& r = Ruta({Metros(0, 0), Metros(1000, 0)});
  visor.Set_Polilinea_Editada(&r);
  // The new point goes in after the active one, so with the first point active it becomes the
  // second of three.
  visor.Punto_Activo = r.Primer_Indice();
  TBaliza& cerca = Baliza(Metros(-1495, 495, 77));  // pixel (100.5, 150.5)
  TPuntoCoord suelo = Metros(300, 300, 12);
  e.Terreno_Pixel = [&](int, int, TPuntoCoord& s) {
    s = suelo;
    return true;
  };
  e.Arrastre_Ruta = true;
  // Pixel (400, 400) is far from the waypoint, so the ground position is used. The call also makes
  // the new point active and clears the drag and the press point.
  e.Mueve_Punto_Ruta(400, 400);
  ASSERT_EQ(r.Num_Balizas(), 3);
  EXPECT_EQ(visor.Punto_Activo, r.Primer_Indice() + 1);
  EXPECT_EQ(Metros_Entre(r.Elem(r.Primer_Indice() + 1).Coord, suelo), 0.0);
  EXPECT_FALSE(e.Arrastre_Ruta);
  EXPECT_EQ(e.Pulsacion.x, TEdicion_Frame_3D::Sin_Pulsacion);
  // The camera looks at the new point.
  EXPECT_EQ(camara.Seguido, &r.Elem(r.Primer_Indice() + 1));
  // Within 20 pixels of a waypoint the route takes a copy of it.
  e.Mueve_Punto_Ruta(110, 155);
  ASSERT_EQ(r.Num_Balizas(), 4);
  EXPECT_EQ(Metros_Entre(r.Elem(visor.Punto_Activo).Coord, cerca.Coord), 0.0);
  EXPECT_FLOAT_EQ(r.Elem(visor.Punto_Activo).Coord.Altitud, 77.0f);
}

TEST_F(Edicion3D, TrackPointEditAnswersCancelledWithoutTheDialog) {
  TVolGPS& t = Track({Metros(0, 0), Metros(10, 0)});
  // Cleared first, so a flag found later can only come from the edit.
  t.Pon_Flag(FLAG_ELEM_MODIFICADO, false);
  visor.Set_Polilinea_Editada(&t);
  visor.Punto_Activo = 1;
  // With no dialog installed the command is handled, but it counts as cancelled and the track
  // stays unmodified.
  ASSERT_TRUE(e.Ejecuta_Comanda(760));
  EXPECT_FALSE(t.Tiene_Flag(FLAG_ELEM_MODIFICADO));
  int visto = -1;
  // Returning true stands for an accepted dialog, and only then is the track marked as modified.
  e.Dialogo_Punto_Track = [&](TVolGPS& track, int punto) {
    EXPECT_EQ(&track, &t);
    visto = punto;
    return true;
  };
  e.Ejecuta_Comanda(760);
  EXPECT_EQ(visto, 1);
  EXPECT_TRUE(t.Tiene_Flag(FLAG_ELEM_MODIFICADO));
  // An index that is not a point opens nothing.
  visto = -1;
  // The track has two points, so 99 is out of range. The dialog is still installed, so visto
  // staying at -1 proves that it was not called.
  visor.Punto_Activo = 99;
  e.Ejecuta_Comanda(760);
  EXPECT_EQ(visto, -1);
}

TEST_F(Edicion3D, TrackPropertiesSelectTheNearestTrackAndAskTheHost) {
  Pantalla_Plana();
  Track({Metros(2000, 2000)});
  TVolGPS& b = Track({Metros(-500, 0), Metros(105, 0)});
  // The second track's last point shows at (260.5, 200), one pixel from the press once truncated,
  // while the other track is about 200 pixels away on both axes.
  e.Pulsacion = TPointIG{262, 200};
  ASSERT_TRUE(e.Ejecuta_Comanda(751));
  EXPECT_EQ(visor.Activo(), &b);
  EXPECT_EQ(visor.Punto_Activo, 1);
  EXPECT_EQ(host, std::vector<int>{151});
  // False tells the caller that this id does not belong to the editor.
  EXPECT_FALSE(e.Ejecuta_Comanda(1301));
}

}  // namespace
