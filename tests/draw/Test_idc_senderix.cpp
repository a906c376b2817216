// The viewer's drawing context: projections, the view transform with zoom,
// rotation and tilt, zone fitting and saved views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Datums_util.h"
#include "Idc_senderix.h"
#include "Punt_grados.h"

namespace {

// A plain projection: metres = degrees * k (a parameter, so that projections
// with different k differ); y scale factor `razon` times the x one. Number 1
// makes it count as geographic.
class ProyPrueba : public TProyeccionVirtual {
 public:
  ProyPrueba(int numero, double k, double razon = 1.0) : TProyeccionVirtual(numero), k_(k), razon_(razon) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = {g.x * k_, g.y * k_, g.Altitud};
    return std::fabs(g.y) < 80;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g = TPuntoGrados(xyz.x / k_, xyz.y / k_, xyz.z);
    return std::fabs(g.y) < 80;
  }
  TProyeccionVirtual* Clona() const override { return new ProyPrueba(*this); }
  const char* Nombre_Corto() const override { return "PRUEBA"; }
  const char* Nombre() const override { return "Prueba"; }
  void Parametros(TParamsProy& p, uint8_t) override { p.Anyade_Real(&k_, "k"); }
  void Factores_Escala(const TPuntoCoord&, double& fx, double& fy) const override {
    fx = 1.0;
    fy = razon_;
  }

 private:
  double k_, razon_;
};

// A geographic projection as the program's: y stretched by 1 / cos(latitude).
class ProyGeografica : public ProyPrueba {
 public:
  ProyGeografica() : ProyPrueba(1, 100000) {}
  TProyeccionVirtual* Clona() const override { return new ProyGeografica(*this); }
  void Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const override {
    fx = 1.0;
    fy = 1.0 / std::cos(c.Latitud * M_PI / 180.0);
  }
};

TProyeccion* Nueva_Proy(int numero, double k, double razon = 1.0) {
  auto* p = new TProyeccion;
  p->Asigna_Proyeccion(new ProyPrueba(numero, k, razon));
  return p;
}

// A viewer context counting its repaint requests.
class Contexto : public IDC_Senderix {
 public:
  int repintados = 0;
  void Pide_Repintado(const TOpcionesRepintado*) override { ++repintados; }

  // The usual set-up of the viewer: screen rectangle, flipped world, a
  // projection of 100 km per degree.
  explicit Contexto(int ancho = 400, int alto = 400, int numero = 99, double razon = 1.0) {
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    std::unique_ptr<TProyeccion> p(Nueva_Proy(numero, 100000, razon));
    Set_Proyeccion(*p);
    Calcula_Transformacion();
  }
};

