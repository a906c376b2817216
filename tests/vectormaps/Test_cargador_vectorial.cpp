// Vector maps read, edited and written through a map plug-in: the test
// plug-in built beside the tests serves ".tvec" files of text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Avisos.h"
#include "Charts.h"
#include "Capas_polilineas.h"
#include "Cargador_vectorial.h"
#include "Cjto_polilineas.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Mapa_vectorial.h"
#include "Mapas_dll.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Proy_utm.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Tramos_track.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

class CargadorVectorial : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::Carga_Datums();
    carpeta_ = new test::Temp_Dir;
    fs::copy_file(fs::path(TEST_PLUGINS_DIR) / "VetraPlugIn_Raster.so", carpeta_->File("VetraPlugIn_Raster.so"));
    const std::string anterior = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_->Path());
    DString error;
    Lista_Mapas_PlugIn().Carga_PlugIns(error);
    plat::Set_Program_Folder(anterior);
  }
  static void TearDownTestSuite() {
    Lista_Mapas_PlugIn().Vacia();
    delete carpeta_;
  }
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    Pon_Indice_Datum_Configurado(test::Indice("WGS 84"));
    geograficas_.Asigna_Tipo(1);
  }
  void TearDown() override { config = anterior_; }
  std::string Escribe(const std::string& nombre, const std::string& bytes) {
    test::Write_File(dir.File(nombre), bytes);
    return dir.File(nombre);
  }
  static test::Temp_Dir* carpeta_;
  test::Temp_Dir dir;
  TConfig* anterior_ = nullptr;
  std::unique_ptr<TConfig> cfg_;
  TProyeccion geograficas_;
};
test::Temp_Dir* CargadorVectorial::carpeta_ = nullptr;

