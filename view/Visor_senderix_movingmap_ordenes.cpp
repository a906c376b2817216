// The moving map's operations of the viewer besides following the mobile:
// maps and DEMs from the map index (for the window, a pixel, a rectangle or
// the live position), the mobiles' commands (follow, centre, mark the
// position, send one mobile to another, a message), and the navigation of the
// current mobile to a waypoint, home, along a route's targets and with the
// route options. Road routing needs a vector map with a routing network;
// without one, or when the search fails, navigation goes straight to the
// target (off road).
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "Busca_camino.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Hilo_ruta.h"
#include "Mapa_vectorial_base.h"
#include "Red_mapa.h"
#include "Registra.h"
#include "Config_visor.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Monitor_proc.h"
#include "Ruta.h"
#include "Visor_senderix.h"

namespace {

// Both the stamp in Hora_Calculo_Ruta and the time compared with it in Actualiza_Ruta_Movil come
// from here, so their difference is taken on one clock.
TTempsUTC Ahora_Navegacion() {
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

}  // namespace

// --------------------------------------------------------------- map index

bool TVisor_Senderix_Comun::Cambia_Mapa_Indice(const TPuntoCoord& c, int modo, int flag, DString* nombre,
                                               int seleccion) {
  // True means a new map was opened. False covers the failures as well as the cases where the map
  // already open stays, so a caller can't read it as an error.
  if (!Visor || !Visor->Indice_Mapas) return false;
  TIndiceMapas& indice = *Visor->Indice_Mapas;
  TCjtoCharts& charts = Visor->Charts;
  // Resolutions here are pixels per metre, as the index keeps them.
  double pista = -1.0;
  // The hint for the index search depends on seleccion: 2 passes the scale of the view, 3 and 4
  // the resolution of the current map, and other values leave -1.
  if (seleccion == 2)
    pista = Dc->Escala();
  else if (seleccion == 3 || seleccion == 4)
    pista = charts.Resolucion_Actual();
  TStringNomFitx fichero;
  if (indice.Mejor_Mapa_Punto(c, flag != 0, pista, seleccion, &fichero) < 0) return false;
  if (charts.Hay_Mapas()) {
    TMapa* actual = charts.Primer_Mapa();
    if (actual && actual->Fichero.Igual(fichero.Texto())) return false;
    // Stays 0 when the index has no entry for the file. With a current map at 0.2 pixels per metre
    // that covers c, a candidate at 0.5 is finer and is refused below, while one at 0.1 goes on to
    // be opened.
    double resolucion = 0;
    {
      // The block bounds the life of the object from Lectura. The entry pointer is used only
      // inside it and the resolution is copied out, because the calls further down may change the
      // index.
      auto lectura = indice.Lectura();
      if (const TChartIndex* e = indice.Busca_Mapa(fichero.Texto())) resolucion = e->Resolucion();
    }
    // The current real map is kept while it still covers the position.
    if (actual && resolucion > charts.Resolucion_Actual() && !actual->Esta_Vacio() && actual->Contiene(c))
      return false;
  }
  // The map-closing command of the element commands does the same.
  if (seleccion == 4) charts.Cierra_Todos();
  plat::Busy_Cursor_Guard ocupado;
  // Filled before the map is opened, so it holds a name even if the opening then fails. Callers
  // should use it only after a true result, as Abre_Mapa_Indice_Pixel does.
  if (nombre) *nombre = fichero.Cadena;
  if (Visor->Abre_Mapa(fichero.Texto(), modo, false, nullptr)) return true;
  // A file that would not open is dropped from the index; otherwise the next search at this place
  // could propose it again.
  indice.Quita_Fichero(fichero.Texto());
  return false;
}

// Looks first for a map for the whole rectangle. When the index has none, it falls back to a
// search at the corner c1 alone, with the flag set and no resolution hint.
bool TVisor_Senderix_Comun::Busca_Mapa_Rect(const TPuntoCoord& c1, const TPuntoCoord& c2, int modo) {
  if (!Visor || !Visor->Indice_Mapas) return false;
  TStringNomFitx fichero;
  if (Visor->Indice_Mapas->Mejor_Mapa_Rectangulo(c1, c2, false, &fichero) < 0)
    return Cambia_Mapa_Indice(c1, modo, 1, nullptr, 1);
  TMapa* actual = Visor->Charts.Primer_Mapa();
  // The best map is already the first one open, so there is nothing to load and the answer is
  // false.
  if (actual && actual->Fichero.Igual(fichero.Texto())) return false;
  plat::Busy_Cursor_Guard ocupado;
  return Visor->Abre_Mapa(fichero.Texto(), modo, true, nullptr) != nullptr;
}

// Takes the middle pixel of the window, (400, 300) for one of 800 by 600 at the origin, and
// converts it. Fails without a georeference or when that pixel has no coordinate.
bool TVisor_Senderix_Comun::Coord_Centro_Ventana(TPuntoCoord& c) {
  if (Sin_Referencia()) return false;
  const TRectIG r = Dc->Get_Rect();
  return Dc->Pixel_a_Coord(TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2), c);
}

