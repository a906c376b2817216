/*
 * Keeps side frames either docked in a set inside one of three panels or alone in a floating
 * window, and moves them between the two. TGestorFormsPpal holds the sets and the windows:
 * Muestra_Frame and Flota_Frame put a frame in, Quita_Frame takes it out hidden and without a
 * parent. A set passes the user's wishes on through the Peticiones callbacks, a floating window
 * through messages posted to the main window. Places are saved under the frame's class as sizes
 * change and read back by Muestra_Frame. Side numbers mean the same throughout: 0 bottom, 1 left,
 * 2 right, 3 floating.
 */
#include "Unit_frame_cjto_frames.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "Config_gps.h"
#include "Config_visor.h"
#include "Idioma_gps.h"
#include "Traza_ventanas.h"
#include "Unit_form_layered_forms.h"
#include "Unit_form_principal.h"

namespace {

// The section holds one key per frame class, so two frames of the same class share a saved place.
constexpr const char* kSeccion = "FramePos";

// Gives null for a null pointer and for a widget that is no TFrameLateral; callers test the
// result, since a plain widget can be docked or floated too.
TFrameLateral* Lateral(QWidget* w) { return dynamic_cast<TFrameLateral*>(w); }

void Reorganiza(QWidget* w) {
  if (TFrameLateral* l = Lateral(w)) l->Reorganiza();
}

// A panel's width (left and right) or height (bottom), through its splitter when it has one.
void Pon_Tamanyo_Panel(QWidget* panel, int lado, int valor) {
  if (auto* s = qobject_cast<QSplitter*>(panel->parentWidget())) {
    QList<int> t = s->sizes();
    const int i = s->indexOf(panel);
    if (i >= 0 && i < t.size()) {
      // The splitter keeps its total and shares any excess or lack among its panels, so the panel
      // may not end at exactly valor.
      t[i] = valor;
      s->setSizes(t);
    }
  }
  if (lado == 0)
    panel->resize(panel->width(), valor);
  else
    panel->resize(valor, panel->height());
}

// Measures along the same axis that Pon_Tamanyo_Panel sets, so the two can be compared and
// combined.
int Tamanyo_Panel(QWidget* panel, int lado) { return lado == 0 ? panel->height() : panel->width(); }

// Neither wholly left, right, above nor below: edges touching count.
bool Solapa(const QRect& a, const QRect& b) {
  // Uses x plus width and not right(), which is one less: a window at x 1920 still counts as
  // touching a screen that spans 0 to 1920.
  return !(a.x() + a.width() < b.x() || b.x() + b.width() < a.x() || a.y() + a.height() < b.y() ||
           b.y() + b.height() < a.y());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Saved places

bool Lee_Posicion_Frame(const std::string& clase, TDatosFrame& d) {
  // The stored value is side, left, top, width, height and an optional translucency flag, split by
  // commas. d is written only when at least five numbers are found, so a false answer leaves it
  // untouched.
  if (clase.empty()) return false;
  DString valor;
  if (config) config->Lee_Valor(valor, kSeccion, clase.c_str());
  std::string v = valor.Texto();
  // Without a saved place this class starts floating (side 3) at 100,100 with 500 by 460.
  if (v.empty() && clase == "TFrame_3D") v = "3,100,100,500,460";
  if (v.empty()) return false;
  std::vector<int> n;
  // Cuts at each comma and stops after the last piece. A piece that is empty or no number counts
  // as 0: "5,,7" gives 5, 0, 7.
  for (size_t a = 0;;) {
    const size_t b = v.find(',', a);
    n.push_back(std::atoi(v.substr(a, b == std::string::npos ? std::string::npos : b - a).c_str()));
    if (b == std::string::npos) break;
    a = b + 1;
  }
  if (n.size() < 5) return false;
  d.Lado = n[0];
  d.Izquierda = n[1];
  d.Arriba = n[2];
  d.Ancho = n[3];
  d.Alto = n[4];
  // A value with just five numbers reads as not translucent.
  d.Translucido = n.size() > 5 && n[5] != 0;
  return true;
}

// Writes the fields in the order that Lee_Posicion_Frame expects: a set on the left of 250 by 600
// gives "1,0,0,250,600,0". The caption is not stored, so whoever reads a place back must supply
// it.
void Graba_Posicion_Frame(const std::string& clase, const TDatosFrame& d) {
  if (clase.empty() || !config) return;
  const std::string v = std::to_string(d.Lado) + "," + std::to_string(d.Izquierda) + "," + std::to_string(d.Arriba) +
                        "," + std::to_string(d.Ancho) + "," + std::to_string(d.Alto) + "," +
                        (d.Translucido ? "1" : "0");
  config->Graba_Valor(kSeccion, clase.c_str(), v.c_str());
}

// The "clase_frame" property goes before the C++ class name. The result is the key of the saved
// place, so changing either one loses the places saved so far.
std::string Clase_Frame(QWidget* frame) {
  if (!frame) return std::string();
  const QVariant c = frame->property("clase_frame");
  if (c.isValid()) return c.toString().toStdString();
  return frame->metaObject()->className();
}

// ---------------------------------------------------------------------------------------
// Floating windows

namespace {

// Where floating windows post their dock and close requests. It is shared by all of them and stays
// 0 until Pon_Ventana_Principal sets it, which must come before either request can arrive.
std::atomic<plat::Handle> g_principal_flotantes{0};
// A key being forwarded, per direction, for every floating window: a key
// that the frame's answer raises again is not forwarded twice.
bool g_reenviando_abajo = false;
bool g_reenviando_arriba = false;

// The window's own posted messages (the layered render).
class TReceptorFlotante : public plat::Receiver {
 public:
  // The window owns this receiver and unregisters it first thing in its destructor, so f_ stays
  // valid while messages can arrive.
  explicit TReceptorFlotante(TFormFlotante* f) : f_(f) {}
  void Receive(plat::Message& m) override {
    if (m.number == TFormFlotante::MSG_REPINTA_CAPA) f_->Repinta_Capa();
  }

 private:
  TFormFlotante* f_;
};

// Keys of any widget of a floating window reach the window first.
class TFiltroTeclas : public QObject {
 public:
  explicit TFiltroTeclas(QObject* app) : QObject(app) {}
  // Installed on the application, so it sees each event of the program and must drop the others
  // quickly. It answers true only when the frame took the key, which keeps the event from its
  // widget; false lets it go on.
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    auto* f = dynamic_cast<TFormFlotante*>(w->window());
    if (!f) return false;
    // An event not taken travels up the parents: forwarded once, at the receiver.
    if (e == ultimo_ && ultimo_receptor_ && w != ultimo_receptor_ && w->isAncestorOf(ultimo_receptor_)) return false;
    ultimo_ = e;
    ultimo_receptor_ = w;
    auto* k = static_cast<QKeyEvent*>(e);
    // While a key is held down Qt sends pairs of release and press. Repeated presses are passed
    // on, but of the releases only the real one.
    if (k->isAutoRepeat() && t == QEvent::KeyRelease) return false;
    const int vk = TAForm_DorodEDE::Tecla_Virtual(k->key(), k->modifiers() & Qt::KeypadModifier);
    if (!vk) return false;
    const Qt::KeyboardModifiers m = k->modifiers();
    // The key code sits in the low bits and the modifiers are added above it: 0x41 with Ctrl gives
    // 0x4041, with Ctrl and Shift 0x6041.
    const int codigo = (vk + ((m & Qt::ShiftModifier) ? 0x2000 : 0) + ((m & Qt::ControlModifier) ? 0x4000 : 0) +
                        ((m & Qt::AltModifier) ? 0x8000 : 0)) & 0xFFFF;
    return t == QEvent::KeyPress ? f->FormKeyDown(codigo) : f->FormKeyUp(codigo);
  }

 private:
  // Compared by address only and not read through, since the event may be gone by the next call.
  QEvent* ultimo_ = nullptr;
  // A QPointer, because the widget may be destroyed between two keys; it then reads as null.
  QPointer<QWidget> ultimo_receptor_;
};

// Each floating window's constructor calls this; the static pointer turns the later calls into
// nothing, so a key is not filtered once per window.
void Instala_Filtro_Teclas() {
  // One for the application's life (it owns it).
  static QPointer<TFiltroTeclas> filtro;
  if (filtro || !qApp) return;
  filtro = new TFiltroTeclas(qApp);
  qApp->installEventFilter(filtro);
}

}  // namespace

void TFormFlotante::Pon_Ventana_Principal(plat::Handle principal) { g_principal_flotantes.store(principal); }

// Takes the frame in as a child, so deleting the window deletes the frame too unless it has been
// given another parent first, as TGestorFormsPpal::Quita_Frame does. ventana asks for an ordinary
// window in place of a tool window kept on top, and rules out translucency.
TFormFlotante::TFormFlotante(QWidget* owner, QWidget* frame, const TDatosFrame& d, bool ventana)
    : QWidget(owner, Qt::Tool), frame_(frame) {
  setObjectName("FormFlotante");
  // The manager keeps a pointer to the window and deletes it itself, so closing must not.
  setAttribute(Qt::WA_DeleteOnClose, false);
  Caption = d.Caption;
  Lado_Acoplado = d.Lado;
  Ventana = ventana;
  Semitransparente = d.Translucido && !ventana;
  Id_Frame = TGestorFormsPpal::Id_De_Frame(frame);
  setWindowTitle(QString::fromUtf8(d.Caption.c_str()));
  receptor_ = std::make_unique<TReceptorFlotante>(this);
  handle_ = plat::Register_Receiver(receptor_.get());
  Aplica_Banderas(false);

  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  // The title strip: the caption and the window menu.
  Titulo = new QWidget(this);
  Titulo->setObjectName("TituloFlotante");
  Titulo->setFixedHeight(Alto_Titulo);
  auto* fila = new QHBoxLayout(Titulo);
  fila->setContentsMargins(2, 0, 0, 0);
  fila->setSpacing(2);
  Texto_Titulo = new QLabel(windowTitle(), Titulo);
  Texto_Titulo->setStyleSheet("font-size: 9px;");
  fila->addWidget(Texto_Titulo, 1);
  BotMenu = new QToolButton(Titulo);
  BotMenu->setObjectName("BotMenuSistema");
  BotMenu->setText(QStringLiteral("\u2261"));
  BotMenu->setFixedSize(Alto_Titulo, Alto_Titulo);
  BotMenu->setAutoRaise(true);
  BotMenu->setPopupMode(QToolButton::InstantPopup);
  fila->addWidget(BotMenu);
  Titulo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Titulo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { MenuSistema->popup(Titulo->mapToGlobal(p)); });
  capa->addWidget(Titulo);
  MenuSistema = new QMenu(this);
  MenuSistema->setObjectName("MenuSistema");
  BotMenu->setMenu(MenuSistema);

