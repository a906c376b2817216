// The graph frame's marks, cursor lines, selection and context menu: route
// waypoints as marks (and their rebuild), the readout of a cursor line, a
// drag turned into the viewer's subtrack interval in both X modes (past the
// end, from left of the origin, a click), its shading on screen, the menu's
// enabling rules, play here, and saving and deleting the subtrack.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMenu>
#include <QMimeData>
#include <QComboBox>
#include <QImage>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Entorno_graficas.h"
#include "Plat_dialogs.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_pregunta_texto.h"
#include "Visor_senderix.h"

namespace {

using namespace graficas_test;

class ReceptorSeleccion : public TReceptorComandasGraficas {
 public:
  void Comanda_Grafica(int id, const void* datos, int) override {
    ids.push_back(id);
    if (id == 5599 && datos) horas.push_back(*static_cast<const TTempsUTC*>(datos));
  }
  std::vector<int> ids;
  std::vector<TTempsUTC> horas;
};

// Answers Yes/No boxes from a script and a save dialog with a fixed name.
struct RespuestasSeleccion : plat::Dialog_Handler {
  std::vector<int> respuestas;
  std::vector<std::string> preguntas;
  std::string fichero;
  int Message_Box(const std::string& text, const std::string&, unsigned flags) override {
    preguntas.push_back(text);
    if (respuestas.empty()) return plat::Default_Answer(flags);
    const int r = respuestas.front();
    respuestas.erase(respuestas.begin());
    return r;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  bool File_Dialog(const plat::File_Dialog_Request& q, plat::File_Dialog_Result& r) override {
    propuesto = q.file_name;
    if (fichero.empty()) return false;
    r.files = {fichero};
    return true;
  }
  std::string propuesto;
};

DString g_nombre_marca;
bool Responde_Nombre(const char*, const char*, DString& texto) {
  texto = g_nombre_marca;
  return true;
}

class GraficasSeleccion : public FrameGraficas {
 protected:
  void SetUp() override {
    FrameGraficas::SetUp();
    config->Draw_LandAltitude_Graph.Set_Valor(false);
    config->IgnorarDia.Set_Valor(0);
    respuestas = std::make_shared<RespuestasSeleccion>();
    anterior_ = plat::Set_Dialog_Handler(respuestas);
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(anterior_);
    Pon_Pregunta_Texto(nullptr);
    FrameGraficas::TearDown();
  }
  TFrame_Graficas_2005& Mostrado(TVolGPS* uno = nullptr) {
    TFrame_Graficas_2005& f = Frame();
    f.show();
    f.Activate(uno, &visor, &receptor, 1, nullptr, nullptr);
    Pinta(f);
    return f;
  }
  QImage Pinta(TFrame_Graficas_2005& f) {
    QApplication::processEvents();
    f.Chart2->repaint();
    return f.Chart2->grab().toImage();
  }
  int Px(TFrame_Graficas_2005& f, int holder, int i) {
    TSerieGrafico& s = *f.Vols_Series[holder]->Series[0];
    return f.Grafico().Punto_a_Pixel(s, s.X[i], s.Y[i]).x;
  }
  // A route of waypoints at these coordinates, each with that radius.
  void Ruta(const std::vector<TPuntoCoord>& puntos, float radio) {
    auto* r = new TRuta(&visor.Rutas);
    for (size_t i = 0; i < puntos.size(); ++i) {
      TBaliza* b = r->Anyade_Baliza(puntos[i], ("W" + std::to_string(i)).c_str());
      b->Radio = radio;
    }
    visor.Rutas.Anyade_Ruta(r, -1);
  }
  ReceptorSeleccion receptor;
  std::shared_ptr<RespuestasSeleccion> respuestas;

