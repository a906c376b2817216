#pragma once
// A web page holding one table: a title, headed columns with relative
// widths and rows given as tab-separated text. Texts are escaped and the
// page is UTF-8, so values that hold markup characters show as typed.
#include <string>
#include <vector>

class TTablaWeb {
 public:
  explicit TTablaWeb(const char* titulo) : titulo_(titulo ? titulo : "") {}
  void Anyade_Columna(const char* titulo, int peso);
  // One cell per tab-separated part; a trailing tab ends the last cell.
  void Anyade_Fila(const char* texto);
  int Num_Filas() const { return int(filas_.size()); }
  std::string Html() const;
  // False when the file could not be written.
  bool Graba(const char* fichero) const;

 private:
  struct TColumna {
    std::string Titulo;
    int Peso;
  };
  std::string titulo_;
  std::vector<TColumna> columnas_;
  std::vector<std::vector<std::string>> filas_;
};
