// The property grid's cell editors: which one a row opens, how it is filled
// from the element's value, and how the new value goes back through
// Asigna_Valor, with the grid rebuilt at the row and the viewer told.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Brujula.h"
#include "Campos.h"
#include "Cache_bmp.h"
#include "Color_ig.h"
#include "Config_gps.h"
#include "Deshacer.h"
#include "Dialogo_fichero.h"
#include "Dibmask_ig.h"
#include "Elemento_gps.h"
#include "Idc_canvas.h"
#include "Idioma_gps.h"
#include "Logfont.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"
#include "Proyeccion.h"
#include "Punt_coords.h"
#include "Unit_form_dialog_coords.h"
#include "Unit_form_edit_memo.h"
#include "Unit_form_fuente.h"
#include "Unit_form_proyeccion.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_contenedor.h"
#include "Unit_frame_propiedades.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"

namespace {

// Reads the bytes as UTF-8; a null pointer gives an empty text, so callers need no check of their
// own.
QString Ed_Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

// The holder is created on its first use, so a dialog can be installed at any moment, even during
// static initialisation. While it is empty, Dialogo_Color_Lista falls back to the palette dialog.
TFrame_Propiedades::TDialogoColor& Dialogo_Color_Instalado() {
  static TFrame_Propiedades::TDialogoColor d;
  return d;
}

// The roles of the owner-drawn lists' items.
enum : int { ROL_COLOR = Qt::UserRole + 1, ROL_ESTILO, ROL_FICHERO, ROL_TIPO };
// ITEM_TEXTO has to stay 0: an item without a ROL_TIPO value reads as 0 and is then drawn as plain
// text.
enum : int { ITEM_TEXTO = 0, ITEM_COLOR, ITEM_ESTILO_RELLENO, ITEM_ESTILO_LINEA, ITEM_ICONO };


// Draws one item of an owner-drawn list: a colour box, a style sample, a
// symbol with its name, or the text.
void Pinta_Item(QPainter* p, const QRect& r, const QModelIndex& i, bool seleccionado, const QPalette& pal) {
  const int tipo = i.data(ROL_TIPO).toInt();
  auto color = [](const QColor& c) { return TColorIG::TColorIG_RGB(c.red(), c.green(), c.blue()); };
  // A selected item takes the palette's highlight colours; the others are black on white whatever
  // the palette says.
  const TColorIG fondo = seleccionado ? color(pal.color(QPalette::Highlight)) : TColorIG::Blanco();
  const TColorIG tinta = seleccionado ? color(pal.color(QPalette::HighlightedText)) : TColorIG::Negro();
  // Windows edges: right and bottom lie outside.
  const int izquierda = r.left(), arriba = r.top(), derecha = r.left() + r.width(), abajo = r.top() + r.height();
  const QByteArray texto = i.data(Qt::DisplayRole).toString().toUtf8();
  constexpr uint32_t kLinea = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  TCanvasPintor canvas(p);
  IDCdir_Canvas dc(&canvas);
  dc.Set_Brocha(fondo);
  dc.Set_Pluma(fondo, 1);
  // The whole item is painted over first, so the cases below draw on a clean background and need
  // not erase the previous state of the row.
  dc.Pinta_Rectangulo(TRectIG(izquierda, arriba, derecha, abajo));
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Color_Texto(tinta);
  switch (tipo) {
    case ITEM_COLOR: {
      // The number is 0x00BBGGRR, red in the lowest byte: 255 gives red 255, green 0, blue 0, and
      // 0xFF0000 gives pure blue.
      const uint32_t c = uint32_t(i.data(ROL_COLOR).toLongLong());
      dc.Set_Pluma(TColorIG::Negro(), 1);
      dc.Set_Brocha(TColorIG::TColorIG_RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      dc.Pinta_Rectangulo(TRectIG(izquierda + 2, arriba + 2, derecha - 2, abajo - 2));
      break;
    }
    case ITEM_ESTILO_RELLENO: {
      // The fill styles in their order: solid, clear, horizontal, vertical,
      // forward and backward diagonal, cross, diagonal cross.
      const int e = i.data(ROL_ESTILO).toInt();
      // The sample is a square that follows the row height: with a row 20 high the side is 16, the
      // square runs from 2 to 19 and the caption starts at 22, counted from the left edge.
      const int lado = std::max(4, r.height() - 4);
      // A style outside 0 to 7 has no brush to show, so that item gets its caption alone.
      if (e >= 0 && e < 8) {
        dc.Set_Pluma(TColorIG::Negro(), 1);
        dc.Set_Brocha_Estilo(TColorIG::Negro(), e);
        dc.Pinta_Rectangulo(TRectIG(izquierda + 2, arriba + 2, izquierda + 3 + lado, arriba + 3 + lado));
      }
      TRectIG caja(izquierda + lado + 6, arriba, derecha, abajo);
      dc.Escribe_Texto_Rect(texto.constData(), caja, kLinea);
      break;
    }
    case ITEM_ESTILO_LINEA: {
      // Pen styles 0-5 as they are; 6 and up drawn solid, 3 wide (7: 7 wide).
      const int e = i.data(ROL_ESTILO).toInt();
      const int centro = izquierda + r.width() / 2;
      if (e >= 0) {
        // Style 7 is drawn 7 wide, 6 and anything above 7 are drawn 3 wide, and 0 to 5 are 1 wide.
        // A negative style skips the line and leaves the caption.
        const int ancho = e == 7 ? 7 : e > 5 ? 3 : 1;
        dc.Set_Pluma(tinta, ancho, e <= PS_NULL ? e : PS_SOLID);
        const int y = arriba + r.height() / 2;
        dc.Pinta_Linea(izquierda + 2, y, centro - 4, y);
      }
      TRectIG caja(centro, arriba, derecha - 1, abajo);
      dc.Escribe_Texto_Rect(texto.constData(), caja, kLinea);
      break;
    }
    case ITEM_ICONO: {
      const QString fichero = i.data(ROL_FICHERO).toString();
      if (!fichero.isEmpty()) {
        TDibIGyMask* d = Cache_Simbolos.Busca_o_Carga(fichero.toUtf8().constData());
        // A symbol that cannot be loaded, or has no pixels, is skipped, and the name is still
        // written.
        if (d && !d->Esta_Vacia() && d->Alto() > 0) {
          const int alto = r.height();
          // The width follows the height to keep the proportions: a picture of 32 by 16 in a row
          // 20 high is drawn 32 * 20 / 16 = 40 wide.
          const int ancho = d->Ancho() * alto / std::max(1, d->Alto());
          dc.Set_Modo_Stretch(HALFTONE);
          d->Pinta(dc, TRectIG(izquierda, arriba, izquierda + ancho, arriba + alto), TRectIG(0, 0, d->Ancho(), d->Alto()));
        }
      }
      // The item's own text is the full path, which ComboBoxIconsChange stores, so the short name
      // is worked out here for display. An item without a file shows its text as it is.
      const QByteArray nombre =
          fichero.isEmpty() ? texto
                            : QByteArray(TStringNomFitx(fichero.toUtf8().constData()).Nombre_Sin_Extension().Texto());
      // The name starts 50 pixels in, whatever the width of the picture, so the names line up. The
      // two max calls keep the rectangle from turning inside out in a narrow or low cell.
      TRectIG caja(izquierda + 50, arriba + 10, std::max(izquierda + 50, derecha), std::max(arriba + 10, abajo));
      dc.Escribe_Texto_Rect(nombre.constData(), caja, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      break;
    }
    default: {
      TRectIG caja(izquierda + 2, arriba, derecha - 2, abajo);
      dc.Escribe_Texto_Rect(texto.constData(), caja, kLinea);
      break;
    }
  }
}

// Paints the rows of the drop-down list through Pinta_Item, the same routine the closed combo
// uses, so both look alike. The height is an open field because Muestra_Control adapts it to the
// grid row each time an editor is shown.
class TDelegadoLista : public QStyledItemDelegate {
 public:
  TDelegadoLista(QObject* padre, int alto) : QStyledItemDelegate(padre), alto_(alto) {}
  void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override {
    // The item under the mouse is highlighted like the selected one.
    Pinta_Item(p, op.rect, i, (op.state & (QStyle::State_Selected | QStyle::State_MouseOver)) != 0, op.palette);
  }
  QSize sizeHint(const QStyleOptionViewItem& op, const QModelIndex& i) const override {
    QSize s = QStyledItemDelegate::sizeHint(op, i);
    // The width comes from the standard delegate; the height is forced, with 12 pixels as the
    // least.
    s.setHeight(std::max(alto_, 12));
    return s;
  }
  int alto_;
};

// A combo box whose closed face shows its current item as the list draws it.
class TComboPintado : public QComboBox {
 public:
  explicit TComboPintado(QWidget* padre) : QComboBox(padre) {}
  bool Pintado = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    // With no current item there is nothing for Pinta_Item to draw, so the standard face is used,
    // as it is while Pintado is false.
    if (!Pintado || currentIndex() < 0) {
      QComboBox::paintEvent(e);
      return;
    }
    QPainter p(this);
    // The 18 pixels left free on the right hold the arrow button, which is drawn by hand further
    // down because the standard painting is bypassed.
    const QRect r = rect().adjusted(1, 1, -18, -1);
    Pinta_Item(&p, r, model()->index(currentIndex(), 0), hasFocus(), palette());
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QStyleOptionComboBox op;
    initStyleOption(&op);
    const QRect flecha(rect().right() - 16, rect().top() + 1, 16, rect().height() - 2);
    p.fillRect(flecha, palette().color(QPalette::Button));
    QPolygon tri;
    const int cx = flecha.center().x(), cy = flecha.center().y();
    tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 2);
    p.setBrush(Qt::black);
    p.setPen(Qt::black);
    p.drawPolygon(tri);
  }
};

// The files of a folder with that extension (any letter case), sorted by name.
std::vector<std::string> Ficheros_Extension(const std::string& carpeta, const char* ext) {
  // The extension must be given in upper case with its dot, as ".BMP", because just the file's own
  // extension is converted before comparing. An empty name or something that is not a folder gives
  // an empty list, and subfolders are not entered.
  std::vector<std::string> r;
  std::error_code e;
  if (carpeta.empty() || !std::filesystem::is_directory(carpeta, e)) return r;
  // The error code versions are used so that an unreadable folder ends the loop with what was
  // found so far instead of throwing.
  for (std::filesystem::directory_iterator it(carpeta, e), fin; !e && it != fin; it.increment(e)) {
    if (!it->is_regular_file(e)) continue;
    std::string x = it->path().extension().string();
    for (char& c : x) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (x == ext) r.push_back(it->path().string());
  }
  std::sort(r.begin(), r.end(), [](const std::string& a, const std::string& b) {
    return QString::compare(Ed_Q(a.c_str()), Ed_Q(b.c_str()), Qt::CaseInsensitive) < 0;
  });
  return r;
}

// Accepts a comma as the decimal sign by turning it into a point. Reading stops at the first
// character that does not belong to a number, so "12 m" gives 12, and a text with no number at its
// start gives 0.
double Numero_Decimal(const QString& texto) {
  std::string t = texto.trimmed().toStdString();
  std::replace(t.begin(), t.end(), ',', '.');
  return std::strtod(t.c_str(), nullptr);
}

// Local date-time of the seconds as the element counts them, and back; the
// picker shows them as they stand (no zone applied).
QDateTime Fecha_De_Segundos(double s) {
  // Labelled as UTC so that the digits are not shifted: 3600 shows as 01:00:00 of 1 January 1970
  // in any time zone. Fractions of a second are dropped.
  if (s >= 1) return QDateTime::fromSecsSinceEpoch(int64_t(s), Qt::UTC);
  // Anything below one second counts as no date yet, and the picker starts at the present local
  // clock time, again labelled UTC so the digits stay as the user's clock shows them.
  const QDateTime ahora = QDateTime::currentDateTime();
  return QDateTime(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()), Qt::UTC);
}

}  // namespace

