// The map index over many maps: a warm update of 10,000 unchanged map files
// (reading indexmap.dat and checking each file's time), a cold scan of 2,000
// IMP and OziExplorer MAP files, and the best map and the maps at a point over
// 10,000 entries; the search of nearby objects over 10,000 entries at one
// place, with and without a name filter, its list filled and sorted by scale.
// The memory an entry holds is reported as a counter.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTreeWidget>

#include "Bench_datums.h"
#include "Bench_visor.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Indice_mapas.h"
#include "Proyecciones.h"
#include "Proy_utm.h"
#include "Unit_form_buscar_prox.h"

namespace {

namespace fs = std::filesystem;

std::string Carpeta_Temporal(const char* nombre) {
  std::string t = (fs::temp_directory_path() / (std::string("senderix-bench-") + nombre + "-XXXXXX")).string();
  if (!::mkdtemp(t.data())) std::abort();
  return t;
}

// One settings object for the run, in a scratch folder.
TConfig& Configuracion() {
  static TConfig* c = [] {
    Carga_WGS84();
    if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
    auto* cfg = new TConfig((Carpeta_Temporal("cfg") + "/gps.ini").c_str());
    cfg->Relieves.Set_Valor("");
    cfg->Scan_Trks_Wpts_Rtes.Set_Valor(false);
    config = cfg;
    return cfg;
  }();
  return *c;
}

// The corners of map i: a 5 km square on a grid over zone 31.
void Esquina(int i, double& e, double& n) {
  e = 300000 + (i % 100) * 4000.0;
  n = 4400000 + (i / 100) * 4000.0;
}

void Escribe(const std::string& ruta, const std::string& texto) {
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  std::fwrite(texto.data(), 1, texto.size(), f);
  std::fclose(f);
}

std::string Imp(int i) {
  double e, n;
  Esquina(i, e, n);
  char b[1024];
  std::snprintf(b, sizeof b,
                "Senderix MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\nDatum=WGS 84\r\n"
                "</Header>\r\n<Map>\r\nBitmap=m%05d.jpg\r\nBitmapWidth=%d\r\nBitmapHeight=%d\r\n</Map>\r\n"
                "<Calibration>\r\nP0=0,0,31T,%.1f,%.1f\r\nP1=%d,%d,31T,%.1f,%.1f\r\nP2=%d,0,31T,%.1f,%.1f\r\n"
                "</Calibration>\r\n",
                i, 1000 + i % 4000, 1000 + i % 4000, e, n + 5000, 1000 + i % 4000, 1000 + i % 4000, e + 5000, n,
                1000 + i % 4000, e + 5000, n + 5000);
  return b;
}

// The OziExplorer form of the same kind of sheet, in degrees.
std::string Ozi(int i) {
  const double lon = 0.5 + (i % 100) * 0.05, lat = 40.0 + (i / 100) * 0.05;
  std::string t = "OziExplorer Map Data File Version 2.2\r\nSheet\r\nsheet" + std::to_string(i) +
                  ".png\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\n"
                  "Magnetic Variation,,,E\r\nMap Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  const int px[3][2] = {{0, 0}, {1000, 0}, {1000, 1000}};
  const double ll[3][2] = {{lat + 0.05, lon}, {lat + 0.05, lon + 0.05}, {lat, lon + 0.05}};
  for (int k = 0; k < 30; ++k) {
    char b[256];
    if (k < 3) {
      const int glat = int(ll[k][0]), glon = int(ll[k][1]);
      std::snprintf(b, sizeof b, "Point%02d,xy,%5d,%5d,in, deg,%4d,%8.4f,N,%4d,%8.4f,E, grid,   ,           ,           ,N\r\n",
                    k + 1, px[k][0], px[k][1], glat, (ll[k][0] - glat) * 60, glon, (ll[k][1] - glon) * 60);
    } else {
      std::snprintf(b, sizeof b, "Point%02d,xy,     ,     ,in, deg,    ,        ,,    ,        ,, grid,   ,           ,           ,\r\n",
                    k + 1);
    }
    t += b;
  }
  t += "Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nMMPNUM,4\r\nIWH,Map Image Width/Height,1000,1000\r\n";
  return t;
}

// A folder of n maps (every fourth an OziExplorer MAP file when ozi), made once.
std::string Carpeta_Mapas(int n, bool ozi) {
  const std::string c = Carpeta_Temporal(ozi ? "frio" : "caliente");
  for (int i = 0; i < n; ++i) {
    char nombre[32];
    const bool es_ozi = ozi && i % 4 == 0;
    std::snprintf(nombre, sizeof nombre, "/m%05d.%s", i, es_ozi ? "map" : "imp");
    Escribe(c + nombre, es_ozi ? Ozi(i) : Imp(i));
  }
  return c;
}

void BM_ActualizacionCaliente(benchmark::State& state) {
  TConfig& cfg = Configuracion();
  static const std::string mapas = Carpeta_Mapas(10000, false);
  const std::string indice_dat = Carpeta_Temporal("idx") + "/indexmap.dat";
  cfg.Dir_Mapas.Vacia();
  cfg.Dir_Mapas.Anade(mapas.c_str());
  {
    TIndiceMapas primero;
    primero.Fichero_Indice.Asigna(indice_dat.c_str());
    primero.Actualiza(nullptr, true);
    if (primero.Num_Mapas() != 10000) state.SkipWithError("the cold scan missed maps");
  }
  for (auto _ : state) {
    TIndiceMapas indice;
    indice.Fichero_Indice.Asigna(indice_dat.c_str());
    indice.Actualiza(nullptr, true);
    benchmark::DoNotOptimize(indice.Num_Mapas());
  }
}
BENCHMARK(BM_ActualizacionCaliente)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExploracionFria(benchmark::State& state) {
  TConfig& cfg = Configuracion();
  static const std::string mapas = Carpeta_Mapas(2000, true);
  const std::string indice_dat = Carpeta_Temporal("idxf") + "/indexmap.dat";
  cfg.Dir_Mapas.Vacia();
  cfg.Dir_Mapas.Anade(mapas.c_str());
  for (auto _ : state) {
    fs::remove(indice_dat);
    TIndiceMapas indice;
    indice.Fichero_Indice.Asigna(indice_dat.c_str());
    indice.Actualiza(nullptr, true);
    if (indice.Num_Mapas() != 2000) state.SkipWithError("the scan missed maps");
  }
}
BENCHMARK(BM_ExploracionFria)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 entries read from the warm index file, with the heap they take.
TIndiceMapas& Indice_10000(double& bytes_por_entrada) {
  static double por_entrada = 0;
  static TIndiceMapas* i = [] {
    TConfig& cfg = Configuracion();
    const std::string mapas = Carpeta_Mapas(10000, false);
    cfg.Dir_Mapas.Vacia();
    cfg.Dir_Mapas.Anade(mapas.c_str());
    auto* indice = new TIndiceMapas;
    indice->Fichero_Indice.Asigna((Carpeta_Temporal("idxb") + "/indexmap.dat").c_str());
    indice->Actualiza(nullptr, true);
    const size_t antes = mallinfo2().uordblks;
    auto* lector = new TIndiceMapas;
    lector->Fichero_Indice = indice->Fichero_Indice;
    lector->Lee_Fichero();
    por_entrada = double(mallinfo2().uordblks - antes) / lector->Num_Mapas();
    delete indice;
    return lector;
  }();
  bytes_por_entrada = por_entrada;
  return *i;
}

void BM_MejorMapaPunto(benchmark::State& state) {
  double bytes = 0;
  TIndiceMapas& indice = Indice_10000(bytes);
  std::mt19937 g(3);
  std::uniform_real_distribution<double> e(300000, 700000), n(4400000, 4800000);
  for (auto _ : state) {
    TPuntoCoord c;
    c.Asigna_UTM(TPuntoUTM(e(g), n(g), TZonaUTM(31, 'T')));
    benchmark::DoNotOptimize(indice.Mejor_Mapa_Punto(c, true, 2.0, int(state.range(0))));
  }
  state.counters["bytes_per_entry"] = bytes;
}
BENCHMARK(BM_MejorMapaPunto)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_MapasEnPunto(benchmark::State& state) {
  double bytes = 0;
  TIndiceMapas& indice = Indice_10000(bytes);
  std::mt19937 g(5);
  std::uniform_real_distribution<double> e(300000, 700000), n(4400000, 4800000);
  for (auto _ : state) {
    TPuntoCoord c;
    c.Asigna_UTM(TPuntoUTM(e(g), n(g), TZonaUTM(31, 'T')));
    const auto l = indice.Lectura();
    VectorP<TChartIndex> lista(10, 10, false);
    indice.Mapas_En_Punto(c, lista, false, "");
    benchmark::DoNotOptimize(lista.Num_Elems());
  }
}
BENCHMARK(BM_MapasEnPunto)->Unit(benchmark::kMicrosecond);

TPuntoCoord En_UTM(double e, double n) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(e, n, TZonaUTM(31, 'T'), 0));
  return c;
}

