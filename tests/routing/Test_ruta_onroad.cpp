// The on-road route made from a found path: off-road ends, the window of
// worked-out legs, roundabout exits, manoeuvre codes at a junction with turn
// masks, the waypoints of a route over a built grid with and without turn
// information, the symbol pictures and spoken instructions of the codes, the
// route saved as GPX and read back by GPSBabel, and the turns of routes whose
// ends lie on links or on crossings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Busca_camino.h"
#include "Config_util.h"
#include "Contenedor.h"
#include "Crea_red.h"
#include "Datums_util.h"
#include "Gpsbabel_util.h"
#include "Mapa_prueba.h"
#include "Polilineas.h"
#include "Posicion_red.h"
#include "Red_mapa.h"
#include "Ruta.h"
#include "Simbolos_maniobra.h"
#include "Test_util.h"

namespace {

using mapa_prueba::Mapa;
using mapa_prueba::TRedRecta;

constexpr double Grados_Metro_Lat = 1.0 / 111194.93;

class RutaOnRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    anterior_ = config;
    config = cfg_.get();
    config->Algorithm_Shortest_Route.Set_Valor(0);
    config->IconosBalizas_Tot_2.Set_Valor(carpeta_.File("iconos").c_str());
  }
  void TearDown() override { config = anterior_; }
  std::string Iconos() const { return carpeta_.File("iconos"); }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

bool Ruta(TRedMapa& red, TRuta& ruta, const TPuntoCoord& a, const TPuntoCoord& b) {
  TDadesCamiCurt q;
  q.Ruta = &ruta;
  q.Inicio_Copia = a;
  q.Destino_Copia = b;
  const bool ok = red.Calcula_Ruta(q, 0.002 * 0.002, nullptr, 0);
  EXPECT_TRUE(ok) << q.Texto.Texto();
  return ok;
}

std::vector<int> Codigos(const TRuta& r) {
  std::vector<int> v;
  for (int i = 0; i < r.Num_Balizas(); ++i) v.push_back(r.Baliza(i).Simbolo_Garmin);
  return v;
}

TEST_F(RutaOnRoad, AStartBeyondFortyMetresJoinsTheRoadByAStraightLeg) {
  Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.0, 41.0, 2.01, 41.0, 1);
  m.Segmento(2.01, 41.0, 2.02, 41.0, 1);
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  const struct {
    double metros;
    std::vector<const char*> nombres;
    std::vector<int> codigos;
  } casos[] = {
      {41.0, {"Start", "OnRoadStart", "End"}, {401, 801, 402}},
      {39.95, {"Start", "End"}, {401, 402}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.metros);
    TRuta ruta(nullptr);
    // Above the road's west end: the start joins the network at that node.
    ASSERT_TRUE(Ruta(red, ruta, TPuntoCoord(2.0, 41.0 + c.metros * Grados_Metro_Lat), TPuntoCoord(2.02, 41.0)));
    ASSERT_EQ(ruta.Num_Balizas(), int(c.nombres.size()));
    for (int i = 0; i < ruta.Num_Balizas(); ++i) EXPECT_STREQ(ruta.Baliza(i).Nombre_Baliza.Texto(), c.nombres[size_t(i)]);
    EXPECT_EQ(Codigos(ruta), c.codigos);
    ASSERT_EQ(ruta.Datos_OnRoad->Puntos.Num_Elems(), ruta.Num_Balizas());
    if (c.nombres.size() == 3) {
      EXPECT_EQ(ruta.Datos_OnRoad->Puntos.Elem_Const(0).Nodo, -1) << "the off-road start";
      ASSERT_NE(ruta.Baliza(0).Tramo, nullptr);
      EXPECT_EQ(ruta.Baliza(0).Tramo->Num_Puntos(), 2);
      EXPECT_NEAR(ruta.Baliza(0).Tramo->Punto(1).Latitud, 41.0, 1e-6);
      EXPECT_FLOAT_EQ(ruta.Baliza(0).Radio, 0.001f);
    }
    EXPECT_EQ(ruta.Datos_OnRoad->Red, &red);
  }
}

