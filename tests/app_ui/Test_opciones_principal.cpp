// The options commands of the main window: 501 opens the full dialog with the
// pages the program registers at start-up, 1503 and 1506 open it on the page
// their text names, and an edit of the keys page rebuilds the command bars.
// The command sets are restored after each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <string>
#include <vector>

#include "Cjtos_comandas.h"
#include "Config_gps.h"
#include "Ejecutor_comandas.h"
#include "Programa_prueba.h"
#include "Simulador.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_form_opciones.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_opciones_teclas.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Opens the options dialog through the command executor of the main window and through the static
// hooks of TFrame_3D, and checks which pages it holds and what closing it changes. These calls
// return only when the dialog closes, so the tests act from inside it: Al_Mostrar receives the
// open options dialog, plays the user and clicks OK or Cancel, and a timer does the same for the
// track point dialog. The window is new for each test but the command sets belong to the program,
// so the fixture copies the buttons set and writes it back.
class OpcionesPrincipal : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; only the window, the caught boxes and the copy
  // of the set are made anew for each test.
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->Activa_Menus();
    auto copia = std::make_unique<TVectorComandas>();
    // A full copy is needed, since the tests edit the very set that Cjto_Comandas returns.
    copia->Copia(*Cjto_Comandas(Cjto_Botones));
    botones = std::move(copia);
  }
  // The hook goes first because it captures locals of the finished test by reference. The set is
  // refilled in place and Modificado is cleared after that, so the restored set does not count as
  // edited. The window is destroyed while message boxes are still being caught.
  void TearDown() override {
    TForm_Opciones::Al_Mostrar = nullptr;
    TVectorComandas* c = Cjto_Comandas(Cjto_Botones);
    c->Items.Vacia();
    c->Anade_Copias(*botones);
    c->Fichero = botones->Fichero;
    c->Modificado = false;
    w.reset();
    cajas->Quita();
  }
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
  std::unique_ptr<TVectorComandas> botones;
};

