/*
 * Shows speed and sink points with their fitted curve and lets the user edit them in a grid or on
 * the chart itself. The chart keeps its own copies of the data as three series, plus the value
 * ranges worked out from them, so it goes on showing the old state until Dibuja runs again. The
 * dialog changes the caller's polar directly: Toma_Rejilla moves grid edits into it,
 * Ajusta_Formula refits the curve and Redibuja passes the result to the chart. Mouse events come
 * back through callbacks, which store the pressed pixel and whether a point lies under the pointer
 * for the popup menu.
 */
#include "Unit_form_edit_polar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "Campos.h"
#include "Comm_pda.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Unit_form_numero.h"
#include "Plat_dialogs.h"
#include "Polar.h"
#include "Registra.h"
#include "Unit_form_fuente.h"
#include "Vol_gps.h"

namespace {

// The chart's data fields: horizontal speed and vertical speed.
constexpr int kCampoVelocidad = 4;
// Both numbers are only handed to Nombre_Campo, for the axis titles; the plotted values do not
// depend on them.
constexpr int kCampoVario = 10;
// Pixels a pointer may be from a drawn point and still be over it.
constexpr double kRadioPunto = 5.0;

QString Q_Polar(const char* t) { return QString::fromUtf8(t ? t : ""); }

// A cell that never got an item reads as empty text, so Toma_Rejilla skips its row instead of
// using a null pointer.
QString Texto_Celda(const QTableWidget* g, int fila, int col) {
  const QTableWidgetItem* c = g->item(fila, col);
  return c ? c->text() : QString();
}

}  // namespace

// ---------------------------------------------------------------- the chart

