// The moving map's instruments offscreen: tiles, the panel that packs them,
// the thermal-centring ring and the mobiles list, built over a real viewer
// and checked by their settings, places and pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>

#include <cmath>
#include <fstream>

#include "../view/Visor_util.h"
#include "Control_flota.h"
#include "Idc_vector.h"
#include "Lectores_imagen.h"
#include "Mapa_satelites.h"
#include "Objetos_idc.h"
#include "Reloj_display_analogico.h"
#include "Unit_frame_center_thermals.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_moviles.h"
#include "Unit_frame_visor_campo.h"
#include "Unit_frame_visor_campos.h"
#include "Valor_campo.h"

namespace {

using mapa_test::Mapa;

// Grey of a tile's caption band. The tests read it at y 10 of a tile, so at y 67 for the second
// row of 57-pixel tiles.
constexpr QRgb kGris_Cabecera = qRgb(230, 230, 230);

// A tile whose value is given by the test (the mobile's own values come from
// its data fields, elsewhere).
class Visor_Campo_Prueba : public TFrame_Visor_Campo {
 public:
  using TFrame_Visor_Campo::TFrame_Visor_Campo;
  // In the unit the tile displays, not the base unit: 35.9 on field 21 means km/h, and the tile
  // derives its Valor_Base in m/s from it.
  double valor = 0;
  const char* texto = "";
  // The field number is ignored, so the same value and text come back whichever field the tile was
  // assigned.
  void Lee_Valor(int, TValCampo& v) override {
    v.Pon_Valor(valor);
    v.Texto = texto;
  }
};

// What a widget shows.
QImage Captura(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A 24-bit BMP of one colour.
void Escribe_Bmp(const std::string& fichero, int w, int h) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3) &
  // ~3 = 16. The widths 8 and 40 used below give 24 and 120, with no padding.
  const int fila = (w * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header. Filling with zeros also sets the
  // fields not written below, such as compression 0 (plain pixels), and the row padding.
  std::string d(size_t(54 + fila * h), '\0');
  // BMP numbers are little-endian, so the lowest byte goes first whatever the machine's own byte
  // order.
  auto u32 = [&](int pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[size_t(pos + i)] = char(v >> (8 * i) & 0xFF);
  };
  d[0] = 'B', d[1] = 'M';
  u32(2, uint32_t(d.size()));
  u32(10, 54);
  u32(14, 40);
  u32(18, uint32_t(w));
  // A positive height means the rows are stored bottom up. With a single colour the order makes no
  // difference to the picture.
  u32(22, uint32_t(h));
  // Planes and bits per pixel are 16-bit fields; writing the low byte is enough because the high
  // one is already zero.
  d[26] = 1;
  d[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t p = size_t(54 + y * fila + 3 * x);
      d[p] = char(200), d[p + 1] = char(20), d[p + 2] = char(20);  // blue-ish: B 200, G 20, R 20
    }
  // The temporary stream is closed at the end of this statement, so the file is complete when the
  // function returns. Binary mode keeps bytes equal to a newline from being translated.
  std::ofstream(fichero, std::ios::binary) << d;
}

// Fixture shared by the tile, panel and list tests: a viewer over a 400 x 300 map, with the image
// readers registered for the tiles that load pictures.
class Instrumentos : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    Registra_Lectores_Imagen();
  }
  // Returns the mobile's index in the fleet, which is what Flota.Movil and Selecciona_Indice take;
  // it is not a pointer to the mobile.
  int Movil(const char* id = "") { return visor.Flota.Busca_o_Crea_Movil(0, id); }

  // Declared before the viewer, which takes its address: members are built in this order and
  // destroyed in reverse, so the map outlives the viewer.
  Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
};

// ---- tiles

