// The moving-map, tracks, graphs, reliefs and photos pages over a fresh
// gps.ini: what each control loads, what it writes (at once or on apply),
// read back from the file on disk; the redraws they ask for; and the colour
// scale editor of the reliefs page down to the relief pictures it recolours.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../terrain/Dem_util.h"
#include "Color_variable.h"
#include "Config_util.h"
#include "Dem.h"
#include "Dib_ig.h"
#include <QGroupBox>
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Fichero_idioma.h"
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Idioma_gps.h"
#include "Lectores_imagen.h"
#include "Test_util.h"
#include "Unit_frame_opciones_animacion.h"
#include "Relieve.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_edit_color_variable.h"
#include "Unit_frame_opciones_fotos.h"
#include "Unit_frame_opciones_graficas.h"
#include "Unit_frame_opciones_movingmap.h"
#include "Unit_frame_opciones_relieves.h"
#include "Unit_frame_opciones_tracks.h"

namespace {

// Takes the map, track, graph, relief and photo option pages through load, change and apply, and
// compares controls, config values and the lines of gps.ini. A large table covers one key per row,
// and smaller tests cover limits, units, editions, enabling and redraw callbacks. The colour
// editor tests add a scale that counts its saves and follow an edit down to the pixels of a
// relief. Config, the hypsometric scale, the page registry and the static dialog hooks are global,
// so the fixture sets them before each test and restores them afterwards, with config put back
// before its object is freed.
class PaginasMapa : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    fichero_ = dir_.File("gps.ini");
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    Olvida_Paginas_Opciones();
    TFrame_Opciones_MovingMap::Registra();
    TFrame_Opciones_MovingMap_Track::Registra();
    TFrame_Opciones_MovingMap_TrackIcon::Registra();
    TFrame_Opciones_MovingMap_TrackLog::Registra();
    TFrame_Opciones_Tracks::Registra();
    TFrame_Opciones_Relieves::Registra();
    TFrame_Opciones_Graficas::Registra();
    TFrame_Opciones_Fotos::Registra();
    // This scale is a global that the editor tests change, so it is reset before and after each
    // test; a leftover step would alter the reliefs coloured later.
    Colores_Hipsometricos.Pon_Defecto();
  }
  void TearDown() override {
    TForm_Opciones::Al_Mostrar = nullptr;
    // Tests replace this static hook with lambdas that answer in place of the colour dialog, so
    // the function saved at construction is put back.
    TFrame_Edit_Color_Variable::Elige_Color = elige_color_;
    Olvida_Paginas_Opciones();
    Colores_Hipsometricos.Pon_Defecto();
    // The former pointer is restored before cfg_ is destroyed, so that config does not point at a
    // freed object.
    config = anterior_;
    cfg_.reset();
  }
  // The gps.ini line of a key as the file on disk holds it ("" when missing).
  std::string Linea(const char* clave) const {
    const std::string texto = test::Read_File(fichero_);
    // The newline and the equals sign make the match exact: asking for Graficas does not find
    // ParamX_Graficas, and Background does not find Background2.
    const std::string buscado = std::string("\n") + clave + "=";
    const size_t i = texto.find(buscado);
    if (i == std::string::npos) return "";
    const size_t fin = texto.find_first_of("\r\n", i + 1);
    // When the value is the last thing in the text, fin is npos and the count stays large enough
    // for substr to return the rest.
    return texto.substr(i + 1, fin - i - 1);
  }
  // A page made through the registry, as the dialog makes it, and loaded.
  template <class P>
  std::unique_ptr<P> Pagina(const char* clase) {
    TForm_Opciones d;
    QWidget* w = d.Crea_Pagina(clase, nullptr, true, TArgsPagina());
    EXPECT_NE(w, nullptr) << clase;
    std::unique_ptr<P> p(dynamic_cast<P*>(d.Pagina(d.Num_Paginas() - 1)));
    // Without this the page would be deleted with the local dialog, its parent, as the method
    // returns. The page is not shown here, which matters to tests that ask about visibility.
    p->setParent(nullptr);
    p->Carga();
    return p;
  }

  test::Temp_Dir dir_;
  std::string fichero_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = config;
  // Initialised when the fixture is constructed, before a test body can replace the hook.
  std::function<bool(QWidget*, uint32_t&)> elige_color_ = TFrame_Edit_Color_Variable::Elige_Color;
};

// ---- every key: default, loaded into its control, written back to the file

TEST_F(PaginasMapa, DefaultsOfThePagesKeys) {
  EXPECT_FALSE(config->GiraMapa_MovingMap.Valor());
  EXPECT_EQ(config->CambioMapa_MovingMap.Valor(), 1);
  EXPECT_EQ(config->Tiempo_Cola_Track_Movingmap.Valor(), 7200.0);
  EXPECT_EQ(config->Nom_Bitmap_MovingMap.Valor(), std::string("A1_red.bmp"));
  EXPECT_EQ(config->Cursor_Size.Valor(), 1.0);
  EXPECT_EQ(config->Grosor_Lineas_Aux_MovingMap.Valor(), 1);
  EXPECT_EQ(config->Intervalo_Grabacion.Valor(), 2);
  EXPECT_EQ(config->Intervalo_Grabacion_Dist.Valor(), 100.0);
  EXPECT_EQ(config->Nom_Track_MovingMap.Valor(), std::string("movingmap.trk"));
  EXPECT_EQ(config->Default_Track_Format.Valor(), 2);
  EXPECT_EQ(config->Default_Naming_Track.Valor(), 3);
  EXPECT_EQ(config->Default_IGC_Name.Valor(), std::string("xYYY"));
  EXPECT_EQ(config->Campos_Hint_Track.Valor(), std::string("34,35,6,15,"));
  EXPECT_EQ(config->Default_Polar.Valor(), std::string("sport2_paraglider.POL"));
  // 16777215 is 0xFFFFFF, white, and 12632256 is 0xC0C0C0, a light grey.
  EXPECT_EQ(config->Background.Valor(), 16777215);
  EXPECT_EQ(config->Background2.Valor(), 12632256);
  // -1 is not an item of the list: the graphs page shows it as item 1, and the first change stores
  // a real index in its place.
  EXPECT_EQ(config->ParamX_Graficas.Valor(), -1);
  EXPECT_EQ(config->Graficas.Valor(), std::string("6,"));
  EXPECT_EQ(config->GraficaLeyenda.Valor(), std::string("112,124,119,121"));
  EXPECT_EQ(config->Salto_Color_Todo_DEM.Valor(), 0.0);
  EXPECT_EQ(config->DEM_Max_Size_Filtering.Valor(), 3000000);
  EXPECT_EQ(config->Thumbnail.Valor(), 0);
  EXPECT_EQ(config->Segundos_Visualizar_Foto.Valor(), 5);
}