int Distancia_Pixel(const TPointIG& a, const TPointIG& b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

TEST(IDCcoord, ProjectionsAreCopiedAndFormerOnesKeptUpToTen) {
  Contexto dc;
  const TProyeccion* primera = dc.Get_Proyeccion();
  ASSERT_NE(primera, nullptr);
  std::unique_ptr<TProyeccion> igual(Nueva_Proy(99, 100000));
  dc.Set_Proyeccion(*igual);
  EXPECT_EQ(dc.Get_Proyeccion(), primera);
  EXPECT_EQ(dc.Num_Proyecciones_Antiguas(), 0);

  for (int i = 1; i <= 11; ++i) {
    std::unique_ptr<TProyeccion> p(Nueva_Proy(99, i));
    dc.Set_Proyeccion(*p);
  }
  // Twelve different projections set: eleven replaced, the oldest dropped.
  EXPECT_EQ(dc.Num_Proyecciones_Antiguas(), 10);
  EXPECT_TRUE(dc.Proyeccion_Antigua(0).Es_Igual(*std::unique_ptr<TProyeccion>(Nueva_Proy(99, 1))));
  EXPECT_TRUE(dc.Proyeccion_Antigua(9).Es_Igual(*std::unique_ptr<TProyeccion>(Nueva_Proy(99, 10))));

  TProyeccion vacia;
  dc.Set_Proyeccion(vacia);
  EXPECT_EQ(dc.Get_Proyeccion(), nullptr);
  dc.Quita_Proyeccion();
  EXPECT_EQ(dc.Get_Proyeccion(), nullptr);
}

TEST(IDCcoord, PositionsThatCannotBeShownGiveTheFarPoint) {
  Contexto dc;
  vector2D d(1, 2);
  EXPECT_FALSE(dc.Coord_a_Vector2D(TPuntoCoord(), d));  // undefined: untouched
  EXPECT_EQ(d.x, 1);
  EXPECT_FALSE(dc.Coord_a_Vector2D(TPuntoCoord(2, 85), d));  // the projection refuses
  EXPECT_EQ(d.x, -10000);
  EXPECT_EQ(d.y, -10000);
  TPointIG p;
  EXPECT_FALSE(dc.Coord_a_Pixel(TPuntoCoord(), p));
  EXPECT_EQ(p, TPointIG(-10000, -10000));
  EXPECT_TRUE(dc.Proyectado_a_Pixel({0, 0}, p));

  dc.Quita_Proyeccion();
  EXPECT_FALSE(dc.Coord_a_Vector2D(TPuntoCoord(2, 41), d));
  EXPECT_EQ(d.x, -10000);
  EXPECT_FALSE(dc.Proyectado_a_Pixel({0, 0}, p));
  EXPECT_EQ(p, TPointIG(-10000, -10000));
  // Without a projection the way back gives the world point itself.
  TPuntoCoord c;
  EXPECT_TRUE(dc.Vector2D_a_Coord({5, 7}, c));
  EXPECT_EQ(c.Longitud, 5);
  EXPECT_EQ(c.Latitud, -7);  // the flipped y of the pre-transform
}

TEST(IDCcoord, TheWayBackClearsAPositionThatFails) {
  Contexto dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.01);
  TPuntoCoord c(2, 41);
  // Far above the view: latitude beyond the projection's range.
  EXPECT_FALSE(dc.Vector2D_a_Coord({200, -1e9}, c));
  EXPECT_EQ(c.Longitud, TPuntoCoord::Longitud_Indefinida);
  EXPECT_TRUE(dc.Pixel_a_Coord({200, 200}, c));
  EXPECT_NEAR(c.Longitud, 2, 0.0011);  // one pixel
  EXPECT_NEAR(c.Latitud, 41, 0.0011);
}

TEST(IDC_Senderix, ZoomToAScaleAndCentre) {
  Contexto dc;
  const TPuntoCoord sitio(2.17, 41.38);
  dc.Zoom_Escala_Centro(sitio, 0.01);
  EXPECT_DOUBLE_EQ(dc.Escala(), 0.01);
  TPointIG p;
  ASSERT_TRUE(dc.Coord_a_Pixel(sitio, p));
  EXPECT_LE(Distancia_Pixel(p, TPointIG(200, 200)), 1);
  TPuntoCoord centro;
  double escala = 0;
  dc.Prepara_Vista();
  dc.Centro_y_Escala(centro, escala);
  EXPECT_EQ(escala, 0.01);
  EXPECT_NEAR(centro.Longitud, 2.17, 0.0015);
  EXPECT_NEAR(centro.Latitud, 41.38, 0.0015);
  EXPECT_NEAR(dc.Metros_por_Pixel(), 100, 1e-9);
  // East is right, north is up.
  TPointIG este, norte;
  dc.Coord_a_Pixel(TPuntoCoord(2.18, 41.38), este);
  dc.Coord_a_Pixel(TPuntoCoord(2.17, 41.39), norte);
  EXPECT_NEAR(este.x - p.x, 10, 1);
  EXPECT_NEAR(norte.y - p.y, -10, 1);

  // A current scale of 0 leaves everything as it is.
  const TMatriz3 antes = dc.Matriz();
  dc.Pon_Escala(0);
  dc.Zoom_Escala_Centro(TPuntoCoord(5, 5), 1.0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dc.Matriz().m[i], antes.m[i]);
  EXPECT_EQ(dc.Escala_Zoom, 0.01);
}

TEST(IDC_Senderix, ZoomIsLimited) {
  struct Caso {
    double factor, escala;
  } casos[] = {{1e-9, 0.00001}, {1e9, 5000}, {2.0, 2.0}};
  for (const Caso& c : casos) {
    Contexto dc;
    dc.Zoom(c.factor, nullptr);
    EXPECT_DOUBLE_EQ(dc.Escala_Zoom, c.escala);
    EXPECT_DOUBLE_EQ(dc.Escala(), c.escala);
    EXPECT_TRUE(dc.Redibujado_Total);
  }
  Contexto libre;
  libre.Limita_Zoom = false;
  libre.Zoom(1e9, nullptr);
  EXPECT_DOUBLE_EQ(libre.Escala_Zoom, 1e9);
}

