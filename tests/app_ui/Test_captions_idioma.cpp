// Every caption in the chosen language: the main window with its menus, bars
// and docks, and every form and frame the program opens, built offscreen in
// each language of the language file, show only texts that the file gives in
// that language (its own value for the language, not the first language's
// text standing in for a missing one). The fixed texts below are names and
// marks that are the same in every language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>

#include <QAbstractItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Captions_prueba.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_opciones.h"
#include "Unit_form_splash.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Unit_form_alarmas_campos.h"
#include "Unit_form_controlpanel_difigly.h"
#include "Unit_form_dialog_coords.h"
#include "Unit_form_imprimir_mapa.h"
#include "Unit_form_lista_mapas_disp.h"
#include "Unit_form_lupa.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_preguntar_enviar_track_garmin.h"
#include "Unit_form_preguntar_lista.h"
#include "Unit_form_principal.h"
#include "Unit_form_proyeccion.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_form_seleccion_idioma.h"
#include "Unit_form_seleccionar_tecla.h"
#include "Unit_form_select_track_descargar.h"
#include "Unit_form_top50.h"
#include "Unit_form_transparencia.h"
#include "Unit_form_visor_asociados.h"
#include "Unit_form_vista_satelites.h"
#include "Unit_form_vista_total.h"
#include "Unit_form_yo_about.h"
#include "Unit_frame_barra_3d.h"
#include "Unit_frame_barra_estado_3d.h"
#include "Unit_frame_calibrar_inferior.h"
#include "Unit_frame_calibrar_marcos.h"
#include "Unit_frame_calibrar_punto.h"
#include "Unit_frame_combo_escala.h"
#include "Unit_frame_control_simulador.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_coordenadas.h"
#include "Unit_frame_esperar_gps.h"
#include "Unit_frame_geocodes.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_mapas.h"
#include "Unit_frame_lista_moviles.h"
#include "Unit_frame_listas.h"
#include "Unit_frame_opciones_teclas.h"
#include "Unit_frame_propiedades_comm.h"
#include "Unit_frame_proyecciones.h"
#include "Unit_frame_visor_campo.h"
#include "Unit_frame_visor_campos.h"
#include "Unit_frame_warnings.h"
#include "Unit_frame_2d.h"

namespace {

using prueba::Captions_Ajenas;
using prueba::Textos_Idioma;

class Captions : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    idioma_ = GetParam();
    config->num_idioma.Set_Valor(idioma_);
    DString error;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(idioma_, error)) << error.Texto();
    textos_ = Textos_Idioma(plat::Program_Folder() + "/idioma.def", idioma_);
    otros_ = prueba::Textos_Otros_Idiomas(plat::Program_Folder() + "/idioma.def", idioma_, textos_);
    otros_.Estricto = idioma_ == 0;
    cajas_ = prueba::Cajas::Instala();
  }
  void TearDown() override {
    cajas_->Quita();
    config->num_idioma.Set_Valor(1);
    DString error;
    Idioma_Def_GPS.Pon_Idioma(1, error);
  }
  // In English nothing may be another language's, not even a fixed name.
  const prueba::Otros_Idiomas* Otros() const { return &otros_; }
  int idioma_ = 0;
  std::set<std::string> textos_;
  prueba::Otros_Idiomas otros_;
  std::shared_ptr<prueba::Cajas> cajas_;
};

// The check itself: what it finds and what it lets pass.
TEST_P(Captions, TheCheckFindsCaptionsOfNoLanguageLine) {
  QWidget raiz;
  raiz.setWindowTitle(QString::fromUtf8(Idioma_Windows.Cancelar->Texto.Texto()));
  auto* ajena = new QLabel("Not a line of the file", &raiz);
  ajena->setObjectName("Ajena");
  auto* oculta = new QLabel("Hidden for good", &raiz);
  oculta->hide();
  auto* valor = new QLabel("100%", &raiz);
  valor->setToolTip(QString::fromUtf8(Idioma_Menu.Texto(28)) + "\r\n1 m/pixel");
  auto* menu = new QMenu(&raiz);
  menu->addAction("No line either")->setObjectName("Entrada");
  menu->addAction(QString::fromUtf8(Idioma_Menu.Texto(29)));
  const std::vector<std::string> ajenas = Captions_Ajenas(&raiz, textos_);
  ASSERT_EQ(ajenas.size(), 2u) << prueba::Lista(ajenas);
  EXPECT_EQ(ajenas[0].substr(ajenas[0].find(": ")), ": Not a line of the file");
  EXPECT_EQ(ajenas[1].substr(ajenas[1].find(": ")), ": No line either");
  // A line's English text is not Spanish (DorodEDE 208, "Estilo de relleno").
  if (idioma_ == 1) {
    ASSERT_EQ(std::string(Idioma_DorodEDE.Texto(208)), "Estilo de relleno");
    raiz.setWindowTitle(QStringLiteral("Fill style"));
    EXPECT_EQ(Captions_Ajenas(&raiz, textos_).size(), 3u);
  }
}

