/*
 * Runs the 3D map view as a Qt widget: it lays out the controls, holds the camera, the scene and
 * the OpenGL device, and turns mouse, wheel and posted messages into camera moves and repaints.
 * Inicializa binds a viewer, Inicia_3D then makes the context and builds the scene, and Cierra_3D
 * takes both down again. Repintate asks the OpenGL widget to paint, which calls back Pinta_Frame
 * for the clearing and the camera, and that calls Pinta_Todo for the scene. Flags such as
 * iniciado_, cerrando_ and pintando_ are shared by these steps and keep a paint out while the view
 * is not ready.
 */
#include "Unit_frame_3d.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <exception>

#include "Animacion_visor_3d.h"
#include <GL/gl.h>

#include "Avisos.h"
#include "Tramos_track.h"
#include "Vol_gps.h"
#include "Cielo_3d.h"
#include "Unit_frame_barra_estado_3d.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_frame_gl.h"
#include "Proy_geograficas.h"
#include "Ventanas.h"
#include "Modelo_visor_3d.h"
#include "Visor_senderix.h"

namespace {

// The frame-initialised flag of the process: the repaint message is taken
// only while a frame is bound to its viewer.
std::atomic<bool> frame_inicializado{false};
// The frame-time ring of the unit.
TMediaTiempos media_tiempos;
// The slow-driver warning is shown once per run.
bool aviso_driver_mostrado = false;

// The count is cut to 32 bits and wraps after about 49.7 days. Differences taken in uint32_t stay
// right across the wrap: a start of 0xFFFFFFF0 and an end of 0x10 give 32 ms.
uint32_t Ticks() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The language text without its '&'.
DString Sin_Ampersand(const char* texto) {
  DString s;
  // A null text ends the loop at once and gives an empty string. A doubled "&&" loses both signs,
  // since no pair is looked for.
  for (const char* p = texto; p && *p; ++p)
    if (*p != '&') s.Anade_Caracter(*p);
  return s;
}

// Buttons and keys without a flag here are left out of the result. The caller decides whether the
// button that caused the event is among botones, which matters on a release.
unsigned Estado_Qt(Qt::MouseButtons botones, Qt::KeyboardModifiers teclas) {
  unsigned e = 0;
  if (teclas & Qt::ShiftModifier) e |= Estado_Shift;
  if (teclas & Qt::AltModifier) e |= Estado_Alt;
  if (teclas & Qt::ControlModifier) e |= Estado_Ctrl;
  if (botones & Qt::LeftButton) e |= Estado_Izquierdo;
  if (botones & Qt::RightButton) e |= Estado_Derecho;
  if (botones & Qt::MiddleButton) e |= Estado_Medio;
  return e;
}

// The right button must give 1, as FrameMouseUp opens the context menu on that number. Left and
// the extra buttons share 0.
int Boton_Qt(Qt::MouseButton b) { return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0; }

}  // namespace

bool TFrame_3D::Frame_Inicializado() { return frame_inicializado; }

// ---------------------------------------------------------------------------
TFrame_3D::TFrame_3D(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_3D");
  setProperty("clase_frame", "TFrame_3D");
  Construye_Interfaz();
  handle_ = plat::Register_Receiver(this);
  dc_.Pon_Enlace(std::make_unique<TEnlaceQt>());
  // The 3D space is the working projection's (earth-centred in space mode,
  // as the terrain and the tracks are built); moves over the map go by the viewer's.
  dc_.Proyeccion_Modelo = &proyeccion_visor_;
  dc_.Proyeccion_Vista = &proyeccion_;
  // Both take a place and a default height. Without a bound viewer Altura_Relieve gives the
  // default back, so the camera can ask before Inicializa has run.
  camara_.Altura_Terreno = [this](const TPuntoCoord& c, double d) { return Altura_Terreno(c, d); };
  camara_.Altura_Relieve = [this](const TPuntoCoord& c, double d) { return visor_ ? visor_->Get_Altura(c, d) : d; };
  Crea_Modelo();
  Enlaza_Nucleo();
  tracks3d_.Dc = &dc_;
  tracks3d_.Jugando = [this] { return nucleo_.Jugando; };
  // Gives false when there is no animator, when the track has no time in it or when that time is
  // null. The time window of the track then keeps both ends open as far as playback goes. The
  // animator is looked up at call time, so Inicializa can change it without linking this again.
  tracks3d_.Tiempo_Animacion = [this](TVolGPS& track, double& t) {
    TTemps hora;
    if (!nucleo_.Animacion || !nucleo_.Animacion->Tiempo_Track(track, hora) || hora.Es_Nulo()) return false;
    t = hora.Segundos();
    return true;
  };
  tracks3d_.Hora_Actual = [this] { return nucleo_.Hora_Actual().Segundos(); };
  nucleo_.Regenera_Tracks_3D = [this] { Regenera_Tracks_3D(); };
  Crea_Simulador();
  Enlaza_Grafica();
  frame_inicializado = false;
  // The wheel over the OpenGL widget is the camera's, even where the main
  // window's filter would take it for the map.
  qApp->installEventFilter(this);
}

// The ways into the frame are cut first (context signal, event filter, posted messages), then its
// data are freed. Qt deletes the child widgets after this body, when the members are already gone,
// so a context signal still connected would call into a destroyed frame.
TFrame_3D::~TFrame_3D() {
  // The widget's context goes with the children, after this frame.
  QObject::disconnect(conexion_contexto_);
  qApp->removeEventFilter(this);
  plat::Unregister_Receiver(handle_);
  if (modelo_) Borra_Modelo();
  Libera_Lista();
  frame_inicializado = false;
  // An exception that left a destructor would end the program, so whatever the release throws
  // stops here. After a Cierra_3D there is no context and Libera_Sprites returns at once.
  try {
    // A frame deleted without Cierra_3D still gives its context back.
    Libera_Sprites();
    dc_.Libera_Contexto();
  } catch (...) {
  }
}

