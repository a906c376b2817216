// Merging the visible maps into one map image: the plan of strips and tiles,
// the argument text, a real merge of two maps whose uncovered corners come
// out red and whose new map replaces them, the whole-image writer painted as
// one strip of two tiles, the read-only map file that stops before anything
// is rendered, a failed merge that leaves the old map file and the maps as
// they were, and command 373.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../common/Dialogos_guion.h"
#include "Dib_formato.h"
#include "Visor_senderix_unir_mapas.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;
using unir_mapas::Planifica;
using unir_mapas::TPlan;

TEST(UnirMapas, PlanOfStripsAndTiles) {
  struct Caso {
    int ancho, alto, bloque_columnas, bloque_filas;
    int franjas, alto_franja, ultima_franja, teselas, ancho_tesela, ultima_tesela;
  };
  const Caso casos[] = {
      // A whole-image writer: one strip, although the bytes alone give two.
      {10000, 1000, -1, -1, 1, 1000, 1000, 2, 8000, 2000},
      {300, 200, -1, -1, 1, 200, 200, 1, 300, 300},
      // 6000 x 3000: 54,000,000 bytes, 4 strips of 751 rows, the last 747.
      {6000, 3000, 1, 1, 4, 751, 747, 1, 6000, 6000},
      // Row blocks of 256: the strip height (751) down to a multiple of them.
      {6000, 3000, 256, 256, 6, 512, 440, 1, 6000, 6000},
      // Strips of 500 rows fill the 3000 exactly: no empty seventh strip.
      {6000, 3000, 500, 500, 6, 500, 500, 1, 6000, 6000},
      // Column blocks: the tile width a multiple of them (7936); without
      // blocks 16000 columns are two tiles, not two and an empty third.
      {16000, 100, 256, 256, 1, 100, 100, 3, 7936, 128},
      {16000, 100, -1, -1, 1, 100, 100, 2, 8000, 8000},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto << " blocks " << c.bloque_columnas);
    const TPlan p = Planifica(c.ancho, c.alto, c.bloque_columnas, c.bloque_filas);
    EXPECT_EQ(p.Franjas, c.franjas);
    EXPECT_EQ(p.Alto_Franja, c.alto_franja);
    EXPECT_EQ(p.Filas_Franja(p.Franjas - 1), c.ultima_franja);
    EXPECT_EQ(p.Teselas, c.teselas);
    EXPECT_EQ(p.Ancho_Tesela, c.ancho_tesela);
    EXPECT_EQ(p.Columnas_Tesela(p.Teselas - 1, c.ancho), c.ultima_tesela);
    int filas = 0;
    for (int i = 0; i < p.Franjas; ++i) {
      EXPECT_GT(p.Filas_Franja(i), 0);
      filas += p.Filas_Franja(i);
    }
    EXPECT_EQ(filas, c.alto);
  }
  EXPECT_EQ(unir_mapas::Bytes_Franja, 18000000);
  EXPECT_EQ(unir_mapas::Max_Ancho_Tesela, 8000);
}

TEST(UnirMapas, ArgumentText) {
  struct Caso {
    const char* texto;
    const char *mapa, *imagen;
    double escala, ratio;
    bool dibuja, dado;
  };
  const Caso casos[] = {
      {"", "", "", -1, -1, false, false},
      {"a.imp", "a.imp", "", -1, -1, false, false},
      {"a.imp,b.jp2,0.5,12", "a.imp", "b.jp2", 0.5, 12, false, false},
      {",,0,-1,1", "", "", 0, -1, true, true},
      {",x.bmp,,,0", "", "x.bmp", -1, -1, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const auto a = unir_mapas::Lee_Campos(c.texto);
    EXPECT_STREQ(a.Mapa.Texto(), c.mapa);
    EXPECT_STREQ(a.Imagen.Texto(), c.imagen);
    EXPECT_DOUBLE_EQ(a.Escala, c.escala);
    EXPECT_DOUBLE_EQ(a.Ratio, c.ratio);
    EXPECT_EQ(a.Dibuja, c.dibuja);
    EXPECT_EQ(a.Dibuja_Dado, c.dado);
  }
}

class Visor_Unir : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  int Mensaje(const char* texto, const char*, unsigned flags) override {
    mensajes.push_back(texto);
    return 1;
  }
  TMapa* Abre_Mapa(const char* fichero, int, bool, void*) override {
    abiertos.push_back(fichero);
    auto* m = new TMapa(nullptr);
    DString error;
    if (!m->Abre(fichero, error, nullptr)) {
      delete m;
      return nullptr;
    }
    Charts.Anyade_Mapa(m, error);
    return m;
  }
  std::vector<std::string> mensajes, abiertos;
};

