/*
 * Follows mobiles through a web tracking service: logs in over HTTP, asks for states and
 * positions, and turns the lettered lines of the replies into GPS data elements. ConectaP obtains
 * the session that Pregunta_Datos_Actual needs for its polling. Hora_Servidor, set by the F line
 * of a reply, is where the next position request starts. Past tracks take their own path, with
 * their own login, and rely on the friends coming in the same order when listed and when fetched.
 * The broadcast variant changes the login and drops old data, while a second set of pages manages
 * the friends.
 */
#include "Protocolo_vtr.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "Config_gps.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Lista_protocolos.h"
#include "Monitor_proc.h"
#include "Plat_audio.h"
#include "Plat_folders.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Version_programa.h"
#include "Vol_gps.h"

// Static, so all instances share one count; Pregunta_Datos_Actual uses it to repeat the state
// request on every tenth poll.
std::atomic<int> TProtocolo_VTR::Contador_Polls{0};

namespace {

// Guards g_estado_web. Envia_Estado_Movil copies the function under this lock and calls the copy
// after releasing it.
std::mutex g_estado_web_mutex;
TTextoEstadoWeb g_estado_web;

// The exchange log, reopened when the program folder changes (tests).
std::mutex g_log_mutex;
std::unique_ptr<TRegistra> g_log;
std::string g_log_carpeta;

// Trims blanks and tabs only, so CR and LF stay. Text with nothing but blanks gives an empty
// string.
std::string Recorta(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Two upper-case digits per byte: "A1" gives "4131". The loop variable must be unsigned, or bytes
// from 128 on would index the digit table with a negative number.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  r.reserve(s.size() * 2);
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

// Without a global log the text is dropped silently, so callers need no check of their own.
void Anota_Aplicacion(const std::string& texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto.c_str(), true);
}

// Reads a fixed-width decimal field. The whole field must lie inside the text and hold digits
// only, so a sign or a blank fails it. On failure `valor` may already hold the leading digits and
// must not be used.
bool Lee_Numero(const std::string& s, size_t desde, size_t n, long long& valor) {
  if (desde + n > s.size() || n == 0) return false;
  valor = 0;
  for (size_t i = desde; i < desde + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    valor = valor * 10 + (s[i] - '0');
  }
  return true;
}

// Unlike Lee_Numero it accepts a field cut short by the end of the text and reads the digits that
// are there. "1F" gives 1 * 16 + 15 = 31.
bool Lee_Hex(const std::string& s, size_t desde, size_t n, unsigned long long& valor) {
  if (desde >= s.size() || n == 0) return false;
  valor = 0;
  for (size_t i = desde; i < std::min(s.size(), desde + n); ++i) {
    const char c = s[i];
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else return false;
    valor = valor * 16 + unsigned(v);
  }
  return true;
}

// "PRMLP:X<code>=<text>"; false for anything else.
bool Lee_Mensaje_PRMLP(const char* texto, int& codigo, std::string& valor) {
  const std::string s(texto ? texto : "");
  if (s.rfind("PRMLP:X", 0) != 0) return false;
  // The search starts just after the seven characters of "PRMLP:X". For "PRMLP:X907=Ana" the sign
  // is at 10, so three digits give code 907 and the rest is "Ana". A sign at 7 means there is no
  // code. Later "=" signs belong to the value.
  const size_t igual = s.find('=', 7);
  if (igual == std::string::npos || igual == 7) return false;
  long long c = 0;
  if (!Lee_Numero(s, 7, igual - 7, c)) return false;
  codigo = int(c);
  valor = s.substr(igual + 1);
  return true;
}

// The reply's "key=value" parts (cut at "&", CR and LF, trimmed); parts
// without "=" are skipped.
std::vector<std::pair<std::string, std::string>> Partes_Respuesta(const std::string& respuesta) {
  std::vector<std::pair<std::string, std::string>> partes;
  for (const std::string& l : Lineas_Respuesta_VTR(respuesta)) {
    const std::string parte = Recorta(l);
    // Cut at the first "=", with both sides trimmed: "imei = 12" gives the pair "imei" and "12".
    const size_t igual = parte.find('=');
    if (igual == std::string::npos) continue;
    partes.emplace_back(Recorta(parte.substr(0, igual)), Recorta(parte.substr(igual + 1)));
  }
  return partes;
}

// The friends pages live on the server named in the settings file; the tracking pages use the host
// from Base() instead.
std::string Base_Servicio() { return "http://" + std::string(Ajuste_Servicio("Service_Server").Texto()); }

// The argument is taken from `config` at the call, so the caller must already have one.
// Login_Amigos, Cambia_Amigo and Comprueba_Servicio return early without it.
std::string Texto_Config(TstringConfig& v) { return config ? std::string(v.Copia().Texto()) : std::string(); }

// A TCP connection to host (its own ":port" ignored) and port that nothing is
// sent on; false with the socket's reason.
bool Conecta_TCP(std::string host, int puerto, int timeout_ms, std::string& error) {
  // The port is cut off only when there is exactly one colon, that is, when the first and the last
  // are the same. An IPv6 address has several and is left whole.
  const size_t dos = host.rfind(':');
  if (dos != std::string::npos && host.find(':') == dos) host.resize(dos);
  if (host.empty()) {
    error = "no host";
    return false;
  }
  addrinfo pista{};
  // Both IPv4 and IPv6 addresses are accepted; the loop below tries them in the resolver's order
  // until one connects.
  pista.ai_family = AF_UNSPEC;
  pista.ai_socktype = SOCK_STREAM;
  addrinfo* dirs = nullptr;
  const int r = ::getaddrinfo(host.c_str(), std::to_string(puerto).c_str(), &pista, &dirs);
  if (r != 0) {
    error = ::gai_strerror(r);
    return false;
  }
  // Each failed address overwrites this, so the last reason is the one reported. The text is not
  // cleared on success: callers must go by the return value.
  error = "no address";
  bool ok = false;
  for (addrinfo* a = dirs; a && !ok; a = a->ai_next) {
    // Non-blocking, so that connect returns at once with EINPROGRESS and the poll below sets the
    // limit of the wait. The limit counts per address: a host with two silent addresses takes
    // twice `timeout_ms`.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      error = std::strerror(errno);
      continue;
    }
    int e = 0;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      e = errno;
      if (e == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, timeout_ms);
        if (n == 0) {
          e = ETIMEDOUT;
        } else if (n < 0) {
          e = errno;
        } else {
          socklen_t l = sizeof e;
          // The socket also becomes writable when the connection fails. SO_ERROR tells the two
          // apart: 0 means connected, anything else is the reason.
          if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &l) != 0) e = errno;
        }
      }
    }
    ::close(fd);
    if (e == 0) ok = true;
    else error = std::strerror(e);
  }
  ::freeaddrinfo(dirs);
  return ok;
}

}  // namespace

