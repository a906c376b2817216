/*
 * Checks how file types are registered for the desktop, by reading back the files that
 * registration writes. The fixture points XDG_DATA_HOME at a fresh folder, so the user's own data
 * stays untouched, and puts the variable back afterwards. Each type gets a package under
 * mime/packages, while one desktop entry gathers them all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Test_util.h"
#include "Tipos_fichero.h"

namespace {

class TiposFichero : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* v = std::getenv("XDG_DATA_HOME");
    anterior_ = v ? v : "";
    // Tells a variable that was unset from one set to nothing, so TearDown restores either
    // exactly.
    habia_ = v != nullptr;
    setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (habia_) setenv("XDG_DATA_HOME", anterior_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  test::Temp_Dir dir_;
  std::string anterior_;
  bool habia_ = false;
};

TEST_F(TiposFichero, TrackTypeGetsItsPackageWithBothCasesAndTheDesktopEntryOpensIt) {
  ASSERT_TRUE(Registra_Tipo_Fichero(".TRK", "Senderix.track.1", "vetraicons.dll", 4, "Senderix Track"));
  const std::string paquete = test::Read_File(dir_.File("mime/packages/senderix-track-1.xml"));
  EXPECT_NE(paquete.find("<mime-type type=\"application/x-senderix-track-1\">"), std::string::npos) << paquete;
  EXPECT_NE(paquete.find("<comment>Senderix Track</comment>"), std::string::npos);
  EXPECT_NE(paquete.find("<glob pattern=\"*.trk\"/>"), std::string::npos);
  EXPECT_NE(paquete.find("<glob pattern=\"*.TRK\"/>"), std::string::npos);

  ASSERT_TRUE(Registra_Tipo_Fichero(".IGC", "Senderix.track.2", "", 4, "Senderix IGC Track"));
  const std::string entrada = test::Read_File(dir_.File("applications/senderix.desktop"));
  // The second registration must add to the entry's list and keep the first type.
  EXPECT_NE(entrada.find("MimeType=application/x-senderix-track-1;application/x-senderix-track-2;"),
            std::string::npos)
      << entrada;
  // The closing quote before %f shows that the program's path is quoted, so spaces in it do not
  // split the command.
  EXPECT_NE(entrada.find("senderix\" %f\n"), std::string::npos) << entrada;
  EXPECT_NE(entrada.find("Exec=\"/"), std::string::npos) << entrada;
}

TEST_F(TiposFichero, AllNineTypesOfTheTableRegister) {
  ASSERT_EQ(Tipos_Fichero_Senderix().size(), 9u);
  EXPECT_TRUE(Registra_Tipos_Senderix());
  for (const auto& t : Tipos_Fichero_Senderix()) {
    SCOPED_TRACE(t.Id_Tipo);
    // Dropping the 14 characters of "application/x-" leaves the package's name:
    // application/x-senderix-track-1 gives senderix-track-1.xml.
    EXPECT_TRUE(std::filesystem::exists(dir_.File("mime/packages/" + Tipo_Mime(t.Id_Tipo).substr(14) + ".xml")));
  }
  EXPECT_EQ(Tipo_Mime("Senderix.profile.1"), "application/x-senderix-profile-1");
  // A number-only extension has one glob: its two cases are the same.
  const std::string relieve = test::Read_File(dir_.File("mime/packages/senderix-relieve-1.xml"));
  EXPECT_NE(relieve.find("*.3dr"), std::string::npos);
  EXPECT_NE(relieve.find("*.3DR"), std::string::npos);
}

TEST_F(TiposFichero, AFileThatCannotBeWrittenAnswersFalse) {
  // A plain file where the packages folder should be.
  std::filesystem::create_directories(dir_.File("mime"));
  // With a file in the folder's place, no package can be created beneath it, whatever rights the
  // user has.
  test::Write_File(dir_.File("mime/packages"), "not a folder");
  EXPECT_FALSE(Registra_Tipo_Fichero(".WPT", "Senderix.waypoint.1", "", 2, "Senderix Waypoint"));
}

}  // namespace
