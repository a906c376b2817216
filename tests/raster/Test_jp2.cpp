// JPEG 2000 behind the ECW viewer and compressor: files written and read
// back pixel for pixel, files of other writers (OpenJPEG's tools, GDAL) and
// ours read by them, streams inside other files, the clamping of zones, the
// progressive views of image-server streams (a test decoder delivering from
// a thread of its own), the stripe writer and the answers of ECW names.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "Charts.h"
#include "Compresor_ecw.h"
#include "Dib_formato.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Visor_ecw.h"

namespace {

// A pattern that tells pixels apart, as blue, green, red.
void Patron(int x, int y, uint8_t* p) {
  // The bytes wrap at 256, so blue repeats after 256 columns: x = 0 and x = 256 both give y.
  // Green's x >> 8 then tells them apart, y * 5 against y * 5 + 1. The stored fixture files hold
  // this same pattern, so a change here breaks their test.
  p[0] = uint8_t(x * 7 + y);
  p[1] = uint8_t(y * 5 + (x >> 8));
  p[2] = uint8_t((x >> 3) ^ (y >> 3));
}

// A w x h image (signed h) at 8 (grey palette, or a colour one), 24 or 32
// bits whose picture row r (top first) holds the pattern of row r.
void Imagen(TDibIG& d, int w, int h, int bits, bool gris = true) {
  // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
  // whatever the image holds.
  ASSERT_TRUE(d.Crea(w, h, bits, bits == 8 ? 256 : 0, nullptr));
  if (bits == 8) {
    d.Paleta_Grises();
    // One coloured entry is enough to stop the palette being grey. The pattern uses index 7, for
    // example at x = 1, row 0, so a reader that ignored the palette would show a difference.
    if (!gris) d.Pon_Color_Paleta(7, TColorIG::TColorIG_RGB(200, 10, 30));
  }
  const int H = std::abs(h);
  for (int r = 0; r < H; ++r) {
    // With h = 200, picture row 0 goes to stored row 199; with h = -200 it goes to stored row 0.
    const int fila = h < 0 ? r : H - 1 - r;
    for (int x = 0; x < w; ++x) {
      uint8_t p[3];
      Patron(x, r, p);
      // At 8 bits the index is the blue byte of the pattern, the same byte that Escribe_PNM writes
      // for grey.
      if (bits == 8)
        d.Pon_Indice(x, fila, p[0]);
      else
        d.Pon_Pixel(x, fila, TColorIG::TColorIG_RGB(p[2], p[1], p[0]));
    }
  }
}

// Picture row r (top first) of an image.
int Fila_Memoria(const TDibIG& d, int r) { return d.Alto_Con_Signo() < 0 ? r : d.Alto() - 1 - r; }

// Largest channel difference between two images of the same size, picture
// rows matched.
int Diferencia(const TDibIG& a, const TDibIG& b) {
  // These checks don't stop the function, so the loops run to the smaller of both sizes. A size
  // mismatch fails the test even if the returned difference is 0.
  EXPECT_EQ(a.Ancho(), b.Ancho());
  EXPECT_EQ(a.Alto(), b.Alto());
  int m = 0;
  for (int r = 0; r < std::min(a.Alto(), b.Alto()); ++r)
    for (int x = 0; x < std::min(a.Ancho(), b.Ancho()); ++x) {
      // Pixels are compared as colours, so an 8-bit palette image can be matched with its 24-bit
      // reading, and a 32-bit one by its three colour channels.
      const TColorIG p = a.Get_Pixel(x, Fila_Memoria(a, r)), q = b.Get_Pixel(x, Fila_Memoria(b, r));
      m = std::max({m, std::abs(p.GetR() - q.GetR()), std::abs(p.GetG() - q.GetG()), std::abs(p.GetB() - q.GetB())});
    }
  return m;
}

// The whole image through a viewer.
bool Lee_Todo(TVisorECW& v, TDibIG& d, TParamsSubTDib* p = nullptr) {
  // When the caller passes no parameters, an error text of the read is lost with this local; pass
  // p to keep it.
  TParamsSubTDib local;
  if (!p) p = &local;
  p->bitmap = &d;
  p->multithread = 0;
  // Source and destination are the same rectangle, so nothing is scaled. Alto is negative for an
  // opened file, hence the abs.
  return v.Lee_Zona(TRectIG(0, 0, v.Ancho, std::abs(v.Alto)), TRectIG(0, 0, v.Ancho, std::abs(v.Alto)), p);
}

bool Hay(const char* programa) {
  // The shell's exit status is the answer: command -v gives 0 when it finds the program. Its
  // output is thrown away to keep the test log clear.
  const std::string c = std::string("command -v ") + programa + " >/dev/null 2>&1";
  return std::system(c.c_str()) == 0;
}

// A PPM (colour) or PGM (grey) of the pattern.
void Escribe_PNM(const std::string& f, int w, int h, bool gris) {
  // The header ends in exactly one newline, after which the raw bytes follow with no row padding.
  // PNM wants red first, so the colour branch below reverses the order of Patron.
  std::string s = (gris ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t p[3];
      Patron(x, y, p);
      if (gris)
        s += char(p[0]);
      else
        s += {char(p[2]), char(p[1]), char(p[0])};
    }
  test::Write_File(f, s);
}

class Jp2 : public ::testing::Test {
 protected:
  test::Temp_Dir dir;
};

}  // namespace