TEST(IDC_Senderix, ZoomToAZoneWithMargin) {
  test::Carga_Datums();  // sizes in metres need the ellipsoid
  Contexto dc;
  TRectCoord zona;
  zona.Anyade_Punto_UTM(TPuntoUTM(430000, 4580000, TZonaUTM(31, 'T'), 0));
  zona.Anyade_Punto_UTM(TPuntoUTM(431000, 4580500, TZonaUTM(31, 'T'), 0));
  ASSERT_NEAR(zona.Ancho_Metros(), 1000, 10);
  ASSERT_NEAR(zona.Alto_Metros(), 500, 10);
  dc.Zoom_Rect_Coord(zona, true);
  // The zone as drawn (this projection takes 100 km a degree both ways, so
  // the 1000 m east are some 1196 of its units): its tighter side fills 90 %
  // of the view, the other fits.
  TRectIG caja;
  ASSERT_TRUE(dc.RectCoord_a_Rect(zona, caja));
  caja.Normaliza();
  EXPECT_NEAR(std::max(caja.Ancho() / 400.0, caja.Alto() / 400.0), 0.9, 0.005) << caja.Ancho() << " x " << caja.Alto();
  TPuntoCoord centro;
  ASSERT_TRUE(zona.Centro(centro));
  TPointIG p;
  dc.Coord_a_Pixel(centro, p);
  EXPECT_LE(Distancia_Pixel(p, TPointIG(200, 200)), 1);
  // The zone in pixels: the box of its corners.
  dc.Zona = zona;
  dc.Calcula_Zona();
  TRectIG r;
  ASSERT_TRUE(dc.RectCoord_a_Rect(zona, r));
  EXPECT_LE(std::abs(dc.Rect_Zona.left - r.left), 1);
  EXPECT_LE(std::abs(dc.Rect_Zona.right - r.right), 1);
  EXPECT_LE(std::abs(dc.Rect_Zona.top - r.top), 1);
  EXPECT_LE(std::abs(dc.Rect_Zona.bottom - r.bottom), 1);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - 200), 1);
  EXPECT_TRUE(dc.Rect_Visible(zona));
}

TEST(IDC_Senderix, VisibleRectangles) {
  Contexto dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.001);  // 1 km per pixel: 400 km across
  EXPECT_TRUE(dc.Rect_Visible(TRectCoord(TPuntoCoord(-10, 30), TPuntoCoord(15, 50))));  // covers the view
  EXPECT_TRUE(dc.Rect_Visible(TRectCoord(TPuntoCoord(1.9, 40.9), TPuntoCoord(2.1, 41.1))));
  EXPECT_FALSE(dc.Rect_Visible(TRectCoord(TPuntoCoord(10, 40), TPuntoCoord(11, 42))));  // east
  EXPECT_FALSE(dc.Rect_Visible(TRectCoord(TPuntoCoord(1, 45), TPuntoCoord(3, 46))));   // north
  EXPECT_FALSE(dc.Rect_Visible(TRectCoord()));
  TRectCoord vista;
  ASSERT_TRUE(dc.Rect_a_RectCoord(TRectIG(0, 0, 400, 400), vista));
  EXPECT_NEAR(vista.Esquina1.X(), 0, 0.01);
  EXPECT_NEAR(vista.Esquina2.X(), 4, 0.01);
  TRectCoordf caja;
  dc.Caja_Vista(caja);
  EXPECT_NEAR(caja.Min_Y, 39, 0.01);
  EXPECT_NEAR(caja.Max_Y, 43, 0.01);
}

TEST(IDC_Senderix, GeographicAspectCorrectionIsCappedAtThree) {
  struct Caso {
    double razon, estirado;
  } casos[] = {{1.3, 1.3}, {4.0, 3.0}};
  for (const Caso& c : casos) {
    Contexto dc(400, 400, 1, c.razon);
    dc.Zoom(2.0, nullptr);
    EXPECT_TRUE(dc.Aspecto_Corregido);
    // y is flipped by W and scaled by S; x is shrunk by A, so that y takes
    // `estirado` times the pixels of x.
    EXPECT_NEAR(dc.Matriz().m[4], -2.0, 1e-12);
    EXPECT_NEAR(dc.Matriz().m[0], 2.0 / c.estirado, 1e-12);
  }
  Contexto otra(400, 400, 99, 4.0);
  EXPECT_FALSE(otra.Aspecto_Corregido);
}

