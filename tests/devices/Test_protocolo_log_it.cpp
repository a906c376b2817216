// The Log-it loggers and the Renschler SOL: their rates and answers, the
// device-name and erase commands, the Muzzy Logger's track list from a
// simulated logger, and binary downloads from simulated loggers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_log_it.h"
#include "Puerto_com.h"
#include "Punt_vol.h"
#include "Vol_gps.h"

namespace {

// The last field is the sum of the characters before it, from the dollar sign to the last comma,
// in four hex digits: here they add up to 681, which is 02A9. A change to any field of a sentence
// written out like this one needs a new sum.
const std::string kModo = "$PMLR,06,00,02A9\r\n";

std::string L(const std::string& cuerpo) { return kit::Linea_NMEA(cuerpo); }

// Writes the low n bytes of v, the highest first, so BE(1000, 4) gives 00 00 03 E8. A negative v
// comes out in two's complement, which is how southern and western coordinates would be written.
std::string BE(int64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

// Builds one 18-byte point: number, seconds, latitude, longitude, height in tenths of a metre and
// a closing byte. A full circle is 2^32 units, so 46.5 degrees become 554766609, and one unit is
// about 8.4e-8 degrees.
std::string Punto_Bin(int n, int64_t segundos, double lat, double lon, int64_t dm, uint8_t b17) {
  auto escala = [](double g) { return int64_t(std::llround(g * 4294967296.0 / 360.0)); };
  return BE(n, 2) + BE(segundos, 4) + BE(escala(lat), 4) + BE(escala(lon), 4) + BE(dm, 3) + char(b17);
}

std::string Track_Bin() {
  // The bytes 00 02 ahead of the points match the two points that follow. Zero bytes are added as
  // characters or counted strings because a plain literal would end at the first one.
  std::string d = std::string("\x8B\x02T\x01", 4) + '\0' + char(2) + Punto_Bin(0, 1000, 46.5, 7.25, 15234, 0x50) +
                  Punto_Bin(1, 1004, 46.5001, 7.2501, 15250, 0x50) + std::string(4, '\0');
  // DEBUT and FIN stay in literals of their own: joined to the \x01 before them, their first
  // letters are hex digits and would be read as part of the escape.
  return std::string("\x8B\x01T\x01") + "DEBUT" + std::string(4, '\0') + d + "\x8B\x09T\x01" + "FIN";
}

// The total a download announces before it starts.
class Total_Prueba : public TEventoGPS {
 public:
  void Notifica(int mensaje, int wparam, int) override {
    if (mensaje == MSG_TOTAL_ELEMENTOS) total = wparam;
  }
  // Stays at -1 when no total is announced, so a missing notice can't pass for a count of zero.
  int total = -1;
};

class Puerto_Mem : public TPuertoCom {
 public:
  // Returns at once, so the tests on the memory channel don't sleep through the protocol's pauses.
  void Espera(int) override {}
};

}  // namespace

TEST(Log_It, RatesNamesAndAnswers) {
  TProtocolo_Log_It log_it;
  TProtocolo_Tracklogger tracklogger;
  TProtocolo_MuzzyLogger muzzy;
  TProtocolo_Renschler renschler;
  // The protocols are borrowed from the locals above, which have to outlive the table.
  struct Caso {
    TProtocoloMLR* p;
    const char* nombre;
    std::vector<int> lista;
    int defecto;
    int a_9600, a_115200;
    bool borra_y_nombra;
  } casos[] = {
      {&log_it, "Log_It", {4800, 19200, 38400, 57600}, 57600, 57600, 57600, true},
      {&tracklogger, "GPS Tracklogger", {4800, 19200, 38400, 57600, 115200}, 57600, 57600, 115200, true},
      {&muzzy, "Muzzy Logger", {4800, 19200, 38400, 57600}, 57600, 57600, 57600, true},
      {&renschler, "Renschler SOL", {19200, 38400}, 38400, 38400, 38400, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_STREQ(c.p->Nombre().Texto(), c.nombre);
    EXPECT_STREQ(c.p->Codigo().Texto(), "MLR");
    std::vector<int> lista;
    int defecto = 0;
    DString texto;
    c.p->Lista_Baudios(lista, defecto, texto);
    EXPECT_EQ(lista, c.lista);
    EXPECT_EQ(defecto, c.defecto);
    // A rate outside the protocol's list falls back to its default: 9600 becomes 57600 or 38400.
    // 115200 survives only for the Tracklogger, the one that lists it.
    EXPECT_EQ(c.p->Ajusta_Baudios(9600), c.a_9600);
    EXPECT_EQ(c.p->Ajusta_Baudios(115200), c.a_115200);
    for (int b : c.lista) EXPECT_EQ(c.p->Ajusta_Baudios(b), b);
    EXPECT_EQ(c.p->Puede_Borrar_Tracks(), c.borra_y_nombra);
    EXPECT_EQ(c.p->Puede_Poner_Nombre(), c.borra_y_nombra);
    EXPECT_TRUE(c.p->Puede_Pregunta_Version());
    EXPECT_TRUE(c.p->Puede_Recibir_Tracks());
    EXPECT_FALSE(c.p->Puede_Tiempo_Real());
    EXPECT_FALSE(c.p->Puede_Enviar_Tracks());
    EXPECT_FALSE(c.p->Puede_Enviar_Balizas());
    EXPECT_FALSE(c.p->Puede_Recibir_Balizas(nullptr));
    EXPECT_FALSE(c.p->Puede_Enviar_Ruta());
    EXPECT_FALSE(c.p->Puede_Recibir_Rutas());
    EXPECT_FALSE(c.p->Puede_Apagar(nullptr));
    // Both start as true so that the checks prove the call really writes false.
    bool datum = true, geoide = true;
    c.p->Opciones_Puertos_Aux(datum, geoide);
    EXPECT_FALSE(datum);
    EXPECT_FALSE(geoide);
    TBalizas b(nullptr);
    // Waypoints are refused with an exception, even before the null port matters, and it is marked
    // as not worth a retry. The failure line is reached only if nothing was thrown.
    try {
      c.p->Recibe_Balizas(nullptr, b, nullptr, nullptr);
      ADD_FAILURE() << "no NOP";
    } catch (const TErrorPr& x) {
      EXPECT_STREQ(x.Mensaje.Texto(), "NOP");
      EXPECT_FALSE(x.Reintentable);
    }
    // Without a port nothing is asked.
    EXPECT_EQ(c.p->Numero_Puntos_Track(nullptr, 0), c.p == &renschler ? 50000 : 32000);
  }
  EXPECT_FALSE(tracklogger.Reintenta_Paquete(10));
  // The text starts as "x" to show that a command without instructions leaves the caller's string
  // as it was.
  DString texto("x");
  EXPECT_FALSE(renschler.Texto_Instrucciones(nullptr, 3, texto));
  EXPECT_STREQ(texto.Texto(), "x");
  for (int comanda : {2, 8, 20}) {
    DString t;
    EXPECT_TRUE(renschler.Texto_Instrucciones(nullptr, comanda, t));
    EXPECT_STREQ(t.Texto(), Idioma_Comunicaciones.Texto(18));
  }
}

// The name field is nine characters wide: "AB" is padded with seven blanks and "LONGERNAME12" is
// cut to "LONGERNAM".
TEST(Log_It, DeviceNameAndErase) {
  auto e = kit::TCanalMemoria::Instala();
  Puerto_Mem p;
  ASSERT_TRUE(p.Abre(0, 4800, true));
  TProtocolo_Tracklogger t;
  t.Pon_Nombre_GPS("AB", &p);
  EXPECT_EQ(e->escrito, kModo + "$PMLR,IDGPS,01,AB       ,-------,*00\r\n");
  // The record of written bytes keeps growing, so it is emptied to compare one command at a time.
  e->escrito.clear();
  t.Pon_Nombre_GPS("LONGERNAME12", &p);
  EXPECT_EQ(e->escrito, kModo + "$PMLR,IDGPS,01,LONGERNAM,-------,*00\r\n");
  e->escrito.clear();
  t.Borra_Tracks(&p);
  EXPECT_EQ(e->escrito, kModo + "$PMLR,99,00,02B5\r\n");
  p.Cierra();
  kit::TCanalMemoria::Desinstala();
}

TEST(Log_It, MuzzyTrackListFromTheSimulatedLogger) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> respuestas;  // to the count, then to each track
    std::vector<std::string> textos;
  } casos[] = {
      {"three tracks",
       {L("GPGGA,1") + L("PMLR,NUMTRACKS,3"), L("PMLR,TRACKINFO,0001,120,491231235959"),
        L("PMLR,TRACKINFO,0002,80,500101000000"), L("PMLR,NUMTRACKPOINTS,7")},
       {"2049-12-31 23:59:59", "1950-01-01 00:00:00", "?????"}},
      {"one track", {L("PMLR,NUMTRACKS,1")}, {}},
      {"no count", {L("GPGGA,1") + L("GPRMC,1") + L("GPGSA,1")}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    kit::TPty pty;
    pty.Entra_Como_COM(6);
    kit::TDispositivoSimulado gps(pty);
    gps.Espera("$PMLR,58,01,0000,039D\r\n").Envia(c.respuestas[0]);
    // Starts at 1 because answer 0 went to the count; from there the index is also the track
    // number in the request.
    for (size_t n = 1; n < c.respuestas.size(); ++n) {
      char b[40];
      std::snprintf(b, sizeof b, "$PMLR,58,02,%04d,", int(n));
      gps.Espera(Anyade_Checksum_MLR(b)).Envia(c.respuestas[n]);
    }
    gps.Arranca();
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(6, 4800, true));
    TProtocolo_MuzzyLogger muzzy;
    TVectorTracksDisp lista;
    muzzy.Lista_Tracks_Disp(&p, lista);
    EXPECT_TRUE(gps.Termina());
    EXPECT_TRUE(lista.Descarga_Todos);
    ASSERT_EQ(lista.Num_Elems(), int(c.textos.size()));
    for (size_t i = 0; i < c.textos.size(); ++i) {
      EXPECT_EQ(lista.Elem(int(i)).Numero, int(i) + 1);
      EXPECT_STREQ(lista.Elem(int(i)).Descripcion.Texto(), c.textos[i].c_str());
    }
  }
}

