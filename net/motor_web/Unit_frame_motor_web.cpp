// The browser engine of the web navigator (Qt WebEngine), a module the
// navigator loads when it shows its first page. Only Qt here: whatever the
// program decides about a page goes back through TEventosVistaWeb.
#include <QApplication>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <string>

#include "Unit_frame_motor_web.h"

namespace {

constexpr const char* kEsquema = "qvtx";

// The engine hands addresses over as QUrl, which takes what follows "//" as
// a host and refuses a script text there ("Senderix.Exec(1001)"). So every
// page's clicks on program links are caught first and sent on with the text
// after "qvtx:" escaped whole ("qvtx:%2F%2F..."), which the navigator turns
// back into the address as written.
constexpr const char* kScript_Enlaces = R"JS(
document.addEventListener('click', function (e) {
  var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
  if (!a) return;
  var h = a.getAttribute('href');
  if (!/^qvtx:/i.test(h)) return;
  e.preventDefault();
  e.stopPropagation();
  window.location.href = 'qvtx:' + encodeURIComponent(h.substring(5));
}, true);
)JS";

// Links of the program's scheme are handled before the browser starts them;
// one that still reaches the engine (a sub-resource) is refused.
class TManejadorQvtx : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// The navigator's page: the engine's navigation, window and dialog hooks.
class TPaginaNavegador : public QWebEnginePage {
 public:
  TPaginaNavegador(QWebEngineProfile* perfil, QWidget* navegador, TEventosVistaWeb* eventos, QObject* padre)
      : QWebEnginePage(perfil, padre), navegador_(navegador), eventos_(eventos) {}
  // Null once the navigator is gone.
  TEventosVistaWeb* Eventos() const { return navegador_ ? eventos_ : nullptr; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType tipo, bool marco_principal) override {
    if (!Eventos()) return true;
    // An address the engine could not hand over whole is no page.
    if (!url.isValid()) return false;
    return Eventos()->Peticion_Navegacion(url.toString(QUrl::FullyEncoded).toStdString(), tipo == NavigationTypeFormSubmitted,
                                          tipo == NavigationTypeTyped, marco_principal,
                                          tipo == NavigationTypeRedirect);
  }
  QWebEnginePage* createWindow(WebWindowType) override;
  // Silent: the pages show no dialogs of their own.
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

 private:
  QPointer<QWidget> navegador_;
  TEventosVistaWeb* eventos_;
};

class TVistaMotor : public QWebEngineView, public TVistaWeb {
 public:
  TVistaMotor(QWidget* padre, TEventosVistaWeb* eventos);
  QWidget* Widget() override { return this; }
  void Carga(const QUrl& url) override { load(url); }
  QUrl Url() const override { return url(); }
  void Para() override { stop(); }
};

QWebEnginePage* TPaginaNavegador::createWindow(WebWindowType) {
  TVistaWeb* vista = Eventos() ? Eventos()->Nueva_Ventana() : nullptr;
  // Only this module makes views.
  return vista ? static_cast<TVistaMotor*>(vista)->page() : nullptr;
}

// The one browser profile of the program (off the record), with the scheme's
// handler, the links' script and the download hook.
QWebEngineProfile* Perfil() {
  static QPointer<QWebEngineProfile> perfil;
  if (!perfil) {
    static bool registrado = false;
    if (!registrado) {
      registrado = true;
      // Path syntax keeps the script text as it was written (no host rules).
      QWebEngineUrlScheme esquema(kEsquema);
      esquema.setSyntax(QWebEngineUrlScheme::Syntax::Path);
      QWebEngineUrlScheme::registerScheme(esquema);
    }
    perfil = new QWebEngineProfile(qApp);
    perfil->installUrlSchemeHandler(kEsquema, new TManejadorQvtx(perfil));
    QWebEngineScript enlaces;
    enlaces.setName("enlaces_programa");
    enlaces.setSourceCode(kScript_Enlaces);
    enlaces.setInjectionPoint(QWebEngineScript::DocumentCreation);
    enlaces.setWorldId(QWebEngineScript::ApplicationWorld);
    enlaces.setRunsOnSubFrames(true);
    perfil->scripts()->insert(enlaces);
    QObject::connect(perfil, &QWebEngineProfile::downloadRequested, perfil, [](QWebEngineDownloadRequest* d) {
      auto* pagina = dynamic_cast<TPaginaNavegador*>(d->page());
      if (!pagina || !pagina->Eventos()) return;
      if (pagina->Eventos()->Descarga_Fichero(d->url().toString(QUrl::FullyEncoded).toStdString(),
                                              d->isSavePageDownload()))
        d->cancel();
    });
  }
  return perfil;
}

TVistaMotor::TVistaMotor(QWidget* padre, TEventosVistaWeb* eventos) : QWebEngineView(padre) {
  setObjectName("CppWebBrowser1");
  auto* pagina = new TPaginaNavegador(Perfil(), padre, eventos, this);
  pagina->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  setPage(pagina);
  QPointer<QWidget> navegador(padre);
  auto vivo = [navegador, eventos]() -> TEventosVistaWeb* { return navegador ? eventos : nullptr; };
  connect(pagina, &QWebEnginePage::loadProgress, this, [vivo](int p) {
    if (auto* e = vivo()) e->Progreso_Carga(p);
  });
  connect(pagina, &QWebEnginePage::loadFinished, this, [vivo](bool ok) {
    if (auto* e = vivo()) e->Fin_Carga(ok);
  });
  connect(pagina, &QWebEnginePage::titleChanged, this, [vivo](const QString& t) {
    if (auto* e = vivo()) e->Cambia_Titulo(t);
  });
  connect(pagina, &QWebEnginePage::windowCloseRequested, this, [vivo] {
    if (auto* e = vivo()) e->Cierra_Ventana();
  });
  connect(pagina, &QWebEnginePage::geometryChangeRequested, this, [vivo](const QRect& r) {
    if (auto* e = vivo()) e->Pide_Geometria(r);
  });
  connect(pagina, &QWebEnginePage::loadingChanged, this, [vivo](const QWebEngineLoadingInfo& info) {
    // A navigation the router cancelled is no error.
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != -3)
      if (auto* e = vivo()) e->Error_Navegacion(info.url().toString(QUrl::FullyEncoded).toStdString(), info.errorCode());
  });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TVistaWeb* Senderix_Crea_Vista_Web(QWidget* padre,
                                                                                     TEventosVistaWeb* eventos) {
  return new TVistaMotor(padre, eventos);
}
