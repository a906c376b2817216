// Writing RMAP files: whole images and bands of rows written and read back
// by the reader, the header's choices (version, encoding, tile size,
// palette, levels), reduced levels built from the finer ones, failures that
// leave the user's file alone, and a map saved as RMAP through its save path.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Charts.h"
#include "Charts_util.h"
#include "Dib_formato.h"
#include "Monitor_proc.h"
#include "Rmap.h"
#include "Test_util.h"
#include "Visor_grandes_bitmaps.h"

namespace {

// Blue, green and red of a pixel, each cut to a byte. At (300, 10) they are 2110 mod 256 = 62, 50
// + 1 = 51 and 37 xor 1 = 36. Blue jumps back about every 37 columns, which suits lossless tiles
// but not JPEG.
void Patron(int x, int y, uint8_t* p) {
  p[0] = uint8_t(x * 7 + y);
  p[1] = uint8_t(y * 5 + (x >> 8));
  p[2] = uint8_t((x >> 3) ^ (y >> 3));
}

// Memory row y holds the pattern of row y (smooth: gentle slopes, for
// JPEG tiles).
void Imagen(TDibIG& d, int w, int h, int bits, bool suave = false) {
  // An ASSERT leaves this helper but not the test that called it, which would go on with an empty
  // bitmap. It is also the reason why the function returns void.
  ASSERT_TRUE(d.Crea(w, h, bits, bits == 8 ? 256 : 0, nullptr));
  // With a grey palette index i has the colour (i, i, i), so a wrong index shows up in Diferencia,
  // which compares colours.
  if (bits == 8) d.Paleta_Grises();
  for (int y = 0; y < std::abs(h); ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t p[3];
      Patron(x, y, p);
      if (suave) {
        // The slopes change by at most one level per pixel and do not wrap at the sizes used:
        // column 399 gives 199. A wrap from 255 to 0 would be a hard edge, which JPEG reproduces
        // badly.
        p[0] = uint8_t(x / 2);
        p[1] = uint8_t(y / 2);
        p[2] = uint8_t((x + y) / 4);
      }
      if (bits == 8)
        d.Pon_Indice(x, y, p[0]);
      else if (bits == 4)
        d.Pon_Indice(x, y, p[0] & 15);
      else
        d.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(p[2], p[1], p[0]));
    }
}

// Largest channel difference between two images. A mismatch in size is reported first, and the
// loops then cover just the common area, so the comparison does not read outside the smaller
// image.
int Diferencia(const TDibIG& a, const TDibIG& b) {
  EXPECT_EQ(a.Ancho(), b.Ancho());
  EXPECT_EQ(a.Alto_Con_Signo(), b.Alto_Con_Signo());
  int m = 0;
  for (int y = 0; y < std::min(a.Alto(), b.Alto()); ++y)
    for (int x = 0; x < std::min(a.Ancho(), b.Ancho()); ++x) {
      const TColorIG p = a.Get_Pixel(x, y), q = b.Get_Pixel(x, y);
      m = std::max({m, std::abs(p.GetR() - q.GetR()), std::abs(p.GetG() - q.GetG()), std::abs(p.GetB() - q.GetB())});
    }
  return m;
}

// Header fields follow a 19-byte text and are not aligned, so the value is copied out instead of
// being read through an int pointer.
int32_t Entero(const std::string& s, size_t pos) {
  int32_t v;
  std::memcpy(&v, s.data() + pos, 4);
  return v;
}

// The whole of a level, through the reader, at its own resolution.
bool Lee_Nivel(TVisorSenderixFormat& v, int k, TDibIG& d) {
  TCapaRaster& capa = v.Capas.Elem(k);
  // The level's header has to be read before its Ancho and Alto are used below. Source and
  // destination then get the same size, so the pixels arrive unscaled; the height may be negative,
  // hence the absolute value for the rectangles.
  v.Lee_Cabecera_Capa(&capa);
  TParamsSubTDib p;
  p.bitmap = &d;
  p.multithread = 0;
  const int H = std::abs(capa.Alto);
  return v.Lee_Zona_Niveles(&capa, 0, 0, capa.Ancho, H, TRectIG(0, 0, capa.Ancho, H), p) && !d.Vacio();
}

