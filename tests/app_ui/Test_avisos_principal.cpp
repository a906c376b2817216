// The main window follows its map frame: data changes refresh or close the
// side frames (the frames' steps recorded in order), the selection reaches
// them in order, a view change walks its trace numbers, an element chosen on
// the map is shown; warnings from worker threads reach the docked list in
// order, or the log and a box once the window closed; the project-waypoint
// window (457) computes, adds its waypoint and draws its arrow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dib_ig.h"
#include "Grabador_avi.h"
#include "Idc_senderix.h"
#include "Plat_audio.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Registra.h"
#include "Send_to.h"
#include "Test_util.h"
#include "Unidades.h"
#include "Unit_form_modal_frame.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_competicion.h"
#include "Unit_form_proyectar_waypoint.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_lista_puntos.h"
#include "Unit_frame_media.h"
#include "Unit_frame_propiedades.h"
#include "Unit_frame_warnings.h"
#include "Video_vetra.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// A GPX track of 30 points along a parallel from the given longitude.
std::string Gpx(const char* nombre, double lon) {
  std::string t = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><trk><name>";
  t += nombre;
  t += "</name><trkseg>\n";
  for (int i = 0; i < 30; ++i) {
    char linea[200];
    std::snprintf(linea, sizeof linea,
                  "<trkpt lat=\"41.5\" lon=\"%.4f\"><ele>%d</ele><time>2026-07-01T12:%02d:00Z</time></trkpt>\n",
                  lon + i * 0.001, 100 + i, i);
    t += linea;
  }
  return t + "</trkseg></trk></gpx>\n";
}

class AvisosPrincipal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    plat::Set_Audio(&audio);
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(1000, 700);
    w->show();
    Bombea();
    cajas->Vistas.clear();
    TAForm_DorodEDE::Observador_Avisos = [this](TAForm_DorodEDE&, const char* paso) { pasos.push_back(paso); };
  }
  void TearDown() override {
    TAForm_DorodEDE::Observador_Avisos = nullptr;
    TAForm_DorodEDE::Observador_Traza = nullptr;
    w.reset();
    plat::Clear_Messages();
    plat::Set_Audio(nullptr);
    cajas->Quita();
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  TVolGPS* Abre_Track(const char* nombre, double lon) {
    const std::string gpx = dir.File(std::string(nombre) + ".gpx");
    test::Write_File(gpx, Gpx(nombre, lon));
    EXPECT_TRUE(w->Abre_Fichero(gpx.c_str(), true));
    Bombea();
    TVecVuelos& v = w->Visor()->Vuelos;
    for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Tracks(); ++i)
      if (v.Existe_Track(i) && std::string(v.Track(i).Fichero.Texto()) == gpx) return &v.Track(i);
    return nullptr;
  }
  bool Paso(const std::string& p) const { return std::find(pasos.begin(), pasos.end(), p) != pasos.end(); }

  test::Temp_Dir dir;
  std::shared_ptr<prueba::Cajas> cajas;
  plat::Silent_Audio audio;
  std::unique_ptr<TAForm_DorodEDE> w;
  std::vector<std::string> pasos;
};

