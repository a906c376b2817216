// The graph frame's series and its mouse: the ground area, colours by field
// and by segment, thinning, the X value of a time; then real mouse events on
// the chart: the curve hit test, activation by a click, the readout and the
// point shown on the map, the selection band, the 3D rotation limits, the
// play cursor and its drag, and an idle chart that does not repaint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Config_visor.h"
#include "Ejes_graficas.h"
#include "Entorno_graficas.h"
#include "Idioma_gps.h"

namespace {

using namespace graficas_test;

// Commands the frame sends (play here).
class Receptor : public TReceptorComandasGraficas {
 public:
  // Records what the frame sends. Command 5599 carries a pointer to a time, which is copied
  // because it need not stay valid after the call. A 5599 without data is noted in ids alone, so
  // the two lists can differ in length.
  void Comanda_Grafica(int id, const void* datos, int) override {
    ids.push_back(id);
    if (id == 5599 && datos) horas.push_back(*static_cast<const TTempsUTC*>(datos));
  }
  std::vector<int> ids;
  std::vector<TTempsUTC> horas;
};

class GraficasRaton : public FrameGraficas {
 protected:
  // Gives every test the same start: ground area on, map hints on and, with Colorear at -1, curves
  // in their track's colour. IgnorarDia 0 makes X the time of day, in spite of how the key reads.
  void SetUp() override {
    FrameGraficas::SetUp();
    config->Draw_LandAltitude_Graph.Set_Valor(true);
    config->IgnorarDia.Set_Valor(0);
    config->Ver_Hints_Mapa.Set_Valor(true);
    config_visor->Colorear.Set_Valor(-1);
  }
  void TearDown() override {
    // config_visor is restored here so that a test colouring by field does not pass that on to the
    // next one.
    config_visor->Colorear.Set_Valor(-1);
    FrameGraficas::TearDown();
  }
  // Altitude from a function of the point index; ground altitude likewise.
  template <class FA>
  void Alturas(TVolGPS* t, FA&& alt, double suelo = -1) {
    for (int i = 0; i < t->Num_Puntos(); ++i) {
      t->Punto(i).Pon_Altitudes(float(alt(i)));
      // The default -1 stands for a point without ground altitude.
      t->Punto(i).Alt_Suelo = float(suelo);
    }
    // The points were changed directly, so the track is marked as out of date before it is asked
    // to recalculate.
    t->Recalculo_Pendiente = true;
    t->Recalculate(false);
  }
  // The frame shown and painted once, so the chart's layout is known.
  TFrame_Graficas_2005& Mostrado(TVolGPS* uno = nullptr) {
    // Events on the chart need pixel positions, so the frame is shown, given the viewer and the
    // command receiver, and painted before it is returned. Tests that look at the series alone
    // call Activate on Frame() without showing it.
    TFrame_Graficas_2005& f = Frame();
    f.show();
    f.Activate(uno, &visor, &receptor, 1, nullptr, nullptr);
    Pinta(f);
    return f;
  }
  QImage Pinta(TFrame_Graficas_2005& f) {
    // Pending layout and paint events run first; then the chart is painted at once and grabbed, so
    // the picture matches the current state.
    QApplication::processEvents();
    f.Chart2->repaint();
    return f.Chart2->grab().toImage();
  }
  // The pixel of a track point on its curve.
  QPoint Pixel(TFrame_Graficas_2005& f, int holder, int i) {
    // Index i is a position in the series. It equals the track's point number as long as the
    // series holds every point, as with the 61-point tracks used here.
    TSerieGrafico& s = *f.Vols_Series[holder]->Series[0];
    const TPointIG p = f.Grafico().Punto_a_Pixel(s, s.X[i], s.Y[i]);
    return QPoint(p.x, p.y);
  }
  Receptor receptor;
};

TEST_F(GraficasRaton, TheGroundAreaLiesUnderTheAltitudeCurveOnlyWhenAsked) {
  TVolGPS* t = Track();
  Alturas(t, [](int i) { return 500 + 10 * i; }, 300);
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  ASSERT_NE(f.Serie_Terreny, nullptr);
  DString nombre(Idioma_Vuelos.Texto(262));
  // The series name is stored without accents, so the expected text loses them too.
  nombre.Quita_Acentos();
  EXPECT_EQ(f.Serie_Terreny->Nombre, nombre.Texto());
  EXPECT_TRUE(f.Serie_Terreny->Area);
  // The low byte is red: 0x004080 is red 128, green 64, blue 0, the brown that the drawing test
  // looks for.
  EXPECT_EQ(f.Serie_Terreny->Color, TColorIG(0x004080));
  EXPECT_EQ(f.Serie_Terreny->Num_Puntos(), 61);
  EXPECT_EQ(f.Serie_Terreny->Y.front(), 300);
  EXPECT_EQ(f.Serie_Terreny->X, f.Series1->X);
  EXPECT_TRUE(f.Hay_Terreny);
  EXPECT_EQ(f.Grafico().Serie(0), f.Serie_Terreny) << "drawn first, under the curve";

  // The series are made again, not added to the old ones.
  f.Repintate();
  // Still two series, the ground and the curve, after a second build; adding without clearing
  // would give four.
  EXPECT_EQ(f.Grafico().Num_Series(), 2);
  EXPECT_EQ(f.Serie_Terreny->Num_Puntos(), 61);

  config->Draw_LandAltitude_Graph.Set_Valor(false);
  f.Repintate();
  EXPECT_EQ(f.Serie_Terreny, nullptr);
  EXPECT_EQ(f.Grafico().Num_Series(), 1);

  // A track without ground altitudes (all -1) gives no ground point.
  config->Draw_LandAltitude_Graph.Set_Valor(true);
  Alturas(t, [](int i) { return 500 + 10 * i; }, -1);
  f.Repintate();
  ASSERT_NE(f.Serie_Terreny, nullptr);
  // With the option on, the series exists even when it has no points, so Hay_Terreny and not the
  // pointer tells whether there is ground to draw.
  EXPECT_EQ(f.Serie_Terreny->Num_Puntos(), 0);
  EXPECT_FALSE(f.Hay_Terreny);
}

TEST_F(GraficasRaton, TheGroundIsDrawnInItsColourUnderTheCurve) {
  TVolGPS* t = Track();
  Alturas(t, [](int i) { return 500 + 10 * i; }, 0);
  // Replaces the flat ground by a slope that stays below the curve: at point 30 the ground is at
  // 350 and the curve at 800.
  for (int i = 0; i < t->Num_Puntos(); ++i) t->Punto(i).Alt_Suelo = float(200 + 5 * i);
  TFrame_Graficas_2005& f = Mostrado();
  const QImage imagen = Pinta(f);
  // Set this environment variable to a directory to keep the picture; without it nothing is
  // written.
  if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) imagen.save(QString(dir) + "/frame_suelo.png");
  TGrafico& g = f.Grafico();
  const TSerieGrafico& s = *f.Series1;
  for (int i : {15, 30, 45}) {
    const int x = int(std::lround(g.Inferior.Valor_a_Pixel(s.X[i])));
    // Axis positions are rounded to whole pixels. The samples are then taken halfway between two
    // lines, so an error of one pixel does not matter.
    const int y_suelo = int(std::lround(g.Izquierdo.Valor_a_Pixel(200 + 5 * i)));
    const int y_curva = int(std::lround(g.Izquierdo.Valor_a_Pixel(s.Y[i])));
    // Below the ground line: the ground's brown; between it and the curve: the background.
    EXPECT_EQ(imagen.pixel(x, (y_suelo + g.Izquierdo.Pixel_Fin) / 2), qRgb(128, 64, 0)) << i;
    EXPECT_EQ(imagen.pixel(x, (y_suelo + y_curva) / 2), qRgb(255, 255, 255)) << i;
  }
}

