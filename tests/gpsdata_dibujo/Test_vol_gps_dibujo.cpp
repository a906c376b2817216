// Tracks drawn into a picture: the size limit of the viewer, on-screen
// thinning, invalid points, segment joins, section styles, colouring by a
// field, live tails and the moving map's incremental drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <utility>

#include "Datums_util.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Lienzo.h"
#include "Plat_ini.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

constexpr TColorIG kBlanco = TColorIG::Blanco(), kNegro = TColorIG::Negro(), kRojo = TColorIG::Rojo(),
                   kVerde = TColorIG::Verde(), kAzul = TColorIG::Azul();

// The program's configuration over a gps.ini holding these lines.
class Configuracion {
 public:
  // The default empty string takes Config_Nueva's configuration; with text, the file is written
  // first and then read by TConfig, so the settings under test come from the ini lines themselves.
  explicit Configuracion(const std::string& ini = "") {
    const std::string f = dir_.File("gps.ini");
    if (ini.empty()) {
      cfg_ = test::Config_Nueva(f);
    } else {
      plat::Ini_Forget(f);
      test::Write_File(f, ini);
      cfg_ = std::make_unique<TConfig>(f.c_str());
    }
    // The global points into this object, so a Configuracion has to outlive the drawing calls that
    // read the settings. That is why the tests declare it before the canvas and the track.
    config = cfg_.get();
  }
  // The body runs before the members are destroyed, so the global is put back while the TConfig
  // still exists. Overlapping instances must end in reverse order of creation, or an outer one's
  // pointer would be lost.
  ~Configuracion() { config = anterior_; }

 private:
  // Declared first and therefore destroyed last: the configuration goes away while the directory
  // holding its gps.ini is still there.
  test::Temp_Dir dir_;
  // This initializer runs before the constructor's body, so it saves the configuration that was in
  // force and not the one about to be installed.
  TConfig* anterior_ = config;
  std::unique_ptr<TConfig> cfg_;
};

// Pixel coordinates; dc.En turns them into map coordinates, so the pixels a test expects can be
// read straight from its list of points.
struct Punto {
  int x, y;
};

// A red track through pixels of the context (n points spread evenly along
// each leg when given more points than pixels).
std::unique_ptr<TVolGPS> Track(const Lienzo& dc, std::initializer_list<Punto> pixeles) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  for (const Punto& q : pixeles) {
    auto* p = new TPuntVol();
    p->Coord = dc.En(q.x, q.y);
    // Index -1 appends, so Punto(i) is the pixel at position i in the list.
    t->Inserta_Punto(p, -1, false);
  }
  t->Color = kRojo;
  // Computed once the points are in. Anyade does it again, since its points may widen the area
  // covered.
  t->Calcula_Limites();
  return t;
}

// Puts n points on one pixel. This raises the point count to reach a threshold without adding any
// visible line beyond the leg leading to that pixel.
void Anyade(TVolGPS& t, const Lienzo& dc, int x, int y, int n = 1) {
  for (int i = 0; i < n; ++i) {
    auto* p = new TPuntVol();
    p->Coord = dc.En(x, y);
    t.Inserta_Punto(p, -1, false);
  }
  t.Calcula_Limites();
}

TEST(TrackDibujo, ViewerLeavesTracksOf10000PointsOrMoreToTheLinePainters) {
  Configuracion cfg;
  for (int n : {9999, 10000}) {
    SCOPED_TRACE(n);
    Lienzo dc;
    auto t = Track(dc, {{20, 100}});
    // The count is 1 + (n - 2) + 1 = n. The middle points share pixel 100, so 20 to 100 is a
    // single long leg and pixel 60 tells whether it was drawn.
    Anyade(*t, dc, 100, 100, n - 2);
    Anyade(*t, dc, 180, 100);
    ASSERT_EQ(t->Num_Puntos(), n);
    t->Pinta(dc, 0x04, -1);
    EXPECT_EQ(dc.Pixel(60, 100) == kRojo, n < 10000);
    if (n == 10000) {
      EXPECT_EQ(dc.Pintados(), 0);
      // The line painters have no such limit.
      t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
      EXPECT_EQ(dc.Pixel(60, 100), kRojo);
    }
  }
}

