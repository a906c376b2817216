// The viewer's moving map: the live-data message, fixes of the fleet's
// mobiles and how the view follows the current one, the NMEA text input, the
// repaint throttle, maps from the map index, the mobiles' commands and the
// off-road navigation of the current mobile.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Evento_gps.h"
#include "Indice_mapas.h"
#include "Pitidos.h"
#include "Rejilla_carreteras.h"
#include "Ruta.h"
#include "Plat_audio.h"
#include "Plat_dialogs.h"
#include "Temporales.h"
#include "Vector_comandas.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

// Boxes and text questions, recorded and answered from the test.
class Dialogos : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string& text, const std::string&, unsigned) override {
    cajas.push_back(text);
    return 1;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  bool Input_Query(const std::string&, const std::string& prompt, std::string& value) override {
    preguntas.push_back(prompt);
    value = respuesta;
    return !respuesta.empty();
  }
  std::vector<std::string> cajas, preguntas;
  std::string respuesta;
};

// A viewer whose map openings calibrate a square map named after the file
// (the map readers live above this library), and that records the
// recalculation requests of the on-road route.
class Visor_Movil : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  TMapa* Abre_Mapa(const char* fichero, int, bool, void*) override {
    abiertos.push_back(fichero);
    auto it = lados.find(fichero);
    if (it == lados.end()) return nullptr;
    auto* m = new TMapa(nullptr);
    if (!m->Calibra_Rectangulo(TRectCoord(En_Metros(it->second.x0 - it->second.lado, -it->second.lado),
                                          En_Metros(it->second.x0 + it->second.lado, it->second.lado)),
                               it->second.pixels, it->second.pixels, Dc->Get_Proyeccion())) {
      delete m;
      return nullptr;
    }
    m->Fichero.Asigna(fichero);
    m->Virtual = false;
    DString error;
    if (!Charts.Anyade_Mapa(m, error)) return nullptr;
    return m;
  }
  bool Pide_Recalculo_Ruta(TRuta*, const TPuntoCoord&, double rumbo) override {
    rumbos.push_back(rumbo);
    return true;
  }
  struct Lado {
    double x0, lado;
    int pixels;
  };
  std::map<std::string, Lado> lados;
  std::vector<std::string> abiertos;
  std::vector<double> rumbos;
};

class MovingMap : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->GravarTrack_MovingMap.Set_Valor(false);
    config->Vuelos_moving_map.Set_Valor(dir_.Path().c_str());
    config->Mark_Home_WPT.Set_Valor(false);
    config_visor->CambioMapa_MovingMap.Set_Valor(0);
    config_visor->GiraMapa_MovingMap.Set_Valor(false);
    config_visor->Autozoom_MovingMap.Set_Valor(0);
    antes_ = plat::Set_Dialog_Handler(dialogos_);
    plat::Set_Audio(&audio_);
    hora_.Pon_Ahora();
    hora_.Suma(TDifTemps(-3600.0));
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(antes_);
    // The process's sound thread may still play a sound this test asked for
    // (a late one on a loaded machine): this test's output must outlive it.
    EXPECT_TRUE(Thread_Pitidos().Espera_Silencio(std::chrono::seconds(60)));
    plat::Set_Audio(nullptr);
    visor_test::Entorno::TearDown();
  }

  // A reference map 40 km wide, so that the view has a geographic reference.
  void Con_Referencia() {
    auto* m = new TMapa(nullptr);
    ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-20000, -20000), En_Metros(20000, 20000)), 4000, 4000,
                                      dc.Get_Proyeccion()));
    DString error;
    ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  }
  // A fix at the place, 20 s after the previous one (slow enough for the
  // mobile's jump filter).
  TDatosGPSActual Dato(const TPuntoCoord& c, const char* id = "") {
    TDatosGPSActual d;
    d.Coord = c;
    d.Coord.Altitud = 400;
    hora_.Suma(TDifTemps(20.0));
    d.Hora = hora_;
    d.Fix = true;
    d.Estado_Enlace = ENLACE_DATOS;
    d.Satelites = 8;
    d.Id_Movil = id;
    return d;
  }
  // The mobile of the identifier, made on first use.
  int Movil(const char* id = "") { return visor.Flota.Busca_o_Crea_Movil(0, id); }
  TPointIG Centro() const { return TPointIG(200, 150); }
  TPuntoCoord Coord_Centro() {
    TPuntoCoord c;
    EXPECT_TRUE(dc.Pixel_a_Coord(Centro(), c));
    return c;
  }

  test::Temp_Dir dir_;
  Mapa dc{400, 300, 10.0};
  Visor_Movil visor{&dc};
  std::shared_ptr<Dialogos> dialogos_ = std::make_shared<Dialogos>();
  std::shared_ptr<plat::Dialog_Handler> antes_;
  plat::Silent_Audio audio_;
  TTempsUTC hora_;
};

