/*
 * Keeps a set of field tiles and packs them into a grid of equal cells. Construye drops the old
 * tiles, reads the configured list, makes the new tiles and ends with FrameResize, which runs
 * again at each resize. From then on the timer drives Refresca, and each tile decides by itself
 * whether to repaint. PanelCampos is the tiles' Qt parent, while visores_ holds plain pointers
 * that set the order of refreshing and packing.
 */
#include "Unit_frame_visor_campos.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <algorithm>

#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_frame_visor_campo.h"

namespace {

QString Q_Campos(const char* t) { return QString::fromUtf8(t ? t : ""); }

}  // namespace

TFrame_Visor_Campos::TFrame_Visor_Campos(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Visor_Campos");
  PanelFrame3D = new QWidget(this);
  PanelFrame3D->setObjectName("PanelFrame3D");
  SplitterCampos = new QWidget(this);
  SplitterCampos->setObjectName("SplitterCampos");
  PanelCampos = new QWidget(this);
  PanelCampos->setObjectName("PanelCampos");
  PanelCampos->setAutoFillBackground(true);
  PopupMenuCampos = new QMenu(this);
  PupupCamposSeleccionar = PopupMenuCampos->addAction("PupupCamposSeleccionar");
  PupupCamposSeleccionar->setObjectName("PupupCamposSeleccionar");
  PopupCamposVerLista = PopupMenuCampos->addAction("PopupCamposVerLista");
  PopupCamposVerLista->setObjectName("PopupCamposVerLista");
  PopupCamposVerLista->setVisible(false);
  connect(PupupCamposSeleccionar, &QAction::triggered, this, [this] { PupupCamposSeleccionarClick(); });
  connect(PopupCamposVerLista, &QAction::triggered, this, [this] { PopupCamposVerListaClick(); });
  PanelCampos->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PanelCampos, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuCampos->popup(PanelCampos->mapToGlobal(p)); });
  TimerActu = new QTimer(this);
  TimerActu->setInterval(1000);
  connect(TimerActu, &QTimer::timeout, this, [this] { TimerActuTimer(); });
  TimerActu->start();
  // Starts the wait for the first timed refresh; ticks before Construye do nothing, as Visor is
  // still null.
  Ultimo_Refresco.Pon_Ahora();
}

TFrame_Visor_Campos::~TFrame_Visor_Campos() = default;

void TFrame_Visor_Campos::Aplica_Colores() {
  QPalette p = PanelCampos->palette();
  const bool noche = config && config->Vision_Nocturna.Valor();
  // Visible because PanelCampos fills its own background; the tiles choose their colours in
  // Actualiza.
  p.setColor(QPalette::Window, noche ? QColor(Qt::black) : QApplication::palette().color(QPalette::Button));
  PanelCampos->setPalette(p);
}

void TFrame_Visor_Campos::Construye(TVisor_Senderix* visor) {
  plat::Busy_Cursor_Guard ocupado;
  Aplica_Colores();
  Visor = visor;
  while (!visores_.empty()) {
    delete visores_.back();
    visores_.pop_back();
  }
  PanelFrame3D->hide();
  SplitterCampos->hide();
  // Set before Coloca_Paneles, which reads it to give the tiles' panel the whole frame.
  construido_ = true;
  Coloca_Paneles();
  PanelCampos->show();
  PupupCamposSeleccionar->setText(Q_Campos(Idioma_Vuelos.Texto(43)));
  PopupCamposVerLista->setText(Q_Campos(Idioma_MovingMap.Texto(15)));
  TCampos campos;
  if (config) campos.Lee_Texto(config->Campos_Status_MovingMap2.Copia().Texto());
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    const int id = campos.Elem(i).Id;
    if (id == kCampo_Excluido) continue;
    auto* v = new TFrame_Visor_Campo(PanelCampos);
    visores_.push_back(v);
    v->Asigna(visor, id);
    // Qt keeps a child added to a parent already on screen hidden until it is shown.
    v->show();
  }
  FrameResize();
}

void TFrame_Visor_Campos::Refresca() {
  for (TFrame_Visor_Campo* v : visores_) v->Actualiza();
}

void TFrame_Visor_Campos::Coloca_Paneles() {
  // Until built the tiles' panel sits at the bottom under the 3D panel;
  // built, it fills the frame.
  if (construido_) {
    PanelCampos->setGeometry(0, 0, width(), height());
  } else {
    // A frame 200 high gives the tiles 57 and the 3D panel 143; one lower than 57 gives the tiles
    // everything.
    const int h = std::min(height(), TFrame_Visor_Campo::kAlto_Inicial);
    PanelFrame3D->setGeometry(0, 0, width(), height() - h);
    PanelCampos->setGeometry(0, height() - h, width(), h);
  }
}

void TFrame_Visor_Campos::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Has to come first, because FrameResize measures PanelCampos.
  Coloca_Paneles();
  FrameResize();
}

void TFrame_Visor_Campos::FrameResize() {
  const int W = PanelCampos->width(), H = PanelCampos->height();
  int cw = W, ch = H;
  // The cell is the smallest width and the smallest height among the tiles, capped by the panel. A
  // zero size stops below, before it is used as a divisor.
  for (TFrame_Visor_Campo* v : visores_) {
    cw = std::min(cw, v->width());
    ch = std::min(ch, v->height());
  }
  if (cw <= 0 || ch <= 0) return;
  int columnas = W / cw, filas = H / ch;
  int celdas = 0;
  // With cells of 160 by 57, a tile of 320 by 171 counts as 6.
  for (TFrame_Visor_Campo* v : visores_) celdas += v->width() * v->height() / (cw * ch);
  if (filas * columnas < celdas) {
    // One extra column or row is added, along the side with more pixels left over: a 500 by 200
    // panel holds 3 by 3 such cells, leaving 20 across and 29 down, so 10 cells add a row, which
    // runs past the bottom edge.
    if (H - filas * ch < W - columnas * cw)
      ++columnas;
    else
      ++filas;
  }
  std::vector<char> ocupada(size_t(std::max(0, filas * columnas)), 0);
  for (TFrame_Visor_Campo* v : visores_) {
    const int nc = v->width() / cw, nf = v->height() / ch;
    bool colocada = false;
    // First fit, row by row in list order: a tile takes the first free block of nc by nf cells, so
    // a small tile can fill a hole left by an earlier wide one. Tiles are moved, never resized.
    for (int f = 0; f + nf <= filas && !colocada; ++f)
      for (int c = 0; c + nc <= columnas && !colocada; ++c) {
        bool libre = true;
        for (int j = f; j < f + nf && libre; ++j)
          for (int i = c; i < c + nc && libre; ++i) libre = !ocupada[size_t(j * columnas + i)];
        if (!libre) continue;
        for (int j = f; j < f + nf; ++j)
          for (int i = c; i < c + nc; ++i) ocupada[size_t(j * columnas + i)] = 1;
        v->move(c * cw, f * ch);
        colocada = true;
      }
  }
}

void TFrame_Visor_Campos::TimerActuTimer() {
  if (!Visor) return;
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // The timer ticks each second, but a refresh needs more than four since the last timed one;
  // calling Refresca directly does not restart the wait.
  if (ahora.Diferencia(Ultimo_Refresco).Segundos() <= kSegundos_Refresco) return;
  Refresca();
  Ultimo_Refresco = ahora;
}

void TFrame_Visor_Campos::PupupCamposSeleccionarClick() {
  TFrame_Visor_Campo::Avisa_Principal(TFrame_Visor_Campo::kMensaje_Seleccion_Campos);
}
