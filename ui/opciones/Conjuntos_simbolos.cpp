/*
 * Turns a symbol set's index into its list name and folder, composes its path, and works back from
 * a configured path to the index. Conjunto_En_Uso builds each candidate with Ruta_Conjunto and
 * compares it after Normaliza, so separators do not matter but letter case does.
 */
#include "Conjuntos_simbolos.h"

#include <string>

namespace simbolos {

namespace {

struct TConjunto {
  const char* Nombre;
  const char* Carpeta;
};

constexpr TConjunto conjuntos[Num_Conjuntos] = {
    {"Garmin Symbols", "garmin"},
    {"MLR Symbols", "mlr"},
    {"FishingPlot Symbols", "nautical"},
    {"Magellan", "magellan"},
};

bool Es_Separador(char c) { return c == '/' || c == '\\'; }

// Both separators as '/', without a trailing one.
std::string Normaliza(const char* ruta) {
  std::string r(ruta ? ruta : "");
  for (char& c : r)
    if (c == '\\') c = '/';
  // One trailing slash goes, "a/mlr/" giving "a/mlr"; a lone "/" stays.
  if (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

}  // namespace

const char* Nombre_Conjunto(int indice) {
  return indice >= 0 && indice < Num_Conjuntos ? conjuntos[indice].Nombre : "";
}

const char* Carpeta_Conjunto(int indice) {
  return indice >= 0 && indice < Num_Conjuntos ? conjuntos[indice].Carpeta : "";
}

DString Ruta_Conjunto(const char* carpeta_sets, int indice) {
  std::string r(carpeta_sets ? carpeta_sets : "");
  // An empty sets folder still gets the separator, so index 0 gives "/garmin".
  if (r.empty() || !Es_Separador(r.back())) r += '/';
  r += Carpeta_Conjunto(indice);
  return DString(r.c_str());
}

int Conjunto_En_Uso(const char* carpeta_sets, const char* en_uso) {
  const std::string usado = Normaliza(en_uso);
  // Every candidate is tried, the last match winning, as the list is filled.
  int elegido = -1;
  for (int i = 0; i < Num_Conjuntos; ++i)
    if (Normaliza(Ruta_Conjunto(carpeta_sets, i).Texto()) == usado) elegido = i;
  return elegido;
}

}  // namespace simbolos
