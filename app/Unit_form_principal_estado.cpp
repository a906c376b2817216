// The main window's status bar: its panels (panel 0 takes what panels 1 and
// 2 leave; panel 2 shows map loading), its pop-up menu with the coordinate
// systems and the recent datums, the loading monitor, and the day and night
// colours of the window's bars, panels and splitters.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <cstdio>
#include <string>

#include "Barra_estado.h"
#include "Cabecera_vol.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Proyecciones.h"
#include "Punt_coords.h"
#include "Sol.h"
#include "Texto_5bits.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_libro_vuelo.h"
#include "Unit_frame_propiedades.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_opciones_mapa.h"
#include "Unit_frame_opciones_vis_nocturna.h"
#include "Version_programa.h"
#include "Visor_senderix.h"

namespace {

constexpr int Ancho_Panel_1 = 70;
constexpr int Ancho_Panel_2 = 300;

// The status bar's own events: resize, double click and the pop-up menu.
class TFiltroBarraEstado : public QObject {
 public:
  explicit TFiltroBarraEstado(TAForm_DorodEDE& ventana) : QObject(&ventana), ventana_(ventana) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Resize: ventana_.StatusBarGPSResize(); break;
      case QEvent::MouseButtonDblClick: ventana_.StatusBarGPSDblClick(); return true;
      case QEvent::ContextMenu:
        if (ventana_.PopupMenuBarraStatus) {
          ventana_.PopupMenuBarraStatusPopup();
          ventana_.PopupMenuBarraStatus->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        }
        return true;
      default: break;
    }
    return false;
  }

 private:
  TAForm_DorodEDE& ventana_;
};

QString Texto(const char* t) { return QString::fromUtf8(t ? t : ""); }

// The maps' reports become the window's loading messages; the viewer still
// repaints on its own, but a failure is shown once, by the window.
class TEventosMapasPpal : public TEventosMapa {
 public:
  TEventosMapasPpal(plat::Handle ventana, TEventosMapa* visor) : ventana_(ventana), visor_(visor) {}
  void Evento_Mapa(TMapa* mapa, int codigo, const void* dato) override {
    if (codigo == 2) {
      const auto* t = static_cast<const DString*>(dato);
      Informe_Carga_Mapas(ventana_, 2, t ? t->Texto() : nullptr, 0);
      return;
    }
    const uint64_t valor = codigo == 4 && dato ? uint64_t(int64_t(*static_cast<const float*>(dato))) : 0;
    Informe_Carga_Mapas(ventana_, codigo, nullptr, valor);
    if (visor_) visor_->Evento_Mapa(mapa, codigo, dato);
  }

 private:
  plat::Handle ventana_;
  TEventosMapa* visor_;
};

}  // namespace

