// Sending a track to the Trailhub: the checks of the pilot's data, the IGC
// upload to pyftpdlib on 127.0.0.1 under a random four-digit prefix, the web
// call that files it on the loopback server, a refused login, and closing
// the window while a throttled upload still runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "Angulos.h"
#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Registro_formatos.h"
#include "Servidor_ftp.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_form_conectar_trailhub.h"
#include "Unit_form_enviar_trailhub.h"
#include "Vol_gps.h"

namespace {

// Polls on the event loop (which runs inside the modal window) until the
// condition holds, then acts once.
void Cuando_Envio(QObject* duenyo, std::function<bool()> condicion, std::function<void()> accion) {
  // The timer belongs to duenyo, so one whose condition is not met goes away with its owner.
  auto* t = new QTimer(duenyo);
  t->setInterval(10);
  // The functions are captured by value, because this call returns long before the timer fires.
  QObject::connect(t, &QTimer::timeout, [t, condicion, accion] {
    if (!condicion()) return;
    // Stopped before the action, which may run an event loop of its own; a live timer would then
    // start the action a second time.
    t->stop();
    // Deletion is put off because this code still runs inside the timer's own signal.
    t->deleteLater();
    accion();
  });
  t->start();
}

TEST(Trailhub_Envio, RemoteNamesWebCallAndAddresses) {
  // The number is padded to four digits and the folder is dropped, with either kind of slash.
  EXPECT_STREQ(Nombre_Remoto_Trailhub(42, "/tmp/x/TEMP7.IGC").Texto(), "0042TEMP7.IGC");
  EXPECT_STREQ(Nombre_Remoto_Trailhub(0, "TEMP1.IGC").Texto(), "0000TEMP1.IGC");
  EXPECT_STREQ(Nombre_Remoto_Trailhub(9998, "a\\b\\T.IGC").Texto(), "9998T.IGC");
  EXPECT_STREQ(Url_Inserta_Trailhub("http://h:81", "0042T.IGC", "ana@x.org").Texto(),
               "http://h:81/insertrailhub.php?file=0042T.IGCemail2=ana@x.org");
  EXPECT_STREQ(Url_Inserta_Trailhub("http://h", "0042T.IGC", "").Texto(), "http://h/insertrailhub.php?file=0042T.IGC");
  const struct {
    const char* email;
    bool vale;
  } casos[] = {{"a@b.c", false}, {"a@b.co", true}, {"abcdefg", false}, {"", false}, {"@@@@@@", true}};
  for (const auto& c : casos) EXPECT_EQ(Email_Trailhub_Valido(c.email), c.vale) << c.email;
}

// Sets up a track, a configuration of its own and a loopback web server; a test that uploads also
// starts the FTP server with Arranca_Ftp. The window is modal, so what a test does in it is passed
// to Ejecuta as a function and runs from a timer while Ejecuta waits.
class Enviar_Trailhub : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's configuration is a global pointer. The former one is put back in TearDown,
    // before cfg_ is destroyed with the fixture.
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    test::Carga_Idioma();
    // The IGC writer, as the program registers it at start-up.
    Registra_Formatos_GPS();
    std::filesystem::create_directory(dir.File("tmp"));
    config->Temporal.Set_Valor(dir.File("tmp").c_str());
    Libera_Form_Esperar_URL();
    // The address has a path, yet the tests expect the call at /insertrailhub.php, so just its
    // server part is used.
    config->Graba_Valor("Logbook", "Track_Server_Url", (web.Base() + "/trailhub/").c_str());
    web.Ruta("/insertrailhub.php", std::string("OK"));
    track.Fichero.Asigna(dir.File("mine.trk").c_str());
    track.Nombre_Piloto = "Ana Pilot";
    track.Email = "ana@example.org";
    track.Despegue = "Organya";
    for (int i = 0; i < 50; ++i) {
      auto& p = track.Puntos.Nuevo_Elem();
      p.Coord = TPuntoCoord(1.3 + i * 0.001, 42.2, 1000 + i);
      // One point per second from 10:00:00 to 10:00:49.
      p.Hora = TTempsUTC::TTempsUTC_Fecha(2024, 6, 1, 10, i / 60, i % 60);
    }
    track.Recalculate(false);
  }
  void TearDown() override {
    Para_Ftp();
    Libera_Form_Esperar_URL();
    config = anterior_;
  }

  void Arranca_Ftp(bool lento) {
    // GTEST_SKIP leaves this function but not the test that called it, so the callers ask
    // IsSkipped and return themselves.
    if (!ftp.Arranca(dir.Path(), "pilot", "secret", lento)) GTEST_SKIP() << "python3-pyftpdlib missing";
    raiz_ = ftp.Raiz();
    // Written after the start, when the server's address is known.
    config->Graba_Valor("Internet", "Trailhub_FTP_Server", ftp.Direccion().c_str());
    config->Graba_Valor("Internet", "Trailhub_FTP_User", "pilot");
    config->Graba_Valor("Internet", "Trailhub_FTP_Password", "secret");
  }
  void Para_Ftp() { ftp.Para(); }
  std::vector<std::string> Subidos() { return ftp.Ficheros(); }
  // Runs the window on the track; `accion` acts once it shows.
  void Ejecuta(TForm_Enviar_Trailhub& f, std::function<void()> accion) {
    // The timer is armed first because f.Ejecuta does not return until the window closes; the
    // action then runs inside its event loop.
    Cuando_Envio(&temporizadores, [&f] { return f.isVisible(); }, accion);
    f.Ejecuta(&track);
  }
  // Sends; a send that does not start fails the test and closes the window.
  void Envia(TForm_Enviar_Trailhub& f) {
    f.BotSendClick();
    // A task that exists means the upload is under way. Its end is handled later by the window's
    // event loop.
    if (f.Tarea) return;
    ADD_FAILURE() << "not sent: " << (cajas.guion->Cajas.empty() ? "" : cajas.guion->Cajas.back().Texto);
    // Without this the modal window would stay open and the test would hang.
    f.done(QDialog::Rejected);
  }
  void Rellena(TForm_Enviar_Trailhub& f, const char* clase) {
    f.ComboBoxClase->setEditText(QString::fromUtf8(clase));
    f.EditCompetitionID->setText("CUP-1");
  }

  // Owns the polling timers, so none of them outlives the fixture.
  QObject temporizadores;
  test::Servidor_HTTP web;
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  test::Guion_Instalado cajas;
  TVolGPS track{nullptr};
  test::Servidor_FTP ftp;
  std::string raiz_;
};