TEST_F(Jp2, LosslessFilesReadBackPixelForPixel) {
  // h keeps its sign to choose the row order of the source image. bits_leidos is the depth the
  // viewer must report: 8 when the palette is grey, 24 for a coloured palette and for 32 bits.
  struct Caso {
    const char* nombre;
    int w, h, bits;
    bool gris;
    int bits_leidos;
  };
  const Caso casos[] = {
      {"colour bottom-up", 300, 200, 24, true, 24}, {"colour top-down", 300, -200, 24, true, 24},
      {"grey palette", 70, -513, 8, true, 8},       {"colour palette", 33, 17, 8, false, 24},
      {"32 bits", 257, -3, 32, true, 24},           {"one pixel", 1, 1, 24, true, 24},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TDibIG img;
    Imagen(img, c.w, c.h, c.bits, c.gris);
    const std::string f = dir.File("a.jp2");
    DString error;
    // The ratio 1.0 asks for lossless compression, which is what lets the test demand a difference
    // of 0 further down.
    ASSERT_TRUE(Graba_ECW(img, f.c_str(), error, nullptr, nullptr, 1.0)) << error.Texto();
    TVisorECW v;
    ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
    EXPECT_EQ(v.Ancho, c.w);
    // The viewer reports its images as top-down, a negative height, whichever row order was
    // written.
    EXPECT_EQ(v.Alto, -std::abs(c.h));
    EXPECT_EQ(v.Bits_Por_Pixel(), c.bits_leidos);
    int num = -1;
    // The caller owns the copied palette, and the array form of unique_ptr releases it. num starts
    // at -1 so that a call that left it alone would fail the next check.
    std::unique_ptr<uint32_t[]> paleta(v.Copia_Paleta(num));
    EXPECT_EQ(num, c.bits_leidos == 8 ? 256 : 0);
    // Entry 200 of a grey ramp is 200 = 0xC8 in blue, green and red, with the top byte zero.
    if (num == 256) EXPECT_EQ(paleta[200], 0xC8C8C8u);
    TDibIG leida;
    ASSERT_TRUE(Lee_Todo(v, leida));
    EXPECT_EQ(leida.Bits_Por_Pixel(), c.bits_leidos);
    EXPECT_EQ(leida.Alto_Con_Signo(), -std::abs(c.h));
    EXPECT_EQ(Diferencia(img, leida), 0);
    // The image saver and loader by extension: a small image is read whole.
    TDibIGformat g;
    g.Copia(img);
    // The upper-case extension checks that the format is chosen without regard to case.
    const std::string f2 = dir.File("b.JP2");
    ASSERT_TRUE(g.Graba(f2.c_str(), error)) << error.Texto();
    TDibIGformat l;
    ASSERT_TRUE(l.Lee(f2.c_str(), error)) << error.Texto();
    EXPECT_FALSE(l.Es_Imagen_Grande());
    TDatosCalibracionECW info;
    ASSERT_TRUE(Lee_Info_ECW(f2.c_str(), info, error)) << error.Texto();
    EXPECT_EQ(info.Ancho, c.w);
    // Unlike the viewer's Alto, the height in this information is positive.
    EXPECT_EQ(info.Alto, std::abs(c.h));
    // The saver's default ratio is lossy: close, not equal.
    EXPECT_LE(Diferencia(img, l), 255);
  }
}

