// Command sets and their files: every format version read field for field,
// version 6 written byte for byte, defaults, new items merged, the folders
// the sets are read from, the XML form, the key check and the shipped sets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Cjtos_comandas.h"
#include "Comandas.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Idioma_util.h"
#include "Test_util.h"
#include "Vector_comandas.h"
#include "Xml_qor.h"

namespace {

namespace fs = std::filesystem;

// Bytes of a command file, written by hand field by field.
struct Bytes {
  // Grows with each call. The writers return the object itself, so a chain of calls reads in the
  // order of the fields in the file, and swapping two calls changes the format.
  std::string b;
  // Four bytes, lowest first, whatever the byte order of the machine. The cast to unsigned makes
  // the shift well defined for negative numbers: -1 gives FF FF FF FF, and 0x404F gives 4F 40 00
  // 00.
  Bytes& I(int32_t v) {
    for (int i = 0; i < 4; ++i) b += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& B(bool v) {
    b += char(v ? 1 : 0);
    return *this;
  }
  // A two-byte length, low byte first, then the characters, then a zero byte that the length does
  // not count. "p" becomes 01 00 70 00 and an empty text 00 00 00. Texts over 65535 characters
  // would get a truncated length.
  Bytes& S(const std::string& s) {
    b += char(s.size() & 0xFF);
    b += char((s.size() >> 8) & 0xFF);
    b += s;
    b += '\0';
    return *this;
  }
};

class CjtosComandas : public idioma_test::Entorno {
 protected:
  // Language 0 is selected because some tests compare English captions. If that fails, the test
  // body is skipped, but TearDown still runs.
  void SetUp() override {
    Entorno::SetUp();
    fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def", dir.File("idioma.def"));
    DString e;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, e)) << e.Texto();
    // The folder choice is kept outside the fixture, so it is reset before and after each test;
    // otherwise the folders picked by the argument test could reach another one.
    Pon_Carpeta_Botones("");
  }
  void TearDown() override {
    Pon_Carpeta_Botones("");
    Idioma_Def_GPS.Quita_Secciones();
    Entorno::TearDown();
  }
  // Creates the parent folders first, since opening a file for writing does not, and returns the
  // full path so that the call can be passed straight to Lee.
  std::string Escribe(const std::string& nombre, const std::string& bytes) {
    const std::string f = dir.File(nombre);
    fs::create_directories(fs::path(f).parent_path());
    test::Write_File(f, bytes);
    return f;
  }
  // Adapts Texto_Comanda to the callback Comprueba_Teclas takes. The callback supplies the caption
  // quoted in its error, so that text depends on the language chosen in SetUp.
  static std::function<void(int, DString&)> Captions() { return [](int id, DString& t) { Texto_Comanda(id, t); }; }
};

}  // namespace

