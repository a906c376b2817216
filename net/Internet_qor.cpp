/*
 * Fetches web addresses into memory or into a file, sends files by FTP and reads values out of
 * response headers. A TInternetQOR keeps one libcurl multi handle and one easy handle between
 * requests: Abre_URL fills a TPeticion, the callbacks update it while Ejecuta drives the transfer,
 * and the outcome is then turned into one error text. Descarga works on a handle of its own, and
 * with Usa_Socket the request goes over a plain socket. A TQORSesionFTP has to connect before it
 * can send, since its uploads reuse the logged-in handle.
 */
#include "Internet_qor.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Config_gps.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Socket_qor.h"

namespace {

// Windows' codes for "cannot connect" and "timed out": callers and users know
// the texts that go with them.
constexpr unsigned Codigo_No_Conecta = 12029;
constexpr unsigned Codigo_Timeout = 12002;
// Upper limit of one read for an upload, so the progress and the cancel flag are looked at after
// at most this many bytes.
constexpr int Bloque_FTP = 1000;
constexpr int Trozo_Cabecera = 400;
constexpr int Trozo_Cuerpo = 65535;
constexpr int Max_Intentos_Credenciales = 3;

// libcurl's global start must not run twice at the same time; call_once makes a second thread wait
// until the first has finished it.
void Inicia_Curl() {
  static std::once_flag una;
  std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Guards the function behind Pide_Credenciales(). It is held only while that function is replaced
// or copied, not while it runs.
std::mutex& Mutex_Credenciales() {
  static std::mutex m;
  return m;
}
TPideCredenciales& Pide_Credenciales() {
  static TPideCredenciales f;
  return f;
}

// The monitor counts in 32 bits: 3000000000 bytes stay at 2147483647 instead of turning negative,
// and a negative count becomes 0.
int32_t Int32(int64_t n) { return int32_t(std::clamp<int64_t>(n, 0, INT32_MAX)); }

bool Empieza_Sin_Mayusculas(std::string_view texto, std::string_view prefijo) {
  if (texto.size() < prefijo.size()) return false;
  for (size_t i = 0; i < prefijo.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(texto[i])) != std::tolower(static_cast<unsigned char>(prefijo[i])))
      return false;
  return true;
}

// Unlike string_view::find, an empty name is not found at all.
size_t Busca_Sin_Mayusculas(std::string_view texto, std::string_view nombre) {
  if (nombre.empty() || texto.size() < nombre.size()) return std::string_view::npos;
  for (size_t i = 0; i + nombre.size() <= texto.size(); ++i)
    if (Empieza_Sin_Mayusculas(texto.substr(i), nombre)) return i;
  return std::string_view::npos;
}

// Proxy, certificates and the settings every request shares.
void Opciones_Comunes(CURL* c, const char* url) {
  // Keeps libcurl from using signals for its timeouts, which would not work with requests in
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // The first address may be ftp, but a redirection can lead only to http or https.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  bool acepta_invalidos = false;
  if (config) {
    const DString proxy = config->Proxy_Name.Copia();
    if (!proxy.Es_Vacia()) {
      curl_easy_setopt(c, CURLOPT_PROXY, proxy.Texto());
      // Without a positive port, the one inside the proxy name or libcurl's default applies.
      if (config->Proxy_Port.Valor() > 0) curl_easy_setopt(c, CURLOPT_PROXYPORT, long(config->Proxy_Port.Valor()));
    }
    const DString usuario = config->Proxy_User.Copia();
    if (!usuario.Es_Vacia()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, usuario.Texto());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, config->Proxy_Password.Copia().Texto());
    }
  }
  acepta_invalidos = Acepta_Certificados_Invalidos();
  // The setting lifts the certificate checks only when the address itself begins with "https". In
  // other cases both stay on, so an http address that redirects to https is still checked. The
  // value 2 asks for the certificate to match the host name.
  const bool https = url && std::strncmp(url, "https", 5) == 0;
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, https && acepta_invalidos ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, https && acepta_invalidos ? 0L : 2L);
}

// What one request writes and learns, shared with libcurl's callbacks.
struct TPeticion {
  CURL* easy = nullptr;
  TFicheroQOR* fichero = nullptr;  // to a file, else to texto
  std::string texto;
  std::string cabecera;  // the last response's header lines, CR LF each
  TMonitorProc* monitor = nullptr;
  int64_t recibidos = 0;
  std::string inicio;  // the first bytes of a file's body, to tell an error page
  bool error_escritura = false;
  bool http = false;          // FTP answers have codes of their own
  bool estado_error = false;  // a file's body refused for its status
  bool cancelado = false;
  bool hubo_respuesta = false;
  // The idle time counts from the request or the last byte received.
  // libcurl's low-speed check averages over several seconds, so a burst
  // before the silence would keep it from firing for that long.
  int inactivo_s = 0;
  // Set by Conexion_Lista. Until then ultimo_dato means nothing and the idle limit does not run;
  // the connection timeout covers that stretch.
  bool conectado = false;
  bool inactivo = false;
  std::chrono::steady_clock::time_point ultimo_dato;
};

void Anota_Dato(TPeticion& p) { p.ultimo_dato = std::chrono::steady_clock::now(); }

// Called once the connection is there (new or reused), before each request.
int Conexion_Lista(void* usuario, char*, char*, int, int) {
  auto* p = static_cast<TPeticion*>(usuario);
  p->conectado = true;
  Anota_Dato(*p);
  // Another value would make libcurl give the request up before sending it.
  return CURL_PREREQFUNC_OK;
}

// Keeps the first bytes of a body, as many as the error-page test reads.
constexpr size_t Bytes_Inicio_Pagina = 10;
// The body comes in chunks of unknown size, so the start may need several: after a first chunk of
// 4 bytes, the next adds at most 6.
void Anota_Inicio(std::string& inicio, const char* datos, size_t n) {
  if (inicio.size() < Bytes_Inicio_Pagina) inicio.append(datos, std::min(n, Bytes_Inicio_Pagina - inicio.size()));
}

