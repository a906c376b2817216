// MLR receivers in NMEA mode and Kenwood radios: a simulated MLR receiver on
// a pseudo-terminal that identifies itself and streams its track log and
// waypoints, the uploads and "$PMLR" queries byte for byte on a port in
// memory, and the faults of a track stream.
#include <gtest/gtest.h>

#include "Cjto_polilineas.h"

#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_mlr_nmea.h"
#include "Puerto_com.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// Feeds text sentences to TProtocolo_MLR_Nmea, and in one test to the Kenwood variant, and
// compares the decoded data or the exact bytes written. LMlr frames a body as an NMEA sentence and
// serves both for simulated input and for expected output; TR_Mlr uses it to make track points.
// Memoria loads timed arrivals and opens p_, so a test that calls it again closes p_ first. The
// first test runs on a pseudo-terminal instead, where connecting, reading the track and reading
// the waypoints must follow the order of the device script.
std::string LMlr(const std::string& cuerpo) { return kit::Linea_NMEA(cuerpo); }

// The last field is the hex sum of the characters from '$' to the comma before it, here 681, or
// 02A9. A changed sentence needs a new sum.
const std::string kModo_Mlr = "$PMLR,06,00,02A9\r\n";

// A track point as the receiver names it: number, segment flag, altitude,
// time and date in the fixed columns of the name field.
std::string TR_Mlr(int n, char tramo, int alt, const char* hora, double lat = 41.5) {
  char nombre[64];
  std::snprintf(nombre, sizeof nombre, "TR%04d %c %06d %s 120626", n, tramo, alt, hora);
  char b[128];
  // Degrees and minutes are joined as NMEA wants them: 41.6 becomes 41 and 36.000, written
  // 4136.000. The width 06.3 keeps a leading zero for minutes below ten. The hemisphere is fixed
  // to N, so the latitude must not be negative.
  std::snprintf(b, sizeof b, "GPWPL,%02d%06.3f,N,00215.000,E,%s", int(lat), (lat - int(lat)) * 60, nombre);
  return LMlr(b);
}

class Puerto_Mlr : public TPuertoCom {
 public:
  std::vector<int> esperas;
  // Waits are noted down instead of slept, which makes the pacing of an upload checkable: 14
  // sentences at 500 ms would otherwise take 7 seconds.
  void Espera(int ms) override { esperas.push_back(ms); }
};

class Estados_Mlr : public TEventoGPS {
 public:
  void Notifica(int, int, int) override {}
  void Notifica_Texto(int, const char* t) override { textos.emplace_back(t); }
  std::vector<std::string> textos;
};

class MLR_Nmea : public ::testing::Test {
 protected:
  void TearDown() override { kit::TCanalMemoria::Desinstala(); }
  // Takes pairs of arrival time in milliseconds and bytes. The port is not closed here, so within
  // one test p_.Cierra() must come before a second call.
  std::shared_ptr<kit::TCanalMemoria::TEstado> Memoria(std::vector<std::pair<int64_t, std::string>> llegadas) {
    auto e = kit::TCanalMemoria::Instala();
    e->llegadas = std::move(llegadas);
    EXPECT_TRUE(p_.Abre(0, 4800, true));
    return e;
  }
  TProtocolo_MLR_Nmea mlr_;
  Puerto_Mlr p_;
};

