// The 3D option pages over a running 3D frame: what a page posts reaches the
// frame at once (the background's sky changes on the screen), and what the
// mountains page leaves in the regeneration record makes the frame rebuild
// after the real options dialog closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "../view/Visor_util.h"
#include "Dem.h"
#include "Dialogos_guion.h"
#include "Proy_utm.h"
#include "Relieve.h"
#include "Frame_3d_prueba.h"
#include "Unit_form_opciones.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_gl.h"
#include "Unit_frame_opciones3d_fondo.h"
#include "Unit_frame_opciones3d_luces.h"
#include "Unit_frame_opciones3d_montanyas.h"

namespace {

class Opciones3D : public frame3d_test::Con_Frame_3D {
 protected:
  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Use_3D_Fog.Set_Valor(false);
    config->Tipo_Fondo_3D.Set_Valor(0);
    config->Color_Degradado_Abajo3.Set_Valor(0xC0A060);   // 0x00BBGGRR
    config->Color_Degradado_Arriba3.Set_Valor(0x2020E0);  // red
    Olvida_Paginas_Opciones();
    Registra_Paginas_Opciones_3D();
    Crea_Frame();
  }
  void TearDown() override {
    TForm_Opciones::Al_Mostrar = nullptr;
    TFrame_Opciones3D_Fondo::Pide_Color = Dialogo_Color_Paleta;
    TFrame_3D::Dialogo_Opciones = nullptr;
    Cierra_Frame();
    if (frame3d_test::Con_Pantalla_X()) {
      Olvida_Paginas_Opciones();
      visor_test::Entorno::TearDown();
    }
  }
  void Inicia() {
    ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
    frame3d_test::Inicia_En_Area(*frame, *visor);
    ASSERT_TRUE(frame->Iniciado());
    // Looking up: the top of the picture is sky.
    frame->Contexto().Inclinacion = -0.35;
    frame->Repintate();
  }
  // The sky's pixel at the top centre once the posted messages were delivered.
  QRgb Cielo() {
    frame3d_test::Espera(300);
    frame->Repintate();
    const QImage i = frame->PaintBox3D->grabFramebuffer();
    return i.pixel(i.width() / 2, 2);
  }
  test::Guion_Instalado dialogos;
};

TEST_F(Opciones3D, TheBackgroundPageChangesTheSkyAtOnce) {
  Inicia();
  // Plain: the lower colour.
  const QRgb liso = Cielo();
  EXPECT_NEAR(qRed(liso), 0x60, 8) << std::hex << liso;
  EXPECT_NEAR(qGreen(liso), 0xA0, 8) << std::hex << liso;
  EXPECT_NEAR(qBlue(liso), 0xC0, 8) << std::hex << liso;

  TFrame_Opciones3D_Fondo p(nullptr, frame->Handle());
  p.Carga();
  const int repintados = frame->Repintados();
  p.RadioButtonDegradado->click();
  const QRgb degradado = Cielo();
  EXPECT_GT(frame->Repintados(), repintados);
  // Towards the upper colour: redder, less green and blue than the plain sky.
  EXPECT_GT(qRed(degradado), qRed(liso) + 40) << std::hex << degradado;
  EXPECT_LT(qGreen(degradado), qGreen(liso) - 20) << std::hex << degradado;

  // A new upper colour (blue) through the page's colour button.
  TFrame_Opciones3D_Fondo::Pide_Color = [](QWidget*, uint32_t& c) {
    c = 0xE02020;
    return true;
  };
  p.BotColorSuperior->click();
  const QRgb azul = Cielo();
  EXPECT_GT(qBlue(azul), qRed(azul) + 40) << std::hex << azul;
}

TEST_F(Opciones3D, TheOptionsCommandRebuildsTheTerrainTheMountainsPageAskedFor) {
  Inicia();
  TFrame_3D::Dialogo_Opciones = [](TFrame_3D& f, TRegeneracion3D& r, TSimulador* s) {
    TForm_Opciones d(&f);
    d.Ejecuta_3D(&f, &r, s);
  };
  std::string informacion;
  TForm_Opciones::Al_Mostrar = [&](TForm_Opciones& f) {
    f.Selecciona_Pagina("TFrame_Opciones3D_Montanyas");
    for (int i = 0; i < f.Num_Paginas(); ++i)
      if (f.Clase_Pagina(i) == "TFrame_Opciones3D_Montanyas") {
        auto* m = dynamic_cast<TFrame_Opciones3D_Montanyas*>(f.Pagina(i));
        informacion = m->LabelInfoActual->text().toStdString();
        m->EditNumTriang->setText("1500");
      }
    f.BotonOk->click();
  };
  frame->Opciones_3D();
  EXPECT_FALSE(informacion.empty());
  EXPECT_EQ(config->Numero_Triangulos_DEM.Valor(), 1500);
  // Level 4: the context and the terrain model made again.
  EXPECT_EQ(frame->Reinicios_Contexto(), 1);
  EXPECT_TRUE(frame->Iniciado());

  // Cancelled: nothing to rebuild.
  TForm_Opciones::Al_Mostrar = [](TForm_Opciones& f) { f.BotonCancel->click(); };
  frame->Opciones_3D();
  EXPECT_EQ(frame->Reinicios_Contexto(), 1);
}

