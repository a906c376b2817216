// The receiver's maintenance commands of the GPS menu as the user runs them:
// the command on the real main window, the questions it asks, the program's
// own wait dialog and transfer thread, and what a simulated receiver on a
// pseudo-terminal gets. The receiver speaks a small line protocol of the
// test's, whose capabilities each case switches; the Garmin simulated
// receiver shows the same commands against a protocol that lacks them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Control_flota.h"
#include "Enum_serial.h"
#include "Error_prot.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Movingmap.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Protocolo.h"
#include "Protocolos.h"
#include "Puerto_com.h"
#include "Receptor_garmin.h"
#include "Test_util.h"
#include "Thread_comm.h"
#include "Thread_tiempo_real.h"
#include "Unit_form_esperar_gps.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_gps.h"
#include "Unit_frame_2d.h"

namespace {

// What the test's receiver protocol can do, shared by its clones.
struct TCapacidades {
  std::atomic<bool> nombre{false}, tracks{false}, balizas{false}, rutas{false}, intervalo{false};
};
TCapacidades g_capacidades;

// A receiver that answers "ID?" with "ID,<model>,<name>" and takes one line
// per command.
class TReceptorPrueba : public TProtocolo {
 public:
  TReceptorPrueba() : TProtocolo("Receptor_Prueba", "RXP") {}
  TProtocolo* Clona() const override { return new TReceptorPrueba; }
  int Baudios_Defecto(TPuertoCom*, int) override { return 9600; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Poner_Nombre() override { return g_capacidades.nombre; }
  bool Puede_Borrar_Tracks() override { return g_capacidades.tracks; }
  bool Puede_Borrar_Balizas() override { return g_capacidades.balizas; }
  bool Puede_Borrar_Rutas() override { return g_capacidades.rutas; }
  bool Puede_Programar_Intervalo() override { return g_capacidades.intervalo; }
  bool Puede_Apagar(TPuertoCom*) override { return true; }

  void Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela, bool, DString&, DString&,
                        DString& id3, int) override {
    puerto->Escribe("ID?\r\n", -1);
    DString l;
    puerto->Lee(2000, l, -1, true, '\n');
    const std::string t(l.Texto(), size_t(l.Longitud()));
    const size_t a = t.find(','), b = t.find(',', a + 1);
    if (t.rfind("ID,", 0) != 0 || b == std::string::npos) Lanza_ErrorPr(false, "no identity", t.c_str());
    version = t.substr(a + 1, b - a - 1).c_str();
    id3 = t.substr(b + 1, t.find_first_of("\r\n") - b - 1).c_str();
  }
  void Pon_Nombre_GPS(const char* nombre, TPuertoCom* p) override { Linea(p, std::string("NAME=") + nombre); }
  void Borra_Tracks(TPuertoCom* p) override { Linea(p, "DEL,TRK"); }
  void Borra_Balizas(TPuertoCom* p) override { Linea(p, "DEL,WPT"); }
  void Borra_Rutas(TPuertoCom* p) override { Linea(p, "DEL,RTE"); }
  void Apaga(TPuertoCom* p) override { Linea(p, "OFF"); }
  void Programa_Intervalo(TPuertoCom* p, int segundos) override { Linea(p, "INT," + std::to_string(segundos)); }

