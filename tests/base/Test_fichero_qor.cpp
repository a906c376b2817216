/*
 * Checks TFicheroQOR through GoogleTest: opening modes, text and binary reading and writing,
 * positions, backups, and saves that replace the target only on closing. The tests work in a
 * temporary directory and compare what the class returns with the exact bytes on disk. Many put
 * the writer in an inner block, because its destructor must close the file before the contents are
 * read back or reopened. Two tests run a quick line reader and a slow one side by side over the
 * same file, so that each acts as the reference for the other. The notice receiver, the file size
 * limit and the SIGXFSZ handling belong to the whole process, so the tests that change them put
 * them back.
 */
#include "Fichero_qor.h"
#include "Guardado_seguro.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Avisos.h"
#include "Fallos_escritura.h"
#include "Monitor_proc.h"
#include "Temps.h"
#include "Test_util.h"

namespace {

// Takes ints so that values above 0x7F, such as 0xFE, can be listed without a narrowing error, and
// appends them one by one so that zeros stay in the string instead of ending it.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// F_OK asks only whether the path can be found, not whether it can be read or written, so a
// read-only file still counts as existing.
bool Existe(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

// One result of Lee_Linea: the text and the number it returned, which counts from 0 and includes
// the lines that were skipped on the way.
struct Linea {
  std::string texto;
  int numero;
};

// Collects lines until an empty one comes back at the end of the file. Both conditions are needed:
// a VOID line also gives empty text, but in the middle of a file it is a real result. The bound of
// 100 stops the loop if the end is never reported, so longer files do not fit here.
std::vector<Linea> Todas_Las_Lineas(const std::string& path, uint32_t modo = MODO_LEER | MODO_TEXTO) {
  TFicheroQOR f;
  EXPECT_TRUE(f.Abre(path.c_str(), modo));
  std::vector<Linea> r;
  for (int i = 0; i < 100; ++i) {
    DString l;
    int n = f.Lee_Linea(l);
    if (l.Es_Vacia() && f.Fin_Fichero()) break;
    r.push_back({l.Texto(), n});
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------- opening

TEST(FicheroQOR, OpeningRulesAndErrors) {
  test::Temp_Dir d;
  std::string p = d.File("a.txt");
  TFicheroQOR f;
  // The class throws plain C strings, so the handler catches const char* and compares the text.
  // FAIL() leaves the test at once if nothing was thrown. Contradictory modes throw, while a file
  // that is merely missing makes Abre return false.
  try {
    f.Abre(p.c_str(), MODO_LEER | MODO_ESCRIBIR);
    FAIL() << "no throw";
  } catch (const char* e) {
    EXPECT_STREQ(e, "Error en TFicheroQOR::Abre");
  }
  EXPECT_FALSE(f.Abre(p.c_str(), MODO_LEER | MODO_TEXTO)) << "missing file";
  ASSERT_TRUE(f.Abre(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
  EXPECT_TRUE(f.Esta_Abierto());
  // The refused second opening leaves the first one untouched, which is why Cierra still succeeds
  // afterwards.
  EXPECT_FALSE(f.Abre(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO)) << "already open";
  EXPECT_TRUE(f.Cierra());
  EXPECT_FALSE(f.Esta_Abierto());
  try {
    // A constructor has no return value to report with, so the same missing file that gives false
    // from Abre throws here.
    TFicheroQOR g(d.File("missing").c_str(), MODO_LEER | MODO_BINARIO);
    FAIL() << "no throw";
  } catch (const char* e) {
    EXPECT_STREQ(e, "Error al abrir archivo");
  }
  // Append with update has no descriptor form.
  EXPECT_FALSE(f.Abre(p.c_str(), MODO_ANADIR | MODO_ACTUALIZAR | MODO_HANDLE | MODO_BINARIO));
}

TEST(FicheroQOR, AppendAndUpdateModes) {
  test::Temp_Dir d;
  std::string p = d.File("a.txt");
  test::Write_File(p, "one ");
  {
    TFicheroQOR f(p.c_str(), MODO_ANADIR | MODO_TEXTO);
    f.Graba_Entero(2);
  }
  EXPECT_EQ(test::Read_File(p), "one 2 ");
  {
    TFicheroQOR f(p.c_str(), MODO_LEER | MODO_ACTUALIZAR | MODO_BINARIO);
    // Overwrites one byte in place: "one 2 " becomes "oNe 2 " and keeps its length. The return to
    // 0 is needed before reading, since the write left the position at 2.
    f.Posiciona(1);
    f.Graba_Char('N');
    f.Posiciona(0);
    EXPECT_EQ(f.Lee_Char(), 'o');
    EXPECT_EQ(f.Lee_Char(), 'N');
  }
  EXPECT_EQ(test::Read_File(p), "oNe 2 ");
}

// ---------------------------------------------------------------- text reading

TEST(FicheroQOR, LinesSkipCommentsBlanksAndVoidWithAnyLineEnd) {
  test::Temp_Dir d;
  for (const char* fin : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(fin)));
    std::string f = std::string("; comment") + fin + fin + "  VOID" + fin + "3 4.5 x" + fin;
    test::Write_File(d.File("t.txt"), f);
    auto l = Todas_Las_Lineas(d.File("t.txt"));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].texto, "");
    EXPECT_EQ(l[0].numero, 2);
    EXPECT_EQ(l[1].texto, "3 4.5 x");
    EXPECT_EQ(l[1].numero, 3);
  }
}

TEST(FicheroQOR, LineDetails) {
  test::Temp_Dir d;
  // Trailing blanks go, a comment after text ends the line, the last line needs
  // no line end, the limit drops the rest of a long line.
  test::Write_File(d.File("t.txt"), "  a b \t ;note\n\n\nlast line");
  auto l = Todas_Las_Lineas(d.File("t.txt"));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].texto, "a b");
  EXPECT_EQ(l[0].numero, 0);
  EXPECT_EQ(l[1].texto, "last line");
  EXPECT_EQ(l[1].numero, 3);

