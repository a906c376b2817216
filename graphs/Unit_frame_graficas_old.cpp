// The older profile-graph frame: painting, the mouse (marker, stretch
// selection), the context menu, the clipboard and printing.
#include "Unit_frame_graficas_old.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#ifdef SENDERIX_SVG
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <cstdlib>

#include "Config_gps.h"
#include "Gestion_graficas_2.h"
#include "Gestion_graficas_barras.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Campos.h"
#include "Unit_form_propiedades_grafica.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"

namespace {

// A null text becomes an empty string.
QString Q_Old(const char* t) { return QString::fromUtf8(t ? t : ""); }

QImage Imagen_Qt_Old(const TImagenIG& imagen) {
  const TDatosDib d = imagen.Datos_Dib();
  if (!d.bits) return QImage();
  // QImage only borrows the bits it is given. The copy owns its pixels, so it can be painted on
  // and can outlive the next change of the picture.
  return QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32).copy();
}

// Paints the graph (or the bars) of the frame on a canvas of that size.
void Pinta_Grafica_Old(TGraficasGPS2* g, TGraficasBarras* barras, TCanvasIG& lienzo, int ancho, int alto,
                   int ancho_area, int alto_area, int escala, TTrackRutaBase* resaltado, TPointIG& extension) {
  // The graph wins when both are given; without a graph the bars must not be null, which the
  // callers check beforehand.
  IDCgraficas& dc = g ? g->Contexto : barras->Contexto;
  dc.Set_Canvas(&lienzo);
  dc.factor = std::max(1, escala);
  dc.Set_Pluma(TColorIG::Blanco(), 1);
  dc.Set_Brocha(TColorIG::Blanco());
  // Clears the canvas with an outline lying beyond its edges, so nothing of an earlier picture
  // shows through.
  dc.Pinta_Rectangulo(TRectIG(-1, -1, ancho + 2, alto + 2));
  dc.Set_Pluma(TColorIG::Negro(), 1);
  // The drawing context is told the visible area, which can be smaller than the canvas when the
  // paint box scrolls.
  dc.Ancho = ancho_area;
  dc.Alto = alto_area;
  if (g) {
    dc.Set_Fuente("Arial", 30 * dc.factor);
    // The highlighted element is set for the duration of the paint only, so the graph keeps no
    // pointer to a track that may be removed later.
    g->Elemento_Resaltado = resaltado;
    g->Pinta(extension);
    g->Elemento_Resaltado = nullptr;
  } else {
    barras->Pinta();
  }
  dc.factor = 1;
  // The canvas is a local object of the caller. The context belongs to the graph and lives on, so
  // it must let go of the canvas here or it would keep a dangling pointer. The scale goes back to
  // 1 for the same reason: a print must not enlarge the next screen picture.
  dc.Set_Canvas(nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// The paint box

TPaintBoxGraficas::TPaintBoxGraficas(TFrame_Graficas_Old* frame) : QWidget(nullptr), frame_(frame) {
  setObjectName("PaintBoxGraficas");
  setAutoFillBackground(false);
  // Without tracking Qt reports moves only while a button is held, and hovering would no longer
  // move the map's pointer.
  setMouseTracking(true);
}

// The frame first renders the graph if its picture is out of date; then a copy with the selection
// band and the marker is drawn at its natural size.
void TPaintBoxGraficas::paintEvent(QPaintEvent*) {
  frame_->PaintBoxGraficasPaint();
  QImage q = frame_->Imagen_Pantalla();
  QPainter p(this);
  if (q.isNull())
    p.fillRect(rect(), Qt::white);
  else
    p.drawImage(0, 0, q);
}

void TPaintBoxGraficas::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  frame_->PaintBoxGraficasMouseDown(p.x(), p.y());
}

void TPaintBoxGraficas::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Only the left button counts as dragging; a move with another button held is treated as
  // hovering.
  frame_->PaintBoxGraficasMouseMove(p.x(), p.y(), e->buttons() & Qt::LeftButton);
}

