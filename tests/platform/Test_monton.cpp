/*
 * Checks a heap of fixed-size objects: where it places them, how it reuses freed slots, and when
 * it gives whole blocks back. Objects are filled with a number of their own and read back later,
 * so an overlap or a slot handed out twice shows as a wrong value. The second test makes objects
 * on four threads and passes most of them through a locked queue to two others that check and free
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Plat_monton.h"

namespace {

constexpr std::size_t kTam = 232;

// Fills the whole object: 232 bytes are 58 words of 4 bytes, with none left over.
void Marca(void* p, uint32_t v) {
  uint32_t* q = static_cast<uint32_t*>(p);
  for (std::size_t i = 0; i < kTam / 4; ++i) q[i] = v;
}

bool Intacto(const void* p, uint32_t v) {
  const uint32_t* q = static_cast<const uint32_t*>(p);
  for (std::size_t i = 0; i < kTam / 4; ++i)
    if (q[i] != v) return false;
  return true;
}

}  // namespace

TEST(PlatMonton, ObjectsDoNotOverlapSlotsAreReusedAndEmptyBlocksGoBack) {
  plat::Monton_Fijo m(kTam);
  const std::size_t n = m.Objetos_Por_Bloque() * 3 + 5;  // four blocks, the last barely started
  ASSERT_GT(m.Objetos_Por_Bloque(), 1000u);
  std::vector<void*> p(n);
  for (std::size_t i = 0; i < n; ++i) {
    p[i] = m.Reserva();
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p[i]) % 8, 0u);
    Marca(p[i], uint32_t(i));
  }
  EXPECT_EQ(m.Bloques(), 4u);
  EXPECT_EQ(m.En_Uso(), n);
  for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(Intacto(p[i], uint32_t(i))) << i;

  // A freed slot is the next one handed out, even from a full block.
  void* hueco = p[10];
  m.Libera(hueco);
  p[10] = m.Reserva();
  EXPECT_EQ(p[10], hueco);
  EXPECT_EQ(m.Bloques(), 4u);

  // Emptying the first two blocks returns one and keeps one for reuse.
  for (std::size_t i = 0; i < 2 * m.Objetos_Por_Bloque(); ++i) m.Libera(p[i]);
  // Four blocks were in use and two are now empty: one goes back and one is kept, which leaves
  // three.
  EXPECT_EQ(m.Bloques(), 3u);
  for (std::size_t i = 2 * m.Objetos_Por_Bloque(); i < n; ++i) ASSERT_TRUE(Intacto(p[i], uint32_t(i))) << i;
  // Refilling them takes the kept block before mapping a new one.
  for (std::size_t i = 0; i < 2 * m.Objetos_Por_Bloque(); ++i) p[i] = m.Reserva();
  // The kept block takes the first half of the refill and one new block the other: 3 + 1 = 4.
  EXPECT_EQ(m.Bloques(), 4u);
  std::set<void*> distintos(p.begin(), p.end());
  EXPECT_EQ(distintos.size(), n);

  for (void* q : p) m.Libera(q);
  EXPECT_EQ(m.En_Uso(), 0u);
  EXPECT_EQ(m.Bloques(), 1u);
  m.Libera(nullptr);
  EXPECT_EQ(m.Bloques(), 1u);
}

TEST(PlatMonton, ObjectsMadeOnSomeThreadsAreFreedOnOthers) {
  plat::Monton_Fijo m(kTam);
  constexpr int kProductores = 4, kPorProductor = 30000;
  std::mutex mx;
  std::condition_variable cv;
  std::deque<std::pair<void*, uint32_t>> cola;
  int terminados = 0;
  std::vector<std::thread> hilos;
  for (int t = 0; t < kProductores; ++t)
    hilos.emplace_back([&, t] {
      std::vector<void*> propios;  // some freed by their maker, most handed over
      for (int i = 0; i < kPorProductor; ++i) {
        void* p = m.Reserva();
        const uint32_t v = uint32_t(t * kPorProductor + i);
        Marca(p, v);
        if (i % 4 == 0) {
          propios.push_back(p);
          if (propios.size() > 50) {
            // Every fourth object is kept, so the list first passes 50 at i = 200, when its front
            // is the one made at i = 0. Both then advance by 4, and the front stays 200 behind.
            EXPECT_TRUE(Intacto(propios.front(), uint32_t(t * kPorProductor) + uint32_t(i - 200)));
            m.Libera(propios.front());
            propios.erase(propios.begin());
          }
          continue;
        }
        std::lock_guard<std::mutex> l(mx);
        cola.emplace_back(p, v);
        cv.notify_one();
      }
      for (void* p : propios) m.Libera(p);
      std::lock_guard<std::mutex> l(mx);
      // Changed under the mutex that the consumers' wait condition uses, so none of them can miss
      // the last wake.
      ++terminados;
      cv.notify_all();
    });
  int malos = 0;
  std::vector<std::thread> consumidores;
  for (int c = 0; c < 2; ++c)
    consumidores.emplace_back([&] {
      for (;;) {
        std::unique_lock<std::mutex> l(mx);
        cv.wait(l, [&] { return !cola.empty() || terminados == kProductores; });
        // Empty after the wait means that all producers have finished; until then, or while
        // objects remain, the consumer goes on.
        if (cola.empty()) return;
        auto [p, v] = cola.front();
        cola.pop_front();
        // Released before checking and freeing, so that Libera runs alongside the other threads'
        // calls instead of being serialised by the queue's lock.
        l.unlock();
        if (!Intacto(p, v)) {
          std::lock_guard<std::mutex> g(mx);
          ++malos;
        }
        m.Libera(p);
      }
    });
  for (auto& h : hilos) h.join();
  {
    std::lock_guard<std::mutex> l(mx);
    cv.notify_all();
  }
  for (auto& h : consumidores) h.join();
  EXPECT_EQ(malos, 0);
  EXPECT_EQ(m.En_Uso(), 0u);
  EXPECT_LE(m.Bloques(), 1u);
}
