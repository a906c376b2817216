#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Trocea_linea.h"

namespace {

using Lista_Campos = std::vector<std::string>;

TEST(TroceaLinea, SplitsAtPrimaryAndThenAtRunsOfSecondary) {
  struct Caso {
    const char* linea;
    const char* primarios;
    const char* secundarios;  // null: none
    Lista_Campos esperado;
  };
  const Caso casos[] = {
      {"a,, b  c", ",", " ", {"a", "", "b", "c"}},
      {"a,, b  c", ",", nullptr, {"a", "", " b  c"}},
      {"a,, b  c", ",", "", {"a", "", " b  c"}},
      {"1;2\t3,4", ",;\t", nullptr, {"1", "2", "3", "4"}},
      {",x,", ",", nullptr, {"", "x", ""}},
      {"", ",", " ", {""}},
      {"  lon  lat ", "", " ", {"lon", "lat"}},
      {"whole line", "", nullptr, {"whole line"}},
      // A column of blanks only gives no field at all.
      {" , ", ",", " ", {}},
      // Quoted columns keep their separators and blanks, quotes included.
      {"\"Bar, Nou\",41.5,2.1", ",", " ", {"\"Bar, Nou\"", "41.5", "2.1"}},
      {"x, \"b c\"", ",", " ", {"x", "\"b c\""}},
      {"\"say \"\"hi\"\", then\";1", ";,", nullptr, {"\"say \"\"hi\"\", then\"", "1"}},
      {"\"\",2", ",", nullptr, {"\"\"", "2"}},
      // A quote inside a column, or never closed, is an ordinary byte.
      {"41\xC2\xB0" "30'15\"N,2\xC2\xB0" "10'5\"E", ",", nullptr, {"41\xC2\xB0" "30'15\"N", "2\xC2\xB0" "10'5\"E"}},
      {"\"open,1", ",", nullptr, {"\"open", "1"}},
      {"\"a\"b,c", ",", nullptr, {"\"a\"b", "c"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    Lista_Campos campos{"stale"};
    Trocea_Linea(c.linea, campos, c.primarios, c.secundarios);
    EXPECT_EQ(campos, c.esperado);
  }
}

TEST(TroceaLinea, CutsTextIntoLinesPerImportRule) {
  struct Caso {
    std::string texto;
    bool con_vacias;
    Lista_Campos esperado;
  };
  const Caso casos[] = {
      {"a\r\n\r\nb\r\n", false, {"a", "b"}},
      {"a\n\nb\n", true, {"a", "", "b"}},
      {"a\r\n\r\nb", true, {"a", "", "b"}},
      // A file of carriage returns only gives one line at LF: cut at CR.
      {"a\r\rb\r", true, {"a", "b"}},
      {"", true, {}},
      {"only", true, {"only"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(Lineas_Texto(c.texto, c.con_vacias), c.esperado);
  }
}

TEST(TroceaLinea, DecodesWindows1252LinesOnly) {
  // One line in UTF-8, the next in Windows-1252 ("Montañ" + "a").
  const auto lineas = Lineas_Texto("Pe\xc3\xb1" "a\nMonta\xf1" "a\n", true);
  ASSERT_EQ(lineas.size(), 2u);
  EXPECT_EQ(lineas[0], "Pe\xc3\xb1" "a");
  EXPECT_EQ(lineas[1], "Monta\xc3\xb1" "a");
}

TEST(TroceaLinea, MissingFileIsAFailure) {
  std::string texto = "x";
  EXPECT_FALSE(Lee_Fichero_Texto("/nonexistent/folder/file.csv", texto));
  EXPECT_TRUE(texto.empty());
}

}  // namespace
