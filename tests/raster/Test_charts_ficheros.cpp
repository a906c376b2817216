// Map files: opening and saving by extension, OziExplorer MAP files as other
// programs write them, HMAP containers, rectangle calibration, world files and
// the other picture calibrations.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "Charts.h"
#include "Charts_util.h"
#include "Datums.h"
#include "Dib_ig.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Paquete_fichero.h"

namespace {

namespace fs = std::filesystem;
using mapas_test::Datum_Configurado;

std::string Mapa_Fixture(const std::string& n) { return test::Fixture("maps/" + n); }

// Every fixture copied to a scratch folder (saving writes beside the map).
void Copia_Fixtures(const test::Temp_Dir& dir) {
  // The copies keep their names, so the relation between a map and its picture survives in the new
  // folder.
  for (const auto& e : fs::directory_iterator(test::Fixture("maps"))) fs::copy_file(e.path(), dir.File(e.path().filename().string()));
}

// The file's degrees of a coordinate of the configured datum.
TPuntoCoord En_Datum(TPuntoCoord c, int de, int a) {
  // The coordinate is taken by value, so the caller's copy stays in its own datum.
  c.Cambia_Datum(de, a);
  return c;
}

TEST(Ozi, FixturesOfOtherPrograms) {
  // Under a configured datum other than every map's own but two.
  Datum_Configurado cfg("European 1950");
  // Projection numbers in the table are 0 for UTM, 1 for latitude/longitude, 2 for Mercator and 3
  // for transverse Mercator. A lon0 of 0 means that the row has no corner to compare.
  struct Caso {
    const char* fichero;
    const char* imagen;  // the picture found on disk
    const char* datum;
    int proyeccion;
    int ancho, alto;
    int puntos;
    double lon0, lat0;  // pixel (0, 0) in the map's datum
  };
  const Caso casos[] = {
      {"ozi_native.map", "native.png", "WGS 84", 1, 64, 48, 4, 2.0, 42.0},
      {"ozi_download.map", "download_z14.png", "WGS 84", 2, 64, 64, 4, 2.1, 41.7},
      {"ozi_latlon2.map", "latlon2.png", "NAD27 CONUS", 1, 120, 80, 2, -100.0, 40.0},
      {"ozi_utm_south.map", "utm_south.png", "WGS 84", 0, 80, 60, 3, 0, 0},
      {"ozi_tm_osgb.map", "tm_osgb.png", "Ord Srvy Grt Britn", 3, 100, 75, 3, 0, 0},
      {"ozi_msf2.map", "msf2.png", "European 1950", 1, 60, 45, 30, -3.7, 40.45},
      {"ozi_windows.map", "mapa_cami\xC3\xB1o.png", "Tokyo", 1, 80, 60, 3, 135.70, 35.02},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.fichero);
    TMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Abre(Mapa_Fixture(k.fichero).c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(m.Datum, Lista_Datums.Busca_Nombre(k.datum));
    EXPECT_EQ(m.Proyeccion_Mapa.Tipo(), k.proyeccion);
    EXPECT_EQ(m.Ancho, k.ancho);
    EXPECT_EQ(m.Alto, k.alto);
    EXPECT_EQ(m.Puntos.Num(), k.puntos);
    // The picture must be found beside the map, whatever folder the map file names. For example,
    // ozi_native.map gives a Windows path that does not exist here.
    EXPECT_EQ(m.Fichero_Imagen.Cadena.Vista(), Mapa_Fixture(k.imagen));
    // Exact points: each comes back within 0.01 px.
    for (int i = 0; i < m.Puntos.Num(); ++i) {
      const TPuntoUnion& p = m.Puntos.Punto(i);
      vector2D px;
      // The working coordinate is used because the conversion expects the configured datum, not
      // the datum written in the file.
      ASSERT_TRUE(m.Coordenada_a_Pixel(p.Coordenada_Trabajo.Coord_Grados(), px));
      EXPECT_NEAR(px.x, p.Pixel.x, 0.01) << i;
      EXPECT_NEAR(px.y, p.Pixel.y, 0.01) << i;
    }
    TPuntoCoord e[4];
    ASSERT_TRUE(m.Esquinas(e));
    // Skips the UTM and transverse Mercator rows, whose corners are known as grid values and not
    // as degrees.
    if (k.lon0 != 0) {
      // Corners come out in the configured datum and the table is in the map's, so they are
      // shifted before comparing. The tolerance of 2e-6 degrees is about 20 cm on the ground.
      const TPuntoCoord c = En_Datum(e[0], cfg.Indice(), m.Datum);
      EXPECT_NEAR(c.Longitud, k.lon0, 2e-6);
      EXPECT_NEAR(c.Latitud, k.lat0, 2e-6);
    }
    // The picture loads and has the size the definition gives.
    bool falta = false;
    // The sizes checked earlier came from the definition. Loading shows that the real picture
    // agrees with them.
    ASSERT_TRUE(m.Carga(0, error, falta, false, nullptr)) << error.Texto();
    EXPECT_EQ(m.Imagen->Ancho(), k.ancho);
    EXPECT_EQ(m.Imagen->Alto(), k.alto);
  }
}

TEST(Ozi, GridPointsAndScaleFactor) {
  Datum_Configurado cfg("WGS 84");
  DString error;
  {
    SCOPED_TRACE("UTM grid points, southern hemisphere");
    TMapa m(nullptr);
    ASSERT_TRUE(m.Lee_Ozi(Mapa_Fixture("ozi_utm_south.map").c_str(), error)) << error.Texto();
    // The point keeps the form it had in the file, a UTM grid position with its own zone, and is
    // not stored as degrees.
    EXPECT_EQ(m.Puntos.Punto(0).Coordenada.Proyeccion, 0);
    EXPECT_EQ(m.Puntos.Punto(0).Coordenada.Zona.Numero, 23);
    EXPECT_TRUE(m.Puntos.Punto(0).Coordenada.Zona.Es_Sur());
    TPuntoCoord c;
    ASSERT_TRUE(m.Pixel_a_Coordenada(vector2D(0, 0), c));
    EXPECT_LT(c.Latitud, -23);
    EXPECT_GT(c.Latitud, -24);
    // The grid is drawn at 10 m per pixel, but UTM distances differ slightly from ground ones (by
    // a factor of 0.9996 at the central meridian), hence the margin of half a percent.
    EXPECT_NEAR(m.Metros_Pixel(), 10, 0.05);
  }
  {
    SCOPED_TRACE("transverse Mercator grid points");
    // Projected coordinates are those of the configured datum.
    Datum_Configurado osgb("Ord Srvy Grt Britn");
    TMapa m(nullptr);
    ASSERT_TRUE(m.Lee_Ozi(Mapa_Fixture("ozi_tm_osgb.map").c_str(), error)) << error.Texto();
    // Pixel (100, 75) is the bottom right corner of this 100 x 75 picture, so the check covers
    // both axes at full extent.
    const vector3D p = m.Pixel_a_Proyeccion(vector2D(100, 75));
    EXPECT_NEAR(p.x, 531000, 1e-6);
    EXPECT_NEAR(p.y, 179250, 1e-6);
  }
  {
    SCOPED_TRACE("MSF,2 halves the pixels of points, IWH and MMPXY; MMPLL stays");
    TMapa m(nullptr);
    ASSERT_TRUE(m.Lee_Ozi(Mapa_Fixture("ozi_msf2.map").c_str(), error)) << error.Texto();
    // Index 29 is the last of the thirty points, so the halving has to reach the end of the list.
    // Its pixel stands at (120, 88) in file units.
    EXPECT_DOUBLE_EQ(m.Puntos.Punto(29).Pixel.x, 60);
    EXPECT_DOUBLE_EQ(m.Puntos.Punto(29).Pixel.y, 44);
    ASSERT_EQ(m.Poligono_Pixel.size(), 4u);
    EXPECT_DOUBLE_EQ(m.Poligono_Pixel[2].x, 60);
    EXPECT_DOUBLE_EQ(m.Poligono_Pixel[2].y, 45);
    ASSERT_EQ(m.Poligono_Coords.Num_Puntos(), 4);
    const TPuntoCoord c = En_Datum(m.Poligono_Coords.Punto(2), cfg.Indice(), m.Datum);
    // The sheet starts at 3.7 W, 40.45 N with 0.001 degrees per halved pixel. Sixty columns and 45
    // rows further on gives -3.64 and 40.405, so the degree border has not been halved.
    EXPECT_NEAR(c.Longitud, -3.64, 1e-6);
    EXPECT_NEAR(c.Latitud, 40.405, 1e-6);
  }
}

// Variations of one file, each tested for what it changes.
std::string Native_Con(const std::string& de, const std::string& a) {
  // Replaces the first occurrence of one text by another, and an empty first text returns the file
  // as it is. A text that is not found is reported as a failure, so a variation cannot silently
  // test the unchanged file.
  std::string t = test::Read_File(Mapa_Fixture("ozi_native.map"));
  if (!de.empty()) {
    const size_t i = t.find(de);
    EXPECT_NE(i, std::string::npos) << de;
    // Guarded because replace throws when given the position npos.
    if (i != std::string::npos) t.replace(i, de.size(), a);
  }
  return t;
}

TEST(Ozi, Variations) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  // The counts of points and border corners are read for accepted files, and the error text for
  // refused ones.
  struct Caso {
    const char* nombre;
    std::string texto;
    bool ok;
    std::string error;
    int puntos;
    int borde_coords;
  };
  // The usual point line has 17 fields. This one carries a valid UTM position and an 18th field,
  // and the count stays at 4, so the line is not taken as a point.
  const std::string punto18 =
      "Point05,xy,   10,   10,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4620000,N,X\r\n";
  // Taking away one MMPLL corner drops the degree border whole, giving 0 and not a triangle.
  // Removing three of the four point lines leaves one, below the minimum of two.
  const Caso casos[] = {
      {"as written", Native_Con("", ""), true, "", 4, 4},
      {"three MMPLL", Native_Con("MMPLL,4,   2.000000,  41.520000\r\n", ""), true, "", 4, 0},
      {"UTM line of 18 fields", Native_Con("Point05,xy,     ,     ,in, deg,    ,        ,,    ,        ,, grid,   ,           ,           ,\r\n", punto18), true, "", 4, 4},
      {"not OziExplorer", Native_Con("OziExplorer Map", "Other Program Map"), false,
       "This .MAP seems not to be an OziExplorer map file", 0, 0},
      {"unknown datum", Native_Con("WGS 84,WGS 84,", "Moon 1969,WGS 84,"), false,
       std::string(Idioma_DorodEDE.Texto(56)) + "Moon 1969", 0, 0},
      {"unknown projection", Native_Con("Latitude/Longitude", "Foo Conic"), false,
       "Error reading MAP file: projection not compatible with Senderix: Foo Conic", 0, 0},
      {"one point",
       Native_Con("Point02,xy,   64,    0,in, deg,  42,  0.0000,N,   2, 38.4000,E, grid,   ,           ,           ,N\r\n"
                  "Point03,xy,   64,   48,in, deg,  41, 31.2000,N,   2, 38.4000,E, grid,   ,           ,           ,N\r\n"
                  "Point04,xy,    0,   48,in, deg,  41, 31.2000,N,   2,  0.0000,E, grid,   ,           ,           ,N\r\n",
                  ""),
       false, "Error: Could not read 2 calibration points.", 0, 0},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    const std::string f = dir.File("v.map");
    // Every row overwrites the same file, so it has to be read before the next pass.
    test::Write_File(f, k.texto);
    TMapa m(nullptr);
    DString error;
    EXPECT_EQ(m.Lee_Ozi(f.c_str(), error), k.ok) << error.Texto();
    if (!k.ok) {
      EXPECT_EQ(std::string(error.Texto()), k.error);
      // A refused file leaves nothing else to compare.
      continue;
    }
    EXPECT_EQ(m.Puntos.Num(), k.puntos);
    EXPECT_EQ(m.Poligono_Coords.Num_Puntos(), k.borde_coords);
  }
  TMapa m(nullptr);
  DString error;
  // A file that does not exist has its own message, different from that of a file with the wrong
  // contents.
  EXPECT_FALSE(m.Lee_Ozi(dir.File("missing.map").c_str(), error));
  EXPECT_STREQ(error.Texto(), "Map file not found.");
}