TEST_F(CargadorVectorial, ReadsLayersLevelsPolylinesAndPoints) {
  ASSERT_EQ(Lista_Mapas_PlugIn().Num_PlugIns(), 1);
  struct Caso {
    const char* contenido;
    int capas, niveles;
    const char* nombre_capa;
    int id_capa;
  } casos[] = {
      // No layer: one layer "0" with id 1, which every polyline takes.
      {"P 5 0 1 0 0 0 road\nV 2 41 0\nV 2.1 41.1 0\n", 1, 0, "0", 1},
      // An empty name and id 7: "Layer7".
      {"L 7 1 0 ~ 0 0.5 20 1\nP 5 129 1 0 0 0 lake\nV 2 41 0\nV 2.1 41 0\nV 2.1 41.1 0\n", 1, 0, "Layer7", 7},
      // Level 3 is the level with id 2; the layer set stays empty.
      {"L 4 1 0 roads 3 0 0 1\nP 5 3 1 0 0 0 -\nV 2 41 0\n", 1, 1, "0", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.contenido);
    const std::string f = Escribe("a.tvec", c.contenido);
    TCjtoPolilineasCoords cjto(nullptr);
    TPlugInVectorMapLoader cargador;
    DString error;
    ASSERT_TRUE(cargador.Lee(f.c_str(), geograficas_, -1, error, nullptr, cjto, nullptr)) << error.Texto();
    EXPECT_FALSE(cargador.Abierto());
    EXPECT_FALSE(cargador.Graba_Ediciones());
    ASSERT_EQ(cjto.Capas.Num_Capas(), c.capas);
    EXPECT_EQ(cjto.Capas_Categoria.Num_Capas(), c.niveles);
    EXPECT_STREQ(cjto.Capas.Capa(0).Nombre_Capa.Texto(), c.nombre_capa);
    EXPECT_EQ(cjto.Capas.Capa(0).Id, c.id_capa);
    if (c.niveles) EXPECT_EQ(cjto.Capas_Categoria.Capa(0).Id, 2);
    ASSERT_EQ(cjto.Num_Polilineas(), 1);
    EXPECT_EQ(cjto.Polilinea(0).Num_Capa, c.id_capa);
    EXPECT_DOUBLE_EQ(cjto.Polilinea(0).Punto(0).Longitud, 2.0);
    EXPECT_DOUBLE_EQ(cjto.Polilinea(0).Punto(0).Latitud, 41.0);
  }
  // The layer's zoom limits are floats; type 0x81 counts its low 7 bits only.
  const std::string f = Escribe("b.tvec", "L 7 1 0 ~ 0 0.5 20 1\nF 12 30 2\nP 5 129 1 0 0 0 lake\nV 2 41 0\n");
  TCjtoPolilineasCoords cjto(nullptr);
  TPlugInVectorMapLoader cargador;
  DString error;
  ASSERT_TRUE(cargador.Lee(f.c_str(), geograficas_, -1, error, nullptr, cjto, nullptr)) << error.Texto();
  EXPECT_DOUBLE_EQ(cjto.Capas.Capa(0).Zoom_Inferior, 0.5);
  EXPECT_DOUBLE_EQ(cjto.Capas.Capa(0).Zoom_Superior, 20.0);
  EXPECT_EQ(cjto.Polilinea(0).Tipo_Polilinea, POLIL_AREA);
  ASSERT_TRUE(cjto.Polilinea(0).Fuente);
  EXPECT_STREQ(cjto.Polilinea(0).Fuente->Nombre.Texto(), "Arial");
  EXPECT_EQ(cjto.Polilinea(0).Fuente->Tamano, 12);
  EXPECT_EQ(cjto.Polilinea(0).Fuente->Angulo, 30);
  EXPECT_EQ(cjto.Polilinea(0).Fuente->Extra, 2);
  EXPECT_STREQ(cjto.Polilinea(0).Fichero.Texto(), "lake");
  // Type codes both ways.
  EXPECT_EQ(cargador_vectorial::Tipo_De_Codigo(0x81), POLIL_AREA);
  EXPECT_EQ(cargador_vectorial::Tipo_De_Codigo(2), POLIL_POLIGTRANGS);
  EXPECT_EQ(cargador_vectorial::Tipo_De_Codigo(0x83), POLIL_PUNTO);
  EXPECT_EQ(cargador_vectorial::Tipo_De_Codigo(7), POLIL_DIBUJO_7);
  EXPECT_EQ(cargador_vectorial::Tipo_De_Codigo(4), POLIL_PK);
  EXPECT_EQ(cargador_vectorial::Codigo_De_Tipo(POLIL_AREA), 1);
  EXPECT_EQ(cargador_vectorial::Codigo_De_Tipo(POLIL_DIBUJO_7), 1);
  EXPECT_EQ(cargador_vectorial::Codigo_De_Tipo(POLIL_PUNTO), 3);
  EXPECT_EQ(cargador_vectorial::Codigo_De_Tipo(POLIL_PK), 0);
}

