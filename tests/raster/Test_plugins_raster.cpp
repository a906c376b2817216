// Rasters, calibrations, elevation models, vector maps, drawings and
// waypoints through map plug-ins, against the test plug-ins built beside the
// tests (tests/raster/lib/VetraPlugIn_Raster.cpp).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Avisos.h"
#include "Balizas.h"
#include "Balizas_plugin.h"
#include "Charts.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Dibujo_vectorial.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Punt_grados.h"
#include "Servicios_coordenadas.h"
#include "Test_util.h"
#include "Visor_cache.h"
#include "Visor_plugin_rasters.h"

namespace {

namespace fs = std::filesystem;

// Positions of the libraries in the loaded list, which is ordered by file name. A new library
// whose name sorts before one of these would shift the numbers.
enum { RASTER = 0, SENCILLO = 1, SIN_ABRIR = 2 };

// The colour the test plug-in gives the pixel (x, y) of its pictures.
TColorIG Color_Prueba(int x, int y) {
  // Each channel keeps the low 8 bits, so the pixel (300, 2) is (44, 2, 46). Neighbouring pixels
  // differ, and a zone read one pixel off or at the wrong scale shows at once.
  return TColorIG::TColorIG_RGB(uint8_t(x & 255), uint8_t(y & 255), uint8_t((x + y) & 255));
}

// Loads three test libraries once for the suite and gives each test its own data folder. The
// libraries export functions of their own, reached through Llama, that count calls, closes and
// overlapping reads; the tests use them to prove what the program asked for and what it did not.
class PlugInsRaster : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::Carga_Datums();
    carpeta_ = new test::Temp_Dir;
    for (const char* n : {"VetraPlugIn_Raster.so", "VetraPlugIn_Sencillo.so", "VetraPlugIn_Sin_Abrir.so"})
      fs::copy_file(fs::path(TEST_PLUGINS_DIR) / n, carpeta_->File(n));
    const std::string anterior = plat::Program_Folder();
    // The loader looks in the program folder, so this points at the copies just for the load and
    // is then restored.
    plat::Set_Program_Folder(carpeta_->Path());
    error_carga_ = new DString;
    Lista_Mapas_PlugIn().Carga_PlugIns(*error_carga_);
    plat::Set_Program_Folder(anterior);
  }
  static void TearDownTestSuite() {
    Lista_Mapas_PlugIn().Vacia();
    delete error_carga_;
    delete carpeta_;
  }
  // Sets the counters of the first library back to zero before each test. Those of the others are
  // not touched, so a test that counts calls there compares with an earlier reading.
  void SetUp() override { Llama<void (*)()>(RASTER, "Prueba_Reinicia")(); }

  // An entry point of the tests' own in a loaded plug-in.
  template <class F>
  static F Llama(int indice, const char* nombre) {
    // Finds the loaded plug-in by its index and looks the symbol up by name. F has to be the exact
    // signature of the function, because the cast is not checked, and the index and the name must
    // exist, since neither pointer is tested.
    VectorP<TElementoGPS> hijos(10, 10, false);
    Lista_Mapas_PlugIn().Lista_Hijos(hijos);
    auto* p = dynamic_cast<TFormatMapaPlugIn*>(&hijos.Elem(indice));
    return reinterpret_cast<F>(p->Funcion(nombre));
  }
  static int Llamadas(int indice = RASTER) { return Llama<int32_t (*)()>(indice, "Prueba_Llamadas")(); }
  static int Solapes() { return Llama<int32_t (*)()>(RASTER, "Prueba_Solapes")(); }

  // A test raster file: geometry, zone behaviour, options.
  std::string Raster(const std::string& nombre, const std::string& geometria, const std::string& modo,
                     const std::string& opciones = "") {
    const std::string f = dir_.File(nombre);
    // The test library reads this file as three parts: the line with width, height, bits and a
    // further number, the line that picks how zones are answered, and the option text that the
    // program will parse.
    test::Write_File(f, geometria + "\n" + modo + "\n" + opciones);
    return f;
  }

  // The files of the folder whose name begins "zona_".
  std::vector<std::string> Ficheros_Zona() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(dir_.Path()))
      if (e.path().filename().string().rfind("zona_", 0) == 0) r.push_back(e.path().filename().string());
    return r;
  }

  test::Temp_Dir dir_;
  static test::Temp_Dir* carpeta_;
  static DString* error_carga_;
};

test::Temp_Dir* PlugInsRaster::carpeta_ = nullptr;
DString* PlugInsRaster::error_carga_ = nullptr;

// ---------------------------------------------------------------------------
// Look-ups and filters

