#pragma once
// The sections the track's section rebuild makes besides thermals: the
// transition, the stretch of a flight between two climbs, and the outdoor
// section, from a point that carries section data (or the first point) to
// the point before the next such point, numbered along the track.
#include "Tramos_track.h"

class TTransicion : public TTramoTrack {
 public:
  // Computes everything at once over points a..b.
  TTransicion(TVolGPS* vuelo, int a, int b);

  void Nombre(DString& texto) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  // The rectangle spanned by the two ends.
  void Pinta_Recuadro(IDC_Senderix& dc) override;
  // Blue lines with the chord, black texts.
  void Pinta_3D(IDCOpenGL& dc) override;

  // |mean speed / mean vertical speed|, 0 when not computed.
  double Planeo_Velocidades = 0;
};

class TTramoTrackTerra : public TTramoTrack {
 public:
  TTramoTrackTerra(TVolGPS* vuelo, int a, int b, int numero);

  // Recomputes the whole section for points a..b and its number.
  void Calcula(int a, int b, int numero);

  // The section text, its number and the first line of its name.
  void Nombre(DString& texto) override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override;
  // The section data of its start point; a first section without data edits
  // the track itself.
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;
  int Admite_Arrastre() override { return 1; }
  int Comandas_Portapapeles() override { return PORTAPAPELES_COPIA | PORTAPAPELES_CORTA; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  // A new track of the section's points named after the track and the
  // section; the caller owns it.
  TElementoGPS* Elemento_Para_Copia(const char* parametro) override;

  int32_t Numero = 0;
};
