// Waypoints and waypoint lists drawn on the map: zoom limits, symbols and
// Garmin icons, label placement, marks, proximity circles and the limits of
// crowded lists.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>

#include <string>
#include <utility>

#include "Baliza.h"
#include "Balizas.h"
#include "Contenedor.h"
#include "Mapa_prueba.h"
#include "Polilineas.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

// A BMP of one colour whose top-right pixel is magenta (the transparent
// colour of symbol bitmaps).
void Escribe_Simbolo(const std::string& fichero, int lado, QColor color) {
  QImage img(lado, lado, QImage::Format_RGB32);
  img.fill(color);
  img.setPixel(lado - 1, 0, qRgb(255, 0, 255));
  ASSERT_TRUE(img.save(QString::fromStdString(fichero), "BMP"));
}

class BalizaDibujo : public mapa_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("combo"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("garmin"))));
    Pon("Directorios", "IconosBalizas_Combo_2", dir.File("combo"));
    Pon("Directorios", "IconosBalizas_Tot_2", dir.File("nowhere"));
    Pon("Directorios", "IconsPlay", dir.File("garmin"));
    Pon("Balizas", "Draw_Circle", "1");
    Pon("Balizas", "Circle_Color", "16711680");
    config->TextPos.Set_Valor(0);
  }
  void TearDown() override {
    balizas::Pon_Ver_Todas(false);
    Entorno::TearDown();
  }
  // A waypoint at the view centre showing only what `presentacion` says,
  // with no Garmin icon to fall back on.
  static std::unique_ptr<TBaliza> Nueva(uint8_t presentacion, const char* nombre = "W1") {
    auto b = std::make_unique<TBaliza>(nullptr);
    b->Coord = En_Metros(0, 0);
    b->Nombre_Baliza = nombre;
    b->Presentacion = presentacion;
    b->Simbolo_Garmin = 9999;
    b->Color_Texto = TColorIG::Negro();
    return b;
  }
};

TEST_F(BalizaDibujo, ZoomLimitHidesTheWaypointAboveItsMetresPer100Pixels) {
  struct Caso {
    float nivel;
    double metros_por_pixel;
    bool ver_todas;
    bool visible;
  } casos[] = {
      {500, 4, false, true},    // 400 m per 100 pixels
      {500, 6, false, false},   // 600 m per 100 pixels
      {500, 6, true, true},     // the show-all switch
      {500, 5000, true, true},
      {0, 5000, false, true},   // no limit
      {-1, 5000, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.nivel << " at " << c.metros_por_pixel << " m/px");
    Mapa dc(60, 60, c.metros_por_pixel);
    auto b = Nueva(PRESENTA_SIMBOLO);
    b->Nivel_Zoom = c.nivel;
    balizas::Pon_Ver_Todas(c.ver_todas);
    EXPECT_EQ(b->Es_Visible(dc), c.visible);
    b->Pinta_Baliza(dc, true, true, 0, true);
    // Without a bitmap or icon the symbol is a cross on the point.
    EXPECT_EQ(dc.Pixel(dc.Pixel_Marca(b->Coord)) == TColorIG::Negro(), c.visible);
    EXPECT_EQ(dc.Pintados() > 0, c.visible);
  }
}

TEST_F(BalizaDibujo, SymbolBitmapIsCentredAndShrunkTo16ForGarminWaypoints) {
  Escribe_Simbolo(dir.File("combo/tamanyo grande.bmp"), 32, QColor(255, 0, 0));
  struct Caso {
    int garmin;
    int lado;
  } casos[] = {{18, 16}, {0, 32}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.garmin);
    Mapa dc(100, 100, 1);
    auto b = Nueva(PRESENTA_SIMBOLO);
    b->Simbolo = "Tamanyo Grande";  // the file's letter case differs
    b->Simbolo_Garmin = c.garmin;
    b->Pinta_Baliza(dc, false, false, 0, true);
    const TPointIG p = dc.Pixel_Marca(b->Coord);
    const TRectIG caja = dc.Caja(TColorIG::Rojo());
    EXPECT_EQ(caja, TRectIG(p.x - c.lado / 2, p.y - c.lado / 2, p.x + c.lado / 2, p.y + c.lado / 2));
    EXPECT_GE(dc.Cuenta(TColorIG::Rojo()), c.lado * c.lado - 2);
    // The transparent colour is not drawn, and no cross either.
    EXPECT_EQ(dc.Cuenta(TColorIG::Magenta()), 0);
    EXPECT_EQ(dc.Cuenta(TColorIG::Negro()), 0);
  }
}

