/*
 * Runs the 3D view's numbered commands, reports how each is to be shown, and steps the view's
 * animation. Keys, held buttons and parameter controls end in the same camera, context and
 * configuration state. Movement happens in TimerPlayTimer, which Paso_Bucle calls while a loop
 * runs: Empieza_Bucle opens the loop, Paso_Bucle is repeated until it returns false, and
 * Termina_Bucle closes it. Camara.Seguido, the bare address of a followed track, mobile or
 * waypoint, links these parts; it is looked up in the viewer at each use to learn which kind it
 * is.
 */
#include "Frame_3d_comandas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Baliza.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Movingmap.h"
#include "Proyeccion_ventana_3d.h"
#include "Simulador_frame_3d.h"
#include "Texturas_frame_3d.h"
#include "Balizas.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kGrado = kPi / 180;
constexpr double kLimite_Inclinacion = 1.2217304763960306;  // 70 degrees

// Reads as false without a configuration or an option, so Estado_Comanda can pass the null it
// builds when there is no configuration.
bool Config_Bool(TboolConfig* c) { return config && c && c->Valor(); }
}  // namespace

// Built on the first call and shared by all the views, so a hook set here serves every one of
// them.
TServiciosComandas3D& Servicios_Comandas_3D() {
  static TServiciosComandas3D s;
  return s;
}

// The text is emptied first: without the hook the caller gets an empty text, not what the string
// held before.
void Texto_Comanda_3D(int id, DString& texto) {
  texto.Vacia();
  if (Servicios_Comandas_3D().Texto_Comanda) Servicios_Comandas_3D().Texto_Comanda(id, texto);
}

// Without the hook no command is repetitive: Ejecuta_Tecla then runs keys with the full step and
// Boton_Pulsado ignores held buttons.
bool Es_Comanda_Repetitiva_3D(int id) {
  return Servicios_Comandas_3D().Es_Repetitiva && Servicios_Comandas_3D().Es_Repetitiva(id);
}

TJoystick& Joystick_3D() {
  static TJoystick j;
  return j;
}

// ---------------------------------------------------------------------------
uint32_t TNucleo_Frame_3D::Ahora_Ms() {
  // When set, this hook replaces the clock for all the loop's time measurements.
  if (Ticks) return Ticks();
  using namespace std::chrono;
  // Cutting to 32 bits makes the count wrap after about 49.7 days, so callers must compare
  // differences of ticks, not the ticks themselves.
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The id starts after a prefix of seven characters: seven characters followed by 1301 give 1301. A
// null or shorter name gives 0, and so does a rest without digits; Boton_Pulsado rejects 0.
int TNucleo_Frame_3D::Comanda_De_Nombre(const char* nombre) {
  if (!nombre || std::strlen(nombre) < 8) return 0;
  return std::atoi(nombre + 7);
}

// The index range can have empty slots, so a count above zero does not prove there is a track;
// each slot is tested.
bool TNucleo_Frame_3D::Hay_Tracks() {
  if (!Visor) return false;
  TVecVuelos& v = Visor->Vuelos;
  for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Tracks(); ++i)
    if (v.Existe_Track(i)) return true;
  return false;
}

TVolGPS* TNucleo_Frame_3D::Track_Seguido() {
  // The followed address may belong to a mobile or a waypoint, so it is searched for among the
  // tracks and not cast.
  return Visor && Camara.Seguido ? Visor->Busca_Track(Camara.Seguido) : nullptr;
}

// Names are packed without gaps, so a position in the array is not a track index: with slots 0 and
// 2 filled and 1 empty, the track at 2 lands in nombres[1]. The array must have room for max
// names.
int TNucleo_Frame_3D::Nombres_Tracks(int max, DString* nombres) {
  if (!Visor) return 0;
  TVecVuelos& v = Visor->Vuelos;
  int n = 0;
  for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Tracks() && n < max; ++i) {
    if (!v.Existe_Track(i)) continue;
    nombres[n++] = v.Track(i).Fichero.Nombre();
  }
  return n;
}

// True tells that there was a viewer to receive the command, not that the command changed
// anything.
bool TNucleo_Frame_3D::Ejecuta_Comanda_Visor(int id) {
  if (!Visor) return false;
  Visor->Ejecuta_Comando_Elemento(id, Visor->Activo(), 0, nullptr);
  return true;
}

