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
//  - both networks written as a map's routing section (TRedesMapa::Graba)
//    and read back as a map reads it (two networks: cell by cell), against
//    the same file read whole: 2,000 points 15 m off a road put on the same
//    junction or road (aim: every one), and the long routes from and to
//    points 15 m off a road, single and through the main roads, with the
//    same ends and lengths (aim: all equal).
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
#include <memory>
#include <string>
#include <vector>

#include "Bench_carreteras.h"
#include "Bench_datums.h"
#include "Busca_camino.h"
#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Crea_red.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Posicion_red.h"
#include "Red_mapa.h"
#include "Ruta.h"
#include "Thread_qor.h"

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
void Compara_Leidas(const std::string& carpeta, std::unique_ptr<TRedMapa>& red, std::unique_ptr<TRedMapa>& principal,
                    int lado, const std::vector<Par>& pares);

void Compara_Dos_Pasos(int lado, std::unique_ptr<TRedMapa>& red_p, const std::vector<Par>& pares,
                       const std::vector<Resultado>& una, const std::string& carpeta) {
  TRedMapa& red = *red_p;
  auto principal_p = std::make_unique<TRedMapa>(0);
  TRedMapa& principal = *principal_p;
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
  Compara_Leidas(carpeta, red_p, principal_p, lado, pares);
}

// The grid's roads run straight between junctions: a link's road is the
// segment between its nodes, so a point is put on a road as a map puts it.
class TRedRecta : public TRedMapa {
 public:
  using TRedMapa::TRedMapa;
  bool Proyecta_En_Enlace(int32_t*, const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& punto,
                          double* mejor2, float* posicion, TPuntoCoord* cercano) override {
    TPolilineaCoords p(nullptr);
    p.Anyade_Punto(a);
    p.Anyade_Punto(b);
    return Proyecta_En_Tramo(p, 0, 1, punto, *mejor2, *cercano, *posicion);
  }
};

// 15 m beside a road of the grid, between junctions (never at one).
TPuntoCoord Junto_A_Carretera(int f, int c, bool horizontal, double t, int lado_norte) {
  const double m_lat = 1.0 / 111195.0, m_lon = m_lat / std::cos(Lat(f) * M_PI / 180);
  if (horizontal) return TPuntoCoord(Lon(c) + t * Paso_Lon, Lat(f) + lado_norte * 15 * m_lat);
  return TPuntoCoord(Lon(c) + lado_norte * 15 * m_lon, Lat(f) + t * Paso_Lat);
}

std::string Describe(TRedMapa& red, bool hay, int32_t nodo, const TPosicionRed& ref, const TPuntoCoord& p) {
  if (!hay) return "refused";
  char t[160];
  if (nodo >= 0) {
    TPuntoCoord q;
    red.Punto_Nodo(nodo, q);
    std::snprintf(t, sizeof t, "junction %d %.0f m away", int(nodo), p.Distancia(q, 1));
  } else {
    std::snprintf(t, sizeof t, "road %d-%d %.0f m away", int(ref.Nodo_A), int(ref.Nodo_B), p.Distancia(ref.Punto, 1));
  }
  return t;
}

