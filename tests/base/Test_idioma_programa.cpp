// The program's own language file: data/idioma.def must load in every language
// it lists, and every text the sources look up must be in it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "Diccionario.h"
#include "Idioma_gps.h"
#include "Idioma_util.h"

namespace {

namespace fs = std::filesystem;

class IdiomaPrograma : public idioma_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def", dir.File("idioma.def"));
  }
  void TearDown() override {
    Idioma_Def_GPS.Quita_Secciones();
    Entorno::TearDown();
  }
  // A failed ASSERT leaves only this helper, and the test goes on. The message with vistas[0] is
  // evaluated only on failure, so an empty list is never indexed.
  void Carga(int idioma) {
    DString e;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(idioma, e)) << e.Texto();
    ASSERT_TRUE(cajas->vistas.empty()) << cajas->vistas[0];
  }
};

// A small scanner over one source text.
struct Lector {
  // Only a reference is held, so the text must outlive the scanner.
  const std::string& t;
  size_t p;
  static bool Letra(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  void Blancos() {
    while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
  }
  // On a mismatch only blanks have been passed, so the caller can try another token at the same
  // place, as with "." and then "->".
  bool Toma(std::string_view s) {
    Blancos();
    if (t.compare(p, s.size(), s) != 0) return false;
    p += s.size();
    return true;
  }
  std::string Nombre() {
    const size_t a = p;
    while (p < t.size() && Letra(t[p])) ++p;
    return t.substr(a, p - a);
  }
  // Reading stops after six digits, which keeps stoi within int. The rest of a longer number stays
  // unread, so the ")" expected after it does not match. On failure n is left alone.
  bool Numero(int& n) {
    Blancos();
    const size_t a = p;
    while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p])) && p - a < 6) ++p;
    if (p == a) return false;
    n = std::stoi(t.substr(a, p - a));
    return true;
  }
};

// Every (section, line) the sources look up: Idioma_X.Texto(n) with a literal n,
// and the lines named by comments "idioma: X 3 7-9" where a number is computed.
void Busca_En(const std::string& t, std::set<std::pair<std::string, int>>& r) {
  for (size_t p = t.find("Idioma_"); p != std::string::npos; p = t.find("Idioma_", p + 1)) {
    if (p > 0 && Lector::Letra(t[p - 1])) continue;
    Lector l{t, p + 7};
    const std::string seccion = l.Nombre();
    int n;
    // The tests run left to right and stop at the first mismatch, so a call with a variable, such
    // as Texto(n), fails at Numero and is not recorded.
    if (!seccion.empty() && (l.Toma(".") || l.Toma("->")) && l.Toma("Texto") && l.Toma("(") && l.Numero(n) &&
        l.Toma(")"))
      r.emplace(seccion, n);
  }
  for (size_t p = t.find("idioma:"); p != std::string::npos; p = t.find("idioma:", p + 1)) {
    Lector l{t, p + 7};
    l.Blancos();
    const std::string seccion = l.Nombre();
    int desde, hasta;
    // "Opciones 8 15 40-42, then text" yields 8, 15, 40, 41 and 42 and stops at the comma. The
    // dash must follow its number directly; if no number comes after it, the start of that range
    // is dropped too.
    while (!seccion.empty() && l.Numero(desde)) {
      hasta = desde;
      if (l.t.compare(l.p, 1, "-") == 0) {
        ++l.p;
        if (!l.Numero(hasta)) break;
      }
      for (int i = desde; i <= hasta; ++i) r.emplace(seccion, i);
    }
  }
}

std::set<std::pair<std::string, int>> Busquedas() {
  std::set<std::pair<std::string, int>> r;
  const fs::path raiz(SENDERIX_SOURCE_DIR);
  for (const auto& carpeta : fs::directory_iterator(raiz)) {
    const std::string nombre = carpeta.path().filename().string();
    // Skipping tests keeps the sample lookups in this very file out of the result. Files lying
    // directly in the root are passed over as well, since only directories are entered.
    if (!carpeta.is_directory() || nombre == "tests" || nombre == "data" || nombre[0] == '.' ||
        nombre.rfind("build", 0) == 0)
      continue;
    for (const auto& f : fs::recursive_directory_iterator(carpeta.path())) {
      const std::string ext = f.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(f.path());
      std::stringstream ss;
      ss << in.rdbuf();
      Busca_En(ss.str(), r);
    }
  }
  return r;
}

