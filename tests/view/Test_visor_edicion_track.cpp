// Track and line editing in the viewer: new tracks drawn by clicking with
// undo and redo of their points, the end of a track edit, reversing, tracks
// made from lines, route-assisted drawing's automatic continuation, the
// programmed pan, the trace along a map picture, a new waypoint at the
// cursor, a hole cut at the cursor and the measuring switch.
#include "Alternativas_ruta.h"
#include "Cjto_polilineas.h"
#include "Dib_ig.h"
#include "Rejilla_carreteras.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;

class Visor_Edicion : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
  int Mensaje(const char* texto, const char*, unsigned flags) override {
    mensajes.push_back(texto);
    return 1;
  }
  int Elemento_Creado(TElementoGPS* elem, int flag, int comando) override {
    creados.push_back(comando);
    return 0;
  }
  // The alternatives list as the window would get it: how many with a
  // refill, -1 for a move of its current item only.
  void Muestra_Alternativas(bool rellena) override {
    listas.push_back(rellena ? (Alternativas ? Alternativas->Num_Alternativas() : 0) : -1);
  }
  std::vector<std::string> mensajes;
  std::vector<int> creados;
  std::vector<int> listas;
};

class Edicion : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  Visor_Edicion visor{&dc};

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
  }
  TMapa* Con_Referencia(TDibIG* imagen = nullptr) {
    auto* m = new TMapa(nullptr);
    const int ancho = imagen ? imagen->Ancho() : 1000, alto = imagen ? imagen->Alto() : 1000;
    EXPECT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)), ancho, alto,
                                      dc.Get_Proyeccion()));
    m->Imagen = imagen;
    DString error;
    EXPECT_TRUE(visor.Charts.Anyade_Mapa(m, error));
    return m;
  }
  void Clic(const TPointIG& p) {
    visor.Raton_Pulsado(p);
    visor.Raton_Soltado(p);
  }
};

TEST_F(Edicion, NewTracksKeepTheNameOfThePartAndAreBothAdded) {
  config->Vuelos.Set_Valor("/datos/tracks");
  TVolGPS* a = visor.Nuevo_Track_Edicion(nullptr);
  TPuntVol primero;
  primero.Coord = En_Metros(10, 20);
  primero.Hora.Pon_Ahora();
  TVolGPS* b = visor.Nuevo_Track_Edicion(&primero);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 2);
  for (TVolGPS* t : {a, b}) {
    EXPECT_STREQ(t->Fichero.Texto(), "/datos/tracks/NewTrackEditing%d.trk");
    EXPECT_EQ(t->Grosor, 4);
    EXPECT_TRUE(t->Es_Nuevo());
  }
  EXPECT_EQ(a->Num_Puntos(), 0);
  ASSERT_EQ(b->Num_Puntos(), 1);
  EXPECT_EQ(b->Punto(0).Hora.Segundos(), primero.Hora.Segundos());
  EXPECT_EQ(visor.Modo_Edicion, 17);
  EXPECT_EQ(visor.Cjto_Editado, &visor.Editor_Track.Conjunto);
  EXPECT_EQ(visor.Editor_Track.Track, b);
  EXPECT_EQ(visor.Activo(), b);
}

TEST_F(Edicion, ATrackDrawnByClickingWithUndoAndRedo) {
  Con_Referencia();
  TVolGPS* t = visor.Nuevo_Track_Edicion(nullptr);
  ASSERT_TRUE(visor.Ejecuta_Comando(1635, 0, nullptr));  // add points with the mouse
  ASSERT_EQ(visor.Submodo_Polilinea, 1u);
  const TPuntoCoord lugares[] = {En_Metros(-200, 0), En_Metros(0, 100), En_Metros(300, 50)};
  for (const TPuntoCoord& c : lugares) Clic(dc.Pixel_De(c));
  ASSERT_EQ(t->Num_Puntos(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(t->Punto(i).Coord.Distancia(lugares[i], 3), 15.0);
  }
  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  EXPECT_EQ(t->Num_Puntos(), 2);
  ASSERT_TRUE(visor.Ejecuta_Comando(1902, 0, nullptr));
  EXPECT_EQ(t->Num_Puntos(), 3);
  // Reversed: the last point first.
  ASSERT_TRUE(visor.Ejecuta_Comando(1615, 0, nullptr));
  EXPECT_LT(t->Punto(0).Coord.Distancia(lugares[2], 3), 15.0);
  EXPECT_EQ(visor.Modo_Edicion, 17);
  // The end of the edit writes back and leaves the mode.
  visor.Termina_Edicion_Track();
  EXPECT_EQ(visor.Cjto_Editado, nullptr);
  EXPECT_EQ(visor.Modo_Edicion, 0);
  EXPECT_EQ(visor.Editor_Track.Track, nullptr);
  EXPECT_EQ(t->Num_Puntos(), 3);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
}

TEST_F(Edicion, TracksFromLinesAreNumberedFromOne) {
  Con_Referencia();
  TVolGPS* t = visor.Nuevo_Track_Edicion(nullptr);
  visor.Ejecuta_Comando(1635, 0, nullptr);
  Clic(dc.Pixel_De(En_Metros(0, 0)));
  Clic(dc.Pixel_De(En_Metros(100, 0)));
  ASSERT_EQ(t->Num_Puntos(), 2);
  for (const char* nombre : {"Track from polyline 1.trk", "Track from polyline 2.trk"}) {
    SCOPED_TRACE(nombre);
    ASSERT_TRUE(visor.Ejecuta_Comando(1642, 0, nullptr));
    TVolGPS& nuevo = visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice() + visor.Vuelos.Num_Tracks() - 1);
    EXPECT_STREQ(nuevo.Fichero.Texto(), nombre);
    EXPECT_EQ(nuevo.Num_Puntos(), 2);
    EXPECT_TRUE(nuevo.Es_Nuevo());
  }
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 3);
}

