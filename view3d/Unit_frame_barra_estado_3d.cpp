/*
 * Keeps the texts of two panels and repaints when one changes. It draws the first panel itself,
 * but leaves the content of the second to Al_Pintar_Panel, after drawing its border.
 */
#include "Unit_frame_barra_estado_3d.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TBarraEstado3D::TBarraEstado3D(QWidget* padre) : QWidget(padre) {
  setFixedHeight(QFontMetrics(font()).height() + 6);
}

void TBarraEstado3D::Pon_Texto(int panel, const QString& texto) {
  QString& t = textos_[panel == 0 ? 0 : 1];
  if (t == texto) return;
  t = texto;
  update();
}

void TBarraEstado3D::Pon_Ancho_Panel0(int ancho) {
  ancho0_ = std::max(0, ancho);
  update();
}

QRect TBarraEstado3D::Rect_Panel(int panel) const {
  // Panel 1 starts after a gap of 2 pixels: with ancho0_ at 300, x is 302.
  return panel == 0 ? QRect(0, 0, ancho0_, height()) : QRect(ancho0_ + 2, 0, Ancho_Panel1, height());
}

void TBarraEstado3D::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QRect r0 = Rect_Panel(0);
  p.setPen(palette().mid().color());
  // drawRect puts its right and bottom lines one pixel outside the rectangle, hence the -1.
  p.drawRect(r0.adjusted(0, 0, -1, -1));
  p.setPen(palette().windowText().color());
  p.drawText(r0.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, textos_[0]);
  const QRect r1 = Rect_Panel(1);
  p.setPen(palette().mid().color());
  p.drawRect(r1.adjusted(0, 0, -1, -1));
  if (Al_Pintar_Panel) Al_Pintar_Panel(p, 1, r1);
}

void TBarraEstado3D::mouseDoubleClickEvent(QMouseEvent*) {
  if (Al_Doble_Click) Al_Doble_Click();
}
