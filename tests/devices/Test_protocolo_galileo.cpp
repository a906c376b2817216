// The Galileo, Compeo and Flytech 5030 instruments: a simulated instrument on
// a pseudo-terminal that identifies itself, lists its flights, sends one as
// IGC text with flow-control bytes inside and takes waypoints under XON/XOFF;
// the time-out, cancel and damage paths on a port in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Evento_gps.h"
#include "Fichero_igc.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_galileo.h"
#include "Puerto_com.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

std::string LGal(const std::string& cuerpo) { return kit::Linea_NMEA(cuerpo); }

// Records the pauses instead of sleeping, so the tests run without them and can still check how
// long the protocol meant to wait.
class Puerto_Gal : public TPuertoCom {
 public:
  std::vector<int> esperas;
  void Espera(int ms) override { esperas.push_back(ms); }
};

// Collects the status texts and raises the cancel flag once progress reaches cancelar_en; at 0 it
// leaves the flag alone.
class Pasos_Gal : public TEventoGPS {
 public:
  void Notifica(int mensaje, int, int lparam) override {
    if (mensaje == MSG_ELEMENTO && cancelar_en > 0 && lparam >= cancelar_en) cancela = true;
  }
  void Notifica_Texto(int, const char* texto) override { textos.emplace_back(texto); }
  int cancelar_en = 0;
  volatile bool cancela = false;
  std::vector<std::string> textos;
};

// A flight as the instrument writes it: the A record padded so that the
// header is one 200-byte piece, then fix records of 40 bytes, so that a
// download cut after whole pieces ends on a record's end.
std::string Vuelo_IGC_Gal(int fijos, int corto = -1) {
  std::string a = "AXBRGALILEO";
  // The A record is cut to 185 characters. With its line end (2) and the 13 bytes of the date line
  // that makes 200, the size of one piece.
  a.resize(200 - 13 - 2, 'X');
  std::string t = a + "\r\nHFDTE120626\r\n";
  for (int i = 0; i < fijos; ++i) {
    char b[64];
    // Fixes are 4 s apart from 10:00:00 on; number 99 is 396 s later, at 10:06:36. Latitude,
    // pressure altitude and the second altitude all grow with the index, so a lost or swapped fix
    // shows.
    const int s = 4 * i;
    std::snprintf(b, sizeof b, "B%02d%02d%02d41%05dN00215000EA%05d%05d000\r\n", 10 + s / 3600, s / 60 % 60, s % 60,
                  30000 + i, 1000 + i, 1100 + i);
    std::string linea = b;
    // Position 10 is inside the latitude digits, after the B, six digits of time and two of
    // degrees. The record becomes 39 bytes long but keeps its line end.
    if (i == corto) linea.erase(10, 1);  // a character lost on the line
    t += linea;
  }
  return t;
}

class Galileo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder and the configuration are static and shared by the tests of this fixture, so
    // whatever a test writes into the settings stays there unless SetUp writes it again.
    static test::Temp_Dir dir;
    static TConfig cfg(dir.File("gps.ini").c_str());
    antes_ = config;
    config = &cfg;
    // The temporary folder, unlike the configuration, belongs to one test: a galileo.igc found in
    // it can only come from that test's own download.
    cfg.Temporal.Set_Valor(dir_.Path().c_str());
    cfg.Graba_Valor("Balizas", "Mode_Sending_Names", "0");
    // Written again for each test, because one of them switches this correction off.
    cfg.Graba_Valor("Com", "Fix_Competino_Bug_114", "1");
    cfg.Graba_Valor("Com", "Comm_TimeWait_Galileo", "800");
    Registra_Formatos_GPS();
    // The protocol is given the reader of IGC text from outside, and the downloads below turn
    // their text into a track with it.
    Registra_Protocolos_Galileo(Lee_IGC_Texto);
  }
  void TearDown() override {
    config = antes_;
    kit::TCanalMemoria::Desinstala();
  }
  // Installs a port in memory with these arrivals.
  std::shared_ptr<kit::TCanalMemoria::TEstado> Memoria(std::vector<std::pair<int64_t, std::string>> llegadas) {
    auto e = kit::TCanalMemoria::Instala();
    e->llegadas = std::move(llegadas);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(p_.Abre(0, 57600, true));
    return e;
  }
  TConfig* antes_ = nullptr;
  test::Temp_Dir dir_;
  TProtocoloGalileo gal_;
  Puerto_Gal p_;
};

