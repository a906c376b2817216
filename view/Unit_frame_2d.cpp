/*
 * Joins the map's Qt widgets to the viewer that draws the map. TPaintBox passes its events to
 * TFrame_2D, which hands them to TDatos_DorodEDEwin and its drawing context Contexto; these answer
 * through the frame's On... handlers or posted messages. Pide_Repintado merges paint requests in
 * the message queue, Repinta_Ahora draws into imagen_, and the paint box just copies that picture.
 * Asigna_Visor has to link frame and viewer before input or painting does anything, and the
 * destructor of either side undoes the link.
 */
#include "Unit_frame_2d.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStringList>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <map>
#include <memory>

#include "Alternativas_ruta.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Evento_gps.h"
#include "Plat_folders.h"
#include "Registra.h"
#include "Unit_form_alternativas_ruta.h"

// Counted over all frames and not reset here, so the limit on log lines holds for the whole run.
std::atomic<int32_t> TFrame_2D::Fallos_Pintado{0};

namespace {

// Scroll bars run over this many steps.
constexpr int kMax_Scroll = 300000;
// Log lines a run writes about failed paints.
constexpr int kMax_Avisos_Pintado = 9;

std::map<int, QCursor>& Cursores() {
  static std::map<int, QCursor> c;
  return c;
}

// The table filled by Carga_Cursores comes first; a number found neither there nor in the switch
// gives the plain arrow.
QCursor Cursor_Numero(int n) {
  auto& c = Cursores();
  auto i = c.find(n);
  if (i != c.end()) return i->second;
  switch (n) {
    case crCross: return QCursor(Qt::CrossCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

// The paint box: copies the screen picture; its input goes to the frame.
class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(TFrame_2D* frame) : QWidget(frame), frame_(frame) {
    setObjectName("PaintBoxGPS");
    // Moves without a button pressed are needed too: they switch the edge arrows on and off and
    // feed the magnifier.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const TDatosDib d = frame_->Imagen_Pantalla().Datos_Dib();
    // The QImage borrows the pixels without copying them, which holds because it lives only for
    // this call.
    if (d.bits && d.ancho > 0)
      p.drawImage(0, 0, QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32));
    else
      p.fillRect(rect(), Qt::white);
  }
  void resizeEvent(QResizeEvent*) override {
    // The size is stored at once, so Tamanyo answers with the new one even before the queued
    // repaint has run.
    frame_->Ancho_Vista = width();
    frame_->Alto_Vista = height();
    frame_->Pide_Repintado(&Repintado_Normal);
  }
  // Requests made while the frame was hidden were dropped by Pide_Repintado, so becoming visible
  // has to ask again.
  void showEvent(QShowEvent*) override { frame_->Pide_Repintado(&Repintado_Normal); }
  void mousePressEvent(QMouseEvent* e) override {
    frame_->Raton_Pulsado(Punto(e), e->button(), e->modifiers());
  }
  void mouseMoveEvent(QMouseEvent* e) override { frame_->Raton_Movido(Punto(e), e->buttons(), e->modifiers()); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    frame_->Raton_Soltado(Punto(e), e->button(), e->modifiers());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) frame_->Doble_Clic(Punto(e));
  }
  void contextMenuEvent(QContextMenuEvent* e) override { frame_->Menu_Contextual(TPointIG(e->pos().x(), e->pos().y())); }
  // Only the data tree's element records are taken.
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasFormat(Mime_Elemento_Senderix)) e->acceptProposedAction();
  }
  // Entering the box is accepted by format alone; here the frame also decides by the place under
  // the pointer, and may refuse one spot and take the next.
  void dragMoveEvent(QDragMoveEvent* e) override {
    const QPoint q = e->position().toPoint();
    if (e->mimeData()->hasFormat(Mime_Elemento_Senderix) &&
        frame_->Arrastre_Sobre(e->mimeData()->data(Mime_Elemento_Senderix), TPointIG(q.x(), q.y())))
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    const QPoint q = e->position().toPoint();
    if (e->mimeData()->hasFormat(Mime_Elemento_Senderix) &&
        frame_->Suelta(e->mimeData()->data(Mime_Elemento_Senderix), TPointIG(q.x(), q.y())))
      e->acceptProposedAction();
    else
      e->ignore();
  }

 private:
  static TPointIG Punto(QMouseEvent* e) {
    const QPoint q = e->position().toPoint();
    return TPointIG(q.x(), q.y());
  }
  TFrame_2D* frame_;
};

class TPaintBoxLeyenda : public QWidget {
 public:
  explicit TPaintBoxLeyenda(QWidget* parent) : QWidget(parent) { setObjectName("PaintBoxLeyenda"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
  }
};

}  // namespace