// ---------------------------------------------------------------------------
void TNucleo_Frame_3D::Ejecuta_Comanda(int id, bool fino) {
  // The window hook comes first: an id it accepts never reaches the switch, even if it has a case
  // there.
  if (Operacion_Ventana && Operacion_Ventana(id, fino)) return;
  switch (id) {
    case 150: case 452: case 752: case 753: case 451:
      Ejecuta_Comanda_Visor(id);
      return;
    case 151: case 755:
      if (Comanda_Host) Comanda_Host(id, false);
      return;
    case 333: case 353: case 357: case 358:
      if (Visor) {
        // 357 and 358 act on the viewer's active element, 333 and 353 on the viewer as a whole.
        if (id >= 357)
          Visor->Ejecuta_Comando_Elemento(id, Visor->Activo(), 0, nullptr);
        else
          Visor->Ejecuta_Comando(id, 0, nullptr);
      }
      Repinta_();
      return;
    case 455: case 868: {
      // Both commands need the active element to be a waypoint; with anything else active they do
      // nothing.
      TBaliza* b = Visor ? Visor->Busca_Baliza(Visor->Activo()) : nullptr;
      if (!b) return;
      // 868 hands the id to the host before following the waypoint and does nothing without a
      // host; 455 follows it directly.
      if (id == 868) {
        if (!Comanda_Host) return;
        Comanda_Host(868, false);
      }
      Sigue_Objeto(b->Coord, b, true);
      return;
    }
    case 726: case 727: case 728:
      // Stores mode 0, 2 or 3. Estado_Comanda uses the same mapping to find the marked entry, so
      // the two must change together.
      if (config) config->Modo_Animacion.Set_Valor(id == 726 ? 0 : id == 727 ? 2 : 3);
      return;
    case 750:
      Ejecuta_Comanda_Visor(750);
      // The viewer runs the command first, so the 3D tracks are rebuilt from its result.
      if (Regenera_Tracks_3D) Regenera_Tracks_3D();
      Repinta_();
      return;
    case 1301:
      Camara.Acerca();
      Repinta_();
      return;
    case 1302:
      Camara.Aleja();
      Repinta_();
      return;
    case 1304:
      if (Dc.Perspectiva) {
        // Leaving the perspective also gives up the fixed distance and the followed object.
        Dc.Quita_Distancia(true);
        Camara.Seguido = nullptr;
      } else {
        Camara.Vista_Perspectiva(true);
      }
      Repinta_();
      Botones_();
      return;
    // These ids are taken and ignored here; without this case they would reach the default and be
    // sent to the host.
    case 352: case 1305: case 1329: case 1346: case 1347: case 1350: case 1351: case 1352:
      return;
    case 1306:
      // The option is stored before the hook runs, so a hook that reads the configuration finds
      // the new value.
      if (config) config->luces_activadas.Set_Valor(!config->luces_activadas.Valor());
      if (Aplica_Luces) Aplica_Luces();
      Repinta_(true);
      Botones_();
      return;
    case 1307:
      if (Simulador) Simulador->Activa_Simulador();
      return;
    case 1309:
      Activa_Giro_Continuo(!Giro_Continuo_);
      return;
    case 1311: Para_Animacion(); return;
    case 1312: Inicia_Animacion(); return;
    case 1313: Pausa_Animacion(); return;
    case 1314: Play_Tracks(); return;
    case 1319:
      if (config) {
        const int m = config->Modo_Pintar_Track_Suelo_3D.Valor();
        // Swaps modes 0 and 1 and leaves any other mode alone; Estado_Comanda hides the entry from
        // mode 2 up.
        if (m == 0 || m == 1) config->Modo_Pintar_Track_Suelo_3D.Set_Valor(1 - m);
      }
      if (Regenera_Tracks_3D) Regenera_Tracks_3D();
      Botones_();
      Repinta_();
      return;
    case 1320:
      if (Regenera_Modelo) Regenera_Modelo();
      Repinta_();
      return;
    case 1321:
      if (config) config->Regenerate_all3D__Automaticly.Set_Valor(!config->Regenerate_all3D__Automaticly.Valor());
      Botones_();
      return;
    case 1324: Avanza_Camara(fino); return;
    case 1325: Retrocede_Camara(fino); return;
    case 1326: Aumenta_Rumbo(fino); return;
    case 1327: Disminuye_Rumbo(fino); return;
    case 1330: Repinta_(); return;
    case 1334: case 1335: case 1342:
      if (config) {
        TboolConfig& c = id == 1334 ? config->See_3d_Thermals : id == 1335 ? config->See_3d_Tracks
                                                                           : config->See_3d_Distances;
        c.Set_Valor(!c.Valor());
      }
      Repinta_();
      Botones_();
      return;
    case 1336: Sube_Inclinacion(fino); return;
    case 1337: Baja_Inclinacion(fino); return;
    case 1339: case 1340: case 1341:
      if (config) {
        double e = config->Escala_Objetos3D.Valor();
        // The two factors are inverse, so a step up and a step down cancel: 2.0 goes to 2.4 and
        // back to 2.0. Near the limits they do not: 9.0 is cut to 10.0 and then comes down to
        // 8.33. 1341 returns to 1.0.
        e = id == 1339 ? std::max(e * 0.8333333333333334, 1.0) : id == 1340 ? std::min(e * 1.2, 10.0) : 1.0;
        config->Escala_Objetos3D.Set_Valor(e);
      }
      Repinta_();
      return;
    case 1343:
      if (config) {
        config->Vario_Beep_in_3D.Set_Valor(!config->Vario_Beep_in_3D.Valor());
        if (!config->Vario_Beep_in_3D.Valor()) Pitidos_();
      }
      return;
    case 1344: case 1345: {
      // A full step is 5 degrees in radians, a fine one half a degree.
      const double paso = 0.08726646259971647 * (fino ? 0.1 : 1.0);
      Dc.Alabeo += id == 1344 ? -paso : paso;
      if (id == 1345 || fino) Repinta_();
      return;
    }
    case 1348:
      Dc.Sigue_Rumbo = !Dc.Sigue_Rumbo;
      return;
    case 1349:
      if (Simulador) Simulador->Activa_Volante(int(Dc.Ancho_Ventana), int(Dc.Alto_Ventana));
      Botones_();
      return;
    // The two measuring modes share one variable and so exclude each other: choosing the active
    // one goes back to 0, choosing the other switches over.
    case 1353: Modo_Medida = Modo_Medida == 1 ? 0 : 1; return;
    case 1354: Modo_Medida = Modo_Medida == 2 ? 0 : 2; return;
    case 1355: case 1356: Avance_Rapido(id == 1356); return;
    case 1357: Sube_Altura(); return;
    case 1358: Baja_Altura(); return;
    default:
      // Any id not known here goes to the host, with the fine flag kept.
      if (Comanda_Host) Comanda_Host(id, fino);
      return;
  }
}

