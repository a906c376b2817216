#pragma once
// The Digifly control panel: the parameters of the instrument as a grid of
// names and values. The form never talks to the instrument: the protocol
// reads the panel before and writes it after, only when the user ends with OK.
#include <QDialog>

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

 private:
  TDatosPanelGraviter* datos_ = nullptr;
};

// The editor the protocol calls between reading and writing the panel.
bool Edita_Panel_Digifly(TDatosPanelGraviter& datos);