TGraficaPolar::TGraficaPolar(QWidget* padre) : QWidget(padre) {
  // Without tracking, Qt sends move events only while a button is held; the hand cursor and the
  // menu's point test need them all the time.
  setMouseTracking(true);
  setMinimumSize(300, 220);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

// At the minimum size of 300 x 220 this leaves a plot of 236 x 166. The floor of 10 keeps width
// and height positive, because A_Valor divides by them.
QRectF TGraficaPolar::Area() const {
  // Room for the vertical axis's labels and title at the left, the speed labels
  // at the top and the speed title at the bottom; 5 pixels off every edge.
  return QRectF(52, 24, std::max(10, width() - 52 - 12), std::max(10, height() - 24 - 30));
}

// Works over all three series, so it must run after they are filled and before anything is mapped
// to pixels.
void TGraficaPolar::Calcula_Rangos() {
  bool hay = false;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  auto mira = [&](const std::vector<QPointF>& s) {
    for (const QPointF& p : s) {
      // The first point sets all four bounds; otherwise the starting zeros would always be part of
      // the range.
      if (!hay) x0 = x1 = p.x(), y0 = y1 = p.y(), hay = true;
      x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
      y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
    }
  };
  mira(Serie_Track);
  mira(Serie_Polar);
  mira(Serie_Marcas);
  if (!hay) x0 = 0, x1 = 100, y0 = 0, y1 = 5;
  // Whole km/h and tenths of m/s around the data, never an empty span.
  x0 = std::floor(x0) - 1, x1 = std::ceil(x1) + 1;
  // Sinks from 0.62 to 1.87 give 0.5 to 2.0. A single point at 40 km/h and 1.0 m/s still gets 39
  // to 41 and 0.9 to 1.1, so A_Pixel never divides by zero and the grid step never takes the
  // logarithm of zero.
  y0 = std::floor(y0 * 10 - 1) / 10, y1 = std::ceil(y1 * 10 + 1) / 10;
  Min_X = x0, Max_X = x1, Min_Y = y0, Max_Y = y1;
}

// Linear mapping without clamping: with a range of 20 to 120 and a plot 236 wide, 70 km/h lands
// 118 pixels from the left edge. Values outside the range land outside the plot.
QPointF TGraficaPolar::A_Pixel(double v, double s) const {
  const QRectF a = Area();
  // The vertical axis is reversed: sink grows downwards.
  return {a.left() + (v - Min_X) / (Max_X - Min_X) * a.width(), a.top() + (s - Min_Y) / (Max_Y - Min_Y) * a.height()};
}

// The inverse of A_Pixel. It depends on the ranges of the last Dibuja, so a pixel has to be
// converted before a redraw changes them; pixels outside the plot give values beyond the range.
void TGraficaPolar::A_Valor(QPointF pixel, double& v, double& s) const {
  const QRectF a = Area();
  v = Min_X + (pixel.x() - a.left()) / a.width() * (Max_X - Min_X);
  s = Min_Y + (pixel.y() - a.top()) / a.height() * (Max_Y - Min_Y);
}

// Returns the first mark within reach when several overlap. Serie_Marcas is filled in the order of
// the polar's points, so the index is also that of the point as last drawn.
int TGraficaPolar::Punto_En(QPointF pixel) const {
  for (size_t i = 0; i < Serie_Marcas.size(); ++i) {
    const QPointF d = A_Pixel(Serie_Marcas[i].x(), Serie_Marcas[i].y()) - pixel;
    if (std::hypot(d.x(), d.y()) <= kRadioPunto) return int(i);
  }
  return -1;
}

// Copies what it needs and keeps no reference to the polar or the track, so painting later does
// not touch either. The series come first, then the ranges, then the repaint request.
void TGraficaPolar::Dibuja(const TPolar& polar, const TVolGPS* track) {
  Serie_Track.clear();
  Serie_Polar.clear();
  Serie_Marcas.clear();
  DString t;
  Nombre_Campo(kCampoVelocidad, t);
  Titulo_X = Q_Polar(t.Texto());
  Nombre_Campo(kCampoVario, t);
  Titulo_Y = Q_Polar(t.Texto());

  if (track) {
    for (int i = 0; i < track->Num_Puntos(); ++i) {
      // Vario is negative when descending, so the sign is turned: -1.2 m/s becomes a sink of 1.2.
      // The factor 3.6 takes m/s to km/h, 10 m/s being 36 km/h.
      const double hundimiento = -track->Vario_Punto(i);
      // Only descending points tell something about the polar.
      if (hundimiento > 0) Serie_Track.emplace_back(track->Velocidad_Punto(i) * 3.6, hundimiento);
    }
  }
  const int n = polar.Puntos.Num_Elems();
  if (n > 0 && polar.Formula) {
    // The curve runs from 80% of the first point's speed up to the highest speed of any point.
    // Points at 30 and 50 km/h give samples at 24.1, 24.2 and so on to 50.0.
    double maximo = polar.Puntos.Elem_Const(0).Velocidad;
    for (int i = 1; i < n; ++i) maximo = std::max(maximo, polar.Puntos.Elem_Const(i).Velocidad);
    const double desde = 0.8 * polar.Puntos.Elem_Const(0).Velocidad;
    // Steps counted, not summed, so that rounding adds no step at the end.
    for (int k = 1;; ++k) {
      const double v = desde + k * 0.1;
      // The small tolerance keeps the last sample when rounding puts it a hair above the maximum.
      if (v > maximo + 1e-9) break;
      const double s = polar.Formula->Valor(v);
      // An infinite value would stretch the range to infinity and spoil the mapping, so such
      // samples are left out and the line joins their neighbours.
      if (std::isfinite(s)) Serie_Polar.emplace_back(v, s);
    }
  }
  // The marks keep the polar's order, which Punto_En relies on.
  for (int i = 0; i < n; ++i) Serie_Marcas.emplace_back(polar.Puntos.Elem_Const(i).Velocidad, polar.Puntos.Elem_Const(i).Hundimiento);
  Calcula_Rangos();
  update();
}

// Paints from back to front: grid, frame and titles, track points, curve, and the polar's own
// points last so that they stay visible.
void TGraficaPolar::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setRenderHint(QPainter::Antialiasing, true);
  const QRectF a = Area();
  g.fillRect(rect(), Qt::white);

  // Grid and labels: speed on the top axis, sink on the left, growing downwards.
  const QFontMetrics fm = g.fontMetrics();
  // Picks a round grid step of 1, 2, 5 or 10 times a power of ten that is at least a sixth of the
  // span, which keeps the lines few. A span of 100 gives 16.7 raw and a step of 20; a span of 1.5
  // gives 0.25 raw and a step of 0.5.
  auto paso = [](double span) {
    const double bruto = span / 6;
    const double e = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
      if (m * e >= bruto) return m * e;
    // Reached only when rounding leaves ten times the power just under the raw step.
    return 10 * e;
  };
  g.setPen(QPen(QColor(220, 220, 220), 1));
  const double px = paso(Max_X - Min_X), py = paso(Max_Y - Min_Y);
  // Starts at the first multiple of the step inside the range, such as 20 for a minimum of 19 and
  // a step of 20. The tolerance keeps a last line that repeated adding has pushed slightly past
  // the end.
  for (double v = std::ceil(Min_X / px) * px; v <= Max_X + 1e-9; v += px) {
    const double x = A_Pixel(v, Min_Y).x();
    g.setPen(QPen(QColor(220, 220, 220), 1));
    g.drawLine(QPointF(x, a.top()), QPointF(x, a.bottom()));
    g.setPen(Qt::black);
    const QString t = QString::number(v, 'g', 6);
    g.drawText(QPointF(x - fm.horizontalAdvance(t) / 2.0, a.top() - 5), t);
  }
  for (double s = std::ceil(Min_Y / py) * py; s <= Max_Y + 1e-9; s += py) {
    const double y = A_Pixel(Min_X, s).y();
    g.setPen(QPen(QColor(220, 220, 220), 1));
    g.drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
    g.setPen(Qt::black);
    // Summed steps can miss zero by a tiny amount, which could print as "-0.0". Steps below 0.1
    // need two decimals, or neighbouring labels could read the same.
    const QString t = QString::number(std::abs(s) < 1e-9 ? 0.0 : s, 'f', py < 0.1 ? 2 : 1);
    g.drawText(QPointF(a.left() - 5 - fm.horizontalAdvance(t), y + fm.ascent() / 2.0 - 1), t);
  }
  g.setPen(QPen(Qt::black, 1));
  g.setBrush(Qt::NoBrush);
  g.drawRect(a);
  g.drawText(QRectF(a.left(), a.bottom() + 4, a.width(), 24), Qt::AlignHCenter | Qt::AlignTop, Titulo_X);
  g.save();
  // The origin moves to the middle of the axis before turning, so the title's rectangle is centred
  // on zero and its width is the plot's height. The save and restore around it keep the rotation
  // from what is painted next.
  g.translate(12, a.center().y());
  g.rotate(-90);
  g.drawText(QRectF(-a.height() / 2, -10, a.height(), 20), Qt::AlignCenter, Titulo_Y);
  g.restore();

  // The clip is 6 pixels wider than the plot, so a circle of radius 4 centred on the edge is drawn
  // whole.
  g.setClipRect(a.adjusted(-6, -6, 6, 6));
  auto circulos = [&](const std::vector<QPointF>& s, const QColor& relleno, double radio, double borde) {
    g.setPen(QPen(Qt::black, borde));
    g.setBrush(relleno);
    for (const QPointF& p : s) g.drawEllipse(A_Pixel(p.x(), p.y()), radio, radio);
  };
  circulos(Serie_Track, Qt::red, 2.5, 1);
  // A line needs two samples; with fewer, only the points appear.
  if (Serie_Polar.size() > 1) {
    QPainterPath camino(A_Pixel(Serie_Polar[0].x(), Serie_Polar[0].y()));
    for (size_t i = 1; i < Serie_Polar.size(); ++i) camino.lineTo(A_Pixel(Serie_Polar[i].x(), Serie_Polar[i].y()));
    g.setPen(QPen(QColor(0, 0, 128), 2));
    g.setBrush(Qt::NoBrush);
    g.drawPath(camino);
  }
  circulos(Serie_Marcas, Qt::yellow, 4, 1);
}

