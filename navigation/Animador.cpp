/*
 * Plays recorded tracks on the map by moving a clock and drawing an icon for each track at that
 * time. Paso advances the clock, restarts at the end if so configured, and asks for a repaint or
 * recentres the map; Pinta then draws the icons and stores their positions, which the next Paso
 * uses to follow a track and to send positions out. The time is either one absolute clock or, in
 * relative mode, an offset added to each track's own start. Per-track data is kept under the
 * track's index, created at its first drawing and dropped at each start.
 */
#include "Animador.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "Cjtos_elementos.h"
#include "Comm_pda.h"
#include "Config_gps.h"
#include "Datos_gps_actual.h"
#include "Elemento_gps.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Nmea_tx.h"
#include "Plat_dialogs.h"
#include "Tramos_track.h"
#include "Valor_campo.h"
#include "Version_programa.h"
#include "Vol_gps.h"

namespace {

// Guards both senders. Envia copies them under the lock and calls the copies after releasing it,
// so a slow sender does not block their replacement.
std::mutex cerrojo_envios_animacion;
TAnimador::TEnviaPosiciones envio_posiciones;
TAnimador::TEnviaNMEA envio_nmea;

double Velocidad_Animacion() { return config ? config->Velocidad.Valor() : 10.0; }

// A default icon drawn here: a glider seen from above pointing north, or a
// grounded wing lying across. Magenta is transparent.
void Dibuja_Icono_Defecto(TDibIGyMask& icono, bool suelo) {
  constexpr int n = 24;
  constexpr uint32_t fondo = 0xFF00FF;
  uint32_t pix[n * n];
  for (uint32_t& p : pix) p = fondo;
  auto pon = [&](int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < n && y < n) pix[y * n + x] = c;
  };
  const uint32_t cuerpo = suelo ? 0x808080 : 0xD02020, borde = 0x000000;
  if (suelo) {
    for (int x = 2; x < 22; ++x)
      for (int y = 14; y < 19; ++y) pon(x, y, (y == 14 || y == 18 || x == 2 || x == 21) ? borde : cuerpo);
  } else {
    // Wing, fuselage and tail.
    for (int x = 1; x < 23; ++x)
      for (int y = 8; y < 12; ++y) pon(x, y, (y == 8 || y == 11 || x == 1 || x == 22) ? borde : cuerpo);
    for (int y = 2; y < 21; ++y)
      for (int x = 11; x < 13; ++x) pon(x, y, y == 2 ? borde : cuerpo);
    for (int x = 7; x < 17; ++x)
      for (int y = 19; y < 22; ++y) pon(x, y, (y == 19 || y == 21 || x == 7 || x == 16) ? borde : cuerpo);
  }
  icono.Asigna_Pixeles(n, n, pix, TColorIG(0xFF00FF));
}

// The default picture from its files; when none reads, the picture drawn
// here, so that an animated flight never vanishes from the map.
TDibIGyMask& Icono_Defecto(TIconDefecto& defecto, bool suelo) {
  defecto.Carga();
  if (!defecto.Esta_Vacia()) return defecto;
  static TDibIGyMask* dibujados[2] = {nullptr, nullptr};
  TDibIGyMask*& d = dibujados[suelo ? 1 : 0];
  if (!d) {
    d = new TDibIGyMask;
    Dibuja_Icono_Defecto(*d, suelo);
  }
  return *d;
}

}  // namespace

// ---------------------------------------------------------------- icons

TDibIGyMask& TIconoAnimacion::Icono_Vuelo_Defecto() { return Icono_Defecto(Icono_Defecto_Volando(), false); }

TDibIGyMask& TIconoAnimacion::Icono_Suelo_Defecto() { return Icono_Defecto(Icono_Defecto_Caido(), true); }

void TIconoAnimacion::Carga(const char* fichero) { icono_.Carga(fichero); }

void TIconoAnimacion::Recarga_Si_Cambia(const char* fichero) { icono_.Asigna_Fichero(fichero); }

void TIconoAnimacion::Pon_En_Suelo() {
  // Called at each drawing after the track's end; the test makes the switch happen only once.
  if (!icono_.Defecto_Caido) icono_.Usa_Defecto_Caido();
}

