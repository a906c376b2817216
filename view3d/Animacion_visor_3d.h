#pragma once
// The 3D frame's playback through the viewer's own track animator: the
// frame's play commands start, pause, stop, fast-forward and rewind it, and
// the frame reads from it where each track is (its animation time) to place
// the sprites, the camera and the tracks' time windows. The viewer's play
// step advances it, so the map and the 3D view play together.
#include "Frame_3d_comandas.h"

class TVisor_Senderix;

class TAnimacion_Visor3D : public TAnimacion3D {
 public:
  explicit TAnimacion_Visor3D(TVisor_Senderix& visor);
  int Estado() override;
  bool Inicia() override;
  void Pausa() override;
  void Para() override;
  bool Anima_Desde(const TTemps& t, int track) override;
  void Avance_Rapido() override;
  void Retroceso_Rapido() override;
  bool Tiempo_Track(TVolGPS& track, TTemps& t) override;
  bool Prueba_Reinicio() override;

 private:
  TVisor_Senderix& visor_;
};
