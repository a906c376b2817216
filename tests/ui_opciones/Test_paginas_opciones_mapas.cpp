// The pages of maps, map folders, folders, 2D and 3D view, grid, coordinates,
// international and navigation over a fresh gps.ini: every key read into its
// control and written back to the file (at once or on apply), and each page's
// own rules, alone and inside the options dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Color_ig.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Proyecciones.h"
#include "Temps.h"
#include "Unidades.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_opciones_carpetas.h"
#include "Unit_frame_opciones_coords.h"
#include "Unit_frame_opciones_internacional.h"
#include "Unit_frame_opciones_mapa.h"
#include "Visor_ecw.h"

namespace {

// The value of a key as the file on disk holds it ("<none>" when missing).
std::string Ini(const std::string& fichero, const std::string& seccion, const std::string& clave) {
  // Reads the raw text of the file and not the configuration object, so a match proves the value
  // really reached the disk.
  const std::string texto = test::Read_File(fichero);
  size_t i = texto.find("[" + seccion + "]");
  if (i == std::string::npos) return "<none>";
  // The section ends where the next line starts with a bracket. With no such line, npos means the
  // section runs to the end of the file.
  const size_t fin_seccion = texto.find("\n[", i + 1);
  // The leading line break and the trailing "=" make the match exact: looking for "Vuelos" does
  // not stop at "Vuelos_moving_map=". The line break before the key is always there, since the
  // section header comes first.
  const std::string buscado = "\n" + clave + "=";
  const size_t k = texto.find(buscado, i);
  // A key found past the end of the section belongs to a later section with the same key name, so
  // it counts as missing here.
  if (k == std::string::npos || (fin_seccion != std::string::npos && k > fin_seccion)) return "<none>";
  const size_t desde = k + buscado.size();
  size_t hasta = texto.find('\n', desde);
  if (hasta == std::string::npos) hasta = texto.size();
  std::string v = texto.substr(desde, hasta - desde);
  // The line is cut at the line feed, so in a file with CR LF endings the value would keep a
  // trailing carriage return and compare unequal.
  if (!v.empty() && v.back() == '\r') v.pop_back();
  return v;
}

// The file with that key set to that text (the key must be there).
std::string Con_Clave(std::string texto, const std::string& seccion, const std::string& clave,
                      const std::string& valor) {
  const size_t i = texto.find("[" + seccion + "]");
  const std::string buscado = "\n" + clave + "=";
  const size_t k = texto.find(buscado, i);
  // If the section is missing, the search from npos also finds nothing. The failure is recorded
  // without stopping the test and the text goes back unchanged, so the caller can go on with the
  // other keys.
  if (i == std::string::npos || k == std::string::npos) {
    ADD_FAILURE() << seccion << " " << clave << " missing";
    return texto;
  }
  const size_t desde = k + buscado.size();
  size_t hasta = texto.find('\n', desde);
  // The carriage return stays outside the replaced range, so the line keeps its ending. On a last
  // line without a line break hasta is npos, and replace then cuts the length at the end of the
  // text.
  if (hasta != std::string::npos && hasta > desde && texto[hasta - 1] == '\r') --hasta;
  return texto.replace(desde, hasta - desde, valor);
}

std::string U8(const QString& s) { return s.toStdString(); }

// Fixture that gives each test a fresh gps.ini in a temporary folder, points the global config at
// it and puts counters or canned answers in place of the hooks through which the pages repaint,
// scan or ask for a folder. Those hooks and config are global state, so whatever SetUp changes
// here TearDown has to put back.
class PaginasMapas : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    test::Carga_Datums();
    // The projection list is global and outlives the test, so it is filled just when it is still
    // empty; this keeps a second test of the same run from filling it again.
    if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
    fichero_ = dir_.File("gps.ini");
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    // The colour buttons' palette (their menu's entries).
    Lee_Paleta_Colores(config->Basic_Colors.Copia().Texto());
    // The tests pick colours by palette index, up to 3, so the palette must hold more than four
    // entries or those picks would mean nothing.
    ASSERT_GT(Num_Colores_Paleta, 4);
    // Pages registered earlier in the process are dropped first. The order of the calls below is
    // the page order that the dialog test at the end expects from Clase_Pagina.
    Olvida_Paginas_Opciones();
    TFrame_Opciones_Mapa::Registra();
    TFrame_Opciones_Carpetas_Mapas::Registra();
    TFrame_Opciones_Vista_2D::Registra();
    TFrame_Opciones_Cuadricula::Registra();
    TFrame_Opciones_Vista_3D::Registra();
    TFrame_Opciones_Coords::Registra();
    TFrame_Opciones_Carpetas::Registra();
    TFrame_Opciones_Navegacion::Registra();
    TFrame_Opciones_Internacional::Registra();
    // The background colour of the 2D view also repaints through this hook of the grid page, so
    // repintados_ counts both pages.
    TFrame_Opciones_Cuadricula::Repinta = [this](TDatos_DorodEDEwin*) { ++repintados_; };
    TFrame_Opciones_Vista_2D::Avisa_Ventana = [this] { ++avisos_; };
    TFrame_Opciones_Carpetas_Mapas::Explora = [this](TDatos_DorodEDEwin*) { ++exploraciones_; };
    // Stands in for the folder chooser. It hands out the paths queued in carpetas_ one at a time,
    // and an empty queue acts as a user who cancels: it returns false and leaves carpeta
    // untouched. The title is recorded in both cases.
    Pide_Carpeta_Opciones = [this](QWidget*, const char* titulo, DString& carpeta) {
      titulos_.push_back(titulo ? titulo : "");
      if (carpetas_.empty()) return false;
      carpeta = carpetas_.front().c_str();
      carpetas_.erase(carpetas_.begin());
      return true;
    };
  }
  void TearDown() override {
    // Tests may install a decoder factory; it is global and would otherwise change how the maps
    // page behaves in the next test.
    Pon_Fabrica_Decodificador_ECW(nullptr);
    TForm_Opciones::Al_Mostrar = nullptr;
    TFrame_Opciones_Cuadricula::Repinta = repinta_;
    TFrame_Opciones_Vista_2D::Avisa_Ventana = nullptr;
    TFrame_Opciones_Carpetas_Mapas::Explora = explora_;
    Pide_Carpeta_Opciones = carpeta_;
    Olvida_Paginas_Opciones();
    // The global pointer goes back before the object is destroyed, so config never points at a
    // dead configuration.
    config = anterior_;
    cfg_.reset();
  }
  std::string Disco(const char* seccion, const char* clave) const { return Ini(fichero_, seccion, clave); }
  // A configuration rebuilt over the file as it is now on disk.
  void Relee() {
    // Order matters: the global is cleared, the old configuration destroyed, the ini layer told to
    // forget the file, and then the new object built from what is on disk. Pointers or references
    // taken from the old configuration are dead after this call; pages that stay alive go on with
    // the new one through config.
    config = nullptr;
    cfg_.reset();
    plat::Ini_Forget(fichero_);
    cfg_ = std::make_unique<TConfig>(fichero_.c_str());
    config = cfg_.get();
  }
  // The full dialog with `accion` done on the page of that class.
  template <class P>
  bool Dialogo(const char* clase, const std::function<void(TForm_Opciones&, P&)>& accion) {
    // The hook set below runs while the dialog is showing and captures clase and accion by
    // reference, which is sound because Ejecuta_Completo returns before this function does. The
    // action has to end by clicking OK or Cancel, or the dialog stays open and the test hangs.
    TForm_Opciones d;
    TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
      f.Selecciona_Pagina(clase);
      // The result of the cast is used without a check, so P must be the real class of the
      // registered page or one of its bases. The last test passes QWidget because it needs no page
      // of a given type.
      for (int i = 0; i < f.Num_Paginas(); ++i)
        if (f.Clase_Pagina(i) == clase) accion(f, *dynamic_cast<P*>(f.Pagina(i)));
    };
    // The tests rely on false coming back after Cancel.
    return d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr);
  }

  // Declared before cfg_, so the folder is destroyed after the configuration whose file lives in
  // it.
  test::Temp_Dir dir_;
  std::string fichero_;
  std::unique_ptr<TConfig> cfg_;
  // Taken when the fixture is constructed, before SetUp replaces the global.
  TConfig* anterior_ = config;
  int repintados_ = 0, avisos_ = 0, exploraciones_ = 0;
  std::vector<std::string> carpetas_, titulos_;
  // The hooks are copied at construction for the same reason as anterior_: by the time SetUp has
  // run, the real ones are gone from the statics. Avisa_Ventana has no copy here and is set to
  // null at the end.
  std::function<void(TDatos_DorodEDEwin*)> repinta_ = TFrame_Opciones_Cuadricula::Repinta;
  std::function<void(TDatos_DorodEDEwin*)> explora_ = TFrame_Opciones_Carpetas_Mapas::Explora;
  std::function<bool(QWidget*, const char*, DString&)> carpeta_ = Pide_Carpeta_Opciones;
};

