/*
 * Builds a frameless popup and animates it from one timer. The order of use is Vacia, then the
 * lines and links, then Titulo, Icono, Duracion and OnEnlace, and last Muestra. TimerTimer then
 * grows the window, holds it and shrinks it, with Cerrando marking the last phase. Y_Siguiente
 * carries the position of the next line between the adding methods, and Coloca ties the current
 * height to the owner's lower right corner, both on timer steps and when the owner moves.
 */
#include "Unit_form_notificaciones.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

TLabelHiper::TLabelHiper(QWidget* owner) : QLabel(owner) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  setCursor(Qt::PointingHandCursor);
}

void TLabelHiper::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  // A release outside the label, after dragging off it, is no click. The callback may run code
  // that empties the popup, so nothing here uses the label after it.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}

TForm_Notificaciones::TForm_Notificaciones(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), principal_(owner) {
  setObjectName("Form_Notificaciones");
  setAttribute(Qt::WA_ShowWithoutActivating);
  QFont f("Tahoma");
  f.setPixelSize(11);
  setFont(f);
  setAutoFillBackground(true);
  setFixedWidth(kAncho);
  resize(kAncho, kAlto_Titulo);

  // A frameless window draws its own caption: icon and title on a strip.
  barra_ = new QWidget(this);
  barra_->setObjectName("Titulo");
  barra_->setGeometry(0, 0, kAncho, kAlto_Titulo);
  barra_->setAutoFillBackground(true);
  QPalette pb = barra_->palette();
  pb.setColor(QPalette::Window, pb.color(QPalette::Highlight));
  pb.setColor(QPalette::WindowText, pb.color(QPalette::HighlightedText));
  barra_->setPalette(pb);
  auto* fila = new QHBoxLayout(barra_);
  fila->setContentsMargins(3, 1, 3, 1);
  fila->setSpacing(4);
  icono_ = new QLabel(barra_);
  icono_->setFixedSize(16, 16);
  titulo_ = new QLabel(barra_);
  QFont fb = titulo_->font();
  fb.setBold(true);
  titulo_->setFont(fb);
  fila->addWidget(icono_);
  fila->addWidget(titulo_, 1);

  // Lines beyond the full height lie outside the window: nothing scrolls.
  cliente_ = new QWidget(this);
  cliente_->setObjectName("Cliente");
  cliente_->setGeometry(0, kAlto_Titulo, kAncho, 150 - kAlto_Titulo);

  Timer = new QTimer(this);
  Timer->setInterval(50);
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  if (owner) owner->installEventFilter(this);
}

TForm_Notificaciones::~TForm_Notificaciones() = default;

TTempsUTC TForm_Notificaciones::Ahora() const {
  if (Reloj) return Reloj();
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

void TForm_Notificaciones::Vacia() {
  hide();
  // A copy of the list, as each deletion changes the children of cliente_ while the loop runs.
  const QObjectList hijos = cliente_->children();
  for (auto it = hijos.rbegin(); it != hijos.rend(); ++it) {
    QObject* h = *it;
    if (!h->isWidgetType()) continue;
    // The link being clicked is still in its own event: it goes later.
    if (h == pulsando_) {
      static_cast<QWidget*>(h)->hide();
      h->setParent(nullptr);
      h->deleteLater();
    } else {
      delete h;
    }
  }
  Y_Siguiente = 0;
}

void TForm_Notificaciones::Anyade_Enlace(const char* texto, const char* enlace, bool derecha) {
  auto* l = new TLabelHiper(cliente_);
  l->setText(QString::fromUtf8(texto ? texto : ""));
  l->Enlace = enlace ? enlace : "";
  l->OnClick = [this](TLabelHiper* s) { Al_Pulsar_Enlace(s); };
  l->adjustSize();
  // A right-hand link ends 5 pixels from the edge: in a width of 225, a label 60 wide starts at
  // 160.
  l->move(derecha ? cliente_->width() - (l->width() + 5) : 10, Y_Siguiente);
  l->show();
  Y_Siguiente += 20;
}

void TForm_Notificaciones::Anyade_Texto(const char* texto) {
  auto* l = new QLabel(QString::fromUtf8(texto ? texto : ""), cliente_);
  l->setWordWrap(true);
  const int ancho = cliente_->width() - 20;
  const int alto = l->heightForWidth(ancho);
  // The text wraps within 225 - 20 = 205 pixels. heightForWidth can answer -1, and then the size
  // hint gives the height.
  l->setGeometry(10, Y_Siguiente, ancho, alto > 0 ? alto : l->sizeHint().height());
  l->show();
  Y_Siguiente += l->height() + 5;
}

void TForm_Notificaciones::Pon_Titulo() {
  titulo_->setText(QString::fromUtf8(Titulo.Texto()));
  setWindowTitle(titulo_->text());
  QPixmap p;
  if (!Icono.Cadena.Es_Vacia() && p.load(QString::fromUtf8(Icono.Cadena.Texto())))
    icono_->setPixmap(p.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  else
    icono_->clear();
}

void TForm_Notificaciones::Muestra() {
  Cerrando = 0;
  Alto_Actual = kAlto_Titulo;
  Alto_Final = 150;
  Pon_Titulo();
  Coloca();
  show();
  raise();
  Timer->setInterval(50);
  Timer->start();
}

void TForm_Notificaciones::Coloca() {
  resize(kAncho, Alto_Actual);
  if (!principal_) return;
  const QRect m = principal_->frameGeometry();
  // The bottom edge stays put while the height grows, which makes the window slide up: with an
  // owner at top 50 and 600 high, y goes from 630 at height 20 to 500 at height 150.
  move(m.left() + m.width() - width(), m.top() + m.height() - height());
}

void TForm_Notificaciones::TimerTimer() {
  if (Alto_Final <= 0) return;
  if (!Cerrando && Alto_Actual < Alto_Final) {
    Alto_Actual += 10;
    Coloca();
    // Set again at each growth step, so Duracion counts from full height. Growing from 20 to 150
    // takes 13 ticks, about 650 ms.
    Inicio = Ahora();
    return;
  }
  if (!Cerrando) {
    if (Ahora().Segundos() - Inicio.Segundos() > Duracion.Segundos()) Cerrando = 1;
    if (!Cerrando) return;
  }
  Alto_Actual -= 10;
  // The last height shown while shrinking is 20; the next step gives 10, which stops the timer and
  // hides the window.
  if (Alto_Actual < kAlto_Titulo) {
    Timer->stop();
    hide();
    return;
  }
  Coloca();
}

void TForm_Notificaciones::Al_Pulsar_Enlace(QObject* sender) {
  auto* l = dynamic_cast<TLabelHiper*>(sender);
  if (!l || !OnEnlace) return;
  // The handler may empty the popup, which destroys the label.
  const DString enlace = l->Enlace;
  pulsando_ = l;
  hide();
  OnEnlace(enlace);
  pulsando_ = nullptr;
  Timer->stop();
}

bool TForm_Notificaciones::eventFilter(QObject* o, QEvent* e) {
  if (o == principal_ && isVisible() && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) Coloca();
  return QWidget::eventFilter(o, e);
}

TForm_Notificaciones& Form_Notificaciones(QWidget* principal) {
  static QPointer<TForm_Notificaciones> forma;
  // Made again once the owner has deleted it as its child. While a popup exists, a different
  // `principal` has no effect.
  if (!forma) forma = new TForm_Notificaciones(principal);
  return *forma;
}
