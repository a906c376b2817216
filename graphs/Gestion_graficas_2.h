#pragma once
// The older track graphs: the data fields of one track, route or polyline
// drawn through a graph context (IDCgraficas) without a chart component. One
// Y view per field, stacked in bands (each with its own X axis) or overlapped
// in one band (one axis column per quantity kind); an X axis by time, by
// distance from the element's start or by another field; curves, fills,
// ticks, grid and labels, point names, and the selected stretch drawn again
// in blue. It paints on whatever canvas the host attached to Contexto.
//
// Y values are read in the user's unit of their field; X values of the field
// mode in base units.
#include <memory>
#include <vector>

#include "Dstring.h"
#include "Idc_graficas.h"
#include "Temps.h"
#include "Vectorq.h"

class TCampos;
class TTrackRutaBase;
class TPolilineaCoords;
class TVolGPS;
struct TIntervaloTrack;

// ---------------------------------------------------------------------------
// Steps of the axes.

// A nice time step for a raw step in seconds, and its major step (0: none).
double Escalon_Tiempo(double paso, double& mayor);
// 1, 2, 5 or 10 times a power of ten, at least x (1 below 1).
double Escalon_Distancia(double x);
// The date-time truncated to a step in seconds (the larger rules first).
TTemps Trunca_a_Escalon(const TTemps& t, double paso);
// The label of a time at a step: year, month-year, date, hour ("h" when
// major), minute ("m" when major) or seconds.
void Texto_Escalon(const TTemps& t, double paso, bool mayor, DString& texto);
// True when the time falls on a major step M (below a day) after its own
// midnight; midnight itself is minor.
bool Es_Marca_Mayor(const TTemps& t, double mayor);

// ---------------------------------------------------------------------------

// What is graphed: one element (then the list holds exactly it) or a list.
struct TListaElementosGraficas {
  TTrackRutaBase* Resaltado = nullptr;  // drawn with a two-pixel pen
  std::vector<TTrackRutaBase*> Lista;
  TTrackRutaBase* Elemento = nullptr;

  int Num() const { return int(Lista.size()); }
  TTrackRutaBase* Elem(int i) const { return Lista[size_t(i)]; }
};

class TEjeXGraficas {
 public:
  // Point to the painter's fields.
  const int* Modo_X = nullptr;
  const int* Campo_X = nullptr;
  TTempsUTC Inicio;
  TTempsUTC Fin;
  // Distance at the start of the axis (distance mode).
  double Desplaz_Inicio = 0;
  // Smallest value of the field (field mode): points are plotted from it so
  // that each sits under the label naming its value.
  double Minimo_Campo = 0;
  const TListaElementosGraficas* Elementos = nullptr;
  double Rango = 0;
  // Each route's point distances, taken in one pass by Calcula_Rango: a route
  // answers one point's distance by summing its legs from the start.
  std::vector<std::vector<double>> Distancias_Rutas;

  int Modo() const { return Modo_X ? *Modo_X : 0; }
  // False when there is no element.
  bool Calcula_Rango(const TIntervaloTrack* intervalo);
  // X of a point in seconds, metres or field units from the axis start.
  double Valor_X(int elemento, int punto) const;
  // Seconds from Inicio (0 when Inicio is null).
  double X_de_Tiempo(const TTemps& t) const;
  void Tiempo_de_X(double x, TTempsUTC& t) const;
  double Distancia_de_X(double x) const { return Desplaz_Inicio + x; }
  // A point's distance from its element's start.
  double Distancia_Punto(int elemento, int punto) const;
};

class TVisualizacionY {
 public:
  TVisualizacionY(int campo, TListaElementosGraficas* elementos, TEjeXGraficas* eje_x);

  double Factor = 1.0;
  int Campo = 0;
  double Rango = 0;
  double Base_Y = 0;
  double Minimo = 0;
  double Maximo = 0;
  TColorIG Color = TColorIG::Negro();
  TListaElementosGraficas* Elementos = nullptr;
  TEjeXGraficas* Eje_X = nullptr;
  double X_Eje = 0;
  double Paso = 100.0;