// Installing an empty function brings the palette dialog back.
void TFrame_Propiedades::Pon_Dialogo_Color(TDialogoColor dialogo) { Dialogo_Color_Instalado() = std::move(dialogo); }

// ---------------------------------------------------------------- the controls

void TFrame_Propiedades::Crea_Editores() {
  // The editors are children of the viewport, not of the table, because visualRect answers in
  // viewport coordinates and its result is used directly as their geometry.
  QWidget* v = StringGridProps->viewport();
  auto* iconos = new TComboPintado(v);
  iconos->Pintado = true;
  ComboBoxIcons = iconos;
  ComboBoxIcons->setObjectName("ComboBoxIcons");
  ComboBoxIcons->setMaxVisibleItems(22);
  // A starting height; Muestra_Control replaces it with that of the row being edited.
  ComboBoxIcons->setItemDelegate(new TDelegadoLista(ComboBoxIcons, kAlto_Fila_Defecto - 2));
  ComboBoxText = new QComboBox(v);
  ComboBoxText->setObjectName("ComboBoxText");
  EditProp = new QLineEdit(v);
  EditProp->setObjectName("EditProp");
  DateTimePicker = new QDateTimeEdit(v);
  DateTimePicker->setObjectName("DateTimePicker");
  // Must agree with Fecha_De_Segundos and DateTimePickerChange, which treat the digits as UTC;
  // another time spec here would shift the stored time by the zone's offset.
  DateTimePicker->setTimeSpec(Qt::UTC);
  DateTimePicker->setDisplayFormat("dd/MM/yyyy HH:mm:ss");
  DateTimePicker->setCalendarPopup(true);
  TrackBarProp = new QSlider(Qt::Horizontal, v);
  TrackBarProp->setObjectName("TrackBarProp");
  TrackBarProp->setRange(0, 100);
  TrackBarProp->setTickInterval(10);
  TrackBarProp->setTickPosition(QSlider::TicksBelow);
  for (QWidget* w : {static_cast<QWidget*>(ComboBoxIcons), static_cast<QWidget*>(ComboBoxText),
                     static_cast<QWidget*>(EditProp), static_cast<QWidget*>(DateTimePicker),
                     static_cast<QWidget*>(TrackBarProp)})
    w->installEventFilter(this);
  // The activated signal comes from the user's choice, even of the item already current, and not
  // from setCurrentIndex. The value is applied before the list closes, and the visibility is asked
  // again because choosing the colour dialog's item has already hidden the list.
  connect(ComboBoxIcons, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
    if (rellenando_) return;
    ComboBoxIconsChange();
    if (ComboBoxIcons->isVisible()) ComboBoxIconsExit();
  });
  connect(ComboBoxText, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
    if (rellenando_) return;
    ComboBoxTextChange();
    if (ComboBoxText->isVisible()) ComboBoxTextExit();
  });
  // Unlike activated, this signal and the slider's also fire when the program sets the value, so
  // without the rellenando_ check merely opening the editor would write to the element.
  connect(DateTimePicker, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (!rellenando_) DateTimePickerChange();
  });
  connect(TrackBarProp, &QSlider::valueChanged, this, [this] {
    if (!rellenando_) TrackBarPropChange();
  });
}

