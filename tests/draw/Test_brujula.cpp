// The compass, the scale bar, the scale texts and the arrow-key cursor, drawn
// over a simple map view.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cmath>
#include <stdexcept>
#include <string>

#include "Brujula.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Idc_prueba.h"
#include "Nom_fitx.h"
#include "Test_util.h"

namespace {

// A map view around (2 E, 41 N) at the centre of the picture, m metres per
// pixel, rotated counter-clockwise by `giro` radians on the screen.
class VistaPrueba : public TVistaMapaIG {
 public:
  // Measures two steps of 0.001 degrees from the centre, one east and one north, to learn how many
  // degrees make a metre in each direction. The two factors differ because a degree of longitude
  // is shorter than one of latitude at 41 N. They hold near the centre only, which is enough for
  // views a few kilometres wide.
  VistaPrueba(int ancho, int alto, double m, double giro = 0)
      : dc(ancho, alto, TColorIG::Verde()), m_(m), giro_(giro), cx_(ancho / 2.0), cy_(alto / 2.0) {
    TPuntoCoord a(2.0, 41.0), b(2.001, 41.0), c(2.0, 41.001);
    lon_por_m_ = 0.001 / a.Distancia(b, 1);
    lat_por_m_ = 0.001 / a.Distancia(c, 1);
  }
  IDC& Dc() override { return dc; }
  TRectIG Rect_Vista() override { return dc.Get_Rect(); }
  bool Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) override {
    // Stands in for a projection that cannot convert the point. Only this direction throws;
    // Coord_a_Vector2D goes on working with lanza set.
    if (lanza) throw std::runtime_error("no projection");
    double dx = p.x - cx_, dy = p.y - cy_;
    double co = std::cos(giro_), si = std::sin(giro_);
    double x = dx * co - dy * si, y = dx * si + dy * co;  // undo the turn
    // Screen y grows downwards and latitude upwards, hence the minus sign. With 10 metres per
    // pixel and no turn, a pixel 5 below the centre lies 50 m south of 41 N.
    c = TPuntoCoord(2.0 + x * m_ * lon_por_m_, 41.0 - y * m_ * lat_por_m_);
    return true;
  }
  // Exact inverse of Pixel_a_Coord: the same rotation with the signs of the sines swapped, then
  // the shift to the centre. Change both together, or the compass and the cursor would see two
  // different maps. With a turn of pi/2 a point to the north has x = 0 and y < 0, so it lands left
  // of the centre.
  bool Coord_a_Vector2D(const TPuntoCoord& c, vector2D& d) override {
    double x = (c.Longitud - 2.0) / lon_por_m_ / m_, y = -(c.Latitud - 41.0) / lat_por_m_ / m_;
    double co = std::cos(giro_), si = std::sin(giro_);
    d = vector2D(x * co + y * si + cx_, -x * si + y * co + cy_);
    return true;
  }
  // Pixels per metre, the reciprocal of m_: a view of 5 metres per pixel answers 0.2.
  double Escala() override { return 1.0 / m_; }

  IDC_Prueba dc;
  // Set by a test after construction to make Pixel_a_Coord throw from then on.
  bool lanza = false;

 private:
  double m_, giro_, cx_, cy_, lon_por_m_, lat_por_m_;
};