// Fills the table behind Cursor_Numero. A picture in the program's cursors folder replaces the Qt
// shape; one that is missing or cannot be loaded leaves the shape, so each number listed gets a
// cursor.
void Carga_Cursores() {
  struct Entrada {
    int numero;
    const char* nombre;
    Qt::CursorShape forma;
  };
  static const Entrada entradas[] = {
      {CURSOR_MANO, "CURSORMANO", Qt::OpenHandCursor},
      {CURSOR_MANO_CERRADA, "CURSORMANOCERRADA", Qt::ClosedHandCursor},
      {CURSOR_ZOOM2, "CURSORZOOM2", Qt::CrossCursor},
      {CURSOR_EDITLINEA, "CURSOREDITLINEA", Qt::CrossCursor},
      {CURSOR_SELECT, "CURSORSELECT", Qt::ArrowCursor},
      {CURSOR_DRAGPLUS, "CURSORDRAGPLUS", Qt::DragCopyCursor},
      {CURSOR_UP, "CURSORUP", Qt::UpArrowCursor},
      {CURSOR_DOWN, "CURSORDOWN", Qt::SizeVerCursor},
      {CURSOR_LEFT, "CURSORLEFT", Qt::SizeHorCursor},
      {CURSOR_RIGHT, "CURSORRIGHT", Qt::SizeHorCursor},
      {CURSOR_PINCELCIRC, "PINCELCIRC", Qt::CrossCursor},
  };
  auto& c = Cursores();
  for (const Entrada& e : entradas) {
    const QString f = QString::fromStdString(plat::Program_Folder()) + "/cursors/" + e.nombre + ".png";
    QImage imagen;
    if (QFile::exists(f) && imagen.load(f)) {
      // The picture names its hot spot ("x,y"); without one, its centre.
      int x = imagen.width() / 2, y = imagen.height() / 2;
      // Both numbers must parse and lie inside the picture: for 32 x 32, "5,7" gives (5, 7), while
      // "40,7" or a lone "5" keeps the centre (16, 16).
      const QStringList punto = imagen.text("HotSpot").split(',');
      bool ok_x = false, ok_y = false;
      if (punto.size() == 2) {
        const int px = punto[0].trimmed().toInt(&ok_x), py = punto[1].trimmed().toInt(&ok_y);
        if (ok_x && ok_y && px >= 0 && py >= 0 && px < imagen.width() && py < imagen.height()) {
          x = px;
          y = py;
        }
      }
      c[e.numero] = QCursor(QPixmap::fromImage(imagen), x, y);
    } else
      c[e.numero] = QCursor(e.forma);
  }
}

// ---------------------------------------------------------------------------
void TInterfaceGraficoGPSwin::Tamanyo(int& ancho, int& alto) const {
  // A set rectangle wins over the frame, and its right and bottom edges are taken as width and
  // height, so it is meant to begin at 0, 0. With neither, 10 x 10 avoids an empty size.
  if (Hay_Rect_Pantalla) {
    ancho = Rect_Pantalla.right;
    alto = Rect_Pantalla.bottom;
  } else if (Frame) {
    ancho = Frame->Ancho_Vista;
    alto = Frame->Alto_Vista;
  } else {
    ancho = alto = 10;
  }
}

void TInterfaceGraficoGPSwin::Pide_Repintado(const TOpcionesRepintado* peticion) {
  if (Frame) Frame->Pide_Repintado(peticion);
}

void TInterfaceGraficoGPSwin::Pide_Repintado_Externo(const TOpcionesRepintado* peticion) {
  // The host's handler takes the request when there is one; otherwise it goes to this frame alone.
  if (Frame && Frame->OnPideRepintado)
    Frame->OnPideRepintado(peticion);
  else
    Pide_Repintado(peticion);
}

void TInterfaceGraficoGPSwin::Pon_Escala(double escala) {
  // The base class takes the scale first, so the handler runs with the context already changed.
  IDC_Senderix::Pon_Escala(escala);
  if (Frame && Frame->OnCambioEscala) Frame->OnCambioEscala(escala);
}

void TInterfaceGraficoGPSwin::Pon_Scroll_Vertical(double posicion, double pagina) {
  if (!Frame) return;
  Frame->Pon_Scroll(true, posicion, pagina);
  // Only the vertical bar reports the shift, so a change that sets both bars calls the handler
  // once.
  if (Frame->OnVistaDesplazada) Frame->OnVistaDesplazada();
}

void TInterfaceGraficoGPSwin::Pon_Scroll_Horizontal(double posicion, double pagina) {
  if (Frame) Frame->Pon_Scroll(false, posicion, pagina);
}

void TInterfaceGraficoGPSwin::Rectangulo_Zoom_Cambia(const TRectIG&, bool) {
  // The rubber band is drawn over the screen picture, which the next paint
  // puts back; nothing is drawn in XOR.
  if (Frame) Frame->Pide_Repintado(nullptr);
}

// ---------------------------------------------------------------------------
std::function<bool(TDatos_DorodEDEwin&, TBaliza*, bool)> TDatos_DorodEDEwin::Editor_Baliza;

TDatos_DorodEDEwin::TDatos_DorodEDEwin(plat::Handle ventana) : TVisor_Senderix(&Contexto), ventana_(ventana) {
  // The live threads' notices (0x1452) reach the main window through the queue.
  delete Evento_Datos;
  Evento_Datos = new TEventoGPSVentana(ventana);
}

TDatos_DorodEDEwin::~TDatos_DorodEDEwin() {
  // The worker's notice calls this binding: it ends before the binding goes.
  Para_Hilo_Lupa();
  // The window's handlers hold a pointer to this viewer, so it must not outlive it. Deleting null,
  // when it was not opened, does nothing.
  delete form_alternativas_.data();
  // The frame drops its pointers and takes its canvas off Contexto while Contexto still exists.
  if (Frame) Frame->Asigna_Visor(nullptr);
}

