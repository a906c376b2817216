/*
 * Checks how a workspace, the TPerfil with its lists of files and its map view, is written to text
 * and read back. The format goes by position: names and counts stand one to a line, VOID fills the
 * place of an empty name, and a version number after the first lists tells which lines follow.
 * Saving is checked byte for byte and then by reading again, while older versions and damaged
 * files are written by hand. Lee and Graba choose by file extension; Lee_CJT and Graba_CJT go
 * straight to the format.
 */
#include <gtest/gtest.h>

#include <string>

#include "Perfil.h"
#include "Punt_utm.h"
#include "Test_util.h"

namespace {

// The answer of Asigna_UTM is not looked at, so callers must pass a zone and coordinates that it
// accepts.
TPuntoCoordProy Utm(double este, double norte, int zona, char letra) {
  TPuntoCoordProy p;
  p.Asigna_UTM(TPuntoUTM(este, norte, TZonaUTM(zona, letra)));
  return p;
}

std::string Nombre(const TStringNomFitx& f) { return f.Texto(); }

// Joins the names of a list with "|" so that contents and order are compared in one go; an empty
// list gives "". It counts from the list's own first index, which need not be zero.
template <class V>
std::string Lista(const V& v) {
  std::string s;
  for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Elems(); ++i) {
    if (!s.empty()) s += "|";
    s += v.Elem_Const(i).Texto();
  }
  return s;
}

TEST(Perfil, SavesVersionEightDroppingMissingFilesButKeepingServerMaps) {
  test::Temp_Dir dir;
  const std::string trk = dir.File("a.trk"), wpt = dir.File("b.wpt"), mapa = dir.File("m.map");
  // Saving leaves out tracks, waypoints and maps whose file is missing, so the ones expected to
  // survive must really exist on disk. The two "gone" names are not created.
  for (const auto& f : {trk, wpt, mapa}) test::Write_File(f, "x");

  TPerfil p;
  p.Tracks.Inserta(new TStringNomFitx(trk.c_str()));
  p.Tracks.Inserta(new TStringNomFitx(dir.File("gone.trk").c_str()));
  p.Balizas.Inserta(new TStringNomFitx(wpt.c_str()));
  p.Mapas.Inserta(new TFitxPerfil(mapa.c_str()));
  p.Mapas.Inserta(new TFitxPerfil(dir.File("gone.map").c_str()));
  // A map on a server has no file to look for, so its address must be kept as it is. The photo
  // folder below is not created either and is kept too.
  p.Mapas.Inserta(new TFitxPerfil("ecwp://maps.example/alps.ecw"));
  p.Fotos.Inserta(TStringNomFitx("/photos/2026"));
  p.Vista.Esquina1 = Utm(430000, 4580000, 30, 'T');
  p.Vista.Esquina2 = Utm(440000, 4590000, 30, 'T');
  // Marks the view as present; saving then writes the corners as easting, northing and zone with
  // its letter.
  p.Vista.Valido = p.Hay_Vista = true;

  const std::string cjt = dir.File("work.CJT");
  DString error;
  ASSERT_TRUE(TPerfil::Graba(p, cjt.c_str(), error)) << error.Texto();
  // After the version 8 and the two corners come the counted routes, the counted maps, two
  // reserved names, the counted waypoints, one further file, the counted photos and the logbook.
  // The counts are of the names kept: two maps are written, though three were added.
  const std::string esperado =
      "VOID\r\n1\r\n" + trk + "\r\n0\r\n8\r\n"
      "430000\r\n4580000\r\n30T\r\n440000\r\n4590000\r\n30T\r\n"
      "0\r\n2\r\n" + mapa + "\r\necwp://maps.example/alps.ecw\r\nVOID\r\nVOID\r\n"
      "1\r\n" + wpt + "\r\nVOID\r\n1\r\n/photos/2026\r\nVOID\r\n";
  EXPECT_EQ(test::Read_File(cjt), esperado);

  TPerfil q;
  ASSERT_TRUE(TPerfil::Lee(q, cjt.c_str(), error)) << error.Texto();
  EXPECT_EQ(Lista(q.Tracks), trk);
  EXPECT_EQ(Lista(q.Mapas), mapa + "|ecwp://maps.example/alps.ecw");
  EXPECT_EQ(Lista(q.Balizas), wpt);
  EXPECT_EQ(Lista(q.Fotos), "/photos/2026");
  EXPECT_TRUE(q.Libro.Es_Vacio());
  ASSERT_TRUE(q.Hay_Vista);
  TPuntoUTM u;
  ASSERT_TRUE(q.Vista.Esquina2.A_UTM(u, -1));
  EXPECT_NEAR(u.x, 440000, 0.01);
  EXPECT_NEAR(u.y, 4590000, 0.01);
  EXPECT_EQ(u.Zona.Numero, 30);
}