TEST_F(GraficasRaton, DistanceIsTheXAxisByDefault) {
  // With -1 no axis has been chosen, and the frame falls back to field 14, the distance.
  config->ParamX_Graficas.Set_Valor(-1);
  TVolGPS* t = Track();
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  EXPECT_EQ(f.Campo_X, 14);
  EXPECT_FALSE(f.Grafico().Inferior.Fecha_Hora);
  EXPECT_FALSE(f.Series1->X_Fecha);
  TValCampo fin;
  // The last of the 61 points has index 60, and 60 steps of 100 m make 6 km.
  t->Retorna_Val_Campo_Punto(14, 60, fin, false, false);
  EXPECT_NEAR(f.Series1->X.back(), fin.Valor(), 1e-9);
  EXPECT_NEAR(f.Series1->X.back(), 6.0, 0.05) << "6 km in the user's unit";
  // The labels then follow the range (6 km: "#,##0.#").
  EXPECT_EQ(f.Grafico().Inferior.Formato_Valores, "#,##0.#");
}

TEST_F(GraficasRaton, PointsTakeTheViewersFieldColoursAndBackTheTrackColour) {
  TVolGPS* t = Track();
  t->Color = TColorIG(0x123456);
  config_visor->Colorear.Set_Valor(6);
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  ASSERT_EQ(f.Series1->Num_Puntos(), 61);
  std::set<uint32_t> distintos;
  for (int i = 0; i < 61; ++i) {
    // The expected colour is looked up with the curve's Y value. That works because the field
    // chosen for the colours is the one drawn on Y.
    EXPECT_EQ(f.Series1->Colores[i], visor.Rampa_Colores.Get_Color(f.Series1->Y[i])) << i;
    distintos.insert(f.Series1->Colores[i].valor);
  }
  // A ramp that gave every point one colour would also pass the comparison above, so several
  // different colours are asked for.
  EXPECT_GT(distintos.size(), 3u) << "the scale spreads over the climb";
  config_visor->Colorear.Set_Valor(-1);
  f.Repintate();
  for (int i = 0; i < 61; ++i) EXPECT_EQ(f.Series1->Colores[i], TColorIG(0x123456)) << i;
}