TEST_F(PlugInsRaster, WritableOnlyLookupsAndFilters) {
  EXPECT_STREQ(error_carga_->Texto(), "");
  TListaMapasPlugIn& l = Lista_Mapas_PlugIn();
  ASSERT_EQ(l.Num_PlugIns(), 3);
  // A plug-in of map and vector types only loads without raster entry points.
  EXPECT_EQ(l.Indice_Mapa("x.omp"), SIN_ABRIR);

  struct Caso {
    const char* fichero;
    bool solo_escritura;
    int indice;
  };
  // Asking for writing changes the answer for "wim": the first library reads it and the second
  // writes it. "thr" has a reader and no writer, so it drops to -1. "tmap" is declared as
  // something other than a raster, and "a" has no extension.
  const Caso casos[] = {
      {"a.trs", false, RASTER},    {"a.TRS", true, RASTER},
      // Read-only in the first plug-in, writable in a later one.
      {"a.wim", false, RASTER},    {"a.wim", true, SENCILLO},
      {"a.thr", false, RASTER},    {"a.thr", true, -1},
      {"a.tmap", false, -1},       {"a", false, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    EXPECT_EQ(l.Indice_Raster(c.fichero, c.solo_escritura), c.indice);
    EXPECT_EQ(l.Es_Raster(c.fichero, c.solo_escritura), c.indice >= 0);
  }

  TVecDatosSubtipo escritura, todos;
  DString filtro_escritura, filtro("All (*.*)|*.*");
  // Starts from an empty filter and wants writers only, which leaves two entries. The call for all
  // types below starts from an existing entry and lists "wim" twice, once for each library that
  // declares it.
  l.Filtro_Raster(escritura, filtro_escritura, true);
  EXPECT_STREQ(filtro_escritura.Texto(), "Test raster (*.trs)|*.trs|Writable W (*.wim)|*.wim");
  ASSERT_EQ(escritura.Num_Elems(), 2);
  EXPECT_EQ(escritura.Elem(1).Id_Formato, 20000);
  EXPECT_STREQ(escritura.Elem(1).Extensiones.Elem(0).Texto(), "wim");
  l.Filtro_Raster(todos, filtro, false);
  EXPECT_STREQ(filtro.Texto(),
               "All (*.*)|*.*|Test raster (*.trs)|*.trs|Read-only W (*.wim)|*.wim|Throwing raster (*.thr)|*.thr|"
               "Writable W (*.wim)|*.wim");
  EXPECT_EQ(todos.Num_Elems(), 4);
}

TEST(OpcionesPlugIn, AdvancedOptionsText) {
  TAdvancedDatosDibPlugIn o;
  // The empty item between the two commas is passed over and does not become a scale of 0, so
  // three scales remain.
  o.Lee("cache_it=1\nlayer_scales=1,2,,4");
  EXPECT_TRUE(o.Cache_It);
  ASSERT_EQ(o.Layer_Scales.Num_Elems(), 3);
  EXPECT_EQ(o.Layer_Scales.Elem_Const(0), 1.0);
  EXPECT_EQ(o.Layer_Scales.Elem_Const(1), 2.0);
  EXPECT_EQ(o.Layer_Scales.Elem_Const(2), 4.0);
  // Defaults of what the text does not name.
  EXPECT_TRUE(o.Constant_Palete);
  EXPECT_TRUE(o.Barritas);
  EXPECT_FALSE(o.Cutsburder);
  EXPECT_EQ(o.Cache_Quality, 0.5);
  EXPECT_EQ(o.Concurrent, 0);

  TAdvancedDatosDibPlugIn p;
  // Both kinds of line end are accepted. A line without a key ("=7") or without an equals sign
  // ("noise") changes nothing, and any number other than 0 turns a flag on, as cutsburder=5 does.
  p.Lee("Cache_it=1\r\n=7\r\ncache_quality=0.75\r\nconcurrent=3\nconcurrent=2\nbarritas=0\ncutsburder=5\n"
        "cache_dx=256\ncache_dy=128\ncache_disk=1\ncache_multithread=1\nconstant_palete=0\nnoise");
  EXPECT_FALSE(p.Cache_It);  // keys are case-sensitive
  EXPECT_EQ(p.Cache_Quality, 0.75);
  EXPECT_EQ(p.Concurrent, 2);  // the later line wins
  EXPECT_FALSE(p.Barritas);
  EXPECT_TRUE(p.Cutsburder);
  EXPECT_EQ(p.Cache_Dx, 256);
  EXPECT_EQ(p.Cache_Dy, 128);
  EXPECT_TRUE(p.Cache_Disk);
  EXPECT_TRUE(p.Cache_Multithread);
  EXPECT_FALSE(p.Constant_Palete);

  // An empty text keeps the scales; any other text starts them afresh.
  o.Lee("");
  EXPECT_EQ(o.Layer_Scales.Num_Elems(), 3);
  o.Lee("cache_dx=8");
  EXPECT_EQ(o.Layer_Scales.Num_Elems(), 0);
}

TEST(MonitorPlugIn, ProgressChannelReachesTheCallersMonitor) {
  // No monitor: nothing happens and nothing is ever cancelled.
  TMonitorProcessPlugInPriv nada(nullptr);
  // The plug-in sees just a channel with a table of functions, and it passes the channel back as
  // the first argument of each call. With a null monitor behind it, all of these calls must still
  // be possible.
  nada.Canal.Operaciones->Inicia(&nada.Canal, 5);
  nada.Canal.Operaciones->Avanza(&nada.Canal, 2);
  nada.Canal.Operaciones->Nada(&nada.Canal);
  EXPECT_EQ(nada.Canal.Operaciones->Cancelado(&nada.Canal), 0);

  TMonitorProc padre;
  TMonitorProcHijo hijo(&padre, 10);
  TMonitorProcessPlugInPriv m(&hijo);
  m.Canal.Operaciones->Inicia(&m.Canal, 40);
  // Each call adds to the position instead of setting it: 3 and then 4 give 7 of 40.
  m.Canal.Operaciones->Avanza(&m.Canal, 3);
  m.Canal.Operaciones->Avanza(&m.Canal, 4);
  EXPECT_EQ(hijo.Total, 40);
  EXPECT_EQ(hijo.Posicion, 7);
  EXPECT_EQ(m.Canal.Operaciones->Cancelado(&m.Canal), 0);
  // A cancel anywhere up the chain.
  padre.Flag_Cancelado = true;
  EXPECT_EQ(m.Canal.Operaciones->Cancelado(&m.Canal), 1);
}

// ---------------------------------------------------------------------------
// Zones

TEST_F(PlugInsRaster, ViewerReadsZonesAtTheirScale) {
  // Two scales and no cache_it: the viewer has to offer the scales, and it must report that it has
  // no cache settings to give.
  const std::string f = Raster("big.trs", "3000 2000 24 0", "pixels", "layer_scales=1,4\nconcurrent=0");
  TVisorPlugInRasters v;
  DString error;
  ASSERT_TRUE(v.Abre(f.c_str(), error, true)) << error.Texto();
  EXPECT_EQ(v.Ancho, 3000);
  // The negative height means that rows run from the top down.
  EXPECT_EQ(v.Alto, -2000);
  EXPECT_EQ(v.Bits_Por_Pixel(), 24);
  EXPECT_FALSE(v.Es_Pequena());
  EXPECT_EQ(v.Datos().Indice_PlugIn, RASTER);
  EXPECT_EQ(v.Datos().Opciones, nullptr);
  // Opening the file that is already open must answer true without another call to the plug-in,
  // which the unchanged counter shows.
  const int llamadas = Llamadas();
  EXPECT_TRUE(v.Abre(f.c_str(), error, true));
  EXPECT_EQ(Llamadas(), llamadas);

  Vector<double> escalas(0, 5);
  // The 9 put in beforehand shows that the scales are added at the end of the list: 9, 1, 4.
  escalas.Inserta(9.0);
  ASSERT_TRUE(v.Lista_Escalas(escalas));
  ASSERT_EQ(escalas.Num_Elems(), 3);
  EXPECT_EQ(escalas.Elem_Const(2), 4.0);
  bool mt, barritas, recorte, disco;
  double calidad;
  int dx, dy, concurrentes;
  EXPECT_FALSE(v.Parametros_Cache(mt, calidad, dx, dy, barritas, recorte, concurrentes, disco));

  struct Caso {
    TRectIG origen;
    int ancho, alto, paso;
  };
  // The first zone is read one to one. The second takes 512 source pixels into 256, so the step is
  // 2 and the image pixel (7, 1) comes from (14, 1002), whose colour is (14, 234, 248).
  const Caso casos[] = {{TRectIG(100, 50, 356, 306), 256, 256, 1}, {TRectIG(0, 1000, 512, 1512), 256, 256, 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paso);
    TDibIG imagen;
    TParamsSubTDib p;
    p.bitmap = &imagen;
    // The source rectangle comes first here and the destination second. TDibIGformat::Lee_Zona,
    // used further down, takes them the other way round.
    ASSERT_TRUE(v.Lee_Zona(c.origen, TRectIG(0, 0, c.ancho, c.alto), &p)) << p.error.Texto();
    EXPECT_EQ(p.estado, 1);
    // The viewer reports the scale that was really used, source pixels per image pixel.
    EXPECT_EQ(p.valor_origen, double(c.paso));
    ASSERT_EQ(imagen.Ancho(), c.ancho);
    ASSERT_EQ(imagen.Alto_Con_Signo(), -c.alto);
    for (int y : {0, 1, c.alto - 1})
      for (int x : {0, 7, c.ancho - 1})
        EXPECT_EQ(imagen.Get_Pixel(x, y), Color_Prueba(c.origen.left + x * c.paso, c.origen.top + y * c.paso))
            << x << "," << y;
  }

  // No destination image: nothing is asked of the plug-in.
  const int antes = Llamadas();
  TParamsSubTDib sin;
  EXPECT_FALSE(v.Lee_Zona(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), &sin));
  EXPECT_STREQ(sin.error.Texto(), "params.dib==NULL !");
  EXPECT_EQ(Llamadas(), antes);

  v.Cierra();
  // Closing resets the index to -1, and the library must have seen exactly one close since the
  // test began, although the file was opened twice in a row.
  EXPECT_EQ(v.Datos().Indice_PlugIn, -1);
  EXPECT_EQ(Llama<int32_t (*)()>(RASTER, "Prueba_Cierres")(), 1);
  EXPECT_TRUE(v.Abre(f.c_str(), error, true));  // closed viewers open again
}

