// The main window's map calibration: commands 307 (the current map) and 359
// (the selected map), the calibration of a new picture, the wizard in the
// bottom panel, and the viewer's side of the wizard (the map frame hands it
// its clicks; the cursor is a cross-hair on point pages). Also the
// maps-available dialog of the multi-selection menu.
#include <QAction>
#include <QPointer>

#include <memory>
#include <string>

#include "Balizas.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_audio.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_baliza.h"
#include "Unit_frame_2d.h"
#include "Unit_form_lista_mapas_disp.h"
#include "Unit_frame_calibrar_inferior.h"
#include "Indice_mapas.h"
#include "Visor_calibracion.h"

namespace {

// The program's viewer as the wizard sees it.
class TVisorCalibracionPpal : public TVisorCalibracion {
 public:
  TVisorCalibracionPpal(TDatos_DorodEDEwin& visor, QWidget* ventana) : visor_(visor), ventana_(ventana) {}
  IDC_Senderix& Vista() override { return *visor_.Dc; }
  // The calibrated map is the current one: the view takes its projection
  // and its north angle now, before the wizard places the picture.
  void Refresca_Datos_Mapas() override {
    visor_.Ajusta_Referencia_Mapa();
    visor_.Dc->Redibujado_Total = true;
  }
  void Redibuja() override {
    visor_.Dc->Redibujado_Total = true;
    visor_.Repinta(nullptr);
  }
  void Refresca() override {
    Redibuja();
    visor_.Actualiza_Estado_Comandas();
  }
  void Pon_Modo_Calibracion(int modo) override {
    visor_.Modo_Edicion = modo;
    Redibuja();
  }
  void Edita_Borde(TCjtoPolilineasCoords* cjto) override { visor_.Edita_Zona(cjto, nullptr); }
  void Termina_Edicion_Borde() override { visor_.Edita_Zona(nullptr, nullptr); }
  bool Editando_Borde() override { return visor_.Cjto_Editado != nullptr && visor_.Modo_Edicion == 18; }
  void Centra_En(double x, double y) override {
    TPuntoCoord c;
    if (!visor_.Dc->Vector2D_a_Coord(vector2D(x, y), c)) return;
    visor_.Dc->Zoom_Escala_Centro(c, visor_.Dc->Escala());
    Redibuja();
  }
  bool Elige_Baliza(TPuntoCoord& c) override {
    TBalizas& lista = visor_.Balizas_Activas();
    if (lista.Num_Balizas() == 0) return false;
    int i = -1;
    if (!Form_Seleccion_Baliza().Selecciona(i, &lista, false) || !lista.Existe_Baliza(i)) return false;
    c = lista.Baliza(i).Coord;
    return true;
  }
  bool Guarda_Mapa_Como(TMapa& mapa) override { return TElementoIO::Global().Guarda_Como(mapa, 26); }
  void Anyade_Indice_Mapas(const char* fichero) override { visor_.Anyade_a_Indice_Mapas(fichero); }
  void Pitido() override { plat::Audio().Default_Beep(); }

 private:
  TDatos_DorodEDEwin& visor_;
  QWidget* ventana_;
};

}  // namespace

// What the window keeps while a wizard runs.
struct TAForm_DorodEDE::TCalibracionPpal {
  QPointer<TFrame_Calibrar_Inferior> frame;
  std::unique_ptr<TVisorCalibracion> visor;
};

TFrame_Calibrar_Inferior* TAForm_DorodEDE::Frame_Calibracion() const {
  return calibracion_ ? calibracion_->frame.data() : nullptr;
}