TEST_F(Instrumentos, EsferasDeVelocidadRumboYVario) {
  struct Caso {
    int campo;
    double valor, maximo, etiquetas, marcas;
  };
  // The speed dial changes scale when the value reaches the maximum: 49.9 still fits 0 to 50,
  // while 50 already gets 0 to 140, and 140 gets 0 to 220. Label steps are whole multiples of the
  // mark steps, for example 14 / 3.5 = 4 and 27.5 / 6.875 = 4.
  const Caso casos[] = {{21, 49.9, 50, 5, 1},     {21, 50, 140, 14, 3.5}, {21, 139.9, 140, 14, 3.5},
                        {21, 140, 220, 27.5, 6.875}, {22, 10, 360, 45, 3}, {62, 1, 5, 1, 0.2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.campo << " " << c.valor);
    TRelojAnalogico r;
    ASSERT_TRUE(TFrame_Visor_Campo::Preajuste_Reloj(c.campo, c.valor, r));
    EXPECT_DOUBLE_EQ(r.Maximo, c.maximo);
    EXPECT_DOUBLE_EQ(r.Paso_Etiquetas, c.etiquetas);
    EXPECT_DOUBLE_EQ(r.Paso_Marcas, c.marcas);
  }
  TRelojAnalogico r;
  // Field 41 has no dial preset, which is why its tile stays digital in the next test.
  EXPECT_FALSE(TFrame_Visor_Campo::Preajuste_Reloj(41, 10, r));
  // Speed: 0 at 250 degrees, the maximum at 0.
  TFrame_Visor_Campo::Preajuste_Reloj(21, 10, r);
  // Angles are in radians, anticlockwise from east: 250 degrees is 4.3633231.
  EXPECT_NEAR(r.Angulo(0), 4.3633231, 1e-9);
  EXPECT_NEAR(r.Angulo(50), 0.0, 1e-12);
  EXPECT_EQ(r.Aguja_Coloreada, 0);
  // Course: a compass, 0 and 360 up, 90 right.
  TFrame_Visor_Campo::Preajuste_Reloj(22, 10, r);
  // Compared through sine and cosine, so an angle that differs by whole turns passes too; 0 and
  // 360 must both point up.
  EXPECT_NEAR(std::cos(r.Angulo(0)), 0, 1e-9);
  EXPECT_NEAR(std::sin(r.Angulo(0)), 1, 1e-9);
  EXPECT_NEAR(std::sin(r.Angulo(360)), 1, 1e-9);
  EXPECT_NEAR(std::cos(r.Angulo(90)), 1, 1e-9);
  EXPECT_EQ(r.Aguja_Coloreada, 1);
  // Vario: -5 at 345 degrees, +5 at 15.
  TFrame_Visor_Campo::Preajuste_Reloj(62, 0, r);
  // This scale passes through angle zero: 345 degrees is 6.0213859 and 15 degrees is 0.2617994, so
  // the angle is not monotonic in the value.
  EXPECT_NEAR(r.Angulo(-5), 6.0213859, 1e-9);
  EXPECT_NEAR(r.Angulo(5), 0.2617994, 1e-9);
}

