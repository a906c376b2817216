// Map grids: label placement and texts, the graticule and the metric grid,
// drawn through a recording view over a plate carree of known scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Datums_util.h"
#include "Idc_prueba.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Rejillas.h"

namespace {

// Longitude and latitude as x and y; the number decides how the grids treat it
// (2 is taken for Mercator).
class TProyPrueba : public TProyeccionVirtual {
 public:
  explicit TProyPrueba(int numero) : TProyeccionVirtual(numero) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = vector3D(g.x, g.y, 0);
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g.x = xyz.x;
    g.y = xyz.y;
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new TProyPrueba(*this); }
  const char* Nombre_Corto() const override { return "PRUEBA"; }
  const char* Nombre() const override { return "Prueba"; }
};

struct TTrazo {
  TColorIG color;
  std::vector<TPointIG> p;
  bool Horizontal() const {
    return std::all_of(p.begin(), p.end(), [&](const TPointIG& q) { return q.y == p[0].y; });
  }
  bool Vertical() const {
    return std::all_of(p.begin(), p.end(), [&](const TPointIG& q) { return q.x == p[0].x; });
  }
};

struct TRotulo {
  std::string texto;
  TPointIG p;
};

// A view whose top-left pixel is (lon0, lat0), s pixels per degree; it
// records every polyline and text before drawing it on its picture.
class TVistaPrueba : public TContextoRejillas {
 public:
  TVistaPrueba(int ancho, int alto, double lon0, double lat0, double s, int numero = 1,
               TColorIG fondo = TColorIG::Blanco())
      : TContextoRejillas(dc_), dc_(ancho, alto, fondo), proy_(numero), lon0_(lon0), lat0_(lat0), s_(s) {}

  const TProyeccionVirtual* Proyeccion() const override { return sin_proyeccion ? nullptr : &proy_; }
  bool Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) const override {
    c = TPuntoCoord(lon0_ + p.x / s_, lat0_ - p.y / s_);
    return true;
  }
  bool Coord_a_Pixel(const TPuntoCoord& c, TPointIG& p) const override {
    if (!c.Es_Valida()) return false;
    p = TPointIG(static_cast<int>((c.Longitud - lon0_) * s_), static_cast<int>((lat0_ - c.Latitud) * s_));
    return true;
  }
  double Escala() const override { return s_ / 111319.49; }
  void Pinta_Polilinea(const TPointIG* puntos, int n) override {
    if (n <= 0) return;
    trazos.push_back({Dc.Color_Pluma(), std::vector<TPointIG>(puntos, puntos + n)});
    TContextoRejillas::Pinta_Polilinea(puntos, n);
  }
  void Escribe_Texto(const TPointIG& p, const char* texto) override {
    rotulos.push_back({texto, p});
    TContextoRejillas::Escribe_Texto(p, texto);
  }

  double Lat_De_Fila(int y) const { return lat0_ - y / s_; }
  double Lon_De_Columna(int x) const { return lon0_ + x / s_; }
  int Columna(double lon) const { return static_cast<int>((lon - lon0_) * s_); }
  int Fila(double lat) const { return static_cast<int>((lat0_ - lat) * s_); }
  bool Hay_Rotulo(const std::string& t) const {
    return std::any_of(rotulos.begin(), rotulos.end(), [&](const TRotulo& r) { return r.texto == t; });
  }

  bool sin_proyeccion = false;
  std::vector<TTrazo> trazos;
  std::vector<TRotulo> rotulos;
  IDC_Prueba dc_;

 private:
  TProyPrueba proy_;
  double lon0_, lat0_, s_;
};

TAjustesRejillas Graticula(double h, bool etiquetas) {
  TAjustesRejillas a;
  a.Pinta_Rejilla_Grados = true;
  a.Escala_Rejilla_Grados = h;
  a.Pinta_Labels_Rejilla_Grad = etiquetas;
  return a;
}

TAjustesRejillas Metrica(double km, bool etiquetas) {
  TAjustesRejillas a;
  a.Pinta_Rejilla_UTM = true;
  a.Escala_Rejilla_UTM = km;
  a.Pinta_Labels_Rejilla_Proy = etiquetas;
  a.Sistema = 0;
  return a;
}

