#pragma once
// The tracking web server as a device: connecting logs in, a live poll brings
// the friends' latest positions and messages as live records, the mobile's
// state is posted, and the friends' tracks of the last seven days are listed
// and downloaded. Everything is an HTTP GET with query keys; replies are
// key=value lines and one-letter data lines. Every exchange goes to
// regInterMLP.log in the program folder.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Protocolo.h"
#include "Servicio_amigos.h"
#include "Temps.h"

class TInternetQOR;

// One friend of a contact list.
struct TContactoAux {
  DString Id_Movil;
  DString Nick;     // from "X907=" messages
  DString Segundo;  // from "X904=" messages
};

// One downloadable track day of one friend.
class TTracksDispVTR : public TTracksDisp {
 public:
  TTempsLocal Dia;
  DString Nick;
};

// The serialised state of a mobile ("A", its name, "*", then "X<code>=<value>*"
// per field); the moving map installs it. Without it the state is empty.
using TTextoEstadoWeb = std::function<void(TMovil* movil, DString& texto)>;
void Pon_Texto_Estado_Web(TTextoEstadoWeb f);

class TProtocolo_VTR : public TProtocolo, public TServicioAmigos {
 public:
  static constexpr const char* kPlaceholder = "XXXXXXXXXXXXXXXXXXXX";
  // Seconds from 1970-01-01 to 2000-01-01, the servers' epoch.
  static constexpr int64_t kEpoca_2000 = 946684800;

  TProtocolo_VTR();
  ~TProtocolo_VTR() override;
  TProtocolo* Clona() const override { return new TProtocolo_VTR(*this); }

  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  void Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                        int) override {}
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor, bool comprueba,
                             TErrorPr& error, TEventoGPS* evento) override;
  void Envia_Estado_Movil(TMovil* movil, TPuertoCom* puerto) override;
  bool Envia_Punto(TPuertoCom*, const TDatosGPSActual&, bool) override;
  void Lista_Tracks_Disp(TPuertoCom* puerto, TVectorTracksDisp& lista) override;
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Tiempo_Real_Continuo() override { return false; }
  bool Seleccionable() override { return false; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Comprueba_Conexion() override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

  // The query of the login URL.
  virtual void Texto_Login(DString& texto);

  bool Login(DString& error, TMonitorProc* monitor);
  bool Pide_Servidor(const std::string& url, std::string& respuesta, std::vector<std::string>& lineas,
                     TMonitorProc* monitor, DString& error);
  bool Interpreta_Respuesta(const std::vector<std::string>& lineas, TVecDatosGPSActual& lista, DString& error,
                            bool nombres);
  bool Pide_Estado(TVecDatosGPSActual& lista, TMonitorProc* monitor, DString& error, bool nombres);
  // `desde` < 0: from the server time; `hasta` <= 0: no end.
  bool Pide_Posiciones(TVecDatosGPSActual& lista, TMonitorProc* monitor, DString& error, int64_t desde,
                       int64_t hasta, const char* movil, bool fgps);
  bool Lista_Amigos(std::vector<std::string>& nicks, DString& error) override;

  // The friends service of the maker's web server ([Internet] Service_Server).
  // Each call blocks until its request has ended and gives false with a text;
  // the URL and the reply go to the application log.
  // Friends login: the device id that came back is stored in GPRS_User_Name.
  bool Login_Amigos(DString& error, uint32_t& id) override;
  bool Agrega_Amigo(const char* amigo, DString& error) override;
  bool Borra_Amigo(const char* amigo, DString& error) override;
  // The status page must answer "ok", then the tracking host must accept a
  // TCP connection on port Puerto_TCP within Timeout_TCP_ms.
  bool Comprueba_Servicio(DString& error) override;
  std::string Url_Login_Amigos() const;
  std::string Url_Amigo(const char* pagina, const char* amigo) const;
  void Olvida_Sesion() { Sesion.Vacia(); }
  // A "B" line into a record; false (nothing written) when it does not parse.
  bool Lee_Posicion(const std::string& linea, TDatosGPSActual& d) const;
  static DString Texto_Error(int codigo);

  // The request URLs; every value percent-encoded.
  std::string Url_Login();
  std::string Url_Estado() const;
  std::string Url_Posiciones(int64_t desde, int64_t hasta, const char* movil, bool fgps) const;
  std::string Url_Estado_Movil(const char* estado) const;
  std::string Url_Error(const std::string& url_fallida, const char* error, size_t longitud_rx) const;

  // Seconds since 2000-01-01 UTC of 00:00 of the local day `dias` days
  // before today, as local time and as a UTC date.
  int64_t Inicio_Dia_Local(int dias) const;
  int64_t Inicio_Dia_UTC(int dias) const;

  DString Canal;
  DString Sesion;
  uint32_t Hora_Servidor = 0;
  TTempsUTC Ultima_Peticion;
  int Intervalo = 30;
  int Intervalo_Config = 30;
  TTempsUTC Ultimo_Login;

  // The clock (UTC now unless replaced) and the settling pauses after a
  // login, in milliseconds.
  std::function<TTempsUTC()> Reloj;
  int Pausa_Login_ms = 1000;
  // The service test's TCP check: the tracking host's port and the time-out.
  int Puerto_TCP = 8082;
  int Timeout_TCP_ms = 30000;

  // Polls of every protocol object.
  static std::atomic<int> Contador_Polls;

 protected:
  TProtocolo_VTR(const TProtocolo_VTR& o);
  TProtocolo_VTR(const char* nombre, const char* codigo);

 private:
  void Asegura_Cliente();
  TTempsUTC Ahora() const;
  void Registra_Intercambio(const char* nombre, const std::string& url, const std::string& respuesta) const;
  void Anota_Error(int codigo, const std::string& url, const std::string& respuesta, const char* descripcion) const;
  void Registra_Error_Servidor(const std::string& url, const DString& error, size_t longitud_rx);
  std::string Base() const;
  bool Cambia_Amigo(const char* pagina, const char* amigo, DString& error);

  std::unique_ptr<TInternetQOR> cliente_;
};