// In English, a Spanish text or word is found even where a fixed name or a
// version would let a caption pass; an English text or a name is not.
TEST_P(Captions, InEnglishTheCheckFindsAnotherLanguagesTexts) {
  if (idioma_ != 0) GTEST_SKIP() << "the other languages' texts are looked for in English";
  struct Caso {
    const char* caption;
    bool ajena;
  } casos[] = {
      {"Versi\xC3\xB3n 6.4.e", true},  // the splash's version, Spanish
      {"Activo:", true},                // a Spanish word of a line's Spanish text
      {"Cancelar", true},               // a fixed name, but Spanish
      {"Command_Popup_Vuelos_Editar_Roadbook", true},
      {"Version 6.4.e", false},
      {"GPS", false},
      {"Senderix", false},
      {"Data tree", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caption);
    QWidget raiz;
    new QLabel(QString::fromUtf8(c.caption), &raiz);
    const std::vector<std::string> ajenas = Captions_Ajenas(&raiz, textos_, Otros());
    EXPECT_EQ(ajenas.size(), c.ajena ? 1u : 0u) << prueba::Lista(ajenas);
    if (c.ajena && !ajenas.empty()) EXPECT_NE(ajenas[0].find("(another language)"), std::string::npos);
  }
}

TEST_P(Captions, TheMainWindowItsMenusBarsAndDocksSpeakTheLanguage) {
  ASSERT_GT(textos_.size(), 300u);
  TAForm_DorodEDE w;
  w.resize(1280, 900);
  TAForm_DorodEDE::Reinicia_Activacion();
  w.ActivateSplash();
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
  const std::vector<std::string> ajenas = Captions_Ajenas(&w, textos_, Otros());
  EXPECT_TRUE(ajenas.empty()) << ajenas.size() << " captions not in language " << idioma_ << ":\n"
                              << prueba::Lista(ajenas);
}

