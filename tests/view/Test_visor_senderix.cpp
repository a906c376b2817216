// The viewer object and its common core driven by command ids: zoom steps,
// previous views, rotation, the arrow-key cursor, configuration toggles, the
// nearest track point, and elements named after they are gone.
#include <cmath>

#include <unistd.h>

#include "Temporales.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

// The drawing context is declared before the viewer because the viewer takes its address. Members
// are built in this order and destroyed in reverse, so the context outlives the viewer.
class Visor : public visor_test::Entorno {
 protected:
  Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};

  // A reference map, so that the view has a geographic reference.
  void Con_Referencia() {
    // 2000 m by 2000 m on 1000 by 1000 pixels, so 2 m per pixel, calibrated in the context's own
    // projection. An ASSERT that fails in here returns from this helper only; the calling test
    // goes on.
    auto* m = new TMapa(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)), 1000, 1000,
                                      dc.Get_Proyeccion()));
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  }
};

TEST_F(Visor, NewViewer) {
  EXPECT_EQ(visor.Modo_Edicion, 0);
  EXPECT_EQ(visor.Activo(), nullptr);
  EXPECT_EQ(visor.Senyalado(), nullptr);
  EXPECT_EQ(visor.Cjto_Editado, nullptr);
  EXPECT_EQ(visor.Factor_Lupa, 2.0);
  EXPECT_EQ(visor.Elevacion_Pincel, -33000.0);
  EXPECT_NE(visor.Fichero_Ultimos.Cadena.Vista().rfind("/default.cjt"), std::string::npos);
  EXPECT_EQ(visor.Num_Hijos(), 1);
  EXPECT_EQ(visor.Comandas_Edicion(), 4);
  EXPECT_EQ(visor.Tipo, TIPO_ELEM_VISOR);
  EXPECT_EQ(visor.Charts.Padre(), static_cast<TElementoGPS*>(&visor));
  EXPECT_EQ(visor.Punto_Arrastrado, -1);
  EXPECT_EQ(visor.Fuerza_Regeneracion, 1);
  EXPECT_TRUE(visor.Contiene_Elemento(&visor));
  // The owner is process-wide state, so building a viewer claims it and replaces whatever an
  // earlier viewer left there.
  EXPECT_EQ(Gestion_Ram.Propietario.load(), static_cast<void*>(&visor));
  // The whole working folder, however long.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(visor.Directorio_Trabajo.Texto(), cwd);
}

TEST_F(Visor, PreviousViews) {
  Con_Referencia();
  const double escala = dc.Escala();
  // With nothing saved, the command still counts as handled, but the scale stays and neither a
  // repaint nor a status update follows.
  EXPECT_TRUE(visor.Ejecuta_Comando(127, 0, nullptr));
  EXPECT_EQ(dc.Escala(), escala);
  EXPECT_EQ(visor.repintados + visor.estados, 0);

  visor.Guarda_Zoom_Previo();
  EXPECT_EQ(visor.estados, 1);
  // Saves 149 views at scales 1/11 to 1/159 after the first one, 150 in all. The stack keeps 101,
  // so the first view and those of i = 1 to 48 drop out.
  for (int i = 1; i < 150; ++i) {
    dc.Escala_Zoom = 1.0 / (10 + i);
    dc.Zoom(1.0, nullptr);
    visor.Guarda_Zoom_Previo();
  }
  EXPECT_EQ(visor.estados, 1);  // only the first push onto an empty stack
  EXPECT_EQ(visor.Num_Zooms_Previos(), 101);
  // The most recent first; the oldest 49 are gone.
  ASSERT_TRUE(visor.Ejecuta_Comando(127, 0, nullptr));
  EXPECT_NEAR(dc.Escala(), 1.0 / 159, 1e-12);
  while (visor.Num_Zooms_Previos() > 1) visor.Zoom_Previo();
  // The loop above leaves one view, the oldest kept: i = 49, scale 1/(10 + 49) = 1/59.
  visor.Zoom_Previo();
  EXPECT_NEAR(dc.Escala(), 1.0 / 59, 1e-12);
}