TEST_F(Galileo, AFlightFromTheSimulatedInstrument) {
  kit::TPty pty;
  pty.Entra_Como_COM(5);
  std::string lista;
  for (int i = 0; i < 10; ++i)
    lista += LGal("PBRTL,10," + std::to_string(i) + ",12.06.26,1" + std::to_string(i) + ":00:00,01:20:00");
  // The byte lands among the first letters of the first sentence. If it were not taken out before
  // parsing, that sentence would not be recognised or its checksum would fail.
  lista.insert(3, 1, '\x11');  // a stray XON inside a line
  std::string igc = Vuelo_IGC_Gal(100);
  // XOFF goes in after 700 bytes of the flight and XON 900 bytes later. Both are extra bytes, so
  // the flight arrives two bytes longer than the text it has to give.
  const std::string enviado = igc.substr(0, 700) + '\x13' + igc.substr(700, 900) + '\x11' + igc.substr(1600);
  kit::TDispositivoSimulado ins(pty);
  // Each Espera holds the script until that exact request arrives, so the test also fixes the
  // order: identification, list, flight.
  ins.Baudios(57600)
      .Espera(LGal("PBRSNP,"))
      .Envia(LGal("PBRMEM,1") + LGal("PBRSNP,GALILEO,J. PILOT,DEV-2,1.14"))
      .Espera(LGal("PBRTL,"))
      .Envia(lista)
      // Firmware 1.14 counts flights from the other end: flight 2 of 10 is 07.
      .Espera(LGal("PBRTR,07"))
      .Envia(enviado);
  ins.Arranca();
  Puerto_Gal p;
  ASSERT_TRUE(p.Abre(5, 57600, true));
  Pasos_Gal pasos;
  DString version, a, b, c;
  TErrorPr e;
  ASSERT_TRUE(gal_.ConectaP(&pasos, &p, version, nullptr, nullptr, 2, a, b, c, true, e)) << e.Mensaje.Texto();
  // Model, pilot, device and firmware come in that order in the PBRSNP sentence; the firmware
  // closes the version text and is also what the flight number correction looks at.
  EXPECT_STREQ(version.Texto(), "Brauniger Compeo 1.14");
  EXPECT_STREQ(a.Texto(), "DEV-2");
  EXPECT_STREQ(b.Texto(), "J. PILOT");
  ASSERT_EQ(pasos.textos.size(), 1u);  // the PBRMEM sentence
  EXPECT_EQ(pasos.textos[0], Idioma_Comunicaciones.Texto(4));

  TVectorTracksDisp disp;
  // The list has to be asked for before the flight, since it leaves behind the number of flights
  // that the correction needs.
  gal_.Lista_Tracks_Disp(&p, disp);
  ASSERT_EQ(disp.Num_Elems(), 10);
  EXPECT_EQ(TProtocoloGalileo::Num_Vuelos_Listados(), 10);
  EXPECT_EQ(disp.Elem(disp.Primer_Indice() + 2).Numero, 2);
  EXPECT_STREQ(disp.Elem(disp.Primer_Indice() + 2).Descripcion.Texto(), "12.06.26   12:00:00    01:20:00");

  VectorP<TVolGPS> tracks(1, 1, true);
  gal_.Recibe_Tracks(&pasos, tracks, &p, nullptr, false, 2);
  EXPECT_TRUE(ins.Termina());
  ASSERT_EQ(tracks.Num_Elems(), 1);
  const TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  ASSERT_EQ(v.Num_Puntos(), 100);
  // 100 fixes span 99 intervals of 4 s.
  EXPECT_EQ(v.Punto(99).Hora.Diferencia(v.Punto(0).Hora).Segundos(), 396);
  EXPECT_FLOAT_EQ(v.Punto(5).Coord.Altitud, 1005);  // the pressure altitude
  // The flow-control bytes are not part of the flight kept in the temporary folder.
  EXPECT_EQ(test::Read_File(dir_.File("galileo.igc")), igc);
  EXPECT_EQ(p.esperas, (std::vector<int>{1000}));
}

