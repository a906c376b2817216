#pragma once
// Tdem: the program's elevation grid, a regular raster of elevations in metres
// georeferenced in a map projection and held as a GPS element (type 23). The
// samples are 16-bit signed integers or 32-bit floats, row after row, either in
// one buffer in memory or paged from a zdem file through its tiled container.
//
// Cell (c, r) lies at x = Rect_XY.left + c·Dx, y = R − r·Dy (R the top when Dy > 0,
// the bottom otherwise): positions are those of the samples themselves, no half
// cell anywhere. Lookups by coordinate take the configured datum; the no-data
// elevation is Sin_Datos (-9999 unless a file says otherwise).
//
// The grid takes no lock of its own: callers hold the element lock while a grid
// is read or edited from more than one thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "Dstring.h"
#include "Elemento_gps.h"
#include "Proyeccion.h"
#include "Rect_coord.h"
#include "Rectangulo2d.h"
#include "Vectores.h"
#include "Vectorq.h"

class IDC_Senderix;
class TCjtoPolilineasCoords;
class TDibIG;
class TDibIGformat;
class TFicheroQOR;
class TFiltroDibDem;
class TMapa;
class TMonitorProc;
class TPartePared;
class TPolilineaCoords;
class TQuadProy;
class TRasterUndo;
class TVisorSenderixFormat;
struct TVerticeDegradado;

// The pixels of a paged grid: a 16-bit image with reduced layers (layer 0 the
// full image, layer n halved n times). The zdem container stands behind it.
class TFuentePaginadaDem {
 public:
  virtual ~TFuentePaginadaDem() = default;
  virtual int Ancho() const = 0;
  virtual int Alto() const = 0;
  virtual int Num_Capas() const = 0;
  // The pixel of a layer as stored (in the grid's byte order); the indices are
  // within that layer's own size.
  virtual uint16_t Pixel(int capa, int columna, int fila) = 0;
};

// Writes a zdem container of 16-bit elevations: rows in bands of the tile
// height (top-down files) or a whole buffer, then the reduced levels and
// the extra-data text. The file appears under its name only when Termina
// succeeds; a failure, a cancel or a writer dropped before then leaves an
// older file of that name as it was.
class TEscritorZdem {
 public:
  TEscritorZdem();
  ~TEscritorZdem();
  TEscritorZdem(const TEscritorZdem&) = delete;
  TEscritorZdem& operator=(const TEscritorZdem&) = delete;
  bool Crea(const char* nombre, int columnas, int filas, bool arriba_abajo, DString& error);
  // Rows a band should hold (the container's tile height).
  int Filas_Banda() const;
  // The next n rows of a top-down file, bytes_fila apart in datos.
  bool Anade_Filas(const uint8_t* datos, int64_t bytes_fila, int n, DString& error, TMonitorProc* monitor);
  // Every row at once (either row order).
  bool Graba_Entera(const uint8_t* datos, int64_t bytes_fila, DString& error, TMonitorProc* monitor);
  bool Termina(const char* texto, DString& error, TMonitorProc* monitor);

 private:
  std::unique_ptr<TVisorSenderixFormat> visor_;
  std::unique_ptr<TDibIG> banda_;
  int ancho_ = 0;
  int filas_ = 0;
};

class Tdem : public TElementoGPS {
 public:
  Tdem(TElementoGPS* padre, TElementoGPS* relieve);
  ~Tdem() override;

  // ------------------------------------------------------------ storage
  // Frees the samples and the paged source; sizes 0, one band, Motorola order,
  // elevation range -9999, cell size 5000 m, file datum and grid offsets reset.
  // Sin_Datos is kept.
  void Reinicia();
  // Tam_Datos bytes for Datos; false with "Out of menory creating the DEM
  // memory buffer" when the system refuses.
  bool Reserva_Datos(DString& error);
  int64_t Tamano_Datos() const { return int64_t(Num_Filas) * Bytes_Fila; }
  // An empty 16-bit grid (Intel order) over a projected rectangle; the samples
  // are left for the caller to write (without con_muestras no buffer is
  // allocated: the geometry of a grid written elsewhere row by row).
  bool Crea_Vacia(const TProyeccion& proyeccion, double x_izq, double y_inf, double x_der, double y_sup,
                  double dx, double dy, bool con_muestras = true);
  TRectangulo2D Rectangulo_XY() const { return Rect_XY; }
  bool Es_Paginado() const { return Visor_Paginado != nullptr; }
  // Makes the grid paged over the source (owned); the sample buffer goes.
  void Asigna_Paginado(std::unique_ptr<TFuentePaginadaDem> fuente);

