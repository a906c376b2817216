/*
 * Builds an HTML page in memory, one CR LF line at a time, and saves it on request. The
 * constructor writes the head, columns are then collected with their weights, and the first row
 * triggers Abre_Tabla, which fixes the widths and emits the header row. Header and data cells
 * share Anade_Celda, and pagina_ only grows, so the order of calls is the order of the page.
 */
#include "Pagina_web_tabla.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Texto_html.h"

TPaginaWEBTabla::TPaginaWEBTabla(const char* titulo) {
  Anade_Linea("<html>");
  Anade_Linea("<head>");
  Anade_Linea("<meta name=\"GENERATOR\" content=\"Senderix\">");
  // The program's text is UTF-8: a page that does not say so shows accents
  // as pairs of Latin-1 characters.
  Anade_Linea("<meta charset=\"utf-8\">");
  std::string t = "<title>";
  Anade_Escapado_Html(t, titulo);
  t += "</title>";
  Anade_Linea(t.c_str());
  Anade_Linea("</head>");
  Anade_Linea("<body>");
}

void TPaginaWEBTabla::Anade_Linea(const char* texto) {
  pagina_.Anade_Texto(texto);
  pagina_.Anade_Texto("\r\n");
}

void TPaginaWEBTabla::Anade_Columna(const char* nombre, int peso) {
  auto* c = new THeaderTabla;
  c->Nombre.Asigna_Texto(nombre ? nombre : "");
  c->Peso = peso;
  columnas_.Inserta(c);
}

// A null text leaves just the non-breaking space when escapa is false.
void TPaginaWEBTabla::Anade_Celda(int ancho, const char* texto, bool escapa) {
  std::string t = "   <td width=\"" + std::to_string(ancho) + "\">&nbsp;";
  if (escapa)
    Anade_Escapado_Html(t, texto);
  else if (texto)
    t += texto;
  t += "</td>";
  Anade_Linea(t.c_str());
}

void TPaginaWEBTabla::Abre_Tabla() {
  if (tabla_abierta_) return;
  Anade_Linea("<table border=\"1\" cellspacing=\"1\" width=\"100%\" id=\"AutoNumber1\">");
  int64_t total = 0;
  for (int i = 0; i < columnas_.Num_Elems(); ++i) total += columnas_.Elem(i).Peso;
  // With no columns, or weights that add up to zero, this keeps the division below defined.
  if (total <= 0) total = 1;
  // Shares of 100, so that the widths relate as the weights whatever the
  // callers' scale (100 each, 50 and 50, or field widths in characters).
  for (int i = 0; i < columnas_.Num_Elems(); ++i) {
    THeaderTabla& c = columnas_.Elem(i);
    // The division truncates: weights 1, 1 and 1 give 33 each, 99 in all. A negative weight ends
    // as width 0.
    c.Ancho = int32_t(std::max<int64_t>(0, int64_t(c.Peso) * 100 / total));
  }
  tabla_abierta_ = true;
  Anade_Linea("<tr>");
  for (int i = 0; i < columnas_.Num_Elems(); ++i)
    Anade_Celda(columnas_.Elem(i).Ancho, columnas_.Elem(i).Nombre.Texto(), true);
  Anade_Linea("</tr>");
}

void TPaginaWEBTabla::Anade_Fila(const char* texto) { Anade_Celdas(texto, true); }

void TPaginaWEBTabla::Anade_Fila_Html(const char* html) { Anade_Celdas(html, false); }

void TPaginaWEBTabla::Anade_Celdas(const char* texto, bool escapa) {
  // Opening here rather than in the constructor lets every weight be known before widths are
  // computed.
  Abre_Tabla();
  std::vector<DString> campos;
  DString(texto ? texto : "").Trocea("\t", campos, -1, true);
  Anade_Linea("<tr>");
  for (int i = 0; i < columnas_.Num_Elems(); ++i)
    Anade_Celda(columnas_.Elem(i).Ancho, size_t(i) < campos.size() ? campos[size_t(i)].Texto() : "", escapa);
  Anade_Linea("</tr>");
}

bool TPaginaWEBTabla::Graba(const char* fichero) const {
  std::string bytes(pagina_.Texto(), size_t(pagina_.Longitud()));
  bytes += ' ';
  return Graba_Pagina_Segura(fichero, bytes);
}
