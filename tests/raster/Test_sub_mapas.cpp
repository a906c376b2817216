// The sub-chart registry across real threads, with sub-charts that count
// their own deletion, and the layer container's ownership.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Charts.h"
#include "Sub_mapas.h"

namespace {

std::atomic<int> borrados{0};

class TMapaContado : public TMapa {
 public:
  TMapaContado() : TMapa(nullptr) {}
  ~TMapaContado() override { ++borrados; }
};

bool Grave(TGestorSubcharts& g, TMapa* m) {
  try {
    g.Quita_Submapa(m);
  } catch (const char* e) {
    return std::string(e) == "GRAVE ERROR";
  }
  return false;
}

TEST(Subcharts, EachDrawingThreadHasItsOwnAndAThirdHasNone) {
  borrados = 0;
  TMapa mapa(nullptr);
  TGestorSubcharts& g = *mapa.Subcharts;
  EXPECT_EQ(g.Mapa(), &mapa);
  TMapa* visto[2] = {nullptr, nullptr};
  TMapa* puesto[2] = {nullptr, nullptr};
  TMapa* tercero = &mapa;
  // The two drawing threads live until the third has asked: a finished
  // thread's id may be given to a new one.
  std::latch puestos(2), preguntado(1);
  std::vector<std::thread> hilos;
  for (int i = 0; i < 2; ++i)
    hilos.emplace_back([&, i] {
      puesto[i] = new TMapaContado;
      g.Pon_Submapa(puesto[i]);
      visto[i] = g.Submapa_Thread();
      puestos.count_down();
      preguntado.wait();
    });
  puestos.wait();
  hilos.emplace_back([&] {
    tercero = g.Submapa_Thread();
    preguntado.count_down();
  });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(visto[0], puesto[0]);
  EXPECT_EQ(visto[1], puesto[1]);
  EXPECT_NE(puesto[0], puesto[1]);
  EXPECT_EQ(g.Num_Entradas(), 2);
  EXPECT_EQ(tercero, nullptr);
  EXPECT_EQ(g.Submapa_Thread(), nullptr);  // this thread drew nothing either
  EXPECT_EQ(borrados.load(), 0);
}

TEST(Subcharts, ReplacingDeletesThePreviousAndTheSameOneChangesNothing) {
  borrados = 0;
  TMapa mapa(nullptr);
  TGestorSubcharts& g = *mapa.Subcharts;
  auto* a = new TMapaContado;
  g.Pon_Submapa(a);
  g.Pon_Submapa(a);
  EXPECT_EQ(g.Num_Entradas(), 1);
  EXPECT_EQ(borrados.load(), 0);
  auto* b = new TMapaContado;
  g.Pon_Submapa(b);
  EXPECT_EQ(borrados.load(), 1);
  EXPECT_EQ(g.Num_Entradas(), 1);
  EXPECT_EQ(g.Submapa_Thread(), b);
  g.Quita_Submapa(b);
  EXPECT_EQ(borrados.load(), 2);
  EXPECT_EQ(g.Num_Entradas(), 0);
}

TEST(Subcharts, RemovingWhatIsNotTheThreadsOwnRaisesAndChangesNothing) {
  borrados = 0;
  TMapa mapa(nullptr);
  TGestorSubcharts& g = *mapa.Subcharts;
  auto* mio = new TMapaContado;
  // A thread without an entry.
  EXPECT_TRUE(Grave(g, mio));
  g.Pon_Submapa(mio);
  bool otro_hilo = false;
  std::thread([&] { otro_hilo = Grave(g, mio); }).join();
  EXPECT_TRUE(otro_hilo);
  // Not the sub-chart the thread holds.
  TMapaContado ajeno;
  EXPECT_TRUE(Grave(g, &ajeno));
  EXPECT_EQ(g.Submapa_Thread(), mio);
  EXPECT_EQ(borrados.load(), 0);
}

TEST(Subcharts, DestroyingTheMapDeletesEveryThreadsSubchart) {
  borrados = 0;
  {
    TMapa mapa(nullptr);
    TGestorSubcharts& g = *mapa.Subcharts;
    std::vector<std::thread> hilos;
    for (int i = 0; i < 3; ++i) hilos.emplace_back([&] { g.Pon_Submapa(new TMapaContado); });
    for (auto& h : hilos) h.join();
    EXPECT_EQ(g.Num_Entradas(), 3);
  }
  EXPECT_EQ(borrados.load(), 3);
}

// Many threads adding, replacing and removing their entries at once: the
// entry vector grows and shrinks under all of them (the sanitizers watch).
TEST(Subcharts, ConcurrentChangesOfManyThreadsKeepEveryEntryApart) {
  borrados = 0;
  TMapa mapa(nullptr);
  TGestorSubcharts& g = *mapa.Subcharts;
  std::atomic<int> fallos{0};
  std::vector<std::thread> hilos;
  constexpr int Hilos = 8, Vueltas = 200;
  for (int i = 0; i < Hilos; ++i)
    hilos.emplace_back([&] {
      for (int k = 0; k < Vueltas; ++k) {
        auto* a = new TMapaContado;
        g.Pon_Submapa(a);
        auto* b = new TMapaContado;
        g.Pon_Submapa(b);
        if (g.Submapa_Thread() != b) ++fallos;
        g.Quita_Submapa(b);
        if (g.Submapa_Thread() != nullptr) ++fallos;
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(fallos.load(), 0);
  EXPECT_EQ(g.Num_Entradas(), 0);
  EXPECT_EQ(borrados.load(), 2 * Hilos * Vueltas);
}

TEST(SubMapas, TheContainerDeletesEveryLayer) {
  borrados = 0;
  auto* capas = new TVecSubMapas;
  capas->Mapas.Inserta(new TMapaContado);
  capas->Mapas.Inserta(new TMapaContado);
  capas->Otros.Inserta(new TMapaContado);
  delete capas;
  EXPECT_EQ(borrados.load(), 3);
}

}  // namespace
