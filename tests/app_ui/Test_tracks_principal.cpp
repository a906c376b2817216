// The main window's track commands and its window state, driven through the
// command table of the real window offscreen: the subtrack between two marks
// (delete with the signature guard, save), tracks cut along a route under a
// datum other than WGS 84, closing and saving every track, a new track drawn,
// playback steps, the pop-up tools at the menu point; full screen both ways,
// the caption, and the frame messages.
#include <gtest/gtest.h>
#include <fstream>

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QMenuBar>
#include <QSplitter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../view/Rejilla_carreteras.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Libro_de_vuelo.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Plat_shell.h"
#include "Programa_prueba.h"
#include "Ruta.h"
#include "Temps.h"
#include "Test_util.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_baliza.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_listas.h"
#include "Unit_frame_propiedades.h"
#include "Unit_frame_visor_campos.h"
#include "Version_programa.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// A GPX track along the parallel at `lat`, from longitude 2.000 eastwards, a
// point every 0.001 degrees (about 83 m) and a minute.
std::string Gpx_Track(const char* nombre, double lat, int puntos) {
  std::string t = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><trk><name>";
  t += nombre;
  t += "</name><trkseg>\n";
  for (int i = 0; i < puntos; ++i) {
    char linea[200];
    std::snprintf(linea, sizeof linea,
                  "<trkpt lat=\"%.6f\" lon=\"%.4f\"><ele>500</ele><time>2026-07-01T%02d:%02d:00Z</time></trkpt>\n",
                  lat, 2.0 + i * 0.001, 10 + i / 60, i % 60);
    t += linea;
  }
  return t + "</trkseg></trk></gpx>\n";
}

// A GPX route through the points (latitude, longitude).
std::string Gpx_Ruta(const std::vector<std::array<double, 2>>& puntos) {
  std::string t = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><rte><name>corte</name>\n";
  int n = 0;
  for (const auto& p : puntos) {
    char linea[200];
    std::snprintf(linea, sizeof linea, "<rtept lat=\"%.6f\" lon=\"%.6f\"><name>W%d</name></rtept>\n", p[0], p[1],
                  ++n);
    t += linea;
  }
  return t + "</rte></gpx>\n";
}

int Destruidos = 0;
void Cuenta_Destruido(void*) { ++Destruidos; }

class TracksPrincipal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  void SetUp() override {
    datum_ = config->Datum.Valor();
    aviso_ = config->Mostrar_Aviso_Tracks_Cntr.Valor();
    config->Mostrar_Aviso_Tracks_Cntr.Set_Valor(false);
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(800, 600);
    w->show();
    Bombea();
    cajas->Vistas.clear();
    // European 1950 (the list is loaded at start-up): the tracks and routes are read into it.
    const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
    ASSERT_GE(ed50, 0);
    config->Datum.Set_Valor(ed50);
  }
  void TearDown() override {
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
    config->Datum.Set_Valor(datum_);
    config->Mostrar_Aviso_Tracks_Cntr.Set_Valor(aviso_);
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }
  TVolGPS* Abre_Track(const char* nombre, double lat, int puntos) {
    const std::string f = dir.File(std::string(nombre) + ".gpx");
    test::Write_File(f, Gpx_Track(nombre, lat, puntos));
    EXPECT_TRUE(w->Abre_Fichero(f.c_str(), true));
    Bombea();
    auto& v = V().Vuelos;
    return v.Num_Tracks() > 0 ? &v.Track(v.Primer_Indice() + v.Num_Tracks() - 1) : nullptr;
  }
  TRuta* Abre_Ruta(const std::vector<std::array<double, 2>>& puntos) {
    const std::string f = dir.File("ruta.gpx");
    test::Write_File(f, Gpx_Ruta(puntos));
    EXPECT_TRUE(w->Abre_Fichero(f.c_str(), true));
    Bombea();
    TRuta* r = nullptr;
    for (TRuta* x : V().Rutas.Rutas)
      if (x) r = x;
    return r;
  }
  // The pixel of a track point on the current view.
  TPointIG Pixel_Punto(TVolGPS& t, int i) {
    TPointIG p{0, 0};
    EXPECT_TRUE(V().Contexto.Coord_a_Pixel(t.Punto(t.Puntos.Primer_Indice() + i).Coord, p));
    return p;
  }

  test::Temp_Dir dir;
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
  int datum_ = 0;
  bool aviso_ = true;
};