TEST_F(Edicion, RouteAssistedDrawingStopsAfterTwentyContinuations) {
  Con_Referencia();
  int busquedas = 0;
  visor.Buscador_Caminos = [&](const TPuntoCoord& origen, int, double tolerancia2,
                               std::vector<TVisor_Senderix::TAlternativaCamino>& caminos, int& continuaciones) {
    ++busquedas;
    // 20 pixels of 10 m in degrees, squared.
    EXPECT_NEAR(tolerancia2, std::pow(20 * 10.0 * 1.5625e-7 * 180 / M_PI, 2), 1e-15);
    TVisor_Senderix::TAlternativaCamino c;
    c.Fin = origen;
    c.Fin.Longitud += 0.0001;
    c.Linea = {c.Fin};
    caminos.push_back(c);
    continuaciones = 5;
    return true;
  };
  TPuntVol primero;
  primero.Coord = En_Metros(0, 0);
  TVolGPS* t = visor.Nuevo_Track_Edicion(&primero);
  visor.Submodo_Polilinea = 4;
  visor.Actualiza_Alternativas_Ruta();
  ASSERT_EQ(visor.Caminos.size(), 1u);
  EXPECT_EQ(visor.Elige_Alternativa_Ruta(0), 20);
  EXPECT_EQ(t->Num_Puntos(), 21);
  EXPECT_EQ(busquedas, 21);
  // Without alternatives the sub-mode falls back to 0.
  visor.Buscador_Caminos = nullptr;
  visor.Actualiza_Alternativas_Ruta();
  EXPECT_EQ(visor.Submodo_Polilinea, 0u);
  EXPECT_TRUE(visor.Caminos.empty());
}

// Drawing along roads (sub-mode 4) on a map with a network: a click routes
// the line along the roads to the point; the roads that leave its end are
// offered as arrows, the one under the mouse is highlighted, and a click on
// it goes on along that road.
TEST_F(Edicion, AlongRoadsTheLineFollowsTheNetworkAndItsArrows) {
  Con_Referencia();
  const TPuntoCoord o = En_Metros(0, 0);
  rejilla_test::Carga_Rejilla(visor, o);
  TPuntVol primero;
  primero.Coord = TPuntoCoord(o.Longitud, o.Latitud + 0.00005);
  visor.Nuevo_Track_Edicion(&primero);
  visor.Submodo_Polilinea = 4;
  Clic(dc.Pixel_De(TPuntoCoord(o.Longitud + 4 * rejilla_test::Paso, o.Latitud + 1.5 * rejilla_test::Paso)));
  EXPECT_TRUE(visor.mensajes.empty()) << visor.mensajes[0];
  ASSERT_NE(visor.Cjto_Editado, nullptr);
  const TPolilineaCoords& linea = visor.Cjto_Editado->Polilinea(0);
  ASSERT_GE(linea.Num_Puntos(), 4) << "the start, the roads' vertices, the end";
  for (int i = 0; i < linea.Num_Puntos(); ++i) EXPECT_TRUE(rejilla_test::En_Carretera(o, linea.Punto(i))) << i;
  const TPuntoCoord fin = linea.Punto(linea.Num_Puntos() - 1);
  EXPECT_NEAR(fin.Longitud, o.Longitud + 4 * rejilla_test::Paso, 1e-5);
  EXPECT_NEAR(fin.Latitud, o.Latitud + 1.5 * rejilla_test::Paso, 5e-5);
  EXPECT_EQ(visor.Submodo_Polilinea, 4u);

  // The end lies on the grid's east road between two junctions: it goes on
  // either way.
  ASSERT_NE(visor.Alternativas, nullptr);
  ASSERT_EQ(visor.Alternativas->Num_Alternativas(), int(visor.Caminos.size()));
  ASSERT_EQ(visor.Caminos.size(), 2u);
  // The arrow of the road going north.
  int norte = -1;
  for (int i = 0; i < int(visor.Caminos.size()); ++i)
    if (visor.Caminos[size_t(i)].Fin.Latitud > fin.Latitud + rejilla_test::Paso / 4) norte = i;
  ASSERT_GE(norte, 0);
  TPointIG inicio, punta;
  ASSERT_TRUE(visor.Alternativas->Alternativa(norte).Flecha(dc, inicio, punta));
  visor.Raton_Movido(punta, false, false);
  EXPECT_EQ(visor.Alternativas->Seleccionada, norte);
  visor.Raton_Movido(TPointIG(punta.x + 60, punta.y + 60), false, false);
  EXPECT_EQ(visor.Alternativas->Seleccionada, -1) << "off every arrow";
  const int antes = linea.Num_Puntos();
  Clic(punta);
  ASSERT_GT(linea.Num_Puntos(), antes);
  const TPuntoCoord nuevo = linea.Punto(linea.Num_Puntos() - 1);
  EXPECT_NEAR(nuevo.Longitud, fin.Longitud, 1e-5) << "along the east road";
  EXPECT_NEAR(nuevo.Latitud, o.Latitud + 2 * rejilla_test::Paso, 1e-5) << "up to the next junction";

  // Beyond the network's reach the user is told and the line stays.
  const int puntos = linea.Num_Puntos();
  visor.Caminos.clear();
  visor.Alternativas->Borra_Todas();
  EXPECT_FALSE(visor.Anyade_por_Carretera(En_Metros(0, 40000)));
  EXPECT_EQ(linea.Num_Puntos(), puntos);
  ASSERT_EQ(visor.mensajes.size(), 1u);
}

