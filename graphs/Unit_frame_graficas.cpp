/*
 * Draws graphs of the viewer's tracks, with a panel of buttons above a chart that is painted into
 * an off-screen image. Activate takes the viewer and the fields, Prepara_Graficas sets the
 * starting state, and Repintate rebuilds the chart through Init_Series, which makes the series and
 * axes and lets Llena_Series copy the points. Painting uses the series as last built and lays the
 * cursors, marks and selection on top. Campo_X steers it all: 2 puts time on the X axis and 14
 * distance. The mode also lives in config, which later builds read again, so both must change
 * together.
 */
#include "Unit_frame_graficas.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <strings.h>

#include "Avisos_graficas.h"
#include "Cjtos_elementos.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Ejes_graficas.h"
#include "Elemento_gps.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Movingmap.h"
#include "Objetos_idc.h"
#include "Plat_dialogs.h"
#include "Baliza.h"
#include "Ruta.h"
#include "Unit_form_seleccion_campos.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

constexpr int kAlto_Panel = 26;
// The ground under the altitude curve: red 128, green 64, blue 0.
constexpr TColorIG kColor_Terreno(0x004080);

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

std::string Titulo_Campo(int id) {
  DString nombre;
  Nombre_Campo(id, nombre);
  return std::string(nombre.Texto()) + " [" + Nombre_Unidad_Campo(id) + "]";
}

// A failure that the entry points report: which operation, which code.
struct TOperacion {
  int codigo;
  // Name of the operation as it appears in the notice.
  const char* nombre;
};
constexpr TOperacion kActivate{19002, "TFrame_Graficas::Activate"};
constexpr TOperacion kRepintate{19003, "TFrame_Graficas Repintate"};

// paso is the progress counter at the moment of the failure, so the notice tells how far the
// operation had got.
void Informa(const TOperacion& op, int paso) { Avisa_Grafica(op.codigo, Texto_Excepcion_Grafica(op.nombre, paso)); }

}  // namespace

// ---------------------------------------------------------------------------

TChartGraficas::TChartGraficas(TFrame_Graficas_2005* frame) : QWidget(frame), frame_(frame) {
  setObjectName("Chart2");
  // The image covers the whole widget, so Qt need not clear the background before each paint,
  // which would flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartGraficas::paintEvent(QPaintEvent*) {
  // Counts paint requests, including those that return below without drawing.
  ++Num_Pintados;
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  TImagenIG imagen;
  if (!frame_->Pinta_En_Imagen(w, h, imagen)) return;
  const TDatosDib d = imagen.Datos_Dib();
  if (!d.bits) return;
  QPainter p(this);
  // QImage uses the pixels of imagen in place without copying them, so imagen must live until
  // drawImage has finished. The row length is passed explicitly instead of being derived from the
  // width.
  p.drawImage(0, 0, QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32));
}

namespace {

// Packs the buttons as bits: left 1, right 2, middle 4. Left and right held together give 3, and
// no button gives 0.
int Botones(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

}  // namespace

void TChartGraficas::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // A press passes the one button that went down.
  frame_->Chart2MouseDown(Botones(e->button()), e->modifiers() & Qt::ShiftModifier, p.x(), p.y());
}

void TChartGraficas::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // A move has no button of its own, so it passes the set still held; 0 means the mouse is only
  // passing over.
  frame_->Chart2MouseMove(Botones(e->buttons()), e->modifiers() & Qt::ShiftModifier, p.x(), p.y());
}

void TChartGraficas::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // buttons() no longer contains the released button, so button() is the one that tells which it
  // was.
  frame_->Chart2MouseUp(Botones(e->button()), e->modifiers() & Qt::ShiftModifier, p.x(), p.y());
}

void TChartGraficas::wheelEvent(QWheelEvent* e) {
  // The angle comes in eighths of a degree: one notch of a common wheel gives 120 or -120.
  if (frame_->FrameMouseWheel(e->angleDelta().y())) e->accept();
}

// ---------------------------------------------------------------------------

