// The polar editor offscreen: grid and chart editing of a polar, clicks at
// positions from the chart's own mapping, the save question on closing, the
// track overlay and a picture of the chart.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <string>
#include <vector>

#include "Elemento_io.h"
#include "Plat_dialogs.h"
#include "Polar.h"
#include "Test_util.h"
#include "Unit_form_edit_polar.h"
#include "Vol_gps.h"

namespace {

// Opens the polar editor on a polar held by the fixture and edits it through the grid, the chart
// and the closing question. Chart actions take two steps: a synthetic mouse event sets the
// position, then the menu handler is called directly. The form works on the fixture's polar
// itself, so the tests read results from that polar as well as from the chart series. Message
// boxes go to a callback that records the text and returns the answer set beforehand, which it
// finds through a global pointer valid only during a test.
struct TMensajes {
  std::vector<std::string> textos;
  int respuesta = plat::IDNO;
};
TMensajes* mensajes = nullptr;

// The form holds on to the polar it is given, so polar_ lives in the fixture and outlasts the form
// each test creates. Its file lies in the temporary directory, where the save test writes it.
class EditPolar : public ::testing::Test {
 protected:
  void SetUp() override {
    mensajes = &m_;
    TElementoIO::Global().Pon_Callback(
        [](void*, const char* texto, const char*, unsigned) {
          mensajes->textos.emplace_back(texto);
          return mensajes->respuesta;
        },
        nullptr);
    polar_.Fichero.Asigna(dir_.File("p.pol").c_str());
  }
  void TearDown() override {
    TElementoIO::Global().Pon_Callback(nullptr, nullptr);
    mensajes = nullptr;
  }
  void Puntos(std::initializer_list<std::pair<double, double>> puntos) {
    polar_.Puntos.Vacia();
    // The pairs are speed then sink, while TPuntPolar takes sink first, so the two are swapped
    // here.
    for (auto [v, s] : puntos) polar_.Puntos.Inserta(TPuntPolar{s, v, true});
    polar_.Ajusta_Formula();
    // Filling the polar is not an edit: with the mark cleared, Esta_Modificado tells only what the
    // editor did.
    polar_.Desmarca_Modificado();
  }
  // Presses the right button at a value as the chart maps it.
  static void Pulsa(TForm_Edit_Polar& f, double v, double s) {
    // The pixel comes from the chart's own mapping, so the tests do not depend on its size or axis
    // range. The press sets the position that AfegirPuntClick and EliminarpuntClick then use.
    const QPointF p = f.Chart1->A_Pixel(v, s);
    QMouseEvent e(QEvent::MouseButtonPress, p, f.Chart1->mapToGlobal(p), Qt::RightButton, Qt::RightButton,
                  Qt::NoModifier);
    QApplication::sendEvent(f.Chart1, &e);
  }
  static void Mueve(TForm_Edit_Polar& f, double v, double s) {
    const QPointF p = f.Chart1->A_Pixel(v, s);
    // No button is held: this is plain hovering, which decides what Sobre_Punto returns.
    QMouseEvent e(QEvent::MouseMove, p, f.Chart1->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.Chart1, &e);
  }
  std::vector<double> Velocidades() const {
    std::vector<double> r;
    for (int i = 0; i < polar_.Puntos.Num_Elems(); ++i) r.push_back(polar_.Puntos.Elem_Const(i).Velocidad);
    return r;
  }

