// Magellan receivers: a simulated receiver on a pseudo-terminal that answers
// PMGNCMD requests and waits for the acknowledgement of every sentence it
// sends, the faults of the serial line on a port in memory, and a folder that
// looks like the receiver's USB disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_magellan.h"
#include "Puerto_com.h"
#include "Punt_vol.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

std::string LMag(const std::string& cuerpo) { return kit::Linea_NMEA(cuerpo); }

// The acknowledgement the program owes for a line: PMGNCSM with its checksum.
std::string Acuse_Mag(const std::string& linea) {
  // Needs a line with a star, as LMag makes them: the two characters after it are the checksum. A
  // line that ends in *5C is answered with PMGNCSM,5C, and that answer carries a checksum of its
  // own.
  const size_t e = linea.find('*');
  return LMag("PMGNCSM," + linea.substr(e + 1, 2));
}

// A port whose waits between sentences are only recorded.
class Puerto_Mag : public TPuertoCom {
 public:
  std::vector<int> esperas;
  // Keeps the length of each wait instead of sleeping, so a test can check the pacing of an upload
  // and still run fast.
  void Espera(int ms) override { esperas.push_back(ms); }
};

// The waypoint is handed over to the list and never deleted here. A route is accepted as well,
// since it is also a list of waypoints, and the order of the calls is the order in which they are
// sent.
TBaliza* Nueva_Baliza_Mag(TBalizas& l, const char* nombre, double lat, double lon, float alt, const char* desc = "") {
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = nombre;
  b->Descripcion = desc;
  b->Coord.Latitud = lat;
  b->Coord.Longitud = lon;
  b->Coord.Altitud = alt;
  l.Inserta_Baliza(b, -1, false);
  return b;
}

class Magellan : public ::testing::Test {
 protected:
  void SetUp() override { Registra_Formatos_GPS(); }
  // Runs even when an ASSERT has left the test early, so neither the memory channel nor the mount
  // list reaches the next test.
  void TearDown() override {
    kit::TCanalMemoria::Desinstala();
    Pon_Lista_Montajes(nullptr);
  }
  // Each test gets a new fixture and with it a new protocol, so a connection made in one test, by
  // line or by disk, isn't seen in another.
  TProtocoloMagellan gps_;
};

// ---------------------------------------------------------------- serial line

