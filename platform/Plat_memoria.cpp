#include "Plat_memoria.h"

#include <sys/mman.h>

#include <cstdint>

namespace plat {

namespace {
constexpr std::size_t Pagina_Grande = std::size_t(1) << 21;
std::size_t Redondea(std::size_t bytes) { return (bytes + Pagina_Grande - 1) & ~(Pagina_Grande - 1); }
}  // namespace

void* Reserva_Bloque_Grande(std::size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - 2 * Pagina_Grande) return nullptr;
  const std::size_t total = Redondea(bytes);
  // Huge pages need an aligned range: map one page more and trim both ends.
  void* m = ::mmap(nullptr, total + Pagina_Grande, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t alineada = (base + Pagina_Grande - 1) & ~std::uintptr_t(Pagina_Grande - 1);
  if (alineada > base) ::munmap(m, alineada - base);
  const std::size_t cola = (base + total + Pagina_Grande) - (alineada + total);
  if (cola > 0) ::munmap(reinterpret_cast<void*>(alineada + total), cola);
  void* p = reinterpret_cast<void*>(alineada);
  ::madvise(p, total, MADV_HUGEPAGE);  // a hint: without it the block still works
  return p;
}

void Libera_Bloque_Grande(void* p, std::size_t bytes) {
  if (p) ::munmap(p, Redondea(bytes));
}

}  // namespace plat
