/*
 * Fetches pages one at a time on a worker thread and carries each text back as a message. Pregunta
 * stores the URL under a mutex and signals the event; Run takes it, makes the blocking GET and
 * posts the answer to the holder's handle, where Receive calls the callback. The first question
 * creates the worker and later ones reuse it.
 */
#include "Internet_thread_ask.h"

#include <chrono>
#include <memory>
#include <thread>

#include "Avisos.h"
#include "Internet_qor.h"

namespace {

struct TRespuesta : plat::Payload {
  DString texto;
};

}  // namespace

TThreadInternetAsk::TThreadInternetAsk(plat::Handle destino) : TThreadQOR("TThreadInternetAsk"), destino_(destino) {}

void TThreadInternetAsk::Pon_URL(const std::string& url) {
  std::lock_guard<std::mutex> l(m_);
  url_ = url;
}

void TThreadInternetAsk::Run() {
  try {
    while (!Parar.load()) {
      Evento.Espera(TEventQOR::INFINITO);
      std::string url;
      {
        // The swap leaves url_ empty, so an extra signal finds nothing to fetch. If two URLs are
        // stored before the worker wakes, only the later one is requested.
        std::lock_guard<std::mutex> l(m_);
        url.swap(url_);  // one wake-up, one request
      }
      if (Parar.load() || url.empty()) continue;
      Ocupado = true;
      auto respuesta = std::make_unique<TRespuesta>();
      {
        TInternetQOR cliente("", "", 0);
        Error.Vacia();
        Resultado = cliente.Pide_URL(url.c_str(), respuesta->texto, Error, &Monitor);
      }
      if (Parar.load()) break;
      // The holder clears the busy flag once its callback has returned.
      if (!plat::Post_Message(destino_, WM_RESPUESTA, Resultado.load() ? 1 : 0, 0, std::move(respuesta)))
        Ocupado = false;
    }
  } catch (...) {
  }
  Acabado = true;
  // The old value decides who frees the worker: false means the holder will still join and delete
  // it, true means the holder has already let go.
  if (Huerfano.exchange(true)) Libera_Al_Terminar(true);
}

bool TThreadInternetAsk::Parate() {
  if (Acabado.load()) return true;
  Parar = true;
  Monitor.Cancela();
  Evento.Activa();
  for (int i = 0; i < 10 && !Acabado.load(); ++i) {
    Evento.Activa();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (Acabado.load()) return true;
  Envia_Aviso(Aviso_No_Para, "Error TThreadInternetAsk::Parate", 1);
  return false;
}

TInternetThreadAsk::TInternetThreadAsk() { handle_ = plat::Register_Receiver(this); }

TInternetThreadAsk::~TInternetThreadAsk() {
  plat::Unregister_Receiver(handle_);  // an answer on its way is dropped
  if (!hilo_) return;
  // When Parate times out but the flag is already set, Run ended in between and left the deletion
  // to this side.
  if (hilo_->Parate() || hilo_->Huerfano.exchange(true)) {
    hilo_->Espera_Fin();
    delete hilo_;
  }
  // Otherwise the worker still hangs: it owns everything it touches and
  // frees itself when its transfer ends.
  hilo_ = nullptr;
}

void TInternetThreadAsk::Pregunta(const char* url) {
  // Kept apart so that assigning Callback afterwards does not change who gets this answer.
  callback_peticion_ = Callback;
  if (!hilo_) {
    hilo_ = new TThreadInternetAsk(handle_);
    hilo_->Pon_URL(url ? url : "");
    hilo_->Arranca();
  } else {
    hilo_->Pon_URL(url ? url : "");
  }
  hilo_->Evento.Activa();
}

bool TInternetThreadAsk::Ocupado() const { return hilo_ && hilo_->Ocupado.load(); }

void TInternetThreadAsk::Receive(plat::Message& m) {
  if (m.number != TThreadInternetAsk::WM_RESPUESTA) return;
  auto* r = m.Payload_As<TRespuesta>();
  if (r && callback_peticion_) {
    const TCallback callback = callback_peticion_;  // it may start the next request
    callback(m.wparam != 0, r->texto);
  }
  if (hilo_) hilo_->Ocupado = false;
}
