/*
 * Asks the information service for news on a timer and turns its answers into a popup with links.
 * Instala_Noticias starts the timer, each tick runs Pregunta_Noticias through the window's request
 * holder, and the answer reaches Respuesta_Noticias, which fills the popup. Respuesta_Version does
 * the same for a version answer, so both empty the popup before filling it. A clicked link comes
 * back through Enlace_Notificacion to Pulsa_Enlace_Notificacion, which chooses by its prefix
 * between the browser, the web frame and a script.
 */
#include "Noticias_principal.h"

#include <QPointer>
#include <QTimer>

#include <cctype>
#include <cstdlib>
#include <string>

#include "Config_gps.h"
#include "Diccionario.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Internet_thread_ask.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_shell.h"
#include "Registra.h"
#include "Unit_form_notificaciones.h"
#include "Unit_form_principal.h"
#include "Version_programa.h"

namespace {

// Compares without regard to case; a text shorter than the prefix fails at its end. The unsigned
// casts matter because tolower is undefined for negative char values.
bool Empieza_Con(const std::string& texto, const char* prefijo) {
  size_t i = 0;
  for (; prefijo[i]; ++i)
    if (i >= texto.size() || std::tolower((unsigned char)texto[i]) != std::tolower((unsigned char)prefijo[i]))
      return false;
  return true;
}

// The popup's link callback: the window may be gone when a link is clicked.
std::function<void(const DString&)> Enlace_Notificacion(TAForm_DorodEDE& w) {
  QPointer<TAForm_DorodEDE> ventana(&w);
  return [ventana](const DString& enlace) {
    if (ventana) Pulsa_Enlace_Notificacion(*ventana, enlace.Texto());
  };
}

// The program's own link that opens the options dialog.
constexpr const char* kEnlace_Opciones = "qvtx://Senderix.Exec(501);";

// An icon the server names: only its bare file name, looked up among the
// program's own symbols; nothing for a name that leaves no file name.
TStringNomFitx Icono_Interno(const char* nombre) {
  std::string n = nombre ? nombre : "";
  // Cuts at the last separator of either kind, so "a\b/c.ico" leaves "c.ico".
  const size_t barra = n.find_last_of("/\\");
  if (barra != std::string::npos) n = n.substr(barra + 1);
  while (!n.empty() && std::isspace((unsigned char)n.back())) n.pop_back();
  // Trailing blanks are already gone here, so ".. " is refused just like "..".
  if (n.empty() || n == "." || n == "..") return TStringNomFitx("");
  return TStringNomFitx(plat::Program_Folder() + "/symbols/internal/" + n);
}

// Built on first use, so it can be set at any time during start-up; while empty, pages go to the
// web frame.
TAbrePaginaServicio& Abre_Pagina() {
  static TAbrePaginaServicio f;
  return f;
}

}  // namespace

// A replacement also receives the empty address and must treat it as a close itself.
void Abre_Pagina_Servicio(TAForm_DorodEDE& w, const std::string& url, bool ancho) {
  if (Abre_Pagina())
    Abre_Pagina()(w, url, ancho);
  else if (url.empty())
    w.Cierra_Pagina_Web();
  else
    w.Abre_Pagina_Web(url.c_str(), ancho);
}

void Pon_Abre_Pagina_Servicio(TAbrePaginaServicio f) { Abre_Pagina() = std::move(f); }

// No configuration, no such key and a blank value all give the same empty text, which callers take
// as not configured.
DString Servidor_Aplicacion() {
  DString valor;
  if (!config || !config->Lee_Valor(valor, "Internet", "Servidor_Aplicacion")) return DString("");
  valor.Quita_Blancos();
  return valor;
}

std::string URL_Servicio(const DString& servidor) {
  std::string s = servidor.Texto();
  if (s.empty()) return s;
  if (!Empieza_Con(s, "http://") && !Empieza_Con(s, "https://")) s = "http://" + s;
  while (s.size() > 8 && s.back() == '/') s.pop_back();
  return s;
}

bool Es_URL_Web(const std::string& texto) {
  const size_t prefijo = Empieza_Con(texto, "http://") ? 7 : Empieza_Con(texto, "https://") ? 8 : 0;
  if (prefijo == 0 || texto.size() <= prefijo) return false;
  // The bytes are read as unsigned so that UTF-8 letters, 0x80 and up, are not taken for control
  // characters.
  for (unsigned char c : texto)
    if (c <= ' ' || c == 0x7F) return false;
  return true;
}

