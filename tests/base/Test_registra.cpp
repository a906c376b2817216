#include "Registra.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Plat_folders.h"
#include "Test_util.h"
#include "Utiles_varios.h"

namespace {

// Points the program folder at a fresh folder for the extent of a test.
class Carpeta_Programa {
 public:
  Carpeta_Programa() : antes_(plat::Program_Folder()) { plat::Set_Program_Folder(dir_.Path()); }
  ~Carpeta_Programa() { plat::Set_Program_Folder(antes_); }
  std::string File(const std::string& n) const { return dir_.File(n); }

 private:
  test::Temp_Dir dir_;
  std::string antes_;
};

const std::string kAsteriscos(64, '*');
// Every "yyyy-mm-dd hh:mm:ss" becomes "FECHA".
std::string Sin_Fechas(const std::string& s) {
  const std::string forma = "dddd-dd-dd dd:dd:dd";
  std::string r;
  for (size_t i = 0; i < s.size();) {
    bool es = i + forma.size() <= s.size();
    for (size_t k = 0; es && k < forma.size(); ++k)
      es = forma[k] == 'd' ? (s[i + k] >= '0' && s[i + k] <= '9') : s[i + k] == forma[k];
    if (es) {
      r += "FECHA";
      i += forma.size();
    } else {
      r += s[i++];
    }
  }
  return r;
}

}  // namespace

TEST(Registra, BannerMessagesAndReopening) {
  Carpeta_Programa c;
  std::string p = c.File("trace.log");
  {
    TRegistra r("some/where/trace.log");
    EXPECT_EQ(r.Nombre_Registro(), p.c_str());
    EXPECT_EQ(r.Nombre_Viejo(), c.File("trace.OLD").c_str());
    EXPECT_FALSE(r.Esta_Abierto()) << "the banner ends with a line feed";
    r.Anota("plain", false);
    EXPECT_TRUE(r.Esta_Abierto());
    r.Anota("stamped\n", true).Anota_Texto("again");
  }
  std::string s = test::Read_File(p);
  // Date and time stamps are checked for their shape, then blanked out.
  std::string formas = Sin_Fechas(s);
  EXPECT_EQ(formas, "\r\n*****\r\n" + kAsteriscos + "\r\nFECHA Start\r\n" + "\r\n*****\r\nplain\r\nFECHA  stamped\n" +
                        "\r\n*****\r\nagain\r\nfin\n");
}

TEST(Registra, DestroyingAClosedLogWritesNothing) {
  Carpeta_Programa c;
  std::string antes;
  {
    TRegistra r("x.log");
    r.Anota("line\n", false);
    antes = test::Read_File(c.File("x.log"));
  }
  EXPECT_EQ(test::Read_File(c.File("x.log")), antes);
  EXPECT_EQ(antes.find("fin"), std::string::npos);
}

TEST(Registra, RotatesAtTheByteLimit) {
  Carpeta_Programa c;
  std::string p = c.File("r.log"), viejo = c.File("r.OLD");
  TRegistra r("r.log");
  const int64_t tam = static_cast<int64_t>(test::Read_File(p).size());
  // Reopening writes 7 + 2 bytes before the text: one byte short of the limit.
  r.Anota_Texto(std::string(static_cast<size_t>(TRegistra::kTamanoRotacion - 1 - tam - 9), 'a').c_str());
  EXPECT_TRUE(r.Esta_Abierto());
  EXPECT_FALSE(::access(viejo.c_str(), F_OK) == 0);
  // The next message passes it: the log moves to ".OLD" and a new one holds a blank.
  r.Anota_Texto("b");
  EXPECT_FALSE(r.Esta_Abierto());
  EXPECT_EQ(test::Read_File(viejo).size(), static_cast<size_t>(TRegistra::kTamanoRotacion + 2));
  EXPECT_EQ(test::Read_File(p), " ");
  // A single large message rotates right after it, replacing the older copy.
  std::string grande(600000, 'g');
  r.Anota_Texto(grande.c_str());
  EXPECT_NE(test::Read_File(viejo).find(grande), std::string::npos);
  EXPECT_EQ(test::Read_File(p), " ");
  r.Anota_Texto("after\n");
  EXPECT_EQ(test::Read_File(p), " \r\n*****\r\nafter\n");
}

TEST(Registra, FailedRotationIsReportedAndLoggingGoesOn) {
  Carpeta_Programa c;
  std::string p = c.File("f.log");
  TRegistra r("f.log");
  testing::internal::CaptureStderr();
  // The log's descriptor will be the lowest free one; with the descriptor limit
  // set to it, no file can be created once the log is closed.
  int sonda = ::dup(0);
  ASSERT_GE(sonda, 0);
  ::close(sonda);
  r.Anota_Texto("open");
  struct rlimit antes;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &antes), 0);
  struct rlimit lim = antes;
  lim.rlim_cur = static_cast<rlim_t>(sonda);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lim), 0);
  std::string grande(600000, 'g');
  EXPECT_NO_THROW(r.Anota_Texto(grande.c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_NOFILE, &antes);
  EXPECT_NE(err.find("Can´t open file REGISTRA to write"), std::string::npos) << err;
  EXPECT_NE(test::Read_File(c.File("f.OLD")).find(grande), std::string::npos);
  r.Anota_Texto("still logging\n");
  EXPECT_EQ(test::Read_File(p), "\r\n*****\r\nstill logging\n");
}

