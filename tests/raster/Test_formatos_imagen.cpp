// Images by extension: GIF, PNG, JPEG, Sun raster and icon files of other
// programs read as an independent decoder reads them, files written here
// decoded by it, exact bytes where the format fixes them, and damaged files.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Dib_formato.h"
#include "Gif_ig.h"
#include "Icono_ig.h"
#include "Jpeg_png_ig.h"
#include "Ras_ig.h"
#include "Test_util.h"

namespace {

std::string Imagen(const std::string& nombre) { return test::Fixture("imagenes/" + nombre); }

// Turns a row counted from the top of the picture into the row number that Get_Pixel and
// Get_Indice take, which follows memory. A negative signed height means top row first, so y stays;
// otherwise the picture is bottom-up and, with 10 rows, picture row 0 is memory row 9.
int Fila(const TDibIG& d, int y) { return d.Alto_Con_Signo() < 0 ? y : d.Alto() - 1 - y; }

// Every pixel against the other decoder, colour within a tolerance.
void Compara(const TDibIG& d, const QImage& q, int tolerancia = 0) {
  // A failed ASSERT leaves only this helper and the calling test goes on. The null check comes
  // first so that a file the other decoder could not open is reported as such and not as a wrong
  // size.
  ASSERT_FALSE(q.isNull());
  ASSERT_EQ(d.Ancho(), q.width());
  ASSERT_EQ(d.Alto(), q.height());
  // Tested only between rows: a bad row is reported whole, and the comparison stops before the
  // next row once 5 or more pixels have differed.
  int fallos = 0;
  for (int y = 0; y < q.height() && fallos < 5; ++y)
    for (int x = 0; x < q.width(); ++x) {
      QRgb e = q.pixel(x, y);
      // The other decoder shows transparent palette and grey pixels as
      // transparent black; here they keep their colour and index.
      if (d.Bits_Por_Pixel() <= 8 && qAlpha(e) == 0) continue;
      // Only red, green and blue are compared; tests that care about alpha check it themselves.
      TColorIG c = d.Get_Pixel(x, Fila(d, y));
      if (std::abs(c.GetR() - qRed(e)) > tolerancia || std::abs(c.GetG() - qGreen(e)) > tolerancia ||
          std::abs(c.GetB() - qBlue(e)) > tolerancia) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << c.GetR() << " " << c.GetG() << " " << c.GetB()
                      << " against " << qRed(e) << " " << qGreen(e) << " " << qBlue(e);
        ++fallos;
      }
    }
}

QImage QI(const std::string& ruta) { return QImage(QString::fromStdString(ruta)); }

// A binary PPM as netpbm writes it.
QImage Lee_PPM(const std::string& ruta) {
  // %n stores how many characters the header took and is not counted in the result, so three
  // matches mean success. For "P6", "4 2" and "255" on a line each, n is 10, and the extra 1 skips
  // the single separator before the first sample at byte 11. The samples are taken as one byte
  // each, whatever m says. A header that does not match gives a null image, which Compara reports.
  std::string s = test::Read_File(ruta);
  int w = 0, h = 0, m = 0, n = 0;
  if (std::sscanf(s.c_str(), "P6 %d %d %d%n", &w, &h, &m, &n) != 3) return QImage();
  QImage q(w, h, QImage::Format_RGB32);
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + n + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3) q.setPixel(x, y, qRgb(p[0], p[1], p[2]));
  return q;
}

// The characters become unsigned here, so bytes from 0x80 up compare equal to literals such as
// 0xE3.
std::vector<uint8_t> Bytes(const std::string& ruta) {
  std::string s = test::Read_File(ruta);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void Escribe(const std::string& ruta, const std::vector<uint8_t>& b) { test::Write_File(ruta, std::string(b.begin(), b.end())); }

}  // namespace

