// The 3D frame started again: after the options (command 1308; restart mode
// 0 reloads what the settings change, 2-4 rebuild the model), and on a context Qt gives the widget anew. Qt destroys the
// widget's context when the frame moves to another window (docked elsewhere
// or floated): everything the view made in it is released while it is still
// current, and the view starts on the new one (Inicia_3D mode 2, the camera
// kept) once the frame manager's 0x5564 or the widget's new context says so.
#include <QOpenGLContext>

#include "Unit_frame_3d.h"
#include "Modelo_visor_3d.h"
#include "Unit_frame_gl.h"

std::function<void(TFrame_3D&, TRegeneracion3D&, TSimulador*)> TFrame_3D::Dialogo_Opciones;
std::function<void(QWidget*, TSimulador&)> TFrame_3D::Dialogo_Simulador;
std::function<bool(QWidget*, int)> TFrame_3D::Dialogo_Teclas;

void TFrame_3D::MenuBotonesCustomizeClick() {
  if (Dialogo_Teclas && Dialogo_Teclas(this, 3)) Crea_Botones();
}

void TFrame_3D::Opciones_3D() {
  TRegeneracion3D regeneracion;
  if (modelo_) modelo_->Informe_Memoria(regeneracion.Informacion, nullptr);
  if (Dialogo_Opciones) Dialogo_Opciones(*this, regeneracion, &Simulador());
  // Only the build kinds restart the model; any other level reloads.
  const int nivel = regeneracion.Nivel;
  Reinicio_Opciones_3D(nivel == 2 || nivel == 3 || nivel == 4 ? nivel : 0);
}

void TFrame_3D::Reinicio_Opciones_3D(int modo) {
  if (!iniciado_) return;
  if (modo == 0) {
    dc_.Activa_Contexto();
    Carga_Texturas();
    Aplica_Luces();
  } else {
    Libera_Recursos_GL();
    Inicia_3D(modo, false);
    ++reinicios_contexto_;
  }
  Actualiza_Botones();
  dc_.Activa_Contexto();
  Carga_Objetos_3D();
  Regenera_Tracks_3D();
  Texto_Grabacion();
  Repintate(true);
}

void TFrame_3D::Libera_Recursos_GL() {
  Acaba_Thread_Modelo();
  try {
    Libera_Sprites();
    Libera_Objetos();
    Libera_Lista();
    if (dc_.Hay_Contexto()) dc_.Activa_Contexto();
    lista_globo_.reset();
    dc_.Libera_Contexto();
  } catch (...) {
  }
}

void TFrame_3D::Anota_Contexto() {
  contexto_qt_ = PaintBox3D->context();
  ventana_contexto_ = PaintBox3D->window();
  contexto_perdido_ = false;
}

void TFrame_3D::Contexto_Destruido() {
  // Qt still has the old context: the textures, lists and glyphs go with it.
  if (!iniciado_ || cerrando_ || !dc_.Hay_Contexto()) return;
  Libera_Recursos_GL();
  contexto_perdido_ = true;
  // Nothing is drawn until the view has started on the new context.
  iniciado_ = false;
  nucleo_.Iniciado = false;
  plat::Post_Message(handle_, WM_VENTANA_CAMBIADA, 0, 0);
}

void TFrame_3D::Ventana_Cambiada() {
  if (cerrando_ || !Frame_Inicializado()) return;
  if (!contexto_perdido_) {
    // Placed or recoloured in the same window on the same context.
    if (!iniciado_ || !dc_.Hay_Contexto()) return;
    if (PaintBox3D->context() == contexto_qt_ && PaintBox3D->window() == ventana_contexto_) return;
    Libera_Recursos_GL();
  } else if (!PaintBox3D->isValid()) {
    // Hidden: the new context comes when the widget shows (Al_Iniciar).
    return;
  }
  Inicia_3D(2, false);
  if (!iniciado_) return;
  ++reinicios_contexto_;
  Actualiza_Botones();
  Repintate();
}