TDibIGyMask& TIconoAnimacion::Imagen() {
  // The grounded picture is tested first, so it wins if both default flags are set.
  if (icono_.Defecto_Caido) return Icono_Suelo_Defecto();
  if (icono_.Defecto_Volando) return Icono_Vuelo_Defecto();
  return icono_;
}

// ---------------------------------------------------------------- construction

void TAnimador::Pon_Envio_Posiciones(TEnviaPosiciones envia) {
  std::lock_guard<std::mutex> l(cerrojo_envios_animacion);
  envio_posiciones = std::move(envia);
}

void TAnimador::Pon_Envio_NMEA(TEnviaNMEA envia) {
  std::lock_guard<std::mutex> l(cerrojo_envios_animacion);
  envio_nmea = std::move(envia);
}

TAnimador::TAnimador() {
  // A steady clock is used so that a change of the system time does not move the animation. Both
  // time sources are replaceable functions.
  Reloj_Ms = [] {
    using namespace std::chrono;
    return int64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  Hora_Actual = [] {
    TTempsUTC t;
    t.Pon_Ahora();
    return t;
  };
  // Counting from now makes the first sending wait a full interval.
  ultimo_envio_ = Hora_Actual();
}

TAnimador::~TAnimador() = default;

void TAnimador::Asigna_Vuelos(TVecVuelos* vuelos) {
  vuelos_ = vuelos;
  // The per-track data still belongs to the old tracks, but each start empties it before use.
  jugando_ = pausado_ = false;
}

bool TAnimador::Modo_Relativo() const { return config && config->Animation_Time_Mode.Valor() != 0; }

bool TAnimador::Animado(const TVolGPS& track) const { return !sin_animar_.count(track.Id_Elemento()); }

void TAnimador::Borra_Datos() { datos_.Vacia(); }

// A jump passes no attachment.
void TAnimador::Olvida_Puntos() {
  for (int i = datos_.Primer_Indice(); i < datos_.Primer_Indice() + datos_.Num_Elems(); ++i)
    if (datos_.Existe(i)) datos_.Elem(i).Ultimo_Punto = -1;
}

// ---------------------------------------------------------------- states

bool TAnimador::Inicia() {
  rapido_ = rebobina_ = false;
  if (!vuelos_ || vuelos_->Num_Tracks() == 0) return false;
  if (Modo_Relativo()) {
    if (!jugando_)
      Inicia_Con_Desfase(TDifTemps(0), 0);
    else if (pausado_)
      Inicia_Con_Desfase(desfase_, seguido_);
    return true;
  }
  if (!jugando_) {
    const int p = vuelos_->Primer_Indice();
    TTempsUTC inicio;
    // The first track's start is only a fallback for when no animated track has points.
    if (vuelos_->Existe_Track(p)) inicio = vuelos_->Track(p).Hora_Inicio_UTC();
    bool primero = true;
    for (int i = p; i < p + vuelos_->Num_Tracks(); ++i) {
      if (!vuelos_->Existe_Track(i)) continue;
      const TVolGPS& t = vuelos_->Track(i);
      if (!Animado(t) || t.Num_Puntos() == 0) continue;
      const TTempsUTC h = t.Hora_Inicio_UTC();
      // The clock begins at the earliest start: with tracks from 10:00 and 9:30 it is set to 9:30,
      // and the other track waits at its first point.
      if (primero || h.Menor(inicio)) inicio = h;
      primero = false;
    }
    Inicia_En_Tiempo(inicio, 0);
  } else if (pausado_) {
    Inicia_En_Tiempo(reloj_, seguido_);
  }
  return true;
}

// In relative mode the time is turned into an offset from the given track's start: 10:05 on a
// track from 10:00 gives five minutes for all tracks. If that track does not exist the old offset
// stays.
void TAnimador::Inicia_En_Tiempo(const TTemps& t, int track) {
  // This also forgets which attachments were opened, so they can open again after a start.
  Borra_Datos();
  if (Modo_Relativo()) {
    if (vuelos_ && vuelos_->Existe_Track(track)) desfase_ = t.Diferencia(vuelos_->Track(track).Hora_Inicio_UTC());
  } else {
    reloj_ = TTempsUTC::TTempsUTC_Copia(t);
  }
  jugando_ = true;
  pausado_ = rapido_ = rebobina_ = false;
  seguido_ = track;
  // The time stopped before this start does not count as played.
  ultimo_tick_ = Reloj_Ms();
}

void TAnimador::Inicia_Con_Desfase(const TDifTemps& desfase, int track) {
  Borra_Datos();
  desfase_ = desfase;
  jugando_ = true;
  pausado_ = rapido_ = rebobina_ = false;
  seguido_ = track;
  ultimo_tick_ = Reloj_Ms();
}

void TAnimador::Pausa() {
  // A paused animation still counts as playing, so its icons go on being drawn. Paso does not look
  // at the pause flag: the caller holds the time by passing avanza as false.
  jugando_ = pausado_ = true;
  rapido_ = rebobina_ = false;
}

void TAnimador::Para(IDC_Senderix* dc) {
  jugando_ = rapido_ = rebobina_ = false;
  // The icons are erased first, because the saved map areas live in the data emptied next.
  if (dc) Borra_Iconos(*dc);
  Borra_Datos();
}

bool TAnimador::Avance_Rapido() {
  // Inicia clears both speed flags, so the wanted one is set after it.
  const bool r = jugando_ ? true : Inicia();
  rapido_ = true;
  rebobina_ = false;
  return r;
}

bool TAnimador::Retrocede() {
  const bool r = jugando_ ? true : Inicia();
  rebobina_ = true;
  rapido_ = false;
  return r;
}

bool TAnimador::Tramo_Anterior() {
  // Jumping between sections needs exactly one track, as the absolute clock is moved to a place in
  // that track. A track without sections leaves the clock alone but still returns true.
  if (!vuelos_ || vuelos_->Num_Tracks() != 1 || !vuelos_->Existe_Track(vuelos_->Primer_Indice())) return false;
  TVolGPS& t = vuelos_->Track(vuelos_->Primer_Indice());
  if (t.Tramos) t.Tramos->Tramo_Anterior(reloj_);
  Olvida_Puntos();
  return true;
}

bool TAnimador::Tramo_Siguiente() {
  if (!vuelos_ || vuelos_->Num_Tracks() != 1 || !vuelos_->Existe_Track(vuelos_->Primer_Indice())) return false;
  TVolGPS& t = vuelos_->Track(vuelos_->Primer_Indice());
  if (t.Tramos) t.Tramos->Tramo_Siguiente(reloj_);
  // Without this the points jumped over would be searched and an attachment among them opened.
  Olvida_Puntos();
  return true;
}

// The order decides: stopped comes before paused, and paused before fast play or rewind.
int TAnimador::Estado() const {
  if (!jugando_) return 3;
  if (pausado_) return 2;
  if (rapido_) return 5;
  if (rebobina_) return 4;
  return 1;
}

// Signed playing speed: 0 when stopped or paused, negative in rewind.
double TAnimador::Factor_Velocidad() const {
  if (!jugando_ || pausado_) return 0;
  double f = Velocidad_Animacion();
  if (rapido_) f *= Factor_Rapido;
  if (rebobina_) f *= -Factor_Rapido;
  return f;
}

TTempsUTC TAnimador::Tiempo_Track(const TVolGPS& track) const {
  if (!Modo_Relativo()) return reloj_;
  // In relative mode an offset of five minutes gives 10:05 for a track from 10:00 and 9:35 for one
  // from 9:30, so the flights run as if they had started together.
  TTempsUTC t = track.Hora_Inicio_UTC();
  t.Suma(desfase_);
  return t;
}

// ---------------------------------------------------------------- the step

void TAnimador::Paso(IDC_Senderix& dc, bool avanza, int ms) {
  if (!jugando_) return;
  const int64_t tick = Reloj_Ms();
  // With -1 the step is measured from the previous one. A clock that went back only resets the
  // mark, and a long stall is cut to Max_Ms_Paso so that the flights do not leap ahead.
  if (ms == -1) {
    if (tick < ultimo_tick_) {
      ultimo_tick_ = tick;
      return;
    }
    ms = int(std::min<int64_t>(tick - ultimo_tick_, Max_Ms_Paso));
  }
  // Stored for steps of a given length too, so a later measured step does not count that time
  // again.
  ultimo_tick_ = tick;

  if (avanza) {
    // At a speed of 10, a step of 200 ms moves the flights by 2 seconds.
    double delta = Velocidad_Animacion() * ms * 0.001;
    if (rapido_ || rebobina_) delta *= Factor_Rapido;
    if (rebobina_) delta = -delta;
    // The absolute clock may be unset in relative mode, and then only the offset moves.
    if (!reloj_.Es_Nulo()) reloj_.Suma(TDifTemps(delta));
    desfase_.Suma(TDifTemps(delta));
  }

  // Checked before the data is looked up: a restart empties it, so d is then null and a plain
  // repaint is asked for.
  Comprueba_Final();

  if (!datos_.Existe(seguido_)) seguido_ = 0;
  TDadesAuxVol2* d = Datos_Track(seguido_);
  TPointIG p;
  if (!d || (dc.Coord_a_Pixel(d->Posicion, p) && dc.Punto_Visible(p, 0))) {
    const int modo = config ? config->Modo_Animacion.Valor() : 0;
    dc.Pide_Repintado(modo == 2 || modo == 3 ? &Repintado_Normal : nullptr);
  } else if (d->Posicion.Es_Valida_Grados()) {
    // The map moves only when the followed icon has left the view, and it keeps its scale.
    dc.Zoom_Escala_Centro(d->Posicion, dc.Escala());
  }

  if (!config || (config->Enviar_Pos_Animacion.Valor() == 0 && config->Enviar_Pos_AnimacionPDA.Valor() == 0)) return;
  const TTempsUTC ahora = Hora_Actual();
  // The interval is measured in real time, so the playing speed does not change how often
  // positions are sent.
  if (ahora.Diferencia(ultimo_envio_).Segundos() > Segundos_Envio) Envia(ahora);
}

// Gives one sentence per position, one after another in a single text. Envia asks for GGAM when
// there are two or more tracks.
DString TAnimador::Texto_NMEA(const TVecDatosGPSActual& lista, bool ggam) {
  DString texto;
  for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Elems(); ++i) {
    if (!lista.Existe(i)) continue;
    TComandaNMEA c;
    c.Escribe_GGA(ggam ? "GGAM" : "GGA", lista.Elem_Const(i));
    DString linea;
    c.Compone_Linea(linea);
    texto.Anade(linea);
  }
  return texto;
}

