#pragma once
// The track choice of a download: the device offers several tracks; the user
// picks one, all (when the device can send them at once) or none. The answer
// goes into the cell that the transfer thread polls.
#include <QDialog>

#include <atomic>

class QLabel;
class QListWidget;
class QPushButton;
class TVectorTracksDisp;

class TForm_Select_Track_Descargar : public QDialog {
 public:
  explicit TForm_Select_Track_Descargar(QWidget* parent = nullptr);

  // Shows the list modally: the cell gets the chosen track's number, -1 for
  // all or -2 for cancel, and stays as it was when the dialog closes another
  // way. The modal result.
  int Ejecuta(std::atomic<int>* respuesta, const TVectorTracksDisp* lista);

  QLabel* LabelDescripcion;
  QListWidget* ListBoxTracks;
  QPushButton* BotDescargar;
  QPushButton* BotDescargarTodos;
  QPushButton* BotCancel;

  void FormActivate();
  void BotDescargarClick();
  void BotDescargarTodosClick();
  void BotCancelClick();

 private:
  std::atomic<int>* respuesta_ = nullptr;
  const TVectorTracksDisp* lista_ = nullptr;
};
