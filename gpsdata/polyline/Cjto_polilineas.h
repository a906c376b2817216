#pragma once
// A set of coordinate polylines in drawing order, with its layers, category
// layers and projection: the body of vector maps, zone maps and drawings,
// and what contour tracing and the polyline editor fill.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Capas_polilineas.h"
#include "Datos_dbf.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Rect_coord.h"
#include "Vectorq.h"

class IDCcoord;
class TDibujoVectorial;
class TMonitorProc;

// A label handed to a set by a reader: it becomes a one-point polyline.
struct TLabelCoord {
  TPuntoCoord Posicion;
  vector3D Posicion_Proy{0, 0, 0};
  DString Texto;
  int Capa = 0;
};

namespace polilineas {
// The program's own layer list of default styles, whose style the edited
// polyline takes before its set's layer (not owned; null: none).
void Pon_Capas_Globales(TCapasPolilineas* capas);
TCapasPolilineas* Capas_Globales();
}  // namespace polilineas

class TCjtoPolilineasCoords : public TElementoGPS {
 public:
  // The layer that marks polylines repeating earlier ones.
  static constexpr int Capa_Repetidas = 9999;
  static constexpr int32_t Version_Stream = 22;

  explicit TCjtoPolilineasCoords(TElementoGPS* padre);
  ~TCjtoPolilineasCoords() override;

  VectorP<TPolilineaCoords> Polilineas;
  TRectCoord Limites_Conjunto;
  TCapasPolilineas Capas;
  // The detail levels: a fixed set, not rearranged from the user interface.
  TCapasPolilineas Capas_Categoria;
  TProyeccion Proyeccion;
  // The attribute table of a set read from a shapefile.
  std::unique_ptr<TTablaAtributos> Parser_DBF;
  bool Ordenado_Por_Capas = false;

  int Num_Polilineas() const { return Polilineas.Num_Elems(); }
  TPolilineaCoords& Polilinea(int i) { return Polilineas.Elem(i); }