void TPaintBoxGraficas::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  frame_->PaintBoxGraficasMouseUp(p.x(), p.y());
}

void TPaintBoxGraficas::mouseDoubleClickEvent(QMouseEvent* e) {
  // The double click handler takes its time from X_Pulsar, so the column is stored before the
  // call.
  frame_->X_Pulsar = e->position().toPoint().x();
  frame_->PaintBoxGraficasDblClick();
}

void TPaintBoxGraficas::contextMenuEvent(QContextMenuEvent* e) {
  // Accepted even when the frame refuses the menu, so the event does not go on to the parent
  // widget.
  e->accept();
  if (!frame_->PaintBoxGraficasContextPopup(e->pos().x(), e->pos().y())) return;
  frame_->PopupMenuGraficas->popup(e->globalPos());
}

// ---------------------------------------------------------------------------
// The frame

TFrame_Graficas_Old::TFrame_Graficas_Old(QWidget* propietario) : QWidget(propietario) {
  setObjectName("Frame_Graficas_Old");
  resize(336, 179);
  ScrollBoxGraficas = new QScrollArea(this);
  ScrollBoxGraficas->setObjectName("ScrollBoxGraficas");
  ScrollBoxGraficas->setFrameShape(QFrame::NoFrame);
  ScrollBoxGraficas->setBackgroundRole(QPalette::Base);
  ScrollBoxGraficas->setStyleSheet("QScrollArea { background: white; }");
  // Starts with the paint box filling the visible area; Renderiza turns this off for a graph that
  // does not size itself, so that it can scroll.
  ScrollBoxGraficas->setWidgetResizable(true);
  PaintBoxGraficas = new TPaintBoxGraficas(this);
  // The scroll area takes ownership of the paint box from here on.
  ScrollBoxGraficas->setWidget(PaintBoxGraficas);
  ScrollBoxGraficas->setGeometry(rect());

  PopupMenuGraficas = new QMenu(this);
  PopupMenuGraficas->setObjectName("PopupMenuGraficas");
  // Creates one menu entry with its object name and connects its click to a method of the frame.
  // Most texts given here are provisional until Traduce_Textos runs.
  auto item = [this](const char* nombre, const char* texto, void (TFrame_Graficas_Old::*h)()) {
    QAction* a = PopupMenuGraficas->addAction(Q_Old(texto));
    a->setObjectName(nombre);
    if (h) connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
    return a;
  };
  PlayAqui = item("PlayAqui", Idioma_Menu.Texto(45), &TFrame_Graficas_Old::PlayAquiClick);
  EliminarAntes = item("EliminarAntes", "&Eliminar antes.", &TFrame_Graficas_Old::EliminarAntesClick);
  EliminarDespues = item("EliminarDespues", "Eliminar &Despues", &TFrame_Graficas_Old::EliminarDespuesClick);
  // Both entries are created hidden, and Traduce_Textos changes only their text, so they stay out
  // of the menu.
  EliminarAntes->setVisible(false);
  EliminarDespues->setVisible(false);
  AnalisisTramo = item("AnalisisTramo", "AnalisisTramo", &TFrame_Graficas_Old::AnalisisTramoClick);
  EliminarSubtrack = item("EliminarSubtrack", "EliminarSubtrack", &TFrame_Graficas_Old::EliminarSubtrackClick);
  GuardarSubtrackComo =
      item("GuardarSubtrackComo", "GuardarSubtrackComo", &TFrame_Graficas_Old::GuardarSubtrackComoClick);
  SacarVuelo = item("SacarVuelo", "SacarVuelo", &TFrame_Graficas_Old::SacarVueloClick);
  MenuGraficasPolar = item("MenuGraficasPolar", "MenuGraficasPolar", &TFrame_Graficas_Old::MenuGraficasPolarClick);
  MenuGraficasZoomAqui =
      item("MenuGraficasZoomAqui", "MenuGraficasZoomAqui", &TFrame_Graficas_Old::MenuGraficasZoomAquiClick);
  MenuGraficasSubtrackGrafica = item("MenuGraficasSubtrackGrafica", "MenuGraficasSubtrackGrafica",
                                     &TFrame_Graficas_Old::MenuGraficasSubtrackGraficaClick);
  MenuPintaGraficaSuelo =
      item("MenuPintaGraficaSuelo", "MenuPintaGraficaSuelo", &TFrame_Graficas_Old::MenuPintaGraficaSueloClick);
  MenuPintaGraficaSuelo->setCheckable(true);
  MenuEjeX = PopupMenuGraficas->addMenu("MenuGraficasEjeX");
  MenuGraficasEjeX = MenuEjeX->menuAction();
  MenuGraficasEjeX->setObjectName("MenuGraficasEjeX");
  MenuGraficasPorTiempo = MenuEjeX->addAction("MenuGraficasPorTiempo");
  MenuGraficasPorTiempo->setObjectName("MenuGraficasPorTiempo");
  MenuGraficasPorTiempo->setCheckable(true);
  connect(MenuGraficasPorTiempo, &QAction::triggered, this, [this] { MenuGraficasPorTiempoClick(); });
  MenuGraficasPorDistancia = MenuEjeX->addAction("MenuGraficasPorDistancia");
  MenuGraficasPorDistancia->setObjectName("MenuGraficasPorDistancia");
  MenuGraficasPorDistancia->setCheckable(true);
  connect(MenuGraficasPorDistancia, &QAction::triggered, this, [this] { MenuGraficasPorDistanciaClick(); });
  N1 = PopupMenuGraficas->addSeparator();
  CopiarMetafile = item("CopiarMetafile", "CopiarMetafile", &TFrame_Graficas_Old::CopiarMetafileClick);
  CopiarDatosQOR = item("CopiarDatosQOR", "CopiarDatosQOR", &TFrame_Graficas_Old::CopiarDatosQORClick);
}