// Cutting along a route: only the tracks that pass within 300 m of every
// waypoint in order give a piece, from the point nearest the first waypoint to
// the one nearest the last; the pieces go with the window's list and the
// document keeps its tracks unchanged.
// A long east-west track opened with the data tree docked at the left is
// fitted to the map frame that is left beside the tree, not to the whole
// window: both ends lie inside the frame's visible area, right of the tree.
TEST_F(TracksPrincipal, ATrackOpenedWithTheTreeDockedIsFittedToTheVisibleMap) {
  w->resize(1000, 700);
  Bombea();
  w->Muestra_Arbol_Datos();
  Bombea();
  ASSERT_NE(w->Frame_Arbol(), nullptr);
  QWidget* caja = w->Frame_2D()->PaintBoxGPS;
  QWidget* panel = w->findChild<QWidget*>("PanelFramesIzquierda");
  ASSERT_TRUE(panel && panel->isVisible());
  const int borde_arbol = panel->mapTo(w.get(), QPoint(panel->width(), 0)).x();
  ASSERT_GT(borde_arbol, 100);
  TVolGPS* t = Abre_Track("largo", 41.5, 400);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Num_Puntos(), 400);
  const QRect marco(caja->mapTo(w.get(), QPoint(0, 0)), caja->size());
  EXPECT_GE(marco.left(), borde_arbol - 1) << "the map frame stands right of the tree";
  int minimo = 1 << 30, maximo = -(1 << 30);
  for (int i : {0, 100, 200, 300, 399}) {
    TPointIG p;
    ASSERT_TRUE(V().Contexto.Coord_a_Pixel(t->Punto(i).Coord, p)) << i;
    const QPoint en_ventana = caja->mapTo(w.get(), QPoint(p.x, p.y));
    minimo = std::min(minimo, en_ventana.x());
    maximo = std::max(maximo, en_ventana.x());
    EXPECT_TRUE(marco.contains(en_ventana)) << i << ": " << en_ventana.x() << "," << en_ventana.y() << " outside "
                                            << marco.left() << ".." << marco.right();
  }
  // Fitted, not merely inside: the track spans most of the frame's width.
  EXPECT_GT(maximo - minimo, marco.width() * 7 / 10);
}

TEST_F(TracksPrincipal, CuttingAlongARouteKeepsThePiecesOfTheTracksThatFollowIt) {
  TVolGPS* uno = Abre_Track("uno", 41.5, 61);
  TVolGPS* dos = Abre_Track("dos", 41.6, 61);  // 11 km north: no piece
  ASSERT_TRUE(uno && dos);
  EXPECT_EQ(TDatos_Senderix::Distancia_Corte_Ruta, 300.0);
  struct Caso {
    const char* nombre;
    std::vector<std::array<double, 2>> ruta;
    int piezas, puntos;
  };
  // 0.0027 degrees of latitude are about 300 m: 0.0025 is inside, 0.0036 outside.
  const Caso casos[] = {
      {"along the first", {{41.5, 2.010}, {41.5, 2.030}, {41.5, 2.050}}, 1, 41},
      {"a waypoint 280 m aside", {{41.5, 2.010}, {41.5025, 2.030}, {41.5, 2.050}}, 1, 41},
      {"a waypoint 400 m aside", {{41.5, 2.010}, {41.5036, 2.030}, {41.5, 2.050}}, 0, 0},
      {"a waypoint behind the previous one", {{41.5, 2.040}, {41.5, 2.010}}, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TRuta* ruta = Abre_Ruta(c.ruta);
    ASSERT_NE(ruta, nullptr);
    V().Pon_Activo(ruta);
    const int num_uno = uno->Num_Puntos(), num_dos = dos->Num_Puntos();
    std::vector<int> puntos;
    Destruidos = 0;
    w->OnMuestraPiezas = [&](const VectorP<TVolGPS>& piezas) {
      for (TVolGPS* p : piezas) {
        puntos.push_back(p->Num_Puntos());
        p->Al_Destruir = Cuenta_Destruido;
      }
    };
    w->Ejecutar_Comanda(863);
    ASSERT_EQ(int(puntos.size()), c.piezas);
    if (c.piezas) EXPECT_EQ(puntos[0], c.puntos);
    EXPECT_EQ(Destruidos, c.piezas) << "the pieces go with the list";
    EXPECT_EQ(V().Vuelos.Num_Tracks(), 2);
    EXPECT_EQ(uno->Num_Puntos(), num_uno);
    EXPECT_EQ(dos->Num_Puntos(), num_dos);
    V().Borra_Elemento(ruta);
  }
  // Without a route selected nothing is shown.
  int llamadas = 0;
  w->OnMuestraPiezas = [&](const VectorP<TVolGPS>&) { ++llamadas; };
  V().Pon_Activo(uno);
  w->Ejecutar_Comanda(863);
  EXPECT_EQ(llamadas, 0);
}

// The logbook's flights cut along a route: the logbook opens when its frame
// is closed, each flight is read into a track of its own, and only the flight
// that follows the route gives a piece; the document gains no track.
TEST_F(TracksPrincipal, CuttingTheLogbooksFlightsAlongARouteReadsEachFlight) {
  const std::string nombre_libro = config->Logbook_Name.Copia().Texto();
  config->Logbook_Name.Set_Valor(dir.File("CORTE.FBK").c_str());
  {
    DString error;
    ASSERT_TRUE(Libro_Vuelos().Asegura_Abierto(error)) << error.Texto();
    for (auto [nombre, lat] : {std::pair{"uno", 41.5}, std::pair{"dos", 41.6}}) {
      const std::string f = dir.File(std::string(nombre) + ".gpx");
      test::Write_File(f, Gpx_Track(nombre, lat, 61));
      TVolGPS t(nullptr);
      ASSERT_TRUE(TElementoIO::Global().Lee_Fichero(t, f.c_str(), error)) << error.Texto();
      int id = -1;
      ASSERT_TRUE(Libro_Vuelos().Anyade_Vuelo(t, error, id, nullptr, nullptr)) << error.Texto();
    }
    ASSERT_EQ(Libro_Vuelos().Num_Vuelos(), 2);
    Libro_Vuelos().Cierra();
  }
  TRuta* ruta = Abre_Ruta({{41.5, 2.010}, {41.5, 2.030}, {41.5, 2.050}});
  ASSERT_NE(ruta, nullptr);
  std::vector<int> puntos;
  int llamadas = 0;
  Destruidos = 0;
  w->OnMuestraPiezas = [&](const VectorP<TVolGPS>& piezas) {
    ++llamadas;
    for (TVolGPS* p : piezas) {
      puntos.push_back(p->Num_Puntos());
      p->Al_Destruir = Cuenta_Destruido;
    }
  };
  // Without a route selected: nothing, not even the logbook.
  V().Pon_Activo(nullptr);
  w->Ejecutar_Comanda(864);
  EXPECT_EQ(llamadas, 0);
  EXPECT_EQ(w->Frame_Libro(), nullptr);
  V().Pon_Activo(ruta);
  w->Ejecutar_Comanda(864);
  EXPECT_NE(w->Frame_Libro(), nullptr) << "the logbook opened";
  ASSERT_EQ(llamadas, 1);
  ASSERT_EQ(puntos, std::vector<int>{41});
  EXPECT_EQ(Destruidos, 1) << "the piece goes with the list";
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 0) << "the document is unchanged";
  EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 2);
  w.reset();
  Libro_Vuelos().Cierra();
  config->Logbook_Name.Set_Valor(nombre_libro.c_str());
}

