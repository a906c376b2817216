// The live-tracking sender against a loopback TCP receiver: frames decoded,
// the timing of the sends, the status texts, a failing receiver and the
// refill, frames of at most 72 records, the queue's cap, a writer running
// while the sender sends, the web road and a stop while the receiver hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Receptor_mlp.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Thread_envio_puntos_mlp.h"

namespace {

using test::Receptor_MLP;

// Polls every 5 ms and tests the condition before the deadline, so it is evaluated at least once
// even with ms = 0. A timeout gives false instead of a test failure, which is why callers wrap the
// call in ASSERT_TRUE. The steady clock keeps changes of the system time out of the limit.
bool Espera(const std::function<bool()>& condicion, int ms = 10000) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Consecutive times let a lost, repeated or misplaced record show up by its number. The signs are
// mixed on purpose: Puntos(5, t) gives negative latitudes, positive longitudes and altitudes -7 to
// -3, so a frame that drops a sign fails the comparison.
std::vector<TPuntoMLP> Puntos(int n, uint32_t desde) {
  std::vector<TPuntoMLP> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    v[size_t(i)].tiempo = desde + uint32_t(i);
    v[size_t(i)].latitud = -4012345 + i;
    v[size_t(i)].longitud = 312345 - i;
    v[size_t(i)].altitud = int16_t(-7 + i);
  }
  return v;
}

// Flattens the frames in order of arrival, so one comparison with Serie checks loss, repetition
// and order at once, wherever the frame borders fall.
std::vector<uint32_t> Tiempos(const std::vector<test::Trama_MLP>& tramas) {
  std::vector<uint32_t> t;
  for (const auto& f : tramas)
    for (const auto& r : f.registros) t.push_back(r.tiempo);
  return t;
}

// The times expected for Puntos with the same start and count: Serie(100, 3) is 100, 101, 102.
std::vector<uint32_t> Serie(uint32_t desde, int n) {
  std::vector<uint32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(desde + uint32_t(i));
  return v;
}

// Swaps the global config for one kept in a temporary directory and aims a fresh sender at the
// loopback receiver. Each test queues with Envia and then watches the queue length, the status
// text and the receiver, since the sending happens on another thread.
class Envio : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = cfg_.get();
    config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
    config->GPRS_User_Name.Set_Valor("4711");
    config->GPRS_Sending_Enabled.Set_Valor(true);
    hilo = std::make_unique<TThreadEnvioPuntosMLP>();
    // Has to be set before the first Envia, because that call starts the thread.
    hilo->Puerto = receptor.Puerto();
  }
  void TearDown() override {
    // The sender goes first, while the test's settings are still current; putting config back
    // earlier would change the settings under a live sender.
    hilo.reset();
    config = anterior_;
  }
  std::string Estado() {
    DString t;
    hilo->Texto_Estado(t);
    return t.Texto();
  }
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  Receptor_MLP receptor;
  std::unique_ptr<TThreadEnvioPuntosMLP> hilo;
};

TEST_F(Envio, FirstBatchStartsTheThreadAndArrivesAsOneDecodedFrame) {
  EXPECT_EQ(Estado(), "Off");
  EXPECT_TRUE(hilo->Toca_Enviar());
  EXPECT_FALSE(hilo->Iniciado());
  const auto p = Puntos(5, 800000000);
  hilo->Envia(p.data(), 5);
  EXPECT_TRUE(hilo->Iniciado());
  ASSERT_TRUE(receptor.Espera_Recibidas(1));
  // The receiver counts a frame before the sender has dealt with the reply, so its count alone
  // doesn't mean the send is over. An empty queue together with "Ok " does.
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  const auto tramas = receptor.Tramas();
  ASSERT_EQ(tramas.size(), 1u);
  EXPECT_EQ(tramas[0].tipo, 2);
  EXPECT_EQ(tramas[0].emisor, 4711u);
  EXPECT_TRUE(tramas[0].control_ok);
  ASSERT_EQ(tramas[0].registros.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(tramas[0].registros[i].tiempo, p[i].tiempo);
    EXPECT_EQ(tramas[0].registros[i].latitud, p[i].latitud);
    EXPECT_EQ(tramas[0].registros[i].longitud, p[i].longitud);
    EXPECT_EQ(tramas[0].registros[i].altitud, p[i].altitud);
  }
  EXPECT_EQ(hilo->Num_Fallos(), 0);
}

