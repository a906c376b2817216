/*
 * Shows a small tool window whose slider changes the opacity of one map while the user watches.
 * Muestra binds the window to a map, its chart set and a redraw function, and sets the slider from
 * the map's opacity; from then on slider moves go through TrackBarTranspChange straight into the
 * map. The map and the set are held as plain pointers and are not owned, so whoever owns them must
 * compare Id_Mapa with its document before relying on the window.
 */
#include "Unit_form_transparencia.h"

#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "Charts.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"

namespace {

// The grey ramp: row y in grey y * 255 / height, black at the top.
class TRampaGris : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int h = height();
    for (int y = 0; y < h; ++y) {
      // With the height of 185 set below, row 0 gives 0 and row 184 gives 253, just short of
      // white. With a height of 0 the loop does not run, so there is no division by zero.
      const int g = y * 255 / h;
      p.setPen(QColor(g, g, g));
      p.drawLine(0, y, width() - 1, y);
    }
  }
};

// The one window of the program. Its Qt owner may delete it, so the destructor clears this pointer
// and the next call to Form makes a new one.
TForm_Transparencia* forma = nullptr;

}  // namespace

TForm_Transparencia::TForm_Transparencia(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  resize(151, 334);
  PanelAlpha = new QWidget(this);
  PanelAlpha->setGeometry(0, 4, 105, 237);
  TrackBarTransp = new QSlider(Qt::Vertical, PanelAlpha);
  TrackBarTransp->setGeometry(1, 1, 32, 201);
  TrackBarTransp->setRange(0, 10);
  // Position 0 (opaque) at the top, as the ramp beside it.
  TrackBarTransp->setInvertedAppearance(true);
  // Keys and wheel are turned round together with the drawing, so moving up still goes to the top
  // of the scale.
  TrackBarTransp->setInvertedControls(true);
  TrackBarTransp->setTickPosition(QSlider::TicksRight);
  PaintBoxGraduado = new TRampaGris(PanelAlpha);
  PaintBoxGraduado->setGeometry(44, 4, 33, 185);
  BotOk = new QPushButton(PanelAlpha);
  BotOk->setGeometry(5, 205, 75, 25);
  PanelTransVect = new QWidget(this);
  PanelTransVect->setGeometry(0, 3, 105, 54);
  new QRadioButton(PanelTransVect);
  new QRadioButton(PanelTransVect);
  PanelTransVect->hide();
  connect(TrackBarTransp, &QSlider::valueChanged, this, [this](int p) { TrackBarTranspChange(p); });
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Transparencia* TForm_Transparencia::Existente() { return forma; }

TForm_Transparencia::~TForm_Transparencia() {
  if (forma == this) forma = nullptr;
}

TForm_Transparencia* TForm_Transparencia::Form(QWidget* owner) {
  // The owner counts only when the window is made; later calls get the existing one whatever they
  // pass.
  if (!forma) forma = new TForm_Transparencia(owner);
  return forma;
}

void TForm_Transparencia::Muestra(const TPointIG& posicion, TCjtoCharts* charts, TMapa* mapa,
                                  std::function<void()> repinta) {
  charts_ = charts;
  mapa_ = mapa;
  // The id is copied so that it can still be compared when the map itself no longer exists.
  id_mapa_ = mapa ? mapa->Id_Elemento() : 0;
  repinta_ = std::move(repinta);
  if (posicion.x >= 0) move(posicion.x, posicion.y);
  // Rounded: 10 x (1 - 0.9) is 0.9999999999999998 in doubles.
  const int p = mapa ? int(std::lround(10.0 * (1.0 - mapa->Opacidad))) : 0;
  {
    // Without the blocker, a window already visible would write the rounded position back into the
    // map. An opacity of 0.75 gives 2.5, rounded to 3, and the map would change to 0.7 just by
    // being shown.
    const QSignalBlocker bloqueo(TrackBarTransp);
    TrackBarTransp->setValue(std::clamp(p, 0, 10));
  }
  setWindowTitle(QString());
  PanelTransVect->hide();
  PanelAlpha->move(0, 4);
  TrackBarTransp->setEnabled(true);
  BotOk->setText(QString::fromUtf8(Idioma_Windows.Texto(0)));
  resize(PanelAlpha->width() + 10, PanelAlpha->y() + PanelAlpha->height() + 8);
  show();
}

void TForm_Transparencia::TrackBarTranspChange(int posicion) {
  // Moves are ignored while the window is hidden or has no map, so setting the slider from code
  // then changes nothing.
  if (!isVisible() || !mapa_) return;
  mapa_->Opacidad = 1.0 - posicion / 10.0;
  // Position 0 gives 1.0 and is opaque; position 1 gives 0.9 and is already see-through. The limit
  // of 0.99 lies between the two and does not depend on exact doubles.
  mapa_->Transparente = mapa_->Opacidad < 0.99;
  // The other maps are touched only when this one becomes see-through; going back to opaque leaves
  // them as they are.
  if (mapa_->Transparente && charts_) charts_->Solo_Transparente(mapa_);
  if (repinta_) repinta_();
}

void TForm_Transparencia::BotOkClick() { hide(); }