// The follow modes: 3 keeps the mobile at the centre, 1 scrolls only when it
// leaves the 15 % margins, 0 never scrolls on its own, and 2 looks ahead
// along the course.
TEST_F(MovingMap, FollowModes) {
  Con_Referencia();
  struct Caso {
    int modo;
    double este;         // metres east of the view centre (10 m a pixel)
    bool desplaza;       // the view scrolled
    int pixel_esperado;  // x of the mobile afterwards, -1: not checked
  } casos[] = {
      {3, 300, true, 200},   {3, 10, false, 201},   {3, 25, true, 200},    {1, 1390, false, 339},
      {1, 1420, true, 200},
      {1, -1390, false, 61}, {0, 5000, false, 700}, {0, 150, false, 215},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "mode " << c.modo << " at " << c.este << " m");
    config_visor->ModoDesplaza_MovingMap.Set_Valor(c.modo);
    const TPuntoCoord centro = Coord_Centro();
    const int i = Movil();
    // The place relative to the current centre, east along its UTM row.
    TPuntoUTM u;
    centro.A_UTM(u);
    u.x += c.este;
    TPuntoCoord p;
    p.Asigna_UTM(u);
    ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(p), true));
    const double movido = Coord_Centro().Distancia(centro, 1);
    EXPECT_EQ(movido > 1.0, c.desplaza) << movido;
    const TPointIG m = dc.Pixel_De(p);
    if (c.pixel_esperado >= 0) EXPECT_NEAR(m.x, c.pixel_esperado, 1);
    EXPECT_NEAR(m.y, 150, 1);
  }

  // Mode 2 without rotation: the point 120 pixels ahead (0.8 of half the
  // height) comes to the centre, so the mobile heading east stands left of it.
  config_visor->ModoDesplaza_MovingMap.Set_Valor(2);
  const int i = Movil();
  for (int k = 1; k <= 4; ++k) ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(1000 + 20 * k, 0)), true));
  const TPointIG m = dc.Pixel_De(En_Metros(1080, 0));
  EXPECT_NEAR(m.x, 200 - 120, 2);
  EXPECT_NEAR(m.y, 150, 2);
}

// Rotation with the course turns the view past the chart set's 0.6 rad
// threshold, and forces a mode that follows.
TEST_F(MovingMap, RotationFollowsTheCourse) {
  Con_Referencia();
  // A picture in memory: the chart set turns only past 0.6 rad.
  TMapa* referencia = visor.Charts.Mapa_Actual();
  auto* imagen = new TDibIG;
  ASSERT_TRUE(imagen->Crea(16, -16, 24));
  referencia->Imagen = imagen;
  config_visor->GiraMapa_MovingMap.Set_Valor(true);
  config_visor->ModoDesplaza_MovingMap.Set_Valor(0);
  const int i = Movil();
  for (int k = 1; k <= 3; ++k) ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(30 * k, 0)), true));
  TDatosMovilMovingMap& movil = visor.Flota.Movil(i);
  EXPECT_NEAR(dc.Rotacion_Usuario, movil.Rumbo, 0.02);
  EXPECT_NEAR(dc.Rotacion_Usuario, M_PI / 2, 0.05);
  // The chart set prepared every map's rotation for the turn (for a view
  // turned by its argument, the course's negative).
  EXPECT_NEAR(std::fabs(referencia->Angulo_Giro_Vista), std::fabs(referencia->Angulo_Vista(dc)), 1e-6);
  EXPECT_GT(std::fabs(referencia->Angulo_Giro_Vista), 1.0);
  const TPointIG m = dc.Pixel_De(En_Metros(90, 0));
  EXPECT_NEAR(m.x, 200, 1);  // mode 0 became 3
  EXPECT_NEAR(m.y, 150, 1);
  // A turn under the threshold leaves the view as it is.
  const double antes = dc.Rotacion_Usuario;
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(120, 10)), true));
  EXPECT_EQ(dc.Rotacion_Usuario, antes);
  // Off again: back to north up.
  config_visor->GiraMapa_MovingMap.Set_Valor(false);
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(150, 10)), true));
  EXPECT_EQ(dc.Rotacion_Usuario, 0.0);
}

// Without any picture in memory the chart set lets the view follow every
// turn above 0.001 rad.
TEST_F(MovingMap, WithoutPicturesEveryTurnRotates) {
  Con_Referencia();
  config_visor->GiraMapa_MovingMap.Set_Valor(true);
  const int i = Movil();
  for (int k = 1; k <= 3; ++k) ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(30 * k, 0)), true));
  TDatosMovilMovingMap& movil = visor.Flota.Movil(i);
  const double antes = dc.Rotacion_Usuario;
  EXPECT_NEAR(antes, movil.Rumbo, 1e-4);
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(120, 10)), true));
  EXPECT_GT(std::fabs(dc.Rotacion_Usuario - antes), 0.001);
  EXPECT_NEAR(dc.Rotacion_Usuario, movil.Rumbo, 1e-4);
}

// Each followed fix lets the current mobile look at the terrain ahead, once
// the profile graph has switched the look-ahead on.
TEST_F(MovingMap, FollowedFixesRebuildTheTerrainLookAhead) {
  Con_Referencia();
  config->TipoPrograma.Set_Valor(0);
  const int i = Movil();
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(0, 0)), true));
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(30, 0)), true));
  TDatosMovilMovingMap& movil = visor.Flota.Movil(i);
  EXPECT_EQ(movil.Colision.Ruta_Perfil, nullptr);
  movil.Colision.Activo = true;
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(60, 0)), true));
  EXPECT_NE(movil.Colision.Ruta_Perfil, nullptr);
}

