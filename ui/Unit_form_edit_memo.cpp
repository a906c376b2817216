/*
 * Runs a modal editor for one long text. Edita fills the memo from the caller's string, waits for
 * the user and writes the memo back as UTF-8 only on OK. The print button works on whatever the
 * memo holds at that moment, edited or not, and leaves the dialog open. It goes through the
 * program's shared printer, so the printer is checked before anything is painted.
 */
#include "Unit_form_edit_memo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Fichero_idioma.h"
#include "Unit_form_textos.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_fuente.h"
#include "Unit_form_impresora.h"

using ui_textos::Q;

TForm_Edit_Memo::TForm_Edit_Memo(QWidget* padre) : QDialog(padre) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* v = new QVBoxLayout(this);
  Memo = new QPlainTextEdit(this);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  v->addWidget(Memo, 1);
  auto* h = new QHBoxLayout;
  BotPrint = new QPushButton(this);
  h->addWidget(BotPrint);
  h->addStretch(1);
  BotOk = new QPushButton(this);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  v->addLayout(h);
  connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotPrint, &QPushButton::clicked, this, [this] { BotPrintClick(); });
  resize(480, 360);
  Aplica_Fuente_Form(this, nullptr, 0);
}

bool TForm_Edit_Memo::Imprime_Texto(QPrinter& impresora, const QString& texto) {
  // Needed before painting starts: with the full page on, the origin is the corner of the paper,
  // the same frame that fullRectPixels measures in. Otherwise the page margins would add to the
  // 200 units.
  impresora.setFullPage(true);
  QPainter p;
  if (!p.begin(&impresora)) return false;
  const QRect pagina = impresora.pageLayout().fullRectPixels(impresora.resolution());
  // A page of 5000 by 7000 pixels gives a box of 4600 by 6600 starting at (200, 200).
  const QRect caja(200, 200, pagina.width() - 400, pagina.height() - 400);
  p.setClipRect(caja);
  p.drawText(caja, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texto);
  return p.end();
}

void TForm_Edit_Memo::BotPrintClick() {
  QPrinter& impresora = Impresora_Actual();
  const char* error = Error_Impresora(impresora);
  // An empty error text means the printer can be used. With an error nothing is painted and that
  // text is shown; when only the painting fails, text 64 stands in for it.
  if (*error || !Imprime_Texto(impresora, Memo->toPlainText()))
    plat::Message_Box(*error ? error : Idioma_Windows.Texto(64), Idioma_DorodEDE.Texto(1),
                      plat::MB_ICONERROR);
}

bool TForm_Edit_Memo::Edita(DString& texto) {
  setWindowTitle(Q(Idioma_DorodEDE.Texto(1)));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&Aceptar"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
  BotPrint->setText(Q(Idioma_Printer.Texto(6)));
  Memo->setPlainText(Q(texto.Texto()));
  // After Cancel the caller's text is untouched; the memo keeps the discarded edits until the next
  // call fills it again.
  if (exec() != QDialog::Accepted) return false;
  texto = Memo->toPlainText().toUtf8().constData();
  return true;
}
