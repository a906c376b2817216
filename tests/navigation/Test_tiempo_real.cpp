// The live-position thread against simulated receivers on pseudo-terminals,
// feeding a real fleet through the link maker the program installs: an NMEA
// receiver whose fixes grow the mobile's track, a receiver that hangs up, and
// a scripted protocol for the retry rules, the voice messages and the default
// protocol without live data.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Config_util.h"
#include "Control_flota.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Protocolo_nmea.h"
#include "Registro_formatos.h"
#include "Rscombase.h"
#include "Servicios_hilo_principal.h"
#include "Plat_serie.h"
#include "Test_util.h"
#include "Thread_tiempo_real.h"
#include "Vol_gps.h"

namespace prueba_tiempo_real {

using namespace std::chrono_literals;

// The notices of the live threads, as the viewer's sink would take them.
class Evento_Grabador : public TEventoGPS {
 public:
  struct Nota {
    int codigo;
    int puerto;
    std::string texto;
  };
  void Notifica(int mensaje, int wparam, int lparam) override {
    std::lock_guard l(m_);
    if (mensaje == MSG_TIEMPO_REAL) notas_.push_back({wparam, lparam, ""});
  }
  bool Notifica_Sin_Repetir(int mensaje, int wparam, int lparam) override {
    Notifica(mensaje, wparam, lparam);
    return true;
  }
  void Notifica_Objeto(int mensaje, std::shared_ptr<void> objeto) override {
    if (mensaje != MSG_TIEMPO_REAL) return;
    auto* p = static_cast<TMensajePosicion*>(objeto.get());
    std::lock_guard l(m_);
    notas_.push_back({p->Codigo, p->Puerto, p->Texto.Texto() ? p->Texto.Texto() : ""});
  }
  int Cuenta(int codigo) {
    std::lock_guard l(m_);
    int n = 0;
    for (const Nota& x : notas_) n += x.codigo == codigo;
    return n;
  }
  std::vector<Nota> Notas() {
    std::lock_guard l(m_);
    return notas_;
  }

 private:
  std::mutex m_;
  std::vector<Nota> notas_;
};

// A protocol that connects at once (the default identification) and answers
// each poll from a script: 'F' a fixed record, 'N' a record without fix,
// 'r' a retriable failure, 'x' a non-retriable one; when the script runs out
// it blocks (watching the stop request) as a silent line would.
class Protocolo_Guion : public TProtocolo {
 public:
  struct Estado {
    std::mutex m;
    std::deque<char> guion;
    int consultas = 0;
  };
  explicit Protocolo_Guion(std::shared_ptr<Estado> e) : TProtocolo("Guion", "GUI"), e_(std::move(e)) {}
  TProtocolo* Clona() const override { return new Protocolo_Guion(*this); }
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Tiempo_Real_Continuo() override { return continuo; }
  bool continuo = true;  // false: a network service
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom*, TMonitorProc* monitor, bool, TErrorPr& error,
                             TEventoGPS*) override {
    char c = 0;
    for (;;) {
      {
        std::lock_guard l(e_->m);
        if (!e_->guion.empty()) {
          c = e_->guion.front();
          e_->guion.pop_front();
          ++e_->consultas;
          break;
        }
      }
      if (monitor && monitor->Cancelado()) {
        error = TErrorPr(true, "parado", "");
        return false;
      }
      std::this_thread::sleep_for(5ms);
    }
    TDatosGPSActual& d = lista.Ultimo();
    const int n = e_->consultas;
    switch (c) {
      case 'F':
      case 'N':
        d.Coord = TPuntoCoord(2.0, 41.0 + n * 0.001, 100.f);
        d.Fix = c == 'F';
        d.Hora.Pon_Ahora();
        return true;
      default:
        error = TErrorPr(c == 'r', ("fallo " + std::to_string(n)).c_str(), "");
        return false;
    }
  }

 private:
  std::shared_ptr<Estado> e_;
};

template <class F>
bool Espera(F&& cond, std::chrono::milliseconds plazo = 5000ms) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// "GPGGA" i seconds after the stream's start (near now, so that the mobile
// keeps the sentence's time), latitude 41 deg 30 + i * 0.005 min north (9 m).
// `este`: thousandths of a minute east of 2 degrees.
std::string GGA(int i, int este = 0) {
  static const long inicio = long(std::time(nullptr)) % 86400;
  const long t = (inicio + i) % 86400;
  char cuerpo[160];
  std::snprintf(cuerpo, sizeof cuerpo, "GPGGA,%02ld%02ld%02ld.00,4130.%04d,N,00200.%03d,E,1,08,1.0,300.0,M,50.0,M,,",
                t / 3600, t / 60 % 60, t % 60, i * 50, este);
  return kit::Linea_NMEA(cuerpo);
}

