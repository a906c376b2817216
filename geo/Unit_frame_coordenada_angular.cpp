/*
 * Shows one coordinate value and reads it back, either as an angle split over number, minutes,
 * seconds and hemisphere, or as a plane number in a single field. Muestra_Valor and Muestra_Texto
 * store the axis and system, let Prepara_Campos lay out the fields for them, and then fill these.
 * Typing in the number field runs EditGr2Change, which cleans the text and has Rellena_Numero
 * write it again with its formats before OnCambio is fired. actualizando_ silences OnCambio during
 * filling, while the two file-wide flags stop the handlers from re-entering themselves. Lee_Valor
 * turns the fields back into a number.
 */
#include "Unit_frame_coordenada_angular.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_textos.h"

namespace {

// Shared by every angle frame: a change handler that refills its own field
// must not run again for the change it makes.
bool En_Cambio_Numero = false;
bool En_Cambio_Seleccion = false;

// Holds a flag true for the length of a scope, early returns included. It ends by setting false
// and not the earlier value, so a handler must test the flag before creating one.
struct Bandera {
  bool& b;
  explicit Bandera(bool& f) : b(f) { b = true; }
  ~Bandera() { b = false; }
};

// How many final digits Rellena_Numero colours blue; 3 when there is no configuration.
int Cifras_Azules() { return config ? config->Proyection_Blue_Nums.Valor() : 3; }

using geo_textos::Q;

constexpr int Izquierda_Numero = 30;
constexpr int Alto_Diseno = 14;

}  // namespace

TFrame_Coordenada_Angular::TFrame_Coordenada_Angular(QWidget* padre) : QWidget(padre) {
  St = Crea_Control<QLabel>(this, "St", 0, 2, Izquierda_Numero - 2, 16);
  St->setText("LAT");
  EditGr2 = new QTextEdit(this);
  EditGr2->setObjectName("EditGr2");
  // Pasted text arrives without formatting, so the fonts and colours stay those that
  // Rellena_Numero sets.
  EditGr2->setAcceptRichText(false);
  EditGr2->setLineWrapMode(QTextEdit::NoWrap);
  EditGr2->setWordWrapMode(QTextOption::NoWrap);
  EditGr2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  EditGr2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  EditGr2->setFrameShape(QFrame::Box);
  EditGr2->document()->setDocumentMargin(0);
  // Tab moves on to the next field instead of entering a tab character.
  EditGr2->setTabChangesFocus(true);
  EditGr2->setGeometry(Izquierda_Numero, 0, 121, Alto_Diseno);
  alto_diseno_ = Alto_Diseno;
  LabelMetros = new QLabel(this);
  LabelMetros->setObjectName("LabelMetros");
  EditMin = new QLineEdit(this);
  EditMin->setObjectName("EditMin");
  LabelMin = new QLabel("'", this);
  LabelMin->setObjectName("LabelMin");
  EditSeg = new QLineEdit(this);
  EditSeg->setObjectName("EditSeg");
  LabelSeg = new QLabel("\"", this);
  LabelSeg->setObjectName("LabelSeg");
  ComboBoxSigno = new QComboBox(this);
  ComboBoxSigno->setObjectName("ComboBoxSigno");
  for (QLineEdit* e : {EditMin, EditSeg}) e->setFixedHeight(Alto_Diseno + 4);
  ComboBoxSigno->setFixedSize(40, 20);

  // actualizando_ starts as true, so none of these handlers fires OnCambio before the first
  // Muestra_Valor or Muestra_Texto has finished. The hemisphere box has no handler; Lee_Valor
  // reads it when asked.
  connect(EditGr2, &QTextEdit::textChanged, this, [this] { EditGr2Change(); });
  connect(EditGr2, &QTextEdit::cursorPositionChanged, this, [this] { EditGr2SelectionChange(); });
  connect(EditMin, &QLineEdit::textChanged, this, [this] { EditMinChange(); });
  connect(EditSeg, &QLineEdit::textChanged, this, [this] { EditSegChange(); });
  resize(230, 24);
}

QString TFrame_Coordenada_Angular::Texto_Numero() const {
  QString t = EditGr2->toPlainText();
  // toPlainText puts a newline between blocks, and the number has to come out as one line.
  t.remove(QChar('\n')).remove(QChar('\r'));
  return t;
}

// ---------------------------------------------------------------- layout

