// The program's map definition files: the section form read and written, the
// line form read, definitions held in memory, nested definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Charts.h"
#include "Charts_util.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"

namespace {

using mapas_test::Datum_Configurado;

// CR LF line ends, as the program writes them.
std::string CRLF(const std::string& s) {
  // Every LF gains a CR in front, with no check for one already there, so callers pass text with
  // bare LF; "a\r\n" would come out as "a\r\r\n".
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

// Kept with bare LF endings because CRLF() is applied once, after the test has joined its own
// sections to this header.
const char* kCabecera =
    "Senderix MAP File\n"
    "<Header>\n"
    "Version=2\n"
    "VerSenderix=6.4.e\n"
    "Projection=0,UTM,31,N,\n"
    "Coordinates=0\n"
    "Datum=European 1950\n"
    "</Header>\n";

// Follows one definition from text to a usable map: the header sets datum and coordinate kind, the
// calibration lines become points, and the points yield the matrix that converts both ways. The
// scale is even on both axes: 25000 m over 4000 pixels and 18750 m over 3000 pixels, both 6.25 m
// per pixel.
TEST(Imp, SectionFormFromMemory) {
  Datum_Configurado cfg("European 1950");
  // The std::string conversion is needed because two C strings cannot be joined with +. The P
  // lines are numbered 5, 1, 2 on purpose: the points are stored in reading order, so the numbers
  // do not leave gaps.
  const std::string texto = CRLF(std::string(kCabecera) +
                                 "<Map>\n"
                                 "Bitmap=C:\\Maps\\SHEET.JPG ; scanned in 2003\n"
                                 "BitsPerPixel=24\n"
                                 "BitmapWidth=4000\n"
                                 "BitmapHeight=3000\n"
                                 "</Map>\n"
                                 "<Calibration>\n"
                                 "P5=0.00000000,0.00000000,31T,430000.00000000,4620000.00000000\n"
                                 "P1=4000.00000000,3000.00000000,31T,455000.00000000,4601250.00000000\n"
                                 "P2=4000.00000000,0.00000000,31,455000.00000000,4620000.00000000\n"
                                 "</Calibration>\n");
  TMapa m(nullptr);
  DString error;
  bool valido = false;
  // Two results come back: the return value and `valido`. `valido` starts as false here, so the
  // check below passes only if the reader sets it.
  ASSERT_TRUE(m.Lee_Calibracion_Texto("/maps/sheet.imp", texto.c_str(), error, valido)) << error.Texto();
  EXPECT_TRUE(valido);
  EXPECT_STREQ(m.Fichero_Imagen.Cadena.Texto(), "C:\\Maps\\SHEET.JPG");  // the comment is gone
  EXPECT_EQ(m.Datum, test::Indice("European 1950"));
  EXPECT_EQ(m.Ancho, 4000);
  EXPECT_EQ(m.Bits_Pixel, 24);
  ASSERT_EQ(m.Puntos.Num(), 3);
  // The first "P" line fills slot 0, whatever its number.
  EXPECT_DOUBLE_EQ(m.Puntos.Punto(0).Coordenada.X(), 430000);
  // A zone without its letter gets T.
  EXPECT_EQ(m.Puntos.Punto(2).Coordenada.Zona.Letra, 'T');
  // The matrix is built from the points just read, and the conversion below relies on it, so this
  // step comes first.
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  TPuntoCoord e[4];
  ASSERT_TRUE(m.Esquinas(e));
  vector2D px;
  // Round trip: corner 2 is the one opposite the pixel origin, so turning its coordinate back into
  // pixels must give the full width and height, 4000 by 3000.
  ASSERT_TRUE(m.Coordenada_a_Pixel(e[2], px));
  EXPECT_NEAR(px.x, 4000, 0.01);
  EXPECT_NEAR(px.y, 3000, 0.01);
}

// The fields of a P line are pixel x, pixel y, zone, then the two coordinates, and the Coordinates
// value in the header decides how the last two are read. With 0 they are UTM, and a negative
// northing is moved up by 10000000, so -100 becomes 9999900. With 1, or an unknown number such as
// 7, they are degrees.
TEST(Imp, CalibrationLines) {
  Datum_Configurado cfg("European 1950");
  struct Caso {
    const char* nombre;
    const char* coordenadas;
    const char* linea;
    bool utm;
    double x, y;
  };
  const Caso casos[] = {
      {"UTM, negative northing", "0", "P0=1,2,31T,430000,-100", true, 430000, 9999900},
      {"degrees", "1", "P0=10,20,A,2.5,41.25", false, 2.5, 41.25},
      {"another number: degrees", "7", "P0=10,20,A,2.5,41.25", false, 2.5, 41.25},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    const std::string texto = std::string("Senderix MAP File\n<Header>\nCoordinates=") + k.coordenadas +
                              "\n</Header>\n<Map>\nBitmap=a.jpg\n</Map>\n<Calibration>\n" + k.linea +
                              "\nP1=30,40,A,2.6,41.2\n</Calibration>\n";
    TMapa m(nullptr);
    DString error;
    bool valido = false;
    // The return value is not checked: P1 is the same degree line in every case, even the UTM one,
    // so the assertions look at point 0 alone.
    m.Lee_Calibracion_Texto("/maps/a.imp", texto.c_str(), error, valido);
    const TPuntoUnion& p = m.Puntos.Punto(0);
    // Projection number 0 stands for UTM and 1 for degrees, the same numbers as in the Projection
    // header line.
    EXPECT_EQ(p.Coordenada.Proyeccion, k.utm ? 0 : 1);
    EXPECT_DOUBLE_EQ(p.Coordenada.X(), k.x);
    EXPECT_DOUBLE_EQ(p.Coordenada.Y(), k.y);
    EXPECT_DOUBLE_EQ(p.Pixel.x, k.utm ? 1 : 10);
  }
  // Fewer than five fields.
  TMapa m(nullptr);
  DString error;
  bool valido = false;
  // The P0 line has four fields, ending at 4300, so the reader must give up with an error instead
  // of storing a point without its second coordinate.
  EXPECT_FALSE(m.Lee_Calibracion_Texto(
      "/maps/a.imp", "Senderix MAP File\n<Map>\nBitmap=a.jpg\n</Map>\n<Calibration>\nP0=1,2,31T,4300\n", error,
      valido));
  EXPECT_STREQ(error.Texto(), "Error reading calibration point IMP2");
}

TEST(Imp, HeaderErrors) {
  Datum_Configurado cfg("WGS 84");
  // Taken from the language table, so the expected messages follow its wording instead of
  // repeating it.
  const std::string texto_49 = Idioma_DorodEDE.Texto(49);
  struct Caso {
    const char* nombre;
    std::string texto;
    bool resultado;
    std::string error;
  };
  // A complete map and calibration, so that a case using it can fail through its header alone. The
  // first case leaves it out and fails for lack of a picture name.
  const std::string mapa = "<Map>\nBitmap=a.jpg\n</Map>\n<Calibration>\nP0=0,0,A,2,42\nP1=10,10,A,3,41\n</Calibration>\n";
  const Caso casos[] = {
      {"header only", "Senderix MAP File\n<Header>\nVersion=2\n</Header>\n", false,
       "Map does not specify a image file name."},
      {"needs version 99", "Senderix MAP File\n<Header>\nReqVersion=99\n</Header>\n" + mapa, false, "m2 " + texto_49},
      {"needs version 6.4", "Senderix MAP File\n<Header>\nReqVersion=6.4\nCoordinates=1\nProjection=1,Lat/Long,\n</Header>\n" + mapa,
       true, ""},
      {"unknown datum", "Senderix MAP File\n<Header>\nDatum=Moon 1969\nCoordinates=1\n</Header>\n" + mapa, false,
       std::string(Idioma_DorodEDE.Texto(56)) + "Moon 1969"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TMapa m(nullptr);
    DString error;
    // Starts as true, so a reader that leaves it untouched is judged by its return value.
    bool valido = true;
    // The && fixes the order: the call finishes before `valido` is read. A definition counts as
    // accepted only when both are true.
    const bool ok = m.Lee_Calibracion_Texto("/maps/a.imp", k.texto.c_str(), error, valido) && valido;
    EXPECT_EQ(ok, k.resultado) << error.Texto();
    // An empty expected error means the message is not compared, as in the case that succeeds.
    if (!k.error.empty()) EXPECT_EQ(std::string(error.Texto()), k.error);
  }
}

// A projected calibration (Coordinates -1): degrees derived from the points.
TEST(Imp, ProjectedCalibration) {
  // With Coordinates=-1 the P lines hold metres in the map's projection, here 10 m per pixel. Both
  // forms must survive: `Proyectado` keeps the metres as read, 431000 for point 1, while
  // `Coordenada` ends up in degrees, projection 1.
  Datum_Configurado cfg("European 1950");
  const std::string texto =
      "Senderix MAP File\n<Header>\nProjection=0,UTM,31,N,\nCoordinates=-1\nDatum=European 1950\n</Header>\n"
      "<Map>\nBitmap=a.jpg\nBitmapWidth=100\nBitmapHeight=100\n</Map>\n<Calibration>\n"
      "P0=0,0,A,430000,4620000\nP1=100,100,A,431000,4619000\nP2=100,0,A,431000,4620000\n</Calibration>\n";
  TMapa m(nullptr);
  DString error;
  bool valido = false;
  ASSERT_TRUE(m.Lee_Calibracion_Texto("/maps/a.imp", texto.c_str(), error, valido)) << error.Texto();
  EXPECT_TRUE(m.Calibracion_Proyectada);
  EXPECT_NEAR(m.Puntos.Punto(1).Proyectado.x, 431000, 1e-6);
  EXPECT_EQ(m.Puntos.Punto(1).Coordenada.Proyeccion, 1);
}

// Written and read back: the same points at 8 decimals in the form chosen by
// point 0, the zoom lines, and nothing of what the writer never writes.
TEST(Imp, WriteAndReadBack) {
  Datum_Configurado cfg("European 1950");
  test::Temp_Dir dir;
  struct Caso {
    const char* nombre;
    bool utm;
  };
  for (const Caso& k : {Caso{"UTM points", true}, Caso{"degrees", false}}) {
    SCOPED_TRACE(k.nombre);
    TMapa m(nullptr);
    // The old definition, the picture and the new file share one folder. That is why the writer
    // can store the bare name sheet.jpg, and why reading must put the folder back to give the full
    // path.
    m.Fichero.Asigna(dir.File("old.imp").c_str());
    m.Fichero_Imagen.Asigna(dir.File("sheet.jpg").c_str());
    m.Datum = test::Indice("European 1950");
    mapas_test::Proyeccion_UTM(m);
    if (k.utm) {
      mapas_test::Punto_UTM(m, 0, 0.125, 0.5, 430000.12345678, 4620000.5);
      mapas_test::Punto_UTM(m, 1, 4000, 3000, 455000, 4601250.87654321);
      // This point lies in zone 30 while the map's projection is set up separately, so the zone
      // has to be saved per point; the loop below compares the zone numbers.
      mapas_test::Punto_UTM(m, 2, 4000, 0, 455000.25, 4620000, 30, 'T');
    } else {
      mapas_test::Punto_Grados(m, 0, 0.125, 0.5, 2.16304321, 41.72987654);
      mapas_test::Punto_Grados(m, 1, 4000, 3000, 2.45, 41.55);
      mapas_test::Punto_Grados(m, 2, 4000, 0, 2.45, 41.73);
    }
    m.Ancho = 4000;
    m.Alto = 3000;
    m.Max_Zoom = 2.5f;
    // A period of 0.5 leaves no ReloadTime line and reads back as 0, whereas the 12.7 of the next
    // test is written. The memory use and remote flag set below are not saved either, and come
    // back as -1 and false.
    m.Periodo_Recarga = 0.5;
    m.Uso_Memoria = 1234;
    m.Remoto = true;
    // Pixel borders are saved with one decimal: 10.04, 20.06 becomes 10.0,20.1, so the copy holds
    // 20.1 and not the original value.
    m.Poligono_Pixel = {{10.04, 20.06}, {3990, 20}, {3990, 2990}, {10, 2990}};
    DString error;
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error)) << error.Texto();
    const std::string nombre = dir.File(k.utm ? "utm.imp" : "deg.imp");
    ASSERT_TRUE(m.Graba_IMP(nombre.c_str(), error)) << error.Texto();
    const std::string escrito = test::Read_File(nombre);
    EXPECT_NE(escrito.find("Bitmap=sheet.jpg\r\n"), std::string::npos);
    // The minimum zoom was not set above, so its default of -1 is what gets written.
    EXPECT_NE(escrito.find("MaxZoomLevel=2.500\r\nMinZoomLevel=-1.000\r\n"), std::string::npos);
    EXPECT_NE(escrito.find(k.utm ? "Coordinates=0\r\n" : "Coordinates=1\r\n"), std::string::npos);
    EXPECT_NE(escrito.find("M0=10.0,20.1\r\n"), std::string::npos);
    for (const char* nunca : {"ReloadTime", "MemoryUse", "Remote", "ReqVersion", "ProjectionToView"})
      EXPECT_EQ(escrito.find(nunca), std::string::npos) << nunca;

    // A fresh object, so whatever it holds comes from the file and not from the map that was
    // saved.
    TMapa r(nullptr);
    ASSERT_TRUE(r.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
    ASSERT_EQ(r.Puntos.Num(), 3);
    for (int i = 0; i < 3; ++i) {
      const TPuntoUnion& a = m.Puntos.Punto(i);
      const TPuntoUnion& b = r.Puntos.Punto(i);
      EXPECT_EQ(b.Coordenada.Proyeccion, a.Coordenada.Proyeccion);
      // Rounding to 8 decimals moves a value by at most 0.000000005, and doubles near 4620000 are
      // spaced about 0.000000001 apart, so a tolerance of 1e-8 holds for metres as well as
      // degrees.
      EXPECT_NEAR(b.Coordenada.X(), a.Coordenada.X(), 1e-8);
      EXPECT_NEAR(b.Coordenada.Y(), a.Coordenada.Y(), 1e-8);
      EXPECT_EQ(b.Coordenada.Zona.Numero, a.Coordenada.Zona.Numero);
      EXPECT_NEAR(b.Pixel.x, a.Pixel.x, 1e-8);
    }
    EXPECT_FLOAT_EQ(r.Max_Zoom, 2.5f);
    EXPECT_FLOAT_EQ(r.Min_Zoom, -1.0f);
    EXPECT_EQ(r.Periodo_Recarga, 0);
    EXPECT_EQ(r.Uso_Memoria, -1);
    EXPECT_FALSE(r.Remoto);
    ASSERT_EQ(r.Poligono_Pixel.size(), 4u);
    EXPECT_DOUBLE_EQ(r.Poligono_Pixel[0].y, 20.1);
    EXPECT_STREQ(r.Fichero_Imagen.Cadena.Texto(), dir.File("sheet.jpg").c_str());
  }
}

TEST(Imp, ReloadPeriodAndCoordinateBorder) {
  Datum_Configurado cfg("European 1950");
  test::Temp_Dir dir;
  TMapa m(nullptr);
  m.Fichero.Asigna(dir.File("a.imp").c_str());
  // The picture is outside the definition's folder, so its whole path is written instead of the
  // bare name.
  m.Fichero_Imagen.Asigna("/elsewhere/pictures/a.jpg");
  m.Datum = cfg.Indice();
  mapas_test::Proyeccion_UTM(m);
  mapas_test::Punto_UTM(m, 0, 0, 0, 430000, 4620000);
  mapas_test::Punto_UTM(m, 1, 1000, 1000, 440000, 4610000);
  m.Ancho = m.Alto = 1000;
  m.Periodo_Recarga = 12.7;
  DString error;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  // The border is given as longitude and latitude and the pixel border stays empty, so the M lines
  // are written in degrees with seven decimals instead of pixels with one.
  m.Poligono_Coords.Anyade_Punto(TPuntoCoord(2.2, 41.7));
  m.Poligono_Coords.Anyade_Punto(TPuntoCoord(2.25, 41.7));
  m.Poligono_Coords.Anyade_Punto(TPuntoCoord(2.25, 41.65));
  const std::string nombre = dir.File("b.imp");
  ASSERT_TRUE(m.Graba_IMP(nombre.c_str(), error));
  const std::string escrito = test::Read_File(nombre);
  EXPECT_NE(escrito.find("Bitmap=/elsewhere/pictures/a.jpg\r\n"), std::string::npos);
  EXPECT_NE(escrito.find("ReloadTime=12.7\r\n"), std::string::npos);
  EXPECT_NE(escrito.find("M1=2.2500000,41.7000000\r\n"), std::string::npos);
  TMapa r(nullptr);
  ASSERT_TRUE(r.Abre(nombre.c_str(), error, nullptr)) << error.Texto();
  // The file keeps the fraction, 12.7, but reading drops it: the result is 12, not the rounded 13.
  EXPECT_EQ(r.Periodo_Recarga, 12);
  ASSERT_EQ(r.Poligono_Coords.Num_Puntos(), 3);
  EXPECT_NEAR(r.Poligono_Coords.Punto(1).Longitud, 2.25, 1e-7);
  // The pixel polygon is rebuilt from the coordinates.
  ASSERT_EQ(r.Poligono_Pixel.size(), 3u);
  vector2D px;
  // The expected pixel comes from the calibration of the map that was read, the same one the
  // rebuilt polygon depends on.
  ASSERT_TRUE(r.Coordenada_a_Pixel(TPuntoCoord(2.25, 41.7), px));
  EXPECT_NEAR(r.Poligono_Pixel[1].x, px.x, 1e-6);
}

// A failed save reports failure and leaves the old file.
TEST(Imp, FailedSaveKeepsTheOldFile) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  const std::string nombre = dir.File("a.imp");
  test::Write_File(nombre, "old definition");
  TMapa m(nullptr);
  // A semicolon starts a comment in the Bitmap line, so this name would be cut to "a" on reading.
  // The writer has to refuse it before it touches the existing file.
  m.Fichero_Imagen.Asigna(dir.File("a;b.jpg").c_str());
  m.Proyeccion_Mapa.Asigna_Tipo(1);
  DString error;
  EXPECT_FALSE(m.Graba_IMP(nombre.c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("';'"), std::string::npos) << error.Texto();
  EXPECT_EQ(test::Read_File(nombre), "old definition");
  // A failed save must not make the map take the new file name.
  EXPECT_TRUE(m.Fichero.Es_Vacio());
  // With the semicolon gone, the next two saves fail for other reasons: a folder that does not
  // exist, and an extension other than .imp.
  m.Fichero_Imagen.Asigna(dir.File("ab.jpg").c_str());
  EXPECT_FALSE(m.Graba_IMP(dir.File("no/such/folder/a.imp").c_str(), error));
  EXPECT_FALSE(m.Graba_IMP(dir.File("a.map").c_str(), error));
}

// Definitions that name themselves or each other stop with an error instead
// of recursing until the stack runs out.
TEST(Imp, NestedDefinitionsThatLoop) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  // Two ways to nest are covered: a File= line that names its own file, and layer lists where
  // a.imp leads to b.imp and back to a.imp.
  test::Write_File(dir.File("self.imp"), CRLF("Senderix MAP File\nFile=self.imp\n"));
  test::Write_File(dir.File("a.imp"),
                   CRLF("Senderix MAP File\n<HiperMapLayers>\n  <HLayer File=\"b.imp\"/>\n</HiperMapLayers>\n"));
  test::Write_File(dir.File("b.imp"),
                   CRLF("Senderix MAP File\n<HiperMapLayers>\n  <HLayer File=\"a.imp\"/>\n</HiperMapLayers>\n"));
  for (const char* f : {"self.imp", "a.imp"}) {
    SCOPED_TRACE(f);
    TMapa m(nullptr);
    DString error;
    EXPECT_FALSE(m.Abre(dir.File(f).c_str(), error, nullptr));
    EXPECT_NE(std::string(error.Texto()).find("Error reading submap: "), std::string::npos) << error.Texto();
  }
}

TEST(Imp, MultiLayerDefinition) {
  Datum_Configurado cfg("WGS 84");
  test::Temp_Dir dir;
  // The two %d are the west and east longitudes, so the first layer covers 2 to 3 and the second 3
  // to 4, both between latitudes 41 and 42.
  const char* capa =
      "Senderix MAP File\n<Header>\nProjection=1,Lat/Long,\nCoordinates=1\nDatum=WGS 84\n</Header>\n<Map>\nBitmap=%s\n"
      "BitmapWidth=100\nBitmapHeight=100\n</Map>\n<Calibration>\nP0=0,0,A,%d,42\nP1=100,100,A,%d,41\n</Calibration>\n";
  char b[600];
  std::snprintf(b, sizeof b, capa, "one.jpg", 2, 3);
  test::Write_File(dir.File("one.imp"), CRLF(b));
  std::snprintf(b, sizeof b, capa, "two.jpg", 3, 4);
  test::Write_File(dir.File("two.imp"), CRLF(b));
  // The file exists but is empty, so the error expected at the end is about its kind and not about
  // a missing file.
  test::Write_File(dir.File("photos.fgrp"), "");
  test::Write_File(dir.File("layers.imp"),
                   CRLF("Senderix MAP File\n<HiperMapLayers>\n  <HLayer File=\"one.imp\"/>\n"
                        "  <HLayer File=\"two.imp\" MaxZoomLevel=\"3.5\"/>\n</HiperMapLayers>\n"));
  TMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre(dir.File("layers.imp").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(m.Num_Submapas(), 2);
  // Counts from the container's own first index instead of assuming that it is 0.
  EXPECT_FLOAT_EQ(m.Submapas->Mapas.Elem(m.Submapas->Mapas.Primer_Indice() + 1).Max_Zoom, 3.5f);
  // Longitude 3.5 is inside the second layer and outside the first, so the answer has to come from
  // looking through the layers.
  EXPECT_TRUE(m.Contiene(TPuntoCoord(3.5, 41.5)));
  EXPECT_FALSE(m.Esta_Vacio());
  ASSERT_TRUE(m.Graba_IMP(dir.File("copy.imp").c_str(), error)) << error.Texto();
  const std::string escrito = test::Read_File(dir.File("copy.imp"));
  // Layers in the same folder are written by bare name, and the first has no zoom limit, hence no
  // attribute. A layered map has no picture of its own, so no Map section may appear.
  EXPECT_NE(escrito.find("<HLayer File=\"one.imp\"/>"), std::string::npos) << escrito;
  EXPECT_EQ(escrito.find("<Map>"), std::string::npos);

  // A layer kind nobody registered.
  test::Write_File(dir.File("bad.imp"),
                   CRLF("Senderix MAP File\n<HiperMapLayers>\n  <HLayer File=\"photos.fgrp\"/>\n</HiperMapLayers>\n"));
  TMapa mal(nullptr);
  EXPECT_FALSE(mal.Abre(dir.File("bad.imp").c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Hipermap layer cannot be created: " + dir.File("bad.imp") +
                                            " unknown file type: photos.fgrp");
}

// The line form of older versions, with a Windows-1252 picture name.
TEST(Imp, LineForm) {
  Datum_Configurado cfg("European 1950");
  test::Temp_Dir dir;
  const int ed50 = test::Indice("European 1950");
  // The order of the lines carries the meaning here, as there are no keys. The datum is stored as
  // an index, so it is looked up and not typed in. Near the end come the version, 2, the number of
  // points, 3, then five lines per point and the bits per pixel.
  const std::string texto = "Mapa_Cami\xF1o.bmp\r\n0\r\n0\r\n430000\r\n4620000\r\n1000\r\n1000\r\n440000\r\n"
                            "4610000\r\n0\r\n1000\r\n1000\r\n31T\r\n" +
                            std::to_string(ed50) +
                            "\r\n0,UTM,31,N,\r\n31T\r\n2\r\n3\r\n0\r\n0\r\n430000\r\n4620000\r\n31T\r\n"
                            "1000\r\n1000\r\n440000\r\n4610000\r\n31T\r\n1000\r\n0\r\n440000\r\n4620000\r\n31T\r\n"
                            "8\r\n";
  test::Write_File(dir.File("old.imp"), texto);
  TMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_IMP(dir.File("old.imp").c_str(), error)) << error.Texto();
  EXPECT_EQ(m.Datum, ed50);
  EXPECT_EQ(m.Puntos.Num(), 3);
  EXPECT_EQ(m.Bits_Pixel, 8);
  EXPECT_EQ(m.Ancho, 1000);
  // The single byte F1 of Windows-1252 must arrive as the UTF-8 pair C3 B1. The escape stops
  // before the "o" because that is not a hexadecimal digit.
  EXPECT_EQ(std::string(m.Fichero_Imagen.Nombre().Texto()), "Mapa_Cami\xC3\xB1o.bmp");
  // Version 3 needs a newer program.
  std::string v3 = texto;
  // The searched text is 11 characters long, and its first number is the version. Including the
  // point count after it keeps the search from stopping at the earlier 31T line, which is followed
  // by the datum.
  v3.replace(v3.find("31T\r\n2\r\n3\r\n"), 11, "31T\r\n3\r\n3\r\n");
  test::Write_File(dir.File("v3.imp"), v3);
  TMapa n(nullptr);
  // Emptied so that the message compared below can only come from this second read.
  error.Vacia();
  EXPECT_FALSE(n.Lee_IMP(dir.File("v3.imp").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), std::string("m1 ") + Idioma_DorodEDE.Texto(49));
}

TEST(Imp, TextInMemory) {
  Datum_Configurado cfg("WGS 84");
  TMapa m(nullptr);
  // No picture is set, so the Bitmap line takes the name of the map file itself. Reading the text
  // back with the same path joins that name to its folder and gives /maps/x.rmap again, without
  // the test creating a file.
  m.Fichero.Asigna("/maps/x.rmap");
  m.Proyeccion_Mapa.Asigna_Tipo(1);
  mapas_test::Punto_Grados(m, 0, 0, 0, 2, 42);
  mapas_test::Punto_Grados(m, 1, 100, 100, 3, 41);
  m.Ancho = m.Alto = 100;
  DString texto, error;
  ASSERT_TRUE(m.IMP_A_Texto(texto, error));
  EXPECT_NE(std::string(texto.Texto()).find("Bitmap=x.rmap\r\n"), std::string::npos) << texto.Texto();
  TMapa r(nullptr);
  bool valido = false;
  ASSERT_TRUE(r.Lee_Calibracion_Texto("/maps/x.rmap", texto.Texto(), error, valido)) << error.Texto();
  EXPECT_TRUE(valido);
  EXPECT_STREQ(r.Fichero_Imagen.Cadena.Texto(), "/maps/x.rmap");
  EXPECT_NEAR(r.Puntos.Punto(1).Coordenada.X(), 3, 1e-8);
}

}  // namespace