// Which frames close or refresh as tracks leave the document: the graphs
// stay while a track is left; the optimisation frame and the point list go
// with their track (looked up by id); the property grid goes with its element.
TEST_F(AvisosPrincipal, ADataChangeClosesTheFramesWhoseElementLeftAndRefreshesTheOthers) {
  TVolGPS* a = Abre_Track("alfa", 2.0);
  TVolGPS* b = Abre_Track("beta", 2.2);
  ASSERT_TRUE(a && b);
  w->Conmuta_Graficas(nullptr);
  ASSERT_TRUE(Conmuta_Optimizacion(*w, a));
  w->Visor()->Pon_Activo(a);
  w->Lista_Puntos_Track(false);
  w->Visor()->Pon_Activo(a);
  w->Muestra_Propiedades_Elemento();
  Bombea();
  ASSERT_NE(w->Frame_Graficas(), nullptr);
  ASSERT_NE(Frame_Optimizacion(), nullptr);
  ASSERT_NE(w->Frame_Propiedades(), nullptr);
  const uint64_t id_a = a->Id_Elemento();

  struct Caso {
    const char* accion;
    std::vector<std::string> esperados, ausentes;
  };
  const Caso casos[] = {
      {"nothing left the document",
       {"graficas refrescada", "propiedades refrescada"},
       {"graficas cerrada", "optimizacion cerrada", "puntos cerrada", "propiedades cerrada"}},
      {"track alfa closed",
       {"graficas refrescada", "optimizacion cerrada", "puntos cerrada", "propiedades cerrada"},
       {"graficas cerrada"}},
      {"track beta closed", {"graficas cerrada"}, {"graficas refrescada"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.accion);
    pasos.clear();
    const std::string accion = c.accion;
    if (accion == "nothing left the document")
      w->Visor()->Datos_Cambiados(nullptr);
    else
      ASSERT_TRUE(w->Visor()->Cierra_Elemento(accion == "track alfa closed" ? a : b));
    Bombea();
    for (const std::string& p : c.esperados) EXPECT_TRUE(Paso(p)) << p;
    for (const std::string& p : c.ausentes) EXPECT_FALSE(Paso(p)) << p;
  }
  EXPECT_EQ(w->Frame_Graficas(), nullptr);
  EXPECT_EQ(Frame_Optimizacion(), nullptr);
  EXPECT_EQ(w->Frame_Propiedades(), nullptr);
  EXPECT_EQ(Id_Track_Optimizacion(), 0u);
  EXPECT_NE(id_a, 0u);
}

// A new track made where a closed one lived is another element: the point
// list does not take it for its own.
TEST_F(AvisosPrincipal, ThePointListKnowsItsTrackByIdNotByAddress) {
  TVolGPS* a = Abre_Track("alfa", 2.0);
  ASSERT_NE(a, nullptr);
  TFrame_Lista_Puntos lista;
  lista.Muestra(a, w->Visor(), false, -1, false);
  EXPECT_TRUE(lista.Track_Valido());
  // The same address under a new id: the track made again in its own place.
  TElementoGPS* padre = a->Padre();
  a->~TVolGPS();
  auto* nuevo = new (a) TVolGPS(padre);
  ASSERT_EQ(static_cast<void*>(nuevo), static_cast<void*>(a));
  EXPECT_FALSE(lista.Track_Valido()) << "same address, another track";
}

// Points deleted in the docked point table come back with Undo (1901, the
// Edit menu's entry and Ctrl+Z), a point a step, in the track's order with
// their times (the fixture's minute each), and the table lists them again.
TEST_F(AvisosPrincipal, UndoPutsPointsDeletedInThePointTableBackIntoItsRows) {
  TVolGPS* a = Abre_Track("alfa", 2.0);
  ASSERT_NE(a, nullptr);
  w->Visor()->Pon_Activo(a);
  w->Lista_Puntos_Track(false);
  Bombea();
  // The frame class has no meta-object of its own: findChild would take any widget.
  TFrame_Lista_Puntos* tabla = nullptr;
  for (QWidget* c : w->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<TFrame_Lista_Puntos*>(c)) tabla = t;
  ASSERT_NE(tabla, nullptr);
  ASSERT_EQ(tabla->Num_Filas_Datos(), 30);
  QItemSelectionModel* s = tabla->StringGridPuntos->selectionModel();
  s->clearSelection();
  for (int fila : {4, 5, 6, 20})
    s->select(tabla->StringGridPuntos->model()->index(fila, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  tabla->PopupPuntsDeleteClick();
  Bombea();
  ASSERT_EQ(a->Num_Puntos(), 26);
  ASSERT_EQ(tabla->Num_Filas_Datos(), 26);
  pasos.clear();
  for (int i = 0; i < 4; ++i) {
    w->Ejecutar_Comanda(1901);
    Bombea();
  }
  ASSERT_EQ(a->Num_Puntos(), 30);
  for (int i = 0; i < 30; ++i) {
    const TTemps& h = a->Punto(i).Hora;
    EXPECT_EQ(h.Hora * 60 + h.Minuto, 12 * 60 + i) << i;
    EXPECT_NEAR(a->Punto(i).Coord.Longitud, 2.0 + i * 0.001, 1e-9) << i;
  }
  EXPECT_EQ(tabla->Num_Filas_Datos(), 30);
  EXPECT_EQ(tabla->StringGridPuntos->model()->rowCount(), 30);
  EXPECT_TRUE(Paso("puntos refrescada"));
}

TEST_F(AvisosPrincipal, TheSelectionReachesTheOpenFramesInOrder) {
  TVolGPS* a = Abre_Track("alfa", 2.0);
  ASSERT_NE(a, nullptr);
  w->Conmuta_Graficas(nullptr);
  w->Visor()->Pon_Activo(a);
  w->Lista_Puntos_Track(false);
  w->Muestra_Propiedades_Elemento();
  w->Muestra_Arbol_Datos();
  w->Lista_Tracks();
  w->Lista_Tramos_Track();
  Bombea();
  pasos.clear();
  w->Visor()->Punto_Activo = 7;
  w->Visor()->Pon_Activo(a);
  w->Frame_2D()->OnCambioSeleccion();
  const std::vector<std::string> orden = {"puntos", "propiedades", "arbol", "listas", "tramos", "graficas"};
  EXPECT_EQ(pasos, orden);
  auto* puntos = w->findChild<TFrame_Lista_Puntos*>("Frame_Lista_Puntos");
  ASSERT_NE(puntos, nullptr);
  EXPECT_EQ(puntos->Punto_Fila(puntos->Fila_Actual()), 7);
  // Nothing selected: the grid and the tree keep what they show.
  pasos.clear();
  w->Visor()->Pon_Activo(nullptr);
  w->Frame_2D()->OnCambioSeleccion();
  EXPECT_FALSE(Paso("propiedades"));
  EXPECT_FALSE(Paso("arbol"));
  EXPECT_TRUE(Paso("listas"));
}

TEST_F(AvisosPrincipal, AViewChangeWalksItsTraceNumbers) {
  std::vector<int> trazas;
  TAForm_DorodEDE::Observador_Traza = [&](int n) { trazas.push_back(n); };
  w->Visor()->Tiempo_Pintado = 0.3;
  w->Vista_Cambia();
  EXPECT_EQ(trazas, (std::vector<int>{100, 101, 105, 110, 115, 120, 125, 130}));
  EXPECT_EQ(TAForm_DorodEDE::Traza_Inicio(), 130);
  EXPECT_DOUBLE_EQ(w->Visor()->Tiempo_Pintado, 0.3) << "raised only while the 3D frame is open";
  // The map frame's view notice runs it.
  trazas.clear();
  w->Frame_2D()->OnVistaDesplazada();
  EXPECT_EQ(trazas.size(), 8u);
  // The video wizard follows while it is open.
  int refrescos = 0;
  w->Refresca_Asistente_Video = [&] { ++refrescos; };
  w->Vista_Cambia();
  EXPECT_EQ(refrescos, 1);
}

TEST_F(AvisosPrincipal, AnElementChosenOnTheMapIsShownModallyOrSelectedWithField701) {
  TBalizas& l = w->Visor()->Balizas_Activas();
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = "Cima";
  b->Coord = TPuntoCoord(2.5, 41.25, 100);
  l.Inserta_Baliza(b, -1, false);
  std::string titulo;
  QTimer::singleShot(0, [&] {
    for (QWidget* v : QApplication::topLevelWidgets())
      if (auto* h = dynamic_cast<TFormModalFrame*>(v); h && h->isVisible()) {
        titulo = h->windowTitle().toStdString();
        h->BotCancelar->click();
      }
  });
  EXPECT_FALSE(w->Frame_2D()->OnSeleccionaYMuestra(b, true, 5));
  EXPECT_EQ(titulo, "!!!!!!");
  EXPECT_EQ(w->Frame_Propiedades(), nullptr) << "modal: nothing docked";

  EXPECT_TRUE(w->Frame_2D()->OnSeleccionaYMuestra(b, false, -1));
  Bombea();
  EXPECT_EQ(w->Visor()->Activo(), b);
  TFrame_Propiedades* g = w->Frame_Propiedades();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Elemento(), b);
  EXPECT_EQ(g->Fila_Editada(), -1) << "no field asked";
  EXPECT_TRUE(w->Frame_2D()->OnSeleccionaYMuestra(b, false, 3));
  Bombea();
  ASSERT_GE(g->Fila_Editada(), 0);
  EXPECT_EQ(g->Filas()[size_t(g->Fila_Editada())].Id, 701);
  EXPECT_FALSE(w->Selecciona_Y_Muestra(nullptr, false, -1));
}

// A waypoint made at the cursor reaches the main window through the view:
// selected, its properties docked with data field 701 open for editing.
TEST_F(AvisosPrincipal, ANewWaypointAtTheCursorIsShownWithField701Open) {
  ASSERT_NE(Abre_Track("alfa", 2.0), nullptr);  // the view gets its reference
  QWidget* mapa = w->Frame_2D()->PaintBoxGPS;
  ASSERT_NE(mapa, nullptr);
  TBalizas& l = w->Visor()->Balizas_Activas();
  const int antes = l.Num_Balizas();
  w->Visor()->Punto_Pulsado_Raton = TPointIG(mapa->width() / 2, mapa->height() / 2);
  w->Waypoint_En_Cursor(false);
  Bombea();
  ASSERT_EQ(l.Num_Balizas(), antes + 1);
  TBaliza* b = &l.Elem(l.Primer_Indice() + antes);
  EXPECT_EQ(w->Visor()->Activo(), b);
  TFrame_Propiedades* g = w->Frame_Propiedades();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Elemento(), b);
  ASSERT_GE(g->Fila_Editada(), 0);
  EXPECT_EQ(g->Filas()[size_t(g->Fila_Editada())].Id, 701);
  // Modal (a line recorded into a vector map): the frame's answer goes back.
  QTimer::singleShot(0, [] {
    for (QWidget* v : QApplication::topLevelWidgets())
      if (auto* h = dynamic_cast<TFormModalFrame*>(v); h && h->isVisible()) h->BotCancelar->click();
  });
  EXPECT_EQ(w->Visor()->Elemento_Creado(b, 1, -1), 0);
}

// The live fields write their text over the video that the media frame
// plays; without one the viewer has no video to write on, and the colour
// panel follows the map frame's request.
TEST_F(AvisosPrincipal, TheLiveFieldsWriteOverThePlayingVideoAndTheColourPanelFollowsTheFrame) {
  config->Campos_MovingMap_Video.Set_Valor("2204,");
  EXPECT_EQ(w->Video_Activo(), nullptr);
  EXPECT_EQ(w->Visor()->Grabador_Video(), nullptr);
  w->Visor()->Texto_Video();  // nothing to write on

  const std::string avi = dir.File("vivo.avi");
  {
    TGrabadorAVI g;
    g.Compresor_Fijo = TGrabadorAVI::Motion_JPEG;
    DString e;
    ASSERT_TRUE(g.Abre(nullptr, avi.c_str(), 64, 48, 5, e)) << e.Texto();
    for (int i = 0; i < 3; ++i) {
      TDibIG img;
      img.Crea(64, 48, 24);
      img.Rellena_Color(TColorIG::TColorIG_RGB(0, 0, 200));
      ASSERT_TRUE(g.Graba_Frame(img, e));
    }
    g.Cierra();
  }
  w->Muestra_Media(avi.c_str(), 0);
  Bombea();
  TFrame_Media* m = w->Frame_Media();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Video(), nullptr);
  EXPECT_EQ(w->Video_Activo(), m->Video());
  ASSERT_NE(w->Visor()->Grabador_Video(), nullptr);
  w->Visor()->Texto_Video();
  const std::string datum = Lista_Datums.Nombre_Datum(Indice_Datum_Configurado()).Texto();
  ASSERT_FALSE(datum.empty());
  EXPECT_NE(std::string(m->Video()->Texto().Texto()).find(datum), std::string::npos) << m->Video()->Texto().Texto();
  // The media frame closed: no video again.
  w->Cierra_Frame_Media();
  Bombea();
  EXPECT_EQ(w->Video_Activo(), nullptr);
  EXPECT_EQ(w->Visor()->Grabador_Video(), nullptr);

  QWidget* panel = w->Frame_2D()->Panel_ColorV;
  ASSERT_NE(panel, nullptr);
  for (bool visible : {true, false, true}) {
    w->Visor()->Muestra_Leyenda(visible);
    EXPECT_EQ(panel->isVisibleTo(w->Frame_2D()), visible);
  }
  config->Campos_MovingMap_Video.Set_Valor("");
}