 private:
  static void Linea(TPuertoCom* p, const std::string& t) {
    const std::string l = t + "\r\n";
    p->Escribe(l.c_str(), int(l.size()));
  }
};

// The text question answers from a script; it records what it was asked.
struct TPreguntas {
  std::vector<std::string> mensajes, titulos, iniciales;
  std::vector<std::pair<bool, std::string>> respuestas;
};
TPreguntas* g_preguntas = nullptr;
bool Pregunta_Guion(const char* mensaje, const char* titulo, DString& texto) {
  g_preguntas->mensajes.push_back(mensaje ? mensaje : "");
  g_preguntas->titulos.push_back(titulo ? titulo : "");
  g_preguntas->iniciales.push_back(texto.Texto());
  if (g_preguntas->respuestas.empty()) return false;
  const auto r = g_preguntas->respuestas.front();
  g_preguntas->respuestas.erase(g_preguntas->respuestas.begin());
  if (r.first) texto = r.second.c_str();
  return r.first;
}

class ComandasReceptor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  void SetUp() override {
    puertos_com::Olvida_Memoria();
    std::filesystem::create_directories(dir_.Path() + "/sys/class/tty");
    std::filesystem::create_directories(dir_.Path() + "/dev");
    puertos_com::Pon_Raices((dir_.Path() + "/sys").c_str(), (dir_.Path() + "/dev").c_str());
    pty_.Entra_Como_COM(4);
    // The window's start-up registers the program's protocols and fills the
    // list; the test's receiver joins it afterwards.
    cajas_ = prueba::Cajas::Instala();
    w_ = std::make_unique<TAForm_DorodEDE>();
    Lista_Protocolos().Rellena();
    indice_protocolo_ = Lista_Protocolos().Inserta(new TReceptorPrueba);
    habia_puerto_ = config->Puertos.Existe(0);
    if (habia_puerto_) puerto_antes_ = config->Puertos.Get_Puerto(0);
    Pon_Protocolo("Receptor_Prueba");
    for (auto* c : {&g_capacidades.nombre, &g_capacidades.tracks, &g_capacidades.balizas, &g_capacidades.rutas,
                    &g_capacidades.intervalo})
      *c = false;
    g_preguntas = &preguntas_;
    Pon_Pregunta_Texto(Pregunta_Guion);
    w_->show();
    QCoreApplication::processEvents();
    cajas_->Vistas.clear();
  }
  void TearDown() override {
    w_.reset();
    plat::Clear_Messages();
    cajas_->Quita();
    Pon_Pregunta_Texto(nullptr);
    g_preguntas = nullptr;
    if (habia_puerto_)
      config->Puertos.Pon_Puerto(0, puerto_antes_);
    else
      config->Puertos.Borra(0);
    Lista_Protocolos().Borra_Elem(indice_protocolo_);
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
  }
  void Pon_Protocolo(const char* nombre) {
    TConfigPuerto p;
    p.Puerto = 4;
    p.Nombre_Protocolo = nombre;
    config->Puertos.Pon_Puerto(0, p);
  }
  // Runs the command with the test receiver answering on the line; what it got.
  std::string Ejecuta_Con_Receptor(const std::function<void()>& comanda) {
    kit::TDispositivoSimulado gps(pty_);
    gps.Responde(
        [](const std::string& t) { return t.find("ID?") != std::string::npos ? "ID,SIMULADO 2,VIEJO\r\n" : ""; }, 1000,
        1500);
    gps.Arranca();
    comanda();
    gps.Termina();
    return gps.Recibido();
  }

  test::Temp_Dir dir_;
  kit::TPty pty_;
  int indice_protocolo_ = -1;
  bool habia_puerto_ = false;
  TConfigPuerto puerto_antes_;
  TPreguntas preguntas_;
  std::shared_ptr<prueba::Cajas> cajas_;
  std::unique_ptr<TAForm_DorodEDE> w_;
};