// The toolbar lies on top, the simulator panel at the bottom, and the middle row takes the height
// left over. In that row the OpenGL widget takes the free width beside the fixed exaggeration
// column, with the status bar under both. Qt's parents own the widgets, so nothing here is deleted
// by hand.
void TFrame_3D::Construye_Interfaz() {
  resize(449, 381);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  ToolBarConfig = new QToolBar(this);
  ToolBarConfig->setObjectName("ToolBarConfig");
  capa->addWidget(ToolBarConfig);

  auto* medio = new QHBoxLayout;
  medio->setContentsMargins(0, 0, 0, 0);
  medio->setSpacing(0);
  capa->addLayout(medio, 1);
  PanelCentral = new QWidget(this);
  PanelCentral->setObjectName("PanelCentral");
  medio->addWidget(PanelCentral, 1);
  PanelTracksBarsVerticales = new QWidget(this);
  PanelTracksBarsVerticales->setObjectName("PanelTracksBarsVerticales");
  PanelTracksBarsVerticales->setFixedWidth(33);
  PanelTracksBarsVerticales->hide();
  medio->addWidget(PanelTracksBarsVerticales);

  auto* central = new QVBoxLayout(PanelCentral);
  central->setContentsMargins(0, 0, 0, 0);
  central->setSpacing(0);
  auto* fila = new QHBoxLayout;
  fila->setContentsMargins(0, 0, 0, 0);
  fila->setSpacing(0);
  central->addLayout(fila, 1);
  PanelIzquierda = new QWidget(PanelCentral);
  PanelIzquierda->setObjectName("PanelIzquierda");
  auto* izquierda = new QVBoxLayout(PanelIzquierda);
  izquierda->setContentsMargins(0, 0, 0, 0);
  PaintBox3D = new TFrame_GL(PanelIzquierda);
  PaintBox3D->setObjectName("PaintBox3D");
  // Without tracking Qt reports moves only while a button is down, and FrameMouseMove would not
  // see the pointer passing over the view.
  PaintBox3D->setMouseTracking(true);
  PaintBox3D->installEventFilter(this);
  izquierda->addWidget(PaintBox3D);
  fila->addWidget(PanelIzquierda, 1);

  PanelDerecha = new QWidget(PanelCentral);
  PanelDerecha->setObjectName("PanelDerecha");
  PanelDerecha->setFixedWidth(38);
  auto* derecha = new QVBoxLayout(PanelDerecha);
  derecha->setContentsMargins(6, 4, 6, 4);
  TrackBarExageracion = new QSlider(Qt::Vertical, PanelDerecha);
  TrackBarExageracion->setObjectName("TrackBarExageracion");
  TrackBarExageracion->setFixedSize(25, 150);
  // The class library's default range; the top of the bar is the largest factor.
  TrackBarExageracion->setRange(0, 10);
  // A vertical Qt slider has its minimum at the bottom. Inverted, value 0 lies at the top, so
  // Posicion_Exageracion has to turn a factor into a position and cannot hand it over as it is.
  TrackBarExageracion->setInvertedAppearance(true);
  // A slider with the focus would take the arrow keys, which belong to the frame.
  TrackBarExageracion->setFocusPolicy(Qt::NoFocus);
  derecha->addWidget(TrackBarExageracion);
  LabelExageracionZ = new QLabel(PanelDerecha);
  LabelExageracionZ->setObjectName("LabelExageracionZ");
  derecha->addWidget(LabelExageracionZ);
  derecha->addStretch(1);
  fila->addWidget(PanelDerecha);

  StatusBar3D = new TBarraEstado3D(PanelCentral);
  StatusBar3D->setObjectName("StatusBar3D");
  StatusBar3D->Al_Pintar_Panel = [this](QPainter& p, int panel, const QRect& r) { StatusBar3DDrawPanel(p, panel, r); };
  StatusBar3D->Al_Doble_Click = [this] { StatusBar3DDblClick(); };
  central->addWidget(StatusBar3D);

  PanelSimulador = new QWidget(this);
  PanelSimulador->setObjectName("PanelSimulador");
  PanelSimulador->setFixedHeight(34);
  PanelSimulador->hide();
  capa->addWidget(PanelSimulador);

  TimerPlay = new QTimer(this);
  TimerPlay->setObjectName("TimerPlay");

  PopupMenu3D = new QMenu(this);
  PopupPlayAqui = PopupMenu3D->addAction(QString::fromUtf8(Idioma_Menu.Texto(45)));
  PopupPlayAqui3D = PopupMenu3D->addAction(QString::fromUtf8(Idioma_3D.Texto(63)));
  connect(PopupPlayAqui, &QAction::triggered, this, [this] { PopupPlayAquiClick(); });
  connect(PopupPlayAqui3D, &QAction::triggered, this, [this] { PopupPlayAqui3DClick(); });
  PopupMenuPuntoVista = new QMenu(this);
  // The entries start without text: Inicializa fills in the ones it shows, and hides the
  // simulator's and the displaced moving map's.
  MenuPuntoVistaCentral = PopupMenuPuntoVista->addAction(QString());
  MenuPuntoVistaDialogo = PopupMenuPuntoVista->addAction(QString());
  MenuPuntoVistaSeleccionarBaliza = PopupMenuPuntoVista->addAction(QString());
  MenuPuntoVistaMovingMap = PopupMenuPuntoVista->addAction(QString());
  MenuPuntoVistaMovingMapDesplazado = PopupMenuPuntoVista->addAction(QString());
  MenuPuntoVistaSimulador = PopupMenuPuntoVista->addAction(QString());
  PopupMenuVols = new QMenu(this);
  const QString piloto = QString::fromUtf8(Idioma_DorodEDE.Texto(92));
  for (int i = 0; i < 10; ++i) {
    // The first three name the pilot, each with its key.
    const QString texto = i == 0 ? "&" + piloto + " 1" : i < 3 ? piloto + " &" + QString::number(i + 1)
                                                              : QString::number(i + 1);
    // With "Pilot" as the language's word the entries read "&Pilot 1", "Pilot &2", "Pilot &3",
    // then "4" to "10". The index i passed to Sigue_Track is one less than the number shown.
    Anim[i] = PopupMenuVols->addAction(texto);
    Anim[i]->setObjectName(QString("Anim%1").arg(i + 1));
    connect(Anim[i], &QAction::triggered, this, [this, i] { nucleo_.Sigue_Track(i); });
  }
  // This view looks at a fixed place, the middle of the model's area at altitude 0, so the
  // followed object is dropped before the target is set.
  connect(MenuPuntoVistaCentral, &QAction::triggered, this, [this] {
    TPuntoCoord c;
    Area_Modelo().Centro(c);
    c.Altitud = 0;
    camara_.Seguido = nullptr;
    Asigna_Objetivo(c);
    nucleo_.Vista_Central();
  });
  connect(MenuPuntoVistaMovingMap, &QAction::triggered, this, [this] {
    nucleo_.Vista_MovingMap();
    Actualiza_Tiempo_Real();
  });
  connect(MenuPuntoVistaMovingMapDesplazado, &QAction::triggered, this, [this] { nucleo_.Vista_MovingMap_Desplazado(); });
  PopupMenuNew = new QMenu(this);
  PopupMenuConfigBotones = new QMenu(this);
  MenuBotonesCustomize = PopupMenuConfigBotones->addAction("Customize...");
  connect(MenuBotonesCustomize, &QAction::triggered, this, [this] { MenuBotonesCustomizeClick(); });
  MenuMedicionTiempos = PopupMenuConfigBotones->addAction("Frame timing");
  MenuMedicionTiempos->setObjectName("MenuMedicionTiempos");
  connect(MenuMedicionTiempos, &QAction::triggered, this, [this] { MenuMedicionTiemposClick(); });

  connect(TrackBarExageracion, &QSlider::valueChanged, this, [this] { TrackBarExageracionChange(); });
  PaintBox3D->Al_Pintar = [this] { Pinta_Frame(); };
  // The frame takes the keys, the arrows too.
  setFocusPolicy(Qt::StrongFocus);
  PaintBox3D->setFocusPolicy(Qt::StrongFocus);
  connect(TimerPlay, &QTimer::timeout, this, [this] { TimerPlayTimer(); });
  // Qt gives the widget a new context when it moves to another window (the
  // frame docked elsewhere): the view is made again on it.
  PaintBox3D->Al_Iniciar = [this] {
    // This callback runs again for a new context, so the link to the old one is dropped first. The
    // restart is posted and not called, so that it runs from the message queue after this callback
    // has returned.
    QObject::disconnect(conexion_contexto_);
    if (QOpenGLContext* c = PaintBox3D->context())
      conexion_contexto_ = connect(c, &QOpenGLContext::aboutToBeDestroyed, this, [this] { Contexto_Destruido(); });
    // The new context is there: the view can start on it.
    if (contexto_perdido_) plat::Post_Message(handle_, WM_VENTANA_CAMBIADA, 0, 0);
  };
  PaintBox3D->Al_Redimensionar = [this](int, int) { FrameResize(); };
}

