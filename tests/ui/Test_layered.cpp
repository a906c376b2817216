// The layered render: a form's controls painted over its background picture
// (premultiplied by its alpha), and the floating windows' filter that turns
// the key colour transparent with a soft halo around opaque controls. Controls
// at and past the right edge stay inside both pictures (ASan).
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "Unit_form_layered_forms.h"

namespace {

constexpr QRgb kAmarillo = 0x88FFFF00u;  // the edges, half through
constexpr QRgb kClave = 0xFF636261u;

struct Forma {
  QWidget form;
  QLabel* etiqueta;
  QLineEdit* edit;
  QFrame* derecha;  // touches the picture's right margin
  QFrame* fuera;    // reaches past the picture's right edge
  QImage fondo{204, 112, QImage::Format_ARGB32};

  Forma() {
    form.resize(200, 100);
    etiqueta = new QLabel("Label", &form);
    etiqueta->setGeometry(10, 10, 60, 20);
    edit = new QLineEdit("text", &form);
    edit->setGeometry(10, 40, 80, 24);
    derecha = new QFrame(&form);
    derecha->setGeometry(180, 40, 20, 20);
    derecha->setAutoFillBackground(true);
    QPalette p = derecha->palette();
    p.setColor(QPalette::Window, Qt::red);
    derecha->setPalette(p);
    fuera = new QFrame(&form);
    fuera->setGeometry(190, 75, 20, 10);
    fuera->setAutoFillBackground(true);
    fuera->setPalette(p);
    // Yellow edges, the client area (2 from the left, 10 from the top) in the key colour.
    fondo.fill(kAmarillo);
    for (int y = 10; y < 110; ++y)
      for (int x = 2; x < 202; ++x) fondo.setPixel(x, y, kClave);
  }
  TLayeredQORWin Capa(int modo) {
    TLayeredQORWin c(&form, &fondo, modo);
    c.Alto_Caption = 10;
    c.Borde = 2;
    return c;
  }
};

uint32_t Pixel(const QImage& i, int x, int y) { return reinterpret_cast<const uint32_t*>(i.constScanLine(y))[x]; }

TEST(Layered, ControlsArePaintedOverThePremultipliedBackground) {
  Forma f;
  TLayeredQORWin capa = f.Capa(1);
  const QImage r = capa.Renderiza();
  ASSERT_EQ(r.size(), QSize(204, 112));
  EXPECT_EQ(Pixel(r, 0, 0), 0x88888800u);  // yellow at alpha 0x88, premultiplied
  EXPECT_EQ(Pixel(r, 150, 20), kClave);
  // The red control at the right margin, opaque.
  EXPECT_EQ(Pixel(r, 2 + 180, 10 + 40), 0xFFFF0000u);
  EXPECT_EQ(Pixel(r, 2 + 199, 10 + 59), 0xFFFF0000u);
  EXPECT_EQ(Pixel(r, 202, 10 + 50), 0x88888800u);
  // The control past the right edge is left out.
  for (int x = 2 + 190; x < 202; ++x) EXPECT_EQ(Pixel(r, x, 10 + 80), kClave) << x;
  // Mode 1 leaves the edit's white inside; its text and the label's are painted.
  EXPECT_EQ(Pixel(r, 2 + 70, 10 + 52), kClave);
  int texto = 0;
  for (int y = 10 + 10; y < 10 + 30; ++y)
    for (int x = 2 + 10; x < 2 + 70; ++x) texto += Pixel(r, x, y) != kClave;
  EXPECT_GT(texto, 0);
  int borde_edit = 0;
  for (int x = 2 + 10; x < 2 + 90; ++x) borde_edit += Pixel(r, x, 10 + 40) != kClave;
  EXPECT_GT(borde_edit, 0);

  // Mode 0 copies every pixel of each control: the edit's white too.
  TLayeredQORWin cero = f.Capa(0);
  const QImage r0 = cero.Renderiza();
  EXPECT_EQ(Pixel(r0, 2 + 70, 10 + 52), 0xFFFFFFFFu);
}

TEST(Layered, FilterMakesTheKeyTransparentWithAHaloAroundControls) {
  Forma f;
  TLayeredQORWin capa = f.Capa(1);
  const QColor cara(0x12, 0x34, 0x56);
  int llamadas = 0;
  capa.Tras_Pintar = [&](uint32_t* bits, int ancho, int alto) {
    ++llamadas;
    EXPECT_EQ(ancho, 204);
    EXPECT_EQ(alto, 112);
    Filtra_Capa(bits, ancho, alto, cara.rgb());
  };
  const QImage r = capa.Renderiza();
  EXPECT_EQ(llamadas, 1);
  EXPECT_EQ(Pixel(r, 150, 20), 0u);  // the key colour, far from any control
  EXPECT_EQ(Pixel(r, 2 + 190, 10 + 50), 0xFFFF0000u);
  // Left of the red control: 10 of its 24 neighbours are opaque, then 5.
  EXPECT_EQ(Pixel(r, 2 + 179, 10 + 50), (10u * 255 / 24) * 0x01010101u);
  EXPECT_EQ(Pixel(r, 2 + 178, 10 + 50), (5u * 255 / 24) * 0x01010101u);
  EXPECT_EQ(Pixel(r, 2 + 177, 10 + 50), 0u);
  // Next to the yellow edge: 10 neighbours of alpha 0x88.
  EXPECT_EQ(Pixel(r, 2, 10 + 50), (10u * 0x88 / 24) * 0x01010101u);
  // Yellow stays as it was.
  EXPECT_EQ(Pixel(r, 0, 0), 0x88888800u);
}

TEST(Layered, FilterTurnsTheFaceColourIntoTranslucentGrey) {
  std::vector<uint32_t> bits(6 * 6, 0xFF636261u);
  bits[0] = 0xFF123456u;
  bits[35] = 0xFF010203u;
  Filtra_Capa(bits.data(), 6, 6, 0xFF123456u);
  EXPECT_EQ(bits[0], 0x77777777u);
  EXPECT_EQ(bits[35], 0xFF010203u);
  // Only (2,2), (3,2), (2,3), (3,3) lie 2 from every edge: their neighbours
  // are the grey corner (0x77), the other corner (0xFF) and transparent ones.
  EXPECT_EQ(bits[2 * 6 + 2], ((0x77u + 0u) / 24) * 0x01010101u);  // (0,0) is a neighbour, (5,5) not
  EXPECT_EQ(bits[3 * 6 + 3], (0xFFu / 24) * 0x01010101u);
  EXPECT_EQ(bits[1 * 6 + 1], 0u);
}

TEST(Layered, OnlyA32BitPictureRendersAndNothingShowsWithoutCompositing) {
  Forma f;
  QImage tres(204, 112, QImage::Format_RGB888);
  tres.fill(Qt::yellow);
  TLayeredQORWin capa(&f.form, &tres, 1);
  EXPECT_TRUE(capa.Renderiza().isNull());
  TLayeredQORWin::Pon_Composicion_Prueba(-1);
  EXPECT_FALSE(TLayeredQORWin::Hay_Composicion());  // offscreen
  TLayeredQORWin buena = f.Capa(1);
  EXPECT_FALSE(buena.Activa());
  EXPECT_FALSE(buena.Activo());
  TLayeredQORWin::Pon_Composicion_Prueba(1);
  EXPECT_TRUE(buena.Activa());
  EXPECT_TRUE(buena.Activo());
  EXPECT_TRUE(f.form.testAttribute(Qt::WA_TranslucentBackground));
  buena.Desactiva();
  EXPECT_FALSE(buena.Activo());
  EXPECT_FALSE(f.form.testAttribute(Qt::WA_TranslucentBackground));
  TLayeredQORWin::Pon_Composicion_Prueba(-1);
}

}  // namespace