 private:
  std::shared_ptr<plat::Dialog_Handler> anterior_;
};

TEST_F(GraficasSeleccion, RouteWaypointsBecomeMarksAtTheirNearestPointAndAreRebuiltAfterTheXSwitch) {
  TVolGPS* t = Track();
  // Near points 20 and 40 (100 m apart), and one 5 km off the track.
  Ruta({En_Metros(2010, 30), En_Metros(3990, -20), En_Metros(3000, 5000)}, 200);
  TFrame_Graficas_2005& f = Mostrado();
  ASSERT_EQ(f.Marks.size(), 3u);
  const char* nombres[] = {"Wpt1", "Wpt2", "Wpt3"};
  const int puntos[] = {20, 40};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(f.Marks[i].Nombre.Texto(), nombres[i]);
    EXPECT_EQ(f.Marks[i].Ancho_Texto, 28);
    EXPECT_EQ(f.Marks[i].Alto, 50);
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(f.Marks[i].X, f.Valor_X_Punto(*t, puntos[i])) << i;
    EXPECT_NEAR(f.Marks[i].Y, 1000.0 * puntos[i] / 60, 0.01) << i;
  }
  EXPECT_EQ(f.Marks[2].X, 0) << "no point within its radius";
  EXPECT_EQ(f.Marks[2].Y, 0);
  // On screen: the red flag above the plot at the mark's column, its line below.
  QImage imagen = Pinta(f);
  if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) imagen.save(QString(dir) + "/frame_marcas.png");
  const int x = Px(f, 0, 20), top = f.Grafico().Izquierdo.Pixel_Inicio;
  EXPECT_EQ(imagen.pixel(x, top - 3), qRgb(255, 0, 0)) << "the flag";
  EXPECT_EQ(imagen.pixel(x, (top + f.Grafico().Izquierdo.Pixel_Fin) / 2 + 20), qRgb(0, 0, 0)) << "the line";

  // A named mark, then the X switch: only the waypoint marks come back.
  g_nombre_marca = "Cumbre";
  Pon_Pregunta_Texto(Responde_Nombre);
  f.Punto_Popup = TPointIG(Px(f, 0, 30), 100);
  f.NombrarPuntoAqu1Click();
  ASSERT_EQ(f.Marks.size(), 4u);
  EXPECT_STREQ(f.Marks[3].Nombre.Texto(), "Cumbre");
  EXPECT_NEAR(f.Marks[3].X, f.Valor_X_Punto(*t, 30), 5.0 / 86400);
  f.SpeedButtonXDistanciaClick();
  ASSERT_EQ(f.Marks.size(), 3u);
  EXPECT_STREQ(f.Marks[2].Nombre.Texto(), "Wpt3");
  EXPECT_NEAR(f.Marks[1].X, f.Vols_Series[0]->Series[0]->X[40], 1e-9) << "by distance: the point's distance";
  f.ListaPuntosClick();
  EXPECT_EQ(f.Marks.size(), 3u) << "the list item does nothing";
}

TEST_F(GraficasSeleccion, ACursorLineReadsTheTimeOfTheFirstPointAfterItOrTheDistance) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  // Between points 30 (12:30) and 31 (12:31).
  f.Punto_Popup = TPointIG((Px(f, 0, 30) + Px(f, 0, 31)) / 2, 120);
  f.InsertarEjeClick();
  ASSERT_EQ(f.Cursors.size(), 1u);
  EXPECT_TRUE(f.Eje_Insertado);
  EXPECT_EQ(f.Cursors[0].Color.valor, TColorIG::Azul().valor);
  const std::string lectura = f.Lectura_Cursor(f.Cursors[0]);
  EXPECT_EQ(lectura.rfind("Time:12:31:00 / ", 0), 0u) << lectura;
  const QImage imagen = Pinta(f);
  // The vertical line below its readout, in blue.
  EXPECT_EQ(imagen.pixel(f.Grafico().Punto_a_Pixel(*f.Series1, f.Cursors[0].X, 0).x, 165), qRgb(0, 0, 255));
  f.Campo_X = 14;
  EXPECT_EQ(f.Lectura_Cursor(f.Cursors[0]).rfind("Distance: ", 0), 0u);
  // "Eliminar eje" removes only the line under the mouse (width 2).
  f.Campo_X = 2;
  f.Cursors.push_back(TCreueta(f.Cursors[0].X, 10));
  f.Cursors[1].Ancho = 2;
  f.EliminarejesClick();
  EXPECT_EQ(f.Cursors.size(), 1u);
}