class RmapGraba : public ::testing::Test {
 protected:
  test::Temp_Dir dir;
};

}  // namespace

// Saves images of different size and depth and checks what the writer chose. At 24 bits, 300 x 300
// gives JPEG tiles of 256 while 300 x 200 stays lossless with tiles of 128, so the size takes part
// in the choice as well as the depth.
TEST_F(RmapGraba, TheHeaderFollowsTheImage) {
  struct Caso {
    const char* nombre;
    int w, h, bits;
    int version, codificacion, tile, niveles, tolerancia;
  };
  const Caso casos[] = {
      {"24-bit 300 x 300: JPEG tiles", 300, 300, 24, 8, 7, 256, 2, 40},
      {"24-bit 300 x 200: zlib tiles", 300, 200, 24, 5, 2, 128, 2, 0},
      {"8-bit 20000 x 3: version 8", 20000, 3, 8, 8, 2, 128, 8, 0},
      {"8-bit 100 x 80: one level", 100, -80, 8, 5, 2, 128, 1, 0},
      {"32-bit 256 x -256", 256, -256, 32, 8, 7, 256, 2, 40},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TDibIGformat img;
    Imagen(img, c.w, c.h, c.bits, c.tolerancia > 0);
    const std::string f = dir.File("a.rmap");
    DString error;
    ASSERT_TRUE(Graba_Como_RMAP(img, f.c_str(), error, nullptr)) << error.Texto();
    const std::string s = test::Read_File(f);
    ASSERT_EQ(s.compare(0, 19, "SenderixRasterImage"), 0);
    EXPECT_EQ(Entero(s, 19), c.version);
    // p moves to the width: 23 in version 5, and 23 + 4 + 4 = 31 in version 8, which has the
    // encoding and the reserved word in between. The offsets after it are relative to p and so are
    // the same for both versions.
    size_t p = 23;
    if (c.version >= 6) {
      EXPECT_EQ(Entero(s, p), c.codificacion);
      p += 4;
    }
    if (c.version >= 7) {
      EXPECT_EQ(Entero(s, p), 0);
      p += 4;
    }
    EXPECT_EQ(Entero(s, p), c.w);
    EXPECT_EQ(Entero(s, p + 4), c.h);
    EXPECT_EQ(Entero(s, p + 8), c.bits);
    EXPECT_EQ(Entero(s, p + 12), 1);
    EXPECT_EQ(Entero(s, p + 16), c.tile);
    EXPECT_EQ(Entero(s, p + 20), c.tile);
    int64_t extra;
    std::memcpy(&extra, s.data() + p + 24, 8);
    // Without extra data the section's position is the end of the file.
    EXPECT_EQ(extra, int64_t(s.size()));
    const int num = Entero(s, p + 32);
    EXPECT_EQ(num, c.bits == 8 ? 256 : 0);
    // The level count comes after the palette, whose entries take 4 bytes. For the 8-bit image of
    // version 5 that is 23 + 36 + 256 * 4 = 1083; without a palette it directly follows the count
    // of 0.
    EXPECT_EQ(Entero(s, p + 36 + size_t(num) * 4), c.niveles);
    // Read back by the reader, whole.
    TVisorSenderixFormat v;
    ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
    EXPECT_EQ(v.Capas.Num_Elems(), c.niveles);
    TDibIG leida;
    ASSERT_TRUE(Lee_Nivel(v, 0, leida)) << c.nombre;
    EXPECT_LE(Diferencia(img, leida), c.tolerancia);
    // No temporary JPEG beside the file, no temporary file left.
    int ficheros = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      ++ficheros;
      EXPECT_EQ(e.path().extension(), ".rmap") << e.path();
    }
    EXPECT_EQ(ficheros, 1);
    // The next case counts the files in the folder again and expects one, so this one has to go.
    std::filesystem::remove(f);
  }
}

