// Pictures with masks, the symbol cache, the symbol file search and the sprite
// background keeper.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <string>

#include "Cache_bmp.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Idc_prueba.h"
#include "Test_util.h"

namespace {

// A 6x4 BMP: magenta background (the top-right pixel) with a red 2x2 square
// at (1, 1) and a blue pixel at (5, 3).
void Escribe_Bmp(const std::string& nombre) {
  QImage img(6, 4, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 255));
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
  img.setPixel(5, 3, qRgb(0, 0, 255));
  ASSERT_TRUE(img.save(QString::fromStdString(nombre), "BMP"));
}

TEST(DibIGyMask, BitmapMaskComesFromTheTopRightPixel) {
  test::Temp_Dir dir;
  std::string f = dir.File("sym.Bmp");
  Escribe_Bmp(f);
  TDibIGyMask d;
  DString error;
  ASSERT_TRUE(d.Lee(f.c_str(), error)) << error.Texto();
  EXPECT_EQ(d.Ancho(), 6);
  EXPECT_EQ(d.Alto(), 4);
  IDC_Prueba dc(10, 10, TColorIG::Verde());
  ASSERT_TRUE(d.Pinta_En(dc, TPointIG(2, 3)));
  EXPECT_EQ(dc.Pixel(2, 3), TColorIG::Verde());  // background shows through
  EXPECT_EQ(dc.Pixel(3, 4), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(4, 5), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(7, 6), TColorIG::Azul());
  EXPECT_EQ(dc.Cuenta(TColorIG::Verde(), TRectIG(0, 0, 10, 10)), 100 - 5);

  TDibIGyMask mal;
  EXPECT_FALSE(mal.Lee(dir.File("missing.bmp").c_str(), error));
  EXPECT_TRUE(mal.Esta_Vacia());
  test::Write_File(dir.File("bad.bmp"), "BM not a picture");
  EXPECT_FALSE(mal.Lee(dir.File("bad.bmp").c_str(), error));
  EXPECT_FALSE(mal.Lee(dir.File("sym.png").c_str(), error));
}

// The on-road route's manoeuvre pictures, drawn as a route waypoint's symbol
// is: scaled to 16 x 16 over the map.
TEST(DibIGyMask, TheShippedManoeuvrePicturesReadAndDrawSmall) {
  const QDir carpeta(QString(SENDERIX_SOURCE_DIR) + "/data/symbols/navigation");
  const QStringList bmps = carpeta.entryList({"*.bmp"}, QDir::Files);
  ASSERT_GE(bmps.size(), 28);
  for (const QString& nombre : bmps) {
    const std::string f = carpeta.filePath(nombre).toStdString();
    SCOPED_TRACE(f);
    TDibIGyMask d;
    DString error;
    ASSERT_TRUE(d.Lee(f.c_str(), error)) << error.Texto();
    IDC_Prueba dc(20, 20, TColorIG::Verde());
    ASSERT_TRUE(d.Pinta(dc, TRectIG(2, 2, 18, 18), TRectIG(0, 0, d.Ancho(), d.Alto())));
    const int fondo = dc.Cuenta(TColorIG::Verde(), TRectIG(0, 0, 20, 20));
    EXPECT_LT(fondo, 400) << "something of the picture is drawn";
    EXPECT_GE(fondo, 400 - 256) << "only inside its 16 x 16 box, the magenta left out";
  }
}

TEST(DibIGyMask, IconsKeepTheirOwnTransparency) {
  test::Temp_Dir dir;
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) img.setPixel(x, y, qRgba(0, 0, 255, 255));
  std::string f = dir.File("a.ICO");
  ASSERT_TRUE(img.save(QString::fromStdString(f), "ICO"));
  TDibIGyMask d;
  DString error;
  ASSERT_TRUE(d.Lee(f.c_str(), error));
  IDC_Prueba dc(16, 16);
  d.Pinta_En(dc, TPointIG(0, 0));
  EXPECT_EQ(dc.Cuenta(TColorIG::Azul(), TRectIG(0, 0, 16, 16)), 16);
  EXPECT_EQ(dc.Cuenta(TColorIG::Blanco(), TRectIG(0, 0, 16, 16)), 256 - 16);
}