class Unir : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  Visor_Unir visor{&dc};
  test::Guion_Instalado guion;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
  }
  // A map of one colour whose picture covers the square of `lado` metres with
  // its lower-left corner `este`, `norte` metres from the view's centre, 10 m a pixel.
  TMapa* Mapa(double este, double norte, double lado, TColorIG color, const char* nombre) {
    auto* img = new TDibIG;
    const int n = int(lado / 10);
    EXPECT_TRUE(img->Crea(n, n, 24));
    img->Rellena_Color(color);
    auto* m = new TMapa(nullptr);
    EXPECT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(este, norte), En_Metros(este + lado, norte + lado)), n, n,
                                      dc.Get_Proyeccion()));
    m->Imagen = img;
    // A real map of a file, not the rectangle's reference map.
    m->Virtual = false;
    m->Fichero.Asigna(dir.File(nombre).c_str());
    DString error;
    EXPECT_TRUE(visor.Charts.Anyade_Mapa(m, error));
    return m;
  }
  // Rows counted from the top of the picture, whatever its row order.
  static TColorIG Pixel(const TDibIGformat& img, int x, int y) {
    return img.Get_Pixel(x, img.Alto_Con_Signo() > 0 ? img.Alto() - 1 - y : y);
  }
};

const TColorIG Rojo = TColorIG::TColorIG_RGB(255, 0, 0);
const TColorIG Verde = TColorIG::TColorIG_RGB(0, 160, 0);
const TColorIG Azul = TColorIG::TColorIG_RGB(0, 0, 200);

// Two maps overlapping corner to corner: the merged picture shows each where
// it lies, red where neither does, and its map replaces them.
TEST_F(Unir, TwoMapsBecomeOneWhoseUncoveredCornersAreRed) {
  Mapa(-500, -500, 1000, Verde, "verde.imp");
  Mapa(0, 0, 1000, Azul, "azul.imp");
  const std::string imp = dir.File("unido.imp"), bmp = dir.File("unido.bmp");
  ASSERT_TRUE(visor.Unir_Mapas((imp + "," + bmp + ",0.1,-1,0").c_str())) << (visor.mensajes.empty() ? "" : visor.mensajes[0]);
  EXPECT_TRUE(visor.mensajes.empty());
  TDibIGformat img;
  DString error;
  ASSERT_TRUE(img.Lee(bmp.c_str(), error)) << error.Texto();
  // 1500 m at 10 m a pixel, within a pixel.
  EXPECT_NEAR(img.Ancho(), 150, 1);
  EXPECT_NEAR(img.Alto(), 150, 1);
  const int w = img.Ancho(), h = img.Alto();
  EXPECT_EQ(Pixel(img, 5, 5), Rojo);               // north-west: no map
  EXPECT_EQ(Pixel(img, w - 5, h - 5), Rojo);       // south-east: no map
  EXPECT_EQ(Pixel(img, 20, h - 20), Verde);        // south-west: the green map
  EXPECT_EQ(Pixel(img, w - 20, 20), Azul);         // north-east: the blue one
  // The new map alone, calibrated to the same places.
  ASSERT_EQ(visor.abiertos, std::vector<std::string>{imp});
  TMapa* unico = nullptr;
  int reales = 0;
  for (TMapa* m : visor.Charts.Mapas)
    if (m && !m->Virtual) {
      ++reales;
      unico = m;
    }
  ASSERT_EQ(reales, 1);
  TMapa& nuevo = *unico;
  vector2D p;
  ASSERT_TRUE(nuevo.Coordenada_a_Pixel(En_Metros(-500, -500), p));
  EXPECT_NEAR(p.x, 0, 1.5);
  EXPECT_NEAR(p.y, h, 1.5);
  // Its border is the union of the two squares: 8 corners, not the box.
  EXPECT_EQ(nuevo.Poligono_Coords.Num_Puntos(), 8);
  // No stand-in file stays behind.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
}