// The broadcast service: the mobiles of a public channel, logged in with the
// account token; its polls drop what is older than an hour.
class TProtocolo_VTR_Broadcast : public TProtocolo_VTR {
 public:
  TProtocolo_VTR_Broadcast();
  ~TProtocolo_VTR_Broadcast() override;
  TProtocolo* Clona() const override { return new TProtocolo_VTR_Broadcast(*this); }

  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor, bool comprueba,
                             TErrorPr& error, TEventoGPS* evento) override;
  bool Seleccionable() override { return false; }
  void Texto_Login(DString& texto) override;

  // A channel name sets the channel text "X611=<name>"; empty clears it.
  void Pon_Canal(const char* canal);
  // The stale-data step of a poll over records already fetched: false (list
  // kept) when nothing fresh is left, or when the monitor was cancelled.
  bool Filtra_Antiguos(TVecDatosGPSActual& lista, TMonitorProc* monitor, TErrorPr& error);

 protected:
  TProtocolo_VTR_Broadcast(const TProtocolo_VTR_Broadcast& o) = default;
};

// Registers the friends and broadcast services for their protocol numbers,
// and the friends protocol object as the program's friends service.
void Registra_Protocolo_VTR();
// The friends service object of the program's protocol list; null when the
// list holds none.
TProtocolo_VTR* Protocolo_VTR_Amigos();

// Settings of gps.ini [Internet] for the maker's services, read when used:
// Service_Server ("host" or "host:port" of "/regedit/" and "/ok.php"),
// Account_Login, Account_User and Account_Token (the token as the server
// handed it). All empty by default.
DString Ajuste_Servicio(const char* clave);

// The reply cut at every "&", CR and LF, empty lines dropped.
std::vector<std::string> Lineas_Respuesta_VTR(const std::string& respuesta);
// Percent-encoding of a query value: everything but letters, digits and
// "-_.~" as %XX.
std::string Codifica_Valor_URL(const char* texto);
