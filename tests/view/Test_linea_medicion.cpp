// The distance measuring line and the map pointer on a picture context: the
// label threshold, the end and label hit tests, the measurement text with a
// three-digit azimuth, the arrow heads scaled by the thickness factor, and
// dragging the measured ends and label.
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

class Linea : public visor_test::Entorno {
 protected:
  // The line from the pixel a to the pixel b, measured.
  void Mide(const TPointIG& a, const TPointIG& b) {
    TPuntoCoord ca, cb;
    ASSERT_TRUE(dc.Pixel_a_Coord(a, ca));
    ASSERT_TRUE(dc.Pixel_a_Coord(b, cb));
    linea.Inicia_Punto1(dc, ca);
    DString texto;
    ASSERT_TRUE(linea.Fija_Punto2(dc, cb, texto));
    EXPECT_FALSE(texto.Es_Vacia());
  }
  Mapa dc{400, 300, 10.0};
  TLineaMedicionDistancia linea;
};

TEST_F(Linea, LabelShowsBeyondAHundredPixels) {
  EXPECT_EQ(linea.Estado, TLineaMedicionDistancia::Apagada);
  EXPECT_EQ(linea.Tipo, 255);
  struct Caso {
    int dx, dy;
    bool etiqueta;
  };
  for (const Caso& c : {Caso{100, 100, false}, Caso{101, 0, true}, Caso{0, 101, true}, Caso{100, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    dc.Limpia();
    Mide(TPointIG(150, 100), TPointIG(150 + c.dx, 100 + c.dy));
    linea.Pinta(dc, 0, -1);
    EXPECT_EQ(linea.Etiqueta_Visible, c.etiqueta);
  }
}

TEST_F(Linea, EndsAndLabelAreHitWithinTheirTolerances) {
  int parte = 0;
  EXPECT_FALSE(linea.Parte_Bajo_Punto(dc, TPointIG(100, 100), parte));
  Mide(TPointIG(100, 100), TPointIG(300, 100));
  linea.Pinta(dc, 0, -1);
  const TPointIG p1 = dc.Pixel_De(linea.Punto1), p2 = dc.Pixel_De(linea.Punto2);
  struct Caso {
    TPointIG p;
    bool hit;
    int parte;
  };
  const TPointIG medio = dc.Pixel_De(linea.Posicion_Etiqueta);
  for (const Caso& c : {Caso{TPointIG(p1.x + 2, p1.y + 2), true, 1}, Caso{TPointIG(p1.x + 3, p1.y), false, 0},
                        Caso{TPointIG(p1.x, p1.y - 3), false, 0}, Caso{TPointIG(p2.x - 2, p2.y - 2), true, 2},
                        Caso{medio, true, 3}, Caso{TPointIG(medio.x, medio.y + 40), false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    parte = 0;
    EXPECT_EQ(linea.Parte_Bajo_Punto(dc, c.p, parte), c.hit);
    EXPECT_EQ(parte, c.parte);
  }
  // Both ends within 2 pixels of the click: point 1 wins.
  Mide(TPointIG(200, 200), TPointIG(202, 201));
  ASSERT_TRUE(linea.Parte_Bajo_Punto(dc, TPointIG(201, 200), parte));
  EXPECT_EQ(parte, 1);
  // Dragging a part moves it; the label moves by its index 3.
  linea.Punto_Pantalla(dc, TPointIG(50, 50), 2);
  EXPECT_EQ(dc.Pixel_De(linea.Punto2).x, 50);
  linea.Punto_Pantalla(dc, TPointIG(60, 250), 3);
  EXPECT_EQ(dc.Pixel_De(linea.Posicion_Etiqueta).y, 250);
  linea.Apaga();
  EXPECT_FALSE(linea.Parte_Bajo_Punto(dc, TPointIG(200, 200), parte));
}

TEST_F(Linea, MeasurementTextHasAThreeDigitAzimuth) {
  struct Caso {
    double dlon, dlat;
    const char* rumbo;
  };
  // Degrees, truncated and padded to three digits: due east of a point in
  // the north the great circle starts just short of 90.
  for (const Caso& c : {Caso{0, 0.01, "=000"}, Caso{0.01, 0, "=089"}, Caso{0, -0.01, "=180"}}) {
    SCOPED_TRACE(c.rumbo);
    DString texto;
    TLineaMedicionDistancia::Texto_Medida(TPuntoCoord(2.0, 41.0), TPuntoCoord(2.0 + c.dlon, 41.0 + c.dlat), texto);
    const std::string t = texto.Texto();
    EXPECT_NE(t.find(c.rumbo), std::string::npos) << t;
    EXPECT_NE(t.find("\r\n"), std::string::npos);
  }
  linea.Punto1 = En_Metros(0, 0);
  linea.Punto2 = En_Metros(0, 2000);
  DString con, sin;
  linea.Texto(con, true);
  linea.Texto(sin, false);
  EXPECT_EQ(std::string(con.Texto()).find(" 1: "), std::string(Idioma_DorodEDE.Texto(6)).size());
  EXPECT_NE(std::string(con.Texto()).find(" 2: "), std::string::npos);
  EXPECT_EQ(std::string(sin.Texto()).find(" 1: "), std::string::npos);
  EXPECT_NE(std::string(sin.Texto()).find("2"), std::string::npos);
}

TEST_F(Linea, ArrowHeadsGrowWithTheThicknessFactor) {
  struct Caso {
    int factor, largo, ancho;
  };
  for (const Caso& c : {Caso{1, 10, 5}, Caso{6, 60, 30}}) {
    SCOPED_TRACE(c.factor);
    Mapa lienzo{400, 300, 10.0};
    lienzo.factor = c.factor;
    TPuntoCoord a, b;
    ASSERT_TRUE(lienzo.Pixel_a_Coord(TPointIG(100, 150), a));
    ASSERT_TRUE(lienzo.Pixel_a_Coord(TPointIG(300, 150), b));
    TLineaMedicionDistancia l;
    l.Punto1 = a;
    l.Punto2 = b;
    l.Estado = TLineaMedicionDistancia::Medida;
    // The label far off the line, so only the arrows are near its ends.
    l.Posicion_Etiqueta = En_Metros(0, -1200);
    l.Pinta(lienzo, 0, -1);
    const TPointIG p1 = lienzo.Pixel_De(a);
    // The head at point 1: the black off the line's row reaches largo along
    // the line and spans ancho across it.
    int x_max = 0, y_min = p1.y, y_max = p1.y;
    for (int y = p1.y - 40; y <= p1.y + 40; ++y)
      for (int x = p1.x; x < p1.x + 100; ++x)
        if (y != p1.y && lienzo.Pixel(x, y) == TColorIG::Negro()) {
          x_max = std::max(x_max, x - p1.x);
          y_min = std::min(y_min, y);
          y_max = std::max(y_max, y);
        }
    EXPECT_NEAR(x_max, c.largo, 1);
    EXPECT_NEAR(y_max - y_min + 1, c.ancho, 1);
    // The line itself between the heads, and the green end markers.
    EXPECT_EQ(lienzo.Pixel(200, p1.y), TColorIG::Negro());
    EXPECT_EQ(lienzo.Pixel(p1), TColorIG::Verde());
  }
}

TEST_F(Linea, PointerCross) {
  TApuntadorMapa apuntador;
  apuntador.Inicia();
  apuntador.Pinta(dc);
  EXPECT_EQ(dc.Pintados(), 0);
  apuntador.Pon_y_Pinta(En_Metros(0, 0), dc);
  const TPointIG c = dc.Pixel_De(En_Metros(0, 0));
  const TRectIG caja = dc.Caja_Pintada();
  EXPECT_EQ(caja.left, c.x - 10);
  EXPECT_EQ(caja.top, c.y - 10);
  EXPECT_GE(caja.right, c.x + 10);
  EXPECT_LE(caja.right, c.x + 11);
  EXPECT_GE(caja.bottom, c.y + 10);
  apuntador.Quita();
  dc.Limpia();
  apuntador.Pinta(dc);
  EXPECT_EQ(dc.Pintados(), 0);
}

}  // namespace