TEST_F(GraficasRaton, ASegmentColourStaysWithItsTrack) {
  TVolGPS* a = Track();
  TVolGPS* b = Track(500, 5);
  a->Color = TColorIG(0x0000FF);
  b->Color = TColorIG(0xFF0000);
  // Track 1's second segment, from point 20, has a colour of its own.
  a->Punto(20).Continua = 0;
  a->Punto(20).Datos_Tramo = new TDatosTramoTrack;
  a->Punto(20).Datos_Tramo->Color = 0x00FF00;
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  ASSERT_EQ(f.Vols_Series.size(), 2u);
  const TSerieGrafico& s1 = *f.Series1;
  const TSerieGrafico& s2 = *f.Vols_Series[1]->Series[0];
  for (int i = 0; i < 61; ++i) {
    // Points 0 to 19 keep the track's colour and 20 to 60 take the segment's. The second track
    // must not inherit the last colour used for the first.
    EXPECT_EQ(s1.Colores[i], i < 20 ? TColorIG(0x0000FF) : TColorIG(0x00FF00)) << i;
    EXPECT_EQ(s2.Colores[i], TColorIG(0xFF0000)) << "track 2 keeps its own colour at " << i;
  }
  // Repainted again, the segment colour starts from the track's colour again.
  f.Repintate();
  // If the colour in use were not set back before each build, the first 20 points would take the
  // green left from the previous one.
  EXPECT_EQ(f.Series1->Colores[0], TColorIG(0x0000FF));
  EXPECT_EQ(f.Series1->Colores[20], TColorIG(0x00FF00));
}