// Puts the four edges in one string, so that a failed comparison prints the whole rectangle.
std::string Texto(const TRectIG& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(EscalaBar, BarRoundedTo750MetresOver843) {
  VistaPrueba v(800, 600, 8.43);
  TBrujulaEscala b;
  // fin goes in as the longest bar allowed and comes back shortened. From x 20 to 120 there are
  // 100 pixels, 843 m at 8.43 metres each; the round length below that is 750 m, which takes 88.97
  // pixels, so the end moves to x 108.
  TPointIG fin(120, 576);
  DString texto;
  double d = 0;
  ASSERT_TRUE(b.Distancia_Escala(v, TPointIG(20, 576), fin, texto, d));
  EXPECT_STREQ(texto.Texto(), "750 m");
  EXPECT_DOUBLE_EQ(d, 750);
  EXPECT_EQ(fin.x, 108);
  EXPECT_EQ(fin.y, 576);
}

TEST(EscalaBar, DrawsCellsTicksAndLabel) {
  VistaPrueba v(800, 600, 8.43);
  TBrujulaEscala b;
  TRectIG rb;
  b.Pinta_Escala(v, rb);
  v.dc.Guarda_Si_Pedido("escala.png");
  // The box handed back for the compass is 64 pixels square and ends 20 pixels above the bar. Its
  // middle, x 70, is that of the full 100 pixels from x 20 to 120, not that of the shortened bar.
  EXPECT_EQ(Texto(rb), "38,492,102,556");
  // Four cells of 22 pixels in two rows of 4, from x 20 to 108, y 576 to 584.
  const struct {
    // Two points fall in each of the four columns, one per row, to show that the rows alternate in
    // opposite phase. The others bracket the outline and the ticks: black at y 572 and 588 but map
    // at 570 and 590, and map again just outside x 20 and x 108, so nothing is left of the
    // unshortened length.
    int x, y;
    TColorIG c;
  } puntos[] = {
      {30, 578, TColorIG::Negro()}, {50, 578, TColorIG::Blanco()}, {75, 578, TColorIG::Negro()},
      {97, 578, TColorIG::Blanco()}, {30, 582, TColorIG::Blanco()}, {50, 582, TColorIG::Negro()},
      {75, 582, TColorIG::Blanco()}, {97, 582, TColorIG::Negro()}, {50, 584, TColorIG::Negro()},
      {20, 572, TColorIG::Negro()}, {20, 588, TColorIG::Negro()}, {108, 572, TColorIG::Negro()},
      {20, 570, TColorIG::Verde()}, {20, 590, TColorIG::Verde()}, {108, 570, TColorIG::Verde()},
      {109, 578, TColorIG::Verde()}, {115, 578, TColorIG::Verde()}, {19, 578, TColorIG::Verde()},
  };
  for (const auto& p : puntos) EXPECT_EQ(v.dc.Pixel(p.x, p.y), p.c) << p.x << "," << p.y;
  // The label "750 m" on white, centred over the bar from y 560.
  int negros = v.dc.Cuenta(TColorIG::Negro(), TRectIG(30, 560, 100, 575));
  int blancos = v.dc.Cuenta(TColorIG::Blanco(), TRectIG(30, 560, 100, 575));
  EXPECT_GT(negros, 20);
  EXPECT_GT(blancos, 100);
  int izq = 800, der = 0;
  for (int y = 560; y < 575; ++y)
    for (int x = 0; x < 200; ++x)
      if (v.dc.Pixel(x, y) == TColorIG::Negro()) izq = std::min(izq, x), der = std::max(der, x);
  EXPECT_NEAR((izq + der) / 2.0, 64, 3);
  // Scale and metres-per-pixel texts below the bar (the latter on white over
  // the lower end of the right tick).
  EXPECT_GT(v.dc.Cuenta(TColorIG::Negro(), TRectIG(0, 585, 800, 600)), 20);
}

TEST(EscalaBar, NothingWhenTheEndsCannotBeMeasured) {
  VistaPrueba v(800, 600, 8.43);
  // The exception must be caught inside Pinta_Escala. The compass box is still filled in, since
  // the compass can be drawn without a bar.
  v.lanza = true;
  TBrujulaEscala b;
  TRectIG rb;
  b.Pinta_Escala(v, rb);
  EXPECT_EQ(Texto(rb), "38,492,102,556");
  EXPECT_EQ(v.dc.Cuenta(TColorIG::Verde(), v.dc.Get_Rect()), 800 * 600);

  // At 1e-9 metres per pixel the 100 pixels cover 1e-7 m, too short for a bar, so the map stays
  // untouched without any exception being involved.
  VistaPrueba cero(800, 600, 1e-9);
  b.Pinta_Escala(cero, rb);
  EXPECT_EQ(cero.dc.Cuenta(TColorIG::Verde(), cero.dc.Get_Rect()), 800 * 600);
}

// Digits after the third are cut, not rounded: 1999999 gives 1990000, where rounding would give
// 2000000. Numbers of up to three digits, zero included, pass unchanged.
TEST(EscalaBar, ScaleDenominatorKeepsThreeDigits) {
  EXPECT_EQ(Tres_Cifras_Escala(12345), 12300);
  EXPECT_EQ(Tres_Cifras_Escala(987), 987);
  EXPECT_EQ(Tres_Cifras_Escala(5), 5);
  EXPECT_EQ(Tres_Cifras_Escala(0), 0);
  EXPECT_EQ(Tres_Cifras_Escala(1999999), 1990000);
}

// ---------------------------------------------------------------------------
// The compass.

// A 20x20 compass picture: red north half, blue south half, on a white
// background (the top-right pixel).
void Escribe_Brujula(const char* nombre) {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(qRgb(255, 255, 255));
  // The needle is 4 pixels wide and 16 high, split at y 10 into two halves of 4 x 8. The counts
  // expected further down are scaled from these sizes.
  for (int y = 2; y < 18; ++y)
    for (int x = 8; x < 12; ++x) img.setPixel(x, y, y < 10 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  TStringNomFitx f;
  // The picture goes to the folder under the program folder where the compass looks for it, and it
  // stays there after the test. Tests that need a particular picture therefore write their own
  // first.
  f.Compone(Directorio_Programa().Texto(), "symbols/internal");
  QDir().mkpath(QString::fromUtf8(f.Cadena.Texto()));
  f.Compone(f.Cadena.Texto(), nombre);
  // A failed assertion here leaves only this helper; the calling test carries on and fails later
  // for want of the picture.
  ASSERT_TRUE(img.save(QString::fromUtf8(f.Cadena.Texto()), "BMP"));
}

// Red pixels of a box counted twice over, once split into top and bottom and once into left and
// right, so each pair adds up to the same total. Red is the north half of the needle, so the
// fuller side tells where north points.
struct Mitades {
  int rojo_arriba, rojo_abajo, rojo_izq, rojo_der;
};
Mitades Cuenta_Rojo(const IDC_Prueba& dc, const TRectIG& r) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  return {dc.Cuenta(TColorIG::Rojo(), TRectIG(r.left, r.top, r.right, cy)),
          dc.Cuenta(TColorIG::Rojo(), TRectIG(r.left, cy, r.right, r.bottom)),
          dc.Cuenta(TColorIG::Rojo(), TRectIG(r.left, r.top, cx, r.bottom)),
          dc.Cuenta(TColorIG::Rojo(), TRectIG(cx, r.top, r.right, r.bottom))};
}

TEST(Brujula, ShownOnlyWhenTheMapIsTurnedUnlessAlways) {
  Escribe_Brujula("brujula.bmp");
  const TRectIG r(38, 492, 102, 556);
  {
    VistaPrueba v(800, 600, 8.43);
    TBrujulaEscala b;
    // The last argument asks for the compass even on a map with north up. Without it an unturned
    // map gets nothing, which the count of untouched pixels proves before the second call draws on
    // the same picture.
    b.Pinta_Brujula(v, r, false);
    EXPECT_EQ(v.dc.Cuenta(TColorIG::Verde(), v.dc.Get_Rect()), 800 * 600);
    b.Pinta_Brujula(v, r, true);
    Mitades m = Cuenta_Rojo(v.dc, r);
    EXPECT_GT(m.rojo_arriba, 100);
    EXPECT_EQ(m.rojo_abajo, 0);
    // Scaled from 20 to 64 pixels: the needle spans 4 * 3.2 = 12.8 columns.
    EXPECT_NEAR(v.dc.Cuenta(TColorIG::Azul(), r), 12.8 * 25.6, 40);
  }
  {
    VistaPrueba v(800, 600, 8.43, 0.17);  // about 10 degrees
    TBrujulaEscala b;
    b.Pinta_Brujula(v, r, false);
    Mitades m = Cuenta_Rojo(v.dc, r);
    EXPECT_GT(m.rojo_arriba, 100);
    EXPECT_GT(m.rojo_izq, m.rojo_der);  // north leans to the left
  }
  {
    VistaPrueba v(800, 600, 8.43, M_PI / 2);  // north to the left
    TBrujulaEscala b;
    b.Pinta_Brujula(v, r, false);
    v.dc.Guarda_Si_Pedido("brujula_girada.png");
    Mitades m = Cuenta_Rojo(v.dc, r);
    EXPECT_GT(m.rojo_izq, 100);
    // At a quarter turn the needle lies flat and its red half must keep wholly to the left of the
    // middle column.
    EXPECT_EQ(m.rojo_der, 0);
  }
}

TEST(Brujula, MissingPictureDisablesItForGood) {
  TBrujula b(7);  // brujula128.bmp, which is not there
  IDC_Prueba dc(64, 64, TColorIG::Verde());
  // The order of the steps matters: the first Pinta has to run while the file is absent, so that
  // the failure is remembered. The file is written afterwards, and the old object must still draw
  // nothing, while a new one reads it and draws.
  b.Pinta(dc, 0.5, TRectIG(0, 0, 64, 64));
  EXPECT_TRUE(b.Fallo_Carga);
  Escribe_Brujula("brujula128.bmp");
  b.Pinta(dc, 0.5, TRectIG(0, 0, 64, 64));
  EXPECT_EQ(dc.Cuenta(TColorIG::Verde(), dc.Get_Rect()), 64 * 64);
  TBrujula nueva(7);
  nueva.Pinta(dc, 0.5, TRectIG(0, 0, 64, 64));
  EXPECT_LT(dc.Cuenta(TColorIG::Verde(), dc.Get_Rect()), 64 * 64);
}

// Settings of a fresh gps.ini for the whole drawing.
class BrujulaConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guardada_ = config;
    // The settings are reached through the global pointer config, so the fixture swaps it and
    // keeps the earlier one. release() hands over ownership, which is why TearDown deletes the
    // object.
    config = test::Config_Nueva(dir_.File("gps.ini")).release();
    Escribe_Brujula("brujula.bmp");
  }
  void TearDown() override {
    // Deleted before the member dir_ is destroyed, so the folder of gps.ini still exists at this
    // point. The earlier pointer is put back for the tests that follow.
    delete config;
    config = guardada_;
  }
  test::Temp_Dir dir_;
  TConfig* guardada_ = nullptr;
};

