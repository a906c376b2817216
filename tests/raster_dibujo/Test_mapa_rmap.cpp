// RMAP maps: a calibrated map saved as RMAP carries its definition inside
// the container, opens again from that file alone with the same corners, and
// its picture is drawn by the chart set where the calibration puts it.
#include <gtest/gtest.h>

#include <filesystem>

#include "Pintura_util.h"
#include "Rmap.h"

namespace {

using namespace pintura_test;

class Documento_Vacio : public TElementoGPS {
 public:
  Documento_Vacio() : TElementoGPS(TIPO_ELEM_CJTO_CHARTS, nullptr) {}
};

class MapaRmap : public Entorno_Pintura {
 protected:
  test::Temp_Dir dir;
};

TEST_F(MapaRmap, SavedMapOpensFromTheContainerAndIsDrawnWhereItBelongs) {
  auto imagen = Imagen_Bloques(300, 200);
  const auto copia = Imagen_Bloques(300, 200);
  auto fuente = Mapa_Con(std::move(imagen), -150, 100, 1.0);
  const std::string nombre = dir.File("bloques.rmap");
  DString error;
  ASSERT_TRUE(fuente->Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(fuente->Fichero.Texto(), nombre.c_str());

  auto m = std::make_unique<TMapa>(nullptr);
  ASSERT_TRUE(m->Abre(nombre.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(m->Fichero.Texto(), nombre.c_str());
  EXPECT_STREQ(m->Fichero_Imagen.Cadena.Texto(), nombre.c_str());
  EXPECT_EQ(m->Ancho, 300);
  EXPECT_EQ(m->Alto, 200);
  for (const vector2D& p : {vector2D(0, 0), vector2D(300, 0), vector2D(300, 200), vector2D(0, 200)}) {
    TPuntoCoord a, b;
    ASSERT_TRUE(fuente->Pixel_a_Coordenada(p, a));
    ASSERT_TRUE(m->Pixel_a_Coordenada(p, b));
    // The definition keeps 8 decimals of a degree (about a millimetre).
    EXPECT_NEAR(a.Longitud, b.Longitud, 1e-8);
    EXPECT_NEAR(a.Latitud, b.Latitud, 1e-8);
  }

  // Drawn by the chart set: the picture is read from the container itself.
  bool falta = false;
  ASSERT_TRUE(m->Carga(0, error, falta, false, nullptr)) << error.Texto();
  ASSERT_NE(m->Imagen, nullptr);
  EXPECT_EQ(m->Imagen->Ancho(), 300);
  Documento_Vacio doc;
  TCjtoCharts set(&doc);
  TMapa* abierto = m.release();
  ASSERT_TRUE(set.Anyade_Mapa(abierto, error)) << error.Texto();
  Mapa vista(400, 300, 1.0);
  set.Pinta_Mapas(vista, true, false, nullptr, true, false, false, 2, nullptr);
  vista.Guarda_Si_Pedido("rmap.png");
  ASSERT_NE(abierto->Imagen, nullptr);
  int comprobados = 0;
  EXPECT_EQ(Pixeles_Erroneos(vista, *abierto, *copia, &comprobados), 0);
  EXPECT_GT(comprobados, 1000);
  EXPECT_EQ(vista.Pixel(25, 25), TColorIG(0xFFFFFFu));  // outside the map: the background

  // Saving it again under its own name rewrites the definition in place.
  TVisorSenderixFormat visor;
  ASSERT_TRUE(visor.Abre(nombre.c_str(), error, true)) << error.Texto();
  abierto->Color_Transparente = 0x123456;
  ASSERT_TRUE(abierto->Graba_IMP_En_RMAP(visor, error)) << error.Texto();
  visor.Cierra();
  TMapa otra(nullptr);
  ASSERT_TRUE(otra.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(otra.Color_Transparente, 0x123456);
}

TEST_F(MapaRmap, ContainersWithoutADefinitionAreRefusedWithAText) {
  auto imagen = Imagen_Bloques(50, 40);
  DString error;
  const std::string sola = dir.File("sola.rmap");
  ASSERT_TRUE(Graba_Como_RMAP(*imagen, sola.c_str(), error, nullptr)) << error.Texto();
  TMapa m(nullptr);
  EXPECT_FALSE(m.Abre(sola.c_str(), error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
  test::Write_File(dir.File("roto.rmap"), "SenderixRasterImage garbage");
  EXPECT_FALSE(m.Abre(dir.File("roto.rmap").c_str(), error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
}

}  // namespace
