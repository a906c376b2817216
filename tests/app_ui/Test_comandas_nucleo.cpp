// The main window's core commands and its language step, driven as the
// running program drives them: the captions step reading the command sets
// again and filling the projection and datum submenus, the zoom track bar's
// logarithmic scale, the element list frame opened and closed by its
// command, playback's timer, and the commands that act at the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTableView>
#include <QMenu>
#include <QSlider>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include "Balizas.h"
#include "Cjtos_comandas.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Proyecciones.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_listas.h"
#include "Vector_comandas.h"

namespace {

namespace fs = std::filesystem;

class ComandasNucleo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(800, 600);
    w->show();
    Bombea();
    cajas->Vistas.clear();
  }
  void TearDown() override {
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  void Abre_Track() {
    const std::string destino = dir.File("trk_ridge.trk");
    fs::copy_file(test::Fixture("trk_ridge.trk"), destino, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(w->Abre_Fichero(destino.c_str(), true));
    Bombea();
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }

  test::Temp_Dir dir;
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
};

TEST_F(ComandasNucleo, CaptionsReadTheSetsAgainAndFillTheSubmenus) {
  // A set changed in memory comes back from its file.
  TVectorComandas* botones = Cjto_Comandas(Cjto_Botones);
  const int n = botones->Num_Elems();
  ASSERT_GT(n, 0);
  botones->Anyade_Comanda(101);
  botones->Anyade_Comanda(102);

  QMenu coords, datums, seleccionar;
  w->PopupBarraSistemaCoords = &coords;
  w->PopupBarraDatums = &datums;
  w->PopupBarraSeleccionar = &seleccionar;
  auto vacia = [] {
    for (int i = 0; i < config->Recent_Datums.Num_Elems(); ++i) config->Recent_Datums.Elem(i).Vacia();
  };
  vacia();
  const DString errores = w->Traducir_Captions();
  // Every set of the edition reads (from its shipped default); the pocket
  // sets are not shipped, and their absence is no fault worth a log line.
  EXPECT_TRUE(errores.Es_Vacia()) << errores.Texto();
  EXPECT_EQ(botones->Num_Elems(), n);
  {
    // A pocket set that is there but unreadable is still reported.
    const std::string corrupto = (fs::path(plat::Program_Folder()) / "MenuPPC2.sxp").string();
    ASSERT_FALSE(fs::exists(corrupto));
    {
      std::ofstream f(corrupto, std::ios::binary);
      f.write("\x07\0\0\0", 4);  // format version 7: too new
    }
    const DString e = w->Traducir_Captions();
    fs::remove(corrupto);
    EXPECT_NE(std::string(e.Texto()).find("MenuPPC2"), std::string::npos) << e.Texto();
    EXPECT_EQ(std::string(e.Texto()).find("KeysPPC"), std::string::npos) << e.Texto();
  }

  int predefinidas = 0;
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i) predefinidas += Lista_Proyecciones.Es_Predefinida(i);
  ASSERT_GT(predefinidas, 0);
  ASSERT_EQ(coords.actions().size(), predefinidas);
  for (int i = 0, k = 0; i < Lista_Proyecciones.Num_Elems(); ++i)
    if (Lista_Proyecciones.Es_Predefinida(i))
      EXPECT_EQ(coords.actions()[k++]->text().toStdString(), Lista_Proyecciones.Nombre(i));
  // An empty recent-datum list hides the datum submenu.
  EXPECT_TRUE(datums.actions().isEmpty());
  EXPECT_FALSE(datums.menuAction()->isVisible());
  EXPECT_EQ(datums.title(), "Datum");

  config->Recent_Datums.Anade("European 1950");
  config->Recent_Datums.Anade("WGS 84");
  w->Traducir_Captions();
  ASSERT_EQ(datums.actions().size(), 2);
  EXPECT_EQ(datums.actions()[0]->text(), "WGS 84");
  EXPECT_TRUE(datums.menuAction()->isVisible());
  vacia();
  w->PopupBarraSistemaCoords = w->PopupBarraDatums = w->PopupBarraSeleccionar = nullptr;
}