// A plug-in that flags each polyline's last point gets the polyline finished
// there: with a consumer installed on the set, the polyline goes to it at once
// (before the layer line that follows) and the set keeps none. A plug-in that
// calls the older point callback gets its polylines finished when the next one
// starts or the read ends.
TEST_F(CargadorVectorial, LastPointFinishesThePolylineAndFeedsTheConsumer) {
  const std::string contenido =
      "L 1 1 0 roads\nP 1 0 1 0 0 0 a\nV 2 41 0\nV 2.1 41.1 0\n"
      "L 2 1 0 rivers\nP 2 0 1 0 0 0 b\nV 2.2 41 0\nV 2.4 41.3 0\nV 2.3 41.2 0\n";
  struct Caso {
    const char* fichero;
    bool consumidor;
    int capas_al_entregar[2];  // layers the set held when each polyline was handed over
  } casos[] = {
      {"flag.tvec", false, {0, 0}},
      {"flag.tvec", true, {1, 2}},
      {"oldpoints.tvec", false, {0, 0}},
      {"oldpoints.tvec", true, {2, 2}},
  };
  const int puntos[2] = {2, 3};
  const float limites[2][4] = {{2.0f, 41.0f, 2.1f, 41.1f}, {2.2f, 41.0f, 2.4f, 41.3f}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.fichero) + (c.consumidor ? " with a consumer" : ""));
    const std::string f = Escribe(c.fichero, contenido);
    TCjtoPolilineasCoords cjto(nullptr);
    std::vector<std::unique_ptr<TPolilineaCoords>> recibidas;
    std::vector<int> capas;
    if (c.consumidor) {
      cjto.Pon_Consumidor([&](TPolilineaCoords* p) {
        recibidas.emplace_back(p);
        capas.push_back(cjto.Capas.Num_Capas());
      });
    }
    TPlugInVectorMapLoader cargador;
    DString error;
    ASSERT_TRUE(cargador.Lee(f.c_str(), geograficas_, -1, error, nullptr, cjto, nullptr)) << error.Texto();
    EXPECT_EQ(cjto.Capas.Num_Capas(), 2);
    std::vector<TPolilineaCoords*> leidas;
    if (c.consumidor) {
      EXPECT_EQ(cjto.Num_Polilineas(), 0);
      ASSERT_EQ(recibidas.size(), 2u);
      EXPECT_EQ(capas, std::vector<int>(c.capas_al_entregar, c.capas_al_entregar + 2));
      for (auto& p : recibidas) {
        EXPECT_EQ(p->Padre(), nullptr);
        leidas.push_back(p.get());
      }
    } else {
      EXPECT_TRUE(recibidas.empty());
      ASSERT_EQ(cjto.Num_Polilineas(), 2);
      for (int i = 0; i < 2; ++i) leidas.push_back(&cjto.Polilinea(i));
    }
    // Finished: their bounds are computed.
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(leidas[size_t(i)]->Num_Puntos(), puntos[i]);
      EXPECT_EQ(leidas[size_t(i)]->Num_Capa, i + 1);
      const TRectCoordf& r = leidas[size_t(i)]->Limites;
      EXPECT_FLOAT_EQ(r.Min_X, limites[i][0]);
      EXPECT_FLOAT_EQ(r.Min_Y, limites[i][1]);
      EXPECT_FLOAT_EQ(r.Max_X, limites[i][2]);
      EXPECT_FLOAT_EQ(r.Max_Y, limites[i][3]);
    }
  }
}

TEST_F(CargadorVectorial, RefusesWhatItCannotDo) {
  TPlugInVectorMapLoader cargador;
  TPolilineaCoords p(nullptr);
  DString error;
  EXPECT_FALSE(cargador.Graba_Polilinea(p, error));
  EXPECT_STREQ(error.Texto(), "PlugInVectors is not oppened!");
  EXPECT_FALSE(cargador.Borra_Polilinea(p, error));
  EXPECT_STREQ(error.Texto(), "PlugInVectors is not oppened!");
  EXPECT_TRUE(cargador.Cierra(error));
  TCjtoPolilineasCoords cjto(nullptr);
  EXPECT_FALSE(cargador.Lee(dir.File("x.qqq").c_str(), geograficas_, -1, error, nullptr, cjto, nullptr));
  EXPECT_STREQ(error.Texto(), "There is No plugIn for this...");
  // A point for a polyline index that does not exist is refused.
  const std::string f = Escribe("keep.tvec", "P 5 0 1 0 0 0 -\nV 1 1 0\nB 7 1 1 0\n");
  ASSERT_TRUE(cargador.Lee(f.c_str(), geograficas_, -1, error, nullptr, cjto, nullptr)) << error.Texto();
  EXPECT_TRUE(cargador.Graba_Ediciones());
  EXPECT_FALSE(cargador.Lee(f.c_str(), geograficas_, -1, error, nullptr, cjto, nullptr));
  EXPECT_STREQ(error.Texto(), "PlugInVectors: Already oppened!");
  EXPECT_TRUE(cargador.Cierra(error));
}

