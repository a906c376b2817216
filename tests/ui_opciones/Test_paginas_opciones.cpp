// The waypoints, defaults and general pages over a fresh gps.ini, alone and
// inside the options dialog: what each control loads, what it writes at once,
// what waits for OK and what Cancel leaves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>
#include <string>

#include "Campos.h"
#include "Color_ig.h"
#include "Config_util.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Unit_form_opciones.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_opciones_defecto.h"
#include "Unit_frame_opciones_generales.h"
#include "Unit_frame_opciones_waypoints.h"

namespace {

// Fixture for the three pages: a test gets its own gps.ini in a temporary folder, the global
// config pointing at it, and a page register holding just these three classes. The hooks and
// globals it replaces outlive a test, so TearDown puts them back.
class Paginas : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    fichero_ = dir_.File("gps.ini");
    cfg_ = test::Config_Nueva(fichero_);
    config = cfg_.get();
    // The register is emptied first so that pages left by an earlier test do not turn up in the
    // dialog; the last test expects exactly three. Registration runs waypoints, defaults, general,
    // yet the dialog lists them the other way round, so their order does not come from here.
    Olvida_Paginas_Opciones();
    TFrame_Opciones_Waypoints::Registra();
    TFrame_Opciones_Defecto::Registra();
    TFrame_Opciones_Generales::Registra();
  }
  void TearDown() override {
    // The hook holds references to locals of the test that set it, so it must be gone before
    // another test shows a dialog.
    TForm_Opciones::Al_Mostrar = nullptr;
    TFrame_Opciones_Waypoints::Pide_Fuente = fuente_;
    Olvida_Paginas_Opciones();
    // The global goes back to its former value before the object is destroyed, so that it does not
    // point at freed memory in between.
    config = anterior_;
    cfg_.reset();
  }
  // The gps.ini line of a key ("" when missing).
  std::string Linea(const char* clave) const {
    const std::string texto = test::Read_File(fichero_);
    // The leading newline ties the match to the start of a line, so that "Fuente" does not match
    // inside a longer key ending in the same letters. A key on the very first line of the file
    // would not be found.
    const std::string buscado = std::string("\n") + clave + "=";
    const size_t i = texto.find(buscado);
    if (i == std::string::npos) return "";
    // With "[A]\nFuente=x\n" i is 3 and fin is 12, which gives substr(4, 8), "Fuente=x". On a last
    // line without a newline fin is npos; the length is then huge and substr stops at the end of
    // the text.
    const size_t fin = texto.find('\n', i + 1);
    return texto.substr(i + 1, fin - i - 1);
  }
  // The full dialog with `accion` done on the page of that class.
  template <class P>
  bool Dialogo(const char* clase, const std::function<void(TForm_Opciones&, P&)>& accion) {
    TForm_Opciones d;
    // The hook runs once the dialog is up and does the user's part. The action has to end by
    // pressing OK or Cancel, since that is what lets Ejecuta_Completo return. P must be the class
    // named by `clase`, because the result of the cast is used unchecked. The hook stays set after
    // the return with references to this call's arguments, so a later dialog must set its own
    // first.
    TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
      f.Selecciona_Pagina(clase);
      for (int i = 0; i < f.Num_Paginas(); ++i)
        if (f.Clase_Pagina(i) == clase) accion(f, *dynamic_cast<P*>(f.Pagina(i)));
    };
    // The result tells how the dialog was closed: true after OK, false after Cancel.
    return d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr);
  }

  // Declared first, so destroyed last: the folder is still there when the members that use it go.
  test::Temp_Dir dir_;
  std::string fichero_;
  std::unique_ptr<TConfig> cfg_;
  // Member initialisers run before SetUp, so this and the next member but one line below hold the
  // values from before the test changed the globals.
  TConfig* anterior_ = config;
  std::function<bool(QWidget*, LOGFONT&)> fuente_ = TFrame_Opciones_Waypoints::Pide_Fuente;
};

// ---- waypoints