const std::string kGrado = "\xC2\xBA";

// ---------------------------------------------------------------------------
// Label texts

TEST(Rejillas, Textos_De_Etiquetas) {
  struct {
    double v;
    const char* letras;
    std::string texto;
  } casos[] = {
      {42, "NS", "42" + kGrado + "N"},
      {-3, "NS", "3" + kGrado + "S"},
      {0, "NS", "0" + kGrado},
      {0, "EW", "0" + kGrado},
      {-179, "EW", "179" + kGrado + "W"},
      {7, "EW", "7" + kGrado + "E"},
      {40.25, "NS", "15'"},
      {40.5, "NS", "30'"},
      {-0.75, "NS", "45'"},
      {40.099999999, "NS", "6'"},
      {40.0 + 0.25 * 4 - 1e-9, "NS", "41" + kGrado + "N"},  // a whole degree reached from below
      {-1e-12, "NS", "0" + kGrado},
  };
  for (const auto& c : casos) {
    DString t;
    Texto_Etiqueta_Grados(c.v, c.letras, t);
    EXPECT_EQ(std::string(t.Texto()), c.texto) << c.v;
  }
  struct {
    double n;
    const char* texto;
  } nortes[] = {{4524000, "4524000"}, {-100000, "9900000"}, {0, "0"}, {-1, "9999999"}};
  for (const auto& c : nortes) {
    DString t;
    Texto_Etiqueta_Norte(c.n, t);
    EXPECT_STREQ(t.Texto(), c.texto);
  }
}

// ---------------------------------------------------------------------------
// Label manager

TEST(Rejillas, Etiquetas_En_Los_Bordes_Interiores) {
  IDC_Prueba dc(200, 100);
  TGestorTags g(TRectIG(0, 0, 200, 100), "129" "\xC2\xBA", dc, false);
  TPointIG t = dc.Tamanyo_Texto("129" "\xC2\xBA");
  ASSERT_EQ(g.Medio_Ancho(), t.x / 2 + 2);
  ASSERT_EQ(g.Medio_Alto(), t.y / 2 + 2);
  const int hw = static_cast<int>(g.Medio_Ancho()), hh = static_cast<int>(g.Medio_Alto());

  // A diagonal crossing all four lines: top, bottom, left, right in that order.
  const TPointIG diagonal[2] = {{-100, -50}, {300, 150}};
  g.Anyade_Etiquetas(diagonal, 2, "d");
  ASSERT_EQ(g.Num_Etiquetas(), 4);
  EXPECT_EQ(g.Etiqueta(0).y, hh);
  EXPECT_EQ(g.Etiqueta(0).x, static_cast<int>(-100 + (hh + 50) * 2.0));
  EXPECT_EQ(g.Etiqueta(1).y, 100 - hh);
  EXPECT_EQ(g.Etiqueta(2).x, hw);
  EXPECT_EQ(g.Etiqueta(2).y, static_cast<int>(-50 + (hw + 100) * 0.5));
  EXPECT_EQ(g.Etiqueta(3).x, 200 - hw);
  EXPECT_STREQ(g.Etiqueta(3).text.Texto(), "d");

  // A vertex exactly on a line is no crossing; one point is no line.
  const TPointIG vertical[3] = {{100, -50}, {100, hh}, {100, 150}};
  g.Anyade_Etiquetas(vertical, 3, "v");
  ASSERT_EQ(g.Num_Etiquetas(), 5);
  EXPECT_EQ(g.Etiqueta(4).y, 100 - hh);
  g.Anyade_Etiquetas(diagonal, 1, "x");
  EXPECT_EQ(g.Num_Etiquetas(), 5);

  // A crossing on the border row itself (y = 0) or beyond it is not kept.
  const TPointIG borde[2] = {{-10, 0}, {210, 0}};
  g.Anyade_Etiquetas(borde, 2, "b");
  EXPECT_EQ(g.Num_Etiquetas(), 5);
}

