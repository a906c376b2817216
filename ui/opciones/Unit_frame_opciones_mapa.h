#pragma once
// The map drawing pages: maps (frames, half-tone, ECW cache, maps at once,
// memory, web-map cache), the grid (projection and degree grids, applied at
// once with a repaint so the map follows while the dialog is open), the 2D
// view (scroll bars, edge arrows, hints, background colour) and the empty
// page under which the 3D pages are listed.
#include <QWidget>

#include <functional>

#include "Dstring.h"
#include "Unit_form_opciones.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDatos_DorodEDEwin;
class TFrame_Boton_Color;

class TFrame_Opciones_Mapa : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Mapa(QWidget* owner = nullptr);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;
  void CheckBoxCachearClick();
  void BotExplorarCacheClick();

  QCheckBox* CheckBoxRecuadrosMapas;
  QCheckBox* CheckBoxHalftone;
  QCheckBox* CheckBoxBitmapBase;
  QCheckBox* CheckBoxCacheECW;
  QLabel* LabelMaxMapas2D;
  QLineEdit* EditMaxMapas2D;
  QLabel* LabelMemoriaMaximaMapas;
  QLineEdit* EditMemoriaMaximaMapas;
  QLabel* LabelMb;
  // Why the ECW cache cannot be used here; what 0 means for the map memory.
  QLabel* LabelSinECW;
  QLabel* LabelMemoriaAutomatica;
  QWidget* PanelMapasRemots;
  QLabel* MapasRemots;
  QCheckBox* CheckBoxCachear;
  QLabel* LabelPathCacheWebMaps;
  QLineEdit* LabeledEditPathCacheWebMaps;
  QPushButton* BotExplorarCache;
  QLabel* LabelSizeCacheWebMaps;
  QLineEdit* LabeledEditSizeCacheWebMaps;

 private:
  void Habilita_Cache();
};

class TFrame_Opciones_Cuadricula : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_Cuadricula(QWidget* owner, TDatos_DorodEDEwin* visor);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  // Any change: the whole page applied, the map repainted.
  void Cambio();

  // The item text of a stored spacing (before the lookup in the lists).
  static DString Texto_Proyeccion(double km);
  static DString Texto_Grados(double grados);
  // The spacing of an item text: kilometres, degrees.
  static double Escala_Proyeccion(const char* texto);
  static double Escala_Grados(const char* texto);

  // Repaints the viewer (tests count).
  static std::function<void(TDatos_DorodEDEwin*)> Repinta;

  QLabel* LabelRejillaUTM;
  QComboBox* ComboBoxRejilla_UTM;
  TFrame_Boton_Color* Frame_Boton_Color_Grad_UTM;
  QCheckBox* CheckLabelsCuadProy;
  QLabel* LabelRejillaGrados;
  QComboBox* ComboBoxRejilla_Grados;
  TFrame_Boton_Color* Frame_Boton_Color_Grad_Grados;
  QCheckBox* CheckBoxLabelsCuadGrados;
  QCheckBox* CheckBoxUsarDatumMapaPrimario;

 private:
  TDatos_DorodEDEwin* visor_;
  bool cargando_ = true;
};

class TFrame_Opciones_Vista_2D : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_Vista_2D(QWidget* owner, TDatos_DorodEDEwin* visor);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void CheckBoxScrollsClick();
  void Color_Cambiado();

  // Tells the main window the view settings changed (its message 0x5567);
  // the program installs it.
  static std::function<void()> Avisa_Ventana;

  QCheckBox* CheckBoxScrolls;
  QLabel* ImageScrolls;
  QCheckBox* CheckBoxFlechasPanBordeMouse;
  QLabel* ImageArrows;
  QCheckBox* CheckBoxIdentificacion;
  QLabel* ImageHint;
  TFrame_Boton_Color* Frame_Boton_Color_Fondo;

 private:
  TDatos_DorodEDEwin* visor_;
  bool cargado_ = false;
};

class TFrame_Opciones_Vista_3D : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Vista_3D(QWidget* owner = nullptr);
  static void Registra();
  void Titulo(DString& titulo) override;
};