// A geographic view stretches latitude by the place it shows; a resize (the
// edit tool bar showing) or a move keeps the place under the view's pixels
// instead of throwing the picture some ten degrees south, where the clicks
// then landed.
TEST(IDC_Senderix, AGeographicViewKeepsItsPlaceAndAspectWhenResizedOrMoved) {
  for (double latitud : {41.41, 46.9, -33.0}) {
    SCOPED_TRACE(latitud);
    Contexto dc(400, 400);
    TProyeccion geografica;
    geografica.Asigna_Proyeccion(new ProyGeografica);
    dc.Set_Proyeccion(geografica);
    dc.Calcula_Transformacion();
    dc.Zoom_Escala_Centro(TPuntoCoord(2.01, latitud), 0.005);
    // The view prepared as the frame's first paint does: the world centre
    // is the place shown.
    dc.Prepara_Vista();
    ASSERT_TRUE(dc.Calcula_Transformacion());
    // A pixel is 0.002 degrees.
    TPuntoCoord c;
    ASSERT_TRUE(dc.Pixel_a_Coord({200, 200}, c));
    EXPECT_NEAR(c.Latitud, latitud, 0.003);
    EXPECT_NEAR(c.Longitud, 2.01, 0.003);
    // 0.01 degrees north take 1 / cos(latitude) times the pixels of 0.01 east.
    vector2D o, n, e;
    ASSERT_TRUE(dc.Coord_a_Vector2D(TPuntoCoord(2.01, latitud), o));
    ASSERT_TRUE(dc.Coord_a_Vector2D(TPuntoCoord(2.01, latitud + 0.01), n));
    ASSERT_TRUE(dc.Coord_a_Vector2D(TPuntoCoord(2.02, latitud), e));
    EXPECT_NEAR((o.y - n.y) / (e.x - o.x), 1.0 / std::cos(latitud * M_PI / 180.0), 1e-4);

    // Map corners before: they keep their pixels through a resize of the
    // view 22 pixels shorter, as the frame repaints it.
    const TPuntoCoord esquinas[] = {{2.0, latitud - 0.01}, {2.02, latitud + 0.01}, {2.01, latitud}};
    TPointIG antes[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(dc.Coord_a_Pixel(esquinas[i], antes[i]));
    dc.Pon_Rect(TRectIG(0, 0, 400, 378));
    dc.Prepara_Vista();
    ASSERT_TRUE(dc.Calcula_Transformacion());
    for (int i = 0; i < 3; ++i) {
      TPointIG p;
      ASSERT_TRUE(dc.Coord_a_Pixel(esquinas[i], p));
      EXPECT_LE(Distancia_Pixel(p, antes[i]), 1) << i;
    }
    ASSERT_TRUE(dc.Pixel_a_Coord(antes[2], c));
    EXPECT_NEAR(c.Latitud, latitud, 0.003);

    // Dragged half a degree north: the new centre's stretch applies about
    // the centre, which stays put.
    dc.Zoom_Escala_Centro(TPuntoCoord(2.01, latitud + 0.5), 0.005);
    TPointIG centro;
    ASSERT_TRUE(dc.Coord_a_Pixel(TPuntoCoord(2.01, latitud + 0.5), centro));
    EXPECT_LE(Distancia_Pixel(centro, TPointIG(200, 189)), 1);
    dc.Pon_Rect(TRectIG(0, 0, 400, 400));
    dc.Prepara_Vista();
    ASSERT_TRUE(dc.Calcula_Transformacion());
    ASSERT_TRUE(dc.Pixel_a_Coord({200, 189}, c));
    EXPECT_NEAR(c.Latitud, latitud + 0.5, 0.003);
    const double f = std::cos((latitud + 0.5) * M_PI / 180.0);
    EXPECT_NEAR(dc.Factor_Aspecto, f, 1e-3);

    // A saved view brings its stretch back with its matrices.
    TVistaIDVare vista;
    dc.Get_Vista(vista);
    dc.Zoom_Escala_Centro(TPuntoCoord(2.01, 60.0), 0.005);
    dc.Set_Vista(vista);
    ASSERT_TRUE(dc.Calcula_Transformacion());
    ASSERT_TRUE(dc.Pixel_a_Coord({200, 189}, c));
    EXPECT_NEAR(c.Latitud, latitud + 0.5, 0.003);
  }
}

// A map opened into a geographic view: the view is fitted to its extent on a
// context that has shown nothing yet (or another place). The fitted picture
// has its shape at once (a zoom keeps it), fills the view with the margin,
// and its scale is pixels per metre on the ground there: the scale bar's
// distance and the "m/pix" text agree with geodesic distances on the map.
TEST(IDC_Senderix, AGeographicViewFittedToAZoneHasItsShapeAndGroundScaleAtOnce) {
  test::Carga_Datums();  // sizes in metres need the ellipsoid
  TProyeccion geografica;
  ASSERT_TRUE(geografica.Asigna_Tipo(1));
  struct Caso {
    double latitud, alto;  // the zone: one degree wide, `alto` degrees tall
  } casos[] = {{0.5, 0.5}, {41.4, 0.5}, {60.0, 0.5}, {60.0, 2.0}, {-45.0, 1.0}, {69.0, 0.2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.latitud);
    Contexto dc(600, 400);
    dc.Set_Proyeccion(geografica);
    dc.Calcula_Transformacion();
    const TRectCoord zona(TPuntoCoord(10.0, c.latitud - c.alto / 2), TPuntoCoord(11.0, c.latitud + c.alto / 2));
    dc.Zoom_Rect_Coord(zona, true);

    auto caja = [&](double& ancho, double& alto) {
      vector2D a, b;
      ASSERT_TRUE(dc.Coord_a_Vector2D(zona.Esquina1.Coord, a));
      ASSERT_TRUE(dc.Coord_a_Vector2D(zona.Esquina2.Coord, b));
      ancho = std::fabs(b.x - a.x);
      alto = std::fabs(b.y - a.y);
    };
    double ancho = 0, alto = 0;
    caja(ancho, alto);
    // Fitted: the tighter side fills 90 % of the view, the other fits.
    EXPECT_NEAR(std::max(ancho / 600, alto / 400), 0.9, 0.002) << ancho << " x " << alto;
    // The shape on screen is the shape on the ground.
    const TPuntoCoord o(10.0, c.latitud), e(11.0, c.latitud), n(10.0, c.latitud + c.alto / 2);
    const double razon_suelo = o.Distancia(e, 1) / (2 * o.Distancia(n, 1));
    EXPECT_NEAR((ancho / alto) / razon_suelo, 1.0, 0.01);

    // The scale bar, measured across the centre of the view (the scale of a
    // geographic view holds at the latitude it was taken at).
    TBrujulaEscala barra;
    TVistaMapaSenderix vista(dc);
    const TPointIG inicio(250, 200);
    TPointIG fin(350, 200);
    DString texto;
    double distancia = 0;
    ASSERT_TRUE(barra.Distancia_Escala(vista, inicio, fin, texto, distancia));
    // The ground under the bar, measured on the ellipsoid.
    TPuntoCoord a, b;
    ASSERT_TRUE(dc.Pixel_a_Coord(inicio, a));
    ASSERT_TRUE(dc.Pixel_a_Coord(fin, b));
    EXPECT_NEAR(a.Distancia(b, 1) / distancia, 1.0, 0.02) << texto.Texto();
    // The reported scale ("m/pix") says the same as the bar, and as a
    // stretch of meridian at the centre.
    EXPECT_NEAR((fin.x - inicio.x) / (distancia * dc.Escala()), 1.0, 0.02) << texto.Texto();
    TPointIG po, pn;
    ASSERT_TRUE(dc.Coord_a_Pixel(o, po));
    ASSERT_TRUE(dc.Coord_a_Pixel(n, pn));
    EXPECT_NEAR((po.y - pn.y) / (o.Distancia(n, 1) * dc.Escala()), 1.0, 0.015);

    // A zoom step and back leaves the same picture.
    dc.Zoom(1.25, nullptr);
    dc.Zoom(0.8, nullptr);
    double ancho2 = 0, alto2 = 0;
    caja(ancho2, alto2);
    EXPECT_NEAR(ancho2 / ancho, 1.0, 0.002);
    EXPECT_NEAR(alto2 / alto, 1.0, 0.002);
  }
}

// The program's view of data without maps is Mercator, which draws a zone
// 1 / cos(latitude) times its ground size: a fit on ground metres would zoom
// in by cos(latitude) and cut the zone on all four sides. Whatever the
// projection and the view shown before, the zone fitted with the margin has
// its tighter side at 90 % of the view, lies inside it, centred; a second fit
// of the same zone (View all after the fit at start) changes nothing.
TEST(IDC_Senderix, AZoneFitsAsDrawnInEveryProjection) {
  test::Carga_Datums();
  struct Caso {
    int proyeccion;
    double oeste, sur, este, norte;  // the zone, degrees
  } casos[] = {
      {2, 1.0, 42.3, 1.4, 42.7},    // one flight in the Pyrenees
      {2, 0.5, 42.3, 7.5, 46.0},    // two flights 700 km apart, Pyrenees and Alps
      {2, 20.0, 59.5, 21.0, 60.5},  // far north
      {2, -60.0, -0.2, -59.0, 0.2}, // on the equator, wide
      {0, 1.0, 42.3, 1.4, 42.7},    // UTM
      {1, 0.5, 42.3, 7.5, 46.0},    // geographic
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.proyeccion << " " << c.oeste << " " << c.sur);
    for (const bool margen : {true, false}) {
      Contexto dc(1000, 700);
      TProyeccion p;
      ASSERT_TRUE(p.Asigna_Tipo(c.proyeccion));
      if (c.proyeccion == 0) {
        TZonaUTM z(31, 'T');
        p.Asigna_Zona(z);
      }
      dc.Set_Proyeccion(p);
      dc.Calcula_Transformacion();
      // Another place and scale shown before.
      dc.Zoom_Escala_Centro(TPuntoCoord(c.oeste - 3, c.sur - 2), 0.02);
      const TRectCoord zona(TPuntoCoord(c.oeste, c.sur), TPuntoCoord(c.este, c.norte));
      const double relleno = margen ? 0.9 : 1.0;
      for (int vez = 0; vez < 2; ++vez) {
        dc.Zoom_Rect_Coord(zona, margen);
        // The drawn box: the edges, sampled densely here.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int i = 0; i <= 40; ++i) {
          const double f = i / 40.0;
          const double lon = c.oeste + (c.este - c.oeste) * f, lat = c.sur + (c.norte - c.sur) * f;
          for (const TPuntoCoord& q : {TPuntoCoord(lon, c.sur), TPuntoCoord(lon, c.norte), TPuntoCoord(c.oeste, lat),
                                       TPuntoCoord(c.este, lat)}) {
            vector2D d;
            ASSERT_TRUE(dc.Coord_a_Vector2D(q, d));
            x0 = std::min(x0, d.x);
            y0 = std::min(y0, d.y);
            x1 = std::max(x1, d.x);
            y1 = std::max(y1, d.y);
          }
        }
        EXPECT_NEAR(std::max((x1 - x0) / 1000.0, (y1 - y0) / 700.0), relleno, 0.004)
            << "fit " << vez << ": " << x1 - x0 << " x " << y1 - y0;
        // Inside, but for the centre's rounding to a whole pixel.
        EXPECT_GE(x0, -1.0);
        EXPECT_GE(y0, -1.0);
        EXPECT_LE(x1, 1001.0);
        EXPECT_LE(y1, 701.0);
        EXPECT_NEAR((x0 + x1) / 2, 500, 2);
        EXPECT_NEAR((y0 + y1) / 2, 350, 2);
      }
    }
  }
}

