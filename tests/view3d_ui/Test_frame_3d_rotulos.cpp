// The 3D frame's graph and logo on a virtual X screen: the host's graph
// picture sits in the lower right corner at its own pixel size, white
// transparent, with the playback cursor where the host's cursor callback
// puts it (none for -1, none out of playback); a logo twice as tall as wide
// covers 0.3 by 0.6 of the screen's units at the top; the product logo shows
// only when the sponsor picture is missing; nothing of it in full screen;
// the pending map textures are announced until they are made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "../view/Visor_util.h"
#include "Dialogos_guion.h"
#include "Dib_ig.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"
#include "Frame_3d_prueba.h"

namespace rotulos_test {

class Rotulos3D : public frame3d_test::Con_Frame_3D {
 protected:
  static constexpr int Ancho_Grafica = 512, Alto_Grafica = 128;
  // Columns of the graph picture left white (transparent over the view).
  static constexpr int Blanco_Desde = 400, Blanco_Hasta = 460;

  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    config->Use_3D_Fog.Set_Valor(false);
    config->Tipo_Fondo_3D.Set_Valor(1);
    config->Draw_Graphs_3D.Set_Valor(true);
    carpeta_previa = plat::Program_Folder();
    std::filesystem::create_directories(dir.File("programa/symbols/internal"));
    plat::Set_Program_Folder(dir.File("programa"));
    Crea_Frame();
    // The host's graph: a green picture with a white band.
    frame->OnPideImagen = [this](TFrame_3D* f, TDibIG& imagen, int ancho, int alto) {
      EXPECT_EQ(f, frame.get());
      tamanyo_pedido = {ancho, alto};
      imagen.Crea(ancho, alto, 24);
      for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
          imagen.Pon_Pixel(x, y, x >= Blanco_Desde && x < Blanco_Hasta ? TColorIG::Blanco()
                                                                       : TColorIG::TColorIG_RGB(0, 160, 0));
    };
  }
  void TearDown() override {
    if (!frame3d_test::Con_Pantalla_X()) return;
    Cierra_Frame();
    plat::Set_Program_Folder(carpeta_previa);
    visor_test::Entorno::TearDown();
  }

  void Inicia(bool espera = true) {
    ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
    frame3d_test::Inicia_En_Area(*frame, *visor);
    ASSERT_TRUE(frame->Iniciado());
    if (!espera) return;
    frame3d_test::Espera(300);
  }
  QImage Imagen() {
    frame->Repintate();
    return frame->PaintBox3D->grabFramebuffer();
  }
  // A picture of one colour, ancho x alto, with alpha.
  void Escribe_Png(const std::string& fichero, int ancho, int alto, QColor color) {
    QImage i(ancho, alto, QImage::Format_ARGB32);
    i.fill(color);
    ASSERT_TRUE(i.save(QString::fromStdString(fichero), "PNG"));
  }
  static bool Es_Verde(QRgb c) { return qGreen(c) > 130 && qRed(c) < 40 && qBlue(c) < 40; }
  static bool Es_Rojo(QRgb c) { return qRed(c) > 220 && qGreen(c) < 40 && qBlue(c) < 40; }

  test::Temp_Dir dir;
  std::string carpeta_previa;
  test::Guion_Instalado dialogos;
  std::pair<int, int> tamanyo_pedido{0, 0};
};