// Closes the editors when the focus leaves and handles their keys. True means the key is used up
// and the control does not see it; a loss of focus is always passed on.
bool TFrame_Propiedades::Filtra_Editor(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    const auto razon = static_cast<QFocusEvent*>(e)->reason();
    // A list dropping down or a context menu keeps the editor open.
    if (razon == Qt::PopupFocusReason) return false;
    // The decision waits for the next turn of the event loop, because at this moment the focus may
    // just be travelling to the list's own popup. By then the conditions are asked again, and the
    // list is closed if the focus has really gone elsewhere.
    if (o == ComboBoxIcons && ComboBoxIcons->isVisible() && !ComboBoxIcons->view()->isVisible())
      QTimer::singleShot(0, this, [this] {
        if (ComboBoxIcons->isVisible() && !ComboBoxIcons->hasFocus() && !ComboBoxIcons->view()->isVisible())
          ComboBoxIconsExit();
      });
    if (o == ComboBoxText && ComboBoxText->isVisible() && !ComboBoxText->view()->isVisible())
      QTimer::singleShot(0, this, [this] {
        if (ComboBoxText->isVisible() && !ComboBoxText->hasFocus() && !ComboBoxText->view()->isVisible())
          ComboBoxTextExit();
      });
    // The text has been stored nowhere until now, so losing the focus writes it. The slider and
    // the date picker send each change as it happens and merely have to be closed.
    if (o == EditProp) FrameExit();
    if (o == DateTimePicker && DateTimePicker->isVisible())
      QTimer::singleShot(0, this, [this] {
        if (DateTimePicker->isVisible() && !DateTimePicker->hasFocus() && !DateTimePicker->isAncestorOf(QApplication::focusWidget()))
          DateTimePickerExit();
      });
    if (o == TrackBarProp) TrackBarPropExit();
    return false;
  }
  if (e->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  if (o == ComboBoxIcons) return ComboBoxIconsKeyDown(k->key(), k->text());
  if (o == ComboBoxText && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
    // The change must come before the exit, which empties opciones_, the list the chosen value is
    // looked up in. With no current item the list just closes.
    if (ComboBoxText->currentIndex() >= 0) ComboBoxTextChange();
    ComboBoxTextExit();
    return true;
  }
  if (o == EditProp) {
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      EditPropExit();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      // Hiding the control takes its focus away, and that event leads to EditPropExit. The flag
      // makes it return at once, so Escape discards the text instead of storing it.
      cerrando_texto_ = true;
      EditProp->hide();
      cerrando_texto_ = false;
      Devuelve_Foco();
      return true;
    }
    // Numeric fields take digits, point, comma and minus; any other printable character is
    // swallowed, so "7" goes in and "x" does not. Control characters pass, which keeps the
    // keyboard shortcuts working.
    const int tipo = Tipo_Magnitud_Campo(id_editado_);
    if ((tipo == MAGNITUD_OPCIONES || tipo == MAGNITUD_NUMERO) && !k->text().isEmpty() &&
        k->key() != Qt::Key_Backspace) {
      for (QChar c : k->text())
        if (!c.isDigit() && c != '.' && c != ',' && c != '-' && c.isPrint()) return true;
    }
    return false;
  }
  if ((o == DateTimePicker || o == TrackBarProp) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                                                     k->key() == Qt::Key_Escape)) {
    // Escape does not restore the earlier value here: each change was already sent through
    // Asigna_Valor while the control moved, so both keys simply close it.
    if (o == DateTimePicker)
      DateTimePickerExit();
    else
      TrackBarPropExit();
    return true;
  }
  return false;
}