// A fix of a mobile that is not the current one only draws it; the fleet's
// fixed view does the same for the current one.
TEST_F(MovingMap, OtherMobilesAreDrawnWithoutMovingTheView) {
  Con_Referencia();
  config_visor->ModoDesplaza_MovingMap.Set_Valor(3);
  const int propio = Movil();
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(propio, Dato(En_Metros(100, 0)), true));
  const int otro = Movil("BOAT-7");
  ASSERT_NE(otro, propio);
  visor.Flota.Selecciona_Indice(propio);
  const TPuntoCoord centro = Coord_Centro();
  EXPECT_TRUE(visor.Nuevo_Punto_Moving_Map(otro, Dato(En_Metros(1500, 800), "BOAT-7"), true));
  EXPECT_LT(Coord_Centro().Distancia(centro, 1), 0.01);
  // Drawn: the arm of its mark left of its place, red as its last point is
  // more than 600 s old (the fixes of this test are an hour old); the white
  // core on it.
  const TPointIG p = dc.Pixel_De(En_Metros(1500, 800));
  EXPECT_EQ(dc.Pixel(p.x - 22, p.y + 2), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(p.x - 12, p.y), TColorIG::Blanco());
  visor.Flota.Vista_Fija = true;
  EXPECT_TRUE(visor.Repaint_Nuevo_Punto_Moving_Map(propio, true, true));
  EXPECT_LT(Coord_Centro().Distancia(centro, 1), 0.01);
}

// Kind 1 names the port and its text, stops the port's mobiles and sounds the
// GPS error; kind 4 follows the mobile with new data.
TEST_F(MovingMap, LiveDataMessage) {
  Con_Referencia();
  struct Caso {
    int puerto;
    const char* texto;
    const char* caja;  // null: no box
  } casos[] = {
      {2, "COM3: no data", "GPS #3 COM3: no data"},
      {1, "", "GPS #2 "},
      {0, "Port closed", "Port closed"},
      {0, "", nullptr},
      {12, "lost", "GPS #13 "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.puerto);
    dialogos_->cajas.clear();
    const int i = Movil();
    visor.Flota.Movil(i).Conectado = true;
    EXPECT_EQ(visor.MsgTiempoReal(1, c.puerto, c.texto), 0);
    if (c.caja) {
      ASSERT_EQ(dialogos_->cajas.size(), 1u);
      EXPECT_EQ(dialogos_->cajas[0], c.caja);
    } else {
      EXPECT_TRUE(dialogos_->cajas.empty());
    }
    EXPECT_EQ(visor.Flota.Movil(i).Esta_Conectado(), c.puerto != 0);
  }

  config_visor->ModoDesplaza_MovingMap.Set_Valor(3);
  const int i = Movil();
  ASSERT_TRUE(visor.Flota.Movil(i).Anyade(Dato(En_Metros(700, 300)), false));
  EXPECT_EQ(visor.MsgTiempoReal(4, 0, nullptr), 1);
  EXPECT_EQ(dc.Pixel_De(En_Metros(700, 300)).x, 200);
  EXPECT_EQ(visor.MsgTiempoReal(7, 0, nullptr), 0);
}

// NMEA sentences as text: the own mobile of port 0 appears and the view
// follows it; a sentence without a fix only updates its record.
TEST_F(MovingMap, NmeaTextInput) {
  Con_Referencia();
  config_visor->ModoDesplaza_MovingMap.Set_Valor(3);
  auto gga = [](const TPuntoCoord& c, int segundo, int calidad) {
    TPuntoCoord g = c;
    const double lat = g.Latitud, lon = g.Longitud;
    char cuerpo[160];
    std::snprintf(cuerpo, sizeof cuerpo, "GPGGA,1200%02d.00,%02d%07.4f,N,%03d%07.4f,E,%d,08,0.9,420.0,M,50.0,M,,",
                  segundo, int(lat), (lat - int(lat)) * 60, int(lon), (lon - int(lon)) * 60, calidad);
    int x = 0;
    for (const char* p = cuerpo; *p; ++p) x ^= uint8_t(*p);
    char linea[200];
    std::snprintf(linea, sizeof linea, "$%s*%02X", cuerpo, x);
    return std::string(linea);
  };
  visor.Entrada_NMEA("no sentence at all");
  EXPECT_EQ(visor.Flota.Num_Moviles(), 0);
  visor.Entrada_NMEA(gga(En_Metros(500, 0), 1, 0).c_str());
  ASSERT_EQ(visor.Flota.Num_Moviles(), 1);
  EXPECT_FALSE(visor.Flota.Movil(0).Tiene_Posicion());
  EXPECT_STREQ(visor.Flota.Ultimo_Dato().Textos[TEXTO_DISPOSITIVO].Texto(), "NMEA");
  for (int s = 2; s <= 4; ++s) visor.Entrada_NMEA(gga(En_Metros(500 + 10 * s, -200), s, 1).c_str());
  ASSERT_EQ(visor.Flota.Num_Moviles(), 1);
  EXPECT_TRUE(visor.Flota.Movil(0).Tiene_Posicion());
  TPuntoCoord c;
  visor.Flota.Movil(0).Posicion_Actual(c, false, nullptr);
  EXPECT_LT(c.Distancia(En_Metros(540, -200), 1), 30.0);
  const TPointIG m = dc.Pixel_De(c);
  EXPECT_NEAR(m.x, 200, 1);
  EXPECT_NEAR(m.y, 150, 1);
  EXPECT_STREQ(visor.NMEA_Previo.Texto(), gga(En_Metros(540, -200), 4, 1).c_str());
}

