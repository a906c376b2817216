// A port-interface round trip: SenderixPort_ExecCommand against the program's
// server, which posts the command to a recording window and acknowledges it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Plat_messages.h"
#include "Senderix_port.h"
#include "Thread_senderix_api.h"

namespace {

// The window side of the round trip: it only counts what it is handed, so the cost measured is the
// port and server, not the handling of a message.
struct Ventana : plat::Receiver {
  int64_t recibidos = 0;
  void Receive(plat::Message&) override { ++recibidos; }
};

void BM_ExecCommand(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX inside the string itself, so both variables below get the
  // final path, before the server starts.
  if (!::mkdtemp(dir.data())) std::abort();
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  plat::Set_Main_Thread();
  Ventana v;
  const plat::Handle h = plat::Register_Receiver(&v);
  {
    // This inner scope destroys the server before the last pump and the unregistering, so the
    // handle stays registered for as long as the server exists.
    TThreadVetraAPI servidor;
    if (!servidor.Start(h)) std::abort();
    int i = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(SenderixPort_ExecCommand(1001));
      // Posted messages are drained once every 256 commands, which bounds the queue without paying
      // for a pump on each call.
      if (++i % 256 == 0) plat::Pump_Messages();
    }
  }
  plat::Pump_Messages();
  plat::Unregister_Receiver(h);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExecCommand)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