TEST_F(Paginas, WaypointsLoadTheSymbolSetsAndTheStoredSet) {
  // One page is loaded again for each case. The count of 4 after every load shows that Carga
  // refills the list instead of adding to it.
  TFrame_Opciones_Waypoints p;
  struct Caso {
    const char* sets;
    const char* en_uso;
    int indice;
  };
  // The stored set is the folder of sets plus a subfolder: garmin 0, mlr 1, nautical 2, magellan
  // 3. A separator missing after the folder or left after the set does not matter, and slash and
  // backslash compare as equal. Case does matter: "Garmin" gives -1. So do another parent folder,
  // the bare folder with no set, and an empty folder of sets.
  const Caso casos[] = {
      {"/p/symbols/", "/p/symbols/garmin", 0},
      {"/p/symbols/", "/p/symbols/mlr", 1},
      {"/p/symbols", "/p/symbols/nautical", 2},
      {"/p/symbols/", "/p/symbols/magellan/", 3},
      {"C:\\p\\symbols\\", "C:\\p\\symbols\\nautical", 2},
      {"C:\\p\\symbols\\", "C:/p/symbols/mlr", 1},
      {"/p/symbols/", "/p/symbols/Garmin", -1},
      {"/p/symbols/", "/p/other/garmin", -1},
      {"/p/symbols/", "/p/symbols/", -1},
      {"", "/p/symbols/garmin", -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.sets) + " " + c.en_uso);
    config->IconosBalizas_Tot_2.Set_Valor(c.sets);
    config->IconosBalizas_Combo_2.Set_Valor(c.en_uso);
    p.Carga();
    ASSERT_EQ(p.ComboBoxConjuntoBalizas->count(), 4);
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->itemText(0), "Garmin Symbols");
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->itemText(1), "MLR Symbols");
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->itemText(2), "FishingPlot Symbols");
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->itemText(3), "Magellan");
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->currentIndex(), c.indice);
  }
}

TEST_F(Paginas, WaypointsStoreTheChosenSetWithOneSeparator) {
  // An empty folder of sets falls back to "symbols" under the program folder, so the last case
  // builds its expected paths from this.
  const std::string programa = plat::Program_Folder();
  struct Caso {
    const char* sets;
    int indice;
    std::string sets_tras, en_uso;
  };
  // The set is joined to the folder with exactly one separator: "/p/symbols/" and "/p/symbols"
  // both give "/p/symbols/mlr", and a folder ending in a backslash keeps it. The stored folder
  // itself stays as written, unless it was empty; then the default one is stored too.
  const Caso casos[] = {
      {"/p/symbols/", 2, "/p/symbols/", "/p/symbols/nautical"},
      {"/p/symbols/", 1, "/p/symbols/", "/p/symbols/mlr"},
      {"/p/symbols", 1, "/p/symbols", "/p/symbols/mlr"},
      {"C:\\p\\symbols\\", 1, "C:\\p\\symbols\\", "C:\\p\\symbols\\mlr"},
      {"/p/symbols", 3, "/p/symbols", "/p/symbols/magellan"},
      {"", 0, programa + "/symbols/", programa + "/symbols/garmin"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.sets) + " " + std::to_string(c.indice));
    config->IconosBalizas_Tot_2.Set_Valor(c.sets);
    // This path matches none of the sets, so the list starts at -1 and choosing index 0 is a real
    // change as well.
    config->IconosBalizas_Combo_2.Set_Valor("/elsewhere");
    TFrame_Opciones_Waypoints p;
    p.Carga();
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->currentIndex(), -1);
    p.ComboBoxConjuntoBalizas->setCurrentIndex(c.indice);
    // Setting the index from code stands for the user's pick; the change handler is then called
    // directly, so the result does not hang on which signal the page connects.
    p.ComboBoxConjuntoBalizasChange();
    EXPECT_EQ(config->IconosBalizas_Tot_2.Valor(), c.sets_tras);
    EXPECT_EQ(config->IconosBalizas_Combo_2.Valor(), c.en_uso);
    // Read from the file, not from config: the choice must be on disk already, with no OK
    // involved.
    EXPECT_EQ(Linea("IconosBalizas_Combo_2"), "IconosBalizas_Combo_2=" + c.en_uso);
    // Loading again selects the set.
    TFrame_Opciones_Waypoints otra;
    otra.Carga();
    EXPECT_EQ(otra.ComboBoxConjuntoBalizas->currentIndex(), c.indice);
  }
  // With nothing selected nothing is stored.
  TFrame_Opciones_Waypoints p;
  // The last case left the program's own garmin set stored, so this load selects index 0 and the
  // next line really takes the selection away.
  p.Carga();
  p.ComboBoxConjuntoBalizas->setCurrentIndex(-1);
  const std::string antes = config->IconosBalizas_Combo_2.Valor();
  p.ComboBoxConjuntoBalizasChange();
  EXPECT_EQ(config->IconosBalizas_Combo_2.Valor(), antes);
}

