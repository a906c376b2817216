#pragma once
// The animation page: how recorded tracks are played back on the map and in
// the 3D view (speed, animation and time modes, turning icons, the pilot's
// name, restarting) and the icons of a moving track (flying, grounded and,
// in the 3D variant, the 3D object with its scale).
#include <QWidget>

#include "Unit_form_opciones.h"

class QCheckBox;
class TDibIGyMask;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrame_Opciones_Animacion : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_Animacion(QWidget* owner, bool variante_3d);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  void ComboBoxModoAnimacionChange();
  void CheckBoxPonerNombreClick();
  void CheckBoxRepeatClick();
  // volando: the flying icon, else the grounded one.
  void ButtonIconoClick(bool volando);
  void ButtonCambiar3DClick();
  // Reads the 3D object; stores it and answers true, or tells the error.
  bool Elige_Objeto_3D(const char* fichero);
  // The previews (filled with the button face, then the picture).
  QImage Vista_Icono(int cual) const;
  // The picture of a 3D object's preview ("" when none is found).
  static std::string Imagen_Objeto_3D(const char* objeto);

  QLabel* LabelIntervaloPlay;
  QLineEdit* EditIntervaloPlay;
  QLabel* LabelOpcionesAnimacion;
  QComboBox* ComboBoxModoAnimacion;
  QLabel* LabelTiempos;
  QComboBox* ComboBoxTiempos;
  QLabel* LabelIconoVolando;
  QWidget* PaintBoxIcono;
  QPushButton* ButtonIcono;
  QLabel* LabelIconoAterrizado;
  QWidget* PaintBoxCaido;
  QPushButton* ButtonCambiarCaido;
  QCheckBox* CheckBoxGirarAnimacion;
  QCheckBox* CheckBoxPonerNombre;
  QCheckBox* CheckBoxRepeat;
  QWidget* PanelIcono3D;
  QLabel* LabelIcono3D;
  QWidget* PaintBoxIcon3D;
  QPushButton* ButtonCambiar3D;
  QLabel* LabelEscalaIcono3D;
  QLineEdit* EditEscalaIcono3D;

 private:
  bool variante_3d_;
  bool cargado_ = false;
};

// An icon with its transparency mask as a picture (transparent where masked).
QImage Imagen_Dib_Mascara(const TDibIGyMask& d);
