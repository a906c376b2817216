// The text readers of zone maps: DBX keyword files and OpenAir airspace
// files, their coordinate and height texts, and the layers they add.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>
#include <string>

#include "Datums.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Test_util.h"
#include "Zona_mapa.h"

namespace {

class LectoresTexto : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    Pon_Indice_Datum_Configurado(test::Indice("WGS 84"));
  }
  void TearDown() override { config = anterior_; }
  std::string Escribe(const std::string& nombre, const std::string& texto) {
    test::Write_File(dir.File(nombre), texto);
    return dir.File(nombre);
  }
  test::Temp_Dir dir;
  TConfig* anterior_ = nullptr;
  std::unique_ptr<TConfig> cfg_;
};

TPolilineaCoords* Por_Nombre(TZonaMapa& m, const char* prefijo) {
  for (int i = 0; i < m.Polilineas.Num_Polilineas(); ++i)
    if (std::string(m.Polilineas.Polilinea(i).Fichero.Texto()).rfind(prefijo, 0) == 0)
      return &m.Polilineas.Polilinea(i);
  return nullptr;
}

TEST(CoordenadaAerea, ParsesDegreesMinutesSecondsAndHemispheres) {
  struct Caso {
    const char* texto;
    bool ok;
    double lat, lon;
  } casos[] = {
      {"47:30:00 N 008:15:30 E", true, 47.5, 8.25 + 30.0 / 3600},
      {"47:30 S 8:15 W", true, -47.5, -8.25},
      {"  47:30:00   N   008:15:30 E  ", true, 47.5, 8.25 + 30.0 / 3600},
      {"47.5 N 8.25 E", false, 0, 0},
      {"47:30:00 X 008:15:30 E", false, 0, 0},
      {"47:30:00 N 008:15:30", false, 0, 0},
      {"47:30:00N 008:15:30E", false, 0, 0},
      {"47:30:00:01 N 008:15 E", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Caso& c : casos) {
    TPuntoCoord p;
    EXPECT_EQ(zona::Lee_Coordenada_Aerea(c.texto, p), c.ok) << c.texto;
    if (!c.ok) continue;
    EXPECT_NEAR(p.Latitud, c.lat, 1e-12) << c.texto;
    EXPECT_NEAR(p.Longitud, c.lon, 1e-12) << c.texto;
  }
}

TEST(AltitudAerea, ReadsFlightLevelsKeywordsAndUnits) {
  struct Caso {
    const char* texto;
    bool ok;
    double pies;
    bool sin_limite;
  } casos[] = {
      {"500ft", true, 500, false},        {"500 ft MSL", true, 500, false}, {"1500 AGL", true, 1500, false},
      {"3500", true, 3500, false},        {"FL100", true, 10000, false},    {"FL95", true, 9500, false},
      {"FL 65", true, 6500, false},       {"fl45", true, 4500, false},      {"SFC", true, 0, false},
      {"GND", true, 0, false},            {"UNL", false, 0, true},          {"UNLIM", false, 0, true},
      {"1000m", true, 1000 / 0.3048, false}, {"1000 MSL", true, 1000, false}, {"", false, 0, false},
      {"ask ATC", false, 0, false},
  };
  for (const Caso& c : casos) {
    double pies = -1;
    bool sin_limite = false;
    EXPECT_EQ(zona::Lee_Altitud_Aerea(c.texto, pies, sin_limite), c.ok) << c.texto;
    EXPECT_EQ(sin_limite, c.sin_limite) << c.texto;
    if (c.ok) EXPECT_NEAR(pies, c.pies, 1e-9) << c.texto;
  }
}

// Three airspaces: a class C with a low floor, a danger area of arcs about a
// centre (DA, then counter-clockwise DB), and a class D whose floor is a
// flight level.
const char* const Espacios =
    "* A test file\n"
    "AC C\n"
    "AN ZURICH CTA*comment after a star\n"
    "AL 500ft\n"
    "AH FL95\n"
    "SB 0,128,255\n"
    "DP 47:30:00 N 008:15:30 E\n"
    "DP 47:40:00 N 008:15:30 E\n"
    "DP 47:40:00 N 008:30:00 E\n"
    "DP 47:30:00 N 008:30:00 E ; closing point\n"
    "AC Q\n"
    "AN D-ARC\n"
    "AL GND\n"
    "AH 4500 ft MSL\n"
    "V X=47:00:00 N 008:00:00 E\n"
    "DA 10,0,90\n"
    "V D=-\n"
    "DB 46:50:00 N 008:00:00 E, 47:00:00 N 007:45:00 E\n"
    "AC D\n"
    "AN HIGH\n"
    "AL FL100\n"
    "AH UNL\n"
    "V X=46:00:00 N 007:00:00 E\n"
    "DA 5,0,90\n"
    "AC GP\n"
    "DC 2\n";

TEST_F(LectoresTexto, OpenAirReadsRecordsArcsAndLayers) {
  const std::string n = Escribe("air.txt", Espacios);
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_TXT(n.c_str(), error, true, nullptr)) << error.Texto();
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 4);

  TPolilineaCoords* cta = Por_Nombre(m, "Class C");
  ASSERT_NE(cta, nullptr);
  EXPECT_STREQ(cta->Fichero.Texto(), "Class C ZURICH CTA AL 500ft AH FL95");
  // A class C floor below 555 ft goes to the low layer; 500 ft is 152.4 m.
  EXPECT_EQ(cta->Num_Capa, 10040);
  ASSERT_TRUE(cta->Atributos);
  EXPECT_NEAR(cta->Atributos->Altitud_Inferior, 152.4, 1e-3);
  EXPECT_NEAR(cta->Atributos->Altitud_Superior, 9500 * 0.3048, 1e-2);
  EXPECT_EQ(cta->Tipo_Polilinea, POLIL_AREA);
  EXPECT_EQ(cta->Atributos->Color_Relleno, 0u | 128u << 8 | 255u << 16);
  EXPECT_EQ(cta->Atributos->Color_Linea, 0u);
  ASSERT_EQ(cta->Num_Puntos(), 4);
  EXPECT_NEAR(cta->Punto(0).Latitud, 47.5, 1e-9);
  EXPECT_NEAR(cta->Punto(0).Longitud, 8.258333333333333, 1e-9);

  TPolilineaCoords* arco = Por_Nombre(m, "danger");
  ASSERT_NE(arco, nullptr);
  EXPECT_EQ(arco->Num_Capa, 10050);
  EXPECT_NEAR(arco->Atributos->Altitud_Superior, 4500 * 0.3048, 1e-2);
  // DA clockwise from north to east: 10 NM about the centre, through the
  // north-east quarter.
  const TPuntoCoord centro(8, 47, 0);
  int ne = 0, no = 0;
  for (int i = 0; i < arco->Num_Puntos(); ++i) {
    const TPuntoCoord& p = arco->Punto(i);
    if (p.Latitud > 47.01 && p.Longitud > 8.01) ++ne;
    if (p.Latitud > 47.01 && p.Longitud < 7.99) ++no;
  }
  EXPECT_GT(ne, 3);
  // DB after "V D=-": counter-clockwise from south to west runs through the
  // south-east, east and north: never through the south-west quarter.
  int so = 0;
  for (int i = 0; i < arco->Num_Puntos(); ++i) {
    const TPuntoCoord& p = arco->Punto(i);
    if (p.Latitud < 46.99 && p.Longitud < 7.99) ++so;
  }
  EXPECT_EQ(so, 0);
  EXPECT_GT(no, 3);
  EXPECT_NEAR(arco->Punto(0).Distancia(centro, 1), 10 * 1852.0, 30);

  // FL100 is 10,000 ft: the class D stays on its own layer.
  TPolilineaCoords* alta = Por_Nombre(m, "Class D");
  ASSERT_NE(alta, nullptr);
  EXPECT_EQ(alta->Num_Capa, 10034);
  EXPECT_NEAR(alta->Atributos->Altitud_Inferior, 3048, 1e-2);
  EXPECT_FLOAT_EQ(alta->Atributos->Altitud_Superior, -9999.0f);
  // After the next AC the arcs turn clockwise again: east of north.
  bool este = false;
  for (int i = 0; i < alta->Num_Puntos(); ++i) este |= alta->Punto(i).Longitud > 7.05;
  EXPECT_TRUE(este);
  // Never south of the centre (a counter-clockwise arc would reach 5 NM, 0.083
  // degrees, south); the point due east lies on the geodesic, 7 m south of the
  // parallel.
  for (int i = 0; i < alta->Num_Puntos(); ++i)
    EXPECT_GT(alta->Punto(i).Latitud, 46.0 - 1e-4) << i << " " << alta->Punto(i).Longitud;

  TPolilineaCoords* gp = Por_Nombre(m, "glider prohibited");
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(gp->Num_Capa, 0);
  EXPECT_GT(gp->Num_Puntos(), 30);

  // Layers: the low layer in red, then the others without colours, all at
  // half opacity; the low layer had its fill already, no other got one but
  // the danger area... which has no fill of its own.
  const int ids[] = {10040, 10020, 10010, 10031, 10032, 10033, 10034, 10050, 10060};
  // Then layer 0, for the glider-prohibited area that names no layer.
  ASSERT_EQ(m.Polilineas.Capas.Num_Capas(), 10);
  EXPECT_EQ(m.Polilineas.Capas.Capa(9).Id, 0);
  for (int i = 0; i < 9; ++i) {
    const TCapaPolilineas& c = m.Polilineas.Capas.Capa(i);
    EXPECT_EQ(c.Id, ids[i]);
    EXPECT_FLOAT_EQ(c.Atributos.Opacidad, 0.5f);
    EXPECT_DOUBLE_EQ(c.Zoom_Superior, 0);
  }
  EXPECT_EQ(m.Polilineas.Capas.Capa(0).Atributos.Color_Linea, 0x0000FFu);
  EXPECT_EQ(m.Polilineas.Capas.Capa(0).Atributos.Color_Relleno, 0x0000FFu);
  EXPECT_EQ(m.Polilineas.Proyeccion.Tipo(), 1);
  EXPECT_EQ(m.Datum, test::Indice("WGS 84"));
  EXPECT_GT(m.Escala_Inversa, 0);
  EXPECT_LE(m.Escala_Inversa, 500);

  // A full load after the first look reads nothing more.
  ASSERT_TRUE(m.Lee_TXT(n.c_str(), error, false, nullptr));
  EXPECT_EQ(m.Polilineas.Num_Polilineas(), 4);
}

