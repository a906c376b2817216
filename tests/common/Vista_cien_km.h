#pragma once
// A map view for drawing tests: a projection of 100 km a degree and a
// 400 x 400 picture showing 2..4 E by 41..43 N (200 pixels a degree).
#include <memory>

#include "Idc_senderix.h"
#include "Proyeccion.h"
#include "Punt_grados.h"

namespace vista_prueba {

// Metres = degrees x 100 km.
class ProyCienKm : public TProyeccionVirtual {
 public:
  ProyCienKm() : TProyeccionVirtual(99) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = {g.x * 1e5, g.y * 1e5, 0};
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g = TPuntoGrados(xyz.x / 1e5, xyz.y / 1e5);
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new ProyCienKm(*this); }
  const char* Nombre_Corto() const override { return "CIEN"; }
  const char* Nombre() const override { return "Cien"; }
};

// 2..4 E by 41..43 N on 400 x 400 pixels: 200 pixels per degree.
class VistaMapa : public IDCcoord {
 public:
  VistaMapa() {
    imagen.Crea(400, 400);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Set_Pluma(TColorIG::Blanco(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, 402, 402));
    TProyeccion p;
    p.Asigna_Proyeccion(new ProyCienKm);
    Set_Proyeccion(p);
    TMatriz3 m;
    m(0, 0) = 0.002;
    m(0, 2) = -2e5 * 0.002;
    m(1, 1) = -0.002;
    m(1, 2) = 4.3e6 * 0.002;
    Asigna_Matriz(m);
  }
  void Tamanyo(int& ancho, int& alto) const override { ancho = alto = 400; }
  double Escala() const override { return 0.002; }
  TColorIG Pixel(int x, int y) const {
    TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

}  // namespace vista_prueba
