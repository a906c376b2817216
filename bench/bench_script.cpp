// The Vetrascript executor on seven small programs (a loop summing 1..100,000;
// naive fib(20) by recursion; a 10,000-character string built with "<<"; a
// nested loop of 300 x 300 comparisons; 20,000 calls of a user function;
// iterative fib(30) a hundred times; 20,000 numbers appended to a string with
// "<<"), run in process on the test host,
// beside the same programs in Lua (lua5.4) and Python (python3) in the same
// run: each peer times its own program (no process start-up counted) and the
// counters give both times and our time over theirs. A peer that is not
// installed is skipped (bench/run.sh installs lua5.4). Also: the loop at
// 100,000 and 200,000 passes and the appends of numbers at 20,000 and 200,000
// (the time must double, not quadruple) and the
// parse of a 1,000-line script. The program's own host on a real viewer: the
// same seven programs beside the same peers, 200,000 numbers appended to a
// text variable (aim: under 1 s), a script building a track of 10,000
// points, one property write per point
// (aim: under 1 s), the same with three writes per point and a recalculation
// (aim: under 1 s), and a 100 KB template of 50 blocks expanded into a file
// (aim: under 100 ms), each beside Python doing the same work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "Anfitrion_prueba.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Idc_senderix.h"
#include "Visor_senderix.h"
#include "Vetrascript.h"
#include "Vetrascript_html.h"
#include "Vol_gps.h"