TEST_F(Magellan, ASessionWithTheSimulatedReceiver) {
  kit::TPty pty;
  pty.Entra_Como_COM(4);
  const std::string ver = LMag("PMGNVER,1,eXplorist 210,3.12");
  const std::string wa = LMag("PMGNWPL,4123.000,N,00210.500,E,1000,F,CAMP,base camp,a");
  const std::string wb = LMag("PMGNWPL,4124.000,N,00211.000,E,200,M,PEAK,,");
  // Sent only in the route exchange, which is why the plain waypoint download ends with two and
  // the route can have three.
  const std::string wc = LMag("PMGNWPL,4125.000,S,00212.000,W,10,M,HUT,,");
  const std::string fin = LMag("PMGNCMD,END");
  // Message 1 of 2 for route 3. The second message carries the same route number, and its waypoint
  // has to be added to the same route rather than start another.
  const std::string r1 = LMag("PMGNRTE,2,1,c,3,CAMP,a,PEAK,a");
  const std::string r2 = LMag("PMGNRTE,2,2,c,3,HUT,a");
  const std::string t0 = LMag("PMGNTRK,4123.000,N,00210.500,E,00100,M,,A,,");
  // The times of the three dated points are 10:00:00, 10:10:00 and 10:20:01, so the gaps are 600
  // and 601 seconds, one on each side of the limit for a continuous track.
  const std::string t1 = LMag("PMGNTRK,4123.100,N,00210.500,E,00110,M,100000.00,A,,120626");
  const std::string t2 = LMag("PMGNTRK,4123.200,N,00210.500,E,00120,M,101000.00,A,,120626");
  const std::string t3 = LMag("PMGNTRK,4123.300,N,00210.500,E,00130,M,102001.00,A,,120626");
  kit::TDispositivoSimulado mag(pty);
  // The order of the script is the order the protocol must keep. The position sentence ahead of
  // the version gets no acknowledgement, only the version does. The script waits for an
  // acknowledgement of END after waypoints but not after the route. For the track log HANDOFF goes
  // out first, and the points then arrive in one run with nothing to acknowledge in between.
  mag.Baudios(4800)
      .Espera(LMag("PMGNCMD,STOP") + LMag("PMGNCMD,HANDON") + LMag("PMGNCMD,VERSION"))
      .Envia(LMag("GPGGA,101500,4123.000,N,00210.500,E,1,08,0.9,152.4,M,49.6,M,,") + ver)
      .Espera(Acuse_Mag(ver))
      // Waypoints: each one acknowledged before the next goes.
      .Espera(LMag("PMGNCMD,WAYPOINT")).Envia(wa).Espera(Acuse_Mag(wa)).Envia(wb).Espera(Acuse_Mag(wb)).Envia(fin)
      .Espera(Acuse_Mag(fin))
      // Routes: the waypoints first, then two messages of one route.
      .Espera(LMag("PMGNCMD,WAYPOINT")).Envia(wa).Espera(Acuse_Mag(wa)).Envia(wb).Espera(Acuse_Mag(wb)).Envia(wc)
      .Espera(Acuse_Mag(wc)).Envia(fin).Espera(Acuse_Mag(fin))
      .Espera(LMag("PMGNCMD,ROUTE")).Envia(r1).Espera(Acuse_Mag(r1)).Envia(r2).Espera(Acuse_Mag(r2)).Envia(fin)
      // The track log.
      .Espera(LMag("PMGNCMD,HANDOFF") + LMag("PMGNCMD,TRACK,2")).Envia(t0 + t1 + t2 + t3 + fin);
  mag.Arranca();
  Puerto_Mag p;
  ASSERT_TRUE(p.Abre(4, 4800, true));
  DString version, a, b, c;
  TErrorPr e;
  ASSERT_TRUE(gps_.ConectaP(nullptr, &p, version, nullptr, nullptr, 2, a, b, c, true, e)) << e.Mensaje.Texto();
  EXPECT_STREQ(version.Texto(), "eXplorist 210 3.12");
  EXPECT_FALSE(gps_.Es_Disco_USB());

  TBalizas balizas(nullptr);
  gps_.Recibe_Balizas(nullptr, balizas, &p, nullptr);
  ASSERT_EQ(balizas.Num_Balizas(), 2);
  const TBaliza& camp = balizas.Baliza(balizas.Primer_Indice());
  EXPECT_STREQ(camp.Nombre_Baliza.Texto(), "CAMP");
  EXPECT_STREQ(camp.Descripcion.Texto(), "base camp");
  EXPECT_NEAR(camp.Coord.Altitud, 304.8, 1e-3);  // 1000 feet
  // 4123.000 is degrees and minutes run together: 41 degrees and 23 minutes, or 41.38333 degrees.
  EXPECT_NEAR(camp.Coord.Latitud, 41 + 23 / 60.0, 1e-6);

  VectorP<TRuta> rutas(5, 5, true);
  gps_.Recibe_Rutas(nullptr, rutas, &p, nullptr);
  ASSERT_EQ(rutas.Num_Elems(), 1);
  const TRuta& r = rutas.Elem(rutas.Primer_Indice());
  EXPECT_EQ(r.Num_Ruta_GPS, 3);
  ASSERT_EQ(r.Num_Balizas(), 3);
  const char* nombres[] = {"CAMP", "PEAK", "HUT"};
  // The names must follow the order of the messages, with HUT from the second one at the end.
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(r.Baliza(r.Primer_Indice() + i).Nombre_Baliza.Texto(), nombres[i]);

  VectorP<TVolGPS> tracks(1, 1, true);
  gps_.Recibe_Tracks(nullptr, tracks, &p, nullptr, false, -1);
  EXPECT_TRUE(mag.Termina());
  ASSERT_EQ(tracks.Num_Elems(), 1);
  const TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  ASSERT_EQ(v.Num_Puntos(), 4);
  // No time field: the receiver's epoch stands.
  EXPECT_EQ(v.Punto(0).Hora.Diferencia(TTempsUTC::TTempsUTC_Fecha(1962, 3, 23, 23, 11, 23)).Segundos(), 0);
  EXPECT_EQ(v.Punto(1).Continua, 0);  // decades later
  EXPECT_EQ(v.Punto(2).Continua, 1);  // 600 s
  EXPECT_EQ(v.Punto(3).Continua, 0);  // 601 s
  EXPECT_FLOAT_EQ(v.Punto(3).Coord.Altitud, 130);
}