TEST(Rejillas, Cuarenta_Etiquetas_Ninguna_Pintada) {
  for (int lineas : {19, 20}) {
    TVistaPrueba v(300, 200, 0, 0, 1);
    TGestorTags g(TRectIG(0, 0, 300, 200), "4524000", v.Dc, false);
    for (int i = 0; i < lineas; ++i) {
      const TPointIG p[2] = {{-10, 20 + i * 8}, {310, 20 + i * 8}};  // two labels each
      g.Anyade_Etiquetas(p, 2, "x");
    }
    ASSERT_EQ(g.Num_Etiquetas(), 2 * lineas);
    g.Pinta(v);
    EXPECT_EQ(v.rotulos.size(), lineas == 19 ? 38u : 0u);
  }
}

TEST(Rejillas, Etiquetas_Centradas_Y_Opacas_Segun_Vision_Nocturna) {
  const TColorIG gris = TColorIG::TColorIG_RGB(128, 128, 128);
  for (bool noche : {false, true}) {
    TVistaPrueba v(200, 100, 0, 0, 1, 1, gris);
    TGestorTags g(TRectIG(0, 0, 200, 100), "129", v.Dc, noche);
    const TPointIG p[2] = {{100, -50}, {100, 150}};
    g.Anyade_Etiquetas(p, 2, "88");
    g.Pinta(v);
    ASSERT_EQ(v.rotulos.size(), 2u);
    TPointIG t = v.Dc.Tamanyo_Texto("88");
    EXPECT_EQ(v.rotulos[0].p.x, 100 - t.x / 2);
    EXPECT_EQ(v.rotulos[0].p.y, static_cast<int>(g.Medio_Alto()) - t.y / 2);
    // The corner of the text box is background: white by day, black at night.
    TColorIG fondo = v.dc_.Pixel(v.rotulos[0].p.x, v.rotulos[0].p.y);
    EXPECT_EQ(fondo, noche ? TColorIG::Negro() : TColorIG::Blanco());
  }
}

// ---------------------------------------------------------------------------
// Graticule

TEST(Rejillas, Graticula_Fina_En_Vista_Ancha_Solo_Grados_Enteros) {
  // 10 degrees across: a quarter-degree interval becomes one degree.
  TAjustesRejillas a = Graticula(0.25, false);
  TVistaPrueba v(400, 400, 0, 45, 40);
  Pinta_Rejillas(v, -1, a);
  ASSERT_FALSE(v.trazos.empty());
  int paralelos = 0, meridianos = 0;
  for (const TTrazo& t : v.trazos) {
    EXPECT_EQ(t.color, a.Color_Malla_Grados);
    if (t.Horizontal()) {
      double lat = v.Lat_De_Fila(t.p[0].y);
      EXPECT_NEAR(lat, std::round(lat), 0.03);
      ++paralelos;
    } else {
      ASSERT_TRUE(t.Vertical());
      double lon = v.Lon_De_Columna(t.p[0].x);
      EXPECT_NEAR(lon, std::round(lon), 0.03);
      ++meridianos;
    }
  }
  // Starts one interval before the sampled box (10 pixels around the view).
  EXPECT_EQ(paralelos, 13);   // 33 .. 45
  EXPECT_EQ(meridianos, 12);  // -1 .. 10
  EXPECT_TRUE(v.rotulos.empty());
}

