/*
 * Hands one route request at a time to a worker loop and passes the result back, with one mutex
 * guarding the shared fields. Pide_Calculo fills the request and wakes Run, Calcula searches into
 * a fresh route, and Toma_Resultado swaps that route in. seguida_ stays set until the result is
 * taken or the calculation fails, so further requests are refused meanwhile.
 */
#include "Hilo_ruta.h"

#include "Baliza.h"
#include "Busca_camino.h"
#include "Ruta.h"

TThreadRouting::TThreadRouting(TCalculo calculo) : TThreadQOR("TThreadRouting"), calculo_(std::move(calculo)) {}

TThreadRouting::~TThreadRouting() {
  // Must precede the wait: an idle Run sleeps on senal_ until parar_ or pedido_ is set.
  Detiene();
  Espera_Fin();
}

void TThreadRouting::Detiene() {
  {
    std::lock_guard<std::mutex> l(mutex_);
    parar_ = true;
  }
  monitor_.Cancela();
  senal_.notify_all();
}

bool TThreadRouting::Pide_Calculo(TRuta* seguida, const TPuntoCoord& posicion, double rumbo) {
  // Returns before the lock, so rechazado_ keeps the value left by an earlier request.
  if (!seguida || seguida->Num_Balizas() == 0) return false;
  {
    std::lock_guard<std::mutex> l(mutex_);
    if (ocupado_.load() || pedido_ || seguida_ || listo_.load()) {
      rechazado_.store(true);
      return false;
    }
    rechazado_.store(false);
    seguida_ = seguida;
    posicion_ = posicion;
    rumbo_ = rumbo;
    destino_ = seguida->Baliza(seguida->Num_Balizas() - 1).Coord;
    ancho_ = seguida->Ancho;
    pedido_ = true;
    ocupado_.store(true);
  }
  Arranca();
  senal_.notify_one();
  return true;
}

void TThreadRouting::Run() {
  try {
    for (;;) {
      {
        std::unique_lock<std::mutex> l(mutex_);
        senal_.wait(l, [this] { return pedido_ || parar_; });
        if (parar_) break;
        pedido_ = false;
      }
      Calcula();
      std::lock_guard<std::mutex> l(mutex_);
      if (parar_) break;
    }
  } catch (...) {
  }
  ocupado_.store(false);
}

void TThreadRouting::Calcula() {
  auto ruta = std::make_unique<TRuta>(nullptr);
  TDadesCamiCurt q;
  {
    std::lock_guard<std::mutex> l(mutex_);
    ruta->Ancho = ancho_;
    texto_.Vacia();
    q.Inicio = posicion_;
    q.Rumbo = rumbo_;
    q.Destino = destino_;
  }
  q.Radio_Inicio = q.Radio_Destino = 0;
  q.Ruta = ruta.get();
  q.Monitor = &monitor_;
  // Runs without the mutex, so Detiene can cancel meanwhile; a cancelled search is discarded even
  // if it found a route.
  const bool ok = calculo_ && calculo_(q) && !monitor_.Cancelado();
  std::lock_guard<std::mutex> l(mutex_);
  texto_ = q.Texto;
  if (ok) {
    nueva_ = std::move(ruta);
    listo_.store(true);
  } else {
    // Lets the next request in; after a success Toma_Resultado does this instead.
    seguida_ = nullptr;
  }
  ocupado_.store(false);
}

TRuta* TThreadRouting::Toma_Resultado() {
  std::lock_guard<std::mutex> l(mutex_);
  if (!listo_.load() || !nueva_ || !seguida_) return nullptr;
  listo_.store(false);
  TRuta* seguida = seguida_;
  // The followed route keeps its current width across the swap, even if it changed since the
  // request.
  const int32_t ancho = seguida->Ancho;
  seguida->Intercambia_Contenido(*nueva_);
  seguida->Ancho = ancho;
  nueva_.reset();
  seguida_ = nullptr;
  return seguida;
}

DString TThreadRouting::Texto() const {
  std::lock_guard<std::mutex> l(mutex_);
  return texto_;
}