TEST(IDC_Senderix, RoundTripWithinAPixelUnderRotationAndTilt) {
  Contexto dc(800, 600);
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.002);
  dc.Rotacion_Usuario = 0.7;
  dc.Rotacion_Base = 0.1;
  dc.Pon_Proyectiva(true);
  dc.Inclinacion = 0.6;
  ASSERT_TRUE(dc.Calcula_Transformacion());
  EXPECT_DOUBLE_EQ(dc.Rotacion_Efectiva, 0.6);
  EXPECT_DOUBLE_EQ(dc.Rotacion(), 0.7);
  int puntos = 0;
  for (int y = 5; y < 600; y += 37)
    for (int x = 3; x < 800; x += 41) {
      const TPointIG p(x, y);
      vector2D w;
      dc.Pixel_a_Mundo(p, w);
      TPointIG q;
      ASSERT_TRUE(dc.Vector2D_a_Pixel(w, q));
      EXPECT_LE(Distancia_Pixel(p, q), 1) << x << "," << y;
      TPuntoCoord c;
      ASSERT_TRUE(dc.Pixel_a_Coord(p, c));
      ASSERT_TRUE(dc.Coord_a_Pixel(c, q));
      EXPECT_LE(Distancia_Pixel(p, q), 1) << x << "," << y;
      ++puntos;
    }
  EXPECT_GT(puntos, 300);
  // The far rows show more ground per pixel than the near ones.
  EXPECT_LT(dc.Escala_Fila(0), dc.Escala_Fila(599));
  EXPECT_GT(dc.Escala_Fila(0), 0);
  dc.Pon_Proyectiva(false);
  dc.Calcula_Transformacion();
  EXPECT_EQ(dc.Escala_Fila(0), dc.Escala());
}

