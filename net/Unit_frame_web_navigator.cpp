/*
 * Shows web pages in a frame and settles what becomes of each navigation the engine asks about. A
 * request enters at Peticion_Navegacion, and Antes_Navegar puts it with a TEstadoWeb to
 * Decide_Navegacion: a plain page is left to the browser, while other outcomes are refused there
 * and carried out by Ejecuta_Decision, at once or from a zero timer. Downloads follow the same
 * pattern, with a quick answer first and the fetch afterwards. ocupado_web, paso_libre_ and
 * URL_Actual carry state between these calls. Crea_Navegador must have made a browser before
 * Navega has any effect; Abre_URL does both in that order.
 */
#include "Unit_frame_web_navigator.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QOpenGLContext>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QSurfaceFormat>
#include <QTimer>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Avisos.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_dynlib.h"
#include "Plat_folders.h"
#include "Plat_shell.h"
#include "Registra.h"
#include "Temporales.h"
#include "Unit_form_esperar_url.h"

// Qt Gui exports these two functions but its public headers do not declare them, so the signatures
// here must match the Qt library that is linked.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// A program link's address as written: the engine hands them over with the
// text after "qvtx:" escaped whole (its links' script does so, since QUrl
// takes what follows "//" as a host and refuses a script text there).
std::string Direccion_Enlace(const std::string& url) {
  if (url.size() >= 5 && Compara_N_Sin_Mayusculas(url.c_str(), "qvtx:", 5) == 0)
    return "qvtx:" + Decodifica_Porcentajes(url.substr(5));
  return url;
}

// The engine composes its pages in a context that shares its textures with
// the windows' ones. A program that links the engine has the application
// object make that context at its start; the module loaded later finds it
// made here first, as the engine asks.
void Contexto_Compartido() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // A context that is already shared stays in place, since other contexts may be sharing with it.
  if (qt_gl_global_share_context()) return;
  // Owned by the application object, so it outlives the frames and their browsers.
  auto* contexto = new QOpenGLContext(qApp);
  contexto->setFormat(QSurfaceFormat::defaultFormat());
  if (!contexto->create()) {
    delete contexto;
    return;
  }
  qt_gl_set_global_share_context(contexto);
}

// The engine's module, loaded once and kept: the engine cannot be unloaded.
TCreaVistaWeb Motor_Web() {
  // The initializer runs once, so a failure is remembered too: later calls return null without
  // trying again or repeating the log line. The library object is static because the function
  // pointer is valid only while the module stays loaded.
  static TCreaVistaWeb crea = [] {
    Contexto_Compartido();
    static plat::Dynamic_Library modulo;
    const std::string ruta = QCoreApplication::applicationDirPath().toStdString() + "/../lib/" + kModulo_Web;
    TCreaVistaWeb f = nullptr;
    if (modulo.Load(ruta)) f = modulo.Function<TCreaVistaWeb>(kCrea_Vista_Web);
    if (!f) {
      DString l;
      l.Formatea("Web: the browser engine could not be loaded: %s", modulo.Error().c_str());
      Traza(l.Texto());
    }
    return f;
  }();
  return crea;
}

bool Empieza_Sin(const std::string& s, const char* p) {
  return Compara_N_Sin_Mayusculas(s.c_str(), p, int(std::strlen(p))) == 0;
}

bool Lee_Texto(const std::string& ruta, DString& texto) {
  TFicheroQOR f;
  if (!f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO)) return false;
  const bool ok = f.Lee_Todo(texto);
  f.Cierra();
  return ok;
}

}  // namespace

// An answer other than Yes, closing the box included, refuses the script.
std::function<bool(const std::string&)> TFrame_Web_Navigator::Pregunta_Script = [](const std::string& host) {
  const DString texto = Formatea_Idioma(Idioma_DorodEDE.Texto(212), host.c_str());
  return plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1),
                           plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2) == plat::IDYES;
};

std::function<int(const char*)> TFrame_Web_Navigator::Tipo_Fichero = [](const char*) { return -1; };

std::function<bool(const std::string&)> TFrame_Web_Navigator::Abre_Externo = [](const std::string& url) {
  return plat::Shell_Open(url);
};

