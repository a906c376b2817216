/*
 * Keeps a slider, its label and valor_ in step through escala_, which converts between slider
 * positions and values. Changes from the program go from the value to the slider with poniendo_
 * raised, so they raise no callback. Changes by the user go from the slider to the value and end
 * in Al_Cambiar. Inicializa must come before the value is used, as it chooses the scale.
 */
#include "Unit_frame_barra_3d.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include "Frame_3d_comandas.h"

TFrame_Barra_3D::TFrame_Barra_3D(QWidget* owner) : QFrame(owner) {
  resize(201, 231);
  setMouseTracking(true);
  PanelBarra = new QFrame(this);
  PanelBarra->setObjectName("PanelBarra");
  PanelBarra->setMouseTracking(true);
  LabelValue = new QLabel(PanelBarra);
  LabelValue->setObjectName("LabelValue");
  LabelValue->move(152, 8);
  PaintBox = new QWidget(PanelBarra);
  PaintBox->setObjectName("PaintBox");
  PaintBox->setGeometry(72, 4, 22, 22);
  PaintBox->hide();
  TrackBar = new QSlider(Qt::Horizontal, PanelBarra);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setGeometry(1, 1, 150, 24);
  TrackBar->setSingleStep(1);
  TrackBar->setPageStep(1);
  TrackBar->setTickInterval(1);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  TrackBar->setFocusPolicy(Qt::NoFocus);
  TrackBar->setMouseTracking(true);
  TimerApaga = new QTimer(this);
  TimerApaga->setInterval(100);
  // Children receive their own mouse events, so the frame filters theirs as well to notice the
  // mouse over the slider.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(PanelBarra),
                     static_cast<QWidget*>(TrackBar)})
    w->installEventFilter(this);
  connect(TrackBar, &QSlider::valueChanged, this, [this] {
    if (!poniendo_) TrackBarChange();
  });
  connect(TimerApaga, &QTimer::timeout, this, [this] { TimerApagaTimer(); });
  Apaga();
}

void TFrame_Barra_3D::Inicializa(int comanda, double valor, bool vertical) {
  comanda_ = comanda;
  valor_ = valor;
  constexpr int L = 150;
  if (vertical) {
    TrackBar->setOrientation(Qt::Vertical);
    // A vertical bar counts from its top, as the position arithmetic expects.
    TrackBar->setInvertedAppearance(true);
    TrackBar->setInvertedControls(true);
    TrackBar->setTickPosition(QSlider::TicksRight);
    TrackBar->setGeometry(1, 1, 24, L);
    // The label starts where the slider ends, at 1 + 150 = 151, and it is sized first because the
    // frame's height depends on it.
    LabelValue->move(1, TrackBar->y() + TrackBar->height());
    LabelValue->adjustSize();
    setFixedSize(30, LabelValue->y() + LabelValue->height() + 4);
  } else {
    TrackBar->setOrientation(Qt::Horizontal);
    TrackBar->setInvertedAppearance(false);
    TrackBar->setInvertedControls(false);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setGeometry(1, 1, L, 24);
    LabelValue->move(TrackBar->x() + TrackBar->width(), 8);
    setFixedSize(200, 30);
  }
  PanelBarra->setGeometry(0, 0, width(), height());
  escala_.Escala_Comanda(comanda);
  // Narrowing the range can move the slider and emit valueChanged, which would overwrite valor_
  // with a position from the old range.
  poniendo_ = true;
  TrackBar->setRange(0, escala_.Maximo_Pista);
  poniendo_ = false;
  Pon_Posicion();
  Muestra_Valor();
  DString hint;
  Texto_Comanda_3D(comanda, hint);
  TrackBar->setToolTip(QString::fromUtf8(hint.Texto()));
}

void TFrame_Barra_3D::Pon_Posicion() {
  // setValue emits valueChanged before it returns, so the flag needs to be up only around this
  // call.
  poniendo_ = true;
  TrackBar->setValue(escala_.Posicion(valor_));
  poniendo_ = false;
}

void TFrame_Barra_3D::Muestra_Valor() {
  DString t;
  escala_.Texto(valor_, t);
  LabelValue->setText(QString::fromUtf8(t.Texto()));
  LabelValue->adjustSize();
}

void TFrame_Barra_3D::Asigna_Valor(double valor) {
  if (valor == valor_) return;
  valor_ = escala_.Normaliza(valor);
  Pon_Posicion();
  Muestra_Valor();
}

void TFrame_Barra_3D::TrackBarChange() {
  Activa();
  // The value is stored before the callback because the owner reads it through Valor.
  valor_ = escala_.Valor(TrackBar->value());
  Muestra_Valor();
  if (Al_Cambiar) Al_Cambiar(this);
}

void TFrame_Barra_3D::Activa() {
  activa_ = true;
  PanelBarra->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Starting a running timer restarts it, so continued movement postpones the check of the cursor.
  TimerApaga->start();
}

void TFrame_Barra_3D::Apaga() {
  activa_ = false;
  PanelBarra->setFrameStyle(QFrame::NoFrame);
  TimerApaga->stop();
}

void TFrame_Barra_3D::TimerApagaTimer() {
  const QPoint p = mapFromGlobal(QCursor::pos());
  if (p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height()) Apaga();
}

bool TFrame_Barra_3D::eventFilter(QObject* objeto, QEvent* e) {
  // The event is only observed; the base class decides its result, so the slider still receives
  // it.
  if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) Activa();
  return QFrame::eventFilter(objeto, e);
}