TEST(Rejillas, Graticula_De_Cuartos_De_Grado_Con_Etiquetas) {
  TAjustesRejillas a = Graticula(0.25, true);
  TVistaPrueba v(400, 400, 2, 43, 200);  // 2 degrees across
  Pinta_Rejillas(v, -1, a);
  int grados = 0, minutos = 0;
  for (const TTrazo& t : v.trazos) {
    double valor = t.Horizontal() ? v.Lat_De_Fila(t.p[0].y) : v.Lon_De_Columna(t.p[0].x);
    bool entero = std::fabs(valor - std::round(valor)) < 0.01;
    EXPECT_EQ(t.color, entero ? a.Color_Malla_Grados : a.Color_Malla_Minutos) << valor;
    (entero ? grados : minutos)++;
  }
  // 40.5 .. 43 N and 1.5 .. 4 E: three whole degrees and eight quarters each.
  EXPECT_EQ(grados, 6);
  EXPECT_EQ(minutos, 16);
  for (const char* t : {"15'", "30'", "45'"}) EXPECT_TRUE(v.Hay_Rotulo(t)) << t;
  EXPECT_TRUE(v.Hay_Rotulo("42" + kGrado + "N"));
  EXPECT_TRUE(v.Hay_Rotulo("3" + kGrado + "E"));
  EXPECT_LT(v.rotulos.size(), 40u);
  // The parallel of 42 N is labelled where it meets the left inner line.
  auto it = std::find_if(v.rotulos.begin(), v.rotulos.end(),
                         [&](const TRotulo& r) { return r.texto == "42" + kGrado + "N"; });
  ASSERT_NE(it, v.rotulos.end());
  TPointIG t = v.Dc.Tamanyo_Texto(it->texto.c_str());
  EXPECT_EQ(it->p.y + t.y / 2, v.Fila(42));
}

TEST(Rejillas, Intervalo_Minusculo_Termina) {
  // An interval of a ten-millionth of a degree would be millions of lines.
  TVistaPrueba v(400, 400, 2, 43, 200);
  Pinta_Rejillas(v, -1, Graticula(1e-7, true));
  EXPECT_EQ(v.trazos.size(), 10u);  // whole degrees: 39 .. 43 N and 0 .. 4 E
  for (const TTrazo& t : v.trazos) EXPECT_EQ(t.color, TAjustesRejillas().Color_Malla_Grados);
}

TEST(Rejillas, Graticula_Cerca_Del_Polo) {
  for (int numero : {1, 2}) {
    TVistaPrueba v(400, 400, -10, 90, 20, numero);  // 70..90 N, -10..10 E: 88 N on screen
    Pinta_Rejillas(v, -1, Graticula(2, false));
    double paralelo_max = -100, meridiano_max = -100, lon_min = 1000, lon_max = -1000;
    int meridianos = 0;
    for (const TTrazo& t : v.trazos) {
      if (t.Horizontal()) {
        paralelo_max = std::max(paralelo_max, v.Lat_De_Fila(t.p[0].y));
      } else {
        ++meridianos;
        lon_min = std::min(lon_min, v.Lon_De_Columna(t.p[0].x));
        lon_max = std::max(lon_max, v.Lon_De_Columna(t.p[0].x));
        for (const TPointIG& p : t.p) meridiano_max = std::max(meridiano_max, v.Lat_De_Fila(p.y));
      }
    }
    // Mercator stops the parallels at 85; other views go on to the pole.
    EXPECT_NEAR(paralelo_max, numero == 2 ? 84 : 88, 0.06) << numero;
    if (numero == 1) {
      EXPECT_GT(meridiano_max, 89.9);
    }
    EXPECT_NEAR(lon_min, -180, 0.06);
    EXPECT_NEAR(lon_max, 180, 0.06);
    EXPECT_EQ(meridianos, 181);
  }
  // Away from the pole the meridians stay near the view.
  TVistaPrueba v(400, 400, -10, 60, 20);
  Pinta_Rejillas(v, -1, Graticula(5, false));
  for (const TTrazo& t : v.trazos) {
    if (t.Vertical()) {
      EXPECT_LE(std::fabs(v.Lon_De_Columna(t.p[0].x)), 15.1);
    }
  }
}

TEST(Rejillas, Sin_Proyeccion_O_Sin_Intervalo_Nada) {
  TVistaPrueba v(200, 200, 0, 45, 40);
  v.sin_proyeccion = true;
  Pinta_Rejillas(v, -1, Graticula(1, true));
  EXPECT_TRUE(v.trazos.empty());
  v.sin_proyeccion = false;
  for (double h : {0.0, -1.0, std::nan("")}) {
    Pinta_Rejillas(v, -1, Graticula(h, true));
    EXPECT_TRUE(v.trazos.empty()) << h;
  }
  TAjustesRejillas apagada = Graticula(1, true);
  apagada.Pinta_Rejilla_Grados = false;
  Pinta_Rejillas(v, -1, apagada);
  EXPECT_TRUE(v.trazos.empty());
}

