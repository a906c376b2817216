// Map transparency: the transparent colour applied to a picture and how the
// chart set then draws it, pictures with alpha pre-blended and blended by
// their own alpha, the limits of the transparent colour, and the opacity
// window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSlider>

#include "Pintura_util.h"
#include "Unit_form_transparencia.h"

namespace {

using namespace pintura_test;

class Transparencia : public Entorno_Pintura {};

// A 32-bit pixel of colour (r, g, b) and alpha a.
void Pon_RGBA(TDibIG& d, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* p = d.Bits() + int64_t(y) * d.Bytes_Fila() + x * 4;
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

const uint8_t* Pixel_RGBA(const TDibIG& d, int x, int y) { return d.Bits() + int64_t(y) * d.Bytes_Fila() + x * 4; }

// A 32-bit PNG without transparent colour is blended with black by its
// alpha once; a 32-bit BMP is not. The blended PNG is then drawn by its own
// alpha (premultiplied) in the see-through pass.
TEST_F(Transparencia, AlphaPicturesArePreblendedUnlessBmp) {
  for (const char* fichero : {"mapa.png", "mapa.bmp"}) {
    SCOPED_TRACE(fichero);
    auto d = std::make_unique<TDibIGformat>();
    ASSERT_TRUE(d->Crea(50, -50, 32));
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) Pon_RGBA(*d, x, y, 255, 0, 0, 128);
    auto m = Mapa_Con(std::move(d), -25, 25, 1.0);
    m->Fichero_Imagen.Asigna(fichero);
    DString error;
    ASSERT_TRUE(m->Aplica_Transparencia(error));
    ASSERT_TRUE(m->Aplica_Transparencia(error));  // once only
    const bool bmp = std::string(fichero) == "mapa.bmp";
    EXPECT_EQ(Pixel_RGBA(*m->Imagen, 3, 3)[2], bmp ? 255 : 127);
    bool pasada, vectorial, alfa;
    m->Modo_Transparencia(32, pasada, vectorial, alfa);
    EXPECT_EQ(alfa, !bmp);
    EXPECT_EQ(pasada, !bmp);
    if (bmp) continue;
    Mapa vista(100, 100, 1.0);
    DString e;
    ASSERT_TRUE(m->Pinta_Mapa(vista, e, false, false, nullptr, nullptr, 2));
    const TColorIG c = vista.Pixel(50, 50);
    EXPECT_NEAR(c.GetR(), 254, 2);
    EXPECT_NEAR(c.GetG(), 127, 2);
  }
}

// The transparent colour lets what lies beneath show; it fails on a
// picture over 52,428,800 bytes and on a display under 32 bits, where a
// large picture still hands it to its viewer but is not alpha-blended.
TEST_F(Transparencia, TransparentColourAndItsLimits) {
  Pon("Mapa", "Num_Max_Mapas", "0");
  TCjtoCharts set(nullptr);
  DString error;
  auto abajo = Mapa_Con(Imagen_Lisa(200, 200, TColorIG::TColorIG_RGB(255, 255, 0)), -50, 50, 0.5);
  auto d = std::make_unique<TDibIGformat>();
  ASSERT_TRUE(d->Crea(100, -100, 24));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) d->Pon_Pixel(x, y, x < 50 ? TColorIG::Rojo() : TColorIG::Azul());
  auto arriba = Mapa_Con(std::move(d), -50, 50, 1.0);
  arriba->Color_Transparente = int32_t(TColorIG::Azul().valor);
  ASSERT_TRUE(arriba->Aplica_Transparencia(error)) << error.Texto();
  TMapa* a = arriba.get();
  ASSERT_TRUE(set.Anyade_Mapa(abajo.release(), error));
  ASSERT_TRUE(set.Anyade_Mapa(arriba.release(), error));
  Mapa vista(200, 200, 1.0);
  set.Pinta_Mapas(vista, true, false, nullptr, true, false, false, 2, nullptr);
  // Blended by its alpha of 255: the context's blend may lose a unit.
  EXPECT_GE(vista.Pixel(70, 100).GetR(), 254);
  EXPECT_EQ(vista.Pixel(70, 100).GetB(), 0);
  EXPECT_EQ(vista.Pixel(120, 100), TColorIG::TColorIG_RGB(255, 255, 0));  // blue let through
  EXPECT_EQ(vista.Pixel(180, 180), TColorIG::Blanco());  // neither map: the background