TEST(Registra, ThreadsWriteWholeLines) {
  Carpeta_Programa c;
  {
    TRegistra r("t.log");
    std::vector<std::thread> hilos;
    for (int t = 0; t < 4; ++t)
      hilos.emplace_back([&r, t] {
        for (int i = 0; i < 200; ++i) {
          std::string m = "thread " + std::to_string(t) + " message " + std::to_string(i);
          if (i % 2) m += "\n";
          r.Anota(m.c_str(), i % 3 == 0);
        }
      });
    for (auto& h : hilos) h.join();
  }
  std::string s = Sin_Fechas(test::Read_File(c.File("t.log")));
  // Every message is whole on its own line.
  std::set<std::string> vistas;
  size_t i = 0;
  while ((i = s.find("\r\n", i)) != std::string::npos) {
    i += 2;
    size_t fin = s.find_first_of("\r\n", i);
    std::string l = s.substr(i, fin == std::string::npos ? std::string::npos : fin - i);
    if (l.rfind("FECHA  ", 0) == 0) l = l.substr(7);
    if (l.rfind("thread ", 0) == 0) vistas.insert(l);
  }
  for (int t = 0; t < 4; ++t)
    for (int m = 0; m < 200; ++m) EXPECT_TRUE(vistas.count("thread " + std::to_string(t) + " message " + std::to_string(m)));
  EXPECT_EQ(vistas.size(), 800u);
}

// Two processes with the same log, each keeping it open across messages:
// every line of both is there, whole.
TEST(Registra, TwoProcessesAppendWithoutLosingLines) {
  Carpeta_Programa c;
  constexpr int kLineas = 400;
  int salida[2];
  ASSERT_EQ(::pipe(salida), 0);
  std::vector<pid_t> hijos;
  for (char quien : {'A', 'B'}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(salida[1]);
      char c0;
      // Both start when the parent closes the pipe.
      (void)!::read(salida[0], &c0, 1);
      {
        TRegistra r("shared.log");
        for (int i = 0; i < kLineas; ++i) {
          std::string m = std::string(1, quien) + " line " + std::to_string(i);
          // Most messages leave the file open for the next one.
          if (i % 50 == 49) m += "\n";
          r.Anota(m.c_str(), false);
        }
      }
      ::_exit(0);
    }
    hijos.push_back(pid);
  }
  ::close(salida[0]);
  ::close(salida[1]);
  for (pid_t h : hijos) {
    int estado = 0;
    ASSERT_EQ(::waitpid(h, &estado, 0), h);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  }
  const std::string s = test::Read_File(c.File("shared.log"));
  std::multiset<std::string> vistas;
  size_t i = 0;
  while ((i = s.find("\r\n", i)) != std::string::npos) {
    i += 2;
    const size_t fin = s.find_first_of("\r\n", i);
    const std::string l = s.substr(i, fin == std::string::npos ? std::string::npos : fin - i);
    if (l.size() > 2 && (l[0] == 'A' || l[0] == 'B') && l[1] == ' ') vistas.insert(l);
  }
  EXPECT_EQ(vistas.size(), size_t(2 * kLineas));
  for (char quien : {'A', 'B'})
    for (int k = 0; k < kLineas; ++k)
      EXPECT_EQ(vistas.count(std::string(1, quien) + " line " + std::to_string(k)), 1u) << quien << k;
  // Both banners and both ends.
  size_t inicios = 0;
  for (size_t k = s.find(" Start"); k != std::string::npos; k = s.find(" Start", k + 1)) ++inicios;
  EXPECT_EQ(inicios, 2u);
}

TEST(Registra, TrazaWritesToTheProgramLogWhileItExists) {
  Carpeta_Programa c;
  Traza("nobody listens");
  {
    TRegistraGPS r;
    EXPECT_EQ(Registro_Global.load(), &r);
    Traza("hello\n");
  }
  EXPECT_EQ(Registro_Global.load(), nullptr);
  Traza("gone");
  std::string s = test::Read_File(c.File("senderix.log"));
  EXPECT_EQ(s.find("nobody"), std::string::npos);
  EXPECT_TRUE(s.ends_with("\r\n*****\r\nhello\n")) << testing::PrintToString(s);
  EXPECT_EQ(s.find("gone"), std::string::npos);
}

TEST(Registra, DeviceErrorsWriteAtMostNineteenLinesAndNoRepeatInARow) {
  Carpeta_Programa carpeta;
  std::string texto;
  {
    TRegistraGPS registro;
    registro.Error_Dispositivo("Timeout", "COM3");
    registro.Error_Dispositivo("Timeout", "COM3");  // the same line: not written
    registro.Error_Dispositivo("Bad checksum", "COM3");
    registro.Error_Dispositivo("Timeout", "COM3");  // again after another: written
    for (int i = 0; i < 21; ++i) registro.Error_Dispositivo("Error", std::to_string(i).c_str());
    texto = test::Read_File(carpeta.File(TRegistraGPS::kNombre));
    EXPECT_EQ(Registro_GPS(), &registro);
  }
  int lineas = 0;
  for (size_t p = texto.find("COMM Error: "); p != std::string::npos; p = texto.find("COMM Error: ", p + 1)) ++lineas;
  // 25 calls: the 20th and later write nothing; of the first 19, one repeated.
  EXPECT_EQ(lineas, 18);
  EXPECT_NE(texto.find("COMM Error: Timeout COM3"), std::string::npos);
  EXPECT_NE(texto.find("COMM Error: Error 14"), std::string::npos);
  EXPECT_EQ(texto.find("COMM Error: Error 15"), std::string::npos);
}
