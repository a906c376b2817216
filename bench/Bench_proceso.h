#pragma once
// Time and peak memory of a piece of work run in a child process of its own,
// so that the peak is that work's and not the whole benchmark's, and of an
// outside program on the same input (the tool a user would otherwise use).
// The peak is the child's maximum resident set, which includes what the
// process image itself holds, as it does for the outside program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

struct TMedidaProceso {
  bool Ok = false;
  double Segundos = 0;
  double Pico_MiB = 0;
};

namespace bench_proceso {

inline TMedidaProceso Espera(pid_t pid, std::chrono::steady_clock::time_point t0) {
  TMedidaProceso m;
  int estado = 0;
  rusage uso{};
  if (::wait4(pid, &estado, 0, &uso) != pid) return m;
  m.Segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  m.Pico_MiB = double(uso.ru_maxrss) / 1024.0;  // kilobytes on Linux
  m.Ok = WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
  return m;
}

}  // namespace bench_proceso

// The work runs in a forked child; it reports failure by returning false.
inline TMedidaProceso Mide_En_Hijo(const std::function<bool()>& trabajo) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) ::_exit(trabajo() ? 0 : 1);
  return bench_proceso::Espera(pid, t0);
}

inline bool Hay_Programa(const char* nombre) {
  return std::system((std::string("command -v ") + nombre + " >/dev/null 2>&1").c_str()) == 0;
}

// An outside program with its arguments, its output thrown away.
inline TMedidaProceso Mide_Programa(const std::vector<std::string>& argumentos) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (FILE* nulo = std::freopen("/dev/null", "w", stdout)) (void)nulo;
    if (FILE* nulo = std::freopen("/dev/null", "w", stderr)) (void)nulo;
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return bench_proceso::Espera(pid, t0);
}

// Ours in a child each iteration; the outside program once, in the same run,
// beside it: ms and peak of both, and the ratios (ours / theirs).
inline void Compara_Con_Programa(benchmark::State& st, const char* prefijo,
                                 const std::function<bool()>& nuestro,
                                 const std::vector<std::string>& programa) {
  double suma = 0, pico = 0;
  for (auto _ : st) {
    const TMedidaProceso m = Mide_En_Hijo(nuestro);
    if (!m.Ok) {
      st.SkipWithError("the load failed");
      return;
    }
    st.SetIterationTime(m.Segundos);
    suma += m.Segundos;
    if (m.Pico_MiB > pico) pico = m.Pico_MiB;
  }
  const double nuestro_s = suma / double(st.iterations());
  st.counters["peak_MiB"] = pico;
  if (programa.empty() || !Hay_Programa(programa[0].c_str())) return;
  const TMedidaProceso otro = Mide_Programa(programa);
  if (!otro.Ok) return;
  const std::string p(prefijo);
  st.counters[p + "_s"] = otro.Segundos;
  st.counters[p + "_peak_MiB"] = otro.Pico_MiB;
  st.counters["ratio"] = nuestro_s / otro.Segundos;
  st.counters["peak_ratio"] = pico / otro.Pico_MiB;
}
