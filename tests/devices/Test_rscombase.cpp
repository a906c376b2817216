// Serial ports and the moving-map mailslot against simulated devices on
// pseudo-terminals, a port in memory on a virtual clock, and datagram clients.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "Enum_serial.h"
#include "Kit_dispositivo.h"
#include "Plat_folders.h"
#include "Plat_serie.h"
#include "Rscombase.h"
#include "Test_util.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time during a test cannot distort the
// bounds.
int64_t Ms_Desde(Reloj::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - t).count();
}

// The length is passed on its own because replies may contain zero bytes, at which a plain C
// string would end.
std::string Bytes(const DString& d, int n) { return std::string(d.Texto(), size_t(n)); }

// The pseudo-terminal takes the place of COM 2. The remembered port list is dropped before and
// after each test, so that no mapping carries over to the next.
class PuertoSerie : public ::testing::Test {
 protected:
  void SetUp() override {
    puertos_com::Olvida_Memoria();
    pty_.Entra_Como_COM(2);
  }
  void TearDown() override { puertos_com::Olvida_Memoria(); }
  kit::TPty pty_;
};

TEST_F(PuertoSerie, OpensTheMappedComAndExchangesRawBytes) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 4800, true));
  EXPECT_TRUE(p.Esta_Abierto());
  EXPECT_EQ(p.Indice_Puerto(), 2);
  EXPECT_EQ(p.Baudios(), 4800);
  kit::TDispositivoSimulado d(pty_);
  // A tty left cooked would turn this CR into LF, hold the bytes until a line
  // end and echo the request back.
  d.Espera("PING\r").Envia(std::string("PO\rNG\0\x10", 7));
  d.Arranca();
  // A length of -1 sends the text up to its terminating zero.
  p.Escribe("PING\r", -1);
  DString r;
  const int n = p.Lee(1000, r, 7, true);
  ASSERT_EQ(n, 7);
  EXPECT_EQ(Bytes(r, n), std::string("PO\rNG\0\x10", 7));
  EXPECT_TRUE(d.Termina());
  EXPECT_EQ(d.Recibido(), "PING\r");
  EXPECT_EQ(p.Llamadas_Lectura(), 1);
}

// The last argument of Abre chooses how a port that cannot be opened is reported: false returns
// false, true throws code 1. Opening an object that is already open throws code 0 either way.
TEST_F(PuertoSerie, OpeningRules) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 9600, false));
  try {
    p.Abre(2, 9600, false);
    FAIL() << "an open port opened again";
  } catch (const TXErrorRScom& e) {
    EXPECT_EQ(e.Codigo, 0u);
  }
  // Windows opens a port for one owner: a second port object cannot take it.
  TRscombase otro;
  EXPECT_FALSE(otro.Abre(2, 9600, false));
  p.Cierra();
  EXPECT_TRUE(otro.Abre(2, 9600, false));

  TRscombase falta;
  EXPECT_FALSE(falta.Abre(40, 9600, false));
  EXPECT_FALSE(falta.Esta_Abierto());
  try {
    falta.Abre(40, 9600, true);
    FAIL();
  } catch (const TXErrorRScom& e) {
    EXPECT_EQ(e.Codigo, 1u);
    // The object must still count as closed after the throw, so that it can be used for another
    // attempt.
    EXPECT_FALSE(falta.Esta_Abierto());
  }
}

// Here the port does open and a later step fails, so the error is thrown even though the last
// argument is false. The port has to be closed on the way out, or it would stay held.
TEST_F(PuertoSerie, ALineSettingFailureClosesThePortAndNamesTheCall) {
  TRscombase p;
  try {
    p.Abre(2, 12345, false);
    FAIL() << "a rate the tty cannot take was accepted";
  } catch (const TXErrorRScom& e) {
    EXPECT_EQ(e.Codigo, 2u);
    EXPECT_STREQ(e.Detalle.Texto(), "SetCommState");
    EXPECT_EQ(e.Error_Sistema, unsigned(EINVAL));
  }
  EXPECT_FALSE(p.Esta_Abierto());
}

TEST_F(PuertoSerie, ClosedPortOperationsThrowCodeFour) {
  TRscombase p;
  DString r;
  // Turns a throw into its code, and the absence of one into -1, which is not a code the port uses
  // here.
  auto codigo = [](auto&& f) {
    try {
      f();
    } catch (const TXErrorRScom& e) {
      return int(e.Codigo);
    }
    return -1;
  };
  EXPECT_EQ(codigo([&] { p.Escribe("x", -1); }), 4);
  EXPECT_EQ(codigo([&] { p.Lee(10, r, 5, false); }), 4);
  p.Cierra();  // nothing on a closed port
  // The overload without a length reports a closed port by returning false, where the one with a
  // length throws.
  EXPECT_FALSE(p.Escribe("x"));
}

