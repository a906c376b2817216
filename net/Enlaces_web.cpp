/*
 * Works out what a navigation turns into from its address and the navigator's state, and holds the
 * address helpers that this rests on. Decide_Navegacion tries its cases in a fixed order and the
 * first match wins: busy, external browser, close, script text, script file, program file, and
 * otherwise plain navigation. Both script cases go through Permite_Script, which judges the origin
 * with Pagina_De_Confianza and turns to the user's answer when that fails. Two further functions
 * read the site list from the configuration and build the clipboard form of a page.
 */
#include "Enlaces_web.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Config_gps.h"
#include "Dstring.h"
#include "Internet_qor.h"

namespace {

// Compares byte by byte; the casts are needed because tolower is undefined for negative char
// values.
bool Empieza_Sin(const std::string& s, const char* prefijo) {
  const size_t n = std::strlen(prefijo);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)prefijo[i])) return false;
  return true;
}

// The search goes on after the inserted text, so a replacement that itself contains `de` cannot
// loop for ever.
void Reemplaza(std::string& s, const std::string& de, const std::string& a) {
  for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + a.size())) s.replace(i, de.size(), a);
}

std::string Mayusculas(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// The extension of an address's file part ("" without one).
std::string Extension(const std::string& parte) {
  // A dot before the last separator belongs to a folder name: "/a.b/c" has no extension, while
  // "/a.b/c.sxs" gives "sxs".
  const size_t barra = parte.find_last_of("/\\");
  const size_t punto = parte.rfind('.');
  if (punto == std::string::npos || (barra != std::string::npos && punto < barra)) return "";
  return parte.substr(punto + 1);
}

bool Es_Web(const std::string& url) { return Empieza_Sin(url, "http://") || Empieza_Sin(url, "https://"); }

bool Es_Local(const std::string& url) {
  return Empieza_Sin(url, "file:") || (!url.empty() && url[0] == '/') ||
         (url.size() > 1 && url[1] == ':' && std::isalpha((unsigned char)url[0]));
}

// Whether a script whose page (and file, for a script file) is this may run:
// trusted ones run, any other after the user says so.
bool Permite_Script(const TEstadoWeb& e, const std::string& fichero_script) {
  // Holds the first origin that fails, in the order frame, page, script file; it is what the user
  // gets to see in the question.
  std::string dudoso;
  if (!e.Marco_Principal)
    dudoso = Host_URL(e.Pagina).empty() ? std::string("(frame)") : Host_URL(e.Pagina);
  else if (!Pagina_De_Confianza(e.Pagina, e.Sitios_Confianza, e.Carpetas_Confianza))
    dudoso = Host_URL(e.Pagina);
  else if (!fichero_script.empty() && !Pagina_De_Confianza(fichero_script, e.Sitios_Confianza, e.Carpetas_Confianza))
    dudoso = Host_URL(fichero_script).empty() ? fichero_script : Host_URL(fichero_script);
  else
    return true;
  // A local page has no host, so the question names its whole address instead.
  if (dudoso.empty()) dudoso = e.Pagina;
  return e.Pregunta_Script && e.Pregunta_Script(dudoso);
}

}  // namespace

std::string Decodifica_Porcentajes(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < texto.size(); ++i) {
    // An escape needs two hex digits inside the text, so a "%4" at the end stays as it is. "%41"
    // gives 4 * 16 + 1 = 65, "A". The text is passed over once: "%2541" becomes "%41" and is not
    // decoded again.
    if (texto[i] == '%' && i + 2 < texto.size() && hex(texto[i + 1]) >= 0 && hex(texto[i + 2]) >= 0) {
      r += char(hex(texto[i + 1]) * 16 + hex(texto[i + 2]));
      i += 2;
    } else {
      r += texto[i];
    }
  }
  return r;
}

std::string Host_URL(const std::string& url) {
  const size_t p = url.find("://");
  if (p == std::string::npos || Empieza_Sin(url, "file:")) return "";
  const size_t ini = p + 3;
  const size_t fin = url.find_first_of("/?#", ini);
  std::string h = url.substr(ini, fin == std::string::npos ? std::string::npos : fin - ini);
  const size_t arroba = h.rfind('@');
  if (arroba != std::string::npos) h = h.substr(arroba + 1);
  return h;
}

