// The Aircotec instruments: a simulated TOP Navigator on a pseudo-terminal
// sends its flight lines (and the fast variants) and exchanges "@@WP" and
// "@@RT" messages with "@@OK"; faults and time-outs run on a port in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Datums.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_top.h"
#include "Puerto_com.h"
#include "Ruta.h"
#include "Top_simulado.h"
#include "Vol_gps.h"

namespace prueba_top {

std::string Hex(long v, int cifras) { return kit::Hex_TOP(v, cifras); }
// Builds a header of 78 characters unless told otherwise, the usual length. Of the default
// take-off text the flight keeps just the part before the dot.
std::string Cabecera(int datum_codigo, const std::string& despegue = "LA MOLINA.0X", int largo = 78) {
  return kit::Cabecera_TOP(datum_codigo, despegue, largo);
}
// Arguments are raw units: climb in tenths of m/s with its sign given apart by sube, airspeed in
// half km/h, and heading in steps of two degrees. Ground speed is in half km/h up to 127 and
// follows another scale above that.
std::string Posicion(double lat, double lon, int alt, int vs, bool sube, int aire, int suelo, int rumbo) {
  return kit::Posicion_TOP(lat, lon, alt, vs, sube, aire, suelo, rumbo);
}
// Wind speed is in half km/h and its direction in steps of two degrees, so 30 and 90 mean 15 km/h
// from 180 degrees.
std::string Hora_Viento(int h, int m, int s, int viento, int dir) { return kit::Hora_Viento_TOP(h, m, s, viento, dir); }

const std::string kFin = "99999\n";

// Records what a transfer notifies and can play the user who cancels: once cancelar_en elements
// have been notified it raises cancela, whose address the test gives to the protocol. With
// cancelar_en at zero it never cancels.
class Notas : public TEventoGPS {
 public:
  void Notifica(int mensaje, int wparam, int lparam) override {
    if (mensaje == MSG_TOTAL_ELEMENTOS) total = wparam;
    if (mensaje == MSG_ELEMENTO) {
      pasos.push_back({wparam, lparam});
      if (cancelar_en > 0 && int(pasos.size()) >= cancelar_en) cancela = true;
    }
    if (mensaje == 0x1642) ++permite_acabar;
  }
  void Notifica_Texto(int mensaje, const char* texto) override {
    if (mensaje == 0x1639) avisos.push_back(texto);
  }
  int total = -1, permite_acabar = 0, cancelar_en = 0;
  std::vector<std::pair<int, int>> pasos;
  std::vector<std::string> avisos;
  // Volatile because the protocol watches it through a pointer while notifications change it in
  // the middle of a transfer.
  volatile bool cancela = false;
};

// Returns the message of the error thrown, or an empty text if there was none. The optional copy
// gives access to the detail and the retry mark, and is left untouched when nothing is thrown.
std::string Error_De(const std::function<void()>& f, TErrorPr* copia = nullptr) {
  try {
    f();
  } catch (const TErrorPr& e) {
    if (copia) *copia = e;
    return e.Mensaje.Texto();
  }
  return "";
}

// Tests use either a pseudo-terminal with a simulated instrument, when the exchange matters, or
// puerto_ on a channel in memory, when the arriving bytes are enough. The time shift is global and
// is saved and restored around each test.
class Aircotec : public ::testing::Test {
 protected:
  void SetUp() override {
    antes_ = Desfase_Horario;
    Desfase_Horario = TDifTemps(-7200);  // UTC = local - 2 h
    // Headers carry the datum as a code, not as its index in the list, so the code of datum 0 is
    // looked up here.
    wgs84_ = Lista_Datums.Datum(0).Codigo;
  }
  // Removing the channel here covers tests that stop early at an assertion, so that the next one
  // does not open a port in memory by mistake.
  void TearDown() override {
    Desfase_Horario = antes_;
    kit::TCanalMemoria::Desinstala();
  }
  // A port in memory holding these arrivals.
  void Memoria(std::vector<std::pair<int64_t, std::string>> llegadas) {
    // The channel has to be in place before the port is opened, since opening is what connects the
    // port to it.
    estado_ = kit::TCanalMemoria::Instala();
    estado_->llegadas = std::move(llegadas);
    ASSERT_TRUE(puerto_.Abre(0, 9600, true));
  }
  TDifTemps antes_;
  int wgs84_ = -1;
  TPuertoCom puerto_;
  std::shared_ptr<kit::TCanalMemoria::TEstado> estado_;
};

// The sign of a hex field depends on its width. "FFFE" has 16 bits, so it is 65534 - 65536 = -2;
// "FF" has 8 and is -1, while "00FF" stays 255 because its top bit is clear.
TEST_F(Aircotec, HexFieldsAndGroundSpeed) {
  struct Caso {
    const char* texto;
    bool sin_signo;
    long valor;
  } casos[] = {{"FFFE", false, -2}, {"8000", false, -32768}, {"7FFF", false, 32767}, {"FFFE", true, 65534},
               {"00FF", false, 255}, {"FF", false, -1}, {"FF", true, 255}, {"0A", false, 10}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(Hex_Aircotec(c.texto, 0, std::string(c.texto).size(), c.sin_signo), c.valor);
  }
  // Up to 127 a step is half a km/h; from 128 on it is a whole one and the speed is the value
  // minus 63: 128 gives 65 and 255 gives 192.
  EXPECT_EQ(Velocidad_Suelo_Aircotec(127), 63.5);
  EXPECT_EQ(Velocidad_Suelo_Aircotec(128), 65.0);
  EXPECT_EQ(Velocidad_Suelo_Aircotec(255), 192.0);
}

TEST_F(Aircotec, TopFlightFromThePseudoTerminal) {
  std::string vuelo = Cabecera(wgs84_);
  // Climb alternates between up and down, and point 7 takes a ground speed of 200, beyond the
  // half-unit range, so both branches of each conversion are used.
  for (int i = 0; i < 8; ++i)
    vuelo += Posicion(41.5 + i * 0.001, 2.25 - i * 0.001, 1500 + i, 12, i % 2 == 0, 80, i == 7 ? 200 : 60, 45);
  // 10:00:00 local: the last six points (2 to 7) are later and are pulled
  // back to 08:00:00 UTC; point 1, older, stays.
  vuelo += Hora_Viento(10, 0, 0, 30, 90);
  // A position after the wind line, south and west of the origin, shows that the signs survive and
  // that the clock goes on from the corrected time.
  vuelo += Posicion(-0.5, -0.25, 20, 3, false, 0, 128, 0) + kFin;

  kit::TPty pty;
  pty.Entra_Como_COM(20);
  kit::TDispositivoSimulado d(pty);
  d.Baudios(57600).Silencio(100).Envia(vuelo);
  d.Arranca();
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(20, 57600, true));
  TProtocoloTOP top;
  DString v, a, b, c;
  TErrorPr e;
  // The connection only prepares the transfer; this instrument sends by itself, which the empty
  // Recibido() below confirms.
  ASSERT_TRUE(top.ConectaP(nullptr, &p, v, nullptr, nullptr, 2, a, b, c, true, e));
  VectorP<TVolGPS> tracks(1, 1, true);
  Notas notas;
  top.Recibe_Tracks(&notas, tracks, &p, nullptr, true, -1);
  // The simulated instrument is finished before its record of received bytes is read.
  d.Termina();
  EXPECT_EQ(d.Recibido(), "");  // nothing is sent to the instrument