void TVisor_Senderix_Comun::Abre_Mapa_Indice_Pixel(const TPointIG& pixel, int modo) {
  TPuntoCoord c;
  if (!Dc->Pixel_a_Coord(pixel, c)) return;
  DString nombre;
  // The directory is remembered only when a map was really opened; a kept or failed map leaves the
  // recent list alone.
  if (Cambia_Mapa_Indice(c, modo, 0, &nombre, 1)) Guarda_Directorio_Reciente(nombre.Texto());
}

bool TVisor_Senderix_Comun::Abre_Dem_Indice_Rect(const TRectCoord& zona) {
  if (!Visor) return false;
  // A relief that is already loaded is enough, whatever zone it covers: the index is consulted
  // only when there is none.
  if (Visor->Relieves.Num_Relieves() > 0) return true;
  TStringNomFitx fichero;
  if (!Visor->Indice_Mapas || Visor->Indice_Mapas->Mejor_Dem_Rectangulo(zona, &fichero) < 0) return false;
  Visor->Carga_Relieve(fichero.Texto(), true);
  Guarda_Directorio_Reciente(fichero.Texto());
  return true;
}

bool TVisor_Senderix_Comun::Abre_Dem_Indice_Punto(const TPuntoCoord& c) {
  if (!Visor) return false;
  if (Visor->Relieves.Num_Relieves() > 0) return true;
  TStringNomFitx fichero;
  if (!Visor->Indice_Mapas || Visor->Indice_Mapas->Mejor_Dem_Punto(c, &fichero) < 0) return false;
  // The recent directory is recorded only after a successful load; a DEM that fails to load is
  // taken out of the index so it is not chosen again. The true below means that the index had a
  // candidate, in both cases.
  if (Visor->Carga_Relieve(fichero.Texto(), false))
    Guarda_Directorio_Reciente(fichero.Texto());
  else
    Visor->Indice_Mapas->Quita_Dem(fichero.Texto());
  return true;
}

void TVisor_Senderix_Comun::Abre_Dem_Indice_Coord(const TPuntoCoord& c) {
  // Unlike the two methods above, this one asks the index even when a relief is already loaded.
  if (!Visor || !Visor->Indice_Mapas) return;
  TStringNomFitx fichero;
  if (Visor->Indice_Mapas->Mejor_Dem_Punto(c, &fichero) < 0) return;
  Visor->Carga_Relieve(fichero.Texto(), true);
  Guarda_Directorio_Reciente(fichero.Texto());
}

void TVisor_Senderix_Comun::Marca_Duplicados_Indice(Vector<TStringNomFitx>& ficheros) {
  if (Visor && Visor->Indice_Mapas) Visor->Indice_Mapas->Marca_Repetidos(ficheros);
}

void TVisor_Senderix_Comun::Corta_Dem_Movil() {
  if (!Visor) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  TPuntoCoord c;
  movil->Posicion_Actual(c, false, nullptr);
  TRectCoord zona;
  // The rectangle has to be emptied before the point goes in, so that it holds just the mobile's
  // position and no earlier limits. The result is a zone of a single point.
  zona.Vacia();
  zona.Anyade_Punto(c, 0);
  Abre_Dem_Indice_Rect(zona);
  // The mobile's terrain look-ahead reads the relief afresh at its next fix.
}

// --------------------------------------------------------------- mobiles