TEST(IdiomaBusquedas, ScannerFindsLookupsAndListedLines) {
  std::set<std::pair<std::string, int>> r;
  Busca_En("a = Idioma_Mapas.Texto(19); b = Idioma_3D -> Texto ( 2 );\n"
           "MiIdioma_X.Texto(1); Idioma_Y.Texto(n); Idioma_Z.Pon_Texto(4, t);\n"
           "// idioma: Opciones 8 15 40-42, then text\n",
           r);
  // The three lookups left out fail for different reasons: a letter before "Idioma_", a variable
  // instead of a number, and a method other than Texto.
  EXPECT_EQ(r, (std::set<std::pair<std::string, int>>{
                   {"Mapas", 19}, {"3D", 2}, {"Opciones", 8}, {"Opciones", 15}, {"Opciones", 40}, {"Opciones", 41},
                   {"Opciones", 42}}));
}

TEST_F(IdiomaPrograma, EveryLookupInTheSourcesIsInTheShippedFile) {
  const auto busquedas = Busquedas();
  // Guards against a scan that finds nothing, for which the loops below would pass without
  // checking anything.
  ASSERT_TRUE(busquedas.count({"DorodEDE", 50})) << "the scan finds the lookups";
  for (int idioma = 0; idioma < 2; ++idioma) {
    Carga(idioma);
    for (const auto& [seccion, n] : busquedas) {
      const TIdiomaSeccion* s = Idioma_Def_GPS.Busca_Seccion(seccion.c_str());
      ASSERT_NE(s, nullptr) << "section [" << seccion << "] is not registered by TIdiomaDefGPS";
      // Existence is checked first because Texto on a missing line returns a placeholder and adds
      // a box to vistas.
      ASSERT_TRUE(s->Existe(n)) << "[" << seccion << "] has no line " << n << " in data/idioma.def";
      EXPECT_STRNE(s->Lineas.Elem_Const(n).Texto.Texto(), "")
          << "[" << seccion << "] line " << n << " is empty in data/idioma.def";
    }
  }
  EXPECT_TRUE(cajas->vistas.empty());
}

TEST_F(IdiomaPrograma, LoadsInEveryLanguageItLists) {
  Carga(0);
  const int idiomas = Idioma_Def_GPS.Num_Idiomas();
  ASSERT_GE(idiomas, 1);
  EXPECT_STREQ(Idioma_Def_GPS.Nombre_Idioma(0), "English");
  EXPECT_STREQ(Idioma_Windows.Aceptar->Texto.Texto(), "&OK");
  EXPECT_STREQ(Idioma_Windows.Texto(16), "Select/Unselect");
  for (int i = 0; i < Idioma_Def_GPS.Num_Secciones(); ++i)
    EXPECT_EQ(Idioma_Def_GPS.Seccion(i)->Letra(), 'A' + i) << "letters follow the registration order";
  for (int idioma = 0; idioma < idiomas; ++idioma) {
    // With the cache gone, the first load must read the DEF file and write a new cache, which the
    // second load then uses.
    fs::remove(dir.File("IDIOMA.FST"));
    Carga(idioma);
    for (int j = 0; j < Idioma_Windows.Num_Lineas(); ++j)
      EXPECT_STRNE(Idioma_Windows.Texto(j), "") << "Windows line " << j << " in language " << idioma;
    // The cache written by this load gives the same texts.
    const std::string ok = Idioma_Def_GPS.Nombre_Idioma(idioma);
    Carga(idioma);
    // The log keeps growing through the loop and each language adds one cache read, hence idioma +
    // 1.
    EXPECT_EQ(Veces(Log(), "Language texts read from the cache IDIOMA.FST"), idioma + 1);
    EXPECT_EQ(Idioma_Def_GPS.Nombre_Idioma(idioma), ok);
  }
}

TEST_F(IdiomaPrograma, DictionaryFileThatCannotBeOpened) {
  Carga(0);
  TDiccionarioQOR d;
  DString error;
  EXPECT_FALSE(d.Lee_Fichero(dir.File("missing.txt").c_str(), error));
  EXPECT_EQ(error, "Cannot open the file " + dir.File("missing.txt"));
  test::Write_File(dir.File("mapas.txt"), "name=Alps\r\nscale = 25000\r\n");
  ASSERT_TRUE(d.Lee_Fichero(dir.File("mapas.txt").c_str(), error));
  EXPECT_EQ(d.Valor("name"), "Alps");
  // Blanks around the "=" belong to the key and the value, so the key is "scale " with its
  // trailing blank. The line ending is dropped.
  EXPECT_EQ(d.Valor("scale "), " 25000");
}

