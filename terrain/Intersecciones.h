#pragma once
// The crossings of a landscape's lines: every crossing of two lines becomes
// a node of the network the contours are cut from. The set finds the
// crossings of all pairs of lines, gives each an altitude from the lines that
// meet there, fills the line points without altitude by interpolation along
// each line, and offers the navigation of the contour walk: the four
// directions that leave a crossing (0 along line 1, 1 against it, 2 along
// line 2, 3 against it) and the next crossing along a line.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Polilineas_3d.h"

class IDCcoord;

class TInterseccion {
 public:
  int Num_Linea_Dir(int dir) const;
  TPolilinea3Drel* Polilinea_Dir4(int dir) const;
  int Sentido_Linea_Dir(int dir) const;
  // 0 for line 1, 1 for line 2, -1 for another.
  int Num_Linea(int linea) const;
  // The direction on the line that points against the sense.
  int Calcula_Dir4(int linea, int sentido) const;
  TPolilinea3Drel* Polilinea_Inter(int linea) const;
  void Direccion(int dir, vector2D& v) const;
  // The crossing's altitude, and that of the vertex of each line on it.
  void Asigna_Altura(double z);
  bool Lineas_Tipo(int tipo) const { return Polilinea1->Tipo == tipo && Polilinea2->Tipo == tipo; }
  bool Tipos_Distintos() const {
    return Polilinea1->Tipo != 0 && Polilinea2->Tipo != 0 && Polilinea1->Tipo != Polilinea2->Tipo;
  }
  TPolilinea3Drel* Polilinea_Tipo(int tipo) const;
  // This crossing lies on the line beyond x in the sense; dir: the direction
  // here that points back to x.
  bool Siguiente_En_Linea(int linea, const TInterseccion& x, int sentido, int& dir) const;

  vector3D Punto{0, 0, -2};
  int Linea1 = -1;
  TPolilinea3Drel* Polilinea1 = nullptr;
  int Linea2 = -1;
  TPolilinea3Drel* Polilinea2 = nullptr;
  int Usos = 0;
  bool Dir_Usada[4] = {false, false, false, false};
  bool Limite = false;
};

class TCjtoIntersecciones {
 public:
  explicit TCjtoIntersecciones(TCjtoPolilineas3D* polilineas)
      : Intersecciones(1000, 1000, true), Polilineas(polilineas) {}
  int Num() const { return Intersecciones.Num_Elems(); }
  TInterseccion& Interseccion(int i) { return Intersecciones.Elem(i); }

  int Nueva_Interseccion(const vector3D& p, int a, TPolilinea3Drel* pa, int b, TPolilinea3Drel* pb, bool limite);
  // The first crossing (in index order) within 2 units, or -1.
  int Busca_Cercana(const vector3D& p) const;
  double Distancia(int a, int b, int linea);
  // The nearest crossing from a in the direction (the earlier on a tie).
  bool Siguiente(int a, int dir, int factor, int& siguiente, int& dir_llegada, int& linea);
  // The same by the plain scan of every crossing.
  bool Siguiente_Directo(int a, int dir, int factor, int& siguiente, int& dir_llegada, int& linea);
  // Orders the crossings of every line by their distance along it, for
  // Siguiente; valid until the lines or the crossings change (Quita_Indice).
  void Indexa_Lineas();
  void Quita_Indice() { por_linea_.clear(); }
  void Comprueba_Distancia_Minima(double distancia);
  void Alturas_Cruces_Rios();
  void Alturas_Cruces_Mixtos();
  void Alturas_Cruces_Tipo(int tipo);
  void Alturas_Cruces_Aristas() { Alturas_Cruces_Tipo(1); }
  void Comprueba_Alturas();
  void Interpola_Polilinea(int indice);
  void Interpola_Alturas_Polilineas();

  VectorP<TInterseccion> Intersecciones;
  TCjtoPolilineas3D* Polilineas;

 private:
  // Crossings by cells of 2 x 2 units, for Busca_Cercana.
  std::unordered_map<int64_t, std::vector<int>> celdas_;
  // Per line: (distance along it, crossing) in increasing order.
  std::unordered_map<int, std::vector<std::pair<double, int>>> por_linea_;
};

// Distances along a line and altitudes, in increasing distance.
class TTablaInterpolar {
 public:
  // An entry of an equal distance goes before the existing one.
  void Anyade(double distancia, double altura);
  // -1 when empty or between two entries less than 0.1 apart.
  double Interpola(double distancia) const;

 private:
  std::vector<std::pair<double, double>> entradas_;
};

// All pairs of lines, in order (only pairs with the boundary line when
// solo_limite); the crossings are added in the order of the pair loops.
void Calcula_Intersecciones(TCjtoPolilineas3D& polilineas, TCjtoIntersecciones& cruces, IDCcoord* contexto,
                            bool solo_limite, double tolerancia);
void Calcula_Intersecciones_Polilineas(TCjtoIntersecciones& cruces, int a, int b, bool limite, double tolerancia,
                                       IDCcoord* contexto);
// The same by the plain pairwise scan (the reference of the indexed one).
void Calcula_Intersecciones_Directo(TCjtoPolilineas3D& polilineas, TCjtoIntersecciones& cruces, double tolerancia);
