#pragma once
// The platform-common half of the map viewer: the view-level state that is
// not document data (pointed, active and dragged elements with their point
// indexes, the previous views, the arrow-key cursor, the paint timings, the
// downloaded tracks), the zoom steps, and the two command dispatchers that
// run view commands and commands on one element by id. It reaches the
// document through the owning viewer and the screen through the viewer's
// drawing context; every user-interface operation is a virtual function the
// viewer or its window binding answers. Main thread only.
//
// The pointed, active and dragged elements can outlive the elements they
// name: each is kept with the element's process-wide id, and it counts only
// while an element of the document at that address still carries that id.
#include <cstdint>
#include <memory>

#include "Brujula.h"
#include "Dstring.h"
#include "Elemento_gps.h"
#include "Idc_senderix.h"
#include "Nom_fitx.h"
#include "Rejilla_pantalla.h"
#include "Temps.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class TBaliza;
class TCjtoPolilineasCoords;
class TDatosMovilMovingMap;
class TRuta;
struct TDatosGPSActual;
class TImagenIG;
class TMonitorProc;
class TVisor_Senderix;
class TMapaVectorialBase;
class TThreadRouting;
struct TDadesCamiCurt;

// A previous view: the coordinate at the window centre and the scale.
struct TVistaZoomPrevio {
  TPuntoCoord Centro;
  double Escala = 1.0;
};

// An element named by address and id.
struct TRefElemento {
  TElementoGPS* Elemento = nullptr;
  uint64_t Id = 0;
  void Pon(TElementoGPS* e) {
    Elemento = e;
    Id = e ? e->Id_Elemento() : 0;
  }
};

class TVisor_Senderix_Comun {
 public:
  // The stack keeps this many views at most.
  static constexpr int Max_Zooms_Previos = 101;
  // The arrow-key cursor stays this many pixels inside the window.
  static constexpr int Margen_Cursor = 10;
  // Nearest track point: the segment pass runs above this distance, over
  // tracks of fewer points than this.
  static constexpr double Distancia_Segmentos = 10.0;
  static constexpr int Max_Puntos_Segmentos = 10000;
  // From this many visible track points on, the nearest point is looked up
  // in the grid of screen positions instead of by a plain scan.
  static constexpr int Min_Puntos_Rejilla = 20000;

  explicit TVisor_Senderix_Comun(IDC_Senderix* dc);
  virtual ~TVisor_Senderix_Comun();
  TVisor_Senderix_Comun(const TVisor_Senderix_Comun&) = delete;
  TVisor_Senderix_Comun& operator=(const TVisor_Senderix_Comun&) = delete;

  // ---- virtual operations
  virtual void Selecciona_Elemento(TElementoGPS* elem) = 0;
  virtual void Set_Polilinea_Editada(TElementoGPS* elem) = 0;
  // The view commands; false for ids it does not run.
  virtual bool Ejecuta_Comando(int id, int flag, const char* texto);
  // Commands on one element; a null element or an id it does not run goes
  // to Ejecuta_Comando.
  virtual bool Ejecuta_Comando_Elemento(int id, TElementoGPS* elem, int flag, const char* texto);
  virtual bool Borra_Elemento(TElementoGPS* elem) = 0;
  virtual void Muestra_Aviso(const char* texto) {}
  virtual void Abre_Imagen_Adjunta(TElementoGPS* contenedor, const char* fichero, int parametro) {}
  // Asks to save every modified element; false when the user cancelled.
  virtual bool Pregunta_Guardar_Todo(bool flag) { return true; }
  // Closes the whole document after the save questions; false when refused.
  virtual bool Cierra_Todo(bool guarda_ultimos) { return true; }
  // Commands 510-519: entry n - 1 of the recent-file list.
  virtual void Abre_Reciente(int n) {}
  // Command 361: the map of a map-index entry.
  virtual bool Abre_Mapa_Indice(TElementoGPS* entrada) { return false; }
  virtual int Elemento_Creado(TElementoGPS* elem, int flag, int comando) { return 0; }
  virtual TVolGPS* Elige_Track_Grabacion(bool& cancelado) {
    cancelado = false;
    return nullptr;
  }
  virtual void Avance_Animacion() {}
  virtual bool Pon_Tiempo_Animacion(const TTemps& t, int track) { return false; }
  // The track animation (the track animator overrides them): start, true
  // when it runs; stop and reset; one step (-1: the default step); whether
  // it runs.
  virtual bool Inicia_Animacion() { return false; }
  virtual void Reinicia_Animacion() {}
  virtual void Paso_Animacion(double paso) {}
  virtual bool Animacion_En_Marcha() { return false; }
  // A record of the user interface that the painter reads.
  virtual const void* Indicador_Vista() { return nullptr; }
  // The state of the follow mode (command 805).
  virtual bool Modo_Seguimiento() { return false; }
  virtual void Reinicia_Moving_Map() {}
  // Pushes the current view; nothing without a geographic reference.
  virtual void Guarda_Zoom_Previo();
  // The element under the pixel and its point index.
  virtual TElementoGPS* Busca_Objeto_Pantalla(const TPointIG& pixel, int& indice) {
    indice = 0;
    return nullptr;
  }
  virtual void Tras_Posicion() {}
  // The cursor fields into the video recorder's overlay, after each live position.
  virtual void Texto_Video() {}
  virtual void Termina_Edicion() {}
  virtual void Aplica_Desplazamiento() {}
  virtual void Borra_Intervalo() {}
  virtual void Actualiza_Titulo() {}
  virtual void Actualiza_Leyenda() {}
  virtual void Datos_Cambiados(TElementoGPS* elem) {}
  virtual void Actualiza_Estado_Comandas() = 0;
  virtual void Pinta_Vista() = 0;
  virtual bool Moving_Map_Visible() { return true; }
  virtual void Restablece_Herramienta() {}
  virtual bool Pausa_Moving_Map() { return false; }
  virtual int Abre_Libro_Vuelos(const char* fichero) = 0;

