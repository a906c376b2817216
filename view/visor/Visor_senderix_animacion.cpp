// The viewer's side of the track animator: the animator replays the
// viewer's tracks in its drawing context; the play, pause, stop, fast,
// rewind and jump commands and the play timer reach it here.
#include "Contenedor.h"
#include "Visor_senderix.h"

// Does nothing if the animator already holds this track list. Both callbacks keep a reference to
// the viewer, so they must not be called after it is gone.
void TVisor_Senderix::Enlaza_Animacion() {
  TAnimador& a = Animador;
  TVisor_Senderix& v = *this;
  if (a.Vuelos() == &Vuelos) return;
  a.Asigna_Vuelos(&v.Vuelos);
  a.Al_Acabar = [&v] {
    v.Animador.Para(v.Dc);
    v.Repinta(&Repintado_Normal);
  };
  a.Al_Adjunto = [&v](TContenedor* adjuntos, const TDifTemps&) {
    // Only the first existing attachment is opened; the list may have gaps.
    for (int i = adjuntos->Primer_Indice(); i < adjuntos->Primer_Indice() + adjuntos->Num_Elems(); ++i)
      if (adjuntos->Existe(i)) {
        v.Abre_Adjuntos(&adjuntos->Elem(i), 0);
        return;
      }
  };
}

bool TVisor_Senderix::Inicia_Animacion() {
  // Read before Inicia, which changes the state. The repaint happens only on going from stopped or
  // paused to running.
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
  // Any negative step becomes exactly -1, where plain truncation would turn -0.5 into 0. Other
  // steps lose their fraction: 2.7 gives 2.
  if (Dc) Animador.Paso(*Dc, true, paso < 0 ? -1 : int(paso));
}

bool TVisor_Senderix::Pon_Tiempo_Animacion(const TTemps& t, int track) {
  Animador.Inicia_En_Tiempo(t, track);
  Repinta(&Repintado_Normal);
  return true;
}

// Passes the order straight on, without the repaint that the separate methods below add; unknown
// orders give false.
bool TVisor_Senderix::Ordena_Animador(int orden) {
  switch (orden) {
    case 0: return Animador.Avance_Rapido();
    case 1: return Animador.Retrocede();
    case 2: return Animador.Tramo_Anterior();
    case 3: return Animador.Tramo_Siguiente();
    default: return false;
  }
}

bool TVisor_Senderix::Hora_Animacion_Track(int track, TTemps& hora) {
  // On each false return hora keeps its previous value.
  if (!Animador.En_Marcha() || !Vuelos.Existe_Track(track)) return false;
  const TTempsUTC t = Animador.Tiempo_Track(Vuelos.Track(track));
  if (t.Es_Nulo()) return false;
  hora = t;
  return true;
}

bool TVisor_Senderix::Avance_Rapido_Animacion() {
  // Unlike Inicia_Animacion this ignores the pause, so a paused replay counts as already running
  // and gets no repaint here.
  const bool antes = Animador.En_Marcha();
  const bool ok = Animador.Avance_Rapido();
  if (ok && !antes) Repinta(&Repintado_Normal);
  return ok;
}

bool TVisor_Senderix::Retrocede_Animacion() {
  const bool antes = Animador.En_Marcha();
  const bool ok = Animador.Retrocede();
  if (ok && !antes) Repinta(&Repintado_Normal);
  return ok;
}

bool TVisor_Senderix::Salta_Tramo_Animacion(bool siguiente) {
  // A jump that the animator refuses leaves the view unpainted.
  const bool ok = siguiente ? Animador.Tramo_Siguiente() : Animador.Tramo_Anterior();
  if (ok) Repinta(nullptr);
  return ok;
}
