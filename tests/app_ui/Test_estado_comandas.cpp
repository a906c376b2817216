// The command-state table over a real viewer: configuration switches, edit
// modes and drawing sub-modes, loaded data, recent lists, protocol abilities.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Estado_comandas.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

namespace {

// Each test gets a fresh main window, and E works out one command's state against that window's
// viewer. Settings in config and the hooks in Consultas_Estado outlive the window, so whatever a
// test changes there has to be put back.
class EstadoComandas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  // The cajas object goes in before the window is built and comes out after it is destroyed, so it
  // covers both construction and destruction.
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    v = w->Visor();
  }
  // The edited line is a local of the test body and is already destroyed here, so the viewer's
  // pointer to it is cleared before the window goes. Messages still queued are then dropped, and
  // the hooks return to their defaults so that no test inherits another's lambdas.
  void TearDown() override {
    v->Cjto_Editado = nullptr;
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
    Consultas_Estado() = TConsultasEstado();
  }
  // The state is computed anew on each call and returned by value: after changing the viewer, the
  // configuration or a hook, call it again, because an earlier result does not follow.
  TEstadoComanda E(int id, const char* texto = nullptr) { return Calcula_Estado_Comanda(id, v, texto); }

  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
  // Borrowed from w, so it dangles once w is reset.
  TDatos_DorodEDEwin* v = nullptr;
};

TEST_F(EstadoComandas, AnUnknownIdIsAPlainEnabledCommand) {
  const TEstadoComanda e = E(9999);
  EXPECT_EQ(e.Tipo, Comanda_Simple);
  EXPECT_TRUE(e.Visible);
  EXPECT_TRUE(e.Activo);
  EXPECT_FALSE(e.Marcado);
  // Without a viewer the rules answer as without data.
  const TEstadoComanda z = Calcula_Estado_Comanda(101, nullptr, nullptr);
  EXPECT_EQ(z.Tipo, Comanda_Simple);
  EXPECT_FALSE(z.Activo);
}

