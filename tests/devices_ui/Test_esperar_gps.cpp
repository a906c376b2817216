// The wait dialog and frame, the choice dialogs and the satellite window,
// offscreen, with the transfer thread talking to a simulated device on a
// pseudo-terminal through the program's own installed dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Entorno_datos.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Fichero_idioma.h"
#include "Garmin_enlace.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Protocolos.h"
#include "Punt_vol.h"
#include "Puerto_com.h"
#include "Registra.h"
#include "Test_util.h"
#include "Thread_comm.h"
#include "Unit_form_esperar_gps.h"
#include "Unit_form_preguntar_enviar_track_garmin.h"
#include "Unit_form_select_track_descargar.h"
#include "Unit_form_vista_satelites.h"
#include "Unit_frame_esperar_gps.h"
#include "Vol_gps.h"

namespace {

using namespace std::chrono_literals;

// Exercises the transfer windows at three levels. The EsperarGPS tests run real transfers: a
// scripted device answers on a pseudo-terminal, a small protocol talks to it from the transfer
// thread, and the test thread keeps the Qt event loop turning until the result arrives. The
// FrameEsperarGPS tests mostly hand notices straight to the frame, several on a clock they set.
// The rest open dialogs and answer them from a timer or a Muestra hook. Much of the state is
// global, so the fixture swaps it in before each test and puts it back afterwards.
const auto* const entorno = ::testing::AddGlobalTestEnvironment(new test::Entorno_Datos);

// Asks "ID?" and takes "VER <text>"; asks "TRK?" and reads "P" lines up to
// "END", each point announced for drawing.
class TProtocoloPrueba : public TProtocolo {
 public:
  TProtocoloPrueba() : TProtocolo("Prueba", "PRB") {}
  TProtocolo* Clona() const override { return new TProtocoloPrueba(*this); }
  // Silence for 300 ms and a wrong answer take different errors, so the caller can tell a missing
  // device from a garbled one. The four characters of "VER " are cut off, so "VER 1" gives version
  // "1".
  void Pregunta_Version(TEventoGPS*, DString& version, TPuertoCom* puerto, int*, TCancela, bool, DString&, DString&,
                        DString&, int) override {
    puerto->Escribe("ID?\r\n");
    std::string l;
    if (!Linea(*puerto, 300, l)) throw TErrorPrNoResponde();
    if (l.rfind("VER ", 0) != 0) Lanza_ErrorPr(true, "Garbled answer", "");
    version = l.substr(4).c_str();
  }
  // Fills the first track of the caller's vector, which must already hold one. The one-second
  // limit applies to each line, not to the whole transfer.
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool,
                     int) override {
    puerto->Escribe("TRK?\r\n");
    TVolGPS& t = tracks.Elem(tracks.Primer_Indice());
    for (;;) {
      // Looked at once per line, so a cancel during a silent wait is noticed only when that read
      // ends.
      if (cancela && *cancela) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
      std::string l;
      if (!Linea(*puerto, 1000, l)) Lanza_ErrorPr(false, "The device stopped sending", "");
      if (l.rfind("N ", 0) == 0 && evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, std::stoi(l.substr(2)), 0);
      if (l.rfind("P ", 0) == 0) {
        auto* p = new TPuntVol(&t);
        // The count before insertion sets the latitude: 40.000 for the first point, 40.001 for the
        // second. The text after "P " is ignored.
        p->Coord.Latitud = 40.0 + 0.001 * t.Num_Puntos();
        p->Coord.Longitud = -3.0;
        t.Puntos.Inserta(p);
        // Sent after the insertion, so the first point reports 1. The 3 is 2 | 1: redraw the
        // counters, and there are new points to draw.
        if (evento) evento->Notifica(MSG_ELEMENTO, 3, t.Num_Puntos());
      }
      if (l == "END") return;
    }
  }
  // An empty `ofrece` gives an empty list, and the download then starts without a track question.
  void Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) override {
    for (int n : ofrece) {
      auto* d = new TTracksDisp;
      d->Numero = n;
      lista.Inserta(d);
    }
  }
  int Baudios_Defecto(TPuertoCom*, int) override { return 9600; }
  void Lista_Baudios(std::vector<int>& b, int& defecto, DString&) override {
    b = {4800, 9600};
    defecto = 9600;
  }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  // Accepts whatever panel was read and refuses null, which is how the control panel test gets
  // both outcomes.
  bool Edita_Panel_Control(void* panel) override { return panel != nullptr; }
  bool Puede_Apagar(TPuertoCom*) override { return true; }
  bool Texto_Instrucciones(TPuertoCom*, int, DString& t) override {
    t = "Press the Send key on the device.";
    return true;
  }
  // Static because the program creates and clones its own protocol objects, which a test cannot
  // reach. SetUp empties it so one test's offer does not leak into the next.
  static inline std::vector<int> ofrece;

 private:
  // Copies the base only: a clone starts with a fresh lector_ and takes over nothing from the
  // original's reading.
  TProtocoloPrueba(const TProtocoloPrueba& o) : TProtocolo(o) {}
  bool Linea(TPuertoCom& puerto, int timeout_ms, std::string& l) { return lector_.Linea(puerto, timeout_ms, l); }
  kit::TLectorLineas lector_;
};