// The throttle waits twice the last paint plus 0.2 s, or plus 1 s once that
// reaches 2 s.
TEST_F(MovingMap, RepaintThrottle) {
  struct Caso {
    double pintado, hace;
    bool puede;
  } casos[] = {
      {0.5, 1.15, false}, {0.5, 1.25, true}, {1.0, 2.95, false}, {1.0, 3.05, true},
      {0.0, 0.15, false}, {0.0, 0.25, true}, {0.9, 1.95, false}, {0.9, 2.05, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.pintado << " " << c.hace);
    visor.Tiempo_Pintado = c.pintado;
    visor.Hora_Fin_Pintado.Pon_Ahora();
    visor.Hora_Fin_Pintado.Suma(TDifTemps(-c.hace));
    EXPECT_EQ(visor.Puede_Repintar(), c.puede);
  }
}

// Reaching a waypoint plays the alarm file once, however many fixes stay
// inside its radius.
TEST_F(MovingMap, WaypointAlarmOnce) {
  Con_Referencia();
  config->Nombre_Fitx_Alarma.Set_Valor(dir_.File("alarma.wav").c_str());
  TBalizas& lista = visor.Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Coord = En_Metros(1000, 0);
  b->Radio = 100;
  lista.Inserta_Baliza(b, -1, false);
  const int i = Movil();
  for (double x : {700.0, 950.0, 980.0, 1010.0}) ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(x, 0)), true));
  EXPECT_EQ(visor.Ultima_Baliza_Alcanzada, b);
  auto sonados = [&] { return audio_.Count("wav " + dir_.File("alarma.wav")) + audio_.Count("missing " + dir_.File("alarma.wav")); };
  ASSERT_TRUE(Thread_Pitidos().Espera_Silencio(std::chrono::seconds(60)));
  EXPECT_EQ(sonados(), 1u);
}

// Maps from the map index: none for the place changes nothing; a finer map
// is not taken while the current real map covers the place; 331 closes the
// other maps first, 330 does not; after a change with selection 1 the zoom
// comes into 50 %-200 % of the new map.
TEST_F(MovingMap, MapsFromTheIndex) {
  visor.Indice_Mapas = std::make_unique<TIndiceMapas>();
  visor.Indice_Mapas->Fichero_Indice.Asigna(dir_.File("indexmap.dat").c_str());
  auto entrada = [&](const char* nombre, double x0, double lado, int pixels) {
    auto* e = new TChartIndex(nullptr);
    ASSERT_TRUE(e->Calibra_Rectangulo(TRectCoord(En_Metros(x0 - lado, -lado), En_Metros(x0 + lado, lado)), pixels,
                                      pixels, dc.Get_Proyeccion()));
    e->Fichero.Asigna(dir_.File(nombre).c_str());
    e->Prepara_Busquedas();
    visor.Indice_Mapas->Inserta_Mapa(e);
    visor.lados[dir_.File(nombre)] = {x0, lado, pixels};
  };
  entrada("grueso.map", 0, 20000, 400);   // 100 m a pixel
  entrada("fino.map", 0, 1000, 400);      // 5 m a pixel
  entrada("lejos.map", 90000, 2000, 400);

  EXPECT_FALSE(visor.Cambia_Mapa_Indice(En_Metros(50000, 0), 2, 0, nullptr, 1));
  EXPECT_TRUE(visor.abiertos.empty());

  // The coarse map is open and covers the place: the finer one is not taken.
  ASSERT_NE(visor.Abre_Mapa(dir_.File("grueso.map").c_str(), 2, false, nullptr), nullptr);
  visor.abiertos.clear();
  EXPECT_FALSE(visor.Cambia_Mapa_Indice(En_Metros(100, 0), 2, 0, nullptr, 1));
  EXPECT_TRUE(visor.abiertos.empty());
  // Outside it, the index's map for the place opens.
  DString nombre;
  EXPECT_TRUE(visor.Cambia_Mapa_Indice(En_Metros(90500, 0), 2, 0, &nombre, 1));
  EXPECT_EQ(std::string(nombre.Texto()), dir_.File("lejos.map"));
  EXPECT_EQ(visor.Charts.Num_Mapas(), 2);

  // 330 keeps the open maps, 331 closes them first.
  dc.Zoom_Escala_Centro(En_Metros(0, 0), 0.01);
  visor.Charts.Vacia();
  ASSERT_NE(visor.Abre_Mapa(dir_.File("lejos.map").c_str(), 2, false, nullptr), nullptr);
  ASSERT_TRUE(visor.Ejecuta_Comando(330, 0, nullptr));
  EXPECT_EQ(visor.Charts.Num_Mapas(), 2);
  visor.Charts.Vacia();
  ASSERT_NE(visor.Abre_Mapa(dir_.File("lejos.map").c_str(), 2, false, nullptr), nullptr);
  ASSERT_TRUE(visor.Ejecuta_Comando(331, 0, nullptr));
  EXPECT_EQ(visor.Charts.Num_Mapas(), 1);
  EXPECT_STREQ(visor.Charts.Primer_Mapa()->Fichero.Texto(), dir_.File("grueso.map").c_str());

  // A file the index names but that cannot be opened leaves the index.
  entrada("roto.map", 200000, 2000, 400);
  visor.lados.erase(dir_.File("roto.map"));
  const int antes = visor.Indice_Mapas->Num_Mapas();
  EXPECT_FALSE(visor.Cambia_Mapa_Indice(En_Metros(200000, 0), 2, 0, nullptr, 1));
  EXPECT_EQ(visor.Indice_Mapas->Num_Mapas(), antes - 1);

  // The automatic change of the moving map brings the zoom into range.
  config_visor->CambioMapa_MovingMap.Set_Valor(1);
  config_visor->ModoDesplaza_MovingMap.Set_Valor(3);
  struct Caso {
    double zoom, ratio;
  } casos[] = {{3.0, 2.0}, {0.3, 0.5}, {1.0, 1.0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.zoom);
    visor.Charts.Vacia();
    ASSERT_NE(visor.Abre_Mapa(dir_.File("lejos.map").c_str(), 2, false, nullptr), nullptr);
    // The view at that zoom of the fine map (0.2 pixel a metre).
    dc.Zoom_Escala_Centro(En_Metros(90000, 0), 0.2 * c.zoom);
    const int i = Movil();
    visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(300, 0)), true);
    ASSERT_STREQ(visor.Charts.Primer_Mapa()->Fichero.Texto(), dir_.File("fino.map").c_str());
    EXPECT_NEAR(dc.Escala() / visor.Charts.Resolucion_Actual(), c.ratio, 0.01);
    EXPECT_EQ(dc.Rotacion_Usuario, 0.0);
  }

  // Chosen files naming one index map twice: the second is marked.
  Vector<TStringNomFitx> elegidos(4, 4);
  elegidos.Inserta(TStringNomFitx(dir_.File("fino.map").c_str()));
  elegidos.Inserta(TStringNomFitx("/otra/carpeta/fino.map"));
  elegidos.Inserta(TStringNomFitx(dir_.File("lejos.map").c_str()));
  visor.Marca_Duplicados_Indice(elegidos);
  EXPECT_EQ(elegidos.Elem(0).Texto()[0], '/');
  EXPECT_EQ(elegidos.Elem(1).Texto()[0], '*');
  EXPECT_EQ(elegidos.Elem(2).Texto()[0], '/');
}