TEST(Gif, FicherosDeOtrosProgramas) {
  struct Caso {
    const char* fichero;
    int bits;
  };
  // The expected depth is the smallest of 1, 4 and 8 bits that holds the colour table: 16 colours
  // still fit in 4 bits, 17 need 8.
  const Caso casos[] = {
      {"gif_2_colores_87a.gif", 1}, {"gif_16_colores.gif", 4}, {"gif_17_colores.gif", 8},
      {"gif_entrelazado.gif", 4},   {"gif_tabla_local.gif", 4}, {"gif_animado.gif", 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    TDibIG d;
    DString error;
    ASSERT_TRUE(Lee_GIF(Imagen(c.fichero).c_str(), d, error)) << error.Texto();
    EXPECT_EQ(d.Bits_Por_Pixel(), c.bits);
    EXPECT_GT(d.Alto_Con_Signo(), 0);  // bottom-up
    Compara(d, QI(Imagen(c.fichero)));  // the first frame of an animation
  }
  // Interlaced: the rows of the picture come in the order 0, 8, 4, 2, 6, 1,
  // 3, 5, 7, 9 and land where they belong (each row has its own colour).
  TDibIG e;
  DString error;
  ASSERT_TRUE(Lee_GIF(Imagen("gif_entrelazado.gif").c_str(), e, error));
  ASSERT_EQ(e.Alto(), 10);
  // The source picture, and not only the other decoder's reading of the GIF, is the reference
  // here, so the row order is checked without relying on another interlace routine.
  QImage q = Lee_PPM(Imagen("gif_entrelazado_fuente.ppm"));
  Compara(e, q);
  // Transparent index 3 of a 16-colour file: a 4-bit image whose entry 3 is white.
  TDibIG t;
  ASSERT_TRUE(Lee_GIF(Imagen("gif_16_transparente3.gif").c_str(), t, error));
  EXPECT_EQ(t.Bits_Por_Pixel(), 4);
  EXPECT_EQ(t.Paleta()[3], 0xFFFFFFu);
  EXPECT_EQ(t.Indice_Transparente, 3);
  TDibIG sin;
  // The counterpart without transparency: entry 3 is not white here, so white is not simply what
  // the reader puts there in every 16-colour file.
  ASSERT_TRUE(Lee_GIF(Imagen("gif_16_colores.gif").c_str(), sin, error));
  EXPECT_NE(sin.Paleta()[3], 0xFFFFFFu);
}

TEST(Gif, ErroresYFicherosDanados) {
  test::Temp_Dir dir;
  TDibIG d;
  DString error;
  std::string no = dir.File("no.gif");
  EXPECT_FALSE(Lee_GIF(no.c_str(), d, error));
  EXPECT_EQ(std::string(error.Texto()), "Error opening gif:" + no);
  std::string bmp = Imagen("im_24_netpbm.bmp");
  EXPECT_FALSE(Lee_GIF(bmp.c_str(), d, error));
  EXPECT_EQ(std::string(error.Texto()), "Error 2 opening gif" + bmp);
  // A descriptor of 0 x 0 pixels cannot be made.
  std::vector<uint8_t> b = Bytes(Imagen("gif_16_colores.gif"));
  std::vector<uint8_t> cero = b;
  // Offset of the image descriptor: 13 bytes of signature and screen descriptor, 16 colours of 3
  // bytes, and 8 bytes of control extension, 69 in all. The ASSERT on 0x2C, the descriptor's mark,
  // guards this sum against a change of the sample file.
  size_t desc = 13 + 48 + 8;
  ASSERT_EQ(cero[desc], 0x2C);
  // After the mark come two bytes each for left and top, so width is at +5 and +6 and height at +7
  // and +8.
  cero[desc + 5] = cero[desc + 6] = cero[desc + 7] = cero[desc + 8] = 0;
  std::string ruta = dir.File("cero.gif");
  Escribe(ruta, cero);
  EXPECT_FALSE(Lee_GIF(ruta.c_str(), d, error));
  EXPECT_EQ(std::string(error.Texto()), "Error 3 opening gif" + ruta);
  // Cut anywhere, or with a garbled code stream: never past the data.
  for (size_t n = 0; n < b.size(); ++n) {
    // Whether a cut file reads is left open, since enough may remain for a picture; the loop only
    // demands that each length from 0 to one byte short of the whole returns normally.
    Escribe(ruta, std::vector<uint8_t>(b.begin(), b.begin() + long(n)));
    TDibIG t;
    Lee_GIF(ruta.c_str(), t, error);
  }
  // 797 bytes that declare 65000 x 65000 pixels: refused before any memory
  // is reserved; the same picture declared at a size its codes can reach reads.
  {
    // 0xE8 0xFD is 65000, low byte first. The screen takes 13 bytes, the table 6 and the
    // descriptor 10, so the code data begin at byte 29 with the minimum code size, 2.
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 0xE8, 0xFD, 0xE8, 0xFD, 0x80, 0, 0,  // 2 colours
                              0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C, 0, 0, 0, 0, 0xE8, 0xFD, 0xE8, 0xFD, 0, 2};
    // Fills the file with whole sub-blocks of 255 zero bytes while one still fits before the last
    // two bytes: the size goes from 30 to 286 and then 542, where another 256 would pass 795.
    while (g.size() + 256 < 797 - 2) {
      g.push_back(255);
      g.insert(g.end(), 255, 0x00);
    }
    // The last sub-block takes what is left, less its own length byte: 797 - 2 - 542 - 1 = 252.
    // The next line then adds 252 zeros to reach 795, and the empty sub-block and the trailer
    // complete 797.
    g.push_back(uint8_t(797 - 2 - g.size() - 1));
    g.insert(g.end(), 797 - 2 - g.size(), 0x00);
    g.push_back(0);
    g.push_back(0x3B);
    ASSERT_EQ(g.size(), 797u);
    const std::string enorme = dir.File("enorme.gif");
    Escribe(enorme, g);
    TDibIG e;
    EXPECT_FALSE(Lee_GIF(enorme.c_str(), e, error));
    EXPECT_EQ(std::string(error.Texto()), "Error 4 opening gif, the picture is larger than its data: " + enorme);
    EXPECT_TRUE(e.Vacio());
    // 768 bytes after the descriptor: at most 768 * 4 * 4096 pixels.
    const int datos = 797 - 29;
    // The two sides of the limit: 3072 x 4096 is exactly 768 * 4 * 4096 pixels and is read, one
    // column more is refused. The zero codes stand for one pixel each and cannot fill such a
    // picture, so the accepted case also shows that codes which run out early are no error.
    for (const auto& [ancho, alto, lee] : {std::tuple{datos * 4, 4096, true}, std::tuple{datos * 4 + 1, 4096, false}}) {
      SCOPED_TRACE(ancho);
      std::vector<uint8_t> h = g;
      // The descriptor starts at byte 19 here, after a table of only two colours, so its width and
      // height lie at 24 to 27.
      h[24] = uint8_t(ancho & 0xFF);
      h[25] = uint8_t(ancho >> 8);
      h[26] = uint8_t(alto & 0xFF);
      h[27] = uint8_t(alto >> 8);
      Escribe(enorme, h);
      TDibIG x;
      EXPECT_EQ(Lee_GIF(enorme.c_str(), x, error), lee) << error.Texto();
    }
  }
  // A picture of one colour compresses far, and is read whole.
  {
    // Guards the size limit from the other side: six million equal pixels make a very small file,
    // which must not be mistaken for one that declares more than its data can hold.
    TDibIG liso;
    ASSERT_TRUE(liso.Crea(3000, 2000, 1, 2, nullptr));
    std::memset(liso.Bits(), 0, size_t(liso.Tamano_Bits()));
    const std::string ruta_liso = dir.File("liso.gif");
    ASSERT_TRUE(Graba_GIF(ruta_liso.c_str(), liso));
    TDibIG leido;
    ASSERT_TRUE(Lee_GIF(ruta_liso.c_str(), leido, error)) << error.Texto();
    EXPECT_EQ(leido.Ancho(), 3000);
    EXPECT_EQ(leido.Alto(), 2000);
  }
  std::vector<uint8_t> roto = Bytes(Imagen("gif_17_colores.gif"));
  // 17 colours take a table of 32 entries, 96 bytes. With the control extension, the descriptor
  // and the minimum code size before it, the first sub-block length is at byte 128; from there
  // every third byte is changed, lengths and codes alike. The headers stay whole, which is why the
  // read must still succeed with 8 bits.
  for (size_t i = 13 + 96 + 8 + 11; i < roto.size(); i += 3) roto[i] ^= 0x5A;
  Escribe(ruta, roto);
  TDibIG t;
  EXPECT_TRUE(Lee_GIF(ruta.c_str(), t, error));
  EXPECT_EQ(t.Bits_Por_Pixel(), 8);
}

