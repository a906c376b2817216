// E-mail through the desktop's mail program: a recording xdg-email first on
// PATH receives the message's parts as its options; without one, every
// attempt fails with the same text; an installed sender takes its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Email_qor.h"
#include "Test_util.h"

namespace {

class Email : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::filesystem::create_directory(dir.File("bin"));
    registro = dir.File("args.txt");
  }
  void TearDown() override {
    ::setenv("PATH", path_.c_str(), 1);
    ::unsetenv("XDG_FALLO");
  }
  // A stand-in that writes one argument a line and answers XDG_FALLO (0).
  void Instala_Grabador() {
    const std::string f = dir.File("bin/xdg-email");
    test::Write_File(f, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + registro +
                            "'; done\nexit ${XDG_FALLO:-0}\n");
    ::chmod(f.c_str(), 0755);
    ::setenv("PATH", (dir.File("bin") + ":" + path_).c_str(), 1);
  }

  test::Temp_Dir dir;
  std::string registro, path_;
};

TEST_F(Email, TheMailProgramGetsSubjectBodyAttachmentAndRecipient) {
  Instala_Grabador();
  const std::string adjunto = dir.File("vuelo con espacio.igc");
  test::Write_File(adjunto, "x");
  struct Caso {
    const char *remitente, *destinatario, *asunto, *texto, *adjunto;
    std::string argumentos;
  };
  const std::vector<Caso> casos = {
      // The program's own call: no recipient, so the compose window asks.
      {"", "", "Senderix Files", "", adjunto.c_str(), "--subject\nSenderix Files\n--attach\n" + adjunto + "\n"},
      // The sender cannot be set through xdg-email and is left out.
      {"me@example.org", "you@example.org", "Hola", "Dos\nlíneas", adjunto.c_str(),
       "--subject\nHola\n--body\nDos\nlíneas\n--attach\n" + adjunto + "\nyou@example.org\n"},
      {nullptr, nullptr, nullptr, nullptr, nullptr, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.argumentos);
    std::filesystem::remove(registro);
    DString error;
    EXPECT_TRUE(Envia_Email_MAPI(c.remitente, c.destinatario, c.asunto, c.texto, c.adjunto, error)) << error.Texto();
    EXPECT_EQ(test::Read_File(registro), c.argumentos);
  }
  // A failing mail program: its answer in the text.
  ::setenv("XDG_FALLO", "4", 1);
  DString error;
  EXPECT_FALSE(Envia_Email_MAPI("", "", "s", "", adjunto.c_str(), error));
  EXPECT_STREQ(error.Texto(), "Error sending the e-mail (xdg-email answered 4)");
}

TEST_F(Email, WithoutXdgEmailEveryAttemptFailsTheSameWay) {
  ::setenv("PATH", dir.File("bin").c_str(), 1);
  for (int vez = 0; vez < 2; ++vez) {
    DString error;
    EXPECT_FALSE(Envia_Email_MAPI("", "", "Senderix Files", "", "/tmp/x", error));
    EXPECT_STREQ(error.Texto(), "Error: xdg-email not found");
  }
  // Installed later, it is found at the next attempt.
  Instala_Grabador();
  DString error;
  EXPECT_TRUE(Envia_Email_MAPI("", "", "S", "", "", error)) << error.Texto();
  EXPECT_EQ(test::Read_File(registro), "--subject\nS\n");
}

TEST_F(Email, AnInstalledSenderTakesTheMessage) {
  std::vector<std::string> recibido;
  Pon_Envia_Email([&](const char* de, const char* para, const char* asunto, const char* texto, const char* adjunto,
                      DString& error) {
    recibido = {de, para, asunto, texto, adjunto};
    error = "refused";
    return false;
  });
  DString error;
  EXPECT_FALSE(Envia_Email_MAPI("a", "b", "c", "d", "e", error));
  EXPECT_EQ(recibido, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_STREQ(error.Texto(), "refused");
  Pon_Envia_Email(nullptr);
  Instala_Grabador();
  EXPECT_TRUE(Envia_Email_MAPI("", "", "x", "", "", error));
}

}  // namespace
