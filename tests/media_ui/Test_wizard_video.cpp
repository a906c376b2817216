// The video synchronisation wizard end to end: a track point chosen by its
// track's id, a video written by the AVI recorder opened and moved to a frame
// through the player's bar, the frame captured, and the finish cutting the
// track into the video's own segment with the video attached (kind 7) -- for
// a 4 s video and for one of 125.9 s captured at 83.7 s, and nothing when the
// start falls before the track. Also the page-3 controls without a video,
// the frame texts and a track gone from the document; a screenshot of page 3
// when SENDERIX_MEDIA_PNG names a folder.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_util.h"
#include "Contenedor.h"
#include "Datums_util.h"
#include "Dib_ig.h"
#include "Entorno_datos.h"
#include "Grabador_avi.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Test_util.h"
#include "Unit_form_wizard_video.h"
#include "Video_grabber.h"
#include "Video_vetra.h"
#include "Vol_gps.h"

namespace {

bool Espera_Asistente(const std::function<bool()>& c, double segundos = 30) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  while (!c()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    plat::Pump_Messages();
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TTempsUTC Hora(int h, int m, int s) { return TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, h, m, s); }

// Frames of 32 x 24, frame k of red k % 250, at the rate given; Motion JPEG.
std::string Escribe_Video(const std::string& f, int frames, int fps) {
  TGrabadorAVI g;
  g.Compresor_Fijo = TGrabadorAVI::Motion_JPEG;
  g.Calidad_JPEG = 90;
  DString e;
  EXPECT_TRUE(g.Abre(nullptr, f.c_str(), 32, 24, fps, e)) << e.Texto();
  TDibIG img;
  img.Crea(32, 24, 24);
  for (int k = 0; k < frames; ++k) {
    img.Rellena_Color(TColorIG::TColorIG_RGB(uint8_t(k % 250), 60, 200));
    EXPECT_TRUE(g.Graba_Frame(img, e));
  }
  g.Cierra();
  return f;
}

class WizardVideo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::Carga_Idioma(); }
  void SetUp() override {
    if (!TVideoGrabber::Disponible()) GTEST_SKIP() << "GStreamer does not start";
    test::Carga_Datums();
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    TVideoGrabber::Dispositivos_Prueba = true;
    TVideoGrabber::Salida_Audio = "fakesink";
    plat::Clear_Messages();
    Nuevo_Track();
    documento_.Track = [this](uint64_t id) -> TVolGPS* {
      return track_ && track_->Id_Elemento() == id ? track_.get() : nullptr;
    };
    documento_.Redibuja = [this] { ++redibujos_; };
    documento_.Refresca = [this] { ++refrescos_; };
    documento_.Punto_En_Pantalla = [this](const QPoint& p, uint64_t& track, int& punto) {
      soltado_ = p;
      track = track_->Id_Elemento();
      punto = 300;
      return true;
    };
  }
  // One point a second from 09:55:00 to 10:05:00 UTC, saved beside the videos.
  void Nuevo_Track() {
    track_ = std::make_unique<TVolGPS>(nullptr);
    for (int i = 0; i <= 600; ++i) {
      auto* p = new TPuntVol(nullptr);
      p->Coord = TPuntoCoord(2.0 + i * 1e-4, 41.0 + i * 1e-4, 100.f);
      p->Hora = Hora(9, 55, 0);
      p->Hora.Suma(TDifTemps(double(i)));
      track_->Inserta_Punto(p, -1, false);
    }
    track_->Fichero = TStringNomFitx(carpeta_.File("t.gpx").c_str());
  }
  void TearDown() override {
    plat::Clear_Messages();
    TVideoGrabber::Dispositivos_Prueba = false;
    TVideoGrabber::Salida_Audio = "autoaudiosink";
    if (cfg_) config = anterior_config_;
    if (!anterior_.empty()) plat::Set_Program_Folder(anterior_);
  }
  // The index of the point i seconds after 09:55:00.
  static int Indice(int h, int m, int s) { return (h - 9) * 3600 + (m - 55) * 60 + s; }
  // The points that begin a segment after the first, with their times.
  std::vector<std::string> Cortes() const {
    std::vector<std::string> r;
    for (int i = 1; i < track_->Num_Puntos(); ++i)
      if (track_->Punto(i).Continua == 0) {
        DString t;
        track_->Punto(i).Hora.Texto_Hora(t);
        r.push_back(t.Texto());
      }
    return r;
  }
  // The attachments of kind 7 on the track: (point's time, file).
  std::vector<std::pair<std::string, std::string>> Videos() const {
    std::vector<std::pair<std::string, std::string>> r;
    for (int i = 0; i < track_->Num_Puntos(); ++i) {
      const TPuntVol& p = track_->Punto(i);
      if (!p.Datos_Tramo || !p.Datos_Tramo->Adjuntos) continue;
      const TContenedor* c = p.Datos_Tramo->Adjuntos;
      for (int k = 0; k < c->Num_Elems(); ++k)
        if (c->Elem_Lectura(k).Tipo_Fichero == ADJUNTO_VIDEO) {
          DString t;
          p.Hora.Texto_Hora(t);
          r.emplace_back(t.Texto(), c->Elem_Lectura(k).Fichero.Texto());
        }
    }
    return r;
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
  std::unique_ptr<TVolGPS> track_;
  TDocumentoVideo documento_;
  int redibujos_ = 0, refrescos_ = 0;
  QPoint soltado_;
};

