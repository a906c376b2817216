// The web client on loopback: a 100 MB download to a file through
// Descarga_URL and through the socket road, beside Debian's curl -o of the
// same URL in the same run; how long a cancel from another thread takes to
// end a transfer; and MLP frames of 72 records built per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Parser_mlp2.h"
#include "Servidor_http.h"

namespace {

constexpr size_t kTamano = 100u << 20;
using Reloj = std::chrono::steady_clock;

test::Servidor_HTTP& Servidor() {
  static std::unique_ptr<test::Servidor_HTTP> s;
  if (!s) {
    s = std::make_unique<test::Servidor_HTTP>();
    auto cuerpo = std::make_shared<std::string>(kTamano, 'x');
    for (size_t i = 0; i < kTamano; i += 4096) (*cuerpo)[i] = char(i >> 12);
    s->Ruta("/grande", [cuerpo](const test::Peticion_HTTP&) {
      test::Respuesta_HTTP r;
      r.cuerpo = *cuerpo;
      return r;
    });
    test::Respuesta_HTTP lento;
    lento.cuerpo = std::string(1 << 20, 'y');
    lento.trozo = 1000;
    lento.pausa_ms = 20;
    s->Ruta("/lento", lento);
  }
  return *s;
}

std::string Destino() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_internet_" + std::to_string(::getpid()) + ".bin";
}

void Comprueba(bool ok, const std::string& f, benchmark::State& state, const DString& error) {
  std::error_code ec;
  if (!ok || std::filesystem::file_size(f, ec) != kTamano) state.SkipWithError(error.Texto());
  std::filesystem::remove(f, ec);
}

// Both roads and curl -o in turn, each turn a triple that meets the same load
// of the machine: the time of either alone swings by half on a shared
// machine, the ratio within a turn much less. The median turn's ratios are
// reported (ours over curl's time), and each one's median MB/s.
void Descarga_URL_Contra_Curl(benchmark::State& state) {
  const bool con_curl = std::system("curl --version >/dev/null 2>&1") == 0;
  const std::string url = Servidor().Url("/grande"), f = Destino();
  const std::string orden = "curl -s -o " + f + " " + url;
  TInternetQOR libcurl, socket;
  socket.Usa_Socket = true;
  auto mide = [&](TInternetQOR* q) {
    const auto t0 = Reloj::now();
    DString error;
    TMonitorProc m;
    const bool ok = q ? q->Descarga_URL(url.c_str(), f.c_str(), error, &m) : std::system(orden.c_str()) == 0;
    const double s = std::chrono::duration<double>(Reloj::now() - t0).count();
    Comprueba(ok, f, state, q ? error : DString("curl failed"));
    return s;
  };
  std::vector<double> t_libcurl, t_socket, t_curl, r_libcurl, r_socket;
  for (auto _ : state) {
    t_libcurl.push_back(mide(&libcurl));
    t_socket.push_back(mide(&socket));
    state.SetIterationTime(t_libcurl.back());
    if (!con_curl) continue;
    t_curl.push_back(mide(nullptr));
    r_libcurl.push_back(t_libcurl.back() / t_curl.back());
    r_socket.push_back(t_socket.back() / t_curl.back());
  }
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double mb = double(kTamano) / 1e6;
  state.counters["MB_per_s"] = mb / mediana(t_libcurl);
  state.counters["socket_MB_per_s"] = mb / mediana(t_socket);
  if (t_curl.empty()) return;
  state.counters["curl_MB_per_s"] = mb / mediana(t_curl);
  state.counters["ratio"] = mediana(r_libcurl);
  state.counters["socket_ratio"] = mediana(r_socket);
}
BENCHMARK(Descarga_URL_Contra_Curl)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// From Cancela on another thread to the end of Descarga_URL.
void Cancelacion(benchmark::State& state) {
  const std::string url = Servidor().Url("/lento"), f = Destino();
  TInternetQOR q;
  double peor_ms = 0;
  for (auto _ : state) {
    TMonitorProc m;
    Reloj::time_point cancelado;
    std::thread t([&] {
      while (m.Posicion.load() < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      cancelado = Reloj::now();
      m.Cancela();
    });
    DString error;
    const bool ok = q.Descarga_URL(url.c_str(), f.c_str(), error, &m);
    const auto fin = Reloj::now();
    t.join();
    if (ok) state.SkipWithError("not cancelled");
    const double ms = std::chrono::duration<double, std::milli>(fin - cancelado).count();
    peor_ms = std::max(peor_ms, ms);
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["worst_ms"] = peor_ms;
}
BENCHMARK(Cancelacion)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void Tramas_MLP(benchmark::State& state) {
  std::vector<TPuntoMLP> p(72);
  for (size_t i = 0; i < p.size(); ++i) {
    p[i].tiempo = uint32_t(300000000 + i);
    p[i].latitud = A_Cienmilesimas(41.1 + double(i) * 1e-4);
    p[i].longitud = A_Cienmilesimas(2.1 - double(i) * 1e-4);
    p[i].altitud = int16_t(i);
  }
  std::vector<uint8_t> trama;
  DString error;
  int l = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      genera_trama_MLP(p.data(), 72, 1234, trama, l, 2, error);
      benchmark::DoNotOptimize(trama.data());
    }
  }
  state.counters["records_per_s"] =
      benchmark::Counter(double(state.iterations()) * 10000.0 * 72.0, benchmark::Counter::kIsRate);
}
BENCHMARK(Tramas_MLP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
