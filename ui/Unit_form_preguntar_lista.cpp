/*
 * Runs a modal list question and returns the row picked. The constructor builds the widgets once;
 * Pregunta refills them for each question and blocks in exec(). Meanwhile BotOkClick, reached from
 * OK or a double click, stores the row in elegido_ and closes the dialog, and Pregunta then reads
 * it.
 */
#include "Unit_form_preguntar_lista.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Fichero_idioma.h"
#include "Unit_form_textos.h"
#include "Idioma_gps.h"

using ui_textos::Q;

TForm_Preguntar_Lista::TForm_Preguntar_Lista(QWidget* padre) : QDialog(padre) {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 8);
  LabelPreg = new QLabel(this);
  LabelPreg->setWordWrap(true);
  v->addWidget(LabelPreg);
  ListBoxSelect = new QListWidget(this);
  v->addWidget(ListBoxSelect, 1);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  BotOk = new QPushButton(this);
  BotCancel = new QPushButton(this);
  BotOk->setDefault(true);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  v->addLayout(h);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  // A double click chooses only on an item.
  connect(ListBoxSelect, &QListWidget::itemDoubleClicked, this, [this] {
    if (ListBoxSelect->currentRow() >= 0) BotOkClick();
  });
}

void TForm_Preguntar_Lista::BotOkClick() {
  // OK carries the OK result even without a selection; the answer is then -1.
  elegido_ = ListBoxSelect->selectedItems().isEmpty() ? -1 : ListBoxSelect->currentRow();
  accept();
}

int TForm_Preguntar_Lista::Pregunta(const Vector<DString>& items, const char* pregunta, int indice,
                                    const char* titulo) {
  ListBoxSelect->clear();
  for (int i = items.Primer_Indice(); i < items.Primer_Indice() + items.Num_Elems(); ++i)
    if (items.Existe(i)) ListBoxSelect->addItem(Q(items.Elem_Const(i).Texto()));
  ListBoxSelect->setCurrentRow(indice);
  if (indice < 0) ListBoxSelect->clearSelection();
  LabelPreg->setText(Q(pregunta));
  setWindowTitle(Q(titulo));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "OK"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  // Reset for each question, so that an earlier answer is not carried over.
  elegido_ = -1;
  // The client area ends 8 pixels right of and below Cancel.
  adjustSize();
  // Places the buttons now, since the size below is worked out from where Cancel ends up.
  layout()->activate();
  const QRect c = BotCancel->geometry();
  // With Cancel at 200,250 and 80 by 25 in size, the height becomes 283 and the width at least
  // 288.
  resize(std::max(width(), c.x() + c.width() + 8), c.y() + c.height() + 8);
  // Cancelling gives -1 as well, so a caller cannot tell it from OK without a selection.
  return exec() == QDialog::Accepted ? elegido_ : -1;
}