// A picture that already exists is replaced by the new one, which is written
// beside it first.
TEST_F(Unir, AnExistingPictureIsReplacedOnlyOnSuccess) {
  Mapa(-500, -500, 1000, Verde, "verde.imp");
  const std::string imp = dir.File("unido.imp"), bmp = dir.File("unido.bmp"), malo = dir.File("unido.xyz");
  test::Write_File(imp, "viejo");
  test::Write_File(malo, "viejo");
  // An image format nobody writes: the merge fails, the old files stay.
  EXPECT_FALSE(visor.Unir_Mapas((imp + "," + malo + ",0.1,-1,0").c_str()));
  ASSERT_EQ(visor.mensajes.size(), 1u);
  EXPECT_EQ(test::Read_File(imp), "viejo");
  EXPECT_EQ(test::Read_File(malo), "viejo");
  EXPECT_EQ(visor.Charts.Num_Mapas(), 1);
  EXPECT_TRUE(visor.abiertos.empty());
  // A writable one: both replaced.
  test::Write_File(bmp, "viejo");
  ASSERT_TRUE(visor.Unir_Mapas((imp + "," + bmp + ",0.1,-1,0").c_str()));
  EXPECT_NE(test::Read_File(imp), "viejo");
  TDibIGformat img;
  DString error;
  ASSERT_TRUE(img.Lee(bmp.c_str(), error)) << error.Texto();
  EXPECT_EQ(Pixel(img, 50, 50), Verde);
}

// The new picture takes its place before the new definition is written: when
// it cannot (here a folder stands where it goes), the old definition stays
// with the old picture.
TEST_F(Unir, APictureThatCannotTakeItsPlaceLeavesTheOldDefinition) {
  Mapa(-500, -500, 1000, Verde, "verde.imp");
  const std::string imp = dir.File("par.imp"), bmp = dir.File("par.bmp");
  test::Write_File(imp, "viejo");
  ASSERT_TRUE(std::filesystem::create_directory(bmp));
  test::Write_File(bmp + "/dentro", "x");
  EXPECT_FALSE(visor.Unir_Mapas((imp + "," + bmp + ",0.1,-1,0").c_str()));
  ASSERT_EQ(visor.mensajes.size(), 1u);
  EXPECT_EQ(test::Read_File(imp), "viejo");
  EXPECT_TRUE(std::filesystem::is_directory(bmp));
  EXPECT_EQ(visor.Charts.Num_Mapas(), 1);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
}

// An existing read-only map file stops before anything is rendered.
TEST_F(Unir, AReadOnlyMapFileStopsBeforeRendering) {
  Mapa(-500, -500, 1000, Verde, "verde.imp");
  const std::string imp = dir.File("solo.imp"), bmp = dir.File("solo.bmp");
  test::Write_File(imp, "viejo");
  ::chmod(imp.c_str(), 0444);
  EXPECT_FALSE(visor.Unir_Mapas((imp + "," + bmp + ",0.1,-1,0").c_str()));
  ASSERT_EQ(visor.mensajes.size(), 1u);
  EXPECT_EQ(visor.mensajes[0], "Error, the " + imp + " file is read only");
  EXPECT_FALSE(std::filesystem::exists(bmp));
  EXPECT_EQ(test::Read_File(imp), "viejo");
  ::chmod(imp.c_str(), 0644);
}

