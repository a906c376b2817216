#pragma once
// Calibrated raster maps. A map ties a picture to the earth through its
// calibration points: each joins a pixel of the picture to a coordinate given
// in the map's datum. From the points the map fits a pair of affine
// transforms between pixels (y down) and projected coordinates in its
// projection, and converts between pixels, projected coordinates and degrees
// of the configured datum. Maps are read from and written to the program's
// IMP definitions, OziExplorer MAP files, HMAP multi-layer containers, world
// files and the calibrations pictures carry; they are opened and saved by the
// extension of the file name. A map may carry a vector map and child maps
// (a multi-layer map), companion waypoint ("MMK") and track ("PLE") files and
// a border polygon that marks its useful area.
//
// The chart set keeps the maps of a document in load order (the last one is
// the current map) and answers their extent, membership, resolution and memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Elemento_gps.h"
#include "Geocode.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Punt_coords.h"
#include "Rect_coord.h"
#include "Rect_ig.h"
#include "Sub_mapas.h"
#include "Temps.h"
#include "Vectores.h"
#include "Vectorq.h"

class IDC_Senderix;
class TMonitorProc;
class TRelieves;
class TDibIG;
class TBalizas;
class TVolGPS;
class TVectorComandas;
class TMapaVectorialInterfaz;
struct TParamsCreateVect;
class TVisorSenderixFormat;
class TFicheroQOR;
class TMapa;
class TThreadGirarChart;
class TRegionIG;
struct TParamsSubTDib;
class TVectorComandas;

// Where a map reports loading and drawing (the viewer's drawing interface):
// 1 loading started, 2 failure (dato: the text), 3 done, 4 drawing step
// (dato: a float). Always called on the main thread.
class TEventosMapa {
 public:
  virtual ~TEventosMapa() = default;
  virtual void Evento_Mapa(TMapa* mapa, int codigo, const void* dato) = 0;
};

// One calibration point.
class TPuntoUnion {
 public:
  vector2D Pixel{-1, -1};            // in the picture; below -0.5 unset
  vector2D Pixel_Trabajo{0, 0};      // the pixel with y negated, for the fits
  TPuntoCoordProy Coordenada;        // as given, in the map's datum
  TPuntoCoordProy Coordenada_Trabajo;  // in the configured datum
  vector2D Proyectado{0, 0};         // the working coordinate in the map's projection
  vector2D Proyectado_Dado{-1, -1};  // projected coordinate as read (projected calibrations)
  bool Activo = true;

  // Used by the fits: enabled and both pixel coordinates at least -0.5.
  bool Es_Valido() const { return Activo && Pixel.x >= -0.5 && Pixel.y >= -0.5; }
  // An untouched new point.
  bool Esta_Vacio() const { return Pixel.x <= -0.5 && Pixel.y <= -0.5 && !Activo; }
};

class TPuntosUnion : public VectorP<TPuntoUnion> {
 public:
  TPuntosUnion();
  // Appends a new point and returns it.
  TPuntoUnion& Nuevo();
  TPuntoUnion& Punto(int i) { return Elem(Primer_Indice() + i); }
  const TPuntoUnion& Punto(int i) const { return Elem_Const(Primer_Indice() + i); }
  bool Hay(int i) const { return Existe(Primer_Indice() + i); }
  int Num() const { return Num_Elems(); }
};

// The georeference block of ECW headers and of the ECW writer.
struct TDatosCalibracionECW {
  int32_t Unidades = 0;  // 1 projection units, 2 degrees
  double Celda_X = 0, Celda_Y = 0;
  double Origen_X = 0, Origen_Y = 0;
  DString Datum;
  DString Proyeccion;
  int32_t Ancho = 0, Alto = 0;
};

class TMapa : public TElementoGPS {
 public:
  explicit TMapa(TElementoGPS* padre);
  ~TMapa() override;