void TNucleo_Frame_3D::Estado_Comanda(int id, TEstadoComanda3D& e) {
  // The state starts from the defaults, so a case only sets what differs and nothing remains from
  // an earlier query.
  e = TEstadoComanda3D();
  const bool persp = Dc.Perspectiva;
  // Animator states as the cases below use them: 1 playing, 2 paused, 3 stopped, 4 fast backward,
  // 5 fast forward.
  const int anim = Estado_Animador();
  const bool track_seguido = Track_Seguido() != nullptr;
  // Playback needs tracks and an animator to play them.
  const bool reproducible = Hay_Tracks() && Animacion;
  const bool visible_controles = !Controles_Desactivados;
  switch (id) {
    case 726: case 727: case 728:
      e.Marcado = config && config->Modo_Animacion.Valor() == (id == 726 ? 0 : id == 727 ? 2 : 3);
      break;
    case 1301: case 1302:
      e.Tipo = 0;
      e.Visible = e.Activo = !persp;
      break;
    case 1304:
      e.Tipo = 2;
      e.Menu = Menu_3D_Punto_Vista;
      e.Marcado = persp;
      break;
    case 1305: break;
    case 1306: e.Marcado = config && config->luces_activadas.Valor(); break;
    case 1307:
      e.Marcado = Modo_Simulador;
      e.Visible = visible_controles;
      e.Activo = Simulador != nullptr;
      break;
    case 1309: e.Marcado = Giro_Continuo_; break;
    case 1311: case 1312: case 1313: case 1314:
      e.Activo = reproducible;
      e.Visible = visible_controles;
      if (id == 1311) e.Marcado = anim == 3;
      // Playing is state 1 for both 1312 and 1314; with a track followed only 1314 is marked.
      if (id == 1312) e.Marcado = anim == 1 && !track_seguido;
      if (id == 1313) e.Marcado = anim == 2;
      if (id == 1314) {
        e.Tipo = 2;
        e.Menu = Menu_3D_Vols;
        e.Marcado = anim == 1;
      }
      break;
    // Exact opposite of the condition for 1333, so the heading and speed controls take turns:
    // while a followed track plays in perspective, each step turns the heading itself.
    case 1316: e.Visible = !(persp && anim == 1 && track_seguido); break;
    case 1318: e.Visible = persp; break;
    case 1319: {
      const int m = config ? config->Modo_Pintar_Track_Suelo_3D.Valor() : 0;
      e.Marcado = m == 1;
      e.Visible = m < 2;
      e.Activo = Hay_Tracks();
      break;
    }
    case 1321:
      e.Marcado = config && config->Regenerate_all3D__Automaticly.Valor();
      e.Activo = persp;
      break;
    case 1323: e.Marcado = Grabando_AVI; e.Visible = visible_controles; break;
    case 1324: case 1325:
      e.Tipo = 0;
      e.Activo = persp;
      e.Visible = visible_controles;
      break;
    case 1326: case 1327:
      e.Tipo = 0;
      // With a track followed, turning by hand is allowed only in perspective at a fixed distance.
      e.Activo = !track_seguido || (persp && Dc.Distancia_Fija);
      e.Visible = visible_controles;
      break;
    case 1333: e.Visible = persp && anim == 1 && track_seguido; break;
    case 1334: case 1335: case 1342: case 1343: {
      // Stays null without a configuration, which Config_Bool turns into an unmarked entry.
      TboolConfig* c = !config ? nullptr
                       : id == 1334 ? &config->See_3d_Thermals
                       : id == 1335 ? &config->See_3d_Tracks
                       : id == 1342 ? &config->See_3d_Distances
                                    : &config->Vario_Beep_in_3D;
      e.Marcado = Config_Bool(c);
      e.Activo = Hay_Tracks();
      break;
    }
    case 1338: e.Tipo = 0; break;
    case 1348:
      e.Marcado = Dc.Sigue_Rumbo;
      e.Activo = Dc.Distancia_Fija || Modo_Simulador;
      break;
    case 1349:
      e.Marcado = Volante;
      e.Activo = Modo_Simulador;
      break;
    case 1350: case 1351: case 1352: break;
    case 1353: e.Marcado = Modo_Medida == 1; break;
    case 1354: e.Marcado = Modo_Medida == 2; break;
    case 1355: case 1356:
      e.Marcado = anim == (id == 1355 ? 4 : 5);
      e.Activo = reproducible;
      e.Visible = visible_controles;
      break;
    default:
      e.Tipo = 0;
      if (Servicios_Comandas_3D().Estado_Comun) Servicios_Comandas_3D().Estado_Comun(id, Visor, e);
      break;
  }
}

// Runs every active command bound to the key, not just the first, and returns whether one ran.
// Commands may thus share a key and let their state decide which answers.
bool TNucleo_Frame_3D::Ejecuta_Tecla(int codigo, bool soltada) {
  // A released key runs nothing: the press and its auto-repeats ran it.
  if (soltada) return false;
  TVectorComandas* teclas = Servicios_Comandas_3D().Teclas ? Servicios_Comandas_3D().Teclas() : nullptr;
  if (!teclas) return false;
  bool hecho = false;
  for (int i = 0; i < teclas->Items.Num_Elems(); ++i) {
    if (!teclas->Existe(i) || teclas->Elem(i).Tecla != codigo) continue;
    const int id = teclas->Elem(i).Id;
    TEstadoComanda3D e;
    Estado_Comanda(id, e);
    // A key obeys the same rule as the menu: a command shown as inactive is skipped and the search
    // goes on.
    if (!e.Activo) continue;
    // Repetitive commands run with the fine step, since holding the key down sends them again and
    // again.
    Ejecuta_Comanda(id, Es_Comanda_Repetitiva_3D(id));
    hecho = true;
  }
  return hecho;
}