// A geographic calibration 6 % off is reopened as UTM; when the UTM run cannot
// project a point the geographic calibration stays whole.
TEST(Ozi, BadGeographicCalibrationBecomesUtm) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  // Writes a square map of 0.001 degrees per pixel with one point per corner and returns its path.
  // The hemisphere letters are fixed, so it holds for northern and eastern positions only.
  auto fichero = [&](double lat0, double desvio) {
    std::string t =
        "OziExplorer Map Data File Version 2.2\r\nx\r\nx.png\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\n"
        "Reserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n"
        "Map Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
    const double px[4][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (int i = 0; i < 4; ++i) {
      double lon = 2 + px[i][0] * 0.001, lat = lat0 - px[i][1] * 0.001;
      // Index 2 is the bottom right corner. Moving its longitude alone from 3 to 3.3 makes a shape
      // that no affine map of degrees can match.
      if (i == 2) lon += desvio;
      char b[200];
      // Degrees and minutes are written apart: a latitude of 89.95 becomes 89 and 57.0000. Four
      // decimals of a minute are about 19 cm, small against a pixel of some 100 m.
      std::snprintf(b, sizeof b, "Point%02d,xy,%5d,%5d,in, deg,%4d,%8.4f,N,%4d,%8.4f,E, grid,   ,           ,           ,N\r\n",
                    i + 1, int(px[i][0]), int(px[i][1]), int(lat), (lat - int(lat)) * 60, int(lon), (lon - int(lon)) * 60);
      t += b;
    }
    t += "IWH,Map Image Width/Height,1000,1000\r\n";
    test::Write_File(dir.File("g.map"), t);
    return dir.File("g.map");
  };
  struct Caso {
    const char* nombre;
    double lat0, desvio;
    int proyeccion;
  };
  const Caso casos[] = {
      {"exact", 42, 0, 1},
      {"third point 0.3 degrees off", 42, 0.3, 0},
      // UTM cannot take 89.9 degrees north: the geographic fit is kept whole.
      {"off, near the pole", 89.95, 0.3, 1},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TMapa m(nullptr);
    DString error;
    const bool ok = m.Lee_Ozi(fichero(k.lat0, k.desvio).c_str(), error);
    EXPECT_TRUE(ok) << error.Texto();
    EXPECT_EQ(m.Proyeccion_Mapa.Tipo(), k.proyeccion);
    if (k.proyeccion == 1) {
      // Projected points and transforms belong to the geographic fit.
      for (int i = 0; i < m.Puntos.Num(); ++i) {
        // For a geographic map the projected y is the latitude itself. UTM metres left over from
        // the attempt would show here as values in the millions.
        EXPECT_NEAR(m.Puntos.Punto(i).Proyectado.y, m.Puntos.Punto(i).Coordenada.Y(), 1e-9);
        const vector2D px = m.Proyeccion_a_Pixel(m.Puntos.Punto(i).Proyectado);
        // The displaced point spoils the least-squares fit, so pixels may be up to 200 off in that
        // row. The exact row has to stay within 0.01.
        EXPECT_NEAR(px.y, m.Puntos.Punto(i).Pixel.y, k.desvio > 0 ? 200 : 0.01);
      }
    } else {
      // A UTM easting is in the hundreds of thousands of metres, where degrees would give about 2.
      EXPECT_GT(m.Puntos.Punto(0).Proyectado.x, 100000);
    }
  }
}

