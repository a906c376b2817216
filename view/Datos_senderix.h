#pragma once
// The document of the map viewer: the one object that owns every set of
// loaded things (maps, tracks, waypoint lists, routes, reliefs, live mobiles,
// photos) and the map index, and answers questions about the document as a
// whole: its extent, whether an element belongs to it, where an element
// lives, the active waypoint list, the modified elements, document-level data
// fields and the polyline editor's context menu. The hit tests and the map
// layers it paints are in Datos_senderix_pixel.cpp.
//
// It is the first base of the viewer (Visor_senderix.h), which answers its
// pure operations. Everything runs on the main thread. Lookups and
// membership never fail: an element that belongs to nothing gives null or
// false.
#include <functional>
#include <memory>

#include "Balizas.h"
#include "Charts.h"
#include "Cjto_fotos.h"
#include "Cjtos_elementos.h"
#include "Control_flota.h"
#include "Gps_conectados.h"
#include "Simulador_movingmap.h"
#include "Indice_mapas.h"
#include "Punt_coords.h"
#include "Relieve.h"
#include "Zoom_scrolls.h"

class IDC_Senderix;
class TCjtoPolilineasCoords;
class TEventoGPS;
class TMonitorProc;
class TVectorComandas;

// The list's nearest waypoint to the coordinate, the one
// TBalizas::Mas_Cercana gives (great-circle distance, the first of equal
// distances), found without measuring most of a long list; -1 when none.
int Baliza_Mas_Cercana_Lista(const TBalizas& lista, const TPuntoCoord& c);

class TRuta;

// The route optimiser of the flight subsystem (installed at start-up when
// that subsystem exists): fills the route from the track by kind and parameter.
namespace visor_senderix {
using TOptimizadorRuta = std::function<bool(TVolGPS& track, TRuta& ruta, int tipo, double parametro)>;
void Pon_Optimizador_Rutas(TOptimizadorRuta f);
}  // namespace visor_senderix

class TDatos_Senderix : public TEventosMapa {
 public:
  // Pick tolerance of the hit tests, pixels.
  static constexpr int Tolerancia_Defecto = 10;
  // A document extent smaller than this (metres, both sides) is enlarged.
  static constexpr double Extension_Minima = 3.0;
  static constexpr double Margen_Extension_Minima = 5000.0;
  // Elevations written for the cursor fields must lie above this.
  static constexpr double Altura_Minima_Campo = -1000.0;

  // padre: the viewer's element part, parent of the chart set.
  explicit TDatos_Senderix(TElementoGPS* padre);
  ~TDatos_Senderix() override;
  TDatos_Senderix(const TDatos_Senderix&) = delete;
  TDatos_Senderix& operator=(const TDatos_Senderix&) = delete;

  // ---- virtual operations
  // A message box with the Windows flags (16 error, 64 information, 4 or 36
  // Yes/No, 20 Yes/No with the error icon, 35 Yes/No/Cancel); the button
  // pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7).
  virtual int Mensaje(const char* texto, const char* titulo, unsigned flags);
  // Fits the view to all data.
  virtual void Zoom_Todo(bool forzar, TElementoGPS* elemento) = 0;
  // A map's loading or drawing step: a loaded picture or a finished step is
  // drawn, a failed load shown.
  void Evento_Mapa(TMapa* mapa, int codigo, const void* dato) override;
  // An asynchronous repaint request of the map view.
  virtual void Pide_Repintado(const TOpcionesRepintado* opciones) = 0;
  virtual void Repinta(const TOpcionesRepintado* opciones) = 0;

  // ---- the moving map's simulator
  // Replays the track file into the fleet's simulated mobile; false when it
  // cannot be read.
  bool Simula_Track(const char* fichero);
  void Para_Simulacion();
  // One tick of the playback timer: the next fix to the simulated mobile;
  // true when one was added.
  bool Paso_Simulacion();
  virtual double Escala_Porcentaje() { return 1.0; }
  virtual double Escala_Metros_Pixel() { return 1.0; }
  virtual bool Contiene_Elemento(const TElementoGPS* elem);
  // The commands of the polyline editor's context menu; cjto is the edited
  // set (null when none), seleccion whether it has a current polyline or a
  // selected vertex.
  virtual void Llena_Menu_Contextual(TVectorComandas& comandas, bool seleccion, TCjtoPolilineasCoords* cjto);
  void Llena_Menu_Contextual(TVectorComandas& comandas, bool seleccion) {
    Llena_Menu_Contextual(comandas, seleccion, nullptr);
  }