// The maps' and reliefs' lists (303, 602) dock in the lower panel; one
// replaces the other, and the same command again closes it.
TEST_F(TracksPrincipal, AnObjectListReplacesTheOneBeforeInTheLowerPanel) {
  TGestorFormsPpal* g = w->Gestor_Frames();
  w->Ejecutar_Comanda(303);
  QPointer<TFrame_Listas> mapas(w->Frame_Listas());
  ASSERT_FALSE(mapas.isNull());
  EXPECT_EQ(mapas->Cjto(), &V().Charts);
  EXPECT_EQ(g->Cjto_De_Frame(mapas), g->Cjto(0)) << "docked below";
  w->Ejecutar_Comanda(602);
  QPointer<TFrame_Listas> relieves(w->Frame_Listas());
  ASSERT_FALSE(relieves.isNull());
  EXPECT_TRUE(mapas.isNull()) << "the first list was closed and deleted";
  EXPECT_EQ(relieves->Cjto(), &V().Relieves);
  EXPECT_EQ(g->Cjto_De_Frame(relieves), g->Cjto(0));
  w->Ejecutar_Comanda(602);
  EXPECT_EQ(w->Frame_Listas(), nullptr);
  EXPECT_TRUE(relieves.isNull());
  EXPECT_FALSE(g->Contiene_Frame(relieves));
  // Shown directly with a caption, then closed.
  w->Muestra_Lista_Objetos(&V().Vuelos, "Lista");
  ASSERT_NE(w->Frame_Listas(), nullptr);
  w->Cierra_Lista_Objetos();
  EXPECT_EQ(w->Frame_Listas(), nullptr);
}

// The help hook: context help (the help key) and the what's-this pop-up
// open the help file and are taken as handled; other kinds open nothing.
TEST_F(TracksPrincipal, TheHelpHookOpensTheHelpFileForContextHelp) {
  std::vector<std::string> abiertos;
  plat::Shell_Open_Handler previo = plat::Set_Shell_Open_Handler([&](const std::string& f) {
    abiertos.push_back(f);
    return true;
  });
  const std::string ayuda = Fichero_Ayuda(config->num_idioma.Valor()).Texto();
  // Installed: a missing help file is named in a box instead.
  std::ofstream(ayuda) << "help";
  struct Caso {
    int comando;
    bool abre;
  };
  for (const Caso c : {Caso{1, true}, Caso{8, true}, Caso{3, false}, Caso{0, false}}) {
    SCOPED_TRACE(c.comando);
    abiertos.clear();
    EXPECT_TRUE(TAForm_DorodEDE::Gancho_Ayuda(c.comando)) << "always handled";
    EXPECT_EQ(abiertos, c.abre ? std::vector<std::string>{ayuda} : std::vector<std::string>{});
  }
  // Through the toolkit's events on a control of the window.
  QWidget* mapa = w->centralWidget();
  ASSERT_NE(mapa, nullptr);
  abiertos.clear();
  QHelpEvent que_es(QEvent::WhatsThis, QPoint(5, 5), mapa->mapToGlobal(QPoint(5, 5)));
  EXPECT_TRUE(QCoreApplication::sendEvent(mapa, &que_es));
  QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Help, Qt::NoModifier);
  QCoreApplication::sendEvent(mapa, &tecla);
  EXPECT_EQ(abiertos, (std::vector<std::string>{ayuda, ayuda}));
  plat::Set_Shell_Open_Handler(previo);
}