TEST_F(ComandasNucleo, TheZoomTrackBarIsLogarithmic) {
  struct Caso {
    double escala;
    int posicion;
  } casos[] = {{0.00000001, 0}, {0.0000001, -33}, {0.00001, 0}, {0.0099, 49}, {0.01, 50}, {10.0, 100}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.escala);
    // Truncated toward zero: below the range it is negative, except under 1e-7.
    EXPECT_EQ(TAForm_DorodEDE::Posicion_Barra_Zoom(c.escala), c.posicion);
  }

  Abre_Track();
  QWidget barra;
  QSlider* s = w->Crea_Barra_Zoom(&barra);
  EXPECT_EQ(w->Crea_Barra_Zoom(&barra), s);
  // The bar follows the view's scale without zooming.
  IDC_Senderix& dc = V().Contexto;
  const double antes = dc.Escala();
  w->Cambio_Escala(antes);
  EXPECT_EQ(s->value(), TAForm_DorodEDE::Posicion_Barra_Zoom(antes));
  EXPECT_DOUBLE_EQ(dc.Escala(), antes);
  // Moving the bar zooms to its scale.
  s->setValue(60);
  EXPECT_NEAR(dc.Escala(), TAForm_DorodEDE::Escala_Barra_Zoom(60), TAForm_DorodEDE::Escala_Barra_Zoom(60) * 1e-6);
  // The combo's choice: that scale over the reference factor.
  w->Zoom_Escala_Combo(0.5);
  EXPECT_NEAR(dc.Escala(), 0.5, 1e-6);
  w->Factor_Referencia_Zoom = 2.0;
  w->Zoom_Escala_Combo(0.5);
  EXPECT_NEAR(dc.Escala(), 0.25, 1e-6);
}

