/*
 * Gives a form and the controls below it a face and a pixel size, grows a form until a given
 * control fits in it, and converts between LOGFONT and QFont. Aplica_Fuente_Form sets the form's
 * own font and then has Visita walk the widget tree, where Clase_De decides for each widget
 * whether it takes the font, whether its children are visited, or both. The two font conversions
 * stand apart from that walk.
 */
#include "Unit_form_fuente.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Logfont.h"
#include "Version_programa.h"

namespace {

// A family that draws Japanese, or an empty name when none is installed.
QString Familia_Japonesa() {
  const QStringList f = QFontDatabase::families(QFontDatabase::Japanese);
  return f.isEmpty() ? QString() : f.first();
}

struct Fuente {
  QString cara;  // empty: the widget keeps its face
  int tamanyo;

  void Aplica(QWidget* w) const {
    // An empty face leaves the widget untouched, even when a size is given.
    if (cara.isEmpty()) return;
    // Starting from the widget's present font keeps its weight, slant and other attributes; only
    // family and size change.
    QFont f = w->font();
    f.setFamily(cara);
    if (tamanyo > 0) f.setPixelSize(tamanyo);
    w->setFont(f);
  }
};

// The Part's kinds in their order: those that take the font, and those that
// take it and pass it on.
enum class Clase { Toma, Toma_Y_Pasa, Pasa };

// The first match wins, and qobject_cast also matches derived classes, so the order of the tests
// is part of the result.
Clase Clase_De(QWidget* w) {
  if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return Clase::Toma;  // memo
  if (qobject_cast<QLineEdit*>(w)) return Clase::Toma;                                     // edit
  if (qobject_cast<QRadioButton*>(w)) return Clase::Toma;
  if (qobject_cast<QGroupBox*>(w)) return Clase::Toma_Y_Pasa;   // group box, radio group
  if (qobject_cast<QTableView*>(w)) return Clase::Toma;         // draw grid
  if (qobject_cast<QComboBox*>(w)) return Clase::Toma;
  // A tab page has no class of its own to test for: QTabWidget keeps its pages in an inner
  // QStackedWidget, so a page is known by its parent and grandparent.
  if (w->parentWidget() && qobject_cast<QStackedWidget*>(w->parentWidget()) &&
      qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
    return Clase::Toma_Y_Pasa;  // tab sheet
  if (qobject_cast<QTabWidget*>(w)) return Clase::Toma_Y_Pasa;  // page control
  if (qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w)) return Clase::Toma_Y_Pasa;
  if (qobject_cast<QPushButton*>(w)) return Clase::Toma;
  if (qobject_cast<QLabel*>(w)) return Clase::Toma;
  if (qobject_cast<QListView*>(w)) return Clase::Toma;  // list box, check list box
  if (qobject_cast<QCheckBox*>(w)) return Clase::Toma;
  return Clase::Pasa;
}

void Visita(QWidget* padre, const Fuente& f) {
  for (QObject* o : padre->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // The children of a QObject need not be widgets; layouts and actions are skipped here.
    if (!w) continue;
    const Clase c = Clase_De(w);
    if (c != Clase::Pasa) f.Aplica(w);
    // Toma ends the descent, so the inner parts of a control, such as the line edit inside an
    // editable combo box, are not visited.
    if (c != Clase::Toma) Visita(w, f);
  }
}

}  // namespace

void Aplica_Fuente_Form(QWidget* form, const char* cara, int tamanyo) {
  if (!form) return;
  Fuente f{cara && *cara ? QString::fromUtf8(cara) : QString(), tamanyo};
  // A face given by the caller wins over the Japanese family. In this branch f.cara stays empty,
  // so the Aplica and Visita calls below change nothing.
  if (Juego_Caracteres_Interfaz() == 128 && f.cara.isEmpty()) {
    const QString j = Familia_Japonesa();
    if (!j.isEmpty()) {
      QFont ff = form->font();
      ff.setFamily(j);
      form->setFont(ff);  // the controls inherit it
    }
  }
  f.Aplica(form);
  Visita(form, f);
}

void Ajusta_Form_A_Control(QWidget* form, QWidget* control, int margen_abajo, int margen_derecha) {
  if (!form || !control) return;
  // mapTo needs form to be an ancestor of control, at whatever depth.
  const QPoint esquina = control->mapTo(form, QPoint(0, 0));
  const int alto = esquina.y() + control->height() + margen_abajo;
  const int ancho = esquina.x() + control->width() + margen_derecha;
  const QSize actual = form->size();
  if (alto > actual.height() || ancho > actual.width())
    form->resize(std::max(actual.width(), ancho), std::max(actual.height(), alto));
}

QFont Fuente_Qt(const LOGFONT& f) {
  // One byte more than the field, because a face name that fills lfFaceName has no terminator of
  // its own.
  char cara[sizeof f.lfFaceName + 1];
  std::memcpy(cara, f.lfFaceName, sizeof f.lfFaceName);
  cara[sizeof f.lfFaceName] = 0;
  QFont q(QString::fromUtf8(cara));
  // The sign of the height is dropped, and 0 keeps Qt's default size.
  if (f.lfHeight != 0) q.setPixelSize(std::max(1, std::abs(f.lfHeight)));
  // Rounded down to a multiple of ten and kept within 100 to 900: 455 gives 450, and 5 gives 0 and
  // then 100.
  if (f.lfWeight > 0) q.setWeight(QFont::Weight(std::clamp(f.lfWeight / 10 * 10, 100, 900)));
  q.setItalic(f.lfItalic != 0);
  q.setUnderline(f.lfUnderline != 0);
  q.setStrikeOut(f.lfStrikeOut != 0);
  return q;
}

// Fields of f that are not assigned here keep the caller's values.
void Fuente_Windows(const QFont& q, LOGFONT& f) {
  const QByteArray cara = q.family().toUtf8();
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  // At most the field's size less one is copied, so the last zero from memset remains as
  // terminator.
  std::memcpy(f.lfFaceName, cara.constData(), std::min<size_t>(size_t(cara.size()), sizeof f.lfFaceName - 1));
  // pixelSize() is -1 for a font set in points; the size is then converted at 96 dots per inch, so
  // 9 points give 12 pixels and a height of -12.
  const int px = q.pixelSize() > 0 ? q.pixelSize() : int(std::lround(q.pointSizeF() * 96.0 / 72.0));
  f.lfHeight = -std::max(1, px);
  f.lfWeight = int(q.weight());
  f.lfItalic = q.italic() ? 1 : 0;
  f.lfUnderline = q.underline() ? 1 : 0;
  f.lfStrikeOut = q.strikeOut() ? 1 : 0;
}
