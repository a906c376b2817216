#pragma once
// The reliefs page: how elevation models draw on the 2D map (frames, grids,
// shading, stepped colours with their step and contour lines), the
// hypsometric colour scale, the size limit of DEM filters and whether DEMs
// are listed as maps. Most changes apply at once and redraw the map.
#include <QWidget>

#include <functional>

#include "Unit_form_opciones.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TFrame_Edit_Color_Variable;
class TRelieves;

class TFrame_Opciones_Relieves : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_Relieves(QWidget* owner, TDatos_DorodEDEwin* visor);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  void CheckBoxRecuadrosDEMClick();
  void CheckBoxSombreados2DClick();
  void CheckBoxEscalonadoClick();
  void ComboBoxSaltoDemColorChange();
  void CheckBoxDemsAsMapsClick();
  // Colours the reliefs again and redraws the map.
  void Refresca_Y_Repinta();

  // Called to redraw the map (the viewer's repaint by default); tests count.
  std::function<void()> Repinta;
  // The viewer's relief set (null without a viewer).
  TRelieves* Relieves = nullptr;

  QCheckBox* CheckBoxRecuadrosDEM;
  QCheckBox* CheckBoxCargarDEMAutom;
  QCheckBox* CheckBoxDrawDems2D;
  QCheckBox* CheckBoxSombreados2D;
  QCheckBox* CheckBoxEscalonado;
  QComboBox* ComboBoxSaltoDemColor;
  QCheckBox* CheckBoxPintarCurvas;
  QLabel* LabelColores;
  TFrame_Edit_Color_Variable* Frame_Edit_Color_Variable1;
  QWidget* PanelDemFilters;
  QLabel* Label1;
  QLineEdit* EditDemFilters;
  QCheckBox* CheckBoxDemsAsMaps;

 private:
  TDatos_DorodEDEwin* visor_;
  bool cargando_ = true;
};
