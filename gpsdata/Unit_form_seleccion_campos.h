#pragma once
// The field chooser: the offered fields as a checkable list in their order,
// the chosen ones checked; OK hands back the checked fields in list order.
#include <QDialog>

class QListWidget;
class TCampos;

class TForm_Seleccion_Campos : public QDialog {
 public:
  explicit TForm_Seleccion_Campos(QWidget* padre = nullptr);

  QListWidget* Lista;

  // Fills the list (elegidos checked), runs the dialog; true with the checked
  // fields in elegidos when closed with OK, elegidos unchanged on Cancel.
  bool Ejecuta(const TCampos& ofrecidos, TCampos& elegidos);
  // The checked fields, in list order.
  void Elegidos(TCampos& elegidos) const;
  void Rellena(const TCampos& ofrecidos, const TCampos& elegidos);
};

// The chooser as the element export asks for it (the main window installs it).
bool Selecciona_Campos(const TCampos& ofrecidos, TCampos& elegidos);