  // The bounds from every element's range, a full step above the maximum;
  // 0 to 1 when no element has points.
  void Calcula_Rango();
  void Asigna_Rango(double minimo, double maximo) {
    Minimo = minimo;
    Maximo = maximo;
    Rango = maximo - minimo;
  }
  void Asigna_Posicion(double x_eje, double base) {
    X_Eje = x_eje;
    Base_Y = base;
  }
  int Ancho_Etiquetas(IDCgraficas& dc, bool compacta) const;
  // The curves of every element (or the interval's stretch), x0 in world x.
  void Pinta(double x0, IDCgraficas& dc, int estilo, bool compacta, bool solapadas,
             const TIntervaloTrack* intervalo);
  void Pinta_Eje(IDCgraficas& dc, bool rejilla, double x_derecha, bool compacta);
  int Y_de_Punto(int elemento, int punto, const IDCgraficas& dc) const;
  double Y_Pantalla(double valor, const IDCgraficas& dc) const;

 private:
  void Pinta_Elemento(TTrackRutaBase* e, double x0, IDCgraficas& dc, int estilo, bool compacta,
                      bool solapadas, const TIntervaloTrack* intervalo, int indice);
};

class TGraficasGPS2 {
 public:
  // Graphs one element (a route always by distance).
  TGraficasGPS2(TTrackRutaBase* elemento, const TIntervaloTrack* intervalo_seleccion, bool compacta);
  // Graphs a polyline through a track of its points owned by the painter;
  // no view yet: the host adds them with Asigna_Campos.
  static std::unique_ptr<TGraficasGPS2> TGraficasGPS2_Polilinea(const TPolilineaCoords& polilinea);
  ~TGraficasGPS2();
  TGraficasGPS2(const TGraficasGPS2&) = delete;
  TGraficasGPS2& operator=(const TGraficasGPS2&) = delete;

  // -1 takes [Graficas] Estilo at paint time; 0 line; 1 line over a
  // dark-green fill; 3 ground-coloured fill; 100 the selected stretch.
  int Estilo = -1;
  bool Solapadas = false;
  int Modo_X = 0;  // 0 time, 1 distance, 2 another field
  int Campo_X = 35;
  bool Autosize = true;
  bool Compacta = false;
  bool Con_Nombres = false;
  IDCgraficas Contexto;
  TListaElementosGraficas Elementos;
  TTrackRutaBase* Elemento_Resaltado = nullptr;
  const TIntervaloTrack* Intervalo_Seleccion = nullptr;
  const TIntervaloTrack* Intervalo_Rango = nullptr;
  VectorP<TVisualizacionY> Vistas_Y;
  TEjeXGraficas Eje_X;
  std::unique_ptr<TVolGPS> Track_Polilinea;
  double Margen_Izq = 4.0;
  double Margen_Der = 6.0;
  double Origen_X = 0;

  void Inicializa(bool es_ruta, bool compacta, const TCampos* campos, const int* campo_x);
  void Asigna_Campos(const TCampos& campos);
  void Lista_Campos(TCampos& campos) const;

  // Paints everything; the extent (for scroll ranges) is left as it was when
  // there is no view or no element.
  void Pinta(TPointIG& extension);
  int X_de_Tiempo(const TTemps& t) const;
  double X_de_Distancia(double d) const;
  double Y_de_Valor(double valor) const;
  void Tiempo_en_X(int x, TTempsUTC& t) const;
  // The element whose curve passes nearest to pixel y at that time (0 when none).
  int Elemento_Cercano(const TTemps& t, int y) const;
  bool Misma_Magnitud() const;

 private:
  TGraficasGPS2();
  void Pinta_Ejes(double l, double r, double t);
  void Pinta_Eje_X(const vector2D& a, const vector2D& b, double arriba);
};
