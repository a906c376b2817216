/*
 * Lets the user steer a TSimulador through sliders, check boxes and buttons. Given a simulator,
 * Inicializa binds the three sliders by pointer to its fields, so a slider writes straight into
 * the simulator and holds no copy of the value. While the button is down, the mouse events only
 * record positions and a 50 ms timer changes the value. Refresca, called repeatedly, notices
 * changes made elsewhere by comparing the formatted text with the one last painted. The simulator
 * is not owned here and must outlive the binding.
 */
#include "Unit_frame_control_simulador.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <numbers>
#include <string>

#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Simulador.h"
#include "Unidades.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

QString Q(const char* texto) { return QString::fromUtf8(texto ? texto : ""); }

constexpr int kTick_Ms = 50;
constexpr double kGiro_Boton = std::numbers::pi / 18;  // 10 degrees

}  // namespace

// ---- value slider ----

TFrame_Control_Parametro_Sim::TFrame_Control_Parametro_Sim(QWidget* padre) : QWidget(padre) {
  resize(117, 28);
  setCursor(Qt::SizeVerCursor);
  EditValor = new QLineEdit(this);
  EditValor->setGeometry(0, 2, 65, 21);
  EditValor->hide();
  EditValor->installEventFilter(this);
  TimerSim = new QTimer(this);
  TimerSim->setInterval(kTick_Ms);
  connect(TimerSim, &QTimer::timeout, this, [this] { TimerSimTimer(); });
}

// paso_ is the change per pixel of distance and per timer tick, in the unit the value is stored
// in. For field 21, 30 pixels upwards add 0.1 per tick, about 2 per second at 20 ticks a second.
void TFrame_Control_Parametro_Sim::Limites(int id_campo) {
  id_campo_ = id_campo;
  switch (id_campo) {
    case 21: paso_ = 1.0 / 300, minimo_ = 0, maximo_ = 1000; break;
    case 41: paso_ = 0.02, minimo_ = 0, maximo_ = 20000; break;
    case 62: paso_ = 0.0005, minimo_ = -50, maximo_ = 50; break;
    default: paso_ = 0, minimo_ = 0, maximo_ = 0; break;
  }
  EditValor->hide();
}

void TFrame_Control_Parametro_Sim::Asigna_Parametro(int id_campo, double* parametro) {
  // At most one of the two pointers is set; clearing the other keeps Pon_Valor from writing to a
  // former target.
  parametro_ = parametro;
  parametro_float_ = nullptr;
  Limites(id_campo);
}

void TFrame_Control_Parametro_Sim::Asigna_Parametro_Float(int id_campo, float* parametro) {
  parametro_float_ = parametro;
  parametro_ = nullptr;
  Limites(id_campo);
}

double TFrame_Control_Parametro_Sim::Valor() const {
  if (parametro_) return *parametro_;
  if (parametro_float_) return *parametro_float_;
  return 0.0;
}

void TFrame_Control_Parametro_Sim::Pon_Valor(double v) {
  if (parametro_) *parametro_ = v;
  if (parametro_float_) *parametro_float_ = float(v);
}

DString TFrame_Control_Parametro_Sim::Texto_Valor(bool con_unidad) const {
  TValCampo v;
  v.Pon_Valor(Valor());
  Formatea_Valor_Campo(id_campo_, v, false, con_unidad);
  return v.Texto;
}

void TFrame_Control_Parametro_Sim::Refresca() {
  if (!parametro_ && !parametro_float_) return;
  // A change too small to alter the shown text causes no repaint.
  if (!(Texto_Valor(true) == ultimo_texto_)) update();
}

void TFrame_Control_Parametro_Sim::paintEvent(QPaintEvent*) {
  if (!parametro_ && !parametro_float_) return;
  QPainter p(this);
  QFont f(QStringLiteral("Arial"));
  f.setBold(true);
  f.setPixelSize(pulsado_ ? 18 : 16);
  p.setFont(f);
  p.fillRect(rect(), pulsado_ ? QColor(Qt::black) : palette().button().color());
  p.setPen(pulsado_ ? QColor(Qt::white) : palette().windowText().color());
  ultimo_texto_ = Texto_Valor(true);
  p.drawText(QRect(0, 2, width(), height() - 2), Qt::AlignLeft | Qt::AlignTop, Q(ultimo_texto_.Texto()));
}

void TFrame_Control_Parametro_Sim::mousePressEvent(QMouseEvent* e) {
  y_pulsado_ = y_actual_ = int(e->position().y());
  pulsado_ = true;
  TimerSim->start();
  update();
}

