// The track-point dialog on a real flight under European 1950: the date
// alone keeps the time of day, the no-icon choice removes the course point
// (and its container when it was alone), the altitude threshold, the
// attached-files frame made once, the position entry shown on its tab and a
// typed position saved with the track, and the 3D view's command hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Contenedor.h"
#include "Datums_util.h"
#include "Fichero_igc.h"
#include "Gpx.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Punt_vol.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_frame_contenedor.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_coordenadas.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

class EditaPunto : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    ed50 = test::Indice("European 1950");
    ASSERT_GE(ed50, 0);
    config->Datum.Set_Valor(ed50);
    const std::string igc = dir.File("flight.igc");
    fs::copy_file(test::Fixture("igc_flight.igc"), igc);
    track = new TVolGPS(nullptr);
    DString error;
    ASSERT_TRUE(Lee_IGC_Bytes(*track, test::Read_File(igc), igc.c_str(), error, nullptr, false)) << error.Texto();
    track->Fichero = TStringNomFitx(igc.c_str());
    visor.Vuelos.Anyade_Track(track, -1);
    ASSERT_GE(track->Num_Puntos(), 10);
    iconos = dir.File("icons");
    fs::create_directory(iconos);
    test::Write_File(iconos + "/flag.bmp", "BM");
    test::Write_File(iconos + "/Summit.BMP", "BM");
    test::Write_File(iconos + "/notes.txt", "x");
    config->CouseTrackIcons.Set_Valor(iconos.c_str());
  }
  void TearDown() override {
    config->Datum.Set_Valor(0);
    datos_test::Entorno::TearDown();
  }
  // Runs the dialog with what the user does once it shows, then closes it.
  bool Edita(TForm_Edit_PuntTrack& f, TPuntVol& p, std::function<void(TForm_Edit_PuntTrack&)> usuario) {
    bool visto = false;
    QTimer::singleShot(0, [&] {
      if (QApplication::activeModalWidget() != &f) return;
      visto = true;
      usuario(f);
      f.BotCerrar->click();
    });
    const bool r = f.Edita(p, &visor.Relieves);
    EXPECT_TRUE(visto);
    return r;
  }
  int ed50 = -1;
  test::Temp_Dir dir;
  std::string iconos;
  TVolGPS* track = nullptr;
};

TEST_F(EditaPunto, TheDateAloneKeepsTheTimeOfDayAndTheUntouchedPosition) {
  TPuntVol& p = track->Punto(3);
  const TPuntoCoord antes = p.Coord;
  const TTemps hora = p.Hora;
  TForm_Edit_PuntTrack f;
  const bool cambiado = Edita(f, p, [&](TForm_Edit_PuntTrack& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), Idioma_Vuelos.Texto(241));
    EXPECT_EQ(d.LabelTiempo->text().toStdString(), std::string(Idioma_Vuelos.Texto(26)) + " (UTC)");
    EXPECT_EQ(d.PickerFecha->date(), QDate(hora.Anyo, hora.Mes, hora.Dia));
    EXPECT_EQ(d.PickerHora->time(), QTime(hora.Hora, hora.Minuto, int(hora.Segundo)));
    d.PickerFecha->setDate(QDate(2024, 2, 29));
  });
  EXPECT_TRUE(cambiado);
  EXPECT_EQ(p.Hora.Anyo, 2024);
  EXPECT_EQ(p.Hora.Mes, 2);
  EXPECT_EQ(p.Hora.Dia, 29);
  EXPECT_EQ(p.Hora.Hora, hora.Hora);
  EXPECT_EQ(p.Hora.Minuto, hora.Minuto);
  EXPECT_FLOAT_EQ(p.Hora.Segundo, hora.Segundo);
  // Shown in another datum and not touched, the position is not read back.
  EXPECT_EQ(p.Coord.Latitud, antes.Latitud);
  EXPECT_EQ(p.Coord.Longitud, antes.Longitud);
  EXPECT_EQ(p.Coord.Altitud, antes.Altitud);
}

