/*
 * Turns the moving map's packed records into points for the sending thread, and lets the viewer
 * reach the moving map's own sender.
 */
#include "Enviador_posiciones_mlp.h"

#include <vector>

void TEnviadorPosicionesThread::Envia(const uint8_t* registros, int n) {
  // A negative n would become a huge vector size in the cast below.
  if (!registros || n <= 0) return;
  std::vector<TPuntoMLP> puntos(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) puntos[size_t(i)] = Punto_MLP_De_Registro(registros + size_t(i) * kBytes_Registro_Envio);
  hilo_->Envia(puntos.data(), n);
}

DString TEnviadorPosicionesThread::Texto_Estado() {
  DString texto;
  hilo_->Texto_Estado(texto);
  return texto;
}

void Instala_Enviador_Posiciones_MLP() {
  Aplica_Servidor_Seguimiento();
  movingmap::Pon_Creador_Enviador([] { return std::make_unique<TEnviadorPosicionesThread>(); });
  visor_senderix::Pon_Gestor_Envio_MLP(
      {[]() -> visor_senderix::TEnviadorPosicionesMLP* {
         // Gives null when the current sender is null or of another class.
         return dynamic_cast<TEnviadorPosicionesThread*>(movingmap::Enviador_Actual());
       },
       [] { movingmap::Libera_Enviador(); }});
}