TEST_F(PaginasMapa, EveryKeyLoadsIntoItsControlAndIsWrittenBackToTheFile) {
  struct Caso {
    const char* clase;
    const char* clave;
    std::function<void()> pon;                   // a value other than the default
    std::function<void(QWidget&)> carga_cambia;  // checks the control, then changes it
    bool aplica;                                 // written on apply (else at once)
    const char* linea;                           // the file's line afterwards
  };
  // Controls are found by object name, so the strings in the table must match the names that the
  // pages give to their widgets.
  auto hijo = [](QWidget& w, const char* n) { return w.findChild<QWidget*>(n); };
  // A click toggles the box, so the value written is the opposite of the loaded one, and the file
  // can match only if the page stored the click.
  auto caja = [hijo](const char* n, bool cargada) {
    return [hijo, n, cargada](QWidget& w) {
      auto* c = dynamic_cast<QCheckBox*>(hijo(w, n));
      ASSERT_NE(c, nullptr) << n;
      EXPECT_EQ(c->isChecked(), cargada) << n;
      c->click();
    };
  };
  // setText emits textChanged, which is enough for pages that write at once; the others keep the
  // text until apply reads it.
  auto edit = [hijo](const char* n, const char* cargado, const char* nuevo) {
    return [hijo, n, cargado, nuevo](QWidget& w) {
      auto* e = dynamic_cast<QLineEdit*>(hijo(w, n));
      ASSERT_NE(e, nullptr) << n;
      EXPECT_EQ(e->text().toStdString(), cargado) << n;
      e->setText(nuevo);
    };
  };
  // Both names belong to one group: the first must be checked after loading, and clicking the
  // second unchecks it.
  auto radio = [hijo](const char* cargado, const char* nuevo) {
    return [hijo, cargado, nuevo](QWidget& w) {
      auto* a = dynamic_cast<QRadioButton*>(hijo(w, cargado));
      auto* b = dynamic_cast<QRadioButton*>(hijo(w, nuevo));
      ASSERT_TRUE(a && b);
      EXPECT_TRUE(a->isChecked()) << cargado;
      b->click();
    };
  };
  const char* mm = "TFrame_Opciones_MovingMap";
  const char* mt = "TFrame_Opciones_MovingMap_Track";
  const char* mi = "TFrame_Opciones_MovingMap_TrackIcon";
  const char* ml = "TFrame_Opciones_MovingMap_TrackLog";
  const char* tr = "TFrame_Opciones_Tracks";
  const char* gr = "TFrame_Opciones_Graficas";
  const char* re = "TFrame_Opciones_Relieves";
  const char* fo = "TFrame_Opciones_Fotos";
  // The row for Pintar_Curvas_Nivel_DEM sets the colour step and not its own key, since its box is
  // enabled only while a step is set and a click on a disabled box does nothing. The Invert row
  // stores 5 to show that a value other than 0 and 1 loads as checked and is written back as 0.
  const Caso casos[] = {
      {mm, "GiraMapa_MovingMap", [] { config->GiraMapa_MovingMap.Set_Valor(true); }, caja("CheckBoxGirarMapa", true), true, "GiraMapa_MovingMap=0"},
      {mm, "CambioMapa_MovingMap", [] { config->CambioMapa_MovingMap.Set_Valor(0); }, caja("CheckBoxCambioPlanoAutomatico", false), true, "CambioMapa_MovingMap=1"},
      {mm, "Usar_MultiColor_MovingMap", [] { config->Usar_MultiColor_MovingMap.Set_Valor(false); }, caja("CheckBoxColorVariable", false), true, "Usar_MultiColor_MovingMap=1"},
      {mm, "Use_GPS_bearing", [] { config->Use_GPS_bearing.Set_Valor(false); }, caja("CheckBoxCalcularRumboSenderix", false), true, "Use_GPS_bearing=1"},
      {mm, "Voice_Message_GPS_Connect", [] { config->Voice_Message_GPS_Connect.Set_Valor(false); }, caja("CheckBoxAvisoVozGPS", false), true, "Voice_Message_GPS_Connect=1"},
      {mm, "View_Wind_Arrow", [] { config->View_Wind_Arrow.Set_Valor(true); }, caja("CheckBoxFlechaViento", true), true, "View_Wind_Arrow=0"},
      {mt, "Modo_Pintar_Track_MovingMap", [] { config->Modo_Pintar_Track_MovingMap.Set_Valor(3); }, radio("RadioButtonNoMostrarTrack", "RadioButtonParteFinal"), false, "Modo_Pintar_Track_MovingMap=1"},
      {mt, "Draw_ThinLine_Between", [] { config->Draw_ThinLine_Between.Set_Valor(true); }, caja("CheckBoxDibujarLineaFinaEntre", true), true, "Draw_ThinLine_Between=0"},
      {mt, "Select_Pintar_Track_MovingMap", [] { config->Select_Pintar_Track_MovingMap.Set_Valor(1); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_MovingMap_Track&>(w);
         EXPECT_EQ(p.GrupoCuales->checkedId(), 1);
         p.RadioCualesPintar[0]->click();
       }, false, "Select_Pintar_Track_MovingMap=0"},
      {mi, "Cursor_Size", [] { config->Cursor_Size.Set_Valor(2.5); }, edit("EditTamanyoBuque", "2.5", "3"), true, "Cursor_Size=3.000000"},
      {mi, "Radio_Anillo_Fijo", [] { config->Radio_Anillo_Fijo.Set_Valor(50.0); }, edit("EditAnilloFijo", "50.0", "75"), true, "Radio_Anillo_Fijo=75.000000"},
      {mi, "Grosor_Lineas_Aux_MovingMap", [] { config->Grosor_Lineas_Aux_MovingMap.Set_Valor(4); }, edit("EditGrosor", "4", "6"), true, "Grosor_Lineas_Aux_MovingMap=6"},
      {mi, "Color_Lineas_Aux_MovingMap", [] { config->Color_Lineas_Aux_MovingMap.Set_Valor(0x123456); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_MovingMap_TrackIcon&>(w);
         EXPECT_EQ(p.Frame_Boton_Color_Auxs->Color(), 0x123456u);
         // Inicializa puts a colour into the button without opening a picker. 0x00FF00 is written
         // to the file in decimal, as 65280.
         p.Frame_Boton_Color_Auxs->Inicializa(0x00FF00, false, "", false);
       }, true, "Color_Lineas_Aux_MovingMap=65280"},
      {mi, "Color_Lineas_Aux_MovingMap_Invert", [] { config->Color_Lineas_Aux_MovingMap_Invert.Set_Valor(5); }, caja("CheckBoxColorInvertido", true), true, "Color_Lineas_Aux_MovingMap_Invert=0"},
      {ml, "GravarTrack_MovingMap", [] { config->GravarTrack_MovingMap.Set_Valor(false); }, caja("CheckBoxGravarTrack", false), true, "GravarTrack_MovingMap=1"},
      {ml, "Modo_Intervalo_Grabacion", [] { config->Modo_Intervalo_Grabacion.Set_Valor(1); }, radio("RadioButtonIntervDist", "RadioButtonAutomatic"), false, "Modo_Intervalo_Grabacion=2"},
      {ml, "Intervalo_Grabacion", [] { config->Intervalo_Grabacion.Set_Valor(7); }, edit("EditIntervaloMovingMapTemps", "7", "11"), true, "Intervalo_Grabacion=11"},
      {ml, "Intervalo_Grabacion_Dist", [] { config->Intervalo_Grabacion_Dist.Set_Valor(250.0); }, edit("EditIntervaloMovingMapDist", "250.0", "300"), true, "Intervalo_Grabacion_Dist=300.000000"},
      {ml, "Espesor_m_Track_MovingMap", [] { config->Espesor_m_Track_MovingMap.Set_Valor(4.0); }, edit("EditGrosorM", "4.0", "6,5"), true, "Espesor_m_Track_MovingMap=6.500000"},
      {tr, "Default_Track_Format", [] { config->Default_Track_Format.Set_Valor(1); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Tracks&>(w);
         // The key counts from 1 and the button ids from 0: the stored 1 checks id 0, and button 1
         // stores 2.
         EXPECT_EQ(p.GrupoTRKIGC->checkedId(), 0);
         p.GrupoTRKIGC->button(1)->click();
       }, false, "Default_Track_Format=2"},
      {tr, "Default_Naming_Track", [] { config->Default_Naming_Track.Set_Valor(1); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Tracks&>(w);
         // Naming uses the same shift by one as the format: stored 1 is id 0, and button 1 is
         // written as 2.
         EXPECT_EQ(p.GrupoNombreGuardar->checkedId(), 0);
         p.GrupoNombreGuardar->button(1)->click();
       }, false, "Default_Naming_Track=2"},
      {tr, "Default_IGC_Name", [] { config->Default_IGC_Name.Set_Valor("AbCd"); }, edit("EditNomIGC", "AbCd", "Q-R"), false, "Default_IGC_Name=QRY"},
      {tr, "Altitude_Mode_Baro_GPS", [] { config->Altitude_Mode_Baro_GPS.Set_Valor(1); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Tracks&>(w);
         // Here the stored number and the button id are the same, with no shift.
         EXPECT_EQ(p.GrupoAlturas->checkedId(), 1);
         p.GrupoAlturas->button(0)->click();
       }, true, "Altitude_Mode_Baro_GPS=0"},
      {tr, "DrawTrackArrows", [] { config->DrawTrackArrows.Set_Valor(true); }, caja("CheckBoxFlechasTrack", true), true, "DrawTrackArrows=0"},
      {tr, "Draw_ThinLine_Between", [] { config->Draw_ThinLine_Between.Set_Valor(true); }, caja("CheckBoxDibujarLineaFinaEntre", true), true, "Draw_ThinLine_Between=0"},
      {tr, "ShowWindArrows", [] { config->ShowWindArrows.Set_Valor(true); }, caja("CheckBoxFlechasViento", true), true, "ShowWindArrows=0"},
      {gr, "Gradient", [] { config->Gradient.Set_Valor(false); }, caja("CheckBoxGradient", false), false, "Gradient=1"},
      {gr, "Draw_LandAltitude_Graph", [] { config->Draw_LandAltitude_Graph.Set_Valor(false); }, caja("CheckBoxAltSuelo", false), false, "Draw_LandAltitude_Graph=1"},
      {gr, "ActivaBackImage", [] { config->ActivaBackImage.Set_Valor(true); }, caja("CheckBoxImage", true), false, "ActivaBackImage=0"},
      {gr, "CamposExtra", [] { config->CamposExtra.Set_Valor(true); }, caja("CheckBoxCamposExtra", true), false, "CamposExtra=0"},
      {gr, "Leyenda", [] { config->Leyenda.Set_Valor(true); }, caja("CheckBoxLeyenda", true), false, "Leyenda=0"},
      {gr, "IgnorarDia", [] { config->IgnorarDia.Set_Valor(1); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Graficas&>(w);
         EXPECT_EQ(p.ComboBox_IgnoraDia->currentIndex(), 1);
         p.ComboBox_IgnoraDia->setCurrentIndex(0);
         // The page's handler is called by hand after the index is set in code, in the place of a
         // user's choice.
         p.ComboBox_IgnoraDiaChange();
       }, false, "IgnorarDia=0"},
      {gr, "ParamX_Graficas", [] { config->ParamX_Graficas.Set_Valor(0); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Graficas&>(w);
         EXPECT_EQ(p.ComboBoxCampX->currentIndex(), 0);
         p.ComboBoxCampX->setCurrentIndex(1);
         p.ComboBoxCampXChange();
       }, false, "ParamX_Graficas=1"},
      {gr, "Background", [] { config->Background.Set_Valor(0x0000FF); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Graficas&>(w);
         EXPECT_EQ(p.Frame_Boton_Color_Grafica->Color(), 0x0000FFu);
         p.Frame_Boton_Color_Grafica->Inicializa(0x00FF00, false, "", false);
         // Setting the button's colour does not store it; this call makes the page compare the
         // button with the config and write the difference.
         p.Color_Cambiado(false);
       }, false, "Background=65280"},
      {gr, "Background2", [] { config->Background2.Set_Valor(0x0000FF); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Graficas&>(w);
         EXPECT_EQ(p.Frame_Boton_Color_Grafica2->Color(), 0x0000FFu);
         p.Frame_Boton_Color_Grafica2->Inicializa(0xFF0000, false, "", false);
       }, true, "Background2=16711680"},
      {re, "Pinter_Recuadros_DEM", [] { config->Pinter_Recuadros_DEM.Set_Valor(false); }, caja("CheckBoxRecuadrosDEM", false), false, "Pinter_Recuadros_DEM=1"},
      {re, "Autoload_3D_Map", [] { config->Autoload_3D_Map.Set_Valor(false); }, caja("CheckBoxCargarDEMAutom", false), true, "Autoload_3D_Map=1"},
      {re, "Pintar_Grid_Todo__DEM", [] { config->Pintar_Grid_Todo__DEM.Set_Valor(false); }, caja("CheckBoxDrawDems2D", false), false, "Pintar_Grid_Todo__DEM=1"},
      {re, "Sombreado_Todo_DEM", [] { config->Sombreado_Todo_DEM.Set_Valor(false); }, caja("CheckBoxSombreados2D", false), false, "Sombreado_Todo_DEM=1"},
      {re, "Pintar_Curvas_Nivel_DEM", [] { config->Salto_Color_Todo_DEM.Set_Valor(200.0); }, caja("CheckBoxPintarCurvas", false), false, "Pintar_Curvas_Nivel_DEM=1"},
      {re, "Salto_Color_Todo_DEM", [] { config->Salto_Color_Todo_DEM.Set_Valor(500.0); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Relieves&>(w);
         EXPECT_EQ(p.ComboBoxSaltoDemColor->currentText().toStdString(), "500 m");
         // The list is not in numeric order: item 4 is "10 m", after 100, 200, 500 and 1000.
         p.ComboBoxSaltoDemColor->setCurrentIndex(4);
         p.ComboBoxSaltoDemColorChange();
       }, false, "Salto_Color_Todo_DEM=10.000000"},
      {re, "DEM_Max_Size_Filtering", [] { config->DEM_Max_Size_Filtering.Set_Valor(1234); }, edit("EditDemFilters", "1234", "99"), true, "DEM_Max_Size_Filtering=99"},
      {re, "Dems_as_Maps", [] { config->Dems_as_Maps.Set_Valor(false); }, caja("CheckBoxDemsAsMaps", false), false, "Dems_as_Maps=1"},
      {fo, "Pinta_thumbnail", [] { config->Pinta_thumbnail.Set_Valor(false); }, radio("RadioButton1", "RadioButton2"), true, "Pinta_thumbnail=1"},
      {fo, "Thumbnail", [] { config->Thumbnail.Set_Valor(3); },
       [](QWidget& w) {
         auto& p = dynamic_cast<TFrame_Opciones_Fotos&>(w);
         EXPECT_EQ(p.TrackBar1->value(), 3);
         p.TrackBar1->setValue(0);
       }, false, "Thumbnail=0"},
      {fo, "Visualizar_Fotos_tiempo", [] { config->Visualizar_Fotos_tiempo.Set_Valor(true); }, radio("RadioButton4", "RadioButton3"), true, "Visualizar_Fotos_tiempo=0"},
      {fo, "Segundos_Visualizar_Foto", [] { config->Visualizar_Fotos_tiempo.Set_Valor(true); }, edit("Edit1", "5", "9"), true, "Segundos_Visualizar_Foto=9"},
      {fo, "Pausar_Animacion_Fotos", [] { config->Pausar_Animacion_Fotos.Set_Valor(false); config->Visualizar_Fotos_tiempo.Set_Valor(false); }, radio("RadioButton3", "RadioButton5"), true, "Pausar_Animacion_Fotos=1"},
      {fo, "Pinta_Nom_Fotos", [] { config->Pinta_Nom_Fotos.Set_Valor(true); }, caja("CheckBox1", true), true, "Pinta_Nom_Fotos=0"},
      {fo, "Abre_Subdirectorios_Fotos", [] { config->Abre_Subdirectorios_Fotos.Set_Valor(true); }, caja("CheckBox2", true), true, "Abre_Subdirectorios_Fotos=0"},
      {fo, "reproductor_defecto", [] { config->reproductor_defecto.Set_Valor(true); }, caja("CheckBox3", true), true, "reproductor_defecto=0"},
  };
  // The rows share one config, so a row also sees what earlier rows stored. The row for
  // Pausar_Animacion_Fotos therefore sets Visualizar_Fotos_tiempo to false as well, since the row
  // before it left that key true.
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.clase) + " " + c.clave);
    c.pon();
    TForm_Opciones d;
    ASSERT_NE(d.Crea_Pagina(c.clase, nullptr, true, TArgsPagina()), nullptr);
    // The dialog was made for this row and holds one page, so index 0 is both its widget and its
    // protocol.
    QWidget* w = d.Pagina(0);
    TPaginaOpciones* p = d.Protocolo(0);
    p->Carga();
    // Taken after loading, so the check before apply also holds for a key that has no line in the
    // file yet.
    const std::string antes = Linea(c.clave);
    c.carga_cambia(*w);
    if (c.aplica) {
      EXPECT_EQ(Linea(c.clave), antes) << "written before apply";
      p->Aplica();
    }
    EXPECT_EQ(Linea(c.clave), c.linea);
    // A fresh page loads what was written.
    TForm_Opciones d2;
    d2.Crea_Pagina(c.clase, nullptr, true, TArgsPagina());
    d2.Protocolo(0)->Carga();
  }
}

