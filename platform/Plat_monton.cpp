/*
 * Hands out fixed-size slots from 2 MB blocks that each start with a 64-byte header. Reserva uses
 * the first block on the list of those with room, then the kept empty block, then a new one;
 * Libera finds the block from the slot's address and puts the slot on that block's free list. A
 * full block is on no list and comes back when one of its slots is freed. One mutex guards the
 * lists and counts.
 */
#include "Plat_monton.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Plat_memoria.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLAT_MONTON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_MONTON_ASAN 1
#endif
#endif

#ifdef PLAT_MONTON_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace plat {

namespace {

constexpr std::size_t Cabecera = 64;

#ifdef PLAT_MONTON_ASAN
// Freed slots are poisoned so that a use after free or a double free is
// still caught; blocks come from malloc so that the leak checker scans the
// pointers the objects hold.
void Envenena(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void Desenvenena(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
bool Envenenado(void* p) { return __asan_address_is_poisoned(p) != 0; }
// The alignment matters as much as the size: Libera clears the low address bits to find the
// header.
void* Pide_Bloque() { return std::aligned_alloc(Monton_Fijo::Bytes_Bloque, Monton_Fijo::Bytes_Bloque); }
void Suelta_Bloque(void* p) {
  Desenvenena(p, Monton_Fijo::Bytes_Bloque);
  std::free(p);
}
#else
void Envenena(void*, std::size_t) {}
void Desenvenena(void*, std::size_t) {}
bool Envenenado(void*) { return false; }
void* Pide_Bloque() { return Reserva_Bloque_Grande(Monton_Fijo::Bytes_Bloque); }
void Suelta_Bloque(void* p) { Libera_Bloque_Grande(p, Monton_Fijo::Bytes_Bloque); }
#endif

}  // namespace

struct Monton_Fijo::Bloque {
  Bloque* ant = nullptr;
  Bloque* sig = nullptr;
  void* libres = nullptr;      // freed slots, each holding the next
  std::uint32_t en_uso = 0;
  std::uint32_t estrenados = 0;  // slots handed out at least once
  bool en_lista = false;
  char* Ranura(std::size_t i, std::size_t tam) { return reinterpret_cast<char*>(this) + Cabecera + i * tam; }
};
// Bloque is private to the class, so its size is bounded by hand: with 8-byte pointers 4 * 8 + 16
// = 48 bytes, within the 64.
static_assert(sizeof(void*) * 4 + 16 <= Cabecera);

Monton_Fijo::Monton_Fijo(std::size_t bytes) {
  // A freed slot must have room for the link to the next one.
  if (bytes < sizeof(void*)) bytes = sizeof(void*);
  tam_ = (bytes + 7) & ~std::size_t(7);
  // For 20 bytes, tam_ is 24 and a block holds 2097088 / 24 = 87378 slots. A size too big for a
  // block gives 0, and Reserva then throws.
  por_bloque_ = tam_ <= Bytes_Bloque - Cabecera ? (Bytes_Bloque - Cabecera) / tam_ : 0;
}

Monton_Fijo::~Monton_Fijo() {
  while (con_sitio_) {
    Bloque* b = con_sitio_;
    Quita_De_Lista(b);
    Devuelve_Bloque(b);
  }
  if (vacio_) Devuelve_Bloque(vacio_);
}

Monton_Fijo::Bloque* Monton_Fijo::Nuevo_Bloque() {
  void* m = Pide_Bloque();
  if (!m) throw std::bad_alloc();
  ++bloques_;
  Bloque* b = new (m) Bloque;
  Envenena(b->Ranura(0, tam_), Bytes_Bloque - Cabecera);
  return b;
}

void Monton_Fijo::Quita_De_Lista(Bloque* b) {
  if (!b->en_lista) return;
  if (b->ant)
    b->ant->sig = b->sig;
  else
    con_sitio_ = b->sig;
  if (b->sig) b->sig->ant = b->ant;
  b->ant = b->sig = nullptr;
  b->en_lista = false;
}

void Monton_Fijo::Devuelve_Bloque(Bloque* b) {
  --bloques_;
  b->~Bloque();
  Suelta_Bloque(b);
}

void* Monton_Fijo::Reserva() {
  if (por_bloque_ == 0) throw std::bad_alloc();
  std::lock_guard<std::mutex> l(mutex_);
  Bloque* b = con_sitio_;
  if (!b) {
    if (vacio_) {
      b = vacio_;
      vacio_ = nullptr;
    } else {
      b = Nuevo_Bloque();
    }
    b->sig = nullptr;
    b->ant = nullptr;
    con_sitio_ = b;
    b->en_lista = true;
  }
  char* p;
  // Freed slots are reused first; new ones are taken in address order, so fresh pages are touched
  // only when needed.
  if (b->libres) {
    p = static_cast<char*>(b->libres);
    Desenvenena(p, tam_);
    b->libres = *reinterpret_cast<void**>(p);
  } else {
    p = b->Ranura(b->estrenados++, tam_);
    Desenvenena(p, tam_);
  }
  ++b->en_uso;
  ++en_uso_;
  if (!b->libres && b->estrenados == por_bloque_) Quita_De_Lista(b);
  return p;
}

void Monton_Fijo::Libera(void* p) noexcept {
  if (!p) return;
  // Blocks are aligned to their size, so clearing the low 21 bits gives the header: 0x7f0000234568
  // becomes 0x7f0000200000.
  auto* b = reinterpret_cast<Bloque*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(Bytes_Bloque - 1));
  std::lock_guard<std::mutex> l(mutex_);
  if (Envenenado(p)) {
    std::fprintf(stderr, "Monton_Fijo: %p freed twice\n", p);
    std::abort();
  }
  *reinterpret_cast<void**>(p) = b->libres;
  b->libres = p;
  // Poisoned only after the link is written; Reserva lifts the poison before reading it.
  Envenena(p, tam_);
  --en_uso_;
  if (--b->en_uso == 0) {
    Quita_De_Lista(b);
    if (!vacio_) {
      // The kept block starts over like a new one, with its free list forgotten.
      b->libres = nullptr;
      b->estrenados = 0;
      Envenena(b->Ranura(0, tam_), Bytes_Bloque - Cabecera);
      vacio_ = b;
    } else {
      Devuelve_Bloque(b);
    }
    return;
  }
  // The block was full until now, so it goes back to the front of the list.
  if (!b->en_lista) {
    b->ant = nullptr;
    b->sig = con_sitio_;
    if (con_sitio_) con_sitio_->ant = b;
    con_sitio_ = b;
    b->en_lista = true;
  }
}

std::size_t Monton_Fijo::Bloques() const {
  std::lock_guard<std::mutex> l(mutex_);
  return bloques_;
}

std::size_t Monton_Fijo::En_Uso() const {
  std::lock_guard<std::mutex> l(mutex_);
  return en_uso_;
}

}  // namespace plat
