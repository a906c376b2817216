// Automatic protocol detection: the order in which candidates are asked, the
// remembered candidate, consecutive errors, port scans, rate changes and
// forwarding, with scripted candidates on a port in memory (cycles of
// time-outs cost nothing), then the real protocols finding simulated devices
// on pseudo-terminals.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Digifly_simulado.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Garmin_enlace.h"
#include "Protocolo_global.h"
#include "Protocolo_graviter.h"
#include "Puerto_com.h"
#include "Receptor_garmin.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace prueba_global {

// What every scripted candidate was asked, in order; the answer of call n.
struct TGuion {
  // A question is logged before its answer is worked out, so the size seen there is the call's
  // number, counted from 1. Clearing the list restarts the numbering, and forwarded downloads are
  // logged here too.
  std::vector<std::string> llamadas;
  std::function<std::string(const std::string& codigo, int n)> respuesta;  // "!": raise; "": nothing
};

// Holds the script by bare pointer and does not own it, so the fixture's TGuion must outlive the
// candidates built on it. Copies made by Clona share that pointer, which is why calls to a clone
// land in the same log.
class TCandidatoGuion : public TProtocolo {
 public:
  TCandidatoGuion(const char* nombre, const char* codigo, TGuion* guion, int baudios)
      : TProtocolo(nombre, codigo), guion_(guion), baudios_(baudios) {}
  TProtocolo* Clona() const override { return new TCandidatoGuion(*this); }
  void Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom*, int*, TCancela, bool esperar, DString&, DString&,
                        DString&, int) override {
    // Detection has to ask its candidates without waiting, even when its own caller asked it to
    // wait. The repetition belongs to the detection loop, not to the candidate.
    EXPECT_FALSE(esperar);
    guion_->llamadas.push_back(Codigo().Texto());
    const std::string r = guion_->respuesta(Codigo().Texto(), int(guion_->llamadas.size()));
    // The error's detail carries the call number, so a test can tell which of several errors
    // reached the caller.
    if (r == "!") Lanza_ErrorPr(true, "sin respuesta", std::to_string(guion_->llamadas.size()).c_str());
    version = r.c_str();
  }
  void Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela, bool, int) override {
    guion_->llamadas.push_back(std::string("tracks:") + Codigo().Texto());
  }
  int Baudios_Defecto(TPuertoCom*, int) override { return baudios_; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Texto_Instrucciones(TPuertoCom*, int, DString& t) override {
    // Answers with its own code, so a forwarded call shows which candidate it reached.
    t = Codigo();
    return true;
  }

 private:
  // Private, so copies from outside have to go through Clona.
  TCandidatoGuion(const TCandidatoGuion&) = default;
  TGuion* guion_;
  int baudios_;
};

class Notas : public TEventoGPS {
 public:
  void Notifica(int mensaje, int wparam, int) override {
    if (mensaje == MSG_TIEMPO_REAL) estados.push_back(wparam);
  }
  void Notifica_Texto(int mensaje, const char* texto) override {
    if (mensaje == 0x1641) textos.push_back(texto);
  }
  std::vector<int> estados;
  std::vector<std::string> textos;
};

// This table and the next two are read by the same index: entry i gives the number to register,
// the code and the rate of one scripted candidate.
const int kNumeros[] = {PROT_GARMIN, PROT_MLR, PROT_MAGELLAN, PROT_GALILEO, PROT_GRAVITER, PROT_SUUNTO, PROT_NMEA,
                        PROT_SIRF};
const char* const kCodigos[] = {"GAR", "MLR", "MAG", "GAL", "DGR", "SUU", "NMEA", "SIRF"};
// The -1 of MAG is a candidate without a rate of its own; the tests expect detection to leave the
// port at 4800 for it.
const int kBaudios[] = {9600, 4800, -1, 57600, 38400, 2400, 4800, 38400};

class Deteccion : public ::testing::Test {
 protected:
  void SetUp() override {
    // The detection reads and stores its remembered candidate through the global config, so the
    // fixture puts in a private one and keeps the old pointer for TearDown.
    config_antes_ = config;
    config = &cfg_;
    for (int i = 0; i < 8; ++i) {
      const char* codigo = kCodigos[i];
      const int baudios = kBaudios[i];
      // The factory copies codigo and baudios because they are locals of the loop, but it reaches
      // guion_ through this. It must therefore be unregistered before the fixture goes away.
      Registra_Protocolo(kNumeros[i], [this, codigo, baudios] {
        return new TCandidatoGuion(codigo, codigo, &guion_, baudios);
      });
    }
    guion_.respuesta = [](const std::string&, int) { return std::string(); };
  }
  void TearDown() override {
    // Drops the factories that still point into this fixture.
    for (int n : kNumeros) Registra_Protocolo(n, nullptr);
    kit::TCanalMemoria::Desinstala();
    config = config_antes_;
  }
  // Empties version_ first, so that text found there afterwards comes from this detection and not
  // from an earlier one.
  bool Detecta(int comanda, bool esperar, TErrorPr& error, TEventoGPS* evento = nullptr, TCancela cancela = nullptr) {
    DString a, b, c;
    version_.Vacia();
    return global_.ConectaP(evento, &puerto_, version_, cancela, nullptr, comanda, a, b, c, esperar, error);
  }
  void Abre(int indice = 0) {
    // The memory channel has to be installed before the port is opened, since the port is opened
    // on top of it.
    estado_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(puerto_.Abre(indice, 9600, true));
  }

