/*
 * Adapts the 3D frame's playback interface to a viewer held by reference: each command or query is
 * handed to the viewer or its animator, so no playback state lives here and the viewer must
 * outlive this object.
 */
#include "Animacion_visor_3d.h"

#include "Visor_senderix.h"
#include "Vol_gps.h"

TAnimacion_Visor3D::TAnimacion_Visor3D(TVisor_Senderix& visor) : visor_(visor) { visor_.Enlaza_Animacion(); }

int TAnimacion_Visor3D::Estado() { return visor_.Animador.Estado(); }

bool TAnimacion_Visor3D::Inicia() { return visor_.Inicia_Animacion(); }

void TAnimacion_Visor3D::Pausa() { visor_.Avance_Animacion(); }

void TAnimacion_Visor3D::Para() { visor_.Reinicia_Animacion(); }

bool TAnimacion_Visor3D::Anima_Desde(const TTemps& t, int track) { return visor_.Pon_Tiempo_Animacion(t, track); }

void TAnimacion_Visor3D::Avance_Rapido() { visor_.Avance_Rapido_Animacion(); }

void TAnimacion_Visor3D::Retroceso_Rapido() { visor_.Retrocede_Animacion(); }

bool TAnimacion_Visor3D::Tiempo_Track(TVolGPS& track, TTemps& t) {
  // Each false return leaves t as the caller set it.
  if (!visor_.Animador.En_Marcha() || track.Num_Puntos() == 0) return false;
  const TTempsUTC u = visor_.Animador.Tiempo_Track(track);
  if (u.Es_Nulo()) return false;
  t = u;
  return true;
}

bool TAnimacion_Visor3D::Prueba_Reinicio() { return visor_.Animador.Comprueba_Final(); }
