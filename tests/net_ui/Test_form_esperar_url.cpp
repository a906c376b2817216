// The download wait window against the shared loopback server: texts, files
// with and without an announced name, an error page handed to the caller,
// progress, cancel from the button, Esc and the close box, and a transfer
// that fails at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_form_esperar_url.h"

namespace {

using test::Respuesta_HTTP;
using test::Servidor_HTTP;

// A port nobody listens on.
int Puerto_Cerrado() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Polls every 10 ms on the event loop (which keeps running inside the modal
// window) until the condition holds, then acts once.
// The timers belong to the test's owner object, which takes unfired ones away.
void Cuando(QObject* duenyo, std::function<bool()> condicion, std::function<void()> accion) {
  auto* t = new QTimer(duenyo);
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t, condicion, accion] {
    if (!condicion()) return;
    t->stop();
    t->deleteLater();
    accion();
  });
  t->start();
}

// Records the order in which a window shows and boxes are asked.
class Orden_Eventos : public QObject, public test::Dialogos_Guion {
 public:
  std::vector<std::string> Orden;
  QWidget* Ventana = nullptr;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) Orden.push_back("window");
    if (e->type() == QEvent::Hide) Orden.push_back("hidden");
    return false;
  }
  int Message_Box(const std::string& texto, const std::string& caption, unsigned flags) override {
    Orden.push_back(Ventana && Ventana->isVisible() ? "box over window" : "box");
    return Dialogos_Guion::Message_Box(texto, caption, flags);
  }
};

class Esperar_URL : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    test::Carga_Idioma();
  }
  void TearDown() override { config = anterior_; }

  // A body served in 100-byte pieces, 50 ms apart: long enough to act on.
  static Respuesta_HTTP Lento(size_t bytes) {
    Respuesta_HTTP r;
    r.cuerpo = std::string(bytes, 'x');
    r.trozo = 100;
    r.pausa_ms = 50;
    return r;
  }

  QObject temporizadores;
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  test::Guion_Instalado cajas;
};

TEST_F(Esperar_URL, FetchesATextAndAFileWithTheAnnouncedName) {
  Servidor_HTTP s;
  s.Ruta("/texto", std::string("hola mundo"));
  Respuesta_HTTP con_nombre;
  con_nombre.cuerpo = "PK-bytes";
  con_nombre.cabeceras = {"Content-Disposition: attachment; filename=\"mapas.zip\""};
  s.Ruta("/con", con_nombre);
  s.Ruta("/sin", std::string("other bytes"));

  TForm_Esperar_URL f;
  Orden_Eventos eventos;
  f.installEventFilter(&eventos);
  DString respuesta;
  ASSERT_TRUE(f.Pide_URL(s.Url("/texto").c_str(), respuesta, "Subtitle"));
  EXPECT_EQ(eventos.Orden, (std::vector<std::string>{"window", "hidden"}));
  EXPECT_EQ(respuesta, "hola mundo");
  EXPECT_EQ(f.LabelSubtitulo->text().toStdString(), "Subtitle");
  EXPECT_FALSE(f.isVisible());

  // The same form runs again, into files.
  const std::string fichero = dir.File("a.zip");
  DString nombre("stale");
  ASSERT_TRUE(f.Descarga_URL(s.Url("/con").c_str(), fichero.c_str(), "Sub", &nombre));
  EXPECT_EQ(nombre, "mapas.zip");
  EXPECT_EQ(test::Read_File(fichero), "PK-bytes");
  nombre = "stale";
  ASSERT_TRUE(f.Descarga_URL(s.Url("/sin").c_str(), fichero.c_str(), "Sub", &nombre));
  EXPECT_EQ(nombre, "");
  EXPECT_EQ(test::Read_File(fichero), "other bytes");
  for (const auto& c : cajas.guion->Cajas) ADD_FAILURE() << c.Texto;
}

TEST_F(Esperar_URL, AnErrorPageReachesTheCallerWhoTestsIt) {
  Servidor_HTTP s;  // nothing routed: 404 with an HTML body
  TForm_Esperar_URL f;
  const std::string fichero = dir.File("icon.png");
  DString respuesta;
  f.Pide_URL(s.Url("/missing").c_str(), respuesta, "");
  EXPECT_NE(respuesta.Vista().find("404 Not Found"), std::string_view::npos);
  f.Descarga_URL(s.Url("/missing").c_str(), fichero.c_str(), "");
  EXPECT_TRUE(Es_Pagina_Error(fichero.c_str()));
}