  frame->setParent(this);
  capa->addWidget(frame, 1);
  // Changing the parent hides a widget, so the frame has to be shown again.
  frame->show();
  // Nothing is saved while the window is not yet visible, so placing it here does not rewrite the
  // stored place.
  setGeometry(d.Izquierda, d.Arriba, d.Ancho, d.Alto);
  Instala_Filtro_Teclas();
  Prepara_Menu_Sistema();
  Aplica_Semitransparencia();
}

TFormFlotante::~TFormFlotante() {
  // Goes first, so that a repaint still in the queue cannot reach a window half taken down.
  plat::Unregister_Receiver(handle_);
  // The frame can outlive the window, for instance when it is being docked, and must then hear
  // that the layered mode has ended.
  if (capa_ && capa_->Activo() && frame_) {
    if (TFrameLateral* l = Lateral(frame_)) l->Mensaje(MSG_MODO_CAPA, 0);
  }
}

// Qt cannot add to the window manager's menu: no minimise; maximise only for
// a sizeable window. Without a frame in full screen and in the layered mode.
void TFormFlotante::Aplica_Banderas(bool sin_marco) {
  Qt::WindowFlags f = Ventana ? Qt::Window : (Qt::Tool | Qt::WindowStaysOnTopHint);
  if (sin_marco || Full_Screen) {
    f |= Qt::FramelessWindowHint;
    // In full screen an ordinary window is kept on top as well, which otherwise only tool windows
    // are.
    if (Full_Screen) f |= Qt::WindowStaysOnTopHint;
  } else {
    // CustomizeWindowHint drops the platform's default buttons, so the window gets just those
    // named here.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (Ventana) f |= Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint;
  }
  // setWindowFlags hides the window, so one that was visible has to be shown again.
  const bool visible = isVisible();
  setWindowFlags(f);
  if (visible) show();
}

void TFormFlotante::Prepara_Menu_Sistema() {
  auto texto = [](const char* t) { return QString::fromUtf8(t ? t : ""); };
  // Clearing deletes the old actions, so the pointers to them are set anew below. For an ordinary
  // window MenuSemitransparente and MenuCapa stay null, and their users test for that.
  MenuSistema->clear();
  MenuAcoplar = MenuSistema->addAction(texto(Idioma_DorodEDE.Texto(150)));
  MenuAcoplar->setObjectName("MenuAcoplar");
  MenuAcoplar->setData(SC_ACOPLAR);
  MenuSemitransparente = MenuCapa = nullptr;
  if (!Ventana) {
    MenuSemitransparente = MenuSistema->addAction(texto(Idioma_DorodEDE.Texto(54)));
    MenuSemitransparente->setObjectName("MenuSemitransparente");
    MenuSemitransparente->setData(SC_SEMITRANSPARENTE);
    MenuSemitransparente->setCheckable(true);
    MenuSemitransparente->setChecked(Semitransparente);
    MenuCapa = MenuSistema->addAction(QStringLiteral("Transparent Layered"));
    MenuCapa->setObjectName("MenuCapa");
    MenuCapa->setData(SC_CAPA);
    MenuCapa->setCheckable(true);
    MenuCapa->setChecked(capa_ && capa_->Activo());
    // Per-pixel alpha needs a compositing desktop.
    MenuCapa->setEnabled(TLayeredQORWin::Hay_Composicion());
  }
  // Each action carries its command number as data, so one handler serves them all: a new entry
  // needs setData and a case in Comando_Sistema.
  for (QAction* a : MenuSistema->actions())
    connect(a, &QAction::triggered, this, [this, a] { Comando_Sistema(a->data().toInt()); });
}

void TFormFlotante::Aplica_Semitransparencia() {
  // The constant runs from 0 to 255 and Qt wants 0 to 1: a value of 51 would give 0.2.
  setWindowOpacity(Semitransparente ? Alfa_Semitransparente / 255.0 : 1.0);
  if (!Semitransparente) update();
}

// Answers true when the command was carried out; an unknown number, or a translucency command on
// an ordinary window, gives false.
bool TFormFlotante::Comando_Sistema(int id) {
  switch (id) {
    case SC_ACOPLAR:
      // Posted and not called: taking the frame out with Quita_Frame deletes this window, which
      // must not happen inside its own menu handler. Lado_Acoplado travels along as the side to
      // return to.
      plat::Post_Message(g_principal_flotantes.load(), MSG_ACOPLA_FRAME, uint64_t(Id_Frame), Lado_Acoplado);
      return true;
    case SC_SEMITRANSPARENTE:
      if (Ventana) return false;
      Semitransparente = !Semitransparente;
      Aplica_Semitransparencia();
      if (MenuSemitransparente) MenuSemitransparente->setChecked(Semitransparente);
      // Saves the flag with the place, so the next opening finds it.
      Guarda_Lugar();
      return true;
    case SC_CAPA: {
      if (Ventana) return false;
      TFrameLateral* l = Lateral(frame_);
      // Three cases: no layer yet makes one and goes on to switch it on, an active layer is
      // switched off and the work ends there, and an inactive one is switched on again.
      if (!capa_) {
        Crea_Imagen_Fondo();
        capa_ = std::make_unique<TLayeredQORWin>(this, fondo_.get(), 1);
      } else if (capa_->Activo()) {
        capa_->Desactiva();
        if (l) l->Mensaje(MSG_MODO_CAPA, 0);
        Aplica_Banderas(false);
        if (MenuCapa) MenuCapa->setChecked(false);
        return true;
      }
      // The frame hears of the mode first, so that it is already in it when Activa runs.
      if (l) l->Mensaje(MSG_MODO_CAPA, 1);
      const QColor cara = palette().color(QPalette::Window);
      // The window colour is copied into the function, so it stays the one of the palette at this
      // moment until the layer is switched on again.
      capa_->Tras_Pintar = [cara](uint32_t* bits, int ancho, int alto) { Filtra_Capa(bits, ancho, alto, cara.rgb()); };
      ++renders_;
      // The border goes only when the layer really came on; after a failure the window keeps its
      // title and buttons.
      if (capa_->Activa()) Aplica_Banderas(true);
      if (MenuCapa) MenuCapa->setChecked(capa_->Activo());
      // This render has covered whatever repaints were asked for before it.
      repintado_pedido_ = false;
      return true;
    }
  }
  return false;
}