// ---- moving map

TEST_F(PaginasMapa, MovingMapTailLengthAndItsPicker) {
  // The key is in seconds: 5400 is one hour and thirty minutes, and the 45 minutes set below
  // become 2700.
  config->Tiempo_Cola_Track_Movingmap.Set_Valor(5400.0);
  auto p = Pagina<TFrame_Opciones_MovingMap_Track>("TFrame_Opciones_MovingMap_Track");
  EXPECT_EQ(p->DateTimePickerCola->time().toString("HH:mm:ss"), "01:30:00");
  EXPECT_EQ(config->Tiempo_Cola_Track_Movingmap.Valor(), 5400.0);  // loading writes nothing
  p->DateTimePickerCola->setTime(QTime(0, 45, 0));
  EXPECT_EQ(config->Tiempo_Cola_Track_Movingmap.Valor(), 2700.0);
  EXPECT_EQ(Linea("Tiempo_Cola_Track_Movingmap"), "Tiempo_Cola_Track_Movingmap=2700.000000");
  struct Caso {
    QRadioButton* boton;
    bool habilitado;
  };
  // The tail length has a meaning only when the final part of the track is drawn, so its picker
  // and label are enabled for that choice alone.
  const Caso casos[] = {{p->RadioButtonTodoElTrack, false}, {p->RadioButtonParteFinal, true},
                        {p->RadioButtonNoMostrarTrack, false}};
  for (const Caso& c : casos) {
    c.boton->click();
    EXPECT_EQ(p->DateTimePickerCola->isEnabled(), c.habilitado);
    EXPECT_EQ(p->LabelLongitudCola->isEnabled(), c.habilitado);
  }
  // isHidden tells whether the control itself was hidden. isVisible would be false for every
  // control here, because the page is never shown.
  EXPECT_TRUE(p->RadioButtonSoloPuntos->isHidden());
}

TEST_F(PaginasMapa, MovingMapWhichTracksRedrawsTheGraphsAtOnce) {
  auto p = Pagina<TFrame_Opciones_MovingMap_Track>("TFrame_Opciones_MovingMap_Track");
  // An empty function is a valid state: the click below must store its value without trying to
  // call it.
  EXPECT_FALSE(p->Redibuja);  // no graph frame: nothing else happens
  p->RadioCualesPintar[1]->click();
  EXPECT_EQ(config->Select_Pintar_Track_MovingMap.Valor(), 1);
  int redibujos = 0;
  p->Redibuja = [&] { ++redibujos; };
  p->RadioCualesPintar[0]->click();
  EXPECT_EQ(redibujos, 1);
  EXPECT_EQ(Linea("Select_Pintar_Track_MovingMap"), "Select_Pintar_Track_MovingMap=0");
}

TEST_F(PaginasMapa, MovingMapIconSizeAndLineWidthLimits) {
  auto p = Pagina<TFrame_Opciones_MovingMap_TrackIcon>("TFrame_Opciones_MovingMap_TrackIcon");
  struct Caso {
    const char* tamano;
    double guardado;
    const char* grosor;
    int grosor_guardado;  // starting from 3
  };
  // The icon size is held between 1 and 5, so 0.5 becomes 1 and 7 becomes 5, while text that is no
  // number gives 1. The line width is accepted from 1 to 9, and anything else keeps the old width
  // instead of being moved to the nearest limit.
  const Caso casos[] = {
      {"0.5", 1.0, "10", 3}, {"abc", 1.0, "0", 3}, {"7", 5.0, "9", 9}, {"1", 1.0, "1", 1},
      {"5", 5.0, "x", 3},    {"2,5", 2.5, "-2", 3}, {"", 1.0, "4", 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tamano) + " / " + c.grosor);
    // Each row starts from 3, so a refused width shows up as 3 and not as the width accepted in an
    // earlier row.
    config->Grosor_Lineas_Aux_MovingMap.Set_Valor(3);
    p->EditTamanyoBuque->setText(c.tamano);
    p->EditGrosor->setText(c.grosor);
    p->Aplica();
    EXPECT_EQ(config->Cursor_Size.Valor(), c.guardado);
    EXPECT_EQ(config->Grosor_Lineas_Aux_MovingMap.Valor(), c.grosor_guardado);
  }
  // The arrows reach 10, which apply refuses.
  p->UpDownGrosor->setValue(10);
  // The spin box passes its value to the edit, where a user could see a 10 that apply then leaves
  // unsaved.
  EXPECT_EQ(p->EditGrosor->text(), "10");
  EXPECT_EQ(p->UpDownGrosor->maximum(), 10);
  EXPECT_EQ(p->UpDownGrosor->minimum(), 1);
}