void TFrame_Coordenada_Angular::Prepara_Campos() {
  // The optional fields are hidden first and the current mode then shows those it needs, so
  // nothing remains from an earlier mode or system. latitud_ and sistema_ must be set before this
  // runs.
  for (QWidget* w : {static_cast<QWidget*>(EditMin), static_cast<QWidget*>(LabelMin),
                     static_cast<QWidget*>(EditSeg), static_cast<QWidget*>(LabelSeg),
                     static_cast<QWidget*>(ComboBoxSigno)})
    w->hide();
  ComboBoxSigno->clear();
  if (latitud_)
    ComboBoxSigno->addItems({"N", "S"});
  else
    ComboBoxSigno->addItems({"E", "W"});
  // Adding items to an empty box selects the first one. Going back to -1 means no hemisphere is
  // chosen, which Lee_Valor refuses in the modes that use the box.
  ComboBoxSigno->setCurrentIndex(-1);

  auto coloca_etiqueta = [](QLabel* l, int x, int y) {
    l->adjustSize();
    l->move(x, y);
    l->show();
  };
  auto derecha = [](QWidget* w) { return w->x() + w->width(); };

  if (Geografico()) {
    St->setText(latitud_ ? "LAT" : "LON");
    int modo = Modo_Grados_Configurado();
    int ancho = EditGr2->width();
    // Modes 1 and 2 have a separate minutes field, so 30 pixels are enough for the degrees; modes
    // 0, 3 and 4 hold the whole angle in this field.
    switch (modo) {
      case 0: case 3: case 4: ancho = 121; break;
      case 1: case 2: ancho = 30; break;
      default: break;
    }
    EditGr2->setGeometry(Izquierda_Numero, 0, ancho, alto_diseno_);
    LabelMetros->setText(Q(Idioma_DorodEDE.Texto(97)));
    coloca_etiqueta(LabelMetros, derecha(EditGr2) + 2, 0);
    // ultimo follows the rightmost visible piece, after which the hemisphere box and the frame's
    // right edge are placed.
    QWidget* ultimo = LabelMetros;
    int hueco = 5;
    bool signo = false;
    if (modo == 3) {
      LabelMetros->setText("gr");
      // Placed again because the label's size depends on its new text.
      coloca_etiqueta(LabelMetros, derecha(EditGr2) + 2, 8);
    } else if (modo >= 0 && modo <= 2) {
      signo = true;
      if (modo >= 1) {
        // In mode 1 minutes are the last number and get 80 pixels; in mode 2 they get 25 and
        // seconds follow.
        EditMin->setGeometry(derecha(LabelMetros) + 3, 0, modo == 1 ? 80 : 25, EditMin->height());
        EditMin->show();
        coloca_etiqueta(LabelMin, derecha(EditMin) + 3, 0);
        ultimo = LabelMin;
      }
      if (modo == 2) {
        EditSeg->setGeometry(derecha(LabelMin) + 5, 0, 40, EditSeg->height());
        EditSeg->show();
        coloca_etiqueta(LabelSeg, derecha(EditSeg) + 5, 0);
        ultimo = LabelSeg;
        hueco = 7;
      }
    }
    int fin = derecha(ultimo);
    if (signo) {
      ComboBoxSigno->move(fin + hueco, 0);
      ComboBoxSigno->show();
      fin = derecha(ComboBoxSigno);
    }
    resize(fin + 5, std::max(alto_diseno_ + 4, 24));
  } else {
    // Twice the height of an angle field, because Rellena_Numero writes plane numbers in 12 point
    // bold against 8 point for angles.
    EditGr2->setGeometry(Izquierda_Numero, 0, 121, 2 * alto_diseno_);
    St->setText(latitud_ ? "y:" : "x:");
    LabelMetros->setText("m ");
    coloca_etiqueta(LabelMetros, derecha(EditGr2) + 2, 8);
    resize(230, 2 * alto_diseno_);
  }
  // Comes last so that a caption replaces the axis name set above. Muestra_Texto does not change
  // the caption, so one given to Muestra_Valor stays until the next Muestra_Valor.
  if (con_titulo_) St->setText(titulo_);
}

// ---------------------------------------------------------------- display

void TFrame_Coordenada_Angular::Muestra_Texto(bool latitud, const char* texto, int sistema) {
  actualizando_ = true;
  latitud_ = latitud;
  sistema_ = sistema < 0 ? Sistema_Configurado() : sistema;
  Prepara_Campos();
  // This still runs EditGr2Change, which formats the text and cuts it to the permitted length;
  // actualizando_ holds back just the notification.
  EditGr2->setPlainText(Q(texto));
  EditMin->clear();
  EditSeg->clear();
  actualizando_ = false;
}