TEST_F(LectoresTexto, OpenAirTakesTheLayerFillFromItsAirspaces) {
  const std::string n = Escribe("fill.txt",
                                "AC R\nSB 10,20,30\nDP 1:00 N 1:00 E\nDP 1:10 N 1:00 E\nDP 1:10 N 1:10 E\n"
                                "AC R\nSB 90,90,90\nDP 2:00 N 1:00 E\nDP 2:10 N 1:00 E\n"
                                "AC P\nSB 0,0,0\nDP 3:00 N 1:00 E\nDP 3:10 N 1:00 E\n"
                                "AC CTR\nSB -1,0,0\nDP 4:00 N 1:00 E\nDP 4:10 N 1:00 E\n");
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_TXT(n.c_str(), error, true, nullptr));
  const TCapaPolilineas* r = m.Polilineas.Capas.Busca_Capa(10020);
  ASSERT_NE(r, nullptr);
  // The first airspace of the layer in file order gives its colour... after
  // the areas were reordered, whichever comes first; both are non-black.
  EXPECT_TRUE(r->Atributos.Color_Relleno == (10u | 20u << 8 | 30u << 16) ||
              r->Atributos.Color_Relleno == (90u | 90u << 8 | 90u << 16));
  // Black never becomes a layer's fill.
  EXPECT_EQ(m.Polilineas.Capas.Busca_Capa(10060)->Atributos.Color_Relleno, 0xFFFFFFFFu);
  TPolilineaCoords* ctr = Por_Nombre(m, "CTR");
  ASSERT_NE(ctr, nullptr);
  EXPECT_EQ(ctr->Tipo_Polilinea, POLIL_PK);
}

