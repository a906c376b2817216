#pragma once
// The web navigator: web pages inside the program (Qt WebEngine, loaded with
// the first page: Unit_frame_motor_web.h), whose
// program links become program actions (Enlaces_web.h): "qvtx://" links and
// script files run scripts, links to files the program opens open them
// there, marked links open in the system's browser. A page that opens a new
// window gets a navigator of its own in a small stay-on-top window.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "Dstring.h"
#include "Enlaces_web.h"
#include "Unit_frame_motor_web.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TFrame_Web_Navigator : public QWidget, public TEventosVistaWeb {
 public:
  // The frame manager's questions.
  static constexpr uint32_t kAncho_Preferido = 0x5561;
  static constexpr uint32_t kAlto_Preferido = 0x5562;
  static constexpr uint32_t kNuevo_Lugar = 0x5564;
  static constexpr uint32_t kPuede_Flotar = 0x5565;

  // Runs a script text (flag 1: later, as the navigator always asks).
  using TOnEjecutaScript = std::function<bool(const char* texto, DString& error, DString& resultado, uint8_t flag)>;
  using TOnAbreFichero = std::function<void(const char* fichero)>;
  // A failed navigation: a replacement address, cancel and close answers.
  using TOnErrorNavegacion = std::function<void(const char* nombre, int navegaciones, const char* url, DString& nueva,
                                                int estado, bool& cancela, bool& cierra)>;

  explicit TFrame_Web_Navigator(QWidget* owner = nullptr);
  ~TFrame_Web_Navigator() override;

  QWidget* PanelAux = nullptr;
  QLabel* ImageLock = nullptr;
  QProgressBar* ProgressBarWeb = nullptr;
  QPushButton* ButtonCopiar = nullptr;
  // The browser; null until a page is shown, or when the engine's module
  // could not be loaded (the log says why).
  TVistaWeb* Navegador = nullptr;

  // The stay-on-top window that holds this navigator; null when docked.
  QWidget* Ventana_Propia = nullptr;
  DString Nombre;
  int32_t Num_Navegaciones = 0;
  DString URL_Actual;
  uint8_t Post = 0;
  TOnEjecutaScript OnEjecutaScript;
  TOnAbreFichero OnAbreFichero;
  TOnErrorNavegacion OnErrorNavegacion;
  int32_t Ancho_Preferido = 350;
  // The docked navigator asks its host to close it (the main window's 0x5556).
  std::function<void()> OnCierra;
  // A page has finished loading (ok: without error); a page generated for
  // this navigator may go once the browser has read it.
  std::function<void(bool ok)> OnCargada;

  void Abre_URL(const char* url, const char* nombre);
  void Navega(const char* url);
  // Makes the browser, unless Motivo_Sin_Motor gives a reason: then the
  // frame stays empty and the reason goes once per run to the warnings
  // (Aviso_Sin_Motor, shown to the user).
  void Crea_Navegador();

  // Why the browser engine is not started: it ends the whole program when
  // it runs as root with its sandbox on (the user root, the environment's
  // QTWEBENGINE_DISABLE_SANDBOX and QTWEBENGINE_CHROMIUM_FLAGS, the
  // program's own arguments joined by blanks). Empty when it may start.
  // Turning the sandbox off is left to the user who knows what it means.
  static std::string Motivo_Sin_Motor(bool root, const char* sin_sandbox, const char* opciones,
                                      const std::string& argumentos);
  // Set once the reason has been sent as a warning (tests clear it).
  static bool Motivo_Mostrado;
  static constexpr int Aviso_Sin_Motor = 16003;
  // The frame manager's messages: 0x5561 the preferred width, 0x5562 350,
  // 0x5564 re-creates the browser when the frame moved to another window,
  // 0x5565 1.
  int Dispatch(uint32_t mensaje);

  // The browser's events.
  void CppWebBrowser1ProgressChange(int progreso, int maximo);
  void CppWebBrowser1DownloadComplete();
  void Cambia_Titulo(const QString& titulo) override;
  void Icono_Seguro(int tipo);
  void Pon_Ancho(int ancho);
  void Pon_Alto(int alto);
  TVistaWeb* Nueva_Ventana() override;
  void Cierra_Ventana() override;
  void Error_Navegacion(const std::string& url, int estado) override;
  bool Peticion_Navegacion(const std::string& url, bool post, bool programa, bool marco_principal,
                           bool redireccion) override;
  void Progreso_Carga(int progreso) override { CppWebBrowser1ProgressChange(progreso, 100); }
  void Fin_Carga(bool ok) override;
  void Pide_Geometria(const QRect& r) override;
  // True lets the browser navigate. `url`: the address as written (a program
  // link's script text unescaped); the flags as in Peticion_Navegacion.
  bool Antes_Navegar(const std::string& url, bool post, bool programa, bool marco_principal, bool redireccion);
  // A download: one from a trusted site is taken from the browser and
  // fetched by Descarga_Permitida just after.
  bool Descarga_Fichero(const std::string& url, bool guarda_pagina) override;
  void Descarga_Permitida(const std::string& url);
  void ButtonCopiarClick();

  // The page this navigator's first page came from (a window a page
  // opened); empty for the program's own.
  std::string Origen;

  // Hooks (tests put their own): the question before an untrusted page runs a
  // script (default: a Yes/No box, No by default), the system's browser, and
  // the box when a script file cannot be read.
  static std::function<bool(const std::string& host)> Pregunta_Script;
  static std::function<bool(const std::string& url)> Abre_Externo;
  // The element kind a file opens as, by its extension (-1 none): the
  // program's table lives above this library and is installed with the
  // main window.
  static std::function<int(const char*)> Tipo_Fichero;

 private:
  TEstadoWeb Estado(bool programa, bool marco_principal, bool redireccion) const;
  void Ejecuta(const std::string& texto);
  void Ejecuta_Decision(const std::string& url, const TDecisionWeb& d, const TEstadoWeb& estado);
  // Navigates to an address that the next decision lets through.
  void Navega_Libre(const std::string& url);
  std::string paso_libre_;
  void Cierra_Propia();
  QWidget* ventana_creacion_ = nullptr;
};