// The viewer's interval as two point indices of a track (-1 when no point has that time).
std::pair<int, int> Indices_Visor(TVisor_Senderix& v, TVolGPS* t) {
  int a = -1, b = -1;
  for (int i = 0; i < t->Num_Puntos(); ++i) {
    if (double(t->Punto(i).Hora.Segundos()) == v.Intervalo.Inicio) a = i;
    if (double(t->Punto(i).Hora.Segundos()) == v.Intervalo.Fin) b = i;
  }
  return {a, b};
}

TEST_F(GraficasSeleccion, ADragBecomesTheViewersSubtrackInBothModes) {
  TVolGPS* t = Track();
  TFrame_Graficas_2005& f = Mostrado(t);
  const TRectIG r = f.Grafico().Rect_Grafica();
  struct Caso {
    const char* nombre;
    bool distancia;
    int desde, hasta;  // point indices; -1 left of the plot, -2 a click on point 30
    int inicio, fin;
  };
  // By time the ends are the first points at or after the mouse; by distance
  // the first points within one unit of the ends (points are 0.1 apart).
  const Caso casos[] = {
      {"time, left to right", false, 10, 20, 10, 20},
      {"time, right to left", false, 40, 25, 25, 40},
      {"distance from left of the origin", true, -1, 35, 0, 25},
      {"time click", false, -2, -2, 30, 30},
  };
  for (const Caso& c : casos) {
    if (c.distancia != (f.Campo_X == 14)) {
      if (c.distancia)
        f.SpeedButtonXDistanciaClick();
      else
        f.SpeedButtonXTempsClick();
      Pinta(f);
    }
    TSerieGrafico& s = *f.Vols_Series[0]->Series[0];
    auto pixel = [&](int i) {
      if (i == -1) return r.left - 20;
      if (i == -2) return Px(f, 0, 30) - 1;
      // Just before the point by time; halfway past the previous one by distance.
      if (!c.distancia) return Px(f, 0, i) - 1;
      return int(std::lround(f.Grafico().Inferior.Valor_a_Pixel((s.X[i - 11] + s.X[i - 10]) / 2 + 1)));
    };
    visor.Borra_Intervalo();
    f.Redibuja_Seleccion(pixel(c.desde), pixel(c.hasta));
    const auto [a, b] = Indices_Visor(visor, t);
    EXPECT_EQ(a, c.inicio) << c.nombre;
    EXPECT_EQ(b, c.fin) << c.nombre;
    EXPECT_FALSE(visor.Intervalo.Por_Distancia) << c.nombre;
    EXPECT_EQ(f.Intervalo_Grafica.Por_Distancia, c.distancia ? 1 : 0) << c.nombre;
    if (c.desde == -2) {
      EXPECT_EQ(f.Intervalo_Grafica.Desde, -1) << "a click leaves the distances unset";
      EXPECT_EQ(f.Intervalo_Grafica.Hasta, -1);
    }
    ASSERT_NE(f.Serie_Seleccion, nullptr) << c.nombre;
  }
}

TEST_F(GraficasSeleccion, DraggingPastTheEndMovesToTheTrackThatReachesFurthestElseItsLastPoint) {
  TVolGPS* a = Track(1000, 0);
  TVolGPS* b = Track(800, 30);  // 12:30 to 13:30
  TFrame_Graficas_2005& f = Mostrado();
  ASSERT_EQ(f.Vols_Series.size(), 2u);
  f.Index_Vol_Actiu = 0;
  f.Vol_Actiu = a;
  // From 12:10 on the first track to 13:20, past its end.
  f.Redibuja_Seleccion(Px(f, 0, 10) - 1, Px(f, 1, 50) - 1);
  EXPECT_EQ(f.Index_Vol_Actiu, 1);
  EXPECT_EQ(f.Vol_Actiu, b);
  EXPECT_EQ(Indices_Visor(visor, b), std::make_pair(0, 50));
  // The furthest track itself: the end is its last point.
  const int fuera = f.Grafico().Rect_Grafica().right + 40;
  f.Redibuja_Seleccion(Px(f, 1, 20) - 1, fuera);
  EXPECT_EQ(f.Vol_Actiu, b);
  EXPECT_EQ(Indices_Visor(visor, b), std::make_pair(20, 60));
}