TEST(TrackDibujo, MarkerOnlyWhenFlagTwoAlone) {
  Configuracion cfg;
  Lienzo dc;
  auto t = Track(dc, {{20, 100}, {100, 100}, {180, 100}});
  // The last argument is the index of the marked point: 1 is the one at (100, 100). Pixel 60,
  // halfway along the first leg, must stay white because no line is asked for.
  t->Pinta(dc, 0x02, 1);
  EXPECT_EQ(dc.Pixel(100, 100), kNegro);
  EXPECT_EQ(dc.Pixel(60, 100), kBlanco);
  EXPECT_EQ(dc.Cuenta(kRojo, dc.Get_Rect()), 0);
}

TEST(TrackDibujo, OverTwoThousandPointsMovesUnderTenPixelsAreSkipped) {
  // A 6-pixel jog down at the start, then the rest at the far end: thinned,
  // the jog is not drawn.
  struct Caso {
    int n;
    bool rapido;
    bool jog;
  } casos[] = {{2000, false, true}, {2001, false, false}, {2000, true, false}};
  Configuracion cfg;
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.n << (c.rapido ? " fast" : ""));
    Lienzo dc;
    auto t = Track(dc, {{20, 100}, {20, 106}});
    // With the two points of the jog this makes n in total, so 2000 and 2001 fall either side of
    // the limit; the fast flag thins even at 2000.
    Anyade(*t, dc, 180, 100, c.n - 2);
    t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, c.rapido);
    // Rows 102 to 104 are the middle of the jog from 100 to 106. The long leg stays out of them
    // near x = 20, whether it leaves from row 100 or from row 106.
    EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(17, 102, 24, 105)) > 0, c.jog);
    // The long leg crosses column 100 at row 100 if the jog was skipped and at about row 103 if it
    // was kept; the range accepts both.
    EXPECT_GT(dc.Cuenta(kRojo, TRectIG(100, 95, 101, 108)), 0);
  }
}

TEST(TrackDibujo, FastDrawingKeepsLinesThatCrossTheView) {
  Configuracion cfg;
  Lienzo dc;
  // Beyond the right edge, then to beyond the bottom edge, cutting the corner.
  auto t = Track(dc, {{500, 60}, {300, 50}, {50, 300}});
  Anyade(*t, dc, 50, 300, 2000);
  t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, true);
  // The leg from (300, 50) to (50, 300) follows x + y = 350, so it passes through (175, 175)
  // although both its ends are out of view. Skipping by end points alone would lose it.
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(170, 170, 181, 181)), 0);
}

TEST(TrackDibujo, InvalidPositionsGetARedRingAndNoLine) {
  Configuracion cfg;
  Lienzo dc;
  auto t = Track(dc, {{20, 160}, {100, 40}, {180, 160}});
  // Blue, so that the red counted below can come from the ring and not from the line.
  t->Color = kAzul;
  t->Punto(1).Estado = 0;
  t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  EXPECT_EQ(dc.Pixel(100, 160), kAzul);  // first joined to third
  // Halfway between the first point and the invalid one: white shows that no leg goes to it.
  EXPECT_EQ(dc.Pixel(60, 100), kBlanco);
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(95, 35, 106, 46)), 6);
  // The invalid point still gets its screen position stored, although no line reaches it.
  EXPECT_EQ(t->Posiciones_Punto(1).Pos_Pantalla[0], 100);
}

TEST(TrackDibujo, SegmentStartsAndTheThinLineBetween) {
  struct Caso {
    const char* que;
    // Continua of point 1. False makes it a segment start as well, just before the one at point 2.
    bool b_continua;
    bool fina;
    bool hay_linea;
  } casos[] = {
      {"a segment start after a joined point: gap", true, false, false},
      {"the gap with the thin line between", true, true, true},
      {"two segment starts in a row: joined", false, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Configuracion cfg(c.fina ? "[Tracks]\nDraw_ThinLine_Between=1\n" : "");
    Lienzo dc;
    auto t = Track(dc, {{20, 40}, {100, 40}, {100, 160}, {180, 160}});
    t->Punto(1).Continua = c.b_continua;
    t->Punto(2).Continua = 0;
    t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
    // The leg between points 1 and 2 runs down x = 100. Rows 60 to 139 leave out its ends, where
    // the horizontal legs at 40 and 160 would add red of their own.
    EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(98, 60, 103, 140)) > 0, c.hay_linea);
    // When point 1 starts a segment, the leg leading to it is the one that disappears.
    EXPECT_EQ(dc.Pixel(60, 40) == kRojo, c.b_continua);
    EXPECT_EQ(dc.Pixel(140, 160), kRojo);
  }
}

