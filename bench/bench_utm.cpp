// UTM conversions: a million geographic points to UTM and back, in the zone of
// each point (the common case of tracks and map grids). Where PROJ is
// installed, its transverse Mercator (+proj=utm) converts the same points in
// the same run, zone by zone through proj_trans_generic, as the yardstick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef SENDERIX_CON_PROJ
#include <proj.h>
#endif

#include "Bench_datums.h"
#include "Datums.h"
#include "Elipsoide.h"
#include "Plat_folders.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

namespace {

constexpr int Num_Puntos = 1000000;


const std::vector<TPuntoGrados>& Puntos() {
  static std::vector<TPuntoGrados> p = [] {
    std::mt19937_64 r(12345);
    std::uniform_real_distribution<double> lon(-180, 180), lat(-80, 84);
    std::vector<TPuntoGrados> v;
    v.reserve(Num_Puntos);
    for (int i = 0; i < Num_Puntos; ++i) v.emplace_back(lon(r), lat(r));
    return v;
  }();
  return p;
}

void BM_Grados_a_UTM(benchmark::State& state) {
  Carga_WGS84();
  const auto& p = Puntos();
  TPuntoUTM u;
  DString e;
  for (auto _ : state) {
    for (const TPuntoGrados& g : p) {
      Grados_a_UTM(g, u, 0, 0, e);
      benchmark::DoNotOptimize(u);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Grados_a_UTM)->Unit(benchmark::kMillisecond);

void BM_TM_a_Grados(benchmark::State& state) {
  Carga_WGS84();
  const auto& p = Puntos();
  std::vector<TPuntoUTM> u(p.size());
  DString e;
  for (size_t i = 0; i < p.size(); ++i) Grados_a_UTM(p[i], u[i], 0, 0, e);
  TPuntoGrados g;
  for (auto _ : state) {
    for (const TPuntoUTM& v : u) {
      TM_a_Grados(v, g, 0, 0, e);
      benchmark::DoNotOptimize(g);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_TM_a_Grados)->Unit(benchmark::kMillisecond);

// The points of each zone and hemisphere as the map drawing and the exports
// hold them, each group with its projection holder.
struct Zona_Holder {
  std::unique_ptr<TProyeccion> proy;
  std::vector<TPuntoCoord> c;
  std::vector<vector2D> xy;
};

std::vector<Zona_Holder>& Zonas_Holder() {
  static std::vector<Zona_Holder> zonas = [] {
    Carga_WGS84();
    std::vector<Zona_Holder> z(120);
    for (const TPuntoGrados& g : Puntos()) {
      const int n = Zona_Por_Longitud(g.x);
      const bool sur = g.y < 0;
      Zona_Holder& d = z[size_t((n - 1) * 2 + (sur ? 1 : 0))];
      if (!d.proy) {
        d.proy = std::make_unique<TProyeccion>();
        d.proy->Asigna_Proyeccion(new TProyeccionUTM(n, !sur));
      }
      d.c.emplace_back(g.x, g.y, 0.f);
    }
    std::vector<Zona_Holder> r;
    for (Zona_Holder& d : z)
      if (d.proy) {
        d.xy.resize(d.c.size());
        r.push_back(std::move(d));
      }
    return r;
  }();
  return zonas;
}

// A point at a time, as the drawing loops of old call it.
void Holder_Punto_A_Punto() {
  for (Zona_Holder& z : Zonas_Holder())
    for (size_t i = 0; i < z.c.size(); ++i) z.proy->Grados_a_XY(z.c[i], z.xy[i], 0);
}

// The whole group in one call.
void Holder_Lote() {
  for (Zona_Holder& z : Zonas_Holder()) z.proy->Grados_a_XY(z.c.data(), z.xy.data(), z.c.size(), 0);
}

void BM_Proyeccion_UTM_Punto(benchmark::State& state) {
  Zonas_Holder();
  for (auto _ : state) {
    Holder_Punto_A_Punto();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Proyeccion_UTM_Punto)->Unit(benchmark::kMillisecond);

void BM_Proyeccion_UTM_Lote(benchmark::State& state) {
  Zonas_Holder();
  for (auto _ : state) {
    Holder_Lote();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Proyeccion_UTM_Lote)->Unit(benchmark::kMillisecond);

#ifdef SENDERIX_CON_PROJ

// The points of each zone and hemisphere, in radians as PROJ takes them.
struct Zona_PROJ {
  PJ* pj = nullptr;
  std::vector<double> x, y;
};

struct Zonas_PROJ {
  PJ_CONTEXT* ctx = proj_context_create();
  Zona_PROJ zonas[120];
  Zonas_PROJ() {
    for (const TPuntoGrados& g : Puntos()) {
      int z = Zona_Por_Longitud(g.x);
      bool sur = g.y < 0;
      Zona_PROJ& d = zonas[(z - 1) * 2 + (sur ? 1 : 0)];
      if (!d.pj) {
        std::string def = "+proj=utm +ellps=WGS84 +zone=" + std::to_string(z) + (sur ? " +south" : "");
        d.pj = proj_create(ctx, def.c_str());
        if (!d.pj) std::abort();
      }
      d.x.push_back(g.x * M_PI / 180);
      d.y.push_back(g.y * M_PI / 180);
    }
  }
  ~Zonas_PROJ() {
    for (Zona_PROJ& z : zonas)
      if (z.pj) proj_destroy(z.pj);
    proj_context_destroy(ctx);
  }
};

Zonas_PROJ& Zonas() {
  static Zonas_PROJ z;
  return z;
}

// PROJ converts in place: each round starts from a fresh copy, made outside
// the timing.
void Convierte_PROJ(benchmark::State& state, PJ_DIRECTION dir, std::vector<Zona_PROJ>& entrada) {
  std::vector<Zona_PROJ> trabajo(entrada.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < entrada.size(); ++i) {
      trabajo[i].x = entrada[i].x;
      trabajo[i].y = entrada[i].y;
    }
    state.ResumeTiming();
    for (size_t i = 0; i < entrada.size(); ++i) {
      size_t n = trabajo[i].x.size();
      proj_trans_generic(entrada[i].pj, dir, trabajo[i].x.data(), sizeof(double), n, trabajo[i].y.data(),
                         sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
    }
    benchmark::DoNotOptimize(trabajo.data());
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}

void BM_PROJ_utm_Directa(benchmark::State& state) {
  std::vector<Zona_PROJ> e;
  for (Zona_PROJ& z : Zonas().zonas)
    if (z.pj) e.push_back({z.pj, z.x, z.y});
  Convierte_PROJ(state, PJ_FWD, e);
}
BENCHMARK(BM_PROJ_utm_Directa)->Unit(benchmark::kMillisecond);

void BM_PROJ_utm_Inversa(benchmark::State& state) {
  std::vector<Zona_PROJ> e;
  for (Zona_PROJ& z : Zonas().zonas) {
    if (!z.pj) continue;
    Zona_PROJ u{z.pj, z.x, z.y};
    proj_trans_generic(z.pj, PJ_FWD, u.x.data(), sizeof(double), u.x.size(), u.y.data(), sizeof(double),
                       u.y.size(), nullptr, 0, 0, nullptr, 0, 0);
    e.push_back(std::move(u));
  }
  Convierte_PROJ(state, PJ_INV, e);
}
BENCHMARK(BM_PROJ_utm_Inversa)->Unit(benchmark::kMillisecond);

// The holder against PROJ in alternating pairs of one run: each pair meets
// the same load of the machine; the median pair's speed ratio (PROJ's time
// over ours: above 1 is faster than PROJ) is reported per point and per group.
void BM_Proyeccion_UTM_Frente_PROJ(benchmark::State& state) {
  Zonas_Holder();
  std::vector<Zona_PROJ> e;
  for (Zona_PROJ& z : Zonas().zonas)
    if (z.pj) e.push_back({z.pj, z.x, z.y});
  std::vector<Zona_PROJ> trabajo(e.size());
  using Reloj = std::chrono::steady_clock;
  auto mide = [](auto&& f) {
    const auto t0 = Reloj::now();
    f();
    return std::chrono::duration<double>(Reloj::now() - t0).count();
  };
  auto proj = [&] {
    for (size_t i = 0; i < e.size(); ++i) {
      trabajo[i].x = e[i].x;
      trabajo[i].y = e[i].y;
    }
    return mide([&] {
      for (size_t i = 0; i < e.size(); ++i) {
        const size_t n = trabajo[i].x.size();
        proj_trans_generic(e[i].pj, PJ_FWD, trabajo[i].x.data(), sizeof(double), n, trabajo[i].y.data(),
                           sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
      }
    });
  };
  std::vector<double> punto, lote, t_proj, t_punto, t_lote;
  for (auto _ : state) {
    for (int par = 0; par < 5; ++par) {
      const double p1 = proj();
      const double a = mide(Holder_Punto_A_Punto);
      const double p2 = proj();
      const double b = mide(Holder_Lote);
      punto.push_back(p1 / a);
      lote.push_back(p2 / b);
      t_proj.push_back((p1 + p2) / 2);
      t_punto.push_back(a);
      t_lote.push_back(b);
    }
  }
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["PROJ_ms"] = mediana(t_proj) * 1000;
  state.counters["punto_ms"] = mediana(t_punto) * 1000;
  state.counters["lote_ms"] = mediana(t_lote) * 1000;
  state.counters["x_PROJ_punto"] = mediana(punto);
  state.counters["x_PROJ_lote"] = mediana(lote);
}
BENCHMARK(BM_Proyeccion_UTM_Frente_PROJ)->Unit(benchmark::kMillisecond)->Iterations(1);

#endif

}  // namespace

BENCHMARK_MAIN();
