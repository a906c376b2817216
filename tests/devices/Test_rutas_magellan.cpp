/*
 * Exercises the Magellan route format in both directions: a route built in memory is written,
 * checked as text and read back through TRuta::Abre, and hand-written files then try the reader's
 * continuation, multi-route and error handling. The fixture registers Lee_Magellan as the reader
 * before each test, because Abre is how the tests reach it. Each test works on a file in the
 * fixture's temporary folder, so write, inspect and reopen have to follow in that order.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fichero_qor.h"
#include "Ruta.h"
#include "Rutas_magellan.h"
#include "Test_util.h"

namespace {

class RutasMagellan : public ::testing::Test {
 protected:
  void SetUp() override {
    rutas::Registra_Lector_Magellan(
        [](TRuta& r, const DString& p, TFicheroQOR& f, DString& e) { return Lee_Magellan(r, p, f, e); });
  }
  // The route holds the waypoint itself, so a change through the returned reference after
  // insertion, such as Descripcion, still reaches the written file.
  static TBaliza& Anyade(TRuta& r, const char* nombre, double lon, double lat, float alt) {
    auto* b = new TBaliza(&r);
    b->Nombre_Baliza = nombre;
    b->Coord = TPuntoCoord(lon, lat, alt);
    r.Inserta_Baliza(b, -1, false);
    return *b;
  }
  test::Temp_Dir dir;
};

TEST_F(RutasMagellan, WrittenRouteReadsBackInUpperCaseWithoutAccents) {
  TRuta r(nullptr);
  Anyade(r, "Café", 2.5, 41.25, 123.7f).Descripcion = "one, two";
  Anyade(r, "Pic", -3.125, -12.5, -9999.f);
  r.Num_Ruta_GPS = 3;
  r.Fichero.Asigna("/x/ruta.rte");
  DString error;
  const std::string f = dir.File("mag.rte");
  ASSERT_TRUE(Graba_Magellan(r, f.c_str(), error)) << error.Texto();
  const std::string texto = test::Read_File(f);
  EXPECT_EQ(texto.rfind("$PMGNFMT,%RTE,NUM_MSG,", 0), 0u);
  EXPECT_EQ(texto.substr(texto.size() - 17), "$PMGNCMD,END*3D\r\n");
  // 41.25 degrees become 41 degrees 15 minutes, 4115.000; the altitude 123.7 is cut to 123, and
  // the comma in the description turns into a space so that it cannot split the field.
  EXPECT_NE(texto.find("$PMGNWPL,4115.000,N,00230.000,E,123,M,CAFE,one  two,"), std::string::npos);
  EXPECT_NE(texto.find("$PMGNWPL,1230.000,S,00307.500,W,0,M,PIC,,"), std::string::npos);
  EXPECT_NE(texto.find("$PMGNRTE,1,1,c,3,RUTA,CAFE,a,PIC,a*"), std::string::npos);

  TRuta l(nullptr);
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(l.Fichero.Cadena, DString(f.c_str()));
  EXPECT_EQ(l.Num_Ruta_GPS, 3);
  ASSERT_EQ(l.Num_Balizas(), 2);
  EXPECT_EQ(l.Elem(0).Nombre_Baliza, "CAFE");
  EXPECT_EQ(l.Elem(1).Nombre_Baliza, "PIC");
  EXPECT_NEAR(l.Elem(0).Coord.Latitud, 41.25, 1e-9);
  EXPECT_NEAR(l.Elem(1).Coord.Longitud, -3.125, 1e-9);
  EXPECT_EQ(l.Elem(0).Coord.Altitud, 123.f);
  EXPECT_EQ(l.Elem(0).Descripcion, "one  two");
  EXPECT_FALSE(l.Esta_Modificado());
}

TEST_F(RutasMagellan, ContinuationsPendingRoutesAndErrors) {
  const std::string f = dir.File("m.rte");
  // LOST starts at message 2 of 2 with no first part and is dropped, ONE joins its two messages
  // into A, B, C, and TWO waits in Rutas_Pendientes without its ../ path.
  test::Write_File(f,
                   "$PMGNWPL,4115.000,N,00230.000,E,100,F,A,,a*00\r\n"
                   "$PMGNWPL,4116.000,N,00231.000,E,0,M,B,,a*00\r\n"
                   "$PMGNWPL,4117.000,N,00232.000,E,0,M,C,,a*00\r\n"
                   "$PMGNRTE,2,2,c,1,LOST,C,a*00\r\n"
                   "$PMGNRTE,2,1,c,1,ONE,A,a,B,a*00\r\n"
                   "$PMGNRTE,2,2,c,1,ONE,C,a*00\r\n"
                   "$PMGNRTE,1,1,c,2,../TWO,B,a*00\r\n"
                   "$PMGNCMD,END*3D\r\n");
  TRuta r(nullptr);
  DString error;
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(r.Num_Balizas(), 3);
  EXPECT_EQ(r.Elem(2).Nombre_Baliza, "C");
  EXPECT_NEAR(r.Elem(0).Coord.Altitud, 30.48, 1e-3);  // feet
  ASSERT_NE(r.Rutas_Pendientes, nullptr);
  ASSERT_EQ(r.Rutas_Pendientes->Num_Elems(), 1);
  EXPECT_EQ(r.Rutas_Pendientes->Elem(0).Fichero.Cadena, "TWO");
  EXPECT_EQ(r.Rutas_Pendientes->Elem(0).Num_Ruta_GPS, 2);

  test::Write_File(f, "$PMGNWPL,4115.000,N,00230.000,E,0,M,A,,a\r\n$PMGNRTE,1,1,c,1,X,Z,a\r\n");
  TRuta v(nullptr);
  EXPECT_FALSE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(error, "NMEA-Mag: Route waypoint not found");
  // The valid waypoint A read before the error must not remain.
  EXPECT_EQ(v.Num_Balizas(), 0);
  test::Write_File(f, "$PMGNWPL,4115.000,N,00230.000,E,0,M,A,,a\r\n$PMGNWPL,x,N\r\n");
  EXPECT_FALSE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(error, "NMEA-Mag: Error in the WPL message");
  test::Write_File(f, "$PMGNWPL,4115.000,N,00230.000,E,0,M,A,,a\r\n$PMGNCMD,END*3D\r\n");
  EXPECT_FALSE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(error, rutas::Error_Sin_Rutas);
}

}  // namespace