// A route edited on a map with a network (mode 15): its new end offers the
// roads that leave it; the arrow under the mouse is highlighted and a click
// on it adds the road's far end as the next waypoint, named after the
// alternative, with the road as the leg that reaches it.
TEST_F(Edicion, ARouteEditedOnRoadsTakesTheAlternativeUnderTheClick) {
  Con_Referencia();
  const TPuntoCoord o = En_Metros(0, 0);
  const double paso = rejilla_test::Paso;
  rejilla_test::Carga_Rejilla(visor, o);
  auto* ruta = new TRuta(nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  visor.Modo_Edicion = 15;
  visor.Ruta_Editada = ruta;
  visor.Set_Polilinea_Editada(ruta);
  // The first waypoint halfway along the road between two junctions.
  const TPuntoCoord inicio(o.Longitud + 1.5 * paso, o.Latitud + paso);
  Clic(dc.Pixel_De(inicio));
  ASSERT_EQ(ruta->Num_Balizas(), 1);
  EXPECT_EQ(visor.Punto_Activo, 0);
  ASSERT_NE(visor.Alternativas, nullptr);
  ASSERT_EQ(visor.Alternativas->Num_Alternativas(), 2) << "east and west";
  ASSERT_FALSE(visor.listas.empty());
  EXPECT_EQ(visor.listas.back(), 2);
  int este = -1;
  for (int i = 0; i < 2; ++i)
    if (visor.Alternativas->Alternativa(i).Extremo.Longitud > inicio.Longitud) este = i;
  ASSERT_GE(este, 0);
  const std::string nombre = visor.Alternativas->Alternativa(este).Nombre.Texto();
  EXPECT_NE(nombre.find(": ("), std::string::npos) << nombre;

  // The mouse over the east arrow highlights it and the list follows.
  TPointIG desde, punta;
  ASSERT_TRUE(visor.Alternativas->Alternativa(este).Flecha(dc, desde, punta));
  visor.listas.clear();
  visor.Raton_Movido(punta, false, false);
  EXPECT_EQ(visor.Alternativas->Seleccionada, este);
  EXPECT_EQ(visor.listas, std::vector<int>{-1});
  visor.Raton_Movido(TPointIG(punta.x + 1, punta.y), false, false);
  EXPECT_EQ(visor.listas, std::vector<int>{-1}) << "the same arrow: nothing to follow";

  Clic(punta);
  ASSERT_EQ(ruta->Num_Balizas(), 2);
  const int p0 = ruta->Primer_Indice();
  const TBaliza& b = ruta->Baliza(p0 + 1);
  EXPECT_NEAR(b.Coord.Longitud, o.Longitud + 2 * paso, 1e-6) << "the next junction east";
  EXPECT_NEAR(b.Coord.Latitud, o.Latitud + paso, 1e-6);
  EXPECT_EQ(std::string(b.Nombre_Baliza.Texto()), nombre);
  EXPECT_EQ(visor.Punto_Activo, 1);
  const TPolilineaCoords* tramo = ruta->Baliza(p0).Tramo;
  ASSERT_NE(tramo, nullptr);
  ASSERT_GE(tramo->Num_Puntos(), 2);
  for (int i = 0; i < tramo->Num_Puntos(); ++i) EXPECT_TRUE(rejilla_test::En_Carretera(o, tramo->Punto(i))) << i;
  EXPECT_LT(tramo->Punto(tramo->Num_Puntos() - 1).Distancia(b.Coord, 3), 1.0);
  // The junction offers its four roads next.
  EXPECT_EQ(visor.Alternativas->Num_Alternativas(), 4);
  EXPECT_EQ(visor.listas.back(), 4);
  // One undo step puts the route back.
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(ruta->Num_Balizas(), 1);

  // Selecting a waypoint other than the last drops the alternatives; the
  // end of the edit closes the list.
  ruta->Anyade_Baliza(TPuntoCoord(o.Longitud + 3 * paso, o.Latitud + paso), "Z");
  visor.Punto_Activo = 1;
  visor.Set_Polilinea_Editada(ruta);
  Clic(dc.Pixel_De(ruta->Baliza(p0).Coord));
  EXPECT_EQ(visor.Punto_Activo, 0);
  EXPECT_EQ(visor.Alternativas->Num_Alternativas(), 0);
  EXPECT_EQ(visor.listas.back(), 0);
  visor.Fin_Herramienta();
  EXPECT_EQ(visor.listas.back(), 0);
}

// Dragging the end of a route edited on a road network: the roads offered
// follow the pointer, those of the road it is over, north and south along
// it to the next junctions; an inner waypoint dragged offers none.
TEST_F(Edicion, DraggingTheRoutesEndOffersTheRoadsAtThePointer) {
  Con_Referencia();
  const TPuntoCoord o = En_Metros(0, 0);
  const double paso = rejilla_test::Paso;
  rejilla_test::Carga_Rejilla(visor, o);
  auto* ruta = new TRuta(nullptr);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  visor.Modo_Edicion = 15;
  visor.Ruta_Editada = ruta;
  visor.Set_Polilinea_Editada(ruta);
  const TPuntoCoord inicio(o.Longitud + 1.5 * paso, o.Latitud + paso);
  Clic(dc.Pixel_De(inicio));
  ASSERT_EQ(ruta->Num_Balizas(), 1);
  ASSERT_EQ(visor.Alternativas->Num_Alternativas(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(visor.Alternativas->Alternativa(i).Extremo.Latitud, inicio.Latitud, 1e-6);

  // The end taken and dragged over the middle of a north-south road.
  const TPuntoCoord destino(o.Longitud + 3 * paso, o.Latitud + 2.5 * paso);
  const TPointIG desde = dc.Pixel_De(ruta->Baliza(ruta->Primer_Indice()).Coord), hasta = dc.Pixel_De(destino);
  visor.Raton_Pulsado(desde);
  for (int k = 1; k <= 4; ++k)
    visor.Raton_Movido(TPointIG(desde.x + (hasta.x - desde.x) * k / 4, desde.y + (hasta.y - desde.y) * k / 4), true,
                       false);
  ASSERT_NE(visor.Alternativas, nullptr);
  EXPECT_LT(visor.Alternativas->Centro.Distancia(destino, 3), 15.0) << "the road under the pointer";
  ASSERT_EQ(visor.Alternativas->Num_Alternativas(), 2) << "north and south";
  EXPECT_EQ(visor.listas.back(), 2) << "the list shows them";
  ASSERT_EQ(visor.Caminos.size(), 2u);
  double norte = 0, sur = 0;
  for (const auto& c : visor.Caminos) {
    ASSERT_FALSE(c.Linea.empty());
    for (const TPuntoCoord& q : c.Linea) EXPECT_NEAR(q.Longitud, destino.Longitud, 1e-5);
    EXPECT_NEAR(c.Fin.Longitud, destino.Longitud, 1e-5);
    (c.Fin.Latitud > destino.Latitud ? norte : sur) = c.Fin.Latitud;
  }
  EXPECT_NEAR(norte, o.Latitud + 3 * paso, 1e-5) << "up to the junction north";
  EXPECT_NEAR(sur, o.Latitud + 2 * paso, 1e-5) << "down to the junction south";
  visor.Raton_Soltado(hasta);

  // A waypoint that is not the end: its drag offers nothing new.
  ruta->Anyade_Baliza(TPuntoCoord(o.Longitud + 4 * paso, o.Latitud + 4 * paso), "Z");
  visor.Alternativas->Borra_Todas();
  visor.Caminos.clear();
  visor.Set_Polilinea_Editada(ruta);
  const TPointIG primero = dc.Pixel_De(ruta->Baliza(ruta->Primer_Indice()).Coord);
  visor.Raton_Pulsado(primero);
  ASSERT_EQ(visor.Punto_Activo, ruta->Primer_Indice());
  visor.Raton_Movido(TPointIG(primero.x + 30, primero.y), true, false);
  EXPECT_TRUE(visor.Caminos.empty());
  visor.Raton_Soltado(TPointIG(primero.x + 30, primero.y));
}

TEST_F(Edicion, TheProgrammedPan) {
  Con_Referencia();
  struct Caso {
    double metros;  // east of the centre, 10 m a pixel
    double tiempo_pintado;
    int ms, pasos;
  };
  for (const Caso& k : {Caso{100, 0.0, 1000, 1}, Caso{100, 0.015, 1000, 1}, Caso{6000, 0.0, 1000, 66},
                        Caso{6000, 0.050, 1000, 20}}) {
    SCOPED_TRACE(k.metros);
    dc.Zoom_Escala_Centro(En_Metros(0, 0), 1.0 / 10.0);
    visor.Tiempo_Pintado = k.tiempo_pintado;
    int llamadas = 0;
    visor.Gancho_Desplazamiento = [&](const TPuntoCoord&, int ms) {
      ++llamadas;
      EXPECT_EQ(ms, k.ms);
    };
    visor.Desplaza_Vista_Suave(En_Metros(k.metros, 0), k.ms);
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(visor.Ultimos_Pasos_Pan, k.pasos);
    // The coordinate ends near the centre of the view.
    const TPointIG p = dc.Pixel_De(En_Metros(k.metros, 0));
    EXPECT_NEAR(p.x, 200, k.pasos);
    EXPECT_NEAR(p.y, 150, 1);
  }
}

TEST_F(Edicion, TheTraceFollowsTheMapPicturesLine) {
  // A picture of 200 x 200 pixels (10 m each) with a black row at y = 100.
  auto* imagen = new TDibIG;
  ASSERT_TRUE(imagen->Crea(200, 200, 24));  // bottom-up rows
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) imagen->Pon_Pixel(x, y, y == 200 - 1 - 100 ? TColorIG::Negro() : TColorIG::Blanco());
  TMapa* m = Con_Referencia(imagen);
  ASSERT_TRUE(m->Tiene_Imagen());
  TVolGPS* t = visor.Nuevo_Track_Edicion(nullptr);
  visor.Ejecuta_Comando(1635, 0, nullptr);
  vector2D a(20, 100), b(150, 100);
  TPuntoCoord ca, cb;
  ASSERT_TRUE(m->Pixel_a_Coordenada(a, ca));
  ASSERT_TRUE(m->Pixel_a_Coordenada(b, cb));
  Clic(dc.Pixel_De(ca));
  Clic(dc.Pixel_De(cb));
  Clic(dc.Pixel_De(En_Metros(0, -500)));
  ASSERT_EQ(t->Num_Puntos(), 3);
  // Three points: nothing happens.
  ASSERT_TRUE(visor.Ejecuta_Comando(1641, 0, nullptr));
  EXPECT_EQ(t->Num_Puntos(), 3);
  visor.Ejecuta_Comando(1901, 0, nullptr);
  ASSERT_EQ(t->Num_Puntos(), 2);
  ASSERT_TRUE(visor.Ejecuta_Comando(1641, 0, nullptr));
  ASSERT_GT(t->Num_Puntos(), 30);
  for (int i = 0; i < t->Num_Puntos(); ++i) {
    vector2D p;
    ASSERT_TRUE(m->Coordenada_a_Pixel(t->Punto(i).Coord, p));
    EXPECT_NEAR(p.y, 100, 1.5) << i;
  }
  // The trace is one undo step.
  visor.Ejecuta_Comando(1901, 0, nullptr);
  EXPECT_EQ(t->Num_Puntos(), 2);
}

// Command 1643 cuts a square a tenth of the area's narrower side across,
// centred on the last press, as a ring of its own; one undo step takes it back.
TEST_F(Edicion, AHoleAtTheCursor) {
  Con_Referencia();
  TCjtoPolilineasCoords zona(nullptr);
  auto* area = new TPolilineaCoords(&zona);
  for (auto [x, y] : {std::pair{-500.0, -300.0}, {500.0, -300.0}, {500.0, 300.0}, {-500.0, 300.0}, {-500.0, -300.0}})
    area->Anyade_Punto(En_Metros(x, y));
  zona.Anyade_Polilinea(area);
  visor.Edita_Zona(&zona, nullptr);
  ASSERT_EQ(area->Tipo_Polilinea, POLIL_AREA);
  const TProyeccionVirtual* p = dc.Get_Proyeccion()->Proyeccion();
  const double entera = std::abs(area->Area(p));
  ASSERT_NEAR(entera, 600000, 1);
  struct Caso {
    double x, y;
    bool hueco;
  };
  // Outside the area: nothing; inside: a 60 m square; by an edge: what of
  // the square lies inside.
  for (const Caso& k : {Caso{800, 0, false}, Caso{100, 50, true}, Caso{-490, 0, true}}) {
    SCOPED_TRACE(k.x);
    visor.Punto_Pulsado_Raton = dc.Pixel_De(En_Metros(k.x, k.y));
    TPuntoCoord c;
    ASSERT_TRUE(dc.Pixel_a_Coord(visor.Punto_Pulsado_Raton, c));
    const double antes = std::abs(area->Area(p));
    ASSERT_TRUE(visor.Ejecuta_Comando(1643, 0, nullptr));
    const double despues = std::abs(area->Area(p));
    if (!k.hueco) {
      EXPECT_DOUBLE_EQ(despues, antes);
      continue;
    }
    EXPECT_FALSE(area->Contiene(c, p));
    EXPECT_TRUE(area->Contiene(En_Metros(-200, -200), p));
    TPuntoUTM u;
    ASSERT_TRUE(c.A_UTM(u));
    const double dentro_x = std::min(60.0, 30 + (u.x - (430000 - 500)));
    EXPECT_NEAR(antes - despues, 60 * dentro_x, 1);
  }
  ASSERT_TRUE(area->Partes);
  EXPECT_EQ(area->Partes->size(), 2u) << "the outline and one hole; the hole by the edge is a notch";
  EXPECT_TRUE(zona.Esta_Modificado());
  visor.Ejecuta_Comando(1901, 0, nullptr);
  visor.Ejecuta_Comando(1901, 0, nullptr);
  EXPECT_FALSE(area->Partes);
  EXPECT_NEAR(std::abs(area->Area(p)), entera, 1);
  // Not an area: nothing.
  area->Tipo_Polilinea = POLIL_LINEA_CERRADA;
  visor.Punto_Pulsado_Raton = dc.Pixel_De(En_Metros(100, 50));
  const int n = area->Num_Puntos();
  visor.Ejecuta_Comando(1643, 0, nullptr);
  EXPECT_EQ(area->Num_Puntos(), n);
}

TEST_F(Edicion, ANewWaypointAtTheCursor) {
  EXPECT_EQ(visor.Nuevo_Punto_Cursor(), nullptr);
  ASSERT_EQ(visor.mensajes.size(), 1u);
  EXPECT_EQ(visor.mensajes[0], "Imposible to calculate the coordinates of this point");
  Con_Referencia();
  visor.Punto_Pulsado_Raton = dc.Pixel_De(En_Metros(100, 100));
  TBaliza* b = visor.Nuevo_Punto_Cursor();
  ASSERT_NE(b, nullptr);
  EXPECT_LT(b->Coord.Distancia(En_Metros(100, 100), 3), 15.0);
  EXPECT_EQ(visor.Balizas_Activas().Indice_Baliza(b) >= 0, true);
  EXPECT_EQ(visor.Activo(), b);
  EXPECT_EQ(visor.Senyalado(), nullptr);
  EXPECT_EQ(visor.creados, std::vector<int>{701});
  ASSERT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);
  // Undo without an edited set undoes the creation; after a save the list
  // (here with another waypoint: an empty list never asks to be saved) must
  // be saved again.
  auto* otra = new TBaliza(nullptr);
  otra->Coord = En_Metros(-100, -100);
  visor.Balizas_Activas().Inserta_Baliza(otra, -1, false);
  visor.Balizas_Activas().Desmarca_Modificado();
  visor.Ejecuta_Comando(1901, 0, nullptr);
  EXPECT_EQ(visor.Balizas_Activas().Num_Balizas(), 1);
  EXPECT_TRUE(visor.Balizas_Activas().Esta_Modificado());
}

// Five points with uneven times; the second segment starts at point 2.
TVolGPS* Track_Cinco(TVisor_Senderix& visor) {
  auto* t = new TVolGPS(&visor.Vuelos);
  const double segundos[] = {0, 7, 200, 213, 460};
  TTempsUTC cero = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  for (int i = 0; i < 5; ++i) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = En_Metros(i * 60.0, i * 25.0);
    p->Hora = cero;
    p->Hora.Suma(TDifTemps(segundos[i]));
    p->Continua = i == 2 ? 0 : 1;
    p->Pon_Pulso(120 + i);
    t->Inserta_Punto(p, -1, false);
  }
  t->Recalculo_Pendiente = true;
  t->Recalculate(true);
  visor.Vuelos.Anyade_Track(t, -1);
  return t;
}