TEST_F(BrujulaConfigTest, SettingsChooseWhatIsDrawn) {
  const TRectIG r(38, 492, 102, 556);
  // One combination of settings and turn, with what must appear. brujula 0 hides the compass, 1
  // shows it only on a turned map and 2 shows it always; regla false hides both bar and compass,
  // even with brujula 2.
  struct Caso {
    bool regla;
    int brujula;
    double giro;
    bool barra, aguja;
  };
  const Caso casos[] = {
      {true, 0, 0.5, true, false},  {true, 1, 0.0, true, false}, {true, 1, 0.17, true, true},
      {true, 2, 0.0, true, true},   {false, 2, 0.5, false, false},
  };
  for (const Caso& c : casos) {
    TboolConfig(true, "Vistas", "Map_Scale_Roler", config, true).Set_Valor(c.regla);
    TintConfig(true, "Mapa", "PintarBrujula", config, 0).Set_Valor(c.brujula);
    VistaPrueba v(800, 600, 8.43, c.giro);
    TBrujulaEscala b;
    b.Pinta(v);
    SCOPED_TRACE(testing::Message() << c.regla << " " << c.brujula << " " << c.giro);
    // The black cells fill roughly half of an 88 x 8 bar, some 350 pixels, so 100 separates a
    // drawn bar from none. The area starts below the compass box, which ends at y 556, and so the
    // two checks cannot disturb each other.
    EXPECT_EQ(v.dc.Cuenta(TColorIG::Negro(), TRectIG(20, 576, 108, 585)) > 100, c.barra);
    EXPECT_EQ(v.dc.Cuenta(TColorIG::Rojo(), r) > 50, c.aguja);
  }
}

