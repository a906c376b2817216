#pragma once
// Reads or writes all n bytes at a position of a file descriptor, across
// interruptions and short transfers (pread / pwrite passed as the call).
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

template <typename Puntero, typename Llamada>
bool Transfiere_Todo(int fd, int64_t posicion, Puntero p, int64_t n, Llamada llamada) {
  if (fd < 0 || posicion < 0 || n < 0) return false;
  while (n > 0) {
    const ssize_t r = llamada(fd, p, size_t(std::min<int64_t>(n, int64_t(1) << 30)), off_t(posicion));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    posicion += r;
    n -= r;
  }
  return true;
}