// Each command with and without its capability: the question asked, the
// answer given, and the lines the receiver got.
TEST_F(ComandasReceptor, EachCommandAsksAndSendsOnlyWhenTheReceiverCan) {
  struct Caso {
    const char* nombre;
    int comanda;  // -1: the logging-interval menu item
    std::atomic<bool>* capacidad;
    int respuesta_caja;  // 0: no box expected
    std::pair<bool, std::string> respuesta_texto;
    const char* pregunta;  // the box's or the text question's prompt, null when none
    std::string recibido;  // besides the identity request
  };
  auto& cap = g_capacidades;
  const char* nombre = Idioma_Comunicaciones.Texto(31);
  const char* intervalo = Idioma_Comunicaciones.Texto(32);
  const char* tracks = Idioma_Vuelos.Texto(54);
  const char* balizas = Idioma_Balizas.Texto(40);
  const char* rutas = Idioma_Rutas.Texto(33);
  const int si = plat::IDYES, no = plat::IDNO;
  const Caso casos[] = {
      // The identity is read, then the name goes on a connection of its own.
      {"name accepted", 1018, &cap.nombre, 0, {true, "NUEVO"}, nombre, "ID?\r\nID?\r\nNAME=NUEVO\r\n"},
      {"name cancelled", 1018, &cap.nombre, 0, {false, ""}, nombre, "ID?\r\n"},
      {"name without capability", 1018, nullptr, 0, {true, "X"}, nullptr, ""},
      {"tracks Yes", 1015, &cap.tracks, si, {}, tracks, "ID?\r\nDEL,TRK\r\n"},
      {"tracks No", 1015, &cap.tracks, no, {}, tracks, ""},
      {"tracks without capability", 1015, nullptr, 0, {}, nullptr, ""},
      {"waypoints Yes", 1016, &cap.balizas, si, {}, balizas, "ID?\r\nDEL,WPT\r\n"},
      {"waypoints No", 1016, &cap.balizas, no, {}, balizas, ""},
      {"waypoints without capability", 1016, nullptr, 0, {}, nullptr, ""},
      {"routes Yes", 1017, &cap.rutas, si, {}, rutas, "ID?\r\nDEL,RTE\r\n"},
      {"routes No", 1017, &cap.rutas, no, {}, rutas, ""},
      {"routes without capability", 1017, nullptr, 0, {}, nullptr, ""},
      {"switch off, no capability asked", 1011, nullptr, 0, {}, nullptr, "ID?\r\nOFF\r\n"},
      {"interval 10.9", -1, &cap.intervalo, 0, {true, "10.9"}, intervalo, "ID?\r\nINT,10\r\n"},
      {"interval with a decimal comma", -1, &cap.intervalo, 0, {true, " 7,5 "}, intervalo, "ID?\r\nINT,7\r\n"},
      {"interval no number", -1, &cap.intervalo, 0, {true, "ten"}, intervalo, ""},
      {"interval without capability", -1, nullptr, 0, {true, "10"}, nullptr, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.capacidad) *c.capacidad = true;
    cajas_->Vistas.clear();
    preguntas_ = TPreguntas();
    preguntas_.respuestas = {c.respuesta_texto};
    if (c.respuesta_caja) cajas_->Respuestas = {c.respuesta_caja};
    const std::string recibido = Ejecuta_Con_Receptor([&] {
      if (c.comanda > 0)
        w_->Ejecutar_Comanda(c.comanda);
      else
        ProgramarIntervaloClick(*w_);
    });
    if (c.capacidad) *c.capacidad = false;
    EXPECT_EQ(recibido, c.recibido);
    // Nothing but the delete question shows a box: success and failure are the wait dialog's.
    if (c.respuesta_caja) {
      ASSERT_EQ(cajas_->Vistas.size(), 1u);
      EXPECT_EQ(cajas_->Vistas[0].texto, c.pregunta);
      EXPECT_EQ(cajas_->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
      EXPECT_EQ(cajas_->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNO));
    } else {
      EXPECT_TRUE(cajas_->Vistas.empty()) << cajas_->Vistas[0].texto;
    }
    const bool pregunta_texto = c.respuesta_caja == 0 && c.pregunta;
    ASSERT_EQ(preguntas_.mensajes.size(), pregunta_texto ? 1u : 0u);
    if (pregunta_texto) {
      EXPECT_EQ(preguntas_.mensajes[0], c.pregunta);
      EXPECT_EQ(preguntas_.titulos[0], Idioma_DorodEDE.Texto(1));
      // The name question shows the name the receiver holds; the interval starts empty.
      EXPECT_EQ(preguntas_.iniciales[0], c.comanda == 1018 ? "VIEJO" : "");
    }
  }
}

TEST_F(ComandasReceptor, IntervalTextsReadAsWholeSeconds) {
  const std::pair<const char*, int> casos[] = {{"10.9", 10},  {"10,9", 10}, {" 60 ", 60}, {"1", 1},
                                               {"0.5", -1},   {"0", -1},    {"-5", -1},   {"", -1},
                                               {"1e3", 1000}, {"12s", -1},  {"1e12", -1}, {"nan", -1}};
  for (const auto& [texto, segundos] : casos) EXPECT_EQ(Intervalo_Segundos(texto), segundos) << texto;
}