// The subtrack between the marks of the context menu: saved under the
// track's name with "_subtrack.TRK" and read back; deleted after the question
// unless the signature guard says No.
TEST_F(TracksPrincipal, TheSubtrackIsSavedAndDeletedUnderItsGuards) {
  TVolGPS* t = Abre_Track("sub", 41.5, 61);
  ASSERT_NE(t, nullptr);
  V().Zoom_Todo(true, nullptr);
  Bombea();
  V().Posicion_Menu = Pixel_Punto(*t, 10);
  w->Ejecutar_Comanda(774);
  V().Posicion_Menu = Pixel_Punto(*t, 30);
  w->Ejecutar_Comanda(775);
  ASSERT_FALSE(V().Intervalo_Track().Vacio());

  // Save: the dialog proposes the subtrack's name; the file is read back.
  const std::string destino = dir.File("guardado.trk");
  cajas->Ficheros.push_back({destino});
  w->Ejecutar_Comanda(778);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  {
    TVolGPS copia(nullptr);
    ASSERT_TRUE(t->Crea_Subtrack(copia, V().Intervalo_Track()));
    EXPECT_STREQ(copia.Fichero.Nombre().Texto(), "sub_subtrack.TRK");
  }
  ASSERT_TRUE(std::filesystem::exists(destino));
  {
    TVolGPS leido(nullptr);
    DString error;
    ASSERT_TRUE(TElementoIO::Global().Lee_Fichero(leido, destino.c_str(), error)) << error.Texto();
    EXPECT_GE(leido.Num_Puntos(), 20);
    EXPECT_LE(leido.Num_Puntos(), 21);
  }
  // A cancelled dialog writes nothing.
  std::filesystem::remove(destino);
  w->Ejecutar_Comanda(778);
  EXPECT_FALSE(std::filesystem::exists(destino));

  // Delete: No at the question keeps the points.
  const int n = t->Num_Puntos();
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(777);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("sub"), std::string::npos);
  EXPECT_EQ(t->Num_Puntos(), n);
  // A signed track: Yes, then No at the signature question keeps it.
  t->Registro_G = "GABC";
  t->Firmado = true;
  cajas->Respuestas = {plat::IDYES, plat::IDNO};
  w->Ejecutar_Comanda(777);
  EXPECT_EQ(t->Num_Puntos(), n);
  // Unsigned: Yes deletes the interval's points and clears the interval.
  t->Registro_G = "";
  t->Firmado = false;
  cajas->Respuestas = {plat::IDYES};
  w->Ejecutar_Comanda(777);
  EXPECT_LT(t->Num_Puntos(), n - 15);
  EXPECT_TRUE(V().Intervalo_Track().Vacio());
}

// The marks of the context menu in either order: the interval keeps its start
// before its end, in times on a track with times and in distances on one
// without.
TEST_F(TracksPrincipal, TheIntervalMarksKeepTheirOrderInTimesOrDistances) {
  enum { Inicio = 774, Fin = 775 };
  struct Caso {
    int primera, punto_primera, segunda, punto_segunda;
  };
  const Caso casos[] = {
      {Inicio, 10, Fin, 30},  // in order
      {Inicio, 30, Fin, 10},  // the end before the start: swapped
      {Fin, 10, Inicio, 30},  // the end marked first, then a later start: swapped
      {Fin, 30, Inicio, 10},
  };
  TVolGPS* t = Abre_Track("marcas", 41.5, 61);
  ASSERT_NE(t, nullptr);
  V().Zoom_Todo(true, nullptr);
  Bombea();
  const auto marca = [&](TVolGPS& track, const Caso& k) {
    V().Intervalo = TIntervaloTracks();
    V().Posicion_Menu = Pixel_Punto(track, k.punto_primera);
    w->Ejecutar_Comanda(k.primera);
    V().Posicion_Menu = Pixel_Punto(track, k.punto_segunda);
    w->Ejecutar_Comanda(k.segunda);
  };
  for (const Caso& k : casos) {
    marca(*t, k);
    EXPECT_FALSE(V().Intervalo.Por_Distancia);
    EXPECT_EQ(V().Intervalo.Inicio, double(TTemps::TTemps_Fecha(2026, 7, 1, 10, 10).Segundos())) << k.punto_primera;
    EXPECT_EQ(V().Intervalo.Fin, double(TTemps::TTemps_Fecha(2026, 7, 1, 10, 30).Segundos())) << k.punto_primera;
  }

  // The same points on a track without times: distances from its start.
  std::string sin_horas = Gpx_Track("distancias", 41.5, 61);
  for (size_t a; (a = sin_horas.find("<time>")) != std::string::npos;)
    sin_horas.erase(a, sin_horas.find("</time>", a) + 7 - a);
  w->Ejecutar_Comanda(709);  // the track with times is closed first
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 0);
  const std::string f = dir.File("distancias.gpx");
  test::Write_File(f, sin_horas);
  ASSERT_TRUE(w->Abre_Fichero(f.c_str(), true));
  Bombea();
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 1);
  TVolGPS& d = V().Vuelos.Track(V().Vuelos.Primer_Indice());
  ASSERT_FALSE(d.Tiene_Tiempos());
  V().Zoom_Todo(true, nullptr);
  Bombea();
  const int primero = d.Puntos.Primer_Indice();
  for (const Caso& k : casos) {
    marca(d, k);
    EXPECT_TRUE(V().Intervalo.Por_Distancia);
    EXPECT_EQ(V().Intervalo.Inicio, d.Distancia_Punto(primero + 10)) << k.punto_primera;
    EXPECT_EQ(V().Intervalo.Fin, d.Distancia_Punto(primero + 30)) << k.punto_primera;
  }
  // About 83.4 m a point along the parallel.
  EXPECT_NEAR(d.Distancia_Punto(primero + 10), 834.0, 5.0);
  EXPECT_NEAR(d.Distancia_Punto(primero + 30), 2502.0, 15.0);
}