  const TVolGPS& t = tracks.Elem(0);
  // The total announced is 5940, not the number of points: the instrument does not say in advance
  // how many will come.
  EXPECT_EQ(notas.total, int(1.1 * 5400));
  EXPECT_STREQ(t.Despegue.Texto(), "LA MOLINA");
  EXPECT_EQ(t.Numero_Vuelo_Aparato, 0xA5);
  EXPECT_EQ(t.Alt_Max_Guardada, 2750);
  EXPECT_FLOAT_EQ(t.Ascenso_Max_Guardado, 4.5f);
  EXPECT_FLOAT_EQ(t.Descenso_Max_Guardado, 6.2f);
  EXPECT_STREQ(t.Id_Registrador.Texto(), "Aircotec TOP Navigator TNCOM  Ver:V7");
  EXPECT_STREQ(t.Id_Registrador_2.Texto(), "4660");
  EXPECT_STREQ(t.Codigo_Aparato.Texto(), "ATN");
  EXPECT_TRUE(t.Tiene_Desfase_Horario);
  ASSERT_EQ(t.Num_Puntos(), 9);
  const TTempsUTC cero = TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, 8, 0, 0);
  // Point 1 keeps its extra second: only the last six positions before the wind line are
  // corrected, and it is the seventh counting back.
  const double segundos[] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.Punto(i).Hora.Diferencia(cero).Segundos(), segundos[i]);
  }
  const TPuntVol& q = t.Punto(3);
  EXPECT_NEAR(q.Coord.Latitud, 41.503, 1e-6);
  EXPECT_NEAR(q.Coord.Longitud, 2.247, 1e-6);
  EXPECT_EQ(q.Coord.Altitud, 1503.f);
  EXPECT_EQ(q.Alt_Baro, 1503.f);
  // Point 3 was built with sube false, so the 12 tenths become a descent.
  EXPECT_FLOAT_EQ(q.Vario, -1.2f);  // flag bit 1 clear
  EXPECT_FLOAT_EQ(t.Punto(2).Vario, 1.2f);
  // The raw 80 is 40 km/h; the factor 0.2777..., 1/3.6, turns it into m/s.
  EXPECT_FLOAT_EQ(q.Vel_Aire, float(40 * 0.2777777777777778));
  EXPECT_FLOAT_EQ(q.Velocidad, float(30 * 0.2777777777777778));
  EXPECT_FLOAT_EQ(t.Punto(7).Velocidad, float(137 * 0.2777777777777778));
  EXPECT_FLOAT_EQ(t.Punto(8).Velocidad, float(65 * 0.2777777777777778));
  // Unlike the Suunto protocol, this one stores headings in degrees: 45 steps of two make 90.
  EXPECT_EQ(q.Rumbo, 90.f);
  // The wind line comes after the position it belongs to, so its values go to the last point
  // already stored.
  EXPECT_FLOAT_EQ(t.Punto(7).Vel_Viento, float(15 * 0.2777777777777778));
  EXPECT_EQ(t.Punto(7).Dir_Viento, 180);
  EXPECT_NEAR(t.Punto(8).Coord.Latitud, -0.5, 1e-9);
  EXPECT_NEAR(t.Punto(8).Coord.Longitud, -0.25, 1e-9);
  EXPECT_EQ(t.Punto(8).Hora.Diferencia(cero).Segundos(), 0);  // the running time after the wind line
  ASSERT_EQ(t.Campos_Punto.Num_Elems(), 7);
}

