// The main window runs scripts as the running program does: a script file
// opened by name, a script's commands through the window's command executor,
// its error shown in a box with nothing changed, and a configuration key
// written by a script refreshing the interface.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <string>

#include "Balizas.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vetrascript.h"

namespace {

namespace fs = std::filesystem;

class ScriptPrincipal : public prueba::Principal {
 protected:
  int Waypoints() {
    int n = 0;
    for (TBalizas* l : w->Visor()->Balizas.Listas)
      if (l) n += l->Num_Balizas();
    return n;
  }

  test::Temp_Dir dir;
};

TEST_F(ScriptPrincipal, AScriptFileOpenedByNameChangesTheDocumentAndWritesAFile) {
  const std::string wpt = dir.File("uno.wpt");
  test::Write_File(dir.File("s.sxs"),
                   "w = Senderix.CreateWpts();\n"
                   "b = w.CreateWpt();\n"
                   "c = Senderix.new(\"TCoord\"); c.lon = 1.5; c.lat = 41.5; b.Coord = c;\n"
                   "w.SaveAs(\"" + wpt + "\");\n"
                   "VetraScript.Echo(\"done\");\n");
  const int antes = Waypoints();
  ASSERT_TRUE(w->Abre_Fichero(dir.File("s.sxs").c_str(), true));
  Bombea();
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
  EXPECT_EQ(Waypoints(), antes + 1);
  ASSERT_TRUE(fs::exists(wpt));
  EXPECT_NE(test::Read_File(wpt).find("41.5"), std::string::npos) << test::Read_File(wpt);
}

TEST_F(ScriptPrincipal, AFailingScriptShowsItsTextAndChangesNothing) {
  test::Write_File(dir.File("mal.sxs"), "VetraScript.Echo(\"a\");\nw = Senderix.CreateWpts( ;\n");
  const int listas = w->Visor()->Balizas.Listas.Num_Elems();
  ASSERT_TRUE(w->Abre_Fichero(dir.File("mal.sxs").c_str(), true));
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Syntax Error");
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(w->Visor()->Balizas.Listas.Num_Elems(), listas);
  // A file that cannot be read is named in the box.
  cajas->Vistas.clear();
  EXPECT_FALSE(w->Ejecuta_Fichero_Script(dir.File("none.sxs").c_str()));
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto,
            Formatea_Idioma(Idioma_DorodEDE.Texto(50), dir.File("none.sxs")).A_AnsiString());
  // A script whose command runs the same script again stops nesting with an
  // error, shown once, where the nesting ends.
  cajas->Vistas.clear();
  TVetraScript::TOnCommand abre;
  int niveles = 0;
  abre = [&](void*, int, const char*, uint8_t) -> TElementoGPS* {
    ++niveles;
    TVetraScript otro;
    otro.OnCommand = abre;
    w->Ejecuta_Texto_Script("Senderix.Exec(554, \"otra.sxs\");", &otro);
    return nullptr;
  };
  TVetraScript s;
  s.OnCommand = abre;
  EXPECT_TRUE(w->Ejecuta_Texto_Script("Senderix.Exec(554, \"otra.sxs\");", &s));
  EXPECT_EQ(niveles, 16);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, "Too many nested scripts");
}

TEST_F(ScriptPrincipal, CommandsConfigurationAndRepaintReachTheWindow) {
  const std::string trk = dir.File("trk_ridge.trk");
  fs::copy_file(test::Fixture("trk_ridge.trk"), trk, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(w->Abre_Fichero(trk.c_str(), true));
  Bombea();
  ASSERT_EQ(w->Visor()->Vuelos.Num_Tracks(), 1);
  DString error, resultado;
  // The output comes back; a closed document's track is no longer reachable.
  EXPECT_FALSE(w->Ejecuta_Script("VetraScript.Echo(\"x\"); t = VetraScript.ObjectAtPtr(99);", error, resultado));
  EXPECT_EQ(error.A_AnsiString(), "Invalid object");
  EXPECT_EQ(resultado.A_AnsiString(), "");
  TVetraScript s;
  EXPECT_TRUE(w->Ejecuta_Script("VetraScript.Echo(\"x\"); Senderix.CloseAll(); Senderix.Repaint2D();", error,
                                resultado, &s))
      << error.Texto();
  EXPECT_EQ(resultado.A_AnsiString(), "x");
  EXPECT_EQ(w->Visor()->Vuelos.Num_Tracks(), 0);
  EXPECT_EQ(s.Visor, w->Visor());
  // A configuration key written by a script refreshes the interface.
  const int refrescos = w->Refrescos_Estado();
  const bool antes = config->Multiples_WaypointFiles.Valor();
  EXPECT_TRUE(w->Ejecuta_Script("Senderix.Config.Balizas.Multiples_WaypointFiles = 1;", error, resultado))
      << error.Texto();
  EXPECT_TRUE(config->Multiples_WaypointFiles.Valor());
  EXPECT_GT(w->Refrescos_Estado(), refrescos);
  config->Multiples_WaypointFiles.Set_Valor(antes);
}

}  // namespace