// The 3D view's graph corner and cursor come from the graphs frame while it
// is open; without it the picture is left alone and the cursor is -1.
TEST_F(AvisosPrincipal, The3DViewsGraphPictureAndCursorComeFromTheGraphsFrame) {
  const TColorIG fondo = TColorIG::TColorIG_RGB(1, 2, 3);
  auto distintos = [&](const TDibIG& img) {
    int n = 0;
    for (int y = 0; y < img.Alto(); ++y)
      for (int x = 0; x < img.Ancho(); ++x) n += img.Get_Pixel(x, y) != fondo;
    return n;
  };
  TDibIG img;
  img.Crea(240, 120, 24);
  img.Rellena_Color(fondo);
  EXPECT_DOUBLE_EQ(w->Valor_Cursor_Grafica(), -1.0);
  w->Imagen_Grafica_3D(img, 240, 120);
  EXPECT_EQ(distintos(img), 0);

  ASSERT_NE(Abre_Track("alfa", 2.0), nullptr);
  w->Conmuta_Graficas(nullptr);
  Bombea();
  ASSERT_NE(w->Frame_Graficas(), nullptr);
  w->Imagen_Grafica_3D(img, 240, 120);
  ASSERT_EQ(img.Ancho(), 240);
  ASSERT_EQ(img.Alto(), 120);
  EXPECT_GT(distintos(img), 240 * 120 / 2) << "the graph on its white ground";
  EXPECT_GE(w->Valor_Cursor_Grafica(), 0.0);

  w->Conmuta_Graficas(nullptr);
  Bombea();
  ASSERT_EQ(w->Frame_Graficas(), nullptr);
  EXPECT_DOUBLE_EQ(w->Valor_Cursor_Grafica(), -1.0);
}

