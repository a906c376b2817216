// The track tools 2203, 2204 and 2208 on the real main window reach their
// dialogs through the hooks its creation installs: the join dialog over the
// other recording read from its file, and the times dialog after the
// question about the times the track has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Principal_prueba.h"
#include "Punt_vol.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_form_tiempos_tracks.h"
#include "Unit_form_unir_tracks.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

namespace {

// Acts on the first modal dialog of type T that comes up.
template <class T>
void Con_Modal(std::function<void(T*)> accion) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, accion] {
    if (auto* d = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      accion(d);
      if (d->isVisible()) d->reject();
    }
  });
  timer->start();
}

class DialogosTrack : public prueba::Principal {
 protected:
  // A GPX track of n fixes 10 s apart from 10:00, with altitudes.
  std::string Gpx(const std::string& nombre, int n, int altura) {
    std::string texto =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>t</name><trkseg>\n";
    for (int i = 0; i < n; ++i) {
      char linea[200];
      std::snprintf(linea, sizeof linea,
                    "<trkpt lat=\"41.5\" lon=\"%.6f\"><ele>%d</ele><time>2024-06-01T10:%02d:%02d.000Z</time></trkpt>\n",
                    2.0 + i * 0.001, altura, i * 10 / 60, i * 10 % 60);
      texto += linea;
    }
    texto += "</trkseg></trk>\n</gpx>\n";
    const std::string f = dir.File(nombre);
    test::Write_File(f, texto);
    return f;
  }
  TVolGPS* Abre_Y_Selecciona(const std::string& fichero) {
    w->Ejecutar_Comanda(554, fichero.c_str());
    TVolGPS* t = nullptr;
    for (TVolGPS* v : w->Visor()->Vuelos.Vuelos)
      if (v) t = v;
    // As a right click on it does: the element the commands work on.
    if (t) w->Visor()->Pon_Activo(t);
    return t;
  }
  test::Temp_Dir dir;
};

TEST_F(DialogosTrack, TimesAskFirstThenTheDialogGivesThem) {
  TVolGPS* t = Abre_Y_Selecciona(Gpx("a.gpx", 30, 100));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Num_Puntos(), 30);
  // No: the times stay and no dialog shows.
  cajas->Respuestas = {plat::IDNO};
  bool visto = false;
  w->Ejecutar_Comanda(2208);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Vuelos.Texto(223));
  // Yes: the dialog gives every point a time from the start and the speed.
  cajas->Respuestas = {plat::IDYES};
  Con_Modal<TForm_Tiempos_Tracks>([&](TForm_Tiempos_Tracks* d) {
    visto = true;
    d->DateTimePickerFecha->setDate(QDate(2023, 5, 4));
    d->DateTimePickerHora->setTime(QTime(9, 30, 0));
    d->EditVelocidad->setText("4,5");
    d->BotOk->click();
  });
  w->Ejecutar_Comanda(2208);
  EXPECT_TRUE(visto);
  EXPECT_EQ(t->Punto(0).Hora.Anyo, 2023);
  EXPECT_GT(t->Punto(29).Hora.Segundos(), t->Punto(0).Hora.Segundos());
  EXPECT_TRUE(t->Esta_Modificado());
}

TEST_F(DialogosTrack, JoinReadsTheOtherTrackAndRunsTheDialog) {
  TVolGPS* t = Abre_Y_Selecciona(Gpx("a.gpx", 40, 100));
  ASSERT_NE(t, nullptr);
  const std::string otro = Gpx("b.gpx", 40, 900);
  for (int id : {2203, 2204}) {
    SCOPED_TRACE(id);
    cajas->Ficheros.push_back({otro});
    cajas->Vistas.clear();
    std::string titulo;
    // As they are; the altitude question (kind 1) answered No: B's taken.
    cajas->Respuestas = {plat::IDNO, plat::IDOK};
    Con_Modal<TForm_Unir_Tracks>([&](TForm_Unir_Tracks* d) {
      titulo = d->windowTitle().toStdString();
      d->BotonUnirTalCual->click();
    });
    w->Ejecutar_Comanda(id);
    EXPECT_EQ(titulo, Idioma_Vuelos.Texto(id == 2203 ? 109 : 198));
    ASSERT_FALSE(cajas->Dialogos.empty());
    EXPECT_EQ(cajas->Dialogos.back().title, Idioma_Vuelos.Texto(id == 2203 ? 93 : 199));
    ASSERT_FALSE(cajas->Vistas.empty());
    EXPECT_EQ(cajas->Vistas.back().texto, Idioma_Vuelos.Texto(94));
  }
  EXPECT_FLOAT_EQ(t->Punto(5).Alt_GPS, 900.f);
  // The other track was only read: one track in the document.
  int n = 0;
  for (TVolGPS* v : w->Visor()->Vuelos.Vuelos) n += v != nullptr;
  EXPECT_EQ(n, 1);
}

}  // namespace
