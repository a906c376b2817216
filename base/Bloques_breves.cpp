#include "Bloques_breves.h"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "Plat_memoria.h"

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

// Slabs come from regions of 2 MiB mapped as huge pages: a big tree touches
// hundreds of megabytes of fresh memory, and a fault for every 4 KiB page
// costs more than building the tree where faults trap to a hypervisor. A
// region whose slabs are all back stays mapped for the next tree, its pages
// left for the system to take back whenever it needs them (MADV_FREE): the
// fresh pages of a tree cost more to clear than the parse of its text. Past
// kMaximo_Vacias such regions, it is unmapped.
constexpr size_t kRegion = size_t(2) << 20;
constexpr int kLosas_Region = int(kRegion / kLosa);
constexpr int kMaximo_Vacias = 256;
static_assert(kLosas_Region == 64, "one bit per slab of a region");

struct Region {
  char* base;
  uint64_t libres;  // bit i: slab i is free
  size_t pos;       // in g_con_libres while it has a free slab
  bool preparada = false;  // mapped ahead of a tree and not yet used
};

struct Regiones {
  std::mutex cerrojo;
  std::vector<Region*> con_libres;                // regions with a free slab
  std::unordered_map<uintptr_t, Region*> por_base;
  int vacias = 0;                                 // regions with every slab free

  void Quita_De_Libres(Region* r) {
    Region* ultima = con_libres.back();
    con_libres[r->pos] = ultima;
    ultima->pos = r->pos;
    con_libres.pop_back();
  }
};

// Never destroyed: blocks may come back from the destructors of other statics.
Regiones& R() {
  static Regiones* r = new Regiones;
  return *r;
}

void* Losa_Nueva() {
  Regiones& g = R();
  std::lock_guard<std::mutex> l(g.cerrojo);
  if (g.con_libres.empty()) {
    void* m = plat::Reserva_Bloque_Grande(kRegion);
    if (m == nullptr) return nullptr;
    try {
      auto r = std::make_unique<Region>(Region{static_cast<char*>(m), ~uint64_t(0), 0});
      // Room for every region: giving a slab back never allocates.
      g.con_libres.reserve(g.por_base.size() + 1);
      g.por_base.emplace(uintptr_t(m), r.get());
      g.con_libres.push_back(r.release());
    } catch (...) {
      plat::Libera_Bloque_Grande(m, kRegion);
      return nullptr;
    }
    // Empty until its first slab is taken just below.
    ++g.vacias;
    POISON(m, kRegion);
  }
  Region* r = g.con_libres.back();
  r->preparada = false;
  if (r->libres == ~uint64_t(0)) --g.vacias;
  const int i = std::countr_zero(r->libres);
  r->libres &= ~(uint64_t(1) << i);
  if (r->libres == 0) g.Quita_De_Libres(r);
  return r->base + size_t(i) * kLosa;
}

void Losa_Libre(void* m) noexcept {
  POISON(m, kLosa);
  Regiones& g = R();
  std::lock_guard<std::mutex> l(g.cerrojo);
  const auto it = g.por_base.find(uintptr_t(m) & ~uintptr_t(kRegion - 1));
  Region* r = it->second;
  if (r->libres == 0) {
    r->pos = g.con_libres.size();
    g.con_libres.push_back(r);
  }
  r->libres |= uint64_t(1) << ((static_cast<char*>(m) - r->base) / kLosa);
  if (r->libres != ~uint64_t(0)) return;
  if (g.vacias < kMaximo_Vacias) {
    ++g.vacias;
    ::madvise(r->base, kRegion, MADV_FREE);
    return;
  }
  g.Quita_De_Libres(r);
  g.por_base.erase(it);
  UNPOISON(r->base, kRegion);
  plat::Libera_Bloque_Grande(r->base, kRegion);
  delete r;
}