// The points matched by the network read cell by cell against the one read whole.
void Compara_Puntos(const char* nombre, TRedMapa& entera, TRedMapa& demanda, int lado, double radio) {
  std::mt19937 g(31);
  std::uniform_int_distribution<int> u(0, lado - 2);
  std::uniform_real_distribution<double> t(0.05, 0.95);
  int distintos = 0, rechazados = 0, en_carretera = 0, mostrados = 0, sentido_contrario = 0;
  double s_entera = 0, s_demanda = 0;
  for (int i = 0; i < 2000; ++i) {
    const int f = u(g), c = u(g);
    const bool horizontal = g() & 1;
    const TPuntoCoord p = Junto_A_Carretera(f, c, horizontal, t(g), (g() & 1) ? 1 : -1);
    int32_t ne = -1, nd = -1;
    TPosicionRed re, rd;
    auto t0 = Reloj::now();
    const bool he = entera.Busca_Referencia(p, radio * radio, false, ne, re);
    s_entera += Segundos(t0);
    t0 = Reloj::now();
    const bool hd = demanda.Busca_Referencia(p, radio * radio, false, nd, rd);
    s_demanda += Segundos(t0);
    if (he && ne < 0) ++en_carretera;
    if (he && !hd) ++rechazados;
    const bool mismo_punto = re.Punto.Longitud == rd.Punto.Longitud && re.Punto.Latitud == rd.Punto.Latitud;
    // A road both ways is two links: the same point reached through the other one.
    if (he && hd && ne < 0 && nd < 0 && mismo_punto && re.Nodo_A == rd.Nodo_B && re.Nodo_B == rd.Nodo_A) {
      ++sentido_contrario;
      continue;
    }
    if (he != hd || ne != nd || re.Nodo_A != rd.Nodo_A || re.Nodo_B != rd.Nodo_B || !mismo_punto) {
      ++distintos;
      if (++mostrados <= 3)
        std::printf("   %s: whole %s, cell by cell %s\n", nombre, Describe(entera, he, ne, re, p).c_str(),
                    Describe(demanda, hd, nd, rd, p).c_str());
    }
  }
  std::printf("%s network read back, 2,000 points 15 m off a road (radius %g deg): %d put elsewhere than whole, "
              "%d refused (the same point through the road's other way: %d); whole on a road %d; %.3f ms a point "
              "whole, %.3f ms cell by cell\n",
              nombre, radio, distintos, rechazados, sentido_contrario, en_carretera, s_entera * 1000 / 2000,
              s_demanda * 1000 / 2000);
}

struct Ruta_Leida {
  double km = -1, inicio_m = -1, destino_m = -1;
};

Ruta_Leida Ruta_Desde_Fuera(TRedMapa& red, TRedMapa* principal, const Par& p, int lado) {
  TRuta ruta(nullptr), gruesa(nullptr);
  TDadesCamiCurt q;
  // A third of the way to the next junction east (west on the grid's edge).
  q.Inicio_Copia = Junto_A_Carretera(p.f1, p.c1, true, p.c1 + 1 < lado ? 1.0 / 3 : -1.0 / 3, 1);
  q.Destino_Copia = Junto_A_Carretera(p.f2, p.c2, true, p.c2 + 1 < lado ? 1.0 / 3 : -1.0 / 3, 1);
  bool ok = true;
  if (principal) {
    q.Ruta = &gruesa;
    ok = principal->Calcula_Ruta(q, 0.01, nullptr, 2);
    principal->Descarga_Celdas();
  }
  q.Ruta = &ruta;
  if (ok) ok = red.Calcula_Ruta(q, 0.001 * 0.001, principal ? &gruesa : nullptr, 0);
  Ruta_Leida r;
  if (!ok || !ruta.Datos_OnRoad) {
    std::printf("   route failed: %s\n", q.Texto.Texto());
    return r;
  }
  double m = 0;
  for (int i = 0; i < ruta.Datos_OnRoad->Puntos.Num_Elems(); ++i) m += ruta.Datos_OnRoad->Puntos.Elem_Const(i).Longitud;
  r.km = m / 1000;
  r.inicio_m = q.Inicio_Copia.Distancia(q.Inicio_Carretera, 1);
  r.destino_m = q.Destino_Copia.Distancia(q.Destino_Carretera, 1);
  return r;
}

