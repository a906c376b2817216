#include "Bloques_breves.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Slabs are aligned to their size, so a block finds its slab by masking its address.
constexpr size_t kLosa = 32 * 1024;
constexpr size_t kCabecera = 64;
constexpr int kClases = int(kMaximo_Bloque_Breve / 8);

struct Losa {
  // Blocks handed out and not yet back, plus one while a thread fills the slab and
  // all the blocks not yet handed out: the count reaches zero only once the slab is
  // both left by its thread and empty.
  std::atomic<int64_t> vivos;
  size_t paso;
};

std::atomic<long> g_losas{0};

void Suelta(Losa* l, int64_t n) noexcept {
  if (l->vivos.fetch_sub(n, std::memory_order_acq_rel) != n) return;
  l->~Losa();
  UNPOISON(l, kLosa);
  std::free(l);
  g_losas.fetch_sub(1, std::memory_order_relaxed);
}

// The slab a thread is filling for one block size.
struct Abierta {
  Losa* losa = nullptr;
  char* libre = nullptr;
  char* fin = nullptr;
};

void Cierra(Abierta& a, size_t paso) noexcept {
  if (a.losa == nullptr) return;
  Suelta(a.losa, int64_t(size_t(a.fin - a.libre) / paso) + 1);
  a = Abierta{};
}

// A thread's open slabs are given back when it ends.
struct Abiertas {
  Abierta clase[kClases];
  ~Abiertas() {
    for (int i = 0; i < kClases; ++i) Cierra(clase[i], size_t(i + 1) * 8);
  }
};

thread_local Abiertas t_abiertas;

void Abre(Abierta& a, size_t paso) {
  void* m = std::aligned_alloc(kLosa, kLosa);
  if (m == nullptr) throw std::bad_alloc();
  g_losas.fetch_add(1, std::memory_order_relaxed);
  const size_t n = (kLosa - kCabecera) / paso;
  auto* l = new (m) Losa{};
  l->vivos.store(int64_t(n) + 1, std::memory_order_relaxed);
  l->paso = paso;
  a.losa = l;
  a.libre = static_cast<char*>(m) + kCabecera;
  a.fin = a.libre + n * paso;
  POISON(a.libre, n * paso);
}

}  // namespace

void* Toma_Bloque_Breve(size_t n) {
  if (n == 0) n = 1;
  if (n > kMaximo_Bloque_Breve) throw std::bad_alloc();
  const int c = int((n + 7) / 8) - 1;
  const size_t paso = size_t(c + 1) * 8;
  Abierta& a = t_abiertas.clase[c];
  if (a.libre == a.fin) {
    Cierra(a, paso);
    Abre(a, paso);
  }
  void* p = a.libre;
  a.libre += paso;
  UNPOISON(p, n);
  return p;
}

void Deja_Bloque_Breve(void* p) noexcept {
  if (p == nullptr) return;
  auto* l = reinterpret_cast<Losa*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kLosa - 1));
  POISON(p, l->paso);
  Suelta(l, 1);
}

long Losas_Bloques_Breves() noexcept { return g_losas.load(std::memory_order_relaxed); }