// Written as OziExplorer 2.2 with thirty point lines, and read back.
TEST(Ozi, WriteUtmMaps) {
  // Two points and 31 points sit on either side of the file's fixed thirty point lines: one case
  // leaves lines blank, the other has a point too many.
  Datum_Configurado cfg("European 1950");
  test::Temp_Dir dir;
  struct Caso {
    const char* nombre;
    int puntos;
  };
  for (const Caso& k : {Caso{"two points", 2}, Caso{"31 points", 31}}) {
    SCOPED_TRACE(k.nombre);
    TMapa m(nullptr);
    m.Fichero.Asigna(dir.File("sheet.imp").c_str());
    m.Fichero_Imagen.Asigna(dir.File("Cami\xC3\xB1o.jpg").c_str());
    m.Datum = test::Indice("European 1950");
    mapas_test::Proyeccion_UTM(m);
    for (int i = 0; i < k.puntos; ++i) {
      // Points fill a grid of six columns, row by row, at 5 m per pixel. Point 1 is pushed out to
      // pixel (2400, 1500) and grid (442000, 4612500), still on the same scale, so that the first
      // two points differ in both axes.
      const double fx = (i % 6) / 5.0, fy = (i / 6) / 5.0 + (i == 1 ? 1 : 0);
      mapas_test::Punto_UTM(m, i, 2000 * fx + (i == 1 ? 2000 : 0), 1500 * fy, 430000 + 10000 * fx + (i == 1 ? 10000 : 0),
                            4620000 - 7500 * fy);
    }
    m.Ancho = 2000;
    m.Alto = 1500;
    DString error;
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error)) << error.Texto();
    const std::string f = dir.File("out.map");
    ASSERT_TRUE(m.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
    const std::string t = test::Read_File(f);
    // Searching backwards from position 0 tests that the text starts with this header. The name is
    // UTF-8 in memory, and its n with tilde must reach the file as the single byte F1.
    EXPECT_EQ(t.rfind("OziExplorer Map Data File Version 2.2\r\nCami\xF1o.jpg\r\nCami\xF1o.jpg\r\n1 ,Map Code,\r\n"
                      "European 1950,WGS 84,",
                      0),
              0u);
    int lineas = 0, vacias = 0;
    for (size_t i = t.find("\r\nPoint"); i != std::string::npos; i = t.find("\r\nPoint", i + 1)) {
      ++lineas;
      // The match covers a line break, the word Point and two digits, nine characters in all, so
      // this looks at what follows the number. Blank pixel fields mark an unused line.
      if (t.compare(i + 9, 9, ",xy,     ") == 0) ++vacias;
    }
    EXPECT_EQ(lineas, 30);
    // Two points leave 28 blank lines. With 31 points no line is blank, and the last point is not
    // written.
    EXPECT_EQ(vacias, k.puntos == 2 ? 28 : 0);
    EXPECT_NE(t.find("Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n"),
              std::string::npos);
    EXPECT_NE(t.find("Projection Setup,,,,,,,,,,\r\n"), std::string::npos);
    EXPECT_NE(t.find("IWH,Map Image Width/Height,2000,1500\r\n"), std::string::npos);
    // The first point goes out with its grid zone, easting and northing as well as its degrees.
    EXPECT_NE(t.find(",E, grid,31,430000,4620000,N\r\n"), std::string::npos) << t.substr(0, 900);
    // Read back: the same corners (whole pixels are written).
    TMapa r(nullptr);
    ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
    TPuntoCoord a[4], b[4];
    // The written map needs its own matrix before its corners can be asked for.
    ASSERT_TRUE(m.Crea_Matriz_Transformacion());
    ASSERT_TRUE(m.Esquinas(a));
    ASSERT_TRUE(r.Esquinas(b));
    for (int i = 0; i < 4; ++i) {
      vector2D p1, p2;
      // Both sets of corners are turned into pixels by the same map, so the difference is in
      // pixels of the original sheet and not in degrees.
      ASSERT_TRUE(m.Coordenada_a_Pixel(a[i], p1));
      ASSERT_TRUE(m.Coordenada_a_Pixel(b[i], p2));
      // Minutes are written to the thousandth (1.85 m; 5 m per pixel here).
      EXPECT_NEAR(p1.x, p2.x, 0.4);
      EXPECT_NEAR(p1.y, p2.y, 0.4);
    }
  }
  // Only UTM maps are written; nothing is created otherwise.
  TMapa lambert(nullptr);
  // A projection the writer does not handle must be refused before the output file is created.
  ASSERT_TRUE(lambert.Proyeccion_Mapa.Asigna_Nombre("Lambert Conformal Conic"));
  DString error;
  EXPECT_FALSE(lambert.Escribe_Ozi(dir.File("l.map").c_str(), error));
  EXPECT_STREQ(error.Texto(), "This Senderix version does not accept saving this proyection for Ozi");
  EXPECT_FALSE(fs::exists(dir.File("l.map")));
}

