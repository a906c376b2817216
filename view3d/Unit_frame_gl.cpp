#include "Unit_frame_gl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>

#include <algorithm>
#include <string>

#include "Plat_text.h"

namespace {
// Windows' "invalid window handle": the widget has no context yet (it was
// never shown).
constexpr uint32_t Error_Ventana_Invalida = 1400;
// Windows' "a dynamic link library initialisation routine failed": Qt made a
// context but the driver gave nothing usable.
constexpr uint32_t Error_Driver = 1114;
}  // namespace

// ---------------------------------------------------------------------------
TFrame_GL::TFrame_GL(QWidget* parent) : QOpenGLWidget(parent) {
  setFormat(Formato_Pedido());
  setFocusPolicy(Qt::StrongFocus);
}

QSurfaceFormat TFrame_GL::Formato_Pedido() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  // The drawing context uses fixed-function OpenGL 1.x throughout.
  f.setVersion(2, 1);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  f.setRedBufferSize(8);
  f.setGreenBufferSize(8);
  f.setBlueBufferSize(8);
  // No alpha: the drawing context clears and draws with alpha 0, which Qt
  // would compose as a transparent widget.
  f.setAlphaBufferSize(0);
  f.setDepthBufferSize(32);
  return f;
}

void TFrame_GL::initializeGL() {
  if (Al_Iniciar) Al_Iniciar();
}

void TFrame_GL::resizeGL(int w, int h) {
  if (Al_Redimensionar) Al_Redimensionar(w, h);
}

void TFrame_GL::paintGL() {
  if (Al_Pintar) Al_Pintar();
}

// ---------------------------------------------------------------------------
TEnlaceQt::TEnlaceQt(const QFont* fuente) : fuente_(fuente ? *fuente : QApplication::font()) {
  // Bitmap glyphs are one bit deep: smoothing would only blur their edges.
  fuente_.setStyleStrategy(QFont::NoAntialias);
}

TEnlaceQt::~TEnlaceQt() { Libera(); }

bool TEnlaceQt::Obten_Dispositivo(void* ventana) {
  frame_ = static_cast<TFrame_GL*>(ventana);
  return !frame_.isNull();
}

int TEnlaceQt::Pon_Formato_Pixel(int& bits_color, uint32_t& codigo) {
  codigo = 0;
  if (!frame_) return 1;
  // The format can only be chosen before Qt makes the context; afterwards
  // what the context got is checked.
  if (!frame_->context()) frame_->setFormat(TFrame_GL::Formato_Pedido());
  const QSurfaceFormat f = frame_->context() ? frame_->context()->format() : frame_->format();
  // The widget draws into a framebuffer object of 8 bits per channel; a
  // context with fewer colour bits stands for a 16-bit screen.
  bits_color = f.redBufferSize() >= 8 || f.redBufferSize() < 0 ? 32 : 16;
  if (frame_->context() && f.depthBufferSize() == 0) return 2;
  return 0;
}

bool TEnlaceQt::Crea_Contexto(uint32_t& codigo) {
  contexto_ = false;
  if (!frame_ || !frame_->context()) {
    codigo = Error_Ventana_Invalida;
    return false;
  }
  if (!frame_->context()->isValid()) {
    codigo = Error_Driver;
    return false;
  }
  contexto_ = true;
  return true;
}

bool TEnlaceQt::Hay_Contexto() const { return contexto_ && frame_ && frame_->context(); }

bool TEnlaceQt::Activa() {
  if (!Hay_Contexto()) return false;
  frame_->makeCurrent();
  return Es_Actual();
}

bool TEnlaceQt::Es_Actual() const {
  return Hay_Contexto() && QOpenGLContext::currentContext() == frame_->context();
}

void TEnlaceQt::Libera() {
  // The context is the widget's: it goes with the widget.
  if (Es_Actual()) frame_->doneCurrent();
  contexto_ = false;
}

bool TEnlaceQt::Presenta() { return Hay_Contexto(); }

bool TEnlaceQt::Glifo(int codigo, TGlifoGL& g) {
  const QFontMetrics m(fuente_);
  g.alto = std::max(1, m.ascent() + m.descent());
  g.origen_y = float(m.descent());
  g.origen_x = 0;
  if (codigo <= 0 || codigo > 255) {
    // One blank pixel: Mesa refuses an empty bitmap in a display list as
    // out of memory.
    g.ancho = g.alto = 1;
    g.origen_y = 0;
    g.avance = 0;
    g.bits.assign(1, 0);
    return true;
  }
  const std::string byte(1, char(codigo));
  const QString texto = QString::fromUtf8(plat::Win1252_To_UTF8(byte));
  const int avance = m.horizontalAdvance(texto);
  const QRect caja = m.boundingRect(texto);
  g.avance = float(avance);
  g.ancho = std::max({1, avance, caja.right() + 1});
  QImage imagen(g.ancho, g.alto, QImage::Format_Grayscale8);
  imagen.fill(0);
  {
    QPainter p(&imagen);
    p.setFont(fuente_);
    p.setPen(Qt::white);
    p.drawText(0, m.ascent(), texto);
  }
  const int bytes_fila = (g.ancho + 7) / 8;
  g.bits.assign(size_t(bytes_fila) * size_t(g.alto), 0);
  for (int fila = 0; fila < g.alto; ++fila) {
    // glBitmap rows go bottom-up.
    const uchar* linea = imagen.constScanLine(g.alto - 1 - fila);
    for (int x = 0; x < g.ancho; ++x)
      if (linea[x] >= 128) g.bits[size_t(fila * bytes_fila + x / 8)] |= uint8_t(0x80 >> (x % 8));
  }
  return true;
}