  TFicheroQOR f(d.File("t.txt").c_str(), MODO_LEER | MODO_TEXTO);
  DString s;
  // Leading blanks do not count towards the limit: from "  a b" the two characters kept are "a ",
  // and trimming leaves "a". The reader still runs on through the rest of the line, so the last
  // character seen is the ';' that starts the comment.
  f.Lee_Linea(s, 2);
  EXPECT_EQ(s, "a");
  EXPECT_EQ(f.Ultimo_Caracter(), ';');
  // Five characters of "last line" are "last ", and the trailing blank is trimmed after the cut.
  f.Lee_Linea(s, 5);
  EXPECT_EQ(s, "last");
}

TEST(FicheroQOR, TokensKeepTheirSeparatorsAndQuotes) {
  test::Temp_Dir d;
  test::Write_File(d.File("t.txt"), "; c\n\n  VOID\n3 4.5 x\n3 \"a b\" x\n");
  TFicheroQOR f(d.File("t.txt").c_str(), MODO_LEER | MODO_TEXTO);
  DString s;
  EXPECT_EQ(f.Lee_Linea(s), 2);
  EXPECT_EQ(s, "");
  std::vector<std::string> tokens;
  // Six calls cover two lines with three tokens each, so a token read moves to the next line by
  // itself. A token keeps the blank that ended it, the last of a line has none, and the blank
  // inside the quotes does not split "a b".
  for (int i = 0; i < 6; ++i) {
    f.get_dato_texto(s);
    tokens.push_back(s.Texto());
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"3 ", "4.5 ", "x", "3 ", "\"a b\" ", "x"}));
  // The line counter stays on the line the tokens came from.
  EXPECT_EQ(f.Lineas(), 5);

  TFicheroQOR g(d.File("t.txt").c_str(), MODO_ESCRIBIR | MODO_TEXTO);
  try {
    g.get_dato_texto(s);
    FAIL() << "no throw";
  } catch (const char* e) {
    EXPECT_STREQ(e, "Error en get_dato_texto");
  }
}

TEST(FicheroQOR, RawLinesPushBackAndReadUntil) {
  test::Temp_Dir d;
  // The explicit length 11 covers the literal exactly, and the NUL is added as a separate string
  // because a constructor taking only a char pointer would stop at it.
  test::Write_File(d.File("t.txt"), std::string("ab\r\ncd\n\rx;y", 11) + std::string(1, '\0') + "z\n");
  TFicheroQOR f(d.File("t.txt").c_str(), MODO_LEER | MODO_TEXTO);
  DString s;
  f.Lee_Linea_Cruda(s);
  EXPECT_EQ(s, "ab");
  f.Lee_Linea_Cruda(s);
  EXPECT_EQ(s, "cd");
  // Pushed-back text comes out before the rest of the file, the latest first: "qr" and then 'p'
  // are read as p, q, r, and after them the file goes on at "x;y".
  f.Devuelve_Texto("qr");
  f.Devuelve_Caracter('p');
  EXPECT_EQ(f.Lee_Caracter(), 'p');
  EXPECT_EQ(f.Lee_Caracter(), 'q');
  EXPECT_EQ(f.Lee_Caracter(), 'r');
  s = "";
  // The stop character is consumed but not stored: s holds "x" and the next read starts at 'y',
  // after the ';'.
  EXPECT_TRUE(f.Lee_Hasta(s, ';'));
  EXPECT_EQ(s, "x");
  char stop = 0;
  s = "";
  EXPECT_TRUE(f.Lee_Hasta_Caracteres(s, "\n", stop));
  EXPECT_EQ(std::string(s.Texto()), "y") << "a NUL ends the text";
  EXPECT_EQ(stop, '\n');
  s = "";
  EXPECT_FALSE(f.Lee_Hasta(s, '#')) << "end of file";

  test::Write_File(d.File("u.txt"), "  \t z");
  TFicheroQOR g(d.File("u.txt").c_str(), MODO_LEER | MODO_TEXTO);
  g.Salta_Caracteres(" \t");
  EXPECT_EQ(g.Lee_Caracter(), 'z');
  // A whole pushed-back text is the next line and counts as one.
  g.Devuelve_Texto("again");
  EXPECT_EQ(g.Lee_Linea(s), 1);
  EXPECT_EQ(s, "again");
}

// ---------------------------------------------------------------- typed values

TEST(FicheroQOR, RawLinesReadTheSameFromTheStreamBufferAndCharByChar) {
  // Lines of every length around the stream's buffer size, every line end,
  // NULs inside, and a last line without its end.
  const char* fines[] = {"\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n"};
  std::string texto;
  int lineas = 0;
  // Lengths run from 0 to 8924 in steps of 97, which makes 93 lines, with the six line ends taken
  // in turn. Only the first line is empty, so two line ends never touch and a doubled end such as
  // CR CR cannot be mistaken for an empty line of the data.
  for (int n = 0; n < 9000; n += 97, ++lineas) {
    for (int i = 0; i < n; ++i) texto.push_back(i % 50 == 7 ? '\0' : char('a' + (i + n) % 26));
    texto += fines[lineas % 6];
  }
  texto += "ultima";
  test::Temp_Dir d;
  test::Write_File(d.File("t.txt"), texto);
  TFicheroQOR directo(d.File("t.txt").c_str(), MODO_LEER | MODO_TEXTO);
  // Inherits the constructors and makes Pon_Lectura_Directa callable from the test, so that this
  // reader can be switched to reading char by char while the other keeps the direct path.
  struct Lento : TFicheroQOR {
    using TFicheroQOR::TFicheroQOR;
    using TFicheroQOR::Pon_Lectura_Directa;
  } lento(d.File("t.txt").c_str(), MODO_LEER | MODO_TEXTO);
  lento.Pon_Lectura_Directa(false);
  int leidas = 0;
  DString a, b;
  // The slow reader drives the loop. The check inside catches the direct reader ending too early,
  // and the one after the loop catches it ending too late.
  while (!lento.Fin_Fichero()) {
    ASSERT_FALSE(directo.Fin_Fichero()) << leidas;
    directo.Lee_Linea_Cruda(a);
    lento.Lee_Linea_Cruda(b);
    // Vista is compared rather than Texto because the lines contain NULs, and a C string would
    // hide everything after the first one.
    ASSERT_EQ(std::string(a.Vista()), std::string(b.Vista())) << leidas;
    ++leidas;
  }
  EXPECT_TRUE(directo.Fin_Fichero());
  EXPECT_EQ(std::string(a.Vista()), "ultima");
  // A doubled end (CR CR, LF LF) counts as one: no empty lines in between.
  EXPECT_EQ(leidas, lineas + 1);
}

