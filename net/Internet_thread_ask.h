#pragma once
// One asynchronous web request (the version check): the page is fetched on a
// thread of its own and its text handed to the answer routine there. One
// request at a time; the holder waits for it when it goes.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class TInternetThreadAsk {
 public:
  // Runs on the request's thread: whether the page came, and its text (at
  // most Max_Respuesta bytes).
  using TRespuesta = std::function<void(bool ok, const std::string& texto)>;
  static constexpr size_t Max_Respuesta = 65536;

  TInternetThreadAsk() = default;
  ~TInternetThreadAsk();
  TInternetThreadAsk(const TInternetThreadAsk&) = delete;
  TInternetThreadAsk& operator=(const TInternetThreadAsk&) = delete;

  // Starts the request; false when one is still running.
  bool Pide(const std::string& url, TRespuesta respuesta);
  bool Ocupado() const { return ocupado_.load(); }
  // Waits for the request to end.
  void Espera();

 private:
  std::thread hilo_;
  std::atomic<bool> ocupado_{false};
};
