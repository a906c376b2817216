// Polylines and track sections drawn in the 3D view, seen from straight above
// through the EGL binding (one pixel is 20 m): a line needs its own
// attributes, a concave area roof is filled only inside, and the section
// figure appears only with its setting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Config_gps.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Dib_ig.h"
#include "Enlace_egl.h"
#include "Idc_3d_coords.h"
#include "Polilineas.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Punt_utm.h"
#include "Tramos_track.h"

namespace {

class Dibujo3D : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TEnlaceEGL::Disponible()) GTEST_SKIP() << "no surfaceless EGL";
    test::Carga_Datums();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    utm.Asigna_Zona(TZonaUTM(31, 'T'));
    ventana.ancho = 64;
    ventana.alto = 48;
    dc.Pon_Enlace(std::make_unique<TEnlaceEGL>());
    int bits = 0;
    DString error;
    ASSERT_TRUE(dc.SetWindow(&ventana, bits, TColorIG::Blanco(), TRectIG(0, 0, 64, 48), 1024, error));
    dc.Proyeccion_Vista = dc.Proyeccion_Modelo = &utm;
    dc.Ancho_Ventana = 64;
    dc.Alto_Ventana = 48;
    dc.Objetivo = En(0, 0, 0);
    dc.Vista_Inicial();
    dc.Inclinacion = -3.14159265358979323846 / 2;  // straight down: north up
    ASSERT_TRUE(dc.Actualiza());
    dc.Borra_Pantalla();
  }
  void TearDown() override {
    if (cfg_) config = anterior_;
  }
  // The point este, norte metres from (430000, 4600000) in zone 31.
  static TPuntoCoord En(double este, double norte, float altitud) {
    TPuntoCoord c;
    c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
    c.Altitud = altitud;
    return c;
  }
  // The window pixel of a point este, norte metres from the target.
  TColorIG Pixel(double este, double norte) {
    dc.Lee_Pixels(imagen);
    const int x = int(32 + este / 20), y = int(24 - norte / 20);
    return imagen.Get_Pixel(x, imagen.Alto() - 1 - y);
  }
  int Cuenta(const std::function<bool(TColorIG)>& f) {
    dc.Lee_Pixels(imagen);
    int n = 0;
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x) n += f(imagen.Get_Pixel(x, y));
    return n;
  }

  TProyeccion utm;
  TVentanaEGL ventana;
  IDC_3D_Coords dc;
  TDibIG imagen;
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

TEST_F(Dibujo3D, LinesNeedTheirOwnAttributes) {
  TPolilineaCoords p(nullptr);
  for (int i = -5; i <= 5; ++i) p.Anyade_Punto(En(i * 50, 0, 100));
  p.Pinta_3D(dc);
  EXPECT_EQ(Cuenta([](TColorIG c) { return c.GetG() < 200; }), 0);
  p.Crea_Atributos();
  p.Atributos->Color_Linea = 0x0000C8;  // red 200
  p.Pinta_3D(dc);
  // The line lies on a pixel boundary: on the row above or below it.
  const TColorIG a = Pixel(0, 10), b = Pixel(0, -10);
  const TColorIG c = a.GetG() == 0 ? a : b;
  EXPECT_NEAR(c.GetR(), 199, 1);
  EXPECT_EQ(c.GetG(), 0);
  EXPECT_GE(Cuenta([](TColorIG c) { return c.GetG() == 0 && c.GetR() > 150; }), 25);
}

TEST_F(Dibujo3D, AConcaveAreaRoofIsFilledOnlyInside) {
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = POLIL_AREA;
  for (auto [x, y] : {std::pair{-300, -300}, {300, -300}, {300, 0}, {0, 0}, {0, 300}, {-300, 300}})
    p.Anyade_Punto(En(x, y, 0));
  p.Crea_Atributos();
  p.Atributos->Color_Linea = 0x00C800;  // green 200
  p.Atributos->Color_Relleno = 0xC80000;
  p.Atributos->Altitud_Superior = 50;
  p.Atributos->Altitud_Inferior = 0;
  p.Pinta_3D(dc);
  EXPECT_NEAR(Pixel(-150, 150).GetG(), 199, 1);
  EXPECT_NEAR(Pixel(150, -150).GetG(), 199, 1);
  EXPECT_NEAR(Pixel(-150, -150).GetG(), 199, 1);
  // The notch of the L stays as it was.
  EXPECT_EQ(Pixel(150, 150), TColorIG::TColorIG_RGB(254, 254, 254));
  EXPECT_EQ(Pixel(500, 0), TColorIG::TColorIG_RGB(254, 254, 254));
}

TEST_F(Dibujo3D, SectionFigureOnlyWithItsSetting) {
  TTramoTrack t(nullptr, TTramoTrack::kOtro);
  t.Coord_Inicio = En(-400, 0, 900);
  t.Coord_Fin = En(400, 0, 700);
  auto azules = [](TColorIG c) { return c.GetB() > 200 && c.GetR() < 50; };
  t.Pinta_Distancias_3D(dc, TColorIG::Azul(), TColorIG::Negro(), true);
  EXPECT_EQ(Cuenta(azules), 0);
  config->See_3d_Distances.Set_Valor(true);
  dc.Sin_Textos = true;
  t.Pinta_Distancias_3D(dc, TColorIG::Azul(), TColorIG::Negro(), true);
  // From above the chord and the level line fall on one row of 40 pixels.
  EXPECT_GE(Cuenta(azules), 38);
  EXPECT_EQ(Cuenta([](TColorIG c) { return c.GetR() + c.GetG() + c.GetB() == 0; }), 0);
}

}  // namespace