// A newcomer's path: a hand-made OziExplorer map with its picture, the picture
// loaded, the map saved as IMP and reopened to the same corners.
TEST(Ficheros, OziMapSavedAsImpAndReopened) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  // The test saves and deletes files, so it works on copies and leaves the fixtures alone.
  Copia_Fixtures(dir);
  TMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre(dir.File("ozi_utm_south.map").c_str(), error, nullptr)) << error.Texto();
  bool falta = false;
  ASSERT_TRUE(m.Carga(0, error, falta, false, nullptr)) << error.Texto();
  ASSERT_TRUE(m.Gravate_Como(dir.File("south.imp").c_str(), error, nullptr)) << error.Texto();
  // Saving as IMP makes the new file the map's own name, whereas saving a world file does not.
  EXPECT_STREQ(m.Fichero.Cadena.Texto(), dir.File("south.imp").c_str());
  TMapa r(nullptr);
  ASSERT_TRUE(r.Abre(dir.File("south.imp").c_str(), error, nullptr)) << error.Texto();
  TPuntoCoord a[4], b[4];
  ASSERT_TRUE(m.Esquinas(a));
  ASSERT_TRUE(r.Esquinas(b));
  for (int i = 0; i < 4; ++i) {
    // A tolerance of 1e-9 degrees is about a tenth of a millimetre, so the IMP file has to carry
    // the calibration practically unrounded.
    EXPECT_NEAR(a[i].Longitud, b[i].Longitud, 1e-9);
    EXPECT_NEAR(a[i].Latitud, b[i].Latitud, 1e-9);
  }
  ASSERT_TRUE(r.Carga(0, error, falta, false, nullptr)) << error.Texto();
  EXPECT_EQ(r.Imagen->Ancho(), 80);
  // A missing picture is reported as such.
  fs::remove(dir.File("utm_south.png"));
  // Opening reads the definition and still works without the picture. Loading is the step that
  // fails, and the flag tells a missing picture from other failures.
  TMapa sin(nullptr);
  ASSERT_TRUE(sin.Abre(dir.File("south.imp").c_str(), error, nullptr));
  EXPECT_FALSE(sin.Carga(0, error, falta, false, nullptr));
  EXPECT_TRUE(falta);
}