double Track_Cinco_X(TVisor_Senderix&, int i) { return En_Metros(i * 60.0, i * 25.0).Longitud; }

double Segundos_Desde_Diez(const TPuntVol& p) {
  return p.Hora.Diferencia(TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0)).Segundos();
}

TEST_F(Edicion, UndoOfADeletedTrackPointBringsThePointItselfBack) {
  Con_Referencia();
  TVolGPS* t = Track_Cinco(visor);
  visor.Edita_Track(t, 2);
  visor.Borra_Vertices();
  ASSERT_EQ(t->Num_Puntos(), 4);
  t->Desmarca_Modificado();  // as a save leaves it
  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  ASSERT_EQ(t->Num_Puntos(), 5);
  EXPECT_NEAR(Segundos_Desde_Diez(t->Punto(2)), 200, 1e-6);
  EXPECT_EQ(t->Punto(2).Continua, 0);
  EXPECT_EQ(t->Punto(3).Continua, 1);
  EXPECT_EQ(t->Punto(2).Pulso(), 122);
  EXPECT_TRUE(t->Esta_Modificado());
}

// A cut is one step of its own: undoing it joins the track again and
// removes the cut-off one, and the step before it is still there.
TEST_F(Edicion, UndoOfACutJoinsTheTrackAgain) {
  Con_Referencia();
  TVolGPS* t = Track_Cinco(visor);
  visor.Edita_Track(t, 4);
  visor.Borra_Vertices();
  ASSERT_EQ(t->Num_Puntos(), 4);
  visor.Selecciona_Vertice(0, 2);
  visor.Parte_Polilinea();
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 2);
  EXPECT_EQ(t->Num_Puntos(), 2);
  const int primero = visor.Vuelos.Vuelos.Primer_Indice();
  EXPECT_EQ(visor.Vuelos.Vuelos.Elem(primero + 1).Num_Puntos(), 2);

  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_EQ(&visor.Vuelos.Vuelos.Elem(primero), t);
  ASSERT_EQ(t->Num_Puntos(), 4);
  const double segundos[] = {0, 7, 200, 213};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Segundos_Desde_Diez(t->Punto(i)), segundos[i], 1e-6) << i;
  EXPECT_EQ(t->Punto(2).Continua, 0);
  EXPECT_EQ(visor.Undo_Lineas.Num_Pasos_Rehacer(), 1);
  // The deletion before the cut.
  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  ASSERT_EQ(t->Num_Puntos(), 5);
  EXPECT_NEAR(Segundos_Desde_Diez(t->Punto(4)), 460, 1e-6);
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
}

