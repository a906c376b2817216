/*
 * Draws the zoom box and turns choices made in it into a view scale. Muestra takes a scale and the
 * reference that counts as 100%, keeps the reference in Referencia and fills the label, the hint
 * and the two texts that the input dialogs start from. The menu items and the double click on the
 * label go the other way, from a percentage or a typed value back to a scale for OnEscalaElegida.
 * Referencia is the state they share, 1.0 until the first valid call of Muestra. Mouse movement
 * raises the panel's border and a timer lowers it again.
 */
#include "Unit_frame_combo_escala.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Valor_campo.h"

namespace {

const char* const Captions_Items[8] = {"  10%", "  25%", "  50%", "  75%", " 100%", " 200%", " 400%", "1000%"};

// The item's caption cut at its first "%", its first "&" removed.
int Porcentaje_Caption(QString c) {
  // "  25%" gives 25. The ampersand goes because Qt uses it in menu texts to mark the shortcut
  // letter, and atoi would stop at it; text without digits gives 0.
  const int p = c.indexOf('%');
  if (p >= 0) c.truncate(p);
  const int a = c.indexOf('&');
  if (a >= 0) c.remove(a, 1);
  return std::atoi(c.trimmed().toUtf8().constData());
}

}  // namespace

TFrame_Combo_Escala::TFrame_Combo_Escala(QWidget* parent) : QFrame(parent) {
  setObjectName("Frame_Combo_Escala");
  resize(220, 25);
  setMouseTracking(true);
  auto* capa = new QHBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  PanelEscala = new QFrame(this);
  PanelEscala->setObjectName("PanelEscala");
  PanelEscala->setFixedSize(62, 25);
  PanelEscala->setFrameShape(QFrame::NoFrame);
  PanelEscala->setMouseTracking(true);
  capa->addWidget(PanelEscala);
  capa->addStretch();
  auto* capa_panel = new QHBoxLayout(PanelEscala);
  capa_panel->setContentsMargins(2, 2, 2, 2);
  PanelBordes = new QFrame(PanelEscala);
  PanelBordes->setObjectName("PanelBordes");
  PanelBordes->setFrameShape(QFrame::Panel);
  PanelBordes->setFrameShadow(QFrame::Sunken);
  capa_panel->addWidget(PanelBordes);
  auto* capa_bordes = new QHBoxLayout(PanelBordes);
  capa_bordes->setContentsMargins(1, 1, 1, 1);
  capa_bordes->setSpacing(0);
  LabelComboEscala = new QLabel(PanelBordes);
  LabelComboEscala->setObjectName("LabelComboEscala");
  LabelComboEscala->setFixedSize(35, 16);
  LabelComboEscala->setAutoFillBackground(true);
  LabelComboEscala->setStyleSheet("background: white");
  LabelComboEscala->setMouseTracking(true);
  // A child widget gets its own mouse events and QLabel has no click signal, so this frame watches
  // them through eventFilter.
  LabelComboEscala->installEventFilter(this);
  capa_bordes->addWidget(LabelComboEscala);
  BotComboDown = new QToolButton(PanelBordes);
  BotComboDown->setObjectName("BotComboDown");
  BotComboDown->setFixedSize(17, 16);
  BotComboDown->setArrowType(Qt::DownArrow);
  BotComboDown->setFocusPolicy(Qt::NoFocus);
  BotComboDown->setMouseTracking(true);
  BotComboDown->installEventFilter(this);
  capa_bordes->addWidget(BotComboDown);
  connect(BotComboDown, &QToolButton::clicked, this, [this] { BotComboDownClick(); });

  PopupMenuEscalas = new QMenu(this);
  PopupMenuEscalas->setObjectName("PopupMenuEscalas");
  for (int i = 0; i < 8; ++i) {
    Items[i] = PopupMenuEscalas->addAction(QString::fromUtf8(Captions_Items[i]));
    Items[i]->setObjectName(QString("Item%1").arg(i + 1));
    connect(Items[i], &QAction::triggered, this, [this, i] { Elige_Item(i); });
  }
  // The names serve as text only until Traduce replaces them, which needs all ten actions to
  // exist.
  SelectEscalaPorc = PopupMenuEscalas->addAction("SelectEscalaPorc");
  SelectEscalaPorc->setObjectName("SelectEscalaPorc");
  connect(SelectEscalaPorc, &QAction::triggered, this, [this] { SelectEscalaPorcClick(); });
  SelectEscalaMxP = PopupMenuEscalas->addAction("SelectEscalaMxP");
  SelectEscalaMxP->setObjectName("SelectEscalaMxP");
  connect(SelectEscalaMxP, &QAction::triggered, this, [this] { SelectEscalaMxPClick(); });

  TimerApaga = new QTimer(this);
  TimerApaga->setObjectName("TimerApaga");
  TimerApaga->setInterval(100);
  connect(TimerApaga, &QTimer::timeout, this, [this] { TimerApagaTimer(); });
  Traduce();
}

void TFrame_Combo_Escala::Traduce() {
  for (int i = 0; i < 8; ++i) Items[i]->setText(QString::fromUtf8(Captions_Items[i]));
  SelectEscalaPorc->setText(QString::fromUtf8(Idioma_DorodEDE.Texto(110)));
  SelectEscalaMxP->setText(QString::fromUtf8(Idioma_DorodEDE.Texto(111)));
  setToolTip(QString::fromUtf8(Idioma_Menu.Texto(115)));
}

