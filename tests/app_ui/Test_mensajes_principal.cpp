// The main window's message map and its commands, driven as the running
// program drives them: messages posted to the window and pumped, the port
// interface's requests, warnings, dropped files, power events, and the open
// and save commands answering file dialogs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QMimeData>
#include <QKeyEvent>
#include <QUrl>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <filesystem>
#include <string>
#include <thread>

#include "Avisos.h"
#include "Balizas.h"
#include "Cjtos_comandas.h"
#include "Vector_comandas.h"
#include "Config_gps.h"
#include "Movingmap.h"
#include "Punt_utm.h"
#include "Vol_gps.h"
#include "Datums.h"
#include "Energia_logind.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Teclas.h"
#include "Plat_audio.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Registra.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_warnings.h"

namespace {

namespace fs = std::filesystem;

class Mensajes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    plat::Set_Audio(&audio);
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(800, 600);
    w->show();
    Bombea();
    cajas->Vistas.clear();
  }
  void TearDown() override {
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
  void Envia(uint32_t numero, uint64_t w1, int64_t l = 0, const char* texto = nullptr) {
    std::unique_ptr<plat::Payload> carga;
    if (texto) carga = std::make_unique<plat::Value_Payload<std::string>>(texto);
    plat::Post_Message(w->Handle(), numero, w1, l, std::move(carga));
    Bombea();
  }
  std::string Fixture(const char* nombre) {
    const std::string destino = dir.File(nombre);
    fs::copy_file(test::Fixture(nombre), destino, fs::copy_options::overwrite_existing);
    return destino;
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }
  TBaliza* Baliza(const char* nombre) {
    if (V().Balizas.Listas.Num_Elems() == 0) return nullptr;
    TBalizas& l = V().Balizas_Activas();
    const int i = l.Busca_Nombre(nombre);
    return i < 0 ? nullptr : &l.Elem(i);
  }

  test::Temp_Dir dir;
  std::shared_ptr<prueba::Cajas> cajas;
  plat::Silent_Audio audio;
  std::unique_ptr<TAForm_DorodEDE> w;
};

TEST_F(Mensajes, TheCommandMessageReachesItsHandlerWithThePointerFlag) {
  std::vector<std::pair<int, bool>> vistos;
  auto registra = [&](const TPeticionComanda& p) -> TElementoGPS* {
    vistos.emplace_back(p.Id, p.En_Cursor);
    return nullptr;
  };
  ASSERT_TRUE(w->Ejecutor().Pon_Manejador({1606, 1605}, registra));
  Envia(WM_COMANDA, 0x7FFE0000u + 1606);
  Envia(WM_COMANDA, 1605);
  EXPECT_EQ(vistos, (std::vector<std::pair<int, bool>>{{1606, true}, {1605, false}}));

  // The text travels as the message's own copy.
  std::string texto;
  w->Ejecutor().Pon_Manejador(510, [&](const TPeticionComanda& p) -> TElementoGPS* {
    texto = p.Parametro();
    return nullptr;
  });
  {
    std::string efimero = "Track list";
    w->Envia_Comanda(510, efimero.c_str());
    efimero.assign(40, 'x');
  }
  Bombea();
  EXPECT_EQ(texto, "Track list");
}

TEST_F(Mensajes, TheViewersCommandsZoomAndRefreshTheStates) {
  w->Abre_Fichero(Fixture("trk_ridge.trk").c_str(), true);
  Bombea();
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 1);
  const double escala = V().Contexto.Escala();
  const int refrescos = w->Refrescos_Estado();
  // Through the port interface's command request, as another program sends it.
  Envia(WM_PETICION_API, 8, 102);
  EXPECT_NEAR(V().Contexto.Escala(), escala / 1.25, escala * 1e-9);
  EXPECT_GT(w->Refrescos_Estado(), refrescos);
  // An id nobody takes: nothing, not even a refresh.
  const int despues = w->Refrescos_Estado();
  Envia(WM_COMANDA, 9999);
  EXPECT_EQ(w->Refrescos_Estado(), despues);
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(Mensajes, TheMapContextMenuPostsItsCommandsAtThePointer) {
  w->Abre_Fichero(Fixture("trk_ridge.trk").c_str(), true);
  Bombea();
  config->Use_Context_Menus.Set_Valor(true);
  w->Menu_Contextual_Mapa();
  QMenu* menu = w->Frame_2D()->PopupMenuNew;
  ASSERT_FALSE(menu->actions().isEmpty());
  QAction* sub = menu->actions().first();
  ASSERT_NE(sub->menu(), nullptr);
  QAction* nuevo = sub->menu()->actions().first();
  EXPECT_EQ(nuevo->data().toInt(), 450);
  std::vector<std::pair<int, bool>> vistos;
  w->Ejecutor().Pon_Manejador(450, [&](const TPeticionComanda& p) -> TElementoGPS* {
    vistos.emplace_back(p.Id, p.En_Cursor);
    return nullptr;
  });
  nuevo->trigger();
  Bombea();
  EXPECT_EQ(vistos, (std::vector<std::pair<int, bool>>{{450, true}}));
  // Switched off: no menu.
  config->Use_Context_Menus.Set_Valor(false);
  w->Menu_Contextual_Mapa();
  EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(Mensajes, RecentListsByTheirLetter) {
  const std::string general = Fixture("trk_ridge.trk"), track = Fixture("igc_flight.igc");
  config->Recent_Files.Recent.Anade(general.c_str());
  // One character is no list name: the general list.
  w->Ejecutar_Comanda(510, "T");
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 1);
  EXPECT_STREQ(V().Vuelos.Track(V().Vuelos.Primer_Indice()).Fichero.Texto(), general.c_str());
  // Opening a track puts it first in the recent tracks: the other goes first after it.
  config->Recent_Tracks.Anade(track.c_str());
  w->Ejecutar_Comanda(510, "Tracks");
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 2);
  config->Recent_Files.Recent.Quita(general.c_str());
  config->Recent_Tracks.Quita(track.c_str());
}

