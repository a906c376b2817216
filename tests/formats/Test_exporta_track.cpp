// Track exports: vector drawings handed to the drawing writer and the
// attribute table written beside a shapefile.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Datums_util.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dibujo_vectorial.h"
#include "Exporta_track.h"
#include "Parser_dbf.h"
#include "Plat_folders.h"
#include "Proyeccion.h"
#include "Registro_formatos.h"
#include "Test_util.h"
#include "Tramos_track.h"
#include "Vol_gps.h"

namespace {

// A track that answers its name and date fields.
class TVolPrueba : public TVolGPS {
 public:
  TVolPrueba() : TVolGPS(nullptr) {}
  // Only these two ids have a value; the others return false. They supply the TRACKNAME and DATE
  // columns of the whole-track table, and the accented letter checks that text survives the round
  // trip through the DBF.
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    if (id == 100) v.Texto = "Vol de l'Àliga";
    else if (id == 109) v.Texto = "2024-03-15";
    else return false;
    return true;
  }
};

// The fixture holds a five-point track in two segments, and registers a writer that records each
// drawing in dibujo. The projection, the datum and the writers are global, so TearDown undoes all
// three.
class ExportaTrack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::Carga_Datums();
  }
  void SetUp() override {
    Registra_Formatos_GPS();
    ASSERT_TRUE(Proyeccion_Exportacion.Asigna_Tipo(1));
    datum_anterior = Datum_Exportacion;
    Datum_Exportacion = 0;
    // The writer captures this, so it must not stay registered once the fixture is gone. TearDown
    // replaces it with nullptr.
    Pon_Escritor([this](const char* fichero, const TDibujoVectorial& d, const TProyeccion&, DString& error,
                        int datum, TMonitorProc*) {
      // Clearing first means that dibujo describes the last export only, however many a test
      // makes.
      dibujo.clear();
      for (int i = 0; i < d.Polilineas.Num_Elems(); ++i) {
        const TPolilinea9& p = d.Polilineas.Elem_Const(i);
        dibujo.push_back({p.Color, p.Valor, p.Forma(), p.Puntos});
      }
      datum_dibujo = datum;
      // The refusal comes after the capture, so a refused drawing is still recorded in dibujo.
      if (falla_dibujo) {
        error = "drawing refused";
        return false;
      }
      // A token file takes the place of the geometry, as a real writer would leave one at that
      // path.
      test::Write_File(fichero, "geometry");
      return true;
    });
    vol.Color = TColorIG(0x0000FF);
    vol.Grosor = 4;
    // Each row is latitude, longitude, altitude, whereas the drawing is checked as x for longitude
    // and y for latitude.
    const double puntos[][3] = {{41.5, 2.25, 100}, {41.51, 2.26, 110}, {41.52, 2.27, 120}, {41.6, 2.3, 90}, {41.61, 2.31, 80}};
    for (int i = 0; i < 5; ++i) {
      TPuntVol& p = vol.Puntos.Nuevo_Elem();
      p.Coord.Latitud = puntos[i][0];
      p.Coord.Longitud = puntos[i][1];
      p.Coord.Altitud = puntos[i][2];
      // A 0 starts a new segment. Points 0 and 3 carry it, which gives one polyline of three
      // points and one of two.
      p.Continua = i == 0 || i == 3 ? 0 : 1;
    }
    // The section data sits on the first point of the second segment. Its colour overrides the
    // track's for that polyline, while the width still comes from vol.Grosor.
    vol.Punto(3).Datos_Tramo = new TDatosTramoTrack;
    vol.Punto(3).Datos_Tramo->Color = 0x00FF00;
  }
  static void Pon_Escritor(TEscritorDibujo escritor) {
    for (const char* ext : {"shp", "dxf"}) Registra_Escritor_Dibujo(ext, escritor);
  }
  void TearDown() override {
    Pon_Escritor(nullptr);
    Proyeccion_Exportacion.Borra_Proyeccion();
    Datum_Exportacion = datum_anterior;
  }

  test::Temp_Dir dir;
  TVolPrueba vol;
  struct Polilinea {
    uint32_t color;
    double ancho;
    uint8_t forma;
    std::vector<vector3D> puntos;
  };
  std::vector<Polilinea> dibujo;
  // The start value differs from the 0 set in Datum_Exportacion, so the datum check cannot pass
  // unless the writer ran.
  int datum_dibujo = -2;
  int datum_anterior = -1;
  bool falla_dibujo = false;
};