TEST(IDC_Senderix, TiltStepsStayWithinTheirRange) {
  Contexto dc;
  dc.Modo = TZoomScrolls::Modo_Inclinar;
  // Without the tilted view a tilt drag changes nothing.
  dc.Inicia_Arrastre({100, 100});
  dc.Mueve_Arrastre({100, 0}, true);
  EXPECT_DOUBLE_EQ(dc.Inclinacion, 0.87);

  dc.Pon_Proyectiva(true);
  struct Caso {
    int dy;
    double inclinacion;
  } casos[] = {{-200, 0.67}, {100, 0.77}, {500, 0.87}, {-2000, 0.0}, {-10, 0.0}, {300, 0.3}};
  TPointIG p(100, 1000);
  dc.Inicia_Arrastre(p);
  for (const Caso& c : casos) {
    p.y += c.dy;
    dc.Mueve_Arrastre(p, true);
    EXPECT_NEAR(dc.Inclinacion, c.inclinacion, 1e-9) << c.dy;
  }
  EXPECT_TRUE(dc.Es_Proyectiva());
}

TEST(IDC_Senderix, RotateDragTurnsTheView) {
  Contexto dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.01);
  dc.Modo = TZoomScrolls::Modo_Rotar;
  dc.Inicia_Arrastre({100, 100});
  dc.Mueve_Arrastre({150, 100}, true);
  EXPECT_NEAR(dc.Rotacion_Usuario, 0.5, 1e-12);
  // The view turns about its centre.
  TPointIG p;
  dc.Coord_a_Pixel(TPuntoCoord(2, 41), p);
  EXPECT_LE(Distancia_Pixel(p, TPointIG(200, 200)), 1);
}

