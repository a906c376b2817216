#pragma once
// The choice of one of the viewer's routes or tracks, with a button that
// opens another file into the viewer.
#include <QDialog>

class QListWidget;
class QPushButton;
class QStatusBar;
class TVisor_Senderix;

class TForm_Seleccion_Objetos : public QDialog {
 public:
  explicit TForm_Seleccion_Objetos(QWidget* padre = nullptr);

  // The row of the chosen route (track) of the viewer's set when closed with
  // OK and a row selected, else -1.
  int Selecciona_Ruta(TVisor_Senderix* visor);
  int Selecciona_Track(TVisor_Senderix* visor);

  QListWidget* ListBoxObjetos;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  QPushButton* BotAbrirOtro;
  QStatusBar* StatusBar1;

  void BotOkClick();
  void BotAbrirOtroClick();
  void Rellena();

 private:
  int Selecciona(TVisor_Senderix* visor, int modo);
  int modo_ = 0;  // 1 routes, 0 tracks
  TVisor_Senderix* visor_ = nullptr;
  int elegido_ = -1;
};
