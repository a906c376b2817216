#pragma once
// The 3D pages of the camera's movements: the full-screen mode (resolution
// and colour depth, applied on OK), the movements page (a sensitivity bar
// bound to nothing yet) and the continuous rotation page (five steps on
// logarithmic bars, each written as its bar moves).
#include "Unit_frame_opciones3d_comun.h"
#include "Unit_frame_trackbar_logaritmica.h"

class QComboBox;
class QLineEdit;
class QSlider;

class TFrame_Opciones3D_FullScreen : public TPagina3D {
 public:
  explicit TFrame_Opciones3D_FullScreen(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override { titulo.Asigna_Texto("Full Screen"); }
  void Ayuda() override;

  QLabel* LabelResolucion;
  QComboBox* ComboBoxResolucion;
  QLabel* LabelBitsColor;
  QComboBox* ComboBoxBitsColor;
  // Why the colour depth cannot be chosen here.
  QLabel* LabelSinBits;
};

// Answers no page message: an empty title, nothing loaded or applied.
class TFrame_Opciones3D_Movimientos : public QWidget {
 public:
  explicit TFrame_Opciones3D_Movimientos(QWidget* owner);
  static void Registra();
  QLabel* LabelSensibilidad;
  QSlider* TrackBarSensibilidad;
};

class TFrame_Opciones3D_GiroContinuo : public TPagina3D {
 public:
  static constexpr int kNum = 5;
  explicit TFrame_Opciones3D_GiroContinuo(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;
  // Bar i (table order: horizontal, vertical, displacement, max, min) moved.
  void TrackBarChange(int i);

  QSlider* TrackBar[kNum];
  QLineEdit* Edit[kNum];
  QLabel* Etiqueta[kNum];
  TTrackBarLogaritmica Barra[kNum];
};
