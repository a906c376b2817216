/*
 * Turns a network described in memory into the bytes of a routing file, and predicts the positions
 * a reader should get back. Rejilla and Explicita set up the node function and the cell runs, then
 * compute the cell boxes, which both the version-6 writer and Posicion_Esperada quantise against.
 * Seccion packs and compresses each cell, then places the blocks behind a table of absolute
 * offsets. Contenedor joins one or two such sections, so each must be told where it starts.
 */
#include "Red_prueba.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace red_prueba {

namespace {

// Callers name T because it fixes the field's width; the bytes keep the machine's own order.
template <class T>
void Pon(std::string& s, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  s.append(b, sizeof v);
}

std::string Comprime(const std::string& crudo) {
  uLongf n = compressBound(uLong(crudo.size()));
  std::string out(n, '\0');
  // n goes in as the worst-case capacity and comes back as the compressed size, to which the
  // buffer is then cut.
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(crudo.data()),
           uLong(crudo.size()));
  out.resize(n);
  return out;
}

void Pon_Enlace(std::string& s, const Enlace& e, bool compacto, int32_t propio) {
  if (compacto) {
    // Compact targets are relative, in 10 bits of two's complement: node 100 linking to 99 stores
    // -1, or 0x3FF. The special targets -510 and -511 go in unchanged, so an ordinary link must
    // not have either as its difference.
    const int32_t d = (e.objetivo == -510 || e.objetivo == -511) ? e.objetivo : e.objetivo - propio;
    // Only 15 bits remain for the length, so it must not exceed 32767 metres.
    const uint32_t metros = uint32_t(std::lround(e.longitud));
    Pon<uint32_t>(s, (uint32_t(d) & 0x3FF) | (uint32_t(e.clase & 15) << 10) | (uint32_t(e.tipo & 7) << 14) |
                         (metros << 17));
    return;
  }
  Pon<int32_t>(s, e.objetivo);
  Pon<int32_t>(s, e.id);
  Pon<float>(s, e.longitud);
  Pon<uint8_t>(s, uint8_t((e.clase & 31) | (e.tipo << 5)));
  Pon<uint16_t>(s, e.giros);
  Pon<uint8_t>(s, uint8_t((e.restriccion & 15) | (e.marca ? 16 : 0)));
}

std::string Registros_Celda(const Red& r, char version, size_t c) {
  std::string s;
  const Caja& k = r.cajas[c];
  for (int32_t i = r.celdas[c].first; i <= r.celdas[c].second; ++i) {
    const Nodo n = r.nodo(i);
    if (version == '6') {
      const uint32_t qx = uint32_t(Cuantiza(n.x, k.min_x, k.max_x)), qy = uint32_t(Cuantiza(n.y, k.min_y, k.max_y));
      // Two 14-bit coordinates, a 3-bit link count and the compact flag in bit 31. An eighth link
      // would spill into that flag.
      Pon<uint32_t>(s, qx | (qy << 14) | (uint32_t(n.enlaces.size()) << 28) | (n.compacto ? 0x80000000u : 0));
    } else {
      Pon<float>(s, n.x);
      Pon<float>(s, n.y);
      Pon<uint8_t>(s, uint8_t(n.enlaces.size()));
      Pon<uint8_t>(s, uint8_t(n.compacto ? 0xFF : 0xFE));  // only bit 0 counts
      Pon<uint16_t>(s, 0xBEEF);
    }
    for (const Enlace& e : n.enlaces) Pon_Enlace(s, e, n.compacto, i);
  }
  return s;
}

}  // namespace

void Red::Calcula_Cajas() {
  cajas.clear();
  for (auto [a, b] : celdas) {
    Caja k{1e9f, 1e9f, -1e9f, -1e9f};
    for (int32_t i = a; i <= b; ++i) {
      const Nodo n = nodo(i);
      k.min_x = std::min(k.min_x, n.x);
      k.min_y = std::min(k.min_y, n.y);
      k.max_x = std::max(k.max_x, n.x);
      k.max_y = std::max(k.max_y, n.y);
    }
    // An empty run would otherwise keep the inverted starting box.
    if (a > b) k = Caja{};
    cajas.push_back(k);
  }
}

// Steps run from 1 to 16382, which fits 14 bits. In a box from 2 to 3, 2.25 lies 4095.25 steps in
// and gives 4096. A box of almost no width gives 1, avoiding a division by zero.
int Cuantiza(float v, float minimo, float maximo) {
  const double ancho = double(maximo) - minimo;
  if (std::fabs(16381.0 * ancho) < 0.00001) return 1;
  return int(std::clamp(std::round((double(v) - minimo) / (ancho / 16381.0)) + 1, 1.0, 16382.0));
}

void Posicion_Esperada(const Red& r, char version, int32_t i, float& x, float& y) {
  const Nodo n = r.nodo(i);
  if (version != '6') {
    x = n.x;
    y = n.y;
    return;
  }
  // Relies on cells in ascending node order and on i belonging to one of them.
  size_t c = 0;
  while (r.celdas[c].second < i) ++c;
  const Caja& k = r.cajas[c];
  auto decodifica = [](int q, float a, float b) {
    const double ancho = std::fabs(16381.0 * (double(b) - a)) < 0.00001 ? 0.0 : double(b) - a;
    return float(a + (q - 1) * ancho / 16381.0);
  };
  x = decodifica(Cuantiza(n.x, k.min_x, k.max_x), k.min_x, k.max_x);
  y = decodifica(Cuantiza(n.y, k.min_y, k.max_y), k.min_y, k.max_y);
}