TEST_F(Rotulos3D, TheGraphSitsInTheLowerRightCornerWithThePlaybackCursor) {
  double cursor = 300;
  int llamadas = 0;
  frame->OnValorGrafica = [&](TFrame_3D*) {
    ++llamadas;
    return cursor;
  };
  Inicia();
  EXPECT_EQ(tamanyo_pedido, std::make_pair(Ancho_Grafica, Alto_Grafica));
  ASSERT_TRUE(frame->Textura_Grafica.Es_Valida());
  const int w = frame->Contexto().Ancho(), h = frame->Contexto().Alto();
  ASSERT_LT(w, Ancho_Grafica);  // the picture's left part lies beyond the window
  const int izquierda = w - Ancho_Grafica;
  QImage i = Imagen();
  ASSERT_EQ(i.width(), w);
  // Its own pixel size: green up to 128 rows above the bottom, the view above.
  EXPECT_TRUE(Es_Verde(i.pixel(w - 1, h - 1))) << std::hex << i.pixel(w - 1, h - 1);
  EXPECT_TRUE(Es_Verde(i.pixel(w - 20, h - Alto_Grafica + 2)));
  EXPECT_FALSE(Es_Verde(i.pixel(w - 20, h - Alto_Grafica - 3)));
  EXPECT_TRUE(Es_Verde(i.pixel(0, h - 10)));
  // White is transparent: the view shows through the band.
  const QRgb banda = i.pixel(izquierda + (Blanco_Desde + Blanco_Hasta) / 2, h - 10);
  EXPECT_FALSE(Es_Verde(banda));
  EXPECT_NE(banda, qRgb(255, 255, 255));
  // Out of playback there is no cursor and the callback is not asked.
  EXPECT_TRUE(Es_Verde(i.pixel(izquierda + 300, h - 10)));
  EXPECT_EQ(llamadas, 0);

  struct Caso {
    double x;
    bool linea;
  };
  frame->Nucleo().Jugando = true;
  for (const Caso& c : {Caso{300, true}, Caso{300.9, true}, Caso{-1, false}}) {
    SCOPED_TRACE(c.x);
    cursor = c.x;
    i = Imagen();
    // Where the line stood at 300 when the answer is negative.
    const int columna = int(izquierda + (c.x >= 0 ? c.x : 300));
    // A line of width 1 on the pixel boundary at the column: it lights one
    // of the two pixels beside it, on the whole height of the picture.
    for (int y : {h - 2, h - 60, h - Alto_Grafica + 2}) {
      const bool linea = !Es_Verde(i.pixel(columna - 1, y)) || !Es_Verde(i.pixel(columna, y));
      EXPECT_EQ(linea, c.linea) << std::hex << i.pixel(columna - 1, y) << " " << i.pixel(columna, y);
    }
    EXPECT_TRUE(Es_Verde(i.pixel(columna - 3, h - 60)));
    EXPECT_TRUE(Es_Verde(i.pixel(columna + 2, h - 60)));
    // Above the picture there is no line.
    EXPECT_EQ(i.pixel(columna - 1, h - Alto_Grafica - 3), i.pixel(columna - 4, h - Alto_Grafica - 3));
  }
  EXPECT_GE(llamadas, 3);
  frame->Nucleo().Jugando = false;

  // [3D] Draw_Graphs_3D off: no graph.
  config->Draw_Graphs_3D.Set_Valor(false);
  EXPECT_FALSE(Es_Verde(Imagen().pixel(w - 1, h - 1)));
}