void TAForm_DorodEDE::Instala_Barra_Estado() {
  // Command 1505: the help file, no topic.
  ejecutor_.Pon_Manejador(1505, [](const TPeticionComanda&) -> TElementoGPS* {
    Muestra_Ayuda();
    return nullptr;
  });
  // The night vision page tells the window at once.
  const plat::Handle ventana = handle_;
  TFrame_Opciones_Vis_Nocturna::Avisa_Ventana = [ventana] { plat::Post_Message(ventana, WM_COLORES_VENTANA); };
  TFrame_Opciones_Vista_2D::Avisa_Ventana = [ventana] { plat::Post_Message(ventana, WM_COLORES_VENTANA); };
  if (!frame_2d_) return;
  eventos_mapas_ = std::make_unique<TEventosMapasPpal>(handle_, visor_->Charts.Eventos_Mapas);
  visor_->Charts.Eventos_Mapas = eventos_mapas_.get();
  QStatusBar* barra = statusBar();
  if (frame_2d_ && frame_2d_->Panel_Estado[1]) frame_2d_->Panel_Estado[1]->setFixedWidth(Ancho_Panel_1);
  if (Panel_Carga) Panel_Carga->setFixedWidth(Ancho_Panel_2);
  // Children of the bar report their double clicks and context menus to it.
  barra->installEventFilter(new TFiltroBarraEstado(*this));
  for (QLabel* l : barra->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  PopupMenuBarraStatus = new QMenu(this);
  PopupMenuBarraStatus->setObjectName("PopupMenuBarraStatus");
  Item_Seleccionar_Barra = PopupMenuBarraStatus->addAction(Texto(Idioma_Opciones.Texto(26)));
  Item_Seleccionar_Barra->setObjectName("PopupBarraSeleccionar");
  connect(Item_Seleccionar_Barra, &QAction::triggered, this, [this] { StatusBarGPSDblClick(); });
  PopupBarraSistemaCoords = PopupMenuBarraStatus->addMenu(Texto(Idioma_Opciones.Texto(8)));
  PopupBarraSistemaCoords->setObjectName("PopupBarraSistemaCoords");
  PopupBarraDatums = PopupMenuBarraStatus->addMenu("Datum");
  PopupBarraDatums->setObjectName("PopupBarraDatums");
  connect(PopupMenuBarraStatus, &QMenu::triggered, this, [this](QAction* a) { Opcion_Barra_Estado(a); });
  StatusBarGPSResize();
}

void TAForm_DorodEDE::StatusBarGPSResize() {
  if (!frame_2d_ || !frame_2d_->Panel_Estado[0]) return;
  const int ancho = width() - Ancho_Panel_1 - Ancho_Panel_2;
  frame_2d_->Panel_Estado[0]->setFixedWidth(ancho > 0 ? ancho : 0);
}

void TAForm_DorodEDE::StatusBarGPSDblClick() { TForm_Seleccion_Campos::Selecciona_Barra_Status(); }

void TAForm_DorodEDE::PopupMenuBarraStatusPopup() {
  if (!config) return;
  if (Item_Seleccionar_Barra) Item_Seleccionar_Barra->setText(Texto(Idioma_Opciones.Texto(26)));
  if (PopupBarraSistemaCoords) {
    Llena_Menu_Proyecciones(PopupBarraSistemaCoords);
    for (QAction* a : PopupBarraSistemaCoords->actions()) {
      a->setCheckable(true);
      a->setChecked(Lista_Proyecciones.Numero(a->data().toInt()) == config->Sistema.Valor());
    }
  }
  if (PopupBarraDatums) {
    const int n = Llena_Menu_Datums(PopupBarraDatums);
    const int datum = config->Datum.Valor();
    const std::string actual = Lista_Datums.Es_Indice(datum) ? Lista_Datums.Nombre_Datum(datum).Texto() : "";
    for (QAction* a : PopupBarraDatums->actions()) {
      a->setCheckable(true);
      a->setChecked(a->text().toStdString() == actual);
    }
    PopupBarraDatums->menuAction()->setVisible(n > 0);
  }
}

bool TAForm_DorodEDE::Opcion_Barra_Estado(QAction* item) {
  if (!item || !config) return false;
  if (PopupBarraSistemaCoords && PopupBarraSistemaCoords->actions().contains(item)) {
    const int i = item->data().toInt();
    if (i >= 0 && i < Lista_Proyecciones.Num_Elems()) config->Sistema.Set_Valor(Lista_Proyecciones.Numero(i));
    visor_->Repinta(&Repintado_Normal);
    return true;
  }
  if (PopupBarraDatums && PopupBarraDatums->actions().contains(item)) {
    const std::string nombre = item->text().remove('&').toStdString();
    const int nuevo = Lista_Datums.Busca_Nombre(nombre.c_str());
    const int viejo = config->Datum.Valor();
    if (nuevo >= 0 && nuevo != viejo) {
      config->Datum.Set_Valor(nuevo);
      visor_->Cambia_Datum(viejo, nuevo);
    }
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Map loading

void TAForm_DorodEDE::Refresca_Carga_Mapas(bool forzar) {
  if (refrescando_carga_ || !TimerMonitorProcesosCharts) return;
  refrescando_carga_ = true;
  TimerMonitorProcesosCharts->stop();
  double porcentaje = 100.0, segundo = -1.0;
  std::string texto;
  bool pendiente = false;
  bool cargando = Estado_Carga_Mapas && Estado_Carga_Mapas(porcentaje, texto, segundo, pendiente);
  cargando = cargando || forzar;
  if (cargando) {
    char cifra[32];
    std::snprintf(cifra, sizeof cifra, "%.1f", porcentaje);
    Panel_Carga->setText(QString::fromUtf8((texto + " " + cifra + "%").c_str()));
    Porcentaje_Carga_Mapas.store(int(porcentaje));
    Segundo_Carga_Mapas.store(int(segundo));
  } else {
    Panel_Carga->clear();
    Porcentaje_Carga_Mapas.store(0);
  }
  Panel_Carga->update();
  if (cargando) visor_->Repinta(&Repintado_Normal);
  if (cargando || pendiente) TimerMonitorProcesosCharts->start(300);
  refrescando_carga_ = false;
}

// ---------------------------------------------------------------------------------------
// Colours

void TAForm_DorodEDE::Aplica_Colores() {
  const bool noche = config && config->Vision_Nocturna.Valor();
  const QPalette base = QApplication::palette();
  const QColor fondo = noche ? QColor(40, 40, 40) : base.color(QPalette::Button);
  const QColor tinta = noche ? QColor(Qt::white) : base.color(QPalette::WindowText);
  auto pinta = [&](QWidget* w, const QBrush& brocha, const QColor& texto) {
    if (!w) return;
    QPalette p = base;
    p.setBrush(QPalette::Window, brocha);
    p.setColor(QPalette::WindowText, texto);
    // A tool bar outside the window's docks (the map's views bar) is filled
    // with the button colour, and the left bar's buttons are drawn with it.
    if (noche) {
      p.setBrush(QPalette::Button, brocha);
      p.setColor(QPalette::ButtonText, texto);
    }
    w->setPalette(p);
    w->setAutoFillBackground(true);
  };
  // The map frame's own colours first: its tool bars follow the window's.
  if (frame_2d_) frame_2d_->Aplica_Colores();
  QStatusBar* barra = statusBar();
  pinta(barra, fondo, tinta);
  for (QLabel* l : barra->findChildren<QLabel*>()) {
    pinta(l, fondo, tinta);
    // Panels 0 and 1 are drawn on their own at night: text at the foot.
    if (l != Panel_Carga) l->setAlignment(Qt::AlignLeft | (noche ? Qt::AlignBottom : Qt::AlignVCenter));
  }
  // The tool bars: black at night, a gradient from button face to window by day.
  for (QToolBar* t : findChildren<QToolBar*>()) {
    // The rows of the window's bars are parted by the style's lines, light
    // by day: dark ones at night.
    if (t->parentWidget() == this) t->setStyle(Estilo_Barras(noche));
    if (noche) {
      pinta(t, QColor(Qt::black), tinta);
      continue;
    }
    QLinearGradient degradado(0, 0, 0, t->height() > 0 ? t->height() : 30);
    degradado.setColorAt(0, base.color(QPalette::Button));
    degradado.setColorAt(1, base.color(QPalette::Base));
    pinta(t, QBrush(degradado), tinta);
  }
  pinta(findChild<QWidget*>("PanelBotonesPlotter"), fondo, tinta);
  for (QSplitter* s : findChildren<QSplitter*>())
    if (s->objectName().startsWith("Splitter")) pinta(s, fondo, tinta);
  if (menus_) menus_->Aplica_Vision_Nocturna();
}

void TAForm_DorodEDE::Vision_Nocturna_Automatica(std::time_t ahora) {
  if (!config || !config->Vision_Nocturna_Auto.Valor()) {
    noche_automatica_ = -1;
    return;
  }
  if (!visor_ || visor_->Sin_Referencia()) return;
  const TRectIG vista = visor_->Dc->Get_Rect();
  TPuntoCoord centro;
  if (!visor_->Dc->Pixel_a_Coord(TPointIG(vista.Ancho() / 2, vista.Alto() / 2), centro) || !centro.Es_Valida()) return;
  const int noche = Es_De_Noche(centro, ahora) ? 1 : 0;
  if (noche == noche_automatica_) return;
  noche_automatica_ = noche;
  if ((noche == 1) != config->Vision_Nocturna.Valor()) Pon_Vision_Nocturna(noche == 1);
}

// ---------------------------------------------------------------------------------------
// Hints

bool TAForm_DorodEDE::Texto_Ayuda_Emergente(QWidget* control, QString& texto) {
  if (!control) return false;
  if (frame_2d_ && control == frame_2d_->PaintBoxGPS) {
    DString t;
    if (!visor_ || !visor_->Texto_Hint(t)) return false;
    texto = QString::fromUtf8(t.Texto());
    return !texto.isEmpty();
  }
  texto = control->toolTip();
  // Each frame answers for its own controls; the first open one holding the
  // control has the last word.
  auto dentro = [control](QWidget* f) { return f && (f == control || f->isAncestorOf(control)); };
  std::string s = texto.toStdString();
  if (TFrame_Graficas_2005* g = Frame_Graficas(); dentro(g)) {
    g->Da_Hint(s, control);
    texto = QString::fromStdString(s);
  } else if (TFrame_Libro_Vuelo* l = Frame_Libro(); dentro(l)) {
    l->Texto_Ayuda(texto, control);
  } else if (TFrame_Arbol_Datos* a = Frame_Arbol(); dentro(a)) {
    a->Texto_Ayuda(s, control);
    texto = QString::fromStdString(s);
  } else if (TFrame_Propiedades* p = Frame_Propiedades(); dentro(p)) {
    p->Texto_Ayuda(s, control);
    texto = QString::fromStdString(s);
  }
  return !texto.isEmpty();
}

bool TAForm_DorodEDE::Muestra_Ayuda_Emergente(QWidget* control, const QPoint& global) {
  QString texto;
  const bool mapa = frame_2d_ && control == frame_2d_->PaintBoxGPS;
  // Controls of no side frame keep their own hints (item texts of lists too).
  if (!mapa) {
    bool de_frame = false;
    for (QWidget* f : {static_cast<QWidget*>(Frame_Graficas()), static_cast<QWidget*>(Frame_Libro()),
                       static_cast<QWidget*>(Frame_Arbol()), static_cast<QWidget*>(Frame_Propiedades())})
      de_frame = de_frame || (f && (f == control || f->isAncestorOf(control)));
    if (!de_frame) return false;
  }
  if (!TimerHint) {
    TimerHint = new QTimer(this);
    TimerHint->setSingleShot(true);
    connect(TimerHint, &QTimer::timeout, this, [this] {
      // Asked again where the cursor now rests, while it is over the map.
      QWidget* mapa = frame_2d_ ? frame_2d_->PaintBoxGPS : nullptr;
      if (!mapa || !mapa->isVisible() || !QToolTip::isVisible()) return;
      const QPoint cursor = QCursor::pos();
      if (!mapa->rect().contains(mapa->mapFromGlobal(cursor))) return;
      Muestra_Ayuda_Emergente(mapa, cursor);
    });
    TimerOcultaHint = new QTimer(this);
    TimerOcultaHint->setSingleShot(true);
    connect(TimerOcultaHint, &QTimer::timeout, this, [] { QToolTip::hideText(); });
  }
  if (!Texto_Ayuda_Emergente(control, texto)) {
    TimerHint->stop();
    // The hint window starts afresh: the next object's text shows at once.
    if (QToolTip::isVisible() && !TimerOcultaHint->isActive()) TimerOcultaHint->start(Hint_Hide_ms);
    return true;
  }
  TimerOcultaHint->stop();
  QToolTip::showText(global, texto, control);
  if (mapa) TimerHint->start(Hint_Reshow_ms);
  return true;
}

// ---------------------------------------------------------------------------------------
// Coded error texts

void TAForm_DorodEDE::Error_Codificado(const std::string& codificado, uint64_t id_flag) {
  plat::Message_Box(Decodifica_Texto_5bits(codificado), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  Marca_Flag_Aviso(id_flag);
}