void TFrame_Coordenada_Angular::Muestra_Valor(bool latitud, double valor, bool valida, int sistema,
                                              const char* titulo) {
  actualizando_ = true;
  latitud_ = latitud;
  sistema_ = sistema < 0 ? Sistema_Configurado() : sistema;
  con_titulo_ = titulo != nullptr;
  titulo_ = Q(titulo);
  Prepara_Campos();
  EditGr2->clear();
  EditMin->clear();
  EditSeg->clear();
  // With valida false the fields stay empty and no hemisphere is selected.
  if (valida) {
    if (Geografico()) {
      DString d, m, s;
      if (Modo_Grados_Configurado() == 3) {
        // Grads have no hemisphere box here: the number keeps its sign.
        double grados = latitud_ ? valor : valor - Meridiano_Paris;
        // A right angle is 90 degrees or 100 grads, so a latitude of 45 gives 50.0000000.
        // Longitudes are first counted from Meridiano_Paris.
        d.Formatea("%.7f", grados * 100 * (1.0 / 90));
      } else {
        Descompone_Grados(latitud_, valor, d, m, s);
      }
      EditGr2->setPlainText(Q(d.Texto()));
      EditMin->setText(Q(m.Texto()));
      EditSeg->setText(Q(s.Texto()));
      // Set after the number, because EditGr2Change may move the box when the text contains a
      // hemisphere letter. Zero counts as N or E.
      ComboBoxSigno->setCurrentIndex(valor >= 0 ? 0 : 1);
    } else {
      DString t;
      // The whole-metre branch rounds halves upwards: 2.5 gives 3 and -2.5 gives -2. A small
      // negative such as -0.3 prints as 0, without a minus sign.
      if (Precision_Display_Configurada() == 2) {
        t.Pon_Decimales(2);
        t.Anade_Real(valor);
      } else {
        // Rounded to the nearest metre on both sides of zero.
        t.Formatea("%.0f", std::floor(valor + 0.5));
      }
      EditGr2->setPlainText(Q(t.Texto()));
    }
  }
  actualizando_ = false;
}

// ---------------------------------------------------------------- reading

bool TFrame_Coordenada_Angular::Lee_Texto(DString& texto, bool errores) {
  // Tests for an empty field and nothing else; whether the text is a number is left to the caller.
  texto = Texto_Numero().toStdString();
  if (texto.Es_Vacia()) {
    if (errores) MsgError(latitud_ ? 1 : 0);
    return false;
  }
  return true;
}

// Returns false for an empty number, a missing hemisphere or text that Compone_Grados rejects.
// errores decides whether the user sees a message, not whether the value is accepted.
bool TFrame_Coordenada_Angular::Lee_Valor(double& valor, bool errores) {
  std::string grados = Texto_Numero().toStdString();
  if (grados.empty()) {
    if (errores) MsgError(latitud_ ? 1 : 0);
    return false;
  }
  std::string minutos = EditMin->text().toStdString();
  std::string segundos = EditSeg->text().toStdString();
  int signo = 1;
  int modo = Modo_Grados_Configurado();
  DString error;
  bool ok;
  if (Geografico()) {
    // Grads and signed degrees carry the sign in the number: no hemisphere box.
    if (modo != 3 && modo != 4) {
      int i = ComboBoxSigno->currentIndex();
      if (i < 0) {
        if (errores) {
          QApplication::beep();
          MsgError(4);
        }
        return false;
      }
      // Item 1 is S or W, so the sign comes from the box and not from the typed number.
      if (i == 1) signo = -1;
    }
    ok = Compone_Grados(latitud_, valor, grados.c_str(), minutos.c_str(), segundos.c_str(), signo, error,
                        true, modo);
  } else {
    // A plane value is a plain number whatever the angle format.
    ok = Compone_Grados(latitud_, valor, grados.c_str(), "", "", signo, error, true, 0);
  }
  if (!ok) {
    if (errores) MsgError(3, error.Texto());
    return false;
  }
  return true;
}