class TiempoReal : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    Registra_Formatos_GPS();
    puertos_com::Olvida_Memoria();
    std::filesystem::create_directories(dir_.Path() + "/sys/class/tty");
    std::filesystem::create_directories(dir_.Path() + "/dev");
    puertos_com::Pon_Raices((dir_.Path() + "/sys").c_str(), (dir_.Path() + "/dev").c_str());
    antes_config_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    config->Vuelos_moving_map.Set_Valor(dir_.Path().c_str());
    config->Voice_Message_GPS_Connect.Set_Valor(false);
    antes_carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir_.Path());
    Registra_Protocolos_NMEA();
    Lista_Protocolos().Rellena();
    TConfigPuerto p;
    p.Puerto = 2;  // COM3
    p.Nombre_Protocolo = "NMEA";
    if (config->Puertos.Existe(0))
      config->Puertos.Pon_Puerto(0, p);
    else
      config->Puertos.Inserta(p, 0);
    tiempo_real::Pon_Pitido([this] { ++pitidos_; });
    tiempo_real::Pon_Voz([this](int c) {
      std::lock_guard l(m_);
      voces_.push_back(c);
    });
    // What the program installs at start-up.
    Instala_Enlace_Tiempo_Real();
  }
  void TearDown() override {
    flota::Pon_Creador_Enlace(nullptr);
    tiempo_real::Pon_Pitido(nullptr);
    tiempo_real::Pon_Voz(nullptr);
    config = antes_config_;
    plat::Set_Program_Folder(antes_carpeta_);
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
  }
  std::vector<int> Voces() {
    std::lock_guard l(m_);
    return voces_;
  }

  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_config_ = nullptr;
  std::string antes_carpeta_;
  std::atomic<int> pitidos_{0};
  std::mutex m_;
  std::vector<int> voces_;
};

// A receiver streaming fixed GGA sentences: the fleet gets a mobile of its
// own whose track grows with every fix, the thread keeps the newest record,
// and stopping the link joins the thread.
TEST_F(TiempoReal, NmeaReceiverGrowsTheMobilesTrack) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(pty);
  constexpr int kFixes = 8;
  gps.Envia(GGA(0));  // the detection reads this one
  for (int i = 1; i <= kFixes; ++i) gps.Silencio(30).Envia(GGA(i));
  gps.Silencio(200);
  gps.Arranca();

  Evento_Grabador evento;
  TControlFlota flota(nullptr);
  ASSERT_TRUE(flota.Arranca_Tiempo_Real(0, &evento));
  ASSERT_TRUE(flota.Hilo_Activo(0));
  const double lat_final = 41.5 + kFixes * 0.005 / 60.0;
  ASSERT_TRUE(Espera([&] { return std::abs(flota.Ultimo_Dato().Coord.Latitud - lat_final) < 1e-7; }))
      << flota.Ultimo_Dato().Coord.Latitud;
  EXPECT_EQ(flota.Num_Moviles(), 1);
  const auto t0 = std::chrono::steady_clock::now();
  flota.Para_Hilo(0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2500ms);
  EXPECT_FALSE(flota.Hilo_Activo(0));
  ASSERT_EQ(flota.Num_Moviles(), 1);
  TDatosMovilMovingMap& m = flota.Movil(0);
  EXPECT_TRUE(m.Es_Propio());
  ASSERT_NE(m.Track, nullptr);
  // The recording thins a straight run; it still reaches the newest fix.
  ASSERT_GE(m.Track->Num_Puntos(), 2);
  EXPECT_NEAR(m.Track->Punto(m.Track->Num_Puntos() - 1).Coord.Latitud, lat_final, 1e-7);
  EXPECT_LT(m.Track->Punto(0).Coord.Latitud, lat_final - 1e-5);
  EXPECT_GE(evento.Cuenta(4), 2);  // the connecting record, then data
  EXPECT_EQ(evento.Cuenta(1), 0);
  for (const auto& n : evento.Notas()) EXPECT_EQ(n.puerto, 0);
  gps.Termina();
}