TEST(Gif, EscrituraByteAByteYLeidaPorOtroDecodificador) {
  test::Temp_Dir dir;
  // A 4 x 1 1-bit image of zeros, worked out by hand: clear (4), 0, 6, 0 in 3
  // bits, then the end code (5) in 4 bits, least significant bit first:
  // 0x84 0x51 in one sub-block.
  TDibIG d;
  ASSERT_TRUE(d.Crea(4, 1, 1));
  std::string ruta = dir.File("a.gif");
  ASSERT_TRUE(Graba_GIF(ruta.c_str(), d));
  // Code 6 is the first free table entry, two zeros, so 0, 6, 0 cover the four pixels. It
  // straddles the two bytes: its low bits end 0x84 and its top bit starts 0x51. The control block
  // is written even without a transparent index, with flag 0 and index 0xFF.
  const std::vector<uint8_t> esperado = {'G', 'I', 'F', '8', '7', 'a', 4, 0, 1, 0, 0x80, 0, 0,
                                         0, 0, 0, 0xFF, 0xFF, 0xFF,                            // table
                                         0x21, 0xF9, 4, 0, 0, 0, 0xFF, 0,                      // control
                                         0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0,                      // descriptor
                                         2, 2, 0x84, 0x51, 0, 0x3B};
  EXPECT_EQ(Bytes(ruta), esperado);

  // A 4-bit image: packed byte 0xE3, code size 4; transparent index 5.
  TDibIG c;
  ASSERT_TRUE(c.Crea(7, 5, 4));
  for (int i = 0; i < 16; ++i) c.Pon_Color_Paleta(i, TColorIG::TColorIG_RGB(uint8_t(i * 16), uint8_t(255 - i * 8), 40));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) c.Pon_Indice(x, y, (x * 3 + y) % 16);
  c.Indice_Transparente = 5;
  ASSERT_TRUE(Graba_GIF(ruta.c_str(), c));
  std::vector<uint8_t> b = Bytes(ruta);
  // The top bit announces a global table and the low three bits, 3, give it 2^(3+1) = 16 entries;
  // the 48 in the next offset follows from this.
  EXPECT_EQ(b[10], 0xE3);
  const size_t gce = 13 + 48;
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(gce), b.begin() + long(gce) + 8),
            (std::vector<uint8_t>{0x21, 0xF9, 4, 1, 0, 0, 5, 0}));
  EXPECT_EQ(b[gce + 8 + 10], 4);  // minimum code size
  Compara(c, QI(ruta));
  TDibIG r;
  DString error;
  ASSERT_TRUE(Lee_GIF(ruta.c_str(), r, error));
  // Indices are compared one by one because Compara skips transparent pixels and would not notice
  // a change in those of index 5. Both images are bottom-up, so the same row numbers match.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(r.Get_Indice(x, y), c.Get_Indice(x, y));

  // A top-down image is written top row first; a short table is padded with
  // black to what the screen descriptor declares.
  TDibIG a;
  const uint32_t dos[2] = {0x0000FF, 0x00FF00};
  // The negative height makes memory row 0 the top row, so the row of index 1 set below must come
  // out green at the top of the decoded file, with index 0, blue, at the bottom.
  ASSERT_TRUE(a.Crea_Con_Paleta(9, -6, 8, 2, dos, true));
  for (int x = 0; x < 9; ++x) a.Pon_Indice(x, 0, 1);  // the top row
  ASSERT_TRUE(Graba_GIF(ruta.c_str(), a));
  b = Bytes(ruta);
  EXPECT_EQ(b.size() > 13 + 768u, true);
  // First byte of entry 2, the first one past the two colours given.
  EXPECT_EQ(b[13 + 3 * 2], 0);
  QImage q = QI(ruta);
  ASSERT_FALSE(q.isNull());
  EXPECT_EQ(q.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(q.pixel(0, 5) & 0xFFFFFF, 0x0000FFu);
  // A larger 8-bit picture through code-size growth and table resets.
  TDibIG g;
  ASSERT_TRUE(g.Crea(300, 200, 8));
  for (int i = 0; i < 256; ++i) g.Pon_Color_Paleta(i, TColorIG::TColorIG_RGB(uint8_t(i), uint8_t(i * 7), uint8_t(i * 13)));
  // A fixed seed gives the same picture on every run. The slow gradient offers strings that
  // repeat, and the noise of 0 to 2 added to it keeps new ones coming, so the code table fills.
  // The unsigned product wraps around by definition.
  uint32_t s = 12345;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      s = s * 1103515245u + 12345u;
      g.Pon_Indice(x, y, (x / 7 + y / 5 + int((s >> 16) % 3)) & 0xFF);
    }
  ASSERT_TRUE(Graba_GIF(ruta.c_str(), g));
  Compara(g, QI(ruta));
  ASSERT_TRUE(Lee_GIF(ruta.c_str(), r, error));
  // Compares the raw bits, indices and row order together; both images are bottom-up.
  EXPECT_EQ(std::memcmp(r.Bits(), g.Bits(), size_t(g.Tamano_Bits())), 0);
  TDibIG v;
  ASSERT_TRUE(v.Crea(3, 3, 24));
  // GIF holds indices into a table, so a 24-bit image is refused rather than reduced.
  EXPECT_FALSE(Graba_GIF(ruta.c_str(), v));
}

