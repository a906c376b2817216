// The track graph frame over a real viewer with generated tracks:
// activation for every track and for one, the Y fields, the X mode and its
// gps.ini value, stacking in bands, the warnings and their texts, and the
// script event's picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Avisos.h"
#include "Avisos_graficas.h"
#include "Campos.h"
#include "Plat_messages.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_graficas.h"
#include "Vol_gps.h"

#include "Entorno_graficas.h"

namespace {

using namespace graficas_test;
using mapa_test::En_Metros;

TEST_F(FrameGraficas, ActivationGraphsEveryTrackAgainstTimeAndAnswersTheSizeQuestions) {
  TVolGPS* a = Track();
  TVolGPS* b = Track(500, 10);
  TFrame_Graficas_2005& f = Frame();
  // A null track asks for every track, and a null field list makes the frame take the fields
  // stored in the configuration, which SetUp leaves as "6,".
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  // The message is evaluated only if the check fails, so front() is not called on an empty vector.
  EXPECT_TRUE(avisos.empty()) << avisos.front().texto;
  EXPECT_EQ(f.Visor, &visor);
  EXPECT_TRUE(f.Inicializado);
  EXPECT_FALSE(f.Vol_Unico);
  EXPECT_EQ(Texto_Campos(f.Campos), "6,");
  // Field 2 is the time, which goes with a stored X mode of 0. The distance is field 14 and goes
  // with 1.
  EXPECT_EQ(f.Campo_X, 2);
  ASSERT_EQ(f.Vols_Series.size(), 2u);
  EXPECT_EQ(f.Vols_Series[0]->Vol, a);
  EXPECT_EQ(f.Vols_Series[1]->Vol, b);
  // The first track uses the frame's own Series1, and later tracks get series of their own, named
  // by their position counted from 1.
  EXPECT_EQ(f.Vols_Series[0]->Series[0], f.Series1);
  EXPECT_EQ(f.Vols_Series[1]->Series[0]->Nombre, "Track2");
  EXPECT_EQ(f.Series1->Num_Puntos(), 61);
  EXPECT_NEAR(f.Series1->Y.back(), 1000, 0.5);
  EXPECT_NEAR(f.Vols_Series[1]->Series[0]->Y.back(), 500, 0.5);
  // Time of day: noon local time (the test zone has no offset) and ten minutes later.
  EXPECT_EQ(f.Series1->X.front(), 0.5) << "noon, whole seconds";
  EXPECT_EQ(a->Hora_Local_Punto(0).Hora, 12);
  // X is in days, so 1440 turns the difference into minutes. The second track was generated with
  // an offset of 10.
  EXPECT_NEAR((f.Vols_Series[1]->Series[0]->X.front() - f.Series1->X.front()) * 1440, 10, 1e-6);
  EXPECT_TRUE(f.Grafico().Inferior.Fecha_Hora);
  EXPECT_EQ(f.Grafico().Inferior.Formato_Fecha, "hh:mm");
  EXPECT_TRUE(f.SpeedButtonXTemps->isChecked());
  EXPECT_FALSE(f.SpeedButtonXDistancia->isChecked());
  EXPECT_EQ(f.ComboBox_Grafiques->currentIndex(), 0);
  // Activation leaves a repaint message waiting. Pump_Messages below delivers it, and the count
  // must still be 61, not 122: the series are refilled, not added to.
  EXPECT_TRUE(plat::Message_Pending(f.Handle(), MSG_REPINTA_GRAFICAS)) << "a repaint once laid out";
  EXPECT_EQ(f.Mensaje(MSG_ANCHO_PREFERIDO), 500);
  EXPECT_EQ(f.Mensaje(MSG_ALTO_PREFERIDO), 250);
  plat::Pump_Messages();
  EXPECT_EQ(f.Series1->Num_Puntos(), 61) << "0x4548 rebuilt the same series";
  // One hour visible: the labels are hours and minutes.
  f.Ajusta_Eje_Tiempo();
  EXPECT_EQ(f.Grafico().Inferior.Formato_Fecha, "hh:mm");
  EXPECT_EQ(f.Grafico().Inferior.Angulo_Etiquetas, 0);
}

TEST_F(FrameGraficas, OneTrackActivationGraphsOnlyThatTrack) {
  Track();
  TVolGPS* b = Track(500, 10);
  TFrame_Graficas_2005& f = Frame();
  f.Activate(b, &visor, nullptr, 1, nullptr, nullptr);
  EXPECT_TRUE(avisos.empty());
  EXPECT_TRUE(f.Vol_Unico);
  EXPECT_EQ(f.Index_Vol_Actiu, 1);
  EXPECT_EQ(f.Vol_Actiu, b);
  EXPECT_TRUE(f.SpeedButtonGrafiquesSolapades->isHidden());
  EXPECT_EQ(f.ComboBox_Grafiques->currentIndex(), 1);
  // Vols_Series keeps an entry for each track of the viewer even when one alone is graphed. The
  // entries of the others stay empty, so an index there still matches the track's position.
  EXPECT_EQ(f.Series1->Num_Puntos(), 0) << "the other track is not graphed";
  EXPECT_EQ(f.Vols_Series[1]->Series[0]->Num_Puntos(), 61);
  // Back to every track from the list.
  f.ComboBox_Grafiques->setCurrentIndex(0);
  // The handler takes no argument and goes by the current item, so the index has to be set before
  // the call.
  f.ComboBox_GrafiquesChange();
  EXPECT_FALSE(f.Vol_Unico);
  EXPECT_FALSE(f.SpeedButtonGrafiquesSolapades->isHidden());
  EXPECT_EQ(f.Series1->Num_Puntos(), 61);
}

TEST_F(FrameGraficas, SeveralFieldsOfOneTrackTakeBandsAndSeveralTracksKeepTheFirst) {
  Track();
  TCampos campos;
  campos.Lee_Texto("6,14,112,");
  TFrame_Graficas_2005& f = Frame();
  // The list passed here takes the place of the configured "6,".
  f.Activate(nullptr, &visor, nullptr, 1, &campos, nullptr);
  EXPECT_TRUE(avisos.empty());
  ASSERT_EQ(f.Vols_Series[0]->Series.size(), 3u);
  EXPECT_EQ(f.Vols_Series[0]->Series[1]->Nombre, "CampY2");
  EXPECT_EQ(f.Vols_Series[0]->Series[2]->Nombre, "CampY3");
  TGrafico& g = f.Grafico();
  ASSERT_EQ(g.Num_Ejes(), 3);
  const TColorIG colores[] = {TColorIG(0x0000FF), TColorIG(0xFF0000), TColorIG(0)};
  for (int i = 0; i < 3; ++i) {
    // Bands are whole percentages: 100 / 3 gives 33, so they run 0 to 33, 33 to 66 and 66 to 99,
    // and the last percent is unused. The end of one band is the start of the next.
    EXPECT_EQ(g.Eje(i)->Inicio, 33 * i);
    EXPECT_EQ(g.Eje(i)->Fin, 33 * (i + 1));
    EXPECT_EQ(g.Eje(i)->Color_Linea, colores[i]);
    EXPECT_EQ(f.Vols_Series[0]->Series[i]->Eje_Vertical, i);
  }
  EXPECT_EQ(f.Num_Separadores(), 3);

  Track(500);
  // The same frame is activated again while it still has three bands. The extra series and all the
  // added axes must go, which puts the remaining field of both tracks back on the left axis.
  f.Activate(nullptr, &visor, nullptr, 1, &campos, nullptr);
  EXPECT_EQ(Texto_Campos(f.Campos), "6,") << "several tracks show the first field only";
  EXPECT_EQ(f.Vols_Series[0]->Series.size(), 1u);
  EXPECT_EQ(g.Num_Ejes(), 0);
}

TEST_F(FrameGraficas, TheFieldChooserStoresTheFieldsAndRemovesTheCursorLines) {
  Track();
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  // The lines are placed before the chooser opens, so that their removal can only come from the
  // change of fields.
  f.Cursors = {0.5, 0.51};
  // The chooser answers with two more fields and OK.
  QTimer::singleShot(0, [] {
    TForm_Seleccion_Campos* form = Form_Seleccion_Campos;
    ASSERT_NE(form, nullptr);
    auto* disponibles = form->Frame_Seleccion_Campos1->ListBoxCamposDisp;
    // The catalogue begins with the altitude (already chosen), then ground altitude and others.
    ASSERT_GT(disponibles->count(), 3);
    disponibles->item(1)->setSelected(true);
    disponibles->item(2)->setSelected(true);
    form->Frame_Seleccion_Campos1->BotSeleccionarClick();
    form->BotOkClick();
  });
  f.MenuGraficasEjeY1Click();
  // Copia gives a temporary, and its text is copied into a std::string within the same statement,
  // before the temporary is destroyed.
  const std::string guardado = config->Graficas.Copia().Texto();
  EXPECT_EQ(Texto_Campos(f.Campos), guardado);
  EXPECT_EQ(f.Campos.Num_Elems(), 3) << guardado;
  EXPECT_TRUE(f.Cursors.empty()) << "more than one Y field removes every cursor line";
  EXPECT_EQ(f.Vols_Series[0]->Series.size(), 3u);
  EXPECT_EQ(f.Grafico().Num_Ejes(), 3);
}

TEST_F(FrameGraficas, TheXModeButtonsWriteTheIniValueAtOnceAndARestartKeepsIt) {
  Track();
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  f.SpeedButtonXDistanciaClick();
  EXPECT_EQ(f.Campo_X, 14);
  EXPECT_FALSE(f.Grafico().Inferior.Fecha_Hora);
  EXPECT_TRUE(f.SpeedButtonXDistancia->isChecked());
  EXPECT_FALSE(f.SpeedButtonXTemps->isChecked());
  DString guardado;
  ASSERT_TRUE(config->Lee_Valor(guardado, "Graficas", "ParamX_Graficas"));
  EXPECT_STREQ(guardado.Texto(), "1");
  // The X values are now the distance along the track (6 km at the end).
  EXPECT_NEAR(f.Series1->X.back(), 6.0, 0.05);
  {
    // A second configuration object over the same file sees only what has been written to disk, so
    // a value kept just in memory would fail here.
    TConfig otra(config->Fichero().Texto());
    EXPECT_EQ(otra.ParamX_Graficas.Valor(), 1) << "read again from gps.ini";
  }
  // A new frame stands for the restart. It was never told about the distance button and must get
  // field 14 from the configuration.
  TFrame_Graficas_2005 nuevo;
  nuevo.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  EXPECT_EQ(nuevo.Campo_X, 14);

  f.SpeedButtonXTempsClick();
  ASSERT_TRUE(config->Lee_Valor(guardado, "Graficas", "ParamX_Graficas"));
  EXPECT_STREQ(guardado.Texto(), "0");
  EXPECT_EQ(f.Campo_X, 2);
  EXPECT_TRUE(f.Grafico().Inferior.Fecha_Hora);
}

TEST_F(FrameGraficas, FailuresAreWarningsWithTheOperationAndTraceStep) {
  Track();
  // This track was never added to the viewer, so the activation cannot find it and ends in a
  // warning. The number after "trace:" tells which step had been reached.
  TVolGPS ajeno(nullptr);
  TFrame_Graficas_2005& f = Frame();
  f.Activate(&ajeno, &visor, nullptr, 1, nullptr, nullptr);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0].codigo, 19002);
  EXPECT_EQ(avisos[0].tipo, 1);
  EXPECT_EQ(avisos[0].texto, "Senderix Undefined Exception (...) in TFrame_Graficas::Activate  trace: 1");

  // An empty field list: one track draws nothing and says nothing ...
  avisos.clear();
  config->Graficas.Set_Valor("");
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  EXPECT_TRUE(avisos.empty());
  EXPECT_EQ(f.Campos.Num_Elems(), 0);
  EXPECT_EQ(f.Series1->Num_Puntos(), 0);
  // ... several end the series building with warning 19004.
  Track(500);
  // The reports are limited by code and time. Starting afresh keeps earlier warnings of this test
  // from holding back the one expected here.
  avisos_graficas::Reinicia();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  ASSERT_FALSE(avisos.empty());
  EXPECT_EQ(avisos[0].codigo, 19004);
  // rfind with position 0 only matches at the start, so this is a prefix check. The step number
  // after it is left open.
  EXPECT_EQ(avisos[0].texto.rfind("Senderix Undefined Exception (...) in Init_Series  trace: ", 0), 0u)
      << avisos[0].texto;
}