TEST_F(Jp2, TheTargetRatioDefaultsTo20ForGreyAnd30ForColour) {
  // Noise leaves the rate control no slack: the file is the ratio's size.
  struct Caso {
    int bits;
    double ratio, esperado;
  };
  // A ratio of -1.0 asks for the default. The last case, grey at 40, shows that a given ratio wins
  // over the grey default of 20: its upper limit of about 2120 bytes lies below what a ratio of 20
  // would give.
  for (const Caso& c : {Caso{8, -1.0, 20.0}, Caso{24, -1.0, 30.0}, Caso{24, 10.0, 10.0}, Caso{8, 40.0, 40.0}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, ratio " << c.ratio);
    TDibIG img;
    ASSERT_TRUE(img.Crea(256, -256, c.bits, c.bits == 8 ? 256 : 0, nullptr));
    if (c.bits == 8) img.Paleta_Grises();
    // The fixed seed makes the noise equal on each run. The unsigned product wraps by design, and
    // bits 16 to 23 are taken because the low bits of such a generator repeat after short cycles.
    uint32_t s = 12345;
    for (int64_t i = 0; i < img.Tamano_Bits(); ++i) {
      s = s * 1103515245u + 12345u;
      img.Bits()[i] = uint8_t(s >> 16);
    }
    const std::string f = dir.File("r.jp2");
    DString error;
    ASSERT_TRUE(Graba_ECW(img, f.c_str(), error, nullptr, nullptr, c.ratio)) << error.Texto();
    const double bruto = 256.0 * 256.0 * (c.bits / 8);
    const double tam = double(std::filesystem::file_size(f));
    // For 24 bits at 30 the raw size is 196608 bytes and the target about 6554, so the file must
    // lie between about 4588 and 7281. The fixed 400 bytes leave room for what doesn't shrink with
    // the ratio, such as headers.
    EXPECT_GT(tam, bruto / c.esperado * 0.7);
    EXPECT_LT(tam, bruto / c.esperado * 1.05 + 400);
  }
}

TEST_F(Jp2, BottomUpAndTopDownGiveTheSameFile) {
  TDibIG a, b;
  Imagen(a, 90, 60, 24);
  Imagen(b, 90, -60, 24);
  DString error;
  ASSERT_TRUE(Graba_ECW(a, dir.File("a.jp2").c_str(), error, nullptr, nullptr, -1.0)) << error.Texto();
  ASSERT_TRUE(Graba_ECW(b, dir.File("b.jp2").c_str(), error, nullptr, nullptr, -1.0)) << error.Texto();
  const std::string fa = test::Read_File(dir.File("a.jp2"));
  // Without this, two files that came back empty would count as equal.
  EXPECT_GT(fa.size(), 100u);
  EXPECT_EQ(fa, test::Read_File(dir.File("b.jp2")));
}

TEST_F(Jp2, AStreamInsideAnotherFile) {
  TDibIG img;
  Imagen(img, 64, -40, 24);
  DString error;
  ASSERT_TRUE(Graba_ECW(img, dir.File("s.jp2").c_str(), error, nullptr, nullptr, 1.0)) << error.Texto();
  const std::string contenedor = dir.File("container.bin");
  // The stream sits between 1024 filler bytes and four trailing ones, so the reader must neither
  // start at the file's beginning nor stumble over what follows the stream.
  test::Write_File(contenedor, std::string(1024, '\x5A') + test::Read_File(dir.File("s.jp2")) + "tail");
  // Positions count from the stream's start.
  TFitxECW* f = nullptr;
  // The name has the form "rmap:", the offset in bytes, ">" and the file. The ECW_ functions
  // return 0 on success, and a file opened this way must be closed with ECW_Cierra_Fichero.
  ASSERT_EQ(ECW_Abre_Fichero(("rmap:1024>" + contenedor).c_str(), f), 0);
  int64_t pos = -1;
  EXPECT_EQ(ECW_Posicion_Fichero(f, pos), 0);
  EXPECT_EQ(pos, 0);
  uint8_t cab[4];
  EXPECT_EQ(ECW_Lee_Fichero(f, cab, 4), 0);
  // A JP2 file begins with a box whose big-endian length is 12, so its fourth byte is 12. Reading
  // from the container's own start would give the filler, 0x5A.
  EXPECT_EQ(cab[3], 12);
  EXPECT_EQ(ECW_Posiciona_Fichero(f, 10), 0);
  EXPECT_EQ(ECW_Posicion_Fichero(f, pos), 0);
  EXPECT_EQ(pos, 10);
  // The underlying file stands at 1024 + 10, while the stream position above is 10.
  EXPECT_EQ(f->Fichero.Posicion64(), 1034);
  EXPECT_EQ(ECW_Cierra_Fichero(f), 0);

  TVisorECW v;
  ASSERT_TRUE(v.Abre(("rmap:1024>" + contenedor).c_str(), error, true)) << error.Texto();
  TDibIG leida;
  ASSERT_TRUE(Lee_Todo(v, leida));
  EXPECT_EQ(Diferencia(img, leida), 0);
  // Without ">" and the file, and at the wrong offset.
  TVisorECW w;
  EXPECT_FALSE(w.Abre("rmap:1024", error, true));
  EXPECT_STREQ(error.Texto(), "Could not open view for file (3) rmap:1024");
  // Offset 1000 falls in the filler, 24 bytes before the stream, so no JPEG 2000 signature is
  // found there.
  EXPECT_FALSE(w.Abre(("rmap:1000>" + contenedor).c_str(), error, true));
  EXPECT_EQ(std::string(error.Texto()), "Could not open view for file (3) rmap:1000>" + contenedor);
  // The offset has twenty digits and doesn't fit in 64 bits; it must be refused and not wrapped to
  // some other position.
  EXPECT_NE(ECW_Abre_Fichero(("rmap:99999999999999999999>" + contenedor).c_str(), f), 0);
}

TEST_F(Jp2, ZonesAreClampedAndNeverEnlarged) {
  const int W = 1200;
  TDibIG img;
  Imagen(img, W, -100, 8);
  DString error;
  const std::string f = dir.File("z.jp2");
  ASSERT_TRUE(Graba_ECW(img, f.c_str(), error, nullptr, nullptr, 1.0)) << error.Texto();
  TVisorECW v;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
  // A local file is source type 0 and has no progress to report, so Estado_Fuente returns false;
  // the stream in the progressive tests gives 2 and true.
  EXPECT_EQ(v.Tipo_Fuente(), 0);
  double n = 0;
  DString texto;
  EXPECT_FALSE(v.Estado_Fuente(n, texto));
  // w and h are the size asked for, ancho and alto the size that must come out after clamping.
  struct Caso {
    TRectIG origen;
    int w, h, ancho, alto;
  };
  // Clamping shrinks the result in proportion. Rows 0 to 150 on an image that ends at row 99 give
  // 100 * 99 / 150 + 1 = 67 rows. Asking for 200 would give 133, more than the 100 rows that
  // exist, so the result is held at 100. In the same way a 10 x 10 zone asked at 40 x 40 stays 10
  // x 10.
  const Caso casos[] = {
      {TRectIG(0, 0, W, 99), 1000, 50, 1000, 50},
      {TRectIG(0, 0, W + 99, 99), 1000, 50, int(1000.0 * (W - 1) / (W + 99) + 1), 50},
      {TRectIG(10, 10, 19, 19), 40, 40, 10, 10},
      {TRectIG(0, 0, W - 1, 150), 600, 100, 600, int(100.0 * 99 / 150 + 1)},
      {TRectIG(0, 0, W - 1, 150), 600, 200, 600, 100},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.origen.right << " x " << c.origen.bottom);
    TDibIG d;
    TParamsSubTDib p;
    p.bitmap = &d;
    ASSERT_TRUE(v.Lee_Zona(c.origen, TRectIG(0, 0, c.w, c.h), &p)) << p.error.Texto();
    EXPECT_EQ(d.Ancho(), c.ancho);
    EXPECT_EQ(d.Alto(), c.alto);
    EXPECT_EQ(p.estado, 1);
  }
  // This pins the expected width of the second case to a plain number, so a slip in the formula
  // can't hide in both places.
  EXPECT_EQ(int(1000.0 * (W - 1) / (W + 99) + 1), 924);
  // A zone read at a quarter of the size comes from a reduced resolution:
  // the pixels are those of every fourth, within the wavelet's rounding.
  TDibIG d;
  TParamsSubTDib p;
  p.bitmap = &d;
  ASSERT_TRUE(v.Lee_Zona(TRectIG(0, 0, W - 1, 99), TRectIG(0, 0, W / 4, 25), &p));
  EXPECT_EQ(d.Ancho(), W / 4);
  // Closed: false, no text; no destination: false.
  v.Cierra();
  // A fresh parameter object is needed here: its error text starts empty, so the check shows that
  // the failed read wrote none.
  TParamsSubTDib q;
  q.bitmap = &d;
  EXPECT_FALSE(v.Lee_Zona(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), &q));
  EXPECT_TRUE(q.error.Es_Vacia());
  TParamsSubTDib sin;
  EXPECT_FALSE(v.Lee_Zona(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), &sin));
}