void TGraficaPolar::mousePressEvent(QMouseEvent* e) {
  // Any button counts: the right button's press reaches the dialog before the context menu does,
  // and the menu's actions work from that pixel.
  if (Al_Pulsar) Al_Pulsar(e->position().toPoint());
  QWidget::mousePressEvent(e);
}

void TGraficaPolar::mouseMoveEvent(QMouseEvent* e) {
  const bool sobre = Punto_En(e->position()) >= 0;
  setCursor(sobre ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (Al_Mover) Al_Mover(e->position().toPoint());
  QWidget::mouseMoveEvent(e);
}

void TGraficaPolar::contextMenuEvent(QContextMenuEvent* e) {
  // The position is in screen coordinates because QMenu::exec expects them.
  if (Al_Menu) Al_Menu(e->globalPos());
}

// ---------------------------------------------------------------- the dialog

TForm_Edit_Polar::TForm_Edit_Polar(TPolar& polar, QWidget* padre) : QDialog(padre), polar_(polar) {
  // Builds and connects the widgets only; the grid gets its contents when the dialog is shown.
  setObjectName("Form_Edit_Polar");
  auto* v = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout;
  auto* izquierda = new QVBoxLayout;
  StringGridPuntos = new QTableWidget(1, 3, this);
  StringGridPuntos->verticalHeader()->hide();
  StringGridPuntos->setColumnWidth(0, 32);
  StringGridPuntos->setColumnWidth(1, 80);
  StringGridPuntos->setColumnWidth(2, 80);
  StringGridPuntos->setFixedWidth(32 + 80 + 80 + 2 * StringGridPuntos->frameWidth() + 20);
  StringGridPuntos->verticalHeader()->setDefaultSectionSize(20);
  izquierda->addWidget(StringGridPuntos);
  BotAnyadirPunto = new QPushButton(Q_Polar(Idioma_Mapas.Texto(160)), this);
  BotEliminarPunto = new QPushButton(Q_Polar(Idioma_Vuelos.Texto(11)), this);
  BotOpenTrack = new QPushButton(Q_Polar(Idioma_Menu.Texto(6)), this);
  izquierda->addWidget(BotAnyadirPunto);
  izquierda->addWidget(BotEliminarPunto);
  izquierda->addWidget(BotOpenTrack);
  arriba->addLayout(izquierda);
  Chart1 = new TGraficaPolar(this);
  arriba->addWidget(Chart1, 1);
  v->addLayout(arriba, 1);

  PopupMenuPoints = new QMenu(this);
  AfegirPunt = PopupMenuPoints->addAction("Add point");
  Eliminarpunt = PopupMenuPoints->addAction("Delete point");

  auto* abajo = new QHBoxLayout;
  BotSaveAs = new QPushButton(Q_Polar(Idioma_DorodEDE.Texto(10)), this);
  BotSendVetraPocket = new QPushButton(Q_Polar(Idioma_VetraPocketComm.Texto(17)), this);
  // Keeps the button readable when the language texts give nothing for it.
  if (BotSendVetraPocket->text().isEmpty()) BotSendVetraPocket->setText("VetraPocket");
  PanelTipoFormula = new QWidget(this);
  auto* tipos = new QHBoxLayout(PanelTipoFormula);
  tipos->setContentsMargins(0, 0, 0, 0);
  RadioButtonFormulaABC = new QRadioButton("ABC", PanelTipoFormula);
  RadioButtonFormulaPI = new QRadioButton("PI", PanelTipoFormula);
  tipos->addWidget(RadioButtonFormulaABC);
  tipos->addWidget(RadioButtonFormulaPI);
  BotCalculaPolar = new QPushButton("Calc", this);
  BotCalculaPolar->setVisible(false);
  BotCerrar = new QPushButton(Q_Polar(Idioma_Windows.Cerrar->Texto.Texto()), this);
  abajo->addWidget(BotSaveAs);
  abajo->addWidget(BotSendVetraPocket);
  abajo->addWidget(PanelTipoFormula);
  abajo->addWidget(BotCalculaPolar);
  abajo->addStretch();
  abajo->addWidget(BotCerrar);
  v->addLayout(abajo);
  resize(504, 364);
  Aplica_Fuente_Form(this, nullptr, 0);

  // itemChanged also fires when the program sets cells. Without the rellenando_ test, filling the
  // grid would rebuild the polar from a half-filled table.
  connect(StringGridPuntos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
    if (!rellenando_) StringGridPuntosSetEditText();
  });
  connect(BotAnyadirPunto, &QPushButton::clicked, this, [this] { BotAnyadirPuntoClick(); });
  connect(BotEliminarPunto, &QPushButton::clicked, this, [this] { BotEliminarPuntoClick(); });
  connect(BotOpenTrack, &QPushButton::clicked, this, [this] { BotOpenTrackClick(); });
  connect(BotSaveAs, &QPushButton::clicked, this, [this] { BotSaveAsClick(); });
  connect(BotSendVetraPocket, &QPushButton::clicked, this, [this] { BotSendVetraPocketClick(); });
  connect(BotCalculaPolar, &QPushButton::clicked, this, [this] { BotCalculaPolarClick(); });
  connect(RadioButtonFormulaABC, &QRadioButton::clicked, this, [this] { RadioButtonFormulaABCClick(); });
  connect(RadioButtonFormulaPI, &QRadioButton::clicked, this, [this] { RadioButtonFormulaPIClick(); });
  connect(BotCerrar, &QPushButton::clicked, this, [this] { reject(); });
  connect(AfegirPunt, &QAction::triggered, this, [this] { AfegirPuntClick(); });
  connect(Eliminarpunt, &QAction::triggered, this, [this] { EliminarpuntClick(); });
  Chart1->Al_Pulsar = [this](QPoint p) { Chart1MouseDown(p); };
  Chart1->Al_Mover = [this](QPoint p) { Chart1MouseMove(p); };
  // The entries are enabled first, since exec blocks until the user picks one or dismisses the
  // menu.
  Chart1->Al_Menu = [this](QPoint global) {
    PaintBoxGraficasContextPopup();
    PopupMenuPoints->exec(global);
  };
}

