// The live-position thread against a simulated 10 Hz receiver on a
// pseudo-terminal: every fix must reach the fleet within 20 ms of its
// sentence's last byte (line reads return at the line end), and stopping the
// thread in the middle of a query must return within the line reader's 2 s.
// Reports the worst and mean delay and the stop time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_nmea.h"
#include "Registro_formatos.h"
#include "Thread_tiempo_real.h"

namespace {

using Reloj = std::chrono::steady_clock;

std::string GGA(int i) {
  static const long inicio = long(std::time(nullptr)) % 86400;
  const long t = (inicio + i / 10) % 86400;
  char cuerpo[160];
  std::snprintf(cuerpo, sizeof cuerpo, "GPGGA,%02ld%02ld%02ld.%02d,4130.%04d,N,00200.000,E,1,08,1.0,300.0,M,50.0,M,,",
                t / 3600, t / 60 % 60, t % 60, (i % 10) * 10, i % 10000);
  return kit::Linea_NMEA(cuerpo);
}

// The viewer's sink: the time of each "data changed" notice.
class Sumidero : public TEventoGPS {
 public:
  void Notifica(int mensaje, int wparam, int) override {
    if (mensaje != MSG_TIEMPO_REAL || wparam != 4) return;
    std::lock_guard l(m);
    avisos.push_back(Reloj::now());
  }
  bool Notifica_Sin_Repetir(int mensaje, int wparam, int lparam) override {
    Notifica(mensaje, wparam, lparam);
    return true;
  }
  std::mutex m;
  std::vector<Reloj::time_point> avisos;
};

void BM_Receptor10Hz(benchmark::State& state) {
  const int segundos = int(state.range(0));
  const int fijos = segundos * 10;
  Carga_WGS84();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "senderix-bench-tiempo-real";
  std::filesystem::create_directories(dir / "sys/class/tty");
  std::filesystem::create_directories(dir / "dev");
  puertos_com::Pon_Raices((dir / "sys").c_str(), (dir / "dev").c_str());
  TConfig cfg((dir / "gps.ini").c_str());
  config = &cfg;
  config->Voice_Message_GPS_Connect.Set_Valor(false);
  Registra_Formatos_GPS();
  Registra_Protocolos_NMEA();
  Lista_Protocolos().Rellena();
  TConfigPuerto p;
  p.Puerto = 2;
  p.Nombre_Protocolo = "NMEA";
  config->Puertos.Pon_Puerto(0, p);

  double peor_ms = 0, media_ms = 0, parada_ms = 0;
  int entregados = 0;
  for (auto _ : state) {
    kit::TPty pty;
    pty.Entra_Como_COM(2);
    kit::TDispositivoSimulado gps(pty);
    std::vector<Reloj::time_point> escritos(size_t(fijos) + 1);
    std::atomic<bool> escrito_todo{false};
    gps.Envia(GGA(0));  // the detection reads this one
    for (int i = 1; i <= fijos; ++i)
      gps.Silencio(100).Paso([&escritos, &escrito_todo, i, fijos](kit::TDispositivoSimulado& d) {
        d.Escribe(GGA(i));
        escritos[size_t(i)] = Reloj::now();
        if (i == fijos) escrito_todo = true;
      });
    gps.Silencio(3000);  // silent: the last query waits when the stop comes
    Sumidero sumidero;
    TControlFlota flota(nullptr);
    TThreadTiempoReal hilo(0, &flota);
    gps.Arranca();
    hilo.Inicia(&sumidero);
    const auto fin = Reloj::now() + std::chrono::seconds(segundos + 5);
    while (Reloj::now() < fin && !escrito_todo)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto t0 = Reloj::now();
    hilo.Parate();
    parada_ms = std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
    gps.Termina();
    // Each sentence's notice is the first one after it was written.
    std::lock_guard l(sumidero.m);
    double suma = 0;
    entregados = 0;
    size_t k = 0;
    for (int i = 1; i <= fijos; ++i) {
      while (k < sumidero.avisos.size() && sumidero.avisos[k] < escritos[size_t(i)]) ++k;
      if (k == sumidero.avisos.size()) break;
      const double ms = std::chrono::duration<double, std::milli>(sumidero.avisos[k] - escritos[size_t(i)]).count();
      peor_ms = std::max(peor_ms, ms);
      suma += ms;
      ++entregados;
    }
    media_ms = entregados ? suma / entregados : 0;
  }
  state.counters["fixes"] = fijos;
  state.counters["delivered"] = entregados;
  state.counters["worst_ms"] = peor_ms;
  state.counters["mean_ms"] = media_ms;
  state.counters["stop_ms"] = parada_ms;
  config = nullptr;
  puertos_com::Pon_Raices(nullptr, nullptr);
}
BENCHMARK(BM_Receptor10Hz)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
