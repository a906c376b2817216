// On-road route requests as the viewer makes them: through a vector map
// carrying both networks (the main roads and the detailed one) of the road
// grid of bench_rutas (bench/Bench_carreteras.h), so each request runs the
// map's routing entry whole: the coarse pass on the main roads above 1 km,
// the fine pass in its corridor, the route's waypoints, legs and manoeuvre
// codes, then the symbol picture and spoken instruction of every manoeuvre
// of the worked-out window.
//  - requests of 40-50 km (aim: under 500 ms each) and of 290-310 km (aim:
//    under 2 s each);
//  - the moving map's recalculation on the routing thread under a 10 Hz
//    stream of positions off the route, in real time: each position runs
//    what the viewer runs on the interface thread (take a waiting result,
//    work out the manoeuvres of the next waypoints within 4 s of the last
//    calculation, otherwise ask again, refused while busy). Reported: the
//    time from an accepted request to the result taken, the longest time a
//    position kept the interface thread (aim: under 5 ms), and at how many
//    positions the network's lock was held by the search (a snap or a
//    network drawing at that moment would wait for it);
//  - the map saved and opened again, as the viewer opens it (its two
//    networks read cell by cell): 2,000 points 15 m off a road put on the
//    road by the viewer's snap, and the same requests, against the map as
//    built (aim: the same points, ends and lengths);
//  - Routino (Debian's routino, bench/setup_peers.sh; skipped when missing)
//    on a smaller grid of the same kind: the same 40-50 km pairs through the
//    map's entry and through `routino-router --quickest`, times and lengths.
// SENDERIX_BENCH_LADO=n sets the grid side (default 1414, about 2,000,000
// nodes); SENDERIX_BENCH_RUTAS=a,b the numbers of long and short requests;
// SENDERIX_BENCH_RECALCULO=s the seconds of the position stream;
// SENDERIX_BENCH_LADO_ROUTINO the side of the shared grid.
//
// How the viewer asks a map for a route:
//   TDadesCamiCurt q;  q.Ruta = &ruta;  q.Inicio = a;  q.Destino = b;
//   mapa->Calcula_Ruta(q, mapa);
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Baliza.h"
#include "Bench_carreteras.h"
#include "Bench_datums.h"
#include "Busca_camino.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Hilo_ruta.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial.h"
#include "Plat_folders.h"
#include "Red_mapa.h"
#include "Ruta.h"
#include "Simbolos_maniobra.h"