// A missing configuration and a missing key both give an empty text, which callers take as "not
// set".
DString Ajuste_Servicio(const char* clave) {
  DString valor;
  if (!config || !config->Lee_Valor(valor, "Internet", clave)) return DString("");
  valor.Quita_Blancos();
  return valor;
}

void Pon_Texto_Estado_Web(TTextoEstadoWeb f) {
  std::lock_guard<std::mutex> l(g_estado_web_mutex);
  g_estado_web = std::move(f);
}

// Empty pieces are dropped, so CR LF counts as one cut and blank lines vanish.
// "STATUS=OK\r\nA12&F500" gives "STATUS=OK", "A12" and "F500". Interpreta_Respuesta relies on the
// status being element 0.
std::vector<std::string> Lineas_Respuesta_VTR(const std::string& respuesta) {
  std::vector<std::string> lineas;
  std::string actual;
  for (char c : respuesta) {
    if (c == '&' || c == '\r' || c == '\n') {
      if (!actual.empty()) lineas.push_back(actual);
      actual.clear();
    } else {
      actual += c;
    }
  }
  if (!actual.empty()) lineas.push_back(actual);
  return lineas;
}

// Percent-encodes everything but the unreserved characters of URLs, byte by byte: "a b" becomes
// "a%20b", and a UTF-8 letter of two bytes becomes two escapes. Null counts as empty.
std::string Codifica_Valor_URL(const char* texto) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texto ? texto : ""); *p; ++p) {
    const unsigned char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      r += char(c);
    } else {
      r += '%';
      r += d[c >> 4];
      r += d[c & 15];
    }
  }
  return r;
}

// ---------------------------------------------------------------------------

TProtocolo_VTR::TProtocolo_VTR() : TProtocolo_VTR("Vetra-Friends", "Friends") {}

TProtocolo_VTR::TProtocolo_VTR(const char* nombre, const char* codigo) : TProtocolo(nombre, codigo) {
  // Seconds between position requests, 30 without a configuration. Intervalo_Config keeps this
  // value as the lower limit when a G line of the server changes Intervalo.
  Intervalo_Config = config ? config->GPRS_Sending_Timing.Valor() : 30;
  Intervalo = Intervalo_Config;
}

// Written out member by member: a new member that a clone must keep has to be added here.
// `cliente_` is not in the list, so the copy makes its own HTTP client at its first request, while
// the session, the server time and the clock carry over.
TProtocolo_VTR::TProtocolo_VTR(const TProtocolo_VTR& o)
    : TProtocolo(o),
      TServicioAmigos(o),
      Canal(o.Canal),
      Sesion(o.Sesion),
      Hora_Servidor(o.Hora_Servidor),
      Ultima_Peticion(o.Ultima_Peticion),
      Intervalo(o.Intervalo),
      Intervalo_Config(o.Intervalo_Config),
      Ultimo_Login(o.Ultimo_Login),
      Reloj(o.Reloj),
      Pausa_Login_ms(o.Pausa_Login_ms),
      Puerto_TCP(o.Puerto_TCP),
      Timeout_TCP_ms(o.Timeout_TCP_ms) {}

TProtocolo_VTR::~TProtocolo_VTR() = default;

