#pragma once
// The notification popup: one program-wide always-on-top tool window that
// slides up in the lower right corner of the main window, shows a title,
// lines of text and clickable links for a fixed time and slides down again.
// A click on a link closes it and hands the link's text to the caller's
// handler. Main thread only; a 50 ms timer drives the animation.
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Temps.h"

class QTimer;

// A link label: blue, underlined, with the hand cursor; a click hands
// `Enlace` on.
class TLabelHiper : public QLabel {
  Q_OBJECT

 public:
  explicit TLabelHiper(QWidget* owner);
  DString Enlace;
  // Installed by the form that owns the label.
  std::function<void(TLabelHiper*)> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class TForm_Notificaciones : public QWidget {
 public:
  // Height of the title strip, where the popup starts and ends.
  static constexpr int kAlto_Titulo = 20;
  static constexpr int kAncho = 225;

  // The owner is the main window: the popup sits in its lower right corner
  // and follows it when it moves or is resized.
  explicit TForm_Notificaciones(QWidget* owner);
  ~TForm_Notificaciones() override;

  int Alto_Actual = 0;
  int Alto_Final = 0;
  int Y_Siguiente = 0;
  uint8_t Cerrando = 0;
  TTempsUTC Inicio;
  TStringNomFitx Icono;
  TDifTemps Duracion{0.0};
  DString Titulo;
  std::function<void(const DString& enlace)> OnEnlace;
  QTimer* Timer;
  // The clock of the animation (UTC now unless replaced, for tests).
  std::function<TTempsUTC()> Reloj;

  // Hides the window, destroys every line and link, and starts the lines at the top.
  void Vacia();
  void Anyade_Enlace(const char* texto, const char* enlace, bool derecha);
  void Anyade_Texto(const char* texto);
  // Starts a full grow, show and shrink cycle.
  void Muestra();
  void Coloca();
  // One step of the animation (the timer's event).
  void TimerTimer();
  void Al_Pulsar_Enlace(QObject* sender);

  // The area that the lines and links are placed in, below the title strip.
  QWidget* Cliente() const { return cliente_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TTempsUTC Ahora() const;
  void Pon_Titulo();

  QWidget* barra_;
  QLabel* icono_;
  QLabel* titulo_;
  QWidget* cliente_;
  QPointer<QWidget> principal_;
  QObject* pulsando_ = nullptr;
};

// The program's popup, made on first use with the main window as owner (again
// when that owner is gone).
TForm_Notificaciones& Form_Notificaciones(QWidget* principal);
