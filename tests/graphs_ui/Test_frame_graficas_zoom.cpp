// The graph frame's tool bar, zoom and point step, point editing and export:
// the button states, the zoom limits in both X modes, wheel and held-button
// steps, the editing tools at 207/208 s and 13 units, Shift picks and their
// shifts written into the track, and the chart as PNG, SVG, PDF and the 3D
// view's picture, checked by pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#ifdef SENDERIX_SVG
#include <QPainter>
#include <QSvgRenderer>
#endif

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Dib_ig.h"
#include "Entorno_graficas.h"
#include "Plat_dialogs.h"
#include "Test_util.h"

namespace {

using namespace graficas_test;

// The tests add their track before they call Mostrado, so the frame is activated with the data
// already in the viewer. They then call the frame's own handlers directly, and read back its
// fields or the pixels of a grabbed picture.
class GraficasZoom : public FrameGraficas {
 protected:
  void SetUp() override {
    FrameGraficas::SetUp();
    config->Draw_LandAltitude_Graph.Set_Valor(false);
    config->IgnorarDia.Set_Valor(0);
  }
  // The chart has been painted once when this returns, so its axis spans and pixel positions can
  // be read straight away.
  TFrame_Graficas_2005& Mostrado() {
    TFrame_Graficas_2005& f = Frame();
    f.show();
    f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
    Pinta(f);
    return f;
  }
  // Waiting events are handled first, then the chart is drawn at once by repaint and grabbed.
  // Several tests drop the picture and call this just to bring the axes up to date after a change.
  QImage Pinta(TFrame_Graficas_2005& f) {
    QApplication::processEvents();
    f.Chart2->repaint();
    return f.Chart2->grab().toImage();
  }
  // A track drawn in pure red (0, 0, 255 as the program stores colours).
  TVolGPS* Rojo(double alto = 1000, int desfase = 0, int puntos = 61) {
    TVolGPS* t = Track(alto, desfase, puntos);
    t->Color = TColorIG::Rojo();
    return t;
  }
  // The position comes from the present axes, so it must be asked for again after a zoom or an
  // edit. The index is one of Series1, and matches the track's own index while the point step is
  // 1.
  QPoint Pixel(TFrame_Graficas_2005& f, int i) {
    TSerieGrafico& s = *f.Series1;
    const TPointIG p = f.Grafico().Punto_a_Pixel(s, s.X[i], s.Y[i]);
    return QPoint(p.x, p.y);
  }
  // Reads the limits set on the axis, Minimo and Maximo. The starting span in the wheel test is
  // taken from Min_Actual and Max_Actual instead, as no zoom has been set by then.
  static double Rango(TFrame_Graficas_2005& f) { return f.Grafico().Inferior.Maximo - f.Grafico().Inferior.Minimo; }
  // The bottom axis zoomed to `ancho` around point i's X.
  void Zoom_En(TFrame_Graficas_2005& f, int i, double ancho) {
    // By time the axis counts days, so a width in seconds is divided by 86400. Zoom is called on
    // the chart itself, and Chart2Zoom must follow for the frame to decide again whether the
    // editing tools fit the new span.
    const double c = f.Series1->X[i];
    f.Grafico().Zoom(c - ancho / 2, c + ancho / 2);
    f.Chart2Zoom();
    Pinta(f);
  }
  // A red pixel (a line smoothed by a vector renderer included) within 2 pixels of p.
  static bool Rojizo(const QImage& q, const QPoint& p) {
    // The square is 5 by 5 pixels, so p must lie at least 2 pixels inside the picture. A line
    // blended half with white, (255, 128, 128), still passes: 128 is under 150 and the difference
    // of 127 is over 80.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QRgb c = q.pixel(p + QPoint(dx, dy));
        if (qRed(c) > 200 && qGreen(c) < 150 && qBlue(c) < 150 && qRed(c) - qGreen(c) > 80) return true;
      }
    return false;
  }
  // Pixels of the track's red (the first track's colour) in a picture.
  static int Rojos(const QImage& q) {
    // Stricter than Rojizo: a half-blended (255, 128, 128) is not counted here, so the number
    // stands for solid red pixels.
    int n = 0;
    for (int y = 0; y < q.height(); ++y)
      for (int x = 0; x < q.width(); ++x) {
        const QRgb c = q.pixel(x, y);
        if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) ++n;
      }
    return n;
  }
};

