#include "Trocea_linea.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "Plat_text.h"

namespace {

// A byte set as a table: the line is walked once whatever the set's size.
struct TConjunto {
  bool b[256] = {};
  explicit TConjunto(std::string_view s) {
    for (unsigned char c : s) b[c] = true;
  }
  bool operator()(char c) const { return b[static_cast<unsigned char>(c)]; }
};

void Anyade_Piezas(std::string_view columna, const TConjunto& sep, std::vector<std::string>& campos) {
  size_t i = 0;
  const size_t n = columna.size();
  while (i < n) {
    while (i < n && sep(columna[i])) ++i;
    const size_t inicio = i;
    while (i < n && !sep(columna[i])) ++i;
    if (i > inicio) campos.emplace_back(columna.substr(inicio, i - inicio));
  }
}

}  // namespace

void Trocea_Linea(std::string_view linea, std::vector<std::string>& campos, std::string_view primarios,
                  const char* secundarios) {
  campos.clear();
  const TConjunto prim(primarios);
  const TConjunto sec(secundarios ? std::string_view(secundarios) : std::string_view());
  const size_t n = linea.size();
  size_t inicio = 0;
  for (;;) {
    // A column that opens with a double quote (after blanks) runs to the quote
    // that closes it before a separator or the line's end, so spreadsheets'
    // quoted texts keep their separators; a quote that is never closed so,
    // or one inside a column (41°30'15"N), is an ordinary byte.
    size_t k = inicio;
    while (k < n && sec(linea[k])) ++k;
    size_t cierre = std::string_view::npos;
    if (k < n && linea[k] == '"')
      for (size_t j = k + 1; j < n; ++j) {
        if (linea[j] != '"') continue;
        if (j + 1 == n || prim(linea[j + 1])) {
          cierre = j + 1;
          break;
        }
        if (linea[j + 1] == '"') ++j;
      }
    if (cierre != std::string_view::npos) {
      campos.emplace_back(linea.substr(k, cierre - k));
      if (cierre >= n) break;
      inicio = cierre + 1;
      continue;
    }
    size_t i = inicio;
    while (i < n && !prim(linea[i])) ++i;
    const std::string_view columna = linea.substr(inicio, i - inicio);
    if (!secundarios || columna.empty())
      campos.emplace_back(columna);
    else
      Anyade_Piezas(columna, sec, campos);
    if (i >= n) break;
    inicio = i + 1;
  }
}

std::vector<std::string> Lineas_Texto(std::string_view texto, bool con_vacias) {
  std::vector<std::string> lineas;
  auto anyade = [&lineas](std::string_view l) {
    lineas.emplace_back(plat::Is_Valid_UTF8(l) ? std::string(l) : plat::Win1252_To_UTF8(l));
  };
  if (con_vacias) {
    size_t n = 0;
    for (char c : texto) n += c == '\n';
    if (n > 0) {
      size_t inicio = 0;
      for (size_t i = 0; i <= texto.size(); ++i) {
        if (i < texto.size() && texto[i] != '\n') continue;
        std::string l;
        l.reserve(i - inicio);
        for (char c : texto.substr(inicio, i - inicio))
          if (c != '\r') l.push_back(c);
        // A final line end closes the last line; it opens none.
        if (i == texto.size() && l.empty() && inicio == texto.size()) break;
        anyade(l);
        inicio = i + 1;
      }
      return lineas;
    }
  }
  size_t i = 0;
  while (i < texto.size()) {
    while (i < texto.size() && (texto[i] == '\r' || texto[i] == '\n')) ++i;
    const size_t inicio = i;
    while (i < texto.size() && texto[i] != '\r' && texto[i] != '\n') ++i;
    if (i > inicio) anyade(texto.substr(inicio, i - inicio));
  }
  return lineas;
}

bool Lee_Fichero_Texto(const char* fichero, std::string& texto) {
  texto.clear();
  if (!fichero || !*fichero) return false;
  std::ifstream f(fichero, std::ios::binary);
  if (!f) return false;
  texto.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}