void TAnimador::Envia(const TTempsUTC& ahora) {
  TVecDatosGPSActual lista;
  lista.Vacia();
  for (int i = datos_.Primer_Indice(); i < datos_.Primer_Indice() + datos_.Num_Elems(); ++i) {
    if (!datos_.Existe(i)) continue;
    const TDadesAuxVol2& d = datos_.Elem(i);
    // An icon not drawn yet has no position to tell.
    if (!d.Posicion.Es_Valida_Grados()) continue;
    auto* r = new TDatosGPSActual;
    if (vuelos_ && vuelos_->Existe_Track(i)) r->Id_Movil = vuelos_->Track(i).Nombre_Track();
    r->Coord = d.Posicion;
    // Positions carry the present time, not the time of the recorded flight.
    r->Hora = ahora;
    lista.Inserta(r);
  }
  TEnviaPosiciones posiciones;
  TEnviaNMEA nmea;
  {
    std::lock_guard<std::mutex> l(cerrojo_envios_animacion);
    posiciones = envio_posiciones;
    nmea = envio_nmea;
  }
  DString error;
  bool ok = true;
  if (config->Enviar_Pos_Animacion.Valor() != 0) {
    if (posiciones) {
      ok = posiciones(lista, error, config->Enviar_Pos_Animacion.Valor() == 2);
    } else {
      ok = false;
      error = "Position sending is not available";
    }
  }
  if (config->Enviar_Pos_AnimacionPDA.Valor() != 0) {
    const bool ggam = vuelos_ && vuelos_->Num_Tracks() >= 2;
    const DString texto = Texto_NMEA(lista, ggam);
    DString error_pda;
    const bool ok_pda = nmea ? nmea(texto.Texto(), error_pda) : Comm_PDA().Envia_NMEA(texto.Texto(), error_pda);
    // The first error text is kept; the second sender's replaces it only if the first succeeded or
    // gave no text.
    if (!ok_pda && (ok || error.Es_Vacia())) {
      ok = false;
      error = error_pda;
    }
  }
  // The time is stored and both settings are switched off before the box opens, so a step that
  // runs meanwhile neither sends nor reports again. A failure without a text leaves them on, and
  // sending is tried again after the interval.
  ultimo_envio_ = ahora;
  if (!ok && !error.Es_Vacia()) {
    config->Enviar_Pos_Animacion.Set_Valor(0);
    config->Enviar_Pos_AnimacionPDA.Set_Valor(0);
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  }
}