TEST(FicheroQOR, TextWritesOneDecimalAndSeparators) {
  test::Temp_Dir d;
  std::string p = d.File("t.txt");
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO);
    f.Graba_Entero(7);
    f.Graba_Real(3.14159);
  }
  EXPECT_EQ(test::Read_File(p), "7 3.1 ");
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO);
    // Separator 0 means none at all, so the three writes run together as "a", "2.2" and "n-5". The
    // value 2.25 lies exactly halfway and is written as 2.2. Graba_Formato returns the number of
    // characters formatted, here 3.
    f.Pon_Separador_Salida(0);
    f.Graba_Texto("a");
    f.Graba_Float(2.25f);
    EXPECT_EQ(f.Graba_Formato("%s-%d", "n", 5), 3);
  }
  EXPECT_EQ(test::Read_File(p), "a2.2n-5");
  // A formatted text longer than any fixed scratch buffer arrives whole.
  std::string largo(5000, 'L');
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    // The result counts the text alone: 5000 letters and two brackets. In binary mode the text is
    // also stored with its length, which is what lets Lee_DString read it back below.
    EXPECT_EQ(f.Graba_Formato("<%s>", largo.c_str()), 5002);
  }
  TFicheroQOR f(p.c_str(), MODO_LEER | MODO_BINARIO);
  DString s;
  EXPECT_TRUE(f.Lee_DString(s));
  EXPECT_EQ(std::string(s.Texto()), "<" + largo + ">");
}

TEST(FicheroQOR, LongLinesAreCutAtTheDefaultLimit) {
  test::Temp_Dir d;
  std::string p = d.File("l.txt");
  test::Write_File(p, std::string(25000, 'a') + "\nnext\n");
  TFicheroQOR f(p.c_str(), MODO_LEER | MODO_TEXTO);
  DString s;
  EXPECT_EQ(f.Lee_Linea(s), 0);
  EXPECT_EQ(s.Longitud(), 19999);
  EXPECT_EQ(f.Lee_Linea(s), 1);
  EXPECT_EQ(s, "next");
}

TEST(FicheroQOR, TypedValuesRoundTripInBothModes) {
  test::Temp_Dir d;
  for (uint32_t tipo : {MODO_TEXTO, MODO_BINARIO}) {
    SCOPED_TRACE(tipo);
    std::string p = d.File("v.dat");
    {
      // No type marks are stored, so the reads below must follow the order of these writes
      // exactly. The unsigned values exceed INT32_MAX and the 64-bit one exceeds 32 bits, which
      // shows up any narrowing. The reals have one decimal, so that text mode can return them
      // exactly.
      TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | tipo);
      f.Graba_Corto(-1234);
      f.Graba_Entero(-7);
      f.Graba_Sin_Signo(4000000000u);
      f.Graba_Largo(123456);
      f.Graba_Largo_Sin_Signo(3000000000u);
      f.Graba_Entero64(-5000000000123LL);
      f.Graba_Real(-2.5);
      f.Graba_Float(0.5f);
      f.Graba_Bool(true);
      f.Graba_Bool(false);
      f.Graba_Texto("word");
      f.Graba_Char('Z');
    }
    TFicheroQOR f(p.c_str(), MODO_LEER | tipo);
    EXPECT_EQ(f.Lee_Corto(), -1234);
    EXPECT_EQ(f.Lee_Entero(), -7);
    EXPECT_EQ(f.Lee_Sin_Signo(), 4000000000u);
    EXPECT_EQ(f.Lee_Largo(), 123456);
    // Reads what Graba_Largo_Sin_Signo wrote: both unsigned writers store the same form, so one
    // reader serves for them.
    EXPECT_EQ(f.Lee_Sin_Signo(), 3000000000u);
    EXPECT_EQ(f.Lee_Entero64(), -5000000000123LL);
    EXPECT_EQ(f.Lee_Real(), -2.5);
    EXPECT_EQ(f.Lee_Float(), 0.5f);
    EXPECT_TRUE(f.Lee_Bool());
    EXPECT_FALSE(f.Lee_Bool());
    DString s;
    EXPECT_TRUE(f.Lee_DString(s));
    EXPECT_EQ(s, "word");
    if (tipo == MODO_BINARIO) {
      EXPECT_EQ(f.Lee_Char(), 'Z');
    }
    // Past the end a text read gives 0.
    if (tipo == MODO_TEXTO) {
      EXPECT_EQ(f.Lee_Entero(), 0);
    }
  }
}