TEST_F(GraficasRaton, LongTracksAreThinnedByThePointStep) {
  // maximo and minimo are the visible X range, in distance units or, by time, in days: 0.5 to 0.55
  // is 72 minutes from noon.
  struct Caso {
    int n;
    double maximo, minimo;
    bool distancia;
    int paso;
  };
  const Caso casos[] = {
      {10000, 20, 0, true, 1},       // up to 10000 points: every point
      {20000, 20, 0, true, 14},      // k 19980 (5 digits), max 2 digits: 20000 / 60 / 5 = 66, 80 - 66
      {30000, 500, 0, true, 74},     // 30000 / (2 x 500) / 5 = 6, 80 - 6
      {200000, 20, 0, true, 1},      // 200000 / 80 / 6 = 416: 80 - 416 is below 1
      {20000, 0.55, 0.5, false, 1},  // by time: 20000 / 5 / 10 = 400, 80 - 400
      {10001, 10002, 0, true, 30},   // k = -1: 100 - 10 x 5 digits = 50, then 80 - 50
      {10001, 0.5, 0.5, false, 1},   // no visible time span: every point
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Paso_Puntos_Grafica(c.n, c.maximo, c.minimo, c.distancia), c.paso) << c.n << " " << c.maximo;

  // A 20000-point track by distance over 20 km: every 14th point is drawn.
  config->ParamX_Graficas.Set_Valor(1);
  TVolGPS* t = Track(1000, 0, 20000);
  (void)t;
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  // The range is set by hand to the 0 to 20 of the table's second row, so the step does not depend
  // on how the axis was fitted.
  f.Grafico().Inferior.Min_Actual = 0;
  f.Grafico().Inferior.Max_Actual = 20;
  f.Repintate();
  EXPECT_EQ(f.Paso_Puntos, 14);
  // Rounded up, because the first point is drawn too: 20013 / 14 gives 1429.
  EXPECT_EQ(f.Series1->Num_Puntos(), (20000 + 13) / 14);
}

TEST_F(GraficasRaton, TheXValueOfATimeIsTheTimeOfDayUnlessTheDayCounts) {
  Track();
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  EXPECT_TRUE(f.Solo_Hora);
  for (int anyo : {2001, 2026}) {
    const TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(anyo, 7, 1, 12, 0, 0);
    // Noon is half a day. Two years giving the same value shows that the date plays no part.
    EXPECT_EQ(f.Valor_X_Tiempo(t), 0.5);
  }
  TTemps con_fraccion = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
  con_fraccion.Segundo = 0.75f;
  EXPECT_EQ(f.Valor_X_Tiempo(con_fraccion), 0.5) << "the fraction of a second is dropped";
  EXPECT_EQ(f.Valor_X_Tiempo(TTemps()), 0) << "no date: 0";
  config->IgnorarDia.Set_Valor(1);
  f.Repintate();
  EXPECT_FALSE(f.Solo_Hora);
  // With the day counted, the whole part is the number of days since 30 December 1899 and the .5
  // is noon.
  EXPECT_EQ(f.Valor_X_Tiempo(TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0)), 46204.5);
}

// ---------------------------------------------------------------------------
// The mouse

TEST_F(GraficasRaton, ACurveSixPixelsAwayDiagonallyIsHitSevenIsNot) {
  TVolGPS* t = Track();
  // Climbs for 20 minutes, then flat at 1000 m: a horizontal stretch of curve.
  Alturas(t, [](int i) { return i < 20 ? 50.0 * i : 1000.0; });
  TFrame_Graficas_2005& f = Mostrado();
  // Point 40 is on the flat stretch, so a vertical offset is the true distance to the curve. On a
  // slope the same offset would be nearer to the line than it looks.
  const QPoint p = Pixel(f, 0, 40);
  const TSerieGrafico& s = *f.Series1;
  EXPECT_TRUE(f.Serie_Cerca(s, p.x(), p.y()));
  EXPECT_TRUE(f.Serie_Cerca(s, p.x(), p.y() + 6));
  EXPECT_TRUE(f.Serie_Cerca(s, p.x(), p.y() - 6));
  // One pixel separates a hit from a miss: 6 above or below counts, 7 does not.
  EXPECT_FALSE(f.Serie_Cerca(s, p.x(), p.y() + 7));
  EXPECT_FALSE(f.Serie_Cerca(s, p.x(), p.y() + 20));

  // The hint appears near the curve only.
  QTest::mouseMove(f.Chart2, QPoint(p.x(), p.y() + 6));
  EXPECT_TRUE(f.Hint_Visible);
  EXPECT_EQ(f.Chart2->toolTip().toStdString(), f.Hint);
  // rfind with position 0 can match at the very start alone, so this asks whether the hint begins
  // with that text.
  EXPECT_EQ(f.Hint.rfind(" X: ", 0), 0u) << f.Hint;
  QTest::mouseMove(f.Chart2, QPoint(p.x(), p.y() + 7));
  EXPECT_FALSE(f.Hint_Visible);
  // Leaving the curve must empty the tooltip as well as lower the flag, or Qt would go on showing
  // the old values.
  EXPECT_TRUE(f.Chart2->toolTip().isEmpty());
}

