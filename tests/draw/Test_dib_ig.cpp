// The bitmap class: memory, pixel access, palette, stripes, conversions,
// copies, rotation, masks, alpha and its drawing through the context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Dib_ig.h"
#include "Idc_prueba.h"
#include "Monitor_proc.h"

namespace {

TColorIG Rgb(int r, int g, int b) { return TColorIG::TColorIG_RGB(uint8_t(r), uint8_t(g), uint8_t(b)); }
uint32_t Entrada(int r, int g, int b) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16; }

// A colour that differs in every pixel of a small picture.
TColorIG Patron(int x, int y) { return Rgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 73) & 0xFF, (x * 101 + y * 7) & 0xFF); }

void Pinta_Patron(TDibIG& d) {
  for (int y = 0; y < d.Alto(); ++y)
    for (int x = 0; x < d.Ancho(); ++x) d.Pon_Pixel(x, y, Patron(x, y));
}

// Row y of the picture counted from the top, whichever way it is stored.
int Fila_Memoria(const TDibIG& d, int y) { return d.Alto_Con_Signo() < 0 ? y : d.Alto() - 1 - y; }

}  // namespace

TEST(DibIG, CreaHaceLaCabeceraYLaTablaDelBloque) {
  struct Caso {
    int bits, colores;
    uint32_t compresion;
    bool mascaras;
  };
  const Caso casos[] = {{1, 2, 0, false}, {2, 4, 0, false}, {4, 16, 0, false}, {8, 256, 0, false},
                        {16, 0, 0, false}, {24, 0, 0, false}, {32, 0, 0, false}, {16, 0, 3, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bits);
    TDibIG d;
    const uint32_t m[3] = {0xF800, 0x07E0, 0x001F};
    ASSERT_TRUE(d.Crea(7, -3, c.bits, c.mascaras ? 3 : 0, c.mascaras ? m : nullptr));
    EXPECT_EQ(d.Cabecera()->tamano, 40u);
    EXPECT_EQ(d.Num_Colores(), c.colores);
    EXPECT_EQ(int(d.Cabecera()->colores_usados), c.colores);
    EXPECT_EQ(d.Compresion(), c.compresion);
    EXPECT_EQ(d.Bytes_Fila(), ((7 * c.bits + 31) / 32) * 4);
    EXPECT_EQ(int64_t(d.Cabecera()->tamano_imagen), d.Bytes_Fila() * 3);
    // Table and bits follow the header directly in one block.
    EXPECT_EQ(d.Bits(), d.Bloque() + 40 + (c.mascaras ? 12 : 0) + 4 * c.colores);
    if (c.mascaras) {
      EXPECT_EQ(d.Mascaras()[1], 0x07E0u);
    }
  }
  TDibIG uno;
  ASSERT_TRUE(uno.Crea(3, 3, 1));
  EXPECT_EQ(uno.Paleta()[0], 0u);
  EXPECT_EQ(uno.Paleta()[1], 0xFFFFFFFFu);
  // Fewer entries than the table holds: the rest are black.
  const uint32_t dos[2] = {Entrada(1, 2, 3) | 0xFF000000u, Entrada(200, 100, 50)};
  TDibIG ocho;
  ASSERT_TRUE(ocho.Crea(3, 3, 8, 2, dos));
  EXPECT_EQ(ocho.Paleta()[0], Entrada(1, 2, 3));  // fourth byte forced to 0
  EXPECT_EQ(ocho.Paleta()[1], Entrada(200, 100, 50));
  for (int i = 2; i < 256; ++i) ASSERT_EQ(ocho.Paleta()[i], 0u) << i;
  // The same geometry keeps the image, pixels and table.
  ocho.Pon_Indice(1, 1, 1);
  ASSERT_TRUE(ocho.Crea(3, 3, 8));
  EXPECT_EQ(ocho.Get_Indice(1, 1), 1);
  EXPECT_EQ(ocho.Paleta()[1], Entrada(200, 100, 50));
  // Sizes that cannot be made.
  TDibIG mal;
  EXPECT_FALSE(mal.Crea(0, 5, 24));
  EXPECT_FALSE(mal.Crea(5, 0, 24));
  EXPECT_FALSE(mal.Crea(5, 5, 12));
  EXPECT_FALSE(mal.Crea(70000, 70000, 32));  // more than a 32-bit size field
  EXPECT_TRUE(mal.Vacio());
  EXPECT_EQ(mal.Ancho(), 0);
  EXPECT_EQ(mal.Bits_Por_Pixel(), 0);
}

