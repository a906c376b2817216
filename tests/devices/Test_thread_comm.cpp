// The transfer thread, the connection and the event sinks against simulated
// devices on pseudo-terminals, with a small scripted protocol: a device that
// identifies and sends a track, one that stops in the middle, one that talks
// garbage, one that hangs up, the track choice, the automatic scan, the
// auxiliary ports, USB first, and the search for an NMEA stream.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Protocolo_nmea.h"
#include "Protocolos.h"
#include "Punt_vol.h"
#include "Puerto_com.h"
#include "Test_util.h"
#include "Thread_comm.h"
#include "Vol_gps.h"

namespace {

using namespace std::chrono_literals;

// What the scripted protocol's copies share with the test.
struct Registro {
  // The counters are atomic because a transfer thread writes them.
  std::atomic<int> apagados{0};
  // -99 means that no track was asked for; -1 is a real request, for all the tracks.
  std::atomic<int> track_pedido{-99};
  std::atomic<int> conectas{0};
};

// Asks "ID?" and takes "VER <text>"; asks "TRK?" and reads "N <count>", then
// "P <i>" lines up to "END". A silent device is retried three times.
class TProtocoloPrueba : public TProtocolo {
 public:
  explicit TProtocoloPrueba(std::shared_ptr<Registro> r) : TProtocolo("Prueba", "PRB"), r_(std::move(r)) {}
  // Copies made here keep the same Registro, so what a clone does is counted where the test looks.
  TProtocolo* Clona() const override { return new TProtocoloPrueba(*this); }

  // Ends in one of three ways: a version when the line starts with VER, TErrorPrNoResponde after
  // 300 ms of silence, and a retriable error for any other line. USB and non-continuous protocols
  // get a fixed version without touching the port, so their tests need no device.
  void Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela, bool, DString& id1,
                        DString&, DString&, int) override {
    ++r_->conectas;
    if (puerto->Puerto_En_Uso == PUERTO_USB || !continuo) {  // nothing to ask on the line
      version = "sin linea";
      return;
    }
    puerto->Escribe("ID?\r\n");
    std::string l;
    if (!Linea(*puerto, 300, l)) throw TErrorPrNoResponde();
    if (l.rfind("VER ", 0) != 0) Lanza_ErrorPr(true, "Garbled answer", "");
    version = l.substr(4).c_str();
    id1 = "serie 7";
  }
  // Fills the first track of the list, so the caller has to supply one. The cancel flag is looked
  // at once per line or timeout, which bounds the reaction to about 200 ms.
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool,
                     int track) override {
    r_->track_pedido = track;
    puerto->Escribe("TRK?\r\n");
    TVolGPS& t = tracks.Elem(tracks.Primer_Indice());
    int fallos = 0;
    for (;;) {
      if (cancela && *cancela) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
      std::string l;
      // Three timeouts of 200 ms in a row end the transfer after about 600 ms; any line received
      // starts the count again.
      if (!Linea(*puerto, 200, l)) {
        if (++fallos >= 3) Lanza_ErrorPr(false, "The device stopped sending", "");
        continue;
      }
      fallos = 0;
      if (l.rfind("N ", 0) == 0 && evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, std::stoi(l.substr(2)), 0);
      if (l.rfind("P ", 0) == 0) {
        t.Puntos.Inserta(new TPuntVol(&t));
        if (evento) evento->Notifica(MSG_ELEMENTO, 2, t.Num_Puntos());
      }
      if (l.rfind("END", 0) == 0) return;
    }
  }
  void Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) override {
    for (int n : ofrece) {
      auto* d = new TTracksDisp;
      d->Numero = n;
      d->Descripcion = ("Track " + std::to_string(n)).c_str();
      lista.Inserta(d);
    }
  }
  void Apaga(TPuertoCom*) override { ++r_->apagados; }
  int Baudios_Defecto(TPuertoCom*, int) override { return baudios; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Admite_USB() override { return usb; }
  bool Tiempo_Real_Continuo() override { return continuo; }

  std::vector<int> ofrece;
  int baudios = 9600;
  bool usb = false;
  // false makes the protocol behave as a web service: no question goes to the port.
  bool continuo = true;

 protected:
  // lector_ is not copied: a clone starts with a new line reader and not with input left over from
  // another connection. Being protected, the constructor is reached through Clona or a derived
  // class.
  TProtocoloPrueba(const TProtocoloPrueba& o) : TProtocolo(o), ofrece(o.ofrece), baudios(o.baudios), usb(o.usb),
      continuo(o.continuo), r_(o.r_) {}

  bool Linea(TPuertoCom& puerto, int timeout_ms, std::string& l) { return lector_.Linea(puerto, timeout_ms, l); }

 private:
  std::shared_ptr<Registro> r_;
  kit::TLectorLineas lector_;
};

struct Nota {
  uint32_t numero;
  int wparam;
  int lparam;
  std::string texto;
};

// The window of a transfer: it writes down every notice it takes.
class Ventana : public plat::Receiver {
 public:
  Ventana() : h(plat::Register_Receiver(this)) {}
  ~Ventana() override { plat::Unregister_Receiver(h); }
  // Runs inside Pump_Messages, so notas is filled on the thread that pumps and in the order of
  // delivery. A message without text leaves texto empty.
  void Receive(plat::Message& m) override {
    Nota n{m.number, 0, 0, ""};
    Parametros_Mensaje(m, n.wparam, n.lparam);
    if (const std::string* t = Texto_Mensaje(m)) n.texto = *t;
    notas.push_back(n);
    if (m.number == MSG_ELIGE_TRACK) {
      // Shares ownership of the choice, so the list can still be read when the transfer thread has
      // gone.
      eleccion = std::static_pointer_cast<TEleccionTrack>(Objeto_Mensaje(m));
      if (al_elegir) al_elegir(*eleccion);
    }
  }
  int Cuenta(uint32_t numero) const {
    int c = 0;
    for (const Nota& n : notas) c += n.numero == numero;
    return c;
  }
  // Searches from the newest notice and gives null if there is none. The pointer goes into notas,
  // so a later notice may invalidate it.
  const Nota* Ultima(uint32_t numero) const {
    for (auto it = notas.rbegin(); it != notas.rend(); ++it)
      if (it->numero == numero) return &*it;
    return nullptr;
  }
  std::vector<std::string> Textos(uint32_t numero) const {
    std::vector<std::string> v;
    for (const Nota& n : notas)
      if (n.numero == numero) v.push_back(n.texto);
    return v;
  }
  plat::Handle h;
  std::vector<Nota> notas;
  std::shared_ptr<TEleccionTrack> eleccion;
  std::function<void(TEleccionTrack&)> al_elegir;
};

