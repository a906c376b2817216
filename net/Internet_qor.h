#pragma once
// The program's web client: pages into a text or a file over HTTP, HTTPS and
// FTP (libcurl), a hand-written HTTP/1.1 road over a plain socket, and FTP
// uploads. Every operation blocks its thread, reports failure as a text and
// never throws; progress and cancel go through a TMonitorProc.
#include <cstdint>
#include <functional>
#include <string>

#include "Dstring.h"
#include "Plat_messages.h"

class TMonitorProc;

// Asks the user for credentials when a server refuses a request (401) and the
// client has no user name; true with the texts filled to try again. Installed
// by the application; may be called on any thread.
using TPideCredenciales =
    std::function<bool(const std::string& url, long estado, std::string& usuario, std::string& password)>;
void Pon_Pide_Credenciales(TPideCredenciales funcion);

class TInternetQOR {
 public:
  // The texts must outlive the client; null reads as empty.
  TInternetQOR(const char* usuario = "", const char* password = "", plat::Handle padre = 0);
  ~TInternetQOR();
  TInternetQOR(const TInternetQOR&) = delete;
  TInternetQOR& operator=(const TInternetQOR&) = delete;

  // Every GET takes the socket road when set.
  bool Usa_Socket = false;
  DString Agente{"Senderix"};
  plat::Handle Padre = 0;
  // Connecting may take this long; a connected request that receives nothing
  // for Timeout_Inactivo_s seconds ends with the time-out text.
  int Timeout_Conexion_ms = 30000;
  int Timeout_Inactivo_s = 60;
  // The HTTP status of the last request (0 before the first, or without an answer).
  long Ultimo_Estado = 0;
  // A file download whose body is a server's error page (Es_Pagina_Error's
  // rule) fails before it replaces anything: for callers whose data is never
  // a small HTML page.
  bool Rechaza_Paginas_Error = false;

  // Opens the session when it is not open.
  bool Conecta(DString& error);
  // GET into a text; the body of any status is delivered (callers test it).
  bool Pide_URL(const char* url, DString& respuesta, DString& error, TMonitorProc* monitor = nullptr);
  // GET into a file through a safe save: a failed or cancelled download leaves
  // nothing, and the file that was there stays as it was. An HTTP error status
  // (400 and above) is a failed download ("Error reading HTTP 404 Not Found"):
  // only Pide_URL delivers the body of an error. The announced file name and
  // content type when asked for.
  bool Descarga_URL(const char* url, const char* fichero, DString& error, TMonitorProc* monitor = nullptr,
                    DString* nombre_fichero = nullptr, DString* tipo_contenido = nullptr);
  // The hand-written road (plain HTTP only); the port is 80 unless the host
  // names one ("host:port").
  bool Pide_URL_Socket(const char* url, bool a_fichero, const char* fichero, DString& respuesta, DString& error,
                       TMonitorProc* monitor = nullptr);

  // Download into a file that fails on an HTTP error status. False with an
  // error text ("STOP" when cancelled). Time-outs: 30 s to connect, and a
  // transfer that stalls below 1 byte/s for 60 s ends.
  bool Descarga(const char* url, const char* fichero, DString& error, TMonitorProc* monitor = nullptr);

  // The request text of the socket road.
  static std::string Peticion_Socket(const char* url, std::string* host = nullptr, int* puerto = nullptr);

  // libcurl's handles, opaque here; the FTP session borrows them.
  void* Sesion() const { return multi_; }

 private:
  friend class TQORSesionFTP;
  bool Abre_URL(const char* url, bool a_fichero, const char* fichero, DString& respuesta, DString& error,
                TMonitorProc* monitor, DString* nombre_fichero, DString* tipo_contenido);

  const char* usuario_;
  const char* password_;
  void* multi_ = nullptr;  // CURLM*
  void* easy_ = nullptr;   // CURL*
};

class TQORSesionFTP {
 public:
  TQORSesionFTP() = default;
  ~TQORSesionFTP();
  TQORSesionFTP(const TQORSesionFTP&) = delete;
  TQORSesionFTP& operator=(const TQORSesionFTP&) = delete;

  // The server may name a port ("host:port"); 21 otherwise.
  bool Conecta(TInternetQOR& cliente, const char* servidor, const char* usuario, const char* password,
               DString& error, bool pasivo);
  // Sends in blocks of 1000 bytes. The remote file is always closed at the end
  // of the transfer (the flag is kept for callers).
  bool Envia_Fichero(const char* local, const char* remoto, DString& error, TMonitorProc* monitor = nullptr,
                     bool cierra_al_final = true);
  bool Conectado() const { return easy_ != nullptr; }
  void Cierra();

 private:
  void* easy_ = nullptr;  // CURL*, holds the control connection between uploads
  std::string base_;      // "ftp://host:port/"
};

// True when the file is missing or is an error page a server sent in place of
// the data (it begins "Error 404", "<!D" or "<html" in any case); a file over
// 3000 bytes never is.
bool Es_Pagina_Error(const char* fichero);

// "%d Kb / %d Kb transferred" of a monitor's position and total (÷ 1000).
void Texto_Kb_Transferidos(TMonitorProc* monitor);

// Header helpers over a block of lines separated by CR LF.
DString Cabecera_Nombre_Fichero(const char* cabecera);
DString Cabecera_Tipo_Contenido(const char* cabecera);
// -1 when there is no Content-Length; the name is matched in any case.
int64_t Cabecera_Longitud_Contenido(const char* cabecera);

// Settings of gps.ini [Internet] read when used (absent: the default).
// Version_Server: the server that answers the version check ("host" or
// "host:port"); empty by default, and then the program never asks.
DString Servidor_Version();
// Accept_Invalid_Certificates: HTTPS to a server whose certificate does not
// verify (one the user trusts); 0 by default, certificates verified.
bool Acepta_Certificados_Invalidos();

// The local file name a URL gives: the part after the last '/' or '\'
// (both separate folders here), before any '?'; empty when that part is
// empty, "." or "..", so that a URL can never name a file outside the
// folder it is saved into.
DString Nombre_Local_URL(const char* url);