// The viewer's side as the program installs it behind the main thread: the
// tracks it hands out are its own.
class Visor_Tracks : public TServiciosFlota, public TServiciosMovil {
 public:
  TVolGPS* Track_Fichero(const TStringNomFitx& fichero) override {
    en_principal = en_principal && plat::Is_Main_Thread();
    auto t = std::make_unique<TVolGPS>(nullptr);
    t->Fichero = fichero;
    tracks.push_back(std::move(t));
    return tracks.back().get();
  }
  bool Conoce_Track(const TVolGPS*) override { return true; }
  TServiciosMovil* Servicios_Movil() override { return this; }
  bool Coords_a_Geocode(const TPuntoCoord&, DString&) override { return false; }
  bool Track_Libro_Flota(const DString&, const TTempsLocal&, TVolGPS&, DString&) override { return false; }
  std::vector<std::unique_ptr<TVolGPS>> tracks;
  bool en_principal = true;
};

// End to end with the program's services: the receiver's fixes reach the
// mobile through the live thread, its track (the viewer's, made on the main
// thread) grows on disk, and the port query answers the newest position.
TEST_F(TiempoReal, NmeaThroughTheProgramsServicesGrowsTheTrackFileAndAnswersThePortQuery) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(pty);
  constexpr int kFixes = 12;
  gps.Envia(GGA(0));
  for (int i = 1; i <= kFixes; ++i) gps.Silencio(40).Envia(GGA(i, i % 2 ? 20 : 0));  // a zigzag: every point kept
  gps.Silencio(200);
  gps.Arranca();

  plat::Clear_Messages();
  plat::Set_Main_Thread();
  Visor_Tracks visor;
  TServiciosHiloPrincipal servicios;
  servicios.Pon_Destino(&visor, &visor);
  TControlFlota flota(nullptr);
  flota.Pon_Servicios(&servicios);
  ASSERT_TRUE(flota.Arranca_Tiempo_Real(0, nullptr));
  auto bombea = [](auto cond) {
    return Espera([&] {
      plat::Pump_Messages();
      return cond();
    });
  };
  ASSERT_TRUE(bombea([&] { return flota.Num_Moviles() == 1 && flota.Movil(0).Track; }));
  TDatosMovilMovingMap& m = flota.Movil(0);
  ASSERT_EQ(visor.tracks.size(), 1u);
  EXPECT_EQ(m.Track, visor.tracks[0].get());
  EXPECT_TRUE(visor.en_principal);
  const std::string fichero = m.Track->Fichero.Texto();
  std::uintmax_t tamano = 0;
  ASSERT_TRUE(bombea([&] {
    std::error_code ec;
    tamano = std::filesystem::file_size(fichero, ec);
    return !ec && tamano > 0;
  })) << fichero;
  const double lat_final = 41.5 + kFixes * 0.005 / 60.0;
  ASSERT_TRUE(bombea([&] { return std::abs(flota.Ultimo_Dato().Coord.Latitud - lat_final) < 1e-7; }));
  flota.Para_Hilo(0);
  gps.Termina();
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(fichero, ec), tamano);
  std::string r;
  flota.Consulta_Puerto("3,0", r);
  char esperado[64];
  std::snprintf(esperado, sizeof esperado, ",%.8f,", lat_final);
  EXPECT_NE(r.find(esperado), std::string::npos) << r;
  plat::Clear_Messages();
}

// A receiver that hangs up: the thread sends code 1 with the port's text,
// ends by itself, and the fleet's stop returns.
TEST_F(TiempoReal, HangUpEndsTheThreadWithAnError) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(pty);
  gps.Envia(GGA(0)).Silencio(30).Envia(GGA(1)).Silencio(100).Cuelga();
  gps.Arranca();
  Evento_Grabador evento;
  TControlFlota flota(nullptr);
  auto hilo = std::make_unique<TThreadTiempoReal>(0, &flota);
  ASSERT_TRUE(hilo->Inicia(&evento));
  ASSERT_TRUE(Espera([&] { return hilo->Acabado(); }, 10000ms));
  ASSERT_EQ(evento.Cuenta(1), 1);
  EXPECT_FALSE(evento.Notas().back().texto.empty());
  EXPECT_EQ(evento.Notas().back().codigo, 1);  // the last notice
  hilo->Parate();
  gps.Termina();
}