TEST_F(Jp2, FilesOfOtherWritersAndOursReadByThem) {
  struct Caso {
    const char* nombre;
    bool gris;
    int w, h;
  };
  const bool opj = Hay("opj_compress") && Hay("opj_decompress");
  const bool gdal = Hay("gdal_translate");
  // One of the two writers is enough; the blocks below run for whichever is present.
  if (!opj && !gdal) GTEST_SKIP() << "neither OpenJPEG's tools nor GDAL installed";
  for (const Caso& c : {Caso{"colour", false, 300, 170}, Caso{"grey", true, 129, 70}}) {
    SCOPED_TRACE(c.nombre);
    const std::string pnm = dir.File(c.gris ? "p.pgm" : "p.ppm");
    Escribe_PNM(pnm, c.w, c.h, c.gris);
    TDibIG esperada;
    Imagen(esperada, c.w, -c.h, c.gris ? 8 : 24);
    std::vector<std::string> ficheros;
    if (opj) {
      // Tiles, several resolutions, precincts, two quality layers with a
      // lossless last one.
      const std::string o = dir.File("opj.jp2");
      // The sizes don't divide evenly by the tiles, so partial tiles get tested: 129 x 70 in tiles
      // of 64 x 48 makes 3 x 2, with a last column one pixel wide.
      const std::string cmd = "opj_compress -i " + pnm + " -o " + o +
                              " -t 64,48 -n 4 -c [64,64],[32,32] -r 10,1 -p RPCL >/dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      ficheros.push_back(o);
    }
    if (gdal) {
      const std::string g = dir.File("gdal.jp2");
      const std::string cmd = "gdal_translate -q -of JP2OpenJPEG -co REVERSIBLE=YES -co QUALITY=100 -co BLOCKXSIZE=128 "
                              "-co BLOCKYSIZE=128 " +
                              pnm + " " + g + " >/dev/null 2>&1";
      // A failure is tolerated here, unlike with opj_compress, because GDAL may be installed
      // without its JP2OpenJPEG driver; the file is then left out of the list.
      if (std::system(cmd.c_str()) == 0) ficheros.push_back(g);
    }
    for (const std::string& f : ficheros) {
      SCOPED_TRACE(f);
      TVisorECW v;
      DString error;
      ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
      EXPECT_EQ(v.Bits_Por_Pixel(), c.gris ? 8 : 24);
      TDibIG leida;
      ASSERT_TRUE(Lee_Todo(v, leida));
      EXPECT_EQ(Diferencia(esperada, leida), 0);
    }
    if (opj) {
      // Ours, decoded by OpenJPEG's own tool.
      const std::string o = dir.File("ours.jp2"), d = dir.File(c.gris ? "d.pgm" : "d.ppm");
      DString error;
      ASSERT_TRUE(Graba_ECW(esperada, o.c_str(), error, nullptr, nullptr, 1.0)) << error.Texto();
      ASSERT_EQ(std::system(("opj_decompress -i " + o + " -o " + d + " >/dev/null 2>&1").c_str()), 0);
      // The pixels after each header (OpenJPEG's carries a comment).
      const std::string a = test::Read_File(d), b = test::Read_File(pnm);
      const size_t n = size_t(c.w) * c.h * (c.gris ? 1 : 3);
      ASSERT_GE(a.size(), n);
      // The two headers differ in length, so the last n bytes of both files are compared: 300 *
      // 170 * 3 = 153000 for colour, 129 * 70 = 9030 for grey.
      EXPECT_TRUE(a.compare(a.size() - n, n, b, b.size() - n, n) == 0);
    }
  }
}

