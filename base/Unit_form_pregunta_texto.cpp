/*
 * Asks the user for one text and stores the answer in the caller's string. Both Pregunta_Texto
 * overloads end in Pregunta, which calls the installed replacement if there is one, and otherwise
 * loads the inputs into the single shared form and runs it modally. Showing the form triggers
 * FormActivate, which chooses and fills the input control; BotOkClick later reads the answer from
 * the control chosen by the same rule. Since the form outlives each question, every input has to
 * be set again before exec.
 */
#include "Unit_form_pregunta_texto.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"

namespace {

TPreguntaTexto g_pregunta = nullptr;
// Becomes null by itself when the form is destroyed, so Borra_Form may run with nothing left to
// delete.
QPointer<TForm_InputDialog> g_form;

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Without a line from the language file the built-in text is used; the & in it marks the shortcut
// letter.
QString Linea_Windows(const TIdiomaLinea* l, const char* defecto) {
  return l ? QString::fromUtf8(l->Texto.Texto()) : QString::fromUtf8(defecto);
}

// The form has no owner: it goes with the application, before the widgets'
// machinery does.
void Borra_Form() { delete g_form.data(); }

}  // namespace

TForm_InputDialog::TForm_InputDialog() : QDialog(nullptr) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(357, 201);
  LabelPregunta = new QLabel(this);
  LabelPregunta->setGeometry(8, 8, 337, 49);
  LabelPregunta->setWordWrap(true);
  LabelPregunta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The memo, the combo box and the line edit share the same top left corner; FormActivate sets
  // which of them is visible.
  MemoRespuesta = new QPlainTextEdit(this);
  MemoRespuesta->setGeometry(8, 64, 337, 73);
  ComboBoxRespuesta = new QComboBox(this);
  ComboBoxRespuesta->setEditable(true);
  ComboBoxRespuesta->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxRespuesta->setGeometry(8, 64, 337, 21);
  EditRespuesta = new QLineEdit(this);
  EditRespuesta->setGeometry(8, 64, 265, 21);
  PanelBottom = new QWidget(this);
  PanelBottom->setGeometry(8, 152, 341, 41);
  BotOk = new QPushButton(PanelBottom);
  BotOk->setGeometry(176, 8, 75, 25);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(PanelBottom);
  BotCancel->setGeometry(260, 8, 75, 25);
  // OK goes through BotOkClick, which can refuse to close, while Cancel closes at once and leaves
  // the answer as it was.
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Each exec shows the form anew, so this is where the inputs set by Pregunta reach the controls.
void TForm_InputDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TForm_InputDialog::FormActivate() {
  setWindowTitle(Q(Titulo.Texto()));
  LabelPregunta->setText(Q(Pregunta.Texto()));
  const QString actual = Respuesta ? Q(Respuesta->Texto()) : QString();
  const bool con_lista = Opciones != nullptr;
  EditRespuesta->setVisible(!con_lista && !Multilinea);
  ComboBoxRespuesta->setVisible(con_lista);
  MemoRespuesta->setVisible(Multilinea);
  if (con_lista) {
    // The shared form still holds the proposals of the previous question.
    ComboBoxRespuesta->clear();
    // The indices start at Primer_Indice, which need not be 0, and those without an element are
    // skipped.
    for (int i = Opciones->Primer_Indice(); i < Opciones->Primer_Indice() + Opciones->Num_Elems(); ++i)
      if (Opciones->Existe(i)) ComboBoxRespuesta->addItem(Q(Opciones->Elem_Const(i).Texto()));
  }
  // The text is set after the list is filled, because the first item added to an empty combo box
  // becomes current and puts its own text in the edit line.
  if (Multilinea)
    MemoRespuesta->setPlainText(actual);
  else if (con_lista)
    ComboBoxRespuesta->setEditText(actual);
  else
    EditRespuesta->setText(actual);
  BotOk->setText(Linea_Windows(Idioma_Windows.Aceptar, "&Aceptar"));
  BotCancel->setText(Linea_Windows(Idioma_Windows.Cancelar, "&Cancelar"));
  if (Multilinea)
    MemoRespuesta->setFocus();
  else if (con_lista)
    ComboBoxRespuesta->setFocus();
  else
    EditRespuesta->setFocus();
  // With the constructor's geometry the panel needs 8 + 341 + 8 = 357 by 152 + 41 + 8 = 201,
  // exactly the initial size, so nothing grows unless the form has become smaller.
  Ajusta_Form_A_Control(this, PanelBottom, 8, 8);
}

void TForm_InputDialog::BotOkClick() {
  // Same precedence as in FormActivate: memo, then combo box, then line edit.
  const QString t = Multilinea ? MemoRespuesta->toPlainText()
                    : Opciones ? ComboBoxRespuesta->currentText()
                               : EditRespuesta->text();
  // With nothing typed the click has no effect and the form stays open.
  if (t.isEmpty()) return;
  if (Respuesta) {
    *Respuesta = t.toUtf8().constData();
    Respuesta->Quita_Espacios();
  }
  accept();
}

TForm_InputDialog& Form_Pregunta_Texto() {
  // Null before the first question and again once the form has been destroyed; a new one is made
  // in both cases.
  if (!g_form) {
    g_form = new TForm_InputDialog;
    qAddPostRoutine(Borra_Form);
  }
  return *g_form;
}

// A null f brings the form back into use.
void Pon_Pregunta_Texto(TPreguntaTexto f) { g_pregunta = f; }

namespace {

bool Pregunta(const char* pregunta, const char* titulo, DString& respuesta, const Vector<DString>* opciones,
              uint8_t multilinea, uint8_t password, QWidget* padre) {
  // The replacement gets no list, memo or password setting, and its result is returned as it is.
  if (g_pregunta) return g_pregunta(pregunta, titulo, respuesta);
  TForm_InputDialog& f = Form_Pregunta_Texto();
  f.Pregunta = pregunta ? pregunta : "";
  f.Titulo = titulo ? titulo : "";
  // The form keeps pointers to the answer and the proposals, not copies, so both are cleared as
  // soon as exec returns.
  f.Respuesta = &respuesta;
  f.Opciones = opciones;
  f.Multilinea = multilinea;
  // Set on every call in both directions, or a plain question after a password one would still be
  // masked.
  f.EditRespuesta->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
  // Qt's own mask glyph is a dot; the answer shows as asterisks.
  f.EditRespuesta->setStyleSheet(password ? QStringLiteral("lineedit-password-character: 42") : QString());
  // Over the middle of the main window, as the program's forms open.
  QWidget* principal = QApplication::activeWindow();
  if (principal == &f) principal = nullptr;
  if (!principal) principal = padre;
  if (principal) {
    // A centre of (500, 400) and a form of 357 by 201 give a corner at (500 - 178, 400 - 100) =
    // (322, 300).
    const QRect g = principal->window()->frameGeometry();
    f.move(g.center() - QPoint(f.width() / 2, f.height() / 2));
  }
  const bool ok = f.exec() == QDialog::Accepted;
  f.Respuesta = nullptr;
  f.Opciones = nullptr;
  return ok;
}

}  // namespace

bool Pregunta_Texto(const char* pregunta, const char* titulo, DString& respuesta, const Vector<DString>* opciones,
                    uint8_t /*reservado*/, uint8_t multilinea, uint8_t password) {
  return Pregunta(pregunta, titulo, respuesta, opciones, multilinea, password, nullptr);
}

bool Pregunta_Texto(const char* mensaje, const char* titulo, DString& texto, QWidget* padre) {
  return Pregunta(mensaje, titulo, texto, nullptr, 0, 0, padre);
}