// A whole-image writer gets a 10000 x 1000 picture as one strip painted in
// two tiles of 8000 and 2000 columns.
TEST_F(Unir, AWideWholeImageIsOneStripOfTwoTiles) {
  Mapa(-500, -500, 1000, Verde, "verde.imp");
  TMapa nuevo(nullptr);
  // 10 km by 1 km at 1 m a pixel, starting at the green map's west edge.
  const TRectIG R(0, 0, 10000, 1000);
  dc.Zoom_Escala_Centro(En_Metros(0, 0), 1.0);
  TPointIG esquina;
  ASSERT_TRUE(dc.Coord_a_Pixel(En_Metros(-500, 500), esquina));
  ASSERT_TRUE(nuevo.Calibra_Rectangulo(TRectCoord(En_Metros(-500, -500), En_Metros(9500, 500)), 10000, 1000,
                                       dc.Get_Proyeccion()));
  TDatosCreaImagenTotal datos;
  datos.Mapa = &nuevo;
  datos.Visor = &visor;
  datos.Fichero_Imagen.Asigna(dir.File("ancho.bmp").c_str());
  datos.Rect = TRectIG(esquina.x, esquina.y, esquina.x + 10000, esquina.y + 1000);
  dc.Get_Vista(datos.Vista);
  datos.Con_Proyeccion = true;
  datos.Proyeccion.Copia(dc.Get_Proyeccion());
  datos.Escala = dc.Escala();
  DString error;
  ASSERT_TRUE(TVisor_Senderix::Genera_Imagen_Total(&datos, error, nullptr)) << error.Texto();
  EXPECT_EQ(datos.Franjas_Pintadas, 1);
  EXPECT_EQ(datos.Teselas_Pintadas, 2);
  EXPECT_EQ(datos.Plan->Ancho_Tesela, 8000);
  EXPECT_EQ(datos.Plan->Columnas_Tesela(1, 10000), 2000);
  // The off-screen picture keeps within a strip's bytes: 8000 x 562 pixels of
  // 32 bits, each tile painted in two bands; no strip copy beside the writer's.
  EXPECT_EQ(datos.Alto_Banda, 562);
  EXPECT_EQ(datos.Bytes_Franja_Max, 0);
  EXPECT_TRUE(datos.Necesita_Definicion);
  TDibIGformat img;
  ASSERT_TRUE(img.Lee(dir.File("ancho.bmp").c_str(), error)) << error.Texto();
  ASSERT_EQ(img.Ancho(), 10000);
  ASSERT_EQ(img.Alto(), 1000);
  EXPECT_EQ(Pixel(img, 500, 500), Verde);
  // Both tiles beyond the map are red, across the seam at column 8000.
  EXPECT_EQ(Pixel(img, 7999, 500), Rojo);
  EXPECT_EQ(Pixel(img, 8000, 500), Rojo);
  EXPECT_EQ(Pixel(img, 9999, 999), Rojo);
  // Across the band seam at row 562, inside the map and beyond it.
  EXPECT_EQ(Pixel(img, 500, 561), Verde);
  EXPECT_EQ(Pixel(img, 500, 562), Verde);
  EXPECT_EQ(Pixel(img, 990, 990), Verde);
  EXPECT_EQ(Pixel(img, 1010, 562), Rojo);
}

// Command 373: refused with more than one map; with one it asks for the
// picture and the definition and opens the new map in place of the old.
TEST_F(Unir, Command373MergesTheOneLoadedMap) {
  TMapa* verde = Mapa(-500, -500, 1000, Verde, "verde.imp");
  TMapa* azul = Mapa(2000, 2000, 500, Azul, "azul.imp");
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(373, verde, 0, nullptr));
  ASSERT_EQ(visor.mensajes, std::vector<std::string>{"This operation can only be made with one map loaded"});
  EXPECT_TRUE(guion.guion->Peticiones.empty());
  visor.Charts.Quita_Mapa(azul);
  guion.guion->Confirma(dir.File("unico.bmp"), -1);
  guion.guion->Confirma(dir.File("unico.imp"), -1);
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(373, verde, 0, nullptr));
  EXPECT_EQ(visor.mensajes.size(), 1u);
  EXPECT_EQ(guion.guion->Peticiones.size(), 2u);
  EXPECT_EQ(visor.abiertos, std::vector<std::string>{dir.File("unico.imp")});
  TDibIGformat img;
  DString error;
  ASSERT_TRUE(img.Lee(dir.File("unico.bmp").c_str(), error)) << error.Texto();
  // The map's own resolution: 100 pixels.
  EXPECT_NEAR(img.Ancho(), 100, 1);
  EXPECT_EQ(Pixel(img, 50, 50), Verde);
}

}  // namespace

