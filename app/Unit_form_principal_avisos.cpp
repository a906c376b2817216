// The main window follows its map frame and its 3D frame: the document's
// data changes refresh or close the side frames, the selection reaches every
// open frame in a fixed order, the pointed element moves the graphs' cursor,
// live data refreshes the live panels and the 3D view, and a view change
// refreshes the frames that draw over the view. Frames are checked against
// the document by element id, never by a kept address.
#include <QPointer>

#include <memory>

#include "Baliza.h"
#include "Balizas.h"
#include "Cabecera_vol.h"
#include "Charts.h"
#include "Cjtos_elementos.h"
#include "Ejecutor_comandas.h"
#include "Tabla_proximidad_wpts_tracks.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_competicion.h"
#include "Unit_form_mpvf.h"
#include "Unit_form_principal_fotos.h"
#include "Unit_form_proyectar_waypoint.h"
#include "Unit_form_transparencia.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_edit_ruta.h"
#include "Unit_frame_esperar_gps.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_libro_vuelo.h"
#include "Unit_frame_lista_moviles.h"
#include "Unit_frame_lista_puntos.h"
#include "Unit_frame_lista_tramos.h"
#include "Unit_frame_media.h"
#include "Unit_frame_listas.h"
#include "Unit_frame_propiedades.h"
#include "Unit_frame_visor_campos.h"
#include "Video_vetra.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Whether a track with that id is loaded.
bool Track_En_Documento(TVisor_Senderix& visor, uint64_t id) {
  if (id == 0) return false;
  const TVecVuelos& v = visor.Vuelos;
  for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Tracks(); ++i)
    if (v.Existe_Track(i) && v.Track(i).Id_Elemento() == id) return true;
  return false;
}

// The active video (the window's own, else the media frame's) as the viewer's overlay writer.
class TTextoVideoMedia : public TVisor_Senderix::TTextoVideo {
 public:
  TVideoVetra* video = nullptr;
  void Pon_Texto(const char* texto) override {
    if (video) video->Pon_Texto(texto);
  }
};

// Set while the selection goes round the frames: a frame that selects again
// while following (the point list's row, the grid) does not start another round.
bool siguiendo_seleccion = false;

}  // namespace

std::function<void(TAForm_DorodEDE&, const char* paso)> TAForm_DorodEDE::Observador_Avisos;

void TAForm_DorodEDE::Instala_Avisos_Frames() {
  if (!frame_2d_) return;
  frame_2d_->OnDatosCambiados = [this](TElementoGPS* e) { Datos_Cambian(e); };
  frame_2d_->OnCambioSeleccion = [this] { Seleccion_Cambia(); };
  frame_2d_->OnCambioObjetoSenyalado = [this] { Objeto_Senyalado_Cambia(); };
  // The overview window follows the view as well (installed with the view tools).
  frame_2d_->OnVistaDesplazada = [this, vista_total = frame_2d_->OnVistaDesplazada] {
    if (vista_total) vista_total();
    Vista_Cambia();
  };
  frame_2d_->OnPuedeContinuar = [] { return true; };
  frame_2d_->OnVideoActivo = [this, texto = std::make_shared<TTextoVideoMedia>()]() -> TVisor_Senderix::TTextoVideo* {
    texto->video = Video_Activo();
    return texto->video ? texto.get() : nullptr;
  };
  frame_2d_->OnSeleccionaYMuestra = [this](TElementoGPS* e, bool modal, int campo) {
    return Selecciona_Y_Muestra(e, modal, campo);
  };
  // The projection's arrow goes over every repaint of the map.
  frame_2d_->OnDespuesPintar = [this, previo = frame_2d_->OnDespuesPintar] {
    if (previo) previo();
    if (form_proyectar_) form_proyectar_->Pinta();
  };
  ejecutor_.Pon_Manejador(457, [this](const TPeticionComanda&) -> TElementoGPS* {
    Proyecta_Waypoint();
    return nullptr;
  });
}

void TAForm_DorodEDE::Proyecta_Waypoint() {
  auto* baliza = dynamic_cast<TBaliza*>(visor_->Activo());
  auto* lista = baliza ? dynamic_cast<TBalizas*>(baliza->Padre()) : nullptr;
  if (!lista) return;
  if (!form_proyectar_) form_proyectar_ = new TForm_Proyectar_Waypoint(this);
  form_proyectar_->Muestra(baliza, lista, visor_.get());
}