TFrame_Graficas_Old::~TFrame_Graficas_Old() = default;

void TFrame_Graficas_Old::resizeEvent(QResizeEvent*) {
  ScrollBoxGraficas->setGeometry(rect());
  // The visible area is passed to the graph's context, so a new frame size calls for a new picture
  // even when a scrolled paint box keeps its own size.
  sucia_ = true;
}

// Replaces whatever the frame showed with a graph of this element. The command receiver is cleared
// too, so a host that wants the play entry must set it after this call.
void TFrame_Graficas_Old::Inicia_Grafica(TTrackRutaBase* elemento, TVisor_Senderix* visor, bool compacta) {
  Compacta = compacta ? 1 : 0;
  Grafica.reset();
  Receptor_Comandos = nullptr;
  Visor = visor;
  Sincroniza_Intervalo();
  // The graph receives the address of the frame's interval, not a value. Sincroniza_Intervalo
  // therefore assigns into the same member, and the selection has to be filled in before the graph
  // is built.
  Grafica = std::make_unique<TGraficasGPS2>(elemento, &Intervalo_Seleccion, compacta);
  Grafica->Con_Nombres = elemento && elemento->Tiene_Nombres_Puntos();
  // The bar graph belongs to the host that handed it: only forgotten here.
  Barras = nullptr;
  Arrastrando = false;
  Traduce_Textos();
  Repinta();
}

// Shows a bare polyline in place of a track. The viewer and the command receiver stay as they
// were.
void TFrame_Graficas_Old::Inicia_Grafica_Polilinea(const TPolilineaCoords& polilinea) {
  Grafica = TGraficasGPS2::TGraficasGPS2_Polilinea(polilinea);
  // A polyline graph has no view yet: the configured fields.
  TCampos campos;
  // Without a configuration the list holds field 6 alone.
  campos.Lee_Texto(config ? config->Graficas.Valor() : "6,");
  Grafica->Asigna_Campos(campos);
  Barras = nullptr;
  Arrastrando = false;
  Traduce_Textos();
  Repinta();
}

