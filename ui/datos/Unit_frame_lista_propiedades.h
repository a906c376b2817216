#pragma once
// Fields of several GPS elements side by side: the field captions in the
// first column, one column per element; the same table as a web page.
#include <QWidget>

#include "Vectorq.h"

class QTableWidget;
class TCampos;
class TElementoGPS;

class TFrame_Lista_Propiedades : public QWidget {
 public:
  explicit TFrame_Lista_Propiedades(QWidget* padre = nullptr);

  // Neither is owned; both must outlive the next Rellena or Exporta_Web.
  void Pon_Datos(const VectorP<TElementoGPS>* elementos, const TCampos* campos);
  // With more than one element a heading row numbers the element columns.
  void Rellena();
  // False when the file could not be written.
  bool Exporta_Web(const char* fichero) const;
  bool Cabecera() const { return cabecera_; }
  void FrameResize();

  QTableWidget* StringGridProps;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  int Num_Elementos() const;
  TElementoGPS* Elemento(int i) const;

  const VectorP<TElementoGPS>* elementos_ = nullptr;
  const TCampos* campos_ = nullptr;
  bool cabecera_ = false;
};