// A valley of two slopes, west and east of the centre, under a green map: lit
// from the east, the slopes show two greens; the lights page's "no lighting"
// gives them one.
TEST_F(Opciones3D, TheLightsPageLightsAndUnlightsTheSlopes) {
  auto* r = new TRelieve(&visor->Relieves);
  r->dem = new Tdem(r, r);
  TProyeccion p;
  p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  ASSERT_TRUE(r->dem->Crea_Vacia(p, 430000 - 3000, 4600000 - 3000, 430000 + 3000, 4600000 + 3000, 30, 30));
  for (int f = 0; f < r->dem->Num_Filas; ++f)
    for (int c = 0; c < r->dem->Num_Columnas; ++c)
      r->dem->Asigna_Altura(c, f, std::lround(200 + std::fabs(r->dem->Celda_a_XY(c, f).x - 430000) * 0.6));
  r->dem->Calcula_Max_Min();
  visor->Relieves.Anyade_Relieve(r, -1);
  ASSERT_FALSE(frame3d_test::Escribe_Mapa(dir, "verde", 0x00C000).empty());
  ASSERT_NE(visor->Abre_Mapa(dir.File("verde.map").c_str(), 1, true, nullptr), nullptr);
  config->luces_activadas.Set_Valor(true);
  config->Usar_Sol_3D.Set_Valor(true);
  config->Angulo_Horiz_Solar_3D.Set_Valor(90.0);
  config->Angulo_Vert_Solar_3D.Set_Valor(30.0);
  config->Proporcion_Ambient_Luz3D.Set_Valor(0.2);
  ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
  frame3d_test::Inicia_En_Area(*frame, *visor);
  ASSERT_TRUE(frame->Iniciado());
  // The start view looks north over the centre: the west slope on the left,
  // the east one on the right, below the horizon.
  // The mean green of a box a quarter of the width left and right of the centre.
  auto verdes = [&](double& izquierda, double& derecha) {
    frame3d_test::Espera(300);
    frame->Repintate();
    const QImage i = frame->PaintBox3D->grabFramebuffer();
    auto media = [&](int cx) {
      double s = 0;
      int n = 0;
      for (int y = i.height() * 3 / 4 - 10; y < i.height() * 3 / 4 + 10; ++y)
        for (int x = cx - 10; x < cx + 10; ++x, ++n) s += qGreen(i.pixel(x, y));
      return s / n;
    };
    izquierda = media(i.width() / 4);
    derecha = media(3 * i.width() / 4);
  };
  double izquierda = 0, derecha = 0;
  for (int vez = 0; vez < 60 && (frame->Texturas_Pendientes() || izquierda < 20); ++vez) verdes(izquierda, derecha);
  if (std::getenv("SENDERIX_CAPTURAS"))
    frame->PaintBox3D->grabFramebuffer().save(QString(std::getenv("SENDERIX_CAPTURAS")) + "/luces_on.png");
  EXPECT_GT(std::fabs(izquierda - derecha), 20.0) << izquierda << " " << derecha;

  TFrame_Opciones3D_Luces luces(nullptr, frame->Handle());
  luces.Carga();
  luces.RadioButtonNoLuz->click();
  EXPECT_FALSE(config->luces_activadas.Valor());
  verdes(izquierda, derecha);
  EXPECT_LT(std::fabs(izquierda - derecha), 6.0) << izquierda << " " << derecha;
  EXPECT_GT(izquierda, 20.0);
  // On again: two greens.
  luces.RadioButtonLuzSolar->click();
  verdes(izquierda, derecha);
  EXPECT_GT(std::fabs(izquierda - derecha), 20.0) << izquierda << " " << derecha;
}

}  // namespace
