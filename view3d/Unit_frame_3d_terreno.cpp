// The 3D frame's side of the terrain model: building it (classic or layered),
// keeping its map textures in step with the maps the viewer shows, the
// vertical exaggeration, the status bar, and the few calls through which the
// rest of the frame reaches the model.
#include <QLabel>
#include <QPainter>
#include <QSlider>

#include <cmath>
#include <string>

#include "Registra.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Modelo_visor_3d.h"
#include "Monitor_proc.h"
#include "Objetos_idc.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Capas_3d.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_barra_estado_3d.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"

namespace {

// The layer parameters of the unit: computed by a build of kind 4, kept for
// the builds of kind 3 (the options dialog writes them).
TParamsCapas3D params_capas;

// Carries the arguments of the slow process through its single void pointer. The total, viewer and
// context are borrowed, and the struct itself lives on the stack of Construye_Modelo, so the
// process must have ended when that method goes on.
struct TDatosCreaCapas {
  TQuadsCapaTotal* total;
  TVisor_Senderix* visor;
  IDC_3D_Coords* dc;
  TPuntoCoord centro;
  TParamsCapas3D params;
};

// The layer chain without textures: vertices only, no OpenGL call, so it may
// run off the main thread.
bool Crea_Capas_Lento(void* p, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosCreaCapas*>(p);
  return d->total->Crea_Capas(d->centro, *d->visor, *d->dc, d->params, monitor, false, error);
}

}  // namespace

// ---------------------------------------------------------------------------
void TFrame_3D::Crea_Modelo() { modelo_ = std::make_unique<TModeloVisor3D>(&proyeccion_); }

void TFrame_3D::Borra_Modelo() {
  if (!modelo_) return;
  if (modelo_->capas) {
    // The thread goes before the layers it reads.
    modelo_->capas->Acaba_Thread();
    modelo_->capas->Vaciate();
  }
  modelo_.reset();
}

void TFrame_3D::Enlaza_Visor() {
  if (!visor_) return;
  if (modelo_) modelo_->Asigna_Visor(visor_);
}

void TFrame_3D::Acaba_Thread_Modelo() {
  if (modelo_ && modelo_->capas) modelo_->capas->Acaba_Thread();
}

// Does nothing during a build, when the worker is still filling the layers that would be
// recoloured.
void TFrame_3D::Recolorea_Modelo() {
  if (construyendo_) return;
  if (modelo_ && modelo_->capas && modelo_->Capas_Creadas()) modelo_->capas->Calcula_Colores(dc_, true);
}

void TFrame_3D::Pinta_Terreno(IDC_3D_Coords& dc) {
  if (modelo_) modelo_->Pinta(dc);
}

// Until a build has set a valid zone, the frame's own area stands in for it.
const TRectCoord& TFrame_3D::Area_Modelo() const {
  if (modelo_ && modelo_->zona.Valido) return modelo_->zona;
  return area_;
}

double TFrame_3D::Altura_Terreno(const TPuntoCoord& c, double defecto) {
  return modelo_ ? modelo_->Altura(c, defecto) : defecto;
}

int TFrame_3D::Num_Elementos_Modelo() { return modelo_ ? modelo_->Num_Elementos() : 0; }

// The upload needs the current context, hence Activa_Contexto first. A failure is kept in
// error_inicio_ only if it brings a text, and the pending flag drops in either case, so a failed
// upload does not leave it raised.
void TFrame_3D::Texturas_GL_Listas() {
  if (modelo_ && modelo_->capas) {
    DString error;
    dc_.Activa_Contexto();
    if (!modelo_->capas->Crea_Texturas_GL_Capas(dc_, error) && !error.Es_Vacia()) error_inicio_ = error;
  }
  texturas_pendientes_ = false;
}

void TFrame_3D::Comprueba_Regeneracion() {
  if (!config || !config->Regenerate_all3D__Automaticly.Valor() || construyendo_) return;
  if (!modelo_ || !modelo_->capas || !visor_ || !modelo_->Capas_Creadas()) return;
  modelo_->capas->Comprueba_Regeneracion(*visor_, dc_, !nucleo_.Grabando_AVI, nullptr, nucleo_.En_Bucle);
}

