// The tiled container RMAP: files of every version and encoding built field
// by field, zones read at every level, damaged and hostile files, the
// extra-data section, the read-only and writable modes and copies.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Cache_celdas.h"
#include "Config_util.h"
#include "Dib_formato.h"
#include "Rmap.h"
#include "Rmap_prueba.h"
#include "Test_util.h"
#include "Visor_cache.h"

namespace {

using test_rmap::TOpciones;

// Expected colour of full-resolution pixel (X, Y) of the pattern.
TColorIG Esperado(int X, int Y) {
  // Patron fills p as blue, green, red, while TColorIG_RGB takes red first, so the three bytes go
  // in reversed. The drawing tests compare against this colour, so it has to follow Patron's byte
  // order.
  uint8_t p[3];
  test_rmap::Patron(X, Y, p);
  return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
}

// Options for a file of the standard pattern. A test changes single fields of the result (levels,
// palette, extra text, reserved word) before it builds the file, so what it sets by hand is what
// the test is about.
TOpciones Opciones(int version, int codificacion, int ancho = 300, int alto = 200) {
  TOpciones o;
  o.version = version;
  o.codificacion = codificacion;
  o.ancho = ancho;
  o.alto = alto;
  o.pixel = test_rmap::Patron;
  return o;
}

// Fixture with a temporary folder per test. Escribe builds a file there and Zona draws part of an
// open one; the viewers themselves are local to each test.
class Rmap : public ::testing::Test {
 protected:
  // The options come by reference because Construye also fills in positions such as pos_niveles
  // and pos_extra. Tests read those after the call to find the bytes to check or damage, so the
  // same object must be used for both.
  std::string Escribe(TOpciones& o, const char* nombre = "m.rmap") {
    const std::string f = dir.File(nombre);
    test::Write_File(f, test_rmap::Construye(o));
    return f;
  }
  // Zone (x0, y0, x1, y1) of the image drawn into a bitmap w x h.
  static bool Zona(TVisorSenderixFormat& v, const TRectIG& origen, int w, int h, TDibIG& d,
                   TParamsSubTDib* p = nullptr) {
    // A caller that wants to look at the outcome of the read (estado, completado_medio) passes its
    // own p; otherwise a local one serves. Either way the bitmap is set here, so a p used for an
    // earlier zone can be passed again.
    TParamsSubTDib local;
    if (!p) p = &local;
    p->bitmap = &d;
    return v.Lee_Zona(origen, TRectIG(0, 0, w, h), p);
  }
  test::Temp_Dir dir;
};

// The largest difference over the three channels, not their sum, so a tolerance of 40 means that
// no channel is off by more than 40.
int Diferencia(TColorIG a, TColorIG b) {
  return std::max({std::abs(a.GetR() - b.GetR()), std::abs(a.GetG() - b.GetG()), std::abs(a.GetB() - b.GetB())});
}

}  // namespace

// Builds one file per case and reads it back whole. The rows are compared by memory row, so the
// same expected colours serve for a height of 200 and of -200; what changes with the sign is Alto
// and the sign of the bitmap's height.
TEST_F(Rmap, EveryVersionAndEncodingReadsBackThePixels) {
  struct Caso {
    int version, reservado, codificacion, alto, tolerancia;
  };
  // Encoding 7 loses detail, so it gets a tolerance of 40, and the others must match exactly. The
  // case with a reserved word of 5 shows that the value in that word does not stop the file from
  // opening.
  const Caso casos[] = {
      {4, 0, 2, 200, 0},  {5, 0, 2, 200, 0},  {6, 0, 2, 200, 0},   {7, 0, 2, 200, 0},
      {7, 5, 2, 200, 0},  {8, 0, 2, -200, 0}, {8, 0, 4, 200, 0},   {8, 0, 1, 200, 0},
      {8, 0, 1, -200, 0}, {8, 0, 7, 200, 40}, {8, 0, 7, -200, 40},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " reserved " << c.reservado << " encoding "
                                    << c.codificacion << " height " << c.alto);
    TOpciones o = Opciones(c.version, c.codificacion, 300, c.alto);
    o.reservado = c.reservado;
    // For the lossy encoding the pattern is flat 64 x 64 blocks, which keeps the error small. The
    // values fit a byte: the last block has X / 64 = 4 and Y / 64 = 3, so 4 * 40 + 3 * 20 = 220.
    if (c.codificacion == 7)
      o.pixel = [](int X, int Y, uint8_t* p) { p[0] = p[1] = p[2] = uint8_t((X / 64) * 40 + (Y / 64) * 20); };
    const std::string f = Escribe(o);
    TVisorSenderixFormat v;
    DString error;
    ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
    EXPECT_EQ(v.Ancho, 300);
    EXPECT_EQ(v.Alto, c.alto);
    EXPECT_EQ(v.Bits_Por_Pixel(), 24);
    EXPECT_EQ(v.Capas.Num_Elems(), 3);  // 300, 150, 75
    TDibIG d;
    ASSERT_TRUE(Lee_Imagen_Completa(v, d));
    ASSERT_EQ(d.Ancho(), 300);
    ASSERT_EQ(d.Alto_Con_Signo(), c.alto);
    int peor = 0;
    // Samples every seventh row and fifth column, and keeps the worst difference for one check
    // after the loops. A broken file then gives one failure per case instead of one per pixel.
    for (int y = 0; y < 200; y += 7)
      for (int x = 0; x < 300; x += 5) {
        const TColorIG e = c.codificacion == 7 ? TColorIG::TColorIG_RGB(uint8_t((x / 64) * 40 + (y / 64) * 20),
                                                                        uint8_t((x / 64) * 40 + (y / 64) * 20),
                                                                        uint8_t((x / 64) * 40 + (y / 64) * 20))
                                               : Esperado(x, y);
        peor = std::max(peor, Diferencia(d.Get_Pixel(x, y), e));
      }
    EXPECT_LE(peor, c.tolerancia);
  }
}