// The rows form one sequence, each starting from the buttons the row before left, so their order
// matters. Entering 3D from select moves the choice to pan, while leaving 3D with zoom chosen
// keeps zoom.
TEST_F(GraficasZoom, ToolButtonsKeepConsistentStates) {
  Rojo();
  TFrame_Graficas_2005& f = Mostrado();
  EXPECT_TRUE(f.SpeedButtonSelect->isChecked()) << "select by default";
  EXPECT_TRUE(f.SpeedButtonXTemps->isChecked());
  // (click, then 3D, pan, zoom, select)
  struct Caso {
    const char* clic;
    bool d3, pan, lupa, sel;
  };
  const Caso casos[] = {
      {"pan", false, true, false, false},   {"zoom", false, false, true, false}, {"select", false, false, false, true},
      {"3d", true, true, false, false},     {"pan", true, true, false, false},   {"zoom", true, false, true, false},
      {"3d", false, false, true, false},
  };
  for (const Caso& c : casos) {
    const std::string clic = c.clic;
    if (clic == "pan") f.SpeedButtonMou->click();
    if (clic == "zoom") f.SpeedButtonLupa->click();
    if (clic == "select") f.SpeedButtonSelect->click();
    if (clic == "3d") f.SpeedButton_3D->click();
    EXPECT_EQ(f.SpeedButton_3D->isChecked(), c.d3) << clic;
    EXPECT_EQ(f.SpeedButtonMou->isChecked(), c.pan) << clic;
    EXPECT_EQ(f.SpeedButtonLupa->isChecked(), c.lupa) << clic;
    EXPECT_EQ(f.SpeedButtonSelect->isChecked(), c.sel) << clic;
    // The chart's own 3D flag has to follow the button, not just the button's look.
    EXPECT_EQ(f.Grafico().Vista_3D, c.d3) << clic;
  }
}

// Limite_Zoom answers true when a step is refused; a negative delta asks to zoom out and a
// positive one to zoom in. The spans are set directly, just inside and just outside each limit,
// without stepping there.
TEST_F(GraficasZoom, StepsAreRefusedBeyondAHundredTimesTheDataAndBelowAThreeHundredthInBothModes) {
  Track();  // one hour, 6 km
  TFrame_Graficas_2005& f = Mostrado();
  for (bool distancia : {false, true}) {
    if (distancia) f.SpeedButtonXDistanciaClick();
    Pinta(f);
    double a, b;
    ASSERT_TRUE(f.Series1->Rango(false, a, b));
    const double extension = distancia ? b : b - a;  // distances count from 0
    struct Caso {
      double factor;
      bool fuera_rechazado, dentro_rechazado;
    };
    // With one hour of data, 101 h refuses a step out and 99 h does not. At the other end 3600 /
    // 299 = 12.04 s still allows a step in, and 3600 / 301 = 11.96 s refuses it. A refusal on one
    // side leaves the other side open.
    const Caso casos[] = {{101, true, false}, {99, false, false}, {1.0 / 299, false, false}, {1.0 / 301, false, true}};
    for (const Caso& c : casos) {
      f.Grafico().Zoom(a, a + extension * c.factor);
      EXPECT_EQ(f.Limite_Zoom(-120), c.fuera_rechazado) << distancia << " " << c.factor;
      EXPECT_EQ(f.Limite_Zoom(120), c.dentro_rechazado) << distancia << " " << c.factor;
    }
    // Undone so that the next mode starts from the whole track and not from the last tiny span.
    f.SpeedButton_ZoomUndoClick();
  }
}

