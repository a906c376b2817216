#pragma once
// Calibrated raster maps and the document's chart set. So far a map is only
// its calibration: the projection and base rotation it hands to a drawing
// context, the two calibration points and the picture size. A map without a
// picture of its own can be calibrated on a rectangle; the empty reference
// map of a document without maps is such a virtual map, and it counts as
// empty. The chart set keeps the maps in load order (the last one is the
// current map) and answers the extent, membership, resolution and memory of
// the maps it holds. Map pictures are neither read nor drawn yet.
#include <cstdint>

#include "Elemento_gps.h"
#include "Proyeccion.h"
#include "Punt_coords.h"
#include "Rect_coord.h"
#include "Vectorq.h"

class IDC_Senderix;
class TMonitorProc;
class TRelieves;

// One calibration point: its map coordinate and its pixel on the picture.
struct TPuntoCalibracion {
  TPuntoCoord Coordenada;
  double Pixel_X = 0, Pixel_Y = 0;
  vector2D Proyectado{0, 0};  // the coordinate in the map's projection
};

class TMapa : public TElementoGPS {
 public:
  explicit TMapa(TElementoGPS* padre);
  ~TMapa() override;

  // Calibrates the map on the rectangle for a picture of at most ancho x alto
  // pixels that keeps the rectangle's proportions. Without a projection (or
  // with Mercator on a polar rectangle) the map takes Mercator, or geographic
  // when either corner lies more than 8,000,000 m from the equator. A map
  // without sub-maps becomes virtual. False when the rectangle cannot be
  // projected or is degenerate.
  bool Calibra_Rectangulo(const TRectCoord& rect, int ancho, int alto, const TProyeccion* proyeccion);

  // The map's projection for a drawing context; false when it has none.
  bool Proyeccion(TProyeccion& proyeccion) override;
  // Radians the picture is turned against the projection's grid.
  double Rotacion_Base = 0.0;

  // Metres covered by one pixel along the calibration diagonal; 0 when not
  // calibrated.
  double Metros_Pixel() const;
  // Pixels per metre (the inverse); 1 when not calibrated.
  double Resolucion() const;
  // The four corners, clockwise from the top left; false when not calibrated.
  bool Esquinas(TPuntoCoord esquinas[4]) const;
  bool Contiene(const TPuntoCoord& c) const;
  // Bytes held by the picture.
  int64_t Memoria() const { return 0; }

  bool Esta_Vacio() override { return Virtual || !Calibrado; }
  bool Anyade_Limites(TRectCoord& rect) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  void Nombre(DString& texto) override;

  bool Virtual = false;
  bool Calibrado = false;
  int32_t Datum = 0;
  int32_t Ancho = 0, Alto = 0;
  TPuntoCalibracion Calibracion[2];
  TProyeccion Proyeccion_Mapa;
  int32_t Num_Submapas = 0;
  DString Fichero_Imagen;

 private:
  // Projected x, y of a pixel and back, through the two calibration points.
  bool Pixel_a_Coord(double x, double y, TPuntoCoord& c) const;
};

class TCjtoCharts : public TElementoGPS {
 public:
  explicit TCjtoCharts(TElementoGPS* padre);
  ~TCjtoCharts() override;

  int Num_Mapas() const { return Mapas.Num_Elems(); }
  TMapa& Mapa(int i) { return Mapas.Elem(i); }
  bool Hay_Mapas() const { return Mapas.Num_Elems() > 0; }
  // The current map (the last of the load order), or null.
  TMapa* Primer_Mapa();
  // Pixels per metre of the current map; 1 with no map.
  double Resolucion_Actual();
  // The finest resolution of the loaded maps; 1 with no map.
  double Resolucion_Maxima();
  // Bytes held by every map.
  int64_t Memoria() const;
  // The first map whose file name is this one ignoring case, -1 when none.
  int Busca_Fichero(const char* nombre) const;

  // Takes the map (owned from now on); it replaces an empty reference map.
  bool Anyade_Mapa(TMapa* mapa, DString& error);
  // Removes (and deletes) the map; false when it is not in the set.
  bool Quita_Mapa(TMapa* mapa);
  // Every map goes; the last one becomes an empty reference map named by
  // the language text of the virtual map.
  void Cierra_Todos();

  // Paints the maps (no map picture is drawn yet).
  void Pinta_Mapas(IDC_Senderix& dc, bool rellena_vacios, bool mejor_calidad, bool halftone, bool flag,
                   TMonitorProc* monitor);
  // The address of a coordinate; no geocoder is built yet.
  bool Coords_a_Geocode(const TPuntoCoord& c, DString& direccion);
  bool Busca_Geocode(const char* region, const char* calle, const char* numero, TPuntoCoord& c);

  bool Anyade_Limites(TRectCoord& rect) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  // Fields 824 and 838: the memory of the map caches, in megabytes.
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Mapas(); }
  void Nombre(DString& texto) override { texto = "Charts"; }
  void Vacia() override;

  VectorP<TMapa> Mapas{10, 10, true};
  TRelieves* Relieves = nullptr;  // the document's relief set, not owned
};
