// The main window's routes and waypoints: the route editor docked at the
// bottom (new route, edit, close, reverse, removing a waypoint of the route
// being edited), the new waypoint of a list, saving and closing the waypoint
// lists, printing the active list, and the route's profile in the graph
// window, as is the ground under a distance measured on the map.
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QVariant>

#include <cmath>
#include <memory>

#include "Alternativas_ruta.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Deshacer.h"
#include "Elemento_io.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Linea_medicion.h"
#include "Objetos_idc.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Relieve.h"
#include "Ruta.h"
#include "Unit_form_edit_baliza.h"
#include "Unit_form_graficas.h"
#include "Unit_form_impresora.h"
#include "Unit_form_messagebox_check.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_edit_ruta.h"
#include "Visor_senderix.h"

namespace {

// The route editor as the frame manager sees it.
class TFrameEditRutaPpal : public TFrame_Edit_Ruta, public TFrameLateral {
 public:
  explicit TFrameEditRutaPpal(QWidget* propietario) : TFrame_Edit_Ruta(propietario) {
    // The same string is the key under which Instala_Comandas_Rutas registers the closing handler
    // in Cierres_Frame, so the two must stay equal.
    setProperty("clase_frame", "TFrame_Edit_Ruta");
  }
  int Ancho_Preferido() override { return TFrame_Edit_Ruta::Ancho_Preferido; }
  int Alto_Preferido() override { return TFrame_Edit_Ruta::Alto_Preferido; }
};

// Every ampersand goes, doubled ones included: "&Edit" becomes "Edit", and "A && B" loses both. A
// null pointer gives an empty string.
std::string Sin_Ampersand(const char* t) {
  std::string s(t ? t : "");
  std::string r;
  for (char c : s)
    if (c != '&') r += c;
  return r;
}

}  // namespace

// The printed list's font is sized so that this line fills the page's width.
const char* const TAForm_DorodEDE::Linea_Muestra_Impresion =
    "BBBBBBBB    31T 321000 4600111 wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww le pongo más, para reducir la letra!";

TFrame_Edit_Ruta* TAForm_DorodEDE::Editor_Rutas() const {
  // The cast is unchecked, so frame_edit_ruta_ must hold nothing but a TFrameEditRutaPpal, as
  // Abre_Editor_Ruta puts there; a null pointer stays null and means that no editor is open.
  return static_cast<TFrameEditRutaPpal*>(frame_edit_ruta_.data());
}

bool TAForm_DorodEDE::Abre_Editor_Ruta(TRuta* ruta) {
  if (!ruta) return false;
  if (QWidget* abierto = frame_edit_ruta_.data()) {
    // An open editor is closed first, and one that will not close makes the call fail. The closing
    // handler may already have cleared frame_edit_ruta_, so Cierra_Editor_Ruta runs only if it is
    // still set.
    if (!Cierra_Frames(abierto, nullptr)) return false;
    if (frame_edit_ruta_) Cierra_Editor_Ruta();
  }
  // A route edited with the mouse on the map shows in the table after each release.
  if (frame_2d_ && !frame_2d_->property("sigue_editor_rutas").toBool()) {
    // The property marks that the handler is installed. Without it each opening would wrap
    // OnDespuesSoltar once more, and one release of the mouse would fill the table several times.
    frame_2d_->setProperty("sigue_editor_rutas", true);
    // The earlier handler is copied into previo before the assignment replaces it, so it still
    // runs, and runs first.
    frame_2d_->OnDespuesSoltar = [this, previo = frame_2d_->OnDespuesSoltar] {
      if (previo) previo();
      if (TFrame_Edit_Ruta* e = Editor_Rutas(); e && visor_->Ruta_Editada && visor_->Modo_Edicion == 15)
        e->Activa(visor_->Ruta_Editada, visor_.get(), visor_->Punto_Activo);
    };
  }
  auto* f = new TFrameEditRutaPpal(this);
  f->setObjectName("Frame_Edit_Ruta");
  f->OnPropiedadesModal = [this](TElementoGPS* e, const char* caption) {
    return Muestra_Propiedades_Modal(e, true, caption ? caption : "", -1);
  };
  frame_edit_ruta_ = f;
  f->Activa(ruta, visor_.get(), -1);
  Coloca_Frame(f, Sin_Ampersand(Idioma_Rutas.Texto(10)), 0, false);
  gestor_->Activa_Frame(f);
  // A track edit is ended before route mode is set up. Mode 15 and Ruta_Editada go together: the
  // release handler refreshes the table only with both, and Cierra_Editor_Ruta looks at them to
  // leave the mode.
  visor_->Termina_Edicion_Track();
  visor_->Modo_Edicion = 15;
  visor_->Ruta_Editada = ruta;
  visor_->Set_Polilinea_Editada(ruta);
  // The last waypoint becomes the active one: index 4 in a route of five, and -1, none, in an
  // empty route.
  visor_->Punto_Activo = ruta->Num_Balizas() - 1;
  if (visor_->Alternativas) visor_->Alternativas->Borra_Todas();
  visor_->Muestra_Alternativas();
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  Actu_Checks_Global();
  return true;
}

