// The main window's side of the live moving map: the switch of commands 201
// and 237, the simulation of command 721, the live-data message 0x1452 of
// the live-position threads, and the fleet's answers to the power events.
#include <QComboBox>
#include <QTimer>
#include <QToolBar>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Registra.h"
#include "Thread_tiempo_real.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_gps.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_2d.h"

void TAForm_DorodEDE::Instala_Moving_Map() {
  ejecutor_.Pon_Manejador({201, 237}, [this](const TPeticionComanda&) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Conmuta_Moving_Map(true);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(721, [this](const TPeticionComanda&) -> TElementoGPS* {
    Conmuta_Simulacion();
    return nullptr;
  });
  if (!Permite_Suspender) Permite_Suspender = [this] { return !visor_ || visor_->Flota.Permite_Suspender(); };
}

void TAForm_DorodEDE::Conmuta_Moving_Map(bool abre_puerto) {
  if (visor_->Flota.Esta_Activo()) {
    visor_->Conmuta_Moving_Map(abre_puerto, 0);
    if (!visor_->Flota.Esta_Activo()) Muestra_Paneles_MovingMap(false, false);
  } else if (visor_->Conmuta_Moving_Map(abre_puerto, 0)) {
    if (config) config->Animacion_Retardada.Set_Valor(TDifTemps(0.0));
    Muestra_Paneles_MovingMap(true, true);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Conmuta_Simulacion() {
  auto* barra = findChild<QToolBar*>("ToolBarMovingMap3");
  // The simulated mobile's data fields show as the live ones do.
  auto frames = [this](bool campos, bool moviles) {
    if (OnFramesMovingMap)
      OnFramesMovingMap(campos, moviles);
    else
      Muestra_Paneles_MovingMap(campos, moviles);
  };
  if (simulando_) {
    frames(false, false);
    if (barra) barra->setVisible(false);
    visor_->Para_Simulacion();
    simulando_ = false;
    TimerPlay->stop();
    visor_->Pide_Repintado(nullptr);
    Actu_Checks_Global();
    return;
  }
  TStringNomFitx fichero(config ? config->Track_Default_Simulador.Valor() : "");
  if (!Dialogo_Fichero(0, fichero, DIALOGO_ABRIR, Idioma_Vuelos.Texto(327)) || fichero.Es_Vacio()) return;
  if (config) config->Track_Default_Simulador.Set_Valor(fichero.Texto());
  // The replay records into a track of its own (Inicia_Simulacion): switching
  // the current mobile's recording here would only stop the receiver's
  // recording for good, and add a copy of its last point to its track.
  if (!visor_->Simula_Track(fichero.Texto())) return;
  simulando_ = true;
  TimerPlay->start();
  frames(true, false);
  if (barra) barra->setVisible(true);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Msg_Tiempo_Real(plat::Message& m) {
  try {
    int tipo = 0, puerto = 0;
    Parametros_Mensaje(m, tipo, puerto);
    const std::shared_ptr<void> objeto = Objeto_Mensaje(m);
    const char* texto = nullptr;
    if (objeto) {
      // Only the live threads' failure notices carry an object.
      const auto* aviso = static_cast<const TMensajePosicion*>(objeto.get());
      tipo = aviso->Codigo;
      puerto = aviso->Puerto;
      texto = aviso->Texto.Texto();
    }
    visor_->MsgTiempoReal(tipo, puerto, texto);
    Refresca_Datos_Vivos();
    const bool activa = visor_->Flota.Esta_Activo();
    if (auto* barra = findChild<QToolBar*>("ToolBarMovingMap3")) barra->setVisible(activa && !isFullScreen());
    if (activa)
      if (TFrame_Graficas_2005* g = Frame_Graficas()) g->Repintate();
    // A mobile that came or went since the combo was filled: the fleet changed.
    if (TMenusPrincipal* m = Menus(); m && m->Combo_Moviles && m->Combo_Moviles->count() != visor_->Flota.Num_Moviles())
      Flota_Cambiada(*this);
  } catch (...) {
    // A bad message must never reach the message loop.
  }
}