TEST_F(CjtosComandas, EveryFormatVersionReadsFieldForField) {
  // Version 1: id, key, parameter, has-submenu; nested lists.
  Bytes v1;
  // The first number is the format version and the second the count of items that follow.
  v1.I(1).I(2);
  v1.I(502).I(0x404F).S("p").B(false);
  // The flag true announces a submenu, whose count and items come at once, inside the parent's
  // record.
  v1.I(-1).I(0).S("").B(true).I(1).I(101).I(0x6B).S("").B(false);
  // Version 4: names, default and novelty; no set version and no icons.
  Bytes v4;
  // Version 4 has no set version, so the item count follows the format number directly.
  v4.I(4).I(2);
  v4.I(503).I(0).S("").B(false).S("Save it").B(true).I(600);
  // The child list is placed between the parent's name and its default flag. The closing false and
  // 610 belong to the parent, not to item 10; a reader that took them too early would shift every
  // field after them.
  v4.I(-1).I(0).S("").B(true).S("Sub").I(1).I(10).I(0).S("").B(false).S("").B(false).I(0).B(false).I(610);
  // Version 5: the set version; 6 the icons.
  Bytes v6;
  // Here 6 is the format and 630 the version of the set, two separate numbers; the 640 further on
  // is the novelty of the item alone.
  v6.I(6).I(630).I(1).I(201).I(0x71).S("x").B(false).S("GPS").B(true).I(640).S("gps.bmp");

  struct Caso {
    const char* nombre;
    std::string bytes;
    // The expected set version: 0 for the two formats that do not store one, 630 for the last.
    int version;
  } casos[] = {{"v1.sxp", v1.b, 0}, {"v4.sxp", v4.b, 0}, {"v6.sxp", v6.b, 630}};
  // Declared outside the loop because the objects are examined field by field and written back
  // below.
  TVectorComandas c[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(casos[i].nombre);
    DString e;
    ASSERT_TRUE(c[i].Lee(Escribe(casos[i].nombre, casos[i].bytes).c_str(), e)) << e.Texto();
    EXPECT_EQ(c[i].Version, casos[i].version);
    // Filling a set from a file must not count as a change by the user.
    EXPECT_FALSE(c[i].Modificado);
  }
  const TItemComanda& a = c[0].Elem_Const(0);
  EXPECT_EQ(a.Id, 502);
  EXPECT_EQ(a.Tecla, 0x404F);
  EXPECT_STREQ(a.Parametro.Texto(), "p");
  EXPECT_EQ(a.Submenu, nullptr);
  const TItemComanda& s = c[0].Elem_Const(1);
  ASSERT_NE(s.Submenu, nullptr);
  EXPECT_EQ(s.Submenu->Elem_Const(0).Id, 101);
  EXPECT_EQ(s.Submenu->Elem_Const(0).Tecla, 0x6B);

  const TItemComanda& b = c[1].Elem_Const(0);
  EXPECT_STREQ(b.Nombre.Texto(), "Save it");
  EXPECT_TRUE(b.Defecto);
  EXPECT_EQ(b.Version_Novedad, 600);
  EXPECT_STREQ(b.Icono.Texto(), "");
  const TItemComanda& b2 = c[1].Elem_Const(1);
  EXPECT_STREQ(b2.Nombre.Texto(), "Sub");
  EXPECT_EQ(b2.Version_Novedad, 610) << "the item's last fields follow its whole submenu";
  EXPECT_EQ(b2.Submenu->Elem_Const(0).Id, 10);

  const TItemComanda& d = c[2].Elem_Const(0);
  EXPECT_STREQ(d.Icono.Texto(), "gps.bmp");
  EXPECT_STREQ(d.Nombre.Texto(), "GPS");

  // Written back as version 6 with the program's version: byte for byte.
  const std::string salida = dir.File("out.sxp");
  ASSERT_TRUE(c[2].Graba_Fichero(salida.c_str()));
  Bytes esperado;
  // Differs from the bytes read in one place: the set version 630 has become 640. The format
  // number stays 6.
  esperado.I(6).I(640).I(1).I(201).I(0x71).S("x").B(false).S("GPS").B(true).I(640).S("gps.bmp");
  EXPECT_EQ(test::Read_File(salida), esperado.b);
  // Writing also updates the set in memory, from 630 to 640.
  EXPECT_EQ(c[2].Version, 640);
  // A set read from version 4 is written in the current format too, so saving upgrades it.
  ASSERT_TRUE(c[1].Graba_Fichero(salida.c_str()));
  Bytes esperado4;
  esperado4.I(6).I(640).I(2);
  esperado4.I(503).I(0).S("").B(false).S("Save it").B(true).I(600).S("");
  esperado4.I(-1).I(0).S("").B(true).S("Sub").I(1).I(10).I(0).S("").B(false).S("").B(false).I(0).S("");
  // The parent's tail again follows its whole submenu and has gained the icon text as its last
  // field.
  esperado4.B(false).I(610).S("");
  EXPECT_EQ(test::Read_File(salida), esperado4.b);
  EXPECT_FALSE(c[1].Graba_Fichero(dir.File("no/such/folder/x.sxp").c_str())) << "a failed write says so";
}