namespace {

using namespace bench_carreteras;

// 15 m north-east of a grid junction: within the 40 m of an on-road end.
TPuntoCoord Cerca(int fila, int columna) {
  return TPuntoCoord(Lon(columna) + 0.0001 * Paso_Lon / Paso_Lat, Lat(fila) + 0.0001);
}

double Km_Ruta(const TRuta& ruta) {
  if (!ruta.Datos_OnRoad) return -1;
  double m = 0;
  for (int i = 0; i < ruta.Datos_OnRoad->Puntos.Num_Elems(); ++i) m += ruta.Datos_OnRoad->Puntos.Elem_Const(i).Longitud;
  return m / 1000;
}

// What the viewer shows and plays for the worked-out manoeuvres.
size_t Simbolos_Y_Sonidos(const TRuta& ruta) {
  size_t n = 0;
  const int calculado = ruta.Datos_OnRoad ? std::min(ruta.Datos_OnRoad->Calculado, ruta.Num_Balizas()) : 0;
  std::string f;
  std::vector<std::string> l;
  for (int i = 0; i < calculado; ++i) {
    const TBaliza& w = ruta.Baliza(i);
    if (maniobras::Fichero_Simbolo_Maniobra(w.Simbolo_Garmin, f)) ++n;
    l.clear();
    if (maniobras::Sonidos_Maniobra(w.Simbolo_Garmin, l)) {
      maniobras::Sonidos_Distancia(w.Tramo ? double(w.Tramo->Longitud) : 0.0, l);
      n += l.size();
    }
  }
  return n;
}

struct Peticion {
  double segundos = 0;
  double km = -1;
  double extremos_m = -1;  // the farther of the route's ends from its asked point
  int balizas = 0;
  size_t simbolos = 0;  // pictures and recordings looked up
};

Peticion Pide_Ruta(TMapaVectorial& mapa, const Par& p) {
  TRuta ruta(nullptr);
  TDadesCamiCurt q;
  q.Ruta = &ruta;
  q.Inicio = Cerca(p.f1, p.c1);
  q.Destino = Cerca(p.f2, p.c2);
  Peticion r;
  const auto t0 = Reloj::now();
  const bool ok = mapa.Calcula_Ruta(q, &mapa);
  r.simbolos = ok ? Simbolos_Y_Sonidos(ruta) : 0;
  r.segundos = Segundos(t0);
  if (ok) {
    r.km = Km_Ruta(ruta);
    r.balizas = ruta.Num_Balizas();
    r.extremos_m = std::max(q.Inicio.Distancia(q.Inicio_Carretera, 1), q.Destino.Distancia(q.Destino_Carretera, 1));
  } else {
    std::printf("   request failed: %s\n", q.Texto.Texto());
  }
  return r;
}

double Mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Maximo(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The vector map of a grid with its two networks, built as command 1627
// builds a map of two levels: the main roads (40 m), then every road.
bool Construye(TMapaVectorial& mapa, int lado) {
  Construye_Mapa(mapa.Polilineas, lado, false, true);
  mapa.Datum = Indice_Datum_Configurado();
  DString error;
  const auto t0 = Reloj::now();
  bool ok = mapa.Crea_Red_Nivel(1, true, 40.0, true, nullptr, error);
  const double s1 = Segundos(t0);
  if (ok) ok = mapa.Crea_Red_Nivel(0, false, 1.0, true, nullptr, error);
  const TRedesMapa* r = mapa.Redes();
  std::printf("grid %d x %d: %d polylines; main roads %d nodes in %.2f s, detailed %d nodes in %.2f s%s%s\n", lado,
              lado, mapa.Polilineas.Num_Polilineas(), r && r->Principal() ? int(r->Principal()->Num_Nodos()) : 0, s1,
              r && r->Detallada() ? int(r->Detallada()->Num_Nodos()) : 0, Segundos(t0) - s1, ok ? "" : ", failed: ",
              ok ? "" : error.Texto());
  return ok && mapa.Tiene_Red();
}

std::vector<Peticion> Peticiones(const char* titulo, TMapaVectorial& mapa, const std::vector<Par>& pares) {
  std::vector<Peticion> v;
  std::vector<double> t;
  int fallos = 0;
  long balizas = 0;
  size_t simbolos = 0;
  double km = 0;
  for (const Par& p : pares) {
    v.push_back(Pide_Ruta(mapa, p));
    t.push_back(v.back().segundos);
    if (v.back().km < 0) {
      ++fallos;
      continue;
    }
    km += v.back().km;
    balizas += v.back().balizas;
    simbolos += v.back().simbolos;
  }
  std::printf("%s: %zu requests, %d failed, %.3f km in all, %ld waypoints, %zu pictures and recordings\n", titulo,
              pares.size(), fallos, km, balizas, simbolos);
  double extremos = 0;
  for (const Peticion& p : v) extremos = std::max(extremos, p.extremos_m);
  std::printf("   median %.1f ms, max %.1f ms; ends at most %.1f m from the asked points\n", Mediana(t) * 1000,
              Maximo(t) * 1000, extremos);
  return v;
}

// 15 m beside a road of the grid, between junctions.
TPuntoCoord Junto_A_Carretera(int f, int c, bool horizontal, double t, int lado_norte) {
  const double m_lat = 1.0 / 111195.0, m_lon = m_lat / std::cos(Lat(f) * M_PI / 180);
  if (horizontal) return TPuntoCoord(Lon(c) + t * Paso_Lon, Lat(f) + lado_norte * 15 * m_lat);
  return TPuntoCoord(Lon(c) + lado_norte * 15 * m_lon, Lat(f) + t * Paso_Lat);
}

// The map saved as a file and opened again, as the viewer opens it: its two
// networks are read cell by cell. The viewer's snap of points beside roads
// and the same requests, against the map as built (its networks whole).
void Compara_Leido(TMapaVectorial& mapa, int lado, const std::string& carpeta, const std::vector<Par>& largas,
                   const std::vector<Peticion>& largas_hechas, const std::vector<Par>& cortas,
                   const std::vector<Peticion>& cortas_hechas) {
  const std::string nombre = carpeta + "/rejilla.mpv";
  DString error;
  TMapaVectorial leido(nullptr);
  auto t0 = Reloj::now();
  const bool ok = mapa.Gravate_Como(nombre.c_str(), error, nullptr) && leido.Abre(nombre.c_str(), error, nullptr);
  const TRedesMapa* r = ok ? leido.Redes() : nullptr;
  if (!r || !r->Detallada() || !r->Principal() || r->Detallada()->Cargada_Entera() ||
      r->Principal()->Cargada_Entera()) {
    std::printf("the map saved and opened again: FAILED %s\n", error.Texto());
    return;
  }
  std::printf("the map saved and opened again in %.2f s: detailed %d nodes in %d cells, main roads %d nodes in %d "
              "cells, both read cell by cell\n",
              Segundos(t0), int(r->Detallada()->Num_Nodos()), r->Detallada()->Num_Celdas(),
              int(r->Principal()->Num_Nodos()), r->Principal()->Num_Celdas());
  std::mt19937 g(31);
  std::uniform_int_distribution<int> u(0, lado - 2);
  std::uniform_real_distribution<double> t(0.05, 0.95);
  constexpr double Radio = 0.001;  // degrees: 20 pixels of the viewer at about 5 m a pixel
  int distintos = 0, rechazados = 0, mostrados = 0;
  double s_entero = 0, s_leido = 0, lejos = 0, lejos_entero = 0;
  for (int i = 0; i < 2000; ++i) {
    const int f = u(g), c = u(g);
    const bool horizontal = g() & 1;
    const TPuntoCoord p = Junto_A_Carretera(f, c, horizontal, t(g), (g() & 1) ? 1 : -1);
    TPuntoCoord a, b;
    t0 = Reloj::now();
    const bool ha = mapa.Punto_En_Red(p, Radio * Radio, 0, a, nullptr);
    s_entero += Segundos(t0);
    t0 = Reloj::now();
    const bool hb = leido.Punto_En_Red(p, Radio * Radio, 0, b, nullptr);
    s_leido += Segundos(t0);
    if (ha && !hb) ++rechazados;
    if (hb) lejos = std::max(lejos, p.Distancia(b, 1));
    if (ha) lejos_entero = std::max(lejos_entero, p.Distancia(a, 1));
    // The file keeps the roads' vertices a little rounded: the same place within a metre.
    if (ha != hb || (ha && a.Distancia(b, 1) > 1.0)) {
      ++distintos;
      if (++mostrados <= 3)
        std::printf("   at %.7f,%.7f: as built %s %.1f m away, opened again %s %.1f m away\n", p.Longitud, p.Latitud,
                    ha ? "on the road" : "refused", ha ? p.Distancia(a, 1) : 0.0, hb ? "on the road" : "refused",
                    hb ? p.Distancia(b, 1) : 0.0);
    }
  }
  std::printf("opened again, 2,000 points 15 m off a road snapped (radius %g deg): %d put elsewhere than as built, "
              "%d refused, the farthest %.1f m (as built %.1f m); %.3f ms a point as built, %.3f ms opened again\n",
              Radio, distintos, rechazados, lejos, lejos_entero, s_entero * 1000 / 2000, s_leido * 1000 / 2000);
  for (const auto& [titulo, pares, hechas] :
       {std::tuple{"opened again, requests of 290-310 km", &largas, &largas_hechas},
        std::tuple{"opened again, requests of 40-50 km", &cortas, &cortas_hechas}}) {
    const std::vector<Peticion> v = Peticiones(titulo, leido, *pares);
    int distintas = 0;
    double peor = 0, extremos = 0;
    for (size_t i = 0; i < v.size() && i < hechas->size(); ++i) {
      const Peticion& x = (*hechas)[i];
      const Peticion& y = v[i];
      extremos = std::max(extremos, y.extremos_m);
      if (x.km < 0 || y.km < 0) continue;
      const double dif = std::fabs(x.km - y.km) / x.km;
      peor = std::max(peor, dif);
      if (std::fabs(x.km - y.km) > 0.001) {
        ++distintas;
        std::printf("   %.3f km as built, %.3f km opened again (ends %.0f m against %.0f m)\n", x.km, y.km,
                    y.extremos_m, x.extremos_m);
      }
    }
    std::printf("   against the map as built: %d lengths differ by more than a metre (at most %.3f %%); ends at most "
                "%.1f m from the asked points\n",
                distintas, peor * 100, extremos);
  }
}

// The moving map following a route while its positions stay off it.
void Recalculos(TMapaVectorial& mapa, int lado, double duracion) {
  const double km_paso = Paso_Lat * 111.195;
  const std::vector<Par> pares = Pares(lado, 1, 40.0, 50.0, 23);
  if (pares.empty()) return;
  const Par& p = pares[0];
  TRuta seguida(nullptr);
  {
    TDadesCamiCurt q;
    q.Ruta = &seguida;
    q.Inicio = Cerca(p.f1, p.c1);
    q.Destino = Cerca(p.f2, p.c2);
    if (!mapa.Calcula_Ruta(q, &mapa)) {
      std::printf("recalculation: the followed route failed: %s\n", q.Texto.Texto());
      return;
    }
  }
  TRedMapa* red = mapa.Redes()->Detallada();
  TThreadRouting hilo([&mapa](TDadesCamiCurt& q) { return mapa.Calcula_Ruta(q, &mapa); });
  // The position drifts at 54 km/h from 2 km beside the route's start.
  const double desvio = 2.0 / km_paso;
  TPuntoCoord posicion(Lon(p.c1) + desvio * Paso_Lon, Lat(p.f1) + desvio * Paso_Lat);
  const double paso = 1.5 / 111195.0;
  constexpr double Segundos_Recalculo = 4.0;
  const auto periodo = std::chrono::milliseconds(100);
  const auto inicio = Reloj::now();
  auto siguiente = inicio;
  Reloj::time_point ultimo_calculo{}, pedido{};
  bool hay_calculo = false, esperando = false;
  std::vector<double> latencias, por_posicion;
  int posiciones = 0, rechazadas = 0, cerrojo_ocupado = 0;
  while (Segundos(inicio) < duracion || esperando) {
    std::this_thread::sleep_until(siguiente);
    siguiente += periodo;
    posicion.Longitud += paso;
    ++posiciones;
    if (red->Cerrojo().try_lock())
      red->Cerrojo().unlock();
    else
      ++cerrojo_ocupado;
    const auto t0 = Reloj::now();
    if (TRuta* r = hilo.Toma_Resultado()) {
      (void)r;
      latencias.push_back(std::chrono::duration<double>(Reloj::now() - pedido).count());
      ultimo_calculo = Reloj::now();
      hay_calculo = true;
      esperando = false;
    } else if (hay_calculo && std::chrono::duration<double>(t0 - ultimo_calculo).count() <= Segundos_Recalculo) {
      TRutaOnRoad* on = seguida.Datos_OnRoad;
      if (on && on->Red && on->Calculado < seguida.Num_Balizas()) {
        int ultimo = std::min(on->Calculado + 10, seguida.Num_Balizas() - 1);
        on->Red->Calcula_Maniobras(seguida, ultimo);
      }
    } else if (hilo.Pide_Calculo(&seguida, posicion, -1.0)) {
      pedido = t0;
      esperando = true;
    } else {
      ++rechazadas;
    }
    por_posicion.push_back(Segundos(t0));
    if (Segundos(inicio) > duracion + 60) break;  // a calculation that never ends
  }
  std::printf("recalculation under 10 Hz positions for %.0f s: %d positions, %zu recalculations (%d requests "
              "refused while busy), the last route %d waypoints\n",
              duracion, posiciones, latencias.size(), rechazadas, seguida.Num_Balizas());
  std::printf("   request to result taken: median %.1f ms, max %.1f ms\n", Mediana(latencias) * 1000,
              Maximo(latencias) * 1000);
  std::printf("   interface thread per position: median %.3f ms, max %.3f ms; network lock held by the search at "
              "%d of %d positions\n",
              Mediana(por_posicion) * 1000, Maximo(por_posicion) * 1000, cerrojo_ocupado, posiciones);
}

void Compara_Routino(int lado, const std::string& carpeta) {
  const std::string dir = carpeta + "/routino";
  const auto t0 = Reloj::now();
  if (!Prepara_Routino(carpeta + "/rejilla.osm", dir, lado)) {
    std::printf("Routino: planetsplitter FAILED\n");
    return;
  }
  std::printf("Routino: planetsplitter done in %.2f s (OSM XML written first)\n", Segundos(t0));
  TMapaVectorial mapa(nullptr);
  if (!Construye(mapa, lado)) return;
  const std::vector<Par> pares = Pares(lado, 20, 40.0, 50.0, 11);
  const std::vector<Peticion> nuestras = Peticiones("the same grid, requests of 40-50 km", mapa, pares);
  std::vector<double> t;
  double peor = 0;
  int ambas = 0;
  for (size_t i = 0; i < pares.size(); ++i) {
    const Par& p = pares[i];
    const TPuntoCoord a = Cerca(p.f1, p.c1), b = Cerca(p.f2, p.c2);
    double km = -1;
    t.push_back(bench_carreteras::Ruta_Routino(dir, a.Longitud, a.Latitud, b.Longitud, b.Latitud, km));
    if (km > 0 && nuestras[i].km > 0) {
      ++ambas;
      peor = std::max(peor, std::fabs(nuestras[i].km - km) / km);
    }
  }
  std::printf("   Routino router --quickest, a process per request: median %.1f ms, max %.1f ms; lengths of %d "
              "pairs differ by at most %.2f %%\n",
              Mediana(t) * 1000, Maximo(t) * 1000, ambas, peor * 100);
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* e = std::getenv("SENDERIX_BENCH_LADO");
  const int lado = e ? std::max(30, std::atoi(e)) : 1414;
  int largas = 20, cortas = 100;
  if (const char* r = std::getenv("SENDERIX_BENCH_RUTAS")) std::sscanf(r, "%d,%d", &largas, &cortas);
  const char* d = std::getenv("SENDERIX_BENCH_RECALCULO");
  const double duracion = d ? std::max(5.0, std::atof(d)) : 30.0;
  const char* er = std::getenv("SENDERIX_BENCH_LADO_ROUTINO");
  const int lado_routino = er ? std::max(30, std::atoi(er)) : 300;
  const char* t = std::getenv("TMPDIR");
  const std::string carpeta = std::string(t ? t : "/tmp") + "/bench_ruta_carretera_" + std::to_string(::getpid());
  std::filesystem::create_directories(carpeta);
  // The manoeuvres need the ellipsoid and the language's texts; the symbols
  // and recordings are looked up in the shipped waypoint-icon folder.
  Carga_WGS84();
  std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                             std::filesystem::path(carpeta) / "idioma.def");
  plat::Set_Program_Folder(carpeta);
  DString error_idioma;
  Idioma_Def_GPS.Pon_Idioma(0, error_idioma);
  config = TConfig::Crea((carpeta + "/gps.ini").c_str());
  config->Algorithm_Shortest_Route.Set_Valor(1);
  config->Params_Shortest_Route.Set_Valor(15);
  config->IconosBalizas_Tot_2.Set_Valor((std::string(SENDERIX_SOURCE_DIR) + "/data/symbols").c_str());
  int r = 0;
  {
    TMapaVectorial mapa(nullptr);
    if (Construye(mapa, lado)) {
      const double km_lado = (lado - 1) * Paso_Lat * 111.195;
      const std::vector<Par> pl = Pares(lado, largas, std::min(290.0, km_lado * 0.6), std::min(310.0, km_lado), 7);
      const std::vector<Par> pc = Pares(lado, cortas, std::min(40.0, km_lado * 0.4), std::min(50.0, km_lado * 0.5), 11);
      const std::vector<Peticion> hl = Peticiones("requests of 290-310 km", mapa, pl);
      const std::vector<Peticion> hc = Peticiones("requests of 40-50 km", mapa, pc);
      Recalculos(mapa, lado, duracion);
      Compara_Leido(mapa, lado, carpeta, pl, hl, pc, hc);
    } else {
      r = 1;
    }
  }
  if (Hay_Routino())
    Compara_Routino(lado_routino, carpeta);
  else
    std::printf("Routino not installed (bench/setup_peers.sh): the program alone\n");
  std::filesystem::remove_all(carpeta);
  return r;
}