  // ---- chart base
  TStringNomFitx Fichero_Imagen;    // "Bitmap"
  TStringNomFitx Fichero_Vectorial;  // "VectorMap"
  TPuntosUnion Puntos;
  int32_t Ancho = -1, Alto = -1;     // picture size; -1 until known
  int32_t Datum = 0;                 // index in the datum list
  TProyeccion Proyeccion_Mapa;
  std::unique_ptr<TProyeccion> Proyeccion_Vista_Mapa;  // "ProjectionToView"
  TPolilineaCoords Poligono_Coords;  // border, configured datum
  std::vector<vector2D> Poligono_Pixel;  // border in pixels
  int32_t Bits_Pixel = 0;
  bool Ajuste_Ejes = false;          // two points: separate axis scales, no rotation
  bool Mapa_Activo = false;
  bool Imagen_Plana = false;         // plain picture: x, y are the coordinates
  vector2D Offset_Calibracion{0, 0};
  int64_t Uso_Memoria = -1;          // "MemoryUse"; -1 estimate
  bool Remoto = false;
  TMatriz3 Matriz_P;                 // projected -> working pixel (y up)
  TMatriz3 Matriz_Q;                 // its inverse
  double Error_Calibracion = 0;
  bool Mapa_Mundo = false;

  // ---- map
  TBalizas* Balizas_Mapa = nullptr;  // "MMK"
  TVolGPS* Track_Mapa = nullptr;     // "PLE"
  TMapaVectorialInterfaz* Mapa_Vectorial = nullptr;
  bool Transparente = false;
  int32_t Color_Transparente = -1;
  uint8_t Tolerancia_Transparente = 0;
  double Opacidad = 1.0;
  double Periodo_Recarga = 0;        // seconds; 0 never
  TTempsUTC Ultima_Carga;
  TDibIG* Imagen = nullptr;
  TDibIG* Imagen_Girada = nullptr;
  std::unique_ptr<TGestorSubcharts> Subcharts;
  double Angulo_Giro = 0;
  int32_t Punto_Seleccionado = -1;
  bool Calibracion_Proyectada = false;
  TVectorComandas* Menu_Contextual = nullptr;
  float Max_Zoom = -1.0f, Min_Zoom = -1.0f;
  bool Virtual = false;
  bool Cargado_Visualizacion = false;
  DString Mensaje_Carga;
  TVecSubMapas* Submapas = nullptr;
  // The north angle of the calibration (radians), for the viewer's base rotation.
  double Rotacion_Base = 0.0;
  // Kept out of the moving map's automatic choice (kept in the map index's record).
  bool Excluido_Moving_Map = false;

  // ---- painting, rotation and sub-charts (Charts_pintura.cpp)
  TEventosMapa* Eventos = nullptr;   // not owned
  double Seno_Giro = 0.0, Coseno_Giro = 1.0;
  double Dx_Giro = 0.0, Dy_Giro = 0.0;  // the rotated picture's shift
  TRectIG Rect_Subchart{0, 0, 0, 0};    // picture pixels the sub-chart copies
  bool Refresca_Subchart = false;
  // The two completeness fractions of the last large-picture read.
  double Completado_1 = 1.0, Completado_2 = -1.0;
  TThreadGirarChart* Hilo = nullptr;  // owned
  bool Carga_En_Fondo = false;        // an asynchronous load was asked for
  double Angulo_Giro_Vista = 0.0;     // the angle a heading-up view will ask for
  // Guards the pictures and the rotation state: the loading thread replaces
  // them while the view draws.
  std::recursive_mutex Cerrojo_Imagenes;

  // ---- model (Charts.cpp)
  int Num_Submapas() const { return Submapas ? Submapas->Mapas.Num_Elems() : 0; }
  void Limpia();
  void Libera_Imagen_Girada();
  void Libera_Imagen();
  // Stops the loading thread and releases the picture; it is read again on
  // next use (a save over the map's own main file needs it closed).
  void Cierra_Imagen();
  // flags & 3 == 2: on the map's loading thread (the sink hears when done),
  // bit 4 loaded for display.
  virtual bool Carga(int flags, DString& error, bool& falta_fichero, bool fondo, TMonitorProc* monitor);
  virtual int Gancho_1() { return 0; }
  virtual int Gancho_2() { return 0; }
  void Carga_Ficheros_Asociados();
  TProyeccion& Proyeccion_Vista() { return Proyeccion_Vista_Mapa ? *Proyeccion_Vista_Mapa : Proyeccion_Mapa; }
  int64_t Memoria_Usada(bool incluye_no_cargadas);
  bool Tiene_Imagen() const { return Imagen != nullptr; }
  bool Tiene_Vectorial() const { return Mapa_Vectorial != nullptr; }
  void Guarda_Balizas_Mapa();
  TMapaVectorialInterfaz* Crea_Vectorial();