// Moves the open editor back over its cell after the cell has moved or changed size. The offsets
// have to match those of Muestra_Control, or the editor would jump on the first repositioning.
void TFrame_Propiedades::Coloca_Editores() {
  // No row was edited yet, or a rebuild left fewer rows than the one remembered.
  if (fila_editada_ < 0 || fila_editada_ >= int(filas_.size())) return;
  const QRect r = StringGridProps->visualRect(StringGridProps->model()->index(fila_editada_, 1));
  if (!r.isValid()) return;
  const QRect base(r.left() + 1, r.top() + 1, r.width() + 1, r.height() + 1);
  if (ComboBoxIcons->isVisible() || !ComboBoxIcons->isHidden()) ComboBoxIcons->setGeometry(base);
  // Asks isHidden and not isVisible, so an open editor is also placed while the frame around it is
  // not on screen.
  if (!ComboBoxText->isHidden()) ComboBoxText->setGeometry(base);
  if (!EditProp->isHidden()) EditProp->setGeometry(base.adjusted(0, 0, 0, 2));
  if (!TrackBarProp->isHidden()) TrackBarProp->setGeometry(base.adjusted(0, 0, 0, -10));
}

// Puts an editor over the value cell of fila_editada_, which must be set beforehand, then shows it
// and gives it the focus. For a cell at height 40 and 20 high, a list gets top 41 and height 21,
// the text and date controls height 23, and the slider 11.
void TFrame_Propiedades::Muestra_Control(QWidget* w) {
  const QRect r = StringGridProps->visualRect(StringGridProps->model()->index(fila_editada_, 1));
  const QRect base(r.left() + 1, r.top() + 1, r.width() + 1, r.height() + 1);
  if (w == EditProp || w == DateTimePicker)
    w->setGeometry(base.adjusted(0, 0, 0, 2));
  else if (w == TrackBarProp)
    w->setGeometry(base.adjusted(0, 0, 0, -10));
  else
    w->setGeometry(base);
  // The plain text list keeps its standard delegate and is left alone. The cast is dynamic_cast
  // because TDelegadoLista does not declare Q_OBJECT, which qobject_cast needs.
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (auto* d = dynamic_cast<TDelegadoLista*>(c->itemDelegate())) d->alto_ = std::max(12, r.height() - 2);
  }
  w->show();
  w->raise();
  w->setFocus(Qt::OtherFocusReason);
  // The set-focus message: the focus once more after the table's own events.
  QTimer::singleShot(0, w, [w] {
    // The editor may have been closed between the request and this call, and a hidden control must
    // not be given the focus.
    if (w->isVisible()) w->setFocus(Qt::OtherFocusReason);
  });
}

void TFrame_Propiedades::Devuelve_Foco() {
  if (StringGridProps->isVisible()) StringGridProps->setFocus(Qt::OtherFocusReason);
}

// Follows a change to the element: rebuilds the grid first, then tells the viewer. The edited row
// is kept in a local and put back after the rebuild, because the slider and the date picker stay
// open and go on using it.
void TFrame_Propiedades::Tras_Cambio(bool zoom, bool repinta) {
  const int fila = fila_editada_;
  Rellena(fila);
  fila_editada_ = fila;
  // Without a viewer the grid is still rebuilt; there is just no map to update.
  if (!visor_) return;
  if (zoom) visor_->Zoom_Todo(false, nullptr);
  if (repinta) visor_->Repinta(nullptr);
}

// ---------------------------------------------------------------- opening

bool TFrame_Propiedades::Edita_Fila(int fila, bool tecleado, QChar caracter, bool selecciona_todo) {
  // Cleared before any check, so each early return leaves the answer that no editor opened.
  ultimo_editor_ = EDITOR_NINGUNO;
  TElementoGPS* e = Elemento();
  if (!e || fila < 0 || fila >= int(filas_.size())) return false;
  const int id = filas_[size_t(fila)].Id;
  if (!e->Es_Campo_Editable(id)) return false;
  TValCampo v;
  e->Retorna_Val_Campo_Global(id, v, false, false);
  // The options belong to one field. They are emptied before being asked for again, so that those
  // of the previous field are not offered or looked up for this one.
  opciones_.Vacia();
  const bool con_opciones = Tipo_Magnitud_Campo(id) == MAGNITUD_OPCIONES && e->Opciones_Campo(id, opciones_) > 0 &&
                            opciones_.Num_Elems() > 0;
  // The take-off list needs the take-off sites, which this build does not keep.
  const TEditorCampo editor = Editor_Campo(id, tecleado, v.Data2 || v.Data, con_opciones, false);
  if (editor == EDITOR_NINGUNO) return false;
  // A signed element loses its signature by being edited, so the user is asked before any editor
  // shows. Refusing, or having no viewer to ask with, leaves the element and its signature as they
  // were.
  if (e->Estado_Firma() == 2) {
    if (!visor_ || !visor_->Pregunta_Perder_Firma(e, false)) return false;
    e->Anula_Firma(2);
    // The element is looked up and its value read again, because the ones obtained above date from
    // before the signature was cancelled and v may carry pointers.
    if (!(e = Elemento())) return false;
    v = TValCampo();
    e->Retorna_Val_Campo_Global(id, v, false, false);
  }
  // The previous editor is put away before the row and the ids change: its handlers read
  // id_editado_, so a late write would otherwise land in the new field.
  Oculta_Editores();
  fila_editada_ = fila;
  id_editado_ = id;
  // The change handlers compare this id with that of the element shown and drop the value when
  // they differ, so something typed for one element is not stored in another.
  id_elem_editado_ = id_elem_;
  ultimo_editor_ = editor;
  switch (editor) {
    case EDITOR_COLOR: Abre_Lista_Colores(id, v); break;
    case EDITOR_ICONOS: Abre_Lista_Iconos(id, v); break;
    case EDITOR_RELLENO:
    case EDITOR_LINEA: Abre_Lista_Estilos(id, v); break;
    case EDITOR_SI_NO:
    case EDITOR_ESCALA:
    case EDITOR_OPCIONES:
      if (!Abre_Lista_Texto(editor, id, v)) ultimo_editor_ = EDITOR_NINGUNO;
      break;
    case EDITOR_FECHA:
      // setDateTime emits dateTimeChanged; the flag stops DateTimePickerChange from storing the
      // value that has just been read.
      rellenando_ = true;
      DateTimePicker->setDateTime(Fecha_De_Segundos(v.Valor()));
      rellenando_ = false;
      Muestra_Control(DateTimePicker);
      break;
    case EDITOR_FRACCION:
      rellenando_ = true;
      // A value outside the slider's range is shown at the nearest end, and under the flag, so
      // opening the editor does not correct the stored value.
      TrackBarProp->setValue(std::clamp(Posicion_Fraccion(v.Valor()), 0, 100));
      rellenando_ = false;
      Muestra_Control(TrackBarProp);
      break;
    case EDITOR_TEXTO: Abre_Texto(id, v, tecleado, caracter, selecciona_todo); break;
    // The remaining editors are dialogs: they run to their end inside this call instead of staying
    // open over the cell.
    default: Abre_Dialogo(editor, fila, id, v); break;
  }
  return ultimo_editor_ != EDITOR_NINGUNO;
}