int TDatos_DorodEDEwin::Mensaje(const char* texto, const char* titulo, unsigned flags) {
  if (Frame && Frame->OnMensaje) return Frame->OnMensaje(texto, titulo, flags);
  return TVisor_Senderix::Mensaje(texto, titulo, flags);
}

void TDatos_DorodEDEwin::Pide_Repintado(const TOpcionesRepintado* opciones) {
  if (!Frame) return;
  // The handler gets Repintado_Normal in place of null, while the frame takes null as a request
  // that does not force a full redraw.
  if (Frame->OnPideRepintado)
    Frame->OnPideRepintado(opciones ? opciones : &Repintado_Normal);
  else
    Frame->Pide_Repintado(opciones);
}

void TDatos_DorodEDEwin::Actualiza_Estado_Comandas() {
  if (Frame && Frame->OnActualizaComandos) Frame->OnActualizaComandos();
}

void TDatos_DorodEDEwin::Datos_Cambiados(TElementoGPS* elem) {
  if (Frame && Frame->OnDatosCambiados) Frame->OnDatosCambiados(elem);
}

TForm_Alternativas_Ruta* TDatos_DorodEDEwin::Form_Alternativas() const { return form_alternativas_.data(); }

void TDatos_DorodEDEwin::Muestra_Alternativas(bool rellena) {
  // With no alternatives left the window goes away; otherwise it is made on first need, filled,
  // and moved off the point the routes are about.
  if (!Alternativas || Alternativas->Num_Alternativas() == 0) {
    // It may be the window's own double click that emptied the list.
    if (TForm_Alternativas_Ruta* f = form_alternativas_.data()) {
      // Cleared before the delayed deletion, so a new list arriving meanwhile opens its own window
      // and does not reuse the dying one.
      form_alternativas_ = nullptr;
      f->hide();
      f->deleteLater();
    }
    return;
  }
  if (!form_alternativas_) {
    auto* f = new TForm_Alternativas_Ruta(Frame ? Frame->window() : nullptr);
    form_alternativas_ = f;
    f->OnClick = [this](int i) { Marca_Alternativa(i); };
    // Taken once the list's own handling is over: taking it refills the list.
    f->OnDobleClick = [this, f](int i) { QTimer::singleShot(0, f, [this, i] { Acepta_Alternativa(i); }); };
    // A new window has no rows yet, so it is filled whatever the caller asked.
    rellena = true;
  }
  form_alternativas_->Muestra(Alternativas.get(), rellena);
  // Qt centres it on the main window, over the point and its arrows, where
  // the next click must go: it moves aside unless it is aside already.
  TPointIG p;
  // Only a refill may move the window; a mere refresh leaves it where the user put it. It also
  // stays when the centre has no pixel in the view.
  if (!rellena || !Frame || !Frame->PaintBoxGPS || !Dc->Coord_a_Pixel(Alternativas->Centro, p)) return;
  QWidget* mapa = Frame->PaintBoxGPS;
  const QPoint punto = mapa->mapToGlobal(QPoint(p.x, p.y));
  TForm_Alternativas_Ruta* f = form_alternativas_.data();
  const QRect marco = f->frameGeometry();
  // A square centred on the point: a reach of 50 would give 101 pixels a side, 50 each way plus
  // the point itself.
  const QRect libre(punto.x() - Alcance_Flechas, punto.y() - Alcance_Flechas, 2 * Alcance_Flechas + 1,
                    2 * Alcance_Flechas + 1);
  if (!marco.intersects(libre)) return;
  const QPoint esquina = TForm_Alternativas_Ruta::Posicion_Fuera_De(QRect(mapa->mapToGlobal(QPoint(0, 0)), mapa->size()),
                                                                   marco.size(), punto, Alcance_Flechas);
  // The corner was worked out for the outer frame; the difference between pos() and the frame's
  // corner is carried over, and is zero where the two agree.
  f->move(esquina + (f->pos() - marco.topLeft()));
}

void TDatos_DorodEDEwin::Restablece_Herramienta() {
  if (Frame) Frame->Modo_Seleccion();
}

void TDatos_DorodEDEwin::Pon_Cursor_Mapa(int cursor) {
  if (Frame) Frame->Pon_Cursor(cursor);
}

void TDatos_DorodEDEwin::Notifica_Estado_Herramienta() {
  if (Frame && Frame->OnActualizaEstado) Frame->OnActualizaEstado();
}

void TDatos_DorodEDEwin::Muestra_Leyenda(bool visible) {
  if (Frame && Frame->OnMuestraLeyenda) Frame->OnMuestraLeyenda(visible);
}

void TDatos_DorodEDEwin::Vista_Desplazada() {
  if (Frame && Frame->OnVistaDesplazada) Frame->OnVistaDesplazada();
}

// Without a frame or a handler the answer is that nothing is being recorded.
bool TDatos_DorodEDEwin::Grabando() { return Frame && Frame->OnEstadoGrabacion && Frame->OnEstadoGrabacion(); }

int TDatos_DorodEDEwin::Elemento_Creado(TElementoGPS* elem, int flag, int comando) {
  return Frame && Frame->OnSeleccionaYMuestra && Frame->OnSeleccionaYMuestra(elem, flag != 0, comando) ? 1 : 0;
}