TVolGPS& Segundo_Track(TVisor_Senderix& visor) {
  return visor.Vuelos.Vuelos.Elem(visor.Vuelos.Vuelos.Primer_Indice() + 1);
}

// The cut redone cuts again; what was done to the cut-off track meanwhile
// comes back with it when the cut is undone, point by point.
TEST_F(Edicion, ACutIsRedoneAndItsUndoKeepsTheEditsOfTheCutOffTrack) {
  Con_Referencia();
  TVolGPS* t = Track_Cinco(visor);
  visor.Edita_Track(t, 2);
  ASSERT_TRUE(visor.Ejecuta_Comando(1612, 0, nullptr));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 2);
  ASSERT_EQ(t->Num_Puntos(), 2);
  TVolGPS& cortado = Segundo_Track(visor);
  ASSERT_EQ(cortado.Num_Puntos(), 3);
  // The cut-off track is edited: a value of a point, a point gone.
  cortado.Punto(1).Pon_Pulso(99);
  cortado.Borra_Punto(2, true);

  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  ASSERT_EQ(t->Num_Puntos(), 4);
  const double segundos[] = {0, 7, 200, 213};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Segundos_Desde_Diez(t->Punto(i)), segundos[i], 1e-6) << i;
  EXPECT_EQ(t->Punto(2).Continua, 0);
  EXPECT_EQ(t->Punto(2).Pulso(), 122);
  EXPECT_EQ(t->Punto(3).Pulso(), 99);
  EXPECT_EQ(visor.Undo_Lineas.Num_Pasos_Rehacer(), 1);
  EXPECT_EQ(visor.Editor_Track.Conjunto.Polilinea(0).Num_Puntos(), 4);

  ASSERT_TRUE(visor.Ejecuta_Comando(1902, 0, nullptr));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 2);
  EXPECT_EQ(t->Num_Puntos(), 2);
  TVolGPS& otra_vez = Segundo_Track(visor);
  ASSERT_EQ(otra_vez.Num_Puntos(), 2);
  EXPECT_NEAR(Segundos_Desde_Diez(otra_vez.Punto(0)), 200, 1e-6);
  EXPECT_EQ(otra_vez.Punto(1).Pulso(), 99);
  EXPECT_TRUE(otra_vez.Es_Nuevo());
  EXPECT_EQ(visor.Undo_Lineas.Num_Pasos(), 1);

  // And undone again: one track of four points.
  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_EQ(t->Num_Puntos(), 4);
}

