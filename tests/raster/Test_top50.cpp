// TOP50 sheets through the stand-in side library (tests/raster/lib) copied
// into a program folder of the test's own: the installation check, the
// viewer's zone rules, and a sheet opened as a calibrated map.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Charts.h"
#include "Charts_util.h"
#include "Dib_formato.h"
#include "Dib_ig.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Top50.h"
#include "Top50_prueba.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;

// The paint window: its client follows the requests up to a limit.
class Forma_Prueba : public TFormaPaintTOP50 {
 public:
  int Maximo = 100000;
  int Ancho = 0, Alto = 0;
  void* Ventana() override { return this; }
  void Pon_Cliente(int w, int h) override {
    Ancho = std::min(w, Maximo);
    Alto = std::min(h, Maximo);
  }
  TRectIG Cliente() override { return TRectIG(0, 0, Ancho, Alto); }
};

class Top50 : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir_.Path());
    top50::Olvida();
    forma_ = std::make_unique<Forma_Prueba>();
    Pon_Forma_Paint_TOP50(forma_.get());
  }
  void TearDown() override {
    top50::Olvida();
    Pon_Forma_Paint_TOP50(nullptr);
    if (lib_) dlclose(lib_);
    plat::Set_Program_Folder(anterior_);
  }
  // The library in the program folder; its state is that copy's, which the program loads too.
  void Instala(bool ayudante) {
    fs::copy_file(TEST_TOP50_LIB, dir_.File(top50::BIBLIOTECA));
    if (ayudante) test::Write_File(dir_.File(top50::AYUDANTE), "helper");
    lib_ = dlopen(dir_.File(top50::BIBLIOTECA).c_str(), RTLD_NOW);
    ASSERT_NE(lib_, nullptr);
    e_ = reinterpret_cast<TTop50_Prueba>(dlsym(lib_, "Top50_Prueba"))();
  }
  std::string anterior_;
  test::Temp_Dir dir_;
  std::unique_ptr<Forma_Prueba> forma_;
  void* lib_ = nullptr;
  top50prueba::TEstado* e_ = nullptr;
};

TEST_F(Top50, InstallationCheck) {
  DString error;
  EXPECT_FALSE(Comprueba_Top50(error));
  EXPECT_EQ(std::string(error.Texto()).rfind(
                "The TOP50 PlugIn has not been installed correctly. Please contact Senderix for help, ", 0),
            0u);
  // A missing library fails every action before any call.
  TVisorTOP50 v;
  EXPECT_FALSE(v.Abre("Hoja 1.top50", error, true));
  TDatosCalibracionTOP50 c{};
  EXPECT_FALSE(Lee_Calibracion_Top50("Hoja 1", c, error));
  EXPECT_EQ(top50::Funciones(), nullptr);

  Instala(false);
  EXPECT_FALSE(Comprueba_Top50(error));
  EXPECT_EQ(std::string(error.Texto()).rfind(
                "The TOP50 PlugIn has not been installed correctly. File dataux.dat needed!. Please contact", 0),
            0u);
  test::Write_File(dir_.File(top50::PAQUETE), "not a zip");
  EXPECT_FALSE(Comprueba_Top50(error));
  EXPECT_STREQ(error.Texto(), "The TOP50 PlugIn has not been installed correctly. File dataux.dat corrupted!");
  // The helper comes out of the package on first use; later uses find it.
  test::Write_File(dir_.File("fuente"), "helper library");
  fs::remove(dir_.File(top50::PAQUETE));
  ASSERT_TRUE(Crea_Zip_Un_Fichero(dir_.File(top50::PAQUETE).c_str(), top50::AYUDANTE, dir_.File("fuente").c_str()));
  EXPECT_TRUE(Comprueba_Top50(error)) << error.Texto();
  EXPECT_EQ(test::Read_File(dir_.File(top50::AYUDANTE)), "helper library");
  fs::remove(dir_.File(top50::PAQUETE));
  EXPECT_TRUE(Comprueba_Top50(error));
}