void Compara_Rutas(const char* titulo, TRedesMapa& entera, TRedesMapa& demanda, bool dos_pasos,
                   const std::vector<Par>& pares, int lado) {
  int fallos_e = 0, fallos_d = 0, distintas = 0;
  double km_e = 0, km_d = 0, peor = 0, extremo_e = 0, extremo_d = 0;
  for (const Par& p : pares) {
    const Ruta_Leida a = Ruta_Desde_Fuera(*entera.Detallada(), dos_pasos ? entera.Principal() : nullptr, p, lado);
    const Ruta_Leida b = Ruta_Desde_Fuera(*demanda.Detallada(), dos_pasos ? demanda.Principal() : nullptr, p, lado);
    if (a.km < 0) ++fallos_e;
    if (b.km < 0) ++fallos_d;
    if (a.km < 0 || b.km < 0) continue;
    km_e += a.km;
    km_d += b.km;
    extremo_e = std::max({extremo_e, a.inicio_m, a.destino_m});
    extremo_d = std::max({extremo_d, b.inicio_m, b.destino_m});
    const double dif = std::fabs(a.km - b.km) / a.km;
    peor = std::max(peor, dif);
    if (dif > 1e-9) {
      ++distintas;
      std::printf("   %.3f km whole, %.3f km cell by cell (ends %.0f/%.0f m against %.0f/%.0f m)\n", a.km, b.km,
                  b.inicio_m, b.destino_m, a.inicio_m, a.destino_m);
    }
  }
  std::printf("%s, read back: %zu routes from and to 15 m off a road; failed %d whole, %d cell by cell; "
              "%.3f km whole, %.3f km cell by cell, %d differ (at most %.2f %%); ends at most %.1f m from the asked "
              "points whole, %.1f m cell by cell\n",
              titulo, pares.size(), fallos_e, fallos_d, km_e, km_d, distintas, peor * 100, extremo_e, extremo_d);
}

// Both networks written as a map's routing section, then read back twice: as
// a map reads it (two networks: cell by cell) and whole.
void Compara_Leidas(const std::string& carpeta, std::unique_ptr<TRedMapa>& red, std::unique_ptr<TRedMapa>& principal,
                    int lado, const std::vector<Par>& pares) {
  const std::string nombre = carpeta + "/redes.bin";
  DString error;
  bool ok;
  {
    TRedesMapa redes;
    redes.Pon_Redes(std::move(red), std::move(principal));
    TFicheroQOR f;
    ok = f.Abre(nombre.c_str(), MODO_ESCRIBIR | MODO_BINARIO) && redes.Graba(f, 1, error);
    f.Cierra();
    red = redes.Cambia_Red(false, nullptr);
    principal = redes.Cambia_Red(true, nullptr);
  }
  if (!ok) {
    std::printf("networks written: FAILED %s\n", error.Texto());
    return;
  }
  TFicheroQOR fe, fd;
  TCriticalSectionQOR cerrojo;
  TRedesMapa entera, demanda;
  entera.Pon_Redes(std::make_unique<TRedRecta>(1), std::make_unique<TRedRecta>(0));
  demanda.Pon_Redes(std::make_unique<TRedRecta>(1), std::make_unique<TRedRecta>(0));
  ok = fe.Abre(nombre.c_str(), MODO_LEER | MODO_BINARIO) && entera.Lee(fe, false, 0, nullptr, error) &&
       fd.Abre(nombre.c_str(), MODO_LEER | MODO_BINARIO) && demanda.Lee(fd, true, 0, &cerrojo, error);
  if (!ok || !demanda.Principal() || demanda.Detallada()->Cargada_Entera() || demanda.Principal()->Cargada_Entera()) {
    std::printf("networks read back: FAILED %s\n", error.Texto());
    return;
  }
  std::printf("networks written and read back: detailed %d nodes in %d cells, main roads %d nodes in %d cells\n",
              int(demanda.Detallada()->Num_Nodos()), demanda.Detallada()->Num_Celdas(),
              int(demanda.Principal()->Num_Nodos()), demanda.Principal()->Num_Celdas());
  Compara_Puntos("detailed", *entera.Detallada(), *demanda.Detallada(), lado, 0.001);
  Compara_Puntos("main-road", *entera.Principal(), *demanda.Principal(), lado, 0.1);
  Compara_Rutas("single search", entera, demanda, false, pares, lado);
  Compara_Rutas("through the main roads", entera, demanda, true, pares, lado);
}

// One grid: the build, then the routes of both programs over the same pairs.
int Mide(int lado, int largas, int cortas, bool con_routino, const std::string& carpeta) {
  std::string nada;
  auto red_p = std::make_unique<TRedMapa>();
  TRedMapa& red = *red_p;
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
  if (!con_routino && !largas_v.empty()) Compara_Dos_Pasos(lado, red_p, largas_v, una, carpeta);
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