TEST_F(Mensajes, PortRequests) {
  // 6: the empty name between two is skipped.
  const std::string a = Fixture("trk_ridge.trk"), b = Fixture("igc_flight.igc");
  Envia(WM_PETICION_API, 6, 0, (a + ";;" + b + ";").c_str());
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 2);

  // 10: the paint box gets the size.
  Envia(WM_PETICION_API, 10, 480 * 65536 + 640);
  EXPECT_EQ(w->Frame_2D()->PaintBoxGPS->width(), 640);
  EXPECT_EQ(w->Frame_2D()->PaintBoxGPS->height(), 480);

  // 12: four fields make nothing; an empty description keeps the fields in place.
  Envia(WM_PETICION_API, 12, 0, "Uno,desc,1.5,42.5");
  EXPECT_EQ(Baliza("Uno"), nullptr);
  Envia(WM_PETICION_API, 12, 0, "Uno,,1.5,42.5,1200");
  TBaliza* uno = Baliza("Uno");
  ASSERT_NE(uno, nullptr);
  EXPECT_TRUE(uno->Descripcion.Es_Vacia());
  EXPECT_DOUBLE_EQ(uno->Coord.Longitud, 1.5);
  EXPECT_DOUBLE_EQ(uno->Coord.Latitud, 42.5);
  EXPECT_FLOAT_EQ(uno->Coord.Altitud, 1200.f);
  // No symbol: a new waypoint's own.
  const DString defecto = TBaliza(nullptr).Simbolo;
  EXPECT_STREQ(uno->Simbolo.Texto(), defecto.Texto());
  // As the client library sends it: six fields, the last one empty, or a symbol.
  Envia(WM_PETICION_API, 12, 0, "Dos,casa,1.6,42.6,900.000000,");
  ASSERT_NE(Baliza("Dos"), nullptr);
  EXPECT_STREQ(Baliza("Dos")->Simbolo.Texto(), defecto.Texto());
  Envia(WM_PETICION_API, 12, 0, "Tres,,1.7,42.7,0,Summit");
  ASSERT_NE(Baliza("Tres"), nullptr);
  EXPECT_STREQ(Baliza("Tres")->Simbolo.Texto(), "Summit");
  EXPECT_TRUE(V().Balizas_Activas().Esta_Modificado());

  // 16 moves by exact name, 13 deletes by exact name.
  Envia(WM_PETICION_API, 16, 0, "uno,2,43,10");
  EXPECT_DOUBLE_EQ(Baliza("Uno")->Coord.Longitud, 1.5);
  Envia(WM_PETICION_API, 16, 0, "Uno,2,43,10");
  EXPECT_DOUBLE_EQ(Baliza("Uno")->Coord.Longitud, 2.0);
  EXPECT_DOUBLE_EQ(Baliza("Uno")->Coord.Latitud, 43.0);
  Envia(WM_PETICION_API, 13, 0, "Dos");
  EXPECT_EQ(Baliza("Dos"), nullptr);

  // 11 with a name that no waypoint has: the view stays.
  const double escala = V().Contexto.Escala();
  Envia(WM_PETICION_API, 11, 0, "Nadie,0.5");
  EXPECT_EQ(V().Contexto.Escala(), escala);
  // 14 with the wrong number of fields: nothing.
  Envia(WM_PETICION_API, 14, 0, "1.5,42.5");
  EXPECT_EQ(V().Contexto.Escala(), escala);
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(Mensajes, PortPositionsAreInDatumZero) {
  // Under a datum other than WGS 84 the stored position is converted.
  const int antes = Indice_Datum_Configurado();
  int otro = -1;
  for (int i = 1; i < Lista_Datums.Num_Datums() && otro < 0; ++i)
    if (Lista_Datums.Nombre_Datum(i).Busca_Texto("European 1950") >= 0) otro = i;
  ASSERT_GT(otro, 0);
  Pon_Indice_Datum_Configurado(otro);
  Envia(WM_PETICION_API, 12, 0, "ED,,2,41,0");
  Pon_Indice_Datum_Configurado(antes);
  ASSERT_NE(Baliza("ED"), nullptr);
  TPuntoCoord esperado(2, 41, 0);
  esperado.Cambia_Datum(0, otro);
  EXPECT_NEAR(Baliza("ED")->Coord.Longitud, esperado.Longitud, 1e-9);
  EXPECT_NEAR(Baliza("ED")->Coord.Latitud, esperado.Latitud, 1e-9);
  EXPECT_GT(std::abs(Baliza("ED")->Coord.Longitud - 2.0), 1e-5);
}