// Companion definitions of JPEG 2000 and ECW pictures.
TEST(Ficheros, Jpeg2000AndEcwThroughTheirCompanions) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  Copia_Fixtures(dir);
  std::string ozi = test::Read_File(dir.File("ozi_native.map"));
  const std::string ruta = "C:\\Program Files\\OziExplorer\\Maps\\native.png";
  // The full Windows path is swapped for a bare name, so the companion map names the very picture
  // that is opened below.
  ozi.replace(ozi.find(ruta), ruta.size(), "sheet.jp2");
  test::Write_File(dir.File("sheet.map"), ozi);
  test::Write_File(dir.File("sheet.jp2"), "not decoded here");
  TMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre(dir.File("sheet.jp2").c_str(), error, nullptr)) << error.Texto();
  // The file's contents are not a picture, so the width of 64 can come only from the companion
  // map.
  EXPECT_EQ(m.Ancho, 64);
  // A companion that names another picture does not count.
  std::string otro = ozi;
  // Same base name as the ECW file but pointing to native.png, so base names alone are not enough
  // for a match.
  otro.replace(otro.find("sheet.jp2"), 9, "native.png");
  test::Write_File(dir.File("other.map"), otro);
  test::Write_File(dir.File("other.ecw"), "x");
  TMapa n(nullptr);
  EXPECT_FALSE(n.Abre(dir.File("other.ecw").c_str(), error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("ECW"), std::string::npos) << error.Texto();
  TMapa desconocido(nullptr);
  EXPECT_FALSE(desconocido.Abre(dir.File("x.xyz").c_str(), error, nullptr));
  // An unknown extension is answered with a translated text, a space and the full path.
  EXPECT_EQ(std::string(error.Texto()), std::string(Idioma_Mapas.Texto(24)) + " " + dir.File("x.xyz"));
}

// ---------------------------------------------------------------------------
TEST(Rectangulo, ProjectionAndProportions) {
  Datum_Configurado cfg("WGS 84");
  TProyeccion mercator;
  ASSERT_TRUE(mercator.Asigna_Tipo(2));
  struct Caso {
    const char* nombre;
    double lat1, lat2;
    int proyeccion;
  };
  // Mercator is asked for in every row. Rectangles that touch 80 degrees north or south come back
  // as latitude/longitude (1) instead, while one next to the equator keeps Mercator.
  const Caso casos[] = {
      {"mid latitudes", 42.0, 42.1, 2},
      {"reaching 80 north", 79.0, 80.0, 1},
      {"just south of the equator", -1.0, -0.5, 2},
      {"near the south pole", -81.0, -80.0, 1},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TMapa m(nullptr);
    // The two 1000s are the largest width and height allowed; the 10 km case below shows the
    // height shrinking to keep the proportions.
    ASSERT_TRUE(m.Calibra_Rectangulo(TRectCoord(TPuntoCoord(10, k.lat1), TPuntoCoord(11, k.lat2)), 1000, 1000, &mercator));
    EXPECT_EQ(m.Proyeccion_Mapa.Tipo(), k.proyeccion);
    EXPECT_TRUE(m.Virtual);
  }
  // 10 km by 5 km: the height is truncated, so the edge that carries the
  // 10 km decides between 500 and 499.
  for (bool sur : {true, false}) {
    SCOPED_TRACE(sur ? "10 km along the southern edge" : "10 km along the northern edge");
    // Kilometres on the sphere of the Mercator projection (radius a).
    const double a = 6378137.0, g = 180 / M_PI;
    const double lat_s = 41.0, lat_n = lat_s + 5000 / a * g;
    // A degree of longitude is shorter at the northern edge, so the same 10 km needs a wider
    // rectangle there. By Mercator proportions the height comes to about 500.17 for the southern
    // edge and 499.83 for the northern one.
    const double lon_e = 2.0 + 10000 / (a * std::cos((sur ? lat_s : lat_n) / g)) * g;
    TMapa m(nullptr);
    ASSERT_TRUE(m.Calibra_Rectangulo(TRectCoord(TPuntoCoord(2.0, lat_s), TPuntoCoord(lon_e, lat_n)), 1000, 1000,
                                     nullptr));
    // Without a requested projection the rectangle gets Mercator.
    EXPECT_EQ(m.Proyeccion_Mapa.Tipo(), 2);
    EXPECT_EQ(m.Ancho, 1000);
    EXPECT_EQ(m.Alto, sur ? 500 : 499);
  }
}

