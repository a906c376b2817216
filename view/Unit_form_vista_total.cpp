/*
 * Keeps a miniature of the map and the main view in step, in both directions. Actualiza takes the
 * zone and view rectangles, and Pinta_Caja draws the view's frame over the viewer's miniature
 * picture. Mouse and wheel go the other way: a point in the miniature is converted through zona_
 * and moves or zooms visor_->Dc. actualizando_ marks the size changes made by this code itself, so
 * that resizeEvent answers only the others.
 */
#include "Unit_form_vista_total.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "Config_gps.h"
#include "Config_visor.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Visor_senderix.h"

namespace {

constexpr uint32_t WM_CIERRA_VISTA_TOTAL = 0x4544;

}  // namespace

class TPaintBoxTotal : public QWidget {
 public:
  explicit TPaintBoxTotal(TForm_Vista_Total* form) : QWidget(form), form_(form) {
    setObjectName("PaintBoxTotal");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override { form_->Pinta_Caja(this); }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->Pulsado(Punto(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) form_->Movido(Punto(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) form_->Soltado(Punto(e));
  }

 private:
  static TPointIG Punto(QMouseEvent* e) {
    const QPoint q = e->position().toPoint();
    return TPointIG(q.x(), q.y());
  }
  TForm_Vista_Total* form_;
};

TForm_Vista_Total::TForm_Vista_Total(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("Form_Vista_Total");
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  PaintBoxTotal = new TPaintBoxTotal(this);
  capa->addWidget(PaintBoxTotal);
  // Keeps resizeEvent from treating this first size as one chosen by the user.
  actualizando_ = true;
  resize(Lado_Inicial, Lado_Inicial);
  actualizando_ = false;
}

void TForm_Vista_Total::Inicia(TVisor_Senderix* visor, plat::Handle principal, QMenu* menu) {
  if (isVisible()) return;
  // Qt holds back the resize event of a hidden widget until show(), so the flag has to cover the
  // showing as well.
  actualizando_ = true;
  principal_ = principal;
  visor_ = visor;
  miniatura_ = TRectIG(0, 0, Lado_Inicial, Lado_Inicial);
  zona_ = miniatura_;
  const char* titulo = Idioma_DorodEDE.Texto(86);
  setWindowTitle(QString::fromUtf8(titulo && *titulo ? titulo : "Overview"));
  show();
  int top = config ? config->Pos_Y_Mapa_Miniatura.Valor() : 400;
  int left = config ? config->Pos_X_Mapa_Miniatura.Valor() : 600;
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    // Each coordinate is checked on its own against the primary screen: a stored top of 900 on a
    // screen 768 high becomes 200 while left is kept.
    const QRect g = s->geometry();
    if (top < 0 || top > g.height()) top = Pos_Fuera_Pantalla;
    if (left < 0 || left > g.width()) left = Pos_Fuera_Pantalla;
  }
  move(left, top);
  // Set after the first placement, so the moves delivered up to here on the first opening are not
  // stored.
  guarda_posicion_ = true;
  mostrada_ = false;
  if (menu) {
    PaintBoxTotal->setContextMenuPolicy(Qt::CustomContextMenu);
    // Inicia runs at each opening; without this, every reopening would add one more connection and
    // the menu would pop up several times.
    QObject::disconnect(PaintBoxTotal, &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(PaintBoxTotal, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(PaintBoxTotal->mapToGlobal(p)); });
  }
  actualizando_ = false;
}

void TForm_Vista_Total::Pon_Tamanyo_Cliente(int ancho, int alto) {
  if (ancho > 0 && alto > 0 && (width() != ancho || height() != alto)) resize(ancho, alto);
}

void TForm_Vista_Total::Actualiza(const TRectIG& zona, const TRectIG& vista) {
  // The window takes the zone's size here; without the flag resizeEvent would adjust that size
  // again and ask the viewer for another full redraw.
  actualizando_ = true;
  zona_ = zona;
  Pon_Tamanyo_Cliente(zona.Ancho(), zona.Alto());
  vista_ = vista;
  // A view wider and higher than the whole zone shows it all: no rectangle.
  mostrada_ = !(vista.Ancho() > zona.Ancho() && vista.Alto() > zona.Alto());
  PaintBoxTotal->update();
  actualizando_ = false;
}

void TForm_Vista_Total::Pinta_Caja(QWidget* caja) {
  HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(caja));
  if (!h) return;
  {
    TCanvasIG canvas(h);
    IDCdir dc(caja->width(), caja->height());
    dc.Set_Canvas(&canvas);
    dc.Set_Pluma(TColorIG::Blanco(), 1);
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Pinta_Rectangulo(TRectIG(0, 0, caja->width(), caja->height()));
    if (visor_ && visor_->Imagen_Miniatura.Tiene_Bitmap())
      dc.Pinta_Imagen(visor_->Imagen_Miniatura,
                      TRectIG(0, 0, visor_->Imagen_Miniatura.Ancho(), visor_->Imagen_Miniatura.Alto()));
    if (mostrada_) {
      dc.Set_Pluma(TColorIG::Rojo(), 1);
      dc.Pinta_Marco_Rect(vista_);
    }
    dc.Set_Canvas(nullptr);
  }
  Libera_HDC(h);
}