TEST_F(GraficasZoom, TheWheelAndHeldButtonsZoomByTheirPercentages) {
  Rojo();
  TFrame_Graficas_2005& f = Mostrado();
  const QImage antes = Pinta(f);
  // Taken before any zoom, this is the span that the later expectations are multiplied from.
  const double r0 = f.Grafico().Inferior.Max_Actual - f.Grafico().Inferior.Min_Actual;
  EXPECT_TRUE(f.FrameMouseWheel(120));
  // One step in divides the span by 1.05: 60 minutes become 57.14.
  EXPECT_NEAR(Rango(f), r0 * 100 / 105, r0 * 1e-9);
  const QImage dentro = Pinta(f);
  EXPECT_NE(antes, dentro) << "the axis shows another span";
  f.FrameMouseWheel(-120);
  // A step out divides by 0.95, which is not the inverse of a step in: 57.14 minutes become 60.15,
  // not 60. That is why the comparison with the first picture needs the undo and not just a step
  // back.
  EXPECT_NEAR(Rango(f), r0 * 100 / 105 * 100 / 95, r0 * 1e-9);
  f.SpeedButton_ZoomUndoClick();
  EXPECT_EQ(Pinta(f), antes) << "undone";
  // A delta of 0 zooms by 1 percent (out, a hundred times) when not refused.
  f.FrameMouseWheel(0);
  EXPECT_NEAR(Rango(f), r0 * 100, r0 * 1e-6);
  f.SpeedButton_ZoomUndoClick();
  Pinta(f);
  // Held buttons: one timer tick each, 101 % in and 99 % out.
  f.SpeedButton_ZoomIn->setDown(true);
  // The press starts the timer, but the tick is called by hand below. No events are processed
  // between press and release, so exactly one step is applied however slow the machine is.
  f.SpeedButton_ZoomInMouseDown();
  EXPECT_TRUE(f.Timer1->isActive());
  EXPECT_EQ(f.Timer1->interval(), 35);
  f.Timer1Timer();
  // One tick in takes 60 minutes to 59.41.
  EXPECT_NEAR(Rango(f), r0 * 100 / 101, r0 * 1e-9);
  f.SpeedButton_ZoomInMouseUp();
  EXPECT_FALSE(f.Timer1->isActive());
  f.SpeedButton_ZoomOutMouseDown();
  f.Timer1Timer();
  // The tick out starts from the span the tick in left: 59.41 / 0.99 = 60.006 minutes, again
  // slightly more than at the start.
  EXPECT_NEAR(Rango(f), r0 * 100 / 101 * 100 / 99, r0 * 1e-9);
  f.SpeedButton_ZoomOutMouseUp();
  // The wheel on the chart widget itself.
  f.SpeedButton_ZoomUndoClick();
  Pinta(f);
  const QPoint centro = f.Chart2->rect().center();
  // An angle delta of 120 is one notch of a usual wheel. sendEvent delivers it before returning,
  // so the span can be read on the next line, and it must equal that of FrameMouseWheel(120).
  QWheelEvent rueda(centro, f.Chart2->mapToGlobal(centro), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.Chart2, &rueda);
  EXPECT_NEAR(Rango(f), r0 * 100 / 105, r0 * 1e-9);
}

TEST_F(GraficasZoom, ThePointStepIsOneUpTo10000PointsAndAStepFromTheRuleAbove) {
  // Exactly 10000 points is the last size drawn point by point; the one appended below crosses the
  // limit.
  TVolGPS* t = Rojo(1000, 0, 10000);
  TFrame_Graficas_2005& f = Mostrado();
  EXPECT_EQ(f.Calcula_Paso_Puntos(), 1);
  EXPECT_EQ(f.Series1->Num_Puntos(), 10000);
  auto* p = new TPuntVol;
  p->Coord = En_Metros(0, 0);
  p->Hora = t->Punto(9999).Hora;
  // A minute after the last point, the spacing of the rest of the track, so the times keep rising.
  p->Hora.Suma(TDifTemps(60.0));
  t->Anyade_Punto(p, false, false);
  t->Recalculo_Pendiente = true;
  t->Recalculate(false);
  // The frame is repainted after the track has been recalculated, so the step is worked out from
  // 10001 points.
  f.Repintate();
  const int paso = f.Calcula_Paso_Puntos();
  // Just the range 1 to 80 is fixed here, not the exact step; what matters besides is that the
  // frame stores the same value it returns.
  EXPECT_GE(paso, 1);
  EXPECT_LE(paso, 80);
  EXPECT_EQ(f.Paso_Puntos, paso);
}

