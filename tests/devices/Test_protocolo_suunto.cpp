// The Suunto X9 protocol against the stand-in instrument library built in
// the tree (tests/devices/lib): loading and binding, the connection and
// search, tracks with the instrument's time zone, routes and waypoints.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Evento_gps.h"
#include "Protocolo_suunto.h"
#include "Punt_grados.h"
#include "Puerto_com.h"
#include "Ruta.h"
#include "Temps.h"
#include "Test_util.h"
#include "Vol_gps.h"
#include "X9_prueba.h"

namespace {

// Keeps each notification as a {message, w, l} triple in order of arrival. Nothing clears the list
// between calls, so within one test front() is the very first notification of the first download.
class EventosX9 : public TEventoGPS {
 public:
  std::vector<std::vector<int>> recibidos;
  void Notifica(int m, int w, int l) override { recibidos.push_back({m, w, l}); }
};

// Builds a point in the instrument's raw units, on 14 July 2026 with zero seconds. Positions are
// degrees times ten million (465000000 is 46.5), speed is in hundredths of m/s (1250 is 12.5) and
// heading in tenths of a degree (900 is 90).
x9prueba::TPuntoTrack Punto(int hora, int minuto, int32_t lat, int32_t lon, int32_t alt, int32_t vel,
                            uint16_t rumbo) {
  return {{2026, 7, 14, hora, minuto, 0}, lat, lon, alt, vel, rumbo};
}

// Each test scripts the instrument through x9_ and then drives the protocol s_, which reaches the
// same data through the library. The configuration and the library name are global, so they are
// set before each test and put back after it.
class SuuntoX9 : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    // The global pointer is saved because cfg_ dies with the fixture; TearDown puts it back before
    // that happens.
    antes_ = config;
    config = cfg_.get();
    TProtocolo_Suunto::Nombre_Biblioteca = TEST_X9_LIB;
    // The same handle as the protocol's: the scripted instrument is shared.
    lib_ = dlopen(TEST_X9_LIB, RTLD_NOW);
    ASSERT_NE(lib_, nullptr);
    // The library hands out a pointer to its own instrument, so what a test writes through x9_ is
    // what the protocol's calls will read.
    auto f = reinterpret_cast<TX9_Prueba>(dlsym(lib_, "X9_Prueba"));
    ASSERT_NE(f, nullptr);
    x9_ = f();
    *x9_ = x9prueba::TInstrumento();
    // With -1 no port is chosen and the library searches the ports itself; a value from 0 up
    // selects one port.
    puerto_.Puerto_En_Uso = -1;
  }
  void TearDown() override {
    *x9_ = x9prueba::TInstrumento();
    // x9_ points into the library, so the script is reset before the handle is given back and x9_
    // is not used afterwards.
    dlclose(lib_);
    TProtocolo_Suunto::Nombre_Biblioteca = "libx9.so";
    config = antes_;
  }
  // Connects without a window, events or a cancel flag. A failure comes back as false with the
  // reason in error, unlike the other protocol calls, which throw. The three extra texts are
  // discarded.
  bool Conecta(TProtocolo_Suunto& s, TErrorPr& error, DString& version) {
    DString a, b, c;
    return s.ConectaP(nullptr, &puerto_, version, nullptr, nullptr, 0, a, b, c, false, error);
  }
  // Returns the message of the protocol error thrown by f, or "(no error)", a text the tables
  // below also use as an expected result. It checks on the way that the error is not marked as
  // worth retrying. Exceptions of another type pass through to the test framework.
  static std::string Error_De(const std::function<void()>& f) {
    try {
      f();
    } catch (const TErrorPr& e) {
      EXPECT_FALSE(e.Reintentable);
      return e.Mensaje.Texto();
    }
    return "(no error)";
  }
  void* lib_ = nullptr;
  x9prueba::TInstrumento* x9_ = nullptr;
  TPuertoCom puerto_;
  TProtocolo_Suunto s_;
  EventosX9 ev_;
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
};