TEST_F(GraficasSeleccion, TheShadingIsNavyUnderTheCurveAndComesBackWithEveryRebuild) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  f.Repintate();
  EXPECT_EQ(f.Serie_Seleccion, nullptr) << "no subtrack, no shading";
  f.Redibuja_Seleccion(Px(f, 0, 20) - 1, Px(f, 0, 40) - 1);
  ASSERT_NE(f.Serie_Seleccion, nullptr);
  QImage imagen = Pinta(f);
  if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) imagen.save(QString(dir) + "/frame_seleccion.png");
  const int y = f.Grafico().Izquierdo.Pixel_Fin - 3;
  EXPECT_EQ(imagen.pixel(Px(f, 0, 30), y), qRgb(0, 0, 128)) << "inside the stretch";
  EXPECT_NE(imagen.pixel(Px(f, 0, 50), y), qRgb(0, 0, 128)) << "outside it";
  // Every rebuild draws it again from the viewer's interval.
  f.Repintate();
  ASSERT_NE(f.Serie_Seleccion, nullptr);
  EXPECT_EQ(f.Serie_Seleccion->Num_Puntos(), 21);
  imagen = Pinta(f);
  EXPECT_EQ(imagen.pixel(Px(f, 0, 30), y), qRgb(0, 0, 128));
  // A drag on the chart with the select tool does the same through the mouse.
  visor.Borra_Intervalo();
  f.Repintate();
  Pinta(f);
  f.Chart2MouseDown(1, false, Px(f, 0, 5) - 1, y - 20);
  f.Chart2MouseMove(1, false, Px(f, 0, 15) - 1, y - 20);
  f.Chart2MouseUp(1, false, Px(f, 0, 15) - 1, y - 20);
  EXPECT_EQ(Indices_Visor(visor, f.Vol_Actiu), std::make_pair(5, 15));
}

