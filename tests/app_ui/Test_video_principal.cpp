// The video commands on the real main window, with GStreamer's test devices
// (no camera): the media frame in its capture mode (261 on and off), the
// window's own video object recording and stopping (262, and its failure
// box), the map's overlay text reaching the active video, and the video
// synchronisation wizard (2357: its question without a track, shown once
// while visible, its point drawn over the map after each paint).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStackedWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Config_gps.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_form_wizard_video.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_media.h"
#include "Video_grabber.h"
#include "Video_vetra.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

class VideoPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    if (!TVideoGrabber::Disponible()) GTEST_SKIP() << "GStreamer does not start";
    TVideoGrabber::Dispositivos_Prueba = true;
    TVideoGrabber::Sin_Dispositivos = false;
    TVideoGrabber::Salida_Audio = "fakesink";
    prueba::Principal::SetUp();
    config->Vuelos_moving_map.Set_Valor(dir.Path().c_str());
  }
  void TearDown() override {
    if (w) prueba::Principal::TearDown();
    TVideoGrabber::Dispositivos_Prueba = false;
    TVideoGrabber::Sin_Dispositivos = false;
    TVideoGrabber::Salida_Audio = "autoaudiosink";
    if (config) config->Campos_MovingMap_Video.Set_Valor("");
  }
  bool Espera(const std::function<bool()>& c) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!c()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      Bombea();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // A GPX track of n points every 10 s from 10:00:00 UTC.
  TVolGPS* Abre_Track(const std::string& nombre, int n) {
    std::string texto =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>t</name><trkseg>\n";
    for (int i = 0; i < n; ++i) {
      char linea[200];
      std::snprintf(linea, sizeof linea,
                    "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>100</ele><time>2024-05-01T10:%02d:%02dZ</time></trkpt>\n",
                    41.5 + i * 0.001, 2.0 + i * 0.001, (i * 10) / 60, (i * 10) % 60);
      texto += linea;
    }
    texto += "</trkseg></trk>\n</gpx>\n";
    const std::string f = dir.File(nombre);
    test::Write_File(f, texto);
    return w->Visor()->Anyadir_Vuelo_GPS(f.c_str(), nullptr);
  }
  // The wizard has no meta-object of its own: found by its type.
  TForm_Wizard_Video* Asistente() {
    for (QWidget* c : w->findChildren<QWidget*>())
      if (auto* a = dynamic_cast<TForm_Wizard_Video*>(c)) return a;
    return nullptr;
  }
  bool Frame_Media_Abierto() {
    return w->Menus()->Frame_Abierto && w->Menus()->Frame_Abierto(TMenusPrincipal::Frame_Media);
  }
  test::Temp_Dir dir;
};

TEST_F(VideoPrincipal, MediaFrameInCaptureModeOnAndOff) {
  w->Ejecutar_Comanda(261);
  TFrame_Media* f = w->Frame_Media();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Modo(), 1);
  EXPECT_TRUE(Frame_Media_Abierto());
  EXPECT_EQ(w->Frames_Abiertos("TFrame_Media").size(), 1u);
  ASSERT_NE(f->Video(), nullptr);
  // Without an own video object the overlay goes to the frame's.
  EXPECT_EQ(w->Video_Activo(), f->Video());
  EXPECT_EQ(f->Panel_Video->height(), TFrame_Media::Alto_Panel_Video);
  w->Ejecutar_Comanda(261);
  EXPECT_EQ(w->Frame_Media(), nullptr);
  EXPECT_FALSE(Frame_Media_Abierto());
  EXPECT_EQ(w->Video_Activo(), nullptr);
}