TEST_F(MLR_Nmea, IdentificationTrackAndWaypointsFromTheSimulatedReceiver) {
  kit::TPty pty;
  pty.Entra_Como_COM(7);
  kit::TDispositivoSimulado gps(pty);
  // The answer to the identification query sits behind a GGA sentence, so the protocol has to read
  // past sentences that are not its reply. The steps after it serve the track and the waypoint
  // download, in that order.
  gps.Baudios(4800)
      .Espera(kModo_Mlr + "$PMLR,26,01,01,0339\r\n")
      .Envia(LMlr("GPGGA,101500,4123.000,N,00210.500,E,1,08,0.9,152.4,M,49.6,M,,") +
             LMlr("PMLR,IDGPS,01,SP24,OWNER,SECOND,V2.1,XS"))
      .Espera(kModo_Mlr)
      // The track log, behind a waypoint and a point of a stream already running,
      // once the receiver is back in NMEA mode (what came before is purged).
      .Espera(kModo_Mlr)
      .Silencio(300)
      .Envia(LMlr("GPWPL,4130.000,N,00215.000,E,HOME  5house") + TR_Mlr(7, 'A', 1, "090000") + TR_Mlr(0, 'x', 123, "101500") +
             TR_Mlr(1, 'A', 130, "101510", 41.6) + TR_Mlr(2, 'x', 140, "111520", 41.7) + TR_Mlr(0, 'x', 123, "101500"))
      // Waypoints until the list comes round again.
      .Silencio(200)
      .Envia(LMlr("GPWPL,4130.000,N,00215.000,E,HOME  5house---") + LMlr("GPWPL,4131.000,S,00216.000,W,PEAK  Bsummit") +
             LMlr("GPWPL,4130.000,N,00215.000,E,HOME  5house---"));
  gps.Arranca();
  // Real waits: the mode sentence must leave before the port is purged.
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(7, 4800, true));
  Estados_Mlr estados;
  DString version, a, b, c;
  TErrorPr e;
  ASSERT_TRUE(mlr_.ConectaP(&estados, &p, version, nullptr, nullptr, 2, a, b, c, true, e)) << e.Mensaje.Texto();
  // The version is put together from fields that are not neighbours: SP24, then V2.1 and XS from
  // the end of the reply. The two names between them go to c and b.
  EXPECT_STREQ(version.Texto(), "SP24 V2.1 XS");
  EXPECT_STREQ(b.Texto(), "SECOND");
  EXPECT_STREQ(c.Texto(), "OWNER");
  EXPECT_EQ(estados.textos, std::vector<std::string>{Idioma_Comunicaciones.Texto(4)});

  VectorP<TVolGPS> tracks(1, 1, true);
  mlr_.Recibe_Tracks(&estados, tracks, &p, nullptr, false, -1);
  const TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  ASSERT_EQ(v.Num_Puntos(), 3);  // the second TR0000 ends the log
  EXPECT_EQ(v.Punto(0).Hora.Diferencia(TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, 10, 15, 0)).Segundos(), 0);
  // From 10:15:00 to 11:15:20 is one hour and 20 seconds, 3620 s. The times come from the fixed
  // columns of the point names.
  EXPECT_EQ(v.Punto(2).Hora.Diferencia(v.Punto(0).Hora).Segundos(), 3620);
  EXPECT_FLOAT_EQ(v.Punto(1).Coord.Altitud, 130);
  EXPECT_FLOAT_EQ(v.Punto(1).Alt_GPS, 130);
  EXPECT_EQ(v.Punto(1).Continua, 1);
  // The letter after the number decides the segment: 'A' continues the previous point, 'x' starts
  // a new one.
  EXPECT_EQ(v.Punto(2).Continua, 0);
  EXPECT_NEAR(v.Punto(2).Coord.Latitud, 41.7, 1e-6);

  TBalizas balizas(nullptr);
  mlr_.Recibe_Balizas(nullptr, balizas, &p, nullptr);
  EXPECT_TRUE(gps.Termina());
  // Three waypoint sentences came, but the third repeats HOME; that ends the download and is not
  // stored a second time.
  ASSERT_EQ(balizas.Num_Balizas(), 2);
  const TBaliza& home = balizas.Baliza(balizas.Primer_Indice());
  EXPECT_STREQ(home.Nombre_Baliza.Texto(), "HOME");
  // The receiver pads the description with dashes, "house---", and they are removed on reading.
  EXPECT_STREQ(home.Descripcion.Texto(), "house");
  EXPECT_STREQ(home.Simbolo.Texto(), "Waypoint");
  EXPECT_NEAR(balizas.Baliza(balizas.Primer_Indice() + 1).Coord.Longitud, -(2 + 16 / 60.0), 1e-6);
}