// Climbs from the widget to the floating window around it; a docked frame has none, and the call
// then does nothing.
void Avisa_Repintado_Flotante(QWidget* frame) {
  for (QWidget* w = frame; w; w = w->parentWidget())
    if (auto* f = dynamic_cast<TFormFlotante*>(w)) {
      f->Pide_Repintado_Capa();
      return;
    }
}

// Gathers requests: the first one posts a message and sets the flag, and those that follow find
// the message still queued and add none, so many changes cost one render.
void TFormFlotante::Pide_Repintado_Capa() {
  if (!capa_ || !capa_->Activo()) return;
  if (!repintado_pedido_) {
    repintado_pedido_ = true;
    plat::Post_Message(handle_, MSG_REPINTA_CAPA);
  } else if (!plat::Message_Pending(handle_, MSG_REPINTA_CAPA)) {
    // The flag is set but no message waits, as happens when a request comes during the render
    // itself. Without a new message that change would not be drawn.
    plat::Post_Message(handle_, MSG_REPINTA_CAPA);
  }
}

void TFormFlotante::Repinta_Capa() {
  if (capa_ && capa_->Activo()) {
    ++renders_;
    capa_->Activa();
  }
  // Cleared even when the layer was switched off in the meantime, so that a later request starts
  // afresh.
  repintado_pedido_ = false;
}

void TFormFlotante::Crea_Imagen_Fondo() {
  // Built once, with the size and title the window has at that moment. It measures the border, so
  // it must run before Aplica_Banderas removes it.
  if (fondo_) return;
  const QRect marco = frameGeometry(), g = geometry();
  const int ancho = std::max(1, marco.width()), alto = std::max(1, marco.height());
  // The height of the border above the contents: contents at y 130 in a window at y 100 give 30.
  const int caption = g.y() - marco.y();
  QImage img(ancho, alto, QImage::Format_ARGB32);
  img.fill(qRgb(255, 255, 0));
  QPainter p(&img);
  // Smoothed edges would mix the colours, and the test for pure yellow below would miss those
  // pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor clave(99, 98, 97), casi_negro(3, 3, 3);
  p.fillRect(QRect(g.x() - marco.x(), caption, g.width(), g.height()), clave);
  // The caption band, then the caption, then a slanted tab cut after it.
  const int fondo_banda = caption + 1 > Alto_Titulo ? caption + 1 : Alto_Titulo;
  p.fillRect(QRect(0, 0, ancho - 6, fondo_banda), casi_negro);
  p.setPen(Qt::white);
  p.drawText(4, 4 + p.fontMetrics().ascent(), windowTitle());
  const int texto = p.fontMetrics().horizontalAdvance(windowTitle());
  p.setPen(clave);
  p.setBrush(clave);
  // Cuts off the band to the right of the text with a slant of 20 pixels: text 100 wide in a
  // window of 300 starts the cut at 130 above and 110 below, and both run to 294.
  const QPoint corte[4] = {QPoint(texto + 30, 5), QPoint(ancho - 6, 5), QPoint(ancho - 6, fondo_banda),
                           QPoint(texto + 10, fondo_banda)};
  p.drawPolygon(corte, 4);
  // The painter has to let go of the image before its pixels are written directly.
  p.end();
  // Yellow shows half through, everything else opaque.
  for (int y = 0; y < alto; ++y) {
    // Each ARGB32 pixel is one 32-bit word with alpha in the top byte, so whole pixels can be
    // compared and written. 0x88 is 136 of 255, a little over half.
    auto* l = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < ancho; ++x)
      l[x] = (l[x] & 0xFFFFFFu) == 0xFFFF00u ? (0x88000000u | 0xFFFF00u) : (0xFF000000u | (l[x] & 0xFFFFFFu));
  }
  fondo_ = std::make_unique<QImage>(std::move(img));
}

void TFormFlotante::paintEvent(QPaintEvent* e) {
  if (!capa_ || !capa_->Activo()) {
    QWidget::paintEvent(e);
    return;
  }
  QPainter p(this);
  // Copies the layer's image with its own alpha and does not blend it over what was painted
  // before.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), Qt::transparent);
  p.drawImage(0, 0, capa_->Imagen_Capa());
}

// Hands the key to the frame and answers whether it took it. The flag of that direction is up
// during the call, so a key raised from inside Tecla comes back as not taken and does not loop.
bool TFormFlotante::Reenvia_Tecla(bool abajo, int codigo) {
  bool& reenviando = abajo ? g_reenviando_abajo : g_reenviando_arriba;
  if (reenviando || !frame_) return false;
  TFrameLateral* l = Lateral(frame_);
  if (!l) return false;
  reenviando = true;
  const int r = l->Tecla(abajo, codigo & 0xFFFF);
  reenviando = false;
  return r != 0;
}

bool TFormFlotante::FormKeyDown(int codigo) { return Reenvia_Tecla(true, codigo); }
bool TFormFlotante::FormKeyUp(int codigo) { return Reenvia_Tecla(false, codigo); }

void TFormFlotante::closeEvent(QCloseEvent* e) {
  if (!frame_) {
    QWidget::closeEvent(e);
    return;
  }
  // The main window closes (or docks) the frame, then this window.
  plat::Post_Message(g_principal_flotantes.load(), MSG_CIERRA_FRAME, uint64_t(Id_Frame));
  // Ignoring the event keeps the window open until the posted request has been dealt with.
  e->ignore();
}

// Full screen and maximised sizes are not saved, or they would replace the place to return to.
void TFormFlotante::Guarda_Lugar() {
  if (!isVisible() || Full_Screen || isMaximized() || !frame_) return;
  const QRect g = geometry();
  // Saves the place without the border, as the constructor's setGeometry takes it; with the
  // border's corner the window would creep at each opening.
  Graba_Posicion_Frame(Clase_Frame(frame_), TDatosFrame{"", 3, g.x(), g.y(), g.width(), g.height(), Semitransparente});
}

void TFormFlotante::moveEvent(QMoveEvent*) { Guarda_Lugar(); }
void TFormFlotante::resizeEvent(QResizeEvent*) { Guarda_Lugar(); }

void TFormFlotante::Pon_Pantalla_Completa(int ancho, int alto, bool salir) {
  if (!salir) {
    // Only the first entry notes the normal place. A second call while in full screen would
    // otherwise note the full screen itself.
    if (!Full_Screen) {
      maximizada_ = isMaximized();
      normal_ = maximizada_ ? normalGeometry() : geometry();
    }
    Full_Screen = true;
    Aplica_Banderas(false);
    setGeometry(0, 0, ancho, alto);
    show();
    return;
  }
  const bool estaba = Full_Screen;
  Full_Screen = false;
  // On leaving, ancho and alto are differences and not sizes: 20 and -10 turn 300 by 200 into 320
  // by 190.
  if (ancho != 0 || alto != 0) resize(width() + ancho, height() + alto);
  // The window was not in full screen, so the change of size was all there was to do.
  if (!estaba) return;
  // Changing the border rebuilds the window: its menu too.
  Aplica_Banderas(false);
  Prepara_Menu_Sistema();
  // The normal place is set before maximising, so that it is there to go back to afterwards.
  if (normal_.isValid()) setGeometry(normal_);
  if (maximizada_) showMaximized();
  normal_ = QRect();
  maximizada_ = false;
}

void TFormFlotante::Pantalla_Completa(int ancho, int alto, bool completa) {
  if (!completa) {
    Pon_Pantalla_Completa(0, 0, true);
    return;
  }
  // Without a usable size the window takes that of its screen, or 800 by 600 when it has none.
  if (ancho <= 0 || alto <= 0) {
    const QRect s = screen() ? screen()->geometry() : QRect(0, 0, 800, 600);
    ancho = s.width();
    alto = s.height();
  }
  Pon_Pantalla_Completa(ancho, alto, false);
}

// ---------------------------------------------------------------------------------------
// Frame sets

