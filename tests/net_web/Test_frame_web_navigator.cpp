// The web navigator in a real browser: a local page's program links, a page
// of an untrusted site asking first, a window a page opens, a download from a
// trusted site whose announced name tries to leave the temporary folder, and
// the copy button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Plat_folders.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_frame_web_navigator.h"

namespace {

namespace fs = std::filesystem;

bool Espera(const std::function<bool()>& hecho, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!hecho()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void Escribe(const std::string& f, const std::string& texto) { test::Write_File(f, texto); }

// The navigator's browser, a view of the engine's module.
QWebEngineView* Vista(const TFrame_Web_Navigator* n) {
  return n->Navegador ? qobject_cast<QWebEngineView*>(n->Navegador->Widget()) : nullptr;
}

class NavegadorWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    anterior_ = config;
    cfg_ = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = cfg_.get();
    fs::create_directories(dir.File("temp"));
    config->Temporal.Set_Valor(dir.File("temp").c_str());
    // The pages written here are the program's own: local pages elsewhere are asked about.
    carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(dir.Path());
    pregunta_ = TFrame_Web_Navigator::Pregunta_Script;
    externo_ = TFrame_Web_Navigator::Abre_Externo;
    tipo_ = TFrame_Web_Navigator::Tipo_Fichero;
    // The program's kinds of the extensions used here.
    TFrame_Web_Navigator::Tipo_Fichero = [](const char* f) {
      const std::string s(f);
      auto acaba = [&](const char* e) { return s.size() >= std::strlen(e) && s.compare(s.size() - std::strlen(e), std::strlen(e), e) == 0; };
      return acaba(".gpx") ? 19 : acaba(".jpg") ? 36 : -1;
    };
    TFrame_Web_Navigator::Pregunta_Script = [this](const std::string& host) {
      preguntas.push_back(host);
      return respuesta;
    };
    TFrame_Web_Navigator::Abre_Externo = [this](const std::string& url) {
      externos.push_back(url);
      return true;
    };
    nav = std::make_unique<TFrame_Web_Navigator>();
    nav->resize(500, 400);
    nav->OnEjecutaScript = [this](const char* t, DString&, DString&, uint8_t flag) {
      scripts.push_back(t);
      EXPECT_EQ(flag, 1);
      return true;
    };
    nav->OnAbreFichero = [this](const char* f) { ficheros.push_back(f); };
    nav->OnCierra = [this] { ++cierres; };
    nav->show();
  }
  void TearDown() override {
    nav.reset();
    QApplication::processEvents();
    TFrame_Web_Navigator::Pregunta_Script = pregunta_;
    plat::Set_Program_Folder(carpeta_);
    TFrame_Web_Navigator::Abre_Externo = externo_;
    TFrame_Web_Navigator::Tipo_Fichero = tipo_;
    config = anterior_;
  }

  std::string Url_Pagina() { return Vista(nav.get())->url().toString().toStdString(); }
  bool Carga(const std::string& url) {
    bool fin = false;
    nav->Abre_URL(url.c_str(), "prueba");
    // The connection ends with this call: a later page's end would write to a dead frame.
    QObject contexto;
    QObject::connect(Vista(nav.get())->page(), &QWebEnginePage::loadFinished, &contexto, [&fin](bool) { fin = true; });
    // The first page also starts the engine's own processes, which a loaded
    // machine may take well over half a minute to do.
    return Espera([&] { return fin; }, 120000);
  }
  // Clicks the element with that id as a user does.
  void Pulsa(const std::string& id, QWebEnginePage* pagina = nullptr) {
    (pagina ? pagina : Vista(nav.get())->page())
        ->runJavaScript(QString::fromStdString("document.getElementById('" + id + "').click();"));
  }

  test::Temp_Dir dir;
  test::Guion_Instalado cajas;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  std::function<bool(const std::string&)> pregunta_, externo_;
  std::string carpeta_;
  std::function<int(const char*)> tipo_;
  std::unique_ptr<TFrame_Web_Navigator> nav;
  std::vector<std::string> scripts, ficheros, preguntas, externos;
  bool respuesta = false;
  int cierres = 0;
};

