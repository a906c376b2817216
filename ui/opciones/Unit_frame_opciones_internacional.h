#pragma once
// The international page (the interface language, switched on OK; the unit
// of each quantity, written at once) and the navigation page (how the next
// route point is chosen, the default arrival radius in the user's ring unit,
// the alarm sound).
#include <QWidget>

#include <cstdint>
#include <functional>

#include "Unit_form_opciones.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFrame_Opciones_Internacional : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_Internacional(QWidget* owner, uint8_t* cambio_barras);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;
  void ComboBoxIdiomasChange();
  // The unit combo of that row changed.
  void Unidad_Cambiada(int fila);

  // The rows of units, in the table's order, with the kind of each.
  static constexpr int Num_Unidades = 10;
  QLabel* LabelIdioma;
  QComboBox* ComboBoxIdiomas;
  QLabel* Labels[Num_Unidades];
  QComboBox* Combos[Num_Unidades];
  int Tipos[Num_Unidades];
  // By name.
  QComboBox* ComboBoxDistancia;
  QComboBox* ComboBoxVelocidad;
  QComboBox* ComboBoxAlturas;
  QComboBox* ComboBoxAnillo;
  QComboBox* ComboBoxVario;
  QComboBox* ComboBoxTemperatura;
  QComboBox* ComboBoxAcel;
  QComboBox* ComboBoxAreas;
  QComboBox* ComboBoxEnergia;
  QComboBox* ComboBoxEscalas;
  QLabel* LabelEnergia;

 private:
  uint8_t* cambio_barras_;
};

class TFrame_Opciones_Navegacion : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Navegacion(QWidget* owner = nullptr);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void RadioGroupRutasClick();
  void ButtonExplorarClick();
  int Unidad_Mostrada() const { return unidad_; }

  // The sound file dialog (tests replace it): true with the file chosen.
  static std::function<bool(QWidget*, const char* titulo, DString& fichero)> Pide_Sonido;

  QGroupBox* RadioGroupRutas;
  QRadioButton* Metodos[3];
  QButtonGroup* Grupo;
  QLabel* LabelRadioEntradaBaliza;
  QLineEdit* EditRadioEntradaBaliza;
  QLabel* LabelM;
  QLabel* LabelNomSonido;
  QLineEdit* EditNomSonido;
  QPushButton* ButtonExplorar;

 private:
  int unidad_ = 10;
};
