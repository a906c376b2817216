// A flight header on the map: its sample line drawn, and the hit test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Cabecera_vol.h"
#include "Datums_util.h"
#include "Idc_senderix.h"
#include "Punt_grados.h"

namespace {

// Metres = degrees * 100,000: at scale 0.01 a degree is 1,000 pixels.
class ProyPlana : public TProyeccionVirtual {
 public:
  ProyPlana() : TProyeccionVirtual(99) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = {g.x * 1e5, g.y * 1e5, g.Altitud};
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g = TPuntoGrados(xyz.x / 1e5, xyz.y / 1e5, xyz.z);
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new ProyPlana(*this); }
  const char* Nombre_Corto() const override { return "PLANA"; }
  const char* Nombre() const override { return "Plana"; }
  void Parametros(TParamsProy&, uint8_t) override {}
  void Factores_Escala(const TPuntoCoord&, double& fx, double& fy) const override { fx = fy = 1.0; }
};

// A 400 x 400 view centred on 2 E 41 N, drawing into a picture.
class Mapa : public IDC_Senderix {
 public:
  Mapa() {
    test::Carga_Datums();
    // The view is built in order: the rectangle and projection come first because the
    // transformation is computed from them, and the zoom then sets centre and scale.
    Pon_Rect(TRectIG(0, 0, 400, 400));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new ProyPlana);
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(TPuntoCoord(2, 41), 0.01);
    // The picture must exist before the canvas, which draws on its device context.
    imagen.Crea(400, 400);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(Fondo);
    // Filled without an outline and a little beyond the 400 pixels on each side, so that an
    // untouched pixel reads as Fondo right up to the edges.
    Pinta_Rectangulo(TRectIG(-1, -1, 402, 402));
  }
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    // Four bytes per pixel, stored blue, green, red, so red is the third. The row step comes from
    // Bytes_Fila.
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  // A green that differs from the red, black and white of the sample line, so background and
  // drawing cannot be confused.
  static constexpr TColorIG Fondo = TColorIG(0x008000);
  TImagenIG imagen;
  // Declared after the picture and so destroyed before it, while the device context it draws on
  // still exists.
  std::unique_ptr<TCanvasIG> canvas;
};

// Samples at 1.9 E and 2.1 E on 41 N: pixels (100, 200) and (300, 200).
void Dos_Muestras(TCabeceraVol& c) {
  // Each sample lies 0.1 degree from the centre: 10,000 metres, or 100 pixels at scale 0.01, to
  // either side of pixel 200.
  c.Muestras.Elem(0).Coord = TPuntoCoord(1.9, 41);
  c.Muestras.Elem(1).Coord = TPuntoCoord(2.1, 41);
  c.Num_Muestras = 2;
}

TEST(CabeceraMapa, TheHitTestTakesTheSegmentsAndTheVertices) {
  Mapa dc;
  TCabeceraVol c(nullptr);
  Dos_Muestras(c);
  TPointIG a, b;
  // The cases below are laid out from the pixels the view really gives, since rounding may move
  // them by one.
  ASSERT_TRUE(dc.Coord_a_Pixel(c.Muestras.Elem(0).Coord, a));
  ASSERT_TRUE(dc.Coord_a_Pixel(c.Muestras.Elem(1).Coord, b));
  ASSERT_LE(std::abs(a.x - 100) + std::abs(a.y - 200), 1);
  ASSERT_LE(std::abs(b.x - 300) + std::abs(b.y - 200), 1);
  struct Caso {
    TPointIG p;
    bool cerca;
  } casos[] = {
      {{(a.x + b.x) / 2, a.y + 4}, true},   // 4 px beside the middle
      {{(a.x + b.x) / 2, a.y + 6}, false},  // 6 px beside it
      {{a.x - 5, a.y - 4}, true},           // Manhattan 9 from a vertex, outside the segment
      {{a.x - 5, a.y - 5}, false},          // Manhattan 10
      {{b.x + 4, b.y + 6}, false},          // 6 px beside the end, beyond it
  };
  for (const Caso& k : casos) EXPECT_EQ(c.Cerca_De_Punto(dc, 5, k.p), k.cerca) << k.p.x << "," << k.p.y;
  // The two coordinates are still in the list; a count of 0 alone must be enough to miss, even
  // right on the first one.
  c.Num_Muestras = 0;
  EXPECT_FALSE(c.Cerca_De_Punto(dc, 5, a));
}

TEST(CabeceraMapa, TheSampleLineIsRedWithABlackStartAndAWhiteEnd) {
  TCabeceraVol c(nullptr);
  Dos_Muestras(c);
  Mapa dc;
  c.Pinta(dc, false);
  TPointIG a, b;
  dc.Coord_a_Pixel(c.Muestras.Elem(0).Coord, a);
  dc.Coord_a_Pixel(c.Muestras.Elem(1).Coord, b);
  EXPECT_EQ(dc.Pixel((a.x + b.x) / 2, a.y), TColorIG::Rojo());
  // Two pixels below the middle is background, so the plain line is thin.
  EXPECT_EQ(dc.Pixel((a.x + b.x) / 2, a.y + 2), Mapa::Fondo);
  // The end marks are drawn over the line: the pixel of the first sample is black and not red.
  EXPECT_EQ(dc.Pixel(a.x, a.y), TColorIG::TColorIG_RGB(0, 0, 0));
  EXPECT_EQ(dc.Pixel(b.x, b.y), TColorIG::TColorIG_RGB(255, 255, 255));
  // Highlighted: three pixels wide.
  Mapa resaltado;
  c.Pinta(resaltado, true);
  EXPECT_EQ(resaltado.Pixel((a.x + b.x) / 2, a.y + 1), TColorIG::Rojo());
  // One sample draws nothing.
  c.Num_Muestras = 1;
  Mapa nada;
  c.Pinta(nada, true);
  // This pixel would hold the black start mark, so the mark is left out along with the line.
  EXPECT_EQ(nada.Pixel(a.x, a.y), Mapa::Fondo);
}

}  // namespace
