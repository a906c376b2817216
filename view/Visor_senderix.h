#pragma once
// The map viewer: the one document-and-view object of the program. It joins
// the document (TDatos_Senderix), the platform-common view core
// (TVisor_Senderix_Comun) and an element part of type 24, so that the viewer
// itself is the root of the data tree. It carries the whole state of the 2D
// view (edit mode, selection, editing, undo, magnifier and miniature). The
// class is abstract: its user-interface operations are answered by the
// window binding of the map frame (and, in tests, by a viewer that records
// the calls). One per program; main thread only.
//
// Edit modes: 0 normal, 1-4 map calibration, 5 and 6 measuring a distance,
// 7-9 deleting track points, 14 3D lines of the DEM, 15 route, 17 track as a
// polyline, 18 zone polygon, 19 vector map, 21 waypoints by clicking.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Alarma_campo.h"
#include "Animador.h"
#include "Color_variable.h"
#include "Datos_senderix.h"
#include "Deshacer.h"
#include "Editor_track.h"
#include "Linea_medicion.h"
#include "Marcos_paginas_print.h"
#include "Plat_dialogs.h"
#include "Tabla_proximidad_wpts_tracks.h"
#include "Thread_repintado_lupa.h"
#include "Visor_senderix_comun.h"
#include "Visor_senderix_servicios.h"

class TAlternativasRuta;
class TFoto;
class TFotos;
class TCampos;
class TPerfil;
class TMonitorProc;
class TPortapapeles;
class TRelieve;
struct TDatosCreaImagenTotal;
class TVisor_Senderix;

// The step the view's painting has reached (11-23 the view, 31-43 the base
// image, 50-66 the layers), for the report of a failed paint; and the count
// of failed layer paints.
extern std::atomic<int32_t> Paso_Pintura;
extern std::atomic<int32_t> Fallos_Pintura;


// The selected stretch of tracks: two times (-1.0 unset) or two distances.
struct TIntervaloTracks {
  double Inicio = -1.0;
  double Fin = -1.0;
  bool Por_Distancia = false;
};

class TVisor_Senderix : public TDatos_Senderix, public TVisor_Senderix_Comun, public TElementoGPS {
 public:
  static constexpr double Factor_Lupa_Defecto = 2.0;
  static constexpr double Elevacion_Pincel_Sin_Valor = -33000.0;

  explicit TVisor_Senderix(IDC_Senderix* dc);
  ~TVisor_Senderix() override;

  // ---- document operations the viewer answers
  // Fits the view to all data.
  void Zoom_Todo(bool forzar, TElementoGPS* elemento) override;
  // While one is held, a fit that would only refresh (a map already there)
  // waits for the last to go: opening many files measures the document once,
  // not once a file.
  class TAjusteDiferido {
   public:
    explicit TAjusteDiferido(TVisor_Senderix& v) : v_(v) { ++v_.ajustes_diferidos_; }
    ~TAjusteDiferido();
    TAjusteDiferido(const TAjusteDiferido&) = delete;
    TAjusteDiferido& operator=(const TAjusteDiferido&) = delete;

   private:
    TVisor_Senderix& v_;
  };

  // ---- opening files (Visor_senderix_abrir.cpp)
  // A file by its kind (Tipo_Fichero): tracks, routes, waypoint lists,
  // reliefs, maps (mode 2 with the map flag, else 1) and photo folders come
  // back as the element opened; documents (GPX, KML, KMZ, workspaces) and
  // unknown kinds give null.
  TElementoGPS* Abre_Fichero_Tipo(const char* fichero, bool mapa, int, void* parametro);
  // The element kind a file of this extension opens as, -1 when none.
  static int Tipo_Fichero(const char* fichero);
  // Reads the track on the slow-process runner and adds it; null when it
  // could not be read (the reader's text shown) or is loaded already.
  TVolGPS* Anyadir_Vuelo_GPS(const char* fichero, void* parametro);
  // Refuses a track whose file name is loaded already (ignoring case).
  bool Anyade_Track(TVolGPS* track);
  // With [Balizas] Multiples_WaypointFiles a further list (null when that
  // file is loaded); else the file replaces the one active list, after
  // offering it for saving.
  TBalizas* Abre_Balizas(const char* fichero);
  // A map file into the chart set (a loaded one becomes the current map);
  // the first map into an empty document fits the view to it, a further one
  // keeps the visible zone and scale.
  virtual TMapa* Abre_Mapa(const char* fichero, int modo, bool muestra_errores, void* parametro);
  void Tras_Abrir_Mapa(bool mantiene, const TRectCoord& r, double escala);
  // A GPX, KML or KMZ document adds its elements; a workspace (CJT, PRF)
  // replaces the whole document.
  bool Abre_Documento(const char* fichero, bool muestra_errores);
  // Reopens the files of the workspace and its view; always true.
  bool Carga_Perfil(TPerfil& perfil);
  // The document as GPX, KML or KMZ, or as a workspace; false with the
  // reason in error (none when the visible zone cannot be computed).
  bool Guarda_Documento(const char* fichero, DString& error);
  // Empties every set after the save questions; with guarda_ultimos and
  // [Windows] Cargar_Ultimos_Objetos the workspace of the last objects is
  // written first.
  bool Cierra_Todo(bool guarda_ultimos) override;
  void Abre_Reciente(int n) override;
  bool Abre_Mapa_Indice(TElementoGPS* entrada) override;
  // The relief with the viewer's context.
  TRelieve* Carga_Relieve(const char* fichero, bool con_mensajes) {
    return TDatos_Senderix::Carga_Relieve(fichero, con_mensajes);
  }
  bool Pregunta_Guardar_Todo(bool tres_botones) override {
    return TDatos_Senderix::Pregunta_Guardar_Todo(tres_botones);
  }
  // Before a signed track changes: true without a signature, or with state
  // 1 unless forced; else the user's Yes.
  bool Pregunta_Perder_Firma(TElementoGPS* track, bool forzado);
  // The view on the zone enlarged by the margin (metres) on every side.
  void Zoom_a_Zona(const TRectCoord& r, double margen);
  // The view in another projection: a new reference map over the visible zone.
  void Fija_Proyeccion(const TProyeccion& proyeccion);
  // The extent goes to the view: a document without maps gets an empty
  // reference map over it, dropped again when the data goes.
  void Ajusta_Vista_a_Datos(const TRectCoord& r, bool forzar, TElementoGPS* elemento);
  bool Crea_Mapa_Referencia(const TRectCoord& r, const TProyeccion* proyeccion);
  // The last map's projection and rotation go to the context; -1 without maps.
  int Ajusta_Referencia_Mapa();
  bool Get_Zona_Visible(TRectCoord& r);
  // The area the 3D view shows (the visible zone); false without one.
  // hay_mapas: a loaded map reaches into it.
  bool Area_Vista_3D(TRectCoord& area, bool& hay_mapas);
  void Repinta(const TOpcionesRepintado* opciones) override { TVisor_Senderix_Comun::Repinta(opciones); }
  // The document's elements, the viewer's own element part.
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  // The document's extent as the view fits it (filtered by [Vistas]).
  bool Calcula_Extension(TRectCoord& rect);