// Two dialogs over the same config. The first is cancelled and shows what had been written by
// then; the second starts from those values and is closed with OK.
TEST_F(Paginas, WaypointsCancelKeepsWhatIsWrittenAtOnceButNotTheSendingMode) {
  config->IconosBalizas_Tot_2.Set_Valor("/p/symbols/");
  config->IconosBalizas_Combo_2.Set_Valor("/p/symbols/garmin");
  EXPECT_EQ(config->Mode_Sending_Names.Valor(), 0);
  EXPECT_EQ(config->Color_Balizas.Valor(), 255);
  EXPECT_FALSE(config->Multiples_WaypointFiles.Valor());
  // Item 3, counted from 0, is 00FF00. Green reads the same with red in the high or the low byte,
  // so the checks below do not depend on the byte order.
  Lee_Paleta_Colores("000000,FFFFFF,FF0000,00FF00,0000FF");
  LOGFONT vista{};
  // Takes the place of the font dialog. It keeps a copy of the font it was offered, to check that
  // the page passes the stored one (Arial in a fresh file), and then answers as if the user had
  // chosen another.
  TFrame_Opciones_Waypoints::Pide_Fuente = [&](QWidget*, LOGFONT& f) {
    vista = f;
    // The whole name is cleared first, so no letters of the former one remain behind the
    // terminator of the new one.
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    std::strcpy(f.lfFaceName, "DejaVu Serif");
    // In a LOGFONT a negative height gives the character height, not the cell height, so the sign
    // has to survive being stored and read back.
    f.lfHeight = -17;
    f.lfWeight = 700;
    return true;
  };
  const bool ok = Dialogo<TFrame_Opciones_Waypoints>("TFrame_Opciones_Waypoints", [](TForm_Opciones& f,
                                                                                     TFrame_Opciones_Waypoints& p) {
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->currentIndex(), 0);
    EXPECT_EQ(p.Modo_Envio(), 0);
    p.ComboBoxConjuntoBalizas->setCurrentIndex(2);
    p.ComboBoxConjuntoBalizasChange();
    QTest::mouseClick(p.BotFuentes, Qt::LeftButton);
    p.CheckBoxMultipleWaypointFiles->click();
    p.BotonColor->Elige_Item_Menu(3);
    // The sending mode is the one change here that waits for OK. The set, the font, the box and
    // the colour before it are stored as they are made.
    p.RadioModo[2]->setChecked(true);
    f.BotonCancel->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_STREQ(vista.lfFaceName, "Arial");
  EXPECT_EQ(config->IconosBalizas_Combo_2.Valor(), std::string("/p/symbols/nautical"));
  LOGFONT f;
  config->Fuente_Balizas.Get_Fuente(f);
  EXPECT_STREQ(f.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(f.lfHeight, -17);
  EXPECT_EQ(f.lfWeight, 700);
  // The member is Fuente_Balizas but its key in the file is "Fuente".
  EXPECT_NE(Linea("Fuente").find("DejaVu Serif"), std::string::npos) << Linea("Fuente");
  EXPECT_TRUE(config->Multiples_WaypointFiles.Valor());
  EXPECT_EQ(config->Color_Balizas.Valor(), 0x00FF00);
  EXPECT_EQ(config->Mode_Sending_Names.Valor(), 0);

  // OK writes the mode; a cancelled font dialog changes nothing.
  TFrame_Opciones_Waypoints::Pide_Fuente = [](QWidget*, LOGFONT& f) {
    f.lfHeight = -40;
    return false;
  };
  EXPECT_TRUE((Dialogo<TFrame_Opciones_Waypoints>("TFrame_Opciones_Waypoints", [](TForm_Opciones& f,
                                                                                  TFrame_Opciones_Waypoints& p) {
    // The values written during the cancelled dialog are what this one loads.
    EXPECT_EQ(p.ComboBoxConjuntoBalizas->currentIndex(), 2);
    EXPECT_TRUE(p.CheckBoxMultipleWaypointFiles->isChecked());
    EXPECT_EQ(p.BotonColor->Color(), 0x00FF00u);
    QTest::mouseClick(p.BotFuentes, Qt::LeftButton);
    p.RadioModo[1]->setChecked(true);
    f.BotonOk->click();
  })));
  EXPECT_EQ(config->Mode_Sending_Names.Valor(), 1);
  EXPECT_EQ(Linea("Mode_Sending_Names"), "Mode_Sending_Names=1");
  config->Fuente_Balizas.Get_Fuente(f);
  EXPECT_EQ(f.lfHeight, -17);
}

// ---- defaults

TEST_F(Paginas, DefaultsWriteEveryFieldOnOkInBothEditions) {
  config->Default_glider_id.Set_Valor("D-1234");
  config->Defecto_Nombre_Piloto.Set_Valor("Ana");
  // With 0 the panel PanelAir is shown and its fields are edited; with 1 it is hidden and they are
  // left alone.
  for (int edicion : {0, 1}) {
    SCOPED_TRACE(edicion);
    config->TipoPrograma.Set_Valor(edicion);
    // Set again in each round, because the first one leaves "Beta" stored.
    config->Defecto_Glider_Type.Set_Valor("Alpha");
    const bool ok = Dialogo<TFrame_Opciones_Defecto>("TFrame_Opciones_Defecto", [&](TForm_Opciones& f,
                                                                                 TFrame_Opciones_Defecto& p) {
      EXPECT_EQ(p.PanelAir->isVisible(), edicion == 0);
      EXPECT_EQ(p.EditNomPilot->text(), "Ana");
      EXPECT_EQ(p.EditGliderID->text(), "D-1234");
      EXPECT_EQ(p.EditGliderType->text(), "Alpha");
      // A cleared field must be stored as empty, not taken as "no change". The spaces around "Col"
      // below must be kept too.
      p.EditNomPilot->clear();
      p.EditDespegue->setText(" Col  ");
      if (edicion == 0) {
        p.EditGliderType->setText("Beta");
        p.EditCompetitionClass->setText("Club");
        p.DateTimePickerBirthdate->setDate(QDate(1980, 2, 29));
      }
      f.BotonOk->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_STREQ(config->Defecto_Nombre_Piloto.Valor(), "");
    // Linea returns "" for a missing key, so this tells a key written with an empty value from one
    // not written.
    EXPECT_EQ(Linea("Defecto_Nombre_Piloto"), "Defecto_Nombre_Piloto=");
    EXPECT_STREQ(config->Defecto_Nombre_Despegue.Valor(), " Col  ");
    EXPECT_STREQ(config->Default_glider_id.Valor(), "D-1234");
    EXPECT_STREQ(config->Defecto_Glider_Type.Valor(), edicion == 0 ? "Beta" : "Alpha");
    // The next round expects to load "Ana", and so does the check after Cancel at the end.
    config->Defecto_Nombre_Piloto.Set_Valor("Ana");
  }
  // The chosen birth date shows again next time; the time of day stays.
  const TTemps fecha = config->Default_Birth_Date.Get_Valor();
  EXPECT_EQ(fecha.Anyo, 1980);
  EXPECT_EQ(fecha.Mes, 2);
  EXPECT_EQ(fecha.Dia, 29);
  EXPECT_STREQ(config->Default_competition_class.Valor(), "Club");
  config->TipoPrograma.Set_Valor(0);
  TFrame_Opciones_Defecto p;
  p.Carga();
  EXPECT_EQ(p.DateTimePickerBirthdate->date(), QDate(1980, 2, 29));
  EXPECT_EQ(p.EditCompetitionClass->text(), "Club");
  // Cancel writes nothing.
  EXPECT_FALSE(Dialogo<TFrame_Opciones_Defecto>("TFrame_Opciones_Defecto", [](TForm_Opciones& f,
                                                                             TFrame_Opciones_Defecto& p) {
    p.EditNomPilot->setText("Otro");
    f.BotonCancel->click();
  }));
  EXPECT_STREQ(config->Defecto_Nombre_Piloto.Valor(), "Ana");
}

// ---- general

TEST_F(Paginas, GeneralChoosesStatusFieldsAtOnceAndTheBoxesWaitForOk) {
  EXPECT_STREQ(config->BarraStatus.Valor(), "0,1,2,6,23,3,");
  // Stays at -1 if the chooser added nothing, which the ASSERT after the dialog catches.
  int anyadido = -1;
  const bool ok = Dialogo<TFrame_Opciones_Generales>("TFrame_Opciones_Generales", [&](TForm_Opciones& f,
                                                                                     TFrame_Opciones_Generales& p) {
    EXPECT_FALSE(p.CheckBoxMaximizado->isChecked());
    EXPECT_TRUE(p.CheckBoxSearchNewVersion->isVisible());
    p.CheckBoxMaximizado->setChecked(true);
    p.CheckBoxCargarAnteriores->setChecked(true);
    p.CheckBoxSearchNewVersion->setChecked(true);
    // The real chooser: the first field not chosen yet, ">", OK.
    Crea_Form_Seleccion_Campos();
    // The click on BotonStatus opens the chooser and does not return until it closes. The timer is
    // therefore queued before the click and fires inside the chooser's own event loop, where it
    // plays the user.
    QTimer::singleShot(0, [&] {
      TFrame_Seleccion_Campos& s = *Form_Seleccion_Campos->Frame_Seleccion_Campos1;
      TCampos elegidos;
      // The fields already in the status bar are read from config so that the search can pass over
      // them.
      elegidos.Lee_Texto(config->BarraStatus.Valor());
      for (int i = 0; i < s.IconosDisponibles.Num_Items(); ++i) {
        const int id = s.IconosDisponibles.Item(i)->Valor;
        if (elegidos.Busca_Campo(id) >= 0) continue;
        // The button moves what is selected, so any earlier selection is cleared to add just one
        // field. Row i of the list box and item i of IconosDisponibles are the same field.
        s.ListBoxCamposDisp->clearSelection();
        s.ListBoxCamposDisp->item(i)->setSelected(true);
        QTest::mouseClick(s.BotSeleccionar, Qt::LeftButton);
        anyadido = id;
        break;
      }
      QTest::mouseClick(Form_Seleccion_Campos->BotOk, Qt::LeftButton);
    });
    QTest::mouseClick(p.BotonStatus, Qt::LeftButton);
    f.BotonCancel->click();
  });
  EXPECT_FALSE(ok);
  ASSERT_GE(anyadido, 0);
  // The new field goes to the end, with its comma: id 4 would give "0,1,2,6,23,3,4,". It is stored
  // although the options dialog was cancelled.
  EXPECT_EQ(config->BarraStatus.Valor(), "0,1,2,6,23,3," + std::to_string(anyadido) + ",");
  EXPECT_EQ(Linea("BarraStatus"), "BarraStatus=0,1,2,6,23,3," + std::to_string(anyadido) + ",");
  // These three boxes were ticked in the cancelled dialog and must not have been stored.
  EXPECT_FALSE(config->Ejecutar_Maximizada.Valor());
  EXPECT_FALSE(config->Cargar_Ultimos_Objetos.Valor());
  EXPECT_FALSE(config->Search_New_Version_.Valor());

  EXPECT_TRUE(Dialogo<TFrame_Opciones_Generales>("TFrame_Opciones_Generales", [](TForm_Opciones& f,
                                                                                TFrame_Opciones_Generales& p) {
    p.CheckBoxMaximizado->setChecked(true);
    p.CheckBoxSearchNewVersion->setChecked(true);
    f.BotonOk->click();
  }));
  EXPECT_TRUE(config->Ejecutar_Maximizada.Valor());
  // This box was not ticked in the second dialog. A true here would mean that a tick from the
  // cancelled one had survived.
  EXPECT_FALSE(config->Cargar_Ultimos_Objetos.Valor());
  EXPECT_TRUE(config->Search_New_Version_.Valor());
  EXPECT_EQ(Linea("Ejecutar_Maximizada"), "Ejecutar_Maximizada=1");
}

// The search for new versions asks the server the installation names; with
// none it is greyed and says so.
TEST_F(Paginas, TheVersionSearchIsGreyedWithItsReasonWithoutAServer) {
  const struct {
    const char* servidor;
    bool habilitada;
  } casos[] = {{"", false}, {"versions.example.org", true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.servidor);
    config->Graba_Valor("Internet", "Version_Server", c.servidor);
    TFrame_Opciones_Generales p;
    // A control inside a page that is not shown never counts as visible, so the check on the label
    // needs the page up.
    p.show();
    p.Carga();
    EXPECT_EQ(p.CheckBoxSearchNewVersion->isEnabled(), c.habilitada);
    EXPECT_EQ(p.LabelSinServidor->isVisible(), !c.habilitada);
    if (!c.habilitada) {
      EXPECT_EQ(p.LabelSinServidor->text().toStdString(), Idioma_Opciones.Texto(155));
      // The reason has to name the key that the user must fill in.
      EXPECT_NE(p.LabelSinServidor->text().toStdString().find("Version_Server"), std::string::npos);
    }
  }
  config->Graba_Valor("Internet", "Version_Server", "");
}

TEST_F(Paginas, TheRealPagesHaveTheirTitlesAndComeInTheirOrder) {
  TForm_Opciones d;
  std::vector<std::string> clases, titulos;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    for (int i = 0; i < f.Num_Paginas(); ++i) {
      clases.push_back(f.Clase_Pagina(i));
      // The title is read from the tree node that belongs to the page, so this also checks that
      // pages and nodes are paired correctly.
      titulos.push_back(f.Busca_Nodo_Pagina(f.Hoja(i))->text(0).toStdString());
    }
    f.BotonCancel->click();
  };
  d.Ejecuta_Completo(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(clases, (std::vector<std::string>{"TFrame_Opciones_Generales", "TFrame_Opciones_Defecto",
                                               "TFrame_Opciones_Waypoints"}));
  DString t;
  // Builds the expected title from the language text: capitals adjusted, then the menu's shortcut
  // mark removed.
  auto capital = [](const char* texto) {
    DString d(texto);
    d.Capitaliza();
    d.Quita_Ampersand();
    return std::string(d.Texto());
  };
  EXPECT_EQ(titulos, (std::vector<std::string>{capital(Idioma_Opciones.Texto(90)), capital(Idioma_Opciones.Texto(49)),
                                                capital(Idioma_Menu.Texto(17))}));
  // The menu's caption as a title: "&Options..." reads "Options".
  std::string linea = Idioma_Opciones.Texto(0);
  // Guards the subtraction below, which would wrap round on a text shorter than three characters.
  ASSERT_GE(linea.size(), 4u);
  EXPECT_EQ(linea.substr(linea.size() - 3), "...");
  linea.erase(linea.size() - 3);
  // "&Options..." has already lost its dots; the ampersand at position 0 goes here and "Options"
  // is left.
  if (const size_t amp = linea.find('&'); amp != std::string::npos) linea.erase(amp, 1);
  EXPECT_EQ(d.windowTitle().toStdString(), linea);
}

}  // namespace
