/*
 * Drives waypoint lists through reading and writing in the own WPT format, OziExplorer, Magellan,
 * GPX and LOC, and through readers registered at run time. A test fills a TBalizas by hand or
 * writes a small file, passes it through Abre, Abre_Ex, Gravate_Como or the stream calls, and then
 * checks the waypoints, the error text and the state the list is left in. Input files are built
 * byte by byte, so line ends and separators are part of what is tested. Where a list is loaded on
 * top of existing content, the final count tells whether the format replaces or appends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Campos_util.h"
#include "Contenedor.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Registra.h"
#include "Ruta.h"
#include "Test_util.h"

namespace {

// Paths come from F, which places names in the directory of the base environment, so files are
// shared between the steps of one test by name. Nueva and Llena are static and need only the list
// they fill.
class FicherosBalizas : public campos_test::Entorno {
 protected:
  // The base environment comes first, then the language texts: many tests below compare whole
  // error messages, not just the fact of a failure.
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
  }
  std::string F(const char* nombre) { return dir.File(nombre); }
  // Index -1 puts the waypoint at the end, so successive calls give Baliza(0), Baliza(1) and so
  // on. The waypoint is handed to the list and not deleted here; the returned pointer serves to
  // fill in further members afterwards.
  static TBaliza* Nueva(TBalizas& l, const char* nombre, double lon, double lat, float alt = 0) {
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = nombre;
    b->Coord = TPuntoCoord(lon, lat, alt);
    l.Inserta_Baliza(b, -1, false);
    return b;
  }
  // Two waypoints using every member the own format keeps.
  static void Llena(TBalizas& l) {
    // Ten decimals are given on purpose: the own format is checked to 1e-9 degrees, while the GPX
    // test accepts 1e-6.
    TBaliza* a = Nueva(l, "Pic de l'Àliga", 2.0123456789, 42.4567891234, 2421.5f);
    a->Descripcion = "summit cross";
    a->Simbolo = "Summit";
    a->Posicion_Texto = 2;
    a->Nivel_Zoom = 500;
    a->Radio = 50;
    a->Enlace = "http://example.org";
    // The braces zero the whole structure, so the members not set below have a known value when
    // the font is written.
    a->Fuente = new LOGFONT{};
    std::strcpy(a->Fuente->lfFaceName, "DejaVu Serif");
    a->Fuente->lfHeight = 16;
    a->Adjuntos = new TContenedor(a);
    a->Adjuntos->Anyade_Fichero("/fotos/cim.jpg", nullptr, 0);
    // The second waypoint covers the opposite cases: negative coordinates, no altitude, no font or
    // attachments, and an emptied symbol.
    TBaliza* b = Nueva(l, "B", -3.5, -20.25, kSin_Altitud);
    b->Simbolo.Vacia();
  }
};

TEST_F(FicherosBalizas, OwnFormatRoundTrip) {
  TBalizas l(nullptr);
  Llena(l);
  DString error;
  const std::string f = F("lista.wpt");
  ASSERT_TRUE(l.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  // Saving under a name also changes the list itself: it adopts the path and stops counting as
  // modified.
  EXPECT_STREQ(l.Fichero.Texto(), f.c_str());
  EXPECT_FALSE(l.Esta_Modificado());
  const std::string t = test::Read_File(f);
  // Three header lines are expected: the configured datum, the U line and the start of the bounds
  // line. The comparison stops after "z  ", so the bounds written there are not checked here.
  const std::string cabecera = std::string("G  ") + Lista_Datums.Datum_Configurado().Nombre.Texto() + "\r\nU  1\r\nz  ";
  EXPECT_EQ(t.substr(0, cabecera.size()), cabecera) << t;
  // The last line is followed by an empty one, hence two CRLF pairs at the very end.
  EXPECT_EQ(t.substr(t.size() - 4), "\r\n\r\n");

  TBalizas r(nullptr);
  Nueva(r, "old", 1, 1);  // the own format replaces what the list held
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(r.Num_Balizas(), 2);
  const TBaliza& a = r.Baliza(0);
  EXPECT_EQ(a.Nombre_Baliza, "Pic de l'Àliga");
  EXPECT_EQ(a.Descripcion, "summit cross");
  // A tolerance of 1e-9 degrees is about 0.1 mm on the ground. Six decimals would not pass:
  // 2.0123456789 would come back as 2.012346, about 3e-7 off.
  EXPECT_NEAR(a.Coord.Longitud, 2.0123456789, 1e-9);
  EXPECT_NEAR(a.Coord.Latitud, 42.4567891234, 1e-9);
  EXPECT_FLOAT_EQ(a.Coord.Altitud, 2421.5f);
  EXPECT_EQ(a.Simbolo, "Summit");
  EXPECT_EQ(a.Posicion_Texto, 2);
  EXPECT_FLOAT_EQ(a.Nivel_Zoom, 500);
  EXPECT_FLOAT_EQ(a.Radio, 50);
  EXPECT_EQ(a.Enlace, "http://example.org");
  // ASSERT rather than EXPECT, because the next line dereferences the pointer; the same holds for
  // the attachments.
  ASSERT_NE(a.Fuente, nullptr);
  EXPECT_STREQ(a.Fuente->lfFaceName, "DejaVu Serif");
  ASSERT_NE(a.Adjuntos, nullptr);
  EXPECT_STREQ(a.Adjuntos->Elem(0).Fichero.Texto(), "/fotos/cim.jpg");
  EXPECT_EQ(r.Baliza(1).Coord.Altitud, kSin_Altitud);
  // No w line for a waypoint with the defaults and no symbol: it reads back
  // with the configured symbol.
  EXPECT_EQ(r.Baliza(1).Simbolo, "Waypoint");
  // Filling the list from a file does not count as a modification, and the bounds are usable
  // straight after reading.
  EXPECT_FALSE(r.Esta_Modificado());
  EXPECT_TRUE(r.Limites.Valido);
}

// Only a "z" line of exactly four numbers (empty fields dropped) ends a
// bounds-only read; another count leaves the line ignored and the
// waypoints are read.
TEST_F(FicherosBalizas, BoundsOnlyNeedsExactlyFourNumbers) {
  // z is the text placed after the "z  " prefix; balizas is the number of waypoints expected in
  // the list afterwards.
  struct Caso {
    const char* z;
    int balizas;
  };
  // The second entry has five fields, but the empty one is dropped and four numbers remain, so it
  // ends the read like the first. Three or five numbers let the reader go on to the W line, which
  // gives one waypoint.
  const Caso casos[] = {
      {"1.0,40.0,3.0,42.0", 0},
      {"1.0,,40.0,3.0,42.0", 0},
      {"1.0,40.0,3.0", 1},
      {"1.0,40.0,3.0,42.0,5.0", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.z);
    const std::string f = F("z4.wpt");
    test::Write_File(f, std::string("G  WGS 84\r\nU  1\r\nz  ") + c.z +
                            "\r\nW  A_____ A 41.0ºN 2.0ºE 27-MAR-62 00:00:00 10.000000 x\r\n");
    TBalizas l(nullptr);
    DString error;
    // The final 1 asks for the bounds-only read. It succeeds even when no waypoint was loaded, so
    // callers can't take an empty list for a failure.
    ASSERT_TRUE(l.Abre_Ex(f.c_str(), error, nullptr, 1)) << error.Texto();
    EXPECT_EQ(l.Num_Balizas(), c.balizas);
  }
}

// Magellan altitudes in feet become metres with exactly 0.3048.
TEST_F(FicherosBalizas, MagellanFeetAreExactlyPointThreeZeroFourEightMetres) {
  const std::string f = F("feet.upt");
  // The comparison is exact: 10000 ft x 0.3048 = 3048 m, while dividing by a rounded 3.2808 would
  // give about 3048.04. The unit letter is accepted as F or f, and M leaves the number as it is.
  // These sentences carry no checksum and are still read.
  test::Write_File(f, "$PMGNWPL,4124.000,N,00210.000,E,10000,F,FEET,,a\r\n"
                      "$PMGNWPL,4125.000,N,00210.000,E,10000,f,SMALL,,a\r\n"
                      "$PMGNWPL,4126.000,N,00210.000,E,10000,M,METRES,,a\r\n");
  TBalizas l(nullptr);
  DString error;
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(l.Num_Balizas(), 3);
  EXPECT_EQ(l.Baliza(0).Coord.Altitud, 3048.0f);
  EXPECT_EQ(l.Baliza(1).Coord.Altitud, 3048.0f);
  EXPECT_EQ(l.Baliza(2).Coord.Altitud, 10000.0f);
}

TEST_F(FicherosBalizas, BoundsOnlyStopsAtTheZLine) {
  const std::string f = F("z.wpt");
  // The bounds are ordered longitude, latitude, longitude, latitude: the first corner is 1 E, 40 N
  // and the second 3 E, 42 N.
  test::Write_File(f,
                   "G  WGS 84\r\nU  1\r\nz  1.000000,40.000000,3.000000,42.000000\r\n"
                   "W  A_____ A 41.0ºN 2.0ºE 27-MAR-62 00:00:00 10.000000 x ; comment\r\n");
  TBalizas l(nullptr);
  DString error;
  ASSERT_TRUE(l.Abre_Ex(f.c_str(), error, nullptr, 1)) << error.Texto();
  EXPECT_EQ(l.Num_Balizas(), 0);
  ASSERT_TRUE(l.Limites.Valido);
  TRectCoord r;
  // The bounds are available with no waypoint in the list, because they were taken from the z
  // line. Checking lon1 and lat2 covers one value of each corner and would show swapped axes.
  EXPECT_TRUE(l.Anyade_Limites(r));
  double lon1, lat1, lon2, lat2;
  r.Limites_Grados(lon1, lat1, lon2, lat2);
  EXPECT_NEAR(lon1, 1, 1e-6);
  EXPECT_NEAR(lat2, 42, 1e-6);

  // An ordinary read of the same file yields the waypoint, so the empty list above is due to the
  // mode and not to the W line.
  TBalizas m(nullptr);
  ASSERT_TRUE(m.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(m.Num_Balizas(), 1);
  // A ';' inside a line is text, not a comment.
  EXPECT_EQ(m.Baliza(0).Descripcion, "x ; comment");
}

TEST_F(FicherosBalizas, BadLinesKeepTheGoodOnes) {
  const std::string f = F("bad.wpt");
  // The damaged W line stands between two good ones, and a symbol line comes last. A reader that
  // gave up at "W  short" would hold one waypoint and never reach the w line.
  test::Write_File(f, "U  1\r\nW  A_____ A 41.0ºN 2.0ºE 27-MAR-62 00:00:00 10.000000\r\nW  short\r\n"
                      "W  B_____ A 41.0ºN 2.0ºE 27-MAR-62 00:00:00 10.000000\r\nw Flag,1\r\n");
  TBalizas l(nullptr);
  DString error;
  // A false result does not mean an empty list: the good waypoints stay and the error only reports
  // that some line was bad.
  EXPECT_FALSE(l.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(error, "Error in WPT file");
  ASSERT_EQ(l.Num_Balizas(), 2);
  // A w line has no waypoint name of its own; it applies to the waypoint read just before it, here
  // the second.
  EXPECT_EQ(l.Baliza(1).Simbolo, "Flag");
}

TEST_F(FicherosBalizas, OziExplorerFiles) {
  const std::string f = F("ozi.wpt");
  // Four header lines precede the data, with the datum on the second. In a data line the name is
  // field 2, latitude and longitude are fields 3 and 4, and the altitude is field 15, where -777
  // stands for no altitude.
  test::Write_File(f,
                   "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
                   "1,Cim,41.500000,2.250000,36000.0,0,1,3,0,65535,peak,0,0,0,3280.8,6,0,17\r\n"
                   "2,Coll,41.600000,2.350000,36000.0,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n");
  TBalizas l(nullptr);
  Nueva(l, "kept", 1, 1);
  DString error;
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(l.Ozi);
  ASSERT_EQ(l.Num_Balizas(), 3);  // appended to what the list held
  EXPECT_EQ(l.Baliza(1).Nombre_Baliza, "Cim");
  EXPECT_EQ(l.Baliza(2).Coord.Altitud, kSin_Altitud);

  // Once loaded from an OziExplorer file, the list refuses to be written as .wpt, since that
  // extension would suggest the original format. Saving the same list as .gpx still works.
  EXPECT_FALSE(l.Gravate_Como(F("back.wpt").c_str(), error, nullptr));
  EXPECT_EQ(error,
            "Senderix cannot save waypoints in the OZI original format. To save in Senderix format, select 'Save "
            "Waypoints As'");
  EXPECT_TRUE(l.Gravate_Como(F("back.gpx").c_str(), error, nullptr)) << error.Texto();

  // The version is checked after the file has been recognised, so Ozi is already set when the read
  // fails.
  test::Write_File(F("v2.wpt"), "OziExplorer Waypoint File Version 2.0\r\nWGS 84\r\n");
  TBalizas m(nullptr);
  EXPECT_FALSE(m.Abre(F("v2.wpt").c_str(), error, nullptr));
  EXPECT_EQ(error, "Unknown OziExplorer waypoint format");
  EXPECT_TRUE(m.Ozi);
  // The .mrk extension reaches the same reader. An unknown datum stops the read, and its name is
  // appended to the translated message.
  test::Write_File(F("d.mrk"), "OziExplorer Waypoint File Version 1.0\r\nNo Such Datum\r\nx\r\ny\r\n");
  EXPECT_FALSE(m.Abre(F("d.mrk").c_str(), error, nullptr));
  EXPECT_EQ(error, (std::string(Idioma_DorodEDE.Texto(56)) + "No Such Datum").c_str());
}

// OziExplorer files are written by hand as often as by programs: a position
// off the earth is damage in one line. The line is skipped with the log line
// the GPX, KML and LOC readers write, and the rest of the file still reads.
TEST_F(FicherosBalizas, OziExplorerPositionsOffTheEarthAreSkippedWithAWarning) {
  const std::string wpt = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n";
  // A route needs its R line before any W line, so it is counted here as part of the header.
  const std::string rte = "OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\nR,0,First,,255\r\n";
  // texto is the header plus just the bad line; the good lines are spliced in by the loop. ruta
  // chooses between TRuta and TBalizas, and aviso is searched for inside the log rather than
  // compared with all of it.
  struct Caso {
    bool ruta;
    std::string texto;
    const char* aviso;
  } casos[] = {
      {false, wpt + "1,Polo,95.000000,2.250000,36000.0,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n",
       "Waypoint Polo skipped: outside the range of coordinates (latitude 95, longitude 2.25)"},
      {false, wpt + "1,Sud,-90.500000,2.250000,36000.0,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n",
       "Waypoint Sud skipped: outside the range of coordinates (latitude -90.5, longitude 2.25)"},
      {false, wpt + "1,Est,41.500000,200.000000,36000.0,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n",
       "Waypoint Est skipped: outside the range of coordinates (latitude 41.5, longitude 200)"},
      {true, rte + "W,1,1,1,Polo,95.0,2.25,\r\n",
       "Waypoint Polo skipped: outside the range of coordinates (latitude 95, longitude 2.25)"},
      {true, rte + "W,1,1,1,Est,41.5,-181.0,\r\n",
       "Waypoint Est skipped: outside the range of coordinates (latitude 41.5, longitude -181)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    // One good line before and one after the bad one.
    const std::string bien_1 = c.ruta ? "W,1,1,1,Cim,41.5,2.25,\r\n"
                                      : "1,Cim,41.500000,2.250000,36000.0,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n";
    const std::string bien_2 = c.ruta ? "W,1,1,1,Coll,41.6,2.35,\r\n"
                                      : "2,Coll,41.600000,2.350000,36000.0,0,1,3,0,65535,,0,0,0,-777,6,0,17\r\n";
    // Finds where the last line starts. The search begins at size - 3 to step over the CRLF that
    // ends the text, and + 2 skips the CRLF it finds. For "ab\r\ncd\r\n" (size 8) it starts at 5,
    // finds 2 and gives 4, the start of "cd".
    const size_t cabecera = c.texto.rfind("\r\n", c.texto.size() - 3) + 2;
    const std::string f = F(c.ruta ? "fuera.rte" : "fuera.wpt");
    test::Write_File(f, c.texto.substr(0, cabecera) + bien_1 + c.texto.substr(cabecera) + bien_2);
    std::string registro_f;
    std::vector<std::string> nombres;
    {
      TRegistra registro("fuera.log");
      registro_f = registro.Nombre_Registro().Texto();
      // The local log takes the place of the global one only during the read. The old pointer must
      // be put back before this block ends, or the global would point to a destroyed object. The
      // log file is read after the block, when its writer is gone.
      TRegistra* anterior = Registro_Global.exchange(&registro);
      DString error;
      if (c.ruta) {
        TRuta r(nullptr);
        EXPECT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
        for (int i = 0; i < r.Num_Balizas(); ++i) nombres.push_back(r.Elem(i).Nombre_Baliza.Texto());
      } else {
        TBalizas l(nullptr);
        EXPECT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
        for (int i = 0; i < l.Num_Balizas(); ++i) nombres.push_back(l.Baliza(i).Nombre_Baliza.Texto());
      }
      Registro_Global.store(anterior);
    }
    // Comparing names and not just the count shows that the bad line was the one dropped and that
    // the line after it was read.
    EXPECT_EQ(nombres, (std::vector<std::string>{"Cim", "Coll"}));
    const std::string log = test::Read_File(registro_f);
    std::remove(registro_f.c_str());  // each case reads only its own lines
    EXPECT_NE(log.find(c.aviso), std::string::npos) << log;
  }
}

TEST_F(FicherosBalizas, GpxFileRoundTrip) {
  TBalizas l(nullptr);
  Llena(l);
  DString error;
  const std::string f = F("l.gpx");
  ASSERT_TRUE(l.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  TBalizas r(nullptr);
  Nueva(r, "kept", 1, 1);  // GPX appends
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(r.Num_Balizas(), 3);
  EXPECT_EQ(r.Baliza(1).Nombre_Baliza, "Pic de l'Àliga");
  EXPECT_EQ(r.Baliza(1).Enlace, "http://example.org");
  // GPX keeps fewer decimals than the own format: 42.4567891234 only has to match 42.456789 within
  // 1e-6.
  EXPECT_NEAR(r.Baliza(1).Coord.Latitud, 42.456789, 1e-6);
  EXPECT_STREQ(r.Fichero.Texto(), f.c_str());
}

TEST_F(FicherosBalizas, LocFiles) {
  const std::string f = F("g.loc");
  // The three waypoints cover a name with an id, a name without one, and a missing position.
  test::Write_File(f,
                   "<?xml version=\"1.0\"?><loc version=\"1.0\">"
                   "<waypoint><name id=\"GC12AB\">Hidden cache</name><coord lat=\"41.5\" lon=\"2.25\"/>"
                   "<link>http://c/1</link></waypoint>"
                   "<waypoint><name>Plain</name><coord lat=\"41.6\" lon=\"2.35\"/></waypoint>"
                   "<waypoint><name>NoPos</name></waypoint></loc>");
  TBalizas l(nullptr);
  DString error;
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  // The waypoint without coordinates is left out and the read still succeeds. With an id, the id
  // becomes the name and the element text the description; without one, the text becomes the name
  // and the description stays empty.
  ASSERT_EQ(l.Num_Balizas(), 2);
  EXPECT_EQ(l.Baliza(0).Nombre_Baliza, "GC12AB");
  EXPECT_EQ(l.Baliza(0).Descripcion, "Hidden cache");
  EXPECT_EQ(l.Baliza(0).Enlace, "http://c/1");
  EXPECT_EQ(l.Baliza(1).Nombre_Baliza, "Plain");
  EXPECT_EQ(l.Baliza(1).Descripcion, "");
}

TEST_F(FicherosBalizas, MagellanFiles) {
  TBalizas l(nullptr);
  // The values are chosen to be altered on writing: an accent and a comma in the name, an asterisk
  // in the description, a fractional altitude, a negative one, and a longitude just short of a
  // whole degree.
  auto* a = Nueva(l, "Càmping, nord", 2.25, 41.5, 123.7f);
  a->Descripcion = "tents*";
  Nueva(l, "s", -70.999999, -33.5, -500);
  DString error;
  const std::string f = F("m.upt");
  ASSERT_TRUE(l.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  const std::string t = test::Read_File(f);
  // Commas separate fields and '*' starts the checksum, so both become spaces in text, which
  // explains the double space in the name. Letters of the name lose accents and become capitals,
  // and 123.7 m is cut to 123.
  EXPECT_NE(t.find("$PMGNWPL,4130.000,N,00215.000,E,123,M,CAMPING  NORD,tents ,ai*"), std::string::npos) << t;
  // 0.999999 degrees is 59.99994 minutes, which rounds to 60.000 and has to carry into the
  // degrees: 07100.000, not 07060.000. The altitude of -500 is written as 0.
  EXPECT_NE(t.find("$PMGNWPL,3330.000,S,07100.000,W,0,M,S,,ai*"), std::string::npos) << t;
  // 17 is the length of the closing sentence with its CRLF, so nothing may follow it.
  EXPECT_EQ(t.substr(t.size() - 17), "$PMGNCMD,END*3D\r\n");

  TBalizas r(nullptr);
  Nueva(r, "kept", 1, 1);
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  // Two waypoints are added to the one kept; the closing command is not taken for a waypoint.
  ASSERT_EQ(r.Num_Balizas(), 3);
  EXPECT_EQ(r.Baliza(1).Nombre_Baliza, "CAMPING  NORD");
  EXPECT_NEAR(r.Baliza(1).Coord.Latitud, 41.5, 1e-6);
  EXPECT_FLOAT_EQ(r.Baliza(1).Coord.Altitud, 123);
  EXPECT_NEAR(r.Baliza(2).Coord.Longitud, -71.0, 1e-6);

  // Feet; a sentence with a bad checksum; a file without sentences.
  test::Write_File(F("ft.upt"), "$PMGNWPL,4130.000,N,00215.000,E,328,F,A,,ai*00\r\n");
  EXPECT_FALSE(r.Abre(F("ft.upt").c_str(), error, nullptr));
  // The checksum is the XOR of the characters between '$' and '*', neither included, so '$' is
  // added only when the file is written.
  std::string s = "PMGNWPL,4130.000,N,00215.000,E,328,F,A";
  unsigned x = 0;
  for (char c : s) x ^= static_cast<unsigned char>(c);
  // XOR of bytes stays within 0xFF, so the text is '*', two hex digits, CR, LF and the terminator:
  // 6 of the 8 bytes.
  char suma[8];
  std::snprintf(suma, sizeof suma, "*%02X\r\n", x);
  test::Write_File(F("ft.upt"), "$" + s + suma);
  TBalizas p(nullptr);
  ASSERT_TRUE(p.Abre(F("ft.upt").c_str(), error, nullptr)) << error.Texto();
  // 328 ft x 0.3048 = 99.97 m, inside the tolerance of 0.1.
  EXPECT_NEAR(p.Baliza(0).Coord.Altitud, 100, 0.1);
  test::Write_File(F("none.upt"), "$PMGNCMD,END*3D\r\n");
  // p still holds the waypoint from ft.upt, so the failure is judged by what this file supplied
  // and not by the length of the list.
  EXPECT_FALSE(p.Abre(F("none.upt").c_str(), error, nullptr));  // the list was not empty
  EXPECT_EQ(error, "There are no waypoints in this file");
}

TEST_F(FicherosBalizas, UnknownFormatsAndFailures) {
  TBalizas l(nullptr);
  Nueva(l, "a", 1, 1);
  DString error;
  // Neither file exists, yet the message speaks of the format: the extension is judged before any
  // attempt to open the file.
  for (const char* n : {"x.kmz", "x.abc"}) {
    EXPECT_FALSE(l.Abre(F(n).c_str(), error, nullptr));
    EXPECT_EQ(error, (std::string("Unknown file format: ") + F(n)).c_str());
  }
  EXPECT_FALSE(l.Gravate_Como(F("x.abc").c_str(), error, nullptr));
  EXPECT_EQ(error, (std::string("Unknown file format: ") + F("x.abc")).c_str());
  const std::string mal = F("no/such/folder/x.wpt");
  // Each of these writers has to report a folder that does not exist. Only the presence of a
  // message is required, not its wording.
  for (const char* ext : {"wpt", "upt", "gpx"}) {
    const std::string n = F("no/such/") + "x." + ext;
    EXPECT_FALSE(l.Gravate_Como(n.c_str(), error, nullptr)) << ext;
    EXPECT_FALSE(error.Es_Vacia()) << ext;
  }
  EXPECT_FALSE(l.Abre(mal.c_str(), error, nullptr));
  EXPECT_EQ(error, (std::string("Cannot open the file ") + mal).c_str());
}

TEST_F(FicherosBalizas, ReadersRegisteredFromAbove) {
  // The registration belongs to the program and not to a list: it is made before l exists. The
  // reader fills the list and returns true, or sets the error and returns false, and Abre passes
  // both on.
  balizas::Registra_Lector_Balizas("txt", [](TBalizas& l, const char* fichero, DString& error) {
    if (test::Read_File(fichero) != "ok") {
      error = "bad text";
      return false;
    }
    auto* b = new TBaliza(&l);
    b->Coord = TPuntoCoord(1, 2);
    l.Inserta_Baliza(b, -1, true);
    return true;
  });
  test::Write_File(F("ms.TXT"), "ok");
  TBalizas l(nullptr);
  DString error;
  ASSERT_TRUE(l.Abre(F("ms.TXT").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(l.Num_Balizas(), 1);
  // An imported list takes the path with the extension changed to WPT and counts as new. It is not
  // marked as modified, although the reader inserted waypoints.
  EXPECT_STREQ(l.Fichero.Texto(), F("ms.WPT").c_str());
  EXPECT_TRUE(l.Es_Nuevo());
  EXPECT_FALSE(l.Esta_Modificado());
  test::Write_File(F("bad.txt"), "no");
  EXPECT_FALSE(l.Abre(F("bad.txt").c_str(), error, nullptr));
  EXPECT_EQ(error, "bad text");
  // A null reader removes the entry. Case is ignored here as in the lookup, so "TXT" cancels what
  // "txt" registered; leaving it in place would affect later tests in the same process.
  balizas::Registra_Lector_Balizas("TXT", nullptr);
  EXPECT_FALSE(l.Abre(F("ms.TXT").c_str(), error, nullptr));
  EXPECT_EQ(error, (std::string("Unknown file format: ") + F("ms.TXT")).c_str());
}

TEST_F(FicherosBalizas, Streams) {
  TBalizas l(nullptr);
  Llena(l);
  const std::string f = F("s.dat");
  DString error;
  {
    // The block ends the writer's life before the file is opened again for reading.
    TFicheroQOR w;
    ASSERT_TRUE(w.Abre(f.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    w.Pon_Separador_Salida(0);
    // A null format name means the own format, as the read with "WPT" below confirms. The "kml"
    // call returns 0, and the stream still reads back as exactly two waypoints.
    EXPECT_EQ(l.Graba_Stream(w, nullptr, error), 1);
    EXPECT_EQ(l.Graba_Stream(w, "kml", error), 0);
  }
  TFicheroQOR r;
  ASSERT_TRUE(r.Abre(f.c_str(), MODO_LEER | MODO_TEXTO));
  TBalizas m(nullptr);
  EXPECT_EQ(m.LeeStream(r, "WPT", error), 1) << error.Texto();
  EXPECT_EQ(m.Num_Balizas(), 2);

  // The GPX form is a whole document, declaration first, and reads back.
  const std::string g = F("s.gpx");
  {
    TFicheroQOR w;
    ASSERT_TRUE(w.Abre(g.c_str(), MODO_ESCRIBIR | MODO_TEXTO));
    w.Pon_Separador_Salida(0);
    EXPECT_EQ(l.Graba_Stream(w, "GPX", error), 1);
  }
  // With a start position of 0, rfind can match only at the very beginning, so this checks that
  // the text starts with the declaration.
  EXPECT_EQ(test::Read_File(g).rfind("<?xml", 0), 0u);
  TFicheroQOR rg;
  ASSERT_TRUE(rg.Abre(g.c_str(), MODO_LEER | MODO_TEXTO));
  TBalizas n(nullptr);
  EXPECT_EQ(n.LeeStream(rg, "GPX", error), 1) << error.Texto();
  ASSERT_EQ(n.Num_Balizas(), 2);
  EXPECT_STREQ(n.Baliza(0).Nombre_Baliza.Texto(), l.Baliza(0).Nombre_Baliza.Texto());
  EXPECT_STREQ(n.Baliza(1).Nombre_Baliza.Texto(), "B");
}

}  // namespace
