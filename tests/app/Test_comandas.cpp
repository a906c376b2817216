// The command table: captions from the shipped language file, icons, the
// lists offered for each kind of command set and the repeating commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Comandas.h"
#include "Idioma_gps.h"
#include "Idioma_util.h"

namespace {

namespace fs = std::filesystem;

class Comandas : public idioma_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def", dir.File("idioma.def"));
  }
  void TearDown() override {
    Idioma_Def_GPS.Quita_Secciones();
    Entorno::TearDown();
  }
  void Carga(int idioma) {
    DString e;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(idioma, e)) << e.Texto();
  }
  static std::string Texto(int id) {
    DString t;
    Texto_Comanda(id, t);
    return t.Texto();
  }
  static std::vector<int> Lista(int tipo) {
    TListaTodasComandas l;
    l.Llena_Tipo(tipo);
    std::vector<int> r;
    for (int i = 0; i < l.Num(); ++i) r.push_back(l.Comanda(i));
    return r;
  }
};

}  // namespace

TEST_F(Comandas, EveryIdOfTheTableHasItsCaptionInEveryShippedLanguage) {
  ASSERT_EQ(Num_Comandas_Tabla(), 603);
  for (int idioma = 0; idioma < 2; ++idioma) {
    Carga(idioma);
    for (int i = 0; i < Num_Comandas_Tabla(); ++i) {
      const int id = Comanda_Tabla(i);
      const std::string t = Texto(id);
      EXPECT_EQ(t.find("_???_"), std::string::npos) << id << " in language " << idioma;
      EXPECT_NE(t, "!!!!") << id << " in language " << idioma;
      EXPECT_FALSE(t.empty()) << id << " in language " << idioma;
    }
  }
  EXPECT_TRUE(cajas->vistas.empty()) << cajas->vistas[0];
}

TEST_F(Comandas, CaptionsCompoundsAndTheAcceleratorRule) {
  Carga(0);
  struct Caso {
    int id;
    std::string esperado;
  } casos[] = {
      {9999, "!!!!"},  // no group names it
      {1113, "1 Download Competition track"},
      {1122, "10 Download Competition track"},
      {101, "Zoom in"},  // "Zoom &in": the first '&' goes
      {1701, "Abrir Zona"},
      {239, std::string(Idioma_MovingMap.Texto(58)) + " (Total)"},
      {335, std::string(Idioma_Mapas.Texto(92)) + " 50%"},
      {338, "World maps 2005"},
      {342, "Maps"},  // "&maps": the letter after the mark goes up
      {2001, Idioma_Windows.Quitar->Texto.Texto()},
      {2101, "X axis: Distance"},  // the graph frame's X by distance
      {2102, "X axis: Time"},
      {115, "Horizontal - Vertical Views"},
  };
  for (const Caso& c : casos) {
    std::string e = c.esperado;
    if (const size_t p = e.find('&'); p != std::string::npos && e.find("&&") == std::string::npos) e.erase(p, 1);
    EXPECT_EQ(Texto(c.id), e) << c.id;
  }
  // "&&" keeps the caption whole; an empty line of the context-menu group
  // stays empty, elsewhere it reads "!!!!".
  Idioma_Menu.Pon_Texto(28, "Zoom && &in");
  EXPECT_EQ(Texto(101), "Zoom && &in");
  Idioma_Menu.Pon_Texto(28, "");
  EXPECT_EQ(Texto(101), "!!!!");
  Idioma_Relieves.Pon_Texto(102, "");
  EXPECT_EQ(Texto(1601), "");
}

TEST(ComandasTabla, IconsAndRepeatingCommands) {
  struct Caso {
    int id;
    int icono, activo;
  } casos[] = {{201, 14, 29}, {242, 186, 187}, {252, 182, 181}, {706, 10, 31}, {1312, 10, 31}, {1314, 10, 31},
               {707, 11, 33}, {1313, 11, 33},  {708, 9, 32},    {1311, 9, 32},  {309, 0, 0},     {10, 60, 60},
               {119, -1, -1}, {9999, -1, -1},  {-1, -1, -1}};
  for (const Caso& c : casos) {
    EXPECT_EQ(Icono_Comanda(c.id, false), c.icono) << c.id;
    EXPECT_EQ(Icono_Comanda(c.id, true), c.activo) << c.id;
  }
  const std::set<int> repetitivas = {101,  102,  132,  133,  134,  135,  1324, 1325, 1326,
                                     1327, 1336, 1337, 1344, 1345, 1346, 1347, 1357, 1358};
  for (int id = -2; id < 3000; ++id) EXPECT_EQ(Es_Comanda_Repetitiva(id), repetitivas.count(id) == 1) << id;
}