TEST_F(Enviar_Trailhub, RefusesMissingDataAndAcceptsATypedClass) {
  Arranca_Ftp(false);
  if (IsSkipped()) return;
  TForm_Enviar_Trailhub f;
  EXPECT_EQ(f.ComboBoxClase->count(), 9);
  EXPECT_EQ(f.ComboBoxClase->itemText(3), "4x4");
  EXPECT_EQ(f.ComboBoxClase->itemText(8), "Sailboat");
  // Each row spoils one field and keeps the rest valid, so a refusal can come from that field
  // alone: no pilot, an address too short, one without an at sign, no class, no take-off.
  const struct {
    const char* piloto;
    const char* email;
    const char* clase;
    const char* despegue;
  } malos[] = {
      {"", "ana@example.org", "Paragliding", "Organya"}, {"Ana", "a@b.c", "Paragliding", "Organya"},
      {"Ana", "anaexample.org", "Paragliding", "Organya"}, {"Ana", "ana@example.org", "", "Organya"},
      {"Ana", "ana@example.org", "Paragliding", ""},
  };
  Ejecuta(f, [&] {
    EXPECT_STREQ(f.EditNombre->text().toUtf8().constData(), "Ana Pilot");
    EXPECT_STREQ(f.EditEMail->text().toUtf8().constData(), "ana@example.org");
    EXPECT_STREQ(f.EditNomDespegue->text().toUtf8().constData(), "Organya");
    EXPECT_STREQ(f.EditCompetitionID->text().toUtf8().constData(), "Trailhub");
    for (const auto& c : malos) {
      SCOPED_TRACE(std::string(c.piloto) + "|" + c.email + "|" + c.clase + "|" + c.despegue);
      // Emptied for each row, so that the count of one message belongs to this row.
      cajas.guion->Cajas.clear();
      f.EditNombre->setText(c.piloto);
      f.EditEMail->setText(c.email);
      f.ComboBoxClase->setEditText(c.clase);
      f.EditNomDespegue->setText(c.despegue);
      f.BotSendClick();
      ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
      EXPECT_EQ(cajas.guion->Cajas[0].Texto, Idioma_TrailHub.Texto(2));
      EXPECT_EQ(cajas.guion->Cajas[0].Flags, unsigned(plat::MB_OK | plat::MB_ICONERROR));
      EXPECT_TRUE(f.BotSend->isEnabled());
      EXPECT_TRUE(f.EditNombre->isEnabled());
      EXPECT_EQ(f.Tarea, nullptr);
      // A refused form must not write its fields into the track.
      EXPECT_STREQ(track.Nombre_Piloto.Texto(), "Ana Pilot");
    }
    // A class of nobody's list, a 6-character address: sent.
    cajas.guion->Cajas.clear();
    f.EditNombre->setText("Ana");
    f.EditEMail->setText("a@b.co");
    f.EditNomDespegue->setText("Organya");
    f.ComboBoxClase->setEditText("Kite");
    Envia(f);
  });
  EXPECT_TRUE(cajas.guion->Cajas.empty()) << cajas.guion->Cajas[0].Texto;
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // The typed class is stored in the track although it is not among the nine offered.
  EXPECT_STREQ(track.Clase_Competicion.Texto(), "Kite");
  ASSERT_EQ(Subidos().size(), 1u);
  EXPECT_EQ(web.Ultima_Ruta(), "/insertrailhub.php?file=" + Subidos()[0] + "email2=a@b.co");
}

