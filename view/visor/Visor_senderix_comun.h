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
#include "Temps.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class TBaliza;
class TCjtoPolilineasCoords;
class TImagenIG;
class TVisor_Senderix;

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
  // The coordinate of the last press, or of the selected waypoint or track
  // point; false without a geographic reference.
  bool Coord_Punto_Pulsado(TPuntoCoord& c, TElementoGPS*& elem, int& punto);

  // ---- the named elements, null once gone from the document
  TElementoGPS* Senyalado();
  TElementoGPS* Activo();
  TElementoGPS* Arrastrado();
  void Pon_Senyalado(TElementoGPS* e) { Senyalado_.Pon(e); }
  void Pon_Activo(TElementoGPS* e) { Activo_.Pon(e); }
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