TEST_F(GraficasRaton, MovingReadsTheValuesAndShowsThePointOnTheMap) {
  TVolGPS* t = Track();
  TFrame_Graficas_2005& f = Mostrado();
  const QPoint p = Pixel(f, 0, 30);
  QTest::mouseMove(f.Chart2, p);
  TGrafico& g = f.Grafico();
  EXPECT_EQ(f.LabelCoordX->text().toStdString(), g.Inferior.Texto(g.Inferior.Pixel_a_Valor(p.x())));
  // A pixel covers some seconds, so the one nearest to 12:30 may stand for a time just before it,
  // shown as 12:29.
  EXPECT_TRUE(f.LabelCoordX->text() == "12:30" || f.LabelCoordX->text() == "12:29") << f.LabelCoordX->text().toStdString();
  EXPECT_EQ(f.LabelCoordY->text().toStdString(), g.Izquierdo.Texto(g.Izquierdo.Pixel_a_Valor(p.y())));
  EXPECT_EQ(f.Hint, " X: " + f.LabelCoordX->text().toStdString() + "  Y: " + f.LabelCoordY->text().toStdString());
  // The viewer points at that point of the track and shows it.
  EXPECT_EQ(visor.Senyalado(), t);
  // Point 30 of the series is point 30 of the track, as nothing is thinned here.
  EXPECT_EQ(visor.Punto_Senyalado, 30);

  // Away from the curve the labels follow, the map does not.
  visor.Pon_Senyalado(nullptr);
  // The x of point 10 with the y of point 50 is inside the plot but far above the climbing curve.
  // The mark was cleared before, so an old one cannot hide a mistake.
  QTest::mouseMove(f.Chart2, QPoint(Pixel(f, 0, 10).x(), Pixel(f, 0, 50).y()));
  EXPECT_EQ(f.LabelCoordX->text().left(3), "12:");
  EXPECT_EQ(visor.Senyalado(), nullptr);

  // Without map hints the map is left alone.
  config->Ver_Hints_Mapa.Set_Valor(false);
  QTest::mouseMove(f.Chart2, Pixel(f, 0, 40));
  EXPECT_EQ(f.LabelCoordX->text().left(3), "12:");
  EXPECT_EQ(visor.Senyalado(), nullptr);
}

TEST_F(GraficasRaton, AClickNearACurveActivatesItsTrack) {
  TVolGPS* a = Track(1000);
  TVolGPS* b = Track(300);
  TFrame_Graficas_2005& f = Mostrado();
  ASSERT_EQ(f.Vols_Series.size(), 2u);
  EXPECT_EQ(f.Index_Vol_Actiu, 0);
  const QPoint p = Pixel(f, 1, 45);
  // Three pixels across and three up stay within the distance that counts as on the curve.
  QTest::mouseClick(f.Chart2, Qt::LeftButton, Qt::NoModifier, QPoint(p.x() + 3, p.y() - 3));
  EXPECT_EQ(f.Index_Vol_Actiu, 1);
  EXPECT_EQ(f.Vol_Actiu, b);
  // The activation has to reach both sides, the frame's own index and the viewer.
  EXPECT_EQ(visor.Activo(), b);
  const QPoint q = Pixel(f, 0, 45);
  QTest::mouseClick(f.Chart2, Qt::LeftButton, Qt::NoModifier, q);
  EXPECT_EQ(f.Index_Vol_Actiu, 0);
  EXPECT_EQ(visor.Activo(), a);
  // GoogleTest evaluates the streamed text on failure alone, so front() is not called on an empty
  // list.
  EXPECT_TRUE(avisos.empty()) << avisos.front().texto;
}