// The frame can change size while the OpenGL widget does not, and the other way round, so both
// events lead to FrameResize. It only sets values from the present sizes, so running it twice does
// no harm.
void TFrame_3D::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FrameResize();
}

// ---------------------------------------------------------------------------
void TFrame_3D::Inicializa(TVisor_Senderix* visor, const TRectCoord& area, QWidget* host,
                           bool controles_desactivados, double distancia_inicial) {
  // No scene is started here. iniciado_ goes to false, so Repintate and Pinta_Frame return without
  // drawing until Inicia_3D has run through.
  controles_desactivados_ = controles_desactivados;
  distancia_inicial_ = distancia_inicial;
  camara_.Distancia_Inicial = distancia_inicial;
  PanelSimulador->hide();
  try {
    TRelojTierra reloj;
    host_ = host;
    cerrando_ = false;
    iniciado_ = false;
    visor_ = visor;
    area_ = area;
    texturas_pendientes_ = false;
    // Tracks opened before their reliefs get their ground altitudes now.
    if (visor_) visor_->Alturas_DEM_Tracks();
    Enlaza_Visor();
  } catch (...) {
    // After a failure the rest is skipped, so this call does not reach the line that lets repaint
    // messages in.
    Envia_Aviso(3001, "Undefined critical in TFrame_3D::Inicializa", 0);
    return;
  }
  MenuPuntoVistaCentral->setText(QString::fromUtf8(Idioma_Relieves.Texto(88)));
  MenuPuntoVistaDialogo->setText(QString::fromUtf8(Idioma_Relieves.Texto(89)));
  MenuPuntoVistaSeleccionarBaliza->setText(QString::fromUtf8(Idioma_Relieves.Texto(90)));
  MenuPuntoVistaMovingMap->setText(QString::fromUtf8(Idioma_Relieves.Texto(91)));
  MenuPuntoVistaSimulador->setText(QString::fromUtf8(Idioma_3D.Texto(41)));
  MenuPuntoVistaSimulador->setVisible(false);
  MenuPuntoVistaMovingMapDesplazado->setVisible(false);
  MenuBotonesCustomize->setText(QString::fromUtf8(Idioma_Menu.Texto(142)));
  nucleo_.Jugando = false;
  if (nucleo_.Modo_Simulador) simulador_3d_.Activa_Simulador();
  nucleo_.Visor = visor;
  // Playback runs on the viewer's own animator unless the host set another.
  if (visor && (!nucleo_.Animacion || nucleo_.Animacion == animacion_.get())) {
    // The assignment deletes the frame's previous animator, to which nucleo_ may still point, so
    // nucleo_ must get the new address straight after it. An animator set by the host differs from
    // animacion_ and is left alone by the test above.
    animacion_ = std::make_unique<TAnimacion_Visor3D>(*visor);
    nucleo_.Animacion = animacion_.get();
  }
  nucleo_.Controles_Desactivados = controles_desactivados;
  camara_.Seguido = nullptr;
  modo_arrastre_ = 0;
  TrackBarExageracion->setToolTip(QString::fromUtf8(Sin_Ampersand(Idioma_Relieves.Texto(7)).Texto()));
  {
    // Setting the value would otherwise fire valueChanged and run TrackBarExageracionChange as if
    // the user had moved the bar.
    const QSignalBlocker bloqueo(TrackBarExageracion);
    const double z = config ? config->Proporcion_Z.Valor() : 1.0;
    TrackBarExageracion->setValue(Posicion_Exageracion(z, TrackBarExageracion->maximum()));
  }
  Texto_Exageracion();
  Libera_Lista();
  Crea_Botones();
  Rellena_Menu_Vols();
  // Set last, so that MsgRepintar takes messages only when the viewer, the buttons and the menus
  // are in place.
  frame_inicializado = true;
}