TEST_F(NavegadorWeb, LocalPageLinksRunScriptsAndOpenFiles) {
  Escribe(dir.File("tour.sxs"), "Senderix.Exec(7);");
  Escribe(dir.File("ruta.gpx"), "<gpx/>");
  Escribe(dir.File("foto.jpg"), "x");
  Escribe(dir.File("p.html"),
          "<html><body>"
          "<a id='q' href='qvtx://Senderix.Exec(1001)'>q</a>"
          "<a id='s' href='tour.sxs?n=5&m=7&t=%22a%22'>s</a>"
          "<a id='g' href='ruta.gpx'>g</a>"
          "<a id='e' href='http://example.com/a.html?VetraOpenExternaly=1'>e</a>"
          "<a id='c' href='qvtx://Senderix.CloseWeb()'>c</a>"
          "<a id='j' href='foto.jpg'>j</a>"
          "</body></html>");
  ASSERT_TRUE(Carga(dir.File("p.html")));
  EXPECT_TRUE(nav->PanelAux->isVisible());
  const std::string pagina = Url_Pagina();

  Pulsa("q");
  ASSERT_TRUE(Espera([&] { return scripts.size() == 1; }));
  EXPECT_EQ(scripts[0], "Senderix.Exec(1001)");
  Pulsa("s");
  ASSERT_TRUE(Espera([&] { return scripts.size() == 2; }));
  EXPECT_EQ(scripts[1], "n=5;m=7;t=\"a\";\r\nSenderix.Exec(7);");
  Pulsa("g");
  ASSERT_TRUE(Espera([&] { return ficheros.size() == 1; }));
  EXPECT_EQ(ficheros[0], dir.File("ruta.gpx"));
  Pulsa("e");
  ASSERT_TRUE(Espera([&] { return externos.size() == 1; }));
  EXPECT_EQ(externos[0], "http://example.com/a.html?");
  Pulsa("c");
  ASSERT_TRUE(Espera([&] { return cierres == 1; }));
  // Every one of those left the page where it was, with nobody asked.
  EXPECT_EQ(Url_Pagina(), pagina);
  EXPECT_TRUE(preguntas.empty());
  // A photo is the browser's.
  Pulsa("j");
  ASSERT_TRUE(Espera([&] { return Url_Pagina().find("foto.jpg") != std::string::npos; }));
  EXPECT_EQ(ficheros.size(), 1u);
  EXPECT_EQ(nav->URL_Actual.Texto(), "file://" + dir.File("foto.jpg"));
}

TEST_F(NavegadorWeb, UntrustedSiteIsAskedFirst) {
  test::Servidor_HTTP web;
  web.Ruta("/p.html", "<html><body><a id='q' href='qvtx://Senderix.Exec(5)'>q</a>"
                      "<a id='s' href='/tour.sxs?n=1'>s</a></body></html>");
  web.Ruta("/tour.sxs", "Senderix.Exec(6);");
  ASSERT_TRUE(Carga(web.Url("/p.html")));
  respuesta = false;
  Pulsa("q");
  ASSERT_TRUE(Espera([&] { return preguntas.size() == 1; }));
  EXPECT_EQ(preguntas[0], web.Direccion());
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(scripts.empty());
  respuesta = true;
  Pulsa("q");
  ASSERT_TRUE(Espera([&] { return scripts.size() == 1; }));
  EXPECT_EQ(scripts[0], "Senderix.Exec(5)");
  EXPECT_EQ(preguntas.size(), 2u);
  // A script file of that site: downloaded under the wait window, then run.
  Pulsa("s");
  ASSERT_TRUE(Espera([&] { return scripts.size() == 2; }));
  EXPECT_EQ(scripts[1], "n=1;\r\nSenderix.Exec(6);");
  EXPECT_EQ(preguntas.size(), 3u);
  // Listed as trusted, it is not asked about any more.
  config->Graba_Valor("Internet", "Trusted_Sites", web.Base().c_str());
  Pulsa("q");
  ASSERT_TRUE(Espera([&] { return scripts.size() == 3; }));
  EXPECT_EQ(preguntas.size(), 3u);
}

TEST_F(NavegadorWeb, WindowOpenGetsAStayOnTopNavigator) {
  Escribe(dir.File("hija.html"), "<html><body><a id='q' href='qvtx://Senderix.Exec(9)/'>q</a>"
                                 "<a id='c' href='qvtx://Senderix.CloseWeb()'>c</a></body></html>");
  Escribe(dir.File("p.html"),
          "<html><body><a id='w' href='#' onclick=\"window.open('hija.html'); return false;\">w</a></body></html>");
  ASSERT_TRUE(Carga(dir.File("p.html")));
  Pulsa("w");
  QWidget* ventana = nullptr;
  ASSERT_TRUE(Espera([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "Ventana_Web" && w->isVisible()) ventana = w;
    return ventana != nullptr;
  }));
  EXPECT_EQ(ventana->size(), QSize(600, 400));
  EXPECT_TRUE(ventana->windowFlags() & Qt::WindowStaysOnTopHint);
  auto* hija = ventana->findChild<TFrame_Web_Navigator*>();
  ASSERT_NE(hija, nullptr);
  EXPECT_EQ(hija->Ventana_Propia, ventana);
  ASSERT_TRUE(Espera([&] { return Vista(hija)->url().toString().endsWith("hija.html"); }));
  ASSERT_TRUE(Espera([&] { return !Vista(hija)->page()->isLoading(); }));
  // Its links reach the same program.
  Pulsa("q", Vista(hija)->page());
  ASSERT_TRUE(Espera([&] { return scripts.size() == 1; }));
  EXPECT_EQ(scripts[0], "Senderix.Exec(9)");
  // Its close link closes that window, not the docked navigator.
  QPointer<QWidget> vigila(ventana);
  Pulsa("c", Vista(hija)->page());
  ASSERT_TRUE(Espera([&] { return vigila.isNull(); }));
  EXPECT_EQ(cierres, 0);
}

