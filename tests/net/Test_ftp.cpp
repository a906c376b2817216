// FTP uploads against pyftpdlib on 127.0.0.1, passive and active; the file
// that arrives is compared byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Test_util.h"

namespace {

// Takes the folder to serve and the name of the port file. Port 0 lets the system pick a free one,
// so parallel runs do not collide. The number is written under a temporary name and then renamed,
// so whoever waits for the file never finds it half written.
constexpr const char* kGuion = R"(import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
a = DummyAuthorizer()
a.add_user('ana', 'sec', sys.argv[1], perm='elradfmwMT')
h = FTPHandler
h.authorizer = a
s = FTPServer(('127.0.0.1', 0), h)
with open(sys.argv[2] + '.tmp', 'w') as f:
    f.write(str(s.address[1]))
os.rename(sys.argv[2] + '.tmp', sys.argv[2])
s.serve_forever()
)";

// Returns the first interpreter able to import pyftpdlib, trying the fixed path before the one on
// PATH, or an empty text when neither can.
std::string Python_Con_Ftp() {
  for (const char* p : {"/usr/bin/python3", "python3"}) {
    const std::string orden = std::string(p) + " -c 'import pyftpdlib' >/dev/null 2>&1";
    if (std::system(orden.c_str()) == 0) return p;
  }
  return "";
}