TEST_F(BrujulaConfigTest, ShippedCompassOverTheScaleBar) {
  // The installation's picture: magenta corners are transparent.
  TStringNomFitx f;
  f.Compone(Directorio_Programa().Texto(), "symbols/internal/brujula.bmp");
  // SetUp has already written the plain test picture under this name, and QFile::copy refuses to
  // overwrite a file, so it has to go first.
  ASSERT_TRUE(QFile::remove(QString::fromUtf8(f.Cadena.Texto())));
  ASSERT_TRUE(QFile::copy(SENDERIX_SOURCE_DIR "/data/symbols/internal/brujula.bmp", QString::fromUtf8(f.Cadena.Texto())));
  TintConfig(true, "Mapa", "PintarBrujula", config, 0).Set_Valor(2);
  VistaPrueba v(240, 160, 8.43, 0.5);
  TBrujulaEscala b;
  b.Pinta(v);
  v.dc.Guarda_Si_Pedido("brujula_escala.png");
  // The same box as in the 800 x 600 views, moved up with the lower edge: its bottom is 44 pixels
  // above the end of the picture in both, 556 of 600 and 116 of 160.
  const TRectIG r(38, 52, 102, 116);
  EXPECT_EQ(v.dc.Cuenta(TColorIG::Magenta(), v.dc.Get_Rect()), 0);
  EXPECT_GT(v.dc.Cuenta(TColorIG::Verde(), r), 64 * 64 / 3);  // the corners show the map
  EXPECT_LT(v.dc.Cuenta(TColorIG::Verde(), r), 64 * 64);
  // The red north needle leans left, as the map is turned half a radian.
  int rojos_izq = 0, rojos_der = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (v.dc.Pixel(x, y) == TColorIG::TColorIG_RGB(220, 0, 0)) (x < 70 ? rojos_izq : rojos_der)++;
  EXPECT_GT(rojos_izq, 2 * rojos_der);
  EXPECT_GT(rojos_izq, 50);
}