// ---------------------------------------------------------------------------
void TNucleo_Frame_3D::Avanza_Camara(bool fino) {
  // Negative steps go forward and positive ones back. When the camera refuses the step, neither
  // the terrain check nor the repaint is needed.
  if (Camara.Paso_Camara(fino ? -50.0 : -500.0, true)) {
    if (Comprueba_Regeneracion) Comprueba_Regeneracion();
    Repinta_();
  }
}

void TNucleo_Frame_3D::Retrocede_Camara(bool fino) {
  if (Camara.Paso_Camara(fino ? 50.0 : 500.0, true)) {
    if (Comprueba_Regeneracion) Comprueba_Regeneracion();
    Repinta_();
  }
}

void TNucleo_Frame_3D::Aumenta_Rumbo(bool fino) {
  // The simulator gets the same angle as the camera, 10 degrees or 1 when fine, so the two
  // headings do not drift apart.
  if (Simulador) Simulador->Gira((fino ? 1.0 : 10.0) * kGrado);
  Camara.Gira_Camara(0, (fino ? 1.0 : 10.0) * kGrado);
  Repinta_();
}

void TNucleo_Frame_3D::Disminuye_Rumbo(bool fino) {
  if (Simulador) Simulador->Gira(-(fino ? 1.0 : 10.0) * kGrado);
  Camara.Gira_Camara(0, -(fino ? 1.0 : 10.0) * kGrado);
  Repinta_();
}

void TNucleo_Frame_3D::Sube_Inclinacion(bool fino) {
  // A full step is 2 degrees, a fine one two thirds of a degree.
  Camara.Gira_Camara(2.0 * kGrado * (fino ? 1.0 / 3 : 1.0), 0);
  Repinta_();
}

void TNucleo_Frame_3D::Baja_Inclinacion(bool fino) {
  Camara.Gira_Camara(-2.0 * kGrado * (fino ? 1.0 / 3 : 1.0), 0);
  Repinta_();
}

void TNucleo_Frame_3D::Sube_Altura() {
  // In simulator mode the climb goes to the simulator and not to the view's target. No repaint is
  // asked for because that mode keeps the loop running, and its steps repaint.
  if (Modo_Simulador && Simulador) {
    Simulador->Sube(10.0);
    return;
  }
  Dc.Objetivo.Altitud = float(Dc.Objetivo.Altitud + 10.0);
  // A running loop repaints at its next step, so a repaint here would be a second one.
  if (!En_Bucle) Repinta_();
}

void TNucleo_Frame_3D::Baja_Altura() {
  if (Modo_Simulador && Simulador) {
    Simulador->Sube(-10.0);
    return;
  }
  Dc.Objetivo.Altitud = float(Dc.Objetivo.Altitud - 10.0);
  // Lowering the target can bring the camera down to the terrain, so outside the loop it is
  // limited here; inside it, TimerPlayTimer does so after all the movements.
  if (!En_Bucle) {
    Camara.Limita_Camara_Terreno();
    Repinta_();
  }
}

double TNucleo_Frame_3D::Valor_Parametro(int id) {
  switch (id) {
    case 1315: return config ? config->Proporcion_Z.Valor() : 1.0;
    case 1316: return Dc.Rumbo - kPi;
    // The context keeps the heading half a turn away from the value shown. Asigna_Parametro adds
    // the half turn back, so a shown 0 is stored as pi.
    case 1317: return Dc.Inclinacion;
    case 1318: return Dc.Objetivo.Altitud;
    case 1333: return config ? config->Velocidad.Valor() : 10.0;
    default: return 0.0;
  }
}

void TNucleo_Frame_3D::Asigna_Parametro(int id, double valor) {
  switch (id) {
    case 1315:
      if (config) config->Proporcion_Z.Set_Valor(valor);
      break;
    case 1316: Dc.Rumbo = valor + kPi; break;
    case 1317: Dc.Inclinacion = valor; break;
    case 1318: {
      Dc.Objetivo.Altitud = float(valor);
      double h = 0;
      // The target passes through the terrain check with the configured clearance, 5 without a
      // configuration, so the altitude kept may differ from the one given.
      Camara.Eleva_Sobre_Terreno(Dc.Objetivo, config ? config->Minimum_Altitide_MovingMap.Valor() : 5.0, h);
      break;
    }
    case 1333:
      if (config) config->Velocidad.Set_Valor(valor);
      // The speed does not alter the current picture, so this case leaves before the repaint.
      return;
    default:
      return;
  }
  Repinta_();
}

// ---------------------------------------------------------------------------
void TNucleo_Frame_3D::Vista_Central() {
  Camara.Seguido = nullptr;
  Dc.Actualiza();
  Repinta_();
  Botones_();
}

void TNucleo_Frame_3D::Vista_MovingMap() {
  if (!Visor || !Visor->Flota.Esta_Activo()) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  Camara.Seguido = movil;
  Dc.Sigue_Rumbo = false;
  Dc.Actualiza();
  TPuntoCoord p;
  movil->Posicion_Actual(p, true, nullptr);
  // A final distance of -1 means that none is asked for, as in Sigue_Objeto when the distance is
  // not kept.
  Dc.Inicia_Viaje(p, -1.0);
  Botones_();
  // With a delay above half a second the mobile's shown position keeps changing, so the loop is
  // needed even without a journey. Algo_Se_Mueve makes the same test; if they differed, the loop
  // would stop right after starting.
  const bool retardada = config && config->Animacion_Retardada.Get_Valor().Segundos() > 0.5;
  if (retardada || Dc.Viajando) Inicia_Bucle();
}

