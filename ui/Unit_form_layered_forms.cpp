/*
 * Renders a window's background picture and its visible controls into one premultiplied 32-bit
 * image for a translucent window. Activa asks Hay_Composicion first, then calls Renderiza, which
 * premultiplies the picture, paints the controls over it and hands the pixels to Tras_Pintar. A
 * failure on that path ends in Desactiva, so the form falls back to a plain window. Filtra_Capa
 * works on the same pixel layout and can serve as that callback once a face colour is bound to it.
 */
#include "Unit_form_layered_forms.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef SENDERIX_XCB
#include <xcb/xcb.h>
#endif

namespace {

int g_composicion_prueba = -1;

}  // namespace

// Form and picture are kept as pointers and the picture is read again at each Renderiza, so both
// must outlive this object. The frame is measured once, here: a form that has no window frame yet
// gives 0 for both distances.
TLayeredQORWin::TLayeredQORWin(QWidget* form, const QImage* imagen, int modo)
    : form_(form), imagen_(imagen), modo_(modo) {
  if (form_) {
    Alto_Caption = form_->geometry().y() - form_->frameGeometry().y();
    Borde = form_->geometry().x() - form_->frameGeometry().x();
  }
}

void TLayeredQORWin::Pon_Composicion_Prueba(int valor) { g_composicion_prueba = valor; }

bool TLayeredQORWin::Hay_Composicion() {
  if (g_composicion_prueba >= 0) return g_composicion_prueba != 0;
  const QString plataforma = QGuiApplication::platformName();
  if (plataforma.startsWith("wayland")) return true;
#ifdef SENDERIX_XCB
  if (plataforma == "xcb") {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* c = x11->connection();
    // The trailing 0 is the screen number, so the manager of screen 0 is the one asked for.
    const std::string nombre = "_NET_WM_CM_S0";
    // The argument 1 means "only if it exists": the server then answers XCB_ATOM_NONE instead of
    // creating the atom, which tells that no compositing manager has ever used the name.
    xcb_intern_atom_reply_t* atomo =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(nombre.size()), nombre.c_str()), nullptr);
    if (!atomo) return false;
    const xcb_atom_t a = atomo->atom;
    std::free(atomo);
    if (a == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* dueno = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr);
    if (!dueno) return false;
    const bool hay = dueno->owner != XCB_WINDOW_NONE;
    std::free(dueno);
    return hay;
  }
#endif
  return false;
}

void TLayeredQORWin::Pinta_Control(QImage& lienzo, QWidget* control, int x, int y, bool con_hijos) const {
  const int w = control->width(), h = control->height();
  const int W = lienzo.width(), H = lienzo.height();
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || y + h > H || x + w > W) return;
  // The control paints over the picture under it (a 24-bit buffer, the width
  // rounded up to 4 as the bitmap rows are); its extra columns are filled
  // only as far as the picture reaches.
  const int w4 = (w + 3) / 4 * 4;
  // A control 10 wide gets a buffer 12 wide; with only 11 picture columns left from x, 11 are
  // copied and the last stays black.
  const int columnas = std::min(w4, W - x);
  QImage buffer(w4, h, QImage::Format_RGB32);
  buffer.fill(Qt::black);
  for (int f = 0; f < h; ++f) {
    const auto* o = reinterpret_cast<const uint32_t*>(lienzo.constScanLine(y + f)) + x;
    auto* d = reinterpret_cast<uint32_t*>(buffer.scanLine(f));
    for (int c = 0; c < columnas; ++c) d[c] = 0xFF000000u | o[c];
  }
  QWidget::RenderFlags flags = QWidget::DrawWindowBackground;
  if (con_hijos) flags |= QWidget::DrawChildren;
  control->render(&buffer, QPoint(), QRegion(), flags);
  for (int f = 0; f < h; ++f) {
    auto* d = reinterpret_cast<uint32_t*>(lienzo.scanLine(y + f)) + x;
    const auto* o = reinterpret_cast<const uint32_t*>(buffer.constScanLine(f));
    for (int c = 0; c < w; ++c) {
      const uint32_t p = o[c] & 0xFFFFFFu;
      // In mode 1 a pixel the control left as it was is not written, because writing would make it
      // opaque and lose the picture's own alpha there. Pure white counts as see-through too.
      if (modo_ == 1 && (p == (d[c] & 0xFFFFFFu) || p == 0xFFFFFFu)) continue;
      d[c] = 0xFF000000u | p;
    }
  }
}