TEST_F(Mensajes, WarningsAndErrorBoxes) {
  TRegistra registro("prueba_avisos.log");
  TRegistra* previo = Registro_Global.exchange(&registro);
  Envia(WM_AVISO_INMEDIATO, 12, 0, "Disk full");
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Disk full");
  EXPECT_EQ(audio.Count("beep"), 0u);
  EXPECT_EQ(w->Frame_Warnings(), nullptr);

  Envia(WM_AVISO_PROGRAMA, 1004, 1, "Cache cell lost");
  EXPECT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(audio.Count("beep"), 1u);
  ASSERT_NE(w->Frame_Warnings(), nullptr);
  ASSERT_EQ(w->Frame_Warnings()->Num_Avisos(), 1);
  EXPECT_EQ(w->Frame_Warnings()->Codigo(0), 1004);
  EXPECT_EQ(w->Frame_Warnings()->Texto(0), "Cache cell lost");
  EXPECT_TRUE(w->Frame_Warnings()->isVisibleTo(w.get()));
  Registro_Global.store(previo);
  const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
  auto cuenta = [&](const std::string& t) {
    int n = 0;
    for (size_t p = log.find(t); p != std::string::npos; p = log.find(t, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(cuenta("Disk full"), 1);
  EXPECT_EQ(cuenta("Cache cell lost"), 1);

  // "Ignorar" drops the code from now on.
  w->Frame_Warnings()->Ignora(0);
  EXPECT_TRUE(Aviso_Ignorado(1004));
  avisos::Vacia_Listas();
}

TEST_F(Mensajes, MapLoadingProgress) {
  bool cargando = true, pendiente = false;
  w->Estado_Carga_Mapas = [&](double& p, std::string& t, double&, bool& pend) {
    p = 40;
    t = "Loading ridge.ecw";
    pend = pendiente;
    return cargando;
  };
  Envia(WM_INICIO_CARGA_MAPAS, 0);
  EXPECT_EQ(w->Panel_Carga->text(), "Loading ridge.ecw 40.0%");
  EXPECT_TRUE(w->TimerMonitorProcesosCharts->isActive());
  EXPECT_EQ(w->TimerMonitorProcesosCharts->interval(), 300);
  // Done, work still pending: the panel empties, the timer goes on.
  cargando = false;
  pendiente = true;
  Envia(WM_PROGRESO_MAPAS, 0);
  EXPECT_TRUE(w->Panel_Carga->text().isEmpty());
  EXPECT_TRUE(w->TimerMonitorProcesosCharts->isActive());
  pendiente = false;
  // A forced run counts as loading: the text shows and the timer goes on
  // until an unforced run finds nothing loading.
  Envia(WM_AJUSTA_VISTA_MAPAS, 0);
  EXPECT_TRUE(w->TimerMonitorProcesosCharts->isActive());
  EXPECT_EQ(w->Panel_Carga->text(), "Loading ridge.ecw 40.0%");
  EXPECT_EQ(w->Visor()->Vista_Ajustada, 0);
  Envia(WM_PROGRESO_MAPAS, 0);
  EXPECT_FALSE(w->TimerMonitorProcesosCharts->isActive());
  EXPECT_TRUE(w->Panel_Carga->text().isEmpty());
}

TEST_F(Mensajes, PowerEvents) {
  EXPECT_EQ(w->Evento_Energia(0), 1);
  w->Permite_Suspender = [] { return false; };
  EXPECT_EQ(w->Evento_Energia(0), BROADCAST_QUERY_DENY);
  for (int e : {4, 6, 7, 9}) EXPECT_EQ(w->Evento_Energia(e), 1);

  // logind's PrepareForSleep(bool) reaches the slot bound by its name.
  std::vector<int> eventos;
  TEnergiaLogind logind([&](int e) {
    eventos.push_back(e);
    return 1;
  });
  ASSERT_TRUE(QMetaObject::invokeMethod(&logind, "Preparando_Suspension", Q_ARG(bool, true)));
  ASSERT_TRUE(QMetaObject::invokeMethod(&logind, "Preparando_Suspension", Q_ARG(bool, false)));
  EXPECT_EQ(eventos, (std::vector<int>{4, 7}));
  EXPECT_FALSE(logind.Inhibiendo());
}

TEST_F(Mensajes, DroppedFilesOpenInDropOrder) {
  const std::string a = Fixture("trk_ridge.trk"), b = Fixture("gpx_device_log.gpx");
  QMimeData datos;
  datos.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(b))});
  const QPoint punto = w->Frame_2D()->PaintBoxGPS->mapTo(w.get(), QPoint(30, 40));
  QDragEnterEvent entra(punto, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.get(), &entra);
  EXPECT_TRUE(entra.isAccepted());
  QDropEvent drop(QPointF(punto), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.get(), &drop);
  Bombea();
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 2);
  EXPECT_STREQ(V().Vuelos.Track(V().Vuelos.Primer_Indice()).Fichero.Texto(), a.c_str());
  EXPECT_EQ(V().Ultima_Posicion.x, 30);
  EXPECT_EQ(V().Ultima_Posicion.y, 40);
}