// The bars are borrowed: the host keeps ownership and must keep them alive until another graph
// replaces them. The profile graph is dropped because it would be painted in preference to them.
void TFrame_Graficas_Old::Asigna_Barras(TGraficasBarras* barras) {
  Barras = barras;
  Grafica.reset();
  Arrastrando = false;
  Traduce_Textos();
  Repinta();
}

void TFrame_Graficas_Old::Traduce_Textos() {
  PlayAqui->setText(Q_Old(Idioma_Menu.Texto(45)));
  EliminarAntes->setText(Q_Old(Idioma_Menu.Texto(48)));
  EliminarDespues->setText(Q_Old(Idioma_Menu.Texto(49)));
  AnalisisTramo->setText(Q_Old(Idioma_Menu.Texto(88)));
  EliminarSubtrack->setText(Q_Old(Idioma_Menu.Texto(92)));
  GuardarSubtrackComo->setText(Q_Old(Idioma_Menu.Texto(93)));
  SacarVuelo->setText(Q_Old(Idioma_Vuelos.Texto(5)));
  // Removing a flight is offered only in the compact graph. Compacta therefore has to be set
  // before this runs, as Inicia_Grafica does.
  SacarVuelo->setVisible(Compacta != 0);
  MenuGraficasPolar->setText(QString::fromUtf8(Idioma_Graphs.Texto(7)));
  MenuGraficasZoomAqui->setText(Q_Old(Idioma_DorodEDE.Texto(78)));
  MenuPintaGraficaSuelo->setText(Q_Old(Idioma_Menu.Texto(133)));
  MenuGraficasEjeX->setText(Q_Old(Idioma_Vuelos.Texto(78)));
  MenuGraficasPorTiempo->setText(Q_Old(Idioma_Vuelos.Texto(79)));
  MenuGraficasPorDistancia->setText(Q_Old(Idioma_Vuelos.Texto(80)));
}

int TFrame_Graficas_Old::Mensaje(uint32_t numero) {
  if (numero == 0x5561) return 300;
  if (numero == 0x5562) return 100;
  return 0;
}

void TFrame_Graficas_Old::Sincroniza_Intervalo() {
  // Assigned in place, since the graph holds this member's address. Without a viewer the selection
  // becomes a default interval.
  Intervalo_Seleccion = Visor ? Visor->Intervalo_Track() : TIntervaloTrack{};
}

// For changes to the graph itself. The band and the marker need only update() on the paint box,
// because they are drawn over the finished picture.
void TFrame_Graficas_Old::Repinta() {
  sucia_ = true;
  PaintBoxGraficas->update();
}

// Renders the graph into the off-screen picture, then fits the scroll area to it. The flag is
// cleared first because the fitting may set it again: a paint box that changes size needs another
// rendering at the next paint.
void TFrame_Graficas_Old::Renderiza() {
  sucia_ = false;
  const QSize area = ScrollBoxGraficas->viewport()->size();
  const int w = std::max(1, PaintBoxGraficas->width()), h = std::max(1, PaintBoxGraficas->height());
  // The bitmap is created again only when the size differs; otherwise its memory is reused.
  if (!imagen_.Tiene_Bitmap() || imagen_.Ancho() != w || imagen_.Alto() != h) imagen_.Crea(w, h);
  TCanvasIG lienzo(imagen_.Get_HDC());
  if (!Grafica && !Barras) return;
  ++Num_Renderizados;
  if (Grafica) Sincroniza_Intervalo();
  TTrackRutaBase* resaltado = nullptr;
  // The compact graph highlights the viewer's active element, but only if it is a flight: the type
  // check is what makes the cast valid.
  if (Grafica && Compacta && Visor) {
    TElementoGPS* activo = Visor->Activo();
    if (activo && activo->Tipo == TIPO_ELEM_VUELO) resaltado = static_cast<TTrackRutaBase*>(activo);
  }
  TPointIG extension(0, 0);
  Pinta_Grafica_Old(Grafica.get(), Barras, lienzo, w, h, std::max(1, area.width()), std::max(1, area.height()), 1,
                resaltado, extension);
  if (!Grafica) return;
  if (Grafica->Autosize) {
    ScrollBoxGraficas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxGraficas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Going back from a scrolled graph lets the paint box shrink to the visible area, so the
    // picture just made has the wrong size and is marked as out of date.
    if (!ScrollBoxGraficas->widgetResizable()) {
      ScrollBoxGraficas->setWidgetResizable(true);
      sucia_ = true;
    }
  } else {
    // The paint box grows to the graph's extent and the bars scroll it.
    ScrollBoxGraficas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBoxGraficas->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBoxGraficas->setWidgetResizable(false);
    // Never smaller than the visible area: an area of 336 x 179 with a graph extent of 900 x 150
    // gives 900 x 179.
    const QSize quiere(std::max(area.width(), extension.x), std::max(area.height(), extension.y));
    // Comparing first ends the cycle of resizing and rendering as soon as the extent no longer
    // changes.
    if (PaintBoxGraficas->size() != quiere) {
      PaintBoxGraficas->resize(quiere);
      sucia_ = true;
    }
  }
}