  // ---- view
  // Marks the base image stale first while force-regeneration is set.
  void Repinta(const TOpcionesRepintado* opciones);
  // No projection, or neither a live fleet nor a map.
  bool Sin_Referencia();
  bool Activo_Es_Track() { return Tipo_Activo() == TIPO_ELEM_VUELO; }
  bool Activo_Es_Ruta() { return Tipo_Activo() == TIPO_ELEM_RUTA; }
  bool Activo_Es_Baliza() { return Tipo_Activo() == TIPO_ELEM_BALIZA; }
  bool Documento_Vacio();
  // Stops the live fleet of port 0; whether it was running.
  bool Para_Moving_Map();

  // factor >= 0: that zoom factor, else one step (null pixel: the centre).
  void Zoom_Amplia(const TPointIG* pixel, bool guarda, double factor);
  void Zoom_Reduce(const TPointIG* pixel, bool guarda, double factor);
  // The view at ratio times the current map's resolution.
  void Zoom_Escala_Mapa(double ratio);
  void Ver_Todo();
  void Zoom_Previo();
  int Num_Zooms_Previos() const { return Zooms_Previos.Num_Elems(); }

  // The arrow-key cursor (virtual keys 0x25-0x28).
  void Conmuta_Cursor_Teclas();
  bool Cursor_Teclas_Activo(int tecla);
  bool Mueve_Cursor_Teclas(int tecla);

  // The visible track point nearest to the pixel by the screen positions of
  // the last paint (Manhattan distance), then, when that is above 10
  // pixels, the nearest segment of the visible tracks under 10,000 points.
  void Busca_Punto_Track_Cercano(const TPointIG& pixel, double& distancia, int& track, int& punto);
  // The track whose point lies nearest the pixel, and that point (null: none).
  TVolGPS* Track_En_Pixel(const TPointIG& pixel, int& punto);
  // The coordinate of the last press, or of the selected waypoint or track
  // point; false without a geographic reference.
  bool Coord_Punto_Pulsado(TPuntoCoord& c, TElementoGPS*& elem, int& punto);

