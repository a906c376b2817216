/*
 * Shows the magnifier in a small window of its own, with the viewer doing the drawing. TForm_Lupa
 * holds a TFrame_Lupa, which holds the paint box; Sigue_Punto stores the point and repaints, and
 * the paint box then has the viewer draw around that point. Inicia must run before the viewer's
 * picture, the context menu and the saving of the position work. From then on moves of the window
 * are written to the configuration, except shortly after opening.
 */
#include "Unit_form_lupa.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Idc_vector.h"
#include "Visor_senderix.h"

// Atomic, so that threads other than the interface's can read it without a lock.
std::atomic<bool> Lupa_Sigue_Raton{false};

namespace {

constexpr uint32_t WM_CIERRA_LUPA_VENTANA = 0x4546;

}  // namespace

// The paint box: the viewer paints the magnifier on a direct context over it.
class TPaintBoxLupa : public QWidget {
 public:
  explicit TPaintBoxLupa(TFrame_Lupa* frame) : QWidget(frame), frame_(frame) {
    setObjectName("PaintBoxLupa");
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // area, with white when there is no viewer.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(this));
    if (!h) return;
    {
      // The inner block destroys the canvas and dc, both built over h, before h is released.
      TCanvasIG canvas(h);
      IDCdir dc(width(), height());
      dc.Set_Canvas(&canvas);
      const TRectIG r(0, 0, width(), height());
      if (frame_->visor_)
        frame_->visor_->Pinta_Lupa(frame_->punto_, r, dc);
      else {
        dc.Set_Pluma(TColorIG::Blanco(), 1);
        dc.Set_Brocha(TColorIG::Blanco());
        dc.Pinta_Rectangulo(r);
      }
      dc.Set_Canvas(nullptr);
    }
    Libera_HDC(h);
  }

 private:
  TFrame_Lupa* frame_;
};

TFrame_Lupa::TFrame_Lupa(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_Lupa");
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  PaintBoxLupa = new TPaintBoxLupa(this);
  capa->addWidget(PaintBoxLupa);
}

void TFrame_Lupa::Inicia(bool visible, TVisor_Senderix* visor) {
  visor_ = visor;
  rect_ = TRectIG(0, 0, width(), height());
  setVisible(visible);
}

void TFrame_Lupa::Sigue_Punto(const TPointIG& punto) {
  punto_ = punto;
  Pinta();
}

void TFrame_Lupa::Pinta() {
  // repaint draws before it returns, so the picture keeps up with the point. A hidden box is
  // skipped, but punto_ is kept and used when it is next painted.
  if (PaintBoxLupa->isVisible()) PaintBoxLupa->repaint();
}

TForm_Lupa::TForm_Lupa(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("Form_Lupa");
  setWindowTitle(QString::fromUtf8(Idioma_Menu.Texto(106)).remove(QLatin1Char('&')));
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  Frame_Lupa = new TFrame_Lupa(this);
  capa->addWidget(Frame_Lupa);
  // A square view.
  resize(Lado_Inicial, Lado_Inicial);
  PopupMenuLupa = new QMenu(this);
  PopupMenuLupa->setObjectName("PopupMenuLupa");
  MenuFollowMouse = PopupMenuLupa->addAction(QString::fromUtf8(Idioma_DorodEDE.Texto(209)));
  MenuFollowMouse->setObjectName("MenuFollowMouse");
  MenuFollowMouse->setCheckable(true);
  connect(MenuFollowMouse, &QAction::triggered, this, [this] { MenuFollowMouseClick(); });
  Frame_Lupa->PaintBoxLupa->setContextMenuPolicy(Qt::NoContextMenu);
  connect(Frame_Lupa->PaintBoxLupa, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuLupa->popup(Frame_Lupa->PaintBoxLupa->mapToGlobal(p)); });
  Apertura = std::chrono::steady_clock::now();
}

void TForm_Lupa::Inicia(bool visible, TVisor_Senderix* visor, plat::Handle principal) {
  principal_ = principal;
  int top = config ? config->Pos_Y_Lupa.Valor() : 600;
  int left = config ? config->Pos_X_Lupa.Valor() : 300;
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->geometry();
    // The position is tested against the primary screen alone: with one 1920 wide, a stored left
    // of 2500 or of -50 is replaced.
    if (top < 0 || top > g.height()) top = Pos_Fuera_Pantalla;
    if (left < 0 || left > g.width()) left = Pos_Fuera_Pantalla;
  }
  move(left, top);
  setVisible(visible);
  Frame_Lupa->Inicia(visible, visor);
  // Set after the move, so on the first call the move events above save nothing. Restarting
  // Apertura below then gives the window time to settle before its position counts as the user's.
  iniciado_ = true;
  Apertura = std::chrono::steady_clock::now();
  // The menu pops up on the paint box from now on.
  Frame_Lupa->PaintBoxLupa->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TForm_Lupa::Guarda_Posicion() {
  if (!iniciado_ || !config) return;
  const double pasados = std::chrono::duration<double>(std::chrono::steady_clock::now() - Apertura).count();
  if (pasados <= Segundos_Sin_Guardar) return;
  config->Pos_Y_Lupa.Set_Valor(y());
  config->Pos_X_Lupa.Set_Valor(x());
}

void TForm_Lupa::MenuFollowMouseClick() {
  // The shared flag decides, and the check mark is copied from it, so the two agree even if the
  // flag was changed elsewhere. setChecked does not emit triggered, so this handler is not entered
  // again.
  Lupa_Sigue_Raton.store(!Lupa_Sigue_Raton.load());
  MenuFollowMouse->setChecked(Lupa_Sigue_Raton.load());
}

void TForm_Lupa::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  Guarda_Posicion();
}

void TForm_Lupa::closeEvent(QCloseEvent* e) {
  // Hidden, not destroyed: the main window shows it again.
  if (principal_) plat::Post_Message(principal_, WM_CIERRA_LUPA_VENTANA);
  QWidget::closeEvent(e);
}