// With a document loaded: the data tree's root and folders speak the
// language; the context menu of every kind of element in the tree, the graph
// frame of a track, the splash and every page of the options dialog show no
// other language's caption.
TEST_P(Captions, TheDocumentsTreeMenusGraphAndOptionsSpeakTheLanguage) {
  test::Temp_Dir dir;
  const std::string track = dir.File("senda.gpx"), cimas = dir.File("cimas.gpx"), ruta = dir.File("vuelta.gpx");
  test::Write_File(track,
                   "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><trk><name>senda</name><trkseg>\n"
                   "<trkpt lat=\"41.47\" lon=\"1.93\"><ele>500</ele><time>2024-05-01T08:00:00Z</time></trkpt>\n"
                   "<trkpt lat=\"41.48\" lon=\"1.95\"><ele>620</ele><time>2024-05-01T08:20:00Z</time></trkpt>\n"
                   "<trkpt lat=\"41.49\" lon=\"1.97\"><ele>700</ele><time>2024-05-01T08:40:00Z</time></trkpt>\n"
                   "</trkseg></trk></gpx>\n");
  test::Write_File(cimas,
                   "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\">"
                   "<wpt lat=\"41.50\" lon=\"1.94\"><ele>812</ele><name>Cim</name></wpt></gpx>\n");
  test::Write_File(ruta,
                   "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"prueba\"><rte><name>Vuelta</name>"
                   "<rtept lat=\"41.46\" lon=\"1.94\"/><rtept lat=\"41.46\" lon=\"1.98\"/></rte></gpx>\n");
  TAForm_DorodEDE w;
  w.resize(1280, 900);
  TAForm_DorodEDE::Reinicia_Activacion();
  w.ActivateSplash();
  for (const std::string& f : {track, cimas, ruta}) ASSERT_TRUE(w.Abre_Fichero(f.c_str(), true)) << f;
  if (!w.Frame_Arbol()) w.Conmuta_Arbol_Datos();
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
  TFrame_Arbol_Datos* arbol = w.Frame_Arbol();
  ASSERT_NE(arbol, nullptr);
  std::vector<std::string> ajenas;
  // Beyond the folders, only another language's captions are looked for:
  // many fixed names there are no line of the file.
  prueba::Otros_Idiomas solo = otros_;
  solo.Solo_Otros = true;
  // The root and the folders are the program's; what they hold is the user's.
  const QAbstractItemModel* m = arbol->TreeViewDatos->model();
  const QModelIndex raiz = m->index(0, 0);
  ASSERT_TRUE(raiz.isValid());
  prueba::Anota_Caption(ajenas, textos_, Otros(), "tree/root", raiz.data().toString().toStdString());
  ASSERT_GE(m->rowCount(raiz), 5);
  for (int i = 0; i < m->rowCount(raiz); ++i) {
    const std::string caption = m->index(i, 0, raiz).data().toString().toStdString();
    EXPECT_FALSE(caption.empty()) << "folder " << i << " has no caption";
    prueba::Anota_Caption(ajenas, textos_, Otros(), "tree/folder " + std::to_string(i), caption);
  }
  // Each kind's context menu, as the tree builds it for its element.
  TVisor_Senderix* v = w.Visor();
  TVolGPS& t = v->Vuelos.Track(v->Vuelos.Primer_Indice());
  TBalizas* lista = nullptr;
  for (int i = v->Balizas.Primer_Indice(); i < v->Balizas.Primer_Indice() + v->Balizas.Num_Elems(); ++i)
    if (v->Balizas.Existe(i) && v->Balizas.Elem(i).Num_Balizas() > 0) lista = &v->Balizas.Elem(i);
  ASSERT_NE(lista, nullptr);
  TBaliza& baliza = lista->Elem(lista->Primer_Indice());
  TRuta& r = v->Rutas.Ruta(v->Rutas.Primer_Indice());
  const std::vector<std::pair<const char*, TElementoGPS*>> elementos = {
      {"document", v},      {"maps", &v->Charts},      {"reliefs", &v->Relieves}, {"tracks", &v->Vuelos},
      {"track", &t},        {"waypoints", &v->Balizas}, {"waypoint list", lista}, {"waypoint", &baliza},
      {"routes", &v->Rutas}, {"route", &r}};
  for (const auto& [nombre, e] : elementos) {
    ASSERT_TRUE(arbol->Selecciona(e)) << nombre;
    ASSERT_TRUE(arbol->Prepara_Menu()) << nombre;
    for (const std::string& a : Captions_Ajenas(arbol->PopupMenuNew, textos_, &solo))
      ajenas.push_back(std::string("menu of the ") + nombre + ": " + a);
  }
  // The graph frame of the track, with its tool bar's list.
  w.Conmuta_Graficas(nullptr);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  TFrame_Graficas_2005* g = w.Frame_Graficas();
  ASSERT_NE(g, nullptr);
  for (const std::string& a : Captions_Ajenas(g, textos_, &solo)) ajenas.push_back("graph: " + a);
  for (int i = 0; i < g->ComboBox_Grafiques->count(); ++i)
    prueba::Anota_Caption(ajenas, textos_, &solo, "graph/ComboBox_Grafiques",
                          g->ComboBox_Grafiques->itemText(i).toStdString());
  // The splash as it stands after the language was chosen.
  {
    TForm_Splash splash(&w);
    splash.Pon_Textos_Splash();
    for (const std::string& a : Captions_Ajenas(&splash, textos_, &solo)) ajenas.push_back("splash: " + a);
  }
  // Every page of the options dialog, and its tree of pages.
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    for (QTreeWidgetItemIterator it(f.TreeViewOpciones); *it; ++it)
      prueba::Anota_Caption(ajenas, textos_, &solo, "options/tree", (*it)->text(0).toStdString());
    for (int i = 0; i < f.Num_Paginas(); ++i) {
      f.Selecciona_Pagina(f.Clase_Pagina(i).c_str());
      QCoreApplication::processEvents();
      for (const std::string& a : Captions_Ajenas(&f, textos_, &solo))
        ajenas.push_back("options/" + f.Clase_Pagina(i) + ": " + a);
    }
    f.BotonCancel->click();
  };
  w.Ejecutor().Ejecutar(501, nullptr, false);
  TForm_Opciones::Al_Mostrar = nullptr;
  std::sort(ajenas.begin(), ajenas.end());
  ajenas.erase(std::unique(ajenas.begin(), ajenas.end()), ajenas.end());
  EXPECT_TRUE(ajenas.empty()) << ajenas.size() << " captions not in language " << idioma_ << ":\n"
                              << prueba::Lista(ajenas);
}