// Gives false with a text in error when the view cannot be made. The wait ends after 3 s at the
// latest, and SetWindow then settles whether there is a usable context. A hidden widget is not
// waited for, as Qt would make its context only on showing it. User input is held back so that a
// click cannot reach a half-started frame.
bool TFrame_3D::Crea_Contexto_GL(DString& error) {
  // Qt makes the widget's context when the widget first shows in a window:
  // a frame just placed may still be waiting for that.
  if (!PaintBox3D->isValid() && PaintBox3D->isVisible()) {
    QElapsedTimer t;
    t.start();
    while (!PaintBox3D->isValid() && t.elapsed() < 3000)
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
  int bits = 0;
  const int tamanyo = config ? config->Tamanyo_Textura_3D.Valor() : 1024;
  return dc_.SetWindow(PaintBox3D, bits, color_fondo_,
                       TRectIG(0, 0, PanelIzquierda->width(), PanelIzquierda->height()), tamanyo, error);
}

// Starts or restarts the view in a fixed order: projections, context, textures, objects, model,
// lights, tracks. traza keeps the step reached and goes into the error text, so a failure in
// Aplica_Luces reads "tr=9". With vista_inicial false the target is kept as it was.
void TFrame_3D::Inicia_3D(int modo, bool vista_inicial) {
  TRelojTierra reloj;
  int traza = 0;
  dc_.Ancho_Ventana = PanelIzquierda->width();
  dc_.Alto_Ventana = PanelIzquierda->height();
  try {
    error_inicio_.Vacia();
    hover_ = false;
    redimensionado_ = false;
    Libera_Lista();
    traza = 1;
    if (visor_) {
      // Without a viewer device or its projection the previous copy stays in use.
      if (TProyeccion* p = visor_->Dc ? visor_->Dc->Get_Proyeccion() : nullptr) proyeccion_visor_.Copia(p);
    }
    proyeccion_.Copia(&proyeccion_visor_);
    // Space mode changes only the working projection, while the viewer's keeps its type for moves
    // over the map. With this type x and y depend on the altitude, so the tracks convert their
    // upper and ground points apart.
    if (config && config->Space_3D_Enabled.Valor()) proyeccion_.Asigna_Tipo(TProyeccionECEF::Numero_Esfera);
    // The value is raised in the configuration itself: a stored 1.5 becomes 3, and later reads,
    // such as the one in Actualiza_Tiempo_Real, get 3.
    if (config && config->Minimum_Altitide_MovingMap.Valor() < 3.0) config->Minimum_Altitide_MovingMap.Set_Valor(3.0);
    proyeccion_.Asigna_Metrico(1);
    proyeccion_visor_.Asigna_Metrico(1);
    dc_.Proyeccion_Modelo = &proyeccion_visor_;
    dc_.Proyeccion_Vista = &proyeccion_;
    if (vista_inicial) area_.Centro(dc_.Objetivo);
    color_fondo_ = TColorIG(uint32_t(config ? config->Color_Degradado_Arriba3.Valor() : 0));
    // Until the sky and its textures are built, the sky and the fog take the
    // background colour.
    color_cielo_ = color_niebla_ = color_fondo_;
    // A context still held from an earlier start is used again. If a new one cannot be made, the
    // method leaves before iniciado_ is set.
    if (!dc_.Hay_Contexto()) {
      traza = 2;
      DString error;
      if (!Crea_Contexto_GL(error)) {
        DString texto("OpenGL Error: ");
        texto.Anade_Texto(error.Texto());
        Envia_Aviso(3002, texto.Texto(), 0);
        return;
      }
      ventana_gl_ = handle_;
      Anota_Contexto();
      traza = 3;
      traza = 4;
    }
    traza = 6;
    // OpenGL puts textures and lists into the context that is current, so it must be made current
    // before anything is loaded.
    dc_.Activa_Contexto();
    dc_.Actualiza();
    Carga_Texturas();
    objetos_.Visor = visor_;
    Carga_Objetos_3D();
    traza = 71;
    const bool capas = Construye_Modelo(modo, vista_inicial, traza);
    traza = 72;
    traza = 73;
    traza = 8;
    traza = 80001;
    traza = 9;
    Aplica_Luces();
    traza = 10;
    capas_ = capas;
    traza = 11;
    // The tracks come after the model because their rebuild first has the model update the ground
    // heights of the tracks, and the ground lines are built from those.
    Regenera_Tracks_3D();
  } catch (const char* e) {
    // The text kept here also makes Pinta_Frame skip its drawing, until the next start empties it.
    error_inicio_ = e;
    error_inicio_.Anade_Texto(" tr=");
    error_inicio_.Anade_Entero(traza);
    DString texto("OpenGL Error:");
    texto.Anade_Texto(error_inicio_.Texto());
    Envia_Aviso(3003, texto.Texto(), 0);
    return;
  } catch (const DString& e) {
    error_inicio_ = e;
    error_inicio_.Anade_Texto(" tr=");
    error_inicio_.Anade_Entero(traza);
    DString texto("OpenGL Error:");
    texto.Anade_Texto(error_inicio_.Texto());
    Envia_Aviso(3003, texto.Texto(), 0);
    return;
  } catch (const std::exception& e) {
    DString texto("Exception TForm_Visor_3D::Inicia_3D : ");
    texto.Anade_Texto(e.what());
    texto.Anade_Texto(" tr=");
    texto.Anade_Entero(traza);
    Envia_Aviso(3004, texto.Texto(), 0);
  } catch (...) {
    error_inicio_ = "Undefined critical in TForm_Visor_3D::Inicia_3D tr=";
    error_inicio_.Anade_Entero(traza);
    Envia_Aviso(3005, error_inicio_.Texto(), 0);
    return;
  }
  iniciado_ = true;
  nucleo_.Iniciado = true;
  // The object followed before a restart may have left the viewer since, so following it ends. The
  // simulator belongs to the frame and is not looked for in the viewer.
  if (camara_.Seguido && camara_.Seguido != &simulador_3d_.Simulador && visor_ &&
      !visor_->Contiene_Elemento(static_cast<const TElementoGPS*>(camara_.Seguido)))
    camara_.Seguido = nullptr;
  if (camara_.Seguido) {
    dc_.Modo_Perspectiva();
    vista_inicial = false;
  }
  // With layers the view starts over the relief, or in perspective in space mode; without layers
  // it shows the plain model. A followed object has already cleared vista_inicial, so its view is
  // not overwritten.
  if (vista_inicial) {
    if (capas_ && !(config && config->Space_3D_Enabled.Valor()))
      Vista_Relieve();
    else if (capas_)
      Vista_Perspectiva(true);
    else
      Vista_Modelo();
    // Earlier resizes left the OpenGL size alone because iniciado_ was still false, so the size is
    // passed on now.
    FrameResize();
  }
  Actualiza_Botones();
}

void TFrame_3D::FrameResize() {
  // The other panels of the status bar keep 140 pixels: a frame 449 wide gives the first panel
  // 309.
  StatusBar3D->Pon_Ancho_Panel0(width() - 140);
  if (isVisible() && iniciado_) {
    dc_.Ancho_Ventana = PanelIzquierda->width();
    dc_.Alto_Ventana = PanelIzquierda->height();
    if (dc_.Hay_Contexto()) dc_.Redimensiona(PanelIzquierda->width(), PanelIzquierda->height());
  }
  // At 350 pixels or less the toolbar's own width is ignored, as it would otherwise keep the
  // layout from getting any narrower.
  ToolBarConfig->setSizePolicy(width() > 350 ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                               QSizePolicy::Fixed);
  redimensionado_ = true;
}

void TFrame_3D::Aplica_Luces() {
  if (config && !config->luces_activadas.Valor()) dc_.Desactiva_Luces();
}

// Gives false when the animation loop is still running: it is told to stop and the closing is left
// for later, so the caller must not take the view as closed. True means that context, lists and
// model are gone.
bool TFrame_3D::Cierra_3D() {
  // The loop must end first; the main window closes the view when it has.
  if (nucleo_.En_Bucle) {
    nucleo_.Cierra_Tras_Bucle = true;
    nucleo_.Para_Bucle();
    return false;
  }
  TRelojTierra reloj;
  // The flags fall before anything is freed, so that a paint or a repaint message arriving
  // meanwhile finds the view not started.
  nucleo_.Iniciado = false;
  frame_inicializado = false;
  iniciado_ = false;
  // The model's thread has to end before Borra_Modelo deletes the model further down.
  Acaba_Thread_Modelo();
  // Sprites and objects need the context to free their textures, so the context goes last. An
  // error here must not keep the lists and the model from being freed.
  try {
    Libera_Sprites();
    Libera_Objetos();
    dc_.Libera_Contexto();
  } catch (...) {
  }
  Libera_Lista();
  // The entries point to tracks they do not own, so they are deleted with the view and do not wait
  // for the next rebuild.
  tracks3d_.Lista.Vacia();
  if (modelo_) Borra_Modelo();
  nucleo_.Para_Sonidos_Vario();
  contexto_perdido_ = false;
  TimerPlay->stop();
  return true;
}

void TFrame_3D::Libera_Lista() { lista_.reset(); }

void TFrame_3D::Libera_Objetos() {
  // Their display lists and textures belong to the context going away.
  if (!dc_.Hay_Contexto()) return;
  dc_.Activa_Contexto();
  Lista_Objetos_Z().Vacia();
  // The compass is not a member of objetos_ and has to be named here for its lists to be freed
  // too.
  for (TObjeto3D* o : {&objetos_.Icono_Volando, &objetos_.Icono_Waypoint, &objetos_.Icono_Volando2,
                       &objetos_.Icono_Simulador, &objetos_.Caja, &Brujula_3D()})
    o->Borra_Elementos();
  objetos_.Libera_Cache_3DI();
}

void TFrame_3D::Libera_Sprites() {
  if (!dc_.Hay_Contexto()) return;
  dc_.Activa_Contexto();
  for (TTexturaIG* t : {&Textura_Volante, &Textura_Logo, &Textura_Objetivo}) t->Libera();
  Libera_Texturas_Fondo();
}

// ---------------------------------------------------------------------------
void TFrame_3D::Repintate(bool recolorea) {
  if (opengl_roto_) return;
  ultimo_error_.Vacia();
  if (!iniciado_ || cerrando_) return;
  if (recolorea) Recolorea_Modelo();
  if (pintando_) return;
  // paintGL draws the frame before repaint returns.
  PaintBox3D->repaint();
}

// Called back by the OpenGL widget whenever Qt paints it, also without a Repintate, which is why
// the tests are repeated here. pintando_ and construyendo_ turn away a paint that arrives inside
// another or during a build.
void TFrame_3D::Pinta_Frame() {
  if (opengl_roto_ || !iniciado_ || cerrando_ || pintando_ || construyendo_) return;
  pintando_ = true;
  int traza = 1;
  const uint32_t inicio = Ticks();
  try {
    traza = 2;
    Lista_Objetos_Z().Vacia();
    traza = 3;
    if (error_inicio_.Es_Vacia()) {
      traza = 4;
      dc_.Activa_Contexto();
      traza = 5;
      dc_.Borra_Pantalla();
      traza = 6;
      cielo_ = Calcula_Cielo_Espacio(dc_.Altitud_Camara(), color_cielo_);
      // The clearing colour depends on the camera's altitude and works only for clears made after
      // it is set, hence the second clear.
      dc_.Asigna_Color_Fondo(cielo_.Color_Borrado);
      dc_.Borra_Pantalla();
      traza = 7;
      // The planes and the angle limits are settled before Actualiza, so that the view is set up
      // with this frame's values.
      Calcula_Planos();
      camara_.Limita_Angulos();
      const bool colocada = dc_.Actualiza();
      traza = 8;
      // When the camera could not be placed the scene is left out, and the swap below shows just
      // the cleared background.
      if (colocada) {
        traza = 10;
        Pinta_Todo(dc_);
        traza = 11;
        // The picture is taken before the swap, since OpenGL leaves the back buffer undefined
        // after one, and before the recording text is put out.
        if (nucleo_.Grabando_AVI) {
          Graba_Fotograma_AVI();
          Texto_Grabacion();
        }
      }
      traza = 12;
      dc_.Intercambia_Buffers();
      traza = 16;
    }
    traza = 17;
    const uint32_t fin = Ticks();
    const uint32_t duracion = fin - inicio;
    // tiempos_[2] is still the mean without this frame. A frame of 620 ms just after a resize,
    // with a mean of 40 ms, brings the warning; the same frame without a resize, or with a mean of
    // 100 or more, does not.
    if (duracion > 500 && tiempos_[2] < 100 && redimensionado_ && !aviso_driver_mostrado) {
      aviso_driver_mostrado = true;
      // A box is not shown inside paintGL.
      QTimer::singleShot(0, this, [] {
        plat::Message_Box(Idioma_3D.Texto(18), Idioma_DorodEDE.Texto(1), plat::MB_OK);
      });
    }
    redimensionado_ = false;
    media_tiempos.Anade_Muestra(inicio, fin);
    tiempos_[2] = media_tiempos.Media();
    ++repintados_;
  } catch (const std::exception& e) {
    // Playback stops so that the same error does not come back with each animation frame.
    nucleo_.Jugando = false;
    ultimo_error_ = "Exception TForm_Visor_3D::Repintate : ";
    ultimo_error_.Anade_Texto(e.what());
    Envia_Aviso(3006, ultimo_error_.Texto(), 1);
  } catch (...) {
    // Steps 4 and 5 are making the context current and the first clear. A failure there sets
    // opengl_roto_, after which Repintate and Pinta_Frame return at once; a failure in a later
    // step only stops playback and sends the notice.
    if (traza == 4 || traza == 5) {
      opengl_roto_ = true;
      DString t("Senderix has detected a malfunction in the OpenGL drivers. Try updating your drivers. tr= ");
      t.Anade_Entero(traza);
      PanelIzquierda->setToolTip(QString::fromUtf8(t.Texto()));
    }
    nucleo_.Jugando = false;
    ultimo_error_ = "Undefined critical in TForm_Visor_3D::Repintate tr= ";
    ultimo_error_.Anade_Entero(traza);
    Envia_Aviso(3007, ultimo_error_.Texto(), 1);
  }
  // The handlers above do not leave the method, so this line is reached after an error too.
  // Otherwise pintando_ would stay set and block every later frame.
  pintando_ = false;
  Actualiza_Estado();
}

// Paints from back to front: the background without fog, the terrain and what stands on it, the
// tracks, and last the marks and texts over the picture. An exception is caught here, so
// Pinta_Frame still swaps the buffers and shows what was drawn so far.
void TFrame_3D::Pinta_Todo(IDC_3D_Coords& dc) {
  int traza = 2;
  try {
    dc.Reinicia_Textura();
    traza = 3;
    traza = 4;
    const bool usar = config && config->Use_3D_Fog.Valor();
    traza = 6;
    // The bands lie at the far plane: the last frame's fog must not reach them.
    dc.Activa_Niebla(false, param_niebla_);
    Pinta_Fondo(dc);
    const double densidad = config ? config->Density_3D_Fog.Valor() : 0.35;
    param_niebla_.Color = color_niebla_;
    // The colour is filled in before and the rest of the parameters here. Without a configuration
    // usar is false and the density 0.35.
    const bool niebla = Calcula_Niebla(usar, dc.Perspectiva, dc.Inclinacion, densidad, dc.Altitud_Camara(),
                                       param_niebla_);
    dc.Activa_Niebla(niebla, param_niebla_);
    traza = 61;
    dc.Activa_Profundidad(true);
    if (config && config->Space_3D_Enabled.Valor()) Pinta_Globo(dc);
    traza = 62;
    traza = 7;
    objetos_.Visor = visor_;
    objetos_.Pinta_Caja();
    traza = 8;
    Pinta_Terreno(dc);
    traza = 10;
    traza = 12;
    dc.Asigna_Color(TColorIG::Rojo());
    traza = 13;
    Pinta_Balizas_Fotos_Rutas(dc);
    traza = 15;
    objetos_.Pinta_Moviles();
    traza = 165;
    Pinta_Simulador(dc);
    traza = 17;
    objetos_.Pinta_Sprites();
    nucleo_.Sprites_Pintados = objetos_.Sprite_Pintado;
    traza = 175;
    Pinta_Tracks(dc);
    traza = 18;
    Pinta_Marca_Nuevo(dc);
    traza = 181;
    objetos_.Pinta_Objetos_Z();
    tiempos_[3] = objetos_.Tiempo_Objetos;
    Pinta_Marcas(dc);
    // Full screen leaves out the compass, the cockpit text, the graph and the logo. The sight is
    // painted in both cases and in between, so the test comes twice.
    if (!dc.Pantalla_Completa) {
      Pinta_Brujula(dc);
      Pinta_Texto_Cabina(dc);
    }
    Pinta_Mira(dc);
    if (!dc.Pantalla_Completa) {
      Pinta_Grafica(dc);
      Pinta_Logo(dc);
    }
    if (texturas_pendientes_) Pinta_Texto(dc, Idioma_3D.Texto(54));
    simulador_3d_.Volante.Pinta(dc, simulador_3d_.Simulador);
  } catch (...) {
    nucleo_.Jugando = false;
    DString t("Undefined critical in TForm_Visor_3D::Pinta_Todo tr= ");
    t.Anade_Entero(traza);
    Envia_Aviso(3008, t.Texto(), 1);
  }
}

// OpenGL applies the last transform first: the compass is mirrored in z, turned to the heading,
// tilted with the view, narrowed and moved to (-0.8, -0.8). In a window of 1600 by 800 the aspect
// is 2 and x shrinks to half, which keeps it round. A missing configuration counts as switched on.
void TFrame_3D::Pinta_Brujula(IDC_3D_Coords& dc) {
  TObjeto3D& brujula = Brujula_3D();
  if ((config && !config->Draw_Compass_3D.Valor()) || brujula.Vacio()) return;
  const double aspecto = dc.Alto() > 0 ? double(dc.Ancho()) / dc.Alto() : 1.0;
  dc.Guarda_Matrices();
  glMatrixMode(GL_MODELVIEW);
  glTranslated(-0.8, -0.8, 0);
  glScaled(1 / aspecto, 1, 1);
  glRotated(90 - dc.Inclinacion * 180 / 3.141592653589793, 1, 0, 0);
  glRotated(dc.Rumbo * 180 / 3.141592653589793 + 180, 0, 0, 1);
  glScaled(1, 1, -1);
  // Without the depth test the terrain already drawn cannot hide the compass. It goes on again for
  // whatever is painted next.
  dc.Activa_Profundidad(false);
  brujula.Pinta(vector3D(0, 0, 0), dc, 0, Tamanyo_Brujula_3D(dc.Alto()), 0, 1, 0);
  dc.Activa_Profundidad(true);
  dc.Restaura_Matrices();
}

void TFrame_3D::Pinta_Texto_Cabina(IDC_3D_Coords& dc) {
  if (nucleo_.Grabando_AVI || !camara_.Seguido || !visor_) return;
  const auto* seguido = static_cast<const TElementoGPS*>(camara_.Seguido);
  // The followed object may have been taken out of the viewer since the last frame. This is
  // checked before its name is asked for, and following it ends if it is gone.
  if (seguido != &simulador_3d_.Simulador && !visor_->Contiene_Elemento(seguido)) {
    camara_.Seguido = nullptr;
    return;
  }
  if (!Vista_Cabina_3D(dc.Distancia, dc.Viajando)) return;
  DString nombre;
  const_cast<TElementoGPS*>(seguido)->Nombre(nombre);
  const DString texto = Formatea_Idioma(Idioma_3D.Texto(53), nombre.Texto());
  dc.Activa_Profundidad(false);
  dc.Asigna_Color(TColorIG::Negro());
  dc.Guarda_Matrices();
  dc.Pinta_Texto_3D(vector3D(-0.95, 0.9, -0.9999), texto.Texto());
  dc.Restaura_Matrices();
  dc.Activa_Profundidad(true);
}

// Written at height 0.8, below the cockpit text at 0.9, so both can be on the screen together.
void TFrame_3D::Pinta_Texto(IDC_3D_Coords& dc, const char* texto) {
  dc.Activa_Profundidad(false);
  dc.Asigna_Color(TColorIG::Negro());
  dc.Guarda_Matrices();
  dc.Pinta_Texto_3D(vector3D(-0.95, 0.8, -0.9999), texto);
  dc.Restaura_Matrices();
  dc.Activa_Profundidad(true);
}

// Messages posted to handle_ arrive here, and numbers not listed are ignored.
void TFrame_3D::Receive(plat::Message& m) {
  switch (m.number) {
    case WM_REPINTAR_3D: MsgRepintar(int(m.wparam)); break;
    case WM_COMANDA_3D: MsgComanda(int(m.wparam)); break;
    case WM_BUCLE_3D: Bucle_Animacion(); break;
    case WM_VENTANA_CAMBIADA: Ventana_Cambiada(); break;
    default: break;
  }
}

void TFrame_3D::MsgRepintar(int codigo) {
  if (!frame_inicializado) {
    Envia_Aviso(3012, "Error, TFrame_3D::MsgRepintar without FRAME3D", 1);
    return;
  }
  // Between a context Qt destroyed and the start on the new one nothing is
  // made in OpenGL: the start rebuilds it all.
  if (contexto_perdido_) return;
  // Code 1 rebuilds the tracks and 2 loads the textures again, both with a recolouring of the
  // model; 4 takes over finished textures, and any other code just repaints. The work comes before
  // Repintate, so the frame drawn there already shows it.
  if (codigo == 1) Regenera_Tracks_3D();
  if (codigo == 4) Texturas_GL_Listas();
  if (codigo == 2) Carga_Texturas();
  Repintate(codigo == 1 || codigo == 2);
  Comprueba_Regeneracion();
  if (OnCamaraCambiada) OnCamaraCambiada(this);
  Actualiza_Estado();
}

// Posts and returns, so the repaint runs later from the message queue and not inside the caller.
void TFrame_3D::Pide_Repintado(int codigo) { plat::Post_Message(handle_, WM_REPINTAR_3D, uint64_t(codigo), 0); }

void TFrame_3D::Actualiza_Tiempo_Real() {
  if (!visor_) return;
  TDatosMovilMovingMap* movil = visor_->Flota.Movil_Actual();
  if (!movil) return;
  // The tracks take up the new points even when the camera stays still below: with a playback
  // delay above 0.5 s the method leaves without a repaint, and with another object followed it
  // only repaints.
  Regenera_Tracks_3D();
  if (visor_->Flota.Esta_Activo() && config && config->Animacion_Retardada.Get_Valor().Segundos() > 0.5) return;
  if (camara_.Seguido != movil) {
    Repintate();
    return;
  }
  TPuntoCoord p;
  movil->Posicion_Actual(p, true, nullptr);
  double altura = 0;
  // The target is kept at least the configured minimum above the terrain, 3 without a
  // configuration.
  camara_.Eleva_Sobre_Terreno(p, config ? config->Minimum_Altitide_MovingMap.Valor() : 3.0, altura);
  Comprueba_Regeneracion();
  if (!dc_.Perspectiva) dc_.Modo_Perspectiva();
  dc_.Objetivo = p;
  camara_.Limita_Camara_Terreno();
  // The view's heading is the mobile's plus half a turn, so a mobile heading 0 gives pi. With
  // Distancia_Fija the heading stays as the user left it.
  if (!dc_.Distancia_Fija) dc_.Rumbo = movil->Rumbo + 3.141592653589793;
  Repintate();
}

// ---------------------------------------------------------------------------
bool TFrame_3D::eventFilter(QObject* objeto, QEvent* e) {
  // The filter sits on the OpenGL widget and on the whole application, so events of any object
  // pass here. True swallows an event; those not meant for the view go on to the base class.
  const auto t = e->type();
  if (objeto == PaintBox3D) {
    // The frame's own context menu opens on the right button's release.
    if (t == QEvent::ContextMenu) return true;
    if (t == QEvent::MouseButtonDblClick) {
      auto* r = static_cast<QMouseEvent*>(e);
      const QPoint p = r->position().toPoint();
      // Qt sends a double click in place of the second press, so the press is handled here first
      // to keep the press point and the drag mode right.
      FrameMouseDown(Boton_Qt(r->button()), Estado_Qt(r->buttons() | r->button(), r->modifiers()), p.x(), p.y());
      if (r->button() == Qt::LeftButton) PaintBox3DDblClick(p.x(), p.y());
      return true;
    }
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove) {
      auto* r = static_cast<QMouseEvent*>(e);
      const QPoint p = r->position().toPoint();
      const unsigned estado = Estado_Qt(r->buttons() | r->button(), r->modifiers());
      // A release passes only the buttons still down, without the one let go, while a press
      // includes its own.
      if (t == QEvent::MouseButtonPress)
        FrameMouseDown(Boton_Qt(r->button()), estado, p.x(), p.y());
      else if (t == QEvent::MouseButtonRelease)
        FrameMouseUp(Boton_Qt(r->button()), Estado_Qt(r->buttons(), r->modifiers()), p.x(), p.y());
      else
        FrameMouseMove(estado, p.x(), p.y());
      return true;
    }
  }
  // The object may be no widget at all, as the application's filter sees everything, so its type
  // is checked before the cast. Widgets lying inside the OpenGL widget count as part of it.
  if (t == QEvent::Wheel && (objeto == PaintBox3D || (objeto->isWidgetType() &&
                                                      PaintBox3D->isAncestorOf(static_cast<QWidget*>(objeto))))) {
    auto* r = static_cast<QWheelEvent*>(e);
    // The bits 8 for Ctrl and 4 for Shift are turned back into the frame's own flags by
    // WMMouseWheel. A purely sideways turn is swallowed without effect.
    unsigned flags = 0;
    if (r->modifiers() & Qt::ControlModifier) flags |= 8;
    if (r->modifiers() & Qt::ShiftModifier) flags |= 4;
    if (r->angleDelta().y() != 0) WMMouseWheel(flags, r->angleDelta().y());
    return true;
  }
  return QWidget::eventFilter(objeto, e);
}

