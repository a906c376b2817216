// Zone maps and their place-name index:
//  - a ZNA of 2,000,000 points (20,000 roads of 100 points on five layers,
//    written by the zone itself) read whole (budget: under 2 s) and its
//    header at first look (under 20 ms); the yardstick is zlib's uncompress
//    of the same polygon section, the least a whole read can cost;
//  - one keystroke of a place search (typing "BA", the place list with its
//    next letters) and of a street search in one place, on an index of
//    100,000 places and 500,000 streets read on demand from its file
//    (under 50 ms each);
//  - one full redraw of the zone opened as a chart in a 1920 x 1080 view
//    (reported).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Bench_visor.h"
#include "Fichero_qor.h"
#include "Indice_geocodes.h"
#include "Thread_qor.h"
#include "Visor_senderix.h"
#include "Zip_qor.h"
#include "Zona_mapa.h"

namespace {

std::string Letras(int i, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    s += char('A' + i % 26);
    i /= 26;
  }
  return s;
}

struct Ficheros {
  std::string carpeta, zona, indice;
  std::vector<uint8_t> seccion_comprimida;
  int32_t seccion_plana = 0;

  Ficheros() {
    Carga_WGS84();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-zona-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    zona = carpeta + "/grande.zna";
    indice = carpeta + "/indice.bin";
    Escribe_Zona();
    Escribe_Indice();
  }
  ~Ficheros() { std::filesystem::remove_all(carpeta); }

  void Escribe_Zona() {
    TZonaMapa z(nullptr);
    for (int c = 1; c <= 5; ++c) {
      const uint32_t color = 0x204060u * uint32_t(c);
      z.Polilineas.Capas.Anyade_Capa(c, true, 0, &color, &color, 1.0);
    }
    for (int i = 0; i < 20000; ++i) {
      auto* p = new TPolilineaCoords(&z.Polilineas);
      p->Tipo_Polilinea = 4;
      p->Num_Capa = 1 + i % 5;
      p->Fichero = ("Road " + std::to_string(i)).c_str();
      const double x = 2.0 + (i % 200) * 0.005, y = 41.0 + (i / 200) * 0.005;
      for (int k = 0; k < 100; ++k) p->Anyade_Punto(TPuntoCoord(x + k * 0.00005, y + (k % 7) * 0.00003));
      p->Calcula_Limites();
      z.Polilineas.Polilineas.Inserta(p);
    }
    z.Recalcula_Extremos(nullptr);
    DString error;
    if (!z.Gravate_Como(zona.c_str(), error, nullptr)) std::abort();
    // The compressed polygon section, for the yardstick: after the marker
    // word, its '-', the 3D flag and 'H' come the two length words.
    TFicheroQOR f;
    if (!f.Abre(zona.c_str(), MODO_LEER | MODO_BINARIO)) std::abort();
    std::string todo(size_t(f.Tamano()), '\0');
    f.Lee_Bloque(todo.data(), int64_t(todo.size()));
    const uint32_t marca = zona::Marca;
    const size_t p = todo.find(std::string(reinterpret_cast<const char*>(&marca), 4));
    if (p == std::string::npos || todo[p + 6] != 'H') std::abort();
    int32_t wc, wu;
    std::memcpy(&wc, todo.data() + p + 7, 4);
    std::memcpy(&wu, todo.data() + p + 11, 4);
    const int32_t c = zona::Decodifica_Longitud(wc);
    seccion_plana = zona::Decodifica_Longitud(wu);
    seccion_comprimida.assign(todo.begin() + long(p + 15), todo.begin() + long(p + 15 + size_t(c)));
  }

