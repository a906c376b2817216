#pragma once
// An OpenGL context without a display: EGL on Mesa's surfaceless platform
// with a framebuffer object of the window's size (colour RGBA 8 bits, depth
// 24 bits). The "window" is a TVentanaEGL giving the size. Tests and
// benchmarks draw and read pixels through it; the glyphs are a plain 8 x 13
// box font, enough to see where bitmap text lands.
#include <cstdint>

#include "Enlace_gl.h"

struct TVentanaEGL {
  int ancho = 0, alto = 0;
};

class TEnlaceEGL : public TEnlaceVentanaGL {
 public:
  TEnlaceEGL();
  ~TEnlaceEGL() override;

  // Whether this machine gives a surfaceless EGL OpenGL context at all.
  static bool Disponible();

  bool Obten_Dispositivo(void* ventana) override;
  int Pon_Formato_Pixel(int& bits_color, uint32_t& codigo) override;
  bool Crea_Contexto(uint32_t& codigo) override;
  bool Hay_Contexto() const override { return contexto_ != nullptr; }
  bool Activa() override;
  bool Es_Actual() const override;
  void Libera() override;
  bool Presenta() override;
  bool Tiene_Buffer_Trasero() const override { return false; }
  void Redimensiona(int ancho, int alto) override;
  bool Glifo(int codigo, TGlifoGL& glifo) override;

 private:
  bool Crea_Framebuffer(int ancho, int alto);
  void Libera_Framebuffer();

  void* pantalla_ = nullptr;  // EGLDisplay
  void* config_ = nullptr;    // EGLConfig
  void* contexto_ = nullptr;  // EGLContext
  TVentanaEGL* ventana_ = nullptr;
  uint32_t fbo_ = 0, color_ = 0, profundidad_ = 0;
  int ancho_fbo_ = 0, alto_fbo_ = 0;
};