TEST(PngJpeg, FicherosDeOtrosProgramas) {
  struct Caso {
    const char* fichero;
    int bits, tolerancia;
  };
  // Grey and palette files give 8 bits whatever their own depth, and 16-bit samples are reduced to
  // 8. Alpha gives 32 bits, and so does a transparent colour in an RGB file; in a grey or palette
  // file it becomes an index instead. JPEG gets a tolerance of 2 because decoders round
  // differently.
  const Caso casos[] = {
      {"png_gris_1.png", 8, 0},     {"png_gris_2.png", 8, 0},     {"png_gris_8.png", 8, 0},
      {"png_gris_16.png", 8, 0},    {"png_paleta_4.png", 8, 0},   {"png_paleta_8.png", 8, 0},
      {"png_rgb_8.png", 24, 0},     {"png_rgb_16.png", 24, 0},    {"png_rgba_8.png", 32, 0},
      {"png_rgba_16.png", 32, 0},   {"png_gris_alfa.png", 32, 0}, {"png_paleta_trns.png", 8, 0},
      {"png_rgb_trns.png", 32, 0},  {"png_gris_trns.png", 8, 0},  {"png_entrelazado.png", 24, 0},
      {"jpg_color.jpg", 24, 2},     {"jpg_progresivo.jpg", 24, 2}, {"jpg_gris.jpg", 8, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    TDibIGformat d;
    DString error;
    ASSERT_TRUE(d.Lee(Imagen(c.fichero).c_str(), error)) << error.Texto();
    EXPECT_EQ(d.Bits_Por_Pixel(), c.bits);
    // These readers give the top row first, unlike the GIF reader.
    EXPECT_LT(d.Alto_Con_Signo(), 0);
    QImage q = QI(Imagen(c.fichero));
    Compara(d, q, c.tolerancia);
    if (c.bits == 32) {
      // Compara ignores alpha, so it is checked here. The rows are top-down, so y serves directly
      // as the memory row, and alpha is the fourth byte of each pixel.
      for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
          ASSERT_EQ(d.Bits()[int64_t(y) * d.Bytes_Fila() + 4 * x + 3], qAlpha(q.pixel(x, y))) << x << "," << y;
    }
    if (c.bits == 8 && std::string(c.fichero).find("gris") != std::string::npos) {
      EXPECT_TRUE(d.Es_Gris());
    }
  }
  TDibIG p;
  DString error;
  ASSERT_TRUE(Lee_PNG(Imagen("png_paleta_trns.png").c_str(), p, error));
  EXPECT_EQ(p.Indice_Transparente, 2);
  // The same image object is read into again, so the second file's index has to replace the 2 left
  // by the first. For a grey file the index is the grey level.
  ASSERT_TRUE(Lee_PNG(Imagen("png_gris_trns.png").c_str(), p, error));
  EXPECT_EQ(p.Indice_Transparente, 50);
}

TEST(PngJpeg, EscrituraLeidaPorOtroDecodificador) {
  test::Temp_Dir dir;
  DString error;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    TDibIG d;
    // The 8-bit case is made top-down and the others bottom-up, so both row orders pass through
    // the writers.
    ASSERT_TRUE(d.Crea(23, bits == 8 ? -9 : 9, bits));
    if (bits <= 8)
      for (int i = 0; i < (1 << bits); ++i) d.Pon_Color_Paleta(i, TColorIG::TColorIG_RGB(uint8_t(i * 7), uint8_t(i), 99));
    // What the file should hold is later taken from d itself and not from these formulas, so
    // colours that the lower depths cannot represent do not matter.
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 23; ++x)
        d.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t(x * 11), uint8_t(y * 28), uint8_t(x * y)));
    // Alpha is set after the pixels so that Pon_Pixel cannot overwrite it. The remainder by 251
    // varies it from pixel to pixel.
    if (bits == 32)
      for (int64_t i = 3; i < d.Tamano_Bits(); i += 4) d.Bits()[i] = uint8_t(i % 251);
    std::string png = dir.File("p.png");
    ASSERT_TRUE(Graba_PNG(png.c_str(), d, error)) << error.Texto();
    Compara(d, QI(png));
    TDibIG r;
    ASSERT_TRUE(Lee_PNG(png.c_str(), r, error));
    Compara(r, QI(png));
    if (bits == 32) {
      // The image is bottom-up with 9 rows, so picture row 8 is memory row 0. Its second pixel has
      // alpha at byte 7, set above to 7 % 251 = 7.
      EXPECT_EQ(qAlpha(QI(png).pixel(1, 8)), d.Bits()[4 * 1 + 3]);
    }
    std::string jpg = dir.File("p.jpg");
    ASSERT_TRUE(Graba_JPEG(jpg.c_str(), d, error)) << error.Texto();
    QImage qj = QI(jpg);
    ASSERT_FALSE(qj.isNull());
    TDibIG rj;
    ASSERT_TRUE(Lee_JPEG(jpg.c_str(), rj, error));
    // JPEG loses detail, so the two decoders are compared with each other and not with the source
    // image.
    Compara(rj, qj, 2);
  }
  // A grey 8-bit image stays grey in JPEG.
  TDibIG g;
  ASSERT_TRUE(g.Crea_Con_Paleta(16, 16, 8, 256, nullptr, true));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) g.Pon_Indice(x, y, x * 16);
  std::string jpg = dir.File("g.jpg");
  ASSERT_TRUE(Graba_JPEG(jpg.c_str(), g, error));
  EXPECT_TRUE(QI(jpg).isGrayscale());
}

