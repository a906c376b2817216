// The command executor: the main window's ids go to their handlers (or do
// nothing until the handler is built), every other id to the viewer, and the
// command states are refreshed only after the viewer took one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ejecutor_comandas.h"

namespace {

struct Ejecutor : ::testing::Test {
  TEjecutorComandas e;
  std::vector<TPeticionComanda> al_visor;
  bool visor_acepta = false;
  int refrescos = 0;

  void SetUp() override {
    e.Visor = [this](const TPeticionComanda& p) {
      al_visor.push_back(p);
      return visor_acepta;
    };
    e.Refresca_Estados = [this] { ++refrescos; };
  }
};

TEST_F(Ejecutor, TheFallThroughRule) {
  struct Caso {
    int id;
    bool acepta;
    int al_visor, refrescos;
  } casos[] = {
      {-1, true, 0, 0},      // no command: the viewer is not asked
      {99999, false, 1, 0},  // nobody knows it: silence
      {102, true, 1, 1},     // the viewer's: the states are refreshed
      {1113, true, 0, 0},    // listed with no action
      {701, true, 0, 0},     // listed, handler not built yet
      {2301, true, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    al_visor.clear();
    refrescos = 0;
    visor_acepta = c.acepta;
    EXPECT_EQ(e.Ejecutar(c.id, "x", false), nullptr);
    EXPECT_EQ(int(al_visor.size()), c.al_visor);
    EXPECT_EQ(refrescos, c.refrescos);
  }
  // The viewer gets the id, the text and the pointer flag.
  al_visor.clear();
  e.Ejecutar(1906, "param", true);
  ASSERT_EQ(al_visor.size(), 1u);
  EXPECT_EQ(al_visor[0].Id, 1906);
  EXPECT_STREQ(al_visor[0].Texto, "param");
  EXPECT_TRUE(al_visor[0].En_Cursor);
}

TEST_F(Ejecutor, HandlersAndTheirResults) {
  TElementoGPS* hecho = reinterpret_cast<TElementoGPS*>(&refrescos);
  std::vector<TPeticionComanda> vistos;
  auto registra = [&](const TPeticionComanda& p) {
    vistos.push_back(p);
    return hecho;
  };
  ASSERT_TRUE(e.Pon_Manejador({314, 554, 1606, 510}, registra));
  // Only 314 and 554 answer their handler's element.
  EXPECT_EQ(e.Ejecutar(314, "m.vmp", false), hecho);
  EXPECT_EQ(e.Ejecutar(554, nullptr, false), hecho);
  EXPECT_EQ(e.Ejecutar(1606, nullptr, true), nullptr);
  EXPECT_EQ(e.Ejecutar(510, "T", false), nullptr);
  ASSERT_EQ(vistos.size(), 4u);
  EXPECT_TRUE(vistos[2].En_Cursor);
  EXPECT_STREQ(vistos[1].Parametro(), "");
  EXPECT_TRUE(al_visor.empty());
  EXPECT_EQ(refrescos, 0);

  // The viewer's ids take no handler of the main window.
  EXPECT_FALSE(e.Pon_Manejador(102, registra));
  EXPECT_FALSE(e.Pon_Manejador({701, 101}, registra));
  EXPECT_TRUE(e.Construida(701));
  EXPECT_FALSE(e.Construida(702));
}

TEST_F(Ejecutor, TheTableOfTheMainWindow) {
  struct Caso {
    int id;
    const char* nombre;
  } casos[] = {
      {104, "ToolButtonZoomFinestraClick"}, {155, "Busca_Proximos"},   {237, "Conmuta_Moving_Map"},
      {519, "Abre_Reciente"},               {772, "Click_Command_Vuelos_ColorVariable"},
      {901, "Abre_Workspace"},              {1504, "Acercadem1Click"}, {1807, "Nueva_Zona"},
      {1703, "Comando_Editor_Rutas"},       {1645, "Vacio"},           {1122, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(e.Listada(c.id));
    EXPECT_EQ(e.Nombre_Manejador(c.id), c.nombre);
  }
  // The viewer's own commands are not the main window's.
  for (int id : {101, 102, 103, 106, 110, 113, 123, 353, 730, 1634, 1636, 1904, 1906, 2201})
    EXPECT_FALSE(e.Listada(id)) << id;
}

}  // namespace