TEST_F(Instrumentos, ModoRelojSoloParaSusCamposYTresAlturasTrasReiniciar) {
  TFrame_Visor_Campo altitud(nullptr);
  altitud.Asigna(&visor, 41);
  const int base = altitud.Alto_Base;
  EXPECT_EQ(base, 57);
  EXPECT_EQ(altitud.width(), 160);
  // Asking for the dial on a field without one must change neither the mode nor the height.
  altitud.MenuVisorRelojClick();
  EXPECT_EQ(altitud.Modo_Vista, 0);
  EXPECT_EQ(altitud.height(), base);
  {
    // The inner block destroys this tile before another one for the same field is built, so the
    // second can learn the mode only from what was saved.
    TFrame_Visor_Campo velocidad(nullptr);
    velocidad.Asigna(&visor, 21);
    EXPECT_FALSE(velocidad.MenuVisorResetearValor->isVisible());
    velocidad.MenuVisorRelojClick();
    EXPECT_EQ(velocidad.Modo_Vista, 1);
    // Switching by the menu gives 4 x 57 = 228 pixels, whereas a tile built with the dial mode
    // already saved gets 3 x 57 = 171, as checked below.
    EXPECT_EQ(velocidad.height(), 4 * base);
    EXPECT_TRUE(velocidad.MenuVisorReloj->isChecked());
  }
  DString guardado;
  // The mode is saved under the field's number, so it belongs to the field and not to one tile
  // object.
  config->Lee_Valor(guardado, "ViewMode", "21");
  EXPECT_EQ(guardado, "1");
  TFrame_Visor_Campo otra_vez(nullptr);
  otra_vez.Asigna(&visor, 21);
  EXPECT_EQ(otra_vez.Modo_Vista, 1);
  EXPECT_EQ(otra_vez.height(), 3 * base);
  otra_vez.MenuVisorDigitalClick();
  EXPECT_EQ(otra_vez.height(), base);
  config->Lee_Valor(guardado, "ViewMode", "21");
  EXPECT_EQ(guardado, "0");
  // Special fields: sizes of their own.
  TFrame_Visor_Campo sat(nullptr), brujula(nullptr), odometro(nullptr);
  sat.Asigna(&visor, 49);
  brujula.Asigna(&visor, 47);
  odometro.Asigna(&visor, 64);
  EXPECT_EQ(sat.width(), 320);
  EXPECT_EQ(sat.height(), 3 * base);
  EXPECT_EQ(brujula.width(), 160);
  EXPECT_EQ(brujula.height(), 3 * base);
  EXPECT_TRUE(odometro.MenuVisorResetearValor->isVisible());
}

TEST_F(Instrumentos, AlarmaEnUnidadBaseColoreaDeRojoYNocturnoEsNegro) {
  // Above 10 m/s on a speed shown in km/h: fires above 36 km/h.
  ASSERT_TRUE(config->Graba_Valor("Alarms", "21", "1,1,10.00000000,0,0.00000000,0,"));
  Visor_Campo_Prueba tile(nullptr);
  // Value and text are set before Asigna because it already reads them: Valor_Base is checked
  // straight after it.
  tile.valor = 35.9;
  tile.texto = "35.9 Km/h";
  tile.Asigna(&visor, 21);
  // The alarm limit is in the base unit: 35.9 / 3.6 = 9.97 m/s stays below 10, while the 36.1 used
  // next is 10.03 and fires.
  EXPECT_NEAR(tile.Valor_Base, 35.9 / 3.6, 1e-9);
  QImage img = Captura(tile);
  EXPECT_EQ(img.pixel(80, 10), kGris_Cabecera);
  // A corner of the body away from the digits, so the pixel shows the background colour.
  EXPECT_EQ(img.pixel(150, 50), qRgb(255, 255, 255));
  tile.valor = 36.1;
  tile.Actualiza();
  img = Captura(tile);
  EXPECT_EQ(img.pixel(150, 50), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(80, 10), kGris_Cabecera);

  // Set before the next tile is built, so that tile is created and assigned in night mode.
  config->Vision_Nocturna.Set_Valor(true);
  Visor_Campo_Prueba noche(nullptr);
  noche.valor = 20;
  noche.texto = "20 Km/h";
  noche.Asigna(&visor, 21);
  img = Captura(noche);
  EXPECT_EQ(img.pixel(150, 50), qRgb(0, 0, 0));
  // The digits' exact shape depends on the font, so white pixels are counted in the text area
  // instead of comparing single ones.
  int blancos = 0;
  for (int y = 21; y < 55; ++y)
    for (int x = 2; x < 100; ++x) blancos += img.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_GT(blancos, 20);  // white digits
  // 50 km/h is 13.9 m/s, above the limit: the alarm's red replaces the night black as well.
  noche.valor = 50;
  noche.Actualiza();
  img = Captura(noche);
  EXPECT_EQ(img.pixel(150, 50), qRgb(255, 0, 0));
  config->Vision_Nocturna.Set_Valor(false);
}