TEST_F(Envio, TimingAndStatusTextFollowTheLastAttempt) {
  config->GPRS_Sending_Timing.Set_Valor(30);
  // Atomic because the clock may be read on the sender's thread while the test moves it.
  std::atomic<double> segundos{1.0e9};
  hilo->Reloj = [&] {
    TTempsUTC t;
    t.Pon_Segundos(segundos.load());
    return t;
  };
  const auto p = Puntos(3, 1000);
  hilo->Envia(p.data(), 3);
  ASSERT_TRUE(receptor.Espera_Recibidas(1));
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  // 10 s after an attempt with an interval of 30 s, 20 s remain, hence "Ok 20".
  segundos = 1.0e9 + 10;
  EXPECT_FALSE(hilo->Toca_Enviar());
  EXPECT_EQ(Estado(), "Ok 20");
  // Half a second remains: the text cuts it to 0, yet a send is not due until the full 30 s have
  // passed. The displayed number is therefore no test for being due.
  segundos = 1.0e9 + 29.5;
  EXPECT_FALSE(hilo->Toca_Enviar());
  EXPECT_EQ(Estado(), "Ok 0");
  segundos = 1.0e9 + 30;
  EXPECT_TRUE(hilo->Toca_Enviar());
}

// Both values lie above their limits: 100 points become 70 and 5000 kB become 1000. The limits are
// checked after a completed send because that is when they are applied.
TEST_F(Envio, PacketAndReconnectSettingsAreClampedAtTheFirstTcpSend) {
  config->GPRS_Sending_PointsPerPacket.Set_Valor(100);
  config->GPRS_Kbyte_reconnect.Set_Valor(5000);
  const auto p = Puntos(2, 50);
  hilo->Envia(p.data(), 2);
  ASSERT_TRUE(receptor.Espera_Recibidas(1));
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0; }));
  EXPECT_EQ(config->GPRS_Sending_PointsPerPacket.Valor(), 70);
  EXPECT_EQ(config->GPRS_Kbyte_reconnect.Valor(), 1000);
  // Written through to the file.
  TConfig relee(dir.File("gps.ini").c_str());
  // The second TConfig reads the same path afresh, so a clamp made in memory alone would fail
  // here.
  EXPECT_EQ(relee.GPRS_Sending_PointsPerPacket.Valor(), 70);
  EXPECT_EQ(relee.GPRS_Kbyte_reconnect.Valor(), 1000);
}

// Queues 60, 30 and 10 records, the first two against a receiver that closes. Failures leave the
// queue whole, so the last send carries 100 records, split as 72 + 28.
TEST_F(Envio, FailedSendKeepsTheQueueAndTheNextOneCarriesItInFramesOf72) {
  receptor.Pon_Modo(Receptor_MLP::Modo::Cierra);
  const auto a = Puntos(60, 100);
  hilo->Envia(a.data(), 60);
  ASSERT_TRUE(Espera([&] { return hilo->Num_Fallos() == 1; }));
  ASSERT_TRUE(Espera([&] { return Estado().rfind("Err ", 0) == 0; }));
  EXPECT_EQ(hilo->Num_Cola(), 60);
  EXPECT_FALSE(hilo->Texto_Error().Es_Vacia());
  EXPECT_TRUE(receptor.Tramas().empty());

  // A second failure: more queued than one frame holds.
  const auto b = Puntos(30, 160);
  hilo->Envia(b.data(), 30);
  ASSERT_TRUE(Espera([&] { return hilo->Num_Fallos() == 2; }));
  EXPECT_EQ(hilo->Num_Cola(), 90);

  receptor.Pon_Modo(Receptor_MLP::Modo::Responde);
  const auto c = Puntos(10, 190);
  hilo->Envia(c.data(), 10);
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  const auto tramas = receptor.Tramas();
  ASSERT_EQ(tramas.size(), 2u);
  EXPECT_EQ(tramas[0].registros.size(), 72u);
  EXPECT_EQ(tramas[1].registros.size(), 28u);
  EXPECT_TRUE(tramas[0].control_ok && tramas[1].control_ok);
  // Times 100 to 199 in one run show that the failed batches go out ahead of the newer one and
  // without repeats.
  EXPECT_EQ(Tiempos(tramas), Serie(100, 100));
  // One good send clears the two failures counted before.
  EXPECT_EQ(hilo->Num_Fallos(), 0);
}