// The logging interval is an item of the GPS menu after the clock command,
// shown only for a receiver that can take one.
TEST_F(ComandasReceptor, TheIntervalItemFollowsTheClockInTheMenu) {
  w_->Activa_Menus();  // the menus and bars of the command sets, as at start-up
  QAction* item = w_->menuBar()->findChild<QAction*>("MenuProgramarIntervalo");
  if (!item)
    for (QMenu* m : w_->findChildren<QMenu*>())
      if ((item = m->findChild<QAction*>("MenuProgramarIntervalo"))) break;
  ASSERT_NE(item, nullptr);
  auto* menu = qobject_cast<QMenu*>(item->parent());
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> acciones = menu->actions();
  const int i = int(acciones.indexOf(item));
  ASSERT_GT(i, 0);
  auto* anterior = dynamic_cast<TMenuItemVetra*>(acciones[i - 1]);
  ASSERT_NE(anterior, nullptr);
  EXPECT_EQ(anterior->Comanda, 1012);
  EXPECT_EQ(item->text().toStdString(), Idioma_Comunicaciones.Texto(75));
  emit menu->aboutToShow();
  EXPECT_FALSE(item->isVisible());
  g_capacidades.intervalo = true;
  emit menu->aboutToShow();
  EXPECT_TRUE(item->isVisible());
  // Chosen: the question, and the whole seconds to the receiver.
  preguntas_.respuestas = {{true, "30"}};
  const std::string recibido = Ejecuta_Con_Receptor([&] { item->trigger(); });
  g_capacidades.intervalo = false;
  EXPECT_EQ(recibido, "ID?\r\nINT,30\r\n");
}

// A Garmin receiver can switch off but cannot delete nor take a name: those
// commands do nothing at all, without a box.
TEST_F(ComandasReceptor, AGarminSwitchesOffAndIgnoresWhatItCannotDo) {
  Pon_Protocolo("Garmin");
  for (int id : {1015, 1016, 1017, 1018}) {
    kit::TReceptorGarmin rx;
    kit::TDispositivoSimulado gps(pty_);
    gps.Responde([&](const std::string& t) { return rx.Recibe_Serie(t); }, 1000, 300);
    gps.Arranca();
    cajas_->Respuestas = {plat::IDYES};
    w_->Ejecutar_Comanda(id);
    gps.Termina();
    EXPECT_TRUE(rx.Recibidos().empty()) << id;
    EXPECT_TRUE(cajas_->Vistas.empty()) << id;
    EXPECT_TRUE(preguntas_.mensajes.empty()) << id;
  }
  kit::TReceptorGarmin rx;
  kit::TDispositivoSimulado gps(pty_);
  // The receiver reads until the line falls silent: what the program wrote
  // last before closing the port is read too.
  gps.Responde([&](const std::string& t) { return rx.Recibe_Serie(t); }, 1000000, 1500);
  gps.Arranca();
  w_->Ejecutar_Comanda(1011);
  gps.Termina();
  // The power-off command packet (id 10, command 8) went out.
  bool apagado = false;
  for (const kit::TPaqueteSim& p : rx.Recibidos())
    if (p.id == 10 && p.datos.size() >= 2 && p.datos[0] == 8 && p.datos[1] == 0) apagado = true;
  std::string vistos;
  for (const kit::TPaqueteSim& p : rx.Recibidos()) {
    vistos += " " + std::to_string(p.id) + ":";
    for (unsigned char b : p.datos) vistos += std::to_string(int(b)) + ".";
  }
  for (const prueba::Caja& c : cajas_->Vistas) vistos += " [" + c.texto + "]";
  EXPECT_TRUE(apagado) << vistos;
}

