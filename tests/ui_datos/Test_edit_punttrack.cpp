// The track-point dialog on a real flight under European 1950: the date
// alone keeps the time of day, the no-icon choice removes the course point
// (and its container when it was alone), the altitude threshold, the
// attached-files frame made once, and the 3D view's command hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "Config_gps.h"
#include "Contenedor.h"
#include "Datums_util.h"
#include "Fichero_igc.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Punt_vol.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_frame_contenedor.h"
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

}  // namespace