TEST(DibIGyMask, RotationKeepsACopyForTheAngle) {
  // A 9x3 bar pointing right: rotated a quarter turn counter-clockwise it
  // points up.
  std::vector<uint32_t> px(27, 0xFFFFFF);
  for (int x = 0; x < 9; ++x) px[size_t(9 + x)] = 0x000000;
  px[size_t(9 + 8)] = 0xFF0000;  // red tip at the right end
  TDibIGyMask d;
  d.Asigna_Pixeles(9, 3, px.data(), TColorIG::Blanco());
  ASSERT_TRUE(d.Rota(M_PI / 2));
  EXPECT_EQ(d.Ancho(), 3);
  EXPECT_EQ(d.Alto(), 9);
  EXPECT_EQ(d.Ancho_Original(), 9);
  IDC_Prueba dc(3, 9, TColorIG::Verde());
  d.Pinta_En(dc, TPointIG(0, 0));
  EXPECT_EQ(dc.Pixel(1, 0), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(1, 8), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(0, 4), TColorIG::Verde());
  // A small change keeps the copy; back near 0 drops it, and a new angle
  // rotates again.
  EXPECT_TRUE(d.Rota(M_PI / 2 + 0.01));
  EXPECT_EQ(d.Angulo(), M_PI / 2);
  EXPECT_TRUE(d.Rota(0.01));
  EXPECT_EQ(d.Ancho(), 9);
  EXPECT_TRUE(d.Rota(M_PI / 2));
  EXPECT_EQ(d.Ancho(), 3);
}

// ---------------------------------------------------------------------------

TEST(CacheBMP, LoadsEachFileOnceIgnoringCase) {
  test::Temp_Dir dir;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("sym"))));
  Escribe_Bmp(dir.File("sym/a.bmp"));
  TCacheBMP cache;
  std::string ruta = dir.File("sym/a.bmp");
  std::string otra = dir.File("SYM/A.BMP");
  TDibIGyMask* p1 = cache.Busca_o_Carga(ruta.c_str());
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(cache.Busca_o_Carga(ruta.c_str()), p1);
  EXPECT_EQ(cache.Busca_o_Carga(otra.c_str()), p1);
  EXPECT_EQ(cache.Num_Elems(), 1);
  EXPECT_EQ(cache.Busca_Nombre("a"), p1);
  EXPECT_EQ(cache.Busca_Nombre("A"), nullptr);

  std::string falta = dir.File("sym/b.bmp");
  EXPECT_EQ(cache.Busca_o_Carga(falta.c_str()), nullptr);
  EXPECT_EQ(cache.Busca_o_Carga(falta.c_str()), nullptr);
  EXPECT_EQ(cache.Num_Elems(), 1);
  // Once the file exists it loads.
  Escribe_Bmp(falta);
  EXPECT_NE(cache.Busca_o_Carga(falta.c_str()), nullptr);
  EXPECT_EQ(cache.Num_Elems(), 2);
}

// Points the symbol settings at two folders of a temporary tree.
class SimbolosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = dir_.File("gps.ini");
    guardada_ = config;
    config = test::Config_Nueva(ini_).release();
    combo_ = dir_.File("combo");
    tot_ = dir_.File("tot");
    for (const char* d : {"combo", "tot/x/y", "tot/z", "data"})
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir_.File(d))));
    TstringConfig(true, "Directorios", "IconosBalizas_Combo_2", config, ".").Set_Valor(combo_.c_str());
    TstringConfig(true, "Directorios", "IconosBalizas_Tot_2", config, ".").Set_Valor(tot_.c_str());
  }
  void TearDown() override {
    delete config;
    config = guardada_;
  }
  std::string Busca(const char* nombre, const TStringNomFitx* companero = nullptr) {
    TStringNomFitx f;
    if (!Busca_Fichero_Simbolo(nombre, f, companero)) return "";
    return f.Cadena.Texto();
  }

  test::Temp_Dir dir_;
  std::string ini_, combo_, tot_;
  TConfig* guardada_ = nullptr;
};

