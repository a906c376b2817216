#pragma once
// The toolkit side of the controls that core units fill (Controles_qor.h).
#include <string>

#include "Controles_qor.h"

class QComboBox;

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
