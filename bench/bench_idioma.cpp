// Language file loads (a full parse against the one-language cache) and
// splitting device sentences into words.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "Diccionario.h"
#include "Fichero_idioma.h"
#include "Plat_folders.h"

namespace {

namespace fs = std::filesystem;

class TIdiomaBench : public TIdiomaDef {
 public:
  TIdiomaBench() : TIdiomaDef("idioma.def") {}
  // The base call comes first, then the section list is built afresh with Idiomas ahead of the ten
  // test sections. The result is that of the final Carga; what the base call returns is not looked
  // at.
  bool Pon_Idioma(int idioma, DString& error, int variante = 0) override {
    TIdiomaDef::Pon_Idioma(idioma, error, variante);
    Quita_Secciones();
    Registra_Seccion(Idiomas);
    for (auto& s : secciones) Registra_Seccion(s);
    return Carga(error, true);
  }
  TIdiomaSeccion secciones[10] = {{"S0", 'B'}, {"S1", 'C'}, {"S2", 'D'}, {"S3", 'E'}, {"S4", 'F'},
                                  {"S5", 'G'}, {"S6", 'H'}, {"S7", 'I'}, {"S8", 'J'}, {"S9", 'K'}};
};

// Ten sections of 300 entries in six languages, in a fresh program folder.
struct Carpeta {
  fs::path dir;
  // Built before the timed loop, so writing the file is not measured. The process number in the
  // name keeps two runs at once apart. The object must outlive the loads, as its destructor
  // removes the folder.
  Carpeta() {
    dir = fs::temp_directory_path() / ("bench_idioma_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    plat::Set_Program_Folder(dir.string());
    std::string def = "[Idiomas]\n";
    for (int i = 0; i < 6; ++i) def += "\"Language " + std::to_string(i) + "|l" + std::to_string(i) + "\"\n";
    def += "FINIDIOMA\n";
    // The names S0 to S9 must match the titles in TIdiomaBench::secciones, and numero the 300
    // turns of the inner loop. In all 10 x 300 x 6 = 18,000 texts.
    for (int s = 0; s < 10; ++s) {
      def += "[S" + std::to_string(s) + "]\nnumero=300\n";
      for (int j = 0; j < 300; ++j) {
        def += "Key " + std::to_string(j) + "=\n";
        for (int i = 0; i < 6; ++i) def += "\"Text of line " + std::to_string(j) + " in language " + std::to_string(i) + "\"\n";
        def += "FINIDIOMA\n";
      }
    }
    std::FILE* f = std::fopen((dir / "idioma.def").c_str(), "wb");
    std::fwrite(def.data(), 1, def.size(), f);
    std::fclose(f);
  }
  ~Carpeta() { fs::remove_all(dir); }
};

void BM_Carga_DEF(benchmark::State& state) {
  Carpeta c;
  for (auto _ : state) {
    // Without this, a cache left by an earlier pass could be read in place of idioma.def. The
    // removal is timed too.
    fs::remove(c.dir / "IDIOMA.FST");
    TIdiomaBench l;
    DString e;
    benchmark::DoNotOptimize(l.Pon_Idioma(3, e));
  }
}
BENCHMARK(BM_Carga_DEF)->Unit(benchmark::kMillisecond);

void BM_Carga_FST(benchmark::State& state) {
  Carpeta c;
  {
    // An untimed load leaves the cache for the loop. It holds one language, so both loads must ask
    // for the same number.
    TIdiomaBench l;
    DString e;
    l.Pon_Idioma(3, e);
  }
  for (auto _ : state) {
    TIdiomaBench l;
    DString e;
    benchmark::DoNotOptimize(l.Pon_Idioma(3, e));
  }
}
BENCHMARK(BM_Carga_FST)->Unit(benchmark::kMillisecond);

void BM_Trocea_Sentencia(benchmark::State& state) {
  // Cut at its commas and its asterisk, this gives 13 words, the last being 6A.
  const char* sentencia = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
  DString s;
  TPalabrasStr p;
  for (auto _ : state) {
    s = sentencia;
    benchmark::DoNotOptimize(p.Trocea(s, ",*", 0, true));
  }
}
BENCHMARK(BM_Trocea_Sentencia);

}  // namespace

BENCHMARK_MAIN();