TEST_F(SimbolosTest, SearchOrder) {
  EXPECT_EQ(Busca(""), "");
  EXPECT_EQ(Busca(nullptr), "");
  test::Write_File(dir_.File("tot/x/y/flag.bmp"), "x");
  EXPECT_EQ(Busca("Flag"), dir_.File("tot/x/y/flag.bmp"));
  test::Write_File(dir_.File("tot/z/Boat.ico"), "x");
  EXPECT_EQ(Busca("boat"), dir_.File("tot/z/Boat.ico"));
  test::Write_File(dir_.File("combo/Flag.BMP"), "x");
  EXPECT_EQ(Busca("Flag"), dir_.File("combo/Flag.BMP"));
  // The main folder replaces the extension; the tree adds one.
  test::Write_File(dir_.File("combo/Red Flag.BMP"), "x");
  EXPECT_EQ(Busca("Red Flag.ico"), dir_.File("combo/Red Flag.BMP"));
  test::Write_File(dir_.File("tot/z/Blue Flag.ico.ICO"), "x");
  EXPECT_EQ(Busca("Blue Flag.ico"), dir_.File("tot/z/Blue Flag.ico.ICO"));
  // An absolute name: as it is when it exists, else its file name.
  std::string abs = dir_.File("data/thing.png");
  test::Write_File(abs, "x");
  EXPECT_EQ(Busca(abs.c_str()), abs);
  EXPECT_EQ(Busca(dir_.File("nowhere/Flag").c_str()), dir_.File("combo/Flag.BMP"));
  // Beside the data file that names it.
  TStringNomFitx companero(dir_.File("data/list.wpt"));
  EXPECT_EQ(Busca("Tent", &companero), "");
  test::Write_File(dir_.File("data/Tent.BMP"), "x");
  EXPECT_EQ(Busca("Tent", &companero), dir_.File("data/Tent.BMP"));
  EXPECT_EQ(Busca("Tent"), "");
}

// Names stored by Windows programs do not match the letter case on disk.
TEST_F(SimbolosTest, SymbolFilesAreFoundWhateverTheirLetterCase) {
  test::Write_File(dir_.File("combo/red flag.bmp"), "x");
  EXPECT_EQ(Busca("Red Flag"), dir_.File("combo/red flag.bmp"));
  EXPECT_EQ(Busca("RED FLAG.ico"), dir_.File("combo/red flag.bmp"));
  test::Write_File(dir_.File("data/tent.bmp"), "x");
  TStringNomFitx companero(dir_.File("data/list.wpt"));
  EXPECT_EQ(Busca("Tent", &companero), dir_.File("data/tent.bmp"));
  EXPECT_EQ(Busca("Tents", &companero), "");
}

TEST_F(SimbolosTest, DotMeansTheFolderUnderTheProgramFolder) {
  TstringConfig(true, "Directorios", "IconosBalizas_Tot_2", config, ".").Set_Valor(".");
  TStringNomFitx esperado;
  esperado.Compone(Directorio_Programa().Texto(), "IconosBalizas_Tot_2");
  EXPECT_STREQ(Directorio_Simbolos_Todos().Texto(), esperado.Cadena.Texto());
  EXPECT_STREQ(Directorio_Simbolos_Combo().Texto(), combo_.c_str());
}

TEST_F(SimbolosTest, CacheFindsSymbolsByName) {
  Escribe_Bmp(dir_.File("combo/Camp.BMP"));
  TCacheBMP cache;
  TDibIGyMask* p = cache.Busca_Simbolo("Camp");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Ancho(), 6);
  EXPECT_EQ(cache.Busca_Nombre("Camp"), p);
  EXPECT_EQ(cache.Busca_Simbolo("Nothing"), nullptr);
}

// ---------------------------------------------------------------------------

