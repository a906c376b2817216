#pragma once
// A viewer for benchmarks: nothing asks it to repaint or to update commands.
#include <memory>

#include "Idc_senderix.h"
#include "Visor_senderix.h"

namespace {

class Visor_Bench : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
};

// A drawing context for the viewer's painting, 200 × 200 unless told.
class Vista_Bench : public IDC_Senderix {
 public:
  explicit Vista_Bench(int ancho = 200, int alto = 200) {
    imagen_.Crea(ancho, alto);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
  }

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

}  // namespace
