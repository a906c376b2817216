#pragma once
// The coordinates page: the coordinate system shown and the way degrees or
// projected coordinates are written (both at once), and the datum (on OK);
// it opens the datum table editor.
#include <QWidget>

#include <functional>

#include "Unit_form_opciones.h"

class QComboBox;
class QLabel;
class QPushButton;

class TFrame_Opciones_Coords : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Coords(QWidget* owner = nullptr);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  void ComboBoxSistCoordsChange();
  void ComboBoxGradosMinsChange();
  void ComboBoxPrecisionProyChange();
  void BotonEditDatumsClick();

  // Runs the datum editor (tests replace it).
  static std::function<void(QWidget* owner)> Edita_Datums;

  QWidget* Panel1;
  QLabel* LabelSistemaCoordendas;
  QComboBox* ComboBoxSistCoords;
  QComboBox* ComboBoxGradosMins;
  QComboBox* ComboBoxPrecisionProy;
  QWidget* PanelDatums;
  QLabel* LabelDatum;
  QComboBox* ComboDatum;
  QPushButton* BotonEditDatums;

 private:
  void Visibilidad();
};
