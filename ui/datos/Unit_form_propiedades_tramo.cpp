/*
 * Edits the drawing style, comment and attached files of a track stretch, kept in the Datos_Tramo
 * record of the stretch's first point. Edita finds that point, and FormActivate fills the widgets
 * from its record, making one if there is none. BotOkClick copies the widgets back, marks the
 * track modified and accepts. The flag creado_ links the three: it tells Edita whether a cancelled
 * dialog has to remove the record again. The line type list draws samples through its own
 * delegate, which the closed combo box reuses.
 */
#include "Unit_form_propiedades_tramo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Idioma_gps.h"
#include "Idc_canvas.h"
#include "Objetos_idc.h"
#include "Punt_vol.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_contenedor.h"
#include "Vol_gps.h"

namespace {

// Each line type drawn as a 1-pixel line with its pen style.
class TDelegadoTipoLinea : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints through the program's own canvas classes instead of the Qt style. A selected or hovered
  // item takes the palette's highlight colours; the others are black on white whatever the theme.
  void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override {
    const bool sel = (op.state & (QStyle::State_Selected | QStyle::State_MouseOver)) != 0;
    auto color = [](const QColor& c) { return TColorIG::TColorIG_RGB(c.red(), c.green(), c.blue()); };
    const TColorIG fondo = sel ? color(op.palette.color(QPalette::Highlight)) : TColorIG::Blanco();
    const TColorIG tinta = sel ? color(op.palette.color(QPalette::HighlightedText)) : TColorIG::Negro();
    const QRect& r = op.rect;
    TCanvasPintor canvas(p);
    IDCdir_Canvas dc(&canvas);
    dc.Set_Brocha(fondo);
    dc.Set_Pluma(fondo, 1);
    // QRect::right() is left + width - 1, so the edges are built from the width: left 10 and width
    // 80 give 90, not 89.
    dc.Pinta_Rectangulo(TRectIG(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
    // The item's number is the pen style: solid, dash, dot, dash-dot, dash-dot-dot.
    const int n = i.data(Qt::DisplayRole).toString().toInt();
    // A number outside 0 to 4 falls back to solid, and so does a text that is no number, since
    // toInt then gives 0.
    dc.Set_Pluma(tinta, 1, n >= 0 && n < 5 ? n : PS_SOLID);
    const int y = r.top() + r.height() / 2;
    dc.Pinta_Linea(r.left() + 2, y, r.left() + r.width() - 2, y);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(80, 16); }
};

// The closed list shows its sample too.
class TComboTipoLinea : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // The base class draws the frame, the arrow and the item's number first; the white fill then
  // covers the number and the delegate draws the line over it. The other order would leave the
  // digit on top of the sample.
  void paintEvent(QPaintEvent* e) override {
    QComboBox::paintEvent(e);
    // Without a current item there is no row to draw.
    if (currentIndex() < 0) return;
    QPainter p(this);
    QStyleOptionViewItem op;
    // The 22 pixels on the right keep the arrow uncovered: a 100 x 24 box leaves a sample area of
    // 75 x 18 at (3, 3).
    op.rect = rect().adjusted(3, 3, -22, -3);
    op.palette = palette();
    p.fillRect(op.rect, Qt::white);
    itemDelegate()->paint(&p, op, model()->index(currentIndex(), 0));
  }
};

}  // namespace

// Moves a and b inwards past carriage returns and line feeds. For "\nab\n" a stops at 1 and b at
// 3, which gives "ab". Breaks inside the text and spaces at its ends stay. In a text of breaks
// only, a reaches b and the result is empty.
QString Sin_Saltos_Extremos(const QString& texto) {
  int a = 0, b = int(texto.size());
  while (a < b && (texto[a] == '\r' || texto[a] == '\n')) ++a;
  while (b > a && (texto[b - 1] == '\r' || texto[b - 1] == '\n')) --b;
  return texto.mid(a, b - a);
}