// Pumps the queue until the thread has ended and everything it posted is in.
void Corre(TThreadComm& t, const std::function<void()>& mientras = nullptr) {
  // The thread can need the main thread while it works, as for a message box or the track choice,
  // so the queue is pumped here instead of just waiting.
  t.Arranca();
  const auto limite = std::chrono::steady_clock::now() + 20s;
  while (!t.Terminado() && std::chrono::steady_clock::now() < limite) {
    plat::Pump_Messages();
    if (mientras) mientras();
    std::this_thread::sleep_for(5ms);
  }
  t.Espera_Fin();
  // Notices posted between the last pump and the end of the thread are still queued; without this
  // round the end notice could be missed.
  plat::Pump_Messages();
}

// Gives each test a configuration of its own with slot 0 on port index 2 and hides the real serial
// ports behind empty folders. Port indexes count from 0, so index 2 is COM3. A typical test maps a
// pseudo-terminal with Entra_Como_COM, scripts a device on it, runs a TThreadComm through Corre
// and reads the notices in Ventana.
class Transferencia : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Set_Main_Thread();
    plat::Clear_Messages();
    puertos_com::Olvida_Memoria();
    // No port of this machine takes part: only the terminals a test maps.
    std::filesystem::create_directories(dir_.Path() + "/sys/class/tty");
    std::filesystem::create_directories(dir_.Path() + "/dev");
    puertos_com::Pon_Raices((dir_.Path() + "/sys").c_str(), (dir_.Path() + "/dev").c_str());
    cfg_ = std::make_unique<TConfig>(dir_.File("gps.ini").c_str());
    antes_ = config;
    config = cfg_.get();
    registro_ = std::make_shared<Registro>();
    Configura(0, 2);
  }
  void TearDown() override {
    // The hooks are global and hold code of the test that set them, so they are removed before the
    // next test runs.
    Pon_Enumerador_Puertos(nullptr);
    Pon_Lista_Garmin_USB(nullptr);
    Pon_Reloj_Sistema(nullptr);
    config = antes_;
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
    plat::Clear_Messages();
  }
  // The defaults mean that nothing is set: -1 for the baud rate and the last found port, -2 for an
  // auxiliary port. An existing slot is overwritten, so a test can change slot 0 again and again.
  void Configura(int slot, int puerto, int baudios = -1, int aux_in = -2, int aux_out = -2, int ultimo = -1) {
    TConfigPuerto p;
    p.Puerto = puerto;
    p.Baudios = baudios;
    p.Puerto_Aux_Entrada = aux_in;
    p.Puerto_Aux_Salida = aux_out;
    p.Ultimo_Puerto = ultimo;
    p.Nombre_Protocolo = "Prueba";
    if (config->Puertos.Existe(slot))
      config->Puertos.Pon_Puerto(slot, p);
    else
      config->Puertos.Inserta(p, slot);
  }
  std::unique_ptr<TProtocoloPrueba> Protocolo() { return std::make_unique<TProtocoloPrueba>(registro_); }

  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
  std::shared_ptr<Registro> registro_;
};

// The program's protocol list, filled once.
void Arranca_Lista() {
  Registra_Protocolos_NMEA();
  Lista_Protocolos().Rellena();
}

std::string Puntos(int n) {
  // Puntos(2) is N 2, P 0, P 1, each with CR LF. END is left to the caller, so the same text
  // serves for a complete track and for one that breaks off.
  std::string s = "N " + std::to_string(n) + "\r\n";
  for (int i = 0; i < n; ++i) s += "P " + std::to_string(i) + "\r\n";
  return s;
}

// ---------------------------------------------------------------- whole commands

TEST_F(Transferencia, DownloadEndsOnceAndRecordsTheDevice) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(pty);
  gps.Espera("ID?\r\n").Envia("VER 2.31\r\n").Espera("TRK?\r\n").Envia(Puntos(3) + "END\r\n");
  gps.Arranca();
  Ventana v;
  TEventoGPSForm evento(v.h);
  VectorP<TVolGPS> tracks(1, 1, true);
  TArgTracks arg;
  arg.Tracks = &tracks;
  TThreadComm t(&evento, COM_RECIBE_TRACKS, &arg, 0, Protocolo());
  t.Apagar_Al_Acabar = true;
  Corre(t);
  EXPECT_TRUE(gps.Termina());

  ASSERT_EQ(v.Cuenta(MSG_CONECTADO), 1);
  EXPECT_EQ(v.Ultima(MSG_CONECTADO)->texto, "2.31");
  EXPECT_EQ(v.Cuenta(MSG_NO_CONECTADO), 0);
  ASSERT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 1);
  EXPECT_EQ(v.Ultima(MSG_FIN_TRANSFERENCIA)->wparam, 1);
  EXPECT_EQ(v.Ultima(MSG_TOTAL_ELEMENTOS)->wparam, 3);
  EXPECT_EQ(v.Cuenta(MSG_ELEMENTO), 3);
  EXPECT_EQ(v.notas.back().numero, uint32_t(MSG_FIN_TRANSFERENCIA));
  // The empty list got one track, and the track knows where it came from.
  ASSERT_EQ(tracks.Num_Elems(), 1);
  const TVolGPS& track = tracks.Elem(0);
  EXPECT_EQ(track.Num_Puntos(), 3);
  // The recorder text is the protocol's name, two spaces and the version without VER.
  EXPECT_STREQ(track.Id_Registrador.Texto(), "Prueba  2.31");
  EXPECT_STREQ(track.Id_Registrador_2.Texto(), "serie 7");
  EXPECT_STREQ(track.Codigo_Aparato.Texto(), "PRB");
  EXPECT_EQ(registro_->track_pedido.load(), -1);  // nothing offered: no choice
  EXPECT_EQ(registro_->apagados.load(), 1);
  EXPECT_FALSE(t.Puerto.Esta_Abierto());
}