// Names go out in capitals and without accents, so "Àrea" is sent as AREA. Altitudes lose their
// decimals instead of being rounded: 5321.6 gives 5321 and 99.6 gives 99. Signs turn into letters:
// -12.75 becomes 1245.000,S and -70.5 becomes 07030.000,W.
TEST_F(Magellan, UploadsAndDeletionsGoOutAsTheReceiverReadsThem) {
  auto estado = kit::TCanalMemoria::Instala();
  Puerto_Mag p;
  ASSERT_TRUE(p.Abre(0, 4800, true));
  TRuta ruta(nullptr);
  // This number has to appear in the route sentence, in the field before the names.
  ruta.Num_Ruta_GPS = 2;
  Nueva_Baliza_Mag(ruta, "Àrea", 41.5, 2.25, -300, "start");
  Nueva_Baliza_Mag(ruta, "top", -12.75, -70.5, 5321.6f);
  gps_.Envia_Ruta(nullptr, ruta, &p, nullptr);
  VectorP<TVolGPS> tracks(1, 1, true);
  auto* v = new TVolGPS(nullptr);
  auto* q = new TPuntVol(v);
  q->Coord.Latitud = 41.5;
  q->Coord.Longitud = 2.25;
  q->Coord.Altitud = 99.6f;
  q->Hora = TTempsUTC::TTempsUTC_Fecha(2007, 3, 7, 9, 5, 4);
  v->Anyade_Punto(q, false, false);
  tracks.Inserta(v);
  gps_.Envia_Track(nullptr, tracks, &p, nullptr);
  gps_.Borra_Tracks(&p);
  gps_.Borra_Balizas(&p);
  gps_.Borra_Rutas(&p);
  // Altitudes below -200 go out as 0; the date of 2007 as two digits (a blank
  // in a ddmmyy field is a broken date for a receiver).
  EXPECT_EQ(estado->escrito, LMag("PMGNWPL,4130.000,N,00215.000,E,0,M,AREA,start,ai") +
                                 LMag("PMGNWPL,1245.000,S,07030.000,W,5321,M,TOP,,ai") + LMag("PMGNRTE,1,1,c,2,AREA,TOP") +
                                 LMag("PMGNTRK,4130.000,N,00215.000,E,99,M,090504.00,A,,070307") +
                                 LMag("PMGNCMD,DELETE,TRACK") + LMag("PMGNCMD,DELETE,WAYPOINT") + LMag("PMGNCMD,DELETE,ROUTE"));
  // Compared in order and in number, so a pause that is dropped, added or moved fails here even
  // when the text sent is right.
  EXPECT_EQ(p.esperas, (std::vector<int>{500, 500, 500, 100}));
}

