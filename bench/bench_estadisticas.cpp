// The logbook's date tree and statistics over 2,000 flights (every year and
// month with all ten statistics, the whole logbook and the monthly bars:
// under 50 ms), beside SQLite grouping the same rows by year and month; and
// naming the take-off of 10,000 track starts against 5,000 sites (under
// 100 ms), beside SQLite's R*Tree finding the sites within 1000 m of each.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Bench_datums.h"
#include "Bench_programa.h"
#include "Cabecera_vol.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Despegues.h"
#include "Estadisticas_libro.h"
#include "Libro_de_vuelo.h"
#include "Nom_fitx.h"

namespace {

// Times the logbook's date tree, statistics and take-off naming, each beside SQLite doing
// comparable work on the same data. One shared environment, built on the first call to E(), holds
// the flights, sites and track starts; each benchmark reaches it before its timed loop, so the
// building is not measured. The sites also go out to a waypoint file, from which the take-off
// database gets them. The counters put the sizes, the results and the time limits beside the
// timings, but nothing here compares a time with its limit.
constexpr int kVuelos = 2000;
constexpr int kSitios = 5000;
constexpr int kSalidas = 10000;

// The fixed start value gives the same sequence of draws in every run. Unsigned arithmetic wraps
// at 32 bits, which the generator relies on.
uint32_t semilla = 20261214;
double Azar(double lo, double hi) {
  semilla = semilla * 1664525u + 1013904223u;
  // The upper 24 bits become a fraction from 0 up to, but not including, 1. With semilla >> 8 at
  // 2^23, Azar(0, 12) gives 6; int(Azar(0, 12)) therefore stays within 0 to 11.
  return lo + (hi - lo) * (semilla >> 8) / double(1u << 24);
}

struct Entorno {
  std::string carpeta;
  std::unique_ptr<TConfig> cfg;
  TLibro_de_Vuelos libro;
  TTemps ahora = TTemps::TTemps_Fecha(2024, 12, 31, 12, 0, 0);
  std::vector<TPuntoCoord> sitios, salidas;