TEST_F(GraficasRaton, WithNoTrackAMoveOnlyNotesShift) {
  TFrame_Graficas_2005& f = Frame();
  f.show();
  // A known text in the label shows whether the move wrote to it; with no track there is no value
  // to show.
  f.LabelCoordX->setText("antes");
  QTest::mouseMove(f.Chart2, QPoint(100, 100));
  f.Chart2MouseMove(0, true, 120, 100);
  EXPECT_TRUE(f.Hay_Desplazamiento);
  EXPECT_EQ(f.LabelCoordX->text(), "antes");
  f.Chart2MouseMove(0, false, 130, 100);
  EXPECT_FALSE(f.Hay_Desplazamiento);
  EXPECT_TRUE(avisos.empty());
}

TEST_F(GraficasRaton, AClickBeforeSetUpBuildsTheSeriesOnce) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  // The frame is shown normally first, since the click needs a laid-out plot, and then put back to
  // the state before set-up. Emptying the series makes a rebuild visible.
  f.Inicializado = 0;
  f.Series1->Vacia();
  // Inside the plot, far from the curve.
  const TRectIG r = f.Grafico().Rect_Grafica();
  const QPoint vacio(r.right - 5, r.bottom - 5);
  QTest::mouseClick(f.Chart2, Qt::LeftButton, Qt::NoModifier, vacio);
  EXPECT_TRUE(f.Inicializado);
  EXPECT_EQ(f.Series1->Num_Puntos(), 61);
  // Emptied again while Inicializado is set: a second build would bring the 61 points back.
  f.Series1->Vacia();
  QTest::mouseClick(f.Chart2, Qt::LeftButton, Qt::NoModifier, vacio);
  EXPECT_EQ(f.Series1->Num_Puntos(), 0) << "later clicks build nothing";
}

TEST_F(GraficasRaton, ALeftDragWithTheSelectToolDrawsTheBand) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  f.SpeedButtonSelect->setChecked(true);
  const TRectIG r = f.Grafico().Rect_Grafica();
  const int y = r.bottom - 10;
  const int x1 = Pixel(f, 0, 20).x(), x2 = Pixel(f, 0, 40).x();
  QTest::mousePress(f.Chart2, Qt::LeftButton, Qt::NoModifier, QPoint(x1, y));
  EXPECT_TRUE(f.Seleccion_Iniciada);
  // Built by hand so that the move carries the held left button.
  QMouseEvent mov(QEvent::MouseMove, QPointF(x2, y), f.Chart2->mapToGlobal(QPointF(x2, y)), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.Chart2, &mov);
  EXPECT_TRUE(f.Moviendo);
  EXPECT_EQ(f.X_Raton_Actual, x2);
  // Painted between press and release, while the band is being dragged.
  const QImage imagen = Pinta(f);
  if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) imagen.save(QString(dir) + "/frame_banda.png");
  // The hatch: navy pixels inside the band on a row below the curve, none outside.
  auto marinos = [&](int a, int b) {
    int n = 0;
    for (int x = a; x < b; ++x)
      if (imagen.pixel(x, y) == qRgb(0, 0, 128)) ++n;
    return n;
  };
  // Two pixels at each end are left out to avoid the band's edges. The hatch covers part of the
  // row, so a tenth is enough: a band of 200 pixels needs more than 20.
  EXPECT_GT(marinos(x1 + 2, x2 - 2), (x2 - x1) / 10);
  EXPECT_EQ(marinos(x2 + 3, r.right - 1), 0);
  QTest::mouseRelease(f.Chart2, Qt::LeftButton, Qt::NoModifier, QPoint(x2, y));
  EXPECT_FALSE(f.Moviendo);
  EXPECT_TRUE(f.Seleccion_Terminada);
  EXPECT_EQ(f.X_Raton_Final, x2);
}