// The failures of a transfer after the connection, each ending with one
// failed end notice whose text says what happened, the device switched off
// all the same.
TEST_F(Transferencia, FailuresAfterTheConnectionEndWithTheirText) {
  struct Caso {
    const char* nombre;
    std::function<void(kit::TDispositivoSimulado&)> guion;
    std::string prefijo;
  };
  // Puntos(5) cut at 14 characters is N 5 and P 0 as full lines (5 + 5) and P 1 with its CR but no
  // LF, so the second point does not complete. The silence of 900 ms outlasts the three waits of
  // 200 ms that the protocol allows.
  const Caso casos[] = {
      {"stops in the middle",
       [](kit::TDispositivoSimulado& d) { d.Envia(Puntos(5).substr(0, 14)).Silencio(900); },
       "The device stopped sending"},
      {"hangs up", [](kit::TDispositivoSimulado& d) { d.Envia("N 4\r\nP 0\r\n").Cuelga(); }, "TXErrorRScom error:"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    plat::Clear_Messages();
    registro_->apagados = 0;
    kit::TPty pty;
    pty.Entra_Como_COM(2);
    kit::TDispositivoSimulado gps(pty);
    gps.Espera("ID?\r\n").Envia("VER 1\r\n").Espera("TRK?\r\n");
    c.guion(gps);
    gps.Arranca();
    Ventana v;
    TEventoGPSForm evento(v.h);
    VectorP<TVolGPS> tracks(1, 1, true);
    TArgTracks arg;
    arg.Tracks = &tracks;
    TThreadComm t(&evento, COM_RECIBE_TRACKS, &arg, 0, Protocolo());
    t.Apagar_Al_Acabar = true;
    Corre(t);
    gps.Termina();
    EXPECT_EQ(v.Cuenta(MSG_NO_CONECTADO), 0);
    ASSERT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 1);
    const Nota* fin = v.Ultima(MSG_FIN_TRANSFERENCIA);
    EXPECT_EQ(fin->wparam, 0);
    EXPECT_EQ(fin->texto.rfind(c.prefijo, 0), 0u) << fin->texto;
    EXPECT_EQ(registro_->apagados.load(), 1);
    EXPECT_FALSE(t.Puerto.Esta_Abierto());
  }
}

TEST_F(Transferencia, GarbageNeverConnectsAndEndsWithTheProtocolsError) {
  kit::TPty pty;
  pty.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(pty);
  // Basura followed by CR LF makes a complete line without VER, so each try ends in the retriable
  // error and not in a timeout.
  gps.Responde([](const std::string&) { return kit::Basura(40) + "\r\n"; }, 5);
  gps.Arranca();
  Ventana v;
  TEventoGPSForm evento(v.h);
  TArgVersion arg;
  TThreadComm t(&evento, COM_VERSION, &arg, 0, Protocolo());
  Corre(t);
  gps.Termina();
  ASSERT_EQ(v.Cuenta(MSG_NO_CONECTADO), 1);
  EXPECT_EQ(v.Ultima(MSG_NO_CONECTADO)->texto, "Garbled answer");
  // A connection that fails is reported by MSG_NO_CONECTADO in place of the end notice, not in
  // addition to it.
  EXPECT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 0);
  EXPECT_EQ(registro_->conectas.load(), 5);  // the fifth retriable error in a row ends it
}

TEST_F(Transferencia, IdentifyFillsTheRecordAndConnectOnlyEndsSilently) {
  struct Caso {
    int comanda;
    int fines;
  };
  // Both commands connect and announce it with MSG_CONECTADO, but connecting alone posts no end
  // notice, so a window waiting for one would wait in vain.
  for (const Caso c : {Caso{COM_VERSION, 1}, Caso{COM_SOLO_CONECTA, 0}}) {
    SCOPED_TRACE(c.comanda);
    plat::Clear_Messages();
    kit::TPty pty;
    pty.Entra_Como_COM(2);
    kit::TDispositivoSimulado gps(pty);
    gps.Espera("ID?\r\n").Envia("VER eTrex 4.1\r\n");
    gps.Arranca();
    Ventana v;
    TEventoGPSForm evento(v.h);
    TArgVersion arg;
    TThreadComm t(&evento, c.comanda, &arg, 0, Protocolo());
    Corre(t);
    EXPECT_TRUE(gps.Termina());
    EXPECT_EQ(v.Cuenta(MSG_CONECTADO), 1);
    EXPECT_EQ(v.Cuenta(MSG_NO_CONECTADO), 0);
    EXPECT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), c.fines);
    if (c.comanda == COM_VERSION) {
      EXPECT_STREQ(arg.Version.Texto(), "eTrex 4.1");
      EXPECT_STREQ(arg.Id1.Texto(), "serie 7");
    }
  }
}

// ---------------------------------------------------------------- the track choice

TEST_F(Transferencia, TrackChoiceAnswersOrCancels) {
  struct Caso {
    const char* nombre;
    int respuesta;  // -33: nobody answers and the user cancels
    int fin_esperado;
    int pedido;
  };
  // An answer of 12 reaches the protocol as track 12, and -1 asks for all. -2 is Cancel in the
  // dialog; -33 is a mark of this table and is not sent as an answer: the handler cancels the
  // whole transfer. In both cancelled cases pedido stays -99, which shows that no track was
  // requested.
  const Caso casos[] = {
      {"second track", 12, 1, 12},
      {"all tracks", -1, 1, -1},
      {"cancel in the dialog", -2, 0, -99},
      {"cancel while the dialog is open", -33, 0, -99},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    plat::Clear_Messages();
    registro_->track_pedido = -99;
    kit::TPty pty;
    pty.Entra_Como_COM(2);
    kit::TDispositivoSimulado gps(pty);
    gps.Espera("ID?\r\n").Envia("VER 1\r\n");
    if (c.fin_esperado == 1) gps.Espera("TRK?\r\n").Envia(Puntos(1) + "END\r\n");
    gps.Arranca();
    Ventana v;
    TEventoGPSForm evento(v.h);
    VectorP<TVolGPS> tracks(1, 1, true);
    TArgTracks arg;
    arg.Tracks = &tracks;
    auto p = Protocolo();
    // The offer is set before the protocol is moved into the thread, after which p is empty.
    p->ofrece = {11, 12, 13};
    TThreadComm t(&evento, COM_RECIBE_TRACKS, &arg, 0, std::move(p));
    // Called from Receive while the thread waits for the answer. It is set after t is built, since
    // one branch cancels t, and before Corre, which starts the thread.
    v.al_elegir = [&](TEleccionTrack& e) {
      EXPECT_EQ(e.Lista.Num_Elems(), 3);
      if (c.respuesta != -33)
        e.Respuesta = c.respuesta;
      else
        t.Cancela();
    };
    Corre(t);
    gps.Termina();
    ASSERT_EQ(v.Cuenta(MSG_ELIGE_TRACK), 1);
    EXPECT_EQ(v.Textos(MSG_ESTADO_PUERTO).front(), Idioma_Comunicaciones.Texto(68));
    ASSERT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 1);
    const Nota* fin = v.Ultima(MSG_FIN_TRANSFERENCIA);
    EXPECT_EQ(fin->wparam, c.fin_esperado);
    if (c.fin_esperado == 0) EXPECT_EQ(fin->texto, Idioma_Comunicaciones.Texto(8));
    EXPECT_EQ(registro_->track_pedido.load(), c.pedido);
    // The window still holds the list after the thread has gone.
    EXPECT_EQ(v.eleccion->Lista.Num_Elems(), 3);
  }
}