// Records the boxes asked and answers them.
class Cajas : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string& texto, const std::string& titulo, unsigned flags) override {
    textos.push_back(titulo + ": " + texto);
    // The mask keeps the icon bits and drops the button set, so the value compares directly with
    // MB_ICONERROR.
    iconos.push_back(flags & 0xF0);
    return plat::IDOK;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  std::vector<std::string> textos;
  std::vector<unsigned> iconos;
};

// The map viewer as the frame sees it.
class VisorFalso : public TVisorDescarga {
 public:
  // Reports every point as drawn, which is what the frame's Dibujados() then returns.
  void Dibuja_Puntos_Nuevos(TVolGPS& track, int& dibujados) override {
    ++llamadas_dibujo;
    dibujados = track.Num_Puntos();
  }
  void Anyade_Tracks_GPS(bool exito, VectorP<TVolGPS>& tracks) override {
    entregas.push_back(exito);
    // -1 marks a handover without tracks, as distinct from a track with 0 points.
    puntos = tracks.Num_Elems() ? tracks.Elem(tracks.Primer_Indice()).Num_Puntos() : -1;
    en_descarga = tracks.Num_Elems() && tracks.Elem(tracks.Primer_Indice()).En_Descarga;
  }
  void Pinta_Track_Descarga(TVolGPS&) override { ++pintados; }
  int llamadas_dibujo = 0, puntos = -1, pintados = 0;
  bool en_descarga = false;
  std::vector<bool> entregas;
};

// The main window's queue: what reaches it.
class Principal : public plat::Receiver {
 public:
  Principal() : h(plat::Register_Receiver(this)) {}
  ~Principal() override { plat::Unregister_Receiver(h); }
  // Keeps the number and wparam only; a payload goes away with the message.
  void Receive(plat::Message& m) override { recibidos.push_back({m.number, m.wparam}); }
  plat::Handle h;
  std::vector<std::pair<uint32_t, uint64_t>> recibidos;
};

// Waits while serving this thread's events. The transfer thread's notices and questions are
// handled here, so a plain sleep or join would leave both sides waiting. After 15 s it returns
// false, so a stuck transfer fails the test instead of hanging it.
bool Espera(const std::function<bool()>& listo, std::chrono::milliseconds max = 15s) {
  const auto limite = std::chrono::steady_clock::now() + max;
  while (!listo()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class EsperarGPS : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registered before Rellena, so that the list is filled with the test protocol already known.
    Registra_Protocolo(PROT_SUUNTO, [] { return new TProtocoloPrueba; });
    Lista_Protocolos().Rellena();
  }
  void SetUp() override {
    plat::Set_Main_Thread();
    puertos_com::Olvida_Memoria();
    std::filesystem::create_directories(dir_.Path() + "/sys/class/tty");
    std::filesystem::create_directories(dir_.Path() + "/dev");
    // Points the port search at an empty tree, so the serial devices of the machine running the
    // test play no part.
    puertos_com::Pon_Raices((dir_.Path() + "/sys").c_str(), (dir_.Path() + "/dev").c_str());
    cfg_ = std::make_unique<TConfig>(dir_.File("gps.ini").c_str());
    antes_ = config;
    // The global points into cfg_, so TearDown must put the old pointer back before the fixture's
    // members are destroyed.
    config = cfg_.get();
    TConfigPuerto p;
    // Ports count from 0: 2 is shown as COM3. It must match the number given to Entra_Como_COM
    // below.
    p.Puerto = 2;
    p.Nombre_Protocolo = "Prueba";
    config->Puertos.Pon_Puerto(0, p);
    cajas_ = std::make_shared<Cajas>();
    anterior_ = plat::Set_Dialog_Handler(cajas_);
    pty_.Entra_Como_COM(2);
    TProtocoloPrueba::ofrece.clear();
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(anterior_);
    // The parent widget given to the dialogs is a local of the test body and is already gone here,
    // so the installed dialogs must not stay.
    Instala_Dialogos_Dispositivos(nullptr);
    TFrame_Esperar_GPS::Pon_Ventana_Principal(0);
    config = antes_;
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
  }

  // Declared first and so destroyed last: the folder outlives the configuration whose file is in
  // it.
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
  std::shared_ptr<Cajas> cajas_;
  std::shared_ptr<plat::Dialog_Handler> anterior_;
  kit::TPty pty_;
};

