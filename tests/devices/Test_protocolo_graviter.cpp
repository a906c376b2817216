// The Digifly protocol against a simulated instrument on a pseudo-terminal
// (identification, last flight, flight memory, parameter memory, logbook) and
// on a port in memory for the time-out and fault paths. Flights are written
// by the tests' own encoder, so every decoded field is compared with what was
// encoded.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Digifly_simulado.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Panel_graviter.h"
#include "Plat_folders.h"
#include "Protocolo_graviter.h"
#include "Puerto_com.h"
#include "Punt_grados.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace prueba_graviter {

// Degrees per radian, rounded to six decimals. The rounding matters: with 57.29577951 a latitude
// of 0.7243 radians would come out about 3.7e-7 degrees higher, well beyond the 1e-9 that
// LastFlightFieldByField allows against the decoder.
constexpr double kGrados = 57.295779;

// Records progress and can also cancel a transfer from inside it: once cancelar_en steps have been
// reported it sets cancela, whose address the test hands to the protocol. A cancelar_en of 0
// leaves the transfer alone.
class Notas : public TEventoGPS {
 public:
  void Notifica(int mensaje, int wparam, int lparam) override {
    if (mensaje == MSG_TOTAL_ELEMENTOS) totales.push_back(wparam);
    if (mensaje == MSG_ELEMENTO) {
      ++pasos;
      progreso.push_back({wparam, lparam});
      ultimo_flags = wparam;
      ultima_pos = lparam;
      if (cancelar_en > 0 && pasos >= cancelar_en) cancela = true;
    }
  }
  void Notifica_Texto(int mensaje, const char* texto) override {
    if (mensaje == 0x1641) textos.push_back(texto);
  }
  std::vector<int> totales;
  std::vector<std::string> textos;
  std::vector<std::pair<int, int>> progreso;
  int pasos = 0, ultimo_flags = 0, ultima_pos = 0, cancelar_en = 0;
  volatile bool cancela = false;
};

// Turns a protocol error into its message, with an empty string for success. Exceptions of other
// types pass through and fail the test, and copia is written just when an error was caught.
std::string Error_De(const std::function<void()>& f, TErrorPr* copia = nullptr) {
  try {
    f();
  } catch (const TErrorPr& e) {
    if (copia) *copia = e;
    return e.Mensaje.Texto();
  }
  return "";
}

std::string Imagen(int p, int n, const std::vector<std::string>& vuelos) { return kit::Imagen_Digifly(p, n, vuelos); }
// Each record of these flights decodes to one point, so the tests can count points by the number
// of records asked for.
std::string Vuelo_Corto(int hora, int registros = 3) { return kit::Vuelo_Digifly(hora, registros); }