TEST_F(Aircotec, TopLinesInTheWrongPlace) {
  const std::string h = Cabecera(wgs84_);
  const std::string pos = Posicion(41.5, 2.25, 100, 0, true, 0, 0, 0);
  // Each row gives the bytes that arrive, the message and detail expected (empty for success) and
  // the points left in the flight. A fault does not remove what was stored before it: the second
  // header still leaves one point.
  struct Caso {
    const char* nombre;
    std::string datos;
    std::string error;
    std::string detalle;
    int puntos;
  } casos[] = {
      {"end first: empty track", kFin, "", "", 0},
      {"79-character header", Cabecera(wgs84_, "X", 79) + pos + kFin, "", "", 1},
      {"second header", h + pos + h, Idioma_Comunicaciones.Texto(1), " Header received not first" + h.substr(0, 78), 1},
      {"position first", pos, Idioma_Comunicaciones.Texto(1), "Position packet received first", 0},
      {"time first", Hora_Viento(1, 2, 3, 0, 0), Idioma_Comunicaciones.Texto(1),
       "Time & wind packet received first", 0},
      {"empty line", h + "\n", Idioma_Comunicaciones.Texto(24), "", 0},
      {"line of 20", h + std::string(20, 'A') + "\n", std::string(Idioma_Comunicaciones.Texto(59)) + "\r\n Data: 20",
       std::string(20, 'A'), 0},
      {"unknown datum", Cabecera(0x7E), "Datum not recognised by Senderix", "126", 0},
      {"datum codes are signed hex", Cabecera(0xEE), "Datum not recognised by Senderix", "-18", 0},
  };
  // Code 0x7E is read as 126, but 0xEE has its top bit set and is 238 - 256 = -18, which is how
  // the detail shows it.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Memoria({{10, c.datos}});
    TProtocoloTOP top;
    VectorP<TVolGPS> tracks(1, 1, true);
    TErrorPr x;
    EXPECT_EQ(Error_De([&] { top.Recibe_Tracks(nullptr, tracks, &puerto_, nullptr, true, -1); }, &x), c.error);
    if (!c.error.empty()) {
      EXPECT_EQ(std::string(x.Detalle.Texto()), c.detalle);
      // Faults in the data are marked as worth retrying; cancelling, further down, is not.
      EXPECT_TRUE(x.Reintentable);
    } else {
      EXPECT_FALSE(tracks.Elem(0).Recalculo_Pendiente);
    }
    EXPECT_EQ(tracks.Elem(0).Num_Puntos(), c.puntos);
    // The port is closed before its channel is removed, so each row starts with a new channel and
    // no bytes left from the one before.
    puerto_.Cierra();
    kit::TCanalMemoria::Desinstala();
  }
  // Silence raises after eight empty reads; cancelling after a line.
  Memoria({{10, h}});
  TProtocoloTOP top;
  VectorP<TVolGPS> tracks(1, 1, true);
  TErrorPr x;
  EXPECT_EQ(Error_De([&] { top.Recibe_Tracks(nullptr, tracks, &puerto_, nullptr, true, -1); }, &x),
            Idioma_Comunicaciones.Texto(1));
  EXPECT_STREQ(x.Detalle.Texto(), " Packets stopped arriving");
  puerto_.Cierra();
  Memoria({{10, h + pos + pos}});
  // The flag is already raised when the call begins, so the download must end at its first check
  // although more lines are waiting.
  volatile bool cancela = true;
  EXPECT_EQ(Error_De([&] { top.Recibe_Tracks(nullptr, tracks, &puerto_, &cancela, true, -1); }, &x),
            Idioma_Comunicaciones.Texto(8));
  EXPECT_FALSE(x.Reintentable);
}

