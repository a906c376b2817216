// The viewer's side of the track animator: the animator replays the
// viewer's tracks in its drawing context; the play, pause, stop, fast,
// rewind and jump commands and the play timer reach it here.
#include <algorithm>

#include "Contenedor.h"
#include "Visor_senderix.h"

void TVisor_Senderix::Enlaza_Animacion() {
  TAnimador& a = Animador;
  TVisor_Senderix& v = *this;
  if (a.Vuelos() == &Vuelos) return;
  a.Asigna_Vuelos(&v.Vuelos);
  a.Al_Acabar = [&v] {
    v.Animador.Para(v.Dc);
    v.Repinta(&Repintado_Normal);
  };
  a.Al_Adjunto = [&v](TContenedor* adjuntos, const TDifTemps& desde) {
    if (!adjuntos || adjuntos->Num_Elems() == 0) return;
    // A video attached there starts that far in.
    v.Segundos_Desde_Adjunto = std::max(0.0, desde.Segundos());
    v.Abre_Adjuntos(adjuntos, 0, -1, nullptr);
    v.Segundos_Desde_Adjunto = -1;
  };
}

bool TVisor_Senderix::Inicia_Animacion() {
  const bool antes = Animador.En_Marcha() && !Animador.Pausado();
  const bool ok = Animador.Inicia();
  if (ok && !antes) Repinta(&Repintado_Normal);
  return ok;
}

void TVisor_Senderix::Avance_Animacion() {
  Animador.Pausa();
}

void TVisor_Senderix::Reinicia_Animacion() {
  Animador.Para(Dc);
  Repinta(&Repintado_Normal);
}

void TVisor_Senderix::Paso_Animacion(double paso) {
  if (Dc) Animador.Paso(*Dc, true, paso < 0 ? -1 : int(paso));
}

bool TVisor_Senderix::Pon_Tiempo_Animacion(const TTemps& t, int track) {
  Animador.Inicia_En_Tiempo(t, track);
  Repinta(&Repintado_Normal);
  return true;
}

bool TVisor_Senderix::Paso_Reproduccion(int orden) {
  Texto_Estado_2("");
  const bool en_marcha = Animacion_En_Marcha();
  bool hecho = false;
  switch (orden) {
    case 0: hecho = Animador.Avance_Rapido(); break;
    case 1: hecho = Animador.Retrocede(); break;
    case 2: hecho = Animador.Tramo_Anterior(); break;
    case 3: hecho = Animador.Tramo_Siguiente(); break;
    default: return false;
  }
  if (hecho && !en_marcha)
    Repinta(&Repintado_Normal);
  else if (hecho && orden >= 2)
    Repinta(nullptr);
  return hecho;
}

bool TVisor_Senderix::Hora_Animacion_Track(int track, TTemps& hora) {
  if (!Animador.En_Marcha() || !Vuelos.Existe_Track(track)) return false;
  const TTempsUTC t = Animador.Tiempo_Track(Vuelos.Track(track));
  if (t.Es_Nulo()) return false;
  hora = t;
  return true;
}