  // 100,000 places; 500,000 streets, five per place, 200 to a block.
  void Escribe_Indice() {
    std::vector<TAreaGeoCode> areas(1);
    areas[0].Nombre = "COUNTRY";
    areas[0].Tipo = geocodes::Tipo_Pais;
    std::vector<TCalleGeoCode> calles;
    for (int i = 1; i <= 100000; ++i) {
      TAreaGeoCode a;
      a.Nombre = Letras(i, 6);
      a.Tipo = geocodes::Tipo_Localidad;
      a.Min_X = float(i % 300) * 0.01f;
      a.Min_Y = float(i / 300) * 0.01f;
      a.Max_X = a.Min_X + 0.01f;
      a.Max_Y = a.Min_Y + 0.01f;
      areas.push_back(a);
      for (int k = 0; k < 5; ++k) {
        TCalleGeoCode c;
        c.Ruta[3] = int16_t(i);  // area paths are 16-bit, as the searches take them
        c.Tipo_Calle = 0;
        c.Nombre = Letras(k * 7 + 3, 8);
        c.Tramos = {{i * 5 + k, -1, 1, 100}, {i * 5 + k, -1, 100, 200}};
        calles.push_back(c);
      }
    }
    // Blocks in (path, name) order.
    std::stable_sort(calles.begin(), calles.end(), [](const TCalleGeoCode& a, const TCalleGeoCode& b) {
      return a.Ruta[3] != b.Ruta[3] ? a.Ruta[3] < b.Ruta[3] : a.Nombre < b.Nombre;
    });
    std::vector<std::vector<TCalleGeoCode>> bloques;
    for (size_t i = 0; i < calles.size(); i += 200)
      bloques.emplace_back(calles.begin() + long(i), calles.begin() + long(std::min(calles.size(), i + 200)));
    TIndiceGeoCodesMPVF ix(nullptr);
    ix.Construye({"Street"}, areas, bloques);
    TFicheroQOR f;
    if (!f.Abre(indice.c_str(), MODO_ESCRIBIR | MODO_BINARIO) || !ix.Graba(f, 1) || !f.Cierra()) std::abort();
  }
};

Ficheros& F() {
  static Ficheros f;
  return f;
}

void BM_Zona_Lee_2M_Puntos(benchmark::State& state) {
  F();
  for (auto _ : state) {
    auto z = std::make_unique<TZonaMapa>(nullptr);
    DString error;
    if (!z->Lee_Zona(F().zona.c_str(), error, nullptr)) state.SkipWithError(error.Texto());
    state.PauseTiming();
    z.reset();
    state.ResumeTiming();
  }
}

void BM_Zona_Uncompress_Seccion(benchmark::State& state) {
  F();
  std::vector<uint8_t> destino(size_t(F().seccion_plana));
  for (auto _ : state) {
    int n = F().seccion_plana;
    if (!Descomprime_Memoria(1, F().seccion_comprimida.data(), int(F().seccion_comprimida.size()), destino.data(),
                             n))
      state.SkipWithError("uncompress");
    benchmark::DoNotOptimize(destino.data());
  }
}

void BM_Zona_Primera_Vista(benchmark::State& state) {
  F();
  for (auto _ : state) {
    TZonaMapa z(nullptr);
    DString error;
    if (!z.Carga_Fichero(F().zona.c_str(), error, nullptr, nullptr, 0)) state.SkipWithError(error.Texto());
  }
}

struct Indice {
  TFicheroQOR f;
  TCriticalSectionQOR cerrojo;
  TIndiceGeoCodesMPVF ix{nullptr};
  Indice() {
    if (!f.Abre(F().indice.c_str(), MODO_LEER | MODO_BINARIO | MODO_HANDLE) || !ix.Lee(f, true, 0, &cerrojo))
      std::abort();
  }
};

void BM_Indice_Tecla_Lugar(benchmark::State& state) {
  Indice i;
  TGeoCode q;
  q.Localidad = "BA";
  for (auto _ : state) {
    VectorP<TGeoCode> r(64, 64, true);
    DString letras;
    if (!i.ix.Busca_Lugares(q, r, 50, letras)) state.SkipWithError("no place");
  }
}

void BM_Indice_Tecla_Calle(benchmark::State& state) {
  Indice i;
  TGeoCode q;
  q.Localidad = Letras(77777, 6).c_str();
  q.Calle = "D";
  for (auto _ : state) {
    VectorP<TGeoCode> r(64, 64, true);
    DString letras;
    if (!i.ix.Busca_Lugares(q, r, 50, letras)) state.SkipWithError("no street");
  }
}

void BM_Zona_Redibujo_1920x1080(benchmark::State& state) {
  F();
  Instala_Zonas_Mapa();
  Vista_Bench dc(1920, 1080);
  Visor_Bench visor(&dc);
  if (!visor.Abre_Mapa(F().zona.c_str(), 1, false, nullptr)) state.SkipWithError("not opened");
  for (auto _ : state) {
    dc.Redibujado_Total = true;
    visor.Pinta_Vista();
  }
}

}  // namespace

BENCHMARK(BM_Zona_Uncompress_Seccion)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Zona_Lee_2M_Puntos)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Zona_Primera_Vista)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Indice_Tecla_Lugar)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Indice_Tecla_Calle)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Zona_Redibujo_1920x1080)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