// Closing all tracks: a Cancel at any save question closes nothing; otherwise
// every track goes, from the last to the first.
TEST_F(TracksPrincipal, CloseAllTracksGoesLastToFirstAndStopsAtCancel) {
  TVolGPS* a = Abre_Track("a", 41.5, 10);
  TVolGPS* b = Abre_Track("b", 41.6, 10);
  ASSERT_TRUE(a && b);
  a->Marca_Modificado();
  cajas->Respuestas = {plat::IDCANCEL};
  w->Ejecutar_Comanda(709);
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 2);
  // 713 asks the same and stops there too.
  cajas->Respuestas = {plat::IDCANCEL};
  EXPECT_FALSE(w->Guarda_Todos_Tracks());
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 2);

  std::vector<std::string> orden;
  a->Al_Destruir = [](void* d) { static_cast<std::vector<std::string>*>(d)->push_back("a"); };
  a->Datos_Al_Destruir = &orden;
  b->Al_Destruir = [](void* d) { static_cast<std::vector<std::string>*>(d)->push_back("b"); };
  b->Datos_Al_Destruir = &orden;
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(709);
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 0);
  EXPECT_EQ(orden, (std::vector<std::string>{"b", "a"}));
}

// Drawing a new track: without a geographic view only the box; with one, a
// new track named "NewTrackEditing%d.trk" in the tracks folder in edit mode 17;
// editing the selected track enters the same mode.
TEST_F(TracksPrincipal, DrawingAndEditingATrackEnterTrackEditing) {
  w->Ejecutar_Comanda(720);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_DorodEDE.Texto(68));
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 0);

  TVolGPS* t = Abre_Track("editar", 41.5, 20);
  ASSERT_NE(t, nullptr);
  w->Ejecutar_Comanda(720);
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 2);
  TVolGPS& nuevo = V().Vuelos.Track(V().Vuelos.Primer_Indice() + 1);
  EXPECT_NE(std::string(nuevo.Fichero.Texto()).find("NewTrackEditing%d.trk"), std::string::npos);
  EXPECT_EQ(V().Modo_Edicion, 17);
  EXPECT_EQ(V().Editor_Track.Track, &nuevo);

  V().Fin_Herramienta();
  V().Pon_Activo(t);
  w->Ejecutar_Comanda(762);
  EXPECT_EQ(V().Modo_Edicion, 17);
  EXPECT_EQ(V().Editor_Track.Track, t);
}

// A playback step with nothing to play leaves the play timer as it was.
TEST_F(TracksPrincipal, APlaybackStepWithoutAnimationLeavesTheTimer) {
  for (int id : {714, 715, 716, 717}) {
    SCOPED_TRACE(id);
    w->TimerPlay->stop();
    w->Ejecutar_Comanda(id);
    EXPECT_FALSE(w->TimerPlay->isActive());
    w->TimerPlay->start();
    w->Ejecutar_Comanda(id);
    EXPECT_TRUE(w->TimerPlay->isActive());
  }
  w->TimerPlay->stop();
}

