// MLR receivers in binary mode: a simulated receiver on a pseudo-terminal
// that switches to packets after the mode sentence and back to NMEA, the
// record decoding, and damaged packet streams on a port in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_mlr.h"
#include "Puerto_com.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// Builds MLR packet streams byte by byte and checks what TProtocoloMLR makes of them. BE and
// Escala encode single fields, Punto_Bin and Baliza_Bin join them into records, and Inicio, Datos
// and Fin frame the records as a transfer. The bytes arrive either from a scripted device on a
// pseudo-terminal, with real waits, or as one arrival in the in-memory channel set up by Memoria.
// The in-memory tests share mlr_ and p_ between their cases, so Memoria closes the port and renews
// the channel before it loads the next stream.
const std::string kModo_Bin = "$PMLR,06,00,02A9\r\n";

// Big-endian, n bytes: the loop starts at the highest byte and shifts it down, so BE(1234, 3)
// gives 00 04 D2. Bits above n bytes are dropped, and a negative value comes out as its two's
// complement.
std::string BE(int64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

// A full circle is 2^32 units, so 90 degrees become 0x40000000 and west or south turns negative.
// One unit is about 8.4e-8 degrees, which is why the tests compare positions to 1e-7 and not
// closer.
int64_t Escala(double grados) { return std::llround(grados * 4294967296.0 / 360.0); }

// A track record: seconds after 1980-01-06, position, altitude bytes, byte 17.
std::string Punto_Bin(int n, int64_t segundos, double lat, double lon, const std::string& alt, uint8_t b17) {
  // 18 bytes in all: number at 0, seconds at 2, latitude at 6, longitude at 10, altitude at 14 and
  // the flag byte at 17. The altitude comes in as raw bytes so that a test can pass negative
  // patterns.
  return BE(n, 2) + BE(segundos, 4) + BE(Escala(lat), 4) + BE(Escala(lon), 4) + alt + char(b17);
}

std::string Baliza_Bin(const std::string& nombre, double lat, double lon, int dm) {
  std::string n = nombre;
  // Names take exactly six bytes: shorter ones are filled with 0x19 and longer ones cut. The
  // decoder has to strip this filler again, at either end of the name.
  n.resize(6, '\x19');
  return n + std::string(4, '\0') + BE(Escala(lat), 4) + BE(Escala(lon), 4) + BE(dm, 3) + '\0';
}

// "\x01" and "DEBUT" must stay separate literals: a hex escape takes all the hex digits that
// follow, so D, E and B would be swallowed by it. The same holds for the F of "FIN" below.
std::string Inicio(char tipo) { return std::string("\x8B\x01") + tipo + "\x01" + "DEBUT" + std::string(4, '\0'); }
std::string Fin(char tipo) { return std::string("\x8B\x09") + tipo + "\x01" + "FIN"; }
std::string Datos(char tipo, const std::vector<std::string>& registros) {
  // Six header bytes come before the records, the last of them the record count, so a packet built
  // here can announce at most 255. The truncated case in DamagedPacketStreams relies on this
  // header length.
  std::string p = std::string("\x8B\x02") + tipo + "\x01" + '\0' + char(registros.size());
  for (const auto& r : registros) p += r;
  return p + std::string(4, '\0');
}

class Puerto_Bin : public TPuertoCom {
 public:
  // Waits return at once, so the in-memory cases cost no real time. The pseudo-terminal tests use
  // a plain TPuertoCom instead, because there the device needs the time.
  void Espera(int) override {}
};

// The rate of the port when the binary mode is announced.
class Estado_Bin_Prueba : public TEventoGPS {
 public:
  explicit Estado_Bin_Prueba(TPuertoCom& p) : p_(p) {}
  void Notifica(int, int, int) override {}
  void Notifica_Texto(int, const char* t) override {
    textos.emplace_back(t);
    // Sampled at the moment of the text, since the port is back at 4800 by the time the transfer
    // returns. Both vectors grow together, so baudios[i] belongs to textos[i].
    baudios.push_back(p_.Baudios());
  }
  std::vector<std::string> textos;
  std::vector<int> baudios;

 private:
  TPuertoCom& p_;
};

class MLR_Binario : public ::testing::Test {
 protected:
  void TearDown() override { kit::TCanalMemoria::Desinstala(); }
  // Starts a case from nothing: the old channel goes, the port closes, and the port is reopened on
  // a new channel at 4800. The returned state shows afterwards what was written and at which rate
  // the port was left.
  std::shared_ptr<kit::TCanalMemoria::TEstado> Memoria(const std::string& llegan) {
    kit::TCanalMemoria::Desinstala();
    p_.Cierra();
    auto e = kit::TCanalMemoria::Instala();
    if (!llegan.empty()) e->llegadas.push_back({10, llegan});
    EXPECT_TRUE(p_.Abre(0, 4800, true));
    return e;
  }
  TProtocoloMLR mlr_;
  Puerto_Bin p_;
};

TEST_F(MLR_Binario, ATrackFromTheSimulatedReceiverAtTheAskedRate) {
  kit::TPty pty;
  pty.Entra_Como_COM(8);
  // The bytes in front of the first packet must be skipped. The same kind of noise between two
  // packets is an error, as DamagedPacketStreams shows.
  const std::string paquetes = std::string("\x01\x02noise") + Inicio('T') +
                               Datos('T', {Punto_Bin(0, 1'000'000'000, 41.5, 2.25, BE(1234, 3), 0x50),
                                           Punto_Bin(1, 1'000'000'004, 41.5001, 2.2501, BE(1240, 3), 0x73),
                                           Punto_Bin(2, 1'000'000'008, 41.5002, 2.2502, BE(1250, 3), 0x50)}) +
                               Fin('T');
  kit::TDispositivoSimulado gps(pty);
  // The script fixes the order: mode sentence, binary request, a pause, the packets, then the mode
  // sentence again. The last field of a sentence is the hex sum of all characters from '$' to the
  // comma before it; for the request that is 921, or 0399.
  gps.Espera(kModo_Bin).Espera("$PMLR,24,02,0101,0399\r\n").Silencio(300).Envia(paquetes).Espera(kModo_Bin);
  gps.Arranca();
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(8, 4800, true));
  p.Baudios_Configurados = 9600;  // not a binary rate: 38400
  Estado_Bin_Prueba estado(p);
  VectorP<TVolGPS> tracks(1, 1, true);
  mlr_.Recibe_Tracks(&estado, tracks, &p, nullptr, false, -1);
  // True once the whole script has run, so this also proves that the closing mode sentence was
  // sent after the packets.
  EXPECT_TRUE(gps.Termina());
  ASSERT_EQ(estado.baudios.size(), 1u);
  EXPECT_EQ(estado.baudios[0], 38400);
  EXPECT_EQ(estado.textos[0].rfind(std::string(Idioma_Comunicaciones.Texto(41)) + " (trk) ", 0), 0u);
  EXPECT_EQ(p.Baudios(), 4800);  // back in NMEA mode
  const TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  ASSERT_EQ(v.Num_Puntos(), 3);
  TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(1980, 1, 6);
  // The records carry 1'000'000'000 seconds, so adding the same count to 1980-01-06 must give
  // exactly the time of the first point.
  t0.Suma(TDifTemps(1e9));
  EXPECT_EQ(v.Punto(0).Hora.Diferencia(t0).Segundos(), 0);
  EXPECT_EQ(v.Punto(1).Hora.Diferencia(t0).Segundos(), 4);
  EXPECT_NEAR(v.Punto(0).Coord.Latitud, 41.5, 1e-7);
  EXPECT_FLOAT_EQ(v.Punto(0).Alt_GPS, 123.4f);
  EXPECT_EQ(v.Punto(1).Continua, 0);  // 0x73: a new segment, 7 satellites
  // The satellites are the upper half of byte 17: 0x73 gives 7 and 0x50 gives 5. The lower half
  // differs too, 3 against 0, and goes with Continua 0 against 1.
  EXPECT_EQ(v.Punto(1).Satelites, 7);
  EXPECT_EQ(v.Punto(2).Continua, 1);  // 0x50: continues, 5 satellites
  EXPECT_EQ(v.Punto(2).Satelites, 5);
}

// The one recorder whose firmware stamps its points 13 s late gets them
// moved back; the device text is what the transfer thread sets before the
// download, and any other firmware keeps its times.
TEST_F(MLR_Binario, TheLateFirmwareIsCorrectedBy13Seconds) {
  struct Caso {
    const char* version;
    double desfase;
  } casos[] = {{"SP24XC 2.70  VL1  21/01/02   VOL LIBRE", -13.0}, {"SP24XC 2.71  VL1  21/01/02   VOL LIBRE", 0.0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.version);
    kit::TPty pty;
    pty.Entra_Como_COM(8);
    const std::string paquetes = Inicio('T') +
                                 Datos('T', {Punto_Bin(0, 1'000'000'000, 41.5, 2.25, BE(1234, 3), 0x50),
                                             Punto_Bin(1, 1'000'000'004, 41.5001, 2.2501, BE(1240, 3), 0x50)}) +
                                 Fin('T');
    kit::TDispositivoSimulado gps(pty);
    gps.Espera(kModo_Bin).Espera("$PMLR,24,02,0101,0399\r\n").Silencio(300).Envia(paquetes).Espera(kModo_Bin);
    gps.Arranca();
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(8, 4800, true));
    p.Baudios_Configurados = 9600;
    VectorP<TVolGPS> tracks(1, 1, true);
    tracks.Inserta(new TVolGPS(nullptr));
    TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
    // The version has to be in the first track before the download starts, because the correction
    // depends on it. The points then land in this same track, which is why v can be read
    // afterwards.
    v.Pon_Datos_Registrador("MLR", c.version, "", "", "MLR");
    mlr_.Recibe_Tracks(nullptr, tracks, &p, nullptr, false, -1);
    EXPECT_TRUE(gps.Termina());
    ASSERT_EQ(v.Num_Puntos(), 2);
    TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(1980, 1, 6);
    t0.Suma(TDifTemps(1e9));
    EXPECT_EQ(v.Punto(0).Hora.Diferencia(t0).Segundos(), c.desfase);
    // The correction shifts all points alike: the second is 4 s after the first, so with the late
    // firmware it lies at 4 - 13 = -9 s.
    EXPECT_EQ(v.Punto(1).Hora.Diferencia(t0).Segundos(), 4 + c.desfase);
  }
}

TEST_F(MLR_Binario, RecordFields) {
  // Altitudes of three bytes around the sign limit. 07 FF FF stays positive, 524287, while 08 00
  // 00 gets FF as its top byte and becomes 0xFF080000, or -16252928. The explicit length 3 is
  // needed because a literal with zero bytes would otherwise end at the first one.
  struct Caso {
    std::string bytes;
    int32_t decimetros;
  } casos[] = {{"\xFF\xFF\xF6", -10}, {std::string("\x08\x00\x00", 3), int32_t(0xFF080000u)}, {std::string("\x00\x30\x39", 3), 12345},
               {std::string("\x07\xFF\xFF", 3), 0x07FFFF}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.decimetros);
    EXPECT_EQ(Altitud_MLR(reinterpret_cast<const uint8_t*>(c.bytes.data())), c.decimetros);
  }
  EXPECT_LT(Altitud_MLR(reinterpret_cast<const uint8_t*>("\x08\x00\x00")), 0);
  TDatoMLR d(Punto_Bin(0, 0, -33.25, -70.5, "\xFF\xFF\xF6", 0x00));
  TPuntVol p;
  d.A_Punto_Track(p, true);
  // With true as second argument the altitude goes to Alt_Baro. FF FF F6 is -10 decimetres, hence
  // -1.0 m.
  EXPECT_FLOAT_EQ(p.Alt_Baro, -1.0f);
  EXPECT_NEAR(p.Coord.Longitud, -70.5, 1e-7);
  EXPECT_EQ(p.Hora.Diferencia(TTempsUTC::TTempsUTC_Fecha(1980, 1, 6)).Segundos(), 0);
  TBaliza b(nullptr);
  // The name has filler in front as well as behind: 0x19, "PK1" and two more 0x19 from the resize.
  // All of it must be gone from the decoded name.
  TDatoMLR w(Baliza_Bin("\x19PK1", 41.5, 2.25, 25));
  w.A_Baliza(b);
  EXPECT_STREQ(b.Nombre_Baliza.Texto(), "PK1");
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 2.5f);
  struct Rate {
    int configurado, binario;
  } rates[] = {{9600, 38400}, {19200, 19200}, {38400, 38400}, {115200, 38400}, {-1, 38400}};
  // 19200 and 38400 are kept as configured; the other rates tried, the unset -1 among them, become
  // 38400.
  for (const Rate& r : rates) EXPECT_EQ(mlr_.Ajusta_Baudios(r.configurado), r.binario);
}

TEST_F(MLR_Binario, DamagedPacketStreams) {
  const std::string punto = Punto_Bin(0, 5, 41.5, 2.25, BE(10, 3), 0);
  // The truncated case announces two records but stops after 6 + 18 + 4 bytes, four bytes into the
  // second, and even the complete first one is not kept. In the last case a whole packet came
  // before the silence, so its point stays in the track after the error.
  struct Caso {
    const char* nombre;
    std::string llegan;
    std::string error;  // "" none
    std::string detalle;
    int puntos;
  } casos[] = {
      {"an end with no data", Inicio('T') + Fin('T'), "", "", 0},
      {"noise before a later packet", Inicio('T') + "xx" + Datos('T', {punto}) + Fin('T'), "Error MLR-1", "", 0},
      {"fewer records than announced", Inicio('T') + Datos('T', {punto, punto}).substr(0, 6 + 18 + 4), "Error MLR-10",
       "", 0},
      {"a wrong marker", Inicio('T') + "\x8B\x09T\x01" + "FX" + "N", Idioma_Comunicaciones.Texto(1), "error MLR-7",
       0},
      {"silence in the middle", Inicio('T') + Datos('T', {punto}), Idioma_Comunicaciones.Texto(1),
       " Packets stopped arriving", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto e = Memoria(c.llegan);
    p_.Baudios_Configurados = 38400;
    VectorP<TVolGPS> tracks(1, 1, true);
    try {
      mlr_.Recibe_Tracks(nullptr, tracks, &p_, nullptr, false, -1);
      // Reached when nothing was thrown, so the case must be one that expects no error. An end
      // without data is such a case: it leaves a track with no points.
      EXPECT_EQ(c.error, "");
    } catch (const TErrorPr& x) {
      EXPECT_EQ(std::string(x.Mensaje.Texto()), c.error);
      if (!c.detalle.empty()) EXPECT_EQ(std::string(x.Detalle.Texto()).rfind(c.detalle, 0), 0u) << x.Detalle.Texto();
      EXPECT_TRUE(x.Reintentable);
    }
    EXPECT_EQ(tracks.Elem(tracks.Primer_Indice()).Num_Puntos(), c.puntos);
    // Failed or not, the receiver is left in NMEA mode at 4800.
    EXPECT_EQ(e->escrito.substr(e->escrito.size() - kModo_Bin.size()), kModo_Bin);
    EXPECT_EQ(e->baudios, 4800);
  }
}

TEST_F(MLR_Binario, UploadedWaypointsAreReadBack) {
  const double metro = 1.0 / 111080.0;  // a metre of latitude at 41.5 degrees
  struct Caso {
    const char* nombre;
    std::string devuelto;  // the waypoint records the receiver sends back
    bool falla;
  } casos[] = {
      {"9.9 m away", Baliza_Bin("HOME", 41.5 + 9.9 * metro, 2.25, 0), false},
      {"10.5 m away", Baliza_Bin("HOME", 41.5 + 10.5 * metro, 2.25, 0), true},
      {"missing", Baliza_Bin("OTHER", 41.5, 2.25, 0), true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto e = Memoria(Inicio('W') + Datos('W', {c.devuelto}) + Fin('W'));
    p_.Baudios_Configurados = 19200;
    TBalizas lista(nullptr);
    auto* w = new TBaliza(&lista);
    w->Nombre_Baliza = "HOME";
    w->Coord.Latitud = 41.5;
    w->Coord.Longitud = 2.25;
    lista.Inserta_Baliza(w, -1, false);
    TBaliza leida(nullptr);
    // Decodes the returned record once more, so that the expected distance below contains the same
    // rounding to 2^32 units that the protocol sees.
    TDatoMLR(c.devuelto).A_Baliza(leida);
    try {
      mlr_.Envia_Balizas(nullptr, lista, &p_, nullptr);
      EXPECT_FALSE(c.falla);
    } catch (const TErrorPr& x) {
      EXPECT_TRUE(c.falla);
      // Unlike the receive errors above, a failed comparison is not worth retrying. The tolerance
      // lies between the two distances tried: 9.9 m passes and 10.5 m fails.
      EXPECT_FALSE(x.Reintentable);
      std::string esperado;
      if (std::string(c.nombre) == "missing") {
        esperado = Formatea_Idioma(Idioma_Comunicaciones.Texto(43), "HOME").Texto();
      } else {
        char d[32];
        std::snprintf(d, sizeof d, "%.1f", w->Coord.Distancia(leida.Coord, 1));
        esperado = std::string(Idioma_Comunicaciones.Texto(33)) + "\r\n(HOME:err=" + d + "m)";
        EXPECT_STREQ(d, "10.5");
      }
      EXPECT_EQ(std::string(x.Mensaje.Texto()), esperado);
    }
    // The waypoint went out in NMEA, then the binary waypoint mode at 19200.
    EXPECT_NE(e->escrito.find("$GPWPL,4130.000,N,00215.000,E,HOME  5"), std::string::npos);
    EXPECT_NE(e->escrito.find("$PMLR,24,02,0300,039A\r\n"), std::string::npos);
  }
}

TEST_F(MLR_Binario, RoutesInNmeaModeAndRegistration) {
  const auto L = [](const std::string& c) { return kit::Linea_NMEA(c); };
  Memoria(L("GPWPL,4130.000,N,00215.000,E,A     5one") + L("GPWPL,4131.000,N,00215.000,E,B     5two") +
          L("GPRTE,2,1,C,01,A,B,,,") + L("GPRTE,2,2,C,01,A,,,,") + L("GPWPL,4130.000,N,00215.000,E,A     5one") +
          L("GPRTE,1,1,C,02,B,,,,"));
  VectorP<TRuta> rutas(5, 5, true);
  mlr_.Recibe_Rutas(nullptr, rutas, &p_, nullptr);
  // The first repeated waypoint ends the transfer, routes still due or not.
  ASSERT_EQ(rutas.Num_Elems(), 1);
  // Route 01 is spread over two sentences, A and B in the first and A in the second, which add up
  // to three entries. Route 02 follows the repeated waypoint and is therefore not read.
  EXPECT_EQ(rutas.Elem(rutas.Primer_Indice()).Num_Balizas(), 3);
  EXPECT_STREQ(rutas.Elem(rutas.Primer_Indice()).Fichero.Texto(), "RTE1");
  // A waypoint whose name has the TR layout is a track point: the receiver is sending its log and
  // not its routes, and the user is told to change its mode.
  Memoria(L("GPWPL,4130.000,N,00215.000,E,TR0000 A 000100 101500 120626"));
  try {
    mlr_.Recibe_Rutas(nullptr, rutas, &p_, nullptr);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "Data not received. Put GPS in mode modo 'WPT+RUTAS'");
  }
  std::vector<int> baudios;
  int defecto = 0;
  DString t;
  mlr_.Lista_Baudios(baudios, defecto, t);
  EXPECT_EQ(baudios, (std::vector<int>{19200, 38400}));
  EXPECT_EQ(defecto, 38400);
  EXPECT_TRUE(mlr_.Puede_Recibir_Balizas(nullptr));
  EXPECT_FALSE(mlr_.Puede_Recibir_Balizas(&p_));
  Registra_Protocolo_MLR();
  TListaProtocolos l;
  l.Rellena();
  // Clearing the entry after Rellena keeps the registration from reaching other tests. The list
  // still holds the protocol it was filled with.
  Registra_Protocolo(PROT_MLR, nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloMLR*>(&l.Elem(PROT_MLR)), nullptr);
  EXPECT_STREQ(l.Elem(PROT_MLR).Nombre().Texto(), "MLR");
}

}  // namespace
