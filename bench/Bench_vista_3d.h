#pragma once
// What the 3D benchmarks share: a viewer that repaints nothing, UTM points
// around one place in zone 31, and the 2D view of a 400 x 300 picture in
// that projection that the 3D model is built from.
#include <memory>

#include "Idc_senderix.h"
#include "Objetos_idc.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Visor_senderix.h"

namespace {

class Visor_Bench : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
};

TPuntoCoord Punto(double este, double norte, float altitud = 0) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), altitud));
  c.Altitud = altitud;
  return c;
}

class Vista2D : public IDC_Senderix {
 public:
  Vista2D() {
    imagen_.Crea(400, 300);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, 400, 300));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(Punto(0, 0), 0.01);
  }

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

}  // namespace