TEST_F(PuertoSerie, ATimedReadReturnsTheMomentItsBytesAreIn) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 9600, true));
  const std::string trama(27, 'g');
  kit::TDispositivoSimulado d(pty_);
  // Ten bytes are sent, then the other 17 after a 30 ms pause. The read has to join both parts and
  // return as soon as it holds 27.
  d.Envia_Partido(trama, {10}, 30);
  const auto t0 = Reloj::now();
  d.Arranca();
  DString r;
  const int n = p.Lee(1000, r, 27, true);
  const int64_t ms = Ms_Desde(t0);
  EXPECT_EQ(n, 27);
  EXPECT_EQ(Bytes(r, n), trama);
  // A little under the 30 ms pause, to leave room for timer rounding.
  EXPECT_GE(ms, 25);   // the first ten bytes alone did not end it
  EXPECT_LT(ms, 500);  // nor did it wait for its time-out
  EXPECT_TRUE(d.Termina());
}

TEST_F(PuertoSerie, ALineReadStopsAtTheEndCharacter) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 4800, true));
  kit::TDispositivoSimulado d(pty_);
  d.Envia(kit::Linea_NMEA("GPGLL,4916.45,N,12311.12,W,225444,A"));
  const auto t0 = Reloj::now();
  d.Arranca();
  DString r;
  // Asks for 100 bytes, more than the sentence has, so just the end character can stop the read
  // before its two seconds are up.
  const int n = p.Lee(2000, r, 100, true, '\n');
  EXPECT_LT(Ms_Desde(t0), 1000);
  ASSERT_GT(n, 0);
  EXPECT_EQ(Bytes(r, n), kit::Linea_NMEA("GPGLL,4916.45,N,12311.12,W,225444,A"));
  EXPECT_TRUE(d.Termina());
}

TEST_F(PuertoSerie, ZeroWantedReturnsAtOnceAndSilenceReturnsZeroAtItsTimeOut) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 9600, true));
  DString r;
  auto t0 = Reloj::now();
  // The five second time-out must not matter when no bytes are wanted.
  EXPECT_EQ(p.Lee(5000, r, 0, true), 0);
  EXPECT_LT(Ms_Desde(t0), 100);
  t0 = Reloj::now();
  EXPECT_EQ(p.Lee(60, r, 10, true), 0);
  const int64_t ms = Ms_Desde(t0);
  EXPECT_GE(ms, 55);
  EXPECT_LT(ms, 500);
  EXPECT_STREQ(r.Texto(), "");
}

TEST_F(PuertoSerie, AnUnpluggedDeviceFailsTheReadInsteadOfStayingSilent) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 9600, true));
  kit::TDispositivoSimulado d(pty_);
  d.Envia("AB").Silencio(20).Cuelga();
  d.Arranca();
  DString r;
  // What came before the hang-up is delivered first.
  int n = p.Lee(2000, r, 2, true);
  EXPECT_EQ(Bytes(r, n), "AB");
  // Waiting for the device's script to end makes sure the hang-up has happened before the next
  // read starts its clock.
  EXPECT_TRUE(d.Termina());
  const auto t0 = Reloj::now();
  try {
    p.Lee(3000, r, 10, true);
    FAIL() << "a hung-up port read as silence";
  } catch (const TXErrorRScom& e) {
    EXPECT_EQ(e.Codigo, 3u);
    EXPECT_EQ(e.Error_Sistema, unsigned(EIO));
  }
  // With the last argument false the same failure returns -1. That keeps it apart from 0, which
  // means silence. Both reads share one time limit, well below the three seconds either could
  // wait.
  EXPECT_EQ(p.Lee(3000, r, 10, false), -1);
  EXPECT_LT(Ms_Desde(t0), 1000);
}

TEST_F(PuertoSerie, OneMebibyteArrivesWholeAndInOrder) {
  std::string datos(1 << 20, '\0');
  // The i / 251 term shifts the pattern, so it does not repeat every 256 bytes: byte 0 is 0 but
  // byte 256 is 1. A lost or swapped block would therefore show.
  for (size_t i = 0; i < datos.size(); ++i) datos[i] = char((i * 7 + i / 251) & 0xFF);
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 115200, true));
  kit::TDispositivoSimulado d(pty_);
  d.Envia(datos);
  d.Arranca();
  std::string llegado;
  DString r;
  while (llegado.size() < datos.size()) {
    const int n = p.Lee(2000, r, 65536, true);
    // Silence or a failure ends the loop, so missing data fails the size check below instead of
    // hanging the test.
    if (n <= 0) break;
    llegado.append(r.Texto(), size_t(n));
  }
  EXPECT_TRUE(d.Termina());
  ASSERT_EQ(llegado.size(), datos.size());
  // Compared as a truth value, since EXPECT_EQ would print both megabyte strings on a mismatch.
  EXPECT_TRUE(llegado == datos);
}

