#pragma once
// The status bar of the 3D frame: panel 0 shows a text, panel 1 (50 pixels
// wide) is drawn by its owner, who also hears double clicks.
#include <QString>
#include <QWidget>

#include <functional>

class TBarraEstado3D : public QWidget {
 public:
  static constexpr int Ancho_Panel1 = 50;
  explicit TBarraEstado3D(QWidget* padre = nullptr);

  void Pon_Texto(int panel, const QString& texto);
  const QString& Texto(int panel) const { return textos_[panel == 0 ? 0 : 1]; }
  void Pon_Ancho_Panel0(int ancho);
  int Ancho_Panel0() const { return ancho0_; }
  QRect Rect_Panel(int panel) const;

  std::function<void(QPainter&, int, const QRect&)> Al_Pintar_Panel;
  std::function<void()> Al_Doble_Click;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QString textos_[2];
  int ancho0_ = 50;
};
