#pragma once
// The Digifly control panel: the parameters of the instrument as a grid of
// names and values. The form never talks to the instrument: the protocol
// reads the panel before and writes it after, only when the user ends with OK.
#include <QDialog>

#include <cstdint>

class QPushButton;
class QTableWidget;
class TDatosPanelGraviter;

class TForm_ControlPanel_Difigly : public QDialog {
 public:
  explicit TForm_ControlPanel_Difigly(QWidget* padre = nullptr);

  QTableWidget* StringGridParams;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  QPushButton* BotDefaultfactory;

  // Shows the table modally; true when the user ended with OK, the values
  // then taken into the table.
  bool Edita(TDatosPanelGraviter& datos);
  // One row a parameter: its name and its value.
  void Carga(const TDatosPanelGraviter& datos);
  // "Set Default Factory": every value cell gets its factory value.
  void BotDefaultfactoryClick();
  // OK: each value cell into its parameter (leading digits with an optional
  // sign; no number gives 0).
  void Toma(TDatosPanelGraviter& datos) const;
  // OK: refused, with a box naming the row, while a value cell is out of its
  // parameter's range; else the cells into the table and the form closes.
  void BotOkClick();
  // The first row whose value cell is out of range (its value out), -1 when none.
  int Fila_Fuera_De_Rango(const TDatosPanelGraviter& datos, int64_t* valor) const;
  // A value cell's number: leading digits with an optional sign, 0 without.
  static int64_t Valor_Celda(const QString& texto);

 private:
  TDatosPanelGraviter* datos_ = nullptr;
};

// The editor the protocol calls between reading and writing the panel.
bool Edita_Panel_Digifly(TDatosPanelGraviter& datos);
