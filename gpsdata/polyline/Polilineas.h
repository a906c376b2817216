#pragma once
// The coordinate polyline: a line or area of geographic vertices (contours,
// vector-map lines and areas, zone outlines, route legs, user lines, single
// point symbols), with its rings, style, the cache of its vertices projected
// to a plane, its measures and searches, and its binary record.
//
// Vertices live in one contiguous block (polylines reach millions of them);
// the projected points and cumulative distances are contiguous too.
#include <cstdint>
#include <memory>
#include <vector>

#include "Attr_lineas.h"
#include "Datos_dbf.h"
#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Rect_coord.h"
#include "Vectores.h"
#include "Vectorq.h"

class IDC;
class IDCcoord;
class TCapaPolilineas;
class TDatum;
class TRegionIG;
class IDC_3D_Coords;
class TFicheroQOR;
class TIndiceSegmentos;
class TPolilinea3D;
class TProyeccionVirtual;
class Tgpc_polygon;

// Kinds (Tipo_Polilinea).
enum : int8_t {
  POLIL_NIVEL = 0,
  POLIL_ARISTA = 1,
  POLIL_RIO = 2,
  POLIL_AREA = 3,
  POLIL_PK = 4,
  POLIL_POLIGTRANGS = 5,
  POLIL_LINEA_CERRADA = 6,
  POLIL_DIBUJO_7 = 7,
  POLIL_VECTOR_AUX = 8,
  POLIL_PUNTO = 9,
};

// Meaning of a vertex's auxiliary value: a kilometre point (float km, -1 none).
constexpr uint8_t AUX_PK = 2;

// Flags of Busca_Punto_Cercano.
enum : int {
  BUSCA_VERTICES = 1,
  BUSCA_SEGMENTOS = 2,
  BUSCA_COORD = 4,
  BUSCA_DISTANCIA = 8,
  BUSCA_SEGMENTOS_SI_NO_VERTICE = 16,
};

namespace polilineas {
// Plane length in degrees (a non-metric projection) to metres: 6 300 000 m x pi / 180.
inline constexpr double Grados_A_Metros = 109955.74287564277;
// Metres to degrees for search tolerances: 180 / (6 500 000 m x pi).
inline constexpr double Metros_A_Grados = 8.814735309704973e-6;
inline constexpr const char* Error_Version_Stream = "Error in version in TPolilineaCoords::LeeStream";
// The version the stream writes, and the only ones it reads.
inline constexpr int32_t Version_Stream = 22;
// Finds the file of a symbol named in a record (a path, or a name in the
// symbols folder); installed by the drawing layer. Without one, or when it
// answers false, the symbol stays unset.
using Resolutor_Simbolo = bool (*)(const char* nombre, DString& fichero);
void Pon_Resolutor_Simbolo(Resolutor_Simbolo f);
// Direction arrows along a drawn line and its name where segments are long
// enough (the vector-map renderer's service, installed by that layer). The
// default draws arrow heads at the middle of long segments and the name along
// the first segment over 70 pixels.
using Pintor_Flechas_Nombre = void (*)(IDC& dc, const TPointIG* puntos, int n, int ancho, double pixeles_segmento,
                                        TColorIG color, bool flechas, const char* nombre);
void Pon_Pintor_Flechas_Nombre(Pintor_Flechas_Nombre f);
}  // namespace polilineas

class TPolilineaCoords : public TElementoGPS {
 public:
  explicit TPolilineaCoords(TElementoGPS* padre);
  ~TPolilineaCoords() override;

  // ---- data
  VectorQ<TPuntoCoord> Puntos;
  int8_t Tipo_Polilinea = 0;
  int32_t Num_Capa = 0;
  // The layer whose style fills in what the polyline's own leaves unset
  // (not owned; linked by the set).
  TCapaPolilineas* Capa = nullptr;
  uint8_t Subtipo = 255;
  uint8_t Con_Flecha = 0;
  // The shapefile row this polyline came from (its table lives in the set).
  std::unique_ptr<TRegistroAtributos> Datos_DBF;
  std::unique_ptr<std::vector<int>> Partes;  // counts of the rings; null = one part
  std::unique_ptr<TAttrFont> Fuente;
  std::unique_ptr<TAttrLines> Atributos;
  uint8_t Tipo_Dato_Aux = 0;
  TRectCoordf Limites;
  uint8_t Fallo_Proyeccion = 0;
  std::vector<vector2D> Puntos_Proy;
  std::unique_ptr<std::vector<float>> Distancias;
  float Longitud = 0;

