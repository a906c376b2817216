#pragma once
// The surface a video object shows its pictures on: a widget that fills its
// host and draws the last frame scaled into itself.
#include <QImage>
#include <QWidget>

#include "Video_grabber.h"

class TFrame_Video : public QWidget, public TSuperficieVideo {
 public:
  explicit TFrame_Video(QWidget* anfitrion);
  void Muestra_Frame(const TDibIG& frame) override;
  void Pon_Visible(bool visible) override;
  const QImage& Imagen() const { return imagen_; }
  int Frames() const { return frames_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QImage imagen_;
  int frames_ = 0;
};