// ---------------------------------------------------------------- the dispatcher and the dialog

TEST_F(EsperarGPS, IdentifyRunsBehindTheWaitDialogAndTheDialogEnds) {
  QWidget principal;
  Instala_Dialogos_Dispositivos(&principal);
  kit::TDispositivoSimulado gps(pty_);
  // The silence keeps the dialog open past the 150 ms at which the timer below looks at it.
  gps.Silencio(300).Espera("ID?\r\n").Envia("VER eTrex Legend 3.60\r\n");
  gps.Arranca();
  // What the dialog shows while the device thinks.
  std::string comanda, protocolo;
  bool apagar_visible = false;
  // Pregunta_Version_GPS does not return until the dialog ends, so only a timer run by the
  // dialog's own event loop can see it. The texts are copied out because the frame is gone
  // afterwards.
  QTimer::singleShot(150, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = w->findChild<TFrame_Esperar_GPS*>()) {
        comanda = f->StaticComanda->text().toStdString();
        protocolo = f->StaticProtocolo->text().toStdString();
        apagar_visible = f->CheckApagar->isVisibleTo(f);
      }
  });
  EXPECT_TRUE(Pregunta_Version_GPS());
  EXPECT_TRUE(gps.Termina());
  // A success without an end text closes the dialog without a box; the
  // command then shows what the device answered.
  ASSERT_EQ(cajas_->textos.size(), 1u);
  EXPECT_EQ(cajas_->textos[0], std::string(Idioma_DorodEDE.Texto(1)) + ": eTrex Legend 3.60");
  EXPECT_EQ(comanda, "GPS information");
  // The COM number names the device it stands for on this system, when there is one.
  const std::string dispositivo = puertos_com::Ruta(2).Texto();
  // The label is built from the protocol name, the port counted from 1, the device path if there
  // is one, and the protocol's default rate.
  EXPECT_EQ(protocolo, std::string(Formatea_Idioma(Idioma_Comunicaciones.Texto(25), "Prueba").Texto()) + " COM3" +
                           (dispositivo.empty() ? "" : " (" + dispositivo + ")") + " 9600");
  EXPECT_TRUE(apagar_visible);
}

TEST_F(EsperarGPS, AFailedConnectionShowsOneErrorBoxAndFails) {
  QWidget principal;
  Instala_Dialogos_Dispositivos(&principal);
  DString version;
  // No simulated device is started, so the question runs into its timeout. One box in the record
  // means the failure is reported once, not by both the dialog and the caller.
  EXPECT_FALSE(Protocolos().Pregunta_Version(&version, nullptr, nullptr, nullptr));  // nobody answers
  ASSERT_EQ(cajas_->textos.size(), 1u);
  EXPECT_EQ(cajas_->textos[0], std::string("GPS: ") + Idioma_Comunicaciones.Texto(1));
  EXPECT_EQ(cajas_->iconos[0], unsigned(plat::MB_ICONERROR));
}

TEST_F(EsperarGPS, GarminSendingQuestionRunsOnTheInterfaceThread) {
  QWidget principal;
  Instala_Dialogos_Dispositivos(&principal);
  TVolGPS track(nullptr);
  track.Fichero.Asigna("/vuelos/flight.plt");
  // -1 stands for "no answer yet"; 0 would not do, since that is the answer to a cancelled
  // question.
  std::atomic<int> r{-1};
  // The question is a modal dialog run from inside the event loop: confirm
  // its default choice from a timer.
  bool preseleccion = false, visto = false;
  QTimer timer;
  // Polls every 20 ms because the moment the other thread's question opens is unknown. The cast
  // gives null while no dialog, or a different one, is active.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* f = dynamic_cast<TForm_Preguntar_Enviar_Track_Garmin*>(QApplication::activeModalWidget());
    if (!f) return;
    visto = true;
    preseleccion = f->Opcion[1]->isChecked();
    f->accept();
  });
  timer.start(20);
  std::thread garmin([&] { r = Pregunta_Envio_Track_Garmin()(track, 0); });
  // The answer must be waited for before the join: joining first would stop the event loop that
  // has to show the question.
  ASSERT_TRUE(Espera([&] { return r.load() != -1; }));
  garmin.join();
  EXPECT_TRUE(visto);
  EXPECT_TRUE(preseleccion);
  // Answers count from 1: Opcion[1] gives 2.
  EXPECT_EQ(r.load(), 2);
}