TEST_F(PaginasMapa, MovingMapDistancesInTheUsersUnit) {
  config->Unidad_Anillo.Set_Valor(1);  // kilometres
  config->Intervalo_Grabacion_Dist.Set_Valor(100.0);
  config->Espesor_m_Track_MovingMap.Set_Valor(2.0);
  auto p = Pagina<TFrame_Opciones_MovingMap_TrackLog>("TFrame_Opciones_MovingMap_TrackLog");
  EXPECT_EQ(p->Label_Unit_dist->text(), "Km");
  EXPECT_EQ(p->LabelUnitM->text(), "Km");
  struct Caso {
    const char* texto;
    double metros;
  };
  // The config holds metres, so 0.5 km is stored as 500 and 1,25, with a decimal comma, as 1250.
  // Zero, negative numbers and plain text are refused, and each leaves the value of the row above.
  const Caso casos[] = {{"0.5", 500.0}, {"0", 500.0}, {"1,25", 1250.0}, {"abc", 1250.0}, {"-1", 1250.0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    p->EditIntervaloMovingMapDist->setText(c.texto);
    p->Aplica();
    // The value goes through a conversion between units in floating point, so it is compared with
    // a tolerance.
    EXPECT_NEAR(config->Intervalo_Grabacion_Dist.Valor(), c.metros, 1e-9);
  }
  // The unit shown at load counts, even if the user's unit changed since.
  config->Unidad_Anillo.Set_Valor(0);
  // The page still shows kilometres from its load, so 0.003 is 3 metres. Read in the unit set just
  // above, the same text would give another length.
  p->EditGrosorM->setText("0.003");
  p->Aplica();
  EXPECT_NEAR(config->Espesor_m_Track_MovingMap.Valor(), 3.0, 1e-9);
  // The fixed ring of the icon page likewise.
  config->Unidad_Anillo.Set_Valor(1);
  // A new page is loaded after the unit went back to kilometres, since a page keeps the unit that
  // it had when loading.
  auto icono = Pagina<TFrame_Opciones_MovingMap_TrackIcon>("TFrame_Opciones_MovingMap_TrackIcon");
  EXPECT_EQ(icono->Label_Unit_anillo->text(), "Km");
  icono->EditAnilloFijo->setText("0.2");
  icono->Aplica();
  EXPECT_NEAR(config->Radio_Anillo_Fijo.Valor(), 200.0, 1e-9);
}

TEST_F(PaginasMapa, MovingMapRecordingModeShowsItsEdit) {
  struct Caso {
    int modo;
    bool tiempo, distancia;
  };
  // Mode 0 records by time and shows the seconds edit, mode 1 records by distance and shows the
  // distance edit, and mode 2 needs neither.
  const Caso casos[] = {{0, true, false}, {1, false, true}, {2, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    config->Modo_Intervalo_Grabacion.Set_Valor(c.modo);
    auto p = Pagina<TFrame_Opciones_MovingMap_TrackLog>("TFrame_Opciones_MovingMap_TrackLog");
    EXPECT_EQ(!p->EditIntervaloMovingMapTemps->isHidden(), c.tiempo);
    EXPECT_EQ(!p->Label_Segs->isHidden(), c.tiempo);
    EXPECT_EQ(!p->EditIntervaloMovingMapDist->isHidden(), c.distancia);
    EXPECT_EQ(!p->Label_Unit_dist->isHidden(), c.distancia);
    EXPECT_TRUE(p->PanelNomTrack->isHidden());
    EXPECT_EQ(p->EditNomTrack->text(), "movingmap.trk");
  }
  config->Intervalo_Grabacion.Set_Valor(4);
  auto p = Pagina<TFrame_Opciones_MovingMap_TrackLog>("TFrame_Opciones_MovingMap_TrackLog");
  // An interval must be a positive whole number; otherwise apply keeps the stored 4.
  for (const char* t : {"0", "-3", "x"}) {
    p->EditIntervaloMovingMapTemps->setText(t);
    p->Aplica();
    EXPECT_EQ(config->Intervalo_Grabacion.Valor(), 4) << t;
  }
}

TEST_F(PaginasMapa, MovingMapWindArrowOnlyInSoarButAlwaysApplied) {
  for (int edicion : {0, 1, 2}) {
    SCOPED_TRACE(edicion);
    config->TipoPrograma.Set_Valor(edicion);
    config->View_Wind_Arrow.Set_Valor(true);
    auto p = Pagina<TFrame_Opciones_MovingMap>("TFrame_Opciones_MovingMap");
    // Edition 0 is the one that shows the arrow box; in editions 1 and 2 it is hidden but still
    // exists and still holds a state.
    EXPECT_EQ(p->CheckBoxFlechaViento->isHidden(), edicion != 0);
    // setChecked works on a hidden box, and apply reads that box in every edition, so the key
    // becomes false even where the user cannot see it.
    p->CheckBoxFlechaViento->setChecked(false);
    p->Aplica();
    EXPECT_FALSE(config->View_Wind_Arrow.Valor());
  }
}

TEST_F(PaginasMapa, MovingMapIconListFromTheIconFolder) {
  const std::string carpeta = dir_.Path() + "/iconos";
  std::filesystem::create_directories(carpeta);
  // The extension is matched without regard to case, so A.BMP is listed and nota.txt is not. The
  // contents are a single letter, so the list cannot depend on decoding the pictures.
  for (const char* f : {"b.bmp", "A.BMP", "c.ico", "nota.txt"}) test::Write_File(carpeta + "/" + f, "x");
  config->dir_icons__movingmap_2.Set_Valor(carpeta.c_str());
  config->Nom_Bitmap_MovingMap.Set_Valor("B.BMP");
  auto p = Pagina<TFrame_Opciones_MovingMap_TrackIcon>("TFrame_Opciones_MovingMap_TrackIcon");
  ASSERT_EQ(p->ComboBoxBuque->count(), 3);
  EXPECT_EQ(p->ComboBoxBuque->itemText(0).toStdString(), carpeta + "/A.BMP");
  EXPECT_EQ(p->ComboBoxBuque->itemText(1).toStdString(), carpeta + "/b.bmp");
  EXPECT_EQ(p->ComboBoxBuque->itemText(2).toStdString(), carpeta + "/c.ico");
  // The stored "B.BMP" has no folder and other capitals, and still selects the full path that ends
  // in b.bmp.
  EXPECT_EQ(p->ComboBoxBuque->currentIndex(), 1);
  EXPECT_EQ(config->Nom_Bitmap_MovingMap.Valor(), std::string("B.BMP"));  // loading writes nothing
  // Choosing an item writes at once and stores the full path where a bare name stood before.
  p->ComboBoxBuque->setCurrentIndex(2);
  EXPECT_EQ(config->Nom_Bitmap_MovingMap.Valor(), carpeta + "/c.ico");
  EXPECT_EQ(Linea("Nom_Bitmap_MovingMap"), "Nom_Bitmap_MovingMap=" + carpeta + "/c.ico");
  // An empty folder gives an empty list and keeps the icon.
  config->dir_icons__movingmap_2.Set_Valor(dir_.Path().c_str());
  // This folder holds gps.ini and the iconos folder but no icon of its own. Emptying the list on
  // this reload must not be taken for a choice by the user.
  p->Carga();
  EXPECT_EQ(p->ComboBoxBuque->count(), 0);
  EXPECT_EQ(config->Nom_Bitmap_MovingMap.Valor(), carpeta + "/c.ico");
}

// One row of the icon list as the list draws it: the row's colour, the
// picture through its mask at the corner (scaled to the row when taller) and
// the name at 50, 10.
TEST(ListaIconosMovingMap, RowPixels) {
  // The image readers have to be registered before Lee can decode the bitmap.
  Registra_Lectores_Imagen();
  test::Temp_Dir d;
  const std::string fichero = d.File("Pin.bmp");
  // The bitmap is copied under a short name of the test's own, so the text drawn in the row is
  // known to be "Pin".
  test::Write_File(fichero, test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/symbols/internal/modif.bmp"));
  TDibIGyMask referencia;
  DString error;
  ASSERT_TRUE(referencia.Lee(fichero.c_str(), error));
  // The same conversion to a picture with transparency gives the reference that the drawn row is
  // compared with, pixel by pixel.
  const QImage icono = Imagen_Dib_Mascara(referencia);
  ASSERT_EQ(icono.size(), QSize(12, 12));
  // The file's top row at the top: the pencil's tip at the upper right, the
  // lower left corner (its other end) black.
  EXPECT_EQ(icono.pixel(9, 1) & 0xFFFFFF, 0xFFDC00u);
  EXPECT_EQ(icono.pixel(0, 11) & 0xFFFFFF, 0x000000u);
  // A masked pixel has alpha 0. The colour checks above drop the alpha with 0xFFFFFF, so the
  // transparency is checked on its own.
  EXPECT_EQ(qAlpha(icono.pixel(0, 0)), 0);
  struct Caso {
    bool seleccionado;
    int alto;
    QColor fondo;
  };
  const QColor resalte(10, 20, 200);
  // The icon is 12 pixels high: a row of 32 draws it at its own size and a row of 6 forces it to
  // shrink.
  for (const Caso& c : {Caso{false, 32, Qt::white}, Caso{true, 32, resalte}, Caso{false, 6, Qt::white}}) {
    SCOPED_TRACE(c.alto);
    // The row starts at y = 2 in a picture 4 pixels taller, which leaves two green lines above and
    // two below to reveal any drawing outside the row.
    QImage im(200, c.alto + 4, QImage::Format_RGB32);
    im.fill(Qt::green);
    {
      QPainter p(&im);
      Pinta_Icono_Lista(&p, QRect(0, 2, 200, c.alto), QString::fromStdString(fichero), c.seleccionado, resalte);
    }
    // The row alone is filled.
    EXPECT_EQ(im.pixelColor(199, 2), c.fondo);
    // With the row at y = 2, its last line is 1 + alto. The lines at 1 and 2 + alto lie just
    // outside and must keep their green.
    EXPECT_EQ(im.pixelColor(199, 1 + c.alto), c.fondo);
    EXPECT_EQ(im.pixelColor(199, 1), QColor(Qt::green));
    EXPECT_EQ(im.pixelColor(199, 2 + c.alto), QColor(Qt::green));
    if (c.alto >= 12) {
      // At its own size: the row's colour where the mask is set.
      int transparentes = 0;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
          const QRgb q = icono.pixel(x, y);
          const bool mascara = qAlpha(q) == 0;
          // The bool counts as 0 or 1, which gives the number of masked pixels.
          transparentes += mascara;
          EXPECT_EQ(im.pixelColor(x, 2 + y), mascara ? c.fondo : QColor(q)) << x << "," << y;
        }
      EXPECT_GT(transparentes, 0);
      // 144 is 12 by 12: the mask must cover some of the icon but not all of it, or the comparison
      // above would prove little.
      EXPECT_LT(transparentes, 144);
      // The name without folder or extension, dark, from 10 below the top.
      int negros = 0, encima = 0;
      for (int y = 2; y < 2 + c.alto; ++y)
        for (int x = 50; x < 200; ++x)
          (y < 12 ? encima : negros) += im.pixelColor(x, y) != c.fondo && qGray(im.pixel(x, y)) < 128;
      EXPECT_GT(negros, 5);
      EXPECT_EQ(encima, 0);
    } else {
      // Taller than the row: scaled to 6 x 6, nothing right of it.
      for (int y = 2; y < 2 + c.alto; ++y)
        for (int x = 6; x < 50; ++x) ASSERT_EQ(im.pixelColor(x, y), c.fondo) << x << "," << y;
    }
  }
}

// ---- tracks

TEST_F(PaginasMapa, TracksIGCCodeIsCleanedPerCodePoint) {
  struct Caso {
    const char* tecleado;
    const char* guardado;
  };
  // Forbidden signs are dropped, a code shorter than three characters is filled up with Y, and one
  // longer than four is cut: "A-B" gives ABY and "ABCDE" gives ABCD. The two bytes C3 91 form one
  // character, so with "a" they need one Y. The literal is split there because the hex escape
  // would otherwise take the "a" as another digit.
  const Caso casos[] = {
      {"A-B", "ABY"},       {"ABCD", "ABCD"},        {"-+*!", "YYY"},     {"", "YYY"},
      {"a(b)c", "abc"},     {"\xC2\xBA\xC2\xAA", "YYY"}, {"\xC3\x91" "a", "\xC3\x91" "aY"},
      {"x_y=z?", "xyz"},    {"AB\xC2\xBF\xC2\xA1", "ABY"}, {"ABCDE", "ABCD"},
  };
  for (const Caso& c : casos) EXPECT_EQ(TFrame_Opciones_Tracks::Limpia_Nombre_IGC(c.tecleado), c.guardado) << c.tecleado;
  auto p = Pagina<TFrame_Opciones_Tracks>("TFrame_Opciones_Tracks");
  EXPECT_EQ(p->EditNomIGC->maxLength(), 4);
  // The cleaned code goes to the file while the edit keeps the typed text, since rewriting it
  // would disturb someone still typing.
  p->EditNomIGC->setText("A-B");
  EXPECT_EQ(p->EditNomIGC->text(), "A-B");  // the edit keeps what was typed
  EXPECT_EQ(Linea("Default_IGC_Name"), "Default_IGC_Name=ABY");
}

TEST_F(PaginasMapa, TracksExampleNameFollowsFormatAndNaming) {
  auto p = Pagina<TFrame_Opciones_Tracks>("TFrame_Opciones_Tracks");
  const std::string prefijo = Idioma_Vuelos.Texto(149);
  auto ejemplo = [&] { return p->LabelExample->text().toStdString(); };
  // rfind with position 0 looks only at the start, so a result of 0 means that the example begins
  // with the prefix.
  ASSERT_EQ(ejemplo().rfind(prefijo, 0), 0u) << ejemplo();
  p->GrupoNombreGuardar->button(0)->click();  // the counted "Track n" name
  p->GrupoTRKIGC->button(0)->click();
  // The example is built from a fixed sample date, so this check gives the same answer on any day.
  EXPECT_NE(ejemplo().find("23-03-2002"), std::string::npos) << ejemplo();
  EXPECT_EQ(ejemplo().substr(ejemplo().size() - 4), ".TRK") << ejemplo();
  EXPECT_EQ(Linea("Default_Track_Format"), "Default_Track_Format=1");
  EXPECT_EQ(Linea("Default_Naming_Track"), "Default_Naming_Track=1");
  p->GrupoTRKIGC->button(1)->click();
  // The last four characters are the extension with its dot; they follow the format while the
  // naming choice stays as it was.
  EXPECT_EQ(ejemplo().substr(ejemplo().size() - 4), ".IGC") << ejemplo();
  EXPECT_EQ(Linea("Default_Track_Format"), "Default_Track_Format=2");
}

TEST_F(PaginasMapa, TracksEditionsAndApplyBeforeLoad) {
  {
    // This page never runs Carga, so its controls hold their initial state and not the user's
    // settings. Apply must then write nothing, or those initial states would replace the 1 and the
    // true set below.
    TFrame_Opciones_Tracks sin_cargar(nullptr);
    config->ShowWindArrows.Set_Valor(true);
    config->Default_Track_Format.Set_Valor(1);
    sin_cargar.Aplica();
    EXPECT_EQ(Linea("Default_Track_Format"), "Default_Track_Format=1");
    EXPECT_TRUE(config->ShowWindArrows.Valor());
  }
  struct Caso {
    int edicion;
    bool visibles;
  };
  for (const Caso c : {Caso{0, true}, Caso{1, false}, Caso{2, false}}) {
    SCOPED_TRACE(c.edicion);
    config->TipoPrograma.Set_Valor(c.edicion);
    auto p = Pagina<TFrame_Opciones_Tracks>("TFrame_Opciones_Tracks");
    const QWidget* controles[] = {p->RadioGroupAlturas, p->PanelNomIGC, p->CheckBoxFlechasViento, p->PanelPolar};
    // The page is not shown, so the test asks whether each control was hidden on its own account.
    for (const QWidget* w : controles)
      EXPECT_EQ(!w->isHidden(), c.visibles) << w->objectName().toStdString();
    // The example refresh keeps the panel as the edition wants it.
    p->GrupoNombreGuardar->button(2)->click();
    EXPECT_EQ(!p->PanelNomIGC->isHidden(), c.visibles);
    // Set to true for each edition, so the false at the end must come from this round's apply,
    // even with the box hidden.
    config->ShowWindArrows.Set_Valor(true);
    p->CheckBoxFlechasViento->setChecked(false);
    p->Aplica();
    EXPECT_FALSE(config->ShowWindArrows.Valor());
  }
}

// ---- graphs

TEST_F(PaginasMapa, GraphsRedrawWhenSomethingChanges) {
  auto p = Pagina<TFrame_Opciones_Graficas>("TFrame_Opciones_Graficas");
  EXPECT_FALSE(p->Redibuja);  // no graph frame: values are still written
  EXPECT_EQ(p->ComboBoxCampX->currentIndex(), 1);  // -1 shows the distance
  // The handler stores the index that is shown, so the stored -1 becomes 1 although the choice on
  // screen did not change.
  p->ComboBoxCampXChange();
  EXPECT_EQ(Linea("ParamX_Graficas"), "ParamX_Graficas=1");
  int redibujos = 0;
  p->Redibuja = [&] { ++redibujos; };
  ASSERT_TRUE(p->CheckBoxGradient->isChecked());
  EXPECT_FALSE(p->Frame_Boton_Color_Grafica2->isHidden());
  // The second colour is the other end of the gradient, so its button disappears with the
  // gradient. The change also asks for one redraw.
  p->CheckBoxGradient->click();
  EXPECT_TRUE(p->Frame_Boton_Color_Grafica2->isHidden());
  EXPECT_EQ(redibujos, 1);
  EXPECT_EQ(Linea("Gradient"), "Gradient=0");
  // The same colour again: nothing; another: written and redrawn.
  p->Frame_Boton_Color_Grafica->Inicializa(0xFFFFFF, false, "", false);
  // White is already stored, so the page finds no difference and asks for no redraw; the count
  // stays at 1.
  p->Color_Cambiado(false);
  EXPECT_EQ(redibujos, 1);
  p->Frame_Boton_Color_Grafica->Inicializa(0x00FFFF, false, "", false);
  p->Color_Cambiado(false);
  EXPECT_EQ(redibujos, 2);
  EXPECT_EQ(config->Background.Valor(), 0x00FFFF);
  // Extra fields enable their button; the picture dialog's cancel changes nothing.
  p->CheckBoxCamposExtra->click();
  EXPECT_TRUE(p->ButtonCamposExtra->isEnabled());
  EXPECT_EQ(redibujos, 3);
  // The hook answers in place of the file dialog. False means cancelled, and then neither the key
  // nor the graphs change.
  TFrame_Opciones_Graficas::Elige_Imagen = [](QWidget*, QString&) { return false; };
  p->ButtonImageClick();
  EXPECT_EQ(redibujos, 3);
  // A choice is reported by filling in the name through the reference and returning true.
  TFrame_Opciones_Graficas::Elige_Imagen = [](QWidget*, QString& f) {
    f = "/fotos/fondo.bmp";
    return true;
  };
  p->ButtonImageClick();
  EXPECT_EQ(redibujos, 4);
  EXPECT_EQ(Linea("BackImage"), "BackImage=/fotos/fondo.bmp");
}

// ---- reliefs

TEST_F(PaginasMapa, ReliefsSteppedColoursAndTheirStep) {
  // A step above zero checks the box for stepped colours, but 250 is not in the list, so nothing
  // is selected there.
  config->Salto_Color_Todo_DEM.Set_Valor(250.0);
  auto p = Pagina<TFrame_Opciones_Relieves>("TFrame_Opciones_Relieves");
  int redibujos = 0;
  p->Repinta = [&] { ++redibujos; };
  EXPECT_TRUE(p->CheckBoxEscalonado->isChecked());
  EXPECT_EQ(p->ComboBoxSaltoDemColor->currentIndex(), -1);
  ASSERT_EQ(p->ComboBoxSaltoDemColor->count(), 7);
  const char* items[] = {"100 m", "200 m", "500 m", "1000 m", "10 m", "20 m", "50 m"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p->ComboBoxSaltoDemColor->itemText(i).toStdString(), items[i]);
  struct Paso {
    std::function<void()> accion;
    const char* linea;
    bool habilitados;
    int redibujos;
  };
  // The steps run in this order, and the redraw count adds up by one each time. Unchecking stores
  // 0 and disables the list and the contour box; checking again starts from the first item, 100.
  // Items 3 and 6 are 1000 and 50.
  const Paso pasos[] = {
      {[&] { p->CheckBoxEscalonado->click(); }, "Salto_Color_Todo_DEM=0.000000", false, 1},
      {[&] { p->CheckBoxEscalonado->click(); }, "Salto_Color_Todo_DEM=100.000000", true, 2},
      {[&] { p->ComboBoxSaltoDemColor->setCurrentIndex(3); p->ComboBoxSaltoDemColorChange(); }, "Salto_Color_Todo_DEM=1000.000000", true, 3},
      {[&] { p->ComboBoxSaltoDemColor->setCurrentIndex(6); p->ComboBoxSaltoDemColorChange(); }, "Salto_Color_Todo_DEM=50.000000", true, 4},
      {[&] { p->CheckBoxEscalonado->click(); }, "Salto_Color_Todo_DEM=0.000000", false, 5},
  };
  for (const Paso& s : pasos) {
    s.accion();
    EXPECT_EQ(Linea("Salto_Color_Todo_DEM"), s.linea);
    EXPECT_EQ(p->ComboBoxSaltoDemColor->isEnabled(), s.habilitados) << s.linea;
    EXPECT_EQ(p->CheckBoxPintarCurvas->isEnabled(), s.habilitados) << s.linea;
    EXPECT_EQ(redibujos, s.redibujos) << s.linea;
  }
  // The leading digits are what counts: "12x" is stored as 12, and "abc" has none and gives 0.
  for (auto [texto, valor] : {std::pair{"abc", 0}, std::pair{"2500000", 2500000}, std::pair{"12x", 12}}) {
    p->EditDemFilters->setText(texto);
    p->Aplica();
    EXPECT_EQ(config->DEM_Max_Size_Filtering.Valor(), valor) << texto;
  }
  // Loading neither writes nor redraws.
  const int antes = redibujos;
  // Loading sets the same controls whose changes write and redraw, so the page has to tell its own
  // updates from the user's.
  p->Carga();
  EXPECT_EQ(redibujos, antes);
}

TEST_F(PaginasMapa, ReliefsCancelledDialogKeepsTheAtOnceChanges) {
  TForm_Opciones d;
  TForm_Opciones::Al_Mostrar = [](TForm_Opciones& f) {
    auto* p = dynamic_cast<TFrame_Opciones_Relieves*>(f.Pagina(0));
    ASSERT_NE(p, nullptr);
    p->CheckBoxSombreados2D->click();
    p->CheckBoxDemsAsMaps->click();
    f.BotonCancel->click();
  };
  // The dialog reports false for Cancel, yet both keys have changed, because these boxes write on
  // the click and Cancel does not undo that.
  EXPECT_FALSE(d.Ejecuta_Relieves(nullptr));
  EXPECT_EQ(Linea("Sombreado_Todo_DEM"), "Sombreado_Todo_DEM=0");
  EXPECT_EQ(Linea("Dems_as_Maps"), "Dems_as_Maps=0");
}

// ---- the colour scale editor

class EditorColores : public PaginasMapa {
 protected:
  void SetUp() override {
    // The base part comes first, since it sets up the config and the language on which the
    // editor's tests rely.
    PaginasMapa::SetUp();
    escala_.Set_Rango(0, 1);
    Pon({{0x0000FF, 1000}, {0x00FF00, 2000}});
  }
  struct Paso {
    uint32_t color;
    double valor;
  };
  // Empties the scale from the front and then inserts new steps, each marked as fixed with a value
  // of its own. Colours hold red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  void Pon(std::initializer_list<Paso> pasos) {
    while (escala_.Num_Grados() > 0) escala_.Quita_Grado(0);
    for (const Paso& p : pasos) escala_.Inserta_Grado(new TColorDeg(TColorIG(p.color), true, p.valor));
  }
  class Escala : public TColorVariableParams {
   public:
    // Counts the save instead of writing a file, so the tests can see how often the editor saves;
    // true reports success.
    bool Guarda(DString&) override {
      ++guardados;
      return true;
    }
    int guardados = 0;
  };
  Escala escala_;
};

TEST_F(EditorColores, ValuesShowTheirWholePartAboveTen) {
  struct Caso {
    double valor;
    const char* texto;
  };
  // From 10 upwards in size the fraction is cut off towards zero: 12.7 shows as 12, -12.7 as -12
  // and 10.5 as 10. Smaller values keep it, so 2.5 stays 2.5.
  const Caso casos[] = {{12.7, "12"}, {-12.7, "-12"}, {2.5, "2.5"}, {10, "10"}, {-10, "-10"}, {10.5, "10"}, {0, "0"}, {4000, "4000"}};
  for (const Caso& c : casos) EXPECT_EQ(TFrame_Edit_Color_Variable::Texto_Valor(c.valor).toStdString(), c.texto) << c.valor;
  TFrame_Edit_Color_Variable e;
  Pon({{0x0000FF, 2.5}, {0x00FF00, 12.7}, {0xFF0000, -12.7}});
  e.Asigna_Escala(&escala_);
  ASSERT_EQ(e.StringGridColors->rowCount(), 3);
  // Highest first.
  const char* valores[] = {"12", "2.5", "-12"};
  for (int r = 0; r < 3; ++r) {
    // Column 0 holds the row number counted from 1, column 1 the value as text and column 2 the
    // colour as a decimal number.
    EXPECT_EQ(e.StringGridColors->item(r, 0)->text().toInt(), r + 1);
    EXPECT_EQ(e.StringGridColors->item(r, 1)->text().toStdString(), valores[r]);
  }
  // The top row is the step 12.7, inserted second, so its colour shows that the whole row moved
  // with its value.
  EXPECT_EQ(e.StringGridColors->item(0, 2)->text().toUInt(), 0x00FF00u);
}

TEST_F(EditorColores, EditingAValueResortsAndSavesUnlessItBarelyMoves) {
  TFrame_Edit_Color_Variable e;
  e.Asigna_Escala(&escala_);
  int cambios = 0;
  e.OnCambio = [&] { ++cambios; };
  struct Caso {
    int fila;
    const char* texto;
    int guardados;
    double arriba;  // the top row's value afterwards
  };
  // Each row goes on from the one before. Row 1 starts as 1000: a move of 0.00005 is too small to
  // save and "abc" is no number. 2500 then overtakes 2000 and becomes the top row, with one save.
  // Changing that top row to 500 puts 2000 back on top, with the second save.
  const Caso casos[] = {
      {1, "1000.00005", 0, 2000}, {1, "abc", 0, 2000}, {1, "2500", 1, 2500}, {0, "2500,00005", 1, 2500}, {0, "500", 2, 2000},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    e.StringGridColorsDblClick(c.fila, 1);
    EXPECT_EQ(e.Fila_Editada(), c.fila);
    e.EditAlt->setText(c.texto);
    // This call ends the edit as leaving the field would: it stores the value, hides the edit and
    // sets the edited row back to -1, also when the text is refused.
    e.EditAltExit();
    EXPECT_EQ(e.Fila_Editada(), -1);
    EXPECT_TRUE(e.EditAlt->isHidden());
    EXPECT_EQ(escala_.guardados, c.guardados);
    EXPECT_EQ(cambios, c.guardados);
    // The scale is kept in ascending order and the grid shows it from the highest down, so the
    // last step is row 0.
    EXPECT_EQ(escala_.Grado(escala_.Num_Grados() - 1).Valor(), c.arriba);
    EXPECT_EQ(e.StringGridColors->item(0, 1)->text().toDouble(), c.arriba);
  }
}

TEST_F(EditorColores, NewStepsTakeTheirValueFromTheirNeighbours) {
  TFrame_Edit_Color_Variable::Elige_Color = [](QWidget*, uint32_t& c) {
    // A new step is offered white as its starting colour; the hook then replaces it with a grey
    // that the tables below do not use.
    EXPECT_EQ(c, 0xFFFFFFu);
    c = 0x808080;
    return true;
  };
  struct Caso {
    std::initializer_list<Paso> pasos;
    int fila;
    double nuevo;
  };
  // Grid rows run from high to low. Row 1 of 0, 10 and 30 is the 10, and the new step lands
  // halfway to the 30 above it. On the top row the gap below is added on top: 2000 + (2000 - 1000)
  // = 3000. A single step has no gap to use and gives 5000.
  const Caso casos[] = {
      {{{1, 1000}, {2, 2000}}, 1, 1500},   // between 1000 and 2000
      {{{1, 1000}, {2, 2000}}, 0, 3000},   // above the top 2000 with 1000 below
      {{{1, 700}}, 0, 5000},               // no neighbour
      {{{1, 0}, {2, 10}, {3, 30}}, 1, 20}, // the row above is the higher step
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nuevo);
    Pon(c.pasos);
    TFrame_Edit_Color_Variable e;
    e.Asigna_Escala(&escala_);
    const int n = escala_.Num_Grados();
    e.StringGridColors->setCurrentCell(c.fila, 0);
    e.PopupNuevoItemClick();
    ASSERT_EQ(escala_.Num_Grados(), n + 1);
    bool hallado = false;
    // The position of the new step depends on its value, so it is looked up by its colour.
    for (int i = 0; i < escala_.Num_Grados(); ++i)
      if (escala_.Grado(i).Color.valor == 0x808080) {
        hallado = true;
        EXPECT_EQ(escala_.Grado(i).Valor(), c.nuevo);
        EXPECT_TRUE(escala_.Grado(i).Fijo);
        // The step below must not be higher, because the grid and the colour lookup depend on the
        // ascending order.
        if (i > 0) EXPECT_LE(escala_.Grado(i - 1).Valor(), c.nuevo);
      }
    EXPECT_TRUE(hallado);
    EXPECT_EQ(e.StringGridColors->rowCount(), n + 1);
  }
  // A cancelled colour dialog adds nothing.
  TFrame_Edit_Color_Variable::Elige_Color = [](QWidget*, uint32_t&) { return false; };
  TFrame_Edit_Color_Variable e;
  e.Asigna_Escala(&escala_);
  const int n = escala_.Num_Grados();
  e.PopupNuevoItemClick();
  EXPECT_EQ(escala_.Num_Grados(), n);
}