void TFrame_Propiedades::Abre_Texto(int, const TValCampo& v, bool tecleado, QChar caracter, bool selecciona_todo) {
  // A typed character replaces the old text, as in a spreadsheet: pressing 5 over "120" starts
  // with "5" and the cursor behind it. Otherwise the current text is kept.
  EditProp->setText(tecleado ? QString(caracter) : Ed_Q(v.Texto.Texto()));
  Muestra_Control(EditProp);
  if (tecleado)
    EditProp->setCursorPosition(int(EditProp->text().size()));
  else if (selecciona_todo)
    EditProp->selectAll();
}

void TFrame_Propiedades::Abre_Lista_Colores(int id, const TValCampo& v) {
  int sel = -1;
  // The items are loaded in the same order as items_color_, so a position in the list is also an
  // index into it; ComboBoxIconsChange relies on that.
  Items_Lista_Colores(id, v.Texto, items_color_, sel);
  rellenando_ = true;
  ComboBoxIcons->clear();
  for (const TItemColor& it : items_color_) {
    ComboBoxIcons->addItem(Ed_Q(it.Texto.Texto()));
    const int n = ComboBoxIcons->count() - 1;
    ComboBoxIcons->setItemData(n, it.Tipo == TItemColor::COLOR ? ITEM_COLOR : ITEM_TEXTO, ROL_TIPO);
    ComboBoxIcons->setItemData(n, QVariant::fromValue<qlonglong>(it.Numero), ROL_COLOR);
  }
  // A colour that is not in the list leaves sel at -1, and nothing is marked.
  ComboBoxIcons->setCurrentIndex(sel);
  rellenando_ = false;
  lista_iconos_ = EDITOR_COLOR;
  Muestra_Control(ComboBoxIcons);
  if (isVisible()) ComboBoxIcons->showPopup();
}

void TFrame_Propiedades::Abre_Lista_Iconos(int id, const TValCampo& v) {
  // The field decides which configured folder is listed. For other fields, or without a
  // configuration, it stays empty and no files are added.
  std::string carpeta;
  if (config) {
    if (id == 703 || id == 2319) carpeta = config->IconosBalizas_Combo_2.Copia().Texto();
    if (id == 903) carpeta = config->dir_icons__movingmap_2.Copia().Texto();
    if (id == 149) carpeta = config->IconsPlay.Copia().Texto();
  }
  rellenando_ = true;
  ComboBoxIcons->clear();
  separador_iconos_ = -1;
  // Each symbol is added with its file in ROL_FICHERO, used for drawing and for the search by
  // letter.
  auto anyade = [this](const QString& texto, const QString& fichero) {
    ComboBoxIcons->addItem(texto);
    const int n = ComboBoxIcons->count() - 1;
    ComboBoxIcons->setItemData(n, ITEM_ICONO, ROL_TIPO);
    ComboBoxIcons->setItemData(n, fichero, ROL_FICHERO);
  };
  // The first item has no file, so it is position 0 whatever follows; ComboBoxIconsChange relies
  // on this to keep it out of the recent symbols.
  anyade(Ed_Q(Idioma_Balizas.Texto(26)), QString());
  // The current value as a full name.
  TStringNomFitx actual(v.Texto);
  // A relative name is completed with the folder, because the files listed below are compared by
  // full path.
  if (!actual.Es_Absoluto() && !actual.Es_Vacio() && !carpeta.empty()) actual.Compone(carpeta.c_str(), v.Texto.Texto());
  const DString corto = TStringNomFitx(v.Texto).Nombre_Sin_Extension();
  int sel = -1;
  if ((id == 703 || id == 2319) && config) {
    int recientes = 0;
    for (int i = config->Recent_Symbols.Primer_Indice(); i < config->Recent_Symbols.Num_Elems(); ++i) {
      if (!config->Recent_Symbols.Existe(i)) continue;
      const DString& r = config->Recent_Symbols.Elem(i);
      if (r.Es_Vacia()) continue;
      // Recent symbols are compared by name alone, without folder or extension, and the first
      // match wins. The count before adding is the position the new item will take.
      if (sel < 0 && TStringNomFitx(r).Nombre_Sin_Extension().Compara(corto.Texto()) == 0)
        sel = ComboBoxIcons->count();
      anyade(Ed_Q(r.Texto()), Ed_Q(r.Texto()));
      ++recientes;
    }
    if (recientes > 0) {
      // The position is remembered so that ComboBoxIconsChange can ignore a click on the dashes.
      // It stays -1 when there are no recent symbols and no line is added.
      separador_iconos_ = ComboBoxIcons->count();
      ComboBoxIcons->addItem("--------------");
      ComboBoxIcons->setItemData(separador_iconos_, ITEM_TEXTO, ROL_TIPO);
    }
  }
  const bool con_reciente = sel >= 0;
  for (const char* ext : {".BMP", ".ICO"})
    for (const std::string& f : Ficheros_Extension(carpeta, ext)) {
      // A match among the recent symbols has priority, so the same file further down does not take
      // the selection from it.
      if (!con_reciente && sel < 0 && std::filesystem::path(f) == std::filesystem::path(actual.Texto()))
        sel = ComboBoxIcons->count();
      anyade(Ed_Q(f.c_str()), Ed_Q(f.c_str()));
    }
  // An unknown symbol, or none, selects the first item.
  ComboBoxIcons->setCurrentIndex(sel < 0 ? 0 : sel);
  rellenando_ = false;
  lista_iconos_ = EDITOR_ICONOS;
  Muestra_Control(ComboBoxIcons);
  if (isVisible()) ComboBoxIcons->showPopup();
}

