// The main window's track graphs: the graph frame docked at the bottom for
// the loaded tracks (or one of them), closed by the same call without a
// track; and the script event's picture of a track's graph.
#include <QTimer>

#include <functional>
#include <memory>

#include "Cjtos_elementos.h"
#include "Idioma_gps.h"
#include "Tabla_proximidad_wpts_tracks.h"
#include "Unit_form_propiedades_subtrack.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// The graph frame as the frame manager sees it: its preferred size; and the
// receiver of its commands (play here).
class TFrameGraficasPpal : public TFrame_Graficas_2005, public TFrameLateral, public TReceptorComandasGraficas {
 public:
  explicit TFrameGraficasPpal(QWidget* propietario) : TFrame_Graficas_2005(propietario) {}
  int Ancho_Preferido() override { return TFrame_Graficas_2005::Mensaje(MSG_ANCHO_PREFERIDO); }
  int Alto_Preferido() override { return TFrame_Graficas_2005::Mensaje(MSG_ALTO_PREFERIDO); }
  // The main window hands the wheel to the frame under the mouse (its delta
  // turned round): over the chart it zooms the graph, elsewhere the map keeps it.
  bool Rueda_Raton(int delta, const QPoint& pantalla) override {
    if (!Chart2->rect().contains(Chart2->mapFromGlobal(pantalla))) return false;
    return FrameMouseWheel(-delta);
  }
  void Comanda_Grafica(int id, const void* datos, int) override {
    if (id == 5599 && datos && Play_Aqui_Ventana) Play_Aqui_Ventana(*static_cast<const TTempsUTC*>(datos));
    if (id == 5598 && Refresco_Ventana) Refresco_Ventana();
  }
  std::function<void(const TTempsUTC&)> Play_Aqui_Ventana;
  // The tracks changed under the graph (a deleted subtrack): map and graph again.
  std::function<void()> Refresco_Ventana;
};

// The index of a track in the viewer's list, -1 when it is not there.
int Indice_Track(TVisor_Senderix& visor, TVolGPS* track) {
  if (!track) return -1;
  const auto& lista = visor.Vuelos.Vuelos;
  for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Elems(); ++i)
    if (visor.Vuelos.Existe_Track(i) && &visor.Vuelos.Track(i) == track) return i;
  return -1;
}

}  // namespace

void Instala_Ganchos_Tramo_Graficas() {
  // The graphs' subtrack analysis is the subtrack properties window, made on
  // first use and refreshed when a graph selects a stretch.
  Ganchos_Graficas().Analisis_Tramo = [](QWidget* propietario, TVisor_Senderix* visor) {
    if (!TForm_Propiedades_Subtrack::Instancia)
      TForm_Propiedades_Subtrack::Instancia = new TForm_Propiedades_Subtrack(propietario);
    TForm_Propiedades_Subtrack::Instancia->Muestra_Seleccion(visor);
  };
  Ganchos_Graficas().Refresca_Tramo = [] {
    if (TForm_Propiedades_Subtrack::Instancia) TForm_Propiedades_Subtrack::Instancia->Recalcula();
  };
}

TFrame_Graficas_2005* TAForm_DorodEDE::Frame_Graficas() const { return frame_graficas_.data(); }

void TAForm_DorodEDE::Cierra_Graficas() {
  TFrame_Graficas_2005* f = frame_graficas_.data();
  if (!f) return;
  frame_graficas_ = nullptr;
  Retira_Frame(f);
  delete f;
}

void TAForm_DorodEDE::Conmuta_Graficas(TVolGPS* track) {
  if (!track && frame_graficas_) {
    Cierra_Graficas();
    Actu_Checks_Global();
    return;
  }
  if (visor_->Vuelos.Num_Tracks() > 0) {
    if (!visor_->Tabla_Proximidad) {
      visor_->Tabla_Proximidad = std::make_unique<TTablaProximidades>();
      visor_->Tabla_Proximidad->Visor = &visor_->Documento;
      visor_->Tabla_Proximidad->Recalcula();
    }
    Instala_Ganchos_Tramo_Graficas();
    TFrameGraficasPpal* f = static_cast<TFrameGraficasPpal*>(frame_graficas_.data());
    if (!f) {
      f = new TFrameGraficasPpal(this);
      frame_graficas_ = f;
      // Playback from the graph's cursor: the animation goes to that time.
      f->Play_Aqui_Ventana = [this, f](const TTempsUTC& t) {
        const int i = Indice_Track(*visor_, f->Vol_Actiu);
        if (i >= 0 && visor_->Pon_Tiempo_Animacion(t, i)) TimerPlay->start();
      };
      f->Refresco_Ventana = [this, f] {
        visor_->Repinta(nullptr);
        f->Repintate();
      };
      // The animation timer moves the play cursor; a playback without a
      // time for the graphed track hides it.
      connect(TimerPlay, &QTimer::timeout, f, [this, f] {
        TTemps hora;
        if (visor_->Hora_Animacion_Track(Indice_Track(*visor_, f->Vol_Actiu), hora))
          f->Pon_Hora_Play(TTempsUTC::TTempsUTC_Copia(hora));
        else if (f->Play_Activo)
          f->Quita_Play();
      });
    }
    f->Activate(track, visor_.get(), f, 1, nullptr, nullptr);
    Coloca_Frame(frame_graficas_, Idioma_Vuelos.Texto(41), 0, false);
  }
  Actu_Checks_Global();
}

bool TAForm_DorodEDE::Crea_Grafica_Script(TElementoGPS* elemento, int ancho, int alto, const char* fichero) {
  auto* track = dynamic_cast<TVolGPS*>(elemento);
  if (!track) return false;
  // The open frame is drawn as the user set it up (fields, X mode, zoom)
  // when it graphs that track; any other track gets a frame of its own.
  TFrame_Graficas_2005* f = frame_graficas_.data();
  if (f && f->Muestra_Track(track)) {
    const bool ok = f->Guarda_Imagen(ancho, alto, fichero);
    f->Chart2->update();
    return ok;
  }
  return Crea_Imagen_Grafica(visor_.get(), track, ancho, alto, fichero);
}