// A map whose plug-in keeps the file open: edits go to the plug-in one by
// one, and saving it whole under its own name is refused.
TEST_F(CargadorVectorial, MapWritesEditsThroughTheLoader) {
  const std::string f = Escribe("keep.tvec", "L 3 1 0 roads\nP 3 0 1 0 0 42 road\nV 2 41 0\nV 2.5 41.5 0\n");
  // A chart gets an editable vector map for a type that a plug-in claims.
  ASSERT_TRUE(dynamic_cast<TMapaVectorial*>(
      std::unique_ptr<TMapaVectorialInterfaz>(Crea_Mapa_Vectorial_Editable(f.c_str(), nullptr)).get()));
  TMapaVectorial m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre_Vectorial(f.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
  ASSERT_TRUE(m.Carga_Datos(f.c_str(), geograficas_, -1, error, nullptr)) << error.Texto();
  ASSERT_TRUE(m.Cargador);
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 1);
  EXPECT_EQ(m.Cargador->Id_Registro(&m.Polilineas.Polilinea(0)), 42);

  // A new polyline is written at once and takes the plug-in's record id.
  auto* nueva = new TPolilineaCoords(nullptr);
  nueva->Num_Capa = 3;
  nueva->Anyade_Punto(TPuntoCoord(3, 42, 100));
  nueva->Anyade_Punto(TPuntoCoord(3.5, 42.5, 100));
  ASSERT_EQ(m.Anyade_Elemento(nueva, 0), 1);
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 2);
  TPolilineaCoords* escrita = &m.Polilineas.Polilinea(1);
  EXPECT_EQ(m.Cargador->Id_Registro(escrita), 500);
  EXPECT_TRUE(m.Rectangulo.Contiene(TPuntoCoord(3.4, 42.4)));

  // Deleting goes to the plug-in by record id and leaves the map.
  m.Polilineas.Borra_Polilinea(0);
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 1);
  EXPECT_EQ(&m.Polilineas.Polilinea(0), escrita);

  EXPECT_FALSE(m.Gravate_Como(f.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error saving all on a random save map");
  m.Cargador.reset();  // closes the plug-in's file
  EXPECT_EQ(test::Read_File(f + ".edits"), "P 3 0 -1 -1 -1 500 -\nV 3 42 100 0\nV 3.5 42.5 100 0\nD 42\n");

  // Field 835: no network here.
  TValCampo v;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(835, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "0");
}

// A plug-in that does not keep its file: the map keeps what it read, and
// saving under the same name writes the whole map through the plug-in.
TEST_F(CargadorVectorial, WholeMapWrittenThroughThePlugIn) {
  const std::string f = Escribe("w.tvec", "L 3 1 0 roads 0 0.5 20 1\nP 3 1 1 255 65280 0 lake\nV 2 41 0\nV 2.5 41 0\n");
  TMapaVectorial m(nullptr);
  DString error;
  ASSERT_TRUE(m.Carga_Datos(f.c_str(), geograficas_, -1, error, nullptr)) << error.Texto();
  EXPECT_FALSE(m.Cargador);
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 1);
  // The loader's own whole-map write, in the projection it read with: a
  // loader that has read nothing has none.
  TPlugInVectorMapLoader cargador;
  const std::string g = dir.File("copy.tvec");
  EXPECT_FALSE(cargador.Graba_Todo(g.c_str(), error, nullptr, m.Polilineas));
  EXPECT_STREQ(error.Texto(), "A point lies outside the map's projection");
  TCjtoPolilineasCoords leido(nullptr);
  ASSERT_TRUE(cargador.Lee(f.c_str(), geograficas_, -1, error, nullptr, leido, nullptr)) << error.Texto();
  ASSERT_TRUE(cargador.Graba_Todo(g.c_str(), error, nullptr, m.Polilineas)) << error.Texto();
  EXPECT_FALSE(cargador.Abierto());
  EXPECT_EQ(test::Read_File(g), "L 3 1 0 0 roads\nP 3 1 1 255 65280 0 lake\nV 2 41 0 0\nV 2.5 41 0 0\nCLOSED\n");
  // A refused polyline stops the write with the plug-in's message.
  m.Polilineas.Polilinea(0).Num_Capa = 99;
  EXPECT_FALSE(cargador.Graba_Todo(g.c_str(), error, nullptr, m.Polilineas));
  EXPECT_STREQ(error.Texto(), "layer 99 refused");
  EXPECT_FALSE(cargador.Abierto());
}