TEST_F(Mensajes, OpenAndSaveThroughTheFileDialogs) {
  const std::string a = Fixture("trk_ridge.trk"), b = Fixture("igc_flight.igc");
  // Tracks: one file goes to the viewer.
  cajas->Ficheros = {{a}};
  w->Ejecutar_Comanda(701);
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 1);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(cajas->Dialogos[0].mode, plat::File_Dialog_Request::Open_Several);
  // A cancelled dialog changes nothing.
  w->Ejecutar_Comanda(701);
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 1);

  // The workspace is saved, everything closed, and the workspace read back.
  const std::string cjt = dir.File("trabajo.cjt");
  cajas->Ficheros = {{cjt}};
  w->Ejecutar_Comanda(902);
  ASSERT_TRUE(fs::exists(cjt));
  w->Ejecutar_Comanda(503);
  EXPECT_EQ(V().Vuelos.Num_Tracks(), 0);
  cajas->Ficheros = {{cjt}};
  w->Ejecutar_Comanda(901);
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 1);
  EXPECT_STREQ(V().Vuelos.Track(V().Vuelos.Primer_Indice()).Fichero.Texto(), a.c_str());

  // Waypoints into the active list, then saved under a new name.
  config->Multiples_WaypointFiles.Set_Valor(false);
  Envia(WM_PETICION_API, 12, 0, "Cima,,1.5,42.5,100");
  const std::string wpt = dir.File("cimas.wpt");
  cajas->Ficheros = {{wpt}};
  w->Ejecutar_Comanda(407);
  ASSERT_TRUE(fs::exists(wpt));
  EXPECT_FALSE(V().Balizas_Activas().Esta_Modificado());
  w->Ejecutar_Comanda(503);
  cajas->Ficheros = {{wpt}};
  w->Ejecutar_Comanda(402);
  ASSERT_NE(Baliza("Cima"), nullptr);
  EXPECT_NEAR(Baliza("Cima")->Coord.Latitud, 42.5, 1e-6);
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas[0].texto;
}