// A server's error page by its first bytes and its size.
bool Parece_Pagina_Error(std::string_view inicio, int64_t tam) {
  // A body over 3000 bytes passes as a real file whatever it begins with, so a large HTML document
  // is not refused. Below that, "Error 404" and "<!D" must match exactly and "<html" in upper or
  // lower case; an empty body is no error page.
  if (tam > 3000) return false;
  return inicio.substr(0, 9) == "Error 404" || inicio.substr(0, 3) == "<!D" ||
         Empieza_Sin_Mayusculas(inicio, "<html");
}

// "Error reading HTTP 404 Not Found": the status and the server's reason.
DString Texto_Estado_Error(long estado, std::string_view cabecera) {
  std::string texto = "Error reading HTTP " + std::to_string(estado);
  // The reason follows the code on the status line ("HTTP/1.1 404 Not Found").
  std::string_view linea = cabecera.substr(0, cabecera.find_first_of("\r\n"));
  // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, and what follows the second is the
  // reason. A status line without a reason leaves the number alone.
  const size_t codigo = linea.find(' ');
  const size_t razon = codigo == std::string_view::npos ? codigo : linea.find(' ', codigo + 1);
  if (razon != std::string_view::npos) {
    linea.remove_prefix(razon + 1);
    while (!linea.empty() && linea.back() == ' ') linea.remove_suffix(1);
    if (!linea.empty()) texto.append(" ").append(linea);
  }
  return DString(std::string_view(texto));
}

// In the user's language; in English while no language file is loaded
// (the library on its own).  idioma: Comunicaciones 168
const char* Texto_Pagina_Error() {
  const char* t = Idioma_Comunicaciones.Existe(168) ? Idioma_Comunicaciones.Texto(168) : "";
  return *t ? t : "The server sent an error page in place of the file";
}

size_t Recibe_Cabecera(char* datos, size_t tam, size_t n, void* usuario) {
  auto* p = static_cast<TPeticion*>(usuario);
  // libcurl gives one header line per call, without a closing zero, so the length has to come from
  // tam * n.
  const std::string_view linea(datos, tam * n);
  // Redirections and refusals come before the answer that counts.
  if (linea.substr(0, 5) == "HTTP/") p->cabecera.clear();
  p->cabecera.append(linea);
  // Lets Abre_URL tell a server that could not be reached from an answer that broke off.
  p->hubo_respuesta = true;
  Anota_Dato(*p);
  return tam * n;
}

long Estado(CURL* c) {
  // Stays 0 while no response code has come.
  long estado = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
  return estado;
}

// libcurl takes a return other than the number of bytes given as a failure and ends the transfer.
// The flags set before each return of 0 tell Abre_URL whether the status or the disk was the
// cause.
size_t Recibe_Cuerpo(char* datos, size_t tam, size_t n, void* usuario) {
  auto* p = static_cast<TPeticion*>(usuario);
  const size_t bytes = tam * n;
  Anota_Dato(*p);
  // The body of a refusal that is answered with credentials (or fails) is no data.
  const long estado = Estado(p->easy);
  // Reported as taken, so that the transfer ends in order and Abre_URL can repeat it with
  // credentials.
  if (estado == 401 || estado == 407) return bytes;
  if (p->fichero) {
    // A server's error answer is no file: it never reaches the destination.
    if (p->http && estado >= 400) {
      p->estado_error = true;
      return 0;
    }
    Anota_Inicio(p->inicio, datos, bytes);
    if (!p->fichero->Graba_Bloque(datos, int64_t(bytes))) {
      p->error_escritura = true;
      return 0;
    }
  } else {
    // The text road serves texts: a chunk ends at its first zero.
    p->texto.append(datos, strnlen(datos, bytes));
  }
  // Counts the whole chunk, also when the text above stopped at a zero, so the figure follows what
  // came over the network.
  p->recibidos += int64_t(bytes);
  if (p->monitor) {
    p->monitor->Posicion = Int32(p->recibidos);
    Texto_Kb_Transferidos(p->monitor);
  }
  return bytes;
}

int Progreso_Peticion(void* usuario, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* p = static_cast<TPeticion*>(usuario);
  if (!p->monitor) return 0;
  // total is 0 while the length is unknown. Comparing first avoids writing the same text into the
  // monitor at every call.
  if (total > 0 && p->monitor->Total.load() != Int32(total)) {
    p->monitor->Total = Int32(total);
    Texto_Kb_Transferidos(p->monitor);
  }
  if (p->monitor->Cancelado()) {
    p->cancelado = true;
    // Makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. Ejecuta makes the same test between its
    // steps; this one acts inside curl_multi_perform.
    return 1;
  }
  return 0;
}

// A cancel from another thread wakes the requesting thread out of its wait;
// nothing is closed under its feet.
void Cancela_Sesion_Internet(void* dato) {
  // curl_multi_wakeup is made to be called from another thread while the handle is in use. It ends
  // the curl_multi_poll in Ejecuta early, and the loop then looks at the cancel flag again.
  if (dato) curl_multi_wakeup(static_cast<CURLM*>(dato));
}