void TNucleo_Frame_3D::Vista_MovingMap_Desplazado() {
  Dc.Fija_Distancia(1000.0);
  Camara.Distancia_Min = Camara.Distancia_Minima();
  Botones_();
}

void TNucleo_Frame_3D::Sigue_Objeto(const TPuntoCoord& posicion, const void* objeto, bool mantiene) {
  TPuntoCoord objetivo = posicion;
  double h = 0;
  Camara.Eleva_Sobre_Terreno(objetivo, 10.0, h);
  double final = -1.0;
  // Keeps the camera as far from the object as it is now, but only when the view has no distance
  // of its own yet. A camera 800 away from the raised target ends its journey at 800.
  if (mantiene && Dc.Distancia < 0.01) {
    TPuntoCoord c;
    if (Dc.Posicion_Camara(c)) final = c.Distancia(objetivo, 1);
  }
  Dc.Inicia_Viaje(objetivo, final);
  Camara.Seguido = objeto;
  Dc.Sigue_Rumbo = false;
  Dc.Actualiza();
  if (Dc.Viajando) Inicia_Bucle();
  Botones_();
  Repinta_();
}

void TNucleo_Frame_3D::Sigue_Track(int indice) {
  // A wrong index leaves the followed object as it was; Play_Tracks then chooses the first track
  // if none is followed.
  if (Visor && Visor->Vuelos.Existe_Track(indice)) {
    Camara.Seguido = &Visor->Vuelos.Track(indice);
    Dc.Sigue_Rumbo = false;
  }
  Play_Tracks();
}

// ---------------------------------------------------------------------------
TTempsUTC TNucleo_Frame_3D::Hora_Actual() {
  TTemps t;
  // In time mode 0 a followed track that is playing gives its replay time, so mobiles are placed
  // at the moment being replayed and not at the present.
  if (Jugando && Animacion && config && config->Animation_Time_Mode.Valor() == 0) {
    if (TVolGPS* tr = Track_Seguido(); tr && Animacion->Tiempo_Track(*tr, t)) return TTempsUTC::TTempsUTC_Copia(t);
  }
  // Inside the loop the time of the last tick is used, so all that is placed in one step shares
  // the same instant.
  if (En_Bucle && !Hora_Ultimo_Tick.Es_Nulo()) return Hora_Ultimo_Tick;
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  return ahora;
}

void TNucleo_Frame_3D::Giro_Continuo() {
  const double dh = config ? config->Continuous_Vert_Turn_Incr.Valor() : 0.002;
  const double dp = config ? config->Continuous_Horiz_Turn_Incr.Valor() : 0.004;
  Dc.Rumbo -= dh;
  Dc.Inclinacion += dp * Camara.Direccion_Inclinacion;
  // Without perspective the tilt swings between -70 and 0 degrees, with it between -70 and 70.
  // Touching a limit sets the value to it and reverses the direction.
  if (!Dc.Perspectiva) {
    if (Dc.Inclinacion > 0) {
      Dc.Inclinacion = 0;
      Camara.Direccion_Inclinacion = -1;
    }
  } else {
    if (Dc.Inclinacion > kLimite_Inclinacion) {
      Dc.Inclinacion = kLimite_Inclinacion;
      Camara.Direccion_Inclinacion = -1;
    }
    if (Dc.Distancia_Fija) {
      // The distance changes by a ratio, 1 percent per unit of the option, so the motion looks
      // even both near and far.
      const double g = std::pow(1.01, config ? config->Incre_Desplazar_Continuo.Valor() : 1.0);
      const double maximo = config ? config->Muelle_Distancia_Max.Valor() : 5000.0;
      const double minimo = config ? config->Muelle_Distancia_Min.Valor() : 50.0;
      if (Direccion_Distancia > 0) {
        // The limit is tested before the step, so the distance may pass it by one step: with a
        // maximum of 5000, 4990 grows to 5039.9, the next step only reverses the direction, and
        // the one after shrinks it.
        if (maximo > Dc.Distancia)
          Dc.Distancia *= g;
        else
          Direccion_Distancia = -1;
      } else {
        if (minimo < Dc.Distancia)
          Dc.Distancia /= g;
        else
          Direccion_Distancia = 1;
      }
    }
  }
  if (Dc.Inclinacion < -kLimite_Inclinacion) {
    Dc.Inclinacion = -kLimite_Inclinacion;
    Camara.Direccion_Inclinacion = 1;
  }
}

// Switching it off does not stop the loop: Paso_Bucle ends it once nothing else moves.
void TNucleo_Frame_3D::Activa_Giro_Continuo(bool activo) {
  Giro_Continuo_ = activo;
  if (activo) Inicia_Bucle();
  Botones_();
}

void TNucleo_Frame_3D::Play_Tracks() {
  if (!Hay_Tracks() || !Animacion) return;
  // A followed mobile or waypoint counts as no track and is replaced by the first existing one.
  if (!Track_Seguido()) {
    TVecVuelos& v = Visor->Vuelos;
    for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Tracks(); ++i)
      if (v.Existe_Track(i)) {
        Camara.Seguido = &v.Track(i);
        break;
      }
    Dc.Sigue_Rumbo = false;
  }
  Dc.Modo_Perspectiva();
  Animacion->Inicia();
  Jugando = true;
  // A distance already fixed is respected; otherwise the camera stays 20 percent beyond its
  // minimum, 120 for a minimum of 100.
  if (Camara.Seguido && !Dc.Distancia_Fija) Dc.Fija_Distancia(1.2 * Camara.Distancia_Minima());
  Inicia_Bucle();
  Botones_();
}