TEST_F(Comandas, ListsOfferedForEachKindOfSet) {
  std::vector<int> mapa = {10, 1906, 1907, 1908, 450, 868, 651, 2214};
  for (int id = 351; id <= 361; ++id) mapa.push_back(id);
  for (int id : {367, 362, 363, 364, 365, 366, 329, 303}) mapa.push_back(id);
  EXPECT_EQ(Lista(13), mapa);
  EXPECT_EQ(Lista(15), (std::vector<int>{10, 1906, 1907, 1908, 868, 651, 351, 2214, 450, 451, 452, 453, 454, 455, 457}));

  // Button kinds keep only ids with an icon, the separator among them.
  for (int tipo : {0, 2, 3, 6, 16}) {
    const std::vector<int> l = Lista(tipo);
    ASSERT_FALSE(l.empty()) << tipo;
    for (int id : l) EXPECT_GE(Icono_Comanda(id), 0) << tipo << " " << id;
  }
  EXPECT_EQ(Lista(0).front(), 10);
  EXPECT_EQ(Lista(0), Lista(16));
  // Keys keep ids without icon; repeats stay (243 and 254 in G and M).
  const std::vector<int> teclas = Lista(1);
  EXPECT_EQ(std::count(teclas.begin(), teclas.end(), 243), 2);
  EXPECT_NE(std::find(teclas.begin(), teclas.end(), 119), teclas.end());
  // The main menu starts with the submenu and separator items and offers the
  // recent-file lists; the edition is not SOAR, so no competition commands.
  const std::vector<int> menu = Lista(5);
  EXPECT_EQ(menu[0], 11);
  EXPECT_EQ(menu[1], 10);
  EXPECT_NE(std::find(menu.begin(), menu.end(), 585), menu.end());
  EXPECT_EQ(std::find(menu.begin(), menu.end(), 1113), menu.end());
  EXPECT_EQ(std::find(teclas.begin(), teclas.end(), 585), teclas.end());
  // Pocket lists: 12 first for kind 12, then 247 and the separator.
  const std::vector<int> pocket = Lista(12);
  EXPECT_EQ(std::vector<int>(pocket.begin(), pocket.begin() + 3), (std::vector<int>{12, 247, 10}));
  EXPECT_EQ(Lista(9)[0], 247);
  // 3D buttons: the separator and the 3D keys that have an icon.
  std::vector<int> botones_3d = {10};
  for (int id : Lista(4))
    if (Icono_Comanda(id) >= 0) botones_3d.push_back(id);
  EXPECT_EQ(Lista(3), botones_3d);
  EXPECT_LT(botones_3d.size(), Lista(4).size() + 1) << "1330 has no icon";
  EXPECT_EQ(Lista(17).front(), 554);
  EXPECT_TRUE(Lista(18).empty());
}

// Ids that nothing in the program carries out are offered to no set kind:
// a user could otherwise put an entry that does nothing in a menu or on a key.
TEST_F(Comandas, IdsWithoutAHandlerAreOfferedNowhere) {
  for (int tipo = 0; tipo <= 18; ++tipo) {
    const std::vector<int> l = Lista(tipo);
    for (int id : {230, 232, 259, 278, 279, 757, 758, 1328, 1510, 1903, 1905, 2352, 2353, 2354, 2356})
      EXPECT_EQ(std::count(l.begin(), l.end(), id), 0) << "kind " << tipo << " offers " << id;
  }
  // Their neighbours in the blocks stay.
  const std::vector<int> teclas = Lista(1), tres_d = Lista(4);
  for (int id : {228, 235, 260, 277, 1506}) EXPECT_EQ(std::count(teclas.begin(), teclas.end(), id), 1) << id;
  EXPECT_EQ(std::count(tres_d.begin(), tres_d.end(), 1329), 1);
}
