// The main window's small data tools on the real window: the place-to-go
// question (268), the generic open (554), joining every track into the first
// (729), starting the external competition program (1112), a polar file in
// the polar editor (725), a script file run (555) and the script editor (557).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Polar.h"
#include "Principal_prueba.h"
#include "Unit_form_edit_polar.h"
#include "Unit_form_script.h"
#include "Punt_vol.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_herramientas_datos.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

namespace {

class HerramientasDatos : public prueba::Principal {
 protected:
  void TearDown() override {
    Pon_Arranca_Programa(nullptr);
    if (config) config->Path_RACE_program.Set_Valor("");
    prueba::Principal::TearDown();
  }
  // A GPX track of n points a minute apart from `desde` minutes after 10:00.
  std::string Track(const std::string& nombre, int desde, int n) {
    std::string texto =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>t</name><trkseg>\n";
    for (int i = 0; i < n; ++i) {
      const int m = desde + i;
      char linea[200];
      std::snprintf(linea, sizeof linea,
                    "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>100</ele><time>2024-06-01T%02d:%02d:00Z</time></trkpt>\n",
                    41.5 + m * 0.001, 2.0 + m * 0.001, 10 + m / 60, m % 60);
      texto += linea;
    }
    texto += "</trkseg></trk>\n</gpx>\n";
    const std::string f = dir.File(nombre);
    test::Write_File(f, texto);
    return f;
  }
  int Tracks() {
    int n = 0;
    for (TVolGPS* t : w->Visor()->Vuelos.Vuelos) n += t != nullptr;
    return n;
  }
  test::Temp_Dir dir;
};

TEST_F(HerramientasDatos, PlaceToGoAsksACoordinateAndUsesNothing) {
  std::vector<std::string> titulos;
  w->OnPreguntaCoordenada = [&](TPuntoCoord& c, const std::string& titulo) {
    titulos.push_back(titulo);
    c = TPuntoCoord(2.5, 41.5);
    return true;
  };
  w->Ejecutar_Comanda(268);
  ASSERT_EQ(titulos.size(), 1u);
  EXPECT_EQ(titulos[0], "Place to Go?");
  EXPECT_EQ(Tracks(), 0);
}

TEST_F(HerramientasDatos, OpenByNameOrByDialog) {
  const std::string a = Track("a.gpx", 0, 5);
  // A GPX opens as a document: no single element comes back.
  w->Ejecutar_Comanda(554, a.c_str());
  EXPECT_EQ(Tracks(), 1);
  EXPECT_TRUE(cajas->Dialogos.empty());
  // No data: the file dialog of type 42; cancelled, nothing.
  EXPECT_EQ(w->Ejecutar_Comanda(554), nullptr);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  std::string titulo = Idioma_Menu.Texto(138);
  std::erase(titulo, '&');
  EXPECT_EQ(cajas->Dialogos[0].title, titulo);
  cajas->Ficheros.push_back({Track("b.gpx", 10, 5)});
  w->Ejecutar_Comanda(554);
  EXPECT_EQ(Tracks(), 2);
}

TEST_F(HerramientasDatos, JoiningThreeTracksLeavesTheFirstHoldingAll) {
  for (const auto& [nombre, desde] : {std::pair{"a.gpx", 0}, std::pair{"b.gpx", 20}, std::pair{"c.gpx", 40}})
    w->Ejecutar_Comanda(554, Track(nombre, desde, 10).c_str());
  ASSERT_EQ(Tracks(), 3);
  w->Ejecutar_Comanda(729);
  ASSERT_EQ(Tracks(), 1);
  TVolGPS* t = nullptr;
  for (TVolGPS* v : w->Visor()->Vuelos.Vuelos)
    if (v) t = v;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Num_Puntos(), 30);
  // The joined track takes a name of its own beside the first.
  EXPECT_EQ(t->Fichero.Texto(), dir.File("a_unified.gpx"));
  // No track had changes: nothing was asked.
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(HerramientasDatos, RaceProgramStartsWithoutDialogOnceKnown) {
  std::vector<std::string> arrancados;
  Pon_Arranca_Programa([&](const std::string& p) {
    arrancados.push_back(p);
    return true;
  });
  // Unknown: asked, remembered, started.
  const std::string programa = dir.File("race");
  test::Write_File(programa, "");
  cajas->Ficheros.push_back({programa});
  w->Ejecutar_Comanda(1112);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(cajas->Dialogos[0].title, "Select the RACE program");
  EXPECT_EQ(std::string(config->Path_RACE_program.Copia().Texto()), programa);
  // Known: started at once.
  w->Ejecutar_Comanda(1112);
  EXPECT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(arrancados, (std::vector<std::string>{programa, programa}));
  // Cancelled dialog: nothing starts.
  config->Path_RACE_program.Set_Valor("");
  w->Ejecutar_Comanda(1112);
  EXPECT_EQ(arrancados.size(), 2u);
}

// 725: the polar chosen in the open dialog goes into the editor, its points
// in the table; a cancelled dialog opens no editor.
TEST_F(HerramientasDatos, APolarFileOpensInThePolarEditor) {
  TPolar polar;
  for (auto [v, s] : {std::pair{30.0, -1.0}, std::pair{40.0, -1.2}, std::pair{50.0, -1.6}, std::pair{60.0, -2.3}})
    polar.Puntos.Inserta(TPuntPolar{s, v, true});
  polar.Ajusta_Formula();
  const std::string fichero = dir.File("ala.pol");
  DString error;
  ASSERT_TRUE(polar.Gravate_Como(fichero.c_str(), error, nullptr)) << error.Texto();
  int filas = -1, editores = 0;
  const auto cierra = [&] {
    QTimer::singleShot(0, [&] {
      if (auto* f = dynamic_cast<TForm_Edit_Polar*>(QApplication::activeModalWidget())) {
        ++editores;
        filas = f->StringGridPuntos->rowCount();
        f->reject();
      }
    });
  };
  cajas->Ficheros.push_back({fichero});
  cierra();
  w->Ejecutar_Comanda(725);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(editores, 1);
  EXPECT_GE(filas, 4);
  cierra();
  w->Ejecutar_Comanda(725);
  Bombea();
  EXPECT_EQ(cajas->Dialogos.size(), 2u);
  EXPECT_EQ(editores, 1);
}

// 555 runs the script file chosen in its dialog (a faulty one reports its
// error in a box; a cancelled dialog runs nothing); 557 shows the editor.
TEST_F(HerramientasDatos, ScriptFilesRunAndTheEditorOpens) {
  const std::string bueno = dir.File("bueno.sxs"), malo = dir.File("malo.sxs");
  test::Write_File(bueno, "x = 1;\n");
  test::Write_File(malo, "x = (1;\n");
  cajas->Ficheros.push_back({bueno});
  w->Ejecutar_Comanda(555);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(cajas->Dialogos[0].title, Idioma_DorodEDE.Texto(180));
  EXPECT_TRUE(cajas->Vistas.empty());
  cajas->Ficheros.push_back({malo});
  w->Ejecutar_Comanda(555);
  EXPECT_EQ(cajas->Vistas.size(), 1u);
  w->Ejecutar_Comanda(555);
  EXPECT_EQ(cajas->Dialogos.size(), 3u);
  EXPECT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(w->Form_Script(), nullptr);
  w->Ejecutar_Comanda(557);
  ASSERT_NE(w->Form_Script(), nullptr);
  EXPECT_TRUE(w->Form_Script()->isVisible());
}

}  // namespace