TEST_F(MLR_Nmea, UploadsGoOutInTheReceiversLayout) {
  auto e = Memoria({});
  TRuta ruta(nullptr);
  ruta.Num_Ruta_GPS = 4;
  for (int i = 0; i < 11; ++i) {
    auto* w = new TBaliza(&ruta);
    // The first name tests three changes at once: the accent is removed, the letters become
    // capitals and the waypoint sentence cuts the name to six, giving ABCDEF.
    w->Nombre_Baliza = i == 0 ? "ábcdefgh" : ("W" + std::to_string(i)).c_str();
    w->Descripcion = i == 0 ? "quay" : "";
    w->Simbolo = i == 0 ? "Marina" : "Waypoint";  // Marina has no MLR character
    w->Coord.Latitud = 41.5;
    w->Coord.Longitud = 2.25 + i / 1000.0;
    ruta.Inserta_Baliza(w, -1, false);
  }
  mlr_.Envia_Ruta(nullptr, ruta, &p_, nullptr);
  std::vector<std::string> lineas;
  // Cuts the output after each CR LF and keeps the line end, so that a line can be compared with a
  // complete sentence from LMlr.
  for (size_t i = 0, j; (j = e->escrito.find("\r\n", i)) != std::string::npos; i = j + 2)
    lineas.push_back(e->escrito.substr(i, j + 2 - i));
  // 11 waypoint sentences plus 3 route sentences, since a route sentence takes five names: 5 + 5 +
  // 1. The waypoints go out first.
  ASSERT_EQ(lineas.size(), 14u);
  EXPECT_EQ(lineas[0], LMlr("GPWPL,4130.000,N,00215.000,E,ABCDEF5quay"));
  EXPECT_EQ(lineas[11], LMlr("GPRTE,3,1,C,04,ABCDEFGH,W1,W2,W3,W4"));  // route names are not cut
  EXPECT_EQ(lineas[12], LMlr("GPRTE,3,2,C,04,W5,W6,W7,W8,W9"));
  EXPECT_EQ(lineas[13], LMlr("GPRTE,3,3,C,04,W10"));
  EXPECT_EQ(p_.esperas, std::vector<int>(14, 500));

  // A track goes out as one polyline of WPL vertices per segment.
  e->escrito.clear();
  // The output was cleared just before, because the comparison at the end covers the whole text
  // written and not only its tail.
  VectorP<TVolGPS> tracks(1, 1, true);
  auto* v = new TVolGPS(nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* q = new TPuntVol(v);
    q->Coord.Latitud = 41.5;
    q->Coord.Longitud = 2.25 + i / 60.0;
    // The third point starts a new segment. In the expected names the first vertex of a segment
    // ends in C and a following one in A, so the three points give C, A, C, although the first
    // point itself is marked as continuing.
    q->Continua = i == 2 ? 0 : 1;
    v->Anyade_Punto(q, false, false);
  }
  tracks.Inserta(v);
  mlr_.Envia_Track(nullptr, tracks, &p_, nullptr);
  EXPECT_EQ(e->escrito, LMlr("GPWPL,4130.000,N,00215.000,E,EEEEEEFC") + LMlr("GPWPL,4130.000,N,00216.000,E,EEEEEEFA") +
                            LMlr("GPWPL,4130.000,N,00217.000,E,EEEEEEFC"));
}

// A vector map goes out polyline by polyline as WPL vertices through the
// map's polyline set; without a set the upload fails instead of sending
// nothing as a success.
TEST_F(MLR_Nmea, VectorMapUpload) {
  TCjtoPolilineasCoords cjto(nullptr);
  for (int k = 0; k < 2; ++k) {
    auto* pl = new TPolilineaCoords(&cjto);
    // TPuntoCoord takes longitude before latitude. The steps of 1/60 degree are whole minutes, so
    // the sentences below show round values: 00215 to 00216 and 4130 to 4131.
    for (int i = 0; i < 2; ++i) pl->Anyade_Punto(TPuntoCoord(2.25 + i / 60.0, 41.5 + k / 60.0, 0.f));
    cjto.Anyade_Polilinea(pl);
  }
  auto* mapa = reinterpret_cast<TMapaVectorial*>(&cjto);  // only the hook reads it
  auto e = Memoria({});
  try {
    mlr_.Envia_Mapa_Vectorial(nullptr, &p_, mapa, nullptr);
    ADD_FAILURE() << "sent without a vector map";
  } catch (const TErrorPr& error) {
    EXPECT_EQ(error.Mensaje, "No vector map to send");
  }
  EXPECT_EQ(e->escrito, "");
  // The hook undoes the cast made above and gives the set back. It is cleared again after the
  // upload, since it is shared beyond this test and refers to a local object.
  Pon_Polilineas_Mapa_Vectorial([&](TMapaVectorial* m) { return reinterpret_cast<TCjtoPolilineasCoords*>(m); });
  mlr_.Envia_Mapa_Vectorial(nullptr, &p_, mapa, nullptr);
  Pon_Polilineas_Mapa_Vectorial(nullptr);
  EXPECT_EQ(e->escrito, LMlr("GPWPL,4130.000,N,00215.000,E,EEEEEEFC") + LMlr("GPWPL,4130.000,N,00216.000,E,EEEEEEFA") +
                            LMlr("GPWPL,4131.000,N,00215.000,E,EEEEEEFC") +
                            LMlr("GPWPL,4131.000,N,00216.000,E,EEEEEEFA"));
}