// ---------------------------------------------------------------- warnings

TEST_F(AvisosPrincipal, WarningsFromWorkerThreadsReachTheListInOrder) {
  TRegistra registro("prueba_avisos_hilos.log");
  TRegistra* previo = Registro_Global.exchange(&registro);
  // Two in a row: two lines of one list, the second selected.
  Recibe_Aviso(7, "first", 0);
  Recibe_Aviso(8, "second", 0);
  Bombea();
  TFrame_Warnings* f = w->Frame_Warnings();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Num_Avisos(), 2);
  EXPECT_EQ(f->Seleccionada(), 1);
  EXPECT_EQ(f->Texto(1), "second");
  EXPECT_EQ(audio.Count("beep"), 2u);
  EXPECT_TRUE(f->isVisibleTo(w.get()));
  if (const char* carpeta = std::getenv("SENDERIX_IDC_PNG"))
    w->grab().save(QString(carpeta) + "/avisos_lista.png");

  constexpr int hilos = 4, cada = 50;
  std::vector<std::thread> t;
  for (int h = 0; h < hilos; ++h)
    t.emplace_back([h] {
      for (int i = 0; i < cada; ++i) Recibe_Aviso(100 + h, ("w" + std::to_string(h) + ":" + std::to_string(i)).c_str(), 0);
    });
  for (auto& x : t) x.join();
  for (int i = 0; i < 50 && f->Num_Avisos() < 2 + hilos * cada; ++i) Bombea();
  ASSERT_EQ(f->Num_Avisos(), 2 + hilos * cada);
  int siguiente[hilos] = {};
  for (int fila = 2; fila < f->Num_Avisos(); ++fila) {
    const int h = f->Codigo(fila) - 100;
    ASSERT_GE(h, 0);
    ASSERT_LT(h, hilos);
    EXPECT_EQ(f->Texto(fila).toStdString(), "w" + std::to_string(h) + ":" + std::to_string(siguiente[h]++));
  }
  EXPECT_EQ(cajas->Vistas.size(), 0u);

  // Closed: the warning goes to the log and to an error box titled
  // "Senderix", from any thread, never to the list.
  w->FormClose();
  std::thread tarde([] { Recibe_Aviso(9, "after close", 0); });
  tarde.join();
  Bombea();
  EXPECT_EQ(f->Num_Avisos(), 2 + hilos * cada);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "after close");
  EXPECT_EQ(cajas->Vistas[0].titulo, "Senderix");
  Registro_Global.store(previo);
  EXPECT_NE(test::Read_File(registro.Nombre_Registro().Texto()).find("after close"), std::string::npos);
}