// Runs the easy handle on the client's multi handle, waking at least every
// 100 ms to look at the monitor's cancel flag and the idle time.
CURLcode Ejecuta(CURLM* multi, CURL* easy, TPeticion& p) {
  // p is used again when a request is repeated with credentials, so the marks of the round before
  // are cleared and the idle time waits for the new Conexion_Lista.
  p.conectado = false;
  p.inactivo = false;
  curl_multi_add_handle(multi, easy);
  CURLcode r = CURLE_OK;
  bool hecho = false;
  for (;;) {
    int activos = 0;
    if (curl_multi_perform(multi, &activos) != CURLM_OK) {
      r = CURLE_FAILED_INIT;
      break;
    }
    int quedan = 0;
    // The result comes only in this message. It is read before the test of activos, since a
    // finished transfer already counts as inactive and its error would otherwise be lost.
    while (CURLMsg* m = curl_multi_info_read(multi, &quedan)) {
      if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
        r = m->data.result;
        hecho = true;
      }
    }
    if (hecho || activos == 0) break;
    if (p.monitor && p.monitor->Cancelado()) {
      p.cancelado = true;
      r = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // The low-speed check of libcurl is set as well; this one counts from the last byte and so
    // fires on time after a burst.
    if (p.conectado && p.inactivo_s > 0 &&
        std::chrono::steady_clock::now() - p.ultimo_dato >= std::chrono::seconds(p.inactivo_s)) {
      p.inactivo = true;
      r = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // Every way out of the loop comes through here. Removing the handle stops a transfer that is
  // still running, and without it the handle could not be added again for the next request.
  curl_multi_remove_handle(multi, easy);
  return r;
}

// A name that cannot be resolved counts as no connection, for the server and the proxy alike.
// Other results pass with libcurl's own number, so the caller should not read every code as one of
// Windows'.
unsigned Codigo_Windows(CURLcode r) {
  switch (r) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Codigo_No_Conecta;
    case CURLE_OPERATION_TIMEDOUT:
      return Codigo_Timeout;
    default:
      return unsigned(r);
  }
}

// "127.0.0.1:8080" of "http://user@127.0.0.1:8080/a/b?c".
std::string Servidor_URL(std::string_view url) {
  const size_t p = url.find("://");
  std::string_view h = p == std::string_view::npos ? url : url.substr(p + 3);
  h = h.substr(0, h.find_first_of("/?#"));
  if (const size_t arroba = h.rfind('@'); arroba != std::string_view::npos) h.remove_prefix(arroba + 1);
  return std::string(h);
}

// A server that accepted the connection but sent nothing.
DString Texto_Sin_Respuesta(const char* url, long long segundos) {
  const std::string t = "Error opening URL " + std::string(url) + ": the server " + Servidor_URL(url) +
                        " did not answer within " + std::to_string(segundos) + " s";
  return DString(std::string_view(t));
}

// A body that did not arrive whole, or could not be stored, in words that
// name the server and say how much came.
DString Texto_Lectura_Cortada(const char* url, CURLcode r, bool escritura, int64_t recibidos, int64_t anunciado,
                              const char* fichero, int inactivo_s) {
  const std::string servidor = Servidor_URL(url);
  std::string t = "Error reading HTTP from " + servidor + ": ";
  // Comes first because a refused write also makes libcurl report an error, whose general text
  // would hide the disk as the cause.
  if (escritura) {
    t += "the file could not be written to " + std::string(fichero ? fichero : "the disk");
  } else if (r == CURLE_PARTIAL_FILE || (r == CURLE_RECV_ERROR && anunciado > recibidos)) {
    // A receive error counts as a closed connection only when more was announced than came.
    // anunciado is -1 for an unknown length: the text says "500 of 2000 bytes" or just "500
    // bytes".
    t += "the connection closed before the file was complete (" + std::to_string(recibidos) +
         (anunciado >= 0 ? " of " + std::to_string(anunciado) : std::string()) + " bytes)";
  } else if (r == CURLE_OPERATION_TIMEDOUT) {
    // The same minimum of 1 that Abre_URL applies to the limit, so the text gives the time that
    // was really waited.
    t += "the server stopped answering for " + std::to_string(std::max(1, inactivo_s)) + " s after " +
         std::to_string(recibidos) + " bytes";
  } else {
    t += curl_easy_strerror(r);
  }
  return DString(std::string_view(t));
}

void Borra_Local(TFicheroQOR& f) {
  if (!f.Esta_Abierto()) return;
  f.Marca_Error_Escritura();  // the safe save then leaves nothing
  f.Cierra();
}

}  // namespace

DString Servidor_Version() {
  DString valor;
  if (!config || !config->Lee_Valor(valor, "Internet", "Version_Server")) return DString("");
  valor.Quita_Blancos();
  return valor;
}

bool Acepta_Certificados_Invalidos() {
  DString valor;
  // Only a number other than 0 turns this on: "1" does, while a word such as "yes" reads as 0 and
  // leaves the checks in force.
  return config && config->Lee_Valor(valor, "Internet", "Accept_Invalid_Certificates") && std::atoi(valor.Texto()) != 0;
}

void Pon_Pide_Credenciales(TPideCredenciales funcion) {
  std::lock_guard<std::mutex> l(Mutex_Credenciales());
  Pide_Credenciales() = std::move(funcion);
}

// Expects Posicion and Total in bytes and divides by 1000: 1500 of 2000000 shows as "1 Kb / 2000
// Kb transferred". Descarga counts in kilobytes and does not use this text.
void Texto_Kb_Transferidos(TMonitorProc* monitor) {
  if (!monitor) return;
  char texto[96];
  std::snprintf(texto, sizeof texto, "%d Kb / %d Kb transferred", int(monitor->Posicion.load() / 1000),
                int(monitor->Total.load() / 1000));
  monitor->Pon_Texto(texto);
}

TInternetQOR::TInternetQOR(const char* usuario, const char* password, plat::Handle padre)
    : Padre(padre), usuario_(usuario ? usuario : ""), password_(password ? password : "") {}