TEST_F(ExportaTrack, SegmentsBecomePolylinesAndTheShapefileGetsItsTable) {
  const std::string shp = dir.File("flight.shp");
  DString error;
  ASSERT_TRUE(vol.Gravate_Como(shp.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(dibujo.size(), 2u);
  EXPECT_EQ(datum_dibujo, 0);
  const auto& a = dibujo[0];
  const auto& b = dibujo[1];
  EXPECT_EQ(a.color, 0x0000FFu);
  EXPECT_EQ(b.color, 0x00FF00u) << "the section's own colour";
  EXPECT_EQ(a.ancho, 4);
  EXPECT_EQ(b.ancho, 4);
  EXPECT_EQ(a.forma, FORMA_LINEA);
  ASSERT_EQ(a.puntos.size(), 3u);
  ASSERT_EQ(b.puntos.size(), 2u);
  EXPECT_NEAR(a.puntos[0].x, 2.25, 1e-9);
  EXPECT_NEAR(a.puntos[0].y, 41.5, 1e-9);
  EXPECT_NEAR(a.puntos[0].z, 100, 1e-9);
  EXPECT_NEAR(b.puntos[1].x, 2.31, 1e-9);
  EXPECT_NEAR(b.puntos[1].y, 41.61, 1e-9);

  // One row per polyline, each describing the whole track.
  TParserDBF t;
  ASSERT_TRUE(t.Lee_Cabecera(dir.File("flight.dbf").c_str(), error)) << error.Texto();
  ASSERT_EQ(t.Num_Campos(), 2);
  // Column names are stored padded with blanks to ten characters, and the comparison includes the
  // blanks.
  EXPECT_STREQ(t.Campos.Elem(0).Nombre_Columna.Texto(), "DATE      ");
  EXPECT_EQ(t.Campos.Elem(0).Longitud, 20);
  EXPECT_STREQ(t.Campos.Elem(1).Nombre_Columna.Texto(), "TRACKNAME ");
  EXPECT_EQ(t.Campos.Elem(1).Longitud, 120);
  ASSERT_EQ(t.Num_Registros(), 2);
  for (int r = 0; r < 2; ++r) {
    DString s;
    t.Lee_Dato(r, 0, s);
    EXPECT_STREQ(s.Texto(), "2024-03-15");
    t.Lee_Dato(r, 1, s);
    EXPECT_STREQ(s.Texto(), "Vol de l'Àliga");
  }
}

TEST_F(ExportaTrack, OtherDrawingsHaveNoTable) {
  DString error;
  ASSERT_TRUE(Exporta_Vectorial(vol, dir.File("flight.dxf").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(dibujo.size(), 2u);
  EXPECT_FALSE(TStringNomFitx(dir.File("flight.dbf").c_str()).Existe());
  // The check takes an extension with or without its dot and in either case, and does not need a
  // writer registered by this fixture. PLT is a track format, not a drawing.
  EXPECT_TRUE(Es_Extension_Vectorial("dwg"));
  EXPECT_TRUE(Es_Extension_Vectorial(".E00"));
  EXPECT_FALSE(Es_Extension_Vectorial("PLT"));
}

TEST_F(ExportaTrack, FailuresReachTheCaller) {
  DString error;
  falla_dibujo = true;
  EXPECT_FALSE(Exporta_Vectorial(vol, dir.File("a.shp").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "drawing refused");
  // The table is written only once the drawing has been accepted, so a refused drawing leaves no
  // stray DBF behind.
  EXPECT_FALSE(TStringNomFitx(dir.File("a.dbf").c_str()).Existe());

  falla_dibujo = false;
  Proyeccion_Exportacion.Borra_Proyeccion();
  EXPECT_FALSE(Exporta_Vectorial(vol, dir.File("b.shp").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error using ProyeccionExport");

  ASSERT_TRUE(Proyeccion_Exportacion.Asigna_Tipo(1));
  Pon_Escritor(nullptr);
  // Emptied so that the text of the previous failure cannot be mistaken for this one.
  error.Vacia();
  EXPECT_FALSE(Exporta_Vectorial(vol, dir.File("c.shp").c_str(), error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("c.shp"), std::string::npos) << error.Texto();
  EXPECT_FALSE(TStringNomFitx(dir.File("c.dbf").c_str()).Existe());

  // Upper-case geometry, upper-case table.
  Pon_Escritor([](const char* f, const TDibujoVectorial&, const TProyeccion&, DString&, int, TMonitorProc*) {
    test::Write_File(f, "geometry");
    return true;
  });
  ASSERT_TRUE(Exporta_Vectorial(vol, dir.File("D.SHP").c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(TStringNomFitx(dir.File("D.DBF").c_str()).Existe());
}


// A section that lists and answers two fields of its own.
class TTramoPrueba : public TTramoTrack {
 public:
  // Only the pointer is kept, so the name must outlive the section. The string literals used below
  // do.
  TTramoPrueba(TVolGPS* vol, const char* nombre) : TTramoTrack(vol, kOtro), nombre_(nombre) {}
  void Retorna_Lista_Campos(TCampos& campos) override {
    campos.Anyade_Campo(701);
    // 707 is listed but has no answer below, so the table gets its column with an empty cell.
    campos.Anyade_Campo(707);
  }
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    if (id != 701) return false;
    v.Texto = nombre_;
    return true;
  }

 private:
  const char* nombre_;
};

TEST_F(ExportaTrack, OutsideTheFlightEditionRowsDescribeTheSections) {
  test::Write_File(dir.File("gps.ini"), "[Registro]\nTipoPrograma=1\n");
  TConfig cfg(dir.File("gps.ini").c_str());
  TConfig* antes = config;
  // The global points at a local object, so it has to be restored before the test can return. A
  // failing ASSERT returns at once, which is why both results are stored and asserted only after
  // the restore.
  config = &cfg;
  vol.Tramos->Inserta(new TTramoPrueba(&vol, "climb"));
  vol.Tramos->Inserta(new TTramoPrueba(&vol, "descent"));
  DString error;
  const bool ok = Exporta_Vectorial(vol, dir.File("s.shp").c_str(), error, nullptr);
  // Three sections for two polylines: back to whole-track rows.
  vol.Tramos->Inserta(new TTramoPrueba(&vol, "extra"));
  const bool ok_tres = Exporta_Vectorial(vol, dir.File("t.shp").c_str(), error, nullptr);
  config = antes;
  ASSERT_TRUE(ok);
  ASSERT_TRUE(ok_tres);

  TParserDBF t;
  ASSERT_TRUE(t.Lee_Cabecera(dir.File("s.dbf").c_str(), error)) << error.Texto();
  ASSERT_EQ(t.Num_Campos(), 2);
  EXPECT_STREQ(t.Campos.Elem(0).Nombre_Columna.Texto(), "NAME      ");
  EXPECT_STREQ(t.Campos.Elem(1).Nombre_Columna.Texto(), "ELEVATION ");
  ASSERT_EQ(t.Num_Registros(), 2);
  DString s;
  t.Lee_Dato(0, 0, s);
  // Rows follow the order of the sections: polyline 0 gets "climb" and polyline 1 gets "descent".
  EXPECT_STREQ(s.Texto(), "climb");
  t.Lee_Dato(1, 0, s);
  EXPECT_STREQ(s.Texto(), "descent");
  t.Lee_Dato(1, 1, s);
  EXPECT_STREQ(s.Texto(), "");

  // The same parser object reads a second table; its columns are then those of the new file.
  ASSERT_TRUE(t.Lee_Cabecera(dir.File("t.dbf").c_str(), error));
  EXPECT_STREQ(t.Campos.Elem(1).Nombre_Columna.Texto(), "TRACKNAME ");
  EXPECT_EQ(t.Num_Registros(), 2);
}

TEST_F(ExportaTrack, TheFlightEditionDescribesTheWholeTrack) {
  // Two sections for two polylines would allow a row for each section, as in the test above. Only
  // the program type differs, since config is left alone here.
  vol.Tramos->Inserta(new TTramoPrueba(&vol, "climb"));
  vol.Tramos->Inserta(new TTramoPrueba(&vol, "descent"));
  DString error;
  ASSERT_TRUE(Exporta_Vectorial(vol, dir.File("f.shp").c_str(), error, nullptr)) << error.Texto();
  TParserDBF t;
  ASSERT_TRUE(t.Lee_Cabecera(dir.File("f.dbf").c_str(), error));
  EXPECT_STREQ(t.Campos.Elem(0).Nombre_Columna.Texto(), "DATE      ");
  EXPECT_EQ(t.Num_Registros(), 2);
}

// The OziExplorer track file as written for other programs.
TEST_F(ExportaTrack, OziExplorerTrackFileLineByLine) {
  vol.Puntos.Vacia();
  vol.Grosor = 4;
  vol.Color = TColorIG(255);
  vol.Ozi_Color_Relleno = 65535;
  // The line feed would split the header's description field over two lines, so the writer is
  // expected to turn it into a space.
  vol.Comentarios = "Vol à Lérida\nsecond line";
  const struct {
    double lat, lon, alt;
    int continua;
  } puntos[] = {{41.5, 2.25, 1000, 1}, {-41.123456, -2.5, -250, 1}, {41.52, 2.27, -200, 0}};
  // Continua is inverted in the file: 1 is written as 0, and the last point's 0 as 1, which marks
  // the start of a new segment.
  for (const auto& p : puntos) {
    TPuntVol& q = vol.Puntos.Nuevo_Elem();
    q.Coord.Latitud = p.lat;
    q.Coord.Longitud = p.lon;
    q.Coord.Altitud = p.alt;
    q.Continua = uint8_t(p.continua);
    q.Hora = TTempsUTC::TTempsUTC_Fecha(2024, 3, 15, 12, 0, 30);
  }
  // The name has another extension on purpose: Guarda_PLT changes it to .PLT and stores the new
  // name in the track.
  vol.Fichero.Asigna(dir.File("trip.trk").c_str());
  DString error;
  ASSERT_TRUE(Guarda_PLT(vol, error)) << error.Texto();
  EXPECT_STREQ(vol.Fichero.Texto(), dir.File("trip.PLT").c_str());
  const std::string lineas = test::Read_File(dir.File("trip.PLT"));
  // Feet are cut, not rounded: 1000 m is 3280.84 and gives 3280. At -200 m the result is -656, but
  // -250 m is written as -777, the format's mark for no altitude. Day 45366 is 15 March 2024
  // counted from 30 December 1899, and 12:00:30 is 43230 of 86400 seconds, hence .500347. The
  // accented letters are single Windows-1252 bytes.
  const std::string esperado =
      "OziExplorer Track Point File Version 2.1\r\n"
      "WGS 84\r\n"
      "Altitude is in Feet\r\n"
      "Reserved 3\r\n"
      "0,2,255,Vol \xE0 L\xE9rida second line,1,0,0,65535,0,0,65535\r\n"
      "3\r\n"
      "41.500000,  2.250000,0,   3280,45366.500347, 15-MAR-24, 12:00:30\r\n"
      "-41.123456,  -2.500000,0,   -777,45366.500347, 15-MAR-24, 12:00:30\r\n"
      "41.520000,  2.270000,1,   -656,45366.500347, 15-MAR-24, 12:00:30\r\n";
  EXPECT_EQ(lineas, esperado);

  // The description comes back from Windows-1252.
  TVolGPS leido(nullptr);
  ASSERT_TRUE(leido.Abre(dir.File("trip.PLT").c_str(), error, nullptr)) << error.Texto();
  // Accents return as UTF-8, but the line feed does not come back: it was saved as a space.
  EXPECT_STREQ(leido.Comentarios.Texto(), "Vol à Lérida second line");
  EXPECT_EQ(leido.Num_Puntos(), 3);
}

}  // namespace
