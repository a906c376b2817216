// Elevation files in the viewer: an SRTM tile opened through the viewer
// becomes a relief of the document's DEM set and, with the DEMs shown as
// maps, is drawn by the chart set as a relief map in hypsometric colours at
// its place on the earth.
#include <cstdint>
#include <fstream>
#include <vector>

#include "Dem.h"
#include "Relieve.h"
#include "Visor_util.h"

namespace {

// An SRTM tile of 1201 × 1201 big-endian samples rising from 0 m on the west
// edge to 2500 m on the east edge (constant along each column).
std::string Escribe_Hgt_Relieves(const std::string& ruta) {
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    const int16_t h = int16_t(c * 2500 / (n - 1));
    fila[2 * c] = uint8_t(uint16_t(h) >> 8);
    fila[2 * c + 1] = uint8_t(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
  return ruta;
}

class Relieves_Visor : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
};

TEST_F(Relieves_Visor, AnSrtmTileOpensAsAReliefAndDrawsInHypsometricColours) {
  mapa_test::Carga_Datums();
  config->Dems_as_Maps.Set_Valor(true);
  const std::string hgt = Escribe_Hgt_Relieves(dir.File("N41E002.hgt"));
  TElementoGPS* e = visor.Abre_Fichero_Tipo(hgt.c_str(), true, 0, nullptr);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Tipo, TIPO_ELEM_RELIEVE);
  auto* r = static_cast<TRelieve*>(e);
  ASSERT_NE(r->dem, nullptr);
  ASSERT_NE(r->dem->Imagen_Relieve, nullptr);
  EXPECT_EQ(visor.Relieves.Num_Relieves(), 1);
  // Opening it again gives the same relief.
  EXPECT_EQ(visor.Abre_Fichero_Tipo(hgt.c_str(), true, 0, nullptr), e);
  EXPECT_EQ(visor.Relieves.Num_Relieves(), 1);
  // The elevation answers through the set: 41.5 N, 2.2 E lies a fifth of
  // the way east.
  EXPECT_NEAR(visor.Relieves.Altura_Coord(TPuntoCoord(2.2, 41.5), -1), 500.0, 3.0);
  EXPECT_EQ(visor.Relieves.Altura_Coord(TPuntoCoord(4.5, 41.5), -1), -1);

  // A view of the whole tile.
  TPuntoCoord centro(2.5, 41.5);
  dc.Zoom_Escala_Centro(centro, 1.0 / 400.0);
  dc.Limpia();
  visor.Pinta_En_Contexto(nullptr, dc, 0, false, false);
  const TDibIG& img = *r->dem->Imagen_Relieve;
  struct Caso {
    double lon, lat;
  };
  for (const Caso& k : {Caso{2.1, 41.5}, Caso{2.5, 41.3}, Caso{2.9, 41.7}}) {
    SCOPED_TRACE(testing::Message() << k.lon << " " << k.lat);
    const TPointIG p = dc.Pixel_De(TPuntoCoord(k.lon, k.lat));
    const int col = int((k.lon - 2.0) * 1200 + 0.5), fila = int((42.0 - k.lat) * 1200 + 0.5);
    const TColorIG esperado = img.Get_Pixel(col, fila), visto = dc.Pixel(p);
    EXPECT_NEAR(visto.GetR(), esperado.GetR(), 12);
    EXPECT_NEAR(visto.GetG(), esperado.GetG(), 12);
    EXPECT_NEAR(visto.GetB(), esperado.GetB(), 12);
  }
  // Low ground and high ground differ; beyond the tile the background stays.
  const TColorIG oeste = dc.Pixel(dc.Pixel_De(TPuntoCoord(2.05, 41.5)));
  const TColorIG este = dc.Pixel(dc.Pixel_De(TPuntoCoord(2.95, 41.5)));
  EXPECT_NE(oeste, este);
  EXPECT_NE(oeste, TColorIG::Blanco());
  const TPointIG fuera = dc.Pixel_De(TPuntoCoord(1.8, 41.5));
  if (fuera.x >= 0) EXPECT_EQ(dc.Pixel(fuera), TColorIG::Blanco());

  // Closed, it leaves the set and the maps drawn: the view is blank again.
  visor.Borra_Elemento(e);
  EXPECT_EQ(visor.Relieves.Num_Relieves(), 0);
  for (const TMapa* m : visor.Charts.Orden) EXPECT_NE(static_cast<const void*>(m), static_cast<const void*>(r));
  dc.Limpia();
  visor.Pinta_En_Contexto(nullptr, dc, 0, false, false);
  EXPECT_EQ(dc.Pixel(dc.Pixel_De(TPuntoCoord(2.5, 41.3))), TColorIG::Blanco());
}

}  // namespace