void TVisor_Senderix_Comun::Sigue_Movil(TDatosMovilMovingMap* movil) {
  if (!Visor || !movil) return;
  TControlFlota& flota = Visor->Flota;
  // Read before Selecciona_Movil changes the current mobile; afterwards the test below could not
  // tell a new mobile from the same one.
  TDatosMovilMovingMap* anterior = flota.Movil_Actual();
  flota.Selecciona_Movil(movil);
  Set_Polilinea_Editada(movil);
  // The view moves when the fleet keeps its view fixed or when another mobile is chosen. Choosing
  // the current mobile again with a free view leaves the map where the user put it.
  if (flota.Vista_Fija || movil != anterior) {
    TPuntoCoord c;
    movil->Posicion_Actual(c, true, nullptr);
    Centra_En(c);
  }
  Repinta(nullptr);
}

// Shifts the window rectangle so that its centre falls on c, keeping its size. In an 800 by 600
// window a coordinate at pixel (500, 250) is (100, -50) away from the centre (400, 300), so the
// rectangle passed on runs from (100, -50) to (900, 550).
bool TVisor_Senderix_Comun::Centra_En(const TPuntoCoord& c) {
  TPointIG m;
  if (!Dc->Coord_a_Pixel(c, m)) return false;
  TRectIG W = Dc->Get_Rect();
  const TPointIG t((W.left + W.right) / 2, (W.top + W.bottom) / 2);
  W.Desplaza(TPointIG(m.x - t.x, m.y - t.y));
  return Dc->Zoom_Rectangulo(W, false, false, nullptr, true) != 0;
}

void TVisor_Senderix_Comun::Marca_Posicion_GPS(const char* texto) {
  if (!Visor || !Visor->Flota.Esta_Activo()) return;
  TPuntoCoord c;
  if (TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual()) movil->Posicion_Actual(c, false, nullptr);
  TBalizas& lista = Visor->Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Coord = c;
  // Command 205 passes no text and 215 passes its own. An empty text counts as none, and the list
  // then picks a free name.
  if (texto && *texto)
    b->Nombre_Baliza = texto;
  else
    lista.Asigna_Nombre_Libre(*b, nullptr);
  lista.Inserta_Baliza(b, -1, true);
  lista.Marca_Modificado();
  Repinta(&Repintado_Normal);
}

void TVisor_Senderix_Comun::Ir_A_Movil(TDatosMovilMovingMap* movil) {
  if (!Visor || !movil) return;
  // The target waypoint belongs to the mobile being approached, since the fleet receives only a
  // raw pointer. It is created once and refilled on later calls, so a pointer handed over earlier
  // stays good while that mobile keeps it. The one that navigates is the fleet's current mobile,
  // not this one.
  if (!movil->Seguidor) movil->Seguidor = std::make_unique<TBaliza>(nullptr);
  movil->Posicion_Actual(movil->Seguidor->Coord, true, nullptr);
  movil->Seguidor->Nombre_Baliza = movil->Identificador;
  Visor->Flota.Navega_a_Baliza(movil->Seguidor.get());
  Repinta(nullptr);
}

void TVisor_Senderix_Comun::Mensaje_Movil(TDatosMovilMovingMap* movil) {
  if (!Visor || !movil || movil->Identificador.Es_Vacia()) return;
  std::string texto;
  // Cancelling or sending an empty text returns here, before Ultimo_Mensaje_Movil is touched.
  if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_DorodEDE.Texto(249), texto) || texto.empty()) return;
  // The message as a fleet link would carry it: the sender's address (the
  // own mobile has none), "|" and the text. Nothing in the program carries
  // messages to mobiles: the user is told rather than left believing it went.
  Ultimo_Mensaje_Movil = "|";
  // With the text "Hola" the stored message becomes "|Hola".
  Ultimo_Mensaje_Movil.Anade_Texto(texto.c_str());
  std::string aviso = "The message could not be sent to ";
  aviso += movil->Identificador.Texto();
  aviso += ": no link carries messages to mobiles.";
  Visor->Mensaje(aviso.c_str(), Idioma_DorodEDE.Texto(1), 16);
}

// --------------------------------------------------------------- navigation