// Fast header: "@tn"/"@xc", version, instrument, date and time, datum, record count.
std::string Cabecera_Rapida(const char* tipo, int registros, int datum, bool larga = true) {
  // The long form has one more version character and four more of filler, which makes 38
  // characters against 33. The date is 12 June 2026 and the time 10:15:00, with no mark of whether
  // it is local or UTC: the protocol class decides that.
  std::string h = std::string(tipo) + (larga ? "V123" : "V12") + Hex(0x00FF, 4) + ".." + "26" + "06" + "12" +
                  "101500" + Hex(datum, 2) + Hex(registros, 4);
  return h + (larga ? "......." : "...") + "\n";
}

// Coordinates count hundredths of a minute, 6000 to the degree, so 7.5 becomes 45000. There is no
// time field, and the reader has to derive the time from the record's position in the sequence.
std::string Registro_Corto(double lat, double lon, int alt) {
  return "...." + Hex(std::lround(lat * 6000), 6) + Hex(std::lround(lon * 6000), 6) + Hex(alt, 4) + "...\n";
}

// Carries its own seconds since the header, and coordinates four times finer, 24000 to the degree:
// 7.5 becomes 180000.
std::string Registro_Largo(int segundos, double lat, double lon, int alt) {
  return "...." + Hex(segundos, 4) + ".." + Hex(std::lround(lat * 24000), 6) + Hex(std::lround(lon * 24000), 6) +
         Hex(alt, 4) + "\n";
}

// Checks both fast formats, how many records may be missing before silence counts as an error, and
// the faults in headers and records.
TEST_F(Aircotec, FastDownloads) {
  struct Caso {
    const char* nombre;
    bool xc;
    std::string datos;
    std::string error;
    int puntos;
    int hora_utc;  // hour of the header in UTC
  } casos[] = {
      {"@tn short records, local time", false, "", "", 25, 8},
      {"@xc long records, UTC", true, "", "", 25, 10},
      {"ten missing: ends", false, "", "", 15, 8},
      {"eleven missing: silence", false, "", Idioma_Comunicaciones.Texto(1), 14, 8},
      {"wrong start", false, "@tx" + Cabecera_Rapida("@tn", 5, wgs84_).substr(3), "Error at the start of the header", 0, 0},
      {"wrong length", false, "@tn12345\n", std::string(Idioma_Comunicaciones.Texto(59)) + "\r\n Len: 8\r\n Data: @tn12345", 0, 0},
      {"short record", false, Cabecera_Rapida("@tn", 5, wgs84_) + "0123456789\n", "Error in the length of the packet", 0, 0},
  };
  // Not const, because rows without data have their bytes generated here from the name and the
  // format.
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.datos.empty()) {
      // The beginning of the row's name decides how many of the 25 announced records are left out.
      // With ten missing the download ends normally with 15 points; with eleven it fails and keeps
      // the 14 received.
      const int faltan = std::string(c.nombre).rfind("ten", 0) == 0 ? 10 : std::string(c.nombre).rfind("eleven", 0) == 0 ? 11 : 0;
      c.datos = Cabecera_Rapida(c.xc ? "@xc" : "@tn", 25, wgs84_, c.xc);
      for (int i = 0; i < 25 - faltan; ++i)
        c.datos += c.xc ? Registro_Largo(3 * i, 46.0 + i * 0.0005, 7.5, 900 + i) : Registro_Corto(46.0 + i * 0.01, 7.5, 900 + i);
    }
    Memoria({{10, c.datos}});
    // The base pointer lets one loop drive both classes, and it owns the protocol for this round.
    std::unique_ptr<TProtocolo> p(c.xc ? static_cast<TProtocolo*>(new TProtocoloAircotec_XC_MXP) : new TProtocoloTOP_Rapido);
    VectorP<TVolGPS> tracks(1, 1, true);
    Notas notas;
    TErrorPr x;
    EXPECT_EQ(Error_De([&] { p->Recibe_Tracks(&notas, tracks, &puerto_, nullptr, true, -1); }, &x), c.error);
    if (!c.error.empty()) EXPECT_TRUE(x.Reintentable);
    const TVolGPS& t = tracks.Elem(0);
    EXPECT_EQ(t.Num_Puntos(), c.puntos);
    if (c.puntos > 0 && c.error.empty()) {
      EXPECT_EQ(notas.total, 25);
      // The header says 10:15. The short format means local time, so two hours come off and it
      // becomes 08:15 UTC; the long format is already in UTC.
      const TTempsUTC h0 = TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, c.hora_utc, 15, 0);
      EXPECT_EQ(t.Punto(0).Hora, h0);
      // Point 4 is 40 seconds in when records are taken as ten seconds apart, and 12 when each
      // gives its own time, 4 times 3.
      EXPECT_EQ(t.Punto(4).Hora.Diferencia(h0).Segundos(), c.xc ? 12 : 40);
      EXPECT_NEAR(t.Punto(4).Coord.Latitud, c.xc ? 46.002 : 46.04, 1e-6);
      EXPECT_NEAR(t.Punto(4).Coord.Longitud, 7.5, 1e-6);
      EXPECT_EQ(t.Punto(4).Coord.Altitud, 904.f);
      // The version takes four characters in the long header and three in the short one, so
      // reading the wrong width would show here.
      EXPECT_STREQ(t.Id_Registrador.Texto(), c.xc ? "Aircotec XC Trainer MXP  Ver:V123" : "Aircotec Top Navigator PWC  Ver:V12");
      // The hex instrument field 00FF is shown in decimal.
      EXPECT_STREQ(t.Id_Registrador_2.Texto(), "255");
    }
    puerto_.Cierra();
    kit::TCanalMemoria::Desinstala();
  }
}