TFrame_Web_Navigator::TFrame_Web_Navigator(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Web_Navigator");
  // The main window closes its frames by this kind.
  setProperty("clase_frame", "TFrame_Navegador");
  auto* capas = new QVBoxLayout(this);
  capas->setContentsMargins(0, 0, 0, 0);
  capas->setSpacing(0);
  PanelAux = new QWidget(this);
  PanelAux->setObjectName("PanelAux");
  PanelAux->setFixedHeight(23);
  auto* fila = new QHBoxLayout(PanelAux);
  fila->setContentsMargins(2, 2, 2, 2);
  ButtonCopiar = new QPushButton("Copy", PanelAux);
  ButtonCopiar->setObjectName("ButtonCopiar");
  ButtonCopiar->setFixedSize(73, 17);
  ProgressBarWeb = new QProgressBar(PanelAux);
  ProgressBarWeb->setObjectName("ProgressBarWeb");
  ProgressBarWeb->setTextVisible(false);
  ImageLock = new QLabel(PanelAux);
  ImageLock->setObjectName("ImageLock");
  ImageLock->setFixedSize(16, 21);
  ImageLock->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(16, 16));
  ImageLock->hide();
  fila->addWidget(ButtonCopiar);
  fila->addWidget(ProgressBarWeb, 1);
  fila->addWidget(ImageLock);
  // This stretch at index 0 keeps the browser's place above the panel; Crea_Navegador looks for it
  // there and swaps it for the view.
  capas->addStretch(1);
  capas->addWidget(PanelAux);
  PanelAux->hide();
  connect(ButtonCopiar, &QPushButton::clicked, this, [this] { ButtonCopiarClick(); });
}

// Deleted here and not left to QWidget's cleanup of its children, which runs after this class's
// own members are gone, while the view still has this frame as its event receiver.
TFrame_Web_Navigator::~TFrame_Web_Navigator() { delete Navegador; }

bool TFrame_Web_Navigator::Motivo_Mostrado = false;

std::string TFrame_Web_Navigator::Motivo_Sin_Motor(bool root, const char* sin_sandbox, const char* opciones,
                                                   const std::string& argumentos) {
  if (!root) return "";
  // Unset, empty and "0" all mean that the sandbox is still on; another value, such as "1", lets
  // the engine start.
  if (sin_sandbox && *sin_sandbox && std::strcmp(sin_sandbox, "0") != 0) return "";
  // The blanks around each part make the search match a whole word: "--no-sandbox" alone becomes "
  // --no-sandbox  " and is found, whereas "--no-sandbox-x" is not.
  const std::string o = std::string(" ") + (opciones ? opciones : "") + " " + argumentos + " ";
  if (o.find(" --no-sandbox ") != std::string::npos) return "";
  return "Senderix runs as the administrator (root), and its web browser does not start so: it would end "
         "the program. Web pages are not shown; start Senderix as an ordinary user to see them.";
}

void TFrame_Web_Navigator::Crea_Navegador() {
  // The old view goes first, with its page and history, so a caller that wants a page must load it
  // again. The pointer is cleared before the early returns below, which leaves Navega and the
  // other users a null to test.
  delete Navegador;
  Navegador = nullptr;
  // Dispatch compares this with the current window to learn whether the frame has moved since.
  ventana_creacion_ = window();
  std::string argumentos;
  for (const QString& a : QCoreApplication::arguments()) argumentos += " " + a.toStdString();
  const std::string motivo = Motivo_Sin_Motor(::geteuid() == 0, std::getenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                              std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), argumentos);
  if (!motivo.empty()) {
    // A warning, not a box: at start-up (the start page) nothing waits for it.
    if (!Motivo_Mostrado) {
      Motivo_Mostrado = true;
      Envia_Aviso(Aviso_Sin_Motor, motivo.c_str(), 0);
    }
    return;
  }
  const TCreaVistaWeb crea = Motor_Web();
  if (!crea) return;
  // The frame is passed twice: as the view's parent widget and as the receiver of its events.
  Navegador = crea(this, this);
  auto* capas = static_cast<QVBoxLayout*>(layout());
  // The browser fills the frame above the bottom panel.
  if (QLayoutItem* hueco = capas->itemAt(0); hueco && hueco->spacerItem()) delete capas->takeAt(0);
  capas->insertWidget(0, Navegador->Widget(), 1);
  Navegador->Widget()->show();
}

void TFrame_Web_Navigator::Fin_Carga(bool ok) {
  CppWebBrowser1DownloadComplete();
  Icono_Seguro(Navegador && Navegador->Url().scheme() == "https" ? 1 : 0);
  // Told last, when the bar and the lock icon already show the final state.
  if (OnCargada) OnCargada(ok);
}