// Every form and frame the program opens but the 3D view's OpenGL frames (which
// need a display; their bars are here), built as the program builds them.
TEST_P(Captions, EveryFormAndFrameSpeaksTheLanguage) {
  TAForm_DorodEDE w;
  uint8_t cambiado = 0;
  using Fabrica = std::function<QWidget*()>;
  const std::vector<std::pair<const char*, Fabrica>> formas = {
      {"alarms", [] { return new TForm_Alarmas_Campos; }},
      {"control panel", [] { return new TForm_ControlPanel_Difigly; }},
      {"coordinates dialog", [] { return new TForm_Dialog_Coords; }},
      {"print", [] { return new TForm_Imprimir_Mapa; }},
      {"map list", [] { return new TForm_Lista_Mapas_Disp; }},
      {"magnifier", [] { return new TForm_Lupa; }},
      {"message box", [] { return new TForm_MessageBox_Check; }},
      {"send track", [] { return new TForm_Preguntar_Enviar_Track_Garmin; }},
      {"list question", [] { return new TForm_Preguntar_Lista; }},
      {"projection", [] { return new TForm_Proyeccion; }},
      {"projection and datum", [] { return new TForm_Proyeccion_Datum; }},
      {"fields", [] { return new TForm_Seleccion_Campos; }},
      {"language", [] { return new TForm_Seleccion_Idioma; }},
      {"key", [] { return new TForm_Seleccionar_Tecla; }},
      {"tracks to download", [] { return new TForm_Select_Track_Descargar; }},
      {"TOP50 paint", [] { return new TForm_Paint_TOP50(nullptr); }},
      {"TOP50 folders", [] { return new TForm_TOP50_Folders(nullptr); }},
      {"TOP50 list", [] { return new TForm_TOP50_Lista(nullptr); }},
      {"transparency", [] { return new TForm_Transparencia(nullptr); }},
      {"attachments", [] { return new TForm_Visor_Asociados; }},
      {"satellites", [] { return new TForm_Vista_Satelites; }},
      {"overview", [] { return new TForm_Vista_Total; }},
      {"about", [] { return new TForm_YoAbout(nullptr); }},
      {"3D bar", [] { return new TFrame_Barra_3D; }},
      {"3D status bar", [] { return new TBarraEstado3D; }},
      {"calibration bottom", [] { return new TFrame_Calibrar_Inferior; }},
      {"calibration frames", [] { return new TFrame_Calibrar_Marcos; }},
      {"calibration point", [] { return new TFrame_Calibrar_Punto; }},
      {"scale", [] { return new TFrame_Combo_Escala; }},
      {"simulator", [] { return new TFrame_Control_Simulador; }},
      {"simulator parameter", [] { return new TFrame_Control_Parametro_Sim; }},
      {"angle", [] { return new TFrame_Coordenada_Angular; }},
      {"coordinates", [] { return new TFrame_Coordenadas; }},
      {"waiting for the GPS", [] { return new TFrame_Esperar_GPS(nullptr, true); }},
      {"geocodes", [] { return new TFrame_GeoCodes; }},
      {"element list", [] { return new TFrame_Lista_Elementos; }},
      {"map list frame", [] { return new TFrame_Lista_Mapas; }},
      {"mobiles",
       [&w] {
         auto* f = new TFrame_Lista_Moviles;
         f->Construye(w.Visor());
         return f;
       }},
      {"lists", [&w] { return new TFrame_Listas(nullptr, w.Visor()); }},
      {"keys",
       [&cambiado] {
         auto* f = new TFrame_Opciones_Teclas(nullptr, &cambiado, 0);
         f->Rellena();
         return f;
       }},
      {"submenu", [&cambiado] { return new TForm_Edit_Submenu(nullptr, &cambiado); }},
      {"port",
       [] {
         auto* f = new TForm_Propiedades_Comm;
         f->Frame_Propiedades_Comm1->Carga(0);
         return f;
       }},
      {"projections", [] { return new TFrame_Proyecciones; }},
      {"units and offsets", [] { return new TForm_Importar_Unidades_Offsets; }},
      {"field",
       [&w] {
         auto* f = new TFrame_Visor_Campo(nullptr);
         f->Asigna(w.Visor(), 603);
         return f;
       }},
      {"fields frame",
       [&w] {
         auto* f = new TFrame_Visor_Campos;
         f->Construye(w.Visor());
         return f;
       }},
      {"warnings", [] { return new TFrame_Warnings; }},
  };
  std::vector<std::string> ajenas;
  for (const auto& [nombre, fabrica] : formas) {
    std::unique_ptr<QWidget> f(fabrica());
    f->show();
    QCoreApplication::processEvents();
    for (const std::string& a : Captions_Ajenas(f.get(), textos_, Otros()))
      ajenas.push_back(std::string(nombre) + ": " + a);
    f->hide();
  }
  EXPECT_TRUE(ajenas.empty()) << ajenas.size() << " captions not in language " << idioma_ << ":\n"
                              << prueba::Lista(ajenas);
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, Captions, ::testing::Values(0, 1));

}  // namespace
