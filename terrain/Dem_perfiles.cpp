// Operations on a grid along a line or over a region: elevation profiles,
// altitudes of a polyline's points, a resampled copy of a region, a shift of
// the whole grid and the elliptical edit.
#include <algorithm>
#include <cmath>

#include "Charts.h"
#include "Datums.h"
#include "Dem.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Proy_geograficas.h"
#include "Proy_utm.h"
#include "Punt_grados.h"
#include "Raster_undo.h"

void Tdem::Perfil_Coords(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea, double paso_minimo,
                         bool sobre_linea) {
  vector3D pa(0, 0, 0), pb(0, 0, 0);
  if (!Proyeccion.Grados_a_Proyeccion(a, pa, -1) || !Proyeccion.Grados_a_Proyeccion(b, pb, -1)) return;
  Perfil_XY(pa, pb, polilinea, true, paso_minimo, sobre_linea);
}

// Appends points from a towards b at equal steps; b itself is not sampled. With a length of 1000
// and a step of 30, n is 33, the step becomes 30.3 and the last point lies at about 969.7.
void Tdem::Perfil_XY(const vector3D& a, const vector3D& b, TPolilineaCoords& polilinea, bool a_grados,
                     double paso_minimo, bool sobre_linea) {
  const double celda = std::min(std::fabs(Dx), std::fabs(Dy));
  const double paso = std::max(celda, paso_minimo);
  if (!(celda > 0)) return;
  // Cells covered by one step, such as 3 for cells of 30 and a step of 100; capped so that the
  // cast to int stays in range.
  const int nivel = static_cast<int>(std::min(paso / celda, 1e9));
  const vector2D d(b.x - a.x, b.y - a.y);
  const double L = d.Modulo();
  if (!(L >= 1e-7)) return;
  const int n = std::max(2, static_cast<int>(std::min(L / paso, 1e8)));
  const vector2D avance = d / n;
  const double subida = (b.z - a.z) / n;
  double suelo = a.z;
  vector2D p(a.x, a.y);
  for (int i = 0; i < n; ++i, p = p + avance) {
    double h = Altura_XY(p, 0, -9999.0, nivel);
    if (sobre_linea) {
      // The ground never goes below the straight line from a to b, and a void takes the line's
      // height. The line has to advance before the continue below, or skipped points would hold it
      // back.
      if (h < suelo) h = suelo;
      suelo += subida;
    }
    // Drops points at -0.5 or below, among them the -9999 handed to Altura_XY for a missing
    // height, and NaN.
    if (!(h > -0.5)) continue;
    TPuntoCoord c;
    if (a_grados) {
      if (!Proyeccion.XY_a_Grados(p, c, -1)) continue;
    } else {
      c.Asigna_XY(p);
    }
    c.Altitud = static_cast<float>(h);
    polilinea.Anyade_Punto(c);
  }
}

void Tdem::Asigna_Alturas_Polilinea(TPolilineaCoords& polilinea, int modo) {
  for (int i = 0; i < polilinea.Num_Puntos(); ++i) {
    TPuntoCoord& p = polilinea.Punto(i);
    p.Altitud = static_cast<float>(Altura_Coord(p, modo, -1.0));
  }
}

// Copies the cells of rect into destino as 16-bit heights, thinning by a whole number of cells
// when they exceed maximo. destino loses its samples at the very start, so it must not be this
// same grid, and a failure does not bring them back.
bool Tdem::Extrae_Zona(const TRectCoord& rect, Tdem& destino, int64_t maximo, TMonitorProc* monitor, DString& error) {
  destino.Libera_Datos();
  destino.Visor_Paginado.reset();
  destino.Num_Bandas = 1;
  destino.Proyeccion.Copia(&Proyeccion);
  if (destino.Proyeccion.Tipo() == TProyeccionLatLon::Numero_Proyeccion) destino.Proyeccion.Asigna_Metrico(0);
  destino.Bytes_Muestra = 2;
  destino.Orden_Intel = 1;
  destino.Dx = Dx;
  destino.Dy = Dy;
  // The XY values used here are in the configured datum, not in the file's, so the copy carries
  // that one.
  destino.Indice_Datum = Indice_Datum_Configurado();
  int c0, c1, r0, r1;
  if (!Rango_Celdas(rect, true, c0, c1, r0, r1)) return false;
  int64_t filas = int64_t(r1) - r0 + 1, columnas = int64_t(c1) - c0 + 1;
  int sx = 1, sy = 1;
  if (maximo > 0 && filas * columnas > maximo) {
    const double x = std::sqrt(double(filas * columnas) / double(maximo));
    // A region of 1000 x 1000 cells with maximo 250000 gives x 2 and a step of 3, which leaves 334
    // x 334 samples.
    sx = sy = static_cast<int>(x + 1.0);
    filas = (r1 - r0) / sy + 1;
    columnas = (c1 - c0) / sx + 1;
    destino.Dx *= sx;
    destino.Dy *= sy;
  }
  const vector2D primera = Celda_a_XY(c0, r0);
  // Taken from the last sampled cell, since the steps may stop short of c1 and r1.
  const vector2D ultima = Celda_a_XY(c0 + double(columnas - 1) * sx, r0 + double(filas - 1) * sy);
  const TRectangulo2D r = TRectangulo2D::TRectangulo2D_Puntos(primera, ultima);
  destino.Esquina_Sup_Izq = vector2D(r.xIzq, destino.Dy > 0 ? r.ySup : r.yInf);
  destino.Esquina_Inf_Der = vector2D(r.xDer, destino.Dy > 0 ? r.yInf : r.ySup);
  TZonaUTM zona;
  const bool utm = Proyeccion.Tipo() == TProyeccionUTM::Numero_Proyeccion;
  if (utm) Proyeccion.Zona(zona);
  TPuntoCoordProy& e1 = destino.Rect_Coord_Fichero.Esquina1;
  TPuntoCoordProy& e2 = destino.Rect_Coord_Fichero.Esquina2;
  for (TPuntoCoordProy* e : {&e1, &e2}) {
    e->Proyeccion = static_cast<int8_t>(Proyeccion.Tipo());
    if (utm) e->Zona = zona;
  }
  e1.Pon_X(r.xIzq);
  e1.Pon_Y(r.yInf);
  e2.Pon_X(r.xDer);
  e2.Pon_Y(r.ySup);
  destino.Rect_Coord_Fichero.Valido = true;
  destino.Rect_Coord = destino.Rect_Coord_Fichero;
  destino.Rect_XY = r;
  destino.Num_Filas = static_cast<int32_t>(filas);
  destino.Num_Columnas = static_cast<int32_t>(columnas);
  destino.Bytes_Fila = 2 * columnas;
  destino.Tam_Datos = destino.Tamano_Datos();
  if (!destino.Reserva_Datos(error)) return false;
  const int nivel = std::min(sx, sy);
  if (monitor) {
    monitor->Total = destino.Num_Filas;
    monitor->Posicion = 0;
  }
  for (int i = 0; i < destino.Num_Filas; ++i) {
    for (int j = 0; j < destino.Num_Columnas; ++j) {
      const double h = Altura_Celda(c0 + j * sx, r0 + i * sy, nivel);
      const int16_t s = !(h > -32768.0) ? -32768 : h >= 32767.0 ? 32767 : static_cast<int16_t>(h);
      destino.Asigna_Muestra(j, i, s);
    }
    if (monitor) {
      monitor->Posicion = i;
      if (monitor->Cancelado()) return false;
    }
  }
  return true;
}

