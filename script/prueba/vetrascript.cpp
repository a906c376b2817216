// Runs a Vetrascript file on the test host and prints its variables, or with
// -t prints the file's parse tree.
//   vetrascript [-t] file.sxs
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Anfitrion_prueba.h"
#include "Vectorq.h"

// The exit code is 0 when the run or the tree succeeds, 1 when the script fails, and 2 for a wrong
// command line or a file that cannot be opened.
int main(int argc, char** argv) {
  bool arbol = false;
  const char* fichero = nullptr;
  int ficheros = 0;
  for (int i = 1; i < argc; ++i) {
    // Anything but -t counts as a file, so a mistyped option next to a file name makes two and
    // ends in the usage line.
    if (std::strcmp(argv[i], "-t") == 0) arbol = true;
    else fichero = argv[i], ++ficheros;
  }
  if (ficheros != 1) {
    std::fprintf(stderr, "usage: vetrascript [-t] file.sxs\n");
    return 2;
  }
  std::ifstream f(fichero, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "vetrascript: cannot open %s\n", fichero);
    return 2;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  const DString texto(std::string_view(ss.str()));
  if (arbol) {
    TTokenCS raiz;
    try {
      Analiza_Script(texto, raiz);
    } catch (const TXErrorScript& e) {
      std::fprintf(stderr, "error: %s\n", e.Mensaje.Texto());
      return 1;
    } catch (const TXErrorVectoresDG& e) {
      std::fprintf(stderr, "error: container error %d\n", int(e.Codigo));
      return 1;
    }
    std::printf("%s\n", TTokenCS::Texto_Arbol(raiz).Texto());
    return 0;
  }
  TAnfitrionPrueba anfitrion;
  DString error;
  const bool ok = anfitrion.Ejecuta(texto, error);
  // Printed before ok is tested, so a script that fails still shows its listing and output.
  std::fputs(anfitrion.Listado().c_str(), stdout);
  if (!anfitrion.Texto_Salida.Es_Vacia()) std::printf("%s\n", anfitrion.Texto_Salida.Texto());
  // Flushing first keeps the listing ahead of the error text when both streams share a terminal.
  std::fflush(stdout);
  if (!ok) {
    std::fprintf(stderr, "error: %s\n", error.Texto());
    return 1;
  }
  return 0;
}
