// The main window's side of the 3D view: the 3D view command (112) opens the
// 3D frame on the viewer's visible zone or closes it, and the frame is closed
// through its own close before it is deleted.
#include <QAction>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "Balizas.h"
#include "Config_gps.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_baliza.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_3d.h"
#include "Visor_senderix.h"
#include "Unit_frame_2d.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Rect_coord.h"
#include "Relieve.h"

namespace {

// The 3D frame as the frame manager sees it: its answers to 0x5561, 0x5562
// and 0x5565, and 0x5564 (placed in another window: the view starts on the
// widget's new context).
class TFrame3DPpal : public TFrame_3D, public TFrameLateral {
 public:
  explicit TFrame3DPpal(QWidget* owner) : TFrame_3D(owner) {}
  // 0x5561 asks the width, which the frame answers as its Alto_Preferido.
  int Ancho_Preferido() override { return TFrame_3D::Alto_Preferido(); }
  int Alto_Preferido() override { return TFrame_3D::Ancho_Preferido(); }
  bool Flota_Como_Ventana() override { return Acepta_Mensaje() == 1; }
  void Reorganiza() override { Ventana_Cambiada(); }
};

}  // namespace

double Distancia_Vista_3D(double escala, bool espacio) {
  double d = 3000.0;
  if (espacio && escala > 0.00001) d = std::max(d, 1000.0 / escala);
  return d;
}

void TAForm_DorodEDE::Instala_Comandas_3D() {
  ejecutor_.Pon_Manejador(112, [this](const TPeticionComanda&) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Conmuta_Vista_3D();
    return nullptr;
  });
}

void TAForm_DorodEDE::Conmuta_Vista_3D() {
  if (frame_3d_) {
    Cierra_Vista_3D();
    Actu_Checks_Global();
    return;
  }
  visor_->Contexto.Rotacion_Usuario = 0;
  visor_->Contexto.Calcula_Transformacion();
  TRectCoord area;
  bool hay_mapas = false;
  if (!visor_->Area_Vista_3D(area, hay_mapas)) {
    Actu_Checks_Global();
    return;
  }
  // A landscape whose lines changed since its triangles were made would show
  // its old ground: the user may regenerate it first.
  if (TRelieve* r = Relieve_Unico(); r && r->TIN_Desactualizado()) {
    const int respuesta = plat::Message_Box(Idioma_Relieves.Texto(62), Idioma_DorodEDE.Texto(1),
                                            plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (respuesta == plat::IDCANCEL) return;
    if (respuesta == plat::IDYES) {
      Regenerar1Click();
      return;
    }
  }
  // Maps over the area but no relief under them: the view would be flat, so
  // the user may fetch the area's elevation first (the download opens it).
  if (config && config->Autoload_3D_Map.Valor() && hay_mapas && !visor_->Charts.Hay_Relieve_3D(area)) {
    const int respuesta = plat::Message_Box(Idioma_Relieves.Texto(107), Idioma_DorodEDE.Texto(1),
                                            plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (respuesta == plat::IDCANCEL) return;
    if (respuesta == plat::IDYES) Descarga_Mapas_Internet(4, true);
  }
  // The 3D view plays the tracks on its own clock: the map's playback stops.
  TimerPlay->stop();
  TFrame_3D* frame = new TFrame3DPpal(this);
  frame_3d_ = frame;
  DString caption;
  for (const char* p = Idioma_Relieves.Texto(4); *p; ++p)
    if (*p != '&') caption.Anade_Caracter(*p);
  Coloca_Frame(frame, caption.Texto(), 1, true);
  const double distancia =
      Distancia_Vista_3D(visor_->Contexto.Escala(), config && config->Space_3D_Enabled.Valor());
  frame->OnCaptionCambiado = [this](TFrame_3D* f, const char* texto) {
    if (f->window() != this) f->window()->setWindowTitle(QString::fromUtf8(texto));
  };
  Enlaza_Frame_2D_Con_3D();
  // The graph picture in the 3D view's corner comes from the graph frame
  // while it is open; without it there is no picture and no cursor (-1).
  frame->OnPideImagen = [this](TFrame_3D*, TDibIG& imagen, int ancho, int alto) {
    Imagen_Grafica_3D(imagen, ancho, alto);
  };
  frame->OnValorGrafica = [this](TFrame_3D*) { return Valor_Cursor_Grafica(); };
  frame->Inicializa(visor_.get(), area, nullptr, false, distancia);
  frame->Inicia_3D(4, true);
  frame->OnComanda = [this](TFrame_3D*, int id, int, bool) { Ejecutar_Comanda(id, nullptr, false, TOrigenComanda::Frame); };
  // The viewpoint on a waypoint picked from the active list (a file may be opened first).
  connect(frame->MenuPuntoVistaSeleccionarBaliza, &QAction::triggered, frame, [this, frame] {
    TBalizas& lista = visor_->Balizas_Activas();
    int i = -1;
    if (Form_Seleccion_Baliza().Selecciona(i, &lista, true) && lista.Existe_Baliza(i))
      frame->Nucleo().Sigue_Objeto(lista.Elem(i).Coord, nullptr, true);
  });
  // The viewer's animator advances by the step (-1: to the real time).
  frame->OnPasoPlay = [this](int ms) { visor_->Paso_Animacion(ms); };
  frame->Ventana_Principal = handle_;
  // Full screen puts the frame's window on the whole screen; a relative
  // change grows its window (the video size being fitted).
  frame->OnRedimensiona = [this](TFrame_3D* f, int a, int b, bool relativo) {
    QWidget* w = f->window();
    if (!relativo)
      w->showFullScreen();
    else if (a == 0 && b == 0)
      w->showNormal();
    else
      Redimensiona_Frame_3D(f, a, true, b);
  };
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Imagen_Grafica_3D(TDibIG& imagen, int ancho, int alto) {
  if (TFrame_Graficas_2005* g = Frame_Graficas()) g->Exporta_Imagen(ancho, alto, imagen);
}

double TAForm_DorodEDE::Valor_Cursor_Grafica() const {
  const TFrame_Graficas_2005* g = Frame_Graficas();
  return g ? g->X_Cursor_Imagen() : -1.0;
}

// The map frame lets the 3D view draw its ground outline over the map once
// the map is painted. Hooked once, after whatever the frame already calls.
void TAForm_DorodEDE::Enlaza_Frame_2D_Con_3D() {
  if (!frame_2d_ || frame_2d_->property("enlazado_3d").toBool()) return;
  frame_2d_->setProperty("enlazado_3d", true);
  frame_2d_->OnDespuesPintar = [this, previo = frame_2d_->OnDespuesPintar] {
    if (previo) previo();
    if (frame_3d_) frame_3d_->Pinta_En_2D(visor_->Contexto);
  };
}

bool TAForm_DorodEDE::Cierra_Vista_3D() {
  if (!frame_3d_) return true;
  if (!frame_3d_->Cierra_3D()) return false;
  TFrame_3D* frame = frame_3d_;
  frame_3d_ = nullptr;
  Retira_Frame(frame);
  delete frame;
  plat::Post_Message(handle_, WM_CIERRA_3D);
  return true;
}

TFrame_3D* TAForm_DorodEDE::Frame_3D() const { return frame_3d_; }