TEST(Perfil, ReadsEveryOlderVersionAsItsLayoutSays) {
  struct Caso {
    const char* nombre;
    std::string texto;
    const char* mapas;
    const char* tracks;
    const char* relieves;
    const char* rutas;
    const char* balizas;
    bool vista;
  };
  const std::string esquinas = "430000\r\n4580000\r\n30T\r\n440000\r\n4590000\r\n30T\r\n";
  // Each version adds to the end of the one before. The oldest form stops after the relief files
  // and has its map on the first line; version 1 adds the view, version 4 routes, maps and one
  // waypoint line, and version 7 counts its waypoints. A reader that took one line too many or too
  // few would put names in the wrong lists.
  const Caso casos[] = {
      {"oldest form", "old.map\r\n2\r\nA.trk\r\nB.trk\r\n1\r\nR.bil\r\n", "old.map", "A.trk|B.trk", "R.bil",
       "", "", false},
      {"version 1", "VOID\r\n0\r\n0\r\n1\r\n" + esquinas, "", "", "", "", "", true},
      {"version 4: one waypoint line", "VOID\r\n0\r\n0\r\n4\r\n" + esquinas +
                                           "1\r\nr.rte\r\n1\r\nm.map\r\nVOID\r\nVOID\r\nW.wpt\r\n",
       "m.map", "", "", "r.rte", "W.wpt", true},
      {"version 7: counted waypoints", "VOID\r\n0\r\n0\r\n7\r\n" + esquinas +
                                           "0\r\n0\r\nVOID\r\nVOID\r\n2\r\nW1.wpt\r\nW2.wpt\r\nX.gpx\r\n0\r\n",
       "", "", "", "", "W1.wpt|W2.wpt", true},
      {"zone 0 leaves the view unset, files still read",
       "VOID\r\n1\r\nT.trk\r\n0\r\n8\r\n430000\r\n4580000\r\n00T\r\n440000\r\n4590000\r\n30T\r\n"
       "1\r\nr.rte\r\n0\r\nVOID\r\nVOID\r\n0\r\nVOID\r\n0\r\nlog.vlb\r\n",
       "", "T.trk", "", "r.rte", "", false},
      {"easting outside 50000..950000",
       "VOID\r\n0\r\n0\r\n1\r\n49999\r\n4580000\r\n30T\r\n440000\r\n4590000\r\n30T\r\n", "", "", "", "", "",
       false},
      // Names may hold ";": a name line is read to its end. A line that
      // starts with ";" is a comment, as on the other lines.
      {"a name keeps its ';'", "VOID\r\n1\r\nwith;comment.trk\r\n0\r\n", "", "with;comment.trk", "", "", "",
       false},
      {"comment lines between names", "; maps\r\nVOID\r\n2\r\n; tracks\r\nA.trk\r\n  B ; c.trk  \r\n0\r\n", "",
       "A.trk|B ; c.trk", "", "", "", false},
  };
  test::Temp_Dir dir;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = dir.File("w.cjt");
    test::Write_File(f, c.texto);
    TPerfil p;
    DString error;
    ASSERT_TRUE(TPerfil::Lee_CJT(p, f.c_str(), error)) << error.Texto();
    EXPECT_EQ(Lista(p.Mapas), c.mapas);
    EXPECT_EQ(Lista(p.Tracks), c.tracks);
    EXPECT_EQ(Lista(p.Relieves), c.relieves);
    EXPECT_EQ(Lista(p.Rutas), c.rutas);
    EXPECT_EQ(Lista(p.Balizas), c.balizas);
    // Corners that cannot be used, such as zone 0 or an easting of 49999, leave the view unset
    // without failing the read, and the files listed after them still arrive.
    EXPECT_EQ(p.Hay_Vista, c.vista);
  }
}