// The two names that fail must be tried before the good one: after a successful load the name is
// no longer looked at, and a bad one would go unnoticed.
TEST_F(SuuntoX9, LoadingBindingAndSearching) {
  TErrorPr error;
  DString version;
  // No library: every connection tries to load it again.
  TProtocolo_Suunto::Nombre_Biblioteca = "/nonexistent/libx9.so";
  EXPECT_FALSE(Conecta(s_, error, version));
  EXPECT_STREQ(error.Mensaje.Texto(), "Cannot load x9.dll");
  EXPECT_FALSE(error.Reintentable);
  // A library without the twelve functions.
  TProtocolo_Suunto::Nombre_Biblioteca = TEST_DYNLIB_PATH;
  EXPECT_FALSE(Conecta(s_, error, version));
  EXPECT_STREQ(error.Mensaje.Texto(), " Error in x9.dll");
  TProtocolo_Suunto::Nombre_Biblioteca = TEST_X9_LIB;
  ASSERT_TRUE(Conecta(s_, error, version)) << error.Mensaje.Texto();
  EXPECT_STREQ(version.Texto(), "X9 Lib version: 2.5.13");
  // Once loaded it is kept.
  TProtocolo_Suunto::Nombre_Biblioteca = "/nonexistent/libx9.so";
  EXPECT_TRUE(Conecta(s_, error, version));
  EXPECT_EQ(x9_->llamadas, (std::vector<std::string>{"GetLibVersion x9.dll", "SearchOnPorts",
                                                     "GetLibVersion x9.dll", "SearchOnPorts"}));
  // The access value carries the time.
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // XOR with the same key undoes itself, so this recovers the seconds that were mixed in. The cast
  // to 32 bits first drops the upper half, which may be filled with copies of the sign.
  const int64_t t = int64_t(uint32_t(x9_->ultimo_acceso) ^ x9::CLAVE_ACCESO);
  // The clock is read after the connection, hence a margin of five seconds instead of equality.
  EXPECT_NEAR(double(t), double(uint32_t(int64_t(ahora.Segundos()))), 5);
  // The value must be a 32-bit number extended with its sign: low bits 0xFFFFFFFF have to arrive
  // as -1, not as 4294967295.
  EXPECT_EQ(x9_->ultimo_acceso, int64_t(int32_t(uint32_t(x9_->ultimo_acceso))));
  // A port chosen: the library is given its number from 1.
  puerto_.Puerto_En_Uso = 2;
  x9_->llamadas.clear();
  EXPECT_TRUE(Conecta(s_, error, version));
  EXPECT_EQ(x9_->llamadas.back(), "SearchOnPort 3");
  x9_->encontrado = -1;
  EXPECT_FALSE(Conecta(s_, error, version));
  EXPECT_STREQ(error.Mensaje.Texto(), " GPS not found in the PC serial port");
  // A result other than zero makes the version call fail. Pregunta_Version throws here, where
  // ConectaP would have returned false.
  x9_->resultado_version = 4;
  EXPECT_EQ(Error_De([&] {
              DString a, b, c;
              s_.Pregunta_Version(nullptr, version, &puerto_, nullptr, nullptr, false, a, b, c, 0);
            }),
            " Error in x9.dll");
  EXPECT_EQ(s_.Tiempo_Real_Continuo(), false);
  EXPECT_STREQ(s_.Codigo().Texto(), "XXX");
}