void TFrame_Control_Parametro_Sim::mouseMoveEvent(QMouseEvent* e) {
  // The timer reads this, so a mouse held still away from the press point goes on changing the
  // value.
  if (pulsado_) y_actual_ = int(e->position().y());
}

void TFrame_Control_Parametro_Sim::mouseReleaseEvent(QMouseEvent*) {
  pulsado_ = false;
  TimerSim->stop();
  update();
}

void TFrame_Control_Parametro_Sim::TimerSimTimer() {
  // Widget y grows downwards, so an upward move gives a positive d. With field 41, 10 pixels up
  // add 0.2 per tick and 10 pixels down take off 0.8.
  double d = y_pulsado_ - y_actual_;
  if (std::abs(d) < 1) return;
  if (d < 0) d *= 4;
  // The clamp also brings a typed value that lies beyond the limits back within them as soon as a
  // drag acts on it.
  Pon_Valor(std::clamp(Valor() + paso_ * d, minimo_, maximo_));
  update();
}

// The edit box takes the text without the unit's name, since Aplica_Edicion reads it back as a
// bare number. QWidget's own handler would treat the second press as a single press; not calling
// it keeps a drag from starting.
void TFrame_Control_Parametro_Sim::mouseDoubleClickEvent(QMouseEvent*) {
  if (!parametro_ && !parametro_float_) return;
  EditValor->setText(Q(Texto_Valor(false).Texto()).trimmed());
  EditValor->show();
  EditValor->selectAll();
  EditValor->setFocus();
}

bool TFrame_Control_Parametro_Sim::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == EditValor) {
    if (e->type() == QEvent::FocusOut) {
      Aplica_Edicion();
    } else if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      // Escape applies the text just as Enter does. Returning true ends the key here, so the edit
      // box and its parents do not see it.
      if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
        Aplica_Edicion();
        return true;
      }
    }
  }
  return QWidget::eventFilter(objeto, e);
}

void TFrame_Control_Parametro_Sim::Aplica_Edicion() {
  // Hiding the focused box makes it lose the focus, which comes back here through eventFilter; the
  // check makes that second call do nothing.
  if (EditValor->isHidden()) return;
  std::string texto = EditValor->text().trimmed().toStdString();
  // strtod is given a point: "12,5" is read as 12.5. Empty text counts as 0.
  std::replace(texto.begin(), texto.end(), ',', '.');
  const double v = texto.empty() ? 0.0 : std::strtod(texto.c_str(), nullptr);
  Pon_Valor(Unidades.De_Unidad_Usuario(v, Tipo_Magnitud_Campo(id_campo_)));
  EditValor->hide();
  update();
}

// ---- control bar ----

