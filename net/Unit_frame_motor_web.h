#pragma once
// The browser engine behind the web navigator. The engine (Qt WebEngine) is a
// module loaded when the first page is shown, libsenderix_web.so in the
// program's lib folder: a session that shows no page never maps its hundred
// megabytes of code. The module links Qt and nothing of the program, and
// the two sides speak only through these interfaces' virtual calls.
#include <QRect>
#include <QString>
#include <QUrl>

#include <string>

class QWidget;
class TVistaWeb;

// What a view tells its navigator about its page.
class TEventosVistaWeb {
 public:
  // True lets the browser navigate to the address (as the engine encodes
  // it). `programa`: the program asked for the address (not a page);
  // `marco_principal`: the page's main frame; `redireccion`: a server sent
  // the browser on.
  virtual bool Peticion_Navegacion(const std::string& url, bool post, bool programa, bool marco_principal,
                                   bool redireccion) = 0;
  // The view of the window a page opens; null refuses it.
  virtual TVistaWeb* Nueva_Ventana() = 0;
  virtual void Progreso_Carga(int progreso) = 0;
  virtual void Fin_Carga(bool ok) = 0;
  virtual void Cambia_Titulo(const QString& titulo) = 0;
  virtual void Cierra_Ventana() = 0;
  virtual void Pide_Geometria(const QRect& r) = 0;
  virtual void Error_Navegacion(const std::string& url, int estado) = 0;
  // A download a page started; true when the navigator takes it, and the
  // browser's own is cancelled.
  virtual bool Descarga_Fichero(const std::string& url, bool guarda_pagina) = 0;

 protected:
  ~TEventosVistaWeb() = default;
};

// One browser view (its widget is a child of the navigator).
class TVistaWeb {
 public:
  virtual ~TVistaWeb() = default;
  virtual QWidget* Widget() = 0;
  virtual void Carga(const QUrl& url) = 0;
  virtual QUrl Url() const = 0;
  virtual void Para() = 0;
};

// The module's one entry point (extern "C"): a view, child of `padre`, whose
// events go to `eventos` while `padre` lives. The first call registers the
// program's link scheme and makes the engine's profile.
using TCreaVistaWeb = TVistaWeb* (*)(QWidget* padre, TEventosVistaWeb* eventos);
inline constexpr const char* kModulo_Web = "libsenderix_web.so";
inline constexpr const char* kCrea_Vista_Web = "Senderix_Crea_Vista_Web";
