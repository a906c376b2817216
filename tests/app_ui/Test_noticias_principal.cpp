// The version and news notices of the real main window: the answers of the
// information service (a loopback web server) shown in the popup, the links
// that server values may and may not become, what a clicked link does, the
// news query of TimerWatchdog, and the popup's place as the window changes.
// SENDERIX_GRAB_DIR keeps a picture of the broadcast notice.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Internet_thread_ask.h"
#include "Noticias_principal.h"
#include "Plat_folders.h"
#include "Plat_shell.h"
#include "Principal_prueba.h"
#include "Servidor_http.h"
#include "Unit_form_notificaciones.h"
#include "Unit_form_pregunta_texto.h"
#include "Version_programa.h"

namespace {

// Feeds server answers to the main window, either straight into Respuesta_Version and
// Respuesta_Noticias or over a loopback server by firing TimerWatchdog, and reads the outcome from
// the popup that Form_Notificaciones returns for the window. The ways out of a clicked link are
// diverted into records: the web page into pagina_, the desktop into abiertos, the text question
// into g_preguntas. The tests compare those records, so nothing leaves the process. SetUp installs
// the diversions and empties the popup, and TearDown takes them away before the window goes.
std::vector<std::string> g_preguntas;

// Answers as a user who cancels: it returns false and leaves the DString alone. Only the question
// is recorded, so the number of entries tells how often a script asked.
bool Cancela(const char* pregunta, const char*, DString&) {
  g_preguntas.push_back(pregunta ? pregunta : "");
  return false;
}

// The links of the popup: "text -> link" in order.
std::vector<std::string> Enlaces(TForm_Notificaciones& n) {
  std::vector<std::string> r;
  // findChildren also goes down into nested widgets. The expected lists are compared in order, so
  // the order in which the popup's labels are found is part of what the tests check.
  for (TLabelHiper* l : n.Cliente()->findChildren<TLabelHiper*>())
    r.push_back(l->text().toStdString() + " -> " + l->Enlace.Texto());
  return r;
}

class NoticiasPrincipal : public prueba::Principal {
 protected:
  // The base SetUp has to come first because the lines after it already use the window w.
  void SetUp() override {
    prueba::Principal::SetUp();
    // The callback captures this and writes to members of the fixture, so it must be withdrawn
    // before the fixture is destroyed; TearDown does so with nullptr.
    Pon_Abre_Pagina_Servicio([this](TAForm_DorodEDE&, const std::string& url, bool ancha) {
      pagina_ = url;
      ancha_ = ancha;
    });
    Form_Notificaciones(w.get()).Vacia();
    // Keeps the path instead of opening it. The handler that was in force is returned here and
    // saved, because TearDown has to put it back for whatever runs next.
    previo_ = plat::Set_Shell_Open_Handler([this](const std::string& p) {
      abiertos.push_back(p);
      return true;
    });
    g_preguntas.clear();
    Pon_Pregunta_Texto(Cancela);
    // Service queries go to the loopback server, and the news query starts switched off, so a test
    // that wants it must allow it first.
    config->Graba_Valor("Internet", "Version_Server", web.Direccion().c_str());
    config->Ask_for_Broadcast_News.Set_Valor(false);
    web.Ruta("/n", "<html><body>news</body></html>");
  }
  // The popup is emptied while w still exists, and the hooks that capture this are removed while
  // the fixture is still alive. The base TearDown therefore comes last.
  void TearDown() override {
    Form_Notificaciones(w.get()).Vacia();
    Pon_Pregunta_Texto(nullptr);
    plat::Set_Shell_Open_Handler(previo_);
    config->Graba_Valor("Internet", "Version_Server", "");
    config->Graba_Valor("Internet", "Servidor_Aplicacion", "");
    config->Ask_for_Broadcast_News.Set_Valor(false);
    Pon_Abre_Pagina_Servicio(nullptr);
    prueba::Principal::TearDown();
  }
  // The page the services showed last ("" : none, or the web frame closed).
  std::string Pagina() const { return pagina_; }
  // Pumps until the popup shows or the time is over.
  bool Espera_Popup(int ms) {
    TForm_Notificaciones& n = Form_Notificaciones(w.get());
    // An answer can only arrive if events are pumped, so the wait alternates pumping with 10 ms
    // sleeps. 5000 gives up to 500 rounds; the time spent pumping comes on top of that.
    for (int i = 0; i < ms / 10 && !n.isVisible(); ++i) {
      Bombea();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked again after the loop, so a popup shown by the very last round still counts.
    return n.isVisible();
  }

  // One tick of TimerWatchdog.
  void Tic() { QMetaObject::invokeMethod(w->TimerWatchdog, "timeout"); }

  std::string pagina_;
  bool ancha_ = false;
  test::Servidor_HTTP web;
  std::vector<std::string> abiertos;
  plat::Shell_Open_Handler previo_;
};

TEST_F(NoticiasPrincipal, VersionAnswers) {
  // Built from the running version plus one, so it stays newer when the program's number grows. It
  // ends in a line break because the cases append further lines to it.
  const std::string nueva = "RecentPCVersion=" + std::to_string(Obten_Version_Programa() + 1) + "\r\n";
  // This link belongs to the notice itself and not to the answer, so it remains when both server
  // addresses are refused.
  const std::string opciones = "Opciones -> qvtx://Senderix.Exec(501);";
  struct Caso {
    std::string respuesta;
    int ok;
    std::vector<std::string> enlaces;  // empty: no popup
  };
  // The first five answers give no popup: the same version, the same version with a fraction, no
  // version line, an empty version, and a newer version whose request failed (ok is 0).
  const std::vector<Caso> casos = {
      {"RecentPCVersion=" + std::to_string(Obten_Version_Programa()), 1, {}},
      {"RecentPCVersion=" + std::to_string(Obten_Version_Programa()) + ".9", 1, {}},
      {"VersionMessage=new\r\nPCDownloadURL=http://h/s.exe", 1, {}},
      {"RecentPCVersion=", 1, {}},
      {nueva, 0, {}},
      // Both web schemes, in either case.
      {nueva + "PCDownloadURL=https://h/s.exe\r\nWebRecentNews=HTTPS://h/news\r\n", 1,
       {opciones, "Download New Version -> cvdw://https://h/s.exe", "See new features -> HTTPS://h/news"}},
      {nueva + "PCDownloadURL=http://h/s.exe\r\nWebRecentNews=http://h/news\r\n", 1,
       {opciones, "Download New Version -> cvdw://http://h/s.exe", "See new features -> http://h/news"}},
      // Server values that would run a script or a program, or are no address, make no link.
      {nueva + "PCDownloadURL=qvtx://Senderix.Exec(709);\r\nWebRecentNews=cvdw://http://h/evil.exe\r\n", 1, {opciones}},
      {nueva + "PCDownloadURL=cvdw://http://h/s.exe\r\nWebRecentNews=qvtx://Senderix.Exec(709);\r\n", 1, {opciones}},
      {nueva + "PCDownloadURL=file:///bin/sh\r\nWebRecentNews=http://h/a b\r\n", 1, {opciones}},
      {nueva + "PCDownloadURL=http://\r\nWebRecentNews=\r\n", 1, {opciones}},
  };
  TForm_Notificaciones& n = Form_Notificaciones(w.get());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    // The popup is one object for all cases. Without emptying it, one left by the previous case
    // would pass for the answer of this one.
    n.Vacia();
    Respuesta_Version(*w, c.ok, DString(c.respuesta.c_str()));
    EXPECT_EQ(n.isVisible(), !c.enlaces.empty());
    if (c.enlaces.empty()) continue;
    EXPECT_STREQ(n.Titulo.Texto(), "New Version!");
    EXPECT_DOUBLE_EQ(n.Duracion.Segundos(), 20.0);
    EXPECT_EQ(std::string(n.Icono.Cadena.Texto()), plat::Program_Folder() + "/symbols/internal/senderix.ico");
    EXPECT_EQ(Enlaces(n), c.enlaces);
  }
}

// Passes news answers to the window and checks that a popup needs both a successful request and a
// message that is not empty; an icon alone shows nothing.
TEST_F(NoticiasPrincipal, NewsAnswers) {
  const std::string carpeta = plat::Program_Folder() + "/symbols/internal/";
  struct Caso {
    std::string respuesta;
    int ok;
    bool popup;
    std::string icono;
  };
  const std::vector<Caso> casos = {
      {"BroadMsg=\r\nIcono=flag.ico", 1, false, ""},
      {"Icono=flag.ico", 1, false, ""},
      {"BroadMsg=The race starts", 0, false, ""},
      {"BroadMsg=The race starts\r\nIcono=flag.ico", 1, true, carpeta + "flag.ico"},
      // Only the bare name of a path, among the program's symbols.
      {"BroadMsg=The race starts\r\nIcono=../../../etc/flag.ico", 1, true, carpeta + "flag.ico"},
      {"BroadMsg=The race starts\r\nIcono=C:\\Windows\\flag.ico", 1, true, carpeta + "flag.ico"},
      {"BroadMsg=The race starts\r\nIcono=/tmp/..", 1, true, ""},
      {"BroadMsg=The race starts", 1, true, ""},
  };
  TForm_Notificaciones& n = Form_Notificaciones(w.get());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    n.Vacia();
    Respuesta_Noticias(*w, c.ok, DString(c.respuesta.c_str()));
    EXPECT_EQ(n.isVisible(), c.popup);
    if (!c.popup) continue;
    EXPECT_STREQ(n.Titulo.Texto(), "Broadcast Starts!");
    // News stays up for 200 seconds, ten times as long as the version notice.
    EXPECT_DOUBLE_EQ(n.Duracion.Segundos(), 200.0);
    // A missing or refused icon gives an empty name here, and the popup is still expected to show.
    EXPECT_EQ(std::string(n.Icono.Cadena.Texto()), c.icono);
    // Both links are fixed by the program. Nothing in the answer can change them, so the same pair
    // is expected in the cases that show a popup.
    EXPECT_EQ(Enlaces(n), (std::vector<std::string>{"Opciones -> qvtx://Senderix.Exec(501);",
                                                    "Start Broadcast view -> qvtx://Senderix.Exec(258);"}));
  }
}