  // ---- the track animator (Visor_senderix_animacion.cpp): play resumes or
  // starts (true when it runs), pause, stop and one step of the play timer
  // (paso: the milliseconds to advance, -1 the real time since the last step).
  TAnimador Animador;
  // Binds the animator to the document's tracks and the viewer's events
  // (done at construction; later calls find it bound).
  void Enlaza_Animacion();
  bool Inicia_Animacion() override;
  void Avance_Animacion() override;
  void Reinicia_Animacion() override;
  void Paso_Animacion(double paso) override;
  bool Animacion_En_Marcha() override { return Animador.En_Marcha(); }
  bool Pon_Tiempo_Animacion(const TTemps& t, int track) override;
  // Fast forward, rewind and the section jumps; true when the player runs.
  // Playback steps of the main window's commands: fast forward, fast
  // backward, a jump to the previous or next section.
  bool Avance_Rapido_Animacion() { return Paso_Reproduccion(0); }
  bool Retrocede_Animacion() { return Paso_Reproduccion(1); }
  bool Salta_Tramo_Animacion(bool siguiente) { return Paso_Reproduccion(siguiente ? 3 : 2); }
  // 0 fast forward, 1 fast backward, 2 previous section, 3 next section:
  // the second status text is cleared and the animator's answer returned;
  // the view repaints when the step started playback, and after a jump (the
  // play timer may be stopped while paused).
  bool Paso_Reproduccion(int orden);
  int Estado_Animacion() const { return Animador.Estado(); }

  // ---- common-core operations
  void Selecciona_Elemento(TElementoGPS* elem) override;
  void Set_Polilinea_Editada(TElementoGPS* elem) override;
  // Removes the element from the document (undo step first); false when
  // nothing removed it (null, locked, or not held).
  bool Borra_Elemento(TElementoGPS* elem) override;
  // The logbook of a workspace: 1 when it opened.
  int Abre_Libro_Vuelos(const char* fichero) override;