TInternetQOR::~TInternetQOR() {
  // Ejecuta takes the easy handle out of the multi handle after each request, so the two are no
  // longer joined here and can be freed one after the other.
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// May be called before every request: it creates only what is missing and keeps existing handles,
// and with them the connections they hold open. If just one of the two can be made, it stays for
// the next attempt.
bool TInternetQOR::Conecta(DString& error) {
  if (multi_ && easy_) return true;
  Inicia_Curl();
  if (!multi_) multi_ = curl_multi_init();
  if (!easy_) easy_ = curl_easy_init();
  if (!multi_ || !easy_) {
    error.Asigna_Texto("Error 2 connecting to Internet ");
    return false;
  }
  return true;
}

bool TInternetQOR::Pide_URL(const char* url, DString& respuesta, DString& error, TMonitorProc* monitor) {
  return Abre_URL(url, false, nullptr, respuesta, error, monitor, nullptr, nullptr);
}

bool TInternetQOR::Descarga_URL(const char* url, const char* fichero, DString& error, TMonitorProc* monitor,
                                DString* nombre_fichero, DString* tipo_contenido) {
  DString nada;
  return Abre_URL(url, true, fichero, nada, error, monitor, nombre_fichero, tipo_contenido);
}

// Runs one request in four steps: set up the handle, repeat while credentials are wanted and can
// be given, choose the error text, then close or drop the file. The file name and content type are
// read only after the transfer itself has succeeded.
bool TInternetQOR::Abre_URL(const char* url, bool a_fichero, const char* fichero, DString& respuesta,
                            DString& error, TMonitorProc* monitor, DString* nombre_fichero,
                            DString* tipo_contenido) {
  if (Usa_Socket) return Pide_URL_Socket(url, a_fichero, fichero, respuesta, error, monitor);
  if (!Conecta(error)) return false;
  if (!url) url = "";
  // The file is opened before the server is asked, so a path that cannot be written costs no
  // request.
  TFicheroQOR f;
  if (a_fichero) {
    if (!fichero || !f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
      error.Asigna_Texto("Error opening the local file for HTTP download: \"");
      error.Anade_Texto(fichero ? fichero : "");
      error.Anade_Texto("\"");
      return false;
    }
  } else {
    respuesta.Vacia();
  }
  auto* multi = static_cast<CURLM*>(multi_);
  auto* c = static_cast<CURL*>(easy_);
  // Clears the options of the request before, its credentials included, but keeps open connections
  // and the DNS cache. Everything a request needs must therefore be set again below.
  curl_easy_reset(c);
  TPeticion p;
  p.easy = c;
  p.fichero = a_fichero ? &f : nullptr;
  // Also true for "https", which begins with the same four letters.
  p.http = Empieza_Sin_Mayusculas(url, "http");
  if (monitor && !monitor->Es_Valido()) monitor = nullptr;
  p.monitor = monitor;
  char texto_curl[CURL_ERROR_SIZE] = {};
  Opciones_Comunes(c, url);
  curl_easy_setopt(c, CURLOPT_URL, url);
  curl_easy_setopt(c, CURLOPT_USERAGENT, Agente.Texto());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, Recibe_Cabecera);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &p);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Recibe_Cuerpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &p);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progreso_Peticion);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &p);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, Conexion_Lista);
  curl_easy_setopt(c, CURLOPT_PREREQDATA, &p);
  // The idle check in Ejecuta and libcurl's low-speed limit get the same seconds. At least 1,
  // because 0 would switch both off.
  p.inactivo_s = std::max(1, Timeout_Inactivo_s);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(Timeout_Conexion_ms));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, Timeout_Inactivo_s)));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, texto_curl);
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = 0;
    Texto_Kb_Transferidos(monitor);
    monitor->Pon_Cancelacion(Cancela_Sesion_Internet, multi);
  }
  // Working copies: what the user types for this request is not kept in the object, so the next
  // request starts again from usuario_ and password_.
  std::string usuario = usuario_, password = password_;
  bool preguntado = false;
  int intentos = 0;
  CURLcode r = CURLE_OK;
  long estado = 0;
  const auto inicio = std::chrono::steady_clock::now();
  for (;;) {
    p.cabecera.clear();
    p.hubo_respuesta = false;
    r = Ejecuta(multi, c, p);
    estado = Estado(c);
    if (r != CURLE_OK || (estado != 401 && estado != 407)) break;
    if (usuario.empty() && !preguntado) {
      // Without a user name the application may ask once.
      preguntado = true;
      // Copied under the lock and called without it, since the function may wait for a person to
      // type.
      TPideCredenciales pide;
      {
        std::lock_guard<std::mutex> l(Mutex_Credenciales());
        pide = Pide_Credenciales();
      }
      // A refusal and an empty name end alike, with no user, and the next test then leaves the
      // loop.
      if (!pide || !pide(url, estado, usuario, password) || usuario.empty()) usuario.clear();
    }
    // The count goes up before each repeat: refusals 1, 2 and 3 lead to a new try, and the fourth
    // makes it 4 > 3 and ends the loop. Server and proxy refusals share the count.
    if (usuario.empty() || ++intentos > Max_Intentos_Credenciales) break;
    // Matches the end of both "WWW-Authenticate: Digest" and "Proxy-Authenticate: Digest", and
    // cabecera holds only the last response. When the server offers both kinds, digest is taken
    // over basic.
    const bool digest = Busca_Sin_Mayusculas(p.cabecera, "Authenticate: Digest") != std::string::npos;
    if (estado == 401) {
      curl_easy_setopt(c, CURLOPT_HTTPAUTH, digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
      curl_easy_setopt(c, CURLOPT_USERNAME, usuario.c_str());
      curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    } else {
      // These replace the proxy user and password that Opciones_Comunes took from the
      // configuration, for this request only.
      curl_easy_setopt(c, CURLOPT_PROXYAUTH, digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, usuario.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, password.c_str());
    }
  }
  // Taken off as soon as the transfer is over, so that a later cancel does not reach a handle that
  // may be gone by then.
  if (monitor) monitor->Pon_Cancelacion(nullptr, nullptr);

  // Set for failures too, so the caller can read the status next to the error text; 0 means that
  // no answer came.
  Ultimo_Estado = p.hubo_respuesta ? estado : 0;
  bool ok = false;
  // The order of these cases matters. A cancel and a refused status also end the transfer with a
  // libcurl error, so the particular causes are tested before the general reading error.
  if (p.cancelado || r == CURLE_ABORTED_BY_CALLBACK) {
    error.Asigna_Texto("Operation Canceled");
  } else if (r != CURLE_OK && !p.hubo_respuesta) {
    const unsigned codigo = Codigo_Windows(r);
    char texto[160];
    std::snprintf(texto, sizeof texto, "Error opening URL %u", codigo);
    error.Asigna_Texto(texto);
    if (codigo == Codigo_No_Conecta) {
      error.Anade_Texto(" Verify your PC Internet connection.");
    } else if (codigo == Codigo_Timeout) {
      // In words, with the address: a code tells the user nothing.
      const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio);
      error = Texto_Sin_Respuesta(url, s.count());
    } else if (texto_curl[0]) {
      error.Anade_Texto(" (");
      error.Anade_Texto(texto_curl);
      error.Anade_Texto(")");
    }
  } else if (r == CURLE_OK && (estado == 401 || estado == 407)) {
    // Reached when there was no user name to send or the tries were used up.
    error.Asigna_Texto("Error autentification ");
    error.Anade_Texto(std::to_string(estado).c_str());
  } else if (a_fichero && (p.estado_error || (p.http && p.hubo_respuesta && estado >= 400))) {
    // Only for downloads. A request into memory with status 400 or more still succeeds: the caller
    // gets the page's text and finds the status in Ultimo_Estado.
    error = Texto_Estado_Error(estado, p.cabecera);
  } else if (r != CURLE_OK || p.error_escritura) {
    // Stays -1 when the server gave no length, and the text then leaves the announced size out.
    curl_off_t anunciado = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    error = Texto_Lectura_Cortada(url, r, p.error_escritura, p.recibidos, anunciado, fichero, Timeout_Inactivo_s);
  } else if (a_fichero && Rechaza_Paginas_Error && Parece_Pagina_Error(p.inicio, p.recibidos)) {
    error.Asigna_Texto(Texto_Pagina_Error());
  } else {
    ok = true;
  }
  if (ok) {
    if (nombre_fichero) *nombre_fichero = Cabecera_Nombre_Fichero(p.cabecera.c_str());
    if (tipo_contenido) *tipo_contenido = Cabecera_Tipo_Contenido(p.cabecera.c_str());
  }
  if (a_fichero) {
    if (!ok) {
      Borra_Local(f);
    } else if (!f.Cierra()) {
      // The download counts only once the file has closed well; a failure here turns the success
      // found above into an error.
      error = Texto_Lectura_Cortada(url, CURLE_OK, true, p.recibidos, -1, fichero, Timeout_Inactivo_s);
      ok = false;
    }
  } else if (ok) {
    respuesta.Asigna_AnsiString(p.texto);
  } else {
    respuesta.Asigna_AnsiString(p.texto);  // whatever came before the failure
  }
  return ok;
}

