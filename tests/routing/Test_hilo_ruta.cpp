// The routing thread: one request at a time (refused while busy or while a
// result waits), the result swapped into the followed route, failures, a
// search cancelled when the thread is closed, and a real route on a network.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Baliza.h"
#include "Busca_camino.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Hilo_ruta.h"
#include "Mapa_prueba.h"
#include "Monitor_proc.h"
#include "Ruta.h"
#include "Test_util.h"

namespace {

// A gate the calculation waits at until the test opens it.
struct Puerta {
  // Guards both flags: the calculation's thread and the test's thread each read and write them
  // under this lock.
  std::mutex m;
  std::condition_variable cv;
  // Neither flag is ever reset, so once opened the gate lets later calculations straight through.
  bool abierta = false, dentro = false;
  // Called from inside the calculation. It announces its arrival before blocking, and because the
  // wait tests the flag, a gate opened earlier is not missed.
  void Espera() {
    std::unique_lock<std::mutex> l(m);
    dentro = true;
    cv.notify_all();
    cv.wait(l, [this] { return abierta; });
  }
  void Espera_Dentro() {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [this] { return dentro; });
  }
  void Abre() {
    std::lock_guard<std::mutex> l(m);
    abierta = true;
    cv.notify_all();
  }
};

// Polls every millisecond with no time limit: a condition that never comes true hangs the test
// instead of failing it.
void Espera_Hasta(const std::function<bool()>& f) {
  while (!f()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The width 7 is a marker: no calculation here sets it, so finding it later shows that it belongs
// to the followed route.
std::unique_ptr<TRuta> Seguida() {
  auto r = std::make_unique<TRuta>(nullptr);
  r->Anyade_Baliza(TPuntoCoord(2.0, 41.0), "A");
  r->Anyade_Baliza(TPuntoCoord(2.02, 41.0), "B");
  r->Ancho = 7;
  return r;
}

TEST(HiloRuta, ARequestWhileBusyIsRefusedAndTheResultSwapsIntoTheFollowedRoute) {
  Puerta puerta;
  // Atomic because the calculation increments it while the test may be reading it.
  std::atomic<int> calculos{0};
  TPuntoCoord inicio, destino;
  double rumbo = 0;
  // Declared after everything its lambda captures by reference, so it is destroyed before them.
  TThreadRouting hilo([&](TDadesCamiCurt& q) {
    ++calculos;
    inicio = q.Inicio;
    destino = q.Destino;
    rumbo = q.Rumbo;
    puerta.Espera();
    q.Ruta->Anyade_Baliza(q.Inicio, "Start");
    q.Ruta->Anyade_Baliza(q.Destino, "End");
    q.Ruta->Datos_OnRoad = new TRutaOnRoad;
    q.Texto = "hecho";
    return true;
  });
  auto seguida = Seguida();
  EXPECT_EQ(hilo.Toma_Resultado(), nullptr);
  ASSERT_TRUE(hilo.Pide_Calculo(seguida.get(), TPuntoCoord(2.001, 41.0005), 1.5));
  // Without this wait the busy checks below would race with the start of the calculation.
  puerta.Espera_Dentro();
  EXPECT_TRUE(hilo.Ocupado());
  EXPECT_FALSE(hilo.Rechazado());
  EXPECT_FALSE(hilo.Pide_Calculo(seguida.get(), TPuntoCoord(2.01, 41.0), 0.0));
  EXPECT_TRUE(hilo.Rechazado()) << "refused, not queued";
  EXPECT_EQ(hilo.Toma_Resultado(), nullptr);
  EXPECT_EQ(seguida->Num_Balizas(), 2);
  EXPECT_STREQ(seguida->Baliza(0).Nombre_Baliza.Texto(), "A") << "the followed route is untouched meanwhile";
  puerta.Abre();
  Espera_Hasta([&] { return hilo.Resultado_Listo(); });
  EXPECT_FALSE(hilo.Ocupado());
  // The thread is idle here, so only the result not yet taken can cause this refusal.
  EXPECT_FALSE(hilo.Pide_Calculo(seguida.get(), TPuntoCoord(2.01, 41.0), 0.0)) << "a result waits";
  EXPECT_EQ(calculos.load(), 1);
  EXPECT_EQ(inicio.Longitud, 2.001);
  EXPECT_EQ(destino.Longitud, 2.02) << "the followed route's last waypoint";
  EXPECT_EQ(rumbo, 1.5);
  EXPECT_STREQ(hilo.Texto().Texto(), "hecho");

  // The pointer returned is the followed route itself with new contents, so pointers to that route
  // stay valid across the swap.
  EXPECT_EQ(hilo.Toma_Resultado(), seguida.get());
  EXPECT_FALSE(hilo.Resultado_Listo());
  ASSERT_EQ(seguida->Num_Balizas(), 2);
  EXPECT_STREQ(seguida->Baliza(0).Nombre_Baliza.Texto(), "Start");
  EXPECT_EQ(seguida->Baliza(0).Coord.Longitud, 2.001);
  EXPECT_NE(seguida->Datos_OnRoad, nullptr);
  EXPECT_EQ(seguida->Ancho, 7);
  EXPECT_EQ(hilo.Toma_Resultado(), nullptr) << "taken once";
  // Idle again: the next request is accepted.
  EXPECT_TRUE(hilo.Pide_Calculo(seguida.get(), TPuntoCoord(2.002, 41.0), -1));
  // Ends without another Abre because the gate is still open from the first request.
  Espera_Hasta([&] { return hilo.Resultado_Listo(); });
  EXPECT_EQ(calculos.load(), 2);
}

TEST(HiloRuta, AFailureLeavesNoResultAndTheNextRequestIsAccepted) {
  std::atomic<int> calculos{0};
  // Fills the route partly before failing, so the checks below also show that a half-built route
  // never reaches the followed one.
  TThreadRouting hilo([&](TDadesCamiCurt& q) {
    ++calculos;
    q.Texto = "Not found any reference at dest.!";
    q.Ruta->Anyade_Baliza(q.Inicio, "x");
    return false;
  });
  auto seguida = Seguida();
  ASSERT_TRUE(hilo.Pide_Calculo(seguida.get(), TPuntoCoord(2.0, 41.0), -1));
  // The count rises at the start of the calculation, so it alone does not show the end; the idle
  // check does.
  Espera_Hasta([&] { return calculos.load() == 1 && !hilo.Ocupado(); });
  EXPECT_FALSE(hilo.Resultado_Listo());
  EXPECT_EQ(hilo.Toma_Resultado(), nullptr);
  EXPECT_STREQ(hilo.Texto().Texto(), "Not found any reference at dest.!");
  EXPECT_STREQ(seguida->Baliza(0).Nombre_Baliza.Texto(), "A");
  EXPECT_TRUE(hilo.Pide_Calculo(seguida.get(), TPuntoCoord(2.0, 41.0), -1));
  Espera_Hasta([&] { return calculos.load() == 2 && !hilo.Ocupado(); });
}

TEST(HiloRuta, ClosingCancelsARunningSearchAndJoins) {
  std::atomic<bool> cancelada{false};
  Puerta puerta;
  // Held by pointer so that the test can destroy it at a chosen moment.
  auto hilo = std::make_unique<TThreadRouting>([&](TDadesCamiCurt& q) {
    puerta.Espera();
    // A long search polling its monitor, as the route search does.
    while (!q.Monitor->Cancelado()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelada = true;
    // Reports success even though cancelled, so the unchanged route below is not explained by a
    // failed calculation.
    return true;
  });
  auto seguida = Seguida();
  ASSERT_TRUE(hilo->Pide_Calculo(seguida.get(), TPuntoCoord(2.0, 41.0), -1));
  puerta.Espera_Dentro();
  puerta.Abre();
  // Must return only after the lambda has ended; otherwise the flag checked next could still be
  // false.
  hilo.reset();
  EXPECT_TRUE(cancelada.load());
  EXPECT_STREQ(seguida->Baliza(0).Nombre_Baliza.Texto(), "A") << "a cancelled search changes nothing";

  // A thread never started closes at once.
  TThreadRouting nunca([](TDadesCamiCurt&) { return false; });
  EXPECT_FALSE(nunca.Arrancado());
}

TEST(HiloRuta, RecalculatesAFollowedRouteOnANetwork) {
  test::Carga_Datums();
  test::Temp_Dir carpeta;
  auto cfg = test::Config_Nueva(carpeta.File("gps.ini"));
  TConfig* anterior = config;
  config = cfg.get();
  mapa_prueba::Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.0, 41.0, 2.01, 41.0, 1);
  m.Segmento(2.01, 41.0, 2.02, 41.0, 1);
  // A side road that makes 2.01 a junction of three segments, off the direct way to B.
  m.Segmento(2.01, 41.0, 2.01, 41.01, 1);
  mapa_prueba::TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  {
    TThreadRouting hilo([&](TDadesCamiCurt& q) {
      q.Inicio_Copia = q.Inicio;
      q.Destino_Copia = q.Destino;
      return red.Calcula_Ruta(q, 0.002 * 0.002, nullptr, 0);
    });
    auto seguida = Seguida();
    ASSERT_TRUE(hilo.Pide_Calculo(seguida.get(), TPuntoCoord(2.0, 41.0), -1));
    // Waits for idle rather than for a result, so a failed search also ends the wait and its text
    // is printed below.
    Espera_Hasta([&] { return !hilo.Ocupado(); });
    ASSERT_EQ(hilo.Toma_Resultado(), seguida.get()) << hilo.Texto().Texto();
    ASSERT_EQ(seguida->Num_Balizas(), 2);
    EXPECT_STREQ(seguida->Baliza(0).Nombre_Baliza.Texto(), "Start");
    EXPECT_STREQ(seguida->Baliza(1).Nombre_Baliza.Texto(), "End");
    ASSERT_NE(seguida->Baliza(0).Tramo, nullptr);
    // One stretch joins both waypoints through the junction: 2.0, 2.01 and 2.02 make three points.
    EXPECT_EQ(seguida->Baliza(0).Tramo->Num_Puntos(), 3);
  }
  // The thread is already gone with the inner block, and cfg dies on return, so the global must
  // stop pointing to it first.
  config = anterior;
}

}  // namespace
