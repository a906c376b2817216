// The media frame on the main window: the map's media hook shows attached
// pictures and videos in it, docked at the right; the animation's pause and
// play reach its video; the menus ask whether it records.
#include <QPointer>

#include <string>

#include "Config_gps.h"
#include "Movingmap.h"
#include "Nom_fitx.h"
#include "Plat_shell.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_media.h"
#include "Visor_senderix.h"

namespace {

// The media frame as the frame manager sees it: floats as a plain window
// (its 0x5565), takes the wheel for its zoom.
class TFrameMediaPpal : public TFrame_Media, public TFrameLateral {
 public:
  explicit TFrameMediaPpal(QWidget* padre) : TFrame_Media(padre) {}
  bool Flota_Como_Ventana() override { return Acepta_Mensaje() == 1; }
  bool Rueda_Raton(int delta, const QPoint&) override {
    if (Modo() != 0) return false;
    if (delta > 0)
      FrameMouseWheelUp();
    else
      FrameMouseWheelDown();
    return true;
  }
};

bool Es_Foto(const char* fichero) {
  const TStringNomFitx f(fichero);
  for (const char* e : {"jpg", "jpeg", "bmp", "gif", "png", "tif"})
    if (f.Es_Extension(e)) return true;
  return false;
}

}  // namespace

TFrame_Media* TAForm_DorodEDE::Frame_Media() const { return dynamic_cast<TFrame_Media*>(frame_media_.data()); }

void TAForm_DorodEDE::Cierra_Frame_Media() {
  if (QWidget* f = frame_media_.data()) Cierra_Frame_Directo(f);
  frame_media_ = nullptr;
}

void TAForm_DorodEDE::Muestra_Media(const char* fichero, double segundos) {
  if (!fichero || !*fichero) return;
  if (config && config->reproductor_defecto.Valor() && Es_Foto(fichero)) {
    plat::Shell_Open(TStringNomFitx(fichero).Ruta_Disco());
    Actu_Checks_Global();
    return;
  }
  TFrame_Media* f = Frame_Media();
  if (!f) {
    auto* nuevo = new TFrameMediaPpal(this);
    frame_media_ = nuevo;
    Coloca_Frame(nuevo, "Media", 2, false);
    f = nuevo;
  }
  // The video follows the running animation at its speed.
  const float velocidad = float(visor_ ? visor_->Animador.Factor_Velocidad() : 0.0);
  f->Muestra(0, visor_ ? &visor_->Flota : nullptr, segundos >= 0 ? &segundos : nullptr, fichero, velocidad);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Instala_Media() {
  TFrame_Media::Pon_Ventana_Principal(Handle());
  if (frame_2d_)
    frame_2d_->OnMuestraAsociado = [this](const char* fichero, int, double segundos) {
      Muestra_Media(fichero, segundos);
    };
  Cierres_Frame["TFrame_Media"] = [this](QWidget*) { Cierra_Frame_Media(); };
  if (menus_) {
    menus_->Grabando_Video = [this] {
      const TFrame_Media* f = Frame_Media();
      return f && f->Grabando();
    };
    auto anterior = menus_->Frame_Abierto;
    menus_->Frame_Abierto = [this, anterior](TMenusPrincipal::TFrame q) {
      if (q == TMenusPrincipal::Frame_Media) return Frame_Media() != nullptr;
      return anterior && anterior(q);
    };
  }
}