  // ------------------------------------------------------------ cell geometry
  vector2D Celda_a_XY(double columna, double fila) const;
  // Fractional column and row; nothing clamped.
  void XY_a_Celda(const vector2D& p, double& columna, double& fila) const;
  bool Celda_a_Grados(int columna, int fila, TPuntoCoord& c) const;
  // With the cell's elevation at the level as altitude (-1 for a negative level).
  bool Coord_Celda(int columna, int fila, int nivel, TPuntoCoord& c) const;
  bool Celda_a_XYZ(int columna, int fila, vector3D& p) const;
  bool Rango_Celdas(const TRectCoord& rect, bool limita, int& col_min, int& col_max, int& fila_min,
                    int& fila_max) const;
  bool Contiene_Coord(const TPuntoCoord& c, bool margen, bool rechaza_sin_datos) const;
  // The same for a position in the grid's projection.
  bool Contiene_XY(const vector2D& p, bool margen, bool rechaza_sin_datos) const;
  // Rect_XY and Tam_Celda_Metros from Rect_Coord.
  void Calcula_Rectangulo_XY();
  double Pixeles_por_Metro() const { return Tam_Celda_Metros > 0.0001 ? 1.0 / Tam_Celda_Metros : 0; }

  // ------------------------------------------------------------ elevations
  // In memory the indices take the grid offsets and are clamped to the grid; a
  // sample outside the buffer or of another width gives -1, no samples 0.
  double Altura_Celda(int columna, int fila, int nivel) const;
  // Mode 0 bilinear, 1 to 3 on the cell's triangles; the default more than one
  // cell outside the grid and for corners without data.
  double Altura_XY(const vector2D& p, int modo, double defecto, int nivel) const;
  double Altura_Coord(const TPuntoCoord& c, int modo, double defecto) const;
  // The unit normal (x east, y north, z up) from stencil 0 (four neighbours),
  // 1 (six) or 3 (eight).
  vector3D Normal_Celda(int columna, int fila, const TProyeccion* proyeccion, double espaciado_x,
                        double espaciado_y, int plantilla, int paso) const;
  bool Altura_y_Normal(const TPuntoCoord& c, const TProyeccion* proyeccion, vector3D& normal, double& altura,
                       int modo, double espaciado_x, double espaciado_y, double defecto) const;
  // Range of the elevations from -499 to 9999, once (while Altura_Max is not positive).
  void Calcula_Max_Min();
  // The reduced layer a level reads: how often the level halves while at least 2.
  static int Capa_De_Nivel(int nivel);

  // ------------------------------------------------------------ writing cells
  // Truncated toward zero and saturated to 16 bits, in the grid's byte order;
  // ignored outside the buffer or on a grid that is not 16-bit.
  void Asigna_Altura(int columna, int fila, double altura);
  // The sample as it is, in the machine's order; false outside the buffer.
  bool Asigna_Muestra(int columna, int fila, int16_t muestra);
  // The 16-bit sample of the cell Asigna_Altura writes, as a value; false
  // where Asigna_Altura would write nothing.
  bool Lee_Muestra(int columna, int fila, int16_t& muestra) const;

  // Fills the cells below the threshold (holes) from the nearest valid cells
  // of their row and column, by inverse distance; with a rectangle only its
  // cells. False with "This dem cannot bee fixed." for a grid without samples
  // in memory or of another sample width, false when cancelled (the cells
  // filled so far stay) or when the rectangle cannot be projected.
  bool Arregla_Agujeros(TMonitorProc* monitor, double umbral, DString& error, const TRectCoord* rect);

  // ------------------------------------------------------------ profiles and edits
  // The profile from A towards B (B itself left out) appended to the polyline:
  // a point every step (the cell size at least), those without data dropped;
  // with sobre_linea no point lies below the straight line between the two
  // altitudes. Perfil_Coords takes coordinates, Perfil_XY projected points.
  void Perfil_Coords(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea, double paso_minimo,
                     bool sobre_linea);
  void Perfil_XY(const vector3D& a, const vector3D& b, TPolilineaCoords& polilinea, bool a_grados,
                 double paso_minimo, bool sobre_linea);
  // Every point's altitude from the grid (-1 where it has none).
  void Asigna_Alturas_Polilinea(TPolilineaCoords& polilinea, int modo);
  // The cells of a rectangle into a 16-bit grid, every n-th cell when there
  // are more than maximo (when positive).
  bool Extrae_Zona(const TRectCoord& rect, Tdem& destino, int64_t maximo, TMonitorProc* monitor, DString& error);
  // Moves the grid by metres east and north.
  void Desplaza(const vector2D& desplazamiento);
  // Every cell inside the ellipse inscribed in the rectangle takes the
  // elevation; with a record, each cell's sample before the change is
  // recorded in it first (16-bit grids in memory, the only ones written).
  void Modifica_Elipse(const TRectCoord& rect, double altura, TRasterUndo* registro = nullptr);