  int Num_Puntos() const { return Puntos.Num_Elems(); }
  TPuntoCoord& Punto(int i) { return Puntos.Elem(i); }
  const TPuntoCoord& Punto(int i) const { return Puntos.Elem_Const(i); }
  // Appends a copy; the block grows by doubling so the vertices stay contiguous.
  void Anyade_Punto(const TPuntoCoord& c) {
    const TPuntoCoord copia = c;  // c may be a vertex of the block about to grow
    if (Puntos.Es_Contiguo() && Puntos.Num_Elems() >= Puntos.Capacidad())
      Puntos.Reserva(Puntos.Capacidad() < 16 ? 16 : Puntos.Capacidad() * 2, true);
    Puntos.Nuevo_Elem() = copia;
  }
  // The generation of the projection the cache was computed with (0 none).
  uint64_t Generacion_Calculo() const { return generacion_calculo_; }

  // The kind's name (areas and kilometre-point lines from the language file).
  static const char* Nombre_Tipo(int tipo);
  void Crea_Atributos();

  // ---- copying
  void Copia_Atributos(const TPolilineaCoords& o);
  void Copia_Rango(const TPolilineaCoords& o, int primero, int ultimo);
  void Copia(const TPolilineaCoords& o) { Copia_Rango(o, -1, -1); }
  void Divide(int indice, TPolilineaCoords& otra);
  void Anade_Puntos(const TPolilineaCoords& o);
  // Copies of the other's vertices, each at the index it has there.
  void Inserta_Puntos(const TPolilineaCoords& o);
  // The vertices become the inverse projection of plane points (x, y; z the
  // altitude); false when one cannot be converted (it is left out).
  bool Puntos_De_Plano(const TPolilinea3D& plano, const TProyeccionVirtual* p);

  // ---- structure and bounds
  void Calcula_Partes();
  bool Es_Fin_Parte(int indice) const;
  bool Limite_Parte(int indice, int& otro) const;
  void Calcula_Limites();
  void Invierte();
  double Altitud_Nivel() const;
  // Contours: appends the level in the user's altitude unit and the unit.
  bool Texto_Nivel(DString& texto) const;
  void Asigna_Altitudes(float altitud, float superior);
  void Activa_PK(int modo);
  // Estimated bytes held.
  int64_t Memoria() const;
  // Moves every vertex by (easting, northing, altitude) metres in its own
  // UTM zone; false when some vertex could not be moved.
  bool Desplaza_UTM(const vector3D& desplazamiento);