void TForm_Edit_Polar::Edita() {
  Pon_Caption();
  Redibuja();
  exec();
}

void TForm_Edit_Polar::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TForm_Edit_Polar::Pon_Caption() {
  // Set again after each save, because saving can change the file name.
  setWindowTitle(Q_Polar(Idioma_Vuelos.Texto(278)) + " " + Q_Polar(polar_.Fichero.Nombre().Texto()));
}

void TForm_Edit_Polar::FormActivate() {
  // The formula choice stays hidden, so the polar keeps the formula type it came with unless a
  // radio handler is called.
  PanelTipoFormula->setVisible(false);
  Rellena_Rejilla();
  Redibuja();
}

// Polar to grid, the opposite of Toma_Rejilla. It runs with rellenando_ set and ends by clearing
// the edited mark, as both sides then agree.
void TForm_Edit_Polar::Rellena_Rejilla() {
  rellenando_ = true;
  StringGridPuntos->setHorizontalHeaderLabels(
      {"", Q_Polar(Idioma_DorodEDE.Texto(5)) + " [Km/h]", Q_Polar(Idioma_DorodEDE.Texto(23)) + " [m/s]"});
  const int n = polar_.Puntos.Num_Elems();
  // An empty polar still shows one blank row to type into.
  StringGridPuntos->setRowCount(std::max(1, n));
  StringGridPuntos->setItem(0, 1, new QTableWidgetItem());
  StringGridPuntos->setItem(0, 2, new QTableWidgetItem());
  for (int i = 0; i < n; ++i) {
    const TPuntPolar& p = polar_.Puntos.Elem(i);
    auto* num = new QTableWidgetItem(QString::number(i + 1));
    // Enabled without the editable flag: the row number cannot be typed over.
    num->setFlags(Qt::ItemIsEnabled);
    StringGridPuntos->setItem(i, 0, num);
    // The grid holds rounded text: a chart point at 43.27 km/h shows 43.3, and the next cell edit
    // reads every row back, so the polar then holds 43.3 too.
    StringGridPuntos->setItem(i, 1, new QTableWidgetItem(QString::number(p.Velocidad, 'f', 1)));
    StringGridPuntos->setItem(i, 2, new QTableWidgetItem(QString::number(p.Hundimiento, 'f', 2)));
  }
  rellenando_ = false;
  rejilla_editada_ = false;
}

