// The version record, the help files in the user's language and the
// interface character set.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Plat_shell.h"
#include "Test_util.h"
#include "Version_programa.h"

TEST(VersionPrograma, RecordAndPackedVersion) {
  EXPECT_STREQ(Version_Texto, "6.4.e");
  EXPECT_EQ(Obten_Version_Programa(), 640);
  EXPECT_STREQ(Caption_Producto, "Senderix TERRA");
  EXPECT_EQ(Edicion_Compilada, 1);
  EXPECT_STREQ(Texto_Marca, "");
  TTemps f = Fecha_Publicacion();
  EXPECT_EQ(f.Anyo, 2007);
  EXPECT_EQ(f.Mes, 2);
  EXPECT_EQ(f.Dia, 1);
  uint32_t v = 0, flags = 0;
  Version_Empaquetada(v, flags);
  // The number fills the high 16 bits and the suffix the low ones: the letter 'e' adds its code,
  // 101, giving 41943141.
  EXPECT_EQ(v, 640u * 65536u + 101u);
  EXPECT_EQ(flags, 0x10000000u);
  struct Caso {
    const char* texto;
    int numero;
    // A digit suffix goes one byte higher than a letter: "6.4.3" adds 3 * 256 = 768, and "6.4"
    // without a suffix adds nothing.
    uint32_t esperado;
  } casos[] = {{"6.4.e", 640, 640u * 65536 + 'e'}, {"6.4.3", 640, 640u * 65536 + 3 * 256}, {"6.4", 640, 640u * 65536}};
  for (const Caso& c : casos) {
    Version_Empaquetada(c.texto, c.numero, v);
    EXPECT_EQ(v, c.esperado) << c.texto;
  }
}

namespace {

// Gives each test its own program folder and configuration, and records the paths passed to the
// shell instead of opening them. The replaced globals are saved in SetUp and put back in TearDown.
class Ayuda : public ::testing::Test {
 protected:
  void SetUp() override {
    antes_carpeta = plat::Program_Folder();
    plat::Set_Program_Folder(dir.Path());
    antes = config;
    cfg = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = cfg.get();
    manejador = plat::Set_Shell_Open_Handler([this](const std::string& p) {
      abiertos.push_back(p);
      return true;
    });
    // The character set is kept for the whole process, so a value found by an earlier test must be
    // dropped here, and again in TearDown.
    Olvida_Juego_Caracteres();
  }
  void TearDown() override {
    // The installed handler captures this fixture, so it has to be replaced before the fixture is
    // destroyed.
    plat::Set_Shell_Open_Handler(manejador);
    // The global pointer is moved back before cfg is freed, so it never points to a deleted
    // configuration.
    config = antes;
    cfg.reset();
    plat::Ini_Forget(dir.File("gps.ini"));
    plat::Set_Program_Folder(antes_carpeta);
    Olvida_Juego_Caracteres();
  }
  test::Temp_Dir dir;
  std::string antes_carpeta;
  TConfig* antes = nullptr;
  std::unique_ptr<TConfig> cfg;
  plat::Shell_Open_Handler manejador;
  std::vector<std::string> abiertos;
};

}  // namespace

// Each kind of help has its own fallback. Language 4 has a general file of its own but uses the uk
// one for context help, languages 2 and 3 fall back to uk only for the competition help, and 8
// shares the files of 1.
TEST_F(Ayuda, HelpFilesFollowTheLanguage) {
  struct Caso {
    int idioma;
    const char* general;
    const char* contexto;
    const char* competicion;
  } casos[] = {
      {0, "VetraHelp_uk", "VetraHelp_uk", "vetraHELP_Competition_uk"},
      {1, "VetraHelp_es", "VetraHelp_es", "vetraHELP_Competition_es"},
      {2, "VetraHelp_fr", "VetraHelp_fr", "vetraHELP_Competition_uk"},
      {3, "VetraHelp_it", "VetraHelp_it", "vetraHELP_Competition_uk"},
      {4, "VetraHelp_de", "VetraHelp_uk", "vetraHELP_Competition_uk"},
      {8, "VetraHelp_es", "VetraHelp_es", "vetraHELP_Competition_es"},
      {6, "VetraHelp_uk", "VetraHelp_uk", "vetraHELP_Competition_uk"},
  };
  // The files are there: the shell is asked for each.
  for (const Caso& c : casos)
    for (const char* f : {c.general, c.contexto, c.competicion})
      std::ofstream(dir.File(std::string(f) + ".chm")) << "help";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.idioma);
    // The language changes between passes within one process, so the file name has to be worked
    // out at each call.
    cfg->num_idioma.Set_Valor(c.idioma);
    // Emptied on each pass so that indexes 0 to 2 match the three calls below.
    abiertos.clear();
    EXPECT_TRUE(Muestra_Ayuda());
    EXPECT_TRUE(Muestra_Ayuda_Contexto(0, 1234));
    EXPECT_TRUE(Muestra_Ayuda_Competicion(0));
    ASSERT_EQ(abiertos.size(), 3u);
    EXPECT_EQ(abiertos[0], dir.File(std::string(c.general) + ".chm"));
    EXPECT_EQ(abiertos[1], dir.File(std::string(c.contexto) + ".chm"));
    EXPECT_EQ(abiertos[2], dir.File(std::string(c.competicion) + ".chm"));
  }
}