TEST_F(EsperarGPS, ControlPanelIsSavedOnlyAfterAnAcceptedEdit) {
  std::vector<int> comandas;
  // Only its address matters, as a non-null panel.
  static int panel;
  Pon_Dialogo_Espera([&](int, void* argumento, int comanda, TEventoGPS*) {
    comandas.push_back(comanda);
    // Plays the read step by handing back a panel through the argument; the second handler below
    // leaves the argument alone, so the editor gets null.
    if (comanda == COM_LEE_PANEL) *static_cast<void**>(argumento) = &panel;
    return 1;
  });
  EXPECT_TRUE(Protocolos().Edita_Panel_Control());
  EXPECT_EQ(comandas, (std::vector<int>{COM_LEE_PANEL, COM_GUARDA_PANEL}));
  // Nothing read: the editor refuses and nothing is saved.
  comandas.clear();
  Pon_Dialogo_Espera([&](int, void*, int comanda, TEventoGPS*) {
    comandas.push_back(comanda);
    return 1;
  });
  EXPECT_FALSE(Protocolos().Edita_Panel_Control());
  EXPECT_EQ(comandas, std::vector<int>{COM_LEE_PANEL});
}

// ---------------------------------------------------------------- the docked frame

TEST_F(EsperarGPS, FrameDownloadsDrawsAndHandsTheTrackOver) {
  Principal ventana;
  TFrame_Esperar_GPS::Pon_Ventana_Principal(ventana.h);
  kit::TDispositivoSimulado gps(pty_);
  // Announces 4 points and sends 4, so position, total and bar must all end at 4.
  std::string puntos = "N 4\r\n";
  for (int i = 0; i < 4; ++i) puntos += "P " + std::to_string(i) + "\r\n";
  gps.Espera("ID?\r\n").Envia("VER 1\r\n").Espera("TRK?\r\n").Envia(puntos + "END\r\n");
  gps.Arranca();
  VisorFalso visor;
  auto frame = std::make_unique<TFrame_Esperar_GPS>();
  // The closing message carries this number in its wparam, so the main window knows which frame to
  // remove.
  frame->setProperty("id_frame", 77);  // as the frame manager names it
  frame->Inicia(&visor, 0);
  TThreadComm* primero = frame->Hilo();
  frame->Inicia(&visor, 0);  // a second download while this one runs does nothing
  EXPECT_EQ(frame->Hilo(), primero);
  EXPECT_TRUE(frame->SpeedButtonHelp->isVisibleTo(frame.get()));
  EXPECT_EQ(frame->LabelHelp->text().toStdString(), "Press the Send key on the device.");
  EXPECT_TRUE(frame->PanelHelp->isVisibleTo(frame.get()));  // Mostrar_Aviso_Comm is on by default
  EXPECT_FALSE(frame->BotSats->isVisibleTo(frame.get()));
  // The closing message is waited for because the handover to the viewer must be complete by then;
  // the checks below read the result without further waiting.
  ASSERT_TRUE(Espera([&] { return !ventana.recibidos.empty(); }));
  EXPECT_TRUE(gps.Termina());
  EXPECT_EQ(ventana.recibidos[0], std::make_pair(MSG_CIERRA_FRAME, uint64_t(77)));
  EXPECT_EQ(visor.entregas, std::vector<bool>{true});
  EXPECT_EQ(visor.puntos, 4);
  EXPECT_TRUE(visor.en_descarga);
  // How many draw calls it takes depends on timing; only the final count of 4 is exact.
  EXPECT_GE(visor.llamadas_dibujo, 1);
  EXPECT_EQ(frame->Dibujados(), 4);
  EXPECT_EQ(frame->StaticVersion->text().toStdString(), "1");
  EXPECT_EQ(frame->StaticPaquetes->text().toStdString(), Formatea_Idioma(Idioma_Comunicaciones.Texto(6), 4, 4).Texto());
  EXPECT_EQ(frame->ProgressBarComm->value(), 4);
  // Repainting goes through the viewer even after the transfer has ended.
  frame->Pinta_Tracks();
  EXPECT_EQ(visor.pintados, 1);
  EXPECT_TRUE(frame->Puede_Cerrar());
  EXPECT_TRUE(cajas_->textos.empty());
}