void TForm_Edit_Polar::Toma_Rejilla() {
  // Leaving an unedited grid alone keeps the points' full precision. An edited one replaces all
  // points, in row order.
  if (!rejilla_editada_) return;
  polar_.Puntos.Vacia();
  for (int f = 0; f < StringGridPuntos->rowCount(); ++f) {
    const QString v = Texto_Celda(StringGridPuntos, f, 1), s = Texto_Celda(StringGridPuntos, f, 2);
    if (v.isEmpty() || s.isEmpty()) continue;  // not a point until both are typed
    TPuntPolar p;
    // Text that is no number gives 0 and still makes a point; "1,2" reads as 1, since a comma ends
    // the number.
    p.Velocidad = Numero_Formulario(v);
    p.Hundimiento = Numero_Formulario(s);
    p.Marca = true;
    polar_.Puntos.Inserta(p);
  }
  polar_.Marca_Modificado();
  rejilla_editada_ = false;
}

void TForm_Edit_Polar::Redibuja() { Chart1->Dibuja(polar_, track_); }

// Only the pointer is kept and each redraw reads through it, so the track must stay alive while it
// is set here. Null takes the track off the chart.
void TForm_Edit_Polar::Pon_Track(TVolGPS* track) {
  track_ = track;
  Redibuja();
}