void TFrame_Graficas_Old::PaintBoxGraficasPaint() {
  // Rendering waits for the paint, so several Repinta calls in a row cost one rendering. The size
  // comparisons catch the scroll area resizing the paint box without going through Repinta.
  if (sucia_ || !imagen_.Tiene_Bitmap() || imagen_.Ancho() != PaintBoxGraficas->width() ||
      imagen_.Alto() != PaintBoxGraficas->height())
    Renderiza();
}

QImage TFrame_Graficas_Old::Imagen_Pantalla() const {
  QImage q = Imagen_Qt_Old(imagen_);
  if (q.isNull()) return q;
  // Renderiza returns before clearing the picture when there is nothing to show, so the old graph
  // may still be in it; the copy is whitened instead.
  if (!Grafica && !Barras) {
    q.fill(Qt::white);
    return q;
  }
  // Drawn on the copy: the rendered picture stays without marks, and moving the band or the marker
  // renders nothing.
  Pinta_Marcas(q);
  return q;
}

void TFrame_Graficas_Old::Pinta_Marcas(QImage& q) const {
  if (!Grafica) return;
  QPainter p(&q);
  if (Arrastrando) {
    // The band inverts what it covers, as a black brush drawn by XOR would.
    const int a = std::min(X_Pulsar, X_Arrastre), b = std::max(X_Pulsar, X_Arrastre);
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.fillRect(QRect(a, 0, b - a, q.height()), Qt::white);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // The marker is kept as a time and its column is computed at each paint, so it follows zoom and
  // changes of the x axis.
  if (!Temps_Marca.Es_Nulo()) {
    const int x = Grafica->X_de_Tiempo(Temps_Marca);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(x, 0, x, q.height());
  }
}

// ---------------------------------------------------------------------------
// The mouse

void TFrame_Graficas_Old::PaintBoxGraficasMouseDown(int x, int) { X_Pulsar = x; }

// Gives the viewer's track for the graph's element k, or null when the index is out of range or
// the viewer no longer holds it. A result therefore also proves that Visor is set, which the
// callers rely on.
TVolGPS* TFrame_Graficas_Old::Track_Visor(int k) const {
  if (!Grafica || !Visor || k < 0 || k >= Grafica->Elementos.Num()) return nullptr;
  // The graph's element k itself, found in the viewer's list by identity: an
  // index of the graph's own list names another track in the viewer's.
  const TTrackRutaBase* e = Grafica->Elementos.Elem(k);
  for (int i = Visor->Vuelos.Primer_Indice(); i < Visor->Vuelos.Primer_Indice() + Visor->Vuelos.Num_Tracks(); ++i)
    if (Visor->Vuelos.Existe_Track(i) && &Visor->Vuelos.Track(i) == e) return &Visor->Vuelos.Track(i);
  return nullptr;
}

// A move does one of three things: with the left button it stretches the band, otherwise it goes
// to the host's handler if there is one, and failing that it moves the map's pointer to the
// nearest track's point.
void TFrame_Graficas_Old::PaintBoxGraficasMouseMove(int x, int y, bool izquierdo) {
  if (!Grafica) return;
  Punto_Raton = TPointIG(x, y);
  if (Grafica->Elementos.Num() == 0) return;
  TTempsUTC t;
  Grafica->Tiempo_en_X(x, t);
  if (izquierdo) {
    // The first move with the button down already starts the band; whether the drag is long enough
    // counts only at release.
    Arrastrando = true;
    X_Arrastre = x;
    PaintBoxGraficas->update();
    // The map shows the same stretch of every track while the band grows.
    if (Visor) {
      TTempsUTC t0;
      Grafica->Tiempo_en_X(X_Pulsar, t0);
      TIntervaloTrack iv;
      // Sorted by time, so the direction of the drag does not matter: pressed at second 500 and
      // moved to 300, the interval runs from 300 to 500.
      iv.Desde.Pon_Segundos(double(std::min(t0.Segundos(), t.Segundos())));
      iv.Hasta.Pon_Segundos(double(std::max(t0.Segundos(), t.Segundos())));
      Visor->Marca_Intervalo_Tracks(iv);
    }
    // During a drag neither the host's handler nor the map's pointer follows the mouse.
    return;
  }
  if (Al_Mover) {
    Al_Mover(t, y);
    return;
  }
  TVolGPS* track = Track_Visor(Grafica->Elemento_Cercano(t, y));
  if (!track) return;
  const int punto = track->Indice_Punto_Tiempo(t, false);
  // The track has no point for this time, so the map's pointer stays where it was.
  if (punto < 0) return;
  // The map's pointer goes to the point of the track at that time.
  Visor->Punto_Senyalado = punto;
  Visor->Pon_Senyalado(track);
  Visor->Cambio_Objeto_Senyalado();
}

// Ends the drag and turns the band into the viewer's selected interval, given in time. The band is
// removed before the length is tested, so it also disappears after a drag too short to select.
void TFrame_Graficas_Old::PaintBoxGraficasMouseUp(int x, int) {
  if (!Grafica || !Visor) return;
  const bool habia_banda = Arrastrando;
  Arrastrando = false;
  if (habia_banda) {
    PaintBoxGraficas->update();
    // Also after a click: the map keeps no band of a drag that selected nothing.
    Visor->Borra_Goma();
  }
  // Measured in pixels between press and release. A shorter movement counts as a click and leaves
  // the earlier selection alone.
  if (std::abs(X_Pulsar - x) < kArrastre_Minimo) return;
  TTempsUTC t1, t2;
  Grafica->Tiempo_en_X(X_Pulsar, t1);
  Grafica->Tiempo_en_X(x, t2);
  // A drag from right to left gives the later time first; the swap keeps Inicio no greater than
  // Fin.
  if (t2.Segundos() < t1.Segundos()) std::swap(t1, t2);
  TIntervaloTracks& iv = Visor->Intervalo;
  iv.Por_Distancia = false;
  iv.Inicio = double(t1.Segundos());
  iv.Fin = double(t2.Segundos());
  Repinta();
  // Announced only after the three interval fields are written, so whoever reacts reads the new
  // selection.
  Visor->Cambio_Intervalo();
  Visor->Repinta(nullptr);
  if (Ganchos_Graficas().Refresca_Tramo) Ganchos_Graficas().Refresca_Tramo();
}

void TFrame_Graficas_Old::PaintBoxGraficasDblClick() {
  if (!Grafica) return;
  // A host's handler replaces the marker: no time is marked when it is set.
  if (Al_Doble_Click) {
    Al_Doble_Click(PaintBoxGraficas);
    return;
  }
  TTempsUTC t;
  Grafica->Tiempo_en_X(X_Pulsar, t);
  Pon_Marca(t);
}

void TFrame_Graficas_Old::Pon_Marca(const TTempsUTC& t) {
  if (!Grafica) return;
  Temps_Marca = t;
  // The marker lies over the picture, so a repaint without a new rendering is enough.
  PaintBoxGraficas->update();
}

void TFrame_Graficas_Old::Zoom(double factor) {
  if (!Grafica) return;
  // Factors accumulate on the current zoom: 2 followed by 0.5 returns to the starting size.
  Grafica->Contexto.Zoom_Fijo *= factor;
  Repinta();
}

// ---------------------------------------------------------------------------
// The context menu

bool TFrame_Graficas_Old::PaintBoxGraficasContextPopup(int x, int y) {
  // Prepares the menu for the click and tells the paint box whether to open it. Menu_Abierto stays
  // false when the host does not allow the menu.
  Menu_Abierto = false;
  if (!Popup_Permitido) return false;
  // The four entries below work on a selected stretch, so they are disabled without a viewer or
  // with an empty interval.
  const bool hay_tramo = Visor && !Intervalo_Vacio(Visor->Intervalo_Track());
  AnalisisTramo->setEnabled(hay_tramo);
  EliminarSubtrack->setEnabled(hay_tramo);
  GuardarSubtrackComo->setEnabled(hay_tramo);
  MenuGraficasZoomAqui->setEnabled(hay_tramo);
  PlayAqui->setVisible(Receptor_Comandos != nullptr);
  // Kept for SacarVueloClick, which needs the place where the menu was opened, not the place of
  // the entry chosen in it.
  Punto_Raton = TPointIG(x, y);
  MenuPintaGraficaSuelo->setChecked(config && config->Draw_LandAltitude_Graph.Valor());
  MenuPintaGraficaSuelo->setVisible(Compacta && Es_Edicion_Vuelo());
  // Without a graph the mode is -1, so neither axis entry is checked.
  const int modo = Grafica ? Grafica->Modo_X : -1;
  MenuGraficasPorTiempo->setChecked(modo == 0);
  MenuGraficasPorDistancia->setChecked(modo == 1);
  Menu_Abierto = true;
  return true;
}

void TFrame_Graficas_Old::PlayAquiClick() {
  // A right press also stores its column in X_Pulsar, so this marks the time where the menu was
  // opened before it is sent on.
  PaintBoxGraficasDblClick();
  // The receiver gets a pointer. The object is created once and kept, so that pointer is still
  // good after the click returns, though the next click overwrites the time in it.
  static TTempsUTC* hora = new TTempsUTC;
  *hora = Temps_Marca;
  if (Receptor_Comandos) Receptor_Comandos->Comanda_Grafica(5599, hora, 0);
}

void TFrame_Graficas_Old::AnalisisTramoClick() {
  if (Ganchos_Graficas().Analisis_Tramo) Ganchos_Graficas().Analisis_Tramo(this, Visor);
}

// Removes the flight nearest to the place where the menu was opened. Nothing happens if that track
// is no longer in the viewer or the question about saving its changes does not end in a yes.
void TFrame_Graficas_Old::SacarVueloClick() {
  if (!Grafica || !Visor) return;
  TTempsUTC t;
  Grafica->Tiempo_en_X(Punto_Raton.x, t);
  TVolGPS* track = Track_Visor(Grafica->Elemento_Cercano(t, Punto_Raton.y));
  if (!track || !Visor->Pregunta_Guardar_Si_Modificado(track, true)) return;
  // The graph shows that track: it goes before the track does.
  Grafica.reset();
  Visor->Borra_Elemento(track);
  Repinta();
}

void TFrame_Graficas_Old::MenuGraficasZoomAquiClick() {
  if (Visor) Visor->Zoom_Intervalo();
}

void TFrame_Graficas_Old::MenuPintaGraficaSueloClick() {
  // The setting lives in the configuration, and the next opening of the menu takes its check mark
  // from there.
  if (config) config->Draw_LandAltitude_Graph.Set_Valor(!config->Draw_LandAltitude_Graph.Valor());
  Repinta();
}

// The mode goes both to the graph on screen, to take effect now, and to the configuration, which
// keeps the choice beyond this graph.
void TFrame_Graficas_Old::MenuGraficasPorTiempoClick() {
  if (Grafica) Grafica->Modo_X = 0;
  if (config) config->ParamX_Graficas.Set_Valor(0);
  Repinta();
}

void TFrame_Graficas_Old::MenuGraficasPorDistanciaClick() {
  if (Grafica) Grafica->Modo_X = 1;
  if (config) config->ParamX_Graficas.Set_Valor(1);
  Repinta();
}

// ---------------------------------------------------------------------------
// Clipboard, printing, properties

bool TFrame_Graficas_Old::Pinta_En_Dispositivo(QPaintDevice* dispositivo, int ancho, int alto, int escala) {
  // Paints the graph or the bars on another device, such as a printer. False means there is
  // nothing to paint, no device, an empty size or no context for the device.
  if ((!Grafica && !Barras) || !dispositivo || ancho <= 0 || alto <= 0) return false;
  HDCIG hdc = Crea_HDC_Externo(dispositivo);
  if (!hdc) return false;
  {
    // The block makes the canvas go before the device context it draws on is released.
    TCanvasIG lienzo(hdc);
    TPointIG extension(0, 0);
    if (Grafica) Sincroniza_Intervalo();
    // The area equals the canvas, so the device gets the graph laid out for its own size. It
    // carries no highlighted track, and the band and marker are missing because only
    // Imagen_Pantalla adds them.
    Pinta_Grafica_Old(Grafica.get(), Barras, lienzo, ancho, alto, ancho, alto, escala, nullptr, extension);
  }
  Libera_HDC(hdc);
  return true;
}

void TFrame_Graficas_Old::CopiarMetafileClick() {
  if (!Grafica) return;
  // The visible size, not the full extent of a scrolled graph; at least 1, as an empty size would
  // be refused.
  const int w = std::max(1, ScrollBoxGraficas->viewport()->width());
  const int h = std::max(1, ScrollBoxGraficas->viewport()->height());
  Copia_Grafica(w, h, [this, w, h](QPaintDevice* d) {
    Pinta_En_Dispositivo(d, w, h, 1);
    return true;
  });
  // The copy used the same graph and drawing context as the screen, so the screen's picture is
  // rendered again.
  Repinta();
}

bool TFrame_Graficas_Old::Imprime_En(QPrinter& impresora) {
  if (!Grafica) return false;
  plat::Busy_Cursor_Guard reloj;
  // Set before the size is read below: turning the page exchanges its width and height.
  impresora.setPageOrientation(QPageLayout::Landscape);
  impresora.setDocName("Senderix Profile Printing");
  const int w = impresora.width(), h = impresora.height();
  // The page width also decides the scale, which enlarges the graph's font: a scale of 4 raises it
  // from 30 to 120.
  const bool ok = Pinta_En_Dispositivo(&impresora, w, h, Escala_Impresion(w));
  Repinta();
  return ok;
}

void TFrame_Graficas_Old::Imprime() {
  if (!Grafica) return;
  QPrinter impresora(QPrinter::HighResolution);
  QPrintDialog dialogo(&impresora, this);
  // Cancelling the dialog prints nothing.
  if (dialogo.exec() != QDialog::Accepted) return;
  Imprime_En(impresora);
}

void TFrame_Graficas_Old::Propiedades() {
  if (!Grafica) return;
  {
    TForm_Propiedades_Grafica dialogo(this);
    // The dialog works on the frame's own graph, which must stay in place until it closes; the
    // repaint afterwards shows what was changed.
    dialogo.Edita_Grafica(Grafica.get());
  }
  Repinta();
}