TEST_F(GraficasSeleccion, TheContextMenuEnablingRules) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  const TRectIG r = f.Grafico().Rect_Grafica();
  struct Caso {
    bool edicion, distancia, solapadas, ancho2;
    bool tancar, editar, play, insertar, eliminar, horizontal;
  };
  const Caso casos[] = {
      {false, false, false, false, false, true, true, true, false, true},
      {true, false, false, true, true, false, true, true, true, true},
      {false, true, false, false, false, true, false, true, false, false},
  };
  for (const Caso& c : casos) {
    f.Modo_Edicion = c.edicion;
    f.Campo_X = c.distancia ? 14 : 2;
    f.DesplaamentHoritzontal->setEnabled(true);
    f.Cursors.clear();
    if (c.ancho2) {
      f.Cursors.push_back(TCreueta(0.5, 10));
      f.Cursors[0].Ancho = 2;
    }
    ASSERT_TRUE(f.PaintBoxGraficasContextPopup((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(f.Tancarmodeedicio1->isEnabled(), c.tancar);
    EXPECT_EQ(f.Editarpunts->isEnabled(), c.editar);
    EXPECT_EQ(f.PlayAqui->isVisible(), c.play);
    EXPECT_EQ(f.InsertarEje->isEnabled(), c.insertar);
    EXPECT_EQ(f.Eliminarejes->isEnabled(), c.eliminar);
    EXPECT_EQ(f.DesplaamentHoritzontal->isEnabled(), c.horizontal);
    EXPECT_TRUE(f.GuardarSubtrackComo->isEnabled());
  }
  // "Insertar marca" stays hidden (marks come from the route), whatever its enabling.
  EXPECT_TRUE(f.PaintBoxGraficasContextPopup(2, 2));
  EXPECT_FALSE(f.NombrarPuntoAqu1->isVisible());
  f.Popup_Permitido = 0;
  EXPECT_FALSE(f.PaintBoxGraficasContextPopup(100, 100));
}

TEST_F(GraficasSeleccion, PlayHereSendsThePointsTimeAndPlaysFromTheLastPointPastTheEnd) {
  TVolGPS* t = Track();
  TFrame_Graficas_2005& f = Mostrado();
  f.Punto_Popup = TPointIG(Px(f, 0, 30), 100);
  f.PlayAquiClick();
  ASSERT_EQ(receptor.horas.size(), 1u);
  EXPECT_EQ(receptor.ids.back(), 5599);
  EXPECT_EQ(receptor.horas.back().Segundos(), t->Punto(30).Hora.Segundos());
  f.Punto_Popup = TPointIG(f.Grafico().Rect_Grafica().right + 30, 100);
  f.PlayAquiClick();
  EXPECT_EQ(receptor.horas.back().Segundos(), t->Punto(60).Hora.Segundos());
  int llamadas = 0;
  f.OnPlayAqui = [&](TFrame_Graficas_2005*) { ++llamadas; };
  f.PlayAquiClick();
  EXPECT_EQ(llamadas, 1);
  EXPECT_EQ(receptor.horas.size(), 2u) << "a hooked play-here sends nothing itself";
}

TEST_F(GraficasSeleccion, SaveProposesTheSubtrackEndingOnceAndDeleteAsksPerTrackInOrder) {
  EXPECT_EQ(TFrame_Graficas_2005::Nombre_Subtrack("/d/vuelo_subtrack.TRK"), "/d/vuelo_subtrack.TRK");
  EXPECT_EQ(TFrame_Graficas_2005::Nombre_Subtrack("/d/vuelo.igc"), "/d/vuelo_subtrack.TRK");
  EXPECT_EQ(TFrame_Graficas_2005::Nombre_Subtrack("/d.x/vuelo"), "/d.x/vuelo_subtrack.TRK");

  TVolGPS* a = Track(1000, 0);
  TVolGPS* b = Track(800, 0);
  TVolGPS* c = Track(600, 0);
  for (int i = 0; i < a->Num_Puntos(); ++i) {
    a->Posiciones_Punto(i).Pos_Pantalla[0] = 10 + i;
    a->Posiciones_Punto(i).Pos_Pantalla[1] = 50;
  }
  visor.Ultima_Posicion = TPointIG(20, 50);
  TFrame_Graficas_2005& f = Mostrado();
  f.Redibuja_Seleccion(Px(f, 0, 10) - 1, Px(f, 0, 20) - 1);
  ASSERT_EQ(Indices_Visor(visor, a), std::make_pair(10, 20));

  test::Temp_Dir dir;
  respuestas->fichero = dir.File("tramo.trk");
  f.GuardarSubtrackComoClick();
  // The dialog proposes the name without its extension: the ending once.
  EXPECT_EQ(std::filesystem::path(respuestas->propuesto).stem().string(), "vuelo0_subtrack");
  TVolGPS leido(nullptr);
  DString error;
  ASSERT_TRUE(leido.Abre(respuestas->fichero.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Num_Puntos(), 11);

  // Yes to the first, No to the second: the first loses the stretch, the rest keep it.
  respuestas->respuestas = {plat::IDYES, plat::IDNO};
  f.ComboBox_Grafiques->setCurrentIndex(0);
  f.EliminarSubtrackClick();
  ASSERT_EQ(respuestas->preguntas.size(), 2u);
  EXPECT_NE(respuestas->preguntas[0].find("vuelo0"), std::string::npos) << respuestas->preguntas[0];
  EXPECT_NE(respuestas->preguntas[1].find("vuelo1"), std::string::npos);
  EXPECT_EQ(a->Num_Puntos(), 50);
  EXPECT_EQ(b->Num_Puntos(), 61);
  EXPECT_EQ(c->Num_Puntos(), 61);
  EXPECT_EQ(receptor.ids.back(), 5598) << "the refresh goes to the receiver";
}

}  // namespace

// Every entry the graph's menu shows does something: the items with no
// operation behind them are hidden, the analysis of the stretch waits for a
// stretch, and the two copies put the chart's picture and its points on the
// clipboard (the points read back as the fixture's times and altitudes).
TEST_F(GraficasSeleccion, TheMenuOffersOnlyEntriesThatAct) {
  Track();
  TFrame_Graficas_2005& f = Mostrado();
  int analisis = 0;
  Ganchos_Graficas().Analisis_Tramo = [&analisis](QWidget*, TVisor_Senderix*) { ++analisis; };
  const TRectIG r = f.Grafico().Rect_Grafica();
  ASSERT_TRUE(f.PaintBoxGraficasContextPopup((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  for (QAction* a : {f.EliminarAntes, f.EliminarDespues, f.MenuGraficasPolar, f.MenuGraficasSubtrackGrafica})
    EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
  f.Traduce_Textos();
  EXPECT_FALSE(f.MenuGraficasPolar->isVisible()) << "a language change shows no dead entry again";
  for (QAction* a : f.PopupMenuGraficas->actions())
    if (a->isVisible() && !a->isSeparator())
      EXPECT_NE(a->text(), a->objectName()) << "an object name as caption: " << a->objectName().toStdString();
  // No stretch: nothing to analyse.
  EXPECT_FALSE(f.AnalisisTramo->isEnabled());
  visor.Intervalo.Por_Distancia = true;
  visor.Intervalo.Inicio = 100;
  visor.Intervalo.Fin = 500;
  ASSERT_TRUE(f.PaintBoxGraficasContextPopup((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_TRUE(f.AnalisisTramo->isEnabled());
  f.AnalisisTramo->trigger();
  EXPECT_EQ(analisis, 1);
  Ganchos_Graficas().Analisis_Tramo = nullptr;

  // The data: one curve, 61 rows, minute i at 1000 i / 60 metres.
  QApplication::clipboard()->setText("antes");
  f.CopiarDatosQOR->trigger();
  const QStringList lineas = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lineas.size(), 62) << QApplication::clipboard()->text().left(200).toStdString();
  QTime primera;
  for (int i = 0; i <= 60; ++i) {
    const QStringList campos = lineas[i + 1].split('\t');
    ASSERT_EQ(campos.size(), 2) << i;
    // The axis shows the time of day (with the date when it counts days).
    const QString texto = campos[0].size() > 8 ? campos[0].right(8) : campos[0];
    const QTime hora = QTime::fromString(texto, "hh:mm:ss");
    ASSERT_TRUE(hora.isValid()) << campos[0].toStdString();
    if (i == 0) primera = hora;
    EXPECT_EQ(primera.secsTo(hora), 60 * i) << "a point a minute: " << campos[0].toStdString();
    EXPECT_NEAR(campos[1].toDouble(), 1000.0 * i / 60, 0.01) << i;
  }
  // The picture: an image of the chart's size, and its SVG.
  QApplication::clipboard()->clear();
  f.CopiarMetafile->trigger();
  const QMimeData* m = QApplication::clipboard()->mimeData();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->hasImage());
  const QImage imagen = qvariant_cast<QImage>(m->imageData());
  EXPECT_EQ(imagen.size(), f.Chart2->size());
  EXPECT_TRUE(m->hasFormat("image/svg+xml"));
  if (const char* capturas = std::getenv("SENDERIX_CAPTURAS")) {
    f.PaintBoxGraficasContextPopup((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    f.PopupMenuGraficas->popup(f.Chart2->mapToGlobal(QPoint(200, 100)));
    QApplication::processEvents();
    f.PopupMenuGraficas->grab().save(QString::fromUtf8(capturas) + "/menu_grafica.png");
    f.PopupMenuGraficas->hide();
  }
}