TVisor_Senderix::TTextoVideo* TDatos_DorodEDEwin::Grabador_Video() {
  return Frame && Frame->OnVideoActivo ? Frame->OnVideoActivo() : nullptr;
}

void TDatos_DorodEDEwin::Actualiza_Titulo() {
  Compone_Titulo();
  if (Frame && Frame->OnActualizaTitulo) Frame->OnActualizaTitulo();
}

// Sorts notices by receiver: live data goes to the main window, 5598 and 5599 go to the frame's
// Receive, and other numbers are dropped.
void TDatos_DorodEDEwin::Relevo_Tiempo_Real(uint32_t id, uint64_t wparam, int64_t lparam) {
  switch (id) {
    case WM_DATOS_TIEMPO_REAL: plat::Post_Message(ventana_, id, wparam, lparam); break;
    case 5598:
    case 5599:
      // Other threads reach the frame only through the queue.
      if (Frame) plat::Post_Message(Frame->Handle(), id, wparam, lparam);
      break;
    default: break;
  }
}

void TDatos_DorodEDEwin::Texto_Estado(TColorIG, const char* texto) {
  if (Frame && Frame->Panel_Estado[0]) Frame->Panel_Estado[0]->setText(QString::fromUtf8(texto ? texto : ""));
}

void TDatos_DorodEDEwin::Texto_Estado_2(const char* texto) {
  if (Frame && Frame->Panel_Estado[1]) Frame->Panel_Estado[1]->setText(QString::fromUtf8(texto ? texto : ""));
}

void TDatos_DorodEDEwin::Aviso() { plat::Post_Message(ventana_, WM_AVISO_VISOR); }

void TDatos_DorodEDEwin::Aviso_Fichero(const char* fichero) {
  // The name is copied into a string that travels with the message, so the caller's buffer may go
  // as soon as this returns; null becomes an empty name.
  plat::Post_Message(ventana_, WM_FICHERO_VISOR, 0, 0,
                     std::make_unique<plat::Value_Payload<std::string>>(fichero ? fichero : ""));
}

// The magnifier's worker calls this, so it only posts and touches no widget.
void TDatos_DorodEDEwin::Lupa_Lista() { plat::Post_Message(ventana_, WM_LUPA_LISTA); }

// ---------------------------------------------------------------------------
TFrame_2D::TFrame_2D(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_2D");
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  ToolBarVistas = new QToolBar(this);
  ToolBarVistas->setObjectName("ToolBarVistas");
  ToolBarVistas->setIconSize(QSize(25, 25));
  raiz->addWidget(ToolBarVistas);
  ToolBarEditPolilineas2 = new QToolBar(this);
  ToolBarEditPolilineas2->setObjectName("ToolBarEditPolilineas2");
  LabelEditPolilineas = new QLabel(ToolBarEditPolilineas2);
  QFont negrita = LabelEditPolilineas->font();
  negrita.setBold(true);
  LabelEditPolilineas->setFont(negrita);
  ToolBarEditPolilineas2->addWidget(LabelEditPolilineas);
  ToolBarEditPolilineas2->hide();
  raiz->addWidget(ToolBarEditPolilineas2);

  auto* fila = new QHBoxLayout;
  fila->setSpacing(0);
  auto* mapa = new QGridLayout;
  mapa->setSpacing(0);
  PaintBoxGPS = new TPaintBox(this);
  ScrollBarVertical = new QScrollBar(Qt::Vertical, this);
  ScrollBarVertical->setObjectName("ScrollBarVertical");
  ScrollBarHorizontal = new QScrollBar(Qt::Horizontal, this);
  ScrollBarHorizontal->setObjectName("ScrollBarHorizontal");
  for (QScrollBar* b : {ScrollBarVertical, ScrollBarHorizontal}) {
    b->setRange(0, kMax_Scroll);
    b->setFocusPolicy(Qt::NoFocus);
  }
  mapa->addWidget(PaintBoxGPS, 0, 0);
  mapa->addWidget(ScrollBarVertical, 0, 1);
  mapa->addWidget(ScrollBarHorizontal, 1, 0);
  fila->addLayout(mapa, 1);
  Panel_ColorV = new QWidget(this);
  Panel_ColorV->setObjectName("Panel_ColorV");
  Panel_ColorV->setFixedWidth(60);
  auto* leyenda = new QVBoxLayout(Panel_ColorV);
  leyenda->setContentsMargins(0, 0, 0, 0);
  PaintBoxLeyenda = new TPaintBoxLeyenda(Panel_ColorV);
  leyenda->addWidget(PaintBoxLeyenda);
  Panel_ColorV->hide();
  fila->addWidget(Panel_ColorV);
  raiz->addLayout(fila, 1);

  PopupMenuNew = new QMenu(this);
  PopupMenuNew->setObjectName("PopupMenuNew");
  Crea_Menu_Multiseleccion();

  QObject::connect(ScrollBarVertical, &QScrollBar::valueChanged, this, [this](int v) {
    // Pon_Scroll moves the bar too; the flag keeps that from coming back as a scroll by the user
    // and moving the view again.
    if (poniendo_scroll_ || !dc_ || ScrollBarVertical->maximum() <= 0) return;
    // The context takes a fraction from 0 to 1: value 135000 of a maximum of 270000 is 0.5.
    dc_->Pos_Scroll_Vertical(double(v) / ScrollBarVertical->maximum());
    if (OnVistaDesplazada) OnVistaDesplazada();
  });
  QObject::connect(ScrollBarHorizontal, &QScrollBar::valueChanged, this, [this](int v) {
    if (poniendo_scroll_ || !dc_ || ScrollBarHorizontal->maximum() <= 0) return;
    dc_->Pos_Scroll_Horizontal(double(v) / ScrollBarHorizontal->maximum());
    if (OnVistaDesplazada) OnVistaDesplazada();
  });
  // Registered last, so the widgets that the message handlers use exist before a message can
  // arrive.
  handle_ = plat::Register_Receiver(this);
}

