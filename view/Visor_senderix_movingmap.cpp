// The viewer's side of the live moving map: the live-data message, a new fix
// of a mobile and how the view follows the current mobile (rotation with the
// course, the four follow modes, the automatic map change and zoom, the
// waypoint alarm), the NMEA text input and the repaint throttle.
//
// Everything here runs on the main thread. The live threads have already
// handed the fix to the mobile; the fleet lock is held while a mobile is
// read, so that a live thread never retires it under our feet.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "Config_gps.h"
#include "Config_visor.h"
#include "Datos_gps_actual.h"
#include "Error_prot.h"
#include "Idioma_gps.h"
#include "Nmea_tx.h"
#include "Pitidos.h"
#include "Plat_audio.h"
#include "Proceso_lento.h"
#include "Protocolo_terminal.h"
#include "Registra.h"
#include "Visor_senderix.h"

namespace {

// Repaints of the moving map keep the base image.
const TOpcionesRepintado Repintado_Movil{0, 1};

// Brings an angle in radians into -pi to pi. fmod leaves a value strictly between -2 pi and 2 pi,
// so a single correction is enough: 4.71 (270 degrees) becomes -1.57. NaN and infinity give 0, so
// a bad course cannot reach the rotation.
double Normaliza_Angulo(double a) {
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, 2 * M_PI);
  if (a > M_PI) a -= 2 * M_PI;
  if (a < -M_PI) a += 2 * M_PI;
  return a;
}

// The type field of a sentence ("GPGSV"), empty when it does not parse.
std::string Tipo_Sentencia(const DString& texto) {
  if (texto.Es_Vacia()) return {};
  TComandaNMEA_Rx s;
  TErrorPr e;
  if (!s.Analiza(texto.Texto(), e) || s.Campos.empty()) return {};
  return s.Campos[0];
}

// Called from the catch blocks. paso is the last step number reached, which locates the failure
// inside a long method.
void Anota_Fallo(const char* donde, int paso) {
  std::string t = std::string("catch(...) en ") + donde + " " + std::to_string(paso);
  Traza(t.c_str());
  plat::Audio().Default_Beep();
}

// Set while a live message is handled. A nested message is noted in the trace but still processed.
bool Reentrada_Tiempo_Real = false;