TEST(TrackDibujo, SectionColourAndWidthFromTheSectionStart) {
  Configuracion cfg;
  Lienzo dc;
  auto t = Track(dc, {{20, 100}, {60, 100}, {100, 100}, {180, 100}});
  // Point 2 opens a new segment as well as a section, so the leg from 60 to 100 is a gap and pixel
  // 80 stays white.
  t->Punto(2).Continua = 0;
  t->Punto(2).Datos_Tramo = new TDatosTramoTrack;
  t->Punto(2).Datos_Tramo->Color = kVerde.valor;
  t->Punto(2).Datos_Tramo->Ancho = 9;
  t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  EXPECT_EQ(dc.Pixel(40, 100), kRojo);
  EXPECT_EQ(dc.Pixel(40, 104), kBlanco);
  EXPECT_EQ(dc.Pixel(80, 100), kBlanco);
  EXPECT_EQ(dc.Pixel(140, 100), kVerde);
  // A 9-pixel line centred on row 100 covers rows 96 to 104, so 104 is its last row; the same
  // offset on the first section is white.
  EXPECT_EQ(dc.Pixel(140, 104), kVerde);
  // A colour given by the caller wins over the section's.
  dc.Limpia();
  const TColorIG negro = kNegro;
  t->Pinta_Track(0, dc, -1, -1, &negro, true, -1, false);
  EXPECT_EQ(dc.Pixel(140, 100), kNegro);
}

TEST(TrackDibujo, ColouredByAFieldThroughTheColourScale) {
  Configuracion cfg("[Campos]\nColorear=6\n");
  Lienzo dc;
  auto t = Track(dc, {{20, 100}, {60, 100}, {100, 100}, {140, 100}, {180, 100}});
  for (int i = 0; i < 5; ++i) t->Punto(i).Pon_Altitudes(i < 2 ? 0.f : 1000.f);
  TColorVariableParams escala;
  escala.Inserta_Grado(new TColorDeg(kAzul, true, 0));
  escala.Inserta_Grado(new TColorDeg(kVerde, true, 1000));
  t->Escala_Color = &escala;
  t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  // Each segment takes the colour of its first point.
  EXPECT_EQ(dc.Pixel(40, 100), kAzul);
  EXPECT_EQ(dc.Pixel(80, 100), kAzul);
  EXPECT_EQ(dc.Pixel(120, 100), kVerde);
  EXPECT_EQ(dc.Pixel(160, 100), kVerde);
}

TEST(TrackDibujo, SelectionIntervalAndItsEnds) {
  Configuracion cfg;
  Lienzo dc;
  auto t = Track(dc, {{20, 100}, {60, 100}, {100, 100}, {140, 100}, {180, 100}});
  const TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 10, 0, 0);
  for (int i = 0; i < 5; ++i) {
    t->Punto(i).Hora = t0;
    t->Punto(i).Hora.Suma(TDifTemps(10.0 * i));
  }
  // Points are at 0, 10, 20, 30 and 40 s, so 10 to 30 s takes points 1 to 3: the legs through
  // pixels 80 and 120 are drawn, those through 40 and 160 are not.
  TIntervaloTrack iv;
  iv.Desde = t0;
  iv.Desde.Suma(TDifTemps(10));
  iv.Hasta = t0;
  iv.Hasta.Suma(TDifTemps(30));
  t->Pinta_Intervalo(0, dc, iv, nullptr);
  EXPECT_EQ(dc.Pixel(40, 100), kBlanco);
  EXPECT_EQ(dc.Pixel(80, 100), kRojo);
  EXPECT_EQ(dc.Pixel(120, 100), kRojo);
  EXPECT_EQ(dc.Pixel(160, 100), kBlanco);
  // Cleared so that the white pixel checked at 100 proves the ends are drawn without the line
  // between them.
  dc.Limpia();
  t->Pinta_Extremos_Intervalo(dc, iv);
  // Filled circles in the track's colour with a black rim at points 1 and 3.
  for (int x : {60, 140}) {
    EXPECT_EQ(dc.Pixel(x, 100), kRojo);
    EXPECT_GT(dc.Cuenta(kNegro, TRectIG(x - 7, 93, x + 8, 108)), 10);
  }
  EXPECT_EQ(dc.Pixel(100, 100), kBlanco);
}