void TAForm_DorodEDE::Cierra_Editor_Ruta() {
  QWidget* f = frame_edit_ruta_.data();
  if (!f) return;
  // The member is cleared first, so during the teardown Editor_Rutas answers null and a nested
  // call returns at once; f keeps the frame for the delete, which comes after the frame has been
  // withdrawn and the viewer has left route mode.
  frame_edit_ruta_ = nullptr;
  Retira_Frame(f);
  visor_->Borra_Intervalo();
  // The interval's end leaves the route's edit mode too.
  if (visor_->Modo_Edicion == 15 || visor_->Ruta_Editada) visor_->Fin_Herramienta();
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  delete f;
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Reactiva_Editor_Ruta(TRuta* ruta, int indice) {
  if (TFrame_Edit_Ruta* e = Editor_Rutas(); e && ruta) e->Activa(ruta, visor_.get(), indice);
}

// The route joins the document before its editor opens and is taken out again if the editor does
// not open, in which case the answer is null. The waypoint given is copied, so the caller keeps
// its own.
TRuta* TAForm_DorodEDE::Nueva_Ruta(const TBaliza* primera) {
  Cancela_Accion_Mapa();
  auto* ruta = new TRuta(&visor_->Rutas);
  visor_->Rutas.Anyade_Ruta(ruta, -1);
  if (primera) {
    auto* b = new TBaliza(nullptr);
    b->Copia(*primera);
    ruta->Inserta_Baliza(b, -1, true);
  }
  visor_->Zoom_Todo(false, nullptr);
  visor_->Set_Polilinea_Editada(ruta);
  if (!(OnAbreEditorRuta ? OnAbreEditorRuta(ruta) : Abre_Editor_Ruta(ruta))) {
    // Never shown to the user: it goes without an undo step.
    if (visor_->Activo() == ruta) visor_->Set_Polilinea_Editada(nullptr);
    if (visor_->Ruta_Editada == ruta) visor_->Ruta_Editada = nullptr;
    const int i = visor_->Rutas.Rutas.Busca(ruta);
    if (i >= 0) visor_->Rutas.Rutas.Borra_Elem(i);
    visor_->Repinta(nullptr);
    return nullptr;
  }
  if (config && config->Mostrar_Aviso_Rutas_Cntr.Valor()) {
    bool mostrar = true;
    Form_Check()->Show(Idioma_Rutas.Texto(18), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION,
                       &mostrar, false);
    config->Mostrar_Aviso_Rutas_Cntr.Set_Valor(mostrar);
  }
  return ruta;
}

bool TAForm_DorodEDE::Edita_Ruta_Seleccionada() {
  TRuta* ruta = visor_->Busca_Ruta(visor_->Activo());
  return ruta && Abre_Editor_Ruta(ruta);
}

bool TAForm_DorodEDE::Cierra_Ruta_Seleccionada() {
  TRuta* ruta = visor_->Busca_Ruta(visor_->Activo());
  if (!ruta) return false;
  if (ruta->Esta_Modificado() && !TElementoIO::Global().Pregunta_Guardar_Si_Modificado(*ruta, true)) return false;
  // The question about saving comes first, and a false answer leaves the route and its editor as
  // they are. The editor is then closed before the route is deleted, because its table and
  // Ruta_Editada could otherwise still refer to it.
  Cierra_Editor_Ruta();
  visor_->Borra_Elemento(ruta);
  visor_->Repinta(nullptr);
  Actu_Checks_Global();
  return true;
}

bool TAForm_DorodEDE::Invierte_Ruta_Seleccionada() {
  TRuta* ruta = visor_->Busca_Ruta(visor_->Activo());
  if (!ruta) return false;
  ruta->Invierte_Ruta();
  ruta->Marca_Modificado();
  Reactiva_Editor_Ruta(ruta, -1);
  visor_->Repinta(nullptr);
  return true;
}

bool TAForm_DorodEDE::Quita_Baliza_Ruta(int indice) {
  TRuta* ruta = visor_->Busca_Ruta(visor_->Activo());
  if (!ruta || indice < 0 || indice >= ruta->Num_Balizas() || !ruta->Existe_Baliza(indice)) return false;
  // Both indices are cleared before the deletion, so that neither still names the waypoint removed
  // or one that has moved into its place.
  visor_->Punto_Activo = -1;
  visor_->Punto_Senyalado = -1;
  visor_->Borra_Elemento(&ruta->Elem(indice));
  Reactiva_Editor_Ruta(ruta, -1);
  visor_->Repinta(nullptr);
  return true;
}

bool TAForm_DorodEDE::Grafica_Ruta_Seleccionada() {
  TRuta* ruta = visor_->Busca_Ruta(visor_->Activo());
  if (!ruta) return false;
  // The waypoints on the ground of the loaded reliefs, with the ground between them.
  visor_->Perfil_Ruta_DEM(*ruta);
  return Muestra_Grafica_Elemento(ruta, visor_.get());
}

void TAForm_DorodEDE::Fin_Medicion(const char* texto) {
  plat::Message_Box(texto ? texto : "", Idioma_DorodEDE.Texto(7), plat::MB_OK);
  if (!visor_->Relieves.Hay_Relieves()) return;
  // A route of the two ends, only for its profile: never part of the document.
  TRuta ruta(nullptr);
  ruta.Anyade_Baliza(visor_->Linea_Medicion.Punto1, "");
  ruta.Anyade_Baliza(visor_->Linea_Medicion.Punto2, "");
  // Ends off every relief give no ground to draw.
  if (!visor_->Perfil_Ruta_DEM(ruta) || !ruta.Perfil || ruta.Perfil->Num_Puntos() == 0) return;
  Muestra_Grafica_Elemento(&ruta, visor_.get());
}

TBaliza* TAForm_DorodEDE::Nueva_Baliza_Lista() {
  Cancela_Accion_Mapa();
  TBalizas* lista = visor_->Busca_Balizas(visor_->Activo());
  if (!lista) lista = &visor_->Balizas_Activas();
  auto* b = new TBaliza(lista);
  lista->Asigna_Nombre_Libre(*b, nullptr);
  // The waypoint starts at the centre of the view. Without a map reference, or if the pixel cannot
  // be converted, it keeps the coordinate it was created with.
  if (!visor_->Sin_Referencia() && visor_->Dc) {
    TPuntoCoord c;
    if (visor_->Dc->Pixel_a_Coord(visor_->Dc->Rect_Vista.Centro(), c)) b->Coord = c;
  }
  // The waypoint is inserted before its window opens, so Muestra_Propiedades_Modal can find it in
  // the document; cancelling takes it out again. The undo step is noted only after acceptance, so
  // a cancelled waypoint adds none here.
  lista->Inserta_Baliza(b, -1, true);
  if (!Muestra_Propiedades_Modal(b, true, Idioma_Balizas.Texto(4), -1)) {
    // The list may have lost it while the window was open.
    const int i = lista->Indice_Baliza(b);
    if (i >= 0) lista->Borra_Elem(i);
    visor_->Repinta(nullptr);
    return nullptr;
  }
  visor_->Undo_Elementos.Anota_Edicion(b, UNDO_ANYADIDO);
  visor_->Zoom_Todo(false, nullptr);
  Actu_Checks_Global();
  return b;
}

bool TAForm_DorodEDE::Imprime_Waypoints() {
  if (!(OnPreguntaImpresora ? OnPreguntaImpresora() : Pregunta_Impresora(this))) return false;
  TBalizas& lista = visor_->Balizas_Activas();
  QPrinter& impresora = Impresora_Actual();
  plat::Busy_Cursor_Guard espera;
  impresora.setDocName(QStringLiteral("Senderix Waypoint List"));
  HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&impresora));
  if (!h) return false;
  const QRect pagina = impresora.pageLayout().paintRectPixels(impresora.resolution());
  {
    // The inner block makes the canvas and the drawing context go before Libera_HDC releases the
    // handle they draw on.
    TCanvasIG canvas(h);
    IDCdir dc(pagina.width(), pagina.height());
    dc.Set_Canvas(&canvas);
    dc.Set_Fuente("Arial", 20);
    const TPointIG muestra = dc.Tamanyo_Texto(Linea_Muestra_Impresion);
    // The sample line is measured at size 20 and the size scaled to the page: on a page 4800
    // pixels wide with a sample of 1600, 20 * 4800 / 1600 gives 60. A sample with no width keeps
    // 20.
    const int alto = muestra.x > 0 ? int(std::trunc(20.0 * pagina.width() / muestra.x)) : 20;
    dc.Set_Fuente("Arial", alto);
    const TRectIG r(0, 0, pagina.width(), pagina.height());
    int fila = 0;
    while (lista.Imprime_Lista(dc, r, fila)) impresora.newPage();
  }
  Libera_HDC(h);
  return true;
}