TEST_F(Galileo, WaypointsGoOutUnderFlowControl) {
  kit::TPty pty;
  pty.Entra_Como_COM(6);
  kit::TDispositivoSimulado ins(pty);
  // Counts the sentences received, so that the reply to the first one differs from the replies to
  // the others.
  int n = 0;
  // The first sentence is held with XOFF and released with XON.
  ins.Responde([&](const std::string&) { return n++ == 0 ? std::string("\x13\x11") : std::string("\x11"); }, 5, 3000);
  ins.Arranca();
  Puerto_Gal p;
  ASSERT_TRUE(p.Abre(6, 57600, true));
  TRuta ruta(nullptr);
  // The name sent for the route is taken from this path without its folder and extension: Cross
  // country.
  ruta.Fichero.Asigna("/tmp/Cross country.rte");
  ruta.Num_Ruta_GPS = 3;
  auto nueva = [&](const char* nombre, const char* desc, double lat, float alt) {
    auto* w = new TBaliza(&ruta);
    w->Nombre_Baliza = nombre;
    w->Descripcion = desc;
    w->Coord.Latitud = lat;
    w->Coord.Longitud = 2.25;
    w->Coord.Altitud = alt;
    ruta.Inserta_Baliza(w, -1, false);
  };
  // Tests the name and number formats: the accent is dropped and the description follows the name,
  // 41.5 becomes 4130.000 and 120.4 is sent as 0120.
  nueva("Aéroport", "X", 41.5, 120.4f);
  // Half a degree south becomes 0030.000,S, so the sign moves into the letter. An altitude below
  // zero is sent as 0000.
  nueva("Col", "", -0.5, -20);
  gal_.Envia_Ruta(nullptr, ruta, &p, nullptr);
  EXPECT_TRUE(ins.Termina());
  // The waypoints go out before the route that names them. Of the route sentences, 00 carries the
  // route's name and 01 onwards the points. Names are padded with blanks to 17 characters.
  EXPECT_EQ(ins.Recibido(), LGal("PBRWPR,4130.000,N,00215.000,E,,Aeroport X       ,0120") +
                                LGal("PBRWPR,0030.000,S,00215.000,E,,Col              ,0000") +
                                LGal("PBRRTR,03,03,00,Cross country    ") + LGal("PBRRTR,03,03,01,,Aeroport X       ") +
                                LGal("PBRRTR,03,03,02,,Col              "));
  // Every flow-control byte was taken: none is left for the next reply.
  DString resto;
  // A leftover XON would be read here, and in real use would stand in front of the instrument's
  // next answer.
  EXPECT_EQ(p.Lee(100, resto, 10, true), 0);
  EXPECT_EQ(p.esperas, (std::vector<int>{200, 200}));
}

TEST_F(Galileo, TheFirmwareCorrectionOfTheFlightNumber) {
  // Sets the count directly, in place of a list download. With 10 flights, flight 2 becomes 10 - 1
  // - 2 = 7 when the correction applies.
  TProtocoloGalileo::Pon_Num_Vuelos_Listados(10);
  struct Caso {
    const char* firmware;
    const char* arreglo;
    int pedido;
  } casos[] = {{"1.14", "1", 7}, {"1.145", "1", 2}, {"1.13", "1", 2}, {"1.14", "0", 2}, {"1.2", "1", 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.firmware) + " " + c.arreglo);
    // A changed setting counts from the next call on; neither a new protocol object nor a new
    // connection is needed.
    config->Graba_Valor("Com", "Fix_Competino_Bug_114", c.arreglo);
    gal_.Firmware = c.firmware;
    EXPECT_EQ(gal_.Numero_Vuelo_Pedido(2), c.pedido);
  }
}

TEST_F(Galileo, TheWholeLogIsAskedAgainEverySecondUntilItComes) {
  const std::string igc = Vuelo_IGC_Gal(20);
  // The flight starts to arrive at 3500 ms, after the requests at 0, 1000, 2000 and 3000 ms, which
  // gives the four copies expected below.
  auto e = Memoria({{3500, igc}});
  VectorP<TVolGPS> tracks(1, 1, true);
  // Flight -1 asks for the whole log, with PBRIGC and no number, instead of one flight of the
  // list.
  gal_.Recibe_Tracks(nullptr, tracks, &p_, nullptr, false, -1);
  EXPECT_EQ(e->escrito, LGal("PBRIGC,") + LGal("PBRIGC,") + LGal("PBRIGC,") + LGal("PBRIGC,"));
  EXPECT_EQ(tracks.Elem(tracks.Primer_Indice()).Num_Puntos(), 20);
}

