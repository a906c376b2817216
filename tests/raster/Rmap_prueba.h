#pragma once
// Builds RMAP files field by field, from the container's tables alone (not
// through the program's writer): any version from 4 to 8, the reserved word
// and its string, the encodings 1, 2, 4 and 7, a level table with empty
// entries and an extra-data section. Shared by the raster tests and the
// RMAP benchmark.
//
// Pixels come from a function of full-resolution coordinates: pixel (x, y)
// of level k (y counting memory rows) is f(x * 2^k, y * 2^k).
#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Zip_qor.h"

namespace test_rmap {

// Blue, green, red of 24-bit pixels, or the index of 8-bit ones.
using TPixel = std::function<void(int X, int Y, uint8_t* bytes)>;

struct TOpciones {
  int version = 8;
  int reservado = 0;  // 5 adds a reserved int32 and string
  int codificacion = 2;
  int ancho = 300, alto = 200;  // alto < 0: rows top-down
  int bits = 24;
  int tw = 128, th = 128;
  std::vector<uint32_t> paleta;
  int niveles = -1;  // -1: down to the level that fits in one tile
  // Adds a 0 entry to the level table after the first level.
  bool hueco_en_tabla = false;
  bool con_extra = true;
  std::string extra = "extra text";
  TPixel pixel;
  // Every tile of a level and size is the same: compressed once (benchmarks
  // of huge files with a pattern that repeats per tile).
  bool periodica = false;
  // Offsets of the level headers written (filled by Construye).
  std::vector<int64_t> pos_niveles;
  int64_t pos_extra = 0;
};

inline void Pon32(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
inline void Pon64(std::string& s, int64_t v) { s.append(reinterpret_cast<const char*>(&v), 8); }
inline void Parchea64(std::string& s, int64_t pos, int64_t v) { std::memcpy(&s[size_t(pos)], &v, 8); }

inline int64_t Fila_Bytes(int w, int bits) { return ((int64_t(w) * bits + 31) / 32) * 4; }

// Rows of a w x h tile (signed h) whose top-left is level pixel (x0, y0).
inline std::string Filas(const TOpciones& o, int nivel, int x0, int y0, int w, int h) {
  const int H = h < 0 ? -h : h;
  const int64_t fila = Fila_Bytes(w, o.bits);
  std::string b(size_t(fila * H), '\0');
  const int bpp = o.bits / 8;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < w; ++i)
      if (o.pixel)
        o.pixel((x0 + i) << nivel, (y0 + j) << nivel, reinterpret_cast<uint8_t*>(&b[size_t(j * fila + i * bpp)]));
  return b;
}

inline void Permuta(std::string& b) {
  const int64_t n = int64_t(b.size());
  for (int64_t i = 1; i < n / 2; i += 2) std::swap(b[size_t(i)], b[size_t(n - 1 - i)]);
}

inline std::string Comprime(const std::string& b) {
  int n = 0;
  uint8_t* z = Comprime_Bloque(b.data(), int(b.size()), n);
  std::string r(reinterpret_cast<const char*>(z), size_t(n));
  delete[] z;
  return r;
}

// A BMP file of the rows: 14-byte file header, 40-byte info header, table.
inline std::string Bmp(const TOpciones& o, const std::string& filas, int w, int h) {
  const int np = o.bits <= 8 ? int(o.paleta.size()) : 0;
  std::string s = "BM";
  const int32_t off = 14 + 40 + np * 4;
  Pon32(s, off + int32_t(filas.size()));
  Pon32(s, 0);
  Pon32(s, off);
  Pon32(s, 40);
  Pon32(s, w);
  Pon32(s, h);
  s.append("\x01\x00", 2);
  const uint16_t b = uint16_t(o.bits);
  s.append(reinterpret_cast<const char*>(&b), 2);
  Pon32(s, 0);
  Pon32(s, int32_t(filas.size()));
  Pon32(s, 0);
  Pon32(s, 0);
  Pon32(s, np);
  Pon32(s, 0);
  for (int i = 0; i < np; ++i) Pon32(s, int32_t(o.paleta[size_t(i)]));
  return s + filas;
}

// A colour JPEG of the rows (blue, green, red), encoded in memory.
inline std::string Jpeg(const std::string& filas, int w, int h) {
  const int H = h < 0 ? -h : h;
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long tam = 0;
  jpeg_mem_dest(&info, &buffer, &tam);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(H);
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // The picture's top row first: memory rows run upwards when h > 0.
  for (int j = 0; j < H; ++j) {
    const int m = h < 0 ? j : H - 1 - j;
    JSAMPROW fila = reinterpret_cast<JSAMPROW>(const_cast<char*>(filas.data() + m * Fila_Bytes(w, 24)));
    jpeg_write_scanlines(&info, &fila, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string r(reinterpret_cast<const char*>(buffer), tam);
  std::free(buffer);
  return r;
}

// The body of one tile record after its encoding word.
inline std::string Tesela(const TOpciones& o, int nivel, int x0, int y0, int w, int h) {
  std::string filas = Filas(o, nivel, x0, y0, w, h);
  std::string s;
  switch (o.codificacion) {
    case 1:
      return Bmp(o, filas, w, h);
    case 4:
      Permuta(filas);
      [[fallthrough]];
    case 2: {
      const std::string z = Comprime(filas);
      Pon32(s, w);
      Pon32(s, h);
      Pon32(s, int32_t(z.size()));
      return s + z;
    }
    case 7: {
      const std::string j = Jpeg(filas, w, h);
      Pon32(s, int32_t(j.size()));
      return s + j;
    }
  }
  return s;
}

// The whole file.
inline std::string Construye(TOpciones& o) {
  std::string s = "SenderixRasterImage";
  Pon32(s, o.version);
  if (o.version >= 6) Pon32(s, o.codificacion);
  if (o.version >= 7) {
    Pon32(s, o.reservado);
    if (o.reservado == 5) {
      Pon32(s, 77);
      const uint16_t L = 3;
      s.append(reinterpret_cast<const char*>(&L), 2);
      s.append("abc", 4);
    }
  }
  Pon32(s, o.ancho);
  Pon32(s, o.alto);
  Pon32(s, o.bits);
  Pon32(s, 1);
  Pon32(s, o.tw);
  Pon32(s, o.th);
  const int64_t slot_extra = int64_t(s.size());
  Pon64(s, 0);
  Pon32(s, int32_t(o.paleta.size()));
  for (uint32_t c : o.paleta) Pon32(s, int32_t(c));
  // Level sizes: halved rounding up, sign kept.
  std::vector<std::pair<int, int>> tam;
  for (int w = o.ancho, h = o.alto;; w = (w + 1) / 2, h = (h + 1) / 2) {
    tam.emplace_back(w, h);
    const int H = h < 0 ? -h : h;
    if (int(tam.size()) == o.niveles || (o.niveles < 0 && w <= o.tw && H <= o.th)) break;
  }
  const int entradas = int(tam.size()) + (o.hueco_en_tabla ? 1 : 0);
  Pon32(s, entradas);
  const int64_t tabla = int64_t(s.size());
  for (int i = 0; i < entradas; ++i) Pon64(s, 0);
  o.pos_niveles.clear();
  std::map<std::tuple<int, int, int>, std::string> hechas;
  for (size_t k = 0; k < tam.size(); ++k) {
    const auto [w, h] = tam[k];
    const int H = h < 0 ? -h : h;
    const int nx = (w - 1) / o.tw + 1, ny = (H - 1) / o.th + 1;
    const int64_t cab = int64_t(s.size());
    o.pos_niveles.push_back(cab);
    const size_t entrada = k + (o.hueco_en_tabla && k > 0 ? 1 : 0);
    Parchea64(s, tabla + int64_t(entrada) * 8, cab);
    Pon32(s, w);
    Pon32(s, h);
    Pon32(s, nx);
    Pon32(s, ny);
    const int64_t indice = int64_t(s.size());
    for (int i = 0; i < nx * ny; ++i) Pon64(s, 0);
    for (int r = 0; r < ny; ++r)
      for (int c = 0; c < nx; ++c) {
        const int tw = std::min(o.tw, w - c * o.tw), th = std::min(o.th, H - r * o.th);
        const int sth = h < 0 ? -th : th;
        Parchea64(s, indice + int64_t(c + r * nx) * 8, int64_t(s.size()));
        Pon32(s, o.codificacion);
        if (o.periodica) {
          auto clave = std::make_tuple(int(k), tw, th);
          auto it = hechas.find(clave);
          if (it == hechas.end()) it = hechas.emplace(clave, Tesela(o, int(k), c * o.tw, r * o.th, tw, sth)).first;
          s += it->second;
        } else {
          s += Tesela(o, int(k), c * o.tw, r * o.th, tw, sth);
        }
      }
  }
  o.pos_extra = 0;
  if (o.con_extra) {
    o.pos_extra = int64_t(s.size());
    Parchea64(s, slot_extra, o.pos_extra);
    Pon32(s, 1);
    Pon32(s, int32_t(o.extra.size() + 1));
    s.append(o.extra.c_str(), o.extra.size() + 1);
  }
  return s;
}

// A pattern that tells pixels apart: blue x, green y, red both.
inline void Patron(int X, int Y, uint8_t* p) {
  p[0] = uint8_t(X * 7 + Y);
  p[1] = uint8_t(Y * 5 + (X >> 8));
  p[2] = uint8_t((X >> 3) ^ (Y >> 3));
}

}  // namespace test_rmap