TEST(FicheroQOR, BinaryLayoutIsLittleEndian) {
  test::Temp_Dir d;
  std::string p = d.File("b.dat");
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    f.Graba_Texto("abc");
    f.Graba_Entero(0x01020304);
    f.Graba_Corto(-2);
    f.Graba_Entero64(0x1122334455667788LL);
    f.Graba_Bool(true);
  }
  // A text is a two-byte length, its characters and a closing NUL that the length does not
  // include: 3, 0, 'a', 'b', 'c', 0. Then come four bytes of int, two of short (-2 is FE FF),
  // eight of 64-bit int and one of bool, with no padding in between.
  EXPECT_EQ(test::Read_File(p), Bytes({3, 0, 'a', 'b', 'c', 0, 4, 3, 2, 1, 0xFE, 0xFF, 0x88, 0x77, 0x66, 0x55,
                                       0x44, 0x33, 0x22, 0x11, 1}));
  TFicheroQOR f(p.c_str(), MODO_LEER | MODO_BINARIO);
  DString s;
  EXPECT_TRUE(f.Lee_DString(s));
  EXPECT_EQ(s, "abc");
}

TEST(FicheroQOR, TextInt64IsWrittenWhole) {
  test::Temp_Dir d;
  std::string p = d.File("t.txt");
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO);
    // The value needs more than 32 bits; cut to the low 32 it would be written as 705032704.
    f.Graba_Entero64(5000000000LL);
  }
  EXPECT_EQ(test::Read_File(p), "5000000000 ");
}

TEST(FicheroQOR, StringLengthWidthsAndBadLengths) {
  test::Temp_Dir d;
  // A length field of ancho bytes, the whole file content, and the result and text that
  // Lee_DString must give for it.
  struct Caso {
    int ancho;
    std::string bytes;
    bool ok;
    std::string texto;
  };
  // The closing NUL has to fit too: with length 3 only three bytes follow, but text and NUL need
  // four. FF FF read as unsigned asks for 65535 bytes. FF FF FF 7F is INT32_MAX, where adding one
  // for the NUL in 32 bits would overflow, and FE FF FF FF is -2. In the last case the length
  // field itself is cut short.
  const std::vector<Caso> casos = {
      {1, Bytes({2, 'h', 'i', 0}), true, "hi"},
      {2, Bytes({2, 0, 'h', 'i', 0}), true, "hi"},
      {4, Bytes({2, 0, 0, 0, 'h', 'i', 0}), true, "hi"},
      {1, Bytes({0, 0}), true, ""},
      // Lengths that run past the end of the file, or a negative one.
      {1, Bytes({3, 'h', 'i', 0}), false, ""},
      {2, Bytes({0xFF, 0xFF, 'h', 'i', 0}), false, ""},
      {4, Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'h'}), false, ""},
      {4, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 'h'}), false, ""},
      {2, Bytes({1}), false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << " " << testing::PrintToString(c.bytes));
    test::Write_File(d.File("s.dat"), c.bytes);
    TFicheroQOR f(d.File("s.dat").c_str(), MODO_LEER | MODO_BINARIO);
    f.Pon_Ancho_Longitud(c.ancho);
    // Starts with other text so that a failed read is seen to empty the string rather than leave
    // its old value.
    DString s("old");
    EXPECT_EQ(f.Lee_DString(s), c.ok);
    EXPECT_EQ(std::string(s.Texto()), c.texto);
  }
}

TEST(FicheroQOR, TextTooLongForItsLengthIsRefused) {
  test::Temp_Dir d;
  std::string p = d.File("s.dat");
  std::string largo(65536, 'x');
  TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
  // 65535 is the largest length that two bytes hold. One character more would wrap to 0, so that
  // text is refused before any of its bytes are written, and the file is still marked as having a
  // write error. The 3 extra bytes in the final size are the length field and the NUL.
  EXPECT_TRUE(f.Graba_Texto(std::string(65535, 'y').c_str()));
  EXPECT_FALSE(f.Graba_Texto(largo.c_str()));
  EXPECT_TRUE(f.Error_Escritura());
  f.Cierra();
  EXPECT_EQ(test::Read_File(p).size(), 65535u + 3u) << "nothing of the refused text";
}

TEST(FicheroQOR, VersionFirst) {
  test::Temp_Dir d;
  std::string p = d.File("v.dat");
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    f.Graba_Version(7);
    EXPECT_EQ(f.Version(), 7);
    f.Graba_Entero(99);
  }
  // With MODO_LEE_VERSION the opening itself reads the stored version, so the next read already
  // starts at the 99. The version therefore has to be the first thing written.
  TFicheroQOR f(p.c_str(), MODO_LEER | MODO_BINARIO | MODO_LEE_VERSION);
  EXPECT_EQ(f.Version(), 7);
  EXPECT_EQ(f.Lee_Entero(), 99);
}

// ---------------------------------------------------------------- positions

TEST(FicheroQOR, PositionsSizeAndEndOfFile) {
  test::Temp_Dir d;
  std::string p = d.File("p.dat");
  test::Write_File(p, "0123456789");
  for (uint32_t extra : {0u, MODO_HANDLE}) {
    SCOPED_TRACE(extra);
    TFicheroQOR f(p.c_str(), MODO_LEER | MODO_BINARIO | extra);
    EXPECT_EQ(f.Tamano(), 10);
    EXPECT_EQ(f.Tamano64(), 10);
    EXPECT_TRUE(f.Posiciona(4));
    EXPECT_EQ(f.Lee_Byte(), '4');
    // Relative to the current position: reading '4' left it at 5, and two more give 7.
    EXPECT_TRUE(f.Salta(2));
    EXPECT_EQ(f.Posicion(), 7);
    EXPECT_FALSE(f.Posiciona64(-1));
    char b[3];
    // Lee_En does not go back to where it was: it leaves the position after the bytes it read,
    // here at 10, which is why the one-byte read below finds nothing. The buffer gets no NUL, so
    // the string is built with its length.
    EXPECT_TRUE(f.Lee_En(8, b, 2));
    EXPECT_EQ(std::string(b, 2), "89");
    EXPECT_FALSE(f.Lee_Bloque(b, 1));
    f.Lee_Byte();
    EXPECT_TRUE(f.Fin_Fichero());
    // Moving away from the end makes reading possible again, and Lee_Todo then takes what lies
    // from the current position on, not the whole file.
    f.Posiciona(3);
    DString todo;
    EXPECT_TRUE(f.Lee_Todo(todo));
    EXPECT_EQ(todo, "3456789");
  }
}