// ---- every key of the pages

// How a control shows a value: a check box "1"/"0", an edit its text, a list
// its selected text, a colour button its colour, the map folders grid its
// paths joined with ";".
std::string Muestra(QWidget* c) {
  // Check boxes and radio buttons are both QAbstractButton, so this one branch serves the boxes
  // and the route method buttons.
  if (auto* b = dynamic_cast<QAbstractButton*>(c)) return b->isChecked() ? "1" : "0";
  if (auto* e = dynamic_cast<QLineEdit*>(c)) return U8(e->text());
  if (auto* l = dynamic_cast<QComboBox*>(c)) return U8(l->currentText());
  if (auto* b = dynamic_cast<TFrame_Boton_Color*>(c)) return std::to_string(b->Color());
  if (auto* t = dynamic_cast<QTableWidget*>(c)) {
    std::string s;
    // The path is in column 1; column 0 holds the row number. A cell without an item counts as an
    // empty path, so two rows with just the first one filled give "/m/a;".
    for (int i = 0; i < t->rowCount(); ++i) s += (i ? ";" : "") + (t->item(i, 1) ? U8(t->item(i, 1)->text()) : "");
    return s;
  }
  return "?";
}

// Changes a control as the user would; a colour button takes the palette's
// colour of that index.
void Cambia(QWidget* c, const std::string& valor) {
  if (auto* b = dynamic_cast<QAbstractButton*>(c)) {
    // Clicks just when the state differs, since a click toggles a check box: asking for "1" on a
    // ticked box must leave it ticked. A real click also runs the page's handler, which setChecked
    // would not do for a handler tied to clicked.
    if (b->isChecked() != (valor == "1")) b->click();
  } else if (auto* e = dynamic_cast<QLineEdit*>(c)) {
    e->setText(QString::fromStdString(valor));
  } else if (auto* l = dynamic_cast<QComboBox*>(c)) {
    const int i = l->findText(QString::fromStdString(valor));
    // An assertion in a helper returns from the helper alone; the test goes on and its later
    // checks on this key fail too.
    ASSERT_GE(i, 0) << valor;
    l->setCurrentIndex(i);
    // Qt sends activated for a choice made by the user and not for setCurrentIndex, so it is
    // emitted by hand after the index is set. Without it the handlers that store a list's value at
    // once would not run.
    emit l->activated(i);
  } else if (auto* b = dynamic_cast<TFrame_Boton_Color*>(c)) {
    // Here the value is a palette index and not a colour number, unlike what Muestra returns for
    // the same button.
    b->Elige_Item_Menu(std::stoi(valor));
  } else if (auto* t = dynamic_cast<QTableWidget*>(c)) {
    // Just the first row is edited, so "/m/a;/m/b" with the new value "/m/c" becomes "/m/c;/m/b".
    t->item(0, 1)->setText(QString::fromStdString(valor));
  }
}

// ECW images are read only through a decoder, and none exists on this system:
// the cache box is then greyed and unticked with the reason under it, and the
// setting stays as it was; with one it is an ordinary box. The map memory's
// 0 says it means automatic.
TEST_F(PaginasMapas, TheECWCacheIsGreyedWithItsReasonWhenNoDecoderReadsECW) {
  // For each case: whether a decoder factory is installed, the stored setting, then whether the
  // box is enabled, ticked and explained by the note, and what the file holds after apply. The
  // first row is the delicate one: the box shows unticked while the file says "1", and apply must
  // not copy the box over the setting.
  const struct {
    bool decodificador;
    const char* en_fichero;
    bool habilitada, marcada, nota;
    const char* tras_aplicar;
  } casos[] = {
      {false, "1", false, false, true, "1"},
      {false, "0", false, false, true, "0"},
      {true, "1", true, true, false, "0"},  // unticked by the user, then applied
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.decodificador ? "decoder " : "none ") + c.en_fichero);
    // The factory never makes a decoder. Having one installed is enough for Hay_Decodificador_ECW
    // to answer true, and no image is opened in this test.
    const TFabricaDecodificadorECW falso = [](const char*) -> TDecodificadorECW* { return nullptr; };
    Pon_Fabrica_Decodificador_ECW(c.decodificador ? falso : nullptr);
    EXPECT_EQ(Hay_Decodificador_ECW(), c.decodificador);
    config->Cache_ECW.Set_Valor(std::string(c.en_fichero) == "1");
    TFrame_Opciones_Mapa mapa;
    // The page must be shown because isVisible is false for a child of a hidden window, whatever
    // its own state.
    mapa.show();
    mapa.Carga();
    EXPECT_EQ(mapa.CheckBoxCacheECW->isEnabled(), c.habilitada);
    EXPECT_EQ(mapa.CheckBoxCacheECW->isChecked(), c.marcada);
    EXPECT_EQ(mapa.LabelSinECW->isVisible(), c.nota);
    if (c.nota) {
      EXPECT_EQ(U8(mapa.LabelSinECW->text()), Idioma_Opciones.Texto(153));
      EXPECT_NE(U8(mapa.LabelSinECW->text()).find("ECW"), std::string::npos);
      EXPECT_EQ(mapa.CheckBoxCacheECW->toolTip(), mapa.LabelSinECW->text());
    }
    // Only an enabled box is clicked. In the third case it loads ticked, the click unticks it, and
    // apply then writes "0".
    if (c.habilitada) mapa.CheckBoxCacheECW->click();
    mapa.Aplica();
    EXPECT_EQ(Disco("Bitmaps", "Cache_ECW"), c.tras_aplicar);
    EXPECT_TRUE(mapa.LabelMemoriaAutomatica->isVisible());
    // A search backwards from position 0 can match nowhere but at the start, so this asks whether
    // the text begins with "0".
    EXPECT_EQ(U8(mapa.LabelMemoriaAutomatica->text()).rfind("0", 0), 0u) << "the note explains the 0";
  }
}