  // ---- the moving map (Visor_senderix_movingmap.cpp)
  // The live-data message: kind 4 new data, kind 1 the link of the port
  // ended or failed (texto: why). The answer of the refresh for kind 4, else 0.
  int MsgTiempoReal(int tipo, int puerto, const char* texto);
  // The mobile with a point it has not shown yet follows or is drawn.
  int Refresca_Moving_Map();
  // A fix for mobile i: added, then the view follows.
  bool Nuevo_Punto_Moving_Map(int movil, const TDatosGPSActual& dato, bool pinta);
  // True only when a mobile other than the current one was drawn.
  bool Repaint_Nuevo_Punto_Moving_Map(int movil, bool pinta, bool repinta_sin_cambio);
  // One NMEA sentence as text (the port interface's).
  void Entrada_NMEA(const char* texto);
  // Whether the last paint's length lets the view repaint yet.
  bool Puede_Repintar();
  // The mobile's attachments played (the attachment player is the element
  // commands'; until then nothing).
  virtual void Abre_Adjuntos(TElementoGPS* elem, int modo) {}
  // Hands the route to the routing thread for a new calculation from the
  // position; the heading is in degrees (negative unknown) and goes to the
  // search in radians. False when refused or no map routes there.
  virtual bool Pide_Recalculo_Ruta(TRuta* ruta, const TPuntoCoord& posicion, double rumbo);
  // The vector map with a routing network of the first chart whose area
  // holds the point, or null.
  TMapaVectorialBase* Mapa_Ruta(const TPuntoCoord& c);
  // An on-road route on the map under the request's start.
  bool Calcula_Ruta_Mapa(TDadesCamiCurt& peticion);
  // Cancels and joins the routing thread: before a map closes, and at the end.
  void Para_Hilo_Ruta();
  // A recalculated route waiting: swapped into the followed route, which goes
  // back to the fleet control; the 4-second clock restarts.
  bool Toma_Ruta_Recalculada(TDatosMovilMovingMap* movil);
  std::unique_ptr<TThreadRouting> Hilo_Ruta;

  // ---- maps and DEMs from the map index
  bool Cambia_Mapa_Indice(const TPuntoCoord& c, int modo, int flag, DString* nombre, int seleccion);
  bool Busca_Mapa_Rect(const TPuntoCoord& c1, const TPuntoCoord& c2, int modo);
  bool Coord_Centro_Ventana(TPuntoCoord& c);
  void Abre_Mapa_Indice_Pixel(const TPointIG& pixel, int modo);
  bool Abre_Dem_Indice_Rect(const TRectCoord& zona);
  bool Abre_Dem_Indice_Punto(const TPuntoCoord& c);
  void Abre_Dem_Indice_Coord(const TPuntoCoord& c);
  // Marks with '*' every chosen file that names an index map already named.
  void Marca_Duplicados_Indice(Vector<TStringNomFitx>& ficheros);
  void Corta_Dem_Movil();

  // ---- further services (Visor_senderix_servicios.cpp)
  // Command 1638: the polygon of an indexed shapefile under the pixel into
  // the edited polyline set, with its table row.
  void Toma_Poligono_Indice(const TPointIG& pixel);
  // The view onto the element: scale above 0.00001 centres it at 1/scale,
  // else fits its extent. False when it has no extent.
  bool Zoom_a_Elemento(TElementoGPS* elem, double escala);
  // Commands 265 and 267: the current mobile's road track into the vector map.
  void Graba_Linea_Vectorial(int comando);
  // Command 266: a point object at the mobile, or a kilometre mark.
  void Graba_Punto_Vectorial(const char* texto);
  // After each live-data message: a position sender that stopped is reported and switched off.
  void Error_Envio_Posiciones();
  // The mode banner's progress bar and hold countdown.
  void Pinta_Barra_Progreso(IDC_Senderix& dc, const char* etiqueta, TMonitorProc* monitor, int x, int y,
                            int ancho);
  void Pinta_Cuenta_Atras(IDC_Senderix& dc, int x, int y);
  // The commands of these services (and 123, 580 on an element); false for other ids.
  bool Ejecuta_Comando_Servicios(int id, TElementoGPS* elem, int flag, const char* texto);

  // ---- mobiles
  void Sigue_Movil(TDatosMovilMovingMap* movil);
  bool Centra_En(const TPuntoCoord& c);
  void Marca_Posicion_GPS(const char* texto);
  void Ir_A_Movil(TDatosMovilMovingMap* movil);
  void Mensaje_Movil(TDatosMovilMovingMap* movil);