TEST_F(SuuntoX9, TrackListAndDownloadInTheInstrumentsTimeZone) {
  // The duration 3723 is in seconds, 3600 + 120 + 3, which the list shows as 01:02:03. The 3 after
  // the distance agrees with the three points added next.
  x9prueba::TTrackX9 t1{{2026, 7, 14, 11, 30, 0}, 3723, 2100, 850, 15400, 3, {}, false, false};
  // The points cover the edges of the conversions: a heading just under a full turn (3599),
  // southern and western positions, and zero speed and heading.
  t1.puntos = {Punto(12, 0, 465000000, 76000000, 1500, 1250, 900),
               Punto(12, 1, 465010000, 76010000, 1510, 0, 3599),
               Punto(12, 2, -465020000, -76020000, 1520, 3, 0)};
  x9prueba::TTrackX9 t2 = t1;
  t2.falla_cabecera = true;
  x9_->tracks = {t1, t2};
  TVectorTracksDisp lista;
  s_.Lista_Tracks_Disp(&puerto_, lista);
  ASSERT_EQ(lista.Num_Elems(), 1);  // a header that fails is left out
  // Track numbers start at 1, and this is the number later passed to Recibe_Tracks.
  EXPECT_EQ(lista.Elem(0).Numero, 1);
  EXPECT_STREQ(lista.Elem(0).Descripcion.Texto(), "2026-07-14 11:30:00     01:02:03");

  // The shift is what must be added to local time to get UTC, in seconds: minus the zone times
  // 900. Zone 4 gives -3600 and zone -3 gives 2700.
  struct Caso {
    int32_t zona;
    int desfase;
    int hora_utc;
  };
  // Quarter hours: 4 is one hour east, so a local 12:00 is 11:00 UTC; -3 is 45 minutes west.
  for (const Caso& c : {Caso{4, -3600, 11}, Caso{-3, 2700, 12}}) {
    SCOPED_TRACE(c.zona);
    x9_->zona = c.zona;
    VectorP<TVolGPS> tracks(2, 2, true);
    s_.Recibe_Tracks(&ev_, tracks, &puerto_, nullptr, false, 1);
    ASSERT_EQ(tracks.Num_Elems(), 1);
    TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
    EXPECT_TRUE(v.Tiene_Desfase_Horario);
    EXPECT_EQ(v.Desfase_Horario.Seg, c.desfase);
    ASSERT_EQ(v.Num_Puntos(), 3);
    const TPuntVol& p = v.Punto(0);
    TTempsUTC esperada = TTempsUTC::TTempsUTC_Fecha(2026, 7, 14, c.hora_utc, 0, 0);
    // The hour alone does not describe this case: 12:00 local plus 2700 seconds is 12:45 UTC.
    if (c.desfase == 2700) esperada = TTempsUTC::TTempsUTC_Fecha(2026, 7, 14, 12, 45, 0);
    EXPECT_EQ(p.Hora, esperada);
    EXPECT_NEAR(p.Coord.Latitud, 46.5, 1e-9);
    EXPECT_NEAR(p.Coord.Longitud, 7.6, 1e-9);
    EXPECT_FLOAT_EQ(p.Alt_GPS, 1500);
    EXPECT_FLOAT_EQ(p.Velocidad, 12.5f);
    // Headings are stored in radians: 900 tenths are 90 degrees, about 1.5708.
    EXPECT_FLOAT_EQ(p.Rumbo, float(90 * M_PI / 180));
    EXPECT_FLOAT_EQ(v.Punto(1).Rumbo, float(359.9 * M_PI / 180));
    EXPECT_NEAR(v.Punto(2).Coord.Latitud, -46.502, 1e-9);
    // The points only lie between 1500 and 1520 m, so 2100 and 850 can only have come from the
    // track header.
    EXPECT_EQ(v.Alt_Max_Guardada, 2100);
    EXPECT_EQ(v.Alt_Min_Guardada, 850);
    EXPECT_EQ(v.Distancia_Guardada, 15400.0);
    EXPECT_GE(v.Campos_Punto.Busca_Campo(3), 0);
    // The total is announced as -1, before any other notification.
    EXPECT_EQ(ev_.recibidos.front(), (std::vector<int>{MSG_TOTAL_ELEMENTOS, -1, 0}));
  }

  // Under a configured European datum the points are moved into it.
  const int ed50 = test::Indice("European 1950");
  // The configured datum is global, so its index is kept and restored for the tests that follow.
  const int antes = Indice_Datum_Configurado();
  Pon_Indice_Datum_Configurado(ed50);
  VectorP<TVolGPS> tracks(2, 2, true);
  s_.Recibe_Tracks(&ev_, tracks, &puerto_, nullptr, false, 1);
  // The expected position is worked out separately, longitude first, while European 1950 is still
  // the configured datum.
  TPuntoGrados g(7.6, 46.5);
  DString texto;
  ASSERT_TRUE(Transforma_Grados_Datum(g, 0, -1, texto));
  Pon_Indice_Datum_Configurado(antes);
  const TPuntVol& p = tracks.Elem(tracks.Primer_Indice()).Punto(0);
  EXPECT_NEAR(p.Coord.Latitud, g.y, 1e-9);
  EXPECT_NEAR(p.Coord.Longitud, g.x, 1e-9);
  // Guards against a comparison that would also pass with no conversion: at about 111000 m per
  // degree, the latitude must have moved more than 20 m.
  EXPECT_GT(std::fabs(p.Coord.Latitud - 46.5) * 111000, 20);
}