void TVisor_Senderix_Comun::Navegar_A(TBaliza* baliza) {
  if (!Visor || !baliza) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  TPuntoCoord inicio;
  movil->Posicion_Actual(inicio, false, nullptr);
  // Hay_Mapa_Ruta asks for any open map with a network, while the calculation needs one that
  // contains the start. A mobile outside those maps therefore gets in here, fails below and ends
  // off road.
  if (config && config->OffRoadOnRoadMode.Valor() == 1 && Hay_Mapa_Ruta()) {
    // The last on-road route is filled again while the document still has it.
    TRuta* reusada = movil->Ruta;
    // The document is asked first because the mobile's pointer may refer to a route already
    // deleted; only then may its file name be read. The name test keeps a route of the user's from
    // being overwritten with a calculated one.
    if (reusada && (!Visor->Contiene_Elemento(reusada) ||
                    std::string(reusada->Fichero.Cadena.Texto()) != Nombre_Ruta_Navegacion))
      reusada = nullptr;
    // Clears the mobile's navigation, which is why its route was noted in reusada before this
    // call.
    Para_Navegacion();
    // Degrees, as Calcula_Ruta_Carretera expects: 1.5708 radians give 90. Below a speed of 1 the
    // heading is passed as -1, meaning that it is not known.
    const double rumbo = movil->Velocidad >= 1.0 ? movil->Rumbo * 180.0 / M_PI : -1.0;
    // Owns a route created here until the document takes it, so a failed calculation frees it. A
    // reused route belongs to the document and stays out of this pointer.
    std::unique_ptr<TRuta> nueva;
    TRuta* ruta = reusada;
    if (!ruta) {
      nueva = std::make_unique<TRuta>(nullptr);
      ruta = nueva.get();
    }
    if (Calcula_Ruta_Carretera(inicio, rumbo, baliza->Coord, ruta)) {
      // This name is what the reuse test above recognises on the next navigation. Clearing the
      // modified mark keeps the calculation from counting as an unsaved edit.
      ruta->Fichero = TStringNomFitx(Nombre_Ruta_Navegacion);
      ruta->Desmarca_Modificado();
      // Ownership passes to the document here; ruta goes on pointing to the same object for the
      // steps below.
      if (nueva) Visor->Rutas.Anyade_Ruta(nueva.release(), -1);
      {
        // The route, the flag, the counter and the time change under the fleet's lock, so whoever
        // else takes it sees them together. The counter matters: Actualiza_Ruta_Movil does nothing
        // while it is 0 or less.
        std::lock_guard<std::recursive_mutex> l(Visor->Flota.Cerrojo());
        movil->Pon_Ruta(ruta, 0);
        movil->Navegando = true;
        ++movil->Contador_Objetivos;
        movil->Hora_Calculo_Ruta = Ahora_Navegacion();
      }
      // Cambia_Modo_Carretera and Opcion_Ruta take the target back from this history when they
      // delete the route and navigate again.
      Visor->Flota.Anyade_Historico(baliza->Coord, baliza->Nombre_Baliza.Texto());
      Traza(("On-road route to " + std::string(baliza->Nombre_Baliza.Texto()) + ": " +
             std::to_string(ruta->Num_Balizas()) + " waypoints")
                .c_str());
      Visor->Zoom_Todo(false, ruta);
      Repinta(nullptr);
      return;
    }
    // A failed calculation goes on off road; the user has seen why.
  }
  Visor->Flota.Navega_a_Baliza(baliza);
  Repinta(nullptr);
}

bool TVisor_Senderix_Comun::Hay_Mapa_Ruta() {
  if (!Visor) return false;
  for (TMapa* m : Visor->Charts.Mapas) {
    auto* v = m ? dynamic_cast<TMapaVectorialBase*>(m->Mapa_Vectorial) : nullptr;
    if (v && v->Tiene_Red()) return true;
  }
  return false;
}

// Takes the heading in degrees, any negative value meaning unknown, and turns 90 into 1.5708 for
// the request. The route is emptied before the search, so an earlier calculation leaves no
// waypoints in it, and a failed one does not bring them back.
bool TVisor_Senderix_Comun::Calcula_Ruta_Carretera(const TPuntoCoord& inicio, double rumbo,
                                                   const TPuntoCoord& destino, TRuta* ruta) {
  if (!ruta) return false;
  ruta->Vacia();
  ruta->Tipo_Ruta = 5;
  TDadesCamiCurt q;
  q.Inicio = inicio;
  // The request carries the heading in radians.
  q.Rumbo = rumbo < 0 ? -1.0 : rumbo * M_PI / 180.0;
  q.Radio_Inicio = 100.0;
  q.Destino = destino;
  q.Radio_Destino = 100.0;
  q.Ruta = ruta;
  return Ejecuta_Ruta_Carretera(q);
}