// ---------------------------------------------------------------- connecting

struct Resultado {
  bool ok = false;
  std::string error, version;
};

TEST_F(Transferencia, AutomaticScanStartsAtTheLastFoundPortAndWraps) {
  // COM3 and COM5 present, COM5 found last time; COM5 never answers.
  Configura(0, PUERTO_AUTOMATICO, -1, -2, -2, 4);
  // The enumerator is replaced, so the scan sees just indexes 2 and 4, whatever the machine has.
  Pon_Enumerador_Puertos([](TListaPuertosCOMM& l) {
    l.Vacia();
    l.Anyade(2, "");
    l.Anyade(4, "");
    return true;
  });
  kit::TPty com3, com5;
  com3.Entra_Como_COM(2);
  com5.Entra_Como_COM(4);
  Ventana v;
  TEventoGPSForm evento(v.h);
  std::atomic<bool> cancela{false};
  auto p = Protocolo();
  Resultado r;
  // Conecta does not return while nobody answers, so it runs on a thread of its own and the main
  // thread pumps. r and p are looked at again after join.
  std::thread hilo([&] {
    TPuertoCom puerto;
    DString version, a, b, c;
    TErrorPr e;
    r.ok = TListaProtocolos::Conecta(*p, &evento, version, &cancela, nullptr, 2, 0, puerto, false, a, b, c, e);
    r.error = e.Mensaje.Texto();
  });
  // Nobody answers: the scan goes round until the user cancels.
  const auto limite = std::chrono::steady_clock::now() + 10s;
  while (v.Cuenta(MSG_ESTADO_PUERTO) < 3 && std::chrono::steady_clock::now() < limite) {
    plat::Pump_Messages();
    std::this_thread::sleep_for(5ms);
  }
  cancela = true;
  hilo.join();
  plat::Pump_Messages();
  EXPECT_FALSE(r.ok);
  const auto estados = v.Textos(MSG_ESTADO_PUERTO);
  ASSERT_GE(estados.size(), 3u);
  // COM5 is stored as the last found port, index 4, and the first status names COM3; then come
  // COM5 and COM3 again, so the scan passes the end of the list and goes on from the beginning.
  for (size_t i = 0; i < 3; ++i) {
    const char* com = i % 2 == 0 ? "COM3" : "COM5";
    EXPECT_EQ(estados[i], Formatea_Idioma(Idioma_Comunicaciones.Texto(12), com).Texto());
  }
  EXPECT_GE(registro_->conectas.load(), 3);  // one identification per port: identify is forced on

  // Now COM3 answers (a fresh line, without the requests of the first round):
  // found, and kept as the slot's last found port.
  plat::Clear_Messages();
  kit::TPty com3b;
  com3b.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(com3b);
  gps.Espera("ID?\r\n").Envia("VER 3\r\n");
  gps.Arranca();
  cancela = false;
  TPuertoCom puerto;
  DString version, a, b, c;
  TErrorPr e;
  ASSERT_TRUE(TListaProtocolos::Conecta(*p, nullptr, version, &cancela, nullptr, 2, 0, puerto, false, a, b, c, e))
      << e.Mensaje.Texto();
  EXPECT_STREQ(puerto.Version.Texto(), "3");
  EXPECT_EQ(puerto.Indice_Puerto(), 2);
  EXPECT_EQ(config->Puertos.Get_Puerto(0).Ultimo_Puerto, 2);
  gps.Termina();
}

