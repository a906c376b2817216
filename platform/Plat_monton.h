#pragma once
// A heap of objects of one size carved out of 2 MB blocks (huge pages where
// the kernel offers them). Millions of small objects from malloc touch fresh
// 4 KB pages one at a time, each a trap on virtual machines, and scatter over
// the address space; here a block costs one mapping and one fault.
//
// Thread-safe: objects may be freed by another thread than the one that made
// them. A block goes back to the system once all its objects are freed,
// except one empty block kept so that a count swinging around a block's
// boundary does not map and unmap it each time.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace plat {

class Monton_Fijo {
 public:
  static constexpr std::size_t Bytes_Bloque = std::size_t(1) << 21;

  // Objects of `bytes` (rounded up to 8) aligned to 8 bytes.
  explicit Monton_Fijo(std::size_t bytes);
  // Every block is returned: only for heaps whose objects are all freed.
  ~Monton_Fijo();
  Monton_Fijo(const Monton_Fijo&) = delete;
  Monton_Fijo& operator=(const Monton_Fijo&) = delete;

  // Throws std::bad_alloc when the system has no block to give.
  void* Reserva();
  // p must come from Reserva of this heap (null is ignored).
  void Libera(void* p) noexcept;

  std::size_t Objetos_Por_Bloque() const { return por_bloque_; }
  // Blocks held from the system, the empty one kept included.
  std::size_t Bloques() const;
  std::size_t En_Uso() const;

 private:
  struct Bloque;
  Bloque* Nuevo_Bloque();
  void Quita_De_Lista(Bloque* b);
  void Devuelve_Bloque(Bloque* b);

  std::size_t tam_;
  std::size_t por_bloque_;
  mutable std::mutex mutex_;
  Bloque* con_sitio_ = nullptr;  // blocks with a free slot, most recent first
  Bloque* vacio_ = nullptr;      // the one empty block kept
  std::size_t bloques_ = 0;
  std::size_t en_uso_ = 0;
};

}  // namespace plat