namespace {

// Carries the viewer and the request through the single untyped pointer that the slow process
// hands to its task. It owns neither; both outlive the call in Ejecuta_Ruta_Carretera.
struct TTareaRuta {
  TVisor_Senderix_Comun* visor;
  TDadesCamiCurt* peticion;
};

bool Tarea_Ruta_Carretera(void* dato, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<TTareaRuta*>(dato);
  // The monitor of the slow process replaces the one set by the caller; without one, the caller's
  // stays in use.
  if (monitor) t->peticion->Monitor = monitor;
  const bool ok = t->visor->Calcula_Ruta_Mapa(*t->peticion);
  t->peticion->Monitor = nullptr;
  // Copied whatever the outcome, since Ejecuta_Ruta_Carretera shows it when the result is false.
  error = t->peticion->Texto;
  return ok;
}

}  // namespace

bool TVisor_Senderix_Comun::Ejecuta_Ruta_Carretera(TDadesCamiCurt& q) {
  TMonitorProc monitor;
  q.Monitor = &monitor;
  TTareaRuta tarea{this, &q};
  DString error;
  const bool ok =
      Ejecuta_Proceso_Lento(&Tarea_Ruta_Carretera, &tarea, error, "Calculating Route...", Idioma_DorodEDE.Texto(1));
  // The monitor is a local of this method, so the request must not keep its address after the
  // return.
  q.Monitor = nullptr;
  // The failure is reported here, which lets Navegar_A go on off road without a message of its
  // own.
  if (!ok && Visor) Visor->Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), 16);
  return ok;
}

void TVisor_Senderix_Comun::Punto_Manual_Movil() {
  if (!Visor || !Visor->Flota.Esta_Activo()) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  const bool grabando = config && config->GravarTrack_MovingMap.Valor();
  // A track is asked for only when nothing is being recorded and the mobile has none. Cancelling
  // ends the command, while an answer with no track goes on and merely skips the insertion below.
  if (!grabando && !movil->Track) {
    bool cancelado = false;
    TVolGPS* track = Elige_Track_Grabacion(cancelado);
    if (cancelado) return;
    if (track) movil->Asigna_Track(track);
  }
  if (movil->Track) {
    TPuntVol p = movil->Ultimo_Punto();
    // Outside recording the point is taken by itself, so it is not marked as continuing from the
    // one before it.
    if (!grabando) p.Continua = false;
    // The track is locked before the insertion and until the end of this block. The track receives
    // its own heap copy of the point.
    TThreadBlockElem bloqueo(movil->Track, true);
    movil->Track->Inserta_Punto(new TPuntVol(p), -1, true);
  }
  if (grabando) Repinta(nullptr);
  Actualiza_Estado_Comandas();
}

// The progress steps by whole legs and the waypoint that ends the new leg
// becomes the target; the next fix measures the progress afresh.
static void Paso_Objetivo(TDatosMovilMovingMap* movil, int paso) {
  if (!movil || !movil->Ruta) return;
  // A position of 2.4 stepped by 1 becomes 3.4, whose floor plus one makes waypoint 4 the target.
  // Stepping back from 0.5 gives -0.5 and waypoint 0.
  movil->Posicion_Ruta += paso;
  // The floor of -1 keeps the index worked out below from going under 0, the first waypoint.
  if (movil->Posicion_Ruta < -1) movil->Posicion_Ruta = -1.0;
  ++movil->Contador_Objetivos;
  const int siguiente = int(std::floor(movil->Posicion_Ruta)) + 1;
  // Past the last waypoint there is no such element and the previous target stays. Destino points
  // into the route here, so it must not be used once the route is deleted.
  if (movil->Ruta->Existe_Baliza(siguiente)) movil->Destino = &movil->Ruta->Elem(siguiente);
}

void TVisor_Senderix_Comun::Objetivo_Anterior() {
  if (!Visor) return;
  Paso_Objetivo(Visor->Flota.Movil_Actual(), -1);
  Repinta(nullptr);
}

void TVisor_Senderix_Comun::Objetivo_Siguiente() {
  if (!Visor) return;
  Paso_Objetivo(Visor->Flota.Movil_Actual(), 1);
  Repinta(nullptr);
}

