// A map's new vector map and its compaction into a fast map: what is
// written, the levels a polyline goes into, and a cancel or a refused save
// that leave no file and the editable map whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "Charts.h"
#include "Config_util.h"
#include "Crea_mapa_vectorial.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Curvas_nivel.h"
#include "Dem.h"
#include "Proy_utm.h"
#include "Tin.h"
#include "Elemento_io.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Test_util.h"

namespace {

// Checks that editable vector maps are created, saved and compacted into fast maps, working on
// real files in a temporary folder that each test gets anew. The compaction tests start from
// Mapa_Con_Carreteras, which builds and saves a twelve-line road grid, and hand it with a plan of
// scale levels to the compactor, or reach the compactor through the chart's own save. Results are
// judged by the files left on disk, by reading them back and by the state of the source map. The
// tests share the global config and the dialog callback, so setup and teardown must stay paired.
class CreaMapaVectorial : public ::testing::Test {
 protected:
  // The datum table is loaded before "WGS 84" is looked up in it. The global config only borrows
  // the pointer that cfg_ owns, and the previous one is kept for TearDown.
  void SetUp() override {
    test::Carga_Datums();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    Pon_Indice_Datum_Configurado(test::Indice("WGS 84"));
    Instala_Mapas_Vectoriales_Editables();
  }
  // The callback may still hold the address of a counter local to a finished test, so it is
  // removed here, where a failed ASSERT cannot skip it. The old config goes back before cfg_ is
  // destroyed.
  void TearDown() override {
    TElementoIO::Global().Pon_Callback(nullptr, nullptr);
    config = anterior_;
  }
  // A map with an editable vector map of a road grid on two layers, saved.
  TMapaVectorial* Mapa_Con_Carreteras(TMapa& mapa, const std::string& nombre) {
    DString error;
    TMapaVectorial* v = Crea_Mapa_Vectorial(mapa, nombre.c_str(), error, nullptr, nullptr);
    EXPECT_NE(v, nullptr) << error.Texto();
    // EXPECT_NE does not stop the function, and ASSERT cannot be used in one that returns a value.
    // Null is therefore passed on, and callers must assert on it.
    if (!v) return nullptr;
    const uint32_t rojo = 0xFF;
    // Layer 1 already comes with the new map. This adds layer 2, whose scale limit of 50 lies
    // between the middles of the two levels in Dos_Niveles, 10 and 510.
    v->Polilineas.Capas.Anyade_Capa(2, true, 50, &rojo, &rojo, 1.0);
    for (int i = 0; i < 12; ++i) {
      auto* p = new TPolilineaCoords(&v->Polilineas);
      p->Tipo_Polilinea = POLIL_PK;
      // Odd roads go to layer 2 and even ones to layer 1, six on each.
      p->Num_Capa = i % 2 ? 2 : 1;
      p->Fichero.Cadena.Formatea("road %d", i);
      const double c = 8 + 0.01 * i;
      // Points are longitude, then latitude. Roads 0 to 5 run west to east at latitudes 47.00 to
      // 47.10, 0.02 apart; roads 6 to 11 run south to north at longitudes 8.06 to 8.11, so the two
      // groups cross.
      if (i < 6) {
        p->Anyade_Punto(TPuntoCoord(8, 47 + 0.01 * i * 2));
        p->Anyade_Punto(TPuntoCoord(8.12, 47 + 0.01 * i * 2));
      } else {
        p->Anyade_Punto(TPuntoCoord(c, 47));
        p->Anyade_Punto(TPuntoCoord(c, 47.12));
      }
      v->Polilineas.Anyade_Polilinea(p);
    }
    // The extent is recomputed once all roads are in and before the save, so that it covers them.
    v->Recalcula_Extremos(nullptr);
    EXPECT_TRUE(v->Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
    // A map marked as modified makes the compactor ask about saving first. Both marks are cleared
    // so that only a test that sets one again meets the question.
    v->Pon_Flag(FLAG_ELEM_MODIFICADO, false);
    v->Polilineas.Pon_Flag(FLAG_ELEM_MODIFICADO, false);
    return v;
  }
  // The two scale ranges meet at 20 and together cover 0 to 1000 without a gap.
  static TParamsCreateVect Dos_Niveles() {
    TParamsCreateVect plan;
    plan.Capas.push_back({0, 20, 4, 4});
    plan.Capas.push_back({20, 1000, 1, 1});
    return plan;
  }
  test::Temp_Dir dir;
  TConfig* anterior_ = nullptr;
  std::unique_ptr<TConfig> cfg_;
};

TEST_F(CreaMapaVectorial, NewVectorMapHasOneLayerAndIsSaved) {
  TMapa mapa(nullptr);
  DString error;
  const std::string n = dir.File("nuevo.mpv");
  TMapaVectorial* v = Crea_Mapa_Vectorial(mapa, n.c_str(), error, nullptr, nullptr);
  ASSERT_NE(v, nullptr) << error.Texto();
  EXPECT_EQ(mapa.Mapa_Vectorial, v);
  EXPECT_STREQ(mapa.Fichero.Texto(), n.c_str());
  EXPECT_STREQ(mapa.Fichero_Vectorial.Texto(), n.c_str());
  ASSERT_EQ(v->Polilineas.Capas.Num_Capas(), 1);
  const TCapaPolilineas& c = v->Polilineas.Capas.Capa(0);
  EXPECT_EQ(c.Id, 1);
  EXPECT_STREQ(c.Nombre_Capa.Texto(), "0");
  EXPECT_EQ(c.Atributos.Color_Linea, 0u);
  EXPECT_EQ(c.Atributos.Color_Relleno, 0xFFFFFFu);
  EXPECT_NEAR(v->Escala(), 100, 1e-9);
  EXPECT_EQ(v->Datum, test::Indice("WGS 84"));
  EXPECT_TRUE(std::filesystem::exists(n));
  EXPECT_FALSE(mapa.Tiene_Flag(FLAG_ELEM_NUEVO));
  // The map is its vector data alone: editable; with a picture it is not.
  EXPECT_TRUE(mapa.Vectorial_Editable());
  // Only the name is set and no such picture is created, so the answer changes on the name alone.
  mapa.Fichero_Imagen.Asigna("picture.jpg");
  EXPECT_FALSE(mapa.Vectorial_Editable());

  // The file reads again with its layer and scale.
  TMapaVectorial w(nullptr);
  ASSERT_TRUE(w.Abre(n.c_str(), error, nullptr)) << error.Texto();
  ASSERT_NE(w.Polilineas.Capas.Busca_Capa(1), nullptr);
  EXPECT_NEAR(w.Escala(), 100, 1e-6);
}

TEST_F(CreaMapaVectorial, LevelsFollowCategoriesAndLayers) {
  TMapaVectorialFast rapido(nullptr);
  // The middle of each range decides whether a line is shown in that level: 10, 200 and 2000 here.
  // A limit of 150 thus keeps only the first level, and one of 1500 the first two.
  const std::vector<TParamsCreateVectCapa> niveles = {{0, 20, 1, 1}, {100, 300, 1, 1}, {1000, 3000, 1, 1}};
  TCapasPolilineas categorias(nullptr), capas(nullptr);
  // Category 2 hides above 150 m/px; layer 5 above 1500 m/px.
  categorias.Anyade_Capa(2, true, 150, nullptr, nullptr, 1.0);
  capas.Anyade_Capa(5, true, 1500, nullptr, nullptr, 1.0);
  TCapaPolilineas* oculta = capas.Anyade_Capa(6, true, 0, nullptr, nullptr, 1.0);
  oculta->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  TPolilineaCoords p(nullptr);
  p.Anyade_Punto(TPuntoCoord(8, 47));
  p.Anyade_Punto(TPuntoCoord(8.1, 47));
  struct Caso {
    int categoria, capa, primero, ultimo, niveles;
  } casos[] = {
      {12, 0, -1, -1, 3},   // outside 0..9: every level, whatever the table says
      {255, 0, -1, -1, 3},  // no category
      {2, 0, -1, -1, 1},    // level 1's middle scale (200) hides it
      {3, 0, -1, -1, 3},    // no display entry: shown
      {3, 5, -1, -1, 2},    // the layer hides at level 2 (2000)
      {3, 6, -1, -1, 0},    // a hidden layer
      {12, 0, 1, -1, 2},    // from level 1
      {12, 0, 0, 0, 1},     // level 0 only
  };
  for (const Caso& c : casos) {
    p.Subtipo = uint8_t(c.categoria);
    p.Num_Capa = c.capa;
    // The layer number changes from case to case, so the pointer is cleared with it and no case
    // can work with the layer of the one before.
    p.Capa = nullptr;
    EXPECT_EQ(Escribe_Niveles_Polilinea(rapido, niveles, categorias, capas, p, 0, c.primero, c.ultimo, -1, -1),
              c.niveles)
        << c.categoria << " " << c.capa << " " << c.primero;
  }
}

TEST_F(CreaMapaVectorial, CompactsIntoTheLevelsOfThePlan) {
  TMapa mapa(nullptr);
  TMapaVectorial* v = Mapa_Con_Carreteras(mapa, dir.File("roads.mpv"));
  ASSERT_NE(v, nullptr);
  DString error;
  TParamsCreateVect plan = Dos_Niveles();
  const std::string f = dir.File("roads.mpvf");
  TMonitorProc monitor;
  ASSERT_TRUE(Compacta_Mapa_Vectorial(mapa, f.c_str(), error, plan, &monitor)) << error.Texto();
  EXPECT_TRUE(std::filesystem::exists(f));
  EXPECT_FALSE(std::filesystem::exists(f + ".$tmp"));
  // The chart now names the compacted file, yet v must still point to the live editable map, which
  // the next checks read.
  EXPECT_STREQ(mapa.Fichero.Texto(), f.c_str());
  // The editable map is intact.
  EXPECT_EQ(v->Polilineas.Num_Polilineas(), 12);
  EXPECT_EQ(v->Polilineas.Polilinea(11).Num_Puntos(), 2);
  TMapaVectorialFast leido(nullptr);
  ASSERT_TRUE(leido.Lee_Fichero(f.c_str(), error, false)) << error.Texto();
  EXPECT_EQ(leido.Niveles.size(), 2u);
  ASSERT_NE(leido.Capas->Busca_Capa(2), nullptr);

  // A map whose vector data is fast already writes nothing.
  TMapa rapido(nullptr);
  ASSERT_TRUE(rapido.Abre(f.c_str(), error, nullptr)) << error.Texto();
  const std::string otro = dir.File("again.mpvf");
  // Emptied so that the text compared below can only come from this call.
  error.Vacia();
  EXPECT_FALSE(Compacta_Mapa_Vectorial(rapido, otro.c_str(), error, plan, nullptr));
  EXPECT_STREQ(error.Texto(), "Map is allready compacted!");
  EXPECT_FALSE(std::filesystem::exists(otro));
  // Nor does a map without vector data, without a text.
  TMapa vacio(nullptr);
  error.Vacia();
  EXPECT_FALSE(Compacta_Mapa_Vectorial(vacio, otro.c_str(), error, plan, nullptr));
  EXPECT_TRUE(error.Es_Vacia());
}

// Cancels after n polylines.
class MonitorCorta : public TMonitorProc {
 public:
  explicit MonitorCorta(int n) : n_(n) {}
  // The count drops on each call and the cancel comes on the nth: with 5, the fifth call brings n_
  // to 0. Later calls find it below zero and cancel again.
  void Avanza(int32_t k) override {
    TMonitorProc::Avanza(k);
    if (--n_ <= 0) Cancela();
  }

