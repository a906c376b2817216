// The render worker of the magnifier: requests during a render fold into one
// repeat of the running job, a worker never started stops at once, and the
// document is never changed while the worker (or a print) still reads it:
// closing a track cancels the running render and waits for it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Visor_util.h"
#include "Thread_repintado_lupa.h"

namespace {

using namespace std::chrono_literals;
using mapa_test::En_Metros;

// A worker whose render waits until the test lets it go.
class Hilo_Prueba : public TThreadRepintadoLupa {
 public:
  void Suelta() {
    std::lock_guard<std::mutex> l(m);
    soltar = true;
    cv.notify_all();
  }
  // Waits until n renders have begun.
  bool Espera_Renders(int n) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, 5s, [&] { return int(trabajos.size()) >= n; });
  }
  std::vector<int> Trabajos() {
    std::lock_guard<std::mutex> l(m);
    return trabajos;
  }
  std::atomic<int> avisos{0};

 protected:
  void Ejecuta(int trabajo) override {
    std::unique_lock<std::mutex> l(m);
    trabajos.push_back(trabajo);
    cv.notify_all();
    cv.wait(l, [&] { return soltar; });
    soltar = false;
  }
  void Notifica() override { ++avisos; }

 private:
  std::mutex m;
  std::condition_variable cv;
  bool soltar = false;
  std::vector<int> trabajos;
};

TEST(RepintadoLupa, RequestsDuringARenderFoldIntoOneRepeatOfTheRunningJob) {
  Hilo_Prueba h;
  EXPECT_TRUE(h.Libre());
  h.Pide(nullptr, TThreadRepintadoLupa::Trabajo_Base);
  ASSERT_TRUE(h.Espera_Renders(1));
  EXPECT_FALSE(h.Libre());
  EXPECT_FALSE(h.Listo());
  // Ten requests, the magnifier's among them, while job 0 renders.
  for (int i = 0; i < 10; ++i) h.Pide(nullptr, TThreadRepintadoLupa::Trabajo_Lupa);
  EXPECT_TRUE(h.Monitor.Flag_Cancelado.load());
  h.Suelta();
  ASSERT_TRUE(h.Espera_Renders(2));
  h.Suelta();
  h.Espera();
  EXPECT_TRUE(h.Libre());
  EXPECT_TRUE(h.Listo());
  EXPECT_EQ(h.Trabajos(), (std::vector<int>{0, 0}));
  EXPECT_EQ(h.Renders(), 2);
  // One notice per finished render, repeats included.
  for (int i = 0; i < 100 && h.avisos.load() < 1; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(h.avisos.load(), 1);

  // A request when idle takes its own job.
  h.Pide(nullptr, TThreadRepintadoLupa::Trabajo_Lupa);
  ASSERT_TRUE(h.Espera_Renders(3));
  h.Suelta();
  h.Espera();
  EXPECT_EQ(h.Trabajos().back(), 1);
  EXPECT_EQ(h.Renders(), 3);
}

TEST(RepintadoLupa, CancelWaitsAndDropsWhatWasAsked) {
  Hilo_Prueba h;
  h.Pide(nullptr, TThreadRepintadoLupa::Trabajo_Lupa);
  ASSERT_TRUE(h.Espera_Renders(1));
  h.Pide(nullptr, TThreadRepintadoLupa::Trabajo_Lupa);
  std::thread soltador([&] {
    std::this_thread::sleep_for(50ms);
    h.Suelta();
  });
  h.Cancela_y_Espera();
  soltador.join();
  // Free at once after the wait, and the repeat asked during the render is gone.
  EXPECT_TRUE(h.Libre());
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(h.Renders(), 1);
}

TEST(RepintadoLupa, AWorkerNeverStartedStopsAtOnce) {
  const auto inicio = std::chrono::steady_clock::now();
  {
    TThreadRepintadoLupa h;
    h.Para();
    h.Espera();
    h.Cancela_y_Espera();
    EXPECT_TRUE(h.Libre());
    EXPECT_FALSE(h.Arrancado());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 50ms);
  // A started worker stops too, and a request after the stop starts nothing.
  Hilo_Prueba h;
  h.Pide(nullptr, 0);
  ASSERT_TRUE(h.Espera_Renders(1));
  h.Suelta();
  h.Para();
  EXPECT_TRUE(h.Terminado());
  h.Pide(nullptr, 0);
  EXPECT_EQ(h.Renders(), 1);
}

class Lupa_Visor : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config_visor->Ver_Vista_Lupa.Set_Valor(true);
  }
};

// A worker that renders the magnifier over and over until cancelled, so that
// it reads the document while the main thread closes a track.
class Hilo_Continuo : public TThreadRepintadoLupa {
 public:
  std::atomic<int> pasadas{0};