// ---------------------------------------------------------------- project waypoint

TEST_F(AvisosPrincipal, TheProjectWaypointWindowComputesAddsItsWaypointAndDrawsItsArrow) {
  EXPECT_DOUBLE_EQ(TForm_Proyectar_Waypoint::Numero("90,5"), 90.5);
  EXPECT_DOUBLE_EQ(TForm_Proyectar_Waypoint::Numero(""), 0);
  EXPECT_DOUBLE_EQ(TForm_Proyectar_Waypoint::Rumbo_Radianes(90.5),
                   90.5 * 3.141592653589793 * 0.005555555555555556);

  // Under a datum other than WGS 84.
  TBalizas& l = w->Visor()->Balizas_Activas();
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = "Origen";
  b->Coord = TPuntoCoord(2.0, 41.5, 100);
  int otro = -1;
  for (int i = 1; i < Lista_Datums.Num_Datums() && otro < 0; ++i)
    if (Lista_Datums.Nombre_Datum(i).Busca_Texto("European 1950") >= 0) otro = i;
  ASSERT_GT(otro, 0);
  b->Coord.Cambia_Datum(0, otro);
  l.Inserta_Baliza(b, -1, false);
  w->Visor()->Zoom_Todo(true, nullptr);
  w->Visor()->Pon_Activo(b);
  const int antes = l.Num_Balizas();
  w->Ejecutar_Comanda(457);
  Bombea();
  TForm_Proyectar_Waypoint* f = w->Form_Proyectar();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(f->isModal());
  EXPECT_EQ(f->LabelUnitDist->text().toStdString(), Unidades.Nombre_Unidad_Usuario(8));

  // Empty edits: on the origin; OK places a waypoint there.
  EXPECT_EQ(f->Proyectado().Longitud, b->Coord.Longitud);
  EXPECT_EQ(f->Proyectado().Latitud, b->Coord.Latitud);
  f->BotOk->click();
  EXPECT_FALSE(f->isVisible());
  ASSERT_EQ(l.Num_Balizas(), antes + 1);
  TBaliza& puesta = l.Elem(l.Primer_Indice() + l.Num_Balizas() - 1);
  EXPECT_EQ(puesta.Coord.Longitud, b->Coord.Longitud);
  EXPECT_EQ(puesta.Coord.Latitud, b->Coord.Latitud);
  EXPECT_NE(std::string(puesta.Nombre_Baliza.Texto()), "");
  EXPECT_NE(std::string(puesta.Nombre_Baliza.Texto()), "Origen");

  // 1000 (user's unit) at 90 degrees: east of the origin, by the converted distance.
  w->Visor()->Pon_Activo(b);
  w->Ejecutar_Comanda(457);
  f->EditDistancia->setText("1000");
  f->EditRumbo->setText("90");
  TPuntoCoord esperado;
  b->Coord.Desplaza(esperado, 90 * 3.141592653589793 * 0.005555555555555556, Unidades.De_Unidad_Usuario(1000, 8));
  EXPECT_NEAR(f->Proyectado().Longitud, esperado.Longitud, 1e-12);
  EXPECT_NEAR(f->Proyectado().Latitud, esperado.Latitud, 1e-12);
  EXPECT_GT(f->Proyectado().Longitud, b->Coord.Longitud);

  // The arrow over the map: black pixels between the origin and the projected point.
  w->Frame_2D()->Repinta_Ahora();
  Bombea();
  TPointIG p0, p1;
  ASSERT_TRUE(w->Visor()->Dc->Coord_a_Pixel(b->Coord, p0));
  ASSERT_TRUE(w->Visor()->Dc->Coord_a_Pixel(f->Proyectado(), p1));
  ASSERT_GT(p1.x - p0.x, 20);
  const QImage mapa = w->Frame_2D()->PaintBoxGPS->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const char* carpeta = std::getenv("SENDERIX_IDC_PNG")) mapa.save(QString(carpeta) + "/proyectar_waypoint.png");
  int negros = 0;
  for (int x = p0.x + (p1.x - p0.x) / 3; x < p0.x + 2 * (p1.x - p0.x) / 3; ++x)
    for (int dy = -1; dy <= 1; ++dy) negros += mapa.pixel(x, (p0.y + p1.y) / 2 + dy) == qRgb(0, 0, 0);
  EXPECT_GT(negros, (p1.x - p0.x) / 4) << "the shaft runs east";

  // Cancel hides; no arrow is drawn afterwards (Pinta does nothing hidden).
  f->BotCancel->click();
  EXPECT_FALSE(f->isVisible());

  // OK after the list was closed only hides.
  w->Visor()->Pon_Activo(b);
  w->Ejecutar_Comanda(457);
  ASSERT_TRUE(f->isVisible());
  const int n = l.Num_Balizas();
  auto* otra_lista = new TBalizas(nullptr);
  auto* c = new TBaliza(otra_lista);
  c->Coord = TPuntoCoord(2.0, 41.5, 0);
  otra_lista->Inserta_Baliza(c, -1, false);
  f->Muestra(c, otra_lista, w->Visor());  // a list the document does not hold
  f->BotOk->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(otra_lista->Num_Balizas(), 1);
  EXPECT_EQ(l.Num_Balizas(), n);
  delete otra_lista;
}

}  // namespace

