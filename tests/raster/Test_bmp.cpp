// BMP files: fixtures written by other programs read pixel for pixel as an
// independent decoder (QImage) reads them, files written here read back and
// decoded by it, exact bytes, and damaged files refused safely.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Bmp_ig.h"
#include "Dib_ig.h"
#include "Fichero_qor.h"
#include "Monitor_proc.h"
#include "Test_util.h"

namespace {

std::string Imagen(const std::string& nombre) { return test::Fixture("imagenes/" + nombre); }

// Every pixel of the image against QImage's reading (colour only).
void Compara_Con_QImage(const TDibIG& d, const QImage& q) {
  ASSERT_FALSE(q.isNull());
  ASSERT_EQ(d.Ancho(), q.width());
  ASSERT_EQ(d.Alto(), q.height());
  int distintos = 0;
  for (int y = 0; y < q.height() && distintos < 5; ++y)
    for (int x = 0; x < q.width(); ++x) {
      QRgb e = q.pixel(x, y);
      TColorIG c = d.Get_Pixel(x, d.Alto_Con_Signo() < 0 ? y : d.Alto() - 1 - y);
      if (c.GetR() != qRed(e) || c.GetG() != qGreen(e) || c.GetB() != qBlue(e)) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << c.GetR() << " " << c.GetG() << " " << c.GetB()
                      << " against " << qRed(e) << " " << qGreen(e) << " " << qBlue(e);
        ++distintos;
      }
    }
}

void Escribe(const std::string& ruta, const std::vector<uint8_t>& b) {
  test::Write_File(ruta, std::string(b.begin(), b.end()));
}

std::vector<uint8_t> Bytes(const std::string& ruta) {
  std::string s = test::Read_File(ruta);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void Pon32(std::vector<uint8_t>& b, size_t pos, uint32_t v) { std::memcpy(b.data() + pos, &v, 4); }
void Pon16(std::vector<uint8_t>& b, size_t pos, uint16_t v) { std::memcpy(b.data() + pos, &v, 2); }

}  // namespace

TEST(Bmp, FicherosDeOtrosProgramasComoLosLeeOtroDecodificador) {
  struct Caso {
    const char* fichero;
    int bits, colores, alto_con_signo;
  };
  const Caso casos[] = {
      {"im_1_netpbm.bmp", 1, 2, 7},
      {"im_4_netpbm.bmp", 4, 16, 7},          // colours used 0: the implied count
      {"im_4_usados_magick.bmp", 4, 16, 7},   // colours used given
      {"im_8_netpbm.bmp", 8, 256, 11},
      {"im_8_usados_magick.bmp", 8, 256, 11},
      {"im_8_os2_netpbm.bmp", 8, 256, 11},    // 12-byte core header, 3-byte entries
      {"im_8_rle_magick.bmp", 8, 256, 11},    // RLE8, absolute runs
      {"im_8_rle_tramos_magick.bmp", 8, 256, 6},
      {"im_16_555_magick.bmp", 16, 0, 7},     // version 5 header, bit fields
      {"im_16_565_magick.bmp", 16, 0, 7},
      {"im_24_netpbm.bmp", 24, 0, 7},
      {"im_24_magick.bmp", 24, 0, 7},
      {"im_24_hueco.bmp", 24, 0, 7},          // ten bytes between the table and the bits
      {"im_24_arriba_abajo.bmp", 24, 0, -7},  // top-down rows
      {"im_32_alfa_magick.bmp", 32, 0, 7},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    TDibIG d;
    DString error;
    ASSERT_TRUE(Lee_BMP(d, Imagen(c.fichero).c_str(), error)) << error.Texto();
    EXPECT_EQ(d.Bits_Por_Pixel(), c.bits);
    EXPECT_EQ(d.Num_Colores(), c.colores);
    EXPECT_EQ(d.Alto_Con_Signo(), c.alto_con_signo);
    EXPECT_EQ(d.Compresion() == BI_RLE8, false);  // never compressed in memory
    EXPECT_EQ(int64_t(d.Cabecera()->tamano_imagen), d.Tamano_Bits());
    Compara_Con_QImage(d, QImage(QString::fromStdString(Imagen(c.fichero))));
    int w = 0, h = 0, b = 0;
    ASSERT_TRUE(Lee_Info_BMP(Imagen(c.fichero).c_str(), w, h, b));
    EXPECT_EQ(w, d.Ancho());
    EXPECT_EQ(h, d.Alto_Con_Signo());
    EXPECT_EQ(b, c.bits);
  }
  // The core header's entries were widened with a fourth byte 0.
  TDibIG os2, win;
  DString error;
  ASSERT_TRUE(Lee_BMP(os2, Imagen("im_8_os2_netpbm.bmp").c_str(), error));
  ASSERT_TRUE(Lee_BMP(win, Imagen("im_8_netpbm.bmp").c_str(), error));
  EXPECT_EQ(std::memcmp(os2.Paleta(), win.Paleta(), 1024), 0);
  EXPECT_EQ(std::memcmp(os2.Bits(), win.Bits(), size_t(win.Tamano_Bits())), 0);
  // The 32-bit file keeps its alpha in the fourth byte.
  TDibIG a;
  ASSERT_TRUE(Lee_BMP(a, Imagen("im_32_alfa_magick.bmp").c_str(), error));
  QImage qa(QString::fromStdString(Imagen("im_32_alfa_magick.bmp")));
  EXPECT_EQ(a.Bits()[3 + 4 * 0 + (a.Alto() - 1) * a.Bytes_Fila()], qAlpha(qa.pixel(0, 0)));
}