// All time rules of the class go through here, so setting Reloj moves the login reuse, the polling
// interval and the day limits together.
TTempsUTC TProtocolo_VTR::Ahora() const {
  if (Reloj) return Reloj();
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

// The client is made at first use. Whatever uses `cliente_` has to call this first, since a new or
// copied protocol has none.
void TProtocolo_VTR::Asegura_Cliente() {
  if (!cliente_) cliente_ = std::make_unique<TInternetQOR>("", "");
}

std::string TProtocolo_VTR::Base() const {
  std::string b = "http://";
  if (config) b += config->GPRS_Web_Host.Copia().Texto();
  return b;
}

// Must begin with "?", because Url_Login puts it straight after the page name and appends its own
// parameter with "&".
void TProtocolo_VTR::Texto_Login(DString& texto) {
  texto = "?login=";
  texto.Anade(Codifica_Valor_URL(config ? config->GPRS_User_Name.Copia().Texto() : "").c_str());
}

std::string TProtocolo_VTR::Url_Login() {
  DString login;
  Texto_Login(login);
  return Base() + "/login.php" + login.Texto() + "&version=" + std::to_string(Obten_Version_Programa());
}

// The channel chooses the page: empty asks for the state of the friends, anything else for the
// broadcast one. Url_Posiciones makes the same choice, and the two must agree.
std::string TProtocolo_VTR::Url_Estado() const {
  return Base() + "/" + (Canal.Es_Vacia() ? "getstatee.php" : "getstatebroad.php") +
         "?sid=" + Codifica_Valor_URL(Sesion.Texto()) + "&channel=" + Codifica_Valor_URL(Canal.Texto());
}

// `desde` and `hasta` are seconds since 2000, the service's own count. A `hasta` of 0 leaves the
// end open, and a null or empty `movil` asks for all mobiles.
std::string TProtocolo_VTR::Url_Posiciones(int64_t desde, int64_t hasta, const char* movil, bool fgps) const {
  std::string u = Base() + "/" + (Canal.Es_Vacia() ? "gete.php" : "getbroad.php") +
                  "?sid=" + Codifica_Valor_URL(Sesion.Texto()) + "&fecha=" + std::to_string(desde);
  if (hasta > 0) u += "&fechaf=" + std::to_string(hasta);
  if (movil && *movil) u += std::string("&imei=") + Codifica_Valor_URL(movil);
  u += "&channel=" + Codifica_Valor_URL(Canal.Texto());
  if (fgps) u += "&fgps=1";
  return u;
}

// The state is encoded here, so it must come in as plain text; encoding it before would double the
// escapes.
std::string TProtocolo_VTR::Url_Estado_Movil(const char* estado) const {
  return Base() + "/putstatee.php?sid=" + Codifica_Valor_URL(Sesion.Texto()) + "&datos=" + Codifica_Valor_URL(estado);
}

// The failed URL goes as hex digits, so its own "?", "&" and "=" cannot be taken for parameters of
// this request.
std::string TProtocolo_VTR::Url_Error(const std::string& url_fallida, const char* error, size_t longitud_rx) const {
  return Base() + "/regerror.php?sid=" + Codifica_Valor_URL(Sesion.Texto()) + "&urlerr=" + Hex(url_fallida) +
         "&err=" + Hex(error ? error : "") + "&rxlen=" + std::to_string(longitud_rx);
}

DString TProtocolo_VTR::Texto_Error(int codigo) {
  // The server's codes and the language lines that say them.
  static constexpr struct {
    int codigo, linea;
  } kCodigos[] = {{404, 111}, {405, 112}, {406, 113}, {407, 114}, {408, 115}, {409, 116}, {411, 117}, {420, 118}};
  for (const auto& c : kCodigos)
    if (c.codigo == codigo) {
      DString t;
      t.Anade_Entero(codigo).Anade_Caracter(' ').Anade_Texto(Idioma_Comunicaciones.Texto(c.linea));
      return t;
    }
  if (codigo == 500) return DString("500 Internal server error");
  DString t("Unknown error: ");
  t.Anade_Entero(codigo);
  return t;
}

void TProtocolo_VTR::Registra_Intercambio(const char* nombre, const std::string& url,
                                          const std::string& respuesta) const {
  TTempsLocal ahora = TTempsLocal::Ahora();
  DString fecha;
  ahora.Texto_Fecha_Hora_ISO(fecha);
  const std::string entrada =
      std::string(nombre) + ": tx=" + url + "\r\nrx=" + respuesta + "\r\n" + fecha.Texto() + "\r\n";
  // The lock covers both the reopening and the writing, since the log is shared by all instances
  // and may be replaced here.
  std::lock_guard<std::mutex> l(g_log_mutex);
  if (!g_log || g_log_carpeta != plat::Program_Folder()) {
    // The old log is let go before the new one opens, so the two never exist together.
    g_log.reset();
    g_log = std::make_unique<TRegistra>("regInterMLP.log");
    g_log_carpeta = plat::Program_Folder();
  }
  g_log->Anota_Texto(entrada.c_str());
}

// Goes to the application log, not to the exchange log. The number tells where it failed: 1001 an
// error answered to the login, 1002 the friends login, 1003 a login that got no reply, 1004 a
// request given up.
void TProtocolo_VTR::Anota_Error(int codigo, const std::string& url, const std::string& respuesta,
                                 const char* descripcion) const {
  Anota_Aplicacion("MLPErr:errcode=" + std::to_string(codigo) + " tx=" + url + "  rx=" + respuesta +
                   "  descr=" + (descripcion ? descripcion : ""));
}

// ---- login ----

bool TProtocolo_VTR::Login(DString& error, TMonitorProc* monitor) {
  const std::string url = Url_Login();
  Asegura_Cliente();
  DString rx, e;
  if (!cliente_->Pide_URL(url.c_str(), rx, e, monitor)) {
    Anota_Error(1003, url, rx.Texto(), e.Texto());
    Registra_Intercambio("login", url, rx.Texto());
    error = Idioma_Mapas.Texto(35);
    if (error.Es_Vacia()) {
      // Without the language line the client's reason is all there is.
      error = "Login error: ";
      error.Anade(e);
    }
    return false;
  }
  const std::string respuesta(rx.Texto());
  Registra_Intercambio("login", url, respuesta);
  // Cleared before the reply is read, so a rejected login leaves no old session behind. A network
  // failure has returned above and leaves the session as it was.
  Sesion.Vacia();
  Hora_Servidor = 0;
  size_t i = 0;
  // Walks the "key=value" parts between "&" signs. Each part needs a key and a "=", so an empty
  // part, as after a closing "&", rejects the whole reply.
  for (;;) {
    const size_t fin = respuesta.find('&', i);
    const std::string parte = Recorta(respuesta.substr(i, fin == std::string::npos ? std::string::npos : fin - i));
    const size_t igual = parte.find('=');
    if (igual == std::string::npos || igual == 0) {
      error = Idioma_Comunicaciones.Texto(100);
      return false;
    }
    const std::string clave = parte.substr(0, igual), valor = parte.substr(igual + 1);
    if (clave == "ERROR") {
      const DString texto = Texto_Error(std::atoi(valor.c_str()));
      Anota_Error(1001, url, respuesta, texto.Texto());
      error = texto;
      return false;
    }
    if (clave == "SESSION_ID") Sesion = valor.c_str();
    if (fin == std::string::npos) break;
    i = fin + 1;
  }
  // A well-formed reply without SESSION_ID, or with an empty one, is still a failed login.
  if (Sesion.Es_Vacia()) {
    error = Idioma_Comunicaciones.Texto(101);
    return false;
  }
  return true;
}

bool TProtocolo_VTR::ConectaP(TEventoGPS*, TPuertoCom*, DString& version, TCancela, int*, int, DString&, DString&,
                              DString&, bool, TErrorPr& error) {
  // Zero makes the next poll ask for the state first and without waiting, even when the session
  // below is reused.
  Hora_Servidor = 0;
  const TTempsUTC ahora = Ahora();
  // A session less than 60 seconds old is kept, so quick reconnections do not log in again.
  // `version` is left untouched in that case.
  if (!Sesion.Es_Vacia() && !Ultimo_Login.Es_Nulo() && ahora.Segundos() - Ultimo_Login.Segundos() < 60) return true;
  // A null time counts as long ago, so the first request after a new login does not wait for the
  // interval.
  Ultima_Peticion = TTempsUTC();
  TMonitorProc monitor;
  DString e;
  if (!Login(e, &monitor)) {
    error = TErrorPr(true, e.Texto(), "");
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(Pausa_Login_ms));
  version = "Senderix VTR";
  Ultimo_Login = Ahora();
  return true;
}

// ---- requests ----

bool TProtocolo_VTR::Pide_Servidor(const std::string& url, std::string& respuesta, std::vector<std::string>& lineas,
                                   TMonitorProc* monitor, DString& error) {
  Asegura_Cliente();
  // Three attempts at most: a network failure or a server that does not
  // answer with a status line is asked again.
  for (int intento = 0;; ++intento) {
    DString rx, e;
    bool ok = cliente_->Pide_URL(url.c_str(), rx, e, monitor);
    // An empty body counts as a network failure, with a language line as its reason.
    if (ok && rx.Es_Vacia()) {
      ok = false;
      e = Idioma_Comunicaciones.Texto(102);
    }
    // Handed out on failure too: the callers write it to the exchange log and Pide_Posiciones
    // reports its length.
    respuesta = rx.Texto();
    if (!ok) {
      // Attempts 0 and 1 may be repeated, attempt 2 is the last. A cancelled monitor ends the
      // retries at once.
      if (intento < 2 && !(monitor && monitor->Cancelado())) continue;
      Anota_Error(1004, url, respuesta, e.Texto());
      error = Idioma_Comunicaciones.Texto(103);
      error.Anade(e);
      return false;
    }
    lineas = Lineas_Respuesta_VTR(respuesta);
    // Only the first line decides the outcome; the records after it are left to
    // Interpreta_Respuesta.
    const std::string primera = lineas.empty() ? std::string() : Recorta(lineas[0]);
    const size_t igual = primera.find('=');
    const std::string clave = igual == std::string::npos ? primera : primera.substr(0, igual);
    const std::string valor = igual == std::string::npos ? std::string() : primera.substr(igual + 1);
    if (clave == "ERROR") {
      const int codigo = std::atoi(valor.c_str());
      if (codigo == 420 && intento < 2) {
        Olvida_Sesion();
        DString e_login;
        if (!Login(e_login, monitor)) {
          error = e_login;
          return false;
        }
        return true;
      }
      error = Texto_Error(codigo);
      return false;
    }
    if (clave == "STATUS") {
      if (valor == "OK") return true;
      error = primera.c_str();
      return false;
    }
    if (intento < 2) return true;
    error = primera.c_str();
    return false;
  }
}

bool TProtocolo_VTR::Lee_Posicion(const std::string& l, TDatosGPSActual& d) const {
  // One text record of an MLP frame after the letter. Every character the
  // record needs must be there: a negative altitude is a sign and three
  // digits (42 characters), a positive one a sign and four (43).
  if (l.size() < 42) return false;
  long long tiempo, lat, lon, alt;
  // Positions count the record letter as 0: time in 11 to 20, N or S in 21, latitude in 22 to 28,
  // E or W in 29, longitude in 30 to 37, sign of the altitude in 38. The caller must therefore
  // pass the line with its letter.
  if (!Lee_Numero(l, 11, 10, tiempo) || !Lee_Numero(l, 22, 7, lat) || !Lee_Numero(l, 30, 8, lon)) return false;
  const char ns = l[21], ew = l[29];
  if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W')) return false;
  const char signo = l[38];
  if (signo == '+') {
    if (!Lee_Numero(l, 39, 4, alt)) return false;
  } else if (signo == '-') {
    if (!Lee_Numero(l, 39, 3, alt)) return false;
    alt = -alt;
  } else {
    return false;
  }
  // Angles come in hundred-thousandths of a degree, with longitude first in the constructor:
  // "N4112345" is 41.12345 and "W00212345" is -2.12345.
  TPuntoGrados g(lon * 0.00001 * (ew == 'W' ? -1 : 1), lat * 0.00001 * (ns == 'S' ? -1 : 1), 0);
  DString error;
  if (!Transforma_Grados_Datum(g, 0, -1, error)) return false;
  TTempsUTC hora;
  // The record counts seconds from 2000; the constant moves them to the count of TTempsUTC.
  // Inicio_Dia_Local and Inicio_Dia_UTC subtract it for the way back.
  hora.Pon_Segundos(double(tiempo + kEpoca_2000));
  if (!hora.Es_Valido()) return false;
  // Nothing is written to `d` before this point, so a rejected record leaves it as it was.
  d.Coord.Asigna_Grados(g);
  d.Coord.Altitud = float(alt);
  d.Alt_GPS = float(alt);
  d.Hora = hora;
  d.Fix = true;
  d.Vivo = true;
  d.Estado_Enlace = ENLACE_DATOS;
  return true;
}

bool TProtocolo_VTR::Interpreta_Respuesta(const std::vector<std::string>& lineas, TVecDatosGPSActual& lista,
                                          DString& error, bool nombres) {
  // The mobile named by the last A line. The records after it belong to it, so the order of the
  // lines matters.
  std::string movil;
  bool hay_f = false;
  const DString fuente = Nombre();
  // The new element goes to the end of the list at once, which is why the D and E records can
  // reach it as the last one.
  auto nuevo = [&]() -> TDatosGPSActual& {
    auto* d = new TDatosGPSActual;
    d->Id_Movil = movil.c_str();
    d->Textos[TEXTO_DISPOSITIVO] = fuente;
    lista.Inserta(d);
    return *d;
  };
  auto mensaje = [&]() -> TDatosGPSActual& {
    TDatosGPSActual& d = nuevo();
    d.Fix = true;  // new data, without a position
    d.Vivo = false;
    d.Estado_Enlace = ENLACE_DATOS;
    return d;
  };
  for (size_t i = 1; i < lineas.size(); ++i) {
    const std::string& l = lineas[i];
    if (l.empty()) continue;
    switch (l[0]) {
      case 'A':
        movil = l.substr(1);
        // With `nombres` a mobile gets an element even if nothing else follows; Lista_Amigos needs
        // this to find friends without a position.
        if (nombres && !movil.empty()) {
          TDatosGPSActual& d = nuevo();
          d.Estado_Enlace = ENLACE_SIN_POSICION;
        }
        break;
      case 'B': {
        // Parsed into a local first, so an unreadable record adds nothing to the list. The fields
        // are then copied one by one because the new element already holds the mobile's id and the
        // device name.
        TDatosGPSActual d;
        if (Lee_Posicion(l, d)) {
          TDatosGPSActual& r = nuevo();
          r.Coord = d.Coord;
          r.Alt_GPS = d.Alt_GPS;
          r.Hora = d.Hora;
          r.Fix = true;
          r.Vivo = true;
          r.Estado_Enlace = ENLACE_DATOS;
        }
        break;
      }
      case 'C':
        // Rewritten as message 907, the form in which Lista_Amigos looks for the nick: "CAna"
        // becomes "PRMLP:X907=Ana".
        mensaje().Textos[TEXTO_SERVICIO] = ("PRMLP:X907=" + l.substr(1)).c_str();
        break;
      case 'D': {
        unsigned long long tipo, valor;
        // Two hex digits of type and the rest as a hex value, attached to the last element.
        // "D00000A" is type 0 with value 10 and gives "MvnMapVTR::Panic=10"; types other than 0
        // and 1 are ignored.
        if (l.size() >= 7 && Lee_Hex(l, 1, 2, tipo) && Lee_Hex(l, 3, l.size() - 3, valor) && lista.Num_Elems() > 0) {
          const char* evento = tipo == 0 ? "MvnMapVTR::Panic" : tipo == 1 ? "MvnMapVTR::Puerta" : nullptr;
          if (evento) {
            DString t(evento);
            t.Anade("=");
            t.Anade(std::to_string(valor).c_str());
            lista.Ultimo().Textos[TEXTO_ALERTA] = t;
          }
        }
        break;
      }
      case 'E': {
        unsigned long long valor;
        // Only the first two digits count. Values other than 0 and 1 leave the alert as it is.
        if (l.size() >= 7 && Lee_Hex(l, 1, 2, valor) && lista.Num_Elems() > 0) {
          if (valor == 0) lista.Ultimo().Textos[TEXTO_ALERTA] = "MvnMapVTR::Motor=0";
          if (valor == 1) lista.Ultimo().Textos[TEXTO_ALERTA] = "MvnMapVTR::Motor=1";
        }
        break;
      }
      case 'F':
        // The server's own time, from which the next position request starts. Using it instead of
        // the local clock keeps a wrong clock here from shifting the requests.
        Hora_Servidor = uint32_t(std::strtoul(l.c_str() + 1, nullptr, 10));
        hay_f = true;
        break;
      case 'G':
        // The server can lengthen the configured interval but not shorten it: with 30 configured,
        // "G10" stays at 30 and "G60" gives 60. An unreadable number counts as 0 and also gives
        // the configured value.
        Intervalo = std::max(std::atoi(l.c_str() + 1), Intervalo_Config);
        break;
      case 'M':
        mensaje().Comentario = l.substr(1).c_str();
        break;
      case 'X':
      case 'Y':
        // The whole line is kept with its letter, so "X904=Bob" becomes "PRMLP:X904=Bob" and
        // Lee_Mensaje_PRMLP can read it.
        mensaje().Textos[TEXTO_SERVICIO] = ("PRMLP:" + l).c_str();
        break;
      default:  // S, U, Z and unknown letters
        break;
    }
  }
  // Without the F line the reply is refused, but the elements already added stay in the list; the
  // caller must not use them after a false.
  if (!hay_f) {
    error = Idioma_Comunicaciones.Texto(104);
    return false;
  }
  return true;
}

bool TProtocolo_VTR::Pide_Estado(TVecDatosGPSActual& lista, TMonitorProc* monitor, DString& error, bool nombres) {
  const std::string url = Url_Estado();
  std::string rx;
  std::vector<std::string> lineas;
  const bool ok = Pide_Servidor(url, rx, lineas, monitor, error);
  // Logged before the result is looked at, so failed exchanges are in the log too.
  Registra_Intercambio("getstatee", url, rx);
  if (!ok) return false;
  return Interpreta_Respuesta(lineas, lista, error, nombres);
}

// Tells the server about a failed request. It asks the client directly, with no retries and with
// its own texts, so a failing report neither repeats nor replaces the first error.
void TProtocolo_VTR::Registra_Error_Servidor(const std::string& url, const DString& error, size_t longitud_rx) {
  const std::string informe = Url_Error(url, error.Texto(), longitud_rx);
  Anota_Aplicacion(url + " " + error.Texto());
  Asegura_Cliente();
  DString rx, e;
  cliente_->Pide_URL(informe.c_str(), rx, e);
}

bool TProtocolo_VTR::Pide_Posiciones(TVecDatosGPSActual& lista, TMonitorProc* monitor, DString& error,
                                     int64_t desde, int64_t hasta, const char* movil, bool fgps) {
  // A negative start means "from where the last reply ended".
  if (desde < 0) desde = Hora_Servidor;
  const std::string url = Url_Posiciones(desde, hasta, movil, fgps);
  std::string rx;
  std::vector<std::string> lineas;
  bool ok = Pide_Servidor(url, rx, lineas, monitor, error);
  Registra_Intercambio("gete", url, rx);
  if (ok) ok = Interpreta_Respuesta(lineas, lista, error, false);
  if (!ok) Registra_Error_Servidor(url, error, rx.size());
  return ok;
}

// Local midnight `dias` days ago, as a moment in UTC. Two hours ahead of UTC it is 22:00 UTC of
// the day before, where Inicio_Dia_UTC gives 00:00 UTC of the same local date.
int64_t TProtocolo_VTR::Inicio_Dia_Local(int dias) const {
  TTempsLocal hoy = TTempsLocal::TTempsLocal_UTC(Ahora(), Desfase_Horario);
  hoy.Pon_Medianoche();
  hoy.Resta(TDifTemps(86400.0 * dias));
  TTempsUTC utc;
  hoy.A_UTC(utc, Desfase_Horario);
  return int64_t(utc.Segundos()) - kEpoca_2000;
}

int64_t TProtocolo_VTR::Inicio_Dia_UTC(int dias) const {
  TTempsLocal hoy = TTempsLocal::TTempsLocal_UTC(Ahora(), Desfase_Horario);
  hoy.Pon_Medianoche();
  hoy.Resta(TDifTemps(86400.0 * dias));
  // The local date, at 00:00 UTC.
  const TTempsUTC dia = TTempsUTC::TTempsUTC_Fecha(hoy.Anyo, hoy.Mes, hoy.Dia);
  return int64_t(dia.Segundos()) - kEpoca_2000;
}

bool TProtocolo_VTR::Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom*, TMonitorProc* monitor,
                                           bool comprueba, TErrorPr& error, TEventoGPS*) {
  try {
    // The list must come in with at least one element; it serves as the placeholder below.
    lista.Ultimo().Textos[TEXTO_DISPOSITIVO] = Nombre();
    if (comprueba) {
      lista.Ultimo().Fix = true;
      return true;
    }
    // This method does not log in: ConectaP must have succeeded before.
    if (Sesion.Es_Vacia()) {
      error = TErrorPr(true, Idioma_Comunicaciones.Texto(105), "");
      return false;
    }
    lista.Deja_Primero();
    lista.Elem(0).Id_Movil = kPlaceholder;
    // The placeholder names no mobile: it must never be handed on as one.
    lista.Elem(0).Fix = false;
    auto cancelado = [&] { return monitor && monitor->Cancelado(); };
    for (;;) {
      // Below 2 there is no server time yet, and the first request goes out without waiting.
      if (Hora_Servidor >= 2) {
        for (;;) {
          const double pasado =
              Ultima_Peticion.Es_Nulo() ? 1e12 : Ahora().Segundos() - Ultima_Peticion.Segundos();
          if (pasado >= Intervalo) break;
          if (cancelado()) {
            error = TErrorPr(true, Idioma_Comunicaciones.Texto(106), "");
            return false;
          }
          // Sleeps in slices of at most a second so that a cancellation is noticed soon. With an
          // interval of 30 and 29.5 seconds gone it sleeps 501 ms; the extra millisecond avoids a
          // sleep of zero.
          std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1000, int((Intervalo - pasado) * 1000) + 1)));
        }
      }
      const int n = ++Contador_Polls;
      // The state is asked for at the start and then on every tenth poll of the shared counter.
      if (Hora_Servidor == 0 || n % 10 == 0) {
        // Known before this state request, whose F line sets it again.
        const uint32_t conocida = Hora_Servidor;
        TVecDatosGPSActual estado;
        DString e;
        if (!Pide_Estado(estado, monitor, e, false)) {
          error = TErrorPr(true, e.Texto(), "");
          return false;
        }
        // Starts at the later of the saved time and today's local midnight, so a long pause does
        // not bring back earlier days.
        int64_t inicio = std::max<int64_t>(config ? config->GPRS_Last_Time.Valor() : 0, Inicio_Dia_Local(0));
        // With a known time the start is at most an hour before it and, by the next line, not
        // after it. Known 10000, saved 9000 and midnight 5000 give max(9000, 6400) = 9000. Using
        // the new F time instead would skip the positions that came in since the last poll.
        if (conocida >= 2) inicio = std::max<int64_t>(inicio, int64_t(conocida) - 3600);
        Hora_Servidor = conocida >= 2 ? uint32_t(std::min<int64_t>(conocida, inicio)) : uint32_t(inicio);
      }
      DString e;
      if (!Pide_Posiciones(lista, monitor, e, Hora_Servidor, 0, nullptr, false)) {
        error = TErrorPr(true, e.Texto(), "");
        return false;
      }
      // Saved after each good request, so that a later start can go on from here.
      if (config) config->GPRS_Last_Time.Set_Valor(int(Hora_Servidor));
      Ultima_Peticion = Ahora();
      // One element means only the placeholder is there, so it polls again after the interval. It
      // leaves the loop with new data or on cancellation.
      if (!(lista.Num_Elems() == 1 && !cancelado())) break;
    }
    if (cancelado()) {
      error = TErrorPr(true, Idioma_Comunicaciones.Texto(106), "");
      return false;
    }
    if (lista.Num_Elems() == 0) {
      error = TErrorPr(true, Idioma_Comunicaciones.Texto(107), "");
      return false;
    }
    Ultima_Peticion = Ahora();
    plat::Audio().Default_Beep();
    return true;
  } catch (...) {
    error = TErrorPr(true, "Exception in TProtocolo_VTR::Pregunta_Datos_Actual", "");
    return false;
  }
}