// Starts from one good track and spoils one thing at a time, so each message can be tied to its
// cause.
TEST_F(SuuntoX9, TrackErrors) {
  x9prueba::TTrackX9 t{{2026, 7, 14, 11, 30, 0}, 60, 2100, 850, 15400, 1, {Punto(12, 0, 1, 1, 1, 1, 1)}};
  x9_->tracks = {t};
  auto baja = [&](int n) {
    VectorP<TVolGPS> tracks(2, 2, true);
    s_.Recibe_Tracks(&ev_, tracks, &puerto_, nullptr, false, n);
  };
  // -1, which elsewhere asks for no track in particular, is refused; 5 is beyond the single track
  // on the instrument.
  EXPECT_EQ(Error_De([&] { baja(-1); }), "ERROR!! Only selected Tracks!");
  EXPECT_EQ(Error_De([&] { baja(5); }), "ERROR!!!");
  x9_->falla_ajustes = true;
  EXPECT_EQ(Error_De([&] { baja(1); }), "Error reading X9 Settings");
  x9_->falla_ajustes = false;
  // The points fail: the header's values stay stored.
  x9_->tracks[0].falla_puntos = true;
  // This vector lives outside the lambda so that what was stored before the exception can still be
  // examined.
  VectorP<TVolGPS> tracks(2, 2, true);
  EXPECT_EQ(Error_De([&] { s_.Recibe_Tracks(&ev_, tracks, &puerto_, nullptr, false, 1); }), "Error in GetTeckPoints");
  EXPECT_EQ(tracks.Elem(tracks.Primer_Indice()).Alt_Max_Guardada, 2100);
  // The points are still set to fail, yet the message is the one about an empty track: the
  // header's count is checked before the points are asked for.
  for (int32_t n : {0, -5}) {
    x9_->tracks[0].puntos_cabecera = n;
    EXPECT_EQ(Error_De([&] { baja(1); }), "This track has no points! ERROR!!!");
  }
  TVectorTracksDisp lista;
  // This replaces the count the library reports, although one track is still scripted: a negative
  // count is a failure, zero means there is nothing to list.
  x9_->cuenta_tracks = -1;
  EXPECT_EQ(Error_De([&] { s_.Lista_Tracks_Disp(&puerto_, lista); }), "Error reading track list");
  x9_->cuenta_tracks = 0;
  EXPECT_EQ(Error_De([&] { s_.Lista_Tracks_Disp(&puerto_, lista); }), "Error there are no tracks in this GPS");
}

TEST_F(SuuntoX9, RoutesWaypointsUploadAndDeletion) {
  // "MyPoints" sits between two routes, so skipping it must neither stop the loop nor lose the
  // route after it.
  x9_->rutas = {{"Ruta uno", {{"SALIDA", 465000000, 76000000, 1500}, {"CUMBRE", 465100000, 76100000, 2900}}},
                {"MyPoints", {{"CASA", 414000000, 21700000, 12}, {"A", 1, 2, 3}, {"B", -1, -2, -3}}},
                {"Otra", {{"X", 0, 0, 0}}}};
  VectorP<TRuta> rutas(4, 4, true);
  s_.Recibe_Rutas(&ev_, rutas, &puerto_, nullptr);
  ASSERT_EQ(rutas.Num_Elems(), 2);  // "MyPoints" is the waypoints, never a route
  const TRuta& r = rutas.Elem(rutas.Primer_Indice());
  EXPECT_STREQ(r.Fichero.Texto(), "Ruta uno.rte");
  ASSERT_EQ(r.Num_Balizas(), 2);
  EXPECT_STREQ(r.Baliza(r.Primer_Indice() + 1).Nombre_Baliza.Texto(), "CUMBRE");
  EXPECT_NEAR(r.Baliza(r.Primer_Indice() + 1).Coord.Latitud, 46.51, 1e-9);
  EXPECT_STREQ(rutas.Elem(rutas.Primer_Indice() + 1).Fichero.Texto(), "Otra.rte");

  TBalizas balizas(nullptr);
  s_.Recibe_Balizas(&ev_, balizas, &puerto_, nullptr);
  ASSERT_EQ(balizas.Num_Balizas(), 3);
  EXPECT_STREQ(balizas.Baliza(balizas.Primer_Indice()).Nombre_Baliza.Texto(), "CASA");
  EXPECT_NEAR(balizas.Baliza(balizas.Primer_Indice()).Coord.Longitud, 2.17, 1e-9);
  // Received waypoints must leave the list marked as modified.
  EXPECT_TRUE(balizas.Esta_Modificado());
  // Without "MyPoints" nothing is added.
  x9_->rutas.erase(x9_->rutas.begin() + 1);
  TBalizas ninguna(nullptr);
  s_.Recibe_Balizas(&ev_, ninguna, &puerto_, nullptr);
  EXPECT_EQ(ninguna.Num_Balizas(), 0);

  // Upload: the name without folder and extension, cut to 20; positions truncated toward zero.
  TRuta envio(nullptr);
  envio.Fichero.Asigna("/tmp/rutas/ABCDEFGHIJKLMNOPQRSTUVWX.rte");
  // The values tell truncation from rounding and flooring: -0.00000019 times ten million is -1.9,
  // which must become -1 and not -2. The first name is longer than the 20 characters allowed.
  for (const auto& [nombre, lat, lon] : {std::tuple{"PRIMER PUNTO DE LA RUTA LARGA", 41.12345678, 2.98765432},
                                         std::tuple{"FIN", -0.00000019, -179.5}}) {
    auto* b = new TBaliza(&envio);
    b->Nombre_Baliza = nombre;
    // The constructor takes longitude before latitude, the reverse of the order in the table.
    b->Coord = TPuntoCoord(lon, lat, 101.9f);
    envio.Inserta_Baliza(b, -1, false);
  }
  s_.Envia_Ruta(&ev_, envio, &puerto_, nullptr);
  EXPECT_EQ(x9_->recibida.nombre, "ABCDEFGHIJKLMNOPQRST");
  ASSERT_EQ(x9_->recibida.puntos.size(), 2u);
  EXPECT_EQ(x9_->recibida.puntos[0].nombre, "PRIMER PUNTO DE LA R");
  // 41.12345678 times ten million is 411234567.8, and the fraction is dropped; rounding would give
  // 411234568.
  EXPECT_EQ(x9_->recibida.puntos[0].lat, 411234567);
  EXPECT_EQ(x9_->recibida.puntos[0].lon, 29876543);
  EXPECT_EQ(x9_->recibida.puntos[0].alt, 101);
  EXPECT_EQ(x9_->recibida.puntos[1].lat, -1);
  EXPECT_EQ(x9_->recibida.puntos[1].lon, -1795000000);
  EXPECT_EQ(x9_->llamadas.back(), "PutRoute 0");
  x9_->resultado_put = 2;
  EXPECT_EQ(Error_De([&] { s_.Envia_Ruta(&ev_, envio, &puerto_, nullptr); }), "Failed to send route points");

  // Deletion runs from the last route down.
  x9_->rutas.push_back({"Tercera", {}});
  x9_->llamadas.clear();
  s_.Borra_Rutas(&puerto_);
  // Numbers start at 1. Going downwards, removing a route cannot shift the numbers of those still
  // to be removed. "MyPoints" was erased above, so two routes plus the new empty one make three.
  EXPECT_EQ(x9_->llamadas, (std::vector<std::string>{"DeleteRoute 3", "DeleteRoute 2", "DeleteRoute 1"}));
  // Sending waypoints on their own is not supported and throws.
  EXPECT_EQ(Error_De([&] { s_.Envia_Balizas(&ev_, balizas, &puerto_, nullptr); }), "NOP");
}

