#pragma once
// The element table: one row per GPS element, one column per data field,
// each cell the element's value of that field. The owner fills the element
// vector and the field list and asks the frame to show them. Clicking a
// heading sorts by its field (again: the other way), kept in the owner's
// configuration variables when given; moving a column moves its field and
// tells the owner. The frame never owns the elements.
#include <QWidget>

#include <functional>

#include "Campos.h"
#include "Vectorq.h"

class QTableWidget;
class TElementoGPS;
class TboolConfig;
class TintConfig;

class TFrame_Lista_Elementos : public QWidget {
 public:
  explicit TFrame_Lista_Elementos(QWidget* padre = nullptr);
  ~TFrame_Lista_Elementos() override;

  // Enables sorting by heading and reads the sort field and direction from
  // their variables when set.
  void Configura(TintConfig* campo_orden, TboolConfig* sentido_orden);
  // One column per field, headed by the short caption and the unit name.
  void Pon_Cabecera();
  // The rows from the elements, in the vector's order.
  void Rellena();
  // Sorts the vector by the sort field (nothing without one) and refills,
  // keeping `mantener` (null: the current row's element) current.
  void Ordena(TElementoGPS* mantener = nullptr);
  void Selecciona_Elemento(TElementoGPS* elem);
  // The current row's element; null without one.
  TElementoGPS* Elemento_Actual() const;
  int Num_Seleccionadas() const;
  // Night vision: black with white text.
  void Aplica_Colores(bool noche);
  // A click on a heading (as a left press and release on it).
  void Pulsa_Cabecera(int columna);

  QTableWidget* StringGrid;
  TCampos Campos;
  VectorP<TElementoGPS> Elementos{10, 10, false};
  int Campo_Orden = -1;
  int Sentido = 1;  // +1 ascending, -1 descending
  bool Ordenable = false;

  // After columns were moved or resized.
  std::function<void()> OnColumnas;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  void FrameMouseWheel(class QWheelEvent* e);

 private:
  void Columna_Movida(int logica, int de, int a);
  TintConfig* config_campo_ = nullptr;
  TboolConfig* config_sentido_ = nullptr;
  bool rellenando_ = false;
};
