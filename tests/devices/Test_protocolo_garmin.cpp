// The Garmin protocol against the simulated receiver: identification,
// downloads and uploads over a pseudo-terminal (framing, ACK/NAK, fast mode,
// faults) and the fake USB device, and the time-out paths of the live data
// and the serial number on the port in memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Almanac.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Garmin_datos.h"
#include "Garmin_enlace.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Plat_folders.h"
#include "Puerto_com.h"
#include "Punt_grados.h"
#include "Punt_vol.h"
#include "Receptor_garmin.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace protocolo_garmin {
namespace {

using kit::TPaqueteSim;

// Writes down the requested pauses instead of sleeping. The tests compare the list, and so tell a
// normal exchange from one that paused to recover.
class Puerto : public TPuertoCom {
 public:
  std::vector<int> esperas;
  void Espera(int ms) override { esperas.push_back(ms); }
};

// Keeps all notifications in order, as message and two numbers, and the status texts apart. It can
// raise its own cancel flag after a given number of texts, so that a cancel comes at an exact
// attempt.
class Sumidero : public TEventoGPS {
 public:
  std::vector<std::vector<int>> avisos;
  std::vector<std::string> textos;
  volatile bool cancela = false;
  // At -1 the flag is not raised, since the count of texts is at least 1 when it is compared.
  int cancela_tras_textos = -1;
  void Notifica(int m, int w, int l) override { avisos.push_back({m, w, l}); }
  void Notifica_Texto(int m, const char* t) override {
    EXPECT_EQ(m, MSG_TEXTO_ESTADO);
    textos.push_back(t);
    if (int(textos.size()) == cancela_tras_textos) cancela = true;
  }
  int Cuenta(int m) const {
    int n = 0;
    // The comparison gives 1 or 0, so the sum is the number of notifications with that message.
    for (const auto& a : avisos) n += a[0] == m;
    return n;
  }
};

// Runs something that must fail and hands its error back as a copy, so that the test can check the
// message, the detail and the retry flag outside the catch. Ending without an error fails the
// test, and an exception of another type passes through to the test framework.
TErrorPr Error_De(const std::function<void()>& f) {
  try {
    f();
  } catch (const TErrorPr& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return {};
}

// Reduces packets to their numbers. Packets 6 and 21 are the serial line's ACK and NAK, which come
// between the data packets and would hide the order that a test wants to compare.
std::vector<int> Ids(const std::vector<TPaqueteSim>& v, bool sin_acks = true) {
  std::vector<int> r;
  for (const auto& p : v)
    if (!sin_acks || (p.id != 6 && p.id != 21)) r.push_back(p.id);
  return r;
}

// The packets of an exchange without the acknowledgements: the host's last
// ACK of the step before may reach the receiver's record after the mark.
std::vector<TPaqueteSim> Sin_Acks(const std::vector<TPaqueteSim>& r, size_t desde) {
  std::vector<TPaqueteSim> v;
  for (size_t i = desde; i < r.size(); ++i)
    if (r[i].id != 6 && r[i].id != 21) v.push_back(r[i]);
  return v;
}

// gps.ini and a program folder with protocol.dat, for every test.
class Con_Programa : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder and the configuration outlive the single test and are made once for the whole
    // run.
    static test::Temp_Dir dir;
    static TConfig cfg(dir.File("gps.ini").c_str());
    static bool copiado = false;
    // copy_file fails if the target exists, and the folder is shared, so the copy is made by the
    // first test only.
    if (!copiado) {
      std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "protocol.dat",
                                 dir.File("protocol.dat"));
      copiado = true;
    }
    cfg_ = &cfg;
    antes_ = config;
    config = cfg_;
    // Set again for each test, since the download tests switch fast mode on and the configuration
    // is shared.
    cfg_->Comm_Fast_Garmin.Set_Valor(false);
    carpeta_antes_ = plat::Program_Folder();
    // The protocol looks for protocol.dat in the program folder, so the folder is pointed at the
    // copy and the former one kept for TearDown.
    plat::Set_Program_Folder(dir.Path());
    puertos_com::Olvida_Memoria();
  }
  void TearDown() override {
    config = antes_;
    plat::Set_Program_Folder(carpeta_antes_);
    puertos_com::Olvida_Memoria();
  }
  TConfig* cfg_ = nullptr;
  TConfig* antes_ = nullptr;
  std::string carpeta_antes_;
};

// The receiver on a pseudo-terminal.
class GarminSerie : public Con_Programa {
 protected:
  void SetUp() override {
    // The base goes first, so that the configuration is already in place when the port is opened.
    Con_Programa::SetUp();
    // The pseudo-terminal takes the place of COM6, so it has to be entered before port 6 is
    // opened.
    pty_.Entra_Como_COM(6);
    ASSERT_TRUE(p_.Abre(6, 9600, true));
  }
  // Starting the receiver is a separate step and not part of SetUp, so that a test can first fill
  // in the tracks, faults and array that the receiver will use.
  void Arranca() {
    d_ = std::make_unique<kit::TDispositivoSimulado>(pty_);
    // The simulated device passes the bytes it gets to the receiver model and sends back what that
    // returns, so framing and acknowledgements go through a real serial path.
    d_->Responde([this](const std::string& t) { return rx_.Recibe_Serie(t); }, 1000000, 60000);
    d_->Arranca();
  }
  void TearDown() override {
    // The device goes first, because its reply function still uses the receiver model and the
    // terminal. The port is closed next, and the configuration is given back last.
    d_.reset();
    p_.Cierra();
    Con_Programa::TearDown();
  }
  // Identifies, so that the capabilities are the receiver's.
  void Identifica() {
    DString version, unidad, id2, extra;
    int id = 0;
    // Fills the capabilities from the receiver's own answers. The downloads and uploads choose
    // their record formats by them, so the tests call this before a transfer.
    g_.Pregunta_Version(&ev_, version, &p_, &id, nullptr, false, unidad, id2, extra, 0);
  }
  kit::TPty pty_;
  Puerto p_;
  kit::TReceptorGarmin rx_;
  std::unique_ptr<kit::TDispositivoSimulado> d_;
  TProtocoloGarmin g_;
  Sumidero ev_;
};

TEST(ProtocoloGarmin, IdentityAndCapabilityAnswers) {
  TProtocoloGarmin g;
  EXPECT_STREQ(g.Nombre().Texto(), "Garmin");
  EXPECT_STREQ(g.Codigo().Texto(), "GAR");
  EXPECT_STREQ(g.Codigo_Detectado().Texto(), "GAR");
  EXPECT_EQ(g.Baudios_Defecto(nullptr, 0), 9600);
  const bool si[] = {g.Puede_Pregunta_Version(), g.Puede_Tiempo_Real(), g.Puede_Recibir_Tracks(),
                     g.Puede_Enviar_Tracks(), g.Puede_Enviar_Balizas(), g.Puede_Recibir_Balizas(nullptr),
                     g.Puede_Apagar(nullptr), g.Puede_Enviar_Ruta(), g.Puede_Recibir_Rutas(), g.Puede_Reservado(),
                     g.Puede_Dar_Hora(), g.Admite_USB(), g.Recibe_Balizas_Con_Vuelo(), g.Tiempo_Real_Continuo(),
                     g.Seleccionable(), g.Comprueba_Conexion(), g.Pide_Numero_Ruta()};
  for (bool b : si) EXPECT_TRUE(b);
  const bool no[] = {g.Puede_Borrar_Tracks(), g.Puede_Borrar_Balizas(), g.Puede_Borrar_Rutas(),
                     g.Puede_Poner_Nombre(), g.Tiene_Panel_Control(), g.Puede_Programar_Intervalo()};
  for (bool b : no) EXPECT_FALSE(b);
  std::vector<int> baudios{4800};
  int defecto = 0;
  DString nota("x");
  g.Lista_Baudios(baudios, defecto, nota);
  EXPECT_EQ(baudios, (std::vector<int>{4800, 9600}));
  EXPECT_EQ(defecto, 9600);
  // The note comes back as it was: this protocol has nothing to add to it.
  EXPECT_STREQ(nota.Texto(), "x");
  TVectorTracksDisp lista;
  // The list starts with one entry to show that the call empties it, and that it does so without a
  // port.
  lista.Inserta(new TTracksDisp);
  g.Lista_Tracks_Disp(nullptr, lista);
  EXPECT_EQ(lista.Num_Elems(), 0);
  // The capabilities belong to each connection's copy.
  g.Caps.D1XX = 109;
  std::unique_ptr<TProtocolo> copia(g.Clona());
  static_cast<TProtocoloGarmin&>(*copia).Caps.D1XX = 110;
  EXPECT_EQ(g.Caps.D1XX, 109);
  EXPECT_EQ(static_cast<TProtocoloGarmin&>(*copia).Caps.D1XX, 110);
}

