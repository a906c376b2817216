#pragma once
// The undo record of one relief's grid painted by one stroke of the viewer's
// DEM brush. It names the relief by address and id, so that a relief closed
// meanwhile (its memory perhaps reused by another one) restores nothing, and
// restores only into a grid of the size it recorded.
#include <cstdint>

#include "Raster_undo.h"

class TRelieve;
class TVisor_Senderix;

class TRasterUndoDem : public TRasterUndo {
 public:
  // A cell not touched.
  static constexpr int32_t Marcador_Dem = 0x7fff;

  TRasterUndoDem(TRelieve* relieve, TVisor_Senderix* visor);
  // The saved cells back into the grid; false when the viewer no longer holds
  // the relief, its grid changed size, or nothing was recorded.
  bool Deshace() override;

  TRelieve* Relieve;  // not owned
  TVisor_Senderix* Visor;

 private:
  uint64_t id_relieve_;
};

// The stroke in progress: null between strokes (one map window, so one
// stroke at a time in the process).
class TRasterUndoGroup;
TRasterUndoGroup* Grupo_Pincel_Pendiente();
