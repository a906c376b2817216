// The layers dialog's property window, and the routing network of the
// editable vector map, by command id.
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
  // The network of the first editable vector map, in one pass over every
  // polyline with the configured tolerance and the intersection search.
  ejecutor_.Pon_Manejador(1627, [this](const TPeticionComanda&) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    TMapaVectorial* mapa = nullptr;
    for (TMapa* m : visor_->Charts.Mapas)
      if (auto* v = m ? dynamic_cast<TMapaVectorial*>(m->Mapa_Vectorial) : nullptr)
        if (v->Es_Editable()) {
          mapa = v;
          break;
        }
    if (!mapa) return nullptr;
    const char* titulo = Idioma_DorodEDE.Texto(1);
    if (mapa->Datum >= 0 && mapa->Datum != Indice_Datum_Configurado()) {
      plat::Message_Box("Senderix should be configured in the same map datum as the vector map to realize this operation",
                        titulo, plat::MB_OK | plat::MB_ICONERROR);
      return nullptr;
    }
    struct Datos {
      TMapaVectorial* mapa;
      double tolerancia;
    } datos{mapa, config ? double(config->Intersection_Tolerance_Dist.Valor()) : 0.5};
    auto tarea = [](void* d, DString& error, TMonitorProc* monitor) {
      auto* p = static_cast<Datos*>(d);
      return p->mapa->Crea_Red(p->tolerancia, true, -1, monitor, error);
    };
    DString error;
    if (!Ejecuta_Proceso_Lento(tarea, &datos, error, "Creating Map Net Info...", titulo)) {
      if (!error.Es_Vacia()) plat::Message_Box(error.Texto(), titulo, plat::MB_OK | plat::MB_ICONERROR);
      return nullptr;
    }
    visor_->Repinta(nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
}