// A server's error status is a failed download: the box names it, the file
// that was there stays, and a picture the caller protects keeps out an error
// page that came as 200.
TEST_F(Esperar_URL, ARefusedDownloadSaysWhyAndKeepsTheFile) {
  Servidor_HTTP s;  // nothing routed: 404 with an HTML body
  Respuesta_HTTP roto;
  roto.estado = 503;
  roto.razon = "Service Unavailable";
  roto.cuerpo = "<html>busy</html>";
  s.Ruta("/busy", roto);
  s.Ruta("/page", std::string("<html><body>No picture today</body></html>"));
  const std::string fichero = dir.File("sponsor.png");
  const std::string bueno = "\x89PNG the picture of last week";
  struct Caso {
    const char* ruta;
    std::string caja;
  } casos[] = {
      {"/missing", "Error reading HTTP 404 Not Found"},
      {"/busy", "Error reading HTTP 503 Service Unavailable"},
      {"/page", "The server sent an error page in place of the file"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    test::Write_File(fichero, bueno);
    cajas.guion->Cajas.clear();
    TForm_Esperar_URL f;
    f.Internet.Rechaza_Paginas_Error = true;
    EXPECT_FALSE(f.Descarga_URL(s.Url(c.ruta).c_str(), fichero.c_str(), ""));
    EXPECT_EQ(test::Read_File(fichero), bueno);
    ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
    EXPECT_EQ(cajas.guion->Cajas[0].Texto, std::string(Idioma_Mapas.Texto(35)) + " (" + c.caja + ")");
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_TRUE(e.path().filename() == "sponsor.png" || e.path().filename() == "gps.ini") << e.path();
  }
}

TEST_F(Esperar_URL, ProgressShowsOnlyOnceThePositionIsKnown) {
  TForm_Esperar_URL f;
  f.Monitor.Reinicia();
  f.TimerProcesoTimer();
  EXPECT_EQ(f.LabelProgress->text().toStdString(), "");
  f.Monitor.Posicion = 5;
  f.Monitor.Total = 20;
  f.TimerProcesoTimer();
  EXPECT_EQ(f.LabelProgress->text().toStdString(), "5 of 20 bytes");
  EXPECT_EQ(f.ProgressBar1->maximum(), 20);
  EXPECT_EQ(f.ProgressBar1->value(), 5);
  EXPECT_EQ(f.TimerProceso->interval(), 300);
  EXPECT_EQ(f.Iniciado, 1);  // an activation outside a run starts nothing
  EXPECT_EQ(f.Muestra_Errores, 1);
  EXPECT_FALSE(f.TimerProceso->isActive());

  // A running download shows its bytes from the timer.
  Servidor_HTTP s;
  s.Ruta("/lento", Lento(2000));
  std::string visto;
  Cuando(&temporizadores, [&] { return f.LabelProgress->text().contains("of 2000 bytes"); },
         [&] { visto = f.LabelProgress->text().toStdString(); });
  const std::string fichero = dir.File("lento.bin");
  EXPECT_TRUE(f.Descarga_URL(s.Url("/lento").c_str(), fichero.c_str(), ""));
  EXPECT_NE(visto, "");
  EXPECT_EQ(test::Read_File(fichero).size(), 2000u);
}

TEST_F(Esperar_URL, ButtonEscAndCloseBoxEachCancelAndTheWindowWaitsForTheWorker) {
  Servidor_HTTP s;
  s.Ruta("/lento", Lento(100000));
  enum Modo { Boton, Esc, Cierre };
  for (Modo modo : {Boton, Esc, Cierre}) {
    SCOPED_TRACE(modo);
    cajas.guion->Cajas.clear();
    auto f = std::make_unique<TForm_Esperar_URL>();
    bool seguia_visible = false;
    Cuando(&temporizadores, [&] { return f->Monitor.Posicion.load() > 0; },
           [&] {
             if (modo == Boton) f->BotCancelar->click();
             if (modo == Esc) {
               QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
               QApplication::sendEvent(f.get(), &tecla);
             }
             if (modo == Cierre) f->close();
             // Only the worker's end message closes the window.
             seguia_visible = f->isVisible();
           });
    const std::string fichero = dir.File("cancelado.bin");
    EXPECT_FALSE(f->Descarga_URL(s.Url("/lento").c_str(), fichero.c_str(), ""));
    EXPECT_TRUE(seguia_visible);
    EXPECT_EQ(f->Tarea, nullptr);
    EXPECT_FALSE(std::filesystem::exists(fichero));
    ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
    EXPECT_EQ(cajas.guion->Cajas[0].Texto, "Error downloading (Operation Canceled)");
    EXPECT_EQ(cajas.guion->Cajas[0].Flags & plat::MB_ICONERROR, unsigned(plat::MB_ICONERROR));
    f.reset();  // deleted straight after, as callers do
  }
}

TEST_F(Esperar_URL, AnImmediateFailureShowsTheWindowThenTheBoxThenReturnsFalse) {
  TForm_Esperar_URL f;
  auto eventos = std::make_shared<Orden_Eventos>();
  eventos->Ventana = &f;
  f.installEventFilter(eventos.get());
  const auto anterior = plat::Set_Dialog_Handler(eventos);
  DString respuesta;
  const std::string url = "http://127.0.0.1:" + std::to_string(Puerto_Cerrado()) + "/x";
  EXPECT_FALSE(f.Pide_URL(url.c_str(), respuesta, ""));
  plat::Set_Dialog_Handler(anterior);
  f.removeEventFilter(eventos.get());
  EXPECT_EQ(eventos->Orden, (std::vector<std::string>{"window", "box over window", "hidden"}));
  ASSERT_EQ(eventos->Cajas.size(), 1u);
  EXPECT_EQ(eventos->Cajas[0].Texto.rfind("Error downloading (", 0), 0u);
  EXPECT_EQ(eventos->Cajas[0].Caption, f.windowTitle().toStdString());

  // Without the show-errors flag the failure is silent.
  f.Muestra_Errores = 0;
  EXPECT_FALSE(f.Pide_URL(url.c_str(), respuesta, ""));
  EXPECT_TRUE(cajas.guion->Cajas.empty());
  EXPECT_FALSE(f.Error.Es_Vacia());
}

}  // namespace