TEST_F(Rotulos3D, ALogoTwiceAsTallAsWideCoversAThirdByTwoThirdsOfTheUnitsAtTheTop) {
  const std::string logo = dir.File("logo.png");
  Escribe_Png(logo, 64, 128, QColor(255, 0, 0, 255));
  config->Logo_3D_Name.Set_Valor(logo.c_str());
  Inicia();
  ASSERT_TRUE(frame->Textura_Logo.Es_Valida());
  EXPECT_TRUE(TFrame_3D::Logo_Propio);
  const int w = frame->Contexto().Ancho(), h = frame->Contexto().Alto();
  const QImage i = Imagen();
  // Screen units to pixels (y downwards).
  auto px = [&](double x) { return int(std::lround((x + 1) / 2 * w)); };
  auto py = [&](double y) { return int(std::lround((1 - y) / 2 * h)); };
  // x from 0.35 to 0.65 (0.3 wide), y from 0.6 to 1.2 (0.6 high, cut by the top).
  struct Caso {
    double x, y;
    bool rojo;
  };
  const Caso casos[] = {
      {0.5, 0.9, true},    {0.36, 0.62, true},  {0.64, 0.62, true}, {0.36, 0.99, true}, {0.64, 0.99, true},
      {0.33, 0.9, false},  {0.67, 0.9, false},  {0.5, 0.57, false}, {0.2, 0.9, false},  {0.8, 0.9, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const QRgb p = i.pixel(px(c.x), py(c.y));
    EXPECT_EQ(Es_Rojo(p), c.rojo) << std::hex << p;
  }
  // In full screen no overlay is drawn.
  frame->Contexto().Pantalla_Completa = true;
  EXPECT_FALSE(Es_Rojo(Imagen().pixel(px(0.5), py(0.9))));
  frame->Contexto().Pantalla_Completa = false;
  EXPECT_TRUE(Es_Rojo(Imagen().pixel(px(0.5), py(0.9))));
}

TEST_F(Rotulos3D, TheProductLogoShowsOnlyWhenTheSponsorPictureIsMissing) {
  const std::string internos = dir.File("programa/symbols/internal/");
  std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data/symbols/internal/senderix.png",
                             internos + "senderix.png");
  // A sponsor picture without a named logo: loaded, but not shown while no
  // live link runs on the third port.
  Escribe_Png(internos + "sponsor.png", 128, 64, QColor(255, 0, 0, 255));
  config->Logo_3D_Name.Set_Valor("");
  Inicia();
  EXPECT_TRUE(frame->Textura_Logo.Es_Valida());
  EXPECT_FALSE(TFrame_3D::Logo_Propio);
  const QImage sin_logo = Imagen();
  const int w = sin_logo.width(), h = sin_logo.height();
  for (int x = 0; x < w; x += 4)
    for (int y = 0; y < h / 4; y += 4) ASSERT_FALSE(Es_Rojo(sin_logo.pixel(x, y))) << x << ", " << y;

  // Without it the product's logo (128 x 64: 0.6 by 0.3) is always shown.
  std::filesystem::remove(internos + "sponsor.png");
  frame->MsgRepintar(2);
  EXPECT_TRUE(TFrame_3D::Logo_Propio);
  ASSERT_EQ(frame->Textura_Logo.Ancho, 128);
  const QImage con_logo = Imagen();
  // Changes only inside x 0.2..0.8, y 0.75..1, some of them in its middle.
  int dentro = 0, fuera = 0;
  const int x0 = int(0.6 * w), x1 = int(0.9 * w), y1 = int(0.125 * h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h / 2; ++y) {
      if (sin_logo.pixel(x, y) == con_logo.pixel(x, y)) continue;
      if (x >= x0 - 1 && x <= x1 + 1 && y <= y1 + 1)
        ++dentro;
      else
        ++fuera;
    }
  EXPECT_GT(dentro, (x1 - x0) * y1 / 4);
  EXPECT_EQ(fuera, 0);
}

TEST_F(Rotulos3D, PendingMapTexturesAreAnnouncedInTheUpperLeftCorner) {
  Inicia(false);
  // The layered model was built; its map textures come with a message.
  ASSERT_TRUE(frame->Texturas_Pendientes());
  const int w = frame->Contexto().Ancho(), h = frame->Contexto().Alto();
  // Black text from (-0.95, 0.8): its baseline 10% of the height down.
  auto oscuros = [&](const QImage& i) {
    int n = 0;
    const int base = int(std::lround(0.1 * h));
    for (int x = 0; x < w / 2; ++x)
      for (int y = base - 16; y <= base + 4; ++y) {
        const QRgb p = i.pixel(x, y);
        n += qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
      }
    return n;
  };
  EXPECT_GT(oscuros(Imagen()), 30);
  QElapsedTimer t;
  t.start();
  while (frame->Texturas_Pendientes() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(frame->Texturas_Pendientes());
  EXPECT_EQ(oscuros(Imagen()), 0);
}

}  // namespace rotulos_test