void TVisor_Senderix_Comun::Para_Navegacion() {
  if (!Visor) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  movil->Borra_Navegacion();
  Repinta(nullptr);
}

void TVisor_Senderix_Comun::Fija_Casa() {
  if (!Visor) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  // With program type 0 the mobile marks its own home; otherwise, or without a configuration, the
  // fleet's home is set at the current position, named after the geocode or "Home" if that is
  // empty.
  if (config && config->TipoPrograma.Valor() == 0) {
    movil->Marca_Casa();
  } else {
    TPuntoCoord c;
    movil->Posicion_Actual(c, false, nullptr);
    Visor->Flota.Pon_Home(c, movil->Geocode.Es_Vacia() ? "Home" : movil->Geocode.Texto());
  }
  Repinta(nullptr);
}

void TVisor_Senderix_Comun::Cambia_Vista_Inclinada() {
  Dc->Pon_Proyectiva(!Dc->Es_Proyectiva());
  // The factor 1.0 keeps the scale; the call is there to apply the projection just switched.
  Dc->Zoom(1.0, nullptr);
  Repinta(&Repintado_Normal);
  Actualiza_Estado_Comandas();
}

void TVisor_Senderix_Comun::Cambia_Autozoom() {
  if (config_visor)
    config_visor->Autozoom_MovingMap.Set_Valor(config_visor->Autozoom_MovingMap.Valor() == 0 ? 1 : 0);
}

void TVisor_Senderix_Comun::Ir_A_Casa() {
  if (!Visor || !Visor->Flota.Movil_Actual()) return;
  // Goes through Navegar_A rather than straight to the fleet, so the way home follows the on-road
  // mode too.
  if (TBaliza* casa = Visor->Flota.Home()) Navegar_A(casa);
}

void TVisor_Senderix_Comun::Cambia_Modo_Carretera() {
  if (!config) return;
  config->OffRoadOnRoadMode.Set_Valor(config->OffRoadOnRoadMode.Valor() == 0 ? 1 : 0);
  Actualiza_Estado_Comandas();
  if (!Visor) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil || !movil->Esta_Navegando()) return;
  if (config->OffRoadOnRoadMode.Valor() == 1) {
    // Only a plain target is navigated again by road; a mobile that already follows a route keeps
    // it.
    if (movil->Destino && !movil->Ruta) Navegar_A(movil->Destino);
  } else if (movil->Ruta && movil->Navegando) {
    // The target comes from the history and not from Destino, which may be a waypoint inside the
    // route about to be deleted. The mobile lets go of the route before Borra_Elemento removes it,
    // so it is not left pointing to a deleted one.
    TBaliza* objetivo = Visor->Flota.Ultimo_Historico();
    TRuta* ruta = movil->Ruta;
    movil->Borra_Navegacion();
    Borra_Elemento(ruta);
    if (objetivo) Navegar_A(objetivo);
  }
}

void TVisor_Senderix_Comun::Casa_En_Destino() {
  if (!Visor) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  const TBaliza* b = nullptr;
  // The end of the route is wanted, and Destino may be just the next waypoint on the way. An empty
  // route, or none, falls back to Destino.
  if (movil->Ruta && movil->Ruta->Num_Balizas() > 0)
    b = &movil->Ruta->Elem(movil->Ruta->Num_Balizas() - 1);
  else
    b = movil->Destino;
  if (!b) return;
  Visor->Flota.Pon_Home(b->Coord, b->Nombre_Baliza.Texto());
}

void TVisor_Senderix_Comun::Opcion_Ruta(int id) {
  TConfigVisor* cv = config_visor;
  if (!cv) return;
  if (id == 2501 || id == 2502) {
    // 2501 stores 0 and 2502 stores 1.
    cv->Algorithm_Shortest_Route.Set_Valor(id - 2501);
  } else if (id >= 2503 && id <= 2506) {
    // Indexed by id - 2503, so 2505 switches 16 and 2506 switches 8: the order is not that of the
    // bits and a shift could not replace the table. With the value 3, command 2503 leaves 2.
    static constexpr int bits[] = {1, 2, 16, 8};
    cv->Params_Shortest_Route.Set_Valor(Invierte_Bits(cv->Params_Shortest_Route.Valor(), bits[id - 2503]));
  } else {
    return;
  }
  // The option is stored by now. What follows only renews an on-road route in progress, and
  // deleting the old one first makes Navegar_A build a new route instead of refilling it.
  if (!Visor || !config || config->OffRoadOnRoadMode.Valor() != 1) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  TBaliza* objetivo = Visor->Flota.Ultimo_Historico();
  if (!movil || !movil->Ruta || !movil->Navegando || !objetivo) return;
  TRuta* ruta = movil->Ruta;
  movil->Borra_Navegacion();
  Borra_Elemento(ruta);
  Navegar_A(objetivo);
}