TEST_F(GraficasRaton, RotationStepsStayStrictlyBetween275And360) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  f.SpeedButton_3D->setChecked(true);
  TGrafico& g = f.Grafico();
  const QPoint p = Pixel(f, 0, 30);
  struct Caso {
    int desde, dy;
    int queda;
  };
  // Elevation - trunc(dy x 0.05).
  const Caso casos[] = {{300, 500, 300}, {300, 480, 276}, {340, -400, 340}, {340, -380, 359}, {330, 19, 330}};
  for (const Caso& c : casos) {
    g.Elevacion = c.desde;
    f.Chart2MouseDown(2, false, p.x(), p.y());
    EXPECT_TRUE(f.Rotando_3D);
    // The right button also opens the menu, so the menu is blocked while that button rotates the
    // chart.
    EXPECT_FALSE(f.Popup_Permitido);
    f.Chart2MouseMove(2, false, p.x(), p.y() + c.dy);
    EXPECT_EQ(g.Elevacion, c.queda) << c.desde << " " << c.dy;
    EXPECT_FALSE(g.Ortogonal);
    f.Chart2MouseUp(2, false, p.x(), p.y() + c.dy);
  }
  // Rotation: + trunc(dx x 0.05), inside the plot's X range.
  g.Rotacion = 350;
  f.Chart2MouseDown(2, false, p.x(), p.y());
  f.Chart2MouseMove(2, false, p.x() + 100, p.y());
  // 100 x 0.05 = 5, so 350 becomes 355; a step that would leave the range is dropped whole, not
  // cut to the limit.
  EXPECT_EQ(g.Rotacion, 355);
  f.Chart2MouseMove(2, false, p.x() + 200, p.y());
  EXPECT_EQ(g.Rotacion, 355) << "365 would leave the range";
  f.Chart2MouseUp(2, false, p.x() + 200, p.y());
  // Without the 3D button a right press does not rotate.
  f.SpeedButton_3D->setChecked(false);
  f.Chart2MouseDown(2, false, p.x(), p.y());
  EXPECT_FALSE(f.Rotando_3D);
  EXPECT_TRUE(f.Popup_Permitido);
}

