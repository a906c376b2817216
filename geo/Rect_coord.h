#pragma once
// Bounding boxes of positions. TRectCoord keeps two projected corners (UTM
// across zones, geographic degrees or any projection of the list) and
// compares and measures across UTM zones; TRectCoordf is a light box of two
// float points in degrees for quick tests.
#include "Punt_coords.h"
#include "Rectangulo2d.h"

class TRectCoordf;
class TProyeccion;
class TPolilinea3D;

class TRectCoord {
 public:
  TPuntoCoordProy Esquina1;  // minimum x and y (and the lowest altitude)
  TPuntoCoordProy Esquina2;  // maximum x and y (and the highest altitude)
  bool Valido = false;

  TRectCoord() = default;
  // Geographic corners from two coordinates, clamped, valid.
  TRectCoord(const TPuntoCoord& a, const TPuntoCoord& b);

  void Vacia() { Valido = false; }

  // Takes in a coordinate, growing by a margin in metres (below 0.1 m: none;
  // with one the corners become UTM). With the check flag a coordinate that is
  // not a valid geographic position is ignored and the box is clamped after.
  void Anyade_Punto(const TPuntoCoord& c, double margen = 0, bool comprueba = true);
  void Anyade_Punto_Proy(const TPuntoCoordProy& p) { Anyade_Punto(p.Coord_Grados(), 0, true); }
  void Anyade_Punto_UTM(const TPuntoUTM& u);
  // Takes in both corners of a valid box; answers whether it was valid.
  bool Anyade_Rect(const TRectCoord& otro);
  bool Anyade_Caja(const TRectCoordf& caja);

  bool Contiene(const TPuntoCoord& c) const;
  bool Contiene_Rect(const TRectCoord& otro) const { return false; }
  bool Test_Esquinas() const { return Esquina1.Test_Vacio() || Esquina2.Test_Vacio(); }
  // Touching boxes intersect.
  bool Interseca(const TRectCoord& otro) const;
  bool Interseca_Caja(const TRectCoordf& caja) const;

  bool Centro(TPuntoCoord& c) const;
  // East-west and north-south size in metres; -1 for an empty box or a
  // failed conversion.
  double Ancho_Metros() const;
  double Alto_Metros() const;
  double Tamanyo_Maximo() const;
  bool Es_Diminuto() const;
  double Rango_Altitud() const;

  // Grows every side by the margin in metres.
  void Amplia(double margen);
  void Amplia_Max(double a, double b) { Amplia(a > b ? a : b); }
  void Normaliza();
  void Limita();
  bool Limita_Latitud(double minimo, double maximo);
  bool Limita_Longitud(double minimo, double maximo);
  // Both corners from one datum to another (-1 = configured).
  void Cambia_Datum(int de, int a);

  // Geographic corners in ring order: (lon1, lat1), (lon2, lat1), (lon2, lat2), (lon1, lat2).
  void Esquinas(TPuntoCoord out[4]) const;
  void Esquina_Sup_Izq(TPuntoCoord& c) const;
  void Esquina_Inf_Der(TPuntoCoord& c) const;
  void Esquina_1(TPuntoCoord& c) const { Esquina1.Coord_Grados(c); }
  void Esquina_2(TPuntoCoord& c) const { Esquina2.Coord_Grados(c); }
  void Rect_Grados(TRectangulo2D& r) const;
  // The corners' own x and y.
  TRectangulo2D Rectangulo_XY() const { return {Esquina1.X(), Esquina2.X(), Esquina2.Y(), Esquina1.Y()}; }
  // The corners in degrees of datum 0.
  void Limites_Grados(double& lon1, double& lat1, double& lon2, double& lat2) const;
  // West, east, north, south.
  void Limites_Grados_Array(double limites[4]) const;
  // Corners from degrees of datum 0, moved to the configured datum; valid.
  void Asigna_Grados(double lon1, double lat1, double lon2, double lat2);

  // In a projection holder's x and y (defined with TProyeccion).
  // The box of the rectangle's top-left and bottom-right corners, from the
  // datum to the configured one.
  void Asigna_Rectangulo_Proyeccion(const TRectangulo2D& r, const TProyeccion& proy, int datum);
  void Rect_Proyeccion(TRectangulo2D& r, const TProyeccion& proy) const;
  // The closed outline of the projected corners (five points).
  void Contorno_Proyeccion(TPolilinea3D& contorno, const TProyeccion& proy) const;
  // The overlap of A and B computed in the projection; empty when none.
  static void Interseccion_Proyeccion(TRectCoord& out, const TRectCoord& A, const TRectCoord& B,
                                      const TProyeccion& proy);
  // Where the segment P-Q crosses the box outline.
  bool Corte_Segmento(const TPuntoCoord& p, const TPuntoCoord& q, TPuntoCoord& out,
                      const TProyeccion& proy) const;

 private:
  bool Es_Ancho() const;
  bool Esquinas_UTM() const { return Esquina1.Proyeccion == 0 && Esquina2.Proyeccion == 0; }
  // Corner 2 as a UTM point in corner 1's zone.
  bool Esquina2_En_Zona1(TPuntoUTM& u1, TPuntoUTM& u2) const;
};

// Two float points in degrees; -1000 in all four fields marks an empty box.
class TRectCoordf {
 public:
  static constexpr float Vacio = -1000.0f;
  float Min_X = Vacio, Min_Y = Vacio, Max_X = Vacio, Max_Y = Vacio;

  void Vacia() { Min_X = Min_Y = Max_X = Max_Y = Vacio; }
  bool Es_Valida() const { return Min_Y >= -200; }
  // Grows to take in a coordinate; an undefined coordinate is ignored.
  void Amplia_Punto(const TPuntoCoord& c);
  // Strictly inside the box widened by the margin (degrees).
  bool Contiene(const TPuntoCoord& c, double margen = 0) const;
  bool Centro(TPuntoCoord& c) const;
  void Maximo(TPuntoCoord& c) const { c.Asigna_XY_Float(Max_X, Max_Y); }
  bool Solapa(const TRectCoordf& o) const;
  void A_Rect(TRectCoord& r) const;
};