// Keys are seen by the window before the focused control, as codes with the
// modifier bits; they run their key-set command, else [FKeys].
TEST_F(Mensajes, KeysBecomeCommands) {
  TVectorComandas* teclas = Cjto_Comandas(Cjto_Teclas);
  const int n = teclas->Num_Elems();
  teclas->Elem(teclas->Anyade_Comanda(1606)).Tecla = 0x2041;
  teclas->Elem(teclas->Anyade_Comanda(1605)).Tecla = 0xC074;
  std::vector<int> vistos;
  auto registra = [&](const TPeticionComanda& p) -> TElementoGPS* {
    vistos.push_back(p.Id);
    EXPECT_FALSE(p.En_Cursor);
    return nullptr;
  };
  w->Ejecutor().Pon_Manejador({1606, 1605, 201}, registra);
  QWidget* foco = w->Frame_2D()->PaintBoxGPS;
  auto pulsa = [&](int tecla, Qt::KeyboardModifiers m) {
    QKeyEvent abajo(QEvent::KeyPress, tecla, m);
    QKeyEvent arriba(QEvent::KeyRelease, tecla, m);
    QCoreApplication::sendEvent(foco, &abajo);
    QCoreApplication::sendEvent(foco, &arriba);
    Bombea();
  };
  pulsa(Qt::Key_A, Qt::ShiftModifier);
  pulsa(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
  pulsa(Qt::Key_F3, Qt::NoModifier);
  pulsa(Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(vistos, (std::vector<int>{1606, 1605, 201}));
  // A command in the main menu: Ctrl+letter is the menu's, a bare letter the key handler's.
  teclas->Elem(teclas->Anyade_Comanda(1605)).Tecla = 0x4042;
  teclas->Elem(teclas->Anyade_Comanda(1605)).Tecla = 0x0042;
  TVectorComandas* menu = Cjto_Comandas(Cjto_Principal);
  const int n_menu = menu->Num_Elems();
  menu->Anyade_Comanda(1605);
  w->OnTeclaEnMenu = [](int id) { return id == 1605; };
  vistos.clear();
  pulsa(Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(vistos.empty());
  pulsa(Qt::Key_B, Qt::NoModifier);
  EXPECT_EQ(vistos, (std::vector<int>{1605}));
  while (menu->Num_Elems() > n_menu) menu->Borra(menu->Num_Elems() - 1);
  while (teclas->Num_Elems() > n) teclas->Borra(teclas->Num_Elems() - 1);

  // Space pans while held, then the mode before comes back.
  w->Ejecutar_Comanda(104);
  EXPECT_EQ(V().Contexto.Modo, TZoomScrolls::Modo_Zoom);
  QKeyEvent abajo(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QCoreApplication::sendEvent(foco, &abajo);
  EXPECT_EQ(V().Contexto.Modo, TZoomScrolls::Modo_Mover);
  QKeyEvent arriba(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QCoreApplication::sendEvent(foco, &arriba);
  EXPECT_EQ(V().Contexto.Modo, TZoomScrolls::Modo_Zoom);
  // The mode button again: the default mode.
  w->Ejecutar_Comanda(104);
  EXPECT_EQ(V().Contexto.Modo, TZoomScrolls::Modo_Normal);
}

// A track point deleted the two ways the window offers, each undone: the
// Delete key on the track taken into editing (762), and command 773 then a
// click on the track. The mode of 773 ends the track's edit first and ends
// with its click.
TEST_F(Mensajes, TheDeleteKeyAndCommand773DeleteATrackPoint) {
  w->Abre_Fichero(Fixture("trk_uneven_break.trk").c_str(), true);
  Bombea();
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 1);
  TVolGPS& t = V().Vuelos.Track(V().Vuelos.Primer_Indice());
  ASSERT_EQ(t.Num_Puntos(), 5);
  QWidget* foco = w->Frame_2D()->PaintBoxGPS;
  auto suprime = [&] {
    QKeyEvent abajo(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent arriba(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(foco, &abajo);
    QCoreApplication::sendEvent(foco, &arriba);
    Bombea();
  };
  // Without an edited line the key deletes nothing.
  suprime();
  EXPECT_EQ(t.Num_Puntos(), 5);

  V().Pon_Activo(&t);
  V().Punto_Activo = 2;
  // Its once-only notice is a modal box.
  config->Mostrar_Aviso_Tracks_Cntr.Set_Valor(false);
  w->Ejecutar_Comanda(762);
  ASSERT_EQ(V().Modo_Edicion, 17);
  suprime();
  ASSERT_EQ(t.Num_Puntos(), 4);
  w->Ejecutar_Comanda(1901);
  ASSERT_EQ(t.Num_Puntos(), 5);
  EXPECT_EQ(t.Punto(2).Continua, 0);

  w->Ejecutar_Comanda(773);
  EXPECT_EQ(V().Modo_Edicion, 7);
  EXPECT_EQ(V().Cjto_Editado, nullptr);
  EXPECT_EQ(V().Editor_Track.Track, nullptr);
  foco->repaint();
  Bombea();
  TPointIG q;
  ASSERT_TRUE(V().Contexto.Coord_a_Pixel(t.Punto(3).Coord, q));
  V().Raton_Pulsado(q);
  V().Raton_Soltado(q);
  ASSERT_EQ(t.Num_Puntos(), 4);
  EXPECT_EQ(V().Modo_Edicion, 0);
  EXPECT_EQ(V().Undo_Elementos.Num_Pasos(), 1);
  w->Ejecutar_Comanda(1901);
  ASSERT_EQ(t.Num_Puntos(), 5);
  EXPECT_EQ(t.Punto(2).Continua, 0);
  EXPECT_EQ(t.Punto(3).Continua, 1);
}

// Escape closes a dialog when it is pressed; its release then reaches the map,
// where Escape acts on release and would drop the selected track.
TEST_F(Mensajes, EscapeThatClosedADialogLeavesTheSelection) {
  w->Abre_Fichero(Fixture("trk_uneven_break.trk").c_str(), true);
  Bombea();
  ASSERT_EQ(V().Vuelos.Num_Tracks(), 1);
  TVolGPS& t = V().Vuelos.Track(V().Vuelos.Primer_Indice());
  V().Pon_Activo(&t);
  QDialog dialogo(w.get());
  dialogo.open();
  Bombea();
  QKeyEvent abajo(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent arriba(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialogo, &abajo);
  ASSERT_FALSE(dialogo.isVisible());
  QWidget* foco = w->Frame_2D()->PaintBoxGPS;
  QCoreApplication::sendEvent(foco, &arriba);
  Bombea();
  EXPECT_EQ(V().Activo(), &t);
  // Pressed and released on the map, Escape still ends the selection.
  QCoreApplication::sendEvent(foco, &abajo);
  QCoreApplication::sendEvent(foco, &arriba);
  Bombea();
  EXPECT_EQ(V().Activo(), nullptr);
}

TEST_F(Mensajes, TheWheelZoomsAtThePointerAndHeldButtonsRepeat) {
  w->Abre_Fichero(Fixture("trk_ridge.trk").c_str(), true);
  Bombea();
  IDC_Senderix& dc = V().Contexto;
  QWidget* caja = w->Frame_2D()->PaintBoxGPS;
  const QPoint p(100, 80);
  TPuntoCoord antes;
  ASSERT_TRUE(dc.Pixel_a_Coord(TPointIG{p.x(), p.y()}, antes));
  const double escala = dc.Escala();
  // Turned away from the user: zoom out, the point stays under the pointer.
  QWheelEvent rueda(QPointF(p), QPointF(caja->mapToGlobal(p)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(caja, &rueda);
  Bombea();
  // Off the centre the Mercator scale moves a little with the latitude.
  EXPECT_NEAR(dc.Escala(), escala / 1.25, escala * 1e-3);
  TPuntoCoord despues;
  ASSERT_TRUE(dc.Pixel_a_Coord(TPointIG{p.x(), p.y()}, despues));
  EXPECT_NEAR(despues.Longitud, antes.Longitud, 1e-4);
  EXPECT_NEAR(despues.Latitud, antes.Latitud, 1e-4);

  // Every further notch zooms too, though the toolkit builds each one where
  // it built the last (the same event object here): five more, five steps.
  for (int muesca = 0; muesca < 5; ++muesca) {
    const double previa = dc.Escala();
    QCoreApplication::sendEvent(caja, &rueda);
    Bombea();
    EXPECT_NEAR(dc.Escala(), previa / 1.25, previa * 5e-3) << "notch " << muesca + 2;
  }
  // And back in, notch by notch, from an event of its own (the Mercator
  // scale off the centre moves with the latitude by a little more there).
  QWheelEvent hacia(QPointF(p), QPointF(caja->mapToGlobal(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  for (int muesca = 0; muesca < 6; ++muesca) {
    const double previa = dc.Escala();
    QCoreApplication::sendEvent(caja, &hacia);
    Bombea();
    EXPECT_NEAR(dc.Escala(), previa * 1.25, previa * 5e-3) << "notch " << muesca + 1;
  }

  // A held zoom button: a step of 0.95 while a button is down, none after.
  w->Ejecuta_Comanda_Externa(nullptr, 101, nullptr, true);
  EXPECT_TRUE(w->TimerComandaPulsada->isActive());
  const double s0 = dc.Escala();
  w->Paso_Comanda_Pulsada(true);
  EXPECT_NEAR(dc.Escala(), s0 / 0.95, s0 * 1e-9);
  w->Paso_Comanda_Pulsada(false);
  EXPECT_FALSE(w->TimerComandaPulsada->isActive());
  w->Ejecuta_Comanda_Externa(nullptr, -1, nullptr, true);
  EXPECT_EQ(w->Comanda_Pulsada(), -1);
}

// The held-command table: one timer step per id, with a stand-in for the
// window holding the mouse. Pans move the map by 0.05 of the view the way
// the arrow keys move it by 0.25.
TEST_F(Mensajes, HeldCommandsStepLikeTheirKeysAndEndWhenTheCaptureIsLost) {
  w->Abre_Fichero(Fixture("trk_ridge.trk").c_str(), true);
  Bombea();
  IDC_Senderix& dc = V().Contexto;
  int boton = 0, otra = 0;
  void* captura = &boton;
  w->Captura_Raton = [&] { return captura; };
  const TRectIG vista = dc.Rect_Vista;
  const TPointIG centro = vista.Centro();
  TPuntoCoord c;
  // Pixel movement of the centre's coordinate after the action.
  auto mueve = [&](const std::function<void()>& accion) {
    EXPECT_TRUE(dc.Pixel_a_Coord(centro, c));
    accion();
    TPointIG p;
    EXPECT_TRUE(dc.Coord_a_Pixel(c, p));
    return std::pair<int, int>(p.x - centro.x, p.y - centro.y);
  };
  struct Caso {
    int id;
    void (IDC_Senderix::*scroll)(double);  // the arrow key's pan, by 0.25 of the view
    bool vertical;
  };
  for (const Caso& k : {Caso{132, &IDC_Senderix::Scroll_Arriba, true}, Caso{133, &IDC_Senderix::Scroll_Abajo, true},
                        Caso{134, &IDC_Senderix::Scroll_Izquierda, false},
                        Caso{135, &IDC_Senderix::Scroll_Derecha, false}}) {
    SCOPED_TRACE(k.id);
    const auto tecla = mueve([&] { (dc.*k.scroll)(0.25); });
    w->Empieza_Comanda_Pulsada(k.id, &boton);
    EXPECT_TRUE(w->TimerComandaPulsada->isActive());
    const auto paso = mueve([&] { w->Paso_Comanda_Pulsada(true); });
    const int lado = k.vertical ? vista.bottom - vista.top : vista.right - vista.left;
    const int t = k.vertical ? tecla.second : tecla.first, q = k.vertical ? paso.second : paso.first;
    EXPECT_NEAR(std::abs(q), 0.05 * lado, 2.0);
    EXPECT_NEAR(std::abs(t), 0.25 * lado, 2.0);
    EXPECT_GT(double(t) * q, 0) << "the step pans as the key does";
    EXPECT_LE(std::abs(k.vertical ? paso.first : paso.second), 1) << "no pan across (pixel rounding aside)";
    w->Ejecuta_Comanda_Externa(nullptr, -1, nullptr, true);
    EXPECT_FALSE(w->TimerComandaPulsada->isActive());
  }

  // 101 and 102: 0.95 and its inverse per step (the context's factor below 1 enlarges).
  for (const auto& [id, factor] : {std::pair{101, 1 / 0.95}, std::pair{102, 0.95}}) {
    w->Empieza_Comanda_Pulsada(id, &boton);
    const double s0 = dc.Escala();
    w->Paso_Comanda_Pulsada(true);
    EXPECT_NEAR(dc.Escala(), s0 * factor, s0 * 1e-9) << id;
    w->Paso_Comanda_Pulsada(false);
    EXPECT_FALSE(w->TimerComandaPulsada->isActive());
  }

  // Another id keeps the timer running and moves nothing.
  w->Empieza_Comanda_Pulsada(500, &boton);
  const double s1 = dc.Escala();
  const auto nada = mueve([&] { w->Paso_Comanda_Pulsada(true); });
  EXPECT_EQ(nada, std::make_pair(0, 0));
  EXPECT_EQ(dc.Escala(), s1);
  EXPECT_TRUE(w->TimerComandaPulsada->isActive());

  // The capture taken by another window ends the hold with the button still down.
  w->Empieza_Comanda_Pulsada(101, &boton);
  captura = &otra;
  w->Paso_Comanda_Pulsada(true);
  EXPECT_EQ(dc.Escala(), s1);
  EXPECT_EQ(w->Comanda_Pulsada(), -1);
  EXPECT_FALSE(w->TimerComandaPulsada->isActive());

  // A hook hold (a frame's) records no capture: losing it changes nothing.
  w->Ejecuta_Comanda_Externa(nullptr, 101, nullptr, true);
  EXPECT_EQ(w->Comanda_Pulsada(), 101);
  EXPECT_TRUE(w->TimerComandaPulsada->isActive());
  w->Paso_Comanda_Pulsada(true);
  EXPECT_NEAR(dc.Escala(), s1 / 0.95, s1 * 1e-9);
  // -1 held: only the timer stops.
  const double s2 = dc.Escala();
  w->Ejecuta_Comanda_Externa(nullptr, -1, nullptr, true);
  EXPECT_FALSE(w->TimerComandaPulsada->isActive());
  EXPECT_EQ(dc.Escala(), s2);
  // Not held: the command runs, with its result.
  w->Ejecuta_Comanda_Externa(nullptr, 102, nullptr, false);
  EXPECT_NEAR(dc.Escala(), s2 * 0.8, s2 * 1e-6);
}

// The zoom bar: logarithmic from 1e-5 to 10 px/m around the kept centre;
// nothing below a view scale of 1e-9.
TEST_F(Mensajes, TheZoomBarSetsALogarithmicScaleAroundTheKeptCentre) {
  EXPECT_NEAR(TAForm_DorodEDE::Escala_Barra_Zoom(50), 0.01, 1e-12);
  EXPECT_NEAR(TAForm_DorodEDE::Escala_Barra_Zoom(0), 1e-5, 1e-17);
  EXPECT_NEAR(TAForm_DorodEDE::Escala_Barra_Zoom(100), 10, 1e-9);
  EXPECT_NEAR(TAForm_DorodEDE::Escala_Barra_Zoom(25),
              std::exp(std::log(1e-5) + (std::log(10) - std::log(1e-5)) * 25 * 0.01), 1e-15);
  w->Abre_Fichero(Fixture("trk_ridge.trk").c_str(), true);
  Bombea();
  IDC_Senderix& dc = V().Contexto;
  const vector2D centro = dc.Centro_Mundo;
  w->TrackBarZoomChange(50);
  EXPECT_NEAR(dc.Escala(), 0.01, 1e-6);
  EXPECT_EQ(dc.Centro_Mundo.x, centro.x);
  EXPECT_EQ(dc.Centro_Mundo.y, centro.y);
  w->TrackBarZoomChange(70);
  EXPECT_NEAR(dc.Escala(), TAForm_DorodEDE::Escala_Barra_Zoom(70), 1e-6);
  dc.Pon_Escala(1e-10);
  w->TrackBarZoomChange(20);
  EXPECT_EQ(dc.Escala(), 1e-10);
}

}  // namespace

namespace {

// The simulate command replays a track file into the fleet's simulated
// mobile one point per playback tick, and the same command stops it.
TEST_F(Mensajes, SimulateCommandReplaysATrackAsTheMobile) {
  config->Tipo_Simulador_Movingmap.Set_Valor(1);
  const std::string t = Fixture("trk_ridge.trk");
  TVolGPS esperado(nullptr);
  DString error;
  ASSERT_TRUE(esperado.Abre(t.c_str(), error, nullptr)) << error.Texto();
  ASSERT_GE(esperado.Num_Puntos(), 3);
  cajas->Ficheros = {{t}};
  w->Ejecutar_Comanda(721);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(cajas->Dialogos[0].title, Idioma_Vuelos.Texto(327));
  EXPECT_EQ(std::string(config->Track_Default_Simulador.Valor()), t);
  ASSERT_TRUE(w->Simulando());
  EXPECT_TRUE(w->TimerPlay->isActive());
  EXPECT_TRUE(V().Flota.Es_Movil_Simulado(0));
  // The data fields show, the mobiles list does not.
  EXPECT_NE(w->Panel_Instrumentos(), nullptr);
  EXPECT_EQ(w->Lista_Moviles(), nullptr);
  for (int i = 0; i < 3; ++i) w->TimerPlayTimer();
  TDatosMovilMovingMap& m = V().Flota.Movil(0);
  EXPECT_NEAR(m.Ultimo_Dato.Coord.Latitud, esperado.Punto(2).Coord.Latitud, 1e-9);
  EXPECT_NEAR(m.Ultimo_Dato.Coord.Longitud, esperado.Punto(2).Coord.Longitud, 1e-9);
  w->Ejecutar_Comanda(721);
  EXPECT_FALSE(w->Simulando());
  EXPECT_FALSE(w->TimerPlay->isActive());
  EXPECT_FALSE(V().Flota.Es_Movil_Simulado(0));
  EXPECT_EQ(w->Panel_Instrumentos(), nullptr);
  // A cancelled dialog starts nothing.
  w->Ejecutar_Comanda(721);
  EXPECT_FALSE(w->Simulando());
}

}  // namespace

namespace {

// The playback timer, ticking faster than a second, walks the simulated
// mobile over every point of a track whose points lie about 190 m and a
// minute apart, and its recording keeps each of them where the file puts them.
TEST_F(Mensajes, FastTicksWalkTheSimulatedMobileOverEveryPointOfASparseTrack) {
  const DString carpeta_antes = config->Vuelos_moving_map.Copia();
  config->Vuelos_moving_map.Set_Valor(dir.Path().c_str());
  config->GravarTrack_MovingMap.Set_Valor(true);
  config->Tipo_Simulador_Movingmap.Set_Valor(1);
  // The file's UTM positions, zone 31, as its lines give them.
  const double kEste[] = {500000, 500150, 500300, 500450, 500600, 500750,
                          500900, 501050, 501200, 501350, 501500, 501650};
  const double kNorte[] = {4500000, 4500120, 4500240, 4500300, 4500420, 4500540,
                           4500600, 4500720, 4500840, 4500900, 4501020, 4501140};
  const int n = 12;
  cajas->Ficheros = {{Fixture("trk_ridge.trk")}};
  w->Ejecutar_Comanda(721);
  ASSERT_TRUE(w->Simulando());
  w->TimerPlay->stop();
  TControlFlota& flota = V().Flota;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    w->TimerPlayTimer();
    TPuntoCoord aqui;
    flota.Movil(0).Posicion_Actual(aqui, false, nullptr);
    TPuntoUTM u;
    ASSERT_TRUE(aqui.A_UTM(u));
    EXPECT_NEAR(u.x, kEste[i], 0.01);
    EXPECT_NEAR(u.y, kNorte[i], 0.01);
  }
  TVolGPS* simulado = flota.Movil(0).Track;
  ASSERT_NE(simulado, nullptr);
  ASSERT_EQ(simulado->Num_Puntos(), n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    TPuntoUTM u;
    ASSERT_TRUE(simulado->Punto(i).Coord.A_UTM(u));
    EXPECT_NEAR(u.x, kEste[i], 0.01);
    EXPECT_NEAR(u.y, kNorte[i], 0.01);
  }
  w->Ejecutar_Comanda(721);
  EXPECT_FALSE(w->Simulando());
  config->Vuelos_moving_map.Set_Valor(carpeta_antes.Texto());
}

// After a recorded session the simulation records into a track of its own in
// the mobiles' tracks folder, the recorded track takes none of its fixes, and
// the view keeps the simulated mobile centred as it keeps a receiver's.
TEST_F(Mensajes, ASimulationAfterALiveSessionTakesANewTrackAndTheViewFollowsIt) {
  const DString carpeta_antes = config->Vuelos_moving_map.Copia();
  config->Vuelos_moving_map.Set_Valor(dir.Path().c_str());
  config->Modo_Intervalo_Grabacion.Set_Valor(0);
  config->ModoDesplaza_MovingMap.Set_Valor(3);
  config->GiraMapa_MovingMap.Set_Valor(false);
  config->Autozoom_MovingMap.Set_Valor(0);
  config->CambioMapa_MovingMap.Set_Valor(0);
  config->Tipo_Simulador_Movingmap.Set_Valor(1);
  const std::string t = Fixture("trk_ridge.trk");
  TVolGPS replay(nullptr);
  DString error;
  ASSERT_TRUE(replay.Abre(t.c_str(), error, nullptr)) << error.Texto();
  ASSERT_GE(replay.Num_Puntos(), 4);

  // The live session: three fixes a minute ago, 3 km west of the replay.
  config->GravarTrack_MovingMap.Set_Valor(true);
  TControlFlota& flota = V().Flota;
  ASSERT_EQ(flota.Crea_Movil(0, ""), 0);
  for (int i = 0; i < 3; ++i) {
    TDatosGPSActual d;
    replay.Punto(0).Coord.Desplaza(d.Coord, -std::numbers::pi / 2, 3000.0 - 100.0 * i);
    d.Alt_GPS = d.Coord.Altitud = 500.f;
    d.Hora.Pon_Ahora();
    d.Hora.Resta(TDifTemps(60.0 - i));
    d.Fix = true;
    d.Estado_Enlace = ENLACE_DATOS;
    d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
    flota.Anyade_Dato_Indice(0, d);
  }
  TVolGPS* vivo = flota.Movil(0).Track;
  ASSERT_NE(vivo, nullptr);
  ASSERT_EQ(vivo->Num_Puntos(), 3);
  flota.Movil(0).Desconecta();
  flota.Selecciona_Indice(0);

  cajas->Ficheros = {{t}};
  w->Ejecutar_Comanda(721);
  ASSERT_TRUE(w->Simulando());
  EXPECT_TRUE(config->GravarTrack_MovingMap.Valor()) << "the receiver's recording stays on";
  EXPECT_EQ(vivo->Num_Puntos(), 3);
  IDC_Senderix& dc = V().Contexto;
  // Ticks by hand, the view's work done between them.
  w->TimerPlay->stop();
  // How far the view's centre lies from a place, in pixels.
  auto desvio = [&dc](const TPuntoCoord& c) {
    TPointIG p;
    if (!dc.Coord_a_Pixel(c, p)) return 1e9;
    const TRectIG r = dc.Get_Rect();
    return std::hypot(double(p.x - (r.left + r.Ancho() / 2)), double(p.y - (r.top + r.Alto() / 2)));
  };
  for (int i = 0; i < 3; ++i) {
    // Fixes of one second merge into the mobile's first of that second (its
    // drawn place): one tick a second, each moves it.
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    w->TimerPlayTimer();
    TDatosMovilMovingMap& m = flota.Movil(0);
    ASSERT_NEAR(m.Ultimo_Dato.Coord.Latitud, replay.Punto(i).Coord.Latitud, 1e-9);
    auto centrado = [&] { return desvio(replay.Punto(i).Coord) <= 2; };
    for (int k = 0; k < 50 && !centrado(); ++k) {
      Bombea();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(centrado()) << "tick " << i << ": " << desvio(replay.Punto(i).Coord) << " px off";
  }
  // The replay moved the mobile tens of pixels a tick: following is no accident.
  EXPECT_GT(desvio(replay.Punto(0).Coord), 20);
  TVolGPS* simulado = flota.Movil(0).Track;
  ASSERT_NE(simulado, nullptr);
  EXPECT_NE(simulado, vivo);
  EXPECT_GE(simulado->Num_Puntos(), 2);
  EXPECT_EQ(fs::path(simulado->Fichero.Texto()).parent_path(), fs::path(dir.Path()));
  EXPECT_NE(std::string(simulado->Fichero.Texto()), std::string(vivo->Fichero.Texto()));
  // The recorded track ends where the session ended: nothing of the replay.
  const double oeste = replay.Punto(0).Coord.Longitud - 0.01;
  for (int i = 0; i < vivo->Num_Puntos(); ++i) EXPECT_LT(vivo->Punto(i).Coord.Longitud, oeste) << i;
  w->Ejecutar_Comanda(721);
  EXPECT_FALSE(w->Simulando());
  config->Vuelos_moving_map.Set_Valor(carpeta_antes.Texto());
}

}  // namespace