TEST_F(SuuntoX9, RouteErrors) {
  // One row holds the scripted fault and the message expected from each of the three operations. A
  // count of -1000 does not act as an error: those rows go on to read the scripted routes.
  // Deletion needs neither headers nor points, so it succeeds there.
  struct Caso {
    int cuenta;
    bool falla_cabecera, falla_puntos;
    const char* rutas, *balizas, *borrado;
  };
  const Caso casos[] = {
      {-1, false, false, "Error in GetRouteCount()", "Error in GetRouteCount()", "Error in GetRouteCount()"},
      {0, false, false, "There are no routes in this GPS", "There are no routes or wpts in this GPS",
       "There are no routes in this GPS"},
      {-1000, true, false, "Failed to load route header", "Failed to load route header", "(no error)"},
      {-1000, false, true, "Failed to load route points", "Failed to load route points", "(no error)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.rutas);
    // The routes are scripted again in each round because the round ends by deleting them.
    x9_->rutas = {{"MyPoints", {{"A", 1, 2, 3}}}, {"R", {{"B", 1, 2, 3}}}};
    x9_->cuenta_rutas = c.cuenta;
    x9_->falla_cabecera_ruta = c.falla_cabecera;
    x9_->falla_puntos_ruta = c.falla_puntos;
    VectorP<TRuta> rutas(4, 4, true);
    EXPECT_EQ(Error_De([&] { s_.Recibe_Rutas(&ev_, rutas, &puerto_, nullptr); }), c.rutas);
    EXPECT_EQ(rutas.Num_Elems(), 0);  // a route whose points failed is not kept
    TBalizas balizas(nullptr);
    EXPECT_EQ(Error_De([&] { s_.Recibe_Balizas(&ev_, balizas, &puerto_, nullptr); }), c.balizas);
    EXPECT_EQ(Error_De([&] { s_.Borra_Rutas(&puerto_); }), c.borrado);
  }
}

}  // namespace
