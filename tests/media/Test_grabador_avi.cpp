// The AVI recorder read back by a small RIFF reader of the test's own: ten
// frames of 160 x 120 at 15 frames a second, uncompressed and Motion JPEG,
// give an AVI 1.0 file with its header, one video stream, ten frame chunks in
// 'movi' and an index of key frames pointing at them; the name's extension
// rule, the wrong frame size, the cancelled compressor choice, and the size
// limit that ends a recording with a file that still plays.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Dib_ig.h"
#include "Grabador_avi.h"
#include "Test_util.h"

namespace {

uint32_t U32(const std::string& d, size_t p) {
  return uint32_t(uint8_t(d[p])) | uint32_t(uint8_t(d[p + 1])) << 8 | uint32_t(uint8_t(d[p + 2])) << 16 |
         uint32_t(uint8_t(d[p + 3])) << 24;
}
uint16_t U16(const std::string& d, size_t p) { return uint16_t(uint8_t(d[p]) | uint8_t(d[p + 1]) << 8); }

// What the reader found in an AVI file.
struct TAvi {
  bool riff_ok = false;
  uint32_t us_frame = 0, total = 0, streams = 0, ancho = 0, alto = 0, flags = 0;
  std::string tipo, handler;
  uint32_t scale = 0, rate = 0, length = 0;
  uint32_t bits = 0, compresion = 0;
  size_t pos_movi = 0;  // of the 'movi' code
  struct Chunk {
    std::string id;
    size_t pos;
    uint32_t tam;
  };
  std::vector<Chunk> frames;
  struct Entrada {
    std::string id;
    uint32_t flags, desplazamiento, tam;
  };
  std::vector<Entrada> indice;
};

// Walks the RIFF tree, every size checked against what remains.
void Lee_Lista(const std::string& d, size_t inicio, size_t fin, TAvi& a, const std::string& lista) {
  size_t p = inicio;
  while (p + 8 <= fin) {
    const std::string id = d.substr(p, 4);
    const uint32_t tam = U32(d, p + 4);
    ASSERT_LE(p + 8 + tam, fin) << id << " at " << p;
    const size_t datos = p + 8;
    if (id == "LIST") {
      const std::string tipo = d.substr(datos, 4);
      if (tipo == "movi") a.pos_movi = datos;
      Lee_Lista(d, datos + 4, datos + tam, a, tipo);
    } else if (id == "avih") {
      a.us_frame = U32(d, datos);
      a.flags = U32(d, datos + 12);
      a.total = U32(d, datos + 16);
      a.streams = U32(d, datos + 24);
      a.ancho = U32(d, datos + 32);
      a.alto = U32(d, datos + 36);
    } else if (id == "strh") {
      a.tipo = d.substr(datos, 4);
      a.handler = d.substr(datos + 4, 4);
      a.scale = U32(d, datos + 20);
      a.rate = U32(d, datos + 24);
      a.length = U32(d, datos + 32);
    } else if (id == "strf") {
      a.bits = U16(d, datos + 14);
      a.compresion = U32(d, datos + 16);
    } else if (id == "idx1") {
      for (size_t q = datos; q + 16 <= datos + tam; q += 16)
        a.indice.push_back({d.substr(q, 4), U32(d, q + 4), U32(d, q + 8), U32(d, q + 12)});
    } else if (lista == "movi") {
      a.frames.push_back({id, p, tam});
    }
    p = datos + tam + (tam & 1);
  }
}

TAvi Lee_Avi(const std::string& fichero) {
  const std::string d = test::Read_File(fichero);
  TAvi a;
  if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "AVI ") != 0) return a;
  a.riff_ok = U32(d, 4) + 8 == d.size();
  Lee_Lista(d, 12, d.size(), a, "");
  return a;
}

// A 24-bit picture, red 20 k, green the memory row, blue the column; odd k
// are stored top-down.
void Imagen(TDibIG& img, int ancho, int alto, int k) {
  ASSERT_TRUE(img.Crea(ancho, k % 2 ? -alto : alto, 24));
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x)
      img.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t(20 * k), uint8_t(y), uint8_t(x)));
}

class GrabadorAVI : public ::testing::Test {
 protected:
  void TearDown() override { TGrabadorAVI::Elige_Compresor = nullptr; }
  test::Temp_Dir dir;
};