// A viewer whose index holds 10,000 maps over one place (every scale from
// 0.1 to 10 pixels a metre, a few equal) and nothing else.
Visor_Bench& Visor_Cercanos() {
  static Vista_Bench* vista = [] {
    Configuracion();
    auto* v = new Vista_Bench(400, 300);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    v->Set_Proyeccion(p);
    return v;
  }();
  static Visor_Bench* visor = [] {
    auto* v = new Visor_Bench(vista);
    v->Indice_Mapas = std::make_unique<TIndiceMapas>();
    const std::string carpeta = Carpeta_Temporal("cercanos");
    for (int i = 0; i < 10000; ++i) {
      const double lado = 1000 + (i * 7919) % 9000;
      const int pixels = 200 + (i * 104729) % 19800;
      auto* m = new TChartIndex(nullptr);
      if (!m->Calibra_Rectangulo(TRectCoord(En_UTM(430000 - lado, 4600000 - lado), En_UTM(430000 + lado, 4600000 + lado)),
                                 pixels, pixels, vista->Get_Proyeccion()))
        std::abort();
      char nombre[48];
      std::snprintf(nombre, sizeof nombre, "/mapa_%05d.imp", i);
      m->Fichero.Asigna((carpeta + nombre).c_str());
      m->Prepara_Busquedas();
      v->Indice_Mapas->Inserta_Mapa(m);
    }
    return v;
  }();
  return *visor;
}

// The search as the dialog runs it: the index asked at the place with the
// name filter, the list filled with the map nearest in scale chosen, then a
// click on the scale header sorting it.
void BM_Buscar_Cercanos_10000(benchmark::State& state) {
  Visor_Bench& visor = Visor_Cercanos();
  const char* filtro = state.range(0) ? "7" : "";
  TForm_Buscar_Prox form;
  std::vector<std::string> ficheros;
  form.Prepara(&visor, En_UTM(430000, 4600000), ficheros);
  form.EditSearchName->setText(filtro);
  int filas = 0;
  for (auto _ : state) {
    form.Columna_Orden = 0;
    form.Busca();
    form.ListViewObjsColumnClick(2);
    filas = form.ListViewObjs->topLevelItemCount();
  }
  state.counters["rows"] = filas;
}
BENCHMARK(BM_Buscar_Cercanos_10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