TEST_F(NavegadorWeb, TrustedDownloadStaysInTheTemporaryFolder) {
  test::Servidor_HTTP web;
  test::Respuesta_HTTP r;
  r.cabeceras = {"Content-Type: application/octet-stream", "Content-Disposition: attachment; filename=\"../x.gpx\""};
  r.cuerpo = "<gpx/>";
  web.Ruta("/d", r);
  web.Ruta("/p.html", "<html><body><a id='d' href='/d'>d</a></body></html>");
  config->Graba_Valor("Internet", "Trusted_Sites", web.Base().c_str());
  ASSERT_TRUE(Carga(web.Url("/p.html")));
  Pulsa("d");
  ASSERT_TRUE(Espera([&] { return ficheros.size() == 1; }));
  EXPECT_EQ(ficheros[0], dir.File("temp/x.gpx"));
  EXPECT_EQ(test::Read_File(dir.File("temp/x.gpx")), "<gpx/>");
  EXPECT_FALSE(fs::exists(dir.File("x.gpx")));
}

TEST_F(NavegadorWeb, AFailedNavigationAsksTheErrorCallback) {
  Escribe(dir.File("otra.html"), "<html><body>otra</body></html>");
  struct Error {
    std::string nombre, url;
    int navegaciones, estado;
  };
  std::vector<Error> errores;
  std::string nueva;
  bool cerrar = false;
  nav->OnErrorNavegacion = [&](const char* nombre, int n, const char* url, DString& otra, int estado, bool& cancela,
                               bool& cierra) {
    errores.push_back({nombre, url, n, estado});
    otra = nueva.c_str();
    cancela = true;
    cierra = cerrar;
  };
  // Nothing listens on port 9: the callback names the navigator and the
  // address, and its replacement address is shown instead.
  const std::string muerta = "http://127.0.0.1:9/p.html";
  nueva = "file://" + dir.File("otra.html");
  nav->Abre_URL(muerta.c_str(), "inicio");
  ASSERT_TRUE(Espera([&] { return !errores.empty(); }));
  EXPECT_EQ(errores[0].nombre, "inicio");
  EXPECT_EQ(errores[0].url, muerta);
  EXPECT_GE(errores[0].navegaciones, 1);
  EXPECT_NE(errores[0].estado, 0);
  ASSERT_TRUE(Espera([&] { return Url_Pagina().find("otra.html") != std::string::npos; }));
  EXPECT_EQ(cierres, 0);
  // Asked to close: the navigator asks its host.
  nueva.clear();
  cerrar = true;
  nav->Abre_URL(muerta.c_str(), "inicio");
  ASSERT_TRUE(Espera([&] { return cierres == 1; }));
  EXPECT_EQ(errores.size(), 2u);
}

TEST_F(NavegadorWeb, CopyPutsALocalPageOnTheClipboard) {
  Escribe(dir.File("p.html"), "<html><body>Hola</body></html>");
  QApplication::clipboard()->setText("antes");
  ASSERT_TRUE(Carga(dir.File("p.html")));
  nav->ButtonCopiar->click();
  const QMimeData* m = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(m->hasFormat("text/html"));
  const std::string t = m->data("text/html").toStdString();
  EXPECT_EQ(t.rfind("Version:0.9\r\nStartHTML:", 0), 0u) << t;
  EXPECT_NE(t.find("<body><!--StartFragment-->Hola</body><!--EndFragment-->"), std::string::npos);
  EXPECT_NE(t.find("SourceURL:file://" + dir.File("p.html")), std::string::npos);

  // A page from the web: nothing.
  test::Servidor_HTTP web;
  web.Ruta("/p.html", "<html><body>Web</body></html>");
  QApplication::clipboard()->setText("antes");
  ASSERT_TRUE(Carga(web.Url("/p.html")));
  nav->ButtonCopiar->click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "antes");
}

}  // namespace