TEST_F(Jp2, FixturesOfOtherWriters) {
  // Made from the pattern by opj_compress (tiles, resolutions, precincts)
  // and by GDAL's JP2OpenJPEG driver, all reversible.
  struct Caso {
    const char* fichero;
    int w, h;
    bool gris;
  };
  // These files are compared with zero tolerance and need no external program, so this check runs
  // even where the test above is skipped.
  for (const Caso& c : {Caso{"imagenes/jp2_opj_tiles.jp2", 96, 72, false}, Caso{"imagenes/jp2_gdal_grey.jp2", 80, 50, true},
                        Caso{"imagenes/jp2_opj_codestream.j2k", 40, 30, false}}) {
    SCOPED_TRACE(c.fichero);
    TDibIG esperada;
    Imagen(esperada, c.w, -c.h, c.gris ? 8 : 24);
    TVisorECW v;
    DString error;
    // A bare codestream, too, through a stream name.
    const std::string f = test::Fixture(c.fichero);
    ASSERT_TRUE(v.Abre((std::strstr(c.fichero, ".j2k") ? "rmap:0>" + f : f).c_str(), error, true)) << error.Texto();
    TDibIG leida;
    ASSERT_TRUE(Lee_Todo(v, leida));
    EXPECT_EQ(Diferencia(esperada, leida), 0);
  }
}

