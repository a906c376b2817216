/*
 * Pins down the symbol table by example: numbers to names and back, then the codes used by D103,
 * Ozi, MLR and Magellan. The first test covers the Garmin numbers themselves, the second the
 * alternative names and foreign codes. The lookups are not inverse to one another, since two
 * numbers can share a name and unknown input may fall back to a default, so both directions are
 * checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "Garmin_icons.h"

namespace {
std::string S(const DString& d) { return d.Texto(); }
}  // namespace

TEST(GarminIcons, TableAndFirstMatches) {
  EXPECT_EQ(TGarminIcons::Num_Iconos(), 292);
  EXPECT_EQ(TGarminIcons::Numero_de_Nombre("waypoint"), 18);
  // An unknown name gives 18, the number of Waypoint; Geocache is unknown here although the second
  // test accepts it as an alternative name.
  EXPECT_EQ(TGarminIcons::Numero_de_Nombre("no such symbol"), 18);
  EXPECT_EQ(TGarminIcons::Numero_de_Nombre("Geocache"), 18);
  EXPECT_EQ(TGarminIcons::Numero_de_Nombre("Marina"), 0);
  EXPECT_EQ(TGarminIcons::Numero_de_Nombre("Navaid-Green-White"), 27);
  EXPECT_EQ(TGarminIcons::Numero_de_Nombre("Navaid-Red-White"), 31);
  EXPECT_EQ(TGarminIcons::Numero_de_Nombre("Seaplane Base"), 16402);
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Numero(8255)), "Closed Box");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Numero(8192)), "__8192");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Numero(9999)), "_garminID9999");
  // Number 34 has the same name as 27, and the search by name above returns 27.
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Numero(34)), "Navaid-Green-White");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Numero(16)), "Red Square");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Numero(181)), "Residence 2");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Numero(-1)), "2");
}

TEST(GarminIcons, WrittenNamesAndCodes) {
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Nombre_Alternativo("Geocache")), "Closed Box");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Nombre_Alternativo("closed box")), "Closed Box");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Nombre_Alternativo("Diamond, Green")), "Green Diamond");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Nombre_Alternativo("Square, Red")), "Red Square");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Nombre_Alternativo("Some Symbol")), "Some Symbol");
  EXPECT_EQ(TGarminIcons::Codigo_D103_de_Nombre("Bell"), 0);
  EXPECT_EQ(TGarminIcons::Codigo_D103_de_Nombre("Car"), 3);
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_D103(9)), "Skull and Crossbones");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_D103(-1)), "Bell");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Ozi(70)), "Waypoint");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Ozi(500)), "");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Ozi(34)), "Man Overboard");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Ozi(17)), "Controlled Area");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Ozi(-1)), "Residence 2");
  // Unknown names take the code of Waypoint, while a known symbol without an MLR code, such as
  // Marina, gives -1.
  EXPECT_EQ(TGarminIcons::Codigo_MLR_de_Nombre("Waypoint"), '5');
  EXPECT_EQ(TGarminIcons::Codigo_MLR_de_Nombre("Marina"), -1);
  EXPECT_EQ(TGarminIcons::Codigo_MLR_de_Nombre("nothing"), '5');
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_MLR('B')), "M");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_MLR('Z')), "Z");
  EXPECT_EQ(S(TGarminIcons::Codigo_Magellan_de_Nombre("Marina")), "w");
  EXPECT_EQ(S(TGarminIcons::Codigo_Magellan_de_Nombre("Bell")), "ai");
  // Codes are case-sensitive. Bell is written as ai, yet ai reads back as Waypoint.
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Magellan("AI")), "");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Magellan("ai")), "Waypoint");
  EXPECT_EQ(S(TGarminIcons::Nombre_de_Codigo_Magellan("aa")), "tree");
}
