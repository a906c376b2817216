#pragma once
// The three windows of the TOP50 sheets: the folder list where the sheets lie
// ([Directorios] Path_TOP50_maps, folders separated by ";"), the sheet list
// that the side library finds there, and the hidden window the library draws
// through.
#include <QDialog>
#include <QWidget>

#include <atomic>

#include "Dstring.h"
#include "Top50.h"
#include "Vectorq.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

class TForm_Paint_TOP50 : public QWidget, public TFormaPaintTOP50 {
 public:
  explicit TForm_Paint_TOP50(QWidget* owner);
  void* Ventana() override { return this; }
  // Any thread: the size is kept and the window follows on the interface thread.
  void Pon_Cliente(int ancho, int alto) override;
  TRectIG Cliente() override;

 private:
  std::atomic<int> ancho_{517}, alto_{408};
};
// Makes the paint window (start-up), owned by `principal`; null removes it.
void Instala_Paint_TOP50(QWidget* principal);

class TForm_TOP50_Folders : public QDialog {
 public:
  explicit TForm_TOP50_Folders(QWidget* owner);
  // Runs modally; OK stores the list (the buttons may have stored it before).
  void Edita();

  void ButtonAnyadirDirMapaClick();
  void ButtonExplorarMapasClick();
  void ButtonEliminarDirMapaClick();
  void StringGridDirsMapasSetEditText();

  // The folder chooser (Selecciona_Directorio unless a test sets another).
  std::function<bool(const char* titulo, DString& carpeta)> Elige_Carpeta;

  QLabel* LabelMapas;
  QTableWidget* StringGridDirsMapas;
  QPushButton* ButtonAnyadirDirMapa;
  QPushButton* ButtonExplorarMapas;
  QPushButton* ButtonEliminarDirMapa;
  QPushButton* BotOk;
  QPushButton* BotCancel;

 private:
  void Rellena_Rejilla();
  void Guarda();

  Vector<DString> carpetas_{10, 10};
  bool cambiado_ = false;
  bool rellenando_ = false;
};

class TForm_TOP50_Lista : public QDialog {
 public:
  explicit TForm_TOP50_Lista(QWidget* owner);
  // The chosen sheet's name followed by ".top50"; false when none was chosen
  // or the library is missing or found no sheet (said in a box).
  bool Elige_Mapa(DString& nombre);

  QListWidget* ListBoxMapasTop;
  QPushButton* BotOk;
  QPushButton* BotCancel;
};