TEST_F(GraficasZoom, EditingInstallsTheToolsBelow207SecondsOr13UnitsAndShiftPicksRuns) {
  TVolGPS* t = Rojo();
  TFrame_Graficas_2005& f = Mostrado();
  // Edit mode and its tools are two separate states: the click turns the mode on at any width,
  // while the tools wait for a narrow enough span.
  f.EditarpuntsClick();
  EXPECT_TRUE(f.Modo_Edicion);
  EXPECT_FALSE(f.Herramientas_Edicion) << "a whole hour is too wide";
  EXPECT_FALSE(f.Editarpunts->isEnabled());
  EXPECT_TRUE(f.Tancarmodeedicio1->isEnabled());
  // The points are 60 s apart, so 103.5 s either side of point 30 shows points 29, 30 and 31 but
  // not 28 or 32.
  Zoom_En(f, 30, 207.0 / 86400);
  EXPECT_TRUE(f.Herramientas_Edicion);
  const QImage amarillo = Pinta(f);
  if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) amarillo.save(QString(dir) + "/frame_edicion.png");
  const QPoint p30 = Pixel(f, 30);
  bool amarilla = false;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const QRgb c = amarillo.pixel(p30 + QPoint(dx, dy));
      // White would also pass the red and green tests; the low blue is what tells the handle from
      // the background.
      if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80) amarilla = true;
    }
  EXPECT_TRUE(amarilla) << "a yellow handle on point 30";
  // One second more takes the tools away again, although edit mode itself stays on.
  Zoom_En(f, 30, 208.0 / 86400);
  EXPECT_FALSE(f.Herramientas_Edicion);
  Zoom_En(f, 30, 200.0 / 86400);
  ASSERT_TRUE(f.Herramientas_Edicion);

  // Shift-clicks: 30 then 31 pick the run; a second point below the first picks nothing.
  auto shift_clic = [&](int i) {
    // The pixel is worked out at each click, and press and release share it, so the click is not
    // taken for a drag. The second argument of both handlers is the Shift state.
    const QPoint p = Pixel(f, i);
    f.Chart2MouseDown(1, true, p.x(), p.y());
    f.Chart2MouseUp(1, true, p.x(), p.y());
  };
  shift_clic(30);
  // The first Shift-click sets the start of the run and is already listed as a pick of its own.
  EXPECT_EQ(f.Punto_Edit_Inicio, 30);
  EXPECT_EQ(f.Punts_Shift.size(), 1u);
  shift_clic(31);
  ASSERT_EQ(f.Punts_Shift.size(), 2u);
  EXPECT_EQ(f.Punts_Shift[0].Indice, 30);
  // A pick also keeps its pixel position, which must agree with where the chart draws the point.
  EXPECT_EQ(f.Punts_Shift[1].X, Pixel(f, 31).x());
  EXPECT_EQ(Pinta(f).pixel(Pixel(f, 31)), qRgb(255, 0, 0)) << "picked points in red";
  shift_clic(29);
  EXPECT_TRUE(f.Punts_Shift.empty()) << "the end before the start";

  // A single point does not move; a run moves with the mouse, vertically
  // into the altitudes.
  f.Punto_Edit_Inicio = f.Punto_Edit_Fin = -1;
  shift_clic(30);
  f.Desplaza_Puntos_Shift(10, 10);
  EXPECT_EQ(f.Punts_Shift[0].X, Pixel(f, 30).x());
  shift_clic(31);
  // Vertical mode is chosen before the drag so that the movement goes into the altitudes.
  f.DesplaamentVerticalClick();
  // Copied before the drag, as the handlers write into the track itself.
  const float alt30 = t->Punto(30).Alt_GPS, alt31 = t->Punto(31).Alt_GPS;
  const QPoint q = Pixel(f, 31);
  double x0, y0, x1, y1;
  // Two pixels 40 apart are turned into axis values, and their difference is the rise expected.
  // This keeps the check free of the chart's height and scale. Pixel rows grow downwards, so q.y()
  // - 40 is the higher altitude.
  f.Grafico().Pixel_a_Valores(*f.Series1, TPointIG(q.x(), q.y()), x0, y0);
  f.Grafico().Pixel_a_Valores(*f.Series1, TPointIG(q.x(), q.y() - 40), x1, y1);
  // Press and release are at the same height, 40 pixels above point 31, yet the run must rise by
  // those 40 pixels. The shift is therefore measured from the picked point and not from the travel
  // between press and release.
  f.Chart2MouseDown(1, false, q.x() + 30, q.y() - 40);
  f.Chart2MouseUp(1, true, q.x(), q.y() - 40);
  EXPECT_NEAR(t->Punto(30).Alt_GPS, alt30 + (y1 - y0), 0.01);
  EXPECT_NEAR(t->Punto(31).Alt_GPS, alt31 + (y1 - y0), 0.01);
  // Guards the two checks above: with a rise near zero they would pass even if nothing had moved.
  EXPECT_GT(y1 - y0, 1.0);
  // The track climbs evenly from 0 to 1000 m over 60 steps, so point 29 stands at 483.33 m.
  EXPECT_NEAR(t->Punto(29).Alt_GPS, 1000.0 * 29 / 60, 0.01) << "others untouched";

  // Closing edit mode ends it (tools off, picks gone, editing offered again).
  f.Tancarmodeedicio1Click();
  EXPECT_FALSE(f.Modo_Edicion);
  EXPECT_FALSE(f.Herramientas_Edicion);
  EXPECT_TRUE(f.Punts_Shift.empty());
  EXPECT_TRUE(f.Editarpunts->isEnabled());
  EXPECT_FALSE(f.Tancarmodeedicio1->isEnabled());
}