// Checks where the width stands in an old header, which versions are refused and with what text,
// and that a viewer's state after a failed or a repeated opening is right.
TEST_F(Rmap, HeaderLayoutAndRefusedVersions) {
  // Version 5 has neither the encoding nor the reserved word: width at 23.
  TOpciones o5 = Opciones(5, 2);
  const std::string b5 = test_rmap::Construye(o5);
  int32_t w;
  // The magic text takes 19 bytes and the version 4, so the next field starts at 23. From version
  // 7 on, two more words push the width to 31, the offset used in the damaged-header test.
  std::memcpy(&w, b5.data() + 23, 4);
  EXPECT_EQ(w, 300);
  struct Caso {
    int version;
    const char* error;
  };
  const Caso casos[] = {{3, "Old mmap version! 3"}, {0, "Old mmap version! 0"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.version);
    TOpciones o = Opciones(c.version, 2);
    const std::string f = Escribe(o);
    TVisorSenderixFormat v;
    DString error;
    EXPECT_FALSE(v.Abre(f.c_str(), error, true));
    EXPECT_STREQ(error.Texto(), c.error);
  }
  TOpciones o9 = Opciones(9, 2);
  const std::string f9 = Escribe(o9);
  TVisorSenderixFormat v9;
  DString error;
  // A version above the known ones is refused as well. Here the test asks only for some error
  // text, while versions 3 and 0 must give the exact message.
  EXPECT_FALSE(v9.Abre(f9.c_str(), error, true));
  EXPECT_FALSE(error.Es_Vacia());
  // A viewer that failed to open can open another file.
  TOpciones o8 = Opciones(8, 2);
  const std::string f8 = Escribe(o8, "bien.rmap");
  EXPECT_TRUE(v9.Abre(f8.c_str(), error, true)) << error.Texto();
  // The second opening fails because v9 still holds the file opened just above. The caller has to
  // close a viewer before using it for another file; opening does not close it implicitly.
  EXPECT_FALSE(v9.Abre(f8.c_str(), error, true));
  EXPECT_STREQ(error.Texto(), "File already opened!");

  std::string malo = test_rmap::Construye(o8);
  // One changed letter within the 19-byte magic text is enough for a refusal. The message goes on
  // after its fixed start, so rfind with position 0 is used as a test for the prefix.
  malo[3] = 'x';
  test::Write_File(dir.File("magia.rmap"), malo);
  TVisorSenderixFormat vm;
  EXPECT_FALSE(vm.Abre(dir.File("magia.rmap").c_str(), error, true));
  EXPECT_EQ(std::string(error.Texto()).rfind("Wrong File Header ", 0), 0u);
  TVisorSenderixFormat vn;
  EXPECT_FALSE(vn.Abre(dir.File("no.rmap").c_str(), error, true));
  EXPECT_EQ(std::string(error.Texto()), "File Not Found: " + dir.File("no.rmap"));
}

// A zero in the level table stands for no level. The viewer must leave it out and close the gap,
// so that Elem(1) is the level of the third table entry and not an empty one.
TEST_F(Rmap, AnEmptyLevelTableEntryIsSkipped) {
  TOpciones o = Opciones(8, 2);
  o.niveles = 2;
  o.hueco_en_tabla = true;
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
  ASSERT_EQ(v.Capas.Num_Elems(), 2);
  EXPECT_EQ(v.Capas.Elem(0).Pos_Cabecera, o.pos_niveles[0]);
  EXPECT_EQ(v.Capas.Elem(1).Pos_Cabecera, o.pos_niveles[1]);
  // Three entries in the table: p0, 0, p2.
  int32_t n;
  const std::string b = test::Read_File(f);
  const int64_t pos_n = 31 + 4 * 6 + 8;  // width at 31, then 6 int32, the extra position, the palette count
  // The palette count is at 31 + 24 + 8 = 63. It is 0 in this 24-bit file, so no palette follows
  // and the level count is the next word, at 67.
  std::memcpy(&n, b.data() + pos_n + 4, 4);
  EXPECT_EQ(n, 3);
}

