// Keys as commands (the key set, then [FKeys]), the keys the main menu leaves
// to the key handler, and the zoom track bar's logarithmic scale.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Config_gps.h"
#include "Plat_ini.h"
#include "Test_util.h"
#include "Teclas.h"
#include "Vector_comandas.h"

namespace {

// A configuration of its own in a fresh folder: [FKeys] with its defaults.
struct Teclas : ::testing::Test {
  void SetUp() override {
    anterior = config;
    propia = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = propia.get();
  }
  void TearDown() override {
    config = anterior;
    plat::Ini_Forget(dir.File("gps.ini"));
  }
  test::Temp_Dir dir;
  TConfig* anterior = nullptr;
  std::unique_ptr<TConfig> propia;
};

TEST_F(Teclas, KeyCodes) {
  EXPECT_EQ(Codigo_Tecla('A', true, false, false), 0x2041);
  EXPECT_EQ(Codigo_Tecla(0x74, false, true, true), 0xC074);
}

TEST_F(Teclas, TheKeySetFirstThenTheFunctionKeys) {
  TVectorComandas set;
  const int i = set.Anyade_Comanda(1606, false, nullptr, "param");
  set.Elem(i).Tecla = 0x2041;
  set.Elem(set.Anyade_Comanda(206)).Tecla = VK_F3;
  int id = 0;
  std::string texto;
  ASSERT_TRUE(Comando_Tecla(0x2041, &set, id, texto));
  EXPECT_EQ(id, 1606);
  EXPECT_EQ(texto, "param");
  // The key set wins over [FKeys].
  ASSERT_TRUE(Comando_Tecla(VK_F3, &set, id, texto));
  EXPECT_EQ(id, 206);

  struct Caso {
    int codigo;
    bool hay;
    int id;
  } casos[] = {
      {VK_F1, false, -1},  {VK_F2, false, -1}, {VK_F3, true, 201},  {VK_F6, true, 204},
      {VK_F7, true, 101},  {VK_F8, true, 102}, {VK_F12, true, 208}, {VK_F3 | Tecla_Shift, false, -1},
      {0x41, false, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(Comando_Tecla(c.codigo, nullptr, id, texto), c.hay);
    EXPECT_EQ(id, c.id);
  }
}

TEST_F(Teclas, KeysTheMenuLeavesToTheKeyHandler) {
  for (int k : {0x30, 0x39, 0x41, 0x5A, 0x60, 0x69, int(VK_F1), 0x41 | Tecla_Shift}) EXPECT_TRUE(Tecla_Propia(k)) << k;
  for (int k : {0x41 | Tecla_Ctrl, int(VK_F2), int(VK_ESCAPE), 0x2F, 0x5B, 0x6A}) EXPECT_FALSE(Tecla_Propia(k)) << k;
}

// The keypad's operators (Num *, Num +, Num -, Num ., Num /), with or without
// modifiers; the separator key between them and the keys around are not.
TEST_F(Teclas, KeypadOperatorsReachTheKeyHandler) {
  for (int k : {0x6A, 0x6B, 0x6D, 0x6E, 0x6F, 0x6B | Tecla_Shift, 0x6D | Tecla_Ctrl})
    EXPECT_TRUE(Tecla_Operador_Numerico(k)) << k;
  for (int k : {0x69, 0x6C, 0x70, 0x2B, 0x2D, 0xBB, 0xBD}) EXPECT_FALSE(Tecla_Operador_Numerico(k)) << k;
}

TEST_F(Teclas, TheZoomTrackBar) {
  EXPECT_NEAR(Escala_Barra_Zoom(50), 0.01, 1e-12);
  EXPECT_NEAR(Escala_Barra_Zoom(0), 0.00001, 1e-15);
  EXPECT_NEAR(Escala_Barra_Zoom(100), 10.0, 1e-9);
  EXPECT_EQ(Posicion_Barra_Zoom(0.00000001), 0.0);
  EXPECT_NEAR(Posicion_Barra_Zoom(0.01), 50.0, 1e-9);
  // Just above the cut the formula runs (and gives a negative position).
  EXPECT_LT(Posicion_Barra_Zoom(0.0000002), 0.0);
  for (double p : {3.0, 27.5, 81.0}) EXPECT_NEAR(Posicion_Barra_Zoom(Escala_Barra_Zoom(p)), p, 1e-9);
}

}  // namespace
