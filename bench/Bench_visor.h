#pragma once
// A viewer for benchmarks: nothing asks it to repaint or to update commands.
#include "Visor_senderix.h"

namespace {

class Visor_Bench : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
};

}  // namespace