TEST_F(RmapGraba, BelowEightBitsWithoutATableTheDefaultPalette) {
  TVisorSenderixFormat v;
  DString error;
  int bits = 4;
  TResultadosFormato r;
  const std::string f = dir.File("p.rmap");
  // No table is passed and the palette count is 0, so the writer has to supply the 16 colours
  // itself. bits goes by reference and must come back as 4.
  ASSERT_TRUE(v.Graba_Raster_Crea(f.c_str(), 70, -50, bits, 0, nullptr, -1, "", r, error)) << error.Texto();
  EXPECT_EQ(bits, 4);
  TDibIG banda;
  // The band gets the same default palette, because the comparison at the end is made on colours.
  // With another palette equal indices would still count as different.
  ASSERT_TRUE(banda.Crea(70, -50, 4, 16, TVisorSenderixFormat::kPaleta_Defecto));
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x) banda.Pon_Indice(x, y, (x + y) % 16);
  ASSERT_TRUE(v.Graba_Raster_Anade_Lineas(banda, error, nullptr)) << error.Texto();
  ASSERT_TRUE(v.Graba_Raster_Cierra(false, error, nullptr)) << error.Texto();
  const std::string s = test::Read_File(f);
  // Version 5: no encoding word; the palette after the extra-data slot.
  ASSERT_EQ(Entero(s, 19), 5);
  // In version 5 the palette count is at 23 + 24 + 8 = 55: six 32-bit fields and the 64-bit
  // extra-data position come before it. The 16 entries fill the 64 bytes from 59 on.
  ASSERT_EQ(Entero(s, 55), 16);
  const unsigned char esperada[64] = {255, 255, 255, 0, 0,   0,   0,   0, 255, 0,   0,   0, 0,   255, 0,   0,
                                      0,   0,   255, 0, 0,   255, 255, 0, 128, 64,  0,   0, 255, 255, 0,   0,
                                      255, 0,   255, 0, 204, 255, 204, 0, 225, 0,   0,   0, 102, 51,  1,   0,
                                      167, 81,  0,   0, 255, 89,  89,  0, 102, 189, 255, 0, 119, 0,   0,   0};
  EXPECT_EQ(s.substr(59, 64), std::string(reinterpret_cast<const char*>(esperada), 64));
  TVisorSenderixFormat l;
  ASSERT_TRUE(l.Abre(f.c_str(), error, true)) << error.Texto();
  TDibIG leida;
  ASSERT_TRUE(Lee_Nivel(l, 0, leida));
  EXPECT_EQ(Diferencia(banda, leida), 0);
}

