/*
 * Collects the columns and rows of a table and turns them into one HTML page. Anyade_Columna and
 * Anyade_Fila store plain text; Html escapes it while it builds the page, and Graba writes the
 * result to a file. Columns and rows may be added in either order, because widths and padding are
 * worked out in Html.
 */
#include "Tabla_web.h"

#include <algorithm>

#include "Fichero_qor.h"
#include "Propiedades_elemento.h"

namespace {

std::string Escapado(const std::string& t) { return Escapa_Html(t.c_str()).Texto(); }

}  // namespace

void TTablaWeb::Anyade_Columna(const char* titulo, int peso) {
  columnas_.push_back(TColumna{titulo ? titulo : "", std::max(1, peso)});
}

void TTablaWeb::Anyade_Fila(const char* texto) {
  std::vector<std::string> celdas;
  std::string t(texto ? texto : "");
  size_t desde = 0;
  // Empty parts between tabs stay as empty cells: a, tab, tab, b gives three cells. An empty text
  // adds a row without cells, which Html pads.
  while (desde < t.size()) {
    const size_t tab = t.find('\t', desde);
    if (tab == std::string::npos) {
      celdas.push_back(t.substr(desde));
      break;
    }
    celdas.push_back(t.substr(desde, tab - desde));
    desde = tab + 1;
  }
  filas_.push_back(std::move(celdas));
}

std::string TTablaWeb::Html() const {
  int total = 0;
  for (const TColumna& c : columnas_) total += c.Peso;
  std::string html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<title>" +
      Escapado(titulo_) +
      "</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>";
  // Percentages are whole and rounded down: weights 1, 1 and 1 give 33% each.
  for (const TColumna& c : columnas_)
    html += "<th width=\"" + std::to_string(c.Peso * 100 / std::max(1, total)) + "%\">" +
            Escapado(c.Titulo) + "</th>";
  html += "</tr>\n";
  for (const auto& fila : filas_) {
    html += "<tr>";
    // Short rows are padded so that every row spans the heading.
    const size_t n = std::max(fila.size(), columnas_.size());
    for (size_t i = 0; i < n; ++i) html += "<td>" + (i < fila.size() ? Escapado(fila[i]) : std::string()) + "</td>";
    html += "</tr>\n";
  }
  html += "</table>\n</body>\n</html>\n";
  return html;
}

bool TTablaWeb::Graba(const char* fichero) const {
  const std::string html = Html();
  TFicheroQOR f;
  if (!fichero || !f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  const bool escrito = f.Graba_Bytes(html.data(), int64_t(html.size()));
  // Cierra comes first so that the file is closed even after a failed write.
  return f.Cierra() && escrito;
}
