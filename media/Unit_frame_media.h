#pragma once
// The media side frame ("Media"). Viewing mode (0) shows one file: a picture
// fitted into the frame with zoom buttons and scroll bars, or a video played
// through the video object, from a start time and at the animation's speed.
// Capture mode (1) previews the camera and records AVI files, with a status
// table of what it does.
#include <QFrame>

#include <cstdint>
#include <memory>
#include <string>

#include "Dstring.h"
#include "Plat_messages.h"
#include "Rect_ig.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolButton;
class TControlFlota;
class TDibIGformat;
class TFrame_Video;
class TVideoVetra;

class TFrame_Media : public QFrame {
 public:
  // To the main window: a command (wparam: its id), close the frame (wparam: its id).
  static constexpr uint32_t MSG_COMANDA = 0x4542;
  static constexpr uint32_t MSG_CIERRA_FRAME = 0x5556;
  static constexpr int Comanda_Play = 706, Comanda_Pausa = 707;
  static constexpr int Zoom_Minimo = 5, Zoom_Maximo = 400, Paso_Zoom = 5;
  static constexpr int Alto_Panel_Video = 80;

  explicit TFrame_Media(QWidget* padre = nullptr);
  // Resumes the animation only when this frame paused it.
  ~TFrame_Media() override;

  // modo 0: show the file; 1: camera preview and recording. flota: the
  // document's fleet (the recordings' marks). inicio: seconds into a video.
  void Muestra(int modo, TControlFlota* flota, const double* inicio, const char* fichero, float velocidad);
  void Pausa();
  void Continua();
  // The frame manager's 0x5565: 1.
  int Acepta_Mensaje() const { return 1; }
  static void Pon_Ventana_Principal(plat::Handle principal);

  // Handlers.
  void recordingClick();
  void previewClick();
  void Panel_VideoResize();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void FrameMouseWheelUp();
  void FrameMouseWheelDown();
  void Timer1Timer();
  void PaintBoxPaint();
  void Estado();

  // The picture's place in Panel_Principal (W x H at L, T) for a picture of
  // w x h, the zoom and the scroll fractions.
  static TRectIG Rect_Imagen(int W, int H, int L, int T, int w, int h, int zoom, double fx, double fy,
                             int ancho_caja);

  int Modo() const { return modo_; }
  int Zoom() const { return zoom_; }
  bool Reproduciendo() const { return reproduciendo_; }
  bool Grabando() const { return grabando_; }
  bool Usado() const { return usado_; }
  bool Ajuste() const { return ajuste_; }
  int Cuenta_Atras() const { return cuenta_atras_; }
  bool Pauso_Animacion() const { return pauso_animacion_; }
  TVideoVetra* Video() const { return video_.get(); }
  TFrame_Video* Superficie() const { return superficie_; }
  TDibIGformat* Imagen() const { return imagen_.get(); }
  const std::string& Fichero() const { return fichero_; }

  QWidget* Panel_Principal;
  QWidget* Panel_PaintBox;
  QWidget* PaintBox;
  QWidget* PanelScrollHoriz;
  QScrollBar* ScrollBarHoritz;
  QScrollBar* ScrollBarVertical;
  QWidget* Panel_Foto;
  QPushButton *Button1, *Button2, *Button3, *Button4;
  QWidget* Panel_Video;
  QToolButton* recording;
  QToolButton* preview;
  QLabel *Estat, *archivo, *capturadora, *videoinputs, *codecvid, *codecaud, *calidad, *frame_rate;
  QLabel *Estat1, *archivo1, *capturadora1, *videoinputs1, *codecvid1, *codecaud1, *calidad1, *frame_rate1;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *StartWebCam, *StopWebCam;
  QTimer* Timer1;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Crea_Video();
  void Comanda_Principal(int id);
  void Rellena_Valores();

  int modo_ = -1;  // no call yet
  std::unique_ptr<TVideoVetra> video_;
  std::unique_ptr<TDibIGformat> imagen_;
  TFrame_Video* superficie_ = nullptr;
  TControlFlota* flota_ = nullptr;
  const double* inicio_ = nullptr;
  double valor_inicio_ = 0;
  std::string fichero_;
  float velocidad_ = 1.0f;
  bool reproduciendo_ = false, grabando_ = false, usado_ = false, ajuste_ = false;
  bool pauso_animacion_ = false;
  int zoom_ = 100;
  int cuenta_atras_ = 0;
};