TEST_F(PuertoSerie, AskPurgesWhatCameBeforeTheQuestion) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 9600, true));
  ASSERT_EQ(::write(pty_.Maestro(), "stale", 5), 5);
  // Gives the stale bytes time to reach the port's input queue, so that they are there to be
  // purged. Were they kept, the two bytes read would be "st".
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  kit::TDispositivoSimulado d(pty_);
  d.Espera("Q?").Envia("OK");
  d.Arranca();
  DString r;
  const int n = p.Pregunta("Q?", r, 1000, -1, 2);
  EXPECT_EQ(Bytes(r, n), "OK");
  EXPECT_TRUE(d.Termina());
}

TEST_F(PuertoSerie, ModemLinesOnAPseudoTerminalAreIgnored) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(2, 9600, true));
  // A pseudo-terminal has no DTR or RTS lines to set, so the request cannot take effect. The port
  // must take that quietly and stay open.
  p.Funcion_Escape(ESC_SETDTR);
  p.Funcion_Escape(ESC_CLRRTS);
  EXPECT_TRUE(p.Esta_Abierto());
}

// ---------------------------------------------------------------- port in memory

class PuertoMemoria : public ::testing::Test {
 protected:
  // Installing the channel swaps real ports for one in memory. The state it returns is shared with
  // the test, which scripts the arrivals and reads the virtual clock from it.
  void SetUp() override { e_ = kit::TCanalMemoria::Instala(); }
  void TearDown() override { kit::TCanalMemoria::Desinstala(); }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
};

TEST_F(PuertoMemoria, TimeOutsRunOnTheVirtualClock) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(0, 9600, true));
  // The bytes arrive at virtual time 300, which is where the first read ends. The second finds
  // nothing and runs its full time-out: 300 + 10000 = 10300.
  e_->llegadas.push_back({300, "abc"});
  DString r;
  const auto t0 = Reloj::now();
  EXPECT_EQ(p.Lee(10000, r, 3, true), 3);
  EXPECT_EQ(e_->reloj_ms, 300);
  EXPECT_EQ(p.Lee(10000, r, 5, true), 0);
  EXPECT_EQ(e_->reloj_ms, 10300);
  EXPECT_LT(Ms_Desde(t0), 1000);
  // Wanted -1 asks for the input queue size.
  p.Lee(10, r, -1, true);
  EXPECT_EQ(e_->pedidos.back(), 25500);
}

TEST_F(PuertoMemoria, AWriteThatCannotGoWholeIsAnError) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(0, 9600, true));
  // The port takes four bytes, "$GPG", and then no more. The write keeps trying until its budget
  // of one virtual second is spent and then throws.
  e_->max_escritura = 4;
  try {
    p.Escribe("$GPGGA,123", -1);
    FAIL() << "a short write was taken for a whole one";
  } catch (const TXErrorRScom& e) {
    EXPECT_EQ(e.Codigo, 5u);
    EXPECT_EQ(e.Error_Sistema, unsigned(ETIMEDOUT));
  }
  EXPECT_EQ(e_->reloj_ms, 1000);  // the write budget
  e_->max_escritura = -1;
  p.Escribe("", -1);  // nothing to send is no error
  p.Escribe("abcdef", 3);
  // The four bytes that went out before the failure stay written, and the later call adds just the
  // three it was told to send.
  EXPECT_EQ(e_->escrito, "$GPGabc");
}

// ---------------------------------------------------------------- errors