void TFrame_3D::Pinta_En_2D(IDC_Senderix& dc) {
  if (modelo_ && modelo_->capas && !construyendo_) modelo_->capas->Pinta_2D(dc);
}

// ---------------------------------------------------------------------------
bool TFrame_3D::Construye_Modelo(int tipo, bool reinicia_vista, int& traza) {
  // traza is a reference that holds the last step reached, so the caller can still read it after
  // an early exit. The result tells which system was used, not whether the build succeeded: the
  // layered path returns true even after showing an error, while the classic one, or a missing
  // model or viewer, returns false.
  traza = 7101;
  Aplica_Regla_Memoria_3D();
  if (!modelo_ || !visor_) return false;
  traza = 7102;
  // The setting decides only when there are reliefs and all are DEM. With no relief the layers are
  // used whatever it says, and a single relief of another kind forces the classic model.
  bool capas = !config || config->Use_2004__3D_System.Valor() != 0;
  if (visor_->Relieves.Num_Relieves() == 0)
    capas = true;
  else if (!visor_->Relieves.Todos_Son_DEM())
    capas = false;
  traza = 7103;
  if (!capas) {
    modelo_->Regenera(dc_, area_, true);
    traza = 7115;
    Lista_Mapas_Visibles();
    return false;
  }
  TQuadsCapaTotal& total = *modelo_->capas;
  traza = 7104;
  // Kind 2 renews just the textures, which is valid only while the existing layers were built in
  // the viewer's present projection. Otherwise it falls through to a full build.
  if (tipo == 2 && modelo_->Capas_Creadas() && total.proyeccion.Es_Igual(proyeccion_visor_)) {
    traza = 71051;
    TMonitorProc monitor;
    total.Crea_Texturas_Capas(*visor_, dc_, true, false, &monitor);
    texturas_regeneradas_++;
    return true;
  }
  traza = 7105;
  // The thread stops before the layers are emptied, since it reads them, and both come before the
  // new zone is assigned.
  total.Acaba_Thread();
  total.Vaciate();
  modelo_->Asigna_Visor(visor_);
  modelo_->zona = area_;
  modelo_->zona.Normaliza();
  modelo_->Inicia_Escala_Colores();
  traza = 7106;
  if (reinicia_vista) Vista_Modelo();
  traza = 7107;
  total.Evento_Pinta = [this](void*) { PaintBox3DPaint(); };
  total.Evento_Repinta = [this](int codigo) { Pide_Repintado(codigo); };
  // Warning 3011 is of the log-only kind: the warnings list would show every
  // kind, so the layers' messages go straight to the log.
  total.Evento_Mensaje = [this] {
    if (!modelo_ || !modelo_->capas || modelo_->capas->ultimo_mensaje.Es_Vacia()) return;
    if (TRegistra* r = Registro_Global.load())
      r->Anota((std::string("Warning 3011:") + modelo_->capas->ultimo_mensaje.Texto()).c_str());
  };
  traza = 7108;
  TPuntoCoord centro;
  modelo_->zona.Centro(centro);
  if (tipo == 4) {
    // The longer side counts: a zone of 12000 by 8000 metres gives 12000.
    const double tam = std::max(modelo_->zona.Ancho_Metros(), modelo_->zona.Alto_Metros());
    total.Calcula_Parametros_Capas(centro, *visor_, dc_, params_capas, tam);
  }
  traza = 7109;
  // The textures are ordered from the thread once the layers stand.
  TParamsCapas3D params = params_capas;
  params.con_texturas = false;
  TDatosCreaCapas datos{&total, visor_, &dc_, centro, params};
  DString error;
  // While this is up, recolouring, 2D painting, automatic regeneration, data changes and the
  // layers' status text stay away from the half-built layers.
  construyendo_ = true;
  const bool ok = Ejecuta_Proceso_Lento(Crea_Capas_Lento, &datos, error, Idioma_3D.Texto(36),
                                        Idioma_DorodEDE.Texto(1));
  construyendo_ = false;
  traza = 7110;
  if (ok) {
    // Raised before the textures are ordered; raising it afterwards could undo a clearing already
    // done by Texturas_GL_Listas.
    texturas_pendientes_ = true;
    Regenera_Texturas(true);
  } else {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  }
  traza = 7115;
  Lista_Mapas_Visibles();
  return true;
}