TEST_F(Transferencia, ConnectionOutcomesByPortKind) {
  kit::TPty com3;
  com3.Entra_Como_COM(2);
  struct Caso {
    const char* nombre;
    int puerto;
    bool usb_admitido, garmin_enchufado, continuo, identifica;
    bool ok;
    std::string error;   // empty: none expected
    int puerto_en_uso;
    bool abierto;
  };
  const std::string sin_usb = "This protocol does not admit USB connections. Try a serial COM port connection.";
  // An error text names ports counting from 1, so the missing index 6 is reported as 7.
  // puerto_en_uso is compared just for the rows that connect; its value in the others has no
  // effect.
  const Caso casos[] = {
      {"automatic, Garmin on USB first", PUERTO_AUTOMATICO, true, true, true, false, true, "", PUERTO_USB, false},
      {"USB for a serial protocol", PUERTO_USB, false, false, true, true, false, sin_usb, 0, false},
      {"automatic without any COM port", PUERTO_AUTOMATICO, false, false, true, true, false,
       Idioma_Comunicaciones.Texto(63), 0, false},
      {"web service on the Internet opens nothing", PUERTO_INTERNET, false, false, false, true, true, "",
       PUERTO_INTERNET, false},
      {"web service on a COM port opens nothing", 2, false, false, false, true, true, "", 2, false},
      {"fixed port without identification", 2, false, false, true, false, true, "", 2, true},
      {"missing fixed port", 6, false, false, true, true, false, Formatea_Idioma(Idioma_Comunicaciones.Texto(5), 7).Texto(),
       6, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Configura(0, c.puerto);
    const bool enchufado = c.garmin_enchufado;
    Pon_Lista_Garmin_USB([enchufado] { return enchufado; });
    // The enumerator succeeds with an empty list. The fixed port 2 still opens, so a port chosen
    // by number does not have to be listed, while the automatic search has nothing to try and
    // fails.
    Pon_Enumerador_Puertos([](TListaPuertosCOMM& l) {
      l.Vacia();
      return true;
    });
    auto p = Protocolo();
    p->usb = c.usb_admitido;
    p->continuo = c.continuo;
    registro_->conectas = 0;
    TPuertoCom puerto;
    DString version, a, b, d;
    TErrorPr e;
    const bool ok =
        TListaProtocolos::Conecta(*p, nullptr, version, nullptr, nullptr, 2, 0, puerto, c.identifica, a, b, d, e);
    EXPECT_EQ(ok, c.ok);
    if (!c.error.empty()) EXPECT_EQ(std::string(e.Mensaje.Texto()), c.error);
    if (c.ok) EXPECT_EQ(puerto.Puerto_En_Uso, c.puerto_en_uso);
    EXPECT_EQ(puerto.Esta_Abierto(), c.abierto);
    // Without identification no version is asked for. The automatic row is left out of the check,
    // because the automatic search identifies even when the caller does not ask for it.
    if (c.ok && !c.identifica && c.puerto != PUERTO_AUTOMATICO) EXPECT_EQ(registro_->conectas.load(), 0);
  }
}

TEST_F(Transferencia, BaudRateOfTheConnection) {
  kit::TPty com3;
  com3.Entra_Como_COM(2);
  struct Caso {
    int protocolo, configurado, esperado;
  };
  // The protocol's own rate comes first, then the configured one, then 4800; -1 stands for no
  // preference. With 38400 and 19200 the port opens at 38400, yet Baudios_Configurados still keeps
  // 19200.
  for (const Caso c : {Caso{-1, -1, 4800}, Caso{-1, 19200, 19200}, Caso{38400, 19200, 38400}}) {
    SCOPED_TRACE(c.esperado);
    Configura(0, 2, c.configurado);
    auto p = Protocolo();
    p->baudios = c.protocolo;
    TPuertoCom puerto;
    DString version, a, b, d;
    TErrorPr e;
    ASSERT_TRUE(TListaProtocolos::Conecta(*p, nullptr, version, nullptr, nullptr, 2, 0, puerto, false, a, b, d, e));
    EXPECT_EQ(puerto.Baudios(), c.esperado);
    EXPECT_EQ(puerto.Baudios_Configurados, c.configurado);
  }
}

TEST_F(Transferencia, AuxiliaryPorts) {
  kit::TPty com3, com6, com7;
  com3.Entra_Como_COM(2);
  com6.Entra_Como_COM(5);
  com7.Entra_Como_COM(6);
  struct Caso {
    const char* nombre;
    int aux_in, aux_out;
    bool ok, in, out;
  };
  // -2 means no auxiliary port; 8 is an index with no terminal behind it. The two directions
  // differ: without its IN port the opening fails, without its OUT port it goes on and Aux_Out
  // stays null.
  const Caso casos[] = {
      {"both", 5, 6, true, true, true},
      {"OUT alone", -2, 6, true, false, true},
      {"OUT missing is left out", -2, 8, true, false, false},
      {"IN missing fails", 8, 6, false, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TConfigPuerto conf;
    conf.Puerto = 2;
    conf.Puerto_Aux_Entrada = c.aux_in;
    conf.Puerto_Aux_Salida = c.aux_out;
    TPuertoCom puerto;
    TErrorPr e;
    bool ok = false;
    std::string lanzado;
    // The missing IN port arrives as an exception and not as a false result with e filled in, so
    // both outcomes are gathered here. Its text names COM port 3, the main one, not the auxiliary.
    try {
      ok = TListaProtocolos::Abre_Puerto(4800, 2, puerto, -1, e, conf);
    } catch (const TErrorPr& x) {
      lanzado = x.Mensaje.Texto();
    }
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(puerto.Aux_In != nullptr, c.in);
    EXPECT_EQ(puerto.Aux_Out != nullptr, c.out);
    if (!c.ok)
      EXPECT_EQ(lanzado, std::string(Formatea_Idioma(Idioma_Comunicaciones.Texto(5), 3).Texto()) +
                             " (Error opening auxiliar IN COM port)");
    if (c.in) EXPECT_EQ(puerto.Aux_In->Indice_Puerto(), 5);
    if (c.out) EXPECT_EQ(puerto.Aux_Out->Indice_Puerto(), 6);
    puerto.Cierra();
    EXPECT_EQ(puerto.Aux_In, nullptr);
    EXPECT_EQ(puerto.Aux_Out, nullptr);
  }
}

TEST_F(Transferencia, ReopeningAt4800WaitsAndAt9600DoesNot) {
  kit::TPty com3;
  com3.Entra_Como_COM(2);
  TPuertoCom puerto;
  // Opened at 9600 first, so that the loop measures reopening and not the first opening.
  ASSERT_TRUE(puerto.Abre(9600, 2, -1, TConfigPuerto()));
  for (int baudios : {4800, 9600}) {
    SCOPED_TRACE(baudios);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(puerto.Cambia_Baudios(baudios, false));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_EQ(puerto.Baudios(), baudios);
    if (baudios == 4800)
      EXPECT_GE(ms.count(), ESPERA_REABRE_4800_MS);
    else
      EXPECT_LT(ms.count(), ESPERA_REABRE_4800_MS);
  }
  EXPECT_EQ(ESPERA_REABRE_4800_MS, 300);
  // Both ends of a pseudo-terminal share their settings, so the rate set by the last reopening can
  // be read at the master.
  termios t{};
  ASSERT_EQ(tcgetattr(com3.Maestro(), &t), 0);
  EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
}

// ---------------------------------------------------------------- finding an NMEA stream

bool Parece(bool (*f)(const uint8_t*, int), const std::string& s) {
  return f(reinterpret_cast<const uint8_t*>(s.data()), int(s.size()));
}

TEST(DeteccionFlujo, StreamTests) {
  std::string nmea;
  while (nmea.size() < 60) nmea += kit::Linea_NMEA("GPGSA,A,3");
  // 40 bytes is the shortest sample accepted, so 39 bytes of good NMEA are refused.
  EXPECT_FALSE(Parece(Parece_NMEA, nmea.substr(0, 39)));
  EXPECT_TRUE(Parece(Parece_NMEA, nmea.substr(0, 40)));
  std::string altos = nmea.substr(0, 60);
  // Indexes 10 to 19 get the high bit, ten bytes in all, and the sample still passes; one more at
  // index 30 makes eleven and fails.
  for (int i = 0; i < 10; ++i) altos[size_t(10 + i)] = char(0xC0);
  EXPECT_TRUE(Parece(Parece_NMEA, altos));
  altos[30] = char(0xC0);
  EXPECT_FALSE(Parece(Parece_NMEA, altos));
  EXPECT_FALSE(Parece(Parece_NMEA, std::string(60, 'x')));

  // A0 A2 at the start and 90 at index 5 make three high bytes, too few; 91 at index 6 is the
  // fourth and the sample passes. The first 19 bytes hold the same four, so the last check fails
  // by length alone.
  std::string sirf(30, 'a');
  sirf[0] = char(0xA0);
  sirf[1] = char(0xA2);
  sirf[5] = char(0x90);
  EXPECT_FALSE(Parece(Parece_SiRF, sirf));  // three high bytes in all
  sirf[6] = char(0x91);
  EXPECT_TRUE(Parece(Parece_SiRF, sirf));
  EXPECT_FALSE(Parece(Parece_SiRF, sirf.substr(0, 19)));
}

// A receiver that streams NMEA at 9600 only: at any other rate the program
// set it sends letters that are no sentences.
class ReceptorNMEA9600 {
 public:
  // The members are declared with the thread last, so the terminal and the stop flag are ready
  // before Corre starts running.
  explicit ReceptorNMEA9600(kit::TPty& pty) : pty_(pty), hilo_([this] { Corre(); }) {}
  ~ReceptorNMEA9600() {
    fin_ = true;
    hilo_.join();
  }

 private:
  void Corre() {
    const std::string linea = kit::Linea_NMEA("GPRMC,120000,A,4000.000,N,00300.000,W,0.0,0.0,120626,,");
    while (!fin_) {
      termios t{};
      if (tcgetattr(pty_.Maestro(), &t) != 0) return;
      // The rate that the program set is read from the terminal at each round, so the stream turns
      // readable as soon as 9600 is tried. The x text has the same length, so data arrives at the
      // other rates too.
      const std::string s = cfgetospeed(&t) == B9600 ? linea : std::string(linea.size(), 'x');
      if (::write(pty_.Maestro(), s.data(), s.size()) < 0) return;
      std::this_thread::sleep_for(20ms);
    }
  }
  kit::TPty& pty_;
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

TEST_F(Transferencia, AutodetectFindsNmeaAt9600OnCOM2) {
  kit::TPty com2;
  com2.Entra_Como_COM(1);  // COM1 is not there
  ReceptorNMEA9600 receptor(com2);
  Ventana v;
  TEventoGPSForm evento(v.h);
  TResultadoDeteccion r;
  TThreadComm t(&evento, COM_AUTODETECTA, &r, 0, Protocolo());
  Corre(t);
  EXPECT_TRUE(r.Encontrado);
  EXPECT_EQ(r.Puerto, 1);
  EXPECT_EQ(r.Baudios, 9600);
  EXPECT_STREQ(r.Codigo.Texto(), "NMEA");
  EXPECT_EQ(v.Cuenta(MSG_CONECTADO), 0);  // no connection step
  EXPECT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 1);
  const auto estados = v.Textos(MSG_ESTADO_PUERTO);
  // Exactly three tries: the third is COM2 at 9600, and nothing is tried after the hit.
  ASSERT_EQ(estados.size(), 3u);
  EXPECT_EQ(estados[2], Formatea_Idioma(Idioma_Comunicaciones.Texto(12), "COM2  9600").Texto());
  EXPECT_EQ(registro_->conectas.load(), 0);
}

// ---------------------------------------------------------------- command 9 and unknown commands

TEST_F(Transferencia, SettingTheClockReportsARefusal) {
  // A protocol whose live data has a fix at a known time.
  class ConHora : public TProtocoloPrueba {
   public:
    using TProtocoloPrueba::TProtocoloPrueba;
    // Each derived protocol needs its own Clona, or a copy would fall back to TProtocoloPrueba and
    // lose the live data.
    TProtocolo* Clona() const override { return new ConHora(*this); }
    bool Pregunta_Datos_Actual(TVecDatosGPSActual& l, TPuertoCom*, TMonitorProc*, bool, TErrorPr&,
                               TEventoGPS*) override {
      l.Ultimo().Fix = fix;
      l.Ultimo().Hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, 12, 10, 30, 0);
      return true;
    }
    // Answers without using the port, so the terminal needs no simulated device behind it.
    void Pregunta_Version(TEventoGPS*, DString& v, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                          int) override {
      v = "1";
    }
    bool fix = true;
  };
  struct Caso {
    const char* nombre;
    bool fix, permitido;
    int exito;
    std::string texto;
    int cambios;
  };
  // Without a fix the clock is not touched, so the hook counts 0 calls. A refusal does call it
  // once and adds the reason it gave in parentheses.
  const Caso casos[] = {
      {"set", true, true, 1, Idioma_Comunicaciones.Texto(48), 1},
      {"refused", true, false, 0, std::string(Idioma_Comunicaciones.Texto(71)) + " (Operation not permitted)", 1},
      {"no fix", false, true, 0, Idioma_Comunicaciones.Texto(49), 0},
  };
  kit::TPty com3;
  com3.Entra_Como_COM(2);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    plat::Clear_Messages();
    int cambios = 0;
    TTempsUTC puesta;
    const bool permitido = c.permitido;
    Pon_Reloj_Sistema([&, permitido](const TTempsUTC& h, DString& e) {
      ++cambios;
      puesta = h;
      if (!permitido) e = "Operation not permitted";
      return permitido;
    });
    auto p = std::make_unique<ConHora>(registro_);
    p->fix = c.fix;
    Ventana v;
    TEventoGPSForm evento(v.h);
    TThreadComm t(&evento, COM_PON_HORA, nullptr, 0, std::move(p));
    Corre(t);
    ASSERT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 1);
    EXPECT_EQ(v.Ultima(MSG_FIN_TRANSFERENCIA)->wparam, c.exito);
    EXPECT_EQ(v.Ultima(MSG_FIN_TRANSFERENCIA)->texto, c.texto);
    EXPECT_EQ(cambios, c.cambios);
    if (c.cambios) EXPECT_EQ(puesta.Hora, 10);
  }
}