// The clock and the transfers run under the moving-map guard: the live link
// stops for them and starts again afterwards, even when the transfer throws.
TEST_F(ComandasReceptor, TheGuardRestartsTheMovingMapAlsoWhenTheTransferThrows) {
  TDatos_DorodEDEwin* v = w_->Visor();
  // However the test ends, the program's live links and wait dialog come back.
  struct TRestaura {
    QWidget* w;
    ~TRestaura() {
      Instala_Enlace_Tiempo_Real();
      Instala_Dialogos_Dispositivos(w);
    }
  } restaura{w_.get()};
  int arranques = 0;
  flota::Pon_Creador_Enlace([&](int, TControlFlota&) -> std::unique_ptr<TEnlaceTiempoReal> {
    struct TEnlaceQuieto : TEnlaceTiempoReal {
      bool Arranca(TEventoGPS*) override { return true; }
      void Para() override {}
      TDatosGPSActual Registro() override { return TDatosGPSActual(); }
    };
    ++arranques;
    return std::make_unique<TEnlaceQuieto>();
  });
  ASSERT_TRUE(v->Flota.Arranca_Tiempo_Real(0, nullptr));
  ASSERT_TRUE(v->Flota.Esta_Activo());
  arranques = 0;
  bool activo_durante = true;
  Pon_Dialogo_Espera([&](int, void*, int comanda, TEventoGPS*) -> int {
    activo_durante = v->Flota.Esta_Activo();
    if (comanda == COM_PON_HORA) throw std::runtime_error("the port went away");
    return 1;
  });
  EXPECT_THROW(w_->Ejecutar_Comanda(1012), std::runtime_error);
  EXPECT_FALSE(activo_durante);
  EXPECT_TRUE(v->Flota.Esta_Activo());
  EXPECT_EQ(arranques, 1);
  v->Flota.Para_Tiempo_Real(-1, nullptr);
}

// Three mobiles: 280 makes the selected one (or the one of the selected
// track) current, the combo follows the fleet, a choice past the last
// mobile leaves none current, and 281 removes the selected mobile.
TEST_F(ComandasReceptor, MobilesBecomeCurrentAreRemovedAndTheComboFollows) {
  TDatos_DorodEDEwin* v = w_->Visor();
  w_->Activa_Menus();
  for (const char* id : {"ALFA", "BRAVO", "CHARLIE"}) v->Flota.Crea_Movil(1, id);
  ASSERT_EQ(v->Flota.Num_Moviles(), 3);
  ASSERT_NE(w_->Menus(), nullptr);
  QComboBox* combo = w_->Menus()->Combo_Moviles;
  ASSERT_NE(combo, nullptr) << "the moving-map toolbar holds the mobiles combo";
  Flota_Cambiada(*w_);
  auto textos = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < combo->count(); ++i) r.push_back(combo->itemText(i).toStdString());
    return r;
  };
  std::vector<std::string> nombres;
  int actual = -1;
  v->Flota.Lista_Nombres(nombres, actual);
  EXPECT_EQ(textos(), nombres);
  EXPECT_EQ(combo->currentIndex(), actual);

  // The track of the third mobile selected: that mobile becomes current and selected.
  TDatosMovilMovingMap* tercero = &v->Flota.Movil(2);
  ASSERT_NE(tercero->Track, nullptr);
  v->Pon_Activo(tercero->Track);
  w_->Ejecutar_Comanda(280);
  EXPECT_EQ(v->Flota.Indice_Movil_Actual(), 2);
  EXPECT_EQ(v->Activo(), static_cast<TElementoGPS*>(tercero));
  EXPECT_EQ(combo->currentIndex(), 2);
  // Nothing that is no mobile's changes the current one.
  v->Pon_Activo(nullptr);
  w_->Ejecutar_Comanda(280);
  EXPECT_EQ(v->Flota.Indice_Movil_Actual(), 2);

  // The combo: the user's choice, then an entry past the last mobile.
  emit combo->activated(1);
  EXPECT_EQ(v->Flota.Indice_Movil_Actual(), 1);
  Combo_Moviles_Elegido(*w_, 3);
  EXPECT_EQ(v->Flota.Indice_Movil_Actual(), -1);
  EXPECT_EQ(v->Flota.Movil_Actual(), nullptr);

  // 281 only acts on a selected mobile; then it is gone and the combo lists two.
  v->Pon_Activo(tercero->Track);
  w_->Ejecutar_Comanda(281);
  EXPECT_EQ(v->Flota.Num_Moviles(), 3);
  TDatosMovilMovingMap* primero = &v->Flota.Movil(0);
  const std::string quitado = primero->Identificador.Texto();
  v->Pon_Activo(primero);
  w_->Ejecutar_Comanda(281);
  ASSERT_EQ(v->Flota.Num_Moviles(), 2);
  EXPECT_EQ(v->Activo(), nullptr);
  EXPECT_EQ(combo->count(), 2);
  for (const std::string& t : textos()) EXPECT_NE(t, quitado);
}

