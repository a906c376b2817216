#pragma once
// The position record of the whole program (every waypoint, track point,
// polyline vertex and map corner) and the same position in a projection.
//
// TPuntoCoord holds longitude and latitude in degrees of the configured datum
// ([Coordenadas] Datum) with a float altitude and a float per-point value.
// Longitude 200 marks an undefined position. It has no virtual table and is
// copied by value, so that millions of them fit in one block.
//
// Datum arguments: -1 is the configured datum. Coordinate systems (and line
// modes): 0 UTM, 1 geographic degrees, any other number a projection of the
// projection list.
#include <cstdint>
#include <type_traits>

#include "Dstring.h"
#include "Punt_utm.h"
#include "Vectores.h"
#include "Vectorq.h"

class TFicheroQOR;
class TPuntoGrados;

// The configured coordinate system of the texts ([Coordenadas] Sistema; 1
// without settings).
int Sistema_Configurado();

// The number in a text ('.' as decimal point; letters before it are skipped),
// negated when the first 'S' or the first 'W' stands after the first
// character: "12.5S" is -12.5, "S12.5" is 12.5.
double Lee_Numero_Hemisferio(const char* texto);

class TPuntoCoord {
 public:
  static constexpr double Longitud_Indefinida = 200.0;

  float Altitud = 0;      // metres
  float Valor_Punto = 0;  // kept for the owner (a polyline's vertex values)
  double Longitud = Longitud_Indefinida;
  double Latitud = 0;

  TPuntoCoord() = default;
  TPuntoCoord(double longitud, double latitud, float altitud = 0)
      : Altitud(altitud), Longitud(longitud), Latitud(latitud) {}

  void Copia(const TPuntoCoord& o) { *this = o; }
  float GetAlt() const { return Altitud; }
  void SetAlt(float a) { Altitud = a; }
  double GetX() const { return Longitud; }
  double GetY() const { return Latitud; }

  // The per-point value for value kind 2; other kinds read -1 and write nothing.
  double Valor(int tipo) const { return tipo == 2 ? Valor_Punto : -1.0; }
  void Asigna_Valor(int tipo, double v) {
    if (tipo == 2) Valor_Punto = static_cast<float>(v);
  }

  bool Es_Valida() const;
  // Stricter: also refuses (0, 0) and longitudes beyond 182.
  bool Es_Valida_Grados() const;

  bool A_Grados(TPuntoGrados& g) const;
  void Asigna_Grados(const TPuntoGrados& g);
  void Asigna_XY(const vector2D& v) {
    Longitud = v.x;
    Latitud = v.y;
  }
  void Asigna_XY_Float(float x, float y) {
    Longitud = x;
    Latitud = y;
  }

  // The UTM point in the zone of its own longitude; the datum is source and
  // target. False when the conversion failed.
  bool A_UTM(TPuntoUTM& u, int datum = -1) const;
  // From a UTM point of the configured datum, altitude included. When the
  // conversion fails the position stays as it was and the answer is false.
  bool Asigna_UTM(const TPuntoUTM& u);

  // In place; nothing for an undefined point, equal datums, |latitude| > 89.9
  // or a failed transformation.
  void Cambia_Datum(int de, int a);
  void Limita_Latitud();
  void Limita_Longitud();

  // Metres. Method 0: through UTM (own zones, configured datum); other methods
  // as TPuntoGrados::Distancia. -1 when either point is undefined.
  double Distancia(const TPuntoCoord& otro, int metodo) const;
  // Radians clockwise from north, configured datum.
  double Calcula_Rumbo(const TPuntoCoord& otro) const;
  // The vector to the other point in metres (easting, northing) in this
  // point's UTM zone; false and (0, 0) when either point is not a valid
  // geographic position or the conversion fails.
  bool Vector_Metros(const TPuntoCoord& otro, vector2D& v) const;
  // out = this point moved along the bearing (radians from north) by the
  // distance (metres) in UTM.
  void Desplaza(TPuntoCoord& out, double rumbo, double distancia) const;
  // Moves this point by dx east, dy north (metres, in its UTM zone) and dz
  // (the altitude of the record). False (point unchanged) when it fails.
  bool Desplaza_XYZ(const TPuntoGrados& d);

  // The coordinate text in a system (empty for an undefined point).
  void Texto_Sistema(int sistema, DString& out, bool tabulador) const;
  void Texto(DString& out, bool tabulador) const { Texto_Sistema(Sistema_Configurado(), out, tabulador); }
  // Short texts in the configured system; UTM: X "zz  eeeeee" is appended,
  // Y "nnnnnnn" replaces the text.
  void Texto_X(DString& out) const;
  void Texto_Y(DString& out) const;

  // The coordinate fields of a text line. Mode 1: "A", longitude, latitude;
  // mode 0: zone, easting, northing (+10,000,000 in a southern zone). Other
  // modes have no fields (false).
  bool Campos(int modo, DString& zona, double& x, double& y) const;
  // Appends the fields: zone, the first separator character, then mode 0
  // "x<sep>y" with one decimal, mode 1 "|lat|ºN<sep>|lon|ºE" with ten.
  void Escribe_Linea(DString& out, const char* separador, int modo) const;
  // Splits the text at the separator characters into at most three fields.
  bool Lee_Linea(const char* texto, const char* separadores, int modo);
  // Zone, x, y from fields i, i+1, i+2; a first number carrying 'N' or 'S'
  // after its first character is the latitude and the two are swapped.
  bool Lee_Campos(const Vector<DString>& campos, int i, int modo);
  // The same over a word list (TPalabrasStr or anything with Num_Palabras and
  // Palabra(i) giving a text view).
  template <class Palabras>
  bool Lee_Palabras(const Palabras& p, int i, int modo) {
    if (i < 0 || i + 2 >= p.Num_Palabras()) return false;
    return Lee_Tres(p.Palabra(i).Texto(), p.Palabra(i + 1).Texto(), p.Palabra(i + 2).Texto(), modo);
  }
  // Mode 1: longitude a, latitude b, altitude 0. Mode 0: easting a, northing
  // b (+10,000,000 in a southern zone) in the zone of the text. Other modes and
  // failed conversions: false, point unchanged.
  bool Asigna_Campos(int modo, const char* zona, double a, double b);

