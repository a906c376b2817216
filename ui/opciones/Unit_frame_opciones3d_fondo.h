#pragma once
// The 3D background page (plain colour, gradient, picture or night sky; the
// ocean colour; fog), written at once, each change posted to the 3D frame;
// and the 3D world page (space mode and the globe's picture), applied on OK.
#include <functional>
#include <memory>

#include "Unit_frame_opciones3d_comun.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TDibIGformat;
class TFrame_Boton_Color;

class TFrame_Opciones3D_Fondo : public TPagina3D {
 public:
  TFrame_Opciones3D_Fondo(QWidget* owner, plat::Handle frame_3d);
  ~TFrame_Opciones3D_Fondo() override;
  static void Registra();

  void Carga() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  // mode: 0 plain, 1 gradient, 2 picture, 3 night.
  void Radio_Elegido(int modo);
  void Actualiza_Modo();
  // Which colour (0 BotColor, 1 upper, 2 lower) through the colour dialog.
  void BotColorClick(int cual);
  void Color_Elegido(int cual, uint32_t color);
  void BotExplorarBMPClick();
  void Fondo_Elegido(const char* fichero);
  // Reads [3D] Dibujo_Fondo_3D; with avisa, a bad or badly sized picture is told.
  void Lee_Fondo(bool avisa);
  void Color_Mar_Cambiado();
  void CheckBoxNieblaClick();
  void TrackBarNieblaChange();
  // The preview of the chosen background at that size.
  QImage Vista_Previa(int ancho, int alto) const;
  bool Fondo_Leido() const { return fondo_leido_; }

  // The colour dialog (tests replace it): true with the colour chosen.
  static std::function<bool(QWidget*, uint32_t&)> Pide_Color;

  QRadioButton* RadioButtonSinFondo;
  QPushButton* BotColor;
  QRadioButton* RadioButtonDegradado;
  QPushButton* BotColorSuperior;
  QPushButton* BotColorInferior;
  QRadioButton* RadioButtonFondoBMP;
  QLineEdit* EditNomFondo;
  QPushButton* BotExplorarBMP;
  QRadioButton* RadioButtonNoche;
  QWidget* PaintBoxFondo;
  TFrame_Boton_Color* Frame_Boton_Color_Mar;
  QCheckBox* CheckBoxNiebla;
  QSlider* TrackBarNiebla;

 private:
  int Modo() const;
  std::unique_ptr<TDibIGformat> fondo_;
  bool fondo_leido_ = false;
};

class TFrame_Opciones3D_Mundial : public TPagina3D {
 public:
  TFrame_Opciones3D_Mundial(QWidget* owner, TRegeneracion3D* regeneracion);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void CheckBoxEspacioClick();
  void BotExplorarClick();

  QCheckBox* CheckBoxEspacio;
  QLabel* LabelImagenMundial;
  QLineEdit* EditImagenMundial;
  QPushButton* BotExplorar;
};
