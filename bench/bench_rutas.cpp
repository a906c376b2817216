// Road routing on a generated road grid, beside Routino (Debian package
// routino, installed by bench/setup_peers.sh; skipped when missing).
//  - the network of a grid of N x N junctions (default 1414: about 2,000,000
//    nodes) is built from about 200,000 polylines of three layers and speeds,
//    some one-way, cut where they cross (budget: under 30 s);
//  - 100 routes of about 300 km by time (budget: under 2 s each) and 1,000
//    routes under 50 km (budget: median under 100 ms);
//  - Routino, on a grid of the same kind (default 300 x 300; its router takes
//    minutes per route on the full grid): the grid as OSM XML (highway from
//    the layer, maxspeed, oneway), planetsplitter once, then `router
//    --quickest` for the same pairs as the program. Both are exact searches
//    over the same graph, so the route lengths must agree within 1 %.
//  - long routes on a grid of 800 x 800 (640,000 nodes), the program and
//    Routino on the same pairs, time per route and its ratio.
// SENDERIX_BENCH_LADO=n sets the grid side; SENDERIX_BENCH_RUTAS=a,b the
// numbers of long and short routes; SENDERIX_BENCH_LADO_ROUTINO the side of
// the shared grid; SENDERIX_BENCH_LARGAS_ROUTINO=side,routes the long routes
// beside Routino (routes 0: none).
//
// How the program builds and searches a network:
//   TRedCreator c;  c.Crea_Red(polilineas, red, monitor, error, -1, tolerancia_m, true);
//   TDadesCamiCurt q;  q.Ruta = &ruta;  q.Inicio_Copia = a;  q.Destino_Copia = b;
//   red.Calcula_Ruta(q, radio_grados * radio_grados, nullptr, 0);
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "Bench_carreteras.h"
#include "Bench_datums.h"
#include "Busca_camino.h"
#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Crea_red.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Red_mapa.h"
#include "Ruta.h"

namespace {

using namespace bench_carreteras;

// The processor time of this thread: on a shared machine the wall clock also
// counts the time other programs had the core.
double Segundos_Cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Prints the time each step of the build took, wall clock and processor.
class TMonitorPasos : public TMonitorProc {
 public:
  void Inicia(int32_t n) override {
    Cierra();
    TMonitorProc::Inicia(n);
  }
  void Cierra() {
    const std::string t = Texto_Propio();
    if (!t.empty())
      std::printf("   %6.2f s (processor %6.2f s)  %s\n", Segundos(desde_), Segundos_Cpu() - cpu_, t.c_str());
    Pon_Texto("");
    desde_ = Reloj::now();
    cpu_ = Segundos_Cpu();
  }