TEST(Rejillas, Imagen_De_La_Graticula_Pixel_A_Pixel) {
  // 4 x 4 degrees at 50 pixels per degree: whole degrees fall on rows and
  // columns 0, 50, 100 and 150, and nothing else is drawn.
  TAjustesRejillas a = Graticula(1, false);
  TVistaPrueba v(200, 200, 0, 44, 50);
  Pinta_Rejillas(v, -1, a);
  v.dc_.Guarda_Si_Pedido("graticula.png");
  int distintos = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      bool linea = x % 50 == 0 || y % 50 == 0;
      TColorIG esperado = linea ? a.Color_Malla_Grados : TColorIG::Blanco();
      if (v.dc_.Pixel(x, y) != esperado) ++distintos;
    }
  EXPECT_EQ(distintos, 0);
}

// ---------------------------------------------------------------------------
// Metric grid

class RejillaMetrica : public ::testing::Test {
 protected:
  void SetUp() override { test::Carga_Datums(); }
};

TEST_F(RejillaMetrica, Limites_De_Diagonal_Y_Separacion) {
  {
    TVistaPrueba v(400, 400, 1, 43, 100);  // 4 degrees: about 560 km corner to corner
    Pinta_Rejillas(v, -1, Metrica(100, false));
    EXPECT_FALSE(v.trazos.empty());
  }
  {
    TVistaPrueba v(400, 400, 1, 45, 400.0 / 6);  // 6 degrees: beyond 700 km
    Pinta_Rejillas(v, -1, Metrica(100, false));
    EXPECT_TRUE(v.trazos.empty());
  }
  {
    TVistaPrueba v(400, 400, 1, 43, 100);  // 1 km is under a pixel apart
    Pinta_Rejillas(v, -1, Metrica(1, false));
    EXPECT_TRUE(v.trazos.empty());
  }
  for (double km : {0.0005, std::numeric_limits<double>::infinity()}) {
    // Half a metre 45 pixels apart would never advance in whole metres.
    TVistaPrueba v(400, 400, 1, 43, 1e7);
    Pinta_Rejillas(v, -1, Metrica(km, true));
    EXPECT_TRUE(v.trazos.empty()) << km;
  }
  {
    TVistaPrueba v(400, 400, 1, 43, 100);
    TAjustesRejillas a = Metrica(100, false);
    a.Pinta_Rejilla_UTM = false;
    Pinta_Rejillas(v, -1, a);
    EXPECT_TRUE(v.trazos.empty());
  }
}

// The limit is 700 km corner to corner exactly: a view half a kilometre
// under it gets the grid, one half a kilometre over it none.
TEST_F(RejillaMetrica, Limite_De_700_Km_Exacto) {
  auto diagonal = [](double s) {
    TVistaPrueba v(400, 400, 1, 45, s);
    const TRectIG r = v.Dc.Get_Rect();
    TPuntoCoord a, b;
    v.Pixel_a_Coord(TPointIG(r.left, r.bottom), a);
    v.Pixel_a_Coord(TPointIG(r.right, r.top), b);
    return a.Distancia(b, 1);
  };
  // The scale (pixels a degree) at which the diagonal is `metros`.
  auto escala = [&](double metros) {
    double lo = 40, hi = 120;  // 10 and 3.3 degrees across
    for (int i = 0; i < 100; ++i) {
      const double m = (lo + hi) / 2;
      (diagonal(m) > metros ? lo : hi) = m;
    }
    return hi;
  };
  for (double metros : {699500.0, 700500.0}) {
    SCOPED_TRACE(metros);
    const double s = escala(metros);
    ASSERT_NEAR(diagonal(s), metros, 1);
    TVistaPrueba v(400, 400, 1, 45, s);
    Pinta_Rejillas(v, -1, Metrica(100, false));
    EXPECT_EQ(v.trazos.empty(), metros > 700000);
  }
}