TEST_F(EsperarGPS, ClosingOrCancellingDuringTheTrackChoiceEndsWithTheCancelText) {
  // Two tracks on offer make the frame ask which one. The device script stops after the version
  // because the cancel comes before any "TRK?".
  TProtocoloPrueba::ofrece = {3, 4};
  kit::TDispositivoSimulado gps(pty_);
  gps.Espera("ID?\r\n").Envia("VER 1\r\n");
  gps.Arranca();
  VisorFalso visor;
  TFrame_Esperar_GPS frame;
  int finales = 0, resultado = 0;
  frame.Al_Terminar = [&](int r) {
    ++finales;
    resultado = r;
  };
  bool pudo_cerrar = true;
  // The hook is static and the new one refers to locals of this test, so the old one must go back
  // before they disappear.
  auto anterior = TFrame_Esperar_GPS::Pregunta_Track;
  TFrame_Esperar_GPS::Pregunta_Track = [&](TEleccionTrack& e, QWidget*) {
    EXPECT_EQ(e.Lista.Num_Elems(), 2);
    // Runs while the transfer is waiting for the answer, so Puede_Cerrar must say no and turn the
    // attempt into a cancel; the result is then 2, as for Cancel.
    pudo_cerrar = frame.Puede_Cerrar();  // the main window closes the frame: it cancels instead
  };
  frame.Inicia(&visor, 0);
  ASSERT_TRUE(Espera([&] { return finales > 0; }));
  TFrame_Esperar_GPS::Pregunta_Track = anterior;
  gps.Termina();
  EXPECT_FALSE(pudo_cerrar);
  EXPECT_EQ(resultado, 2);
  ASSERT_EQ(cajas_->textos.size(), 1u);
  EXPECT_EQ(cajas_->textos[0], std::string("GPS: ") + Idioma_Comunicaciones.Texto(8));
  EXPECT_EQ(visor.entregas, std::vector<bool>{false});  // the viewer drops what came
  EXPECT_FALSE(frame.BotonCancelar->isEnabled());
}

// Notices delivered by hand, on a clock the test sets.
void Entrega(TFrame_Esperar_GPS& f, uint32_t numero, int w, int l) {
  plat::Message m;
  m.number = numero;
  // Widened through int64_t so that a negative value keeps its sign.
  m.wparam = uint64_t(int64_t(w));
  m.lparam = l;
  // Calls the frame directly, past the queue, so each notice has taken full effect before the
  // test's next line.
  f.Receive(m);
}

TEST(FrameEsperarGPS, TimeLeftOnlyGoesDown) {
  TFrame_Esperar_GPS f;
  int64_t ahora = 1000;
  f.Reloj = [&] { return ahora; };
  const auto falta = [&] { return f.StaticTiempoFalta->text().toStdString(); };
  Entrega(f, MSG_TOTAL_ELEMENTOS, 333, 0);
  // Milliseconds: the clock now stands 9 s after the total was announced.
  ahora += 9000;
  Entrega(f, MSG_ELEMENTO, 2, 25);  // 25 points are too few
  EXPECT_EQ(falta(), "");
  Entrega(f, MSG_ELEMENTO, 2, 50);  // 50 in 9 + 1 s: 5 a second, 283 / 5 = 56.6
  // The 56.6 seconds are cut to 56, not rounded.
  EXPECT_EQ(falta(), Formatea_Idioma(Idioma_Comunicaciones.Texto(7), 0, 56).Texto());
  ahora += 11000;
  Entrega(f, MSG_ELEMENTO, 2, 60);  // 60 in 21 s: 95 s left, larger: not shown
  EXPECT_EQ(falta(), Formatea_Idioma(Idioma_Comunicaciones.Texto(7), 0, 56).Texto());
  Entrega(f, MSG_ELEMENTO, 1, 300);  // flags 1 alone: the position moves, nothing is redrawn
  EXPECT_EQ(f.Posicion(), 300);
  EXPECT_EQ(f.ProgressBarComm->value(), 60);
  // A position of -1 means "one more": 300 becomes 301.
  Entrega(f, MSG_ELEMENTO, 2, -1);
  EXPECT_EQ(f.Posicion(), 301);
  EXPECT_EQ(f.StaticPaquetes->text().toStdString(), Formatea_Idioma(Idioma_Comunicaciones.Texto(6), 301, 333).Texto());
  Entrega(f, MSG_ELEMENTO, 2, 400);  // past the total: the total follows
  EXPECT_EQ(f.Total(), 400);

  // Within the first second after the start nothing is estimated.
  Entrega(f, MSG_TOTAL_ELEMENTOS, 1000, 0);
  ahora += 900;
  Entrega(f, MSG_ELEMENTO, 2, 500);
  EXPECT_EQ(falta(), "");
  // Without a total: the plain count.
  Entrega(f, MSG_TOTAL_ELEMENTOS, 0, 0);
  Entrega(f, MSG_ELEMENTO, 2, 7);
  EXPECT_EQ(f.StaticPaquetes->text().toStdString(), Formatea_Idioma(Idioma_Comunicaciones.Texto(70), 7).Texto());
}

