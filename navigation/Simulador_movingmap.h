#pragma once
// Replays a recorded track file as if its positions arrived live, one fix
// per tick of the playback timer, so the moving map can be tried without a
// receiver. [TiempoReal] "Tipo_Simulador_Movingmap" chooses the replay: 0 in
// real time by interpolation, 1 one recorded point per tick.
#include <functional>
#include <memory>

#include "Datos_gps_actual.h"
#include "Temps.h"
#include "Vol_gps.h"

class TSimuladorMovingMap {
 public:
  TSimuladorMovingMap();

  // Loads the track (an error box on failure); false when it cannot be read
  // or has no point, and the simulator stays idle.
  bool Carga(const char* fichero);
  bool Activo() const { return Activo_; }
  void Para();
  // The next simulated fix; false when there is none.
  bool Siguiente_Dato(TDatosGPSActual& registro);

  int Indice_Movil = -1;  // the fleet's mobile that receives the fixes
  // The time source of real-time mode; empty: the system clock (tests set it).
  std::function<TTempsUTC()> Reloj;

 private:
  TTempsUTC Ahora() const;
  // The time stamped on the point-by-point fix of point i.
  TTempsUTC Hora_Punto(int i) const;
  bool Activo_ = false;
  // Made on loading: every new track takes the next colour of the
  // program's cycle, which the user's own tracks should get first.
  std::unique_ptr<TVolGPS> Track;
  TDifTemps Desfase;  // now minus the first point's time, at loading
  int Siguiente_Punto = 0;
  TTempsUTC Hora_Enviada;  // time of the last point-by-point fix; null before the first
};