TFrame_Control_Simulador::TFrame_Control_Simulador(QWidget* padre) : QWidget(padre) {
  resize(558, 31);
  Frame_Control_Parametro_Sim_Speed = new TFrame_Control_Parametro_Sim(this);
  Frame_Control_Parametro_Sim_Speed->setGeometry(1, 2, 65, 28);
  Frame_Control_Parametro_Sim_Altura = new TFrame_Control_Parametro_Sim(this);
  Frame_Control_Parametro_Sim_Altura->setGeometry(68, 2, 55, 28);
  Frame_Control_Parametro_Vario = new TFrame_Control_Parametro_Sim(this);
  Frame_Control_Parametro_Vario->setGeometry(126, 2, 50, 28);
  CheckBoxCrearTrack = new QCheckBox(this);
  CheckBoxCrearTrack->setGeometry(184, 4, 137, 17);
  // setChecked does not emit clicked, so the handler can correct the box without calling itself
  // again.
  connect(CheckBoxCrearTrack, &QCheckBox::clicked, this, [this] { BotCrearTrackClick(); });
  CheckBoxSimCoches = new QCheckBox(this);
  CheckBoxSimCoches->setGeometry(312, 4, 97, 17);
  connect(CheckBoxSimCoches, &QCheckBox::clicked, this, [this] { CheckBoxSimCochesClick(); });
  LabelJoystick = new QLabel(this);
  LabelJoystick->setGeometry(184, 18, 78, 13);
  QFont negrita = LabelJoystick->font();
  negrita.setBold(true);
  LabelJoystick->setFont(negrita);
  LabelJoystick->setStyleSheet(QStringLiteral("color: red"));
  LabelJoystick->hide();
  BotIzquierda = new QPushButton(QStringLiteral("<<"), this);
  BotIzquierda->setGeometry(4, 48, 57, 17);
  connect(BotIzquierda, &QPushButton::clicked, this, [this] { BotIzquierdaClick(); });
  BotDerecha = new QPushButton(QStringLiteral(">>"), this);
  BotDerecha->setGeometry(64, 48, 57, 17);
  connect(BotDerecha, &QPushButton::clicked, this, [this] { BotDerechaClick(); });
  PopupMenuCustomize = new QMenu(this);
  PopupItemCustomize = PopupMenuCustomize->addAction(QString());
  connect(PopupItemCustomize, &QAction::triggered, this, [this] { PopupItemCustomizeClick(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuCustomize->popup(mapToGlobal(p)); });
}

void TFrame_Control_Simulador::Inicializa(TSimulador* simulador, TAnyadeTrack anyade_track,
                                          TAbreOpciones abre_opciones) {
  simulador_ = simulador;
  anyade_track_ = std::move(anyade_track);
  abre_opciones_ = std::move(abre_opciones);
  CheckBoxCrearTrack->setText(Q(Idioma_3D.Texto(8)));
  CheckBoxSimCoches->setText(Q(Idioma_3D.Texto(11)));
  LabelJoystick->setText(Q(Idioma_3D.Texto(13)));
  PopupItemCustomize->setText(Q(Idioma_Menu.Texto(142)));
  LabelJoystick->hide();
  Refresca();
  if (simulador_) {
    Frame_Control_Parametro_Sim_Speed->Asigna_Parametro(21, &simulador_->Velocidad);
    Frame_Control_Parametro_Sim_Altura->Asigna_Parametro_Float(41, &simulador_->Posicion.Altitud);
    Frame_Control_Parametro_Vario->Asigna_Parametro(62, &simulador_->Vario);
  }
  // Mode 2 ticks the box; any other mode, or no configuration, leaves it clear.
  CheckBoxSimCoches->setChecked(config && config->ModoSimulador3D.Valor() == 2);
}

void TFrame_Control_Simulador::Refresca() {
  Frame_Control_Parametro_Sim_Speed->Refresca();
  Frame_Control_Parametro_Sim_Altura->Refresca();
  Frame_Control_Parametro_Vario->Refresca();
  LabelJoystick->setVisible(simulador_ && simulador_->Joystick_Presente);
}

// Left adds to the heading and right subtracts, pi/18 radians a click: nine clicks turn 90
// degrees. The angle is not wrapped here.
void TFrame_Control_Simulador::BotIzquierdaClick() {
  if (simulador_) simulador_->Rumbo += kGiro_Boton;
}

void TFrame_Control_Simulador::BotDerechaClick() {
  if (simulador_) simulador_->Rumbo -= kGiro_Boton;
}

void TFrame_Control_Simulador::BotCrearTrackClick() {
  if (!simulador_) return;
  const bool marcado = CheckBoxCrearTrack->isChecked();
  // An existing track is kept and only the recording flag changes, so unticking and ticking again
  // continues in the same track.
  if (simulador_->Track) {
    simulador_->Grabando = marcado;
    return;
  }
  // Without a track list to own it there is nothing to record into.
  if (!marcado || !anyade_track_) {
    CheckBoxCrearTrack->setChecked(false);
    return;
  }
  auto* track = new TVolGPS(nullptr);
  simulador_->Track = track;
  simulador_->Grabando = true;
  anyade_track_(track);
  // The name comes from the start time: a first point gives it one.
  auto* p = new TPuntVol(track);
  p->Hora.Pon_Ahora();
  p->Coord = simulador_->Posicion;
  track->Inserta_Punto(p, -1, false);
  track->Asigna_Nombre_Automatico(0, "simulated3D");
  {
    // The temporary point goes once the name is set, so it is not part of the recording. The
    // braces end bloqueo right after the deletion.
    TThreadBlockElem bloqueo(track, true);
    track->Puntos.Borra_Elem(0);
  }
  CheckBoxCrearTrack->setChecked(true);
}

void TFrame_Control_Simulador::CheckBoxSimCochesClick() {
  if (config) config->ModoSimulador3D.Set_Valor(CheckBoxSimCoches->isChecked() ? 2 : 1);
}

void TFrame_Control_Simulador::PopupItemCustomizeClick() {
  if (simulador_ && abre_opciones_) abre_opciones_(*simulador_);
}
