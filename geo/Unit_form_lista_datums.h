#pragma once
// The datum table editor: the process-wide datum list as an editable table
// (name, ellipsoid, shift to WGS 84, instrument number, other names). Only the
// user's datums can be changed or deleted: the shipped ones are reread from
// datumsb.dat on every save, so an edit to them would be lost silently.
// Closing after a change asks whether to save the user's datums.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QCloseEvent;

class TForm_Lista_Datums : public QDialog {
 public:
  explicit TForm_Lista_Datums(QWidget* owner = nullptr);

  void FormActivate();
  // Fills the rows from the list.
  void Rellena();
  // A typed cell (column, datum row from 0); values outside their range are ignored.
  void StringGridDatumsSetEditText(int columna, int fila, const QString& texto);
  void BotEliminarClick();
  void BotAnyadirClick();
  // True when the window may close (asks when something changed).
  bool FormCloseQuery();
  bool Modificado() const { return modificado_; }

  QTableWidget* StringGridDatums;
  QPushButton* BotEliminar;
  QPushButton* BotAnyadir;
  QPushButton* BotSalir;
  QLabel* LabelEstado;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void Fila_Actual();
  bool permite_anyadir_ = true;
  bool modificado_ = false;
  bool llenando_ = false;
  bool activado_ = false;
};