// ---------------------------------------------------------------------------
TEST(HMap, PackAndOpen) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  Copia_Fixtures(dir);
  // Two layers that use the same picture, and a third on another one.
  const std::string ruta = "C:\\Program Files\\OziExplorer\\Maps\\native.png";
  std::string native = test::Read_File(dir.File("ozi_native.map"));
  // Fixtures name a Windows path. A bare name makes the layer find its picture in the scratch
  // folder.
  native.replace(native.find(ruta), ruta.size(), "shared.jpg");
  fs::copy_file(test::Fixture("imagenes/jpg_color.jpg"), dir.File("shared.jpg"));
  fs::copy_file(test::Fixture("imagenes/gif_16_colores.gif"), dir.File("other.gif"));
  test::Write_File(dir.File("a.map"), native);
  test::Write_File(dir.File("b.map"), native);
  std::string otro = native;
  // The third layer differs from the others in nothing but its picture, which brings a second
  // image into the package.
  otro.replace(otro.find("shared.jpg"), 10, "other.gif");
  test::Write_File(dir.File("c.map"), otro);
  test::Write_File(dir.File("layers.imp"),
                   "Senderix MAP File\r\n<HiperMapLayers>\r\n  <HLayer File=\"a.map\"/>\r\n  <HLayer File=\"b.map\"/>\r\n"
                   "  <HLayer File=\"c.map\"/>\r\n</HiperMapLayers>\r\n");
  TMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre(dir.File("layers.imp").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(m.Num_Submapas(), 3);
  const std::string hmap = dir.File("pack.hmap");
  ASSERT_TRUE(m.Gravate_Como(hmap.c_str(), error, nullptr)) << error.Texto();
  TFicheroQOR f;
  ASSERT_TRUE(f.Abre(hmap.c_str(), MODO_LEER | MODO_BINARIO));
  TArchivoMultipleRead lector;
  ASSERT_TRUE(lector.Lee_Indice(f));
  std::vector<std::string> nombres;
  // The index need not start at 0, so the loop runs from its first number over the count of
  // elements.
  for (int i = lector.Indice().Primer_Indice(); i < lector.Indice().Primer_Indice() + lector.Indice().Num_Elems(); ++i)
    nombres.emplace_back(lector.Indice().Elem_Const(i).Nombre.Texto());
  // Each layer is followed by its picture the first time that picture is used. The shared one is
  // therefore stored once, after a.map, and b.map goes in alone. The main definition closes the
  // list.
  const std::vector<std::string> esperados = {"a.map", "shared.jpg", "b.map", "c.map", "other.gif", "mainfile.imp"};
  EXPECT_EQ(nombres, esperados);
  EXPECT_EQ(nombres.back(), "mainfile.imp");
  // Opened from the container, away from the original files.
  const std::string solo = dir.File("moved.hmap");
  fs::copy_file(hmap, solo);
  TMapa r(nullptr);
  ASSERT_TRUE(r.Abre(solo.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(r.Num_Submapas(), 3);
  DString nombre;
  r.Nombre(nombre);
  // The map is called after the container as it is now named, and not after the mainfile.imp
  // inside it.
  EXPECT_STREQ(nombre.Texto(), "moved.hmap");
  // One layer is no multi-layer map; a TIF layer is refused.
  test::Write_File(dir.File("one.imp"), "Senderix MAP File\r\n<HiperMapLayers>\r\n  <HLayer File=\"a.map\"/>\r\n</HiperMapLayers>\r\n");
  TMapa uno(nullptr);
  ASSERT_TRUE(uno.Abre(dir.File("one.imp").c_str(), error, nullptr)) << error.Texto();
  // The single-layer file opens normally; it is the packing that requires several layers.
  EXPECT_FALSE(uno.Graba_HMAP(dir.File("one.hmap").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "This is not a multi-layer map. Cannot be saved as hmap");
  std::string tif = native;
  tif.replace(tif.find("shared.jpg"), 10, "native.tif");
  test::Write_File(dir.File("t.map"), tif);
  test::Write_File(dir.File("native.tif"), "x");
  test::Write_File(dir.File("tif.imp"), "Senderix MAP File\r\n<HiperMapLayers>\r\n  <HLayer File=\"a.map\"/>\r\n  <HLayer File=\"t.map\"/>\r\n</HiperMapLayers>\r\n");
  TMapa t(nullptr);
  ASSERT_TRUE(t.Abre(dir.File("tif.imp").c_str(), error, nullptr)) << error.Texto();
  // The dummy TIF does not prevent opening, and the refusal comes when packing. The message names
  // the picture and not the layer that uses it.
  EXPECT_FALSE(t.Graba_HMAP(dir.File("tif.hmap").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "File not permited: native.tif");
}

// ---------------------------------------------------------------------------
TEST(World, ReadAndWrite) {
  Datum_Configurado cfg("European 1950");
  test::Temp_Dir dir;
  // Line 2 is the x change per row: the settled order of this program.
  test::Write_File(dir.File("photo.tfw"), "2,0\r\n0.5\r\n0\r\n-2,0\r\n430000,0\r\n4620000\r\n");
  TMapa m(nullptr);
  DString error;
  // Starts as true so that the false expected below must have been set by the call. The picture is
  // not there, so its size cannot be known.
  bool completo = true;
  ASSERT_TRUE(m.Lee_Calibracion_Externa(dir.File("photo.tfw").c_str(), error, completo)) << error.Texto();
  EXPECT_FALSE(completo);
  // The picture's name is derived from the extension of the world file: tfw gives tif, and jgw
  // below gives jpg.
  EXPECT_STREQ(m.Fichero_Imagen.Cadena.Texto(), dir.File("photo.tif").c_str());
  ASSERT_EQ(m.Puntos.Num(), 3);
  EXPECT_EQ(m.Ancho, -1);
  // With no picture size to place the points on, the second one goes at a column of 100.
  EXPECT_DOUBLE_EQ(m.Puntos.Punto(1).Pixel.x, 100);
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  vector3D p = m.Pixel_a_Proyeccion(vector2D(0, 10));
  // The file uses decimal commas in some numbers and points in others, and both must be read. Ten
  // rows at 0.5 m of x change per row move x by 5 m.
  EXPECT_NEAR(p.x, 430000 + 5, 1e-6);
  p = m.Pixel_a_Proyeccion(vector2D(10, 0));
  // The y change per column is 0 in the file, so moving ten columns leaves the northing alone.
  EXPECT_NEAR(p.y, 4620000, 1e-6);
  // Five numbers: the sixth reads 0.
  test::Write_File(dir.File("five.jgw"), "1\n0\n0\n-1\n100\n");
  TMapa cinco(nullptr);
  ASSERT_TRUE(cinco.Lee_Calibracion_Externa(dir.File("five.jgw").c_str(), error, completo));
  EXPECT_STREQ(cinco.Fichero_Imagen.Cadena.Texto(), dir.File("five.jpg").c_str());
  EXPECT_DOUBLE_EQ(cinco.Puntos.Punto(0).Proyectado.y, 0);

  // Written from a UTM map and read back into the same transform.
  TMapa u(nullptr);
  u.Fichero.Asigna(dir.File("u.imp").c_str());
  u.Fichero_Imagen.Asigna(dir.File("u.jpg").c_str());
  u.Datum = cfg.Indice();
  mapas_test::Proyeccion_UTM(u);
  mapas_test::Punto_UTM(u, 0, 0, 0, 430000, 4620000);
  mapas_test::Punto_UTM(u, 1, 1000, 800, 432000, 4618400);
  // Three points, all at 2 m per pixel (2000 / 1000 and 1600 / 800), so the written numbers are
  // round.
  mapas_test::Punto_UTM(u, 2, 1000, 0, 432000, 4620000);
  u.Ancho = 1000;
  u.Alto = 800;
  ASSERT_TRUE(u.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(u.Crea_Matriz_Transformacion());
  ASSERT_TRUE(u.Gravate_Como(dir.File("u.jgw").c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(u.Fichero.Cadena.Texto(), dir.File("u.imp").c_str());  // the map keeps its names
  const std::string jgw = test::Read_File(dir.File("u.jgw"));
  EXPECT_EQ(std::count(jgw.begin(), jgw.end(), '\n'), 6);
  // The fourth number is negative because northings fall as rows increase. The fifth is the
  // easting of pixel (0, 0) itself, with no half-pixel shift.
  EXPECT_NE(jgw.find("\r\n-2.000000000000000\r\n430000.000000000"), std::string::npos) << jgw;
  TMapa w(nullptr);
  // The size is handed in here because u.jpg does not exist and cannot supply it.
  ASSERT_TRUE(w.Lee_Calibracion_World(dir.File("u.jgw").c_str(), error, 1000, 800));
  ASSERT_TRUE(w.Crea_Matriz_Transformacion());
  // Two opposite corners and one point off the diagonal, so a swap of the two cross terms or axes
  // would not go unnoticed.
  for (const vector2D& px : {vector2D(0, 0), vector2D(1000, 800), vector2D(313, 77)}) {
    const vector3D a = w.Pixel_a_Proyeccion(px), b = u.Pixel_a_Proyeccion(px);
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
  }
  // The folder does not exist, so creating the file fails and the error has to name the full path.
  EXPECT_FALSE(u.Graba_Calibracion_World(dir.File("none/u.tfw").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), Formatea_Idioma(Idioma_DorodEDE.Texto(51), dir.File("none/u.tfw")).Texto());
  EXPECT_FALSE(u.Gravate_Como(dir.File("u.xyz").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), Idioma_Mapas.Texto(50));
}

TEST(World, InfCornerFiles) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  // The corner file holds no pixel sizes. They come from the picture of the same base name, which
  // must exist beforehand.
  fs::copy_file(test::Fixture("imagenes/gif_16_colores.gif"), dir.File("area.gif"));
  struct Caso {
    const char* texto;
    bool ok;
  };
  // The letters decide which value is longitude and which latitude, so both orders are accepted. A
  // letter that is not a compass point rejects the file.
  const Caso casos[] = {
      {"2.10.30E,41.23.45N\r\n2.20.00E,41.15.00N\r\n", true},
      {"41.23.45N,2.10.30E\r\n41.15.00N,2.20.00E\r\n", true},
      {"2.10.30X,41.23.45N\r\n2.20.00E,41.15.00N\r\n", false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.texto);
    test::Write_File(dir.File("area.inf"), k.texto);
    TMapa m(nullptr);
    DString error;
    EXPECT_EQ(m.Lee_Calibracion_INF(dir.File("area.inf").c_str(), error), k.ok) << error.Texto();
    if (!k.ok) continue;
    // Values are degrees, minutes and seconds separated by dots: 2.10.30E is 2 + 10/60 + 30/3600 =
    // 2.175.
    EXPECT_NEAR(m.Puntos.Punto(0).Coordenada.X(), 2 + 10 / 60.0 + 30 / 3600.0, 1e-12);
    EXPECT_NEAR(m.Puntos.Punto(0).Coordenada.Y(), 41 + 23 / 60.0 + 45 / 3600.0, 1e-12);
    EXPECT_GT(m.Puntos.Punto(1).Pixel.x, 0);
  }
}

// MrSID sheets: the plug-in gives a projected calibration, the sheet name the zone.
bool Calibracion_Sid(const char*, DString& texto, DString&) {
  // The text carries zone 1 N as a filler. The zones expected below differ from it, so they can
  // come only from the sheet name.
  texto =
      "Senderix MAP File\r\n<Header>\r\nProjection=0,UTM,1,N,\r\nCoordinates=-1\r\n</Header>\r\n<Map>\r\nBitmap=x.sid\r\nBitmapWidth=1000\r\n"
      "BitmapHeight=1000\r\n</Map>\r\n<Calibration>\r\nP0=0,0,A,400000,4600000\r\nP1=1000,1000,A,410000,4590000\r\n"
      "P2=1000,0,A,410000,4600000\r\n</Calibration>\r\n";
  return true;
}

TEST(World, MrSidSheetNames) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  DString error;
  TMapa sin(nullptr);
  // With no plug-in reader installed the sheet cannot be calibrated, even though its name is well
  // formed.
  EXPECT_FALSE(sin.Abre(dir.File("N-31-40.sid").c_str(), error, nullptr));
  // The reader is a program-wide hook, so it is put back to null at the end of the test.
  Pon_Lector_Calibracion_PlugIn(Calibracion_Sid);
  struct Caso {
    const char* nombre;
    bool ok;
    int zona;
    char letra;
  };
  // A valid name has a hyphen between the hemisphere letter and the zone. N31-40 lacks it and is
  // refused, even though the reader itself succeeds.
  const Caso casos[] = {{"S-19-30_2000.sid", true, 19, 'B'}, {"N-31-40.sid", true, 31, 'T'}, {"N31-40.sid", false, 0, 0}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TMapa m(nullptr);
    const bool ok = m.Abre(dir.File(k.nombre).c_str(), error, nullptr);
    EXPECT_EQ(ok, k.ok) << error.Texto();
    if (!k.ok) {
      EXPECT_STREQ(error.Texto(),
                   "This MrSID file is not calibrated. Please, calirate it first, and then open the calibration file.");
      continue;
    }
    TZonaUTM z;
    m.Proyeccion_Mapa.Zona(z);
    EXPECT_EQ(z.Numero, k.zona);
    EXPECT_EQ(z.Letra, k.letra);
    // The calibration was never saved to a file of its own, so the map counts as new.
    EXPECT_TRUE(m.Es_Nuevo());
  }
  Pon_Lector_Calibracion_PlugIn(nullptr);
}

// ---------------------------------------------------------------------------
// A vector map stand-in: the map's vector branches without subsystem 16.
class Vectorial_Prueba : public TMapaVectorialInterfaz {
 public:
  // Takes the configured datum, so the map's coordinates need no shift in the tests.
  explicit Vectorial_Prueba(TElementoGPS* padre) : TMapaVectorialInterfaz(padre) { Datum = Datum_Configurado_Mapas(); }
  // Accepts whatever name it gets without touching the disk, which lets the test open files that
  // were never created.
  bool Abre_Vectorial(const char* nombre, DString&, TMonitorProc*, TPolilineaCoords*, int) override {
    Fichero.Asigna(nombre);
    return true;
  }
  bool Carga_Datos(const char*, const TProyeccion&, int, DString&, TMonitorProc*) override { return true; }
  // Adds the same point twice, so the limits have no width or height. This is the degenerate case
  // that the calibration has to widen.
  bool Anyade_Limites(TRectCoord& r) override {
    r.Anyade_Punto(TPuntoCoord(2.0, 41.0));
    r.Anyade_Punto(TPuntoCoord(2.0, 41.0));
    return true;
  }
  bool Lee_Capas(TFicheroQOR&, DString&) override { return true; }
  bool Escribe_Capas(TFicheroQOR&) override { return true; }
};

TMapaVectorialInterfaz* Crea_Vectorial_Prueba(const char*, TElementoGPS* padre) { return new Vectorial_Prueba(padre); }

TEST(Ficheros, VectorMapsThroughTheHook) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  DString error;
  // Before a creator is installed, the extension alone leads to a refusal.
  TMapa sin(nullptr);
  EXPECT_FALSE(sin.Abre(dir.File("roads.mpv").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Format not supported: roads.mpv");
  Pon_Creador_Mapa_Vectorial(Crea_Vectorial_Prueba);
  TMapa m(nullptr);
  ASSERT_TRUE(m.Abre(dir.File("roads.txt").c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(m.Es_Nuevo());  // a TXT vector map is saved under a new name
  EXPECT_FALSE(m.Virtual);
  // A single point is calibrated over a square of 100 m.
  TPuntoCoord e[4];
  ASSERT_TRUE(m.Esquinas(e));
  // Corner 3 is the bottom left one. The distances to corners 2 and 0 are the lower and left sides
  // of the square, which has to measure 100 m each way.
  EXPECT_NEAR(e[3].Distancia(e[2], 1), 100, 0.5);
  EXPECT_NEAR(e[3].Distancia(e[0], 1), 100, 0.5);
  EXPECT_FALSE(m.Gravate_Como(dir.File("roads.mpvf").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Cannot save into MPVF");
  TMapa dxf(nullptr);
  ASSERT_TRUE(dxf.Abre(dir.File("roads.mpv").c_str(), error, nullptr));
  // The map is given a DXF name after opening. The name offered for saving must switch to MPV, so
  // the DXF is not the target.
  dxf.Fichero.Asigna(dir.File("roads.dxf").c_str());
  EXPECT_STREQ(dxf.Nombre_Fichero_Grabar().Cadena.Texto(), dir.File("roads.MPV").c_str());
  // The hook is shared by the whole program and would otherwise stay in place for later tests.
  Pon_Creador_Mapa_Vectorial(nullptr);
}

}  // namespace

namespace {

// The WGS 84 fixtures against GDAL's reader of OziExplorer files: the same
// four corners (GDAL rounds them to 7 decimals).
TEST(Ozi, CornersAgreeWithGdal) {
  // Without the GDAL tool there is nothing to compare with, so the test is skipped and not failed.
  if (!mapas_test::Hay_Programa("gdalinfo")) GTEST_SKIP() << "GDAL's gdalinfo is not installed";
  Datum_Configurado cfg("WGS 84");
  for (const char* f : {"ozi_native.map", "ozi_download.map", "ozi_utm_south.map"}) {
    SCOPED_TRACE(f);
    // Warnings go to the error stream and are dropped, which leaves pure JSON to search.
    const std::string json = mapas_test::Salida("gdalinfo -json '" + Mapa_Fixture(f) + "' 2>/dev/null");
    const size_t i = json.find("\"wgs84Extent\"");
    ASSERT_NE(i, std::string::npos) << json;
    // upper left, lower left, lower right, upper right
    double g[4][2];
    // The numbers of the polygon, in order, whatever the layout of the JSON.
    const char* p = json.c_str() + json.find("\"coordinates\"", i);
    // Each pair is filled as longitude, then latitude. The search starts inside the WGS 84 extent,
    // so coordinates that appear earlier in the output are not picked up.
    for (auto& par : g)
      for (double& v : par) {
        while (*p && !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-')) ++p;
        char* fin;
        v = std::strtod(p, &fin);
        p = fin;
      }
    TMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Abre(Mapa_Fixture(f).c_str(), error, nullptr)) << error.Texto();
    TPuntoCoord e[4];
    ASSERT_TRUE(m.Esquinas(e));
    // GDAL goes anticlockwise from the top left, so its lower left corner is our number 3 and its
    // upper right our number 1.
    const int orden[4] = {0, 3, 2, 1};  // ours: clockwise from the top left
    for (int k = 0; k < 4; ++k) {
      // GDAL's seven decimals leave a rounding error of up to 5e-8 degrees, well inside the
      // tolerance.
      EXPECT_NEAR(e[orden[k]].Longitud, g[k][0], 2e-7) << k;
      EXPECT_NEAR(e[orden[k]].Latitud, g[k][1], 2e-7) << k;
    }
  }
}

}  // namespace

namespace {

// A MAP file that cannot be written leaves the user's old one as it was.
TEST(Ozi, FailedWriteKeepsTheOldFile) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  const std::string f = dir.File("old.map");
  test::Write_File(f, "the user's old map");
  TMapa m(nullptr);
  // A geographic map without calibration points, which the OziExplorer writer cannot save. The
  // refusal must come before the existing file is opened for writing, or its contents would be
  // lost.
  ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
  DString error;
  EXPECT_FALSE(m.Gravate_Como(f.c_str(), error, nullptr));
  EXPECT_EQ(test::Read_File(f), "the user's old map");
  TMapa top(nullptr);
  EXPECT_FALSE(top.Abre(dir.File("Sheet 4.top50").c_str(), error, nullptr));
  // Just the start of the message is compared, as more text may follow it.
  EXPECT_EQ(std::string(error.Texto()).rfind("The TOP50 PlugIn has not been installed correctly.", 0), 0u);
}

}  // namespace
