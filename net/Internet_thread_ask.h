#pragma once
// Web questions asked without blocking the interface (the version and news
// checks): one worker sleeps on an event between requests, fetches each URL
// and hands the answer to the main thread, where the callback runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Plat_messages.h"
#include "Thread_qor.h"

class TThreadInternetAsk : public TThreadQOR {
 public:
  // The message that carries an answer to the holder.
  static constexpr uint32_t WM_RESPUESTA = 0x4E01;
  // Parate's warning when the worker does not stop.
  static constexpr int Aviso_No_Para = 14001;

  explicit TThreadInternetAsk(plat::Handle destino);
  void Run() override;

  // Stops the worker: cancels a running transfer and waits about 1 s. True
  // when it ended; false (warning 14001 sent) when it still runs.
  bool Parate();
  void Pon_URL(const std::string& url);

  std::atomic<bool> Acabado{false};
  std::atomic<bool> Ocupado{false};
  std::atomic<bool> Parar{false};
  TEventQOR Evento;
  TMonitorProc Monitor;
  DString Error;
  std::atomic<bool> Resultado{false};
  // Set when the holder lets go of a worker that did not stop: whichever of
  // the two comes second frees it.
  std::atomic<bool> Huerfano{false};

 private:
  plat::Handle destino_;
  std::mutex m_;
  std::string url_;
};

class TInternetThreadAsk : private plat::Receiver {
 public:
  // Runs on the main thread: whether the page came, and its text.
  using TCallback = std::function<void(bool ok, DString& texto)>;

  TInternetThreadAsk();
  ~TInternetThreadAsk() override;
  TInternetThreadAsk(const TInternetThreadAsk&) = delete;
  TInternetThreadAsk& operator=(const TInternetThreadAsk&) = delete;

  TCallback Callback;
  // The owner's mark of what it asked; read back in its callback.
  uint8_t Tag = 0;

  // Starts one request; an empty URL wakes the worker and asks nothing.
  void Pregunta(const char* url);
  // A request runs or its answer has not reached the callback yet.
  bool Ocupado() const;

 private:
  void Receive(plat::Message& m) override;

  TThreadInternetAsk* hilo_ = nullptr;
  TCallback callback_peticion_;  // the callback of the running request
  plat::Handle handle_ = 0;
};