  Entorno() {
    Carga_WGS84();
    carpeta = Carpeta_Programa_Bench(SENDERIX_SOURCE_DIR);
    cfg = std::make_unique<TConfig>((carpeta + "/gps.ini").c_str());
    config = cfg.get();
    // Fifteen years of flights, a few a week in summer.
    for (int v = 0; v < kVuelos; ++v) {
      auto* c = new TCabeceraVol(&libro);
      // Integer division spreads the flights evenly over the years: v = 133 gives 2010, v = 134
      // gives 2011 and v = 1999 gives 2024. Days stop at 28 so that each one exists in every
      // month.
      static_cast<TTemps&>(c->Despegue) =
          TTemps::TTemps_Fecha(2010 + v * 15 / kVuelos, 1 + int(Azar(0, 12)), 1 + int(Azar(0, 28)), 10 + int(Azar(0, 6)),
                               int(Azar(0, 60)), 0);
      c->Duracion = TDifTemps(Azar(600, 20000));
      c->Distancia_Total = Azar(1000, 200000);
      c->Vario_Min = Azar(-8, -1);
      c->Vario_Max = Azar(1, 8);
      c->Altura_Maxima = int(Azar(800, 4500));
      c->Velocidad_Maxima = Azar(20, 90);
      c->Ascension_Acumulada = int(Azar(100, 8000));
      libro.Vuelos.Inserta(c);
    }
    // Sites in the mountains of three regions; track starts near a site
    // (most within 1000 m) or anywhere in those regions.
    const double regiones[3][4] = {{-1, 3, 41.5, 43}, {5, 16, 44, 47.5}, {-122, -105, 33, 49}};
    for (int i = 0; i < kSitios; ++i) {
      const double* r = regiones[i % 3];
      // A row of regiones holds the lowest and highest longitude, then the lowest and highest
      // latitude.
      sitios.emplace_back(Azar(r[0], r[1]), Azar(r[2], r[3]), 1000);
    }
    for (int i = 0; i < kSalidas; ++i) {
      // One start in four, 2500 in all, falls anywhere in a region and may have no site near it.
      if (i % 4 == 3) {
        const double* r = regiones[i % 3];
        salidas.emplace_back(Azar(r[0], r[1]), Azar(r[2], r[3]), 1000);
      } else {
        const TPuntoCoord& s = sitios[size_t(Azar(0, kSitios)) % sitios.size()];
        // 0.009 degrees of latitude is about 1000 m, and 0.012 of longitude about 940 m at 45
        // degrees north. Starts near a corner of this box can thus lie up to some 1375 m from the
        // site.
        salidas.emplace_back(s.Longitud + Azar(-0.012, 0.012), s.Latitud + Azar(-0.009, 0.009), 1000);
      }
    }
    TBalizas lista(nullptr);
    for (int i = 0; i < kSitios; ++i) {
      auto* b = new TBaliza(nullptr);
      b->Nombre_Baliza.Formatea("Site %d", i);
      b->Coord = sitios[size_t(i)];
      lista.Inserta_Baliza(b, -1, false);
    }
    TStringNomFitx nombre("takeoffs.wpt");
    nombre.Pon_Directorio_Programa();
    lista.Fichero = nombre;
    DString error;
    if (!lista.Gravate(error, nullptr)) std::abort();
    Basedatos_Despegues().Descarga();
    // Any count other than 5000 stops the run, since the naming would then be timed against
    // another set of sites.
    if (Basedatos_Despegues().Num_Despegues() != kSitios) std::abort();
  }
  ~Entorno() {
    // Members are destroyed after this body, so the global pointer is cleared while cfg still owns
    // the object.
    config = nullptr;
    std::filesystem::remove_all(carpeta);
  }
};

Entorno& E() {
  static Entorno e;
  return e;
}

// Everything the logbook's tree and statistics page show.
void BM_Arbol_Y_Estadisticas(benchmark::State& state) {
  TLibro_de_Vuelos& libro = E().libro;
  TCampos campos;
  estadisticas_libro::Lista_Campos(campos);
  double suma = 0;
  int meses = 0;
  for (auto _ : state) {
    // The tree is built again in each pass, so its cost is part of the time. Fifteen years give at
    // most 180 months, about 11 flights in each.
    libro.Crea_Arbol_Fechas(&E().ahora);
    meses = 0;
    TValCampo valor;
    for (TAnysLibroVol* a : libro.Anys) {
      for (TDatosCampo* c : campos) a->Retorna_Val_Campo_Global(c->Id, valor, true, false);
      for (TMesesLibroVol* m : a->Meses) {
        ++meses;
        for (TDatosCampo* c : campos) {
          m->Retorna_Val_Campo_Global(c->Id, valor, true, false);
          // Only the monthly values are added up; the sum is handed to DoNotOptimize after the
          // loop.
          suma += valor.Valor();
        }
      }
    }
    for (TDatosCampo* c : campos) libro.Retorna_Val_Campo_Global(c->Id, valor, true, false);
    TBarrasEstadistica barras;
    TParametrosBarras p;
    p.Intervalo = 1;
    libro.Estadistica_Barras(barras, p, nullptr);
    benchmark::DoNotOptimize(barras.Valores.data());
  }
  benchmark::DoNotOptimize(suma);
  state.counters["flights"] = kVuelos;
  state.counters["months"] = meses;
  state.counters["limit_ms"] = 50;
}

sqlite3* Abre_Sqlite() {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
  return db;
}

// The same statistics as SQL: the rows already in memory, three grouped
// queries (months, years, all) and the monthly counts.
void BM_Sqlite_Agrupa(benchmark::State& state) {
  sqlite3* db = Abre_Sqlite();
  // The BEGIN keeps all the inserts in one transaction, closed by the COMMIT below, instead of one
  // transaction per row.
  sqlite3_exec(db,
               "CREATE TABLE v(t TEXT, dur REAL, dist REAL, vmin REAL, vmax REAL, alt INTEGER, vel REAL, asc INTEGER);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO v VALUES (?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  for (TCabeceraVol* c : E().libro.Vuelos) {
    DString t;
    // Fixed-width fields let the queries group by prefix: the first 7 characters give "2010-03",
    // the first 4 give "2010".
    t.Formatea("%04d-%02d-%02d %02d:%02d:%02d", c->Despegue.Anyo, c->Despegue.Mes, c->Despegue.Dia, c->Despegue.Hora,
               c->Despegue.Minuto, int(c->Despegue.Segundo));
    // SQLITE_TRANSIENT makes SQLite take its own copy, as t is gone at the end of each pass.
    sqlite3_bind_text(ins, 1, t.Texto(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 2, c->Duracion.Segundos());
    sqlite3_bind_double(ins, 3, c->Distancia_Total);
    sqlite3_bind_double(ins, 4, c->Vario_Min);
    sqlite3_bind_double(ins, 5, c->Vario_Max);
    sqlite3_bind_int(ins, 6, c->Altura_Maxima);
    sqlite3_bind_double(ins, 7, c->Velocidad_Maxima);
    sqlite3_bind_int(ins, 8, c->Ascension_Acumulada);
    sqlite3_step(ins);
    // A statement must be reset before new values can be bound to it.
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  const char* columnas =
      "count(*), max(alt), max(vmax), min(vmin), sum(dur), avg(dur), max(vel), sum(dist), sum(dist)/sum(dur), "
      "sum(asc)";
  // GROUP BY 1 groups by the first result column, the date prefix. The count(*) of the first query
  // also supplies the monthly counts.
  const std::string consultas[] = {
      std::string("SELECT substr(t,1,7), ") + columnas + " FROM v GROUP BY 1",
      std::string("SELECT substr(t,1,4), ") + columnas + " FROM v GROUP BY 1",
      std::string("SELECT ") + columnas + " FROM v",
  };
  std::vector<sqlite3_stmt*> st;
  for (const std::string& q : consultas) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &s, nullptr) != SQLITE_OK) std::abort();
    st.push_back(s);
  }
  double suma = 0;
  for (auto _ : state) {
    for (sqlite3_stmt* s : st) {
      // The date column is text, so reading it as a double gives its leading number: "2010-03"
      // adds 2010.
      while (sqlite3_step(s) == SQLITE_ROW)
        for (int k = 0; k < sqlite3_column_count(s); ++k) suma += sqlite3_column_double(s, k);
      sqlite3_reset(s);
    }
  }
  benchmark::DoNotOptimize(suma);
  // Statements are finalized first, because sqlite3_close refuses to close a connection that still
  // has some.
  for (sqlite3_stmt* s : st) sqlite3_finalize(s);
  sqlite3_close(db);
}

