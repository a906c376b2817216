#pragma once
// The kind of one line of a relief (contour line, ridge or river) and a
// contour line's altitude.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPolilineaCoords;

class TForm_Edit_Linea : public QDialog {
 public:
  explicit TForm_Edit_Linea(QWidget* padre = nullptr);

  // Shows the line (number `numero` in its caption) and stores the chosen
  // kind, and a contour line's altitude, when closed. Always true.
  bool Edita(TPolilineaCoords& linea, int numero);

  QRadioButton* RadioBotNivel;
  QRadioButton* RadioBotArista;
  QRadioButton* RadioBotRio;
  QLabel* LabelAltura;
  QLineEdit* EditAltura;
  QLabel* LabelMetros;
  QPushButton* BotCerrar2;

  void FormActivate();
  void BotCerrarClick();
  // The altitude row shows only for a contour line.
  void Actualiza_Altura();

 private:
  TPolilineaCoords* linea_ = nullptr;
  int numero_ = 0;
};