 private:
  Reloj::time_point desde_ = Reloj::now();
  double cpu_ = Segundos_Cpu();
};


struct Resultado {
  double segundos = 0;
  double km = -1;
};

Resultado Ruta_Programa(TRedMapa& red, const Par& p) {
  TRuta ruta(nullptr);
  TDadesCamiCurt q;
  q.Ruta = &ruta;
  q.Inicio_Copia = TPuntoCoord(Lon(p.c1), Lat(p.f1));
  q.Destino_Copia = TPuntoCoord(Lon(p.c2), Lat(p.f2));
  Resultado r;
  const auto t0 = Reloj::now();
  const bool ok = red.Calcula_Ruta(q, 0.001 * 0.001, nullptr, 0);
  r.segundos = Segundos(t0);
  if (ok && ruta.Datos_OnRoad) {
    double m = 0;
    for (int i = 0; i < ruta.Datos_OnRoad->Puntos.Num_Elems(); ++i) m += ruta.Datos_OnRoad->Puntos.Elem_Const(i).Longitud;
    r.km = m / 1000;
  } else {
    std::printf("   route failed: %s\n", q.Texto.Texto());
  }
  return r;
}

// A long route as a map with a main-road network routes it: a coarse route
// of that network's nodes first, then the detailed search inside the corridor
// of boxes along it (the vector map's routing entry).
Resultado Ruta_Dos_Pasos(TRedMapa& red, TRedMapa& principal, const Par& p) {
  TRuta ruta(nullptr), gruesa(nullptr);
  TDadesCamiCurt q;
  q.Ruta = &gruesa;
  q.Inicio_Copia = TPuntoCoord(Lon(p.c1), Lat(p.f1));
  q.Destino_Copia = TPuntoCoord(Lon(p.c2), Lat(p.f2));
  Resultado r;
  const auto t0 = Reloj::now();
  bool ok = principal.Calcula_Ruta(q, 0.01, nullptr, 2);
  principal.Descarga_Celdas();
  q.Ruta = &ruta;
  if (ok) ok = red.Calcula_Ruta(q, 0.001 * 0.001, &gruesa, 0);
  r.segundos = Segundos(t0);
  if (ok && ruta.Datos_OnRoad) {
    double m = 0;
    for (int i = 0; i < ruta.Datos_OnRoad->Puntos.Num_Elems(); ++i) m += ruta.Datos_OnRoad->Puntos.Elem_Const(i).Longitud;
    r.km = m / 1000;
  } else {
    std::printf("   two-pass route failed: %s\n", q.Texto.Texto());
  }
  return r;
}

Resultado Ruta_Routino(const std::string& dir, const Par& p) {
  Resultado r;
  r.segundos = bench_carreteras::Ruta_Routino(dir, Lon(p.c1), Lat(p.f1), Lon(p.c2), Lat(p.f2), r.km);
  return r;
}

double Mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The program's results, pair by pair.
std::vector<Resultado> Compara(const char* titulo, TRedMapa& red, const std::vector<Par>& pares,
                               const std::string* dir) {
  std::vector<Resultado> resultados;
  std::vector<double> tp, tr;
  int desacuerdos = 0, fallos = 0;
  double peor = 0, suma_km = 0;
  for (const Par& p : pares) {
    const Resultado a = Ruta_Programa(red, p);
    resultados.push_back(a);
    tp.push_back(a.segundos);
    if (a.km < 0) ++fallos;
    else suma_km += a.km;
    if (!dir) continue;
    const Resultado b = Ruta_Routino(*dir, p);
    tr.push_back(b.segundos);
    if (a.km > 0 && b.km > 0) {
      const double dif = std::fabs(a.km - b.km) / b.km;
      peor = std::max(peor, dif);
      if (dif > 0.01) {
        ++desacuerdos;
        std::printf("   lengths differ: %.3f km (program) %.3f km (Routino)\n", a.km, b.km);
      }
    }
  }
  // The sum of the lengths tells a changed route from the same one.
  std::printf("%s: %zu routes, %d failed, %.6f km in all\n", titulo, pares.size(), fallos, suma_km);
  std::printf("   program: median %.1f ms, max %.1f ms\n", Mediana(tp) * 1000,
              tp.empty() ? 0 : *std::max_element(tp.begin(), tp.end()) * 1000);
  if (dir) {
    std::printf("   Routino: median %.1f ms, max %.1f ms; lengths beyond 1 %%: %d, worst difference %.3f %%\n",
                Mediana(tr) * 1000, tr.empty() ? 0 : *std::max_element(tr.begin(), tr.end()) * 1000, desacuerdos,
                peor * 100);
    double suma_p = 0, suma_r = 0;
    for (size_t i = 0; i < tp.size() && i < tr.size(); ++i) {
      suma_p += tp[i];
      suma_r += tr[i];
    }
    if (suma_p > 0 && !tp.empty())
      std::printf("   per route: program %.1f ms, Routino %.1f ms (%.1f times the program's)\n",
                  suma_p / double(tp.size()) * 1000, suma_r / double(tr.size()) * 1000, suma_r / suma_p);
  }
  return resultados;
}

// The same long routes through a main-road network built as the map
// command builds the second level (40 m), against the single search.
void Compara_Dos_Pasos(int lado, TRedMapa& red, const std::vector<Par>& pares, const std::vector<Resultado>& una) {
  TRedMapa principal(0);
  {
    TCjtoPolilineasCoords cjto(nullptr);
    Construye_Mapa(cjto, lado, true);
    TRedCreator creador;
    DString error;
    const auto t0 = Reloj::now();
    const bool ok = creador.Crea_Red(cjto, principal, nullptr, error, 1, 40.0, true);
    std::printf("main-road network: %d polylines -> %d nodes, built in %.2f s%s%s\n", cjto.Num_Polilineas(),
                int(principal.Num_Nodos()), Segundos(t0), ok ? "" : ", failed: ", ok ? "" : error.Texto());
    if (!ok) return;
  }
  // As a map file gives it.
  principal.Pon_Tolerancia2(red::Tolerancia2_Principal);
  std::vector<double> t;
  int fallos = 0, ambas = 0;
  double suma_km = 0, peor = 0, suma_dos = 0, suma_una = 0;
  for (size_t i = 0; i < pares.size(); ++i) {
    const Resultado a = Ruta_Dos_Pasos(red, principal, pares[i]);
    t.push_back(a.segundos);
    if (a.km < 0) {
      ++fallos;
      continue;
    }
    suma_km += a.km;
    const Resultado& b = una[i];
    if (b.km > 0) {
      ++ambas;
      suma_dos += a.km;
      suma_una += b.km;
      peor = std::max(peor, (a.km - b.km) / b.km);
    }
  }
  std::printf("the same routes through the main roads' corridor: %d failed, %.6f km in all\n", fallos, suma_km);
  std::printf("   program: median %.1f ms, max %.1f ms\n", Mediana(t) * 1000,
              t.empty() ? 0 : *std::max_element(t.begin(), t.end()) * 1000);
  if (ambas)
    std::printf("   where the single search also ends (%d): %.1f km against %.1f km, at most %.2f %% longer\n", ambas,
                suma_dos, suma_una, peor * 100);
}

// One grid: the build, then the routes of both programs over the same pairs.
int Mide(int lado, int largas, int cortas, bool con_routino, const std::string& carpeta) {
  std::string nada;
  TRedMapa red;
  {
    TCjtoPolilineasCoords cjto(nullptr);
    Construye_Mapa(cjto, lado);
    TRedCreator creador;
    DString error;
    TMonitorPasos pasos;
    const auto t0 = Reloj::now();
    const double c0 = Segundos_Cpu();
    const bool ok = creador.Crea_Red(cjto, red, &pasos, error, -1, 1.0, true);
    const double s = Segundos(t0), cpu = Segundos_Cpu() - c0;
    pasos.Cierra();
    // FNV-1a of the records and coordinates: the same network gives the same number.
    uint64_t huella = 1469598103934665603ull;
    auto mezcla = [&](const void* p, size_t n) {
      for (size_t i = 0; i < n; ++i) huella = (huella ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
    };
    if (ok && red.Registros) mezcla(red.Registros.get(), size_t(red.Tamano_Registros()));
    if (ok && red.Coordenadas) mezcla(red.Coordenadas.get(), 2 * sizeof(float) * size_t(red.Num_Nodos()));
    std::printf(
        "grid %d x %d: %d polylines -> %d nodes, %d cells, built in %.2f s, processor %.2f s (records %016llx)%s%s\n",
        lado, lado, cjto.Num_Polilineas(), int(red.Num_Nodos()), red.Num_Celdas(), s, cpu, (unsigned long long)huella,
        ok ? "" : ", failed: ", ok ? "" : error.Texto());
    if (!ok) return 1;
  }
  const double km_lado = (lado - 1) * Paso_Lat * 111.195;
  const std::vector<Par> largas_v = Pares(lado, largas, std::min(290.0, km_lado * 0.6), std::min(310.0, km_lado), 7);
  const std::vector<Par> cortas_v = Pares(lado, cortas, 1.0, std::min(50.0, km_lado * 0.5), 11);
  std::string dir;
  if (con_routino) {
    const std::string osm = carpeta + "/rejilla.osm";
    dir = carpeta + "/routino";
    Ejecuta("mkdir -p '" + dir + "'", nada);
    const auto t0 = Reloj::now();
    const bool ok = Escribe_Osm(osm, lado) &&
                    Ejecuta("planetsplitter --dir='" + dir + "' --tagging=/usr/share/routino/tagging.xml '" + osm +
                                "' >/dev/null 2>&1",
                            nada);
    std::printf("Routino: planetsplitter %s in %.2f s (OSM XML written first)\n", ok ? "done" : "FAILED",
                Segundos(t0));
    if (!ok) dir.clear();
  }
  char titulo[128];
  std::snprintf(titulo, sizeof titulo, "routes of %.0f-%.0f km", std::min(290.0, km_lado * 0.6),
                std::min(310.0, km_lado));
  const std::vector<Resultado> una = Compara(titulo, red, largas_v, dir.empty() ? nullptr : &dir);
  if (!con_routino && !largas_v.empty()) Compara_Dos_Pasos(lado, red, largas_v, una);
  if (!cortas_v.empty()) {
    std::snprintf(titulo, sizeof titulo, "routes under %.0f km", std::min(50.0, km_lado * 0.5));
    Compara(titulo, red, cortas_v, dir.empty() ? nullptr : &dir);
  }
  return 0;
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* e = std::getenv("SENDERIX_BENCH_LADO");
  const int lado = e ? std::max(30, std::atoi(e)) : 1414;
  int largas = 100, cortas = 1000;
  if (const char* r = std::getenv("SENDERIX_BENCH_RUTAS")) std::sscanf(r, "%d,%d", &largas, &cortas);
  const char* er = std::getenv("SENDERIX_BENCH_LADO_ROUTINO");
  const int lado_routino = er ? std::max(30, std::atoi(er)) : 300;
  const char* t = std::getenv("TMPDIR");
  const std::string carpeta = std::string(t ? t : "/tmp") + "/bench_rutas_" + std::to_string(::getpid());
  std::string nada;
  Ejecuta("mkdir -p '" + carpeta + "'", nada);
  // The route's manoeuvres need the ellipsoid and the language's texts.
  Carga_WGS84();
  std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                             std::filesystem::path(carpeta) / "idioma.def");
  plat::Set_Program_Folder(carpeta);
  DString error_idioma;
  Idioma_Def_GPS.Pon_Idioma(0, error_idioma);
  // Routes by time over every road kind.
  config = TConfig::Crea((carpeta + "/gps.ini").c_str());
  config->Algorithm_Shortest_Route.Set_Valor(1);
  config->Params_Shortest_Route.Set_Valor(15);
  // The full grid for the program alone: Routino's router needs minutes for
  // one route on it (a uniform grid gives its super-segments nothing to
  // skip), so both programs meet on a smaller grid of the same kind.
  int r = Mide(lado, largas, cortas, false, carpeta);
  if (Hay_Routino()) {
    // Long routes on a 640,000-node grid, both programs on the same pairs
    // (Routino takes tens of seconds a route there, so only a few).
    const char* el = std::getenv("SENDERIX_BENCH_LARGAS_ROUTINO");
    int lado_largas = 800, largas_routino = 8;
    if (el) std::sscanf(el, "%d,%d", &lado_largas, &largas_routino);
    if (largas_routino > 0) r |= Mide(std::max(30, lado_largas), largas_routino, 0, true, carpeta);
    r |= Mide(lado_routino, 20, 200, true, carpeta);
  } else
    std::printf("Routino not installed (bench/setup_peers.sh): the program alone\n");
  Ejecuta("rm -rf '" + carpeta + "'", nada);
  return r;
}
