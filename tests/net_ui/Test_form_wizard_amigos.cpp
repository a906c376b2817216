// The friends wizard offscreen, page by page, against the loopback service
// (status page, friends login, add and delete, the tracking server's login
// and friends list, a listening tracking port) with scripted boxes and
// answers: the service test, the nick, the friends' list, adding and
// deleting, the interval, the way back to page 2 and cancel.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Protocolo_vtr.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_wizard_amigos.h"

namespace {

// Writes the widget as a PNG only when SENDERIX_GRAB_DIR is set; otherwise nothing is grabbed. The
// result of the save is not checked, so an unwritable folder fails no test.
void Guarda_Asistente(QWidget* w, const char* nombre) {
  if (const char* dir = std::getenv("SENDERIX_GRAB_DIR"))
    w->grab().toImage().save(QString::fromStdString(std::string(dir) + "/" + nombre + ".png"));
}

// The scripted reply to the nick question. Both globals keep their values from one test to the
// next, so a test that reaches the question sets them first.
std::string g_respuesta;
bool g_confirma = true;
// Fills in the text even when it returns false. A cancelled question therefore still carries a
// nick, and the wizard has to go by the return value alone.
bool Responde_Texto(const char*, const char*, DString& texto) {
  texto = g_respuesta.c_str();
  return g_confirma;
}

// Surrounds a shown wizard with a temporary config, a loopback web server, a listening port and
// scripted boxes. Tests steer it by changing the reply stored for a path, then clicking; the
// results are checked straight after the click.
class Wizard : public ::testing::Test {
 protected:
  // The language is loaded once for the whole suite, so a test that changes it must put language 0
  // back before it ends.
  static void SetUpTestSuite() { test::Carga_Idioma(); }
  void SetUp() override {
    // The global config is swapped for one in the temporary folder; the old pointer is kept for
    // TearDown.
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    // The exchange log of the tracking server goes to the program folder.
    anterior_carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir.Path());
    config->GPRS_Web_Host.Set_Valor(web.Direccion().c_str());
    config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
    config->Graba_Valor("Internet", "Service_Server", web.Direccion().c_str());
    config->Graba_Valor("Internet", "Account_Login", "ana");
    // These two starting values are checked later: page 2 opens with this address in its input,
    // and page 3 shows the 30 below, which a cancel must leave alone.
    config->GPRS_Sending_Email.Set_Valor("old@x.org");
    config->GPRS_Sending_Timing.Set_Valor(30);
    // The tracking port: a loopback listener.
    tcp_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one at bind and getsockname reads it back.
    // Nothing here accepts: the listen backlog alone lets a connection succeed.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(tcp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(tcp_, 8);
    socklen_t n = sizeof a;
    ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&a), &n);
    // The port comes back in network byte order and has to be turned round before the protocol
    // object can use it.
    vtr.Puerto_TCP = ntohs(a.sin_port);
    vtr.Pausa_Login_ms = 0;
    // One handler per path, each with its own copy of the path. The body is looked up at request
    // time, so Responde can change a reply between two clicks; a path without a stored reply
    // answers with an empty body.
    for (const char* ruta : {"/ok.php", "/regedit/friends_login.php", "/regedit/friends_add.php",
                             "/regedit/friends_delete.php", "/login.php", "/getstatee.php"}) {
      web.Ruta(ruta, [this, r = std::string(ruta)](const test::Peticion_HTTP&) {
        test::Respuesta_HTTP x;
        std::lock_guard<std::mutex> l(m_);
        x.cuerpo = respuestas_[r];
        return x;
      });
    }
    // Only the status page and the tracking login succeed by default. The friends pages stay empty
    // until a test gives them a reply.
    Responde("/ok.php", "ok");
    Responde("/login.php", "STATUS=OK&SESSION_ID=s1");
    Pon_Pregunta_Texto(Responde_Texto);
    // Built last, when the config, the port and the routes are ready. It keeps working with the
    // protocol object passed here, which must outlive it.
    w = std::make_unique<TForm_Wizard_Amigos>(nullptr, &vtr);
    w->show();
  }
  // The wizard goes first, while the config, the question hook and the port it may use still
  // exist. The global config is put back before cfg_ is destroyed, so it never points to a dead
  // object.
  void TearDown() override {
    w.reset();
    Pon_Pregunta_Texto(nullptr);
    ::close(tcp_);
    plat::Set_Program_Folder(anterior_carpeta_);
    config = anterior_config_;
  }
  // Takes the same lock as the route handlers, because the server may be answering while a test
  // changes the reply.
  void Responde(const std::string& ruta, const std::string& cuerpo) {
    std::lock_guard<std::mutex> l(m_);
    respuestas_[ruta] = cuerpo;
  }
  // The friends' list of the tracking server: one mobile per nick.
  void Amigos(const std::vector<std::string>& nicks) {
    std::string r = "STATUS=OK\r\n";
    int id = 70;
    // Ids count up from 70. For bob and tom#x the body is STATUS=OK, A70, Cbob, A71, Ctom#x and
    // the closing F line, each ended by CR LF. Without nicks only the first and last lines remain.
    for (const std::string& n : nicks) r += "A" + std::to_string(id++) + "\r\nC" + n + "\r\n";
    Responde("/getstatee.php", r + "F834879000\r\n");
  }
  std::vector<std::string> Lista() {
    std::vector<std::string> r;
    for (int i = 0; i < w->ListBoxContactos->count(); ++i) r.push_back(w->ListBoxContactos->item(i)->text().toStdString());
    return r;
  }
  // Counts from zero: page 1 of the wizard is index 0 and page 3 is index 2.
  int Pagina() { return w->Paginas->currentIndex(); }
  // Returns the texts of the boxes shown since the last call and empties the list, so one check
  // never sees the boxes of an earlier step.
  std::vector<std::string> Cajas() {
    std::vector<std::string> r;
    for (const auto& c : guion.guion->Cajas) r.push_back(c.Texto);
    guion.guion->Cajas.clear();
    return r;
  }
  // Pages 1 and 2 passed with the nick "ana" and the given friends.
  void Hasta_Pagina_3(const std::vector<std::string>& nicks) {
    // Expects the wizard on page 1. Both replies must be in place before the second Next click,
    // which logs in and fetches the list in one go. A failed ASSERT here leaves only this helper;
    // the calling test runs on.
    Responde("/regedit/friends_login.php", "imei=123456");
    Amigos(nicks);
    w->BotSiguiente1->click();
    w->EditEmail->setText("ana");
    w->BotSiguiente2->click();
    ASSERT_EQ(Pagina(), 2);
  }

  test::Temp_Dir dir;
  test::Servidor_HTTP web;
  test::Guion_Instalado guion;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_carpeta_;
  int tcp_ = -1;
  // Guards respuestas_, which the tests write and the route handlers read.
  std::mutex m_;
  std::map<std::string, std::string> respuestas_;
  TProtocolo_VTR vtr;
  // Declared last, so that it is destroyed before the protocol object it points to even if
  // TearDown has not released it.
  std::unique_ptr<TForm_Wizard_Amigos> w;
};