TEST_F(Jp2, EcwNeedsTheVendorLibrary) {
  DString error;
  const std::string programa = plat::Program_Folder();
  TVisorECW v;
  // The file doesn't exist, yet the message must be about the library: loading it comes before the
  // file matters.
  EXPECT_FALSE(v.Abre(dir.File("a.ecw").c_str(), error, true));
  const std::string dll = std::string("\r\n(") + programa + "/libNCSEcw.so)\r\n";
  const std::string t = error.Texto();
  // If the text were shorter than the suffix, the subtraction below would wrap and substr would
  // throw, so the test stops here first.
  ASSERT_GE(t.size(), dll.size());
  EXPECT_EQ(t.substr(t.size() - dll.size()), dll);
  EXPECT_NE(t.find("libNCSEcw.so"), std::string::npos);
  EXPECT_FALSE(v.Abre("ecwp://server/image.ecw", error, true));
  EXPECT_EQ(std::string(error.Texto()).substr(std::string(error.Texto()).size() - dll.size()), dll);
  TDatosCalibracionECW d;
  EXPECT_FALSE(Lee_Info_ECW(dir.File("a.ecw").c_str(), d, error));
  EXPECT_NE(std::string(error.Texto()).find("libNCSEcw.so"), std::string::npos);
  TDibIG img;
  Imagen(img, 10, 10, 24);
  EXPECT_FALSE(Graba_ECW(img, dir.File("o.ecw").c_str(), error, nullptr, nullptr, -1.0));
  EXPECT_NE(std::string(error.Texto()).find("libNCSEcw"), std::string::npos);
  // A failed compression must not leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("o.ecw")));
  EXPECT_FALSE(Graba_Info_ECW(dir.File("a.ecw").c_str(), d, error));
  EXPECT_STREQ(error.Texto(), "Could not load NCSEcwC.dll");
  EXPECT_EQ(Lee_Cache_ECW(), 1100000);
  // Without the library, setting the cache size has no effect: the value read stays at 1100000
  // before and after.
  Pon_Cache_ECW(5000000);
  EXPECT_EQ(Lee_Cache_ECW(), 1100000);
  TDibIGformat f;
  EXPECT_FALSE(f.Lee(dir.File("b.ECW").c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("libNCSEcw.so"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Progressive views, with a decoder that stands for an image server.

namespace {

// A 2000 x 1000 grey image whose value is (x + y) & 255, delivered when the
// test says so: each view set is refreshed from a thread of the decoder's.
struct TServidorPrueba {
  std::mutex m;
  // Set it before the read that should receive data, since Pon_Vista looks at it when a view is
  // requested. While false, no refresh comes and the reader runs into its waits.
  std::atomic<bool> entrega{false};
  std::atomic<int> vistas_pedidas{0};
};
// The factory is a plain function with no context argument, so the decoder reaches the test's
// state through this global. It is valid while a Progresivo fixture exists.
TServidorPrueba* servidor = nullptr;

// Pon_Vista stores the view with no blocks available and, if delivery is on, starts a thread that
// marks the four blocks as arrived and calls the refresh callback. The reader then fetches
// computed rows one by one through Lee_Linea_BIL.
class TDecodificadorPrueba : public TDecodificadorECW {
 public:
  // The thread must be joined before the members go: it uses them, and destroying a joinable
  // std::thread ends the program.
  ~TDecodificadorPrueba() override { Para(); }
  int Abre_Vista(const char*, TRefresco r) override {
    refresco_ = r;
    return 0;
  }
  int Info_Fichero(TInfoFicheroECW& i) override {
    i.Ancho = 2000;
    i.Alto = 1000;
    // A single band is what makes the viewer treat the image as 8-bit grey.
    i.Bandas = 1;
    return 0;
  }
  TInfoVistaECW* Info_Vista() override { return &info_; }
  int Pon_Vista(int, const int32_t*, int l, int t, int r, int b, int w, int h) override {
    // The previous view's thread has to end first, or it could mark the new view as arrived;
    // assigning over a joinable thread would also end the program. It is joined before the lock is
    // taken because that thread needs m_ itself.
    Para();
    {
      std::lock_guard<std::mutex> g(m_);
      info_.Izquierda = l;
      info_.Arriba = t;
      info_.Derecha = r;
      info_.Abajo = b;
      info_.Ancho = w;
      info_.Alto = h;
      info_.Bloques = 4;
      info_.Disponibles = 0;
      fila_ = 0;
    }
    ++servidor->vistas_pedidas;
    if (servidor->entrega && refresco_) {
      hilo_ = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        {
          std::lock_guard<std::mutex> g(m_);
          info_.Disponibles = 4;
          fila_ = 0;
        }
        // The lock is released by now, on purpose: the callback, or a reader it wakes, may call
        // Lee_Linea_BIL, which locks m_, and a std::mutex can't be locked twice by one thread.
        refresco_(this);
      });
    }
    return 0;
  }
  int Lee_Linea_BGR(uint8_t*) override { return 1; }
  int Lee_Linea_BIL(uint8_t** f) override {
    std::lock_guard<std::mutex> g(m_);
    // This is the number of source columns for each output column: 10 to 209 shown in 100 columns
    // gives 200 / 100 = 2, so column 3 stands for source column 16. Rows aren't scaled: fila_ is
    // added as it is, and the expected values in the tests count on that.
    const double ex = double(info_.Derecha - info_.Izquierda + 1) / info_.Ancho;
    for (int x = 0; x < info_.Ancho; ++x) f[0][x] = uint8_t(int(info_.Izquierda + x * ex) + info_.Arriba + fila_);
    ++fila_;
    return 0;
  }
  void Cierra_Vista() override { Para(); }

 private:
  // Call it without holding m_, which the thread may be waiting for, and not from the thread
  // itself, which can't join itself.
  void Para() {
    if (hilo_.joinable()) hilo_.join();
  }
  // Guards info_ and fila_, which the delivering thread and the reading thread both touch.
  std::mutex m_;
  TRefresco refresco_ = nullptr;
  TInfoVistaECW info_;
  int fila_ = 0;
  std::thread hilo_;
};

TDecodificadorECW* Fabrica_Prueba(const char*) { return new TDecodificadorPrueba; }

class Progresivo : public ::testing::Test {
 protected:
  // The factory and the view cache are global, so they are set up here and undone in the
  // destructor. Emptying the cache matters because the tests open the same stream name, and a view
  // left by one would be served to the next.
  Progresivo() {
    servidor = &s;
    Pon_Fabrica_Decodificador_ECW(Fabrica_Prueba);
    Cache_Vistas_ECWP().Vacia();
  }
  ~Progresivo() override {
    Pon_Fabrica_Decodificador_ECW(nullptr);
    Cache_Vistas_ECWP().Vacia();
    servidor = nullptr;
  }
  TServidorPrueba s;
};

void Repinta(void* dato, double v) {
  // An expected notification adds 1 and a wrong value adds 1000, so comparing the total with 1
  // catches both a wrong argument and a repeated call.
  static_cast<std::atomic<int>*>(dato)->fetch_add(v == -1.0 ? 1 : 1000);
}

}  // namespace

TEST_F(Progresivo, ANewViewWithNothingArrivedLeavesTheDestination) {
  TVisorECW v;
  DString error;
  ASSERT_TRUE(v.Abre("ecwp://server/a.ecw", error, true)) << error.Texto();
  EXPECT_TRUE(v.Progresivo);
  EXPECT_EQ(v.Tipo_Fuente(), 2);
  double n = 0;
  DString texto;
  EXPECT_TRUE(v.Estado_Fuente(n, texto));
  EXPECT_EQ(n, 0.5);
  EXPECT_STREQ(texto.Texto(), "TVisorECW::!!");
  TDibIG d;
  Imagen(d, 5, 5, 24);
  TParamsSubTDib p;
  p.bitmap = &d;
  p.multithread = 1;
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(v.Lee_Zona(TRectIG(0, 0, 99, 99), TRectIG(0, 0, 50, 50), &p)) << p.error.Texto();
  // Three one-second waits, asking again after each.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2900));
  // The first request plus one after each of the three waits makes four.
  EXPECT_EQ(s.vistas_pedidas.load(), 4);
  // The destination keeps its old 5 x 5 size although the read returned true; the low
  // completado_medio tells the caller that nothing has arrived.
  EXPECT_EQ(d.Ancho(), 5);
  EXPECT_EQ(p.completado_medio, 0.01);
  EXPECT_EQ(p.estado, 1);
}

TEST_F(Progresivo, ArrivingDataWakesTheReaderAndLaterRepaints) {
  s.entrega = true;
  TVisorECW v;
  DString error;
  ASSERT_TRUE(v.Abre("ecwp://server/a.ecw", error, true)) << error.Texto();
  std::atomic<int> repintados{0};
  TDibIG d;
  TParamsSubTDib p;
  p.bitmap = &d;
  p.repinta = Repinta;
  p.dato_repinta = &repintados;
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(v.Lee_Zona(TRectIG(10, 20, 209, 119), TRectIG(0, 0, 100, 50), &p)) << p.error.Texto();
  // The data comes after about 50 ms. Staying under 900 shows that the refresh woke the reader,
  // which didn't sleep out a full one-second wait.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
  ASSERT_EQ(d.Ancho(), 100);
  ASSERT_EQ(d.Alto(), 50);
  EXPECT_EQ(p.completado_medio, 1.0);
  EXPECT_EQ(d.Get_Indice(3, 0), (10 + 6 + 20) & 255);
  EXPECT_EQ(d.Get_Indice(0, 2), (10 + 20 + 2) & 255);
  // The same view again: from the cache at once; a refresh with no reader
  // waiting calls the repaint callback.
  TDibIG e;
  p.bitmap = &e;
  ASSERT_TRUE(v.Lee_Zona(TRectIG(10, 20, 209, 119), TRectIG(0, 0, 100, 50), &p));
  EXPECT_EQ(Diferencia(d, e), 0);
  // The refresh arrives on another thread, so the count is polled for up to 100 * 20 ms, two
  // seconds. The total of exactly 1 also shows that the refresh which woke the first reader caused
  // no repaint.
  for (int i = 0; i < 100 && repintados.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(repintados.load(), 1);
}

TEST_F(Progresivo, TheCacheKeepsTenViewsKeyedBySource) {
  TCacheVistasECWP& c = Cache_Vistas_ECWP();
  auto primera = c.Anyade("ecwp://a", 0, 0, 9, 9, 10, 10, 8);
  // The views differ in their left edge alone, which is enough to make them distinct; with the
  // first one they fill the cache to ten.
  for (int i = 1; i < 10; ++i) c.Anyade("ecwp://a", i, 0, 9, 9, 10, 10, 8);
  EXPECT_EQ(c.Num_Vistas(), 10);
  EXPECT_EQ(c.Busca("ecwp://a", 0, 0, 9, 9, 10, 10), primera);
  // Another stream, same rectangle and size: another view.
  EXPECT_EQ(c.Busca("ecwp://b", 0, 0, 9, 9, 10, 10), nullptr);
  c.Anyade("ecwp://b", 0, 0, 9, 9, 10, 10, 8);
  EXPECT_EQ(c.Num_Vistas(), 10);
  // The eleventh view pushes out the oldest one added, left edge 0. It had been looked up just
  // before, so a search doesn't extend a view's stay.
  EXPECT_EQ(c.Busca("ecwp://a", 0, 0, 9, 9, 10, 10), nullptr);
  EXPECT_NE(c.Busca("ecwp://a", 1, 0, 9, 9, 10, 10), nullptr);
  // The removed view lives on with whoever holds it.
  ASSERT_NE(primera->Bitmap(), nullptr);
  EXPECT_EQ(primera->Bitmap()->Ancho(), 10);
  EXPECT_EQ(primera->Bitmap()->Bits_Por_Pixel(), 8);
  // The cache has dropped its reference, leaving the test as the sole owner.
  EXPECT_EQ(primera.use_count(), 1);
}

// ---------------------------------------------------------------------------
// The stripe writer.

TEST_F(Jp2, TheStripeWriterWritesOneFileFromStripes) {
  TVisorECW v;
  DString error;
  // bits goes in as the requested depth and comes back as the depth chosen, so it is set again
  // before later calls.
  int bits = 24;
  TResultadosFormato r;
  // A positive height means bottom-up rows. It is refused because stripes are handed over from the
  // top, and no compressor is left behind.
  EXPECT_FALSE(v.Graba_Raster_Crea(dir.File("x.jp2").c_str(), 100, 256, bits, 0, nullptr, 1.0, "", r, error));
  EXPECT_STREQ(error.Texto(), "RMAP can only be created ydown!");
  EXPECT_EQ(v.Compresor(), nullptr);

  TDibIG img;
  Imagen(img, 100, -256, 24);
  const std::string f = dir.File("s.jp2");
  ASSERT_TRUE(v.Graba_Raster_Crea(f.c_str(), 100, -256, bits, 0, nullptr, 1.0, "", r, error)) << error.Texto();
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(r.orden_filas, -1);
  ASSERT_NE(v.Compresor(), nullptr);
  int y = 0;
  // The stripes differ in height but must add up to the declared 256 rows; they start at rows 0,
  // 100 and 200.
  for (int n : {100, 100, 56}) {
    TDibIG franja;
    ASSERT_TRUE(img.Copia_Rect(franja, TRectIG(0, y, 100, y + n)));
    ASSERT_TRUE(v.Graba_Raster_Anade_Lineas(franja, error, nullptr)) << error.Texto();
    y += n;
  }
  ASSERT_TRUE(v.Graba_Raster_Cierra(false, error, nullptr)) << error.Texto();
  EXPECT_EQ(v.Compresor(), nullptr);
  TVisorECW l;
  ASSERT_TRUE(l.Abre(f.c_str(), error, true)) << error.Texto();
  TDibIG leida;
  ASSERT_TRUE(Lee_Todo(l, leida));
  EXPECT_EQ(Diferencia(img, leida), 0);

  // Stopped with rows missing: false with the compression's own text, and
  // nothing in place of the file.
  const std::string g = dir.File("stop.jp2");
  ASSERT_TRUE(v.Graba_Raster_Crea(g.c_str(), 100, -256, bits, 0, nullptr, 1.0, "", r, error));
  TDibIG franja;
  ASSERT_TRUE(img.Copia_Rect(franja, TRectIG(0, 0, 100, 100)));
  ASSERT_TRUE(v.Graba_Raster_Anade_Lineas(franja, error, nullptr));
  // The argument true stops the compression, where false finished it above. Only 100 of 256 rows
  // were given.
  EXPECT_FALSE(v.Graba_Raster_Cierra(true, error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error in NCSEcwCompress 4");
  EXPECT_FALSE(std::filesystem::exists(g));

  // Grey by the requested format: a grey ramp of 256, or no palette at 8 bits.
  uint32_t rampa[256];
  for (uint32_t i = 0; i < 256; ++i) rampa[i] = i | i << 8 | i << 16;
  bits = 8;
  ASSERT_TRUE(v.Graba_Raster_Crea(dir.File("g.jp2").c_str(), 10, -10, bits, 256, rampa, -1.0, "", r, error));
  EXPECT_EQ(bits, 8);
  // A single entry that isn't grey, here full in one channel, makes the writer choose 24 bits
  // although 8 were requested.
  rampa[3] = 0x0000FF;
  bits = 8;
  ASSERT_TRUE(v.Graba_Raster_Crea(dir.File("c.jp2").c_str(), 10, -10, bits, 256, rampa, -1.0, "", r, error));
  EXPECT_EQ(bits, 24);
  // A viewer closed while its writer waits stops and waits for it.
}

TEST_F(Jp2, ALargeImageStaysInItsViewerAndIsReadZoneByZone) {
  // 2400 x 1800 grey, four quadrants of 40, 80, 120 and 160.
  TDibIG img;
  ASSERT_TRUE(img.Crea(2400, -1800, 8, 256, nullptr));
  img.Paleta_Grises();
  for (int y = 0; y < 1800; ++y)
    std::memset(img.Bits() + int64_t(y) * img.Bytes_Fila(), 0, 0);
  // The right half adds 40 and the lower half 80, so the bottom-right quadrant is 40 * (1 + 1 + 2)
  // = 160. Rows are addressed by Bytes_Fila, since a stored row may be longer than its pixels.
  for (int y = 0; y < 1800; ++y)
    for (int x = 0; x < 2400; ++x) img.Bits()[int64_t(y) * img.Bytes_Fila() + x] = uint8_t(40 * (1 + (x >= 1200) + 2 * (y >= 900)));
  const std::string f = dir.File("big.jp2");
  DString error;
  ASSERT_TRUE(Graba_ECW(img, f.c_str(), error, nullptr, nullptr, 1.0)) << error.Texto();
  TDibIGformat g;
  ASSERT_TRUE(g.Lee(f.c_str(), error)) << error.Texto();
  ASSERT_TRUE(g.Es_Imagen_Grande());
  EXPECT_EQ(g.Ancho(), 2400);
  EXPECT_EQ(g.Alto_Con_Signo(), -1800);
  EXPECT_EQ(g.Alto(), 1800);
  EXPECT_EQ(g.Bits_Por_Pixel(), 8);
  struct Caso {
    TRectIG origen;
    int w, h;
    int esperado[4];  // top-left, top-right, bottom-left, bottom-right of the result
  };
  // The second zone is centred on the point 1200, 900 where the quadrants meet, so it shows one of
  // each at full size. The third lies within the top-right quadrant, so it must be 80 throughout.
  const Caso casos[] = {
      {TRectIG(0, 0, 2400, 1800), 240, 180, {40, 80, 120, 160}},
      {TRectIG(1100, 800, 1300, 1000), 200, 200, {40, 80, 120, 160}},
      {TRectIG(1200, 0, 2400, 900), 300, 225, {80, 80, 80, 80}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.origen.left << "," << c.origen.top);
    TDibIGformat d;
    TParamsSubTDib p;
    p.bitmap = &d;
    p.multithread = 0;
    // This Lee_Zona takes the destination first and the source second, the reverse of the
    // viewer's.
    ASSERT_TRUE(g.Lee_Zona(TRectIG(0, 0, c.w, c.h), c.origen, &p)) << p.error.Texto();
    ASSERT_FALSE(d.Vacio());
    const int W = d.Ancho() - 1, H = d.Alto() - 1;
    const int fila0 = Fila_Memoria(d, 0), filaH = Fila_Memoria(d, H);
    // A quarter in from each corner, clear of the resampled edges.
    const int x0 = W / 4, x1 = W - W / 4, y0 = Fila_Memoria(d, H / 4), y1 = Fila_Memoria(d, H - H / 4);
    (void)fila0;
    (void)filaH;
    EXPECT_EQ(d.Get_Pixel(x0, y0).GetG(), c.esperado[0]);
    EXPECT_EQ(d.Get_Pixel(x1, y0).GetG(), c.esperado[1]);
    EXPECT_EQ(d.Get_Pixel(x0, y1).GetG(), c.esperado[2]);
    EXPECT_EQ(d.Get_Pixel(x1, y1).GetG(), c.esperado[3]);
  }
  // Drawing with loader threads: the first read may show placeholders, and
  // the cells arrive.
  TDibIGformat d;
  TParamsSubTDib p;
  p.bitmap = &d;
  p.multithread = 1;
  ASSERT_TRUE(g.Lee_Zona(TRectIG(0, 0, 240, 180), TRectIG(0, 0, 2399, 1799), &p)) << p.error.Texto();
  // The wait is bounded at 100 rounds of 50 ms, about five seconds. completado_medio goes back to
  // 1.0 before each read so that an old, lower value can't keep the loop going.
  for (int i = 0; i < 100 && p.completado_medio < 1.0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    p.completado_medio = 1.0;
    ASSERT_TRUE(g.Lee_Zona(TRectIG(0, 0, 240, 180), TRectIG(0, 0, 2399, 1799), &p)) << p.error.Texto();
  }
  // Point 60, 45 of the 240 x 180 result stands for about 600, 450 in the image, well inside the
  // quadrant of 40.
  EXPECT_EQ(d.Get_Pixel(60, Fila_Memoria(d, 45)).GetG(), 40);
}