TEST(ErrorPuerto, Texts) {
  // Codes 2 and 3 add the system's error number to the text, and 2 also names the call. Code 1 has
  // no text of its own, and a code outside the table gets the default one.
  struct Caso {
    unsigned codigo;
    const char* detalle;
    unsigned sistema;
    const char* texto;
  } casos[] = {
      {0, "", 0, "Already connected"},
      {1, "", 0, ""},
      {2, "SetCommState", 5, "System error: SetCommState lasterror= 5"},
      {3, "", 5, "Error receiving lasterror= 5"},
      {4, "", 0, "Error, port closed!"},
      {5, "", 0, "Error sending"},
      {9, "", 0, "Error default"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    DString t;
    TXErrorRScom(c.codigo, c.detalle, c.sistema).Texto(t);
    EXPECT_STREQ(t.Texto(), c.texto);
  }
}

// ---------------------------------------------------------------- mailslot

class Buzon : public ::testing::Test {
 protected:
  // The mailslot's socket file is made in the runtime folder, so a temporary one keeps the test
  // away from a running copy of the program.
  void SetUp() override { plat::Set_Runtime_Folder(dir_.Path()); }
  void TearDown() override { plat::Set_Runtime_Folder(""); }
  int Envia(const std::string& s) { return plat::TBuzonDatagramas::Envia(NOMBRE_BUZON, s.data(), int(s.size())); }
  test::Temp_Dir dir_;
};

TEST_F(Buzon, ASocketOfTheUserAloneThatASecondCopyCannotTake) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(PUERTO_BUZON, 0, true));
  EXPECT_TRUE(p.Es_Buzon());
  struct stat st {};
  ASSERT_EQ(::stat((dir_.Path() + "/senderix_movingmap").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // Read and write for the owner and nothing for others, so other users' processes cannot send to
  // it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TRscombase segundo;
  // The refused copy must also leave the socket file alone; the message sent next has to reach the
  // first one.
  EXPECT_FALSE(segundo.Abre(PUERTO_BUZON, 0, false));
  // The running copy still gets its messages.
  ASSERT_EQ(Envia("$GPGGA\r\n"), 0);
  DString r;
  EXPECT_EQ(p.Lee(1000, r, 8, true), 8);
  // Purging or setting a mailslot touches nothing.
  p.Purga(true);
  p.Pon_Timeouts();
}

TEST_F(Buzon, AStaleSocketFileIsTakenOver) {
  {
    plat::TBuzonDatagramas muerto;
    ASSERT_EQ(muerto.Crea(NOMBRE_BUZON, 400), 0);
    // A copy that died leaves its file behind.
    const std::string ruta = muerto.Ruta();
    // Destroying the object removes its file. A second hard link keeps the socket's name alive
    // past that, and the rename below puts it back, which leaves a file with no process behind it.
    ASSERT_EQ(::link(ruta.c_str(), (ruta + ".keep").c_str()), 0);
  }
  ASSERT_EQ(::rename((dir_.Path() + "/senderix_movingmap.keep").c_str(), (dir_.Path() + "/senderix_movingmap").c_str()),
            0);
  TRscombase p;
  EXPECT_TRUE(p.Abre(PUERTO_BUZON, 0, false));
}

TEST_F(Buzon, MessagesAreReadWholeInOrderAndOverlongOnesAreDropped) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(PUERTO_BUZON, 0, true));
  // The limit is 400 bytes: 401 is one too many and is dropped without an error to the sender,
  // while exactly 400 must pass.
  const std::string largo(401, 'x');
  const std::string justo(400, 'y');
  ASSERT_EQ(Envia(largo), 0);
  ASSERT_EQ(Envia(justo), 0);
  ASSERT_EQ(Envia("tail"), 0);
  DString r;
  // A read asking less than a message holds loses nothing of it.
  std::string todo;
  // Four reads of 100 bytes empty the long message and a fifth gets "tail", 404 bytes in all. The
  // rest of a message has to be kept between reads for this to work.
  for (int k = 0; k < 5 && todo.size() < 404; ++k) {
    const int n = p.Lee(200, r, 100, true);
    todo.append(r.Texto(), size_t(n));
  }
  EXPECT_EQ(todo, justo + "tail");
  // Nothing more: a mailslot read never fails, it returns 0 at its time-out.
  EXPECT_EQ(p.Lee(50, r, 10, true), 0);
}

TEST_F(Buzon, AThousandMessagesArriveWithoutLoss) {
  TRscombase p;
  ASSERT_TRUE(p.Abre(PUERTO_BUZON, 0, true));
  // The client sends from its own thread, so messages arrive while the reader is taking earlier
  // ones out.
  std::thread cliente([&] {
    for (int i = 0; i < 1000; ++i) {
      char m[32];
      const int n = std::snprintf(m, sizeof m, "%d\n", i);
      Envia(std::string(m, size_t(n)));
    }
  });
  DString r;
  int siguiente = 0;
  while (siguiente < 1000) {
    const int n = p.Lee(2000, r, 100, true, '\n');
    if (n <= 0) break;
    // Each message holds its own number, so a lost, repeated or swapped one shows at the first
    // number that does not match.
    ASSERT_EQ(std::atoi(r.Texto()), siguiente);
    ++siguiente;
  }
  cliente.join();
  EXPECT_EQ(siguiente, 1000);
}

}  // namespace