TEST_F(Instrumentos, FotoDelMovilSoloConDiezPixelesOMas) {
  const int i = Movil();
  visor.Flota.Selecciona_Indice(i);
  Escribe_Bmp(dir.File("estrecha.bmp"), 8, 30);
  Escribe_Bmp(dir.File("ancha.bmp"), 40, 30);
  TFrame_Visor_Campo foto(nullptr);
  foto.Asigna(&visor, 87);
  // The path is changed after Asigna and without calling Actualiza: the grab itself must paint the
  // photo the mobile has at that moment.
  visor.Flota.Movil(i).Fichero_Foto.Asigna(dir.File("estrecha.bmp").c_str());
  QImage img = Captura(foto);
  EXPECT_EQ(img.pixel(80, 100), qRgb(255, 255, 255));
  visor.Flota.Movil(i).Fichero_Foto.Asigna(dir.File("ancha.bmp").c_str());
  img = Captura(foto);
  // The file stores blue, green, red as 200, 20, 20, which read back as red 20, green 20, blue
  // 200.
  EXPECT_EQ(img.pixel(80, 100), qRgb(20, 20, 200));
  // Kept in proportion: 40 x 30 into 159 x 151 is 159 wide, 119 high, centred.
  EXPECT_EQ(img.pixel(80, 25), qRgb(255, 255, 255));
}

TEST_F(Instrumentos, SatelitesEnSuLosa) {
  Visor_Campo_Prueba sat(nullptr);
  // A GSV sentence with one satellite, number 07, at elevation 90, azimuth 0 and signal 45: the
  // zenith, hence the centre of the sky.
  sat.texto = "$GPGSV,1,1,01,07,90,000,45*70\r\n";
  sat.Asigna(&visor, 49);
  const QImage img = Captura(sat);
  // The body (0,19)-(319,170) is 319 x 151: the sky on its right, its centre
  // where the label of a satellite at the zenith stands on dark blue.
  TRectIG estado, barras, cielo;
  // These areas are relative to the tile's body, so 19 is added to y when reading pixels of the
  // whole tile.
  TMapaSatelites::Areas(319, 151, estado, barras, cielo);
  TPointIG c;
  TMapaSatelites::Punto_Cielo(cielo, 90, 0, &c);
  int azules = 0;
  for (int y = c.y + 19; y <= c.y + 19 + 6; ++y)
    for (int x = c.x; x <= c.x + 6; ++x) azules += img.pixel(x, y) == qRgb(0, 0, 160);
  EXPECT_GT(azules, 5);
}

// ---- the panel

class Panel : public Instrumentos {
 protected:
  // The field list and the size are set before building, since the tiles are created from the one
  // and placed in a grid worked out from the other.
  void Construye(const char* campos, int w, int h) {
    config->Campos_Status_MovingMap2.Set_Valor(campos);
    panel.resize(w, h);
    panel.Construye(&visor);
  }
  QPoint Lugar(int i) const { return panel.Visores()[size_t(i)]->pos(); }
  TFrame_Visor_Campos panel;
};

TEST_F(Panel, ListaPorDefectoYCampoExcluido) {
  config->Campos_Status_MovingMap2.Set_Valor(config->Campos_Status_MovingMap2.Valor());
  // Exactly two columns of 160 and three rows of 57, so the five tiles leave the sixth cell empty.
  panel.resize(320, 171);
  panel.Construye(&visor);
  ASSERT_EQ(panel.Visores().size(), 5u);
  const int ids[] = {21, 41, 62, 22, 19};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(panel.Visores()[size_t(i)]->Id_Campo, ids[i]);
    EXPECT_EQ(panel.Visores()[size_t(i)]->size(), QSize(160, 57));
  }
  EXPECT_EQ(Lugar(1), QPoint(160, 0));
  EXPECT_EQ(Lugar(4), QPoint(0, 114));
  // The panel is never shown, so isVisible would be false in any case; isHidden tells whether the
  // widget was hidden explicitly.
  EXPECT_TRUE(panel.PanelFrame3D->isHidden());
  EXPECT_EQ(panel.PanelCampos->geometry(), QRect(0, 0, 320, 171));
  const QImage img = Captura(panel);
  EXPECT_EQ(img.pixel(240, 67), kGris_Cabecera);  // second row's second caption band
  EXPECT_EQ(panel.sizeHint(), QSize(167, 114));

  // Field 42 is left out without leaving a gap, and the trailing comma adds no tile.
  Construye("21,42,41,", 320, 171);
  ASSERT_EQ(panel.Visores().size(), 2u);
  EXPECT_EQ(panel.Visores()[1]->Id_Campo, 41);
}