// One table drives the whole round trip: check the defaults in the fresh file, write other values
// into it, load the pages, compare what the controls show, change each control, check when the
// file changes, apply, check the file again and finally read it with a new configuration. The
// stages share the same pages and file, so the order of the rows counts.
TEST_F(PaginasMapas, EveryKeyLoadsFromTheFileAndIsWrittenBackAtOnceOrOnApply) {
  const auto unidad = [](int codigo) { return std::string(Unidades.Nombre_Unidad(codigo, true)); };
  // Formats a span in the form expected in the file, so the table can state intervals in seconds.
  const auto lapso = [](double segundos) {
    DString texto;
    TDifTemps(segundos).Texto(texto, true, true, true);
    return std::string(texto.Texto());
  };
  // Must be above 0, because 0 is the default datum of the fresh file and the case needs a
  // different one.
  const int ed50 = test::Indice("European 1950");
  ASSERT_GT(ed50, 0);
  // A projected system other than degrees, and another one.
  int sistema = -1, otro = -1;
  // Takes the first two predefined systems whose number is not 1, the default of the fresh file.
  // Two are needed: one to load from the file and another to change to.
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i)
    if (Lista_Proyecciones.Es_Predefinida(i) && Lista_Proyecciones.Numero(i) != 1) {
      if (sistema < 0) {
        sistema = i;
      } else if (otro < 0) {
        otro = i;
      }
    }
  ASSERT_GE(otro, 0);
  // defecto is the value in the fresh file, en_fichero the one put there before loading, muestra
  // what the control must then show, nuevo what is passed to Cambia and escrito what the file must
  // hold afterwards. An empty muestra, nuevo or escrito skips that check, and "*" stands for
  // whatever the control shows after the change. al_momento tells a key written on the change from
  // one that waits for apply.
  struct Caso {
    std::string seccion, clave, defecto, en_fichero, control, muestra, nuevo, escrito;
    bool al_momento;
  };
  // Unit keys store the unit's code less the base of its family: Unidad_Distancia 2 shows unit 12
  // and choosing unit 10 stores 0, while Unidad_Velocidad 2 shows 22. Colours load as decimal
  // numbers but change by palette index, hence their "*". The scan interval loads as two days,
  // shows the item for one day, and the item chosen next stores 22896000 s, that is 265 days. The
  // radius leaves its texts empty because its value is checked apart, after the loop.
  const std::vector<Caso> casos = {
      // Folders (edition 0 shows every row).
      {"Directorios", "Vuelos", ".", "/d/v", "aaaEditX0", "/d/v", "/e/v", "/e/v", false},
      {"Directorios", "Vuelos_moving_map", ".", "/d/m", "aaaEditX1", "/d/m", "/e/m", "/e/m", false},
      {"Directorios", "Balizas", ".", "/d/b", "aaaEditX2", "/d/b", "/e/b", "/e/b", false},
      {"Directorios", "Rutas", ".", "/d/r", "aaaEditX3", "/d/r", "/e/r", "/e/r", false},
      {"Directorios", "Compes", ".", "/d/c", "aaaEditX4", "/d/c", "/e/c", "/e/c", false},
      {"Directorios", "Relieves", ".", "/d/rel", "aaaEditX5", "/d/rel", "/e/rel", "/e/rel", false},
      {"Directorios", "Race", "", "/d/race", "aaaEditX6", "/d/race", "/e/race", "/e/race", false},
      {"Directorios", "Perfiles", "", "/d/p", "aaaEditX7", "/d/p", "/e/p", "/e/p", false},
      {"Directorios", "Fotos", ".", "/d/f", "aaaEditX8", "/d/f", "/e/f", "/e/f", false},
      // Map folders.
      {"Directorios", "Maps2", "", "/m/a;/m/b", "StringGridDirsMapas", "/m/a;/m/b", "/m/c", "/m/c;/m/b", false},
      {"Mapa", "Scan_forMaps_Interval", lapso(86400), lapso(2 * 86400), "ComboBoxScan", Idioma_Opciones.Texto(114),
       Idioma_Opciones.Texto(116), lapso(22896000), true},
      // Maps.
      {"Mapa", "Pintar_RecuadrosMapas", "1", "0", "CheckBoxRecuadrosMapas", "0", "1", "1", false},
      {"Mapa", "Pintar_mapas_halftone", "0", "1", "CheckBoxHalftone", "1", "0", "0", false},
      {"Bitmaps", "Cache_ECW", "1", "0", "CheckBoxCacheECW", "0", "1", "1", false},
      {"Mapa", "Num_Max_Mapas", "2", "7", "EditMaxMapas2D", "7", "5abc", "5", false},
      {"Mapa", "Maximum_MegaRAM_for_Maps", "0", "300", "EditMemoriaMaximaMapas", "300", "-20", "0", false},
      {"Directorios", "use_cache_webmaps", "0", "1", "CheckBoxCachear", "1", "0", "0", true},
      {"Directorios", "CacheWebMaps", ".", "/c/w", "LabeledEditPathCacheWebMaps", "/c/w", "/c/x", "/c/x", false},
      {"Directorios", "MaxCacheWebMaps", "100", "250", "LabeledEditSizeCacheWebMaps", "250", "abc", "0", false},
      // Grid.
      {"Mapa", "Escala_Rejilla_UTM", "0.000000", "0.500000", "ComboBoxRejilla_UTM", "500 m", "20 m", "0.020000",
       true},
      {"Mapa", "Escala_Rejilla_Grados", "0.000000", "0.250000", "ComboBoxRejilla_Grados", "15'", "30'", "0.500000",
       true},
      // The lists above applied the page: from then on a colour is written at once.
      {"Colores", "Color_Malla_UTM", "8421504", "255", "Frame_Boton_Color_Grad_UTM", "255", "0", "*", true},
      {"Colores", "Color_Malla_Grados", "9868950", "65280", "Frame_Boton_Color_Grad_Grados", "65280", "1", "*",
       true},
      {"Mapa", "Pinta_Labels_Rejilla_Proy", "0", "1", "CheckLabelsCuadProy", "1", "0", "0", true},
      {"Mapa", "Pinta_Labels_Rejilla_Grad", "0", "1", "CheckBoxLabelsCuadGrados", "1", "0", "0", true},
      {"Mapa", "Grid_with_Primary_Map_Datum", "0", "1", "CheckBoxUsarDatumMapaPrimario", "1", "0", "0", false},
      // 2D view.
      {"Vistas", "View_Scrolls", "1", "0", "CheckBoxScrolls", "0", "1", "1", true},
      {"Vistas", "Use_Cursor_Arrows", "1", "0", "CheckBoxFlechasPanBordeMouse", "0", "1", "1", false},
      {"Windows", "Ver_Hints_Mapa", "1", "0", "CheckBoxIdentificacion", "0", "1", "1", false},
      {"Colores", "Color_Fondo_Mapa", "16777215", "12345", "Frame_Boton_Color_Fondo", "12345", "2", "*", true},
      // Coordinates.
      {"Coordenadas", "Sistema", "1", std::to_string(Lista_Proyecciones.Numero(sistema)), "ComboBoxSistCoords",
       Lista_Proyecciones.Nombre(sistema), Lista_Proyecciones.Nombre(otro),
       std::to_string(Lista_Proyecciones.Numero(otro)), true},
      {"Coordenadas", "Precision_Display", "0", "2", "ComboBoxPrecisionProy", "cm", "m", "0", true},
      {"Coordenadas", "Modo_Grados_Min_Seg", "1", "3", "ComboBoxGradosMins", "gr, France Decimal Degrees",
       "dd.dddddd" + std::string(Idioma_DorodEDE.Texto(97)), "0", true},
      {"Coordenadas", "Datum", "0", std::to_string(ed50), "ComboDatum", "European 1950", "WGS 84", "0", false},
      // International (the language has its own test).
      {"Units", "Unidad_Distancia", "-1", "2", "ComboBoxDistancia", unidad(12), unidad(10), "0", true},
      {"Units", "Unidad_Alturas", "-1", "4", "ComboBoxAlturas", unidad(14), unidad(15), "5", true},
      {"Units", "Unidad_Velocidad", "-1", "2", "ComboBoxVelocidad", unidad(22), unidad(23), "3", true},
      {"Units", "Unidad_Vario", "-1", "4", "ComboBoxVario", unidad(24), unidad(26), "6", true},
      {"Units", "Unidad_Temperatura", "-1", "1", "ComboBoxTemperatura", unidad(31), unidad(32), "2", true},
      {"Units", "Unidad_Aceleracion", "-1", "1", "ComboBoxAcel", unidad(51), unidad(52), "2", true},
      {"Units", "Unidad_Anillo", "-1", "3", "ComboBoxAnillo", unidad(13), unidad(14), "4", true},
      {"Units", "Unidad_Escala_Mapa", "-1", "2", "ComboBoxEscalas", unidad(82), unidad(81), "1", true},
      {"Units", "Unidad_Area", "-1", "1", "ComboBoxAreas", unidad(111), unidad(112), "2", true},
      {"Units", "Unidad_Energia", "-1", "5", "ComboBoxEnergia", unidad(135), unidad(131), "1", true},
      // Navigation.
      {"Rutas", "Algoritmo_Rutas", "1", "2", "MetodoRutas0", "0", "1", "0", true},
      {"Rutas", "Radio_Default_Balizas_Ruta", "400.000000", "250.000000", "EditRadioEntradaBaliza", "", "1,5",
       "", false},
      {"TiempoReal", "Nombre_Fitx_Alarma", "", "/s/a.wav", "EditNomSonido", "/s/a.wav", "/s/b.wav", "/s/b.wav",
       false},
  };
  std::string texto = test::Read_File(fichero_);
  for (const Caso& c : casos) {
    // The defaults are checked before anything is written. Each one differs from the value loaded
    // next, so a page that ignored the file could not pass by chance.
    EXPECT_EQ(Ini(fichero_, c.seccion, c.clave), c.defecto) << c.seccion << " " << c.clave;
  }
  for (const Caso& c : casos)
    if (!c.en_fichero.empty()) texto = Con_Clave(texto, c.seccion, c.clave, c.en_fichero);
  test::Write_File(fichero_, texto);
  // The configuration was built before the file was edited and still holds the defaults, so it has
  // to be rebuilt before the pages load.
  Relee();
  // The SOAR edition shows every folder row; the outdoor one the energy row.
  config->TipoPrograma.Set_Valor(0);

  TFrame_Opciones_Carpetas carpetas;
  TFrame_Opciones_Carpetas_Mapas carpetas_mapas(nullptr, nullptr);
  TFrame_Opciones_Mapa mapa;
  TFrame_Opciones_Cuadricula cuadricula(nullptr, nullptr);
  TFrame_Opciones_Vista_2D vista(nullptr, nullptr);
  TFrame_Opciones_Coords coords;
  TFrame_Opciones_Internacional internacional(nullptr, nullptr);
  TFrame_Opciones_Navegacion navegacion;
  // With a decoder the ECW cache is the user's to set (without one its box
  // is greyed, a test of its own).
  Pon_Fabrica_Decodificador_ECW([](const char*) -> TDecodificadorECW* { return nullptr; });
  // Each page is listed under two of its types: as a QWidget to search its children and as a
  // TPaginaOpciones to load and apply it.
  std::vector<std::pair<QWidget*, TPaginaOpciones*>> paginas = {
      {&carpetas, &carpetas}, {&carpetas_mapas, &carpetas_mapas}, {&mapa, &mapa},
      {&cuadricula, &cuadricula}, {&vista, &vista}, {&coords, &coords},
      {&internacional, &internacional}, {&navegacion, &navegacion}};
  for (auto& p : paginas) p.second->Carga();
  // The energy row is shown in the outdoor edition only.
  EXPECT_TRUE(internacional.ComboBoxEnergia->isHidden());
  config->TipoPrograma.Set_Valor(1);
  // Just this page is loaded again. The folders page keeps the nine rows it built for edition 0,
  // and the table needs them all, Compes and Race included.
  internacional.Carga();
  EXPECT_FALSE(internacional.ComboBoxEnergia->isHidden());

  // Looks a control up by object name, page by page, and takes the first match, so a name in the
  // table must not be repeated on another page.
  const auto control = [&](const std::string& nombre) -> QWidget* {
    for (auto& p : paginas)
      if (QWidget* w = p.first->findChild<QWidget*>(QString::fromStdString(nombre))) return w;
    return nullptr;
  };
  // Every control shows its key's value before any is changed (a system
  // change proposes another datum).
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.seccion + " " + c.clave);
    QWidget* w = control(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    if (!c.muestra.empty()) EXPECT_EQ(Muestra(w), c.muestra);
  }
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.seccion + " " + c.clave);
    QWidget* w = control(c.control);
    if (c.nuevo.empty()) continue;
    // Read just before the change, because an earlier control of the same page may already have
    // applied the page and altered this key.
    const std::string antes = Disco(c.seccion.c_str(), c.clave.c_str());
    Cambia(w, c.nuevo);
    // Read after the change, so for a colour it is the number of the palette entry just chosen.
    // Comparing it with the loaded colour makes sure the change was a real one.
    const std::string escrito = c.escrito == "*" ? Muestra(w) : c.escrito;
    if (c.escrito == "*") EXPECT_NE(escrito, c.muestra) << "the palette's colour is another";
    if (escrito.empty()) continue;
    if (c.al_momento)
      EXPECT_EQ(Disco(c.seccion.c_str(), c.clave.c_str()), escrito);
    else
      EXPECT_EQ(Disco(c.seccion.c_str(), c.clave.c_str()), antes) << "written before apply";
  }
  for (auto& p : paginas) p.second->Aplica();
  // The keys written at once are compared again too: applying the pages one after another must not
  // bring an older value back.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.seccion + " " + c.clave);
    if (c.escrito.empty()) continue;
    const std::string escrito = c.escrito == "*" ? Muestra(control(c.control)) : c.escrito;
    EXPECT_EQ(Disco(c.seccion.c_str(), c.clave.c_str()), escrito);
  }
  // The new list cleared the frames' folder and was scanned on apply.
  EXPECT_EQ(Disco("Directorios", "Dir_Mapas_Marcos"), "");
  EXPECT_EQ(exploraciones_, 1);
  // Loading the maps page switched calibration points off.
  EXPECT_EQ(Disco("Mapa", "Pintar_Calibracion"), "0");
  // The grid and the 2D view follow at once.
  EXPECT_GE(repintados_, 5);
  // Just one notice for the whole run: the scroll box sends it, and neither the background colour
  // nor the final apply adds another.
  EXPECT_EQ(avisos_, 1);
  // The radius typed "1,5" is read up to the comma: 1 in the unit shown at load (13).
  EXPECT_NEAR(config->Radio_Default_Balizas_Ruta.Valor(), Unidades.Convierte(1.0, 8, 13, 10), 1e-9);
  // Read back by a new configuration.
  Relee();
  EXPECT_EQ(config->Dir_Mapas.Num(), 2);
  EXPECT_EQ(config->Escala_Rejilla_UTM.Valor(), 0.02);
  // These flags have no control of their own in the table; choosing a spacing other than none must
  // switch them on together with the scale.
  EXPECT_TRUE(config->Pinta_Rejilla_UTM.Valor());
  EXPECT_EQ(config->Escala_Rejilla_Grados.Valor(), 0.5);
  EXPECT_TRUE(config->Pinta_Rejilla_Grados.Valor());
}