TEST_F(CjtosComandas, DamagedFilesAreRefused) {
  // Builds a well-formed file of n plain items, so that between 1000 and 1001 only the count can
  // be the reason for the refusal.
  auto Lista = [](int n) {
    Bytes b;
    b.I(6).I(640).I(n);
    for (int i = 0; i < n; ++i) b.I(10).I(0).S("").B(false).S("").B(false).I(0).S("");
    return b.b;
  };
  // Nesting: each level one submenu item.
  auto Anidado = [](int niveles) {
    // Opens one list of one submenu item per level, puts an empty list at the bottom, then writes
    // the last three fields of each item on the way out. Two levels give item, item, empty list,
    // tail, tail. The cases below pin the limit: 32 submenu levels are read and 33 refused.
    Bytes b;
    b.I(6).I(640);
    for (int i = 0; i < niveles; ++i) b.I(1).I(-1).I(0).S("").B(true).S("");
    b.I(0);
    for (int i = 0; i < niveles; ++i) b.B(false).I(0).S("");
    return b.b;
  };
  Bytes v7;
  // Complete apart from its format number, so the refusal must come from the version, with a
  // message of its own that names the file.
  v7.I(7).I(640).I(0);
  Bytes corto;
  // Promises two items and ends inside the first, just after its parameter.
  corto.I(6).I(640).I(2).I(101).I(0).S("");
  struct Caso {
    const char* nombre;
    std::string bytes;
    bool ok;
    std::string error;
  } casos[] = {
      {"1000.sxp", Lista(1000), true, ""},
      {"1001.sxp", Lista(1001), false, "Undef Err. TVectorComandas::Lee "},
      {"neg.sxp", Bytes().I(6).I(640).I(-1).b, false, "Undef Err. TVectorComandas::Lee "},
      {"corto.sxp", corto.b, false, "Undef Err. TVectorComandas::Lee "},
      {"32.sxp", Anidado(32), true, ""},
      {"33.sxp", Anidado(33), false, "Undef Err. TVectorComandas::Lee "},
      {"v7.sxp", v7.b, false, dir.File("v7.sxp") + " v1 " + Idioma_DorodEDE.Texto(49)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new set and a new message for each case, so nothing left by one file can hide the result
    // of the next. A good file must leave the message empty.
    TVectorComandas v;
    DString e;
    EXPECT_EQ(v.Lee(Escribe(c.nombre, c.bytes).c_str(), e), c.ok);
    EXPECT_EQ(std::string(e.Texto()), c.error);
  }
  TVectorComandas v;
  DString e;
  EXPECT_FALSE(v.Lee(dir.File("missing.sxp").c_str(), e));
  // Only the path is required in the message; the words around it are left open.
  EXPECT_NE(std::string(e.Texto()).find(dir.File("missing.sxp")), std::string::npos) << e.Texto();
}

TEST_F(CjtosComandas, SetsReadFromTheirFolderThenTheDefaultAndMergeNewItems) {
  Bytes defecto;
  defecto.I(6).I(600).I(1).I(502).I(0).S("").B(false).S("").B(false).I(0).S("");
  // Only the default, .sxd, is written. The set's own file is .sxp, so the first load has to fall
  // back.
  Escribe("buttons_Terra/buttonsL.sxd", defecto.b);
  TVectorComandas* c = Cjto_Comandas(Cjto_Botones);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->Fichero.Texto(), "buttonsL.sxp");
  EXPECT_STREQ(Nombre_Fichero_Cjto(Cjto_MenuPPC).Texto(), "MenuPPC.sxp");
  EXPECT_STREQ(Nombre_Fichero_Cjto(Cjto_Botones2D).Texto(), "buttons2DL.sxp");
  DString e;
  ASSERT_TRUE(Carga_Cjto_Comandas(Cjto_Botones, e)) << e.Texto();
  // The set keeps the path of its own file even though the default was read, so a later save goes
  // to the .sxp and leaves the default alone.
  EXPECT_EQ(std::string(c->Fichero.Texto()), dir.File("buttons_Terra/buttonsL.sxp"));
  EXPECT_EQ(c->Num_Elems(), 1) << "the default file, as the set's own is missing";

  // A new-item file: items newer than the set go to its end, the set is
  // written with the program's version and the file goes.
  TVectorComandas nuevas;
  // The file name is copied from the set, so that the exported item goes with that set.
  nuevas.Fichero = c->Fichero;
  nuevas.Anyade_Comanda(701);
  nuevas.Elem(0).Version_Novedad = 640;
  nuevas.Anyade_Comanda(702);
  nuevas.Elem(1).Version_Novedad = 500;  // older than the set
  ASSERT_TRUE(nuevas.Exporta_Novedad(0));
  // Exporta_Novedad writes one item; add the old one by hand to the same file.
  Bytes sxn;
  // The default has version 600, so of these items 701, with novelty 640, is newer and is merged,
  // while 702, with 500, is not. Together with 502 that leaves two items.
  sxn.I(6).I(640).I(2).I(701).I(0).S("").B(false).S("").B(false).I(640).S("");
  sxn.I(702).I(0).S("").B(false).S("").B(false).I(500).S("");
  Escribe("buttons_Terra/buttonsL.sxn", sxn.b);
  ASSERT_TRUE(Carga_Cjto_Comandas(Cjto_Botones, e)) << e.Texto();
  ASSERT_EQ(c->Num_Elems(), 2);
  EXPECT_EQ(c->Elem_Const(1).Id, 701);
  // The new-item file must go once its items are saved, or it would be offered again at the next
  // load.
  EXPECT_FALSE(fs::exists(dir.File("buttons_Terra/buttonsL.sxn")));
  // Read into another object to prove what is on disk, not what the shared set holds in memory.
  TVectorComandas releida;
  ASSERT_TRUE(releida.Lee(dir.File("buttons_Terra/buttonsL.sxp").c_str(), e));
  EXPECT_EQ(releida.Version, 640);
  EXPECT_EQ(releida.Num_Elems(), 2);

  // When the set cannot be written, its new items stay in their file.
  fs::remove(dir.File("buttons_Terra/buttonsL.sxp"));
  fs::create_directories(dir.File("buttons_Terra/buttonsL.sxp"));  // a folder in the way
  // Written again because the successful merge above removed it.
  Escribe("buttons_Terra/buttonsL.sxn", sxn.b);
  c->Items.Vacia();
  // Still true: the default could be read, and failing to save is no reason to refuse the set.
  ASSERT_TRUE(Carga_Cjto_Comandas(Cjto_Botones, e)) << e.Texto();
  EXPECT_TRUE(fs::exists(dir.File("buttons_Terra/buttonsL.sxn")));

  // Neither file: false with the second attempt's error.
  TVectorComandas* m = Cjto_Comandas(Cjto_MovingMap);
  EXPECT_FALSE(Carga_Cjto_Comandas(Cjto_MovingMap, e));
  EXPECT_NE(std::string(e.Texto()).find("MovingMapL.sxd"), std::string::npos) << e.Texto();
  EXPECT_EQ(m->Num_Elems(), 0);
}