// Every name of a saved workspace comes back whole, ";" and all.
TEST(Perfil, NamesWithSemicolonsRoundTrip) {
  test::Temp_Dir dir;
  const std::string trk = dir.File("x;y.trk"), wpt = dir.File("w;1.wpt"), mapa = dir.File("m;.map"),
                    rte = dir.File("r;2.rte");
  for (const auto& f : {trk, wpt, mapa, rte}) test::Write_File(f, "x");
  TPerfil p;
  p.Tracks.Inserta(new TStringNomFitx(trk.c_str()));
  p.Balizas.Inserta(new TStringNomFitx(wpt.c_str()));
  p.Mapas.Inserta(new TFitxPerfil(mapa.c_str()));
  p.Rutas.Inserta(new TStringNomFitx(rte.c_str()));
  p.Fotos.Inserta(TStringNomFitx("/photos;2026"));
  // Neither this file nor the photo folder exists, and both names must still come back: the check
  // for missing files does not reach them.
  p.Libro = TStringNomFitx("libro;a.vlb");
  const std::string cjt = dir.File("w.cjt");
  DString error;
  ASSERT_TRUE(TPerfil::Graba(p, cjt.c_str(), error)) << error.Texto();
  TPerfil q;
  ASSERT_TRUE(TPerfil::Lee(q, cjt.c_str(), error)) << error.Texto();
  EXPECT_EQ(Lista(q.Tracks), trk);
  EXPECT_EQ(Lista(q.Balizas), wpt);
  EXPECT_EQ(Lista(q.Mapas), mapa);
  EXPECT_EQ(Lista(q.Rutas), rte);
  EXPECT_EQ(Lista(q.Fotos), "/photos;2026");
  EXPECT_EQ(Nombre(q.Libro), "libro;a.vlb");
}

TEST(Perfil, VersionEightKeepsReservedNamesTheFurtherFilePhotosAndTheLogbook) {
  test::Temp_Dir dir;
  const std::string f = dir.File("w.prf");
  // The count of photos says 2 and one of the lines is VOID. That line uses up its place in the
  // count but adds no photo, so one folder is left. The name ends in prf, which Lee takes as well
  // as cjt.
  test::Write_File(f, "VOID\r\n0\r\n0\r\n8\r\n430000\r\n4580000\r\n30T\r\n440000\r\n4590000\r\n30T\r\n"
                      "0\r\n0\r\nres1\r\nVOID\r\n0\r\nnext.gpx\r\n2\r\nVOID\r\n/fotos\r\nlibro.vlb\r\n");
  TPerfil p;
  DString error;
  ASSERT_TRUE(TPerfil::Lee(p, f.c_str(), error)) << error.Texto();
  EXPECT_EQ(Nombre(p.Reservado1), "res1");
  EXPECT_TRUE(p.Reservado2.Es_Vacio());
  EXPECT_EQ(Nombre(p.Fichero_Extra), "next.gpx");
  EXPECT_EQ(Lista(p.Fotos), "/fotos");
  EXPECT_EQ(Nombre(p.Libro), "libro.vlb");
}