void TForm_Edit_Polar::StringGridPuntosSetEditText() {
  // Set first, because Toma_Rejilla does nothing without it.
  rejilla_editada_ = true;
  Toma_Rejilla();
  polar_.Ajusta_Formula();
  Redibuja();
}

// Adds a blank row only; the polar gains its point once both cells are typed. The row follows the
// last point, so pressing again with the blank row untouched reuses it.
void TForm_Edit_Polar::BotAnyadirPuntoClick() {
  Toma_Rejilla();
  const int n = polar_.Puntos.Num_Elems();
  rellenando_ = true;
  StringGridPuntos->setRowCount(n + 1);
  auto* num = new QTableWidgetItem(QString::number(n + 1));
  num->setFlags(Qt::ItemIsEnabled);
  StringGridPuntos->setItem(n, 0, num);
  StringGridPuntos->setItem(n, 1, new QTableWidgetItem());
  StringGridPuntos->setItem(n, 2, new QTableWidgetItem());
  rellenando_ = false;
  StringGridPuntos->setCurrentCell(n, 1);
  if (isVisible()) StringGridPuntos->editItem(StringGridPuntos->item(n, 1));
  Redibuja();
}

void TForm_Edit_Polar::BotEliminarPuntoClick() {
  Toma_Rejilla();
  const int i = StringGridPuntos->currentRow();
  // Elem counts from 0 while Borra_Elem counts from Primer_Indice, hence the sum. A blank row
  // beyond the points has nothing to erase and goes when the grid is refilled.
  if (i >= 0 && i < polar_.Puntos.Num_Elems()) polar_.Puntos.Borra_Elem(polar_.Puntos.Primer_Indice() + i);
  polar_.Marca_Modificado();
  polar_.Ajusta_Formula();
  Rellena_Rejilla();
  Redibuja();
}

void TForm_Edit_Polar::BotOpenTrackClick() {
  if (!Elige_Track) return;
  // A null answer keeps the track already shown.
  if (TVolGPS* t = Elige_Track()) Pon_Track(t);
}

void TForm_Edit_Polar::BotSaveAsClick() {
  Toma_Rejilla();
  TElementoIO::Global().Guarda_Como(polar_);
  Pon_Caption();
}

void TForm_Edit_Polar::BotSendVetraPocketClick() {
  Toma_Rejilla();
  // The file on disk is what gets sent, so pending changes have to be saved before; a refused
  // question stops the sending.
  if (polar_.Esta_Modificado() && !TElementoIO::Global().Pregunta_Guardar_Si_Modificado(polar_, true)) return;
  Pon_Caption();
  DString error;
  if (!Comm_PDA().Envia_Fichero(polar_.Fichero.Texto(), nullptr, TCommPDA::CARPETA_POLARES, error, false))
    TElementoIO::Global().Mensaje(error.Texto(), "Senderix", plat::MB_OK | plat::MB_ICONERROR);
}

void TForm_Edit_Polar::BotCalculaPolarClick() {
  // The formula buttons also come through here, after setting the type that the fit is to use.
  Toma_Rejilla();
  polar_.Ajusta_Formula();
  Redibuja();
}

void TForm_Edit_Polar::RadioButtonFormulaABCClick() {
  polar_.Tipo_Formula = 1;
  BotCalculaPolarClick();
}