TEST(TrackDibujo, TaskRouteIsDrawnWithTheTrack) {
  Configuracion cfg;
  Lienzo dc;
  auto t = Track(dc, {{20, 150}, {180, 150}});
  auto* ruta = new TRuta(nullptr);
  ruta->Anyade_Baliza(dc.En(20, 40), "A");
  ruta->Anyade_Baliza(dc.En(180, 40), "B");
  ruta->Asigna_Color(kAzul);
  t->Ruta_Tarea = ruta;  // owned by the track
  t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  EXPECT_EQ(dc.Pixel(100, 150), kRojo);
  // The area starts 40 pixels in from both waypoints, so what is counted is the leg and not their
  // symbols.
  EXPECT_GT(dc.Cuenta(kAzul, TRectIG(60, 37, 140, 44)), 40);
}

TEST(TrackDibujo, OutOfViewTrackForgetsItsScreenPositions) {
  Configuracion cfg;
  Lienzo dc;
  auto t = Track(dc, {{500, 500}, {600, 600}});
  // A made-up old position: the drawing must overwrite it with -10000, the mark of a point with no
  // place on the screen, even though nothing is painted.
  t->Posiciones_Punto(0).Pos_Pantalla[0] = 3;
  t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  EXPECT_EQ(dc.Pintados(), 0);
  EXPECT_EQ(t->Posiciones_Punto(0).Pos_Pantalla[0], -10000);
  EXPECT_EQ(t->Posiciones_Punto(1).Pos_Pantalla[0], -10000);
}