TEST_F(GrabadorAVI, TenFramesReadBackInBothEncodings) {
  struct Caso {
    int compresor;
    const char* chunk;
    const char* handler;
  };
  for (const Caso& c : {Caso{TGrabadorAVI::Sin_Compresion, "00db", "DIB "}, Caso{TGrabadorAVI::Motion_JPEG, "00dc", "MJPG"}}) {
    SCOPED_TRACE(c.chunk);
    TGrabadorAVI::Elige_Compresor = [&](void*) { return c.compresor; };
    TGrabadorAVI g;
    DString error;
    const std::string nombre = dir.File(std::string("v") + c.chunk);
    ASSERT_TRUE(g.Abre(nullptr, nombre.c_str(), 160, 120, 15, error)) << error.Texto();
    for (int k = 0; k < 10; ++k) {
      TDibIG img;
      Imagen(img, 160, 120, k);
      ASSERT_TRUE(g.Graba_Frame(img, error)) << error.Texto();
    }
    EXPECT_EQ(g.Num_Frames(), 10);
    g.Cierra();
    EXPECT_FALSE(std::filesystem::exists(nombre + ".AVI.$$$"));
    const TAvi a = Lee_Avi(nombre + ".AVI");
    ASSERT_TRUE(a.riff_ok);
    EXPECT_EQ(a.total, 10u);
    EXPECT_EQ(a.us_frame, 66666u);
    EXPECT_EQ(a.streams, 1u);
    EXPECT_EQ(a.flags & 0x10, 0x10u);  // has an index
    EXPECT_EQ(a.ancho, 160u);
    EXPECT_EQ(a.alto, 120u);
    EXPECT_EQ(a.tipo, "vids");
    EXPECT_EQ(a.handler, c.handler);
    EXPECT_EQ(a.rate, 15u);
    EXPECT_EQ(a.scale, 1u);
    EXPECT_EQ(a.length, 10u);
    EXPECT_EQ(a.bits, 24u);
    ASSERT_EQ(a.frames.size(), 10u);
    ASSERT_EQ(a.indice.size(), 10u);
    const std::string d = test::Read_File(nombre + ".AVI");
    for (size_t k = 0; k < 10; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(a.frames[k].id, c.chunk);
      EXPECT_EQ(a.indice[k].id, c.chunk);
      EXPECT_EQ(a.indice[k].flags, 0x10u);
      EXPECT_EQ(a.pos_movi + a.indice[k].desplazamiento, a.frames[k].pos);
      EXPECT_EQ(a.indice[k].tam, a.frames[k].tam);
      const size_t datos = a.frames[k].pos + 8;
      if (c.compresor == TGrabadorAVI::Motion_JPEG) {
        EXPECT_EQ(uint8_t(d[datos]), 0xFF);
        EXPECT_EQ(uint8_t(d[datos + 1]), 0xD8);
      } else {
        EXPECT_EQ(a.frames[k].tam, 160u * 120u * 3u);
        // Bottom-up rows: the first pixel is the picture's lower left one,
        // blue, green, red, whichever way the bitmap was stored.
        EXPECT_EQ(uint8_t(d[datos]), 0);
        EXPECT_EQ(uint8_t(d[datos + 1]), k % 2 ? 119 : 0);
        EXPECT_EQ(uint8_t(d[datos + 2]), 20 * k);
      }
    }
  }
}

TEST_F(GrabadorAVI, NamesSizesAndTheCancelledChoice) {
  struct Caso {
    const char* nombre;
    const char* fichero;
  };
  for (const Caso& c : {Caso{"a", "a.AVI"}, Caso{"b.", "b.AVI"}, Caso{"c.mov", "c.mov"}, Caso{"d.avi", "d.avi"}}) {
    SCOPED_TRACE(c.nombre);
    TGrabadorAVI g;
    DString error;
    ASSERT_TRUE(g.Abre(nullptr, dir.File(c.nombre).c_str(), 32, 16, 25, error));
    EXPECT_EQ(std::string(g.Fichero().Texto()), dir.File(c.fichero));
    g.Cierra();
    EXPECT_TRUE(std::filesystem::exists(dir.File(c.fichero)));
  }
  // A frame of another size ends the recording; what was written plays.
  TGrabadorAVI g;
  DString error;
  ASSERT_TRUE(g.Abre(nullptr, dir.File("e").c_str(), 32, 16, 25, error));
  TDibIG img;
  Imagen(img, 32, 16, 1);
  ASSERT_TRUE(g.Graba_Frame(img, error));
  TDibIG estrecha;
  Imagen(estrecha, 31, 16, 1);
  EXPECT_FALSE(g.Graba_Frame(estrecha, error));
  EXPECT_EQ(std::string(error.Texto()), "Error in image size");
  EXPECT_FALSE(g.Abierto());
  const TAvi a = Lee_Avi(dir.File("e.AVI"));
  EXPECT_TRUE(a.riff_ok);
  EXPECT_EQ(a.total, 1u);
  EXPECT_EQ(a.indice.size(), 1u);
  // Cancelling the compressor choice opens nothing.
  TGrabadorAVI::Elige_Compresor = [](void*) { return -1; };
  EXPECT_FALSE(g.Abre(nullptr, dir.File("f").c_str(), 32, 16, 25, error));
  EXPECT_EQ(std::string(error.Texto()), "Error: AVISaveOptions");
  EXPECT_FALSE(g.Abierto());
  EXPECT_FALSE(std::filesystem::exists(dir.File("f.AVI")));
}

