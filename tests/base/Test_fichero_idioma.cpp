/*
 * Tests how language files are loaded: a DEF text is parsed for one language and variant, macros
 * and variant tags are expanded, and the result is kept in the binary cache IDIOMA.FST. Most tests
 * write a DEF with Escribe_Def, load it into a new TIdiomaPrueba through Carga, then compare
 * texts, cache bytes, log lines or message boxes. The cache, the log and the list of boxes outlive
 * a single object within a test, so counts build up and some tests delete the cache or clear the
 * list between loads. The last test covers the text formatter alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Fichero_idioma.h"
#include "Idioma_util.h"
#include "Plat_folders.h"

namespace {

using idioma_test::Entorno;

// A language file with a language list and two sections.
class TIdiomaPrueba : public TIdiomaDef {
 public:
  explicit TIdiomaPrueba(const char* nombre = "idioma.def") : TIdiomaDef(nombre) {}
  // Clearing the sections first lets the same object load again without registering them twice.
  // The order Idiomas, general, otra matches the order of the sections in the DEF and in the
  // cache. The base call has to come before Carga, which is not given the language or variant
  // itself.
  bool Pon_Idioma(int idioma, DString& error, int variante = 0) override {
    TIdiomaDef::Pon_Idioma(idioma, error, variante);
    Quita_Secciones();
    Registra_Seccion(Idiomas);
    Registra_Seccion(general);
    Registra_Seccion(otra);
    return Carga(error, permite);
  }
  // When false, a file with more entries than the section has built-in lines is refused.
  bool permite = true;
  // The letter stands for the section in references such as {B0} and in the box for a missing
  // line, as in B500.
  TIdiomaSeccion general{"General", 'B'};
  TIdiomaSeccion otra{"Otra", 'C'};
};

// An entry is an optional key line, one quoted text per language and FINIDIOMA; numero gives the
// number of entries, here seven, at indexes 0 to 6. Where the second text is VOID or absent,
// Spanish gets the first one, as for "Save". A backslash in a text becomes a carriage return. Line
// ends are mixed on purpose, CRLF and plain LF, with stray blanks and empty lines, all of which
// the reader must accept.
const char* const Def_Base =
    "; a language file for the tests\r\n"
    "[Idiomas]\r\n"
    "\"English|eng\"\r\n"
    "  \"Español | spa\"   ; fields are trimmed\r\n"
    "FINIDIOMA\r\n"
    "[General]  whatever follows the header\r\n"
    "numero = 7\r\n"
    "Open=\r\n"
    "\"Open\"\r\n"
    "\"Abrir\"\r\n"
    "FINIDIOMA\r\n"
    "\"Close\"\r\n"  // no key line
    "\"Cerrar\"\r\n"
    "FINIDIOMA\r\n"
    "Save=the rest of a key line is ignored\r\n"
    "\"Save\"\r\n"
    "VOID\r\n"
    "FINIDIOMA\r\n"
    "\t Lines =\n"
    "\"One\\Two\"   \t\n"
    "\n\n"
    "FINIDIOMA\n"
    "%VUELO%=\r\n"
    "\"track\"\r\n"
    "\"traza\"\r\n"
    "FINIDIOMA\r\n"
    "Variants=\r\n"
    "\"Open %VUELO%: <0/track><1/flight><//file>\"\r\n"
    "FINIDIOMA\r\n"
    "@;key=\r\n"
    "\"semicolon key\"\r\n"
    "FINIDIOMA\r\n"
    "[Otra]\r\n"
    "numero=1\r\n"
    "\"Other\"\r\n"
    "FINIDIOMA\r\n";

// Sets a file's modification time to a local date and time.
std::time_t Pon_Fecha(const std::string& ruta, int anyo, int mes, int dia, int h, int m, int s) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so March 2021 becomes 121 and 2.
  t.tm_year = anyo - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  // A negative value makes mktime work out whether daylight saving applies, so the local time
  // stays as given in any time zone.
  t.tm_isdst = -1;
  const std::time_t tt = std::mktime(&t);
  // File times have their own clock, so the system time must be converted before it can be set.
  std::filesystem::last_write_time(
      ruta, std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(tt)));
  return tt;
}

// Takes the time in seconds, which lets a test shift a file's time by an exact amount.
void Pon_Segundos(const std::string& ruta, std::time_t tt) {
  std::filesystem::last_write_time(
      ruta, std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(tt)));
}

class Idioma : public Entorno {
 protected:
  std::string Def() const { return dir.File("idioma.def"); }
  std::string Fst() const { return dir.File("IDIOMA.FST"); }
  // Gives each DEF it writes the same modification time, so rewriting the file with other text of
  // equal length leaves its size and time as they were. The cache tests depend on this.
  void Escribe_Def(const std::string& texto) {
    test::Write_File(Def(), texto);
    Pon_Fecha(Def(), 2021, 3, 14, 15, 26, 58);
  }
  // Loads a fresh object; returns the error text ("" on success).
  std::string Carga(TIdiomaPrueba& l, int idioma = 0, int variante = 0) {
    DString e;
    const bool ok = l.Pon_Idioma(idioma, e, variante);
    // On every load, success and an empty error text must go together.
    EXPECT_EQ(ok, e.Es_Vacia()) << e.Texto();
    return ok ? "" : e.A_AnsiString();
  }
  // Counts over the whole log, so the number covers all loads of the test so far. It is how a test
  // tells a cached load from a parsed one, since both can give the same texts.
  int Rapidos() const { return Veces(Log(), "Language texts read from the cache IDIOMA.FST"); }
};

std::vector<std::string> Textos(const TIdiomaSeccion& s) {
  std::vector<std::string> r;
  // Stays within Num_Lineas because asking for a missing line is logged and can show a box.
  for (int i = 0; i < s.Num_Lineas(); ++i) r.emplace_back(s.Texto(i));
  return r;
}

// Language 5 does not exist in the file, so texts and code fall back to the first language.
// Variant 4 has no tag of its own in "<0/track><1/flight><//file>" and gets the default "file".
// The macro %VUELO% takes its text from the chosen language: "track" in English, "traza" in
// Spanish.
TEST_F(Idioma, ReadsEntriesInTheChosenLanguage) {
  Escribe_Def(Def_Base);
  using V = std::vector<std::string>;
  struct Caso {
    int idioma, variante;
    V general;
    const char* codigo;
  } casos[] = {
      {0, 1, V{"Open", "Close", "Save", "One\rTwo", "track", "Open track: flight", "semicolon key"}, "eng"},
      {1, 0, V{"Abrir", "Cerrar", "Save", "One\rTwo", "traza", "Open traza: track", "semicolon key"}, "spa"},
      {5, 4, V{"Open", "Close", "Save", "One\rTwo", "track", "Open track: file", "semicolon key"}, "eng"},
  };
  for (const Caso& c : casos) {
    // Removing the cache makes each case parse the DEF, which the count of 0 at the end confirms.
    std::filesystem::remove(Fst());
    TIdiomaPrueba l;
    ASSERT_EQ(Carga(l, c.idioma, c.variante), "");
    EXPECT_EQ(Textos(l.general), c.general) << "language " << c.idioma;
    EXPECT_EQ(Textos(l.otra), V{"Other"});
    // The list holds the names of all the file's languages, whichever one is loaded.
    EXPECT_EQ(Textos(l.Idiomas), (V{"English", "Español"}));
    EXPECT_EQ(l.Idiomas.Codigo, c.codigo);
    EXPECT_EQ(l.Num_Idiomas(), 2);
    EXPECT_STREQ(l.Nombre_Idioma(1), "Español");
    EXPECT_EQ(l.general.Lineas.Elem(0).Titulo, "Open");
    EXPECT_EQ(l.general.Lineas.Elem(1).Titulo, "") << "no key line";
    EXPECT_EQ(l.general.Lineas.Elem(3).Titulo, "Lines ") << "the key is not trimmed";
    EXPECT_EQ(l.general.Lineas.Elem(6).Titulo, ";key") << "'@' takes the next character as it is";
  }
  EXPECT_TRUE(cajas->vistas.empty());
  EXPECT_EQ(Rapidos(), 0);
}

// A tag <n/text> keeps its text when n is the variant, and <//text> is kept if no tag was kept
// before it, so "<//a><//b>" gives "a". Other tags vanish, even one with a name that is no number,
// as in "<x/y>z". A "<" without a slash or without its closing ">" is ordinary text and stays.
TEST_F(Idioma, VariantTags) {
  struct Caso {
    const char* texto;
    int variante;
    const char* resultado;
  } casos[] = {
      {"Open <0/track><1/flight><//file>", 1, "Open flight"},
      {"Open <0/track><1/flight><//file>", 4, "Open file"},
      {"Open <0/track><1/flight><//file>", 0, "Open track"},
      {"<//a><//b>", 3, "a"},
      {"<1/x<//y>>", 1, "x"},  // a kept content is searched again; its default tag comes after a kept one
      {"a < b > c", 0, "a < b > c"},
      {"a <1/open", 1, "a <1/open"},
      {"<2/>x", 2, "x"},
      {"<x/y>z", 0, "z"},
  };
  for (const auto& c : casos) {
    DString t(c.texto);
    Aplica_Variantes_Texto(t, c.variante);
    EXPECT_EQ(t, c.resultado) << c.texto << " variant " << c.variante;
  }
}

TEST_F(Idioma, MacrosDefinedInTheFileAndByTheOwner) {
  Escribe_Def(
      "[Idiomas]\n\"English|eng\"\nFINIDIOMA\n[General]\nnumero=5\n"
      "%A%=\n\"(%A%)\"\nFINIDIOMA\n"
      "x=\n\"%A% and %A%\"\nFINIDIOMA\n"
      "%B%=\n\"first\"\nFINIDIOMA\n"
      "%B%=\n\"second\"\nFINIDIOMA\n"
      "y=\n\"%B% %C%\"\nFINIDIOMA\n"
      "[Otra]\nnumero=0\n");
  struct Propio : TIdiomaPrueba {
    void Ajusta_Macros(TMacrosIdiomaDef& m) override {
      ASSERT_EQ(m.Num_Elems(), 2) << "one macro per name";
      EXPECT_EQ(m.Elem(1).Texto, "second") << "a later definition replaces the text";
      m.Define("%C%", "owner's");
    }
  } l;
  ASSERT_EQ(Carga(l), "");
  EXPECT_STREQ(l.general.Texto(1), "(%A%) and (%A%)") << "a macro holding its own name ends";
  EXPECT_STREQ(l.general.Texto(4), "second owner's");
  EXPECT_STREQ(l.general.Texto(0), "(%A%)") << "definitions are not expanded";
}

// The exact bytes of the cache, built here from the layout.
struct Bytes {
  std::string b;
  // Writes the low byte first by shifting, so the expected bytes do not depend on the byte order
  // of the machine. The methods return the object so that calls can be chained in file order.
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
    return *this;
  }
  Bytes& U16(int v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
    return *this;
  }
  // The length comes first, in 16 bits, and does not count the closing NUL: "Open" becomes 04 00,
  // four letters, 00.
  Bytes& Txt(const std::string& t) {
    U16(int(t.size()));
    b += t;
    b.push_back('\0');
    return *this;
  }
  // The text comes before its title, the reverse of the order in the DEF.
  Bytes& Linea(const std::string& texto, const std::string& titulo) { return Txt(texto).Txt(titulo); }
};

TEST_F(Idioma, CacheHoldsTheExpandedTextsOfOneLanguage) {
  Escribe_Def(Def_Base);
  TIdiomaPrueba l;
  ASSERT_EQ(Carga(l, 1, 3), "");
  // DOS time has a resolution of two seconds and counts years from 1980, so 58 seconds is stored
  // as 29 and 2021 as 41. The language number, here 1, follows time and date.
  Bytes e;
  // 15:26:58 on 14 March 2021, local time, DOS packed.
  e.U32(249).U32(15 * 2048 + 26 * 32 + 29).U32(41 * 512 + 3 * 32 + 14).U32(1);
  // The size of the DEF and the variant end the header: six 32-bit fields, 24 bytes in all.
  e.U32(uint32_t(std::string(Def_Base).size())).U32(3);
  // Each section starts with its number of lines. A language's name serves as both text and title.
  e.U16(2).Linea("English", "English").Linea("Español", "Español");
  // Variant 3 has no tag of its own, so "Variants" is stored with the default "file". Lines
  // without a key get an empty title.
  e.U16(7)
      .Linea("Abrir", "Open")
      .Linea("Cerrar", "")
      .Linea("Save", "Save")
      .Linea("One\rTwo", "Lines ")
      .Linea("traza", "%VUELO%")
      .Linea("Open traza: file", "Variants")
      .Linea("semicolon key", ";key");
  e.U16(1).Linea("Other", "");
  e.Txt("3.141592");
  // Compares the whole file, so a change in any field, its width or its order shows up here.
  EXPECT_EQ(test::Read_File(Fst()), e.b);
}

TEST_F(Idioma, CacheIsUsedWhileInStep) {
  Escribe_Def(Def_Base);
  {
    TIdiomaPrueba l;
    ASSERT_EQ(Carga(l), "");
  }
  EXPECT_EQ(Rapidos(), 0);
  // The same size and time but other bytes: only the cache can give "Open".
  std::string otro(Def_Base);
  // Six bytes replace six bytes, so the size stays the same, and Escribe_Def sets the same time
  // again.
  otro.replace(otro.find("\"Open\""), 6, "\"Opem\"");
  Escribe_Def(otro);
  {
    TIdiomaPrueba l;
    ASSERT_EQ(Carga(l), "");
    EXPECT_STREQ(l.general.Texto(0), "Open");
    EXPECT_STREQ(l.Nombre_Idioma(1), "Español");
  }
  EXPECT_EQ(Rapidos(), 1);

  // Each change forces a parse, which rewrites the cache; the next load uses it.
  struct Cambio {
    const char* que;
    std::function<void()> aplica;
    int idioma, variante;
    const char* texto;
  };
  struct stat st {};
  ASSERT_EQ(::stat(Def().c_str(), &st), 0);
  // The time is read back in seconds so the changes below can be made relative to it.
  const std::time_t t = st.st_mtime;
  // The changes build on one another, so each row differs from the cache in one respect. The size
  // row sets t + 10 again, leaving two more bytes as the difference, and the variant row keeps
  // language 1. Ten seconds is well above the two-second step of the stored time.
  std::vector<Cambio> cambios = {
      {"time", [&] { Pon_Segundos(Def(), t + 10); }, 0, 0, "Opem"},
      {"size", [&] { test::Write_File(Def(), otro + ";\n"); Pon_Segundos(Def(), t + 10); }, 0, 0, "Opem"},
      {"language", [] {}, 1, 0, "Abrir"},
      {"variant", [] {}, 1, 2, "Abrir"},
  };
  // Starts at 1 for the cached load above.
  int rapidos = 1;
  for (const auto& c : cambios) {
    c.aplica();
    {
      TIdiomaPrueba l;
      ASSERT_EQ(Carga(l, c.idioma, c.variante), "");
      EXPECT_STREQ(l.general.Texto(0), c.texto) << c.que;
    }
    EXPECT_EQ(Rapidos(), rapidos) << c.que << " must force a parse";
    {
      TIdiomaPrueba l;
      ASSERT_EQ(Carga(l, c.idioma, c.variante), "");
      EXPECT_STREQ(l.general.Texto(0), c.texto) << c.que;
    }
    EXPECT_EQ(Rapidos(), ++rapidos) << "the rewritten cache is used after " << c.que;
  }
}

// With no DEF to compare with, the cache is taken even for another language and variant: it was
// written for language 1, variant 0, and the request for language 0, variant 7 still gives
// "Abrir".
TEST_F(Idioma, WithoutDefAnyCacheIsUsed) {
  Escribe_Def(Def_Base);
  {
    TIdiomaPrueba l;
    ASSERT_EQ(Carga(l, 1, 0), "");
  }
  std::filesystem::remove(Def());
  TIdiomaPrueba l;
  ASSERT_EQ(Carga(l, 0, 7), "");
  EXPECT_STREQ(l.general.Texto(0), "Abrir");
  EXPECT_EQ(Rapidos(), 1);

  std::filesystem::remove(Fst());
  TIdiomaPrueba sin;
  EXPECT_EQ(Carga(sin), "The language file idioma.def was not found in " + plat::Program_Folder());
  // Missing files are reported through the error text alone, without a box, unlike errors found
  // while reading a DEF.
  EXPECT_TRUE(cajas->vistas.empty());
}

TEST_F(Idioma, DefNameIgnoresCase) {
  // The file's name is in capitals while the object asks for lower case, which matters where file
  // names are case-sensitive.
  test::Write_File(dir.File("IDIOMA.DEF"), Def_Base);
  TIdiomaPrueba l("idioma.def");
  ASSERT_EQ(Carga(l), "");
  EXPECT_STREQ(l.general.Texto(0), "Open");
  // A full name is used as given.
  TIdiomaPrueba ruta(dir.File("IDIOMA.DEF").c_str());
  // The first load left a cache; without its removal the second could be served from it, and the
  // file found afterwards would prove nothing.
  std::filesystem::remove(Fst());
  ASSERT_EQ(Carga(ruta), "");
  EXPECT_FALSE(test::Read_File(Fst()).empty()) << "the cache is in the program folder";
}

// Damages a good cache in many ways and loads each result twice, with the DEF present and with it
// moved away. A damaged cache must be rejected as a whole, whatever part of it could be read.
TEST_F(Idioma, BadCacheIsStale) {
  Escribe_Def(Def_Base);
  {
    TIdiomaPrueba l;
    ASSERT_EQ(Carga(l), "");
  }
  const std::string bueno = test::Read_File(Fst());
  std::vector<std::pair<std::string, std::string>> malos;
  // Cuts the cache at every third byte, starting with an empty file; the full length is not among
  // the cuts.
  for (size_t n = 0; n < bueno.size(); n += 3) malos.emplace_back("cut at " + std::to_string(n), bueno.substr(0, n));
  // Overwrites bytes in place and keeps the file's length, so what is tested is the changed value
  // and not a cut.
  auto cambia = [&](const char* que, size_t pos, std::string_view bytes) {
    std::string m = bueno;
    m.replace(pos, bytes.size(), bytes.data(), bytes.size());
    malos.emplace_back(que, m);
  };
  using namespace std::string_view_literals;
  // The header takes 24 bytes, so offset 24 is the line count of the first section, 26 the length
  // of "English" and 28 its first letter. Counts and lengths are signed 16-bit values, low byte
  // first: FF FF is -1 and 00 80 is -32768. A length of 6 puts the expected NUL on the "h". The sv
  // suffix keeps the zero bytes, which a plain C string would end at.
  cambia("mark", 0, "\xF8"sv);
  cambia("negative count", 24, "\xFF\xFF"sv);
  cambia("count past the end", 24, "\xFF\x7F"sv);
  cambia("negative length", 26, "\x00\x80"sv);
  cambia("length past the end", 26, "\xF0\x7F"sv);
  cambia("no NUL after a text", 26, "\x06\x00"sv);
  cambia("NUL inside a text", 28, "\x00"sv);
  cambia("trailer", bueno.size() - 2, "3"sv);
  for (const auto& [que, bytes] : malos) {
    // With the DEF the texts come from it and the cache is rewritten.
    test::Write_File(Fst(), bytes);
    {
      TIdiomaPrueba l;
      l.general.Lineas.Vacia();
      ASSERT_EQ(Carga(l), "") << que;
      EXPECT_STREQ(l.general.Texto(0), "Open") << que;
    }
    // Still 0 after all the earlier rows, so no damaged cache has been used.
    EXPECT_EQ(Rapidos(), 0) << que;
    EXPECT_EQ(test::Read_File(Fst()), bueno) << que;
    // Without it the load fails and leaves the built-in texts.
    test::Write_File(Fst(), bytes);
    // Renaming keeps the DEF's modification time, so after the move back the rewritten cache again
    // equals the good one.
    std::filesystem::rename(Def(), dir.File("aparte"));
    {
      TIdiomaPrueba l;
      // The constructor adds the line to the section, which is why the pointer is not kept here.
      new TIdiomaLinea("built-in", l.general);
      EXPECT_EQ(Carga(l), "The language file idioma.def was not found in " + plat::Program_Folder()) << que;
      // Even a cache cut just before its end must leave no trace: lines read before the damage is
      // found may not replace the built-in ones.
      EXPECT_EQ(Textos(l.general), std::vector<std::string>{"built-in"}) << que;
    }
    std::filesystem::rename(dir.File("aparte"), Def());
  }
}

TEST_F(Idioma, CacheThatCannotBeWrittenIsLogged) {
  Escribe_Def(Def_Base);
  std::filesystem::create_directory(Fst());  // stands in the way even of the superuser
  TIdiomaPrueba l;
  // A cache that cannot be written does not fail the load, as the texts have already come from the
  // DEF.
  EXPECT_EQ(Carga(l), "");
  EXPECT_STREQ(l.general.Texto(0), "Open");
  EXPECT_EQ(Veces(Log(), "Error creating file IDIOMA.FST"), 1);
  EXPECT_TRUE(cajas->vistas.empty());
}

TEST_F(Idioma, TextsTooLongForTheCacheAreNotCached) {
  const std::string largo(1990, 'x');
  std::string uso;
  // Each use takes three bytes in the DEF but 1990 once expanded, 33830 in all, more than the
  // 32767 that a signed 16-bit length can hold.
  for (int i = 0; i < 17; ++i) uso += "%M%";  // 17 x 1990 bytes > 32767
  Escribe_Def("[Idiomas]\n\"English|eng\"\nFINIDIOMA\n[General]\nnumero=2\n%M%=\n\"" + largo +
              "\"\nFINIDIOMA\nlong=\n\"" + uso + "\"\nFINIDIOMA\n[Otra]\nnumero=0\n");
  // With no cache left behind, the second load has to parse and log again, hence the two messages
  // below.
  for (int vez = 0; vez < 2; ++vez) {
    TIdiomaPrueba l;
    ASSERT_EQ(Carga(l), "");
    EXPECT_EQ(std::string(l.general.Texto(1)).size(), 17u * 1990u);
    EXPECT_FALSE(std::filesystem::exists(Fst()));
  }
  EXPECT_EQ(Veces(Log(), "32767"), 2);
  EXPECT_EQ(Rapidos(), 0);
}

struct CasoError {
  const char* que;
  std::string cuerpo;  // what follows the language list
  std::string ingles, espanol;  // the box, caption ": " text, loading English and Spanish
};

// The file that cannot be read cannot say what is wrong with it in its own
// language: the reader says it in the language being loaded when that is
// Spanish (the texts the reader always had), else in English. An error
// before the language list names the language is English.
TEST_F(Idioma, ReadingErrorsAreShownAndFailTheLoad) {
  // English is language 0 of the first list, Spanish language 1 of the second.
  const std::string idiomas[2] = {"[Idiomas]\n\"English|eng\"\nFINIDIOMA\n",
                                  "[Idiomas]\n\"English|eng\"\n\"Espa\xC3\xB1ol|spa\"\nFINIDIOMA\n"};
  // An entry may hold 33 values. The first string has v0 to v32 and no end mark; the second adds
  // v33, one too many, and is refused although its FINIDIOMA is there.
  std::string treinta_y_tres, treinta_y_cuatro;
  for (int i = 0; i < 33; ++i) treinta_y_tres += "\"v" + std::to_string(i) + "\"\n";
  treinta_y_cuatro = treinta_y_tres + "\"v33\"\nFINIDIOMA\n";
  const CasoError casos[] = {
      {"header", "[Genral]\nnumero=0\n", "Error Idioma.DEF: Error in IDIOMA, line '[Genral]' should be [General]",
       "Error Idioma.DEF: Error, en IDIOMA, línea '[Genral]' Debería ser [General]"},
      {"count key", "[General]\nnumber=2\n", "Error Idioma.DEF: Error in IDIOMA, line 'number=2' should be 'numero='",
       "Error Idioma.DEF: Error, en IDIOMA, línea 'number=2' Debería ser 'numero='"},
      {"count value", "[General]\nnumero= \n", "Error Idioma.DEF: Error in IDIOMA.DEF, numero= EMPTY! ",
       "Error Idioma.DEF: Error en IDIOMA.DEF, numero= VACIO! "},
      {"key line", "[General]\nnumero=1\n=x\n\"a\"\nFINIDIOMA\n",
       "Error Idioma.DEF: Error in IDIOMA, line '' should not have an = ",
       "Error Idioma.DEF: Error, en IDIOMA, línea '' NO debería tener un = "},
      {"title", "[General]\nnumero=1\nOther=\n\"a\"\nFINIDIOMA\n",
       "Error Idioma.DEF: Error in IDIOMA, line 'Other' should have the title Built",
       "Error Idioma.DEF: Error, en IDIOMA, línea 'Other' debería tener un título de Built"},
      {"unquoted", "[General]\nnumero=1\nBuilt=\n\"a\"\nb %s %d\nc\nd\ne\nf\ng\nh\ni\nj\n",
       "Error Idioma.DEF: Error in IDIOMA.DEF: Line 8 'b %s %d' should be in quotes. Is FINIDIOMA missing?"
       "\r\n\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni",
       "Error Idioma.DEF: Error en IDIOMA.DEF: Línea 9 'b %s %d' debería tenercomillas. ¿Falta el FINIDIOMA?"
       "\r\n\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni"},
      {"34 values", "[General]\nnumero=1\nBuilt=\n" + treinta_y_cuatro, "Error Idioma : Error in IDIOMA: no FINIDIOMA",
       "Error Idioma : Error en IDIOMA: No hay FINIDIOMA"},
      {"end of file", "[General]\nnumero=1\nBuilt=\n\"a\"\n", "Error Idioma : Error in IDIOMA: no FINIDIOMA",
       "Error Idioma : Error en IDIOMA: No hay FINIDIOMA"},
      {"absurd count", "[General]\nnumero=2000000000\n", "Error Idioma : Error in IDIOMA: no FINIDIOMA",
       "Error Idioma : Error en IDIOMA: No hay FINIDIOMA"},
      {"new lines refused", "[General]\nnumero=2\n",
       "Error Idioma : Error in IDIOMA: lines beyond the built-in ones are not allowed ",
       "Error Idioma : Error, primer = false !!!!!!! "},
  };
  // The index picks both the language list and the language to load, so language 1 is Spanish in
  // the second list.
  for (int idioma = 0; idioma < 2; ++idioma)
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.que) + (idioma ? " (Spanish)" : " (English)"));
      const std::string& caja = idioma ? c.espanol : c.ingles;
      cajas->vistas.clear();
      Escribe_Def(idiomas[idioma] + c.cuerpo);
      TIdiomaPrueba l;
      // The "title" row needs this built-in line: the key in the file has to match its title,
      // "Built".
      new TIdiomaLinea("Built", l.general);
      l.permite = std::string(c.que) != "new lines refused";
      const std::string error = Carga(l, idioma);
      ASSERT_EQ(cajas->vistas.size(), 1u);
      EXPECT_EQ(cajas->vistas[0], caja);
      // The error text is the box without its caption, cut after the first ": "; later colons
      // belong to the message.
      EXPECT_EQ(error, caja.substr(caja.find(": ") + 2));
      // A failed load must not leave a cache that a later load could take for good.
      EXPECT_FALSE(std::filesystem::exists(Fst()));
    }
  // A language line without its code: the list has not named the language
  // yet (English), and once it has (Spanish, language 0 here).
  const struct {
    std::string def;
    int idioma;
    std::string caja;
  } listas[] = {
      {"[Idiomas]\n\"English\"\nFINIDIOMA\n", 0,
       "Error Idioma : Error in IDIOMA.DEF, first section, Idiomas: | is missing"},
      {"[Idiomas]\n\"Espa\xC3\xB1ol|spa\"\n\"English\"\nFINIDIOMA\n", 0,
       "Error Idioma : Error en IDIOMA.DEF, seccion inicial de Idiomas, falta |"},
      {"[Idiomas]\n\"Espa\xC3\xB1ol|spa\"\n\"English\"\nFINIDIOMA\n", 1,
       "Error Idioma : Error in IDIOMA.DEF, first section, Idiomas: | is missing"},
  };
  // The last two rows share a file and differ in the language loaded. Language 0 has been read as
  // Spanish before the bad line, while language 1 is the bad line itself, so its name is not
  // known.
  for (const auto& c : listas) {
    SCOPED_TRACE(c.def);
    cajas->vistas.clear();
    Escribe_Def(c.def);
    TIdiomaPrueba l;
    EXPECT_EQ(Carga(l, c.idioma), c.caja.substr(c.caja.find(": ") + 2));
    EXPECT_EQ(cajas->vistas, std::vector<std::string>{c.caja});
  }
  // 33 values and the end mark read; the last one is language 32.
  Escribe_Def(idiomas[0] + "[General]\nnumero=1\nBuilt=\n" + treinta_y_tres + "FINIDIOMA\n[Otra]\nnumero=0\n");
  TIdiomaPrueba l;
  new TIdiomaLinea("Built", l.general);
  // The list names a single language, yet value 32 is found: the number of values in the entry is
  // what counts, not the length of the list.
  ASSERT_EQ(Carga(l, 32), "");
  EXPECT_STREQ(l.general.Texto(0), "v32");
}

TEST_F(Idioma, OlderWindows1252FileIsDecodedPerLine) {
  // F1, BF and ED are ñ, ¿ and í in Windows-1252 but do not form valid UTF-8 here; the texts must
  // come out as UTF-8.
  Escribe_Def("[Idiomas]\n\"English|eng\"\n\"Espa\xF1ol|spa\"\nFINIDIOMA\n[General]\nnumero=1\n"
              "k=\n\"Open\"\n\"Abrir \xBFs\xED?\"\nFINIDIOMA\n[Otra]\nnumero=0\n");
  TIdiomaPrueba l;
  ASSERT_EQ(Carga(l, 1), "");
  EXPECT_STREQ(l.Nombre_Idioma(1), "Español");
  EXPECT_STREQ(l.general.Texto(0), "Abrir ¿sí?");
}

TEST_F(Idioma, MissingLineIsLoggedAndShownOnce) {
  TIdiomaPrueba l;
  // Twenty lines make 19 the last valid index, which the first lookup below tries.
  for (int i = 0; i < 20; ++i) new TIdiomaLinea("t", l.general);
  l.Registra_Seccion(l.Idiomas);
  l.Registra_Seccion(l.general);
  EXPECT_STREQ(l.general.Texto(19), "t");
  EXPECT_STREQ(l.general.Texto(500), "_???_");
  EXPECT_STREQ(l.general.Texto(-1), "_???_");
  // Writing to a missing line changes nothing and is logged like a failed read.
  l.general.Pon_Texto(600, "x");
  l.general.Pon_Texto(3, "three");
  EXPECT_STREQ(l.general.Texto(3), "three");
  // The box shows the first miss, section letter and index; the later ones are found in the log
  // alone.
  EXPECT_EQ(cajas->vistas, std::vector<std::string>{"Idioma: Error in IDIOMA.DEF. B500"});
  const std::string log = Log();
  EXPECT_EQ(Veces(log, "Error in Idioma.DEF: section [General] has no line 500"), 1);
  EXPECT_EQ(Veces(log, "Error in Idioma.DEF: section [General] has no line -1"), 1);
  EXPECT_EQ(Veces(log, "Error in Idioma.DEF: section [General] has no line 600"), 1);
}

TEST_F(Idioma, MissesFromManyThreadsShowOneBox) {
  TIdiomaSeccion s("Hilos", 'H');
  std::vector<std::thread> hilos;
  for (int i = 0; i < 8; ++i)
    hilos.emplace_back([&s, i] {
      // Each thread asks for its own indexes, 700 to 719 for the last, so the 8 x 20 = 160 misses
      // are all different.
      for (int j = 0; j < 20; ++j) EXPECT_STREQ(s.Texto(i * 100 + j), "_???_");
    });
  // All threads must have ended before the list of boxes is read.
  for (auto& h : hilos) h.join();
  EXPECT_EQ(cajas->vistas.size(), 1u);
  EXPECT_EQ(Veces(Log(), "section [Hilos]"), 160);
}

TEST_F(Idioma, LanguageSuffixes) {
  // Language numbers outside 0 to 5 get the English suffix. A null or empty extension adds no dot.
  struct Caso {
    int idioma;
    const char* extension;
    const char* resultado;
  } casos[] = {{0, "rtf", "Info_uk.rtf"}, {1, "rtf", "Info_es.rtf"}, {2, nullptr, "Info_fr"}, {3, "", "Info_it"},
               {4, "htm", "Info_de.htm"}, {5, "rtf", "Info_jp.rtf"}, {6, "rtf", "Info_uk.rtf"}, {-1, "x", "Info_uk.x"}};
  for (const auto& c : casos) {
    TIdiomaPrueba l;
    DString e;
    // Calls the base version by name, which sets the language without loading a DEF; this test has
    // not written one.
    l.TIdiomaDef::Pon_Idioma(c.idioma, e, 0);
    DString n("Info");
    l.Anade_Sufijo_Idioma(n, c.extension);
    EXPECT_EQ(n, c.resultado);
  }
}

TEST_F(Idioma, References) {
  Escribe_Def(Def_Base);
  TIdiomaPrueba l;
  ASSERT_EQ(Carga(l, 1), "");
  // A reference is a section letter and a line index, or # for the language number, 1 here. Lines
  // in section B end at 6, so {B7} stays as written, as do an unknown section and broken braces.
  struct Caso {
    const char* texto;
    const char* resultado;
  } casos[] = {{"{B0}", "Abrir"}, {"{C0}", "Other"}, {"{A1}", "Español"}, {"{#}", "1"},   {"{B7}", "{B7}"},
               {"{D0}", "{D0}"},  {"{B0", "{B0"},    {"B0}", "B0}"},       {"{}", "{}"}, {"{B-1}", "{B-1}"}};
  for (const auto& c : casos) {
    DString t(c.texto);
    l.Expande_Referencia(t);
    EXPECT_EQ(t, c.resultado) << c.texto;
  }
  EXPECT_TRUE(cajas->vistas.empty()) << "a reference to a missing line is no lookup";
}

TEST_F(Idioma, ChangingTheLanguageLoadsAgain) {
  Escribe_Def(Def_Base);
  TIdiomaPrueba l;
  ASSERT_EQ(Carga(l), "");
  DString e;
  // The cache from the first load holds language 0, so this change has to go back to the DEF.
  ASSERT_TRUE(l.Cambia_Idioma(1, &e)) << e.Texto();
  EXPECT_STREQ(l.general.Texto(0), "Abrir");
  EXPECT_EQ(l.Idioma(), 1);
}

// The argument's own type decides what is printed if it does not suit the placeholder: "%d items"
// with "many" gives "many items". Placeholders left without an argument stay in the text, as in
// "one and %s".
TEST(FormateaIdioma, SubstitutesOnlyTheGivenArguments) {
  const DString d("dstr");
  struct Caso {
    // Some refused placeholders still use up their argument: "%p %s" with "x" and "y" gives "%p
    // y", and the oversized width and precision take 2 and 3.0 before %s gets "x". "%*d" and "%n"
    // use up none; the first stays as text, the second vanishes.
    DString resultado;
    // Numbers beyond the range are held at its limit, so 1e300 under %d gives the largest 64-bit
    // integer. An int of -1 under %u or %x is read as 32 bits, giving 4294967295 and ffffffff,
    // while 4000000000u under %d keeps its value.
    const char* esperado;
  } casos[] = {
      {Formatea_Idioma("Cannot open %s.", "a.txt"), "Cannot open a.txt."},
      {Formatea_Idioma("%s and %s", "one"), "one and %s"},
      {Formatea_Idioma("%d%%", 42), "42%"},
      {Formatea_Idioma("%5.1f|%-6s|%03d", 3.14159, d, 7), "  3.1|dstr  |007"},
      {Formatea_Idioma("%d items", "many"), "many items"},
      {Formatea_Idioma("%s m", 12), "12 m"},
      {Formatea_Idioma("%.2f", 3), "3.00"},
      {Formatea_Idioma("%ld %lu %lld", 1, 2u, -3LL), "1 2 -3"},
      {Formatea_Idioma("%x %X %o", 255, 255u, 8), "ff FF 10"},
      {Formatea_Idioma("%x", -1), "ffffffff"},
      {Formatea_Idioma("%c%c", 'o', "k"), "ok"},
      {Formatea_Idioma("%n%s", "x"), "x"},
      {Formatea_Idioma("%9999d|%.50000f|%s", 2, 3.0, "x"), "%9999d|%.50000f|x"},
      {Formatea_Idioma("%*d %s", "x"), "%*d x"},
      {Formatea_Idioma("%q %", 1), "%q %"},
      {Formatea_Idioma("%p %s", "x", "y"), "%p y"},
      {Formatea_Idioma("%.3s", "abcdef"), "abc"},
      {Formatea_Idioma("%d", 1e300), "9223372036854775807"},
      {Formatea_Idioma(nullptr, 1), ""},
      {Formatea_Idioma("plain"), "plain"},
      {Formatea_Idioma("%s", std::string("std")), "std"},
      {Formatea_Idioma("[%10s][%-4d][%+d][%08.3f]", "right", 7, 5, -2.5), "[     right][7   ][+5][-002.500]"},
      {Formatea_Idioma("[%05s][%+s]", "ab", 3), "[   ab][3]"},
      {Formatea_Idioma("%u %d", -1, 4000000000u), "4294967295 4000000000"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.resultado.A_AnsiString(), c.esperado);
}

}  // namespace