TFrame_2D::~TFrame_2D() {
  // Done first, so no queued message reaches a frame that is being taken apart.
  plat::Unregister_Receiver(handle_);
  if (visor_) {
    visor_->Frame = nullptr;
    visor_->Contexto.Frame = nullptr;
    // The viewer may live on, but the canvas belongs to the frame and is deleted below, so the
    // context has to let go of it first.
    visor_->Contexto.Set_Canvas(nullptr);
  }
  delete canvas_;
}

void TFrame_2D::Asigna_Visor(TDatos_DorodEDEwin* visor) {
  // The viewer linked before loses the frame and its canvas; otherwise it would go on calling and
  // drawing through them.
  if (visor_ && visor_ != visor) {
    visor_->Frame = nullptr;
    visor_->Contexto.Frame = nullptr;
    visor_->Contexto.Set_Canvas(nullptr);
  }
  visor_ = visor;
  // dc_ is set and cleared together with visor_, which is why the mouse methods test only visor_
  // before using dc_.
  dc_ = visor ? &visor->Contexto : nullptr;
  if (!visor) return;
  visor->Frame = this;
  visor->Contexto.Frame = this;
  Ancho_Vista = PaintBoxGPS->width();
  Alto_Vista = PaintBoxGPS->height();
  Aplica_Colores();
  Actualiza_Cursor(false);
}

void TFrame_2D::Asigna_Barra_Estado(QStatusBar* barra) {
  for (int i = 0; i < 2; ++i) {
    Panel_Estado[i] = new QLabel(barra);
    Panel_Estado[i]->setObjectName(QString("Panel_Estado_%1").arg(i));
    // The first label keeps its natural width and the second takes the rest of the bar.
    // Texto_Estado writes to the first and Texto_Estado_2 to the second; until this has run, their
    // texts are dropped.
    barra->addWidget(Panel_Estado[i], i == 0 ? 0 : 1);
  }
}

// ---------------------------------------------------------------------------
void TFrame_2D::Pide_Repintado(const TOpcionesRepintado* opciones) {
  QWidget* panel = parentWidget() ? parentWidget() : this;
  // A hidden frame drops the request; the paint box asks again when it is shown.
  if (!panel->isVisible() || !isVisible()) return;
  // A full redraw asked while a repaint is pending still counts: the data
  // may have changed after a request that only moved the view.
  if (opciones && opciones->Reconstruye_Base && dc_) dc_->Redibujado_Total = true;
  // One queued message serves many requests: ten mouse moves before the queue is read cost one
  // paint. The queue is checked as well as the flag, so a request made during a paint, whose
  // message is already taken out, still posts a new one.
  if (pendiente_ && plat::Message_Pending(handle_, WM_REPINTAR_FRAME)) return;
  pendiente_ = true;
  plat::Post_Message(handle_, WM_REPINTAR_FRAME);
}

void TFrame_2D::Receive(plat::Message& m) {
  switch (m.number) {
    case WM_REPINTAR_FRAME: Repinta_Ahora(); break;
    case WM_MENU_SELECCION_CERRADO: WMMenuSeleccionCerrado(); break;
    case 5598: Pide_Repintado(&Repintado_Normal); break;
    case 5599:
      if (visor_) {
        TTemps t;
        // The animation time comes as whole seconds in wparam, so 90 is a minute and a half.
        t.Pon_Segundos(double(m.wparam));
        visor_->Pon_Tiempo_Animacion(t, -1);
      }
      break;
    default: break;
  }
}