// Both the extension and the version decide: a .zdem file of version 4 has its stored height of
// 500 turned into -500 on opening. The same version as .rmap, or a .zdem of version 5, keeps the
// sign it was stored with.
TEST_F(Rmap, OldElevationFilesAreTopDown) {
  struct Caso {
    const char* nombre;
    int version, alto_esperado;
  };
  const Caso casos[] = {{"e.zdem", 4, -500}, {"e.rmap", 4, 500}, {"f.zdem", 5, 500}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TOpciones o = Opciones(c.version, 2, 300, 500);
    const std::string f = Escribe(o, c.nombre);
    TVisorSenderixFormat v;
    DString error;
    ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
    EXPECT_EQ(v.Alto, c.alto_esperado);
    v.Lee_Cabecera_Capa(&v.Capas.Elem(1));
    // The change of sign has to reach the reduced levels too, so level 1 has 250 rows with the
    // sign of the full image. If it stayed at level 0, the levels would be drawn in opposite row
    // orders.
    EXPECT_EQ(v.Capas.Elem(1).Alto, c.alto_esperado < 0 ? -250 : 250);
    TBlockerCelda b;
    TCeldaRaster_BASE* celda = v.CacheCeldas->Busca_o_Crea(&v.Capas.Elem(0), 0, 0, nullptr, b);
    ASSERT_NE(celda, nullptr);
    // The tile's bitmap carries the sign as well, but its rows are not moved. Turning the height
    // negative changes how the rows are to be understood, not where they lie in memory.
    EXPECT_EQ(celda->Imagen->Alto_Con_Signo() < 0, c.alto_esperado < 0);
    // Memory row y of the image is the row the file stored as row y.
    EXPECT_EQ(celda->Imagen->Get_Pixel(5, 9).valor, Esperado(5, 9).valor);
  }
}

TEST_F(Rmap, LevelChoiceAndSmallImages) {
  TOpciones o = Opciones(8, 2, 1024, 600);
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true));
  ASSERT_EQ(v.Capas.Num_Elems(), 4);  // 1024, 512, 256, 128
  // A zone from column 0 to x1 is drawn d pixels wide, and k is the level expected. At 8 pixels
  // the reduction is 128, which is 2^7, far beyond the four levels, so the last one, 3, is the
  // answer. A width of 0 gives -1, no level at all.
  struct Caso {
    int x1, d, k;
  };
  // The bias of 0.75 (and 0.01) keeps the finer level down to a reduction of
  // 2^0.76: 1024 to 680 or 605 pixels stays at level 0 (a bias of 0.5 would
  // take level 1), 604 goes to level 1.
  const Caso casos[] = {{1023, 256, 2}, {1023, 400, 1}, {1024, 256, 2}, {1023, 1024, 0}, {1023, 8, 3},
                        {1023, 0, -1},  {1023, 680, 0}, {1023, 605, 0}, {1023, 604, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.x1 << " to " << c.d);
    EXPECT_EQ(v.Nivel_Para(0, c.x1, c.d), c.k);
  }

  // An image is small when both sides are below 2000, whatever the sign of the height, and its
  // name does not end in .zdem. 1999 x 1999 passes, 2000 x 10 fails on the width alone, and the
  // 100 x 100 elevation file fails on its name.
  struct CasoP {
    const char* nombre;
    int ancho, alto;
    bool pequena;
  };
  const CasoP pequenas[] = {{"a.rmap", 1999, 1999, true},
                            {"b.rmap", 2000, 10, false},
                            {"c.zdem", 100, 100, false},
                            {"d.rmap", 10, -1999, true}};
  for (const CasoP& c : pequenas) {
    SCOPED_TRACE(c.nombre);
    TOpciones op = Opciones(8, 2, c.ancho, c.alto);
    // The answer comes from the header and the name, without drawing, so one level and no pixel
    // function are enough for these files.
    op.niveles = 1;
    op.pixel = nullptr;
    const std::string fp = Escribe(op, c.nombre);
    TVisorSenderixFormat vp;
    ASSERT_TRUE(vp.Abre(fp.c_str(), error, true)) << error.Texto();
    EXPECT_EQ(vp.Es_Pequena(), c.pequena);
  }
}

TEST_F(Rmap, ZonesAtEveryLevelAndPixelValues) {
  TOpciones o = Opciones(8, 2, 1000, 700);
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true));
  // A zone drawn at a quarter of its width comes from level 2.
  TDibIG d;
  // The zone is 512 pixels wide and drawn in 128, a reduction of 4, hence level 2. Its corner
  // (200, 100) is divisible by 4, so it falls exactly on pixel (50, 25) of that level and no
  // resampling blurs the comparison.
  ASSERT_TRUE(Zona(v, TRectIG(200, 100, 712, 612), 128, 128, d));
  for (int y = 0; y < 128; y += 9)
    for (int x = 0; x < 128; x += 7) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      // The test files make a reduced pixel by taking the first pixel of its block, not an
      // average. Pixel (x, y) here is therefore exactly the pattern at (200 + 4x, 100 + 4y).
      ASSERT_EQ(d.Get_Pixel(x, y).valor, Esperado(200 + 4 * x, 100 + 4 * y).valor);
    }
  // A zone across tile edges at full resolution, scaled 1:1.
  TParamsSubTDib p;
  // With tiles of 128 pixels this zone crosses the edges at columns 128, 256 and 384 and at rows
  // 128 and 256. A tile placed one pixel off would show as a wrong colour beside one of those
  // edges.
  ASSERT_TRUE(Zona(v, TRectIG(100, 50, 400, 300), 300, 250, d, &p));
  EXPECT_EQ(p.estado, 1);
  EXPECT_DOUBLE_EQ(p.completado_medio, 1.0);
  for (int y = 0; y < 250; y += 3)
    for (int x = 0; x < 300; x += 3)
      ASSERT_EQ(d.Get_Pixel(x, y).valor, Esperado(100 + x, 50 + y).valor) << x << "," << y;
  // The last argument is the zoom. At 1 the last pixel of the image is read from level 0; at 2 the
  // point (998, 698) becomes (499, 349) of level 1. Both numbers are even, so that reduced pixel
  // is the pattern at the same point.
  EXPECT_EQ(v.Get_Pixel(999, 699, 1).valor, Esperado(999, 699).valor);
  EXPECT_EQ(v.Get_Pixel(998, 698, 2).valor, Esperado(998, 698).valor);
}