TFrame_Cjto_Frames::TFrame_Cjto_Frames(QWidget* panel, int lado, Peticiones peticiones)
    : QWidget(panel), lado_(lado), peticiones_(std::move(peticiones)) {
  setObjectName(lado == 1 ? "Frame_Cjto_Izquierda" : lado == 2 ? "Frame_Cjto_Derecha" : "Frame_Cjto_Inferior");
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PageControlFrames");
  // The pages stay hidden until a second frame joins; a lone frame sits directly in the set.
  tabs_->hide();
  botones_ = new QWidget(this);
  botones_->setObjectName("PanelBot");
  botones_->resize(39, 13);
  const char* nombres[] = {"BotMinimizar", "BotMaximizar", "BotCerrar"};
  const char* textos[] = {"_", "+", "x"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(textos[i], botones_);
    // Coloca and the connections below look the buttons up by these names, so they must stay the
    // same in all places.
    b->setObjectName(nombres[i]);
    // Cells of 13 pixels with a button of 11: x is 1, 14 and 27, which fills the panel's width of
    // 39.
    b->setGeometry(1 + 13 * i, 1, 11, 11);
    b->setFlat(true);
    b->setStyleSheet("font-size: 8px; padding: 0px;");
  }
  connect(botones_->findChild<QPushButton*>("BotMinimizar"), &QPushButton::clicked, this, [this] { Minimiza(); });
  connect(botones_->findChild<QPushButton*>("BotMaximizar"), &QPushButton::clicked, this, [this] { Maximiza(); });
  connect(botones_->findChild<QPushButton*>("BotCerrar"), &QPushButton::clicked, this, [this] {
    // A divided set has no current frame, so the button then does nothing.
    if (QWidget* f = Frame_Actual(); f && peticiones_.Cierra) peticiones_.Cierra(f);
  });

  PopupMenuOpciones = new QMenu(this);
  PopupMenuOpciones->setObjectName("PopupMenuOpciones");
  auto entrada = [this](const char* nombre, const QString& texto, bool marcable) {
    QAction* a = PopupMenuOpciones->addAction(texto);
    a->setObjectName(nombre);
    a->setCheckable(marcable);
    return a;
  };
  auto texto = [](const char* t) { return QString::fromUtf8(t ? t : ""); };
  MenuMaximizar = entrada("MenuMaximizar", texto(Idioma_Windows.Texto(27)), true);
  MenuMinimizar = entrada("MenuMinimizar", texto(Idioma_Windows.Texto(28)), true);
  PopupMenuOpciones->addSeparator();
  PopupMenuVertical = entrada("PopupMenuVertical", texto(Idioma_DorodEDE.Texto(147)), true);
  PopupMenuDerecha = entrada("PopupMenuDerecha", texto(Idioma_DorodEDE.Texto(149)), true);
  PopupMenuHorizontal = entrada("PopupMenuHorizontal", texto(Idioma_DorodEDE.Texto(146)), true);
  PopupMenuFloat = entrada("PopupMenuFloat", texto(Idioma_DorodEDE.Texto(148)), false);
  PopupMenuOpciones->addSeparator();
  PopupMenuTabs = entrada("PopupMenuTabs", "PopupMenuTabs", true);
  PopupMenuSplit = entrada("PopupMenuSplit", "PopupMenuSplit", true);
  PopupMenuOpciones->addSeparator();
  PopupMenuCerrar = entrada("PopupMenuCerrar", texto(Idioma_Windows.Cerrar->Texto.Texto()), false);
  connect(MenuMaximizar, &QAction::triggered, this, [this] { Maximiza(); });
  connect(MenuMinimizar, &QAction::triggered, this, [this] { Minimiza(); });
  connect(PopupMenuHorizontal, &QAction::triggered, this, [this] { Pide(0); });
  connect(PopupMenuVertical, &QAction::triggered, this, [this] { Pide(1); });
  connect(PopupMenuDerecha, &QAction::triggered, this, [this] { Pide(2); });
  connect(PopupMenuFloat, &QAction::triggered, this, [this] { Pide(3); });
  connect(PopupMenuCerrar, &QAction::triggered, this, [this] { Pide(-1); });
  connect(PopupMenuTabs, &QAction::triggered, this, [this] { Pestanyas_De_Nuevo(); });
  connect(PopupMenuSplit, &QAction::triggered, this, [this] { Divide(); });
  // A checkable entry flips its own tick when clicked, so the ticks are worked out again from the
  // real state at each opening.
  connect(PopupMenuOpciones, &QMenu::aboutToShow, this, [this] { PopupMenuOpcionesPopup(); });
  tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tabs_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuOpciones->popup(tabs_->mapToGlobal(p)); });
}

// The menu's requests on the shown frame: -1 close, 0-2 dock there, 3 float.
void TFrame_Cjto_Frames::Pide(int lado) {
  QWidget* f = Frame_Actual();
  if (!f) return;
  if (lado < 0) {
    if (peticiones_.Cierra) peticiones_.Cierra(f);
  } else if (lado == 3) {
    // Null because no drag chose a place; Fin_Arrastre passes the point where the drag ended.
    if (peticiones_.Flota) peticiones_.Flota(f, nullptr);
  } else if (peticiones_.Acopla) {
    peticiones_.Acopla(f, lado);
  }
}

void TFrame_Cjto_Frames::PopupMenuOpcionesPopup() {
  // Moving the frame elsewhere is offered only at normal size; a maximised or minimised set has to
  // be restored first.
  const bool posiciones = !Maximizado && !Minimizado;
  for (QAction* a : {PopupMenuVertical, PopupMenuDerecha, PopupMenuHorizontal, PopupMenuFloat}) a->setVisible(posiciones);
  MenuMaximizar->setChecked(Maximizado);
  MenuMinimizar->setChecked(Minimizado);
  PopupMenuHorizontal->setChecked(lado_ == 0);
  PopupMenuVertical->setChecked(lado_ == 1);
  PopupMenuDerecha->setChecked(lado_ == 2);
  const bool solo = Modo_Solo();
  PopupMenuTabs->setVisible(!solo);
  PopupMenuSplit->setVisible(!solo);
  PopupMenuTabs->setChecked(tabs_->count() > 0);
  // With several frames, having no pages means that they stand in the splitter.
  PopupMenuSplit->setChecked(tabs_->count() == 0);
}

void TFrame_Cjto_Frames::contextMenuEvent(QContextMenuEvent* e) {
  // Only the header opens the menu from here; the pages have a connection of their own in the
  // constructor.
  if (Rect_Cabecera().contains(e->pos())) PopupMenuOpciones->popup(e->globalPos());
}

// Frames stand in one of three places: alone in solo_, as pages of tabs_, or in split_. Just one
// of them is filled at a time, so no frame is listed twice, and each change of arrangement must
// empty the old place.
std::vector<QWidget*> TFrame_Cjto_Frames::Frames() const {
  std::vector<QWidget*> r;
  if (solo_) r.push_back(solo_);
  for (int i = 0; i < tabs_->count(); ++i) r.push_back(tabs_->widget(i));
  if (split_)
    for (int i = 0; i < split_->count(); ++i) r.push_back(split_->widget(i));
  return r;
}

int TFrame_Cjto_Frames::Num_Frames() const { return int(Frames().size()); }

bool TFrame_Cjto_Frames::Contiene(QWidget* frame) const {
  const std::vector<QWidget*> f = Frames();
  return std::find(f.begin(), f.end(), frame) != f.end();
}

// Null for an empty set and also for a divided one, where no frame is singled out; callers must
// test it.
QWidget* TFrame_Cjto_Frames::Frame_Actual() const {
  if (solo_) return solo_;
  if (tabs_->count() > 0) return tabs_->currentWidget();
  return nullptr;
}

QString TFrame_Cjto_Frames::Texto_Pestanya(int i) const { return tabs_->tabText(i); }

QRect TFrame_Cjto_Frames::Rect_Cabecera() const {
  return cabecera_izquierda_ ? QRect(0, 0, Alto_Cabecera, height()) : QRect(0, 0, width(), Alto_Cabecera);
}

