// The web request thread: answers reach the callback on the main thread, the
// worker sleeps between requests, and a holder going during a hanging request
// stops its worker.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "Avisos.h"
#include "Internet_thread_ask.h"
#include "Plat_messages.h"
#include "Servidor_http.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Pumps the main thread's queue until `hecho` or 10 s.
template <class F>
bool Bombea_Hasta(F hecho) {
  const auto limite = Reloj::now() + std::chrono::seconds(10);
  while (!hecho() && Reloj::now() < limite) {
    plat::Pump_Messages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return hecho();
}

struct Llamada {
  bool ok;
  std::string texto;
  std::thread::id hilo;
  uint8_t tag;
};

class HiloInternet : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Set_Main_Thread();
    plat::Clear_Messages();
  }
};

TEST_F(HiloInternet, TwoRequestsInARowEachCallTheCallbackOnceOnTheMainThread) {
  test::Servidor_HTTP s;
  s.Ruta("/v", "6.4.f");
  s.Ruta("/n", "noticias");
  std::vector<Llamada> llamadas;
  TInternetThreadAsk a;
  a.Callback = [&](bool ok, DString& t) { llamadas.push_back({ok, std::string(t.Vista()), std::this_thread::get_id(), a.Tag}); };
  EXPECT_FALSE(a.Ocupado());
  a.Tag = 1;
  a.Pregunta(s.Url("/v?actver=1").c_str());
  ASSERT_TRUE(Bombea_Hasta([&] { return llamadas.size() == 1 && !a.Ocupado(); }));
  a.Tag = 0;
  a.Pregunta(s.Url("/n").c_str());
  ASSERT_TRUE(Bombea_Hasta([&] { return llamadas.size() == 2 && !a.Ocupado(); }));
  // A failure reaches the owner as a false flag.
  a.Pregunta("http://127.0.0.1:1/");
  ASSERT_TRUE(Bombea_Hasta([&] { return llamadas.size() == 3; }));
  const auto hasta = Reloj::now() + std::chrono::milliseconds(200);
  Bombea_Hasta([&] { return Reloj::now() > hasta; });  // nothing more may come
  ASSERT_EQ(llamadas.size(), 3u);
  EXPECT_TRUE(llamadas[0].ok);
  EXPECT_EQ(llamadas[0].texto, "6.4.f");
  EXPECT_EQ(llamadas[0].tag, 1);
  EXPECT_TRUE(llamadas[1].ok);
  EXPECT_EQ(llamadas[1].texto, "noticias");
  EXPECT_EQ(llamadas[1].tag, 0);
  EXPECT_FALSE(llamadas[2].ok);
  for (const Llamada& l : llamadas) EXPECT_EQ(l.hilo, std::this_thread::get_id());
  ASSERT_EQ(s.Peticiones(), 2);
  EXPECT_EQ(s.Registro()[0].linea, "GET /v?actver=1 HTTP/1.1");
}

TEST_F(HiloInternet, AnEmptyUrlCallsNothing) {
  test::Servidor_HTTP s;
  s.Ruta("/v", "x");
  int llamadas = 0;
  TInternetThreadAsk a;
  a.Callback = [&](bool, DString&) { ++llamadas; };
  a.Pregunta("");
  a.Pregunta(nullptr);
  const auto hasta = Reloj::now() + std::chrono::milliseconds(300);
  Bombea_Hasta([&] { return Reloj::now() > hasta; });
  EXPECT_EQ(llamadas, 0);
  EXPECT_FALSE(a.Ocupado());
  // The worker is still there for the next question.
  a.Pregunta(s.Url("/v").c_str());
  ASSERT_TRUE(Bombea_Hasta([&] { return llamadas == 1; }));
  EXPECT_EQ(s.Peticiones(), 1);
}

TEST_F(HiloInternet, AHolderDestroyedDuringAHangingRequestStopsItsWorker) {
  test::Servidor_HTTP s;
  test::Respuesta_HTTP cuelga;
  cuelga.cuelga = true;
  s.Ruta("/cuelga", cuelga);
  std::vector<int> avisos;
  const TReceptorAvisos anterior =
      Pon_Receptor_Avisos([&](int codigo, const char*, int) { avisos.push_back(codigo); });
  int llamadas = 0;
  auto a = std::make_unique<TInternetThreadAsk>();
  a->Callback = [&](bool, DString&) { ++llamadas; };
  a->Pregunta(s.Url("/cuelga").c_str());
  ASSERT_TRUE(s.Espera_Peticiones(1));
  EXPECT_TRUE(a->Ocupado());
  const auto inicio = Reloj::now();
  // The holder goes while its worker waits for the server.
  a.reset();
  EXPECT_LT(Reloj::now() - inicio, std::chrono::milliseconds(1000));
  Pon_Receptor_Avisos(anterior);
  plat::Pump_Messages();
  EXPECT_EQ(llamadas, 0);
  EXPECT_TRUE(avisos.empty());
}

}  // namespace