// Full screen: the menu bar hidden and the screen covered; back to the
// maximised window, or to the normal window's place.
TEST_F(TracksPrincipal, FullScreenComesBackToTheWindowItLeft) {
  w->setGeometry(40, 50, 700, 500);
  Bombea();
  const QRect antes = w->geometry();
  w->Ejecutar_Comanda(136);
  Bombea();
  EXPECT_TRUE(w->En_Pantalla_Completa());
  EXPECT_TRUE(w->isFullScreen());
  EXPECT_FALSE(w->menuBar()->isVisible());
  w->Ejecutar_Comanda(136);
  Bombea();
  EXPECT_FALSE(w->isFullScreen());
  EXPECT_FALSE(w->isMaximized());
  EXPECT_TRUE(w->menuBar()->isVisible());
  EXPECT_EQ(w->geometry(), antes);

  w->showMaximized();
  Bombea();
  w->Ejecutar_Comanda(136);
  Bombea();
  EXPECT_TRUE(w->isFullScreen());
  w->Ejecutar_Comanda(136);
  Bombea();
  EXPECT_TRUE(w->isMaximized());
  EXPECT_FALSE(w->isFullScreen());
}

// The caption: the program's name, its version and the document's name.
TEST_F(TracksPrincipal, TheCaptionNamesProgramVersionAndDocument) {
  const std::string base = std::string(Idioma_DorodEDE.Texto(1)) + " (" + Version_Texto + ")";
  V().Texto_Titulo.Vacia();
  w->Titulo_Ventana();
  EXPECT_EQ(w->windowTitle().toStdString(), base);
  V().Texto_Titulo = " Map: alps";
  w->Titulo_Ventana();
  EXPECT_EQ(w->windowTitle().toStdString(), base + " Map: alps");
}

// The frame messages: dock at a side, float at a place, lay out, the lower
// panel at its minimum; the properties dock at the left at their own width.
TEST_F(TracksPrincipal, FramesDockFloatAndTheLowerPanelMinimises) {
  TVolGPS* t = Abre_Track("prop", 41.5, 20);
  ASSERT_NE(t, nullptr);
  V().Pon_Activo(t);
  w->Ejecutar_Comanda(451);
  Bombea();
  TFrame_Propiedades* p = w->Frame_Propiedades();
  ASSERT_NE(p, nullptr);
  TGestorFormsPpal* g = w->Gestor_Frames();
  EXPECT_EQ(g->Cjto_De_Frame(p), g->Cjto(1));
  EXPECT_EQ(p->Elemento(), t);
  // Again: the same frame to the front.
  w->Ejecutar_Comanda(451);
  EXPECT_EQ(w->Frame_Propiedades(), p);

  const int id = TGestorFormsPpal::Id_De_Frame(p);
  plat::Post_Message(w->Handle(), TFormFlotante::MSG_ACOPLA_FRAME, uint64_t(id), 2);
  Bombea();
  EXPECT_EQ(g->Cjto_De_Frame(p), g->Cjto(2));
  plat::Post_Message(w->Handle(), WM_FLOTA_FRAME, uint64_t(id), 0,
                     std::make_unique<plat::Value_Payload<std::array<int, 2>>>(std::array<int, 2>{120, 80}));
  Bombea();
  ASSERT_EQ(g->Flotantes().size(), 1u);
  EXPECT_EQ(g->Flotantes()[0]->Frame(), p);
  // The window's frame may move the client area by its border.
  EXPECT_NEAR(g->Flotantes()[0]->pos().x(), 120, 4);
  EXPECT_NEAR(g->Flotantes()[0]->pos().y(), 80, 4);
  plat::Post_Message(w->Handle(), TFormFlotante::MSG_ACOPLA_FRAME, uint64_t(id), 1);
  plat::Post_Message(w->Handle(), WM_RECOLOCA_FRAMES);
  Bombea();
  EXPECT_TRUE(g->Flotantes().empty());
  EXPECT_EQ(g->Cjto_De_Frame(p), g->Cjto(1));

  plat::Post_Message(w->Handle(), WM_VISTA_CADUCADA);
  Bombea();
  EXPECT_EQ(w->findChild<QWidget*>("PanelFramesInferiores")->height(), 28);
}

// The live-data fields frame docked below notes it: [Vistas] Vertical_Position = 0.
TEST_F(TracksPrincipal, DockingTheFieldsFrameBelowStoresItsPosition) {
  w->Muestra_Paneles_MovingMap(true, false);
  Bombea();
  QWidget* campos = w->Panel_Instrumentos();
  ASSERT_NE(campos, nullptr);
  config->Vertical_Position.Set_Valor(true);
  plat::Post_Message(w->Handle(), TFormFlotante::MSG_ACOPLA_FRAME, uint64_t(TGestorFormsPpal::Id_De_Frame(campos)), 0);
  Bombea();
  EXPECT_FALSE(config->Vertical_Position.Valor());
  plat::Post_Message(w->Handle(), TFormFlotante::MSG_ACOPLA_FRAME, uint64_t(TGestorFormsPpal::Id_De_Frame(campos)), 2);
  Bombea();
  EXPECT_TRUE(config->Vertical_Position.Valor());
  w->Muestra_Paneles_MovingMap(false, false);
}

// The map-size request gives the map exactly the pixels asked.
TEST_F(TracksPrincipal, TheMapAreaGetsTheSizeAsked) {
  w->Ajusta_Area_Mapa(500, 300);
  Bombea();
  EXPECT_EQ(w->Frame_2D()->PaintBoxGPS->width(), 500);
  EXPECT_EQ(w->Frame_2D()->PaintBoxGPS->height(), 300);
}

}  // namespace

