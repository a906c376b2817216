/*
 * Shows the profile graph of one element in a single modal window that is kept between uses.
 * Muestra_Grafica_Elemento chooses by type: a track is shown as it is, a route is first turned
 * into a temporary track, and a polyline has its own profile. Each path loads the frame and then
 * calls Ejecuta, which blocks until the window closes, so whatever follows it is cleanup. The
 * window owns the temporary track while the graph and the viewer may still refer to it;
 * Libera_Temporal therefore detaches both before freeing it.
 */
#include "Unit_form_graficas.h"

#include <QAction>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "Cjtos_elementos.h"
#include "Dstring.h"
#include "Fichero_idioma.h"
#include "Gestion_graficas_2.h"
#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Unit_form_fuente.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_graficas_old.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

QString Q_Ventana(const char* t) { return QString::fromUtf8(t ? t : ""); }

QString Sin_Ampersand(const char* t) {
  // The mark for a keyboard shortcut means nothing in a title or tooltip, where it would be read
  // as a plain character.
  DString d(t ? t : "");
  return Q_Ventana(d.Quita_Ampersand());
}

TForm_Graficas* g_form = nullptr;

}  // namespace

// Null in a normal run; Ejecuta then goes straight to exec.
void (*TForm_Graficas::Al_Mostrar)(TForm_Graficas* form) = nullptr;

TForm_Graficas::TForm_Graficas(QWidget* propietario) : QDialog(propietario) {
  setObjectName("Form_Graficas");
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(24, 24));
  auto boton = [this](const char* nombre, QStyle::StandardPixmap icono, const char* texto) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(nombre);
    b->setIcon(style()->standardIcon(icono));
    b->setText(texto);
    b->setFixedSize(31, 30);
    ToolBar1->addWidget(b);
    return b;
  };
  ToolButtonProps = boton("ToolButtonProps", QStyle::SP_FileDialogDetailedView, "Properties");
  ToolBar1->addSeparator();
  ToolButtonZoomDins = boton("ToolButtonZoomDins", QStyle::SP_ArrowUp, "+");
  ToolButtonZoomFora = boton("ToolButtonZoomFora", QStyle::SP_ArrowDown, "-");
  ToolBar1->addSeparator();
  ToolButtonPrint = boton("ToolButtonPrint", QStyle::SP_DialogSaveButton, "Print");
  ToolBar1->addSeparator();
  BotCerrar = new QPushButton(ToolBar1);
  BotCerrar->setObjectName("BotCerrar");
  BotCerrar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  BotCerrar->setFixedSize(101, 30);
  ToolBar1->addWidget(BotCerrar);
  raiz->addWidget(ToolBar1);
  ToolBarConfig = new QToolBar(this);
  ToolBarConfig->setObjectName("ToolBarConfig");
  raiz->addWidget(ToolBarConfig);
  Frame_Graficas1 = new TFrame_Graficas_Old(this);
  // The stretch factor 1 gives the graph the spare height when the window is resized.
  raiz->addWidget(Frame_Graficas1, 1);
  StatusBarGraficas = new QStatusBar(this);
  StatusBarGraficas->setObjectName("StatusBarGraficas");
  raiz->addWidget(StatusBarGraficas);
  resize(811, 268);
  connect(ToolButtonProps, &QToolButton::clicked, this, [this] { ToolButtonPropsClick(); });
  connect(ToolButtonZoomDins, &QToolButton::clicked, this, [this] { ToolButtonZoomDinsClick(); });
  connect(ToolButtonZoomFora, &QToolButton::clicked, this, [this] { ToolButtonZoomForaClick(); });
  connect(ToolButtonPrint, &QToolButton::clicked, this, [this] { ToolButtonPrintClick(); });
  connect(BotCerrar, &QPushButton::clicked, this, [this] { accept(); });
  // FormCreate.
  Aplica_Fuente_Form(this, nullptr, 0);
}

// The frame is still alive here, since Qt deletes child widgets later, in the base class
// destructor; Libera_Temporal needs it.
TForm_Graficas::~TForm_Graficas() { Libera_Temporal(); }

void TForm_Graficas::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs at every show through showEvent, so the tooltips follow the language loaded by then.
void TForm_Graficas::FormActivate() {
  ToolButtonZoomDins->setToolTip(Sin_Ampersand(Idioma_Menu.Texto(28)));
  ToolButtonZoomFora->setToolTip(Sin_Ampersand(Idioma_Menu.Texto(29)));
}

