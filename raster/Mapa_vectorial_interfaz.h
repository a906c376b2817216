#pragma once
// What a map asks of the vector map it may carry, and how it gets one. Vector
// maps live above raster/: their base class derives from this interface and
// installs the creator at start-up; without a creator a map has no vector
// branch ("Format not supported"). The same file holds the factory of the
// layer kinds that a multi-layer definition names ("HLayer"): tracks,
// waypoints and maps are built in; reliefs and photo folders register their
// own creators from their subsystems.
#include <cstdint>

#include "Dstring.h"
#include "Elemento_gps.h"

class TMonitorProc;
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
  virtual void Prepara_Grabar(TMonitorProc* monitor) {}
  virtual bool Contiene_Coord(const TPuntoCoord& c) { return false; }
  virtual bool Acepta_Cualquier_Datum() const { return false; }
  // Takes the map's projection (after the user or a script changed it).
  virtual void Pon_Proyeccion(const TProyeccion& proyeccion) {}
  // The place name at a coordinate; false when it has none.
  virtual bool Geocodifica(const TPuntoCoord& c, DString& texto) { return false; }
  // A place-name search; 0 when nothing is found.
  virtual int Busca_Geocodigo(const char* peticion) { return 0; }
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
TMapaVectorialInterfaz* Crea_Mapa_Vectorial_Fichero(const char* nombre, TElementoGPS* padre);

// Creates an element of a layer kind (element type) with its parent.
using TCreadorCapa = TElementoGPS* (*)(TElementoGPS* padre);
// Registers (or, with null, removes) the creator of a kind.
void Registra_Creador_Capa(int tipo, TCreadorCapa creador);
// Null when no creator is known for the kind.
TElementoGPS* Crea_Capa(int tipo, TElementoGPS* padre);