void TFrame_2D::Repinta_Ahora() {
  // With no viewer, or a context factor above 1.1, nothing is painted; the flag is still cleared
  // so that later requests can post.
  if (!visor_ || !dc_ || dc_->factor > 1.1) {
    pendiente_ = false;
    return;
  }
  try {
    // Tells the error text below how far the paint got: 0 preparing the picture, 1 in the viewer,
    // 3 in the OnDespuesPintar handler.
    Paso_Pintura = 0;
    // A box without area still gets a picture of 1 x 1.
    const int ancho = std::max(1, PaintBoxGPS->width()), alto = std::max(1, PaintBoxGPS->height());
    Ancho_Vista = ancho;
    Alto_Vista = alto;
    if (primer_repintado_ || imagen_.Ancho() != ancho || imagen_.Alto() != alto) {
      primer_repintado_ = false;
      // The order matters: the picture is made anew, the canvas is built on its HDC, and the
      // context gets that canvas before view and transformation are worked out for the new size.
      // The full redraw is needed because the new picture holds nothing of the last paint.
      imagen_.Crea(ancho, alto);
      delete canvas_;
      canvas_ = new TCanvasIG(imagen_.Get_HDC());
      dc_->Set_Canvas(canvas_);
      dc_->Prepara_Vista();
      dc_->Calcula_Transformacion();
      dc_->Redibujado_Total = true;
    }
    Paso_Pintura = 1;
    visor_->Pinta_Vista();
    Paso_Pintura = 2;
    Paso_Pintura = 3;
    if (OnDespuesPintar) OnDespuesPintar();
    Paso_Pintura = 4;
  } catch (...) {
    // Every failure is one the class library would not have recognised.
    try {
      const int n = ++Fallos_Pintado;
      DString texto;
      texto.Formatea("Undefined Internal Error Drawing (%d)", Paso_Pintura.load());
      // The first nine failures are logged; later ones are only counted, so a paint that fails
      // each time does not flood the log.
      if (n <= kMax_Avisos_Pintado)
        if (TRegistra* r = Registro_Global.load()) r->Anota(texto.Texto());
      // The text is drawn into the map picture itself, so the user sees the failure in place. If
      // this fails as well, the inner catch drops it.
      if (dc_->Get_Canvas()) {
        dc_->Set_Modo_Fondo(OPAQUE);
        dc_->Set_Color_Texto(TColorIG::Negro());
        dc_->Set_Color_Fondo(TColorIG::Blanco());
        dc_->Escribe_Texto(20, 20, texto.Texto());
      }
    } catch (...) {
    }
  }
  // Reached after a failure too, so the next request is not held up and whatever was drawn, the
  // error text included, gets on screen.
  pendiente_ = false;
  PaintBoxGPS->update();
}

// ---------------------------------------------------------------------------
void TFrame_2D::Pon_Cursor(int numero) {
  // The number is kept because it is state, not just looks: Cursor_Es_Flecha and Raton_Soltado
  // decide by it what a press or release means.
  cursor_ = numero;
  PaintBoxGPS->setCursor(Cursor_Numero(numero));
}

void TFrame_2D::Actualiza_Cursor(bool pan) {
  const int modo = dc_ ? dc_->Modo : TZoomScrolls::Modo_Normal;
  int c = crArrow;
  // The order of the tests is the priority. While a set is edited in Modo_Mover, pan true shows
  // the hand and pan false the cross, because editing comes before the plain modes.
  if (pan && modo == TZoomScrolls::Modo_Mover)
    c = CURSOR_MANO;
  else if (visor_ && (visor_->Cjto_Editado || visor_->Modo_Edicion == 15 || visor_->Modo_Edicion == 21))
    c = crCross;
  else if (modo == 4)
    c = CURSOR_PINCELCIRC;
  else if (modo == TZoomScrolls::Modo_Zoom)
    c = CURSOR_ZOOM2;
  else if (modo == TZoomScrolls::Modo_Seleccion)
    c = CURSOR_SELECT;
  else if (modo == TZoomScrolls::Modo_Mover)
    c = CURSOR_MANO;
  Pon_Cursor(c);
}

// Relies on the four arrow numbers lying together, with CURSOR_UP the lowest and CURSOR_RIGHT the
// highest; renumbering them would break the edge commands.
bool TFrame_2D::Cursor_Es_Flecha() const { return cursor_ >= CURSOR_UP && cursor_ <= CURSOR_RIGHT; }

void TFrame_2D::Cursor_Bordes(int x, int y) {
  if (config_visor && !config_visor->Use_Cursor_Arrows.Valor()) return;
  const int w = PaintBoxGPS->width(), h = PaintBoxGPS->height();
  int c = 0;
  // The top and left bands are pixels 0 to 3; the bottom and right ones begin 5 pixels before the
  // size, at 395 for a height of 400. The first match wins in a corner: (2, 2) is up, and the
  // bottom left corner is left.
  if (y >= 0 && y <= 3)
    c = CURSOR_UP;
  else if (x >= 0 && x <= 3)
    c = CURSOR_LEFT;
  else if (y >= h - 5 && y <= h)
    c = CURSOR_DOWN;
  else if (x >= w - 5 && x <= w)
    c = CURSOR_RIGHT;
  if (c) {
    // Away from the edges only an arrow is replaced, so the cursor of a running tool or drag is
    // not disturbed.
    if (cursor_ != c) Pon_Cursor(c);
  } else if (Cursor_Es_Flecha()) {
    Actualiza_Cursor(false);
  }
}

void TFrame_2D::Modo_Seleccion() {
  // The polyline submode is reset even when the mode is normal already, except for submode 4,
  // which is left alone.
  if (visor_ && visor_->Submodo_Polilinea != 4) visor_->Submodo_Polilinea = 0;
  if (!dc_ || dc_->Modo == TZoomScrolls::Modo_Normal) return;
  dc_->Modo = TZoomScrolls::Modo_Normal;
  Actualiza_Cursor(false);
  if (OnActualizaComandos) OnActualizaComandos();
}

void TFrame_2D::Aplica_Colores() {
  const bool noche = config && config->Vision_Nocturna.Valor();
  QPalette p = PaintBoxGPS->palette();
  p.setColor(QPalette::Window, noche ? Qt::black : Qt::white);
  PaintBoxGPS->setPalette(p);
  // Without a configuration the bars are shown, as the map is drawn on white.
  const bool scrolls = !config_visor || config_visor->View_Scrolls.Valor();
  ScrollBarVertical->setVisible(scrolls);
  ScrollBarHorizontal->setVisible(scrolls);
}