TEST_F(FrameGraficas, ACodeIsReportedAtMostOnceASecond) {
  auto ahora = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // The clock reads the local variable by reference, so adding to ahora moves time for the limiter
  // without any waiting. TearDown puts the normal clock back, because the variable is gone when
  // the test ends.
  avisos_graficas::Pon_Reloj([&ahora] { return ahora; });
  // The first call goes out and the other four are held back. Code 19005 has its own limit and
  // passes at the same instant.
  for (int i = 0; i < 5; ++i) Avisa_Grafica(19003, Texto_Excepcion_Grafica("TFrame_Graficas Repintate", 30));
  Avisa_Grafica(19005, Texto_Excepcion_Grafica("TFrame_Graficas", 1));
  ASSERT_EQ(avisos.size(), 2u) << "one 19003 and the other code";
  ahora += std::chrono::milliseconds(999);
  // At 999 ms the second is not over, so this call is held back too and returns false. That makes
  // five held in all.
  EXPECT_FALSE(Avisa_Grafica(19003, "again"));
  ahora += std::chrono::milliseconds(2);
  EXPECT_TRUE(Avisa_Grafica(19003, "again"));
  ASSERT_EQ(avisos.size(), 3u);
  // At 1001 ms the code may be reported again, and the text carries the count: 4 from the loop and
  // 1 from the call at 999 ms.
  EXPECT_EQ(avisos[2].texto, "again  (5 more held back in the last second)");
  ahora += std::chrono::seconds(2);
  Avisa_Grafica(19003, "later");
  // Nothing was held back since the last report, so the count has been reset and the text goes out
  // unchanged.
  EXPECT_EQ(avisos.back().texto, "later");
}

