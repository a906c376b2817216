/*
 * Shows the visible mobiles of the viewer's fleet as rows of a list, with a menu of actions and a
 * status bar for downloads. Construye supplies the viewer, and Refresca then rebuilds the rows
 * from its fleet. The rows are pointers to objects the fleet holds, so the actions on one mobile
 * obtain it through Movil_Seleccionado, which looks it up in the fleet again. A timer started in
 * the constructor repeats Refresca and, if the configuration asks for it, redraws or recentres the
 * view.
 */
#include "Unit_frame_lista_moviles.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "Campos.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Rect_coord.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_lista_elementos.h"
#include "Visor_senderix.h"

namespace {

QString Q_Moviles(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Both closures belong to the whole program, not to one frame: all frames share them. Left empty,
// the status takes its default values and the track options item opens nothing.
std::function<TEstadoDescargas()> g_estado_descargas;
std::function<void()> g_opciones_track;

}  // namespace

void TFrame_Lista_Moviles::Pon_Estado_Descargas(std::function<TEstadoDescargas()> f) {
  g_estado_descargas = std::move(f);
}
void TFrame_Lista_Moviles::Pon_Opciones_Track(std::function<void()> f) { g_opciones_track = std::move(f); }

TFrame_Lista_Moviles::TFrame_Lista_Moviles(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Lista_Moviles");
  resize(522, 224);
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  caja->setSpacing(0);
  Frame_Lista_PropMoviles = new TFrame_Lista_Elementos(this);
  Frame_Lista_PropMoviles->setObjectName("Frame_Lista_PropMoviles");
  caja->addWidget(Frame_Lista_PropMoviles, 1);
  PanelStatusDescargas = new QWidget(this);
  PanelStatusDescargas->setObjectName("PanelStatusDescargas");
  PanelStatusDescargas->setFixedHeight(23);
  // Aplica_Colores changes the palette's Window colour, which a plain child QWidget paints only
  // with this flag.
  PanelStatusDescargas->setAutoFillBackground(true);
  auto* barra = new QHBoxLayout(PanelStatusDescargas);
  barra->setContentsMargins(2, 1, 2, 1);
  ProgressBarProcesos = new QProgressBar(PanelStatusDescargas);
  ProgressBarProcesos->setObjectName("ProgressBarProcesos");
  LabelProcesos = new QLabel(PanelStatusDescargas);
  LabelProcesos->setObjectName("LabelProcesos");
  barra->addWidget(ProgressBarProcesos);
  barra->addWidget(LabelProcesos, 1);
  caja->addWidget(PanelStatusDescargas);

  PopupMenuListaMoviles = new QMenu(this);
  // Makes a menu item whose name doubles as its provisional text until Construye translates or
  // hides it. A null handler gives an item that does nothing when chosen.
  auto item = [this](const char* nombre, void (TFrame_Lista_Moviles::*manejador)()) {
    QAction* a = PopupMenuListaMoviles->addAction(nombre);
    a->setObjectName(nombre);
    if (manejador) connect(a, &QAction::triggered, this, [this, manejador] { (this->*manejador)(); });
    return a;
  };
  PopupSeleccionarMovil = item("PopupSeleccionarMovil", &TFrame_Lista_Moviles::Frame_Lista_MovilesStringGridDblClick);
  QFont negrita = PopupSeleccionarMovil->font();
  negrita.setBold(true);
  PopupSeleccionarMovil->setFont(negrita);  // the default item
  PopupEliminarMovil = item("PopupEliminarMovil", &TFrame_Lista_Moviles::PopupEliminarMovilClick);
  PopupSeleccionarCampos = item("PopupSeleccionarCampos", &TFrame_Lista_Moviles::PopupSeleccionarCamposClick);
  PopupMobileProperties = item("PopupMobileProperties", &TFrame_Lista_Moviles::PopupMobilePropertiesClick);
  PopupMobileStatistics = item("PopupMobileStatistics", &TFrame_Lista_Moviles::PopupMobileStatisticsClick);
  PopupTrackOptions = item("PopupTrackOptions", &TFrame_Lista_Moviles::PopupTrackOptionsClick);
  PopupSendPropsServer = item("PopupSendPropsServer", nullptr);
  PopupAnyadirMovil = item("PopupAnyadirMovil", &TFrame_Lista_Moviles::PopupAnyadirMovilClick);
  PopupZoomToIt = item("PopupZoomToIt", &TFrame_Lista_Moviles::PopupZoomToItClick);
  Frame_Lista_PropMoviles->StringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Frame_Lista_PropMoviles->StringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A scroll area reports this point relative to its viewport, not to the whole grid; mapping
    // from the grid would shift the menu by the header's size.
    PopupMenuListaMoviles->popup(Frame_Lista_PropMoviles->StringGrid->viewport()->mapToGlobal(p));
  });
  Frame_Lista_PropMoviles->OnClick = [this] { Frame_Lista_MovilesStringGridClick(); };
  Frame_Lista_PropMoviles->OnDblClick = [this] { Frame_Lista_MovilesStringGridDblClick(); };

  TimerActu = new QTimer(this);
  TimerActu->setInterval(300);
  connect(TimerActu, &QTimer::timeout, this, [this] { TimerActuTimer(); });
  TimerActu->start();
  Ultimo_Refresco.Pon_Ahora();
}

