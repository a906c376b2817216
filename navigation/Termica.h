#pragma once
// A thermal: the climbing section of a flight in which the glider circles in
// a rising column and drifts with the wind. The track's section detection
// makes one per climb (through the maker that Instala_Termicas registers)
// and hands it the climb's points. The analysis splits the climb into full
// turns by the accumulated turn angle, keeps one thermal point per turn
// (centre, time, climb rate, radius), smooths the radii and derives the
// statistics: turns each way and the time shares, drift speed and
// direction, and the lean of the column.
//
// On the map it draws its bounding box, the path of the turn centres and one
// circle per turn; in the 3D view a column of coloured quads around the
// path of the centres, eight sectors per step.
#include <cstdint>
#include <functional>
#include <vector>

#include "Color_ig.h"
#include "Punt_coords.h"
#include "Temps.h"
#include "Vectores.h"
#include "Vectorq.h"
#include "Vol_gps_tramos.h"

class IDC_3D_Coords;

// One completed turn.
struct TPuntTermica {
  TPuntoCoord Centro;  // mean position of the turn's points, with their mean altitude
  TTempsUTC Hora;      // of the point that closed the turn
  double Ascenso = 0;    // m/s, at least 0.01
  double Ascenso_2 = 0;  // the same (the column's colour ramp takes its lower end from it)
  double Radio = 0;      // metres
  vector2D Plano{0, 0};  // the centre on its thermal's plane (metres)
};

// The plane through a thermal's first point on which its turns are measured:
// a thermal spans a few kilometres at most, over which the plane keeps
// angles and distances to a few parts in ten thousand, and one point costs
// a few multiplications instead of a map projection.
struct TPlanoTermica {
  double lon0 = 0, lat0 = 0, coslat = 1;
  vector2D Metros(const TPuntoCoord& c) const;  // east, north
  TPuntoCoord Coord(const vector2D& m) const;
};

// One quad of the 3D column: corners 0 and 1 at the lower centre (first and
// second bearing of the sector), 2 and 3 at the upper one (second, first).
struct TEsquinaTermica {
  vector3D Punto{0, 0, 0};
  vector3D Normal{0, 0, 0};  // smoothed over the neighbouring quads
  TColorIG Color;            // the fourth byte is alpha
};

struct TQuadTermica {
  TEsquinaTermica Esquinas[4];
  vector3D Normal{0, 0, 1};  // face normal, unit
  void Calcula_Normal();
};

// Replaces every value whose squared deviation from the mean reaches the
// mean squared deviation by the mean of the others (3 values at least).
void Suaviza_Valores_Atipicos(std::vector<double>& valores);

class TTermica : public TTramoTermica {
 public:
  // Quads per step of the column.
  static constexpr int Sectores = 8;
  // The column's colour ramp starts at this climb rate or lower.
  static constexpr double Ascenso_Minimo_Rampa = -0.5;
  // A step between centres rising less than 1 in this leaves a gap.
  static constexpr double Pendiente_Minima = 12.0;
  // Turns with radii of this or more are not drawn on the map.
  static constexpr double Radio_Maximo_Dibujo = 10000.0;
  // Alpha of the column's corners.
  static constexpr int Alfa_Columna = 100;

  explicit TTermica(TVolGPS* vuelo);
  ~TTermica() override;

  // The analysis of the climb's own point track, whose point 0 is the
  // parent's point `inicio`. Nothing for an empty track.
  void Calcula(TVolGPS& puntos, int inicio);
  void Asigna_Puntos(TVolGPS& temporal, int inicio) override { Calcula(temporal, inicio); }
  // The same on points a..b of the parent track, without a copy.
  bool Analiza_Puntos(TVolGPS& vuelo, int a, int b) override;

  void Nombre(DString& texto) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  int Admite_Arrastre() override { return 1; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Pinta_Recuadro(IDC_Senderix& dc) override;
  void Pinta_3D(IDCOpenGL& dc) override;

  // The column from a projection of coordinates into the 3D model; the
  // projection's identity decides when the quads are stale.
  using TProyecta3D = std::function<bool(const TPuntoCoord& c, vector3D& salida)>;
  void Calcula_Quads(const TProyecta3D& proyecta, const void* proyeccion);
  void Calcula_Quads(IDC_3D_Coords& dc);
  void Pinta_Quads(IDC_3D_Coords& dc);

  int Num_Puntos_Termica() const { return Puntos_Termica.Num_Elems(); }
  const TPuntTermica& Punto_Termica(int i) const { return Puntos_Termica.Elem_Const(i); }
  // The quad of ring k (step k to k + 1) and sector l, null for a gap.
  const TQuadTermica* Quad(int k, int l) const;
  // The ramp's range of the last column built.
  double Minimo_Rampa = 0, Maximo_Rampa = 0;

  VectorP<TPuntTermica> Puntos_Termica{100, 100, true};
  VectorP<TQuadTermica> Quads{100, 100, true};  // at k * 8 + l; gaps are empty slots
  int32_t Giros = 0;
  int32_t Giros_Positivos = 0;
  int32_t Giros_Negativos = 0;
  const void* Proyeccion_Quads = nullptr;
  double Velocidad_Deriva = 0;
  double Radio_Medio = 0;
  double Direccion_Deriva = 0;
  double Inclinacion = 0;

 private:
  void Calcula_Rango(TVolGPS& v, int a, int b, int inicio);
  // The signed turn at point i (counter-clockwise positive), as the track
  // gives it, on the plane.
  double Giro(int i, int b) const;
  void Anyade_Punto_Termica(TVolGPS& v, int s, int e);
  // Radius value and climb rate of the turn s..e with that drift.
  void Valores_Giro(TVolGPS& v, int s, int e, double deriva, double& radio, double& ascenso) const;

  // The points of the analysis on the plane (index - a_), while it runs.
  TPlanoTermica plano_;
  int a_ = 0;
  std::vector<vector2D> pos_;
};

// Registers the thermal as the maker of the tracks' section detection.
void Instala_Termicas();