TEST_F(FrameGraficas, ManyTracksHideTheStackingButtonAndTheSeventhAxisIsRed) {
  for (int i = 0; i < 7; ++i) Track(100.0 * (i + 1));
  TFrame_Graficas_2005& f = Frame();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  EXPECT_FALSE(f.SpeedButtonGrafiquesSolapades->isHidden());
  // The handler reads the button's state, so the test sets it first, as a user's click would have
  // done.
  f.SpeedButtonGrafiquesSolapades->setChecked(true);
  f.SpeedButtonGrafiquesSolapadesClick();
  TGrafico& g = f.Grafico();
  ASSERT_EQ(g.Num_Ejes(), 7);
  EXPECT_EQ(g.Eje(6)->Color_Linea, TColorIG(0x0000FF));
  EXPECT_EQ(g.Eje(0)->Color_Linea, TColorIG(0x0000FF));
  // Each of the seven bands takes 100 / 7 = 14 percent in whole numbers. The seventh runs from 6 *
  // 14 = 84 to 7 * 14 = 98, and 2 percent stay unused.
  EXPECT_EQ(g.Eje(6)->Inicio, 84);
  EXPECT_EQ(g.Eje(6)->Fin, 98);
  EXPECT_FALSE(f.SpeedButton_3D->isEnabled());
  EXPECT_EQ(f.Num_Separadores(), 7);

  Track();  // 8: item 0 leaves the button hidden
  f.ComboBox_Grafiques->setCurrentIndex(0);
  // The eighth track was added without a new activation, so the handler has to look at the present
  // number of tracks. Seven still show the button and eight hide it.
  f.ComboBox_GrafiquesChange();
  EXPECT_TRUE(f.SpeedButtonGrafiquesSolapades->isHidden());
  Track();  // 9: hidden by the activation itself
  TFrame_Graficas_2005 otro;
  otro.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  EXPECT_TRUE(otro.SpeedButtonGrafiquesSolapades->isHidden());
}