void TFrame_Propiedades::Abre_Lista_Estilos(int id, const TValCampo& v) {
  int sel = -1;
  // A position in this list need not be the style's number: the style travels in ROL_ESTILO for
  // drawing, and Numero_Item_Estilo turns the position back into a value when one is chosen.
  Items_Lista_Estilos(id, v.Valor_Entero(), items_estilo_, sel);
  rellenando_ = true;
  ComboBoxIcons->clear();
  const int tipo = Es_Campo_Estilo_Relleno(id) ? ITEM_ESTILO_RELLENO : ITEM_ESTILO_LINEA;
  for (const TItemEstilo& it : items_estilo_) {
    ComboBoxIcons->addItem(Ed_Q(it.Texto.Texto()));
    const int n = ComboBoxIcons->count() - 1;
    ComboBoxIcons->setItemData(n, tipo, ROL_TIPO);
    ComboBoxIcons->setItemData(n, it.Estilo, ROL_ESTILO);
  }
  ComboBoxIcons->setCurrentIndex(sel);
  rellenando_ = false;
  lista_iconos_ = Es_Campo_Estilo_Relleno(id) ? EDITOR_RELLENO : EDITOR_LINEA;
  Muestra_Control(ComboBoxIcons);
  if (isVisible()) ComboBoxIcons->showPopup();
}

bool TFrame_Propiedades::Abre_Lista_Texto(TEditorCampo editor, int id, const TValCampo& v) {
  rellenando_ = true;
  ComboBoxText->clear();
  numeros_texto_.clear();
  int sel = -1;
  if (editor == EDITOR_SI_NO) {
    // No goes first and yes second, so the position in the list is the value itself, 0 or 1.
    // ComboBoxTextChange depends on this order.
    for (TIdiomaLinea* l : {Idioma_Windows.No, Idioma_Windows.Si}) {
      QString t = Ed_Q(l ? l->Texto.Texto() : "");
      // The captions can carry the mark of a menu shortcut, which a list would show as a plain
      // character.
      t.remove('&');
      ComboBoxText->addItem(t);
    }
    const int n = v.Valor_Entero();
    sel = n == 0 || n == 1 ? n : -1;
  } else if (editor == EDITOR_ESCALA) {
    if (!visor_) {
      // The flag has to be released on this way out too; left set, the editors' signals would be
      // ignored from then on.
      rellenando_ = false;
      return false;
    }
    Vector<TEscalaNormalizada> lista(30, 10);
    int actual = -1;
    Lista_Escalas_Normalizadas(visor_->Vista_Mapa, lista, actual, v.Valor(), id == 833);
    for (int i = lista.Primer_Indice(); i < lista.Num_Elems(); ++i) {
      if (!lista.Existe(i)) continue;
      ComboBoxText->addItem(Ed_Q(lista.Elem(i).Texto.Texto()));
      numeros_texto_.push_back(lista.Elem(i).Numero);
    }
    sel = actual;
  } else {
    for (int i = opciones_.Primer_Indice(); i < opciones_.Num_Elems(); ++i) {
      if (!opciones_.Existe(i)) continue;
      const TValCampo& o = opciones_.Elem(i);
      // Selects the first option whose value equals the field's; a value that matches none leaves
      // the list without a selection.
      if (sel < 0 && o.Valor() == v.Valor()) sel = ComboBoxText->count();
      ComboBoxText->addItem(Ed_Q(o.Texto.Texto()));
    }
  }
  ComboBoxText->setCurrentIndex(sel);
  rellenando_ = false;
  // Tells ComboBoxTextChange how to read the chosen item: by its text, through opciones_, or by
  // its position.
  lista_texto_ = editor;
  Muestra_Control(ComboBoxText);
  if (isVisible()) ComboBoxText->showPopup();
  return true;
}

// ---------------------------------------------------------------- the lists' events

void TFrame_Propiedades::ComboBoxIconsChange() {
  const int i = ComboBoxIcons->currentIndex();
  if (i < 0) return;
  TValCampo v;
  switch (lista_iconos_) {
    case EDITOR_COLOR: {
      if (i >= int(items_color_.size())) return;
      // This item is not a colour but the way into the dialog, which stores its own result, so
      // nothing is applied here.
      if (items_color_[size_t(i)].Tipo == TItemColor::OTRO) {
        Dialogo_Color_Lista();
        return;
      }
      Valor_Item_Color(items_color_[size_t(i)], v);
      break;
    }
    case EDITOR_ICONOS:
      if (i == separador_iconos_) return;
      v.Pon_Valor(i);
      v.Texto = ComboBoxIcons->itemText(i).toUtf8().constData();
      break;
    case EDITOR_RELLENO:
    case EDITOR_LINEA:
      v.Pon_Valor(Numero_Item_Estilo(id_editado_, items_estilo_, i));
      v.Texto = ComboBoxIcons->itemText(i).toUtf8().constData();
      break;
    default: return;
  }
  // The list may still be open after the element was deleted or the grid moved to another one; the
  // choice is then dropped.
  if (!Elemento() || id_elem_ != id_elem_editado_) return;
  Asigna_Valor(id_editado_, v);
  // Symbols chosen for these two fields go into the recent list, which is saved at once. Position
  // 0 is left out because it has no file.
  if (lista_iconos_ == EDITOR_ICONOS && (id_editado_ == 703 || id_editado_ == 2319) && i > 0 && config &&
      !v.Texto.Es_Vacia()) {
    config->Recent_Symbols.Anade(v.Texto.Texto());
    config->Recent_Symbols.Guarda();
  }
  Tras_Cambio(true, true);
}

void TFrame_Propiedades::Dialogo_Color_Lista() {
  // The list is closed first, so that its popup does not stay above the dialog.
  ComboBoxIcons->hidePopup();
  ComboBoxIcons->hide();
  TElementoGPS* e = Elemento();
  if (!e || id_elem_ != id_elem_editado_) return;
  TValCampo actual;
  e->Retorna_Val_Campo_Global(id_editado_, actual, false, false);
  // The colour is kept as a decimal text and narrowed to 32 bits, so "-1" becomes 0xFFFFFFFF. If
  // the dialog hands that value back it is stored as 0, as the test further down does.
  uint32_t color = uint32_t(std::strtoll(actual.Texto.Texto(), nullptr, 10));
  const bool ok = Dialogo_Color_Instalado() ? Dialogo_Color_Instalado()(this, color) : Dialogo_Color_Paleta(this, color);
  Devuelve_Foco();
  // The dialog ran its own event loop, during which the element may have disappeared, so it is
  // asked for again.
  if (!ok || !Elemento()) return;
  if (color == 0xFFFFFFFFu) color = 0;
  TValCampo v;
  v.Pon_Valor(double(color));
  v.Texto = std::to_string(color).c_str();
  Asigna_Valor(id_editado_, v);
  Tras_Cambio(true, true);
}

// Closes the list without storing anything; whoever wants the choice applied calls
// ComboBoxIconsChange first.
void TFrame_Propiedades::ComboBoxIconsExit() {
  ComboBoxIcons->hidePopup();
  ComboBoxIcons->hide();
  Devuelve_Foco();
}