// A waypoint that marks a point of a road or a route leg (a manoeuvre's
// picture at its crossing) is drawn on the line's pixel wherever between
// pixels the point falls: lines take the nearest pixel of their vertices.
TEST_F(BalizaDibujo, ThePictureSitsOnTheLinesThroughItsPosition) {
  Escribe_Simbolo(dir.File("combo/cruce.bmp"), 16, QColor(255, 0, 0));
  int entre_pixeles = 0;  // cases where truncating would place it a pixel off
  for (double f : {0.0, 0.2, 0.45, 0.55, 0.7, 0.95}) {
    SCOPED_TRACE(f);
    Mapa dc(100, 100, 1);
    const double este = 10 + f, sur = 10 + f;
    // A north-south and an east-west road through the point, in blue.
    for (const auto& [a, b] : {std::pair{En_Metros(este, 40), En_Metros(este, -40)},
                               std::pair{En_Metros(-40, -sur), En_Metros(40, -sur)}}) {
      TPolilineaCoords linea(nullptr);
      linea.Anyade_Punto(a);
      linea.Anyade_Punto(b);
      linea.Crea_Atributos();
      linea.Atributos->Color_Linea = TColorIG::Azul().valor;
      linea.Atributos->Ancho_Pixels = 1;
      linea.Pinta_Ex(dc, 0, -1, -1, nullptr, true);
    }
    int columna = -1, fila = -1;
    for (int x = 0; x < 100; ++x)
      if (dc.Pixel(x, 15) == TColorIG::Azul()) columna = x;
    for (int y = 0; y < 100; ++y)
      if (dc.Pixel(15, y) == TColorIG::Azul()) fila = y;
    ASSERT_GE(columna, 0);
    ASSERT_GE(fila, 0);
    auto b = Nueva(PRESENTA_SIMBOLO);
    b->Coord = En_Metros(este, -sur);
    b->Simbolo = "cruce";
    b->Simbolo_Garmin = 18;
    b->Pinta_Baliza(dc, false, false, 0, true);
    EXPECT_EQ(dc.Caja(TColorIG::Rojo()), TRectIG(columna - 8, fila - 8, columna + 8, fila + 8));
    entre_pixeles += dc.Pixel_De(b->Coord) != TPointIG(columna, fila);
  }
  EXPECT_GT(entre_pixeles, 0);
}

TEST_F(BalizaDibujo, GarminIconStandsInForAMissingSymbol) {
  QImage icono(32, 32, QImage::Format_ARGB32);
  icono.fill(Qt::transparent);
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) icono.setPixel(x, y, qRgba(0, 0, 255, 255));
  ASSERT_TRUE(icono.save(QString::fromStdString(dir.File("garmin/ICONGARMIN7.ICO")), "ICO"));

  Mapa dc(100, 100, 1);
  auto b = Nueva(PRESENTA_SIMBOLO);
  b->Simbolo = "no such symbol";
  b->Simbolo_Garmin = 7;
  TDibIGyMask* cargado = nullptr;
  ASSERT_TRUE(b->Carga_Icono_Garmin(cargado));
  ASSERT_NE(cargado, nullptr);
  b->Pinta_Baliza(dc, false, false, 0, true);
  const TPointIG p = dc.Pixel_Marca(b->Coord);
  // Top left corner of the icon at p - (16, 16).
  EXPECT_EQ(dc.Caja(TColorIG::Azul()), TRectIG(p.x - 8, p.y - 8, p.x + 8, p.y + 8));
  EXPECT_EQ(dc.Cuenta(TColorIG::Negro()), 0);
  EXPECT_TRUE(b->Simbolo_Fallido);

  // Another Garmin number has no file: a cross.
  Mapa otro(100, 100, 1);
  b->Simbolo_Garmin = 8;
  EXPECT_FALSE(b->Carga_Icono_Garmin(cargado));
  b->Pinta_Baliza(otro, false, false, 0, true);
  EXPECT_EQ(otro.Cuenta(TColorIG::Azul()), 0);
  EXPECT_EQ(otro.Pixel(p.x - 3, p.y), TColorIG::Negro());
  EXPECT_EQ(otro.Pixel(p.x, p.y + 2), TColorIG::Negro());
}