std::string Ruta_Local_URL(const std::string& url) {
  if (!Empieza_Sin(url, "file://")) return url;
  std::string ruta = url.substr(7);
  // "file://host/path": only this machine's files are read.
  if (!ruta.empty() && ruta[0] != '/') {
    const size_t barra = ruta.find('/');
    ruta = barra == std::string::npos ? std::string() : ruta.substr(barra);
  }
  // The query is cut before decoding, so that an escaped "%3F" inside a file name becomes a '?' of
  // the name and does not shorten it.
  const size_t q = ruta.find_first_of("?#");
  if (q != std::string::npos) ruta.resize(q);
  return Decodifica_Porcentajes(ruta);
}

bool Empieza_Por_Sitio(const std::string& url, const std::string& base) {
  if (base.empty() || !Empieza_Sin(url, base.c_str())) return false;
  if (url.size() == base.size() || base.back() == '/') return true;
  // The character after the base decides: with the base "a.org", "a.org/x" passes but
  // "a.org:8080/x" and "a.organ" do not.
  const char sig = url[base.size()];
  return sig == '/' || sig == '?' || sig == '#';
}

bool Pagina_De_Confianza(const std::string& pagina, const std::vector<std::string>& sitios,
                         const std::vector<std::string>& carpetas) {
  if (pagina.empty()) return true;
  if (Es_Local(pagina)) {
    // Any page may be saved anywhere on this machine: only the program's own
    // folders are trusted, compared after "." and ".." are resolved.
    const std::filesystem::path ruta = std::filesystem::path(Ruta_Local_URL(pagina)).lexically_normal();
    if (!ruta.is_absolute()) return false;
    for (const std::string& c : carpetas) {
      if (c.empty()) continue;
      const std::filesystem::path base = std::filesystem::path(c).lexically_normal();
      // Compares whole path elements: the folder "/opt/qv" holds "/opt/qv/a.htm" but not
      // "/opt/qvx/a.htm", which a comparison of plain text would let in.
      auto r = ruta.begin();
      bool dentro = true;
      for (auto b = base.begin(); b != base.end() && dentro; ++b) {
        if (b->empty()) continue;  // the trailing "/" of a folder
        dentro = r != ruta.end() && *r == *b;
        if (dentro) ++r;
      }
      if (dentro) return true;
    }
    return false;
  }
  for (const std::string& s : sitios)
    if (Empieza_Por_Sitio(pagina, s)) return true;
  return false;
}

bool Abre_El_Programa(const std::string& parte_fichero, const TEstadoWeb& estado) {
  if (!estado.Hay_Fichero || !estado.Tipo_Extension) return false;
  const int tipo = estado.Tipo_Extension(parte_fichero.c_str());
  return tipo != kTipo_Foto_Web && tipo != -1;
}