TEST_F(Envio, QueueOverflowDropsTheQueuedRecordsAndAnOversizedBatchKeepsItsNewest) {
  // Without a sender id nothing is sent: the records stay queued.
  config->GPRS_User_Name.Set_Valor("");
  const auto a = Puntos(990, 10000);
  hilo->Envia(a.data(), 990);
  ASSERT_TRUE(Espera([&] { return Estado().rfind("Log.. ", 0) == 0; }));
  EXPECT_EQ(hilo->Num_Cola(), 990);
  EXPECT_EQ(hilo->Id_Emisor(), 0u);
  EXPECT_EQ(receptor.Recibidas(), 0);

  config->GPRS_User_Name.Set_Valor("12");
  const auto b = Puntos(20, 20000);
  // 990 + 20 would pass the cap of 999, so the 990 waiting records are dropped and the new batch
  // alone is sent.
  hilo->Envia(b.data(), 20);
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  auto tramas = receptor.Tramas();
  ASSERT_EQ(tramas.size(), 1u);
  EXPECT_EQ(tramas[0].emisor, 12u);
  EXPECT_EQ(Tiempos(tramas), Serie(20000, 20));

  // A batch larger than the queue keeps its last 999 records; without a
  // server nothing is sent and the status says so.
  config->GPRS_Sending_Host.Set_Valor("");
  const auto c = Puntos(1500, 30000);
  hilo->Envia(c.data(), 1500);
  ASSERT_TRUE(Espera([&] { return Estado().rfind("No server ", 0) == 0; }));
  EXPECT_EQ(hilo->Num_Cola(), 999);
  // A missing server is reported in the status but doesn't count as a failed send.
  EXPECT_EQ(hilo->Num_Fallos(), 0);
  config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
  // An empty batch adds no record; it makes the sender try the waiting queue again with the
  // restored host.
  hilo->Envia(nullptr, 0);
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  tramas = receptor.Tramas();
  // Skips the frame of the earlier 20-record batch, which the receiver still holds.
  std::vector<test::Trama_MLP> resto(tramas.begin() + 1, tramas.end());
  // 1500 - 999 = 501 old records are cut, so the first one sent has time 30501. They need at least
  // 14 frames, as 13 x 72 is 936.
  EXPECT_EQ(Tiempos(resto), Serie(30000 + 501, 999));
  for (const auto& t : resto) EXPECT_LE(t.registros.size(), 72u);
}

TEST_F(Envio, WriterQueueingWhileTheSenderSendsLosesAndRepeatsNothing) {
  // 100 x 7 = 700 records stay below the cap of 999 even if nothing leaves meanwhile. Raising
  // either number past that would let the queue drop records and break the expected series.
  constexpr int kLotes = 100, kPorLote = 7;
  std::thread escritor([&] {
    for (int i = 0; i < kLotes; ++i) {
      const auto p = Puntos(kPorLote, uint32_t(i * kPorLote));
      hilo->Envia(p.data(), kPorLote);
      std::this_thread::yield();
    }
  });
  escritor.join();
  // Asks for one more pass, in case the last batch was queued while a send was under way. It comes
  // after the join, so the writer has finished by then.
  hilo->Envia(nullptr, 0);
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  // Nothing was dropped (the queue never held 999): every record once, in order.
  EXPECT_EQ(Tiempos(receptor.Tramas()), Serie(0, kLotes * kPorLote));
}