// Another program's GGA sentences sent as datagrams to the moving-map
// mailslot (port -100) reach the fleet as the own receiver's positions.
TEST_F(TiempoReal, MailslotDatagramsArriveAsPositions) {
  plat::Set_Runtime_Folder(dir_.Path());
  TConfigPuerto p;
  p.Puerto = PUERTO_BUZON;
  p.Nombre_Protocolo = "NMEA";
  config->Puertos.Pon_Puerto(0, p);
  Evento_Grabador evento;
  TControlFlota flota(nullptr);
  ASSERT_TRUE(flota.Arranca_Tiempo_Real(0, &evento));
  std::atomic<bool> fin{false};
  std::thread cliente([&] {
    for (int i = 0; !fin; i = (i + 1) % 10) {
      const std::string l = GGA(i);
      plat::TBuzonDatagramas::Envia(NOMBRE_BUZON, l.data(), int(l.size()));
      std::this_thread::sleep_for(20ms);
    }
  });
  const bool llego = Espera([&] { return flota.Ultimo_Dato().Fix && flota.Ultimo_Dato().Coord.Latitud > 41.5; });
  fin = true;
  cliente.join();
  flota.Para_Hilo(0);
  plat::Set_Runtime_Folder("");
  ASSERT_TRUE(llego);
  EXPECT_NEAR(flota.Ultimo_Dato().Coord.Longitud, 2.0, 1e-9);
  EXPECT_EQ(evento.Cuenta(1), 0);
}

// Deleting a thread that was made but never started returns at once.
TEST_F(TiempoReal, NeverStartedThreadIsDeletedWithoutWaiting) {
  TControlFlota flota(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  { TThreadTiempoReal hilo(0, &flota); }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1000ms);
}

// The retry rules on a local port, the default protocol, and the voice.
TEST_F(TiempoReal, RetriesVoiceAndDefaultProtocol) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);

  struct Caso {
    const char* nombre;
    std::string guion;
    int pitidos;          // simple beeps of the failed retries
    bool acaba;           // the thread ends by itself
    std::string error;    // the text of its code 1 notice
    size_t resto;         // answers the thread never asked for
  };
  const Caso casos[] = {
      // Beeps on the third to tenth failure; the success goes on.
      {"ten failures then a fix", std::string(10, 'r') + "F", 8, false, "", 0},
      // Twenty in a row end the thread with the twentieth message.
      {"twenty failures", std::string(20, 'r') + "F", 18, true, "fallo 20", 1},
      {"not retriable", "Fx", 0, true, "fallo 2", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pitidos_ = 0;
    auto e = std::make_shared<Protocolo_Guion::Estado>();
    for (char ch : c.guion) e->guion.push_back(ch);
    Evento_Grabador evento;
    TControlFlota flota(nullptr);
    TThreadTiempoReal hilo(0, &flota, std::make_unique<Protocolo_Guion>(e));
    ASSERT_TRUE(hilo.Inicia(&evento));
    if (c.acaba) {
      ASSERT_TRUE(Espera([&] { return hilo.Acabado(); }));
      ASSERT_EQ(evento.Cuenta(1), 1);
      EXPECT_EQ(evento.Notas().back().texto, c.error);
      std::lock_guard l(e->m);
      EXPECT_EQ(e->guion.size(), c.resto);  // nothing read after the end
    } else {
      ASSERT_TRUE(Espera([&] {
        std::lock_guard l(e->m);
        return e->guion.empty() && hilo.Actual().Estado_Enlace == ENLACE_DATOS;
      }));
      EXPECT_FALSE(hilo.Acabado());
      EXPECT_EQ(evento.Cuenta(1), 0);
      EXPECT_TRUE(hilo.Actual().Fix);
    }
    EXPECT_EQ(pitidos_.load(), c.pitidos);
    hilo.Parate();
    EXPECT_TRUE(hilo.Acabado());
  }

  // A network service waits 2000 ms between attempts (on the injected
  // clock) and gives up after 200.
  {
    std::vector<int> pausas;
    tiempo_real::Pon_Pausa([&](int ms, const std::atomic<bool>&) { pausas.push_back(ms); });
    pitidos_ = 0;
    auto e = std::make_shared<Protocolo_Guion::Estado>();
    for (int i = 0; i < 201; ++i) e->guion.push_back(i < 200 ? 'r' : 'F');
    auto p = std::make_unique<Protocolo_Guion>(e);
    p->continuo = false;
    Evento_Grabador evento;
    TControlFlota flota(nullptr);
    TThreadTiempoReal hilo(0, &flota, std::move(p));
    ASSERT_TRUE(hilo.Inicia(&evento));
    ASSERT_TRUE(Espera([&] { return hilo.Acabado(); }));
    hilo.Parate();
    tiempo_real::Pon_Pausa(nullptr);
    ASSERT_EQ(evento.Cuenta(1), 1);
    EXPECT_EQ(evento.Notas().back().texto, "fallo 200");
    EXPECT_EQ(pausas, std::vector<int>(200, 2000));
    EXPECT_EQ(pitidos_.load(), 198);
  }

  // A protocol without live data connects, then sends code 1 with an empty
  // text and ends.
  {
    Evento_Grabador evento;
    TControlFlota flota(nullptr);
    TThreadTiempoReal hilo(0, &flota, std::make_unique<TProtocolo_Externo>());
    ASSERT_TRUE(hilo.Inicia(&evento));
    ASSERT_TRUE(Espera([&] { return hilo.Acabado(); }));
    ASSERT_EQ(evento.Cuenta(1), 1);
    EXPECT_EQ(evento.Notas().back().texto, "");
  }

  // With the voice on: the first valid poll plays "connected" even with a
  // fix, losing the fix plays 4, gaining it again plays 1.
  {
    config->Voice_Message_GPS_Connect.Set_Valor(true);
    auto e = std::make_shared<Protocolo_Guion::Estado>();
    for (char ch : std::string("FFNF")) e->guion.push_back(ch);
    Evento_Grabador evento;
    TControlFlota flota(nullptr);
    TThreadTiempoReal hilo(0, &flota, std::make_unique<Protocolo_Guion>(e));
    ASSERT_TRUE(hilo.Inicia(&evento));
    ASSERT_TRUE(Espera([&] { return Voces().size() >= 3; }));
    hilo.Parate();
    EXPECT_EQ(Voces(), (std::vector<int>{2, 4, 1}));
  }
}

}  // namespace prueba_tiempo_real

