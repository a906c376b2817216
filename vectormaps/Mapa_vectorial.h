#pragma once
// The editable vector map: a zone map that a chart opens from an MPV file or
// from other programs' vector files (DBX, OpenAir TXT, GML, shapefiles with
// their DBF table), lays out its place labels and saves as MPV or as a
// shapefile.
#include <memory>

#include "Red_mapa.h"
#include "Zona_mapa.h"

class TPlugInVectorMapLoader;
class TMapaVectorial;

// A network whose links are the map's own polylines: a link's road id is the
// polyline's index in the map's set.
class TRedMapaMPV : public TRedMapa {
 public:
  TRedMapaMPV(TMapaVectorial* mapa, uint8_t modo) : TRedMapa(modo), mapa_(mapa) {}
  bool Geometria_Enlace(int32_t* id_carretera, float posicion, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                        TPolilineaCoords& salida) override;
  bool Proyecta_En_Enlace(int32_t* id_carretera, const TPuntoCoord& a, const TPuntoCoord& b,
                          const TPuntoCoord& punto, double* mejor2, float* posicion, TPuntoCoord* cercano) override;

 private:
  TPolilineaCoords* Carretera(int32_t id) const;
  TMapaVectorial* mapa_;
};

// The map's pair of networks over its own roads: the detailed network (every
// link usable) and the main-roads one.
class TRedesMapaMPV : public TRedesMapa {
 public:
  explicit TRedesMapaMPV(TMapaVectorial* mapa);
};

class TMapaVectorial : public TZonaMapa {
 public:
  explicit TMapaVectorial(TElementoGPS* padre);
  ~TMapaVectorial() override;

  // Text area over map area of the place labels (0 none).
  double Densidad_Etiquetas = 0;
  // Present only for a map read through a plug-in (kept while the plug-in
  // writes edits at once, or until the map is saved under another name).
  std::unique_ptr<TPlugInVectorMapLoader> Cargador;

  // ---- element and vector-map slots
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor, TPolilineaCoords* poligono,
                      int flag) override;
  bool Carga_Datos(const char* nombre, const TProyeccion& proyeccion, int datum, DString& error,
                   TMonitorProc* monitor) override;
  bool Contiene_Coord(const TPuntoCoord& c) override;
  bool Se_Puede_Grabar_MPV() const override { return true; }
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  // The polylines and both networks.
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  // The zone's estimate plus the networks'.
  int32_t Memoria(bool recalcula) override;
  // With a loader that writes edits at once, changed polylines and layers
  // and deleted polylines go to the plug-in's file.
  int Graba_Hijo(TElementoGPS* hijo) override;
  int Borra_Hijo(TElementoGPS* hijo) override;
  void Marca_Modificado() override;
  // Polylines and polyline sets join the map; tracks, track sections and
  // routes become polylines.
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  // The zone's drawing, then with [Mapa] Draw_Net_Info the networks.
  void Pinta_Mapa(IDC_Senderix& dc) override;
  std::unique_ptr<TRedesMapa> Crea_Redes() override;
  // Builds the detailed network from the map's routable layers (level -1:
  // every polyline) in place, under the network's lock; the place index,
  // which pointed at the old nodes, is dropped. False with `error` set.
  bool Crea_Red(double tolerancia, bool intersecciones, int nivel, TMonitorProc* monitor, DString& error);
  // One pass of a build in one or two levels: network level 1 (the principal
  // network, from the polylines of level 1 and up) or 0 (the detailed one,
  // from every polyline). The network is built aside and takes the old one's
  // place only when complete: a failed or cancelled pass leaves the map as it
  // was. With primera_de_dos the place index is kept for the second pass.
  bool Crea_Red_Nivel(int nivel_red, bool primera_de_dos, double tolerancia, bool intersecciones,
                      TMonitorProc* monitor, DString& error);

  // Lays out the label layer: point polylines of layer 0 with a name go to
  // the "Labels" layer, shown up to a zoom that their density allows.
  void Crea_Etiquetas();
  // The attribute table beside a shapefile: one row per polyline, in order.
  void Lee_DBF(const char* nombre, TMonitorProc* monitor);
  void Vacia_Redes();
  void Fija_Escala_Media() { Escala_Inversa = Calcula_Escala_Derivada(); }
  bool No_Es_SHP() const { return !Fichero.Es_Extension("shp"); }
  // GML feature collections of lines and polygons (read whole on the first
  // look; a later full load finds them read).
  bool Lee_GML(const char* nombre, DString& error, bool primera, TMonitorProc* monitor);
  // The shapes of a shapefile, in file order, as geographic coordinates.
  bool Lee_SHP(const char* nombre, DString& error, TMonitorProc* monitor);

 private:
  // Moves the other set's polylines to the end of the map's.
  void Toma_Polilineas(TCjtoPolilineasCoords& otro);
};

namespace mapa_vectorial {
inline constexpr const char* Error_Extension = "Unknown file extension ";
inline constexpr const char* Error_GML = "Polilines not found in file ";
inline constexpr const char* Error_Grabar_Todo = "Error saving all on a random save map";
inline constexpr const char* Error_Grabar_Polilinea = "Error saving polyline: ";
inline constexpr int Aviso_Grabar_Polilinea = 15001;
inline constexpr int Id_Capa_Etiquetas = 17000;
// Reads a shapefile's shapes into the set (one polyline per shape, null
// shapes skipped; each keeps its record number - 1 in `registros`).
bool Lee_Shapefile(const char* nombre, TCjtoPolilineasCoords& destino, std::vector<int>* registros, DString& error,
                   TMonitorProc* monitor);
}  // namespace mapa_vectorial

// The chart's vector part: fast maps for MPVF, zone maps for ZNA, editable
// vector maps for MPV, DBX, TXT, GML and SHP; null for other names.
TMapaVectorialInterfaz* Crea_Mapa_Vectorial_Editable(const char* nombre, TElementoGPS* padre);
// Copies of the polylines of a vector map file into the set, with that parent.
bool Lee_Lineas_Mapa_Vectorial(const char* fichero, TCjtoPolilineasCoords& destino, TElementoGPS* padre);
// At start-up, after the fast maps: charts open every vector file through
// it; device uploads and landscapes from contour files reach the polylines.
void Instala_Mapas_Vectoriales_Editables();