TEST_F(Envio, WebRoadSendsTheTextFrameInTheQuery) {
  test::Servidor_HTTP web;
  web.Ruta("/importtxt.php", "ok");
  config->GPRS_Envia_por_web.Set_Valor(1);
  config->GPRS_Web_Host.Set_Valor(web.Direccion().c_str());
  TPuntoMLP p;
  p.tiempo = 123;
  p.latitud = 4012345;
  p.longitud = -312345;
  p.altitud = 250;
  hilo->Envia(&p, 1);
  ASSERT_TRUE(web.Espera_Peticiones(1));
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  // The fields run together without separators: sender 0000004711, time 0000000123, N4012345,
  // W00312345 and +0250. Zero padding keeps the widths fixed, and a negative longitude turns into
  // W with its absolute value.
  EXPECT_EQ(web.Ultima_Ruta(), "/importtxt.php?dtp=00000047110000000123N4012345W00312345+0250");
  EXPECT_EQ(receptor.Recibidas(), 0);
}

TEST_F(Envio, StopWhileTheReceiverHangsEndsTheThread) {
  receptor.Pon_Modo(Receptor_MLP::Modo::Cuelga);
  const auto p = Puntos(4, 1);
  hilo->Envia(p.data(), 4);
  ASSERT_TRUE(receptor.Espera_Recibidas(1));
  // The frame has arrived but no reply comes, so the status still shows four records being sent.
  EXPECT_TRUE(Estado().rfind("Snd:4", 0) == 0);
  hilo->Para(true);
  EXPECT_TRUE(hilo->Finalizado());
  // Records without an answer stay in the queue when the thread is stopped.
  EXPECT_EQ(hilo->Num_Cola(), 4);
}

TEST_F(Envio, SendErrorStopsTheSenderAndSwitchesSendingOff) {
  const auto p = Puntos(1, 1);
  hilo->Envia(p.data(), 1);
  // Lets the first send finish, so that the error below meets an idle, running thread.
  ASSERT_TRUE(Espera([&] { return hilo->Num_Cola() == 0 && Estado().rfind("Ok ", 0) == 0; }));
  hilo->Error_Envio("Start error");
  EXPECT_TRUE(hilo->Finalizado());
  EXPECT_TRUE(hilo->Parado_Por_Error());
  EXPECT_FALSE(config->GPRS_Sending_Enabled.Valor());
  EXPECT_EQ(std::string(hilo->Texto_Error().Texto()), "MLP sending err: Start error");
  EXPECT_EQ(Estado(), "Log Err.");
}

}  // namespace

namespace {

// The web host keeps the port and loses the outer spaces, while the TCP host also loses the port
// and the brackets. A bare "::1" must pass whole: its colons are part of the address and don't
// introduce a port.
TEST_F(Envio, TrackingServerSettingBecomesBothHostsAtStartUp) {
  struct Caso {
    const char* servidor;
    const char* web;
    const char* tcp;
  };
  const Caso casos[] = {{"", "", ""},
                        {"track.example", "track.example", "track.example"},
                        {" 127.0.0.1:8080 ", "127.0.0.1:8080", "127.0.0.1"},
                        {"[::1]:8080", "[::1]:8080", "::1"},
                        {"::1", "::1", "::1"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.servidor);
    config->Graba_Valor("Internet", "Tracking_Server", c.servidor);
    Aplica_Servidor_Seguimiento();
    EXPECT_STREQ(config->GPRS_Web_Host.Copia().Texto(), c.web);
    EXPECT_STREQ(config->GPRS_Sending_Host.Copia().Texto(), c.tcp);
  }
}

}  // namespace