// Gives the request text and, on the way, splits the address for the connection. host and puerto
// may be null when only the text is wanted.
std::string TInternetQOR::Peticion_Socket(const char* url, std::string* host, int* puerto) {
  std::string u = url ? url : "";
  if (u.rfind("http://", 0) == 0) u.erase(0, 7);
  const size_t barra = u.find('/');
  std::string h = barra == std::string::npos ? u : u.substr(0, barra);
  const std::string ruta = barra == std::string::npos ? std::string() : u.substr(barra);
  if (host || puerto) {
    int p = 80;
    std::string nombre = h;
    const size_t dos = h.rfind(':');
    // A colon followed by a ']' belongs to an IPv6 address and starts no port: "[::1]" keeps port
    // 80, "[::1]:8080" gives 8080. The brackets then come off, leaving "::1" to connect to.
    if (dos != std::string::npos && h.find(']', dos) == std::string::npos) {
      nombre = h.substr(0, dos);
      p = std::atoi(h.c_str() + dos + 1);
    }
    if (!nombre.empty() && nombre.front() == '[' && nombre.back() == ']') nombre = nombre.substr(1, nombre.size() - 2);
    if (host) *host = nombre;
    if (puerto) *puerto = p;
  }
  // The Host line repeats h as it stands in the address, with its port and brackets, and not the
  // split name.
  return "GET " + ruta +
         " HTTP/1.1\r\n"
         "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)\r\n"
         "Host: " +
         h +
         "\r\n"
         "Connection: Keep-Alive\r\n"
         "\r\n\r\n";
}