TEST_F(OpcionesPrincipal, Command501OpensTheRegisteredPagesAndAKeysEditRebuildsTheBars) {
  int reconstrucciones = 0;
  // Copied before it is replaced: the wrapper calls the copy, so the bars are really built.
  // Calling w->OnCreaBarras from inside the wrapper would call the wrapper again without end.
  auto original = w->OnCreaBarras;
  ASSERT_TRUE(original);
  w->OnCreaBarras = [&] {
    ++reconstrucciones;
    original();
  };
  std::vector<std::string> clases;
  int antes = -1;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    // The pages are collected in the order of their index, so the comparison below checks their
    // order as well as their names.
    for (int i = 0; i < f.Num_Paginas(); ++i) clases.push_back(f.Clase_Pagina(i));
    EXPECT_EQ(f.Clase_Activa(), "TFrame_Opciones_Mapa");
    EXPECT_TRUE(f.TreeViewOpciones->isVisible());
    f.BotonCancel->click();
  };
  w->Ejecutor().Ejecutar(501, nullptr, false);
  // This is an exact list: a page that is registered, removed or moved at start-up has to be
  // changed here too.
  EXPECT_EQ(clases, (std::vector<std::string>{
                        "TFrame_Opciones_Mapa",              "TFrame_Opciones_Carpetas_Mapas",
                        "TFrame_Opciones_Generales",         "TFrame_Opciones_Vis_Nocturna",
                        "TFrame_Opciones_Vista_2D",          "TFrame_Opciones_Cuadricula",
                        "TFrame_Opciones_Vista_3D",          "TFrame_Opciones3D_Montanyas",
                        "TFrame_Opciones3D_Mundial",         "TFrame_Opciones3D_Fondo",
                        "TFrame_Opciones3D_Superposiciones", "TFrame_Opciones3D_Luces",
                        "TFrame_Opciones3D_Track",           "TFrame_Opciones3D_Simulador",
                        "TFrame_Opciones3D_GiroContinuo",    "TFrame_Opciones3D_Joystick",
                        "TFrame_Opciones3D_FullScreen",      "TFrame_Opciones3D_VarioSound",
                        "TFrame_Opciones3D_Movimientos",     "TFrame_Opciones_Coords",
                        "TFrame_Opciones_Comm",              "TFrame_Opciones_Carpetas",
                        "TFrame_Opciones_Animacion",
                        "TFrame_Opciones_MovingMap",         "TFrame_Opciones_MovingMap_Track",
                        "TFrame_Opciones_MovingMap_TrackIcon", "TFrame_Opciones_MovingMap_TrackLog",
                        "TFrame_Opciones_Navegacion",        "TFrame_Opciones_Navegacion_OnRoad",
                        "TFrame_Opciones_Internacional",
                        "TFrame_Opciones_Defecto",           "TFrame_Opciones_Tracks",
                        "TFrame_Opciones_Teclas",            "TFrame_Opciones_Waypoints",
                        "TFrame_Opciones_Relieves",          "TFrame_Opciones_Graficas",
                        "TFrame_Opciones_Fotos",             "TFrame_Opciones_Video"}));
  // The first opening ended with Cancel, which must leave the bars alone.
  EXPECT_EQ(reconstrucciones, 0);

  // The keys page adds a command to the buttons set: the bars are built again.
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    f.Selecciona_Pagina("TFrame_Opciones_Teclas");
    TFrame_Opciones_Teclas* teclas = nullptr;
    for (int i = 0; i < f.Num_Paginas(); ++i)
      if (f.Clase_Pagina(i) == "TFrame_Opciones_Teclas") teclas = dynamic_cast<TFrame_Opciones_Teclas*>(f.Pagina(i));
    ASSERT_NE(teclas, nullptr);
    // Cambia_Cjto takes the row of the combo box and not the number of the set, so findData
    // translates one into the other.
    teclas->Cambia_Cjto(teclas->ComboBoxBotones->findData(Cjto_Botones));
    // Counted inside the dialog, just before the edit, so that the check after closing sees only
    // the command added here.
    antes = Cjto_Comandas(Cjto_Botones)->Num_Elems();
    for (int i = 0; i < teclas->ListBoxDisponibles->count(); ++i)
      if (teclas->Comanda_Disponible(i) == 10) {
        // Id 10 is the separator, which a set may hold more than once, so adding it succeeds
        // whatever the set already contains. The -1 puts it at the end.
        EXPECT_TRUE(teclas->Anyade_Comanda(i, -1));
        break;
      }
    f.BotonOk->click();
  };
  w->Ejecutor().Ejecutar(501, nullptr, false);
  EXPECT_EQ(Cjto_Comandas(Cjto_Botones)->Num_Elems(), antes + 1);
  EXPECT_EQ(reconstrucciones, 1);
}

TEST_F(OpcionesPrincipal, StartUpInstallsTheOptionsDialogsOfTheOtherWindows) {
  // A hook that was not installed converts to false. Nothing in this test sets them, so they must
  // come from the program's start-up.
  EXPECT_TRUE(bool(TFrame_3D::Dialogo_Opciones));
  EXPECT_TRUE(bool(TFrame_3D::Dialogo_Simulador));
  EXPECT_TRUE(bool(TFrame_3D::Dialogo_Teclas));
  EXPECT_TRUE(bool(w->Dialogo_Opciones));
  // The 3D toolbar's "Customize...": the keys page alone, on the 3D buttons set.
  std::string clase;
  // Starts as the opposite of the expected value, so the check fails if the dialog never opened.
  bool arbol = true;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    clase = f.Clase_Activa();
    arbol = f.TreeViewOpciones->isVisible();
    auto* teclas = dynamic_cast<TFrame_Opciones_Teclas*>(f.Pagina(0));
    ASSERT_NE(teclas, nullptr);
    EXPECT_EQ(teclas->Tipo(), Cjto_Botones3D);
    f.BotonCancel->click();
  };
  // The dialog is cancelled, and the hook reports that by returning false.
  EXPECT_FALSE(TFrame_3D::Dialogo_Teclas(w.get(), Cjto_Botones3D));
  EXPECT_EQ(clase, "TFrame_Opciones_Teclas");
  EXPECT_FALSE(arbol);
}