TEST_F(FrameGraficas, StackedBandsShowTheirAxisColoursOnScreen) {
  Track();
  Track(500, 10);
  TFrame_Graficas_2005& f = Frame();
  f.show();
  f.Activate(nullptr, &visor, nullptr, 1, nullptr, nullptr);
  f.SpeedButtonGrafiquesSolapades->setChecked(true);
  f.SpeedButtonGrafiquesSolapadesClick();
  // The events are processed before the grab, so that the layout and the waiting repaint are done
  // when the pixels are read.
  QApplication::processEvents();
  const QImage imagen = f.Chart2->grab().toImage();
  if (const char* dir = std::getenv("SENDERIX_IDC_PNG")) imagen.save(QString(dir) + "/frame_bandas.png");
  const TRectIG r = f.Grafico().Rect_Grafica();
  const int medio = (r.top + r.bottom) / 2;
  int rojos = 0, azules = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    // Chart coordinates are used directly as image coordinates, which needs a device pixel ratio
    // of 1. The column is the left edge of the plot, where the axis lines are drawn.
    const QRgb c = imagen.pixel(r.left, y);
    if (c == qRgb(255, 0, 0) && y < medio) ++rojos;
    if (c == qRgb(0, 0, 255) && y > medio) ++azules;
  }
  EXPECT_GT(rojos, (medio - r.top) * 3 / 4) << "the first band's axis is red";
  EXPECT_GT(azules, (r.bottom - medio) * 3 / 4) << "the second band's axis is blue";
  // Back to overlapped: one left axis again.
  f.SpeedButtonGrafiquesSolapades->setChecked(false);
  f.SpeedButtonGrafiquesSolapadesClick();
  EXPECT_EQ(f.Grafico().Num_Ejes(), 0);
  EXPECT_FALSE(f.Solapadas);
}

