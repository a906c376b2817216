// The media frame: the picture's fit, zoom and scroll bars, the zoom steps,
// which extensions show what, the missing file's box, the display countdown
// with the animation paused and resumed only by the frame that paused it, a
// video played in viewing mode, and the capture mode's status table; with a
// screenshot of both modes when SENDERIX_MEDIA_PNG names a folder.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Dib_ig.h"
#include "Entorno_datos.h"
#include "Grabador_avi.h"
#include "Jpeg_png_ig.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Test_util.h"
#include "Unit_frame_media.h"
#include "Unit_frame_video.h"
#include "Video_vetra.h"

namespace {

// The main window as the frame sees it: the messages it posts.
struct Principal : plat::Receiver {
  Principal() { handle = plat::Register_Receiver(this); }
  ~Principal() override { plat::Unregister_Receiver(handle); }
  void Receive(plat::Message& m) override { recibidos.push_back({m.number, m.wparam}); }
  plat::Handle handle = 0;
  std::vector<std::pair<uint32_t, uint64_t>> recibidos;
};

bool Espera(const std::function<bool()>& c, double segundos = 30) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  while (!c()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    plat::Pump_Messages();
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void Imagen_PNG(const std::string& f, int ancho, int alto, TColorIG color) {
  TDibIG img;
  ASSERT_TRUE(img.Crea(ancho, alto, 24));
  img.Rellena_Color(color);
  DString e;
  ASSERT_TRUE(Graba_PNG(f.c_str(), img, e)) << e.Texto();
}

void Guarda_Si_Pedido(QWidget& w, const char* nombre) {
  if (const char* dir = std::getenv("SENDERIX_MEDIA_PNG")) w.grab().save(QString::fromUtf8(dir) + "/" + nombre);
}

class FrameMedia : public ::testing::Test {
 protected:
  // The missing file's box reads its language line.
  static void SetUpTestSuite() { test::Carga_Idioma(); }
  void SetUp() override {
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    TVideoGrabber::Dispositivos_Prueba = true;
    TVideoGrabber::Salida_Audio = "fakesink";
    TFrame_Media::Pon_Ventana_Principal(principal_.handle);
    plat::Clear_Messages();
  }
  void TearDown() override {
    plat::Clear_Messages();
    TFrame_Media::Pon_Ventana_Principal(0);
    TVideoGrabber::Dispositivos_Prueba = false;
    TVideoGrabber::Salida_Audio = "autoaudiosink";
    config = anterior_config_;
    plat::Set_Program_Folder(anterior_);
  }
  // A frame whose Panel_Principal is ancho x alto.
  std::unique_ptr<TFrame_Media> Frame(int ancho, int alto) {
    auto f = std::make_unique<TFrame_Media>();
    f->resize(ancho, alto + 28);
    f->show();
    QApplication::processEvents();
    return f;
  }
  void Tamanyo_Principal(TFrame_Media& f, int ancho, int alto) {
    const int extra = f.height() - f.Panel_Principal->height();
    f.resize(ancho, alto + extra);
    QApplication::processEvents();
    ASSERT_EQ(f.Panel_Principal->width(), ancho);
    ASSERT_EQ(f.Panel_Principal->height(), alto);
    f.PaintBoxPaint();
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
  Principal principal_;
  test::Guion_Instalado guion_;
};

TEST_F(FrameMedia, FitZoomAndScrollTable) {
  struct Caso {
    int W, H, w, h, zoom;
    TRectIG esperado;
  } casos[] = {
      // Wider than high: fitted by height, centred, never enlarged.
      {400, 300, 2000, 1000, 100, {-100, 0, 500, 300}},
      {400, 300, 200, 100, 100, {100, 100, 300, 200}},
      // Higher than wide: fitted by width.
      {300, 400, 1000, 2000, 100, {0, -100, 300, 500}},
      // A 400 x 200 rectangle zoomed 150 and 50.
      {400, 300, 400, 200, 150, {-200, -50, 600, 350}},
      {400, 300, 400, 200, 50, {100, 100, 300, 200}},
      // The smallest zoom: 47 off every side of a 100 x 100 picture.
      {400, 300, 100, 100, 5, {197, 147, 203, 153}},
      {400, 300, 1, 1, 5, {199, 150, 200, 151}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " zoom " + std::to_string(c.zoom));
    const TRectIG r = TFrame_Media::Rect_Imagen(c.W, c.H, 0, 0, c.w, c.h, c.zoom, 0, 0, 0);
    EXPECT_EQ(r.left, c.esperado.left);
    EXPECT_EQ(r.top, c.esperado.top);
    EXPECT_EQ(r.right, c.esperado.right);
    EXPECT_EQ(r.bottom, c.esperado.bottom);
  }
  // Zoom 150 on 400 x 200 gives 800 x 400; 50 gives 200 x 100.
  EXPECT_EQ(TFrame_Media::Rect_Imagen(400, 300, 0, 0, 400, 200, 150, 0, 0, 0).Ancho(), 800);
  EXPECT_EQ(TFrame_Media::Rect_Imagen(400, 300, 0, 0, 400, 200, 150, 0, 0, 0).Alto(), 400);
  EXPECT_EQ(TFrame_Media::Rect_Imagen(400, 300, 0, 0, 400, 200, 50, 0, 0, 0).Ancho(), 200);
  EXPECT_EQ(TFrame_Media::Rect_Imagen(400, 300, 0, 0, 400, 200, 50, 0, 0, 0).Alto(), 100);
  // Scrolling: right by (box width - W) x fx, down by height x fy x 0.1.
  const TRectIG m = TFrame_Media::Rect_Imagen(400, 300, 0, 0, 2000, 1000, 100, 0.5, 0.5, 600);
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.top, 15);

  // The frame itself: the picture in a 400 x 300 panel and its scroll bar.
  const std::string png = carpeta_.File("ancha.png");
  Imagen_PNG(png, 2000, 1000, TColorIG::TColorIG_RGB(200, 30, 30));
  auto f = Frame(400, 300);
  f->Muestra(0, nullptr, nullptr, png.c_str(), 0.0f);
  Tamanyo_Principal(*f, 400, 300);
  EXPECT_TRUE(f->Panel_PaintBox->isVisible());
  EXPECT_EQ(f->Panel_PaintBox->geometry(), QRect(-100, 0, 600, 300));
  EXPECT_TRUE(f->ScrollBarHoritz->isVisible());
  EXPECT_EQ(f->ScrollBarHoritz->maximum(), 600);
  EXPECT_EQ(f->ScrollBarHoritz->pageStep(), 200);
  EXPECT_EQ(f->ScrollBarHoritz->singleStep(), 200);
  EXPECT_FALSE(f->ScrollBarVertical->isVisible());
  EXPECT_TRUE(f->Panel_Foto->isVisible());
  Guarda_Si_Pedido(*f, "media_foto.png");
  // Zoomed in until the box is higher than the panel: the vertical bar
  // starts in the middle, its changes a tenth of the height.
  for (int i = 0; i < 10; ++i) f->Button1Click();
  EXPECT_EQ(f->Zoom(), 150);
  EXPECT_TRUE(f->ScrollBarVertical->isVisible());
  EXPECT_EQ(f->ScrollBarVertical->maximum(), f->Panel_PaintBox->height());
  EXPECT_EQ(f->ScrollBarVertical->singleStep(), f->Panel_PaintBox->height() / 10);
}

TEST_F(FrameMedia, ZoomStepsExtensionsAndTheMissingFile) {
  const std::string png = carpeta_.File("a.png"), jpeg = carpeta_.File("b.JPEG"), mp4 = carpeta_.File("c.mp4");
  Imagen_PNG(png, 40, 30, TColorIG::TColorIG_RGB(0, 200, 0));
  {
    TDibIG img;
    img.Crea(40, 30, 24);
    img.Rellena_Color(TColorIG::TColorIG_RGB(0, 0, 200));
    DString e;
    ASSERT_TRUE(Graba_JPEG(jpeg.c_str(), img, e));
  }
  test::Write_File(mp4, "movie");
  auto f = Frame(300, 200);
  // Zoom stops at 400 and 5; "TamReal" returns to 100.
  for (int i = 0; i < 100; ++i) f->Button1Click();
  EXPECT_EQ(f->Zoom(), 400);
  for (int i = 0; i < 100; ++i) f->Button2Click();
  EXPECT_EQ(f->Zoom(), 5);
  f->Button3Click();
  EXPECT_EQ(f->Zoom(), 100);
  f->Button4Click();
  EXPECT_TRUE(f->Ajuste());
  // The wheel zooms only in viewing mode.
  f->Muestra(0, nullptr, nullptr, png.c_str(), 0.0f);
  f->FrameMouseWheelUp();
  EXPECT_EQ(f->Zoom(), 105);
  f->FrameMouseWheelDown();
  EXPECT_EQ(f->Zoom(), 100);

  struct Caso {
    const std::string* fichero;
    bool imagen;
  } casos[] = {{&png, true}, {&jpeg, true}, {&mp4, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(*c.fichero);
    auto g = Frame(300, 200);
    g->Muestra(0, nullptr, nullptr, c.fichero->c_str(), 0.0f);
    EXPECT_EQ(g->Imagen() != nullptr, c.imagen);
    EXPECT_EQ(g->Panel_PaintBox->isVisible(), c.imagen);
    EXPECT_EQ(g->Video(), nullptr);
  }
  EXPECT_TRUE(guion_.guion->Cajas.empty());
  // A missing file: the box, nothing shown.
  auto g = Frame(300, 200);
  g->Muestra(0, nullptr, nullptr, carpeta_.File("none.png").c_str(), 1.0f);
  ASSERT_EQ(guion_.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion_.guion->Cajas[0].Texto, "File not found");
  EXPECT_EQ(guion_.guion->Cajas[0].Caption, "Senderix");
  EXPECT_EQ(guion_.guion->Cajas[0].Flags & 0xF0u, unsigned(plat::MB_ICONERROR));
  EXPECT_FALSE(g->Panel_PaintBox->isVisible());
}

TEST_F(FrameMedia, CountdownClosesAndOnlyThePausingFrameResumes) {
  const std::string png = carpeta_.File("a.png");
  Imagen_PNG(png, 40, 30, TColorIG::TColorIG_RGB(0, 200, 0));
  config->Visualizar_Fotos_tiempo.Set_Valor(true);
  config->Segundos_Visualizar_Foto.Set_Valor(5);
  config->Pausar_Animacion_Fotos.Set_Valor(true);
  auto f = Frame(300, 200);
  f->setProperty("id_frame", 42);
  f->Muestra(0, nullptr, nullptr, png.c_str(), 1.0f);
  EXPECT_TRUE(f->Timer1->isActive());
  EXPECT_EQ(f->Timer1->interval(), 1000);
  EXPECT_EQ(f->Cuenta_Atras(), 5);
  plat::Pump_Messages();
  ASSERT_EQ(principal_.recibidos.size(), 1u);
  EXPECT_EQ(principal_.recibidos[0], std::make_pair(uint32_t(0x4542), uint64_t(707)));
  for (int tic = 1; tic <= 5; ++tic) f->Timer1Timer();
  plat::Pump_Messages();
  EXPECT_EQ(principal_.recibidos.size(), 1u);
  f->Timer1Timer();
  plat::Pump_Messages();
  ASSERT_EQ(principal_.recibidos.size(), 2u);
  EXPECT_EQ(principal_.recibidos[1], std::make_pair(uint32_t(0x5556), uint64_t(42)));
  f.reset();
  plat::Pump_Messages();
  ASSERT_EQ(principal_.recibidos.size(), 3u);
  EXPECT_EQ(principal_.recibidos[2], std::make_pair(uint32_t(0x4542), uint64_t(706)));

  // Without an animation running (speed 0) nothing is paused, counted or resumed.
  principal_.recibidos.clear();
  auto g = Frame(300, 200);
  g->Muestra(0, nullptr, nullptr, png.c_str(), 0.0f);
  EXPECT_FALSE(g->Timer1->isActive());
  g.reset();
  // Nor by a frame that paused nothing (the option off).
  config->Pausar_Animacion_Fotos.Set_Valor(false);
  auto h = Frame(300, 200);
  h->Muestra(0, nullptr, nullptr, png.c_str(), 1.0f);
  h.reset();
  plat::Pump_Messages();
  EXPECT_TRUE(principal_.recibidos.empty());
}

// Three frames of Motion JPEG, each of one colour.
std::string Avi_Colores(const test::Temp_Dir& dir, const std::vector<TColorIG>& colores) {
  const std::string f = dir.File("colores.avi");
  TGrabadorAVI g;
  g.Compresor_Fijo = TGrabadorAVI::Motion_JPEG;
  DString e;
  EXPECT_TRUE(g.Abre(nullptr, f.c_str(), 64, 48, 5, e));
  for (TColorIG c : colores) {
    TDibIG img;
    img.Crea(64, 48, 24);
    img.Rellena_Color(c);
    EXPECT_TRUE(g.Graba_Frame(img, e));
  }
  g.Cierra();
  return f;
}

TEST_F(FrameMedia, AVideoPlaysInViewingMode) {
  const std::string avi = Avi_Colores(carpeta_, {TColorIG::TColorIG_RGB(240, 200, 0), TColorIG::TColorIG_RGB(0, 0, 250),
                                                 TColorIG::TColorIG_RGB(0, 250, 0)});
  auto f = Frame(320, 240);
  const double inicio = 0;
  f->Muestra(0, nullptr, &inicio, avi.c_str(), 0.0f);
  ASSERT_NE(f->Video(), nullptr);
  EXPECT_TRUE(f->Reproduciendo());
  ASSERT_NE(f->Superficie(), nullptr);
  ASSERT_TRUE(Espera([&] { return f->Superficie()->Frames() > 0; }));
  EXPECT_TRUE(f->Superficie()->isVisible());
  EXPECT_EQ(f->Superficie()->size(), f->Panel_Principal->size());
  const QColor c = f->Superficie()->Imagen().pixelColor(32, 24);
  EXPECT_NEAR(c.red(), 240, 10);
  EXPECT_NEAR(c.green(), 200, 10);
  EXPECT_LT(c.blue(), 20);
  f->Pausa();
  EXPECT_FALSE(f->Reproduciendo());
  f->Continua();
  EXPECT_TRUE(f->Reproduciendo());
}

TEST_F(FrameMedia, CaptureModeStatusTable) {
  auto f = Frame(480, 300);
  f->Muestra(1, nullptr, nullptr, nullptr, 1.0f);
  ASSERT_NE(f->Video(), nullptr);
  EXPECT_TRUE(f->Panel_Video->isVisible());
  EXPECT_EQ(f->Panel_Video->height(), 80);
  EXPECT_TRUE(f->Reproduciendo());
  EXPECT_FALSE(f->Grabando());
  EXPECT_EQ(f->capturadora1->text(), "Test camera");
  EXPECT_EQ(f->codecvid1->text(), "Motion JPEG");
  EXPECT_EQ(f->codecaud1->text(), "PCM");
  const QColor texto = f->palette().color(QPalette::WindowText);
  struct Caso {
    bool r, p;
    const char* estado;
    bool rojo, grabar, previsualizar;
  } casos[] = {
      {true, true, "Recording", true, true, false},
      {false, true, "Playing", false, true, true},
      {false, false, "Stop", false, false, true},
      {true, false, "Recording", true, true, true},
  };
  // The table through the buttons, in its order: record while previewing,
  // stop recording and preview again, preview off, record without preview.
  ASSERT_TRUE(Espera([&] { return f->Superficie() && f->Superficie()->Frames() > 1; }));
  f->Estado();
  EXPECT_EQ(f->Estat1->text(), "Playing");
  Guarda_Si_Pedido(*f, "media_captura.png");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado);
    f->recording->setChecked(c.r);
    f->preview->setChecked(c.p);
    // The flags as the handlers leave them, then the status.
    if (c.r) {
      f->recordingClick();
      ASSERT_TRUE(f->Grabando());
    } else if (f->Grabando()) {
      f->recordingClick();
    }
    f->previewClick();
    EXPECT_EQ(f->Grabando(), c.r);
    EXPECT_EQ(f->Reproduciendo(), c.p);
    EXPECT_EQ(f->Estat1->text().toStdString(), c.estado);
    EXPECT_EQ(f->Estat1->palette().color(QPalette::WindowText), c.rojo ? QColor(Qt::red) : texto);
    EXPECT_EQ(f->recording->isEnabled(), c.grabar);
    EXPECT_EQ(f->preview->isEnabled(), c.previsualizar);
    if (c.r) EXPECT_FALSE(f->archivo1->text().isEmpty());
  }
  f->recording->setChecked(false);
  f->recordingClick();
  EXPECT_EQ(f->Estat1->text(), "Stop");

  // A recording whose folder cannot be written: not recording, "Stop".
  config->Vuelos_moving_map.Set_Valor(carpeta_.File("missing/folder").c_str());
  f->preview->setChecked(true);
  f->previewClick();
  f->recording->setChecked(true);
  f->recordingClick();
  EXPECT_FALSE(f->Grabando());
  EXPECT_FALSE(f->recording->isChecked());
  EXPECT_EQ(f->Estat1->text(), "Stop");
  EXPECT_FALSE(f->Video()->Grabando());
}

}  // namespace