 private:
  int n_;
};

TEST_F(CreaMapaVectorial, CancelLeavesNoFileAndTheEditableMapWhole) {
  TMapa mapa(nullptr);
  TMapaVectorial* v = Mapa_Con_Carreteras(mapa, dir.File("roads.mpv"));
  ASSERT_NE(v, nullptr);
  DString error;
  TParamsCreateVect plan = Dos_Niveles();
  const std::string f = dir.File("cut.mpvf");
  // Five is well short of the twelve roads, so the cancel falls while lines are still being
  // written.
  MonitorCorta monitor(5);
  EXPECT_FALSE(Compacta_Mapa_Vectorial(mapa, f.c_str(), error, plan, &monitor));
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_FALSE(std::filesystem::exists(f + ".$tmp"));
  EXPECT_EQ(mapa.Mapa_Vectorial, v);
  EXPECT_STRNE(mapa.Fichero.Texto(), f.c_str());
  ASSERT_EQ(v->Polilineas.Num_Polilineas(), 12);
  // Counting points as well as lines shows that no road was emptied by the part of the work
  // already done.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(v->Polilineas.Polilinea(i).Num_Puntos(), 2) << i;
  // It compacts afterwards.
  TMonitorProc otro;
  // A fresh monitor is needed because the first one has been cancelled. The same file name is
  // used, so nothing left by the cut run may stand in the way.
  EXPECT_TRUE(Compacta_Mapa_Vectorial(mapa, f.c_str(), error, plan, &otro)) << error.Texto();
}

// Answers every question with Cancel and counts it through the pointer given at registration,
// which must point to an int.
int Cancela_Pregunta(void* preguntas, const char*, const char*, unsigned) {
  ++*static_cast<int*>(preguntas);
  return plat::IDCANCEL;
}

TEST_F(CreaMapaVectorial, ModifiedMapIsOfferedForSavingFirst) {
  TMapa mapa(nullptr);
  TMapaVectorial* v = Mapa_Con_Carreteras(mapa, dir.File("roads.mpv"));
  ASSERT_NE(v, nullptr);
  // Sets again the mark that Mapa_Con_Carreteras cleared, which is what brings up the question.
  v->Marca_Modificado();
  int preguntas = 0;
  TElementoIO::Global().Pon_Callback(Cancela_Pregunta, &preguntas);
  DString error;
  TParamsCreateVect plan = Dos_Niveles();
  const std::string f = dir.File("mod.mpvf");
  EXPECT_FALSE(Compacta_Mapa_Vectorial(mapa, f.c_str(), error, plan, nullptr));
  EXPECT_EQ(preguntas, 1);
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_FALSE(std::filesystem::exists(f + ".$tmp"));
}

TEST_F(CreaMapaVectorial, ChartSavesItsVectorMapAsMpvfByCompacting) {
  Instala_Compactacion_Vectorial();
  TMapa mapa(nullptr);
  ASSERT_NE(Mapa_Con_Carreteras(mapa, dir.File("roads.mpv")), nullptr);
  DString error;
  const std::string f = dir.File("saved.mpvf");
  ASSERT_TRUE(mapa.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  TMapa leido(nullptr);
  ASSERT_TRUE(leido.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_NE(dynamic_cast<TMapaVectorialFast*>(leido.Mapa_Vectorial), nullptr);
  // The compactor is a global hook that TearDown does not touch, so the test takes it out itself.
  Pon_Compactador_Vectorial(nullptr);
}

TEST_F(CreaMapaVectorial, ContoursOfASmallDemGoIntoAVectorMapThatReopens) {
  // A cone 400 m high over 2 km in UTM 31 N: contours every 100 m.
  Tdem dem(nullptr, nullptr);
  TProyeccion utm;
  utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
  utm.Asigna_Zona(TZonaUTM(31, 'T'));
  ASSERT_TRUE(dem.Crea_Vacia(utm, 430000, 4600000, 432000, 4602000, 50, 50));
  for (int f = 0; f < dem.Num_Filas; ++f)
    for (int c = 0; c < dem.Num_Columnas; ++c) {
      const double d = std::hypot(c - dem.Num_Columnas / 2.0, f - dem.Num_Filas / 2.0) * 50;
      // Heights fall from 450 at the centre to 50 at 1000 m, the middle of each side, and are held
      // at 0 beyond 1125 m, towards the corners. The contours for 100, 200, 300 and 400 lie at
      // radii of 875, 625, 375 and 125 m, all inside the grid.
      dem.Asigna_Altura(c, f, std::max(0.0, 450 - d / 2.5));
    }
  TMapa mapa(nullptr);
  DString error;
  const std::string n = dir.File("contours.mpv");
  TMapaVectorial* v = Crea_Mapa_Vectorial(mapa, n.c_str(), error, nullptr, nullptr);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(dem.Genera_Curvas_Nivel(v->Polilineas, 100, error, nullptr), 1) << error.Texto();
  v->Recalcula_Extremos(nullptr);
  ASSERT_TRUE(v->Gravate_Como(n.c_str(), error, nullptr)) << error.Texto();
  TMapa leido(nullptr);
  ASSERT_TRUE(leido.Abre(n.c_str(), error, nullptr)) << error.Texto();
  auto* w = dynamic_cast<TMapaVectorial*>(leido.Mapa_Vectorial);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Carga_Datos(n.c_str(), leido.Proyeccion_Mapa, 0, error, nullptr)) << error.Texto();
  // One line for each of the four heights is the least possible; a contour may also come in
  // several pieces.
  ASSERT_GE(w->Polilineas.Num_Polilineas(), 4);
  for (int i = 0; i < w->Polilineas.Num_Polilineas(); ++i)
    EXPECT_EQ(w->Polilineas.Polilinea(i).Num_Capa, CAPA_CURVAS_NIVEL) << i;

  // A landscape takes the lines of the same file.
  Ttin tin;
  EXPECT_TRUE(tin.Lee_Lineas_Vectorial(nullptr, n.c_str()));
  // Compared with the reopened map instead of a fixed number, since the number of pieces depends
  // on how the contours were traced.
  EXPECT_EQ(tin.Lineas.Num_Polilineas(), w->Polilineas.Num_Polilineas());
  EXPECT_TRUE(tin.Lineas_Modificadas);
  EXPECT_FALSE(tin.Lee_Lineas_Vectorial(nullptr, dir.File("missing.mpv").c_str()));
}

}  // namespace