TEST(FrameEsperarGPS, HundredThousandStepsQueueOneNoticeAndShowTheLast) {
  plat::Set_Main_Thread();
  TFrame_Esperar_GPS f;
  Entrega(f, MSG_TOTAL_ELEMENTOS, 100000, 0);
  TEventoGPSFrame evento(f.Handle());
  std::atomic<bool> fin{false};
  std::thread productor([&] {
    // Sent from another thread faster than the loop below may take them; a notice still waiting is
    // to be replaced, not joined by another.
    for (int i = 1; i <= 100000; ++i) evento.Notifica_Sin_Repetir(MSG_ELEMENTO, 2, i);
    // Set after the last notice, so the loop below cannot stop while there is still one to come.
    fin = true;
  });
  int entregas = 0;
  while (!fin || plat::Messages_Waiting()) entregas += plat::Pump_Messages();
  productor.join();
  // Takes whatever arrived between the loop's last look and the end of the thread.
  entregas += plat::Pump_Messages();
  // Fewer deliveries than notices proves that some were merged; the exact number depends on
  // timing. The next checks show that merging keeps the last value, not the first.
  EXPECT_LT(entregas, 100000);
  EXPECT_EQ(f.Posicion(), 100000);
  EXPECT_EQ(f.ProgressBarComm->value(), 100000);
}

TEST(FrameEsperarGPS, NewPointsTellTheMainSinkAndFlagsZeroOnlyCount) {
  TFrame_Esperar_GPS f;
  std::vector<std::array<int, 3>> avisos;
  TEventoDatos principal([&](int m, int w, int l) { avisos.push_back({m, w, l}); });
  f.Sumidero_Principal = &principal;
  // A clock that stands still keeps the time estimate out of this test.
  f.Reloj = [] { return int64_t(0); };
  Entrega(f, MSG_TOTAL_ELEMENTOS, 100, 0);
  Entrega(f, MSG_ELEMENTO, 2 | 1, 5);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0], (std::array<int, 3>{0x1454, 0, 0}));  // event 5204, the port
  // The sink is told only when both flags are present: neither 2 alone nor 1 alone adds a second
  // entry.
  Entrega(f, MSG_ELEMENTO, 2, 6);
  Entrega(f, MSG_ELEMENTO, 1, 7);
  EXPECT_EQ(avisos.size(), 1u);
  const QString antes = f.StaticPaquetes->text();
  Entrega(f, MSG_ELEMENTO, 0, 8);
  EXPECT_EQ(f.Posicion(), 8);
  EXPECT_EQ(f.StaticPaquetes->text(), antes);
  // The bar stays at 6, the last notice with flag 2; 7 and 8 moved only the position.
  EXPECT_EQ(f.ProgressBarComm->value(), 6);
}

TEST_F(EsperarGPS, SessionEndCancelsAndLeavesItsLogLines) {
  TRegistra registro("prueba_sesion.log");
  // The global log is exchanged for one of the test's own, and the old pointer kept to put back.
  // The inner block destroys the dialog while this log is still in place.
  TRegistra* previo = Registro_Global.exchange(&registro);
  {
    TForm_Esperar_GPS f(nullptr, 0, nullptr, COM_VERSION, nullptr);
    // 1 agrees to the end of the session.
    EXPECT_EQ(f.Consulta_Fin_Sesion(), 1);
    EXPECT_EQ(f.result(), 2);  // ended as Cancel: no thread was running
    EXPECT_EQ(f.Fin_Sesion(), 0);
  }
  Registro_Global.store(previo);
  const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
  EXPECT_NE(log.find("WM_QUERYENDSESSION in TForm_Esperar_GPS"), std::string::npos) << log;
  EXPECT_NE(log.find("WM_ENDSESSION in TForm_Esperar_GPS"), std::string::npos) << log;
}

