#pragma once
// The graph properties dialog: what an older track graph shows (its Y fields,
// the X axis by time, distance or another field, a fitted or fixed scale,
// overlapped views, the drawing style, the font). OK writes the graph's
// settings and also the graphs' defaults in gps.ini ([Graficas] Estilo,
// Autosize, ParamX_Graficas, Fuente and [Campos] Graficas).
#include <QDialog>

#include <vector>

#include "Campos.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class TFrame_Seleccion_Campos;
class TGraficasGPS2;

class TForm_Propiedades_Grafica : public QDialog {
 public:
  explicit TForm_Propiedades_Grafica(QWidget* propietario = nullptr);
  ~TForm_Propiedades_Grafica() override;

  // Shows the dialog modally on the graph; the modal result.
  int Edita_Grafica(TGraficasGPS2* grafica);

  // Fills the controls from the graph (each time the dialog is shown).
  void FormActivate();
  void RadioGroupEjeXClick();
  void CheckBoxSolapadasClick();
  void BotFuentesClick();
  void BotHelpClick() {}
  // Takes the choice over; the dialog stays open when something is missing.
  void BotOkClick();
  void BotCancelClick();

  // The selected item of the two radio groups (-1 none).
  int Item_Eje_X() const;
  int Item_Escala() const;
  void Pon_Item_Eje_X(int i);
  void Pon_Item_Escala(int i);

  TGraficasGPS2* Grafica = nullptr;
  TCampos Campos_Seleccionados;
  TCampos Campos_Disponibles;
  // The field ids of ComboBoxEjeX's entries.
  std::vector<int> Campos_Eje_X;

  QPushButton* BotFuentes;
  QLabel* LabelEstilo;
  QComboBox* ComboBoxEstilo;
  TFrame_Seleccion_Campos* Frame_Seleccion_Campos1;
  QGroupBox* RadioGroupEjeX;
  QButtonGroup* GrupoEjeX;
  QComboBox* ComboBoxEjeX;
  QGroupBox* RadioGroupEscala;
  QButtonGroup* GrupoEscala;
  QCheckBox* CheckBoxSolapadas;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  QPushButton* BotHelp;
  QWidget* PanelSize;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The overlapped state the dialog opened with: Cancel puts it back.
  bool solapadas_inicial_ = false;
};