TForm_Propiedades_Tramo::TForm_Propiedades_Tramo(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Propiedades_Tramo");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* v = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  v->addWidget(PageControl1, 1);

  TabSheetTramo = new QWidget;
  TabSheetTramo->setObjectName("TabSheetTramo");
  auto* t = new QVBoxLayout(TabSheetTramo);
  Frame_Boton_Color1 = new TFrame_Boton_Color(TabSheetTramo);
  Frame_Boton_Color1->setMinimumSize(260, 30);
  t->addWidget(Frame_Boton_Color1);
  auto* fila = new QHBoxLayout;
  LabelTipoLinea = new QLabel(TabSheetTramo);
  LabelTipoLinea->setObjectName("LabelTipoLinea");
  ComboBoxTipoLinea = new TComboTipoLinea(TabSheetTramo);
  ComboBoxTipoLinea->setObjectName("ComboBoxTipoLinea");
  ComboBoxTipoLinea->setItemDelegate(new TDelegadoTipoLinea(ComboBoxTipoLinea));
  ComboBoxTipoLinea->setMinimumWidth(100);
  LabelGrosor = new QLabel(TabSheetTramo);
  LabelGrosor->setObjectName("LabelGrosor");
  EditGrosor = new QLineEdit(TabSheetTramo);
  EditGrosor->setObjectName("EditGrosor");
  EditGrosor->setMaximumWidth(50);
  UpDown1 = new QSpinBox(TabSheetTramo);
  UpDown1->setObjectName("UpDown1");
  UpDown1->setRange(0, 100);
  // Leaves room for the arrows only; the number itself is shown in EditGrosor.
  UpDown1->setFixedWidth(18);
  UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  fila->addWidget(LabelTipoLinea);
  fila->addWidget(ComboBoxTipoLinea);
  fila->addSpacing(12);
  fila->addWidget(LabelGrosor);
  fila->addWidget(EditGrosor);
  fila->addWidget(UpDown1);
  fila->addStretch(1);
  t->addLayout(fila);
  LabelComentario = new QLabel(TabSheetTramo);
  LabelComentario->setObjectName("LabelComentario");
  t->addWidget(LabelComentario);
  MemoComentarioTramo = new QPlainTextEdit(TabSheetTramo);
  MemoComentarioTramo->setObjectName("MemoComentarioTramo");
  t->addWidget(MemoComentarioTramo, 1);
  PageControl1->addTab(TabSheetTramo, QString());

  TabSheetContenedor = new QWidget;
  TabSheetContenedor->setObjectName("TabSheetContenedor");
  auto* c = new QVBoxLayout(TabSheetContenedor);
  c->setContentsMargins(0, 0, 0, 0);
  Frame_Contenedor = new TFrame_Contenedor(TabSheetContenedor);
  c->addWidget(Frame_Contenedor);
  PageControl1->addTab(TabSheetContenedor, QString());

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* b = new QHBoxLayout(Panel1);
  b->addStretch(1);
  BotOk = new QPushButton(Panel1);
  BotOk->setObjectName("BotOk");
  BotOk->setDefault(true);
  BotCancel = new QPushButton(Panel1);
  BotCancel->setObjectName("BotCancel");
  b->addWidget(BotOk);
  b->addWidget(BotCancel);
  v->addWidget(Panel1);

  // Index, item text and pen style are the same number. The delegate draws from the text,
  // FormActivate selects by index and BotOkClick reads the text back, so the three have to stay
  // equal.
  for (int i = 0; i <= 4; ++i) ComboBoxTipoLinea->addItem(QString::number(i));
  // The activated signal comes only from a choice by the user. With currentIndexChanged, loading a
  // dashed stretch in FormActivate could overwrite its stored width with 1.
  connect(ComboBoxTipoLinea, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBoxTipoLineaChange(); });
  // BotOkClick reads the width from EditGrosor, so the spin box just writes its value there.
  connect(UpDown1, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int n) { EditGrosor->setText(QString::number(n)); });
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 330);
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Returns false at once for a null or empty track; past that test point 0 exists and can serve as
// the fallback.
bool TForm_Propiedades_Tramo::Edita(TVolGPS* track, int punto) {
  if (!track || track->Num_Puntos() == 0) return false;
  track_ = track;
  punto_ = punto;
  primero_ = track->Punto_Con_Datos_Anterior(punto);
  if (!track->Existe_Punto(primero_)) primero_ = 0;
  // Must be reset before FormActivate, which sets it when it makes the record.
  creado_ = false;
  FormActivate();
  const bool ok = exec() == QDialog::Accepted;
  if (!ok && creado_ && track_->Existe_Punto(primero_)) {
    // The record made only to show the dialog goes again: a cancelled dialog
    // leaves no empty stretch behind.
    TPuntVol& p = track_->Punto(primero_);
    delete p.Datos_Tramo;
    // A null pointer is what marks a point without stretch data, so it must not keep the deleted
    // address.
    p.Datos_Tramo = nullptr;
  }
  return ok;
}