TEST(FrameEsperarGPS, ScreenshotOfADownloadInProgress) {
  TFrame_Esperar_GPS f;
  f.StaticProtocolo->setText("Garmin on COM1");
  f.StaticVersion->setText("eTrex Legend 3.60");
  f.StaticComanda->setText("Download tracks from GPS");
  // 50 of 100 puts the edge of the bar in the middle, which the pixel checks below depend on.
  Entrega(f, MSG_TOTAL_ELEMENTOS, 100, 0);
  Entrega(f, MSG_ELEMENTO, 2, 50);
  f.show();
  const QImage img = f.grab().toImage();
  // The checks below use fixed coordinates, so a different size must stop the test here.
  ASSERT_EQ(img.size(), QSize(728, 118));
  test::Temp_Dir dir;
  ASSERT_TRUE(img.save(QString::fromStdString(dir.File("frame.png"))));
  // The bold version line has dark ink; the bar is filled on its left half
  // and not on its right.
  int tinta = 0;
  // Counts the dark pixels in the strip where the version label lies; more than 40 means that text
  // was really drawn.
  for (int x = 8; x < 200; ++x)
    for (int y = 24; y < 37; ++y) tinta += qGray(img.pixel(x, y)) < 100;
  EXPECT_GT(tinta, 40);
  // One point 80 pixels and one 250 pixels into the bar. They are compared with each other, not
  // with a set colour, so the check does not depend on the style's palette.
  const QRgb lleno = img.pixel(332 + 80, 8), vacio = img.pixel(332 + 250, 8);
  EXPECT_NE(lleno, vacio);
  // With the variable set, a copy of the image stays at that path; the one in the temporary folder
  // does not last.
  if (const char* guarda = std::getenv("SENDERIX_SCREENSHOT")) img.save(guarda);
}

// ---------------------------------------------------------------- the choice dialogs

TEST(SeleccionTrack, DownloadAllShowsOnlyForSeveralTracksTheDeviceSendsAtOnce) {
  struct Caso {
    int tracks;
    bool todos, visible;
  };
  // The button needs both conditions: one track with the flag hides it, three without the flag
  // hide it, three with it show it.
  for (const Caso c : {Caso{1, true, false}, Caso{3, false, false}, Caso{3, true, true}}) {
    SCOPED_TRACE(c.tracks);
    TVectorTracksDisp lista;
    for (int i = 0; i < c.tracks; ++i) {
      auto* d = new TTracksDisp;
      // Numbers start at 40 so that they cannot be confused with row indexes.
      d->Numero = 40 + i;
      d->Descripcion = ("2026-06-1" + std::to_string(i)).c_str();
      lista.Inserta(d);
    }
    lista.Descarga_Todos = c.todos;
    // -33 is none of the answers in use (-1 all, -2 cancelled, otherwise a track number), so an
    // answer never written would show.
    std::atomic<int> respuesta{-33};
    TForm_Select_Track_Descargar f;
    bool visible = false;
    int filas = 0;
    // Fires once Ejecuta runs its event loop. It must end the dialog itself, or Ejecuta would not
    // return.
    QTimer::singleShot(0, [&] {
      visible = f.BotDescargarTodos->isVisible();
      filas = f.ListBoxTracks->count();
      f.BotCancelClick();
    });
    EXPECT_EQ(f.Ejecuta(&respuesta, &lista), int(QDialog::Rejected));
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(filas, c.tracks);
    EXPECT_EQ(respuesta.load(), -2);
  }
}

TEST(SeleccionTrack, DoubleClickAnswersTheTracksNumberAndAllAnswersMinusOne) {
  TVectorTracksDisp lista;
  // Out of order on purpose: row 1 must answer 42, the track's number, and not 1 or a sorted
  // position.
  for (int n : {17, 42, 5}) {
    auto* d = new TTracksDisp;
    d->Numero = n;
    lista.Inserta(d);
  }
  lista.Descarga_Todos = true;
  {
    std::atomic<int> respuesta{-33};
    TForm_Select_Track_Descargar f;
    QTimer::singleShot(0, [&] {
      f.BotDescargarClick();  // nothing selected: nothing happens
      EXPECT_EQ(respuesta.load(), -33);
      emit f.ListBoxTracks->itemDoubleClicked(f.ListBoxTracks->item(1));
      f.ListBoxTracks->setCurrentRow(1);
      f.BotDescargarClick();
    });
    EXPECT_EQ(f.Ejecuta(&respuesta, &lista), int(QDialog::Accepted));
    EXPECT_EQ(respuesta.load(), 42);
  }
  {
    std::atomic<int> respuesta{-33};
    TForm_Select_Track_Descargar f;
    // A new form and a reset answer, so the -1 cannot be left over from the double click.
    QTimer::singleShot(0, [&] { f.BotDescargarTodos->click(); });
    EXPECT_EQ(f.Ejecuta(&respuesta, &lista), int(QDialog::Accepted));
    EXPECT_EQ(respuesta.load(), -1);
  }
}

