/*
 * Shows a sky picture in a window shared by the whole run. Recibe_Satelites feeds the drawing
 * object and requests a repaint; the paint box then calls PaintBoxSatsPaint, which draws off
 * screen and copies the image to the widget. The drawing object is requested once, in the
 * constructor, so the factory has to be installed before the window is made.
 */
#include "Unit_form_vista_satelites.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <mutex>

#include "Fichero_idioma.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Unit_form_fuente.h"

namespace {

std::mutex g_fabrica_satelites_mutex;
TFabricaDibujoSatelites g_fabrica_satelites;
// Becomes null when an owner deletes the window; Instancia then makes a new one.
QPointer<TForm_Vista_Satelites> g_vista;

class TPaintBoxSats : public QWidget {
 public:
  explicit TPaintBoxSats(TForm_Vista_Satelites* f) : QWidget(f), f_(f) { setObjectName("PaintBoxSats"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    f_->PaintBoxSatsPaint(p);
  }

 private:
  TForm_Vista_Satelites* f_;
};

}  // namespace

void (*TForm_Vista_Satelites::Muestra)(QDialog& dialogo) = nullptr;

void Pon_Fabrica_Dibujo_Satelites(TFabricaDibujoSatelites fabrica) {
  std::lock_guard<std::mutex> l(g_fabrica_satelites_mutex);
  g_fabrica_satelites = std::move(fabrica);
}

TForm_Vista_Satelites::TForm_Vista_Satelites(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Vista_Satelites");
  setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(38)));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  PaintBoxSats = new TPaintBoxSats(this);
  capa->addWidget(PaintBoxSats);
  resize(395, 201);
  {
    // The factory runs with the mutex held, so it must not call Pon_Fabrica_Dibujo_Satelites,
    // which would lock it again.
    std::lock_guard<std::mutex> l(g_fabrica_satelites_mutex);
    if (g_fabrica_satelites) dibujo_ = g_fabrica_satelites();
  }
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Vista_Satelites::~TForm_Vista_Satelites() = default;

TForm_Vista_Satelites* TForm_Vista_Satelites::Instancia(QWidget* propietario) {
  // The owner counts at creation; later calls return the existing window whatever they pass.
  if (!g_vista) g_vista = new TForm_Vista_Satelites(propietario);
  return g_vista;
}

TForm_Vista_Satelites* TForm_Vista_Satelites::Existente() { return g_vista; }

void TForm_Vista_Satelites::Abre() {
  setWindowTitle(QString::fromUtf8(Idioma_MovingMap.Texto(46)));
  if (Muestra)
    Muestra(*this);
  else
    exec();
}

void TForm_Vista_Satelites::Recibe_Satelites(const char* texto, int flags) {
  // Flags 3 mean fix and link, 2 a link without a fix. A null text becomes an empty one.
  if (dibujo_) dibujo_->Actualiza(texto ? texto : "", (flags & 1) != 0, (flags & 2) != 0);
  PaintBoxSats->update();
}

void TForm_Vista_Satelites::PaintBoxSatsPaint(QPainter& p) {
  const int w = PaintBoxSats->width(), h = PaintBoxSats->height();
  p.fillRect(0, 0, w, h, palette().window());
  if (!dibujo_ || w <= 0 || h <= 0) return;
  TImagenIG imagen;
  if (!imagen.Crea(w, h)) return;
  IDCdir dc(w, h);
  TCanvasIG lienzo(imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);
  dc.Set_Brocha(TColorIG::TColorIG_RGB(0xF0, 0xF0, 0xF0));
  dc.Set_Pluma(TColorIG::TColorIG_RGB(0xF0, 0xF0, 0xF0), 1);
  dc.Pinta_Rectangulo(TRectIG(0, 0, w + 1, h + 1));
  dibujo_->Pinta(dc, TRectIG(0, 0, w, h));
  // lienzo is destroyed before dc, so dc must let go of it first.
  dc.Set_Canvas(nullptr);
  const TDatosDib d = imagen.Datos_Dib();
  // QImage uses the bits in place without copying them, so imagen has to live until the drawing is
  // done.
  if (d.bits && d.ancho > 0) p.drawImage(0, 0, QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32));
}
