#pragma once
// The window-system side of an OpenGL drawing context: what IDCOpenGL needs
// from whatever gives it a context on a window. A binding obtains the
// window's device, chooses the pixel format, creates the rendering context,
// makes it current, presents a finished frame and draws the glyphs of the 255
// character codes (bytes of the Windows-1252 page) as bitmaps. The Qt widget
// of the 3D frame is one binding; an EGL context on Mesa's surfaceless
// platform, drawing into a framebuffer object, is another (tests, benchmarks).
#include <cstdint>
#include <vector>

// One glyph as glBitmap draws it: rows bottom-up, each row padded to a byte
// boundary, bit 7 of a byte leftmost.
struct TGlifoGL {
  int ancho = 0, alto = 0;
  float origen_x = 0, origen_y = 0;  // the glyph's origin within the bitmap
  float avance = 0;                  // pen advance in pixels
  std::vector<uint8_t> bits;
};

class TEnlaceVentanaGL {
 public:
  virtual ~TEnlaceVentanaGL() = default;

  // The window's device; false when it has none.
  virtual bool Obten_Dispositivo(void* ventana) = 0;
  // Chooses and sets a double-buffered RGBA format with a 32-bit depth
  // buffer (what the platform gives of it); the screen's colour bits out.
  // 0 when it worked, 1 when no format was chosen, 2 when it could not be
  // set; codigo the system's error code then.
  virtual int Pon_Formato_Pixel(int& bits_color, uint32_t& codigo) = 0;
  // Creates the rendering context; false with the system's error code (1114:
  // the driver failed to start).
  virtual bool Crea_Contexto(uint32_t& codigo) = 0;
  virtual bool Hay_Contexto() const = 0;
  virtual bool Activa() = 0;
  virtual bool Es_Actual() const = 0;
  // Deletes the rendering context and lets the device go.
  virtual void Libera() = 0;
  // Presents the frame drawn; false when it could not.
  virtual bool Presenta() = 0;
  // Whether the context draws into a back buffer (a window) rather than into
  // a framebuffer object, which has none to select for reading.
  virtual bool Tiene_Buffer_Trasero() const = 0;
  // The drawing area changed size (a framebuffer object follows it).
  virtual void Redimensiona(int ancho, int alto) {}
  // The glyph of a byte (1 to 255; 0 is an empty glyph); false when the
  // binding has no font.
  virtual bool Glifo(int codigo, TGlifoGL& glifo) = 0;
};