TEST_F(BalizaDibujo, LabelRectangleFollowsThePositionCode) {
  const TPointIG p(100, 50), tamanyo(7, 5);
  struct Caso {
    int codigo;
    int configurado;
    TRectIG esperado;
  } casos[] = {
      {1, 0, {97, 36, 104, 41}},   // above, halves rounded toward zero
      {2, 0, {97, 59, 104, 64}},   // below
      {3, 0, {84, 48, 91, 53}},    // left
      {4, 0, {109, 48, 116, 53}},  // right
      {5, 0, {97, 48, 104, 53}},   // centred
      {9, 0, {109, 48, 116, 53}},  // unknown codes: right
      {0, 0, {109, 48, 116, 53}},  // configured 0 counts as right
      {0, 2, {97, 59, 104, 64}},   // the configured default
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.codigo << "/" << c.configurado);
    config->TextPos.Set_Valor(c.configurado);
    EXPECT_EQ(TBaliza::Rect_Etiqueta(c.codigo, p, tamanyo, 9), c.esperado);
  }
}

TEST_F(BalizaDibujo, LabelBesideTheCrossOrCentredWithoutSymbol) {
  // With the symbol bit and nothing to show: a cross, the label 9 pixels to
  // the right.
  Mapa con(200, 100, 1);
  auto b = Nueva(PRESENTA_SIMBOLO | PRESENTA_NOMBRE, "MMMM");
  b->Posicion_Texto = 4;
  b->Pinta_Baliza(con, true, true, 0, true);
  const TPointIG p = con.Pixel_Marca(b->Coord);
  const TRectIG texto = con.Caja_Pintada();
  EXPECT_EQ(texto.left, p.x - 3);  // the cross
  EXPECT_GT(texto.right, p.x + 20);
  EXPECT_EQ(con.Pintados(TRectIG(p.x + 4, 0, p.x + 9, 100)), 0);  // the gap
  EXPECT_GT(con.Pintados(TRectIG(p.x + 9, 0, 200, 100)), 20);

  // Without the symbol bit: no cross, the label centred on the point.
  Mapa sin(200, 100, 1);
  auto c = Nueva(PRESENTA_NOMBRE, "MMMM");
  c->Posicion_Texto = 4;
  c->Pinta_Baliza(sin, true, true, 0, true);
  const TRectIG centrado = sin.Caja_Pintada();
  EXPECT_LE(std::abs((centrado.left + centrado.right) / 2 - p.x), 2);
  EXPECT_LE(std::abs((centrado.top + centrado.bottom) / 2 - p.y), 4);
  EXPECT_LT(centrado.left, p.x - 10);
}

TEST_F(BalizaDibujo, LinkUnderlinesTheLabelAndShowsOnlyWithItsBit) {
  auto Pinta = [&](const char* enlace, uint8_t presentacion, int& pixeles) {
    Mapa dc(300, 120, 1);
    auto b = Nueva(presentacion, "Hut");
    b->Enlace = enlace;
    b->Pinta_Baliza(dc, true, false, 0, true);
    pixeles = dc.Pintados();
    return dc.Caja_Pintada();
  };
  int sencillo = 0, subrayado = 0, con_enlace = 0;
  const TRectIG a = Pinta("", PRESENTA_NOMBRE, sencillo);
  const TRectIG b = Pinta("http://example.org/hut", PRESENTA_NOMBRE, subrayado);
  const TRectIG c = Pinta("http://example.org/hut", PRESENTA_NOMBRE | PRESENTA_ENLACE, con_enlace);
  EXPECT_GT(subrayado, sencillo);  // the underline
  EXPECT_LE(b.Alto(), a.Alto() + 2);  // no second line
  EXPECT_LE(b.Ancho(), a.Ancho() + 2);
  EXPECT_GT(c.Alto(), a.Alto() + 8);  // the link on a line of its own
  EXPECT_GT(c.Ancho(), a.Ancho() * 2);
}