// ---------------------------------------------------------------- drawing

void TAnimador::Pinta(IDC_Senderix& dc) {
  if (!jugando_) return;
  for (int i = datos_.Primer_Indice(); i < datos_.Primer_Indice() + datos_.Num_Elems(); ++i)
    if (datos_.Existe(i)) datos_.Elem(i).Zona_Guardada.Olvida();
  Dibuja_Iconos(dc, false);
}

// Puts the saved map pixels back. As no saved area contains an icon, overlapping ones can be
// restored in either order.
void TAnimador::Borra_Iconos(IDC& dc) {
  for (int i = datos_.Primer_Indice(); i < datos_.Primer_Indice() + datos_.Num_Elems(); ++i)
    if (datos_.Existe(i)) datos_.Elem(i).Zona_Guardada.Restaura_Zona(dc);
}

void TAnimador::Dibuja_Iconos(IDC_Senderix& dc, bool borra) {
  if (borra) Borra_Iconos(dc);
  if (!vuelos_) return;
  const int primero = vuelos_->Primer_Indice(), fin = primero + vuelos_->Num_Tracks();
  // Removes data of tracks that no longer exist, from the top index down.
  for (int i = datos_.Primer_Indice() + datos_.Num_Elems() - 1; i >= datos_.Primer_Indice() && i >= fin; --i)
    datos_.Anula_Elem(i);
  // Every area is saved before any icon is drawn, so no saved area holds
  // another track's icon.
  for (int i = primero; i < fin; ++i) {
    if (!vuelos_->Existe_Track(i)) continue;
    TVolGPS& t = vuelos_->Track(i);
    if (Animado(t)) Prepara_Track(dc, i, t, Tiempo_Track(t));
  }
  ++parpadeo_;
  // The blink counts drawings, not time: five with the icon, then five without.
  const bool fase = parpadeo_ % 10 < 5;
  bool todos = true;
  for (int i = primero; i < fin; ++i) {
    if (!vuelos_->Existe_Track(i)) continue;
    TVolGPS& t = vuelos_->Track(i);
    // A track that Prepara_Track has just excluded is skipped here and does not delay the end.
    if (Animado(t) && !Pinta_Icono_Track(dc, i, t, Tiempo_Track(t), fase)) todos = false;
  }
  // Called at each drawing once all animated tracks have ended, and also when none is animated, so
  // the handler must bear repeated calls.
  if (todos && Al_Acabar) Al_Acabar();
}