TEST_F(Top50, TheViewerOpensASheetAndDrawsZonesByTheRules) {
  Instala(true);
  TVisorTOP50 v;
  DString error;
  ASSERT_TRUE(v.Abre("\\Hoja 1.top50", error, true)) << error.Texto();
  EXPECT_EQ(e_->abiertas, (std::vector<std::string>{"Hoja 1"}));
  EXPECT_EQ(v.Ancho, 3000);
  EXPECT_EQ(v.Alto, -2000);
  EXPECT_EQ(v.Bits_Por_Pixel(), 4);
  EXPECT_EQ(e_->inicios, 1);
  EXPECT_EQ(e_->ventana, forma_.get());

  struct Caso {
    const char* nombre;
    TRectIG origen, destino;
    bool llama;
    int w, h;
    double escala;
  };
  const Caso casos[] = {
      {"scale 5: grey", TRectIG(0, 0, 4000, 2000), TRectIG(0, 0, 800, 400), false, 10, 10, 0},
      {"scale 4: drawn", TRectIG(0, 0, 4000, 2000), TRectIG(0, 0, 1000, 500), true, 1000, 500, 4.0},
      {"never enlarged", TRectIG(1000, 1000, 1100, 1100), TRectIG(0, 0, 400, 400), true, 100, 100, 1.0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    e_->zonas.clear();
    TDibIG destino;
    TParamsSubTDib p;
    p.bitmap = &destino;
    ASSERT_TRUE(v.Lee_Zona(c.origen, c.destino, &p));
    EXPECT_EQ(p.estado, 1);
    EXPECT_EQ(destino.Ancho(), c.w);
    EXPECT_EQ(std::abs(destino.Alto()), c.h);
    ASSERT_EQ(e_->zonas.size(), c.llama ? 1u : 0u);
    if (!c.llama) {
      EXPECT_EQ(destino.Get_Pixel(5, 5).valor & 0xFFFFFF, 0x999999u);  // 153 in each channel
      continue;
    }
    EXPECT_EQ(e_->zonas[0].w, c.w);
    EXPECT_DOUBLE_EQ(e_->zonas[0].escala, c.escala);
    EXPECT_EQ(e_->zonas[0].cx, (c.origen.left + c.origen.right) / 2);
  }
  // The picture keeps the library's rows: the top-left pixel is sheet (1000, 1000).
  TDibIG destino;
  TParamsSubTDib p;
  p.bitmap = &destino;
  ASSERT_TRUE(v.Lee_Zona(TRectIG(1000, 1000, 1100, 1100), TRectIG(0, 0, 100, 100), &p));
  const TColorIG arriba = destino.Get_Pixel(0, std::abs(destino.Alto()) - 1);
  EXPECT_EQ(arriba.GetR(), 1000 / 16);
  EXPECT_EQ(arriba.GetG(), uint8_t(1000 / 8));

  // A window smaller than the zone: the centre moves by half the uncovered part and both outlines are black.
  forma_->Maximo = 80;
  e_->zonas.clear();
  ASSERT_TRUE(v.Lee_Zona(TRectIG(1000, 1000, 1100, 1100), TRectIG(0, 0, 100, 100), &p));
  EXPECT_EQ(e_->zonas[0].cx, 1050 - 10);
  EXPECT_EQ(destino.Get_Pixel(1, std::abs(destino.Alto()) - 1 - 40).valor & 0xFFFFFF, 0u);
  v.Cierra();
  EXPECT_EQ(e_->cerradas, 1);
  // A second viewer does not start the library again.
  TVisorTOP50 otro;
  EXPECT_FALSE(otro.Abre("Hoja 9.top50", error, true));
  EXPECT_STREQ(error.Texto(), "Sheet not found");
  EXPECT_EQ(e_->inicios, 1);
}

TEST_F(Top50, ASheetOpensAsACalibratedMap) {
  mapas_test::Datum_Configurado wgs("WGS 84");
  Instala(true);
  TMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre_TOP50("Hoja 1.top50", error)) << error.Texto();
  EXPECT_EQ(m.Ancho, 3000);
  EXPECT_EQ(m.Alto, 2000);
  EXPECT_EQ(m.Datum, test::Indice("European 1950"));
  EXPECT_EQ(m.Proyeccion_Mapa.Tipo(), 19);
  ASSERT_EQ(m.Puntos.Num(), 4);
  EXPECT_EQ(m.Puntos.Punto(2).Pixel.x, 3000);
  EXPECT_DOUBLE_EQ(m.Puntos.Punto(2).Coordenada.Y(), 48.3);
  // The picture through the image class: the sheet's size, drawn on demand.
  TDibIGformat dib;
  ASSERT_TRUE(dib.Lee("Hoja 1.top50", error)) << error.Texto();
  EXPECT_EQ(dib.Ancho(), 3000);
  EXPECT_EQ(std::abs(dib.Alto_Con_Signo()), 2000);

  // A datum the program does not know, read only within its field.
  e_->datum = std::string(96, 'Q');
  TMapa n(nullptr);
  EXPECT_FALSE(n.Abre_TOP50("Hoja 1.top50", error));
  EXPECT_EQ(std::string(error.Texto()), std::string(Idioma_DorodEDE.Texto(56)) + std::string(96, 'Q'));
  // Never more than ten points.
  e_->datum = "European 1950";
  e_->puntos = 500;
  TMapa o(nullptr);
  o.Abre_TOP50("Hoja 1.top50", error);
  EXPECT_EQ(o.Puntos.Num(), 10);
}

}  // namespace