// A help file that is not installed, or that no application opens, is named
// in a box: the help command never ends in silence.
TEST_F(Ayuda, AMissingOrUnopenedHelpFileIsSaid) {
  // Stands in for the user interface: it collects the box texts and answers OK at once, so the
  // test never waits for a click.
  struct Cajas : plat::Dialog_Handler {
    std::vector<std::string> textos;
    // Only the help's boxes (a missing language line has its own).
    int Message_Box(const std::string& text, const std::string&, unsigned) override {
      if (text.find(".chm") != std::string::npos) textos.push_back(text);
      return plat::IDOK;
    }
    void Busy_Cursor(bool) override {}
    void Wait_Show(const std::string&, bool) override {}
    void Wait_Update(int, const std::string&) override {}
    void Wait_Hide() override {}
    bool Wait_Cancelled() override { return false; }
  };
  auto cajas = std::make_shared<Cajas>();
  auto previo = plat::Set_Dialog_Handler(cajas);
  cfg->num_idioma.Set_Valor(0);
  const std::string fichero = dir.File("VetraHelp_uk.chm");
  // Nothing has been written to the temporary folder yet, so both calls fail before reaching the
  // shell and each shows one box.
  EXPECT_FALSE(Muestra_Ayuda());
  EXPECT_FALSE(Muestra_Ayuda_Contexto(0, 2));
  EXPECT_TRUE(abiertos.empty()) << "no shell for a file that is not there";
  ASSERT_EQ(cajas->textos.size(), 2u);
  EXPECT_NE(cajas->textos[0].find(fichero), std::string::npos) << cajas->textos[0];
  // There, but nothing opens it.
  std::ofstream(fichero) << "help";
  // Replaces the fixture's handler with one that reports failure. TearDown still restores the
  // handler saved in SetUp, not this one.
  plat::Set_Shell_Open_Handler([this](const std::string& p) {
    abiertos.push_back(p);
    return false;
  });
  EXPECT_FALSE(Muestra_Ayuda());
  // A single entry shows that the two earlier calls added none and that a refused file is not
  // tried again.
  EXPECT_EQ(abiertos, std::vector<std::string>{fichero});
  ASSERT_EQ(cajas->textos.size(), 3u);
  EXPECT_NE(cajas->textos[2].find(fichero), std::string::npos) << cajas->textos[2];
  plat::Set_Dialog_Handler(previo);
}

TEST_F(Ayuda, TheInterfaceCharacterSetIsFoundOnceAndIsJapaneseForLanguageFive) {
  cfg->num_idioma.Set_Valor(5);
  EXPECT_EQ(Juego_Caracteres_Interfaz(), 128);
  EXPECT_TRUE(Es_Multibyte());
  cfg->num_idioma.Set_Valor(0);
  EXPECT_EQ(Juego_Caracteres_Interfaz(), 128) << "kept for the process";
  // Only after this call is the language read again: the 128 found for language 5 survived the
  // switch to 0, and now 1 is returned.
  Olvida_Juego_Caracteres();
  EXPECT_EQ(Juego_Caracteres_Interfaz(), 1);
  EXPECT_TRUE(No_Es_Multibyte());
}