TEST_F(CjtosComandas, TheFirstArgumentNamesTheFolderOfTheCommandFiles) {
  struct Caso {
    // The vectors have no closing null pointer, so the count passed along is the only limit on
    // what may be read.
    std::vector<const char*> argv;
    bool leido;
    const char* carpeta;
  } casos[] = {
      {{"senderix", "/btn:custom"}, true, "custom"},
      {{"senderix", "/BTN:custom"}, false, ""},
      {{"senderix", "track.igc", "/btn:custom"}, false, ""},
      {{"senderix"}, false, ""},
  };
  for (const Caso& c : casos) {
    // Reset in each pass, so a refused argument is seen to leave the folder untouched and not to
    // keep the one from the case before. The cases show that the switch is matched in lower case
    // and only in position 1.
    Pon_Carpeta_Botones("");
    EXPECT_EQ(Lee_Argumento_Botones(int(c.argv.size()), c.argv.data()), c.leido);
    EXPECT_STREQ(Carpeta_Botones().Texto(), c.carpeta);
  }
  Bytes b;
  b.I(6).I(640).I(1).I(101).I(0).S("").B(false).S("").B(false).I(0).S("");
  Escribe("custom/buttonsL.sxp", b.b);
  const char* argv[] = {"senderix", "/btn:custom"};
  // Needed again, as the last case of the loop left no folder chosen.
  ASSERT_TRUE(Lee_Argumento_Botones(2, argv));
  DString e;
  ASSERT_TRUE(Carga_Cjto_Comandas(Cjto_Botones, e)) << e.Texto();
  EXPECT_EQ(std::string(Cjto_Comandas(Cjto_Botones)->Fichero.Texto()), dir.File("custom/buttonsL.sxp"));
  // Relative paths apply as paths do.
  Escribe("other/buttonsL.sxp", b.b);
  Pon_Carpeta_Botones("custom/../other");
  ASSERT_TRUE(Carga_Cjto_Comandas(Cjto_Botones, e)) << e.Texto();
  // The expected path has the ".." resolved, not just appended.
  EXPECT_EQ(std::string(Cjto_Comandas(Cjto_Botones)->Fichero.Texto()), dir.File("other/buttonsL.sxp"));
  // Pocket sets come from the program folder.
  Escribe("KeysPPC.sxp", b.b);
  ASSERT_TRUE(Carga_Cjto_Comandas(Cjto_TeclasPPC, e)) << e.Texto();
  // The folder "other" is still selected here, so finding the file directly in the program folder
  // shows that pocket sets ignore the choice.
  EXPECT_EQ(std::string(Cjto_Comandas(Cjto_TeclasPPC)->Fichero.Texto()), dir.File("KeysPPC.sxp"));
}