// A copy of the shipped file whose first DorodEDE lines hold what a test needs.
void Escribe_Def_Con(const std::string& fichero, const std::string& linea1, const std::string& linea2,
                     const std::string& linea3) {
  std::ifstream in(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string t = ss.str();
  // Lines 1 to 3 of DorodEDE get one value each; each keeps its key line (a
  // line the program titles itself must keep its title).
  const size_t d = t.find("[DorodEDE]");
  ASSERT_NE(d, std::string::npos);
  // The leading newline makes the match start at the beginning of a line; the step after it moves
  // p onto the key itself.
  size_t p = t.find("\nSenderix=\n", d);
  ASSERT_NE(p, std::string::npos);
  ++p;
  // On each turn p stands at the start of an entry. Its key line stays, everything up to FINIDIOMA
  // becomes one quoted value, and p moves past that terminator to the next entry.
  for (const std::string* valor : {&linea1, &linea2, &linea3}) {
    size_t clave = p;
    while (t.compare(clave, 1, ";") == 0) clave = t.find('\n', clave) + 1;  // comment lines
    const size_t fin_clave = t.find('\n', clave) + 1;
    const size_t fin = t.find("FINIDIOMA\n", fin_clave);
    ASSERT_NE(fin, std::string::npos);
    const std::string nuevo = "\"" + *valor + "\"\n";
    t.replace(fin_clave, fin - fin_clave, nuevo);
    p = fin_clave + nuevo.size() + std::string("FINIDIOMA\n").size();
  }
  test::Write_File(fichero, t);
}

TEST_F(IdiomaPrograma, AfterEveryLoadTheProductCaptionReferencesAndEditionWordingHold) {
  Escribe_Def_Con(dir.File("idioma.def"), "Other caption", "{M25}", "Open %VUELOS%");
  struct Caso {
    int idioma;
    int edicion;
    const char* linea3;
  } casos[] = {{0, 0, "Open %VUELOS%"}, {0, 1, "Open tracks"}, {1, 4, "Open tracks"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.edicion);
    // Without this the first load of a case could take its texts from the cache of the case
    // before.
    fs::remove(dir.File("IDIOMA.FST"));
    Idioma_Def_GPS.Pon_Edicion(c.edicion);
    for (int vez = 0; vez < 2; ++vez) {  // from the DEF, then from the cache
      Carga(c.idioma);
      EXPECT_EQ(Idioma_Def_GPS.Variante(), c.edicion == 0 ? 0 : 1);
      // The file says "Other caption" for this line, yet the program's own caption must win, from
      // the DEF and from the cache alike.
      EXPECT_STREQ(Idioma_DorodEDE.Texto(1), "Senderix TERRA");
      DString referencia(Idioma_DorodEDE.Texto(2));
      Idioma_Def_GPS.Expande_Referencia(referencia);
      EXPECT_STREQ(referencia.Texto(), Idioma_Comunicaciones.Texto(25)) << "{M25} is line 25 of Comunicaciones";
      EXPECT_STREQ(Idioma_DorodEDE.Texto(3), c.linea3);
    }
  }
  Idioma_Def_GPS.Pon_Edicion(-1);
  EXPECT_STREQ(Idioma_Comunicaciones.Texto(25), "%s en") << "the last load was Spanish";
  EXPECT_EQ(std::string(Caption_Linea_20().Texto()), Idioma_DorodEDE.Texto(20));
  // Letters run from 'A' for index 0, so 24 sections end at index 23 with 'X'.
  EXPECT_EQ(Idioma_Def_GPS.Num_Secciones(), 24);
  EXPECT_STREQ(Idioma_Def_GPS.Seccion(22)->Nombre(), "Fotos");
  EXPECT_EQ(Idioma_Def_GPS.Seccion(23)->Letra(), 'X');

  // A missing line names the section's letter.
  EXPECT_STREQ(Idioma_Comunicaciones.Texto(900), "_???_");
  // The box names M, the same letter that {M25} uses for Comunicaciones. This check comes last
  // because Carga requires vistas to be empty.
  ASSERT_EQ(cajas->vistas.size(), 1u);
  EXPECT_EQ(cajas->vistas[0], "Idioma: Error in IDIOMA.DEF. M900");
}

TEST_F(IdiomaPrograma, ABrandBeginningWithTheProgramNameRebrandsEveryText) {
  Escribe_Def_Con(dir.File("idioma.def"), "x", "About Senderix and Senderix", "Senderix");
  // The first brand contains the program name, so each "Senderix" must be replaced just once:
  // replacing inside the new text would give "Senderix Pro Pro". The second brand does not begin
  // with the name and changes nothing. The cache stays between cases, so texts from one brand must
  // not reach the next.
  struct Caso {
    const char* marca;
    const char* linea2;
  } casos[] = {{"Senderix Pro", "About Senderix Pro and Senderix Pro"},
               {"Other", "About Senderix and Senderix"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.marca);
    Idioma_Def_GPS.Pon_Marca(c.marca);
    Carga(0);
    EXPECT_STREQ(Idioma_DorodEDE.Texto(2), c.linea2);
  }
  Idioma_Def_GPS.Pon_Marca("");
  Carga(0);
  // The file holds "x" for this line, so the caption comes from the program and not from the file.
  EXPECT_STREQ(Idioma_DorodEDE.Texto(1), "Senderix TERRA") << "the build has no brand";
  EXPECT_STREQ(Idioma_DorodEDE.Texto(3), "Senderix");
}

}  // namespace
