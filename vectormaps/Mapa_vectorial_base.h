#pragma once
// The base of every vector map (zone map, vector map, fast vector map): what
// a chart asks of the vector data it carries. The optional operations answer
// "nothing here" (false, null, -1), so a chart can ask any map anything; the
// map's own layer set gives the "<Layers>" block of the map definition.
#include <cstdint>
#include <memory>

#include "Capas_polilineas.h"
#include "Geocode.h"
#include "Mapa_vectorial_interfaz.h"
#include "Vectorq.h"

class IDC_3D_Coords;
class IDC_Senderix;
class TCjtoPolilineasCoords;
class TMonitorProc;
class TPolilineaCoords;
class TProyeccion;
class TRedesMapa;
class TAlternativasRuta;
struct TDadesCamiCurt;

// A map's place-name index (the fast maps' and zone maps' own kind derives
// from it); the map owns it.
class TIndiceGeoCodes {
 public:
  virtual ~TIndiceGeoCodes() = default;
};

class TMapaVectorialBase : public TMapaVectorialInterfaz {
 public:
  // tipo: 10 for a zone map, 20 for the vector maps.
  TMapaVectorialBase(TElementoGPS* padre, int tipo);
  ~TMapaVectorialBase() override;

  DString Texto_Cabecera;  // the zone-map header's text, carried for the chart
  bool Flag_Cabecera = false;
  // The datum of the map's coordinates is the interface's Datum (-1 none).
  std::unique_ptr<TIndiceGeoCodes> Indice_GeoCodes;

  // ---- what every map supplies
  virtual void Pinta_Mapa(IDC_Senderix& dc) = 0;
  virtual TCapasPolilineas* Capas_Mapa() = 0;
  virtual const TProyeccion& Proyeccion_Datos() = 0;
  // Estimated memory in bytes.
  virtual int32_t Memoria(bool recalcula) = 0;
  // No polyline at all.
  virtual bool Sin_Datos() = 0;

  // ---- optional, with the answers of a map that has nothing of it
  // The detail-level layers (0 to 9), or null.
  virtual TCapasPolilineas* Niveles_Mapa() { return nullptr; }
  // The vector data can be edited and saved.
  bool Es_Editable() override { return false; }
  // An explicit scale is stored.
  virtual bool Tiene_Escala() { return false; }
  // The address at a coordinate (tolerance in metres; negative: ten times the
  // metres per pixel).
  virtual bool Coords_a_Geocode(const TPuntoCoord& c, double tolerancia, TGeoCode& resultado, int32_t opciones,
                                const TProyeccion* proyeccion, double metros_pixel) {
    return false;
  }
  // The places that answer a query, at most `maximo`.
  virtual bool Geocode_a_Coords(const TGeoCode& consulta, VectorP<TGeoCode>& resultados, void* reservado,
                                int32_t maximo, DString& mensaje) {
    return false;
  }
  // The polyline near a coordinate; every index -1 when none is near.
  virtual void Busca_Polilinea(const TPuntoCoord& c, int& polilinea, int& a, int& b, int& d,
                               const TProyeccion* proyeccion, double tolerancia, double metros_pixel, int flag) {
    polilinea = a = b = d = -1;
  }
  // Relinks polylines to their layers and recomputes the rectangles.
  virtual void Recalcula_Extremos(TMonitorProc* monitor) {}
  virtual bool Admite_Cambio_Datum() { return true; }
  // A number and text reserved by the file; false, untouched, when none.
  virtual bool Numero_Reservado(int32_t& numero, DString& texto) { return false; }
  // Holds a usable routing network.
  virtual bool Tiene_Red() { return false; }
  // Its polylines are drawn in the 3D view.
  virtual bool Visible_3D() { return false; }
  virtual void Pinta_3D(IDC_3D_Coords& dc, int a, int b) {}
  virtual TRedesMapa* Redes() { return nullptr; }
  // The polyline set holding the map's polylines and layers, or null.
  virtual TCjtoPolilineasCoords* Cjto_Polilineas() { return nullptr; }

  // ---- road routing on the map's networks
  // An on-road route for the request: a coarse pass on the main-roads
  // network above 1,000 m, then the fine pass on the detailed network within
  // its corridor. `mapa`: the map asked (false for another).
  bool Calcula_Ruta(TDadesCamiCurt& peticion, TMapaVectorialBase* mapa);
  // The coordinate snapped onto the detailed network within the squared
  // distance (degrees); with alternatives, the roads that leave that point.
  bool Punto_En_Red(const TPuntoCoord& c, double radio2, int flag, TPuntoCoord& punto,
                    TAlternativasRuta* alternativas);

  // ---- the chart's names for what the interface already offers
  bool Carga_Fichero(const char* nombre, DString& error, TMonitorProc* monitor, TPolilineaCoords* poligono,
                     int flag) {
    return Abre_Vectorial(nombre, error, monitor, poligono, flag);
  }
  bool Importa_Fichero(const char* nombre, const TProyeccion& proyeccion, int datum, DString& mensaje,
                       TMonitorProc* monitor, void* reservado) {
    return Carga_Datos(nombre, proyeccion, datum, mensaje, monitor);
  }
  void Asigna_Escala(double escala) { Pon_Escala(escala); }
  void Asigna_Proyeccion(const TProyeccion& proyeccion) { Pon_Proyeccion(proyeccion); }
  bool Contiene_Punto(const TPuntoCoord& c, const TProyeccion* proyeccion) { return Contiene_Coord(c); }

  // ---- the interface, answered through the operations above
  bool Carga_Datos(const char* nombre, const TProyeccion& proyeccion, int datum, DString& error,
                   TMonitorProc* monitor) override {
    return false;
  }
  bool Proyeccion_Vectorial(TProyeccion& proyeccion) override;
  int64_t Memoria_Vectorial() override { return Memoria(false); }
  // The address text of Coords_a_Geocode.
  bool Geocodifica(const TPuntoCoord& c, DString& texto) override;
  bool Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) override;
  bool Busca_Lugares(const TGeoCode& consulta, std::vector<TGeoCode>& lugares, int maximo, DString& letras) override;
  bool Pinta_Vectorial(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                       TParamsSubTDib* params, int tipo) override;
  // The map's layer set as the "<Layers>" block.
  bool Lee_Capas(TFicheroQOR& f, DString& error) override;
  bool Escribe_Capas(TFicheroQOR& f) override;
};

// At start-up: layer sets whose parent is a vector map find its polyline
// set through the map.
void Instala_Mapas_Vectoriales();