TEST_F(Aircotec, AnswersAndRegistration) {
  TProtocoloTOP top;
  TProtocoloTOP_Rapido rapido;
  TProtocoloAircotec_XC_MXP xc;
  EXPECT_EQ(top.Nombre(), DString("Aircotec TOP Navigator TNCOM"));
  EXPECT_EQ(rapido.Nombre(), DString("Aircotec Top Navigator PWC"));
  EXPECT_EQ(xc.Nombre(), DString("Aircotec XC Trainer MXP"));
  EXPECT_EQ(xc.Codigo(), DString("ATN"));
  EXPECT_EQ(xc.MXP, 1);
  EXPECT_EQ(rapido.MXP, 0);
  // The same protocol gives different default speeds by command: -1 for command 2, so no speed is
  // imposed, and 9600 for command 1.
  EXPECT_EQ(top.Baudios_Defecto(nullptr, 2), -1);
  EXPECT_EQ(top.Baudios_Defecto(nullptr, 1), 9600);
  // Each row lists the speeds offered, in order, and the one preselected.
  struct Caso {
    TProtocolo* p;
    std::vector<int> baudios;
    int defecto;
  } casos[] = {{&top, {9600, 57600}, 9600}, {&rapido, {19200, 57600, 115200}, 19200}, {&xc, {19200, 57600}, 19200}};
  for (const Caso& c : casos) {
    std::vector<int> b;
    int d = 0;
    DString t;
    c.p->Lista_Baudios(b, d, t);
    EXPECT_EQ(b, c.baudios);
    EXPECT_EQ(d, c.defecto);
  }
  // The text starts with "<" to show that instructions are added to it and do not replace it; the
  // digit in front is the value returned. "1<" therefore means accepted without text, and "0<" a
  // command without instructions.
  auto texto = [](TProtocolo& p, int comanda) {
    DString t("<");
    const bool hay = p.Texto_Instrucciones(nullptr, comanda, t);
    return std::string(hay ? "1" : "0") + t.Texto();
  };
  const std::string c34 = Idioma_Comunicaciones.Texto(34);
  EXPECT_EQ(texto(top, 2), "1<" + c34 + Idioma_Comunicaciones.Texto(35));
  EXPECT_EQ(texto(rapido, 8), "1<" + c34 + Idioma_Comunicaciones.Texto(40));
  EXPECT_EQ(texto(xc, 20), "1<");
  EXPECT_EQ(texto(xc, 1), std::string("1<") + Idioma_Comunicaciones.Texto(38));
  EXPECT_EQ(texto(top, 5), std::string("1<") + Idioma_Comunicaciones.Texto(37));
  EXPECT_EQ(texto(top, 9), "0<");
  EXPECT_FALSE(top.Puede_Pregunta_Version() || top.Puede_Tiempo_Real() || top.Puede_Enviar_Tracks() ||
               top.Recibe_Balizas_Con_Vuelo());
  EXPECT_TRUE(top.Puede_Recibir_Tracks() && top.Puede_Enviar_Balizas() && top.Puede_Recibir_Balizas(nullptr) &&
              top.Puede_Enviar_Ruta() && top.Puede_Recibir_Rutas());
  EXPECT_EQ(Error_De([&] { top.Apaga(nullptr); }), "NOP");
  VectorP<TVolGPS> tracks(1, 1, true);
  EXPECT_EQ(Error_De([&] { xc.Envia_Track(nullptr, tracks, nullptr, nullptr); }), Idioma_Comunicaciones.Texto(30));

  // Registration must come before Rellena, which builds the list from the registered protocols.
  Registra_Protocolos_Aircotec();
  TListaProtocolos l;
  l.Rellena();
  // The register is global, so the entries are withdrawn for the sake of other tests. The list
  // already has its objects, and the checks below still find them.
  for (int n : {PROT_TOP, PROT_TOP_RAPIDO, PROT_AIRCOTEC_XC}) Registra_Protocolo(n, nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloTOP*>(&l.Elem(PROT_TOP)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloTOP_Rapido*>(&l.Elem(PROT_TOP_RAPIDO)), nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloAircotec_XC_MXP*>(&l.Elem(PROT_AIRCOTEC_XC)), nullptr);
}

// ---------------------------------------------------------------- waypoints

TBaliza* Baliza(const char* nombre, double lat, double lon, float alt) {
  auto* b = new TBaliza(nullptr);
  b->Nombre_Baliza = nombre;
  b->Coord.Latitud = lat;
  b->Coord.Longitud = lon;
  b->Coord.Altitud = alt;
  return b;
}

// A received message as the instrument sends it.
std::string Mensaje(const std::string& nombre, double lat, double lon, int alt) {
  // The message comes from the protocol's own encoder, so tests that receive it check that
  // decoding undoes encoding. The exact bytes are fixed on their own in WaypointMessagesSent.
  TBaliza* b = Baliza(nombre.c_str(), lat, lon, float(alt));
  std::string m = TProtocoloTOP::Mensaje_Baliza(*b);
  delete b;
  return m;
}

// Fixes the 31 bytes of a waypoint message: mark, altitude with the high byte first, name padded
// to 11, latitude and longitude in three bytes each with the low byte first, checksum and line
// end.
TEST_F(Aircotec, WaypointMessagesSent) {
  struct Caso {
    const char* nombre;
    double lat, lon;
    float alt;
    std::string bytes_nombre;
    std::string lat_bytes;
    int alt_enviada;
  } casos[] = {
      {"SUR", -10.5, 2.0, -20.f, "SUR        ", "\xE8\x09\xFF", 0},
      {"Ábaco", 41.0, 2.0, 1234.9f, "Abaco      ", std::string("\xF0\xC0\x03", 3), 1234},
      {"A name too long", 0.0001, 0, 10.f, "A name too ", std::string("\x00\x00\x00", 3), 10},
  };
  // -10.5 degrees is -63000 hundredths of a minute, 0xFF09E8 in 24 bits, sent as E8 09 FF. 0.0001
  // degrees is 0.6 and is cut to zero. A negative altitude is sent as 0, and accented letters lose
  // their accent.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TBaliza* b = Baliza(c.nombre, c.lat, c.lon, c.alt);
    const std::string m = TProtocoloTOP::Mensaje_Baliza(*b);
    delete b;
    ASSERT_EQ(m.size(), 31u);
    EXPECT_EQ(m.substr(0, 5), "@@WP\xC1");
    EXPECT_EQ((uint8_t(m[5]) << 8) | uint8_t(m[6]), c.alt_enviada);
    EXPECT_EQ(m.substr(7, 11), c.bytes_nombre);
    EXPECT_EQ(m.substr(18, 4), std::string("DE\x04\x00", 4));
    EXPECT_EQ(m.substr(22, 3), c.lat_bytes);
    uint8_t x = 0;
    // The checksum is the XOR of bytes 2 to 27: it leaves out the two "@" and, of course, itself.
    for (int i = 2; i < 28; ++i) x ^= uint8_t(m[size_t(i)]);
    EXPECT_EQ(uint8_t(m[28]), x);
    EXPECT_EQ(m.substr(29), "\r\n");
  }
  // Here too the "@@" stays out of the XOR: 'R' ^ 'T' is 6, and 6 ^ 3 gives 5.
  EXPECT_EQ(TProtocoloTOP::Mensaje_Ruta(3), std::string("@@RT\x03") + char('R' ^ 'T' ^ 3) + "\r\n");
}