TEST_F(MLR_Nmea, PointCountQueries) {
  EXPECT_EQ(mlr_.Numero_Puntos_Track(&p_, 0), 8000);  // not asked
  mlr_.Pregunta_Puntos_Track = true;
  // With the query switched on but no port to ask, a different fixed count is returned, 32000
  // instead of 8000.
  EXPECT_EQ(mlr_.Numero_Puntos_Track(nullptr, 0), 32000);
  auto e = Memoria({{10, LMlr("GPGGA,1") + LMlr("PMLR,NUMTRACKPOINTS,345")}});
  EXPECT_EQ(mlr_.Numero_Puntos_Track(&p_, 0), 345);
  // For track 0 the receiver is put back into its mode after the answer. The query for a numbered
  // track, below, writes a single sentence with the track number in it, 0001.
  EXPECT_EQ(e->escrito, "$PMLR,58,00,02B0\r\n" + kModo_Mlr);
  p_.Cierra();
  e = Memoria({{10, LMlr("PMLR,TRACKINFO,1,1200,260612101500")}});
  EXPECT_EQ(mlr_.Numero_Puntos_Track(&p_, 1), 1200);
  EXPECT_EQ(e->escrito, "$PMLR,58,02,0001,039F\r\n");
  // Replies that must not be taken as a count: another sentence, one without its number, a
  // TRACKINFO without its last field, and silence.
  struct Caso {
    int track;
    std::string respuesta;
    const char* error;
  } casos[] = {
      {0, LMlr("PMLR,NUMTRACKS,3"), "Error MLR-76"},
      {0, LMlr("PMLR,NUMTRACKPOINTS"), "Error MLR-78 > 2"},
      {2, LMlr("PMLR,TRACKINFO,2,5"), "Error MLR-79"},
      {2, "", "Error MLR-79"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.error);
    p_.Cierra();
    Memoria({{10, c.respuesta}});
    try {
      mlr_.Numero_Puntos_Track(&p_, c.track);
      FAIL();
    } catch (const TErrorPr& x) {
      EXPECT_STREQ(x.Mensaje.Texto(), c.error);
      EXPECT_TRUE(x.Reintentable);
    }
  }
  std::vector<int> baudios;
  int defecto = 0;
  DString t;
  mlr_.Lista_Baudios(baudios, defecto, t);
  EXPECT_EQ(baudios, std::vector<int>{4800});
  // The cases above were still asked of the receiver, so the flag was on until the last of them.
  // By now it is off again, and a new count needs it to be set first.
  EXPECT_FALSE(mlr_.Pregunta_Puntos_Track);
}