TEST_F(BalizaDibujo, HighlightSelectionRingsAndTheReducedDot) {
  Mapa dc(100, 100, 1);
  dc.Limpia(TColorIG::Verde());
  auto b = Nueva(0);
  const TPointIG p = dc.Pixel_Marca(b->Coord);
  b->Pinta_Baliza(dc, false, false, 1, true);
  for (double r : {10.0, 14.0}) EXPECT_GT(dc.Cuenta_Anillo(TColorIG::Negro(), p, r - 1, r + 1), 40) << r;
  for (double r : {12.0, 16.0}) EXPECT_GT(dc.Cuenta_Anillo(TColorIG::Blanco(), p, r - 1, r + 1), 40) << r;
  EXPECT_EQ(dc.Cuenta(TColorIG::Verde(), TRectIG(p.x - 6, p.y - 6, p.x + 7, p.y + 7)), 169);
  EXPECT_EQ(dc.Cuenta_Anillo(TColorIG::Negro(), p, 18, 100) + dc.Cuenta_Anillo(TColorIG::Blanco(), p, 18, 100), 0);

  // Highlighted, not full: a red dot of radius 5 and one black pixel.
  Mapa punto(100, 100, 1);
  auto c = Nueva(PRESENTA_NOMBRE | PRESENTA_SIMBOLO);
  c->Pinta_Baliza(punto, true, true, 2, false);
  EXPECT_EQ(punto.Pixel(p), TColorIG::Negro());
  EXPECT_EQ(punto.Cuenta(TColorIG::Negro()), 1);
  EXPECT_EQ(punto.Pixel(p.x + 3, p.y), TColorIG::Rojo());
  EXPECT_EQ(punto.Caja(TColorIG::Rojo()).Ancho(), 9);
  EXPECT_EQ(punto.Pintados(), punto.Cuenta(TColorIG::Rojo()) + 1);

  // Not full and not highlighted: the pixel alone.
  Mapa solo(100, 100, 1);
  c->Pinta_Baliza(solo, true, true, 0, false);
  EXPECT_EQ(solo.Pintados(), 1);
}

TEST_F(BalizaDibujo, ProximityCircleFollowsRadiusAndSettings) {
  struct Caso {
    const char* dibuja;   // Draw_Circle, null: unset
    const char* color;    // Circle_Color, null: unset
    float radio;
    TColorIG esperado;
    bool circulo;
  } casos[] = {
      {nullptr, nullptr, 100, TColorIG::Azul(), true},
      {"1", "65280", 100, TColorIG::Verde(), true},
      {"0", nullptr, 100, TColorIG::Azul(), false},
      {nullptr, nullptr, 4, TColorIG::Azul(), false},  // 4 pixels: too small
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << (c.dibuja ? c.dibuja : "-") << " " << c.radio);
    if (c.dibuja) Pon("Balizas", "Draw_Circle", c.dibuja);
    if (c.color) Pon("Balizas", "Circle_Color", c.color);
    Mapa dc(300, 300, 1);
    auto b = Nueva(PRESENTA_SIMBOLO);
    b->Radio = c.radio;
    b->Pinta_Baliza(dc, false, false, 0, true);
    const TPointIG p = dc.Pixel_Marca(b->Coord);
    const int en_circulo = dc.Cuenta_Anillo(c.esperado, p, c.radio - 2, c.radio + 2);
    if (c.circulo) {
      EXPECT_GT(en_circulo, 500);  // most of 628 pixels
      EXPECT_EQ(dc.Cuenta(c.esperado), en_circulo);
    } else {
      EXPECT_EQ(dc.Pintados(), dc.Cuenta(TColorIG::Negro()));  // the cross only
    }
    Pon("Balizas", "Draw_Circle", "1");
    Pon("Balizas", "Circle_Color", "16711680");
  }
}

TEST_F(BalizaDibujo, AttachmentWidensTheVisibilityMarginButDrawsNoCircle) {
  Mapa dc(100, 100, 1);
  auto b = Nueva(PRESENTA_SIMBOLO);
  b->Coord = En_Metros(-350, 0);  // 300 pixels left of the view
  EXPECT_FALSE(b->Es_Visible(dc));
  b->Adjuntos = new TContenedor(b.get());
  EXPECT_TRUE(b->Es_Visible(dc));  // the default radius of 400 m as margin
  b->Pinta_Baliza(dc, false, false, 0, true);
  EXPECT_EQ(dc.Pintados(), 0);

  // On the view, the default radius draws no circle either.
  Mapa cerca(1000, 1000, 1);
  b->Coord = En_Metros(0, 0);
  b->Pinta_Baliza(cerca, false, false, 0, true);
  EXPECT_EQ(cerca.Cuenta(TColorIG::Azul()), 0);
  EXPECT_EQ(cerca.Pixel(cerca.Pixel_Marca(b->Coord)), TColorIG::Negro());
}

