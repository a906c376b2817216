#pragma once
// The toolkit side of the controls that core units fill (Controles_qor.h).
#include <QString>
#include <string>

#include "Controles_qor.h"

class QComboBox;
class QWidget;

// A child control of padre, named so that code and tests can find it, at a
// fixed place.
template <class W>
W* Crea_Control(QWidget* padre, const QString& nombre, int x, int y, int ancho, int alto) {
  auto* w = new W(padre);
  w->setObjectName(nombre);
  w->setGeometry(x, y, ancho, alto);
  return w;
}

// A TComboQOR over a Qt drop-down list (not owned). Filling it does not count as
// a user's choice: the list's `activated` signal is not emitted.
class TComboQt : public TComboQOR {
 public:
  explicit TComboQt(QComboBox* combo) : combo_(combo) {}
  void Vacia() override;
  void Anade(const char* texto) override;
  int Num_Items() const override;
  std::string Texto_Item(int i) const override;
  int Seleccion() const override;
  void Selecciona(int i) override;

 private:
  QComboBox* combo_;
};