TEST_F(FrameGraficas, TheScriptEventDrawsATrackIntoAPictureOfTheAskedSize) {
  TVolGPS* t = Track();
  const std::string png = dir.File("grafica.png");
  ASSERT_TRUE(Crea_Imagen_Grafica(&visor, t, 800, 300, png.c_str()));
  QImage imagen(QString::fromStdString(png));
  ASSERT_FALSE(imagen.isNull());
  EXPECT_EQ(imagen.width(), 800);
  EXPECT_EQ(imagen.height(), 300);
  // The same drawing through a frame: hh:mm labels on X, 0 to 1,000 in metres on Y.
  TFrame_Graficas_2005& f = Frame();
  f.resize(800, 300);
  f.Activate(t, &visor, nullptr, 1, nullptr, nullptr);
  TImagenIG dibujo;
  // The size must be that of the file written above, because the two pictures are compared pixel
  // by pixel at the end.
  ASSERT_TRUE(f.Pinta_En_Imagen(800, 300, dibujo));
  TGrafico& g = f.Grafico();
  EXPECT_EQ(g.Inferior.Formato_Fecha, "hh:mm");
  // This takes the last four characters, the unit. A title shorter than that would make the
  // position wrap round and substr throw.
  EXPECT_EQ(g.Izquierdo.Titulo.substr(g.Izquierdo.Titulo.size() - 4), " [m]");
  EXPECT_EQ(g.Izquierdo.Min_Actual, 0);
  EXPECT_NEAR(g.Izquierdo.Max_Actual, 1000, 0.5);
  const auto y = g.Izquierdo.Valores_Etiquetas(g.Izquierdo.Paso_Etiquetas(g.Alto_Fuente + 2));
  ASSERT_GE(y.size(), 3u);
  EXPECT_EQ(g.Izquierdo.Texto(y.front()), "0");
  EXPECT_EQ(g.Izquierdo.Texto(1000), "1,000");
  const auto x = g.Inferior.Valores_Etiquetas(g.Inferior.Paso_Etiquetas(30));
  ASSERT_GE(x.size(), 3u);
  EXPECT_EQ(g.Inferior.Texto(x.front()), "12:00");
  EXPECT_EQ(g.Inferior.Texto(x.back()), "13:00");
  // The file holds those pixels.
  const TDatosDib d = dibujo.Datos_Dib();
  // QImage does not copy these bits, so dibujo must stay alive and unchanged while q is in use.
  // The row length is passed because it belongs to the drawing's own layout.
  const QImage q(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32);
  // Both sides are brought to one format, since a loaded PNG may come in another and equal colours
  // would then not be enough for equality.
  EXPECT_EQ(q.convertToFormat(QImage::Format_RGB32), imagen.convertToFormat(QImage::Format_RGB32));

  TVolGPS ajeno(nullptr);
  // A foreign track, a width of zero and a folder that does not exist each give false. They come
  // after the comparison because the first two reuse the path of the good picture.
  EXPECT_FALSE(Crea_Imagen_Grafica(&visor, &ajeno, 800, 300, png.c_str())) << "a track the viewer does not hold";
  EXPECT_FALSE(Crea_Imagen_Grafica(&visor, t, 0, 300, png.c_str()));
  EXPECT_FALSE(Crea_Imagen_Grafica(&visor, t, 100, 100, (dir.Path() + "/no/such/dir/g.png").c_str()));
}

