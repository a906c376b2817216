// The main window's data tree: docked at the left, switched by command 126
// (kept in [Vistas] Ver_Arbol, so the next start opens it again), fed with
// the shared element icons and the command menus, following the document
// after every change and handing its selection to the property grid.
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Unit_form_principal.h"
#include "Unit_form_recursos.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_propiedades.h"
#include "Visor_senderix.h"

namespace {

// Drops the first '&', the menu's shortcut mark, so "&Tree" becomes "Tree". A text with "&&"
// anywhere is returned whole, even if it also has a single '&'.
std::string Caption_Arbol() {
  std::string t = Idioma_Menu.Texto(152);
  if (const size_t p = t.find('&'); p != std::string::npos && t.find("&&") == std::string::npos) t.erase(p, 1);
  return t;
}

class TArbolPpal : public TFrame_Arbol_Datos, public TFrameLateral {
 public:
  TArbolPpal() {
    setProperty("clase_frame", "TFrame_Arbol_Datos");
    OnRepintado = [this] { Avisa_Repintado_Flotante(this); };
  }
  int Ancho_Preferido() override { return 250; }
  // Answers 1 only to MSG_MODO_CAPA, where a nonzero wparam turns bold on and zero turns it off;
  // any other message gets 0.
  int Mensaje(uint32_t mensaje, uint64_t wparam) override {
    if (mensaje != TFormFlotante::MSG_MODO_CAPA) return 0;
    Pon_Negrita(wparam != 0);
    return 1;
  }
};

}  // namespace

// Null while the tree is closed, since the cast of a null pointer is null; callers must test it.
TFrame_Arbol_Datos* TAForm_DorodEDE::Frame_Arbol() const {
  return dynamic_cast<TFrame_Arbol_Datos*>(frame_arbol_.data());
}

void TAForm_DorodEDE::Instala_Comandas_Arbol() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(126, [this](P) -> TElementoGPS* {
    Conmuta_Arbol_Datos();
    return nullptr;
  });
}

void TAForm_DorodEDE::Conmuta_Arbol_Datos() {
  if (QWidget* f = frame_arbol_.data()) {
    // Cleared before the frame is withdrawn and deleted, so code that runs meanwhile and calls
    // Frame_Arbol gets null; f keeps the pointer for the delete.
    frame_arbol_ = nullptr;
    Retira_Frame(f);
    delete f;
    if (config) config->Ver_Arbol.Set_Valor(false);
  } else {
    Muestra_Arbol_Datos();
    // The setting is written only in this toggle: calling Muestra_Arbol_Datos directly opens the
    // tree and leaves Ver_Arbol as it was.
    if (config) config->Ver_Arbol.Set_Valor(true);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Muestra_Arbol_Datos() {
  // A second call activates the existing tree, so there is never a second one.
  if (frame_arbol_) {
    gestor_->Activa_Frame(frame_arbol_);
    return;
  }
  auto* arbol = new TArbolPpal;
  frame_arbol_ = arbol;
  // The callbacks are set before Inicializa hands over the viewer, so they can already answer
  // whatever it asks.
  arbol->OnIcono = [](int i) { return TForm_Recursos::Global().ImageListElementos.Icono(i); };
  arbol->OnIconoFichero = [](const std::string& f) {
    return TForm_Recursos::Global().Anyade_Icono_Elemento(f.c_str());
  };
  arbol->OnLlenaMenu = [this](QMenu* menu, const TVectorComandas& comandas) { Llena_Menu_Comandas(menu, comandas); };
  arbol->OnComanda = [this](int id) { Envia_Comanda(id, nullptr, true, TOrigenComanda::Contextual); };
  // With the grid closed or no active element the grid step is skipped, but the book still follows
  // and the viewer is still repainted.
  arbol->OnCambioSeleccion = [this] {
    if (TFrame_Propiedades* g = Frame_Propiedades())
      if (TElementoGPS* e = visor_->Activo()) g->Cambia_Elemento(e);
    Sigue_Seleccion_Libro();
    visor_->Repinta(nullptr);
  };
  arbol->Aplica_Colores(config && config->Vision_Nocturna.Valor());
  arbol->Inicializa(visor_.get());
  Coloca_Frame(arbol, Caption_Arbol(), 1, true);
}
