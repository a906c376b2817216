#pragma once
// A map context on an off-screen picture for the drawing tests: a plain metric
// projection (1 degree = 100 km), the view centred so that the given scale in
// pixels per metre holds, and pixel reading for the checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "../gpsdata/Polilineas_util.h"
#include "Idc_senderix.h"

class Lienzo : public IDC_Senderix {
 public:
  explicit Lienzo(double escala = 1.0, int ancho = 200, int alto = 200) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new Proy_Test(true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    TPuntoCoord centro;
    centro.Longitud = 0.001;
    centro.Latitud = 0.001;
    Zoom_Escala_Centro(centro, escala);
    Limpia();
  }
  void Limpia() {
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, imagen.Ancho() + 2, imagen.Alto() + 2));
    Set_Pluma(TColorIG::Negro(), 1);
  }
  // The coordinate drawn a quarter pixel inside pixel (x, y), so that both
  // the rounding and the truncating conversions land on that pixel.
  TPuntoCoord En(int x, int y) const {
    TPuntoCoord c;
    Vector2D_a_Coord(vector2D(x + 0.25, y + 0.25), c);
    return c;
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  // Pixels of that colour in the rectangle.
  int Cuenta(TColorIG c, const TRectIG& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Pixel(x, y) == c;
    return n;
  }
  // Pixels that are not white in the whole picture.
  int Pintados() const { return imagen.Ancho() * imagen.Alto() - Cuenta(TColorIG::Blanco(), Get_Rect()); }

  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};
