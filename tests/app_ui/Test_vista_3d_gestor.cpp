// The main window's 3D frame as its frame manager sees it: it asks 450 by
// 450 pixels, floats as a plain sizeable window, and placing it again in the
// same window starts nothing. Over a map without a relief under it, the
// view offers the area's elevation first. The OpenGL widget needs a screen:
// on Qt's offscreen platform the tests are skipped (they run under xvfb as
// program_3d_view_answers_the_frame_manager).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Rect_coord.h"
#include "Relieve.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_cjto_frames.h"

namespace {

class Gestor3D : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prueba::Prepara_Programa();
    // Mesa's GLX library and driver stay loaded after the last context, so
    // the leak checker can still name them for the suppressions.
    for (const char* biblioteca : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(biblioteca, RTLD_NOW | RTLD_NODELETE);
  }
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X screen (xvfb)";
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(900, 700);
    w->show();
    Bombea();
  }
  void TearDown() override {
    if (!cajas) return;
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
};

TEST_F(Gestor3D, TheFrameAnswersTheManagerAndFloatsAsAPlainWindow) {
  // A flight gives the map view its projection and zone.
  w->Abre_Ficheros_Inicio({std::string(SENDERIX_FIXTURES) + "/igc_flight.igc"});
  Bombea();
  // The map's playback stops when the 3D view opens.
  w->TimerPlay->start();
  w->Conmuta_Vista_3D();
  EXPECT_FALSE(w->TimerPlay->isActive());
  Bombea();
  TFrame_3D* frame = w->Frame_3D();
  ASSERT_NE(frame, nullptr);
  auto* lateral = dynamic_cast<TFrameLateral*>(frame);
  ASSERT_NE(lateral, nullptr);
  EXPECT_EQ(lateral->Ancho_Preferido(), 450);
  EXPECT_EQ(lateral->Alto_Preferido(), 450);
  EXPECT_TRUE(lateral->Flota_Como_Ventana());
  const auto& flotantes = w->Gestor_Frames()->Flotantes();
  ASSERT_EQ(flotantes.size(), 1u);
  EXPECT_EQ(flotantes[0]->Frame(), frame);
  EXPECT_TRUE(flotantes[0]->Ventana);
  lateral->Reorganiza();
  EXPECT_EQ(frame->Reinicios_Contexto(), 0);
  // While the 3D view is open a view change raises the map's paint time to
  // 5000, never lowers it.
  w->Visor()->Tiempo_Pintado = 0.3;
  w->Vista_Cambia();
  EXPECT_DOUBLE_EQ(w->Visor()->Tiempo_Pintado, 5000.0);
  w->Visor()->Tiempo_Pintado = 7000.0;
  w->Vista_Cambia();
  EXPECT_DOUBLE_EQ(w->Visor()->Tiempo_Pintado, 7000.0);
  // The graph corner without a graphs frame: no cursor.
  EXPECT_DOUBLE_EQ(frame->OnValorGrafica(frame), -1.0);
  w->Conmuta_Vista_3D();
  Bombea();
  EXPECT_EQ(w->Frame_3D(), nullptr);
}

