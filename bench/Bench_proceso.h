#pragma once
// Time and peak memory of a piece of work run in a child process of its own,
// so that the peak is that work's and not the whole benchmark's, and of an
// outside program on the same input (the tool a user would otherwise use).
// The peak is the child's maximum resident set, which includes what the
// process image itself holds, as it does for the outside program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// This benchmark's own executable, for the children that rerun it.
inline std::string Ejecutable_Propio(const char* argv0) {
  char propio[4096];
  const ssize_t n = ::readlink("/proc/self/exe", propio, sizeof propio - 1);
  return n > 0 ? std::string(propio, size_t(n)) : std::string(argv0);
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

// Ours each iteration (`mide_nuestro` runs it and measures it) and, where
// installed, the outside program right after it on the same input: ms and
// peak of both, and the ratios (ours / theirs). Each ratio is taken within
// its pair, whose two runs meet the same load of the machine, and the median
// pair's is reported: on a shared machine the time of either side alone
// swings by a fifth from run to run.
inline void Compara_Medidas_Con_Programa(benchmark::State& st, const char* prefijo,
                                         const std::function<TMedidaProceso()>& mide_nuestro,
                                         const std::vector<std::string>& programa) {
  const bool con_otro = !programa.empty() && Hay_Programa(programa[0].c_str());
  std::vector<double> nuestros, otros, razones;
  double pico = 0, pico_otro = 0;
  for (auto _ : st) {
    const TMedidaProceso m = mide_nuestro();
    if (!m.Ok) {
      st.SkipWithError("the load failed");
      return;
    }
    st.SetIterationTime(m.Segundos);
    nuestros.push_back(m.Segundos);
    pico = std::max(pico, m.Pico_MiB);
    if (!con_otro) continue;
    const TMedidaProceso o = Mide_Programa(programa);
    if (!o.Ok) continue;
    otros.push_back(o.Segundos);
    razones.push_back(m.Segundos / o.Segundos);
    pico_otro = std::max(pico_otro, o.Pico_MiB);
  }
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  st.counters["peak_MiB"] = pico;
  st.counters["median_s"] = mediana(nuestros);
  if (razones.empty()) return;
  const std::string p(prefijo);
  st.counters[p + "_s"] = mediana(otros);
  st.counters[p + "_peak_MiB"] = pico_otro;
  st.counters["ratio"] = mediana(razones);
  st.counters["peak_ratio"] = pico / pico_otro;
}

// Ours in a forked child each iteration: the work alone, the process's start
// and the libraries it loads left out.
inline void Compara_Con_Programa(benchmark::State& st, const char* prefijo,
                                 const std::function<bool()>& nuestro,
                                 const std::vector<std::string>& programa) {
  Compara_Medidas_Con_Programa(st, prefijo, [&] { return Mide_En_Hijo(nuestro); }, programa);
}

// Ours as a whole process of its own (a command line, usually this executable
// run as a child), started as the outside program is: the loading of its
// libraries and every page they touch count, as they count for the other.
inline void Compara_Proceso_Con_Programa(benchmark::State& st, const char* prefijo,
                                         const std::vector<std::string>& nuestro,
                                         const std::vector<std::string>& programa) {
  Compara_Medidas_Con_Programa(st, prefijo, [&] { return Mide_Programa(nuestro); }, programa);
}
