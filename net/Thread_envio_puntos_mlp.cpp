/*
 * Queues position records and sends them from a worker thread, as binary frames over TCP or as
 * text in a web request. Envia copies records into the queue, starts the thread on first use and
 * signals the event; Run then checks for a host and a sender id and lets Envia_Cola drain the
 * queue. mutex_ guards the queue and the texts but is released during network calls, so callers
 * can go on queueing. iniciado_ stays set after a stop, so Envia does not start the thread a
 * second time.
 */
#include "Thread_envio_puntos_mlp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "Config_gps.h"
#include "Internet_qor.h"
#include "Registra.h"
#include "Socket_qor.h"

namespace {

void Anota_Log(const char* texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto, true);
}

void Anota_Paso(const char* texto, int paso) {
  DString linea(texto);
  linea.Anade_Entero(paso);
  Anota_Log(linea.Texto());
}

}  // namespace

TPuntoMLP Punto_MLP_De_Registro(const uint8_t* r) {
  // Builds the value byte by byte, so the record needs no alignment and the host's byte order does
  // not matter: 10 27 00 00 gives 10000.
  auto lee32 = [r](int desplazamiento) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(r[desplazamiento + i]) << (8 * i);
    return u;
  };
  TPuntoMLP p;
  p.tiempo = lee32(4);
  p.longitud = int32_t(lee32(8));
  p.latitud = int32_t(lee32(12));
  p.altitud = int16_t(uint16_t(r[16] | (uint16_t(r[17]) << 8)));
  return p;
}

DString Servidor_Seguimiento() {
  DString valor;
  if (!config || !config->Lee_Valor(valor, "Internet", "Tracking_Server")) return DString("");
  valor.Quita_Blancos();
  return valor;
}

TThreadEnvioPuntosMLP::TThreadEnvioPuntosMLP() : TThreadQOR("TThreadEnvioPuntosMLP") {}

TThreadEnvioPuntosMLP::~TThreadEnvioPuntosMLP() {
  // The stop belongs here and not in the base class: Run uses this class's queue, event and
  // mutexes, which are already destroyed when the base destructor runs.
  Para(false);
  Espera_Fin();
}