TEST_F(Visor, ZoomCommands) {
  Con_Referencia();
  // Read once, before any command. Each command below is compared with r times its ratio, which
  // shows that it sets a scale relative to the map and not to the current view: 121 gives 0.5 r
  // even though 120 ran just before it.
  const double r = visor.Charts.Resolucion_Actual();
  struct Caso {
    int id;
    double ratio;
  };
  for (const Caso& c : {Caso{119, 2}, Caso{120, 1}, Caso{121, 0.5}, Caso{122, 0.25}, Caso{124, 0.75}}) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(visor.Ejecuta_Comando(c.id, 0, nullptr));
    EXPECT_NEAR(dc.Escala() / (r * c.ratio), 1.0, 0.005);
  }
  // With no map the chart set answers 1 pixel per metre.
  visor.Charts.Vacia();
  ASSERT_TRUE(visor.Ejecuta_Comando(121, 0, nullptr));
  EXPECT_NEAR(dc.Escala(), 0.5, 0.0025);

  const double antes = dc.Escala();
  ASSERT_TRUE(visor.Ejecuta_Comando(101, 0, nullptr));
  // One step in multiplies the scale by 1.25, here 0.5 to about 0.625, and one step out undoes it
  // exactly, within the tolerance.
  EXPECT_NEAR(dc.Escala(), antes * 1.25, 1e-9);
  ASSERT_TRUE(visor.Ejecuta_Comando(102, 0, nullptr));
  EXPECT_NEAR(dc.Escala(), antes, 1e-9);
  EXPECT_TRUE(dc.Vista_Cambiada);
}

TEST_F(Visor, ViewFitsTheData) {
  Con_Referencia();
  auto* l = new TBalizas(nullptr, 0);
  // The waypoints lie 4000 m by 2000 m apart and outside the reference map. At the initial 10 m
  // per pixel 4000 m take about 400 pixels, the whole width, so the strict limits below need a
  // changed scale.
  for (auto c : {En_Metros(5000, 5000), En_Metros(9000, 7000)}) {
    auto* b = new TBaliza(nullptr);
    b->Coord = c;
    l->Inserta_Baliza(b, -1, false);
  }
  l->Fichero.Asigna("/d/x.wpt");
  ASSERT_TRUE(visor.Anyade_Balizas(l));
  config_visor->Centrar_Mapas.Set_Valor(false);
  // A rotation is set first so that the reset to 0 can be seen.
  dc.Rotacion_Usuario = 0.3;
  ASSERT_TRUE(visor.Ejecuta_Comando(106, 0, nullptr));
  EXPECT_EQ(dc.Rotacion_Usuario, 0);
  for (auto c : {En_Metros(5000, 5000), En_Metros(9000, 7000)}) {
    const TPointIG p = dc.Pixel_De(c);
    EXPECT_TRUE(p.x > 0 && p.x < 400 && p.y > 0 && p.y < 300) << p.x << "," << p.y;
  }
  EXPECT_EQ(visor.Num_Zooms_Previos(), 1);
}