// Tracks become one polyline per segment (the track is deleted); a section
// becomes one polyline of its span of points.
TEST_F(CargadorVectorial, TracksAndSectionsBecomePolylines) {
  TMapaVectorial m(nullptr);
  auto* track = new TVolGPS(nullptr);
  for (int i = 0; i < 5; ++i) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(2.0 + 0.001 * i, 41.0, 100.f + i);
    track->Inserta_Punto(p, -1, false);
  }
  track->Punto(3).Continua = 0;
  TVolGPS otro(nullptr);
  for (int i = 0; i < 5; ++i) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(3.0 + 0.001 * i, 42.0, 0);
    otro.Inserta_Punto(p, -1, false);
  }
  TTramoTrack tramo(&otro, TTramoTrack::kOtro);
  tramo.Indice_Inicio = 1;
  tramo.Indice_Fin = 3;
  ASSERT_EQ(m.Anyade_Elemento(track, 0), 1);  // deletes the track
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 2);
  EXPECT_EQ(m.Polilineas.Polilinea(0).Num_Puntos(), 3);
  EXPECT_EQ(m.Polilineas.Polilinea(1).Num_Puntos(), 2);
  EXPECT_DOUBLE_EQ(m.Polilineas.Polilinea(1).Punto(0).Longitud, 2.003);
  EXPECT_TRUE(m.Esta_Modificado());
  ASSERT_EQ(m.Anyade_Elemento(&tramo, 0), 1);
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 3);
  const TPolilineaCoords& p = m.Polilineas.Polilinea(2);
  ASSERT_EQ(p.Num_Puntos(), 3);
  EXPECT_DOUBLE_EQ(p.Punto(0).Longitud, 3.001);
  EXPECT_DOUBLE_EQ(p.Punto(2).Longitud, 3.003);
  EXPECT_EQ(otro.Num_Puntos(), 5);
}