TEST(PngJpeg, FicherosDanados) {
  test::Temp_Dir dir;
  for (const char* f : {"png_rgba_8.png", "png_paleta_4.png", "jpg_color.jpg", "jpg_progresivo.jpg"}) {
    SCOPED_TRACE(f);
    std::vector<uint8_t> b = Bytes(Imagen(f));
    std::string ruta = dir.File(std::string("x") + (std::strstr(f, ".png") ? ".png" : ".jpg"));
    for (size_t n = 0; n < b.size(); n += 7) {
      Escribe(ruta, std::vector<uint8_t>(b.begin(), b.begin() + long(n)));
      TDibIGformat d;
      DString error;
      // A cut file may still give a picture, above all a JPEG. What is required is that a failed
      // read leaves a message and an empty image.
      if (!d.Lee(ruta.c_str(), error)) {
        EXPECT_FALSE(error.Es_Vacia());
        EXPECT_TRUE(d.Vacio());
      }
    }
  }
  TDibIG d;
  DString error;
  // The readers go by content: each is given a sound file of the other format and must refuse it.
  EXPECT_FALSE(Lee_PNG(Imagen("jpg_color.jpg").c_str(), d, error));
  EXPECT_FALSE(Lee_JPEG(Imagen("png_rgb_8.png").c_str(), d, error));
}