  // ---- painting (Charts_pintura.cpp)
  void Pinta(IDC_Senderix& dc, int flags, int indice) override { Pinta_Con_Params(dc, flags, indice, nullptr); }
  void Pinta_Con_Params(IDC_Senderix& dc, int flags, int indice, TParamsSubTDib* params);
  void Pinta_Borde(IDC_Senderix& dc, int flags);
  // kind: 0 plain (no sub-chart, no foreground rotation of a large picture),
  // 1 and 2 as the view draws.
  bool Pinta_Mapa(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                  TParamsSubTDib* params, int tipo);
  bool Pinta_Imagen(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                    TParamsSubTDib* params, int tipo);
  bool Rectangulos_Dibujo(IDC_Senderix& dc, TRectIG& origen, TRectIG& destino);
  bool Esquinas_Pantalla(IDC_Senderix& dc, vector2D esquinas[4], int margen);
  bool Pixel_a_Dispositivo(IDC_Senderix& dc, const vector2D& pixel, vector2D& d) const;
  bool Dispositivo_a_Pixel(IDC_Senderix& dc, const vector2D& d, vector2D& pixel) const;
  bool Dispositivo_a_Pixel_4(IDC_Senderix& dc, const vector2D d[4], vector2D pixel[4]) const;
  double Angulo_Vista(IDC_Senderix& dc) const;
  void Fin_Dibujo(float valor);
  bool Visible_A_Escala(double escala) const;
  // Hands an event to the sink on the main thread (posted from any other).
  void Notifica_Evento(int codigo, const DString* texto, float valor = 0.0f);

  // ---- rotation and the loading thread
  void Geometria_Rotacion();
  vector2D Rota_Punto(const vector2D& p) const;
  void Rota_Puntos(vector2D p[4]) const;
  vector2D Desrota_Punto(const vector2D& p) const;
  void Esquinas_Rotadas(vector2D& a, vector2D& b) const;
  bool Prepara_Rotacion(double angulo, bool asincrono, bool permite_grande);
  void Rota_Imagen(double angulo, TMonitorProc* monitor);
  void Crea_Hilo();
  void Para_Hilo();
  void Para_Hilo_Si_Rota();
  void Notifica_Hilo(bool ok, const char* texto);
  // The picture is served by a viewer or holds more than 8,000,000 bytes.
  bool Es_Mapa_Grande();
  static bool Es_Imagen_Grande_Mapa(const TDibIG* imagen);

  // ---- sub-maps and sub-charts
  bool Crea_Submapa(TMapa& nuevo, TDibIG* destino, const TPuntoCoordProy& a, const TPuntoCoordProy& b,
                    TMonitorProc* monitor, DString& error);
  bool Pinta_Subchart(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                      TParamsSubTDib* params);
  bool Subchart_Valido(IDC_Senderix& dc);
  bool Region_Pantalla(IDC_Senderix& dc, bool usa_borde, TRegionIG& region, int margen);

  // ---- transparency
  bool Aplica_Transparencia(DString& error);
  // profundidad: the colour depth of the target device (32 for the images
  // the drawing context paints on).
  double Modo_Transparencia(int profundidad, bool& pasada_transparente, bool& vectorial, bool& alfa) const;

  // ---- calibration and transforms (Charts_calibracion.cpp)
  bool Calcula_Puntos_Proyectados(DString& error);
  bool Deriva_Coordenadas(DString& error);
  bool Crea_Matriz_Transformacion();
  void Reinicia_Matrices();
  bool Coordenada_a_Proyeccion(const TPuntoCoordProy& c, vector2D& p) const;
  bool Proyeccion_a_Coordenada(const vector2D& p, TPuntoCoordProy& c) const;
  vector2D Proyeccion_a_Pixel(const vector2D& p) const;
  vector3D Pixel_a_Proyeccion(const vector2D& pixel) const;
  bool Coordenada_a_Pixel(const TPuntoCoord& c, vector2D& pixel) const;
  bool Pixel_a_Coordenada(const vector2D& pixel, TPuntoCoord& c) const;
  bool Esquinas(TPuntoCoord esquinas[4]) const;
  bool Puntos_Medios(TPuntoCoord medios[4]) const;
  bool Contiene(const TPuntoCoord& c, const TProyeccion* proyeccion = nullptr) const;
  double Pixeles_Metro_Calibracion() const;
  double Pixeles_Metro() const;
  double Metros_Pixel() const;
  bool Calcula_Error_Calibracion(DString& error);
  void Matriz_Pantalla(TMatriz3& m, double& angulo) const;
  int Punto_Calibracion_En(IDC_Senderix& dc, int distancia, const TPointIG& punto);
  bool Calibra_Tres_Puntos(const TPuntoCoord c[3], const vector2D pixeles[3], const TProyeccion* proyeccion);
  void Actualiza_Mapa_Mundo();