// An edit drops the track's IGC original and signature; undo steps that
// bring every point back as it was bring them back too (a cut undone
// included), and an edit left standing keeps them dropped.
TEST_F(Edicion, UndoBringsBackTheIgcSignatureAnEditDropped) {
  Con_Referencia();
  TVolGPS* t = Track_Cinco(visor);
  const DString original("AXXX001\r\nB...\r\nG0123ABCD\r\n");
  auto firma = [&] {
    t->IGC_Original = original;
    t->Registro_G = "G0123ABCD";
    t->Datos_IGC.Registro_A = "AXXX001";
    t->Firmado = true;
    t->Firma_Propia = false;
  };
  auto con_firma = [&] {
    return t->IGC_Original == original && t->Registro_G == DString("G0123ABCD") &&
           t->Datos_IGC.Registro_A == DString("AXXX001") && t->Firmado && !t->Firma_Propia;
  };
  firma();
  visor.Edita_Track(t, 3);
  visor.Borra_Vertices();
  ASSERT_EQ(t->Num_Puntos(), 4);
  EXPECT_TRUE(t->IGC_Original.Es_Vacia());
  EXPECT_FALSE(t->Firmado);
  visor.Ejecuta_Comando(1901, 0, nullptr);
  ASSERT_EQ(t->Num_Puntos(), 5);
  EXPECT_TRUE(con_firma());

  // A cut and its undo.
  visor.Selecciona_Vertice(0, 2);
  visor.Parte_Polilinea();
  ASSERT_EQ(t->Num_Puntos(), 2);
  EXPECT_FALSE(t->Firmado);
  visor.Ejecuta_Comando(1901, 0, nullptr);
  ASSERT_EQ(t->Num_Puntos(), 5);
  EXPECT_TRUE(con_firma());

  // Redone, the edit stands: nothing of the signature is left.
  visor.Ejecuta_Comando(1902, 0, nullptr);
  EXPECT_EQ(t->Num_Puntos(), 2);
  visor.Termina_Edicion_Track();
  EXPECT_TRUE(t->IGC_Original.Es_Vacia());
  EXPECT_TRUE(t->Registro_G.Es_Vacia());
  EXPECT_FALSE(t->Firmado);
}