TEST_F(Galileo, DownloadsCutShortOrDamaged) {
  // The text is 200 + 180 x 40 = 7400 bytes long, so a cancel at either step still finds the
  // download unfinished.
  const std::string largo = Vuelo_IGC_Gal(180);
  struct Caso {
    const char* nombre;
    std::string texto;
    int cancela_en;  // progress step of the user's cancel, 0 never
    int puntos;      // -1: fails
    std::string error;
    bool reintentable;
  } casos[] = {
      {"cancelled after 6000 bytes: read", largo, 30, 145, "", false},
      {"cancelled after 4000 bytes: refused", largo, 20, -1, Idioma_Comunicaciones.Texto(8), false},
      {"a fix record lost a character", Vuelo_IGC_Gal(30, 12), 0, -1, TEXTO_GALILEO_CARACTERES_PERDIDOS, true},
      {"almost nothing", "AXB\r", 0, -1, Idioma_Comunicaciones.Texto(9), false},
      {"nothing", "", 0, -1, Idioma_Comunicaciones.Texto(9), false},
  };
  // Progress counts pieces of 200 bytes. At step 30 there are 6000 bytes, (6000 - 200) / 40 = 145
  // whole fixes, and they are kept. At step 20 there are 4000, and the cancel is reported as an
  // error instead.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::pair<int64_t, std::string>> llegadas;
    // Each piece comes 10 ms after the one before, so the pieces are read one by one and a cancel
    // falls on a piece's end. An empty text gives no arrivals at all.
    for (size_t i = 0; i < c.texto.size(); i += 200) llegadas.push_back({int64_t(10 + i / 20), c.texto.substr(i, 200)});
    Memoria(llegadas);
    Pasos_Gal pasos;
    pasos.cancelar_en = c.cancela_en;
    VectorP<TVolGPS> tracks(1, 1, true);
    try {
      gal_.Recibe_Tracks(&pasos, tracks, &p_, &pasos.cancela, false, 4);
      EXPECT_EQ(tracks.Elem(tracks.Primer_Indice()).Num_Puntos(), c.puntos);
    } catch (const TErrorPr& x) {
      EXPECT_EQ(c.puntos, -1);
      EXPECT_EQ(std::string(x.Mensaje.Texto()), c.error);
      EXPECT_EQ(x.Reintentable, c.reintentable);
    }
    // The port is a member shared by the cases, so it is closed before the channel goes away and
    // Memoria opens it again on a new one.
    p_.Cierra();
    kit::TCanalMemoria::Desinstala();
  }
}

TEST_F(Galileo, WaypointsAndRoutesFromTheInstrument) {
  // Each name is sent twice, with the later fields present, empty or left out altogether. The
  // unknown sentence at the end has to be skipped without an error.
  const std::string wps = LGal("PBRWPS,4130.000,N,00215.000,E,TP1,  first  ,1200") +
                          LGal("PBRWPS,4131.000,N,00215.000,E,TP1,,") + LGal("PBRWPS,4132.000,N,00215.000,E,TP2") +
                          LGal("PBRWPS,4133.000,N,00215.000,E,TP2,second") + LGal("PBRXYZ,1");
  const std::string rts = LGal("PBRRTS,1,1,1,TP1,") +  // before any header: passed over
                          LGal("PBRRTS,1,1,0, Task ,") + LGal("PBRRTS,1,1,1,TP1,") + LGal("PBRRTS,1,1,2,TP2,") +
                          LGal("PBRRTS,1,1,0,Empty,");
  // The routes arrive much later than the waypoints, so that they answer the second request and
  // are not taken as part of the first answer.
  auto e = Memoria({{10, wps}, {1500, rts}});
  VectorP<TRuta> rutas(5, 5, true);
  // Routes name their points but carry no coordinates, so the waypoints are asked for first and
  // the names are looked up among them.
  gal_.Recibe_Rutas(nullptr, rutas, &p_, nullptr);
  EXPECT_EQ(e->escrito, LGal("PBRWPS,") + LGal("PBRRTS,"));
  ASSERT_EQ(rutas.Num_Elems(), 1);  // the route without points is gone
  const TRuta& r = rutas.Elem(rutas.Primer_Indice());
  EXPECT_STREQ(r.Fichero.Texto(), "Task");
  // The route names two points, TP1 and TP2, but each name stands for two waypoints and both are
  // put in, in the order they arrived.
  ASSERT_EQ(r.Num_Balizas(), 4);  // both copies of each name
  const double lat[] = {30, 31, 32, 33};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.Baliza(r.Primer_Indice() + i).Coord.Latitud, 41 + lat[i] / 60, 1e-6);
  const TBaliza& tp1 = r.Baliza(r.Primer_Indice());
  // The blanks around the description are removed.
  EXPECT_STREQ(tp1.Descripcion.Texto(), "first");
  EXPECT_FLOAT_EQ(tp1.Coord.Altitud, 1200);
  // An altitude missing from the sentence is kept as -9999, so that it cannot be mistaken for sea
  // level.
  EXPECT_FLOAT_EQ(r.Baliza(r.Primer_Indice() + 2).Coord.Altitud, -9999);

  // A waypoint line too short to hold a name.
  p_.Cierra();
  kit::TCanalMemoria::Desinstala();
  Memoria({{10, LGal("PBRWPS,4130.000,N,00215.000,E")}});
  TBalizas balizas(nullptr);
  try {
    gal_.Recibe_Balizas(nullptr, balizas, &p_, nullptr);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "NMEA-Compeo: Error in message WPR");
    EXPECT_TRUE(x.Reintentable);
  }
}

