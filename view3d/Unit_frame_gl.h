#pragma once
// The Qt side of the 3D view's OpenGL drawing context. TFrame_GL is a
// QOpenGLWidget that hands its three moments (the context is ready, the
// widget changed size, a frame is due) to whoever draws in it; TEnlaceQt is
// the window-system binding IDCOpenGL uses on such a widget: its "window" is
// the TFrame_GL, the pixel format is the widget's QSurfaceFormat
// (compatibility profile, double buffer, RGBA, a 32-bit depth buffer asked
// for, the 24 bits of Mesa's framebuffer object accepted), the context is the
// widget's own, and the glyphs are drawn from the application font.
//
// Qt creates the widget's context when the widget is first shown, so
// IDCOpenGL::SetWindow is called from Al_Iniciar (or later). Qt draws the
// widget into a framebuffer object and composes it after Al_Pintar: there is
// no back buffer to select, and presenting a frame only asks for the repaint.
#include <QFont>
#include <QOpenGLWidget>
#include <QPointer>

#include <functional>

#include "Enlace_gl.h"

class TFrame_GL : public QOpenGLWidget {
 public:
  explicit TFrame_GL(QWidget* parent = nullptr);

  std::function<void()> Al_Iniciar;
  std::function<void(int, int)> Al_Redimensionar;
  std::function<void()> Al_Pintar;

  // The format the binding asks for: compatibility profile, double buffer,
  // 8 bits per channel with alpha, a 32-bit depth buffer.
  static QSurfaceFormat Formato_Pedido();

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
};

class TEnlaceQt : public TEnlaceVentanaGL {
 public:
  // The glyphs come from this font (the application font when none).
  explicit TEnlaceQt(const QFont* fuente = nullptr);
  ~TEnlaceQt() override;

  bool Obten_Dispositivo(void* ventana) override;
  int Pon_Formato_Pixel(int& bits_color, uint32_t& codigo) override;
  bool Crea_Contexto(uint32_t& codigo) override;
  bool Hay_Contexto() const override;
  bool Activa() override;
  bool Es_Actual() const override;
  void Libera() override;
  bool Presenta() override;
  bool Tiene_Buffer_Trasero() const override { return false; }
  bool Glifo(int codigo, TGlifoGL& glifo) override;

 private:
  QPointer<TFrame_GL> frame_;
  QFont fuente_;
  bool contexto_ = false;
};