void TForm_Graficas::Ejecuta() {
  setWindowTitle(Sin_Ampersand(Idioma_Vuelos.Texto(41)));
  BotCerrar->setText(Q_Ventana(Idioma_Windows.Cerrar ? Idioma_Windows.Cerrar->Texto.Texto() : "&Close"));
  if (Al_Mostrar) {
    // The hook needs a visible window. If it closes the window, exec must be skipped, because exec
    // would show it again and block.
    show();
    Al_Mostrar(this);
    if (isVisible()) exec();
  } else {
    exec();
  }
}

void TForm_Graficas::Muestra_Elemento(TTrackRutaBase* elemento, TVisor_Senderix* visor) {
  Frame_Graficas1->Inicia_Grafica(elemento, visor, false);
  // Mouse moves over this graph point at nothing on the map.
  Frame_Graficas1->Al_Mover = [](const TTempsUTC&, int) {};
  Ejecuta();
}

void TForm_Graficas::Muestra_Ruta(TRuta* ruta, TVisor_Senderix* visor) {
  if (!ruta || !visor) return;
  auto track = std::make_unique<TVolGPS>(nullptr);
  visor->Ruta_A_Track(*ruta, *track);
  Muestra_Temporal(std::move(track), visor);
}

void TForm_Graficas::Muestra_Temporal(std::unique_ptr<TVolGPS> track, TVisor_Senderix* visor) {
  if (!track) return;
  // Assigning over an earlier track would free it while the graph and the viewer still refer to
  // it.
  Libera_Temporal();
  temporal_ = std::move(track);
  visor_temporal_ = visor;
  Muestra_Elemento(temporal_.get(), visor);
  // Reached once the modal loop has ended.
  Libera_Temporal();
}

void TForm_Graficas::Muestra_Polilinea(TPolilineaCoords* polilinea) {
  if (!polilinea) return;
  Frame_Graficas1->Inicia_Grafica_Polilinea(*polilinea);
  // A tool-bar button is shown and hidden through its action.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == ToolButtonPrint) a->setVisible(false);
  Ejecuta();
}

void TForm_Graficas::Libera_Temporal() {
  // A second call finds nothing to free, so both Muestra_Temporal and the destructor can call
  // this.
  if (!temporal_) return;
  // The graph shows it: the graph goes first, then every reference to it.
  if (Frame_Graficas1->Grafica && Frame_Graficas1->Grafica->Elementos.Elemento == temporal_.get())
    Frame_Graficas1->Grafica.reset();
  // Done while the track still exists, so the viewer receives a pointer to a live object.
  if (visor_temporal_) visor_temporal_->Olvida_Elemento(temporal_.get());
  visor_temporal_ = nullptr;
  temporal_.reset();
  Frame_Graficas1->Repinta();
}

void TForm_Graficas::ToolButtonPropsClick() {
  if (!Frame_Graficas1->Barras) Frame_Graficas1->Propiedades();
}

void TForm_Graficas::ToolButtonZoomDinsClick() { Frame_Graficas1->Zoom(1.5); }
// The reciprocal of the zoom-in factor: 1.5 and 1/1.5 multiply to 1, so the two buttons undo each
// other.
void TForm_Graficas::ToolButtonZoomForaClick() { Frame_Graficas1->Zoom(1 / 1.5); }
void TForm_Graficas::ToolButtonPrintClick() { Frame_Graficas1->Imprime(); }

TForm_Graficas* Form_Graficas() {
  if (!g_form) g_form = new TForm_Graficas(nullptr);
  return g_form;
}

void Libera_Form_Graficas() {
  delete g_form;
  // Without the reset, the next Form_Graficas call would return the deleted window instead of
  // making a new one.
  g_form = nullptr;
}

void Muestra_Grafica_Temporal(std::unique_ptr<TVolGPS> track, TVisor_Senderix* visor) {
  Form_Graficas()->Muestra_Temporal(std::move(track), visor);
}

// Returns after the window has closed, as the show is modal; the result tells whether this type of
// element has a graph.
bool Muestra_Grafica_Elemento(TElementoGPS* elemento, TVisor_Senderix* visor) {
  if (!elemento) return false;
  switch (elemento->Tipo) {
    case TIPO_ELEM_VUELO:
      Form_Graficas()->Muestra_Elemento(static_cast<TVolGPS*>(elemento), visor);
      return true;
    case TIPO_ELEM_RUTA:
      Form_Graficas()->Muestra_Ruta(static_cast<TRuta*>(elemento), visor);
      return true;
    default:
      // Polylines are recognised by class, not by Tipo, so classes derived from TPolilineaCoords
      // are taken too.
      if (auto* p = dynamic_cast<TPolilineaCoords*>(elemento)) {
        Form_Graficas()->Muestra_Polilinea(p);
        return true;
      }
      return false;
  }
}
