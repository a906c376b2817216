// The main window's track commands: the graph frame for the tracks, the
// subtrack between two marks of the context menu (statistics, delete, save,
// graph), the tracks or the logbook's flights cut along a route, a new track
// drawn or a track edited, closing and saving all tracks, and the playback
// steps.
#include <QTimer>

#include <memory>
#include <utility>

#include "Cjtos_elementos.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Libro_de_vuelo.h"
#include "Plat_dialogs.h"
#include "Rect_coord.h"
#include "Relieve.h"
#include "Ruta.h"
#include "Unit_form_graficas.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_principal.h"
#include "Unit_form_propiedades_subtrack.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_libro_vuelo.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

// The handlers return null because none of these commands hands back an element. Run this after
// the map frame exists: otherwise the interval callback at the end is not connected.
void TAForm_DorodEDE::Instala_Comandas_Tracks() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(703, [this](P) -> TElementoGPS* {
    Graficas_Tracks(nullptr);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(755, [this](P) -> TElementoGPS* {
    // The null test matters: Graficas_Tracks takes null as the request of command 703 and would
    // close an open graph.
    if (TVolGPS* t = Track_Seleccion_O_Menu()) Graficas_Tracks(t);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(774, [this](P) -> TElementoGPS* {
    Inicio_Subtrack();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(775, [this](P) -> TElementoGPS* {
    Fin_Subtrack();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(776, [this](P) -> TElementoGPS* {
    Estadisticas_Subtrack();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(777, [this](P) -> TElementoGPS* {
    Borra_Subtrack();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(778, [this](P) -> TElementoGPS* {
    Guarda_Subtrack();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(779, [this](P) -> TElementoGPS* {
    Grafica_Subtrack();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(863, [this](P) -> TElementoGPS* {
    Corta_Tracks_Ruta();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(864, [this](P) -> TElementoGPS* {
    Corta_Libro_Ruta();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(720, [this](P) -> TElementoGPS* {
    Dibuja_Track_Nuevo();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(762, [this](P) -> TElementoGPS* {
    Edita_Track_Seleccionado();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(709, [this](P) -> TElementoGPS* {
    Cierra_Todos_Tracks();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(713, [this](P) -> TElementoGPS* {
    Guarda_Todos_Tracks();
    return nullptr;
  });
  // The viewer's step orders: 0 fast forward, 1 rewind, 2 previous, 3 next.
  for (const auto& [id, orden] : {std::pair{714, 1}, std::pair{715, 0}, std::pair{716, 2}, std::pair{717, 3}})
    ejecutor_.Pon_Manejador(id, [this, orden = orden](P) -> TElementoGPS* {
      // Command 714 thus calls Paso_Reproduccion(1). The order is copied by an init capture
      // because a structured binding could not be captured by its plain name before C++20.
      Paso_Reproduccion(orden);
      return nullptr;
    });
  // The map tells when the interval changed under the mouse.
  if (frame_2d_) frame_2d_->OnCambioSubtrack = [this] { Refresca_Subtrack(); };
}

// Null with the graph open closes it; any other call goes through Conmuta_Graficas after the
// ground heights are ready.
void TAForm_DorodEDE::Graficas_Tracks(TVolGPS* track) {
  if (!track && Frame_Graficas()) {
    Conmuta_Graficas(nullptr);
    if (frame_3d_) frame_3d_->Regenera_Tracks_3D();
    Actu_Checks_Global();
    return;
  }
  // Comes before the graph is shown, so that the ground line has its heights when it is first
  // drawn.
  if (config && config->Draw_LandAltitude_Graph.Valor()) visor_->Calcula_Altura_Suelo();
  Conmuta_Graficas(track);
  // Asked again because the toggle may have opened or closed the frame; the 3D tracks are rebuilt
  // here only if it is now open.
  if (Frame_Graficas() && frame_3d_) frame_3d_->Regenera_Tracks_3D();
  Actu_Checks_Global();
}

// Repaints the graph, the colour panel and the map. A null or empty text leaves the status line as
// it was.
void TAForm_DorodEDE::Refresca_Vista(const char* texto) {
  if (TFrame_Graficas_2005* g = Frame_Graficas()) g->Repintate();
  if (frame_2d_ && frame_2d_->Panel_ColorV) frame_2d_->Panel_ColorV->update();
  if (texto && *texto) visor_->Texto_Estado_2(texto);
  visor_->Pide_Repintado(nullptr);
}

// Finds the track nearest to where the context menu was opened, not the selected one. The index
// starts at -1 and is tested afterwards, so a search that finds nothing gives null.
TVolGPS* TAForm_DorodEDE::Track_Menu() {
  double distancia = 0;
  int track = -1, punto = -1;
  visor_->Busca_Punto_Track_Cercano(visor_->Posicion_Menu, distancia, track, punto);
  if (track < 0 || !visor_->Vuelos.Existe_Track(track)) return nullptr;
  return &visor_->Vuelos.Track(track);
}

TVolGPS* TAForm_DorodEDE::Track_Seleccion_O_Menu() {
  if (TVolGPS* t = visor_->Busca_Track(visor_->Activo())) return t;
  return Track_Menu();
}

// Brings the statistics window and the graph up to date after the interval changes, whether by
// command or by the mouse through OnCambioSubtrack. Either may be absent.
void TAForm_DorodEDE::Refresca_Subtrack() {
  if (TForm_Propiedades_Subtrack::Instancia) TForm_Propiedades_Subtrack::Instancia->Recalcula();
  if (TFrame_Graficas_2005* g = Frame_Graficas()) g->Repintate();
}

void TAForm_DorodEDE::Inicio_Subtrack() {
  visor_->Inicio_Intervalo();
  Refresca_Subtrack();
}

void TAForm_DorodEDE::Fin_Subtrack() {
  visor_->Fin_Intervalo();
  Refresca_Subtrack();
}

void TAForm_DorodEDE::Estadisticas_Subtrack() {
  // One window for the run, owned by no window, shown modeless on top.
  if (!TForm_Propiedades_Subtrack::Instancia) TForm_Propiedades_Subtrack::Instancia = new TForm_Propiedades_Subtrack();
  // Changing a window flag hides a window already on screen, so this has to come before
  // Muestra_Seleccion.
  TForm_Propiedades_Subtrack::Instancia->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  TForm_Propiedades_Subtrack::Instancia->Muestra_Seleccion(visor_.get());
}

// Deletes the marked interval from the track nearest to the menu position. Both questions, the
// deletion and the loss of the signature, come before any change, so a refusal leaves the track
// intact.
bool TAForm_DorodEDE::Borra_Subtrack() {
  TVolGPS* t = Track_Menu();
  if (!t) return false;
  DString nombre;
  t->Nombre(nombre);
  // The language text is a format: a faulty one must not take the program down.
  const DString texto = Formatea_Idioma(Idioma_Vuelos.Texto(95), nombre.Texto());
  if (plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDNO)
    return false;
  if (!visor_->Pregunta_Perder_Firma(t, false)) return false;
  t->Borra_Intervalo(visor_->Intervalo_Track());
  // The interval referred to points that have just been deleted, so it is emptied before the
  // viewer is told of the change and anything repaints.
  visor_->Intervalo = TIntervaloTracks{};
  visor_->Datos_Cambiados(nullptr);
  if (TFrame_Graficas_2005* g = Frame_Graficas()) g->Repintate();
  visor_->Pide_Repintado(nullptr);
  Actu_Checks_Global();
  return true;
}

// Saves a copy of the marked interval; the document's track is not altered. An empty interval, a
// copy without points or a cancelled dialog gives false.
bool TAForm_DorodEDE::Guarda_Subtrack() {
  TVolGPS* t = Track_Menu();
  const TIntervaloTrack iv = visor_->Intervalo_Track();
  if (!t || iv.Vacio()) return false;
  TVolGPS copia(nullptr);
  if (!t->Crea_Subtrack(copia, iv) || copia.Num_Puntos() == 0) return false;
  TStringNomFitx nombre = copia.Fichero;
  if (!Dialogo_Fichero(0, nombre, DIALOGO_GUARDAR, Idioma_Menu.Texto(93)) || nombre.Es_Vacio()) return false;
  // Guarda receives only the track, so the chosen name has to travel inside the copy.
  copia.Fichero = nombre;
  return TElementoIO::Global().Guarda(copia);
}

bool TAForm_DorodEDE::Grafica_Subtrack() {
  TVolGPS* t = Track_Menu();
  const TIntervaloTrack iv = visor_->Intervalo_Track();
  if (!t || iv.Vacio()) return false;
  // Allocated on the heap because the graph window outlives this call, unlike the local copy in
  // Guarda_Subtrack.
  auto copia = std::make_unique<TVolGPS>(nullptr);
  if (!t->Crea_Subtrack(*copia, iv) || copia->Num_Puntos() == 0) return false;
  // The window frees the copy when it closes, after the viewer forgot it.
  Muestra_Grafica_Temporal(std::move(copia), visor_.get());
  return true;
}

void TAForm_DorodEDE::Corta_Tracks_Ruta() {
  const TRuta* ruta = visor_->Busca_Ruta(visor_->Activo());
  if (!ruta) return;
  // The list owns the pieces: they go with it, the document keeps its tracks.
  VectorP<TVolGPS> piezas(20, 20, true);
  {
    // The inner block ends the busy cursor before the pieces are shown; otherwise it would stay on
    // for as long as their window is open.
    plat::Busy_Cursor_Guard reloj;
    auto& lista = visor_->Vuelos;
    // Indices start at Primer_Indice and may have gaps, hence the Existe_Track test. A null piece
    // means that the route gave nothing for that track.
    for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Tracks(); ++i)
      if (lista.Existe_Track(i))
        if (TVolGPS* pieza = TDatos_Senderix::Corta_Por_Ruta(lista.Track(i), *ruta)) piezas.Inserta(pieza);
  }
  Muestra_Piezas(piezas);
}

// Does for the logbook's flights what Corta_Tracks_Ruta does for the loaded tracks, opening the
// logbook if needed. False means no selected route or no logbook; true does not promise any
// pieces.
bool TAForm_DorodEDE::Corta_Libro_Ruta() {
  const TRuta* ruta = visor_->Busca_Ruta(visor_->Activo());
  if (!ruta) return false;
  if (!Frame_Libro() && !Abre_Libro()) return false;
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  VectorP<TVolGPS> piezas(20, 20, true);
  {
    plat::Busy_Cursor_Guard reloj;
    for (int i = 0; i < libro.Num_Vuelos(); ++i) {
      // Each flight is read into a track of its own, then let go.
      TVolGPS vuelo(nullptr);
      DString error;
      // A flight that can't be read is skipped and its error text dropped, so one bad entry does
      // not stop the rest.
      if (!libro.Lee_Track_Vuelo(i, vuelo, error, nullptr)) continue;
      // The piece goes into the list and outlives vuelo, which is destroyed at the end of this
      // turn.
      if (TVolGPS* pieza = TDatos_Senderix::Corta_Por_Ruta(vuelo, *ruta)) piezas.Inserta(pieza);
    }
  }
  Muestra_Piezas(piezas);
  return true;
}

// The pieces are only lent: the caller's list frees them on return, so neither the hook nor the
// window may keep pointers to them.
void TAForm_DorodEDE::Muestra_Piezas(VectorP<TVolGPS>& piezas) {
  if (OnMuestraPiezas) {
    OnMuestraPiezas(piezas);
    return;
  }
  TForm_Propiedades_Subtrack ventana(this);
  ventana.Muestra_Tracks(piezas);
}

// Starts a new track for drawing on the map. Without a valid visible zone it shows a message and
// returns before anything is cancelled or closed.
void TAForm_DorodEDE::Dibuja_Track_Nuevo() {
  TRectCoord zona;
  if (!visor_->Get_Zona_Visible(zona) || !zona.Valido) {
    plat::Message_Box(Idioma_DorodEDE.Texto(68), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  Cancela_Accion_Mapa();
  if (Editor_Rutas()) Cierra_Editor_Ruta();
  visor_->Colorea_Por_Campo(-1);
  if (config && config->Mostrar_Aviso_Tracks_Cntr.Valor()) {
    bool mostrar = true;
    // The dialog gets the address of mostrar and can clear it; storing the result keeps the notice
    // from appearing next time.
    Form_Check()->Show(Idioma_Vuelos.Texto(169), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION,
                       &mostrar, false);
    config->Mostrar_Aviso_Tracks_Cntr.Set_Valor(mostrar);
  }
  // The new track's altitudes come from the ground: the zone's best DEM of the index.
  if (!visor_->Relieves.Hay_Relieves() && visor_->Indice_Mapas) {
    TStringNomFitx dem;
    // Reached only when no relief is loaded, so one already in use is kept. A negative result or
    // an empty name means that the index has no DEM for the zone.
    if (visor_->Indice_Mapas->Mejor_Dem_Rectangulo(zona, &dem) >= 0 && !dem.Es_Vacio())
      visor_->Carga_Relieve(dem.Texto(), false);
  }
  visor_->Fin_Herramienta();
  visor_->Nuevo_Track_Edicion(nullptr);
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  Actu_Checks_Global();
  // Clicks add points at once.
  visor_->Ejecuta_Comando(1635, 0, nullptr);
}

void TAForm_DorodEDE::Edita_Track_Seleccionado() {
  auto* track = dynamic_cast<TVolGPS*>(visor_->Activo());
  // A null selection or an element of another type fails the cast. The signature question comes
  // before any cancelling, so a refusal leaves the current action and editor as they were.
  if (!track || !visor_->Pregunta_Perder_Firma(track, true)) return;
  Cancela_Accion_Mapa();
  if (Editor_Rutas()) Cierra_Editor_Ruta();
  if (config && config->Mostrar_Aviso_Tracks_Cntr.Valor()) {
    bool mostrar = true;
    Form_Check()->Show(Idioma_Vuelos.Texto(169), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION,
                       &mostrar, false);
    config->Mostrar_Aviso_Tracks_Cntr.Set_Valor(mostrar);
  }
  // Ends the edit in progress before another begins, as the viewer has a single Editor_Track.
  if (visor_->Editor_Track.Track) visor_->Termina_Edicion_Track();
  visor_->Edita_Track(track, visor_->Punto_Activo);
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  Actu_Checks_Global();
  if (frame_2d_) frame_2d_->Redimensiona();
  visor_->Pide_Repintado(nullptr);
}

// Works in two passes: every modified track is asked about first, and only then are they removed.
// Cancelling at any question therefore closes none, though tracks already saved stay saved.
bool TAForm_DorodEDE::Cierra_Todos_Tracks() {
  auto& lista = visor_->Vuelos;
  const int primero = lista.Primer_Indice(), fin = primero + lista.Num_Tracks();
  for (int i = primero; i < fin; ++i)
    if (lista.Existe_Track(i) && !visor_->Pregunta_Guardar_Si_Modificado(&lista.Track(i), true)) return false;
  // Goes from last to first, with bounds taken before any removal, so a shrinking list can't make
  // it skip one: three tracks from index 0 go as 2, 1, 0.
  for (int i = fin - 1; i >= primero; --i)
    if (lista.Existe_Track(i)) visor_->Borra_Elemento(&lista.Track(i));
  visor_->Zoom_Todo(false, nullptr);
  Actu_Checks_Global();
  return true;
}

// Asks about each track in turn and stops at the first cancel, returning false; those saved before
// it remain saved and none is closed.
bool TAForm_DorodEDE::Guarda_Todos_Tracks() {
  Cancela_Accion_Mapa();
  auto& lista = visor_->Vuelos;
  bool seguido = true;
  for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Tracks() && seguido; ++i)
    if (lista.Existe_Track(i)) seguido = visor_->Pregunta_Guardar_Si_Modificado(&lista.Track(i), true);
  Actu_Checks_Global();
  return seguido;
}

void TAForm_DorodEDE::Paso_Reproduccion(int paso) {
  Cancela_Accion_Mapa();
  switch (paso) {
    case 0: visor_->Avance_Rapido_Animacion(); break;
    case 1: visor_->Retrocede_Animacion(); break;
    // Order 2 passes false, for the previous stretch, and order 3 passes true, for the next.
    default: visor_->Salta_Tramo_Animacion(paso == 3); break;
  }
  Actu_Checks_Global();
  // Asked after the step, so the timer runs only if the animation is under way by then; stepping
  // while stopped does not start it.
  if (visor_->Animacion_En_Marcha()) TimerPlay->start();
}