// --------------------------------------------------------------- road routing

TMapaVectorialBase* TVisor_Senderix_Comun::Mapa_Ruta(const TPuntoCoord& c) {
  if (!Visor) return nullptr;
  for (TMapa* m : Visor->Charts.Mapas) {
    auto* v = m ? dynamic_cast<TMapaVectorialBase*>(m->Mapa_Vectorial) : nullptr;
    // The first open map that contains c and has a network wins, in the order of the list.
    if (v && m->Contiene(c) && v->Tiene_Red()) return v;
  }
  return nullptr;
}

bool TVisor_Senderix_Comun::Calcula_Ruta_Mapa(TDadesCamiCurt& q) {
  // The map is chosen by the start alone; the destination is not tested here, so reaching it is
  // left to the map's own search.
  TMapaVectorialBase* mapa = Mapa_Ruta(q.Inicio);
  return mapa && mapa->Calcula_Ruta(q, mapa);
}

// Destroys the routing thread. It has to run before a map is closed, because the thread's function
// holds a raw pointer to its map; the next request creates another thread.
void TVisor_Senderix_Comun::Para_Hilo_Ruta() { Hilo_Ruta.reset(); }

bool TVisor_Senderix_Comun::Pide_Recalculo_Ruta(TRuta* ruta, const TPuntoCoord& posicion, double rumbo) {
  // The map is chosen here, on the interface thread; it stays open while the
  // thread lives, since closing any map stops the thread first.
  TMapaVectorialBase* mapa = Mapa_Ruta(posicion);
  if (!ruta || !mapa) return false;
  // Built at the first request and reused until Para_Hilo_Ruta drops it. The calculation bound in
  // here is that of the map found at that first request.
  if (!Hilo_Ruta)
    Hilo_Ruta = std::make_unique<TThreadRouting>([mapa](TDadesCamiCurt& q) { return mapa->Calcula_Ruta(q, mapa); });
  return Hilo_Ruta->Pide_Calculo(ruta, posicion, rumbo < 0 ? -1.0 : rumbo * M_PI / 180.0);
}

bool TVisor_Senderix_Comun::Toma_Ruta_Recalculada(TDatosMovilMovingMap* movil) {
  if (!Hilo_Ruta || !movil) return false;
  TRuta* ruta = Hilo_Ruta->Toma_Resultado();
  if (!ruta) return false;
  // Restarts the wait of Segundos_Recalculo before another calculation is asked for.
  movil->Hora_Calculo_Ruta = Ahora_Navegacion();
  // The caller holds the fleet's lock.
  movil->Ruta = nullptr;
  // The route was cleared just before, so Pon_Ruta meets a mobile without one even when the result
  // is the object it was already following.
  movil->Pon_Ruta(ruta, 1);
  Traza(("On-road route recalculated: " + std::to_string(ruta->Num_Balizas()) + " waypoints").c_str());
  Repinta(nullptr);
  return true;
}

