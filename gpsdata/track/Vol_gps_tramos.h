#pragma once
// The sections a track rebuilds from its points (the TVolGPS members of
// Vol_gps_tramos.cpp): outdoor sections between marked points, and in the
// flight edition thermals and the glides between them.
#include <functional>

#include "Tramos_track.h"

class TVolGPS;

// A thermal section. Thermals belong to the navigation layer, which derives
// its thermal from this and installs the maker below; without a maker the
// flight rebuild finds the glides only.
class TTramoTermica : public TTramoTrack {
 public:
  explicit TTramoTermica(TVolGPS* vuelo) : TTramoTrack(vuelo, kTermica) {}
  // Takes the points and statistics from the temporary track, whose point 0
  // is the track's point at `inicio`.
  virtual void Asigna_Puntos(TVolGPS& temporal, int inicio) = 0;
  // Takes points a..b of the track itself in place of a copy; false (the
  // default) asks for the copy and Asigna_Puntos.
  virtual bool Analiza_Puntos(TVolGPS& vuelo, int a, int b) { return false; }
};

using TCreaTermica = std::function<TTramoTermica*(TVolGPS* vuelo)>;
void Registra_Creador_Termicas(TCreaTermica crea);
