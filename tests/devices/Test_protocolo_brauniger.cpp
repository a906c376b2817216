// The Bräuniger Competition/IQ vario pushing its header and a flight block,
// on a pseudo-terminal and on a port in memory for the time-out paths.
#include <gtest/gtest.h>

#include <string>

#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_brauniger.h"
#include "Puerto_com.h"
#include "Vol_gps.h"

namespace {

// High byte first: 2026 is 0x07EA and becomes the bytes 07 EA. The casts to char keep the braces a
// list of two characters.
std::string BE(int v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }

// Builds the 36-byte header: six fixed characters, one byte for the flight number, two for the
// block length, two for the version, then the text. The first 11 bytes leave 25 for the text, and
// resize pads the rest with zeros.
std::string Cabecera(int vuelo, int largo, int version = 215, const std::string& texto = "IQ COMPEO") {
  std::string h = "012345";
  h += char(vuelo);
  h += BE(largo) + BE(version) + texto;
  h.resize(36, '\0');
  return h;
}

// Take-off 12 June 2026 at 13:05 local, interval, samples (altitude, km/h).
std::string Bloque(int intervalo, const std::vector<std::pair<int, int>>& muestras, int duracion = 130) {
  // The fixed part takes 6 x 2 + 1 + 2 x 2 = 17 bytes, and each sample adds 3. Dates and times are
  // decimal digits packed in a number: 1206 is 12 June, 1305 is 13:05, and a duration of 130 is 1
  // h 30 min.
  std::string b = BE(1206) + BE(2026) + BE(2100) + BE(77) + BE(35) + BE(duracion);
  b += char(intervalo);
  b += BE(1305) + BE(0);
  for (auto [alt, kmh] : muestras) b += BE(alt) + char(kmh);
  return b;
}

// Keeps the announced total and the latest progress step, and can raise its own cancel flag from
// inside a notification, which makes the moment of a cancel repeatable.
class Notas : public TEventoGPS {
 public:
  void Notifica(int mensaje, int wparam, int lparam) override {
    if (mensaje == MSG_TOTAL_ELEMENTOS) total = wparam;
    if (mensaje == MSG_ELEMENTO) {
      pasos = lparam;
      if (cancelar_en > 0 && pasos >= cancelar_en) cancela = true;
    }
  }
  // A total of -1 means that none was announced, and cancelar_en at 0 means that the flag is not
  // raised.
  int total = -1, pasos = 0, cancelar_en = 0;
  volatile bool cancela = false;
};

class Brauniger : public ::testing::Test {
 protected:
  // The time offset is a global that a test changes; without this the later tests would convert
  // times with it.
  void TearDown() override { Desfase_Horario = anterior_; }
  bool Conecta(TPuertoCom& p, TErrorPr& e, TCancela cancela = nullptr) {
    DString v, a, b, c;
    // The header is read during the connection, so this has to come before Recibe_Tracks, which
    // then works with the flight number and length found here.
    const bool ok = vario_.ConectaP(nullptr, &p, v, cancela, nullptr, 20, a, b, c, true, e);
    version_ = v.Texto();
    id1_ = a.Texto();
    return ok;
  }
  TDifTemps anterior_ = Desfase_Horario;
  TProtocoloBrauniger vario_;
  std::string version_, id1_;
};

TEST_F(Brauniger, FlightFromTheVarioOnAPseudoTerminal) {
  Desfase_Horario = TDifTemps(-7200);  // UTC = local - 2 h
  kit::TPty pty;
  pty.Entra_Como_COM(3);
  // The block is 17 + 3 x 3 + 2 = 28 bytes long. The two stray bytes are announced in the header
  // too, but do not fill a 3-byte sample, so they must not become a fourth point.
  const std::string bloque = Bloque(4, {{1200, 36}, {20350, 40}, {1190, 0}}) + "\x01\x02";  // 2 stray bytes
  kit::TDispositivoSimulado vario(pty);
  // The whole script is laid down before Arranca. The pause between header and block keeps the two
  // apart on the line, as the connection reads the header alone.
  vario.Baudios(9600).Silencio(100).Envia(Cabecera(3, int(bloque.size()))).Silencio(50).Envia(bloque);
  vario.Arranca();
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(3, 9600, true));
  TErrorPr e;
  ASSERT_TRUE(Conecta(p, e)) << e.Mensaje.Texto();
  EXPECT_EQ(version_, "215");
  EXPECT_EQ(id1_, "IQ COMPEO");

