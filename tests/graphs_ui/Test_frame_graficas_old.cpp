// The older profile-graph frame, the graph window and the graph properties
// dialog: a real viewer with generated tracks, real mouse events on the paint
// box, the clipboard read back, the ini keys read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QPainter>
#include <QToolButton>
#ifdef SENDERIX_SVG
#include <QSvgRenderer>
#endif

#include <filesystem>
#include <memory>
#include <string>

#include "../graphs/Graficas_old_util.h"
#include "Entorno_graficas.h"
#include "Gestion_graficas_2.h"
#include "Gestion_graficas_barras.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Unit_form_graficas.h"
#include "Unit_form_propiedades_grafica.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_graficas_old.h"
#include "Visor_senderix.h"

namespace {

using graficas_test::FrameGraficas;
using mapa_test::En_Metros;

// sendEvent() delivers synchronously, so the widget's handler has finished when this returns and
// the caller can check the frame straight away. The y is fixed at 100 because these tests vary x
// alone. As in Qt, boton is the button that changed and botones the ones held after the change.
void Raton_Old(QWidget* w, QEvent::Type tipo, int x, Qt::MouseButton boton, Qt::MouseButtons botones) {
  const QPointF p(x, 100);
  QMouseEvent e(tipo, p, w->mapToGlobal(p), boton, botones, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A left drag from a to b over the paint box, with moves between.
void Arrastra_Old(QWidget* w, int a, int b) {
  Raton_Old(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  // A move changes no button, so it carries NoButton, with the left one still held. The integer
  // midpoint gives a drag from 100 to 400 a first move at 250, and a click from 200 to 202 one at
  // 201.
  Raton_Old(w, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
  Raton_Old(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
  // At a release the button no longer counts as held, so the last argument is NoButton.
  Raton_Old(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// Building a std::string from a null pointer is undefined, so null becomes the empty string.
std::string Texto_Std(const char* t) { return t ? t : ""; }

// Puts the older frame on top of the base fixture, which supplies the viewer, the configuration
// and the map drawing these tests read. Each test hands its own track or bars to the frame.
class FrameOld : public FrameGraficas {
 protected:
  // The base comes first because it supplies the config used here. The two keys are set before the
  // frame exists, and the frame is shown and the events processed before a test relies on x
  // positions in its paint box.
  void SetUp() override {
    FrameGraficas::SetUp();
    config->Autosize.Set_Valor(true);
    config->Estilo.Set_Valor(0);
    frame_old = std::make_unique<TFrame_Graficas_Old>();
    frame_old->resize(640, 300);
    frame_old->show();
    QApplication::processEvents();
  }
  // The tests give the frame the address of the base's viewer and tracks, so the frame has to go
  // before the base takes them down.
  void TearDown() override {
    frame_old.reset();
    FrameGraficas::TearDown();
  }
  // repaint() paints before it returns, whereas update() would only queue a paint; the image read
  // next is therefore current. Some tests drop the result and call this just to have the graph
  // painted before they convert between x and time.
  QImage Pantalla() {
    frame_old->PaintBoxGraficas->repaint();
    return frame_old->Imagen_Pantalla();
  }
  std::unique_ptr<TFrame_Graficas_Old> frame_old;
};

TEST_F(FrameOld, ADragBecomesTheViewersSubtrackAndAClickKeepsIt) {
  TVolGPS* t = Track();
  frame_old->Inicia_Grafica(t, &visor, false);
  QWidget* caja = frame_old->PaintBoxGraficas;
  Pantalla();
  TGraficasGPS2& g = *frame_old->Grafica;
  TTempsUTC t100, t400;
  // The expected times come from the graph's own conversion, so the checks hold whatever scale the
  // graph has chosen.
  g.Tiempo_en_X(100, t100);
  g.Tiempo_en_X(400, t400);
  // If both pixels gave the same time, the right-to-left drag below could not show that the ends
  // are put in order.
  ASSERT_LT(t100.Segundos(), t400.Segundos());

  Arrastra_Old(caja, 100, 400);
  EXPECT_FALSE(visor.Intervalo.Por_Distancia);
  // The interval holds seconds as doubles. Whole seconds of this size are exact in a double, so
  // plain equality is enough.
  EXPECT_EQ(visor.Intervalo.Inicio, double(t100.Segundos()));
  EXPECT_EQ(visor.Intervalo.Fin, double(t400.Segundos()));
  EXPECT_FALSE(frame_old->Arrastrando) << "the band goes at the release";

  // Right to left: the same stretch.
  visor.Intervalo = TIntervaloTracks{};
  // The interval was emptied just before, so values left by the first drag cannot satisfy the
  // checks. The press at 400 must end up as Fin and the release at 100 as Inicio.
  Arrastra_Old(caja, 400, 100);
  EXPECT_EQ(visor.Intervalo.Inicio, double(t100.Segundos()));
  EXPECT_EQ(visor.Intervalo.Fin, double(t400.Segundos()));

  // Two pixels apart is a click: the stretch stays; three pixels select.
  const TIntervaloTracks antes = visor.Intervalo;
  Arrastra_Old(caja, 200, 202);
  EXPECT_EQ(visor.Intervalo.Inicio, antes.Inicio);
  EXPECT_EQ(visor.Intervalo.Fin, antes.Fin);
  Arrastra_Old(caja, 200, 203);
  TTempsUTC t200;
  g.Tiempo_en_X(200, t200);
  EXPECT_EQ(visor.Intervalo.Inicio, double(t200.Segundos()));
  // Three pixels are a short stretch, but its two ends must still differ once it is turned into an
  // interval of the track.
  EXPECT_FALSE(Intervalo_Vacio(visor.Intervalo_Track()));
}

TEST_F(FrameOld, TheBandAndTheMarkerDrawOverTheGraphWithoutRenderingItAgain) {
  TVolGPS* t = Track();
  frame_old->Inicia_Grafica(t, &visor, false);
  QWidget* caja = frame_old->PaintBoxGraficas;
  const QImage limpia = Pantalla();
  const int renders = frame_old->Num_Renderizados;
  // At least one render must be on the counter by now; otherwise the equality at the end would
  // also hold for a counter that does not count.
  ASSERT_GE(renders, 1);

  // While dragging the band inverts the strip it covers.
  Raton_Old(caja, QEvent::MouseButtonPress, 150, Qt::LeftButton, Qt::LeftButton);
  // With no release yet, the band from 150 to 300 stays on screen: x 200 lies inside it and x 100
  // outside. Row 5 is near the top, where the background is white.
  Raton_Old(caja, QEvent::MouseMove, 300, Qt::NoButton, Qt::LeftButton);
  QImage banda = Pantalla();
  EXPECT_EQ(banda.pixel(200, 5), qRgb(0, 0, 0)) << "white under the band becomes black";
  EXPECT_EQ(banda.pixel(100, 5), limpia.pixel(100, 5));
  // Press and release at the same x make a distance of 0, which is a click, so the band is removed
  // and no stretch is chosen.
  Raton_Old(caja, QEvent::MouseButtonRelease, 150, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Pantalla().pixel(200, 5), limpia.pixel(200, 5)) << "a release where it began erases it";

  // A double click puts the marker at the time under the mouse.
  Raton_Old(caja, QEvent::MouseButtonPress, 250, Qt::LeftButton, Qt::LeftButton);
  // Qt reports the second press of a double click as MouseButtonDblClick instead of another press.
  Raton_Old(caja, QEvent::MouseButtonDblClick, 250, Qt::LeftButton, Qt::LeftButton);
  Raton_Old(caja, QEvent::MouseButtonRelease, 250, Qt::LeftButton, Qt::NoButton);
  TTempsUTC esperado;
  frame_old->Grafica->Tiempo_en_X(250, esperado);
  EXPECT_EQ(frame_old->Temps_Marca.Segundos(), esperado.Segundos());
  // The marker keeps a time, not a pixel. Converting 250 to a time and back may land on a
  // neighbouring pixel, so the column to examine is computed from the stored time.
  const int x = frame_old->Grafica->X_de_Tiempo(frame_old->Temps_Marca);
  const QImage marca = Pantalla();
  EXPECT_EQ(marca.pixel(x, 3), qRgb(0, 0, 0));
  // Rows 3 and 290 of a frame 300 high show that the marker runs over nearly the whole height.
  EXPECT_EQ(marca.pixel(x, 290), qRgb(0, 0, 0));
  // Three repaints have happened since the count was taken: with the band, without it, and with
  // the marker. All must reuse the picture rendered before.
  EXPECT_EQ(frame_old->Num_Renderizados, renders) << "band and marker alone render nothing";

  // A host's double-click action replaces the marker.
  int llamadas = 0;
  frame_old->Al_Doble_Click = [&](QObject*) { ++llamadas; };
  // The handler takes no coordinates, so the x of the press is set by hand. 400 is far from 250:
  // had the marker moved as well, its time would differ from esperado.
  frame_old->X_Pulsar = 400;
  frame_old->PaintBoxGraficasDblClick();
  EXPECT_EQ(llamadas, 1);
  EXPECT_EQ(frame_old->Temps_Marca.Segundos(), esperado.Segundos());
}

// While the band grows the map shows the same stretch of the viewer's tracks
// as a black rubber band over its picture, the previous one erased; the
// release takes it away, also after a click that selects nothing.
TEST_F(FrameOld, TheDragMarksItsStretchOnTheMapUntilTheRelease) {
  TVolGPS* t = Track();
  frame_old->Inicia_Grafica(t, &visor, false);
  QWidget* caja = frame_old->PaintBoxGraficas;
  Pantalla();
  TGraficasGPS2& g = *frame_old->Grafica;
  // x of the track's minute m (a point every 100 m eastwards).
  auto x = [&](int m) { return g.X_de_Tiempo(t->Punto(m).Hora); };
  // Gives the map colour at a distance east of the origin. Points lie 100 m and one minute apart,
  // so minute m is at 100 x m metres.
  auto mapa = [&](double metros) { return dc.Pixel(dc.Pixel_De(En_Metros(metros, 0))); };
  dc.Limpia();
  // The later checks tell the band from the background by black against white, so the cleared map
  // has to start white.
  ASSERT_EQ(mapa(600), TColorIG::Blanco());

  Raton_Old(caja, QEvent::MouseButtonPress, x(4), Qt::LeftButton, Qt::LeftButton);
  Raton_Old(caja, QEvent::MouseMove, x(8), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(dc.Hay_Dibujo_XOR());
  // Press at minute 4 and move to minute 8 cover 400 to 800 m: 650 is inside, 250 and 950 are on
  // either side.
  EXPECT_EQ(mapa(650), TColorIG::Negro()) << "inside minutes 4 to 8";
  EXPECT_EQ(mapa(250), TColorIG::Blanco());
  EXPECT_EQ(mapa(950), TColorIG::Blanco());

  // Back past the press: minutes 1 to 4, the earlier band gone.
  Raton_Old(caja, QEvent::MouseMove, x(1), Qt::NoButton, Qt::LeftButton);
  // The press stays the fixed end, so the band now covers 100 to 400 m. The white at 650 shows
  // that the earlier one was removed and not merely added to.
  EXPECT_EQ(mapa(250), TColorIG::Negro());
  EXPECT_EQ(mapa(650), TColorIG::Blanco());

  Raton_Old(caja, QEvent::MouseButtonRelease, x(1), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(dc.Hay_Dibujo_XOR());
  EXPECT_EQ(mapa(250), TColorIG::Blanco());
  TTempsUTC t1, t4;
  // A pixel stands for a small span of time, so the expected ends are read back through the pixels
  // used in the drag and not from the hours of the track's points.
  g.Tiempo_en_X(x(1), t1);
  g.Tiempo_en_X(x(4), t4);
  EXPECT_EQ(visor.Intervalo.Inicio, double(t1.Segundos()));
  EXPECT_EQ(visor.Intervalo.Fin, double(t4.Segundos()));

  // A click (one pixel of movement) leaves no band on the map either.
  Raton_Old(caja, QEvent::MouseButtonPress, x(5), Qt::LeftButton, Qt::LeftButton);
  Raton_Old(caja, QEvent::MouseMove, x(5) + 1, Qt::NoButton, Qt::LeftButton);
  // One pixel is too little to select anything, yet the band is already on the map during the
  // move. The release therefore has to clear it on the click path too, and the interval of the
  // earlier drag stays.
  EXPECT_TRUE(dc.Hay_Dibujo_XOR());
  Raton_Old(caja, QEvent::MouseButtonRelease, x(5) + 1, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(dc.Hay_Dibujo_XOR());
  EXPECT_EQ(visor.Intervalo.Inicio, double(t1.Segundos()));
}

TEST_F(FrameOld, TheMenuItemsFollowTheSubtrackTheFlagsAndTheAxis) {
  TVolGPS* t = Track();
  // One row per combination: the compact flag, the edition, whether a stretch is selected and the
  // X mode. The expected state of each menu item is computed from these.
  struct Caso {
    bool compacta;
    int edicion;  // [Registro] TipoPrograma
    bool tramo;
    int modo_x;
  } casos[] = {{false, 0, false, 0}, {false, 0, true, 1}, {true, 0, true, 0}, {true, 1, false, 1}};
  for (const Caso& c : casos) {
    // Labels a failure with the row's flags as digits: compact, edition 1 and no stretch gives
    // 110; compact, edition 0 with a stretch gives 101.
    SCOPED_TRACE(int(c.compacta) * 100 + c.edicion * 10 + int(c.tramo));
    config->TipoPrograma.Set_Valor(c.edicion);
    // The viewer is shared by all rows, so the interval of the row before must be emptied first.
    visor.Intervalo = TIntervaloTracks{};
    if (c.tramo) {
      visor.Intervalo.Inicio = double(t->Punto(10).Hora.Segundos());
      visor.Intervalo.Fin = double(t->Punto(20).Hora.Segundos());
    }
    frame_old->Inicia_Grafica(t, &visor, c.compacta);
    // Set after Inicia_Grafica, on the graph that call has put in the frame.
    frame_old->Grafica->Modo_X = c.modo_x;
    ASSERT_TRUE(frame_old->PaintBoxGraficasContextPopup(30, 40));
    EXPECT_EQ(frame_old->AnalisisTramo->isEnabled(), c.tramo);
    EXPECT_EQ(frame_old->EliminarSubtrack->isEnabled(), c.tramo);
    EXPECT_EQ(frame_old->GuardarSubtrackComo->isEnabled(), c.tramo);
    EXPECT_EQ(frame_old->MenuGraficasZoomAqui->isEnabled(), c.tramo);
    // QAction::isVisible() tells the item's own flag, not whether the menu is on screen.
    EXPECT_FALSE(frame_old->PlayAqui->isVisible()) << "no host sets a receiver";
    EXPECT_EQ(frame_old->SacarVuelo->isVisible(), c.compacta);
    // The third row is the one that shows this item: the first two are not compact, and the fourth
    // is compact but has edition 1.
    EXPECT_EQ(frame_old->MenuPintaGraficaSuelo->isVisible(), c.compacta && c.edicion == 0);
    EXPECT_FALSE(frame_old->EliminarAntes->isVisible());
    EXPECT_FALSE(frame_old->EliminarDespues->isVisible());
    EXPECT_EQ(frame_old->MenuGraficasPorTiempo->isChecked(), c.modo_x == 0);
    EXPECT_EQ(frame_old->MenuGraficasPorDistancia->isChecked(), c.modo_x == 1);
    EXPECT_EQ(frame_old->Punto_Raton.x, 30);
    EXPECT_EQ(frame_old->Punto_Raton.y, 40);
  }
  EXPECT_EQ(Texto_Std(frame_old->MenuGraficasEjeX->text().toUtf8().constData()), Texto_Std(Idioma_Vuelos.Texto(78)));
  EXPECT_EQ(Texto_Std(frame_old->MenuGraficasPolar->text().toUtf8().constData()), Texto_Std(Idioma_Graphs.Texto(7)));

  // The X-axis items set the graph and the default.
  frame_old->MenuGraficasPorDistancia->trigger();
  // The loop's last row left the mode at 1 already, so here it is the configuration key that
  // matters; the time item below then has to turn both back to 0.
  EXPECT_EQ(frame_old->Grafica->Modo_X, 1);
  EXPECT_EQ(config->ParamX_Graficas.Valor(), 1);
  frame_old->MenuGraficasPorTiempo->trigger();
  EXPECT_EQ(frame_old->Grafica->Modo_X, 0);
  EXPECT_EQ(config->ParamX_Graficas.Valor(), 0);
  // The ground item turns the key round.
  const bool suelo = config->Draw_LandAltitude_Graph.Valor();
  frame_old->MenuPintaGraficaSuelo->trigger();
  EXPECT_EQ(config->Draw_LandAltitude_Graph.Valor(), !suelo);
}

TEST_F(FrameOld, ARightClickInTheRouteEditorOpensNoMenu) {
  TVolGPS* t = Track();
  frame_old->Inicia_Grafica(t, &visor, true);
  frame_old->Popup_Permitido = 0;
  QWidget* caja = frame_old->PaintBoxGraficas;
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50), caja->mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(caja, &e);
  EXPECT_FALSE(frame_old->PopupMenuGraficas->isVisible());
  EXPECT_FALSE(frame_old->Menu_Abierto);
  // Allowed again, the same click opens it.
  frame_old->Popup_Permitido = 1;
  // An event keeps its accepted state after delivery, so the second click gets an event of its
  // own.
  QContextMenuEvent e2(QContextMenuEvent::Mouse, QPoint(50, 50), caja->mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(caja, &e2);
  // sendEvent() has returned while the menu is still open, so the handler must open it without
  // waiting for a choice. It is closed by hand so that no popup outlives the test.
  EXPECT_TRUE(frame_old->PopupMenuGraficas->isVisible());
  frame_old->PopupMenuGraficas->close();
}

// Answers the platform's dialogs so that no modal window stops the run. Message boxes get IDNO,
// whatever the type's name suggests, and are counted in preguntas; file dialogs report false and
// leave the result untouched.
struct Cierra_Si : plat::Dialog_Handler {
  int preguntas = 0;
  int Message_Box(const std::string&, const std::string&, unsigned) override {
    ++preguntas;
    return plat::IDNO;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  // Reporting a cancel could make a long operation stop halfway, so the answer is false.
  bool Wait_Cancelled() override { return false; }
  bool File_Dialog(const plat::File_Dialog_Request&, plat::File_Dialog_Result&) override { return false; }
};

TEST_F(FrameOld, SacarVueloClosesTheGraphedTrackNotTheViewersFirst) {
  // Two tracks, with the graph made for the second: a handler that took the viewer's first track
  // would remove the wrong one.
  TVolGPS* primero = Track(1000, 0);
  TVolGPS* segundo = Track(500, 0);
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 2);
  auto respuestas = std::make_shared<Cierra_Si>();
  auto antes = plat::Set_Dialog_Handler(respuestas);
  frame_old->Inicia_Grafica(segundo, &visor, true);
  Pantalla();
  frame_old->Punto_Raton = TPointIG(300, 100);
  frame_old->SacarVueloClick();
  // The earlier handler goes back before the first ASSERT that follows, since a failed ASSERT
  // leaves the function and would keep this one installed for later tests.
  plat::Set_Dialog_Handler(antes);
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  // Compared by address, so it must be the same object and not an equal track. The index comes
  // from Primer_Indice() instead of assuming 0.
  EXPECT_EQ(&visor.Vuelos.Track(visor.Vuelos.Primer_Indice()), primero) << "the first track stays";
  EXPECT_EQ(frame_old->Grafica, nullptr) << "the graph of the closed track goes with it";
  Pantalla();  // painting without a graph is safe

  // A graph of a track the viewer does not hold closes nothing.
  TVolGPS suelto(nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol;
    p->Coord = En_Metros(i * 100.0, 0);
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, i, 0);
    suelto.Anyade_Punto(p, false, false);
  }
  frame_old->Inicia_Grafica(&suelto, &visor, true);
  frame_old->SacarVueloClick();
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  // As nothing was closed, the graph of the loose track must stay as well, unlike in the case
  // above.
  EXPECT_NE(frame_old->Grafica, nullptr);
}

TEST_F(FrameOld, ABarGraphIsShownAndTheTrackHandlersDoNothing) {
  Track();
  TGraficasBarras barras;
  barras.Inicializa(6, 3);
  for (int i = 0; i < 3; ++i) {
    barras.Valores[size_t(i)] = 100.0 * (i + 1);
    // Three bars of 100, 200 and 300 with the labels 0, 1 and 2.
    barras.Etiquetas_Inferiores.Inserta(new DString(std::to_string(i).c_str()));
  }
  // A track graph is set first so that Asigna_Barras has something to replace; the null Grafica
  // after it shows that the frame holds one kind of graph at a time.
  frame_old->Inicia_Grafica(&visor.Vuelos.Track(visor.Vuelos.Primer_Indice()), &visor, false);
  frame_old->Asigna_Barras(&barras);
  EXPECT_EQ(frame_old->Grafica, nullptr);
  const QImage q = Pantalla();
  int azules = 0;
  // Counts clearly blue pixels: blue above 100 with red and green below 60. That leaves out white,
  // grey and black, so the axes and the text do not count.
  for (int y = 0; y < q.height(); ++y)
    for (int x = 0; x < q.width(); ++x)
      if (qBlue(q.pixel(x, y)) > 100 && qRed(q.pixel(x, y)) < 60 && qGreen(q.pixel(x, y)) < 60) ++azules;
  EXPECT_GT(azules, 1000) << "the bars are drawn";
  const TIntervaloTracks antes = visor.Intervalo;
  Arrastra_Old(frame_old->PaintBoxGraficas, 100, 400);
  EXPECT_EQ(visor.Intervalo.Inicio, antes.Inicio);
  // The handlers are called directly while Grafica is null. Each has to return without touching
  // the marker, the viewer's interval or its tracks.
  frame_old->PaintBoxGraficasDblClick();
  EXPECT_TRUE(frame_old->Temps_Marca.Es_Nulo());
  frame_old->SacarVueloClick();
  frame_old->CopiarMetafileClick();
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
  // Back to a track graph: the bar graph is forgotten, not freed (it is ours).
  frame_old->Inicia_Grafica(&visor.Vuelos.Track(visor.Vuelos.Primer_Indice()), &visor, false);
  EXPECT_EQ(frame_old->Barras, nullptr);
  // barras is a local object, so the frame must drop its pointer without deleting it; reading it
  // here needs it still alive.
  EXPECT_EQ(barras.Num_Barras, 3);
}

TEST_F(FrameOld, ThePrintScaleIsThePageWidthOver800) {
  struct Caso {
    int ancho, escala;
  } casos[] = {{4800, 6}, {4799, 5}, {800, 1}, {799, 0}, {9600, 12}};
  // The division drops the remainder: 4799 / 800 gives 5, and 799 / 800 gives 0.
  for (const Caso& c : casos) EXPECT_EQ(TFrame_Graficas_Old::Escala_Impresion(c.ancho), c.escala) << c.ancho;

  TVolGPS* t = Track();
  frame_old->Inicia_Grafica(t, &visor, false);
  // At scale 6 the labels grow: the graph's text height follows the factor.
  std::vector<TTextoGrafica> registro;
  QImage pagina(4800, 2400, QImage::Format_RGB32);
  // Page and scale belong together: 4800 / 800 = 6, and the 800 pixel picture below uses 1. The
  // text height is read from the context after each painting.
  ASSERT_TRUE(frame_old->Pinta_En_Dispositivo(&pagina, 4800, 2400, 6));
  const int alto_6 = frame_old->Grafica->Contexto.Alto_Texto;
  QImage pantalla(800, 400, QImage::Format_RGB32);
  ASSERT_TRUE(frame_old->Pinta_En_Dispositivo(&pantalla, 800, 400, 1));
  const int alto_1 = frame_old->Grafica->Contexto.Alto_Texto;
  // Five times and not six leaves room for the rounding of font sizes: a height of 12 at scale 1
  // needs at least 60 at scale 6.
  EXPECT_GE(alto_6, alto_1 * 5) << alto_6 << " vs " << alto_1;
  EXPECT_EQ(frame_old->Grafica->Contexto.factor, 1) << "the scale returns to 1";

  // A real print to a PDF file.
  test::Temp_Dir dir;
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setOutputFormat(QPrinter::PdfFormat);
  impresora.setOutputFileName(QString::fromStdString(dir.File("perfil.pdf")));
  ASSERT_TRUE(frame_old->Imprime_En(impresora));
  // Neither the orientation nor the document name was set here, so both must come from Imprime_En.
  EXPECT_EQ(impresora.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(impresora.docName(), QString("Senderix Profile Printing"));
  EXPECT_GT(std::filesystem::file_size(dir.File("perfil.pdf")), 1000u);
}

TEST_F(FrameOld, TheClipboardTakesAnSvgAndAPngOfTheGraph) {
  TVolGPS* t = Track();
  frame_old->Inicia_Grafica(t, &visor, false);
  // Emptied first, so a picture left by something else cannot pass for the copy.
  QApplication::clipboard()->clear();
  frame_old->CopiarMetafileClick();
  const QMimeData* datos = QApplication::clipboard()->mimeData();
  ASSERT_NE(datos, nullptr);
  const QImage png = qvariant_cast<QImage>(datos->imageData());
  ASSERT_FALSE(png.isNull());
  // The picture has the size of the visible part of the scroll box.
  EXPECT_EQ(png.size(), frame_old->ScrollBoxGraficas->viewport()->size());
#ifdef SENDERIX_SVG
  ASSERT_TRUE(datos->hasFormat("image/svg+xml"));
  QSvgRenderer svg(datos->data("image/svg+xml"));
  ASSERT_TRUE(svg.isValid());
  QImage leida(png.size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels, and the drawing need not cover them all, so it starts white
  // like the graph's background.
  leida.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&leida);
    svg.render(&p);
  }
  // The vector drawing has the curve where the picture has it.
  int iguales = 0, oscuros = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      if (qGray(png.pixel(x, y)) < 128) {
        ++oscuros;
        // The drawing may be darker or lighter at the edges of a line, so its limit is looser: a
        // pixel below 128 in the picture counts as matched when the drawing has less than 200
        // there.
        if (qGray(leida.pixel(x, y)) < 200) ++iguales;
      }
    }
  // A floor on the dark pixels keeps the share below meaningful. With 1000 dark ones, more than
  // 600 have to match.
  ASSERT_GT(oscuros, 200);
  EXPECT_GT(iguales, oscuros * 6 / 10);
#endif
}

TEST_F(FrameOld, TheGraphMatchesItsGoldenPicture) {
  TVolGPS* t = Track(1000, 0);
  frame_old->Inicia_Grafica(t, &visor, false);
  frame_old->Grafica->Contexto.Zoom_Fijo = 0.25;
  // A fixed font so the picture does not depend on the machine's fonts.
  LOGFONT f = TFontConfig::Fuente_Defecto();
  std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", "DejaVu Sans");
  // A negative lfHeight asks for the character height, without the internal leading, so this is 11
  // pixels.
  f.lfHeight = -11;
  config->Fuente_Graficas.Set_Fuente(f);
  visor.Intervalo.Inicio = double(t->Punto(20).Hora.Segundos());
  visor.Intervalo.Fin = double(t->Punto(40).Hora.Segundos());
  // Zoom, font and interval were set directly on their objects, so the frame is told to redraw
  // before the picture is taken.
  frame_old->Repinta();
  const QImage q = Pantalla();
  // Saved before the comparison, so that a failed one leaves the picture to look at.
  q.save(QString::fromStdString(::testing::TempDir() + "/frame_graficas_old.png"));
  graficas_old_test::Compara_Dorada(q, "frame_old_tiempo_seleccion.png");
}

// ---------------------------------------------------------------------------
// The properties dialog

class Propiedades : public FrameGraficas {
 protected:
  void SetUp() override {
    FrameGraficas::SetUp();
    config->Autosize.Set_Valor(true);
    config->Estilo.Set_Valor(0);
    track = Track();
    grafica = std::make_unique<TGraficasGPS2>(track, nullptr, false);
    dialogo = std::make_unique<TForm_Propiedades_Grafica>();
    // The dialog gets a plain pointer; the fixture keeps ownership. It is set before show(), so
    // the dialog has its graph from the moment it appears.
    dialogo->Grafica = grafica.get();
    dialogo->show();
    QApplication::processEvents();
  }
  // Reverse order of use: the dialog points at the graph and the graph at the track, which belongs
  // to the base.
  void TearDown() override {
    dialogo.reset();
    grafica.reset();
    FrameGraficas::TearDown();
  }
  TVolGPS* track = nullptr;
  std::unique_ptr<TGraficasGPS2> grafica;
  std::unique_ptr<TForm_Propiedades_Grafica> dialogo;
};

TEST_F(Propiedades, TheDialogShowsTheGraphsSettings) {
  EXPECT_EQ(Texto_Std(dialogo->windowTitle().toUtf8().constData()), Texto_Std(Idioma_Vuelos.Texto(50)));
  // Besides matching the language table, the title is checked literally, so this line needs the
  // English texts to be loaded.
  EXPECT_EQ(dialogo->windowTitle(), QString("Graph properties"));
  EXPECT_EQ(dialogo->Item_Eje_X(), 0);
  EXPECT_FALSE(dialogo->ComboBoxEjeX->isVisible());
  EXPECT_EQ(dialogo->Item_Escala(), 1);
  EXPECT_EQ(dialogo->ComboBoxEstilo->count(), 2);
  EXPECT_EQ(dialogo->Campos_Seleccionados.Num_Elems(), 1);
  // The X fields in order: time of day, date-time, distance, altitude ...
  ASSERT_GE(dialogo->Campos_Eje_X.size(), 4u);
  EXPECT_EQ(dialogo->Campos_Eje_X[0], 35);
  EXPECT_EQ(dialogo->Campos_Eje_X[2], 14);
  // The combo box and Campos_Eje_X run in parallel: entry i stands for field Campos_Eje_X[i].
  // Saving the choice relies on this.
  EXPECT_EQ(dialogo->ComboBoxEjeX->count(), int(dialogo->Campos_Eje_X.size()));
  // Distance turns the automatic scale on; "Other..." shows the field list.
  dialogo->Pon_Item_Escala(0);
  // click() is used instead of setChecked() so that the button behaves as under a user's click;
  // the scale set to 0 just before must come back to 1.
  dialogo->GrupoEjeX->button(1)->click();
  EXPECT_EQ(dialogo->Item_Escala(), 1);
  dialogo->GrupoEjeX->button(2)->click();
  EXPECT_TRUE(dialogo->ComboBoxEjeX->isVisible());
}

TEST_F(Propiedades, DistanceWithAFixedScaleIsFittedButTheDefaultStaysFixed) {
  dialogo->GrupoEjeX->button(1)->click();
  // Has to follow the click on distance, because that click turns the automatic scale on and would
  // undo this choice.
  dialogo->Pon_Item_Escala(0);
  dialogo->ComboBoxEstilo->setCurrentIndex(1);
  dialogo->BotOk->click();
  EXPECT_EQ(dialogo->result(), QDialog::Accepted);
  EXPECT_EQ(grafica->Modo_X, 1);
  // The two differ on purpose: this graph is fitted because it goes by distance, while the stored
  // default keeps the fixed scale the user picked.
  EXPECT_TRUE(grafica->Autosize);
  EXPECT_FALSE(config->Autosize.Valor());
  EXPECT_EQ(config->ParamX_Graficas.Valor(), 1);
  EXPECT_EQ(config->Estilo.Valor(), 1);
  // Read back from gps.ini.
  auto ini = [](const char* clave) {
    DString v;
    EXPECT_TRUE(config->Lee_Valor(v, "Graficas", clave)) << clave;
    return std::string(v.Texto());
  };
  EXPECT_EQ(ini("Autosize"), "0");
  EXPECT_EQ(ini("ParamX_Graficas"), "1");
  EXPECT_EQ(ini("Estilo"), "1");
}

TEST_F(Propiedades, OtherWithoutAFieldKeepsTheDialogOpen) {
  dialogo->GrupoEjeX->button(2)->click();
  // Index -1 means no entry is selected, so accepting has no field to apply.
  dialogo->ComboBoxEjeX->setCurrentIndex(-1);
  dialogo->BotOk->click();
  EXPECT_TRUE(dialogo->isVisible());
  EXPECT_NE(dialogo->result(), QDialog::Accepted);
  EXPECT_EQ(grafica->Modo_X, 0);
  // Entries 0 and 1 change nothing; a later one is the X field.
  dialogo->ComboBoxEjeX->setCurrentIndex(1);
  dialogo->BotOk->click();
  EXPECT_EQ(grafica->Modo_X, 0);
  // The accepted dialog closed, so it is shown again before the next choice.
  dialogo->show();
  dialogo->GrupoEjeX->button(2)->click();
  dialogo->ComboBoxEjeX->setCurrentIndex(3);
  dialogo->BotOk->click();
  EXPECT_EQ(grafica->Modo_X, 2);
  // Entry 3 is used as an index into the parallel field list, and mode 2 tells the graph to take X
  // from that field.
  EXPECT_EQ(grafica->Campo_X, dialogo->Campos_Eje_X[3]);
}

TEST_F(Propiedades, TheYFieldsBecomeTheGraphsViewsAndTheDefaultList) {
  // One more field chosen in the frame: the speed (3).
  TFrame_Seleccion_Campos* f = dialogo->Frame_Seleccion_Campos1;
  bool hallado = false;
  // The list box and the icon list share their index, so the loop stops at the shorter of the two.
  // The field number is in the icon's Valor.
  for (int i = 0; i < f->ListBoxCamposDisp->count() && i < f->IconosDisponibles.Num_Items(); ++i) {
    const int id = int(f->IconosDisponibles.Item(i)->Valor);
    if (id == 3) {
      f->ListBoxCamposDisp->item(i)->setSelected(true);
      hallado = true;
    }
  }
  ASSERT_TRUE(hallado);
  f->BotSeleccionarClick();
  dialogo->BotOk->click();
  ASSERT_EQ(dialogo->result(), QDialog::Accepted);
  TCampos campos;
  grafica->Lista_Campos(campos);
  // The graph started with one field, 6; the chosen 3 goes behind it. Each number is followed by a
  // comma, the last one too.
  EXPECT_EQ(graficas_test::Texto_Campos(campos), "6,3,");
  EXPECT_STREQ(config->Graficas.Valor(), "6,3,");
  DString guardado;
  // This list is stored under section Campos with the key Graficas, whereas the scale and style
  // keys are in section Graficas.
  ASSERT_TRUE(config->Lee_Valor(guardado, "Campos", "Graficas"));
  EXPECT_STREQ(guardado.Texto(), "6,3,");
}

TEST_F(Propiedades, CancelUndoesTheOverlappedBox) {
  ASSERT_FALSE(grafica->Solapadas);
  dialogo->CheckBoxSolapadas->click();
  EXPECT_TRUE(grafica->Solapadas) << "the box acts at once";
  dialogo->BotCancel->click();
  // Since the box changes the graph at once, cancelling has to put the earlier value back and not
  // just skip the saving.
  EXPECT_FALSE(grafica->Solapadas);
  EXPECT_EQ(dialogo->result(), QDialog::Rejected);
}

// ---------------------------------------------------------------------------
// The graph window

class VentanaGraficas : public FrameGraficas {
 protected:
  // The hook goes first so that it cannot run a finished test's code; then the window is freed,
  // before the base removes the viewer it was shown with.
  void TearDown() override {
    TForm_Graficas::Al_Mostrar = nullptr;
    Libera_Form_Graficas();
    FrameGraficas::TearDown();
  }
};

// Al_Mostrar is given lambdas without captures, which forward to this one; the test bodies stored
// here can capture their locals.
std::function<void(TForm_Graficas*)> g_al_mostrar;

TEST_F(VentanaGraficas, ARouteGraphKeepsItsTrackOnlyWhileTheWindowIsOpen) {
  TRuta ruta(nullptr);
  for (double x : {0.0, 3000.0, 6000.0, 9000.0}) {
    auto* w = new TBaliza(&ruta);
    w->Coord = En_Metros(x, 0);
    // The altitude grows with the distance, 500 at the start, 800 at 3000 m and 1400 at 9000 m, so
    // the profile is not flat.
    w->Coord.Altitud = float(500 + x / 10);
    ruta.Inserta_Baliza(w, -1, false);
  }
  bool visto = false;
  g_al_mostrar = [&](TForm_Graficas* f) {
    visto = true;
    TVolGPS* temporal = f->Track_Temporal();
    ASSERT_NE(temporal, nullptr);
    ASSERT_NE(f->Frame_Graficas1->Grafica, nullptr);
    EXPECT_EQ(f->Frame_Graficas1->Grafica->Elementos.Elemento, temporal);
    EXPECT_GT(temporal->Num_Puntos(), 3);
    // The user picks the temporary track in the view before closing.
    visor.Pon_Activo(temporal);
    f->BotCerrar->click();
  };
  TForm_Graficas::Al_Mostrar = [](TForm_Graficas* f) { g_al_mostrar(f); };
  EXPECT_TRUE(Muestra_Grafica_Elemento(&ruta, &visor));
  // Without this, a hook that was not called would leave its inner checks unrun and the test would
  // still pass.
  EXPECT_TRUE(visto);
  EXPECT_EQ(Form_Graficas()->Track_Temporal(), nullptr) << "freed when the window closed";
  EXPECT_EQ(Form_Graficas()->Frame_Graficas1->Grafica, nullptr);
  // The viewer was pointing at the temporary track. Closing must clear that before the track is
  // freed, or a dangling pointer would stay behind.
  EXPECT_EQ(visor.Activo(), nullptr);
  // A paint after the track is gone has to cope with the missing graph.
  Form_Graficas()->Frame_Graficas1->PaintBoxGraficas->repaint();
}

TEST_F(VentanaGraficas, ATrackGraphWithZoomAndTheSameWindowEveryTime) {
  TVolGPS* t = Track();
  // Fetched before the first showing, so the comparison afterwards proves that showing a graph
  // reuses this window.
  TForm_Graficas* primera = Form_Graficas();
  QImage captura;
  double zoom = 0;
  g_al_mostrar = [&](TForm_Graficas* f) {
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8(DString(Idioma_Vuelos.Texto(41)).Quita_Ampersand()));
    EXPECT_EQ(f->size(), QSize(811, 268));
    EXPECT_TRUE(f->Frame_Graficas1->Al_Mover) << "moves over the graph point at nothing";
    const double z0 = f->Frame_Graficas1->Grafica->Contexto.Zoom_Fijo;
    f->ToolButtonZoomDins->click();
    // Kept as a ratio, since the starting zoom depends on the graph. One step in multiplies by
    // 1.5, and one step out must return to z0.
    zoom = f->Frame_Graficas1->Grafica->Contexto.Zoom_Fijo / z0;
    f->ToolButtonZoomFora->click();
    EXPECT_DOUBLE_EQ(f->Frame_Graficas1->Grafica->Contexto.Zoom_Fijo, z0);
    // Lets the pending paints run before the window is grabbed.
    QApplication::processEvents();
    captura = f->grab().toImage();
    f->BotCerrar->click();
  };
  TForm_Graficas::Al_Mostrar = [](TForm_Graficas* f) { g_al_mostrar(f); };
  EXPECT_TRUE(Muestra_Grafica_Elemento(t, &visor));
  EXPECT_DOUBLE_EQ(zoom, 1.5);
  EXPECT_EQ(Form_Graficas(), primera);
  ASSERT_FALSE(captura.isNull());
  captura.save(QString::fromStdString(::testing::TempDir() + "/ventana_graficas.png"));
  // The graph fills the window: dark curve pixels in the middle band.
  int oscuros = 0;
  // Looks at 600 x 160 pixels in the middle of the 811 x 268 window, away from the toolbar and the
  // axis labels at the edges.
  for (int y = 60; y < 220; ++y)
    for (int x = 100; x < 700; ++x)
      if (qGray(captura.pixel(x, y)) < 100) ++oscuros;
  EXPECT_GT(oscuros, 100);

  // A polyline's profile hides the print button.
  TPolilineaCoords linea(nullptr);
  for (int i = 0; i < 5; ++i) linea.Anyade_Punto(TPuntoCoord(En_Metros(i * 500.0, 0).Longitud, En_Metros(0, 0).Latitud, float(i * 50)));
  // Only the stored function changes; Al_Mostrar still forwards to it and needs no new assignment.
  g_al_mostrar = [&](TForm_Graficas* f) {
    EXPECT_FALSE(f->ToolButtonPrint->isVisible());
    EXPECT_NE(f->Frame_Graficas1->Grafica, nullptr);
    f->close();
  };
  Form_Graficas()->Edita_Altimetria(&linea);
}

}  // namespace