// An SRTM tile of 1201 x 1201 samples rising from 0 m in the west to 2500 m.
void Escribe_Hgt(const std::string& ruta) {
  constexpr int n = 1201;
  std::vector<char> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    const uint16_t h = uint16_t(c * 2500 / (n - 1));
    fila[2 * c] = char(h >> 8);
    fila[2 * c + 1] = char(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  for (int r = 0; r < n; ++r) f.write(fila.data(), std::streamsize(fila.size()));
}

// A map (UTM 31, about 2.17 E 41.54 N) and no relief: the view asks ("Relieves"
// 107) before opening. Cancel opens nothing; No opens the view without
// fetching; Yes fetches the area's elevation (kind 4, waiting for the file),
// opens it as a relief and then the view. With a relief under the map, or
// with [3D] Autoload_3D_Map off, nothing is asked.
TEST_F(Gestor3D, AMapWithoutReliefOffersTheAreasElevationFirst) {
  test::Temp_Dir dir;
  // 3.2 by 2.4 km of UTM 31 about 2.17 E 41.54 N, in the tile N41E002.
  std::filesystem::copy_file(std::string(SENDERIX_FIXTURES) + "/maps/native.png", dir.File("native.png"));
  {
    std::ofstream m(dir.File("utm.map"), std::ios::binary);
    m << "OziExplorer Map Data File Version 2.2\r\nutm\r\nnative.png\r\n1 ,Map Code,\r\n"
         "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n"
         "Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n"
         "Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4600000,N\r\n"
         "Point02,xy,   64,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     433200,    4600000,N\r\n"
         "Point03,xy,    0,   48,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4597600,N\r\n"
         "Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,64,48\r\n";
  }
  w->Abre_Ficheros_Inicio({dir.File("utm.map")});
  Bombea();
  TDatos_DorodEDEwin& v = *w->Visor();
  ASSERT_EQ(v.Relieves.Num_Relieves(), 0);
  TRectCoord area;
  bool hay_mapas = false;
  ASSERT_TRUE(v.Area_Vista_3D(area, hay_mapas));
  ASSERT_TRUE(hay_mapas);
  EXPECT_FALSE(v.Charts.Hay_Relieve_3D(area));

  const bool autoload = config->Autoload_3D_Map.Valor();
  config->Autoload_3D_Map.Set_Valor(true);
  struct Llamada {
    int tipo;
    bool sincrono;
    TRectCoord area;
  };
  std::vector<Llamada> llamadas;
  const std::string tile = dir.File("N41E002.hgt");
  w->Formulario_Descarga = [&](int tipo, const TRectCoord& r, double, bool sincrono, std::string& fichero) {
    llamadas.push_back({tipo, sincrono, r});
    Escribe_Hgt(tile);
    fichero = tile;
    return true;
  };
  auto pregunta = [&](int respuesta) {
    cajas->Vistas.clear();
    cajas->Respuestas = {respuesta};
    w->Conmuta_Vista_3D();
    Bombea();
    // A loaded machine draws the view's first frame slowly enough for the
    // slow-driver box, which is not the question.
    std::erase_if(cajas->Vistas, [](const auto& c) {
      return (c.flags & 0x0F) == unsigned(plat::MB_OK) && c.texto == Idioma_3D.Texto(18);
    });
  };
  auto cierra = [&] {
    if (!w->Frame_3D()) return;
    w->Conmuta_Vista_3D();
    Bombea();
    EXPECT_EQ(w->Frame_3D(), nullptr);
  };

  pregunta(plat::IDCANCEL);
  ASSERT_EQ(cajas->Vistas.size(), 1u) << "view open " << (w->Frame_3D() != nullptr) << ", area "
                                      << v.Area_Vista_3D(area, hay_mapas) << ", maps " << hay_mapas << ", relief "
                                      << v.Charts.Hay_Relieve_3D(area) << ", setting "
                                      << config->Autoload_3D_Map.Valor();
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(107));
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(cajas->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNOCANCEL));
  EXPECT_EQ(w->Frame_3D(), nullptr);
  EXPECT_TRUE(llamadas.empty());

  pregunta(plat::IDNO);
  EXPECT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(w->Frame_3D(), nullptr);
  EXPECT_TRUE(llamadas.empty());
  cierra();

  config->Autoload_3D_Map.Set_Valor(false);
  pregunta(plat::IDCANCEL);
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_NE(w->Frame_3D(), nullptr);
  cierra();
  config->Autoload_3D_Map.Set_Valor(true);

  pregunta(plat::IDYES);
  ASSERT_EQ(llamadas.size(), 1u);
  EXPECT_EQ(llamadas[0].tipo, 4);
  EXPECT_TRUE(llamadas[0].sincrono);
  ASSERT_TRUE(llamadas[0].area.Valido);
  // The map's middle, in the configured datum like the view's area.
  TPuntoCoord centro;
  ASSERT_TRUE(area.Centro(centro));
  EXPECT_TRUE(llamadas[0].area.Contiene(centro));
  ASSERT_EQ(v.Relieves.Num_Relieves(), 1);
  EXPECT_NE(v.Relieves.Relieve(0).dem, nullptr);
  EXPECT_NE(w->Frame_3D(), nullptr);
  cierra();

  // The fetched relief lies under the map now: nothing is asked.
  ASSERT_TRUE(v.Area_Vista_3D(area, hay_mapas));
  EXPECT_TRUE(v.Charts.Hay_Relieve_3D(area));
  pregunta(plat::IDCANCEL);
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_EQ(llamadas.size(), 1u);
  EXPECT_NE(w->Frame_3D(), nullptr);
  cierra();
  config->Autoload_3D_Map.Set_Valor(autoload);
}

}  // namespace