// The course-up switch of the moving-map toolbar writes gps.ini at once.
TEST_F(ComandasReceptor, TheCourseUpSwitchWritesGpsIniAtOnce) {
  const bool antes = config->GiraMapa_MovingMap.Valor();
  for (bool esperado : {!antes, antes}) {
    w_->Ejecutar_Comanda(221);
    EXPECT_EQ(config->GiraMapa_MovingMap.Valor(), esperado);
    std::string texto = test::Read_File(config->Fichero().Texto());
    texto.erase(std::remove(texto.begin(), texto.end(), '\r'), texto.end());
    EXPECT_NE(texto.find(std::string("\nGiraMapa_MovingMap=") + (esperado ? "1" : "0") + "\n"), std::string::npos);
  }
}

// 1006 and 1014 with nothing loaded do nothing; one track goes without a
// question; several ask first (No explains, Cancel is silent, Yes sends).
TEST_F(ComandasReceptor, SendingRoutesAndTracksAsksOnlyForSeveral) {
  struct TRestaura {
    QWidget* w;
    ~TRestaura() { Instala_Dialogos_Dispositivos(w); }
  } restaura{w_.get()};
  std::vector<int> comandas;
  Pon_Dialogo_Espera([&](int, void*, int comanda, TEventoGPS*) {
    comandas.push_back(comanda);
    return 1;
  });
  w_->Ejecutar_Comanda(1006);
  w_->Ejecutar_Comanda(1014);
  EXPECT_TRUE(comandas.empty());
  EXPECT_TRUE(cajas_->Vistas.empty());

  auto abre = [&](const char* fixture) {
    std::string f = dir_.File(fixture);
    std::filesystem::copy_file(std::string(SENDERIX_FIXTURES) + "/" + fixture, f);
    return w_->Abre_Fichero(f, false, 0, nullptr);
  };
  ASSERT_NE(abre("trk_ridge.trk"), nullptr);
  w_->Ejecutar_Comanda(1014);
  EXPECT_EQ(comandas, std::vector<int>{COM_ENVIA_TRACK});
  EXPECT_TRUE(cajas_->Vistas.empty());

  ASSERT_NE(abre("trk_uneven_break.trk"), nullptr);
  ASSERT_EQ(w_->Visor()->Vuelos.Num_Tracks(), 2);
  struct Respuesta {
    int boton;
    std::vector<std::string> cajas;
    size_t enviados;
  };
  const Respuesta respuestas[] = {
      {plat::IDNO, {Idioma_Comunicaciones.Texto(45), Idioma_Comunicaciones.Texto(46)}, 0},
      {plat::IDCANCEL, {Idioma_Comunicaciones.Texto(45)}, 0},
      {plat::IDYES, {Idioma_Comunicaciones.Texto(45)}, 1},
  };
  for (const Respuesta& r : respuestas) {
    SCOPED_TRACE(r.boton);
    comandas.clear();
    cajas_->Vistas.clear();
    cajas_->Respuestas = {r.boton};
    w_->Ejecutar_Comanda(1014);
    std::vector<std::string> vistas;
    for (const prueba::Caja& c : cajas_->Vistas) vistas.push_back(c.texto);
    EXPECT_EQ(vistas, r.cajas);
    EXPECT_EQ(comandas.size(), r.enviados);
    if (!cajas_->Vistas.empty()) {
      EXPECT_EQ(cajas_->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNOCANCEL));
      EXPECT_EQ(cajas_->Vistas[0].flags & 0xF0, unsigned(plat::MB_ICONQUESTION));
    }
  }
}

}  // namespace