// Moves only the corners; the samples stay as they are. In latitude and longitude the shift is in
// metres, so each corner goes through UTM and back.
void Tdem::Desplaza(const vector2D& desplazamiento) {
  for (TPuntoCoordProy* e : {&Rect_Coord_Fichero.Esquina1, &Rect_Coord_Fichero.Esquina2}) {
    if (Proyeccion.Tipo() == TProyeccionLatLon::Numero_Proyeccion) {
      TPuntoUTM u;
      TPuntoCoord g(e->X(), e->Y());
      if (!g.A_UTM(u, Indice_Datum)) continue;
      u.x += desplazamiento.x;
      u.y += desplazamiento.y;
      TPuntoCoordProy p;
      p.Asigna_UTM(u);
      if (!p.Cambia_Proyeccion(TProyeccionLatLon::Numero_Proyeccion, true, Indice_Datum)) continue;
      e->Pon_X(p.X());
      e->Pon_Y(p.Y());
    } else {
      e->Pon_X(e->X() + desplazamiento.x);
      e->Pon_Y(e->Y() + desplazamiento.y);
    }
  }
  const TPuntoCoordProy& a = Rect_Coord_Fichero.Esquina1;
  const TPuntoCoordProy& b = Rect_Coord_Fichero.Esquina2;
  Esquina_Sup_Izq = vector2D(a.X(), Dy > 0 ? b.Y() : a.Y());
  Esquina_Inf_Der = vector2D(b.X(), Dy > 0 ? a.Y() : b.Y());
  // The file's corners are in the file's datum: moved into the configured one
  // as every reader does.
  Aplica_Datum();
  // A null Relieve, or one that is no TMapa, gives null and needs no calibration.
  if (TMapa* mapa = dynamic_cast<TMapa*>(Relieve)) Calibra_Mapa(*mapa);
}

// Sets the height of the cells inside the ellipse that fits rect, worked out in cell units.
void Tdem::Modifica_Elipse(const TRectCoord& rect, double altura, TRasterUndo* registro) {
  TRectangulo2D r;
  rect.Rect_Proyeccion(r, Proyeccion);
  double c0, r0, c1, r1;
  XY_a_Celda(vector2D(r.xIzq, r.ySup), c0, r0);
  XY_a_Celda(vector2D(r.xDer, r.yInf), c1, r1);
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);
  const double cc = (c0 + c1) / 2, rc = (r0 + r1) / 2, a = (c1 - c0) / 2, b = (r1 - r0) / 2;
  // NaN differs from itself; it must not reach the casts below.
  if (!(c0 == c0 && r0 == r0)) return;
  const int col_ini = static_cast<int>(std::clamp(c0, 0.0, double(Num_Columnas)));
  const int fila_ini = static_cast<int>(std::clamp(r0, 0.0, double(Num_Filas)));
  for (int col = col_ini; col <= c1 && col < Num_Columnas; ++col)
    for (int fila = fila_ini; fila <= r1 && fila < Num_Filas; ++fila) {
      // At most 1 means inside: columns 10 to 20 give cc 15 and a 5, so on the middle row column
      // 10 gives exactly 1 and is kept.
      const double e = (fila - rc) * (fila - rc) / (b * b) + (col - cc) * (col - cc) / (a * a);
      if (e > 1) continue;
      int16_t antes;
      // The old value is stored before it is overwritten, or an undo would have nothing to
      // restore.
      if (registro && Lee_Muestra(col, fila, antes)) registro->Guarda_Valor(col, fila, antes);
      Asigna_Altura(col, fila, altura);
    }
}