void TLayeredQORWin::Pinta_Controles(QImage& lienzo, QWidget* padre, int x, int y) const {
  for (QObject* o : padre->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow() || !c->isVisibleTo(padre)) continue;
    const int cx = x + c->x(), cy = y + c->y();
    if (modo_ == 1) {
      // The control goes first and its children after it, so that they land on top; cx and cy add
      // up the offsets of the nested parents.
      Pinta_Control(lienzo, c, cx, cy, false);
      Pinta_Controles(lienzo, c, cx, cy);
    } else {
      Pinta_Control(lienzo, c, cx, cy, false);
    }
  }
}

QImage TLayeredQORWin::Renderiza() {
  if (!form_ || !imagen_ || imagen_->isNull() || imagen_->depth() != 32) return QImage();
  const QImage fuente = imagen_->convertToFormat(QImage::Format_ARGB32);
  QImage lienzo(fuente.size(), QImage::Format_ARGB32_Premultiplied);
  for (int f = 0; f < fuente.height(); ++f) {
    const auto* o = reinterpret_cast<const uint32_t*>(fuente.constScanLine(f));
    auto* d = reinterpret_cast<uint32_t*>(lienzo.scanLine(f));
    for (int c = 0; c < fuente.width(); ++c) {
      const uint32_t p = o[c], a = p >> 24;
      // Each channel is scaled by alpha with integer division: red 200 at alpha 128 gives 200 *
      // 128 / 255 = 100.
      const uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
      d[c] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // The picture covers the whole window, frame included, while child positions count from the
  // client area; hence the starting offset.
  Pinta_Controles(lienzo, form_, Borde, Alto_Caption);
  if (Tras_Pintar) Tras_Pintar(reinterpret_cast<uint32_t*>(lienzo.bits()), lienzo.width(), lienzo.height());
  return lienzo;
}

bool TLayeredQORWin::Activa() {
  try {
    if (!Hay_Composicion()) {
      Desactiva();
      return false;
    }
    QImage r = Renderiza();
    // A null form also ends here, since Renderiza returns a null picture for it; past this point
    // form_ can be used unchecked.
    if (r.isNull()) {
      Desactiva();
      return false;
    }
    capa_ = std::move(r);
    form_->setAttribute(Qt::WA_TranslucentBackground, true);
    activo_ = true;
    form_->update();
    return true;
  } catch (...) {
    Desactiva();
    return false;
  }
}

void TLayeredQORWin::Desactiva() {
  if (form_) {
    form_->setAttribute(Qt::WA_TranslucentBackground, false);
    form_->update();
  }
  activo_ = false;
  capa_ = QImage();
}

void Filtra_Capa(uint32_t* bits, int ancho, int alto, uint32_t color_cara) {
  if (!bits || ancho <= 0 || alto <= 0) return;
  const size_t n = size_t(ancho) * size_t(alto);
  // The averages below read this copy, so a halo pixel already written to bits does not feed into
  // its neighbours.
  std::vector<uint32_t> copia(bits, bits + n);
  std::vector<uint8_t> transparente(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t rgb = copia[i] & 0xFFFFFFu;
    if (rgb == Color_Clave_Capa) {
      copia[i] = 0;
      transparente[i] = 1;
    } else if (rgb == (color_cara & 0xFFFFFFu)) {
      // Colour bytes equal to the alpha byte keep the pixel valid as premultiplied, where no
      // channel may exceed alpha.
      copia[i] = 0x77777777u;
    }
  }
  for (size_t i = 0; i < n; ++i) bits[i] = copia[i];
  // The two-pixel margin keeps the 5 x 5 square inside the picture; one narrower or lower than 5
  // pixels gets no halo.
  for (int y = 2; y + 2 < alto; ++y)
    for (int x = 2; x + 2 < ancho; ++x) {
      const size_t i = size_t(y) * size_t(ancho) + size_t(x);
      if (!transparente[i]) continue;
      uint32_t suma = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (dx || dy) suma += copia[size_t(y + dy) * size_t(ancho) + size_t(x + dx)] >> 24;
      // With 6 opaque neighbours and 18 clear ones the sum is 6 * 255 = 1530, and 1530 / 24 = 63
      // (0x3F), written as 0x3F3F3F3F. The mean cannot exceed 255, so the product fits 32 bits.
      const uint32_t a = suma / 24;
      bits[i] = a * 0x01010101u;
    }
}
