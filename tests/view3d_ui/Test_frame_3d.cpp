// The 3D frame on a virtual X screen: it starts OpenGL on its widget, builds
// the terrain of a viewer holding one calibrated map of one colour and shows
// that colour (lit) under the target and the background above the horizon;
// the mouse and the wheel move the camera, the exaggeration bar follows
// [3D] Proporcion_Z, the status bar shows the data fields, a map hidden in
// the viewer rebuilds the textures once, and the failures of the start and
// of the repaint are the warnings they should be.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSlider>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Avisos.h"
#include "Capas_3d.h"
#include "Dem.h"
#include "Dialogos_guion.h"
#include "Modelo_visor_3d.h"
#include "Plat_messages.h"
#include "Proy_utm.h"
#include "Relieve.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"
#include "Vol_gps.h"
#include "Frame_3d_prueba.h"

namespace {

struct Aviso {
  int codigo;
  std::string texto;
  int tipo;
};

// A viewer over UTM 31 with one map of one colour, 4 km by 3 km, and the
// frame on it; warnings recorded.
class Frame3D : public frame3d_test::Con_Frame_3D {
 protected:
  static constexpr uint32_t Verde = 0x00C000;  // 0xRRGGBB of the map's picture

  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Use_3D_Fog.Set_Valor(false);
    config->Minimum_Altitide_MovingMap.Set_Valor(5.0);
    // A gradient background: its sky is [3D] Color_Degradado_Arriba3.
    config->Tipo_Fondo_3D.Set_Valor(1);
    avisos_previos = Pon_Receptor_Avisos(
        [this](int c, const char* t, int k) { avisos.push_back({c, t ? t : "", k}); });
    avisos::Reinicia_Repeticiones();
    Crea_Frame();
  }
  void TearDown() override {
    Cierra_Frame();
    if (frame3d_test::Con_Pantalla_X()) {
      Pon_Receptor_Avisos(avisos_previos);
      visor_test::Entorno::TearDown();
    }
  }

  bool Abre_Mapa() {
    if (frame3d_test::Escribe_Mapa(dir, "verde", Verde).empty()) return false;
    return visor->Abre_Mapa(dir.File("verde.map").c_str(), 1, true, nullptr) != nullptr;
  }
  // The map's area.
  TRectCoord Area() const {
    TRectCoord r;
    r.Anyade_Punto(mapa_test::En_Metros(-2000, -1500), 0, true);
    r.Anyade_Punto(mapa_test::En_Metros(2000, 1500), 0, true);
    return r;
  }
  // Shows the frame and waits for the widget's context.
  void Muestra() {
    ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
  }
  void Inicia() {
    Muestra();
    frame->Inicializa(visor.get(), Area(), nullptr, false, 3000.0);
    frame->Inicia_3D(4, true);
    ASSERT_TRUE(frame->Iniciado()) << (avisos.empty() ? "" : avisos.back().texto);
  }
  // Waits until the layer textures are made (the model thread's repaint
  // message) and the centre is drawn in the map's colour.
  bool Espera_Mapa(int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (frame->Texturas_Pendientes()) continue;
      if (Es_Verde(Centro())) return true;
    }
    return false;
  }
  QImage Imagen() { return frame->PaintBox3D->grabFramebuffer(); }
  QRgb Centro() {
    const QImage i = Imagen();
    return i.pixel(i.width() / 2, i.height() / 2);
  }
  // The map's green, lit: green clearly above red and blue.
  static bool Es_Verde(QRgb c) { return qGreen(c) > 80 && qRed(c) < qGreen(c) / 3 && qBlue(c) < qGreen(c) / 3; }
  int Cuenta(int codigo) const {
    int n = 0;
    for (const Aviso& a : avisos) n += a.codigo == codigo;
    return n;
  }

  std::vector<Aviso> avisos;
  TReceptorAvisos avisos_previos;
  // Boxes (the slow-driver warning of a loaded machine) are answered, not shown.
  test::Guion_Instalado dialogos;
};

