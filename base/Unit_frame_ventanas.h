#pragma once
// The Qt side of the window utilities: the folder chooser, the text grid that
// runs a table widget as a simple table, the writer of a file's icon as a
// bitmap, and the layered-window functions offered to TWinExFunc.
#include <cstdint>

#include "Dstring.h"

class QTableWidget;
class QWidget;

// Offers the layered-window functions to TWinExFunc (Ventanas.h); the window
// they take is a QWidget. Called once at start-up, before any window is made.
void Instala_Ventanas_Qt();

// Called with the datum and the path each time the selection changes.
using TFuncSeleccionDirectorio = void (*)(void* dato, const char* ruta);

// Lets the user choose a folder. The dialog opens on `carpeta`; a root folder
// keeps it below that folder. False (and `carpeta` unchanged) when cancelled.
bool Selecciona_Directorio(QWidget* propietario, const char* titulo, DString& carpeta,
                           const char* raiz = nullptr, TFuncSeleccionDirectorio func = nullptr,
                           void* dato = nullptr);

// A table widget as a table of texts: titled columns, rows of tab-separated
// fields, whole-row selection. The owner sets Rejilla after construction.
class TRejillaTexto {
 public:
  QTableWidget* Rejilla = nullptr;

  TRejillaTexto() = default;

  // The new column's index.
  int Anade_Columna(const char* titulo, int ancho);
  void Borra_Columnas();
  // No data rows.
  void Vacia();
  // Splits the text at tabs (empty fields kept) into the cells of a new row;
  // returns the row's index.
  int Anade_Fila(const char* texto);
  // The current data row, or -1.
  int Fila_Actual() const;
  // Makes the row (clamped into the data rows) current and selects it.
  int Selecciona_Fila(int indice);
  int Num_Filas() const;
  int Num_Seleccionadas() const;
  // The selected data rows, at most `capacidad`; returns how many were written.
  int Filas_Seleccionadas(int* filas, int capacidad) const;

  int Num_Columnas() const { return columnas_; }

 private:
  int columnas_ = 0;
  int filas_ = 0;
};

// Writes the small icon the desktop shows for the path as a 24-bit BMP file,
// magenta (0xFF00FF) where the icon is transparent.
bool Guarda_Icono_Fichero(const char* ruta, const char* fichero_bmp);
