// The media frame on the main window: the map's media hook shows attached
// pictures and videos in it, docked at the right; the animation's pause and
// play reach its video; the menus ask whether it records. The window's own
// video object records (262), the media frame opens in its capture mode
// (261), and the video synchronisation wizard links a video to the track
// (2357). The map's overlay text goes to whichever video is active.
#include <QPointer>

#include <string>

#include "Config_gps.h"
#include "Ejecutor_comandas.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Movingmap.h"
#include "Nom_fitx.h"
#include "Plat_shell.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_form_wizard_video.h"
#include "Unit_frame_media.h"
#include "Unit_frame_video.h"
#include "Video_vetra.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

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

// The synchronisation wizard is one for the whole program.
QPointer<TForm_Wizard_Video> g_asistente_video;

int Num_Tracks(TDatos_DorodEDEwin& visor) {
  int n = 0;
  for (TVolGPS* t : visor.Vuelos.Vuelos)
    if (t) ++n;
  return n;
}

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

TVideoVetra* TAForm_DorodEDE::Video_Activo() const {
  if (video_) return video_.get();
  const TFrame_Media* f = Frame_Media();
  return f ? f->Video() : nullptr;
}

void TAForm_DorodEDE::Conmuta_Frame_Media() {
  if (Frame_Media()) {
    Cierra_Frame_Media();
  } else {
    auto* nuevo = new TFrameMediaPpal(this);
    frame_media_ = nuevo;
    Coloca_Frame(nuevo, "Media", 2, false);
    nuevo->Muestra(1, visor_ ? &visor_->Flota : nullptr, nullptr, nullptr, 1.0f);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Conmuta_Video() {
  if (!video_) {
    // The object records without showing: its surface stays hidden.
    auto* superficie = new TFrame_Video(this);
    superficie->setObjectName("Superficie_Video_Principal");
    auto* v = new TVideoVetra(this, superficie, visor_ ? &visor_->Flota : nullptr);
    video_ = std::shared_ptr<TVideoVetra>(v, [superficie = QPointer<TFrame_Video>(superficie)](TVideoVetra* x) {
      delete x;
      delete superficie.data();
    });
  }
  if (video_->Grabando()) {
    video_->Para_Grabacion();
  } else if (!video_->Inicia_Grabacion(false)) {
    std::string error = video_->Grabber() ? video_->Grabber()->Error : std::string();
    if (error.empty()) error = Idioma_Video.Texto(14);
    video_.reset();
    plat::Message_Box(error, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Sincroniza_Video() {
  if (!visor_) return;
  if (Num_Tracks(*visor_) == 0) {
    if (plat::Message_Box(Idioma_Fotos.Texto(29), Idioma_DorodEDE.Texto(1), plat::MB_OKCANCEL | plat::MB_ICONQUESTION) !=
        plat::IDOK)
      return;
    Ejecutar_Comanda(701);
  }
  if (Num_Tracks(*visor_) != 1) return;
  if (!g_asistente_video) g_asistente_video = new TForm_Wizard_Video(this);
  if (g_asistente_video->isVisible()) return;
  TDocumentoVideo d;
  TDatos_DorodEDEwin* visor = visor_.get();
  TFrame_2D* mapa = frame_2d_;
  d.Punto_En_Pantalla = [visor, mapa](const QPoint& global, uint64_t& track, int& punto) {
    if (!mapa || !mapa->PaintBoxGPS) return false;
    const QPoint p = mapa->PaintBoxGPS->mapFromGlobal(global);
    int indice = -1;
    auto* t = dynamic_cast<TVolGPS*>(visor->Busca_Objeto_Pantalla(TPointIG(p.x(), p.y()), indice));
    if (!t || !t->Existe_Punto(indice)) return false;
    track = t->Id_Elemento();
    punto = indice;
    return true;
  };
  d.Track = [visor](uint64_t id) -> TVolGPS* {
    for (TVolGPS* t : visor->Vuelos.Vuelos)
      if (t && t->Id_Elemento() == id) return t;
    return nullptr;
  };
  d.Dc = [visor] { return visor->Dc; };
  d.Redibuja = [visor] { visor->Repinta(nullptr); };
  d.Refresca = [visor] { visor->Datos_Cambiados(nullptr); };
  g_asistente_video->Muestra(d);
}

void TAForm_DorodEDE::Instala_Media() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(261, [this](P) -> TElementoGPS* {
    Conmuta_Frame_Media();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(262, [this](P) -> TElementoGPS* {
    Conmuta_Video();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(2357, [this](P) -> TElementoGPS* {
    Sincroniza_Video();
    return nullptr;
  });
  Refresca_Asistente_Video = [] {
    if (g_asistente_video && g_asistente_video->isVisible()) g_asistente_video->Muestra_Punto();
  };
  TFrame_Media::Pon_Ventana_Principal(Handle());
  if (frame_2d_) {
    frame_2d_->OnMuestraAsociado = [this](const char* fichero, int, double segundos) {
      Muestra_Media(fichero, segundos);
    };
    // The wizard's chosen point over every repaint of the map.
    frame_2d_->OnDespuesPintar = [previo = frame_2d_->OnDespuesPintar] {
      if (previo) previo();
      if (g_asistente_video) g_asistente_video->Pinta_Punto();
    };
  }
  Cierres_Frame["TFrame_Media"] = [this](QWidget*) { Cierra_Frame_Media(); };
  if (menus_) {
    menus_->Grabando_Video = [this] {
      const TFrame_Media* f = Frame_Media();
      return (video_ && video_->Grabando()) || (f && f->Grabando());
    };
    auto anterior = menus_->Frame_Abierto;
    menus_->Frame_Abierto = [this, anterior](TMenusPrincipal::TFrame q) {
      if (q == TMenusPrincipal::Frame_Media) return Frame_Media() != nullptr;
      return anterior && anterior(q);
    };
  }
}