void BM_Nombra_Despegues(benchmark::State& state) {
  // This call builds the environment ahead of the loop; without it, running this benchmark alone
  // would time the building in its first pass.
  E();
  int nombrados = 0;
  for (auto _ : state) {
    // Restarting the count in each pass makes the counter report one pass, not the total.
    nombrados = 0;
    for (const TPuntoCoord& p : E().salidas) {
      DString nombre;
      double d = 0;
      nombrados += Basedatos_Despegues().Despegue_Cercano(p, nombre, &d);
    }
  }
  state.counters["starts"] = kSalidas;
  state.counters["sites"] = kSitios;
  state.counters["named"] = nombrados;
  state.counters["limit_ms"] = 100;
}

// SQLite's R*Tree: the sites in the box of 1000 m around each start, the
// nearest of them measured as the logbook measures.
void BM_Sqlite_Rtree_1000_m(benchmark::State& state) {
  sqlite3* db = Abre_Sqlite();
  // Creating the table fails when SQLite was built without the R*Tree module; the benchmark is
  // then skipped and the others still run.
  if (sqlite3_exec(db, "CREATE VIRTUAL TABLE s USING rtree(id, x0, x1, y0, y1); BEGIN;", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    state.SkipWithError("no R*Tree module in this SQLite");
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO s VALUES (?,?,?,?,?)", -1, &ins, nullptr);
  for (size_t i = 0; i < E().sitios.size(); ++i) {
    const TPuntoCoord& c = E().sitios[i];
    // The id is the index in sitios, which the query uses to get back to the exact coordinates.
    sqlite3_bind_int(ins, 1, int(i));
    // A site is stored as a box of no size, with equal lower and upper bounds. R*Tree keeps 32-bit
    // floats, rounding lower bounds down and upper bounds up, so the box still contains the point.
    sqlite3_bind_double(ins, 2, c.Longitud);
    sqlite3_bind_double(ins, 3, c.Longitud);
    sqlite3_bind_double(ins, 4, c.Latitud);
    sqlite3_bind_double(ins, 5, c.Latitud);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM s WHERE x1 >= ?1 AND x0 <= ?2 AND y1 >= ?3 AND y0 <= ?4", -1, &q, nullptr);
  int nombrados = 0;
  for (auto _ : state) {
    nombrados = 0;
    for (const TPuntoCoord& p : E().salidas) {
      // Degrees of longitude shrink with the cosine of the latitude: dlat is about 0.0090, and at
      // 45 degrees dlon is about 0.0127.
      const double dlat = 1000.0 / 111195.0, dlon = dlat / std::cos(p.Latitud * M_PI / 180);
      sqlite3_bind_double(q, 1, p.Longitud - dlon);
      sqlite3_bind_double(q, 2, p.Longitud + dlon);
      sqlite3_bind_double(q, 3, p.Latitud - dlat);
      sqlite3_bind_double(q, 4, p.Latitud + dlat);
      // With no site in the box this value stays, and the start is not counted as named.
      double mejor = 1e300;
      while (sqlite3_step(q) == SQLITE_ROW)
        mejor = std::min(mejor, E().sitios[size_t(sqlite3_column_int(q, 0))].Distancia(p, 1));
      sqlite3_reset(q);
      // The corners of the box lie about 1414 m away, so the measured distance decides, not the
      // box.
      nombrados += mejor < 1000.0;
    }
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  state.counters["named"] = nombrados;
}

}  // namespace

// MinTime keeps each benchmark running for at least a second, to steady the averages.
BENCHMARK(BM_Arbol_Y_Estadisticas)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sqlite_Agrupa)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Nombra_Despegues)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Sqlite_Rtree_1000_m)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