void TProtocolo_VTR::Envia_Estado_Movil(TMovil* movil, TPuertoCom*) {
  DString estado;
  {
    TTextoEstadoWeb f;
    {
      std::lock_guard<std::mutex> l(g_estado_web_mutex);
      // Called outside the lock, so the function may take its time or even set another one without
      // blocking on the mutex.
      f = g_estado_web;
    }
    // With no function set, or no mobile, the request still goes out with an empty state.
    if (f && movil) f(movil, estado);
  }
  const std::string url = Url_Estado_Movil(estado.Texto());
  Asegura_Cliente();
  DString rx, e;
  const bool ok = cliente_->Pide_URL(url.c_str(), rx, e);
  Registra_Intercambio("putstatee", url, rx.Texto());
  if (!ok) Lanza_ErrorPr(true, (Idioma_Comunicaciones.Texto(108) + url).c_str(), "");
}

bool TProtocolo_VTR::Envia_Punto(TPuertoCom*, const TDatosGPSActual&, bool) {
  // Sending points is not supported here: the call ends in an error whatever its arguments.
  Lanza_ErrorPr(true, " TProtocolo_VTR::Envia_Punto no debug!", "");
}

// ---- friends and their tracks ----

bool TProtocolo_VTR::Lista_Amigos(std::vector<std::string>& nicks, DString& error) {
  nicks.clear();
  TMonitorProc monitor;
  if (!Login(error, &monitor)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(Pausa_Login_ms));
  TVecDatosGPSActual lista;
  const bool ok = Pide_Estado(lista, &monitor, error, true);
  // The session is dropped before the result is looked at, so it ends on failure too. Whoever goes
  // on afterwards has to log in again, as Recibe_Tracks does.
  Olvida_Sesion();
  if (!ok) return false;
  std::vector<TContactoAux> contactos;
  for (int i = 0; i < lista.Num_Elems(); ++i) {
    if (!lista.Existe(i)) continue;
    const TDatosGPSActual& d = lista.Elem(i);
    if (d.Id_Movil.Es_Vacia()) continue;
    // A mobile may have several elements, one from its A line and one per message; they are merged
    // by id. Contacts keep the order of first appearance, on which the track numbers depend.
    auto it = std::find_if(contactos.begin(), contactos.end(),
                           [&](const TContactoAux& c) { return c.Id_Movil == d.Id_Movil; });
    if (it == contactos.end()) {
      contactos.push_back(TContactoAux{d.Id_Movil, DString(), DString()});
      it = contactos.end() - 1;
    }
    int codigo;
    std::string valor;
    if (Lee_Mensaje_PRMLP(d.Textos[TEXTO_SERVICIO].Texto(), codigo, valor)) {
      if (codigo == 907) it->Nick = valor.c_str();
      if (codigo == 904) it->Segundo = valor.c_str();
    }
  }
  // A friend without a nick stays in as an empty text, so that the positions of the others do not
  // move.
  for (const TContactoAux& c : contactos) nicks.emplace_back(c.Nick.Texto());
  return true;
}