bool TFrame_Propiedades::ComboBoxIconsKeyDown(int tecla, const QString& texto) {
  const int n = ComboBoxIcons->count();
  const int i = ComboBoxIcons->currentIndex();
  if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
    // Worked out before the change is applied, because ComboBoxIconsChange may rebuild the grid or
    // close the list, and the current item could no longer be asked.
    const bool dialogo = lista_iconos_ == EDITOR_COLOR && i >= 0 && i < int(items_color_.size()) &&
                         items_color_[size_t(i)].Tipo == TItemColor::OTRO;
    ComboBoxIconsChange();
    if (!dialogo && ComboBoxIcons->isVisible()) ComboBoxIconsExit();
    return true;
  }
  if (tecla == Qt::Key_Escape) {
    ComboBoxIconsExit();
    return true;
  }
  // The arrows move within the list without applying.
  if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
    // The position stops at both ends: in a list of 5, Down on position 4 stays at 4. With nothing
    // selected, i is -1 and Down goes to 0. Enter applies the item reached.
    const int j = std::clamp(i + (tecla == Qt::Key_Up ? -1 : 1), 0, std::max(0, n - 1));
    rellenando_ = true;
    ComboBoxIcons->setCurrentIndex(j);
    rellenando_ = false;
    return true;
  }
  // A letter or digit: the next item whose file name begins with it.
  if (texto.size() == 1 && texto[0].isLetterOrNumber() && lista_iconos_ == EDITOR_ICONOS) {
    const QChar c = texto[0].toUpper();
    // Items without a file, such as the first one and the dashes, do not match any letter.
    auto empieza = [this, c](int k) {
      const QString f = ComboBoxIcons->itemData(k, ROL_FICHERO).toString();
      if (f.isEmpty()) return false;
      const QString nombre = Ed_Q(TStringNomFitx(f.toUtf8().constData()).Nombre().Texto());
      return !nombre.isEmpty() && nombre[0].toUpper() == c;
    };
    int j = -1;
    // Searches from the item after the current one to the end, then again from the top, so
    // repeating a letter goes round its matches: with matches at 3 and 8, the key goes 3, 8, 3.
    // The second pass begins at 1 because item 0 has no file.
    for (int k = i + 1; k < n && j < 0; ++k)
      if (empieza(k)) j = k;
    for (int k = 1; k < n && j < 0; ++k)
      if (empieza(k)) j = k;
    if (j >= 0) {
      rellenando_ = true;
      ComboBoxIcons->setCurrentIndex(j);
      rellenando_ = false;
    }
    // The key counts as used even when nothing matched, so it does not reach the combo's own
    // search by text.
    return true;
  }
  return false;
}

void TFrame_Propiedades::ComboBoxTextChange() {
  const int i = ComboBoxText->currentIndex();
  if (i < 0) return;
  TValCampo v;
  v.Texto = ComboBoxText->itemText(i).toUtf8().constData();
  if (lista_texto_ == EDITOR_ESCALA) {
    const QString t = ComboBoxText->itemText(i);
    // The number is read from the caption, cut before the unit: "2,5 m/pix" leaves "2,5 ", which
    // Numero_Decimal trims and reads. Without the unit the whole text is read.
    const int p = int(t.indexOf("m/pix"));
    v.Pon_Valor(Numero_Decimal(p >= 0 ? t.left(p) : t));
  } else if (opciones_.Num_Elems() > 0) {
    if (lista_texto_ != EDITOR_OPCIONES) return;
    // The list was filled skipping the gaps in opciones_, so the positions are counted the same
    // way: with options at 0 and 2, item 1 is the option at 2.
    int k = 0;
    const TValCampo* o = nullptr;
    for (int j = opciones_.Primer_Indice(); j < opciones_.Num_Elems() && !o; ++j)
      if (opciones_.Existe(j) && k++ == i) o = &opciones_.Elem(j);
    if (!o) return;
    v.Pon_Valor(o->Valor());
  } else {
    // The yes or no list: the position is the value.
    v.Pon_Valor(i);
  }
  if (!Elemento() || id_elem_ != id_elem_editado_) return;
  Asigna_Valor(id_editado_, v);
  Tras_Cambio(true, true);
}

void TFrame_Propiedades::ComboBoxTextExit() {
  // The options last as long as the list is open. ComboBoxTextChange needs them, so it has to run
  // before this.
  opciones_.Vacia();
  ComboBoxText->hidePopup();
  ComboBoxText->hide();
  Devuelve_Foco();
}

// ---------------------------------------------------------------- text, date, ratio

void TFrame_Propiedades::EditPropExit() {
  // Hiding the control makes it lose the focus, which calls this method again through FrameExit;
  // the two conditions stop that second pass from storing the text twice.
  if (cerrando_texto_ || EditProp->isHidden()) return;
  cerrando_texto_ = true;
  const QString texto = EditProp->text();
  EditProp->hide();
  cerrando_texto_ = false;
  // Only for the element the text was typed for.
  if (Elemento() && id_elem_ == id_elem_editado_) {
    TValCampo v;
    v.Texto = texto.toUtf8().constData();
    // The value carries both the text as typed and the number read from it; a text without a
    // number carries 0.
    v.Pon_Valor(Numero_Decimal(texto));
    Asigna_Valor(id_editado_, v);
    Tras_Cambio(true, false);
  }
  Devuelve_Foco();
}

void TFrame_Propiedades::FrameExit() {
  // The text goes the way Enter sends it: undo step, user unit, refusal shown.
  if (EditProp && !EditProp->isHidden()) EditPropExit();
}

void TFrame_Propiedades::DateTimePickerChange() {
  if (!Elemento() || id_elem_ != id_elem_editado_) return;
  TValCampo v;
  QDateTime d = DateTimePicker->dateTime();
  // Changes the label and not the digits, so what the picker shows is what is stored, the reverse
  // of Fecha_De_Segundos.
  d.setTimeSpec(Qt::UTC);
  v.Pon_Valor(double(d.toSecsSinceEpoch()));
  Asigna_Valor(id_editado_, v);
  // The picker stays open and each step is written, so this runs once per change and not on
  // closing.
  Tras_Cambio(false, true);
}

void TFrame_Propiedades::DateTimePickerExit() {
  DateTimePicker->hide();
  Devuelve_Foco();
}