void Aviso_Servicio_No_Configurado(const char* clave) {
  const DString texto = Formatea_Idioma(Idioma_DorodEDE.Texto(213), clave);
  plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

std::string Consulta_Version_Programa() {
  return "?actver=" + std::to_string(Obten_Version_Programa()) + "&prod=" + std::to_string(Edicion_Compilada) +
         "&lang=" + std::to_string(config ? config->num_idioma.Valor() : 1);
}

void Respuesta_Version(TAForm_DorodEDE& w, int ok, const DString& texto) {
  if (ok != 1) return;
  TDiccionarioQOR d;
  d.Lee_Texto(texto.Texto());
  const double reciente = std::atof(d.Valor("RecentPCVersion").Texto());
  // The decimals are cut before comparing: 12.9 counts as 12 and is no news to version 12.
  if (int(reciente) <= Obten_Version_Programa()) return;
  TForm_Notificaciones& n = Form_Notificaciones(&w);
  n.Vacia();
  n.Titulo = "New Version!";
  n.Icono = TStringNomFitx(plat::Program_Folder() + "/symbols/internal/senderix.ico");
  n.Duracion = TDifTemps(20.0);
  n.OnEnlace = Enlace_Notificacion(w);
  n.Anyade_Enlace("Opciones", kEnlace_Opciones, true);
  n.Anyade_Texto(d.Valor("VersionMessage").Texto());
  // The server's addresses become links only as web addresses.
  const std::string descarga = d.Valor("PCDownloadURL").Texto();
  // The added prefix makes a click take the installer path, with its check of the file name, and
  // not the web frame.
  if (Es_URL_Web(descarga)) n.Anyade_Enlace("Download New Version", ("cvdw://" + descarga).c_str(), false);
  const std::string novedades = d.Valor("WebRecentNews").Texto();
  if (Es_URL_Web(novedades)) n.Anyade_Enlace("See new features", novedades.c_str(), false);
  n.Muestra();
}

void Respuesta_Noticias(TAForm_DorodEDE& w, int ok, const DString& texto) {
  if (ok != 1) return;
  TDiccionarioQOR d;
  d.Lee_Texto(texto.Texto());
  const DString mensaje = d.Valor("BroadMsg");
  // An answer without a message is the normal case of no broadcast and leaves the popup untouched.
  if (mensaje.Es_Vacia()) return;
  TForm_Notificaciones& n = Form_Notificaciones(&w);
  n.Vacia();
  n.Titulo = "Broadcast Starts!";
  n.Icono = Icono_Interno(d.Valor("Icono").Texto());
  n.Duracion = TDifTemps(200.0);
  n.OnEnlace = Enlace_Notificacion(w);
  n.Anyade_Enlace("Opciones", kEnlace_Opciones, true);
  n.Anyade_Texto(mensaje.Texto());
  n.Anyade_Enlace("Start Broadcast view", "qvtx://Senderix.Exec(258);", false);
  n.Muestra();
}

void Pulsa_Enlace_Notificacion(TAForm_DorodEDE& w, const char* enlace) {
  const std::string e = enlace ? enlace : "";
  if (Empieza_Con(e, "cvdw://")) {
    // The installer is a program of another system: its download page goes
    // to the desktop's browser and nothing downloaded is ever run.
    const std::string url = e.substr(7);
    if (!Es_URL_Web(url)) return;
    std::string fichero = url.substr(0, url.find_first_of("?#"));
    const size_t barra = fichero.find_last_of("/\\");
    if (barra != std::string::npos) fichero = fichero.substr(barra + 1);
    const size_t punto = fichero.rfind('.');
    // The prefix test alone would accept "setup.exec"; the distance from the dot to the end must
    // be 4, as in "setup.exe" (9 - 5).
    if (punto == std::string::npos || !Empieza_Con(fichero.substr(punto + 1), "exe") || fichero.size() - punto != 4) {
      plat::Message_Box(Idioma_Windows.Texto(33), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      return;
    }
    // The whole address is opened, query included; the shortened name served only for the check.
    plat::Shell_Open(url);
  } else if (Es_URL_Web(e)) {
    Abre_Pagina_Servicio(w, e, false);
  } else if (Empieza_Con(e, "qvtx://")) {
    // Skips the 7 characters of the scheme, so the options link runs "Senderix.Exec(501);".
    w.Ejecuta_Texto_Script(e.c_str() + 7);
  }
}

bool Pregunta_Noticias(TAForm_DorodEDE& w) {
  if (!config || !config->Ask_for_Broadcast_News.Valor()) return false;
  const std::string servidor = URL_Servicio(Servidor_Version());
  if (servidor.empty()) return false;
  TInternetThreadAsk& peticion = w.Peticion_Internet();
  // Tested before Tag and Callback are set, because a request under way still needs its own.
  if (peticion.Ocupado()) return false;
  peticion.Tag = 0;
  peticion.Callback = [&w](bool ok, DString& texto) { Respuesta_Noticias(w, ok ? 1 : 0, texto); };
  peticion.Pregunta((servidor + "/broadcast/vetrainfo2.php" + Consulta_Version_Programa()).c_str());
  return true;
}

void Instala_Noticias(TAForm_DorodEDE& w) {
  // A second call keeps the running timer, so the queries are not doubled.
  if (w.TimerWatchdog) return;
  w.TimerWatchdog = new QTimer(&w);
  w.TimerWatchdog->setObjectName("TimerWatchdog");
  // Five minutes; the first query also waits that long, as nothing is asked here at once.
  w.TimerWatchdog->setInterval(300000);
  QObject::connect(w.TimerWatchdog, &QTimer::timeout, &w, [&w] { Pregunta_Noticias(w); });
  w.TimerWatchdog->start();
}