TEST_F(CjtosComandas, KeyCheckAndXmlForm) {
  struct Caso {
    int tecla;
    bool valida;
  } casos[] = {{0x2041, false}, {0x4041, true}, {0x70, false}, {0x71, true}, {0x65, false},
               {0x35, false},   {0x8035, true}, {0x5A, false}, {0x5B, true}, {0, true}};
  // The number as a whole decides: 0x35 is refused and 0x8035 accepted, 0x2041 refused and 0x4041
  // accepted. Zero, an item without a key, is valid.
  for (const Caso& c : casos) EXPECT_EQ(TVectorComandas::Tecla_Valida(c.tecla), c.valida) << std::hex << c.tecla;
  TVectorComandas v;
  v.Anyade_Comanda(502);
  v.Elem(0).Tecla = 0x2041;
  v.Anyade_Comanda(101);
  v.Elem(1).Tecla = 0x41;
  v.Anyade_Comanda(102);
  v.Elem(2).Tecla = 0x4041;
  DString e;
  EXPECT_FALSE(v.Comprueba_Teclas(e, Captions()));
  // Both 502 and 101 have a bad key at this point, and the message is expected to name 101, the
  // later of the two.
  EXPECT_STREQ(e.Texto(), "Fast Key file with error, in this command:Zoom in");
  v.Elem(1).Tecla = 0x6B;
  v.Elem(0).Tecla = 0;
  EXPECT_TRUE(v.Comprueba_Teclas(e, Captions()));

  // XML: an empty icon writes no attribute; a submenu nests.
  TVectorComandas x;
  // The angle brackets and the ampersand are special in XML, so name and parameter come back
  // intact only if writing and reading agree on how to escape them.
  x.Anyade_Comanda(502, false, "Open <all>", "p&1");
  auto* sub = new TVectorComandas;
  sub->Anyade_Comanda(101, false, nullptr, nullptr, "zoom.bmp");
  x.Anyade_Submenu("Sub", sub);
  TItemXML menu("Menu");
  menu.Pon_Atributo(false);
  x.A_XML(menu);
  std::string texto;
  TEstadoXML::Escribe_Item(texto, menu, 1);
  // Neither 502 nor the submenu item has an icon; the only one is on the nested 101, which shows
  // that the writer goes down into submenus.
  EXPECT_EQ(texto.find("icon=\"\""), std::string::npos);
  EXPECT_NE(texto.find("icon=\"zoom.bmp\""), std::string::npos) << texto;
  TEstadoXML estado;
  TItemXML leido;
  ASSERT_TRUE(estado.Lee_Texto(texto, leido, e)) << e.Texto();
  // A separate set, so all that is checked below has come through the text.
  TVectorComandas y;
  ASSERT_TRUE(y.De_XML(leido, e)) << e.Texto();
  ASSERT_EQ(y.Num_Elems(), 2);
  EXPECT_STREQ(y.Elem_Const(0).Nombre.Texto(), "Open <all>");
  EXPECT_STREQ(y.Elem_Const(0).Parametro.Texto(), "p&1");
  EXPECT_STREQ(y.Elem_Const(0).Icono.Texto(), "");
  EXPECT_EQ(y.Elem_Const(1).Id, -1);
  ASSERT_NE(y.Elem_Const(1).Submenu, nullptr);
  EXPECT_STREQ(y.Elem_Const(1).Submenu->Elem_Const(0).Icono.Texto(), "zoom.bmp");
}