// Press and move both ask here, so a move can tell whether the buttons and keys still mean the
// drag that was begun.
int TFrame_3D::Modo_Raton(unsigned estado) {
  TSituacionRaton s;
  s.Perspectiva = dc_.Perspectiva;
  s.Sigue_Objeto = camara_.Seguido != nullptr;
  s.Simulador_Seguido = nucleo_.Modo_Simulador && simulador_3d_.Seguido();
  s.Edicion_Ruta = visor_ && visor_->Modo_Edicion == 15;
  s.Moviendo_Baliza = edicion_.Modo_Mover != 0;
  return Modo_Raton_3D(estado, s);
}

void TFrame_3D::FrameMouseDown(int, unsigned estado, int x, int y) {
  ultimo_raton_ = pulsacion_ = TPointIG{x, y};
  modo_arrastre_ = Modo_Raton(estado);
  if (Pulsa_Simulador(x, y)) return;
  camara_.Escala_Arrastre = 0;
  // Modes 4 to 6 take their scale once, at the press, and keep it through the drag. A press taken
  // by the simulator never gets here.
  if (modo_arrastre_ >= 4 && modo_arrastre_ <= 6) camara_.Calcula_Escala_Arrastre();
  if (modo_arrastre_ == 8) Mueve_Punto_Ruta(ultimo_raton_.x, ultimo_raton_.y);
}