TEST_F(NoticiasPrincipal, WhatALinkDoes) {
  struct Caso {
    std::string enlace;
    std::string abierto;  // handed to the desktop
    std::string caja;     // box shown
    std::string pagina;   // in the web frame
    bool pregunta;        // the script asked the delay (command 250)
  };
  // The address of the loopback server is known only at run time, so this case cannot be a
  // literal.
  const std::string n = web.Url("/n");
  const std::vector<Caso> casos = {
      {"cvdw://http://h/setup.EXE", "http://h/setup.EXE", "", "", false},
      {"cvdw://https://h/dir/setup.exe?v=2", "https://h/dir/setup.exe?v=2", "", "", false},
      {"cvdw://http://h/setup.zip", "", "¡Fichero ejecutable incorrecto!", "", false},
      {"cvdw://http://h/setup.exe.zip", "", "¡Fichero ejecutable incorrecto!", "", false},
      {"cvdw://qvtx://Senderix.Exec(250);", "", "", "", false},
      {"cvdw://file:///tmp/setup.exe", "", "", "", false},
      {n, "", "", n, false},
      {"qvtx://Senderix.Exec(250);", "", "", "", true},
      {"ftp://h/x", "", "", "", false},
      {"", "", "", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.enlace);
    // The records only grow, so all four are cleared to tell this link's effect from that of the
    // one before.
    abiertos.clear();
    cajas->Vistas.clear();
    g_preguntas.clear();
    pagina_.clear();
    Pulsa_Enlace_Notificacion(*w, c.enlace.c_str());
    // Lets queued work run before the checks, since several cases expect that nothing happened.
    Bombea();
    EXPECT_EQ(abiertos, c.abierto.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.abierto});
    if (c.caja.empty()) {
      EXPECT_TRUE(cajas->Vistas.empty());
    } else {
      ASSERT_EQ(cajas->Vistas.size(), 1u);
      EXPECT_EQ(cajas->Vistas[0].texto, c.caja);
    }
    EXPECT_EQ(Pagina(), c.pagina);
    EXPECT_EQ(g_preguntas.size(), c.pregunta ? 1u : 0u);
  }
}