TEST(IDC_Senderix, PanningMovesTheMapWithTheMouse) {
  Contexto dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.01);
  dc.Modo = TZoomScrolls::Modo_Mover;
  TPuntoCoord agarrado;
  dc.Pixel_a_Coord({100, 120}, agarrado);
  dc.repintados = 0;
  dc.Inicia_Arrastre({100, 120});
  dc.Mueve_Arrastre({140, 150}, true);
  EXPECT_TRUE(dc.Moviendo);
  EXPECT_TRUE(dc.Vista_Cambiada);
  EXPECT_TRUE(dc.Fin_Arrastre({180, 90}));
  EXPECT_FALSE(dc.Moviendo);
  EXPECT_GT(dc.repintados, 0);
  TPointIG p;
  dc.Coord_a_Pixel(agarrado, p);
  EXPECT_LE(Distancia_Pixel(p, TPointIG(180, 90)), 1);

  // With the drag-shift mode the old picture is shifted instead of redrawn.
  dc.Modo_Arrastre_Desplazado = true;
  dc.Redibujado_Total = false;
  dc.Inicia_Arrastre({10, 10});
  dc.Mueve_Arrastre({25, 4}, true);
  EXPECT_EQ(dc.Desplazamiento_Arrastre, TPointIG(15, -6));
  EXPECT_FALSE(dc.Redibujado_Total);
  dc.Fin_Arrastre({25, 4});
  EXPECT_EQ(dc.Desplazamiento_Arrastre, TPointIG(0, 0));
  EXPECT_TRUE(dc.Redibujado_Total);
}

TEST(IDC_Senderix, BoxZoomThroughTheViewTransform) {
  Contexto dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.01);
  TPuntoCoord centro_caja;
  dc.Pixel_a_Coord({200, 125}, centro_caja);
  dc.Modo = TZoomScrolls::Modo_Zoom;
  dc.Inicia_Arrastre({150, 100});
  EXPECT_TRUE(dc.Fin_Arrastre({250, 150}));
  EXPECT_NEAR(dc.Escala(), 0.04, 1e-12);
  TPointIG p;
  dc.Coord_a_Pixel(centro_caja, p);
  EXPECT_LE(Distancia_Pixel(p, TPointIG(200, 200)), 1);
  // A step out at the centre: scale times 0.8, the centre kept.
  const TPointIG c(200, 200);
  dc.Zoom_Paso_Amplia(&c);
  EXPECT_NEAR(dc.Escala(), 0.032, 1e-12);
  dc.Coord_a_Pixel(centro_caja, p);
  EXPECT_LE(Distancia_Pixel(p, c), 1);
}

