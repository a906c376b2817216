// The main window's track-editing commands: a new track drawn by clicking
// (720), the selected track taken into editing (762), the edited line
// reversed (1615); and the viewer's clipboard, bound to the system's.
#include "Portapapeles.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_portapapeles.h"

void TAForm_DorodEDE::Instala_Comandas_Edicion() {
  using P = const TPeticionComanda&;
  // One system clipboard for the whole run.
  static TPortapapelesQt sistema;
  visor_->Portapapeles = std::make_unique<TPortapapeles>(sistema);
  ejecutor_.Pon_Manejador(720, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    visor_->Fin_Herramienta();
    visor_->Nuevo_Track_Edicion(nullptr);
    // Clicks add points at once.
    visor_->Ejecuta_Comando(1635, 0, nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(762, [this](P) -> TElementoGPS* {
    auto* track = dynamic_cast<TVolGPS*>(visor_->Activo());
    if (!track || !visor_->Pregunta_Perder_Firma(track, false)) return nullptr;
    Cancela_Accion_Mapa();
    if (visor_->Editor_Track.Track) visor_->Termina_Edicion_Track();
    visor_->Edita_Track(track, visor_->Punto_Activo);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1615, [this](P) -> TElementoGPS* {
    visor_->Reinicia_Edicion();
    Actu_Checks_Global();
    return nullptr;
  });
}
