/*
 * Exercises the conversion of narrow text into UTF-16, the check that a file is present in the
 * program folder, and a platform query. The conversions run from a table of inputs with their
 * expected text and capacity. The file checks share a fixture that redirects the global program
 * folder to a temporary one for the length of a test, so the lookups see just the files the test
 * itself created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Plat_folders.h"
#include "Test_util.h"
#include "Utiles_varios.h"

namespace {

std::u16string Texto(const DUString& u) { return u.Texto(); }

// Points the program folder at a fresh folder for one test.
class CarpetaPrograma : public ::testing::Test {
 protected:
  test::Temp_Dir tmp;
  // Read while the fixture is constructed, before SetUp changes the folder, so TearDown can put
  // the old value back.
  std::string anterior = plat::Program_Folder();
  void SetUp() override { plat::Set_Program_Folder(tmp.Path()); }
  void TearDown() override { plat::Set_Program_Folder(anterior); }
};

}  // namespace

TEST(DUString, ConvertsAndSizes) {
  const struct {
    const char* texto;
    int longitud;
    std::u16string esperado;
    // Source bytes taken plus 20, not UTF-16 units: the UTF-8 case has 9 bytes and expects 29,
    // though its text is 6 units long.
    int capacidad;
  } casos[] = {
      {"", -1, u"", 20},
      {nullptr, -1, u"", 20},
      {"plain", -1, u"plain", 25},
      {"abcdef", 3, u"abc", 23},
      {"\xC3\x81rea \xE2\x82\xAC", -1, u"\u00C1rea \u20AC", 29},  // UTF-8
      {"\xC1rea \x80", -1, u"\u00C1rea \u20AC", 26},              // Windows-1252
      {"\xF0\x9F\x98\x80!", -1, u"\U0001F600!", 25},              // beyond 16 bits: a surrogate pair
  };
  for (const auto& c : casos) {
    DUString u(c.texto, c.longitud);
    EXPECT_EQ(Texto(u), c.esperado) << (c.texto ? c.texto : "(null)");
    EXPECT_EQ(u.Capacidad(), c.capacidad) << (c.texto ? c.texto : "(null)");
  }
}

TEST_F(CarpetaPrograma, FilePresentInTheProgramFolder) {
  test::Write_File(tmp.File("present.dat"), "x");
  // A directory with the wanted name must not count as a file.
  std::filesystem::create_directory(tmp.File("folder.dat"));
  DString error;
  error.Asigna_Texto("untouched");
  // Just the last part of the name is looked up, after either kind of slash and ignoring case.
  for (const char* nombre : {"present.dat", "C:\\elsewhere\\present.dat", "/other/place/present.dat", "PRESENT.DAT"}) {
    EXPECT_TRUE(Comprueba_Fichero_Programa(nombre, "Error: DLL not found %s", error)) << nombre;
    EXPECT_STREQ(error.Texto(), "untouched");
  }
  EXPECT_FALSE(Comprueba_Fichero_Programa("folder.dat", "%s", error));
  EXPECT_FALSE(Comprueba_Fichero_Programa("", "%s", error));
}

TEST_F(CarpetaPrograma, MissingFileMessage) {
  DString error;
  EXPECT_FALSE(Comprueba_Fichero_Programa("zlib.dll", "Error: DLL not found %s", error));
  EXPECT_EQ(std::string(error.Texto()), "Error: DLL not found zlib.dll\r\n(" + tmp.Path() + "/zlib.dll)\r\n");

  // The name is given as passed; the path is the one looked for.
  EXPECT_FALSE(Comprueba_Fichero_Programa("plugins\\tool.so", "Missing %s", error));
  EXPECT_EQ(std::string(error.Texto()), "Missing plugins\\tool.so\r\n(" + tmp.Path() + "/tool.so)\r\n");

  // Only one text is substituted: other conversions in a wrong format stay as written.
  EXPECT_FALSE(Comprueba_Fichero_Programa("a.def", "%d%% %s %s %n", error));
  // The first %s takes the name and %% becomes %, while %d, the second %s and %n come out
  // literally.
  EXPECT_EQ(std::string(error.Texto()), "%d% a.def %s %n\r\n(" + tmp.Path() + "/a.def)\r\n");
}

TEST(Windows9x, NeverOnThisPlatform) { EXPECT_FALSE(Es_Windows_9x()); }