// ---- folders

TEST_F(PaginasMapas, FolderRowsFollowTheEditionWithoutGapsAndOneSetAfterReloading) {
  // The folder keys each edition must show, in order. Editions 1 and 4 leave some out and the rows
  // below must close up.
  struct Caso {
    int edicion;
    std::vector<std::string> claves;
  };
  const Caso casos[] = {
      {0, {"Vuelos", "Vuelos_moving_map", "Balizas", "Rutas", "Compes", "Relieves", "Race", "Perfiles", "Fotos"}},
      {1, {"Vuelos", "Vuelos_moving_map", "Balizas", "Rutas", "Relieves", "Perfiles", "Fotos"}},
      {4, {"Vuelos", "Vuelos_moving_map", "Balizas", "Rutas", "Perfiles", "Fotos"}},
  };
  TFrame_Opciones_Carpetas p;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.edicion);
    config->TipoPrograma.Set_Valor(c.edicion);
    p.Carga();
    // The second load must replace the rows of the first. No events run in between, so rows merely
    // marked for later deletion would still be among the children and the count below would
    // double.
    p.Carga();
    ASSERT_EQ(p.Filas().size(), c.claves.size());
    int edits = 0;
    for (QObject* o : p.children())
      if (o->objectName().startsWith("aaa")) ++edits;
    // Three widgets for each folder: label, edit and button.
    EXPECT_EQ(edits, int(3 * c.claves.size()));
    int y = 0;
    for (size_t i = 0; i < c.claves.size(); ++i) {
      const auto& f = p.Filas()[i];
      EXPECT_EQ(std::string(f.Variable->Clave().Texto()), c.claves[i]);
      EXPECT_EQ(f.Label->geometry(), QRect(8, y + 46, 146, 13));
      EXPECT_EQ(f.Edit->geometry(), QRect(160, y + 40, 265, 21));
      EXPECT_EQ(f.Button->geometry(), QRect(432, y + 40, 25, 21));
      EXPECT_EQ(f.Label->objectName(), QString("aaaLabelX%1").arg(i));
      // Rows are 24 pixels apart, with 8 more after the second one, so the edits stand at 40, 64,
      // 96, 120 and so on. Names and positions follow the visible index: in edition 1, without
      // Compes, Relieves is row 4 and not 5.
      y += i == 1 ? 32 : 24;
    }
  }
}

