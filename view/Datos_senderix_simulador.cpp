// The moving map's simulator in the viewer data: a track file replayed as
// live fixes into the fleet's simulated mobile, one per playback tick.
#include "Datos_senderix.h"

bool TDatos_Senderix::Simula_Track(const char* fichero) {
  if (!Simulador.Carga(fichero)) return false;
  Simulador.Indice_Movil = Flota.Inicia_Simulacion();
  return true;
}

void TDatos_Senderix::Para_Simulacion() {
  Simulador.Para();
  Flota.Termina_Simulacion();
}

bool TDatos_Senderix::Paso_Simulacion() {
  if (!Simulador.Activo()) return false;
  const int i = Simulador.Indice_Movil;
  if (!Flota.Es_Movil_Simulado(i)) {
    Simulador.Para();
    return false;
  }
  TDatosGPSActual r;
  if (!Simulador.Siguiente_Dato(r)) return false;
  // A fix the mobile's recording thins out still moves it.
  Flota.Anyade_Dato_Indice(i, r);
  Pide_Repintado(nullptr);
  return true;
}
