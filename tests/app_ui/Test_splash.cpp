// The splash window driven tick by tick: when it activates the main window,
// when the language chooser comes, when it closes; its picture, its size
// without translucency, and that the user can neither close it nor activate it
// twice.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <filesystem>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_form_splash.h"

namespace {

// Calls the splash's timer handler by hand, so each 500 ms step happens exactly when a test asks
// for it and no real time passes. Muestra ties a splash to a main window, shows it and stops its
// timer; the ticks then lead to the language question, the main window's activation and the
// closing, the last two seen as messages left pending on the window. Whether a splash was already
// activated and whether the question was already shown are kept for the whole process, so they are
// reset before each test, and again for each case that needs a fresh start.
class Splash : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    TForm_Splash::Reinicia_Proceso();
    TAForm_DorodEDE::Reinicia_Activacion();
    preguntar_ = config->Preguntar_Idiomas_Inicio.Valor();
    idioma_ = config->num_idioma.Valor();
  }
  void TearDown() override {
    config->Preguntar_Idiomas_Inicio.Set_Valor(preguntar_);
    config->num_idioma.Set_Valor(idioma_);
  }
  // The splash of a main window, shown (its first activation) with its
  // timer stopped: the test ticks it.
  static TForm_Splash* Muestra(TAForm_DorodEDE& w) {
    auto* s = new TForm_Splash(&w);
    w.Pon_Splash(s);
    s->show();
    // Stopped after show, since the first activation is what starts it; stopping it earlier would
    // leave it running.
    s->TimerSplash->stop();
    return s;
  }
  bool preguntar_ = true;
  int idioma_ = 1;
};

TEST_F(Splash, TheMainWindowIsActivatedOnTheFourthTickAndTheSplashClosesOnTheTenth) {
  config->Preguntar_Idiomas_Inicio.Set_Valor(false);
  TAForm_DorodEDE w;
  auto* s = Muestra(w);
  EXPECT_EQ(s->TimerSplash->interval(), 500);
  // Becomes null by itself when the splash is destroyed, so the end of the test can check that
  // without touching a dead object.
  QPointer<TForm_Splash> vivo(s);
  for (int tick = 1; tick <= 10; ++tick) {
    SCOPED_TRACE(tick);
    s->TimerSplashTimer();
    // The time is counted in ticks, not read from a clock: tick 4 is 2000 ms and tick 10 is 5000
    // ms.
    EXPECT_EQ(s->Transcurrido_ms(), 500.0 * tick);
    EXPECT_EQ(TAForm_DorodEDE::Splash_Activado(), tick >= 4);
    EXPECT_EQ(w.isVisible(), tick >= 4);
    // Nothing pumps messages inside the loop, so one posted at tick 4 is still pending at tick 10.
    EXPECT_EQ(plat::Message_Pending(w.Handle(), WM_CONTINUA_INICIO), tick >= 4);
    EXPECT_EQ(plat::Message_Pending(w.Handle(), WM_CERRAR_SPLASH), tick >= 10);
  }
  EXPECT_FALSE(s->TimerSplash->isActive());
  plat::Pump_Messages();
  // Qt holds back deferred deletions until control returns to an event loop; none runs here, so
  // they are sent explicitly after the close message has been handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vivo.isNull());
  EXPECT_EQ(w.Splash(), nullptr);
}

TEST_F(Splash, OnTheFirstRunTheChooserComesOnceAtTwoSecondsBeforeTheActivation) {
  // Both languages appear with both values of the question, to show that the flag alone decides
  // and the language number does not.
  struct Caso {
    bool preguntar;
    int idioma;
    bool selector;
  } casos[] = {{true, 0, true}, {false, 0, false}, {true, 1, true}, {false, 1, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.preguntar << " " << c.idioma);
    TForm_Splash::Reinicia_Proceso();
    TAForm_DorodEDE::Reinicia_Activacion();
    config->Preguntar_Idiomas_Inicio.Set_Valor(c.preguntar);
    config->num_idioma.Set_Valor(c.idioma);
    TAForm_DorodEDE w;
    auto* s = Muestra(w);
    int veces = 0;
    double a_los = 0;
    bool activado_antes = true;
    // Takes the place of the real chooser and records when it was called and whether the main
    // window was already activated.
    s->Selector_Idioma = [&] {
      ++veces;
      a_los = s->Transcurrido_ms();
      activado_antes = TAForm_DorodEDE::Splash_Activado();
      return false;
    };
    // Goes past tick 4, so a chooser that came back on a later tick would be counted twice.
    for (int tick = 1; tick <= 8; ++tick) s->TimerSplashTimer();
    EXPECT_EQ(veces, c.selector ? 1 : 0);
    EXPECT_EQ(TForm_Splash::Selector_Mostrado(), c.selector);
    if (c.selector) {
      EXPECT_EQ(a_los, 2000.0);
      EXPECT_FALSE(activado_antes);
      EXPECT_TRUE(s->TimerSplash->isActive());  // started again after it
    }
    EXPECT_TRUE(TAForm_DorodEDE::Splash_Activado());
  }
}