TEST_F(VideoPrincipal, VideoCaptureRecordsWithTheMapTextAndStops) {
  Abre_Track("t.gpx", 5);
  config->Campos_MovingMap_Video.Set_Valor("0,");
  EXPECT_EQ(w->Visor()->Grabador_Video(), nullptr);
  w->Ejecutar_Comanda(262);
  TVideoVetra* v = w->Video();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_TRUE(v->Grabando());
  EXPECT_TRUE(w->Menus()->Grabando_Video());
  EXPECT_EQ(w->Video_Activo(), v);
  const std::string fichero = v->Fichero_Grabacion().Texto();
  EXPECT_EQ(std::filesystem::path(fichero).parent_path(), std::filesystem::path(dir.Path()));
  // After a live position the map's field text becomes the overlay.
  ASSERT_NE(w->Visor()->Grabador_Video(), nullptr);
  w->Visor()->Texto_Video();
  EXPECT_FALSE(v->Texto().Es_Vacia());
  EXPECT_EQ(v->Grabber()->Overlay_Texto(), v->Texto().Texto());
  ASSERT_TRUE(Espera([&] { return v->Grabber()->Frames_Grabados() >= 3; }));
  // 262 again stops it; the object stays for the next start.
  w->Ejecutar_Comanda(262);
  EXPECT_EQ(w->Video(), v);
  EXPECT_FALSE(v->Grabando());
  EXPECT_FALSE(w->Menus()->Grabando_Video());
  v->Grabber()->Espera_Conversion();
  EXPECT_TRUE(std::filesystem::is_regular_file(fichero));
  EXPECT_GT(std::filesystem::file_size(fichero), 1000u);
}

TEST_F(VideoPrincipal, VideoCaptureThatCannotStartShowsWhyAndGoes) {
  // A folder that cannot be written.
  config->Vuelos_moving_map.Set_Valor(dir.File("no/existe").c_str());
  w->Ejecutar_Comanda(262);
  EXPECT_EQ(w->Video(), nullptr);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONERROR);
  EXPECT_FALSE(cajas->Vistas[0].texto.empty());
  EXPECT_FALSE(w->Menus()->Grabando_Video());
  EXPECT_EQ(w->Visor()->Grabador_Video(), nullptr);
}

TEST_F(VideoPrincipal, SynchronisationWizardOncePerTrackAndItsPointOnTheMap) {
  // Without a track: the question, and Cancel opens nothing.
  w->Ejecutar_Comanda(2357);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Fotos.Texto(29));
  EXPECT_EQ(Asistente(), nullptr);
  cajas->Vistas.clear();
  // Two tracks: nothing either.
  TVolGPS* t = Abre_Track("t.gpx", 30);
  ASSERT_NE(t, nullptr);
  TVolGPS* otro = Abre_Track("u.gpx", 3);
  w->Ejecutar_Comanda(2357);
  EXPECT_EQ(Asistente(), nullptr);
  w->Visor()->Cierra_Elemento(otro);
  Bombea();
  w->Ejecutar_Comanda(2357);
  TForm_Wizard_Video* a = Asistente();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->Pagina(), 1);
  a->Button1Click();
  a->Pon_Punto(t->Id_Elemento(), 12);
  ASSERT_TRUE(a->Hay_Punto());
  // While it is visible 2357 leaves it as it is.
  w->Ejecutar_Comanda(2357);
  EXPECT_EQ(Asistente(), a);
  EXPECT_EQ(a->Pagina(), 2);
  EXPECT_TRUE(a->Hay_Punto());
  EXPECT_TRUE(cajas->Vistas.empty());

  // After each paint of the map: a red disc of radius 10 at the point.
  w->Visor()->Zoom_Todo(true, nullptr);
  w->Visor()->Repinta(nullptr);
  Bombea();
  QWidget* mapa = w->Frame_2D()->PaintBoxGPS;
  TPointIG p;
  ASSERT_TRUE(w->Visor()->Dc->Coord_a_Pixel(t->Punto(12).Coord, p));
  ASSERT_TRUE(mapa->rect().contains(p.x + 12, p.y));
  const QImage img = mapa->grab().toImage();
  if (const char* d = std::getenv("SENDERIX_MEDIA_PNG")) img.save(QString::fromUtf8(d) + "/wizard_video_map.png");
  auto rojo = [&](int x, int y) {
    const QColor c = img.pixelColor(x, y);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
  };
  EXPECT_TRUE(rojo(p.x, p.y));
  EXPECT_TRUE(rojo(p.x + 7, p.y));
  EXPECT_TRUE(rojo(p.x, p.y - 7));
  EXPECT_FALSE(rojo(p.x + 13, p.y));

  // Closed, the next 2357 starts over at page 1 without a point.
  a->Cancelar4Click();
  EXPECT_FALSE(a->isVisible());
  w->Ejecutar_Comanda(2357);
  EXPECT_EQ(Asistente(), a);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->Pagina(), 1);
  EXPECT_FALSE(a->Hay_Punto());
  a->close();
}

}  // namespace
