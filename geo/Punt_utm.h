#pragma once
// A position in the Universal Transverse Mercator grid: easting x, northing y
// (southern bands A-M carry the 10,000,000 m false northing), zone and
// altitude (float, -9999 = unknown). Binary form, 22 bytes: x, y (doubles),
// altitude (float), zone number, zone letter.
#include <cstdint>

#include "Dstring.h"
#include "Vectores.h"

class TFicheroQOR;
class TPuntoGrados;

// Zone number 1-60 (0 = none) and latitude band letter (0 = none).
struct TZonaUTM {
  int8_t Numero = 0;
  char Letra = 0;

  TZonaUTM() = default;
  TZonaUTM(int numero, char letra) : Numero(static_cast<int8_t>(numero)), Letra(letra) {}

  bool Es_Valida() const { return Letra >= 'A' && Letra <= 'Z'; }
  bool Es_Sur() const { return Letra >= 'A' && Letra <= 'M'; }
  char Letra_Hemisferio() const { return Es_Sur() ? 'S' : 'N'; }
  void Pon_Hemisferio(char h) { Letra = (h == 'N' || h == 'n') ? 'T' : 'G'; }
  bool Iguales(const TZonaUTM& o) const { return Numero == o.Numero; }
  DString Texto() const;
  int Meridiano_Oeste() const { return 6 * Numero - 186; }
  int Meridiano_Este() const { return 6 * Numero - 180; }
  void Letra_Por_Latitud(double latitud);
  void Letra_Por_Norte(double norte, bool norte_flag);
};
static_assert(sizeof(TZonaUTM) == 2);

// Reads "31T", "31" (band T), "5S" or "05S"; a text of one character or none
// leaves the zone as it was.
void Lee_Zona_UTM(TZonaUTM& zona, const char* texto);

// The northing measured from the equator (negative in the south).
double Norte_Verdadero(double norte, const TZonaUTM& zona);

class TPuntoUTM : public vector2D {
 public:
  TPuntoUTM() : vector2D(0, 0) {}
  TPuntoUTM(double este, double norte, TZonaUTM zona, float altitud = -9999.0f)
      : vector2D(este, norte), Zona(zona), Altitud(altitud) {}

  TZonaUTM Zona;
  float Altitud = -9999.0f;

  void Copia(const TPuntoUTM& o) { *this = o; }
  void Asigna_XY(const vector2D& v) {
    x = v.x;
    y = v.y;
    Altitud = 0;
  }
  void Texto_X(DString& out) const;
  void Texto_Y(DString& out) const;
  bool Asigna_Textos(const char* este, const char* norte, int zona, char hemisferio);
  // Reads and validates a typed position; the error says what is wrong.
  bool Lee_Textos(const char* este, const char* norte, const char* zona, DString& error);
  int Compara(const TPuntoUTM& o) const;
  int Compara_Y(const TPuntoUTM& o) const;
  static TPuntoUTM Minimo_X(const TPuntoUTM& a, const TPuntoUTM& b);
  static TPuntoUTM Maximo_X(const TPuntoUTM& a, const TPuntoUTM& b);
  // Adds dx, dy (metres) and dz (the altitude of the record).
  void Suma(const TPuntoGrados& d);
  // The same place in another zone (configured datum); false when it failed.
  bool Cambia_Zona(const TZonaUTM& zona);
  // The other point minus this one, in metres, in this point's zone.
  bool Vector(const TPuntoUTM& o, vector2D& v) const;
  // Metres; -1 when a zone change fails.
  double Distancia(const TPuntoUTM& o) const;
  bool Lee_Binario(TFicheroQOR& f);
  bool Graba_Binario(TFicheroQOR& f) const;
};

// The configured display precision ([Coordenadas] Precision_Display).
int Precision_Display_Configurada();