TEST_F(MLR_Nmea, BrokenStreamsAndReplies) {
  std::string sin_tr;
  // Eleven ordinary waypoints with different names: the list never comes round to a repeated one,
  // so the download has to give up by itself for lack of TR points.
  for (int i = 0; i < 11; ++i) sin_tr += LMlr("GPWPL,4130.000,N,00215.000,E,WP" + std::to_string(i) + "    5----");
  struct Caso {
    const char* nombre;
    // Chooses the call to test: true asks for the version, false downloads the track.
    bool identificacion;
    std::string llegan;
    std::string resultado;  // the version, or the error
    int puntos;
  } casos[] = {
      {"a point missing", false, TR_Mlr(0, 'x', 1, "100000") + TR_Mlr(1, 'A', 1, "100001") + TR_Mlr(3, 'A', 1, "100003"),
       "Error in the track point number", 2},
      {"no track points", false, sin_tr, "No TR points received.", 0},
      {"silence", false, "", Idioma_Comunicaciones.Texto(1), 0},
      {"six fields", true, LMlr("PMLR,IDGPS,01,SP24,OWNER,SECOND"), "SP24", 0},
      {"another reply", true, LMlr("PMLR,NUMTRACKS,3"), "Error MLR-16", 0},
      {"three fields", true, LMlr("PMLR,IDGPS,01"), "Error MLR-18 > 3", 0},
      {"a name never set", true, LMlr("PMLR,IDGPS,01,SP24,\xFF\xFF,SECOND"), "SP24", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    p_.Cierra();
    Memoria({{10, c.llegan}});
    VectorP<TVolGPS> tracks(1, 1, true);
    try {
      if (c.identificacion) {
        DString v, a, b, d("x");
        // d starts as "x", so the empty result for the FF FF name proves that it was really
        // overwritten. The short reply with six fields still gives the model, SP24, as version.
        mlr_.Pregunta_Version(nullptr, v, &p_, nullptr, nullptr, false, a, b, d, 2);
        EXPECT_EQ(std::string(v.Texto()), c.resultado);
        EXPECT_STREQ(d.Texto(), std::string(c.nombre) == "a name never set" ? "" : "OWNER");
      } else {
        mlr_.Recibe_Tracks(nullptr, tracks, &p_, nullptr, false, -1);
        FAIL();
      }
    } catch (const TErrorPr& x) {
      EXPECT_EQ(std::string(x.Mensaje.Texto()), c.resultado);
      EXPECT_TRUE(x.Reintentable);
    }
    // Points received before the failure are kept: with numbers 0, 1 and 3 the first two stay in
    // the track.
    if (!c.identificacion) EXPECT_EQ(tracks.Elem(tracks.Primer_Indice()).Num_Puntos(), c.puntos);
  }
}

TEST_F(MLR_Nmea, KenwoodTakesAWaypointSentenceAsALivePosition) {
  TProtocolo_Kenwood_Nmea kenwood;
  Memoria({{10, LMlr("GPWPL,4130.000,N,00215.000,E,EA3XYZ")}});
  TVecDatosGPSActual lista;
  TErrorPr e;
  TTempsUTC antes;
  antes.Pon_Ahora();
  ASSERT_TRUE(kenwood.Pregunta_Datos_Actual(lista, &p_, nullptr, false, e, nullptr)) << e.Mensaje.Texto();
  const TDatosGPSActual& d = lista.Ultimo();
  EXPECT_TRUE(d.Fix);
  EXPECT_NEAR(d.Coord.Latitud, 41.5, 1e-9);
  EXPECT_STREQ(d.Id_Movil.Texto(), "EA3XYZ");
  // The sentence carries no time, so the position gets the current one. The 5 seconds leave room
  // for a slow machine.
  EXPECT_LT(std::abs(d.Hora.Diferencia(antes).Segundos()), 5.0);
  // Both flags start at the opposite of the expected value, so a call that leaves one untouched is
  // noticed.
  bool datum = false, geoide = true;
  kenwood.Opciones_Puertos_Aux(datum, geoide);
  EXPECT_TRUE(datum);
  EXPECT_FALSE(geoide);
}

TEST_F(MLR_Nmea, TextsAndRegistration) {
  struct Caso {
    int comanda;
    int instrucciones, aviso;  // language texts, 0 none
  } casos[] = {{3, 44, 44}, {16, 44, 44}, {7, 36, 0}, {2, 47, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.comanda);
    DString i, a;
    EXPECT_TRUE(mlr_.Texto_Instrucciones(nullptr, c.comanda, i));
    EXPECT_STREQ(i.Texto(), Idioma_Comunicaciones.Texto(c.instrucciones));
    EXPECT_EQ(mlr_.Texto_Aviso(nullptr, c.comanda, a), c.aviso != 0);
    if (c.aviso) EXPECT_STREQ(a.Texto(), Idioma_Comunicaciones.Texto(c.aviso));
  }
  // Makes sure that the texts compared above exist; otherwise two empty strings would count as
  // equal.
  for (int n : {17, 36, 44, 47}) EXPECT_STRNE(Idioma_Comunicaciones.Texto(n), "");
  Registra_Protocolos_MLR_Nmea();
  TListaProtocolos l;
  l.Rellena();
  // The factories are cleared once the list is filled, so that other tests do not see them. The
  // objects already in l stay usable.
  Registra_Protocolo(PROT_MLR_NMEA, nullptr);
  Registra_Protocolo(PROT_KENWOOD, nullptr);
  EXPECT_NE(dynamic_cast<TProtocolo_MLR_Nmea*>(&l.Elem(PROT_MLR_NMEA)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocolo_Kenwood_Nmea*>(&l.Elem(PROT_KENWOOD)), nullptr);
  EXPECT_STREQ(l.Elem(PROT_KENWOOD).Codigo().Texto(), "NMEA");
  EXPECT_EQ(l.Elem(PROT_MLR_NMEA).Baudios_Defecto(nullptr, 0), 4800);
}

}  // namespace