namespace prueba_envios {

using namespace std::chrono_literals;
using prueba_tiempo_real::Espera;

// A protocol that connects at once and records what it is asked to send:
// a record at altitude -1 fails, and while `retener` is set the first record
// of a batch waits (a slow device), so that a second batch finds it busy.
class Protocolo_Envios : public TProtocolo {
 public:
  struct Estado {
    std::mutex m;
    std::vector<double> enviados;  // latitudes
    std::vector<bool> opciones;
    std::atomic<bool> retener{false};
    std::atomic<bool> dentro{false};
  };
  explicit Protocolo_Envios(std::shared_ptr<Estado> e) : TProtocolo("Envios", "ENV"), e_(std::move(e)) {}
  TProtocolo* Clona() const override { return new Protocolo_Envios(*this); }
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Envia_Punto(TPuertoCom*, const TDatosGPSActual& d, bool opcion) override {
    e_->dentro = true;
    while (e_->retener) std::this_thread::sleep_for(2ms);
    std::lock_guard l(e_->m);
    e_->enviados.push_back(d.Coord.Latitud);
    e_->opciones.push_back(opcion);
    e_->dentro = false;
    return d.Coord.Altitud != -1.f;
  }
  size_t Num_Enviados() {
    std::lock_guard l(e_->m);
    return e_->enviados.size();
  }