void TVisor_Senderix_Comun::Actualiza_Ruta_Movil(TDatosMovilMovingMap* movil) {
  // The counter is raised by Navegar_A and by the target steps; at 0 or less the route is followed
  // as it is, without recalculation.
  if (!movil || !movil->Ruta || movil->Contador_Objetivos <= 0 || !movil->Navegando) return;
  // A finished calculation is taken before anything else, and no new one is asked for in the same
  // call.
  if (Toma_Ruta_Recalculada(movil)) return;
  const TTempsUTC ahora = Ahora_Navegacion();
  // A mobile with no calculation time skips the wait and asks for a route at once.
  if (!movil->Hora_Calculo_Ruta.Es_Nulo() &&
      ahora.Diferencia(movil->Hora_Calculo_Ruta).Seg <= Segundos_Recalculo) {
    // Meanwhile the manoeuvres reach 10 waypoints past the one approached.
    TRutaOnRoad* on = movil->Ruta->Datos_OnRoad;
    // At position 7.3 the waypoint approached is 8. With manoeuvres up to 12 of 15 waypoints, 8 +
    // 5 passes 12 and they are extended to min(18, 14) = 14. The max keeps a position of -1 from
    // giving a negative index.
    const int i = int(std::ceil(std::max(0.0, movil->Posicion_Ruta)));
    if (on && on->Red && on->Calculado < movil->Ruta->Num_Balizas() && i + 5 > on->Calculado) {
      int ultimo = std::min(i + 10, movil->Ruta->Num_Balizas() - 1);
      on->Red->Calcula_Maniobras(*movil->Ruta, ultimo);
    }
    return;
  }
  TPuntoCoord p;
  movil->Posicion_Actual(p, false, nullptr);
  const double rumbo = movil->Velocidad >= 1.0 ? movil->Rumbo * 180.0 / M_PI : -1.0;
  // Asking does not touch Hora_Calculo_Ruta; the time is renewed when the result is taken, so
  // until then later calls come here again.
  Pide_Recalculo_Ruta(movil->Ruta, p, rumbo);
}

// --------------------------------------------------------------- commands

bool TVisor_Senderix_Comun::Ejecuta_Comando_Movil(int id, int flag, const char* texto) {
  // True says that the id was recognised, not that something changed: the methods return quietly
  // when there is no mobile or viewer.
  switch (id) {
    case 202: Punto_Manual_Movil(); return true;
    case 205: Marca_Posicion_GPS(nullptr); return true;
    case 215: Marca_Posicion_GPS(texto); return true;
    case 224: Objetivo_Anterior(); return true;
    case 225: Objetivo_Siguiente(); return true;
    case 235: Para_Navegacion(); return true;
    case 236: Corta_Dem_Movil(); return true;
    case 263: Fija_Casa(); return true;
    case 269: Cambia_Vista_Inclinada(); return true;
    case 270: Cambia_Autozoom(); return true;
    case 271: Ir_A_Casa(); return true;
    case 276: Cambia_Modo_Carretera(); return true;
    case 277: Casa_En_Destino(); return true;
    case 2501: case 2502: case 2503: case 2504: case 2505: case 2506: Opcion_Ruta(id); return true;
    case 323: {
      const TRectIG r = Dc->Get_Rect();
      TPuntoCoord c1, c2;
      // A corner without a coordinate leaves no rectangle to search, but the command still counts
      // as taken.
      if (!Dc->Pixel_a_Coord(TPointIG(r.left, r.top), c1) || !Dc->Pixel_a_Coord(TPointIG(r.right, r.bottom), c2))
        return true;
      Busca_Mapa_Rect(c1, c2, 1);
      return true;
    }
    case 330:
    case 331: {
      TPuntoCoord c;
      // 330 searches with selection 3 and 331 with 4; the latter closes the open maps before
      // opening the one found.
      if (Coord_Centro_Ventana(c)) Cambia_Mapa_Indice(c, 2, 0, nullptr, id == 330 ? 3 : 4);
      return true;
    }
    default: break;
  }
  if (Visor && Visor->Flota.Ejecuta_Comando(id)) {
    Repinta(nullptr);
    return true;
  }
  return false;
}

bool TVisor_Senderix_Comun::Ejecuta_Comando_Elemento_Movil(int id, TElementoGPS* elem) {
  if (!Visor || !elem) return false;
  switch (id) {
    case 280:
    case 285:
    case 286: {
      TDatosMovilMovingMap* movil = Visor->Busca_Movil(elem);
      // False when the element is not a mobile, so the caller can treat the command as not taken.
      if (!movil) return false;
      if (id == 280)
        Sigue_Movil(movil);
      else if (id == 285)
        Mensaje_Movil(movil);
      else
        Ir_A_Movil(movil);
      return true;
    }
    case 453: {
      TBaliza* baliza = Visor->Busca_Baliza(elem);
      if (!baliza) return false;
      Navegar_A(baliza);
      return true;
    }
    case 853: {
      TRuta* ruta = Visor->Busca_Ruta(elem);
      if (!ruta) return false;
      // Followed as it is: the on-road recalculation stays off.
      Visor->Flota.Activa_Ruta(ruta, 0);
      Repinta(nullptr);
      return true;
    }
    default: return false;
  }
}