std::string g_pregunta;
// This stands in for the question dialog. It keeps a copy of the text, with null stored as empty,
// and returns false, which the frame takes as no answer.
bool Anota_Pregunta(const char* mensaje, const char*, DString&) {
  g_pregunta = mensaje ? mensaje : "";
  return false;
}

// The pan and zoom-box buttons and the question for a mark's name speak the
// chosen language, before and after the frame is activated.
TEST_F(FrameGraficas, TheToolBarAndTheMarkQuestionSpeakTheChosenLanguage) {
  struct Caso {
    int idioma;
    const char *pan, *lupa, *pregunta;
  } casos[] = {{1, "Desplazar", "Lupa", "Entra el nombre del punto a marcar"},
               {0, "Pan", "Zoom", "Name of the point to mark"}};
  TVolGPS* t = Track();
  Pon_Pregunta_Texto(Anota_Pregunta);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_TRUE(Carga_Idioma(c.idioma));
    // Frame() returns the existing frame if there is one. Dropping it here makes the next be built
    // under the language just loaded, which the checks before activation depend on.
    frame.reset();
    TFrame_Graficas_2005& f = Frame();
    EXPECT_EQ(f.SpeedButtonMou->text().toStdString(), c.pan);
    EXPECT_EQ(f.SpeedButtonLupa->text().toStdString(), c.lupa);
    f.resize(800, 300);
    f.Activate(t, &visor, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(f.SpeedButtonMou->text().toStdString(), c.pan);
    EXPECT_EQ(f.SpeedButtonLupa->text().toStdString(), c.lupa);
    // Drawn once, so that the axis has its pixels.
    TImagenIG dibujo;
    ASSERT_TRUE(f.Pinta_En_Imagen(800, 300, dibujo));
    const TGrafico& g = f.Grafico();
    // The mark is asked for at the middle of the X axis. Its pixel ends come from the drawing just
    // made, so the point lies inside the graph.
    f.Punto_Popup = TPointIG((g.Inferior.Pixel_Inicio + g.Inferior.Pixel_Fin) / 2, 100);
    g_pregunta.clear();
    f.NombrarPuntoAqu1Click();
    EXPECT_EQ(g_pregunta, c.pregunta);
    EXPECT_TRUE(f.Marks.empty()) << "the question was not answered";
  }
  // The replacement question function is global and would otherwise stay in place for later tests.
  // The loop ends with language 0 loaded.
  Pon_Pregunta_Texto(nullptr);
}

}  // namespace
