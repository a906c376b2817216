#pragma once
// The axis rules of the track graphs: the time-label format and suffix for a
// visible span, the distance-axis increment and format for a range, the
// seconds per time label and the date-time step it maps to, and the bands
// and colours of tracks stacked one above the other.
#include <vector>

#include "Color_ig.h"

// Time labels for a visible span of r days. Formato null: the axis keeps its
// format ("hh:mm", which the caller has just set).
struct TFormatoTiempo {
  const char* Formato;
  const char* Sufijo;
  int Angulo;
  bool Exacta;  // exact date-time steps turned on
};
TFormatoTiempo Formato_Eje_Tiempo(double r);

// Distance labels for a range r; Cambia false (r negative): nothing changes.
struct TEscalaEjeX {
  bool Cambia;
  double Incremento;
  const char* Formato;
};
TEscalaEjeX Escala_Eje_X(double r);

// Seconds per label to the label step in seconds (1 s .. 365 days).
int Paso_Tiempo_Etiquetas(double segundos);
// A label step in seconds to the entry of the date-time step table.
int Incremento_Tiempo(int paso);

// The colour of stacked axis i: red, blue, black, green, yellow, white, again.
TColorIG Color_Eje_Apilado(int i);
inline constexpr int kNum_Colores_Ejes = 6;

// n stacked tracks: band j spans [j * (100 div n), (j + 1) * (100 div n)) percent.
struct TBandaEje {
  int Inicio, Fin;
  TColorIG Color;
};
std::vector<TBandaEje> Bandas_Apiladas(int n);

// The point step of a graph: every step-th point of a track of n points is
// drawn, for the bottom axis' range [minimo, maximo] (by distance or by
// time). Tracks of up to 10000 points draw every point; the step is 1 to 80.
int Paso_Puntos_Grafica(int n, double maximo, double minimo, bool por_distancia);