void TNucleo_Frame_3D::Inicia_Animacion() {
  if (!Animacion) return;
  Pitidos_();
  // A replay started with nothing followed would run out of sight (the view
  // a relief opens with is kilometres away from the gliders): it follows the
  // first track, as playing the tracks does.
  if (!Camara.Seguido && Hay_Tracks()) {
    Play_Tracks();
    return;
  }
  Dc.Quita_Distancia(true);
  if (Animacion->Inicia()) Jugando = true;
  Inicia_Bucle();
  Botones_();
}

void TNucleo_Frame_3D::Pausa_Animacion() {
  if (!Animacion) return;
  Animacion->Pausa();
  // Paused still counts as playing, so the view keeps to the track's position; the loop can end
  // all the same, since Algo_Se_Mueve does not count state 2.
  Jugando = true;
  Pitidos_();
  Botones_();
}

void TNucleo_Frame_3D::Para_Animacion() {
  // Only a followed track is dropped; a waypoint or mobile goes on being followed after the stop.
  // This must come before Seguido is cleared, as the lookup depends on it.
  if (Track_Seguido()) {
    Camara.Seguido = nullptr;
    Dc.Quita_Distancia(false);
  }
  if (Animacion) Animacion->Para();
  Pitidos_();
  Jugando = false;
  Repinta_();
  Botones_();
}

void TNucleo_Frame_3D::Avance_Rapido(bool adelante) {
  if (!Animacion) return;
  if (adelante)
    Animacion->Avance_Rapido();
  else
    Animacion->Retroceso_Rapido();
  Jugando = true;
  Botones_();
  Inicia_Bucle();
}

void TNucleo_Frame_3D::Play_Aqui(TVolGPS& track, int indice_track, const TTemps& t, const TPuntoCoord& p,
                                 bool en_3d) {
  if (!Animacion) return;
  Pitidos_();
  if (!en_3d) {
    Dc.Quita_Distancia(true);
    Animacion->Anima_Desde(t, 0);
    Jugando = true;
    Camara.Distancia_Min = Camara.Distancia_Minima();
    Inicia_Bucle();
    Botones_();
    return;
  }
  double d = 0;
  TPuntoCoord c;
  // Measured before the change to perspective and before the journey, while the camera is still
  // where the user left it.
  if (Dc.Posicion_Camara(c)) d = p.Distancia(c, 1);
  if (!Dc.Perspectiva) Dc.Modo_Perspectiva();
  Camara.Seguido = &track;
  Dc.Sigue_Rumbo = false;
  Animacion->Anima_Desde(t, indice_track);
  Jugando = true;
  // Keeps the present distance unless it is under the minimum: 900 stays 900 with a minimum of
  // 150. An unknown camera position leaves d at 0 and gives the minimum.
  const double x = std::max(Camara.Distancia_Minima(), d);
  if (!Dc.Distancia_Fija) Dc.Fija_Distancia(x);
  Dc.Inicia_Viaje(p, -1.0);
  Botones_();
  Inicia_Bucle();
}

// ---------------------------------------------------------------------------
void TNucleo_Frame_3D::Sigue_Movil_Baliza() {
  if (!Visor || !Camara.Seguido) return;
  if (TDatosMovilMovingMap* movil = Visor->Busca_Movil(Camara.Seguido)) {
    const TTempsUTC t = Hora_Actual();
    TDatosMovilMovingMap* actual = Visor->Flota.Movil_Actual();
    // When the fleet's current mobile changes, the camera travels to the new one and follows it,
    // instead of staying with the old one.
    if (actual && actual != movil) {
      TPuntoCoord p;
      actual->Posicion_Actual(p, true, &t);
      Dc.Inicia_Viaje(p, -1.0);
      Camara.Seguido = actual;
      movil = actual;
    }
    TPuntoCoord p;
    movil->Posicion_Actual(p, true, &t);
    Dc.Avanza_Hacia(p);
    // The same half turn as in Valor_Parametro, between the context's heading and the mobile's.
    Dc.Gira_Hacia(movil->Rumbo - kPi);
    return;
  }
  if (TBaliza* b = Visor->Busca_Baliza(Camara.Seguido)) {
    TPuntoCoord p = b->Coord;
    double h = 0;
    // Uses the same clearance of 10 as Sigue_Objeto, so the target's height does not jump once the
    // journey is over.
    Camara.Eleva_Sobre_Terreno(p, 10.0, h);
    Dc.Avanza_Hacia(p);
  }
}

void TNucleo_Frame_3D::Joystick() {
  TJoystick& j = Joystick_3D();
  j.Inicializa();
  double x = 0, y = 0, z = 0;
  int botones = 0, previos = 0;
  if (!j.Lee(x, y, z, botones, previos)) return;
  if (Camara.Seguido) {
    // With an object followed, the stick turns the view around it. With a button held it moves the
    // camera nearer or farther, and then x turns only while y is outside its dead zone of 0.001.
    if (botones == 0) {
      Dc.Rumbo += kGiro_Joystick * x;
      Dc.Inclinacion += kGiro_Joystick * y;
    } else if (std::fabs(y) > 0.001) {
      Camara.Paso_Camara(y * 120 * kPaso_Joystick, false);
      Dc.Rumbo += kGiro_Joystick * x;
    }
  } else if (botones == 0) {
    // The drag scale depends on the present view, so it is computed before each shift.
    Camara.Calcula_Escala_Arrastre();
    Camara.Desplaza_Camara(kMovimiento_Joystick * x, kMovimiento_Joystick * y);
  }
}