  a->Imagen->Cabecera()->tamano_imagen = 60 * 1024 * 1024;
  EXPECT_FALSE(a->Aplica_Transparencia(error));
  EXPECT_EQ(std::string(error.Texto()), "Image too big to aply transparent color. Try saving this map to rmap or ecw");

  Pon_Profundidad_Color_Pantalla(16);
  auto plano = Mapa_Con(Imagen_Lisa(10, 10, TColorIG::Rojo()), 0, 0, 1.0);
  plano->Color_Transparente = 0;
  EXPECT_FALSE(plano->Aplica_Transparencia(error));
  EXPECT_EQ(plano->Imagen->Bits_Por_Pixel(), 24);

  class TDibVisor : public TDibIGformat {
   public:
    bool Es_Imagen_Grande() const override { return true; }
    void Pon_Color_Transparente(TColorIG c, uint8_t t) override {
      color = int(c.valor);
      tolerancia = t;
    }
    int color = -1, tolerancia = -1;
  };
  auto visor = std::make_unique<TDibVisor>();
  ASSERT_TRUE(visor->Crea(10, -10, 24));
  TDibVisor* v = visor.get();
  auto grande = Mapa_Con(std::move(visor), 0, 0, 1.0);
  grande->Color_Transparente = 0x123456;
  grande->Tolerancia_Transparente = 7;
  EXPECT_TRUE(grande->Aplica_Transparencia(error));
  EXPECT_EQ(v->color, 0x123456);
  EXPECT_EQ(v->tolerancia, 7);
  bool pasada, vectorial, alfa;
  grande->Modo_Transparencia(16, pasada, vectorial, alfa);
  EXPECT_FALSE(alfa);
  grande->Modo_Transparencia(32, pasada, vectorial, alfa);
  EXPECT_TRUE(alfa);
}

// The opacity window: slider positions to opacities, one see-through map
// at a time, the slider shown at the nearest position of a map's opacity,
// and the grey ramp black at the top.
TEST_F(Transparencia, OpacityWindow) {
  Pon("Mapa", "Num_Max_Mapas", "0");
  TCjtoCharts set(nullptr);
  DString error;
  TMapa* a = Mapa_Con(Imagen_Lisa(10, 10, TColorIG::Rojo()), 0, 0, 1.0).release();
  TMapa* b = Mapa_Con(Imagen_Lisa(10, 10, TColorIG::Rojo()), 0, 0, 1.0).release();
  ASSERT_TRUE(set.Anyade_Mapa(a, error));
  ASSERT_TRUE(set.Anyade_Mapa(b, error));
  b->Transparente = true;
  TForm_Transparencia* f = TForm_Transparencia::Form(nullptr);
  int repintados = 0;
  f->Muestra(TPointIG(10, 10), &set, a, [&] { ++repintados; });
  EXPECT_EQ(f->TrackBarTransp->value(), 0);
  struct Caso {
    int posicion;
    double opacidad;
    bool transparente;
  };
  for (const Caso& k : {Caso{1, 0.9, true}, Caso{10, 0.0, true}, Caso{0, 1.0, false}}) {
    SCOPED_TRACE(k.posicion);
    f->TrackBarTransp->setValue(k.posicion);
    EXPECT_DOUBLE_EQ(a->Opacidad, k.opacidad);
    EXPECT_EQ(a->Transparente, k.transparente);
  }
  EXPECT_FALSE(b->Transparente);  // one see-through map at a time
  EXPECT_EQ(repintados, 3);
  for (const auto& [opacidad, posicion] : {std::pair{0.9, 1}, {0.8, 2}, {0.7, 3}}) {
    b->Opacidad = opacidad;
    f->Muestra(TPointIG(-100, 0), &set, b, nullptr);
    EXPECT_EQ(f->TrackBarTransp->value(), posicion) << opacidad;
  }
  EXPECT_DOUBLE_EQ(b->Opacidad, 0.7);  // showing changes nothing
  QApplication::processEvents();
  const QImage rampa = f->PaintBoxGraduado->grab().toImage();
  EXPECT_LT(qGray(rampa.pixel(10, 1)), 10);
  EXPECT_GT(qGray(rampa.pixel(10, rampa.height() - 2)), 240);
  f->BotOk->click();
  EXPECT_FALSE(f->isVisible());
  delete f;
}

}  // namespace