TDecisionWeb Decide_Navegacion(const std::string& url, const TEstadoWeb& e) {
  // Starts as Navega, so returning it untouched leaves the address to the browser.
  TDecisionWeb d;
  if (e.Ocupado) return d;
  // Pages for the system's browser (never a program file).
  const size_t marca = url.find(kMarca_Externo);
  if (marca != std::string::npos && marca > 0 && (Empieza_Sin(url, "http://") || Empieza_Sin(url, "https:/"))) {
    const std::string cortada = url.substr(0, marca);
    // The query goes first, so that the extension is that of the file: "x.exe?" followed by the
    // marker is seen as EXE, does not go to the external browser and falls through to the cases
    // below.
    if (Mayusculas(Extension(cortada.substr(0, cortada.find('?')))) != "EXE") {
      d.Accion = TAccionWeb::Abre_Externo;
      d.Direccion = cortada;
      return d;
    }
  }
  // Only the first 23 characters count, so it does not matter how the parentheses arrive or what
  // follows. This case stands before the script case: closing needs neither Hay_Script nor the
  // user's consent.
  static const std::string cierre = std::string("qvtx://Senderix.CloseWeb()").substr(0, 23);
  if (Empieza_Sin(url, cierre.c_str())) {
    d.Accion = TAccionWeb::Cierra;
    return d;
  }
  if (Empieza_Sin(url, "qvtx://") && e.Hay_Script) {
    std::string texto = url.substr(7);
    if (texto.size() > 2 && texto.back() == '/') texto.pop_back();
    // Must come before the general decoding below, which would turn "%26" into '&' instead of the
    // ';' that separates statements.
    Reemplaza(texto, "%26", ";");
    Reemplaza(texto, "%20", " ");
    Reemplaza(texto, "%22", "\"");
    // The engine escapes further characters of an address (braces, angle
    // brackets...) that IE passed as they were.
    texto = Decodifica_Porcentajes(texto);
    if (!Permite_Script(e, "")) {
      d.Accion = TAccionWeb::Cancela;
      return d;
    }
    d.Accion = TAccionWeb::Ejecuta_Script;
    d.Texto = texto;
    return d;
  }
  const size_t interroga = url.find('?');
  const std::string parte = url.substr(0, interroga);
  const std::string consulta = interroga == std::string::npos ? std::string() : url.substr(interroga + 1);
  if (e.Hay_Script && Mayusculas(Extension(parte)) == "SXS") {
    if (!Permite_Script(e, parte)) {
      d.Accion = TAccionWeb::Cancela;
      return d;
    }
    d.Accion = TAccionWeb::Script_Fichero;
    if (Es_Web(parte)) {
      d.Descarga = true;
      d.Fichero = parte;
      d.Nombre_Local = Nombre_Local_URL(parte.c_str()).Texto();
    } else {
      d.Fichero = Ruta_Local_URL(parte);
    }
    // The query becomes statements in front of the script: "n=5&m=7" turns into "n=5;m=7;" and a
    // line end, which keeps it apart from the file's first line. Only these two escapes are
    // decoded here, unlike the script text above.
    if (!consulta.empty()) {
      std::string c = consulta;
      Reemplaza(c, "&", ";");
      Reemplaza(c, "%26", ";");
      Reemplaza(c, "%22", "\"");
      d.Texto = c + ";\r\n";
    }
    return d;
  }
  if (Abre_El_Programa(parte, e)) {
    d.Accion = TAccionWeb::Abre_Fichero;
    // A local file by its path, since the program opens paths and web
    // addresses; a web address whole.
    d.Fichero = Empieza_Sin(url, "file:") ? Ruta_Local_URL(url) : url;
    return d;
  }
  return d;
}

std::vector<std::string> Lee_Sitios_Confianza() {
  std::vector<std::string> r;
  DString valor;
  if (!config || !config->Lee_Valor(valor, "Internet", "Trusted_Sites")) return r;
  std::string s = valor.Texto(), actual;
  // The added ';' closes the last item, so nothing is left over after the loop; separators in a
  // row give no empty items.
  for (char c : s + ";") {
    if (c == ';' || c == ',' || std::isspace((unsigned char)c)) {
      if (!actual.empty()) r.push_back(actual);
      actual.clear();
    } else {
      actual += c;
    }
  }
  return r;
}

std::string Texto_HTML_Portapapeles(const std::string& html, const std::string& url_origen) {
  std::string texto = html;
  const size_t body = texto.find("<body");
  if (body == std::string::npos) return "";
  static const std::string inicio = "<!--StartFragment-->", fin = "<!--EndFragment-->";
  const size_t pos_inicio = body + 6;
  if (pos_inicio > texto.size()) return "";
  texto.insert(pos_inicio, inicio);
  // Searched after the start marker has gone in, so the position already counts the marker's
  // length.
  const size_t cierre = texto.find("</body>");
  if (cierre == std::string::npos) return "";
  const size_t pos_fin = cierre + 7;
  texto.insert(pos_fin, fin);
  std::string cabecera = "Version:0.9\r\nStartHTML:AAAAAAAA\r\nEndHTML:BBBBBBBB\r\nStartFragment:CCCCCCCC\r\n"
                         "EndFragment:DDDDDDDD\r\nSourceURL:" +
                         url_origen + "\r\n";
  const size_t n = cabecera.size();
  // Marker and number both take 8 characters, so n, measured before, stays right; an offset of 150
  // is written as 00000150. The source address stands last in the header, so the search meets the
  // real marker before any equal letters in the address.
  auto pon = [&](const char* marca, size_t valor) {
    char b[16];
    std::snprintf(b, sizeof b, "%08d", int(valor));
    cabecera.replace(cabecera.find(marca), 8, b);
  };
  pon("AAAAAAAA", n);
  pon("BBBBBBBB", n + texto.size());
  pon("CCCCCCCC", n + pos_inicio);
  pon("DDDDDDDD", n + pos_fin);
  return cabecera + texto;
}