TEST_F(RutaOnRoad, TheThirdRoundaboutExitIsAnnouncedAtTheEntry) {
  // A one-way ring S -> E -> N -> W -> S (road kind 3) with a road out of
  // each of its nodes; the route comes from the south and leaves west.
  Mapa m;
  m.Capa(1, 1, 50);
  m.Capa(2, 3, 30);
  const double S[2] = {2.0, 40.999}, E[2] = {2.0013, 41.0}, N[2] = {2.0, 41.001}, W[2] = {1.9987, 41.0};
  m.Segmento(S[0], S[1], E[0], E[1], 2, true);
  m.Segmento(E[0], E[1], N[0], N[1], 2, true);
  m.Segmento(N[0], N[1], W[0], W[1], 2, true);
  m.Segmento(W[0], W[1], S[0], S[1], 2, true);
  m.Segmento(2.0, 40.99, S[0], S[1], 1);
  m.Segmento(E[0], E[1], 2.01, 41.0, 1);
  m.Segmento(N[0], N[1], 2.0, 41.01, 1);
  m.Segmento(W[0], W[1], 1.99, 41.0, 1);
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  TRuta ruta(nullptr);
  ASSERT_TRUE(Ruta(red, ruta, TPuntoCoord(2.0, 40.99), TPuntoCoord(1.99, 41.0)));
  EXPECT_EQ(Codigos(ruta), (std::vector<int>{401, 507, 504, 402}));
  ASSERT_EQ(ruta.Num_Balizas(), 4);
  EXPECT_NEAR(ruta.Baliza(1).Coord.Latitud, S[1], 1e-6);
  EXPECT_NEAR(ruta.Baliza(2).Coord.Longitud, W[0], 1e-6);
  // The entry's leg runs round the ring through the exits passed.
  ASSERT_NE(ruta.Baliza(1).Tramo, nullptr);
  EXPECT_EQ(ruta.Baliza(1).Tramo->Num_Puntos(), 4);
  EXPECT_EQ(ruta.Datos_OnRoad->Puntos.Num_Elems(), 4);
  EXPECT_EQ(ruta.Datos_OnRoad->Calculado, 4);
  // The entry shows the third exit's picture and says it.
  EXPECT_EQ(std::string(ruta.Baliza(1).Simbolo.Texto()), Iconos() + "/navigation/Roundpoint3.bmp");
  ASSERT_NE(ruta.Baliza(1).Adjuntos, nullptr);
  ASSERT_EQ(ruta.Baliza(1).Adjuntos->Num_Elems(), 1);
  EXPECT_EQ(std::string(ruta.Baliza(1).Adjuntos->Elem(0).Fichero.Texto()), Iconos() + "/sounds/es/Roundpoint3.wav");
  ASSERT_EQ(ruta.Baliza(1).Adjuntos->Marcas_Aviso.Num_Elems(), 3);
  EXPECT_EQ(ruta.Baliza(1).Adjuntos->Marcas_Aviso.Elem(0), 800.0);
  EXPECT_EQ(ruta.Baliza(1).Adjuntos->Marcas_Aviso.Elem(1), 300.0);
  EXPECT_EQ(ruta.Baliza(1).Adjuntos->Marcas_Aviso.Elem(2), 40.0);
  EXPECT_EQ(ruta.Baliza(0).Adjuntos, nullptr) << "the start has no spoken instruction";
  EXPECT_NE(ruta.Baliza(3).Adjuntos, nullptr) << "the arrival has one";
}

