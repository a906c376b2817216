/*
 * Cuts a set of polylines into the grid cells of several levels and writes them as one file.
 * Crea_MPVF drives the work: it fills an empty plan, copies the layers and has Crea_Fichero write
 * the file's head and create empty cells. Anyade_Polilinea then projects a line or area, clips it
 * against the cells its box meets and appends the pieces in memory. Graba_Celdas writes the cells
 * level by level and patches their positions into tables reserved earlier, so the calls must keep
 * this order. Cierra_Fichero ends it by renaming or removing the temporary file.
 */
#include "Crea_mpvf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Charts.h"
#include "Cjto_polilineas.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Indice_geocodes.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Poligonos_clip.h"
#include "Punt_utm.h"
#include "Zona_mapa.h"

namespace {

// Most points given to one cell record; longer lines are split with shared ends, longer areas are
// halved.
constexpr int Max_Puntos_Pieza = 255;
// Limit on the recursive cuts through holes; at this depth the outer contours are kept and the
// hole contours skipped.
constexpr int Profundidad_Agujeros = 24;

// One source polyline prepared for the map: points in map units.
struct TDatosF2 {
  std::vector<vector2D> Puntos;
  std::vector<int> Partes;  // ring sizes of an area
  // 3 marks an area, clipped as a polygon; other values are clipped as lines.
  int Tipo = 0;
  int32_t Id = -1;
  bool Flechas = false;
  std::string Nombre;
  int32_t Id_Capa = 0;
  // Valid after Limites; the halving of long areas and the choice of cells read them.
  double Left = 0, Right = 0, Top = 0, Bottom = 0;
  void Limites() {
    // Starts from an inverted box so that the first point sets all four sides; without points the
    // box stays inverted.
    Left = Bottom = 1e300;
    Right = Top = -1e300;
    for (const vector2D& p : Puntos) {
      Left = std::min(Left, p.x);
      Right = std::max(Right, p.x);
      Bottom = std::min(Bottom, p.y);
      Top = std::max(Top, p.y);
    }
  }
  // Carries over the attributes but not points, ring sizes or bounds, so a clipped piece starts
  // clean and A_Gpc later takes it as one ring.
  TDatosF2 Vacio() const {
    TDatosF2 d;
    d.Tipo = Tipo;
    d.Id = Id;
    d.Flechas = Flechas;
    d.Nombre = Nombre;
    d.Id_Capa = Id_Capa;
    return d;
  }
};

struct Rect {
  // The order is left, right, bottom, top, with y growing upwards; the brace initialisers below
  // rely on it.
  double l, r, b, t;
  bool Dentro(const vector2D& p) const { return p.x >= l && p.x <= r && p.y >= b && p.y <= t; }
};

// Parameters along a->b where the segment enters and leaves the rectangle;
// false when it misses it.
bool Recorte_Segmento(const vector2D& a, const vector2D& b, const Rect& c, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // One entry per border: left, right, bottom, top. A negative p means the segment heads inwards
  // across that border, a positive one outwards, and q / p is where it crosses. From (0,0) to
  // (10,0) with borders at x = 2 and x = 6, the left gives -2 / -10 = 0.2 and the right 6 / 10 =
  // 0.6, so t0 = 0.2 and t1 = 0.6.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - c.l, c.r - a.x, a.y - c.b, c.t - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this border: no crossing to divide for, and the segment misses only if it lies
    // outside. A segment of zero length takes this branch four times and so counts as inside when
    // its point is.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Entries can only raise t0 and exits only lower t1; once they pass each other the segment
    // misses the rectangle.
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  return true;
}

vector2D En(const vector2D& a, const vector2D& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The line's pieces inside the rectangle (its borders count as inside), each
// in the line's own direction.
void Recorta_Linea(const TDatosF2& d, const Rect& c, std::vector<TDatosF2>& salida) {
  TDatosF2 pieza = d.Vacio();
  // Ends the current piece: fewer than two points make no line and are dropped, and the next piece
  // starts empty with the same attributes.
  auto cierra = [&]() {
    if (pieza.Puntos.size() >= 2) salida.push_back(pieza);
    pieza = d.Vacio();
  };
  const size_t n = d.Puntos.size();
  // A single point has no segment to clip, so it is tested alone and stored without the two-point
  // rule of cierra.
  if (n == 1) {
    if (c.Dentro(d.Puntos[0])) {
      pieza.Puntos.push_back(d.Puntos[0]);
      salida.push_back(pieza);
    }
    return;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    const vector2D& a = d.Puntos[i];
    const vector2D& b = d.Puntos[i + 1];
    double t0, t1;
    if (!Recorte_Segmento(a, b, c, t0, t1)) {
      cierra();
      continue;
    }
    const vector2D p0 = En(a, b, t0), p1 = En(a, b, t1);
    // Entering part-way (t0 > 0) starts a new piece at the border. With x from 2 to 10, the line
    // (0,0), (4,0), (12,0) enters at (2,0), keeps (4,0) and leaves at (10,0): one piece of three
    // points.
    if (pieza.Puntos.empty() || t0 > 0) {
      cierra();
      pieza.Puntos.push_back(t0 > 0 ? p0 : a);
    }
    // An unclipped end uses the source vertex itself, not En's result, so that rounding cannot
    // move it.
    pieza.Puntos.push_back(t1 < 1 ? p1 : b);
    if (t1 < 1) cierra();
  }
  cierra();
}

void A_Gpc(const TDatosF2& d, Tgpc_polygon& g) {
  // Without ring sizes the whole point list is one ring. The bound on k below keeps sizes that ask
  // for too much from reading past the points.
  std::vector<int> partes = d.Partes;
  if (partes.empty()) partes.push_back(int(d.Puntos.size()));
  g.Reserva(int(partes.size()), partes.data());
  size_t k = 0;
  for (size_t i = 0; i < partes.size(); ++i)
    for (int j = 0; j < partes[i] && k < d.Puntos.size(); ++j) g.Pon_Vertice(int(i), j, d.Puntos[k++]);
}

// The area inside the rectangle as hole-free pieces: a result with a hole is
// cut in two through the hole, so that each half opens it to its border.
void Recorta_Area(Tgpc_polygon& area, const Rect& c, const TDatosF2& d, std::vector<TDatosF2>& salida, int prof) {
  Tgpc_polygon rect, res;
  // The clipper's rectangle takes top before bottom, unlike Rect.
  rect.Desde_Rectangulo({c.l, c.r, c.t, c.b});
  // An exception from the polygon clipper ends this branch without adding a piece; the caller goes
  // on with its other rectangles.
  try {
    Tgpc_polygon::Opera(1, area, rect, res);
  } catch (...) {
    return;
  }
  // Keeps the last hole found. One per call is enough, because the recursion meets the others
  // again in the halves.
  int agujero = -1;
  for (int i = 0; i < res.Num_Contornos(); ++i)
    if (res.Es_Agujero(i)) agujero = i;
  if (agujero >= 0 && prof < Profundidad_Agujeros) {
    double xmin = 1e300, xmax = -1e300;
    for (int j = 0; j < res.Num_Vertices(agujero); ++j) {
      vector2D v;
      res.Vertice(agujero, j, v);
      xmin = std::min(xmin, v.x);
      xmax = std::max(xmax, v.x);
    }
    // The cut goes through the middle of the hole's box. A hole from x = 10 to 20 in a cell from 0
    // to 40 is cut at 15, and becomes a notch in the border of the halves 0..15 and 15..40. The
    // halves are cut from res, which is already clipped.
    const double x = (xmin + xmax) / 2;
    Recorta_Area(res, {c.l, x, c.b, c.t}, d, salida, prof + 1);
    Recorta_Area(res, {x, c.r, c.b, c.t}, d, salida, prof + 1);
    return;
  }
  for (int i = 0; i < res.Num_Contornos(); ++i) {
    // Hole contours get here just at the depth limit; fewer than three vertices enclose no area.
    if (res.Es_Agujero(i) || res.Num_Vertices(i) < 3) continue;
    TDatosF2 p = d.Vacio();
    for (int j = 0; j < res.Num_Vertices(i); ++j) {
      vector2D v;
      res.Vertice(i, j, v);
      p.Puntos.push_back(v);
    }
    // The box is needed if Anyade_A_Celda has to halve this piece.
    p.Limites();
    salida.push_back(std::move(p));
  }
}

void Recorta(const TDatosF2& d, const Rect& c, std::vector<TDatosF2>& salida) {
  if (d.Tipo == 3) {
    Tgpc_polygon g;
    A_Gpc(d, g);
    Recorta_Area(g, c, d, salida, 0);
  } else {
    Recorta_Linea(d, c, salida);
  }
}

// Appends a piece to a cell; a line of more than 255 points goes in pieces of
// 255 that share their end vertices, an area keeps its first 255 points... it
// cannot be split without changing its shape, so it is cut into strips first.
void Anyade_Datos(TCeldaMapaVectFast& celda, const TDatosF2& d, size_t desde, size_t n) {
  // Taken before the points go in: the index of the piece's first point, counted in points
  // although the array holds two floats for each.
  const int32_t primero = celda.Num_Puntos();
  for (size_t i = desde; i < desde + n; ++i) {
    celda.Puntos.push_back(float(d.Puntos[i].x));
    celda.Puntos.push_back(float(d.Puntos[i].y));
  }
  TPolilineaFast p;
  p.Prepara();
  p.Pon_Id(d.Id);
  p.Pon_Flechas(d.Flechas);
  p.Pon_Tipo(d.Tipo & 3);
  p.Pon_Id_Capa(d.Id_Capa);
  p.Pon_Num_Puntos(int(n));
  p.Primer_Punto = primero;
  p.Offset_Nombre = -1;
  if (!d.Nombre.empty()) {
    const std::string& t = celda.Texto_Nombres;
    // Looks for the same name among the cell's earlier records so that they can share one copy of
    // the text.
    for (const TPolilineaFast& q : celda.Polilineas) {
      if (q.Offset_Nombre < 0) continue;
      const size_t o = size_t(q.Offset_Nombre);
      // The byte after the match must be the separator, otherwise "A1" would match the start of
      // "A12".
      if (t.compare(o, d.Nombre.size(), d.Nombre) == 0 && o + d.Nombre.size() < t.size() &&
          t[o + d.Nombre.size()] == char(0xAC)) {
        p.Offset_Nombre = q.Offset_Nombre;
        break;
      }
    }
    if (p.Offset_Nombre < 0) {
      // Two separator bytes stand between names and become NULs when the cell is written. "N1" and
      // then "N2" give offsets 0 and 4.
      if (!celda.Texto_Nombres.empty()) celda.Texto_Nombres.append("\xAC\xAC");
      p.Offset_Nombre = int32_t(celda.Texto_Nombres.size());
      celda.Texto_Nombres.append(d.Nombre);
    }
  }
  celda.Polilineas.push_back(p);
}

void Anyade_A_Celda(TCeldaMapaVectFast& celda, const TDatosF2& d) {
  const size_t n = d.Puntos.size();
  if (n == 0) return;
  // Areas of whatever size stay in this branch; lines that are too long fall through to the
  // splitting loop.
  if (d.Tipo == 3 || n <= size_t(Max_Puntos_Pieza)) {
    if (d.Tipo == 3 && n > size_t(Max_Puntos_Pieza)) {
      // An area too long for one record: halve it across its box.
      std::vector<TDatosF2> mitades;
      Tgpc_polygon g;
      A_Gpc(d, g);
      // Cuts across the longer side of the box, so repeated halving tends towards compact pieces
      // rather than slivers.
      const bool ancho = d.Right - d.Left >= d.Top - d.Bottom;
      const double m = ancho ? (d.Left + d.Right) / 2 : (d.Bottom + d.Top) / 2;
      if (ancho) {
        Recorta_Area(g, {d.Left, m, d.Bottom, d.Top}, d, mitades, 0);
        Recorta_Area(g, {m, d.Right, d.Bottom, d.Top}, d, mitades, 0);
      } else {
        Recorta_Area(g, {d.Left, d.Right, d.Bottom, m}, d, mitades, 0);
        Recorta_Area(g, {d.Left, d.Right, m, d.Top}, d, mitades, 0);
      }
      // A half goes on only if it has fewer points than the whole, which guarantees that the
      // recursion ends.
      for (const TDatosF2& h : mitades)
        if (h.Puntos.size() < n) Anyade_A_Celda(celda, h);
      return;
    }
    Anyade_Datos(celda, d, 0, n);
    return;
  }
  size_t desde = 0;
  // Stepping by k - 1 repeats the last vertex as the next piece's first, so no gap shows. 600
  // points give 0..254, 254..508 and 508..599; the condition also stops a last piece of one point.
  while (desde + 1 < n) {
    const size_t k = std::min(size_t(Max_Puntos_Pieza), n - desde);
    Anyade_Datos(celda, d, desde, k);
    desde += k - 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The plan.

void TStatsCapaMPVF::Suma(const int32_t f[6]) {
  // Takes one cell's six figures in the order Graba_Celdas builds them; the first is the cell's
  // estimated size, so a positive value marks a cell with data.
  for (int i = 0; i < 6; ++i) {
    Maximos[i] = std::max(Maximos[i], f[i]);
    Sumas[i] += f[i];
  }
  if (f[0] > 0) ++Celdas_Con_Datos;
}

// Fills the plan from the finest level to the coarsest. The finest grid aims at about 1500 points
// a cell with nearly square cells, and is refined if the resolution f asks for more. The coarser
// levels come from the layers when there are at least two, otherwise from dividing the grid by
// three.
void Calcula_Niveles_MPVF(TParamsCreateVect& plan, const TRectCoord& rect, int64_t puntos, double f,
                          const TCapasPolilineas* capas) {
  // At least one metre a side, so a single point or a straight vertical line does not divide by
  // zero.
  const double W = std::max(rect.Ancho_Metros(), 1.0), H = std::max(rect.Alto_Metros(), 1.0);
  const double r = H / W;
  // 150000 points on a square map give sqrt(100) = 10 and a grid of 11 by 11; below 1500 points
  // the integer division gives 0 and the grid is 1 by 1.
  const double c = std::sqrt(double(puntos / 1500) / r);
  int nx = int(c + 1), ny = int(r * c + 1);
  if (f > 0) {
    // Keeps a cell to about 2000 pixels across at resolution f: a map 100000 m wide at 2 m per
    // pixel asks for 25 columns.
    const int g = int(W / (f * 2000));
    if (g > nx) {
      nx = g;
      ny = std::max(1, int(r * g));
    }
  }
  plan.Capas.clear();
  // One level per top-level layer here: the first takes the computed grid, the others a single
  // cell.
  if (capas && capas->Num_Capas() >= 2) {
    const int n = capas->Num_Capas();
    plan.Capas.push_back({capas->Capa(0).Zoom_Superior, 0, nx, ny});
    for (int i = 1; i < n; ++i) plan.Capas.push_back({i == n - 1 ? 0.0 : capas->Capa(i).Zoom_Superior, 0, 1, 1});
    // Each level serves up to where the next coarser one starts.
    for (size_t i = 0; i + 1 < plan.Capas.size(); ++i)
      plan.Capas[i].Escala_Max = plan.Capas[i + 1].Escala_Min > 0 ? plan.Capas[i + 1].Escala_Min : 1000.0;
    plan.Capas.back().Escala_Max = 1000.0;
    return;
  }
  double inferior = 0.00001;
  while (nx > 0 && ny > 0) {
    // The resolution at which a cell of this level is 2000 pixels wide. A grid of 9 by 9 over
    // 100000 m serves up to about 5.6 m per pixel, the next one of 3 by 3 up to about 16.7.
    double superior = W / nx / 2000;
    if (plan.Capas.empty() && f > 0) superior = f;
    plan.Capas.push_back({inferior, superior, nx, ny});
    inferior = superior;
    // One column or one row ends the series; nx and ny never fall below 1, so the loop needs this
    // exit.
    if (nx < 2 || ny < 2) break;
    nx = std::max(1, nx / 3);
    ny = std::max(1, ny / 3);
  }
  plan.Capas.back().Escala_Min = plan.Capas.back().Escala_Max = 1000.0;
}

void TParamsCreateVect::Niveles_Por_Defecto(const TRectCoord& rect, int64_t puntos, double resolucion,
                                           const TCapasPolilineas* capas) {
  Calcula_Niveles_MPVF(*this, rect, puntos, resolucion, capas);
}

// ---------------------------------------------------------------------------
// Writing.

void TCapaVectorialFast::Crea_Celdas(int nx, int ny, double umbral) {
  Nx = std::max(1, nx);
  Ny = std::max(1, ny);
  Umbral = umbral;
  // Every level covers the map's whole box, which Crea_Fichero must have computed by now.
  Left = Mapa->Left;
  Right = Mapa->Right;
  Top = Mapa->Top;
  Bottom = Mapa->Bottom;
  const double w = (Right - Left) / Nx, h = (Top - Bottom) / Ny;
  // Cells go row by row from the bottom left, so cell (c, f) is at c + f * Nx. Anyade_Polilinea
  // indexes by this order and the position table follows it.
  Celdas.clear();
  for (int f = 0; f < Ny; ++f)
    for (int c = 0; c < Nx; ++c) {
      auto celda = std::make_unique<TCeldaMapaVectFast>(Indice, c, f);
      celda->X0 = Left + c * w;
      celda->X1 = Left + (c + 1) * w;
      celda->Y0 = Bottom + f * h;
      celda->Y1 = Bottom + (f + 1) * h;
      Celdas.push_back(std::move(celda));
    }
  Estadisticas = std::make_unique<TStatsCapaMPVF>();
  Cabecera_Leida = true;
}

// Projects the points, picks the cells touched by their box and stores the clipped pieces. fila0
// and fila1 narrow the rows; negative values set no limit.
void TCapaVectorialFast::Anyade_Polilinea(const TPolilineaCoords& p, int id_capa, int32_t id, int fila0, int fila1) {
  if (p.Num_Puntos() == 0 || Celdas.empty()) return;
  TDatosF2 d;
  d.Tipo = p.Tipo_Polilinea;
  d.Id = id;
  d.Flechas = p.Con_Flecha != 0;
  d.Nombre = p.Fichero.Cadena.Texto();
  d.Id_Capa = id_capa;
  for (int i = 0; i < p.Num_Puntos(); ++i) {
    double x, y;
    // Points that do not project are left out, and the line joins their neighbours.
    if (!Mapa->A_Mapa(p.Punto(i), x, y)) continue;
    d.Puntos.push_back({x, y});
  }
  if (d.Puntos.empty()) return;
  if (d.Tipo == 3 && p.Partes) d.Partes = *p.Partes;
  int suma = 0;
  for (int k : d.Partes) suma += k;
  // Ring sizes are usable only if they add up to the points kept: sizes 4 and 3 with one point
  // left out no longer match, and the area is then treated as one ring.
  if (suma != int(d.Puntos.size())) d.Partes.clear();
  d.Limites();
  int c0, f0, c1, f1;
  Rango_Celdas(d.Left, d.Right, d.Bottom, d.Top, c0, f0, c1, f1);
  if (fila0 >= 0) f0 = std::max(f0, fila0);
  if (fila1 >= 0) f1 = std::min(f1, fila1);
  const double w = (Right - Left) / Nx, h = (Top - Bottom) / Ny;
  std::vector<TDatosF2> piezas;
  for (int f = f0; f <= f1; ++f)
    for (int c = c0; c <= c1; ++c) {
      // Same formula as in Crea_Celdas, so neighbouring cells share exactly the same border value
      // and no strip is lost between them.
      const Rect r{Left + c * w, Left + (c + 1) * w, Bottom + f * h, Bottom + (f + 1) * h};
      if (d.Right < r.l || d.Left > r.r || d.Top < r.b || d.Bottom > r.t) continue;
      piezas.clear();
      Recorta(d, r, piezas);
      for (const TDatosF2& q : piezas) Anyade_A_Celda(*Celdas[size_t(c) + size_t(f) * Nx], q);
    }
}

bool TCapaVectorialFast::Graba_Celdas(TFicheroQOR& f, TMonitorProc* monitor) {
  if (monitor) {
    // The count restarts for each level, since this method runs once per level.
    monitor->Total = int32_t(Celdas.size());
    monitor->Posicion = 0;
  }
  const TMapaVectorialFast& m = *Mapa;
  for (size_t i = 0; i < Celdas.size(); ++i) {
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) return false;
    }
    TCeldaMapaVectFast& c = *Celdas[i];
    // Remembered before writing, because the cell's length is known only afterwards.
    const int64_t posicion = f.Posicion64();
    if (!c.Graba(f, m.Modo_Celdas, m.Clave.empty() ? nullptr : m.Clave.data(), int(m.Clave.size()), 9))
      return false;
    const int64_t fin = f.Posicion64();
    // Jumps back to the cell's 8-byte entry in the table, stores the position and returns to the
    // end, where the next cell must start.
    if (!f.Posiciona64(Offset_Tabla + 8 * int64_t(i)) || !f.Graba_Entero64(posicion) || !f.Posiciona64(fin))
      return false;
    // The first figure estimates the unpacked size: 3 bytes a point, 7 a polyline, the names with
    // a closing NUL and 16 a label. 100 points, 10 polylines and 20 bytes of names give 300 + 70 +
    // 21 = 391.
    const int32_t figuras[6] = {
        int32_t(3 * c.Num_Puntos() + 7 * c.Num_Polilineas() +
                int32_t(c.Texto_Nombres.empty() ? 0 : c.Texto_Nombres.size() + 1) + 16 * int32_t(c.Labels.size())),
        c.Num_Polilineas(), c.Num_Puntos(), int32_t(c.Texto_Nombres.size()), int32_t(c.Labels.size()), 0};
    Estadisticas->Suma(figuras);
    // Written cells leave memory at once.
    Celdas[i].reset();
  }
  return !f.Error_Escritura();
}

namespace {
// Crea_MPVF spells the same suffix itself, so a change must reach both places.
std::string Temporal(const char* nombre) { return std::string(nombre) + ".$tmp"; }
}  // namespace

// Writes all that precedes the cells and creates the levels in memory. Sizes and positions not
// known yet are written as placeholders and patched in place. On false the file may be left open,
// and the caller must still call Cierra_Fichero.
bool TMapaVectorialFast::Crea_Fichero(const char* nombre, const TRectCoord& rect, const TProyeccion& proyeccion,
                                      DString& error, const TParamsCreateVect& plan) {
  if (plan.Capas.empty()) {
    error = "Error param in TMapaVectorialFast";
    return false;
  }
  Proyeccion.Copia(&proyeccion);
  Datum = Indice_Datum_Configurado();
  Rect_Geo = rect;
  Version = mpvf::Version_Escrita;
  Modo_Celdas = plan.Flag;
  TPuntoCoord a, b;
  rect.Esquina_1(a);
  rect.Esquina_2(b);
  Left = Bottom = 1e300;
  Right = Top = -1e300;
  // The projected box of the rectangle's border.
  for (int i = 0; i <= 16; ++i) {
    // Walks the four sides in sixteenths, not just the corners, because a straight side in degrees
    // may be a curve once projected and bulge beyond them.
    const double t = i / 16.0;
    const TPuntoCoord borde[4] = {{a.Longitud + (b.Longitud - a.Longitud) * t, a.Latitud},
                                  {a.Longitud + (b.Longitud - a.Longitud) * t, b.Latitud},
                                  {a.Longitud, a.Latitud + (b.Latitud - a.Latitud) * t},
                                  {b.Longitud, a.Latitud + (b.Latitud - a.Latitud) * t}};
    for (const TPuntoCoord& c : borde) {
      double x, y;
      if (!A_Mapa(c, x, y)) continue;
      Left = std::min(Left, x);
      Right = std::max(Right, x);
      Bottom = std::min(Bottom, y);
      Top = std::max(Top, y);
    }
  }
  // Also catches the case where no point projected, since the box is then still inverted.
  if (!(Right > Left && Top > Bottom)) {
    error = "Error param in TMapaVectorialFast";
    return false;
  }
  TFicheroQOR& f = Fichero_Mapa.Fichero;
  const std::string temporal = Temporal(nombre);
  if (!f.Abre(temporal.c_str(), MODO_HANDLE | MODO_ESCRIBIR | MODO_BINARIO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  // Cierra_Fichero derives the temporary name and the final one from this.
  Fichero.Asigna(nombre);
  f.Graba_Entero(Version);
  f.Graba_Texto(Lista_Datums.Nombre_Datum(Datum).Texto());
  for (const TPuntoCoord& c : {a, b}) {
    f.Graba_Real(c.Longitud);
    f.Graba_Real(c.Latitud);
    f.Graba_Real(c.Altitud);
  }
  DString texto;
  Proyeccion.Escribe_Texto(texto);
  f.Graba_Texto(texto.Texto());
  f.Graba_Real(Left);
  f.Graba_Real(Bottom);
  f.Graba_Real(Right);
  f.Graba_Real(Top);
  f.Graba_Real(Valor_Escala);
  Capas->Graba_Capas_Binario(f);
  const bool redes = Redes_Mapa && Redes_Mapa->Detallada() && Redes_Mapa->Detallada()->Tiene_Datos();
  f.Graba_Char(redes ? 1 : 0);
  if (redes) {
    // Eight bytes are reserved for the section's length and filled in afterwards; the length
    // includes those eight.
    const int64_t inicio = f.Posicion64();
    f.Graba_Entero64(0);
    if (!Redes_Mapa->Graba(f, Modo_Celdas, error)) return false;
    const int64_t fin = f.Posicion64();
    f.Posiciona64(inicio);
    f.Graba_Entero64(fin - inicio);
    f.Posiciona64(fin);
  }
  f.Graba_Entero(Modo_Celdas);
  f.Graba_Entero(0);
  f.Graba_Texto("");
  TIndiceGeoCodesMPVF* indice = Indice();
  f.Graba_Char(indice ? 1 : 0);
  if (indice) {
    // The size word counts itself; it is patched once the section is written.
    const int64_t inicio = f.Posicion64();
    f.Graba_Entero(zona::Marcador_Indice);
    if (!indice->Graba(f, Modo_Celdas)) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
      return false;
    }
    const int64_t fin = f.Posicion64();
    f.Posiciona64(inicio);
    f.Graba_Entero(int32_t(fin - inicio));
    f.Posiciona64(fin);
  }
  f.Graba_Entero(int32_t(plan.Capas.size()));
  // One 8-byte slot per level, zero for now. Level 0 is patched below, the others in Graba_Celdas.
  Posicion_Tabla_Niveles = f.Posicion64();
  for (size_t i = 0; i < plan.Capas.size(); ++i) f.Graba_Entero64(0);
  Niveles.clear();
  for (size_t i = 0; i < plan.Capas.size(); ++i) {
    auto n = std::make_unique<TCapaVectorialFast>(this, int(i));
    n->Crea_Celdas(plan.Capas[i].Celdas_X, plan.Capas[i].Celdas_Y, plan.Capas[i].Escala_Max);
    Niveles.push_back(std::move(n));
  }
  TCapaVectorialFast& n0 = *Niveles[0];
  // Just level 0's header goes here: its cells come next in the file, and each later header is
  // written right before its own cells.
  n0.Graba_Cabecera(f);
  const int64_t fin = f.Posicion64();
  f.Posiciona64(Posicion_Tabla_Niveles);
  f.Graba_Entero64(n0.Offset_Cabecera);
  f.Posiciona64(fin);
  if (f.Error_Escritura()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  return true;
}

void TMapaVectorialFast::Anyade_Polilinea(const TPolilineaCoords& p, int id_capa, int nivel, int32_t id, int fila0,
                                          int fila1) {
  if (nivel < 0 || nivel >= int(Niveles.size())) return;
  Niveles[size_t(nivel)]->Anyade_Polilinea(p, id_capa, id, fila0, fila1);
}

bool TMapaVectorialFast::Graba_Celdas(TMonitorProc* monitor, DString& error) {
  TFicheroQOR& f = Fichero_Mapa.Fichero;
  for (size_t i = 0; i < Niveles.size(); ++i) {
    TCapaVectorialFast& n = *Niveles[i];
    if (i > 0) {
      // Level 0 already has its header from Crea_Fichero.
      n.Graba_Cabecera(f);
      const int64_t fin = f.Posicion64();
      f.Posiciona64(Posicion_Tabla_Niveles + 8 * int64_t(i));
      f.Graba_Entero64(n.Offset_Cabecera);
      f.Posiciona64(fin);
    }
    if (!n.Graba_Celdas(f, monitor)) {
      // Tells a cancel by the user from a failed write, which both arrive here as false.
      error = monitor && monitor->Cancelado() ? "Cancelled" : "Error writing the mpvf cells";
      return false;
    }
  }
  return true;
}

bool TMapaVectorialFast::Cierra_Fichero(bool conserva) {
  TFicheroQOR& f = Fichero_Mapa.Fichero;
  // Read before closing, and Cierra comes first in the next condition so that the file is closed
  // even when it will not be kept.
  const bool escrito = !f.Error_Escritura();
  const bool ok = f.Cierra() && escrito && conserva;
  const std::string nombre = Fichero.Cadena.Texto();
  if (!ok) {
    std::remove(Temporal(nombre.c_str()).c_str());
    return false;
  }
  return std::rename(Temporal(nombre.c_str()).c_str(), nombre.c_str()) == 0;
}

// ---------------------------------------------------------------------------
// The driver.

int64_t Puntos_Fuente_MPVF(TCjtoPolilineasCoords& fuente) {
  int64_t n = 0;
  for (int i = 0; i < fuente.Num_Polilineas(); ++i) n += fuente.Polilinea(i).Num_Puntos();
  return n;
}

double Resolucion_Fuente_MPVF(const TCapasPolilineas& capas) {
  double r = -1;
  // Looks at the top-level layers, without going into sublayers.
  for (int i = 0; i < capas.Num_Capas(); ++i) {
    const double z = capas.Capa(i).Zoom_Superior;
    if (z > 0.001 && (r < 0 || z < r)) r = z;
  }
  return r;
}

bool Capa_En_Nivel(const TCapaPolilineas* capa, const TParamsCreateVectCapa& nivel) {
  if (!capa) return true;
  // A limit of zero or less means no limit; otherwise the two ranges must meet. For a level from 5
  // to 20, a layer up to 3 is left out and one from 10 to 50 is taken.
  if (capa->Zoom_Superior > 0 && capa->Zoom_Superior < nivel.Escala_Min) return false;
  if (capa->Zoom_Inferior > 0 && capa->Zoom_Inferior > nivel.Escala_Max) return false;
  return true;
}

bool Renumera_Capas_MPVF(TCapasPolilineas& capas, std::map<int, int>& ids, DString& error) {
  // Cell records hold 14-bit layer ids: larger ids (the program gives new
  // layers ids from 20000) are renumbered in the map's copy of the layers.
  std::set<int> usados;
  std::vector<TCapaPolilineas*> lista;
  // Gathers all layers and sublayers before changing any, so a new id cannot collide with one
  // found later.
  std::function<void(TCapasPolilineas&)> recoge = [&](TCapasPolilineas& c) {
    for (int i = 0; i < c.Num_Capas(); ++i) {
      lista.push_back(&c.Capa(i));
      usados.insert(c.Capa(i).Id);
      if (c.Capa(i).Subcapas) recoge(*c.Capa(i).Subcapas);
    }
  };
  recoge(capas);
  int libre = 1;
  for (TCapaPolilineas* c : lista) {
    if (c->Id >= 0 && c->Id <= 0x3FFF) continue;
    // A large id met twice gets the same new one, keeping equal ids equal.
    if (ids.count(c->Id)) {
      c->Id = ids[c->Id];
      continue;
    }
    while (usados.count(libre)) ++libre;
    if (libre > 0x3FFF) {
      error = "Too many layers for a fast vector map";
      return false;
    }
    // With layers 1, 2 and 20000 the last becomes 3, and ids maps 20000 to 3 for the cell records.
    ids[c->Id] = libre;
    usados.insert(libre);
    c->Id = libre;
  }
  return true;
}

bool Crea_MPVF(TCjtoPolilineasCoords& fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
               TMonitorProc* monitor) {
  error.Vacia();
  TRectCoord rect;
  for (int i = 0; i < fuente.Num_Polilineas(); ++i) fuente.Polilinea(i).Anyade_Limites(rect);
  if (!rect.Valido) {
    error = "Error, the vector map has no elements";
    return false;
  }
  if (plan.Capas.empty())
    plan.Niveles_Por_Defecto(rect, Puntos_Fuente_MPVF(fuente), Resolucion_Fuente_MPVF(fuente.Capas), &fuente.Capas);
  TProyeccion proyeccion;
  if (!fuente.Proyeccion.Esta_Vacia()) {
    proyeccion.Copia(&fuente.Proyeccion);
  } else {
    TPuntoCoord centro;
    rect.Centro(centro);
    // The UTM zone of the map's centre.
    proyeccion.Asigna_Tipo(0);
    // Zones are 6 degrees wide from 180 west: longitude -3.7 gives 176.3 / 6 = 29.4, so zone 30.
    // The letters N and M are the bands on either side of the equator.
    proyeccion.Asigna_Zona(TZonaUTM(int(std::floor((centro.Longitud + 180) / 6)) + 1, centro.Latitud >= 0 ? 'N' : 'M'));
  }
  auto mapa = std::make_unique<TMapaVectorialFast>(nullptr);
  // A copy, so that renumbering leaves the source's layers alone.
  Copia_Capas(*mapa->Capas, fuente.Capas);
  std::map<int, int> ids;
  if (!Renumera_Capas_MPVF(*mapa->Capas, ids, error)) return false;
  auto id_celda = [&](int id) {
    auto i = ids.find(id);
    return i == ids.end() ? id : i->second;
  };
  bool ok = mapa->Crea_Fichero(nombre, rect, proyeccion, error, plan);
  if (ok) {
    for (size_t n = 0; n < plan.Capas.size() && ok; ++n) {
      for (int i = 0; i < fuente.Num_Polilineas(); ++i) {
        const TPolilineaCoords& p = fuente.Polilinea(i);
        // A polyline without a layer of its own is looked up by number; if none is found it goes
        // into all levels.
        const TCapaPolilineas* capa = p.Capa ? p.Capa : fuente.Capas.Busca_Capa(p.Num_Capa);
        if (!Capa_En_Nivel(capa, plan.Capas[n])) continue;
        // The id stored is the polyline's index in the source, shared by all its pieces.
        mapa->Anyade_Polilinea(p, id_celda(capa ? capa->Id : p.Num_Capa), int(n), i, -1, -1);
      }
      if (monitor && monitor->Cancelado()) {
        error = "Cancelled";
        ok = false;
      }
    }
  }
  if (ok) ok = mapa->Graba_Celdas(monitor, error);
  const bool cerrado = mapa->Cierra_Fichero(ok) && ok;
  if (!cerrado) {
    // Also removes the finished temporary file when the renaming failed.
    std::remove((std::string(nombre) + ".$tmp").c_str());
    if (error.Es_Vacia()) error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  return true;
}

bool Crea_MPVF_Fuente(TElementoGPS* fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
                      TMonitorProc* monitor) {
  TCjtoPolilineasCoords* cjto = dynamic_cast<TCjtoPolilineasCoords*>(fuente);
  TElementoGPS* mapa = fuente;
  // A map stands for its vector map; if it has none, the casts below give null and the error is
  // returned.
  if (auto* m = dynamic_cast<TMapa*>(fuente)) mapa = m->Mapa_Vectorial;
  if (!cjto)
    if (auto* v = dynamic_cast<TMapaVectorialBase*>(mapa)) cjto = v->Cjto_Polilineas();
  if (!cjto) {
    error = "Error, the vector map has no elements";
    return false;
  }
  return Crea_MPVF(*cjto, nombre, plan, error, monitor);
}