void TProtocolo_VTR::Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) {
  std::vector<std::string> nicks;
  DString error;
  if (!Lista_Amigos(nicks, error)) Lanza_ErrorPr(false, error.Texto(), "");
  // Emptied only once the friends are known, so a failure leaves the caller's list as it was.
  lista.Vacia();
  // Counts friends within days, today first: number = day * friends + friend. Recibe_Tracks undoes
  // this, so both must keep the same order.
  int numero = 0;
  for (int dia = 0; dia < 7; ++dia) {
    TTempsLocal d = TTempsLocal::TTempsLocal_UTC(Ahora(), Desfase_Horario);
    d.Pon_Medianoche();
    d.Resta(TDifTemps(86400.0 * dia));
    DString fecha;
    d.Texto_Fecha_ISO(fecha);
    for (const std::string& nick : nicks) {
      auto* t = new TTracksDispVTR;
      t->Descripcion = fecha;
      t->Descripcion.Anade(" -- ");
      t->Descripcion.Anade(nick.c_str());
      t->Numero = numero++;
      t->Dia = d;
      t->Nick = nick.c_str();
      lista.Inserta(t);
    }
  }
}

void TProtocolo_VTR::Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>& tracks, TPuertoCom*, TCancela, bool, int track) {
  if (track < 0) Lanza_ErrorPr(false, "nvol<0", "");
  std::vector<std::string> nicks;
  DString error;
  if (!Lista_Amigos(nicks, error)) Lanza_ErrorPr(false, error.Texto(), "");
  // Track numbers count friends within days: without friends there is none.
  if (nicks.empty()) Lanza_ErrorPr(false, "No friends", "");
  const int n = int(nicks.size());
  // With 3 friends, track 7 is friend 7 % 3 = 1 on day 7 / 3 = 2, two days ago. The friends are
  // asked for again here, so the number holds only while their list stays the same.
  const std::string& nick = nicks[size_t(track % n)];
  const int64_t desde = Inicio_Dia_UTC(track / n);
  const int64_t hasta = desde + 86400;
  // The id is the nick up to its first blank, or the whole nick if it has none.
  const std::string movil = nick.substr(0, nick.find(' '));
  TMonitorProc monitor;
  if (!Login(error, &monitor)) Lanza_ErrorPr(false, error.Texto(), "");
  TVecDatosGPSActual lista;
  if (!Pide_Posiciones(lista, &monitor, error, desde, hasta, movil.c_str(), false))
    Lanza_ErrorPr(false, error.Texto(), "");
  for (int i = 0; i < lista.Num_Elems(); ++i) {
    if (!lista.Existe(i)) continue;
    const TDatosGPSActual& d = lista.Elem(i);
    // Messages come as elements with Vivo false and must not become track points.
    if (!d.Vivo || !d.Posicion_Valida()) continue;
    TVolGPS* destino = nullptr;
    // A first track without a title is taken as an empty one from the caller and filled before any
    // new track is made. Giving it a title here makes the next points find it by id.
    if (tracks.Num_Elems() > 0 && tracks.Existe(0) && tracks.Elem(0).Titulo.Es_Vacia()) {
      destino = &tracks.Elem(0);
      destino->Titulo = d.Id_Movil;
    }
    for (int k = 0; !destino && k < tracks.Num_Elems(); ++k)
      if (tracks.Existe(k) && tracks.Elem(k).Titulo == d.Id_Movil) destino = &tracks.Elem(k);
    if (!destino) {
      destino = new TVolGPS(nullptr);
      destino->Titulo = d.Id_Movil;
      destino->Color = TVolGPS::Asigna_Color_Nuevo();
      tracks.Inserta(destino);
    }
    auto* p = new TPuntVol(destino);
    p->Coord = d.Coord;
    p->Hora = d.Hora;
    destino->Inserta_Punto(p, -1, false);
  }
  // Done once for each track after all points are in.
  for (int k = 0; k < tracks.Num_Elems(); ++k)
    if (tracks.Existe(k)) tracks.Elem(k).Recalculate(true);
}