void TForm_Vista_Total::Pulsado(const TPointIG& p) {
  if (!mostrada_) return;
  arrastrando_ = true;
  TRectIG v = vista_;
  v.Normaliza();
  if (p.x >= v.left && p.x < v.right && p.y >= v.top && p.y < v.bottom) {
    // The distance from the pointer to the centre is kept for the whole drag, so the rectangle
    // does not jump. With the centre at (150, 150) and a press at (120, 130) it is (30, 20);
    // moving to (140, 130) puts the centre at (170, 150).
    const TPointIG c = v.Centro();
    desfase_ = TPointIG(c.x - p.x, c.y - p.y);
  } else {
    // A press outside centres the rectangle on the pointer; the main view follows only with the
    // next move or the release.
    desfase_ = TPointIG(0, 0);
    const int w2 = v.Ancho() / 2, h2 = v.Alto() / 2;
    vista_ = TRectIG(p.x - w2, p.y - h2, p.x - w2 + v.Ancho(), p.y - h2 + v.Alto());
    PaintBoxTotal->update();
  }
}

void TForm_Vista_Total::Mueve_Vista(const TPointIG& p) {
  TRectIG v = vista_;
  v.Normaliza();
  const int w2 = v.Ancho() / 2, h2 = v.Alto() / 2;
  const TPointIG c(p.x + desfase_.x, p.y + desfase_.y);
  // The far edges add the full width and height, not twice the half, so odd sizes survive: width
  // 81 round x = 50 runs from 10 to 91.
  vista_ = TRectIG(c.x - w2, c.y - h2, c.x - w2 + v.Ancho(), c.y - h2 + v.Alto());
  // Painted at once, so the rectangle keeps up with the pointer before the main view is moved.
  PaintBoxTotal->repaint();
  if (visor_ && visor_->Dc) visor_->Dc->Rect_a_Vista(zona_, vista_);
}

void TForm_Vista_Total::Movido(const TPointIG& p) {
  if (!mostrada_ || !arrastrando_) return;
  Mueve_Vista(p);
}

void TForm_Vista_Total::Soltado(const TPointIG& p) {
  if (!mostrada_ || !arrastrando_) return;
  arrastrando_ = false;
  Mueve_Vista(p);
}

void TForm_Vista_Total::Rueda(const QPoint& punto, int delta) {
  if (!visor_ || !visor_->Dc || !rect().contains(punto)) return;
  // The point goes from window to paint box, to a pixel of the main view and to a coordinate; if
  // either of the last two steps fails, nothing is zoomed.
  const QPoint q = PaintBoxTotal->mapFrom(this, punto);
  IDC_Senderix& dc = *visor_->Dc;
  TPointIG en_vista;
  if (!dc.Punto_a_Vista(zona_, TPointIG(q.x(), q.y()), en_vista)) return;
  TPuntoCoord c;
  if (!dc.Pixel_a_Coord(en_vista, c)) return;
  const double factor = delta > 0 ? Factor_Rueda : 1.0 / Factor_Rueda;
  dc.Zoom_Escala_Centro(c, dc.Escala() * factor);
  visor_->Repinta(nullptr);
}

bool TForm_Vista_Total::Rueda_Externa(const QPoint& pantalla, int delta) {
  if (!config || !config->Ver_Mapa_Miniatura.Valor() || !isVisible()) return false;
  // The frame counts too: over the title bar the wheel is reported as handled, although Rueda then
  // ignores the point.
  if (!frameGeometry().contains(pantalla)) return false;
  Rueda(mapFromGlobal(pantalla), delta);
  return true;
}

void TForm_Vista_Total::wheelEvent(QWheelEvent* e) {
  Rueda(e->position().toPoint(), e->angleDelta().y());
  e->accept();
}

void TForm_Vista_Total::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (actualizando_) return;
  // The resize made below would otherwise enter this handler again.
  actualizando_ = true;
  int w = std::clamp(width(), Lado_Minimo, Lado_Maximo);
  int h = std::clamp(height(), Lado_Minimo, Lado_Maximo);
  // The shorter side grows to the miniature's aspect.
  const double aspecto = miniatura_.Ancho() > 0 ? double(miniatura_.Alto()) / miniatura_.Ancho() : 1.0;
  // With aspect 1, 400 x 320 becomes 400 x 400; with aspect 0.5, 300 x 200 becomes 400 x 200.
  if (h > w * aspecto)
    w = int(h / aspecto);
  else
    h = int(w * aspecto);
  Pon_Tamanyo_Cliente(w, h);
  miniatura_ = TRectIG(0, 0, w, h);
  if (visor_) {
    // The viewer must learn the new size before the repaint is asked for, and the full redraw
    // makes it render the miniature anew.
    visor_->Ventana_Miniatura = miniatura_;
    visor_->Vista_Ajustada = 1;
    if (visor_->Dc) visor_->Dc->Redibujado_Total = true;
    visor_->Repinta(nullptr);
  }
  actualizando_ = false;
}

void TForm_Vista_Total::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (!guarda_posicion_ || !config) return;
  config->Pos_Y_Mapa_Miniatura.Set_Valor(y());
  config->Pos_X_Mapa_Miniatura.Set_Valor(x());
}

void TForm_Vista_Total::closeEvent(QCloseEvent* e) {
  // Posted, not called, so the main window reacts after this close event is over.
  if (principal_) plat::Post_Message(principal_, WM_CIERRA_VISTA_TOTAL);
  QWidget::closeEvent(e);
}

void TForm_Vista_Total::keyReleaseEvent(QKeyEvent* e) {
  if (OnTeclaSoltada) OnTeclaSoltada(e->key());
}