void TFrame_Propiedades::TrackBarPropChange() {
  if (!Elemento() || id_elem_ != id_elem_editado_) return;
  TValCampo v;
  v.Pon_Valor(Valor_Fraccion(TrackBarProp->value()));
  // QString::number writes a decimal point whatever the system language, so the text form does not
  // vary with it.
  v.Texto = QString::number(v.Valor()).toUtf8().constData();
  Asigna_Valor(id_editado_, v);
  Tras_Cambio(false, true);
}

void TFrame_Propiedades::TrackBarPropExit() {
  TrackBarProp->hide();
  Devuelve_Foco();
}

// ---------------------------------------------------------------- dialogs

void TFrame_Propiedades::Abre_Dialogo(TEditorCampo editor, int fila, int id, TValCampo& v) {
  TElementoGPS* e = Elemento();
  if (!e) return;
  const uint64_t propio = id_elem_;
  // A dialog runs its own event loop, and meanwhile the element can be deleted or replaced in the
  // grid. Each case asks this before touching e again; the id is compared too, because a new
  // element could occupy the same address.
  auto sigue = [&] { return Elemento() == e && id_elem_ == propio; };
  switch (editor) {
    case EDITOR_COORDENADA: {
      auto* punto = static_cast<TPuntoCoord*>(v.Data2 ? v.Data2 : v.Data);
      if (!punto) return;
      // The dialog works on a copy, so cancelling leaves the element's point as it was.
      TPuntoCoord copia = *punto;
      TForm_Dialog_Coords d(this);
      DString titulo;
      Nombre_Campo(id, titulo);
      if (!d.Ejecuta(copia, titulo.Texto(), false, -1) || !sigue()) return;
      // The undo step is noted before the point is overwritten, or it would record the new
      // position as the old one. An element still held by its caller is not in the document and
      // gets no step.
      if (visor_ && !elem_propio_) visor_->Undo_Elementos.Anota_Edicion(e, UNDO_CAMBIADO);
      // The value's object may be renewed meanwhile: asked again.
      TValCampo nuevo;
      e->Retorna_Val_Campo_Global(id, nuevo, false, false);
      auto* destino = static_cast<TPuntoCoord*>(nuevo.Data2 ? nuevo.Data2 : nuevo.Data);
      if (!destino) return;
      *destino = copia;
      Asigna_Valor(id, nuevo);
      e->Marca_Modificado();
      Tras_Cambio(true, false);
      return;
    }
    case EDITOR_FICHERO: {
      TStringNomFitx nombre(v.Texto);
      if (!Dialogo_Fichero(Tipo_Datos_Fichero_Campo(id), nombre, DIALOGO_ABRIR, "") || !sigue()) return;
      TValCampo nuevo;
      nuevo.Texto = nombre.Texto();
      Asigna_Valor(id, nuevo);
      Tras_Cambio(false, false);
      return;
    }
    case EDITOR_FUENTE: {
      auto* registro = static_cast<LOGFONT*>(v.Data2);
      // With no font of its own the field starts from the configured one, or from the default when
      // there is no configuration.
      LOGFONT copia = TFontConfig::Fuente_Defecto();
      if (!registro && config) config->Fuente_Balizas.Get_Fuente(copia);
      bool ok = false;
      const QFont elegida = QFontDialog::getFont(&ok, Fuente_Qt(registro ? *registro : copia), this);
      if (!ok || !sigue()) return;
      // Noted before Fuente_Windows writes over the font the field already has, for the same
      // reason as with the coordinates.
      if (visor_ && !elem_propio_) visor_->Undo_Elementos.Anota_Cambio_Campo(e, id);
      TValCampo nuevo;
      e->Retorna_Val_Campo_Global(id, nuevo, false, false);
      if (auto* actual = static_cast<LOGFONT*>(nuevo.Data2)) {
        Fuente_Windows(elegida, *actual);
      } else {
        Fuente_Windows(elegida, copia);
        // The local copy exists only until this method returns, so whatever stores the value must
        // take the contents and not the pointer.
        nuevo.Data2 = &copia;
      }
      Asigna_Valor(id, nuevo);
      Tras_Cambio(false, true);
      return;
    }
    case EDITOR_ADJUNTOS: {
      auto* contenedor = static_cast<TContenedor*>(v.Data2);
      // The frame receives the address of this pointer, so it can supply a container when the
      // element had none; comparing it with the original afterwards shows whether that happened.
      TContenedor* producido = contenedor;
      QDialog d(window(), Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
      d.setObjectName("Form_Adjuntos");
      d.setWindowTitle(Ed_Q(Idioma_DorodEDE.Texto(124)));
      auto* capas = new QVBoxLayout(&d);
      capas->setContentsMargins(0, 0, 0, 0);
      auto* frame = new TFrame_Contenedor(&d);
      capas->addWidget(frame);
      frame->Muestra(e, &producido);
      d.adjustSize();
      if (QWidget* w = window()) d.move(w->geometry().center() - d.rect().center());
      d.exec();
      if (!sigue()) return;
      bool cambio = frame->Modificado;
      // The new container is handed to the element here. Changes inside an existing one were made
      // in place, and the frame's Modificado tells of them.
      if (!contenedor && producido) {
        TValCampo nuevo;
        nuevo.Data2 = producido;
        e->Asigna_Val_Campo(id, nuevo);
        cambio = true;
      }
      if (!cambio) return;
      if (visor_) visor_->Zoom_Todo(false, nullptr);
      Tras_Cambio(false, true);
      return;
    }
    case EDITOR_MEMO: {
      DString texto = v.Texto;
      TForm_Edit_Memo d(this);
      const bool ok = d.Edita(texto);
      // Asked before looking at the answer, because the rebuild at the end also runs after a
      // cancel and must not act for another element.
      if (!sigue()) return;
      if (ok) {
        TValCampo nuevo;
        nuevo.Texto = texto;
        Asigna_Valor(id, nuevo);
        if (visor_) visor_->Zoom_Todo(false, nullptr);
        e->Marca_Modificado();
      }
      Rellena(fila);
      return;
    }
    case EDITOR_PROYECCION: {
      auto* proyeccion = static_cast<TProyeccion*>(v.Data2 ? v.Data2 : v.Data);
      // With neither pointer set there is no projection to edit, and none is created.
      if (!proyeccion) return;
      TForm_Proyeccion d(this);
      if (!d.Ejecuta(*proyeccion, nullptr) || !sigue()) return;
      Asigna_Valor(id, v);
      e->Marca_Modificado();
      Tras_Cambio(true, true);
      return;
    }
    default: return;
  }
}