  test::Temp_Dir dir_;
  // Declared after dir_ because its initialiser uses the folder: members are built in the order of
  // declaration.
  TConfig cfg_{dir_.File("gps.ini").c_str()};
  TConfig* config_antes_ = nullptr;
  TGuion guion_;
  TProtocoloGlobal global_;
  TPuertoCom puerto_;
  DString version_;
  std::shared_ptr<kit::TCanalMemoria::TEstado> estado_;
};

// With command 2 and a stored 2, MAG is asked, asked again because it was silent, then 3, 4 and 5
// follow and the list wraps round to 0, GAR. Command 14 uses a shorter list in which NMEA is
// number 1, so the meaning of an index depends on the command. A remembered candidate that answers
// the first time is not asked again.
TEST_F(Deteccion, RememberedCandidateIsAskedTwiceThenTheOthersInTurn) {
  struct Caso {
    const char* nombre;
    int guardado, comanda;
    const char* responde;  // the code that answers
    std::vector<std::string> llamadas;
    int detectado;
    int baudios;
  } casos[] = {
      {"transfer list from 2 on a fixed port", 2, 2, "GAR", {"MAG", "MAG", "GAL", "DGR", "SUU", "GAR"}, 0, 9600},
      {"live list: a stored 5 starts at 0", 5, 14, "NMEA", {"GAR", "GAR", "NMEA"}, 1, 4800},
      {"found at once", 4, 2, "DGR", {"DGR"}, 4, 38400},
      {"-1: 4800 baud", 1, 2, "MAG", {"MLR", "MLR", "MAG"}, 2, 4800},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Abre();
    guion_.llamadas.clear();
    const std::string responde = c.responde;
    guion_.respuesta = [responde](const std::string& codigo, int) {
      return codigo == responde ? std::string("version 1") : std::string();
    };
    cfg_.Last_Autodetect_Protocol.Set_Valor(c.guardado);
    TErrorPr e;
    ASSERT_TRUE(Detecta(c.comanda, true, e)) << e.Mensaje.Texto();
    EXPECT_EQ(guion_.llamadas, c.llamadas);
    EXPECT_STREQ(version_.Texto(), "version 1");
    // The index found goes both to the port, where later calls look up their candidate, and to the
    // configuration, where the next detection starts.
    EXPECT_EQ(puerto_.Candidato, c.detectado);
    EXPECT_EQ(cfg_.Last_Autodetect_Protocol.Valor(), c.detectado);
    EXPECT_STREQ(global_.Codigo_Detectado().Texto(), c.responde);
    EXPECT_EQ(estado_->baudios, c.baudios);
    puerto_.Cierra();
    kit::TCanalMemoria::Desinstala();
  }
}

TEST_F(Deteccion, SevenConsecutiveErrorsEndIt) {
  for (int fallos : {6, 7}) {
    SCOPED_TRACE(fallos);
    Abre();
    guion_.llamadas.clear();
    // Calls 1 to fallos raise and the next one answers. With 6 the calls run GAR, GAR, MLR, MAG,
    // GAL, DGR, SUU, so the seventh finds candidate 5; with 7 that same seventh call is the error
    // that ends the detection.
    guion_.respuesta = [fallos](const std::string&, int n) { return n <= fallos ? std::string("!") : "v"; };
    cfg_.Last_Autodetect_Protocol.Set_Valor(0);
    TErrorPr e;
    const bool ok = Detecta(2, true, e);
    EXPECT_EQ(ok, fallos == 6);
    if (ok) {
      EXPECT_EQ(guion_.llamadas.size(), 7u);
      EXPECT_EQ(puerto_.Candidato, 5);
      EXPECT_STREQ(global_.Codigo_Detectado().Texto(), "SUU");
    } else {
      EXPECT_STREQ(e.Mensaje.Texto(), "sin respuesta");
      EXPECT_STREQ(e.Detalle.Texto(), "7");  // the seventh error, unchanged
      EXPECT_TRUE(e.Reintentable);
    }
    puerto_.Cierra();
    kit::TCanalMemoria::Desinstala();
  }
  // A quiet answer in between starts the count again.
  Abre();
  guion_.llamadas.clear();
  guion_.respuesta = [](const std::string&, int n) {
    // Calls 5, 10 and 15 are quiet, so no more than four errors come in a row. Sixteen errors in
    // total still do not stop the detection before call 20 answers.
    return n == 20 ? std::string("v") : n % 5 == 0 ? std::string() : std::string("!");
  };
  TErrorPr e;
  EXPECT_TRUE(Detecta(2, true, e)) << e.Mensaje.Texto();
  EXPECT_EQ(guion_.llamadas.size(), 20u);
}

