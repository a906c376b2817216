#pragma once
// A drawing context on an off-screen picture, with pixel reading for checks.
#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>

#include "Objetos_idc.h"

class IDC_Prueba : public IDC {
 public:
  IDC_Prueba(int ancho, int alto, TColorIG fondo = TColorIG::Blanco()) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Limpia(fondo);
  }
  void Tamanyo(int& ancho, int& alto) const override {
    ancho = imagen.Ancho();
    alto = imagen.Alto();
  }
  // Fills the picture and leaves a black one-pixel pen and a white brush.
  void Limpia(TColorIG fondo) {
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(fondo);
    Pinta_Rectangulo(TRectIG(-1, -1, imagen.Ancho() + 2, imagen.Alto() + 2));
    Set_Pluma(TColorIG::Negro(), 1);
    Set_Brocha(TColorIG::Blanco());
  }
  TColorIG Pixel(int x, int y) const { return Pixel_De(imagen.Datos_Dib(), x, y); }
  static TColorIG Pixel_De(const TDatosDib& d, int x, int y) {
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  QImage Como_QImage() const {
    TDatosDib d = imagen.Datos_Dib();
    return QImage(d.bits, d.ancho, -d.alto, d.Bytes_Fila(), QImage::Format_RGB32).copy();
  }
  // Saves a PNG for a person to look at when SENDERIX_IDC_PNG names a folder.
  void Guarda_Si_Pedido(const char* nombre) const {
    if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) Como_QImage().save(QString::fromUtf8(dir) + "/" + nombre);
  }
  // Number of pixels of the colour in the rectangle.
  int Cuenta(TColorIG c, const TRectIG& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Pixel(x, y) == c;
    return n;
  }

  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};