TEST(Perfil, DamagedAndRefusedFilesAnswerFalseWithTheirText) {
  test::Temp_Dir dir;
  DString error;
  {
    const std::string f = dir.File("v9.cjt");
    test::Write_File(f, "VOID\r\n0\r\n0\r\n9\r\n");
    TPerfil p;
    EXPECT_FALSE(TPerfil::Lee_CJT(p, f.c_str(), error));
    EXPECT_STREQ(error.Texto(), "File version not supported");
  }
  {
    // A hostile count ends with the file instead of reading empty names forever.
    const std::string f = dir.File("huge.cjt");
    test::Write_File(f, "VOID\r\n2000000000\r\na.trk\r\nb.trk\r\n");
    TPerfil p;
    // Running out of lines is not an error: the two names found are kept and the read succeeds,
    // whatever the count promised.
    EXPECT_TRUE(TPerfil::Lee_CJT(p, f.c_str(), error));
    EXPECT_EQ(Lista(p.Tracks), "a.trk|b.trk");
  }
  {
    TPerfil p;
    // The text is emptied before each check, so that what is compared afterwards comes from this
    // call and not from the one before.
    error.Vacia();
    const std::string falta = dir.File("missing.cjt");
    EXPECT_FALSE(TPerfil::Lee(p, falta.c_str(), error));
    EXPECT_EQ(std::string(error.Texto()), "Cannot open the file " + falta);
  }
  {
    TPerfil p;
    error.Vacia();
    // None of these files exists, so the extension alone decides. The gpx and txt names are turned
    // down with no text, whereas an extension that is not known gives a message with the path.
    EXPECT_FALSE(TPerfil::Lee(p, dir.File("w.gpx").c_str(), error));
    EXPECT_TRUE(error.Es_Vacia());
    EXPECT_FALSE(TPerfil::Lee(p, dir.File("w.txt").c_str(), error));
    EXPECT_TRUE(error.Es_Vacia());
    EXPECT_FALSE(TPerfil::Graba(p, dir.File("w.gpx").c_str(), error));
    EXPECT_TRUE(error.Es_Vacia());
    const std::string otro = dir.File("w.xyz");
    EXPECT_FALSE(TPerfil::Lee(p, otro.c_str(), error));
    EXPECT_EQ(std::string(error.Texto()), "Unknown file format: " + otro);
  }
  {
    // A workspace that cannot be created says so instead of looking saved.
    TPerfil p;
    error.Vacia();
    const std::string imposible = dir.File("no/such/folder/w.cjt");
    EXPECT_FALSE(TPerfil::Graba(p, imposible.c_str(), error));
    EXPECT_EQ(std::string(error.Texto()), "Error creating file " + imposible);
  }
}

TEST(Perfil, AnEmptyWorkspaceEndsWithVoidLinesThatReadBackEmpty) {
  test::Temp_Dir dir;
  const std::string f = dir.File("vacio.cjt");
  TPerfil p;
  DString error;
  ASSERT_TRUE(TPerfil::Graba_CJT(p, f.c_str(), error));
  // The corners of an unset view go as zeros and a "VOID" zone: an empty line
  // would be passed over when read and shift every later line.
  EXPECT_EQ(test::Read_File(f),
            "VOID\r\n0\r\n0\r\n8\r\n0\r\n0\r\nVOID\r\n0\r\n0\r\nVOID\r\n0\r\n0\r\nVOID\r\nVOID\r\n0\r\nVOID\r\n0\r\n"
            "VOID\r\n");
  TPerfil q;
  // Set beforehand to show that reading VOID clears a value already there; a reader that merely
  // skipped the line would leave "old" in place.
  q.Libro.Asigna("old");
  ASSERT_TRUE(TPerfil::Lee_CJT(q, f.c_str(), error));
  EXPECT_FALSE(q.Hay_Vista);
  EXPECT_TRUE(q.Libro.Es_Vacio());
  EXPECT_EQ(q.Mapas.Num_Elems() + q.Tracks.Num_Elems() + q.Balizas.Num_Elems() + q.Fotos.Num_Elems(), 0);
}

}  // namespace