// Without waiting, the cycle runs from the remembered candidate to the end of the list and does
// not wrap: from 3 it asks GAL twice, then DGR and SUU, and leaves 0 to 2 unasked.
TEST_F(Deteccion, OneCycleWhileScanningPorts) {
  Abre(3);
  // Starts at 1 so that the reset to 0 checked below is visible.
  std::atomic<int> estado{1};
  puerto_.Celda_Estado = &estado;
  cfg_.Last_Autodetect_Protocol.Set_Valor(3);
  Notas notas;
  TErrorPr e;
  // Finding nothing during a scan is not an error: the call succeeds and the empty version is the
  // sign that nobody answered.
  EXPECT_TRUE(Detecta(2, false, e, &notas));
  EXPECT_TRUE(version_.Es_Vacia());
  EXPECT_EQ(guion_.llamadas, (std::vector<std::string>{"GAL", "GAL", "DGR", "SUU"}));
  // After a fruitless scan the stored index goes back to 0, so the next detection begins at the
  // head of the list.
  EXPECT_EQ(cfg_.Last_Autodetect_Protocol.Valor(), 0);
  EXPECT_EQ(estado.load(), 0);
  EXPECT_EQ(notas.estados, std::vector<int>{4});
  // One text per question, the repeated one included; entry 2 therefore belongs to the third call,
  // DGR. Port index 3 is shown as COM4.
  ASSERT_EQ(notas.textos.size(), 4u);
  const std::string formato = Idioma_Comunicaciones.Texto(12);
  ASSERT_NE(formato.find("%s"), std::string::npos);
  std::string esperado = formato;
  esperado.replace(formato.find("%s"), 2, "COM4 DGR");
  EXPECT_EQ(notas.textos[2], esperado);
  // A fixed port names the protocol alone.
  notas.textos.clear();
  guion_.respuesta = [](const std::string& c, int) { return c == "GAR" ? std::string("v") : std::string(); };
  EXPECT_TRUE(Detecta(2, true, e, &notas));
  esperado = formato;
  esperado.replace(formato.find("%s"), 2, "GAR");
  EXPECT_EQ(notas.textos.back(), esperado);
}

TEST_F(Deteccion, CancelAndForwarding) {
  EXPECT_STREQ(global_.Codigo_Detectado().Texto(), "Auto");
  EXPECT_EQ(global_.Nombre(), DString("Auto-Detect"));
  EXPECT_EQ(global_.Codigo(), DString("Auto"));
  Abre();
  // Already set before the detection starts, yet one question still goes out: the request is
  // noticed after the first silent answer. The error is not retryable, so a caller does not start
  // over against the user's wish.
  volatile bool cancela = true;
  TErrorPr e;
  EXPECT_FALSE(Detecta(2, true, e, nullptr, &cancela));
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
  EXPECT_FALSE(e.Reintentable);
  EXPECT_EQ(guion_.llamadas.size(), 1u);

  guion_.respuesta = [](const std::string& c, int) { return c == "MAG" ? std::string("v") : std::string(); };
  ASSERT_TRUE(Detecta(2, true, e));
  guion_.llamadas.clear();
  VectorP<TVolGPS> tracks(1, 1, true);
  global_.Recibe_Tracks(nullptr, tracks, &puerto_, nullptr, true, -1);
  EXPECT_EQ(guion_.llamadas, std::vector<std::string>{"tracks:MAG"});
  // The candidate's own -1 is passed on unchanged here; the change to 4800 belongs to the
  // detection.
  EXPECT_EQ(global_.Baudios_Defecto(&puerto_, 2), -1);
  DString t;
  EXPECT_TRUE(global_.Texto_Instrucciones(&puerto_, 2, t));
  EXPECT_STREQ(t.Texto(), "MAG");
  // Without a port there is no candidate to forward to, so the call reports that it has no text.
  EXPECT_FALSE(global_.Texto_Instrucciones(nullptr, 2, t));
  EXPECT_TRUE(global_.Puede_Recibir_Balizas(nullptr));
  EXPECT_FALSE(global_.Puede_Recibir_Balizas(&puerto_));
  // Both flags start at the opposite of the expected value, which proves that the call writes
  // them.
  bool datum = true, geoide = false;
  global_.Opciones_Puertos_Aux(datum, geoide);
  EXPECT_FALSE(datum);
  EXPECT_TRUE(geoide);
  std::vector<int> baudios;
  // An odd starting value shows that the default rate is left untouched, while the text is
  // replaced.
  int defecto = -7;
  global_.Lista_Baudios(baudios, defecto, t);
  EXPECT_TRUE(baudios.empty());
  EXPECT_EQ(defecto, -7);
  EXPECT_STREQ(t.Texto(), Idioma_Comunicaciones.Texto(13));

  // Each connection's copy has its own candidates: a detection on another
  // port leaves this one's candidate alive.
  std::unique_ptr<TProtocolo> otra(global_.Clona());
  // A second port, detected through the clone while the first one stays open with its candidate.
  TPuertoCom p2;
  ASSERT_TRUE(p2.Abre(1, 9600, true));
  DString v, a, b, c;
  ASSERT_TRUE(otra->ConectaP(nullptr, &p2, v, nullptr, nullptr, 2, a, b, c, true, e));
  guion_.llamadas.clear();
  global_.Recibe_Tracks(nullptr, tracks, &puerto_, nullptr, true, -1);
  EXPECT_EQ(guion_.llamadas, std::vector<std::string>{"tracks:MAG"});
  // A port whose index names no candidate: the container's error.
  puerto_.Candidato = 17;
  EXPECT_ANY_THROW(global_.Recibe_Tracks(nullptr, tracks, &puerto_, nullptr, true, -1));
}