TEST_F(LectoresTexto, OpenAirUnderAnotherDatumIsConverted) {
  const int ed50 = test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  Pon_Indice_Datum_Configurado(ed50);
  const std::string n = Escribe("ed50.txt", "AC A\nDP 47:30:00 N 008:15:30 E\nDP 47:40:00 N 008:15:30 E\n");
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_TXT(n.c_str(), error, true, nullptr));
  EXPECT_EQ(m.Datum, ed50);
  const TPuntoCoord& p = m.Polilineas.Polilinea(0).Punto(0);
  // WGS 84 to ED50 in Switzerland moves the point by some 100 m.
  EXPECT_GT(std::fabs(p.Latitud - 47.5) + std::fabs(p.Longitud - 8.2583333), 2e-4);
  EXPECT_LT(std::fabs(p.Latitud - 47.5) + std::fabs(p.Longitud - 8.2583333), 5e-3);
}

// GDAL's reading of the reference (airspace.geojson, whose arcs PROJ's geod
// computed on WGS 84: see make_reference.py) and the reader's polygons agree
// point for point within a metre: arcs follow true bearings and ground
// distances, not the UTM grid 0.5 to 1.7 degrees off its central meridian.
TEST_F(LectoresTexto, OpenAirArcsMatchTheGeodesicReferenceWithinAMetre) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr is missing";
  const std::string orden = "ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ '" +
                            test::Fixture("openair/airspace.geojson") + "' 2>/dev/null";
  std::map<std::string, std::vector<std::pair<double, double>>> referencia;
  if (FILE* p = popen(orden.c_str(), "r")) {
    char b[1 << 16];
    while (std::fgets(b, sizeof b, p)) {
      const std::string linea(b);
      const size_t a = linea.find('('), c = linea.find(')');
      if (a == std::string::npos || c == std::string::npos) continue;
      std::string nombre = linea.substr(linea.find(',', c) + 1);
      while (!nombre.empty() && (nombre.back() == '\n' || nombre.back() == '\r')) nombre.pop_back();
      std::stringstream puntos(linea.substr(a + 1, c - a - 1));
      std::string punto;
      while (std::getline(puntos, punto, ',')) {
        std::stringstream xy(punto);
        double lon = 0, lat = 0;
        xy >> lon >> lat;
        referencia[nombre].push_back({lon, lat});
      }
    }
    pclose(p);
  }
  ASSERT_EQ(referencia.size(), 3u);
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_TXT(test::Fixture("openair/airspace.txt").c_str(), error, true, nullptr)) << error.Texto();
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 3);
  for (const auto& [nombre, puntos] : referencia) {
    SCOPED_TRACE(nombre);
    const TPolilineaCoords* espacio = nullptr;
    for (int i = 0; i < m.Polilineas.Num_Polilineas(); ++i)
      if (std::string(m.Polilineas.Polilinea(i).Fichero.Texto()).find(" " + nombre + " ") != std::string::npos)
        espacio = &m.Polilineas.Polilinea(i);
    ASSERT_NE(espacio, nullptr);
    ASSERT_EQ(espacio->Num_Puntos(), int(puntos.size()));
    double peor = 0;
    for (int i = 0; i < espacio->Num_Puntos(); ++i) {
      const TPuntoCoord& q = espacio->Punto(i);
      const double norte = (q.Latitud - puntos[size_t(i)].second) * 111200.0;
      const double este = (q.Longitud - puntos[size_t(i)].first) * 111200.0 * std::cos(q.Latitud * M_PI / 180);
      peor = std::max(peor, std::hypot(norte, este));
    }
    EXPECT_LT(peor, 1.0);
  }
}