void TFrame_2D::Pon_Scroll(bool vertical, double posicion, double pagina) {
  QScrollBar* b = vertical ? ScrollBarVertical : ScrollBarHorizontal;
  // A page outside 0 to 1 gives the bar no meaningful range, so it is hidden.
  if (pagina < 0 || pagina > 1) {
    b->hide();
    return;
  }
  if (config_visor && !config_visor->View_Scrolls.Valor()) return;
  b->show();
  poniendo_scroll_ = true;
  // Page 0.1 at position 0.5 gives a page step of 30000, a range of 0 to 270000, a single step of
  // 3000 and the value 135000, which the valueChanged handler would read back as 0.5.
  const int pag = std::max(1, int(std::lround(pagina * kMax_Scroll)));
  b->setRange(0, std::max(0, kMax_Scroll - pag));
  b->setPageStep(pag);
  b->setSingleStep(std::max(1, pag / 10));
  b->setValue(int(std::lround(posicion * (kMax_Scroll - pag))));
  poniendo_scroll_ = false;
}

// ---------------------------------------------------------------------------
void TFrame_2D::Empieza_Comando(int id) {
  // Starts a command that lasts while the button is down: repite_comando_ makes the next release
  // send -1 to end it. The mode goes back to normal so that the held button does not drag or zoom
  // as well.
  if (!OnComandoPulsado) return;
  OnComandoPulsado(this, id, 0, true);
  repite_comando_ = true;
  if (dc_) dc_->Modo = TZoomScrolls::Modo_Normal;
}

void TFrame_2D::Raton_Pulsado(const TPointIG& p, Qt::MouseButton boton, Qt::KeyboardModifiers teclas) {
  if (boton != Qt::LeftButton || !visor_) return;
  // Set before the keys are looked at, since Raton_Movido needs it for drags begun with Ctrl,
  // Shift or Alt too.
  pulsado_izq_ = true;
  if (teclas & Qt::ControlModifier) {
    visor_->Raton_Pulsado_Ctrl(p);
    return;
  }
  // Shift acts on the release.
  if (teclas & Qt::ShiftModifier) return;
  if (teclas & Qt::AltModifier) {
    visor_->Raton_Pulsado_Alt(p);
    return;
  }
  if (!config_visor || config_visor->Use_Cursor_Arrows.Valor()) {
    // Checked again on the press, as the pointer may have reached the edge without a move being
    // seen.
    Cursor_Bordes(p.x, p.y);
    if (Cursor_Es_Flecha()) {
      static constexpr int comandos[] = {132, 133, 134, 135};
      // Up, down, left and right send 132, 133, 134 and 135; this is the order of the table, not
      // that of the tests in Cursor_Bordes.
      Empieza_Comando(comandos[cursor_ == CURSOR_UP ? 0 : cursor_ == CURSOR_DOWN ? 1 : cursor_ == CURSOR_LEFT ? 2 : 3]);
      return;
    }
  }
  const int modo = dc_->Modo;
  // The hand closes while the button is down, and Raton_Soltado opens it again. Modo_Edicion 21
  // keeps its own cursor.
  if (modo == TZoomScrolls::Modo_Mover && visor_->Modo_Edicion != 21)
    Pon_Cursor(CURSOR_MANO_CERRADA);
  else if (modo == TZoomScrolls::Modo_Zoom && visor_->Modo_Edicion != 21)
    Pon_Cursor(CURSOR_ZOOM2);
  else if (modo == TZoomScrolls::Modo_Seleccion)
    Pon_Cursor(CURSOR_SELECT);
  visor_->Raton_Pulsado(p);
}

void TFrame_2D::Raton_Movido(const TPointIG& p, Qt::MouseButtons botones, Qt::KeyboardModifiers teclas) {
  if (!visor_) return;
  try {
    // The button must be down and its press must have come through this frame, so a drag begun in
    // another widget does not count.
    const bool arrastrando = (botones & Qt::LeftButton) && pulsado_izq_;
    const bool ctrl = teclas & Qt::ControlModifier;
    if (ctrl) Modo_Seleccion();
    if (!arrastrando && !visor_->Sin_Referencia()) Cursor_Bordes(p.x, p.y);
    // The viewer may itself turn a normal press into Modo_Mover once the pointer moves; comparing
    // the mode before and after closes the hand at that moment.
    const int antes = dc_->Modo;
    visor_->Raton_Movido(p, arrastrando, ctrl);
    if (OnSigueLupa && !visor_->Sin_Referencia()) OnSigueLupa(p);
    if (antes == TZoomScrolls::Modo_Normal && dc_->Modo == TZoomScrolls::Modo_Mover && visor_->Modo_Edicion != 21)
      Pon_Cursor(CURSOR_MANO_CERRADA);
    if (arrastrando) Pide_Repintado(nullptr);
    Actualiza_Hint(p, arrastrando);
  } catch (...) {
    // A failing move is dropped: the next one tries again.
  }
}