TEST(FicheroQOR, HandleModeReachesBeyond4GB) {
  test::Temp_Dir d;
  std::string p = d.File("big.dat");
  const int64_t lejos = 5'000'000'000LL;
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_ACTUALIZAR | MODO_HANDLE);
    // Seeks past the end of an empty file, so the bytes before are a hole that need not take up
    // disk space where the file system supports sparse files. The offset exceeds 2^32 as well as
    // INT32_MAX, so an offset cut to 32 bits would land elsewhere.
    ASSERT_TRUE(f.Posiciona64(lejos));
    ASSERT_TRUE(f.Graba_Entero(0x12345678));
    EXPECT_EQ(f.Posicion64(), lejos + 4);
    EXPECT_EQ(f.Tamano64(), lejos + 4);
    EXPECT_EQ(f.Tamano(), INT32_MAX) << "the 32-bit size saturates";
    int32_t v = 0;
    EXPECT_TRUE(f.Lee_En(lejos, &v, 4));
    EXPECT_EQ(v, 0x12345678);
  }
  TFicheroQOR f(p.c_str(), MODO_LEER | MODO_BINARIO | MODO_HANDLE);
  EXPECT_EQ(f.Tamano64(), lejos + 4);
  f.Posiciona64(lejos);
  EXPECT_EQ(f.Lee_Entero(), 0x12345678);
  // The end is reported as soon as the last byte is consumed, without a further read that fails.
  EXPECT_TRUE(f.Fin_Fichero());
}

// The descriptor reader takes whole spans of its buffer: it must give what
// the byte-by-byte reading of a derived reader gives, line for line and
// number for number, across many buffer boundaries, with comments, blanks,
// VOID, NUL and 0xFF bytes, lines past the length limit and every line end.
TEST(FicheroQOR, HandleModeLinesReadTheSameInSpansAndByteByByte) {
  const char* fines[] = {"\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n"};
  std::string texto;
  for (int k = 0; texto.size() < 400000; ++k) {
    // The content goes by k % 9 and the line end by k % 6, so a given kind of line meets two of
    // the six ends: kind 0 gets CR LF when k is 0 and LF CR when k is 9. The long lines have 20000
    // to 20006 characters, all past the default limit of 19999.
    switch (k % 9) {
      case 0: texto += "  W  Waypoint_" + std::to_string(k) + "  30T 440123.5  ; comment " + std::to_string(k); break;
      case 1: texto += "VOID"; break;
      case 2: texto += "\t  "; break;
      case 3: texto += std::string(size_t(20000 + k % 7), char('a' + k % 26)); break;
      case 4: texto += "a;b;c"; break;
      case 5: texto += Bytes({'x', 0, 'y'}); break;
      case 6: texto += Bytes({'p', 0xFF, 'q'}); break;
      case 7: texto += ";only a comment"; break;
      default: texto += std::string(size_t(k % 300), 'z') + "   "; break;
    }
    texto += fines[k % 6];
  }
  texto += "last; without end";
  test::Temp_Dir d;
  test::Write_File(d.File("t.txt"), texto);
  for (int limite : {0, 7}) {
    SCOPED_TRACE(limite);
    const uint32_t modo = MODO_LEER | MODO_TEXTO | MODO_HANDLE;
    TFicheroQOR rapido(d.File("t.txt").c_str(), modo);
    // Overrides nothing: being a derived type is enough to make it read byte by byte, so it needs
    // no switch like the one in the stream test.
    struct Lento : TFicheroQOR {
      using TFicheroQOR::TFicheroQOR;
    } lento(d.File("t.txt").c_str(), modo);
    DString a, b;
    int leidas = 0;
    while (!lento.Fin_Fichero()) {
      ASSERT_FALSE(rapido.Fin_Fichero()) << leidas;
      const int na = rapido.Lee_Linea(a, limite), nb = lento.Lee_Linea(b, limite);
      ASSERT_EQ(std::string(a.Vista()), std::string(b.Vista())) << leidas;
      ASSERT_EQ(na, nb) << leidas;
      // The span reader has data buffered beyond the current line, so its reported position must
      // still be the logical one just after that line.
      ASSERT_EQ(rapido.Posicion64(), lento.Posicion64()) << leidas;
      ++leidas;
    }
    EXPECT_TRUE(rapido.Fin_Fichero());
    // Guards against a comparison that passes because hardly any lines were read.
    EXPECT_GT(leidas, 100);
  }
}

TEST(FicheroQOR, HandleModeTextReadsTheLastLineWhole) {
  test::Temp_Dir d;
  std::string p = d.File("t.txt");
  test::Write_File(p, "first\r\nlast");
  auto l = Todas_Las_Lineas(p, MODO_LEER | MODO_TEXTO | MODO_HANDLE);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].texto, "first");
  EXPECT_EQ(l[1].texto, "last");
  EXPECT_EQ(l[1].numero, 1);
}

// ---------------------------------------------------------------- backups, safe save

