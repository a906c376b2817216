#pragma once
// The video page: the capture devices for video and sound, the video input,
// the compression mode, quality and codecs, the frame rate, the data fields
// drawn over recorded video and a live preview of the chosen camera. The page
// owns a video object of its own for the device lists and the preview; the
// preview runs only while the page shows, so a hidden dialog never keeps the
// camera open.
#include <QWidget>

#include <memory>

#include "Unit_form_opciones.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TFrame_Video;
class TVideoVetra;

class TFrame_Opciones_Video : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Video(QWidget* owner);
  ~TFrame_Opciones_Video() override;
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  // The stored text of each compression mode, by item index.
  static const char* Texto_Modo(int indice);
  // The item index of a stored mode text (-1 for none of them).
  static int Indice_Modo(const char* texto);

  void Timer1Timer();
  void ModoCompresComboChange();
  void CalidadComboChange();
  void CodecVideoComboChange();
  void CodecAudioComboChange();
  void CapturaAudioComboChange();
  void Edit3Change();
  void Edit2Change();
  void CapturaVideoComboChange();
  void VideoInputsComboChange();
  void CheckBox1Click();
  void Button1Click();

  TVideoVetra* Video() const { return video_.get(); }
  TFrame_Video* Superficie() const { return superficie_; }
  bool Cargando() const { return cargando_; }
  bool Entradas_Pendientes() const { return entradas_pendientes_; }

  QWidget* Panel5;
  QLabel* Label7;
  QWidget* Panel8;
  QLabel* Label8;
  QComboBox* CapturaVideoCombo;
  QLabel* Label10;
  QComboBox* VideoInputsCombo;
  QLabel* Label9;
  QComboBox* CapturaAudioCombo;
  QLabel* Label6;
  QComboBox* CodecVideoCombo;
  QLabel* Label2;
  QComboBox* CodecAudioCombo;
  QPushButton* Button1;
  QLabel* Label4;
  QLineEdit* Edit2;
  QWidget* Panel1;
  QLabel* Label1;
  QComboBox* ModoCompresCombo;
  QLabel* Label3;
  QComboBox* CalidadCombo;
  QLabel* Label5;
  QLineEdit* Edit3;
  QWidget* PanelVideoGrabber;
  QCheckBox* CheckBox1;
  QTimer* Timer1;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Habilita_Compresion(int modo);
  void Rellena_Dispositivos_Video();
  // Apply, then the video devices listed again and the preview as the box says.
  void Reenumera();
  // Starts or stops the preview by the box; it starts only while the page
  // shows and the video object is not opening a device.
  void Previsualizacion();

  std::unique_ptr<TVideoVetra> video_;
  TFrame_Video* superficie_ = nullptr;
  bool cargando_ = true;
  bool entradas_pendientes_ = true;
  // The preview waits for the device being opened.
  bool previsualizacion_pendiente_ = false;
};