TEST_F(PaginasMapas, AChosenFolderWritesEveryRowAtOnceAndTheLinkShowsTheMapFolders) {
  // Edition 4 has six rows, so in this test 0 is Vuelos, 2 is Balizas and 5 is Fotos.
  config->TipoPrograma.Set_Valor(4);
  std::string activa;
  const bool ok = Dialogo<TFrame_Opciones_Carpetas>("TFrame_Opciones_Carpetas", [&](TForm_Opciones& f,
                                                                                    TFrame_Opciones_Carpetas& p) {
    // Typed but not applied. The folder chosen for another row below must carry this text to the
    // file as well, which shows that the button applies the page and not just its own row.
    p.Filas()[5].Edit->setText("/typed/photos");
    carpetas_ = {"/chosen/waypoints"};
    p.Filas()[2].Button->click();
    EXPECT_EQ(titulos_, std::vector<std::string>{Idioma_Opciones.Texto(21)});
    EXPECT_EQ(U8(p.Filas()[2].Edit->text()), "/chosen/waypoints");
    EXPECT_EQ(Disco("Directorios", "Balizas"), "/chosen/waypoints");
    EXPECT_EQ(Disco("Directorios", "Fotos"), "/typed/photos");
    // A cancelled chooser writes nothing.
    p.Filas()[0].Edit->setText("/not/stored");
    // The queue was used up by the first chooser, so this click meets a cancel. The typed text
    // stays in the edit, and the final Cancel drops it.
    p.Filas()[0].Button->click();
    EXPECT_EQ(Disco("Directorios", "Vuelos"), ".");
    p.LabelCarpetasMapasClick();
    // Runs whatever the link has queued before the active page is read.
    QCoreApplication::processEvents();
    activa = f.Clase_Activa();
    f.BotonCancel->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(activa, "TFrame_Opciones_Carpetas_Mapas");
  EXPECT_EQ(Disco("Directorios", "Balizas"), "/chosen/waypoints");
  EXPECT_EQ(Disco("Directorios", "Vuelos"), ".");
}

// ---- map folders

TEST_F(PaginasMapas, ScanIntervalBySpan) {
  struct Caso {
    double segundos;
    int indice;
  };
  // The values sit on both sides of each limit: up to half a day (43199 s) is item 0, up to three
  // days (259199 s) item 1, up to ten days (863999 s) item 2, and from 864000 s on item 3.
  const Caso casos[] = {{0, 0},          {1, 0},          {43199, 0},  {43200, 1},        {2 * 86400.0, 1},
                        {259199, 1},     {259200, 2},     {863999, 2}, {864000, 3},       {22896000, 3}};
  for (const Caso& c : casos) EXPECT_EQ(TFrame_Opciones_Carpetas_Mapas::Indice_Intervalo(c.segundos), c.indice) << c.segundos;
  // What each item stores: one second, one day, seven days and 265 days. Each of these falls
  // within its own band above, so a stored choice shows as the same item when loaded again.
  const double spans[] = {1, 86400, 604800, 22896000};
  TFrame_Opciones_Carpetas_Mapas p(nullptr, nullptr);
  config->Scan_forMaps_Interval.Set_Valor(TDifTemps(2 * 86400.0));
  p.Carga();
  EXPECT_EQ(p.ComboBoxScan->currentIndex(), 1);
  for (int i = 0; i < 4; ++i) {
    p.ComboBoxScan->setCurrentIndex(i);
    emit p.ComboBoxScan->activated(i);
    // Rebuilt from the file each time, so the check covers the text written and its reading back,
    // not just the value in memory. The page stays alive and writes the next choice to the new
    // configuration.
    Relee();
    EXPECT_EQ(config->Scan_forMaps_Interval.Get_Valor().Segundos(), spans[i]) << i;
  }
}

TEST_F(PaginasMapas, MapFolderButtonsWriteAtOnceKeepTheLastFolderAndScanOnApply) {
  // Gives the frames' folder a value, so that its clearing by the first change of the list can be
  // seen.
  config->Dir_Mapas_Marcos.Set_Valor("/frames");
  TFrame_Opciones_Carpetas_Mapas p(nullptr, nullptr);
  p.Carga();
  // With no folder, one empty row.
  EXPECT_EQ(p.StringGridDirsMapas->rowCount(), 1);
  EXPECT_FALSE(p.Pendiente_Explorar());
  carpetas_ = {"/m/one", "/m/two"};
  p.ButtonAnyadirDirMapa->click();
  // The first folder takes the empty row instead of adding one, so no separator comes before it.
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/one");
  EXPECT_EQ(Disco("Directorios", "Dir_Mapas_Marcos"), "");
  EXPECT_TRUE(p.Pendiente_Explorar());
  p.ButtonAnyadirDirMapa->click();
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/one;/m/two");
  EXPECT_EQ(p.StringGridDirsMapas->rowCount(), 2);
  EXPECT_EQ(U8(p.StringGridDirsMapas->item(1, 0)->text()), "2");
  // Modify the first.
  p.StringGridDirsMapas->setCurrentCell(0, 1);
  carpetas_ = {"/m/uno"};
  p.ButtonExplorarMapas->click();
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/uno;/m/two");
  // Remove down to one; the last stays.
  p.ButtonEliminarDirMapa->click();
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/two");
  p.StringGridDirsMapas->setCurrentCell(0, 1);
  p.ButtonEliminarDirMapa->click();
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/two");
  // Changing the list leaves a scan pending but starts none.
  EXPECT_EQ(exploraciones_, 0);
  // Scan now clears the flag; apply then scans nothing.
  p.BotScanAhora->click();
  EXPECT_EQ(exploraciones_, 1);
  EXPECT_FALSE(p.Pendiente_Explorar());
  p.Aplica();
  EXPECT_EQ(exploraciones_, 1);
  // A typed path is taken on apply and scanned.
  p.StringGridDirsMapas->item(0, 1)->setText("/m/typed");
  p.Aplica();
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/typed");
  EXPECT_EQ(exploraciones_, 2);
}

// The folder buttons write at once, so Cancel does not take the folder back; what it does skip is
// the scan, which belongs to apply.
TEST_F(PaginasMapas, AFolderAddedThenCancelledIsKeptAndNothingScanned) {
  const bool ok = Dialogo<TFrame_Opciones_Carpetas_Mapas>(
      "TFrame_Opciones_Carpetas_Mapas", [&](TForm_Opciones& f, TFrame_Opciones_Carpetas_Mapas& p) {
        carpetas_ = {"/m/added"};
        p.ButtonAnyadirDirMapa->click();
        f.BotonCancel->click();
      });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/added");
  EXPECT_EQ(exploraciones_, 0);
  // The same with OK scans once.
  Dialogo<TFrame_Opciones_Carpetas_Mapas>("TFrame_Opciones_Carpetas_Mapas",
                                          [&](TForm_Opciones& f, TFrame_Opciones_Carpetas_Mapas& p) {
                                            carpetas_ = {"/m/second"};
                                            p.ButtonAnyadirDirMapa->click();
                                            f.BotonOk->click();
                                          });
  EXPECT_EQ(Disco("Directorios", "Maps2"), "/m/added;/m/second");
  // The counter runs over both dialogs. A total of 1 shows that the cancelled one added nothing
  // and that OK scanned a single time.
  EXPECT_EQ(exploraciones_, 1);
}

// ---- maps

TEST_F(PaginasMapas, OpeningTheMapPageSwitchesCalibrationOffEvenWhenCancelled) {
  // Set to true first, as the test would prove nothing if calibration points were already off.
  config->Pintar_Calibracion.Set_Valor(true);
  config->use_cache_webmaps.Set_Valor(true);
  const bool ok = Dialogo<TFrame_Opciones_Mapa>("TFrame_Opciones_Mapa", [&](TForm_Opciones& f, TFrame_Opciones_Mapa& p) {
    EXPECT_TRUE(p.LabeledEditPathCacheWebMaps->isEnabled());
    // Typed before the box is clicked. The click writes its own key and leaves the rest of the
    // page alone, so after Cancel the size is still 100; the scroll box of the 2D view, in
    // contrast, applies its whole page.
    p.LabeledEditSizeCacheWebMaps->setText("999");
    p.CheckBoxCachear->click();
    EXPECT_FALSE(p.LabeledEditPathCacheWebMaps->isEnabled());
    EXPECT_FALSE(p.LabeledEditSizeCacheWebMaps->isEnabled());
    f.BotonCancel->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Disco("Mapa", "Pintar_Calibracion"), "0");
  EXPECT_EQ(Disco("Directorios", "use_cache_webmaps"), "0");
  EXPECT_EQ(Disco("Directorios", "MaxCacheWebMaps"), "100");
  // Disabled edits are still applied on OK.
  Dialogo<TFrame_Opciones_Mapa>("TFrame_Opciones_Mapa", [&](TForm_Opciones& f, TFrame_Opciones_Mapa& p) {
    // The cache was left off by the first dialog, so this edit is disabled now. setText works on a
    // disabled edit and OK must still store it.
    p.LabeledEditSizeCacheWebMaps->setText("999");
    f.BotonOk->click();
  });
  EXPECT_EQ(Disco("Directorios", "MaxCacheWebMaps"), "999");
}

TEST_F(PaginasMapas, MapNumbersTakeTheLeadingWholeNumberAndNoNegativeMemory) {
  struct Caso {
    const char* maximo;
    const char* memoria;
    int num_max, megas;
  };
  // Leading blanks are skipped, reading stops at the first character that is not a digit, and no
  // number gives 0: " 12" is 12 and "1024Mb" is 1024. Just the memory is raised to 0 when
  // negative; a maximum of -3 is stored as it is.
  const Caso casos[] = {{"5abc", "64", 5, 64}, {"abc", "x", 0, 0}, {"-3", "-200", -3, 0}, {" 12", "1024Mb", 12, 1024}};
  TFrame_Opciones_Mapa p;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.maximo);
    // Loaded again in each round, so the page starts from the stored values and not from the texts
    // of the case before.
    p.Carga();
    p.EditMaxMapas2D->setText(c.maximo);
    p.EditMemoriaMaximaMapas->setText(c.memoria);
    p.Aplica();
    EXPECT_EQ(Disco("Mapa", "Num_Max_Mapas"), std::to_string(c.num_max));
    EXPECT_EQ(Disco("Mapa", "Maximum_MegaRAM_for_Maps"), std::to_string(c.megas));
  }
}

// ---- grid

TEST_F(PaginasMapas, GridSpacingsLoadAsTheirItems) {
  struct Caso {
    double utm, grados;
    const char *item_utm, *item_grados;
  };
  const std::string g = Idioma_DorodEDE.Texto(97);
  const std::string sin = Idioma_Opciones.Texto(20);
  // Kept in named strings because the table holds bare pointers into them; temporaries would be
  // gone by the time the loop reads them.
  const std::string uno = "1" + g, treinta = "30" + g;
  // Spacings are in kilometres and in degrees: 0.25 is 15' and 0.1 is 6'. A value near an item
  // selects it, as 1.005 does for one degree, while values far from all of them, such as 0.3 km or
  // 4 degrees, show the item for no grid.
  const Caso casos[] = {
      {0.5, 0.25, "500 m", "15'"},     {25.0, 1.0, "25 Km", uno.c_str()}, {0.3, 4.0, sin.c_str(), sin.c_str()},
      {0.0, 0.0, sin.c_str(), sin.c_str()}, {1.0, 30.0, "1 Km", treinta.c_str()}, {0.001, 1.0 / 60, "1 m", "1'"},
      {0.02, 0.1, "20 m", "6'"},       {50, 1.005, "50 Km", uno.c_str()}, {0.0005, 0.75, sin.c_str(), sin.c_str()},
  };
  TFrame_Opciones_Cuadricula p(nullptr, nullptr);
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.utm) + " " + std::to_string(c.grados));
    config->Escala_Rejilla_UTM.Set_Valor(c.utm);
    config->Escala_Rejilla_Grados.Set_Valor(c.grados);
    p.Carga();
    // Counted after each load, so a Carga that added its items to the old ones would show here
    // from the second case on.
    EXPECT_EQ(p.ComboBoxRejilla_UTM->count(), 16);
    EXPECT_EQ(p.ComboBoxRejilla_Grados->count(), 19);
    EXPECT_EQ(U8(p.ComboBoxRejilla_UTM->currentText()), c.item_utm);
    EXPECT_EQ(U8(p.ComboBoxRejilla_Grados->currentText()), c.item_grados);
  }
  // Loading writes and repaints nothing; 0.3 then applies as no grid.
  config->Escala_Rejilla_UTM.Set_Valor(0.3);
  config->Pinta_Rejilla_UTM.Set_Valor(true);
  p.Carga();
  EXPECT_EQ(repintados_, 0);
  // The odd spacing stays in the file for as long as the page is merely open; it is apply that
  // replaces it with what the list shows, and the flag goes off with it.
  EXPECT_EQ(Disco("Mapa", "Escala_Rejilla_UTM"), "0.300000");
  p.Aplica();
  EXPECT_EQ(Disco("Mapa", "Escala_Rejilla_UTM"), "0.000000");
  EXPECT_EQ(Disco("Mapa", "Pinta_Rejilla_UTM"), "0");
}

