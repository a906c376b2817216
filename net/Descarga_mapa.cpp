// Obtaining a catalogue entry: what is decided here needs only the entry and
// the settings; the plug-in road is reached through the installed services.
#include "Descarga_mapa.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Version_programa.h"

namespace {

TServiciosDescargaMapa servicios_instalados;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Minusculas(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The length is compared first, because s.size() - n would wrap around for a text shorter than the
// ending.
bool Termina_En(const std::string& s, const char* fin) {
  const size_t n = std::strlen(fin);
  return s.size() >= n && s.compare(s.size() - n, n, fin) == 0;
}

}  // namespace

DString Texto_Escala_Mapa(double escala) {
  char b[96];
  // From 1.5 upwards the decimals are cut, not rounded: 2.7 shows as "2 m/pix", while 1.4 shows as
  // "1.4 m/pix".
  if (escala >= 1.5)
    std::snprintf(b, sizeof b, "%lld m/pix", static_cast<long long>(std::trunc(escala)));
  else
    std::snprintf(b, sizeof b, "%.1f m/pix", escala);
  DString t(b);
  // The product in floating point lands just below a round figure (2.7 x 10000
  // is 26999.999...): a hair of tolerance keeps the written scale round.
  const double producto = escala * 10000.0;
  std::snprintf(b, sizeof b, "\r\n1:%lld", static_cast<long long>(std::trunc(producto + 1e-9 * std::fabs(producto))));
  t.Anade_Texto(b);
  return t;
}

int Ancho_Ventana_Descargador(int ancho_pantalla) {
  if (ancho_pantalla < 640) return 640;
  if (ancho_pantalla < 800) return 800;
  return 1000;
}

bool Es_Pagina_Web_Mapa(const char* url) {
  const std::string u = url ? url : "";
  if (u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0) return true;
  const std::string m = Minusculas(u);
  return Termina_En(m, ".html") || Termina_En(m, ".htm");
}

// libcurl allocates the escaped text, so it is copied and then released with curl_free. A null
// text counts as empty, and a failed allocation also gives an empty result.
std::string Escapa_Query(const char* texto) {
  const char* t = texto ? texto : "";
  char* e = curl_easy_escape(nullptr, t, int(std::strlen(t)));
  if (!e) return std::string();
  std::string r(e);
  curl_free(e);
  return r;
}

DString URL_Estadistica(const char* servidor, const char* login, int32_t id_mapa, const TRectCoord& zona,
                        int idioma, const char* version) {
  std::string s = servidor ? servidor : "";
  while (!s.empty() && s.back() == '/') s.pop_back();
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  // An area that is not valid is sent as four zeros, so the rect parameter is present in the
  // address either way.
  if (zona.Valido) zona.Limites_Grados(lon1, lat1, lon2, lat2);
  char rect[160];
  std::snprintf(rect, sizeof rect, "%.6f,%.6f,%.6f,%.6f", lon1, lat1, lon2, lat2);
  // The path begins with a slash, which is why those at the end of the server were removed. The
  // commas of rect are escaped as well and travel as %2C.
  s += "/download/plugins/stats.php?login=" + Escapa_Query(login) + "&mapa=" + std::to_string(id_mapa) +
       "&rect=" + Escapa_Query(rect) + "&lang=" + std::to_string(idioma) + "&version=" + Escapa_Query(version);
  return DString(s.c_str());
}

std::vector<std::string> Separa_Lista_Ficheros(const char* lista) {
  std::vector<std::string> r;
  const std::string t = lista ? lista : "";
  size_t i = 0;
  // For "a;;b" the parts end at 1, 2 and 4: "a" is kept, the empty part is skipped, "b" is kept,
  // and i becomes 5, past the size, which ends the loop.
  while (i <= t.size()) {
    size_t fin = t.find(';', i);
    if (fin == std::string::npos) fin = t.size();
    if (fin > i) r.push_back(t.substr(i, fin - i));
    i = fin + 1;
  }
  return r;
}

// Fields are not reset first, so a key the text lacks keeps its earlier value. A CR LF pair yields
// an empty line between the two characters, which is skipped because it has no "=".
void TScriptImportacion::Lee(const char* texto) {
  const std::string t = texto ? texto : "";
  size_t i = 0;
  while (i < t.size()) {
    size_t fin = t.find_first_of("\r\n", i);
    if (fin == std::string::npos) fin = t.size();
    const std::string linea = t.substr(i, fin - i);
    i = fin + 1;
    // The split is at the first "=", so a value may itself contain that sign. Nothing is trimmed:
    // a space before "=" becomes part of the key, which then matches none.
    const size_t igual = linea.find('=');
    if (igual == std::string::npos || igual == 0) continue;
    const std::string clave = linea.substr(0, igual);
    const std::string valor = linea.substr(igual + 1);
    if (clave == "PROYECTION") Proyeccion = valor.c_str();
    else if (clave == "DATUM") Datum = valor.c_str();
    else if (clave == "IMPORTDEM") Importa_Dem = std::atoi(valor.c_str()) != 0;
    else if (clave == "CLEANDEMHOLES") Limpia_Huecos = std::atoi(valor.c_str()) != 0;
  }
}

const TServiciosDescargaMapa& Servicios_Descarga_Mapa() { return servicios_instalados; }
void Pon_Servicios_Descarga_Mapa(const TServiciosDescargaMapa& servicios) { servicios_instalados = servicios; }

void Envia_Estadistica(const TMapaDownload& mapa, const TRectCoord& zona) {
  DString servidor = config ? config->Download_Server.Copia() : DString();
  servidor.Quita_Espacios();
  // Without a configured server nothing is sent, which also covers a null config.
  if (servidor.Es_Vacia()) return;
  const DString login = config ? config->Nom_Usuario.Copia() : DString();
  const DString url = URL_Estadistica(servidor.Texto(), login.Texto(), mapa.IdMapa, zona,
                                      config ? config->num_idioma.Valor() : 0, Version_Texto);
  plat::Busy_Cursor_Guard ocupado;
  TInternetQOR cliente("", "", 0);
  // The limits are short because the user's action continues only after this call returns.
  cliente.Timeout_Conexion_ms = 5000;
  cliente.Timeout_Inactivo_s = 10;
  DString respuesta, error;
  cliente.Pide_URL(url.Texto(), respuesta, error);
}

void Abre_Web_Mapa(const TMapaDownload& mapa, const TRectCoord& zona) {
  Envia_Estadistica(mapa, zona);
  if (!Es_Pagina_Web_Mapa(mapa.URL.Texto())) return;
  plat::Busy_Cursor_Guard ocupado;
  plat::Shell_Open(mapa.URL.Texto());
}

// False does not always mean a failure: it is also the result when the entry only has a web page
// to show. On the paths decided here, fichero is written only for Tipo 1.
bool Descarga_Entrada_Mapa(const TMapaDownload& mapa, const TRectCoord& zona, double metros_pixel,
                           DString& fichero) {
  if (!mapa.Descargable()) {
    Abre_Web_Mapa(mapa, zona);
    return false;
  }
  Envia_Estadistica(mapa, zona);
  const char* titulo = Idioma_DorodEDE.Texto(1);
  if (Obten_Version_Programa() < mapa.VersionVetra) {
    DString texto(Idioma_DorodEDE.Texto(49));
    char b[64];
    // The version is kept times 100, so 633 is shown as "(6.33)".
    std::snprintf(b, sizeof b, " (%.2f)", mapa.VersionVetra / 100.0);
    texto.Anade_Texto(b);
    plat::Message_Box(texto.Texto(), titulo, plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  const TServiciosDescargaMapa& s = Servicios_Descarga_Mapa();
  // Checked before the Tipo 1 branch, so an entry that merely names an address still needs its
  // DLLMap plug-in accepted before that address is returned.
  if (!mapa.DLLDownload.Es_Vacia() || !mapa.DLLMap.Es_Vacia()) {
    DString error;
    if (!s.Comprueba_PlugIns) error = "This version cannot install map plug-ins";
    // The null test comes first, so a missing service is reported with the fixed text and never
    // called.
    if (!s.Comprueba_PlugIns || !s.Comprueba_PlugIns(mapa, error)) {
      plat::Message_Box(error.Texto(), titulo, plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
  }
  if (mapa.Tipo == 1) {
    fichero = mapa.URLprivate;
    return true;
  }
  // An entry with no download plug-in, or a program without the download service, ends here with
  // false and no message.
  if (mapa.DLLDownload.Es_Vacia() || !s.Descarga_PlugIn) return false;
  return s.Descarga_PlugIn(mapa, zona, metros_pixel, fichero);
}
