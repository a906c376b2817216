// The layers dialog of the vector map loaded, by command id.
#include "Charts.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Ejecutor_comandas.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial.h"
#include "Mapa_vectorial_base.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Unit_form_edit_capas.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"

void TAForm_DorodEDE::Instala_Comandas_Capas() {
  TForm_Edit_Capas::Muestra_Propiedades_Modal = [this](TElementoGPS* e) {
    return Muestra_Propiedades_Modal(e, true, std::string(), -1);
  };
  ejecutor_.Pon_Manejador(364, [this](const TPeticionComanda&) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    TMapaVectorialBase* unico = nullptr;
    int n = 0;
    for (TMapa* m : visor_->Charts.Mapas)
      if (auto* b = m ? dynamic_cast<TMapaVectorialBase*>(m->Mapa_Vectorial) : nullptr) {
        unico = b;
        ++n;
      }
    if (n != 1) return nullptr;
    TVisorCapas vista;
    vista.Pixels_Metro = [this] { return visor_->Dc->Escala(); };
    vista.Repinta = [this] { visor_->Repinta(nullptr); };
    Muestra_Capas(unico, vista, this);
    return nullptr;
  });
}