TEST_F(RutaOnRoad, LegsAndCodesForTheFirstTwentyLegsUntilExtended) {
  // 50 pieces of one straight road: no node announces anything.
  Mapa m;
  m.Capa(1, 1, 50);
  for (int i = 0; i < 50; ++i) m.Segmento(2.0 + 0.001 * i, 41.0, 2.0 + 0.001 * (i + 1), 41.0, 1);
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  TRuta ruta(nullptr);
  ASSERT_TRUE(Ruta(red, ruta, TPuntoCoord(2.0, 41.0), TPuntoCoord(2.05, 41.0)));
  // Waypoints 1..19 went; the first leg runs to the 21st node; the rest wait.
  ASSERT_EQ(ruta.Num_Balizas(), 51 - 19);
  EXPECT_EQ(ruta.Datos_OnRoad->Calculado, 2);
  ASSERT_NE(ruta.Baliza(0).Tramo, nullptr);
  EXPECT_EQ(ruta.Baliza(0).Tramo->Num_Puntos(), 21);
  EXPECT_NEAR(ruta.Baliza(1).Coord.Longitud, 2.02, 1e-5);
  EXPECT_EQ(ruta.Baliza(1).Tramo, nullptr);
  EXPECT_EQ(ruta.Baliza(1).Simbolo_Garmin, 1);
  EXPECT_EQ(ruta.Baliza(ruta.Num_Balizas() - 1).Simbolo_Garmin, 402);
  int ultimo = ruta.Num_Balizas() - 1;
  red.Calcula_Maniobras(ruta, ultimo);
  EXPECT_EQ(Codigos(ruta), (std::vector<int>{401, 402}));
  ASSERT_NE(ruta.Baliza(0).Tramo, nullptr);
  EXPECT_EQ(ruta.Baliza(0).Tramo->Num_Puntos(), 51);
  EXPECT_NEAR(ruta.Datos_OnRoad->Puntos.Elem_Const(0).Longitud, 0.05 * 111194.93 * std::cos(41.0 * M_PI / 180), 2.0);
}

// A junction at (2.001, 41.001) with arms 100 m long at the given bearings
// (degrees); arm 0 is the incoming road. Every turn is an ordinary one, but
// `carril` (when >= 0) is a lane change from arm 0.
void Cruce(TRedMapa& red, const std::vector<double>& rumbos, int carril) {
  const double x0 = 2.001, y0 = 41.001, lon = 1.0 / (111194.93 * std::cos(41.001 * M_PI / 180));
  std::vector<std::pair<double, double>> p = {{x0, y0}};
  for (double r : rumbos) {
    const double a = r * M_PI / 180;
    p.push_back({x0 + 100 * std::sin(a) * lon, y0 + 100 * std::cos(a) * Grados_Metro_Lat});
  }
  const float min_x = 2.0f - 0.0001f, max_x = 2.002f + 0.0001f, min_y = 41.0f - 0.0001f, max_y = 41.002f + 0.0001f;
  std::vector<uint8_t> bytes;
  auto cabecera = [&](int i, int enlaces) {
    const uint32_t c = red::Cabecera(TCeldaNodos::Cuantiza(float(p[size_t(i)].first), min_x, max_x),
                                     TCeldaNodos::Cuantiza(float(p[size_t(i)].second), min_y, max_y), enlaces, false);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&c), reinterpret_cast<const uint8_t*>(&c) + 4);
  };
  auto enlace = [&](int32_t t, uint16_t giros) {
    uint8_t b[16];
    red::Enlace_Completo(b, t, -1, 100, 5, 1, giros, 0, false);
    bytes.insert(bytes.end(), b, b + 16);
  };
  const int n = int(rumbos.size());
  cabecera(0, n);
  for (int k = 0; k < n; ++k) enlace(k + 1, k == carril ? 0xFFFD : 0xFFFF);
  for (int k = 0; k < n; ++k) {
    cabecera(k + 1, 1);
    enlace(0, 0xFFFF);
  }
  std::unique_ptr<uint8_t[]> registros(new uint8_t[bytes.size()]);
  std::memcpy(registros.get(), bytes.data(), bytes.size());
  std::vector<TCeldaNodos> celdas(1);
  celdas[0].Min_X = min_x, celdas[0].Min_Y = min_y, celdas[0].Max_X = max_x, celdas[0].Max_Y = max_y;
  celdas[0].Primero = 0, celdas[0].Ultimo = n, celdas[0].Tamano_Crudo = int32_t(bytes.size());
  red.Asigna(std::move(registros), int32_t(bytes.size()), n + 1, std::move(celdas), 9e-6, 8.1e-11, 0);
}