TEST_F(Enviar_Trailhub, UploadsTheIgcAndFilesItWithTheWebCall) {
  Arranca_Ftp(false);
  if (IsSkipped()) return;
  // The generator is seeded and drawn once here to learn which number the window will get.
  Inicia_Aleatorio(1234);
  const int numero = Aleatorio(9999);
  char prefijo[8];
  std::snprintf(prefijo, sizeof prefijo, "%04d", numero);
  TForm_Enviar_Trailhub f;
  Ejecuta(f, [&] {
    Rellena(f, "Paragliding");
    // Seeded again right before sending, so that the window draws the same number whatever was
    // drawn since.
    Inicia_Aleatorio(1234);
    Envia(f);
    // Sending: the fields are locked.
    EXPECT_FALSE(f.BotSend->isEnabled());
    EXPECT_FALSE(f.EditEMail->isEnabled());
    EXPECT_FALSE(f.ComboBoxClase->isEnabled());
  });
  // The window closes by itself after the web call, and Ejecuta returns.
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(cajas.guion->Cajas.empty()) << cajas.guion->Cajas[0].Texto;
  EXPECT_EQ(f.Tarea, nullptr);
  const std::string remoto = f.Fichero_Remoto.Texto();
  EXPECT_TRUE(std::regex_match(remoto, std::regex("[0-9]{4}TEMP[0-9]+\\.IGC"))) << remoto;
  EXPECT_EQ(remoto.substr(0, 4), prefijo);
  EXPECT_EQ(Subidos(), std::vector<std::string>{remoto});
  const std::string igc = test::Read_File(raiz_ + "/" + remoto);
  // The file on the server must equal the local IGC byte for byte.
  EXPECT_EQ(igc, test::Read_File(f.Fichero_IGC.Texto()));
  // An IGC file starts with its A record.
  EXPECT_EQ(igc.substr(0, 1), "A");
  EXPECT_NE(igc.find("Ana Pilot"), std::string::npos);
  EXPECT_NE(igc.find("Paragliding"), std::string::npos);
  ASSERT_EQ(web.Peticiones(), 1);
  EXPECT_EQ(web.Ultima_Ruta(), "/insertrailhub.php?file=" + remoto + "email2=ana@example.org");
  // The header keeps what was written; the track keeps its own file.
  EXPECT_STREQ(track.Nombre_Piloto.Texto(), "Ana Pilot");
  EXPECT_STREQ(track.Clase_Competicion.Texto(), "Paragliding");
  EXPECT_STREQ(track.Id_Competicion.Texto(), "CUP-1");
  EXPECT_STREQ(track.Despegue.Texto(), "Organya");
  // The upload uses a temporary IGC, and the track must not take over that file's name.
  EXPECT_STREQ(track.Fichero.Texto(), dir.File("mine.trk").c_str());
}