TTempsUTC TThreadEnvioPuntosMLP::Ahora() const {
  if (Reloj) return Reloj();
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

void TThreadEnvioPuntosMLP::Pon_Estado(const char* texto) {
  std::lock_guard<std::mutex> l(mutex_);
  estado_.Asigna_Texto(texto);
}

DString TThreadEnvioPuntosMLP::Texto_Error() {
  std::lock_guard<std::mutex> l(mutex_);
  return error_;
}

int TThreadEnvioPuntosMLP::Num_Cola() {
  std::lock_guard<std::mutex> l(mutex_);
  return num_cola_;
}

void TThreadEnvioPuntosMLP::Envia(const TPuntoMLP* puntos, int n) {
  int paso = 0;
  try {
    if (n < 0 || !puntos) n = 0;
    {
      std::lock_guard<std::mutex> l(mutex_);
      paso = 1;
      if (cola_.empty()) {
        // The vector gets its full size once; from then on num_cola_ alone tells how much of it is
        // in use.
        cola_.resize(kCapacidad_Cola);
        num_cola_ = 0;
      }
      paso = 2;
      if (n > kMax_Cola) {  // only the newest fit
        puntos += n - kMax_Cola;
        n = kMax_Cola;
      }
      // A batch that does not fit behind the waiting records replaces them all: 990 waiting plus
      // 20 new is over 999, so only the 20 new ones stay.
      if (num_cola_ + n > kMax_Cola) {
        num_cola_ = 0;
        ++generacion_;
      }
      paso = 3;
      std::copy(puntos, puntos + n, cola_.begin() + num_cola_);
      num_cola_ += n;
    }
    paso = 4;
    if (!iniciado_.load()) {
      iniciado_ = true;
      inactivo_ = true;
      parar_ = false;
      // The start's state is set before the thread runs: set by the thread,
      // it would wipe an error reported while the thread was starting.
      Pon_Estado("Thr");
      {
        std::lock_guard<std::mutex> l(mutex_);
        error_.Vacia();
      }
      fallos_ = 0;
      finalizado_ = false;
      // mutex_ must be free here, because Error_Envio locks it again.
      if (!Arranca()) Error_Envio("Start error");
    }
    paso = 5;
    // Signalled for an empty batch too, so a call without records retries what is still queued.
    evento_.Activa();
  } catch (...) {
    Anota_Paso("Undef err in TThreadEnvioPuntosMLP::Envia, tr=", paso);
  }
}

bool TThreadEnvioPuntosMLP::Toca_Enviar() {
  // Before the first start the answer is yes, since it is the first Envia that starts the thread.
  if (!iniciado_.load()) return true;
  // Run clears inactivo_ when it ends, so a finished sender no longer asks for batches.
  if (!inactivo_.load() || ocupado_.load()) return false;
  const TTempsUTC ahora = Ahora();
  std::lock_guard<std::mutex> l(mutex_);
  const int intervalo = config ? config->GPRS_Sending_Timing.Valor() : 30;
  if (ultimo_intento_.Es_Nulo()) {
    // No attempt yet: due at once. Texto_Estado shows the negative value as 0.
    segundos_faltan_ = -1e9;
  } else {
    // With an interval of 30 and the last attempt 12 seconds ago, 18 remain and the answer is no.
    segundos_faltan_ = intervalo - (ahora.Segundos() - ultimo_intento_.Segundos());
  }
  return segundos_faltan_ <= 0;
}

void TThreadEnvioPuntosMLP::Texto_Estado(DString& texto) {
  std::lock_guard<std::mutex> l(mutex_);
  texto = estado_;
  if (inactivo_.load()) {
    texto.Anade(" ");
    texto.Anade_Entero(int(std::max(0.0, std::floor(segundos_faltan_))));
  }
}

void TThreadEnvioPuntosMLP::Para(bool espera) {
  // The flag goes up before the event, so the woken thread finds it set. Interrupting the socket
  // ends a wait in the network, and mutex_socket_ is free for that because Envia_Trama holds it
  // only while creating the socket.
  parar_ = true;
  evento_.Activa();
  {
    std::lock_guard<std::mutex> l(mutex_socket_);
    if (socket_) socket_->Interrumpe();
  }
  if (!espera || !Arrancado()) return;
  for (int i = 0; i < 100 && !finalizado_.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TThreadEnvioPuntosMLP::Error_Envio(const char* texto) {
  if (config) config->GPRS_Sending_Enabled.Set_Valor(false);
  DString linea("MLP sending err: ");
  linea.Anade(texto ? texto : "");
  {
    std::lock_guard<std::mutex> l(mutex_);
    estado_.Asigna_Texto("Log Err.");
    error_ = linea;
  }
  Anota_Log(linea.Texto());
  parado_error_ = true;
  Para(true);
}

bool TThreadEnvioPuntosMLP::Hay_Servidor() const {
  if (!config) return false;
  if (config->GPRS_Envia_por_web.Valor() == 1) return !config->GPRS_Web_Host.Copia().Es_Vacia();
  return !config->GPRS_Sending_Host.Copia().Es_Vacia();
}

void TThreadEnvioPuntosMLP::Login() {
  // The sender id is the numeric device id that the friends login stores as
  // the user name; without one the sender waits and sends nothing.
  if (!config) return;
  const DString nombre = config->GPRS_User_Name.Copia();
  const char* s = nombre.Texto();
  char* fin = nullptr;
  const unsigned long long v = std::strtoull(s, &fin, 10);
  // Accepts a whole decimal number from 1 to 4294967295; "", "0" and "123a" leave the id
  // unchanged. strtoull takes a minus sign and wraps the value, hence the separate test. Run calls
  // this only while the id is 0, so an accepted id is kept.
  if (fin == s || *fin != '\0' || v == 0 || v > 0xFFFFFFFFull || s[0] == '-') return;
  id_emisor_ = uint32_t(v);
}

bool TThreadEnvioPuntosMLP::Envia_Cola(DString& error) {
  TPuntoMLP trama[kMax_Registros_Trama];
  // Each pass copies a frame's records under the lock, sends them unlocked and removes them only
  // after success: 150 records go as 72, 72 and 6. After a failure the unsent records stay queued
  // for the next wake-up.
  for (;;) {
    int n;
    uint64_t generacion;
    {
      std::lock_guard<std::mutex> l(mutex_);
      n = std::min(num_cola_, int(kMax_Registros_Trama));
      if (n == 0) return true;
      std::copy(cola_.begin(), cola_.begin() + n, trama);
      generacion = generacion_;
    }
    if (parar_.load()) {
      error.Asigna_Texto("Stopped");
      return false;
    }
    if (!Envia_Trama(trama, n, id_emisor_.load(), error)) return false;
    std::lock_guard<std::mutex> l(mutex_);
    // A drop while sending already took these records away.
    if (generacion == generacion_ && num_cola_ >= n) {
      // The ranges may overlap; a forward copy is fine because the destination starts before the
      // source.
      std::copy(cola_.begin() + n, cola_.begin() + num_cola_, cola_.begin());
      num_cola_ -= n;
    }
  }
}

void TThreadEnvioPuntosMLP::Run() {
  int paso = 0;
  iniciado_ = true;
  // The stop flag was cleared before the start: clearing it here would lose
  // a stop asked for while the thread was starting.
  try {
    while (!parar_.load()) {
      paso = 1;
      inactivo_ = true;
      evento_.Espera(TEventQOR::INFINITO);
      // While these flags stand Toca_Enviar answers no, so no batch is asked for during a send.
      ocupado_ = true;
      inactivo_ = false;
      if (!parar_.load()) {
        paso = 2;
        if (!Hay_Servidor()) {
          // Nothing configured to send to: say so, keep the queue.
          Pon_Estado("No server");
          const TTempsUTC ahora = Ahora();
          std::lock_guard<std::mutex> l(mutex_);
          // Counts as an attempt, so Toca_Enviar waits a full interval before asking again.
          ultimo_intento_ = ahora;
        } else if (id_emisor_.load() == 0) {
          Pon_Estado("Log..");
          Login();
        }
        // Login may just have supplied the id, and then this same wake-up goes on to send.
        if (Hay_Servidor() && id_emisor_.load() != 0) {
          paso = 3;
          {
            std::lock_guard<std::mutex> l(mutex_);
            estado_.Asigna_Texto("Snd:");
            estado_.Anade_Entero(num_cola_);
            error_.Vacia();
          }
          DString error;
          const bool ok = Envia_Cola(error);
          paso = 4;
          {
            std::lock_guard<std::mutex> l(mutex_);
            estado_.Asigna_Texto(ok ? "Ok" : "Err");
            if (!ok) error_ = error;
          }
          if (ok) {
            // Counts failures in a row: one success resets it.
            fallos_ = 0;
          } else {
            ++fallos_;
            DString linea("Tcp error: ");
            linea.Anade(error);
            Anota_Log(linea.Texto());
          }
          const TTempsUTC ahora = Ahora();
          std::lock_guard<std::mutex> l(mutex_);
          // The interval runs from the end of the attempt, whether it succeeded or not.
          ultimo_intento_ = ahora;
        }
      }
      ocupado_ = false;
    }
  } catch (...) {
    Pon_Estado("Undef.Err");
    Anota_Paso("Undef. Error in TThreadEnvioPuntosMLP::Run tr=", paso);
  }
  ocupado_ = false;
  inactivo_ = false;
  // Set last, since Para takes it as the sign that the thread's work is over.
  finalizado_ = true;
}

bool TThreadEnvioPuntosMLP::Envia_Trama(const TPuntoMLP* puntos, int n, uint32_t id, DString& error) {
  if (!config) {
    error.Asigna_Texto("No configuration");
    return false;
  }
  if (config->GPRS_Envia_por_web.Valor() == 1) {
    DString trama;
    try {
      int longitud = 0;
      DString e;
      if (!Genera_Trama_MLP_Texto(puntos, n, id, trama, longitud, Trama_MLP_Posiciones, e)) {
        error = e;
        return false;
      }
    } catch (...) {
      error.Asigna_Texto("Undef Error in genera_trama_MLP");
      return false;
    }
    const DString host = config->GPRS_Web_Host.Copia();
    if (host.Es_Vacia()) {
      error.Asigna_Texto("No tracking server");
      return false;
    }
    DString url("http://");
    url.Anade(host);
    url.Anade("/importtxt.php?");
    url.Anade(trama);
    TInternetQOR cliente("", "");
    cliente.Usa_Socket = true;
    DString respuesta, e;
    // The reply is not examined, and the request's own text is not passed on.
    return cliente.Pide_URL(url.Texto(), respuesta, e);
  }

  std::vector<uint8_t> trama;
  try {
    int longitud = 0;
    if (!genera_trama_MLP(puntos, n, id, trama, longitud, Trama_MLP_Posiciones, error)) {
      // A refused frame type returns no text, so one is supplied for the log.
      if (error.Es_Vacia()) error.Asigna_Texto("Frame refused");
      return false;
    }
  } catch (...) {
    error.Asigna_Texto("Undef Error in genera_trama_MLP");
    return false;
  }
  if (config->GPRS_Sending_PointsPerPacket.Valor() > kMax_Puntos_Paquete)
    config->GPRS_Sending_PointsPerPacket.Set_Valor(kMax_Puntos_Paquete);
  if (config->GPRS_Kbyte_reconnect.Valor() > kMax_Kbyte_Reconexion)
    config->GPRS_Kbyte_reconnect.Set_Valor(kMax_Kbyte_Reconexion);
  const DString host = config->GPRS_Sending_Host.Copia();
  if (host.Es_Vacia()) {
    error.Asigna_Texto("No tracking server");
    return false;
  }
  // The socket is created once and kept, so the plain pointer stays valid after the lock is
  // released and Para can interrupt a call in progress.
  TSocketQOR* s;
  {
    std::lock_guard<std::mutex> l(mutex_socket_);
    if (!socket_) socket_ = std::make_unique<TSocketQOR>();
    s = socket_.get();
  }
  s->host = host;
  s->port = Puerto;
  if (!s->Conecta(error)) return false;
  bool ok = s->Envia(trama.data(), int(trama.size()), error);
  // Success needs the reply to arrive, though its content is not looked at.
  if (ok) {
    DString respuesta;
    int total = 0;
    ok = s->RecibeTodo(respuesta, total, error);
  }
  s->Cierra();
  return ok;
}

void Aplica_Servidor_Seguimiento() {
  if (!config) return;
  const DString servidor = Servidor_Seguimiento();
  // The TCP host loses brackets and port: "[::1]:80" gives "::1" and "host:80" gives "host". An
  // opening bracket without its closing one gives an empty host, which Hay_Servidor takes as no
  // server on the TCP road.
  std::string host(servidor.Texto());
  if (!host.empty() && host.front() == '[') {  // "[v6]" or "[v6]:port"
    const size_t cierre = host.find(']');
    host = cierre == std::string::npos ? std::string() : host.substr(1, cierre - 1);
  } else if (host.find(':') == host.rfind(':') && host.find(':') != std::string::npos) {
    host.erase(host.find(':'));  // "host:port"; a bare v6 address has several colons
  }
  config->GPRS_Web_Host.Set_Valor(servidor.Texto());
  config->GPRS_Sending_Host.Set_Valor(host.c_str());
}