void TForm_Edit_Polar::RadioButtonFormulaPIClick() {
  polar_.Tipo_Formula = 2;
  BotCalculaPolarClick();
}

// The menu's actions use the pixel pressed, not where the pointer has moved by the time an entry
// is chosen.
void TForm_Edit_Polar::Chart1MouseDown(QPoint pixel) { pulsado_ = pixel; }

void TForm_Edit_Polar::Chart1MouseMove(QPoint pixel) { sobre_punto_ = Chart1->Punto_En(pixel) >= 0; }

void TForm_Edit_Polar::PaintBoxGraficasContextPopup() {
  // Exactly one of the two entries is enabled, by the pointer's last move over the chart.
  AfegirPunt->setEnabled(!sobre_punto_);
  Eliminarpunt->setEnabled(sobre_punto_);
}

// Inserts before the first faster point, so points in ascending order stay so: with 30, 40 and 55
// km/h, a press at 43 goes in at index 2. When none is faster the point goes last.
void TForm_Edit_Polar::AfegirPuntClick() {
  int paso = 0;
  try {
    double x = 0, y = 0;
    Chart1->A_Valor(pulsado_, x, y);
    Toma_Rejilla();
    int indice = polar_.Puntos.Num_Elems();
    for (int i = 0; i < polar_.Puntos.Num_Elems(); ++i)
      if (polar_.Puntos.Elem(i).Velocidad > x) {
        indice = i;
        break;
      }
    // paso tells the exception box how far it got: 0 reading and searching, 1 inserting, 2
    // refilling and fitting.
    paso = 1;
    // Points from the chart count as measured, like those typed in the grid.
    TPuntPolar p;
    p.Velocidad = x;
    p.Hundimiento = y;
    p.Marca = true;
    polar_.Puntos.Inserta(p, polar_.Puntos.Primer_Indice() + indice);
    paso = 2;
    polar_.Marca_Modificado();
    Rellena_Rejilla();
    polar_.Ajusta_Formula();
    Redibuja();
  } catch (const std::exception& e) {
    const std::string t = std::string("Senderix Undefined Exception (") + e.what() +
                          ") in TForm_Edit_Polar\n  trace: " + std::to_string(paso);
    TElementoIO::Global().Mensaje(t.c_str(), "", plat::MB_OK);
  }
}

void TForm_Edit_Polar::EliminarpuntClick() {
  // Needs three points beforehand so that two remain afterwards.
  if (polar_.Puntos.Num_Elems() < 3) {
    TElementoIO::Global().Mensaje("The polar graph has to have minimum two values!", "Senderix", plat::MB_OK);
    return;
  }
  Toma_Rejilla();
  double x = 0, y = 0;
  Chart1->A_Valor(pulsado_, x, y);
  x = std::round(x), y = std::round(y);
  for (int i = 0; i < polar_.Puntos.Num_Elems(); ++i) {
    const TPuntPolar& p = polar_.Puntos.Elem(i);
    // Compares whole km/h and whole m/s rather than pixels: a press at 43.3 and 1.2 finds a point
    // at 42.8 and 0.9, as both round to 43 and 1. The first match is erased.
    if (std::round(p.Velocidad) != x || std::round(p.Hundimiento) != y) continue;
    polar_.Puntos.Borra_Elem(polar_.Puntos.Primer_Indice() + i);
    polar_.Marca_Modificado();
    Rellena_Rejilla();
    polar_.Ajusta_Formula();
    Redibuja();
    // Leaves at once, since p refers to the erased element and the indices have moved.
    return;
  }
}

bool TForm_Edit_Polar::FormCloseQuery() {
  // Taken first so that grid edits count as modifications before the test.
  Toma_Rejilla();
  if (!polar_.Esta_Modificado()) return true;
  Traza((std::string("Polar editor: save question for ") + polar_.Fichero.Texto()).c_str());
  const bool cierra = TElementoIO::Global().Pregunta_Guardar_Si_Modificado(polar_, true);
  Traza(cierra ? "Polar editor: closed" : "Polar editor: save question cancelled");
  return cierra;
}

void TForm_Edit_Polar::reject() {
  // Escape, the close button and the window's close all ask first.
  if (FormCloseQuery()) QDialog::reject();
}
