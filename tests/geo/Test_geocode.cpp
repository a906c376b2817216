// The place-name record: its address and kilometre-point texts and the
// query it reads from key/value text.
#include <gtest/gtest.h>

#include <string>

#include "Geocode.h"

namespace {

// Seeds the text with "old", so a comparison with an empty string also shows that Texto_Direccion
// clears what its argument held, even when it returns false.
std::string Direccion(const TGeoCode& g, bool* r = nullptr) {
  DString t = "old";
  const bool ok = g.Texto_Direccion(t);
  if (r) *r = ok;
  return t.Texto();
}

TEST(GeoCode, ResetKeepsCoordinateAndCarriedValues) {
  TGeoCode g;
  EXPECT_EQ(g.Id_Carretera, -1);
  EXPECT_EQ(g.Kilometro, -1);
  EXPECT_EQ(g.Numero, -1);
  EXPECT_EQ(g.Metros, -1.0);
  // The arguments are longitude, then latitude: 41 is read back below as Latitud. Vacia has to
  // leave Coord, Valor_1 and Valor_2 as they are while the texts and Numero go back to empty and
  // -1.
  g.Coord = TPuntoCoord(2, 41);
  g.Valor_1 = 5;
  g.Valor_2 = 6;
  g.Calle = "x";
  g.Nombre_Mapa = "m";
  g.Numero = 3;
  g.Vacia();
  EXPECT_TRUE(g.Calle.Es_Vacia());
  EXPECT_TRUE(g.Nombre_Mapa.Es_Vacia());
  EXPECT_EQ(g.Numero, -1);
  EXPECT_EQ(g.Coord.Latitud, 41);
  EXPECT_EQ(g.Valor_1, 5);
  EXPECT_EQ(g.Valor_2, 6);
}

TEST(GeoCode, AddressAndKilometreTexts) {
  struct Caso {
    const char* pais;
    const char* localidad;
    const char* calle;
    const char* extra;
    int numero;
    int kilometro;
    double metros;
    const char* direccion;
    const char* pk;
  } casos[] = {
      {"", "", "Main", "", -1, 12, 345.6, "Main  12+345", "12+345"},
      {"", "", "Main", "", -1, -1, 300, "Main  0.3", "0.3"},
      {"", "", "Main", "", -1, 1, 5, "Main  1+005", "1+005"},
      {"", "", "", "", -1, 12, 345.6, "", "12+345"},  // no street: no kilometre point
      {"ES", "Girona", "", "17001", 0, -1, -1, "ES  Girona   17001", ""},
      {"", "", "Gran Via", "", 7, -1, -1, "Gran Via  7  ", ""},
      {"", "", "", "Only", -1, -1, -1, "Only", ""},
      {"", "", "Km zero", "", -1, 0, -1, "Km zero  ", ""},
  };
  for (const Caso& c : casos) {
    TGeoCode g;
    g.Pais = c.pais;
    g.Localidad = c.localidad;
    g.Calle = c.calle;
    g.Texto_Extra = c.extra;
    g.Numero = c.numero;
    g.Kilometro = c.kilometro;
    g.Metros = c.metros;
    bool r = false;
    EXPECT_EQ(Direccion(g, &r), c.direccion) << c.direccion;
    // The return value tells whether the text came out non-empty. In the fourth case the address
    // is empty and false, yet the kilometre text is still 12+345.
    EXPECT_EQ(r, *c.direccion != 0) << c.direccion;
    DString pk = "old";
    // Metres are cut, not rounded, and padded to three digits: 345.6 gives 12+345 and 5 gives
    // 1+005. Without a kilometre, 300 metres become 0.3.
    EXPECT_EQ(g.Texto_Kilometro(pk), *c.pk != 0) << c.pk;
    EXPECT_EQ(std::string(pk.Texto()), c.pk);
  }
}

TEST(GeoCode, QueryReadFromKeyValueText) {
  TGeoCode g;
  g.Pais = "kept?";
  // The kilometre loses its decimals, 12.7 giving 12, and Pais is emptied although the text has no
  // key for it.
  g.Lee_Texto("street=Gran Via;pk=12.7");
  EXPECT_EQ(g.Calle, "Gran Via");
  EXPECT_EQ(g.Kilometro, 12);
  EXPECT_TRUE(g.Pais.Es_Vacia());
  g.Lee_Texto("street=Diagonal;pk=");
  EXPECT_EQ(g.Kilometro, -1);
  // A decimal comma ends the number just as a point does, so 3,9 gives 3.
  g.Lee_Texto("pk=3,9;other=1");
  EXPECT_EQ(g.Kilometro, 3);
  EXPECT_TRUE(g.Calle.Es_Vacia());
}

}  // namespace