// The set has no layout of its own, so this has to run after each change of size, header side or
// arrangement. Sizes are held at 0 or more, because a minimised set is narrower than its header
// and buttons.
void TFrame_Cjto_Frames::Coloca() {
  const int w = width(), h = height();
  auto* mini = botones_->findChild<QPushButton*>("BotMinimizar");
  auto* maxi = botones_->findChild<QPushButton*>("BotMaximizar");
  auto* cerrar = botones_->findChild<QPushButton*>("BotCerrar");
  if (cabecera_izquierda_) {
    // Standing on the left: the buttons one below the other at the top.
    botones_->setGeometry(1, 1, 13, 39);
    mini->move(1, 1);
    maxi->move(1, 14);
    cerrar->move(1, 27);
  } else {
    botones_->setGeometry(std::max(0, w - 39), 1, 39, 13);
    mini->move(1, 1);
    maxi->move(14, 1);
    cerrar->move(27, 1);
  }
  botones_->raise();
  const QRect cliente = cabecera_izquierda_ ? QRect(Alto_Cabecera, 0, std::max(0, w - Alto_Cabecera), h)
                                            : QRect(0, Alto_Cabecera, w, std::max(0, h - Alto_Cabecera));
  if (solo_) solo_->setGeometry(cliente);
  tabs_->setGeometry(cliente);
  if (split_)
    split_->setGeometry(cabecera_izquierda_ ? QRect(Alto_Cabecera + 1, 0, std::max(0, w - Alto_Cabecera - 1), h)
                                            : QRect(0, Alto_Cabecera + 1, w, std::max(0, h - Alto_Cabecera - 1)));
}

void TFrame_Cjto_Frames::resizeEvent(QResizeEvent*) {
  // A set without height has no layout to work out and must not save its size either.
  if (height() <= 0) return;
  Minimizado = false;
  // The header takes from the longer side: 800 by 200 puts it at the left, 250 by 600 at the top.
  bool izquierda = width() >= height();
  // Under 16 pixels the set counts as minimised. Minimiza sets the panel to 15, and dragging the
  // splitter that far has the same effect.
  if (width() < 16) {
    izquierda = true;
    Minimizado = true;
  } else if (height() < 16) {
    izquierda = false;
    Minimizado = true;
  }
  cabecera_izquierda_ = izquierda;
  Coloca();
  // Every frame's place follows the set's size.
  for (QWidget* f : Frames()) Graba_Posicion_Frame(Clase_Frame(f), TDatosFrame{"", lado_, 0, 0, width(), height(), false});
}

void TFrame_Cjto_Frames::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect cabecera = Rect_Cabecera();
  if (config && config->Vision_Nocturna.Valor()) {
    p.fillRect(cabecera, Qt::black);
    return;
  }
  QLinearGradient g(0, cabecera.top(), 0, cabecera.bottom() + 1);
  g.setColorAt(0, QColor(218, 214, 182));
  g.setColorAt(1, Qt::white);
  p.fillRect(cabecera, g);
  // The standing header is too narrow for a line of text, so the caption is left out.
  if (cabecera_izquierda_) return;
  p.setPen(Qt::black);
  // The 42 pixels kept free on the right hold the three buttons, 39 wide, and a small gap.
  p.drawText(cabecera.adjusted(4, 0, -42, 0), Qt::AlignVCenter | Qt::AlignLeft,
             QString::fromUtf8(caption_solo_.c_str()));
}

void TFrame_Cjto_Frames::Pestanya(QWidget* frame, const std::string& caption) {
  QString texto = QString::fromUtf8(caption.c_str());
  // In a tab '&' marks a shortcut, so "Maps & Tracks" must be stored as "Maps && Tracks" to show
  // as written. Quita_Frame and Divide undo this when they read the caption back.
  texto.replace(" & ", " && ");
  tabs_->show();
  tabs_->addTab(frame, texto);
  frame->show();
  Reorganiza(frame);
}

// ancho and alto go both ways: a value below 1 means that no size is known, and it comes back
// filled with the frame's preferred one; a saved size returns unchanged.
void TFrame_Cjto_Frames::Anyade_Frame(QWidget* frame, const std::string& caption, int& ancho, int& alto) {
  // The frame's own size before the set lays it out.
  const QSize propio = frame->size();
  // A divided set goes back to pages first, so the new frame joins the others in the one
  // arrangement that the code below extends.
  if (split_) Pestanyas_De_Nuevo();
  if (Num_Frames() > 0) {
    if (solo_) {
      QWidget* f = solo_;
      solo_ = nullptr;
      Pestanya(f, caption_solo_);
      // Cleared only now, because Pestanya takes the caption by reference.
      caption_solo_.clear();
    }
    Pestanya(frame, caption);
  } else {
    tabs_->hide();
    solo_ = frame;
    caption_solo_ = caption;
    frame->setParent(this);
    frame->show();
    Coloca();
    Reorganiza(frame);
  }
  if (TFrameLateral* l = Lateral(frame)) {
    if (ancho < 1) ancho = l->Ancho_Preferido();
    if (alto < 1) alto = l->Alto_Preferido();
  }
  // Without a preference of its own, the frame's size, but never less than
  // its contents ask for: a frame squeezed below that cuts its buttons.
  const QSize contenido = frame->sizeHint().expandedTo(frame->minimumSizeHint());
  if (ancho < 1) ancho = std::max(propio.width(), contenido.width());
  if (alto < 1) alto = std::max(propio.height(), contenido.height());
  update();
}

bool TFrame_Cjto_Frames::Quita_Frame(QWidget* frame, TDatosFrame* d) {
  // d takes the place of the whole set on the screen, so a frame floated next opens where the set
  // stood. This is written before the frame is looked for, so also when the answer is false.
  if (d) {
    const QPoint o = mapToGlobal(QPoint(0, 0));
    d->Izquierda = o.x();
    d->Arriba = o.y();
    d->Ancho = width();
    d->Alto = height();
  }
  if (solo_) {
    if (frame != solo_) return false;
    frame->hide();
    // Without a parent the frame belongs to the caller, who has to place or delete it.
    frame->setParent(nullptr);
    solo_ = nullptr;
    if (d) d->Caption = caption_solo_;
    caption_solo_.clear();
    // Maximiza switches back and tells Distribuye, as an emptied set must not go on filling the
    // window.
    if (Maximizado) Maximiza();
    Minimizado = false;
    update();
    return true;
  }
  QWidget* queda = nullptr;
  std::string caption_queda;
  if (const int i = tabs_->indexOf(frame); i >= 0) {
    if (d) d->Caption = tabs_->tabText(i).replace(" && ", " & ").toStdString();
    // removeTab takes the page out but does not delete its widget.
    tabs_->removeTab(i);
    frame->hide();
    frame->setParent(nullptr);
    if (tabs_->count() == 1) {
      caption_queda = tabs_->tabText(0).replace(" && ", " & ").toStdString();
      queda = tabs_->widget(0);
      tabs_->removeTab(0);
    }
  } else if (split_ && split_->indexOf(frame) >= 0) {
    const int j = split_->indexOf(frame);
    if (d && j < int(captions_split_.size())) d->Caption = captions_split_[j];
    // captions_split_ runs parallel to the splitter's widgets, so the caption goes at the same
    // index.
    if (j < int(captions_split_.size())) captions_split_.erase(captions_split_.begin() + j);
    frame->hide();
    // Losing its parent also takes the frame out of the splitter, so the count below is already
    // one less.
    frame->setParent(nullptr);
    if (split_->count() == 1) {
      queda = split_->widget(0);
      caption_queda = captions_split_.empty() ? std::string() : captions_split_[0];
    }
  } else {
    return false;
  }
  if (queda) {
    // One frame left: it stands alone again, and the emptied tabs go.
    tabs_->hide();
    solo_ = queda;
    caption_solo_ = caption_queda;
    // Must come before the splitter is deleted, which would otherwise delete this frame with it.
    queda->setParent(this);
    queda->show();
    if (split_) {
      delete split_;
      split_ = nullptr;
      captions_split_.clear();
    }
    Coloca();
    Reorganiza(queda);
  }
  update();
  return true;
}