void TAnimador::Prepara_Track(IDC_Senderix& dc, int i, TVolGPS& track, const TTempsUTC& t) {
  TEstadoTrack e;
  e.Peticion = ESTADO_POSICION | ESTADO_ADJUNTOS;
  if (!track.Interpola_Tiempo(t, e)) {
    // A track with no state for this time is left out of the animation from here on.
    sin_animar_.insert(track.Id_Elemento());
    return;
  }
  TPointIG p;
  dc.Coord_a_Pixel(e.Posicion, p);
  const bool gira = config && config->Girar_Icons_Animacion.Valor();
  // The saved area must cover the icon. For a point at 100,100 its corner is 84,84 when icons turn
  // and 85,75 when they do not.
  const int x = p.x - (gira ? 16 : 15), y = p.y - (gira ? 16 : 25);
  const TRectIG r(x, y, x + Ancho_Zona, y + Alto_Zona);
  TDadesAuxVol2* d = Datos_Track(i);
  if (d) {
    // The track's icon file can be changed during play, so it is compared at each drawing.
    d->Icono.Recarga_Si_Cambia(track.Fichero_Icono.Texto());
  } else {
    d = new TDadesAuxVol2;
    d->Icono.Carga(track.Fichero_Icono.Texto());
    datos_.Inserta(d, i);
  }
  d->Zona_Guardada.Guarda_Zona(dc, r);
}