TEST_F(EditaPunto, NoIconAndNoCommentRemoveTheCoursePointAndAnEmptyContainer) {
  TPuntVol& p = track->Punto(4);
  p.Pon_Icono((iconos + "/Summit.BMP").c_str(), "Top");
  ASSERT_NE(p.Adjuntos, nullptr);
  TForm_Edit_PuntTrack f;
  const bool cambiado = Edita(f, p, [&](TForm_Edit_PuntTrack& d) {
    ASSERT_EQ(d.ComboBoxIcon->count(), 3);  // no icon, then the two bitmaps
    EXPECT_EQ(d.ComboBoxIcon->itemText(0).toStdString(), Idioma_Balizas.Texto(26));
    EXPECT_EQ(d.ComboBoxIcon->currentText(), "Summit.BMP");
    EXPECT_EQ(d.EditComment->text(), "Top");
    d.EditComment->clear();
    d.ComboBoxIcon->setCurrentIndex(0);
  });
  EXPECT_TRUE(cambiado);
  EXPECT_EQ(p.Adjuntos, nullptr);

  // With another attachment the container stays with it.
  TPuntVol& q = track->Punto(5);
  q.Adjuntos = new TContenedor(&q);
  q.Adjuntos->Anyade_Fichero((iconos + "/notes.txt").c_str(), nullptr, 0);
  q.Pon_Icono((iconos + "/flag.bmp").c_str(), "");
  ASSERT_EQ(q.Adjuntos->Num_Elems(), 2);
  Edita(f, q, [&](TForm_Edit_PuntTrack& d) {
    EXPECT_EQ(d.ComboBoxIcon->currentText(), "flag.bmp");
    d.ComboBoxIcon->setCurrentIndex(0);
    EXPECT_EQ(d.Frame_Contenedor->Contenedor(), q.Adjuntos);
  });
  ASSERT_NE(q.Adjuntos, nullptr);
  ASSERT_EQ(q.Adjuntos->Num_Elems(), 1);
  EXPECT_EQ(q.Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO), nullptr);

  // Choosing an icon makes the container and the entry.
  TPuntVol& r = track->Punto(6);
  ASSERT_EQ(r.Adjuntos, nullptr);
  Edita(f, r, [&](TForm_Edit_PuntTrack& d) {
    const int i = d.ComboBoxIcon->findText("flag.bmp");
    ASSERT_GT(i, 0);
    d.ComboBoxIcon->setCurrentIndex(i);
  });
  ASSERT_NE(r.Adjuntos, nullptr);
  TFitxCont* icono = r.Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO);
  ASSERT_NE(icono, nullptr);
  EXPECT_EQ(fs::path(icono->Fichero.Texto()).filename(), "flag.bmp");
}

TEST_F(EditaPunto, AltitudesWithinHalfAMetreAreTheSameAndTheFilesFrameIsMadeOnce) {
  TPuntVol& p = track->Punto(2);
  const float altitud = p.Altitud();
  TForm_Edit_PuntTrack f;
  TFrame_Contenedor* frame = nullptr;
  const bool cambiado = Edita(f, p, [&](TForm_Edit_PuntTrack& d) {
    frame = d.Frame_Contenedor;
    d.Frame_Coordenadas_Punt->EditAltura->setText(QString::number(double(altitud) + 0.4, 'f', 1));
  });
  EXPECT_FALSE(cambiado);
  EXPECT_FLOAT_EQ(p.Altitud(), altitud);
  ASSERT_NE(frame, nullptr);

  const bool otra = Edita(f, p, [&](TForm_Edit_PuntTrack& d) {
    EXPECT_EQ(d.Frame_Contenedor, frame);
    d.Frame_Coordenadas_Punt->EditAltura->setText(QString::number(double(altitud) + 0.6, 'f', 1));
  });
  EXPECT_TRUE(otra);
  EXPECT_FLOAT_EQ(p.Coord.Altitud, altitud + 0.6f);
  EXPECT_FLOAT_EQ(p.Alt_GPS, altitud + 0.6f);
  EXPECT_FLOAT_EQ(p.Alt_Baro, altitud + 0.6f);
}

TEST_F(EditaPunto, AnUnreadablePositionKeepsTheDialogOpen) {
  config->Sistema.Set_Valor(0);
  TPuntVol& p = track->Punto(1);
  const TPuntoCoord antes = p.Coord;
  TForm_Edit_PuntTrack f;
  bool abierto = false;
  Edita(f, p, [&](TForm_Edit_PuntTrack& d) {
    d.Frame_Coordenadas_Punt->OnCambio();
    d.Frame_Coordenadas_Punt->EditZona->setText("9");
    d.BotCerrar->click();
    abierto = d.isVisible();
    // Put right again so that the dialog can close.
    d.Frame_Coordenadas_Punt->Inicializa(TPuntoCoordProy(antes), -1, false, -1, 0, nullptr, 0, 0);
  });
  EXPECT_TRUE(abierto);
  EXPECT_TRUE(guion.guion->Cajas.size() >= 1u);
}