TEST_F(Wizard, PagesTextsAndSize) {
  EXPECT_EQ(w->size(), QSize(260, 321));
  EXPECT_EQ(w->windowTitle().toStdString(), Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(Pagina(), 0);
  EXPECT_EQ(w->Paginas->count(), 3);
  EXPECT_EQ(w->LabelEmail->text(), "Vetra-Friends nick:");
  EXPECT_EQ(w->Label4->text(), "s");
  EXPECT_EQ(w->BotSiguiente1->text().toStdString(), Idioma_Windows.Siguiente->Texto.Texto());
  EXPECT_EQ(w->BotCancel3->text().toStdString(), Idioma_Windows.Cancelar->Texto.Texto());
  EXPECT_EQ(w->BotFin->text().toStdString(), Idioma_Windows.Terminar->Texto.Texto());
  EXPECT_TRUE(w->Memo1->isReadOnly());
  Guarda_Asistente(w.get(), "wizard_pagina_1");
}

// The pages' texts come from the language file: the introduction, the nick
// and the last page break their lines where the file says.
TEST_F(Wizard, PagesSpeakTheChosenLanguage) {
  // The introduction is given only up to its first words about the PDA and compared as a prefix;
  // the other texts must match in full.
  struct Caso {
    int idioma;
    const char *etiqueta, *agregar, *borrar, *cada, *intro, *nick, *conectado;
  } casos[] = {
      {0, "Vetra-Friends nick:", "Add Vetra-Friend", "Delete", "Send and receive every",
       "The Vetra-Friends service sends your position to the internet, so that you see other people and they see "
       "you.\n\nYour PDA",
       "So that others identify you and can connect with you, you must give a nick.\n\n"
       "This nick can be your e-mail or any nickname you like. \nIt can hold letters and/or numbers, without blanks.",
       "You are connected!\n\nWhenever you want to send points, click the option Activate Vetra-FRIENDS.\n"
       "Then add the nicks of the friends you want to be connected with."},
      {1, "Nick Vetra-Amigos:", "Agregar Vetra-Amigo", "Borrar", "Enviar y recibir cada",
       "El servicio Vetra-Amigos envía tu posición a internet, para que veas a otras personas y ellas te vean "
       "a ti.\n\nTu PDA",
       "Para que otros te identifiquen y puedan conectar contigo, debes proporcionar un nick.\n\n"
       "Este nick puede ser tu email o cualquier apodo que quieras dar. \n"
       "Puede contener letras y/o números y sin espacios.",
       "Ya estás conectado!.\n\nSiempre que quieras enviar puntos, clica en la opción de Activar Vetra-AMIGOS\n"
       "Seguidamente, agrega los nicks de los amigos a la que quieras estar conectado."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.idioma);
    ASSERT_TRUE(test::Pon_Idioma(c.idioma));
    // Made after the language switch so that its texts are taken in that language, and without a
    // protocol object, which is what brings up the box checked below.
    TForm_Wizard_Amigos f;
    EXPECT_EQ(f.LabelEmail->text().toStdString(), c.etiqueta);
    EXPECT_EQ(f.BotAgregar->text().toStdString(), c.agregar);
    EXPECT_EQ(f.BotBorrar->text().toStdString(), c.borrar);
    EXPECT_EQ(f.LabelTiempoEnviarRecibir->text().toStdString(), c.cada);
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means that the text starts with the introduction.
    EXPECT_EQ(f.Memo1->toPlainText().toStdString().rfind(c.intro, 0), 0u) << f.Memo1->toPlainText().toStdString();
    EXPECT_EQ(f.Label2->text().toStdString(), c.nick);
    EXPECT_EQ(f.Label3->text().toStdString(), c.conectado);
    // No friends protocol in the program's list.
    guion.guion->Cajas.clear();
    f.BotSiguiente1->click();
    ASSERT_EQ(guion.guion->Cajas.size(), 1u);
    EXPECT_EQ(guion.guion->Cajas[0].Texto, c.idioma ? "¡No existe el protocolo VTR!" : "There is no VTR protocol!");
    guion.guion->Cajas.clear();
  }
  // The language is shared by the whole program; left at 1, the tests that expect English boxes
  // would fail.
  ASSERT_TRUE(test::Pon_Idioma(0));
}

// One long walk in which the steps build on each other: the stored nick, the id from the login and
// the current page carry over, so a step cannot be moved or removed alone.
TEST_F(Wizard, FromTheServiceTestToTheFinishedInterval) {
  // The service test: a wrong status page, then no tracking port.
  Responde("/ok.php", "OK");
  // The reply differs from the accepted one only in its capitals: the status page is compared
  // case-sensitively, and the box quotes what was received.
  w->BotSiguiente1->click();
  EXPECT_EQ(Pagina(), 0);
  EXPECT_EQ(Cajas(), std::vector<std::string>{"HTTP error: Wrong server response rx=OK\r\n"});
  EXPECT_EQ(guion.guion->Cajas.size(), 0u);
  Responde("/ok.php", "ok");
  w->BotSiguiente1->click();
  ASSERT_EQ(Pagina(), 1);
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(w->EditEmail->text(), "old@x.org");
  // Each page hands the keyboard to its input: the nick here, the add
  // button on page 3, with the interval next in the tab order.
  EXPECT_EQ(w->focusWidget(), w->EditEmail);
  // Follows the focus chain for two Tab stops. The inner loop passes over widgets that do not take
  // Tab or are hidden within the window, such as those on the other pages of the stack.
  auto tab2 = [](QWidget* d) {
    for (int n = 0; n < 2; ++n) {
      do d = d->nextInFocusChain();
      while (!((d->focusPolicy() & Qt::TabFocus) && d->isVisibleTo(d->window())));
    }
    return d;
  };
  EXPECT_EQ(tab2(w->EditEmail), w->BotSiguiente2);

  // A nick with a blank: refused, nothing stored, nothing asked.
  const int peticiones = web.Peticiones();
  w->EditEmail->setText("ana b");
  w->BotSiguiente2->click();
  EXPECT_EQ(Cajas(), std::vector<std::string>{"Nick not correct."});
  EXPECT_EQ(Pagina(), 1);
  EXPECT_STREQ(config->GPRS_Sending_Nick.Copia().Texto(), "");
  EXPECT_STREQ(config->GPRS_Sending_Email.Copia().Texto(), "old@x.org");
  EXPECT_EQ(web.Peticiones(), peticiones);

  // A refused login: its text, the set-up marked undone.
  config->GPRS_Sending_Config_Ok.Set_Valor(true);
  // An id of 0 counts as a refusal, and the box shows what follows the equals sign. Unlike the
  // nick with a blank, this one is already stored when the login fails. The flag was set to true
  // beforehand so that its fall to false is visible.
  Responde("/regedit/friends_login.php", "imei=0");
  w->EditEmail->setText("ana");
  w->BotSiguiente2->click();
  EXPECT_EQ(Cajas(), std::vector<std::string>{"0"});
  EXPECT_EQ(Pagina(), 1);
  EXPECT_FALSE(config->GPRS_Sending_Config_Ok.Valor());
  EXPECT_STREQ(config->GPRS_Sending_Nick.Copia().Texto(), "ana");
  EXPECT_STREQ(config->GPRS_Sending_Email.Copia().Texto(), "ana");

  Responde("/regedit/friends_login.php", "imei=123456");
  Amigos({"bob"});
  w->BotSiguiente2->click();
  ASSERT_EQ(Pagina(), 2);
  EXPECT_TRUE(Cajas().empty());
  // The id from the login reply is stored as the user name and returns as myimei in the add and
  // delete requests below.
  EXPECT_STREQ(config->GPRS_User_Name.Copia().Texto(), "123456");
  // The list request is the last one recorded and carries the session id from the scripted login
  // reply.
  EXPECT_EQ(web.Registro().back().ruta.rfind("/getstatee.php?sid=s1", 0), 0u);
  EXPECT_EQ(Lista(), std::vector<std::string>{"bob"});
  EXPECT_EQ(w->EditTime->text(), "30");
  EXPECT_EQ(w->focusWidget(), w->BotAgregar);
  auto tab = [](QWidget* d) {
    do d = d->nextInFocusChain();
    while (!((d->focusPolicy() & Qt::TabFocus) && d->isVisibleTo(d->window())));
    return d;
  };
  EXPECT_EQ(tab(tab(w->BotAgregar)), w->EditTime);
  EXPECT_EQ(tab(tab(w->EditTime)), w->BotFin);

  // Delete without a selection.
  w->BotBorrar->click();
  EXPECT_EQ(Cajas(), std::vector<std::string>{"No item selected."});

  // Add: the typed nick reaches the service, the list is fetched again.
  g_respuesta = "tom#x";
  g_confirma = true;
  Responde("/regedit/friends_add.php", "contactimei=81");
  Amigos({"bob", "tom#x"});
  w->BotAgregar->click();
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(Lista(), (std::vector<std::string>{"bob", "tom#x"}));
  bool agregado = false;
  // The whole record is searched because the list request follows the add. The # must travel as
  // %23; unescaped it would start a URL fragment and cut the nick short.
  for (const auto& p : web.Registro())
    agregado |= p.ruta == "/regedit/friends_add.php?myimei=123456&myemail=ana&contactemail=tom%23x";
  EXPECT_TRUE(agregado);
  Guarda_Asistente(w.get(), "wizard_pagina_3");
  // A refused friend; a cancelled question asks nothing.
  Responde("/regedit/friends_add.php", "ERROR=no such contact");
  w->BotAgregar->click();
  EXPECT_EQ(Cajas(), std::vector<std::string>{"no such contact"});
  g_confirma = false;
  const int antes = web.Peticiones();
  w->BotAgregar->click();
  EXPECT_EQ(web.Peticiones(), antes);

  // Delete the selected friend.
  w->ListBoxContactos->setCurrentRow(0);
  // Row 0 is bob, so his nick must appear in the delete request, and the list fetched afterwards
  // no longer holds him.
  Responde("/regedit/friends_delete.php", "contactimei=70");
  Amigos({"tom#x"});
  w->BotBorrar->click();
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(Lista(), std::vector<std::string>{"tom#x"});
  bool borrado = false;
  for (const auto& p : web.Registro())
    borrado |= p.ruta == "/regedit/friends_delete.php?myimei=123456&myemail=ana&contactemail=bob";
  EXPECT_TRUE(borrado);

  // An interval below 5 s is stored as 5, and the wizard ends with OK.
  w->EditTime->setText("2");
  w->BotFin->click();
  EXPECT_EQ(config->GPRS_Sending_Timing.Valor(), 5);
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(Wizard, IntervalsAreReadAsWholeSeconds) {
  // Leading digits count and the rest is dropped, so 12s gives 12. Text without a number and
  // values below 5, such as x and -7, end as 5.
  const std::pair<const char*, int> casos[] = {{"2", 5}, {"5", 5}, {"60", 60}, {"x", 5}, {"-7", 5}, {"12s", 12}};
  for (const auto& [texto, valor] : casos) {
    SCOPED_TRACE(texto);
    w->EditTime->setText(texto);
    // The handler is called directly, so it can run for every case on the same wizard without
    // walking to page 3.
    w->BotFinClick();
    EXPECT_EQ(config->GPRS_Sending_Timing.Valor(), valor);
  }
}

TEST_F(Wizard, AFailedFriendsListGoesBackToPage2) {
  Hasta_Pagina_3({"bob"});
  // The flag and the input get values that the failure must change: true has to become false, and
  // the typed text has to give way to the stored nick.
  config->GPRS_Sending_Config_Ok.Set_Valor(true);
  config->GPRS_Sending_Email.Set_Valor("ana");
  w->EditEmail->setText("changed");
  Responde("/regedit/friends_add.php", "contactimei=81");
  // The add itself succeeds; it is the login before the new list that fails, and its code 405 is
  // shown with its text.
  Responde("/login.php", "ERROR=405");
  g_respuesta = "tom";
  g_confirma = true;
  w->BotAgregar->click();
  EXPECT_EQ(Cajas(), std::vector<std::string>{"405 THE CLIENT IS NOT IN THE DATABASE"});
  EXPECT_EQ(Pagina(), 1);
  EXPECT_EQ(w->EditEmail->text(), "ana");
  EXPECT_FALSE(config->GPRS_Sending_Config_Ok.Valor());
}

TEST_F(Wizard, BoxesAndCancel) {
  // No friends protocol in the program's list.
  TForm_Wizard_Amigos sin;
  sin.BotSiguiente1->click();
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, "There is no VTR protocol!");
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  // The mask keeps only the icon bits of the flags, so the choice of buttons does not affect the
  // comparison.
  EXPECT_EQ(guion.guion->Cajas[0].Flags & 0xF0u, unsigned(plat::MB_ICONERROR));
  Cajas();
  // Cancel on page 3 keeps the nick and the id but not the interval.
  Hasta_Pagina_3({});
  EXPECT_TRUE(Lista().empty());
  w->EditTime->setText("99");
  w->hide();
  // Queued before Ejecuta, which blocks until the dialog ends; the clicks run inside its event
  // loop.
  QTimer::singleShot(0, [this] {
    w->Paginas->setCurrentIndex(2);
    w->BotCancel3->click();
  });
  EXPECT_FALSE(w->Ejecuta());
  EXPECT_EQ(config->GPRS_Sending_Timing.Valor(), 30);
  EXPECT_STREQ(config->GPRS_User_Name.Copia().Texto(), "123456");
  EXPECT_STREQ(config->GPRS_Sending_Nick.Copia().Texto(), "ana");
  // Ejecuta starts on page 1 and ends true only through the finish button.
  QTimer::singleShot(0, [this] {
    // The previous run ended on page 3, so index 0 here shows that Ejecuta goes back to page 1 by
    // itself.
    EXPECT_EQ(Pagina(), 0);
    w->Paginas->setCurrentIndex(2);
    w->EditTime->setText("15");
    w->BotFin->click();
  });
  EXPECT_TRUE(w->Ejecuta());
  EXPECT_EQ(config->GPRS_Sending_Timing.Valor(), 15);
}

}  // namespace