void TFrame_Web_Navigator::Pide_Geometria(const QRect& r) {
  // Only the size of the requested rectangle is used, and both setters ignore a frame without its
  // own window, so a page cannot resize the window of a docked navigator.
  Pon_Ancho(r.width());
  Pon_Alto(r.height());
}

void TFrame_Web_Navigator::Abre_URL(const char* url, const char* nombre) {
  ventana_creacion_ = nullptr;
  ProgressBarWeb->show();
  PanelAux->show();
  ButtonCopiar->show();
  // Each call makes a fresh browser. The address is stored before Navega because Dispatch and the
  // state of a redirect read URL_Actual, and the count restarts so that OnErrorNavegacion gets the
  // navigations since this address.
  Crea_Navegador();
  URL_Actual = url ? url : "";
  Nombre = nombre ? nombre : "";
  Num_Navegaciones = 0;
  Navega(URL_Actual.Texto());
}

void TFrame_Web_Navigator::Navega(const char* url) {
  if (!Navegador || !url) return;
  const QString u = QString::fromUtf8(url);
  // An absolute path becomes a file address; other text goes through fromUserInput, which adds a
  // scheme to a bare host name.
  Navegador->Carga(u.startsWith('/') ? QUrl::fromLocalFile(u) : QUrl::fromUserInput(u));
}

int TFrame_Web_Navigator::Dispatch(uint32_t mensaje) {
  switch (mensaje) {
    case kAncho_Preferido: return Ancho_Preferido;
    case kAlto_Preferido: return 350;
    case kNuevo_Lugar:
      // Docked or undocked: a browser keeps to the window it was made in.
      if (Navegador && window() != ventana_creacion_) {
        // The new view starts from URL_Actual, the last main-frame address let through, so scroll
        // position, typed text and history do not survive the move.
        Crea_Navegador();
        Navega(URL_Actual.Texto());
      }
      return 0;
    case kPuede_Flotar: return 1;
    default: return 0;
  }
}

void TFrame_Web_Navigator::CppWebBrowser1ProgressChange(int progreso, int maximo) {
  ProgressBarWeb->setMaximum(maximo);
  ProgressBarWeb->setValue(progreso);
  // Zero progress hides the bar, so it appears only once something has loaded;
  // CppWebBrowser1DownloadComplete hides it again at the end.
  ProgressBarWeb->setVisible(progreso > 0);
}

void TFrame_Web_Navigator::CppWebBrowser1DownloadComplete() { ProgressBarWeb->hide(); }

void TFrame_Web_Navigator::Cambia_Titulo(const QString& titulo) {
  if (Ventana_Propia) Ventana_Propia->setWindowTitle(titulo);
}

void TFrame_Web_Navigator::Icono_Seguro(int tipo) { ImageLock->setVisible(tipo != 0); }

void TFrame_Web_Navigator::Pon_Ancho(int ancho) {
  if (Ventana_Propia && ancho > 0) Ventana_Propia->resize(ancho, Ventana_Propia->height());
}

void TFrame_Web_Navigator::Pon_Alto(int alto) {
  if (Ventana_Propia && alto > 0) Ventana_Propia->resize(Ventana_Propia->width(), alto);
}

// Returns the view in which the engine will open the new page, or null when no browser could be
// made. No address is loaded here: the engine does that itself through the returned view.
TVistaWeb* TFrame_Web_Navigator::Nueva_Ventana() {
  // A window of its own, closed with the program's windows.
  auto* forma = new QWidget(window(), Qt::Window | Qt::WindowStaysOnTopHint);
  forma->setObjectName("Ventana_Web");
  forma->setAttribute(Qt::WA_DeleteOnClose);
  auto* capas = new QVBoxLayout(forma);
  capas->setContentsMargins(0, 0, 0, 0);
  auto* nuevo = new TFrame_Web_Navigator(forma);
  capas->addWidget(nuevo);
  nuevo->Crea_Navegador();
  // Only these two callbacks are handed on. OnErrorNavegacion, OnCargada and OnCierra stay empty
  // in the new navigator, which closes through Ventana_Propia instead.
  nuevo->OnEjecutaScript = OnEjecutaScript;
  nuevo->OnAbreFichero = OnAbreFichero;
  nuevo->Ventana_Propia = forma;
  // Its pages speak for the page that opened it.
  const std::string origen = Navegador ? Navegador->Url().toString(QUrl::FullyEncoded).toStdString() : "";
  // An opener whose browser has no address yet passes on its own Origen, so a chain of windows
  // still leads back to the page that began it.
  nuevo->Origen = origen.empty() ? Origen : origen;
  nuevo->PanelAux->show();
  nuevo->ButtonCopiar->show();
  forma->resize(600, 400);
  forma->show();
  return nuevo->Navegador;
}

