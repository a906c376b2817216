#pragma once
// Short blocks for the millions of little objects a big XML tree is made of (its
// nodes, child lists, names and values). Taken one after another from 32 KiB slabs
// that each thread fills on its own, without a lock; a block may be given back from
// any thread. A slab goes back to the heap once every block it handed out has come
// back, so a tree built and deleted whole leaves nothing behind, while a block that
// is given back alone is not reused until its slab empties: meant for objects that
// live and die with a tree, not for general use. Slabs are cut from regions of
// 2 MiB; an emptied region stays mapped for the next tree, its pages left for the
// system to reclaim when it needs them.
//
// Against the heap this saves, per block, the allocator's bookkeeping and the slow
// path it takes when millions of small blocks are freed and asked for again, and it
// keeps a tree's objects side by side in the order they were built.
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// The largest block served.
constexpr size_t kMaximo_Bloque_Breve = 128;

// A block of n bytes (1 .. kMaximo_Bloque_Breve), aligned to 8, contents undefined.
// Throws std::bad_alloc when no slab can be had.
void* Toma_Bloque_Breve(size_t n);
// Gives back a block from Toma_Bloque_Breve (null is ignored).
void Deja_Bloque_Breve(void* p) noexcept;
// While one lives on a thread, the blocks that thread gives back are counted
// per slab and handed back to their slabs together when the outermost one
// ends: a tree of millions of blocks is deleted without an atomic operation
// per block. Scopes nest.
class TLoteBloquesBreves {
 public:
  TLoteBloquesBreves() noexcept;
  ~TLoteBloquesBreves();
  TLoteBloquesBreves(const TLoteBloquesBreves&) = delete;
  TLoteBloquesBreves& operator=(const TLoteBloquesBreves&) = delete;
};
// Slabs held now by every thread together (for tests and memory reports).
long Losas_Bloques_Breves() noexcept;
// Regions of slabs mapped now, empty ones kept for reuse included.
long Regiones_Bloques_Breves() noexcept;

// Room for about `bytes` of short blocks made ready ahead of a big tree: the
// regions are mapped at once and their pages cleared by the kernel on other
// cores while this thread builds the tree (the clearing of fresh pages costs as
// much as parsing the text). Regions left unused at the end are handed back to
// the system as emptied ones are.
class TPreparaBloquesBreves {
 public:
  explicit TPreparaBloquesBreves(size_t bytes);
  ~TPreparaBloquesBreves();
  TPreparaBloquesBreves(const TPreparaBloquesBreves&) = delete;
  TPreparaBloquesBreves& operator=(const TPreparaBloquesBreves&) = delete;
  // Regions mapped for the tree (0 when the system had none to give).
  int Preparadas() const { return int(bases_.size()); }

 private:
  std::vector<char*> bases_;  // in the order the slabs will be taken
  std::atomic<size_t> siguiente_{0};
  std::vector<std::thread> hilos_;
};