TEST_F(PaginasMapas, EveryGridItemStoresItsSpacingAndRepaints) {
  TFrame_Opciones_Cuadricula p(nullptr, nullptr);
  p.Carga();
  // The spacings in list order. Item 0 is no grid in both lists, and the others go from the widest
  // to the narrowest.
  const double km[16] = {0, 50, 25, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001};
  const double grados[19] = {0,  30, 20, 15, 12, 10, 9, 6, 5, 3, 2, 1, 0.5, 0.25, 10.0 / 60, 0.1, 5.0 / 60,
                             2.0 / 60, 1.0 / 60};
  int repintados = 0;
  for (int i = 0; i < 16; ++i) {
    // Sent twice, the first time with the previous item still current, and each signal must
    // repaint even if the spacing ends up the same. The stored value is checked after the second,
    // when index and signal agree.
    emit p.ComboBoxRejilla_UTM->activated(i);
    p.ComboBoxRejilla_UTM->setCurrentIndex(i);
    emit p.ComboBoxRejilla_UTM->activated(i);
    repintados += 2;
    EXPECT_NEAR(config->Escala_Rejilla_UTM.Valor(), km[i], 1e-12) << i;
    EXPECT_EQ(config->Pinta_Rejilla_UTM.Valor(), i != 0);
  }
  for (int i = 0; i < 19; ++i) {
    p.ComboBoxRejilla_Grados->setCurrentIndex(i);
    emit p.ComboBoxRejilla_Grados->activated(i);
    ++repintados;
    EXPECT_NEAR(config->Escala_Rejilla_Grados.Valor(), grados[i], 1e-12) << i;
    EXPECT_EQ(config->Pinta_Rejilla_Grados.Valor(), i != 0);
  }
  p.CheckLabelsCuadProy->click();
  p.CheckBoxLabelsCuadGrados->click();
  repintados += 2;
  // An exact count: one repaint for each signal and each label box, and none from loading the
  // page.
  EXPECT_EQ(repintados_, repintados);
  // A colour chosen once the page was applied repaints at once.
  p.Frame_Boton_Color_Grad_UTM->Elige_Item_Menu(3);
  EXPECT_EQ(repintados_, repintados + 1);
  EXPECT_EQ(Disco("Colores", "Color_Malla_UTM"), std::to_string(p.Frame_Boton_Color_Grad_UTM->Color()));
}

TEST_F(PaginasMapas, AGridColourChosenFirstIsStoredByOk) {
  uint32_t color = 0;
  Dialogo<TFrame_Opciones_Cuadricula>("TFrame_Opciones_Cuadricula",
                                      [&](TForm_Opciones& f, TFrame_Opciones_Cuadricula& p) {
                                        // The counterpart of the test above: nothing has applied
                                        // this page yet, so the chosen colour waits in the button,
                                        // with the file and the screen as they were, until OK.
                                        p.Frame_Boton_Color_Grad_Grados->Elige_Item_Menu(2);
                                        color = p.Frame_Boton_Color_Grad_Grados->Color();
                                        EXPECT_EQ(Disco("Colores", "Color_Malla_Grados"), "9868950");
                                        EXPECT_EQ(repintados_, 0);
                                        f.BotonOk->click();
                                      });
  EXPECT_NE(color, 9868950u);
  EXPECT_EQ(Disco("Colores", "Color_Malla_Grados"), std::to_string(color));
}

// ---- 2D and 3D view

TEST_F(PaginasMapas, ScrollBarsAndBackgroundApplyAtOnceTheOtherBoxesOnOk) {
  const bool ok = Dialogo<TFrame_Opciones_Vista_2D>("TFrame_Opciones_Vista_2D", [&](TForm_Opciones& f,
                                                                                    TFrame_Opciones_Vista_2D& p) {
    // Changed first and left unapplied, so that the click on the scroll box can be seen to store
    // it with the rest of the page.
    p.CheckBoxIdentificacion->click();
    p.CheckBoxScrolls->click();
    EXPECT_EQ(avisos_, 1);
    EXPECT_EQ(Disco("Vistas", "View_Scrolls"), "0");
    p.Frame_Boton_Color_Fondo->Elige_Item_Menu(1);
    EXPECT_EQ(repintados_, 1);
    EXPECT_EQ(Disco("Colores", "Color_Fondo_Mapa"), std::to_string(p.Frame_Boton_Color_Fondo->Color()));
    f.BotonCancel->click();
  });
  EXPECT_FALSE(ok);
  Relee();
  EXPECT_FALSE(config->View_Scrolls.Valor());
  // Checked by the scroll box's apply, then cancelled: the hints box is what
  // the whole-page apply wrote.
  EXPECT_FALSE(config->Ver_Hints_Mapa.Valor());
  EXPECT_TRUE(config->Use_Cursor_Arrows.Valor());
  // The 3D page: an empty page titled "3D".
  TFrame_Opciones_Vista_3D tres;
  DString titulo;
  tres.Titulo(titulo);
  EXPECT_EQ(titulo, "3D");
  EXPECT_TRUE(tres.findChildren<QWidget*>().isEmpty());
}