// With a palette, Get_Indice answers the stored index and Get_Pixel the colour it stands for. The
// palette is a grey ramp with entry i equal to (i, i, i), so the two can be compared directly.
TEST_F(Rmap, PaletteImagesAnswerRawValues) {
  TOpciones o = Opciones(8, 4, 600, -400);
  o.bits = 8;
  for (int i = 0; i < 256; ++i) o.paleta.push_back(uint32_t(i * 0x010101));
  // At 8 bits a pixel is one byte, so the function must write p[0] alone. The sum wraps at 256,
  // and the expected values below are cast to uint8_t for the same reason: 332 * 3 + 220 = 1216
  // gives 192.
  o.pixel = [](int X, int Y, uint8_t* p) { p[0] = uint8_t(X * 3 + Y); };
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true));
  EXPECT_EQ(v.Num_Paleta, 256);
  // Zoom 5 halves twice: level 2, pixel (83, 55), full-resolution (332, 220).
  EXPECT_EQ(v.Get_Indice(333, 222, 5), uint8_t(332 * 3 + 220));
  EXPECT_EQ(v.Get_Indice(599, 399, 1), uint8_t(599 * 3 + 399));
  // The last level, 3 (75 x -49: heights -400, -199, -99, -49).
  EXPECT_EQ(v.Get_Indice(599, 390, 4096), uint8_t(592 * 3 + 384));
  // Level 3 has 49 rows, 0 to 48. Row 390 / 8 = 48 is the last of them, but 399 / 8 = 49 lies
  // outside, so the answer is 0 although the point is inside the full image.
  EXPECT_EQ(v.Get_Indice(599, 399, 4096), 0);
  TDibIG d;
  ASSERT_TRUE(Lee_Imagen_Completa(v, d));
  EXPECT_EQ(d.Bits_Por_Pixel(), 8);
  EXPECT_EQ(d.Alto_Con_Signo(), -400);
  EXPECT_EQ(d.Get_Indice(321, 123), uint8_t(321 * 3 + 123));
  EXPECT_EQ(d.Get_Pixel(1, 0).valor, TColorIG::TColorIG_RGB(3, 3, 3).valor);
}

// Each case changes one field of a good file, so a refusal can be traced to that field. The
// offsets hold for version 8 without a palette; with one, the level count and the table would
// move.
TEST_F(Rmap, DamagedHeadersFailToOpen) {
  TOpciones o = Opciones(8, 2);
  const std::string bueno = test_rmap::Construye(o);
  // Offsets in a version-8 header: width 31, height 35, bits 39, tile 47/51,
  // extra position 55, palette count 63, level count 67, table 71.
  struct Caso {
    const char* que;
    int64_t pos;
    int64_t valor;
    int bytes;
  };
  const Caso casos[] = {
      {"negative width", 31, -5, 4},
      {"zero height", 35, 0, 4},
      {"odd depth", 39, 13, 4},
      {"zero tile width", 47, 0, 4},
      {"huge tile height", 51, 1 << 20, 4},
      {"extra past the end", 55, int64_t(1) << 40, 8},
      {"palette count", 63, 0x40000000, 4},
      {"palette past the end", 63, 300, 4},
      {"level count", 67, 0x7FFFFFFF, 4},
      {"negative levels", 67, -2, 4},
      {"level past the end", 71, int64_t(1) << 40, 8},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    std::string b = bueno;
    // The value is kept in 64 bits and its first c.bytes bytes are copied. On a little-endian
    // machine those are the low ones, so -5 copied as 4 bytes is still -5 in the 32-bit field.
    std::memcpy(&b[size_t(c.pos)], &c.valor, size_t(c.bytes));
    test::Write_File(dir.File("malo.rmap"), b);
    TVisorSenderixFormat v;
    DString error;
    EXPECT_FALSE(v.Abre(dir.File("malo.rmap").c_str(), error, true));
    EXPECT_FALSE(error.Es_Vacia());
  }
  // A file cut anywhere in its header.
  for (size_t n : {size_t(10), size_t(25), size_t(60), size_t(70), size_t(80)}) {
    SCOPED_TRACE(n);
    test::Write_File(dir.File("corto.rmap"), bueno.substr(0, n));
    TVisorSenderixFormat v;
    DString error;
    EXPECT_FALSE(v.Abre(dir.File("corto.rmap").c_str(), error, true));
  }
}

