#pragma once
// GPSBabel as the independent reader of the files the program writes: what it
// reads from a file, as its "unicsv" output, one row per point by column name.
// Tests skip when gpsbabel is not in PATH.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace gpsbabel {

inline bool Disponible() {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  const std::string p(path);
  size_t i = 0;
  while (i <= p.size()) {
    const size_t j = std::min(p.find(':', i), p.size());
    const std::string d = p.substr(i, j - i);
    if (!d.empty() && access((d + "/gpsbabel").c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

// One CSV line into fields (quotes removed).
inline std::vector<std::string> Campos_CSV(const std::string& l) {
  std::vector<std::string> r(1);
  bool comillas = false;
  for (char c : l) {
    if (c == '"') {
      comillas = !comillas;
    } else if (c == ',' && !comillas) {
      r.emplace_back();
    } else if (c != '\r') {
      r.back().push_back(c);
    }
  }
  return r;
}

struct Lectura {
  std::vector<std::string> columnas;
  std::vector<std::vector<std::string>> filas;
  std::string texto;  // the whole output, for failure messages
  std::string Valor(size_t fila, const char* columna) const {
    for (size_t i = 0; i < columnas.size(); ++i)
      if (columnas[i] == columna) return i < filas[fila].size() ? filas[fila][i] : "";
    return "<no " + std::string(columna) + ">";
  }
};

// opcion: "-w", "-r" or "-t"; formato: GPSBabel's name of the file's format.
inline Lectura Lee(const char* opcion, const char* formato, const std::string& fichero) {
  // Times in UTC whatever the machine's zone.
  const std::string orden = std::string("TZ=UTC gpsbabel ") + opcion + " -i " + formato + " -f '" + fichero +
                            "' -o unicsv -F - 2>&1";
  Lectura r;
  FILE* p = popen(orden.c_str(), "r");
  if (!p) return r;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) r.texto.append(b, n);
  pclose(p);
  size_t i = 0;
  while (i < r.texto.size()) {
    size_t j = r.texto.find('\n', i);
    if (j == std::string::npos) j = r.texto.size();
    const std::string l = r.texto.substr(i, j - i);
    i = j + 1;
    if (l.empty()) continue;
    if (r.columnas.empty())
      r.columnas = Campos_CSV(l);
    else
      r.filas.push_back(Campos_CSV(l));
  }
  return r;
}

}  // namespace gpsbabel