  // Geographic: three doubles (longitude, latitude, altitude). UTM: the
  // 22-byte TPuntoUTM form in the zone of the point's own longitude.
  bool Lee_Binario(TFicheroQOR& f, bool geografico);
  bool Graba_Binario(TFicheroQOR& f, bool geografico) const;

 private:
  bool Lee_Tres(const char* zona, const char* c1, const char* c2, int modo);
};

static_assert(sizeof(TPuntoCoord) == 24, "TPuntoCoord is the program's 24-byte position record");
static_assert(std::is_trivially_copyable_v<TPuntoCoord>);
static_assert(!std::is_polymorphic_v<TPuntoCoord>);

// The display result of a projection: x, y, z and a zone designation.
class TPuntoProyZona : public vector3D {
 public:
  TPuntoProyZona() : vector3D(0, 0, 0) {}
  DString Zona;
  uint8_t Norte = 0;  // 1 for a northern position (set by the grids that know it)
};

// A position in a projection: x in the longitude place, y in the latitude
// place. Projection 0 is UTM (with its zone), 1 geographic degrees, others
// numbers of the projection list.
class TPuntoCoordProy {
 public:
  TPuntoCoord Coord;
  int8_t Proyeccion = 1;
  TZonaUTM Zona;

  TPuntoCoordProy() = default;
  explicit TPuntoCoordProy(const TPuntoCoord& c) : Coord(c) {}

  double X() const { return Coord.Longitud; }
  double Y() const { return Coord.Latitud; }
  void Pon_X(double x) { Coord.Longitud = x; }
  void Pon_Y(double y) { Coord.Latitud = y; }

  void Copia(const TPuntoCoordProy& o) { *this = o; }
  void Asigna_Grados(const TPuntoCoord& c) {
    Coord = c;
    Proyeccion = 1;
  }
  void Asigna_TPuntoGrados(const TPuntoGrados& g);
  void Asigna_UTM(const TPuntoUTM& u);
  void Asigna_XY(const vector2D& v) { Coord.Asigna_XY(v); }
  void Asigna_XY_Float(float x, float y) { Coord.Asigna_XY_Float(x, y); }
  double Altitud() const { return Coord.Altitud; }
  void Asigna_Altitud(double a) { Coord.Altitud = static_cast<float>(a); }
  // convertir: the point moves into the zone (UTM, configured datum) and
  // becomes projection 0; otherwise only the zone is set.
  bool Asigna_Zona(const TZonaUTM& zona, bool convertir);

  bool Es_Valida() const;
  bool Test_Vacio() const { return false; }

  // Degrees of the point in the datum; the output altitude is the point's.
  bool Calcula_Grados(TPuntoGrados& g, int datum) const;
  // The geographic coordinate (configured datum); the unconverted values when
  // the conversion fails.
  void Coord_Grados(TPuntoCoord& out) const;
  TPuntoCoord Coord_Grados() const {
    TPuntoCoord c;
    Coord_Grados(c);
    return c;
  }
  bool A_UTM(TPuntoUTM& u, int datum) const;
  // convertir false: only the number changes. Otherwise the point is
  // re-projected; false (point unchanged) when that fails.
  bool Cambia_Proyeccion(int proyeccion, bool convertir, int datum);
  void Cambia_Datum(int de, int a);
  // UTM: the distance from the equator is kept within 9,886,784 m (a southern
  // point's stored northing carries the 10,000,000 false northing);
  // geographic: latitude within -90..90.
  void Limita();

  // -1, 0, 1 in x (longitude, or zone then easting) and in y (northing or
  // latitude), across projections.
  int Compara_X(const TPuntoCoordProy& o) const;
  int Compara_Y(const TPuntoCoordProy& o) const;

  // The point with the smaller (larger) x of p and q in p's projection; UTM:
  // the zone number and easting of the smaller (larger) with p's northing,
  // hemisphere and altitude. q is converted into p's projection first; when
  // that fails the result is p.
  static TPuntoCoordProy Minimo_X(const TPuntoCoordProy& p, const TPuntoCoordProy& q);
  static TPuntoCoordProy Maximo_X(const TPuntoCoordProy& p, const TPuntoCoordProy& q);
  // The smaller (larger) y as a number in p's terms (UTM: a northing in p's
  // hemisphere); p's y when q cannot be converted.
  static double Minimo_Y(const TPuntoCoordProy& p, const TPuntoCoordProy& q);
  static double Maximo_Y(const TPuntoCoordProy& p, const TPuntoCoordProy& q);

 private:
  static TPuntoCoordProy Extremo_X(const TPuntoCoordProy& p, const TPuntoCoordProy& q, bool maximo);
  static double Extremo_Y(const TPuntoCoordProy& p, const TPuntoCoordProy& q, bool maximo);
};

// The northing of a UTM-projected point measured from the equator.
double Norte_Desde_Ecuador(const TPuntoCoordProy& p);