TEST_F(Aircotec, WaypointsAndRouteSentToTheInstrument) {
  kit::TPty pty;
  pty.Entra_Como_COM(21);
  kit::TDispositivoSimulado d(pty);
  // The first waypoint goes unanswered once, then everything is acknowledged.
  int mensajes = 0;
  // Answers once for each "@@" found in what has arrived, since one read may bring several
  // messages. The first message of all gets no answer, which forces the sender to repeat it.
  d.Baudios(9600).Responde(
      [&](const std::string& t) {
        std::string r;
        for (size_t i = t.find("@@"); i != std::string::npos; i = t.find("@@", i + 2))
          if (++mensajes != 1) r += TProtocoloTOP::Confirmacion();
        return r;
      },
      100, 3000);
  d.Arranca();
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(21, 9600, true));
  TProtocoloTOP top;
  TRuta ruta(nullptr);
  ruta.Inserta_Baliza(Baliza("UNO", 46.1, 7.1, 1000), -1, false);
  ruta.Inserta_Baliza(Baliza("DOS", 46.2, 7.2, 1100), -1, false);
  Notas notas;
  top.Envia_Ruta(&notas, ruta, &p, nullptr);
  p.Cierra();
  pty.Cierra_Maestro();
  d.Termina();
  // The route message goes first and is the one left unanswered, so it appears twice; each
  // waypoint then follows once, in route order.
  const std::string esperado = TProtocoloTOP::Mensaje_Ruta(2) + TProtocoloTOP::Mensaje_Ruta(2) +
                               Mensaje("UNO", 46.1, 7.1, 1000) + Mensaje("DOS", 46.2, 7.2, 1100);
  EXPECT_EQ(d.Recibido(), esperado);
  EXPECT_EQ(notas.total, 2);
  // One step for each waypoint: neither the route message nor its repetition counts as progress.
  EXPECT_EQ(notas.pasos.size(), 2u);

  // An instrument that never answers: a notice after the fifth attempt, the
  // attempts go on until the user cancels.
  Memoria({});
  TBalizas lista(nullptr);
  lista.Inserta_Baliza(Baliza("UNO", 46.1, 7.1, 1000), -1, false);
  notas.cancelar_en = 0;
  // Raises its flag at the first notice to the user, so the sending loop, which has no limit of
  // its own, can end.
  struct TCancelaTarde : TEventoGPS {
    int avisos = 0;
    volatile bool cancela = false;
    void Notifica(int, int, int) override {}
    void Notifica_Texto(int m, const char*) override {
      if (m == 0x1639 && ++avisos == 1) cancela = true;
    }
  } tarde;
  TErrorPr x;
  EXPECT_EQ(Error_De([&] { top.Envia_Balizas(&tarde, lista, &puerto_, &tarde.cancela); }, &x),
            Idioma_Comunicaciones.Texto(8));
  EXPECT_EQ(tarde.avisos, 1);
  // Five attempts of 31 bytes: the notice comes after the fifth, and cancelling prevents a sixth.
  EXPECT_EQ(estado_->escrito.size(), 5 * 31u);
  puerto_.Cierra();
  kit::TCanalMemoria::Desinstala();
  // A reply that is not "@@OK".
  Memoria({{5, "@@NO\r\n"}});
  // A wrong answer is not treated like silence: the transfer fails at once, with the bytes
  // received at the end of the detail.
  EXPECT_EQ(Error_De([&] { top.Envia_Balizas(nullptr, lista, &puerto_, nullptr); }, &x),
            Idioma_Comunicaciones.Texto(1));
  EXPECT_STREQ(x.Detalle.Texto(), "Error receiving 0x1B while sending the waypoints.@@NO\r\n");
}

