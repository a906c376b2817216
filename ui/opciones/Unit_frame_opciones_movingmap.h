#pragma once
// The moving-map pages: the map's behaviour while the position moves, and
// under it how the mobiles' tracks are drawn, the icon of the own position
// with its ring and auxiliary lines, and the recording of the live track.
// Distances show in the user's unit of short distances, remembered at load so
// that apply converts back from the unit shown.
#include <QWidget>

#include <functional>

#include "Unit_form_opciones.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QPainter;
class QColor;
class QRect;
class QString;
class TFrame_Boton_Color;

// One row of the own-position icon list, drawn through a context over the
// list's painter: the row filled (highlight when selected, else white), the
// icon file's picture through its mask at the row's corner (scaled to the
// row's height when taller) and the file's name without folder or extension
// at 50, 10 in the row.
void Pinta_Icono_Lista(QPainter* p, const QRect& r, const QString& fichero, bool seleccionado, const QColor& resalte);

class TFrame_Opciones_MovingMap : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_MovingMap(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  QCheckBox* CheckBoxGirarMapa;
  QCheckBox* CheckBoxCambioPlanoAutomatico;
  QCheckBox* CheckBoxColorVariable;
  QCheckBox* CheckBoxCalcularRumboSenderix;
  QCheckBox* CheckBoxAvisoVozGPS;
  QCheckBox* CheckBoxFlechaViento;
};

class TFrame_Opciones_MovingMap_Track : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_MovingMap_Track(QWidget* owner, TFrame_Graficas_2005* graficas);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  // mode: 0 whole track, 1 final part, 2 points only, 3 no track.
  void RadioButtonModoClick(int modo);
  void DateTimePickerColaChange();
  void RadioGroupCualesPintarTrackClick();
  // The graph frame's full redraw (nothing without a frame); tests count.
  std::function<void()> Redibuja;

  QGroupBox* RadioGroupCualesPintarTrack;
  QRadioButton* RadioCualesPintar[2];
  QButtonGroup* GrupoCuales;
  QRadioButton* RadioButtonTodoElTrack;
  QRadioButton* RadioButtonParteFinal;
  QRadioButton* RadioButtonSoloPuntos;
  QRadioButton* RadioButtonNoMostrarTrack;
  QLabel* LabelLongitudCola;
  QTimeEdit* DateTimePickerCola;
  QCheckBox* CheckBoxDibujarLineaFinaEntre;

 private:
  void Habilita_Cola();
  bool cargando_ = false;
};

class TFrame_Opciones_MovingMap_TrackIcon : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_MovingMap_TrackIcon(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  void ComboBoxBuqueChange();

  QLabel* LabelBuque;
  QComboBox* ComboBoxBuque;
  QLabel* LabelTamanyo;
  QLineEdit* EditTamanyoBuque;
  QLabel* LabelAnilloFijo;
  QLineEdit* EditAnilloFijo;
  QLabel* Label_Unit_anillo;
  QLabel* LabelLineasAuxiliares;
  TFrame_Boton_Color* Frame_Boton_Color_Auxs;
  QLabel* LabelGrosor;
  QLineEdit* EditGrosor;
  QSpinBox* UpDownGrosor;
  QCheckBox* CheckBoxColorInvertido;

 private:
  int unidad_ = -1;
  bool cargando_ = false;
};

class TFrame_Opciones_MovingMap_TrackLog : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_MovingMap_TrackLog(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  // mode: 0 by time, 1 by distance, 2 automatic.
  void RadioButtonIntervaloClick(int modo);
  void BotExploreNomTrackClick();

  QCheckBox* CheckBoxGravarTrack;
  QLabel* Label_IntervaloGravacion;
  QRadioButton* RadioButtonIntervTemps;
  QLineEdit* EditIntervaloMovingMapTemps;
  QLabel* Label_Segs;
  QRadioButton* RadioButtonIntervDist;
  QLineEdit* EditIntervaloMovingMapDist;
  QLabel* Label_Unit_dist;
  QRadioButton* RadioButtonAutomatic;
  QLabel* LabelGrosor;
  QLineEdit* EditGrosorM;
  QLabel* LabelUnitM;
  QWidget* PanelNomTrack;
  QLabel* LabelNomTrack;
  QLineEdit* EditNomTrack;
  QPushButton* BotExploreNomTrack;

 private:
  void Visibilidad();
  int unidad_ = -1;
};
