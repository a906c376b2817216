/*
 * Loads one picture file and shows it stretched over a popup window. Muestra picks the file, reads
 * it, sizes and places the window and arms or stops the timer; the paint box then draws whatever
 * imagen_ holds. The timer and Escape both end in closeEvent, which stops the timer and frees the
 * picture, so reopening goes through Muestra again.
 */
#include "Unit_form_visor_asociados.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "Contenedor.h"
#include "Idc_vector.h"
#include "Nom_fitx.h"
#include "Unit_form_fuente.h"

class TPaintBoxAsociados : public QWidget {
 public:
  explicit TPaintBoxAsociados(TForm_Visor_Asociados* form) : QWidget(form), form_(form) {
    setObjectName("PaintBox");
    // Qt does not erase the background first, so both branches of paintEvent must cover the whole
    // box.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(this));
    if (!h) return;
    {
      TCanvasIG canvas(h);
      IDCdir dc(width(), height());
      dc.Set_Canvas(&canvas);
      const TRectIG destino(0, 0, width(), height());
      if (const TDibIGformat* d = form_->imagen_.get()) {
        dc.Set_Modo_Stretch(HALFTONE);
        dc.Pinta_Dib(destino, TRectIG(0, 0, d->Ancho(), d->Alto()), *d);
      } else {
        dc.Set_Pluma(TColorIG::Blanco(), 1);
        dc.Set_Brocha(TColorIG::Blanco());
        dc.Pinta_Rectangulo(destino);
      }
      // The canvas is detached before it is destroyed, and the block ends before Libera_HDC so
      // that nothing still uses the handle.
      dc.Set_Canvas(nullptr);
    }
    Libera_HDC(h);
  }

 private:
  TForm_Visor_Asociados* form_;
};

TForm_Visor_Asociados::TForm_Visor_Asociados(QWidget* principal)
    : QWidget(principal, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), principal_(principal) {
  setObjectName("Form_Visor_Asociados");
  Aplica_Fuente_Form(this, nullptr, 0);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  PaintBox = new TPaintBoxAsociados(this);
  capa->addWidget(PaintBox);
  resize(414, 257);
  TimerCerrar = new QTimer(this);
  TimerCerrar->setObjectName("TimerCerrar");
  TimerCerrar->setInterval(1000);
  connect(TimerCerrar, &QTimer::timeout, this, [this] { TimerCerrarTimer(); });
}

TForm_Visor_Asociados::~TForm_Visor_Asociados() = default;

void TForm_Visor_Asociados::Tamanyo_Reducido(int& w, int& h) {
  if (w <= Ancho_Maximo && h <= Alto_Maximo) return;
  // Integer division rounds the factor down: 1700 x 900 gives max(2, 1) = 2 and 850 x 450, while
  // 1000 x 700 gives 1 and stays as it is.
  const int f = std::max(std::max(w / Ancho_Maximo, h / Alto_Maximo), 1);
  w = int(double(w) / f);
  h = int(double(h) / f);
}

void TForm_Visor_Asociados::Muestra(const TContenedor* contenedor, bool cierre_automatico, const char* fichero) {
  DString nombre;
  if (contenedor) nombre = contenedor->Nombre_Tipo_Ext(2);
  // A file name given by the caller wins over the container's picture.
  if (fichero && *fichero) nombre.Asigna_Texto(fichero);
  if (nombre.Es_Vacia()) return;
  auto nueva = std::make_unique<TDibIGformat>();
  DString error;
  if (!nueva->Lee(nombre.Texto(), error)) return;
  imagen_ = std::move(nueva);
  int w = imagen_->Ancho(), h = imagen_->Alto();
  Tamanyo_Reducido(w, h);
  resize(w, h);
  if (principal_) {
    const QPoint c = principal_->geometry().center();
    int left = c.x() - w / 2, top = c.y() - h / 2;
    // The edge is pulled back to 0 only when the main window's centre is itself positive; on a
    // screen with negative coordinates the popup stays beside it.
    if (left < 0 && c.x() > 0) left = 0;
    if (top < 0 && c.y() > 0) top = 0;
    move(left, top);
  }
  setWindowTitle(QString::fromUtf8(TStringNomFitx(nombre.Texto()).Nombre().Texto()));
  show();
  PaintBox->update();
  if (cierre_automatico) {
    // The one-second ticks compare with this deadline, so the window closes at the first tick
    // after it; another Muestra moves it on.
    Hora_Cierre = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(Segundos_Cierre));
    TimerCerrar->start();
  } else {
    TimerCerrar->stop();
  }
}

void TForm_Visor_Asociados::TimerCerrarTimer() {
  if (std::chrono::steady_clock::now() <= Hora_Cierre) return;
  TimerCerrar->stop();
  close();
}

void TForm_Visor_Asociados::closeEvent(QCloseEvent* e) {
  TimerCerrar->stop();
  imagen_.reset();
  QWidget::closeEvent(e);
}

void TForm_Visor_Asociados::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) close();
}

TForm_Visor_Asociados* Form_Visor_Asociados(QWidget* principal) {
  // The pointer turns null when the main window deletes the popup, and the next call makes a new
  // one.
  static QPointer<TForm_Visor_Asociados> form;
  if (!form) form = new TForm_Visor_Asociados(principal);
  return form.data();
}
