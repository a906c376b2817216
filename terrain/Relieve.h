#pragma once
// Reliefs and the document's relief set (the DEM set).
//
// A relief is a calibrated raster map that holds one elevation model: a grid
// (Tdem) read from an elevation file, or a triangulated landscape (Ttin) read
// from a 3DR file or made from lines. The grid writes its coloured picture
// and its calibration into the relief's map part, so the relief draws and
// stands among the maps like any other raster map.
//
// The set keeps every relief the user opened (owned, ordered by cell size),
// the relief maps found inside the chart set's maps (not owned) and the two
// joined; which of them the rest of the program sees depends on [Mapa]
// Dems_as_Maps, read at every access. It answers the elevation questions over
// all reliefs at once and joins grids into one file.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Charts.h"
#include "Elemento_gps.h"
#include "Servicios_coordenadas.h"
#include "Vectorq.h"

class IDC_Senderix;
class TDibujoVectorial;
class TMonitorProc;
class TPartePared;
class TPolilineaCoords;
class TProyeccion;
class TQuadProy;
class Tdem;
class Ttin;

class TRelieve : public TMapa {
 public:
  explicit TRelieve(TElementoGPS* padre);
  ~TRelieve() override;

  Tdem* dem = nullptr;  // owned
  Ttin* tin = nullptr;  // owned

  bool Tiene_Dem() const { return dem != nullptr; }
  // Reads a grid file into a new grid (the previous one goes); the grid stays
  // attached when the read fails.
  bool Abre_DEM(const char* nombre, DString& error, TMonitorProc* monitor);

  // ---- elevations (the grid's, else the landscape's)
  double Altura_Coord(const TPuntoCoord& c, double defecto) const;
  bool Contiene_Coord(const TPuntoCoord& c, bool margen, bool rechaza_sin_datos);
  bool Extrae_Zona(const TRectCoord& rect, Tdem& destino, int64_t maximo, TMonitorProc* monitor, DString& error);
  void Perfil_Coords(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea, double paso_minimo,
                     bool sobre_linea);
  void Asigna_Alturas_Polilinea(TPolilineaCoords& polilinea, int modo);
  int64_t Tamano_Datos() const;
  // A grid cell's elevation before and after a line was applied.
  struct TCambioCelda {
    int Columna, Fila;
    double Antes, Despues;
  };
  // The cells the line crosses, clipped to the grid, take the line's
  // altitude there (interpolated along each segment, every half cell; the
  // first value a cell gets stays). Only computed, so that any thread may
  // run it while the view paints; false without a 16-bit grid in memory or
  // when the monitor stops it.
  bool Cambios_Con_Linea(const TPolilineaCoords& linea, TMonitorProc* monitor,
                         std::vector<TCambioCelda>& cambios) const;
  // Writes the new elevations, or with deshace the old ones back.
  void Aplica_Cambios(const std::vector<TCambioCelda>& cambios, bool deshace);
  // Both at once; false as Cambios_Con_Linea.
  bool Modifica_Con_Linea(const TPolilineaCoords& linea, TMonitorProc* monitor);
  // The part of the grid inside the rectangle, reduced into destino to at
  // most num_bloques cells, as one projected quad per cell with the walls of
  // the outer border (quads and walls owned by the lists).
  bool Crea_Quads(VectorP<TQuadProy>& quads, const TRectCoord& rect, VectorP<TPartePared>& paredes,
                  const TProyeccion& proyeccion, int valor, Tdem& destino, int num_bloques);

  // ---- the landscape
  bool TIN_Editable();
  bool TIN_Desactualizado();
  bool Lee_Lineas_Vectorial(void* ignorado, const char* fichero);
  void Anyade_Curvas(TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum, TMonitorProc* monitor);
  bool Copia_Linea_Seleccionada(TRelieve& destino);

  // ---- the 2D view (nothing while hidden)
  void Pinta_DEM(IDC_Senderix& dc, int calidad);
  void Pinta_Lineas(IDC_Senderix& dc);

  // ---- conversions
  // The landscape's line points become a new grid of the cell size (in the
  // projection's units): each cell the inverse-distance mean of its three
  // nearest points within ten cells, holes filled after. False on cancel or
  // with fewer than two points; the relief holds the grid from the
  // interpolation on.
  bool Lineas_a_DEM(double celda, const TProyeccion& proyeccion, TMonitorProc* monitor, DString& error,
                    bool conserva_ceros);

  // ---- edits
  // Every cell whose position lies inside the polygon takes elevation 0.
  void Aplana_Poligono(const TPolilineaCoords& poligono, TMonitorProc* monitor);

