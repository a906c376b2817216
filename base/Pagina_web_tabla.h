#pragma once
// A web page that holds one table: a title, a row of column headers with
// relative widths and rows given as tab-separated text, saved as a file.
// Lists (logbooks, track points, elements, properties) are exported with it.
//
// Lines end with CR LF. The page is UTF-8 (declared after the generator
// line); titles, names and cells are escaped for HTML. The table starts with
// the first row, and nothing closes the table, the body or the page.
#include <cstdint>

#include "Dstring.h"
#include "Vectorq.h"

class THeaderTabla {
 public:
  DString Nombre;
  int32_t Peso = 0;   // relative width given by the caller
  int32_t Ancho = 0;  // its share of the weights in hundredths, set when the table opens
};

class TPaginaWEBTabla {
 public:
  // The start lines with the title; no columns, the table not open.
  explicit TPaginaWEBTabla(const char* titulo);
  // All columns come before the first row.
  void Anade_Columna(const char* nombre, int peso);
  // Opens the table when needed, then one row: field i (tab-separated, empty
  // fields kept) in column i; missing fields give empty cells, fields beyond
  // the last column are dropped.
  void Anade_Fila(const char* texto);
  // The same with fields that are markup already (pictures, indents): the
  // caller escapes whatever user text they hold.
  void Anade_Fila_Html(const char* html);
  // The page text and one blank, through the safe save; false when the file
  // cannot be written.
  bool Graba(const char* fichero) const;

  const DString& Pagina() const { return pagina_; }
  int Num_Columnas() const { return columnas_.Num_Elems(); }
  const THeaderTabla& Columna(int i) const { return columnas_.Elem_Const(i); }

 private:
  // The table start, the widths and the header row, once.
  void Abre_Tabla();
  void Anade_Celdas(const char* texto, bool escapa);
  void Anade_Celda(int ancho, const char* texto, bool escapa);
  void Anade_Linea(const char* texto);

  DString pagina_;
  VectorP<THeaderTabla> columnas_{20, 20, true};
  bool tabla_abierta_ = false;
};
