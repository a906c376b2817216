/*
 * Shows a value-to-colour scale as a four-column grid and turns double clicks, typed values and
 * menu choices into changes of that scale. The cells are a text copy made by Llena, and columns 2
 * and 3 are painted by reading that text back, so a change shows only after a refill. Edits are
 * therefore made on the scale first and then passed to Actualiza, which refills, tells the
 * listener and stores. Asigna_Escala must come before any editing: until then the grid is empty
 * and the edit handlers change nothing.
 */
#include "Unit_frame_edit_color_variable.h"

#include <QAction>
#include <QColorDialog>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <string>

#include "Color_variable.h"
#include "Dialogo_fichero.h"
#include "Dstring.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

namespace {

// Red sits in the low byte: 0x000000FF is pure red and 0x00FF0000 pure blue. The top byte is
// ignored.
QColor A_QColor(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// The mix of two colours by component, b weighing t (0..1), rounded.
QColor Mezcla(const QColor& a, const QColor& b, double t) {
  // With x 0, y 255 and t 0.5 the sum is 127.5, which lround takes to 128 where a plain cast would
  // give 127. A t within 0..1 keeps the result between x and y, so within QColor's range.
  auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

// Leaves the row number and the value to Qt's text painting and hands columns 2 and 3 to the
// frame, because their text is a colour number that is not meant to be read. Only the rectangle is
// passed on, not the item's state, so the frame paints those cells the same whether selected or
// not. The frame is also the delegate's parent, so frame_ stays valid as long as the delegate
// lives.
class TDelegadoColores : public QStyledItemDelegate {
 public:
  TDelegadoColores(TFrame_Edit_Color_Variable* frame) : QStyledItemDelegate(frame), frame_(frame) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (i.column() < 2) {
      QStyledItemDelegate::paint(p, o, i);
      return;
    }
    frame_->Pinta_Celda(*p, o.rect, i.row(), i.column());
  }

 private:
  TFrame_Edit_Color_Variable* frame_;
};

}  // namespace

// Packs the chosen colour with red in the low byte, the inverse of A_QColor. A cancelled dialog
// gives an invalid colour: the result is then false and c keeps its value.
std::function<bool(QWidget*, uint32_t&)> TFrame_Edit_Color_Variable::Elige_Color = [](QWidget* padre, uint32_t& c) {
  const QColor q = QColorDialog::getColor(A_QColor(c), padre);
  if (!q.isValid()) return false;
  c = uint32_t(q.red()) | uint32_t(q.green()) << 8 | uint32_t(q.blue()) << 16;
  return true;
};

TFrame_Edit_Color_Variable::TFrame_Edit_Color_Variable(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Edit_Color_Variable");
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  StringGridColors = new QTableWidget(this);
  StringGridColors->setObjectName("StringGridColors");
  StringGridColors->setColumnCount(4);
  StringGridColors->horizontalHeader()->hide();
  StringGridColors->verticalHeader()->hide();
  StringGridColors->verticalHeader()->setDefaultSectionSize(16);
  StringGridColors->verticalHeader()->setMinimumSectionSize(16);
  StringGridColors->horizontalHeader()->setDefaultSectionSize(40);
  StringGridColors->setColumnWidth(0, 16);
  // Qt's own cell editor would change only the item's text and not the scale, so it is turned off
  // and EditAlt does the editing.
  StringGridColors->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridColors->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGridColors->setItemDelegate(new TDelegadoColores(this));
  StringGridColors->setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette pal = StringGridColors->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  StringGridColors->setPalette(pal);
  capa->addWidget(StringGridColors);
  // A child of the viewport, not of the table, because visualRect gives viewport coordinates and
  // the editor is placed with them directly.
  EditAlt = new QLineEdit(StringGridColors->viewport());
  EditAlt->setObjectName("EditAlt");
  EditAlt->hide();
  EditAlt->installEventFilter(this);
  PopupMenuColores = new QMenu(this);
  PopupMenuColores->setObjectName("PopupMenuColores");
  PopupNuevoItem = PopupMenuColores->addAction(QString());
  PopupDeleteItem = PopupMenuColores->addAction(QString());
  PopupSetAsDefault = PopupMenuColores->addAction(QString());
  PopupSaveColorsAs = PopupMenuColores->addAction(QString());
  PopupLoadColors = PopupMenuColores->addAction(QString());
  connect(StringGridColors, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuColores->popup(StringGridColors->viewport()->mapToGlobal(p)); });
  connect(StringGridColors, &QTableWidget::cellDoubleClicked, this,
          [this](int f, int c) { StringGridColorsDblClick(f, c); });
  connect(StringGridColors, &QTableWidget::cellClicked, this, [this] { StringGridColorsClick(); });
  connect(PopupNuevoItem, &QAction::triggered, this, [this] { PopupNuevoItemClick(); });
  connect(PopupDeleteItem, &QAction::triggered, this, [this] { PopupDeleteItemClick(); });
  connect(PopupSetAsDefault, &QAction::triggered, this, [this] { PopupSetAsDefaultClick(); });
  connect(PopupSaveColorsAs, &QAction::triggered, this, [this] { PopupSaveColorsAsClick(); });
  connect(PopupLoadColors, &QAction::triggered, this, [this] { PopupLoadColorsClick(); });
  Textos_Menu();
}