  // ---- navigation of the current mobile
  static constexpr double Segundos_Recalculo = 4.0;
  static constexpr const char* Nombre_Ruta_Navegacion = "NavigationRoute.rte";
  // Along the roads of a map with a network in on-road mode (the route
  // "NavigationRoute.rte" joins the document), else straight.
  void Navegar_A(TBaliza* baliza);
  // A map of the chart set carries a routing network.
  bool Hay_Mapa_Ruta();
  // The route emptied and filled with the on-road route; heading in degrees,
  // negative unknown. A failure is shown in a message box.
  bool Calcula_Ruta_Carretera(const TPuntoCoord& inicio, double rumbo, const TPuntoCoord& destino, TRuta* ruta);
  // Runs a filled request as a long task with progress.
  bool Ejecuta_Ruta_Carretera(TDadesCamiCurt& peticion);
  void Punto_Manual_Movil();
  void Objetivo_Anterior();
  void Objetivo_Siguiente();
  void Para_Navegacion();
  void Fija_Casa();
  void Cambia_Vista_Inclinada();
  void Cambia_Autozoom();
  void Ir_A_Casa();
  void Cambia_Modo_Carretera();
  void Casa_En_Destino();
  void Opcion_Ruta(int id);
  void Actualiza_Ruta_Movil(TDatosMovilMovingMap* movil);
  // The moving-map commands of the view dispatcher; false for other ids.
  bool Ejecuta_Comando_Movil(int id, int flag, const char* texto);
  bool Ejecuta_Comando_Elemento_Movil(int id, TElementoGPS* elem);

  // ---- the named elements, null once gone from the document
  TElementoGPS* Senyalado();
  TElementoGPS* Activo();
  TElementoGPS* Arrastrado();
  void Pon_Senyalado(TElementoGPS* e) { Senyalado_.Pon(e); }
  void Pon_Activo(TElementoGPS* e) { Activo_.Pon(e); }
  // Every reference the view keeps to the element goes (before a window frees
  // an element of its own that the view may have been handed).
  void Olvida_Elemento(const TElementoGPS* e) {
    for (TRefElemento* r : {&Senyalado_, &Activo_, &Arrastrado_})
      if (e && r->Elemento == e) r->Pon(nullptr);
  }
  void Pon_Arrastrado(TElementoGPS* e) { Arrastrado_.Pon(e); }

  // ---- members
  IDC_Senderix* Dc;
  TVisor_Senderix* Visor = nullptr;
  TVistaMapaSenderix Vista_Mapa;
  VectorP<TVolGPS> Tracks_Descargados{1, 1, true};
  TStringNomFitx Fichero_Ultimos;
  double Tiempo_Pintado = 0;
  double Tiempo_Busqueda = 0;
  double Segundos_Fin_Pintado = 0;
  TTempsUTC Hora_Fin_Pintado;
  uint8_t Vista_Ajustada = 0;
  uint8_t Fuerza_Regeneracion = 0;
  uint8_t Arrastrado_Copia = 0;
  int32_t Punto_Senyalado = 0;
  int32_t Punto_Activo = 0;
  int32_t Punto_Arrastrado = -1;
  TPointIG Ultima_Posicion{0, 0};
  TPointIG Posicion_Menu{0, 0};
  uint8_t Recentrado_Lento = 0;
  TBaliza* Ultima_Baliza_Alcanzada = nullptr;
  std::unique_ptr<TCursorFlechas> Cursor_Flechas;
  Vector<TVistaZoomPrevio> Zooms_Previos{10, 10};
  // 0 none, 1 add points, 2 move and insert vertices, 3 freehand, 4 along roads.
  uint32_t Submodo_Polilinea = 0;
  TCjtoPolilineasCoords* Cjto_Editado = nullptr;
  TImagenIG* Imagen_Base = nullptr;  // the painter's
  uint8_t Pintado_Lento = 0;
  DString NMEA_Previo;
  // The time of the current mobile's last point the view followed: a paint
  // that ran before the live-data notice marks the point shown, and the view
  // must still follow it.
  TTempsUTC Hora_Ultimo_Seguido;
  // The message a mobile was asked to take (285) and could not be sent.
  DString Ultimo_Mensaje_Movil;
  // Grows with every paint that stores the tracks' screen positions.
  uint64_t Generacion_Pantalla = 0;
  TRejillaPantalla Rejilla_Pantalla;

 protected:
  // The element if the document still holds it under the same id.
  TElementoGPS* Vigente(TRefElemento& r);
  int Tipo_Activo();

  TRefElemento Senyalado_, Activo_, Arrastrado_;
};

// While alive, the live link of port 0 stays stopped (a device transfer
// runs inside one).
class TParaMovingMapComm {
 public:
  explicit TParaMovingMapComm(TVisor_Senderix_Comun* visor);
  ~TParaMovingMapComm();
  TParaMovingMapComm(const TParaMovingMapComm&) = delete;
  TParaMovingMapComm& operator=(const TParaMovingMapComm&) = delete;

 private:
  TVisor_Senderix_Comun* visor_;
  uint8_t estaba_activo_;
};

// With the bits set in v, the bits clear; else the bits set.
int Invierte_Bits(int v, int bits);