// ---- the friends service ----

std::string TProtocolo_VTR::Url_Login_Amigos() const {
  // The user name goes in hex, while the login and the email are percent-encoded.
  return Base_Servicio() + "/regedit/friends_login.php?login=" +
         Codifica_Valor_URL(Ajuste_Servicio("Account_Login").Texto()) + "&username=" +
         Hex(Ajuste_Servicio("Account_User").Texto()) +
         "&email=" + Codifica_Valor_URL(Texto_Config(config->GPRS_Sending_Email).c_str());
}

// "myimei" is the id that Login_Amigos stored in GPRS_User_Name, so that login has to come before
// the friends can be changed.
std::string TProtocolo_VTR::Url_Amigo(const char* pagina, const char* amigo) const {
  return Base_Servicio() + "/regedit/" + pagina + "?myimei=" +
         Codifica_Valor_URL(Texto_Config(config->GPRS_User_Name).c_str()) +
         "&myemail=" + Codifica_Valor_URL(Texto_Config(config->GPRS_Sending_Email).c_str()) +
         "&contactemail=" + Codifica_Valor_URL(amigo);
}

bool TProtocolo_VTR::Login_Amigos(DString& error, uint32_t& id) {
  id = 0;
  if (!config || Ajuste_Servicio("Service_Server").Es_Vacia()) {
    error = "No service configured";
    return false;
  }
  if (Ajuste_Servicio("Account_Login").Es_Vacia()) {
    error = "No account configured";
    return false;
  }
  const std::string url = Url_Login_Amigos();
  // A client of its own, so the one used for tracking is not touched.
  TInternetQOR cliente("", "");
  DString rx, e;
  if (!cliente.Pide_URL(url.c_str(), rx, e)) {
    error = e;
    return false;
  }
  const std::string respuesta(rx.Texto());
  for (const auto& [clave, valor] : Partes_Respuesta(respuesta)) {
    if (clave == "ERROR") {
      error = valor.c_str();
      Anota_Aplicacion("tx=" + url + " rx=" + respuesta);
      return false;
    }
    if (clave == "imei") {
      // The range is checked before the conversion, because turning a double that does not fit
      // into uint32_t is undefined in C++. 4294967296 becomes 0, and so no id, while "12.7"
      // becomes 12.
      const double numero = std::strtod(valor.c_str(), nullptr);
      // Negative, out-of-range or unreadable ids are no ids.
      id = numero >= 1 && numero < 4294967296.0 ? uint32_t(numero) : 0;
      if (id == 0) {
        error = valor.empty() ? Idioma_Comunicaciones.Texto(109) : valor.c_str();
        Anota_Error(1002, url, respuesta, error.Texto());
        return false;
      }
    }
  }
  if (id == 0) {
    error = Idioma_Comunicaciones.Texto(110);
    Anota_Error(1002, url, respuesta, error.Texto());
    return false;
  }
  // This id is also the login name that Texto_Login sends to the tracking server.
  config->GPRS_User_Name.Set_Valor(std::to_string(id).c_str());
  Anota_Aplicacion("Login for sending done:" + respuesta);
  return true;
}