// A bad tile must cost no more than its own area. The image has two tiles side by side; the right
// one is damaged in turn in its index entry, its header or its data, and the left one has to be
// drawn as usual.
TEST_F(Rmap, HostileTilesDrawTheGreyPlaceholder) {
  TOpciones o = Opciones(8, 2, 256, 128);
  o.niveles = 1;
  const std::string bueno = test_rmap::Construye(o);
  // A level starts with four 32-bit words, its size and its number of tiles, so the index of
  // 64-bit tile positions begins 16 bytes in. The second tile's entry is 8 bytes further.
  const int64_t indice = o.pos_niveles[0] + 16;
  int64_t tesela1;
  std::memcpy(&tesela1, bueno.data() + indice + 8, 8);
  // Offsets within a tile: encoding at 0, width at 4, height at 8, byte count at 12 and data from
  // 16. The height 0x0AAAAAAB is chosen so that its product with 128 x 300 wraps in 32 bits to
  // 12800, a size that would look acceptable.
  struct Caso {
    const char* que;
    int64_t pos;
    int64_t valor;
    int bytes;
  };
  // The second tile (right half) is damaged; the first stays readable.
  const Caso casos[] = {
      {"index entry past the end", indice + 8, int64_t(1) << 40, 8},
      {"index entry 0", indice + 8, 0, 8},
      {"wider than a tile", tesela1 + 4, 129, 4},
      {"negative width", tesela1 + 4, -4, 4},
      {"higher than a tile", tesela1 + 8, 0x40000000, 4},
      {"h x w x 300 overflows 32 bits", tesela1 + 8, 0x0AAAAAAB, 4},
      // Width and height both 2^31 - 1: their product times 300 would
      // overflow 64 bits if it were worked out before the range check.
      {"h x w x 300 overflows 64 bits", tesela1 + 4, 0x7FFFFFFF7FFFFFFF, 8},
      {"byte count past the end", tesela1 + 12, 0x7FFFFFF0, 4},
      {"byte count above h x w x 300", tesela1 + 12, 128 * 128 * 300 + 1, 4},
      {"unknown encoding", tesela1, 3, 4},
      {"ECW tile", tesela1, 8, 4},
      {"garbage data", tesela1 + 16, 0x12345678, 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    std::string b = bueno;
    std::memcpy(&b[size_t(c.pos)], &c.valor, size_t(c.bytes));
    test::Write_File(dir.File("t.rmap"), b);
    TVisorSenderixFormat v;
    DString error;
    ASSERT_TRUE(v.Abre(dir.File("t.rmap").c_str(), error, true)) << error.Texto();
    TDibIG d;
    TParamsSubTDib p;
    p.bitmap = &d;
    // The result of the call is not checked here, because what matters is the bitmap. It must
    // exist, with the grey at column 200, in the damaged tile, and the true colour at column 20,
    // in the good one.
    v.Lee_Zona(TRectIG(0, 0, 256, 128), TRectIG(0, 0, 256, 128), &p);
    ASSERT_FALSE(d.Vacio());
    EXPECT_EQ(d.Get_Pixel(200, 60).valor, TColorIG::TColorIG_RGB(153, 153, 153).valor);
    EXPECT_EQ(d.Get_Pixel(20, 60).valor, Esperado(20, 60).valor);
  }
  // A byte count that lies inside the file (padding after the last tile) is
  // refused above h x w x 300 only: the guard, not the file's end, stops it.
  struct CasoCuenta {
    int64_t cuenta;
    bool leida;
  } cuentas[] = {{128 * 128 * 300 + 1, false}, {128 * 128 * 300, true}};
  // The limit is 128 * 128 * 300 = 4915200 bytes, and that value itself is still accepted. The
  // data then consists of the real tile followed by zeros, and the tile must decode to the right
  // pixels in spite of the surplus.
  for (const CasoCuenta& c : cuentas) {
    SCOPED_TRACE(c.cuenta);
    std::string largo = bueno + std::string(size_t(128 * 128 * 300 + 1000), '\0');
    const int32_t n = int32_t(c.cuenta);
    std::memcpy(&largo[size_t(tesela1 + 12)], &n, 4);
    test::Write_File(dir.File("c.rmap"), largo);
    TVisorSenderixFormat v;
    DString error;
    ASSERT_TRUE(v.Abre(dir.File("c.rmap").c_str(), error, true)) << error.Texto();
    TDibIG d;
    TParamsSubTDib p;
    p.bitmap = &d;
    v.Lee_Zona(TRectIG(0, 0, 256, 128), TRectIG(0, 0, 256, 128), &p);
    ASSERT_FALSE(d.Vacio());
    EXPECT_EQ(d.Get_Pixel(200, 60).valor,
              c.leida ? Esperado(200, 60).valor : TColorIG::TColorIG_RGB(153, 153, 153).valor);
    EXPECT_EQ(d.Get_Pixel(20, 60).valor, Esperado(20, 60).valor);
  }
  // A level header that does not match its size gives the level no cells.
  std::string b = bueno;
  const int32_t siete = 7;
  // The word at offset 8 is the number of tiles across, which has to be 2 for 256 pixels. Opening
  // still succeeds with a 7 there; the mismatch takes effect when the zone is read, which leaves
  // Celdas_X at 0 and makes the read fail.
  std::memcpy(&b[size_t(o.pos_niveles[0] + 8)], &siete, 4);
  test::Write_File(dir.File("n.rmap"), b);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(dir.File("n.rmap").c_str(), error, true));
  TDibIG d;
  TParamsSubTDib p;
  p.bitmap = &d;
  EXPECT_FALSE(v.Lee_Zona(TRectIG(0, 0, 256, 128), TRectIG(0, 0, 256, 128), &p));
  EXPECT_EQ(v.Capas.Elem(0).Celdas_X, 0);
}