void TAForm_DorodEDE::Datos_Cambian(TElementoGPS* cambiado) {
  auto anota = [this](const char* paso) {
    if (Observador_Avisos) Observador_Avisos(*this, paso);
  };
  visor_->Objeto_Senyalado();
  if (visor_->Tabla_Proximidad) visor_->Tabla_Proximidad->Recalcula();

  if (TFrame_Graficas_2005* g = Frame_Graficas()) {
    if (visor_->Vuelos.Num_Tracks() == 0) {
      Cierra_Graficas();
      anota("graficas cerrada");
    } else {
      g->Reinicia_Grafica();
      anota("graficas refrescada");
    }
  }
  // The fast-vector-map form must not build from a map that has gone (its
  // pointer may dangle: compared, never followed).
  if (form_mpvf_ && form_mpvf_->Fuente) {
    bool sigue = false;
    TCjtoCharts& charts = visor_->Charts;
    for (int i = 0; i < charts.Num_Mapas() && !sigue; ++i)
      sigue = charts.Mapas.Existe(i) && static_cast<TElementoGPS*>(&charts.Mapas.Elem(i)) == form_mpvf_->Fuente;
    if (!sigue) {
      form_mpvf_->Fuente = nullptr;
      form_mpvf_->hide();
      anota("mpvf cerrado");
    }
  }
  if (Frame_Optimizacion() && !Track_En_Documento(*visor_, Id_Track_Optimizacion())) {
    Cierra_Optimizacion(*this);
    anota("optimizacion cerrada");
  }
  if (TFrame_Edit_Ruta* editor = Editor_Rutas()) {
    if (TRuta* ruta = visor_->Busca_Ruta(visor_->Activo())) {
      editor->Activa(ruta, visor_.get(), visor_->Punto_Activo);
      anota("editor ruta activado");
    } else if (!editor->Ruta() || !visor_->Busca_Elemento_Id(editor->Id_Ruta())) {
      visor_->Ruta_Editada = nullptr;
      Cierra_Editor_Ruta();
      anota("editor ruta cerrado");
    }
  }
  Actu_Checks_Global();
  if (TFrame_Arbol_Datos* arbol = Frame_Arbol()) {
    arbol->Actualiza(cambiado);
    anota("arbol refrescado");
  }
  if (TFrame_Propiedades* p = Frame_Propiedades()) {
    if (p->Elemento()) {
      p->Refresca();
      anota("propiedades refrescada");
    } else {
      QWidget* f = frame_propiedades_.data();
      frame_propiedades_ = nullptr;
      Retira_Frame(f);
      delete f;
      anota("propiedades cerrada");
    }
  }
  if (TFrame_Listas* l = Frame_Listas()) {
    if (l->Cjto()) {
      l->Refresca();
      anota("listas refrescada");
    } else {
      Cierra_Lista_Objetos();
      anota("listas cerrada");
    }
  }
  if (Lista_Fotos(*this)) {
    Sigue_Datos_Lista_Fotos(*this, cambiado);
    anota(Lista_Fotos(*this) ? "fotos refrescada" : "fotos cerrada");
  }
  auto cierra_tabla = [this](QPointer<QWidget>& tabla) {
    QWidget* f = tabla.data();
    tabla = nullptr;
    Retira_Frame(f);
    delete f;
  };
  if (auto* puntos = dynamic_cast<TFrame_Lista_Puntos*>(frame_lista_puntos_.data()); puntos && !puntos->Track_Valido()) {
    cierra_tabla(frame_lista_puntos_);
    anota("puntos cerrada");
  } else if (puntos) {
    // Points an undo brought back, or an edit elsewhere, get their rows.
    puntos->Refresca();
    anota("puntos refrescada");
  }
  if (auto* tramos = dynamic_cast<TFrame_Lista_Tramos*>(frame_lista_tramos_.data()); tramos && !tramos->Track_Valido()) {
    cierra_tabla(frame_lista_tramos_);
    anota("tramos cerrada");
  }
  if (frame_2d_->Panel_ColorV && frame_2d_->Panel_ColorV->isVisible()) {
    frame_2d_->PaintBoxLeyenda->update();
    anota("leyenda repintada");
  }
  if (TForm_Transparencia* t = TForm_Transparencia::Existente();
      t && t->Id_Mapa() != 0 && !visor_->Busca_Elemento_Id(t->Id_Mapa())) {
    delete t;
    anota("transparencia borrada");
  }
  if (TFrame_Libro_Vuelo* libro = Frame_Libro()) {
    libro->Vuelo_Cambiado(cambiado);
    anota("libro avisado");
  }
  if (frame_3d_) {
    frame_3d_->Datos_Cambiados();
    // While a route is edited on the map, the 3D view looks at its edited point.
    frame_3d_->Mira_Punto_Ruta();
    anota("3d refrescada");
  }
}