// A user who set up the 3D toolbar under an older version gets the buttons
// this version added at the end of the set, once; a set this version wrote
// already had the chance to show them and is left as it is.
TEST_F(CjtosComandas, ShippedNewItemFileAddsThe3DButtonsToAnOlderUsersSet) {
  const fs::path carpeta = fs::path(SENDERIX_SOURCE_DIR) / "data" / "buttons_Terra";
  struct Caso {
    int32_t version;
    std::vector<int> ids;
  };
  // The new items carry novelty 640. Sets at 630 and 639 are older and gain three items; one at
  // 640 is not, and keeps its two. The pair 639 and 640 pins the comparison as strictly newer.
  const Caso casos[] = {{630, {1301, 1302, 10, 1307, 1349}}, {639, {1301, 1302, 10, 1307, 1349}}, {640, {1301, 1302}}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.version);
    fs::create_directories(dir.File("buttons_Terra"));
    fs::copy_file(carpeta / "buttons3DL.sxn", dir.File("buttons_Terra/buttons3DL.sxn"),
                  fs::copy_options::overwrite_existing);
    Bytes propio;
    propio.I(6).I(caso.version).I(2);
    propio.I(1301).I(0).S("").B(false).S("").B(false).I(0).S("");
    propio.I(1302).I(0).S("").B(false).S("").B(false).I(0).S("");
    // Replaces the set saved by the pass before, which already had version 640 and would have
    // nothing left to gain.
    Escribe("buttons_Terra/buttons3DL.sxp", propio.b);
    DString e;
    ASSERT_TRUE(Carga_Cjto_Comandas(Cjto_Botones3D, e)) << e.Texto();
    const TVectorComandas* c = Cjto_Comandas(Cjto_Botones3D);
    std::vector<int> ids;
    for (int i = 0; i < c->Num_Elems(); ++i) ids.push_back(c->Elem_Const(i).Id);
    EXPECT_EQ(ids, caso.ids);
    // Holds for the 640 case too: the file is removed even when none of its items was taken.
    EXPECT_FALSE(fs::exists(dir.File("buttons_Terra/buttons3DL.sxn")));
    // Written back with this version: a second start adds nothing again.
    TVectorComandas releida;
    ASSERT_TRUE(releida.Lee(dir.File("buttons_Terra/buttons3DL.sxp").c_str(), e)) << e.Texto();
    EXPECT_EQ(releida.Version, 640);
    EXPECT_EQ(releida.Num_Elems(), int(caso.ids.size()));
  }
}

namespace {

struct Fila {
  int nivel, id, tecla;
  std::string nombre, parametro;
  // The text table has no such column; only Aplana fills it, and the test derives the expected
  // value from the file extension.
  int novedad = 0;
};

// Reads the sections of the table, each headed by a file name in brackets, into lists of rows. A
// file that cannot be opened gives an empty map, which the caller notices by its size.
std::map<std::string, std::vector<Fila>> Lee_Tabla() {
  std::ifstream f(std::string(SENDERIX_SOURCE_DIR) + "/tools/comandas/comandas.txt");
  std::map<std::string, std::vector<Fila>> r;
  std::vector<Fila>* actual = nullptr;
  for (std::string l; std::getline(f, l);) {
    if (l.empty() || l[0] == '#') continue;
    if (l[0] == '[') {
      // For "[mainL.sxd]" the bracket is at 10, so 9 characters are taken. The pointer stays good
      // when more sections are added, because std::map does not move its elements.
      actual = &r[l.substr(1, l.find(']') - 1)];
      continue;
    }
    std::vector<std::string> c;
    std::stringstream ss(l);
    for (std::string campo; std::getline(ss, campo, '|');) c.push_back(campo);
    // getline yields no field after a final bar, so a row whose last column is empty would come
    // out one short: "0|101|6B||" gives four fields, and this adds the fifth.
    if (l.back() == '|') c.emplace_back();
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one. The next line then skips the bad row before its columns are indexed.
    EXPECT_EQ(c.size(), 5u) << l;
    if (c.size() != 5 || !actual) continue;
    // The third column is hexadecimal without a prefix: "404F" becomes 0x404F.
    actual->push_back({std::stoi(c[0]), std::stoi(c[1]), std::stoi(c[2], nullptr, 16), c[3], c[4], 0});
  }
  return r;
}

// Flattens a set as the table writes it.
void Aplana(const TVectorComandas& v, int nivel, std::vector<Fila>& r) {
  // Lists each item before the contents of its submenu, one level deeper, which is the order of
  // the table. An item, a submenu with two entries and another item give the levels 0, 0, 1, 1, 0.
  for (int i = 0; i < v.Num_Elems(); ++i) {
    const TItemComanda& it = v.Elem_Const(i);
    r.push_back({nivel, it.Id, it.Tecla, it.Nombre.Texto(), it.Parametro.Texto(), it.Version_Novedad});
    if (it.Submenu) Aplana(*it.Submenu, nivel + 1, r);
  }
}

}  // namespace