TEST_F(LectoresTexto, MissingFilesGiveTheOpenError) {
  TZonaMapa m(nullptr);
  DString error;
  EXPECT_FALSE(m.Lee_TXT(dir.File("none.txt").c_str(), error, true, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
  error.Vacia();
  EXPECT_FALSE(m.Lee_DBX(dir.File("none.dbx").c_str(), error, false, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
}

std::string Angulo(double grados) { return std::to_string(std::llround(grados * zona::Unidades_Grado_DBX)); }

// A DBX file: header, two places (one line short of a field), a road of
// three points, a stray difference line and an area.
std::string Fichero_DBX() {
  std::string s;
  s += "\"[DEF]\"\n\"Max Nord=\",47.6\n\"Max Sued=\",47.4\n\"Max Ost =\",8.4\n\"Max West=\",8.2\n";
  s += "\"[Orte]\"\n";
  s += "\"O\"," + Angulo(47.5) + "," + Angulo(8.3) + ",420,1,2,\"Zürich\"\n";
  s += "\"O\"," + Angulo(47.45) + "," + Angulo(8.35) + ",420,1,\"short\"\n";
  s += "\"[Punkte]\"\n\"P\"," + Angulo(47.5) + "," + Angulo(8.3) + ",1,1,2,\"dropped\"\n";
  s += "\"[Linien]\"\n";
  s += "\"D\",100,100\n";
  s += "\"L\"," + Angulo(47.41) + "," + Angulo(8.21) + ",3,0,0,\"Road 1\"\n";
  s += "\"D\"," + Angulo(0.01) + "," + Angulo(0.02) + "\n";
  s += "\"D\"," + Angulo(0.01) + ",," + Angulo(0.02) + "\n";
  s += "\"L\"," + Angulo(47.5) + "," + Angulo(8.25) + "\n";
  s += "\"D\"," + Angulo(0.01) + "," + Angulo(0.01) + "\n";
  s += "\"L\"," + Angulo(47.55) + "," + Angulo(8.3) + ",98\n";
  s += "\"[Flaechen]\"\n";
  s += "\"F\"," + Angulo(47.45) + "," + Angulo(8.25) + ",141,0,0,\"Lake\"\n";
  s += "\"D\"," + Angulo(0.05) + ",0\n\"D\",0," + Angulo(0.05) + "\n\"D\"," + Angulo(-0.05) + ",0\n";
  return s;
}

TEST_F(LectoresTexto, DbxReadsHeaderPlacesLinesAndAreas) {
  const std::string n = Escribe("map.dbx", Fichero_DBX());
  {
    // The first look reads the header alone.
    TZonaMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Lee_DBX(n.c_str(), error, true, nullptr)) << error.Texto();
    EXPECT_EQ(m.Polilineas.Num_Polilineas(), 0);
    ASSERT_TRUE(m.Rectangulo.Valido);
    EXPECT_NEAR(m.Rectangulo.Esquina2.Y(), 47.6, 1e-9);
    EXPECT_NEAR(m.Rectangulo.Esquina1.X(), 8.2, 1e-9);
    EXPECT_EQ(m.Contorno.Num_Puntos(), 4);
    EXPECT_EQ(m.Polilineas.Proyeccion.Tipo(), 2);
    EXPECT_DOUBLE_EQ(m.Escala_Inversa, 0.1);
  }
  TZonaMapa m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_DBX(n.c_str(), error, false, nullptr)) << error.Texto();
  // One place (the short line dropped), the road, the point-less "L" start
  // gives no polyline, the one-field-short line's road, and the lake.
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 4);
  TPolilineaCoords* lugar = Por_Nombre(m, "Zürich");
  ASSERT_NE(lugar, nullptr);
  EXPECT_EQ(lugar->Tipo_Polilinea, POLIL_PUNTO);
  EXPECT_NEAR(lugar->Punto(0).Latitud, 47.5, 1e-7);
  TPolilineaCoords* road = Por_Nombre(m, "Road 1");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->Tipo_Polilinea, POLIL_PK);
  EXPECT_EQ(road->Num_Capa, 3010);
  // Two consecutive commas make no empty field: the third D line's
  // longitude moved to field 2 as well.
  ASSERT_EQ(road->Num_Puntos(), 3);
  EXPECT_NEAR(road->Punto(1).Latitud, 47.42, 1e-7);
  EXPECT_NEAR(road->Punto(1).Longitud, 8.23, 1e-7);
  EXPECT_NEAR(road->Punto(2).Longitud, 8.25, 1e-7);
  // Type 98: low six bits 34, the contour layer; no name.
  bool contorno = false;
  for (int i = 0; i < m.Polilineas.Num_Polilineas(); ++i)
    contorno |= m.Polilineas.Polilinea(i).Num_Capa == 5000 && m.Polilineas.Polilinea(i).Num_Puntos() == 1;
  EXPECT_TRUE(contorno);
  TPolilineaCoords* lago = Por_Nombre(m, "Lake");
  ASSERT_NE(lago, nullptr);
  EXPECT_EQ(lago->Tipo_Polilinea, POLIL_AREA);
  // Type 141: low seven bits 13.
  EXPECT_EQ(lago->Num_Capa, 6000);
  EXPECT_EQ(lago->Num_Puntos(), 4);
  // The 18 layers in their order with their colours and limits.
  // Then layer 0, for the place labels.
  ASSERT_EQ(m.Polilineas.Capas.Num_Capas(), 19);
  EXPECT_EQ(m.Polilineas.Capas.Capa(18).Id, 0);
  EXPECT_EQ(m.Polilineas.Capas.Capa(0).Id, 15000);
  EXPECT_EQ(m.Polilineas.Capas.Capa(0).Atributos.Color_Relleno, 255u | 255u << 8 | 230u << 16);
  EXPECT_EQ(m.Polilineas.Capas.Capa(16).Id, 5000);
  EXPECT_EQ(m.Polilineas.Capas.Capa(16).Atributos.Color_Linea, 128u | 64u << 8);
  EXPECT_DOUBLE_EQ(m.Polilineas.Capas.Capa(16).Zoom_Superior, 100);
  EXPECT_DOUBLE_EQ(m.Polilineas.Capas.Capa(15).Zoom_Superior, 2000);
  EXPECT_EQ(m.Polilineas.Capas.Capa(17).Id, 16000);
  EXPECT_EQ(m.Polilineas.Proyeccion.Tipo(), 1);
}

TEST_F(LectoresTexto, DbxFirstLookStopsAtADataSectionBeforeTheHeader) {
  const std::string n =
      Escribe("bad.dbx", "\"[Orte]\"\n\"O\",1,2,3,4,5,\"x\"\n\"[DEF]\"\n\"Max Nord=\",1\n");
  TZonaMapa m(nullptr);
  DString error;
  EXPECT_FALSE(m.Lee_DBX(n.c_str(), error, true, nullptr));
  EXPECT_TRUE(error.Es_Vacia());
  // Without any section: an empty map, and true.
  const std::string vacio = Escribe("empty.dbx", "nothing here\n");
  TZonaMapa v(nullptr);
  EXPECT_TRUE(v.Lee_DBX(vacio.c_str(), error, false, nullptr));
  EXPECT_EQ(v.Polilineas.Num_Polilineas(), 0);
}

}  // namespace