TEST_F(EditorColores, DeletingNeedsThreeStepsAndDefaultsRestoreTheScale) {
  TFrame_Edit_Color_Variable e;
  e.Asigna_Escala(&escala_);
  e.StringGridColors->setCurrentCell(0, 1);
  // With two steps the deletion is refused, and nothing is saved, so a scale keeps two ends to
  // blend between.
  e.PopupDeleteItemClick();
  EXPECT_EQ(escala_.Num_Grados(), 2);
  EXPECT_EQ(escala_.guardados, 0);
  Pon({{1, 100}, {2, 200}, {3, 300}});
  // The steps were replaced behind the editor's back, so the scale is assigned again to rebuild
  // the grid's rows.
  e.Asigna_Escala(&escala_);
  e.StringGridColors->setCurrentCell(0, 1);
  e.PopupDeleteItemClick();
  ASSERT_EQ(escala_.Num_Grados(), 2);
  // Row 0 was the highest step, 300, so after the deletion 200 is the last one in ascending order.
  EXPECT_EQ(escala_.Grado(1).Valor(), 200);
  EXPECT_EQ(e.StringGridColors->rowCount(), 2);
  EXPECT_EQ(escala_.guardados, 1);
}

TEST_F(EditorColores, LinesAndRampsAreDrawnFromTheRowsColours) {
  TFrame_Edit_Color_Variable e;
  // Rows: 5 red, 2.005 blue, 2 green (too close to 2.005 for a ramp).
  Pon({{0x00FF00, 2}, {0xFF0000, 2.005}, {0x0000FF, 5}});
  e.Asigna_Escala(&escala_);
  const QRect r(0, 0, 40, 16);
  // Paints a single cell into a picture in memory, so the pixels can be read without showing the
  // grid.
  auto pinta = [&](int fila, int columna) {
    QImage im(40, 16, QImage::Format_RGB32);
    im.fill(Qt::gray);
    QPainter p(&im);
    e.Pinta_Celda(p, r, fila, columna);
    return im;
  };
  // Column 2: a 3-pixel line across the middle in the row's colour, to one pixel before the right edge.
  QImage linea = pinta(0, 2);
  const QColor fondo = e.palette().color(QPalette::Button);
  for (int y : {7, 8, 9}) {
    EXPECT_EQ(linea.pixelColor(0, y), QColor(255, 0, 0)) << y;
    EXPECT_EQ(linea.pixelColor(38, y), QColor(255, 0, 0)) << y;
    EXPECT_EQ(linea.pixelColor(39, y), fondo) << y;
  }
  EXPECT_EQ(linea.pixelColor(5, 6), fondo);
  EXPECT_EQ(linea.pixelColor(5, 10), fondo);
  // Column 3 of the middle row (blue): the upper half from the blue-red mix to
  // blue; the lower half blank (the green row is within 0.01).
  QImage rampa = pinta(1, 3);
  // The edge between two rows has the average of their colours: blue and red give 128, 0, 128, so
  // the ramps of neighbouring rows meet without a jump.
  EXPECT_EQ(rampa.pixelColor(5, 0), QColor(128, 0, 128));
  EXPECT_EQ(rampa.pixelColor(5, 8), fondo);
  EXPECT_EQ(rampa.pixelColor(5, 15), fondo);
  const QColor medio = rampa.pixelColor(5, 4);
  EXPECT_EQ(medio, QColor(64, 0, 192));
  // The top row: no upper ramp; the lower half runs from red to the red-blue mix.
  QImage arriba = pinta(0, 3);
  EXPECT_EQ(arriba.pixelColor(5, 0), fondo);
  EXPECT_EQ(arriba.pixelColor(5, 8), QColor(255, 0, 0));
  EXPECT_EQ(arriba.pixelColor(5, 15), QColor(128, 0, 128));
}

