/*
 * Finds the parameter line of a projection in two steps: a row of project.dat gives the name of a
 * table, and that table is then searched for the same projection name. Each lookup reads its files
 * whole and splits them into lines again; nothing is kept between calls.
 */
#include "Proy_ecw.h"

#include <string>
#include <vector>

#include "Fichero_qor.h"
#include "Nom_fitx.h"

namespace {

TStringNomFitx Fichero_ECW(const char* nombre) {
  TStringNomFitx f(nombre);
  f.Pon_Directorio_Programa();
  f.Aplica_Ruta_Relativa("projections/ecw");
  return f;
}

bool Lee_Lineas(const TStringNomFitx& nombre, std::vector<std::string>& lineas) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO)) return false;
  DString todo;
  bool ok = f.Lee_Todo(todo);
  // Closed before the result is tested, so a failed read closes the file too.
  f.Cierra();
  if (!ok) return false;
  std::string t(todo.Texto() ? todo.Texto() : "");
  size_t i = 0;
  // Either CR or LF ends a line and empty pieces are dropped, so a CRLF pair makes no blank line
  // and a last line without an ending still counts.
  while (i <= t.size()) {
    size_t fin = t.find_first_of("\r\n", i);
    if (fin == std::string::npos) fin = t.size();
    if (fin > i) lineas.push_back(t.substr(i, fin - i));
    i = fin + 1;
  }
  return true;
}

std::string Recorta(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The name of a line: up to its first comma, blanks removed.
std::string Nombre_Linea(const std::string& linea) { return Recorta(linea.substr(0, linea.find(','))); }

// The fields at commas, empty ones skipped.
std::vector<std::string> Campos(const std::string& linea) {
  // Since empty fields are skipped, "A,,B" gives A and B. Fields keep their blanks, unlike names.
  std::vector<std::string> c;
  size_t i = 0;
  while (i <= linea.size()) {
    size_t fin = linea.find(',', i);
    if (fin == std::string::npos) fin = linea.size();
    if (fin > i) c.push_back(linea.substr(i, fin - i));
    i = fin + 1;
  }
  return c;
}

}  // namespace

bool Busca_Proyeccion_ECW(const char* nombre, DString& error, DString& tipo, DString& parametros) {
  std::vector<std::string> lineas;
  if (!Lee_Lineas(Fichero_ECW("project.dat"), lineas)) {
    error = "File project.dat not found";
    return false;
  }
  const std::string buscado = nombre ? nombre : "";
  for (const std::string& l : lineas) {
    if (Nombre_Linea(l) != buscado) continue;
    std::vector<std::string> c = Campos(l);
    // A matching row without a table name is passed over, and a later row of that name may still
    // serve.
    if (c.size() < 2) continue;
    DString linea;
    // The line goes to a local first, so the caller's strings change only on success. The first
    // usable row decides: if its table fails, the search ends with that error.
    if (!Busca_Parametros_Proyeccion_ECW(buscado.c_str(), c[1].c_str(), linea, error)) return false;
    tipo = c[1].c_str();
    parametros = linea;
    return true;
  }
  error = "Projection not found in the ECW project.dat file";
  return false;
}

// The error comes last here but second in Busca_Proyeccion_ECW; all are DString references, so
// swapped arguments would compile.
bool Busca_Parametros_Proyeccion_ECW(const char* nombre, const char* tipo, DString& parametros, DString& error) {
  std::string fichero = std::string(tipo ? tipo : "") + ".dat";
  TStringNomFitx f = Fichero_ECW(fichero.c_str());
  std::vector<std::string> lineas;
  if (!Lee_Lineas(f, lineas)) {
    error.Formatea("File %s not found", f.Texto());
    return false;
  }
  const std::string buscado = nombre ? nombre : "";
  for (const std::string& l : lineas)
    if (Nombre_Linea(l) == buscado) {
      parametros = l.c_str();
      return true;
    }
  error = "Projection not found in the ecw dat files";
  return false;
}