// Command 14: live records until one has a fix; the satellite status of the
// records without one goes to the window, and Cancel gives up.
TEST_F(Transferencia, WaitingForAFixShowsTheSatellitesAndCancels) {
  class ConPosiciones : public TProtocoloPrueba {
   public:
    using TProtocoloPrueba::TProtocoloPrueba;
    TProtocolo* Clona() const override { return new ConPosiciones(*this); }
    void Pregunta_Version(TEventoGPS*, DString& v, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                          int) override {
      v = "1";
    }
    // Counts the queries. The second one fails with a retriable error, which must not end the
    // wait; the others bring satellite sentences, and a fix from query fix_en on. A 0 in fix_en or
    // cancela_en means not at all.
    bool Pregunta_Datos_Actual(TVecDatosGPSActual& l, TPuertoCom*, TMonitorProc* monitor, bool, TErrorPr& e,
                               TEventoGPS*) override {
      std::this_thread::sleep_for(20ms);
      ++llamadas;
      if (llamadas == 2) {  // a failed query: its message shows next
        e = TErrorPr(true, "No NMEA sentence", "");
        return false;
      }
      TDatosGPSActual& d = l.Ultimo();
      d.Fix = fix_en > 0 && llamadas >= fix_en;
      d.Textos[TEXTO_SATS_VISTA] = "$GPGSV,1,1,01,07,45,120,38*4A\r\n";
      d.Textos[TEXTO_SATS_ACTIVOS] = "$GPGSA,A,1,07*2E\r\n";
      if (cancela_en > 0 && llamadas >= cancela_en) monitor->Cancela();
      return true;
    }
    int llamadas = 0, fix_en = 0, cancela_en = 0;
  };
  kit::TPty com3;
  com3.Entra_Como_COM(2);
  struct Caso {
    const char* nombre;
    int fix_en, cancela_en, exito;
  };
  for (const Caso c : {Caso{"fix at the fourth query", 4, 0, 1}, Caso{"cancelled without a fix", 0, 3, 0}}) {
    SCOPED_TRACE(c.nombre);
    plat::Clear_Messages();
    auto p = std::make_unique<ConPosiciones>(registro_);
    p->fix_en = c.fix_en;
    p->cancela_en = c.cancela_en;
    Ventana v;
    TEventoGPSForm evento(v.h);
    TThreadComm t(&evento, COM_ESPERA_POSICION, nullptr, 0, std::move(p));
    Corre(t);
    ASSERT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 1);
    const Nota* fin = v.Ultima(MSG_FIN_TRANSFERENCIA);
    EXPECT_EQ(fin->wparam, c.exito);
    if (!c.exito) EXPECT_EQ(fin->texto, Idioma_Comunicaciones.Texto(8));
    const auto estados = v.Textos(MSG_TEXTO_ESTADO);
    // The status goes out before each query: text 50 for the first two, then the message of the
    // failed second query before the third. The cancelled case stops at query 3, so three is the
    // least that both cases reach.
    ASSERT_GE(estados.size(), 3u);
    EXPECT_EQ(estados[0], Idioma_Comunicaciones.Texto(50));
    EXPECT_EQ(estados[1], Idioma_Comunicaciones.Texto(50));
    EXPECT_EQ(estados[2], "No NMEA sentence");
    ASSERT_GE(v.Cuenta(MSG_SATELITES), 1);
    // Both satellite texts are sent in one notice, those in view first and the active ones after
    // them.
    EXPECT_EQ(v.Ultima(MSG_SATELITES)->texto, "$GPGSV,1,1,01,07,45,120,38*4A\r\n$GPGSA,A,1,07*2E\r\n");
  }
}

