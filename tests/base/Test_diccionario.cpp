/*
 * Checks the reading of key=value texts by TDiccionarioQOR and the splitting of a string into
 * words by TPalabrasStr. Two helpers copy the entries or words into standard containers, so that
 * each case compares order and contents at once. TPalabrasStr cuts the DString it is given and its
 * words point into it, so the string must outlive the words and no longer reads as the whole text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Diccionario.h"

namespace {

// A splitter not used yet reports -1 words, which gives an empty list here.
std::vector<std::string> Palabras(const TPalabrasStr& p) {
  std::vector<std::string> r;
  for (int i = 0; i < p.Num_Palabras(); ++i) r.emplace_back(p.Palabra(i).Vista());
  return r;
}

// Keeps the order of Items(), so the comparisons also check that entries stay in reading order.
std::vector<std::pair<std::string, std::string>> Entradas(const TDiccionarioQOR& d) {
  std::vector<std::pair<std::string, std::string>> r;
  for (const TItemDicc* e : d.Items()) r.emplace_back(e->Clave.Vista(), e->Valor.Vista());
  return r;
}

using Pares = std::vector<std::pair<std::string, std::string>>;

// "=3" has an empty key and "c" has no equals sign, so neither makes an entry. Limpia_Valores
// trims values but not keys: "b " must still be looked up with its space. Valor gives "" for a key
// that is absent.
TEST(Diccionario, KeepsUntrimmedPairsAndSkipsLinesWithoutKey) {
  TDiccionarioQOR d;
  d.Lee_Texto("a=1\r\nb = 2\r\n=3\r\nc");
  EXPECT_EQ(Entradas(d), (Pares{{"a", "1"}, {"b ", " 2"}}));
  EXPECT_EQ(d.Valor("b"), "");
  EXPECT_EQ(d.Valor("b "), " 2");
  d.Limpia_Valores();
  EXPECT_EQ(d.Valor("b "), "2");
}

// The line is cut at its first equals sign, so "url=x=y" has the value "x=y". Repeated keys are
// all stored, and a lookup finds the earliest.
TEST(Diccionario, ValueMayHoldEqualsAndFirstKeyWins) {
  TDiccionarioQOR d;
  d.Lee_Texto("url=x=y\n\nk=first\nk=second\n", "\n");
  EXPECT_EQ(Entradas(d), (Pares{{"url", "x=y"}, {"k", "first"}, {"k", "second"}}));
  DString v;
  ASSERT_TRUE(d.Busca("k", v));
  EXPECT_EQ(v, "first");
  EXPECT_FALSE(d.Busca("K", v)) << "keys compare with their case";
  EXPECT_EQ(v, "first") << "a failed lookup leaves the value alone";
}

TEST(Diccionario, ReadingAgainReplacesEntries) {
  TDiccionarioQOR d;
  d.Lee_Texto("a=1\r\nb=2");
  d.Lee_Texto("c=3");
  EXPECT_EQ(Entradas(d), (Pares{{"c", "3"}}));
  // A null text is read as an empty one: the earlier entries still go.
  d.Lee_Texto(nullptr);
  EXPECT_EQ(d.Num_Elems(), 0);
  d.Lee_Texto("x=");
  EXPECT_EQ(Entradas(d), (Pares{{"x", ""}})) << "an empty value is still an entry";
  d.Vacia();
  EXPECT_EQ(d.Num_Elems(), 0);
}

// A max of 0 sets no limit; otherwise the last word takes the rest of the text. With vacias, empty
// words between separators and at both ends count.
struct CasoTrocea {
  const char* texto;
  const char* separadores;
  int max;
  bool vacias;
  std::vector<std::string> palabras;
};

// A text with nothing but separators, or with no characters, still gives one empty word when empty
// words are skipped, so the count is at least 1 in these cases.
TEST(PalabrasStr, SplitsInPlace) {
  const CasoTrocea casos[] = {
      {"a,,b", ",", 0, false, {"a", "b"}},
      {"a,,b", ",", 0, true, {"a", "", "b"}},
      {",a", ",", 0, false, {"a"}},
      {",a", ",", 0, true, {"", "a"}},
      {"a,", ",", 0, false, {"a"}},
      {"a,", ",", 0, true, {"a", ""}},
      {"a b c", " ", 2, false, {"a", "b c"}},
      {"a  b c", " ", 2, false, {"a", " b c"}},  // the rest is not split
      {"a,b;c", ",;", 0, false, {"a", "b", "c"}},
      {"$GPRMC,1,,A", ",", 0, true, {"$GPRMC", "1", "", "A"}},
      {",,,", ",", 0, false, {""}},
      {"", ",", 0, false, {""}},
      {"abc", ",", 0, false, {"abc"}},
  };
  for (const auto& c : casos) {
    // A new string for each case, because splitting alters it.
    DString s(c.texto);
    TPalabrasStr p;
    EXPECT_EQ(p.Trocea(s, c.separadores, c.max, c.vacias), int(c.palabras.size())) << c.texto;
    EXPECT_EQ(Palabras(p), c.palabras) << '"' << c.texto << "\" max " << c.max << " vacias " << c.vacias;
    EXPECT_FALSE(p.Existe(p.Num_Palabras()));
    EXPECT_FALSE(p.Existe(-1));
  }
}

TEST(PalabrasStr, WordsAreViewsIntoTheString) {
  DString s("uno dos tres");
  const char* buffer = s.Texto();
  TPalabrasStr p(s, " ");
  ASSERT_EQ(p.Num_Palabras(), 3);
  // "dos" starts at offset 4, after "uno" and its separator.
  EXPECT_EQ(p.Palabra(1).Texto(), buffer + 4) << "no copy";
  EXPECT_EQ(s, "uno") << "the string reads as its first word";
  TPalabrasStr nueva;
  // -1 tells "never split" from the 0 that Vacia leaves.
  EXPECT_EQ(nueva.Num_Palabras(), -1);
}

// Walks each way of giving up the word array: splitting again, Vacia and the destructor.
TEST(PalabrasStr, ManyWordsUseTheHeapAndAreFreed) {
  std::string linea;
  for (int i = 0; i < 60; ++i) linea += std::to_string(i) + (i < 59 ? "," : "");
  DString s(linea);
  TPalabrasStr p;
  ASSERT_EQ(p.Trocea(s, ","), 60);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(p.Palabra(i).Vista(), std::to_string(i));
  // Splitting again (shorter) must free the first array; the sanitizers see a leak.
  DString t("x y");
  EXPECT_EQ(p.Trocea(t, " "), 2);
  EXPECT_EQ(Palabras(p), (std::vector<std::string>{"x", "y"}));
  DString u(linea);
  p.Trocea(u, ",");
  p.Vacia();
  EXPECT_EQ(p.Num_Palabras(), 0);
  DString v(linea);
  p.Trocea(v, ",");  // freed by the destructor
}

}  // namespace
