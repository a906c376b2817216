/*
 * Turns full grid coordinates into grid letters plus a remainder inside the square, and back, for
 * the British and Irish grids. Both read the same table of letters: the British grid uses it
 * twice, for 500 km and then 100 km squares, the Irish grid once for 100 km squares. A position
 * off the lettered area keeps its full coordinates with the zone "--", which the way back matches
 * to no letter, so the round trip still holds.
 */
#include "Proy_britanica.h"

#include <cmath>

#include "Datums.h"

namespace {

// Five rows of five letters (no I), row 0 in the south.
constexpr char Rejilla[5][6] = {"VWXYZ", "QRSTU", "LMNOP", "FGHJK", "ABCDE"};

// Row and column of a letter; false for anything else (lower case included).
bool Busca_Letra(char letra, int& fila, int& columna) {
  // When nothing matches, row and column end at 5, outside the table, so callers must test the
  // result before using them.
  for (fila = 0; fila < 5; ++fila)
    for (columna = 0; columna < 5; ++columna)
      if (Rejilla[fila][columna] == letra) return true;
  return false;
}

ParametrosTM Param_TM(double meridiano, double latitud, double norte, double este, double escala) {
  ParametrosTM p;
  p.Meridiano_Central = meridiano;
  p.Latitud_Origen = latitud;
  p.Falso_Norte = norte;
  p.Falso_Este = este;
  p.Factor_Escala = escala;
  return p;
}

void Empieza(const vector3D& xyz, TPuntoProyZona& out) {
  out.x = xyz.x;
  out.y = xyz.y;
  out.Norte = 1;
  out.Zona.Vacia();
}

}  // namespace

// ---------------------------------------------------------------- British grid

TProyeccion_TM_BNG::TProyeccion_TM_BNG()
    : TProyeccion_TM_Rejilla(Numero_Proyeccion, Param_TM(-2.0, 49.0, -100000.0, 400000.0, 0.9996012717)) {
  Datum = Lista_Datums.Busca_Nombre("Ord Srvy Grt Britn");
}

bool TProyeccion_TM_BNG::Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const {
  Empieza(xyz, out);
  // Compared as doubles before any conversion to an integer, so that no
  // position (however far or undefined) can overflow one.
  double a = std::trunc(out.x / 500000), b = std::trunc(out.y / 500000);
  // The offsets +2 and +1 put the grid origin at the corner of square S. The test leaves x below
  // 1500 km and y below 2000 km; being negated, it also sends a NaN to "--".
  if (!(out.x >= 0 && out.y >= 0 && a <= 3 && b <= 4) || a + 2 > 4 || b + 1 > 4) {
    out.Zona = "--";
    return true;
  }
  int ia = static_cast<int>(a), ib = static_cast<int>(b);
  // For 530000, 180000: ia = 1 and ib = 0 give T, leaving 30000, 180000; then ic = 0 and ir = 1
  // give Q, leaving 30000, 80000.
  out.Zona.Anade_Caracter(Rejilla[ib + 1][ia + 2]);
  out.x -= ia * 500000.0;
  out.y -= ib * 500000.0;
  double c = std::trunc(out.x / 100000), r = std::trunc(out.y / 100000);
  if (c < 0 || c > 4 || r < 0 || r > 4) return true;
  int ic = static_cast<int>(c), ir = static_cast<int>(r);
  out.Zona.Anade_Caracter(Rejilla[ir][ic]);
  out.x -= ic * 100000.0;
  out.y -= ir * 100000.0;
  return true;
}

bool TProyeccion_TM_BNG::Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const {
  xyz.x = p.x;
  xyz.y = p.y;
  int r, c;
  if (Busca_Letra(p.Zona.Caracter(0), r, c)) {
    // Counted from S, so letters west or south of it subtract: V adds -1000 km and -500 km. An
    // unknown letter adds nothing.
    xyz.x += (c - 2) * 500000.0;
    xyz.y += (r - 1) * 500000.0;
  }
  if (Busca_Letra(p.Zona.Caracter(1), r, c)) {
    xyz.x += c * 100000.0;
    xyz.y += r * 100000.0;
  }
  return true;
}

// ---------------------------------------------------------------- Irish grid

TProyeccion_TM_Irish::TProyeccion_TM_Irish()
    : TProyeccion_TM_Rejilla(Numero_Proyeccion, Param_TM(-8.0, 53.5, 250000.0, 200000.0, 1.000035)) {
  Datum = Lista_Datums.Busca_Nombre("Ireland 1965");
}

bool TProyeccion_TM_Irish::Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const {
  Empieza(xyz, out);
  double c = std::trunc(out.x / 100000), r = std::trunc(out.y / 100000);
  // The grid is four columns by five rows. For 315000, 234000 the letter is O and the remainder
  // 15000, 34000.
  if (!(out.x >= 0 && out.y >= 0 && c <= 3 && r <= 4)) {
    out.Zona = "--";
    return true;
  }
  int ic = static_cast<int>(c), ir = static_cast<int>(r);
  out.Zona.Anade_Caracter(Rejilla[ir][ic]);
  out.x -= ic * 100000.0;
  out.y -= ir * 100000.0;
  return true;
}

bool TProyeccion_TM_Irish::Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const {
  xyz.x = p.x;
  xyz.y = p.y;
  int r, c;
  // The fifth column (Z, U, P, K, E) is refused because Convierte_XY does not produce it.
  if (Busca_Letra(p.Zona.Caracter(0), r, c) && c <= 3) {
    xyz.x += c * 100000.0;
    xyz.y += r * 100000.0;
  }
  return true;
}
