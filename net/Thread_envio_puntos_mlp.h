#pragma once
// The live-tracking sender: one thread per process that queues the user's
// positions and, each time it is woken, sends them to the tracking service as
// MLP frames, over TCP to the service's receiver or as a text frame in the
// query of a web request.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Dstring.h"
#include "Parser_mlp2.h"
#include "Temps.h"
#include "Thread_qor.h"

class TSocketQOR;

class TThreadEnvioPuntosMLP : public TThreadQOR {
 public:
  // The queue holds this many records less one.
  static constexpr int kCapacidad_Cola = 1000;
  static constexpr int kMax_Cola = kCapacidad_Cola - 1;
  // The most records one binary frame carries (Max_Trama_MLP bytes).
  static constexpr int kMax_Registros_Trama = 72;
  // The receiver's port is fixed.
  static constexpr int kPuerto_Receptor = 8082;
  static constexpr int kMax_Puntos_Paquete = 70;
  static constexpr int kMax_Kbyte_Reconexion = 1000;

  TThreadEnvioPuntosMLP();
  ~TThreadEnvioPuntosMLP() override;

  // Queues the records (of a batch over kMax_Cola, its last kMax_Cola) and
  // wakes the thread; starts it on first use. Never touches the network.
  void Envia(const TPuntoMLP* puntos, int n);
  // True when a new batch should be built and queued now.
  bool Toca_Enviar();
  // The status, and while idle a blank and the whole seconds left.
  void Texto_Estado(DString& texto);
  // Asks the thread to stop; with `espera` waits up to 100 x 10 ms.
  void Para(bool espera);
  // Stops the sender for good and switches sending off in the configuration.
  void Error_Envio(const char* texto);
  // One frame by the configured road; true on success.
  bool Envia_Trama(const TPuntoMLP* puntos, int n, uint32_t id, DString& error);

  void Run() override;
  void Detiene() override { Para(false); }

  // Read by the viewer and the moving map.
  bool Iniciado() const { return iniciado_.load(); }
  bool Finalizado() const { return finalizado_.load(); }
  bool Parado_Por_Error() const { return parado_error_.load(); }
  DString Texto_Error();
  int Num_Cola();
  int Num_Fallos() const { return fallos_.load(); }
  uint32_t Id_Emisor() const { return id_emisor_.load(); }

  // The receiver's port (tests listen elsewhere).
  int Puerto = kPuerto_Receptor;
  // The clock of the send timing (UTC now unless replaced).
  std::function<TTempsUTC()> Reloj;

 private:
  void Pon_Estado(const char* texto);
  void Login();
  bool Hay_Servidor() const;
  // Sends the queue in frames of at most kMax_Registros_Trama records,
  // removing each frame's records once it is sent.
  bool Envia_Cola(DString& error);
  TTempsUTC Ahora() const;

  std::mutex mutex_;  // the queue, the texts and the last attempt
  DString error_;
  std::atomic<int> fallos_{0};
  std::atomic<bool> parado_error_{false};
  TEventQOR evento_;
  std::atomic<bool> iniciado_{false}, finalizado_{false}, inactivo_{false}, ocupado_{false}, parar_{false};
  TTempsUTC ultimo_intento_;
  DString estado_{"Off"};
  double segundos_faltan_ = 0;
  std::vector<TPuntoMLP> cola_;
  int num_cola_ = 0;
  // Bumped when the queue is dropped, so that a send in flight does not
  // remove records queued after the drop.
  uint64_t generacion_ = 0;
  std::atomic<uint32_t> id_emisor_{0};
  std::mutex mutex_socket_;
  std::unique_ptr<TSocketQOR> socket_;
};

// Sender records of the moving map (little-endian: time since 2000 at 4,
// longitude at 8, latitude at 12 in 1/100000 degree, altitude at 16) into
// MLP records.
TPuntoMLP Punto_MLP_De_Registro(const uint8_t* registro);

// [Internet] Tracking_Server: the tracking service's host ("host" or
// "host:port" for the web road); empty by default, and then nothing is sent.
DString Servidor_Seguimiento();

// Start-up: the tracking server becomes the host of the web server
// (GPRS_Web_Host, as it stands) and of the TCP receiver (GPRS_Sending_Host,
// without a ":port", the receiver's port being fixed).
void Aplica_Servidor_Seguimiento();