// Kinds 0 and 1 share one text with the axis letter filled in, and detalle is used by kind 3
// alone.
void TFrame_Coordenada_Angular::MsgError(int tipo, const char* detalle) {
  DString texto;
  switch (tipo) {
    case 0: texto = Formatea_Idioma(Idioma_DorodEDE.Texto(24), "X"); break;
    case 1: texto = Formatea_Idioma(Idioma_DorodEDE.Texto(24), "Y"); break;
    case 2: texto = Idioma_DorodEDE.Texto(26); break;
    case 3:
      texto = Idioma_DorodEDE.Texto(25);
      if (detalle) texto.Anade_Texto(detalle);
      break;
    case 4: texto = Idioma_DorodEDE.Texto(55); break;
    default: break;
  }
  plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

// ---------------------------------------------------------------- handlers

void TFrame_Coordenada_Angular::Rellena_Numero(const QString& texto, int columna) {
  // Rebuilds the whole document, since colours belong to runs of text. The edits made here fire
  // textChanged again, so the caller must hold En_Cambio_Numero.
  EditGr2->clear();
  QTextCursor c(EditGr2->document());
  QTextBlockFormat bloque;
  bloque.setAlignment(Qt::AlignRight);
  c.setBlockFormat(bloque);
  QTextCharFormat negro;
  negro.setForeground(QColor(Qt::black));
  if (Geografico()) {
    negro.setFontPointSize(8);
    negro.setFontWeight(QFont::Normal);
    c.insertText(texto, negro);
  } else {
    negro.setFontPointSize(12);
    negro.setFontWeight(QFont::Bold);
    QTextCharFormat azul = negro;
    azul.setForeground(QColor(Qt::blue));
    int n = Cifras_Azules();
    int sep = texto.indexOf('.');
    if (sep < 0) sep = texto.indexOf(',');
    // The separator and the decimals are added to the blue part, so the count applies to the whole
    // digits. With 3 blue digits, 4641234.57 has 10 characters and its separator at 7: n becomes 3
    // + 3 = 6, giving 4641 in black and 234.57 in blue.
    if (sep >= 0) n += static_cast<int>(texto.size()) - sep;
    if (texto.size() > n) {
      c.insertText(texto.left(texto.size() - n), negro);
      c.insertText(texto.right(n), azul);
    } else {
      c.insertText(texto, azul);
    }
  }
  QTextCursor caret(EditGr2->document());
  // Rewriting the text loses the caret, so it goes back to its column, or to the end when the text
  // has become shorter.
  caret.setPosition(std::min(columna, static_cast<int>(texto.size())));
  EditGr2->setTextCursor(caret);
  EditGr2->ensureCursorVisible();
}

void TFrame_Coordenada_Angular::EditGr2Change() {
  QString t = EditGr2->toPlainText();
  if (t.contains("EditGr2") || En_Cambio_Numero) return;
  Bandera b(En_Cambio_Numero);
  if (Geografico()) {
    // Typing a hemisphere letter in the number selects the matching item in the box: n or N in a
    // latitude selects item 0, s or S item 1.
    QString positivo = latitud_ ? "nN" : "eE";
    QString negativo = latitud_ ? "sS" : "wW";
    auto contiene = [&t](const QString& letras) { return t.contains(letras[0]) || t.contains(letras[1]); };
    if (contiene(positivo)) ComboBoxSigno->setCurrentIndex(0);
    if (contiene(negativo)) ComboBoxSigno->setCurrentIndex(1);
  }
  QTextCursor cursor = EditGr2->textCursor();
  // A caret below the first line means a line break was entered or pasted. It is sent to the end
  // of the joined text, and Rellena_Numero limits the column to the final length.
  int columna = cursor.blockNumber() > 0 ? static_cast<int>(t.size()) : cursor.positionInBlock();
  t.remove(QChar('\r')).remove(QChar('\n')).remove(QChar(0x2029)).remove(QChar(0x2028));
  int modo = Modo_Grados_Configurado();
  // In modes 1 and 2 the field holds whole degrees, for which three characters such as 180 are
  // enough; 1234 is cut to 123.
  int maximo = (Geografico() && (modo == 1 || modo == 2)) ? 3 : 11;
  if (t.size() > maximo) t.truncate(maximo);
  Rellena_Numero(t, columna);
  // Called once the text is final but with En_Cambio_Numero still set. That flag is common to all
  // angle frames, so a frame refilled from inside OnCambio skips its own EditGr2Change.
  if (!actualizando_ && OnCambio) OnCambio();
}

void TFrame_Coordenada_Angular::EditGr2SelectionChange() {
  // Rellena_Numero moves the caret while it rebuilds the text, and those moves must not be
  // corrected here.
  if (En_Cambio_Seleccion || En_Cambio_Numero) return;
  Bandera b(En_Cambio_Seleccion);
  QTextCursor c = EditGr2->textCursor();
  if (c.blockNumber() == 0) return;
  // Enter moved the caret to a second line: back to the end of the number.
  EditGr2->verticalScrollBar()->setValue(0);
  QTextCursor fin(EditGr2->document()->firstBlock());
  fin.movePosition(QTextCursor::EndOfBlock);
  EditGr2->setTextCursor(fin);
}

// Minutes and seconds are not reformatted or cut; the change is just reported, and their content
// is checked when Lee_Valor passes it to Compone_Grados.
void TFrame_Coordenada_Angular::EditMinChange() {
  if (!actualizando_ && OnCambio) OnCambio();
}

void TFrame_Coordenada_Angular::EditSegChange() {
  if (!actualizando_ && OnCambio) OnCambio();
}