class Graviter : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_folder_ = plat::Program_Folder();
    // The memory download leaves graviter.dat in the program folder, so that folder is pointed at
    // a temporary one.
    plat::Set_Program_Folder(dir_.Path());
    // FlyerLogbook changes this global offset; it is saved here so that TearDown can put it back
    // for the other tests.
    anterior_desfase_ = Desfase_Horario;
  }
  void TearDown() override {
    plat::Set_Program_Folder(anterior_folder_);
    Desfase_Horario = anterior_desfase_;
    kit::TCanalMemoria::Desinstala();
    Pon_Rellena_Panel_Graviter(nullptr);
  }
  // Connects through the identification loop on an open port.
  void Conecta(TPuertoCom& p) {
    DString v, a, b, c;
    TErrorPr e;
    // Besides opening the conversation, this sets prot_.Modelo from the instrument's name.
    // Recibe_Tracks depends on it: the same call brings the last flight from a Graviter and the
    // logbook from a Flyer.
    ASSERT_TRUE(prot_.ConectaP(nullptr, &p, v, nullptr, nullptr, 2, a, b, c, true, e)) << e.Mensaje.Texto();
  }
  // A port in memory holding these arrivals.
  std::shared_ptr<kit::TCanalMemoria::TEstado> Memoria(std::vector<std::pair<int64_t, std::string>> llegadas,
                                                        TPuertoCom& p) {
    // The channel goes in first, then its arrivals, and the port is opened last, so that the data
    // are in place when reading starts.
    auto e = kit::TCanalMemoria::Instala();
    e->llegadas = std::move(llegadas);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(p.Abre(0, 38400, true));
    return e;
  }
  // Read in binary, since the image may hold any byte. A file that does not exist gives an empty
  // string.
  std::string Fichero_Dat() const {
    std::ifstream f(dir_.File("graviter.dat"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  test::Temp_Dir dir_;
  std::string anterior_folder_;
  TDifTemps anterior_desfase_;
  TProtocoloGraviter prot_;
};

// A simulated instrument on a pseudo-terminal and the program's open port.
struct TSesion {
  kit::TPty pty;
  kit::TDigiflySimulado sim;
  std::unique_ptr<kit::TDispositivoSimulado> disp;
  TPuertoCom puerto;
  TSesion(int com, const std::string& nombre, int timeout_ms = 1500) {
    pty.Entra_Como_COM(com);
    sim.Identificacion = kit::Identificacion_Digifly(nombre);
    disp = std::make_unique<kit::TDispositivoSimulado>(pty);
    // The lambda keeps this, so a session must stay where it was built. Declaring a destructor and
    // holding a unique_ptr rule out both moving and copying it.
    disp->Baudios(38400).Responde([this](const std::string& t) { return sim.Responde(t); }, 1 << 20, timeout_ms);
    // The simulated instrument is already running when the port is opened and the first V goes
    // out.
    disp->Arranca();
    EXPECT_TRUE(puerto.Abre(com, 38400, true));
  }
  // What the program wrote after the identification.
  std::string Comandos() {
    std::string r = disp->Recibido();
    // The identification loop may send V more than once, so the leading ones are skipped as a run.
    // At least one other command must have been written: with nothing but V the search gives npos
    // and substr raises.
    return r.substr(r.find_first_not_of('V'));
  }
  ~TSesion() {
    // The program's side is closed first, then the master, and the device is ended last, while pty
    // and sim still exist for it.
    puerto.Cierra();
    pty.Cierra_Maestro();
    disp->Termina();
  }
};

// A reply is accepted from 42 characters on and must have a blank at index 31. The name is
// returned at least 25 characters wide, padded with blanks, and grows to 26 when index 25 is
// taken. The name also selects the model: 1 for a Runner, 2 for a Flyer, 0 for the rest.
TEST_F(Graviter, IdentificationReplies) {
  const std::string runner = kit::Identificacion_Digifly("DIGIFLY RUNNER XL");
  struct Caso {
    const char* nombre;
    std::string respuesta;
    const char* error;
    std::string aparato;
    int modelo;
  } casos[] = {
      {"runner with a longer name", runner, "", "DIGIFLY RUNNER XL        ", 1},
      {"character 25 taken", kit::Identificacion_Digifly("DIGIFLY FLYER 2026 ABCDEFG"), "",
       "DIGIFLY FLYER 2026 ABCDEFG", 2},
      {"any other name", kit::Identificacion_Digifly("DIGIFLY GRAVITER"), "", "DIGIFLY GRAVITER         ", 0},
      {"exactly 42 characters", runner.substr(0, 42), "", "DIGIFLY RUNNER XL        ", 1},
      {"41 characters", runner.substr(0, 41), "Error Graviter 4", "", 0},
      {"no blank at 31", runner.substr(0, 31) + "X" + runner.substr(32), "Error Graviter 10", "", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPuertoCom p;
    auto e = Memoria({{10, c.respuesta}}, p);
    DString v, a, b, d;
    TErrorPr x;
    const std::string error =
        Error_De([&] { prot_.Pregunta_Version(nullptr, v, &p, nullptr, nullptr, false, a, b, d, 2); }, &x);
    EXPECT_EQ(error, c.error);
    // One call sends one V, whatever the outcome; asking again is left to the connection loop.
    EXPECT_EQ(e->escrito, "V");
    if (*c.error) {
      EXPECT_TRUE(x.Reintentable);
      // The detail keeps what did arrive, which helps to tell a wrong device from a broken line.
      EXPECT_EQ(std::string(x.Detalle.Texto()).substr(0, 10), c.respuesta.substr(0, 10));
    } else {
      EXPECT_EQ(std::string(v.Texto()), c.aparato);
      EXPECT_EQ(std::string(prot_.Nombre_Aparato.Texto()), c.aparato);
      EXPECT_EQ(prot_.Modelo, c.modelo);
      EXPECT_STREQ(a.Texto(), "V2.01");
      // The serial number keeps its trailing blanks, ten characters in all.
      EXPECT_STREQ(b.Texto(), "SN1234    ");
    }
    kit::TCanalMemoria::Desinstala();
  }
}

TEST_F(Graviter, DownloadChoicesAndAnswers) {
  TVectorTracksDisp lista;
  prot_.Modelo = 0;
  prot_.Lista_Tracks_Disp(nullptr, lista);
  ASSERT_EQ(lista.Num_Elems(), 2);
  EXPECT_STREQ(lista.Elem(0).Descripcion.Texto(), Idioma_Comunicaciones.Texto(22));
  EXPECT_EQ(lista.Elem(0).Numero, 1);
  EXPECT_STREQ(lista.Elem(1).Descripcion.Texto(), Idioma_Comunicaciones.Texto(23));
  EXPECT_EQ(lista.Elem(1).Numero, 0);
  // Without these two checks the comparisons above would also pass if both texts were missing.
  EXPECT_NE(std::string(Idioma_Comunicaciones.Texto(22)), "");
  EXPECT_NE(std::string(Idioma_Comunicaciones.Texto(23)), "");
  // These two models offer no choice, so the list stays empty.
  for (int modelo : {1, 2}) {
    TVectorTracksDisp otra;
    prot_.Modelo = modelo;
    prot_.Lista_Tracks_Disp(nullptr, otra);
    EXPECT_EQ(otra.Num_Elems(), 0);
  }
  EXPECT_EQ(prot_.Baudios_Defecto(nullptr, 2), 38400);
  std::vector<int> baudios;
  int defecto = 0;
  DString texto;
  prot_.Lista_Baudios(baudios, defecto, texto);
  EXPECT_EQ(baudios, std::vector<int>{38400});
  EXPECT_EQ(defecto, 38400);
  EXPECT_EQ(prot_.Nombre(), DString("Digifly"));
  EXPECT_EQ(prot_.Codigo(), DString("DGR"));
  EXPECT_TRUE(prot_.Puede_Pregunta_Version() && prot_.Puede_Recibir_Tracks() && prot_.Puede_Poner_Nombre() &&
              prot_.Tiene_Panel_Control());
  EXPECT_FALSE(prot_.Puede_Tiempo_Real() || prot_.Puede_Enviar_Tracks() || prot_.Puede_Recibir_Balizas(nullptr) ||
               prot_.Puede_Recibir_Rutas());
  TBalizas nada(nullptr);
  // Unsupported operations raise before they touch the port, so a null port is enough to test
  // them.
  EXPECT_EQ(Error_De([&] { prot_.Recibe_Balizas(nullptr, nada, nullptr, nullptr); }), "NOP");
  EXPECT_EQ(Error_De([&] { prot_.Apaga(nullptr); }), "NOP");

  // The factory must be registered before Rellena builds the list. It can be removed straight
  // afterwards because the list already has its own object.
  Registra_Protocolo_Graviter();
  TListaProtocolos l;
  l.Rellena();
  Registra_Protocolo(PROT_GRAVITER, nullptr);
  EXPECT_NE(dynamic_cast<TProtocoloGraviter*>(&l.Elem(PROT_GRAVITER)), nullptr);
  EXPECT_EQ(l.Busca_Nombre("Digifly"), PROT_GRAVITER);
}

// The last flight from the instrument on a pseudo-terminal, under ED50:
// points before the first fix, two-point records with and without a last
// fix, a record without fix, signs and absolute fields.
TEST_F(Graviter, LastFlightFieldByField) {
  // Static, so that the configuration and its folder live on after the test returns.
  static test::Temp_Dir carpeta;
  static TConfig cfg(carpeta.File("gps.ini").c_str());
  TConfig* const config_antes = config;
  config = &cfg;
  const int datum_antes = Indice_Datum_Configurado();
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  // A datum other than the default makes the decoder really convert: positions that passed through
  // unconverted would fail the comparisons below.
  Pon_Indice_Datum_Configurado(ed50);

  // Anyade returns the sample as the format was able to store it, and the expected values are
  // taken from that return. Rounding and forced flags in the encoding therefore do not count as
  // decoding errors.
  kit::TCodificadorDigifly c(3);
  using M = kit::TMuestraDigifly;
  auto muestra = [](int alt, int vs, int as, int hdg, int hora, bool fix, int gs, float lat, float lon, bool dos,
                    bool abs) {
    M m;
    m.Altitud = alt, m.Vario = vs, m.Vel_Aire = as, m.Rumbo = hdg, m.Hora = hora, m.Fix = fix, m.Velocidad = gs;
    m.Latitud = lat, m.Longitud = lon, m.Dos_Puntos = dos, m.Absoluto = abs;
    return m;
  };
  const float lat2 = 0.7243f, lon2 = 0.0392f;
  // No fix; altitude bit 7 falls on the two-point flag: two points before any fix.
  const M r0 = c.Anyade(muestra(500, -12, 30, 10, 36000, false, 0, 0, 0, false, true));
  ASSERT_TRUE(r0.Dos_Puntos);
  const M r1 = c.Anyade(muestra(497, -12, 32, 10, 36004, false, 0, 0, 0, false, false));
  ASSERT_FALSE(r1.Dos_Puntos);
  const M r2 = c.Anyade(muestra(510, 15, 35, 12, 36010, true, 40, lat2, lon2, false, false));
  // A two-point record stands for a point midway from the previous fix and its own. Here the times
  // are 36010 and 36015, so the midway point falls at 36010 + 5 / 2 = 36012.
  const M r3 = c.Anyade(muestra(507, 14, 34, 11, 36015, true, 43, lat2 + 50e-7f, lon2 - 20e-7f, true, false));
  const M r4 = c.Anyade(muestra(507, 14, 34, 11, 36020, false, 0, 0, 0, false, false));
  ASSERT_FALSE(r4.Dos_Puntos);
  // The return value is not needed: the table compares with the literal -0.5 and -0.1 radians.
  c.Anyade(muestra(-20, -35, 0, 0, 36021, true, 0, -0.5f, -0.1f, false, true));
  const std::string vuelo = c.Vuelo(12, 6, 2026, 10, 0);

  TSesion s(4, "DIGIFLY GRAVITER");
  s.sim.Ultimo_Vuelo = vuelo;
  Conecta(s.puerto);
  VectorP<TVolGPS> tracks(1, 1, true);
  // The caller supplies one empty track, and the last flight is decoded into that one.
  tracks.Inserta(new TVolGPS(nullptr));
  Notas notas;
  prot_.Recibe_Tracks(&notas, tracks, &s.puerto, nullptr, true, -1);
  EXPECT_EQ(s.disp->Recibido(), "Vz");
  // Progress counts the six records, not the eight points they expand to.
  EXPECT_EQ(notas.totales, std::vector<int>{6});

  struct Punto {
    int segundo;  // of the day
    bool valido;
    float lat, lon;  // radians, before the first fix completion
    int alt, vs, as, hdg, gs;
  } esperado[] = {
      {36000, false, lat2, lon2, 500, -12, 30, 10, 0},  // completed from the first fix
      {36000, false, lat2, lon2, 500, -12, 30, 10, 0},
      {36004, false, lat2, lon2, 497, -12, 32, 10, 0},
      {36010, true, r2.Latitud, r2.Longitud, 510, 15, 35, 12, 40},
      // Midway from the last fix: half the time (truncated) and half the way.
      {36012, true, float(r2.Latitud + (r3.Latitud - r2.Latitud) * 0.5),
       float(r2.Longitud + (r3.Longitud - r2.Longitud) * 0.5), 507, 14, 34, 11, 43},
      {36015, true, r3.Latitud, r3.Longitud, 507, 14, 34, 11, 43},
      {36020, false, r3.Latitud, r3.Longitud, 507, 14, 34, 11, 43},  // no fix: the last position
      {36021, true, -0.5f, -0.1f, -20, -35, 0, 0, 0},
  };
  const TVolGPS& t = tracks.Elem(0);
  // Two points from r0, one each from r1 and r2, two from r3, one each from r4 and the last
  // record: 8.
  ASSERT_EQ(t.Num_Puntos(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Punto& e = esperado[i];
    const TPuntVol& q = t.Punto(i);
    TPuntoGrados g(double(e.lon) * kGrados, double(e.lat) * kGrados);
    DString error;
    // The expected position goes through the same conversion, so this checks that the decoder
    // applies it, not that its figures are right.
    ASSERT_TRUE(Transforma_Grados_Datum(g, 0, ed50, error));
    EXPECT_NEAR(q.Coord.Longitud, g.x, 1e-9);
    EXPECT_NEAR(q.Coord.Latitud, g.y, 1e-9);
    EXPECT_EQ((q.Estado & 1) != 0, e.valido);
    // Bit 0 tells a real fix from a filled-in position. Of the next four bits, 2, 3 and 4 must be
    // set and bit 1 clear.
    EXPECT_EQ(q.Estado & 0x1E, 0x1C);
    EXPECT_EQ(q.Hora, TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, e.segundo / 3600, e.segundo % 3600 / 60,
                                                 e.segundo % 60));
    EXPECT_EQ(q.Coord.Altitud, float(e.alt));
    EXPECT_EQ(q.Alt_Baro, float(e.alt));
    // Vario is stored in tenths, so -12 becomes -1.2. Both speeds are divided by 3.6, from km/h to
    // m/s: 40 becomes about 11.11.
    EXPECT_FLOAT_EQ(q.Vario, float(e.vs * 0.1));
    EXPECT_FLOAT_EQ(q.Vel_Aire, float(e.as * 0.2777777777777778));
    EXPECT_FLOAT_EQ(q.Velocidad, float(e.gs * 0.2777777777777778));
    EXPECT_EQ(q.Rumbo, float(e.hdg));
  }
  EXPECT_GT(std::fabs(t.Punto(3).Coord.Latitud - double(lat2) * kGrados), 1e-4);  // ED50 moved it
  EXPECT_STREQ(t.Datos_IGC.Registro_I.Texto(), "I043639VAR4042IAS4345HDM4648GSP\r\n");
  ASSERT_EQ(t.Campos_Punto.Num_Elems(), 4);
  EXPECT_EQ(t.Campos_Punto.Elem_Const(0).Primera, 36);
  EXPECT_EQ(t.Campos_Punto.Elem_Const(3).Ultima, 48);

  // The datum index is put back while cfg is still the active configuration, as it was when it was
  // read and set.
  Pon_Indice_Datum_Configurado(datum_antes);
  config = config_antes;
}

TEST_F(Graviter, FlightsAcrossMidnightAndOfFormatTwo) {
  kit::TCodificadorDigifly c3(3);
  kit::TMuestraDigifly m;
  m.Fix = true;
  m.Latitud = 0.8f;
  m.Longitud = 0.1f;
  m.Altitud = 1000;
  m.Hora = 86340;  // 23:59:00
  c3.Anyade(m);
  // A time earlier than the previous record's means the next day. From 30 June this also has to
  // carry into the next month.
  m.Hora = 1800;  // 00:30:00
  c3.Anyade(m);
  // Flights of format 2 decode without an error but give no points.
  kit::TCodificadorDigifly c2(2);
  for (int i = 0; i < 3; ++i) {
    m.Hora = 40000 + i;
    m.Altitud = 300 + i;
    c2.Anyade(m);
  }
  struct Caso {
    const char* nombre;
    std::string vuelo;
    int puntos;
  } casos[] = {
      {"midnight", c3.Vuelo(30, 6, 2026, 23, 50), 2},
      {"format 2", c2.Vuelo(30, 6, 2026, 11, 0), 0},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TVolGPS t(nullptr);
    // Works on bytes already in hand, so neither a port nor an identification is needed.
    prot_.Decodifica_Vuelo(nullptr, reinterpret_cast<const uint8_t*>(k.vuelo.data()), int(k.vuelo.size()), t,
                           nullptr);
    ASSERT_EQ(t.Num_Puntos(), k.puntos);
    if (k.puntos == 2) {
      EXPECT_EQ(t.Punto(0).Hora, TTempsUTC::TTempsUTC_Fecha(2026, 6, 30, 23, 59, 0));
      EXPECT_EQ(t.Punto(1).Hora, TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 0, 30, 0));
      // The first point has its fix: nothing is completed.
      EXPECT_NEAR(t.Punto(0).Coord.Latitud, 0.8f * kGrados, 1e-5);
    }
  }
}

// The whole memory on a pseudo-terminal: a ring whose write pointer lies
// inside it, the second flight running across the ring's end.
TEST_F(Graviter, WholeMemoryRingUnwrapped) {
  // Address 1700 is the first byte of the image, so this pointer is offset 500 of 600. Just 100
  // bytes lie between it and the end; the rest of the flights continues at the front.
  const int n = 600, p = 1700 + 500;
  const std::string v1 = Vuelo_Corto(36000), v2 = Vuelo_Corto(40000, 5);
  const std::string memoria = kit::Memoria_Digifly(p, Imagen(p, n, {v1, v2}));
  // The same memory is downloaded both ways: one track per flight, or the 3 + 5 points joined in a
  // single track.
  for (bool por_vuelo : {true, false}) {
    SCOPED_TRACE(por_vuelo);
    TSesion s(5, "DIGIFLY GRAVITER");
    s.sim.Memoria = memoria;
    Conecta(s.puerto);
    VectorP<TVolGPS> tracks(1, 1, true);
    tracks.Inserta(new TVolGPS(nullptr));
    Notas notas;
    prot_.Recibe_Tracks(&notas, tracks, &s.puerto, nullptr, por_vuelo, 0);
    // The first total announced is the memory size for this model, not the 600 bytes that really
    // arrive.
    EXPECT_EQ(notas.totales.front(), 132000);
    // Steps 1 to 3 appear once per download and steps 4 to 6 once per flight, hence twice here.
    EXPECT_EQ(notas.textos, (std::vector<std::string>{"pas1", "pas2", "pas3", "pas4", "pas5", "pas6", "pas4",
                                                      "pas5", "pas6"}));
    if (por_vuelo) {
      ASSERT_EQ(tracks.Num_Elems(), 2);
      EXPECT_EQ(tracks.Elem(0).Num_Puntos(), 3);
      ASSERT_EQ(tracks.Elem(1).Num_Puntos(), 5);
      // The fifth point comes four intervals of 2 seconds after 40000: 40008 is 11:06:48.
      EXPECT_EQ(tracks.Elem(1).Punto(4).Hora, TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, 11, 6, 48));
      EXPECT_EQ(tracks.Elem(1).Punto(4).Coord.Altitud, 808.f);
    } else {
      ASSERT_EQ(tracks.Elem_Const(0).Num_Puntos(), 8);
      EXPECT_EQ(tracks.Num_Elems(), 1);
    }
    // graviter.dat: "y", the pointer and every byte received.
    EXPECT_EQ(Fichero_Dat(), "y" + memoria);
  }
}

TEST_F(Graviter, MemoryFaults) {
  const int n = 400, p = 1700 + 100;
  const std::string v1 = Vuelo_Corto(36000);
  // A block begins with the address of the next one, three bytes with the highest first. With p at
  // offset 100 those bytes are 100 to 102; 2150, for example, is stored as 00 08 66. The memory is
  // wrapped up after the change, so its checksum matches and the pointer is what gets judged.
  auto con_siguiente = [&](int siguiente) {
    std::string img = Imagen(p, n, {v1});
    img[100] = char(siguiente >> 16);
    img[101] = char(siguiente >> 8);
    img[102] = char(siguiente);
    return kit::Memoria_Digifly(p, img);
  };
  std::string mala_suma = kit::Memoria_Digifly(p, Imagen(p, n, {v1}));
  // The answer is laid out as a three-byte pointer, n bytes of image, an asterisk and then the
  // checksum, which puts the checksum at 3 + n + 1. An exclusive or with a nonzero value is
  // certain to alter it.
  mala_suma[3 + n + 1] ^= 0x5A;
  std::string sin_asterisco = kit::Memoria_Digifly(p, Imagen(p, n, {v1}));
  sin_asterisco[3 + n] = '#';
  struct Caso {
    const char* nombre;
    std::string respuesta;  // after the command
    // Compared as a prefix, because some messages go on with figures that the table does not list.
    std::string error;
    std::string detalle;
    int tracks_con_puntos;
  } casos[] = {
      {"accepted", "y" + kit::Memoria_Digifly(p, Imagen(p, n, {v1})), "", "", 1},
      {"chain ends at once", "y" + con_siguiente(0xAAFFFF), "", "", 0},
      {"wrong checksum", "y" + mala_suma, "Error Graviter 14 (checksum  ", "", 0},
      {"no trailer mark", "y" + sin_asterisco, "Error Graviter 17  n=0 lb=404 f=500 le=", "", 0},
      {"pointer beyond the memory", "y" + kit::Memoria_Digifly(1700 + n + 1, std::string(size_t(n), '\x01')),
       "Error Graviter 18 2101,1,1,1,1,1,1", "", 0},
      {"pointer below the memory", "y" + kit::Memoria_Digifly(1000, Imagen(1700, n, {v1})), "Error Graviter 15",
       "1000", 0},
      {"next block beyond the image", "y" + con_siguiente(1700 + n + 50), "Error Graviter 15", "2150", 0},
      {"next block below its pointer + 3", "y" + con_siguiente(p + 2), "Error Graviter 15", "1802", 0},
      {"next block below the memory", "y" + con_siguiente(12), "Error Graviter 15", "12", 0},
      {"no answer", "", "Error Graviter 5", "", 0},
      {"answer not y", "x", "Error Graviter 6", "x", 0},
      {"short pointer", "y\x01", "Error Graviter 7", "\x01", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Removes the previous case's image, so that Fichero_Dat cannot read an old one.
    std::filesystem::remove(dir_.File("graviter.dat"));
    TPuertoCom puerto;
    auto e = Memoria({{10, c.respuesta}}, puerto);
    VectorP<TVolGPS> tracks(1, 1, true);
    tracks.Inserta(new TVolGPS(nullptr));
    TErrorPr x;
    const std::string error = Error_De([&] { prot_.Recibe_Memoria(nullptr, tracks, puerto, nullptr, true); }, &x);
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    // An empty prefix matches any message, so success needs this check of its own.
    EXPECT_EQ(error.empty(), c.error.empty());
    if (!c.error.empty()) {
      EXPECT_TRUE(x.Reintentable);
      EXPECT_EQ(std::string(x.Detalle.Texto()), c.detalle);
    }
    int con_puntos = 0;
    // The supplied empty track may still be in the list after a failure, so tracks are counted by
    // their points and not by the list's length.
    for (int i = 0; i < tracks.Num_Elems(); ++i) con_puntos += tracks.Elem(i).Num_Puntos() > 0;
    EXPECT_EQ(con_puntos, c.tracks_con_puntos);
    // A single y is sent even when the download fails: this method does not repeat the request by
    // itself.
    EXPECT_EQ(e->escrito, "y");
    // The image is kept even when its checksum failed.
    if (c.error.rfind("Error Graviter 14", 0) == 0) EXPECT_EQ(Fichero_Dat(), c.respuesta);
    kit::TCanalMemoria::Desinstala();
  }
  // The Runner's memory is smaller.
  TPuertoCom puerto;
  Memoria({{10, "y" + kit::Memoria_Digifly(p, Imagen(p, n, {v1}))}}, puerto);
  // Set by hand because no identification takes place here.
  prot_.Modelo = 1;
  VectorP<TVolGPS> tracks(1, 1, true);
  tracks.Inserta(new TVolGPS(nullptr));
  Notas notas;
  prot_.Recibe_Memoria(&notas, tracks, puerto, nullptr, true);
  EXPECT_EQ(notas.totales.front(), 64000);
  // The first progress step already covers the 400 bytes of image plus 4 more.
  EXPECT_EQ(notas.progreso.front(), std::make_pair(2, n + 4));
}

TEST_F(Graviter, LastFlightFaults) {
  const std::string vuelo = Vuelo_Corto(36000, 5);
  // Points decoded before the data ran out are kept although the call raises: cutting the last 4
  // bytes of a five-record flight leaves 4 points. Seven bytes are too few for a header and leave
  // none.
  struct Caso {
    const char* nombre;
    std::string respuesta;
    const char* error;
    int puntos;
  } casos[] = {
      {"whole", "z" + vuelo, "", 5},
      {"stops before its record count", "z" + vuelo.substr(0, vuelo.size() - 4), "Error Graviter 20", 4},
      {"short header", "z" + vuelo.substr(0, 7), "Error Graviter 1", 0},
      {"no answer", "", "Error Graviter 9", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPuertoCom puerto;
    Memoria({{10, c.respuesta}}, puerto);
    VectorP<TVolGPS> tracks(1, 1, true);
    TErrorPr x;
    EXPECT_EQ(Error_De([&] { prot_.Recibe_Ultimo_Vuelo(nullptr, tracks, puerto, nullptr); }, &x), c.error);
    if (*c.error) EXPECT_TRUE(x.Reintentable);
    // This list starts empty, so it may hold no track when the transfer fails early; the count is
    // checked before the element is touched.
    EXPECT_EQ(tracks.Num_Elems() ? tracks.Elem(0).Num_Puntos() : 0, c.puntos);
    kit::TCanalMemoria::Desinstala();
  }
}

// ---------------------------------------------------------------- parameter memory

void Panel_Prueba(TDatosPanelGraviter& d, int modelo) {
  // The second argument is a word number: word w occupies bytes 2w and 2w + 1, so these are bytes
  // 2-3, 4-5, 8-9 and 10-11. Word 3 is left out to show that gaps are not read or written.
  d.Anyade("A", 1, 0, 0, 0, "");
  d.Anyade("B", 2, 0, 0, 0, "");
  d.Anyade("C", 4, 0, 0, 0, "");
  if (modelo != 2) d.Anyade("D", 5, 0, 0, 0, "");
}


TEST_F(Graviter, ControlPanelReadEditWrite) {
  // Has to be set before the panel is read, because the reading goes by the list this function
  // fills.
  Pon_Rellena_Panel_Graviter(Panel_Prueba);
  TSesion s(6, "DIGIFLY GRAVITER");
  // The bytes are set before Conecta, while the instrument has no command to answer. High byte
  // first: 0x8000 is read as 32768, 0x8001 as -32767 and 0xFFFF as -1.
  auto& b = s.sim.Parametros;
  b[2] = 0x80, b[3] = 0x00;  // word 1: 32768 stays positive
  b[4] = 0x80, b[5] = 0x01;  // word 2: -32767
  b[8] = 0x00, b[9] = 0x07;
  b[10] = 0xFF, b[11] = 0xFF;
  Conecta(s.puerto);
  prot_.Lee_Panel_Control(&s.puerto, nullptr, nullptr, nullptr);
  TDatosPanelGraviter& d = Datos_Panel_Graviter();
  ASSERT_EQ(d.Num_Parametros(), 4);
  EXPECT_EQ(d.Parametro(0).Valor, 32768);
  EXPECT_EQ(d.Parametro(1).Valor, -32767);
  EXPECT_EQ(d.Parametro(2).Valor, 7);
  EXPECT_EQ(d.Parametro(3).Valor, -1);
  // One T, then one R per byte with a six-digit address.
  EXPECT_EQ(s.Comandos(), "TR000002R000003R000004R000005R000008R000009R000010R000011");

  // The editor runs between the read and the write.
  Pon_Editor_Panel_Graviter([](TDatosPanelGraviter& datos) {
    // The new values are stored as two bytes each: -1 becomes 255 and 255, 300 becomes 1 and 44
    // since 300 = 1 * 256 + 44.
    datos.Parametro(0).Valor = -1;
    datos.Parametro(2).Valor = 7;
    datos.Parametro(3).Valor = 300;
    return true;
  });
  EXPECT_TRUE(prot_.Edita_Panel_Control(nullptr));
  Pon_Editor_Panel_Graviter(nullptr);
  // Without an editor nothing has been accepted, so the result is false and a caller has no reason
  // to write.
  EXPECT_FALSE(prot_.Edita_Panel_Control(nullptr));

  prot_.Guarda_Panel_Control(&s.puerto, nullptr, nullptr, nullptr);
  const std::string todo = s.Comandos();
  // A write is W, six digits of address and three of value. Parameter B is written back as 128 and
  // 1 although the editor left it alone: the whole panel goes out, not just the changes.
  EXPECT_EQ(todo.substr(todo.find('W')),
            "W000002255W000003255W000004128W000005001W000008000W000009007W000010001W000011044");
  EXPECT_EQ(s.sim.Escrituras().size(), 8u);
  EXPECT_EQ(b[10], 1);
  EXPECT_EQ(b[11], 44);
}

TEST_F(Graviter, ParameterRepliesOfAnotherLength) {
  // Replies one byte short and one byte long must both be refused, since accepting either would
  // put the following replies out of step.
  for (int largo : {2, 4}) {
    SCOPED_TRACE(largo);
    TSesion s(7, "DIGIFLY GRAVITER");
    s.sim.Largo_Respuesta_R = largo;
    TErrorPr x;
    EXPECT_EQ(Error_De([&] { prot_.Lee_Byte(s.puerto, 420); }, &x), "Error Graviter 21");
    EXPECT_TRUE(x.Reintentable);
    // One request went out: a reply of the wrong length is reported, not asked for again.
    EXPECT_EQ(s.Comandos(), "R000420");
  }
}

// An instrument that stops answering: nothing of a command echoed fails the
// write at once instead of passing it for done after minutes of time-outs.
TEST_F(Graviter, SilentInstrumentFailsTheWrite) {
  Pon_Rellena_Panel_Graviter(Panel_Prueba);
  // No instrument can be read here, so the list is filled directly for model 0, with its values
  // still at zero.
  Datos_Panel_Graviter().Rellena(0);
  struct Caso {
    const char* nombre;
    std::function<void(TPuertoCom&)> op;
    const char* escrito;
  } casos[] = {
      {"panel", [&](TPuertoCom& p) { prot_.Guarda_Panel_Control(&p, nullptr, nullptr, nullptr); }, "W000002000"},
      {"name", [&](TPuertoCom& p) { prot_.Pon_Nombre_GPS("ALA", &p); }, "T"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPuertoCom puerto;
    // No arrivals at all: the port stays silent.
    auto e = Memoria({}, puerto);
    TErrorPr x;
    EXPECT_EQ(Error_De([&] { c.op(puerto); }, &x), Idioma_Comunicaciones.Texto(1));
    EXPECT_STREQ(x.Detalle.Texto(), " Packets stopped arriving");
    EXPECT_TRUE(x.Reintentable);
    // The transfer stops at the first command without an echo; the remaining writes are not sent.
    EXPECT_EQ(e->escrito, c.escrito);
    kit::TCanalMemoria::Desinstala();
  }
  // One echo of the ten is enough: the values stay unchecked.
  TPuertoCom puerto;
  auto e = Memoria({{5, "W"}}, puerto);
  prot_.Escribe_Byte(puerto, 9, 7);
  EXPECT_EQ(e->escrito, "W000009007");
}

TEST_F(Graviter, InstrumentName) {
  struct Caso {
    const char* nombre;
    const char* enviado;
  } casos[] = {
      {"Al", "AL      "}, {"abcdéfghij", "ABCDEFGH"}, {"Ωmega ñu", "-MEGA NU"}, {"", "        "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The name becomes exactly eight characters: padded with blanks or cut, in capitals, with
    // accents removed and a hyphen for a letter that has no plain equivalent.
    EXPECT_EQ(Nombre_Instrumento_Graviter(c.nombre), c.enviado);
  }
  TSesion s(8, "DIGIFLY GRAVITER");
  prot_.Pon_Nombre_GPS("ábc", &s.puerto);
  std::string w = "T";
  const std::string nombre = "ABC     ";
  for (int k = 0; k < 8; ++k) {
    char t[16];
    // The letters go to bytes 208 to 215, one write each after a single T. The first is
    // W000208065, 65 being the code of A.
    std::snprintf(t, sizeof t, "W%06d%03d", 208 + k, uint8_t(nombre[size_t(k)]));
    w += t;
  }
  EXPECT_EQ(s.Comandos(), w);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(s.sim.Parametros[size_t(208 + k)], uint8_t(nombre[size_t(k)]));
}

// ---------------------------------------------------------------- Flyer logbook

void Entrada(std::vector<uint8_t>& m, int i, std::vector<int> bytes) {
  // Entry i starts at 410 + 18 * i, with its date at offset 10: entry 1 starts at 428 and its day
  // is byte 438. Bytes beyond those given keep their earlier value.
  for (size_t k = 0; k < bytes.size(); ++k) m[size_t(410 + 18 * i) + k] = uint8_t(bytes[k]);
}

TEST_F(Graviter, FlyerLogbook) {
  // The logbook holds local times, so the offset must be in place before the download for the
  // points to come out in UTC.
  Desfase_Horario = TDifTemps(-7200);  // UTC = local - 2 h
  TSesion s(9, "DIGIFLY FLYER");
  // sinks, words A and B, two values, duration, date and time, three unused bytes
  Entrada(s.sim.Parametros, 0, {25, 31, 0xC0, 0x00, 0x0A, 0x28, 1, 2, 0x0E, 0x10, 14, 7, 26, 9, 30, 7, 7, 7});
  // A year byte of 0 marks an unused entry, and so does the 255 in entry 3, whatever the other
  // bytes say. Both sit beside used entries to show that the reading goes on after them.
  Entrada(s.sim.Parametros, 1, {99, 99, 0, 0, 0, 0, 0, 0, 0, 0, 14, 7, 0, 9, 30});
  // A is 0x4005: bit 14 gives -5. B is 0x85DC: bit 15 turns the 40 into -4.0 and the rest, 0x05DC,
  // is 1500.
  Entrada(s.sim.Parametros, 2, {12, 40, 0x40, 0x05, 0x85, 0xDC, 0, 9, 0x00, 0x3C, 1, 1, 99, 23, 59});
  Entrada(s.sim.Parametros, 3, {99, 99, 0, 0, 0, 0, 0, 0, 0, 0, 14, 7, 255, 9, 30});
  Conecta(s.puerto);
  ASSERT_EQ(prot_.Modelo, 2);
  VectorP<TVolGPS> tracks(1, 1, true);
  tracks.Inserta(new TVolGPS(nullptr));
  Notas notas;
  prot_.Recibe_Tracks(&notas, tracks, &s.puerto, &notas.cancela, true, -1);
  // The empty track supplied by the caller is gone; the two used entries remain.
  ASSERT_EQ(tracks.Num_Elems(), 2);
  // One step per logbook entry, used or not, with positions 0 to 99.
  EXPECT_EQ(notas.totales, std::vector<int>{100});
  EXPECT_EQ(notas.pasos, 100);
  EXPECT_EQ(notas.ultimo_flags, 3);
  EXPECT_EQ(notas.ultima_pos, 99);

  const TVolGPS& a = tracks.Elem(0);
  EXPECT_FLOAT_EQ(a.Descenso_Max_Guardado, -2.5f);  // A bit 15
  EXPECT_FLOAT_EQ(a.Ascenso_Max_Guardado, 3.1f);
  EXPECT_EQ(a.Alt_Min_Guardada, 0);  // 0xC000: negative zero
  EXPECT_EQ(a.Alt_Max_Guardada, 2600);
  EXPECT_EQ(a.Valor_Guardado_V4, 0x0102);
  EXPECT_TRUE(a.Tiene_Desfase_Horario);
  EXPECT_EQ(a.Desfase_Horario.Segundos(), -7200);
  ASSERT_EQ(a.Num_Puntos(), 2);
  // 9:30 local less two hours. The second point adds the 3600 seconds of duration.
  EXPECT_EQ(a.Punto(0).Hora, TTempsUTC::TTempsUTC_Fecha(2026, 7, 14, 7, 30, 0));
  EXPECT_EQ(a.Punto(1).Hora, TTempsUTC::TTempsUTC_Fecha(2026, 7, 14, 8, 30, 0));
  const TVolGPS& b = tracks.Elem(1);
  EXPECT_EQ(b.Alt_Min_Guardada, -5);
  EXPECT_EQ(b.Alt_Max_Guardada, 1500);
  EXPECT_FLOAT_EQ(b.Ascenso_Max_Guardado, -4.0f);  // B bit 15
  EXPECT_FLOAT_EQ(b.Descenso_Max_Guardado, 1.2f);
  EXPECT_EQ(b.Punto(0).Hora, TTempsUTC::TTempsUTC_Fecha(1999, 1, 1, 21, 59, 0));  // year 99: 1999
  EXPECT_EQ(b.Punto(1).Hora, TTempsUTC::TTempsUTC_Fecha(1999, 1, 1, 22, 0, 0));
  // An empty entry costs its five date bytes and no more.
  const std::string c = s.Comandos();
  // The five date bytes, 420 to 424, are read first; the entry's start at 410 follows once the
  // date shows that it is used.
  EXPECT_EQ(c.substr(0, 1 + 5 * 7 + 7), "TR000420R000421R000422R000423R000424R000410");
  const size_t e1 = c.find("R000438");
  ASSERT_NE(e1, std::string::npos);
  // After the five date bytes of entry 1 the next read is 456, the date of entry 2: 410 + 36 + 10.
  EXPECT_EQ(c.substr(e1, 5 * 7 + 7), "R000438R000439R000440R000441R000442R000456");
}

TEST_F(Graviter, EmptyAndCancelledLogbook) {
  {
    // In a block of its own, so that this session is closed before the next one begins.
    TSesion s(10, "DIGIFLY FLYER");
    Conecta(s.puerto);
    VectorP<TVolGPS> tracks(1, 1, true);
    tracks.Inserta(new TVolGPS(nullptr));
    prot_.Recibe_Tracks(nullptr, tracks, &s.puerto, nullptr, true, -1);
    // With no used entry even the caller's empty track is removed.
    EXPECT_EQ(tracks.Num_Elems(), 0);
  }
  TSesion s(11, "DIGIFLY FLYER");
  Entrada(s.sim.Parametros, 0, {25, 31, 0, 0, 0, 0, 0, 0, 0, 10, 14, 7, 26, 9, 30});
  Conecta(s.puerto);
  VectorP<TVolGPS> tracks(1, 1, true);
  Notas notas;
  // Cancels at the second step, when the one used entry has already been passed.
  notas.cancelar_en = 2;
  TErrorPr x;
  EXPECT_EQ(Error_De([&] { prot_.Recibe_Tracks(&notas, tracks, &s.puerto, &notas.cancela, true, -1); }, &x),
            Idioma_Comunicaciones.Texto(8));
  EXPECT_FALSE(x.Reintentable);
  // A cancelled download hands over nothing, not even the flight it had already read.
  EXPECT_EQ(tracks.Num_Elems(), 0);
  EXPECT_EQ(notas.pasos, 2);
}

}  // namespace prueba_graviter