TEST(PreguntaGarmin, ChoicesNamesAndCancel) {
  struct Caso {
    const char* nombre;
    int opciones, elige;  // elige -1: keep the preselection; -2: cancel
    int esperado;
    std::string nombre_esperado;
    bool tercera_visible;
  };
  const Caso casos[] = {
      {"saved track preselected", 0, -1, 2, "flight", false},
      {"course preselected", 4, -1, 3, "flight", true},
      {"active log", 0, 0, 1, "ACTIVE LOG", false},
      {"cancelled", 4, -2, 0, "", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Static, so that the hook below can use them without capturing anything.
    static int elige;
    static bool tercera;
    elige = c.elige;
    TVolGPS track(nullptr);
    track.Fichero.Asigna("/vuelos/flight.plt");
    TForm_Preguntar_Enviar_Track_Garmin f;
    // Takes the place of the modal run: it sets the choice and returns the dialog's result at
    // once, so no timer is needed.
    f.Muestra = [](QDialog& d) {
      auto& g = static_cast<TForm_Preguntar_Enviar_Track_Garmin&>(d);
      tercera = !g.Opcion[2]->isHidden();
      if (elige == -2) return int(QDialog::Rejected);
      if (elige >= 0) g.Opcion[elige]->setChecked(true);
      return int(QDialog::Accepted);
    };
    DString nombre;
    // With 4 the third choice appears and is preselected, giving 3; with 0 it stays hidden and the
    // second gives 2. The name is the file's without folder and extension, "ACTIVE LOG" for the
    // first choice, and empty after a cancel.
    EXPECT_EQ(f.Pregunta(track, nombre, c.opciones), c.esperado);
    EXPECT_EQ(std::string(nombre.Texto()), c.nombre_esperado);
    EXPECT_EQ(tercera, c.tercera_visible);
  }
}

// ---------------------------------------------------------------- the satellite window

class SatelitesFalsos : public TDibujoSatelites {
 public:
  void Actualiza(const char* texto, bool fix, bool enlace) override {
    this->texto = texto;
    this->fix = fix;
    this->enlace = enlace;
  }
  void Pinta(IDC&, const TRectIG& r) override { rect = r; }
  std::string texto;
  bool fix = false, enlace = false;
  TRectIG rect;
};

TEST(VistaSatelites, TheDialogFeedsTheOpenWindowOrShowsSats) {
  // Set before the window exists, so that the window gets its drawing object from here; the
  // static_cast below relies on it.
  Pon_Fabrica_Dibujo_Satelites([] { return std::make_unique<SatelitesFalsos>(); });
  QWidget principal;
  TFrame_Esperar_GPS frame(nullptr, true);
  plat::Message m;
  m.number = MSG_SATELITES;
  m.wparam = 2;
  // Not open: the "Sats" button shows instead.
  frame.Receive(m);
  EXPECT_FALSE(frame.BotSats->isHidden());
  // Open: the text and flags reach the sky image.
  TForm_Vista_Satelites::Muestra = [](QDialog& d) { d.show(); };
  frame.BotSatsClick();
  TForm_Vista_Satelites* v = TForm_Vista_Satelites::Existente();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->windowTitle().toStdString(), Idioma_MovingMap.Texto(46));
  EXPECT_EQ(TForm_Vista_Satelites::Instancia(), v);  // one window for the run
  const std::string gsv = "$GPGSV,1,1,01,07,45,120,38*4A\r\n$GPGSA,A,1,07,,,,,,,,,,,,9.9,9.9,9.9*30\r\n";
  frame.Receive(*[&] {
    // Static because the address is used after the lambda has returned.
    static plat::Message s;
    s.number = MSG_SATELITES;
    // 3 sets both flags, which must arrive as fix and enlace.
    s.wparam = 3;
    s.payload = std::make_unique<plat::Value_Payload<std::string>>(gsv);
    return &s;
  }());
  auto* dibujo = static_cast<SatelitesFalsos*>(v->Dibujo());
  EXPECT_EQ(dibujo->texto, gsv);
  EXPECT_TRUE(dibujo->fix);
  EXPECT_TRUE(dibujo->enlace);
  // A new size repaints into the new rectangle.
  v->resize(500, 300);
  // Grabbing paints at once, so the new rectangle is known without running the event loop.
  v->PaintBoxSats->grab();
  EXPECT_EQ(dibujo->rect.right, v->PaintBoxSats->width());
  EXPECT_EQ(dibujo->rect.bottom, v->PaintBoxSats->height());
  v->hide();
  TForm_Vista_Satelites::Muestra = nullptr;
  // The window would otherwise last for the whole run, so it is deleted by hand, and the hook and
  // the factory are cleared for later tests.
  delete v;
  Pon_Fabrica_Dibujo_Satelites(nullptr);
}

}  // namespace