// Edits the plug-in refuses are told by warning 15001 with its message; with
// a file that keeps single edits, marking the map modified reaches only its
// owner; layers are not written one by one.
TEST_F(CargadorVectorial, RefusedEditsWarnAndTheOwnerLearnsOfEdits) {
  const std::string f = Escribe("keep2.tvec", "L 3 1 0 roads\nP 3 0 1 0 0 42 road\nV 2 41 0\nV 2.5 41.5 0\n");
  TMapa carta(nullptr);
  TMapaVectorial m(&carta);
  DString error;
  ASSERT_TRUE(m.Abre_Vectorial(f.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
  ASSERT_TRUE(m.Carga_Datos(f.c_str(), geograficas_, -1, error, nullptr)) << error.Texto();
  ASSERT_TRUE(m.Cargador && m.Cargador->Graba_Ediciones());
  carta.Desmarca_Modificado();
  m.Desmarca_Modificado();

  std::vector<std::pair<int, std::string>> avisos;
  const TReceptorAvisos antes =
      Pon_Receptor_Avisos([&](int codigo, const char* texto, int) { avisos.emplace_back(codigo, texto); });
  auto* rechazada = new TPolilineaCoords(nullptr);
  rechazada->Num_Capa = 99;
  rechazada->Anyade_Punto(TPuntoCoord(3, 42, 0));
  EXPECT_EQ(m.Anyade_Elemento(rechazada, 0), 1);
  EXPECT_EQ(m.Graba_Hijo(&m.Polilineas.Polilinea(1)), 0);
  Pon_Receptor_Avisos(antes);
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[0].first, 15001);
  EXPECT_EQ(avisos[0].second, "Error saving polyline: layer 99 refused");
  EXPECT_EQ(m.Cargador->Id_Registro(&m.Polilineas.Polilinea(1)), 0) << "refused: no record id";

  // A layer is not written on its own; other children are not the plug-in's.
  EXPECT_EQ(m.Graba_Hijo(&m.Polilineas.Capas.Capa(0)), 0);
  EXPECT_EQ(m.Graba_Hijo(&carta), 0);
  EXPECT_EQ(m.Borra_Hijo(&m.Polilineas.Capas.Capa(0)), 0);

  // The edit is in the plug-in's file already: the owner is marked, the map
  // is not, and the zone grows by the polylines' rectangle.
  m.Polilineas.Polilinea(1).Calcula_Limites();
  m.Polilineas.Recalcula_Limites();
  m.Marca_Modificado();
  EXPECT_TRUE(carta.Esta_Modificado());
  EXPECT_FALSE(m.Esta_Modificado());
  EXPECT_TRUE(m.Rectangulo.Contiene(TPuntoCoord(3, 42)));

  // Without such a loader the child operations do nothing and the map itself
  // is marked.
  m.Cargador.reset();
  EXPECT_EQ(m.Graba_Hijo(&m.Polilineas.Polilinea(0)), 0);
  EXPECT_EQ(m.Borra_Hijo(&m.Polilineas.Polilinea(0)), 0);
  EXPECT_EQ(m.Polilineas.Num_Polilineas(), 2);
  m.Marca_Modificado();
  EXPECT_TRUE(m.Esta_Modificado());
}

// A plug-in that gives UTM 31 coordinates on European 1950: the map holds
// them on the configured WGS 84, and an edit goes back in the plug-in's
// projection and datum.
TEST_F(CargadorVectorial, ReadsAndWritesInThePlugInsProjectionAndDatum) {
  const int ed50 = test::Indice("European 1950");
  TProyeccion utm;
  utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
  utm.Asigna_Zona(TZonaUTM(31, 'T'));
  const std::string f =
      Escribe("keep_utm.tvec", "P 3 0 1 0 0 42 road\nV 430000 4600000 120\nV 431000 4601000 130\n");
  TMapaVectorial m(nullptr);
  DString error;
  ASSERT_TRUE(m.Carga_Datos(f.c_str(), utm, ed50, error, nullptr)) << error.Texto();
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 1);
  EXPECT_EQ(m.Datum, ed50);
  TPuntoCoord esperado;
  ASSERT_TRUE(utm.Proyeccion_a_Grados(vector3D(430000, 4600000, 0), esperado, ed50));
  // On the configured ellipsoid the same numbers lie tens of metres away.
  TPuntoCoord otro_elipsoide;
  ASSERT_TRUE(utm.Proyeccion_a_Grados(vector3D(430000, 4600000, 0), otro_elipsoide, Indice_Datum_Configurado()));
  EXPECT_GT(std::fabs(otro_elipsoide.Latitud - esperado.Latitud) * 111000, 20.0);
  const TPuntoCoord en_ed50 = esperado;
  esperado.Cambia_Datum(ed50, Indice_Datum_Configurado());
  const TPuntoCoord& leido = m.Polilineas.Polilinea(0).Punto(0);
  EXPECT_NEAR(leido.Longitud, esperado.Longitud, 1e-9);
  EXPECT_NEAR(leido.Latitud, esperado.Latitud, 1e-9);
  EXPECT_GT(std::fabs(leido.Latitud - en_ed50.Latitud) * 111000, 50.0) << "the datum was applied";
  EXPECT_FLOAT_EQ(leido.Altitud, 120.f);

  // Written back as an edit: the plug-in's own numbers again.
  ASSERT_EQ(m.Graba_Hijo(&m.Polilineas.Polilinea(0)), 1);
  m.Cargador.reset();
  const std::string ediciones = test::Read_File(f + ".edits");
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(ediciones.c_str(), "P %*d %*d %*s %*d %*d %*d %*s\nV %lf %lf %lf", &x, &y, &z), 3)
      << ediciones;
  EXPECT_NEAR(x, 430000, 1.0);
  EXPECT_NEAR(y, 4600000, 1.0);
  EXPECT_NEAR(z, 120, 1e-3);
}

// A route becomes polylines of the map and is deleted.
TEST_F(CargadorVectorial, RoutesBecomePolylines) {
  TMapaVectorial m(nullptr);
  auto* ruta = new TRuta(nullptr);
  ruta->Anyade_Baliza(TPuntoCoord(2.0, 41.0), "A");
  ruta->Anyade_Baliza(TPuntoCoord(2.1, 41.05), "B");
  ruta->Anyade_Baliza(TPuntoCoord(2.2, 41.0), "C");
  ASSERT_EQ(m.Anyade_Elemento(ruta, 0), 1);  // deletes the route
  ASSERT_GE(m.Polilineas.Num_Polilineas(), 1);
  const TPolilineaCoords& p = m.Polilineas.Polilinea(0);
  ASSERT_EQ(p.Num_Puntos(), 3);
  EXPECT_DOUBLE_EQ(p.Punto(1).Longitud, 2.1);
  EXPECT_DOUBLE_EQ(p.Punto(1).Latitud, 41.05);
  EXPECT_EQ(p.Padre(), &m.Polilineas);
  EXPECT_TRUE(m.Esta_Modificado());
  // Other elements are not taken.
  TBalizas lista(nullptr);
  EXPECT_EQ(m.Anyade_Elemento(&lista, 0), 0);
}