// The mobiles' commands: follow (moving the view only for another mobile
// or with the fixed view), mark the GPS position, go to a mobile, a message
// that cannot be sent, a route to follow.
TEST_F(MovingMap, MobileCommands) {
  Con_Referencia();
  const int propio = Movil();
  ASSERT_TRUE(visor.Flota.Movil(propio).Anyade(Dato(En_Metros(0, 0)), false));
  const int otro = Movil("TAXI-3");
  ASSERT_TRUE(visor.Flota.Movil(otro).Anyade(Dato(En_Metros(2000, 500), "TAXI-3"), false));
  TDatosMovilMovingMap& taxi = visor.Flota.Movil(otro);
  visor.Flota.Selecciona_Indice(propio);

  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(280, &taxi, 0, nullptr));
  EXPECT_EQ(visor.Flota.Movil_Actual(), &taxi);
  EXPECT_EQ(visor.Activo(), &taxi);
  EXPECT_NEAR(dc.Pixel_De(En_Metros(2000, 500)).x, 200, 1);
  // Already current: the view stays, unless the fleet's view is fixed.
  dc.Zoom_Escala_Centro(En_Metros(0, 0), 0.1);
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(280, &taxi, 0, nullptr));
  EXPECT_NEAR(dc.Pixel_De(En_Metros(0, 0)).x, 200, 1);
  visor.Flota.Vista_Fija = true;
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(280, &taxi, 0, nullptr));
  EXPECT_NEAR(dc.Pixel_De(En_Metros(2000, 500)).x, 200, 1);

  // 205 marks the current mobile's position, 215 with the command's text.
  ASSERT_TRUE(visor.Ejecuta_Comando(215, 0, "Taxi rank"));
  TBalizas& lista = visor.Balizas_Activas();
  ASSERT_EQ(lista.Num_Balizas(), 1);
  EXPECT_STREQ(lista.Elem(0).Nombre_Baliza.Texto(), "Taxi rank");
  EXPECT_LT(lista.Elem(0).Coord.Distancia(En_Metros(2000, 500), 1), 0.5);

  // 286: the own mobile goes straight to the taxi.
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(286, &taxi, 0, nullptr));
  TDatosMovilMovingMap& yo = visor.Flota.Movil(propio);
  ASSERT_NE(yo.Destino, nullptr);
  EXPECT_EQ(yo.Destino, taxi.Seguidor.get());
  EXPECT_LT(yo.Destino->Coord.Distancia(En_Metros(2000, 500), 1), 0.5);

  // 285 asks for the text; nothing carries it, and the user is told so.
  dialogos_->respuesta = "Pick up at 5";
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(285, &taxi, 0, nullptr));
  ASSERT_EQ(dialogos_->preguntas.size(), 1u);
  EXPECT_EQ(dialogos_->preguntas[0], "Enter the message to send to ");
  ASSERT_EQ(dialogos_->cajas.size(), 1u);
  EXPECT_NE(dialogos_->cajas[0].find("could not be sent"), std::string::npos);
  EXPECT_STREQ(visor.Ultimo_Mensaje_Movil.Texto(), "|Pick up at 5");
  dialogos_->respuesta.clear();
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(285, &taxi, 0, nullptr));
  EXPECT_EQ(dialogos_->cajas.size(), 1u);  // cancelled: no box
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(285, &yo, 0, nullptr));
  EXPECT_EQ(dialogos_->preguntas.size(), 2u);  // the own mobile has no address

  // 205 without a connected mobile does nothing.
  visor.Flota.Para_Tiempo_Real(-1, &dc);
  ASSERT_TRUE(visor.Ejecuta_Comando(205, 0, nullptr));
  EXPECT_EQ(lista.Num_Balizas(), 1);
}