// A colour-scale file written by hand: int 1, minimum, maximum, count, then
// per step colour, fixed flag, own value, computed value (little-endian).
std::string Fichero_Escala() {
  std::string s;
  // The bytes are written one by one, lowest first, so the result does not depend on the byte
  // order of the machine. The shift binds tighter than the mask.
  auto i32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) s += char(v >> (8 * k) & 0xFF); };
  auto f64 = [&](double d) {
    uint64_t u;
    // Copying the bytes gives the bit pattern of the double without reading it through a pointer
    // of another type.
    std::memcpy(&u, &d, 8);
    for (int k = 0; k < 8; ++k) s += char(u >> (8 * k) & 0xFF);
  };
  i32(1);
  f64(0);
  f64(4000);
  i32(3);
  // One step takes 4 + 1 + 8 + 8 = 21 bytes after a header of 24, so the whole file has 87.
  i32(0xFF0000), s += char(1), f64(-50), f64(-50);
  i32(0x00FF00), s += char(1), f64(300), f64(300);
  i32(0x0000FF), s += char(1), f64(2500), f64(2500);
  return s;
}

TEST_F(EditorColores, ScaleFilesLoadAndSaveByteForByte) {
  // Message boxes are recorded by this script instead of waiting for a click, so it must exist
  // before a load can fail.
  test::Guion_Instalado guion;
  const std::string fixture = dir_.File("escala.hipcolrs");
  test::Write_File(fixture, Fichero_Escala());
  TFrame_Edit_Color_Variable e;
  // The editor works on the program's own scale here, since the test also looks at the file in
  // which that scale is kept.
  e.Asigna_Escala(&Colores_Hipsometricos);
  ASSERT_TRUE(e.Carga_Fichero(fixture.c_str()));
  ASSERT_EQ(Colores_Hipsometricos.Num_Grados(), 3);
  ASSERT_EQ(e.StringGridColors->rowCount(), 3);
  EXPECT_EQ(e.StringGridColors->item(0, 1)->text(), "2500");
  EXPECT_EQ(e.StringGridColors->item(2, 1)->text(), "-50");
  // The program's scale file follows every change.
  std::string propio = TColorVariableHipsometrico::Fichero().Texto();
  // Loading a scale counts as a change, so the program's file has already been rewritten with the
  // same bytes.
  EXPECT_EQ(test::Read_File(propio), Fichero_Escala());
  const std::string copia = dir_.File("copia.hipcolrs");
  ASSERT_TRUE(e.Guarda_Fichero(copia.c_str()));
  EXPECT_EQ(test::Read_File(copia), Fichero_Escala());
  EXPECT_TRUE(guion.guion->Cajas.empty());
  // A damaged file leaves the scale whole and says why.
  const std::string roto = dir_.File("roto.hipcolrs");
  // 40 bytes end inside the first step, which runs from byte 24 to 44. The header still promises
  // three steps, so the damage shows only while the steps are being read.
  test::Write_File(roto, Fichero_Escala().substr(0, 40));
  EXPECT_FALSE(e.Carga_Fichero(roto.c_str()));
  EXPECT_EQ(Colores_Hipsometricos.Num_Grados(), 3);
  // The old top step is still there, so the failed load did not leave a half-read scale behind.
  EXPECT_EQ(Colores_Hipsometricos.Grado(2).Valor(), 2500);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  std::error_code ec;
  // The overload with an error code does not throw when the file is missing.
  std::filesystem::remove(propio, ec);
}

