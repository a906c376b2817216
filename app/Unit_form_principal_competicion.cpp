#include "Unit_form_principal_competicion.h"

#include <QMetaObject>
#include <QPointer>

#include "Ejecutor_comandas.h"
#include "Idioma_gps.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_optimizacion.h"
#include "Vol_gps.h"

namespace {

// The one frame of the window (owned by the frame manager's panels while shown).
QPointer<TFrame_Optimizacion>& Frame_Abierto() {
  static QPointer<TFrame_Optimizacion> frame;
  return frame;
}

// The id of the track the open frame optimises.
uint64_t id_track = 0;

void Cierra_Frame(TAForm_DorodEDE& ventana, TFrame_Optimizacion* f) {
  if (!f) return;
  f->OnCierre = nullptr;
  f->Quita_Ruta();
  ventana.Retira_Frame(f);
  Frame_Abierto() = nullptr;
  id_track = 0;
  f->deleteLater();
}

}  // namespace

bool Conmuta_Optimizacion(TAForm_DorodEDE& ventana, TVolGPS* track) {
  if (TFrame_Optimizacion* f = Frame_Abierto()) {
    Cierra_Frame(ventana, f);
    return true;
  }
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!track || !visor) return false;
  auto* f = new TFrame_Optimizacion;
  Frame_Abierto() = f;
  id_track = track->Id_Elemento();
  TVisorOLC v;
  v.Rutas = &visor->Rutas;
  v.Contiene = [visor](const TElementoGPS* e) { return visor->Contiene_Elemento(e); };
  v.Redibuja = [visor] {
    visor->Contexto.Redibujado_Total = true;
    visor->Repinta(nullptr);
  };
  // The frame's close button goes through the window, after the click.
  TAForm_DorodEDE* w = &ventana;
  f->OnCierre = [w](TFrame_Optimizacion* fr) {
    QMetaObject::invokeMethod(w, [w, p = QPointer<TFrame_Optimizacion>(fr)] { Cierra_Frame(*w, p); },
                              Qt::QueuedConnection);
  };
  ventana.Coloca_Frame(f, Idioma_OLC.Texto(46), 0, false);
  f->Inicializa(v, track, nullptr);
  return true;
}

TFrame_Optimizacion* Frame_Optimizacion() { return Frame_Abierto().data(); }

uint64_t Id_Track_Optimizacion() { return Frame_Abierto() ? id_track : 0; }

void Cierra_Optimizacion(TAForm_DorodEDE& ventana) { Cierra_Frame(ventana, Frame_Abierto()); }

void Instala_Optimizacion_Tracks(TAForm_DorodEDE& ventana) {
  TAForm_DorodEDE* w = &ventana;
  ventana.Cierres_Frame["TFrame_Optimizacion"] = [w](QWidget* f) {
    Cierra_Frame(*w, dynamic_cast<TFrame_Optimizacion*>(f));
  };
  ventana.Ejecutor().Pon_Manejador(766, [w](const TPeticionComanda&) -> TElementoGPS* {
    TDatos_DorodEDEwin* visor = w->Visor();
    TVolGPS* t = visor ? visor->Busca_Track(visor->Activo()) : nullptr;
    if (!t && visor && visor->Vuelos.Num_Tracks() == 1) t = &visor->Vuelos.Track(visor->Vuelos.Primer_Indice());
    Conmuta_Optimizacion(*w, t);
    return nullptr;
  });
}
