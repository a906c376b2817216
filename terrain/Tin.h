#pragma once
// Ttin: a triangulated landscape. It keeps the 3D lines the user drew or
// imported (level lines, break lines, rivers, closed lines; altitudes in the
// points), the triangles of its last triangulation with their colours and
// vertex normals, the contours of that run and where its last fault lay; it is
// stored in the program's own 3DR file (versions 1 to 8 read, 8 written).
// Coordinates are always held in the configured datum.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Cjto_polilineas.h"
#include "Color_ig.h"
#include "Contornos.h"
#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Punt_utm.h"
#include "Rect_coord.h"
#include "Vectores.h"
#include "Vectorq.h"

class IDC_Senderix;
class IDCcoord;
class TDibujoVectorial;
class TMonitorProc;
class TPartePared;
class TPolilinea3D;
class TPolilineaCoords;
class TProyeccion;
class TTriangulo3D;
struct TRecta2D;

// 0 when the projected triangle lies outside the closed border polygon, 1
// inside, 2 across it.
int Clasifica_Triangulo(const TPolilinea3D& borde, const TTriangulo3D& t);
// Splits t along the line of the border side lado: three pieces to the work
// queue, the part of the cut on the side itself to cortes; false when the
// line does not cut t in two.
bool Parte_Por_Recta(const TTriangulo3D& t, const TRecta2D& lado, VectorP<TTriangulo3D>& cola,
                     VectorP<TPolilinea3D>& cortes);

class TTriangulo {
 public:
  TTriangulo();
  // From a projected triangle (x, y and altitude): corners back to UTM of
  // their own zone; the colour only when the triangle gives one.
  void Asigna_Triangulo3D(const TTriangulo3D& t, const TProyeccion& proyeccion);
  bool A_Triangulo3D(TTriangulo3D& t, const TProyeccion& proyeccion) const;
  // The upward unit normal in easting, northing and altitude; (0, 0, 1) and
  // false for a degenerate triangle.
  bool Normal(vector3D& n) const;
  void Cambia_Datum(int datum_origen, int datum_destino);
  void Desplaza(const vector3D& d);

  TPuntoUTM Vertices[3];
  vector3D Normales[3];
  TColorIG Color;
};

// The colour of a triangle nobody coloured: RGB(0, 200, 75).
TColorIG Color_Triangulo_Defecto();

// The fixed parameters of a triangulation run.
struct TParamTriangulacion {
  double Distancia_Minima_Puntos = 20.0;
  double Distancia_Minima_Intersecciones = 7.0;
  double Espaciado_Simplificacion = 5.0;
  double Tolerancia_Intersecciones = 1.1;
  double Tolerancia_Insercion = 2.1;
};

// Reads the polylines of a vector map file as copies into the set, each with
// the parent given; the vector maps (above this library) install it. Without
// it no file can be read.
using TLectorLineasVectorial = std::function<bool(const char* fichero, TCjtoPolilineasCoords& destino,
                                                  TElementoGPS* padre)>;
void Pon_Lector_Lineas_Vectorial(TLectorLineasVectorial lector);

class Ttin : public TElementoGPS {
 public:
  Ttin();
  ~Ttin() override;

  // Empties triangles, points, lines and contours; the old-format mark, the
  // datum, the lines-modified flag and the error mark stay.
  void Vacia() override;
  bool Esta_Vacio() override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Anyade_Limites(TRectCoord& rect) override;

  // ---- the 3DR file
  bool Graba_3DR(const char* nombre, DString& error);
  // Appends the file's content; a file that fails adds nothing.
  bool Lee_3DR(const char* nombre, DString& error);

  // The elevation inside the first triangle that holds the point; the
  // default outside them all.
  double Altura_Coord(const TPuntoCoord& c, double defecto) const;
  // Lines, the error circle and the faulty contours in the 2D view.
  void Pinta_Tin(IDC_Senderix& dc);
  bool Lineas_Editables() const { return !Formato_Antiguo; }
  bool Triangulacion_Desactualizada() const;
  bool Lee_Lineas_Vectorial(void* ignorado, const char* fichero);
  void Anyade_Curvas(TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum, TMonitorProc* monitor);
  bool Copia_Linea_Seleccionada(Ttin& destino);
  void Desplaza(const vector3D& d);
  void Anyade_Triangulo3D(const TTriangulo3D& t, const TProyeccion& proyeccion);

  // ---- the triangulation run, on the main thread, drawing its progress on
  // the 2D view's context (whose projection it works in). Failures leave as
  // exceptions: a C text, a DString, or the stop text of the regeneration.
  void Triangula(IDCcoord& contexto);

  // ---- the model area: the triangles cut to the rectangle (copies in
  // triangulos) with a wall panel along every cut (in paredes)
  void Recorta(VectorP<TTriangulo>& triangulos, const TRectCoord& rect, VectorP<TPartePared>& paredes,
               const TProyeccion& proyeccion);
  // One triangle cut: its pieces inside and the cuts along the border as
  // two-point polylines; answers the number of pieces.
  int Recorta_Triangulo(int indice, const TRectCoord& rect, VectorP<TTriangulo>& triangulos,
                        VectorP<TPolilineaCoords>& polilineas, const TProyeccion& proyeccion);


  VectorP<TTriangulo> Triangulos{100, 1000, true};
  VectorP<TPuntoUTM> Puntos{100, 1000, true};
  TCjtoPolilineasCoords Lineas;
  int32_t Datum = -1;
  uint8_t Lineas_Modificadas = 0;
  TRectCoord Limites;
  TCjtoContornos Contornos;
  uint8_t Hay_Error = 0;
  TPuntoCoord Pos_Error;
  uint8_t Con_Normales = 0;
  uint8_t Formato_Antiguo = 0;

 private:
  // A bucket grid over the triangles' UTM boxes, per zone, rebuilt when the
  // triangle list changes; speeds Altura_Coord on large landscapes.
  struct TIndice;
  void Invalida_Indice();
  mutable std::unique_ptr<TIndice> indice_;
  mutable int indice_num_ = -1;
};