TFrame_Lista_Moviles::~TFrame_Lista_Moviles() = default;

void TFrame_Lista_Moviles::Aplica_Colores() {
  const bool noche = config && config->Vision_Nocturna.Valor();
  QPalette p = PanelStatusDescargas->palette();
  p.setColor(QPalette::Window, noche ? QColor(Qt::black) : QApplication::palette().color(QPalette::Button));
  PanelStatusDescargas->setPalette(p);
  Frame_Lista_PropMoviles->Aplica_Colores(noche);
}

void TFrame_Lista_Moviles::Construye(TVisor_Senderix* visor) {
  Visor = visor;
  Frame_Lista_PropMoviles->Configura(config ? &config->Campo_Ordenar_ListaMovingMap : nullptr,
                                     config ? &config->Sentido_Ordenar_ListaMovingMap : nullptr);
  Columnas();
  PopupSeleccionarMovil->setText(Q_Moviles(Idioma_MovingMap.Texto(79)));
  PopupEliminarMovil->setText(Q_Moviles(Idioma_MovingMap.Texto(80)));
  PopupEliminarMovil->setVisible(false);
  PopupSeleccionarCampos->setText(Q_Moviles(Idioma_Vuelos.Texto(43)));
  PopupMobileProperties->setText(Q_Moviles(Idioma_MovingMap.Texto(81)));
  PopupMobileStatistics->setText(Q_Moviles(Idioma_MovingMap.Texto(77)));
  PopupTrackOptions->setText(Q_Moviles(Idioma_MovingMap.Texto(82)));
  PopupSendPropsServer->setVisible(false);
  PopupAnyadirMovil->setVisible(false);
  PopupZoomToIt->setText(Q_Moviles(Idioma_DorodEDE.Texto(78)));
  Refresca();
}

void TFrame_Lista_Moviles::Columnas() {
  TFrame_Lista_Elementos& l = *Frame_Lista_PropMoviles;
  l.Campos.Vacia();
  if (config) l.Campos.Lee_Texto(config->Campos_Lista_MultiMovingMap.Copia().Texto());
  l.Pon_Cabecera();
  // Writes the columns back to the same setting they are read from, so a change made in the list
  // survives the next Columnas.
  l.OnColumnas = [this] {
    if (!config) return;
    DString texto;
    Frame_Lista_PropMoviles->Campos.Escribe_Texto(texto);
    config->Campos_Lista_MultiMovingMap.Set_Valor(texto.Texto());
  };
}

void TFrame_Lista_Moviles::Refresca() {
  TFrame_Lista_Elementos& l = *Frame_Lista_PropMoviles;
  l.Elementos.Vacia();
  int num_moviles = 0;
  TDatosMovilMovingMap* actual = nullptr;
  if (Visor) {
    TControlFlota& flota = Visor->Flota;
    std::lock_guard cerrojo(flota.Cerrojo());
    actual = flota.Movil_Actual();
    num_moviles = flota.Num_Moviles();
    for (int i = 0; i < num_moviles; ++i) {
      TDatosMovilMovingMap& m = flota.Movil(i);
      // Hidden mobiles get no row but still count in num_moviles.
      if (m.Es_Visible()) l.Elementos.Inserta(&m);
    }
  }
  l.Ordena(actual);
  l.Selecciona_Elemento(actual);
  const TEstadoDescargas estado = g_estado_descargas ? g_estado_descargas() : TEstadoDescargas{};
  ProgressBarProcesos->setVisible(estado.Visible);
  if (estado.Visible) {
    // The maximum goes first because QProgressBar ignores a value outside its range: moving from a
    // maximum of 100 to 500, a position of 300 would be lost.
    ProgressBarProcesos->setMaximum(estado.Maximo);
    ProgressBarProcesos->setValue(estado.Posicion);
  }
  LabelProcesos->setText(Q_Moviles(estado.Texto.Texto()));
  // The bar also shows when there is no viewer or the fleet is empty. With three mobiles, all
  // hidden, num_moviles is 3 and it stays out of sight unless downloads are reported.
  PanelStatusDescargas->setVisible(estado.Visible || num_moviles == 0);
}

TDatosMovilMovingMap* TFrame_Lista_Moviles::Movil_Seleccionado() const {
  // Three or more selected rows mean no single mobile; with two, the current row counts.
  if (Frame_Lista_PropMoviles->Num_Seleccionadas() >= 3) return nullptr;
  TElementoGPS* e = Frame_Lista_PropMoviles->Elemento_Actual();
  if (!e || !Visor) return nullptr;
  // Only a mobile the fleet still holds counts.
  TControlFlota& flota = Visor->Flota;
  std::lock_guard cerrojo(flota.Cerrojo());
  // The row's pointer is only compared by address, not read, so a row whose mobile has left the
  // fleet gives nullptr.
  for (int i = 0; i < flota.Num_Moviles(); ++i)
    if (&flota.Movil(i) == e) return &flota.Movil(i);
  return nullptr;
}