void TFrame_Cjto_Frames::Divide() {
  // Dividing needs two pages; a lone frame or a set already divided is left alone.
  if (tabs_->count() < 2) return;
  std::vector<QWidget*> frames;
  captions_split_.clear();
  while (tabs_->count() > 0) {
    // Page 0 is taken each time, so the frames and their captions keep the order of the tabs.
    frames.push_back(tabs_->widget(0));
    captions_split_.push_back(tabs_->tabText(0).replace(" && ", " & ").toStdString());
    tabs_->removeTab(0);
  }
  tabs_->hide();
  split_ = new QSplitter(Qt::Vertical, this);
  split_->setObjectName("SplitFrames");
  split_->setHandleWidth(7);
  split_->setChildrenCollapsible(false);
  for (QWidget* f : frames) {
    split_->addWidget(f);
    f->show();
  }
  // Gives the splitter its height, which the last frame's share is worked out from below.
  Coloca();
  split_->show();
  const int n = int(frames.size());
  // With the header at the left, a height of 607 and three frames, each gets 202; two of them with
  // their 7 pixel handles use 418, and the last gets the 189 left.
  const int cada = (height() - (cabecera_izquierda_ ? 0 : Alto_Cabecera)) / n;
  QList<int> tamanyos;
  int usado = 0;
  for (int i = 0; i + 1 < n; ++i) {
    tamanyos.push_back(cada);
    usado += cada + split_->handleWidth();
  }
  // The last takes what is left.
  tamanyos.push_back(std::max(1, split_->height() - usado));
  split_->setSizes(tamanyos);
  for (QWidget* f : frames) Reorganiza(f);
}

void TFrame_Cjto_Frames::Pestanyas_De_Nuevo() {
  if (!split_) return;
  std::vector<QWidget*> frames;
  for (int i = 0; i < split_->count(); ++i) frames.push_back(split_->widget(i));
  // Copied, since the member is cleared before the pages are made.
  const std::vector<std::string> captions = captions_split_;
  // The frames leave the splitter first, or deleting it would delete them.
  for (QWidget* f : frames) f->setParent(nullptr);
  delete split_;
  split_ = nullptr;
  captions_split_.clear();
  for (size_t i = 0; i < frames.size(); ++i) Pestanya(frames[i], i < captions.size() ? captions[i] : "");
}

void TFrame_Cjto_Frames::Maximiza() {
  if (!parentWidget()) return;
  Maximizado = !Maximizado;
  // The set only keeps the state and announces it; the layout is the callback's work. The codes
  // are 1 for maximised, 2 for minimised and 0 for normal size.
  if (peticiones_.Distribuye) peticiones_.Distribuye(this, Maximizado ? 1 : 0);
}

void TFrame_Cjto_Frames::Minimiza() {
  QWidget* panel = parentWidget();
  // The configuration can forbid minimising; without a configuration it is allowed.
  if (!panel || (config && !config->Can_Close_Web_Frame.Valor())) return;
  // From maximised the button goes back to normal size, and it takes a second press to minimise.
  if (Maximizado) {
    Maximiza();
    return;
  }
  // The size is noted before the panel shrinks, as it could not be known afterwards.
  if (!Minimizado) {
    ancho_guardado_ = panel->width();
    alto_guardado_ = panel->height();
  }
  Minimizado = !Minimizado;
  if (Minimizado) {
    // 15 lies just under the limit of 16 in resizeEvent, which therefore agrees that the set is
    // minimised.
    Pon_Tamanyo_Panel(panel, lado_, 15);
    if (peticiones_.Distribuye) peticiones_.Distribuye(this, 2);
  } else {
    // At least 50, since nothing useful may have been noted: a set dragged shut with the splitter
    // did not pass through the saving above, and a value of -1 then gives 50.
    Pon_Tamanyo_Panel(panel, lado_, std::max(50, lado_ == 0 ? alto_guardado_ : ancho_guardado_));
    if (peticiones_.Distribuye) peticiones_.Distribuye(this, 0);
    ancho_guardado_ = alto_guardado_ = -1;
  }
}

void TFrame_Cjto_Frames::mousePressEvent(QMouseEvent* e) {
  arrastrando_ = e->button() == Qt::LeftButton && Rect_Cabecera().contains(e->position().toPoint());
  if (arrastrando_) inicio_arrastre_ = e->position().toPoint();
}

void TFrame_Cjto_Frames::mouseMoveEvent(QMouseEvent* e) {
  if (arrastrando_ && (e->buttons() & Qt::LeftButton)) Mueve_Arrastre(inicio_arrastre_, e->position().toPoint());
}

void TFrame_Cjto_Frames::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && arrastrando_) Fin_Arrastre(inicio_arrastre_, e->position().toPoint());
  arrastrando_ = false;
}

void TFrame_Cjto_Frames::Mueve_Arrastre(const QPoint& inicio, const QPoint& punto) {
  // Only a set at normal size can be dragged out; Fin_Arrastre makes the same test.
  if (Maximizado || Minimizado) return;
  if (!fantasma_) {
    // An outline of the set that follows the mouse: the set's rectangle
    // without its inside.
    fantasma_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    fantasma_->setObjectName("FantasmaArrastre");
    // The outline must not take the focus from the main window during the drag.
    fantasma_->setAttribute(Qt::WA_ShowWithoutActivating);
    fantasma_->setWindowTitle(QString::fromUtf8(caption_solo_.c_str()));
    fantasma_->setStyleSheet("background: #404040;");
    fantasma_->resize(size());
    QRegion contorno(0, 0, width(), height());
    // For a set of 300 by 200 the hole runs from (5,22) to (295,195), which leaves a broad band
    // above and thin edges around.
    fantasma_->setMask(contorno.subtracted(QRegion(QRect(QPoint(5, 22), QPoint(width() - 5, height() - 5)))));
    fantasma_->show();
  }
  // The outline starts on the set and moves by the drag's distance: from (10,5) to (60,45) it
  // stands 50 to the right and 40 down.
  fantasma_->move(mapToGlobal(punto - inicio));
}

bool TFrame_Cjto_Frames::Fin_Arrastre(const QPoint& inicio, const QPoint& fin) {
  // The outline goes in any case, also when the drag turns out too short; deleting null is
  // harmless.
  delete fantasma_;
  fantasma_ = nullptr;
  const QPoint d = fin - inicio;
  QWidget* f = Frame_Actual();
  // A move of up to 10 pixels, both directions added, counts as a click: 6 and 4 do nothing, 6 and
  // 5 float the frame.
  if (Maximizado || Minimizado || std::abs(d.x()) + std::abs(d.y()) <= 10 || !f) return false;
  // The point travels by value: the next drag cannot overwrite it.
  const QPoint pantalla = mapToGlobal(d);
  if (peticiones_.Flota) peticiones_.Flota(f, &pantalla);
  return true;
}

bool TFrame_Cjto_Frames::FrameMouseWheel(int delta, const QPoint& pantalla) {
  QWidget* f = Frame_Actual();
  TFrameLateral* l = Lateral(f);
  // Covers the empty and the divided set too, as both have no current frame.
  if (!l) return false;
  const QPoint p = mapFromGlobal(pantalla);
  if (p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height()) return false;
  // A frame without a wheel of its own answers false and the map keeps it.
  return l->Rueda_Raton(delta, pantalla);
}

void TFrame_Cjto_Frames::Refresca_Colores() {
  update();
  const bool noche = config && config->Vision_Nocturna.Valor();
  // An empty style sheet gives the panel its normal colours back.
  botones_->setStyleSheet(noche ? "background: black;" : "");
  if (solo_) Reorganiza(solo_);
  for (int i = 0; i < tabs_->count(); ++i) Reorganiza(tabs_->widget(i));
}

void TFrame_Cjto_Frames::Reinicia_Tamanyo() {
  Maximizado = Minimizado = false;
  QWidget* panel = parentWidget();
  if (!panel) return;
  int ancho = 0, alto = 0;
  // The largest preference among the frames decides: 200 and 260 give 260.
  for (QWidget* f : Frames())
    if (TFrameLateral* l = Lateral(f)) {
      ancho = std::max(ancho, l->Ancho_Preferido());
      alto = std::max(alto, l->Alto_Preferido());
    }
  Pon_Tamanyo_Panel(panel, lado_, lado_ == 0 ? alto : ancho);
}

bool TFrame_Cjto_Frames::Activa_Frame(QWidget* frame) {
  if (!Contiene(frame)) return false;
  // A lone or a divided frame is already in view, so only pages have to be switched.
  if (tabs_->indexOf(frame) >= 0) tabs_->setCurrentWidget(frame);
  return true;
}

// ---------------------------------------------------------------------------------------
// The manager

