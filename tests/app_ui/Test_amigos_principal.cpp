// The friends service and the notification popup in the running program: the
// friends wizard opened from the real main window against a loopback
// service, its pages pressed through, the set-up stored and the friends link
// started on port slot 2 until the friend's position arrives as a mobile; and
// the version check's answer of a newer version showing the popup.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Canales_principal.h"
#include "Noticias_principal.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Lista_protocolos.h"
#include "Parser_mlp2.h"
#include "Plat_folders.h"
#include "Principal_prueba.h"
#include "Protocolo_vtr.h"
#include "Servidor_http.h"
#include "Unit_form_notificaciones.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_wizard_amigos.h"
#include "Unit_frame_2d.h"
#include "Version_programa.h"

namespace {

// A grab is written only when SENDERIX_GRAB_DIR is set, so a plain run leaves no files; the result
// of save is not checked, and a folder that cannot be written fails no test.
void Guarda_Amigos(QWidget* v, const char* nombre) {
  if (const char* dir = std::getenv("SENDERIX_GRAB_DIR"))
    v->grab().toImage().save(QString::fromStdString(std::string(dir) + "/" + nombre + ".png"));
}

// Stands in for the text question while the wizard runs, so no second dialog waits for typing. The
// nick is the one the service gives in its "Cbob" record.
bool Responde_Nick(const char*, const char*, DString& texto) {
  texto = "bob";
  return true;
}

// "B" and one text record of a position of mobile 77 a minute ago.
std::string Linea_B() {
  TPuntoMLP p;
  TTempsUTC t;
  t.Pon_Ahora();
  // Seconds counted from kEpoca_2000, less 60 for the minute. The subtraction is done in 64 bits
  // and only the result is narrowed.
  p.tiempo = uint32_t(int64_t(t.Segundos()) - TProtocolo_VTR::kEpoca_2000 - 60);
  p.latitud = 4150000;
  p.longitud = 210000;
  p.altitud = 900;
  DString trama, error;
  int n = 0;
  EXPECT_TRUE(Genera_Trama_MLP_Texto(&p, 1, 77, trama, n, Trama_MLP_Posiciones, error));
  // The frame's first four characters give way to "B", so character i of the result (from 1 on) is
  // character i + 3 of the frame.
  return "B" + std::string(trama.Texto()).substr(4);
}

class AmigosPrincipal : public prueba::Principal {
 protected:
  // The base goes first because it makes the window. The listening socket is bound with port 0, so
  // the system picks a free one and runs do not collide; getsockname then tells which. Nothing
  // accepts on it: a connection completes in the listen queue, which is enough for the link to
  // connect.
  void SetUp() override {
    prueba::Principal::SetUp();
    tcp_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(tcp_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(tcp_, 8);
    socklen_t n = sizeof a;
    ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&a), &n);
    puerto_tcp_ = ntohs(a.sin_port);
    const std::string b = Linea_B();
    // Both F records repeat the ten characters of the B record from index 11, so the state answer
    // and the position answer agree on them.
    const std::map<std::string, std::string> cuerpos = {
        {"/ok.php", "ok"},
        {"/regedit/friends_login.php", "imei=123456"},
        {"/regedit/friends_add.php", "contactimei=77"},
        {"/login.php", "STATUS=OK&SESSION_ID=s1"},
        {"/getstatee.php", "STATUS=OK\r\nA77\r\nCbob\r\nF" + b.substr(11, 10) + "\r\n"},
        {"/gete.php", "STATUS=OK\r\nA77\r\n" + b + "\r\nF" + b.substr(11, 10) + "\r\n"},
    };
    for (const auto& [ruta, cuerpo] : cuerpos) web.Ruta(ruta, cuerpo);
  }
  void TearDown() override {
    // Stopped while the window, the socket and the HTTP server still exist: the base's TearDown
    // destroys the window, and `web` goes only with the fixture.
    if (w && w->Visor()) w->Visor()->Flota.Para_Hilo(-1);
    ::close(tcp_);
    prueba::Principal::TearDown();
  }
  test::Servidor_HTTP web;
  int tcp_ = -1;
  int puerto_tcp_ = 0;
};