// The dispatcher runs each command behind the installed wait dialog.
TEST_F(Transferencia, DispatcherRunsCommandsBehindTheDialog) {
  std::vector<int> comandas;
  std::map<int, int> resultados;
  // Takes the place of the dialog and its thread: it notes the command and returns a chosen
  // result, 1 unless resultados has another.
  Pon_Dialogo_Espera([&](int, void* argumento, int comanda, TEventoGPS* evento) {
    comandas.push_back(comanda);
    EXPECT_NE(evento, nullptr);
    // The argument points to a pointer that the command fills in; the address of comandas serves
    // as a mark that saving could recognise.
    if (comanda == COM_LEE_PANEL) *static_cast<void**>(argumento) = &comandas;  // the panel that was read
    if (comanda == COM_GUARDA_PANEL) EXPECT_EQ(*static_cast<void**>(argumento), &comandas);
    return resultados.count(comanda) ? resultados[comanda] : 1;
  });
  // A protocol without a connection test needs no dialog; one with it runs 14.
  struct Caso {
    const char* protocolo;
    std::vector<int> esperado;
  };
  Arranca_Lista();
  for (const Caso& c : {Caso{"Vetra-Friends", {}}, Caso{"NMEA", {COM_ESPERA_POSICION}}}) {
    SCOPED_TRACE(c.protocolo);
    comandas.clear();
    TConfigPuerto p;
    p.Puerto = 2;
    p.Nombre_Protocolo = c.protocolo;
    config->Puertos.Pon_Puerto(0, p);
    EXPECT_TRUE(Protocolos().Comprueba_Conexion(0));
    EXPECT_EQ(comandas, c.esperado);
  }
  // The panel is saved only after it was read and the protocol's editor
  // accepted it; the stand-ins accept nothing.
  comandas.clear();
  resultados[COM_LEE_PANEL] = 2;
  EXPECT_FALSE(Protocolos().Edita_Panel_Control());
  resultados[COM_LEE_PANEL] = 1;
  EXPECT_FALSE(Protocolos().Edita_Panel_Control());
  // Neither round gets as far as COM_GUARDA_PANEL: first the reading fails, then the editor does
  // not accept the panel.
  EXPECT_EQ(comandas, (std::vector<int>{COM_LEE_PANEL, COM_LEE_PANEL}));
  // Results: 1 succeeds, 2 fails; an empty track list gets its track first.
  resultados[COM_RECIBE_TRACKS] = 2;
  VectorP<TVolGPS> tracks(1, 1, true);
  EXPECT_FALSE(Protocolos().Recibe_Tracks(tracks, true));
  EXPECT_EQ(tracks.Num_Elems(), 1);
  EXPECT_TRUE(Protocolos().Borra_Rutas());
  EXPECT_EQ(comandas.back(), COM_BORRA_RUTAS);
  // The hook refers to local variables of this test and TearDown does not remove it, so it has to
  // go here.
  Pon_Dialogo_Espera(nullptr);
  EXPECT_FALSE(Protocolos().Apaga());  // nothing to run it: no success
}