// Needs track_ and primero_ as Edita sets them. All texts are set here rather than in the
// constructor, so each Edita takes them from the language tables again.
void TForm_Propiedades_Tramo::FormActivate() {
  TPuntVol& p = track_->Punto(primero_);
  if (!p.Datos_Tramo) {
    p.Datos_Tramo = new TDatosTramoTrack;
    creado_ = true;
  }
  TDatosTramoTrack& d = *p.Datos_Tramo;
  // Both 0 and 0xFFFFFFFF stand for a stretch without a colour of its own; the button then shows
  // the track's colour.
  const uint32_t color = d.Color == 0 || d.Color == 0xFFFFFFFFu ? track_->Color.valor : d.Color;
  Frame_Boton_Color1->Inicializa(color, false, Idioma_Vuelos.Texto(213), false);
  MemoComentarioTramo->setPlainText(Sin_Saltos_Extremos(ui_textos::Q(d.Nombre.Texto())));
  setWindowTitle(ui_textos::Q(Idioma_Vuelos.Texto(210)));
  LabelComentario->setText(ui_textos::Q(Idioma_Vuelos.Texto(214)));
  LabelTipoLinea->setText(ui_textos::Q(Idioma_Windows.Texto(20)));
  // A stored style outside 0 to 4 has no item and is shown as solid.
  ComboBoxTipoLinea->setCurrentIndex(d.Estilo < 0 || d.Estilo > 4 ? 0 : d.Estilo);
  LabelGrosor->setText(ui_textos::Q(Idioma_DorodEDE.Texto(108)));
  // A negative width is shown as an empty entry.
  EditGrosor->setText(d.Ancho < 0 ? QString() : QString::number(d.Ancho));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&Aceptar"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
  Frame_Contenedor->Muestra(track_, &d.Adjuntos);
  PageControl1->setTabText(0, ui_textos::Q(Idioma_Menu.Texto(54)));
  PageControl1->setTabText(1, ui_textos::Q(Idioma_DorodEDE.Texto(124)));
}

void TForm_Propiedades_Tramo::BotOkClick() {
  TPuntVol& p = track_->Punto(primero_);
  if (!p.Datos_Tramo) p.Datos_Tramo = new TDatosTramoTrack;
  TDatosTramoTrack& d = *p.Datos_Tramo;
  d.Color = Frame_Boton_Color1->Color();
  d.Nombre = Sin_Saltos_Extremos(MemoComentarioTramo->toPlainText()).toUtf8().constData();
  // Reads the number in the item's text, which is the pen style itself.
  d.Estilo = int16_t(ComboBoxTipoLinea->currentText().toInt());
  bool numero = false;
  const int ancho = EditGrosor->text().trimmed().toInt(&numero);
  // Clamped before the cast because the field has 16 bits: "40000" is stored as 32767 instead of
  // wrapping to a negative width. A text that is no whole number, such as "2.5" or an empty one,
  // gives 0.
  d.Ancho = int16_t(numero ? std::clamp(ancho, -32768, 32767) : 0);
  // From here on the record belongs to the track, and Edita must not delete it.
  creado_ = false;
  track_->Marca_Modificado();
  accept();
}

void TForm_Propiedades_Tramo::ComboBoxTipoLineaChange() {
  // A broken line type puts the width back to 1, while solid leaves it alone: width 5 becomes 1 on
  // choosing dash and stays 1 on returning to solid. Another width can still be typed afterwards.
  if (ComboBoxTipoLinea->currentIndex() != 0) EditGrosor->setText("1");
}