void TFrame_Lista_Moviles::Frame_Lista_MovilesStringGridClick() {
  TDatosMovilMovingMap* m = Movil_Seleccionado();
  if (m && Visor) {
    Visor->Flota.Selecciona_Movil(m);
    Visor->Selecciona_Elemento(m);
  }
  // Called even when no single mobile is selected, so the listener must cope with that.
  if (Al_Cambiar_Seleccion) Al_Cambiar_Seleccion();
}

// A double click first does all that a click does. With exactly one mobile in the fleet it also
// reports the choice, and then the change of selection a second time.
void TFrame_Lista_Moviles::Frame_Lista_MovilesStringGridDblClick() {
  Frame_Lista_MovilesStringGridClick();
  if (Visor && Visor->Flota.Num_Moviles() == 1) {
    if (Al_Elegir_Movil) Al_Elegir_Movil();
    if (Al_Cambiar_Seleccion) Al_Cambiar_Seleccion();
  }
}

void TFrame_Lista_Moviles::PopupEliminarMovilClick() {
  TDatosMovilMovingMap* m = Movil_Seleccionado();
  if (m && Visor) {
    Visor->Flota.Borra_Movil(m);
    Visor->Repinta(nullptr);
  }
  Refresca();
}

void TFrame_Lista_Moviles::PopupSeleccionarCamposClick() {
  if (TForm_Seleccion_Campos::Selecciona_Lista_Moviles(false)) Construye(Visor);
}

void TFrame_Lista_Moviles::PopupMobilePropertiesClick() {
  // The argument is null when no single mobile is selected.
  if (Al_Propiedades_Movil) Al_Propiedades_Movil(Movil_Seleccionado());
}

void TFrame_Lista_Moviles::PopupMobileStatisticsClick() {
  TDatosMovilMovingMap* m = Movil_Seleccionado();
  if (!m || !Visor) return;
  DString texto;
  // A message appears only when the call returns false, with the text it left in texto.
  if (!Visor->Flota.Estadisticas_Movil(m, texto)) plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK);
}

void TFrame_Lista_Moviles::PopupTrackOptionsClick() {
  if (g_opciones_track) g_opciones_track();
  if (Visor) Visor->Repinta(nullptr);
}

void TFrame_Lista_Moviles::PopupAnyadirMovilClick() {
  DString texto;
  if (!Pregunta_Texto(Idioma_DorodEDE.Texto(243), Idioma_DorodEDE.Texto(1), texto, this))
    return;
  if (!Visor) return;
  DString error;
  Visor->Flota.Anyade_Movil_Email(texto.Texto(), error);
}

void TFrame_Lista_Moviles::PopupZoomToItClick() {
  TDatosMovilMovingMap* m = Movil_Seleccionado();
  if (!m || !m->Track || !Visor) return;
  TRectCoord r;
  if (!m->Track->Anyade_Limites(r) || !r.Valido) return;
  r.Amplia(100.0);
  r.Amplia(1000.0);
  Visor->Dc->Zoom_Rect_Coord(r, false);
  Visor->Repinta(nullptr);
}

void TFrame_Lista_Moviles::TimerActuTimer() {
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // Ticks come every 300 ms, but the list is rebuilt only once more than kSegundos_Refresco have
  // passed. Only this branch moves Ultimo_Refresco on, so a Refresca from elsewhere does not delay
  // the next one.
  if (ahora.Diferencia(Ultimo_Refresco).Segundos() > kSegundos_Refresco) {
    Refresca();
    Ultimo_Refresco = ahora;
  }
  if (!Visor || !config) return;
  // The rest can run on every tick, but only with a delayed animation above 0.5 s and a viewer
  // ready to repaint.
  if (config->Animacion_Retardada.Get_Valor().Seg <= 0.5 || !Visor->Puede_Repintar()) return;
  const int modo = config->ModoDesplaza_MovingMap.Valor();
  TDatosMovilMovingMap* m = Visor->Flota.Movil_Actual();
  // Modes 2 and 3 keep the current mobile in the centre; other modes, or no current mobile, just
  // redraw.
  if ((modo == 2 || modo == 3) && m) {
    TPuntoCoord c;
    m->Posicion_Actual(c, true, nullptr);
    Visor->Centra_En(c);
  } else {
    Visor->Repinta(nullptr);
  }
}

// Serves the frame outside the grid, which has its own menu connection. The event's position is
// already global.
void TFrame_Lista_Moviles::contextMenuEvent(QContextMenuEvent* e) { PopupMenuListaMoviles->popup(e->globalPos()); }

void TFrame_Lista_Moviles::wheelEvent(QWheelEvent* e) { Frame_Lista_PropMoviles->FrameMouseWheel(e); }