TEST_F(NoticiasPrincipal, ClickingTheBroadcastLinkRunsTheBroadcastCommand) {
  Respuesta_Noticias(*w, 1, DString("BroadMsg=The race starts"));
  TForm_Notificaciones& n = Form_Notificaciones(w.get());
  ASSERT_TRUE(n.isVisible());
  TLabelHiper* vista = nullptr;
  for (TLabelHiper* l : n.Cliente()->findChildren<TLabelHiper*>())
    if (l->text() == "Start Broadcast view") vista = l;
  // Stops here if the label was not found, because the pointer is handed to the click next.
  ASSERT_NE(vista, nullptr);
  // Command 258 without data wants the application server: the box says it is missing.
  n.Al_Pulsar_Enlace(vista);
  EXPECT_FALSE(n.isVisible());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("[Internet] Servidor_Aplicacion"), std::string::npos);
}

TEST_F(NoticiasPrincipal, TheWatchdogAsksForNewsOnlyWhenAllowed) {
  ASSERT_NE(w->TimerWatchdog, nullptr);
  // 300000 ms is five minutes, so the tests fire the timeout signal themselves instead of waiting.
  EXPECT_EQ(w->TimerWatchdog->interval(), 300000);
  EXPECT_TRUE(w->TimerWatchdog->isActive());
  web.Ruta("/broadcast/vetrainfo2.php", "BroadMsg=The race starts\r\nIcono=flag.ico\r\n");
  // Not allowed, or no server: the timer fires and nothing is sent.
  Tic();
  // The first tick ran with the query forbidden. This one is allowed but has no server, so each
  // condition is tried with the other one met.
  config->Ask_for_Broadcast_News.Set_Valor(true);
  config->Graba_Valor("Internet", "Version_Server", "");
  Tic();
  Bombea();
  // One wait covers both ticks: no request may reach the server within 300 ms.
  EXPECT_FALSE(web.Espera_Peticiones(1, 300));
  config->Graba_Valor("Internet", "Version_Server", web.Direccion().c_str());
  Tic();
  ASSERT_TRUE(Espera_Popup(5000));
  // Exactly one request also shows that the two refused ticks left nothing behind to be sent
  // later.
  ASSERT_EQ(web.Peticiones(), 1);
  EXPECT_EQ(web.Ultima_Ruta(), "/broadcast/vetrainfo2.php?actver=" + std::to_string(Obten_Version_Programa()) +
                                   "&prod=" + std::to_string(Edicion_Compilada) +
                                   "&lang=" + std::to_string(config->num_idioma.Valor()));
  EXPECT_STREQ(Form_Notificaciones(w.get()).Titulo.Texto(), "Broadcast Starts!");
  EXPECT_EQ(w->Peticion_Internet().Tag, 0);
}

