// The main window's view tools: the magnifier and the overview windows
// (made on first use, hidden rather than destroyed), the zoom percentage
// combo of the tool bar, the map print of the visible area, and what binds
// them to the map frame: the view's moves, the mouse, the scale changes, the
// magnifier's ready message and the wheel over the overview.
#include <QKeyEvent>

#include "Config_gps.h"
#include "Config_visor.h"
#include "Unit_form_lupa.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_form_vista_total.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_combo_escala.h"

void TAForm_DorodEDE::Instala_Herramientas_Vista() {
  OnVistaTotal = [this](bool on) { Muestra_Vista_Total(on); };
  OnLupa = [this](bool on) { Muestra_Lupa(on); };
  OnRuedaExterna = [this](int delta, const QPoint& pantalla) {
    return form_vista_total_ && form_vista_total_->Rueda_Externa(pantalla, delta);
  };
  OnMuestraEscala = [this](double escala, double referencia, const std::string& mapa) {
    if (combo_escala_) combo_escala_->Muestra(escala, referencia, mapa.c_str());
  };
  if (menus_)
    menus_->Crea_Combo_Escala = [this](QWidget* barra) -> QWidget* {
      auto* combo = new TFrame_Combo_Escala(barra);
      combo->OnEscalaElegida = [this](TFrame_Combo_Escala*, double escala) {
        Zoom_Escala_Combo(escala);
        if (frame_2d_) frame_2d_->setFocus();
      };
      combo_escala_ = combo;
      Cambio_Escala(visor_->Contexto.Escala());
      return combo;
    };
  if (!frame_2d_) return;
  // Switched on in a former run: the first fitted view renders the
  // miniature, and its notice opens the window.
  if (config_visor && config_visor->Ver_Mapa_Miniatura.Valor())
    visor_->Ventana_Miniatura = TRectIG(0, 0, TForm_Vista_Total::Lado_Inicial, TForm_Vista_Total::Lado_Inicial);
  OnImprimir = [this] { frame_2d_->Imprime_Vista(); };
  frame_2d_->OnVistaDesplazada = [this] {
    if (!config_visor || !config_visor->Ver_Mapa_Miniatura.Valor()) return;
    if (!form_vista_total_ || !form_vista_total_->isVisible()) {
      if (!isVisible()) return;
      Muestra_Vista_Total(true);
    }
    TRectIG zona, vista;
    if (visor_->Rects_Miniatura(form_vista_total_->Rect_Miniatura(), zona, vista))
      form_vista_total_->Actualiza(zona, vista);
  };
  frame_2d_->OnSigueLupa = [this](const TPointIG& p) {
    if (!config_visor || !config_visor->Ver_Vista_Lupa.Valor()) return;
    if (!form_lupa_ || !form_lupa_->isVisible()) return;
    form_lupa_->Frame_Lupa->Sigue_Punto(p);
  };
}

TFrame_Combo_Escala* TAForm_DorodEDE::Frame_Combo_Escala() const { return combo_escala_.data(); }

void TAForm_DorodEDE::Lupa_Lista() {
  if (!config_visor || !config_visor->Ver_Vista_Lupa.Valor() || visor_->Sin_Referencia()) return;
  // Switched on in a former run: the window comes with its first picture.
  if (!form_lupa_ || !form_lupa_->isVisible()) {
    if (isVisible()) Muestra_Lupa(true);
    return;
  }
  form_lupa_->Frame_Lupa->Pinta();
}

void TAForm_DorodEDE::Muestra_Vista_Total(bool visible) {
  if (!visible) {
    if (form_vista_total_) form_vista_total_->hide();
    return;
  }
  if (!form_vista_total_) {
    form_vista_total_ = new TForm_Vista_Total(this);
    form_vista_total_->OnTeclaSoltada = [this](int tecla) { FormKeyUp(Tecla_Virtual(tecla, false)); };
  }
  if (form_vista_total_->isVisible()) return;
  form_vista_total_->Inicia(visor_.get(), handle_, MenuVerTodo);
  visor_->Ventana_Miniatura = form_vista_total_->Rect_Miniatura();
  visor_->Vista_Ajustada = 1;
  visor_->Contexto.Redibujado_Total = true;
  visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::Muestra_Lupa(bool visible) {
  if (!visible) {
    if (form_lupa_) form_lupa_->hide();
    return;
  }
  if (!form_lupa_) form_lupa_ = new TForm_Lupa(this);
  form_lupa_->Inicia(true, visor_.get(), handle_);
  // The magnifier's picture comes with the next paint of the view.
  visor_->Contexto.Redibujado_Total = true;
  visor_->Repinta(nullptr);
}