TEST_F(Aircotec, WaypointsReceived) {
  // 0x0A is also the line feed, so a reader that stopped at the first one would cut this message
  // in its latitude.
  const double lat_lf = 10.0 / 6000;  // 10 hundredths of a minute: the byte 0x0A
  struct Caso {
    const char* nombre;
    std::vector<std::string> mensajes;  // each sent after the acknowledgement of the one before
    std::vector<std::string> nombres;
    std::string error;
  } casos[] = {
      {"noise, a line feed inside, a repeated name",
       {"xx\r\n" + Mensaje("ALFA", lat_lf, 7.5, 1200), Mensaje("BETA", -10.5, -3.25, 0), Mensaje("ALFA", 1, 1, 1),
        Mensaje("GAMMA", 2, 2, 2)},
       {"ALFA", "BETA", "GAMMA"}, ""},
      {"name beginning with X", {Mensaje("XAVIXER", 1, 1, 1)}, {"XAVIXER"}, ""},
      {"X after the first letter", {Mensaje("AXEL", 1, 1, 1)}, {}, Idioma_Comunicaciones.Texto(1)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    kit::TPty pty;
    pty.Entra_Como_COM(22);
    kit::TDispositivoSimulado d(pty);
    d.Baudios(9600);
    // The instrument waits for "@@OK" after each message, including the one with the repeated
    // name: a waypoint that is not stored must still be acknowledged, or the rest would never
    // come.
    for (const std::string& m : c.mensajes) d.Envia(m).Espera(TProtocoloTOP::Confirmacion(), 3000);
    d.Arranca();
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(22, 9600, true));
    TProtocoloTOP top;
    TBalizas lista(nullptr);
    Notas notas;
    // The instrument never announces an end to its waypoints, so raising the flag is the normal
    // way to finish and gives no error here. In the row without names this is 0 and the transfer
    // ends by its own fault.
    notas.cancelar_en = int(c.nombres.size());  // the user finishes after the last one
    TErrorPr x;
    EXPECT_EQ(Error_De([&] { top.Recibe_Balizas(&notas, lista, &p, &notas.cancela); }, &x), c.error);
    if (!c.error.empty()) EXPECT_STREQ(x.Detalle.Texto(), "Wrong coordinates received. y>90º ! ");
    // The second ALFA is not added, so four messages leave three waypoints.
    ASSERT_EQ(lista.Num_Balizas(), int(c.nombres.size()));
    for (size_t k = 0; k < c.nombres.size(); ++k)
      EXPECT_STREQ(lista.Baliza(lista.Primer_Indice() + int(k)).Nombre_Baliza.Texto(), c.nombres[k].c_str());
    if (c.nombres.size() == 3) {
      const TBaliza& a = lista.Baliza(lista.Primer_Indice());
      EXPECT_NEAR(a.Coord.Latitud, lat_lf, 1e-9);
      EXPECT_NEAR(a.Coord.Longitud, 7.5, 1e-9);
      EXPECT_EQ(a.Coord.Altitud, 1200.f);
      const TBaliza& b = lista.Baliza(lista.Primer_Indice() + 1);
      EXPECT_NEAR(b.Coord.Latitud, -10.5, 1e-9);
      EXPECT_NEAR(b.Coord.Longitud, -3.25, 1e-9);
      // This notice comes once for each waypoint kept, three in all.
      EXPECT_EQ(notas.permite_acabar, 3);
    }
    p.Cierra();
    pty.Cierra_Maestro();
    d.Termina();
  }
}

