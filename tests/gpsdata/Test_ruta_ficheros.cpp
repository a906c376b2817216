/*
 * Exercises how TRuta is saved to and loaded from its own rte text, GPX, OziExplorer files and IGC
 * declaration records. The round-trip tests fill a route with the fixture's helpers, write it
 * under dir, load it into a second TRuta and compare the two within a tolerance. Other tests feed
 * hand-written text to pin down what a reader skips, what makes it fail and which error it leaves.
 * Settings passed to Usa are put in place before the save or load that depends on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Campos_util.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Xml_qor.h"
#include "Datums_util.h"

namespace {

// Shared setup for the route tests. The base SetUp runs first, then the language and datum loads,
// because tests below compare message texts and read files whose header names a datum.
class RutaFicheros : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
  }
  // Allocates a waypoint and hands it to r, so callers keep only the reference and never delete
  // it. Index -1 appends: Llena relies on this to get Start at 0 and Finish at 1.
  static TBaliza& Anyade(TRuta& r, const char* nombre, double lon, double lat, float alt = 100) {
    auto* b = new TBaliza(&r);
    b->Nombre_Baliza = nombre;
    b->Coord = TPuntoCoord(lon, lat, alt);
    r.Inserta_Baliza(b, -1, false);
    return *b;
  }
  // Two waypoints, the first with a leg of three vertices.
  static void Llena(TRuta& r) {
    Anyade(r, "Start", 2.0, 41.0, 120);
    Anyade(r, "Finish", 2.02, 41.01, 340.5f);
    // The middle vertex lies well off the straight line, which would pass latitude 41.0025 at
    // longitude 2.005. That makes the detailed leg measurably longer than the direct distance.
    // Index 0 hangs the leg on the first waypoint.
    auto* p = new TPolilineaCoords(nullptr);
    p->Anyade_Punto(TPuntoCoord(2.0, 41.0, 120));
    p->Anyade_Punto(TPuntoCoord(2.005, 41.008, 200));
    p->Anyade_Punto(TPuntoCoord(2.02, 41.01, 340));
    r.Asigna_Tramo(p, 0);
  }
  // Counts matches, overlapping ones included, since the search resumes one character after the
  // last hit: "aa" is found twice in "aaa".
  static int Cuenta(const std::string& texto, const std::string& trozo) {
    int n = 0;
    for (size_t p = texto.find(trozo); p != std::string::npos; p = texto.find(trozo, p + 1)) ++n;
    return n;
  }
};

TEST_F(RutaFicheros, OwnRteRoundTripKeepsLegVerticesAndMeasuresThem) {
  // Must precede the save. With 0 the positions come back only to within a small distance, hence
  // the looser tolerances here than in DegreesModeAndDeviceNumber, which leaves this setting alone
  // and gets a U line.
  Usa("[Coordenadas]\nSistema_Guardar=0\n");
  TRuta r(nullptr);
  Llena(r);
  r.Color = TColorIG(255);
  r.Ancho = 3;
  DString error;
  const std::string f = dir.File("trip.rte");
  ASSERT_TRUE(r.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_FALSE(r.Esta_Modificado());
  const std::string texto = test::Read_File(f);
  // Ten characters reach exactly to the carriage return, so this also proves that the datum name
  // ends the line and that lines end in CR LF.
  EXPECT_EQ(texto.substr(0, 10), "G  WGS 84\r");
  EXPECT_EQ(texto.find("U  "), std::string::npos);  // mode 0 writes none
  // Colour 255, the file name without its extension, width 3, and -1 because no device number was
  // set.
  EXPECT_NE(texto.find("\r\nR  255,trip,3,-1\r\n"), std::string::npos);
  EXPECT_EQ(Cuenta(texto, "\np  "), 3);
  // The vertices stand between the two waypoints' lines.
  EXPECT_LT(texto.find("W  Start"), texto.find("\np  "));
  EXPECT_GT(texto.find("W  Finish"), texto.rfind("\np  "));
  EXPECT_EQ(texto.substr(texto.size() - 4), "\r\n\r\n");

  TRuta l(nullptr);
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(l.Fichero.Cadena, DString(f.c_str()));
  EXPECT_EQ(l.Color.valor, 255u);
  EXPECT_EQ(l.Ancho, 3);
  EXPECT_EQ(l.Num_Ruta_GPS, -1);
  ASSERT_EQ(l.Num_Balizas(), 2);
  EXPECT_EQ(l.Elem(1).Nombre_Baliza, "Finish");
  // ASSERT rather than EXPECT, because the lines below dereference the leg and a null one would
  // crash the whole run.
  ASSERT_NE(l.Elem(0).Tramo, nullptr);
  ASSERT_EQ(l.Elem(0).Tramo->Num_Puntos(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(l.Elem(0).Tramo->Punto(i).Distancia(r.Elem(0).Tramo->Punto(i), 1), 0, 0.2) << i;
    EXPECT_NEAR(l.Elem(0).Tramo->Punto(i).Altitud, r.Elem(0).Tramo->Punto(i).Altitud, 1e-3);
  }
  // Length and bounds recomputed: the reloaded route measures the detailed leg.
  EXPECT_NEAR(l.Distancia_Total(), r.Distancia_Total(), 0.5);
  // Through the middle vertex the route is roughly 2.26 km, against about 2.02 km straight, so a
  // reader that lost the vertices or measured only between waypoints fails here.
  EXPECT_GT(l.Distancia_Total(), l.Elem(0).Coord.Distancia(l.Elem(1).Coord, 1) + 1);
  EXPECT_TRUE(l.Elem(0).Tramo->Limites.Es_Valida());
  EXPECT_NEAR(l.Elem(0).Tramo->Limites.Max_X, 2.02, 1e-4);
  // Filling the route while loading must not count as an edit.
  EXPECT_FALSE(l.Esta_Modificado());
}

TEST_F(RutaFicheros, DegreesModeAndDeviceNumber) {
  TRuta r(nullptr);
  Llena(r);
  r.Num_Ruta_GPS = 4;
  r.Elem(1).Radio = 400;
  DString error;
  const std::string f = dir.File("grados.rte");
  ASSERT_TRUE(r.Gravate_Como(f.c_str(), error, nullptr));
  EXPECT_NE(test::Read_File(f).find("\r\nU  1\r\n"), std::string::npos);
  TRuta l(nullptr);
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(l.Num_Ruta_GPS, 4);
  EXPECT_EQ(l.Elem(1).Radio, 400.f);
  // Degrees are written with enough decimals to come back within 1e-9, for waypoints and leg
  // vertices alike.
  EXPECT_NEAR(l.Elem(1).Coord.Latitud, 41.01, 1e-9);
  EXPECT_NEAR(l.Elem(0).Tramo->Punto(1).Longitud, 2.005, 1e-9);
}

TEST_F(RutaFicheros, BoundsOnlyStopsAtTheBoundsLine) {
  TRuta r(nullptr);
  Llena(r);
  DString error;
  const std::string f = dir.File("b.rte");
  ASSERT_TRUE(r.Gravate_Como(f.c_str(), error, nullptr));
  TRuta l(nullptr);
  // The last argument 1 ends the read early: it still succeeds, but the route has no waypoints and
  // only its bounds can be used.
  ASSERT_TRUE(l.Abre_Ex(f.c_str(), error, nullptr, 1));
  EXPECT_EQ(l.Num_Balizas(), 0);
  TRectCoord rect;
  ASSERT_TRUE(l.Anyade_Limites(rect));
  // Corner 1 holds the smallest longitude and latitude and corner 2 the largest, taken from the
  // 2.0 to 2.02 and 41.0 to 41.01 span of Llena.
  EXPECT_NEAR(rect.Esquina1.X(), 2.0, 1e-6);
  EXPECT_NEAR(rect.Esquina1.Y(), 41.0, 1e-6);
  EXPECT_NEAR(rect.Esquina2.X(), 2.02, 1e-6);
  EXPECT_NEAR(rect.Esquina2.Y(), 41.01, 1e-6);
}

TEST_F(RutaFicheros, ABadWaypointLineFailsTheReadButKeepsTheRest) {
  const std::string f = dir.File("mala.rte");
  // The p line comes before any W line, and "W  roto" has no position. The ninth field of the w
  // line, 250.0, is the radius.
  test::Write_File(f,
                   "G  WGS 84\r\nU  1\r\np  A 41.0N 2.0E 5\r\nR  16711680,mala,2,-1\r\n"
                   "W  uno A 41.0000000000ºN 2.0000000000ºE 27-MAR-62 00:00:00 10.0 \r\n"
                   "W  roto\r\nw Flag,0,-1.0,16777215,255,1,7,,250.0,\r\n"
                   "W  dos A 41.1000000000ºN 2.1000000000ºE 27-MAR-62 00:00:00 20.0 desc\r\n");
  TRuta r(nullptr);
  DString error;
  // False does not mean an empty route here: the good waypoints on both sides of the broken line
  // stay loaded.
  EXPECT_FALSE(r.Abre(f.c_str(), error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
  ASSERT_EQ(r.Num_Balizas(), 2);
  EXPECT_EQ(r.Elem(0).Radio, 250.f);  // the w line after the broken one goes to the last read
  EXPECT_EQ(r.Elem(0).Tramo, nullptr);  // a vertex before any waypoint is ignored
  EXPECT_EQ(r.Ancho, 2);
  EXPECT_EQ(r.Elem(1).Descripcion, "desc");
}

TEST_F(RutaFicheros, SavingByExtension) {
  Usa("[Directorios]\nRutas=" + dir.Path() + "\n");
  TRuta r(nullptr);
  Llena(r);
  DString error;
  EXPECT_FALSE(r.Gravate_Como("trip.xyz", error, nullptr));
  // The message carries the full path, so the routes folder is joined to a bare name even when the
  // extension is refused.
  EXPECT_EQ(std::string(error.Texto()), "Unknown file format: " + dir.File("trip.xyz"));
  // A bare name goes to the routes folder.
  ASSERT_TRUE(r.Gravate_Como("sola.rte", error, nullptr));
  EXPECT_FALSE(test::Read_File(dir.File("sola.rte")).empty());
  // An OziExplorer route is not saved over in the own format, but may go to GPX.
  r.Formato_Ozi = true;
  EXPECT_FALSE(r.Gravate_Como(dir.File("o.rte").c_str(), error, nullptr));
  EXPECT_EQ(error, rutas::Error_Grabar_Ozi);
  EXPECT_TRUE(test::Read_File(dir.File("o.rte")).empty());
  EXPECT_TRUE(r.Gravate_Como(dir.File("o.gpx").c_str(), error, nullptr)) << error.Texto();
  EXPECT_FALSE(r.Abre(dir.File("nada.rte").c_str(), error, nullptr));
  EXPECT_FALSE(r.Abre(dir.File("x.kml").c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Unknown file format: " + dir.File("x.kml"));
  // The failed kml load left its text in error. Without clearing it, the check that an rcg file
  // fails with no message could not pass.
  error.Vacia();
  EXPECT_FALSE(r.Abre(dir.File("x.rcg").c_str(), error, nullptr));
  EXPECT_TRUE(error.Es_Vacia());
}

TEST_F(RutaFicheros, GpxRoundTrip) {
  TRuta r(nullptr);
  Llena(r);
  r.Elem(0).Descripcion = "first";
  DString error;
  const std::string f = dir.File("trip.gpx");
  ASSERT_TRUE(r.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(f);
  EXPECT_NE(texto.find("<name>trip</name>"), std::string::npos);
  // The trailing space matches opening tags with attributes only. Two matches also show that the
  // three leg vertices are not written as route points.
  EXPECT_EQ(Cuenta(texto, "<rtept "), 2);
  TRuta l(nullptr);
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(l.Fichero.Cadena, DString(f.c_str()));
  ASSERT_EQ(l.Num_Balizas(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(l.Elem(i).Nombre_Baliza, r.Elem(i).Nombre_Baliza);
    EXPECT_NEAR(l.Elem(i).Coord.Distancia(r.Elem(i).Coord, 1), 0, 0.2);
    EXPECT_NEAR(l.Elem(i).Coord.Altitud, r.Elem(i).Coord.Altitud, 0.06);
  }
  EXPECT_EQ(l.Elem(0).Descripcion, "first");

  // A GPX without routes, and a route name that tries to leave its folder.
  test::Write_File(dir.File("w.gpx"), "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>");
  EXPECT_FALSE(l.Abre(dir.File("w.gpx").c_str(), error, nullptr));
  EXPECT_EQ(error, rutas::Error_Sin_Rutas_GPX);
  TItemXML raiz;
  TEstadoXML e;
  // The name is cut down to its last component, so "../../etc/x" gives "x".
  ASSERT_TRUE(e.Lee_Texto("<gpx><rte><name>../../etc/x</name><rtept lat=\"41\" lon=\"2\"/></rte></gpx>", raiz,
                          error));
  TRuta n(nullptr);
  ASSERT_TRUE(n.Lee_Nodo_GPX(raiz, error));
  EXPECT_EQ(n.Fichero.Cadena, "x");
  EXPECT_EQ(n.Num_Balizas(), 1);
}

TEST_F(RutaFicheros, StreamsByTag) {
  TRuta r(nullptr);
  Llena(r);
  DString error;
  const std::string f = dir.File("s.txt");
  {
    TFicheroQOR w;
    ASSERT_TRUE(w.Abre(f.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    // An unknown tag returns 0 and writes nothing: the file checked below still begins with the G
    // line of the rte form.
    EXPECT_EQ(r.Graba_Stream(w, "kml", error), 0);
    EXPECT_EQ(r.Graba_Stream(w, "RTE", error), 1);
    // The stream belongs to the caller, who has to close it.
    EXPECT_TRUE(w.Esta_Abierto());
    w.Cierra();
  }
  EXPECT_EQ(test::Read_File(f).substr(0, 3), "G  ");
  TFicheroQOR l;
  ASSERT_TRUE(l.Abre(f.c_str(), MODO_LEER | MODO_TEXTO));
  TRuta s(nullptr);
  // The refused tag must not consume input, because the next call reads the route from the same
  // stream. Tag case is ignored too: written as "RTE", read as "rte".
  EXPECT_EQ(s.LeeStream(l, "kml", error), 0);
  EXPECT_EQ(s.LeeStream(l, "rte", error), 1);
  EXPECT_EQ(s.Num_Balizas(), 2);
  EXPECT_NE(s.Elem(0).Tramo, nullptr);

  // The GPX form is a whole document, declaration first, and reads back.
  const std::string g = dir.File("s.gpx");
  {
    // There is no explicit close here; leaving the block destroys w before the file is read back.
    TFicheroQOR w;
    ASSERT_TRUE(w.Abre(g.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    EXPECT_EQ(r.Graba_Stream(w, "GPX", error), 1);
  }
  EXPECT_EQ(test::Read_File(g).rfind("<?xml", 0), 0u);
  TFicheroQOR lg;
  ASSERT_TRUE(lg.Abre(g.c_str(), MODO_LEER | MODO_TEXTO));
  TRuta t(nullptr);
  EXPECT_EQ(t.LeeStream(lg, "GPX", error), 1) << error.Texto();
  ASSERT_EQ(t.Num_Balizas(), 2);
  EXPECT_STREQ(t.Baliza(1).Nombre_Baliza.Texto(), r.Baliza(1).Nombre_Baliza.Texto());
}

TEST_F(RutaFicheros, OziExplorerRoutes) {
  const std::string cabecera =
      "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\n";
  const std::string f = dir.File("ozi.rte");
  // Lost precedes any R line and is dropped, the short W line is skipped without failing the load,
  // and Empty has no waypoints so it yields no route. That leaves First with two waypoints and
  // Second with one.
  test::Write_File(f, cabecera +
                          "W,1,1,1,Lost,40.0,1.0,\r\n"
                          "R,0,First,,255\r\n"
                          "W,1,1,1,Uno Dos,41.5,2.25,\r\n"
                          "W,1,2,2,B,41.6,2.35,\r\n"
                          "W,1,2,2,short\r\n"
                          "R,1,Empty,,255\r\n"
                          "R,2,Second,,255\r\n"
                          "W,2,1,3,C,42.0,3.0,\r\n");
  TRuta r(nullptr);
  DString error;
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(r.Formato_Ozi);
  EXPECT_EQ(r.Fichero.Cadena, DString(f.c_str()));
  ASSERT_EQ(r.Num_Balizas(), 2);
  EXPECT_EQ(r.Elem(0).Nombre_Baliza, "Uno Dos");
  EXPECT_NEAR(r.Elem(0).Coord.Latitud, 41.5, 1e-9);
  EXPECT_NEAR(r.Elem(0).Coord.Longitud, 2.25, 1e-9);
  // The first usable route fills r itself; the remaining ones wait in this list, here just Second.
  ASSERT_NE(r.Rutas_Pendientes, nullptr);
  ASSERT_EQ(r.Rutas_Pendientes->Num_Elems(), 1);
  EXPECT_EQ(r.Rutas_Pendientes->Elem(0).Elem(0).Nombre_Baliza, "C");
  EXPECT_FALSE(r.Esta_Modificado());
  // Loading set Formato_Ozi, so saving back to rte is refused, as in SavingByExtension.
  EXPECT_FALSE(r.Gravate_Como(f.c_str(), error, nullptr));

  test::Write_File(f, cabecera + "R,0,First,,255\r\n");
  TRuta v(nullptr);
  EXPECT_FALSE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(error, rutas::Error_Sin_Rutas);
  test::Write_File(f, "OziExplorer Route File Version 1.0\r\nNo Such Datum\r\nx\r\ny\r\n");
  EXPECT_FALSE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Datum not found: No Such Datum");
  test::Write_File(f, "OziExplorer Route File Version 2.0\r\n");
  EXPECT_FALSE(v.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(error, rutas::Error_Ozi_Formato);
}

TEST_F(RutaFicheros, IgcDeclarationRoundTrip) {
  TRuta r(nullptr);
  Anyade(r, "TAKEOFF", 2.0, 41.0);
  Anyade(r, "TP1", -70.5, -43.25);
  r.Hora_UTC = TTempsUTC::TTempsUTC_Fecha(2021, 6, 3, 10, 5, 7);
  // The fraction is cut, not rounded: 7.6 is written as 07.
  r.Hora_UTC.Segundo = 7.6f;
  r.Comentario = "12";
  r.Fichero.Asigna("/tasks/task.rte");
  const std::string f = dir.File("decl.igc");
  {
    TFicheroQOR w;
    ASSERT_TRUE(w.Abre(f.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    ASSERT_TRUE(r.Escribe_Declaracion_IGC(w, TTempsLocal::TTempsLocal_Suma(
                                                  TTempsUTC::TTempsUTC_Fecha(2021, 6, 4), TDifTemps(0))));
    w.Cierra();
  }
  const std::string texto = test::Read_File(f);
  // The first record is date 030621, time 100507, flight date 040621, the comment padded to 0012,
  // then 02 and the file name. Positions are degrees, then minutes in thousandths: -43.25 becomes
  // 43 degrees 15.000 minutes, 4315000S, and -70.5 becomes 07030000W.
  EXPECT_EQ(texto,
            "C030621100507040621001202/tasks/task.rte\r\n"
            "C4100000N00200000ETAKEOFF\r\n"
            "C4315000S07030000WTP1\r\n");

  TRuta l(nullptr);
  l.Lee_Linea_Declaracion_IGC("C030621100507040621001202/tasks/task.rte\r\n", true);
  // An all-zero position adds no waypoint, which is why the count below is 2. Records are accepted
  // with or without the line ending.
  l.Lee_Linea_Declaracion_IGC("C0000000N00000000E", false);
  l.Lee_Linea_Declaracion_IGC("C4100000N00200000ETAKEOFF", false);
  l.Lee_Linea_Declaracion_IGC("C4315000S07030000WTP1\r\n", false);
  l.Lee_Linea_Declaracion_IGC("C43", false);                   // cut short
  l.Lee_Linea_Declaracion_IGC("C43x5000S07030000Wjunk", false);  // not a position
  EXPECT_EQ(l.Hora_UTC.Dia, 3);
  EXPECT_EQ(l.Hora_UTC.Mes, 6);
  EXPECT_EQ(l.Hora_UTC.Anyo, 2021);
  EXPECT_EQ(l.Hora_UTC.Hora, 10);
  EXPECT_EQ(l.Hora_UTC.Minuto, 5);
  EXPECT_EQ(l.Hora_UTC.Segundo, 7.f);
  EXPECT_EQ(l.Comentario, "0012");
  EXPECT_EQ(l.Fichero.Cadena, "task.rte");  // no folders taken from a file
  ASSERT_EQ(l.Num_Balizas(), 2);
  EXPECT_EQ(l.Elem(1).Nombre_Baliza, "TP1");
  EXPECT_NEAR(l.Elem(1).Coord.Latitud, -43.25, 1e-9);
  EXPECT_NEAR(l.Elem(1).Coord.Longitud, -70.5, 1e-9);
  EXPECT_FALSE(l.Elem(1).Tiene_Altitud());
  EXPECT_FALSE(l.Esta_Modificado());

  // A first record cut short empties the route and reads what is there.
  l.Lee_Linea_Declaracion_IGC("C0306", true);
  EXPECT_EQ(l.Num_Balizas(), 0);
  // A position with no name after it still makes a waypoint.
  l.Lee_Linea_Declaracion_IGC("C4300000S07000000W", false);
  ASSERT_EQ(l.Num_Balizas(), 1);
  EXPECT_NEAR(l.Elem(0).Coord.Latitud, -43, 1e-9);
  EXPECT_NEAR(l.Elem(0).Coord.Longitud, -70, 1e-9);
}

TEST_F(RutaFicheros, FileNamesFromOutsideStayPlain) {
  struct {
    const char* entrada;
    // Both slash kinds separate folders and only the last part survives. Double dots shrink to
    // one, a lone ".." gives an empty name that callers must expect, control characters go and
    // outer spaces are trimmed. When adding cases, note that a hex escape swallows any hex digits
    // that follow it; "\x01name" works because n is not one.
    const char* salida;
  } casos[] = {{"trip", "trip"},         {"../../x.rte", "x.rte"}, {"C:\\a\\b.rte", "b.rte"},
               {"..", ""},               {"a..b", "a.b"},          {"  ok \x01name ", "ok name"},
               {"/etc/passwd", "passwd"}};
  for (const auto& c : casos) EXPECT_EQ(rutas::Nombre_Fichero_Seguro(c.entrada), c.salida) << c.entrada;
}

}  // namespace