void TFrame_3D::FrameMouseMove(unsigned estado, int x, int y) {
  // A move off the press point marks the gesture as a drag. Pressing at (200, 150), moving to 205
  // and coming back to release at 200 selects nothing, because the stored x is then -1000.
  if (x != pulsacion_.x || y != pulsacion_.y) pulsacion_.x = -1000;
  const int modo = Modo_Raton(estado);
  if (modo == 8 || modo == 9) {
    modo_arrastre_ = modo;
  } else {
    if (hover_) {
      hover_ = false;
      Repintate();
    }
    // Without a press, or when a key or button has changed the mode since, the move does nothing.
    // Modes 8 and 9 are edits and go on without a press.
    if (modo_arrastre_ == 0 || modo_arrastre_ != modo) return;
  }
  if (modo_arrastre_ == 8 || modo_arrastre_ == 9)
    Arrastra_Edicion(x, y);
  else if (!Arrastra_Simulador(modo_arrastre_, x, y, double(x - ultimo_raton_.x), double(y - ultimo_raton_.y)))
    camara_.Arrastra(modo_arrastre_, double(x - ultimo_raton_.x), double(y - ultimo_raton_.y));
  // The drags work with steps from the last move, so the point is stored only after it has been
  // used.
  ultimo_raton_ = TPointIG{x, y};
  Comprueba_Regeneracion();
  Camara_Cambiada();
  if (OnCamaraCambiada) OnCamaraCambiada(this);
}

