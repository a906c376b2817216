#pragma once
// Windows shown as a 32-bit picture with per-pixel alpha over the desktop: the
// window's background picture with its controls painted in, shown through a
// translucent window. Only where the desktop composites windows; elsewhere
// the layered display does nothing.
#include <QImage>

#include <cstdint>
#include <functional>

class QWidget;

class TLayeredQORWin {
 public:
  // Called with the rendered pixels (premultiplied ARGB, rows top-down), the
  // width and the height before the picture is shown.
  using TFuncTrasPintar = std::function<void(uint32_t* bits, int ancho, int alto)>;

  // Mode 1 paints only the pixels that controls change and that are not pure
  // white, and descends into child controls; mode 0 copies every pixel of
  // each direct child control.
  TLayeredQORWin(QWidget* form, const QImage* imagen, int modo = 0);

  // Renders the form and shows it layered; true when it now shows so.
  bool Activa();
  // A plain window again.
  void Desactiva();
  bool Activo() const { return activo_; }
  int Modo() const { return modo_; }

  // The render alone: the background picture premultiplied by its alpha, the
  // form's visible controls painted in, the callback applied. A null picture
  // when the background is not 32-bit.
  QImage Renderiza();
  // The picture shown while active.
  const QImage& Imagen_Capa() const { return capa_; }

  // Distance from the window's top edge to its client area, and from its
  // left edge (measured at construction).
  int Alto_Caption = 0;
  int Borde = 0;
  TFuncTrasPintar Tras_Pintar;

  // Whether the window system composites translucent windows (a compositing
  // manager owns _NET_WM_CM_S0 under X11; always under Wayland; never
  // offscreen). Tests may decide it.
  static bool Hay_Composicion();
  static void Pon_Composicion_Prueba(int valor);  // -1 asks the system again

  // Paints one control at `x`,`y` of the picture (rows top-down); skipped when
  // it does not lie wholly inside. Public for tests.
  void Pinta_Control(QImage& lienzo, QWidget* control, int x, int y, bool con_hijos) const;

 private:
  void Pinta_Controles(QImage& lienzo, QWidget* padre, int x, int y) const;

  QWidget* form_;
  const QImage* imagen_;
  int modo_;
  bool activo_ = false;
  QImage capa_;
};

// The after-render filter of the floating windows: a pixel of the key colour
// becomes fully transparent, one of the face colour grey with alpha 0x77;
// then each pixel made transparent at least 2 pixels from every edge takes
// the mean alpha of its 24 neighbours in the 5 x 5 square (grey of that
// alpha), so that opaque controls get a soft halo over the desktop.
inline constexpr uint32_t Color_Clave_Capa = 0x636261;  // RGB(99,98,97)
void Filtra_Capa(uint32_t* bits, int ancho, int alto, uint32_t color_cara);
