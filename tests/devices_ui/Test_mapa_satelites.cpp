// The satellite picture: the sentences it reads, the status text, and the
// bars and sky plot as pixels of a drawn picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "Entorno_datos.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Mapa_satelites.h"
#include "Objetos_idc.h"

namespace {

constexpr uint32_t kAzul_Oscuro = 0x0000A0;  // RGB(0, 0, 160) as 0xRRGGBB

// The view drawn into a w x h picture; pixels as 0xRRGGBB.
class Dibujo {
 public:
  Dibujo(TMapaSatelites& mapa, int w, int h) : w_(w), h_(h) {
    EXPECT_TRUE(imagen_.Crea(w, h));
    IDCdir dc(w, h);
    TCanvasIG lienzo(imagen_.Get_HDC());
    dc.Set_Canvas(&lienzo);
    mapa.Pinta(dc, TRectIG(0, 0, w, h));
    dc.Set_Canvas(nullptr);
  }
  uint32_t Pixel(int x, int y) const {
    const TDatosDib d = imagen_.Datos_Dib();
    const uint8_t* p = d.bits + int64_t(y) * d.Bytes_Fila() + 4 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  // Pixels of that colour in the box of half-side r around (x, y).
  int Cuenta(int x, int y, int r, uint32_t color) const {
    int n = 0;
    for (int j = std::max(0, y - r); j <= std::min(h_ - 1, y + r); ++j)
      for (int i = std::max(0, x - r); i <= std::min(w_ - 1, x + r); ++i) n += Pixel(i, j) == color;
    return n;
  }

 private:
  TImagenIG imagen_;
  int w_, h_;
};

class MapaSatelites : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::Carga_Idioma(); }
};

TEST_F(MapaSatelites, GsvDaSenyalDobleTopadaYGsaMarcaUsados) {
  TMapaSatelites m;
  m.Lee_Sentencias(
      "$GPGSV,2,1,05,03,45,090,45,07,10,180,60,09,80,270,,12,00,000,20*7A\r\n"
      "$GPGSV,2,2,05,15,30,045,10*4F\r\n"
      "$GPGSA,A,3,07,15,,,,,,,,,,,1.8,0.9,1.5*33\r\n",
      false, true);
  ASSERT_EQ(m.Satelites.Num_Elems(), 5);
  struct Caso {
    int numero;
    double elev, az, senyal;
    bool usado;
  };
  const Caso casos[] = {{3, 45, 90, 90, false}, {7, 10, 180, 100, true}, {9, 80, 270, 0, false},
                        {12, 0, 0, 40, false},  {15, 30, 45, 20, true}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TInfoSatelite& s = m.Satelites.Elem(i);
    EXPECT_EQ(s.Numero, casos[i].numero);
    EXPECT_DOUBLE_EQ(s.Elevacion, casos[i].elev);
    EXPECT_DOUBLE_EQ(s.Azimut, casos[i].az);
    EXPECT_DOUBLE_EQ(s.Senyal, casos[i].senyal);
    EXPECT_EQ(s.Usado, casos[i].usado);
  }
  EXPECT_TRUE(m.Fix);
  EXPECT_TRUE(m.Fix_3D);
  EXPECT_DOUBLE_EQ(m.PDOP, 1.8);
  EXPECT_DOUBLE_EQ(m.VDOP, 1.5);
  DString esperado(Idioma_MovingMap.Texto(62));
  esperado.Anade_Texto(" 3D\r\nPDOP=1.8");
  EXPECT_EQ(m.Texto_Estado(), esperado);

  // Without GSA the 3D flag and the DOPs stay; fix type 1 is "no fix";
  // without data the text says so whatever the sentences.
  m.Lee_Sentencias("$GPGSV,1,1,01,03,45,090,45*70", true, true);
  EXPECT_TRUE(m.Fix_3D);
  EXPECT_DOUBLE_EQ(m.PDOP, 1.8);
  m.Lee_Sentencias("$GPGSA,A,1,,,,,,,,,,,,,9.9,9.9,9.9*33", true, true);
  EXPECT_FALSE(m.Fix);
  EXPECT_EQ(m.Texto_Estado(), DString(Idioma_MovingMap.Texto(61)).Anade_Texto("\r\nPDOP=9.9"));
  m.Lee_Sentencias("$GPGSA,A,3,07,,,,,,,,,,,,1.0,1.0,1.0*33", true, false);
  EXPECT_EQ(m.Texto_Estado(), DString(Idioma_MovingMap.Texto(60)).Anade_Texto("\r\nPDOP=1.0"));
  EXPECT_STRNE(Idioma_MovingMap.Texto(60), "");
}