TEST_F(GarminSerie, IdentificationOfEveryKindOfReceiver) {
  struct Caso {
    const char* nombre;
    int producto;
    bool array;
    std::vector<std::string> extendidos;
    std::vector<std::string> descripciones;
    const char* extra;
    const char* unidad;
    int d1xx, d30x, d31x;
  };
  // With an array the formats are those the receiver lists: D108, D301 and D310. Without one they
  // come from the product table, which gives product 41 D100 and D300 and no track header, shown
  // as -1.
  const Caso casos[] = {
      {"with array", 41, true, {"VERBMAP Recreational"}, {"GPS SIMULADO Software Version 2.00", "Segunda"},
       "Segunda\r\nVERBMAP Recreational\r\n\r\nP000 L001 A010 A100 D108 A201 D202 D108 D210 A301 D310 D301 A600 D600 "
       "\r\n",
       "3456789012", 108, 301, 310},
      {"without array", 41, false, {}, {"GPS SIMULADO Software Version 2.00"}, "", "", 100, 300, -1},
      {"product 96", 96, true, {}, {"GPS SIMULADO Software Version 2.00"},
       "P000 L001 A010 A100 D108 A201 D202 D108 D210 A301 D310 D301 A600 D600 \r\n", "", 108, 301, 310},
  };
  Arranca();
  // All the cases use the same running receiver, changed between them, and a new protocol object,
  // so that no capability can be left over from the case before.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    rx_.Producto = c.producto;
    rx_.Con_Array = c.array;
    rx_.Textos_Extendidos = c.extendidos;
    rx_.Descripciones = c.descripciones;
    // Marks how many packets the receiver has recorded so far; what lies beyond it belongs to this
    // case.
    const size_t antes = rx_.Recibidos().size();
    TProtocoloGarmin g;
    // Set on purpose: identification has to end the state of a running live transfer, or the next
    // poll would not send the start command.
    g.PVT_Activo = true;
    // The second identifier is given a text beforehand to prove that the call leaves it alone.
    DString version, unidad, id2("sin tocar"), extra;
    int id = 0;
    g.Pregunta_Version(&ev_, version, &p_, &id, nullptr, true, unidad, id2, extra, 0);
    EXPECT_STREQ(version.Texto(), ("id=" + std::to_string(c.producto) + "  GPS SIMULADO Software Version 2.00").c_str());
    EXPECT_EQ(id, c.producto);
    EXPECT_EQ(g.Caps.Id_Producto, c.producto);
    EXPECT_FALSE(g.PVT_Activo);
    EXPECT_STREQ(extra.Texto(), c.extra);
    EXPECT_STREQ(unidad.Texto(), c.unidad);
    EXPECT_STREQ(id2.Texto(), "sin tocar");
    EXPECT_EQ(g.Caps.D1XX, c.d1xx);
    EXPECT_EQ(g.Caps.D30X, c.d30x);
    EXPECT_EQ(g.Caps.D31X, c.d31x);
    const auto r = rx_.Recibidos();
    std::vector<TPaqueteSim> nuevos(r.begin() + long(antes), r.end());
    // The host's last ACK of the case before may reach the record after the mark.
    while (!nuevos.empty() && nuevos.front().id == 6) nuevos.erase(nuevos.begin());
    // The request with its data byte 0x20, the ACK of the product data; the
    // serial number (packet 28, command 14) only after an array and not of product 96.
    ASSERT_FALSE(nuevos.empty());
    EXPECT_EQ(nuevos[0].id, 254);
    EXPECT_EQ(nuevos[0].datos, "\x20");
    // The expected unit number doubles as the switch: where it is empty, the serial number must
    // not have been asked for either.
    const bool serie = std::string(c.unidad) != "";
    EXPECT_EQ(Ids(nuevos), serie ? (std::vector<int>{254, 28, 10}) : (std::vector<int>{254}));
    // The two pauses of 200 ms (serial number failures would add 100).
    EXPECT_EQ(p_.esperas, (std::vector<int>{200, 200}));
    // The port is shared by the cases, so its list is emptied, or the next case would see four
    // pauses.
    p_.esperas.clear();
  }
  // A 32-byte array gives 10 entries.
  rx_.Producto = 41;
  rx_.Con_Array = true;
  rx_.Array_Crudo.clear();
  // An entry is a letter and a 16-bit number with the low byte first: D, 100, 0 is D100. Ten of
  // them take 30 bytes, and the two characters added after the loop do not make an entry.
  for (int i = 0; i < 10; ++i) rx_.Array_Crudo += std::string("D") + char(100 + i) + '\0';
  rx_.Array_Crudo += "xy";
  TProtocoloGarmin g;
  DString version, unidad, id2, extra;
  g.Pregunta_Version(&ev_, version, &p_, nullptr, nullptr, true, unidad, id2, extra, 0);
  EXPECT_STREQ(extra.Texto(), "D100 D101 D102 D103 D104 D105 D106 D107 D108 D109 \r\n");
  // The array names D100 to D109 in turn, and the last waypoint format listed is the one kept.
  EXPECT_EQ(g.Caps.D1XX, 109);
}