TEST_F(GraficasZoom, TheEditingLimitByDistanceIs13UnitsAndShiftOnPointZeroPicksNothing) {
  Rojo(1000, 0, 200);  // 19.9 km
  TFrame_Graficas_2005& f = Mostrado();
  f.SpeedButtonXDistanciaClick();
  Pinta(f);
  f.EditarpuntsClick();
  EXPECT_FALSE(f.Herramientas_Edicion);
  // From 3 to 15.9 is 12.9 units, inside the limit. From 3 to 16 is exactly 13 and already too
  // wide, so the limit itself is excluded.
  f.Grafico().Zoom(3, 15.9);
  f.Chart2Zoom();
  EXPECT_TRUE(f.Herramientas_Edicion);
  f.Grafico().Zoom(3, 16);
  f.Chart2Zoom();
  EXPECT_FALSE(f.Herramientas_Edicion);
  // The axis runs from -1 to 1, which puts point 0 in the middle of the chart where it can be
  // clicked.
  Zoom_En(f, 0, 2);
  ASSERT_TRUE(f.Herramientas_Edicion);
  const QPoint p0 = Pixel(f, 0);
  f.Chart2MouseDown(1, true, p0.x(), p0.y());
  // Index 0 is not accepted as the start of a run, so the start keeps its empty value of -1.
  EXPECT_EQ(f.Punto_Edit_Inicio, -1);
  EXPECT_TRUE(f.Punts_Shift.empty());
}