// Speaks HTTP by hand: sends the request, reads up to the blank line that ends the header, then
// stores the body. It takes the answer as it comes, without following redirections or answering a
// demand for credentials.
bool TInternetQOR::Pide_URL_Socket(const char* url, bool a_fichero, const char* fichero, DString& respuesta,
                                   DString& error, TMonitorProc* monitor) {
  Ultimo_Estado = 0;
  std::string host;
  int puerto = 80;
  const std::string peticion = Peticion_Socket(url, &host, &puerto);
  if (monitor && !monitor->Es_Valido()) monitor = nullptr;
  TSocketQOR s;
  s.host.Asigna_AnsiString(host);
  s.port = puerto;
  s.timeout = Timeout_Conexion_ms;
  if (!s.Conecta(error)) return false;
  if (!s.Envia(peticion.data(), int(peticion.size()), error)) return false;

  std::string cabecera;
  DString trozo;
  size_t fin = std::string::npos;
  for (;;) {
    // Goes in as the number of bytes wanted and comes back as the number received; it has to be
    // set again before each call.
    int n = Trozo_Cabecera;
    if (!s.Recibe(trozo, n, error)) return false;
    if (n <= 0) break;
    cabecera.append(trozo.Texto(), size_t(n));
    // Searched in everything gathered so far, because the four characters may be split between two
    // chunks.
    fin = cabecera.find("\r\n\r\n");
    if (fin != std::string::npos) break;
  }
  if (fin == std::string::npos || fin == 0) {
    error.Asigna_Texto("Error receiving http header");
    return false;
  }
  // The last chunk may already hold the start of the body, which would be lost if only the header
  // were kept. The header keeps the CR LF of its last line.
  std::string cuerpo = cabecera.substr(fin + 4);
  cabecera.resize(fin + 2);
  const int64_t longitud = Cabecera_Longitud_Contenido(cabecera.c_str());
  // Bytes beyond the announced length are not part of this answer.
  if (longitud >= 0 && int64_t(cuerpo.size()) > longitud) cuerpo.resize(size_t(longitud));
  // "HTTP/1.1 404 Not Found": the code after the first blank.
  const size_t blanco = cabecera.find(' ');
  const long estado = blanco == std::string::npos ? 0 : std::strtol(cabecera.c_str() + blanco + 1, nullptr, 10);
  Ultimo_Estado = estado;
  // Tested before the destination is opened, so an error answer does not touch the file.
  if (a_fichero && estado >= 400) {
    error = Texto_Estado_Error(estado, cabecera);
    return false;
  }

  TFicheroQOR f;
  std::string texto;
  std::string inicio;
  int64_t escritos = 0;
  // One way in for both destinations. Only the file can fail, so a false from here means a write
  // error.
  auto guarda = [&](const char* datos, size_t n) {
    if (a_fichero) {
      Anota_Inicio(inicio, datos, n);
      escritos += int64_t(n);
      return f.Graba_Bloque(datos, int64_t(n));
    }
    texto.append(datos, n);
    return true;
  };
  if (a_fichero && (!fichero || !f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO))) {
    error.Asigna_Texto("Error creating file to download");
    return false;
  }
  // The way out for failures once the destination is open. A null text keeps the one that Recibe
  // has put into error. A request into memory still hands over what had arrived.
  auto falla = [&](const char* texto_error) {
    if (texto_error) error.Asigna_Texto(texto_error);
    if (a_fichero) Borra_Local(f);
    respuesta.Asigna_AnsiString(texto);
    return false;
  };
  if (!guarda(cuerpo.data(), cuerpo.size())) return falla("Error creating file to download");
  int64_t recibido = int64_t(cuerpo.size());
  if (monitor) {
    monitor->Total = Int32(longitud > 0 ? longitud : 0);
    monitor->Posicion = Int32(recibido);
    Texto_Kb_Transferidos(monitor);
  }
  // Without a length the body runs until the server closes.
  while (longitud < 0 || recibido < longitud) {
    if (monitor && monitor->Cancelado()) return falla("Operation Canceled");
    // Does not ask for more than is missing, since the connection may stay open after the body and
    // a wait for further bytes would run into the timeout. With 70000 announced and 400 here, the
    // first call asks for 65535 and, if that is filled, the next for 4065.
    int n = longitud < 0 ? Trozo_Cuerpo : int(std::min<int64_t>(longitud - recibido, Trozo_Cuerpo));
    if (!s.Recibe(trozo, n, error)) return falla(nullptr);
    if (n <= 0) {
      if (longitud < 0) break;
      // The peer closed before the announced length: a truncated body is no success.
      return falla("Error receiving http body");
    }
    if (!guarda(trozo.Texto(), size_t(n))) return falla("Error creating file to download");
    recibido += n;
    if (monitor) {
      monitor->Posicion = Int32(recibido);
      Texto_Kb_Transferidos(monitor);
    }
  }
  // The file is still open at this point, which lets falla drop it when its content turns out to
  // be an error page.
  s.Cierra();
  if (a_fichero && Rechaza_Paginas_Error && Parece_Pagina_Error(inicio, escritos)) return falla(Texto_Pagina_Error());
  if (a_fichero) {
    if (!f.Cierra()) {
      error.Asigna_Texto("Error creating file to download");
      return false;
    }
  } else {
    respuesta.Asigna_AnsiString(texto);
  }
  return true;
}

// ---------------------------------------------------------------- Descarga

namespace {

struct TDestino {
  TFicheroQOR* f;
  bool error_escritura = false;
};

size_t Escribe(char* datos, size_t tam, size_t n, void* usuario) {
  auto* d = static_cast<TDestino*>(usuario);
  if (!d->f->Graba_Bloque(datos, int64_t(tam * n))) {
    d->error_escritura = true;
    return 0;
  }
  return tam * n;
}

int Progreso(void* usuario, curl_off_t total, curl_off_t hecho, curl_off_t, curl_off_t) {
  auto* m = static_cast<TMonitorProc*>(usuario);
  // Without a monitor there is nothing to show and no cancel to look for, but the callback still
  // runs.
  if (!m) return 0;
  // The monitor counts in 32 bits: kilobytes.
  if (total > 0) m->Total = int32_t(total / 1024 + 1);
  // Total has one added, so that it is above 0 for any known length: a file of 500 bytes goes from
  // 0 of 1.
  m->Posicion = int32_t(hecho / 1024);
  return m->Cancelado() ? 1 : 0;
}

}  // namespace

DString Nombre_Local_URL(const char* url) {
  if (!url) return DString();
  std::string s(url);
  // The query goes first because it may hold slashes of its own: "a.org/x/b.sxs?d=/y" gives
  // "b.sxs".
  const size_t q = s.find('?');
  if (q != std::string::npos) s.resize(q);
  const size_t sep = s.find_last_of("/\\");
  std::string parte = sep == std::string::npos ? s : s.substr(sep + 1);
  // An address that ends in a separator gives no name, and "." and ".." would stand for folders;
  // the caller gets an empty text for all of them.
  if (parte.empty() || parte == "." || parte == "..") return DString();
  return DString(parte.c_str());
}