// ---- coordinates

TEST_F(PaginasMapas, TheDatumListHasTheRecentOnesThenASeparatorThenAllSorted) {
  TFrame_Opciones_Coords p;
  p.Carga();
  // No recent datum: no separator.
  EXPECT_EQ(p.ComboDatum->findText("-----------"), -1);
  // With no recent datum the list holds each datum once and nothing else; a separator or a
  // repeated name would raise the count.
  EXPECT_EQ(p.ComboDatum->count(), Lista_Datums.Num_Datums());
  // Compared as UTF-8 bytes. Equal neighbours are allowed, because two datums may share a name.
  for (int i = 1; i < p.ComboDatum->count(); ++i)
    EXPECT_LE(U8(p.ComboDatum->itemText(i - 1)), U8(p.ComboDatum->itemText(i)));
  EXPECT_EQ(U8(p.ComboDatum->currentText()), Lista_Datums.Datum(0).Nombre.Texto());
  // A datum chosen and applied comes first, above the separator.
  p.ComboDatum->setCurrentIndex(p.ComboDatum->findText("European 1950"));
  p.Aplica();
  EXPECT_EQ(config->Datum.Valor(), test::Indice("European 1950"));
  p.Carga();
  EXPECT_EQ(U8(p.ComboDatum->itemText(0)), "European 1950");
  EXPECT_EQ(U8(p.ComboDatum->itemText(1)), "-----------");
  EXPECT_EQ(p.ComboDatum->currentIndex(), 0);
  // The separator stores nothing.
  p.ComboDatum->setCurrentIndex(1);
  p.Aplica();
  EXPECT_EQ(config->Datum.Valor(), test::Indice("European 1950"));
}

TEST_F(PaginasMapas, ASystemChangeShowsItsFormatAndProposesItsDatumStoredOnlyOnOk) {
  // A projection bound to a datum other than the current one.
  int id = -1, datum = -1;
  // Stops at the first predefined projection with a datum of its own. Datum 0 is the one the fresh
  // configuration has, so it must be above 0 for the proposal to be a visible change.
  for (int i = 0; i < Lista_Proyecciones.Num_Elems() && id < 0; ++i) {
    const TProyeccionVirtual* v = Lista_Proyecciones.Busca_Id(Lista_Proyecciones.Numero(i));
    if (Lista_Proyecciones.Es_Predefinida(i) && v && v->Datum > 0 && Lista_Datums.Es_Indice(v->Datum)) {
      id = Lista_Proyecciones.Numero(i);
      datum = v->Datum;
    }
  }
  // Fails both when no such projection was found (-1) and for system 1, whose format list is the
  // one shown at the start.
  ASSERT_GT(id, 1);
  const bool ok = Dialogo<TFrame_Opciones_Coords>("TFrame_Opciones_Coords", [&](TForm_Opciones& f,
                                                                                TFrame_Opciones_Coords& p) {
    EXPECT_FALSE(p.ComboBoxGradosMins->isHidden());
    EXPECT_TRUE(p.ComboBoxPrecisionProy->isHidden());
    // The items carry the projection number as their data, so the index is found by number and not
    // by position.
    const int i = p.ComboBoxSistCoords->findData(id);
    p.ComboBoxSistCoords->setCurrentIndex(i);
    emit p.ComboBoxSistCoords->activated(i);
    EXPECT_TRUE(p.ComboBoxGradosMins->isHidden());
    EXPECT_FALSE(p.ComboBoxPrecisionProy->isHidden());
    EXPECT_EQ(U8(p.ComboDatum->currentText()), Lista_Datums.Datum(datum).Nombre.Texto());
    f.BotonCancel->click();
  });
  EXPECT_FALSE(ok);
  // The two keys part here: the system was written when chosen and survives Cancel, while the
  // datum was just proposed in the list and stays at 0.
  EXPECT_EQ(Disco("Coordenadas", "Sistema"), std::to_string(id));
  EXPECT_EQ(Disco("Coordenadas", "Datum"), "0");
  // An unknown system selects nothing and shows the precision list; 5 loads as "m".
  config->Sistema.Set_Valor(99999);
  config->Precision_Display.Set_Valor(5);
  TFrame_Opciones_Coords p;
  p.Carga();
  EXPECT_EQ(p.ComboBoxSistCoords->currentIndex(), -1);
  EXPECT_FALSE(p.ComboBoxPrecisionProy->isHidden());
  EXPECT_EQ(U8(p.ComboBoxPrecisionProy->currentText()), "m");
  // The datum editor opens from the page.
  int editados = 0;
  // TearDown does not restore this hook, so the test keeps the real editor and puts it back
  // itself.
  auto editor = TFrame_Opciones_Coords::Edita_Datums;
  TFrame_Opciones_Coords::Edita_Datums = [&](QWidget* owner) {
    EXPECT_EQ(owner, &p);
    ++editados;
  };
  p.BotonEditDatums->click();
  TFrame_Opciones_Coords::Edita_Datums = editor;
  EXPECT_EQ(editados, 1);
}

// ---- international

TEST_F(PaginasMapas, UnitItemsStoreTheirCodeAboveTheBase) {
  struct Caso {
    const char* combo;
    int item;
    const char* clave;
    const char* escrito;
  };
  // The position in a list is not the code: in the distance list item 0 stores 1, item 1 stores 2
  // and item 3 stores 0. The cases choose by position, so they fix the order of the items as well
  // as the codes.
  const Caso casos[] = {
      {"ComboBoxDistancia", 1, "Unidad_Distancia", "2"},   {"ComboBoxDistancia", 3, "Unidad_Distancia", "0"},
      {"ComboBoxDistancia", 0, "Unidad_Distancia", "1"},   {"ComboBoxDistancia", 4, "Unidad_Distancia", "4"},
      {"ComboBoxAlturas", 2, "Unidad_Alturas", "5"},       {"ComboBoxVelocidad", 0, "Unidad_Velocidad", "1"},
      {"ComboBoxVario", 0, "Unidad_Vario", "0"},           {"ComboBoxVario", 3, "Unidad_Vario", "6"},
      {"ComboBoxTemperatura", 2, "Unidad_Temperatura", "2"}, {"ComboBoxAcel", 1, "Unidad_Aceleracion", "1"},
      {"ComboBoxAnillo", 3, "Unidad_Anillo", "0"},         {"ComboBoxEscalas", 1, "Unidad_Escala_Mapa", "1"},
      {"ComboBoxAreas", 2, "Unidad_Area", "2"},            {"ComboBoxEnergia", 5, "Unidad_Energia", "5"},
  };
  TFrame_Opciones_Internacional p(nullptr, nullptr);
  p.Carga();
  // Each key -1: the quantity's default unit shows.
  EXPECT_EQ(U8(p.ComboBoxDistancia->currentText()), Unidades.Nombre_Unidad(11, true));
  EXPECT_EQ(U8(p.ComboBoxAnillo->currentText()), Unidades.Nombre_Unidad(10, true));
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.combo) + " " + std::to_string(c.item));
    // Found by object name, so renaming a list in the page breaks the test here and not in the
    // comparison.
    auto* combo = p.findChild<QComboBox*>(c.combo);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(c.item);
    emit combo->activated(c.item);
    EXPECT_EQ(Disco("Units", c.clave), c.escrito);
  }
}

