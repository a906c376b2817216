#pragma once
// The road grid of the routing benchmarks: N x N junctions about 300 m apart
// (from 40 N 0 E), rows and columns cut into polylines of 20 steps, three
// layers and speeds, some one-way; the same grid as OSM XML for Routino, and
// Routino's router run on it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Polilineas.h"
#include "Punt_coords.h"

namespace bench_carreteras {

using Reloj = std::chrono::steady_clock;

inline double Segundos(Reloj::time_point a) { return std::chrono::duration<double>(Reloj::now() - a).count(); }

inline constexpr double Lat0 = 40.0, Lon0 = 0.0;
inline constexpr double Paso_Lat = 0.0027;  // about 300 m
inline const double Paso_Lon = Paso_Lat / std::cos((Lat0 + 2) * M_PI / 180);
inline constexpr int Tramo = 20;  // grid steps per polyline

inline double Lon(int c) { return Lon0 + c * Paso_Lon; }
inline double Lat(int f) { return Lat0 + f * Paso_Lat; }

// Layer of a row or column: 3 fast (a motorway kind here, a trunk road for
// Routino, whose motorways are always one-way), 2 primary, 1 tertiary.
inline int Capa(int i) { return i % 10 == 0 ? 3 : i % 3 == 0 ? 2 : 1; }
inline bool Un_Sentido(int i) { return i % 7 == 3; }
inline const double Kmh_Capa[4] = {0, 55, 85, 95};   // the program's layers: classes 5, 8, 9
inline const int Maxspeed_Capa[4] = {0, 50, 80, 90};  // Routino: the same ratios
inline const char* const Highway_Capa[4] = {"", "tertiary", "primary", "trunk"};

// Every polyline: a row or column piece of `Tramo` steps.
template <class F>
inline void Recorre_Tramos(int lado, F f) {
  for (int horizontal = 1; horizontal >= 0; --horizontal)
    for (int i = 0; i < lado; ++i)
      for (int a = 0; a + 1 < lado; a += Tramo) f(horizontal != 0, i, a, std::min(a + Tramo, lado - 1));
}

// principales: only the fast roads, as the main-road level (1) of a map
// with two detail levels; nivel_principal: every road, the fast ones marked
// as that level, as a map carrying both levels holds them.
inline void Construye_Mapa(TCjtoPolilineasCoords& cjto, int lado, bool principales = false,
                           bool nivel_principal = false) {
  for (int c = 1; c <= 3; ++c) {
    TCapaPolilineas* capa = cjto.Capas.Anyade_Capa(c, true, 0, nullptr, nullptr, 1.0);
    capa->Rutable = uint8_t(c == 3 ? 2 : 1);
    capa->Velocidad = float(Kmh_Capa[c] / 3.6);
  }
  Recorre_Tramos(lado, [&](bool horizontal, int i, int a, int b) {
    if (principales && Capa(i) != 3) return;
    auto* p = new TPolilineaCoords(nullptr);
    if (principales || (nivel_principal && Capa(i) == 3)) p->Subtipo = 1;
    for (int k = a; k <= b; ++k) p->Anyade_Punto(horizontal ? TPuntoCoord(Lon(k), Lat(i)) : TPuntoCoord(Lon(i), Lat(k)));
    p->Tipo_Polilinea = 4;
    p->Num_Capa = Capa(i);
    p->Con_Flecha = Un_Sentido(i);
    p->Calcula_Limites();
    cjto.Anyade_Polilinea(p);
  });
}

inline bool Escribe_Osm(const std::string& fichero, int lado) {
  FILE* f = std::fopen(fichero.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='senderix'>\n");
  for (int fila = 0; fila < lado; ++fila)
    for (int c = 0; c < lado; ++c)
      std::fprintf(f, "<node id='%d' lat='%.7f' lon='%.7f' version='1'/>\n", fila * lado + c + 1, Lat(fila), Lon(c));
  int id = 1;
  Recorre_Tramos(lado, [&](bool horizontal, int i, int a, int b) {
    std::fprintf(f, "<way id='%d' version='1'>\n", id++);
    for (int k = a; k <= b; ++k) std::fprintf(f, "<nd ref='%d'/>\n", (horizontal ? i * lado + k : k * lado + i) + 1);
    const int capa = Capa(i);
    std::fprintf(f, "<tag k='highway' v='%s'/><tag k='maxspeed' v='%d'/>%s\n</way>\n", Highway_Capa[capa],
                 Maxspeed_Capa[capa], Un_Sentido(i) ? "<tag k='oneway' v='yes'/>" : "");
  });
  std::fprintf(f, "</osm>\n");
  return std::fclose(f) == 0;
}

// Runs a command; its standard output, or false.
inline bool Ejecuta(const std::string& orden, std::string& salida) {
  salida.clear();
  FILE* p = popen(orden.c_str(), "r");
  if (!p) return false;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) salida.append(b, n);
  return pclose(p) == 0;
}

inline bool Hay_Routino() {
  std::string s;
  return Ejecuta("command -v planetsplitter >/dev/null 2>&1 && command -v routino-router >/dev/null 2>&1 && echo si",
                 s) &&
         s.find("si") != std::string::npos;
}

// Length (km) of the track in Routino's GPX output, measured as the program
// measures its roads (its text output rounds to 100 m).
inline double Longitud_Routino(const std::string& gpx) {
  double m = 0;
  bool primero = true;
  TPuntoCoord anterior;
  for (size_t i = gpx.find("<trkpt"); i != std::string::npos; i = gpx.find("<trkpt", i + 1)) {
    const size_t a = gpx.find("lat=\"", i), b = gpx.find("lon=\"", i);
    if (a == std::string::npos || b == std::string::npos) return -1;
    const TPuntoCoord p(std::atof(gpx.c_str() + b + 5), std::atof(gpx.c_str() + a + 5));
    if (!primero) m += anterior.Distancia(p, 1);
    anterior = p;
    primero = false;
  }
  return primero ? -1 : m / 1000;
}


struct Par {
  int f1, c1, f2, c2;
};

inline std::vector<Par> Pares(int lado, int n, double km_min, double km_max, unsigned semilla) {
  std::mt19937 g(semilla);
  std::uniform_int_distribution<int> u(0, lado - 1);
  std::vector<Par> v;
  const double km_paso = Paso_Lat * 111.195;
  for (int intentos = 0; int(v.size()) < n && intentos < n * 10000; ++intentos) {
    Par p{u(g), u(g), u(g), u(g)};
    const double d = std::hypot(p.f2 - p.f1, p.c2 - p.c1) * km_paso;
    if (d >= km_min && d <= km_max) v.push_back(p);
  }
  return v;
}

// Routino's quickest route between two grid points: seconds taken, and its
// length in km (-1 when it failed). `dir`: planetsplitter's output.
inline double Ruta_Routino(const std::string& dir, double lon1, double lat1, double lon2, double lat2, double& km) {
  char orden[1024];
  std::snprintf(orden, sizeof orden,
                "routino-router --dir=%s --transport=motorcar --quickest --exact-nodes-only "
                "--highway-trunk=100 --highway-primary=100 --highway-tertiary=100 "
                "--lon1=%.7f --lat1=%.7f --lon2=%.7f --lat2=%.7f --output-gpx-track --output-stdout 2>/dev/null",
                dir.c_str(), lon1, lat1, lon2, lat2);
  std::string salida;
  const auto t0 = Reloj::now();
  const bool ok = Ejecuta(orden, salida);
  const double s = Segundos(t0);
  km = ok ? Longitud_Routino(salida) : -1;
  return s;
}

// The grid as OSM XML, then planetsplitter into `dir`; false on failure.
inline bool Prepara_Routino(const std::string& osm, const std::string& dir, int lado) {
  std::string nada;
  return Ejecuta("mkdir -p '" + dir + "'", nada) && Escribe_Osm(osm, lado) &&
         Ejecuta("planetsplitter --dir='" + dir + "' --tagging=/usr/share/routino/tagging.xml '" + osm +
                     "' >/dev/null 2>&1",
                 nada);
}

}  // namespace bench_carreteras