  // ------------------------------------------------------------ datum
  // Rect_Coord from the file's corners, moved from the file's datum to the configured one.
  void Aplica_Datum();

  // ------------------------------------------------------------ files
  // The read dispatcher: BIL with its HDR (and .tar.gz of it), GeoTIFF, the
  // fixed text grid, grids of map plug-ins, SRTM .hgt tiles and zdem files;
  // without samples only the header, projection and corners.
  bool Lee2(const char* nombre, DString& error, bool con_muestras, TMonitorProc* monitor);
  bool Lee_Cabecera(const char* nombre, DString& error) { return Lee2(nombre, error, false, nullptr); }
  bool Interpreta_Hdr(TFicheroQOR& f, DString& error);
  bool Interpreta_Prj(TFicheroQOR& f, DString& error);
  bool Escribe_Hdr(TFicheroQOR& f, DString& error);
  bool Graba_Hdr(DString& error);
  bool Graba_Prj(DString& error);
  // Into the grid's own file when it is a .BIL or .HGT, else <name>.DEM.
  bool Graba_Bil(DString& error, TMonitorProc* monitor);
  bool Graba_Zdem(DString& error, TMonitorProc* monitor);
  // The extra-data text of a zdem: header, "\r\n|\r\n", projection text.
  bool Texto_Zdem(DString& texto, DString& error);
  // Reads a zdem's extra-data text for an image of ancho × alto pixels: the
  // header must describe exactly that image.
  bool Interpreta_Texto_Zdem(const char* texto, int ancho, int alto, DString& error);

  // The DEM import: a BIL grid whose projection file may be missing, or an
  // Arc/Info ASCII grid. Without a projection of its own and without one given
  // (with its datum), only the header is read and necesita_proyeccion is set:
  // the caller asks for one and calls again.
  bool Importa(const char* nombre, bool& necesita_proyeccion, DString& error, const TProyeccion* proyeccion,
               int datum, TMonitorProc* monitor);
  bool Lee_Grid_Ascii(const char* nombre, bool& necesita_proyeccion, DString& error, const TProyeccion* proyeccion,
                      int datum, TMonitorProc* monitor);
  // The numbered point list into the grid's own file, in the export projection and datum.
  bool Graba_Txt(DString& error, TMonitorProc* monitor);
  // The grid's record in the map index: sizes, cell sizes, corners, projection
  // and datum; reading it gives a grid header without samples.
  bool Graba_Cabecera_Binaria(TFicheroQOR& f);
  bool Lee_Cabecera_Binaria(TFicheroQOR& f);

  // ------------------------------------------------------------ colouring and 2D drawing
  // The relief map: created (a plain map, unless the grid has a relief) and
  // calibrated for a paged grid or an in-memory one of fewer bytes than
  // [DEM] DEM_Max_Size_Filtering; a 16-bit grid in memory gets its picture
  // with the DEM colour filter attached. Nothing when the grid already has a
  // relief map, unless rehace.
  void Crea_Colores_Hipsometricos(bool rehace, TMonitorProc* monitor);
  // The map's projection, size and three calibration points on the cells at
  // a tenth and nine tenths of the grid, in the configured datum.
  // False when the grid gives no calibration (a single row or column).
  bool Calibra_Mapa(TMapa& mapa) const;
  // The three calibration points of Calibra_Mapa (pixel and coordinate).
  bool Puntos_Calibracion(TPuntoCoord coords[3], int pixeles[3][2]) const;
  void Quita_Filtro();
  // The relief map's picture pointer drops the grid's picture (the map part
  // draws it but never owns it).
  void Desenlaza_Imagen();
  // Into the map view: through the relief map when it has a picture, else as
  // lit colour triangles of about 20 pixels (40 when calidad > 1).
  void Pinta(IDC_Senderix& dc, int calidad);
  // The cell step and the cell rectangle Pinta's triangles take for the view;
  // false when nothing would be drawn.
  bool Paso_Triangulos(IDC_Senderix& dc, int calidad, int& paso, int& col_min, int& fila_min, int& col_max,
                       int& fila_max) const;
  // Pinta's triangles: the vertices (device pixel, lit colour) and three
  // vertex indices per triangle; false when nothing would be drawn.
  bool Triangulos(IDC_Senderix& dc, int calidad, std::vector<TVerticeDegradado>& vertices,
                  std::vector<uint32_t>& mallas) const;
  void Pinta_Recuadro(IDC_Senderix& dc);
  // A lit hypsometric picture of the whole grid, one pixel a cell, in a
  // default height scale of its own; null when cancelled.
  std::unique_ptr<TDibIGformat> Crea_Imagen_Sombreada(TMonitorProc* monitor);

