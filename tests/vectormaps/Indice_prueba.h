#pragma once
// A small place-name index for the tests: areas, streets in three blocks,
// and the routing network whose nodes give the streets' coordinates. The
// section is also written field by field from the layout table, to compare
// with what the index writes.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../routing/Mapa_prueba.h"
#include "Indice_geocodes.h"
#include "Red_mapa.h"
#include "Zip_qor.h"

namespace indice_prueba {

struct Indice {
  std::vector<std::string> tipos{"Calle", "Avinguda"};
  std::vector<TAreaGeoCode> areas;
  std::vector<std::vector<TCalleGeoCode>> bloques;
  std::unique_ptr<TRedMapa> red;
  // Node of each road end used by the streets, by road id.
  int32_t nodo[64] = {};
};

inline TAreaGeoCode Area(const char* nombre, int16_t tipo, int16_t padre, float x0, float y0, float x1, float y1) {
  TAreaGeoCode a;
  a.Nombre = nombre;
  a.Tipo = tipo;
  a.Padre = padre;
  a.Min_X = x0;
  a.Min_Y = y0;
  a.Max_X = x1;
  a.Max_Y = y1;
  return a;
}

// Position of the node that answers for road `id`.
inline double X_Carretera(int id) { return 2.0 + id * 0.01; }
inline double Y_Carretera(int id) { return 41.0 + id * 0.005; }

inline TCalleGeoCode Calle(int16_t area, int16_t tipo, const char* nombre,
                           std::vector<std::tuple<int32_t, int16_t, int16_t>> tramos, const Indice& ix) {
  TCalleGeoCode c;
  c.Ruta[3] = area;
  c.Tipo_Calle = tipo;
  c.Nombre = nombre;
  for (auto& [id, primero, fin] : tramos) c.Tramos.push_back({id, ix.nodo[id], primero, fin});
  return c;
}

// Areas: a country, BARCELONA, BARCO, BARRIO, MADRID and SOL (SOL's box
// overlaps MADRID's). Streets of BARCELONA in blocks 0 and 1, of MADRID and
// SOL in block 2; GRAN VIA is the last entry of the last block.
inline Indice Crea() {
  Indice ix;
  mapa_prueba::Mapa m;
  m.Capa(1, 1, 50);
  const int ids[] = {10, 11, 20, 21, 22, 30, 40, 41, 50};
  for (int id : ids) m.Segmento(X_Carretera(id), Y_Carretera(id), X_Carretera(id) + 0.001, Y_Carretera(id), 1);
  ix.red = std::make_unique<TRedMapa>(1);
  m.Crea(*ix.red);
  for (int id : ids) ix.nodo[id] = mapa_prueba::Nodo_En(*ix.red, X_Carretera(id), Y_Carretera(id), 1e-4);
  ix.areas = {Area("ESPANA", 0, 0, 0, 40, 4, 43),      Area("BARCELONA", 8, 0, 2.0f, 41.0f, 2.2f, 41.2f),
              Area("BARCO", 8, 0, 5, 5, 6, 6),          Area("BARRIO", 8, 0, 7, 7, 8, 8),
              Area("MADRID", 8, 0, 2.3f, 41.1f, 2.6f, 41.4f), Area("SOL", 8, 0, 2.45f, 41.1f, 2.7f, 41.4f)};
  ix.bloques = {{Calle(1, 0, "ARAGO", {{10, 1, 50}}, ix), Calle(1, 1, "BALMES", {{11, 1, 99}}, ix)},
                {Calle(1, 1, "DIAGONAL", {{20, 1, 100}, {21, 100, 200}, {22, 200, 300}}, ix),
                 Calle(1, 0, "MALLORCA", {{30, 2, 80}}, ix)},
                {Calle(4, 0, "ALCALA", {{40, 1, 10}}, ix), Calle(4, 5, "GRAN VIA", {{41, 10, 20}}, ix),
                 Calle(5, 0, "MAYOR", {{50, 1, 9}}, ix)}};
  return ix;
}

// ---- the section, field by field
inline void I16(std::string& s, int16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
inline void I32(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
inline void F32(std::string& s, float v) { s.append(reinterpret_cast<const char*>(&v), 4); }
inline void Texto(std::string& s, const std::string& t) {
  I16(s, int16_t(t.size()));
  s += t;
  s += '\0';
}
inline void Fijo(std::string& s, const std::string& t, size_t n) {
  std::string b(n, '\0');
  std::memcpy(b.data(), t.data(), std::min(t.size(), n));
  s += b;
}

inline std::string Entrada(const TCalleGeoCode& c) {
  std::string e;
  I16(e, int16_t(16 + 12 * c.Tramos.size() + c.Nombre.size()));
  I16(e, int16_t(c.Tramos.size()));
  for (int16_t r : c.Ruta) I16(e, r);
  I16(e, c.Tipo_Calle);
  I16(e, 0);
  for (const auto& t : c.Tramos) {
    I32(e, t.Id_Carretera);
    I32(e, t.Nodo);
    I16(e, t.Primero);
    I16(e, t.Fin);
  }
  return e + c.Nombre;
}

// `retoca` may change a block's inflated bytes before they are compressed.
inline std::string Seccion(const Indice& ix, const std::function<void(int, std::string&)>& retoca = nullptr) {
  std::vector<std::string> inflados, comprimidos;
  int32_t total = 0;
  for (size_t b = 0; b < ix.bloques.size(); ++b) {
    std::string x;
    for (const auto& c : ix.bloques[b]) x += Entrada(c);
    if (retoca) retoca(int(b), x);
    int n = 0;
    std::unique_ptr<uint8_t[]> z(Comprime_Memoria(1, x.data(), int(x.size()), n));
    inflados.push_back(x);
    comprimidos.emplace_back(reinterpret_cast<const char*>(z.get()), size_t(n));
    total += int32_t(x.size());
  }
  std::string s;
  I32(s, 2);    // version
  I32(s, 1);    // compression mode
  I32(s, 16);   // entry header
  I32(s, 36);   // block descriptor
  I32(s, 100);  // area record
  s += char(4);
  I32(s, 0);
  I32(s, int32_t(ix.tipos.size()));
  I32(s, int32_t(ix.areas.size()));
  I32(s, 0);
  I32(s, int32_t(ix.bloques.size()));
  I32(s, total);
  for (const auto& t : ix.tipos) Texto(s, t);
  for (const auto& a : ix.areas) {
    Fijo(s, a.Nombre, 80);
    I16(s, a.Tipo);
    I16(s, a.Padre);
    F32(s, a.Min_X);
    F32(s, a.Min_Y);
    F32(s, a.Max_X);
    F32(s, a.Max_Y);
  }
  int32_t inflado = 0, comprimido = 0;
  for (size_t b = 0; b < ix.bloques.size(); ++b) {
    const TCalleGeoCode& primera = ix.bloques[b].front();
    for (int16_t r : primera.Ruta) I16(s, r);
    Fijo(s, primera.Nombre, 8);
    I32(s, inflado);
    I32(s, comprimido);
    I32(s, int32_t(inflados[b].size()));
    I32(s, int32_t(comprimidos[b].size()));
    I32(s, int32_t(ix.bloques[b].size()));
    inflado += int32_t(inflados[b].size());
    comprimido += int32_t(comprimidos[b].size());
  }
  for (const auto& z : comprimidos) s += z;
  return s;
}

}  // namespace indice_prueba