void Suelta(Losa* l, int64_t n) noexcept {
  if (l->vivos.fetch_sub(n, std::memory_order_acq_rel) != n) return;
  l->~Losa();
  Losa_Libre(l);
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

// A thread's open slabs. Without a destructor of its own, so that taking a
// block needs no check that the thread's copy was set up; the slabs go back
// when the thread ends through t_cierre, which every thread that opens a slab
// sets up.
struct Abiertas {
  Abierta clase[kClases];
};

thread_local Abiertas t_abiertas;

struct Cierre_Abiertas {
  bool usado = false;
  ~Cierre_Abiertas() {
    for (int i = 0; i < kClases; ++i) Cierra(t_abiertas.clase[i], size_t(i + 1) * 8);
  }
};

thread_local Cierre_Abiertas t_cierre;

void Abre(Abierta& a, size_t paso) {
  t_cierre.usado = true;
  void* m = Losa_Nueva();
  if (m == nullptr) throw std::bad_alloc();
  UNPOISON(m, kCabecera);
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

namespace {

// The rare paths out of line: the common one, a block from the open slab,
// then saves no registers (a big tree takes millions of blocks).
[[gnu::noinline]] void* Toma_De_Losa_Nueva(Abierta& a, size_t paso, size_t n) {
  if (n > kMaximo_Bloque_Breve) throw std::bad_alloc();
  Cierra(a, paso);
  Abre(a, paso);
  void* p = a.libre;
  a.libre += paso;
  UNPOISON(p, n);
  return p;
}

}  // namespace

void* Toma_Bloque_Breve(size_t n) {
  if (n == 0) n = 1;
  const size_t c = (n + 7) / 8 - 1;
  const size_t paso = (c + 1) * 8;
  if (c >= size_t(kClases)) [[unlikely]]
    return Toma_De_Losa_Nueva(t_abiertas.clase[0], paso, n);  // throws
  Abierta& a = t_abiertas.clase[c];
  if (a.libre == a.fin) [[unlikely]]
    return Toma_De_Losa_Nueva(a, paso, n);
  void* p = a.libre;
  a.libre += paso;
  UNPOISON(p, n);
  return p;
}

namespace {

// Blocks given back inside a TLoteBloquesBreves, not yet counted off their
// slabs: per block size, the last slab seen and how many of its blocks.
struct Lote {
  int abiertos = 0;
  Losa* losa[kClases] = {};
  int64_t n[kClases] = {};

  void Vuelca() noexcept {
    for (int c = 0; c < kClases; ++c)
      if (losa[c] != nullptr) {
        Suelta(losa[c], n[c]);
        losa[c] = nullptr;
        n[c] = 0;
      }
  }
};

thread_local Lote t_lote;

}  // namespace

namespace {

[[gnu::noinline]] void Deja_En_Otra_Losa(Lote& lote, Losa* l, size_t c) noexcept {
  if (lote.abiertos == 0) {
    Suelta(l, 1);
    return;
  }
  if (lote.losa[c] != nullptr) Suelta(lote.losa[c], lote.n[c]);
  lote.losa[c] = l;
  lote.n[c] = 1;
}

}  // namespace

void Deja_Bloque_Breve(void* p) noexcept {
  if (p == nullptr) return;
  auto* l = reinterpret_cast<Losa*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kLosa - 1));
  POISON(p, l->paso);
  Lote& lote = t_lote;
  // A tree is deleted in about the order it was built: runs of blocks of a
  // size come from one slab. Outside a batch no slab is ever noted.
  const size_t c = l->paso / 8 - 1;
  if (lote.losa[c] == l && lote.abiertos != 0) [[likely]] {
    ++lote.n[c];
    return;
  }
  Deja_En_Otra_Losa(lote, l, c);
}

TLoteBloquesBreves::TLoteBloquesBreves() noexcept { ++t_lote.abiertos; }

TLoteBloquesBreves::~TLoteBloquesBreves() {
  Lote& lote = t_lote;
  if (--lote.abiertos == 0) lote.Vuelca();
}

long Losas_Bloques_Breves() noexcept { return g_losas.load(std::memory_order_relaxed); }

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

TPreparaBloquesBreves::TPreparaBloquesBreves(size_t bytes) {
  Regiones& g = R();
  {
    std::lock_guard<std::mutex> l(g.cerrojo);
    // Emptied regions kept from earlier trees count; never more than may be kept.
    const size_t pedidas = std::min<size_t>(bytes / kRegion, kMaximo_Vacias);
    const size_t vacias = size_t(std::max(g.vacias, 0));
    if (pedidas <= vacias) return;
    const size_t nuevas = pedidas - vacias;
    try {
      bases_.reserve(nuevas);
      g.con_libres.reserve(g.por_base.size() + nuevas);
      for (size_t i = 0; i < nuevas; ++i) {
        void* m = plat::Reserva_Bloque_Grande(kRegion);
        if (m == nullptr) break;
        auto r = std::make_unique<Region>(Region{static_cast<char*>(m), ~uint64_t(0), g.con_libres.size()});
        r->preparada = true;
        try {
          g.por_base.emplace(uintptr_t(m), r.get());
        } catch (...) {
          plat::Libera_Bloque_Grande(m, kRegion);
          throw;
        }
        g.con_libres.push_back(r.release());
        ++g.vacias;
        POISON(m, kRegion);
        bases_.push_back(static_cast<char*>(m));
      }
    } catch (...) {
      // What was mapped stays as emptied regions; the rest is left to the faults.
    }
  }
  // Slabs are taken from the last region in the list first.
  std::reverse(bases_.begin(), bases_.end());
  if (bases_.empty()) return;
  // The cores this process may run on (taskset, a container's share), not
  // every core of the machine: more threads than cores only take turns with
  // the one building the tree.
  unsigned nucleos = std::thread::hardware_concurrency();
  cpu_set_t cpus;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) nucleos = unsigned(CPU_COUNT(&cpus));
  nucleos = std::max(2u, nucleos);
  const size_t n = std::min<size_t>(nucleos - 1, bases_.size());
  auto trabajo = [this] {
    for (;;) {
      const size_t i = siguiente_.fetch_add(1, std::memory_order_relaxed);
      if (i >= bases_.size()) return;
      // A failure only leaves the pages to be mapped on first use.
      ::madvise(bases_[i], kRegion, MADV_POPULATE_WRITE);
    }
  };
  for (size_t i = 0; i < n; ++i) {
    try {
      hilos_.emplace_back(trabajo);
    } catch (...) {
      break;  // the regions are there all the same
    }
  }
}

TPreparaBloquesBreves::~TPreparaBloquesBreves() {
  // What is not mapped yet is not needed any more.
  siguiente_.store(bases_.size(), std::memory_order_relaxed);
  for (auto& h : hilos_) h.join();
  if (bases_.empty()) return;
  Regiones& g = R();
  std::lock_guard<std::mutex> l(g.cerrojo);
  for (Region* r : g.con_libres)
    if (r->preparada) {
      r->preparada = false;
      ::madvise(r->base, kRegion, MADV_FREE);
    }
}

long Regiones_Bloques_Breves() noexcept {
  Regiones& g = R();
  std::lock_guard<std::mutex> l(g.cerrojo);
  return long(g.por_base.size());
}