 protected:
  void Ejecuta(int trabajo) override {
    while (!Monitor.Flag_Cancelado.load()) {
      TThreadRepintadoLupa::Ejecuta(trabajo);
      ++pasadas;
    }
  }
};

TVolGPS* Track_Largo(visor_test::Visor_Prueba& v) {
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < 2000; ++i) {
    auto* p = new TPuntVol();
    p->Coord = En_Metros(-1500 + 1.5 * i, (i % 40) * 20.0);
    t->Inserta_Punto(p, -1, false);
  }
  t->Calcula_Limites();
  v.Vuelos.Anyade_Track(t, -1);
  return t;
}

TEST_F(Lupa_Visor, ClosingATrackWaitsForTheMagnifierRender) {
  mapa_test::Mapa dc(200, 150, 20.0);
  visor_test::Visor_Prueba v(&dc);
  TVolGPS* t = Track_Largo(v);
  auto* hilo = new Hilo_Continuo;
  v.Hilo_Lupa.reset(hilo);
  v.Pide_Render(TThreadRepintadoLupa::Trabajo_Lupa);
  for (int i = 0; i < 500 && hilo->pasadas.load() < 2; ++i) std::this_thread::sleep_for(2ms);
  ASSERT_GE(hilo->pasadas.load(), 2);
  // The track is really deleted: a worker still painting it would read freed memory.
  ASSERT_TRUE(v.Borra_Elemento(t));
  EXPECT_TRUE(hilo->Libre());
  EXPECT_EQ(v.Vuelos.Num_Tracks(), 0);

  // The same for a print that renders the document on another thread.
  TVolGPS* t2 = Track_Largo(v);
  std::atomic<bool> dentro{false}, fuera{false};
  std::thread impresion([&] {
    TMonitorProc monitor;
    const TRenderRegistrado registro(v.Renders_Documento, &monitor);
    mapa_test::Mapa papel(200, 150, 20.0);
    TImagenIG imagen;
    while (!monitor.Cancelado()) {
      v.Pinta_en_Imagen(imagen, papel.Rect_Vista, papel, 0);
      dentro = true;
    }
    fuera = true;
  });
  for (int i = 0; i < 500 && !dentro.load(); ++i) std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(dentro.load());
  ASSERT_TRUE(v.Borra_Elemento(t2));
  EXPECT_TRUE(fuera.load());
  impresion.join();
}

// The viewer goes while its worker renders it: the worker is stopped first,
// before any of the data it reads is destroyed.
TEST_F(Lupa_Visor, DestroyingTheViewerStopsItsWorkerFirst) {
  mapa_test::Mapa dc(200, 150, 20.0);
  auto v = std::make_unique<visor_test::Visor_Prueba>(&dc);
  Track_Largo(*v);
  auto* hilo = new Hilo_Continuo;
  v->Hilo_Lupa.reset(hilo);
  v->Pide_Render(TThreadRepintadoLupa::Trabajo_Lupa);
  for (int i = 0; i < 500 && hilo->pasadas.load() < 1; ++i) std::this_thread::sleep_for(2ms);
  ASSERT_GE(hilo->pasadas.load(), 1);
  // A worker left running would read the freed viewer (AddressSanitizer).
  v.reset();
}

TEST_F(Lupa_Visor, TheMagnifierPictureIsTheViewTwiceEnlarged) {
  mapa_test::Mapa dc(200, 150, 20.0);
  visor_test::Visor_Prueba v(&dc);
  auto* t = new TVolGPS(nullptr);
  t->Color = TColorIG::Rojo();
  for (auto c : {En_Metros(-400, 0), En_Metros(400, 0)}) {
    auto* p = new TPuntVol();
    p->Coord = c;
    t->Inserta_Punto(p, -1, false);
  }
  t->Calcula_Limites();
  v.Vuelos.Anyade_Track(t, -1);
  v.Pide_Render(TThreadRepintadoLupa::Trabajo_Lupa);
  v.Hilo_Lupa->Espera();
  ASSERT_TRUE(v.Hilo_Lupa->Listo());
  ASSERT_EQ(v.Imagen_Lupa.Ancho(), 400);
  ASSERT_EQ(v.Imagen_Lupa.Alto(), 300);
  const TDatosDib d = v.Imagen_Lupa.Datos_Dib();
  auto pixel = [&](int x, int y) {
    const uint8_t* q = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(q[2], q[1], q[0]);
  };
  // The track's 800 m are 40 view pixels, 80 enlarged, round the centre (200, 150).
  int x0 = 9999, x1 = -1, y0 = 9999, y1 = -1;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (pixel(x, y) == TColorIG::Rojo()) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  EXPECT_NEAR(x0, 160, 2);
  EXPECT_NEAR(x1, 240, 2);
  EXPECT_NEAR(y0, 150, 2);
  EXPECT_NEAR(y1, 150, 2);
}

}  // namespace
