// An SRTM tile (1201 x 1201, 2,884,802 bytes unpacked, with a block of holes)
// fetched from the tests' loopback server by the SRTM downloader, unpacked and
// repaired, the save dialog answered with the proposed name; the repair timed
// apart. Beside it, in the same run, Debian's curl -o and unzip -o of the same
// URL (ratio: our download and unpacking over theirs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Config_gps.h"
#include "Descargador_mapas_dem_hgt100.h"
#include "Servicios_descarga_dem.h"
#include "Servidor_http.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

// Builds the served tile on disk, starts the loopback server and points the global configuration
// and download services at them. The repair service installed here captures this, so the object
// must stay in place and outlive every download.
struct Entorno {
  fs::path carpeta;
  std::unique_ptr<test::Servidor_HTTP> s;
  std::unique_ptr<TConfig> cfg;
  // Seconds of the latest repair, overwritten by each call and not summed, so it is read right
  // after its own download.
  double repara_s = 0;

  Entorno() {
    Carga_WGS84();
    std::string c = (fs::temp_directory_path() / "senderix-bench-dem-XXXXXX").string();
    if (!::mkdtemp(c.data())) std::abort();
    carpeta = c;
    fs::create_directories(carpeta / "relieves");
    // Rising west to east, with 600 holes.
    std::string hgt;
    hgt.reserve(1201 * 1201 * 2);
    for (int r = 0; r < 1201; ++r)
      for (int col = 0; col < 1201; ++col) {
        // The void block is 20 rows by 30 columns, which gives the 600 holes. Elsewhere heights
        // run from 100 to 100 + 2400 + 400 = 2900, inside the signed 16-bit range.
        const int v = (r >= 500 && r < 520 && col >= 300 && col < 330) ? -32768 : 100 + col * 2 + r / 3;
        // High byte first, as .hgt stores its samples: a hole, -32768, becomes 0x8000 and is
        // written as 80 00.
        hgt += char(uint16_t(v) >> 8);
        hgt += char(uint16_t(v) & 0xFF);
      }
    const fs::path f = carpeta / "N41E002.hgt";
    {
      std::FILE* o = std::fopen(f.c_str(), "wb");
      std::fwrite(hgt.data(), 1, hgt.size(), o);
      std::fclose(o);
    }
    const fs::path zip = carpeta / "N41E002.hgt.zip";
    if (!Crea_Zip_Un_Fichero(zip.c_str(), "N41E002.hgt", f.c_str())) std::abort();
    std::string bytes;
    {
      std::FILE* i = std::fopen(zip.c_str(), "rb");
      char b[65536];
      size_t n;
      while ((n = std::fread(b, 1, sizeof b, i)) > 0) bytes.append(b, n);
      std::fclose(i);
    }
    s = std::make_unique<test::Servidor_HTTP>();
    // The address in this list ends in /srtm, the prefix of the zip's route below; the two have to
    // agree.
    s->Ruta("/dir_hgt100.dat", "VOID\r\n" + s->Base() + "/srtm");
    s->Ruta("/srtm/Eurasia/N41E002.hgt.zip", bytes);
    cfg = std::make_unique<TConfig>((carpeta / "gps.ini").c_str());
    config = cfg.get();
    config->Download_Server.Set_Valor(s->Base().c_str());
    config->Relieves.Set_Valor((carpeta / "relieves").c_str());
    Instala_Servicios_Descarga_Dem();
    TServiciosDescargaDem servicios = Servicios_Descarga_Dem();
    // Returning true without touching the name accepts the proposed one, with no window to wait
    // for.
    servicios.Dialogo_Guardar = [](int, TStringNomFitx&, const char*) { return true; };
    // The original repair is copied out before its slot is replaced, so the timed wrapper calls it
    // and not itself.
    auto repara = servicios.Repara_Dem;
    servicios.Repara_Dem = [this, repara](const char* fichero, double umbral) {
      const auto t0 = Reloj::now();
      repara(fichero, umbral);
      repara_s = std::chrono::duration<double>(Reloj::now() - t0).count();
    };
    Pon_Servicios_Descarga_Dem(servicios);
  }
  ~Entorno() {
    // The global pointer is cleared before the members, and with them the configuration it points
    // to, are destroyed.
    config = nullptr;
    std::error_code ec;
    fs::remove_all(carpeta, ec);
  }
};

// Takes a copy because it sorts. An even count gives the upper middle value: 1, 2, 3, 4 yields 3.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void Tile_Srtm(benchmark::State& state) {
  Entorno e;
  const fs::path peer = e.carpeta / "peer";
  fs::create_directories(peer);
  const std::string url = e.s->Url("/srtm/Eurasia/N41E002.hgt.zip");
  const bool con_peer = std::system("curl --version >/dev/null 2>&1 && unzip -v >/dev/null 2>&1") == 0;
  const std::string orden = "cd " + peer.string() + " && curl -s -o t.zip " + url + " && unzip -o -q t.zip";
  std::vector<double> total, repara, resto, t_peer, ratio;
  for (auto _ : state) {
    std::error_code ec;
    // The previous pass's tile is deleted, so the size check below cannot be met by an old file.
    fs::remove(e.carpeta / "relieves" / "N41E002.hgt", ec);
    TDescargador_Dem_HGT100 d;
    TStringNomFitx resultado;
    d.Fichero_Resultado = &resultado;
    // Both corners fall inside the one-degree cell N41E002, the only tile served.
    d.Zona = TRectCoord(TPuntoCoord(2.2, 41.6), TPuntoCoord(2.4, 41.8));
    DString error;
    const auto t0 = Reloj::now();
    const bool ok = d.Descarga(error);
    const double s = std::chrono::duration<double>(Reloj::now() - t0).count();
    // On failure file_size returns the largest uintmax_t, so a missing file fails this comparison
    // too.
    if (!ok || fs::file_size(resultado.Texto(), ec) != 1201u * 1201u * 2u) {
      state.SkipWithError(error.Es_Vacia() ? "no tile" : error.Texto());
      break;
    }
    total.push_back(s);
    repara.push_back(e.repara_s);
    // curl and unzip repair nothing, so the repair is taken out before comparing: 0.9 s with 0.3 s
    // of repair counts as 0.6 s.
    resto.push_back(s - e.repara_s);
    state.SetIterationTime(s);
    if (!con_peer) continue;
    const auto p0 = Reloj::now();
    if (std::system(orden.c_str()) != 0) continue;
    t_peer.push_back(std::chrono::duration<double>(Reloj::now() - p0).count());
    // Both times come from the same pass; a failed peer run adds neither a time nor a ratio.
    ratio.push_back(resto.back() / t_peer.back());
  }
  state.counters["total_s"] = Mediana(total);
  state.counters["repair_s"] = Mediana(repara);
  state.counters["fetch_unzip_s"] = Mediana(resto);
  state.counters["under_1_5_s"] = Mediana(total) < 1.5 ? 1 : 0;
  if (t_peer.empty()) return;
  state.counters["curl_unzip_s"] = Mediana(t_peer);
  state.counters["ratio"] = Mediana(ratio);
}
BENCHMARK(Tile_Srtm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
