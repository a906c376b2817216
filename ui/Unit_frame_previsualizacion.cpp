/*
 * Shows a preview of the chosen file under a bar of mode buttons, drawing it through whatever
 * painter has been set. A new file name, a button click or the timer causes the paint box to
 * repaint, and its paint event comes back to PaintBoxPaint, which draws into an off-screen image
 * first. The painter's answer decides whether the timer goes on asking for another repaint.
 * Whether previews are on is kept in the program's configuration rather than in the frame, so
 * frames share it. The painter has to be set before a file name is given.
 */
#include "Unit_frame_previsualizacion.h"

#include <QBitmap>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "Color_ig.h"
#include "Config_gps.h"
#include "Filethumbpaint.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"

// The box has no drawing of its own; it hands its paint event to the frame, which holds the
// painter, the file and the timer.
class TFrame_PreVisualizacion::TCajaPintura : public QWidget {
 public:
  TCajaPintura(TFrame_PreVisualizacion* frame, QWidget* padre) : QWidget(padre), frame_(frame) {
    setObjectName("PaintBox");
    // Tells Qt not to erase the background first. This holds because PaintBoxPaint covers the full
    // area on each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { frame_->PaintBoxPaint(); }

 private:
  TFrame_PreVisualizacion* frame_;
};

namespace {

// Without a configuration previews count as switched on.
bool Previas_Activas() { return !config || config->Preview_in_FileOpen.Valor(); }

// A button picture of the program's symbols, magenta transparent; null when missing.
QIcon Icono_Interno(const char* nombre) {
  const std::string fichero =
      (std::filesystem::path(Directorio_Programa().Texto()) / "symbols" / "internal" / nombre).string();
  QPixmap p(QString::fromStdString(fichero));
  if (p.isNull()) return QIcon();
  // Magenta pixels are masked out, as the bitmaps mark their background with that colour.
  p.setMask(p.createMaskFromColor(QColor(255, 0, 255)));
  return QIcon(p);
}

}  // namespace

TFrame_PreVisualizacion::TFrame_PreVisualizacion(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_PreVisualizacion");
  resize(250, 268);
  auto* fuera = new QVBoxLayout(this);
  fuera->setContentsMargins(0, 0, 0, 0);
  PrevisualizationGroup = new QGroupBox(QString::fromUtf8(Idioma_DorodEDE.Texto(183)), this);
  PrevisualizationGroup->setObjectName("PrevisualizationGroup");
  fuera->addWidget(PrevisualizationGroup);
  auto* dentro = new QVBoxLayout(PrevisualizationGroup);
  dentro->setContentsMargins(2, 2, 2, 2);
  dentro->setSpacing(2);
  ToolBarPreview = new QToolBar(PrevisualizationGroup);
  ToolBarPreview->setObjectName("ToolBarPreview");
  ToolBarPreview->setIconSize(QSize(20, 20));
  auto boton = [this](const char* nombre, const char* texto, const char* imagen) {
    auto* b = new QToolButton(ToolBarPreview);
    b->setObjectName(nombre);
    b->setText(texto);
    // The letter stays as the tip and stands in when the picture is missing.
    const QIcon icono = Icono_Interno(imagen);
    if (!icono.isNull()) {
      b->setIcon(icono);
      b->setIconSize(QSize(20, 20));
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
      b->setToolTip(texto);
    }
    b->setCheckable(true);
    b->setFixedSize(27, 26);
    ToolBarPreview->addWidget(b);
    return b;
  };
  ToolButtonPrev = boton("ToolButtonPrev", "P", "preview_on.bmp");
  ToolBarPreview->addSeparator();
  ToolButton2D = boton("ToolButton2D", "2D", "preview_2d.bmp");
  ToolButtonGrafica = boton("ToolButtonGrafica", "G", "preview_graph.bmp");
  ToolButtonProps = boton("ToolButtonProps", "i", "preview_props.bmp");
  dentro->addWidget(ToolBarPreview);
  PaintBox = new TCajaPintura(this, PrevisualizationGroup);
  dentro->addWidget(PaintBox, 1);
  TimerRepaint = new QTimer(this);
  TimerRepaint->setObjectName("TimerRepaint");
  TimerRepaint->setInterval(Intervalo_Repintado_Ms);
  // update() only queues a paint, so several requests may merge into one.
  connect(TimerRepaint, &QTimer::timeout, PaintBox, [this] { PaintBox->update(); });
  connect(ToolButtonPrev, &QToolButton::clicked, this, [this] { ToolButtonPrevClick(); });
  connect(ToolButton2D, &QToolButton::clicked, this, [this] { Pon_Modo(0); });
  connect(ToolButtonGrafica, &QToolButton::clicked, this, [this] { Pon_Modo(1); });
  connect(ToolButtonProps, &QToolButton::clicked, this, [this] { Pon_Modo(2); });
  ToolBarPreview->show();
  Actualiza_Botones();
}

void TFrame_PreVisualizacion::Pon_Fichero(const TStringNomFitx& fichero) {
  // Without a painter the name is dropped, not kept for later.
  if (!Pintor) return;
  Fichero = fichero;
  Actualiza_Botones();
  PaintBox->update();
}

void TFrame_PreVisualizacion::Actualiza_Botones() {
  const bool activas = Previas_Activas();
  // A checkable button flips itself when clicked, so a click on the mode already active would
  // release it. Setting the states again from the configuration and Modo undoes that and leaves
  // one mode pressed.
  ToolButtonPrev->setChecked(activas);
  ToolButton2D->setChecked(Modo == 0);
  ToolButtonGrafica->setChecked(Modo == 1);
  ToolButtonProps->setChecked(Modo == 2);
  for (QToolButton* b : {ToolButton2D, ToolButtonGrafica, ToolButtonProps}) b->setEnabled(activas);
}

void TFrame_PreVisualizacion::ToolButtonPrevClick() {
  // Without a configuration there is nothing to flip, and Actualiza_Botones presses the button
  // again.
  if (config) {
    config->Preview_in_FileOpen.Set_Valor(!config->Preview_in_FileOpen.Valor());
  }
  Actualiza_Botones();
  PaintBox->repaint();
}

void TFrame_PreVisualizacion::Pon_Modo(int modo) {
  Modo = modo;
  Actualiza_Botones();
  PaintBox->repaint();
}

void TFrame_PreVisualizacion::PaintBoxPaint() {
  const int ancho = PaintBox->width(), alto = PaintBox->height();
  // An image of zero size would be null and could not be painted on.
  if (ancho <= 0 || alto <= 0) return;
  QImage imagen(ancho, alto, QImage::Format_RGB32);
  const TRectIG r(0, 0, ancho, alto);
  bool final = true;
  {
    // This block ends the drawing on the image before it is copied to the widget below.
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&imagen));
    TCanvasIG canvas(h);
    IDCdir dc(ancho, alto);
    dc.Set_Canvas(&canvas);
    const TColorIG cara = TColorIG::Color_Boton();
    dc.Set_Pluma(cara, 1);
    dc.Set_Brocha(cara);
    dc.Pinta_Rectangulo(r);
    // With previews off, no painter or no file, final stays true, so the plain background is left
    // and the timer stops.
    if (Previas_Activas() && Pintor && !Fichero.Es_Vacio()) final = Pintor->Pinta_Preview(r, dc, Fichero);
    // dc still exists when the handle is released, so it is detached from the canvas first.
    dc.Set_Canvas(nullptr);
    Libera_HDC(h);
  }
  // Polled while the painter's picture is unfinished.
  if (final)
    TimerRepaint->stop();
  else if (!TimerRepaint->isActive())
    TimerRepaint->start(Intervalo_Repintado_Ms);
  QPainter p(PaintBox);
  p.drawImage(0, 0, imagen);
}