// Unlike a waypoint list, a route keeps repeated names, since it may pass the same place twice.
// The count announced in the header decides when it ends, so no cancelling is needed.
TEST_F(Aircotec, RoutesReceived) {
  struct Caso {
    const char* nombre;
    // Ten is sent as the byte 0x0A, a line feed inside the header, which must not be taken for its
    // end.
    int anunciadas;
    std::vector<std::string> nombres;
  } casos[] = {{"two with the same name", 2, {"CUMBRE", "CUMBRE"}}, {"none announced", 0, {}},
               {"ten: the count is a line feed", 10, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    kit::TPty pty;
    pty.Entra_Como_COM(23);
    kit::TDispositivoSimulado d(pty);
    // The instrument sends the waypoints a moment after the acknowledgement.
    d.Baudios(9600).Envia(TProtocoloTOP::Mensaje_Ruta(c.anunciadas)).Espera(TProtocoloTOP::Confirmacion(), 3000);
    // A pause between the acknowledged header and the first waypoint: the protocol has to wait
    // through it.
    d.Silencio(1000);
    for (size_t k = 0; k < c.nombres.size(); ++k)
      d.Envia(Mensaje(c.nombres[k], 45 + 0.1 * double(k), 6, 500)).Espera(TProtocoloTOP::Confirmacion(), 3000);
    d.Arranca();
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(23, 9600, true));
    TProtocoloTOP top;
    VectorP<TRuta> rutas(1, 1, true);
    top.Recibe_Rutas(nullptr, rutas, &p, nullptr);
    // With zero announced no route is added to the vector, not even an empty one.
    if (c.nombres.empty()) {
      EXPECT_EQ(rutas.Num_Elems(), 0);
    } else {
      ASSERT_EQ(rutas.Num_Elems(), 1);
      const TRuta& r = rutas.Elem(0);
      ASSERT_EQ(r.Num_Balizas(), int(c.nombres.size()));
      EXPECT_STREQ(r.Baliza(r.Primer_Indice() + 1).Nombre_Baliza.Texto(), c.nombres[1].c_str());
      // Waypoint k was sent at 45 + 0.1 k, so the second one is at 45.1; this also confirms that
      // the order is kept.
      EXPECT_NEAR(r.Baliza(r.Primer_Indice() + 1).Coord.Latitud, 45.1, 1e-6);
    }
    p.Cierra();
    pty.Cierra_Maestro();
    d.Termina();
  }
  // Bad headers.
  for (const auto& [datos, detalle] : std::vector<std::pair<std::string, std::string>>{
           {"@@R\r\n", "Short route message@@R\r"}, {"@@XX\x02\x00\r\n", "Wrong route message, not starting with @@WP"}}) {
    SCOPED_TRACE(detalle);
    Memoria({{10, datos}});
    TProtocoloTOP top;
    VectorP<TRuta> rutas(1, 1, true);
    TErrorPr x;
    EXPECT_EQ(Error_De([&] { top.Recibe_Rutas(nullptr, rutas, &puerto_, nullptr); }, &x),
              Idioma_Comunicaciones.Texto(1));
    // Only the beginning is compared, because the detail may go on after the expected text.
    EXPECT_EQ(std::string(x.Detalle.Texto()).substr(0, detalle.size()), detalle);
    puerto_.Cierra();
    kit::TCanalMemoria::Desinstala();
  }
}

}  // namespace prueba_top