TEST(IDC_Senderix, SavedViewsComeBack) {
  Contexto dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.01);
  dc.Zona = TRectCoord(TPuntoCoord(1, 40), TPuntoCoord(3, 42));
  dc.Rect_Seleccion = TRectIG(1, 2, 3, 4);
  TVistaIDVare vista;
  dc.Get_Vista(vista);
  EXPECT_FALSE(vista.Proyeccion.Esta_Vacia());
  EXPECT_TRUE(vista.Proyeccion.Es_Igual(*dc.Get_Proyeccion()));
  EXPECT_EQ(vista.Escala, 0.01);
  const TMatriz3 antes = dc.Matriz();

  dc.Rotacion_Usuario = 1.0;
  dc.Zoom(3.0, nullptr);
  dc.Zona.Vacia();
  dc.Rect_Seleccion = TRectIG(0, 0, 0, 0);
  std::unique_ptr<TProyeccion> otra(Nueva_Proy(99, 5));
  dc.Set_Proyeccion(*otra);

  dc.Set_Vista(vista);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dc.Matriz().m[i], antes.m[i]);
  EXPECT_EQ(dc.Escala_Zoom, 0.01);
  EXPECT_EQ(dc.Rotacion_Usuario, 0.0);
  EXPECT_TRUE(dc.Zona.Valido);
  EXPECT_EQ(dc.Rect_Seleccion.right, 3);
  // The projection is not restored with the view.
  EXPECT_TRUE(dc.Get_Proyeccion()->Es_Igual(*otra));
  // A plain saved view holds the matrices only.
  TVistaIDC simple;
  dc.Get_Vista(simple);
  EXPECT_EQ(simple.Directa.m[0], antes.m[0]);
}

TEST(IDC_Senderix, ScrollBarsAndCentringUseTheDataZone) {
  struct Barras : Contexto {
    double pos_h = -1, pag_h = -1;
    void Pon_Scroll_Horizontal(double pos, double pag) override {
      pos_h = pos;
      pag_h = pag;
    }
  } dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.001);  // 400 km across
  dc.Zona = TRectCoord(TPuntoCoord(0, 40), TPuntoCoord(8, 42));  // 800 km wide, starting 200 km to the west
  dc.Actualiza_Scrolls();
  EXPECT_NEAR(dc.pag_h, 0.5, 0.01);
  EXPECT_NEAR(dc.pos_h, 0.0, 0.01);
  dc.Pos_Scroll_Horizontal(1.0);
  dc.Actualiza_Scrolls();
  EXPECT_NEAR(dc.pos_h, 1.0, 0.01);
  TPointIG p;
  dc.Coord_a_Pixel(TPuntoCoord(8, 41), p);
  EXPECT_NEAR(p.x, 400, 2);
  // Centring on a position out of sight.
  dc.Centra_Si_Fuera(TPuntoCoord(20, 41));
  dc.Coord_a_Pixel(TPuntoCoord(20, 41), p);
  EXPECT_LE(Distancia_Pixel(p, TPointIG(200, 200)), 1);
  EXPECT_NEAR(dc.Escala(), 0.001, 1e-12);
}

TEST(IDC_Senderix, ViewToolsSeeTheContextThroughTheirInterface) {
  Contexto dc;
  dc.Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.01);
  TVistaMapaSenderix v(dc);
  EXPECT_EQ(&v.Dc(), static_cast<IDC*>(&dc));
  EXPECT_EQ(v.Escala(), 0.01);
  EXPECT_EQ(v.Rect_Vista().right, 400);
  TPuntoCoord c;
  ASSERT_TRUE(v.Pixel_a_Coord({200, 200}, c));
  vector2D d;
  ASSERT_TRUE(v.Coord_a_Vector2D(c, d));
  EXPECT_NEAR(d.x, 200, 1e-6);
  EXPECT_NEAR(d.y, 200, 1e-6);
}

}  // namespace
