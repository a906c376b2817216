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

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Captions_prueba.h"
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
    cajas_ = prueba::Cajas::Instala();
  }
  void TearDown() override {
    cajas_->Quita();
    config->num_idioma.Set_Valor(1);
    DString error;
    Idioma_Def_GPS.Pon_Idioma(1, error);
  }
  int idioma_ = 0;
  std::set<std::string> textos_;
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
  const std::vector<std::string> ajenas = Captions_Ajenas(&w, textos_);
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
    for (const std::string& a : Captions_Ajenas(f.get(), textos_)) ajenas.push_back(std::string(nombre) + ": " + a);
    f->hide();
  }
  EXPECT_TRUE(ajenas.empty()) << ajenas.size() << " captions not in language " << idioma_ << ":\n"
                              << prueba::Lista(ajenas);
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, Captions, ::testing::Values(0, 1));

}  // namespace