// Runs one server process per test, serving a folder inside the test's temporary directory, so
// uploads can be read back straight from disk.
class Ftp : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = Python_Con_Ftp();
    // Skipping here leaves pid_ at -1, so TearDown has no process to end.
    if (python_.empty()) GTEST_SKIP() << "python3-pyftpdlib missing";
    raiz_ = dir.File("raiz");
    std::filesystem::create_directory(raiz_);
    test::Write_File(dir.File("ftp.py"), kGuion);
    const std::string fichero_puerto = dir.File("puerto");
    pid_ = fork();
    if (pid_ == 0) {
      // Ends with the test, also when it crashes before its destructor runs.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The server's log goes to a file of the test's folder.
      const int log = ::open(dir.File("ftp.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // The copies made by dup2 do not inherit O_CLOEXEC: the log's own descriptor closes at the
      // exec, while standard output and error keep writing to the file.
      if (log >= 0) {
        ::dup2(log, 1);
        ::dup2(log, 2);
      }
      // An exec returns only on failure. This one takes the name as a path; a bare "python3"
      // normally fails here and is then looked up on PATH by the next call.
      execl(python_.c_str(), python_.c_str(), dir.File("ftp.py").c_str(), raiz_.c_str(), fichero_puerto.c_str(),
            static_cast<char*>(nullptr));
      execlp(python_.c_str(), python_.c_str(), dir.File("ftp.py").c_str(), raiz_.c_str(), fichero_puerto.c_str(),
             static_cast<char*>(nullptr));
      // Ends the child at once, without running the exit handlers or flushing the buffers it
      // copied from the test process.
      _exit(127);
    }
    // Waits up to 200 times 25 ms, five seconds in all, for the server to publish its port.
    for (int i = 0; i < 200 && !std::filesystem::exists(fichero_puerto); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    servidor_ = "127.0.0.1:" + test::Read_File(fichero_puerto);
    // With an empty port text only the host and the colon remain, and the test stops here.
    ASSERT_NE(servidor_, "127.0.0.1:");
  }
  void TearDown() override {
    // Waiting after the signal collects the child and makes sure it has finished before the
    // temporary folder is destroyed.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  test::Temp_Dir dir;
  std::string python_, raiz_, servidor_;
  pid_t pid_ = -1;
};

TEST_F(Ftp, UploadsInPassiveAndActiveMode) {
  // 5000123 bytes: many full blocks and a last one of 123. The pattern repeats every 2048 bytes,
  // so neighbouring blocks of 1000 differ and a swapped or repeated one breaks the comparison.
  std::string grande(5 * 1000 * 1000 + 123, '\0');
  for (size_t i = 0; i < grande.size(); ++i) grande[i] = char((i * 131) >> 3);
  test::Write_File(dir.File("grande.bin"), grande);
  test::Write_File(dir.File("vacio.bin"), "");
  for (const bool pasivo : {true, false}) {
    SCOPED_TRACE(pasivo ? "passive" : "active");
    TInternetQOR cliente;
    TQORSesionFTP ftp;
    DString error;
    ASSERT_TRUE(ftp.Conecta(cliente, servidor_.c_str(), "ana", "sec", error, pasivo)) << error.Texto();
    // Separate remote names, so the active round cannot pass by reading what the passive one
    // uploaded.
    const std::string sufijo = pasivo ? "p" : "a";
    TMonitorProc m;
    ASSERT_TRUE(ftp.Envia_Fichero(dir.File("grande.bin").c_str(), ("grande" + sufijo).c_str(), error, &m, true))
        << error.Texto();
    EXPECT_EQ(test::Read_File(raiz_ + "/grande" + sufijo), grande);
    EXPECT_EQ(m.Posicion.load(), int32_t(grande.size()));
    EXPECT_EQ(m.Total.load(), int32_t(grande.size()));
    EXPECT_EQ(m.Texto_Propio(), "Closing...");
    // An empty file opens and closes the remote file.
    ASSERT_TRUE(ftp.Envia_Fichero(dir.File("vacio.bin").c_str(), ("vacio" + sufijo).c_str(), error, nullptr, true))
        << error.Texto();
    EXPECT_TRUE(std::filesystem::exists(raiz_ + "/vacio" + sufijo));
    EXPECT_EQ(std::filesystem::file_size(raiz_ + "/vacio" + sufijo), 0u);
  }
}

// The monitor follows blocks of 1000 bytes; a cancel ends the upload.
TEST_F(Ftp, ProgressByBlocksAndCancel) {
  // Looks at the position each time the upload asks whether it is cancelled
  // (once before every block), and cancels from a given position on.
  class Monitor_Bloques : public TMonitorProc {
   public:
    explicit Monitor_Bloques(int32_t cancela_en) : cancela_en_(cancela_en) {}
    // Stores a position only when it differs from the last one stored, so repeated calls within a
    // block add nothing. A negative limit turns the cancelling off.
    void Refresca() override {
      const int32_t p = Posicion.load();
      if (posiciones.empty() || posiciones.back() != p) posiciones.push_back(p);
      if (cancela_en_ >= 0 && p >= cancela_en_) Flag_Cancelado = true;
    }
    std::vector<int32_t> posiciones;

   private:
    int32_t cancela_en_;
  };
  test::Write_File(dir.File("f.bin"), std::string(2500, 'x'));
  TInternetQOR cliente;
  TQORSesionFTP ftp;
  DString error;
  ASSERT_TRUE(ftp.Conecta(cliente, servidor_.c_str(), "ana", "sec", error, true)) << error.Texto();
  Monitor_Bloques m(-1);
  ASSERT_TRUE(ftp.Envia_Fichero(dir.File("f.bin").c_str(), "f.bin", error, &m, true)) << error.Texto();
  // 2500 bytes go as 1000, 1000 and 500. The final position, 2500, comes after the last question
  // and so is not in the list.
  EXPECT_EQ(m.posiciones, (std::vector<int32_t>{0, 1000, 2000}));  // before each block
  EXPECT_EQ(m.Posicion.load(), 2500);
  EXPECT_EQ(m.Texto_Propio(), "Closing...");
  // At position 1000 the first block has gone and the cancel stops the second. The text counts
  // whole thousands, so 2500 shows as 2 Kb.
  Monitor_Bloques cancela(1000);
  EXPECT_FALSE(ftp.Envia_Fichero(dir.File("f.bin").c_str(), "g.bin", error, &cancela, true));
  EXPECT_EQ(error.Vista(), "Operation Canceled");
  EXPECT_EQ(cancela.Posicion.load(), 1000);
  EXPECT_EQ(cancela.Texto_Propio(), "1 Kb / 2 Kb transferred");
}

TEST_F(Ftp, FailureTexts) {
  TInternetQOR cliente;
  TQORSesionFTP ftp;
  DString error;
  EXPECT_FALSE(ftp.Conecta(cliente, servidor_.c_str(), "ana", "mal", error, true));
  EXPECT_EQ(error.Vista(), "Unable to conect to the FTP server");
  // The same session object connects after the refused login, so a failed attempt does not spoil
  // it.
  ASSERT_TRUE(ftp.Conecta(cliente, servidor_.c_str(), "ana", "sec", error, true)) << error.Texto();
  EXPECT_FALSE(ftp.Envia_Fichero(dir.File("falta.bin").c_str(), "x", error, nullptr, true));
  EXPECT_EQ(error.Vista(), "Error opening local file in Send FTP function");
  test::Write_File(dir.File("f.bin"), "abc");
  // The local file exists but the remote folder does not, so the failure is reported for the
  // remote side.
  EXPECT_FALSE(ftp.Envia_Fichero(dir.File("f.bin").c_str(), "no/hay/carpeta.bin", error, nullptr, true));
  EXPECT_EQ(error.Vista(), "Error opening remote file in Send FTP function");
  // The session still serves.
  EXPECT_TRUE(ftp.Envia_Fichero(dir.File("f.bin").c_str(), "f.bin", error, nullptr, true)) << error.Texto();
  EXPECT_EQ(test::Read_File(raiz_ + "/f.bin"), "abc");
}

}  // namespace