TEST_F(CjtosComandas, ShippedDefaultFilesEqualTheTableAndOfferOnlyWhatTheirKindAllows) {
  const auto tabla = Lee_Tabla();
  const std::map<std::string, int> tipos = {{"mainL.sxd", 5},     {"buttonsL.sxd", 0},   {"buttons2DL.sxd", 16},
                                            {"keysL.sxd", 1},      {"keys3DL.sxd", 4},    {"MovingMapL.sxd", 2},
                                            {"buttons3DL.sxd", 3}, {"leftL.sxd", 6},      {"EditPolL.sxd", 17},
                                            {"buttons3DL.sxn", 3}};
  // Equal sizes here, and each table name found in tipos below, together mean that both hold
  // exactly the same file names.
  ASSERT_EQ(tabla.size(), tipos.size());
  const fs::path carpeta = fs::path(SENDERIX_SOURCE_DIR) / "data" / "buttons_Terra";
  size_t ficheros = 0;
  // Adds 1 for each file with either extension, so a set put in the folder without a section in
  // the table is noticed.
  for (const auto& f : fs::directory_iterator(carpeta))
    ficheros += f.path().extension() == ".sxd" || f.path().extension() == ".sxn";
  EXPECT_EQ(ficheros, tipos.size()) << "no pocket or context-menu sets ship";
  for (const auto& [nombre, filas] : tabla) {
    SCOPED_TRACE(nombre);
    ASSERT_TRUE(tipos.count(nombre));
    TVectorComandas v;
    DString e;
    ASSERT_TRUE(v.Lee((carpeta / nombre).string().c_str(), e)) << e.Texto();
    EXPECT_EQ(v.Version, 640);
    std::vector<Fila> leidas;
    Aplana(v, 0, leidas);
    // Fatal, because the loop below indexes both lists with the same position.
    ASSERT_EQ(leidas.size(), filas.size());
    TListaTodasComandas ofrecidas;
    ofrecidas.Llena_Tipo(tipos.at(nombre));
    for (size_t i = 0; i < filas.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(leidas[i].nivel, filas[i].nivel);
      EXPECT_EQ(leidas[i].id, filas[i].id);
      EXPECT_EQ(leidas[i].tecla, filas[i].tecla);
      EXPECT_EQ(leidas[i].nombre, filas[i].nombre);
      EXPECT_EQ(leidas[i].parametro, filas[i].parametro);
      // Rows with -1 are submenus; they have no command that could be offered.
      if (filas[i].id != -1) {
        EXPECT_TRUE(ofrecidas.Contiene(filas[i].id)) << filas[i].id << " is not offered for this kind";
      }
      // A default item is no novelty; a new item is one of this version.
      EXPECT_EQ(leidas[i].novedad, fs::path(nombre).extension() == ".sxn" ? 640 : 0);
      // Submenu names refer to language lines that exist.
      DString n(filas[i].nombre.c_str());
      Idioma_Def_GPS.Expande_Referencia(n);
      // A brace still present after the expansion means that the reference was not resolved.
      EXPECT_EQ(n.Vista().find('{'), std::string_view::npos) << filas[i].nombre;
    }
    // Applies the key rules to the set as a whole, so a shipped key that Comprueba_Teclas would
    // refuse is caught here, with the command's caption in the message.
    EXPECT_TRUE(v.Comprueba_Teclas(e, Captions())) << e.Texto();
  }
  EXPECT_TRUE(cajas->vistas.empty());
}
