/*
 * Checks how map plug-ins are found, loaded and listed, and how GPS tracks are read through them.
 * The fixture copies test libraries to a temporary program folder, loads them once into the global
 * list and registers the track reader, and the tests then share that list. Look-ups go from a
 * file's extension and a type to the index of a plug-in, and TVolGPS::Abre takes the same route to
 * points or to IGC text. The parsing of type lists is tested without any library. Since the list
 * and the dialog's hooks are global, whatever is installed is removed again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Datums_util.h"
#include "Dialogo_fichero.h"
#include "Mapas_dll.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Vol_gps.h"
#include "Vol_gps_plugin.h"

namespace {

namespace fs = std::filesystem;

// The test plug-ins (built beside the tests) in a program folder of their own,
// with files the loader must pass over.
class PlugIns : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The program folder is changed for the load alone and put back
  // straight after, so that other code in the same test program finds its own files.
  static void SetUpTestSuite() {
    test::Carga_Datums();
    carpeta_ = new test::Temp_Dir;
    for (const char* n : {"VetraPlugIn_Puntos.so", "VetraPlugIn_Texto.so", "VetraPlugIn_Sin_Lectura.so",
                          "VetraPlugIn_Antiguo.so"})
      fs::copy_file(fs::path(TEST_PLUGINS_DIR) / n, carpeta_->File(n));
    // A working library under a name without the usual prefix, and below it a text file with the
    // prefix but another extension. Neither may appear in the list or in the error text.
    fs::copy_file(fs::path(TEST_PLUGINS_DIR) / "VetraPlugIn_Puntos.so", carpeta_->File("Other_Puntos.so"));
    test::Write_File(carpeta_->File("VetraPlugIn_notes.txt"), "not a library");
    const std::string anterior = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_->Path());
    error_carga_ = new DString;
    Lista_Mapas_PlugIn().Carga_PlugIns(*error_carga_);
    plat::Set_Program_Folder(anterior);
    Registra_PlugIns_Track();
  }
  static void TearDownTestSuite() {
    // The list is emptied while the folder that holds the libraries still exists; the folder goes
    // last.
    Lista_Mapas_PlugIn().Vacia();
    delete error_carga_;
    delete carpeta_;
  }

  // A new folder for each test, for its data files. The two static members belong to the suite and
  // hold the libraries and the text that the load left.
  test::Temp_Dir dir_;
  static test::Temp_Dir* carpeta_;
  static DString* error_carga_;
};

test::Temp_Dir* PlugIns::carpeta_ = nullptr;
DString* PlugIns::error_carga_ = nullptr;

TEST_F(PlugIns, LoadedInNameOrderWithTheirTypesAndRejectsReported) {
  EXPECT_EQ(std::string(error_carga_->Texto()),
            "Error reading plugin: VetraPlugIn_Antiguo.so Error: This PlugIn is compatible with an older version "
            "of Senderix.\r\n");
  TListaMapasPlugIn& l = Lista_Mapas_PlugIn();
  // Four libraries qualify by name and one is rejected, so three remain, numbered by name: Puntos
  // 0, Sin_Lectura 1, Texto 2. The indices expected below depend on this order.
  ASSERT_EQ(l.Num_PlugIns(), 3);
  EXPECT_EQ(std::string(l.Lista_Nombres_PlugIns().Texto()),
            "VetraPlugIn_Puntos.so,\r\nVetraPlugIn_Sin_Lectura.so,\r\nVetraPlugIn_Texto.so,\r\n");
  EXPECT_EQ(l.Indice_PlugIn_Nombre("vetraplugin_texto.SO"), 2);
  EXPECT_EQ(l.Indice_PlugIn_Nombre("VetraPlugIn_Antiguo.so"), -1);
  EXPECT_EQ(l.Num_Hijos(), 1);

  VectorP<TElementoGPS> hijos(10, 10, false);
  l.Lista_Hijos(hijos);
  ASSERT_EQ(hijos.Num_Elems(), 3);
  auto& puntos = dynamic_cast<TFormatMapaPlugIn&>(hijos.Elem(0));
  // Exported with the leading underscore, found all the same.
  EXPECT_EQ(std::string(puntos.Version.Texto()), "Prueba 1.0");
  EXPECT_EQ(puntos.Version_Privada, 101);
  // This library exports the newer of the two track entry points. The one it lacks is kept as
  // null, and callers can test for that.
  EXPECT_NE(puntos.Entrada(FPI_READ_TRACK2), nullptr);
  EXPECT_EQ(puntos.Entrada(FPI_READ_TRACK), nullptr);
  // Seven fields: the last, incomplete triple is ignored.
  ASSERT_EQ(puntos.Tipos(TIPO_PLUGIN_TRACK).Num_Elems(), 1);
  EXPECT_EQ(std::string(puntos.Tipos(TIPO_PLUGIN_TRACK).Elem_Const(0).Descripcion.Texto()), "Test points");
  EXPECT_EQ(puntos.Tipos(TIPO_PLUGIN_WAYPOINTS).Num_Elems(), 1);
  EXPECT_EQ(puntos.Tipos(TIPO_PLUGIN_MAPA).Num_Elems(), 0);

  struct Caso {
    const char* fichero;
    int tipo;
    int indice;
  };
  // Case and folder do not matter, and the type counts as much as the extension: "x.igt" is found
  // as a track and not as waypoints. "pts" alone has no dot and so no extension. "x.nrd" gets
  // index 1 although that library cannot read it, which shows up later, on reading.
  const Caso casos[] = {
      {"/a/b.pts", TIPO_PLUGIN_TRACK, 0},  // also declared by a later plug-in: the first serves it
      {"B.PTS", TIPO_PLUGIN_TRACK, 0},      {"x.igt", TIPO_PLUGIN_TRACK, 2},
      {"x.nrd", TIPO_PLUGIN_TRACK, 1},      {"x.pts", TIPO_PLUGIN_WAYPOINTS, 0},
      {"x.igt", TIPO_PLUGIN_WAYPOINTS, -1}, {"x.gpx", TIPO_PLUGIN_TRACK, -1},
      {"pts", TIPO_PLUGIN_TRACK, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    EXPECT_EQ(l.Indice_Tipo(c.fichero, c.tipo), c.indice);
  }
}

TEST_F(PlugIns, FileDialogEntriesAndKindsComeFromTheLoadedPlugIns) {
  TVecDatosSubtipo s;
  // The filter already has an entry, so the new ones follow after a bar. An empty filter, as in fw
  // below, must not begin with one.
  DString filtro("Tracks (*.IGC)|*.IGC");
  Lista_Mapas_PlugIn().Filtro_Track(s, filtro);
  EXPECT_STREQ(filtro.Texto(),
               "Tracks (*.IGC)|*.IGC|Test points (*.pts)|*.pts|Unreadable (*.nrd)|*.nrd|Test IGC (*.igt)|*.igt|"
               "Also points (*.pts)|*.pts");
  ASSERT_EQ(s.Num_Elems(), 4);
  EXPECT_EQ(s.Elem(2).Id_Formato, 20000);
  EXPECT_STREQ(s.Elem(2).Extensiones.Elem(0).Texto(), "igt");
  TVecDatosSubtipo w;
  DString fw;
  Lista_Mapas_PlugIn().Filtro_Waypoints(w, fw);
  EXPECT_STREQ(fw.Texto(), "Test waypoints (*.pts)|*.pts");
  TVecDatosSubtipo r;
  DString fr;
  Lista_Mapas_PlugIn().Filtro_Raster(r, fr, true);
  EXPECT_EQ(r.Num_Elems(), 0);

  Instala_PlugIns_Dialogo();
  EXPECT_EQ(Tipo_Elemento_Extension("/x/flight.IGT"), 0);
  EXPECT_EQ(Tipo_Elemento_Extension("/x/flight.pts"), 3);  // waypoints are tested before tracks
  EXPECT_EQ(Tipo_Elemento_Extension("/x/flight.xyz"), -1);
  // Takes the dialog's hooks out again, since they would outlast this test.
  Pon_PlugIns_Dialogo(nullptr, nullptr);
}

TEST(PlugInTipos, TypeListTriples) {
  struct Caso {
    const char* texto;
    int tipo;
    int num;
    const char* descripcion;
    const char* extension;
    bool escritura;
  };
  // The text runs in triples of type, description and extension, and a triple that is not complete
  // is dropped, as in "1|A|a|2". Two bars together separate like one, so "1|Image||img" still
  // gives "img". 1001 is type 1 with writing, 2001 is type 1 without.
  const Caso casos[] = {
      {"1|Raster", TIPO_PLUGIN_RASTER, 0, "", "", false},
      {"1|A|a|2", TIPO_PLUGIN_RASTER, 1, "A", "a", false},
      {"1|Image||img", TIPO_PLUGIN_RASTER, 1, "Image", "img", false},
      {"1001|Tiled image|tim|2|Sheet map|shm", TIPO_PLUGIN_RASTER, 1, "Tiled image", "tim", true},
      {"1001|Tiled image|tim|2|Sheet map|shm", TIPO_PLUGIN_MAPA, 1, "Sheet map", "shm", false},
      {"1002|Sheet|shm", TIPO_PLUGIN_MAPA, 1, "Sheet", "shm", true},
      // Only a thousands digit of 1 marks a writable type.
      {"2001|Sheet|shm", TIPO_PLUGIN_RASTER, 1, "Sheet", "shm", false},
      {"4|Four|f4|5|Five|f5", TIPO_PLUGIN_RASTER, 0, "", "", false},
      {"|8|Lead|ld", TIPO_PLUGIN_TRACK, 0, "", "", false},  // "|8" is the first field
      {"8|Pista|trk\xE9", TIPO_PLUGIN_TRACK, 1, "Pista", "trk\xE9", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TFormatMapaPlugIn p;
    p.Lee_Tipos(c.texto);
    const Vector<TTipotFitxPlugIn>& t = p.Tipos(c.tipo);
    ASSERT_EQ(t.Num_Elems(), c.num);
    // With no types there is no element 0 to look at.
    if (c.num == 0) continue;
    EXPECT_EQ(t.Elem_Const(0).Tipo, c.tipo);
    EXPECT_EQ(std::string(t.Elem_Const(0).Descripcion.Texto()), c.descripcion);
    EXPECT_EQ(std::string(t.Elem_Const(0).Extension.Texto()), c.extension);
    EXPECT_EQ(t.Elem_Const(0).Escritura, c.escritura);
  }
}

TEST_F(PlugIns, TrackOpensPointByPoint) {
  const std::string f = dir_.File("vuelo.PTS");
  // The first line holds title, comment, take-off and a count. The others hold longitude,
  // latitude, GPS height, barometric height and the time in seconds since the Unix epoch. Of the
  // four records one is short and one has latitude 95, which leaves two points.
  test::Write_File(f,
                   "Morning|Calm air|Organy\xe0|4\n"
                   "2.25 41.5 1000.5 990 1110189600\n"
                   "SHORT 2.26 41.6 1001 991 1110189601\n"  // a record older than the program's: not read
                   "2.27 95.0 1002 992 1110189602\n"        // no such latitude
                   "-3.5 -41.25 -1000 -9999 1110189610.5\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(std::string(v.Titulo.Texto()), "Morning");
  EXPECT_EQ(std::string(v.Comentarios.Texto()), "Calm air");
  EXPECT_EQ(std::string(v.Despegue.Texto()), "Organy\xc3\xa0");  // Windows-1252 from an older plug-in
  EXPECT_TRUE(v.Es_Nuevo());
  EXPECT_EQ(std::string(v.Fichero.Texto()), f);
  ASSERT_EQ(v.Num_Puntos(), 2);
  const TPuntVol& a = v.Punto(0);
  EXPECT_DOUBLE_EQ(a.Coord.Longitud, 2.25);
  EXPECT_DOUBLE_EQ(a.Coord.Latitud, 41.5);
  EXPECT_FLOAT_EQ(a.Alt_GPS, 1000.5f);
  EXPECT_FLOAT_EQ(a.Alt_Baro, 990.f);
  EXPECT_EQ(a.Hora, TTempsUTC::TTempsUTC_Fecha(2005, 3, 7, 10, 0, 0));
  const TPuntVol& b = v.Punto(1);
  EXPECT_DOUBLE_EQ(b.Coord.Longitud, -3.5);
  EXPECT_DOUBLE_EQ(b.Coord.Latitud, -41.25);
  // Heights of -1000 and -9999 must both come out below -999, whatever exact value the reader
  // stores.
  EXPECT_LT(b.Alt_GPS, -999.f);
  EXPECT_LT(b.Alt_Baro, -999.f);
  EXPECT_EQ(b.Hora.Segundos(), 1110189610.5);
}

TEST_F(PlugIns, TrackOpensFromTheIgcTextAPlugInReturns) {
  const std::string igc =
      "AXXX001\r\n"
      "HFDTE070305\r\n"
      "B1000004130000N00215000EA0010000110\r\n"
      "B1000104130060N00215120EA0010500115\r\n";
  const std::string f = dir_.File("vuelo.igt");
  test::Write_File(f, igc);
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 2);
  // IGC coordinates are degrees followed by thousandths of a minute: 4130060N is 41 degrees and
  // 30.060 minutes, 41 + 30.060 / 60 = 41.501, and 00215120E is 2 + 15.120 / 60 = 2.252.
  EXPECT_NEAR(v.Punto(1).Coord.Latitud, 41.501, 1e-9);
  EXPECT_NEAR(v.Punto(1).Coord.Longitud, 2.252, 1e-9);
  EXPECT_FLOAT_EQ(v.Punto(1).Alt_Baro, 105.f);
  EXPECT_FLOAT_EQ(v.Punto(1).Alt_GPS, 115.f);
  EXPECT_EQ(v.Punto(1).Hora, TTempsUTC::TTempsUTC_Fecha(2005, 3, 7, 10, 0, 10));
  // The text is kept byte for byte, line ends included, beside the points worked out from it.
  EXPECT_EQ(std::string(v.IGC_Original.Texto()), igc);
  EXPECT_TRUE(v.Es_Nuevo());
}

TEST_F(PlugIns, TrackErrors) {
  test::Write_File(dir_.File("bad.pts"), "h|c|s|1\n2 41 0 0 0\nFAIL Bad record 2\n");
  test::Write_File(dir_.File("x.nrd"), "anything");
  struct Caso {
    std::string fichero;
    std::string error;
  };
  const Caso casos[] = {
      {dir_.File("x.gpx"), "There is No plugIn for this extension"},
      {dir_.File("x.nrd"), "VetraPlugIn_Read_Track not present"},
      {dir_.File("bad.pts"), "Bad record 2"},
      {dir_.File("missing.pts"), "cannot open"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    TVolGPS v(nullptr);
    DString error;
    // Lee_PlugIn is called directly to see the plug-in's own message. TVolGPS::Abre, used at the
    // end of this test, gives a message of its own for an extension that nobody serves. "bad.pts"
    // fails although its first record is good.
    EXPECT_FALSE(Lee_PlugIn(v, DString(c.fichero.c_str()), error, nullptr));
    EXPECT_EQ(std::string(error.Texto()), c.error);
  }
  // An extension no reader and no plug-in serves stays unknown to the track.
  TVolGPS v(nullptr);
  DString error;
  const std::string f = dir_.File("x.qqq");
  EXPECT_FALSE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Unknown file format opening track: " + f);
}

}  // namespace