// ---------------------------------------------------------------------------
// Arrow-key cursor.

TEST(CursorFlechas, CentreCrosshairAndArrowKeys) {
  VistaPrueba v(80, 60, 10);
  TCursorFlechas c;
  EXPECT_FALSE(c.Activo);
  // Painting before Activa must leave the picture alone.
  c.Pinta(v.dc);
  EXPECT_EQ(v.dc.Cuenta(TColorIG::Verde(), v.dc.Get_Rect()), 80 * 60);
  c.Activa(v);
  ASSERT_TRUE(c.Activo);
  EXPECT_EQ(c.Pixel, TPointIG(40, 30));
  EXPECT_NEAR(c.Coordenada_Cursor.Longitud, 2.0, 1e-9);
  EXPECT_NEAR(c.Coordenada_Cursor.Latitud, 41.0, 1e-9);
  c.Pinta(v.dc);
  EXPECT_EQ(v.dc.Pixel(0, 30), TColorIG::Gris_Oscuro());
  EXPECT_EQ(v.dc.Pixel(79, 30), TColorIG::Gris_Oscuro());
  EXPECT_EQ(v.dc.Pixel(40, 0), TColorIG::Gris_Oscuro());
  EXPECT_EQ(v.dc.Pixel(40, 59), TColorIG::Gris_Oscuro());
  // The centre mark is a 3 x 3 black square over the grey lines. The next check, over the whole
  // picture, shows that nothing else is black.
  EXPECT_EQ(v.dc.Cuenta(TColorIG::Negro(), TRectIG(39, 29, 42, 32)), 9);
  EXPECT_EQ(v.dc.Cuenta(TColorIG::Negro(), v.dc.Get_Rect()), 9);

  // Arrow key codes with the position expected after each press. The moves add up, 5 pixels a
  // time: left, up, right, down and down again, from (40, 30) to (40, 35).
  const struct {
    int tecla;
    TPointIG pixel;
  } movimientos[] = {{0x25, {35, 30}}, {0x26, {35, 25}}, {0x27, {40, 25}}, {0x28, {40, 30}}, {0x28, {40, 35}}};
  for (const auto& m : movimientos) {
    EXPECT_TRUE(c.Mueve(v, m.tecla));
    EXPECT_EQ(c.Pixel, m.pixel);
  }
  TPuntoCoord esperado;
  // Each move must also refresh the coordinate, not just the pixel. The cursor ends 5 pixels below
  // the centre, hence south of 41 N.
  v.Pixel_a_Coord(TPointIG(40, 35), esperado);
  EXPECT_DOUBLE_EQ(c.Coordenada_Cursor.Latitud, esperado.Latitud);
  EXPECT_LT(c.Coordenada_Cursor.Latitud, 41.0);
  // A key that is not an arrow is refused by Mueve, and Tecla, which gets no view, does not take
  // the arrow either; the position stays put after both.
  EXPECT_FALSE(c.Mueve(v, 0x24));
  EXPECT_FALSE(c.Tecla(0x25));
  EXPECT_EQ(c.Pixel, TPointIG(40, 35));

  VistaPrueba sin(80, 60, 10);
  sin.lanza = true;
  TCursorFlechas d;
  // When the centre has no coordinate, Activa must swallow the exception and leave the cursor off.
  d.Activa(sin);
  EXPECT_FALSE(d.Activo);
}


// ---------------------------------------------------------------------------
// Normalised scales, with the shipped language file.

class EscalasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TStringNomFitx f;
    f.Compone(Directorio_Programa().Texto(), "idioma.def");
    // QFile::copy does not overwrite, so a copy left by an earlier test is removed. The result is
    // ignored because the file may not exist yet.
    QFile::remove(QString::fromUtf8(f.Cadena.Texto()));
    ASSERT_TRUE(QFile::copy(SENDERIX_SOURCE_DIR "/data/idioma.def", QString::fromUtf8(f.Cadena.Texto())));
    DString e;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, e)) << e.Texto();
  }
  void TearDown() override { Idioma_Def_GPS.Quita_Secciones(); }
  // Expected texts are taken from the loaded language by line number, so it can be called only
  // after SetUp has loaded it.
  static std::string Con(int linea) { return Idioma_DorodEDE.Texto(linea); }
};

TEST_F(EscalasTest, TextOfOneScale) {
  // n is the scale denominator and m the current metres per pixel. A pixel counts as 0.0001 m, so
  // 1:50000 is 5 m/pix. That is less than 10 and reads "more detail"; an equal value reads "less
  // detail"; invertido turns the answer round and m = 0 leaves the remark out. With vista set, m
  // itself is shown and no 1:n.
  const struct {
    int64_t n;
    double m;
    bool invertido, vista;
    std::string texto;
  } casos[] = {
      {50000, 5, false, false, "5 m/pix   1:50000 (" + Con(144) + ")"},
      {50000, 10, false, false, "5 m/pix   1:50000 (" + Con(145) + ")"},
      {50000, 10, true, false, "5 m/pix   1:50000 (" + Con(144) + ")"},
      {5000, 10, false, false, "0.50 m/pix   1:5000 (" + Con(145) + ")"},
      {5000, 0, false, false, "0.50 m/pix   1:5000"},
      {123456, 12.3456, false, true, "12 m/pix   " + Con(185)},
  };
  for (const auto& c : casos) {
    DString t;
    Texto_Escala(c.n, t, c.m, c.invertido, c.vista);
    EXPECT_EQ(std::string(t.Texto()), c.texto);
  }
  EXPECT_EQ(Con(144), "less detail");
  EXPECT_EQ(Con(145), "more detail");
}

TEST_F(EscalasTest, ListOfChoices) {
  VistaPrueba v(100, 100, 5);
  Vector<TEscalaNormalizada> lista;
  int actual = -1;
  // The list holds a first entry with number 0, the current value 2.0, the view's own 5 m/pix and
  // twelve fixed scales: 15 in all, with actual pointing at the current value.
  Lista_Escalas_Normalizadas(v, lista, actual, 2.0, false);
  ASSERT_EQ(lista.Num_Elems(), 15);
  EXPECT_EQ(actual, 1);
  EXPECT_EQ(lista.Elem(0).Numero, 0);
  EXPECT_EQ(std::string(lista.Elem(0).Texto.Texto()), Con(143));
  EXPECT_EQ(lista.Elem(1).Numero, 2.0);
  EXPECT_EQ(std::string(lista.Elem(1).Texto.Texto()), "2 m/pix   1:20000 (" + Con(145) + ")");
  EXPECT_DOUBLE_EQ(lista.Elem(2).Numero, 5.0);
  EXPECT_EQ(std::string(lista.Elem(2).Texto.Texto()), "5 m/pix   " + Con(185));
  const int64_t fijas[] = {5000000, 2000000, 1000000, 500000, 200000, 100000,
                           50000,   20000,   10000,   5000,   2000,   1000};
  for (int i = 0; i < 12; ++i) {
    const TEscalaNormalizada& e = lista.Elem(3 + i);
    EXPECT_DOUBLE_EQ(e.Numero, fijas[i] * 0.0001);
    DString t;
    Texto_Escala(fijas[i], t, 5, false, false);
    EXPECT_STREQ(e.Texto.Texto(), t.Texto());
  }
  EXPECT_EQ(std::string(lista.Elem(14).Texto.Texto()), "0.10 m/pix   1:1000 (" + Con(145) + ")");
  EXPECT_EQ(std::string(lista.Elem(3).Texto.Texto()), "500 m/pix   1:5000000 (" + Con(144) + ")");

  // No current value: no entry for it. Inverted: the comparison turns.
  Lista_Escalas_Normalizadas(v, lista, actual, 0, true);
  ASSERT_EQ(lista.Num_Elems(), 14);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(std::string(lista.Elem(2).Texto.Texto()), "500 m/pix   1:5000000 (" + Con(145) + ")");
}

}  // namespace