TEST(DibIG, CreaConPaletaRampaGrisYSobreMemoria) {
  TDibIG d;
  ASSERT_TRUE(d.Crea_Con_Paleta(4, 4, 4, 0, nullptr, true));
  ASSERT_EQ(d.Num_Colores(), 16);
  EXPECT_EQ(d.Paleta()[1], Entrada(17, 17, 17));
  EXPECT_EQ(d.Paleta()[15], Entrada(255, 255, 255));
  EXPECT_TRUE(d.Es_Gris());
  d.Pon_Color_Paleta(3, Rgb(1, 2, 3));
  EXPECT_FALSE(d.Es_Gris());

  // Rows packed closer than 32 bits: every access goes through the caller's
  // stride, so nothing is read or written past the caller's memory.
  const int w = 5, h = 3, stride = 15;
  std::vector<uint8_t> memoria(size_t(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColorIG c = Patron(x, y);
      memoria[size_t(y * stride + 3 * x)] = uint8_t(c.GetB());
      memoria[size_t(y * stride + 3 * x + 1)] = uint8_t(c.GetG());
      memoria[size_t(y * stride + 3 * x + 2)] = uint8_t(c.GetR());
    }
  TDibIG s;
  ASSERT_TRUE(s.Crea_Sobre_Memoria(w, h, 24, 0, nullptr, memoria.data(), stride));
  EXPECT_EQ(s.Bytes_Fila(), 15);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(s.Get_Pixel(x, y), Patron(x, y)) << x << "," << y;
  s.Pon_Pixel(4, 2, Rgb(9, 8, 7));
  EXPECT_EQ(memoria[size_t(2 * stride + 12)], 7);
  std::vector<uint8_t> ocho(size_t(5 * 3));
  for (size_t i = 0; i < ocho.size(); ++i) ocho[i] = uint8_t(i);
  TDibIG s8;
  ASSERT_TRUE(s8.Crea_Sobre_Memoria(5, 3, 8, 0, nullptr, ocho.data(), 5));
  EXPECT_EQ(s8.Get_Indice(4, 2), 14);
  s.Libera();  // never frees the caller's memory
  EXPECT_EQ(memoria[0], uint8_t(Patron(0, 0).GetB()));
}

TEST(DibIG, BloqueaRechazaUnaCabeceraQueNoEsDe40) {
  TDibIG d;
  ASSERT_TRUE(d.Crea(2, 2, 24));
  d.Cabecera()->tamano = 108;
  TDibIG otra;
  otra.Intercambia(d);
  // Re-locking reads the header from the block.
  try {
    otra.Bloquea();
    FAIL() << "no exception";
  } catch (const char* texto) {
    EXPECT_STREQ(texto, "TXGdi::Raise(IDS_INVALIDDIBHANDLE)");
  }
  otra.Cabecera()->tamano = 40;
}

TEST(DibIG, PixelesEnCadaProfundidadYFueraDeLaImagen) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    TDibIG d;
    ASSERT_TRUE(d.Crea(9, 4, bits));
    if (bits == 4 || bits == 8) d.Pon_Color_Paleta(1, TColorIG::Blanco());
    d.Rellena_Color(TColorIG::Blanco());
    EXPECT_EQ(d.Get_Pixel(8, 3), (bits == 16 ? Rgb(248, 248, 248) : TColorIG::Blanco()));
    d.Pon_Pixel(3, 2, TColorIG::Negro());
    EXPECT_EQ(d.Get_Pixel(3, 2), TColorIG::Negro());
    EXPECT_EQ(d.Get_Pixel(2, 2), (bits == 16 ? Rgb(248, 248, 248) : TColorIG::Blanco()));
    // Outside: black, 0, and nothing is written.
    EXPECT_EQ(d.Get_Pixel(9, 0), TColorIG::Negro());
    EXPECT_EQ(d.Get_Pixel(0, 4), TColorIG::Negro());
    EXPECT_EQ(d.Get_Pixel(-1, 0), TColorIG::Negro());
    EXPECT_EQ(d.Get_Indice(9, 0), 0);
    std::vector<uint8_t> antes(d.Bits(), d.Bits() + d.Tamano_Bits());
    d.Pon_Pixel(9, 0, TColorIG::Negro());
    d.Pon_Pixel(0, 4, TColorIG::Negro());
    d.Pon_Indice(-1, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(d.Bits(), d.Bits() + d.Tamano_Bits()), antes);
  }
  // 1 bit: the most significant bit is the leftmost pixel; a colour nearer
  // to white sets it.
  TDibIG uno;
  ASSERT_TRUE(uno.Crea(10, 1, 1));
  uno.Pon_Pixel(1, 0, Rgb(200, 180, 190));
  EXPECT_EQ(uno.Bits()[0], 0x40);
  // 4 bits: both nibbles of every byte filled.
  TDibIG cuatro;
  const uint32_t t16[3] = {Entrada(0, 0, 0), Entrada(255, 0, 0), Entrada(0, 0, 255)};
  ASSERT_TRUE(cuatro.Crea(5, 2, 4, 3, t16));
  cuatro.Rellena_Color(Rgb(250, 10, 10));
  EXPECT_EQ(cuatro.Bits()[0], 0x11);
  EXPECT_EQ(cuatro.Bits()[4], 0x11);
  EXPECT_EQ(cuatro.Get_Indice(4, 1), 1);
  // 16 bits: the 5-5-5 word.
  TDibIG dieciseis;
  ASSERT_TRUE(dieciseis.Crea(2, 1, 16));
  dieciseis.Rellena_Color(Rgb(255, 128, 8));
  EXPECT_EQ(dieciseis.Get_Indice(1, 0), (8 >> 3) | (128 >> 3) << 5 | (255 >> 3) << 10);
  EXPECT_EQ(dieciseis.Get_Pixel(1, 0), Rgb(248, 128, 8));
}