TEST_F(AmigosPrincipal, WizardSetsUpTheFriendsAndTheLinkShowsThem) {
  config->GPRS_Web_Host.Set_Valor(web.Direccion().c_str());
  config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
  config->Graba_Valor("Internet", "Service_Server", web.Direccion().c_str());
  config->Graba_Valor("Internet", "Account_Login", "ana");
  // Cleared first, so that finding it true later shows that the wizard set it.
  config->GPRS_Sending_Config_Ok.Set_Valor(false);
  TProtocolo_VTR* vtr = Protocolo_VTR_Amigos();
  ASSERT_NE(vtr, nullptr);
  vtr->Puerto_TCP = puerto_tcp_;
  vtr->Pausa_Login_ms = 0;
  Pon_Pregunta_Texto(Responde_Nick);
  bool paso = false;
  // Asistente_Amigos blocks in the modal wizard, so the presses are queued beforehand and run from
  // the wizard's own event loop. An ASSERT in here leaves only the lambda; `paso` tells the test
  // whether the last page was reached.
  QTimer::singleShot(0, [&] {
    auto* f = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* asistente = dynamic_cast<TForm_Wizard_Amigos*>(f);
    ASSERT_NE(asistente, nullptr);
    asistente->BotSiguiente1->click();
    asistente->EditEmail->setText("ana");
    asistente->BotSiguiente2->click();
    asistente->BotAgregar->click();
    Guarda_Amigos(asistente, "amigos_asistente");
    asistente->EditTime->setText("3");
    paso = true;
    asistente->BotFin->click();
  });
  const int antes = int(cajas->Vistas.size());
  EXPECT_TRUE(Asistente_Amigos(*w));
  // Taken out again so that the scripted nick does not answer a later test's question.
  Pon_Pregunta_Texto(nullptr);
  EXPECT_TRUE(paso);
  // The streamed text is evaluated only on failure, when a box has been added and back() exists.
  EXPECT_EQ(int(cajas->Vistas.size()), antes) << cajas->Vistas.back().texto;
  EXPECT_TRUE(config->GPRS_Sending_Config_Ok.Valor());
  EXPECT_TRUE(config->GPRS_Sending_Enabled.Valor());
  // The imei that friends_login.php answered, not the typed login "ana".
  EXPECT_STREQ(config->GPRS_User_Name.Copia().Texto(), "123456");
  // The page was given 3, yet 5 is stored: the typed interval is not kept as it stands.
  EXPECT_EQ(config->GPRS_Sending_Timing.Valor(), 5);
  ASSERT_TRUE(config->Puertos.Existe(2));
  EXPECT_STREQ(config->Puertos.Get_Puerto(2).Nombre_Protocolo.Texto(), "Vetra-Friends");
  EXPECT_EQ(config->Puertos.Get_Puerto(2).Puerto, TConfigPuerto::Puerto_Internet);
  bool agregado = false;
  for (const auto& p : web.Registro()) agregado |= p.ruta.find("/regedit/friends_add.php?") == 0;
  EXPECT_TRUE(agregado);

  // The friend arrives as a mobile of port 2.
  auto& flota = w->Visor()->Flota;
  EXPECT_TRUE(flota.Hilo_Activo(2));
  int movil = -1;
  // At least 10 ms a turn, so some 15 seconds at the least before giving up. Bombea runs in each
  // turn because queued events and posted messages need this thread.
  for (int i = 0; i < 1500 && movil < 0; ++i) {
    Bombea();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    movil = flota.Busca_Movil(2, "77");
  }
  ASSERT_GE(movil, 0);
  Guarda_Amigos(w.get(), "amigos_movil");
  // While the link runs the command does not open the wizard again.
  EXPECT_FALSE(Asistente_Amigos(*w));
}

TEST_F(AmigosPrincipal, ANewerVersionShowsThePopupWithItsLinks) {
  const int actual = Obten_Version_Programa();
  // None of these may open the popup: the running version itself, a version that is no number, and
  // an answer without a version.
  for (const std::string& respuesta :
       {"RecentPCVersion=" + std::to_string(actual), std::string("RecentPCVersion=x"), std::string("VersionMessage=new")}) {
    Respuesta_Version(*w, 1, DString(respuesta.c_str()));
  }
  // A newer version, but with 0 where the accepted answer below has 1: it must show nothing
  // either.
  Respuesta_Version(*w, 0, DString(("RecentPCVersion=" + std::to_string(actual + 1)).c_str()));
  TForm_Notificaciones& n = Form_Notificaciones(w.get());
  EXPECT_FALSE(n.isVisible());

  // The ".7" after the number must not keep it from counting as newer.
  const std::string texto = "RecentPCVersion=" + std::to_string(actual + 1) +
                            ".7\r\nVersionMessage=Senderix has a new version with a faster map.\r\n"
                            "PCDownloadURL=http://x/setup.exe\r\nWebRecentNews=http://x/news\r\n";
  Respuesta_Version(*w, 1, DString(texto.c_str()));
  // There is one popup: asking again, even without a parent, gives the same object.
  EXPECT_EQ(&n, &Form_Notificaciones(nullptr));
  EXPECT_TRUE(n.isVisible());
  EXPECT_STREQ(n.Titulo.Texto(), "New Version!");
  EXPECT_DOUBLE_EQ(n.Duracion.Segundos(), 20.0);
  EXPECT_EQ(std::string(n.Icono.Cadena.Texto()), plat::Program_Folder() + "/symbols/internal/senderix.ico");
  const auto enlaces = n.Cliente()->findChildren<TLabelHiper*>();
  ASSERT_EQ(enlaces.size(), 3);
  EXPECT_EQ(enlaces[0]->text(), "Opciones");
  EXPECT_STREQ(enlaces[0]->Enlace.Texto(), "qvtx://Senderix.Exec(501);");
  EXPECT_EQ(enlaces[1]->text(), "Download New Version");
  EXPECT_STREQ(enlaces[1]->Enlace.Texto(), "cvdw://http://x/setup.exe");
  EXPECT_EQ(enlaces[2]->text(), "See new features");
  EXPECT_STREQ(enlaces[2]->Enlace.Texto(), "http://x/news");
  // The ticks are called by hand instead of waiting for the timer. From a height of 20, thirteen
  // ticks to 150 come to 10 pixels each.
  for (int i = 0; i < 13; ++i) n.TimerTimer();
  EXPECT_EQ(n.height(), 150);
  const QRect m = w->frameGeometry();
  // QRect::right() and bottom() are the last pixel inside, hence the + 1: the popup ends flush
  // with the lower right corner of the window's frame.
  EXPECT_EQ(n.geometry().right() + 1, m.left() + m.width());
  EXPECT_EQ(n.geometry().bottom() + 1, m.top() + m.height());
  Guarda_Amigos(&n, "version_popup");
  // A second answer empties it and starts again.
  Respuesta_Version(*w, 1, DString(texto.c_str()));
  // Three and not six: the earlier links must be gone at once, with no event loop run in between.
  EXPECT_EQ(n.Cliente()->findChildren<TLabelHiper*>().size(), 3);
  EXPECT_EQ(n.height(), 20);
}

}  // namespace