void TFrame_Web_Navigator::Cierra_Propia() {
  if (!Ventana_Propia) return;
  QWidget* forma = Ventana_Propia;
  // Cleared before hiding, so a further close request that arrives before the deferred deletion
  // finds nothing left to do.
  Ventana_Propia = nullptr;
  forma->hide();
  // Not inside the engine's event that asked for it.
  forma->deleteLater();
}

void TFrame_Web_Navigator::Cierra_Ventana() {
  // A navigator in its own window closes itself; a docked one can only ask its host, and without
  // OnCierra nothing happens.
  if (Ventana_Propia)
    Cierra_Propia();
  else if (OnCierra)
    OnCierra();
}

void TFrame_Web_Navigator::Error_Navegacion(const std::string& url, int estado) {
  if (!OnErrorNavegacion) return;
  DString nueva;
  bool cancela = false, cierra = false;
  // The host answers through the last parameters. Stopping comes first, and closing wins over a
  // replacement: with both cierra and nueva set, the window closes and nueva is not loaded.
  OnErrorNavegacion(Nombre.Texto(), Num_Navegaciones, url.c_str(), nueva, estado, cancela, cierra);
  if (cancela && Navegador) Navegador->Para();
  if (cierra) {
    Cierra_Ventana();
    return;
  }
  if (!nueva.Es_Vacia()) Navega(nueva.Texto());
}

TEstadoWeb TFrame_Web_Navigator::Estado(bool programa, bool marco_principal, bool redireccion) const {
  TEstadoWeb e;
  e.Hay_Script = bool(OnEjecutaScript);
  e.Hay_Fichero = bool(OnAbreFichero);
  const std::string pagina = Navegador ? Navegador->Url().toString(QUrl::FullyEncoded).toStdString() : "";
  // Chooses the page in whose name the request is judged. An address loaded by the program speaks
  // for Origen, which is empty in the program's own navigator. A redirect speaks for URL_Actual,
  // because the browser may still report the page before it. A click speaks for the page shown, or
  // for Origen while a new window is still blank.
  if (programa)
    e.Pagina = Origen;
  else if (redireccion)
    e.Pagina = URL_Actual.Es_Vacia() ? pagina : URL_Actual.Texto();  // the server that sent the browser on
  else
    e.Pagina = pagina.empty() || pagina == "about:blank" ? Origen : pagina;
  e.Marco_Principal = marco_principal;
  // Asked for on each navigation and not kept in the frame.
  e.Sitios_Confianza = Lee_Sitios_Confianza();
  e.Carpetas_Confianza = {plat::Program_Folder(), TGestorArchivosTemporales::Directorio_Temporal().Texto()};
  e.Tipo_Extension = Tipo_Fichero;
  e.Pregunta_Script = Pregunta_Script;
  return e;
}

void TFrame_Web_Navigator::Ejecuta(const std::string& texto) {
  DString error, resultado;
  // The error and result texts are dropped; without a callback the script is ignored.
  if (OnEjecutaScript) OnEjecutaScript(texto.c_str(), error, resultado, 1);
}

namespace {
// Set while the navigator handles a link (its download and question windows
// let the engine's events through): a navigation started meanwhile passes
// untouched.
bool ocupado_web = false;
// Bound to a scope so that each return path clears the flag. The flag belongs to the file and not
// to a frame, so a link handled in one navigator also lets navigations in the others pass.
struct TOcupado {
  TOcupado() { ocupado_web = true; }
  ~TOcupado() { ocupado_web = false; }
};
}  // namespace

bool TFrame_Web_Navigator::Peticion_Navegacion(const std::string& url, bool post, bool programa,
                                               bool marco_principal, bool redireccion) {
  // The engine's form of the address must be unescaped first, since the decision works on the
  // script text as written.
  return Antes_Navegar(Direccion_Enlace(url), post, programa, marco_principal, redireccion);
}