Red Rejilla(int columnas, int filas, int celdas) {
  Red r;
  r.num_nodos = columnas * filas;
  r.nodo = [columnas, filas](int32_t i) {
    Nodo n;
    const int c = i % columnas, f = i / columnas;
    n.x = float(2.0 + c * 0.0005);
    n.y = float(41.0 + f * 0.0005);
    // The node a row away differs by `columnas`; beyond 509 that would meet the special targets or
    // overflow the 10 bits.
    n.compacto = i % 5 != 0 && columnas <= 509;
    const int vecinos[4][2] = {{c + 1, f}, {c - 1, f}, {c, f + 1}, {c, f - 1}};
    for (const auto& v : vecinos) {
      if (v[0] < 0 || v[0] >= columnas || v[1] < 0 || v[1] >= filas) continue;
      Enlace e;
      e.objetivo = v[1] * columnas + v[0];
      e.longitud = v[1] == f ? 42.0f : 56.0f;
      // Class and type come from the sum of both ends, so the two directions of a road agree:
      // nodes 1 and 2 give class 4, type 3.
      e.clase = 1 + (i + e.objetivo) % 13;
      e.tipo = (i + e.objetivo) % 8;
      if (!n.compacto) {
        e.id = 1000 + i;
        e.longitud += 0.25f;
        e.giros = uint16_t(0x5A5A ^ i);
        e.restriccion = (i % 35 == 0) ? 1 : 0;
        e.marca = i % 2 == 0;
      }
      n.enlaces.push_back(e);
    }
    return n;
  };
  // Rounded up, so fewer cells than asked may result: 9 nodes in 4 cells makes three runs of 3.
  const int32_t por_celda = (r.num_nodos + celdas - 1) / celdas;
  for (int32_t a = 0; a < r.num_nodos; a += por_celda) r.celdas.emplace_back(a, std::min(a + por_celda, r.num_nodos) - 1);
  r.Calcula_Cajas();
  return r;
}

Red Explicita(std::vector<Nodo> nodos, const std::vector<int>& nodos_por_celda) {
  Red r;
  r.num_nodos = int32_t(nodos.size());
  r.nodo = [v = std::move(nodos)](int32_t i) { return v[size_t(i)]; };
  int32_t a = 0;
  for (int n : nodos_por_celda) {
    // A size of 0 gives last = first - 1, the empty run that Calcula_Cajas expects.
    r.celdas.emplace_back(a, a + n - 1);
    a += n;
  }
  r.Calcula_Cajas();
  return r;
}

std::string Seccion(const Red& r, char version, int64_t base) {
  std::vector<std::string> bloques;
  std::vector<int32_t> crudos;
  int32_t total = 0;
  for (size_t c = 0; c < r.celdas.size(); ++c) {
    const std::string crudo = Registros_Celda(r, version, c);
    crudos.push_back(int32_t(crudo.size()));
    total += int32_t(crudo.size());
    bloques.push_back(Comprime(crudo));
  }
  std::string s;
  s += version;
  Pon<int32_t>(s, r.num_nodos);
  Pon<int32_t>(s, total);
  Pon<int32_t>(s, int32_t(r.celdas.size()));
  Pon<uint8_t>(s, 2);
  if (version >= '5') {
    Pon<double>(s, r.tolerancia);
    Pon<int32_t>(s, 0);
  }
  if (version >= '6') Pon<int32_t>(s, r.metodo);
  // Taken while s holds just the header; each table row is 40 bytes. Version '6' with two cells at
  // base 12 puts the first block at 12 + 30 + 80 = 122.
  int64_t posicion = base + int64_t(s.size()) + 40 * int64_t(r.celdas.size());
  for (size_t c = 0; c < r.celdas.size(); ++c) {
    const Caja& k = r.cajas[c];
    Pon<float>(s, k.min_x);
    Pon<float>(s, k.min_y);
    Pon<float>(s, k.max_x);
    Pon<float>(s, k.max_y);
    Pon<int32_t>(s, r.celdas[c].first);
    Pon<int32_t>(s, r.celdas[c].second);
    Pon<int32_t>(s, crudos[c]);
    Pon<int32_t>(s, int32_t(bloques[c].size()));
    Pon<int64_t>(s, posicion);
    posicion += int64_t(bloques[c].size());
  }
  for (const std::string& b : bloques) s += b;
  return s;
}

std::string Contenedor(const Red& detallada, const Red* principal, char version, int32_t version_contenedor,
                       int32_t cola, int64_t base) {
  std::string s;
  Pon<uint32_t>(s, 0xFF894512u);
  Pon<int32_t>(s, version_contenedor);
  Pon<int32_t>(s, principal ? 2 : 1);
  s += Seccion(detallada, version, base + int64_t(s.size()));
  // The size now includes the first section, so the second one's offsets start after it.
  if (principal) s += Seccion(*principal, version, base + int64_t(s.size()));
  if (version_contenedor >= 2) {
    Pon<int32_t>(s, cola);
    s.append(size_t(cola), '\x77');
  }
  return s;
}

bool Escribe_Fichero(const std::string& ruta, const std::string& bytes) {
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write, and a failed final
  // flush also counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace red_prueba