TEST(Bmp, GrabarYReleerConservaLosBytes) {
  test::Temp_Dir dir;
  // A file of another program written back byte for byte, but for the two
  // counts it left 0 and that are filled in: the size of the pixel data and
  // the colours used. Written again, nothing changes.
  for (const char* f : {"im_24_netpbm.bmp", "im_8_netpbm.bmp", "im_1_netpbm.bmp", "im_24_arriba_abajo.bmp"}) {
    SCOPED_TRACE(f);
    TDibIG d;
    DString error;
    ASSERT_TRUE(Lee_BMP(d, Imagen(f).c_str(), error)) << error.Texto();
    std::string salida = dir.File("copia.bmp");
    ASSERT_TRUE(Graba_BMP(d, salida.c_str()));
    std::vector<uint8_t> esperado = Bytes(Imagen(f));
    Pon32(esperado, 34, uint32_t(d.Tamano_Bits()));
    Pon32(esperado, 46, uint32_t(d.Num_Colores()));
    EXPECT_EQ(Bytes(salida), esperado);
    TDibIG otra;
    ASSERT_TRUE(Lee_BMP(otra, salida.c_str(), error));
    std::string segunda = dir.File("segunda.bmp");
    ASSERT_TRUE(Graba_BMP(otra, segunda.c_str()));
    EXPECT_EQ(Bytes(segunda), esperado);
  }
  // An 8-bit image: width, signed height, table and pixels; bits at 1078.
  TDibIG d;
  ASSERT_TRUE(d.Crea(13, -5, 8));
  for (int i = 0; i < 256; ++i) d.Pon_Color_Paleta(i, TColorIG::TColorIG_RGB(uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) d.Pon_Indice(x, y, x * 19 + y);
  std::string ruta = dir.File("ocho.bmp");
  TMonitorProc mon;
  ASSERT_TRUE(Graba_BMP(d, ruta.c_str(), &mon));
  std::vector<uint8_t> b = Bytes(ruta);
  ASSERT_EQ(b.size(), size_t(1078 + 16 * 5));
  uint32_t desplazamiento;
  std::memcpy(&desplazamiento, b.data() + 10, 4);
  EXPECT_EQ(desplazamiento, 1078u);
  TDibIG r;
  DString error;
  ASSERT_TRUE(Lee_BMP(r, ruta.c_str(), error, &mon));
  EXPECT_EQ(r.Ancho(), 13);
  EXPECT_EQ(r.Alto_Con_Signo(), -5);
  EXPECT_EQ(std::memcmp(r.Paleta(), d.Paleta(), 1024), 0);
  EXPECT_EQ(std::memcmp(r.Bits(), d.Bits(), size_t(d.Tamano_Bits())), 0);
  Compara_Con_QImage(d, QImage(QString::fromStdString(ruta)));

  // Every depth written here opens in the other decoder with the same pixels,
  // rows packed closer than 32 bits in memory included.
  for (int bits : {1, 4, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    TDibIG e;
    ASSERT_TRUE(e.Crea(11, bits == 24 ? -6 : 6, bits));
    if (bits <= 8)
      for (int i = 0; i < (1 << bits); ++i) e.Pon_Color_Paleta(i, TColorIG::TColorIG_RGB(uint8_t(i * 16), 40, 200));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 11; ++x) e.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t(x * 23), uint8_t(y * 40), 200));
    if (bits == 32)
      for (int i = 3; i < e.Tamano_Bits(); i += 4) e.Bits()[i] = 255;
    std::string s = dir.File("e.bmp");
    ASSERT_TRUE(Graba_BMP(e, s.c_str()));
    Compara_Con_QImage(e, QImage(QString::fromStdString(s)));
  }
  std::vector<uint8_t> filas(size_t(5 * 3 * 2));
  for (size_t i = 0; i < filas.size(); ++i) filas[i] = uint8_t(i * 9);
  TDibIG m;
  ASSERT_TRUE(m.Crea_Sobre_Memoria(5, 2, 24, 0, nullptr, filas.data(), 15));
  std::string s = dir.File("m.bmp");
  ASSERT_TRUE(Graba_BMP(m, s.c_str()));
  EXPECT_EQ(Bytes(s).size(), size_t(54 + 16 * 2));
  Compara_Con_QImage(m, QImage(QString::fromStdString(s)));
  EXPECT_FALSE(Graba_BMP(TDibIG(), s.c_str()));
}

