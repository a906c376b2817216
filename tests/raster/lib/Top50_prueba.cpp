// A stand-in for the TOP50 side library (see Top50_prueba.h).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Top50.h"
#include "Top50_prueba.h"

namespace {

// Plays the sheet library from one record that lives as long as the loaded copy: a test sets its
// fields before a call and reads the logged calls afterwards. Only the name "Hoja 1" opens or has
// a calibration; other names fail with an error text. Zone pixels are computed from sheet
// coordinates, so a shifted or scaled picture shows in its colours.
top50prueba::TEstado& E() {
  static top50prueba::TEstado e;
  return e;
}

// Cuts the text to tamano - 1 bytes and always ends it with a zero, so tamano must be at least 1.
void Texto(char* destino, int tamano, const char* texto) {
  std::strncpy(destino, texto, size_t(tamano) - 1);
  destino[tamano - 1] = 0;
}

}  // namespace

#define EXPORTA extern "C" __attribute__((visibility("default")))

EXPORTA top50prueba::TEstado* Top50_Prueba() { return &E(); }

EXPORTA void Init_Top50_DLL(void* ventana) {
  ++E().inicios;
  E().ventana = ventana;
}
EXPORTA void Set_TOP50_Folders(const char* carpetas) { E().carpetas = carpetas; }
// The array ends with a null pointer and borrows the strings of hojas, so it holds only until the
// next call or a change to hojas.
EXPORTA const char* const* Get_Map_List_TOP50(char* error, int32_t tamano) {
  static std::vector<const char*> lista;
  lista.clear();
  for (const auto& h : E().hojas) lista.push_back(h.c_str());
  lista.push_back(nullptr);
  if (E().hojas.empty()) Texto(error, tamano, "No TOP50 sheets found in the folders");
  return lista.data();
}
// The name is logged before it is checked, so failed opens are recorded too.
EXPORTA bool Abre_Mapa_TOP50(const char* nombre, TDatosDibTOP50* d, char* error, int32_t tamano) {
  E().abiertas.push_back(nombre);
  if (std::string(nombre) != "Hoja 1") {
    Texto(error, tamano, "Sheet not found");
    return false;
  }
  d->Ancho = 3000;
  d->Alto = 2000;
  return true;
}
EXPORTA bool Abre_Zona_TOP50(TDatosDibTOP50*, int32_t cx, int32_t cy, int32_t w, int32_t h, double escala,
                             TSuperficieTOP50* s) {
  E().zonas.push_back({cx, cy, w, h, escala});
  if (s->Ancho != w || s->Alto != h) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The zone's middle pixel falls on (cx, cy): with cx 1050, w 100 and escala 1, x = 0 gives
      // hx 1000 and red 62.
      const int hx = int(cx + (x - w / 2) * escala), hy = int(cy + (y - h / 2) * escala);
      uint8_t* p = s->Bits + y * s->Bytes_Linea + x * 4;
      p[0] = 0x40;
      p[1] = uint8_t(hy / 8);
      p[2] = uint8_t(hx / 16);
    }
  return true;
}
EXPORTA void Cierra_Mapa_TOP50(TDatosDibTOP50*) { ++E().cerradas; }
EXPORTA bool Lee_Calibracion_TOP50(const char* nombre, TDatosCalibracionTOP50* c, char* error, int32_t tamano) {
  if (std::string(nombre) != "Hoja 1") {
    Texto(error, tamano, "Sheet not found");
    return false;
  }
  std::memset(c, 0, sizeof *c);
  // A datum name filling its whole field, with no terminating zero.
  std::memset(c->Datum, 'X', sizeof c->Datum);
  std::memcpy(c->Datum, E().datum.data(), std::min(E().datum.size(), sizeof c->Datum));
  // "European 1950" gets its zero at index 13, with X bytes left after it.
  if (E().datum.size() < sizeof c->Datum) c->Datum[E().datum.size()] = 0;
  c->Ancho = 3000;
  c->Alto = 2000;
  const auto& e = E();
  const TPuntoCalibracionTOP50 p[] = {
      {0, 0, e.norte, e.oeste}, {3000, 0, e.norte, e.este}, {3000, 2000, e.sur, e.este}, {0, 2000, e.sur, e.oeste}};
  for (int i = 0; i < 4; ++i) c->Puntos[i] = p[i];
  // More points announced than the record holds: only ten may be read.
  c->Num_Puntos = E().puntos;
  return true;
}