  // ---- elements
  // A new empty element of the class the kind names: 0 track, 1 route, 2
  // waypoint, 3 waypoint list, 6 relief, 7 polyline, 8 map, 18 polyline
  // layer, 31 layer set, 33 track point, 35 photo folder, 36 photo; null for
  // any other kind. Uses no document state.
  static TElementoGPS* Crea_Elemento(int tipo, TElementoGPS* padre);

  // Adds the document's extent to the rectangle. Filtered: only the kinds
  // [Vistas] Centrar_* name, falling back to everything when that gives
  // nothing. An extent under 3 m both ways grows by 5000 m on every side.
  void Anyade_Limites_Documento(TRectCoord& rect, bool filtrado);
  void Cambia_Datum_Documento(int datum_origen, int datum_destino);
  // Appends (not owned) every modified element: waypoint lists, tracks,
  // routes, maps, reliefs, then photo folders.
  void Lista_Modificados(VectorP<TElementoGPS>& lista);
  // Saves each in order; false at the first failure (its text in error),
  // the ones before it stay saved.
  bool Guarda_Lista(VectorP<TElementoGPS>& lista, DString& error);

  // The active waypoint list: the first visible one, else the first; an
  // empty list is created when there is none.
  TBalizas& Balizas_Activas();
  // Takes the list (owned when the answer is true): with [Balizas]
  // Multiples_WaypointFiles off the set is emptied first; an empty first
  // list gives way; a list whose file name is loaded already (ignoring
  // case) is refused.
  bool Anyade_Balizas(TBalizas* lista);
  // Puts an element read from a file into its set by its kind (track,
  // route, waypoint list); owned when the answer is true.
  bool Anyade_Elemento_Cargado(TElementoGPS* elem);

  // ---- reading and saving one element (Datos_senderix_ficheros.cpp), through
  // the element file layer
  // Reads the file into the element on the slow-process runner; false with
  // the reason in error.
  static bool Lee_Fichero_Elemento(TElementoGPS* elem, const char* fichero, DString& error);
  // The same, with the reason shown in an error box.
  bool Abre_Fichero_Elemento(TElementoGPS* elem, const char* fichero);
  // Saves the element to its own file, or under the name the user gives in
  // the save dialog when it has none; false when it was not saved.
  bool Guarda_Elemento(TElementoGPS* elem);
  // True when the caller may go on (close the element): not modified,
  // saved, or the user said No. Yes/No/Cancel with tres_botones, else
  // OK/Cancel; Cancel and a failed save give false.
  bool Pregunta_Guardar_Si_Modificado(TElementoGPS* elem, bool tres_botones);

  // ---- the questions before closing, set by set; false as soon as the
  // user cancels or a save fails (the later elements are not asked)
  // Waypoint lists, tracks, routes, maps, then the active reliefs.
  bool Pregunta_Guardar_Todo(bool tres_botones);
  // Asks the installed check list over these modified elements and saves
  // the ones left checked; false when cancelled or a save failed.
  bool Guarda_Lista_Elegida(VectorP<TElementoGPS>& modificados);
  bool Pregunta_Guardar_Balizas(bool tres_botones);
  bool Pregunta_Guardar_Tracks(bool tres_botones);
  bool Pregunta_Guardar_Rutas(bool tres_botones);
  bool Pregunta_Guardar_Mapas(bool tres_botones);
  bool Pregunta_Guardar_Relieves(bool tres_botones);
  bool Pregunta_Guardar_Fotos(bool tres_botones);

  // ---- opening into the sets
  // A loaded route of that file, else the file read as a new route and
  // the view fitted; null when it cannot be read (the reason shown).
  TRuta* Abre_Ruta(const char* fichero);
  // A photo folder read into the photo set; null with the reason shown.
  TFotos* Abre_Fotos(const char* carpeta, DString& error);
  // A relief of that file already loaded, else the file read as a new
  // relief (the reason shown only con_mensajes) and the view fitted.
  TRelieve* Carga_Relieve(const char* fichero, bool con_mensajes);

  // ---- lookups by address (null when nothing matches)
  TVolGPS* Busca_Track(const void* p);
  TDatosMovilMovingMap* Busca_Movil(const void* p);
  TBaliza* Busca_Baliza(const void* p);
  TBalizas* Busca_Balizas(const void* p);
  TRuta* Busca_Ruta(const void* p);
  TRelieve* Busca_Relieve(const void* p);
  TMapa* Busca_Mapa(const void* p);