bool TAnimador::Pinta_Icono_Track(IDC_Senderix& dc, int i, TVolGPS& track, const TTempsUTC& t, bool parpadeo) {
  TEstadoTrack e;
  e.Peticion = ESTADO_POSICION | ESTADO_RUMBO | ESTADO_ADJUNTOS;
  // Returning true counts the track as ended, so that it does not hold back Al_Acabar.
  if (!track.Interpola_Tiempo(t, e)) return true;
  const bool acabado = e.Despues_Fin;
  // A track that has not started yet blinks at its first point.
  if (!e.Valido && !parpadeo) return acabado;
  TDadesAuxVol2* d = Datos_Track(i);
  if (!d) return acabado;
  TPointIG p;
  dc.Coord_a_Pixel(e.Posicion, p);
  // Stored only when the icon is really drawn; Paso follows this position and Envia sends it.
  d->Posicion = e.Posicion;

  if (acabado) d->Icono.Pon_En_Suelo();
  TDibIGyMask& imagen = d->Icono.Imagen();
  if (config && config->Girar_Icons_Animacion.Valor())
    imagen.Rota(e.Rumbo - M_PI / 2);
  else if (imagen.Angulo() != 0)
    imagen.Rota(0);
  if (!imagen.Esta_Vacia()) {
    // From here p is the icon's corner, and the name below is placed from it; without a picture it
    // is placed from the track's point.
    p.x -= imagen.Ancho() / 2;
    p.y -= imagen.Alto() / 2;
    imagen.Pinta_En(dc, p);
  }

  const DString& nombre = track.Nombre_Track();
  if ((!config || config->Draw_Pilot_Name.Valor()) && !nombre.Es_Vacia()) {
    dc.Set_Fuente("Arial", Juego_Caracteres_Interfaz() == 128 ? 15 : 13, FW_NORMAL, false, false, 0);
    dc.Set_Modo_Fondo(OPAQUE);
    dc.Set_Color_Fondo(TColorIG::Blanco());
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Set_Alineacion_Texto(0);
    dc.Escribe_Texto(p.x + 10, p.y + 35, nombre.Texto());
    // The transparent mode is put back so that later texts do not get the white background.
    dc.Set_Modo_Fondo(TRANSPARENT);
  }

  // A step of a loaded machine or of fast play can pass several points: the
  // latest attachment among them still opens.
  {
    // A recording track grows on its device's thread.
    TThreadBlockElem bloqueo(&track, false);
    const int ultimo = track.Indice_Punto_Tiempo(t, true) - 1;
    // Searched only when moving forward over more than one point, and when the latest point has no
    // attachment itself. Going from point 10 to 14 it looks at 13, 12 and 11 and takes the first
    // one found.
    if (e.Valido && d->Ultimo_Punto >= 0 && ultimo > d->Ultimo_Punto + 1 && track.Existe_Punto(ultimo) &&
        !track.Punto(ultimo).Adjuntos) {
      for (int k = ultimo - 1; k > d->Ultimo_Punto; --k) {
        if (!track.Existe_Punto(k) || !track.Punto(k).Adjuntos) continue;
        e.Adjuntos = track.Punto(k).Adjuntos;
        e.Tiempo_Desde_Adjuntos = t.Diferencia(track.Punto(k).Hora);
        break;
      }
    }
    d->Ultimo_Punto = ultimo;
  }
  // The comparison keeps an attachment from opening again at each drawing. The handler runs after
  // the track's lock is released, so it may take its time.
  if (e.Adjuntos && e.Adjuntos != d->Ultimo_Adjunto) {
    if (Al_Adjunto) Al_Adjunto(e.Adjuntos, e.Tiempo_Desde_Adjuntos);
    d->Ultimo_Adjunto = e.Adjuntos;
  }
  return acabado;
}