// Undo steps belong to the edit they were made in: once another track (or
// the same one again) is taken into editing, they undo nothing.
TEST_F(Edicion, UndoStepsDoNotReachAnotherEditedTrack) {
  Con_Referencia();
  TVolGPS* a = Track_Cinco(visor);
  TVolGPS* b = Track_Cinco(visor);
  visor.Edita_Track(a, 2);
  visor.Borra_Vertices();
  ASSERT_EQ(a->Num_Puntos(), 4);
  for (TVolGPS* otro : {b, a}) {
    visor.Termina_Edicion_Track();
    visor.Edita_Track(otro, 1);
    EXPECT_EQ(visor.Undo_Lineas.Num_Pasos(), 0);
    visor.Ejecuta_Comando(1901, 0, nullptr);
    EXPECT_EQ(a->Num_Puntos(), 4);
    ASSERT_EQ(b->Num_Puntos(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(b->Punto(i).Coord.Longitud, Track_Cinco_X(visor, i), 1e-9) << i;
    EXPECT_EQ(visor.Editor_Track.Conjunto.Polilinea(0).Num_Puntos(), otro->Num_Puntos());
  }
}

// Command 773's edit mode: a click on a track deletes the point there; the
// undo puts the point itself back, and the track is to be saved again.
TEST_F(Edicion, TheDeletePointModeDeletesTheClickedPointAndUndoBringsItBack) {
  Con_Referencia();
  TVolGPS* t = Track_Cinco(visor);
  for (int i = 0; i < t->Num_Puntos(); ++i) {
    TPointIG q;
    ASSERT_TRUE(dc.Coord_a_Pixel(t->Punto(i).Coord, q));
    t->Posiciones_Punto(i).Pos_Pantalla[0] = q.x;
    t->Posiciones_Punto(i).Pos_Pantalla[1] = q.y;
  }
  // Signed: the question is answered yes.
  t->IGC_Original = "AXXX001\r\n";
  t->Registro_G = "G0123";
  t->Firmado = true;
  TPointIG q;
  ASSERT_TRUE(dc.Coord_a_Pixel(t->Punto(2).Coord, q));
  visor.Modo_Edicion = 7;
  Clic(q);
  ASSERT_EQ(t->Num_Puntos(), 4);
  EXPECT_EQ(visor.Modo_Edicion, 0);
  EXPECT_EQ(visor.mensajes.size(), 1u);
  EXPECT_TRUE(t->IGC_Original.Es_Vacia());
  EXPECT_FALSE(t->Firmado);
  t->Desmarca_Modificado();
  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  ASSERT_EQ(t->Num_Puntos(), 5);
  EXPECT_NEAR(Segundos_Desde_Diez(t->Punto(2)), 200, 1e-6);
  EXPECT_EQ(t->Punto(2).Continua, 0);
  EXPECT_EQ(t->Punto(2).Pulso(), 122);
  EXPECT_TRUE(t->Esta_Modificado());
  EXPECT_STREQ(t->IGC_Original.Texto(), "AXXX001\r\n");
  EXPECT_STREQ(t->Registro_G.Texto(), "G0123");
  EXPECT_TRUE(t->Firmado);

  // A point that moved meanwhile: the texts no longer describe the track.
  Clic(q);  // mode 0: selects only
  visor.Modo_Edicion = 7;
  Clic(q);
  ASSERT_EQ(t->Num_Puntos(), 4);
  t->Punto(0).Coord.Latitud += 0.001;
  ASSERT_TRUE(visor.Ejecuta_Comando(1901, 0, nullptr));
  ASSERT_EQ(t->Num_Puntos(), 5);
  EXPECT_TRUE(t->IGC_Original.Es_Vacia());
  EXPECT_FALSE(t->Firmado);
}

}  // namespace