  // ---- element part
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return 1; }
  // The edit-command mask.
  int Comandas_Edicion() { return 4; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;

  // ---- commands (Visor_senderix_ordenes.cpp)
  static constexpr int Separador_Menu = 10;
  static constexpr int Cursor_Zoom = 7;
  // View commands; ids it does not take go to the common core's.
  bool Ejecuta_Comando(int id, int flag, const char* texto) override;
  // Commands on one element (the handlers check its type).
  bool Ejecuta_Comando_Elemento(int id, TElementoGPS* elem, int flag, const char* texto) override;
  // Commands on the multiple selection; false for an id it does not take.
  bool Ejecuta_Comando_Seleccion(int id);
  // Command 353: with one map every map goes; else the selected map, or the
  // topmost visible map under the last cursor position. False when none
  // closed (or its save was refused).
  bool Cierra_Mapa_Cursor();
  // The map's context menu (a: built for a frame's menu, b: only the
  // element's own entries); empty with [General] Use_Context_Menus off.
  void Crea_Menu_Moviles(TVectorComandas& comandas, bool a, bool b, TElementoGPS* movil);
  // The common part: the new-element submenu, the fixed entries and the
  // element's own.
  void Menu_Moviles_Comun(TVectorComandas& comandas, bool a, bool b, TElementoGPS* elem);
  // The document's fields: 831, 2201, 2203, 2204, then the document data's.
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  // The map cursor of a tool, and the tool state changed (the window binding answers).
  virtual void Pon_Cursor_Mapa(int cursor) {}
  virtual void Notifica_Estado_Herramienta() {}

  // ---- the live moving map (Visor_senderix_movingmap.cpp)
  // Live mode of the port on or off: running, it stops (true); else with
  // abre_puerto the port's live link starts (it opens the device port and
  // reports a failure as message 0x1452 kind 1), without it the positions
  // come only from outside. False when the link could not start.
  bool Conmuta_Moving_Map(bool abre_puerto, int puerto);
  // After a device transfer: the live link of port 0 again.
  void Reinicia_Moving_Map() override;

  // The memory held by the loaded maps and DEMs (the memory budget's callback).
  int64_t Memoria_Usada();

  // ---- painting (Visor_senderix_pintura.cpp)
  // The whole view on the screen context: the base image (rebuilt when
  // stale), then the overlays. Nothing while painting is suspended.
  void Pinta_Vista() override;
  void Pinta_Base();
  // Every layer on any context; tracks option 1 for the screen view, 0 for
  // the miniature and pictures; secundario marks the miniature.
  void Pinta_En_Contexto(TMonitorProc* monitor, IDC_Senderix& dc, int opcion_tracks, bool secundario,
                         bool decoraciones);
  // The view painted into the picture, sized to the rectangle.
  void Pinta_en_Imagen(TImagenIG& imagen, const TRectIG& rect, IDC_Senderix& dc, int opcion_tracks);
  void Pinta_Banner_Modo(IDC_Senderix& dc);
  // The text of the mode banner (empty in modes without one).
  DString Texto_Banner_Modo();
  // Every visible track with its own line painter, coloured by the field
  // and within the playback windows (Visor_senderix_tracks.cpp).
  void Pinta_Tracks(IDC_Senderix& dc, int opcion_tracks);
  // Every route, the pointed and the active one highlighted.
  void Pinta_Rutas(IDC_Senderix& dc);
  void Actualiza_Leyenda() override;

  // ---- user interface (the window binding answers)
  // Show or hide the colour legend of the track colouring.
  virtual void Muestra_Leyenda(bool visible) {}
  // The view or the miniature changed.
  virtual void Vista_Desplazada() {}
  // The recording state the painting marks on the view.
  virtual bool Grabando() { return false; }
  // A file to open of the dialog type, starting at nombre; false when the
  // user chose none. Nobody can be asked until the window binding answers.
  virtual bool Pide_Fichero_Abrir(int tipo, const char* titulo, DString& nombre) { return false; }

  // ---- mouse interaction and selection (Visor_senderix_raton.cpp)
  // A drag starts beyond this many pixels (|dx| + |dy|) from the press.
  static constexpr int Umbral_Arrastre = 2;
  // A release closer than this (|dx| + |dy|) to the press is a click.
  static constexpr int Umbral_Clic = 5;
  // A dragged element moves when released beyond this (|dx| or |dy|).
  static constexpr int Umbral_Soltar_Arrastrado = 10;
  // A freehand stroke takes a point every this many pixels (|dx| + |dy|).
  static constexpr int Paso_Trazo = 30;
  // Left button down, move (sin_arrastre: the zoom and scroll part keeps
  // still), up; with the control, shift or Alt key.
  virtual void Raton_Pulsado(const TPointIG& p);
  virtual void Raton_Movido(const TPointIG& p, bool arrastrando, bool sin_arrastre);
  virtual void Raton_Soltado(const TPointIG& p);
  virtual void Raton_Soltado_Ctrl(const TPointIG& p);
  virtual void Raton_Soltado_Mayus(const TPointIG& p);
  virtual void Raton_Pulsado_Ctrl(const TPointIG& p);
  virtual void Raton_Pulsado_Alt(const TPointIG& p);
  // The element under the pixel becomes pointed and active; false when it
  // was both already, with the same point index.
  bool Selecciona_En_Punto(const TPointIG& p);
  // Validates the pointed and active elements (one gone from the document is
  // cleared and logged); whether a pointed element remains.
  bool Objeto_Senyalado();
  // The element under the pixel: the distance line, route points in mode
  // 15, waypoints, route legs, track points, map-index frames, the map or
  // relief under the point.
  TElementoGPS* Busca_Objeto_Pantalla(const TPointIG& pixel, int& indice) override;
  // Picks the elements inside the pixel rectangle into the multi-selection
  // (or the vertices of the edited polyline set).
  void Selecciona_Rectangulo(const TRectIG& r);
  void Aplica_Desplazamiento() override;
  // The edited set's polyline nearest to the pixel (-1 none) with its vertex
  // and second vertex.
  int Busca_Vertice(const TPointIG& p, int& polilinea, int& vertice, int& segundo);
  // The hint of the cursor position; false when there is none.
  bool Texto_Hint(DString& texto);
  // True when the press lies within 5 pixels of a waypoint of the active
  // route (which becomes the active index).
  bool Coge_Punto_Ruta(const TPointIG& p);
  // Picks the edited set's vertex under the pixel; false when none (with
  // sale, the edit selection is then cancelled).
  bool Selecciona_Vertice_Edicion(const TPointIG& p, bool sale);
  // The DEM elevation for a new point (-1 in mode 14, -1 when no relief).
  double Altura_Nuevo_Punto(const TPuntoCoord& c);
  // A refused edit.
  virtual void Pitido();

  // ---- editing polylines and routes (Visor_senderix_edicion.cpp)
  void Selecciona_Vertice(int polilinea, int vertice);
  void Extiende_Seleccion(int polilinea, int vertice);
  void Cancela_Seleccion_Edicion();
  void Borra_Vertices();
  void Une_Polilineas();
  void Parte_Polilinea();
  void Borra_Polilinea();
  // A waypoint into the route at the active index (after it with despues):
  // the one under the pixel, or with an alternative index (p unused) the
  // alternative's far end, named after it, whose road becomes the leg that
  // reaches it. A waypoint added at the route's end offers the roads that
  // leave it as the next alternatives.
  void Inserta_Punto_Ruta(TRuta* ruta, const TPointIG& p, bool despues, int alternativa);
  void Pinta_Trazo(bool completo);
  // A vertex drag or a click while a polyline set is edited; the release of
  // the mouse interaction hands them over.
  void Soltado_Edicion(const TPointIG& p, bool arrastre_vertice);
  // The steps of a release: a freehand stroke ends, a dragged element lands,
  // an edit mode takes its click (true when it did), a route takes a point.
  void Soltado_Trazo(const TPointIG& p);
  void Soltado_Arrastrado(const TPointIG& p, TElementoGPS* arrastrado);
  bool Soltado_Modo(const TPointIG& p);
  void Soltado_Ruta(const TPointIG& p, bool arrastre_vertice);
  void Inserta_Ctrl_Ruta(const TPointIG& p);
  void Anyade_Baliza_En(const TPointIG& p);
  void Recorta_Track_En(const TPointIG& p);

  // ---- the measuring tool and the status texts (Visor_senderix_estado.cpp)
  // The cursor readout at the pixel: the nearest track point, the coordinate.
  void Pon_Cursor(const TPointIG& p);
  // The status-bar texts of the cursor.
  void Actualiza_Lectura();
  // The field list's entries for the cursor record ("caption value " each).
  void Texto_Campos_Cursor(DString& texto, const char* lista, bool cortos);
  void Inicio_Intervalo();
  void Fin_Intervalo();
  void Borra_Intervalo() override;
  // The view as a picture file (its format by extension); false with why.
  bool Exporta_Imagen(const char* fichero, DString& error);
  // Waypoints, tracks and routes from the device; false when none came.
  bool Recibe_Balizas();
  bool Recibe_Tracks();
  bool Recibe_Rutas();
  // The map goes from the chart set; the view keeps its zone and scale.
  void Cierra_Mapa(TMapa* mapa);
  // Every relief and its DEM maps go.
  void Cierra_Mapas_y_Dems();
  // Every map, after the save question; the edited set goes unless a track is edited.
  void Cierra_Mapas();
  void Cierra_Mapa_Nombre(const char* nombre);
  // With one map, every map; else the active map, or the one under the cursor.
  void Cierra_Mapa_Activo();
  // The caption: the maps, the active waypoint file and the DEMs loaded.
  void Compone_Titulo();
  // The view on every track's stretch of the interval, 1000 m round it.
  void Zoom_Intervalo();
  // The viewer's track interval as one track's selection.
  TIntervaloTrack Intervalo_Track() const;
  // A drag over a graph: the stretch of every visible track inside the
  // interval drawn over the map as a rubber band, the previous one erased.
  void Marca_Intervalo_Tracks(const TIntervaloTrack& intervalo);
  // Erases the map's rubber band.
  void Borra_Goma();
  // The new segments of a track being recorded, straight on the screen;
  // ultimo becomes the point count.
  void Pinta_Track_Vivo(TVolGPS* track, int& ultimo);
  void Oculta_Scrolls() { Dc->Oculta_Scrolls(3); }
  // Files opened as tracks (as their kinds); with zoom the view shows them.
  void Abre_Tracks(const Vector<TStringNomFitx>& ficheros, bool zoom);
  bool Abre_Ficheros(const Vector<TStringNomFitx>& ficheros, int tipo, bool zoom);
  // The device's identity in a box; the active track or waypoint to the device.
  void Identifica_GPS();
  bool Envia_Activo();

  // ---- element commands: closing, saving, sending, maps, attachments
  // (Visor_senderix_comandos_elementos.cpp); false for an id they do not take
  bool Ejecuta_Comando_Elemento_Datos(int id, TElementoGPS* elem, int flag, const char* texto);
  // Command 750: the track after its save question; false when kept.
  bool Cierra_Elemento(TElementoGPS* elem);
  bool Cierra_Otros_Tracks(TElementoGPS* elem);
  bool Cierra_Rutas();
  bool Cierra_Balizas(TElementoGPS* elem);
  bool Cierra_Todas_Balizas();
  // Command 413: a new empty waypoint list (the lists it would replace are
  // offered for saving first); null when cancelled.
  TBalizas* Nueva_Lista_Balizas();
  bool Guarda_Balizas(TElementoGPS* elem);
  bool Envia_Baliza(TElementoGPS* elem);
  void Trae_Mapa_Frente(TMapa* mapa);
  // Command 150: the attachments of the active waypoint or track point; texto
  // names one of them.
  void Abre_Adjuntos_Seleccion(TElementoGPS* elem, const char* texto);
  // Mode 6 leaves pictures and videos out; indice >= 0 opens that attachment.
  void Abre_Adjuntos(TContenedor* contenedor, int modo, int indice, const TRangoTemps* rango);
  void Abre_Adjuntos(TElementoGPS* elem, int modo) override;
  // A document attachment through the desktop's opener; never a program.
  bool Ejecuta_Programa(const char* fichero);

  // ---- downloaded tracks and the track commands of the view (Visor_senderix_tracks.cpp)
  // Backups, segments, names, trimming, then the track set.
  void Procesa_Tracks_Descargados(bool ok, VectorP<TVolGPS>& lista);
  // The folder of the IGC backups of downloads ([Directorios] Backup_Tracks), created when missing.
  static DString Carpeta_Backup_Tracks();
  void Corta_Track_En_Punto();
  bool Borra_Tramo_Punto(TElementoGPS* elem, bool confirma);
  bool Guarda_Subtrack(TElementoGPS* elem);
  bool Ruta_Desde_Track(TElementoGPS* elem);

  // ---- the track tools (Visor_senderix_herramientas_track.cpp)
  bool Ejecuta_Herramienta_Track(int id, TElementoGPS* elem, int flag, const char* texto);
  TVolGPS* Track_De_Ruta(TRuta* ruta);
  bool Reduce_Puntos_Track(TVolGPS* track);
  bool Recorta_Track(TVolGPS* track);
  bool Limpia_Tiempos_Track(TVolGPS* track);
  // The relief set's open dialog (several files); false when cancelled or
  // a file did not load.
  bool Abre_DEMs();

  // ---- user interface of the mouse (the window binding answers)
  // The selection changed (repaint and refresh).
  virtual void Cambio_Seleccion() { Repinta(nullptr); }
  virtual void Cambio_Objeto_Senyalado() {}
  // A rubber band changed the map's picture without a new rendering: the
  // window shows the picture again.
  virtual void Muestra_Goma() {}
  // The distance line was measured (its text, with coordinates).
  virtual void Medicion_Terminada(const char* texto) {}
  // A tool mode ended (the main window resets its tool buttons).
  virtual void Fin_Modo_Edicion() {}
  virtual void Cambio_Intervalo() {}
  // Status-bar panels 0 and 1, and the live-data text.
  virtual void Texto_Estado(TColorIG color, const char* texto) {}
  virtual void Texto_Estado_2(const char* texto) {}
  virtual void Texto_Estado_Movil(const char* texto) {}
  // The three-choice question of a freehand stroke on a kind-3 polyline:
  // 0-2, -1 when cancelled.
  virtual int Pregunta_Trazo();

  // ---- hit test and cursor fields (Visor_senderix_hit.cpp)
  // Photos and mobiles answer within this many pixels; calibration points within 5.
  static constexpr double Radio_Moviles_Fotos = 10.0;
  // While the animation shows an attachment: how far past the point that
  // carries it the animation is (seconds); -1 otherwise.
  double Segundos_Desde_Adjunto = -1;
  static constexpr int Radio_Calibracion = 5;
  // The search of Busca_Objeto_Pantalla, which times it and turns a throw into null.
  TElementoGPS* Busca_Objeto(const TPointIG& pixel, int& indice);
  // The nearest photo, or mobile of the fleet, within 10 pixels; null when none.
  TElementoGPS* Foto_En_Pixel(const TPointIG& pixel);
  TElementoGPS* Movil_En_Pixel(const TPointIG& pixel);
  // The active route's first point less than 5 pixels away becomes the
  // active point (selection notified, repainted); false when none.
  bool Busca_Punto_Ruta(const TPointIG& p);
  // One entry per field of the list at the coordinate: coordinates,
  // ground altitude ("?" without relief), address, cache memory, datum; any
  // other field from the fleet, else (with usa_track) from the track point.
  void Texto_Campos_Cursor(DString& texto, TCampos& campos, const TPuntoCoord& c, int track, int punto,
                           bool usa_track, bool cortos);
  // The overlay of the video recorder, which the media subsystem installs.
  class TTextoVideo {
   public:
    virtual ~TTextoVideo() = default;
    virtual void Pon_Texto(const char* texto) = 0;
  };
  virtual TTextoVideo* Grabador_Video() { return nullptr; }
  void Texto_Video() override;

  // ---- track and line editing (Visor_senderix_edicion_track.cpp)
  // One stretch of road the road network offers from a point.
  struct TAlternativaCamino {
    DString Nombre;
    std::vector<TPuntoCoord> Linea;
    DString Texto;
    TPuntoCoord Fin;
    int Referencia = -1;
  };
  // The road search of the vector maps: from the origin, after the road
  // reference (-1 none), within the squared tolerance in degrees; fills the
  // alternatives and the continuation counter, false when none.
  using TBuscadorCaminos = std::function<bool(const TPuntoCoord& origen, int referencia, double tolerancia2,
                                              std::vector<TAlternativaCamino>& caminos, int& continuaciones)>;
  // Road search tolerance, pixels; appended alternatives per choice at most.
  static constexpr double Tolerancia_Caminos = 20.0;
  static constexpr int Max_Continuaciones = 20;
  // The programmed pan: at least this speed (pixels per ms), frames of at least this (ms).
  static constexpr double Velocidad_Minima_Pan = 0.5;
  static constexpr double Fotograma_Minimo_Pan = 15.0;
  // A new track (line width 4, to be saved through save-as) in the track
  // set, with the first point when given, taken into editing.
  TVolGPS* Nuevo_Track_Edicion(const TPuntVol* primero);
  // The track's line becomes the edited set (edit mode 17), at the vertex.
  void Edita_Track(TVolGPS* track, int vertice);
  // The edited line is written back into the track; the tool ends when it changed.
  void Termina_Edicion_Track();
  // Every edit mode ends (a track edit is written back first).
  void Fin_Herramienta();
  // Command 1615: the edited track, or the edited line, reversed.
  void Reinicia_Edicion();
  // The polygon set as the edited zone (mode 18); null ends it.
  void Edita_Zona(TCjtoPolilineasCoords* cjto, void* datos);
  // The vector map's lines as the edited set (mode 19) with pregunta; else, or without a map, the tool ends.
  void Edita_Mapa_Vectorial(bool pregunta, TMapa* mapa);
  // Hover during a move while a set is edited: the vertex under the pixel
  // becomes selected unless it lies in the selected stretch; false when no
  // line is there (with borra the edit selection is cleared).
  bool Selecciona_Vertice(const TPointIG& p, bool borra);
  // Route-assisted drawing (sub-mode 4 of a track edit).
  void Actualiza_Alternativas_Ruta();
  // Appends the alternative and goes on by itself along roads without
  // junctions (20 at most); how many were appended.
  int Elige_Alternativa_Ruta(int indice);
  void Busca_Caminos(const TPuntoCoord& origen, int referencia);
  // The road search of the maps' networks: the roads that leave the
  // network point nearest the origin, also kept as the arrows drawn.
  bool Caminos_Red(const TPuntoCoord& origen, int referencia, double tolerancia2,
                   std::vector<TAlternativaCamino>& caminos, int& continuaciones);
  // Sub-mode 4: the edited line goes on along the roads from its last point
  // to the coordinate; false, the user told, when no route was found.
  bool Anyade_por_Carretera(const TPuntoCoord& c);
  // Pans the view to the coordinate in the time (at least 0.5 pixel/ms),
  // painting each step; one step or fewer centres at once.
  void Desplaza_Vista_Suave(const TPuntoCoord& c, int milisegundos);
  // Command 1641: the two-point line traced along the last map picture's line.
  bool Traza_Sobre_Mapa();
  // Command 1642: a new track "Track from polyline N.trk" from the edited line.
  TVolGPS* Track_De_Linea();
  // Command 1643: the edited area cuts a hole at the last press (undoable).
  bool Agujero_En_Cursor();
  // Command 1646: the edit set's active layer for the edited line.
  bool Capa_De_Linea();
  // A waypoint of the active list at the last press (the selected waypoint's
  // place over one); null, said, without coordinates.
  TBaliza* Nuevo_Punto_Cursor();
  // Command 103: measuring on, or the measure closed.
  void Mide_Distancia();
  // Commands 1901 and 1902.
  void Deshace_Edicion();
  void Rehace_Edicion();
  // The editing commands of the view dispatcher; false for other ids.
  bool Ejecuta_Comando_Edicion(int id);
  // The window binding answers: the polygon edit changed, the alternatives
  // list (refilled with rellena, else its current item follows the selected
  // alternative; closed when there are none).
  virtual void Notifica_Edicion_Polilinea(void* datos) {}
  virtual void Muestra_Alternativas(bool rellena = true) {}
  // The alternatives list's answers: a click highlights the alternative, a
  // double click takes it (into the edited route in mode 15, else onto the
  // line drawn along roads).
  void Marca_Alternativa(int indice);
  void Acepta_Alternativa(int indice);
  // What the vector maps answer once they exist: the map's line set, its
  // routing networks, dropping them.
  // By default the map's own vector part answers: its polyline set, and
  // whether it carries a road network.
  virtual TCjtoPolilineasCoords* Lineas_Mapa_Vectorial(TMapa* mapa);
  virtual bool Tiene_Redes(TMapa* mapa);
  virtual void Quita_Redes(TMapa* mapa) {}

  // ---- track painting, animated zoom (Visor_senderix_pintura_tracks.cpp)
  // The animated zoom lasts about this long (ms); its frame count, adapted after each run.
  static constexpr double Duracion_Zoom_Animado = 500.0;
  static int Frames_Zoom_Animado;
  // The range of [Campos] Colorear over the tracks into the colour ramp;
  // false when no track answers.
  bool Calcula_Colores_Tracks();
  // Tracks coloured by the field (-1 none): [Campos] Colorear written, the
  // field's range loaded into the ramp (ground altitude computed first for
  // the above-ground fields 12 and 36), and the view redrawn whole.
  void Colorea_Por_Campo(int campo);
  // The colour scale's limits of the field being coloured, per field in the
  // configuration; an enabled limit replaces that end of the tracks' range.
  TAlarmaCampo Escala_Color{"Colores_Campos"};
  void Carga_Escala_Color(int campo);
  // The points a track paints during playback ([Play] Modo_Animacion 2: up to
  // the playback time, 3: from it to the end; -1 the whole track); false
  // with mode 1, when no more tracks are painted.
  bool Ventana_Animacion(int indice, TVolGPS& t, int& desde, int& hasta);
  // The saved view image stretched from one rectangle to the other in the
  // frame count, 5 ms apart ([Windows] Animated_Zooms); the count adapts.
  void Zoom_Animado(const TRectIG& desde, IDC_Senderix& dc, const TRectIG& hasta);
  void Ajusta_Frames_Zoom(double milisegundos);
  // The same playback steps under their other names (one
  // path: Paso_Reproduccion).
  bool Avance_Rapido() { return Avance_Rapido_Animacion(); }
  bool Retroceso_Rapido() { return Retrocede_Animacion(); }
  bool Tramo_Anterior() { return Salta_Tramo_Animacion(false); }
  bool Tramo_Siguiente() { return Salta_Tramo_Animacion(true); }
  // The playback time of the track from the animator (false when it has
  // none); the viewer's own animator by default.
  virtual bool Hora_Animacion_Track(int track, TTemps& hora);
  // The saved view drawn back with the track's points marked.
  void Marca_Puntos_Track(TVolGPS* track, int num, const int* indices);
  // Map popups: the selected (or only) map's moving-map exclusion toggled;
  // the colour under the last press as [3D] Ocean_Color.
  bool Excluye_Mapa_Moving_Map();
  bool Color_Mar();
  int Num_Mapas_Relieves();
  bool Repinta_Si_Edicion();
  // A relief from the map index over the first track; the tracks' missing
  // ground altitudes from it.
  bool Carga_Relieve_Track();
  // The TRK, IGC, PLT (tracks) and WPT (waypoints) files of the folder as
  // lines of the set in geographic coordinates; false when cancelled.
  bool Lee_Directorio_Polilineas(const char* carpeta, TCjtoPolilineasCoords& cjto, TMonitorProc* monitor,
                                 bool tracks, bool waypoints);

  // ---- clipboard, conversion, attachments and photos (Visor_senderix_portapapeles.cpp)
  // A track pasted on the routes asks for this many route points; fewer than the minimum count as the default.
  static constexpr int Puntos_Ruta_Defecto = 10;
  static constexpr int Min_Puntos_Ruta = 3;
  // The kind an attached file is opened with.
  static constexpr int Modo_Adjunto_Abrir = 5;
  // What is copied in place of the selected element: the track's stretch of
  // the selection (two points or more), a logbook flight's track, the
  // edited line's selected stretch; temporal owns what was made for it.
  TElementoGPS* Parte_A_Copiar(TElementoGPS* elem, std::unique_ptr<TElementoGPS>& temporal);
  // Commands 1906, 1907, 1908 and 789; the copy answers the formats placed.
  int Copia_Portapapeles(TElementoGPS* elem);
  // The element leaves the document only when its file or its data reached the clipboard.
  bool Corta_Portapapeles(TElementoGPS* elem);
  // Into the element, else the selected one, else the document: added,
  // converted, or added by the viewer; listed files are opened.
  bool Pega_Portapapeles(TElementoGPS* destino);
  // The section of the track point nearest to the menu's position.
  bool Copia_Tramo_Cursor();
  // The source made into the target's child kind: a track into a route (the
  // user gives the number of points), a route into a track, a track section
  // into a line, a thermal into a waypoint, a layer into a track or a
  // waypoint list; or the target changed in place: waypoints become symbol
  // lines of a layer or of a map's lines. The new element (the caller's) or
  // none; false when nothing was converted (a layer copied into another
  // drawing's layers also answers false).
  bool Convierte_Elemento(TElementoGPS* origen, TElementoGPS* destino, int tipo, TElementoGPS*& nuevo);
  // The line set (drawing) a layer or layer set belongs to; null when none.
  static TCjtoPolilineasCoords* Dibujo_De(TElementoGPS* elem);
  // Commands 2000 and 2001.
  bool Abre_Adjunto(TElementoGPS* elem);
  bool Borra_Adjunto(TElementoGPS* elem);
  // Commands 2350, 2351 and 2355.
  void Abre_Foto(TElementoGPS* foto);
  bool Borra_Foto(TElementoGPS* foto);
  bool Refresca_Foto(TElementoGPS* foto);
  // Offers to save its modified photos, takes the folder out and deletes it.
  bool Cierra_Carpeta_Fotos(TFotos* carpeta);
  // A track dropped on a photo folder or on one photo: the geotagging
  // wizard on it, then the view follows the changes.
  void Geoposiciona_Carpeta(TVolGPS& track, TElementoGPS* destino);
  // The geotagging wizard (the main window installs it): a folder, or one
  // photo with its folder null; modal.
  std::function<void(TVolGPS& track, TFotos* carpeta, TFoto* foto)> Asistente_Fotos;
  TFotos* Carpeta_Foto(TElementoGPS* foto, int& indice);
  // The clipboard, attachment and photo commands; false for other ids.
  bool Ejecuta_Comando_Portapapeles(int id, TElementoGPS* elem);
  // The layer set's own commands (370 order by layer, 371 drop the lines'
  // own styles, 376 bounds and layers again, 377 thin the lines); false for
  // other ids.
  bool Ejecuta_Comando_Capas(int id, TElementoGPS* elem);
  // A text question; false when cancelled.
  virtual bool Pregunta_Texto(const char* titulo, const char* texto, std::string& valor) {
    return plat::Input_Query(titulo, texto, valor);
  }
  // The save-all question over the modified elements; false when cancelled.
  virtual bool Pregunta_Guardar_Lista(VectorP<TElementoGPS>& lista) {
    if (visor_senderix::Pregunta_Guardar_Todo_Instalada()) return Guarda_Lista_Elegida(lista);
    for (TElementoGPS* e : lista)
      if (e && !Pregunta_Guardar_Si_Modificado(e, true)) return false;
    return true;
  }
  TElementoGPS* Track_De_Cabecera(TElementoGPS* cabecera);
  // The free-flight optimiser's route of n points from the track, once the
  // flight subsystem installs it; until then the points are spread evenly.
  std::function<TRuta*(TVolGPS& track, int puntos)> Optimizador_Ruta;

  // ---- DEM tools (Visor_senderix_dem.cpp)
  // The brush's mouse mode and its half-size in pixels.
  static constexpr int Modo_Pincel_Dem = 4;
  static constexpr int Radio_Pincel_Dem = 16;
  // Element commands 656-659 and 661 on a relief, view commands 138 and 660,
  // command 658 on the multiple selection; false for other ids.
  bool Ejecuta_Comando_Dem(int id, TElementoGPS* elem);
  bool Ejecuta_Comando_Dem_Seleccion(int id);
  bool Exporta_Dem_BMP(TRelieve* relieve);
  bool Rellena_Agujeros(TRelieve* relieve);
  // The holes of every relief inside the rectangle, without progress.
  void Rellena_Agujeros_Zona(const TRectCoord& zona);
  bool Mueve_Relieve(TRelieve* relieve);
  bool Curvas_Nivel_Relieve(TRelieve* relieve);
  // A new empty vector map for the file over the visible zone in the view's
  // projection, added to the maps; null without a projection or on failure
  // (the error is shown).
  TMapa* Nuevo_Mapa_Vectorial(const char* fichero);
  bool Unifica_Dems();
  bool Envia_Dem_PocketPC(TRelieve* relieve);
  // Command 138: the brush on (asking its altitude once) or off.
  bool Conmuta_Pincel_Dem();
  // The brush under the cursor pixel (mouse down and drag in mode 4), and
  // the end of the stroke (mouse up): its group goes to the element undo list.
  void Pinta_Pincel_Dem(const TPointIG& p, int medio_lado);
  void Termina_Pincel_Dem();

  // ---- merging maps into one map image (Visor_senderix_unir_mapas.cpp)
  // texto: "map file,image file,scale,ratio,draw flag" (missing fields keep
  // their defaults); false when stopped or failed.
  bool Unir_Mapas(const char* texto);
  // Command 373: the one loaded map, at its own resolution.
  bool Unir_Mapa_Unico(TElementoGPS* elem);
  // Command 373 on an element; false for other ids.
  bool Ejecuta_Comando_Unir_Mapas(int id, TElementoGPS* elem, const char* texto);
  bool Crea_Imagen_Total(TDatosCreaImagenTotal& datos);
  static bool Genera_Imagen_Total(void* dato, DString& error, TMonitorProc* monitor);

  // ---- members
  // What the undo lists and the proximity table ask of the document.
  class TDocumento : public TDocumentoUndo, public TFuenteProximidad {
   public:
    explicit TDocumento(TVisor_Senderix& v) : v_(v) {}
    bool Contiene(const TElementoGPS* e) override { return v_.Contiene_Elemento(e); }
    void Quita_Elemento(TElementoGPS* e) override { v_.Borra_Elemento(e); }
    TVecVuelos* Vec_Vuelos() override { return &v_.Vuelos; }
    TVecBalizas* Vec_Balizas() override { return &v_.Balizas; }

   private:
    TVisor_Senderix& v_;
  };
  TDocumento Documento{*this};
  TPointIG Punto_Pulsado_Raton{0, 0};
  TPointIG Punto_Movido{0, 0};
  VectorP<TElementoGPS> Multiseleccion{10, 10, false};
  TIntervaloTracks Intervalo;
  int32_t Modo_Edicion = 0;
  uint8_t Pinta_Rejilla = 1;
  TVolGPS* Track_Grabacion = nullptr;
  int32_t Indice_Grabacion = 0;
  DString Texto_Titulo;
  TBrujulaEscala Brujula;
  int32_t Pixel_Cursor[2] = {0, 0};
  TPuntoCoord Coord_Lectura;
  uint8_t Cursor_En_Punto = 0;
  int32_t Track_Cursor = -1, Punto_Cursor = -1;
  TRectIG Rect_Miniatura{0, 0, 0, 0};
  uint8_t Arrastre_Modificado = 0;
  TEditTrack Editor_Track;
  uint8_t Trazo_Activo = 0;
  VectorP<vector3D> Trazo{100, 100, true};
  TColorVariableParams Rampa_Colores;
  std::unique_ptr<TAlternativasRuta> Alternativas;  // filled by the road network of a map
  TRuta* Ruta_Editada = nullptr;
  TUndoEditLineas Undo_Lineas;
  TUndoEditElementoGPS Undo_Elementos;
  std::unique_ptr<TPortapapeles> Portapapeles;  // the window binding creates it
  double Elevacion_Pincel = Elevacion_Pincel_Sin_Valor;
  TRectCoord Zona_Marcada;
  std::unique_ptr<TTablaProximidades> Tabla_Proximidad;
  // Set by the main window: the view follows a coordinate in steps.
  std::function<void(const TPuntoCoord&, int)> Gancho_Seguimiento;
  TImagenIG Imagen_Miniatura;
  TRectIG Ventana_Miniatura{0, 0, 0, 0};
  uint8_t Arrastre_Vertice = 0;
  std::unique_ptr<TImagenIG> Imagen_Base_Propia;
  TImagenIG* Imagen_Base_Anterior = nullptr;
  TImagenIG Imagen_Lupa;
  double Factor_Lupa = Factor_Lupa_Defecto;
  uint8_t Lupa_Pendiente = 0;
  TRectIG Rect_Lupa{0, 0, 0, 0};
  uint8_t Lupa_Caducada = 1;
  int32_t Iman_Polilinea = -1;
  int32_t Iman_Vertice = -1;
  uint8_t Pintado_Suspendido = 0;
  uint8_t Arrastre_Pendiente = 0;
  // The map pointer and the distance measuring line.
  TApuntadorMapa Apuntador;
  TLineaMedicionDistancia Linea_Medicion;
  // The view drag was started by a drag pending: the release goes back to select.
  uint8_t Arrastre_Temporal = 0;
  // Hint texts that failed.
  int32_t Fallos_Hint = 0;
  // The working folder of the file dialogs: the current folder at start, whole.
  DString Directorio_Trabajo;

  // ---- magnifier, render worker and print frames (Visor_senderix_lupa.cpp)
  // The render worker's jobs: the magnifier picture (from the view the last
  // request saw) and the base image of the view.
  void Pinta_Imagen_Lupa(TMonitorProc* monitor);
  void Pinta_Fondo(TMonitorProc* monitor);
  // The magnifier window's painting: the part of the magnifier picture
  // round the view pixel, white beyond it, a cross in the middle; the
  // waiting picture while none is ready.
  void Pinta_Lupa(const TPointIG& punto, const TRectIG& rect, IDC& dc);
  // Asks the worker for a job (made on first use); a magnifier request
  // saves the view it is to render.
  void Pide_Render(int trabajo);
  // The worker's notice after a render (the window binding posts it).
  virtual void Lupa_Lista() {}
  // Before the document changes: the magnifier render and the prints stop
  // and are waited for. Main thread.
  void Detiene_Renders();
  // Ends the worker (the main window's close and the viewer's destructor).
  void Para_Hilo_Lupa();
  // The base image of the stale view (steps 36-39): on the worker while the
  // magnifier is on, else here; the magnifier render is asked for after the paint.
  void Pinta_Imagen_Base(IDC_Senderix& dc);
  // The overview's rectangles: the working zone becomes what the miniature
  // shows (the document's extent fitted into it), and the zone and the view
  // come back in miniature pixels. False without a document extent.
  bool Rects_Miniatura(const TRectIG& miniatura, TRectIG& zona, TRectIG& vista);
  std::unique_ptr<TThreadRepintadoLupa> Hilo_Lupa;
  std::unique_ptr<TEstadoLupa> Estado_Lupa;
  TRendersDocumento Renders_Documento;
  // The print's page frames while its dialog is open.
  std::unique_ptr<TMarcosPaginasPrint> Marcos_Paginas;
  // Set while Pinta_Vista runs: a magnifier render is cancelled for the
  // paint and asked for again after it.
  class TPausaLupa {
   public:
    explicit TPausaLupa(TVisor_Senderix& v);
    ~TPausaLupa();
    TPausaLupa(const TPausaLupa&) = delete;
    TPausaLupa& operator=(const TPausaLupa&) = delete;

   private:
    TVisor_Senderix& v_;
    bool relanza_ = false;
  };
  // The road alternatives of route-assisted drawing.
  std::vector<TAlternativaCamino> Caminos;
  TPuntoCoord Origen_Caminos;
  int32_t Camino_Elegido = -1;
  int32_t Continuaciones_Caminos = 0;
  TBuscadorCaminos Buscador_Caminos;
  // Called first by the programmed pan.
  std::function<void(const TPuntoCoord&, int)> Gancho_Desplazamiento;
  int32_t Ultimos_Pasos_Pan = 0;
  int32_t Vertice_Hover = -1;
  int32_t ajustes_diferidos_ = 0;
  bool ajuste_pendiente_ = false;
};

// At start-up: the services of the editable vector maps (sub-maps, road and
// point recording, the shapefile polygon reader).
void Instala_Servicios_Vectoriales();