TEST(DibIG, IndiceColorYNegroEnLaPaleta) {
  // Two entries at equal distance: the lower index.
  const uint32_t t[3] = {Entrada(10, 10, 10), Entrada(30, 30, 30), Entrada(20, 20, 20)};
  TDibIG d;
  ASSERT_TRUE(d.Crea_Con_Paleta(2, 2, 8, 2, t, true));
  EXPECT_EQ(d.Indice_Color(Rgb(20, 20, 20), true), 0);
  EXPECT_EQ(d.Indice_Color(Rgb(20, 20, 20), false), 0);
  EXPECT_EQ(d.Indice_Color(Rgb(30, 30, 30), false), 1);
  EXPECT_EQ(d.Indice_Color(Rgb(29, 29, 29), true), 1);
  TDibIG sin_tabla;
  ASSERT_TRUE(sin_tabla.Crea(2, 2, 24));
  EXPECT_EQ(sin_tabla.Indice_Color(TColorIG::Negro(), true), 0);
  EXPECT_EQ(sin_tabla.Indice_Color(Rgb(0, 0, 1), true), 1);

  // A table shorter than the depth allows grows by one black entry; the
  // pixels stay.
  d.Pon_Indice(1, 1, 1);
  d.Asegura_Negro_En_Paleta();
  ASSERT_EQ(d.Num_Colores(), 3);
  EXPECT_EQ(d.Cabecera()->colores_usados, 3u);
  EXPECT_EQ(d.Paleta()[2], 0u);
  EXPECT_EQ(d.Paleta()[1], Entrada(30, 30, 30));
  EXPECT_EQ(d.Get_Indice(1, 1), 1);
  EXPECT_EQ(d.Bits(), d.Bloque() + 40 + 12);
  d.Asegura_Negro_En_Paleta();  // black is there now
  EXPECT_EQ(d.Num_Colores(), 3);
  // A full table loses its last entry to black.
  TDibIG lleno;
  ASSERT_TRUE(lleno.Crea(2, 2, 4, 3, t));
  for (int i = 0; i < 16; ++i) lleno.Pon_Color_Paleta(i, Rgb(i + 1, 1, 1));
  lleno.Asegura_Negro_En_Paleta();
  EXPECT_EQ(lleno.Num_Colores(), 16);
  EXPECT_EQ(lleno.Paleta()[15], 0u);

  int n = -1;
  std::unique_ptr<uint32_t[]> copia(lleno.Copia_Paleta(n));
  EXPECT_EQ(n, 16);
  EXPECT_EQ(copia[0], Entrada(1, 1, 1));
  TDibIG m;
  const uint32_t mascaras[3] = {0x7C00, 0x03E0, 0x001F};
  ASSERT_TRUE(m.Crea(2, 2, 16, 3, mascaras));
  std::unique_ptr<uint32_t[]> cm(m.Copia_Paleta(n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(cm[0], 0x7C00u);
}

TEST(DibIG, ColorTransparenteConTolerancia) {
  TDibIG d;
  ASSERT_TRUE(d.Crea(3, 1, 24));
  d.Pon_Pixel(0, 0, Rgb(100, 100, 100));
  d.Pon_Pixel(1, 0, Rgb(110, 90, 110));
  d.Pon_Pixel(2, 0, Rgb(111, 100, 100));
  TDibIG e;
  ASSERT_TRUE(e.Copia(d));
  d.Pon_Color_Transparente(Rgb(100, 100, 100), 10);
  ASSERT_EQ(d.Bits_Por_Pixel(), 32);
  uint32_t p[3];
  std::memcpy(p, d.Bits(), 12);
  EXPECT_EQ(p[0], 0x00FFFFFFu);
  EXPECT_EQ(p[1], 0x00FFFFFFu);
  EXPECT_EQ(p[2], 0xFF646464u | 0x000B0000u);  // (111,100,100) opaque
  e.Pon_Color_Transparente(Rgb(100, 100, 100), 0);
  std::memcpy(p, e.Bits(), 12);
  EXPECT_EQ(p[0], 0x00FFFFFFu);
  EXPECT_EQ(p[1] >> 24, 0xFFu);

  // Depths the conversion routes leave alone go through 24 bits: the walk
  // stays inside the pixels (the sanitizer watches) and the colours are kept.
  for (int bits : {1, 4, 16}) {
    SCOPED_TRACE(bits);
    TDibIG f;
    ASSERT_TRUE(f.Crea(9, 5, bits));
    if (bits == 4) f.Pon_Color_Paleta(1, TColorIG::Blanco());
    f.Rellena_Color(TColorIG::Blanco());
    f.Pon_Pixel(2, 3, TColorIG::Negro());
    f.Pon_Color_Transparente(TColorIG::Negro(), 0);
    ASSERT_EQ(f.Bits_Por_Pixel(), 32);
    const uint8_t* q = f.Bits() + 3 * f.Bytes_Fila() + 8;
    EXPECT_EQ(q[3], 0);
    EXPECT_EQ(f.Bits()[3], 0xFF);
    EXPECT_EQ(f.Get_Pixel(0, 0), bits == 16 ? Rgb(248, 248, 248) : TColorIG::Blanco());
  }
}

TEST(DibIG, TirasDeUnaImagenGrande) {
  // 5000 x 1667 at 24 bits: 25,005,000 bytes.
  TDibIG d;
  ASSERT_TRUE(d.Crea(5000, 1667, 24));
  EXPECT_EQ(d.Tamano_Memoria(), 25005000);
  for (int y = 0; y < d.Alto(); y += 97) d.Pon_Pixel(4999, y, Patron(y, 1));
  d.Divide_En_Tiras(10485760);
  ASSERT_EQ(d.Tiras.Num_Elems(), 3);
  EXPECT_EQ(d.Tiras.Elem(0).Alto(), 556);
  EXPECT_EQ(d.Tiras.Elem(1).Alto(), 556);
  EXPECT_EQ(d.Tiras.Elem(2).Alto(), 555);
  // An image kept only as its stripes answers from them.
  TDibIG solo_tiras;
  ASSERT_TRUE(solo_tiras.Crea_Con_Paleta(5000, 1667, 24, 0, nullptr, false));
  for (int i = 0; i < 3; ++i) {
    auto* t = new TDibIG;
    ASSERT_TRUE(t->Copia(d.Tiras.Elem(i)));
    solo_tiras.Tiras.Inserta(t);
  }
  for (int y = 0; y < d.Alto(); y += 97) ASSERT_EQ(solo_tiras.Get_Pixel(4999, y), Patron(y, 1)) << y;
  EXPECT_EQ(solo_tiras.Get_Pixel(4999, 1667), TColorIG::Negro());
  // A small image is not split.
  TDibIG p;
  ASSERT_TRUE(p.Crea(10, 10, 24));
  p.Divide_En_Tiras(10485760);
  EXPECT_EQ(p.Tiras.Num_Elems(), 0);
}

TEST(DibIG, ConversionesDeProfundidad) {
  TDibIG d;
  ASSERT_TRUE(d.Crea(5, -3, 24));
  Pinta_Patron(d);
  TDibIG c32;
  ASSERT_TRUE(c32.Copia(d));
  c32.Convierte_24_a_32();
  ASSERT_EQ(c32.Bits_Por_Pixel(), 32);
  EXPECT_EQ(c32.Alto_Con_Signo(), -3);
  EXPECT_EQ(c32.Num_Colores(), 0);
  EXPECT_EQ(c32.Bits()[3], 0);  // fourth byte 0
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(c32.Get_Pixel(x, y), Patron(x, y));
  c32.Convierte_32_a_24();
  EXPECT_EQ(std::memcmp(c32.Bits(), d.Bits(), size_t(d.Tamano_Bits())), 0);
  // To 16 on a top-down image: negative height kept, every row converted.
  TDibIG c16;
  ASSERT_TRUE(c16.Copia(d));
  c16.Convierte_24_a_16();
  ASSERT_EQ(c16.Bits_Por_Pixel(), 16);
  EXPECT_EQ(c16.Alto_Con_Signo(), -3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      TColorIG p = Patron(x, y);
      ASSERT_EQ(c16.Get_Indice(x, y), (p.GetB() >> 3) | (p.GetG() >> 3) << 5 | (p.GetR() >> 3) << 10);
    }
  c16.Convierte_16_a_24();
  EXPECT_EQ(c16.Get_Pixel(4, 2), Rgb(Patron(4, 2).GetR() & 0xF8, Patron(4, 2).GetG() & 0xF8, Patron(4, 2).GetB() & 0xF8));
  uint16_t palabras[2];
  const uint8_t bytes[6] = {0xFF, 0x00, 0x08, 1, 2, 3};
  EXPECT_EQ(TDibIG::Convierte_Fila_24_a_16(palabras, bytes, 2), 2);
  EXPECT_EQ(palabras[0], uint16_t(31 | 1 << 10));

  // The routes: which pairs convert and which leave the image alone.
  struct Caso {
    int desde, hacia, resultado;
  };
  const Caso rutas[] = {{1, 24, 1}, {1, 32, 1},  {4, 24, 24}, {4, 16, 16}, {4, 32, 4},   {8, 32, 32},
                        {8, 24, 24}, {16, 32, 16}, {16, 24, 24}, {24, 16, 16}, {32, 16, 16}, {2, 32, 2}};
  for (const Caso& r : rutas) {
    SCOPED_TRACE(testing::Message() << r.desde << " -> " << r.hacia);
    TDibIG e;
    ASSERT_TRUE(e.Crea(6, 2, r.desde));
    if (r.desde <= 8) e.Pon_Color_Paleta(1, Rgb(10, 20, 30));
    e.Pon_Indice(5, 1, 1);
    e.Convierte_Bits_Pixel(r.hacia);
    EXPECT_EQ(e.Bits_Por_Pixel(), r.resultado);
    if (r.desde == 8 && r.resultado == 32) {
      EXPECT_EQ(e.Get_Pixel(5, 1), Rgb(10, 20, 30));
      EXPECT_EQ(e.Num_Colores(), 0);
    }
    if (r.desde == 4 && r.resultado == 24) {
      EXPECT_EQ(e.Get_Pixel(5, 1), Rgb(10, 20, 30));
    }
  }
  // Copia_Convertida leaves the source alone.
  TDibIG ocho, destino;
  ASSERT_TRUE(ocho.Crea(4, 4, 8));
  ocho.Pon_Color_Paleta(7, Rgb(1, 2, 3));
  ocho.Pon_Indice(0, 0, 7);
  ocho.Copia_Convertida(24, destino);
  EXPECT_EQ(ocho.Bits_Por_Pixel(), 8);
  EXPECT_EQ(destino.Bits_Por_Pixel(), 24);
  EXPECT_EQ(destino.Get_Pixel(0, 0), Rgb(1, 2, 3));
  // Grey copy: (r + g + b) / 3 under a grey table.
  TDibIG gris;
  d.Convierte_a_Grises_8(gris);
  ASSERT_EQ(gris.Bits_Por_Pixel(), 8);
  TColorIG p = Patron(3, 1);
  EXPECT_EQ(gris.Get_Indice(3, 1), (p.GetR() + p.GetG() + p.GetB()) / 3);
  EXPECT_TRUE(gris.Es_Gris());
}

TEST(DibIG, DescomprimeRLE8SinLeerFueraDeLosDatos) {
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> datos;
    std::vector<uint8_t> filas;  // 4 x 2 plain result, memory order
  };
  const Caso casos[] = {
      {"runs and end of line", {2, 5, 0, 0, 3, 7, 0, 1}, {5, 5, 0, 0, 7, 7, 7, 0}},
      {"delta ends the decoding", {1, 9, 0, 2, 1, 1, 3, 3}, {9, 0, 0, 0, 0, 0, 0, 0}},
      {"absolute run, padded to even", {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {1, 2, 3, 4, 0, 0, 0, 0}},
      {"pair starting on the last byte", {2, 6, 0}, {6, 6, 0, 0, 0, 0, 0, 0}},
      {"absolute run past the data", {0, 6, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"run past the output", {200, 4}, {4, 4, 4, 4, 4, 4, 4, 4}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TCabeceraDib cab;
    cab.ancho = 4;
    cab.alto = 2;
    cab.bits_pixel = 8;
    cab.compresion = BI_RLE8;
    cab.tamano_imagen = uint32_t(c.datos.size());
    cab.colores_usados = 2;
    TDibIG d;
    ASSERT_TRUE(d.Crea_Desde_Cabecera(cab));
    d.Pon_Color_Paleta(1, Rgb(1, 2, 3));
    std::memcpy(d.Bits(), c.datos.data(), c.datos.size());
    d.Descomprime_RLE8();
    ASSERT_EQ(d.Compresion(), BI_RGB);
    ASSERT_EQ(d.Cabecera()->tamano_imagen, 8u);
    EXPECT_EQ(d.Num_Colores(), 2);
    EXPECT_EQ(d.Paleta()[1], Entrada(1, 2, 3));
    EXPECT_EQ(std::vector<uint8_t>(d.Bits(), d.Bits() + 8), c.filas);
  }
}

TEST(DibIG, ReduceAPaletaHasta254Colores) {
  for (int n : {254, 255}) {
    SCOPED_TRACE(n);
    TDibIG d;
    ASSERT_TRUE(d.Crea(n, -2, 24));
    for (int x = 0; x < n; ++x) {
      d.Pon_Pixel(x, 0, Rgb(x, 255 - x, 7));
      d.Pon_Pixel(x, 1, Rgb(x, 255 - x, 7));
    }
    TDibIG p;
    bool ok = p.Reduce_a_Paleta(d);
    EXPECT_EQ(ok, n == 254);
    if (!ok) continue;
    EXPECT_EQ(p.Bits_Por_Pixel(), 8);
    EXPECT_EQ(p.Alto_Con_Signo(), -2);
    EXPECT_EQ(p.Paleta()[0], Entrada(99, 99, 99));
    EXPECT_EQ(p.Paleta()[1], Entrada(0, 255, 7));
    EXPECT_EQ(p.Paleta()[255], 0u);
    for (int x = 0; x < n; x += 17) ASSERT_EQ(p.Get_Pixel(x, 1), Rgb(x, 255 - x, 7));
  }
  // Requantising to a 1-bit black and white table.
  TDibIG g;
  ASSERT_TRUE(g.Crea(8, 1, 24));
  for (int x = 0; x < 8; ++x) g.Pon_Pixel(x, 0, x < 4 ? Rgb(20, 20, 20) : Rgb(230, 230, 230));
  const uint32_t bn[2] = {0, 0xFFFFFF};
  ASSERT_TRUE(g.Cambia_Paleta(1, 2, bn));
  EXPECT_EQ(g.Bits_Por_Pixel(), 1);
  EXPECT_EQ(g.Bits()[0], 0x0F);
}

TEST(DibIG, CopiasYEscalados) {
  TDibIG d;
  ASSERT_TRUE(d.Crea(20, 10, 24));
  Pinta_Patron(d);
  // A larger target than the rectangle gives the rectangle's own size.
  TDibIG e;
  ASSERT_TRUE(d.Copia_Escalada(TPointIG(100, 100), TRectIG(2, 1, 12, 6), e, nullptr));
  EXPECT_EQ(e.Ancho(), 10);
  EXPECT_EQ(e.Alto(), 5);
  EXPECT_EQ(e.Get_Pixel(0, 0), Patron(2, 1));
  EXPECT_EQ(e.Get_Pixel(9, 4), Patron(11, 5));
  // Halving takes every second pixel.
  TDibIG m;
  ASSERT_TRUE(d.Copia_Escalada(TPointIG(10, 5), TRectIG(0, 0, 20, 10), m, nullptr));
  EXPECT_EQ(m.Get_Pixel(3, 2), Patron(6, 4));
  // Cancelled: false.
  TMonitorProc mon;
  mon.Cancela();
  TDibIG c;
  EXPECT_FALSE(d.Copia_Escalada(TPointIG(10, 5), TRectIG(0, 0, 20, 10), c, &mon));
  // Into a rectangle past the right edge: only up to the edge.
  TDibIG dest;
  ASSERT_TRUE(dest.Crea(8, 4, 24));
  dest.Rellena_Color(TColorIG::Blanco());
  ASSERT_TRUE(dest.Copia_Rect_Escalado(TRectIG(5, 0, 15, 4), TRectIG(0, 0, 10, 4), d));
  EXPECT_EQ(dest.Get_Pixel(4, 0), TColorIG::Blanco());
  EXPECT_EQ(dest.Get_Pixel(5, 0), Patron(0, 0));
  EXPECT_EQ(dest.Get_Pixel(7, 3), Patron(2, 3));
  EXPECT_FALSE(dest.Copia_Rect_Escalado(TRectIG(0, 0, 4, 4), TRectIG(0, 0, 21, 4), d));
  // Across depths through colours.
  TDibIG d8;
  ASSERT_TRUE(d8.Crea(8, 4, 8));
  d8.Paleta_Grises();
  ASSERT_TRUE(d8.Copia_Rect_Escalado(TRectIG(0, 0, 8, 4), TRectIG(0, 0, 8, 4), dest));
  EXPECT_EQ(d8.Get_Pixel(0, 0), TColorIG::Blanco());
  // Rectangle copy: 16 bits become 24.
  TDibIG r16, r;
  ASSERT_TRUE(r16.Crea(4, -4, 16));
  r16.Rellena_Color(Rgb(255, 0, 0));
  ASSERT_TRUE(r16.Copia_Rect(r, TRectIG(1, 1, 3, 4)));
  EXPECT_EQ(r.Bits_Por_Pixel(), 24);
  EXPECT_EQ(r.Alto_Con_Signo(), -3);
  EXPECT_EQ(r.Get_Pixel(1, 2), Rgb(248, 0, 0));
}

TEST(DibIG, RotacionYOrdenDeFilas) {
  TDibIG d;
  ASSERT_TRUE(d.Crea(31, 17, 24));
  Pinta_Patron(d);
  // By 0: the same size and pixels.
  TDibIG r0;
  ASSERT_TRUE(r0.Rota(d, 0.0, TColorIG::Negro(), false, TColorIG::Negro(), nullptr));
  ASSERT_EQ(r0.Ancho(), 31);
  ASSERT_EQ(r0.Alto(), 17);
  EXPECT_EQ(std::memcmp(r0.Bits(), d.Bits(), size_t(d.Tamano_Bits())), 0);
  EXPECT_EQ(d.Tamano_Rotado(0.0), 3 * 31 * 17);

  // A top-down twin rotates to the same picture.
  TDibIG t;
  ASSERT_TRUE(t.Copia(d));
  t.Pon_Orden_Filas(false);
  ASSERT_EQ(t.Alto_Con_Signo(), -17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 31; ++x) ASSERT_EQ(t.Get_Pixel(x, y), d.Get_Pixel(x, 16 - y));
  const TColorIG relleno = Rgb(1, 2, 3);
  for (double a : {0.5236, -1.2, 2.0}) {
    SCOPED_TRACE(a);
    TDibIG ra, rb;
    ASSERT_TRUE(ra.Rota(d, a, TColorIG::Negro(), false, relleno, nullptr));
    ASSERT_TRUE(rb.Rota(t, a, TColorIG::Negro(), false, relleno, nullptr));
    ASSERT_EQ(ra.Ancho(), rb.Ancho());
    ASSERT_EQ(ra.Alto(), rb.Alto());
    EXPECT_EQ(ra.Tamano_Memoria(), d.Tamano_Rotado(a) + (ra.Bytes_Fila() - 3 * ra.Ancho()) * ra.Alto());
    int distintos = 0;
    for (int y = 0; y < ra.Alto(); ++y)
      for (int x = 0; x < ra.Ancho(); ++x)
        distintos += ra.Get_Pixel(x, Fila_Memoria(ra, y)) != rb.Get_Pixel(x, Fila_Memoria(rb, y));
    EXPECT_EQ(distintos, 0);
    // Corners lie outside the source: the fill colour stays.
    EXPECT_EQ(ra.Get_Pixel(0, 0), relleno);
    EXPECT_EQ(ra.Get_Pixel(ra.Ancho() - 1, ra.Alto() - 1), relleno);
  }
  // Painting outside: the outside colour.
  TDibIG rf;
  ASSERT_TRUE(rf.Rota(d, 0.5236, Rgb(9, 9, 9), true, relleno, nullptr));
  EXPECT_EQ(rf.Get_Pixel(0, 0), Rgb(9, 9, 9));
  // By 90 degrees counter-clockwise the bottom-left corner of the picture
  // goes to the bottom-right.
  TDibIG r90;
  ASSERT_TRUE(r90.Rota(d, M_PI / 2, TColorIG::Negro(), false, TColorIG::Negro(), nullptr));
  EXPECT_EQ(r90.Ancho(), 17);
  EXPECT_EQ(r90.Alto(), 31);
}

TEST(DibIG, MascaraDeUnColorYMezclaAlfa) {
  // A full 8-bit table without black: the last entry becomes black.
  TDibIG d;
  ASSERT_TRUE(d.Crea(4, 2, 8));
  for (int i = 0; i < 256; ++i) d.Pon_Color_Paleta(i, Rgb(i, 255, 0));
  d.Pon_Indice(1, 0, 255);
  d.Pon_Indice(2, 1, 255);
  TDibIG m;
  ASSERT_TRUE(m.Crea_Mascara(d, Rgb(255, 255, 0)));
  EXPECT_EQ(d.Paleta()[255], 0u);  // the entry of that colour was the last
  // Black was not in the table, so it replaced the colour: nothing matches.
  EXPECT_EQ(m.Get_Indice(1, 0), 0);
  TDibIG v;
  ASSERT_TRUE(v.Crea(4, 2, 24));
  v.Rellena_Color(TColorIG::Blanco());
  v.Pon_Pixel(1, 0, TColorIG::Magenta());
  ASSERT_TRUE(m.Crea_Mascara(v, TColorIG::Magenta()));
  EXPECT_EQ(m.Bits_Por_Pixel(), 1);
  EXPECT_EQ(m.Paleta()[1], 0xFFFFFFu);
  EXPECT_EQ(m.Get_Indice(1, 0), 1);
  EXPECT_EQ(m.Get_Indice(0, 0), 0);
  EXPECT_EQ(v.Get_Pixel(1, 0), TColorIG::Negro());

  TDibIG a;
  ASSERT_TRUE(a.Crea(3, 1, 32));
  uint8_t px[12] = {200, 100, 50, 255, 200, 100, 50, 0, 200, 100, 50, 128};
  std::memcpy(a.Bits(), px, 12);
  a.Mezcla_Alfa_Con_Color(Rgb(10, 20, 30));
  const uint8_t* q = a.Bits();
  EXPECT_EQ(q[0], 200 * 255 / 256);
  EXPECT_EQ(q[4], 30 * 255 / 256);  // blue of the background
  EXPECT_EQ(q[6], 10 * 255 / 256);
  EXPECT_EQ(q[8], 30 * 127 / 256 + 200 * 128 / 256);
  EXPECT_EQ(q[11], 128);
}

TEST(DibIG, ElContextoDibujaLaImagenSusTirasYSuAlfa) {
  TDibIG d;
  ASSERT_TRUE(d.Crea(40, 30, 8));
  for (int i = 0; i < 256; ++i) d.Pon_Color_Paleta(i, Rgb(i, 255 - i, (i * 7) & 0xFF));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) d.Pon_Indice(x, y, (x * 6 + y) & 0xFF);
  IDC_Prueba dc(40, 30);
  ASSERT_TRUE(dc.Pinta_Dib(TRectIG(0, 0, 40, 30), TRectIG(0, 0, 40, 30), d));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(dc.Pixel(x, y), d.Get_Pixel(x, 29 - y)) << x << "," << y;
  // The same through stripes (the image's own bits are not drawn then).
  d.Divide_En_Tiras(d.Tamano_Memoria() / 3);
  ASSERT_GE(d.Tiras.Num_Elems(), 3);
  std::memset(d.Bits(), 0, size_t(d.Tamano_Bits()));
  IDC_Prueba dc2(40, 30);
  ASSERT_TRUE(dc2.Pinta_Dib(TRectIG(0, 0, 40, 30), TRectIG(0, 0, 40, 30), d));
  EXPECT_EQ(dc2.Como_QImage(), dc.Como_QImage());

  // A 32-bit image with alpha over the context through its blended copy.
  TDibIG a;
  ASSERT_TRUE(a.Crea(2, -1, 32));
  const uint8_t px[8] = {0, 0, 255, 255, 0, 0, 255, 0};  // opaque red, transparent red
  std::memcpy(a.Bits(), px, 8);
  IDC_Prueba dc3(2, 1, TColorIG::Azul());
  TOpcionesDib o;
  o.flags = 1;
  ASSERT_TRUE(dc3.Pinta_Dib_Opciones(TRectIG(0, 0, 2, 1), TRectIG(0, 0, 2, 1), a, &o));
  EXPECT_EQ(dc3.Pixel(0, 0), Rgb(254, 0, 0));  // 255 x 255 / 256
  EXPECT_EQ(dc3.Pixel(1, 0), TColorIG::Azul());
  ASSERT_NE(a.Copia_Mezclada_Actual(), nullptr);
  EXPECT_EQ(a.Tamano_Memoria(), 16);
  a.Pon_Color_Transparente(TColorIG::Negro(), 0);
  EXPECT_EQ(a.Copia_Mezclada_Actual(), nullptr);
}