bool TAForm_DorodEDE::Tecla_Editor_Rutas(int tecla) {
  TFrame_Edit_Ruta* e = Editor_Rutas();
  return e && e->Tecla(tecla);
}

bool TAForm_DorodEDE::Doble_Clic_Baliza(QObject* objeto, QEvent* e) {
  if (!frame_2d_ || objeto != frame_2d_->PaintBoxGPS || visor_->Modo_Edicion != 0 || visor_->Cjto_Editado) return false;
  // The event is cast without looking at its type, so the caller must pass mouse events only.
  auto* m = static_cast<QMouseEvent*>(e);
  if (m->button() != Qt::LeftButton) return false;
  const QPoint q = m->position().toPoint();
  int indice = -1;
  TElementoGPS* elem = visor_->Busca_Objeto_Pantalla(TPointIG(q.x(), q.y()), indice);
  if (!elem || elem->Tipo != TIPO_ELEM_BALIZA) return false;
  visor_->Selecciona_En_Punto(TPointIG(q.x(), q.y()));
  // Edita_Baliza_Senyalada is not given elem and works on the pointed element, so the two must be
  // the same before the editor opens.
  if (visor_->Senyalado() != elem) return false;
  Edita_Baliza_Senyalada(Form_Edit_Baliza(), visor_.get());
  visor_->Repinta(nullptr);
  Actu_Checks_Global();
  return true;
}

