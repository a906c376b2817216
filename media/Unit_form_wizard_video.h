#pragma once
// The video synchronisation wizard: the user marks a track point whose moment
// is known (a target dragged onto the map), opens a video, steps to the frame
// that shows the same moment and captures it; finishing computes when the
// video started, cuts the track into its own segment for the video's length
// and attaches the video to it. Modeless; the opener keeps one for the run.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "Nom_fitx.h"
#include "Punt_coords.h"
#include "Temporales.h"

class IDC_Senderix;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTableWidget;
class QTextEdit;
class QToolButton;
class TBarraSlider;
class TVideoVetra;
class TVolGPS;
class TFrame_Video;

// What the wizard needs of the document that shows the map.
struct TDocumentoVideo {
  // The track point under a screen point (global coordinates): the track's
  // element id and the point's index; false when there is none.
  std::function<bool(const QPoint& global, uint64_t& track, int& punto)> Punto_En_Pantalla;
  // The track with that id while the document holds it, else null.
  std::function<TVolGPS*(uint64_t id)> Track;
  // The map's drawing context (null while there is none).
  std::function<IDC_Senderix*()> Dc;
  // The map repaints.
  std::function<void()> Redibuja;
  // The document changed (after a video was attached).
  std::function<void()> Refresca;
};

class TForm_Wizard_Video : public QWidget {
 public:
  explicit TForm_Wizard_Video(QWidget* owner = nullptr);
  ~TForm_Wizard_Video() override;

  // Starts over at page 1 for the document and shows the wizard.
  void Muestra(const TDocumentoVideo& documento);
  // After a map paint: the red disc at the chosen point.
  void Pinta_Punto();
  // The point tables again (a view or data change).
  void Muestra_Punto();

  // The steps behind the controls (tests drive them directly).
  void Button1Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click() { Muestra_Pagina(0); }
  void Button13Click() { Muestra_Pagina(1); }
  void Button14Click() { Muestra_Pagina(2); }
  void Cancelar4Click() { close(); }
  void esborraClick();
  void esborra1Click();
  void capturarClick();
  // The chosen file opened in the player (the open dialog's and Enter's end).
  bool Abre_Video(const char* fichero);
  void EditVideoKeyPress();
  void ButtontObrirVideoClick();
  // The mouse released at a screen point after a drag of the target.
  void Suelta_Objetivo(const QPoint& global);
  void VideoGrabberFrameProgress(int64_t frame);

  // The chosen point: by the track's id, never by its address.
  void Pon_Punto(uint64_t track, int punto);
  bool Hay_Punto() const { return posicion_valida_; }
  const TPuntoCoord& Posicion() const { return posicion_; }
  TVolGPS* Track_Elegido() const;
  int Indice() const { return indice_; }
  int Pagina() const;
  bool Capturado() const { return capturado_; }
  int64_t Frame_Capturado() const { return frame_capturado_; }
  int64_t Tiempo_Capturado() const { return tiempo_capturado_; }
  const TStringNomFitx& Fichero_Video() const { return fichero_video_; }
  const TStringNomFitx& Imagen_Capturada() const { return imagen_capturada_; }
  TVideoVetra* Video() const { return video_.get(); }
  // The frame text of page 3 and 4.
  static QString Texto_Frame(const char* video, bool capturado, int64_t frame, int64_t tiempo);
  // "Frame: n Temps: hh:mm:ss ff".
  static QString Texto_Progreso(int64_t frame, int horas, int minutos, int segundos, int fotograma);
  // The open dialog (tests answer it); empty: the file dialog.
  std::function<bool(const char* filtro, TStringNomFitx& fichero)> Elige_Fichero;

  QStackedWidget* PageControl = nullptr;
  QLabel* Image3 = nullptr;
  QLabel* Titul = nullptr;
  QLabel* Info = nullptr;
  QLabel* Info1 = nullptr;
  QPushButton* Button1 = nullptr;
  QWidget* Panel_arrastrar = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Escollir = nullptr;
  QLabel* Arrastrar = nullptr;
  QLabel* escollit = nullptr;
  QTableWidget* Taula = nullptr;
  QPushButton* esborra = nullptr;
  QPushButton* Button10 = nullptr;
  QPushButton* Button7 = nullptr;
  QLabel* EscollirFrame = nullptr;
  QToolButton* ButtontObrirVideo = nullptr;
  QLineEdit* EditVideo = nullptr;
  QWidget* PanelVideo = nullptr;
  QWidget* Panel12 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QPushButton *play = nullptr, *pause = nullptr, *stop = nullptr;
  QPushButton *Button6 = nullptr, *Button5 = nullptr, *Button12 = nullptr, *Button11 = nullptr;
  QLineEdit* Edit = nullptr;
  QPushButton* capturar = nullptr;
  QTextEdit* RichEdit = nullptr;
  QWidget* Panel10 = nullptr;
  QPushButton* Button13 = nullptr;
  QPushButton* Button8 = nullptr;
  QPushButton* esborra1 = nullptr;
  QLabel* escollit1 = nullptr;
  QTableWidget* Taula1 = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* Framescollit = nullptr;
  QTextEdit* RichEdit1 = nullptr;
  QPushButton* Button14 = nullptr;
  QPushButton* Button9 = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Muestra_Pagina(int pagina);
  void Muestra_Controles_Video(bool visible);
  void Refresca_Texto_Frame();
  void Crea_Video();

  TDocumentoVideo documento_;
  TPuntoCoord posicion_;
  bool posicion_valida_ = false;
  uint64_t id_track_ = 0;
  int indice_ = -1;
  std::unique_ptr<TVideoVetra> video_;
  TFrame_Video* superficie_ = nullptr;
  std::unique_ptr<TBarraSlider> barra_;
  TStringNomFitx fichero_video_;
  bool capturado_ = false;
  int64_t frame_capturado_ = 0, tiempo_capturado_ = 0;
  TStringNomFitx imagen_capturada_;
  // The captured frames live until the wizard goes.
  TGestorArchivosTemporales temporales_;
  bool arrastre_pendiente_ = false, arrastrando_ = false;
};