TEST_F(RutaOnRoad, ManoeuvreCodesAtAJunction) {
  // Arriving from the south (arm 1 at 180 degrees): the reference is north.
  const std::vector<double> rumbos = {180, 0, 30, 90, 150, -90, -150};
  TRedRecta red;
  Cruce(red, rumbos, -1);
  const struct {
    int brazo;
    int codigo;
  } casos[] = {{2, 100}, {3, 200}, {4, 201}, {5, 202}, {6, 302}, {7, 303}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.brazo);
    EXPECT_EQ(red.Maniobra(0, 1, c.brazo, false, false), c.codigo);
  }
  // A lane change to the east arm.
  TRedRecta carril;
  Cruce(carril, rumbos, 3);
  EXPECT_EQ(carril.Maniobra(0, 1, 4, false, false), 203);
  EXPECT_EQ(carril.Maniobra(0, 1, 6, false, false), 302);
  // Roundabout links before and after.
  EXPECT_EQ(red.Maniobra(0, 1, 4, false, true), 501);
  EXPECT_EQ(red.Maniobra(0, 1, 4, true, true), 502);
  EXPECT_EQ(red.Maniobra(0, 1, 4, true, false), 504);
  // An arm reaches only the junction: nothing to announce there.
  EXPECT_EQ(red.Maniobra(1, -1, 0, false, false), 0);
  EXPECT_EQ(red.Carretera_Entre(0, 3), -1) << "full links of road id -1";
  EXPECT_EQ(red.Carretera_Entre(1, 3), -1) << "no link joins two arms";
}