TTempsUTC Ahora() {
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
int TVisor_Senderix_Comun::MsgTiempoReal(int tipo, int puerto, const char* texto) {
  int paso = 0;
  int resultado = 0;
  try {
    if (Reentrada_Tiempo_Real) Traza("Re-entered TVisor_Senderix_Comun::MsgTiempoReal");
    Reentrada_Tiempo_Real = true;
    Error_Envio_Posiciones();
    paso = 1;
    // The refresh needs a visible moving map, but the follow-up work and the video text run for
    // every message of type 4.
    if (tipo == 4) {
      if (Moving_Map_Visible()) resultado = Refresca_Moving_Map();
      Tras_Posicion();
      Texto_Video();
    } else if (tipo == 1 && Visor) {
      std::string mensaje;
      // Ports count from 0 and are shown from 1: port 2 gives "GPS #3 ", while port 0 gets no
      // prefix. If port 0 also brings no text, the message stays empty and none is shown.
      if (puerto != 0) mensaje = "GPS #" + std::to_string(puerto + 1) + " ";
      if (puerto >= 0 && puerto <= 9 && texto) mensaje += texto;
      Visor->Flota.Desconecta_Puerto(puerto, Dc);
      Actualiza_Estado_Comandas();
      Repinta(nullptr);
      Thread_Pitidos().Sonido_Evento(5);
      if (!mensaje.empty()) Visor->Mensaje(mensaje.c_str(), Idioma_DorodEDE.Texto(1), 16);
    }
  } catch (...) {
    std::string t = "catch(...) en  TVisor_SenderixPocket::MsgTiempoReal " + std::to_string(tipo) + " " +
                    std::to_string(puerto) + " " + std::to_string(paso);
    Traza(t.c_str());
    plat::Audio().Default_Beep();
  }
  // Placed after the catch so that a failed message clears the mark too.
  Reentrada_Tiempo_Real = false;
  return resultado;
}

// Tries three things in turn: a mobile with new data, the current mobile if its last fix has not
// been followed, and a plain repaint when there is no fix or no reference. Returns 0 only when
// none of them applied.
int TVisor_Senderix_Comun::Refresca_Moving_Map() {
  if (!Visor) return 0;
  TControlFlota& flota = Visor->Flota;
  const int i = flota.Movil_Con_Datos_Nuevos();
  if (i >= 0) {
    Repaint_Nuevo_Punto_Moving_Map(i, true, true);
    return 1;
  }
  // Drawn by a paint that came first, not followed yet.
  {
    // Repaint_Nuevo_Punto_Moving_Map takes this same lock again on this thread, so Cerrojo must
    // return a mutex that can be locked recursively. Nuevo_Punto_Moving_Map and Entrada_NMEA
    // depend on that as well.
    std::lock_guard l(flota.Cerrojo());
    const int actual = flota.Indice_Movil_Actual();
    TDatosMovilMovingMap* movil = flota.Movil_Actual();
    if (movil && movil->Tiene_Posicion() && movil->Ultimo_Punto().Hora.Mayor(Hora_Ultimo_Seguido)) {
      Repaint_Nuevo_Punto_Moving_Map(actual, true, false);
      return 1;
    }
  }
  if (!flota.Ultimo_Dato().Fix || Sin_Referencia()) {
    Repinta(&Repintado_Normal);
    return 1;
  }
  return 0;
}

bool TVisor_Senderix_Comun::Nuevo_Punto_Moving_Map(int indice, const TDatosGPSActual& dato, bool pinta) {
  int paso = 2;
  bool resultado = false;
  try {
    if (!Visor) return false;
    TControlFlota& flota = Visor->Flota;
    std::lock_guard l(flota.Cerrojo());
    // The arrival time is marked before the index is checked, so data for an unknown mobile still
    // counts as received.
    flota.Marca_Hora_Ultimo_Dato();
    paso = 3;
    if (indice < 0 || indice >= flota.Num_Moviles()) return false;
    TDatosMovilMovingMap& movil = flota.Movil(indice);
    paso = 4;
    // The fix is stored before the view follows it, because the follow step reads position, course
    // and time back from the mobile.
    resultado = movil.Anyade(dato, false) && pinta;
    if (Repaint_Nuevo_Punto_Moving_Map(indice, pinta, pinta)) resultado = true;
    Actualiza_Ruta_Movil(&movil);
  } catch (...) {
    Anota_Fallo("TVisor_Senderix_Comun::Nuevo_Punto_Moving_Map", paso);
  }
  return resultado;
}

// Moves the view after a fix in a fixed order: rotation, map change, automatic zoom, recentring,
// waypoint alarm. Each stage works on the view left by the one before, and cambiado collects
// whether any of them altered it.
bool TVisor_Senderix_Comun::Repaint_Nuevo_Punto_Moving_Map(int indice, bool pinta, bool repinta_sin_cambio) {
  int paso = 5;
  bool resultado = false;
  try {
    // Leaving here keeps Hora_Ultimo_Seguido as it was, so after the pause Refresca_Moving_Map
    // still sees the last fix as not followed.
    if (Pausa_Moving_Map()) return true;
    if (!Visor) return false;
    TControlFlota& flota = Visor->Flota;
    std::lock_guard l(flota.Cerrojo());
    if (indice < 0 || indice >= flota.Num_Moviles()) return false;
    TDatosMovilMovingMap* movil = &flota.Movil(indice);
    TPuntoCoord p;
    movil->Posicion_Actual(p, false, nullptr);
    paso = 6;
    TCjtoCharts& charts = Visor->Charts;
    if (!charts.Hay_Mapas()) {
      // A reference map is built around the data.
      Visor->Zoom_Todo(true, nullptr);
      Actualiza_Estado_Comandas();
    }
    paso = 7;
    // Only the current mobile steers the view, and not while the view is fixed. Any other is just
    // drawn where it stands.
    if (movil != flota.Movil_Actual() || flota.Vista_Fija) {
      movil->Pinta(*Dc, false, flota.Num_Moviles() > 1);
      if (pinta) Repinta(&Repintado_Movil);
      return true;
    }
    paso = 8;
    // Records this fix as followed; Refresca_Moving_Map compares against it to avoid following the
    // same one twice.
    Hora_Ultimo_Seguido = movil->Ultimo_Punto().Hora;
    movil->Revisa_Perfil_Delante(Dc);
    // The mobile keeps no pixels between paints: its drawing converts afresh.
    bool cambiado = false;
    TConfigVisor* cv = config_visor;
    int modo = cv ? cv->ModoDesplaza_MovingMap.Valor() : 3;
    const bool gira = cv && cv->GiraMapa_MovingMap.Valor();
    if (charts.Hay_Mapas()) {
      double angulo = Normaliza_Angulo(movil->Rumbo);
      if (gira) {
        // Rotation works only with follow modes 2 and 3, so any other mode is treated as 3 for
        // this fix.
        if (modo != 2 && modo != 3) modo = 3;
      } else {
        // A target of zero brings back a view that was still turned when the rotation option was
        // switched off.
        angulo = 0.0;
      }
      // The chart set decides (past its threshold) and prepares every map's
      // rotation for the new view before the view turns.
      double aplicado = 0, progreso = 0;
      bool ocupado = false;
      if (charts.Gira_Mapas(-angulo, aplicado, ocupado, progreso, *Dc)) {
        Dc->Rotacion_Usuario = aplicado;
        Dc->Zoom(1.0, nullptr);
        cambiado = true;
      }
    }
    paso = 9;
    const TRectIG W = Dc->Get_Rect();
    const int ancho = W.Ancho(), alto = W.Alto();
    TPointIG m;
    // Taken after the rotation, which moves every pixel. The map change and the automatic zoom
    // below convert p again for the same reason.
    Dc->Coord_a_Pixel(p, m);
    if (modo == 2 && !gira) {
      // Looks ahead by 80% of half the shorter side: 240 pixels in an 800 x 600 window. Dividing
      // by the scale turns pixels into distance, so at scale 0.5 the point lies 480 units ahead.
      // Centring that point leaves the mobile behind the middle, with more map in front.
      const int L = int(0.8 * double(std::min(ancho, alto) / 2));
      const double escala = Dc->Escala();
      if (escala > 0) {
        TPuntoCoord adelante;
        movil->Punto_Adelantado(adelante, L / escala);
        Dc->Coord_a_Pixel(adelante, m);
      }
    }
    paso = 10;
    const int cambio = cv ? cv->CambioMapa_MovingMap.Valor() : 1;
    // With no map at all a change is always tried; otherwise it must be enabled and no slow
    // process may be running.
    if (!charts.Hay_Mapas() || (cambio != 0 && !Hay_Proceso_Lento())) {
      const bool sin_mapa_real = charts.Sin_Mapa_Util();
      if (Cambia_Mapa_Indice(p, 2, 1, nullptr, cambio)) {
        Dc->Rotacion_Usuario = 0;
        if (sin_mapa_real) {
          Dc->Zoom_Factor(1.0, nullptr, true);
        } else if (cambio == 1) {
          const double resolucion = charts.Resolucion_Actual();
          // Compares the current scale with the new map's own resolution. Between 0.5 and 2 the
          // scale is kept; a ratio of 3 is brought to 2 and one of 0.3 to 0.5, so the new map is
          // not shown excessively enlarged or reduced.
          const double z = resolucion > 0 ? Dc->Escala() / resolucion : 1.0;
          if (z > 2.0)
            Zoom_Escala_Mapa(2);
          else if (z < 0.5)
            Zoom_Escala_Mapa(0.5);
        }
        cambiado = true;
        Dc->Coord_a_Pixel(p, m);
      }
    }
    paso = 11;
    if (charts.Hay_Mapas()) {
      if (cv && cv->Autozoom_MovingMap.Valor() != 0) {
        // The faster the mobile, the wider the view: a recent speed of 20 gives f = 5, and
        // anything up to 4 gives 1. Dividing by s as well cancels the current scale, so the zoom
        // does not build up from fix to fix.
        const double f = std::max(1.0, movil->Velocidad_Reciente() * 0.25);
        const double s = Dc->Escala();
        if (s >= 0.000001) {
          Dc->Zoom(1.0 / (s * f), nullptr);
          cambiado = true;
          Dc->Coord_a_Pixel(p, m);
        }
      }
      paso = 12;
      // The margin sets the zone where the point may move without recentring. In a window 1000
      // pixels wide, 0.15 leaves 150 to 850, while 0.4999 leaves 499 to 501, which means
      // practically every movement recentres.
      const double margen = (modo == 3 || modo == 2) ? 0.4999 : 0.15;
      const int mx = int(margen * ancho), my = int(margen * alto);
      TRectIG Z(W.left + mx, W.top + my, W.right - mx, W.bottom - my);
      TPointIG t(W.left + ancho / 2, W.top + alto / 2);
      if (modo == 2 && gira) {
        // With the map turning, the mobile is held three quarters of the way down, at (500, 600)
        // in a 1000 x 800 window, so most of the height shows what lies ahead.
        t = TPointIG(W.left + ancho / 2, W.top + alto * 3 / 4);
        Z = TRectIG(t.x - 1, t.y - 1, t.x + 1, t.y + 1);
      }
      bool fuera = m.x < Z.left || m.x > Z.right || m.y < Z.top || m.y > Z.bottom;
      // Mode 0 does not recentre merely because the mobile left the zone; the view must also have
      // changed for another reason.
      if (modo == 0) fuera = fuera && cambiado;
      if (fuera) cambiado = true;
      paso = 13;
      if (pinta) {
        if (cambiado) {
          TRectIG r = W;
          // Shifting the window by m - t makes m land on t: with m at x = 700 and t at x = 500 the
          // view moves 200 pixels to the right.
          r.Desplaza(TPointIG(m.x - t.x, m.y - t.y));
          Dc->Zoom_Rectangulo(r, false, false, &Repintado_Movil, true);
          if (Pintado_Lento) Recentrado_Lento = 1;
        } else if (repinta_sin_cambio) {
          Repinta(&Repintado_Movil);
        }
      }
    }
    paso = 14;
    if (Visor->Balizas.Listas.Num_Elems() > 0) {
      TBaliza* b = Visor->Balizas_Activas().Baliza_Proxima(p);
      // Each waypoint fires once on arrival. Moving away does not clear the memory, so the same
      // one stays silent until a different waypoint has been reached.
      if (b && b != Ultima_Baliza_Alcanzada) {
        Ultima_Baliza_Alcanzada = b;
        // Attachments take the place of the alarm sound; the two are never both started for one
        // waypoint.
        if (b->Adjuntos) {
          Abre_Adjuntos(b, 2);
        } else if (config) {
          const TStringNomFitx alarma(config->Nombre_Fitx_Alarma.Copia().Texto());
          if (alarma.Es_Extension("WAV")) Thread_Pitidos().Reproduce(alarma.Texto(), false);
        }
      }
    }
    paso = 15;
    Actualiza_Ruta_Movil(movil);
    paso = 16;
  } catch (...) {
    Anota_Fallo("TVisor_Senderix_Comun::Repaint_Nuevo_Punto_Moving_Map", paso);
  }
  return resultado;
}

void TVisor_Senderix_Comun::Entrada_NMEA(const char* texto) {
  if (!Visor || !texto) return;
  TControlFlota& flota = Visor->Flota;
  // Starts from a copy of the last datum because one sentence carries only some of the values; the
  // rest must survive from earlier sentences.
  TDatosGPSActual d = flota.Ultimo_Dato();
  d.Textos[TEXTO_DISPOSITIVO] = "NMEA";
  d.Estado_Enlace = ENLACE_DATOS;
  TComandaNMEA_Rx s;
  TErrorPr error;
  if (!s.Analiza(texto, error)) return;
  bool actualizado = false;
  try {
    const std::string anterior = Tipo_Sentencia(NMEA_Previo);
    actualizado = s.Analiza_Posicion(d, Ajustes_Tiempo_Real(TAjustesPuertoNMEA{}), anterior.c_str());
  } catch (...) {
    return;
  }
  // Stored only after the analysis, which needs the type of the sentence before this one. A
  // sentence that fails to parse or throws is not remembered.
  NMEA_Previo = texto;
  flota.Nuevo_Dato(d);
  if (!actualizado) return;
  std::lock_guard l(flota.Cerrojo());
  const int i = flota.Busca_o_Crea_Movil(0, d.Id_Movil.Texto());
  if (i < 0 || i >= flota.Num_Moviles()) return;
  TDatosMovilMovingMap& movil = flota.Movil(i);
  // Without a valid position the datum is kept as the mobile's latest state, but no point is added
  // and the view does not follow.
  if (!d.Fix || !d.Posicion_Valida()) {
    movil.Ultimo_Dato = d;
    Repinta(nullptr);
    return;
  }
  Nuevo_Punto_Moving_Map(i, d, true);
}

bool TVisor_Senderix_Comun::Puede_Repintar() {
  // Leaves the program at least twice the last paint time between repaints, plus a margin that
  // grows for slow paints: 0.1 s of painting waits 0.4 s, and 1 s waits 3 s.
  const double x = 2.0 * Tiempo_Pintado;
  const double espera = x >= 2.0 ? x + 1.0 : x + 0.2;
  return Ahora().Diferencia(Hora_Fin_Pintado).Seg > espera;
}

// ---------------------------------------------------------------------------
bool TVisor_Senderix::Conmuta_Moving_Map(bool abre_puerto, int puerto) {
  // An active moving map is switched off whatever abre_puerto says; that flag only matters when
  // switching on.
  if (Flota.Esta_Activo()) {
    Flota.Desconecta_Puerto(puerto, Dc);
    Repinta(&Repintado_Normal);
    return true;
  }
  if (!abre_puerto) {
    Flota.Conecta_Externo();
    return true;
  }
  if (!Flota.Arranca_Tiempo_Real(puerto, Evento_Datos)) {
    // A failed start is followed by a stop on the same port, so nothing half started remains when
    // false is returned.
    Flota.Para_Tiempo_Real(puerto, Dc);
    return false;
  }
  return true;
}

void TVisor_Senderix::Reinicia_Moving_Map() {
  // Starts port 0 only when nothing is active; a session already running is left alone.
  if (!Flota.Esta_Activo()) Flota.Arranca_Tiempo_Real(0, Evento_Datos);
}