TEST(FicheroQOR, BackupNames) {
  test::Temp_Dir d;
  std::string p = d.File("track.plt");
  test::Write_File(p, "old");
  {
    // MODO_BAK_EXTENSION puts BAK in place of the extension (track.BAK), while MODO_BAK_ANADIDO
    // adds it to the full name (track.plt.BAK). The backup holds the content from before the
    // opening, so the second one contains "new ", with the blank that Graba_Campo adds.
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO | MODO_BAK_EXTENSION);
    f.Graba_Campo("new");
  }
  EXPECT_EQ(test::Read_File(d.File("track.BAK")), "old");
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO | MODO_BAK_ANADIDO);
    f.Graba_Campo("newer");
  }
  EXPECT_EQ(test::Read_File(d.File("track.plt.BAK")), "new ");
  EXPECT_EQ(test::Read_File(p), "newer ");
  // The flag true selects the added form of the name, and an earlier backup of that name is
  // replaced. A missing source gives false and creates no backup.
  EXPECT_TRUE(TFicheroQOR::Copia_Seguridad(p.c_str(), true));
  EXPECT_EQ(test::Read_File(d.File("track.plt.BAK")), "newer ");
  EXPECT_FALSE(TFicheroQOR::Copia_Seguridad(d.File("none.plt").c_str(), false));
  EXPECT_FALSE(Existe(d.File("none.BAK")));
}

TEST(FicheroQOR, SafeSaveReplacesOnlyAtClose) {
  test::Temp_Dir d;
  std::string p = d.File("w.txt");
  test::Write_File(p, "old");
  TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO);
  f.Graba_Campo("new");
  // Forces the buffered text out so that it can be seen on disk. Until the close it lives under
  // the ".$$$" name and the target still holds "old"; closing moves the old content to ".BAK" and
  // the new content to the target.
  f.Vacia_Buffer();
  EXPECT_EQ(test::Read_File(p), "old");
  EXPECT_EQ(test::Read_File(p + ".$$$"), "new ");
  EXPECT_TRUE(f.Cierra());
  EXPECT_EQ(test::Read_File(p), "new ");
  EXPECT_EQ(test::Read_File(p + ".BAK"), "old");
  EXPECT_FALSE(Existe(p + ".$$$"));

  // Completed by the destructor too; a new target needs no backup.
  std::string q = d.File("fresh.txt");
  {
    TFicheroQOR g(q.c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO | MODO_HANDLE);
    g.Graba_Entero(1);
  }
  EXPECT_EQ(test::Read_File(q), Bytes({1, 0, 0, 0}));
  EXPECT_FALSE(Existe(q + ".BAK"));
}

// A save whose backup copy does not fit on the disk still saves, keeps the
// previous backup as it was, and tells the user that the backup is older
// than the file (or missing), naming it and the reason.
TEST(FicheroQOR, ABackupThatCannotBeMadeIsReportedAndThePreviousOneKept) {
  std::vector<std::string> avisos;
  // The receiver fills avisos by reference, so the previous one has to be put back before that
  // vector goes away. The null check matters because building a std::string from a null pointer is
  // undefined.
  TReceptorAvisos anterior = Pon_Receptor_Avisos([&](int codigo, const char* t, int tipo) {
    if (codigo == TFicheroQOR::Aviso_Copia_No_Hecha && tipo == 0) avisos.push_back(t ? t : "");
  });
  // One way of making the backup fail. The start of nombre also selects the method: names
  // beginning with "small" use a small file system, the others a file size limit.
  struct Caso {
    const char* nombre;
    bool bak_previa;
    const char* dice;
  };
  const Caso casos[] = {
      {"file size limit, an older backup", true, "still holds an older version"},
      {"file size limit, no backup yet", false, "there is no backup"},
      {"small file system, an older backup", true, "still holds an older version"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    avisos.clear();
    test::Temp_Dir d;
    const std::string carpeta = d.File("disco");
    ASSERT_TRUE(std::filesystem::create_directories(carpeta));
    const bool pequenyo = std::string(c.nombre).rfind("small", 0) == 0;
    std::unique_ptr<test::Disco_Pequenyo> disco;
    if (pequenyo) {
      disco = std::make_unique<test::Disco_Pequenyo>(carpeta, 96 * 1024);
      // Mounting may be forbidden to the process, so only this case is passed over; the cases with
      // a size limit still count.
      if (!disco->Ok()) {
        std::printf("[ SKIPPED  ] %s: this process may not mount a file system\n", c.nombre);
        continue;
      }
    }
    const std::string p = carpeta + "/w.dat";
    const std::string viejo(40000, 'v');
    test::Write_File(p, viejo);
    if (c.bak_previa) test::Write_File(p + ".BAK", "older backup");
    bool cerrado = false;
    {
      std::unique_ptr<test::Limite_Fichero> limite;
      // On the small disk the filler takes 98304 - 40000 - 8192 - 30000 = 20112 bytes, which
      // leaves at most 38192 free: enough for three new bytes, too little for a copy of the 40000
      // old ones. Otherwise the limit of 20000 bytes per file has the same effect.
      if (pequenyo) {
        // Room for the new content, none for a second copy of the old one.
        test::Write_File(carpeta + "/ocupa", std::string(96 * 1024 - 40000 - 2 * 4096 - 30000, 'o'));
      } else {
        limite = std::make_unique<test::Limite_Fichero>(20000);
        ASSERT_TRUE(limite->Ok());
      }
      TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO);
      f.Graba_Bloque("new", 3);
      cerrado = f.Cierra();
    }
    // A backup that fails does not fail the save: Cierra returns true and the new content is in
    // place. An earlier backup must survive whole, and no partial copy may stay under its
    // temporary name.
    EXPECT_TRUE(cerrado);
    EXPECT_EQ(test::Read_File(p), "new");
    if (c.bak_previa)
      EXPECT_EQ(test::Read_File(p + ".BAK"), "older backup");
    else
      EXPECT_FALSE(Existe(p + ".BAK"));
    EXPECT_FALSE(Existe(p + ".BAK.$$$"));
    // Has to stop the test on a mismatch, because the checks below index avisos[0].
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_NE(avisos[0].find(p + ".BAK"), std::string::npos) << avisos[0];
    EXPECT_NE(avisos[0].find(c.dice), std::string::npos) << avisos[0];
    EXPECT_NE(avisos[0].find(pequenyo ? "No space left on device" : "File too large"), std::string::npos)
        << avisos[0];
  }
  Pon_Receptor_Avisos(anterior);
}