TEST(TrackDibujo, LiveTrackTailAndHiddenMode) {
  struct Caso {
    int modo;
    bool antiguos;
    bool recientes;
  } casos[] = {{0, true, true}, {1, false, true}, {3, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    Configuracion cfg("[TiempoReal]\nModo_Pintar_Track_MovingMap=" + std::to_string(c.modo) + "\n");
    Lienzo dc;
    auto t = Track(dc, {{20, 60}, {180, 60}, {180, 140}, {20, 140}});
    TTempsUTC ahora;
    ahora.Pon_Ahora();
    // Seconds before now for each point. The leg at row 60 is 4 to 3 hours old and the one at row
    // 140 is under an hour or so, so a tail that ends between 3 hours and 1 hour ago separates
    // them.
    const double hace[] = {4 * 3600, 3 * 3600, 3600, 60};
    for (int i = 0; i < 4; ++i) {
      t->Punto(i).Hora = ahora;
      t->Punto(i).Hora.Resta(TDifTemps(hace[i]));
    }
    t->Es_Track_Movil = true;
    t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
    EXPECT_EQ(dc.Pixel(100, 60) == kRojo, c.antiguos);
    EXPECT_EQ(dc.Pixel(100, 140) == kRojo, c.recientes);
    // Live tracks carry a black outline.
    if (c.recientes) {
      EXPECT_GT(dc.Cuenta(kNegro, TRectIG(99, 130, 100, 150)), 0);
    }
  }
}

TEST(TrackDibujo, IncrementalDrawingBySectionInJoinedChunks) {
  Configuracion cfg;
  Lienzo dc;
  auto t = Track(dc, {{10, 100}});
  // 2500 points along the line, a section starting at 2400.
  for (int i = 1; i < 2500; ++i) Anyade(*t, dc, 10 + i * 180 / 2500, 100);
  t->Punto(2400).Datos_Tramo = new TDatosTramoTrack;
  const TColorIG azul = kAzul;
  // Returns the index where the next section starts, to be passed to the next call; -1 means
  // nothing is left, also when the start is already past the last point.
  EXPECT_EQ(t->Pinta_Tramo_Incremental(0, 0, 2, dc, &azul, true), 2400);
  const int x_fin = t->Posiciones_Punto(2399).Pos_Pantalla[0];
  EXPECT_EQ(x_fin, 10 + 2399 * 180 / 2500);
  // Every column is checked, since a chunk not joined to the one before would leave a white gap.
  for (int x = 12; x < x_fin - 1; ++x) ASSERT_EQ(dc.Pixel(x, 100), kAzul) << x;
  EXPECT_EQ(dc.Pixel(x_fin + 3, 100), kBlanco);
  EXPECT_EQ(t->Pinta_Tramo_Incremental(2400, 2400, 2, dc, &azul, true), -1);
  EXPECT_EQ(dc.Pixel(x_fin + 3, 100), kAzul);
  EXPECT_EQ(t->Pinta_Tramo_Incremental(2500, 0, 2, dc, &azul, true), -1);
}

TEST(TrackDibujo, PointMarksOnlyWhenScreenPositionsAreStored) {
  Configuracion cfg;
  for (bool guarda : {true, false}) {
    SCOPED_TRACE(guarda);
    Lienzo dc;
    auto t = Track(dc, {{20, 100}, {100, 100}, {180, 100}});
    t->Pinta_Linea_Track(0, dc, true, -1, -1, nullptr, guarda, true, true, -1, false);
    // A blue cross of 12 pixels on each point.
    EXPECT_EQ(dc.Pixel(100, 95) == kAzul, guarda);
    EXPECT_EQ(dc.Pixel(100, 105) == kAzul, guarda);
    // The centre tells the two cases apart: the cross covers the red line there when positions are
    // stored, otherwise the line shows.
    EXPECT_EQ(dc.Pixel(100, 100) == kRojo, !guarda);
  }
}

TEST(TrackDibujo, DirectionArrowsEverySquareStepWhenMoving) {
  test::Carga_Datums();
  // Draws the same track with and without arrows. The line itself already puts red in the counted
  // areas, so only the difference between the two runs shows an arrow.
  auto rojos = [](bool flechas) {
    Configuracion cfg(flechas ? "[Tracks]\nDrawTrackArrows=1\n" : "");
    Lienzo dc;
    auto t = std::make_unique<TVolGPS>(nullptr);
    TTempsUTC hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 10, 0, 0);
    // Five legs of 17 points 10 m apart, one a second: 10 m/s.
    for (int tramo = 0; tramo < 5; ++tramo)
      for (int i = 0; i <= 16; ++i) {
        auto* p = new TPuntVol();
        // Odd legs run from right to left, so the track zigzags down rows 20, 60, 100, 140 and
        // 180.
        const int x = tramo % 2 ? 180 - i * 10 : 20 + i * 10;
        p->Coord = dc.En(x, 20 + tramo * 40);
        p->Hora = hora;
        hora.Suma(TDifTemps(1));
        t->Inserta_Punto(p, -1, false);
      }
    t->Color = kRojo;
    t->Recalculate(true);
    t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
    EXPECT_GT(t->Velocidad_Calculada(36, 2), 5);
    // 85 points over about 1000 m at 1 px/m: t = 2, 85 / 2 = 42, rounded to
    // 6 x 6 = 36: arrows on the segments after points 36 and 72.
    return std::make_pair(dc.Cuenta(kRojo, TRectIG(30, 90, 60, 110)), dc.Cuenta(kRojo, TRectIG(50, 170, 80, 190)));
  };
  const auto sin = rojos(false), con = rojos(true);
  // With 17 points a leg, point 36 is the third of leg 2, at (40, 100), and point 72 the fifth of
  // leg 4, at (60, 180). The two counted areas surround the segments that leave them.
  EXPECT_GT(con.first, sin.first + 10);
  EXPECT_GT(con.second, sin.second + 10);
}

TEST(TrackDibujo, AttachmentIconCentredOnThePoint) {
  Configuracion cfg;
  test::Temp_Dir dir;
  QImage img(9, 9, QImage::Format_RGB32);
  img.fill(QColor(0, 255, 0));
  img.setPixel(8, 0, qRgb(255, 0, 255));  // the transparent colour
  const std::string bmp = dir.File("marca.bmp");
  ASSERT_TRUE(img.save(QString::fromStdString(bmp), "BMP"));
  Lienzo dc;
  auto t = Track(dc, {{20, 100}, {100, 100}, {180, 100}});
  t->Punto(1).Pon_Icono(bmp.c_str(), "");
  t->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  EXPECT_EQ(dc.Pixel(100, 100), kVerde);
  // The 9 x 9 icon centred on (100, 100) covers 96 to 104 both ways: (103, 97) is inside it, and
  // row 90 is outside.
  EXPECT_EQ(dc.Pixel(103, 97), kVerde);
  EXPECT_EQ(dc.Pixel(100, 90), kBlanco);
  EXPECT_EQ(dc.Pixel(60, 100), kRojo);
}

}  // namespace
