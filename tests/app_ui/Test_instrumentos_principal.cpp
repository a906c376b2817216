// The main window docks the instrument panel (left) and the mobiles list
// (bottom) while live mode runs, refreshes them with the live data and
// closes them with live mode.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableView>

#include <cstdio>

#include "Control_flota.h"
#include "Plat_audio.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_moviles.h"
#include "Unit_frame_visor_campo.h"
#include "Unit_frame_visor_campos.h"
#include "Visor_senderix.h"

namespace {

std::string Gga(double lat, double lon, int segundo) {
  char cuerpo[160];
  std::snprintf(cuerpo, sizeof cuerpo, "GPGGA,1200%02d.00,%02d%07.4f,N,%03d%07.4f,E,1,08,0.9,420.0,M,50.0,M,,",
                segundo, int(lat), (lat - int(lat)) * 60, int(lon), (lon - int(lon)) * 60);
  int x = 0;
  for (const char* p = cuerpo; *p; ++p) x ^= uint8_t(*p);
  char linea[200];
  std::snprintf(linea, sizeof linea, "$%s*%02X", cuerpo, x);
  return linea;
}

class Instrumentos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    plat::Set_Audio(&audio);
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(900, 700);
    w->show();
    Bombea();
  }
  void TearDown() override {
    w.reset();
    plat::Clear_Messages();
    plat::Set_Audio(nullptr);
    cajas->Quita();
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  std::shared_ptr<prueba::Cajas> cajas;
  plat::Silent_Audio audio;
  std::unique_ptr<TAForm_DorodEDE> w;
};

TEST_F(Instrumentos, LiveModeDocksThePanelAndTheListAndClosesThem) {
  EXPECT_EQ(w->Panel_Instrumentos(), nullptr);
  w->Conmuta_Moving_Map(false);  // positions only from outside
  Bombea();
  ASSERT_TRUE(w->Visor()->Flota.Esta_Activo());
  TFrame_Visor_Campos* panel = w->Panel_Instrumentos();
  TFrame_Lista_Moviles* lista = w->Lista_Moviles();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(lista, nullptr);
  TGestorFormsPpal* g = w->Gestor_Frames();
  EXPECT_TRUE(g->Frame_Visible(panel));
  EXPECT_EQ(g->Cjto_De_Frame(panel), g->Cjto(1));
  EXPECT_EQ(g->Cjto_De_Frame(lista), g->Cjto(0));
  EXPECT_EQ(panel->Visores().size(), 5u);
  EXPECT_EQ(panel->Visor, w->Visor());

  // A fix from outside: the list shows the mobile, the tiles read their values again.
  for (int s = 1; s <= 3; ++s) w->Visor()->Entrada_NMEA(Gga(40.6530, 3.0050, s).c_str());
  TFrame_Visor_Campo* coordenadas = panel->Visores().back();
  coordenadas->Ultimo_Pintado = TTempsUTC();
  const int repintados = coordenadas->Repintados;
  w->Refresca_Paneles_MovingMap();
  EXPECT_EQ(coordenadas->Repintados, repintados + 1);
  ASSERT_GE(w->Visor()->Flota.Num_Moviles(), 1);
  EXPECT_EQ(lista->Frame_Lista_PropMoviles->StringGrid->model()->rowCount(), w->Visor()->Flota.Num_Moviles());
  EXPECT_TRUE(lista->PanelStatusDescargas->isHidden());
  EXPECT_EQ(coordenadas->Id_Campo, 19);

  w->Conmuta_Moving_Map(false);
  Bombea();
  EXPECT_FALSE(w->Visor()->Flota.Esta_Activo());
  EXPECT_EQ(w->Panel_Instrumentos(), nullptr);
  EXPECT_EQ(w->Lista_Moviles(), nullptr);
}

// Command 223: either frame open closes both; else the panel opens, and the
// list with it only when more than one mobile moves.
TEST_F(Instrumentos, Command223OpensThePanelAndClosesBoth) {
  ASSERT_LE(w->Visor()->Flota.Num_Moviles(), 1);
  w->Ejecutar_Comanda(223);
  Bombea();
  TFrame_Visor_Campos* panel = w->Panel_Instrumentos();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(w->Gestor_Frames()->Frame_Visible(panel));
  EXPECT_EQ(w->Gestor_Frames()->Cjto_De_Frame(panel), w->Gestor_Frames()->Cjto(1));
  EXPECT_EQ(w->Lista_Moviles(), nullptr);
  w->Ejecutar_Comanda(223);
  Bombea();
  EXPECT_EQ(w->Panel_Instrumentos(), nullptr);
  EXPECT_EQ(w->Lista_Moviles(), nullptr);

  // Live mode docks both; 223 takes both away, live mode goes on.
  w->Conmuta_Moving_Map(false);
  Bombea();
  ASSERT_NE(w->Lista_Moviles(), nullptr);
  w->Ejecutar_Comanda(223);
  Bombea();
  EXPECT_EQ(w->Panel_Instrumentos(), nullptr);
  EXPECT_EQ(w->Lista_Moviles(), nullptr);
  EXPECT_TRUE(w->Visor()->Flota.Esta_Activo());
  w->Conmuta_Moving_Map(false);
  Bombea();
}

}  // namespace