// Records the boxes asked and on which thread.
class Cajas : public plat::Dialog_Handler {
 public:
  // Answers at once, as nobody is there to press a button, and notes whether the box was asked on
  // the main thread.
  int Message_Box(const std::string& texto, const std::string& titulo, unsigned) override {
    textos.push_back(titulo + ": " + texto);
    en_principal = plat::Is_Main_Thread();
    return plat::IDOK;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  std::vector<std::string> textos;
  bool en_principal = false;
};

TEST_F(Transferencia, UnknownCommandAsksOnTheMainThreadAndStillSucceeds) {
  kit::TPty com3;
  com3.Entra_Como_COM(2);
  kit::TDispositivoSimulado gps(com3);
  gps.Espera("ID?\r\n").Envia("VER 1\r\n");
  gps.Arranca();
  auto cajas = std::make_shared<Cajas>();
  auto anterior = plat::Set_Dialog_Handler(cajas);
  Ventana v;
  TEventoGPSForm evento(v.h);
  TThreadComm t(&evento, 99, nullptr, 0, Protocolo());
  DString caption;
  EXPECT_FALSE(t.Texto_Comanda(caption));
  // The box is passed from the transfer thread to the main thread, so it depends on Corre pumping
  // the queue.
  Corre(t);
  plat::Set_Dialog_Handler(anterior);
  gps.Termina();
  ASSERT_EQ(cajas->textos.size(), 1u);
  EXPECT_EQ(cajas->textos[0], "Run: Order not handled");
  EXPECT_TRUE(cajas->en_principal);
  ASSERT_EQ(v.Cuenta(MSG_FIN_TRANSFERENCIA), 1);
  EXPECT_EQ(v.Ultima(MSG_FIN_TRANSFERENCIA)->wparam, 1);
}

TEST_F(Transferencia, CaptionsDropTheAcceleratorAndNameTheFile) {
  VectorP<TVolGPS> tracks(1, 1, true);
  auto* t = new TVolGPS(nullptr);
  t->Fichero.Asigna("vuelo.igc");
  tracks.Inserta(t);
  TArgTracks arg;
  arg.Tracks = &tracks;
  TThreadComm hilo(nullptr, COM_RECIBE_TRACKS, &arg, 0, Protocolo());
  DString caption;
  ASSERT_TRUE(hilo.Texto_Comanda(caption));
  DString esperado(Idioma_Menu.Texto(33));
  std::string e(esperado.Vista());
  // The menu text has to contain an &: with find returning npos, erase would throw.
  e.erase(e.find('&'), 1);
  EXPECT_EQ(std::string(caption.Vista()), e + ": vuelo.igc");
}

// ---------------------------------------------------------------- sinks and the synchronous call

TEST(EventoGPS, ProgressWithoutRepeatKeepsOneQueuedWithTheLastPosition) {
  plat::Set_Main_Thread();
  plat::Clear_Messages();
  Ventana v;
  TEventoGPSFrame evento(v.h);
  std::thread productor([&] {
    // While one MSG_ELEMENTO is queued, later ones just replace its position, so 100000 calls cost
    // the window a single message that carries the last value.
    for (int i = 1; i <= 100000; ++i) evento.Notifica_Sin_Repetir(MSG_ELEMENTO, 2, i);
  });
  productor.join();
  EXPECT_TRUE(plat::Message_Pending(v.h, MSG_ELEMENTO));
  EXPECT_EQ(plat::Pump_Messages(), 1);
  ASSERT_EQ(v.Cuenta(MSG_ELEMENTO), 1);
  EXPECT_EQ(v.notas[0].wparam, 2);
  EXPECT_EQ(v.notas[0].lparam, 100000);
  // With nothing queued the next one goes.
  EXPECT_TRUE(evento.Notifica_Sin_Repetir(MSG_ELEMENTO, 2, 7));
  EXPECT_EQ(plat::Pump_Messages(), 1);
  EXPECT_EQ(v.notas.back().lparam, 7);
}

TEST(EventoGPS, UploadProgressReachesTheWindow) {
  plat::Clear_Messages();
  Ventana v;
  TEventoGPSForm evento(v.h);
  TSumideroTransferencia& s = evento;
  s.Evento(EVENTO_ENVIO_VERTICE, 2);
  plat::Pump_Messages();
  ASSERT_EQ(v.notas.size(), 1u);
  EXPECT_EQ(v.notas[0].numero, uint32_t(MSG_ELEMENTO));
  EXPECT_EQ(v.notas[0].wparam, 2);
  EXPECT_EQ(v.notas[0].lparam, -1);
}

// 8 s is longer than the 5000 ms limit, so the call is still running when the limit passes.
void Duerme_8s(void* hecho) {
  std::this_thread::sleep_for(8s);
  *static_cast<bool*>(hecho) = true;
}
void Marca(void* hecho) { *static_cast<bool*>(hecho) = true; }

TEST(EventoGPS, SynchronousCallWaitsForAStartedCallAndWithdrawsAnother) {
  plat::Set_Main_Thread();
  plat::Clear_Messages();
  EXPECT_EQ(TProtocolo::ESPERA_LLAMADA_SINCRONA_MS, 5000);
  // Taken up at once, runs 8 s: the worker waits for its end.
  {
    bool hecho = false;
    std::atomic<bool> fin{false};
    bool r = false;
    const auto t0 = std::chrono::steady_clock::now();
    // The limit covers the wait until the main thread takes the call up. Once the function has
    // started, the caller waits for its end, because it works on hecho, which belongs to the
    // caller's side.
    std::thread w([&] {
      r = TProtocolo::Llamada_Sincrona(nullptr, Duerme_8s, &hecho);
      fin = true;
    });
    while (!fin) {
      plat::Pump_Messages();
      std::this_thread::sleep_for(10ms);
    }
    w.join();
    EXPECT_TRUE(r);
    EXPECT_TRUE(hecho);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 8s);
  }
  // Nobody pumps for 5 s: withdrawn, and it never runs later.
  {
    bool hecho = false;
    bool r = true;
    const auto t0 = std::chrono::steady_clock::now();
    std::thread w([&] { r = TProtocolo::Llamada_Sincrona(nullptr, Marca, &hecho); });
    // The main thread blocks in join and does not pump, so the call is not taken up and is
    // withdrawn after 5 s.
    w.join();
    EXPECT_FALSE(r);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 5s);
    // A call left in the queue would run here and set hecho; had the block ended, it would write
    // to a variable that no longer exists.
    plat::Pump_Messages();
    EXPECT_FALSE(hecho);
  }
}

}  // namespace