namespace {

struct Programa {
  const char* nombre;
  const char* vetrascript;
  const char* variable;  // holds the result (a text: its length)
  const char* lua;
  const char* python;
};

// Parameters are the interpreter's variables, so fib leaves n as it found it
// and returns a number (a returned word would be read after the next call).
const Programa kProgramas[] = {
    {"Sum100k", "s = 0; for (i = 1; i <= 100000; i++) { s = s + i; };", "s",
     "local s = 0\nfor i = 1, 100000 do s = s + i end\nresultado = s",
     "s = 0\nfor i in range(1, 100001):\n    s = s + i\nresultado = s"},
    {"Fib20",
     "function fib(n) { if (n < 2) { return (n + 0); }; r = fib(n - 1) + fib(n - 1); n = n + 2; return (r + 0); };"
     " f = fib(20);",
     "f",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\nresultado = fib(20)",
     "def fib(n):\n    if n < 2:\n        return n\n    return fib(n - 1) + fib(n - 2)\nresultado = fib(20)"},
    {"String10k", "t = \"\"; for (i = 0; i < 10000; i++) { t << \"x\"; };", "t",
     "local t = \"\"\nfor i = 1, 10000 do t = t .. \"x\" end\nresultado = #t",
     "t = \"\"\nfor i in range(10000):\n    t += \"x\"\nresultado = len(t)"},
    {"Nested300", "c = 0; for (i = 0; i < 300; i++) { for (j = 0; j < 300; j++) { if (i < j) { c++; }; }; };", "c",
     "local c = 0\nfor i = 0, 299 do for j = 0, 299 do if i < j then c = c + 1 end end end\nresultado = c",
     "def f():\n    c = 0\n    for i in range(300):\n        for j in range(300):\n            if i < j:\n"
     "                c += 1\n    return c\nresultado = f()"},
    {"Call20k", "function inc(x) { return (x + 1); }; v = 0; for (i = 0; i < 20000; i++) { v = inc(v); };", "v",
     "local function inc(x) return x + 1 end\nlocal v = 0\nfor i = 1, 20000 do v = inc(v) end\nresultado = v",
     "def inc(x):\n    return x + 1\nv = 0\nfor i in range(20000):\n    v = inc(v)\nresultado = v"},
    {"FibIter30x100",
     "function fib(n) { a = 0; b = 1; for (j = 0; j < n; j++) { t = a + b; a = b; b = t; }; return (a + 0); };"
     " for (k = 0; k < 100; k++) { r = fib(30); };",
     "r",
     "local function fib(n) local a, b = 0, 1 for j = 1, n do a, b = b, a + b end return a end\n"
     "local r\nfor k = 1, 100 do r = fib(30) end\nresultado = r",
     "def fib(n):\n    a, b = 0, 1\n    for j in range(n):\n        a, b = b, a + b\n    return a\n"
     "for k in range(100):\n    r = fib(30)\nresultado = r"},
    {"Numbers20k", "s = \"\"; for (i = 0; i < 20000; i++) { s << i << \",\"; };", "s",
     "local s = \"\"\nfor i = 0, 19999 do s = s .. i .. \",\" end\nresultado = #s",
     "def f():\n    s = \"\"\n    for i in range(20000):\n        s += str(i) + \",\"\n    return s\n"
     "resultado = len(f())"},
};

bool Hay(const char* programa) {
  return std::system((std::string("command -v ") + programa + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Carpeta() {
  static const std::string c = [] {
    std::string p = (std::filesystem::temp_directory_path() / "senderix-bench-script-XXXXXX").string();
    if (!::mkdtemp(p.data())) std::abort();
    return p;
  }();
  return c;
}

// Runs the peer on its program, wrapped to time itself; the seconds it took
// (negative when the peer is missing or fails) and its printed result.
double Corre_Peer(const char* interprete, const std::string& cuerpo, bool lua, std::string& resultado) {
  if (!Hay(interprete)) return -1;
  const std::string fuente = Carpeta() + (lua ? "/p.lua" : "/p.py");
  const std::string salida = Carpeta() + "/salida.txt";
  {
    std::ofstream f(fuente, std::ios::binary);
    if (lua)
      f << "local t0 = os.clock()\n" << cuerpo << "\nio.write(string.format('%.9f %s', os.clock() - t0, tostring(resultado)))\n";
    else
      f << "import time\nt0 = time.perf_counter()\n" << cuerpo
        << "\nprint('%.9f %s' % (time.perf_counter() - t0, resultado), end='')\n";
  }
  if (std::system((std::string(interprete) + " " + fuente + " > " + salida + " 2>/dev/null").c_str()) != 0) return -1;
  std::ifstream f(salida);
  double s = -1;
  f >> s >> resultado;
  return s;
}

// Our mean time per run beside each peer's, run once each after our
// iterations, on the same core.
void Anota_Peers(benchmark::State& state, const Programa& p, double propio, const std::string& nuestro) {
  state.counters["ours_s"] = propio;
  state.SetLabel("result " + nuestro);
  std::string r;
  for (const auto& [interprete, lua, clave] :
       {std::tuple{"lua5.4", true, "lua"}, std::tuple{"python3", false, "python"}}) {
    const double s = Corre_Peer(interprete, lua ? p.lua : p.python, lua, r);
    if (s < 0) continue;
    state.counters[std::string(clave) + "_s"] = s;
    state.counters[std::string(clave) + "_result"] = std::atof(r.c_str());
    state.counters[std::string("ratio_") + clave] = propio / s;
  }
}

void Programa_Pequeno(benchmark::State& state, const Programa& p) {
  const DString texto(p.vetrascript);
  std::string nuestro;
  double total = 0;
  for (auto _ : state) {
    TAnfitrionPrueba h;
    DString error;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = h.Ejecuta(texto, error);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(segundos);
    total += segundos;
    if (!ok) {
      state.SkipWithError(error.Texto());
      return;
    }
    nuestro = h.Valor(p.variable);
    if (std::string(p.variable) == "t" || (std::string(p.variable) == "s" && nuestro.find(',') != std::string::npos))
      nuestro = std::to_string(nuestro.size());
  }
  Anota_Peers(state, p, total / double(state.iterations()), nuestro);
}

// Each program runs three times; ratio_lua and ratio_python are our mean time
// over the peer's.
void Registra() {
  for (const auto& p : kProgramas)
    benchmark::RegisterBenchmark(p.nombre, [&p](benchmark::State& s) { Programa_Pequeno(s, p); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

// The loop at two sizes: the time must grow linearly.
void Lazo(benchmark::State& state) {
  const std::string texto = "s = 0; for (i = 1; i <= " + std::to_string(state.range(0)) + "; i++) { s = s + i; };";
  for (auto _ : state) {
    TAnfitrionPrueba h;
    DString error;
    if (!h.Ejecuta(DString(std::string_view(texto)), error)) state.SkipWithError(error.Texto());
  }
}
BENCHMARK(Lazo)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Numbers appended to a string at two sizes: the time must grow linearly
// (aim: 20,000 under 20 ms, 200,000 under 200 ms).
void Anade_Numeros(benchmark::State& state) {
  const std::string texto =
      "s = \"\"; for (i = 0; i < " + std::to_string(state.range(0)) + "; i++) { s << i << \",\"; };";
  size_t bytes = 0;
  for (auto _ : state) {
    TAnfitrionPrueba h;
    DString error;
    if (!h.Ejecuta(DString(std::string_view(texto)), error)) state.SkipWithError(error.Texto());
    bytes = h.Valor("s").size();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(Anade_Numeros)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1,000-line script with every statement form, parsed.
void Analiza_Mil_Lineas(benchmark::State& state) {
  std::string texto;
  for (int i = 0; i < 200; ++i) {
    texto += "// line group " + std::to_string(i) + "\n";
    texto += "x" + std::to_string(i) + " = (a + b * " + std::to_string(i) + ") / 2.5 - f(c, \"text\", d.e[3]);\n";
    texto += "if (x" + std::to_string(i) + " >= 10 && y != 2) { z = z + 1; } else { s << \"n\" << i; };\n";
    texto += "for (k = 0; k < 10; k++) { t = t + k; };\n";
    texto += "function g" + std::to_string(i) + "(p, q) { return (p * q); };\n";
  }
  const DString d{std::string_view(texto)};
  for (auto _ : state) {
    TTokenCS raiz;
    Analiza_Script(d, raiz);
    benchmark::DoNotOptimize(raiz.Num_Hijos());
  }
  state.counters["lines"] = 1000;
}
BENCHMARK(Analiza_Mil_Lineas)->Unit(benchmark::kMillisecond);

// A viewer with nothing to paint on, and the configuration it reads.
class Visor_Banco : public TVisor_Senderix {
 public:
  explicit Visor_Banco(IDC_Senderix* dc) : TVisor_Senderix(dc) {}
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
};

struct Entorno_Visor {
  TConfig cfg{(Carpeta() + "/gps.ini").c_str()};
  IDC_Senderix dc;
  std::unique_ptr<Visor_Banco> visor;
  Entorno_Visor() {
    config = &cfg;
    TConfigVisor::Crea(config);
    dc.Pon_Rect(TRectIG(0, 0, 800, 600));
    visor = std::make_unique<Visor_Banco>(&dc);
  }
  ~Entorno_Visor() {
    visor.reset();
    TConfigVisor::Crea(nullptr);
    config = nullptr;
  }
};

void Peer_Python(benchmark::State& state, const std::string& cuerpo, double propio) {
  std::string r;
  const double s = Corre_Peer("python3", cuerpo, false, r);
  if (s < 0) return;
  state.counters["python_s"] = s;
  state.counters["ratio_python"] = propio / s;
}

// Runs a script on a viewer of its own, `tras` reading what each run left;
// the mean time a run takes (0 when the script fails).
template <class F>
double Corre_En_Visor(benchmark::State& state, const DString& texto, F tras) {
  Entorno_Visor e;
  double total = 0;
  for (auto _ : state) {
    TVetraScript s;
    s.Visor = e.visor.get();
    DString error;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = s.Ejecuta(texto, error);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(segundos);
    total += segundos;
    if (!ok) {
      state.SkipWithError(error.Texto());
      return 0;
    }
    tras(s, e);
  }
  const double propio = total / double(state.iterations());
  state.counters["ours_s"] = propio;
  return propio;
}

// A script that builds a track: the points of the last track in "points".
double Corre_Script_Track(benchmark::State& state, const DString& texto) {
  int puntos = 0;
  const double propio = Corre_En_Visor(state, texto, [&](TVetraScript&, Entorno_Visor& e) {
    puntos = e.visor->Vuelos.Track(e.visor->Vuelos.Num_Tracks() - 1).Num_Puntos();
    e.visor->Vuelos.Vacia();
  });
  state.counters["points"] = puntos;
  return propio;
}

// A track of 10,000 points made through the host: a new point and a written
// coordinate per pass.
void Host_Track_10k(benchmark::State& state) {
  const double propio = Corre_Script_Track(
      state, DString("t = Senderix.CreateTrack(); c = Senderix.new(\"TCoord\"); c.lon = 2; "
                     "for (i = 0; i < 10000; i++) { p = t.CreateNewTrackPoint(); c.lat = 41 + i / 100000; "
                     "p.Coord = c; };"));
  if (propio <= 0) return;
  Peer_Python(state,
              "class P:\n    pass\nt = []\nfor i in range(10000):\n    p = P()\n    p.lon = 2\n"
              "    p.lat = 41 + i / 100000\n    t.append(p)\nresultado = len(t)",
              propio);
}
BENCHMARK(Host_Track_10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 200,000 numbers appended to a text variable of the program's own host (aim:
// under 1 s).
void Host_Appends_200k(benchmark::State& state) {
  const DString texto("s = \"\"; for (i = 0; i < 200000; i++) { s << i << \",\"; };");
  const double propio = Corre_En_Visor(state, texto, [&](TVetraScript& s, Entorno_Visor&) {
    auto* v = dynamic_cast<TVarVetra*>(s.Valor_Variable(DString("s")));
    state.counters["bytes"] = v ? v->Texto.Longitud() : -1;
  });
  if (propio <= 0) return;
  state.counters["under_1s"] = propio < 1.0 ? 1 : 0;
  // In a function: at module level the string is shared with the globals and
  // every += copies it.
  Peer_Python(state,
              "def f():\n    s = \"\"\n    for i in range(200000):\n        s += str(i) + \",\"\n    return s\n"
              "resultado = len(f())",
              propio);
}
BENCHMARK(Host_Appends_200k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The seven small programs through the program's own host (its variables
// bound to each name once a run), beside the same peers.
void Programa_En_Host(benchmark::State& state, const Programa& p) {
  std::string nuestro;
  const double propio = Corre_En_Visor(state, DString(p.vetrascript), [&](TVetraScript& s, Entorno_Visor&) {
    auto* v = dynamic_cast<TVarVetra*>(s.Valor_Variable(DString(p.variable)));
    if (!v) nuestro = "?";
    else if (v->Tipo_Valor == TVarVetra::Tipo_Texto) nuestro = std::to_string(v->Texto.Longitud());
    else nuestro = std::to_string(v->Numero);
  });
  if (propio > 0) Anota_Peers(state, p, propio, nuestro);
}

// The same through the point's own methods and properties: a new point, its
// longitude, latitude and altitude written one by one, then the track's
// figures recalculated once (aim: under 1 s). Scripts have no property for a
// point's time, so only positions are written.
void Host_Track_10k_Recalculate(benchmark::State& state) {
  const double propio = Corre_Script_Track(
      state, DString("t = Senderix.CreateTrack(); "
                     "for (i = 0; i < 10000; i++) { p = t.CreateNewTrackPoint(); p.Coord.lon = 2 + i / 100000; "
                     "p.Coord.lat = 41 + i / 100000; p.Coord.alt = 1000 + i / 10; }; t.Recalculate();"));
  if (propio <= 0) return;
  state.counters["under_1s"] = propio < 1.0 ? 1 : 0;
  Peer_Python(state,
              "import math\nclass P:\n    pass\nt = []\nfor i in range(10000):\n    p = P()\n"
              "    p.lon = 2 + i / 100000\n    p.lat = 41 + i / 100000\n    p.alt = 1000 + i / 10\n"
              "    t.append(p)\nd = 0\nfor a, b in zip(t, t[1:]):\n"
              "    d += math.hypot(b.lon - a.lon, b.lat - a.lat)\nresultado = len(t)",
              propio);
}
BENCHMARK(Host_Track_10k_Recalculate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A 100 KB page with 50 blocks, each echoing a counter kept across blocks.
void Plantilla_100KB(benchmark::State& state) {
  const std::string relleno(2000, 'x');
  std::string pagina = "<html><body>\n";
  for (int i = 0; i < 50; ++i)
    pagina += "<p>" + relleno + "</p><@@@[ n = n + 1; s = \"block \"; s << n; VetraScript.Echo(s); ]@@@>\n";
  pagina += "</body></html>\n";
  const std::string entrada = Carpeta() + "/p.hsxs", salida = Carpeta() + "/p.html";
  std::ofstream(entrada, std::ios::binary) << pagina;
  double total = 0;
  for (auto _ : state) {
    TVetraScriptHtml h;
    DString error;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = h.Expande_Plantilla(entrada.c_str(), "n = 0;", salida.c_str(), error);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(segundos);
    total += segundos;
    if (!ok) {
      state.SkipWithError(error.Texto());
      return;
    }
  }
  const double propio = total / double(state.iterations());
  state.counters["ours_s"] = propio;
  state.counters["bytes"] = double(pagina.size());
  Peer_Python(state,
              "import re\ntexto = open('" + entrada + "').read()\nn = [0]\n"
              "def bloque(m):\n    n[0] += 1\n    return 'block %d' % n[0]\n"
              "texto = re.sub(r'<@@@\\[(.*?)\\]@@@>', bloque, texto, flags=re.S)\n"
              "open('" + salida + "2', 'w').write(texto)\nresultado = n[0]",
              propio);
}
BENCHMARK(Plantilla_100KB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  Registra();
  for (const auto& p : kProgramas)
    benchmark::RegisterBenchmark((std::string("Host_") + p.nombre).c_str(),
                                 [&p](benchmark::State& s) { Programa_En_Host(s, p); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(Carpeta(), ec);
  return 0;
}