// The waypoint reader has given up by the nineteenth foreign line, with its own message and not
// the one for silence. The track reader still accepts END after twenty such lines and fails on the
// twenty-first. A change to either limit shows up in these rows.
TEST_F(Magellan, FaultsOfTheSerialLine) {
  const std::string wpl = LMag("PMGNWPL,4123.000,N,00210.500,E,0,M,A,,");
  std::string ruido;
  for (int i = 0; i < 19; ++i) ruido += LMag("GPGGA,1");
  std::string ruido_trk;
  for (int i = 0; i < 20; ++i) ruido_trk += LMag("GPGGA,1");
  struct Caso {
    const char* nombre;
    bool track;
    std::string llegan;
    // A null pointer means silence: the expected message is then text 1 of the language table, and
    // the detail is checked too.
    const char* error;  // "" none
    // Not looked at in the row without an error, since nothing is thrown there.
    bool reintentable;
  } casos[] = {
      {"wrong checksum", false, kit::Corrompe_Checksum(wpl), "Error in NMEA message in checksum section", true},
      {"silence", false, "", nullptr, true},
      {"refused", false, LMag("PMGNCMD,UNABLE"), "PMGNCMD,UNABLE", true},
      {"19 other lines", false, ruido, "Error reading waypoints, there are no messages of type PMGNWPL", true},
      {"20 other lines, then END", true, ruido_trk + LMag("PMGNCMD,END"), "", true},
      {"21 other lines", true, ruido_trk + LMag("GPGGA,1"), "Error reading tracks, there are no PMGNTRK messages", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case has a channel of its own, removed at the end of the loop, so the search for an
    // acknowledgement sees only what this case wrote.
    auto estado = kit::TCanalMemoria::Instala();
    // For the silent case nothing is queued, so the reader has to run into its own time limit.
    if (!c.llegan.empty()) estado->llegadas.push_back({10, c.llegan});
    Puerto_Mag p;
    ASSERT_TRUE(p.Abre(0, 4800, true));
    try {
      if (c.track) {
        VectorP<TVolGPS> tracks(1, 1, true);
        gps_.Recibe_Tracks(nullptr, tracks, &p, nullptr, false, -1);
      } else {
        TBalizas balizas(nullptr);
        gps_.Recibe_Balizas(nullptr, balizas, &p, nullptr);
      }
      // Reached only when nothing was thrown. It passes for the empty text alone, so a row that
      // expects an error, or silence, fails here.
      EXPECT_STREQ(c.error, "");
    } catch (const TErrorPr& x) {
      const std::string esperado = c.error ? c.error : Idioma_Comunicaciones.Texto(1);
      EXPECT_EQ(std::string(x.Mensaje.Texto()), esperado);
      if (!c.error) EXPECT_STREQ(x.Detalle.Texto(), " Packets stopped arriving");
      EXPECT_EQ(x.Reintentable, c.reintentable);
    }
    if (!c.llegan.empty() && !c.track) {
      // A damaged or refused sentence is never acknowledged.
      EXPECT_EQ(estado->escrito.find("PMGNCSM"), std::string::npos);
    }
    kit::TCanalMemoria::Desinstala();
  }
  // The user's cancel.
  auto estado = kit::TCanalMemoria::Instala();
  Puerto_Mag p;
  ASSERT_TRUE(p.Abre(0, 4800, true));
  // Already set when the call begins, so the download has to stop on the flag and not for lack of
  // data. Unlike the line faults, a cancel must not invite a retry.
  volatile bool cancela = true;
  TBalizas balizas(nullptr);
  try {
    gps_.Recibe_Balizas(nullptr, balizas, &p, &cancela);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
    EXPECT_FALSE(x.Reintentable);
  }
}

// The answer is the fixed name "Magellan" and the port must stay untouched: with this set of
// arguments not even the STOP and HANDON of a normal connection may go out.
TEST_F(Magellan, TheLivePositionTestAsksNothing) {
  auto estado = kit::TCanalMemoria::Instala();
  Puerto_Mag p;
  ASSERT_TRUE(p.Abre(0, 4800, true));
  DString version, a, b, c;
  gps_.Pregunta_Version(nullptr, version, &p, nullptr, nullptr, true, a, b, c, 14);
  EXPECT_STREQ(version.Texto(), "Magellan");
  EXPECT_EQ(estado->escrito, "");
}

// ---------------------------------------------------------------- USB disk

class Disco_Magellan : public Magellan {
 protected:
  void SetUp() override {
    Magellan::SetUp();
    // An empty folder that is offered as a drive but lacks the receiver's USBTRANS files, so the
    // search must not settle on it.
    otro_ = dir_.File("other");
    disco_ = dir_.File("MAGELLAN");
    fs::create_directories(otro_);
    fs::create_directories(disco_ + "/USBTRANS");
    // FAT media: the names come in any case.
    test::Write_File(disco_ + "/USBTRANS/UNIT_ID.DAT",
                     "Model=eXplorist 400\r\nSW Version=3.02\r\nUSB Device=1\r\nSerial Number=0123456\r\n");
    // The lambda uses members of this fixture; the base TearDown takes it out again before they
    // are destroyed. The receiver is placed between two other mounts so that simply taking the
    // first or the last one fails.
    Pon_Lista_Montajes([this] { return std::vector<std::string>{"/", disco_, otro_}; });
    // The port is never opened: this value alone sends the protocol to the disk.
    p_.Puerto_En_Uso = PUERTO_USB;
  }
  bool Conecta(TErrorPr& e) {
    DString a, b, c;
    // The serial number is copied only after a successful connection. The comma expression then
    // gives true whatever the copy returns, so the result is that of ConectaP.
    return gps_.ConectaP(nullptr, &p_, version_, nullptr, nullptr, 2, a, b, c, true, e) && (serie_ = a, true);
  }
  test::Temp_Dir dir_;
  std::string otro_, disco_;
  TPuertoCom p_;
  DString version_, serie_;
};

TEST_F(Disco_Magellan, TheReceiverAsAUsbDisk) {
  // The device names its folders; one that would leave the drive is not used.
  test::Write_File(disco_ + "/USBTRANS/language.dat", "Routes=Rutas\r\nTrackLogs=../fuera\r\nMyPOIs=Mis puntos\r\n");
  // Created in lower case although the device says "Rutas". The path found must have the spelling
  // on the disk, which matters where the file system tells cases apart.
  fs::create_directories(disco_ + "/rutas");
  fs::create_directories(disco_ + "/Track Logs");
  fs::create_directories(disco_ + "/Mis puntos");
  TErrorPr e;
  ASSERT_TRUE(Conecta(e)) << e.Mensaje.Texto();
  // Put together from the Model, SW Version and USB Device lines of UNIT_ID.DAT, with blanks
  // between them.
  EXPECT_STREQ(version_.Texto(), "eXplorist 400 3.02 1");
  EXPECT_STREQ(serie_.Texto(), "0123456");
  EXPECT_EQ(gps_.Raiz, disco_);
  EXPECT_EQ(gps_.Carpeta_Rutas, disco_ + "/rutas");
  // The device asked for "../fuera", so the default folder name is used in its place.
  EXPECT_EQ(gps_.Carpeta_Tracks, disco_ + "/Track Logs");
  EXPECT_EQ(gps_.Carpeta_Balizas, disco_ + "/Mis puntos");

  // Waypoints: a list without a file name is Waypoints.upt, then Waypoints1.upt.
  TBalizas lista(nullptr);
  Nueva_Baliza_Mag(lista, "CAMP", 41.5, 2.25, 120, "base");
  Nueva_Baliza_Mag(lista, "PEAK", 41.6, 2.35, 2400);
  gps_.Envia_Balizas(nullptr, lista, &p_, nullptr);
  // The same list goes twice on purpose: the second upload must pick a free name and leave the
  // first file alone.
  gps_.Envia_Balizas(nullptr, lista, &p_, nullptr);
  // The name chosen for the disk must not stay in the caller's list. If it did, a later upload
  // would no longer count as one without a name.
  EXPECT_TRUE(lista.Fichero.Es_Vacio());
  EXPECT_TRUE(fs::exists(disco_ + "/Mis puntos/Waypoints.upt"));
  EXPECT_TRUE(fs::exists(disco_ + "/Mis puntos/Waypoints1.upt"));
  TBalizas leidas(nullptr);
  gps_.Recibe_Balizas(nullptr, leidas, &p_, nullptr);
  // Two waypoints in each of two files: the download gathers all the files in the folder and keeps
  // duplicates.
  ASSERT_EQ(leidas.Num_Balizas(), 4);
  EXPECT_STREQ(leidas.Baliza(leidas.Primer_Indice() + 1).Nombre_Baliza.Texto(), "PEAK");
  EXPECT_NEAR(leidas.Baliza(leidas.Primer_Indice() + 1).Coord.Latitud, 41.6, 1e-5);

  // A route keeps its own name on the disk and in memory.
  TRuta ruta(nullptr);
  // Only the last part of the path is used on the device; the folder is replaced by the one for
  // routes.
  ruta.Fichero.Asigna("/somewhere/Ascent.rte");
  Nueva_Baliza_Mag(ruta, "CAMP", 41.5, 2.25, 120);
  Nueva_Baliza_Mag(ruta, "PEAK", 41.6, 2.35, 2400);
  gps_.Envia_Ruta(nullptr, ruta, &p_, nullptr);
  EXPECT_STREQ(ruta.Fichero.Texto(), "/somewhere/Ascent.rte");
  EXPECT_TRUE(fs::exists(disco_ + "/rutas/Ascent.rte"));
  VectorP<TRuta> rutas(5, 5, true);
  // A leftover route goes in first, so the count of one below shows that the download empties the
  // container.
  rutas.Inserta(new TRuta(nullptr));
  gps_.Recibe_Rutas(nullptr, rutas, &p_, nullptr);
  ASSERT_EQ(rutas.Num_Elems(), 1);
  EXPECT_EQ(rutas.Elem(rutas.Primer_Indice()).Num_Balizas(), 2);

  // Tracks: written under the default name, listed, and read back by number.
  VectorP<TVolGPS> tracks(1, 1, true);
  auto* v = new TVolGPS(nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* q = new TPuntVol(v);
    q->Coord.Latitud = 41.5 + i * 0.001;
    q->Coord.Longitud = 2.25;
    q->Coord.Altitud = 100.f + i;
    // Points at 0, 10 and 20 seconds, which is where the 00:00:20 in the track's description comes
    // from.
    q->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, 10, 0, 10 * i);
    v->Anyade_Punto(q, false, false);
  }
  tracks.Inserta(v);
  gps_.Envia_Track(nullptr, tracks, &p_, nullptr);
  EXPECT_TRUE(fs::exists(disco_ + "/Track Logs/Track.log"));
  // The place "../fuera" would lead to, seen from the receiver's folder. Nothing may have been
  // written there.
  EXPECT_FALSE(fs::exists(dir_.File("fuera")));
  TVectorTracksDisp disp;
  gps_.Lista_Tracks_Disp(&p_, disp);
  ASSERT_EQ(disp.Num_Elems(), 1);
  EXPECT_EQ(disp.Elem(disp.Primer_Indice()).Numero, 0);
  EXPECT_NE(std::string(disp.Elem(disp.Primer_Indice()).Descripcion.Texto()).find("  00:00:20"), std::string::npos);
  VectorP<TVolGPS> recibidos(1, 1, true);
  recibidos.Inserta(new TVolGPS(nullptr));
  // The last argument is the Numero from the list above. The track already in the container must
  // be gone afterwards, as with the routes.
  gps_.Recibe_Tracks(nullptr, recibidos, &p_, nullptr, false, 0);
  ASSERT_EQ(recibidos.Num_Elems(), 1);
  EXPECT_EQ(recibidos.Elem(recibidos.Primer_Indice()).Num_Puntos(), 3);

  // Nothing goes over a line in this mode.
  TVecDatosGPSActual datos;
  // Here the refusal is a false result with the message in e, not an exception.
  EXPECT_FALSE(gps_.Pregunta_Datos_Actual(datos, &p_, nullptr, false, e, nullptr));
  EXPECT_STREQ(e.Mensaje.Texto(), "You must swich your GPS to nmea mode to make this operation");
}