// Blocks until the end on a handle made and freed here, so it leaves multi_ and easy_ alone and
// does not need Conecta. A cancel is noticed only through Progreso.
bool TInternetQOR::Descarga(const char* url, const char* fichero, DString& error, TMonitorProc* monitor) {
  Inicia_Curl();
  TFicheroQOR f;
  if (!fichero || !f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error.Asigna_Texto("Error creating the file ");
    error.Anade_Texto(fichero ? fichero : "");
    return false;
  }
  CURL* c = curl_easy_init();
  if (!c) {
    error.Asigna_Texto("Error starting the Internet library");
    return false;
  }
  char texto[CURL_ERROR_SIZE] = {};
  TDestino destino{&f};
  Opciones_Comunes(c, url);
  curl_easy_setopt(c, CURLOPT_URL, url);
  curl_easy_setopt(c, CURLOPT_USERAGENT, Agente.Texto());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Escribe);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &destino);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progreso);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, monitor);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  // Makes libcurl fail by itself on a status of 400 or more, so Escribe needs no test of the
  // status as Recibe_Cuerpo does.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, texto);
  const CURLcode r = curl_easy_perform(c);
  curl_easy_cleanup(c);
  if (r != CURLE_OK) {
    Borra_Local(f);
    if (r == CURLE_ABORTED_BY_CALLBACK) {
      // The text of a cancel differs from the "Operation Canceled" of Abre_URL; code that compares
      // texts must know both.
      error.Asigna_Texto("STOP");
    } else {
      error.Asigna_Texto("Error downloading ");
      error.Anade_Texto(url);
      error.Anade_Texto(": ");
      error.Anade_Texto(texto[0] ? texto : curl_easy_strerror(r));
    }
    return false;
  }
  if (!f.Cierra() || destino.error_escritura) {
    error.Asigna_Texto("Error writing the file ");
    error.Anade_Texto(fichero);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- FTP

namespace {

// State of one upload. Lee_Para_FTP updates it, and Envia_Fichero afterwards reads cancelado and
// pedido to choose the error text.
struct TEnvioFTP {
  TFicheroQOR* f;
  int64_t total = 0;
  int64_t enviados = 0;
  TMonitorProc* monitor = nullptr;
  bool pedido = false;  // the server took the file: data was asked for
  bool cancelado = false;
  bool error_lectura = false;
};

size_t Lee_Para_FTP(char* destino, size_t tam, size_t n, void* usuario) {
  auto* e = static_cast<TEnvioFTP*>(usuario);
  e->pedido = true;
  if (e->monitor && e->monitor->Cancelado()) {
    e->cancelado = true;
    return CURL_READFUNC_ABORT;
  }
  const int64_t queda = e->total - e->enviados;
  // Returning 0 tells libcurl that the upload is complete; what remains is the server's
  // confirmation.
  if (queda <= 0) {
    if (e->monitor) e->monitor->Pon_Texto("Closing...");
    return 0;
  }
  // The smallest of the rest, the block limit and libcurl's buffer: with room enough, 2500 bytes
  // go out as 1000, 1000 and 500.
  const size_t bloque = size_t(std::min<int64_t>({queda, Bloque_FTP, int64_t(tam * n)}));
  if (!e->f->Lee_Bloque(destino, int64_t(bloque))) {
    e->error_lectura = true;
    return CURL_READFUNC_ABORT;
  }
  e->enviados += int64_t(bloque);
  if (e->monitor) {
    e->monitor->Posicion = Int32(e->enviados);
    Texto_Kb_Transferidos(e->monitor);
  }
  return bloque;
}

// Swallows what the server sends; without a write function libcurl would print it on the standard
// output.
size_t Descarta(char*, size_t tam, size_t n, void*) { return tam * n; }

// Escapes each part by itself, so the separators survive, and joins them with '/'. Empty parts
// drop out: "\maps\my file.txt" becomes "maps/my%20file.txt", which the server resolves from the
// login folder.
std::string Escapa_Ruta(CURL* c, const char* ruta) {
  std::string r;
  std::string parte;
  for (const char* p = ruta;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (!parte.empty()) {
        char* e = curl_easy_escape(c, parte.c_str(), int(parte.size()));
        if (!r.empty()) r += '/';
        r += e ? e : "";
        // The escaped text belongs to libcurl and has to go back through curl_free.
        curl_free(e);
        parte.clear();
      }
      if (*p == '\0') break;
    } else {
      parte += *p;
    }
  }
  return r;
}

}  // namespace

TQORSesionFTP::~TQORSesionFTP() { Cierra(); }

void TQORSesionFTP::Cierra() {
  // Can be called repeatedly. The null handle afterwards makes Envia_Fichero refuse to send until
  // Conecta succeeds again.
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  easy_ = nullptr;
  base_.clear();
}

bool TQORSesionFTP::Conecta(TInternetQOR& cliente, const char* servidor, const char* usuario, const char* password,
                            DString& error, bool pasivo) {
  // Any session from before ends here, so a failed attempt leaves none open. The client lends only
  // its agent name and timeouts; the session has a handle of its own.
  Cierra();
  if (!cliente.Conecta(error)) return false;
  std::string host = servidor ? servidor : "";
  if (host.rfind("ftp://", 0) == 0) host.erase(0, 6);
  while (!host.empty() && host.back() == '/') host.pop_back();
  // "a.org" becomes "a.org:21", while "a.org:2121" keeps its port.
  if (host.find(':') == std::string::npos || host.find(']') != std::string::npos) host += ":21";
  CURL* c = curl_easy_init();
  // An empty server name has become ":21" by now, exactly 3 characters, and is refused here.
  if (!c || host.size() <= 3) {
    if (c) curl_easy_cleanup(c);
    error.Asigna_Texto("Unable to conect to the FTP server");
    return false;
  }
  base_ = "ftp://" + host + "/";
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_USERAGENT, cliente.Agente.Texto());
  if (usuario && *usuario) {
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario);
    curl_easy_setopt(c, CURLOPT_PASSWORD, password ? password : "");
  }
  // A null value means passive mode. "-" asks for active mode, in which the server connects back
  // to an address that libcurl picks.
  curl_easy_setopt(c, CURLOPT_FTPPORT, pasivo ? nullptr : "-");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(cliente.Timeout_Conexion_ms));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(std::max(1, cliente.Timeout_Inactivo_s)));
  // Logs in and stays: later uploads reuse the control connection.
  curl_easy_setopt(c, CURLOPT_URL, base_.c_str());
  // Without a body the request logs in and fetches no folder listing.
  curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Descarta);
  if (curl_easy_perform(c) != CURLE_OK) {
    curl_easy_cleanup(c);
    base_.clear();
    error.Asigna_Texto("Unable to conect to the FTP server");
    return false;
  }
  curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
  easy_ = c;
  return true;
}

