#pragma once
// Large working buffers. Fresh pages are costly on virtual machines, where
// every first touch of a 4 KB page can trap; buffers of megabytes are mapped
// on their own and asked to come as huge pages, which brings the cost of
// filling a million-record buffer from hundreds of milliseconds to a few.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace plat {

// Blocks of at least this size get a mapping of their own.
inline constexpr std::size_t Bytes_Bloque_Grande = std::size_t(1) << 21;

// Null when the system refuses; freed with Libera_Bloque_Grande and the same size.
void* Reserva_Bloque_Grande(std::size_t bytes);
void Libera_Bloque_Grande(void* p, std::size_t bytes);

// An allocator for std::vector that sends large blocks to the functions above.
template <class T>
struct Asignador_Grande {
  using value_type = T;
  Asignador_Grande() = default;
  template <class U>
  Asignador_Grande(const Asignador_Grande<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < Bytes_Bloque_Grande) return std::allocator<T>().allocate(n);
    void* p = Reserva_Bloque_Grande(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < Bytes_Bloque_Grande)
      std::allocator<T>().deallocate(p, n);
    else
      Libera_Bloque_Grande(p, n * sizeof(T));
  }
  template <class U>
  bool operator==(const Asignador_Grande<U>&) const {
    return true;
  }
};

template <class T>
using Vector_Grande = std::vector<T, Asignador_Grande<T>>;

}  // namespace plat