TEST_F(RejillaMetrica, Nortes_Del_Sur_Con_Falso_Norte) {
  TAjustesRejillas a = Metrica(100, true);
  TVistaPrueba v(400, 400, 1, 1.1, 100);  // zone 31, 1.1 N .. 2.9 S
  Pinta_Rejillas(v, -1, a);
  for (const char* t : {"9900000", "9800000", "0", "100000", "300000", "500000"})
    EXPECT_TRUE(v.Hay_Rotulo(t)) << t;
  EXPECT_FALSE(v.Hay_Rotulo("-100000"));
  for (const TTrazo& t : v.trazos) EXPECT_EQ(t.color, a.Color_Malla_UTM);
  // The northing line at -100000 lies at about 0.904 S.
  auto it = std::find_if(v.rotulos.begin(), v.rotulos.end(), [](const TRotulo& r) { return r.texto == "9900000"; });
  ASSERT_NE(it, v.rotulos.end());
  TPointIG t = v.Dc.Tamanyo_Texto("9900000");
  EXPECT_NEAR(v.Lat_De_Fila(it->p.y + t.y / 2), -0.904, 0.02);
}

TEST_F(RejillaMetrica, Cada_Zona_Recortada_A_Su_Zona) {
  TAjustesRejillas a = Metrica(50, false);
  TVistaPrueba v(400, 400, 4, 42, 100);  // 4..8 E: zones 31 and 32 meet at 6 E
  Pinta_Rejillas(v, -1, a);
  const int borde = v.Columna(6);
  int lineas_31 = 0, lineas_32 = 0;
  bool meridiano = false;
  for (const TTrazo& t : v.trazos) {
    bool oeste = std::all_of(t.p.begin(), t.p.end(), [&](const TPointIG& p) { return p.x <= borde + 1; });
    bool este = std::all_of(t.p.begin(), t.p.end(), [&](const TPointIG& p) { return p.x >= borde - 1; });
    EXPECT_TRUE(oeste || este) << "a line crosses the zone boundary";
    if (oeste && este && t.p.size() > 100) meridiano = true;
    bool visible = std::any_of(t.p.begin(), t.p.end(),
                               [](const TPointIG& p) { return p.x >= 0 && p.x < 400 && p.y >= 0 && p.y < 400; });
    if (visible && !(oeste && este)) (oeste ? lineas_31 : lineas_32)++;
  }
  EXPECT_TRUE(meridiano) << "the edge meridian is drawn";
  EXPECT_GT(lineas_31, 3);
  EXPECT_GT(lineas_32, 3);
}

// A plane of 100 km per degree, registered in the projection list.
class TProyPlana : public TProyPrueba {
 public:
  TProyPlana() : TProyPrueba(77) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = vector3D(g.x * 1e5, g.y * 1e5, 0);
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g.x = xyz.x / 1e5;
    g.y = xyz.y / 1e5;
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new TProyPlana(*this); }
};

TEST_F(RejillaMetrica, Rejilla_De_Otra_Proyeccion) {
  Lista_Proyecciones.Anyade(new TProyPlana);
  TAjustesRejillas a = Metrica(100, true);
  a.Sistema = 77;
  TVistaPrueba v(400, 400, 2, 43, 200);  // 2..4 E, 41..43 N
  Pinta_Rejillas(v, -1, a);
  Lista_Proyecciones.Vacia();
  std::vector<int> filas, columnas;
  for (const TTrazo& t : v.trazos) {
    EXPECT_EQ(t.color, a.Color_Malla_UTM);
    if (t.Horizontal()) filas.push_back(t.p[0].y);
    else if (t.Vertical()) columnas.push_back(t.p[0].x);
    else ADD_FAILURE() << "a plane grid line is straight here";
  }
  EXPECT_EQ(filas, (std::vector<int>{v.Fila(40), v.Fila(41), v.Fila(42), v.Fila(43)}));
  EXPECT_EQ(columnas, (std::vector<int>{v.Columna(1), v.Columna(2), v.Columna(3), v.Columna(4)}));
  EXPECT_TRUE(v.Hay_Rotulo("4200000"));
  EXPECT_TRUE(v.Hay_Rotulo("300000"));
  EXPECT_FALSE(v.Hay_Rotulo("4100000"));  // on the bottom border row: no label
}

}  // namespace