TEST(Bmp, UnNuevoLeeGiraYGuarda) {
  // Read any fixture, bring it to 32 bits, rotate it by 30 degrees, save it,
  // and open the result in any viewer.
  test::Temp_Dir dir;
  TDibIG imagen;
  DString error;
  ASSERT_TRUE(Lee_BMP(imagen, Imagen("im_8_rle_tramos_magick.bmp").c_str(), error)) << error.Texto();
  imagen.Convierte_Bits_Pixel(32);
  ASSERT_EQ(imagen.Bits_Por_Pixel(), 32);
  TDibIG girada;
  ASSERT_TRUE(girada.Rota(imagen, 30 * M_PI / 180, TColorIG::Blanco(), true, TColorIG::Blanco(), nullptr));
  std::string ruta = dir.File("girada.bmp");
  ASSERT_TRUE(Graba_BMP(girada, ruta.c_str()));
  QImage q(QString::fromStdString(ruta));
  ASSERT_FALSE(q.isNull());
  EXPECT_EQ(q.width(), int(std::ceil(40 * std::cos(M_PI / 6) + 6 * 0.5 - 1e-9)));
  Compara_Con_QImage(girada, q);
  // The middle of the picture keeps its colour, the corners are the outside.
  QImage fuente(QString::fromStdString(Imagen("im_8_rle_tramos_magick.bmp")));
  EXPECT_EQ(q.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(q.pixel(q.width() / 2, q.height() / 2) & 0xFFFFFF, fuente.pixel(20, 3) & 0xFFFFFF);
}

TEST(Bmp, ErroresConSuTexto) {
  test::Temp_Dir dir;
  const std::vector<uint8_t> base = Bytes(Imagen("im_8_netpbm.bmp"));
  const std::vector<uint8_t> b4 = Bytes(Imagen("im_4_netpbm.bmp"));
  const std::vector<uint8_t> rle = Bytes(Imagen("im_8_rle_magick.bmp"));
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  auto con = [](std::vector<uint8_t> b, auto f) {
    f(b);
    return b;
  };
  const char* e = "Error reading the BMP file.";
  const Caso casos[] = {
      {"planes 2", con(base, [](auto& b) { Pon16(b, 26, 2); }), "Error reading the BMP file.Invalid number of planes in DIB"},
      {"no BM", con(base, [](auto& b) { b[0] = 'X'; }), "Error reading the BMP file. 1"},
      {"header 64", con(base, [](auto& b) { Pon32(b, 14, 64); }), "Error reading the BMP file. 3"},
      {"short header", std::vector<uint8_t>(base.begin(), base.begin() + 30), "Error reading the BMP file. Invalid PM 1.x DIB Header"},
      {"only the file header", std::vector<uint8_t>(base.begin(), base.begin() + 16), "Error reading the BMP file. 2"},
      {"width 0", con(base, [](auto& b) { Pon32(b, 18, 0); }), e},
      {"width negative", con(base, [](auto& b) { Pon32(b, 18, uint32_t(-5)); }), e},
      {"height 0", con(base, [](auto& b) { Pon32(b, 22, 0); }), e},
      {"height -2^31", con(base, [](auto& b) { Pon32(b, 22, 0x80000000u); }), e},
      {"depth 3", con(base, [](auto& b) { Pon16(b, 28, 3); }), e},
      {"depth 64", con(base, [](auto& b) { Pon16(b, 28, 64); }), e},
      {"257 colours", con(base, [](auto& b) { Pon32(b, 46, 257); }), e},
      {"17 colours at 4 bits", con(b4, [](auto& b) { Pon32(b, 46, 17); }), e},
      {"size overflow", con(base, [](auto& b) { Pon32(b, 18, 0x7FFFFFFF); Pon32(b, 22, 0x7FFFFFFF); }), e},
      {"rows past the end", con(base, [](auto& b) { Pon32(b, 22, 5000); }), e},
      {"bits offset past the end", con(base, [](auto& b) { Pon32(b, 10, 100000); }), e},
      {"RLE4", con(b4, [](auto& b) { Pon32(b, 30, 2); }), e},
      {"embedded JPEG", con(base, [](auto& b) { Pon32(b, 30, 4); }), e},
      {"embedded PNG", con(base, [](auto& b) { Pon32(b, 30, 5); }), e},
      {"RLE8 at 24 bits", con(Bytes(Imagen("im_24_netpbm.bmp")), [](auto& b) { Pon32(b, 30, 1); }), e},
      {"bit fields at 8 bits", con(base, [](auto& b) { Pon32(b, 30, 3); }), e},
      {"RLE size past the end", con(rle, [](auto& b) { Pon32(b, 34, 1u << 30); }), e},
      {"truncated table", std::vector<uint8_t>(base.begin(), base.begin() + 600), e},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string ruta = dir.File("mal.bmp");
    Escribe(ruta, c.bytes);
    TDibIG d;
    DString error;
    EXPECT_FALSE(Lee_BMP(d, ruta.c_str(), error));
    EXPECT_TRUE(d.Vacio());
    if (c.error == e)
      EXPECT_EQ(std::string(error.Texto()).rfind(e, 0), 0u) << error.Texto();
    else
      EXPECT_STREQ(error.Texto(), c.error);
  }
  TDibIG d;
  DString error;
  EXPECT_FALSE(Lee_BMP(d, dir.File("no_existe.bmp").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "Error: File not found: " + dir.File("no_existe.bmp"));

  // Cut at every length: refused or read, never past the file.
  for (const std::vector<uint8_t>* f : {&base, &rle}) {
    for (size_t n = 0; n < f->size(); n += (n < 80 ? 1 : 37)) {
      std::string ruta = dir.File("corto.bmp");
      Escribe(ruta, std::vector<uint8_t>(f->begin(), f->begin() + long(n)));
      TDibIG t;
      DString err;
      EXPECT_FALSE(Lee_BMP(t, ruta.c_str(), err)) << n;
    }
  }
  // A cancelled read fails.
  TMonitorProc mon;
  mon.Cancela();
  TDibIG c;
  EXPECT_FALSE(Lee_BMP(c, Imagen("im_8_netpbm.bmp").c_str(), error, &mon));
}

TEST(Bmp, LeeDIBEnMedioDeUnFichero) {
  // A bitmap with its file header inside a larger file, as tiles of the tiled
  // container are stored: the bits offset counts from its own file header.
  test::Temp_Dir dir;
  std::vector<uint8_t> b = Bytes(Imagen("im_24_hueco.bmp"));
  std::vector<uint8_t> todo(100, 0x55);
  todo.insert(todo.end(), b.begin(), b.end());
  std::string ruta = dir.File("contenedor.dat");
  Escribe(ruta, todo);
  TFicheroQOR f;
  ASSERT_TRUE(f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO));
  ASSERT_TRUE(f.Posiciona64(100));
  TDibIG d;
  DString error;
  ASSERT_TRUE(Lee_DIB(d, f, true, error)) << error.Texto();
  Compara_Con_QImage(d, QImage(QString::fromStdString(Imagen("im_24_netpbm.bmp"))));
}
