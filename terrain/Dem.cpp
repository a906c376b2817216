/*
 * Holds an elevation grid, either in a memory block or behind a paged source, and answers
 * elevations and surface normals for positions on it. A query in degrees is projected to XY,
 * turned into a fractional cell and read through Altura_Celda, which hides the difference between
 * the two sources. Rect_XY, on which the cell conversions rest, is derived from Rect_Coord by
 * Calcula_Rectangulo_XY, so a change of rectangle or datum has to pass through it. The writing
 * methods work on the memory block only.
 */
#include "Dem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "Charts.h"
#include "Datums.h"
#include "Dib_ig.h"
#include "Filtros_dib.h"
#include "Plat_memoria.h"
#include "Proy_geograficas.h"
#include "Proy_utm.h"
#include "Valor_campo.h"

namespace {

// A count or index from a double: truncated toward zero, saturated to the int
// range (NaN gives 0), so that damaged sizes never make an undefined conversion.
int Entero_Saturado(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

Tdem::Tdem(TElementoGPS* padre, TElementoGPS* relieve) : TElementoGPS(TIPO_ELEM_DEM, padre), Relieve(relieve) {
  Reinicia();
}

Tdem::~Tdem() {
  Desenlaza_Imagen();
  Reinicia();
  // The owned map is destroyed with the members, so Relieve must not go on pointing at it.
  if (mapa_propio_ && Relieve == mapa_propio_.get()) Relieve = nullptr;
}

// Chooses how to release by reservado_, the size at allocation, because Tam_Datos may already hold
// the size of the next grid, as when Reserva_Datos calls here.
void Tdem::Libera_Datos() {
  if (Datos) {
    if (reservado_ >= int64_t(plat::Bytes_Bloque_Grande))
      plat::Libera_Bloque_Grande(Datos, size_t(reservado_));
    else
      std::free(Datos);
  }
  Datos = nullptr;
  reservado_ = 0;
}

// Dx, Dy, the projection and the rectangles keep their old values, so the next grid has to set
// them.
void Tdem::Reinicia() {
  Libera_Datos();
  Visor_Paginado.reset();
  Num_Filas = Num_Columnas = 0;
  Bytes_Fila = 0;
  Tam_Datos = 0;
  Bytes_Muestra = 0;
  Num_Bandas = 1;
  Orden_Intel = 0;
  Altura_Max = Altura_Min = -9999;
  Tam_Celda_Metros = 5000.0;
  Indice_Datum = -1;
  Offset_Grid_X = Offset_Grid_Y = 0;
}

bool Tdem::Reserva_Datos(DString& error) {
  Libera_Datos();
  void* p = nullptr;
  // A zero or negative size, or one beyond size_t on a 32-bit build, leaves p null and takes the
  // failure path.
  if (Tam_Datos > 0 && uint64_t(Tam_Datos) <= std::numeric_limits<size_t>::max()) {
    if (Tam_Datos >= int64_t(plat::Bytes_Bloque_Grande))
      p = plat::Reserva_Bloque_Grande(size_t(Tam_Datos));
    else
      p = std::malloc(size_t(Tam_Datos));
  }
  if (!p) {
    error = "Out of menory creating the DEM memory buffer";
    return false;
  }
  Datos = static_cast<uint8_t*>(p);
  reservado_ = Tam_Datos;
  return true;
}

void Tdem::Asigna_Paginado(std::unique_ptr<TFuentePaginadaDem> fuente) {
  // Altura_Celda prefers Datos, so the memory block has to go for the paged source to be read.
  Libera_Datos();
  Tam_Datos = 0;
  Bytes_Fila = 0;
  Visor_Paginado = std::move(fuente);
}

bool Tdem::Crea_Vacia(const TProyeccion& proyeccion, double x_izq, double y_inf, double x_der, double y_sup,
                      double dx, double dy, bool con_muestras) {
  Libera_Datos();
  Visor_Paginado.reset();
  Proyeccion.Copia(&proyeccion);
  Dx = dx;
  Dy = dy;
  // Truncation drops a partial last cell: a height of 100 with Dy = 30 gives 3 rows. A negative Dy
  // with y_sup above y_inf gives a negative count, rejected below.
  Num_Filas = Entero_Saturado((y_sup - y_inf) / Dy);
  Num_Columnas = Entero_Saturado((x_der - x_izq) / Dx);
  Bytes_Muestra = 2;
  Bytes_Fila = 2 * int64_t(Num_Columnas);
  Tam_Datos = Tamano_Datos();
  Orden_Intel = 1;
  DString error;
  if (Num_Filas <= 0 || Num_Columnas <= 0 || (con_muestras && !Reserva_Datos(error))) return false;
  Esquina_Sup_Izq = vector2D(x_izq, y_sup);
  Deriva_Cabecera(x_izq, y_sup);
  TZonaUTM zona;
  const bool utm = Proyeccion.Tipo() == TProyeccionUTM::Numero_Proyeccion;
  if (utm) Proyeccion.Zona(zona);
  for (TPuntoCoordProy* e : {&Rect_Coord_Fichero.Esquina1, &Rect_Coord_Fichero.Esquina2}) {
    e->Proyeccion = static_cast<int8_t>(Proyeccion.Tipo());
    if (utm) e->Zona = zona;
  }
  Rect_Coord = Rect_Coord_Fichero;
  Calcula_Rectangulo_XY();
  return true;
}

// ---------------------------------------------------------------- geometry

vector2D Tdem::Celda_a_XY(double columna, double fila) const {
  // Rows run down from ySup when Dy is positive and up from yInf when it is negative: with ySup =
  // 1000 and Dy = 30 row 2 lies at 940, with yInf = 0 and Dy = -30 at 60.
  const double R = Dy > 0 ? Rect_XY.ySup : Rect_XY.yInf;
  return vector2D(Rect_XY.xIzq + columna * Dx, R - fila * Dy);
}

void Tdem::XY_a_Celda(const vector2D& p, double& columna, double& fila) const {
  const double R = Dy > 0 ? Rect_XY.ySup : Rect_XY.yInf;
  columna = (p.x - Rect_XY.xIzq) / Dx;
  fila = (R - p.y) / Dy;
}

bool Tdem::Celda_a_Grados(int columna, int fila, TPuntoCoord& c) const {
  // Only negative cells are refused; those past the last row or column are extrapolated.
  if (columna < 0 || fila < 0) return false;
  return Proyeccion.XY_a_Grados(Celda_a_XY(columna, fila), c, -1);
}

bool Tdem::Coord_Celda(int columna, int fila, int nivel, TPuntoCoord& c) const {
  if (!Celda_a_Grados(columna, fila, c)) return false;
  c.Altitud = nivel < 0 ? -1.0f : static_cast<float>(Altura_Celda(columna, fila, nivel));
  return true;
}

bool Tdem::Celda_a_XYZ(int columna, int fila, vector3D& p) const {
  vector2D xy = Celda_a_XY(columna, fila);
  p = vector3D(xy.x, xy.y, Altura_Celda(columna, fila, 0));
  return true;
}

bool Tdem::Rango_Celdas(const TRectCoord& rect, bool limita, int& col_min, int& col_max, int& fila_min,
                        int& fila_max) const {
  vector2D a, b;
  if (!Proyeccion.Grados_a_XY(rect.Esquina1.Coord_Grados(), a, -1) ||
      !Proyeccion.Grados_a_XY(rect.Esquina2.Coord_Grados(), b, -1))
    return false;
  double ca, fa, cb, fb;
  XY_a_Celda(a, ca, fa);
  XY_a_Celda(b, cb, fb);
  auto trunca = [](double v) { return Entero_Saturado(v); };
  // The 1 added before truncating takes in the partly covered last cell: 3.2 to 7.6 gives 3 to 8.
  col_min = trunca(std::min(ca, cb));
  col_max = trunca(std::max(ca, cb) + 1);
  fila_min = trunca(std::min(fa, fb));
  fila_max = trunca(std::max(fa, fb) + 1);
  if (limita) {
    // A rectangle wholly outside is not refused but collapses onto the border: columns 120 to 130
    // of a grid with 100 become 99 to 99.
    auto limite = [](int& v, int n) { v = std::max(0, std::min(v, n - 1)); };
    limite(col_min, Num_Columnas);
    limite(col_max, Num_Columnas);
    limite(fila_min, Num_Filas);
    limite(fila_max, Num_Filas);
  }
  return true;
}

bool Tdem::Contiene_Coord(const TPuntoCoord& c, bool margen, bool rechaza_sin_datos) const {
  vector2D p;
  if (!Proyeccion.Grados_a_XY(c, p, -1)) return false;
  return Contiene_XY(p, margen, rechaza_sin_datos);
}

bool Tdem::Contiene_XY(const vector2D& p, bool margen, bool rechaza_sin_datos) const {
  auto dentro = [&](double mx, double my) {
    return p.x >= Rect_XY.xIzq - mx && p.x <= Rect_XY.xDer + mx && p.y >= Rect_XY.yInf - my &&
           p.y <= Rect_XY.ySup + my;
  };
  if (!dentro(0, 0) && !(margen && dentro(std::fabs(Dx), std::fabs(Dy)))) return false;
  if (rechaza_sin_datos) {
    double fx, fy;
    XY_a_Celda(p, fx, fy);
    const double h = Altura_Celda(Entero_Saturado(fx), Entero_Saturado(fy), 1);
    if (Entero_Saturado(h) == Sin_Datos) return false;
  }
  return true;
}

void Tdem::Calcula_Rectangulo_XY() {
  if (Proyeccion.Tipo() == TProyeccionLatLon::Numero_Proyeccion) Proyeccion.Asigna_Metrico(0);
  vector2D a(0, 0), b(0, 0);
  Proyeccion.Grados_a_XY(Rect_Coord.Esquina1.Coord_Grados(), a, -1);
  Proyeccion.Grados_a_XY(Rect_Coord.Esquina2.Coord_Grados(), b, -1);
  Rect_XY = TRectangulo2D::TRectangulo2D_Puntos(a, b);
  Rect_Coord.Normaliza();
  Rect_Coord_Fichero.Normaliza();
  // With no cells the former size stays. 3000 m over 100 columns and 2000 m over 100 rows give (30
  // + 20) / 2 = 25.
  if (Num_Columnas > 0 && Num_Filas > 0)
    Tam_Celda_Metros = (Rect_Coord.Ancho_Metros() / Num_Columnas + Rect_Coord.Alto_Metros() / Num_Filas) * 0.5;
}

// ---------------------------------------------------------------- elevations

int Tdem::Capa_De_Nivel(int nivel) {
  // Whole part of the base 2 logarithm: levels 0 and 1 give layer 0, 2 and 3 give 1, 4 to 7 give
  // 2.
  int n = 0;
  while (nivel >= 2) {
    nivel /= 2;
    ++n;
  }
  return n;
}

double Tdem::Altura_Paginada(int columna, int fila, int nivel) const {
  TFuentePaginadaDem& f = *Visor_Paginado;
  // A level coarser than the source offers falls back to its last layer. Each layer halves the
  // cell indexes, so column 13 becomes column 3 in layer 2.
  const int capa = std::min(Capa_De_Nivel(nivel), std::max(0, f.Num_Capas() - 1));
  int c = columna < 0 ? 0 : columna >> capa;
  int r = fila < 0 ? 0 : fila >> capa;
  // The stencils ask for cells past the border: clamped as in memory.
  const int ancho = std::max(1, f.Ancho() >> capa), alto = std::max(1, f.Alto() >> capa);
  if (c >= ancho) c = ancho - 1;
  if (r >= alto) r = alto - 1;
  uint16_t v = f.Pixel(capa, c, r);
  if (Orden_Intel == 0) Invierte_Bytes_16(&v);
  return static_cast<int16_t>(v);
}

// Cells outside the grid are clamped to the nearest border cell, which lets the interpolation and
// the normals ask for neighbours without testing them. nivel matters only to the paged source;
// with no source at all the result is 0.
double Tdem::Altura_Celda(int columna, int fila, int nivel) const {
  if (Datos) {
    // 64 bits keep a saturated index plus its offset from overflowing.
    int64_t c = int64_t(columna) + Offset_Grid_X, r = int64_t(fila) + Offset_Grid_Y;
    if (c < 0) c = 0;
    if (r < 0) r = 0;
    if (c >= Num_Columnas) c = Num_Columnas - 1;
    if (r >= Num_Filas) r = Num_Filas - 1;
    const int64_t o = r * Bytes_Fila + c * Bytes_Muestra;
    if (o < 0 || o + Bytes_Muestra > Tam_Datos) return -1.0;
    const uint8_t* p = Datos + o;
    if (Bytes_Muestra == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      if (Orden_Intel == 0) v = static_cast<uint16_t>((v >> 8) | (v << 8));
      return static_cast<int16_t>(v);
    }
    if (Bytes_Muestra == 4) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    return -1.0;
  }
  if (Visor_Paginado) return Altura_Paginada(columna, fila, nivel);
  return 0.0;
}

double Tdem::Altura_XY(const vector2D& p, int modo, double defecto, int nivel) const {
  double fx, fy;
  XY_a_Celda(p, fx, fy);
  // Written as a negation so that NaN also returns defecto. Up to one cell outside is accepted and
  // then moved to the border.
  if (!(fx >= -1 && fy >= -1 && fx <= Num_Columnas && fy <= Num_Filas)) return defecto;
  if (fx < 0) fx = 0;
  if (fy < 0) fy = 0;
  if (fx >= Num_Columnas) fx = Num_Columnas - 1;
  if (fy >= Num_Filas) fy = Num_Filas - 1;
  if (nivel > 1) return Altura_Celda(Entero_Saturado(fx), Entero_Saturado(fy), nivel);
  const int c0 = static_cast<int>(fx), c1 = static_cast<int>(fx + 1);
  const int r0 = static_cast<int>(fy), r1 = static_cast<int>(fy + 1);
  double h0 = Altura_Celda(c0, r0, 1), h1 = Altura_Celda(c1, r0, 1);
  double h2 = Altura_Celda(c1, r1, 1), h3 = Altura_Celda(c0, r1, 1);
  const bool v0 = h0 > Sin_Datos, v1 = h1 > Sin_Datos, v2 = h2 > Sin_Datos, v3 = h3 > Sin_Datos;
  if (!v0) h0 = defecto;
  if (!v1) h1 = defecto;
  if (!v2) h2 = defecto;
  if (!v3) h3 = defecto;
  const double ax = fx - c0, bx = c1 - fx, ay = fy - r0, by = r1 - fy;
  // Where one of the two cells lacks data the other stands alone; with ax = 0.25, 100 and 200 give
  // 125.
  auto fila_valor = [&](double a, bool va, double b, bool vb) {
    if (va && vb) return (a * bx + b * ax) / (ax + bx);
    if (va) return a;
    if (vb) return b;
    return defecto;
  };
  const double T = fila_valor(h0, v0, h1, v1);
  const double B = fila_valor(h3, v3, h2, v2);
  double bilineal = (T * by + B * ay) / (ay + by);
  // A row no higher than defecto counts as empty and the other row replaces it.
  if (!(T > defecto)) bilineal = B;
  if (!(B > defecto)) bilineal = T;
  if (modo < 1 || modo > 3) return bilineal;
  const double Lc = (h0 * by + h3 * ay) / (ay + by);
  const double Rc = (h1 * by + h2 * ay) / (ay + by);
  // Modes 1 to 3 treat the cell as two flat triangles. S1 splits it along the diagonal h0-h2, S2
  // along h1-h3, and mode 3 takes the higher. With h0 to h3 = 0, 10, 20, 40, ax = 0.25 and ay =
  // 0.5, Lc is 20 and B is 35, so S1 = 15; T is 2.5, so S2 = 22.5.
  const double S1 = ay > ax ? Lc + (B - h3) : Rc + (T - h1);
  if (modo == 1) return S1;
  const double S2 = ay < bx ? Lc + (T - h0) : Rc + (B - h2);
  if (modo == 2) return S2;
  return S1 > S2 ? S1 : S2;
}

double Tdem::Altura_Coord(const TPuntoCoord& c, int modo, double defecto) const {
  vector3D p(0, 0, 0);
  if (!Proyeccion.Grados_a_Proyeccion(c, p, -1)) return defecto;
  return Altura_XY(vector2D(p.x, p.y), modo, defecto, 1);
}

vector3D Tdem::Normal_Celda(int columna, int fila, const TProyeccion* proyeccion, double espaciado_x,
                            double espaciado_y, int plantilla, int paso) const {
  // Steps in whole cells, at least 1: a spacing of 90 over Dx = 30 gives 3. A positive paso
  // replaces both steps and the level.
  int sx = std::max(1, Entero_Saturado(espaciado_x / Dx));
  int sy = std::max(1, Entero_Saturado(espaciado_y / Dy));
  int nivel = std::min(sx, sy);
  if (paso > 0) sx = sy = nivel = paso;
  const int c = columna, r = fila;
  int vecinos[8][2];
  int n = 0;
  auto pon = [&](int x, int y) {
    vecinos[n][0] = x;
    vecinos[n][1] = y;
    ++n;
  };
  // The six or eight neighbours are listed in order round the cell, since the sum below pairs each
  // with the next; the four follow the parameter order of Normal_Cuatro_Vecinos.
  if (plantilla == 0) {
    pon(c, r - sy), pon(c, r + sy), pon(c + sx, r), pon(c - sx, r);
  } else if (plantilla == 1) {
    pon(c, r + sy), pon(c + sx, r + sy), pon(c + sx, r), pon(c, r - sy), pon(c - sx, r - sy), pon(c - sx, r);
  } else {
    pon(c, r + sy), pon(c + sx, r + sy), pon(c + sx, r), pon(c + sx, r - sy), pon(c, r - sy),
        pon(c - sx, r - sy), pon(c - sx, r), pon(c - sx, r + sy);
  }
  // Scales the axes so that a neighbour sx cells away lies espaciado_x away.
  const double fx = espaciado_x / sx, fy = espaciado_y / sy;
  auto punto = [&](int x, int y) {
    double z = Altura_Celda(x, y, nivel);
    if (z < 0) z = 0;
    return vector3D(x * fx, y * fy, z);
  };
  const vector3D p0 = punto(c, r);
  vector3D d[8];
  for (int k = 0; k < n; ++k) {
    d[k] = punto(vecinos[k][0], vecinos[k][1]) - p0;
    if (plantilla != 0) d[k].Normaliza();
  }
  vector3D suma(0, 0, 0);
  auto anade = [&](vector3D v, bool normaliza) {
    if (normaliza) v.Normaliza();
    // Each partial normal is turned upward, so the winding of the pair does not matter.
    if (v.z < 0) v = v * -1.0;
    suma = suma + v;
  };
  if (plantilla == 0) return Normal_Cuatro_Vecinos(d[0], d[1], d[2], d[3]);
  for (int k = 0; k < n; ++k) anade(d[(k + 1) % n].Producto_Vectorial(d[k]), true);
  // y was built from the row number; its sign is changed so that it grows against the rows.
  suma.y = -suma.y;
  suma.Normaliza();
  return suma;
}

// The four products are summed without being normalized, so pairs nearer to a right angle weigh
// more. On flat ground each one ends as (0,0,1), and so does the result.
vector3D Normal_Cuatro_Vecinos(vector3D arriba, vector3D abajo, vector3D dcha, vector3D izq) {
  arriba.Normaliza();
  abajo.Normaliza();
  dcha.Normaliza();
  izq.Normaliza();
  vector3D suma(0, 0, 0);
  auto anade = [&](vector3D v) {
    if (v.z < 0) v = v * -1.0;
    suma = suma + v;
  };
  anade(dcha.Producto_Vectorial(arriba));
  anade(arriba.Producto_Vectorial(izq));
  anade(izq.Producto_Vectorial(abajo));
  anade(abajo.Producto_Vectorial(dcha));
  suma.y = -suma.y;
  suma.Normaliza();
  return suma;
}

bool Tdem::Altura_y_Normal(const TPuntoCoord& c, const TProyeccion* proyeccion, vector3D& normal, double& altura,
                           int modo, double espaciado_x, double espaciado_y, double defecto) const {
  normal = vector3D(0, 0, 1);
  vector3D p(0, 0, 0);
  if (!Proyeccion.Grados_a_Proyeccion(c, p, -1)) return defecto != 0;
  double fx = 1, fy = 1;
  Proyeccion.Factores_Escala(c, fx, fy);
  const int sx = std::max(1, Entero_Saturado(espaciado_x / (Dx * fx)));
  const int sy = std::max(1, Entero_Saturado(espaciado_y / (Dy * fy)));
  const int nivel = std::min(sx, sy);
  const vector2D xy(p.x, p.y);
  altura = Altura_XY(xy, modo, defecto, nivel);
  if (altura > defecto) {
    double cx, cy;
    XY_a_Celda(xy, cx, cy);
    // Nearest whole cell; an exact half goes down.
    const int ix = Entero_Saturado(std::ceil(cx - 0.5)), iy = Entero_Saturado(std::ceil(cy - 0.5));
    normal = Normal_Celda(ix, iy, proyeccion, espaciado_x, espaciado_y, 3, nivel);
    return true;
  }
  // Without a height the normal stays vertical and success depends on defecto: a nonzero default
  // is accepted as an elevation.
  return defecto != 0;
}

void Tdem::Calcula_Max_Min() {
  // A maximum above 0 counts as already known; otherwise the grid is scanned.
  if (!Datos || Altura_Max > 0) return;
  int maximo = -9999, minimo = 9999;
  for (int r = 0; r < Num_Filas; ++r)
    for (int c = 0; c < Num_Columnas; ++c) {
      const double h = Altura_Celda(c, r, 1);
      if (!(h > -500 && h < 10000)) continue;
      const int v = static_cast<int>(h);
      if (v < -499 || v > 9999) continue;
      if (v > maximo) maximo = v;
      if (v < minimo) minimo = v;
    }
  // With no cell in range these end as -9999 and 9999, the maximum below the minimum.
  Altura_Max = maximo;
  Altura_Min = minimo;
}

// ---------------------------------------------------------------- writing cells

void Tdem::Asigna_Altura(int columna, int fila, double altura) {
  // The grid offsets are not applied to writes. The caller must keep columna inside the row: only
  // the whole byte offset is tested, and a column past the end would reach the next row.
  const int64_t o = int64_t(fila) * Bytes_Fila + int64_t(columna) * Bytes_Muestra;
  if (!Datos || Bytes_Muestra != 2 || o < 0 || o + 2 > Tam_Datos) return;
  int16_t v;
  // NaN fails the comparison too and becomes -32768; 70000 is held at 32767 and 12.9 truncates to
  // 12.
  if (!(altura > -32768.0))
    v = -32768;
  else if (altura >= 32767.0)
    v = 32767;
  else
    v = static_cast<int16_t>(altura);
  if (Orden_Intel == 0) Invierte_Bytes_16(&v);
  std::memcpy(Datos + o, &v, 2);
}

bool Tdem::Asigna_Muestra(int columna, int fila, int16_t muestra) {
  const int64_t o = int64_t(fila) * Bytes_Fila + int64_t(columna) * Bytes_Muestra;
  if (!Datos || o < 0 || o + 2 > Tam_Datos) return false;
  // Stored as it comes, without the swap of Asigna_Altura, so the sample must already be in the
  // grid's byte order.
  if (Bytes_Muestra == 2) std::memcpy(Datos + o, &muestra, 2);
  return true;
}

bool Tdem::Lee_Muestra(int columna, int fila, int16_t& muestra) const {
  const int64_t o = int64_t(fila) * Bytes_Fila + int64_t(columna) * Bytes_Muestra;
  if (!Datos || Bytes_Muestra != 2 || o < 0 || o + 2 > Tam_Datos) return false;
  std::memcpy(&muestra, Datos + o, 2);
  if (Orden_Intel == 0) Invierte_Bytes_16(&muestra);
  return true;
}

// ---------------------------------------------------------------- datum and slots

void Tdem::Aplica_Datum() {
  // Starting from the file's rectangle keeps repeated calls from adding one shift to another in
  // Rect_Coord.
  Rect_Coord = Rect_Coord_Fichero;
  Cambia_Datum(Indice_Datum, -1);
}

void Tdem::Cambia_Datum(int datum_origen, int datum_destino) {
  Rect_Coord.Cambia_Datum(datum_origen, datum_destino);
  Calcula_Rectangulo_XY();
  // Only the map part of the relief: the relief's own change forwards to
  // its grid, which is this one.
  if (auto* mapa = dynamic_cast<TMapa*>(Relieve))
    mapa->TMapa::Cambia_Datum(datum_origen, datum_destino);
  else if (Relieve)
    Relieve->Cambia_Datum(datum_origen, datum_destino);
}

bool Tdem::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  valor.Texto.Vacia();
  switch (id) {
    case 807: {
      // 0 for a paged grid, which holds no block; 1000 rows of 2000 bytes give 2 Mb.
      const double mb = Datos ? double(Num_Filas) * double(Bytes_Fila) * 1e-6 : 0.0;
      valor.Texto.Anade_Real(mb).Anade(" Mb");
      valor.Pon_Valor(mb);
      return true;
    }
    case 812:
      valor.Texto = Proyeccion.Texto_Descripcion();
      return true;
    case 813:
      valor.Texto.Anade_Entero(Num_Columnas).Anade(" x ").Anade_Entero(Num_Filas);
      return true;
    case 815:
      return true;
    case 816:
      valor.Texto = Lista_Datums.Nombre_Datum(Indice_Datum);
      return true;
    case 1602: {
      double fx = 1, fy = 1;
      Proyeccion.Factores_Escala(Rect_Coord.Esquina1.Coord_Grados(), fx, fy);
      valor.Texto.Anade_Real(Dx * fx).Anade(" x ").Anade_Real(Dy * fy);
      return true;
    }
    case 1603:
      valor.Texto.Anade_Entero(Num_Filas);
      valor.Pon_Valor(Num_Filas);
      return true;
    case 1604:
      valor.Texto.Anade_Entero(Num_Columnas);
      valor.Pon_Valor(Num_Columnas);
      return true;
    default:
      return false;
  }
}

bool Tdem::Anyade_Limites(TRectCoord& rect) {
  TPuntoCoord c;
  // A corner cell that cannot be converted is skipped, yet the result is still true.
  if (Celda_a_Grados(0, 0, c)) rect.Anyade_Punto(c, 0);
  if (Celda_a_Grados(Num_Columnas - 1, Num_Filas - 1, c)) rect.Anyade_Punto(c, 0);
  return true;
}

bool Tdem::Anyade_Limites_Proyeccion(TLimitesProyeccion& limites) {
  if (limites.Rect) Anyade_Limites(*limites.Rect);
  return false;
}

bool Tdem::Menor_Nombre(const Tdem* a, const Tdem* b) {
  return DString(a->Fichero.Texto()).Menor(DString(b->Fichero.Texto()));
}

bool Tdem::Igual_Nombre(const Tdem* a, const Tdem* b) {
  return DString(a->Fichero.Texto()) == DString(b->Fichero.Texto());
}
