// The main window's track tables: the point table, the roadbook and the
// segment table of the selected track docked at the bottom, with the marks
// of their selection drawn over the map after every repaint.
#include <vector>

#include "Idioma_gps.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_lista_puntos.h"
#include "Unit_frame_lista_tramos.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// The tables as the frame manager sees them.
class TFrameListaPuntosPpal : public TFrame_Lista_Puntos, public TFrameLateral {
 public:
  explicit TFrameListaPuntosPpal(QWidget* propietario) : TFrame_Lista_Puntos(propietario) {}
  // The qualified name reads the table's own value; the bare name would mean this override,
  // because it hides the base's member of the same name.
  int Ancho_Preferido() override { return TFrame_Lista_Puntos::Ancho_Preferido; }
  int Alto_Preferido() override { return TFrame_Lista_Puntos::Alto_Preferido; }
};

class TFrameListaTramosPpal : public TFrame_Lista_Tramos, public TFrameLateral {
 public:
  explicit TFrameListaTramosPpal(QWidget* propietario) : TFrame_Lista_Tramos(propietario) {}
  int Ancho_Preferido() override { return TFrame_Lista_Tramos::Ancho_Preferido; }
  int Alto_Preferido() override { return TFrame_Lista_Tramos::Alto_Preferido; }
};

// The selected track, or the only one loaded.
TVolGPS* Track_Elegido(TVisor_Senderix& visor) {
  // The selection wins. With nothing selected, a track is taken only when exactly one is loaded;
  // with two or more the choice would be ambiguous, so null is returned and the callers do
  // nothing.
  if (TVolGPS* t = visor.Busca_Track(visor.Activo())) return t;
  if (visor.Vuelos.Num_Tracks() == 1) {
    const int i = visor.Vuelos.Primer_Indice();
    if (visor.Vuelos.Existe_Track(i)) return &visor.Vuelos.Track(i);
  }
  return nullptr;
}

// Turns a menu text into a caption: each '&' is dropped, so "&Points" gives "Points", and a null
// text gives an empty caption.
QString Caption_Tabla(const char* texto) {
  QString s = QString::fromUtf8(texto ? texto : "");
  s.remove('&');
  return s;
}

}  // namespace

void TAForm_DorodEDE::Pinta_Marcas_Tablas_Track() {
  if (!visor_->Dc) return;
  // The downcast relies on this member holding only what Lista_Puntos_Track stores in it. It is
  // null until the table is first asked for.
  if (auto* tabla = static_cast<TFrameListaPuntosPpal*>(frame_lista_puntos_.data()); tabla && tabla->Track_Valido()) {
    TVolGPS* t = tabla->Track();
    std::vector<int> marcados;
    // Bit 0x20 of a point's Estado selects it for marking. Existe_Punto is tested first so that
    // Punto is not called for a missing index.
    for (int i = 0; i < t->Num_Puntos(); ++i)
      if (t->Existe_Punto(i) && (t->Punto(i).Estado & 0x20)) marcados.push_back(i);
    if (!marcados.empty()) t->Marca_Puntos_Pantalla(int(marcados.size()), marcados.data(), *visor_->Dc);
  }
  if (auto* tramos = static_cast<TFrameListaTramosPpal*>(frame_lista_tramos_.data()))
    tramos->Pinta_Seleccion(*visor_->Dc);
}

// One frame serves both the point table and the roadbook: a later call refills the existing frame,
// so switching between them opens no second one.
void TAForm_DorodEDE::Lista_Puntos_Track(bool roadbook) {
  TVolGPS* track = Track_Elegido(*visor_);
  if (!track) return;
  auto* f = static_cast<TFrameListaPuntosPpal*>(frame_lista_puntos_.data());
  if (!f) {
    f = new TFrameListaPuntosPpal(this);
    f->setObjectName("Frame_Lista_Puntos");
    frame_lista_puntos_ = f;
  }
  // Punto_Activo is an index into the selected track. When the track was picked only for being the
  // single one loaded, that index does not apply to it and -1 is passed.
  const int punto = visor_->Busca_Track(visor_->Activo()) == track ? visor_->Punto_Activo : -1;
  f->Muestra(track, visor_.get(), true, punto, roadbook);
  Coloca_Frame(f, Caption_Tabla(roadbook ? "Roadbook" : Idioma_Vuelos.Texto(4)).toStdString(), 0, false);
  gestor_->Activa_Frame(f);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Lista_Tramos_Track() {
  TVolGPS* track = Track_Elegido(*visor_);
  if (!track) return;
  auto* f = static_cast<TFrameListaTramosPpal*>(frame_lista_tramos_.data());
  if (!f) {
    f = new TFrameListaTramosPpal(this);
    f->setObjectName("Frame_Lista_Tramos");
    frame_lista_tramos_ = f;
  }
  const int punto = visor_->Busca_Track(visor_->Activo()) == track ? visor_->Punto_Activo : -1;
  f->Muestra(track, punto, visor_.get(), true);
  Coloca_Frame(f, Caption_Tabla(Idioma_Vuelos.Texto(186)).toStdString(), 0, false);
  gestor_->Activa_Frame(f);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Instala_Comandas_Tablas_Track() {
  using P = const TPeticionComanda&;
  // Returns its argument unchanged, so a handler can hook the map and pass the flag on in one
  // expression; command 787 ignores the result.
  auto tabla = [this](bool roadbook) {
    // The map draws the tables' marks once it has a frame (made after the commands).
    if (frame_2d_ && !frame_2d_->property("marcas_tablas_track").toBool()) {
      // The property makes the hook go in once per map frame. Without it each table command would
      // wrap the callback again and the marks would be drawn several times per repaint.
      frame_2d_->setProperty("marcas_tablas_track", true);
      // The earlier callback is copied into the lambda before being replaced, and it runs first,
      // so the marks land on top of what it draws.
      frame_2d_->OnDespuesPintar = [this, previo = frame_2d_->OnDespuesPintar] {
        if (previo) previo();
        Pinta_Marcas_Tablas_Track();
      };
    }
    return roadbook;
  };
  ejecutor_.Pon_Manejador(784, [this, tabla](P) -> TElementoGPS* {
    Lista_Puntos_Track(tabla(false));
    return nullptr;
  });
  ejecutor_.Pon_Manejador(2217, [this, tabla](P) -> TElementoGPS* {
    Lista_Puntos_Track(tabla(true));
    return nullptr;
  });
  ejecutor_.Pon_Manejador(787, [this, tabla](P) -> TElementoGPS* {
    tabla(false);
    Lista_Tramos_Track();
    return nullptr;
  });
}