void TAForm_DorodEDE::Seleccion_Cambia() {
  auto anota = [this](const char* paso) {
    if (Observador_Avisos) Observador_Avisos(*this, paso);
  };
  if (siguiendo_seleccion) return;
  siguiendo_seleccion = true;
  struct Fin {
    ~Fin() { siguiendo_seleccion = false; }
  } fin;
  TElementoGPS* e = visor_->Activo();
  visor_->Objeto_Senyalado();
  if (TFrame_Edit_Ruta* editor = Editor_Rutas())
    if (TRuta* ruta = visor_->Busca_Ruta(e)) {
      editor->Activa(ruta, visor_.get(), visor_->Punto_Activo);
      anota("editor ruta");
    }
  if (auto* puntos = dynamic_cast<TFrame_Lista_Puntos*>(frame_lista_puntos_.data());
      puntos && e && puntos->Track_Valido() && static_cast<TElementoGPS*>(puntos->Track()) == e) {
    puntos->Selecciona_Punto(visor_->Punto_Activo);
    anota("puntos");
  }
  if (e) {
    if (TFrame_Propiedades* p = Frame_Propiedades()) {
      p->Cambia_Elemento(e);
      anota("propiedades");
    }
    if (TFrame_Arbol_Datos* arbol = Frame_Arbol()) {
      arbol->Selecciona(e);
      anota("arbol");
    }
  }
  if (Frame_Libro()) {
    Sigue_Seleccion_Libro();
    anota("libro");
  }
  if (frame_3d_) {
    frame_3d_->Repintate();
    anota("3d");
  }
  if (TFrame_Listas* l = Frame_Listas()) {
    l->Selecciona(e);
    anota("listas");
  }
  if (TFrame_Lista_Moviles* m = Lista_Moviles()) {
    m->Refresca();
    anota("moviles");
  }
  if (auto* tramos = dynamic_cast<TFrame_Lista_Tramos*>(frame_lista_tramos_.data())) {
    tramos->Selecciona_Elemento(e);
    anota("tramos");
  }
  if (TFrame_Graficas_2005* g = Frame_Graficas()) {
    g->Activa_Vol(e);
    anota("graficas");
  }
  if (Lista_Fotos(*this)) {
    Sigue_Seleccion_Lista_Fotos(*this);
    anota("fotos");
  }
}

void TAForm_DorodEDE::Objeto_Senyalado_Cambia() {
  visor_->Objeto_Senyalado();
  if (TFrame_Graficas_2005* f = Frame_Graficas()) f->Senyala_Punto(visor_->Senyalado(), visor_->Punto_Senyalado);
  Sigue_Seleccion_Libro();
}

void TAForm_DorodEDE::Refresca_Datos_Vivos() {
  Refresca_Paneles_MovingMap();
  if (frame_3d_) frame_3d_->Actualiza_Tiempo_Real();
}

void TAForm_DorodEDE::Vista_Cambia() {
  Pon_Traza(100);
  // The GPS transfer frame draws the downloaded points over the view.
  Pon_Traza(101);
  for (TFrame_Esperar_GPS* g : findChildren<TFrame_Esperar_GPS*>())
    if (gestor_->Contiene_Frame(g)) g->Pinta_Tracks();
  Pon_Traza(105);
  if (frame_3d_) {
    // The map's own paint time stands high while the 3D view works, so the
    // map keeps its lighter drawing.
    if (visor_->Tiempo_Pintado < 5000) visor_->Tiempo_Pintado = 5000;
    frame_3d_->Repintate();
  }
  Pon_Traza(110);
  if (form_proyectar_) form_proyectar_->Refresca();
  Pon_Traza(115);
  if (auto* tramos = dynamic_cast<TFrame_Lista_Tramos*>(frame_lista_tramos_.data())) tramos->update();
  Pon_Traza(120);
  if (auto* puntos = dynamic_cast<TFrame_Lista_Puntos*>(frame_lista_puntos_.data())) puntos->update();
  Pon_Traza(125);
  if (Refresca_Asistente_Video) Refresca_Asistente_Video();
  Pon_Traza(130);
}

void TAForm_DorodEDE::Muestra_Control_Mapa(bool visible) {
  if (frame_2d_ && frame_2d_->Panel_ColorV) frame_2d_->Panel_ColorV->setVisible(visible);
}

bool TAForm_DorodEDE::Selecciona_Y_Muestra(TElementoGPS* elem, bool modal, int campo) {
  if (!elem) return false;
  if (modal) return Muestra_Propiedades_Modal(elem, true, "!!!!!!", -1);
  visor_->Pon_Activo(elem);
  visor_->Cambio_Seleccion();
  Muestra_Propiedades_Elemento();
  if (campo != -1)
    if (TFrame_Propiedades* p = Frame_Propiedades(); p && p->isVisible()) p->Edita_Campo(701, true);
  return true;
}