// Passing true leaves the repaint to the caller. The list of shown maps is renewed even when there
// are no layers, so that Datos_Cambiados does not meet the same difference again.
void TFrame_3D::Regenera_Texturas(bool sin_repintar) {
  if (modelo_ && modelo_->capas && visor_ && modelo_->Capas_Creadas()) {
    TMonitorProc monitor;
    modelo_->capas->Crea_Texturas_Capas(*visor_, dc_, false, true, &monitor);
    texturas_regeneradas_++;
  }
  Lista_Mapas_Visibles();
  if (!sin_repintar) Repintate();
}

// Records the addresses of the visible maps in chart order; Datos_Cambiados compares against this
// list to decide whether the textures are stale.
void TFrame_3D::Lista_Mapas_Visibles() {
  mapas_mostrados_.Vacia();
  if (!visor_) return;
  TCjtoCharts& charts = visor_->Charts;
  for (int i = 0; i < charts.Num_Elems(); ++i)
    if (TMapa& m = charts.Mapa(i); m.Es_Visible()) mapas_mostrados_.Inserta(&m);
}

void TFrame_3D::Datos_Cambiados() {
  if (!visor_ || construyendo_) return;
  simulador_3d_.Comprueba_Track();
  VectorP<TMapa> visibles(10, 10, false);
  TCjtoCharts& charts = visor_->Charts;
  for (int i = 0; i < charts.Num_Elems(); ++i)
    if (TMapa& m = charts.Mapa(i); m.Es_Visible()) visibles.Inserta(&m);
  bool distintos = visibles.Num_Elems() != mapas_mostrados_.Num_Elems();
  // Runs only when the counts match, so index i exists in both lists. Order matters too: maps A, B
  // against B, A count as a change.
  for (int i = 0; !distintos && i < visibles.Num_Elems(); ++i) distintos = &visibles.Elem(i) != &mapas_mostrados_.Elem(i);
  if (distintos) Regenera_Texturas(true);
  Regenera_Tracks_3D();
  Repintate();
}

// ---------------------------------------------------------------------------
void TFrame_3D::TrackBarExageracionChange() {
  const double valor = Valor_Exageracion(TrackBarExageracion->value(), TrackBarExageracion->maximum());
  // Differences under 0.001 are dropped: with 1.5 stored, a slider value of 1.5004 causes neither
  // a reprojection nor a repaint.
  if (!config || std::fabs(config->Proporcion_Z.Valor() - valor) < 0.001) return;
  // Taken before the setting is overwritten, because Reproyecta_Espacio needs the factor that the
  // layers were projected with.
  const double anterior = config->Proporcion_Z.Valor();
  config->Proporcion_Z.Set_Valor(valor);
  // Only space mode carries the exaggeration in the projection itself, so only there must the
  // existing layers be reprojected.
  if (config->Space_3D_Enabled.Valor()) {
    proyeccion_.Factor_Altitud = valor;
    if (modelo_ && modelo_->capas && modelo_->Capas_Creadas()) modelo_->capas->Reproyecta_Espacio(anterior);
  }
  setFocus();
  Texto_Exageracion();
  Repintate();
}

void TFrame_3D::Texto_Exageracion() {
  DString t;
  ::Texto_Exageracion(config ? config->Proporcion_Z.Valor() : 1.0, t);
  LabelExageracionZ->setText(QString::fromUtf8(t.Texto()));
}

// Answers false for an id it does not know, and Actualiza_Estado then leaves that field out of the
// bar.
bool TFrame_3D::Valor_Campo(int id, TValCampo& v, int, int) {
  switch (id) {
    case 3: v.Pon_Valor(valores_seguido_[1]); break;
    case 6: v.Pon_Valor(valores_seguido_[2]); break;
    case 10: v.Pon_Valor(valores_seguido_[0]); break;
    // The context's heading is half a turn ahead of the one shown: a Rumbo of pi gives 0.
    case 1701: v.Pon_Valor(dc_.Rumbo - 3.141592653589793); break;
    case 1702: v.Pon_Valor(dc_.Inclinacion); break;
    case 1703: v.Pon_Valor(dc_.Altitud_Camara()); break;
    case 1704: v.Pon_Valor(dc_.Distancia); break;
    case 1705: {
      v.Pon_Valor(Fotogramas_Segundo(tiempos_[2]));
      Formatea_Valor_Campo(id, v, false, false);
      // Replaces the text just formatted, and the early return keeps the common formatting below
      // from overwriting it.
      Texto_Fotogramas(tiempos_[2], tiempos_[3], v.Texto);
      return true;
    }
    default: return false;
  }
  Formatea_Valor_Campo(id, v, false, true);
  return true;
}