TEST_F(PlugInsRaster, ZoneAnswers) {
  // The error quotes 40 bytes of the page from offset 14, so it begins in the middle of the title
  // tag with "itle>404 Not Found".
  const std::string html = "<html><head><title>404 Not Found</title></head><body>The tile is not on this server";
  struct Caso {
    const char* modo;
    bool ok;
    std::string error;
    int ancho, alto;  // of the image; 0: no image
  };
  const Caso casos[] = {
      {"empty", true, "", 10, 10},
      {"fail", false, "no zone here", 0, 0},
      {"throw", false, "Exception in AbreZona", 0, 0},
      {"html", false, "html error: " + html.substr(14, 40), 0, 0},
      {"file", true, "", 32, 16},
      {"file_topdown", true, "", 32, -16},
      // A name field without NUL is read to its 512 bytes and no further.
      {"nonul", false, "", 0, 0},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    const std::string f = Raster("caso" + std::to_string(++n) + ".trs", "3000 2000 24 0", c.modo);
    // The record starts as zeros and is filled by Abre_Raster. It is opened anew for each case and
    // handed to Cierra_Raster at the end of the loop.
    TDatosDibPlugIn raster{};
    TAdvancedDatosDibPlugIn opciones;
    DString error;
    ASSERT_TRUE(Lista_Mapas_PlugIn().Abre_Raster(f.c_str(), raster, opciones, error)) << error.Texto();
    TDibIG imagen;
    // Both sizes go in as the size wanted and may come back changed: 64 by 64 is asked for and the
    // "empty" answer returns 10 by 10. The 99 and the 7 are marks that show whether the call wrote
    // to the scale and to the moved flag.
    int ancho = 64, alto = 64;
    double escala = 99;
    uint8_t movido = 7;
    const bool ok = Lista_Mapas_PlugIn().Abre_Zona(raster, 0, 0, 32, 16, ancho, alto, &imagen, nullptr, error,
                                                   escala, nullptr, movido);
    EXPECT_EQ(ok, c.ok);
    // The "nonul" case checks the failure and not the text, which would contain whatever the
    // library put in the unterminated field.
    if (std::string(c.modo) != "nonul") EXPECT_EQ(std::string(error.Texto()), c.error);
    EXPECT_EQ(movido, 0);
    EXPECT_TRUE(Ficheros_Zona().empty());  // a zone file never stays behind
    if (c.ancho) {
      ASSERT_FALSE(imagen.Vacio());
      EXPECT_EQ(imagen.Ancho(), c.ancho);
      EXPECT_EQ(imagen.Alto_Con_Signo(), c.alto);
    }
    if (std::string(c.modo) == "empty") {
      EXPECT_EQ(ancho, 10);
      EXPECT_EQ(alto, 10);
      EXPECT_EQ(imagen.Bits_Por_Pixel(), 24);
      EXPECT_EQ(imagen.Get_Pixel(9, 9), TColorIG::TColorIG_RGB(153, 153, 153));
      EXPECT_EQ(escala, -1.0);  // the record's default scale
    }
    // The prefix matches both "file" and "file_topdown".
    if (std::string(c.modo).rfind("file", 0) == 0) {
      EXPECT_EQ(escala, 99.0);  // a zone file leaves the scale alone
      // The same picture whatever the row order (pixels are asked by memory row).
      const auto fila = [&](int m) { return imagen.Alto_Con_Signo() > 0 ? 15 - m : m; };
      EXPECT_EQ(imagen.Get_Pixel(3, 2), Color_Prueba(3, fila(2)));
      EXPECT_EQ(imagen.Get_Pixel(31, 15), Color_Prueba(31, fila(15)));
    }
    Lista_Mapas_PlugIn().Cierra_Raster(raster);
  }
}

TEST_F(PlugInsRaster, ZoneFileIsMovedWithoutReplacingAnything) {
  const std::string f = Raster("file.trs", "3000 2000 24 0", "file");
  TDatosDibPlugIn raster{};
  TAdvancedDatosDibPlugIn opciones;
  DString error;
  ASSERT_TRUE(Lista_Mapas_PlugIn().Abre_Raster(f.c_str(), raster, opciones, error));
  // The extension given here is a placeholder. The moved file takes the one of the zone file, so
  // the cell ends up as cell_3_4.bmp.
  const TStringNomFitx destino(dir_.File("cell_3_4.xxxx").c_str());
  TDibIG imagen;
  int ancho = 8, alto = 8;
  double escala = 0;
  uint8_t movido = 0;
  ASSERT_TRUE(Lista_Mapas_PlugIn().Abre_Zona(raster, 0, 0, 8, 8, ancho, alto, &imagen, nullptr, error, escala,
                                             &destino, movido));
  EXPECT_EQ(movido, 1);
  const std::string movida = dir_.File("cell_3_4.bmp");
  ASSERT_TRUE(fs::exists(movida));
  EXPECT_TRUE(Ficheros_Zona().empty());
  TDibIGformat leida;
  ASSERT_TRUE(leida.Lee(movida.c_str(), error));
  // The zone is 8 rows high, so row 6 in memory is picture row 8 - 1 - 6 = 1.
  EXPECT_EQ(leida.Get_Pixel(5, 6), Color_Prueba(5, 8 - 1 - 6));  // stored bottom-up

  // The cell's file is there already: it stays as it was.
  test::Write_File(movida, "older cell");
  // The read itself still succeeds. The flag tells the caller that the cell was not stored, and
  // the zone file is removed instead of being left behind.
  ASSERT_TRUE(Lista_Mapas_PlugIn().Abre_Zona(raster, 0, 0, 8, 8, ancho, alto, &imagen, nullptr, error, escala,
                                             &destino, movido));
  EXPECT_EQ(movido, 0);
  EXPECT_EQ(test::Read_File(movida), "older cell");
  EXPECT_TRUE(Ficheros_Zona().empty());
  Lista_Mapas_PlugIn().Cierra_Raster(raster);

  // The move itself.
  const std::string a = dir_.File("a.bin"), b = dir_.File("b.bin");
  test::Write_File(a, "A");
  test::Write_File(b, "B");
  // A destination that exists makes the move fail and leaves its contents alone. When the name is
  // free, the source is gone afterwards and its contents are under the new name.
  EXPECT_FALSE(Mueve_Fichero_Sin_Reemplazar(a.c_str(), b.c_str()));
  EXPECT_EQ(test::Read_File(b), "B");
  EXPECT_TRUE(Mueve_Fichero_Sin_Reemplazar(a.c_str(), dir_.File("c.bin").c_str()));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(test::Read_File(dir_.File("c.bin")), "A");
}

TEST_F(PlugInsRaster, CreateImageCallbackChecksWhatThePlugInAsks) {
  struct Caso {
    const char* pedido;
    const char* respuesta;
  };
  // A request is width, height, bits and number of colours. A negative height is allowed and means
  // rows from the top; a width must be positive. A row of 16384 pixels of 32 bits takes 65536
  // bytes, so 16384 rows make exactly 1 GiB and 16385 are one too many, in either row order.
  const Caso casos[] = {
      {"bad 10 10 8 256", "accepted"},    {"bad 10 -10 32 0", "accepted"}, {"bad 7 3 1 2", "accepted"},
      {"bad 10 10 16 3", "accepted"},     {"bad -5 10 24 0", "refused"},   {"bad 0 10 24 0", "refused"},
      {"bad 10 0 24 0", "refused"},       {"bad 10 10 7 0", "refused"},    {"bad 10 10 2 0", "refused"},
      {"bad 10 10 8 257", "refused"},     {"bad 10 10 8 -1", "refused"},
      {"bad 100000 100000 24 0", "refused"},
      // One row past the 1 GiB of pixel rows a zone may take.
      {"bad 16384 16385 32 0", "refused"}, {"bad 16384 -16385 32 0", "refused"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pedido);
    const std::string f = Raster("bad.trs", "3000 2000 24 0", c.pedido);
    TDatosDibPlugIn raster{};
    TAdvancedDatosDibPlugIn opciones;
    DString error;
    ASSERT_TRUE(Lista_Mapas_PlugIn().Abre_Raster(f.c_str(), raster, opciones, error));
    TDibIG imagen;
    int ancho = 10, alto = 10;
    double escala = 0;
    uint8_t movido = 0;
    // The zone read fails in both kinds of case, because the library uses the error text to tell
    // what the callback answered. The text is what separates accepted from refused.
    EXPECT_FALSE(Lista_Mapas_PlugIn().Abre_Zona(raster, 0, 0, 10, 10, ancho, alto, &imagen, nullptr, error, escala,
                                                nullptr, movido));
    EXPECT_STREQ(error.Texto(), c.respuesta);
    Lista_Mapas_PlugIn().Cierra_Raster(raster);
  }
}