  // ---- element operations
  // The set as the viewer edits it: its edited polyline in edit form (style
  // 23, the edited zone, with the ground outside it hatched), the rest being
  // drawn by its map or not at all.
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  void Vacia() override;
  // Version 22, the layers, the count, the polylines; with "layer=n" among
  // the parameters, only the polylines of layer n. A cancel on the monitor
  // stops it with 0.
  int Graba_Stream_Ex(TFicheroQOR& f, const char* formato, TMonitorProc* progreso, const char* parametros);
  int Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) override;
  // A set is not read back from a stream: readers build sets from drawings.
  int LeeStream(TFicheroQOR& f, const char* formato, DString& error) override { return 0; }
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Polilineas(); }
  int Indice_Hijo(const TElementoGPS* hijo) override;
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  void Marca_Modificado() override;
  // Takes a polyline, or all the polylines of another set (which is deleted).
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  // Takes the polyline out without deleting it.
  bool Quita_Elemento(TElementoGPS* elem) override;
  // With "layer=n" among the parameters: a new set (no parent; the caller
  // deletes it) with this set's layers and projection and copies of the
  // polylines of layer n. Otherwise null: the set stands for itself.
  TElementoGPS* Elemento_Para_Copia(const char* parametro) override;

  // ---- set operations
  int Anyade_Polilinea(TPolilineaCoords* p);
  // The consumer of finished polylines: a reader that finishes a polyline
  // hands it over (with its ownership, no parent) and the set keeps none.
  // An empty consumer: the set keeps what it reads.
  using TConsumidor = std::function<void(TPolilineaCoords*)>;
  void Pon_Consumidor(TConsumidor consumidor) { consumidor_ = std::move(consumidor); }
  bool Tiene_Consumidor() const { return bool(consumidor_); }
  // Hands the finished polyline at that index to the consumer and takes it
  // out of the set; false (the set keeps it) without consumer or polyline.
  bool Entrega_Terminada(int indice);
  void Anyade_Label(const TLabelCoord& label);
  // A label stored by a reader: its position (three doubles in degrees, or a
  // UTM point) and then its text.
  static bool Lee_Label(TLabelCoord& label, TFicheroQOR& f, bool grados);
  void Borra_Polilinea(int indice);
  void Borra_Polilinea_Elemento(TPolilineaCoords* p);
  // Links every polyline to its layer (creating "Layer-n" when missing),
  // counts uses and rebuilds the bounds; a set stop flag ends it early.
  void Recalcula_Capas(const bool* parar = nullptr);
  void Refresca_Capas();
  bool Proyecta_Todas(const TProyeccionVirtual* p);
  // False when the polyline cannot be projected into the view's projection
  // or its own scale limit is below the value given.
  bool Polilinea_Visible(IDCcoord& vista, TPolilineaCoords& p, double pixels_metro);
  // The last area holding the coordinate, -1 none.
  int Busca_Poligono_Contiene(const TPuntoCoord& c, const TProyeccionVirtual* p);
  void Ordena_Por_Area();
  void Ordena_Por_Capas();
  void Borra_Capa(TCapaPolilineas* capa, bool borra_polilineas);
  void Quita_Atributos_Propios();
  void Marca_Aristas_Repetidas(double tolerancia, const TProyeccionVirtual* p);
  // Thins every line and area (points stay) so that no removed vertex lay
  // farther than the tolerance (plane units of the projection) from the
  // simplified line; each ring keeps its ends and enough vertices to stay a
  // line or an area. The number of vertices removed; -1 when the monitor
  // cancelled (the polylines done so far stay thinned).
  int Simplifica(double tolerancia, TMonitorProc* monitor, const TProyeccionVirtual* p);
  bool Admite_Areas() { return Admite_Tipo(POLIL_AREA); }
  bool Admite_Lineas() { return Admite_Tipo(POLIL_PK); }
  bool Admite_Puntos() { return Admite_Tipo(POLIL_PUNTO); }
  // Pixels per metre at which the mean segment is 3 pixels long.
  double Escala_Detalle();
  int64_t Memoria_Total() const;
  // Moves the drawing by the plane transformation its auxiliary vectors
  // (kind 8) fit; false, nothing changed, when there is none to fit.
  bool Desplazar_Matriz();

  // ---- vector drawings
  // Reads a drawing in the given projection (datum < 0: no datum change)
  // into the set, on layer `capa` when it is 0 or more; 1 when read, 0 when
  // cancelled or on an internal error (with its text).
  int Lee_Dibujo_Vectorial(const TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum,
                           TMonitorProc* monitor, int capa, DString& error);
  // Puts the set's layers and polylines into a drawing; false, with a text,
  // at the first vertex the projection cannot take.
  bool Escribe_Dibujo_Vectorial(TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum,
                                TMonitorProc* monitor, DString& error);

  // ---- interactive editing (Cjto_polilineas_edicion.cpp); -1 = none
  int Pol_Editada = -1;
  // The selected vertex or the first of a range; -1 before the first vertex.
  int Vertice_Desde = -1;
  int Vertice_Hasta = -1;     // last of a range; -1 or 0 for a single vertex
  int Vertice_Ancla = -1;     // the fixed end of a range selection
  int Vertice_Arrastre = -1;  // the vertex a drag started from
  TPolilineaCoords* Editada();
  int Indice_Polilinea(const TPolilineaCoords* p);
  // A new polyline of the kind, edited from its first vertex; its index.
  int Nueva_Polilinea(const TPuntoCoord& posicion, bool con_punto, IDCcoord* vista, double altitud, int tipo);
  void Fin_Edicion(IDCcoord* vista);
  void Deselecciona_Vertices(IDCcoord* vista);
  void Selecciona_Vertice(int pol, int vertice, IDCcoord* vista);
  void Extiende_Seleccion(int pol, int vertice, IDCcoord* vista);
  void Selecciona_En_Rect(const TRectIG& rect, IDCcoord& vista);
  // The first polyline with a vertex inside the pixel rectangle, -1 none.
  int Busca_Vertices_En_Rect(const TRectIG& rect, IDCcoord& vista, int& vertice);
  // Moves the selected vertices with the pointer (snapping a single vertex
  // onto the target vertex); true when something moved.
  bool Mueve_Seleccion(const TPointIG& puntero, int pol_destino, int vertice_destino, IDCcoord& vista, bool pegar);
  using TElementoGPS::Inserta_Punto;
  // Inserts a vertex after Vertice_Desde, or closes the line on its own end.
  bool Inserta_Punto(const TPuntoCoord& posicion, int pol_destino, int vertice_destino, IDCcoord* vista,
                     bool pegar);
  bool Inserta_En_Tramo(const TPuntoCoord& posicion, int pol, IDCcoord* vista, bool pegar);
  // Splits at the vertex into a new polyline; its index, -1 when nothing split.
  int Parte_Polilinea(int pol, int vertice);
  // Joins the polyline at an end to the nearest end (5 m at most) of another;
  // its new index (with consulta: the other's index), -1 when none.
  int Une_Extremo(int pol, int vertice, bool consulta);
  // False unless both exist; contours a metre or more apart are not.
  bool Mismo_Nivel(int a, int b);
  // The pick: the edited polyline first, then the visible ones in order, then
  // (areas) the last area holding the coordinate. Tolerance in metres
  // (negative: 10 x the scale in metres per pixel).
  bool Busca_Polilinea(const TPuntoCoord& c, int& pol, int& a, int& b, int& segmento, const TProyeccionVirtual* p,
                       double tolerancia, double escala, bool areas);
  // The rubber band of a drag: the pointer between the selection's
  // neighbours, or the selected range shifted with the pointer, and a square
  // round the target vertex.
  void Pinta_Arrastre(IDCcoord& vista, const TPointIG& puntero, bool moviendo, int pol_destino, int vertice_destino,
                      bool rango);
  // A freehand stroke (pixels, altitude in z) drawn from Vertice_Desde on
  // the edited polyline and released at the pixel.
  void Edita_Trazo_Editada(const std::vector<vector3D>& trazo, IDCcoord& vista, const TPointIG& pixel, int modo);
  void Invierte_Editada();
  // Draws the edited polyline in edit form (mode as Pinta_Ex's), its
  // selected vertices marked; nothing when none is edited.
  void Pinta_Edicion(IDCcoord& vista, int modo);
  void Enviar_Atras() { Mueve_Editada(true); }
  void Enviar_Delante() { Mueve_Editada(false); }

 private:
  TConsumidor consumidor_;
  bool Admite_Tipo(int tipo);
 public:
  void Recalcula_Limites();
 private:
  void Toma_Polilinea(TPolilineaCoords* p);
  void Mueve_Editada(bool al_principio);
};