TGestorFormsPpal::TGestorFormsPpal(QWidget* owner, QWidget* inferior, QWidget* izquierda, QWidget* derecha,
                                   TFrame_Cjto_Frames::Peticiones peticiones)
    : owner_(owner), paneles_{inferior, izquierda, derecha}, peticiones_(std::move(peticiones)) {}

TGestorFormsPpal::~TGestorFormsPpal() {
  // A frame still inside a window is its child and is deleted with it. The sets are children of
  // their panels and are not deleted here.
  for (TFormFlotante* f : flotantes_) delete f;
}

// With guardada the saved side and size go before lado, which then serves as the fallback; without
// it the frame docks at lado and that becomes its saved place.
void TGestorFormsPpal::Muestra_Frame(QWidget* frame, const std::string& caption, int lado, bool guardada) {
  // Called for its effect: it gives the frame its number before any window or message needs it.
  Id_De_Frame(frame);
  int ancho = -1, alto = -1;
  const std::string clase = Clase_Frame(frame);
  if (guardada) {
    TDatosFrame d;
    if (Lee_Posicion_Frame(clase, d)) {
      if (d.Lado == 3) {
        d.Caption = caption;
        // The saved 3 only says that the frame floats. The window needs the side to dock to later,
        // so the requested one replaces it.
        d.Lado = lado;
        Flota_Frame(frame, d);
        return;
      }
      // A saved side outside 0 to 2 is passed over and the requested one stays.
      if (d.Lado >= 0 && d.Lado <= 2) lado = d.Lado;
      ancho = d.Ancho;
      alto = d.Alto;
    }
  } else {
    Graba_Posicion_Frame(clase, TDatosFrame{"", lado, 0, 0, 300, 300, false});
  }
  // Any other side goes to the bottom, which also keeps the index inside the arrays.
  if (lado < 0 || lado > 2) lado = 0;
  QWidget* panel = paneles_[lado];
  // Made when the first frame comes to this side and kept afterwards, even when it empties.
  if (!cjtos_[lado]) {
    cjtos_[lado] = new TFrame_Cjto_Frames(panel, lado, peticiones_);
    if (!panel->layout()) {
      auto* capa = new QVBoxLayout(panel);
      capa->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(cjtos_[lado]);
    cjtos_[lado]->show();
  }
  cjtos_[lado]->Anyade_Frame(frame, caption, ancho, alto);
  // A panel grows to the preferred size, never shrinks here.
  const int pedido = lado == 0 ? alto : ancho;
  if (Tamanyo_Panel(panel, lado) < pedido) Pon_Tamanyo_Panel(panel, lado, pedido);
  // A frame that opens is what the user asked to see: its tab comes to the
  // front, not behind the frames already there.
  cjtos_[lado]->Activa_Frame(frame);
  if (lado == 0) Asegura_Ancho_Inferior(frame);
  Reorganiza(frame);
}

// The frame must already be out of its set, as Pantalla_Completa_Frame does with Quita_Frame; the
// sets are not told here and would keep pointing at it.
TFormFlotante* TGestorFormsPpal::Flota_Frame(QWidget* frame, const TDatosFrame& datos) {
  TFrameLateral* l = Lateral(frame);
  // The frame itself says whether it floats as an ordinary window; a plain widget gets the tool
  // window.
  const bool ventana = l && l->Flota_Como_Ventana();
  TDatosFrame d = datos;
  const QRect r(d.Izquierda, d.Arriba, d.Ancho, d.Alto);
  bool visible = false;
  for (QScreen* s : QGuiApplication::screens()) visible = visible || Solapa(r, s->geometry());
  // The place may lie on a screen that is no longer there: x 2500 with a single screen 1920 wide
  // touches none, so the window opens at 0,0 with its size kept.
  if (!visible) d.Izquierda = d.Arriba = 0;
  auto* f = new TFormFlotante(owner_, frame, d, ventana);
  f->show();
  flotantes_.push_back(f);
  Reorganiza(frame);
  return f;
}

// Looks through the sets and then the floating windows. On true the frame is hidden, has no parent
// and belongs to the caller; on false it was in neither.
bool TGestorFormsPpal::Quita_Frame(QWidget* frame, TDatosFrame* d) {
  for (int lado : {1, 0, 2}) {
    if (cjtos_[lado] && cjtos_[lado]->Quita_Frame(frame, d)) {
      if (d) d->Lado = lado;
      return true;
    }
  }
  for (size_t i = 0; i < flotantes_.size(); ++i) {
    TFormFlotante* f = flotantes_[i];
    if (f->Frame() != frame) continue;
    frame->hide();
    // Must come before the window is deleted, or the frame would go with it.
    frame->setParent(nullptr);
    if (d) {
      d->Caption = f->Caption;
      // The side to dock back to, and not the 3 under which a floating place is saved.
      d->Lado = f->Lado_Acoplado;
    }
    flotantes_.erase(flotantes_.begin() + long(i));
    delete f;
    return true;
  }
  return false;
}

bool TGestorFormsPpal::Contiene_Frame(QWidget* frame) const {
  for (TFrame_Cjto_Frames* c : cjtos_)
    if (c && c->Contiene(frame)) return true;
  for (TFormFlotante* f : flotantes_)
    if (f->Frame() == frame) return true;
  return false;
}

int TGestorFormsPpal::Num_Frames() const {
  int n = int(flotantes_.size());
  for (TFrame_Cjto_Frames* c : cjtos_)
    if (c) n += c->Num_Frames();
  return n;
}

void TGestorFormsPpal::Lados_Ocupados(bool& izquierda, bool& derecha, bool& inferior) const {
  inferior = cjtos_[0] && cjtos_[0]->Num_Frames() > 0;
  izquierda = cjtos_[1] && cjtos_[1]->Num_Frames() > 0;
  derecha = cjtos_[2] && cjtos_[2]->Num_Frames() > 0;
}

QWidget* TGestorFormsPpal::Panel_Maximizado() const {
  for (int lado : {0, 1, 2})
    if (cjtos_[lado] && cjtos_[lado]->Maximizado && cjtos_[lado]->Num_Frames() > 0) return paneles_[lado];
  return nullptr;
}

// Takes any control at whatever depth inside a docked frame, while Contiene_Frame asks for the
// frame itself.
bool TGestorFormsPpal::Frame_Acoplado(const QWidget* control) const {
  for (TFrame_Cjto_Frames* c : cjtos_)
    if (c && control && c->isAncestorOf(control)) return true;
  return false;
}

// Contiene_Frame only compares pointers and goes first, so a frame that is not held answers false
// without being touched.
bool TGestorFormsPpal::Frame_Visible(QWidget* frame) const { return Contiene_Frame(frame) && frame->isVisible(); }

TFrame_Cjto_Frames* TGestorFormsPpal::Cjto_De_Frame(QWidget* frame) const {
  for (TFrame_Cjto_Frames* c : cjtos_)
    if (c && c->Contiene(frame)) return c;
  return nullptr;
}

void TGestorFormsPpal::Activa_Frame(QWidget* frame) {
  if (TFrame_Cjto_Frames* c = Cjto_De_Frame(frame)) {
    c->Activa_Frame(frame);
    return;
  }
  for (TFormFlotante* f : flotantes_)
    if (f->Frame() == frame) {
      f->raise();
      f->activateWindow();
      frame->setFocus();
    }
}

void TGestorFormsPpal::Muestra_Delante(QWidget* frame) {
  TFrame_Cjto_Frames* c = Cjto_De_Frame(frame);
  // Minimiza switches, so it is called only on a minimised set, to open it again; switching the
  // tab alone would leave it shut.
  if (c && c->Minimizado) c->Minimiza();
  Activa_Frame(frame);
  Traza_Frame_Delante(frame);
}

void TGestorFormsPpal::Asegura_Ancho(QWidget* frame, int ancho) {
  if (!frame || ancho <= 0) return;
  for (TFormFlotante* f : flotantes_)
    if (f->Frame() == frame) {
      // The window's border and title strip stay as they are.
      const int falta = ancho - frame->width();
      if (falta > 0) f->resize(f->width() + falta, f->height());
      return;
    }
  TFrame_Cjto_Frames* c = Cjto_De_Frame(frame);
  // In the bottom panel Pon_Tamanyo_Panel would change the height; its width is the work of
  // Asegura_Ancho_Inferior.
  if (!c || c->Lado() == 0) return;
  QWidget* panel = paneles_[c->Lado()];
  // What the set takes around its frames: nothing for a lone frame, the
  // tab widget's frame on both sides for pages.
  int borde = 0;
  if (!c->Modo_Solo() && c->Pestanyas())
    borde = 2 * c->Pestanyas()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, c->Pestanyas()) + 4;
  if (c->Cabecera_Izquierda()) borde += TFrame_Cjto_Frames::Alto_Cabecera;
  const int pedido = ancho + borde;
  if (Tamanyo_Panel(panel, c->Lado()) < pedido) Pon_Tamanyo_Panel(panel, c->Lado(), pedido);
}