void TNucleo_Frame_3D::TimerPlayTimer() {
  if (Cerrando) return;
  Hora_Ultimo_Tick.Pon_Ahora();
  const uint32_t tick = Ahora_Ms();
  // The signed difference holds across the wrap of the tick count: with the wait ending at 5 and
  // the tick at 4294967294 it is -7, so the wait goes on.
  if (int32_t(tick - Inactivo_Hasta) < 0) return;
  bool movido = false;
  if (Giro_Continuo_) {
    Giro_Continuo();
    movido = true;
  }
  if (Sprites_Pintados) movido = true;
  TVolGPS* track = Track_Seguido();
  if (Jugando && Paso_Play) {
    // While recording, each step advances by exactly one film frame, 40 for 25 frames per second,
    // however long drawing takes. A rate of zero or less counts as 25; -1 is passed when not
    // recording.
    Paso_Play(Grabando_AVI ? 1000 / (Fps_Grabacion > 0 ? Fps_Grabacion : 25) : -1);
    // Prueba_Reinicio comes before the recording test so that it runs at every played step; a
    // restart ends the recording only if there is one.
    if (Animacion && Animacion->Prueba_Reinicio() && Grabando_AVI && Acaba_Grabacion) Acaba_Grabacion();
  }
  Sigue_Movil_Baliza();
  if (Jugando && Dc.Perspectiva && track && Animacion) {
    TTemps t;
    TEstadoTrack estado;
    estado.Peticion = 779;
    if (Animacion->Tiempo_Track(*track, t) && track->Interpola_Tiempo(t, estado)) {
      TPuntoCoord p = estado.Posicion;
      // An altitude below -100 is not used as a height: the ground's takes its place, as it does
      // for all points in mode 2.
      if (p.Altitud < -100.0 || (config && config->Modo_Pintar_Track_Suelo_3D.Valor() == 2))
        p.Altitud = float(estado.Alt_Suelo);
      Dc.Avanza_Hacia(p);
      // Set against the mobile's formula, this heading runs the opposite way round with its zero a
      // quarter turn off: 0 here turns the view as 90 degrees does for a mobile.
      Dc.Gira_Hacia(-estado.Rumbo - kPi / 2);
      if (config && config->Vario_Beep_in_3D.Valor()) Pitido_Vario(estado.Vario);
      Valores_Seguido[0] = estado.Vario;
      Valores_Seguido[1] = estado.Velocidad;
      Valores_Seguido[2] = p.Altitud;
    }
    movido = true;
  } else if (Modo_Simulador && Simulador) {
    Simulador->Paso(Hora_Actual());
    movido = true;
  }
  if (!Modo_Simulador) Joystick();
  if (Comanda_Pulsada >= 0) {
    // A held button repeats only while the capture is the one noted at the press. If it changed,
    // the button counts as released, even if no release was reported.
    if (Captura_Actual && Captura_Actual() != Captura) {
      Comanda_Pulsada = -1;
      Captura = 0;
    } else {
      Ejecuta_Comanda(Comanda_Pulsada, true);
    }
  }
  // Comes after all that can move the camera in this step, so the repaint shows the corrected
  // position.
  Camara.Limita_Camara_Terreno();
  Ultimo_Tick = tick;
  // Inside the loop each full step repaints. Outside it, a step without movement makes the timer
  // rest for kInactivo_Ms.
  if (movido || En_Bucle)
    Repinta_();
  else
    Inactivo_Hasta = tick + kInactivo_Ms;
  if (Comprueba_Regeneracion) Comprueba_Regeneracion();
}

// ---------------------------------------------------------------------------
void TNucleo_Frame_3D::Inicia_Bucle() {
  // Only asks for the loop; En_Bucle is set later by Empieza_Bucle. Nothing is asked for before
  // the view is initialised or when the loop already runs.
  if (!En_Bucle && Iniciado && Pide_Bucle) Pide_Bucle();
}

// Refuses a second loop inside the first, and clears any old stop request that would end the new
// one at its first step.
bool TNucleo_Frame_3D::Empieza_Bucle() {
  if (En_Bucle) return false;
  En_Bucle = true;
  Para_Pedido = false;
  return true;
}

bool TNucleo_Frame_3D::Algo_Se_Mueve() {
  const int a = Estado_Animador();
  const bool retardada = Visor && Visor->Flota.Esta_Activo() && config &&
                         config->Animacion_Retardada.Get_Valor().Segundos() > 0.5;
  // Only playing and the two fast modes count for the animator; paused or stopped it does not hold
  // the loop, though Jugando may still be true.
  return (Jugando && (a == 1 || a == 4 || a == 5)) || Giro_Continuo_ || Modo_Simulador || Dc.Viajando ||
         Camara_Cambiada_ || Comanda_Pulsada >= 0 || retardada;
}

bool TNucleo_Frame_3D::Paso_Bucle() {
  if (Para_Pedido) return false;
  if (Cerrando) return true;
  const uint32_t ahora = Ahora_Ms();
  // Ultimo_Paso_Play is read again after the step, so there is a pause of over 2 ms between steps
  // even when one is slow. Recording does not wait, as its time advances by frames.
  if (ahora - Ultimo_Paso_Play > 2 || Grabando_AVI) {
    TimerPlayTimer();
    Ultimo_Paso_Play = Ahora_Ms();
  }
  // A camera change keeps the loop alive for a short while and then expires, or the loop would
  // never end.
  if (Camara_Cambiada_ && Ahora_Ms() - Tick_Cambio_Camara > kVida_Cambio_Camara) Camara_Cambiada_ = false;
  if (!Algo_Se_Mueve()) Para_Bucle();
  return !Para_Pedido;
}