TEST(FicheroQOR, SafeSaveOverReadOnlyFileFailsAtOpen) {
  test::Temp_Dir d;
  std::string p = d.File("ro.txt");
  test::Write_File(p, "keep");
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  TFicheroQOR f;
  // Refused at opening, before any temporary file or backup exists. Leaving it to the close would
  // not do: on POSIX systems a rename needs write permission on the directory, not on the file it
  // replaces.
  EXPECT_FALSE(f.Abre(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO));
  EXPECT_EQ(test::Read_File(p), "keep");
  EXPECT_FALSE(Existe(p + ".$$$"));
  EXPECT_FALSE(Existe(p + ".BAK"));
}

TEST(FicheroQOR, SafeSaveOfAnAppendKeepsTheOldContent) {
  test::Temp_Dir d;
  std::string p = d.File("a.txt");
  test::Write_File(p, "one ");
  {
    // The additions also go to a temporary file, so that file must carry the old content as well
    // for the closed result to be "one 2 ".
    TFicheroQOR f(p.c_str(), MODO_ANADIR | MODO_TEXTO | MODO_SEGURO);
    f.Graba_Entero(2);
  }
  EXPECT_EQ(test::Read_File(p), "one 2 ");
  EXPECT_EQ(test::Read_File(p + ".BAK"), "one ");
}

TEST(FicheroQOR, FailedWriteKeepsTheOldFile) {
  test::Temp_Dir d;
  std::string p = d.File("w.dat");
  test::Write_File(p, "precious");
  // A file size limit makes the writes fail half-way.
  struct rlimit antes;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with EFBIG, the error the test looks for.
  auto anterior = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = antes;
  // Only the soft limit is lowered, so an unprivileged process can raise it again afterwards.
  lim.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
  std::string bloque(70000, 'x');
  bool escrito1, escrito2, cerrado;
  int error_handle = 0, error_stream = 0;
  std::string texto;
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO | MODO_HANDLE);
    // The first 70000 bytes fit under the limit of 100000; the second block would reach 140000 and
    // fails part of the way. Closing after a failed write must return false and drop the temporary
    // file, so the target keeps "precious".
    escrito1 = f.Graba_Bloque(bloque.data(), static_cast<int64_t>(bloque.size()));
    escrito2 = f.Graba_Bloque(bloque.data(), static_cast<int64_t>(bloque.size()));
    cerrado = f.Cierra();
    // What failed is kept for the message: the system's error of the write.
    error_handle = Error_Sistema(f);
  }
  bool stream_ok, stream_cerrado;
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO);
    stream_ok = true;
    // The call stands before the && so that all three writes are made even after one fails.
    // Buffering can delay the error, so the test only requires that some write or the close
    // reports it.
    for (int i = 0; i < 3; ++i) stream_ok = f.Graba_Bloque(bloque.data(), 70000) && stream_ok;
    stream_cerrado = f.Cierra();
    error_stream = Error_Sistema(f);
    // With a recorded system error the message is built from that error and the third argument is
    // not used; without one, as at the end of this test, that argument is the format that receives
    // the name.
    texto = Texto_Fallo_Grabar(f, "w.dat", "unused %s").Texto();
  }
  ::setrlimit(RLIMIT_FSIZE, &antes);
  ::signal(SIGXFSZ, anterior);
  EXPECT_TRUE(escrito1);
  EXPECT_FALSE(escrito2);
  EXPECT_FALSE(cerrado);
  EXPECT_FALSE(stream_ok && stream_cerrado);
  EXPECT_EQ(test::Read_File(p), "precious");
  EXPECT_FALSE(Existe(p + ".$$$"));
  EXPECT_EQ(error_handle, EFBIG);
  EXPECT_EQ(error_stream, EFBIG);
  EXPECT_EQ(texto, "Error writing file w.dat: File too large");
  // A file that failed nothing has no error; a new opening forgets the last.
  TFicheroQOR g;
  EXPECT_EQ(Error_Sistema(g), 0);
  ASSERT_TRUE(g.Abre(p.c_str(), MODO_LEER | MODO_BINARIO));
  EXPECT_EQ(Error_Sistema(g), 0);
  EXPECT_EQ(Texto_Fallo_Grabar(g, "w.dat", "Error creating file %s").Texto(), std::string("Error creating file w.dat"));
}

TEST(FicheroQOR, ExceptionDuringSafeSaveKeepsTheOldFile) {
  test::Temp_Dir d;
  std::string p = d.File("w.txt");
  test::Write_File(p, "old");
  try {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO);
    f.Graba_Campo("half");
    // The destructor runs during stack unwinding, where it must discard the half-written temporary
    // file instead of completing the save.
    throw std::runtime_error("writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(test::Read_File(p), "old");
  EXPECT_FALSE(Existe(p + ".$$$"));
  // A file opened inside a handler still commits normally.
  try {
    // Inside the handler the exception is already caught and nothing is unwinding, so this save
    // has to be completed like any other.
    throw 1;
  } catch (int) {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO);
    f.Graba_Campo("new");
    EXPECT_TRUE(f.Cierra());
  }
  EXPECT_EQ(test::Read_File(p), "new ");
}