// "Go to this waypoint" (453) from a waypoint's menu: the current mobile's
// target becomes that waypoint, whether it sits in a list or in a route;
// a waypoint the document does not hold, or no mobile, changes nothing.
TEST_F(MovingMap, GoToThisWaypointMakesItTheMobilesTarget) {
  Con_Referencia();
  config->OffRoadOnRoadMode.Set_Valor(0);
  TBalizas& lista = visor.Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Coord = En_Metros(3000, 0);
  b->Nombre_Baliza = "Bridge";
  lista.Inserta_Baliza(b, -1, false);
  // No mobile yet: nothing to send.
  visor.Ejecuta_Comando_Elemento(453, b, 1, nullptr);
  EXPECT_EQ(visor.Flota.Movil_Actual(), nullptr);

  const int i = Movil();
  TDatosMovilMovingMap& movil = visor.Flota.Movil(i);
  ASSERT_TRUE(movil.Anyade(Dato(En_Metros(0, 0)), false));
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(453, b, 1, nullptr));
  EXPECT_EQ(movil.Destino, b);

  auto* ruta = new TRuta(nullptr);
  auto* en_ruta = new TBaliza(ruta);
  en_ruta->Coord = En_Metros(-2000, 500);
  en_ruta->Nombre_Baliza = "Pass";
  ruta->Inserta_Baliza(en_ruta, -1, false);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(453, en_ruta, 1, nullptr));
  EXPECT_EQ(movil.Destino, en_ruta);

  TBaliza suelta(nullptr);
  suelta.Coord = En_Metros(50, 50);
  visor.Ejecuta_Comando_Elemento(453, &suelta, 1, nullptr);
  EXPECT_EQ(movil.Destino, en_ruta) << "a waypoint outside the document is not a target";
  EXPECT_TRUE(dialogos_->cajas.empty());
}

// Navigation of the current mobile: on-road mode without a vector map goes
// straight to the waypoint with no message; the on-road route is asked
// again only more than 4 s after its last calculation, with the course
// -1 for a mobile below 1 m/s; targets, home and the route options.
TEST_F(MovingMap, OffRoadNavigation) {
  Con_Referencia();
  const int i = Movil();
  TDatosMovilMovingMap& movil = visor.Flota.Movil(i);
  ASSERT_TRUE(movil.Anyade(Dato(En_Metros(0, 0)), false));
  config->OffRoadOnRoadMode.Set_Valor(1);
  TBalizas& lista = visor.Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Coord = En_Metros(3000, 0);
  b->Nombre_Baliza = "Bridge";
  lista.Inserta_Baliza(b, -1, false);
  visor.Navegar_A(b);
  EXPECT_EQ(movil.Destino, b);
  EXPECT_TRUE(dialogos_->cajas.empty());

  // The recalculation of an on-road route.
  TRuta ruta(nullptr);
  movil.Ruta = &ruta;
  movil.Navegando = true;
  movil.Contador_Objetivos = 1;
  struct Caso {
    double hace, velocidad;
    bool pide;
    double rumbo;
  } casos[] = {{3.0, 0.5, false, 0}, {4.5, 0.5, true, -1.0}, {4.5, 2.0, true, 90.0}, {3.9, 2.0, false, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.hace);
    visor.rumbos.clear();
    movil.Hora_Calculo_Ruta.Pon_Ahora();
    movil.Hora_Calculo_Ruta.Suma(TDifTemps(-c.hace));
    movil.Velocidad = c.velocidad;
    movil.Rumbo = M_PI / 2;
    visor.Actualiza_Ruta_Movil(&movil);
    ASSERT_EQ(visor.rumbos.size(), c.pide ? 1u : 0u);
    if (c.pide) EXPECT_NEAR(visor.rumbos[0], c.rumbo, 1e-9);
  }
  movil.Navegando = false;
  visor.rumbos.clear();
  visor.Actualiza_Ruta_Movil(&movil);
  EXPECT_TRUE(visor.rumbos.empty());
  movil.Ruta = nullptr;

  // 235 stops; 277 with neither route nor target does nothing.
  ASSERT_TRUE(visor.Ejecuta_Comando(235, 0, nullptr));
  EXPECT_EQ(movil.Destino, nullptr);
  ASSERT_TRUE(visor.Ejecuta_Comando(277, 0, nullptr));
  EXPECT_EQ(visor.Flota.Home(), nullptr);
  // 263 outside the flight edition: "Home.wpt" at the position; 271 goes there.
  config->TipoPrograma.Set_Valor(1);
  const std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(dir_.Path());
  ASSERT_TRUE(visor.Ejecuta_Comando(263, 0, nullptr));
  ASSERT_NE(visor.Flota.Home(), nullptr);
  EXPECT_STREQ(visor.Flota.Home()->Nombre_Baliza.Texto(), "Home");
  ASSERT_TRUE(visor.Ejecuta_Comando(271, 0, nullptr));
  EXPECT_EQ(movil.Destino, visor.Flota.Home());
  plat::Set_Program_Folder(anterior);

  // 224 on a mobile whose progress is -1 leaves it there.
  TRuta vuelta(nullptr);
  for (double x : {0.0, 1000.0, 2000.0}) {
    auto* w = new TBaliza(&vuelta);
    w->Coord = En_Metros(x, 100);
    vuelta.Inserta_Baliza(w, -1, false);
  }
  movil.Borra_Navegacion();
  movil.Pon_Ruta(&vuelta, 0);
  ASSERT_TRUE(visor.Ejecuta_Comando(224, 0, nullptr));
  EXPECT_EQ(movil.Posicion_Ruta, -1.0);
  // 225 steps on and takes the next waypoint as the target.
  ASSERT_TRUE(visor.Ejecuta_Comando(225, 0, nullptr));
  EXPECT_EQ(movil.Posicion_Ruta, 0.0);
  EXPECT_EQ(movil.Destino, &vuelta.Elem(1));
  movil.Borra_Navegacion();

  // 276 toggles the road mode; 270 the automatic zoom; the route options.
  ASSERT_TRUE(visor.Ejecuta_Comando(276, 0, nullptr));
  EXPECT_EQ(config->OffRoadOnRoadMode.Valor(), 0);
  ASSERT_TRUE(visor.Ejecuta_Comando(270, 0, nullptr));
  EXPECT_EQ(config_visor->Autozoom_MovingMap.Valor(), 1);
  struct Opcion {
    int id, despues;
  } opciones[] = {{2503, 14}, {2504, 13}, {2505, 31}, {2506, 7}};
  for (const Opcion& o : opciones) {
    SCOPED_TRACE(o.id);
    config_visor->Params_Shortest_Route.Set_Valor(15);
    ASSERT_TRUE(visor.Ejecuta_Comando(o.id, 0, nullptr));
    EXPECT_EQ(config_visor->Params_Shortest_Route.Valor(), o.despues);
  }
  ASSERT_TRUE(visor.Ejecuta_Comando(2501, 0, nullptr));
  EXPECT_EQ(config_visor->Algorithm_Shortest_Route.Valor(), 0);
}