TEST_F(EstadoComandas, ConfigurationSwitchesTick) {
  const int modo = config->ModoDesplaza_MovingMap.Valor();
  const int rutas = config->Params_Shortest_Route.Valor();
  const int algoritmo = config->Algorithm_Shortest_Route.Valor();
  config->ModoDesplaza_MovingMap.Set_Valor(2);
  // 0x12 sets two bits, 0x10 and 0x02, and two of the four commands 2503 to 2506 are expected
  // ticked. The moving-map mode is a single value instead: 2 ticks 217 alone among 216 to 219.
  config->Params_Shortest_Route.Set_Valor(0x12);
  config->Algorithm_Shortest_Route.Set_Valor(1);
  struct Caso {
    int id;
    bool marcado;
  } casos[] = {{216, false}, {217, true},  {218, false}, {219, false}, {2503, false}, {2504, true},
               {2505, true}, {2506, false}, {2501, false}, {2502, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(E(c.id).Marcado, c.marcado);
  }
  // The moving-map switches are greyed while the fleet does not run.
  EXPECT_FALSE(E(217).Activo);
  // The EXPECT checks above do not leave the test when they fail, so the saved values are put back
  // even then.
  config->ModoDesplaza_MovingMap.Set_Valor(modo);
  config->Params_Shortest_Route.Set_Valor(rutas);
  config->Algorithm_Shortest_Route.Set_Valor(algoritmo);
}

TEST_F(EstadoComandas, ZoomNeedsAReferencedView) {
  EXPECT_FALSE(E(101).Activo);
  EXPECT_FALSE(E(102).Activo);
  EXPECT_FALSE(E(127).Activo);
  EXPECT_TRUE(E(502).Activo);
  EXPECT_FALSE(E(503).Activo);
  w->Abre_Fichero(test::Fixture("trk_ridge.trk").c_str(), true);
  // Rounds alternate between Qt's events and the plat messages, so that work one queue posts to
  // the other also gets its turn before the checks.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
  ASSERT_EQ(v->Vuelos.Num_Tracks(), 1);
  EXPECT_TRUE(E(101).Activo);
  EXPECT_TRUE(E(102).Activo);
  EXPECT_EQ(E(101).Tipo, Comanda_Simple);
  // The track lies on an empty reference map: opening and saving stay enabled.
  ASSERT_EQ(v->Charts.Num_Mapas(), 1);
  EXPECT_TRUE(v->Charts.Primer_Mapa()->Esta_Vacio());
  EXPECT_TRUE(E(502).Activo);
  EXPECT_TRUE(E(503).Activo);
  // Track commands follow the loaded track.
  EXPECT_TRUE(E(716).Activo);
  EXPECT_TRUE(E(706).Activo);
  EXPECT_TRUE(E(706).Visible);
}

TEST_F(EstadoComandas, EditModesAndDrawingSubModes) {
  // Each non-zero sub-mode ticks exactly one command and 0 ticks none. The columns are not in
  // sub-mode order: 1 goes with 1635, 2 with 1629, 3 with 1634 and 4 with 1647.
  struct Caso {
    uint32_t submodo;
    bool m1634, m1635, m1629, m1647;
  } casos[] = {{0, false, false, false, false}, {1, false, true, false, false}, {2, false, false, true, false},
               {3, true, false, false, false}, {4, false, false, false, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.submodo);
    v->Submodo_Polilinea = c.submodo;
    EXPECT_EQ(E(1634).Marcado, c.m1634);
    EXPECT_EQ(E(1635).Marcado, c.m1635);
    EXPECT_EQ(E(1629).Marcado, c.m1629);
    EXPECT_EQ(E(1647).Marcado, c.m1647);
  }
  // Edit mode 17: 1647 shows, 1648 only at sub-mode 4, 322 and 364 hide.
  v->Modo_Edicion = 17;
  v->Submodo_Polilinea = 4;
  EXPECT_TRUE(E(1647).Visible);
  EXPECT_TRUE(E(1648).Visible);
  EXPECT_FALSE(E(322).Visible);
  EXPECT_FALSE(E(364).Visible);
  v->Submodo_Polilinea = 0;
  EXPECT_FALSE(E(1648).Visible);
  v->Modo_Edicion = 0;
  EXPECT_FALSE(E(1647).Visible);
  EXPECT_TRUE(E(322).Visible);
  // Commands of the edited line show only with one.
  EXPECT_FALSE(E(1601).Visible);
  EXPECT_FALSE(E(1902).Visible);
  TCjtoPolilineasCoords linea(nullptr);
  v->Cjto_Editado = &linea;
  v->Modo_Edicion = 19;
  EXPECT_TRUE(E(1601).Visible);
  EXPECT_TRUE(E(1902).Visible);
  EXPECT_FALSE(E(1902).Activo);
  EXPECT_TRUE(E(1606).Visible);
  EXPECT_TRUE(E(1606).Activo);
  EXPECT_TRUE(E(318).Marcado);
  EXPECT_TRUE(E(362).Marcado);
  // 1612 needs a selected vertex.
  EXPECT_FALSE(E(1612).Visible);
  // Index 0 is a real vertex, so a new line must mark "none selected" with some other value.
  linea.Vertice_Desde = 0;
  EXPECT_TRUE(E(1612).Visible);
  // A shape file's polygon layer enables joining, not splitting lines.
  Consultas_Estado().Tipo_Shape_Editado = [](TVisor_Senderix&) { return 4; };
  EXPECT_TRUE(E(1606).Activo);
  EXPECT_FALSE(E(1605).Activo);
  EXPECT_FALSE(E(1637).Activo);
  // The line and the shape hook stay in place, so only the edit mode differs from here on.
  v->Modo_Edicion = 14;
  EXPECT_TRUE(E(606).Marcado);
  EXPECT_TRUE(E(1602).Visible);
  EXPECT_FALSE(E(1630).Visible);
}

TEST_F(EstadoComandas, RecentEntriesShowWhenTheListHasThem) {
  TConfigRecent& general = config->Recent_Files.Recent;
  TConfigRecent& tracks = config->Recent_Tracks;
  auto vacia = [](TConfigRecent& l) {
    for (int i = 0; i < l.Num_Elems(); ++i)
      if (l.Existe(i)) l.Elem(i).Vacia();
  };
  // Both lists are emptied first, because an entry left at index 1 of the general list would make
  // 511 visible.
  vacia(general);
  vacia(tracks);
  general.Anade("/tmp/a.gpx");
  tracks.Anade("/tmp/b.gpx");
  tracks.Anade("/tmp/c.gpx");
  // The general list holds one entry and the tracks list two. No text or an empty one asks the
  // general list, so 510 shows and 511 does not; "T1" asks the tracks, where a second entry
  // exists, and "T2" finds no third.
  struct Caso {
    int id;
    const char* texto;
    bool visible;
  } casos[] = {{510, nullptr, true}, {511, nullptr, false}, {510, "", true}, {511, "X1", false},
               {511, "T1", true},    {512, "T2", false},    {510, "M0", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.id) + (c.texto ? c.texto : "-"));
    EXPECT_EQ(E(c.id, c.texto).Visible, c.visible);
  }
  vacia(general);
  vacia(tracks);
}

TEST_F(EstadoComandas, HooksOfSubsystemsThatComeLater) {
  // Until installed, nothing of them is loaded or running.
  EXPECT_FALSE(E(233).Marcado);
  EXPECT_FALSE(E(1207).Marcado);
  EXPECT_FALSE(E(251).Marcado);
  EXPECT_TRUE(E(253).Activo);
  EXPECT_FALSE(E(805).Visible);
  // The three hooks are installed together, so the checks below show their joint effect. 253 moves
  // the other way from the rest: it is enabled until they answer true.
  Consultas_Estado().Log_NMEA = [] { return true; };
  Consultas_Estado().Enlace_Seguimiento = [](TVisor_Senderix&) { return true; };
  Consultas_Estado().Operacion_16 = [](TVisor_Senderix_Comun&) { return true; };
  EXPECT_TRUE(E(233).Marcado);
  EXPECT_TRUE(E(251).Marcado);
  EXPECT_FALSE(E(253).Activo);
  EXPECT_TRUE(E(805).Visible);
  // The hidden ones.
  for (int id : {551, 780, 783, 1502, 1507}) EXPECT_FALSE(E(id).Visible) << id;
}

}  // namespace