TEST_F(EditorColores, AColourEditRecolorsTheReliefsAtOnce) {
  geo_test::Carga_Datums();
  Colores_Hipsometricos.Pon_Defecto();
  TRelieves relieves;
  auto* relieve = new TRelieve(&relieves);
  // A flat grid of 40 by 30 points at 1500 makes its colour depend on the scale and on one
  // constant shading. release() gives up the unique_ptr's ownership to the relief.
  relieve->dem = dem_test::Rejilla(40, 30, 430000, 4600000, 30, 30, [](int, int) { return 1500; }).release();
  relieves.Relieves.Inserta(relieve);
  // The picture has to exist before the edit, so that there is a first colour to compare with and
  // something to recolour.
  relieve->dem->Crea_Colores_Hipsometricos(false, nullptr);
  ASSERT_NE(relieve->dem->Imagen_Relieve, nullptr);
  auto pixel = [&] { return relieve->dem->Imagen_Relieve->Get_Pixel(20, 15); };
  const TColorIG antes = pixel();
  auto p = Pagina<TFrame_Opciones_Relieves>("TFrame_Opciones_Relieves");
  // The page reaches the loaded reliefs through this pointer; without it the edit would change the
  // scale but not the picture checked here.
  p->Relieves = &relieves;
  int redibujos = 0;
  p->Repinta = [&] { ++redibujos; };
  // Every step becomes pure red: a flat relief is red shaded by 156/256.
  TFrame_Edit_Color_Variable::Elige_Color = [](QWidget*, uint32_t& c) {
    c = 0x0000FF;
    return true;
  };
  // A double click in column 2 asks for a colour, which the hook answers with red. Each row edited
  // causes one redraw.
  for (int r = 0; r < p->Frame_Edit_Color_Variable1->StringGridColors->rowCount(); ++r)
    p->Frame_Edit_Color_Variable1->StringGridColorsDblClick(r, 2);
  EXPECT_EQ(redibujos, p->Frame_Edit_Color_Variable1->StringGridColors->rowCount());
  const TColorIG despues = pixel();
  EXPECT_NE(despues, antes);
  // With red in every step, the colour at 1500 is red as well: 255 * 156 / 256 gives 155 in whole
  // numbers, just above the limit of 150 checked next.
  EXPECT_EQ(despues.GetR(), Colores_Hipsometricos.Get_Color(1500).GetR() * 156 / 256);
  EXPECT_GT(despues.GetR(), 150);
  EXPECT_EQ(despues.GetG(), 0);
  EXPECT_EQ(despues.GetB(), 0);
  // The default scale back: the first colour again.
  p->Frame_Edit_Color_Variable1->PopupSetAsDefaultClick();
  // The relief was first coloured with the default scale, so its pixel must come back exactly.
  EXPECT_EQ(pixel(), antes);
  std::error_code ec;
  std::filesystem::remove(TColorVariableHipsometrico::Fichero().Texto(), ec);
}