// The real protocols against simulated devices on pseudo-terminals.
TEST(DeteccionReal, FindsTheSimulatedDevices) {
  test::Temp_Dir dir;
  TConfig cfg(dir.File("gps.ini").c_str());
  TConfig* antes = config;
  config = &cfg;
  Registra_Protocolo_Garmin();
  Registra_Protocolo_Graviter();
  struct Caso {
    const char* nombre;
    int guardado;
    const char* codigo;
  } casos[] = {{"Garmin", 0, "GAR"}, {"Digifly", 4, "DGR"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    kit::TPty pty;
    // The pseudo-terminal takes the place of COM 12, so the port is opened by number just like a
    // real one.
    pty.Entra_Como_COM(12);
    kit::TReceptorGarmin garmin;
    kit::TDigiflySimulado digifly;
    digifly.Identificacion = kit::Identificacion_Digifly("DIGIFLY GRAVITER");
    kit::TDispositivoSimulado d(pty);
    const bool es_garmin = std::string(c.codigo) == "GAR";
    // The lambda refers to garmin and digifly by reference. They are declared before d and so are
    // destroyed after it.
    d.Responde(
        [&](const std::string& t) { return es_garmin ? garmin.Recibe_Serie(t) : digifly.Responde(t); }, 1000, 3000);
    // The device has to be running before ConectaP, which waits for its answers.
    d.Arranca();
    TPuertoCom p;
    ASSERT_TRUE(p.Abre(12, 9600, true));
    cfg.Last_Autodetect_Protocol.Set_Valor(c.guardado);
    TProtocoloGlobal global;
    DString v, a, b, x;
    TErrorPr e;
    ASSERT_TRUE(global.ConectaP(nullptr, &p, v, nullptr, nullptr, 2, a, b, x, true, e)) << e.Mensaje.Texto();
    EXPECT_FALSE(v.Es_Vacia());
    EXPECT_STREQ(global.Codigo_Detectado().Texto(), c.codigo);
    // Connected, the port names the protocol found; a new copy of the list's
    // entry (what port settings store) is still Auto-Detect.
    EXPECT_STREQ(global.Nombre().Texto(), c.nombre);
    EXPECT_STREQ(global.Codigo().Texto(), c.codigo);
    std::unique_ptr<TProtocolo> copia(global.Clona());
    EXPECT_STREQ(copia->Nombre().Texto(), c.nombre);
    // The detected name must also be visible through the base class's const interface.
    const TProtocolo& entrada = global;
    EXPECT_STREQ(entrada.Nombre().Texto(), c.nombre);
    TProtocoloGlobal nueva;
    EXPECT_STREQ(nueva.Nombre().Texto(), "Auto-Detect");
    EXPECT_STREQ(nueva.Codigo().Texto(), "Auto");
    // The port is left at the rate of the protocol found, although it was opened at 9600 in both
    // cases.
    EXPECT_EQ(p.Baudios(), es_garmin ? 9600 : 38400);
    p.Cierra();
    pty.Cierra_Maestro();
    d.Termina();
  }
  Registra_Protocolo(PROT_GARMIN, nullptr);
  Registra_Protocolo(PROT_GRAVITER, nullptr);
  config = antes;
}

}  // namespace prueba_global