  // ---- IMP definitions (Charts_imp.cpp)
  bool Lee_IMP(const char* nombre, DString& error);
  bool Lee_IMP_Texto(const char* nombre_mapa, TFicheroQOR& f, DString& error, bool& valido);
  bool Escribe_IMP(TFicheroQOR& f, DString& error);
  bool IMP_A_Texto(DString& texto, DString& error);
  // The definition (with this map's file as its picture) into the RMAP
  // file's extra-data section.
  bool Graba_IMP_En_RMAP(TVisorSenderixFormat& visor, DString& error);
  bool Lee_Calibracion_Texto(const char* nombre, const char* texto, DString& error, bool& valido);

  // ---- information (Charts_info.cpp)
  double Angulo_Rotacion() const;
  int64_t Memoria_Imagen();
  void Actualiza_Bits_Pixel();
  uint32_t Color_Pixel(const TPuntoCoord& c) const;
  void Tras_Cargar_Imagen();
  void Poligono_Pixel_Defecto();
  void Poligono_Pixel_a_Coords();
  void Poligono_Coords_a_Pixel();
  void Pinta_Punto_Calibracion(IDC_Senderix& dc, int indice, bool en_coordenada);
  bool operator<(const TMapa& o) const;
  bool operator==(const TMapa& o) const;

