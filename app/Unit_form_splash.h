#pragma once
// The splash window: the edition's picture with the version, shown from the
// start. Its 500 ms timer drives the start of the main window: after two
// seconds the main window is activated (on the very first run the language
// chooser comes first), after five the splash asks the main window to destroy
// it. The user cannot close it; dragging the picture moves it. Where the
// desktop composites, the picture is shown with its own translucency.
#include <QWidget>

#include <functional>
#include <memory>

#include "Unit_form_layered_forms.h"

class QImage;
class QLabel;
class QPushButton;
class QTimer;
class TAForm_DorodEDE;
class TMonitorProc;

class DString;

// A picture of the program read by its extension, rows top-down, 32-bit with
// its alpha or 24-bit; false with the reader's error.
bool Lee_Imagen_Programa(const char* fichero, QImage& imagen, DString& error);

class TForm_Splash : public QWidget {
 public:
  static constexpr int Intervalo_ms = 500;
  static constexpr int Activacion_ms = 2000;
  static constexpr int Cierre_ms = 5000;

  explicit TForm_Splash(TAForm_DorodEDE* principal);
  ~TForm_Splash() override;

  // The edition's picture: "Splash_Terra_V6.png" for the build's edition.
  static const char* Fichero_Splash(int edicion);
  // First activation of the run: starts the timer and the layered display.
  void FormActivate();
  // One tick of the timer.
  void TimerSplashTimer();
  // Caption, version labels, the picture; again after a language change.
  void Pon_Textos_Splash();
  // Reads the picture of the program folder by its extension; false when it
  // cannot be read (the splash stays without a background).
  bool Carga_Imagen_Splash(const char* fichero);
  void InvalidateBlend();
  void Coloca_Imagenes();
  // The drag answer: true ("caption") over the picture.
  bool Arrastra_En(const QPoint& p) const;

  double Transcurrido_ms() const { return transcurrido_; }
  bool Activado() const { return activado_; }
  bool Blend_Activo() const { return capa_ && capa_->Activo(); }
  // The language chooser; true when the language changed. Tests may replace it.
  std::function<bool()> Selector_Idioma;
  // The process-wide marks (first activation, chooser shown), for tests.
  static void Reinicia_Proceso();
  static bool Selector_Mostrado();

  QLabel* ImageFondoSenderix;
  QLabel* ImageInferior;
  QLabel* LabelVersion;
  QLabel* LabelVersion2;
  QLabel* LabelTitulo;
  QLabel* LabelNomPrograma;
  QPushButton* BotCerrar;
  QTimer* TimerSplash;
  const QImage& Imagen() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  TAForm_DorodEDE* principal_;
  std::unique_ptr<TMonitorProc> monitor_;
  std::unique_ptr<QImage> imagen_;        // the picture with its alpha
  std::unique_ptr<TLayeredQORWin> capa_;
  double transcurrido_ = 0;
  bool pendiente_ = true;
  bool activado_ = false;
  int alto_activacion_ = 0;
  QPoint arrastre_;
};