bool TQORSesionFTP::Envia_Fichero(const char* local, const char* remoto, DString& error, TMonitorProc* monitor,
                                  bool) {
  TFicheroQOR f;
  if (!local || !f.Abre(local, MODO_LEER | MODO_BINARIO)) {
    error.Asigna_Texto("Error opening local file in Send FTP function");
    return false;
  }
  auto* c = static_cast<CURL*>(easy_);
  if (!c || !remoto || !*remoto) {
    error.Asigna_Texto("Error opening remote file in Send FTP function");
    return false;
  }
  if (monitor && !monitor->Es_Valido()) monitor = nullptr;
  TEnvioFTP e{&f};
  e.total = f.Tamano64();
  e.monitor = monitor;
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = Int32(e.total);
    Texto_Kb_Transferidos(monitor);
  }
  const std::string url = base_ + Escapa_Ruta(c, remoto);
  // Login, timeouts and mode are still on the handle from Conecta; only what concerns this file is
  // set here.
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, Lee_Para_FTP);
  curl_easy_setopt(c, CURLOPT_READDATA, &e);
  // Lee_Para_FTP stops at the same total, so a file that grows meanwhile is sent only up to the
  // size announced.
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(e.total));
  const CURLcode r = curl_easy_perform(c);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
  // e is local and the handle lives on, so the pointer must not stay behind.
  curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
  // Tested first because a cancel also ends the transfer with an error code.
  if (e.cancelado) {
    error.Asigna_Texto("Operation Canceled");
    return false;
  }
  if (r != CURLE_OK) {
    // Refused before any byte was asked for: the remote file never opened.
    const bool abierto = e.pedido && r != CURLE_REMOTE_ACCESS_DENIED && r != CURLE_UPLOAD_FAILED;
    error.Asigna_Texto(abierto ? "Error sending to the FTP server" : "Error opening remote file in Send FTP function");
    return false;
  }
  if (monitor) monitor->Pon_Texto("Closing...");
  return true;
}

// ---------------------------------------------------------------- helpers

bool Es_Pagina_Error(const char* fichero) {
  TFicheroQOR f;
  // A null name, or a file that cannot be opened or read, also gives true, so the caller needs no
  // test of its own for a missing file. An empty file gives false.
  if (!fichero || !f.Abre(fichero, MODO_LEER | MODO_BINARIO)) return true;
  const int64_t tam = f.Tamano64();
  if (tam > 3000) return false;
  char inicio[Bytes_Inicio_Pagina] = {};
  const int64_t n = std::min<int64_t>(tam, sizeof inicio);
  if (n > 0 && !f.Lee_Bloque(inicio, n)) return true;
  // Only the bytes the file has are compared.
  return Parece_Pagina_Error(std::string_view(inicio, size_t(n)), tam);
}

// Goes line by line and takes the first filename=" it meets, in lower case and with its quote;
// otherwise the result is empty. If the closing quote is missing, the name runs to the end of the
// line.
DString Cabecera_Nombre_Fichero(const char* cabecera) {
  const std::string_view c = cabecera ? cabecera : "";
  size_t i = 0;
  while (i <= c.size()) {
    size_t fin = c.find("\r\n", i);
    if (fin == std::string_view::npos) fin = c.size();
    const std::string_view linea = c.substr(i, fin - i);
    const size_t p = linea.find("filename=\"");
    if (p != std::string_view::npos) {
      const std::string_view resto = linea.substr(p + 10);
      return DString(resto.substr(0, resto.find('"')));
    }
    i = fin + 2;
  }
  return DString("");
}

// The first matching line counts, whatever its letter case, and only blanks and tabs around the
// value go: "content-type: text/html; charset=utf-8" keeps its charset part.
DString Cabecera_Tipo_Contenido(const char* cabecera) {
  const std::string_view c = cabecera ? cabecera : "";
  size_t i = 0;
  while (i <= c.size()) {
    size_t fin = c.find("\r\n", i);
    if (fin == std::string_view::npos) fin = c.size();
    const std::string_view linea = c.substr(i, fin - i);
    const size_t p = Busca_Sin_Mayusculas(linea, "Content-Type:");
    if (p != std::string_view::npos) {
      std::string_view v = linea.substr(p + 13);
      v = v.substr(0, v.find_first_of("\r\n"));
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      return DString(v);
    }
    i = fin + 2;
  }
  return DString("");
}

// -1 means that no length was announced, which Pide_URL_Socket takes as a body that runs until the
// server closes; 0 is a real length, an empty body.
int64_t Cabecera_Longitud_Contenido(const char* cabecera) {
  const std::string_view c = cabecera ? cabecera : "";
  static constexpr std::string_view nombre = "Content-Length:";
  size_t i = 0;
  // At most 40 parts; the rest of the text stays in the last one.
  for (int parte = 0; parte < 40 && i <= c.size(); ++parte) {
    // The fortieth part has no end of its own and takes the whole rest, so a length further down
    // is still found.
    size_t fin = parte == 39 ? std::string_view::npos : c.find("\r\n", i);
    if (fin == std::string_view::npos) fin = c.size();
    const std::string_view linea = c.substr(i, fin - i);
    const size_t p = Busca_Sin_Mayusculas(linea, nombre);
    if (p != std::string_view::npos) {
      // The min keeps substr within the line when nothing follows the colon; the value then reads
      // as 0.
      const std::string_view valor = linea.substr(std::min(linea.size(), p + nombre.size() + 1));
      return std::strtoll(std::string(valor).c_str(), nullptr, 10);
    }
    i = fin + 2;
  }
  return -1;
}