// Byte i changes places with byte n - 1 - i for odd i below n / 2. With 10 bytes that is 1 with 8
// and 3 with 6, while 5 is already past the half. Each pair is swapped once, so a second call
// restores the buffer.
TEST(RmapPermutacion, ExchangesOddBytesOfTheFirstHalf) {
  uint8_t b[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Permuta_RMAP(b, 10);
  const uint8_t e[10] = {0, 8, 2, 6, 4, 5, 3, 7, 1, 9};
  EXPECT_EQ(std::memcmp(b, e, 10), 0);
  Permuta_RMAP(b, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], i);
}

// Covers a file without the section, reading, saving over the old text, saving a part of it, and a
// damaged section. Both operations on the file without a section must fail, each with its own
// message.
TEST_F(Rmap, ExtraDataReadAndRewrittenInPlace) {
  TOpciones sin = Opciones(8, 2);
  sin.con_extra = false;
  const std::string f0 = Escribe(sin, "sin.rmap");
  TVisorSenderixFormat v0;
  DString error, texto;
  ASSERT_TRUE(v0.Abre(f0.c_str(), error, true));
  EXPECT_FALSE(v0.Lee_Datos_Extra(texto, error));
  EXPECT_STREQ(error.Texto(), "This image has no exta data section");
  EXPECT_FALSE(v0.Graba_Datos_Extra("x", -1, error));
  EXPECT_STREQ(error.Texto(), "Internal errir, no pos_extra_data defined");

  TOpciones o = Opciones(8, 2);
  o.extra = "[Map]\nname=uno";
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true));
  EXPECT_EQ(v.Solo_Lectura, 1);
  ASSERT_TRUE(v.Lee_Datos_Extra(texto, error));
  EXPECT_STREQ(texto.Texto(), "[Map]\nname=uno");
  // The read-only viewer becomes writable to save; the section is rewritten
  // where it stands, longer than before.
  const std::string largo = "[Map]\nname=a much longer definition text";
  // A length of -1 writes the text up to its end. The viewer was opened read-only, so saving has
  // to switch it to writable, and it stays that way until Abre_Lectura is called further down.
  ASSERT_TRUE(v.Graba_Datos_Extra(largo.c_str(), -1, error)) << error.Texto();
  EXPECT_EQ(v.Solo_Lectura, 0);
  const std::string b = test::Read_File(f);
  std::string cola;
  // The section is a word with the value 1, the length including the final zero, and the text with
  // that zero. This text has 40 characters, so the length is 41. Comparing up to the end of the
  // file also shows that nothing follows the section.
  test_rmap::Pon32(cola, 1);
  test_rmap::Pon32(cola, int32_t(largo.size() + 1));
  cola += largo;
  cola.push_back('\0');
  EXPECT_EQ(b.substr(size_t(o.pos_extra)), cola);
  ASSERT_TRUE(v.Lee_Datos_Extra(texto, error));
  EXPECT_EQ(std::string(texto.Texto()), largo);
  // A length shorter than the text writes only that much.
  ASSERT_TRUE(v.Graba_Datos_Extra(largo.c_str(), 5, error));
  ASSERT_TRUE(v.Lee_Datos_Extra(texto, error));
  EXPECT_STREQ(texto.Texto(), "[Map]");
  EXPECT_TRUE(v.Abre_Lectura());
  EXPECT_EQ(v.Solo_Lectura, 1);
  EXPECT_EQ(v.Servido_Bajo_Demanda, 1);

  // A damaged section answers its own text.
  std::string roto = test::Read_File(f);
  // The low byte of the section's first word changes from 1 to 2. The length and the text stay
  // good, so this word alone must make the read fail.
  roto[size_t(o.pos_extra)] = 2;
  test::Write_File(dir.File("roto.rmap"), roto);
  TVisorSenderixFormat vr;
  ASSERT_TRUE(vr.Abre(dir.File("roto.rmap").c_str(), error, true));
  EXPECT_FALSE(vr.Lee_Datos_Extra(texto, error));
  EXPECT_STREQ(error.Texto(), "Error in the extra data section");
}