  test::Temp_Dir dir_;
  TPolar polar_;
  TMensajes m_;
};

TEST_F(EditPolar, CurveNeedsThreePointsAndStartsAtFourFifthsOfTheFirstSpeed) {
  Puntos({{30, 1.2}, {50, 1.6}});
  TForm_Edit_Polar f(polar_);
  f.show();
  EXPECT_EQ(f.Chart1->Serie_Marcas.size(), 2u);
  // With two points the marks are drawn but there is no curve; the third point, added below,
  // brings it.
  EXPECT_TRUE(f.Chart1->Serie_Polar.empty());
  EXPECT_EQ(f.StringGridPuntos->rowCount(), 2);
  EXPECT_EQ(f.StringGridPuntos->item(0, 1)->text(), "30.0");
  EXPECT_EQ(f.StringGridPuntos->item(1, 2)->text(), "1.60");

  Pulsa(f, 40, 1.1);
  f.AfegirPuntClick();
  ASSERT_EQ(polar_.Puntos.Num_Elems(), 3);
  // The value goes to a pixel and back, so it is compared with a tolerance.
  EXPECT_NEAR(polar_.Puntos.Elem(1).Velocidad, 40, 0.2);
  EXPECT_NEAR(polar_.Puntos.Elem(1).Hundimiento, 1.1, 0.02);
  EXPECT_TRUE(polar_.Esta_Modificado());
  ASSERT_TRUE(polar_.Formula);
  const auto& curva = f.Chart1->Serie_Polar;
  ASSERT_FALSE(curva.empty());
  // From 0.8 x 30 = 24 in steps of 0.1, the first value left out, up to 50.
  EXPECT_NEAR(curva.front().x(), 24.1, 1e-9);
  EXPECT_NEAR(curva.back().x(), 50.0, 1e-9);
  // From 24.1 to 50.0 in steps of 0.1: 25.9 / 0.1 + 1 = 260 values.
  EXPECT_EQ(curva.size(), 260u);
  EXPECT_DOUBLE_EQ(curva[10].y(), polar_.Formula->Valor(curva[10].x()));
  EXPECT_EQ(f.StringGridPuntos->rowCount(), 3);
  // The polar was changed, so closing asks about saving; No closes it without a real box.
  m_.respuesta = plat::IDNO;
  f.reject();
}

TEST_F(EditPolar, ChartInsertsBeforeTheFirstFasterPointElseAppends) {
  struct Caso {
    double v, s;
    // 45 goes in before 60 and 25 before 30. No point is faster than 70, so it goes to the end.
    std::vector<double> esperado;
  } casos[] = {{45, 1.3, {30, 40, 45, 60}}, {25, 1.0, {25, 30, 40, 60}}, {70, 2.2, {30, 40, 60, 70}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.v);
    // Refilled for each case, because the form changed the shared polar in the case before.
    Puntos({{30, 1.0}, {40, 1.1}, {60, 2.0}});
    TForm_Edit_Polar f(polar_);
    f.show();
    Pulsa(f, c.v, c.s);
    f.AfegirPuntClick();
    const std::vector<double> v = Velocidades();
    ASSERT_EQ(v.size(), c.esperado.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.esperado[i], 0.2);
    m_.respuesta = plat::IDNO;
    f.reject();
  }
}

TEST_F(EditPolar, ChartDeletesThePointThatRoundsAlike) {
  struct Caso {
    double v;
    // The press below is at 35.8, which rounds to 36. The point at 35.6 also rounds to 36 and is
    // deleted; 35.4 rounds to 35 and stays, though it is almost as near.
    bool borrado;
  } casos[] = {{35.6, true}, {35.4, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.v);
    Puntos({{25, 1.8}, {c.v, 0.9}, {60, 2.4}});
    TForm_Edit_Polar f(polar_);
    f.show();
    Mueve(f, c.v, 0.9);
    EXPECT_TRUE(f.Sobre_Punto());
    // The menu follows the hover state: over a point only deleting is offered, elsewhere only
    // adding.
    f.PaintBoxGraficasContextPopup();
    EXPECT_FALSE(f.AfegirPunt->isEnabled());
    EXPECT_TRUE(f.Eliminarpunt->isEnabled());
    Pulsa(f, 35.8, 1.2);
    f.EliminarpuntClick();
    EXPECT_EQ(polar_.Puntos.Num_Elems(), c.borrado ? 2 : 3);
    EXPECT_EQ(polar_.Esta_Modificado(), c.borrado);
    EXPECT_EQ(f.Chart1->Serie_Marcas.size(), c.borrado ? 2u : 3u);
    Mueve(f, 45, 0.5);
    EXPECT_FALSE(f.Sobre_Punto());
    f.PaintBoxGraficasContextPopup();
    EXPECT_TRUE(f.AfegirPunt->isEnabled());
    EXPECT_FALSE(f.Eliminarpunt->isEnabled());
    m_.respuesta = plat::IDNO;
    f.reject();
  }

  // Two points are the least: the chart refuses with a box.
  Puntos({{30, 1.0}, {40, 1.1}});
  TForm_Edit_Polar f(polar_);
  f.show();
  Pulsa(f, 30, 1.0);
  // Leaves only the refusal to be counted below.
  m_.textos.clear();
  f.EliminarpuntClick();
  ASSERT_EQ(m_.textos.size(), 1u);
  EXPECT_EQ(m_.textos[0], "The polar graph has to have minimum two values!");
  EXPECT_EQ(polar_.Puntos.Num_Elems(), 2);
}

TEST_F(EditPolar, GridRowBecomesAPointOnceBothCellsAreTyped) {
  Puntos({{30, 1.0}, {40, 1.1}, {60, 2.0}});
  TForm_Edit_Polar f(polar_);
  f.show();
  // Adds an empty row numbered 4 and puts the cursor in its speed cell. The polar gets no point
  // yet.
  f.BotAnyadirPuntoClick();
  ASSERT_EQ(f.StringGridPuntos->rowCount(), 4);
  EXPECT_EQ(f.StringGridPuntos->item(3, 0)->text(), "4");
  EXPECT_EQ(f.StringGridPuntos->currentRow(), 3);
  EXPECT_EQ(f.StringGridPuntos->currentColumn(), 1);
  f.StringGridPuntos->item(3, 1)->setText("70.5");
  // Speed alone is not enough; the point appears once the sink cell is filled too.
  EXPECT_EQ(polar_.Puntos.Num_Elems(), 3);
  f.StringGridPuntos->item(3, 2)->setText("2,75");  // a comma ends the number
  ASSERT_EQ(polar_.Puntos.Num_Elems(), 4);
  EXPECT_DOUBLE_EQ(polar_.Puntos.Elem(3).Velocidad, 70.5);
  EXPECT_DOUBLE_EQ(polar_.Puntos.Elem(3).Hundimiento, 2.0);
  EXPECT_TRUE(polar_.Puntos.Elem(3).Marca);
  // Row 0 already has its point, so the edit changes that point and the count of marks stays at 4.
  f.StringGridPuntos->item(0, 2)->setText("abc");  // not a number: 0
  EXPECT_DOUBLE_EQ(polar_.Puntos.Elem(0).Hundimiento, 0.0);
  EXPECT_EQ(f.Chart1->Serie_Marcas.size(), 4u);
  m_.respuesta = plat::IDNO;
  f.reject();
}

TEST_F(EditPolar, ClosingAfterADeletionAsksToSave) {
  Puntos({{30, 1.0}, {40, 1.1}, {60, 2.0}});
  TForm_Edit_Polar f(polar_);
  f.show();
  // Unchanged: no question.
  f.reject();
  EXPECT_TRUE(m_.textos.empty());
  EXPECT_FALSE(f.isVisible());

  f.show();
  // Row 1 is the point at 40, so 30 and 60 remain.
  f.StringGridPuntos->setCurrentCell(1, 1);
  f.BotEliminarPuntoClick();
  EXPECT_EQ(Velocidades(), (std::vector<double>{30, 60}));
  // Two points are too few for a curve, so the old one must go.
  EXPECT_TRUE(f.Chart1->Serie_Polar.empty());
  // The same form is closed twice: Cancel must keep it open with the change still unsaved, so that
  // the second reject asks again.
  m_.respuesta = plat::IDCANCEL;
  f.reject();
  ASSERT_EQ(m_.textos.size(), 1u);
  EXPECT_TRUE(f.isVisible());  // cancelled: stays open
  m_.respuesta = plat::IDYES;
  f.reject();
  EXPECT_EQ(m_.textos.size(), 2u);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(polar_.Esta_Modificado());
  // Saved with the two points it has.
  TPolar leido;
  DString error;
  // Reading the file into a separate polar shows that Yes really wrote it, not just that the mark
  // was cleared.
  ASSERT_TRUE(leido.Abre(polar_.Fichero.Texto(), error, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Puntos.Num_Elems(), 2);
}

TEST_F(EditPolar, TrackOverlayShowsOnlyDescendingPointsAndDraws) {
  Puntos({{25, 1.5}, {32, 1.1}, {45, 1.4}, {60, 2.4}});
  TVolGPS track(nullptr);
  const struct {
    // Speeds are in m/s and the chart shows km/h: 10 x 3.6 = 36 and 15 x 3.6 = 54. A negative
    // vario is a descent and is drawn as positive sink, -1.2 as 1.2.
    float vel, vario;
  } pts[] = {{10, -1.2f}, {11, 0.8f}, {12.5f, -1.6f}, {9, 0.0f}, {15, -2.0f}};
  for (const auto& q : pts) {
    auto* p = new TPuntVol(nullptr);
    p->Velocidad = q.vel;
    p->Vario = q.vario;
    track.Inserta_Punto(p, -1, false);
  }
  TForm_Edit_Polar f(polar_);
  // The hook supplies the track, so the button opens no file dialog. Nothing is overlaid before
  // the click.
  f.Elige_Track = [&] { return &track; };
  f.show();
  EXPECT_TRUE(f.Chart1->Serie_Track.empty());
  f.BotOpenTrackClick();
  EXPECT_EQ(f.Track(), &track);
  // Of the five points, 0.8 climbs and 0.0 is level; both are left out, and the third one kept is
  // the point at 15 m/s.
  ASSERT_EQ(f.Chart1->Serie_Track.size(), 3u);
  EXPECT_NEAR(f.Chart1->Serie_Track[0].x(), 36.0, 1e-4);
  EXPECT_NEAR(f.Chart1->Serie_Track[0].y(), 1.2, 1e-6);
  EXPECT_NEAR(f.Chart1->Serie_Track[2].x(), 54.0, 1e-4);

  // The picture: navy curve, yellow marks, red track points where they belong.
  QImage img = f.Chart1->grab().toImage();
  img.save(QString::fromStdString(dir_.File("polar.png")));
  // Looks for a colour in the 7 x 7 pixels around a position, which allows for rounding and for
  // smoothed line edges.
  auto color_cerca = [&](QPointF c, auto prueba) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (prueba(img.pixelColor(int(c.x()) + dx, int(c.y()) + dy))) return true;
    return false;
  };
  auto amarillo = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; };
  auto rojo = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  // Blue has an upper bound as well, so that pure blue at 255 does not pass for navy.
  auto azul = [](QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() > 90 && c.blue() < 170; };
  for (const QPointF& p : f.Chart1->Serie_Marcas) EXPECT_TRUE(color_cerca(f.Chart1->A_Pixel(p.x(), p.y()), amarillo));
  for (const QPointF& p : f.Chart1->Serie_Track) EXPECT_TRUE(color_cerca(f.Chart1->A_Pixel(p.x(), p.y()), rojo));
  const QPointF medio = f.Chart1->Serie_Polar[f.Chart1->Serie_Polar.size() / 2];
  EXPECT_TRUE(color_cerca(f.Chart1->A_Pixel(medio.x(), medio.y()), azul));
  // The sink axis grows downwards.
  EXPECT_LT(f.Chart1->A_Pixel(40, 1.0).y(), f.Chart1->A_Pixel(40, 2.0).y());
  // The counter-check: the curve passes between sink 1.4 at 45 and 2.4 at 60, well away from 1.0
  // at 55, so no navy may be found there.
  EXPECT_FALSE(color_cerca(f.Chart1->A_Pixel(55, 1.0), azul));
  m_.respuesta = plat::IDNO;
  f.reject();
}

}  // namespace
