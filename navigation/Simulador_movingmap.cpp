#include "Simulador_movingmap.h"

#include <cmath>

#include "Config_gps.h"
#include "Plat_dialogs.h"

TSimuladorMovingMap::TSimuladorMovingMap() = default;

TTempsUTC TSimuladorMovingMap::Ahora() const {
  if (Reloj) return Reloj();
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

bool TSimuladorMovingMap::Carga(const char* fichero) {
  Activo_ = false;
  Track = std::make_unique<TVolGPS>(nullptr);
  DString error;
  if (!Track->Abre(fichero, error, nullptr)) {
    plat::Message_Box(error.Texto(), "Senderix", plat::MB_ICONERROR);
    return false;
  }
  if (Track->Num_Puntos() == 0 || !Track->Existe_Punto(0)) return false;
  Activo_ = true;
  Desfase = Ahora().Diferencia(Track->Punto(0).Hora);
  Siguiente_Punto = 0;
  Hora_Enviada = TTempsUTC();
  return true;
}

void TSimuladorMovingMap::Para() {
  Activo_ = false;
  Indice_Movil = -1;
}

bool TSimuladorMovingMap::Siguiente_Dato(TDatosGPSActual& r) {
  r.Fix = true;
  r.Estado_Enlace = ENLACE_DATOS;
  if (!Track) return false;
  const int modo = config ? config->Tipo_Simulador_Movingmap.Valor() : 1;
  if (modo == 0) {
    const TTempsUTC ahora = Ahora();
    TTempsUTC t = ahora;
    t.Resta(Desfase);
    TEstadoTrack e;
    e.Peticion = ESTADO_POSICION | ESTADO_VELOCIDAD | ESTADO_RUMBO;
    // At the first point's own instant the track answers its first point.
    if (t.Menor(Track->Punto(0).Hora) || !Track->Interpola_Tiempo(t, e) || e.Despues_Fin) return false;
    r.Coord = e.Posicion;
    r.Hora = ahora;
    // At the first point itself the track has no motion yet.
    if (e.Valido) {
      r.Velocidad = e.Velocidad;
      // The track's direction counts from grid east anticlockwise; a course
      // counts from north clockwise.
      double rumbo = std::fmod(M_PI / 2 - e.Rumbo, 2 * M_PI);
      if (rumbo < 0) rumbo += 2 * M_PI;
      r.Rumbo = rumbo;
    }
    return true;
  }
  if (modo == 1) {
    if (Siguiente_Punto >= Track->Num_Puntos()) return false;
    if (Track->Existe_Punto(Siguiente_Punto)) r.Coord = Track->Punto(Siguiente_Punto).Coord;
    r.Hora = Hora_Punto(Siguiente_Punto);
    Hora_Enviada = r.Hora;
    ++Siguiente_Punto;
    return true;
  }
  return true;
}

// The ticks come several a second, faster than the track was recorded: fixes
// stamped with the present time would share seconds, be merged, and make each
// next point look like an impossible jump. The first fix takes the present
// time and each next one the recorded interval since the point before it, so
// the mobile moves at the track's own speed.
TTempsUTC TSimuladorMovingMap::Hora_Punto(int i) const {
  if (Hora_Enviada.Es_Nulo()) return Ahora();
  double paso = 0;
  if (i > 0 && Track->Existe_Punto(i) && Track->Existe_Punto(i - 1)) {
    const TTemps& antes = Track->Punto(i - 1).Hora;
    const TTemps& esta = Track->Punto(i).Hora;
    if (!antes.Es_Nulo() && !esta.Es_Nulo()) paso = esta.Diferencia(antes).Seg;
  }
  // Points without times, or out of order: a second apart.
  if (!(paso > 0)) paso = 1.0;
  TTempsUTC t = Hora_Enviada;
  t.Suma(TDifTemps(paso));
  // The mobile takes into its recent positions only a fix whose second of
  // the minute differs from the last one's (whole minutes apart would not).
  if (std::fabs(t.Segundo - Hora_Enviada.Segundo) <= 0.05) t.Suma(TDifTemps(1.0));
  return t;
}