TEST_F(PlugInsRaster, PlugInPictureOpensAsALargeImage) {
  // A picture this size with cache_it set is not read whole: the image keeps a viewer, and the
  // options give the cell size and the scales.
  const std::string grande =
      Raster("big.trs", "3000 2000 24 0", "pixels", "cache_it=1\ncache_dx=256\ncache_dy=256\nlayer_scales=1,2,4");
  TDibIGformat imagen;
  DString error;
  ASSERT_TRUE(imagen.Lee(grande.c_str(), error)) << error.Texto();
  ASSERT_TRUE(imagen.Es_Imagen_Grande());
  // Two layers are expected: the cache viewer on the outside, with cells of the width given by
  // cache_dx, and the plug-in viewer wrapped inside it.
  auto* cache = dynamic_cast<TVisorSenderixFormat_Cache*>(imagen.Visor());
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->Ancho_Celda, 256);
  EXPECT_NE(dynamic_cast<TVisorPlugInRasters*>(cache->Visor_Envuelto), nullptr);
  EXPECT_EQ(imagen.Ancho(), 3000);
  // Just the size is compared, since the sign of the height tells the row order and not the
  // picture.
  EXPECT_EQ(std::abs(imagen.Alto_Con_Signo()), 2000);
  // Any zone of it, at full resolution.
  TDibIG zona;
  TParamsSubTDib p;
  p.bitmap = &zona;
  p.multithread = 0;
  // The destination rectangle comes first and the source second. The zone starts at (1500, 700),
  // away from any multiple of 256, so it has to be put together at an offset inside the cells.
  ASSERT_TRUE(imagen.Lee_Zona(TRectIG(0, 0, 40, 30), TRectIG(1500, 700, 1540, 730), &p)) << p.error.Texto();
  ASSERT_EQ(zona.Ancho(), 40);
  for (int y : {0, 13, 29})
    for (int x : {0, 21, 39}) EXPECT_EQ(zona.Get_Pixel(x, y), Color_Prueba(1500 + x, 700 + y)) << x << "," << y;

  int ancho = 0, alto = 0, bits = 0;
  // Gives size and depth without building an image. Here the height does carry its sign.
  ASSERT_TRUE(TDibIGformat::Lee_Info(grande.c_str(), ancho, alto, bits));
  EXPECT_EQ(ancho, 3000);
  EXPECT_EQ(alto, -2000);
  EXPECT_EQ(bits, 24);

  // A small one is read whole, without a viewer.
  const std::string pequena = Raster("small.trs", "40 30 8 1", "pixels");
  TDibIGformat entera;
  ASSERT_TRUE(entera.Lee(pequena.c_str(), error)) << error.Texto();
  EXPECT_FALSE(entera.Es_Imagen_Grande());
  EXPECT_EQ(entera.Ancho(), 40);
  EXPECT_EQ(entera.Bits_Por_Pixel(), 8);
  // The test library stores x ^ y as the pixel of 8-bit pictures: 39 ^ 29 is 58, and the red
  // channel must show it.
  EXPECT_EQ(entera.Get_Pixel(39, 29).GetR(), (39 ^ 29) & 255);

  // A raster the plug-in cannot open.
  TDibIGformat mala;
  test::Write_File(dir_.File("bad.trs"), "garbage");
  EXPECT_FALSE(mala.Lee(dir_.File("bad.trs").c_str(), error));
  EXPECT_STREQ(error.Texto(), "not a test raster");
  // This file does not exist. The library throws when asked to open it, and the exception must
  // arrive here as an error text instead of crossing into the caller.
  EXPECT_FALSE(mala.Lee(dir_.File("throw.thr").c_str(), error));
  EXPECT_STREQ(error.Texto(), "Exception in VetraPlugIn_Abre_Raster");
}

TEST_F(PlugInsRaster, ConcurrentOptionDecidesWhetherZoneReadsTakeTurns) {
  // With 0 the program has to make the calls take turns, so not one overlap is allowed. With 1 it
  // must let them through, and the test needs at least one overlap as proof; the "slow" mode is
  // there to make one likely.
  for (int concurrente : {0, 1}) {
    SCOPED_TRACE(concurrente);
    const std::string f = Raster("slow.trs", "3000 2000 24 0", "slow", "concurrent=" + std::to_string(concurrente));
    TVisorPlugInRasters v;
    DString error;
    ASSERT_TRUE(v.Abre(f.c_str(), error, true));
    // Cleared once the raster is open, so that the counters cover the zone reads alone.
    Llama<void (*)()>(RASTER, "Prueba_Reinicia")();
    std::atomic<int> fallos{0};
    std::atomic<bool> para{false};
    // Both threads use the same viewer, while each read has an image and parameters of its own.
    // The 200 turns are an upper limit, and the shared flag ends both loops once an overlap has
    // been seen.
    auto lee = [&] {
      for (int i = 0; i < 200 && !para; ++i) {
        TDibIG imagen;
        TParamsSubTDib p;
        p.bitmap = &imagen;
        if (!v.Lee_Zona(TRectIG(0, 0, 64, 64), TRectIG(0, 0, 64, 64), &p)) ++fallos;
        // With the option set, one overlap shows they may run together.
        if (concurrente && Solapes() > 0) para = true;
      }
    };
    std::thread a(lee), b(lee);
    a.join();
    b.join();
    EXPECT_EQ(fallos, 0);
    if (concurrente)
      EXPECT_GT(Solapes(), 0);
    else
      EXPECT_EQ(Solapes(), 0);
  }
}

TEST_F(PlugInsRaster, CloseExceptionIsAWarning) {
  std::vector<std::string> avisos;
  avisos::Reinicia_Repeticiones();
  // The receiver is global and writes to a local vector, so the previous one is kept and put back
  // before the vector goes out of scope.
  const TReceptorAvisos anterior = Pon_Receptor_Avisos([&](int codigo, const char* texto, int tipo) {
    avisos.push_back(std::to_string(codigo) + " " + std::to_string(tipo) + " " + texto);
  });
  {
    // The inner block makes the viewer's destructor close the raster while the test's receiver is
    // still installed. A destructor has no way to return an error, so a warning is the one trace
    // of the exception.
    TVisorPlugInRasters v;
    DString error;
    ASSERT_TRUE(v.Abre(Raster("t.trs", "100 100 24 0", "throw").c_str(), error, true));
  }
  Pon_Receptor_Avisos(anterior);
  ASSERT_EQ(avisos.size(), 1u);
  // The warning must name both the library and the function in which the exception was raised.
  EXPECT_EQ(avisos[0], "9001 1 Exception in VetraPlugIn_Raster.so VetraPlugIn_Cierra_Raster");
}

TEST_F(PlugInsRaster, PlaceNamesAndRoutes) {
  TVisorPlugInRasters v;
  DString error, texto;
  ASSERT_TRUE(v.Abre(Raster("p.trs", "100 100 24 0", "pixels").c_str(), error, true));
  EXPECT_TRUE(v.Localizacion(2.5, 41.25, texto));
  EXPECT_STREQ(texto.Texto(), "Place 2.50 41.25");
  // No pointer to the library's text remains in the record after the call; the caller has its own
  // string.
  EXPECT_EQ(v.Datos().Localizacion, nullptr);
  EXPECT_FALSE(v.Localizacion(200, 0, texto));
  EXPECT_STREQ(texto.Texto(), "Err1 out of range");
  EXPECT_FALSE(v.Localizacion(-200, 0, texto));
  EXPECT_STREQ(texto.Texto(), "Err2 T-PlugIn::Coords_a_Geocode");
  // A null raster is answered with false and not dereferenced.
  EXPECT_FALSE(Lista_Mapas_PlugIn().Coords_a_Geocode(nullptr, TPuntoCoord(0, 0), *std::make_unique<TGeoCode>()));

  EXPECT_TRUE(v.Calcula_Ruta(1, 2, 3, 4, texto));
  EXPECT_STREQ(texto.Texto(), "Route 1,2-3,4");
  // Filled in beforehand to show that a route that fails leaves the caller's text as it was.
  texto = "kept";
  EXPECT_FALSE(v.Calcula_Ruta(1, 2, 1, 2, texto));
  EXPECT_STREQ(texto.Texto(), "kept");
  // A plug-in without the services.
  TVisorPlugInRasters s;
  // Both libraries declare "wim". Opening needs a reader and not a writer, so the first one that
  // declares the extension serves it.
  ASSERT_TRUE(s.Abre(Raster("s.wim", "100 100 24 0", "pixels").c_str(), error, true));
  EXPECT_EQ(s.Datos().Indice_PlugIn, RASTER);
}