// After a successful copy the viewer works on the new file and is read-only, though it was opened
// writable. Later drawing and saving therefore concern the copy and not the original.
TEST_F(Rmap, CopyAsReopensOnTheCopy) {
  TOpciones o = Opciones(8, 2);
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, false));
  EXPECT_EQ(v.Solo_Lectura, 0);
  const std::string copia = dir.File("copia.rmap");
  ASSERT_TRUE(v.Copia_Como(copia.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(v.Nombre_Fichero.Texto(), copia.c_str());
  EXPECT_EQ(v.Solo_Lectura, 1);
  EXPECT_EQ(test::Read_File(copia), test::Read_File(f));
  TDibIG d;
  ASSERT_TRUE(Lee_Imagen_Completa(v, d));
  EXPECT_EQ(d.Get_Pixel(123, 45).valor, Esperado(123, 45).valor);
  // Into a folder that does not exist: an error, and the viewer stays open.
  EXPECT_FALSE(v.Copia_Como(dir.File("no/existe.rmap").c_str(), error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
  // A copy that cannot be created must not cost the caller the image already open, so the file
  // handle has to be open after the failure.
  EXPECT_TRUE(v.Fichero.Esta_Abierto());
}

TEST_F(Rmap, ImagesByExtensionKeepLargeFilesInACachedViewer) {
  // Every full tile repeats the first one: pixel (x, y) is the pattern's at
  // (x mod 128, y mod 128).
  auto periodica = [](int w, int h) {
    TOpciones o = Opciones(8, 2, w, h);
    o.periodica = true;
    return o;
  };
  // Both sides are below 2000, so the image is decoded into memory at once. The pixel check stops
  // at 1408 = 11 * 128, because the partial tiles at the right and bottom do not repeat the first
  // one.
  TOpciones pequena = periodica(1500, 1500);
  const std::string fp = Escribe(pequena, "p.rmap");
  TDibIGformat d;
  DString error;
  ASSERT_TRUE(d.Lee(fp.c_str(), error)) << error.Texto();
  EXPECT_FALSE(d.Es_Imagen_Grande());
  ASSERT_EQ(d.Ancho(), 1500);
  EXPECT_EQ(d.Alto_Con_Signo(), 1500);
  EXPECT_EQ(d.Cabecera()->pixeles_metro_x, 7874);
  for (int y = 0; y < 1408; y += 37)
    for (int x = 0; x < 1408; x += 41) ASSERT_EQ(d.Get_Pixel(x, y).valor, Esperado(x % 128, y % 128).valor);

  TOpciones grande = periodica(3000, 3000);
  const std::string fg = Escribe(grande, "G.ZDEM");
  TDibIGformat g;
  ASSERT_TRUE(g.Lee(fg.c_str(), error)) << error.Texto();
  ASSERT_TRUE(g.Es_Imagen_Grande());
  // A large image keeps its pixels in the file: the bitmap is empty, yet the size and depth are
  // still answered, and Get_Pixel and Lee_Zona work through the viewer. Code that takes Vacio as
  // "no image" has to ask Es_Imagen_Grande too.
  EXPECT_TRUE(g.Vacio());
  EXPECT_EQ(g.Ancho(), 3000);
  EXPECT_EQ(g.Alto_Con_Signo(), 3000);
  EXPECT_EQ(g.Bits_Por_Pixel(), 24);
  auto* cache = dynamic_cast<TVisorSenderixFormat_Cache*>(g.Visor());
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->Ancho_Celda, 128);
  EXPECT_EQ(cache->Capas.Num_Elems(), 5);
  EXPECT_EQ(g.Get_Pixel(1000, 1001).valor, Esperado(1000 % 128, 1001 % 128).valor);
  TDibIG zona;
  TParamsSubTDib p;
  p.bitmap = &zona;
  p.multithread = 0;
  // TDibIGformat takes the destination first and the zone of the image second, the reverse of the
  // viewer's Lee_Zona. Here the zone from (100, 150) goes to (0, 0), so pixel (x, y) is the
  // pattern at (100 + x, 150 + y).
  ASSERT_TRUE(g.Lee_Zona(TRectIG(0, 0, 300, 200), TRectIG(100, 150, 400, 350), &p));
  for (int y = 0; y < 200; y += 3)
    for (int x = 0; x < 300; x += 3)
      ASSERT_EQ(zona.Get_Pixel(x, y).valor, Esperado((100 + x) % 128, (150 + y) % 128).valor) << x << "," << y;
  // Zoomed out through the cached levels: level 2 comes from the file's level 2.
  ASSERT_TRUE(g.Lee_Zona(TRectIG(0, 0, 256, 256), TRectIG(0, 0, 1024, 1024), &p));
  EXPECT_EQ(zona.Get_Pixel(10, 20).valor, Esperado(40, 80).valor);
  g.Libera();
  EXPECT_FALSE(g.Es_Imagen_Grande());
  // Damaged: the viewer's error.
  test::Write_File(dir.File("v3.rmap"), test::Read_File(fp).replace(19, 4, std::string("\x03\0\0\0", 4)));
  EXPECT_FALSE(d.Lee(dir.File("v3.rmap").c_str(), error));
  EXPECT_STREQ(error.Texto(), "Old mmap version! 3");
}

TEST_F(Rmap, APanReadsOnlyTheTilesThatCameIntoView) {
  TOpciones o = Opciones(8, 2, 2000, 2000);
  o.periodica = true;
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true));
  TCacheCeldas& cache = Cache_Celdas_RMAP();
  TDibIG d;
  // The cache is shared by the viewers, so cells of other files may be in it. The counts are taken
  // as differences from this start value.
  const int antes = cache.Num_Celdas();
  ASSERT_TRUE(Zona(v, TRectIG(0, 0, 512, 512), 512, 512, d));
  EXPECT_EQ(cache.Num_Celdas() - antes, 16);  // columns and rows 0 to 3
  // Moving 100 pixels to the right makes the zone end at 612, inside column 4 (512 to 639). That
  // adds one tile for each of the four rows, 16 + 4 = 20; columns 0 to 3 must come from the cache.
  ASSERT_TRUE(Zona(v, TRectIG(100, 0, 612, 512), 512, 512, d));
  EXPECT_EQ(cache.Num_Celdas() - antes, 20);  // column 4 came into view
  ASSERT_TRUE(Zona(v, TRectIG(100, 0, 612, 512), 512, 512, d));
  EXPECT_EQ(cache.Num_Celdas() - antes, 20);
}