  // Nothing worth keeping is loaded.
  bool Esta_Vacio_Documento();
  // A document-level data field (80 free memory, 824/838 map caches, 1502,
  // 1503 the scale, cursor position and elevation ...).
  bool Valor_Campo(int id, TValCampo& valor, int flags);
  // The address of a coordinate through the chart set; a failure of the
  // geocoder is warning 12001 and false.
  bool Coords_a_Geocode(const TPuntoCoord& c, DString& direccion);
  bool Busca_Geocode(const char* region, const char* calle, const char* numero, TPuntoCoord& c);
  // The ground elevation from the reliefs; the default where none covers it.
  double Get_Altura(const TPuntoCoord& c, double defecto);
  bool Anyade_a_Indice_Mapas(const char* fichero);

  // ---- sub-maps, sub-DEMs and the pocket device (Visor_senderix_submapas.cpp)
  // True when exactly one map is loaded; else a box (none: text 66, several: 95).
  bool Un_Mapa_Cargado();
  // The rectangle of the source (null: the one loaded map) cut into the
  // target map; without a source it is then saved, or sent to the pocket
  // device. False when cancelled or failed (the reason shown).
  bool Crea_Submapa(TMapa* origen, TMapa& destino, const TRectCoord& rect, bool para_pda);
  bool Crea_Submapa_PDA(const TRectCoord& rect);
  // The rectangle of the one loaded relief as a new DEM, saved or sent.
  void Crea_SubDEM(const TRectCoord& rect) { Crea_SubDEM_Ex(rect, false); }
  void Crea_SubDEM_PDA(const TRectCoord& rect) { Crea_SubDEM_Ex(rect, true); }
  void Crea_SubDEM_Ex(const TRectCoord& rect, bool para_pda);
  // A map to the pocket device, converted first when it cannot read it.
  void Convierte_Mapa_PDA(TMapa& mapa);
  bool Envia_Mapa_PDA(TMapa& mapa);
  bool Envia_DEM_PDA(const char* fichero);
  // One GPS file to the pocket device (data kind by its element kind, or 0
  // with arguments).
  bool Envia_A_PDA(const char* fichero, int num_argumentos, const char* const* argumentos);
  // The pocket link answers; else its text is shown and false.
  bool Enlace_PDA_Disponible();

  // ---- batch conversion to ECW or RMAP (Visor_senderix_conversion.cpp)
  // The ECW compression ratio asked for (kept in [Mapa] ECW_Compresion);
  // -1.0 when cancelled.
  double Pide_Compresion_ECW();
  // Every map of the list written again as ECW or RMAP under one waiting
  // window; unreadable maps are skipped, the first failed write stops it.
  bool Guarda_Todos_ECW(const Vector<TStringNomFitx>& ficheros, const char* formato);

  // ---- device sending, e-mail, a mobile's track (Visor_senderix_servicios.cpp)
  void Envia_Balizas_GPS();
  void Envia_Rutas_GPS();
  void Envia_Ruta_GPS(TRuta& ruta);
  void Envia_Tracks_GPS();
  bool Envia_Email(const char* fichero);
  TVolGPS* Track_Movil(const char* fichero);

  // ---- ground elevations from the reliefs (Visor_senderix_relieves.cpp)
  // Ground elevation of every point (-1.0 where no relief covers it); the
  // altitudes only from a found elevation, when the track has none or with
  // sobreescribe. False, with the reliefs' text, when no point was covered.
  bool Alturas_DEM_Track(TVolGPS& track, DString& mensaje, bool marca, bool sobreescribe);
  // Every track without ground elevations, when every relief has a DEM.
  void Alturas_DEM_Tracks();
  bool Alturas_DEM_Balizas(TBalizas& lista);
  // The ground elevation under every track's points, when the reliefs cover
  // the first track's area (its first point); false when they do not.
  bool Calcula_Altura_Suelo();
  // The part of the track that follows the route: for each waypoint in turn
  // the nearest track point at or after the previous one's, within 300 m; the
  // points from the one nearest the first waypoint to the one nearest the
  // last as a new track (the caller's). Null when some waypoint has none.
  static TVolGPS* Corta_Por_Ruta(TVolGPS& track, const TRuta& ruta);
  static constexpr double Distancia_Corte_Ruta = 300.0;
  // The route's profile over the reliefs; false without reliefs.
  bool Perfil_Ruta_DEM(TRuta& ruta);
  // The profile marks the first point of each straight leg k with this plus k.
  static constexpr float Marca_Perfil = 1000.f;

