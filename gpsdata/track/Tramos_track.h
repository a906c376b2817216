#pragma once
// Track sections: a named stretch of consecutive points of one track with the
// statistics of that stretch (the base of transitions, outdoor sections and
// thermals), and the list of sections a track keeps, with totals over its
// thermals, navigation by time and a waypoint per thermal.
#include <cstdint>

#include "Color_ig.h"
#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Temps.h"
#include "Vectorq.h"

class IDC_3D_Coords;
class IDCOpenGL;
class TBalizas;
class TVolGPS;

class TTramoTrack : public TElementoGPS {
 public:
  // Kinds of section.
  static constexpr int kTermica = 0;
  static constexpr int kOtro = 1;

  // The track is the parent and is not owned.
  TTramoTrack(TVolGPS* vuelo, int tipo);
  ~TTramoTrack() override;

  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override;

  // Outline on the map and the figure in the 3D view; nothing here.
  virtual void Pinta_Recuadro(IDC_Senderix& dc);
  virtual void Pinta_3D(IDCOpenGL& dc);
  // With [3D] See_3d_Distances: the lines from each end down to the lower
  // end's altitude, the level line between them and, with cuerda, the chord,
  // labelled with the distance, the height and the glide where a segment is
  // over 100 pixels long on the window.
  void Pinta_Distancias_3D(IDC_3D_Coords& dc, TColorIG color_linea, TColorIG color_texto, bool cuerda);

  // Times of the first and last point; null times without them.
  TTempsUTC Tiempo_Inicio() const;
  TTempsUTC Tiempo_Fin() const;
  // -1 before the section, 1 after it, 0 within (both ends included).
  int Compara_Tiempo(const TTemps& t) const;

  int32_t Tipo_Tramo;
  TVolGPS* Vuelo;
  int32_t Indice_Inicio = -1;
  int32_t Indice_Fin = -1;
  double Velocidad_Vertical_Media = 0;
  double Vario_Maximo = 0;
  double Vario_Minimo = 0;
  double Planeo = 0;
  TDifTemps Duracion;
  double Distancia_Recorrida = 0;
  double Distancia_Directa = 0;
  double Velocidad_Media = 0;
  double Desnivel = 0;
  double Fraccion_Giro_Negativo = 0;
  double Fraccion_Giro_Positivo = 0;
  double Ascenso_Acumulado = 0;
  double Descenso_Acumulado = 0;
  TPuntoCoord Coord_Inicio;
  TPuntoCoord Coord_Fin;
};

// The sections of a track, owned, in track order.
class TListaTtramosVol : public VectorP<TTramoTrack> {
 public:
  TListaTtramosVol() : VectorP<TTramoTrack>(20, 20, true) {}

  TDifTemps Tiempo_Termicas() const;
  TDifTemps Tiempo_Giro_Negativo_Termicas() const;
  TDifTemps Tiempo_Giro_Positivo_Termicas() const;
  int Num_Termicas() const;
  // The thermals' field 204 weighted by their durations; 0 below one second in all.
  double Media_Campo_Termicas();
  void Pinta_3D(IDCOpenGL& dc);
  // The first section holding the time.
  bool Busca_Tramo_Tiempo(const TTemps& t, int& indice) const;
  // Moves t to the start of the section before (after) the one holding it;
  // unchanged when there is none.
  void Tramo_Anterior(TTemps& t) const;
  void Tramo_Siguiente(TTemps& t) const;
  // The first section holding point i, -1 when none.
  int Busca_Tramo_Punto(int i) const;
  // One waypoint per thermal at its start, named "th" and a number not yet
  // in the list.
  void Crea_Balizas_Termicas(TBalizas& lista) const;
};