namespace {

// The configuration of the running program, with a small cell budget.
class RmapPresupuesto : public Rmap {
 protected:
  void SetUp() override {
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    // config is a global pointer, so the previous one is kept and put back in TearDown. That runs
    // before cfg_ is destroyed; otherwise later tests would use a deleted configuration.
    anterior_ = config;
    config = cfg_.get();
    config->Maximum_MegaRAM_Cache_Maps.Set_Valor(4);
  }
  void TearDown() override { config = anterior_; }

 private:
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

}  // namespace

TEST_F(RmapPresupuesto, BothCachesKeepToTheBudgetOverManyViews) {
  TOpciones o = Opciones(8, 2, 4000, 3000);
  o.periodica = true;
  const std::string f = Escribe(o);
  // 48 KB cells, 4 MB budget: before each tile read the RMAP cache brings
  // (T - A) to 2 MB or less in whole megabytes (below 3 MB), so after the
  // read it holds at most 3 MB and two cells.
  {
    TVisorSenderixFormat v;
    DString error;
    ASSERT_TRUE(v.Abre(f.c_str(), error, true));
    TCacheCeldas& cache = Cache_Celdas_RMAP();
    const int64_t cero = cache.Memoria_Total();
    // The steps of 397 and 211 spread the views over the image, and the remainders keep them
    // inside: at most 3399 + 600 = 3999 columns and 2399 + 600 = 2999 rows. Each view touches at
    // least 5 x 5 tiles, about 1.2 MB, so a few views exceed the budget.
    for (int i = 0; i < 40; ++i) {
      TDibIG d;
      ASSERT_TRUE(Zona(v, TRectIG((i * 397) % 3400, (i * 211) % 2400, (i * 397) % 3400 + 600, (i * 211) % 2400 + 600),
                       600, 600, d));
      EXPECT_LE(cache.Memoria_Total() - cero, (3 << 20) + 2 * 128 * 128 * 3) << i;
    }
    // Without a lower limit the test would also pass if the cache kept nothing. More than 2 MB in
    // use shows that cells do stay between views.
    EXPECT_GT(cache.Memoria_Total() - cero, 2 << 20);
  }
  // The general cache: at most 108 % of the budget plus the cell just added.
  {
    TDibIGformat g;
    DString error;
    ASSERT_TRUE(g.Lee(f.c_str(), error));
    ASSERT_TRUE(g.Es_Imagen_Grande());
    TCacheCeldas_GENERAL& cache = Cache_Celdas_General();
    const int64_t cero = cache.Memoria_Total();
    for (int i = 0; i < 40; ++i) {
      TDibIG d;
      TParamsSubTDib p;
      p.bitmap = &d;
      p.multithread = 0;
      const int x = (i * 397) % 3400, y = (i * 211) % 2400;
      ASSERT_TRUE(g.Lee_Zona(TRectIG(0, 0, 600, 600), TRectIG(x, y, x + 600, y + 600), &p));
      // With a budget of 4 MB the limit is 4529848 bytes plus one cell of 49152. It is checked
      // after each view, since a cache that only came back to the budget at the end would be wrong
      // as well.
      EXPECT_LE(double(cache.Memoria_Total() - cero), 1.08 * (4 << 20) + 128 * 128 * 3) << i;
    }
  }
}

TEST_F(RmapPresupuesto, SeveralThreadsDrawOneFileAtOnce) {
  // The map view and render workers draw the same file while the small
  // budget makes the cache evict all the time.
  TOpciones o = Opciones(8, 2, 2000, 1500);
  // This file is not periodic, so its tiles are not copies of the first one, and a tile taken from
  // the wrong place can show up as a wrong colour.
  const std::string f = Escribe(o);
  TVisorSenderixFormat v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true));
  std::atomic<int> malos{0};
  std::vector<std::thread> hilos;
  // Each thread has its own bitmap and parameters; the viewer and the cache behind it are what
  // they share. t is captured by value because the loop changes it while the threads run.
  for (int t = 0; t < 4; ++t)
    hilos.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        const int x = (i * 373 + t * 101) % 1500, y = (i * 241 + t * 67) % 1000;
        const int escala = 1 + (i + t) % 3;
        TDibIG d;
        TParamsSubTDib p;
        p.bitmap = &d;
        if (!v.Lee_Zona(TRectIG(x, y, x + 400, y + 400), TRectIG(0, 0, 400 / escala, 400 / escala), &p)) {
          ++malos;
          continue;
        }
        // Only views at scale 1 have a pixel with a known exact colour. The reduced ones still
        // count, as a read that fails or as extra pressure on the cache. Failures go into an
        // atomic counter that is checked once the threads have ended.
        if (escala == 1 && d.Get_Pixel(37, 53).valor != Esperado(x + 37, y + 53).valor) ++malos;
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(malos.load(), 0);
}
