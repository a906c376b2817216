/*
 * Shows video frames on a black surface that covers its host widget. Muestra_Frame copies each
 * frame into a QImage and requests a repaint, and paintEvent later scales that copy, so the
 * caller's frame is not needed once the call returns.
 */
#include "Unit_frame_video.h"

#include <QEvent>
#include <QPainter>

#include <cstring>

#include "Dib_ig.h"

TFrame_Video::TFrame_Video(QWidget* anfitrion) : QWidget(anfitrion) {
  setObjectName("Superficie_Video");
  // Qt no longer clears the background, so paintEvent has to fill the whole surface itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (anfitrion) {
    // Fills the host (align client) whatever its size.
    setGeometry(anfitrion->rect());
    anfitrion->installEventFilter(this);
  }
  hide();
}

bool TFrame_Video::eventFilter(QObject* o, QEvent* e) {
  if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  // False lets the host still process its own event.
  return false;
}

void TFrame_Video::Muestra_Frame(const TDibIG& frame) {
  const int ancho = frame.Ancho(), alto = frame.Alto();
  // The copy below moves three bytes per pixel, so other depths are ignored and not counted.
  if (ancho <= 0 || alto <= 0 || frame.Bits_Por_Pixel() != 24) return;
  if (imagen_.width() != ancho || imagen_.height() != alto) imagen_ = QImage(ancho, alto, QImage::Format_BGR888);
  // A positive signed height means the bottom row is stored first: with 480 rows, y = 0 reads row
  // 479.
  const bool abajo_arriba = frame.Alto_Con_Signo() > 0;
  for (int y = 0; y < alto; ++y)
    std::memcpy(imagen_.scanLine(y), frame.Bits() + int64_t(abajo_arriba ? alto - 1 - y : y) * frame.Bytes_Fila(),
                size_t(ancho) * 3);
  ++frames_;
  update();
}

void TFrame_Video::Pon_Visible(bool visible) {
  if (visible) {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
  } else {
    hide();
  }
}

void TFrame_Video::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (imagen_.isNull()) return;
  // Scaled into the surface, keeping its shape.
  const QSize s = imagen_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(r, imagen_);
}
