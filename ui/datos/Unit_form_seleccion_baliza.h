#pragma once
// The waypoint chooser: one waypoint, or several, from a waypoint list,
// optionally after opening a waypoint file into that list. One shared
// instance serves the route editor, the viewer, the calibration and the 3D
// view.
#include <QDialog>

class QListWidget;
class QPushButton;
class TBalizas;

class TForm_Seleccion_Baliza : public QDialog {
 public:
  explicit TForm_Seleccion_Baliza(QWidget* padre = nullptr);

  // One waypoint: true when closed with OK, indice then the chosen waypoint's
  // index in the list.
  bool Selecciona(int& indice, TBalizas* fuente, bool abrir);
  // Several: true when closed with OK, the target then holding copies of the
  // chosen waypoints at its end.
  bool Selecciona_Varias(TBalizas* destino, TBalizas* fuente, bool abrir);

  void FormActivate();
  void Rellena();
  void BotOkClick();
  void BotAbrirClick();

  QListWidget* ListBoxBalizas;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  QPushButton* BotAbrir;

 private:
  bool Ejecuta(bool abrir);

  TBalizas* fuente_ = nullptr;
  int* indice_ = nullptr;
  TBalizas* destino_ = nullptr;
};

// The shared chooser, made on first use (parentless; it lives until the
// program ends or Destruye_Form_Seleccion_Baliza).
TForm_Seleccion_Baliza& Form_Seleccion_Baliza();
void Destruye_Form_Seleccion_Baliza();
