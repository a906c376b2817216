// The main window's side of the moving map's instruments: the instrument
// panel docked on the left and the mobiles list docked at the bottom, the
// frame manager's questions they answer, and the panel's message 0x4545
// (choose its fields, then rebuild).
#include <QPointer>
#include <QTimer>

#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Unit_form_alarmas_campos.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_lista_moviles.h"
#include "Unit_frame_visor_campo.h"
#include "Unit_frame_visor_campos.h"
#include "Visor_senderix.h"

namespace {

// The frames as the frame manager sees them: preferred sizes and colours.
class TVisorCamposPpal : public TFrame_Visor_Campos, public TFrameLateral {
 public:
  TVisorCamposPpal() { setProperty("clase_frame", "TFrame_Visor_Campos"); }
  int Ancho_Preferido() override { return kAncho_Preferido; }
  int Alto_Preferido() override { return kAlto_Preferido; }
  void Reorganiza() override { Aplica_Colores(); }
};

class TListaMovilesPpal : public TFrame_Lista_Moviles, public TFrameLateral {
 public:
  TListaMovilesPpal() { setProperty("clase_frame", "TFrame_Lista_Moviles"); }
  int Ancho_Preferido() override { return kAncho_Preferido; }
  int Alto_Preferido() override { return kAlto_Preferido; }
  void Reorganiza() override { Aplica_Colores(); }
};

}  // namespace

TFrame_Visor_Campos* TAForm_DorodEDE::Panel_Instrumentos() const {
  return dynamic_cast<TFrame_Visor_Campos*>(frame_visor_campos_.data());
}

TFrame_Lista_Moviles* TAForm_DorodEDE::Lista_Moviles() const {
  return dynamic_cast<TFrame_Lista_Moviles*>(frame_lista_moviles_.data());
}

void TAForm_DorodEDE::Muestra_Paneles_MovingMap(bool campos, bool moviles) {
  if (campos && !frame_visor_campos_) {
    // The hooks outlive no window: they check that it still exists.
    QPointer<TAForm_DorodEDE> ventana(this);
    TFrame_Visor_Campo::Pon_Mensajes_Principal([ventana](int mensaje) {
      if (!ventana || mensaje != TFrame_Visor_Campo::kMensaje_Seleccion_Campos) return;  // 0x4557: nothing further
      // Posted: the tile's menu is still on the stack.
      TAForm_DorodEDE* w = ventana.data();
      QTimer::singleShot(0, w, [w] {
        TFrame_Visor_Campos* panel = w->Panel_Instrumentos();
        if (!panel) return;
        if (TForm_Seleccion_Campos::Selecciona_Status_MovingMap()) panel->Construye(w->Visor());
      });
    });
    TFrame_Visor_Campo::Pon_Editor_Alarmas([ventana](TAlarmaCampo& alarma, int id) {
      TForm_Alarmas_Campos f(ventana.data());
      return f.Edita(alarma, id);
    });
    auto* panel = new TVisorCamposPpal;
    frame_visor_campos_ = panel;
    Coloca_Frame(panel, Idioma_MovingMap.Texto(53), 1, false);
    panel->Construye(visor_.get());
  }
  if (campos && moviles && !frame_lista_moviles_) {
    auto* lista = new TListaMovilesPpal;
    frame_lista_moviles_ = lista;
    lista->Al_Cambiar_Seleccion = [this] {
      Refresca_Paneles_MovingMap();
      visor_->Repinta(nullptr);
    };
    Coloca_Frame(lista, "List of Mobiles", 0, false);
    lista->Construye(visor_.get());
  }
  if (!campos && frame_visor_campos_) {
    QWidget* f = frame_visor_campos_.data();
    Retira_Frame(f);
    delete f;
  }
  if (!moviles && frame_lista_moviles_) {
    QWidget* f = frame_lista_moviles_.data();
    Retira_Frame(f);
    delete f;
  }
}

void TAForm_DorodEDE::Refresca_Paneles_MovingMap() {
  if (TFrame_Visor_Campos* p = Panel_Instrumentos()) p->Refresca();
  if (TFrame_Lista_Moviles* l = Lista_Moviles()) l->Refresca();
}