 private:
  std::shared_ptr<Estado> e_;
};

TVecDatosGPSActual Lote(std::initializer_list<double> latitudes, double falla = -2.0) {
  TVecDatosGPSActual lista;
  bool primero = true;
  for (double lat : latitudes) {
    if (!primero) lista.Inserta(new TDatosGPSActual);
    primero = false;
    TDatosGPSActual& d = lista.Ultimo();
    d.Coord = TPuntoCoord(2.0, lat, lat == falla ? -1.f : 100.f);
    d.Fix = true;
  }
  return lista;
}

class Envios : public prueba_tiempo_real::TiempoReal {};

// Batches go out in order with their option; a busy sender drops the next
// batch without a text; a failing record in the middle of a batch is
// forgiven when the last one succeeds; a batch whose last record fails ends
// the sender, which then answers its reason once and "Thread envios
// acabada!" with a beep after that.
TEST_F(Envios, BatchesBusySenderAndFailures) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  auto e = std::make_shared<Protocolo_Envios::Estado>();
  auto proto = std::make_unique<Protocolo_Envios>(e);
  Protocolo_Envios* p = proto.get();
  TThreadTiempoReal hilo(0, nullptr, std::move(proto));
  // Queued before the sender waits for it: the auto-reset event keeps it.
  DString texto("sin tocar");
  ASSERT_TRUE(hilo.Inicia_Envios());
  e->retener = true;
  ASSERT_TRUE(hilo.Encola_Datos(Lote({41.0, 41.1}), texto, true));
  ASSERT_TRUE(Espera([&] { return e->dentro.load(); }));
  // Busy: dropped, text unchanged, never sent.
  EXPECT_FALSE(hilo.Encola_Datos(Lote({50.0}), texto, false));
  EXPECT_EQ(texto, "sin tocar");
  e->retener = false;
  ASSERT_TRUE(Espera([&] { return p->Num_Enviados() == 2; }));
  // The second of three fails, the third succeeds: the sender goes on.
  ASSERT_TRUE(Espera([&] { return hilo.Encola_Datos(Lote({42.0, 42.1, 42.2}, 42.1), texto, false); }));
  ASSERT_TRUE(Espera([&] { return p->Num_Enviados() == 5; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(hilo.Acabado());
  // The last record fails: the sender ends.
  ASSERT_TRUE(Espera([&] { return hilo.Encola_Datos(Lote({43.0, 43.1}, 43.1), texto, false); }));
  ASSERT_TRUE(Espera([&] { return hilo.Acabado(); }));
  pitidos_ = 0;
  EXPECT_FALSE(hilo.Encola_Datos(Lote({44.0}), texto, false));
  EXPECT_EQ(texto, "Error prot.Envia_Punto");
  EXPECT_EQ(pitidos_.load(), 0);
  EXPECT_FALSE(hilo.Encola_Datos(Lote({44.0}), texto, false));
  EXPECT_EQ(texto, "Thread envios acabada!");
  EXPECT_EQ(pitidos_.load(), 1);
  std::lock_guard l(e->m);
  EXPECT_EQ(e->enviados, (std::vector<double>{41.0, 41.1, 42.0, 42.1, 42.2, 43.0, 43.1}));
  EXPECT_EQ(e->opciones, (std::vector<bool>{true, true, false, false, false, false, false}));
}

// A port that cannot be opened: the connection's message once, then the end.
// Deleting a sender that waits for a batch ends it at once.
TEST_F(Envios, ConnectionFailureAndStopWhileWaiting) {
  {
    auto e = std::make_shared<Protocolo_Envios::Estado>();
    TThreadTiempoReal hilo(0, nullptr, std::make_unique<Protocolo_Envios>(e));  // no COM3 behind slot 0
    ASSERT_TRUE(hilo.Inicia_Envios());
    ASSERT_TRUE(Espera([&] { return hilo.Acabado(); }));
    DString texto;
    EXPECT_FALSE(hilo.Encola_Datos(Lote({41.0}), texto, false));
    EXPECT_FALSE(texto.Es_Vacia());
    EXPECT_NE(texto, "Thread envios acabada!");
    EXPECT_FALSE(hilo.Encola_Datos(Lote({41.0}), texto, false));
    EXPECT_EQ(texto, "Thread envios acabada!");
  }
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  auto e = std::make_shared<Protocolo_Envios::Estado>();
  auto hilo = std::make_unique<TThreadTiempoReal>(0, nullptr, std::make_unique<Protocolo_Envios>(e));
  ASSERT_TRUE(hilo->Inicia_Envios());
  std::this_thread::sleep_for(50ms);
  const auto t0 = std::chrono::steady_clock::now();
  hilo.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
}

// What the program installs: the dispatcher makes the sender on the first
// batch, from port 0's protocol (NMEA here), and the receiver on the port
// gets the positions as GGA sentences; stopping the sending deletes it and
// the next batch makes a new one.
TEST_F(Envios, DispatcherSendsGgaThroughPortZero) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(pty);
  gps.Espera("$GPGGA").Espera_Bytes(60);
  gps.Arranca();
  Instala_Envios_Posiciones();
  DString texto;
  EXPECT_TRUE(Protocolos().Encola_Envio(Lote({41.5, 41.6}), texto, false));
  EXPECT_TRUE(gps.Termina());
  const std::string r = gps.Recibido();
  EXPECT_NE(r.find("$GPGGA"), std::string::npos) << r;
  EXPECT_NE(r.find(",4130."), std::string::npos) << r;
  Protocolos().Para_Envios();
  Protocolos().Pon_Creador_Envios(nullptr);
  EXPECT_FALSE(Protocolos().Encola_Envio(Lote({41.5}), texto, false));
}

}  // namespace prueba_envios