void TNucleo_Frame_3D::Termina_Bucle() {
  En_Bucle = false;
  Para_Pedido = false;
}

void TNucleo_Frame_3D::Camara_Cambiada() {
  Camara_Cambiada_ = true;
  Tick_Cambio_Camara = Ahora_Ms();
}

void TNucleo_Frame_3D::Boton_Pulsado(int id, uintptr_t captura) {
  // Commands that are not repetitive are left out, since holding their button must not run them at
  // every step.
  if (id <= 0 || !Es_Comanda_Repetitiva_3D(id)) return;
  Comanda_Pulsada = id;
  Captura = captura;
  Inicia_Bucle();
}

// ---------------------------------------------------------------------------
void TNucleo_Frame_3D::Considera(const TPuntoCoord& c, int x, int y, int indice, int punto, TCercano& r) {
  vector2D w{0, 0};
  if (Proyecta_Pantalla) {
    Proyecta_Pantalla(c, w);
  } else {
    bool visible = false;
    Dc.Coord_a_Pantalla(c, w, visible, true);
  }
  const int d = Distancia_Pixeles(w, x, y);
  // A negative distance means nothing found yet. The strict comparison keeps the first candidate
  // when two are equally near.
  if (r.Distancia < 0 || d < r.Distancia) {
    r.Distancia = d;
    r.Indice = indice;
    r.Punto = punto;
    r.Coord = c;
  }
}

TNucleo_Frame_3D::TCercano TNucleo_Frame_3D::Punto_Track_Cercano(int x, int y) {
  TCercano r;
  if (!Visor) return r;
  const bool al_suelo = config && config->Modo_Pintar_Track_Suelo_3D.Valor() == 2;
  std::optional<TProyeccionVentana3D> proyeccion;
  TVecVuelos& v = Visor->Vuelos;
  for (int t = v.Primer_Indice(); t < v.Primer_Indice() + v.Num_Tracks(); ++t) {
    if (!v.Existe_Track(t)) continue;
    TVolGPS& track = v.Track(t);
    // The first two tracks always count; later ones while shown.
    if (t > 1 && !track.Es_Visible()) continue;
    for (int j = 0; j < track.Num_Puntos(); ++j) {
      if (!track.Existe_Punto(j)) continue;
      const TPuntVol& p = track.Punto(j);
      TPuntoCoord c = p.Coord;
      // Points recorded under the terrain are raised to it: altitude 480 over ground at 500 is
      // searched at 500. In mode 2 all points are searched on the ground.
      if (p.Alt_Suelo > c.Altitud || al_suelo) c.Altitud = float(p.Alt_Suelo);
      if (Proyecta_Pantalla) {
        Considera(c, x, y, t, j, r);
        continue;
      }
      // The matrices once for the whole search, not three reads and a depth
      // read per point.
      if (!proyeccion) proyeccion.emplace(Dc);
      vector2D w{0, 0};
      proyeccion->Proyecta(c, w);
      const int d = Distancia_Pixeles(w, x, y);
      if (r.Distancia < 0 || d < r.Distancia) {
        r.Distancia = d;
        r.Indice = t;
        r.Punto = j;
        r.Coord = c;
      }
    }
  }
  return r;
}

TNucleo_Frame_3D::TCercano TNucleo_Frame_3D::Baliza_Cercana(int x, int y) {
  TCercano r;
  if (!Visor) return r;
  TVecBalizas& v = Visor->Balizas;
  for (int l = v.Primer_Indice(); l < v.Primer_Indice() + v.Num_Elems(); ++l) {
    // A waypoint counts only if both its list and itself are visible. The result gives the list in
    // Indice and the waypoint's place in it in Punto.
    if (!v.Existe(l) || !v.Elem(l).Es_Visible()) continue;
    TBalizas& lista = v.Elem(l);
    for (int i = lista.Balizas.Primer_Indice(); i < lista.Balizas.Primer_Indice() + lista.Num_Balizas(); ++i) {
      if (!lista.Existe_Baliza(i) || !lista.Elem(i).Es_Visible()) continue;
      TPuntoCoord c = lista.Elem(i).Coord;
      double h = 0;
      // Works on a copy of the coordinate: the search height is raised and the waypoint stays
      // unchanged.
      Camara.Eleva_Sobre_Terreno(c, 10.0, h);
      Considera(c, x, y, l, i, r);
    }
  }
  return r;
}

TNucleo_Frame_3D::TCercano TNucleo_Frame_3D::Movil_Cercano(int x, int y) {
  TCercano r;
  if (!Visor) return r;
  TControlFlota& f = Visor->Flota;
  for (int i = f.Moviles.Primer_Indice(); i < f.Moviles.Primer_Indice() + f.Moviles.Num_Elems(); ++i) {
    if (!f.Moviles.Existe(i) || !f.Moviles.Elem(i).Es_Visible()) continue;
    TPuntoCoord c;
    f.Moviles.Elem(i).Posicion_Actual(c, true, nullptr);
    double h = 0;
    Camara.Eleva_Sobre_Terreno(c, 10.0, h);
    // A mobile has no inner points, so Punto stays -1 and Indice is its place in the fleet.
    Considera(c, x, y, i, -1, r);
  }
  return r;
}
