/*
 * Checks the persistent settings variables against real ini files: each test makes a file in a
 * temporary folder, binds typed variables to its sections and keys, and compares the values they
 * hold with the exact bytes on disk. A bound variable reads its key while it is constructed, so
 * the file must be ready before the variable is declared. The library keeps an in-memory copy of
 * each file, shared by path, so a test that edits the file directly has to drop that copy with
 * plat::Ini_Forget before the library can see the edit. The last tests also count saves and force
 * writes to fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Avisos.h"
#include "Config_gps.h"
#include "Config_var.h"
#include "Controles_qor.h"
#include "Fallos_escritura.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Test_util.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A configuration file in a fresh folder; the shared in-memory copy is dropped
// afterwards so that no test sees another's file.
struct Ini {
  // Must stay above file, whose initializer calls dir.File: members are initialized in the order
  // they are declared.
  test::Temp_Dir dir;
  std::string file = dir.File("gps.ini");
  Ini() = default;
  explicit Ini(const std::string& text) { test::Write_File(file, text); }
  // The destructor body runs before the members go, so file still names the path here. Tests
  // declare their Ini first, so this also runs after their variables and configurations are
  // destroyed.
  ~Ini() { plat::Ini_Forget(file); }
  std::string Text() const { return test::Read_File(file); }
  // Changes the file behind the variables' back, as another program would.
  void Edit(const std::string& text) {
    test::Write_File(file, text);
    // Without this the next read or write would work from the old copy and the edit would be lost.
    plat::Ini_Forget(file);
  }
};

// Gives a variable's text form through the base class, so different kinds can share one table of
// expected texts.
std::string Valor(const TvarConfig& v) {
  DString t;
  v.Get_Texto(t);
  return t.Texto();
}

// A menu that only records what a list does to it. Twelve items hold the ten entries of a list
// placed from item 2, the last one at item 11. Items start visible and the menu itself hidden, so
// a hidden item or a shown menu can only come from the list.
struct Menu : TMenuQOR {
  std::vector<std::string> textos = std::vector<std::string>(12);
  std::vector<bool> visibles = std::vector<bool>(12, true);
  bool visible = false;
  int Num_Items() const override { return int(textos.size()); }
  void Pon_Texto_Item(int i, const char* t) override { textos[size_t(i)] = t; }
  void Pon_Visible_Item(int i, bool v) override { visibles[size_t(i)] = v; }
  void Pon_Visible(bool v) override { visible = v; }
};

}  // namespace

TEST(ConfigVar, FirstRunWritesEveryDefaultAndASecondProcessReadsThem) {
  Ini ini;
  // The child gets its own memory, so nothing it loads or changes reaches the parent's in-memory
  // copy; the parent can learn the values only from the disk.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    bool ok;
    {
      // Declared before the configuration so that it is destroyed after it. The inner braces
      // matter: _exit runs no destructors, so the batch has to end before that call for its
      // changes to be in the file.
      plat::Ini_Batch lote(ini.file);
      TConfig c(ini.file.c_str());
      c.Datum.Set_Valor(3);
      c.Default_Projection.Set_Valor("0,UTM\r\n1");
      c.Resolucion_Pant_mmPIX.Set_Valor(0.25);
      ok = c.Recent_Datums.Anade("European 1950");
    }
    // Leaves without unwinding, so the child does not destroy ini and take away the folder the
    // parent is about to read.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Every default is there (the whole table is checked in Test_config_gps), and
  // the changes made in the same run with it.
  const std::string texto = ini.Text();
  // In the file a carriage return is stored as byte FE and a line feed as FF, which keeps a value
  // of several lines on one line. The literal is split before the 1 because a hex escape would
  // otherwise take that digit in. The color 4618390 is 0x467896 in decimal, and the nine commas
  // separate ten slots.
  for (const char* linea : {"\nDatum=3\n", "\nDefault_Projection=0,UTM\xFE\xFF" "1\n",
                            "\nResolucion_Pant_mmPIX=0.250000\n", "\nColor_Malla_Minutos=4618390\n",
                            "\nRecent_Datums=European 1950,,,,,,,,,\n", "\nFuente=\"Arial\" 13 0 0 0 0 0\xFF\n"})
    EXPECT_NE(texto.find(linea), std::string::npos) << linea;
  TConfig c(ini.file.c_str());
  EXPECT_EQ(c.Datum.Valor(), 3);
  EXPECT_STREQ(c.Default_Projection.Valor(), "0,UTM\r\n1");
  EXPECT_DOUBLE_EQ(c.Resolucion_Pant_mmPIX.Valor(), 0.25);
  EXPECT_EQ(c.Recent_Datums.Elem(0), "European 1950");
  EXPECT_FALSE(c.Recent_Datums.Tiene_Entrada(1));
  EXPECT_EQ(c.Color_Malla_Minutos.Valor(), 0x467896);
  EXPECT_EQ(c.Num_Variables(), 457);
}

TEST(ConfigVar, StoredTextsReadAsEachKindReadsThem) {
  Ini ini(
      "[K]\n"
      "i1=42abc\n i2 = abc\ni3=-7\ni4=99999999999\ni5=\n"
      "b1=true\nb2=2\nb3=0\nb4=-1\n"
      "f1=1.5\nf2=1,5\nf3=abc\nf4=-2.25e3\n"
      "s1=l\xFE\xFFm\ns2=\"  quoted  \"\ns3=caf\xE9\ns4=vuru_noE\n");
  TConfiguracion c(ini.file.c_str());
  // Integers take the leading number and ignore the rest. A present key with no number gives 0 and
  // not the default 5, even when its text is empty, and a number too big stops at 2147483647.
  TintConfig i1(true, "K", "i1", &c, 5), i2(true, "K", "i2", &c, 5), i3(true, "K", "i3", &c, 5),
      i4(true, "K", "i4", &c, 5), i5(true, "K", "i5", &c, 5);
  // Booleans are read as numbers, and anything other than 0 is true: the word "true" has no
  // leading number, so b1 is false although its default is true, while 2 and -1 are true.
  TboolConfig b1(true, "K", "b1", &c, true), b2(true, "K", "b2", &c, false),
      b3(true, "K", "b3", &c, true), b4(true, "K", "b4", &c, false);
  // The decimal separator is the point whatever the locale: "1,5" stops at the comma and gives 1.
  // The text form has eight decimals, while the file gets six.
  TfloatConfig f1(true, "K", "f1", &c, 9), f2(true, "K", "f2", &c, 9), f3(true, "K", "f3", &c, 9),
      f4(true, "K", "f4", &c, 9);
  // Quotes around the stored text are removed and the blanks inside them kept. The single byte E9,
  // which is not valid UTF-8 here, comes back as the two-byte UTF-8 form of é.
  TstringConfig s1(true, "K", "s1", &c, "d"), s2(true, "K", "s2", &c, "d"),
      s3(true, "K", "s3", &c, "d"), s4(true, "K", "s4", &c, "default");
  const std::pair<TvarConfig*, std::string> casos[] = {
      {&i1, "42"},          {&i2, "0"},           {&i3, "-7"},          {&i4, "2147483647"},
      {&i5, "0"},           {&b1, "0"},           {&b2, "1"},           {&b3, "0"},
      {&b4, "1"},           {&f1, "1.50000000"},  {&f2, "1.00000000"},  {&f3, "0.00000000"},
      {&f4, "-2250.00000000"}, {&s1, "l\r\nm"}, {&s2, "  quoted  "},  {&s3, "caf\xC3\xA9"},
      {&s4, "default"},
  };
  for (const auto& [v, esperado] : casos) EXPECT_EQ(Valor(*v), esperado) << v->Clave().Texto();
  // Present keys are not corrected; the absent marker is replaced by the default.
  std::string text = ini.Text();
  EXPECT_NE(text.find("i1=42abc\n"), std::string::npos);
  EXPECT_NE(text.find("b1=true\n"), std::string::npos);
  EXPECT_NE(text.find("s4=default\n"), std::string::npos);
  EXPECT_EQ(c.Num_Variables(), 17);
}

TEST(ConfigVar, SettingTheCurrentValueWritesNothingAndAChangeWritesAtOnce) {
  Ini ini;
  TConfiguracion c(ini.file.c_str());
  TintConfig i(true, "S", "i", &c, 1);
  TfloatConfig f(true, "S", "f", &c, 0.5);
  TboolConfig b(true, "S", "b", &c, false);
  TstringConfig s(true, "S", "s", &c, "x");
  // Missing keys are written during construction, so they appear in the order the variables are
  // declared.
  ASSERT_EQ(ini.Text(), "[S]\ni=1\nf=0.500000\nb=0\ns=x\n");
  // Another program changes the file; setting the values the variables hold
  // must not write them back.
  ini.Edit("[S]\ni=7\nf=7\nb=7\ns=7\n");
  i.Set_Valor(1);
  f.Set_Valor(0.5);
  b.Set_Valor(false);
  s.Set_Valor("x");
  EXPECT_EQ(ini.Text(), "[S]\ni=7\nf=7\nb=7\ns=7\n");
  // Only the key of the changed variable is replaced. The other three keep the 7 from the edit,
  // although their variables hold other values.
  b.Set_Valor(true);
  EXPECT_EQ(ini.Text(), "[S]\ni=7\nf=7\nb=1\ns=7\n");
  b.Set_Valor(false);
  i.Set_Valor(-3);
  f.Set_Valor(2.0 / 3);
  s.Set_Valor_DString(DString("two\nlines"));
  EXPECT_EQ(ini.Text(), "[S]\ni=-3\nf=0.666667\nb=0\ns=two\xFFlines\n");
  EXPECT_TRUE(s.Es_Igual("two\nlines"));
  EXPECT_FALSE(s.Es_Igual("Two\nlines"));
}

TEST(ConfigVar, UnboundVariablesHoldTheirDefaultAndNeverTouchTheFile) {
  Ini ini("[S]\ni=5\n");
  TConfiguracion c(ini.file.c_str());
  // With the flag false the variable does not read the 5 in the file, is not counted by the set
  // and reports an empty section.
  TintConfig i(false, "S", "i", &c, 9);
  TstringConfig s(false, "S", "s", &c, "d");
  TFontConfig f(false, "S", "f", &c);
  EXPECT_EQ(i.Valor(), 9);
  i.Set_Valor(10);
  s.Set_Valor("new");
  LOGFONT lf;
  f.Get_Fuente(lf);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(ini.Text(), "[S]\ni=5\n");
  EXPECT_EQ(c.Num_Variables(), 0);
  EXPECT_TRUE(i.Seccion().Es_Vacia());
}

TEST(ConfigVar, RegistrationSearchAndTextAccess) {
  Ini ini;
  TConfiguracion c(ini.file.c_str());
  TintConfig a(true, "S", "k", &c, 1);
  {
    // The inner block ends the life of b and d while the set is still alive, which is what the
    // counts after it depend on.
    TintConfig b(true, "T", "k", &c, 2);
    TboolConfig d(true, "S", "flag", &c, false);
    EXPECT_EQ(c.Num_Variables(), 3);
    // The text goes through the same reading as a stored value, so "5" makes the boolean true.
    EXPECT_TRUE(c.Asigna_Texto_Variable("S", "flag", "5"));
    EXPECT_TRUE(d.Valor());
    DString t;
    EXPECT_TRUE(c.Texto_Variable("T", "k", t));
    EXPECT_EQ(t, "2");
    EXPECT_FALSE(c.Texto_Variable("t", "k", t));  // letter case counts here
    EXPECT_FALSE(c.Asigna_Texto_Variable("S", "missing", "1"));
  }
  EXPECT_EQ(c.Num_Variables(), 1);  // gone variables unregister
  EXPECT_EQ(c.Busca_Variable("T", "k"), nullptr);
  EXPECT_EQ(c.Busca_Variable("S", "k"), &a);
  EXPECT_THROW(c.Registra(nullptr), TXErrorVectoresDG);
  // EXPECT_THROW checks only the type, so the call is repeated to look at the code.
  try {
    c.Registra(nullptr);
  } catch (const TXErrorVectoresDG& e) {
    EXPECT_EQ(e.Codigo, 16);
  }
}

TEST(ConfigVar, VariablesOutlivingTheirSetForgetIt) {
  Ini ini;
  // Held by pointer so the set can be destroyed before its variable, the reverse of the usual
  // order. The set must clear the owner of the variables it leaves behind, or the setter below
  // would use a freed object.
  auto c = std::make_unique<TConfiguracion>(ini.file.c_str());
  TintConfig i(true, "S", "i", c.get(), 1);
  c.reset();
  EXPECT_EQ(i.Propietario(), nullptr);
  i.Set_Valor(2);  // no owner: nothing to write to
  EXPECT_EQ(i.Valor(), 2);
}

TEST(ConfigVar, FontDefaultTextFormAndParsing) {
  Ini ini(
      "[F]\n"
      "given=\"Times New Roman\" 20 700 1 0 1 34\xFF\n"
      "at=@\n"
      "long=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\" 11 400 0 0 0 0\xFF\n"
      "utf8=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\xC3\xA9xyz\" 9 0 0 0 0 0\xFF\n"
      "cut=\"Open 12 400\n"
      "short=\"Sans\" 15 700\n");
  TConfiguracion c(ini.file.c_str());
  TFontConfig absent(true, "F", "absent", &c), given(true, "F", "given", &c),
      at(true, "F", "at", &c), lng(true, "F", "long", &c), utf8(true, "F", "utf8", &c),
      cut(true, "F", "cut", &c), sht(true, "F", "short", &c);
  struct Caso {
    TFontConfig* v;
    const char* cara;
    int32_t alto, peso;
    uint8_t italica, subrayado, tachado, familia;
  };
  // The numbers after the face are height, weight, italic, underline, strikeout and pitch and
  // family; those missing read as 0. A lone @ counts as no value and gives the default. Without a
  // closing quote the rest of the text is the face, so "cut" has no numbers left. A face holds 31
  // bytes and a terminator: in "utf8" thirty letters are followed by a two-byte é, which would
  // need 32, so the cut comes before it.
  const Caso casos[] = {
      {&absent, "Arial", 13, 0, 0, 0, 0, 0},
      {&given, "Times New Roman", 20, 700, 1, 0, 1, 34},
      {&at, "Arial", 13, 0, 0, 0, 0, 0},
      {&lng, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 11, 400, 0, 0, 0, 0},  // 31 bytes
      {&utf8, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 9, 0, 0, 0, 0, 0},    // é does not fit whole
      {&cut, "Open 12 400", 0, 0, 0, 0, 0, 0},
      {&sht, "Sans", 15, 700, 0, 0, 0, 0},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.v->Clave().Texto());
    LOGFONT f;
    // Filled with a non-zero pattern so that a field Get_Fuente leaves unset fails the checks
    // below.
    std::memset(&f, 0x55, sizeof f);
    k.v->Get_Fuente(f);
    EXPECT_STREQ(f.lfFaceName, k.cara);
    EXPECT_EQ(f.lfHeight, k.alto);
    EXPECT_EQ(f.lfWeight, k.peso);
    EXPECT_EQ(f.lfItalic, k.italica);
    EXPECT_EQ(f.lfUnderline, k.subrayado);
    EXPECT_EQ(f.lfStrikeOut, k.tachado);
    EXPECT_EQ(f.lfPitchAndFamily, k.familia);
    // The OR is 0 only if each of the fields is 0.
    EXPECT_EQ(f.lfWidth | f.lfEscapement | f.lfOrientation, 0);
    EXPECT_EQ(f.lfCharSet | f.lfOutPrecision | f.lfClipPrecision | f.lfQuality, 0);
  }
  // Only the absent key and the @ are rewritten with the default. The long face is cut in the
  // record, while its text in the file stays whole.
  std::string text = ini.Text();
  EXPECT_NE(text.find("absent=\"Arial\" 13 0 0 0 0 0\xFF\n"), std::string::npos);
  EXPECT_NE(text.find("at=\"Arial\" 13 0 0 0 0 0\xFF\n"), std::string::npos);
  EXPECT_NE(text.find("long=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\" 11"), std::string::npos);
}

// Texts that end right after a field, read from buffers of exactly their
// length: the reader must not look past the terminator.
TEST(ConfigVar, FontTextEndingAtAnyFieldIsReadInBounds) {
  struct Caso {
    const char* texto;
    const char* cara;
    int32_t alto, peso;
  };
  const Caso casos[] = {
      {"\"Verdana\"", "Verdana", 0, 0},
      {"\"Verdana\" 12", "Verdana", 12, 0},
      {"\"Verdana\" 12 700", "Verdana", 12, 700},
      {"\"Verdana\" 12 700 ", "Verdana", 12, 700},
      {"\"", "", 0, 0},
      {"\"Ver", "Ver", 0, 0},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.texto);
    const size_t n = std::strlen(k.texto) + 1;
    // A heap block with no spare byte lets a memory checker catch a read one past the end, which a
    // string literal might hide.
    std::unique_ptr<char[]> exacto(new char[n]);
    std::memcpy(exacto.get(), k.texto, n);
    const LOGFONT f = TFontConfig::Lee_Fuente(exacto.get());
    EXPECT_STREQ(f.lfFaceName, k.cara);
    EXPECT_EQ(f.lfHeight, k.alto);
    EXPECT_EQ(f.lfWeight, k.peso);
  }
}

TEST(ConfigVar, FontSettersWriteWithoutComparingAndTextSetsOnlyTheText) {
  Ini ini;
  TConfiguracion c(ini.file.c_str());
  TFontConfig f(true, "F", "k", &c);
  LOGFONT lf;
  f.Get_Fuente(lf);
  ini.Edit("[F]\nk=changed elsewhere\n");
  f.Set_Fuente(lf);  // the same font is written again
  EXPECT_EQ(ini.Text(), "[F]\nk=\"Arial\" 13 0 0 0 0 0\xFF\n");
  lf.lfHeight = -16;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  f.Set_Fuente(lf);
  EXPECT_EQ(ini.Text(), "[F]\nk=\"DejaVu Sans\" -16 700 1 0 0 0\xFF\n");
  // The text held in memory ends in a line feed; only the file has FF in its place.
  EXPECT_EQ(Valor(f), "\"DejaVu Sans\" -16 700 1 0 0 0\n");

  f.Set_Texto("\"Courier\" 10 0 0 0 0 0\n");
  EXPECT_EQ(ini.Text(), "[F]\nk=\"Courier\" 10 0 0 0 0 0\xFF\n");
  LOGFONT now;
  f.Get_Fuente(now);
  EXPECT_STREQ(now.lfFaceName, "DejaVu Sans");  // the record follows at the next start
  // A second variable on the same key parses the stored text anew, as a restart would.
  TFontConfig next(true, "F", "k", &c);
  next.Get_Fuente(now);
  EXPECT_STREQ(now.lfFaceName, "Courier");
  EXPECT_EQ(now.lfHeight, 10);
}

TEST(ConfigVar, FontFaceFillingTheWholeFieldIsCutOnWriting) {
  Ini ini;
  TConfiguracion c(ini.file.c_str());
  TFontConfig f(true, "F", "k", &c);
  LOGFONT lf;
  f.Get_Fuente(lf);
  // Set_Fuente has to stop at 31 bytes by itself, since no terminator marks the end. The record it
  // keeps must be terminated too, or building a string from it below would run past the field.
  std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);  // no terminator at all
  f.Set_Fuente(lf);
  EXPECT_EQ(ini.Text(), "[F]\nk=\"" + std::string(31, 'x') + "\" 13 0 0 0 0 0\xFF\n");
  LOGFONT back;
  f.Get_Fuente(back);
  EXPECT_EQ(std::string(back.lfFaceName), std::string(31, 'x'));
}

TEST(ConfigVar, DateTimeAndSpanVariables) {
  // Reading accepts a lower-case month, a two-digit year (06 is 2006) and an hour of one digit;
  // -1:30:00 is -(3600 + 1800) = -5400 seconds.
  Ini ini("[T]\ngiven=05-mar-06 14:03:09\nspan=-1:30:00\natspan=@\n");
  TConfiguracion c(ini.file.c_str());
  TTemps defecto = TTemps::TTemps_Fecha(1971, 11, 23);
  TTempsConfig absent(true, "T", "absent", &c, defecto);
  TTempsConfig given(true, "T", "given", &c, defecto);
  TDifTempsConfig span(true, "T", "span", &c, TDifTemps(86400));
  TDifTempsConfig atspan(true, "T", "atspan", &c, TDifTemps(86400));
  // 3725 seconds are 1 h 2 min 5 s. The fraction is dropped and not rounded, so the file gets
  // -01:02:05.
  TDifTempsConfig nospan(true, "T", "nospan", &c, TDifTemps(-3725.9));
  EXPECT_EQ(absent.Get_Valor().Anyo, 1971);
  EXPECT_EQ(absent.Get_Valor().Mes, 11);
  TTemps g = given.Get_Valor();
  EXPECT_EQ(g.Dia, 5);
  EXPECT_EQ(g.Mes, 3);
  EXPECT_EQ(g.Anyo, 2006);
  EXPECT_EQ(g.Hora, 14);
  EXPECT_EQ(g.Minuto, 3);
  EXPECT_FLOAT_EQ(g.Segundo, 9);
  EXPECT_DOUBLE_EQ(span.Get_Valor().Seg, -5400);
  EXPECT_DOUBLE_EQ(atspan.Get_Valor().Seg, 86400);
  // Keys already present keep their spelling. What the variables write has an upper-case month, a
  // four-digit year and two-digit hours, and one day is written as 24:00:00.
  EXPECT_EQ(ini.Text(),
            "[T]\ngiven=05-mar-06 14:03:09\nspan=-1:30:00\natspan=24:00:00\n"
            "absent=23-NOV-1971 00:00:00\nnospan=-01:02:05\n");
  // Setters write even an unchanged value.
  ini.Edit("[T]\nspan=x\n");
  span.Set_Valor(span.Get_Valor());
  EXPECT_EQ(ini.Text(), "[T]\nspan=-01:30:00\n");
  // The edit above removed this key from the file, so the setter has to add it again.
  given.Set_Valor(TTemps::TTemps_Fecha(2024, 2, 29, 23, 59, 58));
  EXPECT_NE(ini.Text().find("given=29-FEB-2024 23:59:58\n"), std::string::npos);
}

TEST(ConfigVar, RecentListsStoreTenNamesJoinedWithCommas) {
  Ini ini("[Files]\nNine=,,,,,,,,,\nFull=a,b,c,d,e,f,g,h,i,j\n");
  TConfiguracion c(ini.file.c_str());
  TConfigRecent absent(true, "Absent", &c);
  TConfigRecent nine(false, "Nine", &c);  // lists read their key whatever the flag
  TConfigRecent full(true, "Full", &c);
  // Unlike the other kinds, a list whose key is absent does not write a default; its key appears
  // with the first Anade.
  EXPECT_EQ(ini.Text(), "[Files]\nNine=,,,,,,,,,\nFull=a,b,c,d,e,f,g,h,i,j\n");  // nothing written
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(absent.Tiene_Entrada(i));
    EXPECT_FALSE(nine.Tiene_Entrada(i));
    EXPECT_TRUE(full.Tiene_Entrada(i));
  }
  // This is the number of slots, not of names: it is 10 for an empty list, and still 10 at the
  // end, when nine names are left.
  EXPECT_EQ(absent.Num_Elems(), 10);
  EXPECT_FALSE(full.Tiene_Entrada(10));
  EXPECT_FALSE(full.Tiene_Entrada(-1));

  ASSERT_TRUE(absent.Anade("/maps/one.map"));
  EXPECT_NE(ini.Text().find("Absent=/maps/one.map,,,,,,,,,\n"), std::string::npos);
  TConfigRecent again(true, "Absent", &c);
  EXPECT_EQ(again.Elem(0), "/maps/one.map");
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(again.Tiene_Entrada(i));

  // An entry equal but for letter case moves to the top and keeps its spelling.
  ASSERT_TRUE(full.Anade("C"));
  EXPECT_NE(ini.Text().find("Full=c,a,b,d,e,f,g,h,i,j\n"), std::string::npos);
  ASSERT_TRUE(full.Anade("new"));  // the tenth falls off
  EXPECT_NE(ini.Text().find("Full=new,c,a,b,d,e,f,g,h,i\n"), std::string::npos);
  // Removal ignores letter case as well. Later entries move up and the last slot becomes empty,
  // hence the comma at the end of the line.
  full.Quita("A");
  EXPECT_NE(ini.Text().find("Full=new,c,b,d,e,f,g,h,i,\n"), std::string::npos);
  full.Quita("absent name");
  EXPECT_EQ(full.Num_Elems(), 10);
}

TEST(ConfigVar, RecentListsKeepOutNamesThatWouldComeBackSplit) {
  Ini ini;
  TConfiguracion c(ini.file.c_str());
  TConfigRecent r(true, "Recent", &c);
  // A valid name goes in first, so that a refused one would be noticed if it displaced it or took
  // the second slot.
  ASSERT_TRUE(r.Anade("plain.trk"));
  EXPECT_FALSE(r.Anade("Smith, John.trk"));
  EXPECT_FALSE(r.Anade(""));
  EXPECT_FALSE(r.Anade("two\nlines"));
  EXPECT_EQ(r.Elem(0), "plain.trk");
  EXPECT_FALSE(r.Tiene_Entrada(1));
  TConfigRecent back(true, "Recent", &c);
  EXPECT_EQ(back.Elem(0), "plain.trk");
  EXPECT_FALSE(back.Tiene_Entrada(1));
  // Names with blanks at either end come back whole too.
  ASSERT_TRUE(r.Anade(" spaced.trk "));
  TConfigRecent spaced(true, "Recent", &c);
  EXPECT_EQ(spaced.Elem(0), " spaced.trk ");
}

TEST(ConfigVar, RecentListsShowTheirEntriesInMenus) {
  Ini ini("[Files]\nRecent=x.trk,y.trk,,,,,,,,\n");
  TConfiguracion c(ini.file.c_str());
  TConfigRecent r(true, "Recent", &c);
  Menu m1, m2;
  // The second argument is the item that shows entry 0, so entry n goes to item 2 + n here. A
  // label is the entry's position counted from 1 and its name; an empty entry gets a filler text
  // and is hidden.
  r.Asocia_Menu(&m1, 2);
  r.Asocia_Segundo_Menu(&m2, 0);
  EXPECT_TRUE(m1.visible);
  EXPECT_FALSE(m2.visible);  // only the first menu's item is shown
  EXPECT_EQ(m1.textos[2], "&1 x.trk");
  EXPECT_EQ(m1.textos[3], "&2 y.trk");
  EXPECT_EQ(m1.textos[4], "_ _ _ _");
  EXPECT_TRUE(m1.visibles[3]);
  EXPECT_FALSE(m1.visibles[4]);
  EXPECT_EQ(m1.textos[1], "");  // items before the first are left alone
  EXPECT_EQ(m2.textos[0], "&1 x.trk");
  // Adding a name refreshes both menus at once: the list is now z, x, y, so y is third.
  r.Anade("z.trk");
  EXPECT_EQ(m1.textos[2], "&1 z.trk");
  EXPECT_EQ(m2.textos[2], "&3 y.trk");
  EXPECT_TRUE(m2.visibles[2]);
  // Eight more names make eleven, one more than fits: y falls off and x is left in the tenth
  // place, item 2 + 9 = 11.
  for (int i = 0; i < 8; ++i) r.Anade(("f" + std::to_string(i)).c_str());
  EXPECT_EQ(m1.textos[11], "&10 x.trk");  // the last item of the menu
}

// Each safe save ends in a rename onto the file: counting the renames counts
// the saves (and their fsyncs).
TEST(ConfigVar, FirstRunDefaultsGoToDiskInOneSaveAndLaterChangesAtOnce) {
  Ini ini;
  // Non-blocking, so the read loop below ends when no events are left instead of waiting for one.
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The folder is watched and not the file, because each rename puts a new file under the name and
  // a watch on the old one would miss it.
  ASSERT_GE(inotify_add_watch(fd, ini.dir.Path().c_str(), IN_MOVED_TO), 0);
  // Counts the saves since the previous call, because reading the events also removes them from
  // the queue.
  auto Guardados = [&] {
    int n = 0;
    // Aligned because the bytes are read in place as inotify_event records.
    alignas(inotify_event) char buf[16384];
    for (ssize_t len; (len = read(fd, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + len;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->len && std::strcmp(e->name, "gps.ini") == 0) ++n;
        // Records vary in length: the name that follows the fixed part takes e->len bytes, padding
        // included.
        p += sizeof(inotify_event) + e->len;
      }
    return n;
  };
  {
    TConfig c(ini.file.c_str());  // no batch of the caller's
    EXPECT_EQ(Guardados(), 1);
    // Complete on disk as soon as the object exists, as another process reads it.
    std::string texto = ini.Text();
    // The search starts at [Mapa], so the same key in an earlier section does not count. If the
    // section is missing, the search starts at npos and finds nothing.
    EXPECT_NE(texto.find("\nEscala_Rejilla_UTM=0.000000\n", texto.find("[Mapa]\n")), std::string::npos);
    EXPECT_NE(texto.find("Color_Relleno=6605055\n"), std::string::npos);
    c.Masa_Objeto.Set_Valor(72.5);
    EXPECT_EQ(Guardados(), 1);
    EXPECT_NE(ini.Text().find("Masa_Objeto=72.500000\n"), std::string::npos);
  }
  // A complete file is only read.
  plat::Ini_Forget(ini.file);
  TConfig relee(ini.file.c_str());
  EXPECT_EQ(Guardados(), 0);
  EXPECT_DOUBLE_EQ(relee.Masa_Objeto.Valor(), 72.5);
  close(fd);
}

TEST(ConfigVar, IniNameIsInTheProgramFolder) {
  // The program folder and the global config belong to the whole process, so both are put back at
  // the end for the tests that follow.
  std::string antes = plat::Program_Folder();
  test::Temp_Dir d;
  plat::Set_Program_Folder(d.Path());
  EXPECT_EQ(std::string(DStringNomIni("gps.ini").Texto()), d.Path() + "/gps.ini");
  // The folder of a path written with backslashes is dropped, and the file name keeps its letter
  // case.
  EXPECT_EQ(std::string(DStringNomIni("C:\\old\\place\\GPS.INI").Texto()), d.Path() + "/GPS.INI");
  TConfig* anterior = config;
  TConfig* creada = TConfig::Crea();
  EXPECT_EQ(config, creada);
  EXPECT_EQ(std::string(creada->Fichero().Texto()), d.Path() + "/gps.ini");
  EXPECT_NE(test::Read_File(d.Path() + "/gps.ini").find("Unidad_Energia=-1\n"), std::string::npos);
  // Has to come before the delete, since the path is taken from the object.
  plat::Ini_Forget(creada->Fichero().Texto());
  delete creada;  // the program never deletes it; a test must not leak it
  config = anterior;
  plat::Set_Program_Folder(antes);
}

TEST(ConfigVar, ValuesOfAnyLengthAreReadWhole) {
  Ini ini;
  TConfiguracion c(ini.file.c_str());
  // Lengths on both sides of 10 and 20 and two much larger ones, so a buffer of fixed size would
  // show up as a cut value.
  for (size_t n : {9u, 10u, 19u, 20u, 21u, 1000u, 70000u}) {
    std::string largo;
    // The changing letters also reveal a piece that is lost or repeated, which a single repeated
    // letter would show only by its length.
    for (size_t i = 0; i < n; ++i) largo += char('a' + i % 26);
    ASSERT_TRUE(c.Graba_Valor("S", "k", largo.c_str()));
    plat::Ini_Forget(ini.file);
    DString leido;
    ASSERT_TRUE(c.Lee_Valor(leido, "S", "k"));
    EXPECT_EQ(std::string(leido.Texto()), largo) << n;
    TstringConfig s(true, "S", "k", &c, "");
    EXPECT_EQ(size_t(std::strlen(s.Valor())), n);
  }
  // Starts non-empty to show that a failed read clears the string instead of leaving the old text.
  DString nada("x");
  EXPECT_FALSE(c.Lee_Valor(nada, "S", "absent"));
  EXPECT_TRUE(nada.Es_Vacia());
}

// A change that the file refuses (read-only, a full disk, a file system that
// refuses writes) holds for the session and is reported once, with the file
// and the reason, until a write succeeds again; the file keeps what it held.
TEST(ConfigVar, AChangeTheFileRefusesIsReportedWithTheFileAndTheReason) {
  struct Aviso {
    int codigo;
    std::string texto;
  };
  std::vector<Aviso> avisos;
  // Notices already given in this process might otherwise count as repeats and be held back.
  avisos::Reinicia_Repeticiones();
  // The receiver refers to the local avisos, so the previous one has to be restored before this
  // function ends. A null text is turned into an empty one, because std::string cannot be built
  // from null.
  TReceptorAvisos anterior =
      Pon_Receptor_Avisos([&](int codigo, const char* t, int) { avisos.push_back({codigo, t ? t : ""}); });
  struct Caso {
    const char* nombre;
    const char* razon;
  };
  const Caso casos[] = {
      {"read-only file", "Permission denied"},
      {"file size limit", "File too large"},
      {"small file system", "No space left on device"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    test::Temp_Dir dir;
    const std::string carpeta = dir.File("cfg");
    std::filesystem::create_directories(carpeta);
    // Declared after dir so that it is destroyed first, before the folder it is mounted in is
    // removed.
    std::unique_ptr<test::Disco_Pequenyo> disco;
    if (std::string(caso.nombre) == "small file system") {
      disco = std::make_unique<test::Disco_Pequenyo>(carpeta, 64 * 1024);
      if (!disco->Ok()) {
        std::printf("[ SKIPPED  ] %s: this process may not mount a file system\n", caso.nombre);
        continue;
      }
    }
    const std::string file = carpeta + "/gps.ini";
    avisos.clear();
    {
      TConfiguracion c(file.c_str());
      TintConfig i(true, "S", "i", &c, 1);
      // Makes the file longer than the 100 bytes allowed below, so that writing it again must
      // exceed the limit.
      TstringConfig relleno(true, "S", "relleno", &c, std::string(200, 'r').c_str());
      // Taken before the obstacle is set up; the refused changes must leave exactly these bytes.
      const std::string antes = test::Read_File(file);
      ASSERT_NE(antes.find("i=1"), std::string::npos);
      std::unique_ptr<test::Limite_Fichero> limite;
      if (std::string(caso.nombre) == "read-only file") {
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
      } else if (disco) {
        disco->Llena("lleno");
      } else {
        limite = std::make_unique<test::Limite_Fichero>(100);
        ASSERT_TRUE(limite->Ok());
      }
      i.Set_Valor(2);
      EXPECT_EQ(i.Valor(), 2);  // used for the session
      i.Set_Valor(3);
      if (limite) limite->Suelta();
      EXPECT_EQ(test::Read_File(file), antes);
      // Two changes were refused but only one notice arrived, since the second is a repeat.
      ASSERT_EQ(avisos.size(), 1u);
      EXPECT_EQ(avisos[0].codigo, TConfiguracion::Aviso_Config_No_Grabada);
      EXPECT_NE(avisos[0].texto.find(file), std::string::npos) << avisos[0].texto;
      EXPECT_NE(avisos[0].texto.find(caso.razon), std::string::npos) << avisos[0].texto;
      // Writable again: the next change is saved, and a later refusal is told again.
      chmod(file.c_str(), 0644);
      // Gives back the space taken by the filler file, so the next save has room.
      if (disco) std::filesystem::remove(carpeta + "/lleno");
      i.Set_Valor(4);
      plat::Ini_Forget(file);
      EXPECT_NE(test::Read_File(file).find("i=4"), std::string::npos);
      ASSERT_EQ(chmod(file.c_str(), 0444), 0);
      avisos::Reinicia_Repeticiones();
      i.Set_Valor(5);
      // One notice from the first refusals and one from this one.
      EXPECT_EQ(avisos.size(), 2u);
      chmod(file.c_str(), 0644);
    }
    plat::Ini_Forget(file);
  }
  Pon_Receptor_Avisos(anterior);
}