TEST_F(ComandasNucleo, TheListCommandOpensTheListAndClosesItTheSecondTime) {
  Abre_Track();
  w->Ejecutar_Comanda(702);
  TFrame_Listas* f = w->Frame_Listas();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(w->Gestor_Frames()->Contiene_Frame(f));
  EXPECT_EQ(f->Tipo(), TIPO_ELEM_VEC_VUELOS);
  ASSERT_EQ(f->Num_Filas(), 1);
  // Choosing a line selects its track.
  f->Tabla()->selectRow(0);
  EXPECT_EQ(V().Activo(), &V().Vuelos.Track(V().Vuelos.Primer_Indice()));
  // A track opened meanwhile shows at the next refresh of the states.
  const std::string otra = dir.File("igc_flight.igc");
  fs::copy_file(test::Fixture("igc_flight.igc"), otra, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(w->Abre_Fichero(otra.c_str(), true));
  w->Actu_Checks_Global();
  EXPECT_EQ(f->Num_Filas(), 2);
  EXPECT_EQ(f->Tabla()->currentIndex().row(), 0);
  // The waypoint list replaces it in the same frame.
  w->Ejecutar_Comanda(405);
  EXPECT_EQ(w->Frame_Listas(), f);
  EXPECT_EQ(f->Tipo(), TIPO_ELEM_BALIZAS);
  w->Ejecutar_Comanda(702);
  EXPECT_EQ(f->Tipo(), TIPO_ELEM_VEC_VUELOS);
  // The same list again closes it, deleting the frame.
  QPointer<QWidget> vivo(f);
  w->Ejecutar_Comanda(702);
  EXPECT_EQ(w->Frame_Listas(), nullptr);
  EXPECT_TRUE(vivo.isNull());
  EXPECT_EQ(w->Gestor_Frames()->Num_Frames(), 0);
}

TEST_F(ComandasNucleo, PlaybackRunsItsTimerOnlyWhileTheAnimationRuns) {
  EXPECT_EQ(w->TimerPlay->interval(), 200);
  EXPECT_FALSE(w->TimerPlay->isActive());
  int abiertos = 0;
  w->OnFramesMovingMap = [&](bool campos, bool moviles) { abiertos += campos && moviles; };
  // A viewer with no animation to run: the timer stays off, the frames still open.
  w->Ejecutar_Comanda(706);
  EXPECT_FALSE(w->TimerPlay->isActive());
  EXPECT_EQ(abiertos, 1);
  w->TimerPlay->start();
  w->Ejecutar_Comanda(707);
  EXPECT_FALSE(w->TimerPlay->isActive());
  w->TimerPlay->start();
  w->Ejecutar_Comanda(708);
  EXPECT_FALSE(w->TimerPlay->isActive());
}

TEST_F(ComandasNucleo, AWaypointAtThePointer) {
  // Without a geographic reference: the box, nothing made.
  V().Posicion_Menu = TPointIG{50, 50};
  w->Ejecutar_Comanda(450, nullptr, true);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Imposible to calculate the coordinates of this point");

  Abre_Track();
  const TPointIG p{120, 90};
  TPuntoCoord esperada;
  ASSERT_TRUE(V().Contexto.Pixel_a_Coord(p, esperada));
  V().Posicion_Menu = p;
  w->Ejecutar_Comanda(450, nullptr, true);
  TBalizas& lista = V().Balizas_Activas();
  ASSERT_EQ(lista.Num_Balizas(), 1);
  TBaliza& b = lista.Elem(lista.Primer_Indice());
  EXPECT_NEAR(b.Coord.Longitud, esperada.Longitud, 1e-9);
  EXPECT_NEAR(b.Coord.Latitud, esperada.Latitud, 1e-9);
  EXPECT_FALSE(b.Nombre_Baliza.Es_Vacia());
  EXPECT_EQ(V().Activo(), &b);
  // A second one gets another free name.
  w->Ejecutar_Comanda(450, nullptr, true);
  ASSERT_EQ(lista.Num_Balizas(), 2);
  EXPECT_NE(lista.Elem(lista.Primer_Indice() + 1).Nombre_Baliza, b.Nombre_Baliza);

  // Delete point: the viewer's edit mode until the map frame ends it.
  w->Ejecutar_Comanda(773);
  EXPECT_EQ(V().Modo_Edicion, 7);
  w->PopupModifEliminarHastaClick();
  EXPECT_EQ(V().Modo_Edicion, 8);
  V().Fin_Modo_Edicion();
  EXPECT_EQ(V().Modo_Edicion, 0);
}

// Command 403 with several waypoint files: the list of the selected waypoint
// goes after its save question (No keeps the file as it was); the last list
// left goes with all of them.
TEST_F(ComandasNucleo, CloseWaypointsTakesTheSelectedList) {
  const bool multiples = config->Multiples_WaypointFiles.Valor();
  config->Multiples_WaypointFiles.Set_Valor(true);
  Abre_Track();
  V().Posicion_Menu = TPointIG{120, 90};
  w->Ejecutar_Comanda(450, nullptr, true);
  TBalizas* primera = &V().Balizas_Activas();
  ASSERT_EQ(primera->Num_Balizas(), 1);
  auto* segunda = new TBalizas(&V().Balizas);
  ASSERT_TRUE(V().Anyade_Balizas(segunda));
  ASSERT_EQ(V().Balizas.Num_Elems(), 2);
  V().Pon_Activo(&primera->Elem(primera->Primer_Indice()));
  ASSERT_TRUE(primera->Esta_Modificado());
  cajas->Respuestas = {plat::IDNO};
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(403);
  EXPECT_EQ(cajas->Vistas.size(), 1u);  // the save question
  ASSERT_EQ(V().Balizas.Num_Elems(), 1);
  EXPECT_EQ(&V().Balizas.Elem(V().Balizas.Primer_Indice()), segunda);
  EXPECT_EQ(V().Activo(), nullptr);

  w->Ejecutar_Comanda(450, nullptr, true);
  ASSERT_EQ(segunda->Num_Balizas(), 1);
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(403);
  EXPECT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_LE(V().Balizas.Num_Elems(), 1);
  EXPECT_EQ(V().Balizas_Activas().Num_Balizas(), 0);
  config->Multiples_WaypointFiles.Set_Valor(multiples);
}

TEST_F(ComandasNucleo, MapIndexDownloadsAndVectorMaps) {
  // No index map: asked first, No does nothing.
  config->Index_Map.Set_Valor("");
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(305);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Mapas.Texto(109));
  EXPECT_TRUE(cajas->Dialogos.empty());
  // Yes asks for the file (here cancelled): nothing is stored.
  cajas->Respuestas = {plat::IDYES};
  w->Ejecutar_Comanda(305);
  EXPECT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_STREQ(config->Index_Map.Valor(), "");

  // The download form installed at start-up: the Digital Chart of the World
  // (command 310) has no downloader; it says so and shows nothing else.
  ASSERT_TRUE(w->Formulario_Descarga);
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(310);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Mapas.Texto(32));
  EXPECT_EQ(w->findChild<QDialog*>("Form_DescargadorMapasInternet"), nullptr);

  // Downloads: elevation needs the view's bounds, kind 1 does not.
  std::vector<int> tipos;
  w->Formulario_Descarga = [&](int tipo, const TRectCoord&, double, bool, std::string&) {
    tipos.push_back(tipo);
    return true;
  };
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(311);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_DorodEDE.Texto(68));
  EXPECT_TRUE(tipos.empty());
  w->Ejecutar_Comanda(310);
  EXPECT_EQ(tipos, std::vector<int>{1});
  Abre_Track();
  w->Ejecutar_Comanda(332);
  EXPECT_EQ(tipos, (std::vector<int>{1, 3}));

  // A vector map named by the parameter: no dialog and no editing.
  std::vector<std::pair<std::string, bool>> mapas;
  w->Nuevo_Mapa_Vectorial = [&](const std::string& f, bool edita) {
    mapas.emplace_back(f, edita);
    return true;
  };
  const size_t dialogos = cajas->Dialogos.size();
  w->Ejecutar_Comanda(314, "/tmp/nuevo.mpv");
  EXPECT_EQ(cajas->Dialogos.size(), dialogos);
  ASSERT_EQ(mapas.size(), 1u);
  EXPECT_EQ(mapas[0], std::make_pair(std::string("/tmp/nuevo.mpv"), false));
  // From the dialog, over a view with a reference: editing starts.
  cajas->Ficheros.push_back({dir.File("dibujo.mpv")});
  w->Ejecutar_Comanda(314);
  ASSERT_EQ(mapas.size(), 2u);
  EXPECT_TRUE(mapas[1].second);
}