TEST_F(BalizaDibujo, RubberBandWhileMoving) {
  Mapa dc(100, 100, 1);
  auto b = Nueva(0);
  TPointIG puntero(10, 10);
  b->Punto_Pantalla(dc, puntero);
  const TPointIG p = dc.Pixel_Marca(b->Coord);
  EXPECT_EQ(dc.Pixel((p.x + 10) / 2, (p.y + 10) / 2), TColorIG::Negro());
  EXPECT_EQ(dc.Caja(TColorIG::Negro()), TRectIG(11, 11, p.x + 1, p.y + 1));  // the end pixel is left out
}

// ---------------------------------------------------------------------------

class ListaDibujo : public BalizaDibujo {
 protected:
  // `en_vista` waypoints spread over the view, the rest 30 km away.
  static void Llena(TBalizas& lista, int total, int en_vista) {
    for (int i = 0; i < total; ++i) {
      auto* b = new TBaliza(&lista);
      b->Nombre_Baliza = "WW";
      b->Presentacion = PRESENTA_SIMBOLO | PRESENTA_NOMBRE;
      b->Simbolo_Garmin = 9999;
      b->Coord = i < en_vista ? En_Metros(-180 + (i % 12) * 30, -180 + (i / 12) * 25) : En_Metros(30000, i);
      lista.Inserta_Baliza(b, -1, false);
    }
  }
};

TEST_F(ListaDibujo, CrowdedAndDraggedListsDrawLess) {
  enum Esperado { NADA, SIN_ETIQUETAS, CON_ETIQUETAS };
  struct Caso {
    int total, en_vista;
    bool moviendo, reducido;
    Esperado esperado;
  } casos[] = {
      {600, 50, true, false, NADA},
      {600, 50, false, false, CON_ETIQUETAS},
      {500, 50, true, false, SIN_ETIQUETAS},
      {101, 50, true, false, SIN_ETIQUETAS},
      {100, 50, true, false, CON_ETIQUETAS},
      {1200, 150, false, false, SIN_ETIQUETAS},
      {1200, 100, false, false, CON_ETIQUETAS},
      {21, 10, false, true, NADA},
      {20, 10, false, true, SIN_ETIQUETAS},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.total << "/" << c.en_vista << (c.moviendo ? " moving" : "")
                                    << (c.reducido ? " reduced" : ""));
    TBalizas lista(nullptr);
    Llena(lista, c.total, c.en_vista);
    Mapa dc(400, 400, 1);
    dc.Moviendo = c.moviendo;
    lista.Pinta_Balizas(dc, c.reducido);
    dc.Guarda_Si_Pedido(("lista_" + std::to_string(c.total) + "_" + std::to_string(c.en_vista) + ".png").c_str());

    Mapa referencia(400, 400, 1);
    const bool etiquetas = c.esperado == CON_ETIQUETAS;
    if (c.esperado != NADA)
      for (int i = 0; i < c.en_vista; ++i) lista.Elem(i).Pinta_Baliza(referencia, etiquetas, etiquetas, 0, true);
    EXPECT_EQ(referencia.Pintados() > 0, c.esperado != NADA);
    EXPECT_TRUE(dc.Igual_Que(referencia));
  }
}

TEST_F(ListaDibujo, HiddenListAndOtherFlagsDrawNothing) {
  TBalizas lista(nullptr);
  Llena(lista, 5, 5);
  Mapa dc(400, 400, 1);
  lista.Pinta(dc, 1, -1);
  EXPECT_EQ(dc.Pintados(), 0);
  lista.Pon_Flag(FLAG_ELEM_VISIBLE, false);
  lista.Pinta(dc, 4, -1);
  EXPECT_EQ(dc.Pintados(), 0);
  lista.Pon_Flag(FLAG_ELEM_VISIBLE, true);
  lista.Pinta(dc, 4, -1);
  EXPECT_GT(dc.Pintados(), 5 * 12);
}

}  // namespace