TEST(Grabador, KeepsAndRestoresTheBackground) {
  IDC_Prueba dc(40, 30, TColorIG::Verde());
  dc.Set_Pluma(TColorIG::Azul(), 1);
  dc.Set_Brocha(TColorIG::Azul());
  dc.Pinta_Rectangulo(TRectIG(0, 0, 10, 30));  // something to keep
  TGrabador g;
  // Nothing kept: restoring draws nothing.
  g.Restaura_Zona(dc);
  EXPECT_EQ(dc.Cuenta(TColorIG::Azul(), TRectIG(0, 0, 40, 30)), 300);

  const TRectIG zona(5, 5, 20, 15);
  ASSERT_TRUE(g.Guarda_Zona(dc, zona));
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  dc.Set_Brocha(TColorIG::Rojo());
  dc.Pinta_Rectangulo(TRectIG(5, 5, 20, 15));  // the marker
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo(), TRectIG(0, 0, 40, 30)), 150);
  g.Restaura_Zona(dc);
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo(), TRectIG(0, 0, 40, 30)), 0);
  EXPECT_EQ(dc.Cuenta(TColorIG::Azul(), TRectIG(0, 0, 40, 30)), 300);
  EXPECT_EQ(dc.Pixel(15, 10), TColorIG::Verde());

  // After Olvida the kept pixels are gone.
  dc.Pinta_Rectangulo(TRectIG(5, 5, 20, 15));
  g.Olvida();
  g.Restaura_Zona(dc);
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo(), TRectIG(0, 0, 40, 30)), 150);
}

}  // namespace

TEST(DibIGyMask, MascaraDeMagentaCopiaGiradaYLectoresInstalados) {
  test::Temp_Dir dir;
  std::string f = dir.File("s.MBM");
  Escribe_Bmp(f);
  TDibIGyMask d;
  DString error;
  ASSERT_TRUE(d.Lee(f.c_str(), error)) << error.Texto();
  EXPECT_EQ(d.Color_Transparente(), TColorIG::Magenta());
  // Transparent wherever it was magenta, and black there in the picture.
  const TDibIG& m = d.Mascara();
  const TDibIG& p = d.Imagen();
  ASSERT_EQ(m.Bits_Por_Pixel(), 1);
  int transparentes = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool t = m.Get_Indice(x, y) == 1;
      transparentes += t;
      if (t) {
        EXPECT_EQ(p.Get_Pixel(x, y), TColorIG::Negro());
      }
    }
  EXPECT_EQ(transparentes, 24 - 5);
  // The rotated copy is kept for small changes and rebuilt past 0.02.
  ASSERT_TRUE(d.Rota(0.5));
  const TDibIG* primera = &d.Imagen_Pintar();
  ASSERT_NE(primera, &d.Imagen());
  ASSERT_TRUE(d.Rota(0.51));
  EXPECT_EQ(&d.Imagen_Pintar(), primera);
  EXPECT_EQ(d.Angulo(), 0.5);
  ASSERT_TRUE(d.Rota(0.53));
  EXPECT_EQ(d.Angulo(), 0.53);
  // The rotated mask is transparent in the corners.
  EXPECT_EQ(d.Mascara_Pintar().Get_Indice(0, 0), 1);
  EXPECT_EQ(d.Ancho(), d.Imagen_Pintar().Ancho());
  // Written over a background colour.
  std::string g = dir.File("fondo.bmp");
  ASSERT_TRUE(d.Graba_BMP_Con_Fondo(g.c_str(), TColorIG::Verde()));
  QImage q(QString::fromStdString(g));
  ASSERT_FALSE(q.isNull());
  EXPECT_EQ(q.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(q.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);

  // Without the readers of the image formats nothing is read.
  const TLectoresImagen* lectores = Lectores_Imagen();
  Pon_Lectores_Imagen(nullptr);
  TDibIGyMask sin;
  EXPECT_FALSE(sin.Lee(f.c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "No picture readers installed to read " + f);
  Pon_Lectores_Imagen(lectores);
}