TEST(Ras, FicherosDeNetpbm) {
  struct Caso {
    const char* fichero;
    int bits;
  };
  const Caso casos[] = {{"ras_1_netpbm", 1}, {"ras_8_netpbm", 8}, {"ras_24_netpbm", 24}, {"ras_32_manual", 32}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    TDibIGformat d;
    DString error;
    ASSERT_TRUE(d.Lee(Imagen(std::string(c.fichero) + ".ras").c_str(), error)) << error.Texto();
    EXPECT_EQ(d.Bits_Por_Pixel(), c.bits);
    EXPECT_LT(d.Alto_Con_Signo(), 0);
    // Pixels as netpbm's own reader gives them.
    Compara(d, Lee_PPM(Imagen(std::string(c.fichero) + ".ppm")));
  }
}

TEST(Ras, CabecerasRechazadas) {
  test::Temp_Dir dir;
  const std::vector<uint8_t> b = Bytes(Imagen("ras_8_netpbm.ras"));
  // Returns a copy of the sound file with one 32-bit header field replaced, high byte first as Sun
  // raster stores it. As b stays untouched, each case differs from a readable file in that field
  // alone.
  auto con = [&](size_t pos, uint32_t v) {
    std::vector<uint8_t> c = b;
    c[pos] = uint8_t(v >> 24);
    c[pos + 1] = uint8_t(v >> 16);
    c[pos + 2] = uint8_t(v >> 8);
    c[pos + 3] = uint8_t(v);
    return c;
  };
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // A map of 771 bytes is 257 colours of 3 bytes, one more than 8 bits can address. The last case
  // keeps the header right and drops one byte of the file, which has its own message, apart from a
  // length that disagrees with the size.
  const Caso casos[] = {
      {"type 2", con(20, 2), "Error reading RAS: Wrong Type"},
      {"magic", con(0, 0x12345678), "Error reading RAS: Wrong Magic number"},
      {"depth 4", con(12, 4), "Error reading RAS: Wrong depth"},
      {"map of 257 entries", con(28, 771), "Error reading RAS: Wrong colour map"},
      {"length shorter than the rows", con(16, 241), "Error reading RAS: Wrong length"},
      {"rows past the end", con(8, 5000), "Error reading RAS: Wrong length"},
      {"width 0", con(4, 0), "Error reading RAS: Wrong size"},
      {"cut", std::vector<uint8_t>(b.begin(), b.end() - 1), "Error reading RAS: File too short"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string ruta = dir.File("x.ras");
    Escribe(ruta, c.bytes);
    TDibIG d;
    DString error;
    EXPECT_FALSE(Lee_RAS(ruta.c_str(), d, error));
    EXPECT_STREQ(error.Texto(), c.error);
    EXPECT_TRUE(d.Vacio());
  }
  TDibIGformat d;
  DString error;
  // Run-length files carry type 2, so a genuine one meets the same refusal as the altered header
  // above.
  EXPECT_FALSE(d.Lee(Imagen("ras_8_rle_netpbm.ras").c_str(), error));
  EXPECT_STREQ(error.Texto(), "Error reading RAS: Wrong Type");
}

TEST(Icono, EntradasDIBYPNG) {
  // Several entries: the first is taken. 8 bits, entry 255 white and
  // transparent, the rest as the source picture.
  TDibIGformat d;
  DString error;
  ASSERT_TRUE(d.Lee(Imagen("ico_dib_varias.ico").c_str(), error)) << error.Texto();
  EXPECT_EQ(d.Bits_Por_Pixel(), 8);
  EXPECT_EQ(d.Indice_Transparente, 255);
  EXPECT_EQ(d.Paleta()[255], 0xFFFFFFu);
  QImage fuente = Lee_PPM(Imagen("ico_dib_varias.ppm"));
  ASSERT_EQ(d.Ancho(), 16);
  ASSERT_EQ(d.Alto(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int i = d.Get_Indice(x, Fila(d, y));
      // In the sample, the pixels whose x + y is a multiple of 5 are the transparent ones. They
      // are told by index, since white alone could also be a colour of the picture.
      if ((x + y) % 5 == 0) {
        ASSERT_EQ(i, 255) << x << "," << y;
      } else {
        QRgb e = fuente.pixel(x, y);
        ASSERT_EQ(d.Get_Pixel(x, Fila(d, y)), TColorIG::TColorIG_RGB(uint8_t(qRed(e)), uint8_t(qGreen(e)), uint8_t(qBlue(e))));
      }
    }
  // A PNG entry: transparent where the alpha is 0.
  TIconIG icono;
  ASSERT_TRUE(icono.Lee(Imagen("ico_png.ico").c_str()));
  ASSERT_TRUE(icono.Extrae_Bitmaps());
  // A reference into the icon's own mask, so icono has to outlive it.
  const TDibIG& m = *icono.Mascara();
  EXPECT_GT(m.Alto_Con_Signo(), 0);
  EXPECT_EQ(m.Get_Indice(0, 15), 1);   // top-left corner of the picture
  EXPECT_EQ(m.Get_Indice(5, 15), 0);
  EXPECT_EQ(icono.Color()->Get_Pixel(0, 15), TColorIG::Negro());
  // Memory row 10 of 16 is picture row 5, as the mask is bottom-up with its top at row 15.
  EXPECT_EQ(icono.Color()->Get_Pixel(5, 10), TColorIG::TColorIG_RGB(80, 80, 128));
}

TEST(Icono, DirectoriosDanados) {
  test::Temp_Dir dir;
  const std::vector<uint8_t> b = Bytes(Imagen("ico_dib_varias.ico"));
  std::string ruta = dir.File("x.ico");
  // Runs both ways to an icon, the class itself and the reader by extension. Results are ignored,
  // because damaged bytes may still hold a usable entry; only a normal return is asked for.
  // Bitmaps are extracted only after a successful read.
  auto prueba = [&](const std::vector<uint8_t>& bytes) {
    Escribe(ruta, bytes);
    TIconIG i;
    if (i.Lee(ruta.c_str())) i.Extrae_Bitmaps();
    TDibIGformat d;
    DString error;
    d.Lee(ruta.c_str(), error);
  };
  for (size_t n = 0; n < b.size(); n += 13) prueba(std::vector<uint8_t>(b.begin(), b.begin() + long(n)));
  // Entry fields pointing anywhere.
  for (uint32_t v : {0u, 7u, 0x7FFFFFFFu, 0xFFFFFFFFu, uint32_t(b.size())})
    for (size_t pos : {size_t(4), size_t(14), size_t(18), size_t(22 + 4), size_t(22 + 8), size_t(22 + 14)}) {
      std::vector<uint8_t> c = b;
      // The number of entries, at byte 4, has two bytes, so only two are replaced there. The first
      // entry occupies bytes 6 to 21, with the size of its data at 14 and their offset at 18. The
      // value b.size() as an offset points just past the last byte.
      std::memcpy(c.data() + pos, &v, pos == 4 ? 2 : 4);
      prueba(c);
    }
  TDibIGformat d;
  DString error;
  EXPECT_FALSE(d.Lee(dir.File("no.ico").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "Error loading " + dir.File("no.ico"));
}

TEST(DibIGformat, PorExtension) {
  test::Temp_Dir dir;
  TDibIGformat d;
  DString error;
  // HTTP:// in capitals is a file name.
  EXPECT_FALSE(d.Lee("HTTP://example.com/x.bmp", error));
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(std::string(error.Texto()).rfind("Error: File not found: ", 0), 0u);
  EXPECT_FALSE(d.Lee(dir.File("x.tif").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "Unknown bitmap file extension: " + dir.File("x.tif"));
  // Case does not matter.
  ASSERT_TRUE(d.Lee(Imagen("gif_16_colores.gif").c_str(), error));
  int w, h, b;
  EXPECT_TRUE(TDibIGformat::Lee_Info(Imagen("im_8_netpbm.bmp").c_str(), w, h, b));
  EXPECT_EQ(w, 21);
  // The size can be asked without reading the picture for a BMP, but not for a GIF.
  EXPECT_FALSE(TDibIGformat::Lee_Info(Imagen("gif_16_colores.gif").c_str(), w, h, b));

  // Saving: 32 bits become 24; TIF is not known; MPR writes nothing.
  TDibIGformat a;
  ASSERT_TRUE(a.Crea(5, 5, 32));
  std::string bmp = dir.File("A.BMP");
  ASSERT_TRUE(a.Graba(bmp.c_str(), error));
  // Saving converts the image in memory as well, not just the bytes written, so the caller is left
  // with 24 bits.
  EXPECT_EQ(a.Bits_Por_Pixel(), 24);
  EXPECT_FALSE(a.Graba(dir.File("sub/x.tif").c_str(), error));
  // The message carries the name without its folder. The folder "sub" does not exist, yet the
  // extension is what gets reported.
  EXPECT_STREQ(error.Texto(), "Error saving image: Extension not recognized: x.tif");
  EXPECT_FALSE(a.Graba(dir.File("x.mpr").c_str(), error));
  EXPECT_TRUE(test::Read_File(dir.File("x.mpr")).empty());
  // Every format written opens by name again and in the other decoder.
  TDibIGformat o;
  ASSERT_TRUE(o.Lee(Imagen("im_8_netpbm.bmp").c_str(), error));
  for (const char* ext : {"bmp", "gif", "png", "jpg"}) {
    SCOPED_TRACE(ext);
    std::string r = dir.File(std::string("o.") + ext);
    ASSERT_TRUE(o.Graba(r.c_str(), error)) << error.Texto();
    TDibIGformat back;
    ASSERT_TRUE(back.Lee(r.c_str(), error)) << error.Texto();
    // The three lossless formats must give back the original bitmap, whose 8 bits fit even GIF.
    // JPEG can only be held against another decoding of the same file.
    if (std::string(ext) == "jpg")
      Compara(back, QI(r), 2);
    else
      Compara(back, QI(Imagen("im_8_netpbm.bmp")));
  }
}

TEST(DibIGformat, EscrituraEnFranjas) {
  test::Temp_Dir dir;
  DString error;
  TDibIGformat f;
  TResultadosFormato res;
  // An arbitrary value, so that the 1 expected below can only come from Crea_Formato.
  res.orden_filas = 7;
  int bits = 24;
  std::string jpg = dir.File("s.jpg");
  ASSERT_TRUE(f.Crea_Formato(jpg.c_str(), 20, -10, bits, 0, nullptr, res, error));
  EXPECT_EQ(f.Alto_Con_Signo(), 10);  // bottom-up in memory
  EXPECT_EQ(res.georreferencia, 0);
  EXPECT_EQ(res.bloque_columnas, -1);
  EXPECT_EQ(res.bloque_filas, -1);
  EXPECT_EQ(res.orden_filas, 1);
  // A stripe of another depth is converted; a stripe of another size refused.
  TDibIG franja;
  ASSERT_TRUE(franja.Crea(20, 10, 32));
  franja.Rellena_Color(TColorIG::TColorIG_RGB(200, 10, 10));
  // The stripe covers the whole picture of 20 x 10, so this one call supplies all its rows.
  ASSERT_TRUE(f.Graba_Franja(franja, error));
  TDibIG otra;
  ASSERT_TRUE(otra.Crea(20, 9, 24));
  EXPECT_FALSE(f.Graba_Franja(otra, error));
  EXPECT_STREQ(error.Texto(), "Error in stripe size");
  // Cancelled: "STOP" and nothing written.
  EXPECT_FALSE(f.Cierra_Formato(true, error));
  EXPECT_STREQ(error.Texto(), "STOP");
  EXPECT_TRUE(test::Read_File(jpg).empty());
  // Cancelling keeps the picture in memory: the same object can be closed again and then writes
  // the file. The colour found there also shows that the refused stripe changed nothing.
  ASSERT_TRUE(f.Cierra_Formato(false, error));
  QImage q = QI(jpg);
  ASSERT_FALSE(q.isNull());
  // The margin of 3 allows for JPEG loss.
  EXPECT_NEAR(qRed(q.pixel(10, 5)), 200, 3);
  TDibIGformat g;
  EXPECT_FALSE(g.Crea_Formato(dir.File("s.tif").c_str(), 5, 5, bits, 0, nullptr, res, error));
  EXPECT_STREQ(error.Texto(), "Unknown extension");
}
