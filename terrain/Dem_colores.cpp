// The grid in the 2D map view: its relief map (calibration, picture and colour
// filter), its direct drawing as lit colour triangles, its outline, and the
// lit hypsometric picture of the whole grid for export.
#include <algorithm>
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

std::unique_ptr<TDibIGformat> Tdem::Crea_Imagen_Sombreada(TMonitorProc* monitor) {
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
  std::vector<double> filas[3];
  for (std::vector<double>& f : filas) f.resize(size_t(C));
  auto lee_fila = [&](int r, std::vector<double>& f) {
    const uint8_t* p = Datos + int64_t(r) * Bytes_Fila;
    if (Bytes_Muestra == 2) {
      for (int c = 0; c < C; ++c) {
        uint16_t u;
        std::memcpy(&u, p + 2 * c, 2);
        if (Orden_Intel == 0) u = uint16_t((u >> 8) | (u << 8));
        f[size_t(c)] = int16_t(u);
      }
    } else {
      for (int c = 0; c < C; ++c) {
        float x;
        std::memcpy(&x, p + 4 * c, 4);
        f[size_t(c)] = x;
      }
    }
  };
  std::vector<double> cruda(static_cast<size_t>(C));
  const double fx = -1, fy = -1;
  for (int j = 0; j < R; ++j) {
    uint8_t* fila = imagen->Bits() + int64_t(R - 1 - j) * bf;
    if (directo) {
      lee_fila(j, cruda);
      lee_fila(std::max(0, j - 1), filas[0]);
      lee_fila(std::min(R - 1, j + 1), filas[2]);
      filas[1] = cruda;
      for (std::vector<double>& f : filas)
        for (double& z : f)
          if (z < 0) z = 0;
    }
    for (int k = 0; k < C; ++k) {
      const int d = directo ? Trunca(cruda[size_t(k)]) : Trunca(Altura_Celda(k, j, 1));
      TColorIG color;
      if (d < kAltura_Agua) {
        color = TColorIG::Azul();
      } else {
        color = color_de(d);
        vector3D n;
        if (directo) {
          const double z0 = filas[1][size_t(k)];
          const double zd = filas[1][size_t(std::min(C - 1, k + 1))], zi = filas[1][size_t(std::max(0, k - 1))];
          const vector3D p0(k * fx, j * fy, z0);
          n = Normal_Cuatro_Vecinos(vector3D(k * fx, (j - 1) * fy, filas[0][size_t(k)]) - p0,
                                    vector3D(k * fx, (j + 1) * fy, filas[2][size_t(k)]) - p0,
                                    vector3D((k + 1) * fx, j * fy, zd) - p0, vector3D((k - 1) * fx, j * fy, zi) - p0);
        } else {
          n = Normal_Celda(k, j, nullptr, -1, -1, 0, 0);
        }
        Luz_Normal(luz, color, n, false);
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
