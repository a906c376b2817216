#pragma once
// The transfer thread: one device command the user started (download tracks,
// send waypoints, identify, delete, switch off, set the clock, find an NMEA
// source ...) on a worker of its own. It connects on the configured port
// slot, runs one operation of its own copy of the slot's protocol, reports to
// its sink, disconnects, closes the port and ends with exactly one of the
// notices "not connected" and "end" (command 26 ends after a successful
// connection without either). The interface thread shares with it only the
// cancel flag, the track choice it answers, and the command's argument, which
// the creator keeps alive until the thread has ended.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Protocolo.h"
#include "Puerto_com.h"
#include "Thread_qor.h"
#include "Vectorq.h"

class TEventoGPS;
class TVolGPS;
class TBalizas;

// Transfer commands.
enum : int {
  COM_ENVIA_BALIZAS = 1, COM_RECIBE_TRACKS = 2, COM_ENVIA_TRACK = 3, COM_VERSION = 4, COM_RECIBE_BALIZAS = 5,
  COM_ENVIA_RUTA = 6, COM_RECIBE_RUTAS = 7, COM_CONCURSO = 8, COM_PON_HORA = 9, COM_PON_NOMBRE = 10,
  COM_BORRA_TRACKS = 11, COM_APAGA = 12, COM_INTERVALO = 13, COM_ESPERA_POSICION = 14, COM_CONECTA = 15,
  COM_ENVIA_MAPA_VECTORIAL = 16, COM_ENVIA_ALMANAK = 17, COM_RECIBE_ALMANAK = 18, COM_ENVIA_FECHA = 19,
  COM_RECIBE_TRACKS_2 = 20, COM_BORRA_BALIZAS = 21, COM_BORRA_RUTAS = 22, COM_LEE_PANEL = 23,
  COM_GUARDA_PANEL = 24, COM_AUTODETECTA = 25, COM_SOLO_CONECTA = 26,
};

// The arguments of the commands that take a record.
struct TArgTracks {  // 2 and 20
  VectorP<TVolGPS>* Tracks = nullptr;
  bool Flag = true;
};
struct TArgVersion {  // 4
  DString Version, Id1, Id2, Id3;
};
struct TArgConcurso {  // 8
  TVolGPS* Track = nullptr;
  TBalizas* Balizas = nullptr;
};
struct TResultadoDeteccion {  // 25
  int Puerto = -1;
  DString Codigo;  // "NMEA" or "Sirf"
  int Baudios = 0;
  bool Encontrado = false;
  DString Error;
};

// The track choice the thread asks the window for (0x1643): the window writes
// the chosen track's number, -1 for all or -2 for cancel into the answer; the
// thread polls it. Shared, so that a window still open after the thread gave
// up reads a list that still exists.
struct TEleccionTrack {
  static constexpr int SIN_RESPUESTA = -33;
  std::atomic<int> Respuesta{SIN_RESPUESTA};
  TVectorTracksDisp Lista;
};

// Whether a block read from a port looks like NMEA text or SiRF binary.
bool Parece_NMEA(const uint8_t* bytes, int n);
bool Parece_SiRF(const uint8_t* bytes, int n);

// Sets the computer's clock (command 9); false with the reason. The default
// needs the right to set the system time; tests install their own.
using TPonHoraSistema = std::function<bool(const TTempsUTC& hora, DString& error)>;
void Pon_Reloj_Sistema(TPonHoraSistema pon);

// Asks the unknown-command box on the interface thread; tests install theirs.
using TAvisoComanda = std::function<void()>;

class TThreadComm : public TThreadQOR {
 public:
  // Created suspended; `protocolo` null takes a copy of the port slot's
  // protocol from the program's list.
  TThreadComm(TEventoGPS* evento, int comanda, void* argumento, int indice_puerto,
              std::unique_ptr<TProtocolo> protocolo = nullptr);
  ~TThreadComm() override;

  void Run() override;

  // The caption of the command; false (and empty) for an unknown command.
  bool Texto_Comanda(DString& out) const;
  // The Cancel button.
  void Cancela() { Monitor.Cancela(); }
  bool Cancelado() const { return Monitor.Flag_Cancelado.load(); }

  TProtocolo& Protocolo() { return *protocolo_; }
  int Comanda() const { return comanda_; }
  int Indice_Puerto() const { return indice_puerto_; }

  std::atomic<bool> Apagar_Al_Acabar{false};
  TPuertoCom Puerto;
  TMonitorProc Monitor;  // its cancel flag is the transfer's

  // Reading a stream during command 25: 1000 bytes within this time.
  static constexpr int TIMEOUT_DETECCION_MS = 4000;

 private:
  bool Conecta(DString& version, DString& id1, DString& id2, DString& id3);
  int Elige_Track();
  bool Espera_Posicion(TErrorPr& error);
  void Autodetecta(TResultadoDeteccion& r);
  void Ejecuta(DString& version, DString& id1, DString& id2, DString& id3, DString& fin, bool& error);
  void Datos_Instrumento(TVolGPS& t, const DString& version, const DString& id1, const DString& id2);
  TCancela Flag_Cancela() const { return &Monitor.Flag_Cancelado; }
  void Notifica_Texto(int mensaje, const char* texto);

  TEventoGPS* evento_;
  int comanda_;
  void* argumento_;
  int indice_puerto_;
  std::unique_ptr<TProtocolo> protocolo_;
};