// ---------------------------------------------------------------- end and fields

bool TAnimador::Comprueba_Final() {
  if (!config || !config->Restart_when_Finish.Valor() || !vuelos_) return false;
  const bool relativo = Modo_Relativo();
  int contados = 0;
  bool sin_acabar = false;
  for (int i = vuelos_->Primer_Indice(); i < vuelos_->Primer_Indice() + vuelos_->Num_Tracks(); ++i) {
    if (!vuelos_->Existe_Track(i)) continue;
    const TVolGPS& t = vuelos_->Track(i);
    if (!Animado(t)) continue;
    ++contados;
    // One unfinished track is enough to go on: at an offset of 50 minutes, flights of 40 and 60
    // minutes continue until the longer one ends.
    if (relativo ? t.Duracion().Segundos() > desfase_.Segundos() : t.Hora_Fin_UTC().Mayor(reloj_)) sin_acabar = true;
  }
  // With no animated track there is nothing to restart, and without this test each step would
  // start again.
  if (sin_acabar || contados == 0) return false;
  // Inicia begins from the start only when not playing, so the flag is cleared first. Fast play
  // returns to normal speed.
  jugando_ = false;
  Inicia();
  return true;
}

// Works on the followed track, or track 0 if that one has no data. When neither has any, v is left
// as it is and the result is true; false means the track or its state at this time is not
// available.
bool TAnimador::Valor_Campo(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  if (!datos_.Existe(seguido_)) seguido_ = 0;
  if (!datos_.Existe(seguido_)) return true;
  if (!vuelos_ || !vuelos_->Existe_Track(seguido_)) return false;
  TVolGPS& track = vuelos_->Track(seguido_);
  switch (id) {
    case 605:
      v.Texto = track.Nombre_Track();
      return true;
    case 49: case 79: case 87: case 152: case 607:
      v.Texto.Vacia();
      return true;
    default: break;
  }
  TEstadoTrack e;
  int campo = 0;
  // Only the quantity this field needs is requested. The ids without a request of their own are
  // translated to the number of a field stored in the track.
  switch (id) {
    case 19: e.Peticion = ESTADO_POSICION; break;
    case 21: e.Peticion = ESTADO_VELOCIDAD; break;
    case 22: e.Peticion = ESTADO_RUMBO; break;
    case 37: e.Peticion = ESTADO_ALT_SUELO; break;
    case 41: case 91: e.Peticion = ESTADO_ALT_GPS; break;
    case 92: e.Peticion = ESTADO_ALT_BARO; break;
    case 56: e.Peticion = ESTADO_PULSO; break;
    case 62: e.Peticion = ESTADO_VARIO; break;
    case 75: e.Peticion = ESTADO_VEL_AIRE; break;
    case 57: campo = 12; break;
    case 58: campo = 31; break;
    case 59: campo = 60; break;
    case 61: campo = 27; break;
    case 64: case 65: campo = 14; break;
    case 74: campo = 11; break;
    case 90: campo = 13; break;
    default: break;
  }
  if (campo) {
    e.Peticion = ESTADO_CAMPO;
    e.Campo = campo;
  }
  if (!track.Interpola_Tiempo(Tiempo_Track(track), e)) return false;
  double x = 0;
  switch (id) {
    case 19:
      e.Posicion.Texto(v.Texto, false);
      return true;
    case 21: x = e.Velocidad; break;
    case 22:
      // Turns the angle from east into a compass course: west is pi, which gives -pi/2 and, after
      // adding a full turn, 3*pi/2 or 270 degrees.
      x = std::fmod(M_PI / 2 - e.Rumbo, 2 * M_PI);
      if (x < 0) x += 2 * M_PI;
      break;
    case 37: x = e.Alt_Suelo; break;
    case 41: case 91: x = e.Alt_GPS; break;
    case 92: x = e.Alt_Baro; break;
    case 56: x = e.Pulso; break;
    case 62: x = e.Vario; break;
    case 75: x = e.Vel_Aire; break;
    // An id that neither switch knows shows 0.
    default: x = campo ? e.Valor_Campo : 0; break;
  }
  v.Pon_Valor(x);
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}