// ---------------------------------------------------------------- send to

namespace {

TEST(EnviarA, TheExecLineTakesTheFile) {
  struct Caso {
    const char* exec;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"viewer %f", {"viewer", "/d/a b.gpx"}},
      {"viewer --open=%F --x", {"viewer", "--open=/d/a b.gpx", "--x"}},
      {"\"/opt/my tool/run\" %U %i %c", {"/opt/my tool/run", "/d/a b.gpx"}},
      {"mailer", {"mailer", "/d/a b.gpx"}},
      {"calc 100%%", {"calc", "100%", "/d/a b.gpx"}},
  };
  for (const Caso& c : casos) EXPECT_EQ(Argumentos_Lanzador(c.exec, "/d/a b.gpx"), c.esperado) << c.exec;
}

// Two launchers (one without an icon), a file that is not one, a hidden
// one; the items in name order; the click starts the launcher with the file.
TEST(EnviarA, TheMenuListsTheLaunchersAndStartsTheChosenOneWithTheFile) {
  test::Temp_Dir dir;
  const std::string carpeta = dir.File("sendto");
  std::filesystem::create_directories(carpeta);
  const std::string icono = dir.File("icono.png");
  QImage rojo(32, 32, QImage::Format_RGB32);
  rojo.fill(qRgb(255, 0, 0));
  ASSERT_TRUE(rojo.save(QString::fromStdString(icono)));
  const std::string registro = dir.File("recibido.txt");
  const std::string guion = dir.File("graba.sh");
  test::Write_File(guion, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + registro + ".tmp\" && mv \"" + registro + ".tmp\" \"" +
                              registro + "\"\n");
  std::filesystem::permissions(guion, std::filesystem::perms::owner_all);
  test::Write_File(carpeta + "/zeta.desktop",
                   "[Desktop Entry]\nType=Application\nName=Zeta recorder\nIcon=" + icono + "\nExec=" + guion +
                       " --to %f\n");
  test::Write_File(carpeta + "/alfa.desktop", "[Desktop Entry]\nType=Application\nName=Alfa\nExec=true %F\n");
  test::Write_File(carpeta + "/oculto.desktop", "[Desktop Entry]\nName=Hidden\nExec=true\nNoDisplay=true\n");
  test::Write_File(carpeta + "/notas.txt", "[Desktop Entry]\nName=Not a launcher\nExec=true\n");

  QMenu menu;
  Llena_Menu_Enviar_A(&menu, carpeta, "");
  EXPECT_TRUE(menu.actions().isEmpty()) << "an element never saved offers nothing";
  Llena_Menu_Enviar_A(&menu, dir.File("none"), "/x.gpx");
  EXPECT_TRUE(menu.actions().isEmpty()) << "no folder: an empty menu";

  const std::string fichero = dir.File("vuelo del dia.gpx");
  test::Write_File(fichero, "<gpx/>");
  Llena_Menu_Enviar_A(&menu, carpeta, fichero);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0]->text(), "Alfa");
  EXPECT_TRUE(menu.actions()[0]->icon().isNull()) << "no icon: no picture";
  EXPECT_EQ(menu.actions()[1]->text(), "Zeta recorder");
  ASSERT_FALSE(menu.actions()[1]->icon().isNull());
  EXPECT_EQ(menu.actions()[1]->icon().availableSizes().value(0), QSize(16, 16));
  ASSERT_NE(dynamic_cast<TMenuItemSendTo*>(menu.actions()[1]), nullptr);

  // The real start: the script records its arguments.
  Pon_Arranca_Programa(nullptr);
  menu.actions()[1]->trigger();
  std::string leido;
  for (int i = 0; i < 300 && leido.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (std::filesystem::exists(registro)) leido = test::Read_File(registro);
  }
  EXPECT_EQ(leido, "--to\n" + fichero + "\n");

  // Filled again: the items of the last fill only.
  Llena_Menu_Enviar_A(&menu, carpeta, fichero);
  EXPECT_EQ(menu.actions().size(), 2);
}

}  // namespace