TEST_F(MapaSatelites, SirfGsvSaltaGruposSinNumeroYNoLeeMasAllaDelTexto) {
  TMapaSatelites m;
  m.Lee_Sentencias("junk$QORSIRFGSV,5,3,4,45.0,120.0,0.8,1,0,10.0,10.0,0.8,1,22,5.0,300.0,0.2,0,", true, true);
  ASSERT_EQ(m.Satelites.Num_Elems(), 2);
  EXPECT_EQ(m.Satelites.Elem(0).Numero, 4);
  EXPECT_TRUE(m.Satelites.Elem(0).Usado);
  EXPECT_DOUBLE_EQ(m.Satelites.Elem(0).Senyal, 0.8);
  EXPECT_EQ(m.Satelites.Elem(1).Numero, 22);
  EXPECT_FALSE(m.Satelites.Elem(1).Usado);
  EXPECT_DOUBLE_EQ(m.Satelites.Elem(1).Azimut, 300.0);
  // Enough fields by the count rule (4 x n + 2) but the last group cut short.
  m.Lee_Sentencias("$QORSIRFGSV,0,2,4,45,120,0.8,1,9,30", true, true);
  ASSERT_EQ(m.Satelites.Num_Elems(), 1);
  // Too few fields for the count: nothing.
  m.Lee_Sentencias("$QORSIRFGSV,0,12,4,45,120,0.8,1", true, true);
  EXPECT_EQ(m.Satelites.Num_Elems(), 0);
}

TEST_F(MapaSatelites, CieloEnElCentroYAlEsteYDisposicionSegunForma) {
  // Tall box: the sky on top (0,0)-(200,200).
  TRectIG estado, barras, cielo;
  TMapaSatelites::Areas(200, 400, estado, barras, cielo);
  EXPECT_EQ(cielo.bottom, 200);
  EXPECT_EQ(estado.top, 200);
  EXPECT_EQ(barras.top, 230);
  TMapaSatelites::Areas(400, 200, estado, barras, cielo);
  EXPECT_EQ(cielo.left, 180);  // 400 / 2 - 20
  EXPECT_EQ(estado.right, 180);
  EXPECT_EQ(barras.top, 30);

  TPointIG c;
  int R = 0;
  const TPointIG cenit = TMapaSatelites::Punto_Cielo(cielo, 90, 0, &c, &R);
  EXPECT_EQ(cenit.x, c.x);
  EXPECT_EQ(cenit.y, c.y);
  EXPECT_EQ(R, 190 / 2 - 7);
  const TPointIG este = TMapaSatelites::Punto_Cielo(cielo, 0, 90);
  EXPECT_EQ(este.x, c.x + R);
  EXPECT_EQ(este.y, c.y);

  // Drawn: labels on dark blue at those points (3 pixels right and down).
  TMapaSatelites m;
  m.Lee_Sentencias("$GPGSV,1,1,02,05,90,000,40,06,00,090,40*70", true, true);
  Dibujo d(m, 400, 200);
  EXPECT_GT(d.Cuenta(c.x + 3, c.y + 3, 3, kAzul_Oscuro), 10);
  EXPECT_GT(d.Cuenta(c.x + R + 3, c.y + 3, 3, kAzul_Oscuro), 10);
  EXPECT_EQ(d.Cuenta(c.x + 3, c.y + R / 2 + 20, 3, kAzul_Oscuro), 0);
  // The sky is on the right: nothing dark blue at the mirrored place on the left.
  EXPECT_EQ(d.Cuenta(400 - c.x, c.y, 6, kAzul_Oscuro), 0);
}

TEST_F(MapaSatelites, BarrasDeDoceYElDecimoterceroSoloEnElCielo) {
  DString t;
  for (int g = 0; g < 4; ++g) {
    t.Anade_Texto("$GPGSV,4,1,13");
    for (int k = 0; k < 4 && 4 * g + k < 13; ++k) {
      const int n = 4 * g + k + 1;
      DString s;
      // Satellite 13 stands alone at the zenith; the others at elevation 0.
      s.Formatea(",%02d,%d,%d,%d", n, n == 13 ? 90 : 0, n * 20, n == 1 ? 45 : n == 2 ? 0 : 20);
      t.Anade(s);
    }
    t.Anade_Texto("*00\r\n");
  }
  TMapaSatelites m;
  m.Lee_Sentencias(t.Texto(), true, true);
  ASSERT_EQ(m.Satelites.Num_Elems(), 13);
  Dibujo d(m, 400, 200);
  // Cell 0 (satellite 1, SNR 45: signal 90) of the bars area (0,30)-(180,200):
  // cell 30 x 85, box (2,32)-(28,101), bar 90 % of 69 = 62 pixels high.
  EXPECT_EQ(d.Pixel(15, 100), kAzul_Oscuro);  // inside the bar (not used: dark blue)
  EXPECT_EQ(d.Pixel(15, 101 - 62 + 2), kAzul_Oscuro);
  EXPECT_EQ(d.Pixel(15, 101 - 62 - 3), 0xC79EF3u);  // the box above the bar
  // Cell 1 (satellite 2, no signal): the box only.
  EXPECT_EQ(d.Pixel(45, 95), 0xC79EF3u);
  // Satellite 13 at the sky's centre.
  TRectIG estado, barras, cielo;
  TMapaSatelites::Areas(400, 200, estado, barras, cielo);
  TPointIG c;
  TMapaSatelites::Punto_Cielo(cielo, 90, 0, &c);
  EXPECT_GT(d.Cuenta(c.x + 3, c.y + 3, 3, kAzul_Oscuro), 10);
}

}  // namespace
