// MLP frames byte by byte: the binary frame for the tracking receiver and the
// text frame of a web request.
#include <gtest/gtest.h>

#include <vector>

#include "Parser_mlp2.h"

namespace {

// Takes degrees and stores whole hundred-thousandths, so 41.12345 becomes 4112345.
TPuntoMLP Punto(uint32_t t, double lat, double lon, int16_t alt) {
  TPuntoMLP p;
  p.tiempo = t;
  p.latitud = A_Cienmilesimas(lat);
  p.longitud = A_Cienmilesimas(lon);
  p.altitud = alt;
  return p;
}

// Text fields: ten digits of identifier, ten of time, N and seven, E and eight, then the signed
// altitude. In bytes the numbers go high byte first: 1234 is 04 D2. The length field holds 0x13 =
// 19, the 24 bytes less the start byte, the length itself, the check byte and the end byte.
TEST(MLP, OneRecordAsTextAndBytes) {
  const TPuntoMLP p = Punto(300000000, 41.12345, 2.1, 150);
  DString texto, error;
  int longitud = -7;
  ASSERT_TRUE(Genera_Trama_MLP_Texto(&p, 1, 1234, texto, longitud, 2, error));
  EXPECT_EQ(texto.Vista(), "dtp=00000012340300000000N4112345E00210000+0150");
  EXPECT_EQ(texto.Longitud(), 46);
  EXPECT_EQ(longitud, -7);  // the text builder does not write it
  std::vector<uint8_t> trama;
  ASSERT_TRUE(genera_trama_MLP(&p, 1, 1234, trama, longitud, 2, error));
  EXPECT_EQ(longitud, 24);
  EXPECT_EQ(trama, (std::vector<uint8_t>{0x01, 0x00, 0x13, 0x02, 0x00, 0x00, 0x04, 0xD2, 0x11, 0xE1, 0xA3, 0x00,
                                         0x00, 0x3E, 0xBF, 0xD9, 0x00, 0x03, 0x34, 0x50, 0x00, 0x96, 0x3D, 0x0F}));
}

// With two records each one ends in "|", while the single record above has none.
TEST(MLP, SignsSeparatorsAndTypes) {
  const TPuntoMLP p[] = {Punto(1, -33.5, -70.25, -5), Punto(2, 0, 0, 0)};
  DString texto, error;
  int l = 0;
  ASSERT_TRUE(Genera_Trama_MLP_Texto(p, 2, 7, texto, l, 2, error));
  EXPECT_EQ(texto.Vista(),
            "dtp=00000000070000000001S3350000W07025000-005|"
            "00000000070000000002N0000000E00000000+0000|");
  std::vector<uint8_t> trama;
  ASSERT_TRUE(genera_trama_MLP(p, 2, 7, trama, l, 2, error));
  ASSERT_EQ(trama.size(), 38u);
  // Latitude before longitude, two's complement, altitude -5 as FF FB.
  EXPECT_EQ(std::vector<uint8_t>(trama.begin() + 12, trama.begin() + 22),
            (std::vector<uint8_t>{0xFF, 0xCC, 0xE2, 0x10, 0xFF, 0x94, 0xCE, 0x98, 0xFF, 0xFB}));
  // The check byte is the XOR of everything between the start byte and itself, here positions 1 to
  // 35 of 38.
  uint8_t x = 0;
  for (size_t i = 1; i < 36; ++i) x ^= trama[i];
  EXPECT_EQ(trama[36], x);
  EXPECT_EQ(trama[37], 0x0F);
  // Only type 2 is built, silently refused otherwise.
  error = "";
  EXPECT_FALSE(genera_trama_MLP(p, 2, 7, trama, l, 3, error));
  EXPECT_FALSE(Genera_Trama_MLP_Texto(p, 2, 7, texto, l, 1, error));
  EXPECT_TRUE(error.Es_Vacia());
  // Truncation toward zero.
  EXPECT_EQ(A_Cienmilesimas(-0.000019), -1);
  EXPECT_EQ(A_Cienmilesimas(0.000019), 1);
  EXPECT_EQ(Tiempo_MLP(946684800 + 300000000), 300000000u);
}

// A frame takes 10 bytes plus 14 per record: 72 records make 1018 and 73 make 1032, which is
// refused.
TEST(MLP, TheLargestFrameHas72Records) {
  std::vector<TPuntoMLP> p(73, Punto(5, 1, 1, 1));
  std::vector<uint8_t> trama;
  DString error;
  int l = 0;
  ASSERT_TRUE(genera_trama_MLP(p.data(), 72, 1, trama, l, 2, error));
  EXPECT_EQ(l, 1018);
  EXPECT_EQ(trama.size(), 1018u);
  EXPECT_EQ(trama[1], 0x03);  // L = 1013
  EXPECT_EQ(trama[2], 0xF5);
  // Filled with a marker to show that the refusal leaves the buffer alone, although the length
  // still receives the size that would have been needed.
  trama.assign(3, 9);
  EXPECT_FALSE(genera_trama_MLP(p.data(), 73, 1, trama, l, 2, error));
  EXPECT_EQ(error.Vista(), "Maximum paquet size overflow.");
  EXPECT_EQ(l, 1032);
  EXPECT_EQ(trama, std::vector<uint8_t>(3, 9));  // nothing written
  DString texto;
  EXPECT_TRUE(Genera_Trama_MLP_Texto(p.data(), 73, 1, texto, l, 2, error));  // no limit
  // 4 for "dtp=" and 43 per record: 10 + 10 + 8 + 9 + 5 and the separator.
  EXPECT_EQ(texto.Longitud(), 4 + 73 * 43);
}

TEST(MLP, ByteHelpers) {
  uint8_t b[] = {1, 2, 3, 4, 5};
  Invierte_Bytes(b, 5);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 5), (std::vector<uint8_t>{5, 4, 3, 2, 1}));
  // The fifth byte stays 0, so the copy stops at the count given.
  uint8_t c[5] = {};
  Copia_Bytes(c, b, 4);
  EXPECT_EQ(std::vector<uint8_t>(c, c + 5), (std::vector<uint8_t>{5, 4, 3, 2, 0}));
}

}  // namespace