void TAForm_DorodEDE::Instala_Comandas_Rutas() {
  using P = const TPeticionComanda&;
  OnCierraEditorRutas = [this] { Cierra_Editor_Ruta(); };
  // The hook is shared by the class, so it captures no window and takes the viewer from its
  // argument.
  TDatos_DorodEDEwin::Editor_Baliza = [](TDatos_DorodEDEwin& v, TBaliza* b, bool flag) {
    return Edita_Baliza(Form_Edit_Baliza(), b, flag, &v, false, &v, &v.Balizas_Activas());
  };
  Cierres_Frame["TFrame_Edit_Ruta"] = [this](QWidget* f) {
    // Only the current editor needs the full closing, which also ends route mode; another frame of
    // the class is just closed.
    if (f == frame_edit_ruta_.data())
      Cierra_Editor_Ruta();
    else
      Cierra_Frame_Directo(f);
  };
  ejecutor_.Pon_Manejador(803, [this](P) -> TElementoGPS* { return Nueva_Ruta(nullptr); });
  ejecutor_.Pon_Manejador(850, [this](P) -> TElementoGPS* {
    Edita_Ruta_Seleccionada();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(852, [this](P) -> TElementoGPS* {
    Cierra_Ruta_Seleccionada();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(854, [this](P) -> TElementoGPS* {
    Invierte_Ruta_Seleccionada();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(408, [this](P) -> TElementoGPS* {
    Nueva_Baliza_Lista();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(404, [this](P) -> TElementoGPS* {
    Imprime_Waypoints();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(865, [this](P) -> TElementoGPS* {
    Grafica_Ruta_Seleccionada();
    return nullptr;
  });
  // The editor's own commands, while it is open (only 1701 acts there).
  for (int id : {1701, 1702, 1703})
    ejecutor_.Pon_Manejador(id, [this, id](P) -> TElementoGPS* {
      if (TFrame_Edit_Ruta* e = Editor_Rutas()) e->Ejecuta_Comando(id);
      return nullptr;
    });
}