TEST_F(Visor, ConfigurationCommands) {
  struct Caso {
    int id;
    TintConfig* clave;
    int antes, despues;
  };
  // Rows give the value before and after one command. For the Params_Shortest_Route rows each id
  // flips one bit of 15: 2503 takes off 1 (14), 2504 takes off 2 (13), 2506 takes off 8 (7) and
  // 2505 adds 16 (31).
  const Caso casos[] = {
      {206, &config_visor->CambioMapa_MovingMap, 2, 1},   {206, &config_visor->CambioMapa_MovingMap, 1, 0},
      {231, &config_visor->CambioMapa_MovingMap, 1, 2},   {231, &config_visor->CambioMapa_MovingMap, 2, 0},
      {216, &config_visor->ModoDesplaza_MovingMap, 0, 3}, {219, &config_visor->ModoDesplaza_MovingMap, 3, 0},
      {2503, &config_visor->Params_Shortest_Route, 15, 14}, {2505, &config_visor->Params_Shortest_Route, 15, 31},
      {2504, &config_visor->Params_Shortest_Route, 15, 13}, {2506, &config_visor->Params_Shortest_Route, 15, 7},
      {2502, &config_visor->Algorithm_Shortest_Route, 0, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    c.clave->Set_Valor(c.antes);
    ASSERT_TRUE(visor.Ejecuta_Comando(c.id, 0, nullptr));
    EXPECT_EQ(c.clave->Valor(), c.despues);
  }
  config_visor->Pintar_RecuadrosMapas.Set_Valor(true);
  ASSERT_TRUE(visor.Ejecuta_Comando(329, 0, nullptr));
  EXPECT_FALSE(config_visor->Pintar_RecuadrosMapas.Valor());

  // Rotation off leaves 0.01 rad, not 0.
  config_visor->GiraMapa_MovingMap.Set_Valor(true);
  dc.Rotacion_Usuario = 1.0;
  ASSERT_TRUE(visor.Ejecuta_Comando(221, 0, nullptr));
  EXPECT_FALSE(config_visor->GiraMapa_MovingMap.Valor());
  EXPECT_EQ(dc.Rotacion_Usuario, 0.01);

  // An unknown id is answered false by both dispatchers, also when an element is named.
  EXPECT_FALSE(visor.Ejecuta_Comando(99999, 0, nullptr));
  EXPECT_FALSE(visor.Ejecuta_Comando_Elemento(99999, &visor.Vuelos, 0, nullptr));
}

// Runs each id through both dispatchers from the same starting values, then compares the answer
// and the two integer settings. An id that is refused must be refused by both.
TEST_F(Visor, ElementDispatcherWithoutElementIsTheViewDispatcher) {
  for (int id : {127, 206, 2503, 329, 99999, 367}) {
    SCOPED_TRACE(id);
    config_visor->CambioMapa_MovingMap.Set_Valor(1);
    config_visor->Params_Shortest_Route.Set_Valor(15);
    const bool vista = visor.Ejecuta_Comando(id, 0, nullptr);
    const int cm = config_visor->CambioMapa_MovingMap.Valor(), pr = config_visor->Params_Shortest_Route.Valor();
    config_visor->CambioMapa_MovingMap.Set_Valor(1);
    config_visor->Params_Shortest_Route.Set_Valor(15);
    // Flips back the setting that 329 toggled in the first run. For the other ids the flip does no
    // harm, since this setting is not compared.
    config_visor->Pintar_RecuadrosMapas.Set_Valor(!config_visor->Pintar_RecuadrosMapas.Valor());
    EXPECT_EQ(visor.Ejecuta_Comando_Elemento(id, nullptr, 0, nullptr), vista);
    EXPECT_EQ(config_visor->CambioMapa_MovingMap.Valor(), cm);
    EXPECT_EQ(config_visor->Params_Shortest_Route.Valor(), pr);
  }
}

TEST_F(Visor, ArrowKeyCursor) {
  ASSERT_TRUE(visor.Ejecuta_Comando(130, 0, nullptr));
  EXPECT_FALSE(visor.Cursor_Flechas->Activo);  // no geographic reference
  Con_Referencia();
  ASSERT_TRUE(visor.Ejecuta_Comando(130, 0, nullptr));
  ASSERT_TRUE(visor.Cursor_Flechas->Activo);
  // Five pixels up from y = 14 is y = 9, too near the top edge, so the view scrolls by 10 pixels
  // and the cursor moves with the drawing to 9 + 10 = 19.
  visor.Cursor_Flechas->Pixel = TPointIG(200, 14);
  const vector2D antes = dc.Desplazamiento;
  ASSERT_TRUE(visor.Mueve_Cursor_Teclas(0x26));  // up: 5 pixels, to y = 9
  EXPECT_EQ(visor.Cursor_Flechas->Pixel.y, 19);
  EXPECT_EQ(visor.Cursor_Flechas->Pixel.x, 200);
  // The drawing moved 10 pixels down (the offset by -10).
  EXPECT_DOUBLE_EQ(dc.Desplazamiento.y - antes.y, -10);
  EXPECT_DOUBLE_EQ(dc.Desplazamiento.x, antes.x);
  EXPECT_FALSE(visor.Mueve_Cursor_Teclas(0x41));
  ASSERT_TRUE(visor.Ejecuta_Comando(130, 0, nullptr));
  EXPECT_FALSE(visor.Cursor_Flechas->Activo);
  EXPECT_FALSE(visor.Mueve_Cursor_Teclas(0x26));
}

TEST_F(Visor, NearestTrackPoint) {
  auto* t = new TVolGPS(nullptr);
  const int xs[] = {10, 100, 200};
  // Screen positions are written straight into the points, so the search can be tested without
  // painting the track.
  for (int x : xs) {
    t->Puntos.Nuevo_Elem();
    TPosicionesPunto& p = t->Posiciones_Punto(t->Num_Puntos() - 1);
    p.Pos_Pantalla[0] = x;
    p.Pos_Pantalla[1] = 50;
  }
  visor.Vuelos.Anyade_Track(t, -1);
  double d = 0;
  int track = -1, punto = -1;
  visor.Busca_Punto_Track_Cercano(TPointIG(103, 54), d, track, punto);
  // The distance is the sum of both axes, not the straight line: from (103, 54) to (100, 50) it is
  // 3 + 4 = 7, not 5.
  EXPECT_EQ(d, 7);
  EXPECT_EQ(punto, t->Puntos.Primer_Indice() + 1);
  // Far from every point: the segment beneath the pixel, its second point.
  visor.Busca_Punto_Track_Cercano(TPointIG(150, 62), d, track, punto);
  // The nearest point is 50 + 12 = 62 away by that measure, while the segment from x = 100 to x =
  // 200 runs at y = 50, 12 pixels from the clicked one.
  EXPECT_DOUBLE_EQ(d, 12);
  EXPECT_EQ(punto, t->Puntos.Primer_Indice() + 2);
  // A hidden track is not searched.
  t->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  visor.Busca_Punto_Track_Cercano(TPointIG(103, 54), d, track, punto);
  EXPECT_EQ(d, -1.0);
  EXPECT_EQ(track, -1);
}

TEST_F(Visor, NamedElementsGoWithTheDocument) {
  Con_Referencia();
  auto* t = new TVolGPS(nullptr);
  TPuntVol& p = t->Puntos.Nuevo_Elem();
  p.Coord = En_Metros(100, 100);
  visor.Vuelos.Anyade_Track(t, -1);
  visor.Set_Polilinea_Editada(t);
  visor.Punto_Activo = t->Puntos.Primer_Indice();
  EXPECT_TRUE(visor.Activo_Es_Track());
  TPuntoCoord c;
  TElementoGPS* e = nullptr;
  int punto = 0;
  ASSERT_TRUE(visor.Coord_Punto_Pulsado(c, e, punto));
  EXPECT_EQ(e, t);
  // The point comes back as -1 although Punto_Activo names the first one; the coordinate is still
  // that point's.
  EXPECT_EQ(punto, -1);
  EXPECT_DOUBLE_EQ(c.Latitud, p.Coord.Latitud);

  // Both t and the reference p are dead after this call and must not be read again.
  visor.Borra_Elemento(t);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 0);
  // A new track, perhaps at the freed address, is not the one named.
  auto* otro = new TVolGPS(nullptr);
  visor.Vuelos.Anyade_Track(otro, -1);
  EXPECT_EQ(visor.Activo(), nullptr);
  EXPECT_FALSE(visor.Activo_Es_Track());
}

}  // namespace
