// Drawing one map: where its picture lands at any scale and rotation, its
// border and zoom limits, night vision, the rotation on the map's thread
// (pending draws, cancelling, the memory budget), the sub-chart of large
// pictures and cutting a sub-map out of a map.
#include <gtest/gtest.h>

#include <cmath>

#include "Pintura_util.h"

namespace {

using namespace pintura_test;

class PinturaMapa : public Entorno_Pintura {};

// The picture lands where its calibration puts it, pixel for pixel, at
// several scales and view rotations, with rows stored either way; only the
// covered part is drawn and the rest of the view stays white.
TEST_F(PinturaMapa, PictureLandsWhereTheCalibrationPutsIt) {
  struct Caso {
    const char* nombre;
    double mpp_vista;
    double rotacion;
    bool abajo_arriba;
  };
  const Caso casos[] = {
      {"1:1", 1.0, 0.0, false},          {"zoomed in 4x", 0.25, 0.0, false},
      {"zoomed out 2x", 2.0, 0.0, true}, {"rotated 30 degrees", 1.0, M_PI / 6, false},
      {"rotated 90, bottom-up", 0.5, M_PI / 2, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    Mapa vista(400, 300, k.mpp_vista);
    if (k.rotacion != 0) Gira(vista, k.rotacion, k.mpp_vista);
    auto m = Mapa_Con(Imagen_Bloques(200, 120, k.abajo_arriba), -100, 60, 1.0);
    DString error;
    EXPECT_TRUE(m->Pinta_Mapa(vista, error, false, false, nullptr, nullptr, 2));
    int comprobados = 0;
    EXPECT_EQ(Pixeles_Erroneos(vista, *m, *Imagen_Bloques(200, 120), &comprobados), 0);
    EXPECT_GT(comprobados, 200);
    // Far outside the picture the view keeps its colour.
    vector2D fuera;
    ASSERT_TRUE(m->Pixel_a_Dispositivo(vista, vector2D(-30, -30), fuera));
    if (fuera.x >= 0 && fuera.y >= 0 && fuera.x < 400 && fuera.y < 300)
      EXPECT_EQ(vista.Pixel(int(fuera.x), int(fuera.y)), TColorIG::Blanco());
    vista.Guarda_Si_Pedido((std::string("mapa_") + k.nombre + ".png").c_str());
  }
}

// Flags 4 draw the border in [Colores] Color_Marco_Mapas (bit 0 red) and
// then the picture; the zoom levels hide the map at the Part's scales.
TEST_F(PinturaMapa, BorderColourAndZoomLevels) {
  Pon("Colores", "Color_Marco_Mapas", "5263440");
  {
    Mapa vista(400, 300, 2.0);
    auto m = Mapa_Con(Imagen_Lisa(100, 60, TColorIG::Verde()), -100, 60, 1.0);
    m->Pinta(vista, 4, -1);
    // The picture covers its inside; the outline is the border colour.
    EXPECT_EQ(vista.Pixel(175, 135), TColorIG::Verde());
    EXPECT_GT(vista.Cuenta(TColorIG(5263440u)) + vista.Cuenta(TColorIG::Verde()), 0);
    Mapa roja(400, 300, 2.0);
    m->Pinta(roja, 1, -1);
    EXPECT_GT(roja.Cuenta(TColorIG::Rojo()), 100);
    EXPECT_EQ(roja.Cuenta(TColorIG::Verde()), 0);  // flags without bit 2: no picture
  }
  struct Caso {
    const char* nombre;
    float min, max;
    double mpp_vista;
    bool visible;
  };
  const Caso casos[] = {
      {"unset levels, 1 px/m", -1, -1, 1.0, true},
      {"max 0.5 at 1 px/m", -1, 0.5f, 1.0, false},
      {"max 0.5 at 0.5 px/m", -1, 0.5f, 2.0, true},
      {"min 0.01 at 0.005 px/m", 0.01f, -1, 200.0, false},
      {"min 0.01 at 0.02 px/m", 0.01f, -1, 50.0, true},
      {"levels 2..10 at 10 px/m", 2, 10, 0.1, true},
      {"levels 2..10 at 11 px/m", 2, 10, 1 / 11.0, false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    Mapa vista(200, 200, k.mpp_vista);
    auto m = Mapa_Con(Imagen_Lisa(400, 400, TColorIG::Azul()), -2000, 2000, 10.0);
    m->Min_Zoom = k.min;
    m->Max_Zoom = k.max;
    DString error;
    EXPECT_EQ(m->Pinta_Mapa(vista, error, false, false, nullptr, nullptr, 0), k.visible);
    EXPECT_EQ(vista.Cuenta(TColorIG::Azul()) > 0, k.visible);
  }
}

// Night vision darkens the picture by [Mapa] Brightness_Night_Map; 0 leaves
// it as it is.
TEST_F(PinturaMapa, NightVisionDarkensByTheConfiguredBrightness) {
  Pon("Windows", "Vision_Nocturna", "1");
  const TColorIG gris = TColorIG::TColorIG_RGB(200, 200, 200);
  auto brillo = [&](const char* valor) {
    Pon("Mapa", "Brightness_Night_Map", valor);
    Mapa vista(200, 200, 1.0);
    auto m = Mapa_Con(Imagen_Lisa(100, 100, gris), -50, 50, 1.0);
    DString error;
    m->Pinta_Mapa(vista, error, false, false, nullptr, nullptr, 0);
    return vista.Pixel(100, 100);
  };
  EXPECT_EQ(brillo("0"), gris);
  const TColorIG oscuro = brillo("-50");
  EXPECT_NEAR(oscuro.GetR(), 100, 2);
  EXPECT_EQ(oscuro.GetR(), oscuro.GetB());
}

// An asynchronous rotation: the draw that asks returns true and draws
// nothing; the thread reports 1 then 3; the next draw shows the rotated
// picture. An angle of 0.0004 rad frees the copy and draws the picture.
TEST_F(PinturaMapa, RotationOnTheThreadThenDrawn) {
  Mapa vista(300, 300, 1.0);
  Gira(vista, 0.5, 1.0);
  auto m = Mapa_Con(Imagen_Bloques(200, 120), -100, 60, 1.0);
  Sumidero s;
  m->Eventos = &s;
  DString error;
  vista.Limpia();
  EXPECT_TRUE(m->Pinta_Mapa(vista, error, true, false, nullptr, nullptr, 2));
  EXPECT_EQ(vista.Pintados(), 0);
  Espera_Hilo(*m);
  EXPECT_EQ(s.Cuenta(1), 1);
  EXPECT_EQ(s.Cuenta(3), 1);
  ASSERT_NE(m->Imagen_Girada, nullptr);
  EXPECT_NE(m->Imagen_Girada, m->Imagen);
  vista.Limpia();
  EXPECT_TRUE(m->Pinta_Mapa(vista, error, true, false, nullptr, nullptr, 2));
  EXPECT_EQ(s.Cuenta(1), 1);  // ready: not asked again
  EXPECT_EQ(Pixeles_Erroneos(vista, *m, *Imagen_Bloques(200, 120)), 0);

  EXPECT_TRUE(m->Prepara_Rotacion(0.0004, true, false));
  EXPECT_EQ(m->Imagen_Girada, m->Imagen);
  EXPECT_EQ(m->Angulo_Giro, 0.0);
}

// 30 degrees and then 31 while the first runs: the first is cancelled and
// the thread rotates once more, ending at 31. The thread's state reads the
// monitor while busy and "waiting" afterwards.
TEST_F(PinturaMapa, SecondAngleCancelsTheRunningRotation) {
  auto m = Mapa_Con(Imagen_Bloques(1600, 1600), -800, 800, 1.0);
  ASSERT_FALSE(m->Es_Mapa_Grande());  // 7,680,000 bytes
  Sumidero s;
  m->Eventos = &s;
  const double a30 = 30 * M_PI / 180, a31 = 31 * M_PI / 180;
  EXPECT_FALSE(m->Prepara_Rotacion(a30, true, false));
  for (int i = 0; i < 2000 && !m->Hilo->Rotando(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  DString estado;
  m->Hilo->Estado(estado);
  EXPECT_NE(std::string(estado.Texto()).find('%'), std::string::npos) << estado.Texto();
  EXPECT_FALSE(m->Prepara_Rotacion(a30, true, false));  // the same angle is not asked twice
  EXPECT_FALSE(m->Prepara_Rotacion(a31, true, false));
  Espera_Hilo(*m);
  EXPECT_NEAR(m->Angulo_Giro, a31, 1e-12);
  EXPECT_EQ(s.Cuenta(1), 2);
  EXPECT_EQ(s.Cuenta(3), 2);
  EXPECT_TRUE(m->Prepara_Rotacion(a31, true, false));
  m->Hilo->Estado(estado);
  EXPECT_EQ(std::string(estado.Texto()), "waiting ");
}

// A rotation the memory budget refuses is reported done once; later draws
// neither ask again nor notify (no endless repaint), until the budget grows.
TEST_F(PinturaMapa, RefusedRotationIsNotAskedAgainUntilTheBudgetChanges) {
  Pon("Mapa", "Maximum_MegaRAM_for_Maps", "1");
  Mapa vista(200, 200, 1.0);
  Gira(vista, 0.3, 1.0);
  auto m = Mapa_Con(Imagen_Bloques(800, 600), -400, 300, 1.0);
  Sumidero s;
  m->Eventos = &s;
  DString error;
  EXPECT_TRUE(m->Pinta_Mapa(vista, error, true, false, nullptr, nullptr, 2));
  Espera_Hilo(*m);
  EXPECT_EQ(s.Cuenta(1), 1);
  EXPECT_EQ(s.Cuenta(3), 1);
  EXPECT_EQ(m->Imagen_Girada, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(m->Pinta_Mapa(vista, error, true, false, nullptr, nullptr, 2));
    Espera_Hilo(*m);
  }
  EXPECT_EQ(s.Cuenta(1), 1);
  Pon("Mapa", "Maximum_MegaRAM_for_Maps", "100");
  EXPECT_TRUE(m->Pinta_Mapa(vista, error, true, false, nullptr, nullptr, 2));
  Espera_Hilo(*m);
  EXPECT_EQ(s.Cuenta(1), 2);
  EXPECT_NE(m->Imagen_Girada, nullptr);
}

// A picture a fake viewer serves as large, counting its zone reads.
class TDibGrande : public TDibIGformat {
 public:
  bool Es_Imagen_Grande() const override { return true; }
  bool Lee_Zona(const TRectIG& destino, const TRectIG& origen, TParamsSubTDib* p) override {
    ++lecturas;
    if (!p || !p->bitmap) return false;
    if (!Copia_Escalada(TPointIG(destino.Ancho(), destino.Alto()), origen, *p->bitmap, nullptr)) return false;
    p->estado = 1;
    p->completado_medio = 0.75;
    return true;
  }
  int lecturas = 0;
};

// Large pictures are drawn through a sub-chart made once per view change:
// the same view and a 5 % zoom reuse it, 20 % rebuilds it, and the drawing
// is pixel-exact like the direct one. Pixel data of exactly 8,000,000 bytes
// is not large; 8,000,001 is.
TEST_F(PinturaMapa, LargePicturesGoThroughAReusedSubchart) {
  auto imagen = Imagen_Bloques<TDibGrande>(1000, 600);
  TDibGrande* grande = imagen.get();
  auto m = Mapa_Con(std::move(imagen), -500, 300, 1.0);
  ASSERT_TRUE(m->Es_Mapa_Grande());
  DString error;
  auto pinta = [&](double mpp) {
    Mapa vista(300, 200, mpp);
    EXPECT_TRUE(m->Pinta_Mapa(vista, error, false, false, nullptr, nullptr, 2));
    EXPECT_EQ(Pixeles_Erroneos(vista, *m, *Imagen_Bloques(1000, 600)), 0);
  };
  pinta(2.0);
  EXPECT_EQ(grande->lecturas, 1);
  EXPECT_EQ(m->Subcharts->Num_Entradas(), 1);
  EXPECT_DOUBLE_EQ(m->Completado_1, 0.75);
  pinta(2.0);
  EXPECT_EQ(grande->lecturas, 1);
  pinta(2.0 / 1.05);
  EXPECT_EQ(grande->lecturas, 1);
  pinta(2.0 / 1.2);
  EXPECT_EQ(grande->lecturas, 2);
  // At the picture's own resolution a closer view keeps the copy.
  pinta(0.5);
  EXPECT_EQ(grande->lecturas, 3);
  pinta(0.4);
  EXPECT_EQ(grande->lecturas, 3);

  TDibIGformat borde;
  ASSERT_TRUE(borde.Crea(1000, -2000, 32));
  EXPECT_FALSE(TMapa::Es_Imagen_Grande_Mapa(&borde));
  borde.Cabecera()->tamano_imagen = 8000001;
  EXPECT_TRUE(TMapa::Es_Imagen_Grande_Mapa(&borde));
}

// A picture that says it is 40,000 pixels a side without holding them.
class TDibEnorme : public TDibIGformat {
 public:
  int Ancho() const override { return 40000; }
  int Alto_Con_Signo() const override { return -40000; }
  bool Lee_Zona(const TRectIG& destino, const TRectIG&, TParamsSubTDib* p) override {
    ultimo = destino;
    return p && p->bitmap && p->bitmap->Crea(1, 1, 24);
  }
  TRectIG ultimo{0, 0, 0, 0};
};

// Sub-maps: corners in any order, clamped to the picture, the pixels
// copied and the calibration carried over; the size check in 64 bits.
TEST_F(PinturaMapa, SubmapsAreClampedAndSizeChecked) {
  auto m = Mapa_Con(Imagen_Bloques(200, 120), -100, 60, 1.0);
  struct Caso {
    const char* nombre;
    double e0, n0, e1, n1;
    TRectIG esperado;
  };
  const Caso casos[] = {
      {"inside", -80, 40, -20, 20, {20, 20, 80, 40}},
      {"corners swapped", -20, 20, -80, 40, {20, 20, 80, 40}},
      {"partly outside", 50, 10, 150, -200, {150, 50, 200, 120}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TPuntoCoordProy a, b;
    a.Asigna_Grados(En_Metros(k.e0 + 0.01, k.n0 - 0.01));
    b.Asigna_Grados(En_Metros(k.e1 + 0.01, k.n1 - 0.01));
    TMapa sub(nullptr);
    auto dib = std::make_unique<TDibIGformat>();
    DString error;
    ASSERT_TRUE(m->Crea_Submapa(sub, dib.get(), a, b, nullptr, error)) << error.Texto();
    EXPECT_EQ(sub.Ancho, k.esperado.Ancho());
    EXPECT_EQ(sub.Alto, k.esperado.Alto());
    ASSERT_EQ(dib->Ancho(), k.esperado.Ancho());
    EXPECT_EQ(dib->Get_Pixel(5, 5), Color_Bloque((k.esperado.left + 5) / 10, (k.esperado.top + 5) / 10));
    TPuntoCoord c;
    vector2D p;
    ASSERT_TRUE(sub.Pixel_a_Coordenada(vector2D(3.5, 2.5), c));
    ASSERT_TRUE(m->Coordenada_a_Pixel(c, p));
    EXPECT_NEAR(p.x, k.esperado.left + 3.5, 1e-3);
    EXPECT_NEAR(p.y, k.esperado.top + 2.5, 1e-3);
  }

  auto enorme = Mapa_Con(std::make_unique<TDibEnorme>(), 0, 0, 1.0);
  auto intenta = [&](int w, int h, DString& error) {
    TPuntoCoordProy a, b;
    a.Asigna_Grados(En_Metros(0.01, -0.01));
    b.Asigna_Grados(En_Metros(w + 0.01, -h - 0.01));
    TMapa sub(nullptr);
    TDibIGformat dib;
    return enorme->Crea_Submapa(sub, &dib, a, b, nullptr, error);
  };
  DString error;
  EXPECT_TRUE(intenta(10000, 10000, error)) << error.Texto();
  EXPECT_FALSE(intenta(10000, 10001, error));
  EXPECT_EQ(std::string(error.Texto()),
            "Senderix cannot create a map of this size (10000x10001 pixels). Please, select a smaller area.");
  // 37,838 x 37,838 x 3 wraps to 175,436 in 32 bits.
  EXPECT_FALSE(intenta(37838, 37838, error));
  EXPECT_NE(std::string(error.Texto()).find("37838x37838"), std::string::npos);
}

}  // namespace