TEST_F(GraficasZoom, TheChartIsSavedAsPngAndSvgAndPrintedToPdf) {
  Rojo();
  TFrame_Graficas_2005& f = Mostrado();
  const QImage pantalla = Pinta(f);
  // A pixel of the red curve near point 30.
  QPoint p(-1, -1);
  for (int dy = -3; dy <= 3 && p.x() < 0; ++dy)
    for (int dx = -3; dx <= 3 && p.x() < 0; ++dx) {
      // Both loops stop at the first pixel of exact red, and p stays at -1 if there is none. The
      // same pixel is then looked up in each picture of the chart's size.
      const QPoint q = Pixel(f, 30) + QPoint(dx, dy);
      if (pantalla.pixel(q) == qRgb(255, 0, 0)) p = q;
    }
  ASSERT_GE(p.x(), 0) << "the curve is red on screen";
  test::Temp_Dir dir;
  std::string error;
  ASSERT_TRUE(f.Guarda_Imagen(dir.File("g.png").c_str(), error)) << error;
  QImage png(QString::fromStdString(dir.File("g.png")));
  ASSERT_EQ(png.size(), f.Chart2->size());
  // The mask drops the alpha byte, which may differ between a grabbed picture and a loaded file
  // without any visible change.
  EXPECT_EQ(png.pixel(p) & 0xFFFFFF, pantalla.pixel(p) & 0xFFFFFF);
  EXPECT_EQ(Rojos(png), Rojos(pantalla));
  // The folder "nada" does not exist, so saving has to report failure.
  EXPECT_FALSE(f.Guarda_Imagen(dir.File("nada/g.png").c_str(), error));
#ifdef SENDERIX_SVG
  ASSERT_TRUE(f.Guarda_SVG(dir.File("g.svg").c_str(), error)) << error;
  QSvgRenderer svg(QString::fromStdString(dir.File("g.svg")));
  ASSERT_TRUE(svg.isValid());
  QImage vector(f.Chart2->size(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and stray ones could pass for the curve.
  vector.fill(Qt::white);
  {
    // The inner block ends the painter before the picture is read.
    QPainter pintor(&vector);
    svg.render(&pintor);
  }
  EXPECT_TRUE(Rojizo(vector, p)) << "the curve in the SVG";
  // The shell's "command -v" gives 0 when the tool is installed; without it this second reading of
  // the SVG is left out and the test still passes.
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
    // At the chart's pixel size (rsvg takes the SVG's size at 90 dpi otherwise).
    const std::string orden = "rsvg-convert -w " + std::to_string(f.Chart2->width()) + " -h " +
                              std::to_string(f.Chart2->height()) + " -o '" + dir.File("rsvg.png") + "' '" +
                              dir.File("g.svg") + "'";
    ASSERT_EQ(std::system(orden.c_str()), 0);
    QImage otro(QString::fromStdString(dir.File("rsvg.png")));
    ASSERT_EQ(otro.size(), f.Chart2->size());
    EXPECT_TRUE(Rojizo(otro, p)) << "rsvg reads the curve where the screen has it";
  }
#endif
  // Printing: the chart fills the page's width, curve included.
  QImage pagina(1240, 1754, QImage::Format_RGB32);
  pagina.fill(Qt::white);
  ASSERT_TRUE(f.Imprime(pagina));
  if (const char* d = std::getenv("SENDERIX_IDC_PNG")) pagina.save(QString(d) + "/frame_pagina.png");
  EXPECT_GT(Rojos(pagina), Rojos(pantalla)) << "scaled up";
  int derecha = 0;
  // Finds the rightmost pixel that is not white in the top 800 rows. The inner loop starts at the
  // best column so far, so the value can grow but not shrink.
  for (int y = 0; y < 800; ++y)
    for (int x = derecha; x < 1240; ++x)
      if (pagina.pixel(x, y) != qRgb(255, 255, 255)) derecha = x;
  EXPECT_GT(derecha, 1150) << "fitted to the page's width";
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(QString::fromStdString(dir.File("g.pdf")));
  ASSERT_TRUE(f.Imprime(pdf));
  std::ifstream in(dir.File("g.pdf"), std::ios::binary);
  std::string cabecera(4, '\0');
  // If the file is missing or shorter, the zero bytes put there beforehand remain and the
  // comparison fails.
  in.read(cabecera.data(), 4);
  EXPECT_EQ(cabecera, "%PDF");
  if (std::system("command -v pdftoppm >/dev/null 2>&1") == 0) {
    // With -singlefile pdftoppm adds no page number and appends the extension itself, so the
    // output name "pdf" becomes pdf.png.
    const std::string orden = "pdftoppm -r 150 -png -singlefile '" + dir.File("g.pdf") + "' '" + dir.File("pdf") + "'";
    ASSERT_EQ(std::system(orden.c_str()), 0);
    const QImage impreso(QString::fromStdString(dir.File("pdf.png")));
    if (const char* d = std::getenv("SENDERIX_IDC_PNG")) impreso.save(QString(d) + "/frame_pdf.png");
    // The thin curve comes back smoothed: reddish pixels along it.
    int rojizos = 0;
    for (int y = 0; y < impreso.height(); ++y)
      for (int x = 0; x < impreso.width(); ++x) {
        const QRgb c = impreso.pixel(x, y);
        // Looser than Rojizo, because a thin line may be mostly blended away: one quarter red over
        // white, (255, 191, 191), still counts with a difference of 64.
        if (qRed(c) > 120 && qRed(c) - qGreen(c) > 50 && qRed(c) - qBlue(c) > 50) ++rojizos;
      }
    EXPECT_GT(rojizos, 300) << "the curve on the PDF page";
  }
}

TEST_F(GraficasZoom, TheMetafileCommandWritesSvgUnderTheTypedName) {
  Rojo();
  TFrame_Graficas_2005& f = Mostrado();
  test::Temp_Dir dir;
  // Stands in for the user: message boxes get their default answer and the file dialog is accepted
  // with whatever name the test has put in fichero, which changes between the two commands.
  struct Dialogo : plat::Dialog_Handler {
    std::string fichero;
    int Message_Box(const std::string&, const std::string&, unsigned f) override { return plat::Default_Answer(f); }
    void Busy_Cursor(bool) override {}
    void Wait_Show(const std::string&, bool) override {}
    void Wait_Update(int, const std::string&) override {}
    void Wait_Hide() override {}
    bool Wait_Cancelled() override { return false; }
    bool File_Dialog(const plat::File_Dialog_Request&, plat::File_Dialog_Result& r) override {
      r.files = {fichero};
      return true;
    }
  };
  auto d = std::make_shared<Dialogo>();
  d->fichero = dir.File("grafica.wmf");
  // The handler is shared by the whole program, so the former one is kept and put back before the
  // checks.
  auto anterior = plat::Set_Dialog_Handler(d);
  f.ExportMetafileClick();
  d->fichero = dir.File("grafica.png");
  f.Guardarimagencomo1Click();
  plat::Set_Dialog_Handler(anterior);
  // The typed .wmf name must not be created in either build; the .svg in its place is expected
  // where SVG support is built in.
  EXPECT_FALSE(std::filesystem::exists(dir.File("grafica.wmf")));
#ifdef SENDERIX_SVG
  EXPECT_TRUE(std::filesystem::exists(dir.File("grafica.svg")));
#endif
  // A file that is missing or unreadable loads as an empty image, so comparing the size also
  // proves that the PNG was written.
  EXPECT_EQ(QImage(QString::fromStdString(dir.File("grafica.png"))).size(), f.Chart2->size());
}

TEST_F(GraficasZoom, TheExportForThe3DViewHasNoPlayCursorAndTheScreenKeepsItsGradient) {
  Rojo();
  // Colours keep red in the low byte, so 0x00FFFF is yellow and 0x0000FF is red. Both differ
  // clearly from the white expected in the exported picture.
  config->Gradient.Set_Valor(true);
  config->Background.Set_Valor(0x00FFFF);
  config->Background2.Set_Valor(0x0000FF);
  TFrame_Graficas_2005& f = Mostrado();
  EXPECT_EQ(f.X_Cursor_Imagen(), 0) << "before any export";
  TTempsUTC h = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 30, 0);
  f.Pon_Hora_Play(h);
  Pinta(f);
  // The cursor must have been drawn on screen first, otherwise its absence from the exported
  // picture would prove nothing.
  ASSERT_TRUE(f.Hay_Triangulo);
  TDibIG dib;
  f.Exporta_Imagen(512, 256, dib);
  ASSERT_EQ(dib.Ancho(), 512);
  ASSERT_EQ(dib.Alto(), 256);
  EXPECT_EQ(dib.Bits_Por_Pixel(), 24);
  EXPECT_EQ(f.Ancho_Imagen, 512);
  EXPECT_EQ(f.Alto_Imagen, 256);
  EXPECT_GT(f.Inicio_Eje_X, 0);
  EXPECT_GT(f.Fin_Eje_X, 0);
  // The left margin and the plot together stay under 512, which leaves some room at the right of
  // the picture.
  EXPECT_LT(f.Ancho_Grafica, 512 - f.Inicio_Eje_X);
  // No green triangle, white background, the red curve.
  int verdes = 0, rojos = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x) {
      const TColorIG c = dib.Get_Pixel(x, y);
      if (c.valor == 0x00FF00) ++verdes;
      if (c.valor == 0x0000FF) ++rojos;
    }
  EXPECT_EQ(verdes, 0) << "no play cursor in the picture";
  EXPECT_GT(rojos, 100);
  EXPECT_EQ(dib.Get_Pixel(2, 2).valor, 0xFFFFFFu) << "white for the 3D view";
  EXPECT_TRUE(f.Pintar_Cursor_Play) << "the cursor returns on screen";
  // Read before the next paint, so the export itself must have put the colours back, not a later
  // redraw.
  EXPECT_EQ(f.Grafico().Degradado_Fin.valor, 0x0000FFu) << "the gradient is back at once";
  EXPECT_EQ(f.Grafico().Color_Fondo.valor, 0x00FFFFu);
  const QImage pantalla = Pinta(f);
  EXPECT_TRUE(f.Hay_Triangulo);
  EXPECT_TRUE(qRed(pantalla.pixel(2, 2)) > 200 && qBlue(pantalla.pixel(2, 2)) < 100) << "the screen keeps its colours";
  // The cursor's column in the picture: halfway along its plot.
  EXPECT_NEAR(f.X_Cursor_Imagen(), f.Inicio_Eje_X + f.Ancho_Grafica * 0.5, 2.0);
}

}  // namespace
