/*
 * Works out how one command should be shown at this moment: its kind, and whether it is marked,
 * visible and enabled. A query starts from default answers, and one branch of a large switch
 * changes them from the configuration, the viewer's state, the receiver protocol and the hooks
 * reached through Consultas_Estado. Conditions shared by several commands sit in a helper that
 * lives for one query and copes with a missing viewer or configuration. A last step hides handheld
 * commands when their link library is absent.
 */
#include "Estado_comandas.h"

#include <cstring>

#include "Charts.h"
#include "Cjto_fotos.h"
#include "Cjto_polilineas.h"
#include "Comm_pda.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Indice_mapas.h"
#include "Lista_protocolos.h"
#include "Movingmap.h"
#include "Portapapeles.h"
#include "Protocolo.h"
#include "Relieve.h"
#include "Version_programa.h"
#include "Visor_senderix.h"

// One shared set of hooks, built at the first call. It is handed out by reference, so a hook
// assigned through it counts from the next query on.
TConsultasEstado& Consultas_Estado() {
  static TConsultasEstado consultas;
  return consultas;
}

namespace {

// Calls a hook, or gives the empty value of its result type when the hook is not set: false for a
// bool, 0 for a number. A rule that asks through it thus needs no test of its own.
template <class F, class... A>
auto Pregunta(const F& f, A&... a) -> decltype(f(a...)) {
  using R = decltype(f(a...));
  return f ? f(a...) : R{};
}

// The shared conditions, worked out only when a rule reads them.
class TCondiciones {
 public:
  // Either pointer may be null: the methods test them, and building the object asks the viewer
  // nothing.
  TCondiciones(TVisor_Senderix* v, TVisor_Senderix_Comun* c) : v_(v), c_(c) {}

  // True also proves that the common viewer exists; the rule for 127 counts on this when it goes
  // on to use comun.
  bool Referenciada() { return c_ && !c_->Sin_Referencia(); }
  // Free means that nothing is active, or that the active element lacks flag 0x10; without a
  // viewer it is free too.
  bool Seleccion_Libre() {
    TElementoGPS* sel = c_ ? c_->Activo() : nullptr;
    return !sel || !sel->Tiene_Flag(0x10);
  }
  bool Moving_Map() { return v_ && v_->Flota.Esta_Activo(); }
  // A true answer implies that comun and its Cjto_Editado are not null, which the rule for 1612
  // relies on.
  bool Linea_Editada() { return c_ && c_->Cjto_Editado; }
  int Modo_Edicion() { return v_ ? v_->Modo_Edicion : 0; }
  int Submodo() { return c_ ? int(c_->Submodo_Polilinea) : 0; }
  int Num_Mapas() { return v_ ? v_->Charts.Num_Mapas() : 0; }
  // Two or more maps count without a look inside; a single one must hold something, as a lone
  // empty map may be just the reference under a track.
  bool Mapa_No_Vacio() {
    if (!v_) return false;
    const int n = v_->Charts.Num_Mapas();
    return n > 1 || (n == 1 && !v_->Charts.Primer_Mapa()->Esta_Vacio());
  }
  bool Con_Vectorial() {
    if (!v_) return false;
    for (int i = 0; i < v_->Charts.Num_Mapas(); ++i)
      if (v_->Charts.Mapas.Existe(i) && v_->Charts.Mapa(i).Tiene_Vectorial()) return true;
    return false;
  }
  int Num_Tracks() { return v_ ? v_->Vuelos.Num_Tracks() : 0; }
  int Num_Relieves() { return v_ ? v_->Relieves.Num_Relieves() : 0; }
  // Some relief that Save can write to its own file (an .hgt it cannot).
  bool Relieve_Guardable() {
    if (!v_) return false;
    for (int i = 0; i < v_->Relieves.Num_Relieves(); ++i)
      if (v_->Relieves.Existe_Relieve(i) && v_->Relieves.Relieve(i).Se_Guarda_En_Su_Fichero()) return true;
    return false;
  }
  // Exactly one relief must be loaded, which also rules out a null viewer before it is used; the
  // hook then decides, and without a hook the answer is no.
  bool Relieve_Editable() {
    if (Num_Relieves() != 1) return false;
    return Pregunta(Consultas_Estado().Relieve_Editable, v_->Relieves.Relieve(0));
  }
  TDatosMovilMovingMap* Movil() { return v_ ? v_->Flota.Movil_Actual() : nullptr; }
  bool Posicion_Viva() { return v_ && v_->Flota.Hay_Posicion(); }
  bool Simple() { return config && config->Simple_File_Mode.Valor(); }
  // The protocol is looked up once per query. The flag, not the pointer, records that, because
  // null is a result worth remembering: an empty list gives no protocol.
  TProtocolo* Protocolo() {
    if (!protocolo_leido_) {
      protocolo_leido_ = true;
      TListaProtocolos& lista = Lista_Protocolos();
      if (lista.Num_Elems() > 0) protocolo_ = lista.Protocolo_Actual();
    }
    return protocolo_;
  }
  // The protocol of a port slot can give live positions.
  bool Tiempo_Real(int puerto) {
    TListaProtocolos& lista = Lista_Protocolos();
    if (lista.Num_Elems() == 0) return false;
    TProtocolo* p = puerto == 0 ? Protocolo() : lista.Protocolo_Puerto(puerto);
    return p && p->Puede_Tiempo_Real();
  }
  bool Hay_Balizas_Activas() {
    if (!v_ || v_->Balizas.Num_Elems() == 0) return false;
    TBalizas& b = v_->Balizas_Activas();
    // A list with a file name counts even with no waypoints; an unnamed one needs at least one.
    return !b.Fichero.Es_Vacio() || b.Num_Balizas() > 0;
  }
  // The list that Save waypoints writes (the current element's, else the
  // active one) can be written to its own file.
  bool Balizas_Guardables() {
    if (!v_) return false;
    TBalizas* l = v_->Busca_Balizas(c_ ? c_->Activo() : nullptr);
    // The count is tested first, since Balizas_Activas gives a list by reference and cannot answer
    // that there is none.
    if (!l && v_->Balizas.Listas.Num_Elems() > 0) l = &v_->Balizas_Activas();
    return l && l->Se_Guarda_En_Su_Fichero();
  }
  TVisor_Senderix* Visor() { return v_; }
  TVisor_Senderix_Comun* Comun() { return c_; }