// On-road navigation: the route "NavigationRoute.rte" along the grid joins
// the document and is followed; a second navigation fills the same route
// again; a destination the network cannot reach shows the routing's reason
// and the mobile goes straight there.
TEST_F(MovingMap, OnRoadNavigation) {
  Con_Referencia();
  const TPuntoCoord esquina = En_Metros(0, 0);
  rejilla_test::Carga_Rejilla(visor, esquina);
  ASSERT_TRUE(visor.Hay_Mapa_Ruta());
  const int i = Movil();
  TDatosMovilMovingMap& movil = visor.Flota.Movil(i);
  ASSERT_TRUE(movil.Anyade(Dato(TPuntoCoord(esquina.Longitud, esquina.Latitud + 0.0001)), false));
  config->OffRoadOnRoadMode.Set_Valor(1);
  TBalizas& lista = visor.Balizas_Activas();
  auto* b = new TBaliza(&lista);
  b->Coord = TPuntoCoord(esquina.Longitud + 0.008, esquina.Latitud + 0.0079);
  b->Nombre_Baliza = "Corner";
  lista.Inserta_Baliza(b, -1, false);
  const int rutas_antes = visor.Rutas.Num_Elems();
  visor.Navegar_A(b);
  EXPECT_TRUE(dialogos_->cajas.empty()) << dialogos_->cajas[0];
  ASSERT_EQ(visor.Rutas.Num_Elems(), rutas_antes + 1);
  TRuta* ruta = movil.Ruta;
  ASSERT_NE(ruta, nullptr);
  EXPECT_TRUE(visor.Contiene_Elemento(ruta));
  EXPECT_STREQ(ruta->Fichero.Cadena.Texto(), "NavigationRoute.rte");
  EXPECT_FALSE(ruta->Esta_Modificado());
  EXPECT_EQ(ruta->Tipo_Ruta, 5);
  EXPECT_TRUE(movil.Navegando);
  EXPECT_GT(movil.Contador_Objetivos, 0);
  ASSERT_GE(ruta->Num_Balizas(), 2);
  // Every point of the route lies on a road of the grid.
  int puntos = 0;
  auto En_Carretera = [&](const TPuntoCoord& c) {
    ++puntos;
    return rejilla_test::En_Carretera(esquina, c);
  };
  for (int k = ruta->Primer_Indice(); k < ruta->Primer_Indice() + ruta->Num_Balizas(); ++k) {
    const TBaliza& w = ruta->Baliza(k);
    EXPECT_TRUE(En_Carretera(w.Coord)) << k;
    if (w.Tramo)
      for (int j = 0; j < w.Tramo->Num_Puntos(); ++j) EXPECT_TRUE(En_Carretera(w.Tramo->Punto(j))) << k << " " << j;
  }
  EXPECT_GT(puntos, 4);
  EXPECT_STREQ(ruta->Baliza(ruta->Primer_Indice()).Nombre_Baliza.Texto(), "Start");
  const TBaliza& fin = ruta->Baliza(ruta->Primer_Indice() + ruta->Num_Balizas() - 1);
  EXPECT_STREQ(fin.Nombre_Baliza.Texto(), "End");
  EXPECT_NEAR(fin.Coord.Longitud, b->Coord.Longitud, 1e-5);
  EXPECT_NEAR(fin.Coord.Latitud, esquina.Latitud + 0.008, 1e-5) << "the end of the road 11 m away";
  ASSERT_NE(ruta->Datos_OnRoad, nullptr);
  ASSERT_NE(visor.Flota.Ultimo_Historico(), nullptr);
  EXPECT_STREQ(visor.Flota.Ultimo_Historico()->Nombre_Baliza.Texto(), "Corner");

  // Again: the same route is filled, nothing joins the document.
  visor.Navegar_A(b);
  EXPECT_EQ(movil.Ruta, ruta);
  EXPECT_EQ(visor.Rutas.Num_Elems(), rutas_antes + 1);
  EXPECT_TRUE(dialogos_->cajas.empty());

  // Beyond the 30 km the network reaches: the reason, then straight there.
  auto* lejos = new TBaliza(&lista);
  lejos->Coord = En_Metros(0, 40000);
  lejos->Nombre_Baliza = "Far";
  lista.Inserta_Baliza(lejos, -1, false);
  visor.Navegar_A(lejos);
  ASSERT_EQ(dialogos_->cajas.size(), 1u);
  EXPECT_NE(dialogos_->cajas[0].find("Not found any reference at dest.!"), std::string::npos) << dialogos_->cajas[0];
  EXPECT_EQ(movil.Destino, lejos);
  EXPECT_EQ(movil.Ruta, nullptr);
  EXPECT_EQ(visor.Rutas.Num_Elems(), rutas_antes + 1) << "the reused route stays in the document";

  // Off road the grid is not used.
  config->OffRoadOnRoadMode.Set_Valor(0);
  dialogos_->cajas.clear();
  visor.Navegar_A(b);
  EXPECT_EQ(movil.Destino, b);
  EXPECT_EQ(movil.Ruta, nullptr);
  EXPECT_TRUE(dialogos_->cajas.empty());
}