TEST_F(NoticiasPrincipal, ASlowAnswerKeepsTheWindowRunningAndTheNextTickIsSkipped) {
  config->Ask_for_Broadcast_News.Set_Valor(true);
  test::Respuesta_HTTP lenta;
  lenta.cuerpo = "BroadMsg=Late news\r\n";
  // The server holds the answer back for three seconds, which keeps the request in flight while
  // the test goes on.
  web.Ruta("/broadcast/vetrainfo2.php", [lenta](const test::Peticion_HTTP&) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return lenta;
  });
  // Counts turns of the event loop. At 50 ms, three seconds leave room for about 60 ticks, so the
  // limit of 10 below passes on a slow machine but not with a blocked window.
  int tics = 0;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] { ++tics; });
  reloj.start(50);
  Tic();
  // The request must have reached the server before the next tick, or that tick might not meet a
  // busy connection.
  ASSERT_TRUE(web.Espera_Peticiones(1, 2000));
  // Busy: this tick is skipped, not queued.
  Tic();
  EXPECT_TRUE(w->Peticion_Internet().Ocupado());
  ASSERT_TRUE(Espera_Popup(10000));
  // The window kept processing events while the answer was on its way.
  EXPECT_GE(tics, 10);
  // Gives a request that had been queued by mistake the time to go out before they are counted.
  for (int i = 0; i < 30; ++i) Bombea();
  EXPECT_EQ(web.Peticiones(), 1);
  EXPECT_FALSE(w->Peticion_Internet().Ocupado());
  // Idle again: the next tick asks.
  Tic();
  EXPECT_TRUE(web.Espera_Peticiones(2, 2000));
}

TEST_F(NoticiasPrincipal, ThePopupStaysInTheCornerWhenTheWindowChanges) {
  Respuesta_Noticias(*w, 1, DString("BroadMsg=The race starts in ten minutes at the harbour.\r\nIcono=senderix.ico"));
  TForm_Notificaciones& n = Form_Notificaciones(w.get());
  ASSERT_TRUE(n.isVisible());
  // 20 pixels, then 10 more each tick up to 150.
  EXPECT_EQ(n.height(), 20);
  n.TimerTimer();
  EXPECT_EQ(n.height(), 30);
  // From 30, twelve ticks reach 150. The other eight show that the height stops there instead of
  // going on to 230.
  for (int i = 0; i < 20; ++i) n.TimerTimer();
  EXPECT_EQ(n.height(), 150);
  // The popup must touch the bottom right corner of the outer frame. The edge is computed as left
  // plus width because QRect::right() is one pixel less: a frame at 100 with width 700 and a popup
  // of 200 gives 600.
  auto en_esquina = [&] {
    const QRect m = w->frameGeometry();
    EXPECT_EQ(n.geometry().left(), m.left() + m.width() - n.width());
    EXPECT_EQ(n.geometry().top(), m.top() + m.height() - n.height());
  };
  en_esquina();
  w->resize(700, 500);
  // The popup follows through the window's events, so they are delivered before its place is read.
  Bombea();
  en_esquina();
  w->move(w->pos() + QPoint(37, 21));
  Bombea();
  en_esquina();
  if (const char* d = std::getenv("SENDERIX_GRAB_DIR"))
    n.grab().save(QString::fromUtf8(d) + "/noticias_popup.png");
}

}  // namespace
