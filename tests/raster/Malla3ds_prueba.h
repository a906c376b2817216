#pragma once
// Builds 3D Studio files chunk by chunk, as a modeller writes them (the face
// list holding its material groups and smoothing groups after the faces).
// Shared by the raster tests and the 3DS benchmark.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_3ds {

inline std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
inline std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string F32(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A chunk whose length counts its header and body.
inline std::string Chunk(uint16_t id, const std::string& cuerpo) {
  return U16(id) + U32(uint32_t(6 + cuerpo.size())) + cuerpo;
}
// A header of any length, followed by the body.
inline std::string Chunk_Con_Longitud(uint16_t id, uint32_t longitud, const std::string& cuerpo) {
  return U16(id) + U32(longitud) + cuerpo;
}
inline std::string Texto(const std::string& s) { return s + std::string(1, '\0'); }

inline std::string Vertices(const std::vector<std::array<float, 3>>& v) {
  std::string s = U16(uint16_t(v.size()));
  for (auto& p : v) s += F32(p[0]) + F32(p[1]) + F32(p[2]);
  return Chunk(0x4110, s);
}
// Faces (flags 7), then the chunks nested in the face list.
inline std::string Caras(const std::vector<std::array<uint16_t, 3>>& f, const std::string& anidados = "") {
  std::string s = U16(uint16_t(f.size()));
  for (auto& c : f) s += U16(c[0]) + U16(c[1]) + U16(c[2]) + U16(7);
  return Chunk(0x4120, s + anidados);
}
inline std::string Grupo(const std::string& material, const std::vector<uint16_t>& caras) {
  std::string s = Texto(material) + U16(uint16_t(caras.size()));
  for (uint16_t c : caras) s += U16(c);
  return Chunk(0x4130, s);
}
inline std::string Coord_Tex(const std::vector<std::array<float, 2>>& t) {
  std::string s = U16(uint16_t(t.size()));
  for (auto& p : t) s += F32(p[0]) + F32(p[1]);
  return Chunk(0x4140, s);
}
inline std::string Matriz(const std::array<float, 12>& m) {
  std::string s;
  for (float x : m) s += F32(x);
  return Chunk(0x4160, s);
}
inline std::string Suavizado(size_t caras) { return Chunk(0x4150, std::string(4 * caras, '\x01')); }

inline std::string Color24(uint8_t r, uint8_t g, uint8_t b) {
  return Chunk(0x0011, std::string{char(r), char(g), char(b)});
}
inline std::string Difuso(uint8_t r, uint8_t g, uint8_t b) { return Chunk(0xA020, Color24(r, g, b)); }
inline std::string Material(const std::string& nombre, const std::string& resto) {
  return Chunk(0xAFFF, Chunk(0xA000, Texto(nombre)) + resto);
}
inline std::string Malla(const std::string& cuerpo) { return Chunk(0x4100, cuerpo); }
inline std::string Objeto(const std::string& nombre, const std::string& cuerpo) {
  return Chunk(0x4000, Texto(nombre) + cuerpo);
}
// Main chunk with a version, the editor data (mesh version and scale first)
// and a keyframer section the reader skips.
inline std::string Fichero(const std::string& editor) {
  return Chunk(0x4D4D, Chunk(0x0002, U32(3)) +
                           Chunk(0x3D3D, Chunk(0x3D3E, U32(3)) + Chunk(0x0100, F32(1.0f)) + editor) +
                           Chunk(0xB000, Chunk(0xB00A, U16(5) + Texto("kf") + U16(100))));
}

// A large model: `mallas` meshes of a grid of n x n vertices, each with its
// faces in two material groups and texture coordinates.
inline std::string Grande(int mallas, int n) {
  std::string ed = Material("Roca", Difuso(120, 110, 100)) + Material("Hierba", Difuso(40, 160, 40));
  for (int k = 0; k < mallas; ++k) {
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<float, 2>> t;
    std::vector<std::array<uint16_t, 3>> f;
    std::vector<uint16_t> roca, hierba;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        v.push_back({float(x), float(y), float((x * 7 + y * 13) % 50)});
        t.push_back({float(x) / float(n), float(y) / float(n)});
      }
    for (int y = 0; y + 1 < n; ++y)
      for (int x = 0; x + 1 < n; ++x) {
        const uint16_t a = uint16_t(y * n + x);
        (f.size() % 3 ? roca : hierba).push_back(uint16_t(f.size()));
        f.push_back({a, uint16_t(a + 1), uint16_t(a + n)});
        (f.size() % 3 ? roca : hierba).push_back(uint16_t(f.size()));
        f.push_back({uint16_t(a + 1), uint16_t(a + n + 1), uint16_t(a + n)});
      }
    ed += Objeto("Terreno" + std::to_string(k),
                 Malla(Vertices(v) + Coord_Tex(t) +
                       Caras(f, Grupo("Roca", roca) + Grupo("Hierba", hierba) + Suavizado(f.size())) +
                       Matriz({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})));
  }
  return Fichero(ed);
}

}  // namespace test_3ds