// The dialog reads the simulator it is given and writes back to the same object on OK, so a local
// one is enough and no 3D view is opened.
TEST_F(OpcionesPrincipal, TheSimulatorPanelsOptionsShowTheSimulatorPageAlone) {
  TSimulador simulador;
  simulador.Vel_Viento = 5.0;
  std::vector<std::string> clases;
  bool arbol = true;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    for (int i = 0; i < f.Num_Paginas(); ++i) clases.push_back(f.Clase_Pagina(i));
    arbol = f.TreeViewOpciones->isVisible();
    auto* p = f.Pagina(0)->findChild<QSlider*>("TrackBarVelViento");
    ASSERT_NE(p, nullptr);
    // The slider holds the speed times 3.6: 5.0 appears as 18, and 36 comes back as 10.0.
    EXPECT_EQ(p->value(), 18);
    p->setValue(36);
    f.BotonOk->click();
  };
  TFrame_3D::Dialogo_Simulador(w.get(), simulador);
  EXPECT_EQ(clases, std::vector<std::string>{"TFrame_Opciones3D_Simulador"});
  EXPECT_FALSE(arbol);
  // Compared with a tolerance because the value went through a floating point conversion.
  EXPECT_NEAR(simulador.Vel_Viento, 10.0, 1e-12);
}

TEST_F(OpcionesPrincipal, StartUpInstallsTheTrackPointDialogOfThe3DView) {
  ASSERT_TRUE(bool(TFrame_3D::Dialogo_Punto_Track));
  // Handed over to the flights of the viewer a few lines below; the test does not delete it.
  auto* track = new TVolGPS(nullptr);
  for (int i = 0; i < 3; ++i) {
    TPuntVol& p = track->Puntos.Nuevo_Elem();
    p.Coord.Latitud = 41.5 + 0.001 * i;
    p.Coord.Longitud = 2.0;
    // The points are one minute apart: 12:00, 12:01 and 12:02. An edited time is therefore easy to
    // tell from the others.
    p.Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 10, 12, i, 0);
  }
  w->Visor()->Vuelos.Anyade_Track(track, -1);
  bool visto = false;
  // Queued before the dialog opens and run by the dialog's own event loop, because the call below
  // does not return until it is closed.
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TForm_Edit_PuntTrack*>(QApplication::activeModalWidget());
    // If no dialog of this type is in front, visto stays false and the test fails on it.
    if (!d) return;
    visto = true;
    d->PickerHora->setTime(QTime(15, 16, 17));
    d->BotCerrar->click();
  });
  // Points are numbered from 0, so 1 is the middle one. Its time must change while point 0 keeps
  // hour 12.
  EXPECT_TRUE(TFrame_3D::Dialogo_Punto_Track(w.get(), w->Visor(), *track, 1));
  EXPECT_TRUE(visto);
  EXPECT_EQ(track->Punto(1).Hora.Hora, 15);
  EXPECT_EQ(track->Punto(1).Hora.Minuto, 16);
  EXPECT_EQ(track->Punto(0).Hora.Hora, 12);
  EXPECT_TRUE(track->Tiene_Flag(FLAG_ELEM_MODIFICADO));
}

TEST_F(OpcionesPrincipal, PageCommandsOpenThePageTheirTextNames) {
  struct Caso {
    int id;
    const char* texto;
    const char* activa;
  };
  // Without a text, or with the name of no page, 501, 1503 and 1506 fall back to the map page. 655
  // has a page of its own and needs no text.
  const Caso casos[] = {
      {1503, "TFrame_Opciones_Waypoints", "TFrame_Opciones_Waypoints"},
      {1506, "TFrame_Opciones_Defecto", "TFrame_Opciones_Defecto"},
      {1503, nullptr, "TFrame_Opciones_Mapa"},
      {1506, "TFrame_Opciones_Nada", "TFrame_Opciones_Mapa"},
      {655, nullptr, "TFrame_Opciones_Vista_2D"},
      {501, "TFrame_Opciones_Cuadricula", "TFrame_Opciones_Cuadricula"},
      {501, nullptr, "TFrame_Opciones_Mapa"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    // Empty again for each case, so a command that opens no dialog cannot pass with the page of
    // the previous one.
    std::string activa;
    TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
      activa = f.Clase_Activa();
      // The tree and the page control must agree: the selected node is the one that belongs to the
      // page in front.
      EXPECT_EQ(f.TreeViewOpciones->currentItem(), f.Busca_Nodo_Pagina(f.PageControlOpciones->currentWidget()));
      f.BotonCancel->click();
    };
    w->Ejecutor().Ejecutar(c.id, c.texto, false);
    EXPECT_EQ(activa, c.activa);
  }
}

}  // namespace

