#pragma once
// The live-position thread of one port slot (0-2): it connects its own copy
// of the slot's protocol, asks the device for the current data again and
// again, hands every fixed record to the fleet, keeps the newest record for
// the displays and tells the viewer through notice 0x1452 when the data
// changed (code 4) or the link failed (code 1, the last thing it sends). It
// plays a voice message when the link or the fix comes or goes.
//
// The fleet makes one per live slot through flota::Pon_Creador_Enlace
// (Instala_Enlace_Tiempo_Real) and reaches it only as a TEnlaceTiempoReal.
//
// Started with Inicia_Envios instead, the same thread is the background
// position sender of port slot 0: replays hand it batches of records and go
// on at once; it writes them with the protocol's Envia_Punto, one batch at a
// time, and drops batches that arrive while it is still writing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Control_flota.h"
#include "Datos_gps_actual.h"
#include "Dstring.h"
#include "Error_prot.h"
#include "Monitor_proc.h"
#include "Protocolo.h"
#include "Protocolos.h"
#include "Puerto_com.h"
#include "Temps.h"
#include "Thread_qor.h"

class TEventoGPS;

// What an error notice (0x1452 code 1) carries: an owned copy per message,
// so that a later notice never changes the text the receiver reads.
struct TMensajePosicion {
  int Codigo = 1;
  int Puerto = 0;
  DString Texto;
};

namespace tiempo_real {
// The voice messages (1 position found, 2 GPS connected, 3 GPS disconnected,
// 4 position lost); by default the beep thread's. Null restores it.
void Pon_Voz(std::function<void(int codigo)> voz);
// The simple beep of a failed retry; by default the platform's. Null restores it.
void Pon_Pitido(std::function<void()> pitido);
// The pause between retries of a network service, in milliseconds, cut
// short by the stop flag; tests install a clock of their own. Null restores it.
void Pon_Pausa(std::function<void(int ms, const std::atomic<bool>& parar)> pausa);
}  // namespace tiempo_real

class TThreadTiempoReal : public TThreadQOR, public TEnlaceTiempoReal, public TEnviadorPosiciones {
 public:
  static constexpr int kIntentos_Puerto = 20;
  static constexpr int kIntentos_Servicio = 200;
  static constexpr int kPausa_Servicio_ms = 2000;
  static constexpr int kPausa_Excepcion_ms = 1000;
  static constexpr double kSegundos_Barra = 20.0;

  // Created suspended. `protocolo` null takes a copy of the slot's protocol
  // from the program's list.
  TThreadTiempoReal(int puerto, TControlFlota* flota, std::unique_ptr<TProtocolo> protocolo = nullptr);
  ~TThreadTiempoReal() override;

  bool Inicia(TEventoGPS* evento);
  // Starts the thread as the position sender (no fleet, no sink).
  bool Inicia_Envios();
  // Queues a batch; false when it was not queued, with the reason in texto
  // when there is one (a busy sender drops the batch and leaves texto alone).
  bool Encola_Datos(const TVecDatosGPSActual& lista, DString& texto, bool opcion) override;
  // Stops and waits for the end; returns at once for a thread never started.
  void Parate();
  void Estado(bool& mostrar, int& maximo, int& posicion, DString& texto);
  // A copy of the newest record, taken under the record's lock.
  TDatosGPSActual Actual();
  bool Acabado() const { return Fin.load(); }
  int Indice_Puerto() const { return Puerto_Slot; }

  void Run() override;

  // ---- the fleet's view
  bool Arranca(TEventoGPS* evento) override { return Inicia(evento); }
  void Para() override { Parate(); }
  TDatosGPSActual Registro() override { return Actual(); }
  void Estado_Descargas(bool& mostrar, int& maximo, int& posicion, DString& texto) override {
    Estado(mostrar, maximo, posicion, texto);
  }

  TPuertoCom Puerto;
  TMonitorProc Monitor;  // its cancel flag is the stop request

 private:
  bool Lee_Datos(TVecDatosGPSActual& lista);
  void Entrega_Datos(TVecDatosGPSActual& lista);
  void Pon_Actual(const TDatosGPSActual& d);
  void Avisa(int codigo);
  void Avisa_Error(const char* texto);
  bool Parar() const { return Monitor.Flag_Cancelado.load(); }
  void Pausa(int ms);
  void Marca_Inicio();
  void Run_Envios();
  void Fin_Envios(const DString& motivo);

  int Puerto_Slot;
  TControlFlota* Flota;
  std::unique_ptr<TProtocolo> Protocolo;
  TEventoGPS* Evento = nullptr;
  std::atomic<int> Estado_Hilo{0};  // 0 idle, 1 handing over, 2 waiting for the device
  std::atomic<bool> Fin{false};
  std::atomic<int> Celda_Enlace{ENLACE_CONECTANDO};
  std::mutex Cerrojo_Actual;  // the current record, the last error and the poll start
  TDatosGPSActual Registro_Actual;
  DString Ultimo_Error;
  std::atomic<int64_t> Inicio_Consulta_ms{0};  // steady clock

  // Sending mode. The batch changes hands under Cerrojo_Envios, which the
  // sender also takes when it starts a batch.
  bool Modo_Envios = false;
  TEventQOR Evento_Envios;
  std::mutex Cerrojo_Envios;
  bool Ocupado = false;
  bool Pendiente = false;
  bool Opcion_Envio = false;
  std::vector<TDatosGPSActual> Cola_Envios;
  DString Texto_Estado_Envios;
};

// Installs the fleet's maker of live links: one TThreadTiempoReal per slot.
void Instala_Enlace_Tiempo_Real();
// Installs the maker of the background position sender behind
// TProtocolos::Encola_Envio.
void Instala_Envios_Posiciones();