void TFrame_2D::Raton_Soltado(const TPointIG& p, Qt::MouseButton boton, Qt::KeyboardModifiers teclas) {
  if (!visor_) return;
  // The release of an edge command ends it with -1 and goes no further, so the viewer does not
  // take it for a click. It stands before the button test, so a release of another button ends it
  // too.
  if (Cursor_Es_Flecha() || repite_comando_) {
    if (OnComandoPulsado) OnComandoPulsado(this, -1, 0, true);
    repite_comando_ = false;
    return;
  }
  if (cursor_ == CURSOR_MANO_CERRADA) Pon_Cursor(CURSOR_MANO);
  // Qt sends press, release, double click, release; this last release belongs to the double click
  // and must not count as a click of its own.
  if (doble_clic_) {
    doble_clic_ = false;
    return;
  }
  if (boton != Qt::LeftButton) return;
  // Press point and drag are worked out before the viewer handles the release, which may change
  // point and mode. In Modo_Mover, (100, 100) to (103, 100) is a drag; a release on the same pixel
  // is not.
  const TPointIG pulsado = visor_->Punto_Pulsado_Raton;
  const bool arrastre = dc_->Modo == TZoomScrolls::Modo_Mover && (p.x != pulsado.x || p.y != pulsado.y);
  const bool sencillo = !(teclas & (Qt::ShiftModifier | Qt::ControlModifier));
  if (teclas & Qt::ShiftModifier)
    visor_->Raton_Soltado_Mayus(p);
  else if (teclas & Qt::ControlModifier)
    visor_->Raton_Soltado_Ctrl(p);
  else
    visor_->Raton_Soltado(p);
  // Releases with Shift or Ctrl have meanings of their own in the viewer and are not reported as
  // map clicks.
  if (sencillo && OnSoltadoMapa) OnSoltadoMapa(pulsado, p, arrastre);
  if (OnDespuesSoltar) OnDespuesSoltar();
  pulsado_izq_ = false;
}

void TFrame_2D::Doble_Clic(const TPointIG& p) {
  if (!visor_) return;
  // The viewer's last pointer position is used, not p, for the selection as well as the menu
  // place.
  visor_->Punto_Pulsado_Raton = visor_->Punto_Movido;
  visor_->Posicion_Menu = visor_->Punto_Movido;
  visor_->Selecciona_En_Punto(visor_->Punto_Movido);
  if (OnPreparaMenuContextual) OnPreparaMenuContextual();
  // Set before the action runs, since an action that opens a dialog may let the release through
  // before it returns.
  doble_clic_ = true;
  // The bold entry is the menu's default action, so a double click does what that entry does;
  // without one, nothing is started.
  for (QAction* a : PopupMenuNew->actions())
    if (a->font().bold()) {
      a->trigger();
      break;
    }
}

void TFrame_2D::Menu_Contextual(const TPointIG& p) {
  // Ends the current tool first, even when no viewer is linked.
  Modo_Seleccion();
  if (!visor_) return;
  visor_->Posicion_Menu = p;
  visor_->Punto_Pulsado_Raton = p;
  // The menu is the one of what lies under the pointer, not of what was
  // selected before.
  visor_->Selecciona_En_Punto(p);
  visor_->Selecciona_Vertice_Edicion(p, true);
  // Just one of the two handlers runs; either is expected to fill the menu, and one left empty is
  // not opened.
  if (OnMenuContextual)
    OnMenuContextual();
  else if (OnPreparaMenuContextual)
    OnPreparaMenuContextual();
  if (PopupMenuNew->actions().isEmpty()) return;
  // The pointer marks the place the menu is about while it is open.
  visor_->Apuntador.Pon_Pixel(p, *dc_);
  // The menu runs its own event loop, so this queued repaint is done while it is open and shows
  // the pointer mark; the one after it takes the mark away.
  Pide_Repintado(nullptr);
  PopupMenuNew->exec(PaintBoxGPS->mapToGlobal(QPoint(p.x + 4, p.y + 4)));
  visor_->Apuntador.Quita();
  Pide_Repintado(nullptr);
}

void TFrame_2D::Redimensiona() {
  if (visor_ && dc_ && !visor_->Sin_Referencia()) {
    TPuntoCoord c;
    const double escala = dc_->Escala();
    // Keeps the coordinate in the middle and the scale when the size changes. If the active
    // element then lies outside the view, the view is centred on it instead, at the same scale.
    if (dc_->Pixel_a_Coord(dc_->Rect_Vista.Centro(), c)) {
      dc_->Zoom_Escala_Centro(c, escala);
      if (TElementoGPS* e = visor_->Activo())
        if (TPuntoCoord* ce = e->Coordenada()) {
          TPointIG q;
          if (dc_->Coord_a_Pixel(*ce, q) && !dc_->Rect_Vista.Contiene(q)) dc_->Zoom_Escala_Centro(*ce, escala);
        }
    }
  }
  // Up to 250 pixels wide, the toolbars' preferred width is ignored, so they do not keep the frame
  // from getting narrower.
  Barras_Auto_Tamanyo = width() > 250;
  for (QToolBar* b : {ToolBarVistas, ToolBarEditPolilineas2})
    b->setSizePolicy(Barras_Auto_Tamanyo ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TFrame_2D::Toma_Tamanyo() {
  // A box without area, as before the first layout, keeps the last size known.
  if (PaintBoxGPS->width() <= 0 || PaintBoxGPS->height() <= 0) return;
  Ancho_Vista = PaintBoxGPS->width();
  Alto_Vista = PaintBoxGPS->height();
}

void TFrame_2D::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Redimensiona();
}