TEST_F(Disco_Magellan, DrivesWithoutTheReceiver) {
  // Without language.dat the default folders stand.
  TErrorPr e;
  ASSERT_TRUE(Conecta(e)) << e.Mensaje.Texto();
  // This test makes neither folder, so the paths are set by name without the folder having been
  // prepared.
  EXPECT_EQ(gps_.Carpeta_Tracks, disco_ + "/Track Logs");
  EXPECT_EQ(gps_.Carpeta_Balizas, disco_ + "/My POIs");
  TBalizas vacia(nullptr);
  try {
    // A receiver with no waypoints is an error for the caller, not an empty list.
    gps_.Recibe_Balizas(nullptr, vacia, &p_, nullptr);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "Threre are no waypoints in this GPS");
  }
  // The receiver's drive disappears after a good connection. The next attempt must fail and also
  // clear the disk mode, or later calls would go on using the old folders.
  Pon_Lista_Montajes([this] { return std::vector<std::string>{otro_}; });
  EXPECT_FALSE(Conecta(e));
  EXPECT_STREQ(e.Mensaje.Texto(), TEXTO_MAGELLAN_NO_USB);
  EXPECT_FALSE(gps_.Es_Disco_USB());
  // The names a device may give for its folders.
  struct Caso {
    const char* nombre;
    bool simple;
  } casos[] = {{"Track Logs", true}, {"..", false}, {"../x", false}, {"a/b", false}, {"a\\b", false}, {"", false},
               {".", false}, {"C:", false}};
  // A name passes only as a single folder: separators of both kinds, dot names, a drive letter and
  // the empty name are refused, while a blank inside is fine.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Es_Nombre_Carpeta_Simple(c.nombre), c.simple);
  }
}

TEST_F(Magellan, AnswersAndRegistration) {
  std::vector<int> baudios;
  int defecto = 0;
  DString t;
  gps_.Lista_Baudios(baudios, defecto, t);
  EXPECT_EQ(baudios, (std::vector<int>{1200, 4800, 9600, 19200, 57600, 115200}));
  EXPECT_EQ(defecto, 4800);
  Registra_Protocolo_Magellan();
  TListaProtocolos l;
  l.Rellena();
  // The entry is withdrawn once the list is filled, so it doesn't stay registered for other tests.
  // The checks that follow rely on the list still holding the protocol it was given.
  Registra_Protocolo(PROT_MAGELLAN, nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloMagellan*>(&l.Elem(PROT_MAGELLAN)), nullptr);
  EXPECT_STREQ(l.Elem(PROT_MAGELLAN).Codigo().Texto(), "MAG");
}

}  // namespace