bool TProtocolo_VTR::Cambia_Amigo(const char* pagina, const char* amigo, DString& error) {
  if (!config || Ajuste_Servicio("Service_Server").Es_Vacia()) {
    error = "No service configured";
    return false;
  }
  const std::string url = Url_Amigo(pagina, amigo ? amigo : "");
  TInternetQOR cliente("", "");
  DString rx, e;
  if (!cliente.Pide_URL(url.c_str(), rx, e)) {
    error = e;
    return false;
  }
  const std::string respuesta(rx.Texto());
  Anota_Aplicacion("tx=" + url + " rx=" + respuesta);
  // The friends changed: the next tracking request logs in again.
  Sesion.Vacia();
  Hora_Servidor = 0;
  // Only a "contactimei" part proves the change was made. An ERROR part ends the loop with false,
  // wherever it stands.
  bool contacto = false;
  for (const auto& [clave, valor] : Partes_Respuesta(respuesta)) {
    if (clave == "ERROR") {
      error = valor.c_str();
      return false;
    }
    if (clave == "contactimei") contacto = true;
  }
  if (contacto) return true;
  error = "Error in rx: ";
  error.Anade(respuesta.c_str());
  Anota_Aplicacion("tx=" + url + " rx=" + respuesta);
  return false;
}