TFrame_Graficas_2005::TFrame_Graficas_2005(QWidget* propietario) : QWidget(propietario) {
  setObjectName("Frame_Graficas_2005");
  resize(500, 250);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* fila = new QHBoxLayout(Panel1);
  fila->setContentsMargins(2, 1, 2, 1);
  fila->setSpacing(2);
  // conmuta makes a button that stays down, for modes that are on or off; the others only act when
  // pressed.
  auto boton = [&](const char* nombre, const char* texto, bool conmuta) {
    auto* b = new QToolButton(Panel1);
    b->setObjectName(nombre);
    b->setText(texto);
    b->setCheckable(conmuta);
    b->setAutoRaise(true);
    fila->addWidget(b);
    return b;
  };
  SpeedButton_3D = boton("SpeedButton_3D", "3D", true);
  SpeedButton_ZoomIn = boton("SpeedButton_ZoomIn", "+", false);
  SpeedButton_ZoomOut = boton("SpeedButton_ZoomOut", "-", false);
  SpeedButton_ZoomUndo = boton("SpeedButton_ZoomUndo", "1:1", false);
  SpeedButtonMou = boton("SpeedButtonMou", Idioma_Graphs.Texto(17), true);
  SpeedButtonLupa = boton("SpeedButtonLupa", Idioma_Graphs.Texto(18), true);
  SpeedButtonSelect = boton("SpeedButtonSelect", "Sel", true);
  SpeedButtonGrafiquesSolapades = boton("SpeedButtonGrafiquesSolapades", "|||", true);
  SpeedButtonImprimir = boton("SpeedButtonImprimir", "Print", false);
  SpeedButtonXDistancia = boton("SpeedButtonXDistancia", "km", true);
  SpeedButtonXTemps = boton("SpeedButtonXTemps", "h", true);
  auto etiqueta = [&](const char* nombre, const char* texto) {
    auto* l = new QLabel(texto, Panel1);
    l->setObjectName(nombre);
    fila->addWidget(l);
    return l;
  };
  Label1 = etiqueta("Label1", "X:");
  LabelCoordX = etiqueta("LabelCoordX", "");
  LabelCoordX->setMinimumWidth(60);
  Label2 = etiqueta("Label2", "Y:");
  LabelCoordY = etiqueta("LabelCoordY", "");
  LabelCoordY->setMinimumWidth(60);
  LabelActivo = etiqueta("LabelActivo", "");
  ComboBox_Grafiques = new QComboBox(Panel1);
  ComboBox_Grafiques->setObjectName("ComboBox_Grafiques");
  // Both entries must exist from the start, because Traduce_Textos only changes the text of items
  // 0 and 1. Item 1 is the view of a single track.
  ComboBox_Grafiques->addItem(QString());
  ComboBox_Grafiques->addItem(QString());
  fila->addWidget(ComboBox_Grafiques);
  fila->addStretch(1);

  Chart2 = new TChartGraficas(this);
  // The right click arrives as a signal, so PaintBoxGraficasContextPopup can refuse the menu for a
  // given position.
  Chart2->setContextMenuPolicy(Qt::CustomContextMenu);
  // Without tracking, Qt sends moves only while a button is held.
  Chart2->setMouseTracking(true);
  // Room above the plot for the play cursor's triangle.
  Grafico().Margen_Superior = 6;
  // Made once and kept for the life of the frame; Init_Series_Pasos removes the other series at
  // each build but reuses this one.
  Series1 = Grafico().Anyade_Serie("Series1");
  Series1->Titulo = "Track1";

  PopupMenuGraficas = new QMenu(this);
  PopupMenuGraficas->setObjectName("PopupMenuGraficas");
  // The captions given here stand until Activate, where Traduce_Textos puts the language's own in
  // place of those it covers. The object names do not change.
  auto item = [](QMenu* m, const char* nombre, const char* texto) {
    QAction* a = m->addAction(Q(texto));
    a->setObjectName(nombre);
    return a;
  };
  QMenu* m = PopupMenuGraficas;
  PlayAqui = item(m, "PlayAqui", Idioma_Menu.Texto(45));
  EliminarAntes = item(m, "EliminarAntes", "&Eliminar antes.");
  EliminarDespues = item(m, "EliminarDespues", "Eliminar &Despues");
  AnalisisTramo = item(m, "AnalisisTramo", "AnalisisTramo");
  EliminarSubtrack = item(m, "EliminarSubtrack", "EliminarSubtrack");
  GuardarSubtrackComo = item(m, "GuardarSubtrackComo", "GuardarSubtrackComo");
  SacarVuelo = item(m, "SacarVuelo", "SacarVuelo");
  MenuGraficasPolar = item(m, "MenuGraficasPolar", "MenuGraficasPolar");
  MenuGraficasZoomAqui = item(m, "MenuGraficasZoomAqui", "MenuGraficasZoomAqui");
  MenuGraficasSubtrackGrafica = item(m, "MenuGraficasSubtrackGrafica", "MenuGraficasSubtrackGrafica");
  MenuEjeX = m->addMenu("MenuGraficasEjeX");
  MenuGraficasEjeX = MenuEjeX->menuAction();
  MenuGraficasEjeX->setObjectName("MenuGraficasEjeX");
  MenuGraficasPorTiempo = item(MenuEjeX, "MenuGraficasPorTiempo", "MenuGraficasPorTiempo");
  MenuGraficasPorDistancia = item(MenuEjeX, "MenuGraficasPorDistancia", "MenuGraficasPorDistancia");
  MenuGraficasEjeY1 = item(m, "MenuGraficasEjeY1", Idioma_Vuelos.Texto(257));
  m->addSeparator();
  CopiarMetafile = item(m, "CopiarMetafile", "CopiarMetafile");
  CopiarDatosQOR = item(m, "CopiarDatosQOR", "CopiarDatosQOR");
  m->addSeparator();
  MenuEditar = m->addMenu("Editar grafica");
  Editargrafica = MenuEditar->menuAction();
  Editargrafica->setObjectName("Editargrafica");
  Editarpunts = item(MenuEditar, "Editarpunts", "Editar punts");
  DesplaamentHoritzontal = item(MenuEditar, "DesplaamentHoritzontal", "Desplaçament Horitzontal");
  DesplaamentVertical = item(MenuEditar, "DesplaamentVertical", "Desplaçament Vertical");
  Tancarmodeedicio1 = item(MenuEditar, "Tancarmodeedicio1", "Tancar mode edicio");
  NombrarPuntoAqu1 = item(m, "NombrarPuntoAqu1", "Insertar marca");
  ListaPuntos = item(m, "ListaPuntos", "Ver lista de marcas");
  InsertarEje = item(m, "InsertarEje", "Insertar eje");
  Eliminarejes = item(m, "Eliminarejes", "Eliminar eje");
  ImprimirGraficas1 = item(m, "ImprimirGraficas1", "Imprimir Graficas");
  m->addSeparator();
  Guardarimagencomo1 = item(m, "Guardarimagencomo1", Idioma_Relieves.Texto(93));
  ExportMetafile = item(m, "ExportMetafile", "Exportar a METAFILE");

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(35);
  // Marks come from route waypoints: naming one and listing them stay hidden.
  NombrarPuntoAqu1->setVisible(false);
  ListaPuntos->setVisible(false);
  // No operation stands behind these: they are not offered.
  for (QAction* a : {EliminarAntes, EliminarDespues, MenuGraficasPolar, MenuGraficasSubtrackGrafica})
    a->setVisible(false);
  // At the start there is no inserted line to remove and no edit mode to close.
  Eliminarejes->setEnabled(false);
  Tancarmodeedicio1->setEnabled(false);

  connect(SpeedButtonXTemps, &QToolButton::clicked, this, [this] { SpeedButtonXTempsClick(); });
  connect(SpeedButtonXDistancia, &QToolButton::clicked, this, [this] { SpeedButtonXDistanciaClick(); });
  connect(SpeedButtonGrafiquesSolapades, &QToolButton::clicked, this,
          [this] { SpeedButtonGrafiquesSolapadesClick(); });
  // activated fires only for a choice by the user, so Prepara_Graficas can set the index without
  // causing another rebuild.
  connect(ComboBox_Grafiques, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBox_GrafiquesChange(); });
  connect(MenuGraficasPorTiempo, &QAction::triggered, this, [this] { SpeedButtonXTempsClick(); });
  connect(MenuGraficasPorDistancia, &QAction::triggered, this, [this] { SpeedButtonXDistanciaClick(); });
  connect(MenuGraficasEjeY1, &QAction::triggered, this, [this] { MenuGraficasEjeY1Click(); });
  connect(Eliminarejes, &QAction::triggered, this, [this] { EliminarejesClick(); });
  connect(SpeedButton_ZoomUndo, &QToolButton::clicked, this, [this] { SpeedButton_ZoomUndoClick(); });
  connect(Chart2, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The signal gives chart coordinates, while popup wants a position on the screen.
    if (PaintBoxGraficasContextPopup(p.x(), p.y())) PopupMenuGraficas->popup(Chart2->mapToGlobal(p));
  });
  connect(PlayAqui, &QAction::triggered, this, [this] { PlayAquiClick(); });
  connect(AnalisisTramo, &QAction::triggered, this, [this] { AnalisisTramoClick(); });
  connect(GuardarSubtrackComo, &QAction::triggered, this, [this] { GuardarSubtrackComoClick(); });
  connect(EliminarSubtrack, &QAction::triggered, this, [this] { EliminarSubtrackClick(); });
  connect(MenuGraficasZoomAqui, &QAction::triggered, this, [this] { MenuGraficasZoomAquiClick(); });
  connect(NombrarPuntoAqu1, &QAction::triggered, this, [this] { NombrarPuntoAqu1Click(); });
  connect(ListaPuntos, &QAction::triggered, this, [this] { ListaPuntosClick(); });
  connect(InsertarEje, &QAction::triggered, this, [this] { InsertarEjeClick(); });
  connect(Editarpunts, &QAction::triggered, this, [this] { EditarpuntsClick(); });
  connect(Tancarmodeedicio1, &QAction::triggered, this, [this] { Tancarmodeedicio1Click(); });
  connect(DesplaamentHoritzontal, &QAction::triggered, this, [this] { DesplaamentHoritzontalClick(); });
  connect(DesplaamentVertical, &QAction::triggered, this, [this] { DesplaamentVerticalClick(); });
  connect(ImprimirGraficas1, &QAction::triggered, this, [this] { ImprimirGraficas1Click(); });
  connect(Guardarimagencomo1, &QAction::triggered, this, [this] { Guardarimagencomo1Click(); });
  connect(ExportMetafile, &QAction::triggered, this, [this] { ExportMetafileClick(); });
  connect(CopiarMetafile, &QAction::triggered, this, [this] { CopiarMetafileClick(); });
  connect(CopiarDatosQOR, &QAction::triggered, this, [this] { CopiarDatosQORClick(); });
  connect(SpeedButtonImprimir, &QToolButton::clicked, this, [this] { ImprimirGraficas1Click(); });
  connect(SpeedButton_3D, &QToolButton::clicked, this, [this] { SpeedButton_3DClick(); });
  connect(SpeedButtonMou, &QToolButton::clicked, this, [this] { SpeedButtonMouClick(); });
  connect(SpeedButtonLupa, &QToolButton::clicked, this, [this] { SpeedButtonLupaClick(); });
  connect(SpeedButtonSelect, &QToolButton::clicked, this, [this] { SpeedButtonSelectClick(); });
  // Pressed and released are taken apart, instead of clicked, so the frame sees both ends of a
  // press and not just its completion.
  connect(SpeedButton_ZoomIn, &QToolButton::pressed, this, [this] { SpeedButton_ZoomInMouseDown(); });
  connect(SpeedButton_ZoomIn, &QToolButton::released, this, [this] { SpeedButton_ZoomInMouseUp(); });
  connect(SpeedButton_ZoomOut, &QToolButton::pressed, this, [this] { SpeedButton_ZoomOutMouseDown(); });
  connect(SpeedButton_ZoomOut, &QToolButton::released, this, [this] { SpeedButton_ZoomOutMouseUp(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // The handle is the address for Post_Message; a posted message comes back later through Receive.
  handle_ = plat::Register_Receiver(this);
  Coloca_Panel();
}

TFrame_Graficas_2005::~TFrame_Graficas_2005() {
  // Done first, so that a message still waiting is not delivered to a frame that is being
  // destroyed.
  plat::Unregister_Receiver(handle_);
  Vols_Series.clear();
}

void TFrame_Graficas_2005::Coloca_Panel() {
  Panel1->setGeometry(0, 0, width(), kAlto_Panel);
  // The panel keeps its fixed height and the chart takes the rest, at least one pixel: a frame 20
  // high gives max(1, 20 - 26) = 1.
  Chart2->setGeometry(0, kAlto_Panel, width(), std::max(1, height() - kAlto_Panel));
}

void TFrame_Graficas_2005::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Coloca_Panel();
}

std::vector<TVolGPS*> TFrame_Graficas_2005::Tracks() const {
  // Collects the tracks into a dense list. The viewer's list may start at an index other than 0
  // and have gaps, while a position in this result is what Index_Vol_Actiu holds. The tracks
  // remain the viewer's.
  std::vector<TVolGPS*> v;
  if (!Visor) return v;
  const auto& lista = Visor->Vuelos.Vuelos;
  const int primero = lista.Primer_Indice();
  for (int i = primero; i < primero + lista.Num_Elems(); ++i)
    if (Visor->Vuelos.Existe_Track(i)) v.push_back(&Visor->Vuelos.Track(i));
  return v;
}

// ---------------------------------------------------------------------------
// Activation

void TFrame_Graficas_2005::Activate(TVolGPS* track, TVisor_Senderix* visor, TReceptorComandasGraficas* receptor,
                                    int, const TCampos* campos, int*) {
  // Visor must be stored first, because Tracks() reads it.
  Receptor_Comandos = receptor;
  Visor = visor;
  try {
    // Counts the progress of this call for the notice in the catch below; a failure does not leave
    // Activate as an exception.
    Paso_Traza = 0;
    const std::vector<TVolGPS*> tracks = Tracks();
    if (tracks.empty()) return;
    // The caller's fields win; without them the list saved in config is used.
    if (campos) {
      Campos.Copia(*campos);
    } else {
      Campos.Vacia();
      Campos.Lee_Texto(config->Graficas.Copia().Texto());
    }
    Traduce_Textos();
    Pon_Glifos_Botones();
    Paso_Traza = 1;
    Chart2->setCursor(Qt::ArrowCursor);
    Chart2->setVisible(true);
    int indice = 0;
    if (track) {
      const auto p = std::find(tracks.begin(), tracks.end(), track);
      // A track that is not in the list gives -1, which makes Prepara_Graficas throw, and the
      // failure is reported below. Without a track, index 0 is taken and the tracks are shown
      // together.
      indice = p == tracks.end() ? -1 : int(p - tracks.begin());
      Vol_Unico = 1;
      SpeedButtonGrafiquesSolapades->setVisible(false);
    } else {
      Vol_Unico = 0;
      SpeedButtonGrafiquesSolapades->setVisible(true);
    }
    Num_Vols = int(tracks.size());
    if (Num_Vols > 8) SpeedButtonGrafiquesSolapades->setVisible(false);
    Redibujando = 0;
    Prepara_Graficas(indice);
    // Prepara_Graficas has already built the series once. This second build starts from clean axes
    // and also restores the viewer's selection.
    Repintate();
    Ajusta_Margenes_Eje_X();
    // Runs Repintate once more from the event loop, after this call has returned.
    plat::Post_Message(handle_, MSG_REPINTA_GRAFICAS);
    Paso_Traza = 2;
  } catch (...) {
    Informa(kActivate, Paso_Traza);
  }
}

void TFrame_Graficas_2005::Prepara_Graficas(int indice) {
  const std::vector<TVolGPS*> tracks = Tracks();
  Index_Vol_Actiu = indice;
  // Any nonzero setting means distance (14), zero means time (2).
  Campo_X = config->ParamX_Graficas.Valor() != 0 ? 14 : 2;
  const int principal = Campos.Busca_Campo(6);
  // Kept as an offset from the first index, since the list may not start at 0: found at 3 with a
  // first index of 1 gives 2. If field 6 is absent, the first field takes its place.
  Index_Campo_Principal = principal >= 0 ? principal - Campos.Primer_Indice() : 0;
  SpeedButtonXTemps->setChecked(Campo_X == 2);
  SpeedButtonXDistancia->setChecked(Campo_X == 14);
  Desplaz_Horizontal = Desplaz_Vertical = 0;
  Ajustar_Margenes_X = 1;
  Punto_Edit_Inicio = Punto_Edit_Fin = -1;
  Inicia_Botones(Estado_Botones);
  // A chosen index outside the list fails here, as a lookup of a missing track.
  if (indice < 0 || indice >= int(tracks.size())) throw std::out_of_range("track index");
  TVolGPS* t = tracks[indice];
  // A track without points leaves Vol_Actiu, the series and Inicializado as they were.
  if (t->Num_Puntos() == 0) return;
  Vol_Actiu = t;
  Init_Series();
  Pos_Eje_X = int(Grafico().Inferior.Max_Actual);
  ComboBox_Grafiques->setCurrentIndex(Vol_Unico ? 1 : 0);
  Inicializado = 1;
}

void TFrame_Graficas_2005::Reinicia_Grafica() {
  // With the list empty, Init_Series_Pasos keeps the Campo_X that Prepara_Graficas sets, and the
  // graph returns to the first track. If the preparation fails, nothing is repainted.
  Vols_Series.clear();
  try {
    Prepara_Graficas(0);
  } catch (...) {
    Informa(kActivate, Paso_Traza);
    return;
  }
  Repintate();
}

// Called by each Activate, so a frame that is activated again takes the language loaded by then.
void TFrame_Graficas_2005::Traduce_Textos() {
  PlayAqui->setText(Q(Idioma_Menu.Texto(45)));
  EliminarAntes->setText(Q(Idioma_Menu.Texto(48)));
  EliminarDespues->setText(Q(Idioma_Menu.Texto(49)));
  AnalisisTramo->setText(Q(Idioma_Menu.Texto(88)));
  EliminarSubtrack->setText(Q(Idioma_Menu.Texto(92)));
  GuardarSubtrackComo->setText(Q(Idioma_Menu.Texto(93)));
  Guardarimagencomo1->setText(Q(Idioma_Relieves.Texto(93)));
  SacarVuelo->setText(Q(Idioma_Vuelos.Texto(5)));
  SacarVuelo->setVisible(Ver_Sacar_Vuelo != 0);
  MenuGraficasPolar->setText(Q(Idioma_Graphs.Texto(7)));
  MenuEditar->setTitle(Q(Idioma_Graphs.Texto(8)));
  Editarpunts->setText(Q(Idioma_Graphs.Texto(9)));
  DesplaamentHoritzontal->setText(Q(Idioma_Graphs.Texto(10)));
  DesplaamentVertical->setText(Q(Idioma_Graphs.Texto(11)));
  Tancarmodeedicio1->setText(Q(Idioma_Graphs.Texto(12)));
  ExportMetafile->setText(Q(Idioma_Graphs.Texto(13)));
  CopiarMetafile->setText(Q(Idioma_Graphs.Texto(14)));
  CopiarDatosQOR->setText(Q(Idioma_Graphs.Texto(15)));
  LabelActivo->setText(Q(Idioma_Graphs.Texto(4)));
  ComboBox_Grafiques->setItemText(0, Q(Idioma_Graphs.Texto(5)));
  ComboBox_Grafiques->setItemText(1, Q(Idioma_Graphs.Texto(6)));
  MenuGraficasZoomAqui->setText(Q(Idioma_DorodEDE.Texto(78)));
  MenuEjeX->setTitle(Q(Idioma_Vuelos.Texto(78)));
  MenuGraficasPorTiempo->setText(Q(Idioma_Vuelos.Texto(79)));
  MenuGraficasPorDistancia->setText(Q(Idioma_Vuelos.Texto(80)));
  SpeedButton_3D->setToolTip(Q(Idioma_Menu.Texto(55)));
  SpeedButton_ZoomOut->setToolTip(Q(Idioma_Menu.Texto(29)));
  SpeedButton_ZoomIn->setToolTip(Q(Idioma_Menu.Texto(28)));
  SpeedButton_ZoomUndo->setToolTip(Q(Idioma_Menu.Texto(70)));
  SpeedButtonMou->setText(Q(Idioma_Graphs.Texto(17)));
  SpeedButtonMou->setToolTip(Q(Idioma_Menu.Texto(30)));
  SpeedButtonLupa->setText(Q(Idioma_Graphs.Texto(18)));
  SpeedButtonLupa->setToolTip(Q(Idioma_Menu.Texto(69)));
  SpeedButtonSelect->setToolTip(Q(Idioma_Menu.Texto(107)));
  SpeedButtonImprimir->setToolTip(Q(Idioma_Printer.Texto(6)));
  SpeedButtonGrafiquesSolapades->setToolTip(Q(Idioma_Vuelos.Texto(256)));
  SpeedButtonXTemps->setToolTip(Q(Idioma_Vuelos.Texto(79)));
  SpeedButtonXDistancia->setToolTip(Q(Idioma_Vuelos.Texto(80)));
  ImprimirGraficas1->setText(Q(Idioma_Printer.Texto(6)));
  MenuGraficasEjeY1->setText(Q(Idioma_Vuelos.Texto(257)));
  InsertarEje->setText(Q(Idioma_Vuelos.Texto(258)));
  Eliminarejes->setText(Q(Idioma_Vuelos.Texto(259)));
  NombrarPuntoAqu1->setText(Q(Idioma_Vuelos.Texto(260)));
  ListaPuntos->setText(Q(Idioma_Vuelos.Texto(261)));
  for (QAction* a : {Editargrafica, ExportMetafile, CopiarMetafile, CopiarDatosQOR}) a->setVisible(true);
}

// ---------------------------------------------------------------------------
// Series

void TFrame_Graficas_2005::Repintate() {
  // Rebuilds the whole chart: the series leave their custom axes, the axes go, the points are
  // dropped, and Init_Series reads the tracks again. It is called from handlers and posted
  // messages, so a failure becomes a notice here instead of an exception inside Qt's event loop.
  try {
    TGrafico& g = Grafico();
    // -1 means no custom axis. It must be set before Quita_Ejes, or a series would keep the index
    // of an axis that is gone.
    for (auto& h : Vols_Series)
      if (!h->Series.empty()) h->Series[0]->Eje_Vertical = -1;
    g.Izquierdo.Color_Linea = TColorIG::Negro();
    g.Izquierdo.Inicio = 0;
    g.Izquierdo.Fin = 100;
    // Custom axes are made again by every build; none is carried over.
    g.Quita_Ejes();
    // It pointed to one of the axes just removed.
    Eje_Y_Actual = nullptr;
    Chart2->update();
    Pinta_Separadores();
    for (int i = 0; i < g.Num_Series(); ++i) g.Serie(i)->Vacia();
    // Init_Series reports its own failures and returns false. Step 30 therefore marks a finished
    // build, and a later failure belongs to the selection.
    if (Init_Series()) Paso_Traza = 30;
    // The shading of the viewer's stretch comes back after every build.
    if (Visor && !Visor->Intervalo_Track().Vacio()) Redibuja_Seleccion(0, 0);
  } catch (...) {
    Informa(kRepintate, Paso_Traza);
  }
}

bool TFrame_Graficas_2005::Init_Series() {
  // Lives outside the try and is passed by reference, so the step reached is still known when an
  // exception arrives.
  int paso = 0;
  try {
    return Init_Series_Pasos(paso);
  } catch (...) {
    Avisa_Grafica(19004, Texto_Excepcion_Grafica("Init_Series", paso));
    return false;
  }
}

// Makes the series and axes anew in numbered steps. The order counts: old series go before new
// ones come, every series needs its axis before it is filled, and the final X scale needs the
// filled points. Exceptions thrown here end in Init_Series, which adds the step to its notice.
bool TFrame_Graficas_2005::Init_Series_Pasos(int& paso) {
  TGrafico& g = Grafico();
  const std::vector<TVolGPS*> tracks = Tracks();
  paso = 0;
  // A track the viewer no longer holds is not read.
  if (std::find(tracks.begin(), tracks.end(), Vol_Actiu) == tracks.end()) Vol_Actiu = nullptr;
  Usar_Color_Tramo = 0;
  Hay_Terreny = 0;
  const int F = Campos.Num_Elems();
  const int T = int(tracks.size());
  Solo_Hora = config->IgnorarDia.Valor() == 0;
  Pon_Colores_Grafica();
  paso = 1;
  // On the first build the list is empty and Campo_X comes from Prepara_Graficas. Later builds
  // take the mode from config again, so a handler that changes the mode must write config before
  // rebuilding.
  if (!Vols_Series.empty()) {
    if (config->ParamX_Graficas.Valor() != 0) {
      Campo_X = 14;
      Series1->X_Fecha = false;
      g.Inferior.Fecha_Hora = false;
      g.Inferior.Formato_Valores = "#,##0.###";
    } else {
      Campo_X = 2;
      g.Inferior.Formato_Fecha = "hh:mm";
    }
  }
  paso = 2;
  Primer_Punto = 1;
  if (Index_Vol_Actiu < 0) Index_Vol_Actiu = 0;
  paso = 3;
  // The new points are not in yet, so this call sees the range left in the chart; it is repeated
  // after the filling.
  Pon_Escala_Eje_X();
  // Without fields the value is -1, which matches no field and so leaves the ground out.
  const int principal = F > 0 ? Campos.Elem(Campos.Primer_Indice() + Index_Campo_Principal).Id : -1;
  Con_Terreny = principal == 6 && config->Draw_LandAltitude_Graph.Valor();
  // Only the last point's answer counts: whether the track has ground altitudes.
  if (Con_Terreny && Vol_Actiu && Vol_Actiu->Num_Puntos() > 0) {
    TThreadBlockElem bloqueo(Vol_Actiu, false);
    TValCampo v;
    Vol_Actiu->Retorna_Val_Campo_Punto(12, Vol_Actiu->Num_Puntos() - 1, v, false, false);
    // Field 12 answers -1 where the ground altitude is unknown.
    Hay_Terreny = v.Valor() != -1;
  }
  const bool varios = T >= 2;
  SpeedButtonGrafiquesSolapades->setEnabled(varios);
  ComboBox_Grafiques->setEnabled(varios);
  // With a single track there is nothing to stack, and a flag left set would make
  // Crea_Ejes_Apilados run at the end of the build.
  if (!varios) Solapadas = 0;
  paso = 4;
  Varios_Vols = T > 1;
  // Goes backwards because a removal moves the later series down: with index 1 removed, the old 2
  // becomes 1 and a forward loop would skip it.
  for (int i = g.Num_Series() - 1; i >= 0; --i) {
    TSerieGrafico* s = g.Serie(i);
    if (s != Series1) g.Quita_Serie(s);
  }
  // Its series has just been removed from the chart, so the pointer must not be kept.
  Serie_Seleccion = nullptr;
  paso = 5;
  Series1->Marcas_Puntos = true;
  Serie_Terreny = nullptr;
  if (Con_Terreny) {
    DString nombre(Idioma_Vuelos.Texto(262));
    nombre.Quita_Acentos();
    Serie_Terreny = g.Anyade_Serie(nombre.Texto());
    Serie_Terreny->Titulo = nombre.Texto();
    Serie_Terreny->Area = true;
    Serie_Terreny->Base_Eje = true;
    Serie_Terreny->Color = kColor_Terreno;
    Serie_Terreny->Color_Borde = TColorIG::Negro();
    Serie_Terreny->Pluma_Visible = true;
    // The ground must use the same kind of X values as the curves, dates in time mode and plain
    // numbers otherwise.
    Serie_Terreny->X_Fecha = Campo_X == 2;
  }
  // Several tracks are compared on one field. With three fields the loop removes the second one
  // twice and leaves the first. Campos itself is changed, so the shorter list stays until it is
  // read again.
  if (T > 1 && F > 1)
    while (Campos.Num_Elems() > 1) Campos.Quita_Campo(Campos.Elem(Campos.Primer_Indice() + 1).Id);
  // Counted again, because the loop above may have shortened the list and F still holds the
  // earlier number.
  const int campos_y = Campos.Num_Elems();
  // A list of fields that ends up empty gives nothing to draw: one track
  // stays blank, several have no first field to show.
  if (campos_y == 0 && T > 1) throw std::out_of_range("no Y field");
  if (Index_Vol_Actiu >= T) throw std::out_of_range("active track");
  // The old entries point to series that were removed from the chart above.
  Vols_Series.clear();
  auto h0 = std::make_unique<TVol_Serie>();
  h0->Vol = tracks[0];
  // The first entry reuses Series1, which survived the removal; further curves get new series.
  h0->Series.push_back(Series1);
  Series1->Color = tracks[0]->Color;
  Vols_Series.push_back(std::move(h0));
  int A = 1;
  // Two layouts share the code below. Three tracks give three entries with one series each and a
  // single pass (A = 1). One track with three fields gives one entry with three series and three
  // passes (A = 3).
  if (T > 1) {
    for (int m = 1; m < T; ++m) {
      auto h = std::make_unique<TVol_Serie>();
      h->Vol = tracks[m];
      TSerieGrafico* s = g.Anyade_Serie("Track" + std::to_string(m + 1));
      s->Color = tracks[m]->Color;
      s->Color_Borde = tracks[m]->Color;
      s->Pluma_Visible = true;
      h->Series.push_back(s);
      Vols_Series.push_back(std::move(h));
    }
    SpeedButtonGrafiquesSolapades->setEnabled(true);
  } else {
    for (int l = 1; l < campos_y; ++l) {
      TSerieGrafico* s = g.Anyade_Serie("CampY" + std::to_string(l + 1));
      s->Ancho = 2;
      s->Pluma_Visible = true;
      s->Color = tracks[0]->Color;
      Vols_Series[0]->Series.push_back(s);
    }
    A = campos_y;
  }
  // Sets the active track again from its index, also when the check at the top had cleared it.
  if (Index_Vol_Actiu < int(Vols_Series.size())) Vol_Actiu = Vols_Series[Index_Vol_Actiu]->Vol;
  // The longest track carries the time scale.
  TVolGPS* L = Vol_Actiu;
  int P = L ? L->Num_Puntos() : 0;
  // The strict comparison keeps the active track when another has the same number of points.
  for (TVolGPS* t : tracks)
    if (t->Num_Puntos() > P) {
      L = t;
      P = t->Num_Puntos();
    }
  std::string titulo_x = std::string(Idioma_Vuelos.Texto(80)) + " [" + Nombre_Unidad_Campo(14) + "]";
  if (Campo_X == 2 && P > 0) {
    Series1->X_Fecha = true;
    g.Inferior.Fecha_Hora = true;
    g.Inferior.Fecha_Exacta = true;
    g.Inferior.Formato_Fecha = "hh:mm";
    // Passes the duration in seconds from the first point to the last.
    Pon_Escala_Tiempo(L->Hora_UTC_Punto(L->Num_Puntos() - 1).Diferencia(L->Hora_UTC_Punto(0)).Segundos());
    titulo_x = std::string(Idioma_Vuelos.Texto(79)) + " [hh:mm]";
  } else {
    g.Inferior.Fecha_Hora = false;
  }
  paso = 6;
  // Whole percent of the chart height for each field: three fields give 33, so the bands are 0 to
  // 33, 33 to 66 and 66 to 99. The test avoids a division by zero.
  const int H = campos_y > 0 ? 100 / campos_y : 100;
  int inicio_banda = 0;
  g.Margen_Izquierdo = 1;
  for (int D = 0; D < A && campos_y > 0; ++D) {
    const int id = Campos.Elem(Campos.Primer_Indice() + D).Id;
    // One field stays on the chart's left axis. With more, each has its own axis in its band,
    // titled along the axis, and a wider left margin makes room for it.
    if (A > 1) {
      TEjeGrafico* e = g.Anyade_Eje();
      Eje_Y_Actual = e;
      e->Inicio = inicio_banda;
      e->Fin = inicio_banda + H;
      e->Tam_Etiquetas = 25;
      e->Color_Linea = Color_Eje_Apilado(D);
      e->Titulo = Titulo_Campo(id);
      e->Angulo_Titulo = 90;
      g.Margen_Izquierdo = 3;
      if (Index_Vol_Actiu < int(Vols_Series.size()) && D < int(Vols_Series[Index_Vol_Actiu]->Series.size()))
        Vols_Series[Index_Vol_Actiu]->Series[D]->Eje_Vertical = g.Indice_Eje(e);
      inicio_banda += H;
      Pinta_Separadores();
    }
    // The ground must share the axis of the first curve, or their heights could not be compared.
    // That axis has just been set above.
    if (D == 0 && Serie_Terreny && !Vols_Series[0]->Series.empty())
      Serie_Terreny->Eje_Vertical = Vols_Series[0]->Series[0]->Eje_Vertical;
    // Has to be known before Llena_Series, which reads only every Paso_Puntos-th point.
    Paso_Puntos = Calcula_Paso_Puntos();
    Llena_Series(D, P);
    g.Margen_Derecho = 1;
    g.Izquierdo.Titulo = Titulo_Campo(id);
  }
  // Now the series hold their points, so the label step and number format follow the new range.
  Pon_Escala_Eje_X();
  // The point editor's handles stay while its tools are installed.
  Series1->Marcas_Puntos = Herramientas_Edicion || Series1->Num_Puntos() <= 2000;
  Series1->Ancho = 1;
  paso = 7;
  g.Izquierdo.Titulo_Visible = true;
  g.Inferior.Titulo = titulo_x;
  g.Inferior.Titulo_Visible = true;
  // Comes after the filling and moves the first series of each track to a band of its own.
  if (Solapadas) Crea_Ejes_Apilados();
  paso = 8;
  // Drawn first, under the curves.
  if (Serie_Terreny) g.Al_Fondo(Serie_Terreny);
  if (config->CamposExtra.Valor() && Vol_Actiu)
    Pon_Titulo_Campos(Vol_Actiu);
  else
    g.Titulo.clear();
  // Rebuilt each time, so waypoints that have left the route lose their mark.
  Marks.clear();
  // A mark per waypoint of the viewer's first route, at its nearest point.
  if (Visor) {
    TVecRutas& rutas = Visor->Rutas;
    for (int r = rutas.Primer_Indice(); r < rutas.Primer_Indice() + rutas.Num_Elems(); ++r) {
      // Gaps in the list are skipped, and the break at the end of the loop stops after the first
      // route that exists.
      if (!rutas.Existe_Ruta(r)) continue;
      TRuta& ruta = rutas.Ruta(r);
      for (int n = 0; n < ruta.Num_Balizas(); ++n) {
        const int k = ruta.Primer_Indice() + n;
        if (!ruta.Existe_Baliza(k)) continue;
        const TBaliza& b = ruta.Baliza(k);
        Anyade_Marca_Baliza(b.Coord, n, b.Radio);
      }
      break;
    }
  }
  Chart2->update();
  return true;
}

// Adds the points of field number D to the series. P is the point count of the longest track, and
// shorter tracks drop out once G passes their end. Each round reads the values of the tracks, then
// the ground, and only then adds points, because the ground uses the X value just read for the
// active track.
void TFrame_Graficas_2005::Llena_Series(int D, int P) {
  const int id = Campos.Elem(Campos.Primer_Indice() + D).Id;
  const int campo_color = config_visor ? config_visor->Colorear.Valor() : -1;
  // Calcula_Colores_Tracks is called only when a colouring field is set and there is a viewer; if
  // it answers false, the segment or track colours are used.
  const bool por_color = campo_color >= 0 && Visor && Visor->Calcula_Colores_Tracks();
  const int F = Campos.Num_Elems();
  const int T = int(Vols_Series.size());
  // The ground is drawn for one field only, and with several tracks just in the single-track view,
  // since it belongs to the active track alone.
  const bool terreno_activo = Serie_Terreny && Con_Terreny && config->Draw_LandAltitude_Graph.Valor() && F < 2 &&
                              (T < 2 || ComboBox_Grafiques->currentIndex() == 1);
  TVol_Serie* activo = Index_Vol_Actiu >= 0 && Index_Vol_Actiu < T ? Vols_Series[Index_Vol_Actiu].get() : nullptr;
  // The points are read under each track's reader lock, as the map's painters do.
  std::vector<std::unique_ptr<TThreadBlockElem>> bloqueos;
  // The locks stay in the vector until the method returns, so they cover the whole loop and are
  // released on an exception too.
  for (auto& h : Vols_Series) bloqueos.push_back(std::make_unique<TThreadBlockElem>(h->Vol, false));
  for (auto& h : Vols_Series) h->Usar_Color_Tramo = 0;
  // At least 1, because a step of 0 would keep the loop below from ever ending.
  const int paso = std::max(1, Paso_Puntos);
  // Division rounded up: 1001 points with step 10 give (1001 + 9) / 10 = 101, which is the number
  // of indexes from 0 to 1000.
  for (auto& h : Vols_Series)
    if (D < int(h->Series.size())) h->Series[D]->Reserva((std::min(P, h->Vol->Num_Puntos()) + paso - 1) / paso);
  if (terreno_activo && activo) Serie_Terreny->Reserva((std::min(P, activo->Vol->Num_Puntos()) + paso - 1) / paso);
  for (int G = 0; G < P; G += paso) {
    for (int i = 0; i < T; ++i) {
      TVol_Serie& h = *Vols_Series[i];
      if (h.Vol->Num_Puntos() <= G) continue;
      h.Valor_Y = TValCampo();
      // Only the number is read here, so the text of the value is not asked for.
      h.Valor_Y.Sin_Texto = true;
      h.Vol->Retorna_Val_Campo_Punto(id, G, h.Valor_Y, false, false);
      if (Campo_X == 2) {
        // Time takes the direct path through Valor_X_Punto; other X fields are read like any field
        // value.
        h.Hora = Valor_X_Punto(*h.Vol, G);
      } else {
        h.Valor_X = TValCampo();
        h.Valor_X.Sin_Texto = true;
        h.Vol->Retorna_Val_Campo_Punto(Campo_X, G, h.Valor_X, false, false);
      }
      if (por_color) {
        h.Valor_Color = TValCampo();
        h.Valor_Color.Sin_Texto = true;
        h.Vol->Retorna_Val_Campo_Punto(campo_color, G, h.Valor_Color, false, false);
        h.Color_IG = Visor->Rampa_Colores.Get_Color(h.Valor_Color.Valor());
      } else {
        const TPuntVol& pt = h.Vol->Punto(G);
        // The segment colour is read at the first point and at points that do not continue the one
        // before; the points after it keep that colour.
        if (G == 0 || !pt.Continua) {
          const uint32_t c = pt.Datos_Tramo ? pt.Datos_Tramo->Color : 0;
          // Zero and values from 0xFF000000 upwards are not taken as colours. The earlier segment
          // colour then stays, or the track's own if there was none.
          if (c != 0 && c < 0xFF000000u) {
            h.Color_Tramo = TColorIG(c);
            h.Usar_Color_Tramo = 1;
          }
        }
        h.Color_IG = h.Usar_Color_Tramo ? h.Color_Tramo : h.Vol->Color;
      }
      h.Color = int(h.Color_IG.valor);
    }
    if (Con_Terreny && Vol_Actiu && G < Vol_Actiu->Num_Puntos()) {
      TValCampo v;
      v.Sin_Texto = true;
      Vol_Actiu->Retorna_Val_Campo_Punto(12, G, v, false, false);
      Alt_Terreny = v.Valor();
      // Decided again for each point, so stretches without a known ground altitude add nothing to
      // the area.
      Hay_Terreny = Alt_Terreny != -1;
    }
    if (terreno_activo && Hay_Terreny && activo && G < activo->Vol->Num_Puntos())
      Serie_Terreny->Anyade(Campo_X == 2 ? activo->Hora : activo->Valor_X.Valor(), Alt_Terreny, kColor_Terreno);
    Primer_Punto = 0;
    for (int i = 0; i < T; ++i) {
      // In the single-track view the other tracks keep their series, but those stay empty.
      if (Vol_Unico && i != Index_Vol_Actiu) continue;
      TVol_Serie& h = *Vols_Series[i];
      if (h.Vol->Num_Puntos() <= G || D >= int(h.Series.size())) continue;
      if (Vol_Unico) h.Series[0]->Ancho = 1;
      h.Series[D]->Anyade(Campo_X == 2 ? h.Hora : h.Valor_X.Valor(), h.Valor_Y.Valor(), h.Color_IG);
    }
  }
  Primer_Punto = 0;
}

int TFrame_Graficas_2005::Calcula_Paso_Puntos() {
  const std::vector<TVolGPS*> tracks = Tracks();
  // Without a valid active track, step 1 keeps every point.
  if (Index_Vol_Actiu < 0 || Index_Vol_Actiu >= int(tracks.size())) return 1;
  TGrafico& g = Grafico();
  double minimo = g.Inferior.Minimo, maximo = g.Inferior.Maximo;
  // An automatic axis has no fixed limits of its own, so the limits it currently shows are used.
  if (g.Inferior.Automatico) {
    minimo = g.Inferior.Min_Actual;
    maximo = g.Inferior.Max_Actual;
  }
  return Paso_Puntos_Grafica(tracks[Index_Vol_Actiu]->Num_Puntos(), maximo, minimo, Campo_X != 2);
}

double TFrame_Graficas_2005::Valor_X_Tiempo(const TTemps& hora) const {
  // A date with a missing part has no place on the axis and gives 0.
  if (hora.Dia == 0 || hora.Mes == 0 || hora.Anyo == 0) return 0;
  // Fraction of the day in whole seconds: 06:00:00.7 gives 21600 / 86400 = 0.25.
  const double dia = (hora.Hora * 3600.0 + hora.Minuto * 60.0 + std::floor(hora.Segundo)) / 86400.0;
  // Without the day number, tracks of different days lie over the same hours.
  if (Solo_Hora) return dia;
  TTemps fecha = hora;
  // Noon puts the date number half a day away from both midnights, so a rounding error cannot make
  // floor return a neighbouring day.
  fecha.Hora = 12;
  fecha.Minuto = 0;
  fecha.Segundo = 0;
  return std::floor(fecha.A_TDateTime()) + dia;
}

double TFrame_Graficas_2005::Valor_X_Punto(const TVolGPS& vol, int i) const {
  // Every point of every graph passes here: the local time's fields are
  // skipped, the same numbers coming straight from the seconds.
  const TTempsUTC& hora = vol.Punto(i).Hora;
  if (hora.Es_Nulo()) return 0;
  int64_t d;
  int32_t segundo;
  // Subtracting the track's offset gives local seconds, which are split into the day and the
  // second within it. Second 43200 becomes 0.5 of a day.
  TTemps::Dia_Y_Segundo(hora.Segundos() - vol.Diferencia_Horaria().Seg, d, segundo);
  const double dia = segundo / 86400.0;
  if (Solo_Hora) return dia;
  double numero;
  if (TTemps::Numero_Dia(d, numero)) return numero + dia;
  // When the day has no direct number, the slower way through the local time's fields gives the
  // value.
  return Valor_X_Tiempo(vol.Hora_Local_Punto(i));
}

// ---------------------------------------------------------------------------
// Axes

void TFrame_Graficas_2005::Ajusta_Eje_Tiempo() {
  // Before the first build there is no series to adjust.
  if (Vols_Series.empty()) return;
  TGrafico& g = Grafico();
  if (Campo_X == 2 && Index_Vol_Actiu >= 0 && Index_Vol_Actiu < int(Vols_Series.size()) &&
      !Vols_Series[Index_Vol_Actiu]->Series.empty()) {
    Vols_Series[Index_Vol_Actiu]->Series[0]->X_Fecha = true;
    g.Inferior.Fecha_Hora = true;
    g.Inferior.Fecha_Exacta = true;
    g.Inferior.Incremento = Paso_Tabla_Fecha(2);
    g.Inferior.Formato_Fecha = "hh:mm";
    Pon_Formato_Eje_Tiempo();
  }
  // Cambia_Modo_X sets the flag to ask for one more rebuild. It must be cleared here: painting in
  // time mode calls this method too, and each rebuild repaints, so a flag left set would repeat
  // without end.
  if (Cambio_Eje_X) {
    plat::Post_Message(handle_, MSG_REPINTA_GRAFICAS);
    Cambio_Eje_X = 0;
  }
}

void TFrame_Graficas_2005::Pon_Formato_Eje_Tiempo() {
  TGrafico& g = Grafico();
  double minimo = g.Inferior.Minimo, maximo = g.Inferior.Maximo;
  // An automatic axis takes its range from the data. With no data both limits are 0 and the range
  // is 0.
  if (g.Inferior.Automatico && !g.Rango_Datos(g.Inferior, minimo, maximo)) minimo = maximo = 0;
  double r = maximo - minimo;
  // The range is in days. A point without a time has X = 0 beside day numbers in the tens of
  // thousands, which would make the range look like many years; from 1000 days on, the active
  // track's own duration is used.
  if (r >= 1000 && Vol_Actiu && Vol_Actiu->Num_Puntos() > 0)
    r = Vol_Actiu->Hora_Fin_UTC().Diferencia(Vol_Actiu->Hora_Inicio_UTC()).Segundos() / 86400.0;
  const TFormatoTiempo f = Formato_Eje_Tiempo(r);
  if (f.Exacta) g.Inferior.Fecha_Exacta = true;
  // A null format keeps the one already set, while the label angle and the title are replaced at
  // every call.
  if (f.Formato) g.Inferior.Formato_Fecha = f.Formato;
  g.Inferior.Angulo_Etiquetas = f.Angulo;
  g.Inferior.Titulo = std::string(Idioma_Vuelos.Texto(79)) + f.Sufijo;
}

void TFrame_Graficas_2005::Pon_Escala_Eje_X() {
  TGrafico& g = Grafico();
  double minimo = g.Inferior.Minimo, maximo = g.Inferior.Maximo;
  if (g.Inferior.Automatico && !g.Rango_Datos(g.Inferior, minimo, maximo)) minimo = maximo = 0;
  const TEscalaEjeX e = Escala_Eje_X(maximo - minimo);
  // When Cambia is false, the axis keeps its present step and number format.
  if (!e.Cambia) return;
  g.Inferior.Incremento = e.Incremento;
  g.Inferior.Formato_Valores = e.Formato;
}

void TFrame_Graficas_2005::Pon_Escala_Tiempo(double d) {
  TGrafico& g = Grafico();
  g.Inferior.Redondea_Primera = true;
  const int largo = std::max(Chart2->width() - 60, g.Inferior.Longitud());
  // One label for every 32 pixels, and at least one, so the division below is defined. With 640
  // pixels there are 20 labels, and a track of 7200 seconds asks for a step of 360.
  const int n = std::max(1, int(largo * 0.03125));
  g.Inferior.Incremento = Paso_Tabla_Fecha(Incremento_Tiempo(Paso_Tiempo_Etiquetas(d / n)));
}

void TFrame_Graficas_2005::Crea_Ejes_Apilados() {
  TGrafico& g = Grafico();
  const int n = int(Vols_Series.size());
  if (n == 0) return;
  const int bg = config->Background.Valor();
  // The axis that the first series has used so far is shrunk to nothing so it does not lie behind
  // the bands. This must happen before the series changes axis below.
  if (!Vols_Series[0]->Series.empty()) g.Eje_De(*Vols_Series[0]->Series[0]).Fin = 0;
  const std::vector<TBandaEje> bandas = Bandas_Apiladas(n);
  for (int j = 0; j < n; ++j) {
    TEjeGrafico* e = g.Anyade_Eje();
    Eje_Y_Actual = e;
    e->Inicio = bandas[j].Inicio;
    e->Fin = bandas[j].Fin;
    // Zero is a black background, on which black labels could not be read.
    if (bg == 0) e->Color_Etiquetas = TColorIG::Blanco();
    e->Tam_Etiquetas = 25;
    e->Color_Linea = bandas[j].Color;
    e->Ancho_Linea = 2;
    if (!Vols_Series[j]->Series.empty()) Vols_Series[j]->Series[0]->Eje_Vertical = g.Indice_Eje(e);
  }
  // The title takes the colour of the background and so disappears: it cannot serve several bands.
  // The mask keeps the 24 colour bits.
  g.Izquierdo.Color_Titulo = TColorIG(uint32_t(bg) & 0xFFFFFF);
}

void TFrame_Graficas_2005::Pinta_Separadores() {
  const int a = int(Tracks().size());
  const int c = Campos.Num_Elems();
  // One band per track when stacked, otherwise one per field. Despues_Pintar draws the lines
  // between them, so a value of 1 draws none.
  separadores_ = SpeedButtonGrafiquesSolapades->isChecked() && a > 0 ? a : c;
  Chart2->update();
}

// Draws what lies over the curves. It must run after the chart has been painted, because it uses
// the plot rectangle and the axis pixels of that painting. Later calls cover earlier ones.
void TFrame_Graficas_2005::Despues_Pintar(IDC& dc) {
  TGrafico& g = Grafico();
  if (separadores_ > 0) {
    const TRectIG& r = g.Rect_Grafica();
    const double e = double(r.bottom - r.top) / separadores_;
    dc.Set_Pluma(config->Background.Valor() == 0 ? TColorIG::Blanco() : TColorIG::Negro(), 2);
    for (int i = 1; i < separadores_; ++i) {
      // Each line is computed from the top, so rounding does not add up: 100 pixels in three bands
      // give lines at 33 and 66.
      const int y = r.top + int(i * e);
      dc.Pinta_Linea(g.Inferior.Pixel_Inicio, y, g.Inferior.Pixel_Fin, y);
    }
  }
  Pinta_Punto_Senyalado(dc);
  Pinta_Etiquetas_Puntos(dc);
  Pinta_Marcas(dc);
  Pinta_Lectura_Cursores(dc);
  Pinta_Puntos_Shift(dc);
  // Shown only once the mouse has moved sideways. The rectangle spans the height of the left axis,
  // as the drag only chooses a stretch of X.
  if (Arrastre_Zoom && X_Raton_Actual != X_Raton_Pulsar) {
    // The zoom rectangle being dragged.
    dc.Set_Pluma(TColorIG::Negro(), 1, PS_DOT);
    dc.Set_Brocha(TColorIG::Ninguno());
    dc.Pinta_Rectangulo(TRectIG(std::min(X_Raton_Pulsar, X_Raton_Actual), g.Izquierdo.Pixel_Inicio,
                                std::max(X_Raton_Pulsar, X_Raton_Actual), g.Izquierdo.Pixel_Fin));
  }
  if (Pintar_Cursor_Play && Play_Activo) {
    const TTempsUTC& t = Temps_Play;
    // Takes the same two forms as the curves' X values: a fraction of the day, or the day number
    // plus that fraction when days count. A play time without a complete date stays a fraction.
    double valor = (t.Hora * 3600.0 + t.Minuto * 60.0 + std::floor(t.Segundo)) / 86400.0;
    if (!Solo_Hora && t.Anyo && t.Mes && t.Dia) valor = Valor_X_Tiempo(t);
    Valor_X_Cursor = valor;
    Temps_Cursor = Temps_Play;
    Pinta_Cursor_Play(dc, valor, Temps_Play);
  }
  // The chart is not invalidated here: what the overlays show changes only
  // with the mouse, the play time or a rebuild, and each of those repaints.
  if (Moviendo && En_Grafica(X_Raton_Pulsar, Y_Raton_Pulsar))
    Pinta_Banda_Seleccion(dc, X_Raton_Pulsar, g.Izquierdo.Pixel_Inicio, X_Raton_Actual);
}

void TFrame_Graficas_2005::Pon_Colores_Grafica() {
  TGrafico& g = Grafico();
  g.Degradado = config->Gradient.Valor();
  const bool varios = Campos.Num_Elems() > 1;
  // Gives both axes and the title one colour. With several fields the left axis title gets the
  // opposite colour, so that it fades into a white or black background; each field's axis has its
  // own title.
  auto fuentes = [&](TColorIG c, TColorIG titulo_izquierdo) {
    for (TEjeGrafico* e : {&g.Inferior, &g.Izquierdo}) {
      e->Color_Etiquetas = c;
      e->Color_Titulo = c;
      e->Color_Linea = c;
    }
    g.Color_Titulo = c;
    if (varios) g.Izquierdo.Color_Titulo = titulo_izquierdo;
  };
  fuentes(TColorIG::Negro(), TColorIG::Blanco());
  const TColorIG bg(uint32_t(config->Background.Valor()) & 0xFFFFFF);
  const TColorIG bg2(uint32_t(config->Background2.Valor()) & 0xFFFFFF);
  g.Color_Fondo = bg;
  // The gradient keeps the main background through its first half and runs to the second colour at
  // the end.
  if (g.Degradado) {
    g.Degradado_Inicio = bg;
    g.Degradado_Medio = bg;
    g.Degradado_Fin = bg2;
  }
  // Over a black background the texts are set again, this time in white.
  if (bg.valor == 0) fuentes(TColorIG::Blanco(), TColorIG::Negro());
}

void TFrame_Graficas_2005::Pon_Titulo_Campos(TVolGPS* track) {
  TGrafico& g = Grafico();
  g.Titulo.clear();
  TCampos leyenda;
  leyenda.Lee_Texto(config->GraficaLeyenda.Copia().Texto());
  std::string linea;
  for (int i = leyenda.Primer_Indice(); i < leyenda.Primer_Indice() + leyenda.Num_Elems(); ++i) {
    const int id = leyenda.Elem(i).Id;
    DString nombre;
    Nombre_Campo(id, nombre);
    TValCampo v;
    // Reads the value for the track as a whole, not for one point; its text goes into the title
    // line after the field's name.
    track->Retorna_Val_Campo_Global(id, v, false, true);
    linea += std::string(nombre.Texto()) + " " + v.Texto.Texto() + "   ";
  }
  g.Titulo.push_back(linea);
}

void TFrame_Graficas_2005::Ajusta_Margenes_Eje_X() {
  // Checked once after each Prepara_Graficas, which sets the flag; later calls return without
  // looking at the data.
  if (Ajustar_Margenes_X && !Vols_Series.empty()) {
    const TSerieGrafico* primera = Vols_Series.front()->Series.empty() ? nullptr : Vols_Series.front()->Series[0];
    const TSerieGrafico* ultima = Vols_Series.back()->Series.empty() ? nullptr : Vols_Series.back()->Series[0];
    if (primera && ultima && !primera->X.empty() && !ultima->X.empty()) {
      const double c = *std::max_element(primera->X.begin(), primera->X.end());
      const double e = *std::min_element(ultima->X.begin(), ultima->X.end());
      // Compares the largest X of the first track with the smallest of the last. Tracks more than
      // 1000 days apart, or a last track that starts beyond four times the first one's distance (9
      // against 2, since 9 > 8), get margins on both sides.
      if ((Campo_X == 2 && std::fabs(c - e) > 1000) || (Campo_X == 14 && e > 4 * c)) {
        Grafico().Inferior.Margen_Minimo = 10;
        Grafico().Inferior.Margen_Maximo = 10;
      }
    }
  }
  Ajustar_Margenes_X = 0;
}

// ---------------------------------------------------------------------------
// Handlers

void TFrame_Graficas_2005::Activa_Vol(TElementoGPS* elemento) {
  TVolGPS* track = dynamic_cast<TVolGPS*>(elemento);
  // An object of the moving map stands for the track it carries.
  if (!track)
    if (auto* movil = dynamic_cast<TDatosMovilMovingMap*>(elemento)) track = movil->Track;
  if (track) {
    Vol_Actiu = track;
    for (size_t i = 0; i < Vols_Series.size(); ++i) {
      TVol_Serie& h = *Vols_Series[i];
      if (h.Series.empty()) continue;
      TSerieGrafico* s = h.Series[0];
      s->Color_Borde = TColorIG::Negro();
      // Tracks are matched by file name, ignoring case, and by point count rather than by address,
      // so another copy of the same track is found too. If several match, the last one becomes
      // active.
      const bool mismo = h.Vol && strcasecmp(h.Vol->Fichero.Texto(), track->Fichero.Texto()) == 0 &&
                         h.Vol->Num_Puntos() == track->Num_Puntos();
      s->Borde_Visible = mismo;
      if (mismo) Index_Vol_Actiu = int(i);
    }
  }
  // The rebuild runs even when no track was given. It takes the active track from Index_Vol_Actiu,
  // so the index must be set before.
  Repintate();
  Ajusta_Eje_Tiempo();
}

void TFrame_Graficas_2005::SpeedButtonXTempsClick() { Cambia_Modo_X(false); }

void TFrame_Graficas_2005::SpeedButtonXDistanciaClick() { Cambia_Modo_X(true); }

void TFrame_Graficas_2005::Cambia_Modo_X(bool distancia) {
  SpeedButtonXTemps->setChecked(!distancia);
  SpeedButtonXDistancia->setChecked(distancia);
  // Slots 5 and 6 hold the states of the time and distance buttons, which exclude each other.
  Estado_Botones[5] = distancia ? 0 : 1;
  Estado_Botones[6] = distancia ? 1 : 0;
  // Must be written before Repintate, because the build takes the X mode from config and would
  // otherwise return to the old one.
  config->ParamX_Graficas.Set_Valor(distancia ? 1 : 0);
  Cambio_Eje_X = 1;
  Campo_X = distancia ? 14 : 2;
  if (distancia) {
    if (Index_Vol_Actiu >= 0 && Index_Vol_Actiu < int(Vols_Series.size()) &&
        !Vols_Series[Index_Vol_Actiu]->Series.empty())
      Vols_Series[Index_Vol_Actiu]->Series[0]->X_Fecha = false;
    Grafico().Inferior.Fecha_Hora = false;
    Grafico().Inferior.Formato_Valores = "#,##0.###";
  } else {
    Grafico().Inferior.Formato_Fecha = "hh:mm";
  }
  // Shows the busy cursor until the method ends.
  plat::Busy_Cursor_Guard reloj;
  Chart2->update();
  Repintate();
  // A zoomed range chosen on the old axis has no meaning on the new one: days would be read as
  // distances.
  Grafico().Deshaz_Zoom();
  Ajusta_Eje_Tiempo();
}

void TFrame_Graficas_2005::EliminarejesClick() {
  // The line under the mouse (drawn with width 2) goes; with stacked bands every one.
  const bool todas = SpeedButtonGrafiquesSolapades->isChecked();
  Cursors.erase(std::remove_if(Cursors.begin(), Cursors.end(),
                               [todas](const TCreueta& c) { return todas || c.Ancho == 2; }),
                Cursors.end());
  Repintate();
}

void TFrame_Graficas_2005::Quita_Cursores() {
  Cursors.clear();
  Chart2->update();
}

void TFrame_Graficas_2005::SpeedButtonGrafiquesSolapadesClick() {
  TGrafico& g = Grafico();
  // The lines belong to the axes as they were, and the layout is about to change.
  Quita_Cursores();
  const bool abajo = SpeedButtonGrafiquesSolapades->isChecked();
  Estado_Botones[4] = abajo;
  // Stacking keeps the points and only gives each track a new axis. Undoing it removes those axes
  // and builds the series again.
  if (abajo) {
    // Back to the left axis first, because Crea_Ejes_Apilados hides whichever axis the first
    // series is using.
    for (auto& h : Vols_Series)
      if (!h->Series.empty()) h->Series[0]->Eje_Vertical = -1;
    g.Izquierdo.Fin = 100;
    g.Izquierdo.Tam_Etiquetas = 25;
    Crea_Ejes_Apilados();
    SpeedButton_3D->setEnabled(false);
    ComboBox_Grafiques->setEnabled(false);
    Solapadas = 1;
  } else {
    // Cleared before Init_Series, which would otherwise stack the axes again at its end.
    Solapadas = 0;
    for (auto& h : Vols_Series)
      if (!h->Series.empty()) h->Series[0]->Eje_Vertical = -1;
    g.Izquierdo.Color_Linea = TColorIG::Negro();
    g.Izquierdo.Inicio = 0;
    g.Izquierdo.Fin = 100;
    g.Izquierdo.Tam_Etiquetas = 25;
    g.Quita_Ejes();
    Eje_Y_Actual = nullptr;
    Chart2->update();
    SpeedButton_3D->setEnabled(true);
    // The failure has already been reported there.
    if (!Init_Series()) return;
  }
  Ajusta_Eje_Tiempo();
  Pinta_Separadores();
}

void TFrame_Graficas_2005::ComboBox_GrafiquesChange() {
  if (ComboBox_Grafiques->currentIndex() == 1) {
    Vol_Unico = 1;
    SpeedButtonGrafiquesSolapades->setVisible(false);
  } else {
    Vol_Unico = 0;
    SpeedButtonGrafiquesSolapades->setVisible(Tracks().size() < 8);
  }
  Repintate();
}

void TFrame_Graficas_2005::MenuGraficasEjeY1Click() {
  // Read again from config because a build with several tracks may have cut Campos down to its
  // first field, and the user should choose from the whole saved list.
  Campos.Vacia();
  Campos.Lee_Texto(config->Graficas.Copia().Texto());
  TCampos disponibles;
  Lista_Campos_Graficas(disponibles);
  TForm_Seleccion_Campos* f = Crea_Form_Seleccion_Campos();
  if (!f->Selecciona(Campos, disponibles, false)) return;
  DString texto;
  Campos.Escribe_Texto(texto);
  config->Graficas.Set_Valor(texto.Texto());
  // With several tracks the Repintate below keeps only the first of the chosen fields.
  if (Tracks().size() > 1 && Campos.Num_Elems() > 1)
    plat::Message_Box(Idioma_Vuelos.Texto(274), Idioma_Windows.Texto(57), plat::MB_OK);
  if (Campos.Num_Elems() > 1) Quita_Cursores();
  Repintate();
}

void TFrame_Graficas_2005::Pon_Hora_Play(const TTempsUTC& t) {
  Temps_Play = t;
  Play_Activo = 1;
  // A new play time only needs a repaint: the cursor is drawn in Despues_Pintar and the series
  // stay as they are.
  Chart2->update();
}

void TFrame_Graficas_2005::Quita_Play() {
  Play_Activo = 0;
  Chart2->update();
}

// ---------------------------------------------------------------------------
// Messages and pictures

int TFrame_Graficas_2005::Mensaje(uint32_t numero) {
  switch (numero) {
    case MSG_REPINTA_GRAFICAS:
      Repintate();
      return 0;
    case MSG_ANCHO_PREFERIDO:
      // The preferred sizes are answered through the result and match the size set in the
      // constructor.
      return 500;
    case MSG_ALTO_PREFERIDO:
      return 250;
    default:
      return 0;
  }
}

// A posted message has no caller waiting, so the result is dropped.
void TFrame_Graficas_2005::Receive(plat::Message& m) { Mensaje(m.number); }

bool TFrame_Graficas_2005::Pinta_En_Imagen(int ancho, int alto, TImagenIG& imagen) {
  // Serves both the widget and saved pictures, so a file shows the same overlays as the screen.
  // Returns false for an empty size or when the image cannot be made.
  if (ancho <= 0 || alto <= 0 || !imagen.Crea(ancho, alto)) return false;
  // The label steps follow the range that the last build or zoom left.
  Pon_Escala_Eje_X();
  // In time mode the date format and title replace the numeric scale just set, so this call must
  // come second.
  if (Campo_X == 2) Ajusta_Eje_Tiempo();
  IDCdir dc(ancho, alto);
  TCanvasIG lienzo(imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);
  // Has to come before Pinta, so that the layout already counts with the room the labels need.
  Reserva_Espacio_Etiquetas();
  Grafico().Pinta(dc, TRectIG(0, 0, ancho - 1, alto - 1));
  Despues_Pintar(dc);
  // lienzo is declared after dc and is destroyed first; without this, dc would be left with a
  // pointer to a canvas that no longer exists.
  dc.Set_Canvas(nullptr);
  return true;
}

bool TFrame_Graficas_2005::Guarda_Imagen(int ancho, int alto, const char* fichero) {
  // The limit of 20000 per side keeps the pixels, at 4 bytes each, to 1,600,000,000 bytes, which
  // still fits a signed 32-bit size.
  if (!fichero || ancho <= 0 || alto <= 0 || ancho > 20000 || alto > 20000) return false;
  TImagenIG imagen;
  if (!Pinta_En_Imagen(ancho, alto, imagen)) return false;
  const TDatosDib d = imagen.Datos_Dib();
  if (!d.bits) return false;
  const QImage q(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32);
  const QString nombre = QString::fromUtf8(fichero);
  // The file's ending chooses the format: a name ending in .PNG gives png, and a name without an
  // ending is also written as png.
  const QByteArray formato = QFileInfo(nombre).suffix().toLower().toLatin1();
  // Written beside the target and renamed over it, so a failure leaves no half picture.
  QSaveFile salida(nombre);
  if (!salida.open(QIODevice::WriteOnly)) return false;
  if (!q.save(&salida, formato.isEmpty() ? "png" : formato.constData())) {
    // An unsupported ending or a failed write ends here, and an existing target keeps its
    // contents.
    salida.cancelWriting();
    return false;
  }
  // The rename happens in commit, so its result is the one that tells whether the picture is in
  // place.
  return salida.commit();
}

bool TFrame_Graficas_2005::Muestra_Track(const TVolGPS* track) const {
  // A null track is not shown.
  if (!track) return false;
  // A frame of one track draws that one alone, though it holds them all.
  for (size_t i = 0; i < Vols_Series.size(); ++i)
    if (Vols_Series[i] && Vols_Series[i]->Vol == track && (!Vol_Unico || int(i) == Index_Vol_Actiu)) return true;
  return false;
}

bool Crea_Imagen_Grafica(TVisor_Senderix* visor, TVolGPS* track, int ancho, int alto, const char* fichero) {
  if (!visor || !track || !fichero || ancho <= 0 || alto <= 0 || ancho > 20000 || alto > 20000) return false;
  // Checked beforehand, because Activate would meet an unknown track with a notice to the user
  // instead of a result.
  if (visor->Vuelos.Vuelos.Busca(track) < 0) return false;
  TFrame_Graficas_2005 frame;
  // Sized before Activate, since the time labels are spaced by the width of the chart.
  frame.resize(ancho, alto);
  frame.Activate(track, visor, nullptr, 1, nullptr, nullptr);
  // The frame is not shown. Guarda_Imagen paints it directly at the requested size, and the frame
  // goes when the function returns.
  return frame.Guarda_Imagen(ancho, alto, fichero);
}