TEST_F(Galileo, IdentificationFaults) {
  struct Caso {
    const char* nombre;
    std::string llegan;
    std::string error;
  } casos[] = {
      {"silence", "", Idioma_Comunicaciones.Texto(1)},
      {"a short reply", LGal("PBRSNP,5030,PILOT"), "Error Galileo-2"},
      {"a wrong checksum", kit::Corrompe_Checksum(LGal("PBRSNP,5030,P,D,1.0")), "Error in NMEA message in checksum section"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // An empty arrival stands for silence: there is an entry, but no byte to read.
    Memoria({{10, c.llegan}});
    DString v, a, b, d;
    try {
      gal_.Pregunta_Version(nullptr, v, &p_, nullptr, nullptr, false, a, b, d, 2);
      FAIL();
    } catch (const TErrorPr& x) {
      EXPECT_EQ(std::string(x.Mensaje.Texto()), c.error);
      EXPECT_TRUE(x.Reintentable);
    }
    p_.Cierra();
    kit::TCanalMemoria::Desinstala();
  }
  TProtocoloFlytech5030 flytech;
  // The same sentence as for the Compeo, read by the derived protocol: the instrument's name in
  // the version text changes, the parsing does not.
  Memoria({{10, LGal("PBRSNP,5030,PILOT,X,2.01")}});
  DString v, a, b, d;
  flytech.Pregunta_Version(nullptr, v, &p_, nullptr, nullptr, false, a, b, d, 2);
  EXPECT_STREQ(v.Texto(), "Flytech 5030 2.01");
}

TEST_F(Galileo, AnswersAndRegistration) {
  try {
    VectorP<TVolGPS> tracks(1, 1, true);
    // The refusal comes without a port being needed, as the null argument shows.
    gal_.Envia_Track(nullptr, tracks, nullptr, nullptr);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "It is not possible to send tracks to this GPS.");
    EXPECT_TRUE(x.Reintentable);
  }
  DString texto;
  EXPECT_TRUE(gal_.Texto_Instrucciones(nullptr, 20, texto));
  EXPECT_EQ(std::string(texto.Texto()),
            std::string(Idioma_Comunicaciones.Texto(10)) + "\r\n" + Idioma_Comunicaciones.Texto(11));
  DString otro;
  EXPECT_TRUE(gal_.Texto_Instrucciones(nullptr, 1, otro));
  // With 1 the second paragraph is left out, but the line end after the first one stays.
  EXPECT_EQ(std::string(otro.Texto()), std::string(Idioma_Comunicaciones.Texto(10)) + "\r\n");
  // If these texts were empty, the comparisons above would hold without proving anything.
  for (int i : {4, 9, 10, 11}) EXPECT_STRNE(Idioma_Comunicaciones.Texto(i), "");

  TListaProtocolos l;
  l.Rellena();
  // Both registrations are undone after the list has been filled; the list keeps the protocols it
  // already made.
  Registra_Protocolo(PROT_GALILEO, nullptr);
  Registra_Protocolo(PROT_FLYTECH, nullptr);
  auto* g = dynamic_cast<TProtocoloGalileo*>(&l.Elem(PROT_GALILEO));
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->Nombre().Texto(), "Brauniger IQ-Compeo");
  auto* f = dynamic_cast<TProtocoloFlytech5030*>(&l.Elem(PROT_FLYTECH));
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->Nombre().Texto(), "Flytech 5030");
  EXPECT_STREQ(f->Codigo().Texto(), "BRA");
  EXPECT_EQ(f->Baudios_Defecto(nullptr, 0), 57600);
  EXPECT_TRUE(f->Tiene_Panel_Control());
  EXPECT_FALSE(f->Edita_Panel_Control(nullptr));
}

}  // namespace