  Notas notas;
  VectorP<TVolGPS> tracks(1, 1, true);
  // The download fills a track that is already in the vector, so the test has to put an empty one
  // there first.
  tracks.Inserta(new TVolGPS(nullptr));
  vario_.Recibe_Tracks(&notas, tracks, &p, nullptr, false, -1);
  EXPECT_TRUE(vario.Termina());
  // With 28 bytes this is 28 / 100 + 1 = 1 step: progress counts blocks of 100 bytes.
  EXPECT_EQ(notas.total, int(bloque.size()) / 100 + 1);
  EXPECT_GE(notas.pasos, 1);
  // Nothing is ever sent to the instrument.
  EXPECT_EQ(vario.Recibido(), "");

  const TVolGPS& t = tracks.Elem(tracks.Primer_Indice());
  ASSERT_EQ(t.Num_Puntos(), 3);
  // 13:05 local with the offset of -7200 s is 11:05 UTC.
  const TTempsUTC inicio = TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, 11, 5, 0);
  struct Caso {
    double segundos;
    float alt, vel_aire;
  } casos[] = {{0, 1200, 10}, {4, 350, 40 / 3.6f}, {8, 1190, 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TPuntVol& q = t.Punto(i);
    EXPECT_EQ(q.Hora.Diferencia(inicio).Segundos(), casos[i].segundos);
    EXPECT_EQ(q.Coord.Altitud, casos[i].alt);
    EXPECT_EQ(q.Alt_Baro, casos[i].alt);
    EXPECT_NEAR(q.Vel_Aire, casos[i].vel_aire, 1e-5);
  }
  EXPECT_EQ(t.Numero_Vuelo_Aparato, 3);
  // The block carries the climb in tenths: 35 becomes 3.5.
  EXPECT_FLOAT_EQ(t.Ascenso_Max_Guardado, 3.5f);
  EXPECT_EQ(t.Alt_Max_Guardada, 2100);
  EXPECT_EQ(t.Valor_Guardado_V4, 77);
  EXPECT_STREQ(t.Sensor_Presion.Texto(), "Brauniger Competition/IQ Vario");
  EXPECT_FALSE(t.Solo_Resumen);
}

TEST_F(Brauniger, HeadersThatAreRefused) {
  // Each case spoils one thing in a good header. The length 0x8100 has its top bit set, so as a
  // signed 16-bit number it is 33024 - 65536 = -32512 and is refused as negative.
  struct Caso {
    const char* nombre;
    std::vector<std::pair<int64_t, std::string>> llegadas;
    std::string texto;
  } casos[] = {
      // The rest of the header comes after the 400 ms window.
      {"split header", {{10, Cabecera(1, 30).substr(0, 20)}, {600, Cabecera(1, 30).substr(20)}},
       "Wrong header length"},
      {"wrong start", {{10, "X" + Cabecera(1, 30).substr(1)}}, "Wrong header"},
      {"negative length", {{10, Cabecera(1, 0x8100)}}, "Wrong header length"},
      {"no flight selected", {{10, Cabecera(0, 30)}},
       "Comunication error: Please, select one flight in the vario and press Send"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new channel for each case, so that bytes left over from a refused header cannot be read by
    // the next one.
    auto estado = kit::TCanalMemoria::Instala();
    estado->llegadas = c.llegadas;
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(0, 9600, true));
    TErrorPr e;
    EXPECT_FALSE(Conecta(p, e));
    EXPECT_EQ(std::string(e.Mensaje.Texto()), c.texto);
    EXPECT_TRUE(e.Reintentable);
    kit::TCanalMemoria::Desinstala();
  }
  // Waiting ends only with the user's cancel.
  auto estado = kit::TCanalMemoria::Instala();
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(0, 9600, true));
  // The flag is already up before the connection starts, so the wait ends without any byte having
  // arrived.
  volatile bool cancela = true;
  TErrorPr e;
  EXPECT_FALSE(Conecta(p, e, &cancela));
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
  EXPECT_FALSE(e.Reintentable);
  kit::TCanalMemoria::Desinstala();
}

