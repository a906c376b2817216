/*
 * Checks DString, a string held in a single pointer, together with the free text functions
 * declared beside it. Most tests are tables of inputs and expected texts; replacement and
 * multibyte search are also run on random input against a slow, simple reference. Three points
 * return throughout: a string may have no block at all and must still behave as an empty text,
 * arguments may point into the very string being changed, and a block carries a decimals setting
 * that most assignments keep. The last tests cover shared texts, where many strings point to one
 * copy until one of them is edited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Dstring.h"
#include "Plat_text.h"
#include "Vectorq.h"

namespace {

// Copies through Texto(), so each string is read up to its first NUL.
std::vector<std::string> Textos(const std::vector<DString>& v) {
  std::vector<std::string> r;
  for (const auto& s : v) r.emplace_back(s.Texto());
  return r;
}

// ---------------------------------------------------------------- storage

TEST(DString, EmptyFormsAreOneTextAndOwnNothing) {
  // Four ways of being empty: no text ever given, an empty text, a null, and a text replaced by a
  // null. They differ in capacity but must be equal in every comparison below.
  DString nunca;
  DString vacio("");
  DString nulo(static_cast<const char*>(nullptr));
  DString asignado_nulo("abc");
  asignado_nulo.Asigna_Texto(nullptr);

  EXPECT_EQ(nunca.Capacidad(), 0);
  EXPECT_EQ(nulo.Capacidad(), 0);
  EXPECT_EQ(vacio.Capacidad(), 13);  // an empty text still gets its block
  EXPECT_GT(asignado_nulo.Capacidad(), 0);  // emptying keeps the block
  // A string without a block hands out one common empty text, so Texto() can be read without a
  // null check.
  EXPECT_EQ(nunca.Texto(), Cadena_Vacia);

  const DString* todos[] = {&nunca, &vacio, &nulo, &asignado_nulo};
  for (const DString* a : todos) {
    EXPECT_EQ(a->Longitud(), 0);
    EXPECT_STREQ(a->Texto(), "");
    EXPECT_TRUE(*a == "");
    EXPECT_TRUE(*a == nullptr);
    for (const DString* b : todos) EXPECT_TRUE(*a == *b);
    EXPECT_EQ(a->Compara("x"), -1);
    EXPECT_EQ(a->Caracter(0), 0);
  }
  EXPECT_EQ(DString("x").Compara(""), 1);
  EXPECT_EQ(DString("x").Compara(nullptr), 1);
}

TEST(DString, OnePointerWithHeaderInFront) {
  // Capacity and decimals cannot be in the object, which is just a pointer; they travel in the
  // header of the block. That is why a string without a block can only report the default of 1
  // decimal.
  static_assert(sizeof(DString) == sizeof(void*));
  DString s("abc");
  // The characters start right after the header, in the block the string owns.
  EXPECT_EQ(s.Texto(), s.Buffer(0));
  EXPECT_EQ(s.Decimales(), 1);
  EXPECT_EQ(DString().Decimales(), 1);
}

TEST(DString, ReserveGrowsByHalfAgainPlusConstant) {
  DString s;
  // A negative size asks for nothing and creates no block, while 0 does create one.
  s.Reserva(-1);
  EXPECT_EQ(s.Capacidad(), 0);
  s.Reserva(0);
  EXPECT_EQ(s.Capacidad(), 13);
  std::strcpy(s.Buffer(0), "keep");
  const char* antes = s.Texto();
  // A capacity of 13 still serves a request for 11, so the block stays and pointers into it remain
  // valid. A request for 12 no longer fits and grows it to 21 + 11 = 32.
  s.Reserva(11);
  EXPECT_EQ(s.Capacidad(), 13);
  EXPECT_EQ(s.Texto(), antes);
  s.Pon_Decimales(4);
  s.Reserva(12);
  EXPECT_EQ(s.Capacidad(), (3 * 14) / 2 + 11);
  EXPECT_STREQ(s.Texto(), "keep");
  EXPECT_EQ(s.Decimales(), 4);  // carried into the new block
  s.Reserva(5);
  EXPECT_EQ(s.Capacidad(), 32);  // never shrinks
}

TEST(DString, ElemBufferAndLast) {
  DString s;
  // Elem grows the string as needed and returns a writable character, so a string can be built by
  // index from nothing.
  s.Elem(0) = 'a';
  s.Elem(1) = 'b';
  EXPECT_STREQ(s.Texto(), "ab");  // fresh blocks read as NUL past the text
  EXPECT_GE(s.Capacidad(), 4);
  EXPECT_EQ(s.Caracter(1), 'b');
  EXPECT_EQ(s.Caracter(2), 0);
  // Reading outside the text gives 0, even past the capacity, and unlike Elem it does not grow the
  // block.
  EXPECT_EQ(s.Caracter(50), 0);
  *s.Ultimo() = 'z';
  EXPECT_STREQ(s.Texto(), "az");
  char* b = s.Buffer(100);
  EXPECT_GE(s.Capacidad(), 112);
  std::strcpy(b, "written");
  // The text was written through the raw pointer, so the length has to come from the terminator
  // and not from a stored count.
  EXPECT_EQ(s.Longitud(), 7);
  // Emptying keeps the block for later use; only the text goes.
  s.Vacia();
  EXPECT_STREQ(s.Texto(), "");
  EXPECT_GE(s.Capacidad(), 112);
  DString e;
  // Ultimo returns a pointer meant for writing, so it cannot point to the common empty text.
  EXPECT_NE(e.Ultimo(), nullptr);  // an empty string first gets a block
  EXPECT_GT(e.Capacidad(), 0);
}

TEST(DString, CopyMoveAndConversions) {
  DString a("hello");
  a.Pon_Decimales(3);
  DString copia(a);
  EXPECT_STREQ(copia.Texto(), "hello");
  EXPECT_NE(copia.Texto(), a.Texto());  // copies never share blocks
  EXPECT_EQ(copia.Decimales(), 1);      // a new block starts with 1
  DString sin_bloque;
  DString copia_vacia(sin_bloque);
  EXPECT_EQ(copia_vacia.Capacidad(), 0);

  // Move construction takes the block itself and leaves the source without one, unlike Pasa_A,
  // which leaves its source with a block.
  DString movida(std::move(copia));
  EXPECT_STREQ(movida.Texto(), "hello");
  EXPECT_EQ(copia.Capacidad(), 0);  // NOLINT: moved-from is empty
  EXPECT_STREQ(copia.Texto(), "");

  // Assignments keep this string's decimals, moves included.
  DString d;
  // The source of the move has 3 decimals and d has 2: the text comes over, the setting does not.
  d.Pon_Decimales(2);
  d = std::move(a);
  EXPECT_STREQ(d.Texto(), "hello");
  EXPECT_EQ(d.Decimales(), 2);
  // The source has no block, yet d must keep its decimals, so assigning it may not simply drop the
  // header of d.
  d = DString();
  EXPECT_STREQ(d.Texto(), "");
  EXPECT_EQ(d.Decimales(), 2);
  d = "x";
  d = std::string("from std::string");
  EXPECT_EQ(d.Vista(), "from std::string");
  EXPECT_TRUE(d == std::string("from std::string"));
  EXPECT_TRUE(std::string_view("from std::string") == d);
  // Comparison with a std::string covers the whole length; a shared beginning is not enough.
  EXPECT_FALSE(d == std::string("from"));
  EXPECT_TRUE(DString() == std::string());
  EXPECT_EQ(d.A_AnsiString(), std::string("from std::string"));
  EXPECT_EQ(d.Decimales(), 2);

  // The view has no terminator after "bcd", so the constructor must go by its length.
  DString sv(std::string_view("abcdef").substr(1, 3));
  EXPECT_STREQ(sv.Texto(), "bcd");
  DString st(std::string("std"));
  EXPECT_STREQ(st.Texto(), "std");
  // An empty std::string or CDString creates no block, whereas the literal "" does.
  EXPECT_EQ(DString(std::string()).Capacidad(), 0);

  const char palabra[] = "word rest";
  // CDString keeps the caller's pointer and copies nothing, so the array must live as long as the
  // view.
  CDString vista(palabra);
  EXPECT_EQ(vista.Texto(), palabra);
  EXPECT_STREQ(DString(vista).Texto(), "word rest");
  EXPECT_EQ(DString(CDString()).Capacidad(), 0);
  EXPECT_EQ(DString(CDString("")).Capacidad(), 0);
  DString v2;
  v2.Asigna_CDString(vista);
  EXPECT_STREQ(v2.Texto(), "word rest");

  DString self("self");
  // Assigning a string to itself must not free or empty the text before it is read.
  self = self;
  EXPECT_STREQ(self.Texto(), "self");

  std::vector<DString> ordenadas = {"pear", "apple", "", "fig"};
  // Sorting moves strings around and uses their own order, in which the empty string comes first.
  std::sort(ordenadas.begin(), ordenadas.end());
  EXPECT_EQ(Textos(ordenadas), (std::vector<std::string>{"", "apple", "fig", "pear"}));
}

// ---------------------------------------------------------------- assignment

TEST(DString, AssignmentForms) {
  DString s;
  // Asigna_N takes at most the given number of characters; 0 empties the string.
  s.Asigna_N("abcdef", 3);
  EXPECT_STREQ(s.Texto(), "abc");
  s.Asigna_N("xy", 0);
  EXPECT_STREQ(s.Texto(), "");

  DString p("payload");
  DString q;
  p.Pasa_A(q);
  EXPECT_STREQ(q.Texto(), "payload");
  EXPECT_STREQ(p.Texto(), "");
  // After Pasa_A the source is empty but still has a block.
  EXPECT_GT(p.Capacidad(), 0);

  // Text taken from inside the same string.
  DString a("0123456789");
  // The source lies in the block being written, so the characters must be moved with overlap in
  // mind.
  a.Asigna_Texto(a.Texto() + 4);
  EXPECT_STREQ(a.Texto(), "456789");
  // The string is its own source: growing may move the block, and writing covers the terminator
  // that marks the end of the source.
  a.Anade(a);
  EXPECT_STREQ(a.Texto(), "456789456789");
  // Offset 10 of "456789456789" is "89", which is added at the end.
  a.Anade_Texto(a.Texto() + 10);
  EXPECT_STREQ(a.Texto(), "45678945678989");
  a.Asigna_N(a.Texto() + 1, 2);
  EXPECT_STREQ(a.Texto(), "56");
  // The inserted text "56" is the string itself: it goes in after the first '5', giving "5" + "56"
  // + "6". Opening the gap first would spoil the source.
  a.Inserta_Texto(a.Texto(), 1);
  EXPECT_STREQ(a.Texto(), "5566");
}

TEST(DString, FormatWritesAnyLength) {
  DString s;
  s.Formatea("%d-%s", 42, "x");
  EXPECT_STREQ(s.Texto(), "42-x");
  // Longer than any fixed scratch buffer, and taking its argument from itself.
  std::string largo(5000, 'q');
  s.Formatea("<%s|%d>", largo.c_str(), 7);
  EXPECT_EQ(s.A_AnsiString(), "<" + largo + "|7>");
  // The argument is the current text, so the new one must be complete before the old one is
  // overwritten or freed.
  s.Formatea("[%s]", s.Texto());
  EXPECT_EQ(s.A_AnsiString(), "[<" + largo + "|7>]");
  // Formatting replaces the text but not the decimals, and the precision in the format rules over
  // them.
  s.Pon_Decimales(0);
  s.Formatea("%s", "");
  EXPECT_STREQ(s.Texto(), "");
  EXPECT_EQ(s.Decimales(), 0);
  // 1.005 has no exact binary form and is stored slightly below, so two decimals give 1.00.
  s.Formatea("%.2f", 1.005);
  EXPECT_STREQ(s.Texto(), "1.00");  // C-locale point whatever the interface sets
}

TEST(DString, WideToUtf8) {
  DString s;
  // One character for each UTF-8 length, from 1 to 4 bytes; the last is a surrogate pair, two
  // units that become one character.
  s.Asigna_Wide(u"a\u00F1\u20AC\U0001F600");
  EXPECT_STREQ(s.Texto(), "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80");
  // The count is in 16-bit units and stops before the terminator.
  s.Asigna_Wide(u"abcdef", 2);
  EXPECT_STREQ(s.Texto(), "ab");
  // A unit of the BMP takes 3 bytes: n units of them never fit in n + 20.
  std::u16string euros(100, u'\u20AC');
  // 100 units of 3 bytes each give 300 bytes.
  s.Asigna_Wide(euros.c_str(), static_cast<int>(euros.size()));
  EXPECT_EQ(s.Longitud(), 300);
  // A surrogate without its partner is written as U+FFFD, the bytes EF BF BD, and the text goes on
  // after it.
  const char16_t suelto[] = {u'x', 0xD800, u'y', 0};
  s.Asigna_Wide(suelto);
  EXPECT_STREQ(s.Texto(), "x\xEF\xBF\xBDy");
  s.Asigna_Wide(nullptr);
  EXPECT_STREQ(s.Texto(), "");
}

// ---------------------------------------------------------------- appending

TEST(DString, DecimalsGovernAppendedReals) {
  struct Caso {
    // The value 99 leaves the default of 1 decimal in place. A setting of -1 writes 6 decimals, as
    // printf does without a precision. With 0 decimals, exact halves go to the even neighbour: 2.5
    // gives "2" and 3.5 gives "4". A small negative number keeps its sign as "-0.00".
    int decimales;  // 99: never set
    double x;
    const char* esperado;
  } casos[] = {
      {99, 3.14159, "3.1"}, {99, 2.5, "2.5"},       {3, 3.14159, "3.142"}, {-1, 3.14159, "3.141590"},
      {0, 2.5, "2"},        {0, 3.5, "4"},          {2, -0.001, "-0.00"},  {1, 1e20, "100000000000000000000.0"},
      {5, 0.1, "0.10000"},  {127, 1.0, nullptr},
  };
  // The case with 127 decimals has no expected text; its length is checked instead: "1", the point
  // and 127 digits. It needs far more room than an ordinary number.
  for (const auto& c : casos) {
    DString s;
    if (c.decimales != 99) s.Pon_Decimales(c.decimales);
    s.Anade_Real(c.x);
    if (c.esperado)
      EXPECT_STREQ(s.Texto(), c.esperado) << c.decimales << " " << c.x;
    else
      EXPECT_EQ(s.Longitud(), 2 + 127);
  }
  DString f;
  f.Anade_Float(0.1f);
  EXPECT_STREQ(f.Texto(), "0.1");
  f.Pon_Decimales(-1);
  // Vacia removes the text only, so the decimals set just before still apply to the next number.
  f.Vacia();
  f.Anade_Float(0.1f);
  EXPECT_STREQ(f.Texto(), "0.100000");
  f.Pon_Decimales(9);
  f.Vacia();
  f.Anade_Float(0.1f);
  EXPECT_STREQ(f.Texto(), "0.100000001");  // the float's own value, as printf shows it

  // Here n counts places for the whole number and not decimals: 12.3456 with 5 gives "12.346", but
  // its negative gives "-12.35" because the sign takes one. An integer part longer than n is still
  // written whole: 123456.7 with 3 gives "123457".
  struct Digitos {
    double x;
    int n;
    const char* esperado;
  } digitos[] = {{12.3456, 5, "12.346"}, {-12.3456, 5, "-12.35"}, {123456.7, 3, "123457"},
                 {0.25, 3, "0.25"},      {-0.5, 2, "-0.5"}};
  for (const auto& d : digitos) {
    DString s("old");
    s.Asigna_Real_Digitos(d.x, d.n);
    EXPECT_STREQ(s.Texto(), d.esperado) << d.x;
  }
}

TEST(DString, AppendsChainAndWriteNumbers) {
  DString s;
  // Each call returns the string, so they chain. The unsigned value does not fit in a signed int,
  // and appending character 0 adds nothing.
  s.Anade_Texto("a").Anade_Entero(-5).Anade_Caracter(',').Anade_Sin_Signo(4000000000u).Anade_Caracter(0);
  s.Anade_Caracter(',').Anade_Corto(-32768).Anade_Caracter(',').Anade_Byte(200).Anade_Caracter(',');
  // -9000000000 needs a long of 64 bits. A null text adds nothing.
  s.Anade_Largo(-9000000000L).Anade_Caracter(',').Anade_Largo_Sin_Signo(42UL).Anade_Texto(nullptr);
  s.Anade_AnsiString(std::string_view("|sv"));
  EXPECT_STREQ(s.Texto(), "a-5,4000000000,-32768,200,-9000000000,42|sv");

  DString sin_bloque, destino;
  // Anade_Si_Texto leaves the destination without a block when there is nothing to add; Anade
  // creates one all the same.
  destino.Anade_Si_Texto(sin_bloque);
  EXPECT_EQ(destino.Capacidad(), 0);
  destino.Anade(sin_bloque);
  EXPECT_GT(destino.Capacidad(), 0);

  // Many appends stay amortised and correct.
  DString largo;
  std::string esperado;
  // The expected text grows beside it, so a digit lost in a change of block would show.
  for (int i = 0; i < 2000; ++i) {
    largo.Anade_Entero(i);
    esperado += std::to_string(i);
  }
  EXPECT_EQ(largo.A_AnsiString(), esperado);
}

// ---------------------------------------------------------------- comparison

TEST(DString, ComparisonsTreatNullAndEmptyAlike) {
  // With one side empty, the caseless and the bounded comparisons give 1 whichever side it is, so
  // there only zero or not zero can be relied on. Compara does give the order, -1 for an empty
  // string against "x". Compara_N looks at 2 characters here: "ab" and "abc" are equal for it.
  struct Caso {
    const char* esto;  // nullptr: a string without a block
    const char* texto;
    int compara, sin_may, n2;
  } casos[] = {
      {nullptr, nullptr, 0, 0, 0}, {nullptr, "", 0, 0, 0},   {"", nullptr, 0, 0, 0},
      {nullptr, "x", -1, 1, 1},    {"", "x", -1, 1, 1},      {"x", nullptr, 1, 1, 1},
      {"x", "", 1, 1, 1},          {"abc", "abc", 0, 0, 0},  {"abc", "ABC", 1, 0, 1},
      {"abc", "abd", -1, -1, 0},   {"abd", "ABC", 1, 1, 1},  {"ab", "abc", -1, -1, 0},
  };
  for (const auto& c : casos) {
    DString s(c.esto);
    EXPECT_EQ(s.Compara(c.texto), c.compara) << (c.esto ? c.esto : "null") << " / " << (c.texto ? c.texto : "null");
    EXPECT_EQ(s.Compara_Sin_Mayusculas(c.texto), c.sin_may)
        << (c.esto ? c.esto : "null") << " / " << (c.texto ? c.texto : "null");
    EXPECT_EQ(s.Compara_N(c.texto, 2), c.n2) << (c.esto ? c.esto : "null") << " / " << (c.texto ? c.texto : "null");
  }
  EXPECT_TRUE(DString("a").Menor(DString("b")));
  EXPECT_TRUE(DString("b").Mayor(DString("a")));
  EXPECT_TRUE(DString("a") != "b");
  EXPECT_TRUE(DString("a") != DString());
  // A string without a block and one with an empty text are not different, although their
  // capacities are.
  EXPECT_FALSE(DString() != DString(""));
  EXPECT_EQ(Compara_Sin_Mayusculas("Hello", "hELLO"), 0);
  EXPECT_LT(Compara_Sin_Mayusculas("a", "B"), 0);
  EXPECT_EQ(Compara_Sin_Mayusculas(nullptr, ""), 0);
  // Two characters match without regard to case; the third, 'x' against 'y', makes the difference.
  EXPECT_EQ(Compara_N_Sin_Mayusculas("ABx", "aby", 2), 0);
  EXPECT_NE(Compara_N_Sin_Mayusculas("ABx", "aby", 3), 0);
}

// ---------------------------------------------------------------- searching

TEST(DString, CharacterSearches) {
  DString s("a,b;c,d");
  EXPECT_EQ(s.Busca_Caracter(','), 1);
  EXPECT_EQ(s.Busca_Caracter('x'), -1);
  // Searching for 0 finds the terminator, so it gives the length, as strchr would.
  EXPECT_EQ(s.Busca_Caracter(0), 7);
  EXPECT_EQ(s.Busca_Caracter_Desde(2, ','), 5);
  EXPECT_EQ(s.Busca_Caracter_Desde(6, ','), -1);
  // A start past the end finds nothing and reads nothing there.
  EXPECT_EQ(s.Busca_Caracter_Desde(50, ','), -1);
  // The number is how many characters are looked at: ';' is at index 3, outside the first 3 and
  // inside the first 4. A count beyond the text stops at its end.
  EXPECT_EQ(s.Busca_Caracter_N(';', 3), -1);
  EXPECT_EQ(s.Busca_Caracter_N(';', 4), 3);
  EXPECT_EQ(s.Busca_Caracter_N('d', 100), 6);
  EXPECT_EQ(s.Busca_Ultimo(','), 5);
  EXPECT_EQ(s.Busca_Ultimo(0), 7);
  EXPECT_EQ(s.Busca_Texto("c,"), 4);
  EXPECT_EQ(s.Busca_Texto("zz"), -1);
  EXPECT_EQ(s.Busca_Texto(nullptr), -1);
  EXPECT_EQ(s.Cuenta_Caracter(','), 2);
  // Counting does not include the terminator, unlike searching for it.
  EXPECT_EQ(s.Cuenta_Caracter(0), 0);

  DString nada;
  // Without a block the results are those of an empty text: 0 for the terminator, -1 for the rest.
  EXPECT_EQ(nada.Busca_Caracter(0), 0);
  EXPECT_EQ(nada.Busca_Caracter('a'), -1);
  EXPECT_EQ(nada.Busca_Ultimo(0), 0);
  EXPECT_EQ(nada.Busca_Ultimo('a'), -1);
}

TEST(DString, MultibyteSearchNeverMatchesInsideACharacter) {
  // "é" is C3 A9 in UTF-8; "©" is C2 A9.
  DString s("x\xC3\xA9y\xC2\xA9\xA9z");
  // The search by bytes does find the second byte of "é".
  EXPECT_EQ(s.Busca_Caracter_Desde(0, '\xA9'), 2);
  // The lone A9 at index 6 is no part of a valid sequence: a character of its own.
  EXPECT_EQ(s.Busca_Caracter_MBCS(0, '\xA9'), 6);
  EXPECT_EQ(s.Busca_Caracter_MBCS(0, 'y'), 3);
  EXPECT_EQ(s.Busca_Caracter_MBCS(4, 'y'), -1);
  EXPECT_EQ(s.Busca_Caracter_MBCS(0, '\xC3'), -1);
  // Index 2 is the middle of "é"; a start inside a character must not upset the reading of those
  // that follow.
  EXPECT_EQ(s.Busca_Caracter_MBCS(2, 'z'), 7);
  EXPECT_EQ(s.Busca_Caracter_MBCS(8, 'z'), -1);
  EXPECT_EQ(s.Busca_Caracter_MBCS(99, 'z'), -1);
  // A lead byte that starts no valid sequence is a character of its own, and so
  // is the byte after it.
  DString t("\xC3(\xE2\x82\xAC\xE2\x82");  // bad C3, "€", a cut "€"
  EXPECT_EQ(t.Busca_Caracter_MBCS(0, '\xC3'), 0);
  // The 82 at index 3 belongs to the whole "€" and is passed over; the one at 6 is left from the
  // cut sequence and counts.
  EXPECT_EQ(t.Busca_Caracter_MBCS(0, '\x82'), 6);
  EXPECT_EQ(t.Busca_Caracter_MBCS(0, '\xE2'), 5);
  EXPECT_EQ(t.Busca_Caracter_MBCS(0, '\xAC'), -1);

  // Against a walk over the characters from the start, on mixed bytes.
  std::mt19937 azar(11);
  // A few lead and continuation bytes and one ASCII letter, so that random texts often hold whole,
  // cut and stray sequences.
  const char bytes[] = {'a', '\xC3', '\xA9', '\xE2', '\x82', '\xAC', '\xF0', '\x9F'};
  for (int n = 0; n < 3000; ++n) {
    std::string texto(azar() % 12, 'a');
    for (char& b : texto) b = bytes[azar() % 8];
    char c = bytes[azar() % 8];
    // Starts go up to 12 while texts have at most 11 bytes, so starts at and past the end are
    // tried too.
    int inicio = static_cast<int>(azar() % 13);
    int esperado = -1;
    for (size_t i = 0; i < texto.size();) {
      size_t j = i;
      plat::Decode_UTF8(texto, j);
      // Only a character of a single byte can match, which covers both ASCII and a byte that
      // starts no valid sequence. The walk always starts from 0, so it knows where each character
      // begins whatever the start asked for.
      if (j - i == 1 && static_cast<int>(i) >= inicio && texto[i] == c) {
        esperado = static_cast<int>(i);
        break;
      }
      i = j;
    }
    ASSERT_EQ(DString(texto).Busca_Caracter_MBCS(inicio, c), esperado) << texto << " " << inicio;
  }
}

// Digits and the underscore count as word letters, so "cat0" and "a_cat" hold no whole word "cat".
// In "xcat" the search starts at 1, but the 'x' before the start still counts against a whole
// word.
TEST(DString, WordSearchFlags) {
  struct Caso {
    const char* texto;
    const char* buscado;
    int inicio;
    bool entera, sin_may;
    int esperado;
  } casos[] = {
      {"concat cat", "cat", 0, true, false, 7},   {"cat0", "cat", 0, true, false, -1},
      {"concat cat", "cat", 0, false, false, 3},  {"concat cat", "cat", 4, false, false, 7},
      {"a_cat cat_", "cat", 0, true, false, -1},  {"(cat)", "cat", 0, true, false, 1},
      {"cat", "cat", 0, true, false, 0},          {"The CAT", "cat", 0, false, true, 4},
      {"The CAT", "cat", 0, false, false, -1},    {"concat Cat", "CAT", 0, true, true, 7},
      {"cat", "cat", 1, true, false, -1},         {"xcat", "cat", 1, true, false, -1},
      {"ab", "abc", 0, true, true, -1},           {"ab", "ab", 9, false, false, -1},
  };
  for (const auto& c : casos)
    EXPECT_EQ(DString(c.texto).Busca_Palabra(c.buscado, c.inicio, c.entera, c.sin_may), c.esperado)
        << c.texto << " / " << c.buscado << " " << c.inicio << c.entera << c.sin_may;
  // An empty search text in an empty string is not found, rather than found at 0.
  EXPECT_EQ(DString().Busca_Palabra("", 0, false, false), -1);
  EXPECT_EQ(DString("abc").Busca_Palabra(nullptr), -1);
}

TEST(DString, SeparatorAndParenthesisSearch) {
  // The result is where the next word starts, not where the separator is: "key  value" gives 5,
  // past both blanks. Blanks between quotes are not separators. With only blanks after the word
  // there is no next one, hence -1; blanks at the start are skipped, so " x" gives 1.
  struct Caso {
    const char* texto;
    int esperado;
  } casos[] = {
      {"key  value", 5}, {"\"a b\" c", 6}, {"word", -1}, {"word   ", -1}, {" x", 1}, {"", -1},
  };
  for (const auto& c : casos) EXPECT_EQ(DString(c.texto).Busca_Separador(" \t"), c.esperado) << c.texto;

  int abre = 99, cierra = 99;
  // In "f(a(b)c)" the pair is the last opening parenthesis, at 3, and the first closing one, at 5.
  EXPECT_TRUE(DString("f(a(b)c)").Busca_Parentesis(abre, cierra));
  EXPECT_EQ(abre, 3);
  EXPECT_EQ(cierra, 5);
  // A closing parenthesis with no opening one is still accepted: abre becomes -1, so callers must
  // check it before using it as an index. An opening one that comes after the closing one gives
  // false.
  EXPECT_TRUE(DString("x)").Busca_Parentesis(abre, cierra));
  EXPECT_EQ(abre, -1);
  EXPECT_EQ(cierra, 1);
  EXPECT_FALSE(DString("a)b(c").Busca_Parentesis(abre, cierra));
  EXPECT_FALSE(DString("plain").Busca_Parentesis(abre, cierra));
}

// ---------------------------------------------------------------- editing

TEST(DString, DeletingAndReplacingCharacters) {
  DString s("a-b-c");
  // Returns where the text was cut, or -1 when the character is absent.
  EXPECT_EQ(s.Corta_En('-'), 1);
  EXPECT_STREQ(s.Texto(), "a");
  EXPECT_EQ(s.Corta_En('x'), -1);
  s = "a-b-c";
  // Borra_Caracter removes the first occurrence only, Borra_Todos all of them, and
  // Borra_Caracteres every character found in a set; each tells whether anything was removed.
  EXPECT_TRUE(s.Borra_Caracter('-'));
  EXPECT_STREQ(s.Texto(), "ab-c");
  EXPECT_FALSE(s.Borra_Caracter('x'));
  EXPECT_TRUE(s.Borra_Todos('-'));
  EXPECT_STREQ(s.Texto(), "abc");
  s = "a b\tc-d";
  EXPECT_TRUE(s.Borra_Caracteres(" \t-"));
  EXPECT_STREQ(s.Texto(), "abcd");
  s = "1.2.3";
  EXPECT_EQ(s.Sustituye_Caracter('.', ','), 2);
  EXPECT_STREQ(s.Texto(), "1,2,3");
  s = "&File";
  EXPECT_STREQ(s.Quita_Ampersand(), "File");
  s = "abc";
  s.Inserta_Texto("XY", 1);
  EXPECT_STREQ(s.Texto(), "aXYbc");
  // Position 5 is the length, so the text goes at the end. The next call asks for 7 when the
  // length is 6, and changes nothing.
  s.Inserta_Texto("!", 5);
  EXPECT_STREQ(s.Texto(), "aXYbc!");
  s.Inserta_Texto("?", 7);
  EXPECT_STREQ(s.Texto(), "aXYbc!");
}

// Replacement by searching again from the start, step by step, as a reference for
// the cases where that ends; `pasos` caps the work.
int Sustituye_Referencia(std::string& s, const std::string& t, const std::string& n, bool entera, int pasos) {
  // Uses the program's own test for word letters, so the reference and DString can differ only in
  // how they search and replace.
  auto palabra = [](char c) { return Es_Letra_Palabra(c); };
  int cuenta = 0;
  for (;;) {
    // The search begins again at 0 after each replacement, so text formed by joining the new piece
    // with its surroundings is found too.
    size_t p = std::string::npos;
    for (size_t i = 0; i + t.size() <= s.size(); ++i) {
      if (s.compare(i, t.size(), t) != 0) continue;
      // A candidate touching a word letter on either side is passed over and the search goes on to
      // the next one.
      if (entera && ((i > 0 && palabra(s[i - 1])) || (i + t.size() < s.size() && palabra(s[i + t.size()])))) continue;
      p = i;
      break;
    }
    if (p == std::string::npos) return cuenta;
    // -1 marks a rewriting that was still going when the steps ran out; the caller leaves that
    // case aside.
    if (--pasos < 0) return -1;
    s.replace(p, t.size(), n);
    ++cuenta;
  }
}

TEST(DString, ReplaceTextEndsAndMatchesSearchFromStart) {
  // New text can join its surroundings and match again: "aaaa" goes to "aaa", "aa" and "a" in 3
  // replacements. When the new text itself holds the searched one it is not searched again, so
  // each '.' becomes ".." once. An empty search text, or one equal to its replacement, changes
  // nothing and counts 0.
  struct Caso {
    const char* texto;
    const char* buscado;
    const char* nuevo;
    bool entera;
    const char* esperado;
    int cuenta;
  } casos[] = {
      {"aaaa", "aa", "a", false, "a", 3},
      {"abc", "a", "a", false, "abc", 0},
      {"x.y.z", ".", "..", false, "x..y..z", 2},        // new text holds the searched one
      {"aaa", "a", "aa", false, "aaaaaa", 3},
      {"cat cat", "cat", "cats", true, "cats cats", 2},
      {"concat cat", "cat", "dog", true, "concat dog", 1},
      {"%N% and %N%", "%N%", "name", false, "name and name", 2},
      {"aab", "ab", "b", false, "b", 2},
      {"", "a", "b", false, "", 0},
      {"abc", "", "x", false, "abc", 0},
  };
  for (const auto& c : casos) {
    DString s(c.texto);
    EXPECT_EQ(s.Sustituye(c.buscado, c.nuevo, c.entera), c.cuenta) << c.texto << " " << c.buscado;
    EXPECT_STREQ(s.Texto(), c.esperado) << c.texto << " " << c.buscado;
  }

  // Wherever searching again from the start ends, the result is the same.
  std::mt19937 azar(7);
  // Four characters make matches frequent, and the blank and the dash give the whole-word rule
  // ends to work with.
  const char letras[] = "ab -";
  auto aleatorio = [&](int max) {
    std::string r(azar() % (max + 1), ' ');
    for (char& ch : r) ch = letras[azar() % 4];
    return r;
  };
  int comparados = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string s = aleatorio(10), t = aleatorio(3), n = aleatorio(4);
    // Both cases would keep the reference busy until its steps ran out: an empty text is found
    // everywhere, and an equal one is found again after each replacement.
    if (t.empty() || t == n) continue;
    bool entera = azar() % 2;
    std::string esperado = s;
    int cuenta = Sustituye_Referencia(esperado, t, n, entera, 200);
    if (cuenta < 0) continue;
    DString d(s.c_str());
    ASSERT_EQ(d.Sustituye(t.c_str(), n.c_str(), entera), cuenta) << s << "|" << t << "|" << n << "|" << entera;
    ASSERT_EQ(d.A_AnsiString(), esperado) << s << "|" << t << "|" << n << "|" << entera;
    ++comparados;
  }
  // Guards the test itself: if most cases were skipped, the loop would pass without having
  // compared much.
  EXPECT_GT(comparados, 2000);
}

TEST(DString, ReplaceStaysLinearAndAlwaysEnds) {
  // Escaping a large text: every replacement holds the searched text.
  std::string grande;
  for (int i = 0; i < 100000; ++i) grande += "a&b";
  DString s(grande.c_str());
  EXPECT_EQ(s.Sustituye("&", "&amp;"), 100000);
  // Each "a&b" goes from 3 to 7 characters.
  EXPECT_EQ(s.Longitud(), 100000 * 7);
  // The first escapes are intact: the '&' written by a replacement was not escaped again.
  EXPECT_EQ(s.Busca_Texto("a&amp;ba&amp;b"), 0);

  // Many replacements that each move the search back.
  DString t(std::string(200000, 'x').c_str());
  // Each replacement takes one 'x' away and the result can match again with the next, until a
  // single one is left.
  EXPECT_EQ(t.Sustituye("xx", "x"), 199999);
  EXPECT_STREQ(t.Texto(), "x");

  // A rewriting that would grow the text for ever without holding the searched
  // text in the new one still ends.
  DString u("aab");
  // "aab" becomes "abbaa" and then "bbaabaa", with an "ab" formed again at each join. The work is
  // cut off by size, so the text ends between 2^20 and 2^22 characters; callers get a partly
  // replaced text in such a case.
  EXPECT_GT(u.Sustituye("ab", "bbaa"), 0);
  EXPECT_GT(u.Longitud(), 1 << 20);
  EXPECT_LT(u.Longitud(), 1 << 22);
}

TEST(DString, WriteBytesTerminatesOnlyPastTheEnd) {
  DString s("hello");
  // Writing over the end extends the text and needs a new terminator; a write that ends inside the
  // text must not place one, or it would cut off the rest.
  s.Escribe_Bytes(3, "XYZW", 4);
  EXPECT_STREQ(s.Texto(), "helXYZW");
  s.Escribe_Bytes(1, "ab", 2);  // inside the text: the rest stays
  EXPECT_STREQ(s.Texto(), "habXYZW");
  s.Escribe_Bytes(7, "!", 1);
  EXPECT_STREQ(s.Texto(), "habXYZW!");
  // Writing no bytes at position 0 must not leave a terminator there.
  s.Escribe_Bytes(0, "zz", 0);
  EXPECT_STREQ(s.Texto(), "habXYZW!");

  // Growing writes over a block that held longer text before.
  DString r;
  char* b = r.Buffer(40);
  // The block is filled with letters before it is emptied. Unless the write sets its own
  // terminator, old letters would show after "ab".
  std::memset(b, 'q', 40);
  r.Vacia();
  r.Escribe_Bytes(0, "ab", 2);
  EXPECT_STREQ(r.Texto(), "ab");
  DString t;
  t.Escribe_Bytes(0, "new", 3);
  EXPECT_STREQ(t.Texto(), "new");
}

TEST(DString, TrimmingAndMarks) {
  // Quita_Espacios removes blanks only, so a tab near the end stops it. Quita_Blancos removes tabs
  // as well, and Quita_Saltos only line ends, leaving the blank in " x".
  struct Caso {
    void (DString::*op)();
    const char* texto;
    const char* esperado;
  } casos[] = {
      {&DString::Quita_Espacios, "  a b \t ", "a b \t"}, {&DString::Quita_Espacios, "   ", ""},
      {&DString::Quita_Blancos, "\t a b \t ", "a b"},    {&DString::Quita_Saltos, "\r\nline\r\n\n", "line"},
      {&DString::Quita_Saltos, " x\n", " x"},
  };
  for (const auto& c : casos) {
    DString s(c.texto);
    (s.*c.op)();
    EXPECT_STREQ(s.Texto(), c.esperado) << c.texto;
  }

  // True means both marks were found and removed, but false does not mean the text is unchanged: a
  // closing mark can be taken off without its opening one, as in "a(b)c", which becomes "a(b".
  // Parentheses are cut at the last closing one and brackets at the first, so "[a]b]" gives "a". A
  // closing mark at the very start is left alone.
  struct Marcas {
    bool (DString::*op)();
    const char* texto;
    bool resultado;
    const char* esperado;
  } marcas[] = {
      {&DString::Quita_Comillas, "  \"x y\" ", true, "x y"},
      {&DString::Quita_Comillas, "x\"", false, "x"},
      {&DString::Quita_Comillas, "\"x", false, "\"x"},
      {&DString::Quita_Comillas, "", false, ""},
      {&DString::Quita_Parentesis, "(a(b))", true, "a(b)"},
      {&DString::Quita_Parentesis, "a(b)c", false, "a(b"},
      {&DString::Quita_Parentesis, ")x", false, ")x"},
      {&DString::Quita_Parentesis, "", false, ""},
      {&DString::Quita_Corchetes, "[a]b]", true, "a"},
      {&DString::Quita_Corchetes, "x[y]", false, "x[y"},
      {&DString::Quita_Corchetes, "]x", false, "]x"},
  };
  for (const auto& c : marcas) {
    DString s(c.texto);
    EXPECT_EQ((s.*c.op)(), c.resultado) << c.texto;
    EXPECT_STREQ(s.Texto(), c.esperado) << c.texto;
  }
}

TEST(DString, WordsKeysAndBody) {
  DString s("12 rest of line");
  int n = 0;
  // Takes the number and the separator after it off the front, so the next extraction starts at
  // "rest".
  s.Extrae_Entero(n);
  EXPECT_EQ(n, 12);
  DString w;
  s.Extrae_Palabra(w);
  EXPECT_STREQ(w.Texto(), "rest");
  EXPECT_STREQ(s.Texto(), "of line");
  s = " lead";
  // With a blank in front the first word is empty; the call uses up that blank and the following
  // one gets "lead".
  s.Extrae_Palabra(w);
  EXPECT_STREQ(w.Texto(), "");
  EXPECT_STREQ(s.Texto(), "lead");
  s.Extrae_Palabra(w);
  EXPECT_STREQ(w.Texto(), "lead");
  EXPECT_STREQ(s.Texto(), "");
  w = "kept";
  // With nothing left to extract, the destination keeps its old text instead of being emptied.
  s.Extrae_Palabra(w);
  EXPECT_STREQ(w.Texto(), "kept");

  DString clave("old"), valor("old");
  // The cut is at the first '=', so the value may hold more of them.
  EXPECT_TRUE(DString("key=a=b").Separa_Clave_Valor(clave, valor));
  EXPECT_STREQ(clave.Texto(), "key");
  EXPECT_STREQ(valor.Texto(), "a=b");
  EXPECT_FALSE(DString("=v").Separa_Clave_Valor(clave, valor));
  EXPECT_FALSE(DString("novalue").Separa_Clave_Valor(clave, valor));
  // The two refused texts, one without a key and one without '=', left both destinations alone.
  EXPECT_STREQ(clave.Texto(), "key");
  DString kv("k=");
  // The key is written over the string being split, so the value has to be taken from it first.
  EXPECT_TRUE(kv.Separa_Clave_Valor(kv, valor));
  EXPECT_STREQ(kv.Texto(), "k");
  EXPECT_STREQ(valor.Texto(), "");

  DString h("<HTML><BODY>\r\n Hi \r\n</BODY></HTML>");
  // Keeps what lies between the BODY tags and takes the line ends off it, but not the blanks.
  // Without the closing tag, or with tags in lower case, it returns false; the unclosed text stays
  // whole.
  EXPECT_TRUE(h.Cuerpo_HTML());
  EXPECT_STREQ(h.Texto(), " Hi ");
  DString h2("<BODY>open");
  EXPECT_FALSE(h2.Cuerpo_HTML());
  EXPECT_STREQ(h2.Texto(), "<BODY>open");
  EXPECT_FALSE(DString("<body>x</body>").Cuerpo_HTML());
}

TEST(DString, CaseChangesStayAscii) {
  DString s("&file caf\xC3\xA9");
  // A leading '&' is skipped and the letter after it is raised. Other characters in front are not:
  // "1abc" and a text starting with "é" stay as they are.
  s.Capitaliza();
  EXPECT_STREQ(s.Texto(), "&File caf\xC3\xA9");
  s.Mayusculas();
  EXPECT_STREQ(s.Texto(), "&FILE CAF\xC3\xA9");
  // With false the first character is left as it is: '&' here, and the 'A' of "ABC" below.
  s.Minusculas(false);
  EXPECT_STREQ(s.Texto(), "&file caf\xC3\xA9");
  s = "ABC";
  s.Minusculas(false);
  EXPECT_STREQ(s.Texto(), "Abc");
  s.Minusculas();
  EXPECT_STREQ(s.Texto(), "abc");
  s = "\xC3\xA9t\xC3\xA9";
  s.Capitaliza();
  EXPECT_STREQ(s.Texto(), "\xC3\xA9t\xC3\xA9");
  s = "1abc";
  s.Capitaliza();
  EXPECT_STREQ(s.Texto(), "1abc");
}

TEST(DString, AccentsRemovedPerCodePoint) {
  // The literal is split so that the hex escape \x91 does not take the 'a' of "and" as a further
  // digit.
  DString s("\xC3\x91" "and\xC3\xBA \xC3\x87\xC3\xA9");  // "Ñandú Çé"
  s.Quita_Acentos();
  // "Ç" has no entry among the accented letters handled and becomes '-', as do the other
  // characters in the last row of the table.
  EXPECT_STREQ(s.Texto(), "Nandu -e");

  struct Caso {
    const char* letras;
    char esperado;
  } casos[] = {
      {"ÀÁÂÄ", 'A'}, {"ÈÉÊË", 'E'}, {"ÌÍÎÏ", 'I'}, {"ÒÓÔÖ", 'O'}, {"ÙÚÛÜ", 'U'}, {"Ñ", 'N'}, {"ß", 's'},
      {"àáâä", 'a'}, {"èéêë", 'e'}, {"ìíîï", 'i'}, {"ñ", 'n'},    {"òóôö", 'o'}, {"ùúûü", 'u'},
      {"ÃÅÆÇÐÕ×ØÝÞãåæçðõ÷øýþÿ€º\u00A0", '-'},
  };
  for (const auto& c : casos) {
    DString t(c.letras);
    t.Quita_Acentos();
    size_t puntos = 0;
    std::string_view v(c.letras);
    // Counts characters and not bytes: each accented letter takes several bytes but must leave
    // exactly one in the result.
    for (size_t i = 0; i < v.size(); ++puntos) plat::Decode_UTF8(v, i);
    EXPECT_EQ(t.A_AnsiString(), std::string(puntos, c.esperado)) << c.letras;
  }
  // A stray Windows-1252 byte is read as that Latin-1 letter.
  DString latin("caf\xE9 \xD1");
  latin.Quita_Acentos();
  EXPECT_STREQ(latin.Texto(), "cafe N");
  // Plain ASCII comes back unchanged; a code point outside the known letters gives '-'.
  EXPECT_EQ(Letra_Sin_Acento(U'z'), 'z');
  EXPECT_EQ(Letra_Sin_Acento(U'\u00E9'), 'e');
  EXPECT_EQ(Letra_Sin_Acento(U'\u4E2D'), '-');
}

// ---------------------------------------------------------------- splitting

TEST(DString, SplitFieldsTable) {
  // A max of -1 sets no limit; otherwise the last field takes the rest unsplit. Without vacios, a
  // separator at the very start is no cut and stays in the first field, as in ",a". With vacios it
  // gives an empty first field, but one at the end adds none: "a,b," has two fields. An empty text
  // has no fields at all.
  struct Caso {
    const char* texto;
    const char* seps;
    int max;
    bool vacios;
    std::vector<std::string> esperado;
  } casos[] = {
      {"a,,b", ",", -1, false, {"a", "b"}},
      {"a,,b", ",", -1, true, {"a", "", "b"}},
      {",a,b", ",", -1, false, {",a", "b"}},
      {",a,b", ",", -1, true, {"", "a", "b"}},
      {"a,b,c", ",", 2, false, {"a", "b,c"}},
      {"a,b,c", ",", 2, true, {"a", "b,c"}},
      {"a,,b,c", ",", 2, false, {"a", "b,c"}},
      {"a,,b,c", ",", 2, true, {"a", ",b,c"}},
      {"a,b,c", ",", 1, false, {"a,b,c"}},
      {"a b\tc", " \t", -1, false, {"a", "b", "c"}},
      {"a,b,", ",", -1, true, {"a", "b"}},
      {"", ",", -1, true, {}},
      {"abc", ",", -1, false, {"abc"}},
      {"|x|y", "|", -1, false, {"|x", "y"}},
  };
  for (const auto& c : casos) {
    // The old element shows that splitting clears the list before it fills it.
    std::vector<DString> campos = {"stale"};
    EXPECT_TRUE(DString(c.texto).Trocea(c.seps, campos, c.max, c.vacios));
    EXPECT_EQ(Textos(campos), c.esperado) << c.texto << " max " << c.max << " vacios " << c.vacios;
  }
  std::vector<DString> limpio;
  // Each field is trimmed and those left empty are dropped. With a limit of 2 the rest is trimmed
  // only at its ends, so "b , c" keeps its inner blanks.
  DString(" a , b ,, c ").Trocea_Limpio(",", limpio);
  EXPECT_EQ(Textos(limpio), (std::vector<std::string>{"a", "b", "c"}));
  DString(" a , b , c ").Trocea_Limpio(",", limpio, 2);
  EXPECT_EQ(Textos(limpio), (std::vector<std::string>{"a", "b , c"}));
}

TEST(DString, SplitIntoTheSystemsContainers) {
  Vector<DString> campos(4, 4);
  // Trocea must also empty this kind of container first; otherwise the count below would be 3.
  campos.Inserta(DString("stale"));
  DString("a,b,c").Trocea(",", campos, 2);
  ASSERT_EQ(campos.Num_Elems(), 2);
  EXPECT_STREQ(campos.Elem(0).Texto(), "a");
  EXPECT_STREQ(campos.Elem(1).Texto(), "b,c");
  DString(" x ; y ").Trocea_Limpio(";", campos);
  ASSERT_EQ(campos.Num_Elems(), 2);
  EXPECT_STREQ(campos.Elem(0).Texto(), "x");
  EXPECT_STREQ(campos.Elem(1).Texto(), "y");

  // The ordered container keeps strings in the order of their comparison.
  VectorO<DString> orden(4, 4);
  // Inserted out of order on purpose; the positions checked below come from the comparison of the
  // strings.
  for (const char* t : {"pear", "apple", "", "fig"}) orden.Inserta(DString(t));
  ASSERT_EQ(orden.Num_Elems(), 4);
  EXPECT_STREQ(orden.Elem(0).Texto(), "");
  EXPECT_STREQ(orden.Elem(1).Texto(), "apple");
  EXPECT_STREQ(orden.Elem(3).Texto(), "pear");
}

// ---------------------------------------------------------------- substrings and conversions

TEST(DString, Substrings) {
  DString s("abcdef");
  // The second number is the end and is not included: 1 to 3 gives "bc". Ends past the text are
  // cut to its length, and a start past the text or after the end gives an empty string.
  EXPECT_STREQ(s.Subcadena(1, 3).Texto(), "bc");
  EXPECT_STREQ(s.Subcadena(4, 99).Texto(), "ef");
  EXPECT_STREQ(s.Subcadena(7, 9).Texto(), "");
  EXPECT_STREQ(s.Subcadena(3, 2).Texto(), "");
  EXPECT_STREQ(DString().Subcadena(0, 2).Texto(), "");
  // Here the second number is a length.
  EXPECT_STREQ(s.Subcadena_Longitud(2, 3).Texto(), "cde");
  EXPECT_STREQ(s.Subcadena_Longitud(4, 10).Texto(), "ef");
  // Here the end is included, so 0 to 0 gives one character, and -1 means up to the end of the
  // text.
  EXPECT_STREQ(s.Subcadena_Hasta(2, -1).Texto(), "cdef");
  EXPECT_STREQ(s.Subcadena_Hasta(3, 1).Texto(), "");
  EXPECT_STREQ(s.Subcadena_Hasta(0, 0).Texto(), "a");
}

TEST(DString, NumberConversions) {
  // Blanks in front are skipped and reading stops at the first character that is no digit; no
  // digits at all give 0.
  EXPECT_EQ(DString("  42xyz").Entero(), 42);
  EXPECT_EQ(DString("-7").Entero(), -7);
  EXPECT_EQ(DString().Entero(), 0);
  EXPECT_DOUBLE_EQ(DString("2.5").Real(), 2.5);
  // Without the flag the comma ends the number, leaving 2; with it the comma is taken as the
  // decimal point.
  EXPECT_DOUBLE_EQ(DString("2,5").Real(), 2.0);
  EXPECT_DOUBLE_EQ(DString("2,5").Real(true), 2.5);
  EXPECT_DOUBLE_EQ(DString("-1e3").A_Real(), -1000.0);
  EXPECT_DOUBLE_EQ(DString().Real(true), 0.0);
  EXPECT_DOUBLE_EQ(Texto_A_Real("3,25", true), 3.25);
  EXPECT_DOUBLE_EQ(Texto_A_Real(nullptr), 0.0);

  EXPECT_EQ(DString("1F").Valor_Hex(), 0x1Fu);
  EXPECT_EQ(DString("ff").Valor_Hex(), 0xFFu);
  EXPECT_EQ(DString("FFFFFFFF").Valor_Hex(), 0xFFFFFFFFu);
  // Invalid hex gives 0, the same as a real zero, so the result alone does not tell them apart.
  // Blanks in front are not skipped here.
  EXPECT_EQ(DString("G1").Valor_Hex(), 0u);
  EXPECT_EQ(DString(" 1").Valor_Hex(), 0u);
  EXPECT_EQ(DString().Valor_Hex(), 0u);

  EXPECT_TRUE(DString("0123").Es_Numero());
  // An empty text counts as a number, since it holds no character that is not a digit. A sign does
  // not pass.
  EXPECT_TRUE(DString().Es_Numero());
  EXPECT_FALSE(DString("12a").Es_Numero());
  EXPECT_FALSE(DString("-1").Es_Numero());
  EXPECT_TRUE(Es_Digito('7'));
  EXPECT_FALSE(Es_Digito('x'));

  unsigned char mem[4] = {1, 2, 3, 4};
  // Fills 3 of the 4 bytes; the last one shows that nothing is written past the count.
  Rellena_Memoria(mem, 3, 0xAB);
  EXPECT_EQ(mem[2], 0xAB);
  EXPECT_EQ(mem[3], 4);
  Pon_A_Cero(mem, 4);
  EXPECT_EQ(mem[0] + mem[1] + mem[2] + mem[3], 0);
}

TEST(DString, HexRoundTrip) {
  DString s("AB");
  // The caller gives the number of bytes, because binary data may hold a NUL and the text length
  // would stop there.
  s.A_Hex(2);
  EXPECT_STREQ(s.Texto(), "4142");
  int n = 0;
  EXPECT_TRUE(s.De_Hex(n));
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(s.Texto(), "AB");
  DString impar("414");
  // An odd number of digits, or a character that is not hex, is refused and the text stays whole:
  // with "41G2" not even the valid first pair may be converted.
  EXPECT_FALSE(impar.De_Hex(n));
  EXPECT_STREQ(impar.Texto(), "414");
  DString malo("41G2");
  EXPECT_FALSE(malo.De_Hex(n));
  EXPECT_STREQ(malo.Texto(), "41G2");
  DString minus("6a6B");
  EXPECT_TRUE(minus.De_Hex(n));
  EXPECT_STREQ(minus.Texto(), "jk");

  // Binary bytes, a NUL among them, written through the buffer.
  const unsigned char bytes[] = {0x00, 0xFF, 0x10, 0x9A};
  DString b;
  std::memcpy(b.Buffer(4), bytes, 4);
  b.A_Hex(4);
  EXPECT_STREQ(b.Texto(), "00FF109A");
  EXPECT_TRUE(b.De_Hex(n));
  EXPECT_EQ(n, 4);
  // Compared as memory: the first byte is 0, so as a text the result would read as empty.
  EXPECT_EQ(std::memcmp(b.Texto(), bytes, 4), 0);

  DString orig("hi!");
  // Hex returns a new string and leaves its own text alone, unlike A_Hex; without a count it takes
  // the whole text.
  EXPECT_STREQ(orig.Hex().Texto(), "686921");
  EXPECT_STREQ(orig.Hex(2).Texto(), "6869");
  EXPECT_STREQ(orig.Texto(), "hi!");
  EXPECT_STREQ(orig.Hex(0).Texto(), "");
}

}  // namespace

// A shared text is one copy for every string that takes it; no change made
// through one of them reaches the others or the copy itself.
TEST(DString, SharedTextIsOneCopyThatNoEditReaches) {
  DString a, b;
  a.Asigna_Compartido("trkpt");
  // The view covers 5 characters of a longer text, so the shared copy must be looked up by length
  // and not up to a terminator.
  b.Asigna_Compartido(std::string_view("trkpt-and-more", 5));
  EXPECT_EQ(a.Vista(), "trkpt");
  EXPECT_EQ(a.Texto(), b.Texto()) << "one copy";
  // Kept to check after each edit that the shared copy has not moved.
  const char* copia = a.Texto();
  using Edicion = void (*)(DString&);
  // One row for each way of changing a string. Each edit must first give the string a text of its
  // own; the rows marked self also read their source from the shared copy while leaving it. Rows
  // that need another starting text take it as a shared one inside the edit.
  const struct {
    const char* nombre;
    Edicion edita;
    const char* queda;
  } casos[] = {
      {"Anade_Texto", [](DString& s) { s.Anade_Texto("s"); }, "trkpts"},
      {"Elem", [](DString& s) { s.Elem(0) = 'X'; }, "Xrkpt"},
      {"Buffer", [](DString& s) { std::memcpy(s.Buffer(5), "ABCDE", 5); }, "ABCDE"},
      {"Ultimo", [](DString& s) { *s.Ultimo() = 'T'; }, "trkpT"},
      {"Vacia", [](DString& s) { s.Vacia(); }, ""},
      {"Libera", [](DString& s) { s.Libera(); }, ""},
      {"Pon_Decimales", [](DString& s) { s.Pon_Decimales(4); }, "trkpt"},
      {"Asigna_Texto", [](DString& s) { s.Asigna_Texto("rte"); }, "rte"},
      {"Asigna_N self", [](DString& s) { s.Asigna_N(s.Texto() + 1, 3); }, "rkp"},
      {"Asigna_Breve self", [](DString& s) { s.Asigna_Breve(s.Texto() + 2, 2); }, "kp"},
      {"Corta_En", [](DString& s) { s.Corta_En('k'); }, "tr"},
      {"Borra_Caracter", [](DString& s) { s.Borra_Caracter('k'); }, "trpt"},
      {"Borra_Todos", [](DString& s) { s.Borra_Todos('t'); }, "rkp"},
      {"Borra_Caracteres", [](DString& s) { s.Borra_Caracteres("kp"); }, "trt"},
      {"Sustituye_Caracter", [](DString& s) { s.Sustituye_Caracter('t', 'T'); }, "TrkpT"},
      {"Sustituye", [](DString& s) { s.Sustituye("kp", "-"); }, "tr-t"},
      {"Inserta_Texto", [](DString& s) { s.Inserta_Texto("+", 1); }, "t+rkpt"},
      {"Escribe_Bytes", [](DString& s) { s.Escribe_Bytes(0, "RR", 2); }, "RRkpt"},
      {"Quita_Extremos", [](DString& s) { s.Asigna_Compartido(" trkpt "), s.Quita_Espacios(); }, "trkpt"},
      {"Mayusculas", [](DString& s) { s.Mayusculas(); }, "TRKPT"},
      {"Minusculas", [](DString& s) { s.Asigna_Compartido("TRKPT"), s.Minusculas(); }, "trkpt"},
      {"Capitaliza", [](DString& s) { s.Capitaliza(); }, "Trkpt"},
      {"Extrae_Palabra", [](DString& s) { s.Asigna_Compartido("a b"); DString p; s.Extrae_Palabra(p); }, "b"},
      {"Quita_Parentesis", [](DString& s) { s.Asigna_Compartido("(x)"), s.Quita_Parentesis(); }, "x"},
      {"Quita_Corchetes", [](DString& s) { s.Asigna_Compartido("[x]"), s.Quita_Corchetes(); }, "x"},
      {"De_Hex", [](DString& s) { int n; s.Asigna_Compartido("4142"), s.De_Hex(n); }, "AB"},
      {"A_Hex", [](DString& s) { s.A_Hex(2); }, "7472"},
      {"Pasa_A", [](DString& s) { DString otra; s.Pasa_A(otra); }, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DString s;
    s.Asigna_Compartido("trkpt");
    c.edita(s);
    EXPECT_EQ(s.Vista(), c.queda);
    // a and b still point to the one copy, so a write that reached it would show in both.
    EXPECT_EQ(a.Vista(), "trkpt");
    EXPECT_EQ(b.Vista(), "trkpt");
    EXPECT_EQ(a.Texto(), copia);
  }
  // Copies own their text; moves carry the shared one, and the decimals of
  // the string moved into stay with it without reaching the shared copy.
  DString copiada(a);
  EXPECT_NE(copiada.Texto(), copia);
  DString con_decimales("x");
  con_decimales.Pon_Decimales(3);
  // The temporary is a copy with a text of its own, so this move brings no shared block.
  con_decimales = DString(a);
  DString movida;
  movida = std::move(b);
  // The move carried the pointer to the shared copy and duplicated nothing.
  EXPECT_EQ(movida.Texto(), copia);
  con_decimales = std::move(movida);
  EXPECT_EQ(con_decimales.Vista(), "trkpt");
  EXPECT_EQ(con_decimales.Decimales(), 3);
  EXPECT_EQ(a.Decimales(), 1);
  EXPECT_EQ(a.Texto(), copia);
}

TEST(DString, SharedTextsHaveLimitsAndServeEveryThread) {
  const struct {
    std::string texto;
    // Texts of up to 64 characters are shared; longer ones, and those with a NUL inside, are
    // copied for each string.
    bool compartido;
  } casos[] = {{std::string(64, 'n'), true}, {std::string(65, 'n'), false}, {std::string("a\0b", 3), false}};
  for (const auto& c : casos) {
    DString x, y;
    x.Asigna_Compartido(c.texto);
    y.Asigna_Compartido(c.texto);
    // Compares up to the first NUL that can be read, so the case with a NUL inside is checked for
    // the part that a text can show.
    EXPECT_EQ(std::string(x.Texto(), std::strlen(x.Texto())), c.texto.substr(0, std::strlen(x.Texto())));
    // Equal pointers are the sign of sharing: two separate copies would have equal texts at
    // different addresses.
    EXPECT_EQ(x.Texto() == y.Texto(), c.compartido) << c.texto.size();
  }
  // A string with decimals of its own keeps them, in a copy of its own.
  DString d("x"), e;
  d.Pon_Decimales(2);
  d.Asigna_Compartido("ele");
  e.Asigna_Compartido("ele");
  EXPECT_EQ(d.Decimales(), 2);
  // The decimals are kept in the header of the block, so a shared block cannot hold a setting that
  // belongs to one string.
  EXPECT_NE(d.Texto(), e.Texto());
  // Four threads take the same names at once: one copy of each.
  std::vector<std::vector<DString>> nombres(4, std::vector<DString>(200));
  std::vector<std::thread> hilos;
  for (auto& v : nombres)
    hilos.emplace_back([&v] {
      // 200 strings over 50 names: each thread asks for every name four times, so threads meet
      // both on creating a copy and on finding it.
      for (size_t i = 0; i < v.size(); ++i) v[i].Asigna_Compartido("hilo-" + std::to_string(i % 50));
    });
  // All threads must have ended before the strings are read below.
  for (auto& h : hilos) h.join();
  for (size_t i = 0; i < 200; ++i)
    for (const auto& v : nombres) {
      EXPECT_EQ(v[i].Vista(), "hilo-" + std::to_string(i % 50));
      EXPECT_EQ(v[i].Texto(), nombres[0][i % 50].Texto());
    }
  // Past 4,096 kept texts, new ones are copies; the kept ones stay shared.
  // In a child process: the table is the whole program's.
  auto lleno = [] {
    DString h;
    // Taken before the table fills up, so this text is among the kept ones and can still be shared
    // afterwards.
    h.Asigna_Compartido("trkpt");
    // More different texts than the limit. The strings die at once, but their texts stay in the
    // table and use up its room.
    for (int i = 0; i < 4200; ++i) DString().Asigna_Compartido("lleno-" + std::to_string(i));
    DString f, g, i2;
    f.Asigna_Compartido("nunca-visto");
    g.Asigna_Compartido("nunca-visto");
    i2.Asigna_Compartido("trkpt");
    const bool ok = f.Vista() == "nunca-visto" && f.Texto() != g.Texto() && h.Texto() == i2.Texto();
    // Ends the child at once, without exit handlers or destructors, and carries the result out as
    // its exit code.
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(lleno(), ::testing::ExitedWithCode(0), "");
}