  // ------------------------------------------------------------ 3D blocks
  // The cells inside the rectangle as projected quads (into quads, which
  // owns them) closed by wall panels along the area's outer border (into
  // paredes). One block a cell, or with subdivide blocks of several cells
  // near num_bloques of them. False when the rectangle gives no cells or the
  // memory runs out; what was appended stays.
  bool Crea_Quads(VectorP<TQuadProy>& quads, const TRectCoord& rect, VectorP<TPartePared>& paredes,
                  const TProyeccion& proyeccion, int valor, bool subdivide, int num_bloques);
  // One wall for each border side of the quad (first row: corners 2-3, last
  // row 0-1, first column 1-2, last column 0-3).
  void Crea_Paredes_Quad(const TQuadProy& quad, bool primera_fila, bool ultima_fila, bool primera_columna,
                         bool ultima_columna, VectorP<TPartePared>& paredes);

  // ------------------------------------------------------------ contours
  // Contour lines every intervalo metres into the set (see Curvas_nivel.h).
  int Genera_Curvas_Nivel(TCjtoPolilineasCoords& destino, double intervalo, DString& error,
                          TMonitorProc* monitor) const;

  static bool Menor_Nombre(const Tdem* a, const Tdem* b);
  static bool Igual_Nombre(const Tdem* a, const Tdem* b);

  // ------------------------------------------------------------ element slots
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Anyade_Limites_Proyeccion(TLimitesProyeccion& limites) override;

  // ------------------------------------------------------------ fields
  int64_t Tam_Datos = 0;    // bytes of the sample buffer; 0 for a paged grid
  int32_t Bytes_Muestra = 0;
  int32_t Num_Filas = 0;
  int32_t Num_Columnas = 0;
  int64_t Bytes_Fila = 0;
  TProyeccion Proyeccion;
  vector2D Esquina_Sup_Izq{0, 0};
  vector2D Esquina_Inf_Der{0, 0};
  TRectCoord Rect_Coord;          // configured datum, normalised
  TRectCoord Rect_Coord_Fichero;  // the file's datum, in the grid projection
  TRectangulo2D Rect_XY{0, 0, 0, 0};
  double Dx = 1;
  double Dy = 1;
  int32_t Num_Bandas = 1;
  uint8_t Orden_Intel = 0;  // 1 least significant byte first
  int32_t Altura_Max = -9999;
  int32_t Altura_Min = -9999;
  double Tam_Celda_Metros = 5000.0;
  int32_t Indice_Datum = -1;
  int32_t Sin_Datos = -9999;
  int32_t Offset_Grid_X = 0;
  int32_t Offset_Grid_Y = 0;
  TElementoGPS* Relieve = nullptr;  // not owned
  uint8_t* Datos = nullptr;
  std::unique_ptr<TFuentePaginadaDem> Visor_Paginado;
  std::unique_ptr<TFiltroDibDem> Filtro;
  // The relief map's picture, the 16-bit samples coloured by Filtro; the
  // grid keeps it and lends it to its relief map's picture pointer.
  std::unique_ptr<TDibIG> Imagen_Relieve;

 private:
  void Libera_Datos();
  double Altura_Paginada(int columna, int fila, int nivel) const;
  bool Lee_Hdr(DString& error);
  bool Lee_Blw();
  bool Lee_Prj(DString& error);
  bool Valida_Esquinas(DString& error);
  void Lee_Ext();
  bool Lee_Datos_Bil(DString& error, TMonitorProc* monitor);
  bool Descomprime_Tar_Gz(DString& error);
  bool Lee_Hgt(DString& error, bool con_muestras, TMonitorProc* monitor);
  bool Lee_Zdem(DString& error, bool con_muestras, TMonitorProc* monitor);
  bool Lee_Dat(DString& error);
  bool Lee_Usgs(DString& error);
  bool Lee_GeoTiff(DString& error, bool con_muestras, TMonitorProc* monitor);
  bool Lee_PlugIn(DString& error, bool con_muestras, TMonitorProc* monitor);
  // The corners of the header into Esquina_Inf_Der and Rect_Coord_Fichero.
  void Deriva_Cabecera(double ulx, double uly);
  bool Esquina_XY(const TPuntoCoordProy& esquina, vector2D& xy) const;

  int64_t reservado_ = 0;  // bytes behind Datos
  std::unique_ptr<TMapa> mapa_propio_;  // the relief map made here, when Relieve is it
};

// The stencil-0 normal of Tdem::Normal_Celda from the four differences to the
// neighbours above, below, right and left (each normalised here).
vector3D Normal_Cuatro_Vecinos(vector3D arriba, vector3D abajo, vector3D dcha, vector3D izq);

// Swaps the two bytes of a 16-bit value in place.
inline void Invierte_Bytes_16(void* p) {
  uint8_t* b = static_cast<uint8_t*>(p);
  uint8_t t = b[0];
  b[0] = b[1];
  b[1] = t;
}