namespace {

// The options dialog of the running program: sizeable, its page tree as wide
// as its titles at every level (no horizontal scroll bar), its size kept in
// gps.ini from one opening to the next, and the ECW cache greyed with its
// reason (no ECW decoder exists here).
TEST_F(OpcionesPrincipal, TheDialogIsSizeableShowsItsTitlesWholeAndKeepsItsSize) {
  // Zero stands for no stored size, so the first opening starts from the design size even if an
  // earlier run left another one in the file.
  config->Graba_Valor("Windows", "Options_Width", "0");
  config->Graba_Valor("Windows", "Options_Height", "0");
  // What one opening looked like. The starting values are ones the checks below reject, such as -1
  // for the scroll bar, so a field that was never filled in shows up as a failure.
  struct Apertura {
    QSize al_abrir;
    int barra_horizontal = -1, ancho_columna = 0, ancho_vista = 0, nodos = 0;
    bool ecw_habilitada = true, ecw_nota = false;
  };
  std::vector<Apertura> aperturas;
  const QSize elegido(760, 520);  // within the offscreen screen (800 x 600)
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    Apertura a;
    // Read before anything else, because the same function resizes the dialog further down.
    a.al_abrir = f.size();
    // Every branch open: no title may need a horizontal scroll bar.
    f.TreeViewOpciones->expandAll();
    // Opening the branches changes the layout, and the scroll bar has its final range only after
    // the events are processed.
    QCoreApplication::processEvents();
    // A maximum of 0 means there is nothing to scroll to sideways.
    a.barra_horizontal = f.TreeViewOpciones->horizontalScrollBar()->maximum();
    a.ancho_columna = f.TreeViewOpciones->header()->sectionSize(0);
    a.ancho_vista = f.TreeViewOpciones->viewport()->width();
    // The iterator visits nodes at every level, so children are counted along with their parents.
    for (QTreeWidgetItemIterator it(f.TreeViewOpciones); *it; ++it) ++a.nodos;
    if (auto* c = f.findChild<QCheckBox*>("CheckBoxCacheECW")) {
      a.ecw_habilitada = c->isEnabled();
      // isHidden tells the label's own state, so it also works when its page is not the one in
      // front; isVisible would be false there.
      if (auto* nota = f.findChild<QLabel*>("LabelSinECW")) a.ecw_nota = !nota->isHidden() && !nota->text().isEmpty();
    }
    aperturas.push_back(a);
    // The user makes it larger (the dialog lets itself be resized).
    EXPECT_LT(f.minimumWidth(), TForm_Opciones::kAncho_Diseno);
    EXPECT_GT(f.maximumWidth(), 2000);
    EXPECT_TRUE(f.isSizeGripEnabled());
    f.resize(elegido);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.size(), elegido);
    // The size is expected to be kept although the dialog is closed with Cancel.
    f.BotonCancel->click();
  };
  for (int i = 0; i < 2; ++i) w->Ejecutor().Ejecutar(501, nullptr, false);
  ASSERT_EQ(aperturas.size(), 2u);
  for (const Apertura& a : aperturas) {
    EXPECT_GT(a.nodos, 20) << "the registered pages";
    EXPECT_EQ(a.barra_horizontal, 0) << "titles " << a.ancho_columna << " px in a view of " << a.ancho_vista;
    EXPECT_LE(a.ancho_columna, a.ancho_vista);
    EXPECT_FALSE(a.ecw_habilitada);
    EXPECT_TRUE(a.ecw_nota);
  }
  // The width may exceed the design so that the titles fit, but the height must match it exactly.
  EXPECT_GE(aperturas[0].al_abrir.width(), TForm_Opciones::kAncho_Diseno);
  EXPECT_EQ(aperturas[0].al_abrir.height(), TForm_Opciones::kAlto_Diseno);
  EXPECT_EQ(aperturas[1].al_abrir, elegido) << "the second opening keeps the first one's size";
  DString ancho, alto;
  EXPECT_TRUE(config->Lee_Valor(ancho, "Windows", "Options_Width"));
  EXPECT_TRUE(config->Lee_Valor(alto, "Windows", "Options_Height"));
  EXPECT_EQ(std::string(ancho.Texto()), "760");
  EXPECT_EQ(std::string(alto.Texto()), "520");
  // Cleared again so that a later opening does not start at 760 by 520.
  config->Graba_Valor("Windows", "Options_Width", "0");
  config->Graba_Valor("Windows", "Options_Height", "0");
}

}  // namespace
