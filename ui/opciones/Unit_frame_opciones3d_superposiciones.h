#pragma once
// The 3D pages of what is drawn over the scene and of the tracks: the
// overlays (compass and graphs, written and posted at once; the logo on
// OK), the 3D tracks (width, ground mode, transparent thermals) and the
// vario sound table edited as text, with a test beep.
#include "Unit_frame_opciones3d_comun.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TFrame_Opciones3D_Superposiciones : public TPagina3D {
 public:
  TFrame_Opciones3D_Superposiciones(QWidget* owner, plat::Handle frame_3d);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void CheckBoxClick();
  void BotExplorarClick();

  QCheckBox* CheckBoxBrujula;
  QLabel* ImageBrujula;
  QCheckBox* CheckBoxGraficas;
  QLabel* ImageGrafica;
  QLineEdit* EditLogo;
  QPushButton* BotExplorar;
};

class TFrame_Opciones3D_Track : public TPagina3D {
 public:
  TFrame_Opciones3D_Track(QWidget* owner, plat::Handle frame_3d);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;
  // A paint-mode item clicked: the whole page is written at once.
  void RadioGroupModoPintarClick();

  QLabel* LabelEspesor;
  QLineEdit* EditEspesor;
  QGroupBox* RadioGroupModoPintar;
  QRadioButton* RadioModo[3];
  QButtonGroup* GrupoModo;
  QCheckBox* CheckBoxTransparentThermals;
};

class TFrame_Opciones3D_VarioSound : public TPagina3D {
 public:
  explicit TFrame_Opciones3D_VarioSound(QWidget* owner);
  ~TFrame_Opciones3D_VarioSound() override;
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override { titulo.Asigna_Texto("Vario Sound"); }
  // The memo into the table: parsed again, saved when it changed since the load.
  void Confirma();
  void BotTestClick();
  bool Sonando() const { return sonando_; }

  QLabel* LabelTipoSonido;
  QPlainTextEdit* MemoSonido;
  QLabel* LabelTest;
  QLineEdit* EditTest;
  QPushButton* BotTest;

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  void Para_Test();
  std::string copia_;
  bool sonando_ = false;
};