// The moving map's context menu: the new-element submenu leaves out 450 for
// a waypoint and offers 868 for it always; with only the element's entries
// (b) the fixed items are gone.
TEST_F(MovingMap, ContextMenuOfMobilesAndWaypoints) {
  Con_Referencia();
  config->Use_Context_Menus.Set_Valor(true);
  TBaliza baliza(nullptr);
  TVolGPS track(nullptr);
  struct Caso {
    TElementoGPS* elem;
    bool a;
    std::vector<int> submenu;
  } casos[] = {
      {&baliza, false, {868, 2214}},
      {&baliza, true, {868}},
      {&track, true, {450}},
      {&track, false, {450, 868, 2214}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << int(c.elem->Tipo) << " " << c.a);
    TVectorComandas comandas;
    visor.Menu_Moviles_Comun(comandas, c.a, false, c.elem);
    ASSERT_GT(comandas.Num_Elems(), 0);
    ASSERT_NE(comandas.Elem(0).Submenu, nullptr);
    std::vector<int> ids;
    for (int i = 0; i < comandas.Elem(0).Submenu->Num_Elems(); ++i) ids.push_back(comandas.Elem(0).Submenu->Elem(i).Id);
    EXPECT_EQ(ids, c.submenu);
    bool con_651 = false;
    for (int i = 0; i < comandas.Num_Elems(); ++i) con_651 |= comandas.Elem(i).Id == 651;
    EXPECT_EQ(con_651, c.a);
    TVectorComandas propias;
    visor.Menu_Moviles_Comun(propias, c.a, true, c.elem);
    for (int i = 0; i < propias.Num_Elems(); ++i) {
      EXPECT_NE(propias.Elem(i).Id, 805);
      EXPECT_NE(propias.Elem(i).Id, 351);
    }
  }
}

// The automatic zoom makes one pixel cover a quarter of the recent speed in
// metres, at least one metre; with four points or fewer the speed is 0.
TEST_F(MovingMap, AutomaticZoomFromTheRecentSpeed) {
  Con_Referencia();
  config_visor->Autozoom_MovingMap.Set_Valor(1);
  config_visor->ModoDesplaza_MovingMap.Set_Valor(3);
  const int i = Movil();
  // 400 m every 20 s: 20 m/s.
  for (int k = 1; k <= 4; ++k) ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(400.0 * k, 0)), true));
  EXPECT_NEAR(dc.Escala(), 1.0, 1e-6);
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(2000, 0)), true));
  EXPECT_NEAR(visor.Flota.Movil(i).Velocidad_Reciente(), 20.0, 0.05);
  EXPECT_NEAR(dc.Escala(), 1.0 / 5.0, 1e-3);
  EXPECT_NEAR(dc.Pixel_De(En_Metros(2000, 0)).x, 200, 1);
  config_visor->Autozoom_MovingMap.Set_Valor(0);
  ASSERT_TRUE(visor.Nuevo_Punto_Moving_Map(i, Dato(En_Metros(2010, 0)), true));
  EXPECT_NEAR(dc.Escala(), 1.0 / 5.0, 1e-3);
}

}  // namespace