TEST_F(Enviar_Trailhub, ARefusedLoginShowsItsTextAndCloses) {
  Arranca_Ftp(false);
  if (IsSkipped()) return;
  // Set after Arranca_Ftp, which writes the right one.
  config->Graba_Valor("Internet", "Trailhub_FTP_Password", "wrong");
  TForm_Enviar_Trailhub f;
  Ejecuta(f, [&] {
    Rellena(f, "Trekking");
    Envia(f);
  });
  EXPECT_FALSE(f.isVisible());
  ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
  EXPECT_EQ(cajas.guion->Cajas[0].Texto, f.Error.Texto());
  EXPECT_FALSE(cajas.guion->Cajas[0].Texto.empty());
  EXPECT_EQ(cajas.guion->Cajas[0].Flags, unsigned(plat::MB_OK | plat::MB_ICONERROR));
  EXPECT_TRUE(Subidos().empty());
  // The web call follows a successful upload; after a failed one nothing is filed.
  EXPECT_EQ(web.Peticiones(), 0);
  // The class and the competition were written into the track before the upload, so they stay when
  // it fails.
  EXPECT_STREQ(track.Clase_Competicion.Texto(), "Trekking");
  EXPECT_STREQ(track.Id_Competicion.Texto(), "CUP-1");
}

// The FTP server is not started here, so the setting is empty and the test runs without pyftpdlib
// too.
TEST_F(Enviar_Trailhub, NoFtpServerSetSendsNothing) {
  TForm_Enviar_Trailhub f;
  Ejecuta(f, [&] {
    Rellena(f, "Horse");
    // The button's handler is called directly, because Envia would count a send that does not
    // start as a failure.
    f.BotSendClick();
    EXPECT_EQ(f.Tarea, nullptr);
    EXPECT_TRUE(f.BotSend->isEnabled());
    // The window stays open after the message, so it has to be cancelled for Ejecuta to return.
    f.BotCancelClick();
  });
  EXPECT_EQ(f.result(), QDialog::Rejected);
  ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
  EXPECT_EQ(cajas.guion->Cajas[0].Texto,
            "The Trailhub FTP server is not set: [Internet] Trailhub_FTP_Server in gps.ini, in the program folder, "
            "names no server.");
}

TEST_F(Enviar_Trailhub, ClosingDuringASlowUploadOnlyCancels) {
  Arranca_Ftp(true);
  if (IsSkipped()) return;
  // Enough points for several seconds at 8 KB/s.
  for (int i = 50; i < 3000; ++i) {
    auto& p = track.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(1.3 + i * 0.0001, 42.2, 1000 + i % 500);
    // The last point, 2999, falls at 10:49:59, so the minutes stay below 60.
    p.Hora = TTempsUTC::TTempsUTC_Fecha(2024, 6, 1, 10, i / 60, i % 60);
  }
  track.Recalculate(false);
  auto* f = new TForm_Enviar_Trailhub;
  bool cerrado_en_marcha = false;
  Ejecuta(*f, [&] {
    Rellena(*f, "Paramotor");
    Envia(*f);
    // Waits until some data has gone out, so that the close arrives in the middle of the transfer
    // and not before it.
    Cuando_Envio(&temporizadores, [f] { return f->Monitor.Posicion.load() > 0; }, [&, f] {
      f->close();  // the close box
      // Closing while the upload runs just asks it to stop. The window must still be visible,
      // since the task has yet to end and report back to it.
      cerrado_en_marcha = f->isVisible();
      EXPECT_TRUE(f->Monitor.Flag_Cancelado.load());
      EXPECT_FALSE(f->BotCancel->isEnabled());
      // reject is virtual, so the window's own version runs even through the base class.
      static_cast<QDialog*>(f)->reject();  // Esc: still open
      cerrado_en_marcha = cerrado_en_marcha && f->isVisible();
    });
  });
  EXPECT_TRUE(cerrado_en_marcha);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->Tarea, nullptr);
  ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
  // One message for the whole cancel, although closing was asked for twice.
  EXPECT_EQ(cajas.guion->Cajas[0].Texto, "Operation Canceled");
  EXPECT_EQ(web.Peticiones(), 0);
  delete f;
}

}  // namespace