void TFrame_3D::Actualiza_Estado() {
  texto_campos_.Vacia();
  texto_modelo_.Vacia();
  TCampos campos;
  // Without a configuration this fixed list of field ids is shown, in this order.
  campos.Lee_Texto(config ? config->Campos__Status_3D.Valor() : "1705,1703,1704,10,3,6,");
  // While the layers are built off the main thread they are not read.
  if (modelo_ && modelo_->capas && !construyendo_) modelo_->capas->Texto_Estado(texto_modelo_, porcentaje_);
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    TValCampo v;
    if (!Valor_Campo(campos.Elem(i).Id, v, 0, 0)) continue;
    DString nombre;
    Nombre_Corto_Campo(campos.Elem(i).Id, nombre);
    texto_campos_.Anade_Texto(nombre.Texto());
    texto_campos_.Anade_Texto(" ");
    texto_campos_.Anade_Texto(v.Texto.Texto());
    texto_campos_.Anade_Texto(" ");
  }
  if (OnCamposCambiados) OnCamposCambiados(this);
  Muestra_Estado();
}

void TFrame_3D::Muestra_Estado() {
  StatusBar3D->Pon_Texto(0, QString::fromUtf8(texto_campos_.Texto()));
  StatusBar3D->Pon_Texto(1, QString::fromUtf8(texto_modelo_.Texto()));
}

void TFrame_3D::StatusBar3DDblClick() {
  if (TForm_Seleccion_Campos::Selecciona_Status_3D()) Actualiza_Estado();
}

void TFrame_3D::StatusBar3DDrawPanel(QPainter& p, int panel, const QRect& r) {
  // Only panel 1 is drawn here, and an empty rectangle has no picture to create.
  if (panel != 1 || r.width() <= 0 || r.height() <= 0) return;
  const bool noche = config && config->Vision_Nocturna.Valor();
  // The panel is drawn by the drawing context into a picture of its size.
  TImagenIG imagen;
  if (!imagen.Crea(r.width(), r.height())) return;
  IDCdir dc(r.width(), r.height());
  TCanvasIG lienzo(imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);
  // The mask removes the alpha byte that rgb() puts above the colour.
  const TColorIG fondo = noche ? TColorIG(0x282828) : TColorIG(uint32_t(StatusBar3D->palette().window().color().rgb() & 0xFFFFFF));
  dc.Set_Pluma(fondo, 1);
  dc.Set_Brocha(fondo);
  dc.Pinta_Rectangulo(TRectIG(0, 0, r.width(), r.height()));
  // The progress bar appears only between these limits, so an idle or finished build shows plain
  // background. In a panel 200 pixels wide, 40 percent fills 80.
  if (porcentaje_ > 0.1 && porcentaje_ < 99) {
    const TColorIG c(noche ? 0xFF0000u : 0xFFFF00u);
    dc.Set_Pluma(c, 1);
    dc.Set_Brocha(c);
    dc.Pinta_Rectangulo(TRectIG(0, 1, int(r.width() * porcentaje_ * 0.01), r.height() - 1));
  }
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Color_Texto(noche ? TColorIG(0xFFFFFF) : TColorIG(0));
  TRectIG caja(2, 0, r.width(), r.height());
  dc.Escribe_Texto_Rect(texto_modelo_.Texto(), caja, DT_VCENTER | DT_SINGLELINE);
  // lienzo was declared after dc and is destroyed before it, so dc must let go of the canvas
  // first.
  dc.Set_Canvas(nullptr);
  const TDatosDib d = imagen.Datos_Dib();
  // QImage uses the given pixels without copying them; imagen has to live until drawImage returns.
  p.drawImage(r.topLeft(), QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32));
}
