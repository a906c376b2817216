#pragma once
// A position in geographic degrees (x longitude east positive, y latitude north
// positive, altitude in metres), the text forms of one angle, the parsers of
// typed or pasted coordinates, the IGC position field and the distance and
// azimuth between two positions. A point carries no datum: its numbers are in
// whatever datum the caller says.
//
// Angle text modes: 0 decimal degrees with letter, 1 degrees and minutes,
// 2 degrees minutes and seconds, 3 grads counted from the Paris meridian,
// 4 signed decimal degrees; -1 means the configured mode. The degree sign is
// written as U+00BA; parsers also take U+00B0 and the single bytes 0xBA, 0xB0.
#include "Dstring.h"
#include "Vectores.h"

class TFicheroQOR;

// The degree sign written in angle texts (U+00BA in UTF-8).
inline constexpr const char* Signo_Grado = "\xC2\xBA";
// The meridian of Paris east of Greenwich, origin of the grads longitudes.
inline constexpr double Meridiano_Paris = 2.337229166666667;

class TPuntoGrados : public vector2D {
 public:
  TPuntoGrados() : Altitud(0) {}
  TPuntoGrados(double longitud, double latitud, double altitud = 0)
      : vector2D(longitud, latitud), Altitud(altitud) {}

  double Altitud;

  char Letra_Latitud() const { return y >= 0 ? 'N' : 'S'; }
  char Letra_Longitud() const { return x >= 0 ? 'E' : 'W'; }
  int Grados_Latitud() const;
  int Grados_Longitud() const;
  double Minutos_Latitud() const;
  double Minutos_Longitud() const;

  // Modes 0-2 append to the text, 3 and 4 replace it.
  void Texto_Latitud(DString& out, int modo = -1) const;
  void Texto_Longitud(DString& out, int modo = -1) const;
  // Latitude, a tab or a space, longitude.
  void Texto(DString& out, bool tabulador, int modo = -1) const;

  // The IGC position DDMMmmmNDDDMMmmmE (minutes truncated to thousandths);
  // false, and nothing written, for a position the field cannot hold.
  bool Texto_IGC(DString& out) const;
  // Reads that field; false (point unchanged) for a text shorter than 17.
  bool Lee_IGC(const char* texto);

  // Free-form latitude and longitude ("N 41º 23' 6.2\" E 2º 10' 24.3\"").
  bool Lee_Texto(const char* texto);
  // "ddd.mm.ssE,dd.mm.ssN" in either order.
  bool Lee_Texto_GMS(const char* texto);

  // False beyond 182 of longitude or 90 of latitude, and for (0, 0).
  bool Es_Valida() const;
  // Finite, within 90 degrees of latitude and 180 of longitude: what a file
  // may hold and what a reader may keep.
  bool En_Rango() const;

  // Metres by method: 1, 2 great circle; 3 ellipsoid of datum 0 (Bowring);
  // 4 equirectangular; 5 quick estimate; others 0.
  double Distancia(const TPuntoGrados& otro, int metodo) const;
  // Distance (metres) and azimuth (radians clockwise from north) on the
  // configured datum's ellipsoid; false (both -1) where the formula fails.
  bool Distancia_Rumbo(const TPuntoGrados& otro, double& distancia, double& azimut) const;
  double Rumbo(const TPuntoGrados& otro) const;

  bool Lee_Binario(TFicheroQOR& f);
  bool Graba_Binario(TFicheroQOR& f) const;
};

// The configured angle mode ([Coordenadas] Modo_Grados_Min_Seg).
int Modo_Grados_Configurado();

void Texto_Angulo(bool latitud, DString& out, double angulo, char letra, int modo = -1);
void Descompone_Grados(bool latitud, double angulo, DString& grados, DString& minutos,
                       DString& segundos, int modo = -1);
void Formatea_Fraccion(DString& out, double valor, int decimales, int modulo, int& acarreo);
// The inverse of Descompone_Grados for the mode (-1: the configured one).
bool Compone_Grados(bool latitud, double& angulo, const char* grados, const char* minutos,
                    const char* segundos, int signo, DString& error, bool coma, int modo = -1);
bool Valida_Minutos(double valor, DString& error);
bool Lee_Lat_Lon(const char* texto, bool& latitud, double& angulo, DString& error);
int Clasifica_Caracter(char c);

// The interface text of a language line; the language files install theirs at
// start-up. Without one, the built-in English text is used.
using TTextoIdioma = DString (*)(const char* seccion, int linea);
void Pon_Texto_Idioma_Geo(TTextoIdioma lector);
