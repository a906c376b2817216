#pragma once
// The live-tracking sender as the moving map and the viewer see it: the
// process-wide sender thread behind the moving map's sender interface and
// the viewer's, made on the moving map's first need.
#include <cstdint>
#include <memory>

#include "Movingmap.h"
#include "Thread_envio_puntos_mlp.h"
#include "Visor_senderix_servicios.h"

class TEnviadorPosicionesThread : public TEnviadorPuntos, public visor_senderix::TEnviadorPosicionesMLP {
 public:
  TEnviadorPosicionesThread() : hilo_(std::make_unique<TThreadEnvioPuntosMLP>()) {}

  // The moving map's side.
  bool En_Error() override { return hilo_->Finalizado() && hilo_->Parado_Por_Error(); }
  bool Listo() override { return hilo_->Toca_Enviar(); }
  void Envia(const uint8_t* registros, int n) override;
  DString Texto_Estado() override;

  // The viewer's side.
  bool En_Marcha() override { return hilo_->Iniciado(); }
  bool Parado() override { return hilo_->Finalizado() && hilo_->Parado_Por_Error(); }
  DString Texto_Error() override { return hilo_->Texto_Error(); }

  TThreadEnvioPuntosMLP& Hilo() { return *hilo_; }

 private:
  std::unique_ptr<TThreadEnvioPuntosMLP> hilo_;
};

// Start-up: the tracking server's address into the sender's settings, and the
// factories of the moving map and the viewer.
void Instala_Enviador_Posiciones_MLP();