TEST_F(Panel, SatelitesOcupanDosColumnasYTresFilas) {
  Construye("21,41,49,62,", 320, 400);
  ASSERT_EQ(panel.Visores().size(), 4u);
  EXPECT_EQ(Lugar(0), QPoint(0, 0));
  EXPECT_EQ(Lugar(1), QPoint(160, 0));
  // The satellite tile needs both columns, so it starts a row of its own at 57 and takes three;
  // the next tile lands at 57 + 3 x 57 = 228.
  EXPECT_EQ(Lugar(2), QPoint(0, 57));
  EXPECT_EQ(Lugar(3), QPoint(0, 228));
}

TEST_F(Panel, RejillaPequenyaCreceHaciaDondeSobraMas) {
  // 2 x 2 cells for 7 tiles: 10 pixels left across, 6 down: one more column.
  Construye("21,41,62,22,19,86,90,", 330, 120);
  ASSERT_EQ(panel.Visores().size(), 7u);
  // The added column starts at x 320 in a panel 330 wide, so its tiles are cut off. With 3 x 2 = 6
  // cells the seventh tile is still created but not placed.
  EXPECT_EQ(Lugar(2), QPoint(320, 0));
  EXPECT_EQ(Lugar(5), QPoint(320, 57));
  EXPECT_EQ(Lugar(6), QPoint(0, 0));  // no place: stays where it was
  // 4 pixels left across, 20 down: one more row.
  Construye("21,41,62,22,19,", 324, 134);
  EXPECT_EQ(Lugar(4), QPoint(0, 114));
}

TEST_F(Panel, RefrescoPorTemporizadorCadaCuatroSegundos) {
  Construye("90,", 160, 57);
  auto* tile = panel.Visores()[0];
  const int antes = tile->Repintados;
  tile->Ultimo_Pintado = TTempsUTC();  // long ago: every update repaints
  panel.TimerActuTimer();
  EXPECT_EQ(tile->Repintados, antes);  // just built
  // Moving the last refresh 4.5 s back passes the four-second limit without the test having to
  // wait.
  panel.Ultimo_Refresco.Pon_Segundos(panel.Ultimo_Refresco.Segundos() - 4.5);
  panel.TimerActuTimer();
  EXPECT_EQ(tile->Repintados, antes + 1);
  panel.Refresca();  // a change of the live data: at once
  EXPECT_EQ(tile->Repintados, antes + 2);
}

// ---- the thermal-centring ring