TEST_F(PaginasMapas, ALanguageChangeSetsTheFlagAtOnceAndSwitchesOnOkOnlyWhenDifferent) {
  // The language file in the program folder for the switch.
  test::Temp_Dir programa;
  std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                             programa.File("idioma.def"));
  const std::string anterior = plat::Program_Folder();
  // The program folder is global. It points at the temporary copy for the length of the test and
  // goes back at the end.
  plat::Set_Program_Folder(programa.Path());
  config->num_idioma.Set_Valor(0);
  uint8_t flag = 0;
  // The page raises this flag through the pointer as soon as a language is chosen, before any
  // apply, so the variable must outlive the page.
  TFrame_Opciones_Internacional p(nullptr, &flag);
  p.Carga();
  ASSERT_GE(p.ComboBoxIdiomas->count(), 2);
  EXPECT_EQ(U8(p.ComboBoxIdiomas->itemText(0)), "English");
  EXPECT_EQ(p.ComboBoxIdiomas->currentIndex(), 0);
  // The same language: the flag, but nothing switched.
  emit p.ComboBoxIdiomas->activated(0);
  EXPECT_EQ(flag, 1);
  p.Aplica();
  EXPECT_EQ(Disco("General", "num_idioma"), "0");
  EXPECT_STREQ(Idioma_Opciones.Texto(14), "International");
  // Cleared so that the next choice has to raise it again.
  flag = 0;
  p.ComboBoxIdiomas->setCurrentIndex(1);
  emit p.ComboBoxIdiomas->activated(1);
  EXPECT_EQ(flag, 1);
  // Between the choice and apply just the flag has changed; the key still holds the old language.
  EXPECT_EQ(Disco("General", "num_idioma"), "0");
  p.Aplica();
  EXPECT_EQ(Disco("General", "num_idioma"), "1");
  EXPECT_STREQ(Idioma_Opciones.Texto(14), "Internacional");
  // The texts are global, and other tests compare them in English. The language goes back first,
  // while the program folder still holds the copied idioma.def.
  Idioma_Def_GPS.Cambia_Idioma(0);
  plat::Set_Program_Folder(anterior);
  EXPECT_STREQ(Idioma_Opciones.Texto(14), "International");
}

// ---- navigation

TEST_F(PaginasMapas, TheRadiusShowsInTheRingUnitAndGoesBackInMetres) {
  struct Caso {
    int anillo;  // [Units] Unidad_Anillo
    double metros;
    const char* tecleado;  // "" keeps what was shown
    double esperado;       // metres; <0: the shown value back, within its decimals
  };
  // The first four cases apply the shown text untouched under several ring units. The others type
  // a text: reading stops at the comma, so "1,5" gives 1, and a text without a number or a
  // negative one gives 0.
  const Caso casos[] = {
      {4, 400, "", -1}, {-1, 400, "", -1}, {1, 400, "", -1}, {2, 1234.5, "", -1},
      {0, 400, "1,5", 1}, {0, 400, "250", 250}, {0, 400, "abc", 0}, {0, 400, "-50", 0},
  };
  TFrame_Opciones_Navegacion p;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.anillo) + " " + c.tecleado);
    config->Unidad_Anillo.Set_Valor(c.anillo);
    config->Radio_Default_Balizas_Ruta.Set_Valor(c.metros);
    p.Carga();
    // Asked after the ring unit is set, as the answer follows that setting. The page must remember
    // the same unit until apply.
    const int unidad = Unidades.Unidad_Usuario(8);
    EXPECT_EQ(p.Unidad_Mostrada(), unidad);
    EXPECT_EQ(U8(p.LabelM->text()), Unidades.Nombre_Unidad_Usuario(8));
    EXPECT_EQ(U8(p.EditRadioEntradaBaliza->text()),
              U8(QString::number(Unidades.A_Unidad_Usuario(c.metros, 8), 'f', Unidades.Decimales_Usuario(8))));
    if (*c.tecleado) p.EditRadioEntradaBaliza->setText(c.tecleado);
    p.Aplica();
    if (c.esperado < 0) {
      // The shown text is rounded to the unit's decimals, so the value may come back off by half
      // of the last digit. With two decimals the step is 0.01 and the allowance 0.005 of that
      // unit, turned into the stored unit.
      const double paso = std::pow(10.0, -Unidades.Decimales_Usuario(8));
      EXPECT_NEAR(config->Radio_Default_Balizas_Ruta.Valor(), c.metros,
                  Unidades.De_Unidad_Usuario(paso, 8, unidad) / 2 + 1e-9);
    } else {
      EXPECT_NEAR(config->Radio_Default_Balizas_Ruta.Valor(), Unidades.De_Unidad_Usuario(c.esperado, 8, unidad),
                  1e-9);
    }
  }
  // The method is written at once; the sound file on apply.
  config->Unidad_Anillo.Set_Valor(-1);
  p.Carga();
  p.Metodos[0]->click();
  EXPECT_EQ(Disco("Rutas", "Algoritmo_Rutas"), "0");
  // Like the datum editor, this chooser is outside what TearDown restores, so it is swapped for
  // the one click and put back right after.
  auto sonido = TFrame_Opciones_Navegacion::Pide_Sonido;
  TFrame_Opciones_Navegacion::Pide_Sonido = [](QWidget*, const char*, DString& f) {
    f = "/snd/alarm.wav";
    return true;
  };
  p.ButtonExplorar->click();
  TFrame_Opciones_Navegacion::Pide_Sonido = sonido;
  EXPECT_EQ(U8(p.EditNomSonido->text()), "/snd/alarm.wav");
  // The chosen path is in the edit but not yet in the file; unlike the folder buttons, this one
  // does not apply its page.
  EXPECT_EQ(Disco("TiempoReal", "Nombre_Fitx_Alarma"), "");
  p.Aplica();
  EXPECT_EQ(Disco("TiempoReal", "Nombre_Fitx_Alarma"), "/snd/alarm.wav");
}

// ---- the dialog

TEST_F(PaginasMapas, TheDialogShowsThePagesInTheirTreeWithTheirTitles) {
  std::vector<std::string> clases, titulos;
  std::vector<std::string> padres;
  // Names a folder for pictures of each page. When the variable is not set the pointer is null and
  // no picture is taken.
  const char* salida = std::getenv("SENDERIX_CAPTURAS");
  Dialogo<QWidget>("TFrame_Opciones_Mapa", [&](TForm_Opciones& f, QWidget&) {
    // No page makes the dialog larger than its own size; only the tree's
    // titles may widen it, by what they need beyond the designed page area.
    const int ancho = std::max(TForm_Opciones::kAncho_Diseno, f.Ancho_Arbol() + f.SplitterOpciones->handleWidth() +
                                                                  TForm_Opciones::kAncho_Paginas);
    EXPECT_EQ(f.size(), QSize(ancho, 363));
    EXPECT_LE(ancho, 639 + 40) << "short titles, a little wider at most";
    EXPECT_LE(f.minimumSizeHint().width(), 639);
    EXPECT_LE(f.minimumSizeHint().height(), 363);
    for (int i = 0; i < f.Num_Paginas(); ++i) {
      clases.push_back(f.Clase_Pagina(i));
      // A page is tied to its tree node through its leaf. A missing node gives an empty title and
      // a top-level one an empty parent, so the three lists keep one entry for each page and the
      // same index.
      QTreeWidgetItem* nodo = f.Busca_Nodo_Pagina(f.Hoja(i));
      titulos.push_back(nodo ? U8(nodo->text(0)) : "");
      padres.push_back(nodo && nodo->parent() ? U8(nodo->parent()->text(0)) : "");
      if (salida) {
        // This comes after the size checks and runs just when pictures are wanted, so the fixed
        // size set here cannot affect them. Events are run before the grab so that the page is
        // laid out and painted.
        f.Selecciona_Pagina(f.Clase_Pagina(i).c_str());
        f.resize(639, 363);
        QCoreApplication::processEvents();
        f.grab().save(QString::fromStdString(std::string(salida) + "/" + f.Clase_Pagina(i) + ".png"));
      }
    }
    f.BotonCancel->click();
  });
  EXPECT_EQ(clases, (std::vector<std::string>{"TFrame_Opciones_Mapa", "TFrame_Opciones_Carpetas_Mapas",
                                              "TFrame_Opciones_Vista_2D", "TFrame_Opciones_Cuadricula",
                                              "TFrame_Opciones_Vista_3D", "TFrame_Opciones_Coords",
                                              "TFrame_Opciones_Carpetas", "TFrame_Opciones_Navegacion",
                                              "TFrame_Opciones_Internacional"}));
  EXPECT_EQ(titulos, (std::vector<std::string>{"Maps", "Map folders:", "2D view", "Grid", "3D", "Coordinates",
                                              "Folders", "Navigation", "International"}));
  // Index 1 is the map folders page and 3 the grid, by the order checked above: each hangs from
  // the page it details, while its place in the list is that of its registration.
  EXPECT_EQ(padres[1], "Maps");
  EXPECT_EQ(padres[3], "2D view");
}

}  // namespace