bool TFrame_Web_Navigator::Antes_Navegar(const std::string& url, bool post, bool programa, bool marco_principal,
                                         bool redireccion) {
  // Counts each request, including frames inside the page and those refused below.
  ++Num_Navegaciones;
  if (ocupado_web) return true;
  // The navigation this navigator let through itself (a script file that
  // could not be read is then shown by the browser).
  if (!paso_libre_.empty() && url == paso_libre_) {
    paso_libre_.clear();
    if (marco_principal) URL_Actual = url.c_str();
    return true;
  }
  TOcupado marca;
  // Kept for Descarga_Fichero, which gets no form flag of its own.
  Post = post ? 1 : 0;
  TEstadoWeb estado = Estado(programa, marco_principal, redireccion);
  // The engine waits inside this call: anything that shows a window (the
  // question, the download, a box) runs just after it, on its own.
  std::string dudoso;
  bool pregunta = false;
  // Stands in for the real question: it notes the host and answers no. The flag then tells "would
  // have to ask" apart from a decision that needed no question.
  estado.Pregunta_Script = [&](const std::string& host) {
    pregunta = true;
    dudoso = host;
    return false;
  };
  const TDecisionWeb d = Decide_Navegacion(url, estado);
  if (pregunta) {
    QPointer<TFrame_Web_Navigator> yo(this);
    // The copied state still describes the page as it was at the click, even if the browser has
    // moved on. The timer is dropped if the frame dies before it fires, and the QPointer covers a
    // frame deleted while the question box is open.
    QTimer::singleShot(0, this, [yo, url, estado, dudoso]() mutable {
      TOcupado marca;
      if (!yo || !Pregunta_Script || !Pregunta_Script(dudoso)) return;
      // Asked once: the same navigation does not ask again.
      estado.Pregunta_Script = [](const std::string&) { return true; };
      if (yo) yo->Ejecuta_Decision(url, Decide_Navegacion(url, estado), estado);
    });
    return false;
  }
  if (d.Accion == TAccionWeb::Navega) {
    // Frames inside the page do not touch URL_Actual; otherwise the Copy button and a re-created
    // browser would take a frame's address for the page's.
    if (marco_principal) URL_Actual = url.c_str();
    return true;
  }
  if (d.Accion == TAccionWeb::Script_Fichero) {
    QPointer<TFrame_Web_Navigator> yo(this);
    // Deferred because this decision may open the download window or an error box.
    QTimer::singleShot(0, this, [yo, url, d, estado] {
      TOcupado marca;
      if (yo) yo->Ejecuta_Decision(url, d, estado);
    });
    return false;
  }
  Ejecuta_Decision(url, d, estado);
  return false;
}

void TFrame_Web_Navigator::Ejecuta_Decision(const std::string& url, const TDecisionWeb& d, const TEstadoWeb& estado) {
  switch (d.Accion) {
    // Reached after a question was answered yes: the engine has already been refused this address,
    // so it must be loaded again with a free pass.
    case TAccionWeb::Navega: Navega_Libre(url); return;
    case TAccionWeb::Cancela: return;
    case TAccionWeb::Abre_Externo:
      if (Abre_Externo) Abre_Externo(d.Direccion);
      // A window opened just for this link would stay behind empty; for a docked navigator this
      // does nothing.
      Cierra_Propia();
      return;
    case TAccionWeb::Cierra: Cierra_Ventana(); return;
    case TAccionWeb::Ejecuta_Script: Ejecuta(d.Texto); return;
    case TAccionWeb::Abre_Fichero:
      if (OnAbreFichero) OnAbreFichero(d.Fichero.c_str());
      return;
    case TAccionWeb::Script_Fichero: {
      std::string ruta = d.Fichero;
      // A remote script is first fetched into a temporary file; a missing local name or a failed
      // download ends the action silently. Otherwise d.Fichero is read directly.
      if (d.Descarga) {
        if (d.Nombre_Local.empty()) return;
        const TStringNomFitx local = Gestor_Temporales.Temporal_Con_Nombre(d.Nombre_Local.c_str());
        TForm_Esperar_URL espera(this);
        if (!espera.Descarga_URL(d.Fichero.c_str(), local.Texto(), "Downloading...")) return;
        ruta = local.Texto();
      }
      DString texto;
      if (Lee_Texto(ruta, texto)) {
        // The decision's own text goes in front, so it runs before the file's contents.
        Ejecuta(d.Texto + texto.Texto());
        return;
      }
      plat::Message_Box(Formatea_Idioma(Idioma_Windows.Texto(61), ruta).Texto(), Idioma_DorodEDE.Texto(1),
                        plat::MB_OK | plat::MB_ICONERROR);
      // Drops the query so that the extension ends the text: "a.sxs?x=1" becomes "a.sxs". Without
      // "?" the whole address is kept.
      const std::string parte = url.substr(0, url.find('?'));
      if (Abre_El_Programa(parte, estado)) {
        OnAbreFichero(Empieza_Sin(url, "file:") ? Ruta_Local_URL(url).c_str() : url.c_str());
        return;
      }
      // Last resort: the browser shows the file as a page.
      Navega_Libre(url);
      return;
    }
  }
}