TEST_F(Frame3D, ShowsTheMapDrapedOverTheGroundAndTheBackgroundAboveIt) {
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  // No DEM: the layered model, flat at altitude 0; the view starts in
  // perspective over the area's centre.
  EXPECT_TRUE(frame->Modelo()->Capas_Creadas());
  EXPECT_TRUE(frame->Contexto().Perspectiva);
  ASSERT_TRUE(Espera_Mapa()) << std::hex << Centro();
  EXPECT_EQ(Cuenta(3002) + Cuenta(3003) + Cuenta(3005) + Cuenta(3006) + Cuenta(3007) + Cuenta(3008), 0);
  // Looking up, the sky gradient (from [3D] Color_Degradado_Abajo3 at the
  // horizon to Color_Degradado_Arriba3) fills the top of the picture.
  IDC_3D_Coords& dc = frame->Contexto();
  dc.Inclinacion = -0.35;
  frame->Repintate();
  const QImage arriba = Imagen();
  const TColorIG alto(uint32_t(config->Color_Degradado_Arriba3.Valor()));
  const TColorIG bajo(uint32_t(config->Color_Degradado_Abajo3.Valor()));
  const QRgb p = arriba.pixel(arriba.width() / 2, 2);
  EXPECT_LT(qRed(p), bajo.GetR() - 10) << std::hex << p;
  EXPECT_GT(qRed(p), alto.GetR() + 10) << std::hex << p;
  EXPECT_LT(qGreen(p), bajo.GetG() - 10) << std::hex << p;
  EXPECT_GT(qGreen(p), alto.GetG() + 10) << std::hex << p;
  // The frame time is measured and the status bar shows the fields.
  EXPECT_GT(frame->Repintados(), 1);
  EXPECT_NE(std::string(frame->Texto_Campos().Texto()).find("Camera altitude"), std::string::npos);
}