  // ---- element operations
  void Texto_Info(DString& texto, int indice) override;
  void Nombre(DString& texto) override;
  void Vacia() override;
  int Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) override;
  int LeeStream(TFicheroQOR& f, const char* formato, DString& error) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  void Marca_Modificado() override;
  int Comandas_Portapapeles() override { return 7; }
  bool Busca_Vertice_Pantalla(const TPointIG& punto, IDC_Senderix& dc, int& indice) override;

  // ---- data fields and style defaults (Polilineas_campos.cpp)
  // The style fields kept in the own attribute record.
  static bool Necesita_Atributos(int id);
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Es_Campo_Editable(int id) override;
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;
  // Colours, symbol, name, layer and direction from the shapefile row.
  void Atributos_De_DBF();
  bool Admite_Predeterminar() override { return true; }
  // The own fill style and colours become those of new zones.
  void Predetermina() override;

  // ---- drawing (Polilineas_dibujo.cpp)
  // Flags bit 0: being edited, bit 1: selected; seleccionado the edited vertex.
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  // modo 0 normal, 1 edited, 2 selected, 23 edited with focus; a..b the
  // highlighted vertices; capa null: the layer's own; comprobar false when the
  // caller has tested the scale and projected already.
  void Pinta_Ex(IDCcoord& dc, int modo, int a, int b, const TAttrLines* capa, bool comprobar);
  void Pinta_Relleno(IDCcoord& dc, const TAttrLines* capa, int modo);
  static void Rellena_Poligono(IDC& dc, const TPointIG* puntos, int n, double opacidad,
                               const std::vector<int>* partes, TColorIG color_linea, int ancho, int estilo);
  // One vertex mark of the editor (tipo 1 small, 2 highlighted); nothing
  // within 7 pixels of `anterior`, which becomes the vertex's point.
  void Pinta_Vertice(IDCcoord& dc, int vertice, int tipo, bool con_altitud, TPointIG& anterior);
  bool Es_Visible_Escala(const IDCcoord& dc) const;
  void Region(IDCcoord& dc, TRegionIG& region);
  // The rubber band while vertex a is dragged to the pixel.
  using TElementoGPS::Punto_Pantalla;
  void Punto_Pantalla(IDCcoord& dc, const TPointIG& p, int a);
  // In the 3D view, only with own attributes: a line strip at the vertices'
  // altitudes in the line colour, or, for an area with an upper altitude, its
  // roof (any outline, filled by triangle strips) and its walls lit in the
  // fill colour.
  void Pinta_3D(IDC_3D_Coords& dc);
  void Vertices_En_Rect(const TRectIG& r, int& primero, int& ultimo, IDCcoord& dc);

  // ---- geometry and searches
  // Fills the projection cache; plain: x, y are longitude and latitude.
  bool Proyecta(const TProyeccionVirtual* p, bool plano = false);
  void Calcula_Longitud();
  // Douglas-Peucker on each ring in the plane of the projection (see the
  // polyline set's Simplifica); the number of vertices removed, -1 when the
  // polyline cannot be projected (it is left as it was).
  int Simplifica(double tolerancia, const TProyeccionVirtual* p);
  void Calcula_Distancias(const TProyeccionVirtual* p);
  double Distancia_Entre(int i, int j) const;
  // Signed area of the projected outline (square plane units of the cache's
  // projection); with a projection, projects with it first.
  double Area(const TProyeccionVirtual* p = nullptr);
  bool Contiene(const TPuntoCoord& c, const TProyeccionVirtual* p);
  bool Busca_Punto_Cercano(const TPuntoCoord& c, int& a, int& b, int& segmento, double tolerancia,
                           TPuntoCoord* out, double* distancia, const TProyeccionVirtual* p, int flags);
  bool Busca_Punto_Cercano_XY(const vector2D& q, int& a, int& b, int& segmento, double tol2, TPuntoCoord* out,
                              double* distancia, const TProyeccionVirtual* p, int flags);
  // Plane distance from q to the polyline (rings not joined), with the segment
  // or vertex index and the foot; negative when there is nothing.
  double Distancia_Plano(const vector2D& q, const TProyeccionVirtual* p, int& segmento, vector2D* pie);
  // The foot of the nearest point of the polyline in the plane.
  bool Proyecta_Punto(const TPuntoCoord& c, int& segmento, const TProyeccionVirtual* p, TPuntoCoord* out);
  // The projected vertices with their altitudes, leaving out vertices within
  // the spacing of the previous one; closed kinds end with vertex 0 again.
  void A_Polilinea3D(TPolilinea3D& out, const TProyeccionVirtual* p, double espaciado);
  // A vertex within 10 pixels (a = b = index, a = -1 for vertex 0) or the line
  // within 4 pixels (a = b = -1 and the segment).
  bool Busca_Vertice_Pixel(const TPointIG& q, int& a, int& b, IDCcoord& dc, int& segmento);
  bool Punto_A_Distancia(double km, TPuntoCoord& out) const;
  // Kilometre-point lines: the last kilometre mark at or before the vertex
  // and the distance from it.
  int Info_PK(int vertice, double& km, double& distancia) const;
  bool Texto_PK(int vertice, DString& titulo, DString& texto) const;
  bool Asigna_PK(int vertice, const char* texto);
  double Rumbo_Extremo(bool desde_final, double longitud) const;

  // ---- shape editing (Polilineas_forma.cpp). The projection given is the
  // one the view computes with; the cache is projected with it again after.
  using TElementoGPS::Mueve_a;
  // The vertex takes the coordinate's position and altitude; its auxiliary
  // value stays. False when there is no such vertex.
  bool Mueve_a(const TPuntoCoord& c, int vertice, const TProyeccionVirtual* p);
  // Index -2: next to the nearest segment. The coordinate goes after the
  // index, which is given back one higher. An index outside -1 .. last
  // vertex inserts nothing and answers false.
  bool Inserta_Punto(const TPuntoCoord& coord, int& indice, const TProyeccion* proyeccion,
                     DString& error) override;
  // Refused at a ring boundary, so the ring counts stay valid.
  bool Borra_Vertice(int indice) override;
  // A freehand stroke (x, y pixels of the context, z altitude in metres)
  // started at vertex a and released at the pixel: a line replaces the
  // stretch between a and the vertex under the pixel; an area is combined
  // with the stroke's ring (0 union, 1 difference, 2 intersection).
  void Edita_Trazo(const std::vector<vector3D>& trazo, IDCcoord& dc, int a, const TPointIG& pixel,
                   int operacion);
  // One ring per part, in the plane of the projection; false when some
  // vertex could not be projected (it is left out).
  bool A_Poligono_GPC(Tgpc_polygon& poligono, const TProyeccionVirtual* p);
  // The rings back as vertices (each closed), one part per ring.
  void De_Poligono_GPC(const Tgpc_polygon& poligono, const TProyeccionVirtual* p);
  // A helix of `vueltas` turns of `por_vuelta` points of `radio` plane units
  // replaces the vertices between c and d.
  void Crea_Tornillo(int vueltas, double radio, int por_vuelta, int c, int d, const TProyeccionVirtual* p);
  // Appends an arc round the centre in 9-degree steps along the geodesics of
  // the ellipsoid (that of the configured datum when none is given); true
  // bearings in degrees, radius in metres.
  void Anade_Arco(const TPuntoCoord& centro, bool horario, double radio, double inicio, double fin,
                  const TDatum* elipsoide = nullptr);
  void Anade_Arco_Tres_Puntos(const TPuntoCoord& centro, bool horario, const TPuntoCoord& desde,
                              const TPuntoCoord& hasta, const TDatum* elipsoide = nullptr);
  // The ring of a new area: the point, 1 km north, 1 km east, the point.
  void Crea_Triangulo(const TPuntoCoord& p);
  // An area cuts a square hole centred on the coordinate, a tenth of its
  // narrower side across (clipped by the outline near an edge), for the user
  // to shape by its vertices. False, nothing changed, for other kinds, a
  // coordinate outside the area or a view without projection.
  static constexpr double Fraccion_Agujero = 0.1;
  bool Crea_Agujero(const TPuntoCoord& c, IDCcoord& dc);

  // ---- record
  bool Graba_Cuerpo(TFicheroQOR& f, int modo_coord, int version) const;
  // False, with a reason, when the record is cut short or inconsistent; the
  // polyline then holds what was read before the fault.
  bool Lee_Cuerpo(TFicheroQOR& f, int modo_coord, int version, DString& error);
  bool Graba_Puntos(TFicheroQOR& f, int modo_coord) const;
  bool Lee_Puntos(TFicheroQOR& f, int modo_coord, DString& error);

 private:
  bool Proyecta_Coord(const TProyeccionVirtual* p, const TPuntoCoord& c, vector2D& xy) const;
  bool Graba_Punto(TFicheroQOR& f, int modo_coord, const TPuntoCoord& c) const;
  double Area_Con(const TProyeccionVirtual* p) const;
  // A copy of the last projection, kept only while a table row wants the area.
  std::unique_ptr<TProyeccionVirtual> proy_area_;
  // The grid over the projected segments of a long polyline, built on the
  // first search after each projection.
  const TIndiceSegmentos* Indice();
  std::unique_ptr<TIndiceSegmentos> indice_;
  uint64_t version_proy_ = 0;
  uint64_t version_indice_ = 0;
  size_t puntos_indice_ = 0;
  uint64_t generacion_calculo_ = 0;
  uint8_t metrico_calculo_ = 1;
  bool cache_plano_ = false;
};