void TFrame_Web_Navigator::Navega_Libre(const std::string& url) {
  // Set before the load, because the engine's request for this very text is what uses the pass up.
  // The address is already percent-encoded, hence fromEncoded, which does not escape it a second
  // time.
  paso_libre_ = url;
  if (Navegador) Navegador->Carga(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}

bool TFrame_Web_Navigator::Descarga_Fichero(const std::string& url, bool guarda_pagina) {
  // Returning true makes the engine module cancel its own download. Saved pages and results of a
  // posted form stay with the browser: Descarga_Permitida has only the address and could not send
  // the form's data again.
  if (guarda_pagina || Post) return false;
  bool permitido = false;
  // One matching entry is enough; an empty list permits nothing.
  for (const std::string& s : Lee_Sitios_Confianza()) permitido = permitido || Empieza_Por_Sitio(url, s);
  // Other sites' downloads are the browser's, which keeps none it was not told to.
  if (!permitido) return false;
  QPointer<TFrame_Web_Navigator> yo(this);
  // Lets the engine's download call return before the waiting window opens.
  QTimer::singleShot(0, this, [yo, url] {
    if (yo) yo->Descarga_Permitida(url);
  });
  return true;
}

void TFrame_Web_Navigator::Descarga_Permitida(const std::string& url) {
  namespace fs = std::filesystem;
  // The final name is known only once the server has announced it during the download, so the data
  // goes to a provisional file first. No site is checked here: that was done in Descarga_Fichero
  // before the timer was set.
  const TStringNomFitx temporal = Gestor_Temporales.Nuevo_Temporal("kkk");
  DString anunciado;
  {
    TForm_Esperar_URL espera(this);
    if (!espera.Descarga_URL(url.c_str(), temporal.Texto(), "Downloading...", &anunciado)) return;
  }
  // Only the name: "../x" or "a/b" from a server never leaves the folder.
  const DString nombre = Nombre_Local_URL(anunciado.Texto());
  if (nombre.Es_Vacia()) return;
  TStringNomFitx destino;
  destino.Compone(TGestorArchivosTemporales::Directorio_Temporal().Texto(), nombre.Texto());
  std::error_code ec;
  // Clears an earlier download of the same name to make room for the rename; with ec a failure
  // does not throw.
  fs::remove(destino.Texto(), ec);
  Gestor_Temporales.Renombra_Temporal(temporal.Texto(), destino.Texto());
  if (!fs::exists(destino.Texto(), ec)) return;
  // Script files are run and never offered to OnAbreFichero; another file is handed over only if
  // the program opens its kind, and otherwise just stays in the temporary folder.
  if (destino.Es_Extension("sxs") || destino.Es_Extension("VetraScript")) {
    DString texto;
    if (Lee_Texto(destino.Texto(), texto)) Ejecuta(texto.Texto());
  } else if (OnAbreFichero && Abre_El_Programa(destino.Texto(), Estado(false, true, false))) {
    OnAbreFichero(destino.Texto());
  }
}

void TFrame_Web_Navigator::ButtonCopiarClick() {
  std::string ruta = URL_Actual.Texto();
  if (Empieza_Sin(ruta, "file:")) ruta = Ruta_Local_URL(ruta);
  // Only a page read from a local file can be copied: a web address does not start with "/" and
  // ends here.
  if (ruta.empty() || ruta[0] != '/') return;
  DString texto;
  if (!Lee_Texto(ruta, texto)) return;
  const std::string html = Texto_HTML_Portapapeles(texto.Texto(), "file://" + ruta);
  if (html.empty()) return;
  auto* datos = new QMimeData;
  datos->setData("text/html", QByteArray(html.data(), qsizetype(html.size())));
  // The clipboard takes ownership of datos, so it is not deleted here.
  QApplication::clipboard()->setMimeData(datos);
}