  // ---- opening and saving (Charts_abrir.cpp)
  bool Nombre_Imagen(TStringNomFitx& nombre) const;
  bool Abre_Imagen(int flags, DString& error, bool fondo, bool& falta_fichero, TMonitorProc* monitor);
  bool Calibra_ECW(const char* nombre, DString& error, bool& calibrado);
  bool Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Calibra_Vectorial();
  // The map is its editable vector data alone (no picture, a file of its own).
  bool Vectorial_Editable() const;
  bool Abre_Vectorial_Datos(int flags, DString& error, bool fondo, TMonitorProc* monitor);
  TStringNomFitx Resuelve_Nombre(const char* nombre) const;
  bool Graba_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Graba_Raster(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Graba_IMP(const char* nombre, DString& error);
  bool Graba_Imagen(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Graba_ECW(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Graba_RMAP(const char* nombre, DString& error, TMonitorProc* monitor);

  // ---- OziExplorer (Charts_ozi.cpp)
  bool Lee_Ozi(const char* nombre, DString& error);
  bool Escribe_Ozi(const char* nombre, DString& error);

  // ---- multi-layer maps, rectangle calibration (Charts_hmap.cpp)
  bool Graba_HMAP(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Lee_HMAP(const char* nombre, DString& error);
  bool Calibra_Rectangulo(const TRectCoord& rect, int ancho, int alto, const TProyeccion* proyeccion);

  // ---- world files and picture calibrations (Charts_world.cpp)
  bool Lee_Calibracion_Externa(const char* nombre, DString& error, bool& completo);
  // The georeference of a picture from its side files and header, for an
  // import: the picture becomes the map's image when it has none.
  bool Lee_Georeferencia(const char* nombre, DString& error, bool& completo);
  // The calibration from that georeference in the map's projection (a
  // geographic projection without its metric mode) and datum.
  bool Calibra_Desde_Proyeccion(DString& error);
  bool Lee_Calibracion_World(const char* nombre, DString& error, int ancho, int alto);
  bool Lee_Calibracion_INF(const char* nombre, DString& error);
  bool Lee_Calibracion_INI(const char* nombre, DString& error);
  bool Lee_Calibracion_TAB(const char* nombre, DString& error);
  bool Graba_Calibracion_World(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Lee_Calibracion_SID(const char* nombre, DString& error);
  bool Abre_SID(const char* nombre, DString& error);
  bool Lee_Calibracion_PlugIn(const char* nombre, DString& error, bool& valido);
  bool Calcula_Calibracion_ECW(TDatosCalibracionECW& datos, bool& utilizable, DString& error);
  bool Limites_Calibracion(TRectangulo2D& rect);
  bool Abre_TOP50(const char* nombre, DString& error);
  bool Guarda_ECW_Calibrado(const char* nombre, double ratio, bool& con_calibracion, DString& error,
                            TMonitorProc* monitor);

  // ---- element operations
  void Texto_Info(DString& texto, int indice) override;
  void Nombre(DString& texto) override;
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  // Converts the vector data of the source (null: this map) into a fast
  // vector map file with the level plan (empty: the default one). False with
  // the error text; no file is left behind then.
  bool Crea_MPVF(TElementoGPS* fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
                 TMonitorProc* monitor);
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Esta_Vacio() override;
  TStringNomFitx Nombre_Fichero_Grabar() override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Icono(int& indice, DString& fichero) override;
  int Comandas_Portapapeles() override { return 15; }
  void Lista_Ficheros(Vector<TStringNomFitx>& ficheros) override;
  bool Proyeccion(TProyeccion& proyeccion) override;

  // ---- the data tree, fields, drops and menu (Charts_elemento.cpp)
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override;
  bool Se_Puede_Grabar() override;
  bool Es_Formato_Exportacion(const char*) override { return false; }
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override;
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;
  bool Mueve_Hijo(TElementoGPS* hijo, int posiciones) override;
  bool Tiene_Casilla_Visible() override { return true; }
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Marca_Modificado() override;
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  bool Quita_Elemento(TElementoGPS* elem) override;
  bool Carga_Nivel(int nivel) override;
  // flags 1 short, 2 the second flag.
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  // 0 local, 2 remote, 3 over "http://"; a viewer's own kind.
  int Tipo_Origen();
  // For scripts: a projection text for the vector map.
  bool Reproyecta(const char* texto);
  bool Geocodifica(const TPuntoCoord& c, DString& texto);
  int Busca_Geocodigo(const char* peticion);
  TMapa* Busca_Submapa(const TMapa* mapa);
  TBalizas* Crea_Balizas_Mapa();
  TVolGPS* Crea_Track_Mapa();

 private:
  bool Calcula_Puntos_Datum(int datum_trabajo, DString& error);
  bool Abre_Por_Extension(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Abre_ECW_JP2(const char* nombre, DString& error);
  bool Abre_RMAP(const char* nombre, DString& error);
  bool Lee_IMP_Lineas(const char* nombre, TFicheroQOR& f, const DString& primera, DString& error);
  bool Lee_Capas_Hipermapa(const char* nombre_mapa, TFicheroQOR& f, DString& error);
  bool Ejecuta_Ozi_Calibracion(DString& error, bool& fallo_proyectados);
  void Escribe_Capas_Hipermapa(TFicheroQOR& f);

  // The datum index the working coordinates are in (the configured one when
  // they were computed).
  int datum_trabajo_ = 0;

 public:
  // The posted message that carries a map's events to the main thread.
  static constexpr uint32_t Mensaje_Evento = 0x4561;
  // Whether the picture was blended with black by its alpha (then it is
  // drawn as premultiplied alpha).
  bool Alfa_Premezclado = false;

 private:
  class TReceptor;
  struct TBorraReceptor {
    void operator()(TReceptor* r) const;
  };
  int32_t Handle_Eventos();
  void Quita_Receptor();
  bool Pinta_Premezclada(IDC_Senderix& dc, const TRectIG& destino, const TRectIG& origen, const TDibIG& fuente);
  std::mutex cerrojo_receptor_;
  std::unique_ptr<TReceptor, TBorraReceptor> receptor_;
  int32_t handle_eventos_ = 0;
  bool rotacion_pedida_ = false;
  std::optional<double> angulo_rechazado_;
  int64_t limite_rechazo_ = 0;
};

// The colour depth of the screen the maps are drawn for: 32 for the images
// the drawing context paints on; tests set others.
int Profundidad_Color_Pantalla();
void Pon_Profundidad_Color_Pantalla(int bits);

// The configured datum's index (0 without settings).
int Datum_Configurado_Mapas();

// The calibration a map plug-in extracts from a picture (MrSID sheets and
// the plug-ins' own map types), as the text of an IMP definition. The
// plug-in services install it at start-up; without it no picture has one.
using TLectorCalibracionPlugIn = bool (*)(const char* fichero, DString& texto_imp, DString& error);
void Pon_Lector_Calibracion_PlugIn(TLectorCalibracionPlugIn lector);

// What the chart set asks of the document's DEM set when reliefs are shown
// as maps ([Mapa] Dems_as_Maps): the relief subsystem implements it.
class TRelievesComoMapas {
 public:
  virtual ~TRelievesComoMapas() = default;
  // The DEMs that come from maps: emptied, then the relief sub-maps of the
  // display order handed over one by one, then the combined list rebuilt.
  virtual void Vacia_Dems_De_Mapas() = 0;
  virtual void Anyade_Dem_De_Mapa(TMapa* relieve) = 0;
  virtual void Rehace_Lista_Combinada() = 0;
  // The set's own reliefs (not those from maps), in order.
  virtual void Relieves_Propios(std::vector<TMapa*>& lista) = 0;
  // Reliefs of the set that have their DEM, for the loading progress.
  virtual void Relieves_Con_Dem(std::vector<TMapa*>& lista) = 0;
};

// The maps open in a document: in adding order (the last is the current map)
// and in display order (the first is drawn on top; finer maps first). It
// keeps within [Mapa] Num_Max_Mapas and the memory budget by closing the
// oldest maps, answers questions about the maps as a whole, and draws them
// in one pass (Charts_cjto_pintura.cpp).
class TCjtoCharts : public TElementoGPS {
 public:
  explicit TCjtoCharts(TElementoGPS* padre);
  ~TCjtoCharts() override;

  int Num_Mapas() const { return Mapas.Num_Elems(); }
  int Num_Elems() const { return Mapas.Num_Elems(); }
  TMapa& Mapa(int i) { return Mapas.Elem(i); }
  bool Hay_Mapas() const { return Mapas.Num_Elems() > 0; }
  // Something Pinta_Mapas draws: a map, or a relief shown as a map (Dems_as_Maps).
  bool Hay_Pintura() const { return Mapas.Num_Elems() > 0 || Orden.Num_Elems() > 0; }
  // The current map (the last of the adding order), or null.
  TMapa* Primer_Mapa();
  TMapa* Mapa_Actual() { return Primer_Mapa(); }
  // The first of the display order, or null.
  TMapa* Mapa_Superior();
  // Pixels per metre of the current map; 1 with no map.
  double Resolucion_Actual();
  // The finest resolution of the loaded maps; 1 with no map.
  double Resolucion_Maxima();
  // The largest own resolution (image pixels per metre, from each map's
  // calibration) among the maps that give a positive one; 1 when none does.
  double Max_Pixels_Metro();
  // Bytes held by every map.
  int64_t Memoria() const;
  int64_t Memoria_Usada() const { return Memoria(); }
  // The first map whose file name is this one ignoring case, -1 when none.
  int Busca_Fichero(const char* nombre) const;
  TMapa* Busca_Mapa(const char* nombre);

  // Takes an opened map (owned from now on) within the limits and loads its
  // picture: flags & 3 = 1 now, 2 on the map's thread, 0 or 3 not at all.
  bool Anyade_Mapa(TMapa* mapa, int flags, DString& error, bool& falta_fichero, TMonitorProc* monitor);
  bool Anyade_Mapa(TMapa* mapa, DString& error) {
    bool falta = false;
    return Anyade_Mapa(mapa, 0, error, falta, nullptr);
  }
  bool Hace_Sitio(int64_t bytes);
  // Closes the map after the save question; false when refused.
  bool Cierra_Mapa(TMapa* mapa);
  int Cierra_Mapas_Fichero(const char* nombre);
  void Deja_Mapa_Vacio();
  void Pasa_A_Actual(TMapa* mapa);
  // Removes (and deletes) the map without asking; false when it is not in the set.
  bool Quita_Mapa(TMapa* mapa);
  // Every map goes; the last one becomes an empty reference map named by
  // the language text of the virtual map.
  void Cierra_Todos();

  // Display order.
  int Poner_Delante(TMapa* mapa);
  void Enviar_Atras(TMapa* mapa);
  void Rota_Orden();
  void Solo_Transparente(TMapa* mapa);
  void Quita_Transparencias();
  void Marca_Actual();
  void Actualiza_Orden_Dems();

  // Whole-set questions.
  bool Sin_Mapa_Util();
  // A relief with heights (the document's own, or a relief sub-map of a
  // map) reaches into the area: the 3D view has ground there.
  bool Hay_Relieve_3D(const TRectCoord& area);
  // A loaded map that is neither empty nor a relief reaches into the area.
  bool Hay_Mapa_En_Area(const TRectCoord& area);
  bool Hay_Mapa_Vectorial();
  int Num_Mapas_Vectoriales();
  bool Hay_Imagen_Cargada();
  TMapa* Mapa_En_Punto(const TPuntoCoord& c, const TProyeccion* proyeccion);
  uint32_t Color_En_Punto(const TPuntoCoord& c);
  bool Limites_Proyeccion(TRectangulo2D& rect, const TProyeccion& proyeccion);
  void Texto_Mapa_Actual(DString& texto);

  // ---- drawing (Charts_cjto_pintura.cpp)
  void Mapas_A_Pintar(VectorP<TMapa>& lista, double escala);
  int Sitios_Mapas();
  void Pinta_Mapas(IDC_Senderix& dc, bool rellena, bool asincrono, TMonitorProc* monitor, bool pasada_transparente,
                   bool halftone, bool mantiene_params, int tipo, TParamsSubTDib* params);
  // The viewer's call: the moving map not running, half-tone, keep flag.
  void Pinta_Mapas(IDC_Senderix& dc, bool rellena, bool mejor_calidad, bool halftone, bool flag,
                   TMonitorProc* monitor) {
    Pinta_Mapas(dc, rellena, mejor_calidad, monitor, true, halftone, flag, 2, nullptr);
  }
  bool Progreso_Carga(double& porcentaje, DString& texto, double& porcentaje_2, bool& recargable,
                      IDC_Senderix* vista);
  bool Gira_Mapas(double angulo, double& aplicado, bool& ocupado, double& progreso, IDC_Senderix& vista);
  void Prepara_Giro(double angulo, IDC_Senderix& vista);
  bool Imagenes_Grises();
  bool Paleta_Comun(int& bits, int& num, uint32_t paleta[256]);
  void Carga_Mapa_Globo();

  // The address of a coordinate and the reverse, through the maps.
  bool Coords_a_Geocode(const TPuntoCoord& c, DString& direccion);
  bool Busca_Geocode(const char* region, const char* calle, const char* numero, TPuntoCoord& c);
  // The address record of the first vector map under the coordinate.
  bool Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion);
  // The places of every vector map that answer a query, at most `maximo` in
  // all; the next letters of each map are appended to `letras`.
  bool Busca_Lugares(const TGeoCode& consulta, std::vector<TGeoCode>& lugares, int maximo, DString& letras);

  // ---- element operations
  bool Anyade_Limites(TRectCoord& rect) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Mapas() > 0 ? 1 : 0; }
  void Nombre(DString& texto) override { texto = "Charts"; }
  void Vacia() override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override { return id == 829 || id == 832; }
  bool Mueve_Hijo(TElementoGPS* hijo, int posiciones) override;
  int Comandas_Portapapeles() override { return 4; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;

  VectorP<TMapa> Mapas{5, 5, true};
  VectorP<TMapa> Orden{5, 5, false};
  TRelieves* Relieves = nullptr;                   // the document's relief set, not owned
  TRelievesComoMapas* Relieves_Mapas = nullptr;    // its side for Dems_as_Maps, not owned
  std::unique_ptr<TMapa> Mapa_Globo;
  // Given to every map added that has no sink of its own (the viewer).
  TEventosMapa* Eventos_Mapas = nullptr;
  // The document's save question before a modified map closes (true: go
  // on). Without it a modified map is not closed.
  std::function<bool(TElementoGPS*)> Pregunta_Guardar;
  // Called before any map leaves the set, so that workers reading a map
  // (the routing thread) let go of it first.
  std::function<void()> Antes_De_Cerrar;
};