// The tools of the pop-up menus act where the menu opened: a new route
// starts there (or at the selected waypoint), a waypoint goes into the
// selected route's nearest leg, a new waypoint is put there, under European
// 1950.
TEST_F(TracksPrincipal, RoutesAndTracksStartWhereTheMenuOpened) {
  const bool aviso_rutas = config->Mostrar_Aviso_Rutas_Cntr.Valor();
  config->Mostrar_Aviso_Rutas_Cntr.Set_Valor(false);
  w->OnAbreEditorRuta = [](TRuta*) { return true; };
  TVolGPS* t = Abre_Track("base", 41.5, 20);
  ASSERT_NE(t, nullptr);
  V().Zoom_Todo(true, nullptr);
  Bombea();
  V().Pon_Activo(nullptr);
  V().Posicion_Menu = TPointIG{300, 200};
  TPuntoCoord aqui;
  ASSERT_TRUE(V().Contexto.Pixel_a_Coord(V().Posicion_Menu, aqui));
  const auto ultima_ruta = [&] {
    TRuta* r = nullptr;
    for (TRuta* x : V().Rutas.Rutas)
      if (x) r = x;
    return r;
  };
  w->Ejecutar_Comanda(868);
  TRuta* nueva = ultima_ruta();
  ASSERT_NE(nueva, nullptr);
  ASSERT_EQ(nueva->Num_Balizas(), 1);
  EXPECT_NEAR(nueva->Elem(nueva->Primer_Indice()).Coord.Longitud, aqui.Longitud, 1e-9);
  EXPECT_NEAR(nueva->Elem(nueva->Primer_Indice()).Coord.Latitud, aqui.Latitud, 1e-9);

  // A waypoint into the selected route's nearest leg: W1 - here - W2.
  TRuta* ruta = Abre_Ruta({{41.5, 2.000}, {41.5, 2.010}});
  ASSERT_NE(ruta, nullptr);
  V().Pon_Activo(ruta);
  TPointIG medio{0, 0};
  ASSERT_TRUE(V().Contexto.Coord_a_Pixel(TPuntoCoord(2.005, 41.5005), medio));
  V().Posicion_Menu = medio;
  TPuntoCoord en_medio;
  ASSERT_TRUE(V().Contexto.Pixel_a_Coord(medio, en_medio));
  w->Ejecutar_Comanda(856);
  ASSERT_EQ(ruta->Num_Balizas(), 3);
  const int k = ruta->Primer_Indice();
  EXPECT_STREQ(ruta->Elem(k).Nombre_Baliza.Texto(), "W1");
  EXPECT_NEAR(ruta->Elem(k + 1).Coord.Longitud, en_medio.Longitud, 1e-9);
  EXPECT_STREQ(ruta->Elem(k + 2).Nombre_Baliza.Texto(), "W2");
  EXPECT_TRUE(ruta->Esta_Modificado());

  // With the route's second waypoint selected, a new route starts on a copy of it.
  V().Punto_Activo = k + 2;
  w->Ejecutar_Comanda(868);
  nueva = ultima_ruta();
  ASSERT_NE(nueva, ruta);
  ASSERT_EQ(nueva->Num_Balizas(), 1);
  EXPECT_STREQ(nueva->Elem(nueva->Primer_Indice()).Nombre_Baliza.Texto(), "W2");

  // "Waypoint with the relief altitude" from the menu point: a waypoint there
  // in the active list, and no track.
  V().Pon_Activo(nullptr);
  V().Posicion_Menu = TPointIG{300, 200};
  const int tracks = V().Vuelos.Num_Tracks();
  TBalizas& activas = V().Balizas_Activas();
  const int balizas = activas.Num_Balizas();
  w->Ejecutar_Comanda(2214, nullptr, true);
  EXPECT_EQ(V().Vuelos.Num_Tracks(), tracks);
  ASSERT_EQ(V().Balizas_Activas().Num_Balizas(), balizas + 1);
  const TBaliza& puesta = V().Balizas_Activas().Elem(V().Balizas_Activas().Primer_Indice() + balizas);
  EXPECT_NEAR(puesta.Coord.Longitud, aqui.Longitud, 1e-7);
  EXPECT_NEAR(puesta.Coord.Latitud, aqui.Latitud, 1e-7);
  EXPECT_NE(V().Modo_Edicion, 17);
  w->OnAbreEditorRuta = nullptr;
  config->Mostrar_Aviso_Rutas_Cntr.Set_Valor(aviso_rutas);
}