  // ---- tracks and routes (Visor_senderix_herramientas_track.cpp)
  static constexpr double Velocidad_Track_Ruta = 10.0;
  static constexpr double Distancia_Tramo_Ruta = 300.0;
  void Ruta_A_Track(TRuta& ruta, TVolGPS& track);
  bool Tramo_Track_Ruta(TVolGPS& origen, TRuta& ruta, TVolGPS& nuevo);
  // A route the flight subsystem's optimiser fills from the track; null without it.
  TRuta* Ruta_Optimizada(TVolGPS& track, int tipo, double parametro);

  // ---- start, stop and end icons of a track (Visor_senderix_paradas.cpp)
  static constexpr double Velocidad_Lenta = 0.277;
  static constexpr double Distancia_Parada = 50.0;
  static constexpr double Duracion_Parada = 151.0;
  static constexpr int Puntos_Icono_Fin = 10;
  void Crea_Paradas_Track(TVolGPS& track);
  void Marca_Parada(TVolGPS& track, int a, int b, bool ultima);
  int Primer_Punto_Lento(TVolGPS& track, int desde);
  int Primer_Punto_Lejano(TVolGPS& track, int indice);
  // The duration text of a stop ("1h 2m ").
  static DString Texto_Duracion_Parada(double segundos);

  // ---- hit tests (Datos_senderix_pixel.cpp); distances in pixels, the
  // best starting at -1.0 (nothing found)
  // The list's waypoint nearest to the coordinate when its pixel distance
  // beats the best (which it then becomes); -1 otherwise.
  int Baliza_Mas_Cercana(TBalizas& lista, const TPuntoCoord& c, double& mejor, const TPointIG& pixel,
                         IDC_Senderix& dc);
  // The waypoint (of a visible route, a visible list, a mobile's home or a
  // visible map's list) within the tolerance of the pixel, or null.
  TBaliza* Baliza_En_Pixel(const TPointIG& pixel, const TPuntoCoord& c, double& mejor, IDC_Senderix& dc);
  // The route waypoint within the tolerance, else the nearest route leg.
  void Tramo_Ruta_En_Pixel(const TPuntoCoord& c, double& mejor, int& ruta, int& baliza, const TPointIG& pixel,
                           int& tramo, IDC_Senderix& dc);
  // The map-index frame nearest to the pixel.
  void Marco_Mapa_En_Pixel(const TPointIG& pixel, double& mejor, int& entrada, IDC_Senderix& dc);
  // The relief of the active list that covers the coordinate, -1 when none.
  int Relieve_En(const TPuntoCoord& c, int& indice, bool incluye_ocultos);

  // ---- map layers, in the order the view paints them
  void Pinta_Mapas(IDC_Senderix& dc, bool flag, TMonitorProc* monitor);
  void Pinta_Grid_Relieves(IDC_Senderix& dc, const TRectIG* recorte);
  void Pinta_Contorno_Relieves(IDC_Senderix& dc);
  void Pinta_Marcos_Indice(IDC_Senderix& dc);

  // ---- the sets, in construction order (destroyed in reverse)
  TCjtoCharts Charts;
  TVecVuelos Vuelos;
  TVecBalizas Balizas;
  TVecRutas Rutas;
  // The live links' sink (owned by the viewer): the window binding's posts
  // the notices to the main window.
  TEventoGPS* Evento_Datos = nullptr;
  TRelieves Relieves;
  TControlFlota Flota;
  TListaGPSConectados GPS_Conectados;  // the data tree's "GPS" node
  // The moving map's simulator: a track file replayed as live fixes.
  TSimuladorMovingMap Simulador;
  std::unique_ptr<TCjtoFotos> Fotos;
  std::unique_ptr<TIndiceMapas> Indice_Mapas;
  // A waypoint a dialog edits outside every list: part of the document
  // while the dialog runs.
  TBaliza* Baliza_En_Edicion = nullptr;
  TPuntoCoord Coord_Cursor;
  int32_t Tolerancia_Seleccion = Tolerancia_Defecto;

 private:
  bool Limites_Conjuntos(TRectCoord& rect, bool filtrado);
  // The map-index entries whose frames are drawn and searched.
  bool Marco_Incluido(TChartIndex& e) const;
};