namespace {

// A strip writer (RMAP, row blocks of its cells) gets the picture in several
// strips, each where it belongs: the map in the first rows, red below it.
TEST_F(Unir, AStripWriterGetsEveryStripInItsPlace) {
  Mapa(-500, -500, 1000, Verde, "verde.imp");
  // 2600 x 2600 at 1 m a pixel from the map's north-west corner: 20,280,000 bytes.
  dc.Zoom_Escala_Centro(En_Metros(0, 0), 1.0);
  TPointIG esquina;
  ASSERT_TRUE(dc.Coord_a_Pixel(En_Metros(-500, 500), esquina));
  TMapa nuevo(nullptr);
  ASSERT_TRUE(nuevo.Calibra_Rectangulo(TRectCoord(En_Metros(-500, -2100), En_Metros(2100, 500)), 2600, 2600,
                                       dc.Get_Proyeccion()));
  TDatosCreaImagenTotal datos;
  datos.Mapa = &nuevo;
  datos.Visor = &visor;
  datos.Fichero_Imagen.Asigna(dir.File("franjas.rmap").c_str());
  datos.Rect = TRectIG(esquina.x, esquina.y, esquina.x + 2600, esquina.y + 2600);
  dc.Get_Vista(datos.Vista);
  datos.Con_Proyeccion = true;
  datos.Proyeccion.Copia(dc.Get_Proyeccion());
  datos.Escala = dc.Escala();
  DString error;
  ASSERT_TRUE(TVisor_Senderix::Genera_Imagen_Total(&datos, error, nullptr)) << error.Texto();
  ASSERT_NE(datos.Plan, nullptr);
  EXPECT_GE(datos.Plan->Franjas, 2);
  EXPECT_EQ(datos.Franjas_Pintadas, datos.Plan->Franjas);
  EXPECT_EQ(datos.Teselas_Pintadas, datos.Plan->Franjas);
  EXPECT_LE(datos.Bytes_Franja_Max, unir_mapas::Bytes_Franja + int64_t(2600) * 3 * datos.Plan->Alto_Franja / 100);
  EXPECT_FALSE(datos.Necesita_Definicion);  // the container keeps the definition
  TDibIGformat img;
  ASSERT_TRUE(img.Lee(dir.File("franjas.rmap").c_str(), error)) << error.Texto();
  ASSERT_EQ(img.Ancho(), 2600);
  ASSERT_EQ(img.Alto(), 2600);
  EXPECT_EQ(Pixel(img, 500, 500), Verde);
  EXPECT_EQ(Pixel(img, 500, 1200), Rojo);
  EXPECT_EQ(Pixel(img, 500, 2599), Rojo);
  EXPECT_EQ(Pixel(img, 1500, 500), Rojo);
  // Across the first strip's last row.
  const int borde = datos.Plan->Alto_Franja;
  EXPECT_EQ(Pixel(img, 2000, borde - 1), Rojo);
  EXPECT_EQ(Pixel(img, 2000, borde), Rojo);
  // The second strip is painted from its own rows, not the map's first ones.
  ASSERT_LT(borde + 500, 2600);
  EXPECT_EQ(Pixel(img, 500, borde + 500), Rojo);
  EXPECT_EQ(Pixel(img, 500, borde - 500), borde - 500 < 1000 ? Verde : Rojo);
}

}  // namespace