TEST_F(GarminSerie, ALineThatEchoesIsReportedUntilTheUserCancels) {
  // The receiver sends back what it gets, as a looped cable does, so the host reads its own
  // request where an answer should be.
  rx_.Eco = true;
  Arranca();
  DString version, unidad, id2, extra;
  // Without the request to keep trying, the first echo ends the call with an error that can be
  // retried, and no status line is shown.
  TErrorPr e = Error_De([&] { g_.Pregunta_Version(&ev_, version, &p_, nullptr, nullptr, false, unidad, id2, extra, 0); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(19));
  EXPECT_STREQ(e.Detalle.Texto(), "Pid=254 datos.len=1");
  EXPECT_TRUE(e.Reintentable);
  EXPECT_TRUE(ev_.textos.empty());

  // Keeping on: the status line from the fourth attempt on, until cancelled.
  ev_.cancela_tras_textos = 3;
  // Starts at 1 so that the change to 0, the lost state, can be seen.
  std::atomic<int> celda{1};
  p_.Celda_Estado = &celda;
  e = Error_De([&] {
    g_.Pregunta_Version(&ev_, version, &p_, nullptr, &ev_.cancela, true, unidad, id2, extra, 0);
  });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
  EXPECT_FALSE(e.Reintentable);
  EXPECT_EQ(ev_.textos, std::vector<std::string>(3, Idioma_Comunicaciones.Texto(20)));
  // Ensures that the comparisons above are not between two empty texts.
  EXPECT_STRNE(Idioma_Comunicaciones.Texto(19), "");
  EXPECT_STRNE(Idioma_Comunicaciones.Texto(20), "");
  // Six attempts, each one told as a lost live state.
  EXPECT_EQ(celda, 0);
  EXPECT_EQ(ev_.Cuenta(MSG_TIEMPO_REAL), 6);
  // The cell is a local variable and the port outlives it, so the pointer is taken away before the
  // test ends.
  p_.Celda_Estado = nullptr;
}

// Nothing on the line answers: a transfer's identification gives up after
// five requests in a row, and the connection after five such errors; a live
// link goes on waiting until the user cancels.
TEST_F(GarminSerie, IdentifyingOnASilentPortEndsWithTheNoAnswerError) {
  // Short waits for the answers that never come.
  cfg_->Graba_Valor("Com", "Comm_Timeout_Garmin", "40");
  d_ = std::make_unique<kit::TDispositivoSimulado>(pty_);
  // The device reads and records but sends nothing, which differs from a missing port: opening and
  // writing both succeed.
  d_->Responde([](const std::string&) { return std::string(); }, 1000000, 60000);
  d_->Arranca();
  // The complete frame of the product request, so that counting its copies in the raw bytes gives
  // the number of attempts.
  const std::string peticion = kit::Trama_Garmin(254, std::string(1, '\x20'));
  auto peticiones = [&] {
    const std::string r = d_->Recibido();
    int n = 0;
    for (size_t i = r.find(peticion); i != std::string::npos; i = r.find(peticion, i + 1)) ++n;
    return n;
  };
  // The device records on its own side of the terminal and may lag behind the host, so this waits
  // up to 500 x 10 ms for the count. It returns the real number, and a wrong count still fails.
  auto llegan = [&](int n) {
    for (int i = 0; i < 500 && peticiones() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return peticiones();
  };
  DString version, unidad, id2, extra;
  TErrorPr e;
  // Two limits multiply here: five requests make one failed identification, and five of those end
  // the connection, so 25 requests reach the line.
  EXPECT_FALSE(g_.ConectaP(&ev_, &p_, version, nullptr, nullptr, 4, unidad, id2, extra, true, e));
  EXPECT_TRUE(e.No_Responde);
  EXPECT_TRUE(e.Reintentable);
  // The version stays empty, so a caller cannot take part of an answer for an identified receiver.
  EXPECT_TRUE(version.Es_Vacia());
  EXPECT_EQ(llegan(25), 25);
  // Silence is not a failed attempt: no status line.
  EXPECT_TRUE(ev_.textos.empty());

  // The live link: past the transfer's bound until cancelled.
  struct Cancela_Tras_Avisos : Sumidero {
    void Notifica(int m, int w, int l) override {
      // The base records the notification first, so that the count on the next line includes it.
      Sumidero::Notifica(m, w, l);
      // Eight is above the five requests at which a transfer would have given up, which proves
      // that the live link has no such limit.
      if (Cuenta(MSG_TIEMPO_REAL) == 8) cancela = true;
    }
  } vivo;
  std::atomic<int> celda{1};
  p_.Celda_Estado = &celda;
  // The line already carries the 25 requests from before, so the new ones are counted from here.
  const int antes = peticiones();
  e = Error_De([&] {
    g_.Pregunta_Version(&vivo, version, &p_, nullptr, &vivo.cancela, true, unidad, id2, extra, 0);
  });
  p_.Celda_Estado = nullptr;
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
  EXPECT_EQ(vivo.Cuenta(MSG_TIEMPO_REAL), 8);
  EXPECT_EQ(llegan(antes + 8), antes + 8);
  cfg_->Graba_Valor("Com", "Comm_Timeout_Garmin", "500");
}

// A log of two tracks: header, three points, header, two points.
void Pon_Log(kit::TReceptorGarmin& rx) {
  const uint32_t t0 = 568036786;
  // Packet 99 is a track header and 34 a point. The last argument of a point marks the start of a
  // segment, and the altitude 1.0e25 stands for a point without one.
  rx.Tracks = {
      {99, kit::Registro_D310("Subida", 6)},
      {34, kit::Registro_D301(41.5, 2.25, t0, 100.f, true)},
      {34, kit::Registro_D301(41.501, 2.251, t0 + 10, 120.f, false)},
      {34, kit::Registro_D301(41.502, 2.252, t0 + 20, 1.0e25f, false)},
      {99, kit::Registro_D310("Bajada", 255)},
      {34, kit::Registro_D301(41.6, 2.35, t0 + 3600, 90.f, true)},
      {34, kit::Registro_D301(41.601, 2.351, t0 + 3610, 80.f, false)},
  };
}

TEST_F(GarminSerie, TrackDownloadInNormalAndFastModeWithACorruptedPoint) {
  Pon_Log(rx_);
  // Packets are counted from 0: the record count, the header, the first point, and then number 3,
  // the second point.
  rx_.Corrompe = {3};  // the second point arrives with a bad checksum first
  Arranca();
  Identifica();
  // The same receiver serves both modes in turn, and the damage is repeated in each download, so
  // each one has to recover by itself.
  for (bool rapido : {false, true}) {
    SCOPED_TRACE(rapido ? "fast" : "normal");
    cfg_->Comm_Fast_Garmin.Set_Valor(rapido);
    const int naks_antes = rx_.Naks();
    VectorP<TVolGPS> tracks(5, 5, true);
    // The vector starts with an empty track. With tracks kept apart, the download leaves it as it
    // is and adds one track for each header, which makes three.
    tracks.Inserta(new TVolGPS(nullptr));
    ev_.avisos.clear();
    g_.Recibe_Tracks(&ev_, tracks, &p_, nullptr, true, -1);
    ASSERT_EQ(tracks.Num_Elems(), 3);
    EXPECT_EQ(tracks.Elem(0).Num_Puntos(), 0);
    TVolGPS& a = tracks.Elem(1);
    TVolGPS& b = tracks.Elem(2);
    EXPECT_STREQ(a.Nombre_Curso.Texto(), "Subida");
    EXPECT_STREQ(b.Nombre_Curso.Texto(), "Bajada");
    // The colour number 6 in the header becomes this RGB value.
    EXPECT_EQ(a.Color.valor, 0x777700u);
    // Both modes answer the bad frame with a NAK and take it again (fast
    // mode must not acknowledge it with the ACK in front of the next read).
    ASSERT_EQ(a.Num_Puntos(), 3);
    ASSERT_EQ(b.Num_Puntos(), 2);
    // A difference, because the receiver counts NAKs over its whole life and the second mode
    // starts with the first one's.
    EXPECT_EQ(rx_.Naks() - naks_antes, 1);
    EXPECT_EQ(Segundos_Garmin(a.Puntos.Elem(0).Hora), 568036786);
    EXPECT_NEAR(a.Puntos.Elem(0).Coord.Latitud, 41.5, 1e-7);
    EXPECT_FLOAT_EQ(a.Puntos.Elem(0).Coord.Altitud, 100.f);
    // (Two points that each start a segment are one segment to the track.)
    EXPECT_EQ(a.Puntos.Elem(0).Continua, 0);
    // The first point of a track opens a segment, and the second carries on from it.
    EXPECT_EQ(a.Puntos.Elem(1).Continua, 1);
    EXPECT_NEAR(a.Puntos.Elem(1).Coord.Latitud, 41.501, 1e-7);
    EXPECT_NEAR(b.Puntos.Elem(1).Coord.Longitud, 2.351, 1e-7);
    EXPECT_EQ(Segundos_Garmin(b.Puntos.Elem(1).Hora), 568036786 + 3610);
    // The total counts records and not points: two headers and five points make 7.
    EXPECT_EQ(ev_.avisos.front(), (std::vector<int>{MSG_TOTAL_ELEMENTOS, 7, 0}));
    // The records read are the count, 7 of the log and the end, 9 in all, so only the fifth gives
    // a step.
    EXPECT_EQ(ev_.Cuenta(MSG_ELEMENTO), 1);  // one per five records
  }
  // Command 14 is the serial number asked for in the identification, and then command 6 starts
  // each of the two downloads.
  EXPECT_EQ(rx_.Ordenes(), (std::vector<int>{14, 6, 6}));
}

// A 40-point log with one point damaged on the line, in both modes: every
// point arrives, and progress comes with every 5th record read.
TEST_F(GarminSerie, ForFortyPointsWithOneDamagedFortyArriveAndProgressEveryFifthRecord) {
  const uint32_t t0 = 568036786;
  // One header only, so the whole log is one track, and a point lost or read twice changes its
  // length.
  rx_.Tracks = {{99, kit::Registro_D310("Largo", 6)}};
  for (int i = 0; i < 40; ++i)
    rx_.Tracks.push_back({34, kit::Registro_D301(41.5 + i * 0.001, 2.25, t0 + uint32_t(10 * i), 100.f + float(i), i == 0)});
  Arranca();
  Identifica();
  for (bool rapido : {true, false}) {
    SCOPED_TRACE(rapido ? "fast" : "normal");
    cfg_->Comm_Fast_Garmin.Set_Valor(rapido);
    // The record count is packet 0 and the header packet 1, so point n is packet n + 1: 21 is the
    // 20th point and 22 the 21st. The damage falls on an odd place in one mode and an even place
    // in the other.
    rx_.Corrompe = {rapido ? 21 : 22};  // the 20th (21st) point, the first time it is sent
    const int naks_antes = rx_.Naks();
    VectorP<TVolGPS> tracks(5, 5, true);
    tracks.Inserta(new TVolGPS(nullptr));
    ev_.avisos.clear();
    g_.Recibe_Tracks(&ev_, tracks, &p_, nullptr, true, -1);
    ASSERT_EQ(tracks.Num_Elems(), 2);
    TVolGPS& v = tracks.Elem(1);
    ASSERT_EQ(v.Num_Puntos(), 40);
    for (int i = 0; i < 40; ++i) {
      SCOPED_TRACE(i);
      // Times 10 s apart and altitudes 1 m apart identify each point, so a point that was skipped,
      // repeated or moved is found, and not only a wrong count.
      EXPECT_EQ(Segundos_Garmin(v.Puntos.Elem(i).Hora), int64_t(t0) + 10 * i);
      EXPECT_FLOAT_EQ(v.Puntos.Elem(i).Coord.Altitud, 100.f + float(i));
    }
    EXPECT_EQ(rx_.Naks() - naks_antes, 1);
    // Records count, header, 40 points and the end: 43 records, progress
    // after the 5th, 10th, ... 40th (flags 3: redraw the track too).
    std::vector<std::vector<int>> progreso;
    for (const auto& a : ev_.avisos)
      if (a[0] == MSG_ELEMENTO) progreso.push_back(a);
    std::vector<std::vector<int>> esperado;
    // With 43 records the steps are 5, 10 and so on to 40; the last three records do not complete
    // another group of five.
    for (int n = 5; n <= 40; n += 5) esperado.push_back({MSG_ELEMENTO, 3, n});
    EXPECT_EQ(progreso, esperado);
    // The header and the 40 points; neither the count packet nor the end is included.
    EXPECT_EQ(ev_.avisos.front(), (std::vector<int>{MSG_TOTAL_ELEMENTOS, 41, 0}));
  }
}

TEST_F(GarminSerie, FlightDownloadEmptyLogAndDeviceWithoutHeaders) {
  Pon_Log(rx_);
  Arranca();
  Identifica();
  VectorP<TVolGPS> tracks(5, 5, true);
  tracks.Inserta(new TVolGPS(nullptr));
  // With the flag at false the headers do not split the log: all 5 points go into the track that
  // the caller supplied.
  g_.Recibe_Tracks(&ev_, tracks, &p_, nullptr, false, -1);
  ASSERT_EQ(tracks.Num_Elems(), 1);
  EXPECT_EQ(tracks.Elem(0).Num_Puntos(), 5);
  // A D301 point without altitude keeps its altitude-valid bit, so nothing fills it in.
  EXPECT_FLOAT_EQ(tracks.Elem(0).Puntos.Elem(2).Coord.Altitud, -9999.f);

  // An empty log is not an error: the call returns normally, adds no track and leaves the supplied
  // one empty.
  rx_.Tracks.clear();
  VectorP<TVolGPS> vacia(5, 5, true);
  vacia.Inserta(new TVolGPS(nullptr));
  g_.Recibe_Tracks(&ev_, vacia, &p_, nullptr, true, -1);
  ASSERT_EQ(vacia.Num_Elems(), 1);
  EXPECT_EQ(vacia.Elem(0).Num_Puntos(), 0);
}

TEST_F(GarminSerie, ATrackDownloadEndsOnSilenceAndOnANakStorm) {
  Pon_Log(rx_);
  rx_.Calla_Desde = 4;  // the receiver falls silent after the third point
  Arranca();
  Identifica();
  VectorP<TVolGPS> tracks(5, 5, true);
  tracks.Inserta(new TVolGPS(nullptr));
  // Silence ends the download with an exception, but the tracks were filled as the records came,
  // so the caller still holds what was read before it.
  TErrorPr e = Error_De([&] { g_.Recibe_Tracks(&ev_, tracks, &p_, nullptr, true, -1); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(1));
  EXPECT_TRUE(e.Reintentable);
  ASSERT_EQ(tracks.Num_Elems(), 2);
  EXPECT_EQ(tracks.Elem(1).Num_Puntos(), 2);  // what came stays
  // Each of the first two time-outs asks again with a NAK.
  EXPECT_EQ(rx_.Naks(), 2);  // the third time-out ends it without one

  // The receiver talks again, but now has a packet of an unknown number after the header and
  // repeats it for each NAK, so the host would never get past it by asking again.
  rx_.Calla_Desde = -1;
  rx_.Tracks.insert(rx_.Tracks.begin() + 1, TPaqueteSim{200, "??"});
  rx_.Inesperado_Por_NAK = true;
  const int naks = rx_.Naks();
  e = Error_De([&] { g_.Recibe_Tracks(&ev_, tracks, &p_, nullptr, true, -1); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(1));
  EXPECT_STREQ(e.Detalle.Texto(), "Too many unexpected packets in a track download Pid=200 datos.len=2");
  // The limit is 50 NAKs; without it, a receiver like this would hold the download for ever.
  EXPECT_EQ(rx_.Naks() - naks, 50);

  // The cancel flag stops the same storm.
  bool cancela = true;
  e = Error_De([&] { g_.Recibe_Tracks(&ev_, tracks, &p_, &cancela, true, -1); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
  EXPECT_FALSE(e.Reintentable);
}

TEST_F(GarminSerie, WaypointsRoutesAndAlmanacDownloads) {
  // The last two values of a record are altitude and symbol. The second waypoint has no altitude
  // and carries a symbol number that needs replacing.
  rx_.Balizas = {
      {35, kit::Registro_D108("CASA", "vieja", 41.5, 2.25, 350.5f, 8255)},
      {35, kit::Registro_D108("RARO", "", 41.6, 2.35, 1.0e25f, 20001)},
  };
  // Packet 29 opens a route, 30 is one of its waypoints and 98 a link between two. The link here
  // is all zeros and must not count as a waypoint.
  rx_.Rutas = {
      {29, kit::Registro_D201(3, "IDA")}, {30, kit::Registro_D108("A", "", 41, 2, 0, 18)},
      {98, std::string(20, '\0')},        {30, kit::Registro_D108("B", "", 41.1, 2.1, 0, 18)},
      {29, kit::Registro_D201(4, "VUELTA")}, {30, kit::Registro_D108("C", "", 41.2, 2.2, 0, 18)},
  };
  for (int i = 0; i < 32; ++i) rx_.Almanaque.push_back({31, std::string(42, char(i))});
  // Adds the almanac format to the array; like the route changes that follow, it has to be there
  // before the identification reads the array.
  rx_.Array.push_back({'D', 501});
  rx_.Array[5] = {'A', 200};  // routes without links
  rx_.Array.erase(rx_.Array.begin() + 6);  // and with D201 headers
  // Entry 6 goes from D202 to D201, whose header holds a route number as well as a name. That is
  // where the 3 and the 4 of the two routes come from.
  rx_.Array.insert(rx_.Array.begin() + 6, {'D', 201});
  Arranca();
  Identifica();
  TBalizas balizas(nullptr);
  g_.Recibe_Balizas(&ev_, balizas, &p_, nullptr);
  ASSERT_EQ(balizas.Num_Balizas(), 2);
  EXPECT_STREQ(balizas.Baliza(0).Nombre_Baliza.Texto(), "CASA");
  EXPECT_STREQ(balizas.Baliza(0).Descripcion.Texto(), "vieja");
  EXPECT_STREQ(balizas.Baliza(0).Simbolo.Texto(), "Closed Box");
  EXPECT_FLOAT_EQ(balizas.Baliza(0).Coord.Altitud, 350.5f);
  EXPECT_STREQ(balizas.Baliza(1).Simbolo.Texto(), "Waypoint");  // 20001 is kept as 18
  // The value 1.0e25 of the record is turned into -9999, the mark for an unknown altitude.
  EXPECT_FLOAT_EQ(balizas.Baliza(1).Coord.Altitud, -9999.f);
  // Every record is acknowledged, the end is not.
  auto r = rx_.Recibidos();
  int acks = 0;
  // An ACK carries the number of the packet it answers in its first byte: one for the count (27)
  // and two for the waypoints (35) make 3.
  for (const auto& p : r) acks += p.id == 6 && (p.datos[0] == 27 || p.datos[0] == 35);
  EXPECT_EQ(acks, 3);

  VectorP<TRuta> rutas(5, 5, true);
  g_.Recibe_Rutas(&ev_, rutas, &p_, nullptr);
  ASSERT_EQ(rutas.Num_Elems(), 2);
  EXPECT_STREQ(rutas.Elem(0).Fichero.Texto(), "IDA");
  EXPECT_EQ(rutas.Elem(0).Num_Ruta_GPS, 3);
  // Two waypoints with the link packet between them: the link is read and passed over.
  EXPECT_EQ(rutas.Elem(0).Num_Balizas(), 2);
  EXPECT_EQ(rutas.Elem(1).Num_Balizas(), 1);
  EXPECT_STREQ(rutas.Elem(1).Baliza(0).Nombre_Baliza.Texto(), "C");

  TAlmanac almanaque;
  g_.Recibe_Almanak(&ev_, &p_, &almanaque, false);
  EXPECT_EQ(almanaque.Tipo, 15);
  EXPECT_EQ(ev_.avisos.back(), (std::vector<int>{MSG_ELEMENTO, 2, -1}));

  // A route waypoint before any header: the container's error, nothing kept.
  rx_.Rutas.erase(rx_.Rutas.begin());
  VectorP<TRuta> sin_cabecera(5, 5, true);
  EXPECT_ANY_THROW(g_.Recibe_Rutas(&ev_, sin_cabecera, &p_, nullptr));
  EXPECT_EQ(sin_cabecera.Num_Elems(), 0);
}

TEST_F(GarminSerie, UploadsOfWaypointsRoutesAndTracks) {
  Arranca();
  Identifica();
  auto nueva = [](const char* nombre, double lat) {
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza = DString(nombre);
    // The point takes longitude first and then latitude, so all these waypoints lie at 2 degrees
    // east.
    b->Coord.Asigna_Grados(TPuntoGrados(2.0, lat, 0));
    b->Coord.Altitud = 10.f;
    return b;
  };
  TBalizas balizas(nullptr);
  balizas.Inserta_Baliza(nueva("UNO", 41.0), -1, false);
  balizas.Inserta_Baliza(nueva("DOS", 41.1), -1, false);
  // The mark is taken just before the upload, so that the identification's packets stay out of the
  // comparison.
  size_t desde = rx_.Recibidos().size();
  g_.Envia_Balizas(&ev_, balizas, &p_, nullptr);
  auto r = rx_.Recibidos();
  std::vector<TPaqueteSim> nuevos = Sin_Acks(r, desde);
  EXPECT_EQ(Ids(nuevos), (std::vector<int>{27, 35, 35, 12}));
  // The count packet holds the number of waypoints that follow it; the end packet is not counted.
  EXPECT_EQ(nuevos[0].datos, kit::Entero16(2));
  // The name starts after the 48 fixed bytes of a D108 record. The length is given because the
  // text holds its own zero byte.
  EXPECT_EQ(nuevos[1].datos.substr(48, 4), std::string("UNO\0", 4));

  TRuta ruta(nullptr);
  // The route's name on the receiver is the file name alone, without the folder and the extension.
  ruta.Fichero = TStringNomFitx("/rutas/Paseo.rte");
  for (const char* n : {"A", "B", "C"}) ruta.Inserta_Baliza(nueva(n, 41.2), -1, false);
  desde = rx_.Recibidos().size();
  g_.Envia_Ruta(&ev_, ruta, &p_, nullptr);
  r = rx_.Recibidos();
  nuevos = Sin_Acks(r, desde);
  EXPECT_EQ(Ids(nuevos), (std::vector<int>{27, 29, 30, 98, 30, 98, 30, 98, 12}));
  // Here the count takes in the header and the three waypoints, 1 + 3 = 4, but not the three link
  // packets, although they are sent.
  EXPECT_EQ(nuevos[0].datos, kit::Entero16(4));
  EXPECT_EQ(nuevos[1].datos, std::string("Paseo\0\0", 7));

  // Tracks: the question decides; the first choice names every header "ACTIVE LOG".
  VectorP<TVolGPS> tracks(5, 5, true);
  for (int t = 0; t < 2; ++t) {
    // Both tracks have the same file name and altitudes of 100, 101 and 102, so the bytes sent can
    // be checked against a known point.
    auto* v = new TVolGPS(nullptr);
    v->Fichero = TStringNomFitx("/tracks/Mio.plt");
    for (int i = 0; i < 3; ++i) {
      auto* p = new TPuntVol(v);
      p->Coord.Asigna_Grados(TPuntoGrados(2.0 + i * 0.001, 41.0, 0));
      p->Pon_Altitudes(100.f + float(i));
      v->Anyade_Punto(p, false, false);
    }
    tracks.Inserta(v);
  }
  int preguntas = 0, flags = -1;
  // The question to the user is a replaceable function. This one notes what it is given and
  // answers 1, the first choice.
  Pon_Pregunta_Envio_Track_Garmin([&](TVolGPS& primero, int f) {
    ++preguntas;
    flags = f;
    EXPECT_EQ(&primero, &tracks.Elem(0));
    return 1;
  });
  desde = rx_.Recibidos().size();
  g_.Envia_Track(&ev_, tracks, &p_, nullptr);
  r = rx_.Recibidos();
  nuevos = Sin_Acks(r, desde);
  // Each track is a complete transfer with its own count and end, but the question is put once for
  // all of them.
  EXPECT_EQ(Ids(nuevos), (std::vector<int>{27, 99, 34, 34, 34, 12, 27, 99, 34, 34, 34, 12}));
  EXPECT_EQ(preguntas, 1);
  EXPECT_EQ(flags, 3);  // A301 is not A302
  // The name follows two bytes of other fields in the header record.
  EXPECT_EQ(nuevos[1].datos.substr(2), std::string("ACTIVE LOG\0", 11));
  // The upload may change the track's name while it sends, so this checks that the caller's object
  // comes back unchanged.
  EXPECT_STREQ(tracks.Elem(0).Fichero.Texto(), "/tracks/Mio.plt");  // restored
  float alt = 0;
  // nuevos[3] is the second point, after the count, the header and the first point. Its altitude
  // follows latitude, longitude and time, 4 bytes each, hence offset 12; memcpy avoids reading a
  // float at an unaligned address.
  std::memcpy(&alt, nuevos[3].datos.data() + 12, 4);
  EXPECT_FLOAT_EQ(alt, 101.f);

  // Cancelling the question sends nothing and is no error.
  Pon_Pregunta_Envio_Track_Garmin([](TVolGPS&, int) { return 0; });
  desde = rx_.Recibidos().size();
  g_.Envia_Track(&ev_, tracks, &p_, nullptr);
  // The whole record is compared, without leaving out ACKs: not a single packet may reach the
  // receiver.
  EXPECT_EQ(rx_.Recibidos().size(), desde);

  // A receiver without a header type is asked nothing and gets no headers.
  g_.Caps.D31X = -1;
  Pon_Pregunta_Envio_Track_Garmin([&](TVolGPS&, int) {
    ADD_FAILURE() << "asked";
    return 0;
  });
  // With one track left, the packets expected are those of a single transfer.
  tracks.Borra_Elem(1);
  desde = rx_.Recibidos().size();
  g_.Envia_Track(&ev_, tracks, &p_, nullptr);
  r = rx_.Recibidos();
  nuevos = Sin_Acks(r, desde);
  EXPECT_EQ(Ids(nuevos), (std::vector<int>{27, 34, 34, 34, 12}));
  // The function refers to this test, so it is removed before the test ends.
  Pon_Pregunta_Envio_Track_Garmin(nullptr);
}

TEST_F(GarminSerie, PositionDateSerialNumberAndSwitchingOff) {
  Arranca();
  Identifica();
  TVecDatosGPSActual datos;
  TErrorPr e;
  // A poll without a live data format: it asks for a position and a date and joins the two into
  // one record.
  ASSERT_TRUE(g_.Pregunta_Datos_Actual(datos, &p_, nullptr, false, e, nullptr)) << e.Mensaje.Texto();
  const TDatosGPSActual& d = datos.Ultimo();
  EXPECT_TRUE(d.Fix);
  EXPECT_NEAR(d.Coord.Latitud, 41.5, 1e-9);
  EXPECT_NEAR(d.Coord.Longitud, 2.25, 1e-9);
  EXPECT_EQ(d.Hora.Anyo, 2007);
  EXPECT_EQ(d.Hora.Minuto, 30);
  // The position packet has no speed, so the record shows -1 and not a standstill.
  EXPECT_DOUBLE_EQ(d.Velocidad, -1.0);

  // A latitude this close to zero is taken as a receiver that has no position yet, and the poll
  // fails with the no-answer message; the detail keeps the real reason.
  rx_.Lat = 0.000005;
  EXPECT_FALSE(g_.Pregunta_Datos_Actual(datos, &p_, nullptr, false, e, nullptr));
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(1));
  EXPECT_STREQ(e.Detalle.Texto(), "Latitud 0! Pid=17 datos.len=16");

  const size_t desde = rx_.Recibidos().size();
  g_.Envia_Fecha(&p_, TTempsUTC::TTempsUTC_Fecha(2026, 12, 12, 18, 30, 59));
  g_.Apaga(&p_);
  // Stops the device before its record is read, so that the packets still on their way have been
  // dealt with. The switch-off has no answer to wait for.
  d_.reset();
  const auto r = rx_.Recibidos();
  // At least the date packet must be there. The test does not insist on the switch-off, which
  // comes last.
  ASSERT_GE(r.size(), desde + 1);
  EXPECT_EQ(r[desde].id, 14);
  EXPECT_EQ(r[desde].datos, kit::Registro_D600(2026, 12, 12, 18, 30, 59));
}

// ---------------------------------------------------------------- USB

class GarminUSB : public Con_Programa {
 protected:
  void SetUp() override {
    Con_Programa::SetUp();
    // The protocol gets its USB connection from this function. The test keeps a plain pointer,
    // because ownership passes to the caller but the bytes written must still be seen.
    Pon_Abridor_USB_Garmin([this] {
      auto u = std::make_unique<kit::TUSBGarminSimulado>(rx_);
      usb_ = u.get();
      return std::unique_ptr<TTransporteUSBGarmin>(std::move(u));
    });
    // A transport already on the port makes the protocol take the USB path; the identification
    // then opens its own through the function above.
    p_.Garmin_USB = std::make_unique<kit::TUSBGarminSimulado>(rx_);
  }
  void TearDown() override {
    // The function holds a pointer to this fixture, so it is removed before the fixture goes.
    Pon_Abridor_USB_Garmin(nullptr);
    Con_Programa::TearDown();
  }
  kit::TReceptorGarmin rx_;
  kit::TUSBGarminSimulado* usb_ = nullptr;
  Puerto p_;
  TProtocoloGarmin g_;
  Sumidero ev_;
};

TEST_F(GarminUSB, IdentificationWritesTheRequestOnceAndCollectsTheArray) {
  rx_.Textos_Extendidos = {"EXT"};
  // A1006 and A906 in the array are what switch on courses and laps in the capabilities checked
  // below.
  rx_.Array.push_back({'A', 1006});
  rx_.Array.push_back({'A', 906});
  DString version, unidad, id2, extra;
  int id = 0;
  g_.Pregunta_Version(&ev_, version, &p_, &id, nullptr, true, unidad, id2, extra, 0);
  EXPECT_STREQ(version.Texto(), "id=41  GPS SIMULADO Software Version 2.00");
  EXPECT_STREQ(unidad.Texto(), "12345");
  EXPECT_STREQ(extra.Texto(),
               "EXT\r\n\r\nP000 L001 A010 A100 D108 A201 D202 D108 D210 A301 D310 D301 A600 D600 A1006 A906 \r\n");
  EXPECT_TRUE(g_.Caps.Admite_Cursos());
  EXPECT_TRUE(g_.Caps.Admite_Vueltas());
  ASSERT_NE(usb_, nullptr);
  // Session start, then the product request once; no ACK over USB.
  ASSERT_EQ(usb_->Escrito.size(), 2u);
  // The packet number is at offset 4 of a USB packet, and 0xfe is 254, the product request.
  EXPECT_EQ(usb_->Escrito[1].substr(4, 1), "\xfe");
  EXPECT_TRUE(p_.esperas.empty());

  // Without an array the product table stands.
  rx_.Con_Array = false;
  rx_.Textos_Extendidos.clear();
  extra.Vacia();
  g_.Pregunta_Version(&ev_, version, &p_, &id, nullptr, true, unidad, id2, extra, 0);
  EXPECT_EQ(g_.Caps.D1XX, 100);
  EXPECT_STREQ(extra.Texto(), "");
}

TEST_F(GarminUSB, TracksWithCoursesFirstAndLaps) {
  const uint32_t t0 = 568036786;
  // These two entries decide what the download asks for: without them it would request neither
  // courses nor laps.
  rx_.Array.push_back({'A', 1006});
  rx_.Array.push_back({'A', 906});
  Pon_Log(rx_);
  // A course comes in parts tied together by its index, here 0: the course with its name, then its
  // track, then its points of interest.
  rx_.Cursos = {{1061, kit::Entero16(0) + kit::Entero16(0) + std::string("Vuelta al lago\0", 15)}};
  rx_.Tracks_Curso = {
      {1064, kit::Entero16(0)},
      {1065, kit::Registro_D301(42.0, 3.0, t0, 10.f, true)},
      {1065, kit::Registro_D301(42.001, 3.001, t0 + 5, 11.f, false)},
      {1065, kit::Registro_D301(42.002, 3.002, t0 + 10, 12.f, false)},
  };
  // Lays out a course point as a name filled to 12 bytes, two 16-bit numbers, the time and the
  // type. The time is what places it on the track.
  auto punto_curso = [&](uint32_t t, int tipo, const std::string& nombre) {
    std::string s = nombre;
    s.resize(12, '\0');
    return TPaqueteSim{1063, s + kit::Entero16(0) + kit::Entero16(0) + kit::Entero32(t) + kit::Entero32(uint32_t(tipo))};
  };
  // At the first point: no symbol; at the second, its symbol.
  rx_.Puntos_Curso = {punto_curso(t0, 3, "Salida"), punto_curso(t0 + 5, 7, "Fuente")};
  // Lays out a lap with its start time at offset 4 and its calories at offset 36, after zeros in
  // between.
  auto vuelta = [&](uint32_t t, int calorias) {
    std::string s = kit::Entero32(0) + kit::Entero32(t);
    s.resize(36, '\0');
    return TPaqueteSim{149, s + kit::Entero16(calorias)};
  };
  // A lap at the first point of the second track (energy, no cut), one inside
  // the first (a cut), and one too short to be read.
  rx_.Vueltas = {vuelta(t0 + 3600, 100), vuelta(t0 + 20, 50), {149, std::string(20, '\0')}};
  DString version, unidad, id2, extra;
  g_.Pregunta_Version(&ev_, version, &p_, nullptr, nullptr, true, unidad, id2, extra, 0);

  VectorP<TVolGPS> tracks(5, 5, true);
  tracks.Inserta(new TVolGPS(nullptr));
  g_.Recibe_Tracks(&ev_, tracks, &p_, nullptr, true, -1);
  // The courses are fetched first, with four commands, then the track log with 6, and the laps
  // with 117, as these are applied to tracks that must already be there.
  EXPECT_EQ(rx_.Ordenes(), (std::vector<int>{561, 562, 564, 563, 6, 117}));
  // The starting track, the two of the log, then the empty course list track and the course.
  ASSERT_EQ(tracks.Num_Elems(), 5);
  TVolGPS& curso = tracks.Elem(4);
  EXPECT_TRUE(curso.Es_Curso);
  EXPECT_STREQ(curso.Nombre_Curso.Texto(), "Vuelta al lago");
  ASSERT_EQ(curso.Num_Puntos(), 3);
  EXPECT_EQ(curso.Puntos.Elem(0).Adjuntos, nullptr);
  ASSERT_NE(curso.Puntos.Elem(1).Adjuntos, nullptr);
  const TFitxCont& f = curso.Puntos.Elem(1).Adjuntos->Elem_Lectura(curso.Puntos.Elem(1).Adjuntos->Primer_Indice());
  // The symbol is an attached picture whose file name is the type number, 7, and the course
  // point's name becomes its description.
  EXPECT_NE(std::string(f.Fichero.Texto()).find("symbols/garmintrack/7.bmp"), std::string::npos);
  EXPECT_STREQ(f.Descripcion.Texto(), "Fuente");

  TVolGPS& subida = tracks.Elem(1);
  TVolGPS& bajada = tracks.Elem(2);
  // The lap gives kilocalories and the track keeps joules: 100 x 1000 x 4.186 = 418600.
  EXPECT_FLOAT_EQ(bajada.Energia_Guardada, float(100 * 1000 * 4.186));
  EXPECT_EQ(bajada.Num_Puntos(), 2);  // at its own first point: no cut
  EXPECT_FLOAT_EQ(subida.Energia_Guardada, float(50 * 1000 * 4.186));
  // The lap at its third point cut the track there: the point repeated opens a segment.
  ASSERT_EQ(subida.Num_Puntos(), 4);
  EXPECT_EQ(subida.Puntos.Elem(2).Continua, 1);
  EXPECT_EQ(subida.Puntos.Elem(3).Continua, 0);
  EXPECT_EQ(Segundos_Garmin(subida.Puntos.Elem(3).Hora), int32_t(t0 + 20));
}

TEST_F(GarminUSB, ASilentReceiverEndsATrackDownloadAtTheFirstError) {
  Pon_Log(rx_);
  // Packet 3 is the second point, so the count, the header and one point arrive.
  rx_.Calla_Desde = 3;
  DString version, unidad, id2, extra;
  g_.Pregunta_Version(&ev_, version, &p_, nullptr, nullptr, true, unidad, id2, extra, 0);
  VectorP<TVolGPS> tracks(5, 5, true);
  // USB has no NAK with which to ask again, so the first time-out ends the download, where the
  // serial line tries further.
  TErrorPr e = Error_De([&] { g_.Recibe_Tracks(&ev_, tracks, &p_, nullptr, true, -1); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(1));
  ASSERT_EQ(tracks.Num_Elems(), 2);
  EXPECT_EQ(tracks.Elem(1).Num_Puntos(), 1);
}

TEST_F(GarminUSB, CoursesAreCheckedBeforeAnythingIsWritten) {
  rx_.Array.push_back({'A', 1006});
  DString version, unidad, id2, extra;
  g_.Pregunta_Version(&ev_, version, &p_, nullptr, nullptr, true, unidad, id2, extra, 0);
  VectorP<TVolGPS> tracks(5, 5, true);
  auto* v = new TVolGPS(nullptr);
  for (int i = 0; i < 5; ++i) {
    auto* p = new TPuntVol(v);
    p->Coord.Asigna_Grados(TPuntoGrados(2.0 + i * 0.001, 41.0, 0));
    // All five points have the same time. A course needs times that advance, so this track has to
    // be refused.
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2020, 5, 1, 10, 0, 0);
    v->Anyade_Punto(p, false, false);
  }
  tracks.Inserta(v);
  TErrorPr e = Error_De([&] { g_.Envia_Track(&ev_, tracks, &p_, nullptr); });
  EXPECT_STREQ(e.Mensaje.Texto(), "Tracks must have a correct time to be sent as a course");
  // The session start and the product request; the check on the times therefore comes before the
  // receiver is asked for its limits.
  EXPECT_EQ(usb_->Escrito.size(), 2u);  // only the identification

  for (int i = 0; i < 5; ++i) v->Puntos.Elem(i).Hora = TTempsUTC::TTempsUTC_Fecha(2020, 5, 1, 10, i, 0);
  // The times were changed directly in the points, so the track is told that what it derives from
  // them is out of date.
  v->Recalculo_Pendiente = true;
  // The limits the receiver reports: one course and, in the last number, 4, too little for this
  // track of five points.
  rx_.Limites_Cursos = kit::Entero32(1) + kit::Entero32(0) + kit::Entero32(0) + kit::Entero32(4);
  e = Error_De([&] { g_.Envia_Track(&ev_, tracks, &p_, nullptr); });
  EXPECT_STREQ(e.Mensaje.Texto(), "No more courses fit in the GPS. Please, first delete some courses");
  // The course packet must be missing from the whole record: the refusal comes before anything is
  // stored in the receiver.
  for (const auto& p : rx_.Recibidos()) EXPECT_NE(p.id, 1061);

  // With wide limits the same track passes, so the refusal above was due to the numbers alone.
  rx_.Limites_Cursos = kit::Entero32(10) + kit::Entero32(0) + kit::Entero32(0) + kit::Entero32(1000);
  g_.Envia_Track(&ev_, tracks, &p_, nullptr);
  std::vector<int> enviados;
  for (const auto& p : rx_.Recibidos())
    if (p.id != 10) enviados.push_back(p.id);
  // The last 16 packets are four transfers, each from a count (27) to an end (12): the course, its
  // lap, its track with a header and five points, and the course points, of which there are none,
  // so count and end stand alone.
  const std::vector<int> cola(enviados.end() - 16, enviados.end());
  EXPECT_EQ(cola, (std::vector<int>{27, 1061, 12, 27, 1062, 12, 27, 1064, 1065, 1065, 1065, 1065, 1065, 12, 27, 12}));
  // The receiver held no courses, so this one takes index 0.
  EXPECT_EQ(v->Indice_Garmin, 0);
}

// ---------------------------------------------------------------- time-outs on the port in memory

class GarminMemoria : public Con_Programa {
 protected:
  void SetUp() override {
    Con_Programa::SetUp();
    // Installed before the port is opened, so that port 0 is the one in memory and its time-outs
    // pass on the simulated clock.
    e_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(p_.Abre(0, 9600, true));
  }
  void TearDown() override {
    kit::TCanalMemoria::Desinstala();
    Con_Programa::TearDown();
  }
  // The time is absolute on the simulated clock, so a test that has already polled adds the
  // present reading itself.
  void Llega(int64_t cuando, const std::string& bytes) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->llegadas.emplace_back(cuando, bytes);
  }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
  Puerto p_;
  TProtocoloGarmin g_;
};

TEST_F(GarminMemoria, LiveDataStartsOnceReadsSatellitesAndSurvivesFiveTimeOuts) {
  // No identification runs here, so the live data formats are set by hand; without them the poll
  // would use the position request.
  g_.Caps.A8XX = 800;
  g_.Caps.D80X = 800;
  std::string sats;
  // Twelve places of 7 bytes, with 0xff as the number of an empty one. The first is then replaced
  // by satellite 5.
  for (int i = 0; i < 12; ++i) sats += std::string("\xff\0\0\0\0\0\0", 7);
  // 0x2d is an elevation of 45, and the bytes 0e 01, low byte first, are 0x010e, an azimuth of
  // 270. Both appear in the text checked below.
  sats.replace(0, 7, std::string("\x05\x00\x0b\x2d\x0e\x01\x04", 7));
  // The start command travels in packet 10, so its ACK names 0x0a; it has to arrive before the
  // first data.
  Llega(1, kit::Trama_Garmin(6, std::string("\x0a\x00", 2)));
  Llega(2, kit::Trama_Garmin(114, sats));
  TVecDatosGPSActual datos;
  TErrorPr e;
  ASSERT_TRUE(g_.Pregunta_Datos_Actual(datos, &p_, nullptr, false, e, nullptr)) << e.Mensaje.Texto();
  const TDatosGPSActual& d = datos.Ultimo();
  EXPECT_STREQ(d.Textos[TEXTO_DISPOSITIVO].Texto(), "PVT");
  EXPECT_EQ(std::string(d.Textos[TEXTO_SATS_VISTA].Texto()).substr(0, 36), "$QORSIRFGSV,0,12,5,45.0,270.0,43.0,1");
  EXPECT_EQ(d.Satelites, 1);
  // Satellites alone make the poll succeed, but they are no position, and the record says so.
  EXPECT_FALSE(d.Posicion_Valida());
  // The start command is the only thing written: the poll does not expect an ACK of its own to
  // show here.
  EXPECT_EQ(e_->escrito, TPaqueteCommand(49).Trama_Serie());

  // The next poll only reads.
  std::string pvt(64, '\0');
  // The record holds latitude and longitude in radians, at offsets 26 and 34, and the poll has to
  // turn them back into degrees.
  const double lat = 41.5 * M_PI / 180, lon = 2.25 * M_PI / 180;
  std::memcpy(&pvt[26], &lat, 8);
  std::memcpy(&pvt[34], &lon, 8);
  // The kind of fix is at offset 16; left at zero, the position would not count as fixed.
  pvt[16] = 3;
  Llega(e_->reloj_ms + 1, kit::Trama_Garmin(51, pvt));
  ASSERT_TRUE(g_.Pregunta_Datos_Actual(datos, &p_, nullptr, false, e, nullptr));
  EXPECT_TRUE(datos.Ultimo().Fix);
  EXPECT_NEAR(datos.Ultimo().Coord.Latitud, 41.5, 1e-9);
  // The same text as after the first poll: the receiver is already sending, and a second start
  // command would be wasted.
  EXPECT_EQ(e_->escrito, TPaqueteCommand(49).Trama_Serie());

  // Five time-outs of 1500 ms (and the restart's own wait of 500): no error, no fix.
  const int64_t t0 = e_->reloj_ms;
  // A live link that falls silent is not treated as an error: the poll answers true with a record
  // that has no fix, so the caller goes on polling.
  ASSERT_TRUE(g_.Pregunta_Datos_Actual(datos, &p_, nullptr, false, e, nullptr));
  EXPECT_FALSE(datos.Ultimo().Fix);
  // 5 x 1500 + 500 = 8000 ms on the simulated clock.
  EXPECT_EQ(e_->reloj_ms - t0, 5 * 1500 + 500);
  // The silence makes the poll start the transfer again, so the command is now there twice.
  EXPECT_EQ(e_->escrito, TPaqueteCommand(49).Trama_Serie() + TPaqueteCommand(49).Trama_Serie());
}

TEST_F(GarminMemoria, ASerialNumberThatNeverComesIsNA) {
  // The text starts with another value, so NA can only have been written by the call.
  DString unidad("x");
  g_.Pide_Numero_Serie(&p_, unidad);
  EXPECT_STREQ(unidad.Texto(), "NA");
  // The failure costs one pause of 100 ms, the one that the identification test looks for by its
  // absence.
  EXPECT_EQ(p_.esperas, std::vector<int>{100});
}

}  // namespace
}  // namespace protocolo_garmin