TEST_F(RmapGraba, LevelsHalveTheImageAndAverageFourPixels) {
  // The expected heights follow (h + 1) / 2 cut toward zero: 1024 gives 512, but -1024 gives -1023
  // / 2 = -511, then -255 and -127. A top-down image thus loses a row at the first reduction,
  // while the widths simply halve.
  struct Caso {
    int h;
    int alturas[4];
  };
  for (const Caso& c : {Caso{-1024, {-1024, -511, -255, -127}}, Caso{1024, {1024, 512, 256, 128}}}) {
    SCOPED_TRACE(c.h);
    TDibIG img;
    ASSERT_TRUE(img.Crea(1024, c.h, 8, 256, nullptr));
    img.Paleta_Grises();
    const std::string f = dir.File("l.rmap");
    DString error;
    ASSERT_TRUE(Graba_Como_RMAP(img, f.c_str(), error, nullptr)) << error.Texto();
    TVisorSenderixFormat v;
    ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
    ASSERT_EQ(v.Capas.Num_Elems(), 4);
    for (int k = 0; k < 4; ++k) {
      v.Lee_Cabecera_Capa(&v.Capas.Elem(k));
      EXPECT_EQ(v.Capas.Elem(k).Alto, c.alturas[k]);
      EXPECT_EQ(v.Capas.Elem(k).Ancho, 1024 >> k);
    }
  }
  // A 24-bit image written in zlib tiles: level 1 is the rounded average of
  // each 2 x 2 block of level 0; 3 x 3 finer tiles give 2 x 2.
  TDibIG img;
  Imagen(img, 300, -300, 24);
  TVisorSenderixFormat w;
  DString error;
  const std::string f = dir.File("avg.rmap");
  // The version is set before the file is created. The steps then have a fixed order: level 0
  // first, the reduced levels from it, and closing last, which completes the file. Graba_Como_RMAP
  // would give an image of this size JPEG tiles and no exact averages.
  w.Version = 5;
  ASSERT_TRUE(w.Crea_Archivo(f.c_str(), 300, -300, 24, 0, nullptr, error, 2)) << error.Texto();
  ASSERT_TRUE(w.Graba_Capa0(img, error, nullptr)) << error.Texto();
  ASSERT_TRUE(w.Construye_Niveles(nullptr, error)) << error.Texto();
  ASSERT_TRUE(w.Termina_Archivo(false, error)) << error.Texto();
  TVisorSenderixFormat v;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
  ASSERT_EQ(v.Capas.Num_Elems(), 2);
  v.Lee_Cabecera_Capa(&v.Capas.Elem(1));
  EXPECT_EQ(v.Capas.Elem(1).Celdas_X, 2);
  EXPECT_EQ(v.Capas.Elem(1).Celdas_Y, 2);
  TDibIG n1;
  ASSERT_TRUE(Lee_Nivel(v, 1, n1));
  ASSERT_EQ(n1.Ancho(), 150);
  ASSERT_EQ(n1.Alto(), 149);
  int mal = 0;
  for (int y = 0; y < 149; ++y)
    for (int x = 0; x < 150; ++x) {
      int s[3] = {0, 0, 0};
      // d runs over the four finer pixels, d % 2 being the column and d / 2 the row. For pixel (0,
      // 0) green is 0, 0, 5, 5, a sum of 10, and (10 + 2) / 4 = 3, so a half is rounded up.
      for (int d = 0; d < 4; ++d) {
        uint8_t p[3];
        Patron(2 * x + d % 2, 2 * y + d / 2, p);
        for (int b = 0; b < 3; ++b) s[b] += p[b];
      }
      const TColorIG c = n1.Get_Pixel(x, y);
      if (c.GetB() != (s[0] + 2) / 4 || c.GetG() != (s[1] + 2) / 4 || c.GetR() != (s[2] + 2) / 4) ++mal;
    }
  EXPECT_EQ(mal, 0);
}

// The band writer accepts top-down images alone, so a positive height is refused before a file
// appears. The same picture then goes through the viewer's functions and through TDibIGformat, and
// both files must equal the source.
TEST_F(RmapGraba, BandsWriteTheSameImage) {
  TVisorSenderixFormat v;
  DString error;
  int bits = 24;
  TResultadosFormato r;
  EXPECT_FALSE(v.Graba_Raster_Crea(dir.File("b.rmap").c_str(), 300, 300, bits, 0, nullptr, -1, "", r, error));
  EXPECT_STREQ(error.Texto(), "RMAP can only be created ydown!");
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.rmap")));

  TDibIG img;
  Imagen(img, 300, -300, 24);
  const std::string f = dir.File("b.rmap");
  ASSERT_TRUE(v.Graba_Raster_Crea(f.c_str(), 300, -300, bits, 0, nullptr, -1, "extra text", r, error)) << error.Texto();
  EXPECT_EQ(r.georreferencia, 1);
  EXPECT_EQ(r.bloque_filas, 128);
  EXPECT_EQ(r.bloque_columnas, 128);
  EXPECT_EQ(r.orden_filas, -1);
  // The file keeps its name only when complete.
  EXPECT_FALSE(std::filesystem::exists(f));
  // The bands are as high as the bloque_filas reported above and come in order from the top. For
  // 300 rows they are 0 to 127, 128 to 255 and a last one of 44 rows, which std::min cuts at the
  // edge of the image.
  for (int y = 0; y < 300; y += 128) {
    TDibIG banda;
    ASSERT_TRUE(img.Copia_Rect(banda, TRectIG(0, y, 300, std::min(300, y + 128))));
    ASSERT_TRUE(v.Graba_Raster_Anade_Lineas(banda, error, nullptr)) << error.Texto();
  }
  ASSERT_TRUE(v.Graba_Raster_Cierra(false, error, nullptr)) << error.Texto();
  TVisorSenderixFormat l;
  ASSERT_TRUE(l.Abre(f.c_str(), error, true)) << error.Texto();
  // The band writer stays with lossless version 5 here, although Graba_Como_RMAP writes a 24-bit
  // image of 300 x 300 as version 8 in JPEG. That is why the difference below must be 0.
  EXPECT_EQ(l.Version, 5);
  TDibIG leida;
  ASSERT_TRUE(Lee_Nivel(l, 0, leida));
  EXPECT_EQ(Diferencia(img, leida), 0);
  DString extra;
  ASSERT_TRUE(l.Lee_Datos_Extra(extra, error)) << error.Texto();
  EXPECT_STREQ(extra.Texto(), "extra text");
  // The same through the image's stripe writer.
  TDibIGformat g;
  const std::string f2 = dir.File("c.rmap");
  // Crea_Formato takes bits by reference and may change it, so it is set again after its use in
  // the first part.
  bits = 24;
  ASSERT_TRUE(g.Crea_Formato(f2.c_str(), 300, -300, bits, 0, nullptr, r, error)) << error.Texto();
  for (int y = 0; y < 300; y += 128) {
    TDibIG banda;
    ASSERT_TRUE(img.Copia_Rect(banda, TRectIG(0, y, 300, std::min(300, y + 128))));
    ASSERT_TRUE(g.Graba_Franja(banda, error)) << error.Texto();
  }
  ASSERT_TRUE(g.Cierra_Formato(false, error)) << error.Texto();
  TDibIGformat h;
  ASSERT_TRUE(h.Lee(f2.c_str(), error)) << error.Texto();
  EXPECT_EQ(Diferencia(img, h), 0);
}