  // ---- element and map operations
  void Pinta(IDC_Senderix& dc, int flags, int indice) override;
  void Texto_Info(DString& texto, int indice) override;
  void Nombre(DString& texto) override;
  void Vacia() override;
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Esta_Vacio() override;
  TStringNomFitx Nombre_Fichero_Grabar() override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Icono(int& indice, DString& fichero) override;
  bool Se_Puede_Grabar() override;
  // Whether saving it under its own name can work: a new relief asks for a
  // name; one read from a file is written back only in a format this
  // program writes (a landscape as 3DR, a grid as HDR or ZDEM).
  bool Se_Guarda_En_Su_Fichero();
  bool Es_Formato_Exportacion(const char* nombre) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Tiene_Casilla_Visible() override { return true; }
  void Marca_Modificado() override;
  bool Esta_Modificado() override;
  int Admite_Arrastre() override { return 0; }
  int Comandas_Portapapeles() override { return 15; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  bool Carga(int flags, DString& error, bool& falta_fichero, bool fondo, TMonitorProc* monitor) override;
};

class TRelieves : public TElementoGPS, public TRelievesAltitud, public TRelievesComoMapas {
 public:
  TRelieves();
  ~TRelieves() override;

  VectorP<TRelieve> Relieves{10, 10, true};         // owned, ordered by cell size
  VectorP<TRelieve> Relieves_Mapas{10, 10, false};  // relief maps inside the chart set's maps
  VectorP<TRelieve> Relieves_Total{10, 10, false};  // the two above joined

  // The list the rest of the program sees: the joined one while [Mapa]
  // Dems_as_Maps is set, else the owned one.
  VectorP<TRelieve>& Activa();
  const VectorP<TRelieve>& Activa() const;

  // ---- the active list
  int Num_Relieves() const { return Activa().Num_Elems(); }
  int Primer_Indice() const { return 0; }
  bool Existe_Relieve(int i) const { return Activa().Existe(i); }
  TRelieve& Relieve(int i) { return Activa().Elem(i); }
  const TRelieve& Relieve_Const(int i) const { return Activa().Elem_Const(i); }
  bool Hay_Relieves() const { return Num_Relieves() > 0; }
  // Ignoring case; null when absent.
  TRelieve* Busca_Relieve(const char* fichero);
  bool Todos_Son_DEM() const;
  int64_t Tamano_Datos() const;
  // The smallest cell size in metres among the grids; -1 without any.
  double Resolucion_Minima() const;

  // ---- changing the set
  bool Anyade_Relieve(TRelieve* relieve, int indice);
  bool Anyade_Relieve_Lineas(void* ignorado, const char* fichero);
  // Deletes the relief of the owned list; false when the set does not own it.
  bool Quita_Relieve(TRelieve* relieve);
  void Ordena_Por_Resolucion();
  void Rehace_Lista_Total();
  void Quita_Filtros();
  // Colours every grid's picture again from the current colour scale and
  // relief settings (steps, shading, contours), so that it draws anew.
  void Refresca_Relieves();

  // ---- questions about a point
  // The finest relief covering the point; -1 when none.
  int Indice_Relieve_Coord(const TPuntoCoord& c, bool incluye_ocultos);
  // The same, with the point projected for the chosen grid.
  int Indice_Relieve_XY(const TPuntoCoord& c, bool incluye_ocultos, vector2D& xy);
  double Altura_Coord(const TPuntoCoord& c, double defecto);
  void Perfil_Coords(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea, double paso_minimo,
                     bool sobre_linea);
  void Asigna_Alturas_Polilinea(TPolilineaCoords& polilinea, int modo);
  // Where the ray from origen through segundo (projected x, y and metres)
  // meets the ground.
  bool Interseccion_Rayo(const vector3D& origen, const vector3D& segundo, const TProyeccion& proyeccion,
                         TPuntoCoord& coord);

  // ---- joining the owned grids into one file (by extension: zdem paged, else a grid file)
  bool Une_DEMS(const char* nombre, DString& error, TMonitorProc* monitor);

  // ---- element operations
  void Vacia() override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Relieves.Num_Elems(); }
  bool Tiene_Hijos() { return Relieves.Num_Elems() > 0; }
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  int Comandas_Portapapeles() override { return 4; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;

  // ---- the coordinate frames' elevation
  double Altitud(const TPuntoCoord& c, double sin_datos) const override;

  // ---- the chart set's side while reliefs show as maps
  void Vacia_Dems_De_Mapas() override;
  void Anyade_Dem_De_Mapa(TMapa* relieve) override;
  void Rehace_Lista_Combinada() override { Rehace_Lista_Total(); }
  void Relieves_Propios(std::vector<TMapa*>& lista) override;
  void Relieves_Con_Dem(std::vector<TMapa*>& lista) override;

 private:
  // The grids' projections by group of equal projections (rebuilt with the
  // joined list): grids of one group share a point's projected position.
  std::unordered_map<const TProyeccion*, int> grupos_;
};

// [Mapa] Dems_as_Maps (true without settings).
bool Dems_Como_Mapas_Relieves();