// A new configuration (language 1, the question on) is asked; the answer
// reaches the main window's captions before it shows.
TEST_F(Splash, ALanguageChosenAtTheFirstRunTranslatesTheMainWindow) {
  config->Preguntar_Idiomas_Inicio.Set_Valor(true);
  config->num_idioma.Set_Valor(1);
  TAForm_DorodEDE w;
  // The Spanish caption is checked first, so the English one below can only come from the choice.
  ASSERT_EQ(w.MenuVerMapas->text().toStdString(), "Mapas");
  auto* s = Muestra(w);
  // Does by hand what accepting another language does: stores it, turns the question off, loads
  // the texts and returns true.
  s->Selector_Idioma = [] {
    config->num_idioma.Set_Valor(0);
    config->Preguntar_Idiomas_Inicio.Set_Valor(false);
    DString error;
    EXPECT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, error)) << error.Texto();
    return true;
  };
  // Four ticks are enough, as the question and the activation both fall on the fourth, in that
  // order.
  for (int tick = 1; tick <= 4; ++tick) s->TimerSplashTimer();
  EXPECT_TRUE(TForm_Splash::Selector_Mostrado());
  EXPECT_EQ(w.MenuVerMapas->text().toStdString(), "Maps");
  EXPECT_EQ(s->LabelVersion->text().toStdString(), std::string(Idioma_DorodEDE.Texto(4)) + " 6.4.e");
  DString error;
  // TearDown restores the configured number only; the loaded texts must go back here, or later
  // tests would read English.
  Idioma_Def_GPS.Pon_Idioma(1, error);
}

TEST_F(Splash, TheEditionsPictureIsReadWithItsAlpha) {
  EXPECT_STREQ(TForm_Splash::Fichero_Splash(1), "Splash_Terra_V6.png");
  EXPECT_STREQ(TForm_Splash::Fichero_Splash(0), "Splash_Soar_V6.png");
  EXPECT_STREQ(TForm_Splash::Fichero_Splash(4), "Splash_Tide_V6.png");
  EXPECT_STREQ(TForm_Splash::Fichero_Splash(2), "splash_4.jpg");
  config->Preguntar_Idiomas_Inicio.Set_Valor(false);
  TAForm_DorodEDE w;
  auto* s = Muestra(w);
  const QImage& imagen = s->Imagen();
  ASSERT_EQ(imagen.size(), QSize(654, 474));
  ASSERT_TRUE(imagen.hasAlphaChannel());
  EXPECT_EQ(qAlpha(imagen.pixel(0, 0)), 0);  // the rounded corner
  // The centre of the 654 by 474 picture, which must be fully opaque.
  EXPECT_EQ(qAlpha(imagen.pixel(327, 237)), 255);
  // Without translucency (offscreen has none) it shows blended over white.
  EXPECT_FALSE(TLayeredQORWin::Hay_Composicion());
  EXPECT_FALSE(s->Blend_Activo());
  const QImage fondo = s->ImageFondoSenderix->pixmap().toImage();
  ASSERT_FALSE(fondo.isNull());
  // The corner has alpha 0, so blending it over white leaves pure white.
  EXPECT_EQ(fondo.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(s->ImageFondoSenderix->height(), 473);
  EXPECT_EQ(s->LabelVersion->text().toStdString(), std::string(Idioma_DorodEDE.Texto(4)) + " 6.4.e");
}

// The user cannot close it, drags it by its picture, and a second
// activation in the run does nothing.
TEST_F(Splash, TheUserCannotCloseItAndASecondActivationDoesNothing) {
  config->Preguntar_Idiomas_Inicio.Set_Valor(false);
  TAForm_DorodEDE w;
  auto* s = Muestra(w);
  // QWidget::close returns false when the window refuses the close event.
  EXPECT_FALSE(s->close());
  EXPECT_TRUE(s->isVisible());
  EXPECT_TRUE(s->Arrastra_En(QPoint(10, 10)));
  EXPECT_TRUE(s->Arrastra_En(QPoint(600, 400)));
  EXPECT_FALSE(s->Arrastra_En(QPoint(10, 473)));  // the lower picture
  // There is no Reinicia_Proceso in between, so this counts as the second activation of the run.
  TForm_Splash otro(&w);
  otro.show();
  EXPECT_FALSE(otro.TimerSplash->isActive());
}

// Without translucency a picture larger than 200 by 200 gives the window its size.
TEST_F(Splash, WithoutTranslucencyTheWindowTakesThePicturesSize) {
  config->Preguntar_Idiomas_Inicio.Set_Valor(false);
  const std::string carpeta = plat::Program_Folder();
  // The test writes its own pictures under the name the splash loads, so the real one is moved
  // aside first.
  const std::string splash = carpeta + "/Splash_Terra_V6.png";
  const std::string guardado = carpeta + "/splash_guardado.png";
  std::filesystem::rename(splash, guardado);
  struct Caso {
    QSize picture;
    // Both sides must be over 200: 320 by 240 sets the window's size, while 200 by 400 fails on
    // its width and the window keeps 654 by 474.
    QSize ventana;
  } casos[] = {{{320, 240}, {320, 240}}, {{200, 400}, {654, 474}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.picture.width());
    TForm_Splash::Reinicia_Proceso();
    QImage p(c.picture, QImage::Format_ARGB32);
    p.fill(qRgba(10, 20, 30, 255));
    ASSERT_TRUE(p.save(QString::fromStdString(splash)));
    test::Write_File(carpeta + "/noblend.dat", "");
    TAForm_DorodEDE w;
    auto* s = Muestra(w);
    EXPECT_EQ(s->size(), c.ventana);
    EXPECT_FALSE(s->Blend_Activo());
  }
  std::filesystem::remove(carpeta + "/noblend.dat");
  // The rename replaces the last generated picture with the real one, which the test of the alpha
  // channel needs at 654 by 474.
  std::filesystem::rename(guardado, splash);
}

}  // namespace