void TAForm_DorodEDE::Instala_Calibracion() {
  calibracion_ = std::make_shared<TCalibracionPpal>();
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(307, [this](P) -> TElementoGPS* {
    Calibra_Mapa_Activo();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(359, [this](P) -> TElementoGPS* {
    Calibra_Mapa_Seleccionado();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(316, [this](P) -> TElementoGPS* {
    Importa_Mapas();
    return nullptr;
  });
  // An image opened as a map starts a session of its own: everything open
  // is closed first (a refusal to close ends the command).
  ejecutor_.Pon_Manejador(306, [this](P p) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    if (!visor_->Cierra_Todo(false)) return nullptr;
    visor_->Contexto.Redibujado_Total = true;
    visor_->Repinta(&Repintado_Normal);
    std::string fichero = p.Parametro();
    if (fichero.empty()) {
      TStringNomFitx nombre;
      if (!Dialogo_Fichero(27, nombre, 0, Idioma_Mapas.Texto(23))) return nullptr;
      fichero = nombre.Texto();
    }
    Abre_Imagen_Como_Mapa(fichero.c_str());
    return nullptr;
  });
  Frame_Calibracion_Abierto = [this] { return Frame_Calibracion() != nullptr; };
  // A start that failed early has no map frame.
  if (!frame_2d_) return;
  if (QAction* a = frame_2d_->PupupSelectBuscarMapaRectLista) {
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    connect(a, &QAction::triggered, this, [this] {
      TRectIG banda = visor_->Dc->Rect_Seleccion;
      banda.Normaliza();
      Mapas_Disponibles(banda);
    });
  }
  frame_2d_->OnSoltadoMapa = [this](const TPointIG& pulsado, const TPointIG& soltado, bool arrastre) {
    TFrame_Calibrar_Inferior* w = Frame_Calibracion();
    // A click that edits the border belongs to the border.
    if (w && !visor_->Cjto_Editado) w->Clic_Mapa(pulsado, soltado, arrastre);
  };
}

bool TAForm_DorodEDE::Abre_Calibracion(bool abre, bool sin_preguntar) {
  if (TFrame_Calibrar_Inferior* w = Frame_Calibracion()) {
    if (!sin_preguntar &&
        plat::Message_Box(Idioma_Mapas.Texto(41), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
            plat::IDYES)
      return false;
    TMapa* mapa = w->Mapa();
    w->Termina();
    Retira_Frame(w);
    calibracion_->frame = nullptr;
    delete w;
    calibracion_->visor.reset();
    // A picture never saved, or still plain, is no map of the document.
    if (mapa && visor_->Charts.Mapas.Busca(mapa) >= 0 && (mapa->Imagen_Plana || mapa->Fichero.Es_Vacio())) {
      visor_->Charts.Quita_Mapa(mapa);
      visor_->Dc->Coordenadas_Planas = false;
    }
    visor_->Modo_Edicion = 0;
    visor_->Borra_Intervalo();
    visor_->Dc->Redibujado_Total = true;
    visor_->Repinta(nullptr);
    if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  }
  if (abre) {
    calibracion_->visor = std::make_unique<TVisorCalibracionPpal>(*visor_, this);
    auto* w = new TFrame_Calibrar_Inferior;
    w->setObjectName("Frame_Calibrar_Inferior");
    w->OnCambioPagina = [this] {
      TFrame_Calibrar_Inferior* f = Frame_Calibracion();
      if (f && frame_2d_) {
        if (f->En_Pagina_Punto())
          frame_2d_->Pon_Cursor(crCross);
        else
          frame_2d_->Actualiza_Cursor(false);
      }
    };
    w->OnCerrar = [this] { plat::Post_Message(handle_, WM_CIERRA_CALIBRACION, 0, 0); };
    w->OnCancelar = [this] { QMetaObject::invokeMethod(this, [this] { Abre_Calibracion(false, false); }, Qt::QueuedConnection); };
    calibracion_->frame = w;
    Coloca_Frame(w, Idioma_Mapas.Texto(48), 0, false);
  }
  Actu_Checks_Global();
  visor_->Compone_Titulo();
  return true;
}

void TAForm_DorodEDE::Inicia_Calibracion(TMapa* mapa) {
  if (!Abre_Calibracion(true, false)) return;
  TFrame_Calibrar_Inferior* w = Frame_Calibracion();
  if (!w) return;
  if (!mapa->Proyeccion_Mapa.Esta_Vacia()) visor_->Dc->Set_Proyeccion(mapa->Proyeccion_Mapa);
  w->Inicia(mapa, calibracion_->visor.get());
  visor_->Modo_Edicion = 1;
  w->OnCambioPagina();
  visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::Calibra_Mapa_Activo() {
  Cancela_Accion_Mapa();
  const int n = visor_->Charts.Num_Mapas();
  if (n != 1) {
    visor_->Mensaje(Idioma_DorodEDE.Texto(n > 1 ? 95 : 66), Idioma_DorodEDE.Texto(1), plat::MB_OK);
    return;
  }
  TMapa* mapa = visor_->Charts.Mapa_Actual();
  if (!mapa || !mapa->Tiene_Imagen()) {
    plat::Message_Box(Idioma_DorodEDE.Texto(94), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  mapa->Offset_Calibracion = vector2D(0, 0);
  Inicia_Calibracion(mapa);
}

void TAForm_DorodEDE::Calibra_Mapa_Seleccionado() {
  Cancela_Accion_Mapa();
  TElementoGPS* e = visor_->Activo();
  TMapa* mapa = e && e->Tipo == TIPO_ELEM_MAPA ? static_cast<TMapa*>(e) : nullptr;
  if (!mapa && visor_->Charts.Num_Mapas() == 1) mapa = visor_->Charts.Mapa_Actual();
  if (!mapa || visor_->Charts.Mapas.Busca(mapa) < 0) return;
  // The map becomes the view's reference (the last of the set), keeping the zone.
  visor_->Charts.Pasa_A_Actual(mapa);
  visor_->Ajusta_Referencia_Mapa();
  if (visor_->Charts.Num_Mapas() > 1) {
    // Calibration works on one map: the others stay, the current one is calibrated.
  }
  if (!mapa->Tiene_Imagen()) {
    plat::Message_Box(Idioma_DorodEDE.Texto(94), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  mapa->Offset_Calibracion = vector2D(0, 0);
  Inicia_Calibracion(mapa);
}

bool TAForm_DorodEDE::Calibra_Imagen_Nueva(const char* fichero) {
  if (!fichero || !*fichero) return false;
  auto mapa = std::make_unique<TMapa>(&visor_->Charts);
  DString error;
  bool completo = false;
  const bool leida = mapa->Lee_Calibracion_Externa(fichero, error, completo);
  if (!leida) {
    // No calibration at all: the picture is calibrated by hand from nothing.
    mapa->Puntos.Vacia();
    mapa->Puntos.Nuevo();
    mapa->Puntos.Nuevo();
  }
  mapa->Fichero_Imagen.Asigna(fichero);
  if (!completo) {
    DString e;
    if (!leida || !mapa->Calcula_Puntos_Proyectados(e)) {
      // A picture calibrated by hand starts in the configured default
      // projection, or in the automatic one when that text does not read.
      DString sin_leer;
      const char* defecto = config ? config->Default_Projection.Valor() : "";
      if (!mapa->Proyeccion_Mapa.Lee_Texto(defecto, sin_leer) || mapa->Proyeccion_Mapa.Esta_Vacia())
        mapa->Proyeccion_Mapa.Asigna_Tipo(19);
      for (int i = 0; i < mapa->Puntos.Num(); ++i)
        if (mapa->Puntos.Hay(i)) mapa->Puntos.Punto(i).Activo = false;
    }
  }
  mapa->Pon_Flag(FLAG_ELEM_NUEVO, true);
  // Back to the plain mode of the viewer, no edited set.
  visor_->Fin_Herramienta();
  visor_->Modo_Edicion = 0;
  TMapa* m = mapa.get();
  bool falta = false;
  if (!visor_->Charts.Anyade_Mapa(mapa.release(), 1, error, falta, nullptr) || !m->Tiene_Imagen()) {
    if (visor_->Charts.Mapas.Busca(m) >= 0) visor_->Charts.Quita_Mapa(m);
    plat::Message_Box(error.Es_Vacia() ? fichero : error.Texto(), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  Inicia_Calibracion(m);
  return Frame_Calibracion() != nullptr;
}

bool TAForm_DorodEDE::Abre_Imagen_Como_Mapa(const char* fichero) {
  if (!Calibra_Imagen_Nueva(fichero)) return false;
  if (TMapa* m = visor_->Charts.Mapa_Actual()) visor_->Pon_Activo(m);
  return true;
}

void TAForm_DorodEDE::Mapas_Disponibles(const TRectIG& banda) {
  TPuntoCoord c1, c2;
  // Corners that are not places end the command without a word.
  if (!visor_->Dc->Pixel_a_Coord(TPointIG(banda.left, banda.top), c1) ||
      !visor_->Dc->Pixel_a_Coord(TPointIG(banda.right, banda.bottom), c2))
    return;
  std::string elegido;
  if (OnMapasDisponibles) {
    if (!OnMapasDisponibles(*visor_->Indice_Mapas, c1, c2, elegido)) return;
  } else {
    TForm_Lista_Mapas_Disp dialogo(this);
    TStringNomFitx fichero;
    if (!dialogo.Muestra(*visor_->Indice_Mapas, c1, c2, fichero)) return;
    elegido = fichero.Texto();
  }
  if (elegido.empty()) return;
  visor_->Abre_Mapa(elegido.c_str(), 2, true, nullptr);
  Pon_Directorio_Dialogo(2, TStringNomFitx(elegido.c_str()).Directorio().Texto());
}