// Needs the five actions to exist, so the constructor calls it last. Llena calls it again, so
// every refill takes the texts from the language tables anew.
void TFrame_Edit_Color_Variable::Textos_Menu() {
  PopupNuevoItem->setText(ui_textos::Estandar(Idioma_Windows.Nuevo, "&Nuevo"));
  PopupDeleteItem->setText(ui_textos::Estandar(Idioma_Windows.Eliminar, "&Eliminar"));
  PopupSetAsDefault->setText(Q(Idioma_DorodEDE.Texto(53)));
  PopupSaveColorsAs->setText(Q(Idioma_DorodEDE.Texto(190)));
  PopupLoadColors->setText(Q(Idioma_DorodEDE.Texto(191)));
}

// Losing the focus commits the value but the event still goes on to the line edit, which needs it
// for its own state. Enter is swallowed after the commit, so it does not travel on to a parent
// widget.
bool TFrame_Edit_Color_Variable::eventFilter(QObject* o, QEvent* e) {
  if (o == EditAlt) {
    if (e->type() == QEvent::FocusOut) {
      EditAltExit();
    } else if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        EditAltExit();
        return true;
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

// 1234.7 gives "1234" and -10.5 gives "-10", while 0.25 stays "0.25". The twelve significant
// digits hide binary noise: 0.1 + 0.2 shows as 0.3.
QString TFrame_Edit_Color_Variable::Texto_Valor(double valor) {
  if (std::fabs(valor) > 10) return QString::number(static_cast<long long>(std::trunc(valor)));
  return QString::number(valor, 'g', 12);
}

// The scale counts from the bottom and the grid from the top: with 5 steps row 0 is step 4 and row
// 4 is step 0. Row -1 gives 5, one past the last step, so a caller that may have no current row
// must check the range.
int TFrame_Edit_Color_Variable::Grado_Fila(int fila) const {
  return escala_ ? escala_->Num_Grados() - fila - 1 : -1;
}

void TFrame_Edit_Color_Variable::Asigna_Escala(TColorVariableParams* escala) {
  escala_ = escala;
  Llena();
}

void TFrame_Edit_Color_Variable::Llena() {
  Textos_Menu();
  const int n = escala_ ? escala_->Num_Grados() : 0;
  StringGridColors->setRowCount(n);
  for (int r = 0; r < n; ++r) {
    const TColorDeg& g = escala_->Grado(Grado_Fila(r));
    const QString color = QString::number(g.Color.valor);
    const QString textos[4] = {QString::number(r + 1), Texto_Valor(g.Valor()), color, color};
    for (int c = 0; c < 4; ++c) {
      // Items left from an earlier fill are reused; new ones belong to the table once set, and
      // setRowCount deletes those of the rows it drops.
      QTableWidgetItem* item = StringGridColors->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        StringGridColors->setItem(r, c, item);
      }
      item->setText(textos[c]);
    }
  }
  StringGridColors->setColumnWidth(0, 16);
  // Room for a value such as "-1000" or "0.25".
  StringGridColors->setColumnWidth(1, 48);
  // A ramp depends on the rows above and below, so a changed cell alters its neighbours' painting
  // too and the whole viewport is redrawn.
  StringGridColors->viewport()->update();
}

// The listener runs after the refill and before the scale is stored, so it finds the new scale in
// memory and in the grid.
void TFrame_Edit_Color_Variable::Actualiza() {
  Llena();
  if (OnCambio) OnCambio();
  if (escala_) {
    DString error;
    escala_->Guarda(error);
  }
}

// Reads the text shown in the grid, not the scale, so it gives the value as Texto_Valor wrote it.
// A missing item or a text that is no number counts as 0.
double TFrame_Edit_Color_Variable::Valor_Fila(int fila) const {
  const QTableWidgetItem* item = StringGridColors->item(fila, 1);
  QString t = item ? item->text() : QString();
  t.replace(',', '.');
  return t.toDouble();
}

void TFrame_Edit_Color_Variable::Pinta_Celda(QPainter& p, const QRect& r, int fila, int columna) const {
  const QColor fondo = palette().color(QPalette::Button);
  p.save();
  p.setPen(fondo);
  p.setBrush(fondo);
  // With a pen, drawRect covers one pixel more to the right and below than its rectangle; taking
  // one off each keeps the fill inside the cell.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QTableWidgetItem* item = StringGridColors->item(fila, columna);
  const QColor propio = A_QColor(item ? item->text().toUInt() : 0);
  const int medio = r.top() + r.height() / 2;
  if (columna == 2) {
    p.fillRect(QRect(r.left(), medio - 1, r.width() - 1, 3), propio);
  } else if (columna == 3) {
    const double v = Valor_Fila(fila);
    auto color_fila = [this](int f) {
      const QTableWidgetItem* i = StringGridColors->item(f, 3);
      return A_QColor(i ? i->text().toUInt() : 0);
    };
    auto linea = [&](int y, const QColor& c) {
      p.setPen(c);
      p.drawLine(r.left(), y, r.right(), y);
    };
    // The ramp meets the neighbour's at the shared edge because both rows mix the two colours half
    // and half there: 0 beside 200 gives 100 from either side. Rows whose values differ by 0.01 or
    // less get no ramp between them, so that half keeps the background.
    if (fila > 0 && std::fabs(Valor_Fila(fila - 1) - v) > 0.01) {
      const QColor arriba = Mezcla(color_fila(fila - 1), propio, 0.5);
      const int alto = medio - r.top();
      for (int y = r.top(); y < medio; ++y) linea(y, Mezcla(arriba, propio, alto > 0 ? double(y - r.top()) / alto : 1));
    }
    if (fila + 1 < StringGridColors->rowCount() && std::fabs(Valor_Fila(fila + 1) - v) > 0.01) {
      const QColor abajo = Mezcla(color_fila(fila + 1), propio, 0.5);
      const int alto = r.bottom() - medio;
      // In a row one or two pixels high, medio equals the bottom: alto is 0 but the loop still
      // runs once, and the test avoids dividing 0 by 0.
      for (int y = medio; y <= r.bottom(); ++y) linea(y, Mezcla(propio, abajo, alto > 0 ? double(y - medio) / alto : 1));
    }
  }
  p.restore();
}

// The range check matters because PopupNuevoItemClick passes the current row, which is -1 when no
// cell is current.
void TFrame_Edit_Color_Variable::StringGridColorsDblClick(int fila, int columna) {
  if (!escala_ || fila < 0 || fila >= escala_->Num_Grados()) return;
  if (columna == 1) {
    const QRect r = StringGridColors->visualRect(StringGridColors->model()->index(fila, columna));
    const QTableWidgetItem* item = StringGridColors->item(fila, 1);
    EditAlt->setText(item ? item->text() : QString());
    EditAlt->setGeometry(r.left() + 1, r.top() + 1, r.width() + 1, r.height() + 2);
    fila_editada_ = fila;
    EditAlt->show();
    EditAlt->setFocus();
    EditAlt->selectAll();
  } else if (columna == 2) {
    TColorDeg& g = escala_->Grado(Grado_Fila(fila));
    uint32_t c = g.Color.valor;
    if (!Elige_Color || !Elige_Color(this, c)) return;
    g.Color = TColorIG(c);
    Actualiza();
  }
}

void TFrame_Edit_Color_Variable::StringGridColorsClick() {
  if (EditAlt->isVisible()) EditAltExit();
}

void TFrame_Edit_Color_Variable::EditAltExit() {
  const int fila = fila_editada_;
  // Cleared before hiding: hiding an editor that has the focus sends a FocusOut, which enters this
  // method again, and that inner call must find -1 and stop.
  fila_editada_ = -1;
  EditAlt->hide();
  if (fila < 0 || !escala_ || fila >= escala_->Num_Grados()) return;
  QString t = EditAlt->text().trimmed();
  t.replace(',', '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return;
  TColorDeg& g = escala_->Grado(Grado_Fila(fila));
  // Typing 0.25 over 0.25 ends here, so an edit that changes nothing neither sorts nor stores the
  // scale.
  if (std::fabs(v - g.Valor()) <= 0.0001) return;
  g.Pon_Valor(v);
  // Sorting comes before Actualiza, so that the refilled rows and the stored scale both take the
  // order that results from the new value.
  escala_->Ordena();
  Actualiza();
}

// The colour is asked first, and cancelling adds nothing. The new value lies halfway to the row
// above: 100 below 300 gives 200. On the top row it goes as far above as the next row lies below:
// 1000 over 800 gives 1200. Without a current row, or with a single step, it is 5000.
void TFrame_Edit_Color_Variable::PopupNuevoItemClick() {
  if (!escala_) return;
  uint32_t c = 0xFFFFFF;
  if (!Elige_Color || !Elige_Color(this, c)) return;
  const int fila = StringGridColors->currentRow();
  const int n = escala_->Num_Grados();
  double valor = 5000.0;
  if (fila >= 0 && fila < n) {
    const double v = escala_->Grado(Grado_Fila(fila)).Valor();
    if (fila > 0)
      valor = (v + escala_->Grado(Grado_Fila(fila - 1)).Valor()) / 2;
    else if (fila + 1 < n)
      valor = v + (v - escala_->Grado(Grado_Fila(fila + 1)).Valor());
  }
  escala_->Inserta_Grado(new TColorDeg(TColorIG(c), true, valor));
  Actualiza();
  StringGridColorsDblClick(StringGridColors->currentRow(), StringGridColors->currentColumn());
}

void TFrame_Edit_Color_Variable::PopupDeleteItemClick() {
  // At least two steps must remain, so that there is still a ramp: three can become two, two stay.
  if (!escala_ || escala_->Num_Grados() < 3) return;
  const int grado = Grado_Fila(StringGridColors->currentRow());
  if (grado < 0 || grado >= escala_->Num_Grados()) return;
  escala_->Quita_Grado(grado);
  Actualiza();
}

void TFrame_Edit_Color_Variable::PopupSetAsDefaultClick() {
  if (!escala_) return;
  escala_->Pon_Defecto();
  Actualiza();
}

bool TFrame_Edit_Color_Variable::Guarda_Fichero(const char* fichero) {
  DString error;
  if (Colores_Hipsometricos.Graba(fichero, error)) return true;
  plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  return false;
}

// Reads into Colores_Hipsometricos, so the grid shows the result when escala_ points to that same
// scale. Actualiza runs only after a good read, and it also writes the loaded colours to the
// scale's own storage.
bool TFrame_Edit_Color_Variable::Carga_Fichero(const char* fichero) {
  DString error;
  if (!Colores_Hipsometricos.Lee(fichero, error)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  Actualiza();
  return true;
}

void TFrame_Edit_Color_Variable::PopupSaveColorsAsClick() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(53, nombre, DIALOGO_GUARDAR, "!!!!!!!")) return;
  Guarda_Fichero(nombre.Texto());
}

void TFrame_Edit_Color_Variable::PopupLoadColorsClick() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(53, nombre, DIALOGO_ABRIR, "!!!!!!!")) return;
  Carga_Fichero(nombre.Texto());
}