bool TProtocolo_VTR::Agrega_Amigo(const char* amigo, DString& error) {
  return Cambia_Amigo("friends_add.php", amigo, error);
}

bool TProtocolo_VTR::Borra_Amigo(const char* amigo, DString& error) {
  return Cambia_Amigo("friends_delete.php", amigo, error);
}

bool TProtocolo_VTR::Comprueba_Servicio(DString& error) {
  if (!config || Ajuste_Servicio("Service_Server").Es_Vacia()) {
    error = "No service configured";
    return false;
  }
  Asegura_Cliente();
  std::string error_http, error_tcp;
  DString rx, e;
  // The body must be exactly "ok"; even a line end after it counts as a wrong response.
  if (!cliente_->Pide_URL((Base_Servicio() + "/ok.php").c_str(), rx, e))
    error_http = e.Texto();
  else if (std::string(rx.Texto()) != "ok")
    error_http = std::string("Wrong server response rx=") + rx.Texto();
  const bool http_ok = error_http.empty();
  // Tried even after an HTTP failure, so the user sees both reasons in one message, one per line.
  const bool tcp_ok = Conecta_TCP(Texto_Config(config->GPRS_Sending_Host), Puerto_TCP, Timeout_TCP_ms, error_tcp);
  if (http_ok && tcp_ok) return true;
  std::string t;
  if (!http_ok) t = "HTTP error: " + error_http;
  if (!t.empty()) t += "\r\n";
  if (!tcp_ok) t += "TCP error: " + error_tcp;
  error = t.c_str();
  return false;
}

// ---- the broadcast service ----

TProtocolo_VTR_Broadcast::TProtocolo_VTR_Broadcast() : TProtocolo_VTR("Vetra-Broadcast", "Brod") {}

TProtocolo_VTR_Broadcast::~TProtocolo_VTR_Broadcast() = default;

// The broadcast login has a fixed name and identifies itself with the account token instead of the
// user's id.
void TProtocolo_VTR_Broadcast::Texto_Login(DString& texto) {
  texto = "?login=BROADCAST&register=";
  texto.Anade(Codifica_Valor_URL(Ajuste_Servicio("Account_Token").Texto()).c_str());
}

// Channel "12" is kept as "X611=12" and encoded when the URL is built. Null or empty clears it,
// which also sends the requests back to the pages without a channel.
void TProtocolo_VTR_Broadcast::Pon_Canal(const char* canal) {
  if (canal && *canal) {
    Canal = "X611=";
    Canal.Anade(canal);
  } else {
    Canal.Vacia();
  }
}

bool TProtocolo_VTR_Broadcast::Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto,
                                                     TMonitorProc* monitor, bool comprueba, TErrorPr& error,
                                                     TEventoGPS* evento) {
  const bool ok = TProtocolo_VTR::Pregunta_Datos_Actual(lista, puerto, monitor, comprueba, error, evento);
  // A mere check has fetched nothing, so its list must not be filtered.
  if (comprueba || !ok) return ok;
  return Filtra_Antiguos(lista, monitor, error);
}

bool TProtocolo_VTR_Broadcast::Filtra_Antiguos(TVecDatosGPSActual& lista, TMonitorProc* monitor, TErrorPr& error) {
  // One hour back, by the replaceable clock if there is one.
  const double limite = Reloj ? Reloj().Segundos() - 3600 : [] {
    TTempsUTC t;
    t.Pon_Ahora();
    return t.Segundos() - 3600;
  }();
  std::vector<std::unique_ptr<TDatosGPSActual>> antiguos;
  // An element without a time counts as old; this also removes the placeholder, which was given
  // none.
  auto es_antiguo = [&](const TDatosGPSActual& d) { return d.Hora.Es_Nulo() || d.Hora.Segundos() < limite; };
  // Goes from the end so that taking an element out does not move those still to be visited.
  for (int i = lista.Num_Elems() - 1; i >= 0; --i) {
    if (!lista.Existe(i) || !es_antiguo(lista.Elem(i))) continue;
    // The list is not allowed to become empty: if the last one left is old too, it stays, marked
    // as having no position, and the call fails.
    if (lista.Num_Elems() < 2) {
      lista.Elem(i).Estado_Enlace = ENLACE_SIN_POSICION;
      error = TErrorPr(false, Idioma_MovingMap.Texto(93), "");
      // What was set aside goes back: the caller's list stays whole.
      for (auto& d : antiguos) lista.Inserta(d.release());
      return false;
    }
    antiguos.emplace_back(lista.Quita_Elem(i));
  }
  auto hay_movil = [&](const DString& id) {
    for (int i = 0; i < lista.Num_Elems(); ++i)
      if (lista.Existe(i) && lista.Elem(i).Id_Movil == id) return true;
    return false;
  };
  for (size_t k = antiguos.size(); k-- > 0;) {
    const TDatosGPSActual& d = *antiguos[k];
    const bool mensaje = !d.Textos[TEXTO_SERVICIO].Es_Vacia() || !d.Comentario.Es_Vacia();
    // An old element comes back only if it carries a message and its mobile still has a recent
    // element. Going backwards keeps the lower indexes valid while erasing.
    if (!mensaje || !hay_movil(d.Id_Movil)) antiguos.erase(antiguos.begin() + std::ptrdiff_t(k));
  }
  for (auto& d : antiguos) lista.Inserta(d.release());
  return !(monitor && monitor->Cancelado());
}

void Registra_Protocolo_VTR() {
  Registra_Protocolo(PROT_VTR, [] { return new TProtocolo_VTR; });
  Registra_Protocolo(PROT_VTR_BROADCAST, [] { return new TProtocolo_VTR_Broadcast; });
  // The function looks the protocol up at each call instead of keeping a pointer, so it follows
  // changes in the list.
  Pon_Servicio_Amigos([]() -> TServicioAmigos* { return Protocolo_VTR_Amigos(); });
}

TProtocolo_VTR* Protocolo_VTR_Amigos() {
  TListaProtocolos& l = Lista_Protocolos();
  if (l.Num_Elems() <= PROT_VTR || !l.Existe(PROT_VTR)) return nullptr;
  // The broadcast protocol derives from this class and would pass the first cast, so the second
  // one rules it out. The object stays with the list and the caller must not delete it.
  TProtocolo_VTR* p = dynamic_cast<TProtocolo_VTR*>(&l.Elem(PROT_VTR));
  return p && !dynamic_cast<TProtocolo_VTR_Broadcast*>(p) ? p : nullptr;
}