// Works out how much width the bottom frame lacks and covers it in two steps: the main window
// grows as far as its screen has room, then the side panels give what they have above their own
// minimum. What is still lacking after that stays so.
void TGestorFormsPpal::Asegura_Ancho_Inferior(QWidget* frame) {
  TFrame_Cjto_Frames* c = cjtos_[0];
  if (!frame || !c || !c->Contiene(frame)) return;
  const QSize minimo = frame->minimumSizeHint();
  // A frame without a minimum width asks for nothing.
  if (!minimo.isValid() || minimo.width() <= 0) return;
  // A set wider than high carries its header at the left; pages add the tab
  // widget's frame on both sides.
  int borde = TFrame_Cjto_Frames::Alto_Cabecera;
  if (!c->Modo_Solo() && c->Pestanyas())
    borde += 2 * c->Pestanyas()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, c->Pestanyas()) + 4;
  QWidget* inferior = paneles_[0];
  // While hidden the bottom panel keeps a stale width: the column it shares
  // with the map tells the width it will have.
  QWidget* columna = qobject_cast<QSplitter*>(inferior->parentWidget()) ? inferior->parentWidget() : inferior;
  // A minimum of 900 and an edge of 20 in a column of 700 leave 220 to find.
  int falta = minimo.width() + borde - columna->width();
  if (falta <= 0) return;
  QWidget* ventana = owner_ ? owner_->window() : nullptr;
  // A maximised or full screen window already has the width it can get, so only the side panels
  // are left to give.
  if (ventana && ventana->isVisible() &&
      !(ventana->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    if (QScreen* s = ventana->screen()) {
      // The free space to the right of the window, because it grows with its left edge fixed. With
      // 220 lacking and 100 free it grows by 100 and 120 remain.
      const int cabe = s->availableGeometry().right() - ventana->frameGeometry().right();
      const int crece = std::min(falta, std::max(0, cabe));
      if (crece > 0) {
        ventana->resize(ventana->width() + crece, ventana->height());
        falta -= crece;
      }
    }
  }
  // The splitter that holds the side panels and the centre. Without one the panels have nothing to
  // give way with.
  auto* division = qobject_cast<QSplitter*>(paneles_[1]->parentWidget());
  if (falta <= 0 || !division) return;
  int central = -1;
  // Finds the part of the splitter that contains the bottom panel; the width taken from the sides
  // goes to it.
  for (int i = 0; i < division->count(); ++i)
    if (division->widget(i)->isAncestorOf(inferior)) central = i;
  QList<int> t = division->sizes();
  if (central < 0 || central >= t.size()) return;
  for (int lado : {1, 2}) {
    const int i = division->indexOf(paneles_[lado]);
    // A hidden panel, or one that has had no set, gives nothing.
    if (falta <= 0 || i < 0 || i >= t.size() || paneles_[lado]->isHidden() || !cjtos_[lado]) continue;
    int suelo = Ancho_Minimo_Lateral;
    // The frame in view there must not be squeezed below its own minimum to make room for this
    // one.
    if (QWidget* f = cjtos_[lado]->Frame_Actual()) suelo = std::max(suelo, f->minimumSizeHint().width() + borde);
    // The left panel gives first. At 300 with a floor of 220 and 120 lacking it gives 80, and the
    // right one is asked for the other 40; a panel already below its floor gives 0.
    const int da = std::clamp(t[i] - suelo, 0, falta);
    t[i] -= da;
    t[central] += da;
    falta -= da;
  }
  // What one part lost another gained, so the total is unchanged and the splitter has no
  // difference to share out.
  division->setSizes(t);
}

bool TGestorFormsPpal::Rueda_Raton(int delta, const QPoint& pantalla) {
  // Floating windows lie above the main window, so they are asked first. A frame that declines
  // lets the search go on to the others.
  for (TFormFlotante* f : flotantes_) {
    TFrameLateral* l = Lateral(f->Frame());
    if (!l) continue;
    const QPoint p = f->mapFromGlobal(pantalla);
    if (p.x() < 0 || p.y() < 0 || p.x() > f->width() || p.y() > f->height()) continue;
    if (l->Rueda_Raton(delta, pantalla)) return true;
  }
  for (int lado : {0, 1, 2})
    if (cjtos_[lado] && cjtos_[lado]->FrameMouseWheel(delta, pantalla)) return true;
  return false;
}

void TGestorFormsPpal::Refresca_Colores() {
  for (TFrame_Cjto_Frames* c : cjtos_)
    if (c) c->Refresca_Colores();
}

void TGestorFormsPpal::Reinicia_Tamanyos() {
  for (TFrame_Cjto_Frames* c : cjtos_)
    if (c) c->Reinicia_Tamanyo();
}

void TGestorFormsPpal::Pantalla_Completa_Frame(QWidget* frame, int ancho, int alto, bool completa) {
  for (TFormFlotante* f : flotantes_)
    if (f->Frame() == frame) {
      f->Pantalla_Completa(ancho, alto, completa);
      return;
    }
  // A docked frame is floated first, at the place of its set. d keeps the side it came from for
  // docking it again; leaving full screen does not do that by itself and the frame stays floating.
  TDatosFrame d;
  if (!Quita_Frame(frame, &d)) return;
  Flota_Frame(frame, d)->Pantalla_Completa(ancho, alto, completa);
}

// Numbers start at 1, because 0 stands for no frame here and in Frame_Por_Id. The number is kept
// as a property of the frame, so it stays the same as the frame moves between sets and windows.
int TGestorFormsPpal::Id_De_Frame(QWidget* frame) {
  static int siguiente = 1;
  if (!frame) return 0;
  const QVariant v = frame->property("id_frame");
  if (v.isValid()) return v.toInt();
  const int id = siguiente++;
  frame->setProperty("id_frame", id);
  return id;
}

// Turns the number in a posted message back into a frame. Since a number travels and not a
// pointer, a frame that went away in the meantime simply gives null.
QWidget* TGestorFormsPpal::Frame_Por_Id(uint64_t id) const {
  if (id == 0) return nullptr;
  auto es = [id](QWidget* f) {
    const QVariant v = f ? f->property("id_frame") : QVariant();
    return v.isValid() && uint64_t(v.toInt()) == id;
  };
  for (TFormFlotante* f : flotantes_)
    if (es(f->Frame())) return f->Frame();
  for (int lado : {0, 1, 2}) {
    TFrame_Cjto_Frames* c = cjtos_[lado];
    if (!c) continue;
    // findChildren returns all widgets below the panel at any depth; Contiene then makes sure that
    // it is a frame of the set.
    for (QWidget* w : paneles_[lado]->findChildren<QWidget*>())
      if (es(w) && c->Contiene(w)) return w;
  }
  return nullptr;
}

void TGestorFormsPpal::Pide_Cierre(QWidget* frame) {
  // A late request may name a frame that is no longer held, and it is then dropped.
  if (frame && Contiene_Frame(frame) && peticiones_.Cierra) peticiones_.Cierra(frame);
}

void TGestorFormsPpal::Pide_Acople(QWidget* frame, int lado) {
  if (!frame || !Contiene_Frame(frame) || !peticiones_.Acopla) return;
  // As in Muestra_Frame, a side outside 0 to 2 means the bottom.
  peticiones_.Acopla(frame, lado < 0 || lado > 2 ? 0 : lado);
}

void TGestorFormsPpal::Anyade_Titulo_Flotante(QWidget* frame, const std::string& texto) {
  for (TFormFlotante* f : flotantes_)
    if (f->Frame() == frame) {
      // Starts from Caption and not from the present title, so a new text replaces the last one:
      // "Map 3D" becomes "Map 2D" and not "Map 3D 2D".
      f->setWindowTitle(QString::fromUtf8((f->Caption + " " + texto).c_str()));
      f->Texto_Titulo->setText(f->windowTitle());
    }
}
