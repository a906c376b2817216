#pragma once
// What the web navigator does with a navigation before the browser starts it:
// program links ("qvtx://" script text, script files, files the program
// opens, pages for the system's browser, closing the navigator) become
// program actions, anything else is left to the browser. A pure decision
// over the address and the navigator's state, so that it can be checked
// without a browser; the navigator carries the decision out.
//
// Scripts run with the program's full power, so a page may run one without
// asking only when it is local (a file of this machine, or a page the program
// itself opened) or comes from a site listed in [Internet] Trusted_Sites; any
// other page makes the navigator ask the user first, once per navigation.
#include <functional>
#include <string>
#include <vector>

enum class TAccionWeb {
  Navega,          // the browser navigates
  Cancela,         // nothing happens (a script refused)
  Abre_Externo,    // Direccion opens in the system's browser
  Cierra,          // the navigator closes
  Ejecuta_Script,  // Texto runs as a script
  Script_Fichero,  // the script file Fichero runs with Texto in front
  Abre_Fichero,    // the program opens Fichero
};

struct TDecisionWeb {
  TAccionWeb Accion = TAccionWeb::Navega;
  // Ejecuta_Script: the script text. Script_Fichero: the statements put
  // before the file's text ("n=5;m=7;" CR LF), empty without a query.
  std::string Texto;
  // Script_Fichero: the file's path, or its web address when Descarga is set.
  // Abre_Fichero: the file's path or web address.
  std::string Fichero;
  // Script_Fichero: the script is downloaded first, into the temporary
  // folder under Nombre_Local (the file part of its address).
  bool Descarga = false;
  std::string Nombre_Local;
  // Abre_Externo: the address without the marker.
  std::string Direccion;
};

struct TEstadoWeb {
  // Another decision is running (a download window lets events through):
  // the navigation passes untouched.
  bool Ocupado = false;
  // The navigator can run scripts / open files.
  bool Hay_Script = false;
  bool Hay_Fichero = false;
  // The page the navigation starts from; empty when the program itself
  // asked for the address.
  std::string Pagina;
  // False for a navigation inside a frame of the page, whose own origin is
  // not known: its scripts count as coming from an untrusted page.
  bool Marco_Principal = true;
  // Base addresses of the trusted sites.
  std::vector<std::string> Sitios_Confianza;
  // Folders whose local pages are trusted (the program folder and the
  // temporary folder); a local page anywhere else is asked about.
  std::vector<std::string> Carpetas_Confianza;
  // The element kind a file opens as, by its extension (-1 none).
  std::function<int(const char*)> Tipo_Extension;
  // Asked before a script from an untrusted page runs: may a script from
  // this host run? Absent: no.
  std::function<bool(const std::string& host)> Pregunta_Script;
};

// The marker of links that open in the system's browser.
inline constexpr const char* kMarca_Externo = "VetraOpenExternaly=1";
// The element kind of photos, which the browser shows itself.
inline constexpr int kTipo_Foto_Web = 36;

TDecisionWeb Decide_Navegacion(const std::string& url, const TEstadoWeb& estado);

// The file kind rule alone: the program opens the file part of this address.
bool Abre_El_Programa(const std::string& parte_fichero, const TEstadoWeb& estado);

// A page that may run scripts without asking: empty (the program's own
// request), a local file inside one of the folders, or one of the trusted sites.
bool Pagina_De_Confianza(const std::string& pagina, const std::vector<std::string>& sitios,
                         const std::vector<std::string>& carpetas);
// The address begins with the base address over its whole length, letter
// case ignored, and the base ends at a boundary of the address (so that
// "http://a.org" does not admit "http://a.org.example.net").
bool Empieza_Por_Sitio(const std::string& url, const std::string& base);
// The host of an address ("" for a local one).
std::string Host_URL(const std::string& url);
// The local path of a "file:" address (percent escapes decoded); other
// addresses as they are.
std::string Ruta_Local_URL(const std::string& url);
// "%XX" escapes decoded (a malformed one is kept).
std::string Decodifica_Porcentajes(const std::string& texto);

// [Internet] Trusted_Sites: base addresses separated by ';', ',' or blanks.
std::vector<std::string> Lee_Sitios_Confianza();

// The "HTML Format" clipboard text of a page file's text: the header with its
// four 8-digit offsets, the source address and the text with its fragment
// markers; empty when the text lacks "<body" or "</body>".
std::string Texto_HTML_Portapapeles(const std::string& html, const std::string& url_origen);