// ---------------------------------------------------------------------------
// Calibrations and elevation models

TEST_F(PlugInsRaster, CalibrationTexts) {
  struct Caso {
    std::string fichero;
    bool ok;
    const char* error;
  };
  // None of these files is written: the library answers by name. A failure without a text gets the
  // program's own message, and a text from the library is passed on as it is. "x.omp" has a
  // plug-in that lacks this entry point, while "x.qqq" has no plug-in at all, and the two messages
  // differ.
  const Caso casos[] = {
      {dir_.File("sheet.tmap"), true, ""},
      // Declared only as a raster type: the plug-in is still asked.
      {dir_.File("image.trs"), true, ""},
      {dir_.File("silent.tmap"), false, "Error in VetraPlugIn_Lee_Calibracion"},
      {dir_.File("refuse.tmap"), false, "no calibration inside"},
      {dir_.File("throw.tmap"), false, "Exception in VetraPlugIn_Lee_Calibracion"},
      {dir_.File("x.omp"), false, "VetraPlugIn_Lee_Calibracion not present"},
      {dir_.File("x.qqq"), false, "There is No plugIn for this extension"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    DString texto, error;
    EXPECT_EQ(Lista_Mapas_PlugIn().Lee_Calibracion(c.fichero.c_str(), texto, error), c.ok);
    EXPECT_STREQ(error.Texto(), c.error);
    // The text has to start with the header line of the program's own map format, which is what
    // allows the ordinary map reader to go on with it.
    if (c.ok) EXPECT_EQ(std::string(texto.Texto()).rfind("Senderix MAP File\r\n", 0), 0u);
  }
}

TEST_F(PlugInsRaster, MapOpensWithThePlugInsCalibrationAndPicture) {
  // Connects the plug-ins to the program's general readers; TMapa::Abre then gets its calibration
  // through them.
  Registra_Servicios_PlugIns();
  const std::string hoja = dir_.File("sheet.tmap");
  // The sheet itself is not written, but its picture must exist beside it under this name, because
  // that is the image file the calibration leads to.
  Raster("sheet.trs", "2400 1800 24 0", "color 0 255 0", "cache_it=1");
  TMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre(hoja.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(m.Fichero.Texto(), hoja.c_str());
  EXPECT_STREQ(m.Fichero_Imagen.Texto(), dir_.File("sheet.trs").c_str());
  EXPECT_EQ(m.Ancho, 2400);
  TPuntoCoord esquinas[4];
  ASSERT_TRUE(m.Esquinas(esquinas));
  // The picture itself, through the plug-in.
  TDibIGformat imagen;
  ASSERT_TRUE(imagen.Lee(m.Fichero_Imagen.Texto(), error)) << error.Texto();
  EXPECT_TRUE(imagen.Es_Imagen_Grande());
  // The calibration reader is a global hook and is taken out again for the tests that follow.
  Pon_Lector_Calibracion_PlugIn(nullptr);
}

TEST_F(PlugInsRaster, ElevationHeaderAndGrid) {
  TListaMapasPlugIn& l = Lista_Mapas_PlugIn();
  DString cabecera, proyeccion, error;
  // Starts with a pointer that is not valid on purpose, so that a call that forgot to set it would
  // be noticed.
  void* datos = reinterpret_cast<void*>(1);
  ASSERT_TRUE(l.Lee_DEM(dir_.File("a.tdem").c_str(), cabecera, proyeccion, datos, error, true, nullptr));
  EXPECT_STREQ(cabecera.Texto(), "BYTEORDER I\nLAYOUT BIL\nNROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 16\n");
  EXPECT_STREQ(proyeccion.Texto(), "GEOGCS[\"WGS 84\"]");
  ASSERT_NE(datos, nullptr);
  // 3 rows of 4 columns are 12 cells of 16 bits, so index 11 is the last. Its value shows that the
  // whole grid was written.
  EXPECT_EQ(static_cast<int16_t*>(datos)[11], 110);
  // The block passes to the caller on success and is released by this function, not with delete or
  // free.
  Libera_Datos_DEM_PlugIn(datos);

  // The sixth argument says whether the grid is wanted. Without it the header still arrives, and
  // the pointer is set to null instead of keeping the old address, which has just been released.
  ASSERT_TRUE(l.Lee_DEM(dir_.File("a.tdem").c_str(), cabecera, proyeccion, datos, error, false, nullptr));
  EXPECT_EQ(datos, nullptr);
  // A block asked for and dropped by the plug-in is released (the leak
  // checker sees it otherwise).
  ASSERT_TRUE(l.Lee_DEM(dir_.File("twice.tdem").c_str(), cabecera, proyeccion, datos, error, true, nullptr));
  Libera_Datos_DEM_PlugIn(datos);

  struct Caso {
    const char* fichero;
    const char* error;
  };
  const Caso casos[] = {
      {"huge.tdem", "allocation refused"},
      {"failafter.tdem", "broken grid"},  // its block is released
      // A block that is not the program's is never adopted (nor freed).
      {"foreign.tdem", "Error in VetraPlugIn_Lee_DEM"},
      {"throw.tdem", "Exception in VetraPlugIn_Lee_DEM"},
      {"x.omp", "There is No plugIn for this extension"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    EXPECT_FALSE(l.Lee_DEM(dir_.File(c.fichero).c_str(), cabecera, proyeccion, datos, error, true, nullptr));
    EXPECT_STREQ(error.Texto(), c.error);
    // After any failure the pointer is null, so a caller has nothing to release.
    EXPECT_EQ(datos, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Saving

// What the test plug-in wrote: its header line, the rows and the end line.
struct TSalida {
  std::string cabecera, filas_cabecera, filas, fin;
};
// Splits the file that the test library writes. The part with the rows is optional, because a save
// may fail before any row arrives. If there are several ROWS blocks, the later ones stay inside
// filas.
TSalida Lee_Salida(const std::string& f) {
  const std::string s = test::Read_File(f);
  TSalida r;
  size_t p = s.find('\n');
  r.cabecera = s.substr(0, p);
  if (s.compare(p + 1, 5, "ROWS ") == 0) {
    const size_t q = s.find('\n', p + 1);
    r.filas_cabecera = s.substr(p + 1, q - p - 1);
    // Searched from the end, because the rows are raw bytes and may contain a line feed or even
    // the same letters.
    const size_t fin = s.rfind("\nEND ");
    r.filas = s.substr(q + 1, fin - q - 1);
    p = fin;
  }
  // The end line is required: without it the search finds nothing and substr throws.
  r.fin = s.substr(s.rfind("END "));
  return r;
}

TEST_F(PlugInsRaster, ImagesAreSavedInTheDepthAndRowOrderThePlugInWants) {
  // 4 x 2, 8 bits, bottom-up: memory row 0 is the lower row.
  TDibIGformat imagen;
  // Palette entries are 0xRRGGBB: black, red and blue. Row 0 gets the indices 0, 1, 2, 0 and row 1
  // gets 1 throughout, so the rows are distinct and can be told apart after a change of order.
  const uint32_t paleta[3] = {0x000000, 0xFF0000, 0x0000FF};
  ASSERT_TRUE(imagen.Crea(4, 2, 8, 3, paleta));
  for (int x = 0; x < 4; ++x) {
    imagen.Pon_Indice(x, 0, x % 3);
    imagen.Pon_Indice(x, 1, 1);
  }
  const auto fila_indices = [&](int fila) {
    // A row of 4 pixels at 8 bits is 4 bytes, already a multiple of 4, so there is no padding and
    // row n begins at n * 4.
    return std::string(reinterpret_cast<const char*>(imagen.Bits()) + fila * 4, 4);
  };
  DString error;

  // As it is: the palette travels, the rows as stored.
  const std::string igual = dir_.File("same.trs");
  ASSERT_TRUE(imagen.Graba(igual.c_str(), error)) << error.Texto();
  TSalida s = Lee_Salida(igual);
  EXPECT_EQ(s.cabecera, "TRSOUT 4 2 8 1 256 0.00 -");
  EXPECT_EQ(s.filas_cabecera, "ROWS 4 2 8");
  EXPECT_EQ(s.filas, fila_indices(0) + fila_indices(1));
  EXPECT_EQ(s.fin, "END 0\n");

  // Rows the other way round.
  const std::string invertida = dir_.File("topdown.trs");
  ASSERT_TRUE(Lista_Mapas_PlugIn().Graba_Raster(imagen, invertida.c_str(), error, nullptr));
  s = Lee_Salida(invertida);
  // The library chooses the order from the file name here, and the program hands the rows over
  // reversed, with -2 as the height to say so.
  EXPECT_EQ(s.filas_cabecera, "ROWS 4 -2 8");
  EXPECT_EQ(s.filas, fila_indices(1) + fila_indices(0));

  // 24 bits asked for: the palette's colours, rows of 12 bytes.
  const std::string profunda = dir_.File("want24.trs");
  ASSERT_TRUE(Lista_Mapas_PlugIn().Graba_Raster(imagen, profunda.c_str(), error, nullptr));
  s = Lee_Salida(profunda);
  EXPECT_EQ(s.filas_cabecera, "ROWS 4 2 24");
  // Two rows of 4 pixels at 3 bytes make 24 bytes. Padding would not show in a row of 12, which is
  // again a multiple of 4.
  ASSERT_EQ(s.filas.size(), 24u);
  EXPECT_EQ(s.filas.substr(3, 3), std::string("\x00\x00\xFF", 3));  // (1, 0) is red, stored B, G, R
  EXPECT_EQ(s.filas.substr(6, 3), std::string("\xFF\x00\x00", 3));  // (2, 0) is blue
  EXPECT_EQ(imagen.Bits_Por_Pixel(), 8);  // the source is left as it was

  struct Caso {
    const char* nombre;
    const char* error;
    const char* fin;  // of the file; "" none written
  };
  // The number after END tells how the file was closed: 1 when the save was abandoned, 0 when it
  // was completed. A save that fails while adding rows must still reach the close, and a refusal
  // at the start leaves no file to look at.
  const Caso casos[] = {
      {"failadd.trs", "disk full", "END 1\n"},  // still closed, as cancelled
      {"failclose.trs", "close failed", "END 0\n"},
      {"refuse.trs", "cannot write here", ""},
      {"x.thr", "There is No plugIn for this extension", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = dir_.File(c.nombre);
    EXPECT_FALSE(Lista_Mapas_PlugIn().Graba_Raster(imagen, f.c_str(), error, nullptr));
    EXPECT_STREQ(error.Texto(), c.error);
    if (*c.fin) EXPECT_EQ(Lee_Salida(f).fin, c.fin);
  }

  // Read-only in the first plug-in: the one that writes it saves it.
  const std::string escribible = dir_.File("x.wim");
  const int antes = Llamadas(SENCILLO);
  ASSERT_TRUE(imagen.Graba(escribible.c_str(), error)) << error.Texto();
  // The calls are counted in the second library and compared with the count before the save, which
  // proves that it did the work.
  EXPECT_EQ(Llamadas(SENCILLO), antes + 3);
}

TEST_F(PlugInsRaster, LargeImagesAreWrittenInStrips) {
  const std::string f = dir_.File("strips.trs");
  TDibIGformat destino;
  TResultadosFormato r;
  int bits = 24;
  DString error;
  // The full size, 6 by 4 from the top down, is declared at the start, and the rows come later in
  // strips. The depth goes in and out, since the format may ask for another one, and r returns
  // what the format prefers.
  ASSERT_TRUE(destino.Crea_Formato(f.c_str(), 6, -4, bits, 0, nullptr, r, error)) << error.Texto();
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(r.bloque_filas, 16);
  EXPECT_EQ(r.bloque_columnas, 1);
  EXPECT_EQ(r.orden_filas, 1);
  EXPECT_EQ(r.georreferencia, 1);
  // Two strips of 2 rows add up to the 4 declared, and each must arrive as a block of its own.
  for (int i = 0; i < 2; ++i) {
    TDibIG franja;
    ASSERT_TRUE(franja.Crea(6, 2, 24));
    franja.Rellena_Color(TColorIG::TColorIG_RGB(uint8_t(i), 0, 0));
    ASSERT_TRUE(destino.Graba_Franja(franja, error));
  }
  // False means that the save was not cancelled, and this is what the final "END 0" repeats.
  ASSERT_TRUE(destino.Cierra_Formato(false, error)) << error.Texto();
  const std::string s = test::Read_File(f);
  EXPECT_EQ(s.rfind("TRSOUT 6 -4 24 1 0", 0), 0u);
  EXPECT_NE(s.find("ROWS 6 2 24"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 6), "END 0\n");
}

// ---------------------------------------------------------------------------
// Vector maps and drawings

TEST_F(PlugInsRaster, DrawingsAreReadThroughTheCallbacks) {
  const std::string f = dir_.File("map.tvec");
  // L starts a layer, P a polyline, V adds a point to the current polyline, and B adds one to a
  // polyline chosen by index. Index 5 does not exist and -1 is not valid, so both points must be
  // dropped without failing the read; the counts of 2 and 1 below show it.
  test::Write_File(f,
                   "L 7 2.5 255 Roads\n"
                   "P 7 -127 3.5 16711680 65280 42 Main\n"
                   "V 1 2 3\n"
                   "V 4 5 6\n"
                   "B 5 0 0 0\n"   // no polyline 5
                   "B -1 0 0 0\n"
                   "P 7 3 0.5 1 2 3 -\n"
                   "V 7 8 9\n");
  TDibujoVectorial d;
  DString error;
  ASSERT_TRUE(Lista_Mapas_PlugIn().Lee_Dibujo_Vectorial(f.c_str(), d, error, nullptr)) << error.Texto();
  ASSERT_EQ(d.Capas.Num_Elems(), 1);
  const TCapa9& capa = d.Capas.Elem_Const(0);
  EXPECT_EQ(capa.Id, 7);
  EXPECT_STREQ(capa.Nombre.Texto(), "Roads");
  EXPECT_EQ(capa.Color, 255u);
  EXPECT_EQ(capa.Ancho, 2.5);
  ASSERT_EQ(d.Polilineas.Num_Elems(), 2);
  const TPolilinea9& p = d.Polilineas.Elem_Const(0);
  EXPECT_EQ(p.Color, 16711680u);
  EXPECT_EQ(p.Color2, 65280u);
  // The type travels as a signed byte: -127 is the same bit pattern as 256 - 127 = 129, or 0x81.
  EXPECT_EQ(p.Tipo, 0x81);
  EXPECT_EQ(p.Capa, 7);
  EXPECT_EQ(p.Valor, 3.5);
  EXPECT_EQ(p.Atributo, 42);
  EXPECT_STREQ(p.Nombre.Texto(), "Main");
  ASSERT_EQ(p.Num_Puntos(), 2);
  EXPECT_EQ(p.Punto(1).z, 6.0);
  // A dash in the file stands for no name, and the drawing then holds an empty one.
  EXPECT_STREQ(d.Polilineas.Elem_Const(1).Nombre.Texto(), "");
  EXPECT_EQ(d.Polilineas.Elem_Const(1).Num_Puntos(), 1);

  struct Caso {
    std::string fichero, contenido;
    bool ok;
    const char* error;
  };
  const Caso casos[] = {
      {dir_.File("x.tvec"), "X\n", false, "Exception in VetraPlugIn_Read_Vector_Map3"},
      {dir_.File("throwopen.tvec"), "", false, "Exception in VetraPlugIn_Read_Vector_Map3"},
      // A close that fails without saying why does not fail the read.
      {dir_.File("failclose.tvec"), "L 1 1 0 A\n", true, ""},
      {dir_.File("failclosetext.tvec"), "L 1 1 0 A\n", false, "close failed"},
      {dir_.File("missing.tvec"), "", false, "cannot open the vector map"},
      {dir_.File("x.qqq"), "", false, "There is No plugIn for this..."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    // An entry without contents gets no file. "missing.tvec" needs that for its error, and
    // "throwopen.tvec" fails by its name.
    if (!c.contenido.empty()) test::Write_File(c.fichero, c.contenido);
    TDibujoVectorial otro;
    DString e;
    EXPECT_EQ(Lista_Mapas_PlugIn().Lee_Dibujo_Vectorial(c.fichero.c_str(), otro, e, nullptr), c.ok);
    EXPECT_STREQ(e.Texto(), c.error);
  }

  // Reading functions but no open: refused before any call.
  const int antes = Llamadas(SIN_ABRIR);
  TDibujoVectorial nada;
  EXPECT_FALSE(Lista_Mapas_PlugIn().Lee_Dibujo_Vectorial(dir_.File("x.nop").c_str(), nada, error, nullptr));
  EXPECT_STREQ(error.Texto(), "No plug in vector maps functions for this");
  // The library counts its own calls, so an equal number shows that the refusal came from the
  // program.
  EXPECT_EQ(Llamadas(SIN_ABRIR), antes);
}

// Builds one layer and two polylines that differ just in their value, 0.3 and 2.5, one on each
// side of 1. The caller owns the drawing.
TDibujoVectorial* Dibujo_Prueba() {
  auto* d = new TDibujoVectorial;
  auto* c = new TCapa9;
  c->Id = 3;
  c->Nombre = "Rivers";
  c->Color = 0x123456;
  c->Ancho = 2.0;
  // With -1 the element goes to the end, so the export below meets the polylines in the order of
  // the values.
  d->Capas.Inserta(c, -1);
  const double valores[] = {0.3, 2.5};
  for (double v : valores) {
    auto* p = new TPolilinea9;
    p->Color = 11;
    p->Color2 = 22;
    p->Tipo = 0x81;
    p->Capa = 3;
    p->Valor = v;
    p->Atributo = 33;
    p->Nombre = "not sent";
    p->Anyade_Punto(vector3D(1, 2, 3));
    p->Anyade_Punto(vector3D(4, 5, 6));
    d->Polilineas.Inserta(p, -1);
  }
  return d;
}

TEST_F(PlugInsRaster, DrawingsAreExportedLayerByLayerAndPolylineByPolyline) {
  std::unique_ptr<TDibujoVectorial> d(Dibujo_Prueba());
  DString error;
  const std::string f = dir_.File("out.tvec");
  ASSERT_TRUE(Lista_Mapas_PlugIn().Guarda_Vectorial_Import(f.c_str(), *d, error, nullptr)) << error.Texto();
  // 0x123456 is 1193046 in decimal, and the type 0x81 goes out as -127. The value 2.5 passes
  // unchanged, and the polyline's name is replaced by a dash.
  EXPECT_EQ(test::Read_File(f),
            "L 3 2 1193046 1193046 Rivers\n"
            "P 3 -127 1 11 22 33 -\n"  // 0.3 is sent as 1
            "V 1 2 3 -1\nV 4 5 6 -1\n"
            "P 3 -127 2.5 11 22 33 -\n"
            "V 1 2 3 -1\nV 4 5 6 -1\n"
            "CLOSED\n");

  // No layers where the plug-in takes none.
  const std::string g = dir_.File("out.svec");
  ASSERT_TRUE(Lista_Mapas_PlugIn().Guarda_Vectorial_Import(g.c_str(), *d, error, nullptr)) << error.Texto();
  EXPECT_EQ(test::Read_File(g).rfind("P 3", 0), 0u);

  // Cancelled after the first polyline: "STOP", and the map is closed.
  struct TCancelaAlAvanzar : TMonitorProc {
    void Avanza(int32_t n) override {
      TMonitorProc::Avanza(n);
      Cancela();
    }
  } monitor;
  const std::string h = dir_.File("stop.tvec");
  EXPECT_FALSE(Lista_Mapas_PlugIn().Guarda_Vectorial_Import(h.c_str(), *d, error, &monitor));
  EXPECT_STREQ(error.Texto(), "STOP");
  const std::string s = test::Read_File(h);
  EXPECT_EQ(s.find("2.5"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 7), "CLOSED\n");

  // A refused layer stops the export; the map is still closed.
  d->Capas.Elem(0).Id = 99;
  EXPECT_FALSE(Lista_Mapas_PlugIn().Guarda_Vectorial_Import(h.c_str(), *d, error, nullptr));
  EXPECT_STREQ(error.Texto(), "layer 99 refused");
  // The layer goes first, so nothing else has been written when it is refused, and the earlier
  // contents of the same file are gone.
  EXPECT_EQ(test::Read_File(h), "CLOSED\n");
  EXPECT_FALSE(Lista_Mapas_PlugIn().Guarda_Vectorial_Import(dir_.File("x.nop").c_str(), *d, error, nullptr));
  EXPECT_STREQ(error.Texto(), "The plugin has no vector map saving functions.");

  // The program's drawing export reaches the plug-ins once they are registered.
  Registra_Servicios_PlugIns();
  // Back to an accepted number, since the library refuses layer 99.
  d->Capas.Elem(0).Id = 3;
  const std::string k = dir_.File("saved.TVEC");
  ASSERT_TRUE(Guarda_Dibujo_Vectorial(k.c_str(), *d, TProyeccion(), error, -1, nullptr)) << error.Texto();
  EXPECT_EQ(test::Read_File(k).rfind("L 3 2", 0), 0u);
  // ... and the program's drawing reader opens what the plug-in wrote.
  TDibujoVectorial leido;
  ASSERT_TRUE(Abre_Dibujo_Vectorial(k.c_str(), leido, TProyeccion(), error, nullptr)) << error.Texto();
  ASSERT_EQ(leido.Capas.Num_Elems(), 1);
  EXPECT_EQ(leido.Capas.Elem_Const(0).Id, 3);
  EXPECT_EQ(leido.Polilineas.Num_Elems(), d->Polilineas.Num_Elems());
  // The tables of readers and writers are global, so the entries for both extensions are taken out
  // once the round trip is done.
  for (const char* e : {"tvec", "svec"}) {
    Registra_Escritor_Dibujo(e, nullptr);
    Registra_Lector_Dibujo(e, nullptr);
  }
}

TEST_F(PlugInsRaster, VectorMapRecordsOneByOne) {
  TListaMapasPlugIn& l = Lista_Mapas_PlugIn();
  DString error;
  // The same calls on two libraries, one with layers and one without. A caller need not know which
  // it has: every call succeeds in both, and the file shows the difference.
  for (int indice : {RASTER, SENCILLO}) {
    SCOPED_TRACE(indice);
    const std::string f = dir_.File(indice == RASTER ? "w.tvec" : "w.svec");
    TVectorMapPlugIn mapa{};
    mapa.Escritura = mapa.Escritura_2 = 1;
    // The -1 is replaced by the index of the library that was chosen. Later calls on the map go by
    // that record.
    mapa.Indice_PlugIn = -1;
    ASSERT_TRUE(l.Abre_Mapa_Vectorial(f.c_str(), mapa, error)) << error.Texto();
    EXPECT_EQ(mapa.Indice_PlugIn, indice);
    TDatosVectorPlugIn capa;
    // Sets the record's size and the defaults for fields that the caller leaves alone. The point
    // record below also begins with its size, and is filled by hand.
    Inicia_Datos_Vector(capa);
    EXPECT_EQ(capa.Tamanyo, int32_t(sizeof capa));
    EXPECT_EQ(capa.Atributo_1, -1);
    EXPECT_EQ(capa.Valor, 1.0f);
    EXPECT_EQ(capa.Visible, 1);
    EXPECT_EQ(capa.Num_Puntos, -1);
    EXPECT_EQ(capa.Zoom_1, 0.0f);
    EXPECT_EQ(capa.Opacidad, -1.0f);
    EXPECT_EQ(capa.Fuente, nullptr);
    capa.Capa = 5;
    // Without layer support adding a layer is a success that does nothing.
    EXPECT_TRUE(l.Anyade_Capa(mapa, capa, error));
    const TPuntoVectorPlugIn punto{int32_t(sizeof(TPuntoVectorPlugIn)), 1, 2, 3, -1};
    EXPECT_TRUE(l.Anyade_Polilinea(mapa, capa, 1, &punto, error));
    EXPECT_TRUE(l.Borra_Polilinea(mapa, 12, error));
    EXPECT_TRUE(l.Cierra_Mapa_Vectorial(mapa, error));
    const std::string s = test::Read_File(f);
    EXPECT_EQ(s.find("L 5") != std::string::npos, indice == RASTER);
    EXPECT_NE(s.find("D 12\nCLOSED\n"), std::string::npos);
  }
  // For reading, just the one flag is set and everything else stays zero.
  TVectorMapPlugIn mapa{};
  mapa.Lectura = 1;
  test::Write_File(dir_.File("r.tvec"), "P 1 0 1 0 0 0 -\nV 1 1 1\n");
  ASSERT_TRUE(l.Abre_Mapa_Vectorial(dir_.File("r.tvec").c_str(), mapa, error));
  TDibujoVectorial d;
  // The adapter keeps a pointer to the drawing and offers the record of callbacks that the library
  // fills it with, so the drawing must outlive it.
  TReadVectorMapPlugInVetra lector(&d);
  ASSERT_TRUE(l.Lee_Mapa_Vectorial(mapa, lector.Lectura, error, nullptr));
  EXPECT_EQ(d.Polilineas.Elem_Const(0).Num_Puntos(), 1);
  EXPECT_TRUE(l.Cierra_Mapa_Vectorial(mapa, error));
  EXPECT_FALSE(l.Abre_Mapa_Vectorial(dir_.File("x.nop").c_str(), mapa, error));
  EXPECT_STREQ(error.Texto(), "The plugin has no vector map open functions.");
  EXPECT_FALSE(l.Abre_Mapa_Vectorial(dir_.File("throwopen.tvec").c_str(), mapa, error));
  EXPECT_STREQ(error.Texto(), "Exception in VetraPlugIn_Open_Vector_Map");
}

// ---------------------------------------------------------------------------
// Waypoints

TEST_F(PlugInsRaster, WaypointsOneByOneOrAsAnOziExplorerText) {
  Registra_Servicios_PlugIns();
  // The test runs on a configuration file of its own, because it changes the configured datum and
  // must not touch the one in use. The global pointer is saved here and put back further down,
  // before cfg is destroyed.
  const std::unique_ptr<TConfig> cfg = test::Config_Nueva(dir_.File("gps.ini"));
  TConfig* const anterior = config;
  config = cfg.get();
  const int wgs84 = Indice_Datum_Configurado();
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  // A datum other than WGS 84 is needed, or the conversion would change nothing and could not be
  // checked.
  Pon_Indice_Datum_Configurado(ed50);

  const std::string f = dir_.File("list.twp");
  test::Write_File(f, "2.25 41.5 Summit|Top of the hill|Flag\n-3.5 -91 Nowhere|-|X\n10 20 Plain\xe0|-|\n");
  TBalizas lista(nullptr);
  DString error;
  ASSERT_TRUE(lista.Abre(f.c_str(), error, nullptr)) << error.Texto();
  // Three records are written and the one at latitude -91 is dropped.
  ASSERT_EQ(lista.Num_Balizas(), 2);  // no latitude -91
  const TBaliza& a = lista.Baliza(0);
  EXPECT_STREQ(a.Nombre_Baliza.Texto(), "Summit");
  EXPECT_STREQ(a.Descripcion.Texto(), "Top of the hill");
  EXPECT_STREQ(a.Simbolo.Texto(), "Flag");
  // WGS 84 from the plug-in, in the configured datum in the list.
  TPuntoGrados g(2.25, 41.5);
  DString e;
  // Repeats the conversion on its own to get the expected value, from index 0 to the European
  // datum.
  ASSERT_TRUE(Transforma_Grados_Datum(g, 0, ed50, e));
  EXPECT_NEAR(a.Coord.Longitud, g.x, 1e-12);
  EXPECT_NEAR(a.Coord.Latitud, g.y, 1e-12);
  // The shift has to be larger than 0.00001 degrees; otherwise a list that kept the original
  // coordinates could pass as converted.
  EXPECT_GT(std::abs(a.Coord.Longitud - 2.25), 1e-5);
  EXPECT_STREQ(lista.Baliza(1).Nombre_Baliza.Texto(), "Plain\xc3\xa0");
  EXPECT_STREQ(lista.Baliza(1).Descripcion.Texto(), "");
  Pon_Indice_Datum_Configurado(wgs84);
  config = anterior;

  // The callback form leaves the text empty.
  DString texto("old"), err;
  TBalizas otra(nullptr);
  // The record holds its own size, the list to fill and the function that adds each waypoint. The
  // library hands the list back to that function, so the list must exist for the whole call.
  TLecturaBalizasPlugIn lectura{int32_t(sizeof(TLecturaBalizasPlugIn)), &otra, Anyade_Baliza_PlugIn};
  ASSERT_TRUE(Lista_Mapas_PlugIn().Lee_Waypoints(f.c_str(), texto, err, &lectura));
  EXPECT_STREQ(texto.Texto(), "");
  EXPECT_EQ(otra.Num_Balizas(), 2);

  // The text form: an OziExplorer waypoint file.
  const std::string o = dir_.File("list.stw");
  // Four heading lines and one waypoint, with the latitude before the longitude, the reverse of
  // the callback file above. Here the library returns text, and the program's own reader for this
  // format takes it from there.
  test::Write_File(o,
                   "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\ngarmin\r\n"
                   "1,Camp,41.500000,2.250000,35000.0,0,1,3,0,65535,Base camp,0,0,0,-777,6,0,17\r\n");
  TBalizas ozi(nullptr);
  ASSERT_TRUE(ozi.Abre(o.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(ozi.Num_Balizas(), 1);
  EXPECT_TRUE(ozi.Ozi);
  EXPECT_STREQ(ozi.Baliza(0).Nombre_Baliza.Texto(), "Camp");
  EXPECT_NEAR(ozi.Baliza(0).Coord.Latitud, 41.5, 1e-9);

  TBalizas nada(nullptr);
  EXPECT_FALSE(Lee_PlugIn(nada, dir_.File("throw.twp").c_str(), error));
  EXPECT_STREQ(error.Texto(), "Exception in VetraPlugIn_Read_Wpts2");
  EXPECT_FALSE(Lee_PlugIn(nada, dir_.File("x.nop").c_str(), error));
  EXPECT_STREQ(error.Texto(), "There is No plugIn for this extension");
  // Both extensions were registered globally at the start of this test and are removed so that
  // later tests do not find them.
  for (const char* x : {"twp", "stw"}) balizas::Registra_Lector_Balizas(x, nullptr);
}

}  // namespace