 private:
  TVisor_Senderix* v_;
  TVisor_Senderix_Comun* c_;
  bool protocolo_leido_ = false;
  TProtocolo* protocolo_ = nullptr;
};

// The option is chosen by member pointer, so one function serves the options of this type; without
// a configuration it reads as off.
bool Cfg(const TboolConfig TConfig::*campo) { return config && (config->*campo).Valor(); }
// Without a configuration this gives 0, which rules comparing with 0 take like a stored setting:
// 219 and 2501 then show as marked.
int Cfg(const TintConfig TConfig::*campo) { return config ? (config->*campo).Valor() : 0; }

// The recent list a placeholder's text names: its first letter.
TConfigRecent* Lista_Reciente(const char* texto) {
  if (!config) return nullptr;
  // A null or empty text becomes 'X', which matches no case and so falls to the general recent
  // files.
  switch (texto && *texto ? texto[0] : 'X') {
    case 'T': return &config->Recent_Tracks;
    case 'M': return &config->Recent_Maps;
    case 'W': return &config->Recent_Wpts;
    case 'R': return &config->Recent_Rtes;
    // The DEM list's placeholders carry D (the executor opens from it too).
    case 'D': return &config->Recent_Dems;
    default: return &config->Recent_Files.Recent;
  }
}

// Read after the main switch, so it overrules whatever a rule decided. 656, 1206 and 1508 have no
// rule of their own and can be hidden only through this list.
bool Es_Comanda_Pocket(int id) {
  switch (id) {
    case 247: case 360: case 410: case 656: case 731: case 765: case 859: case 1019: case 1206: case 1508:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Fills the four answers for one id. visor and comun may each be null, so a rule must test them or
// use a condition that does. texto matters only for the recent-file entries 510 to 519.
void Calcula_Estado_Comanda(int id, int& tipo, bool& marcado, bool& visible, bool& activo, TVisor_Senderix* visor,
                            TVisor_Senderix_Comun* comun, const char* texto) {
  // All outputs are set first, so a rule names just what differs and nothing the caller left in
  // them survives.
  tipo = Comanda_Conmutable;
  marcado = false;
  visible = true;
  activo = true;
  TCondiciones c(visor, comun);
  TConsultasEstado& q = Consultas_Estado();
  // For hooks that take the viewer: false when the viewer or the hook is missing, with the hook
  // called only when both are there.
  auto con_visor = [&](const std::function<bool(TVisor_Senderix&)>& f) { return visor && f && f(*visor); };
  // Without comun or its Dc the mode reads as 2, a value none of the mouse-mode commands below
  // compares with, so none shows as marked.
  const int modo_raton = comun && comun->Dc ? comun->Dc->Modo : 2;
  TDatosMovilMovingMap* movil = nullptr;

  switch (id) {
    case 101: case 102: case 111: case 116:
      tipo = Comanda_Simple;
      activo = c.Referenciada();
      break;
    case 103:
      marcado = c.Modo_Edicion() == 5 || con_visor(q.Midiendo);
      activo = c.Referenciada();
      break;
    case 104: case 105: case 110: case 138: case 142: case 144: {
      // Modo holds a single value, so at most one of the six commands is marked; with Modo 3 that
      // is 110.
      const int modo = id == 104 ? 0 : id == 105 ? 1 : id == 110 ? 3 : id == 138 ? 4 : id == 142 ? 5 : 6;
      marcado = modo_raton == modo;
      activo = c.Referenciada();
      break;
    }
    case 106:
      tipo = Comanda_Desplegable;
      activo = c.Referenciada();
      break;
    case 107: marcado = Cfg(&TConfig::Ver_Hints_Mapa); break;
    case 108: marcado = Cfg(&TConfig::Ver_Vista_Lupa); activo = c.Referenciada(); break;
    case 109: marcado = Cfg(&TConfig::Ver_Mapa_Miniatura); activo = c.Referenciada(); break;
    case 113: marcado = Cfg(&TConfig::Pinta_Rejilla_UTM); activo = c.Referenciada(); break;
    case 114: marcado = Cfg(&TConfig::Pinta_Rejilla_Grados); activo = c.Referenciada(); break;
    case 117: marcado = Cfg(&TConfig::Pintar_mapas_halftone); break;
    case 119: case 120: case 121: case 122: case 124: activo = c.Referenciada(); break;
    case 127: activo = c.Referenciada() && comun->Num_Zooms_Previos() > 0; break;
    case 129: marcado = Cfg(&TConfig::Vision_Nocturna); break;
    case 130:
      marcado = con_visor(q.Cursor_Teclas) || (comun && comun->Cursor_Flechas && comun->Cursor_Flechas->Activo);
      activo = c.Referenciada();
      break;
    case 140: activo = c.Referenciada(); break;
    // These keep the defaults, but must be listed: the default branch would make them plain
    // commands instead of switchable ones.
    case 152: case 247: case 316: case 366: case 369: case 1801: case 1802: case 1803: case 1804: case 1805:
      break;
    case 721: marcado = visor && visor->Simulador.Indice_Movil >= 0; break;
    case 201: case 237:
      marcado = visor && visor->Flota.Hilo_Activo(0);
      activo = c.Tiempo_Real(0);
      break;
    case 242:
      marcado = visor && visor->Flota.Hilo_Activo(1);
      activo = config && config->Puertos.Num() > 1 && c.Tiempo_Real(1);
      break;
    case 202: marcado = Cfg(&TConfig::GravarTrack_MovingMap); activo = c.Moving_Map(); break;
    case 203: case 205: case 209: case 210: case 229: case 266:
      tipo = Comanda_Simple;
      activo = c.Posicion_Viva();
      break;
    case 206: case 231:
      marcado = Cfg(&TConfig::CambioMapa_MovingMap) == (id == 206 ? 1 : 2);
      activo = c.Moving_Map();
      break;
    case 211: marcado = Cfg(&TConfig::Usar_Anillo_Variable); activo = c.Moving_Map(); break;
    case 212: marcado = Cfg(&TConfig::Usar_Anillo_Fijo); activo = c.Moving_Map(); break;
    case 213: marcado = Cfg(&TConfig::Mostrar_Vectores_Vel_Accel); activo = c.Moving_Map(); break;
    case 220: marcado = Cfg(&TConfig::Mostrar_Radio_Giro); activo = c.Moving_Map(); break;
    case 221: marcado = Cfg(&TConfig::GiraMapa_MovingMap); activo = c.Moving_Map(); break;
    case 222: marcado = Cfg(&TConfig::Usar_Linea_Proa); activo = c.Moving_Map(); break;
    case 226: marcado = Cfg(&TConfig::Elastic_Line); activo = c.Moving_Map(); break;
    case 216: case 217: case 218: case 219:
      // The four commands count down against the option: 216 is marked for 3, 217 for 2, 218 for 1
      // and 219 for 0.
      marcado = Cfg(&TConfig::ModoDesplaza_MovingMap) == 219 - id;
      activo = c.Moving_Map();
      break;
    case 224: case 225:
      tipo = Comanda_Simple;
      movil = c.Movil();
      if (!movil) {
        // Without a mobile both answers are no, and the break comes before movil is followed
        // below.
        visible = activo = false;
        break;
      }
      visible = movil->Esta_Navegando();
      activo = id == 224 ? movil->Ruta_Empezada() : movil->Puede_Avanzar_Ruta();
      break;
    case 235:
      movil = c.Movil();
      visible = activo = movil && movil->Esta_Navegando();
      break;
    case 227: case 228: case 271: case 272: case 273: case 274: case 275: activo = c.Moving_Map(); break;
    case 233: marcado = Pregunta(q.Log_NMEA); break;
    case 243: case 254: activo = !c.Moving_Map(); break;
    case 251: case 252: case 258: marcado = con_visor(q.Enlace_Seguimiento); break;
    case 253: activo = !con_visor(q.Enlace_Seguimiento); break;
    case 260: marcado = Cfg(&TConfig::GPRS_Sending_Enabled); break;
    case 265: case 267:
      marcado = c.Movil() && TDatosMovilMovingMap::Grabando();
      activo = c.Posicion_Viva();
      break;
    case 269: marcado = con_visor(q.Inclinacion_3D); break;
    case 270: marcado = Cfg(&TConfig::Autozoom_MovingMap) != 0; break;
    case 276: marcado = Cfg(&TConfig::OffRoadOnRoadMode) != 0; break;
    case 302: case 304: case 354:
      tipo = Comanda_Simple;
      activo = c.Num_Mapas() > 0;
      break;
    case 355: activo = c.Num_Mapas() > 1; break;
    // The map index's map at the pointer: with an empty index there is none.
    case 351: activo = visor && visor->Indice_Mapas && visor->Indice_Mapas->Num_Mapas() > 0; break;
    case 356: activo = con_visor(q.Mapas_Intercambiables); break;
    case 307: case 317: activo = c.Mapa_No_Vacio(); break;
    case 314: case 321: case 323: case 327: case 330: case 331: case 803: activo = c.Referenciada(); break;
    case 318: case 362:
      marcado = c.Modo_Edicion() == 19 && c.Linea_Editada();
      activo = c.Con_Vectorial();
      break;
    case 322: case 364:
      tipo = Comanda_Simple;
      activo = c.Con_Vectorial();
      visible = c.Modo_Edicion() != 17;
      break;
    case 325: tipo = Comanda_Simple; break;
    case 329: marcado = Cfg(&TConfig::Pintar_RecuadrosMapas); break;
    case 339: visible = Cfg(&TConfig::Pintar_RecuadrosMapas); break;
    case 333: case 334: case 335: case 357: case 358: activo = c.Num_Mapas() > 1; break;
    case 359: case 360: case 363: case 365: activo = c.Mapa_No_Vacio() && c.Seleccion_Libre(); break;
    case 401: marcado = false; break;
    case 402: visible = !c.Simple(); break;
    case 403: case 404: case 406: case 407: case 410: case 412:
      visible = !c.Simple();
      activo = c.Hay_Balizas_Activas();
      // 406 asks for one thing more than its neighbours: a list that can go back to its own file.
      if (id == 406) activo = activo && c.Balizas_Guardables();
      break;
    case 413: case 414:
      visible = Cfg(&TConfig::Multiples_WaypointFiles) && !c.Simple();
      if (id == 414) {
        // Disabled until shown otherwise: the first list must exist and hold a waypoint. Later
        // lists are not looked at.
        activo = false;
        if (visor && visor->Balizas.Num_Elems() > 0) {
          const int i = visor->Balizas.Primer_Indice();
          activo = visor->Balizas.Existe(i) && visor->Balizas.Elem(i).Num_Balizas() > 0;
        }
      }
      break;
    // The empty reference map a loaded track sits on is no reason to grey
    // opening, nor saving or closing what else is loaded: 502 is always
    // enabled and 503 whenever the document holds something.
    case 502: case 503:
      tipo = Comanda_Simple;
      // Without a viewer the inner test is false, so 503 is then enabled too.
      activo = id == 502 || !(visor && visor->Esta_Vacio_Documento());
      visible = !c.Simple();
      break;
    case 504: case 505: case 550:
      tipo = Comanda_Simple;
      activo = c.Referenciada();
      break;
    case 510: case 511: case 512: case 513: case 514: case 515: case 516: case 517: case 518: case 519: {
      const TConfigRecent* lista = Lista_Reciente(texto);
      // The id gives the position: 513 with a text starting with 'T' asks for entry 3 of the
      // recent tracks, and is hidden if there is none.
      visible = lista && lista->Tiene_Entrada(id - 510);
      break;
    }
    case 551:
      tipo = Comanda_Simple;
      visible = false;
      activo = c.Referenciada();
      break;
    case 603: activo = c.Relieve_Guardable(); break;
    case 604: case 605: activo = c.Num_Relieves() > 0; break;
    case 606:
      marcado = c.Modo_Edicion() == 14;
      // No relief at all leaves the command enabled, one relief leaves it to the hook, and two or
      // more disable it.
      activo = c.Num_Relieves() == 0 || c.Relieve_Editable();
      break;
    case 607: case 610: activo = c.Relieve_Editable(); break;
    case 652: marcado = Cfg(&TConfig::Pintar_Grid_Todo__DEM); break;
    case 658: case 659: case 661: activo = c.Seleccion_Libre(); break;
    case 701: case 709: case 720: visible = !c.Simple(); break;
    case 706: case 707: case 708: case 714: case 715: {
      const int estado = visor && q.Estado_Reproductor ? q.Estado_Reproductor(*visor) : 0;
      // The player's states 1 to 5 belong to 706, 707, 708, 714 and 715 in that order; 0, also
      // used without viewer or hook, marks none.
      const int propio = id == 706 ? 1 : id == 707 ? 2 : id == 708 ? 3 : id == 714 ? 4 : 5;
      marcado = estado == propio;
      activo = c.Num_Tracks() > 0;
      visible = !c.Moving_Map();
      break;
    }
    case 716: case 717:
      tipo = Comanda_Simple;
      activo = c.Num_Tracks() > 0;
      visible = !c.Moving_Map();
      break;
    case 710: marcado = Cfg(&TConfig::Ignore_Error_Points2); activo = c.Num_Tracks() > 0; break;
    case 712: case 730:
      marcado = Cfg(&TConfig::Enviar_Pos_Animacion) == (id == 712 ? 1 : 2);
      visible = !c.Moving_Map();
      break;
    case 731:
      marcado = Cfg(&TConfig::Enviar_Pos_AnimacionPDA) == 1;
      visible = !c.Moving_Map();
      break;
    case 750: case 752: case 753: case 759: case 786: visible = !c.Simple(); break;
    case 756: activo = c.Protocolo() && c.Protocolo()->Puede_Enviar_Tracks(); break;
    case 761: activo = !c.Moving_Map(); break;
    case 766: case 862: visible = Edicion_Compilada == 0; break;
    case 776: case 777: case 778: case 779:
      // The end must lie beyond the start: 10 to 20 counts as an interval, 10 to 10 does not, and
      // a negative start is refused as well.
      activo = visor && visor->Intervalo.Inicio >= 0.0 && visor->Intervalo.Fin > visor->Intervalo.Inicio;
      break;
    case 780: case 781: case 782: case 783: visible = false; break;
    // The element menus list these, but they act on nothing: an entry that
    // runs nothing would only look broken.
    case 792: case 870: case 2212: case 2213: visible = false; break;
    // A refresh keeps the view, and the frames already follow every change:
    // it would show nothing.
    case 791: visible = false; break;
    // Fuel has no calculation behind it, and the waypoint database command
    // is empty.
    case 418: case 872: visible = false; break;
    // The current mobile navigates to the waypoint or follows the route:
    // none, nothing to do.
    case 453: case 853: activo = c.Movil() != nullptr; break;
    case 805: visible = comun && Pregunta(q.Operacion_16, *comun); break;
    case 806: activo = visor && visor->Rutas.Num_Elems() > 0; break;
    case 1001: case 1002: case 1003: case 1005: case 1006: case 1010: case 1011: case 1012: case 1014:
    case 1015: case 1016: case 1017: {
      tipo = Comanda_Simple;
      TProtocolo* p = c.Protocolo();
      if (!p) {
        visible = false;
        break;
      }
      // What the receiver cannot do is hidden, not greyed. 1017 is answered by the default branch,
      // so an id added to the outer list needs its own case here.
      switch (id) {
        case 1001: visible = p->Puede_Recibir_Tracks(); break;
        case 1002: visible = p->Puede_Recibir_Balizas(nullptr); break;
        case 1003: visible = p->Puede_Recibir_Rutas(); break;
        case 1005: visible = p->Puede_Enviar_Balizas(); break;
        case 1006: visible = p->Puede_Enviar_Ruta(); break;
        case 1010: visible = p->Puede_Pregunta_Version(); break;
        // With no receiver set up, switching off would only start a search.
        case 1011: visible = Lista_Protocolos().Puerto_Configurado(0) && p->Puede_Apagar(nullptr); break;
        case 1012: visible = p->Puede_Dar_Hora(); break;
        case 1014: visible = p->Puede_Enviar_Tracks(); break;
        case 1015: visible = p->Puede_Borrar_Tracks(); break;
        case 1016: visible = p->Puede_Borrar_Balizas(); break;
        default: visible = p->Puede_Borrar_Rutas(); break;
      }
      break;
    }
    case 1018: visible = c.Protocolo() && c.Protocolo()->Puede_Poner_Nombre(); break;
    case 1020: visible = c.Protocolo() && c.Protocolo()->Tiene_Panel_Control(); break;
    // The receivers' menu lists it, but it has neither caption nor action.
    case 1021: visible = false; break;
    case 1207: marcado = Pregunta(q.Flag_Libro); break;
    case 1502: case 1507: visible = false; break;
    case 1601: case 1609: case 1619: case 1620: case 1621: case 1624: case 1625:
      tipo = Comanda_Simple;
      visible = c.Linea_Editada();
      break;
    case 1602: case 1603: case 1604:
      tipo = Comanda_Simple;
      visible = c.Modo_Edicion() == 14 && c.Linea_Editada();
      break;
    case 1605: case 1606: case 1637: {
      tipo = Comanda_Simple;
      const int m = c.Modo_Edicion();
      visible = id == 1605 ? (m == 16 || m == 19) : m == 19;
      activo = c.Linea_Editada();
      if (activo && visor && q.Tipo_Shape_Editado) {
        const int t = q.Tipo_Shape_Editado(*visor);
        // A negative type settles nothing and leaves the command enabled. Otherwise it must match:
        // 3 for 1605, 4 for 1606, 9 for 1637.
        if (t >= 0) activo = t == (id == 1605 ? 3 : id == 1606 ? 4 : 9);
      }
      break;
    }
    case 1607: {
      tipo = Comanda_Simple;
      const int m = c.Modo_Edicion();
      visible = m == 14 || m == 16 || m == 19;
      break;
    }
    case 1610:
      tipo = Comanda_Simple;
      visible = c.Linea_Editada() || c.Con_Vectorial();
      break;
    case 1611: {
      tipo = Comanda_Simple;
      const int m = c.Modo_Edicion();
      visible = m == 14 || m == 16 || m == 17 || m == 19;
      break;
    }
    case 1612: case 1613: {
      tipo = Comanda_Simple;
      const int m = c.Modo_Edicion();
      const bool modo = m == 14 || m == 16 || m == 19;
      // Linea_Editada must stand before the read of Vertice_Desde, where 0 is already a valid
      // value and only negatives hide the command.
      if (id == 1612)
        visible = modo && c.Linea_Editada() && comun->Cjto_Editado->Vertice_Desde >= 0;
      else
        visible = modo && c.Linea_Editada();
      break;
    }
    case 1614:
      marcado = Cfg(&TConfig::Magnet_EditPoliline);
      visible = c.Linea_Editada();
      break;
    case 1615: visible = c.Linea_Editada(); break;
    case 1622: case 1623: case 1626: case 1627: case 1628:
      tipo = Comanda_Simple;
      visible = c.Modo_Edicion() == 19;
      break;
    // The drawing sub-mode is the viewer's integer: 1 straight segments
    // (1635), 2 moving and inserting vertices (1629), 3 freehand (1634).
    case 1629: case 1634: case 1635:
      marcado = c.Submodo() == (id == 1634 ? 3 : id == 1635 ? 1 : 2);
      visible = c.Linea_Editada();
      break;
    case 1630:
      tipo = Comanda_Simple;
      visible = c.Linea_Editada() && c.Modo_Edicion() != 14;
      break;
    case 1646: visible = c.Modo_Edicion() == 19; break;
    case 1647:
      marcado = c.Submodo() == 4;
      visible = c.Modo_Edicion() == 17;
      break;
    case 1648: visible = c.Modo_Edicion() == 17 && c.Submodo() == 4; break;
    case 1806:
      marcado = c.Modo_Edicion() == 16;
      // An unset hook counts as not locked, so the command then depends on the reference alone.
      activo = c.Referenciada() && !con_visor(q.Zona_Bloqueada);
      break;
    case 1807: activo = c.Referenciada() && c.Modo_Edicion() == 16; break;
    case 1901:
      tipo = Comanda_Simple;
      // Line steps count only while a line is being edited; element steps count at any time. 1902
      // below looks at the line steps alone.
      activo = visor && ((c.Linea_Editada() && visor->Undo_Lineas.Num_Pasos() > 0) ||
                         visor->Undo_Elementos.Num_Pasos() > 0);
      break;
    case 1902:
      tipo = Comanda_Simple;
      visible = c.Linea_Editada();
      activo = visor && visor->Undo_Lineas.Num_Pasos_Rehacer() > 0;
      break;
    case 1904: marcado = c.Modo_Edicion() == 21; activo = c.Referenciada(); break;
    case 1906: case 1907: activo = comun && comun->Activo(); break;
    case 1908: activo = visor && visor->Portapapeles && visor->Portapapeles->Hay_Datos(); break;
    case 2101: case 2102: marcado = Cfg(&TConfig::ParamX_Graficas) == (id == 2101 ? 1 : 0); break;
    case 2304: case 2351: activo = visor && visor->Fotos && visor->Fotos->Num_Carpetas() > 0; break;
    case 2501: case 2502: marcado = Cfg(&TConfig::Algorithm_Shortest_Route) == (id == 2501 ? 0 : 1); break;
    case 2503: case 2504: case 2505: case 2506: {
      // Each command reads one bit of the option, and the bits do not follow the id order: 2505 is
      // bit 4 and 2506 bit 3. A value of 9, bits 0 and 3, marks 2503 and 2506.
      const int bit = id == 2503 ? 0 : id == 2504 ? 1 : id == 2505 ? 4 : 3;
      marcado = (Cfg(&TConfig::Params_Shortest_Route) >> bit) & 1;
      break;
    }
    // Ids without a rule end here as plain commands, unmarked, visible and enabled.
    default: tipo = Comanda_Simple; break;
  }
  // Without the handheld link library no pocket device can be reached: its
  // commands would only answer that the link is missing, so they stay out of
  // the menus and bars.
  if (Es_Comanda_Pocket(id) && !CRencherRAPI::Instalada()) visible = false;
}

// Passes the one viewer both as the full viewer and as its common part, so the two cannot
// disagree; a null viewer is allowed and gives null for both.
TEstadoComanda Calcula_Estado_Comanda(int id, TVisor_Senderix* visor, const char* texto) {
  TEstadoComanda e;
  Calcula_Estado_Comanda(id, e.Tipo, e.Marcado, e.Visible, e.Activo, visor, visor, texto);
  return e;
}
