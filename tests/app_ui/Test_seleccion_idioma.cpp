// The language chooser of the first run: the languages as the language file
// lists them, and what OK stores.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_ini.h"
#include "Plat_folders.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_seleccion_idioma.h"

namespace {

// Runs the language form without a user: a zero-delay timer picks a row and clicks OK while
// Ejecuta is running, and the tests then compare its result with the configuration, gps.ini and
// the loaded language. The static helpers that clean a list name and collect one text in every
// language are checked on their own. The configuration, the language tables and the form's list
// state outlive a test, so SetUp puts them back to language 1 with the question on.
class SeleccionIdioma : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    TForm_Seleccion_Idioma::Reinicia_Lista();
    config->num_idioma.Set_Valor(1);
    config->Preguntar_Idiomas_Inicio.Set_Valor(true);
    DString error;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(1, error)) << error.Texto();
  }
  void TearDown() override {
    config->num_idioma.Set_Valor(1);
    DString error;
    Idioma_Def_GPS.Pon_Idioma(1, error);
  }
  static std::string Ini(const char* seccion, const char* clave) {
    // Reads the file itself, so a value set only in memory does not pass; a missing key gives "".
    return plat::Ini_Read(plat::Program_Folder() + "/gps.ini", seccion, clave).value_or("");
  }
};

TEST_F(SeleccionIdioma, ALanguageLineIsOfferedByItsName) {
  struct Caso {
    const char* linea;
    const char* nombre;
  } casos[] = {
      {"English|eng", "English"}, {"&Español|spa", "Español"}, {"Deutsch", "Deutsch"},
      {"Fr&ançais|fra", "Français"}, {"", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    EXPECT_EQ(TForm_Seleccion_Idioma::Nombre_Lista(c.linea).toStdString(), c.nombre);
  }
}

TEST_F(SeleccionIdioma, AQuestionIsReadInEveryLanguage) {
  test::Temp_Dir dir;
  const std::string def = dir.File("idioma.def");
  test::Write_File(def,
                   "[Idiomas]\n\"English|eng\"\n\"Espa\xC3\xB1ol|spa\"\n\"Catal\xC3\xA0|cat\"\nFINIDIOMA\n\n"
                   "[Uno]\nnumero=2\n0=\n\"Zero\"\n\"Cero\"\nFINIDIOMA\n; 1\nK=\n\"One\"\n\"Uno\"\n\"U\"\nFINIDIOMA\n\n"
                   "[Dos]\nnumero=2\n0=\n\"Two\"\nVOID\n\"Dos\"\nFINIDIOMA\nA=\n\"\"\n\"Nada\"\nFINIDIOMA\n");
  struct Caso {
    const char* seccion;
    int linea;
    std::vector<std::string> textos;
  } casos[] = {
      {"Uno", 0, {"Zero", "Cero"}},       // a language without its text: none for it
      {"Uno", 1, {"One", "Uno", "U"}},    // a comment between entries
      {"Dos", 0, {"Two", "Two", "Dos"}},  // VOID: the first language's
      {"Dos", 1, {}},                     // no English text: nothing
      {"Dos", 2, {}},                     // no such line
      {"Tres", 0, {}},                    // no such section
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.seccion) + " " + std::to_string(c.linea));
    EXPECT_EQ(TForm_Seleccion_Idioma::Textos_Todos_Idiomas(def, c.seccion, c.linea), c.textos);
  }
  EXPECT_TRUE(TForm_Seleccion_Idioma::Textos_Todos_Idiomas(dir.File("no.def"), "Uno", 0).empty());
}

TEST_F(SeleccionIdioma, OkOnTheLanguageSetRewritesNothingAndStillStopsTheQuestion) {
  TForm_Seleccion_Idioma f;
  // Queued before Ejecuta, which returns only once the form is done, so the click has to come from
  // its event loop.
  QTimer::singleShot(0, &f, [&f] {
    ASSERT_EQ(f.ListBoxIdiomas->count(), Idioma_Def_GPS.Num_Idiomas());
    EXPECT_EQ(f.ListBoxIdiomas->item(0)->text().toStdString(), "English");
    // Row 1 is language 1, set in SetUp, so OK without moving the row chooses the language already
    // in use.
    EXPECT_EQ(f.ListBoxIdiomas->currentRow(), 1);
    f.ButtonOk->click();
  });
  // False means that the language did not change; the test below that picks row 0 gets true.
  EXPECT_FALSE(f.Ejecuta());
  // Titled, and asking in every language: nobody knows which one reads it.
  EXPECT_EQ(f.windowTitle().toStdString(), Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(f.LabelPregunta->text().toStdString(), "Choose the language of the program:\nElija el idioma del programa:");
  EXPECT_FALSE(f.LabelPregunta->isHidden());
  EXPECT_EQ(config->num_idioma.Valor(), 1);
  EXPECT_FALSE(config->Preguntar_Idiomas_Inicio.Valor());
  EXPECT_EQ(Ini("Windows", "Preguntar_Idiomas_Inicio"), "0");
  EXPECT_EQ(Idioma_Def_GPS.Idioma(), 1);
}

TEST_F(SeleccionIdioma, AnotherLanguageIsStoredAndReadAtOnce) {
  TForm_Seleccion_Idioma f;
  QTimer::singleShot(0, &f, [&f] {
    f.ListBoxIdiomas->setCurrentRow(0);
    f.ButtonOk->click();
  });
  EXPECT_TRUE(f.Ejecuta());
  EXPECT_EQ(config->num_idioma.Valor(), 0);
  EXPECT_EQ(Ini("General", "num_idioma"), "0");
  EXPECT_EQ(Idioma_Def_GPS.Idioma(), 0);
  // A text read through the tables shows that the new language is loaded, not only its number
  // stored.
  EXPECT_STREQ(Idioma_DorodEDE.Texto(3), "Point");
  EXPECT_FALSE(config->Preguntar_Idiomas_Inicio.Valor());
  // The list is filled at the first activation of the process only.
  TForm_Seleccion_Idioma otra;
  // Showing f already filled its list and Reinicia_Lista has not run since, so this second form
  // stays empty.
  otra.FormActivate();
  EXPECT_EQ(otra.ListBoxIdiomas->count(), 0);
}

}  // namespace