// The script ends after the count, so the request for the first track gets no answer at all. That
// ends the list with an error, unlike an answer of the wrong type, which only costs the
// description.
TEST(Log_It, MuzzyTrackListFailsWhenTheLoggerFallsSilent) {
  kit::TPty pty;
  pty.Entra_Como_COM(6);
  kit::TDispositivoSimulado gps(pty);
  gps.Espera("$PMLR,58,01,0000,039D\r\n").Envia(L("PMLR,NUMTRACKS,2"));
  gps.Arranca();
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(6, 4800, true));
  TProtocolo_MuzzyLogger muzzy;
  TVectorTracksDisp lista;
  try {
    muzzy.Lista_Tracks_Disp(&p, lista);
    ADD_FAILURE() << "no error";
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "Packets stopped arriving");
  }
  EXPECT_TRUE(gps.Termina());
}

TEST(Log_It, BinaryDownloadsFromTheSimulatedLoggers) {
  struct Caso {
    const char* nombre;
    std::unique_ptr<TProtocoloMLR> p;
    int configurados;
    std::string sentencia;
    bool cuenta;  // asks the point count first
    // Two when the logger was asked for its count, otherwise the same fixed figure
    // Numero_Puntos_Track gives without a port.
    int total;
    // Tells which altitude field receives the height; the other one must hold -9000.
    bool barometrica;
  };
  Caso casos[] = {
      {"Log-it at 9600", std::make_unique<TProtocolo_Log_It>(), 9600, "$PMLR,24,02,0102,039A\r\n", false, 32000, false},
      {"Tracklogger at 115200", std::make_unique<TProtocolo_Tracklogger>(), 115200, "$PMLR,24,02,0103,039B\r\n",
       true, 2, false},
      {"Renschler at 9600", std::make_unique<TProtocolo_Renschler>(), 9600, "$PMLR,24,02,0101,0399\r\n", false,
       50000, true},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    kit::TPty pty;
    pty.Entra_Como_COM(7);
    kit::TDispositivoSimulado gps(pty);
    gps.Espera(kModo);
    if (c.cuenta) gps.Espera("$PMLR,58,00,02B0\r\n").Envia(L("PMLR,NUMTRACKPOINTS,2")).Espera(kModo);
    // The mode sentence is expected once more after the data, so a download that stops without it
    // fails.
    gps.Espera(c.sentencia).Silencio(300).Envia(Track_Bin()).Espera(kModo);
    gps.Arranca();
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(7, 4800, true));
    // The wanted rate is set apart from the 4800 the port was opened at. By Ajusta_Baudios the
    // three cases work out at 57600, 115200 and 38400, and each has its own request sentence.
    p.Baudios_Configurados = c.configurados;
    VectorP<TVolGPS> tracks(1, 1, true);
    Total_Prueba evento;
    try {
      c.p->Recibe_Tracks(&evento, tracks, &p, nullptr, false, -1);
    } catch (const TErrorPr& x) {
      ADD_FAILURE() << x.Mensaje.Texto() << " " << x.Detalle.Texto();
    }
    EXPECT_TRUE(gps.Termina()) << gps.Recibido();
    // Whatever rate the download used, the port must end at the one it was opened with.
    EXPECT_EQ(p.Baudios(), 4800);
    EXPECT_EQ(evento.total, c.total);
    const TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
    ASSERT_EQ(v.Num_Puntos(), 2);
    // The tolerance leaves room for the rounding of the angle, at most half a unit or about 4.2e-8
    // degrees.
    EXPECT_NEAR(v.Punto(1).Coord.Latitud, 46.5001, 1e-7);
    if (c.barometrica) {
      EXPECT_FLOAT_EQ(v.Punto(0).Alt_Baro, 1523.4f);
      EXPECT_FLOAT_EQ(v.Punto(1).Alt_Baro, 1525.0f);
      EXPECT_FLOAT_EQ(v.Punto(0).Alt_GPS, -9000.f);  // unknown
    } else {
      EXPECT_FLOAT_EQ(v.Punto(0).Alt_GPS, 1523.4f);
      EXPECT_FLOAT_EQ(v.Punto(0).Alt_Baro, -9000.f);
    }
  }
}