TEST_F(RutaOnRoad, AGridOfLongLinesTurnsAtItsCrossings) {
  // An east-west road crossed by two north-south roads, each one polyline
  // with a vertex at the crossings; the route runs east from the west end,
  // straight over the first crossing and left at the second.
  Mapa m;
  m.Capa(1, 1, 50);
  m.Linea({{2.000, 41.001}, {2.001, 41.001}, {2.002, 41.001}, {2.003, 41.001}}, 1);
  m.Linea({{2.001, 41.000}, {2.001, 41.001}, {2.001, 41.002}}, 1);
  m.Linea({{2.002, 41.000}, {2.002, 41.001}, {2.002, 41.002}}, 1);
  const double camino[4][2] = {{2.000, 41.001}, {2.001, 41.001}, {2.002, 41.001}, {2.002, 41.002}};
  const struct {
    uint8_t marca_giros;
    std::vector<int> codigos;
  } casos[] = {
      // Turn masks written: every node of the path is a waypoint, the first
      // crossing straight on, the second a left turn.
      {0, {401, 100, 302, 402}},
      // The builder's default: nodes of two or more links carry a mask of 0,
      // no turn information, so nothing is announced between the ends and
      // the one leg runs through every node of the path.
      {1, {401, 402}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(int(c.marca_giros));
    TRedRecta red;
    TRedCreator creador;
    creador.Marca_Giros = c.marca_giros;
    DString error;
    ASSERT_TRUE(creador.Crea_Red(m.cjto, red, nullptr, error, -1, 1.0, true)) << error.Texto();
    ASSERT_EQ(red.Num_Nodos(), 8) << "the crossings are nodes";
    TRuta ruta(nullptr);
    ASSERT_TRUE(Ruta(red, ruta, TPuntoCoord(camino[0][0], camino[0][1]), TPuntoCoord(camino[3][0], camino[3][1])));
    EXPECT_EQ(Codigos(ruta), c.codigos);
    ASSERT_EQ(ruta.Datos_OnRoad->Puntos.Num_Elems(), ruta.Num_Balizas());
    EXPECT_STREQ(ruta.Baliza(0).Nombre_Baliza.Texto(), "Start");
    EXPECT_STREQ(ruta.Baliza(ruta.Num_Balizas() - 1).Nombre_Baliza.Texto(), "End");
    // The waypoints are the path's nodes; with only the ends left, the
    // first leg holds them all.
    std::vector<TPuntoCoord> puntos;
    if (c.codigos.size() == 4) {
      for (int i = 0; i < ruta.Num_Balizas(); ++i) puntos.push_back(ruta.Baliza(i).Coord);
      for (int i = 0; i < 3; ++i) EXPECT_NE(ruta.Baliza(i).Tramo, nullptr) << i;
    } else {
      ASSERT_NE(ruta.Baliza(0).Tramo, nullptr);
      for (int k = 0; k < ruta.Baliza(0).Tramo->Num_Puntos(); ++k) puntos.push_back(ruta.Baliza(0).Tramo->Punto(k));
      const double metros = 0.001 * 111194.93 * (2 * std::cos(41.001 * M_PI / 180) + 1);
      EXPECT_NEAR(ruta.Datos_OnRoad->Puntos.Elem_Const(0).Longitud, metros, 1.5) << "the merged links' lengths";
    }
    ASSERT_EQ(puntos.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(puntos[k].Longitud, camino[k][0], 2e-6) << k;
      EXPECT_NEAR(puntos[k].Latitud, camino[k][1], 2e-6) << k;
    }
  }
}

TEST_F(RutaOnRoad, PicturesAndSpokenInstructionsOfTheCodes) {
  const std::string nav = Iconos() + "/navigation/", voz = Iconos() + "/sounds/es/";
  std::string f;
  ASSERT_TRUE(maniobras::Fichero_Simbolo_Maniobra(401, f));
  EXPECT_EQ(f, nav + "start.bmp");
  f = "x";
  EXPECT_FALSE(maniobras::Fichero_Sonido_Maniobra(401, f));
  EXPECT_EQ(f, "x");
  EXPECT_FALSE(maniobras::Fichero_Simbolo_Maniobra(402, f));
  ASSERT_TRUE(maniobras::Fichero_Sonido_Maniobra(402, f));
  EXPECT_EQ(f, voz + "Arrive.wav");
  EXPECT_FALSE(maniobras::Fichero_Simbolo_Maniobra(999, f));
  ASSERT_TRUE(maniobras::Fichero_Simbolo_Maniobra(512, f));
  EXPECT_EQ(f, nav + "Roundpoint8.bmp");

  std::vector<std::string> l;
  EXPECT_TRUE(maniobras::Sonidos_Maniobra(507, l));
  EXPECT_EQ(l, (std::vector<std::string>{voz + "RbCross.wav", voz + "RbExit3.wav"}));
  l.clear();
  EXPECT_TRUE(maniobras::Sonidos_Maniobra(202, l));
  EXPECT_EQ(l, (std::vector<std::string>{voz + "TurnRight.wav"}));
  EXPECT_FALSE(maniobras::Sonidos_Maniobra(401, l));

  const struct {
    double metros;
    std::vector<std::string> nombres;
  } distancias[] = {
      {999, {"after.wav", "800.wav", "meters.wav"}}, {99, {"after.wav", "100.wav", "meters.wav"}},
      {98.5, {"after.wav", "80.wav", "meters.wav"}}, {60, {"after.wav", "50.wav", "meters.wav"}},
      {1500, {"after.wav", "1Km.wav"}},              {1500.5, {"after.wav", "3Km.wav"}},
  };
  for (const auto& d : distancias) {
    SCOPED_TRACE(d.metros);
    l.clear();
    EXPECT_TRUE(maniobras::Sonidos_Distancia(d.metros, l));
    std::vector<std::string> esperado;
    for (const std::string& n : d.nombres) esperado.push_back(voz + n);
    EXPECT_EQ(l, esperado);
  }

  // Folders given with '\' and in another case are found as they are on disk.
  std::filesystem::create_directories(Iconos() + "/Navigation");
  test::Write_File(Iconos() + "/Navigation/Strait.BMP", "x");
  config->IconosBalizas_Tot_2.Set_Valor((Iconos() + "\\").c_str());
  ASSERT_TRUE(maniobras::Fichero_Simbolo_Maniobra(100, f));
  EXPECT_EQ(f, Iconos() + "/Navigation/Strait.BMP");
}

// The program folder's symbols hold a picture and a recording for every
// name the codes and distances ask for, as the moving map plays them.
TEST_F(RutaOnRoad, ThePicturesAndRecordingsOfEveryCodeAreShipped) {
  config->IconosBalizas_Tot_2.Set_Valor((std::string(SENDERIX_SOURCE_DIR) + "/data/symbols").c_str());
  int dibujos = 0, voces = 0;
  for (int codigo = 0; codigo < 1000; ++codigo) {
    SCOPED_TRACE(codigo);
    std::string f;
    if (maniobras::Fichero_Simbolo_Maniobra(codigo, f)) {
      ++dibujos;
      const std::string bmp = test::Read_File(f);
      ASSERT_GT(bmp.size(), 54u) << f;
      EXPECT_EQ(bmp.substr(0, 2), "BM") << f;
    }
    std::vector<std::string> l;
    if (maniobras::Sonidos_Maniobra(codigo, l)) ++voces;
    for (const std::string& w : l) {
      const std::string wav = test::Read_File(w);
      ASSERT_GT(wav.size(), 44u) << w;
      EXPECT_EQ(wav.substr(0, 4), "RIFF") << w;
      EXPECT_EQ(wav.substr(8, 4), "WAVE") << w;
    }
  }
  EXPECT_EQ(dibujos, 29);
  EXPECT_EQ(voces, 24);
  for (double d : {10.0, 70.0, 150.0, 250.0, 350.0, 450.0, 550.0, 650.0, 750.0, 999.0, 1200.0, 2000.0}) {
    std::vector<std::string> l;
    ASSERT_TRUE(maniobras::Sonidos_Distancia(d, l));
    for (const std::string& w : l) EXPECT_EQ(test::Read_File(w).substr(0, 4), "RIFF") << w;
  }
}

// Roads named as a vector map names them: here by their direction.
class TRedCallesNombradas : public TRedRecta {
 public:
  bool Geometria_Enlace(int32_t* id, float posicion, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                        TPolilineaCoords& salida) override {
    TRedRecta::Geometria_Enlace(id, posicion, desde, hasta, salida);
    const bool este_oeste = std::fabs(desde.Latitud - hasta.Latitud) < 1e-9;
    salida.Fichero.Asigna(este_oeste ? "Carrer Major" : (desde.Longitud < 2.0015 ? "Via Alta" : "Via Nova"));
    return true;
  }
};

TEST_F(RutaOnRoad, TheRouteSavedAsGpxReadsInGPSBabelWithItsWaypointNames) {
  if (!gpsbabel::Disponible()) GTEST_SKIP() << "gpsbabel is not in PATH";
  Mapa m;
  m.Capa(1, 1, 50);
  m.Linea({{2.000, 41.001}, {2.001, 41.001}, {2.002, 41.001}, {2.003, 41.001}}, 1);
  m.Linea({{2.001, 41.000}, {2.001, 41.001}, {2.001, 41.002}}, 1);
  m.Linea({{2.002, 41.000}, {2.002, 41.001}, {2.002, 41.002}}, 1);
  const double oeste = 2.000 - 100 * Grados_Metro_Lat / std::cos(41.001 * M_PI / 180);
  const struct {
    double inicio;
    std::vector<std::string> nombres;
    std::vector<int> codigos;
  } casos[] = {
      // A waypoint is named after the road it leaves by, the ends keep their
      // own names; straight on along the same road is no manoeuvre.
      {2.000, {"Start", "Via Nova", "End"}, {401, 302, 402}},
      // 100 m west of the road's end: the off-road start and the road's.
      {oeste, {"Start", "OnRoadStart", "Via Nova", "End"}, {401, 801, 302, 402}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.inicio);
    TRedCallesNombradas red;
    TRedCreator creador;
    creador.Marca_Giros = 0;
    DString error;
    ASSERT_TRUE(creador.Crea_Red(m.cjto, red, nullptr, error, -1, 1.0, true)) << error.Texto();
    TRuta ruta(nullptr);
    ASSERT_TRUE(Ruta(red, ruta, TPuntoCoord(c.inicio, 41.001), TPuntoCoord(2.002, 41.002)));
    ASSERT_EQ(Codigos(ruta), c.codigos);
    const std::string fichero = carpeta_.File("Ruta en carretera.gpx");
    ASSERT_TRUE(ruta.Gravate_Como(fichero.c_str(), error, nullptr)) << error.Texto();
    const gpsbabel::Lectura l = gpsbabel::Lee("-r", "gpx", fichero);
    ASSERT_EQ(l.filas.size(), c.nombres.size()) << l.texto << test::Read_File(fichero);
    for (size_t i = 0; i < l.filas.size(); ++i) {
      SCOPED_TRACE(i);
      const TBaliza& w = ruta.Baliza(int(i));
      EXPECT_EQ(l.Valor(i, "Name"), c.nombres[i]);
      char b[32];
      std::snprintf(b, sizeof b, "%.6f", w.Coord.Latitud);
      EXPECT_EQ(l.Valor(i, "Latitude"), b);
      std::snprintf(b, sizeof b, "%.6f", w.Coord.Longitud);
      EXPECT_EQ(l.Valor(i, "Longitude"), b);
      // The manoeuvre's picture is the waypoint's symbol; the off-road start
      // lies before the worked-out window of on-road legs and has none.
      std::string simbolo;
      const bool fuera = i == 0 && c.codigos.size() > 1 && c.codigos[1] == 801;
      if (!fuera && maniobras::Fichero_Simbolo_Maniobra(c.codigos[i], simbolo))
        EXPECT_EQ(l.Valor(i, "Symbol"), simbolo);
      else  // GPSBabel's own default for a waypoint without one
        EXPECT_EQ(l.Valor(i, "Symbol").find("/navigation/"), std::string::npos) << l.Valor(i, "Symbol");
    }
    if (c.codigos[1] != 801) EXPECT_EQ(l.Valor(0, "Symbol"), Iconos() + "/navigation/start.bmp");
    // The route is the one of the crossings: it turns north at 2.002 E (a
    // node's position is held in single precision).
    EXPECT_NEAR(std::stod(l.Valor(l.filas.size() - 2, "Longitude")), 2.002, 2e-6);
    EXPECT_NEAR(std::stod(l.Valor(l.filas.size() - 2, "Latitude")), 41.001, 2e-6);
  }
}

}  // namespace