TEST(Termicas, PlaneadorAlNorteGirandoAIzquierdaEstaAlEste) {
  // The ring has 16 sectors of 22.5 degrees, counted anticlockwise from east. Turning left (+1)
  // puts the glider at minus its course; turning right (-1) at pi minus its course. Heading north
  // in a left turn, the centre lies west, so the glider is on the east side.
  TFrameCenterThermals t;
  t.Actualiza_Con(0.0, +1, 1.5);
  EXPECT_NEAR(t.Angulo_Planeador, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(t.Sectores.Elem(0).Vario, 1.5);
  EXPECT_DOUBLE_EQ(t.Maximo, 1.5);
  EXPECT_DOUBLE_EQ(t.Angulo_Maximo, 0.0);
  // Right turn at course east: glider angle 0 + pi/2 + ... = pi/2 - pi/2 + pi/2.
  TFrameCenterThermals d;
  d.Actualiza_Con(M_PI / 2, -1, 2.0);
  EXPECT_NEAR(d.Angulo_Planeador, M_PI / 2, 1e-12);
  // pi/2 divided by sectors of pi/8 is sector 4.
  EXPECT_DOUBLE_EQ(d.Sectores.Elem(4).Vario, 2.0);
}

TEST(Termicas, SeisActualizacionesSinGiroOCambioDeSentidoBorran) {
  TFrameCenterThermals t;
  t.Actualiza_Con(0.0, +1, 2.0);  // sector 0
  // Without turning the stored sense stays, and the glider (course south)
  // keeps recording in sector 8.
  for (int i = 0; i < 5; ++i) t.Actualiza_Con(M_PI, 0, 1.0);
  // Five updates without a turn still keep the old values and the sense; the sixth in a row clears
  // everything, including what sector 8 had just recorded.
  EXPECT_DOUBLE_EQ(t.Sectores.Elem(0).Vario, 2.0);
  EXPECT_DOUBLE_EQ(t.Sectores.Elem(8).Vario, 1.0);
  EXPECT_EQ(t.Giro, 1);
  t.Actualiza_Con(M_PI, 0, 1.0);
  EXPECT_EQ(t.Giro, 0);
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(t.Sectores.Elem(i).Vario, 0.0) << i;

  TFrameCenterThermals s;
  s.Actualiza_Con(0.0, +1, 2.0);
  s.Actualiza_Con(M_PI / 2, +1, 1.0);  // course east, left: glider angle 3pi/2 (sector 12)
  EXPECT_DOUBLE_EQ(s.Sectores.Elem(12).Vario, 1.0);
  EXPECT_DOUBLE_EQ(s.Sectores.Elem(0).Vario, 2.0);
  // Now right, course south: cleared at once, then sector 0 (pi/2 - pi + pi/2) recorded.
  s.Actualiza_Con(M_PI, -1, 0.5);
  EXPECT_DOUBLE_EQ(s.Sectores.Elem(12).Vario, 0.0);
  EXPECT_DOUBLE_EQ(s.Sectores.Elem(0).Vario, 0.5);
  // Counts the sectors left with a value, to prove that the change of sense wiped the earlier ones
  // and kept just the new reading.
  int con_valor = 0;
  for (int i = 0; i < 16; ++i) con_valor += s.Sectores.Elem(i).Vario != 0;
  EXPECT_EQ(con_valor, 1);
  EXPECT_DOUBLE_EQ(s.Maximo, 0.5);
  EXPECT_DOUBLE_EQ(s.Minimo, 0.0);
  // A sector's angle is its index times pi/8. Sector 0 holds 0.5, so the minimum of 0 is first met
  // in sector 1.
  EXPECT_DOUBLE_EQ(s.Angulo_Minimo, M_PI / 8);  // the first sector below 0.5
}

TEST(Termicas, AreasYColoresDelAnillo) {
  TRectIG texto, circulo;
  TPointIG c;
  int R = 0;
  TFrameCenterThermals::Areas(300, 100, texto, circulo, c, R);
  EXPECT_EQ(texto.left, 0);
  EXPECT_EQ(texto.right, 120);
  EXPECT_EQ(circulo.left, 120);
  EXPECT_EQ(circulo.right, 300);
  // The ring has 180 x 100 pixels, so the height limits it: the radius is just under half of 100.
  EXPECT_EQ(R, 48);
  TFrameCenterThermals::Areas(100, 300, texto, circulo, c, R);
  EXPECT_EQ(texto.bottom, 30);
  EXPECT_EQ(circulo.top, 30);

  TFrameCenterThermals t;
  t.Actualiza_Con(0.0, +1, 3.0);  // sector 0: the top of the ramp
  TImagenIG imagen;
  ASSERT_TRUE(imagen.Crea(300, 100));
  IDCdir dc(300, 100);
  TCanvasIG lienzo(imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);
  t.Pinta(dc, TRectIG(0, 0, 300, 100), false);
  // The canvas is declared after dc and is destroyed first, so it is detached here to leave dc no
  // pointer to it.
  dc.Set_Canvas(nullptr);
  const TDatosDib d = imagen.Datos_Dib();
  // This QImage uses the picture's own memory without copying it, so imagen must outlive it.
  const QImage img(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32);
  // Computed again because the last call left the values of the 100 x 300 layout in these
  // variables.
  TFrameCenterThermals::Areas(300, 100, texto, circulo, c, R);
  // Reads a pixel at a radius and an angle in degrees, with y subtracted because screen rows grow
  // downwards. 11.25 and 101.25 are the middles of sectors 0 and 4, clear of the sector edges.
  auto en = [&](double r, double grados) {
    const double a = grados * M_PI / 180;
    return img.pixel(int(c.x + r * std::cos(a)), int(c.y - r * std::sin(a)));
  };
  // TColorIG keeps red in the lowest byte while QRgb has it above green and blue, so the channels
  // are rebuilt one by one.
  auto rgb = [](TColorIG k) { return qRgb(k.valor & 0xFF, k.valor >> 8 & 0xFF, k.valor >> 16 & 0xFF); };
  EXPECT_EQ(en(0.9 * R, 11.25), qRgb(255, 0, 0));  // +3: the top of the ramp, red
  EXPECT_EQ(en(0.9 * R, 101.25), rgb(t.Rampa.Get_Color(0.0)));  // sector 4, no value
  EXPECT_NE(en(0.9 * R, 101.25), qRgb(255, 0, 0));
  EXPECT_EQ(en(0.7 * R, 11.25), qRgb(230, 230, 230));  // inside the ring
  EXPECT_EQ(img.pixel(60, 5), qRgb(200, 200, 200));  // the text area
  EXPECT_EQ(img.pixel(121, 2), qRgb(230, 230, 230));  // the circle area's grey
  // No viewer, no mobile: the glider is a dot, east of the centre (0.7 R).
  EXPECT_EQ(img.pixel(c.x + int(0.7 * R), c.y), qRgb(0, 0, 0));
}

// ---- the mobiles list

class ListaMoviles : public Instrumentos {
 protected:
  void SetUp() override {
    Instrumentos::SetUp();
    // Eight fields give the eight columns checked below; the order matters to the column-moving
    // test.
    config->Campos_Lista_MultiMovingMap.Set_Valor("605,906,903,904,607,21,62,41");
  }
  TFrame_Lista_Moviles lista;
};

TEST_F(ListaMoviles, BarraDeEstadoSinMovilesYOcultaConMoviles) {
  lista.Construye(&visor);
  EXPECT_FALSE(lista.PanelStatusDescargas->isHidden());
  EXPECT_TRUE(lista.LabelProcesos->text().isEmpty());
  EXPECT_EQ(lista.Frame_Lista_PropMoviles->StringGrid->model()->columnCount(), 8);
  Movil();
  // The list does not follow the fleet by itself here; the new mobile is checked after an explicit
  // refresh.
  lista.Refresca();
  EXPECT_TRUE(lista.PanelStatusDescargas->isHidden());
  EXPECT_EQ(lista.Frame_Lista_PropMoviles->StringGrid->model()->rowCount(), 1);
  // The downloads' state shown when given.
  TFrame_Lista_Moviles::Pon_Estado_Descargas([] {
    TEstadoDescargas e;
    e.Visible = true;
    e.Maximo = 10;
    e.Posicion = 4;
    e.Texto = "3/10";
    return e;
  });
  lista.Refresca();
  // The state provider is static, shared by all lists, so it is removed right after the refresh to
  // keep it out of later tests.
  TFrame_Lista_Moviles::Pon_Estado_Descargas(nullptr);
  EXPECT_FALSE(lista.PanelStatusDescargas->isHidden());
  EXPECT_EQ(lista.ProgressBarProcesos->value(), 4);
  EXPECT_EQ(lista.LabelProcesos->text(), "3/10");
}

TEST_F(ListaMoviles, SeleccionTresFilasOcultosYDobleClic) {
  const int a = Movil(), b = Movil("BOAT-7"), c = Movil("BOAT-8");
  visor.Flota.Selecciona_Indice(b);
  lista.Construye(&visor);
  QTableView* grid = lista.Frame_Lista_PropMoviles->StringGrid;
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(lista.Movil_Seleccionado(), &visor.Flota.Movil(b));  // the current mobile
  grid->selectAll();
  // With several rows selected there is no single mobile to return, so the answer is null.
  EXPECT_EQ(lista.Movil_Seleccionado(), nullptr);

  visor.Flota.Movil(c).Pon_Flag(FLAG_ELEM_VISIBLE, false);
  lista.Refresca();
  EXPECT_EQ(grid->model()->rowCount(), 2);
  // Hiding a mobile removes its row but not the mobile, so row numbers and fleet indexes can
  // differ.
  EXPECT_EQ(visor.Flota.Num_Moviles(), 3);

  int elegidos = 0, cambios = 0;
  lista.Al_Elegir_Movil = [&] { ++elegidos; };
  lista.Al_Cambiar_Seleccion = [&] { ++cambios; };
  lista.Frame_Lista_PropMoviles->Selecciona_Elemento(&visor.Flota.Movil(a));
  lista.Frame_Lista_MovilesStringGridDblClick();
  EXPECT_EQ(visor.Flota.Movil_Actual(), &visor.Flota.Movil(a));
  // This double click makes another mobile current and does not call Al_Elegir_Movil. Further
  // down, with one mobile left that is already current, it does.
  EXPECT_EQ(elegidos, 0);
  EXPECT_EQ(cambios, 1);
  // Deleting from the end, with the count read again each time, leaves index 0 as the first mobile
  // created.
  visor.Flota.Borra_Movil(&visor.Flota.Movil(visor.Flota.Num_Moviles() - 1));
  visor.Flota.Borra_Movil(&visor.Flota.Movil(visor.Flota.Num_Moviles() - 1));
  ASSERT_EQ(visor.Flota.Num_Moviles(), 1);
  lista.Refresca();
  lista.Frame_Lista_PropMoviles->Selecciona_Elemento(&visor.Flota.Movil(0));
  lista.Frame_Lista_MovilesStringGridDblClick();
  EXPECT_EQ(elegidos, 1);
  // The counter is cumulative: two more changes since the value of 1 checked above.
  EXPECT_EQ(cambios, 3);
}

TEST_F(ListaMoviles, MoverUnaColumnaGuardaElOrden) {
  lista.Construye(&visor);
  // Moves the first column to the third place: 605, 906, 903 becomes 906, 903, 605 and the rest
  // stay put.
  lista.Frame_Lista_PropMoviles->StringGrid->horizontalHeader()->moveSection(0, 2);
  TCampos guardados;
  guardados.Lee_Texto(config->Campos_Lista_MultiMovingMap.Valor());
  const int orden[] = {906, 903, 605, 904, 607, 21, 62, 41};
  ASSERT_EQ(guardados.Num_Elems(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(guardados.Elem(i).Id, orden[i]);
  // The new order is already saved at this point; the heading is checked after the pending events
  // have run.
  QApplication::processEvents();
  // The header follows the field list again.
  DString t;
  Nombre_Corto_Campo(906, t);
  EXPECT_TRUE(lista.Frame_Lista_PropMoviles->Cabecera(0).startsWith(
      QString::fromUtf8(t.Texto())));
  // Sorting by a heading keeps the field and the direction.
  lista.Frame_Lista_PropMoviles->Pulsa_Cabecera(5);
  EXPECT_EQ(config->Campo_Ordenar_ListaMovingMap.Valor(), 21);
  EXPECT_TRUE(config->Sentido_Ordenar_ListaMovingMap.Valor());
  lista.Frame_Lista_PropMoviles->Pulsa_Cabecera(5);
  EXPECT_FALSE(config->Sentido_Ordenar_ListaMovingMap.Valor());
}

}  // namespace
