#pragma once
// What a map asks of the vector map it may carry, and how it gets one. Vector
// maps live above raster/: their base class derives from this interface and
// installs the creator at start-up; without a creator a map has no vector
// branch ("Format not supported"). The same file holds the factory of the
// layer kinds that a multi-layer definition names ("HLayer"): tracks,
// waypoints and maps are built in; reliefs and photo folders register their
// own creators from their subsystems.
#include <cstdint>
#include <vector>

#include <vector>

#include "Dstring.h"
#include "Elemento_gps.h"
#include "Geocode.h"

class TCapasPolilineas;
class TMonitorProc;
class TMapa;
class TRectCoord;
class TPolilineaCoords;
class TProyeccion;
class TFicheroQOR;
class IDC_Senderix;
struct TParamsSubTDib;

class TMapaVectorialInterfaz : public TElementoGPS {
 public:
  explicit TMapaVectorialInterfaz(TElementoGPS* padre, int tipo = TIPO_ELEM_MAPA_VECTORIAL)
      : TElementoGPS(tipo, padre) {}

  int32_t Datum = -1;  // -1 none

  // Opens the file (the map's coordinate border polygon is handed over).
  virtual bool Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor,
                              TPolilineaCoords* poligono, int flag) = 0;
  // Loads the data for display in the map's projection and datum.
  virtual bool Carga_Datos(const char* nombre, const TProyeccion& proyeccion, int datum, DString& error,
                           TMonitorProc* monitor) = 0;
  // Metres per pixel of its own, 0 when it has none.
  virtual double Escala() const { return 0; }
  virtual void Pon_Escala(double metros_pixel) {}
  virtual bool Tiene_Escala_Propia() const { return Escala() > 1e-7; }
  virtual bool Proyeccion_Vectorial(TProyeccion& proyeccion) { return false; }
  virtual int64_t Memoria_Vectorial() { return 0; }
  virtual bool Se_Puede_Grabar_MPV() const { return false; }
  // The vector data can be edited and saved.
  virtual bool Es_Editable() { return false; }
  virtual void Prepara_Grabar(TMonitorProc* monitor) {}
  virtual bool Contiene_Coord(const TPuntoCoord& c) { return false; }
  virtual bool Acepta_Cualquier_Datum() const { return false; }
  // Takes the map's projection (after the user or a script changed it).
  virtual void Pon_Proyeccion(const TProyeccion& proyeccion) {}
  // The place name at a coordinate; false when it has none.
  virtual bool Geocodifica(const TPuntoCoord& c, DString& texto) { return false; }
  // A place-name search; 0 when nothing is found.
  virtual int Busca_Geocodigo(const char* peticion) { return 0; }
  // The address record of a coordinate; false when it has none.
  virtual bool Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) { return false; }
  // The places that answer a query (at most `maximo`), the next letters
  // that narrow it appended to `letras`; false when nothing matched.
  virtual bool Busca_Lugares(const TGeoCode& consulta, std::vector<TGeoCode>& lugares, int maximo, DString& letras) {
    return false;
  }
  // Draws the map's vector data into the view (the map's own drawing passes
  // its arguments on); true when something was drawn.
  virtual bool Pinta_Vectorial(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                               TParamsSubTDib* params, int tipo) {
    return false;
  }
  // The "<Layers>" section: read from the line after the tag up to
  // "</Layers>", and written whole.
  virtual bool Lee_Capas(TFicheroQOR& f, DString& error) = 0;
  virtual bool Escribe_Capas(TFicheroQOR& f) = 0;
};

// Creates the vector map object for a file name (the fast one for "mpvf"),
// with the map as parent; null when vector maps are not available.
using TCreadorMapaVectorial = TMapaVectorialInterfaz* (*)(const char* nombre, TElementoGPS* padre);
void Pon_Creador_Mapa_Vectorial(TCreadorMapaVectorial creador);

// Saving a map's vector data as a fast vector map (MPVF) compacts it; the
// vector-map library installs the compactor at start-up.
using TCompactadorVectorial = bool (*)(TMapa& mapa, const char* nombre, DString& error, TMonitorProc* monitor);
void Pon_Compactador_Vectorial(TCompactadorVectorial compactador);
TCompactadorVectorial Compactador_Vectorial();
TMapaVectorialInterfaz* Crea_Mapa_Vectorial_Fichero(const char* nombre, TElementoGPS* padre);
// The memory held by the fast vector maps' shared cell cache (bytes); the
// vector-map library installs it at start-up (none: 0).
using TMemoriaCacheVectorial = int64_t (*)();
void Pon_Memoria_Cache_Vectorial(TMemoriaCacheVectorial funcion);
int64_t Memoria_Cache_Vectorial();

// Creates an element of a layer kind (element type) with its parent.
using TCreadorCapa = TElementoGPS* (*)(TElementoGPS* padre);
// Registers (or, with null, removes) the creator of a kind.
void Registra_Creador_Capa(int tipo, TCreadorCapa creador);
// Null when no creator is known for the kind.
TElementoGPS* Crea_Capa(int tipo, TElementoGPS* padre);

// The level plan of a new fast vector map (MPVF).
// A level of the plan of a new map, finest first.
struct TParamsCreateVectCapa {
  double Escala_Min = 0;  // "Scale Min"
  double Escala_Max = 0;  // "Scale Max"
  int32_t Celdas_X = 1;   // "X cells"
  int32_t Celdas_Y = 1;   // "Y cells"
};

struct TParamsCreateVect {
  std::vector<TParamsCreateVectCapa> Capas;
  DString Fichero;
  int32_t Flag = 1;  // the cell mode of the file
  // The plan for a source of that many points over the rectangle, with the
  // finest resolution (metres per pixel, -1 none) and the source's layers
  // (the vector-map library computes it).
  void Niveles_Por_Defecto(const TRectCoord& rect, int64_t puntos, double resolucion, const TCapasPolilineas* capas);
};


// Builds an MPVF file from a source element (a map carrying vector data, a
// vector map or a polyline set); the vector-map library installs it at
// start-up (none: the conversion fails).
using TCreadorMPVF = bool (*)(TElementoGPS* fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
                              TMonitorProc* monitor);
void Pon_Creador_MPVF(TCreadorMPVF creador);
bool Crea_MPVF_Elemento(TElementoGPS* fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
                        TMonitorProc* monitor);