void TFrame_3D::FrameMouseUp(int boton, unsigned, int x, int y) {
  modo_arrastre_ = 0;
  hover_ = false;
  Suelta_Simulador();
  // A waypoint being moved is put down by the release of any button, and neither the menu nor a
  // selection follows.
  if (edicion_.Modo_Mover != 0) {
    Mueve_Waypoint(x, y, true);
    return;
  }
  // The right button's release is the context menu's (it checks the press
  // point itself); a click elsewhere selects what lies there.
  if (boton == 1) {
    PaintBox3DContextPopup(x, y);
    return;
  }
  if (x == pulsacion_.x && y == pulsacion_.y) {
    Selecciona_Punto(x, y);
    Repintate();
  }
}

void TFrame_3D::WMMouseWheel(unsigned flags, int delta) {
  unsigned estado = 0;
  if (flags & 8) estado |= Estado_Ctrl;
  if (flags & 4) estado |= Estado_Shift;
  FrameMouseWheel(estado, delta);
}

void TFrame_3D::FrameMouseWheel(unsigned estado, int delta) {
  // Ctrl drives the simulator's speed, only in simulator mode.
  if (Rueda_Simulador(estado, delta)) return;
  double a = 0;
  // One turn of the wheel gives two values: a, the camera's step in perspective, and the factor by
  // which the scale is multiplied in the flat views. Shift changes how they are worked out.
  const double factor = TCamara_Frame_3D::Factor_Rueda(delta, estado & Estado_Shift, a);
  if (dc_.Perspectiva) {
    Paso_Camara(a, true);
    return;
  }
  dc_.Escala *= factor;
  Camara_Cambiada();
}