// ---------------------------------------------------------------- dates, monitors

TEST(FicheroQOR, DatesAndSpansInBothModes) {
  test::Temp_Dir d;
  std::string p = d.File("t.dat");
  TTemps t = TTemps::TTemps_Fecha(2024, 3, 9, 14, 5, 7);
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_TEXTO);
    f.Graba_TTemps(t);
    f.Graba_TDifTemps(TDifTemps(90.25));
  }
  EXPECT_EQ(test::Read_File(p), "09-MAR-24 14:05:07 90.2 ");
  {
    TFicheroQOR f(p.c_str(), MODO_LEER | MODO_TEXTO);
    TTemps r;
    TDifTemps s;
    EXPECT_TRUE(f.Lee_TTemps(r));
    EXPECT_TRUE(f.Lee_TDifTemps(s));
    EXPECT_TRUE(r.Igual(t));
    // The span was 90.25 but text keeps one decimal, so 90.2 is what comes back. The date survives
    // whole, even though its year is written with two digits.
    EXPECT_DOUBLE_EQ(s.Seg, 90.2);
  }
  t.Segundo = 7.5f;
  {
    TFicheroQOR f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    f.Graba_TTemps(t);
    f.Graba_TDifTemps(TDifTemps(-1.5));
  }
  float s75 = 7.5f;
  double d15 = -1.5;
  // Four leading zero bytes, then day 9, month 3, year 2024 (E8 07), hour 14 and minute 5 as
  // four-byte integers, the seconds as a float and the span as a double: 36 bytes in all.
  std::string esperado = Bytes({0, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 0xE8, 7, 0, 0, 14, 0, 0, 0, 5, 0, 0, 0}) +
                         std::string(reinterpret_cast<const char*>(&s75), 4) +
                         std::string(reinterpret_cast<const char*>(&d15), 8);
  EXPECT_EQ(test::Read_File(p), esperado);
  // Readers ignore the first four bytes.
  std::string otro = esperado;
  otro[0] = 'Q';
  test::Write_File(p, otro);
  TFicheroQOR f(p.c_str(), MODO_LEER | MODO_BINARIO);
  TTempsUTC r;
  TDifTemps s;
  EXPECT_TRUE(f.Lee_TTemps(r));
  EXPECT_TRUE(f.Lee_TDifTemps(s));
  EXPECT_EQ(r.Anyo, 2024);
  EXPECT_EQ(r.Segundo, 7.5f);
  EXPECT_TRUE(r.Igual(t));
  EXPECT_EQ(s.Seg, -1.5);
  EXPECT_FALSE(f.Lee_TTemps(r)) << "past the end";
}

namespace {

// Records the size of every block that reaches the stream, and cancels the
// monitor after a given number of them.
class Fichero_Trozos : public TFicheroQOR {
 public:
  using TFicheroQOR::TFicheroQOR;
  std::vector<int64_t> trozos;
  // Not owned; while it is null nothing is cancelled. cancela_tras counts pieces from 1 and is
  // compared with the size of trozos, so trozos must be cleared before a new count.
  TMonitorProc* cancela = nullptr;
  size_t cancela_tras = 0;
  bool Lee_Bloque(void* b, int64_t n, TMonitorProc* m, int32_t t) override {
    if (!m) Anota(n);
    return TFicheroQOR::Lee_Bloque(b, n, m, t);
  }
  bool Graba_Bloque(const void* b, int64_t n, TMonitorProc* m, int32_t t) override {
    if (!m) Anota(n);
    return TFicheroQOR::Graba_Bloque(b, n, m, t);
  }

 private:
  // Runs before the base class moves the piece, so a cancellation falls during that piece, which
  // is still completed. With cancela_tras 2 and pieces of 32000 the transfer stops at 64000.
  void Anota(int64_t n) {
    trozos.push_back(n);
    if (cancela && trozos.size() == cancela_tras) cancela->Cancela();
  }
};

}  // namespace

TEST(FicheroQOR, BlockTransfersWithAMonitorGoInChunks) {
  test::Temp_Dir d;
  std::string p = d.File("m.dat");
  std::string datos(100000, 'm');
  {
    Fichero_Trozos f(p.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    TMonitorProc mon;
    EXPECT_TRUE(f.Graba_Bloque(datos.data(), 100000, &mon, 40000));
    EXPECT_EQ(f.trozos, (std::vector<int64_t>{40000, 40000, 20000}));
    EXPECT_EQ(mon.Posicion.load(), 100000);
    EXPECT_EQ(mon.Total.load(), 100000);
  }
  Fichero_Trozos f(p.c_str(), MODO_LEER | MODO_BINARIO);
  std::string leido(100000, '\0');
  TMonitorProc mon;
  // A piece size of 0 selects the default of 32000, so 100000 bytes go as three full pieces and
  // one of 4000.
  EXPECT_TRUE(f.Lee_Bloque(leido.data(), 100000, &mon, 0));
  EXPECT_EQ(f.trozos, (std::vector<int64_t>{32000, 32000, 32000, 4000}));
  EXPECT_EQ(leido, datos);
  // Cancelled during the second chunk: false once that chunk is done.
  f.Posiciona(0);
  f.trozos.clear();
  TMonitorProc otro;
  f.cancela = &otro;
  f.cancela_tras = 2;
  EXPECT_FALSE(f.Lee_Bloque(leido.data(), 100000, &otro, 0));
  EXPECT_EQ(f.trozos.size(), 2u);
  EXPECT_EQ(otro.Posicion.load(), 64000);
  // A short read ends the transfer with false.
  f.Posiciona(90000);
  f.cancela = nullptr;
  TMonitorProc tercero;
  EXPECT_FALSE(f.Lee_Bloque(leido.data(), 20000, &tercero, 0));
}