TEST_F(WizardVideo, FrameTexts) {
  EXPECT_EQ(TForm_Wizard_Video::Texto_Progreso(837, 0, 1, 23, 7).toStdString(), "Frame: 837 Temps: 00:01:23 07");
  EXPECT_EQ(TForm_Wizard_Video::Texto_Progreso(5, 12, 0, 9, 0).toStdString(), "Frame: 5 Temps: 12:00:09 00");
  const std::string v = Idioma_Video.Texto(27), f = Idioma_Video.Texto(26), t = Idioma_Competicion.Texto(13);
  EXPECT_EQ(v, "Video");
  EXPECT_EQ(f, "Frame");
  EXPECT_EQ(TForm_Wizard_Video::Texto_Frame("/a/b/vuelo.avi", true, 837, 837000000).toStdString(),
            v + ": vuelo.avi\n" + f + ": 837\n" + t + ": 83 s");
  EXPECT_EQ(TForm_Wizard_Video::Texto_Frame("/a/b/vuelo.avi", false, 837, 837000000).toStdString(),
            v + ": vuelo.avi\n" + f + ": \n" + t + ": ");
}

TEST_F(WizardVideo, PagesPointAndControlsWithoutAVideo) {
  TForm_Wizard_Video w;
  w.Muestra(documento_);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.Pagina(), 1);
  EXPECT_EQ(w.windowTitle().toStdString(), Idioma_Video.Texto(17));
  // Without a point: three empty rows on page 2, four on page 4.
  EXPECT_EQ(w.Taula->rowCount(), 3);
  EXPECT_EQ(w.Taula1->rowCount(), 4);
  EXPECT_EQ(w.Taula1->item(0, 0)->text().toStdString(), Idioma_DorodEDE.Texto(176));
  w.Button1Click();
  EXPECT_EQ(w.Pagina(), 2);
  EXPECT_FALSE(w.Button7->isEnabled());
  // The target dropped on the map: the document's point there.
  w.Suelta_Objetivo(QPoint(120, 80));
  EXPECT_EQ(soltado_, QPoint(120, 80));
  ASSERT_TRUE(w.Hay_Punto());
  EXPECT_EQ(w.Indice(), 300);
  EXPECT_EQ(w.Track_Elegido(), track_.get());
  EXPECT_TRUE(w.Button7->isEnabled());
  EXPECT_EQ(redibujos_, 1);
  ASSERT_EQ(w.Taula->rowCount(), 3);
  EXPECT_EQ(w.Taula->item(0, 0)->text().toStdString(), Idioma_DorodEDE.Texto(21));
  EXPECT_EQ(w.Taula->item(2, 1)->text().toStdString(), "10:00:00");
  EXPECT_EQ(w.Taula1->rowCount(), 3);
  w.esborraClick();
  EXPECT_FALSE(w.Hay_Punto());
  EXPECT_FALSE(w.Button7->isEnabled());
  EXPECT_EQ(w.Taula->item(2, 1)->text().toStdString(), "");
  w.Pon_Punto(track_->Id_Elemento(), 300);
  // Page 3 without a video: the player and the page's own buttons hidden.
  w.Button7Click();
  EXPECT_EQ(w.Pagina(), 3);
  ASSERT_NE(w.Video(), nullptr);
  for (QWidget* c : std::initializer_list<QWidget*>{w.PanelVideo, w.TrackBar1, w.capturar, w.esborra1, w.Edit,
                                                    w.RichEdit, w.Panel10, w.Panel12, w.play, w.Button11})
    EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
  EXPECT_FALSE(w.Button8->isEnabled());
  // A name typed that is no file empties the video's name.
  w.EditVideo->setText(QString::fromStdString(carpeta_.File("no.avi")));
  w.EditVideoKeyPress();
  EXPECT_TRUE(w.Fichero_Video().Es_Vacio());
  EXPECT_TRUE(w.PanelVideo->isHidden());
  // The track deleted meanwhile: the point is no longer drawn nor finished.
  track_.reset();
  EXPECT_EQ(w.Track_Elegido(), nullptr);
  w.Button9Click();
  EXPECT_EQ(refrescos_, 0);
  EXPECT_TRUE(w.isVisible());
  w.close();
  EXPECT_EQ(w.Video(), nullptr);
}