// A chart whose map file names a plug-in's vector file: the full load reads
// it through the plug-in in the chart's projection and datum.
TEST_F(CargadorVectorial, ChartLoadsAPlugInVectorMapNamedByItsMapFile) {
  Instala_Mapas_Vectoriales_Editables();
  Escribe("roads.tvec", "L 3 1 0 roads\nP 3 0 1 0 0 0 road\nV 430000 4600000 0\nV 431000 4601000 0\n");
  const std::string imp = Escribe("roads.imp",
                                  "Senderix MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\n"
                                  "Datum=European 1950\r\n</Header>\r\n<Map>\r\nVectorMap=roads.tvec\r\n</Map>\r\n");
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Abre(imp.c_str(), error, nullptr)) << error.Texto();
  bool falta = false;
  ASSERT_TRUE(mapa.Carga(0, error, falta, false, nullptr)) << error.Texto();
  auto* v = dynamic_cast<TMapaVectorial*>(mapa.Mapa_Vectorial);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Polilineas.Num_Polilineas(), 1);
  EXPECT_FALSE(v->Cargador) << "the test plug-in keeps no file open for this name";
  TPuntoCoord esperado;
  const int ed50 = test::Indice("European 1950");
  ASSERT_TRUE(mapa.Proyeccion_Mapa.Proyeccion_a_Grados(vector3D(431000, 4601000, 0), esperado, ed50));
  esperado.Cambia_Datum(ed50, Indice_Datum_Configurado());
  EXPECT_NEAR(v->Polilineas.Polilinea(0).Punto(1).Longitud, esperado.Longitud, 1e-9);
  EXPECT_NEAR(v->Polilineas.Polilinea(0).Punto(1).Latitud, esperado.Latitud, 1e-9);
  TPuntoCoord e[4];
  ASSERT_TRUE(mapa.Esquinas(e)) << "calibrated from the vector map's extent";
}

// Opened on its own, a plug-in's vector file is a map at once: read in
// degrees on the configured datum, calibrated from its extent, and the
// chart's later full load does not read it twice.
TEST_F(CargadorVectorial, ChartOpensAPlugInVectorFileOnItsOwn) {
  Instala_Mapas_Vectoriales_Editables();
  const std::string f = Escribe("grid.tvec", "L 3 1 0 roads\nP 3 0 1 255 -1 0 a\nV 2 41 0\nV 2.02 41 0\n"
                                             "P 3 0 1 255 -1 0 b\nV 2 41 0\nV 2 41.02 0\n");
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Abre(f.c_str(), error, nullptr)) << error.Texto();
  auto* v = dynamic_cast<TMapaVectorial*>(mapa.Mapa_Vectorial);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->Polilineas.Num_Polilineas(), 2);
  EXPECT_TRUE(mapa.Es_Nuevo()) << "saved under a name of the user's";
  TPuntoCoord e[4];
  ASSERT_TRUE(mapa.Esquinas(e));
  bool falta = false;
  ASSERT_TRUE(mapa.Carga(0, error, falta, false, nullptr)) << error.Texto();
  ASSERT_EQ(mapa.Mapa_Vectorial, v);
  EXPECT_EQ(v->Polilineas.Num_Polilineas(), 2);
  EXPECT_DOUBLE_EQ(v->Polilineas.Polilinea(0).Punto(1).Longitud, 2.02);
  EXPECT_DOUBLE_EQ(v->Polilineas.Polilinea(1).Punto(1).Latitud, 41.02);
}

}  // namespace