// ---- photos

TEST_F(PaginasMapa, PhotosTrackBarSkipsPositionOne) {
  auto p = Pagina<TFrame_Opciones_Fotos>("TFrame_Opciones_Fotos");
  struct Caso {
    int posicion, queda;
    QSize tamano;
  };
  // Position 1 is moved on to 2. The sample picture follows 160 by 120 divided by the position: 80
  // by 60 at 2 and 53 by 40 at 3, while position 0 has 161 by 121.
  const Caso casos[] = {{1, 2, {80, 60}}, {3, 3, {53, 40}}, {0, 0, {161, 121}}, {2, 2, {80, 60}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.posicion);
    p->TrackBar1->setValue(c.posicion);
    EXPECT_EQ(p->TrackBar1->value(), c.queda);
    EXPECT_EQ(p->Image2->size(), c.tamano);
    // The file holds the position where the bar came to rest, not the 1 that was asked for.
    EXPECT_EQ(Linea("Thumbnail"), "Thumbnail=" + std::to_string(c.queda));
  }
}

TEST_F(PaginasMapa, PhotosAnimationChoiceFromTwoKeys) {
  struct Caso {
    bool tiempo, pausa;
    int elegido;  // 3, 4 or 5
  };
  // Two flags give four states for three buttons, and the pause wins when both are set. Applying
  // that state then clears the time flag, so at most one of them stays true.
  const Caso casos[] = {{false, false, 3}, {true, false, 4}, {false, true, 5}, {true, true, 5}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.elegido);
    config->Visualizar_Fotos_tiempo.Set_Valor(c.tiempo);
    config->Pausar_Animacion_Fotos.Set_Valor(c.pausa);
    auto p = Pagina<TFrame_Opciones_Fotos>("TFrame_Opciones_Fotos");
    EXPECT_EQ(p->RadioButton3->isChecked(), c.elegido == 3);
    EXPECT_EQ(p->RadioButton4->isChecked(), c.elegido == 4);
    EXPECT_EQ(p->RadioButton5->isChecked(), c.elegido == 5);
    p->Aplica();
    EXPECT_EQ(config->Visualizar_Fotos_tiempo.Valor(), c.elegido == 4);
    EXPECT_EQ(config->Pausar_Animacion_Fotos.Valor(), c.elegido == 5);
  }
  config->Visualizar_Fotos_tiempo.Set_Valor(true);
  config->Pausar_Animacion_Fotos.Set_Valor(false);
  auto p = Pagina<TFrame_Opciones_Fotos>("TFrame_Opciones_Fotos");
  // The edit corrects itself while typing: the leading digits stay, and text without any becomes
  // 0, so "12x" turns into 12.
  for (auto [tecleado, queda] : {std::pair{"abc", "0"}, std::pair{"12x", "12"}, std::pair{"7", "7"}}) {
    p->Edit1->setText(tecleado);
    EXPECT_EQ(p->Edit1->text().toStdString(), queda);
  }
  p->Edit1->setText("zz");
  p->Aplica();
  EXPECT_EQ(Linea("Segundos_Visualizar_Foto"), "Segundos_Visualizar_Foto=0");
  // The seconds belong to the timed choice and the track bar to showing thumbnails, so each
  // control is disabled when the other choice is made.
  p->RadioButton3->click();
  EXPECT_FALSE(p->Edit1->isEnabled());
  p->RadioButton1->click();
  EXPECT_FALSE(p->TrackBar1->isEnabled());
  p->RadioButton2->click();
  EXPECT_TRUE(p->TrackBar1->isEnabled());
}

// ---- the dialog: titles and a look at every page

TEST_F(PaginasMapa, TheGraphsBackgroundColourLabelIsNotCut) {
  // The page as the dialog lays it out: the whole label text shows left of the button.
  TForm_Opciones d;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    TFrame_Opciones_Graficas* p = nullptr;
    for (int i = 0; i < f.Num_Paginas(); ++i)
      if (f.Clase_Pagina(i) == "TFrame_Opciones_Graficas") p = dynamic_cast<TFrame_Opciones_Graficas*>(f.Pagina(i));
    ASSERT_NE(p, nullptr);
    for (TFrame_Boton_Color* b : {p->Frame_Boton_Color_Grafica, p->Frame_Boton_Color_Grafica2}) {
      SCOPED_TRACE(b->objectName().toStdString());
      const QString texto = b->LabelColor->text();
      if (b == p->Frame_Boton_Color_Grafica) {
        EXPECT_EQ(texto.toStdString(), Idioma_Balizas.Texto(17));
      }
      // A hidden label has no useful geometry, so its width is checked only where it is shown.
      if (!b->LabelColor->isHidden()) {
        EXPECT_GE(b->LabelColor->width(), b->LabelColor->fontMetrics().horizontalAdvance(texto));
        EXPECT_LT(b->LabelColor->geometry().right(), b->BotColor->x());
      }
      // QRect::right() is the last pixel inside the rectangle, so one more is needed for the width
      // that holds the whole button.
      EXPECT_GE(b->width(), b->BotColor->geometry().right() + 1);
    }
    f.BotonCancel->click();
  };
  d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr, "TFrame_Opciones_Graficas");
}

TEST_F(PaginasMapa, TheReliefsFilterSizeShowsWhole) {
  TForm_Opciones d;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    TFrame_Opciones_Relieves* p = nullptr;
    for (int i = 0; i < f.Num_Paginas(); ++i)
      if (f.Clase_Pagina(i) == "TFrame_Opciones_Relieves") p = dynamic_cast<TFrame_Opciones_Relieves*>(f.Pagina(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->EditDemFilters->text().toStdString(), "3000000");
    // The 8 extra pixels leave room for the edit's frame and margins; the width of the digits
    // alone would still cut them.
    EXPECT_GE(p->EditDemFilters->width(), p->EditDemFilters->fontMetrics().horizontalAdvance("3000000") + 8);
    f.BotonCancel->click();
  };
  d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr, "TFrame_Opciones_Relieves");
}

TEST_F(PaginasMapa, TitlesAndScreenshotsOfThePages) {
  struct Caso {
    const char* clase;
    std::string titulo;
  };
  std::string relieves = Idioma_Menu.Texto(61);
  // The menu text marks its shortcut letter with an ampersand, which the page title does not
  // carry.
  std::erase(relieves, '&');
  // The lines are shared with the instrument panel's caption, the 3D track
  // and terrain pages and the graph frame's caption: their English texts
  // must suit every user.
  EXPECT_EQ(std::string(Idioma_MovingMap.Texto(53)), "Moving map");
  EXPECT_EQ(std::string(Idioma_Vuelos.Texto(41)), "Graphs");
  EXPECT_EQ(std::string(Idioma_Menu.Texto(42)), "Tracks");
  EXPECT_EQ(relieves, "Reliefs");
  // The expected titles come from the language tables, so the comparison checks which line each
  // page uses, whatever its wording.
  const Caso casos[] = {
      {"TFrame_Opciones_MovingMap", Idioma_MovingMap.Texto(53)},
      {"TFrame_Opciones_MovingMap_Track", Idioma_MovingMap.Texto(101)},
      {"TFrame_Opciones_MovingMap_TrackIcon", Idioma_Vuelos.Texto(24)},
      {"TFrame_Opciones_MovingMap_TrackLog", Idioma_MovingMap.Texto(102)},
      {"TFrame_Opciones_Tracks", Idioma_Menu.Texto(42)},
      {"TFrame_Opciones_Relieves", relieves},
      {"TFrame_Opciones_Graficas", Idioma_Vuelos.Texto(41)},
      {"TFrame_Opciones_Fotos", Idioma_Fotos.Texto(27)},
  };
  const char* carpeta = std::getenv("SENDERIX_CAPTURAS");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clase);
    TForm_Opciones d;
    TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
      f.Selecciona_Pagina(c.clase);
      EXPECT_EQ(f.Clase_Activa(), c.clase);
      DString t;
      // The title is asked through the page's protocol, found by class name, since the order of
      // the pages is not fixed here.
      for (int i = 0; i < f.Num_Paginas(); ++i)
        if (f.Clase_Pagina(i) == c.clase) f.Protocolo(i)->Titulo(t);
      EXPECT_EQ(std::string(t.Texto()), c.titulo);
      // Pictures are saved only when the environment variable names a folder, one file per page
      // class.
      if (carpeta) f.grab().save(QString("%1/%2.png").arg(carpeta, c.clase));
      f.BotonCancel->click();
    };
    d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr, c.clase);
  }
}

}  // namespace