TEST_F(Brauniger, BlocksOfEveryShape) {
  // 200 samples make a block of 17 + 600 = 617 bytes, long enough both to be cancelled half way
  // and to pass the limit in the third case, 300 + 200 = 500.
  std::string largo_bloque = Bloque(2, std::vector<std::pair<int, int>>(200, {1000, 30}));
  struct Caso {
    const char* nombre;
    std::string bloque;
    int anunciado;     // the header's length
    int cancela_en;    // progress step at which the user cancels, 0 never
    int puntos;        // -1: an error is raised
    const char* error;
  } casos[] = {
      {"exactly the fixed part: a summary flight", Bloque(4, {}), 17, 0, 2, ""},
      {"cancelled: what arrived converts", largo_bloque, int(largo_bloque.size()), 1, 27, ""},
      {"longer than announced + 200", largo_bloque, 300, 0, -1, "Message longer than expected"},
      {"shorter than the fixed part", Bloque(4, {}).substr(0, 10), 17, 0, -1, "Message shorter than expected"},
  };
  // The cancel comes at the first progress step, when one piece of 100 bytes is in: (100 - 17) / 3
  // gives 27 whole samples, the count expected in the table.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto estado = kit::TCanalMemoria::Instala();
    estado->llegadas.push_back({10, Cabecera(2, c.anunciado)});
    // Pieces of 100 bytes arrive at 20 ms, 120 ms, 220 ms and so on, so they are read one at a
    // time and the cancel falls after a known number of bytes.
    for (size_t i = 0; i < c.bloque.size(); i += 100) estado->llegadas.push_back({int64_t(20 + i), c.bloque.substr(i, 100)});
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(0, 9600, true));
    TErrorPr e;
    ASSERT_TRUE(Conecta(p, e)) << e.Mensaje.Texto();
    Notas notas;
    notas.cancelar_en = c.cancela_en;
    VectorP<TVolGPS> tracks(1, 1, true);
    tracks.Inserta(new TVolGPS(nullptr));
    try {
      vario_.Recibe_Tracks(&notas, tracks, &p, &notas.cancela, false, -1);
      ASSERT_GE(c.puntos, 0);
      const TVolGPS& t = tracks.Elem(tracks.Primer_Indice());
      EXPECT_EQ(t.Num_Puntos(), c.puntos);
      if (c.puntos == 2) {
        EXPECT_TRUE(t.Solo_Resumen);
        // A block without samples still gives a flight of two points, its start and its end. The
        // duration 130 is read as hours and minutes, 3600 + 1800 = 5400 s, and not as 130 minutes.
        EXPECT_EQ(t.Punto(1).Hora.Diferencia(t.Punto(0).Hora).Segundos(), 5400);  // 1 h 30 min
      }
    } catch (const TErrorPr& x) {
      EXPECT_EQ(c.puntos, -1);
      EXPECT_EQ(std::string(x.Mensaje.Texto()), c.error);
      EXPECT_TRUE(x.Reintentable);
    }
    kit::TCanalMemoria::Desinstala();
  }
}

TEST_F(Brauniger, AnswersAndRegistration) {
  DString v, a, b, c;
  // The version cannot be asked for separately; it is had from the header through ConectaP.
  try {
    vario_.Pregunta_Version(nullptr, v, nullptr, nullptr, nullptr, true, a, b, c, 0);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_STREQ(x.Mensaje.Texto(), "NOP");
    EXPECT_FALSE(x.Reintentable);
  }
  // The starting text shows that the instructions are appended to what the string already holds.
  DString texto("x ");
  EXPECT_TRUE(vario_.Texto_Instrucciones(nullptr, 20, texto));
  EXPECT_EQ(std::string(texto.Texto()), std::string("x ") + Idioma_Comunicaciones.Texto(16));
  EXPECT_NE(std::string(Idioma_Comunicaciones.Texto(16)), "");
  DString otro;
  // With 5 in place of 20 the call still answers true but adds nothing.
  EXPECT_TRUE(vario_.Texto_Instrucciones(nullptr, 5, otro));
  EXPECT_STREQ(otro.Texto(), "");
  EXPECT_EQ(vario_.Baudios_Defecto(nullptr, 0), 9600);

  Registra_Protocolo_Brauniger();
  TListaProtocolos l;
  l.Rellena();
  // The registration is undone so that it does not reach other tests. The list was filled before
  // that and still holds its protocol.
  Registra_Protocolo(PROT_BRAUNIGER, nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloBrauniger*>(&l.Elem(PROT_BRAUNIGER)), nullptr);
}

}  // namespace