void TFrame_3D::Paso_Camara(double s, bool limita) {
  // When the camera does not take the step, nothing is repainted and nobody is told.
  if (!camara_.Paso_Camara(s, limita)) return;
  Comprueba_Regeneracion();
  Repintate();
  if (OnCamaraCambiada) OnCamaraCambiada(this);
}

void TFrame_3D::Camara_Cambiada() {
  nucleo_.Camara_Cambiada();
  Repintate();
}

void TFrame_3D::Acerca() {
  camara_.Acerca();
  Repintate();
}

void TFrame_3D::Aleja() {
  camara_.Aleja();
  Repintate();
}

void TFrame_3D::Vista_Modelo() {
  TPuntoCoord centro;
  Area_Modelo().Centro(centro);
  camara_.Vista_Modelo(centro);
  Repintate();
}

void TFrame_3D::Vista_Relieve() {
  const TRectCoord& area = Area_Modelo();
  TPuntoCoord centro;
  area.Centro(centro);
  camara_.Vista_Relieve(centro, area.Ancho_Metros(), area.Alto_Metros(),
                        config ? config->Angulo_Horiz_Solar_3D.Valor() : 0.0);
  Repintate();
}

void TFrame_3D::Vista_Perspectiva(bool desde_ortogonal) {
  camara_.Vista_Perspectiva(desde_ortogonal);
  Repintate();
}

// ---------------------------------------------------------------------------
void TFrame_3D::Calcula_Planos() {
  TPuntoCoord camara;
  // Without a camera position the planes of the last frame stay.
  if (!dc_.Posicion_Camara(camara)) return;
  const double suelo = Altura_Terreno(camara, 0.0);
  // The near plane goes by the height over the ground: a camera at 1500 over terrain at 600 passes
  // 900. The far plane starts from the altitude, the background type and its own last value.
  dc_.Plano_Cercano = Plano_Cercano_3D(double(camara.Altitud) - suelo);
  dc_.Plano_Lejano = Plano_Lejano_3D(camara.Altitud, config ? config->Tipo_Fondo_3D.Valor() : 0, dc_.Plano_Lejano);
}

void TFrame_3D::Regenera_Tracks_3D() {
  // Viewer and model are handed over at each rebuild, since both may have been replaced or deleted
  // since the last one.
  tracks3d_.Visor = visor_;
  tracks3d_.Modelo = modelo_.get();
  tracks3d_.Regenera_Tracks_3D();
}

void TFrame_3D::Pinta_Tracks(IDC_3D_Coords& dc) {
  // Animation mode 1 hides the sections, the icons and the lines of the tracks while playback
  // runs.
  if (nucleo_.Jugando && config && config->Modo_Animacion.Valor() == 1) return;
  if (visor_ && config && (config->See_3d_Thermals.Valor() || config->See_3d_Distances.Valor()))
    for (int i = 0; i < visor_->Vuelos.Num_Tracks(); ++i)
      if (visor_->Vuelos.Existe_Track(i) && visor_->Vuelos.Track(i).Es_Visible() && visor_->Vuelos.Track(i).Tramos)
        visor_->Vuelos.Track(i).Tramos->Pinta_3D(dc);
  objetos_.Pinta_Iconos_Tracks();
  // The setting hides only the lines; the icons above are painted either way. Without a
  // configuration the lines are shown.
  if (!config || config->See_3d_Tracks.Valor()) Pinta_Tracks_3D(dc);
}