TEST_F(GrabadorAVI, AFrameThatWouldPassTheLimitEndsTheRecordingWithAPlayableFile) {
  TGrabadorAVI g;
  // Room for the header, three frames of 32 x 16 and their index, not four.
  const int64_t frame = 8 + 32 * 16 * 3;
  g.Limite_Bytes = 224 + 3 * frame + 8 + 16 * 3;
  DString error;
  ASSERT_TRUE(g.Abre(nullptr, dir.File("g").c_str(), 32, 16, 25, error));
  TDibIG img;
  Imagen(img, 32, 16, 2);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(g.Graba_Frame(img, error)) << k;
  EXPECT_FALSE(g.Graba_Frame(img, error));
  EXPECT_NE(std::string(error.Texto()).find("1 GB"), std::string::npos);
  EXPECT_FALSE(g.Abierto());
  const TAvi a = Lee_Avi(dir.File("g.AVI"));
  EXPECT_TRUE(a.riff_ok);
  EXPECT_EQ(a.total, 3u);
  EXPECT_EQ(a.frames.size(), 3u);
  EXPECT_EQ(int64_t(std::filesystem::file_size(dir.File("g.AVI"))), g.Limite_Bytes);
  EXPECT_EQ(TGrabadorAVI::Limite_AVI_1, int64_t(1) << 30);
}

}  // namespace

namespace {

// A sound stream between the frames: 'auds' with its PCM format, '01wb'
// chunks in 'movi' and in the index, the frame count of the video alone.
TEST_F(GrabadorAVI, ASoundStreamIsInterleavedAndIndexed) {
  TGrabadorAVI g;
  g.Pon_Audio(22050, 1);
  DString error;
  ASSERT_TRUE(g.Abre(nullptr, dir.File("s").c_str(), 32, 16, 10, error)) << error.Texto();
  std::vector<int16_t> s(2205);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i * 7 - 5000);
  for (int k = 0; k < 4; ++k) {
    TDibIG img;
    Imagen(img, 32, 16, k);
    ASSERT_TRUE(g.Graba_Frame(img, error));
    ASSERT_TRUE(g.Graba_Audio(s.data(), s.size(), error));
  }
  EXPECT_EQ(g.Num_Frames(), 4);
  EXPECT_EQ(g.Muestras_Audio(), 4 * 2205);
  g.Cierra();
  const std::string d = test::Read_File(dir.File("s.AVI"));
  ASSERT_GT(d.size(), 400u);
  EXPECT_EQ(U32(d, 4) + 8, d.size());
  // avih: total frames 4, two streams.
  EXPECT_EQ(d.substr(24, 4), "avih");
  EXPECT_EQ(U32(d, 32 + 16), 4u);
  EXPECT_EQ(U32(d, 32 + 24), 2u);
  const size_t auds = d.find("auds");
  ASSERT_NE(auds, std::string::npos);
  EXPECT_EQ(U32(d, auds + 20), 2u);          // scale: the block
  EXPECT_EQ(U32(d, auds + 24), 44100u);      // rate: bytes a second
  EXPECT_EQ(U32(d, auds + 32), 4u * 2205u);  // length in samples
  const size_t strf = auds + 56;
  EXPECT_EQ(d.substr(strf, 4), "strf");
  EXPECT_EQ(U16(d, strf + 8), 1);       // PCM
  EXPECT_EQ(U16(d, strf + 10), 1);      // mono
  EXPECT_EQ(U32(d, strf + 12), 22050u);
  EXPECT_EQ(U16(d, strf + 20), 2);      // block align
  EXPECT_EQ(U16(d, strf + 22), 16);     // bits
  const size_t idx = d.rfind("idx1");
  ASSERT_NE(idx, std::string::npos);
  ASSERT_EQ(U32(d, idx + 4), 8u * 16u);
  const size_t movi = d.find("movi");
  for (int k = 0; k < 8; ++k) {
    const size_t e = idx + 8 + 16 * size_t(k);
    const std::string id = d.substr(e, 4);
    EXPECT_EQ(id, k % 2 ? "01wb" : "00db") << k;
    const size_t pos = movi + U32(d, e + 8);
    EXPECT_EQ(d.substr(pos, 4), id);
    EXPECT_EQ(U32(d, pos + 4), U32(d, e + 12));
    if (k % 2) {
      EXPECT_EQ(U32(d, e + 12), 2205u * 2u);
      EXPECT_EQ(int16_t(U16(d, pos + 8 + 2 * 100)), int16_t(100 * 7 - 5000));
    }
  }
}

}  // namespace
