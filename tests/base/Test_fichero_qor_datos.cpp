/*
 * Checks a file object whose contents live in memory, over two kinds of storage: a buffer it grows
 * itself when writing, and a caller's array read in place. The round-trip tests write values, take
 * the bytes out with Extrae_Datos and open a reader on them. That call hands the buffer over, so
 * the test must free it, and only after the last read through the reader.
 */
#include "Fichero_qor_datos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Contenido(TFicheroQORdatos& f) { return std::string(f.Datos(), static_cast<size_t>(f.Tamano())); }

}  // namespace

TEST(FicheroQORdatos, GrowsByNeedPlusExtra) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  EXPECT_EQ(f.Capacidad(), 1000);
  std::string b(1500, 'q');
  EXPECT_TRUE(f.Graba_Bloque(b.data(), 1500));
  // The 1000 already held, the 1500 needed and the extra 1000 add up to 3500.
  EXPECT_EQ(f.Capacidad(), 3500);
  EXPECT_EQ(f.Tamano(), 1500);
  EXPECT_EQ(Contenido(f), b);
}

TEST(FicheroQORdatos, SeekingWithinTheData) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  f.Graba_Bloque("ab", 2);
  EXPECT_TRUE(f.Posiciona(1));
  f.Graba_Bloque("X", 1);
  EXPECT_EQ(f.Tamano(), 2);
  EXPECT_EQ(Contenido(f), "aX");
  EXPECT_FALSE(f.Posiciona(5));
  EXPECT_FALSE(f.Posiciona(-1));
  EXPECT_EQ(f.Posicion(), 2);
  EXPECT_FALSE(f.Graba_Bloque("x", -1));
  char c;
  EXPECT_FALSE(f.Lee_Bloque(&c, -1));
  EXPECT_EQ(f.Tamano(), 2);
}

TEST(FicheroQORdatos, EndIsReportedAfterAReadPastIt) {
  char uno[] = {'z'};
  TFicheroQORdatos f(MODO_LEER | MODO_BINARIO, uno, 1);
  EXPECT_EQ(f.Lee_Byte(), 'z');
  // Reaching the end is not enough: the flag rises when a read finds nothing, and that read
  // returns 0, which alone looks like a zero byte.
  EXPECT_FALSE(f.Fin_Fichero());
  EXPECT_EQ(f.Lee_Byte(), 0);
  EXPECT_TRUE(f.Fin_Fichero());

  char tres[] = {'a', 'b', 'c'};
  TFicheroQORdatos g(MODO_LEER | MODO_BINARIO, tres, 3);
  char b[4];
  EXPECT_FALSE(g.Lee_Bloque(b, 4));
  // The refused read consumed nothing, so the next one still starts at 'a'.
  EXPECT_EQ(g.Posicion(), 0);
  EXPECT_TRUE(g.Lee_Bloque(b, 3));
  EXPECT_EQ(std::string(b, 3), "abc");
}

TEST(FicheroQORdatos, CallersBufferIsReadOnly) {
  char buf[] = {'a', 'b'};
  TFicheroQORdatos f(MODO_LEER | MODO_BINARIO, buf, 2);
  try {
    f.Graba_Char('x');
    FAIL() << "no throw";
  } catch (const char* e) {
    EXPECT_STREQ(e, "Error, en TFicheroQORdatos::ActuLenMax");
  }
  EXPECT_EQ(buf[0], 'a');
}

TEST(FicheroQORdatos, ExtractedDataOutlivesTheObject) {
  char* d;
  int32_t n = 0;
  {
    TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 20000);
    f.Graba_Entero(7);
    f.Graba_Real(3.14159);
    d = f.Extrae_Datos(n);
    EXPECT_EQ(f.Tamano(), 0);
  }
  EXPECT_EQ(std::string(d, static_cast<size_t>(n)), "7 3.1 ");
  std::free(d);
}

TEST(FicheroQORdatos, FileReadersWorkOverMemory) {
  // Written as text in memory, read back line by line and token by token.
  TFicheroQORdatos w(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  // No separator after the field, or the text would not end exactly at "last".
  w.Pon_Separador_Salida(0);
  w.Graba_Campo("; header\r\n\r\nVOID\r\n12 -3.5 \"a b\"\r\nlast");
  int32_t n;
  char* d = w.Extrae_Datos(n);
  TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, d, n);
  DString s;
  EXPECT_EQ(f.Lee_Linea(s), 2);
  EXPECT_EQ(s, "");
  EXPECT_EQ(f.Lee_Entero(), 12);
  EXPECT_EQ(f.Lee_Real(), -3.5);
  EXPECT_TRUE(f.Lee_DString(s));
  EXPECT_EQ(s, "\"a b\"");
  EXPECT_EQ(f.Lee_Linea(s), 4);
  EXPECT_EQ(s, "last") << "the last line needs no line end";
  EXPECT_TRUE(f.Fin_Fichero());
  std::free(d);
}

TEST(FicheroQORdatos, BinaryValuesOverMemory) {
  TFicheroQORdatos w(MODO_ESCRIBIR | MODO_BINARIO, 1000);
  w.Graba_Texto("abc");
  w.Graba_Entero64(-9);
  int32_t n;
  char* d = w.Extrae_Datos(n);
  // 2 bytes of length, 3 letters, a closing zero and 8 bytes of integer make 14.
  ASSERT_EQ(n, 14);
  EXPECT_EQ(std::string(d, 6), std::string("\3\0abc\0", 6));
  TFicheroQORdatos f(MODO_LEER | MODO_BINARIO, d, n);
  DString s;
  EXPECT_TRUE(f.Lee_DString(s));
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(f.Lee_Entero64(), -9);
  // A length that runs past the buffer is refused.
  d[0] = 100;
  // Back to the length, now 100 in a 14-byte buffer; f sees the change because it reads d itself.
  f.Posiciona(0);
  EXPECT_FALSE(f.Lee_DString(s));
  std::free(d);
}
