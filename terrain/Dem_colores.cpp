// The grid in the 2D map view: its relief map (calibration, picture and colour
// filter), its direct drawing as lit colour triangles, its outline, and the
// lit hypsometric picture of the whole grid for export.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Charts.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Dib_formato.h"
#include "Filtros_dib.h"
#include "Idc_senderix.h"
#include "Luz.h"
#include "Monitor_proc.h"

namespace {

// The shading divisor the relief filter takes (height difference between the
// rows above and below a pixel).
constexpr int32_t kDivisor_Sombra = 500;
// Below this the export picture paints water.
constexpr int kAltura_Agua = 4;
// Target triangle size of the direct drawing, in pixels.
constexpr double kTriangulo = 20.0, kTriangulo_Calidad = 40.0;

// The light of the relief drawings: half ambient, half direct, from the north
// and above.
TLuzIG Luz_Relieve() {
  TLuzIG luz;
  luz.Ambiente = 0.5;
  luz.Maximo = 0.5;
  luz.Direccion = vector3D(0, 1, 1);
  luz.Direccion.Normaliza();
  return luz;
}

int Trunca(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

// ---------------------------------------------------------------- relief map

bool Tdem::Puntos_Calibracion(TPuntoCoord coords[3], int pixeles[3][2]) const {
  const int C = Num_Columnas, R = Num_Filas;
  const int p[3][2] = {{Trunca(0.1 * C), Trunca(0.1 * R)},
                       {Trunca(0.9 * C), Trunca(0.9 * R)},
                       {Trunca(0.1 * C), Trunca(0.9 * R)}};
  for (int i = 0; i < 3; ++i) {
    pixeles[i][0] = p[i][0];
    pixeles[i][1] = p[i][1];
    if (!Coord_Celda(p[i][0], p[i][1], 1, coords[i])) return false;
  }
  return true;
}

bool Tdem::Calibra_Mapa(TMapa& mapa) const {
  TPuntoCoord c[3];
  int p[3][2];
  if (!Puntos_Calibracion(c, p)) return false;
  // A sample is the middle of its pixel: the picture reaches half a cell
  // round the grid's first and last samples, on every side alike.
  vector2D pixeles[3];
  for (int i = 0; i < 3; ++i) pixeles[i] = vector2D(p[i][0] + 0.5, p[i][1] + 0.5);
  // The three-point calibration names no picture; the grid is the picture.
  const bool ok = mapa.Calibra_Tres_Puntos(c, pixeles, &Proyeccion);
  mapa.Ancho = Num_Columnas;
  mapa.Alto = Num_Filas;
  mapa.Datum = config ? config->Datum.Valor() : 0;
  return ok;
}

void Tdem::Crea_Colores_Hipsometricos(bool rehace, TMonitorProc* monitor) {
  if (Relieve && !rehace) return;
  const int64_t limite = config ? config->DEM_Max_Size_Filtering.Valor() : 3000000;
  const bool en_memoria = Datos && Tam_Datos > 1 && Tam_Datos < limite && Bytes_Muestra != 0;
  if (!Es_Paginado() && !en_memoria) return;
  if (monitor) monitor->Pon_Texto("Creating ipsometric colors...");
  if (!Relieve) {
    mapa_propio_ = std::make_unique<TMapa>(this);
    Relieve = mapa_propio_.get();
  }
  TMapa* mapa = dynamic_cast<TMapa*>(Relieve);
  if (!mapa) return;
  Calibra_Mapa(*mapa);
  mapa->Fichero_Imagen.Asigna(Fichero.Texto());
  mapa->Fichero = Fichero;
  if (!Filtro) Filtro = std::make_unique<TFiltroDibDem>(Orden_Intel != 0, kDivisor_Sombra, Sin_Datos);
  if (Es_Paginado()) {
    // The picture is the zdem container itself, coloured tile by tile as
    // its cells load.
    auto imagen = std::make_unique<TDibIGformat>();
    DString error;
    Desenlaza_Imagen();
    Imagen_Relieve.reset();
    if (!imagen->Lee(Fichero.Ruta_Disco().c_str(), error, nullptr) || imagen->Bits_Por_Pixel() != 16) return;
    imagen->Aplica_Filtro(Filtro.get());
    Imagen_Relieve = std::move(imagen);
    std::lock_guard<std::recursive_mutex> l(mapa->Cerrojo_Imagenes);
    mapa->Imagen = Imagen_Relieve.get();
    mapa->Bits_Pixel = 16;
    return;
  }
  // A float grid has no picture and draws as triangles.
  if (Bytes_Muestra != 2) {
    Desenlaza_Imagen();
    Imagen_Relieve.reset();
    return;
  }
  auto imagen = std::make_unique<TDibIG>();
  if (!imagen->Crea(Num_Columnas, -Num_Filas, 16) || !imagen->Bits()) return;
  const int64_t fila_img = imagen->Bytes_Fila();
  const int64_t n = std::min<int64_t>(fila_img, Bytes_Fila);
  for (int r = 0; r < Num_Filas; ++r) {
    if (int64_t(r + 1) * Bytes_Fila > Tam_Datos) break;
    std::memcpy(imagen->Bits() + r * fila_img, Datos + r * Bytes_Fila, size_t(n));
  }
  imagen->Aplica_Filtro(Filtro.get());
  Desenlaza_Imagen();
  Imagen_Relieve = std::move(imagen);
  std::lock_guard<std::recursive_mutex> l(mapa->Cerrojo_Imagenes);
  mapa->Imagen = Imagen_Relieve.get();
  mapa->Bits_Pixel = 16;
}

void Tdem::Desenlaza_Imagen() {
  TMapa* mapa = dynamic_cast<TMapa*>(Relieve);
  if (!mapa || !Imagen_Relieve) return;
  std::lock_guard<std::recursive_mutex> l(mapa->Cerrojo_Imagenes);
  if (mapa->Imagen != Imagen_Relieve.get()) return;
  // The rotated copy may be the picture itself or made from it.
  if (mapa->Imagen_Girada != mapa->Imagen) delete mapa->Imagen_Girada;
  mapa->Imagen_Girada = nullptr;
  if (mapa->Subcharts) mapa->Subcharts->Vacia();
  mapa->Imagen = nullptr;
}

void Tdem::Quita_Filtro() {
  if (Relieve && Imagen_Relieve) Imagen_Relieve->Quita_Filtro();
}

// ---------------------------------------------------------------- drawing

bool Tdem::Paso_Triangulos(IDC_Senderix& dc, int calidad, int& paso, int& col_min, int& fila_min, int& col_max,
                           int& fila_max) const {
  if (Num_Columnas <= 0 || Num_Filas <= 0) return false;
  TRectIG r = dc.Get_Rect();
  r.left += 2;
  r.bottom += 2;
  const vector2D esquinas[4] = {vector2D(r.left, r.top), vector2D(r.right, r.top), vector2D(r.right, r.bottom),
                                vector2D(r.left, r.bottom)};
  bool alguna = false;
  double c0 = 0, c1 = 0, f0 = 0, f1 = 0;
  for (const vector2D& e : esquinas) {
    TPuntoCoord c;
    vector2D xy;
    if (!dc.Vector2D_a_Coord(e, c) || !Proyeccion.Grados_a_XY(c, xy, -1)) continue;
    double col, fila;
    XY_a_Celda(xy, col, fila);
    const double ct = Trunca(col), ft = Trunca(fila);
    if (!alguna) {
      c0 = c1 = ct;
      f0 = f1 = ft;
      alguna = true;
    }
    c0 = std::min(c0, ct), c1 = std::max(c1, ct), f0 = std::min(f0, ft), f1 = std::max(f1, ft);
  }
  if (!alguna) return false;
  auto limita = [](double v, int n) { return int(std::clamp(v, 0.0, double(n - 1))); };
  col_min = limita(c0 - 1, Num_Columnas);
  fila_min = limita(f0 - 1, Num_Filas);
  col_max = limita(c1 + 2, Num_Columnas);
  fila_max = limita(f1 + 2, Num_Filas);
  auto dispositivo = [&](int col, int fila, vector2D& d) {
    TPuntoCoord c;
    return Celda_a_Grados(col, fila, c) && dc.Coord_a_Vector2D(c, d);
  };
  vector2D a, b, c;
  if (!dispositivo(col_min, fila_min, a) || !dispositivo(col_max, fila_min, b) ||
      !dispositivo(col_min, fila_max, c))
    return false;
  const double d1 = a.Distancia(b), d2 = a.Distancia(c);
  if (d1 < 1 || d2 < 1) return false;
  const double T = calidad > 1 ? kTriangulo_Calidad : kTriangulo;
  const int W = col_max - col_min, H = fila_max - fila_min;
  paso = std::max({Trunca(W / (d1 / T)), Trunca(H / (d2 / T)), 1});
  return true;
}

void Tdem::Pinta(IDC_Senderix& dc, int calidad) {
  if (config && !config->Pintar_Grid_Todo__DEM.Valor()) return;
  if (!Relieve) Crea_Colores_Hipsometricos(false, nullptr);
  if (Relieve && Imagen_Relieve && (!Imagen_Relieve->Vacio() || Imagen_Relieve->Es_Imagen_Grande())) {
    if (!config || config->Dems_as_Maps.Valor()) return;
    // The relief map drawn as a raster map: each pixel centred on its
    // sample, half a cell round the first and last ones (as the map set
    // draws it).
    const vector2D a = Celda_a_XY(0, 0), b = Celda_a_XY(Num_Columnas - 1, Num_Filas - 1);
    const vector2D medio = (Celda_a_XY(1, 1) - a) * 0.5;
    TPuntoCoord c0, c1;
    vector2D d0, d1;
    if (!Proyeccion.XY_a_Grados(a - medio, c0, -1) || !Proyeccion.XY_a_Grados(b + medio, c1, -1) ||
        !dc.Coord_a_Vector2D(c0, d0) || !dc.Coord_a_Vector2D(c1, d1))
      return;
    const TRectIG destino(Trunca(std::min(d0.x, d1.x)), Trunca(std::min(d0.y, d1.y)),
                          Trunca(std::max(d0.x, d1.x)), Trunca(std::max(d0.y, d1.y)));
    if (config && config->Pintar_mapas_halftone.Valor()) dc.Set_Modo_Stretch(HALFTONE);
    dc.Pinta_Dib(destino, TRectIG(0, 0, Imagen_Relieve->Ancho(), Imagen_Relieve->Alto()), *Imagen_Relieve);
    dc.Set_Modo_Stretch(COLORONCOLOR);
    return;
  }
  if (!dc.Carga_GradientFill()) return;
  std::vector<TVerticeDegradado> v;
  std::vector<uint32_t> mallas;
  if (!Triangulos(dc, calidad, v, mallas)) return;
  dc.Pinta_Degradado(v.data(), int(v.size()), mallas.data(), int(mallas.size() / 3), GRADIENT_FILL_TRIANGLE);
}

bool Tdem::Triangulos(IDC_Senderix& dc, int calidad, std::vector<TVerticeDegradado>& v,
                      std::vector<uint32_t>& mallas) const {
  v.clear();
  mallas.clear();
  int paso, col_min, fila_min, col_max, fila_max;
  if (!Paso_Triangulos(dc, calidad, paso, col_min, fila_min, col_max, fila_max)) return false;
  const int nx = (col_max - col_min + paso - 1) / paso + 1, ny = (fila_max - fila_min + paso - 1) / paso + 1;
  v.resize(size_t(nx) * size_t(ny));
  const TLuzIG luz = Luz_Relieve();
  for (int l = 0; l < ny; ++l)
    for (int k = 0; k < nx; ++k) {
      // The last row and column of vertices stop at the last cell of the
      // range, however the step falls.
      const int col = std::min(col_min + k * paso, col_max), fila = std::min(fila_min + l * paso, fila_max);
      TVerticeDegradado& x = v[size_t(l) * nx + k];
      TPuntoCoord c;
      vector2D d(-10000, -10000);
      if (Coord_Celda(col, fila, paso, c)) dc.Coord_a_Vector2D(c, d);
      x.x = Trunca(d.x);
      x.y = Trunca(d.y);
      TColorIG color = Colores_Hipsometricos.Get_Color(Trunca(c.Altitud));
      Luz_Normal(luz, color, Normal_Celda(col, fila, nullptr, paso * Dx, paso * Dy, 1, paso), false);
      x.rojo = uint16_t(color.GetR() * 256);
      x.verde = uint16_t(color.GetG() * 256);
      x.azul = uint16_t(color.GetB() * 256);
      x.alfa = 0;
    }
  mallas.reserve(size_t(nx - 1) * size_t(ny - 1) * 6);
  for (int l = 1; l < ny; ++l)
    for (int k = 1; k < nx; ++k) {
      const uint32_t i = uint32_t(l * nx + k);
      mallas.insert(mallas.end(), {i, i - 1, i - nx, i - 1, i - nx, i - nx - 1});
    }
  return true;
}

void Tdem::Pinta_Recuadro(IDC_Senderix& dc) {
  if (config && !config->Pinter_Recuadros_DEM.Valor()) return;
  // The samples' own extent, from the first to the last: the grid holds no
  // ground beyond its last column and row (an SRTM tile ends on its whole
  // degree), and the lit triangles stop there too.
  const int C = Num_Columnas - 1, R = Num_Filas - 1;
  if (C < 0 || R < 0) return;
  const int celdas[4][2] = {{0, 0}, {C, 0}, {C, R}, {0, R}};
  TPointIG p[5];
  for (int i = 0; i < 4; ++i) {
    TPuntoCoord c;
    if (!Celda_a_Grados(celdas[i][0], celdas[i][1], c) || !dc.Coord_a_Pixel(c, p[i])) return;
  }
  p[4] = p[0];
  dc.Set_Pluma(TColorIG::Gris_Oscuro(), 1);
  dc.Pinta_Polilinea(p, 5);
}

// ---------------------------------------------------------------- export picture

namespace {

// Rows are done 4 doubles at a time where the processor can. AVX2 without
// FMA: no product and sum is fused, so every value is rounded as before.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SENDERIX_AVX2 [[gnu::target_clones("avx2", "default")]]
#else
#define SENDERIX_AVX2
#endif

// Edges of whole rises from the tables of 1 / length and rise / length
// (indexed from -top to top): `u` times the first, the second as it is.
SENDERIX_AVX2 void Arista_Tabla(const double* __restrict z0, const double* __restrict z1, double u, const double* __restrict I,
                                const double* __restrict S, double* __restrict e, double* __restrict ez, int n) {
  for (int k = 0; k < n; ++k) {
    const int d = int(z1[k] - z0[k]);
    e[k] = u * I[d];
    ez[k] = S[d];
  }
}

// The light of one row of cells, bit for bit what Normal_Cuatro_Vecinos and
// Luz_Normal give, in passes over whole rows the compiler vectorises. The
// edge between two neighbours, normalised, is shared by both cells (one's
// right is the other's left negated, exactly), so each cell normalises two
// edges instead of four. Heights come clamped to 0; a border cell's missing
// neighbour is itself (an edge of zero rise).
struct Luz_Filas {
  int C = 0;
  TLuzIG luz;
  // Horizontal edges of the row (k to k + 1, C of them, the last flat) and
  // vertical edges above and below it (each row to the next), normalised.
  std::vector<double> hx, hy, hz, ax, ay, az, bx, by, bz;

  Luz_Filas(int columnas, const TLuzIG& l) : C(columnas), luz(l) {
    for (std::vector<double>* v : {&hx, &hy, &hz, &ax, &ay, &az, &bx, &by, &bz}) v->assign(size_t(C), 0.0);
  }

  // For whole heights from 0 to `tope`: 1 / length and rise / length of the
  // edge (±1, rise) for every rise, so an edge costs two loads, no division.
  std::vector<double> inversa, subida;
  int tope = -1;

  void Tabla(int altura_max) {
    tope = std::max(altura_max, 0);
    inversa.resize(size_t(2 * tope + 1));
    subida.resize(size_t(2 * tope + 1));
    for (int i = -tope; i <= tope; ++i) {
      const double d = i, m = std::sqrt(1.0 * 1.0 + 0.0 * 0.0 + d * d);
      inversa[size_t(i + tope)] = 1.0 / m;
      subida[size_t(i + tope)] = d / m;
    }
  }

  // The edge (x, y, d) normalised, as vector3D::Normaliza does it; its length
  // is never below 1 (x or y is ±1), so it always divides. With the table,
  // x / m is x times 1 / m exactly, x being 0 or ±1.
  SENDERIX_AVX2 void Arista(const double* __restrict z0, const double* __restrict z1, double x, double y, double* __restrict ex,
                            double* __restrict ey, double* __restrict ez, int n) const {
    if (tope >= 0) {
      const double* I = inversa.data() + tope;
      const double* S = subida.data() + tope;
      // Only the ±1 component and the rise: the whole-height light never
      // reads the zero one.
      Arista_Tabla(z0, z1, x != 0 ? x : y, I, S, x != 0 ? ex : ey, ez, n);
      return;
    }
    for (int k = 0; k < n; ++k) {
      const double d = z1[k] - z0[k];
      const double m = std::sqrt(x * x + y * y + d * d);
      ex[k] = x / m;
      ey[k] = y / m;
      ez[k] = d / m;
    }
  }

  // The edges from `fila` to the row below it (`abajo`; the row itself at the
  // last row), kept as the cells' "below" vectors (0, -1, rise).
  void Vertical(const double* fila, const double* abajo) {
    Arista(fila, abajo, 0.0, -1.0, bx.data(), by.data(), bz.data(), C);
  }

  // Moves the edges below the previous row up: they are this row's "above"
  // vectors negated in y and z ((0, 1, -rise) has the same length).
  SENDERIX_AVX2 void Baja() {
    std::swap(ax, bx), std::swap(ay, by), std::swap(az, bz);
    for (int k = 0; k < C; ++k) ay[k] = -ay[k], az[k] = -az[k];
  }

  // The "above" vectors of the first row, whose neighbour is itself.
  void Primera(const double* fila) { Arista(fila, fila, 0.0, 1.0, ax.data(), ay.data(), az.data(), C); }

  // The factor Luz_Normal scales each cell's colour by.
  SENDERIX_AVX2 void Factores(const double* fila, double* __restrict f) {
    // Right vectors are (-1, 0, rise), edges k -> k + 1; the last cell's
    // neighbour is itself.
    Arista(fila, fila + 1, -1.0, 0.0, hx.data(), hy.data(), hz.data(), C - 1);
    Arista(fila + C - 1, fila + C - 1, -1.0, 0.0, &hx[size_t(C - 1)], &hy[size_t(C - 1)], &hz[size_t(C - 1)], 1);
    double ix = 0, iy = 0, iz = 0;  // the first cell's left vector
    Arista(fila, fila, 1.0, 0.0, &ix, &iy, &iz, 1);
    const double Lx = luz.Direccion.x, Ly = luz.Direccion.y, Lz = luz.Direccion.z;
    const double amb = luz.Ambiente, max = luz.Maximo;
    const double *__restrict HX = hx.data(), *__restrict HY = hy.data(), *__restrict HZ = hz.data();
    const double *__restrict AX = ax.data(), *__restrict AY = ay.data(), *__restrict AZ = az.data();
    const double *__restrict BX = bx.data(), *__restrict BY = by.data(), *__restrict BZ = bz.data();
    auto celda = [&](int k, double lx, double ly, double lz) {
      const double rx = HX[k], ry = HY[k], rz = HZ[k];
      const double ux = AX[k], uy = AY[k], uz = AZ[k];
      const double dx = BX[k], dy = BY[k], dz = BZ[k];
      double sx = 0, sy = 0, sz = 0;
      auto anade = [&](double ax_, double ay_, double az_, double bx_, double by_, double bz_) {
        const double vx = ay_ * bz_ - az_ * by_, vy = az_ * bx_ - ax_ * bz_, vz = ax_ * by_ - ay_ * bx_;
        // Turned to face up; a product by 1 leaves it as it is, so the pass
        // keeps no branch.
        const double signo = vz < 0 ? -1.0 : 1.0;
        sx = sx + vx * signo, sy = sy + vy * signo, sz = sz + vz * signo;
      };
      anade(rx, ry, rz, ux, uy, uz);  // right x above
      anade(ux, uy, uz, lx, ly, lz);  // above x left
      anade(lx, ly, lz, dx, dy, dz);  // left x below
      anade(dx, dy, dz, rx, ry, rz);  // below x right
      sy = -sy;
      const double m = std::sqrt(sx * sx + sy * sy + sz * sz);
      const double q = m < 1e-9 ? 1.0 : m;  // too short: left as it is
      sx = sx / q, sy = sy / q, sz = sz / q;
      const double c = (sx * Lx + sy * Ly + sz * Lz) * max;
      const double g = amb + c * (1 - amb);
      f[k] = g < 0 ? 0 : g;
    };
    if (tope >= 0) {
      // Whole heights: right and left lie in y = 0, above and below in
      // x = 0, and every product faces down (its z is a product of two
      // lengths' inverses, never 0), so it is turned up. The products' zero
      // terms are dropped: they only ever add a zero (no height is NaN).
      // A light in the plane x = 0 (the relief's, from the north) adds
      // only a zero for x: one division fewer.
      auto entera = [&]<bool sin_x>(int k, double lx, double lz) {
        const double rx = HX[k], rz = HZ[k], uy = AY[k], uz = AZ[k], dy = BY[k], dz = BZ[k];
        double sx = rz * uy, sy = rx * uz, sz = -(rx * uy);  // right x above
        sx = sx + -(uy * lz), sy = sy + -(uz * lx), sz = sz + uy * lx;  // above x left
        sx = sx + lz * dy, sy = sy + lx * dz, sz = sz + -(lx * dy);  // left x below
        sx = sx + -(dy * rz), sy = sy + -(dz * rx), sz = sz + dy * rx;  // below x right
        sy = -sy;
        const double m = std::sqrt(sx * sx + sy * sy + sz * sz);
        const double q = m < 1e-9 ? 1.0 : m;
        const double c = ((sin_x ? sy / q * Ly : sx / q * Lx + sy / q * Ly) + sz / q * Lz) * max;
        const double g = amb + c * (1 - amb);
        f[k] = g < 0 ? 0 : g;
      };
      if (Lx == 0) {
        entera.template operator()<true>(0, ix, iz);
        for (int k = 1; k < C; ++k) entera.template operator()<true>(k, -HX[k - 1], -HZ[k - 1]);
      } else {
        entera.template operator()<false>(0, ix, iz);
        for (int k = 1; k < C; ++k) entera.template operator()<false>(k, -HX[k - 1], -HZ[k - 1]);
      }
      return;
    }
    celda(0, ix, iy, iz);
    // The left vector is the previous cell's right one negated in x and z.
    for (int k = 1; k < C; ++k) celda(k, -HX[k - 1], HY[k - 1], -HZ[k - 1]);
  }
};

// Channels scaled as TColorIG::Escala scales them: 0 for nothing or NaN,
// 255 at most, truncated.
SENDERIX_AVX2 void Escala_Canales(const double* v, const double* f, uint8_t* b, int n) {
  for (int k = 0; k < n; ++k) {
    const double x = v[k] * f[k];
    const double y = x > 0 ? (x >= 255 ? 255.0 : x) : 0.0;
    b[k] = uint8_t(int(y));
  }
}

// One channel as Escala_Canales scales it.
inline uint8_t Canal(double v, double f) {
  const double x = v * f;
  const double y = x > 0 ? (x >= 255 ? 255.0 : x) : 0.0;
  return uint8_t(int(y));
}

// A row of whole heights coloured and lit into the picture's bytes (blue,
// green, red) from each height's channels as doubles. Channels are worked
// apart and laid out afterwards, both passes vectorised.
SENDERIX_AVX2 void Colorea_Fila(const int* __restrict indice, const double* __restrict f, const double* __restrict azul,
                                const double* __restrict verde, const double* __restrict rojo, uint8_t* __restrict b,
                                uint8_t* __restrict g, uint8_t* __restrict r, uint8_t* __restrict fila, int n) {
  for (int k = 0; k < n; ++k) {
    const int i = indice[k];
    const double fk = f[k];
    b[k] = Canal(azul[i], fk), g[k] = Canal(verde[i], fk), r[k] = Canal(rojo[i], fk);
  }
  for (int k = 0; k < n; ++k) fila[3 * k] = b[k], fila[3 * k + 1] = g[k], fila[3 * k + 2] = r[k];
}

// Heights to indices of the colour table (clamped to it) and the water's
// factor (1: unlit); the highest height tells whether any lies beyond it.
SENDERIX_AVX2 int Indices_Fila(const double* __restrict cruda, int lo, int hi, int* __restrict indice, double* __restrict factor,
                               int n) {
  int alta = INT_MIN;
  for (int k = 0; k < n; ++k) {
    const int d = int(cruda[k]);
    alta = d > alta ? d : alta;
    const int c = d < lo ? lo : d > hi ? hi : d;
    indice[k] = c - lo;
    const double fk = factor[k];
    factor[k] = d < kAltura_Agua ? 1.0 : fk;
  }
  return alta;
}

}  // namespace

SENDERIX_AVX2 std::unique_ptr<TDibIGformat> Tdem::Crea_Imagen_Sombreada(TMonitorProc* monitor) {
  Calcula_Max_Min();
  TColorVariableParams escala;
  escala.Pon_Colores_Hipsometricos(true);
  escala.Set_Rango(Altura_Min, Altura_Max);
  const int C = Num_Columnas, R = Num_Filas;
  auto imagen = std::make_unique<TDibIGformat>();
  if (C <= 0 || R <= 0 || !imagen->Crea(C, R, 24) || !imagen->Bits()) return nullptr;
  if (monitor) monitor->Inicia(R);
  // The scale is our own: its colours are looked up once for every whole
  // height of the grid's range instead of under its lock for every cell.
  const int h0 = std::min(Altura_Min, Altura_Max), h1 = std::max(Altura_Min, Altura_Max);
  std::vector<TColorIG> tabla(size_t(h1 - h0 + 1));
  for (int h = h0; h <= h1; ++h) tabla[size_t(h - h0)] = escala.Get_Color(h);
  auto color_de = [&](int d) { return d >= h0 && d <= h1 ? tabla[size_t(d - h0)] : escala.Get_Color(d); };
  const TLuzIG luz = Luz_Relieve();
  const int64_t bf = imagen->Bytes_Fila();
  // Rows of a grid in memory are read once into heights; the normal is that
  // of Normal_Celda (spacings -1, stencil 0), with the borders clamped as
  // Altura_Celda clamps them.
  const bool paso_1 = Trunca(-1 / Dx) <= 1 && Trunca(-1 / Dy) <= 1;
  const bool directo = paso_1 && Datos && Offset_Grid_X == 0 && Offset_Grid_Y == 0 && (Bytes_Muestra == 2 || Bytes_Muestra == 4) &&
                       int64_t(R) * Bytes_Fila <= Tam_Datos && int64_t(C) * Bytes_Muestra <= Bytes_Fila;
  auto lee_fila = [&](int r, double* f) {
    const uint8_t* p = Datos + int64_t(r) * Bytes_Fila;
    if (Bytes_Muestra == 2) {
      for (int c = 0; c < C; ++c) {
        uint16_t u;
        std::memcpy(&u, p + 2 * c, 2);
        if (Orden_Intel == 0) u = uint16_t((u >> 8) | (u << 8));
        f[c] = int16_t(u);
      }
    } else {
      for (int c = 0; c < C; ++c) {
        float x;
        std::memcpy(&x, p + 4 * c, 4);
        f[c] = x;
      }
    }
  };
  if (directo) {
    // Every row is read once; the light goes a row ahead of the colours
    // (the edges below a row need the next one).
    const size_t n = static_cast<size_t>(C);
    std::vector<double> cruda(n), centro(n), baja(n), factor(n);
    auto positiva = [&](const std::vector<double>& de, std::vector<double>& a) {
      for (int c = 0; c < C; ++c) a[size_t(c)] = de[size_t(c)] < 0 ? 0 : de[size_t(c)];
    };
    // The colour of every whole height from the water (blue) to the top of
    // the range, as doubles to scale.
    const TColorIG agua = TColorIG::Azul();
    const bool enteras = Bytes_Muestra == 2;
    const int lo = std::min(h0, kAltura_Agua - 1), hi = std::max(h1, kAltura_Agua - 1);
    std::vector<double> rojo(size_t(hi - lo + 1)), verde(rojo.size()), azul(rojo.size());
    for (int h = lo; h <= hi; ++h) {
      const TColorIG color = h < kAltura_Agua ? agua : color_de(h);
      const size_t i = size_t(h - lo);
      rojo[i] = color.GetR(), verde[i] = color.GetG(), azul[i] = color.GetB();
    }
    std::vector<int> indice(n);
    std::vector<double> cr(n), cg(n), cb(n);
    std::vector<uint8_t> br(n), bg(n), bb(n);
    Luz_Filas luces(C, luz);
    // 16-bit heights, clamped, are whole from 0 to 32767: every rise is in
    // the table.
    if (enteras) luces.Tabla(32767);
    std::vector<double> siguiente(n);
    lee_fila(0, cruda.data());
    positiva(cruda, centro);
    luces.Primera(centro.data());
    for (int j = 0; j < R; ++j) {
      uint8_t* fila = imagen->Bits() + int64_t(R - 1 - j) * bf;
      if (j + 1 < R) {
        lee_fila(j + 1, siguiente.data());
        positiva(siguiente, baja);
      } else {
        baja = centro;
      }
      if (j > 0) luces.Baja();
      luces.Vertical(centro.data(), baja.data());
      luces.Factores(centro.data(), factor.data());
      // The colour of each cell (water unlit: blue times 1), then every
      // channel scaled as TColorIG::Escala scales it, in one pass without
      // branches, then laid out as the picture's bytes.
      if (enteras) {
        // Whole heights index the table straight; one beyond its range is
        // mended afterwards.
        const int alta = Indices_Fila(cruda.data(), lo, hi, indice.data(), factor.data(), C);
        Colorea_Fila(indice.data(), factor.data(), azul.data(), verde.data(), rojo.data(), bb.data(), bg.data(), br.data(), fila,
                     C);
        for (int k = 0; alta > hi && k < C; ++k)
          if (int(cruda[size_t(k)]) > hi) {
            const TColorIG color = color_de(int(cruda[size_t(k)]));
            const double fk = factor[size_t(k)];
            uint8_t* px = fila + 3 * k;
            px[0] = Canal(color.GetB(), fk), px[1] = Canal(color.GetG(), fk), px[2] = Canal(color.GetR(), fk);
          }
      } else {
        for (int k = 0; k < C; ++k) {
          const int d = Trunca(cruda[size_t(k)]);
          if (d < kAltura_Agua) {
            cr[size_t(k)] = agua.GetR(), cg[size_t(k)] = agua.GetG(), cb[size_t(k)] = agua.GetB();
            factor[size_t(k)] = 1.0;
          } else {
            const TColorIG color = color_de(d);
            cr[size_t(k)] = color.GetR(), cg[size_t(k)] = color.GetG(), cb[size_t(k)] = color.GetB();
          }
        }
        Escala_Canales(cr.data(), factor.data(), br.data(), C);
        Escala_Canales(cg.data(), factor.data(), bg.data(), C);
        Escala_Canales(cb.data(), factor.data(), bb.data(), C);
        for (int k = 0; k < C; ++k) {
          uint8_t* px = fila + 3 * k;
          px[0] = bb[size_t(k)], px[1] = bg[size_t(k)], px[2] = br[size_t(k)];
        }
      }
      std::swap(cruda, siguiente);
      std::swap(centro, baja);
      if (monitor) {
        monitor->Avanza(1);
        if (monitor->Cancelado()) return nullptr;
      }
    }
    return imagen;
  }
  for (int j = 0; j < R; ++j) {
    uint8_t* fila = imagen->Bits() + int64_t(R - 1 - j) * bf;
    for (int k = 0; k < C; ++k) {
      const int d = Trunca(Altura_Celda(k, j, 1));
      TColorIG color;
      if (d < kAltura_Agua) {
        color = TColorIG::Azul();
      } else {
        color = color_de(d);
        Luz_Normal(luz, color, Normal_Celda(k, j, nullptr, -1, -1, 0, 0), false);
      }
      fila[3 * k] = uint8_t(color.GetB());
      fila[3 * k + 1] = uint8_t(color.GetG());
      fila[3 * k + 2] = uint8_t(color.GetR());
    }
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) return nullptr;
    }
  }
  return imagen;
}