TEST_F(Frame3D, RightDragTurnsAndTheWheelStepsTheCamera) {
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  ASSERT_TRUE(Espera_Mapa());
  IDC_3D_Coords& dc = frame->Contexto();
  const QImage antes = Imagen();
  const double rumbo = dc.Rumbo, inclinacion = dc.Inclinacion;
  QWidget* caja = frame->PaintBox3D;
  const QPoint a(200, 150), b(260, 140);
  QMouseEvent pulsa(QEvent::MouseButtonPress, a, caja->mapToGlobal(a), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(caja, &pulsa);
  EXPECT_EQ(frame->Modo_Arrastre(), 1);
  QMouseEvent mueve(QEvent::MouseMove, b, caja->mapToGlobal(b), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(caja, &mueve);
  QMouseEvent suelta(QEvent::MouseButtonRelease, b, caja->mapToGlobal(b), Qt::RightButton, Qt::NoButton,
                     Qt::NoModifier);
  QApplication::sendEvent(caja, &suelta);
  EXPECT_EQ(frame->Modo_Arrastre(), 0);
  // Perspective without a fixed distance: 60 pixels right turn the heading
  // by -0.6, 10 up raise the pitch by 0.1.
  EXPECT_NEAR(dc.Rumbo, rumbo - 0.6, 1e-9);
  EXPECT_NEAR(dc.Inclinacion, inclinacion + 0.1, 1e-9);
  EXPECT_NE(Imagen(), antes);

  // A wheel notch forward moves the free camera along its view by
  // 0.002 x 120 of its height above the ground.
  const TPuntoCoord objetivo = dc.Objetivo;
  const double altura = objetivo.Altitud;
  QWheelEvent rueda(QPointF(a), QPointF(caja->mapToGlobal(a)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(caja, &rueda);
  const double paso = std::hypot(objetivo.Distancia(dc.Objetivo, 0), dc.Objetivo.Altitud - altura);
  EXPECT_NEAR(paso, 0.24 * altura * std::hypot(std::cos(dc.Inclinacion), std::sin(dc.Inclinacion) / 3) / 1.0,
              0.02 * altura);
}

TEST_F(Frame3D, AShownFlightDrawsItsUpperLineInItsColourWithTheGroundLineBelow) {
  ASSERT_TRUE(Abre_Mapa());
  // Mode 1: a flight gets both lines, the ground one in Color_Track_Suelo.
  // The track passes north of the centre, where the map is looked for.
  config->Modo_Pintar_Track_Suelo_3D.Set_Valor(1);
  config->Color_Track_Suelo.Set_Valor(0xFF0000);  // blue (0x00BBGGRR)
  config->Espesor_Track_3D.Set_Valor(3);
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i <= 60; ++i) {
    auto* p = new TPuntVol();
    p->Coord = mapa_test::En_Metros(-1500 + 50.0 * i, 1000);
    p->Coord.Altitud = 300.f;
    p->Alt_GPS = p->Alt_Baro = p->Coord.Altitud;
    t->Inserta_Punto(p, -1, false);
  }
  t->Color = TColorIG::Rojo();
  visor->Vuelos.Anyade_Track(t, -1);
  Inicia();
  ASSERT_TRUE(Espera_Mapa());
  ASSERT_NE(frame->Tracks_3D().Lineas(t), nullptr);
  IDC_3D_Coords& dc = frame->Contexto();
  // A free camera 1200 m south of the track and 1100 m up, looking north
  // and down: 1000 m above the ground and more, the near plane is 0.1.
  dc.Objetivo = mapa_test::En_Metros(0, -200);
  dc.Objetivo.Altitud = 1100.f;
  dc.Distancia = 0;
  dc.Inclinacion = 0.7;
  dc.Rumbo = 3.141592653589793;
  frame->Repintate();
  const QImage i = Imagen();
  auto pixel = [&](double altura, vector2D& p) {
    TPuntoCoord c = mapa_test::En_Metros(0, 1000);
    c.Altitud = float(altura);
    bool visible = false;
    frame->PaintBox3D->makeCurrent();
    dc.Coord_a_Pantalla(c, p, visible, true);
    return i.pixel(int(std::lround(p.x)), int(std::lround(p.y)));
  };
  vector2D arriba, abajo;
  const QRgb c_arriba = pixel(300, arriba), c_abajo = pixel(3, abajo);
  EXPECT_GT(abajo.y, arriba.y + 5);  // the ground line lies below
  EXPECT_DOUBLE_EQ(dc.Plano_Cercano, 0.1);
  EXPECT_GT(qRed(c_arriba), 200) << std::hex << c_arriba;
  EXPECT_LT(qGreen(c_arriba), 60);
  EXPECT_GT(qBlue(c_abajo), 200) << std::hex << c_abajo;
  EXPECT_LT(qGreen(c_abajo), 60);
}

TEST_F(Frame3D, TheExaggerationBarFollowsProporcionZ) {
  config->Proporcion_Z.Set_Valor(1.5);
  Muestra();
  frame->Inicializa(visor.get(), Area(), nullptr, false, 3000.0);
  QSlider* barra = frame->TrackBarExageracion;
  EXPECT_EQ(barra->value(), barra->maximum() - 1);
  EXPECT_EQ(frame->LabelExageracionZ->text().toStdString(), "1.5x");
  barra->setValue(barra->maximum() - 2);
  EXPECT_DOUBLE_EQ(config->Proporcion_Z.Valor(), 2.0);
  EXPECT_EQ(frame->LabelExageracionZ->text().toStdString(), "2x");
  barra->setValue(0);
  EXPECT_DOUBLE_EQ(config->Proporcion_Z.Valor(), 10.0);
  barra->setValue(barra->maximum());
  EXPECT_DOUBLE_EQ(config->Proporcion_Z.Valor(), 1.0);
  config->Proporcion_Z.Set_Valor(3.0);
  frame->Inicializa(visor.get(), Area(), nullptr, false, 3000.0);
  EXPECT_EQ(barra->value(), barra->maximum() - 3);
}

TEST_F(Frame3D, StartRaisesTheMovingMapMarginAndTheStatusShowsTheFrameRate) {
  config->Minimum_Altitide_MovingMap.Set_Valor(2.0);
  Inicia();
  EXPECT_EQ(config->Minimum_Altitide_MovingMap.Valor(), 3.0);
  config->Campos__Status_3D.Set_Valor("1705,");
  frame->Pon_Tiempos(40, 12);
  frame->Actualiza_Estado();
  EXPECT_NE(std::string(frame->Texto_Campos().Texto()).find(" 25 3di:12ms "), std::string::npos)
      << frame->Texto_Campos().Texto();
  config->Campos__Status_3D.Set_Valor("1705,1703,1704,10,3,6,");
}

TEST_F(Frame3D, HidingAMapRebuildsTheTexturesOnce) {
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  ASSERT_TRUE(Espera_Mapa());
  const int n = frame->Texturas_Regeneradas();
  frame->Datos_Cambiados();
  EXPECT_EQ(frame->Texturas_Regeneradas(), n);
  visor->Charts.Mapa(0).Pon_Flag(FLAG_ELEM_VISIBLE, false);
  frame->Datos_Cambiados();
  EXPECT_EQ(frame->Texturas_Regeneradas(), n + 1);
  frame->Datos_Cambiados();
  EXPECT_EQ(frame->Texturas_Regeneradas(), n + 1);
}

TEST_F(Frame3D, AContextThatCannotBeMadeWarnsOnceAndNeverDraws) {
  // Never shown: the widget has no context.
  frame->Inicializa(visor.get(), Area(), nullptr, false, 3000.0);
  frame->Inicia_3D(4, true);
  ASSERT_EQ(Cuenta(3002), 1);
  EXPECT_EQ(avisos.back().tipo, 0);
  EXPECT_EQ(avisos.back().texto.rfind("OpenGL Error: Error in wglCreateContext", 0), 0u) << avisos.back().texto;
  EXPECT_FALSE(frame->Iniciado());
  const size_t n = avisos.size();
  frame->Repintate();
  frame->MsgRepintar(0);
  EXPECT_EQ(frame->Repintados(), 0);
  EXPECT_EQ(avisos.size(), n);
}

TEST_F(Frame3D, RepaintMessageBeforeInicializaIsLoggedAndDrawsNothing) {
  plat::Post_Message(frame->Handle(), TFrame_3D::WM_REPINTAR_3D, 0, 0);
  frame3d_test::Espera(200);
  ASSERT_EQ(Cuenta(3012), 1);
  EXPECT_EQ(avisos.back().texto, "Error, TFrame_3D::MsgRepintar without FRAME3D");
  EXPECT_EQ(avisos.back().tipo, 1);
  EXPECT_EQ(frame->Repintados(), 0);
}

TEST_F(Frame3D, ACameraThatCannotBePlacedGivesTheClearedBackground) {
  Inicia();
  // The window is exposed first: before that a repaint has nothing to draw on.
  frame3d_test::Espera(300);
  frame->Contexto().Proyeccion_Vista = nullptr;
  // Reading the picture back draws a frame, exposed or not.
  const int n = frame->Repintados();
  const QImage i = Imagen();
  EXPECT_EQ(frame->Repintados(), n + 1);
  const TColorIG fondo(uint32_t(config->Color_Degradado_Arriba3.Valor()));
  for (QPoint p : {QPoint(1, 1), QPoint(i.width() / 2, i.height() / 2), QPoint(i.width() - 2, i.height() - 2)}) {
    EXPECT_NEAR(qRed(i.pixel(p)), fondo.GetR(), 2);
    EXPECT_NEAR(qBlue(i.pixel(p)), fondo.GetB(), 2);
  }
  EXPECT_TRUE(frame->Ultimo_Error().Es_Vacia());
}

TEST_F(Frame3D, ClosingReleasesTheContextAndTheModel) {
  Inicia();
  EXPECT_TRUE(frame->Contexto().Hay_Contexto());
  EXPECT_TRUE(TFrame_3D::Frame_Inicializado());
  EXPECT_TRUE(frame->Cierra_3D());
  EXPECT_FALSE(frame->Contexto().Hay_Contexto());
  EXPECT_EQ(frame->Modelo(), nullptr);
  EXPECT_FALSE(TFrame_3D::Frame_Inicializado());
  // A repaint after the close does nothing and raises nothing.
  const size_t n = avisos.size();
  frame->Repintate();
  EXPECT_EQ(avisos.size(), n);
}

}  // namespace

// The background: a free camera 20 km south of the map looking south sees
// only the bands ([3D] Tipo_Fondo_3D 1, Ocean_Color below the horizon).
class Fondo3D : public Frame3D {
 protected:
  void Camara(double altitud, double inclinacion) {
    IDC_3D_Coords& dc = frame->Contexto();
    dc.Objetivo = mapa_test::En_Metros(0, -20000);
    dc.Objetivo.Altitud = float(altitud);
    dc.Distancia = 0;
    dc.Inclinacion = inclinacion;
    dc.Rumbo = 0;
    // The sky's numbers follow the camera placed by the previous repaint;
    // reading the picture back draws a frame even when the window is not
    // exposed.
    Imagen();
    Imagen();
  }
  // The ocean colour lit from above, as the frame lights it.
  TColorIG Oceano() {
    TColorIG c(uint32_t(config->Ocean_Color.Valor()));
    frame->Contexto().Color_Luz(c, vector3D(0, 0, 1), false);
    return c;
  }
  static void Espera_Color(QRgb p, TColorIG c, int tolerancia = 3) {
    EXPECT_NEAR(qRed(p), c.GetR(), tolerancia) << std::hex << p;
    EXPECT_NEAR(qGreen(p), c.GetG(), tolerancia) << std::hex << p;
    EXPECT_NEAR(qBlue(p), c.GetB(), tolerancia) << std::hex << p;
  }
};

TEST_F(Fondo3D, LevelAtSeaLevelTheSkyGradientFillsAboveTheHorizonAndTheGroundBandBelow) {
  config->Ocean_Color.Set_Valor(0x20A040);
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  ASSERT_TRUE(Espera_Mapa());
  Camara(0, 0);
  const QImage i = Imagen();
  // The horizon, 80 km away (a camera counts 500 m at least), lies just
  // below the centre: the ground band fills the lower part.
  Espera_Color(i.pixel(i.width() / 2, i.height() * 3 / 4), Oceano());
  Espera_Color(i.pixel(10, i.height() - 2), Oceano());
  // The sky band is 4 half-heights tall at 0 m: the colour at the top edge
  // lies (1 - q) / 4 of the way from the lower colour to the upper one, q
  // the horizon's height (the first row above the ground band).
  EXPECT_LT(frame->Contexto().Altitud_Camara(), 10.0);
  int fila = i.height() - 1;
  const TColorIG suelo = Oceano();
  while (fila > 0 && std::abs(qGreen(i.pixel(i.width() / 2, fila)) - suelo.GetG()) <= 3) --fila;
  const double q = 1 - 2.0 * (fila + 0.5) / i.height();
  EXPECT_LT(std::fabs(q), 0.5);
  const double f = (1 - q) / (4 * std::pow(2.0, -2 * frame->Contexto().Altitud_Camara() / 10000));
  const TColorIG abajo(uint32_t(config->Color_Degradado_Abajo3.Valor()));
  const TColorIG arriba(uint32_t(config->Color_Degradado_Arriba3.Valor()));
  const auto mezcla = [f](int a, int b) { return uint8_t(std::lround((1 - f) * a + f * b)); };
  Espera_Color(i.pixel(i.width() / 2, 0),
               TColorIG::TColorIG_RGB(mezcla(abajo.GetR(), arriba.GetR()), mezcla(abajo.GetG(), arriba.GetG()),
                                      mezcla(abajo.GetB(), arriba.GetB())),
               4);
}

TEST_F(Fondo3D, LookingUpMoreSteeplyThan81DegreesDrawsNoBackground) {
  // In perspective a positive pitch looks down. With a 160-degree field the
  // bottom edge of a view 80 degrees up is level: the horizon lies near it
  // and the lower colour of the gradient fills the bottom row. Steeper than
  // 81 degrees nothing is drawn and the clear colour (the sky colour below
  // 10,000 m) fills the picture. Looking down that steeply the ground band
  // fills it, under the terrain.
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  ASSERT_TRUE(Espera_Mapa());
  frame->Contexto().Campo_Vision = 160;
  const TColorIG cielo(uint32_t(config->Color_Degradado_Arriba3.Valor()));
  const TColorIG abajo(uint32_t(config->Color_Degradado_Abajo3.Valor()));
  Camara(0, -80 * 3.141592653589793 / 180);
  QImage i = Imagen();
  const QRgb fondo = i.pixel(i.width() / 2, i.height() - 1);
  EXPECT_GT(qRed(fondo), (abajo.GetR() + 3 * cielo.GetR()) / 4) << std::hex << fondo;
  EXPECT_GT(qGreen(fondo), (abajo.GetG() + 3 * cielo.GetG()) / 4) << std::hex << fondo;
  Camara(0, -82 * 3.141592653589793 / 180);
  i = Imagen();
  for (QPoint p : {QPoint(1, 1), QPoint(i.width() / 2, i.height() / 2), QPoint(i.width() / 2, i.height() - 1)})
    Espera_Color(i.pixel(p), cielo, 2);
}

TEST_F(Fondo3D, TheStarsAre3000GreyToWhitePointsAroundTheWholeSky) {
  Inicia();
  frame3d_test::Espera(300);
  IDC_3D_Coords& dc = frame->Contexto();
  // The star sphere (radius 2 A + 9,600 km) shrunk into the view cube and
  // seen from above the pole, on a black picture.
  frame->PaintBox3D->makeCurrent();
  dc.Guarda_Matrices();
  glScaled(1 / 2e7, 1 / 2e7, 1 / 2e7);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  frame->Pinta_Estrellas(dc);
  const int w = dc.Ancho(), h = dc.Alto();
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  dc.Restaura_Matrices();
  glEnable(GL_DEPTH_TEST);
  frame->PaintBox3D->doneCurrent();
  int estrellas = 0, otros = 0, x_min = w, x_max = 0, y_min = h, y_max = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      if (p[0] == p[1] && p[1] == p[2] && p[0] >= 127) {
        ++estrellas;
        x_min = std::min(x_min, x), x_max = std::max(x_max, x);
        y_min = std::min(y_min, y), y_max = std::max(y_max, y);
      } else {
        ++otros;
      }
    }
  // Radius 9,600 km of 20,000 km: the disc spans 0.48 of the picture;
  // few of the 3000 points fall on one another.
  EXPECT_GT(estrellas, 2500);
  EXPECT_LE(estrellas, 3000);
  EXPECT_EQ(otros, 0);
  EXPECT_NEAR(double(y_max - y_min) / h, 0.48, 0.02);
  EXPECT_NEAR(double(x_max - x_min) / w, 0.48, 0.02);
}

// Binding the frame to the viewer gives the tracks opened before their
// reliefs the ground altitudes under their points.
TEST_F(Frame3D, BindingTheFrameGivesTheTracksTheirGroundAltitudes) {
  auto* r = new TRelieve(&visor->Relieves);
  r->dem = new Tdem(r, r);
  TProyeccion p;
  p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  ASSERT_TRUE(r->dem->Crea_Vacia(p, 430000 - 3000, 4600000 - 3000, 430000 + 3000, 4600000 + 3000, 30, 30));
  auto altura = [](double x) { return 700 + (x - 430000) / 10; };
  for (int f = 0; f < r->dem->Num_Filas; ++f)
    for (int c = 0; c < r->dem->Num_Columnas; ++c)
      r->dem->Asigna_Altura(c, f, std::lround(altura(r->dem->Celda_a_XY(c, f).x)));
  r->dem->Calcula_Max_Min();
  visor->Relieves.Anyade_Relieve(r, -1);
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i <= 10; ++i) {
    auto* q = new TPuntVol();
    q->Coord = mapa_test::En_Metros(-1000 + 200.0 * i, 0);
    q->Coord.Altitud = 2000.f;
    q->Alt_GPS = q->Alt_Baro = q->Coord.Altitud;
    t->Inserta_Punto(q, -1, false);
  }
  visor->Vuelos.Anyade_Track(t, -1);
  ASSERT_FALSE(t->Hay_Alt_Suelo);
  EXPECT_EQ(t->Punto(3).Alt_Suelo, -1.f);
  Muestra();
  frame->Inicializa(visor.get(), Area(), nullptr, false, 3000.0);
  EXPECT_TRUE(t->Hay_Alt_Suelo);
  for (int i = 0; i <= 10; ++i) {
    SCOPED_TRACE(i);
    vector3D xy;
    ASSERT_TRUE(p.Grados_a_Proyeccion(t->Punto(i).Coord, xy, -1));
    EXPECT_NEAR(t->Punto(i).Alt_Suelo, altura(xy.x), 1.0);
    EXPECT_EQ(t->Punto(i).Coord.Altitud, 2000.f);  // its own altitude stays
  }
}