TEST_F(GraficasRaton, ThePlayCursorIsDrawnInsideTheAxisAndItsDragPlaysFromTheMouse) {
  TVolGPS* t = Track();
  TFrame_Graficas_2005& f = Mostrado();
  // Gives 12:00 plus some minutes, so hora(30) is 12:30 and hora(-5) is 11:55, five minutes before
  // the track begins.
  auto hora = [](int minuto) {
    TTempsUTC h = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
    h.Suma(TDifTemps(60.0 * minuto));
    return h;
  };
  // Not drawn on either end pixel of the bottom axis, nor beyond.
  for (int minuto : {0, 60, 70, -5}) {
    // The axis runs from 12:00 to 13:00, so 0 and 60 fall on its end pixels and 70 and -5 outside.
    f.Pon_Hora_Play(hora(minuto));
    Pinta(f);
    EXPECT_FALSE(f.Hay_Triangulo) << minuto;
  }
  f.Pon_Hora_Play(hora(30));
  QImage imagen = Pinta(f);
  if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) imagen.save(QString(dir) + "/frame_play.png");
  // The corners are read next and have meaning once the cursor has been drawn.
  ASSERT_TRUE(f.Hay_Triangulo);
  const TPointIG a = f.Triangulo_Play[0];
  EXPECT_EQ(a.x, Pixel(f, 0, 30).x());
  // The first corner is the tip, which touches the top of the plot at the cursor's time; the rest
  // of the triangle is above it.
  EXPECT_EQ(a.y, f.Grafico().Izquierdo.Pixel_Inicio);
  EXPECT_EQ(imagen.pixel(a.x + 3, a.y - 8), qRgb(0, 255, 0)) << "a green triangle";
  EXPECT_EQ(imagen.pixel(a.x, (a.y + f.Grafico().Izquierdo.Pixel_Fin) / 2), qRgb(0, 0, 0)) << "its line";

  // Hovered: red; pressed and dragged: every move plays from the mouse.
  QTest::mouseMove(f.Chart2, QPoint(a.x + 3, a.y - 8));
  EXPECT_TRUE(f.Sobre_Cursor_Play);
  imagen = Pinta(f);
  EXPECT_EQ(imagen.pixel(a.x + 3, a.y - 8), qRgb(255, 0, 0));
  QTest::mousePress(f.Chart2, Qt::LeftButton, Qt::NoModifier, QPoint(a.x + 3, a.y - 8));
  EXPECT_TRUE(f.Usar_Punto_Raton);
  // The drag keeps the height at which the triangle was taken, so the time must follow from x
  // alone.
  const QPoint destino = Pixel(f, 0, 45);
  QMouseEvent mov(QEvent::MouseMove, QPointF(destino.x(), a.y - 8), f.Chart2->mapToGlobal(QPointF(destino.x(), a.y - 8)),
                  Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.Chart2, &mov);
  // back() needs at least one element, so an empty list has to stop the test here.
  ASSERT_FALSE(receptor.horas.empty());
  EXPECT_EQ(receptor.ids.back(), 5599);
  EXPECT_EQ(receptor.horas.back().Segundos(), t->Punto(45).Hora.Segundos()) << "the time of the point under the mouse";
  // How many commands the moves send is left open; the release is checked against the count taken
  // just before it.
  const size_t enviados = receptor.horas.size();
  QTest::mouseRelease(f.Chart2, Qt::LeftButton, Qt::NoModifier, QPoint(destino.x(), a.y - 8));
  EXPECT_EQ(receptor.horas.size(), enviados + 1) << "the release plays once more";
  EXPECT_FALSE(f.Usar_Punto_Raton);

  f.Quita_Play();
  Pinta(f);
  EXPECT_FALSE(f.Play_Activo);
}

TEST_F(GraficasRaton, ThePointTheMapPointsAtIsMarkedOnItsCurve) {
  TVolGPS* t = Track();
  TFrame_Graficas_2005& f = Mostrado();
  f.Senyala_Punto(t, 20);
  const QImage imagen = Pinta(f);
  const QPoint p = Pixel(f, 0, 20);
  // Two pixels right and down of the point is off the thin curve but inside the mark.
  EXPECT_EQ(imagen.pixel(p.x() + 2, p.y() + 2), qRgb(0, 0, 0));
  f.Senyala_Punto(t, 0);
  EXPECT_EQ(f.Punto_Senyalado, -1) << "point 0 means none";
}

TEST_F(GraficasRaton, AnIdleChartDoesNotRepaint) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  // Gives the paints left over from showing the frame time to finish before the count starts.
  QTest::qWait(300);
  const int antes = f.Chart2->Num_Pintados;
  QTest::qWait(1000);
  // One paint in a second is allowed, as the window system may ask for one; a repeating timer
  // would exceed it.
  EXPECT_LE(f.Chart2->Num_Pintados - antes, 1);
  // A move that changes nothing the overlays show repaints nothing either.
  const TRectIG r = f.Grafico().Rect_Grafica();
  QTest::mouseMove(f.Chart2, QPoint(r.right - 5, r.bottom - 5));
  QTest::qWait(100);
  // The first move may repaint because it enters the chart, so the count is taken after it. The
  // second, one pixel on and still away from the curve, must add nothing.
  const int despues = f.Chart2->Num_Pintados;
  QTest::mouseMove(f.Chart2, QPoint(r.right - 6, r.bottom - 5));
  QTest::qWait(100);
  EXPECT_EQ(f.Chart2->Num_Pintados, despues);
}

}  // namespace
