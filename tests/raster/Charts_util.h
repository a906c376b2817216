#pragma once
// Shared by the map tests: the shipped datums and language file, a settings
// object whose datum the test chooses, and small map builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Charts.h"
#include "Config_gps.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Proyecciones.h"
#include "Test_util.h"

namespace mapas_test {

// The configured datum for the life of the object.
class Datum_Configurado {
 public:
  explicit Datum_Configurado(const char* nombre) : cfg_(dir_.File("gps.ini").c_str()), antes_(config) {
    test::Carga_Datums();
    test::Carga_Idioma();
    if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
    cfg_.Datum.Set_Valor(test::Indice(nombre));
    config = &cfg_;
  }
  ~Datum_Configurado() { config = antes_; }
  int Indice() const { return cfg_.Datum.Valor(); }

 private:
  test::Temp_Dir dir_;
  TConfig cfg_;
  TConfig* antes_;
};

// A UTM point of the map's datum as a given calibration coordinate.
inline void Punto_UTM(TMapa& m, int i, double px, double py, double este, double norte, int zona = 31,
                      char letra = 'T') {
  while (m.Puntos.Num() <= i) m.Puntos.Nuevo();
  TZonaUTM z;
  z.Numero = int8_t(zona);
  z.Letra = letra;
  m.Puntos.Punto(i).Pixel = vector2D(px, py);
  m.Puntos.Punto(i).Coordenada.Asigna_UTM(TPuntoUTM(este, norte, z));
}

inline void Punto_Grados(TMapa& m, int i, double px, double py, double lon, double lat) {
  while (m.Puntos.Num() <= i) m.Puntos.Nuevo();
  m.Puntos.Punto(i).Pixel = vector2D(px, py);
  m.Puntos.Punto(i).Coordenada.Asigna_Grados(TPuntoCoord(lon, lat));
}

inline void Proyeccion_UTM(TMapa& m, int zona = 31, char letra = 'T') {
  ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(0));
  TZonaUTM z;
  z.Numero = int8_t(zona);
  z.Letra = letra;
  m.Proyeccion_Mapa.Asigna_Zona(z);
}

// The standard output of a command; empty when it cannot run.
inline std::string Salida(const std::string& orden) {
  std::string r;
  std::FILE* p = ::popen(orden.c_str(), "r");
  if (!p) return r;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) r.append(b, n);
  ::pclose(p);
  return r;
}

inline bool Hay_Programa(const char* nombre) {
  return !Salida(std::string("command -v ") + nombre + " 2>/dev/null").empty();
}

}  // namespace mapas_test
