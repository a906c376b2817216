// The hand-off of a second start's files to the running copy: which
// arguments are files, the list made absolute against the sender's folder,
// and the request the running copy's server receives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Command_line_init.h"
#include "Plat_ini.h"
#include "Plat_messages.h"
#include "Plat_registro.h"
#include "Test_util.h"
#include "Thread_senderix_api.h"

namespace {

// Keeps each delivered message as its wparam paired with its text; a message without a string
// payload is recorded with "".
struct Receptor : plat::Receiver {
  std::vector<std::pair<uint64_t, std::string>> Recibidos;
  void Receive(plat::Message& m) override {
    auto* t = m.Payload_As<plat::Value_Payload<std::string>>();
    Recibidos.emplace_back(m.wparam, t ? t->value : "");
  }
};

TEST(LineaComandos, SwitchesBeginWithASlashButAbsolutePathsAreFiles) {
  test::Temp_Dir d;
  test::Write_File(d.File("x"), "");
  struct Caso {
    std::string argumento;
    bool interruptor;
  } casos[] = {
      {"/btn:Soar", true}, {"/btn:a/b", true}, {"/x", true}, {"/home/ana/track.gpx", false},
      {d.File("x"), false}, {"track.gpx", false}, {"", false},
  };
  // "/btn:a/b" shows that a second slash does not by itself turn a switch into a path.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.argumento);
    EXPECT_EQ(Es_Interruptor(c.argumento.c_str()), c.interruptor);
  }
}

TEST(LineaComandos, TheListNamesEveryFileAbsoluteEachFollowedBySemicolon) {
  struct Caso {
    std::vector<const char*> argv;
    const char* lista;
  } casos[] = {
      {{"senderix"}, ""},
      {{"senderix", "/btn:Soar", "/x"}, ""},
      {{"senderix", ""}, ""},
      {{"senderix", "a.gpx", "", "/btn:x", "../t/b.igc", "/abs/c.trk"}, "/w/d/a.gpx;/w/t/b.igc;/abs/c.trk;"},
  };
  // The program name, switches and empty arguments leave no entry, and dot segments are resolved:
  // "../t/b.igc" against "/w/d" becomes "/w/t/b.igc".
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lista);
    EXPECT_EQ(Lista_Ficheros_Instancia(int(c.argv.size()), c.argv.data(), "/w/d"), c.lista);
  }
}

class Entrega : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* a = std::getenv("XDG_RUNTIME_DIR");
    // Unset and empty are both kept as "", so TearDown unsets the variable in either case.
    anterior_ = a ? a : "";
    ::chmod(runtime_.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", runtime_.Path().c_str(), 1);
    plat::Set_Main_Thread();
    plat::Clear_Messages();
    ventana_ = plat::Register_Receiver(&receptor_);
  }
  void TearDown() override {
    // The server goes first because it was started with this window's handle; messages still
    // queued are cleared after that.
    servidor_.reset();
    plat::Unregister_Receiver(ventana_);
    plat::Clear_Messages();
    plat::Ini_Forget(plat::Registry_File());
    if (anterior_.empty())
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", anterior_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
  }
  test::Temp_Dir runtime_;
  std::string anterior_;
  Receptor receptor_;
  plat::Handle ventana_ = 0;
  // Constructing the server does not start it: the test sees no running copy until it calls Start.
  std::unique_ptr<TThreadVetraAPI> servidor_ = std::make_unique<TThreadVetraAPI>();
};

TEST_F(Entrega, TwoFilesGoToTheRunningCopyInOneRequest) {
  const char* argv[] = {"senderix", "ruta/a.gpx", "", "/tmp/b.igc"};
  EXPECT_FALSE(Hay_Instancia_En_Marcha());
  EXPECT_FALSE(Envia_Ficheros_Instancia(4, argv));  // nobody to take them
  ASSERT_TRUE(servidor_->Start(ventana_));
  EXPECT_TRUE(Hay_Instancia_En_Marcha());
  EXPECT_TRUE(Envia_Ficheros_Instancia(4, argv));
  // The request reaches the receiver through the message queue, so nothing is recorded until this
  // thread pumps.
  plat::Pump_Messages();
  ASSERT_EQ(receptor_.Recibidos.size(), 1u);
  EXPECT_EQ(receptor_.Recibidos[0].first, 6u);
  // The relative argument is completed with the sender's current folder, the absolute one is kept,
  // and the empty one adds no stray semicolon.
  const std::string actual = std::filesystem::current_path().string();
  EXPECT_EQ(receptor_.Recibidos[0].second, actual + "/ruta/a.gpx;/tmp/b.igc;");
  // Switches alone make no request.
  const char* solo[] = {"senderix", "/btn:Soar"};
  EXPECT_FALSE(Envia_Ficheros_Instancia(2, solo));
  // Pumps again so that a request sent by mistake would raise the count above 1.
  plat::Pump_Messages();
  EXPECT_EQ(receptor_.Recibidos.size(), 1u);
}

}  // namespace