// 1648 while a drawn track goes along the roads (sub-mode 4): one waypoint
// chosen from the active list extends the edited line from its end along the
// road grid to that waypoint; two chosen, or the chooser cancelled, leave the
// line as it was. Under European 1950.
TEST_F(TracksPrincipal, TheEditedLineGoesAlongTheRoadsToOneChosenWaypoint) {
  const TPuntoCoord o(2.0, 41.5, 0);
  const double paso = rejilla_test::Paso;
  rejilla_test::Carga_Rejilla(V(), o);
  V().Zoom_Todo(true, nullptr);
  Bombea();
  TBalizas& l = V().Balizas_Activas();
  const TPuntoCoord destino(o.Longitud + 4 * paso, o.Latitud + 3 * paso, 0);
  for (const char* n : {"Cruce", "Otro"}) {
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = n;
    b->Coord = n[0] == 'C' ? destino : TPuntoCoord(o.Longitud, o.Latitud + 4 * paso, 0);
    l.Inserta_Baliza(b, -1, false);
  }
  TPuntVol primero;
  primero.Coord = TPuntoCoord(o.Longitud, o.Latitud + 0.00005, 0);
  V().Nuevo_Track_Edicion(&primero);
  V().Submodo_Polilinea = 4;
  ASSERT_NE(V().Cjto_Editado, nullptr);
  const TPolilineaCoords& linea = V().Cjto_Editado->Polilinea(0);
  ASSERT_EQ(linea.Num_Puntos(), 1);

  // Chooses the given rows of the chooser, or cancels it with none.
  TForm_Seleccion_Baliza& selector = Form_Seleccion_Baliza();
  const auto Elige = [&](std::vector<int> filas) {
    QTimer::singleShot(0, [&selector, filas] {
      for (int f : filas) selector.ListBoxBalizas->item(f)->setSelected(true);
      if (filas.empty())
        selector.BotCancel->click();
      else
        selector.BotOk->click();
      if (selector.isVisible()) selector.reject();
    });
    w->Ejecutar_Comanda(1648);
  };
  Elige({0, 1});
  EXPECT_EQ(linea.Num_Puntos(), 1) << "two waypoints chosen";
  Elige({});
  EXPECT_EQ(linea.Num_Puntos(), 1) << "cancelled";
  Elige({0});
  ASSERT_GE(linea.Num_Puntos(), 3) << "the start, the roads' vertices, the waypoint";
  for (int i = 0; i < linea.Num_Puntos(); ++i) EXPECT_TRUE(rejilla_test::En_Carretera(o, linea.Punto(i))) << i;
  const TPuntoCoord fin = linea.Punto(linea.Num_Puntos() - 1);
  EXPECT_NEAR(fin.Longitud, destino.Longitud, 1e-6);
  EXPECT_NEAR(fin.Latitud, destino.Latitud, 1e-6);
  EXPECT_EQ(l.Num_Balizas(), 2) << "the chosen waypoints are copies";
  V().Fin_Herramienta();
}

// The track point under the menu point in its editor: closed unchanged, the
// point and the track stay as they were; a signed track asks first and No
// shows no editor; 2216 only asks.
TEST_F(TracksPrincipal, TheTrackPointEditorAndTheSignatureQuestionAtTheMenuPoint) {
  TVolGPS* t = Abre_Track("firma", 41.5, 30);
  ASSERT_NE(t, nullptr);
  V().Zoom_Todo(true, nullptr);
  Bombea();
  V().Posicion_Menu = Pixel_Punto(*t, 12);
  const TPuntoCoord antes = t->Punto(t->Puntos.Primer_Indice() + 12).Coord;
  int editores = 0;
  QString titulo;
  const auto cierra_editor = [&] {
    QTimer::singleShot(0, [&] {
      if (auto* f = dynamic_cast<TForm_Edit_PuntTrack*>(QApplication::activeModalWidget())) {
        ++editores;
        titulo = f->windowTitle();
        f->BotCerrar->click();
      }
    });
  };
  cierra_editor();
  w->Ejecutar_Comanda(760);
  EXPECT_EQ(editores, 1);
  EXPECT_FALSE(titulo.isEmpty());
  EXPECT_FALSE(t->Esta_Modificado());
  EXPECT_EQ(t->Punto(t->Puntos.Primer_Indice() + 12).Coord.Longitud, antes.Longitud);
  // Signed: the question first; No leaves the editor closed.
  t->Registro_G = "GABC";
  t->Firmado = true;
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDNO};
  cierra_editor();
  w->Ejecutar_Comanda(760);
  Bombea();
  EXPECT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(editores, 1);
  // 2216 asks and changes nothing, whatever the answer.
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDYES};
  w->Ejecutar_Comanda(2216);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("firma"), std::string::npos);
  EXPECT_TRUE(t->Firmado);
  EXPECT_FALSE(t->Esta_Modificado());
  // Unsigned: nothing to ask.
  t->Registro_G = "";
  t->Firmado = false;
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(2216);
  EXPECT_TRUE(cajas->Vistas.empty());  // 771: the thermals of the track under the menu point become the active
  // list's waypoints (this straight track has none: the list is named and
  // the closing notice shown).
  w->Ejecutar_Comanda(771);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Vuelos.Texto(193));
  EXPECT_TRUE(V().Balizas_Activas().Es_Nuevo());
}
