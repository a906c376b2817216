#pragma once
// The main window's side of the maker's information service: the version
// query at start and the news query every 300 s, their answers shown in the
// notification popup, and what a click on one of its links does. Main thread
// only: the request holder calls back on it.
//
// Nothing a server sends can run a script or a program: links made of
// server values are web addresses only (http or https), opened in the web
// frame or in the desktop's browser; the only script links are the
// program's own.
#include <functional>
#include <string>

#include "Dstring.h"

class TAForm_DorodEDE;

// [Internet] Servidor_Aplicacion: the application server of the broadcast
// and map server pages ("host", "host:port" or an http(s) address); empty
// by default, and then those pages are not asked for.
DString Servidor_Aplicacion();
// The address of a service setting: empty for an empty setting, the setting
// itself when it names its scheme (http or https, a final "/" dropped),
// else "http://" and the setting.
std::string URL_Servicio(const DString& servidor);
// An http:// or https:// address (either case) without blanks or control
// characters.
bool Es_URL_Web(const std::string& texto);
// The box that says that the service the setting names is not configured.
void Aviso_Servicio_No_Configurado(const char* clave);

// Where the pages of these services go: a page opens in the web frame (70 %
// of the window's width when wide, else 30 %); an empty address closes the
// web frame when [Vistas] Can_Close_Web_Frame allows. Tests replace it.
using TAbrePaginaServicio = std::function<void(TAForm_DorodEDE& w, const std::string& url, bool ancho)>;
void Abre_Pagina_Servicio(TAForm_DorodEDE& w, const std::string& url, bool ancho);
// Empty: the web frame again.
void Pon_Abre_Pagina_Servicio(TAbrePaginaServicio f);

// The query keys shared by the version and news queries:
// "?actver=<version>&prod=<edition>&lang=<[General] num_idioma>".
std::string Consulta_Version_Programa();

// The version answer (ok: the request succeeded): a newer version than this
// program's fills and shows the popup.
void Respuesta_Version(TAForm_DorodEDE& w, int ok, const DString& texto);
// The news answer: a broadcast announcement ("BroadMsg") fills and shows the popup.
void Respuesta_Noticias(TAForm_DorodEDE& w, int ok, const DString& texto);
// A click on a popup link: "cvdw://<address>" opens the download page of the
// installer in the desktop's browser (the file must end in ".exe"), an
// http(s) address opens in the web frame, "qvtx://<script>" runs the script
// text; anything else is ignored.
void Pulsa_Enlace_Notificacion(TAForm_DorodEDE& w, const char* enlace);
// The news query (the tick of TimerWatchdog): only with [Internet]
// Ask_for_Broadcast_News set, a configured information service and the
// request holder idle; a busy holder skips it. True when a request went out.
bool Pregunta_Noticias(TAForm_DorodEDE& w);
// Makes TimerWatchdog (300 000 ms, running).
void Instala_Noticias(TAForm_DorodEDE& w);
