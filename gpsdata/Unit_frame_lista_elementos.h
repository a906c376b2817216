#pragma once
// The element table: one row per GPS element, one column per data field,
// each cell the element's value of that field, read when the cell is drawn.
// The owner fills the element vector and the field list and asks the frame
// to show them. Clicking a heading sorts by its field (again: the other
// way), kept in the owner's configuration variables when given; moving or
// resizing a column changes its field entry and tells the owner; the up and
// down buttons move rows. The frame never owns the elements.
#include <QWidget>

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "Campos.h"
#include "Dstring.h"
#include "Rect_ig.h"
#include "Vectorq.h"

class QPushButton;
class QTableView;
class TElementoGPS;
class TboolConfig;
class TintConfig;
class TModeloListaElementos;

// What the table asks the document: whether it still holds an element.
class TContenedorElementos {
 public:
  virtual ~TContenedorElementos() = default;
  virtual bool Contiene_Elemento(const TElementoGPS* elem) const = 0;
};

// The sort triangle in a heading cell: c = a quarter of its height, from c
// below the top to c above the bottom, c from the left, round(2.3 c) wide.
TRectIG Triangulo_Orden(const TRectIG& celda);

class TFrame_Lista_Elementos : public QWidget {
 public:
  explicit TFrame_Lista_Elementos(QWidget* padre = nullptr);
  ~TFrame_Lista_Elementos() override;

  // Enables sorting by heading and reads the sort field and direction from
  // their variables when set.
  void Configura(TintConfig* campo_orden = nullptr, TboolConfig* sentido_orden = nullptr);
  // One column per field, headed by the short caption and " [unit]".
  void Pon_Cabecera();
  // The rows from the elements, in the vector's order, up to the first one
  // the viewer no longer holds; `seleccionar` becomes the current row.
  void Rellena(TElementoGPS* seleccionar = nullptr);
  void Rellena_Indice(int indice);
  // Sorts the vector by the sort field (no sorting without one) and refills,
  // keeping `mantener` (null: the current row's element) current.
  void Ordena(TElementoGPS* mantener = nullptr);
  void Selecciona_Elemento(TElementoGPS* elem) { Pon_Fila(Indice_De(elem)); }
  // The current row's element; null without one.
  TElementoGPS* Elemento_Actual() const;
  // The current row's index into the elements, -1 beyond them.
  int Indice_Actual() const;
  // Makes the row of element `indice` current.
  void Pon_Fila(int indice);
  int Num_Seleccionados() const;
  int Num_Seleccionadas() const { return Num_Seleccionados(); }
  bool Esta_Seleccionado(const TElementoGPS* elem) const;
  // The column under the last mouse point, -1 outside the columns.
  int Columna_Raton() const;
  void Muestra_Botones();
  // Button face and window text, or black with white text under night vision.
  void Aplica_Colores();
  void Aplica_Colores(bool noche);
  // A left click on a heading (press and release at one point).
  void Pulsa_Cabecera(int columna);
  void BotSubirClick();
  void BotBajarClick();
  void FrameMouseWheel(class QWheelEvent* e);

  // Rows of the grid, the heading's included: max(2, elements + 1).
  int Num_Filas() const;
  // The text of a cell; row 1 is the first element.
  QString Texto_Celda(int fila, int columna) const;
  // The heading's text of a column.
  QString Cabecera(int columna) const;
  // The export heading of a field: caption and "[unit]" (no blank).
  static DString Cabecera_Exportacion(int id);
  // The table as a web page titled "List": asks for the file (Pide_Fichero_Web),
  // writes it and opens it with the desktop's opener. False when there is no
  // file or it cannot be written.
  bool Exporta_Web();
  // Writes the table page: one column per field headed by
  // Cabecera_Exportacion and weighted by the field's column width, one row
  // per element; texts are escaped. UTF-8, through the safe save.
  bool Escribe_Web(const char* fichero) const;
  // The save dialog of web pages, installed at start-up; true with the file.
  static std::function<bool(DString& fichero)> Pide_Fichero_Web;
  // The rows filled (elements up to the first one no longer held).
  int Filas_Llenas() const { return filas_llenas_; }

  QTableView* StringGrid;
  QWidget* PanelBotonesUpDown;
  QPushButton* BotSubir;
  QPushButton* BotBajar;

  TCampos Campos;
  VectorP<TElementoGPS> Elementos{1000, 1000, false};
  const TContenedorElementos* Visor = nullptr;
  int Campo_Orden = -1;
  int Sentido = 1;  // +1 ascending, -1 descending
  bool Ordenable = false;
  bool Unidades_Cabecera = true;

  // After a row was moved by the buttons: old index, new index.
  std::function<void(TFrame_Lista_Elementos*, int, int)> OnMueve;
  // After columns were moved or resized.
  std::function<void()> OnColumnas;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  template <typename T>
  void Ordena_Seleccion(std::vector<T>& claves);
  friend class TModeloListaElementos;
  friend class TDelegadoListaElementos;
  int Indice_De(const TElementoGPS* elem) const;
  bool Tiene(const TElementoGPS* elem) const { return !Visor || Visor->Contiene_Elemento(elem); }
  void Columna_Movida(int logica, int de, int a);
  void Guarda_Anchos();
  void Raton_Cabecera(QEvent* e);

  TModeloListaElementos* modelo_;
  std::vector<QString> cabeceras_;
  TintConfig* config_campo_ = nullptr;
  TboolConfig* config_sentido_ = nullptr;
  int filas_llenas_ = 0;
  bool rellenando_ = false;
  bool armado_ = false;
  QPoint punto_pulsado_;
  QPoint ultimo_raton_;
};