TEST_F(EditaPunto, TheTrackFunctionAsksAboutTheSignatureAndMarksTheTrack) {
  track->Desmarca_Modificado();
  const int n = track->Num_Puntos();
  EXPECT_FALSE(Edita_Punto_Track(nullptr, *track, n, &visor));
  bool visto = false;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TForm_Edit_PuntTrack*>(QApplication::activeModalWidget());
    if (!d) return;
    visto = true;
    d->PickerHora->setTime(QTime(13, 14, 15));
    d->BotCerrar->click();
  });
  EXPECT_TRUE(Edita_Punto_Track(nullptr, *track, 7, &visor));
  EXPECT_TRUE(visto);
  EXPECT_EQ(track->Punto(7).Hora.Hora, 13);
  EXPECT_EQ(track->Punto(7).Hora.Minuto, 14);
  EXPECT_TRUE(track->Tiene_Flag(FLAG_ELEM_MODIFICADO));
}

// The position tab as a user sees it: the coordinate entry stands above the
// time, tall enough for its altitude and datum, inside the tab. A position
// typed in WGS 84 (the configured datum being European 1950) and an altitude
// move the point: the saved GPX holds them as typed, and the other points
// are where the flight's B records put them.
TEST_F(EditaPunto, ThePositionTabShowsTheEntryAndATypedPositionIsSaved) {
  config->Sistema.Set_Valor(1);
  config->Modo_Grados_Min_Seg.Set_Valor(0);
  track->Desmarca_Modificado();
  bool visto = false;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TForm_Edit_PuntTrack*>(QApplication::activeModalWidget());
    if (!d) return;
    visto = true;
    QApplication::processEvents();
    TFrame_Coordenadas* c = d->Frame_Coordenadas_Punt;
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->EditAltura->isVisible());
    EXPECT_TRUE(c->ComboBoxDatums->isVisible());
    // Every control of the entry lies within it and within the tab.
    for (QWidget* w : {static_cast<QWidget*>(c->Frame_Coordenada_X_o_lat),
                       static_cast<QWidget*>(c->Frame_Coordenada_Y_o_lon), static_cast<QWidget*>(c->EditAltura),
                       static_cast<QWidget*>(c->ComboBoxDatums)}) {
      SCOPED_TRACE(w->objectName().toStdString());
      EXPECT_LE(w->geometry().bottom(), c->height() - 1);
      const QPoint abajo = w->mapTo(d->TabSheetCoords, QPoint(0, w->height() - 1));
      EXPECT_LE(abajo.y(), d->TabSheetCoords->height() - 1);
      EXPECT_GE(abajo.y(), 0);
    }
    EXPECT_GE(d->LabelTiempo->mapTo(d->TabSheetCoords, QPoint(0, 0)).y(),
              c->mapTo(d->TabSheetCoords, QPoint(0, c->height())).y());
    const int wgs84 = c->ComboBoxDatums->findText(QString::fromUtf8(Lista_Datums.Datum(0).Nombre.Texto()));
    ASSERT_GE(wgs84, 0);
    ASSERT_NE(std::string(Lista_Datums.Datum(0).Nombre.Texto()).find("WGS"), std::string::npos);
    c->ComboBoxDatums->setCurrentIndex(wgs84);
    c->ComboBoxDatumsChange();
    c->Frame_Coordenada_X_o_lat->EditGr2->setPlainText("46.6N");
    c->Frame_Coordenada_Y_o_lon->EditGr2->setPlainText("8.3E");
    c->EditAltura->setText("1234");
    d->BotCerrar->click();
  });
  EXPECT_TRUE(Edita_Punto_Track(nullptr, *track, 3, &visor));
  EXPECT_TRUE(visto);
  EXPECT_TRUE(track->Tiene_Flag(FLAG_ELEM_MODIFICADO));

  const std::string gpx = dir.File("flight.gpx");
  DString error;
  ASSERT_TRUE(Guarda_GPX(*track, gpx.c_str(), error)) << error.Texto();
  const std::string texto = test::Read_File(gpx);
  std::vector<std::string> puntos;
  const std::regex trkpt(R"re(<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)">\s*<ele>([-0-9.]+)</ele>)re");
  for (auto i = std::sregex_iterator(texto.begin(), texto.end(), trkpt); i != std::sregex_iterator(); ++i)
    puntos.push_back((*i)[1].str() + " " + (*i)[2].str() + " " + (*i)[3].str());
  ASSERT_GE(puntos.size(), 5u) << texto.substr(0, 600);
  // The fixture's fixes 46°30.000'N 8°00.000'E then 0.250' and 0.400' further each.
  EXPECT_EQ(puntos[2].substr(0, 18), "46.508333 8.013333");
  EXPECT_EQ(puntos[3], "46.600000 8.300000 1234.0");
  EXPECT_EQ(puntos[4].substr(0, 18), "46.516667 8.026667");
}

}  // namespace