namespace {

// Two east-west and two north-south roads crossing at four nodes.
void Cuadricula(Mapa& m) {
  m.Capa(1, 1, 50);
  m.Linea({{2.000, 41.001}, {2.001, 41.001}, {2.002, 41.001}, {2.003, 41.001}}, 1);
  m.Linea({{2.000, 41.002}, {2.001, 41.002}, {2.002, 41.002}, {2.003, 41.002}}, 1);
  m.Linea({{2.001, 41.000}, {2.001, 41.001}, {2.001, 41.002}, {2.001, 41.003}}, 1);
  m.Linea({{2.002, 41.000}, {2.002, 41.001}, {2.002, 41.002}, {2.002, 41.003}}, 1);
}

TEST_F(RutaOnRoad, EndsOnLinksAndOnCrossingsKeepTheTurnsBetween) {
  Mapa m;
  Cuadricula(m);
  const struct {
    double desde[2], hasta[2];
    std::vector<int> codigos;
    std::vector<std::array<double, 2>> puntos;  // where each waypoint lies
  } casos[] = {
      // From the middle of a link east, left at the first crossing, to the
      // next crossing: the turn just after the start is announced, and the
      // destination on a crossing is that node, with no second waypoint there.
      {{2.0015, 41.001}, {2.002, 41.002}, {401, 302, 402}, {{2.0015, 41.001}, {2.002, 41.001}, {2.002, 41.002}}},
      // Both ends in the middle of links.
      {{2.0015, 41.001}, {2.002, 41.0015}, {401, 302, 402}, {{2.0015, 41.001}, {2.002, 41.001}, {2.002, 41.0015}}},
      // Left into the north-south road, right into the east-west one, to the
      // middle of its link.
      {{2.0015, 41.001},
       {2.0025, 41.002},
       {401, 302, 201, 402},
       {{2.0015, 41.001}, {2.002, 41.001}, {2.002, 41.002}, {2.0025, 41.002}}},
      // From a crossing to a crossing.
      {{2.002, 41.001}, {2.001, 41.002}, {401, 302, 402}, {{2.002, 41.001}, {2.002, 41.002}, {2.001, 41.002}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.desde[0] << "," << c.desde[1] << " to " << c.hasta[0] << "," << c.hasta[1]);
    TRedCallesNombradas red;
    TRedCreator creador;
    creador.Marca_Giros = 0;
    DString error;
    ASSERT_TRUE(creador.Crea_Red(m.cjto, red, nullptr, error, -1, 1.0, true)) << error.Texto();
    TRuta ruta(nullptr);
    ASSERT_TRUE(Ruta(red, ruta, TPuntoCoord(c.desde[0], c.desde[1]), TPuntoCoord(c.hasta[0], c.hasta[1])));
    EXPECT_EQ(Codigos(ruta), c.codigos);
    ASSERT_EQ(size_t(ruta.Num_Balizas()), c.puntos.size());
    for (size_t k = 0; k < c.puntos.size(); ++k) {
      EXPECT_NEAR(ruta.Baliza(int(k)).Coord.Longitud, c.puntos[k][0], 2e-6) << k;
      EXPECT_NEAR(ruta.Baliza(int(k)).Coord.Latitud, c.puntos[k][1], 2e-6) << k;
    }
  }
}

TEST_F(RutaOnRoad, APointOnANodeIsThatNodeNotTheEndOfALink) {
  Mapa m;
  Cuadricula(m);
  TRedRecta red;
  TRedCreator creador;
  DString error;
  ASSERT_TRUE(creador.Crea_Red(m.cjto, red, nullptr, error, -1, 1.0, true)) << error.Texto();
  const struct {
    double x, y;
    bool en_nodo;
  } casos[] = {
      {2.002, 41.002, true},    // a crossing, held in single precision by the network
      {2.000, 41.001, true},    // a road's end
      {2.0015, 41.002, false},  // between two crossings
      // A node is held in single precision: 41.002 N is 0.12 m south.
      {2.002, 41.002 + 0.7 * Grados_Metro_Lat, true},   // 0.82 m from the node
      {2.002, 41.002 + 1.0 * Grados_Metro_Lat, false},  // 1.12 m from it
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    int32_t nodo = -1;
    TPosicionRed ref;
    ASSERT_TRUE(red.Busca_Referencia(TPuntoCoord(c.x, c.y), 0.002 * 0.002, false, nodo, ref));
    EXPECT_EQ(nodo >= 0, c.en_nodo);
    EXPECT_EQ(ref.En_Enlace(), !c.en_nodo);
    TPuntoCoord p;
    if (c.en_nodo) {
      // The crossing or the end nearest to the point.
      ASSERT_TRUE(red.Punto_Nodo(nodo, p));
      EXPECT_NEAR(p.Longitud, std::round(c.x * 1000) / 1000, 2e-6);
      EXPECT_NEAR(p.Latitud, std::round(c.y * 1000) / 1000, 2e-6);
    }
  }
}

}  // namespace