namespace {

// A large image whose zone reads fail after a number of them.
class TVisorFallido : public TVisorGrandesBitmaps {
 public:
  int lecturas = 0;
  TVisorFallido() {
    Ancho = 600;
    Alto = -300;
  }
  void Cierra() override {}
  bool Abre(const char*, DString&, bool) override { return true; }
  bool Es_Pequena() const override { return false; }
  int Bits_Por_Pixel() const override { return 8; }
  bool Lee_Zona(const TRectIG&, const TRectIG& d, TParamsSubTDib* p) override {
    // The counter goes up before the comparison, so reads 1 to 5 succeed and the sixth fails. The
    // failure thus comes when part of the output has already been written, which is the situation
    // the test needs.
    if (++lecturas > 5) return false;
    // The bitmap gets a negative height to agree with Alto, which is -300. Its contents do not
    // matter, since the file is not meant to be completed.
    return p->bitmap->Crea(d.Ancho(), -d.Alto(), 8, 256, nullptr);
  }
};

}  // namespace

// Runs through the ways in which writing can end early: a read error, a cancel, a viewer destroyed
// without closing, and missing rows. In each of them the old file under the target name must keep
// its contents.
TEST_F(RmapGraba, AFailureLeavesTheUsersFileAlone) {
  const std::string f = dir.File("keep.rmap");
  test::Write_File(f, "the user's file");
  TDibIGformat img;
  DString error;
  ASSERT_TRUE(img.Abre_Grande(new TVisorFallido, "x", error, nullptr));
  ASSERT_TRUE(img.Es_Imagen_Grande());
  EXPECT_FALSE(Graba_Como_RMAP(img, f.c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Error reading the image for " + f);
  EXPECT_EQ(test::Read_File(f), "the user's file");
  EXPECT_FALSE(std::filesystem::exists(f + ".$$$"));
  // A cancelled band writer and a viewer closed half-way likewise.
  TVisorSenderixFormat v;
  int bits = 8;
  TResultadosFormato r;
  ASSERT_TRUE(v.Graba_Raster_Crea(f.c_str(), 200, -200, bits, 0, nullptr, -1, "", r, error));
  // true cancels the writing. The answer is false, as after an error, so a caller cannot take a
  // cancelled file for a finished one. The same viewer can start a new file afterwards, as it does
  // below.
  EXPECT_FALSE(v.Graba_Raster_Cierra(true, error, nullptr));
  EXPECT_EQ(test::Read_File(f), "the user's file");
  {
    TVisorSenderixFormat u;
    // u goes out of scope without Graba_Raster_Cierra, so its destructor has to give up the
    // unfinished file and remove the temporary one with the .$$$ ending.
    ASSERT_TRUE(u.Graba_Raster_Crea(f.c_str(), 200, -200, bits, 0, nullptr, -1, "", r, error));
  }
  EXPECT_EQ(test::Read_File(f), "the user's file");
  EXPECT_FALSE(std::filesystem::exists(f + ".$$$"));
  // Closing before every band arrived: the image is not complete.
  ASSERT_TRUE(v.Graba_Raster_Crea(f.c_str(), 200, -200, bits, 0, nullptr, -1, "", r, error));
  TDibIG banda;
  Imagen(banda, 200, -128, 8);
  ASSERT_TRUE(v.Graba_Raster_Anade_Lineas(banda, error, nullptr));
  // 128 of 200 rows have arrived. Closing without a cancel must notice the missing 72 and fail,
  // instead of replacing the user's file with an incomplete image.
  EXPECT_FALSE(v.Graba_Raster_Cierra(false, error, nullptr));
  EXPECT_EQ(test::Read_File(f), "the user's file");
  // A folder that cannot be written to.
  EXPECT_FALSE(Graba_Como_RMAP(banda, dir.File("no/such/folder.rmap").c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Could not open file for writing: " + dir.File("no/such/folder.rmap"));
}

TEST_F(RmapGraba, AMapSavesItsPictureAsRmapWithItsDefinitionInside) {
  mapas_test::Datum_Configurado cfg("WGS 84");
  TMapa m(nullptr);
  m.Fichero.Asigna(dir.File("sheet.imp").c_str());
  m.Fichero_Imagen.Asigna(dir.File("sheet.bmp").c_str());
  m.Datum = test::Indice("WGS 84");
  mapas_test::Proyeccion_UTM(m);
  // The three points put 400 columns on 4000 m and 300 rows on 3000 m, the rows going south, so a
  // pixel is 10 m both ways.
  mapas_test::Punto_UTM(m, 0, 0, 0, 430000, 4620000);
  mapas_test::Punto_UTM(m, 1, 400, 0, 434000, 4620000);
  mapas_test::Punto_UTM(m, 2, 0, 300, 430000, 4617000);
  auto* img = new TDibIGformat;
  Imagen(*img, 400, 300, 24, true);
  // The map holds the picture through a plain pointer, and img is used again after the save to
  // compare the pixels. Gravate_Como must therefore leave this same object alive.
  m.Imagen = img;
  m.Ancho = 400;
  m.Alto = 300;
  DString error;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error)) << error.Texto();
  const std::string f = dir.File("sheet.rmap");
  ASSERT_TRUE(m.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  // Saved as RMAP, the map has its definition inside the picture file, so Fichero changes from the
  // .imp to the .rmap. The embedded text must name the new picture file as well.
  EXPECT_STREQ(m.Fichero.Texto(), f.c_str());
  TVisorSenderixFormat v;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
  EXPECT_EQ(v.Version, 8);
  DString texto;
  ASSERT_TRUE(v.Lee_Datos_Extra(texto, error)) << error.Texto();
  EXPECT_NE(std::string(texto.Texto()).find("sheet.rmap"), std::string::npos) << texto.Texto();
  TDibIGformat leida;
  ASSERT_TRUE(leida.Lee(f.c_str(), error)) << error.Texto();
  // At 24 bits and 400 x 300 the file is written as version 8 with JPEG tiles, hence the smooth
  // picture and the tolerance of 40.
  EXPECT_LE(Diferencia(*img, leida), 40);
  // The definition reads back as the same map.
  TMapa r(nullptr);
  bool valido = false;
  ASSERT_TRUE(r.Lee_Calibracion_Texto(f.c_str(), texto.Texto(), error, valido)) << error.Texto();
  EXPECT_EQ(r.Puntos.Num(), 3);
  // As JPEG 2000: the picture is written, the calibration stays for an IMP
  // file of the same name.
  const std::string j = dir.File("sheet.jp2");
  ASSERT_TRUE(m.Gravate_Como(j.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(m.Fichero_Imagen.Texto(), j.c_str());
  // JPEG 2000 takes the other way: Fichero_Imagen names the new picture and Fichero goes back to
  // an .imp name, since the definition is not stored in the picture.
  EXPECT_STREQ(m.Fichero.Texto(), dir.File("sheet.imp").c_str());
  TDibIGformat k;
  ASSERT_TRUE(k.Lee(j.c_str(), error)) << error.Texto();
  EXPECT_EQ(k.Ancho(), 400);
  EXPECT_EQ(k.Alto(), 300);
  // As ECW: the library is missing, nothing is written.
  EXPECT_FALSE(m.Gravate_Como(dir.File("sheet.ecw").c_str(), error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("libNCSEcw"), std::string::npos) << error.Texto();
  EXPECT_FALSE(std::filesystem::exists(dir.File("sheet.ecw")));
}

// A 16-colour picture: each pixel of level 1 is the palette colour nearest
// to the average colour of its 2 x 2 finer pixels (the half-tone stretch
// requantised), not one of the four.
TEST_F(RmapGraba, PaletteLevelsAreHalfToneAveragesRequantisedToThePalette) {
  uint32_t paleta[16];
  // Entries are 0xRRGGBB: entry 3 is 51, 159 and 291 mod 256 = 35, or 0x339F23. The first three
  // are then replaced by black, white and the grey halfway between, which the checkerboard needs.
  for (int i = 0; i < 16; ++i) paleta[i] = uint32_t((i * 17) << 16 | ((i * 53) % 256) << 8 | ((i * 97) % 256));
  paleta[0] = 0x000000;
  paleta[1] = 0xFFFFFF;
  paleta[2] = 0x808080;
  auto indice = [](int x, int y) { return (x * 3 + y * 5 + (x * y) % 7) % 16; };
  TDibIG img;
  ASSERT_TRUE(img.Crea(300, -260, 4, 16, paleta));
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 300; ++x) img.Pon_Indice(x, y, indice(x, y));
  // A checkerboard of black and white in one corner halves into the grey.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) img.Pon_Indice(x, y, (x + y) % 2);
  const std::string f = dir.File("paleta.rmap");
  DString error;
  ASSERT_TRUE(Graba_Como_RMAP(img, f.c_str(), error, nullptr)) << error.Texto();
  TVisorSenderixFormat v;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
  ASSERT_GE(v.Capas.Num_Elems(), 2);
  TDibIG n1;
  ASSERT_TRUE(Lee_Nivel(v, 1, n1));
  ASSERT_EQ(n1.Ancho(), 150);
  ASSERT_EQ(n1.Alto(), 129);  // a top-down height halves toward zero
  auto canal = [](uint32_t c, int k) { return int(c >> (8 * k) & 0xFF); };
  int mal = 0;
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 150; ++x) {
      int s[3] = {0, 0, 0};
      for (int d = 0; d < 4; ++d) {
        // The finer pixels are averaged as colours, not as indices, because neighbouring palette
        // numbers can be quite different colours.
        const uint32_t c = paleta[img.Get_Indice(2 * x + d % 2, 2 * y + d / 2)];
        for (int k = 0; k < 3; ++k) s[k] += canal(c, k);
      }
      int mejor = 0;
      long distancia = -1;
      for (int i = 0; i < 16; ++i) {
        long dd = 0;
        for (int k = 0; k < 3; ++k) dd += long((s[k] + 2) / 4 - canal(paleta[i], k)) * ((s[k] + 2) / 4 - canal(paleta[i], k));
        // The negative start value means that no colour has been tried yet. The comparison is
        // strict, so of two colours at the same distance the one with the lower index is kept.
        if (distancia < 0 || dd < distancia) distancia = dd, mejor = i;
      }
      const TColorIG p = n1.Get_Pixel(x, y);
      const uint32_t e = paleta[mejor];
      if (p.GetR() != canal(e, 2) || p.GetG() != canal(e, 1) || p.GetB() != canal(e, 0)) ++mal;
    }
  EXPECT_EQ(mal, 0);
  // Pixel (3, 3) covers columns and rows 6 and 7, inside the checkerboard. Two black and two white
  // pixels give (510 + 2) / 4 = 128, exactly the grey 0x80; a writer that picked one of the four
  // would give black or white.
  const TColorIG gris = n1.Get_Pixel(3, 3);
  EXPECT_EQ(gris.GetR(), 0x80);
  EXPECT_EQ(gris.GetB(), 0x80);
}