struct CasoSincronia {
  const char* nombre;
  int frames, fps, frame;  // the video and the frame captured
  int h, m, s;             // the chosen point's time
  bool al_lado;            // the video beside the track's file
  std::vector<std::string> cortes;
  std::string hora_video;  // the time of the point carrying it; empty: none
};

TEST_F(WizardVideo, FinishingLinksTheVideoToItsOwnSegment) {
  std::filesystem::create_directories(carpeta_.File("otra"));
  const std::vector<CasoSincronia> casos = {
      // Frame 50 of 25 a second: 2 s in, 4 s long; from 09:59:58, cut at
      // the points before the start and before the end.
      {"4 s", 100, 25, 50, 10, 0, 0, true, {"09:59:57", "10:00:01"}, "09:59:57"},
      // 83.7 s in: 83 whole seconds back, 09:58:37; 125.9 s long: 125 s.
      {"125.9 s", 1259, 10, 837, 10, 0, 0, false, {"09:58:36", "10:00:41"}, "09:58:36"},
      // The start before the track's first point: nothing.
      {"before", 1259, 10, 837, 9, 55, 30, true, {}, ""},
  };
  for (const CasoSincronia& c : casos) {
    SCOPED_TRACE(c.nombre);
    Nuevo_Track();
    refrescos_ = 0;
    const std::string f =
        Escribe_Video(carpeta_.File(std::string(c.al_lado ? "" : "otra/") + "v" + std::to_string(c.frames) + ".avi"),
              c.frames, c.fps);
    const int puntos = track_->Num_Puntos();
    TForm_Wizard_Video w;
    w.Muestra(documento_);
    w.Pon_Punto(track_->Id_Elemento(), Indice(c.h, c.m, c.s));
    w.Button1Click();
    w.Button7Click();
    ASSERT_TRUE(w.Abre_Video(f.c_str()));
    EXPECT_FALSE(w.PanelVideo->isHidden());
    EXPECT_FALSE(w.capturar->isHidden());
    TVideoGrabber& g = *w.Video()->Grabber();
    // The bar spans the frames; moving it moves the player.
    ASSERT_TRUE(Espera_Asistente([&] { return w.TrackBar1->maximum() == c.frames - 1; }));
    w.Video()->Pausa();
    w.TrackBar1->setValue(c.frame);
    ASSERT_TRUE(Espera_Asistente([&] { return g.Player_Frame_Position() == c.frame; }));
    ASSERT_TRUE(Espera_Asistente([&] { return w.Edit->text().startsWith(QString("Frame: %1 ").arg(c.frame)); }));
    const int64_t ms = int64_t(c.frame) * 1000 / c.fps;
    char esperado[64];
    std::snprintf(esperado, sizeof esperado, "Frame: %d Temps: %.2d:%.2d:%.2d %.2d", c.frame, int(ms / 3600000),
                  int(ms / 60000 % 60), int(ms / 1000 % 60), c.frame % c.fps);
    EXPECT_EQ(w.Edit->text().toStdString(), esperado);
    EXPECT_EQ(w.TrackBar1->value(), c.frame);
    if (c.frames == 100)
      if (const char* dir = std::getenv("SENDERIX_MEDIA_PNG"))
        w.grab().save(QString::fromUtf8(dir) + "/wizard_video_3.png");
    w.capturarClick();
    EXPECT_TRUE(w.Capturado());
    EXPECT_EQ(w.Frame_Capturado(), c.frame);
    EXPECT_EQ(w.Tiempo_Capturado(), int64_t(c.frame) * 10000000 / c.fps);
    EXPECT_TRUE(std::filesystem::is_regular_file(w.Imagen_Capturada().Texto()));
    const std::string imagen = w.Imagen_Capturada().Texto();
    EXPECT_TRUE(w.Button8->isEnabled());
    w.Button8Click();
    EXPECT_EQ(w.Pagina(), 4);
    EXPECT_FALSE(w.Image2->pixmap().isNull());
    w.Button9Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Video(), nullptr);
    EXPECT_EQ(Cortes(), c.cortes);
    if (c.hora_video.empty()) {
      EXPECT_TRUE(Videos().empty());
      EXPECT_EQ(track_->Num_Puntos(), puntos);
    } else {
      const std::string nombre = c.al_lado ? std::filesystem::path(f).filename().string() : f;
      EXPECT_EQ(Videos(), (std::vector<std::pair<std::string, std::string>>{{c.hora_video, nombre}}));
      EXPECT_EQ(track_->Num_Puntos(), puntos + 2);
    }
    EXPECT_EQ(refrescos_, 1);
    // The captured frame lives while the wizard does.
    EXPECT_TRUE(std::filesystem::is_regular_file(imagen));
  }
}

}  // namespace