void TFrame_Combo_Escala::Muestra(double s, double r, const char* mapa) {
  // The early return leaves Referencia and the stored texts as they were, so the menu keeps
  // working with the last valid reference, and the division below never sees a zero.
  if (s < 1e-11 || r < 1e-11) {
    LabelComboEscala->clear();
    return;
  }
  Referencia = r;
  const double p = s / r * 100.0;
  // The 0.1 absorbs rounding just under a whole number: s 0.5 with r 2 gives 25, and 99.95 gives
  // 100, while 99.8 still gives 99.
  const std::string porcentaje = std::to_string(int64_t(std::trunc(p + 0.1)));
  Texto_Porcentaje.Asigna_Texto(porcentaje.c_str());
  const std::string etiqueta = porcentaje + "%";
  LabelComboEscala->setText(QString::fromStdString(etiqueta));
  std::string hint = Idioma_Menu.Texto(115);
  hint += "\r\n" + etiqueta;
  if (mapa && *mapa) {
    hint += " ";
    hint += Idioma_Mapas.Texto(75);
    hint += " ";
    hint += mapa;
  }
  const double m = s > 0.00001 ? 1.0 / s : s;
  TValCampo v;
  v.Pon_Valor(m);
  Formatea_Valor_Campo(805, v, false, true);
  hint += "\r\n";
  hint += v.Texto.Texto();
  char texto[64];
  // A scale of 0.4 is kept as "2.50", the value the metres per pixel dialog offers first.
  std::snprintf(texto, sizeof texto, "%.2f", m);
  Texto_Metros_Pixel.Asigna_Texto(texto);
  const QString t = QString::fromUtf8(hint.c_str());
  setToolTip(t);
  LabelComboEscala->setToolTip(t);
}

// With no closure installed the frame shows the scale itself, against a reference of 1.0 that
// replaces the earlier one.
void TFrame_Combo_Escala::Elige(double escala) {
  if (OnEscalaElegida)
    OnEscalaElegida(this, escala);
  else
    Muestra(escala, 1.0, nullptr);
}

void TFrame_Combo_Escala::Elige_Item(int indice) {
  if (indice < 0 || indice > 7) return;
  // The percentage is read back from the visible caption, so a caption changed in Captions_Items
  // changes the scale too: " 200%" with Referencia 0.5 gives 1.0.
  const int q = Porcentaje_Caption(Items[indice]->text());
  if (q < Porcentaje_Minimo || q > Porcentaje_Maximo) return;
  Elige(q * 0.01 * Referencia);
}

void TFrame_Combo_Escala::LabelComboEscalaDblClick() { Elige(Referencia * 1.0); }

void TFrame_Combo_Escala::SelectEscalaPorcClick() {
  std::string valor = Texto_Porcentaje.Texto();
  if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_DorodEDE.Texto(112), valor)) return;
  Texto_Porcentaje.Asigna_Texto(valor.c_str());
  const double escala = std::atof(valor.c_str()) * 0.01 * Referencia;
  if (OnEscalaElegida) OnEscalaElegida(this, escala);
}

void TFrame_Combo_Escala::SelectEscalaMxPClick() {
  std::string valor = Texto_Metros_Pixel.Texto();
  if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_DorodEDE.Texto(113), valor)) return;
  Texto_Metros_Pixel.Asigna_Texto(valor.c_str());
  const double v = std::atof(valor.c_str());
  // Stops the reciprocal below from dividing by zero; atof also gives 0 for text that is no
  // number. A typed 2.5 asks for scale 0.4.
  if (Referencia < 1e-6 || v < 1e-6) return;
  if (OnEscalaElegida) OnEscalaElegida(this, 1.0 / v);
}

void TFrame_Combo_Escala::BotComboDownClick() {
  PopupMenuEscalas->popup(LabelComboEscala->mapToGlobal(QPoint(0, LabelComboEscala->height())));
}

void TFrame_Combo_Escala::FrameMouseMove() {
  PanelEscala->setFrameShape(QFrame::Panel);
  PanelEscala->setFrameShadow(QFrame::Raised);
  TimerApaga->start();
}

// Polls the cursor in place of waiting for a leave event. Once it is outside the frame the border
// goes and the timer stops itself until the next movement.
void TFrame_Combo_Escala::TimerApagaTimer() {
  const QPoint p = mapFromGlobal(QCursor::pos());
  if (p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height()) {
    PanelEscala->setFrameShape(QFrame::NoFrame);
    TimerApaga->stop();
  }
}

void TFrame_Combo_Escala::mouseMoveEvent(QMouseEvent* e) {
  FrameMouseMove();
  QFrame::mouseMoveEvent(e);
}

// Moves are noted for both watched children and passed on. On the label, a double click or a
// button release is consumed here, so the label does not handle it.
bool TFrame_Combo_Escala::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseMove) FrameMouseMove();
  if (o == LabelComboEscala) {
    if (e->type() == QEvent::MouseButtonDblClick) {
      LabelComboEscalaDblClick();
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      BotComboDownClick();
      return true;
    }
  }
  return QFrame::eventFilter(o, e);
}