TEST_F(ComandasNucleo, ANewVectorMapKeepsTheViewsScaleAndCentre) {
  Abre_Track();
  auto& dc = V().Contexto;
  const TPuntoCoord sitio(2.17, 41.38);
  dc.Zoom_Escala_Centro(sitio, 1 / 19.0);  // 19 m per pixel
  ASSERT_DOUBLE_EQ(dc.Escala_Zoom, 1 / 19.0);
  w->Ejecutar_Comanda(314, dir.File("nuevo.mpv").c_str());
  Bombea();
  ASSERT_TRUE(fs::exists(dir.File("nuevo.mpv")));
  EXPECT_NEAR(dc.Escala_Zoom, 1 / 19.0, 1e-12);
  EXPECT_NEAR(dc.Escala(), 1 / 19.0, 1e-12);
  TPuntoCoord centro;
  double escala = 0;
  dc.Centro_y_Escala(centro, escala);
  EXPECT_NEAR(centro.Longitud, 2.17, 1e-4);
  EXPECT_NEAR(centro.Latitud, 41.38, 1e-4);
}

TEST_F(ComandasNucleo, ViewAllSwitchesHelpAndKeysLeftToFrames) {
  const bool tracks = config->Centrar_Tracks.Valor();
  w->MenuVerTracks->trigger();
  EXPECT_EQ(config->Centrar_Tracks.Valor(), !tracks);
  EXPECT_EQ(w->MenuVerTracks->isChecked(), !tracks);
  w->MenuVerTracks->trigger();
  EXPECT_EQ(config->Centrar_Tracks.Valor(), tracks);

  bool lupa = false;
  w->OnLupa = [&](bool on) { lupa = on; };
  const bool antes = config->Ver_Vista_Lupa.Valor();
  w->Ejecutar_Comanda(108);
  EXPECT_EQ(lupa, !antes);
  w->Ejecutar_Comanda(108);
  EXPECT_EQ(config->Ver_Vista_Lupa.Valor(), antes);

  // A key in a docked frame is the frame's; Esc never is.
  auto* frame = new QWidget;
  frame->setProperty("clase_frame", "TFrame_A");
  auto* campo = new QWidget(frame);
  campo->setFocusPolicy(Qt::StrongFocus);
  w->Coloca_Frame(frame, "A", 0, false);
  campo->setFocus();
  QApplication::setActiveWindow(w.get());
  Bombea();
  ASSERT_EQ(QApplication::focusWidget(), campo);
  EXPECT_TRUE(w->Tecla_Para_Frames(0x22));
  EXPECT_FALSE(w->Tecla_Para_Frames(0x1B));
  w->Frame_2D()->PaintBoxGPS->setFocus();
  Bombea();
  EXPECT_FALSE(w->Tecla_Para_Frames(0x22));
  // Page Down while a paging frame is open.
  w->Frames_Paginas_Abiertos = [] { return true; };
  EXPECT_TRUE(w->Tecla_Para_Frames(0x22));
  EXPECT_TRUE(w->Tecla_Para_Frames(0x21 | 0x4000));
  EXPECT_FALSE(w->Tecla_Para_Frames(0x41));
  w->Retira_Frame(frame);
  delete frame;
}

}  // namespace
