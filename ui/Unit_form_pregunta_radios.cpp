/*
 * Offers a list of options as radio buttons and returns the position of the chosen one. Pregunta
 * rebuilds the buttons on each call, so one dialog can be reused with different lists. Botones,
 * the group ids and ItemIndex share one numbering, from 0 in the order the buttons were made.
 */
#include "Unit_form_pregunta_radios.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Fichero_idioma.h"
#include "Unit_form_textos.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"

using ui_textos::Q;

TForm_Pregunta_Radios::TForm_Pregunta_Radios(QWidget* padre) : QDialog(padre) {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 12, 8, 8);
  RadioGroup = new QGroupBox(this);
  RadioGroup->setMinimumSize(413, 97);
  new QVBoxLayout(RadioGroup);
  v->addWidget(RadioGroup, 1);
  grupo_ = new QButtonGroup(this);
  grupo_->setExclusive(true);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  BotOk = new QPushButton(QStringLiteral("OK"), this);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  v->addLayout(h);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  Aplica_Fuente_Form(this, nullptr, 0);
}

int TForm_Pregunta_Radios::ItemIndex() const {
  for (size_t i = 0; i < Botones.size(); ++i)
    if (Botones[i]->isChecked()) return int(i);
  return -1;
}

void TForm_Pregunta_Radios::Pon_ItemIndex(int i) {
  // An exclusive group cannot uncheck its last button by itself.
  grupo_->setExclusive(false);
  // An index that matches no button, such as -1, leaves them all unchecked.
  for (size_t k = 0; k < Botones.size(); ++k) Botones[k]->setChecked(int(k) == i);
  grupo_->setExclusive(true);
}

void TForm_Pregunta_Radios::BotOkClick() {
  // With nothing selected OK does nothing and the dialog stays open.
  if (ItemIndex() >= 0) accept();
}

bool TForm_Pregunta_Radios::Pregunta(const Vector<DString>& opciones, int& indice, const char* titulo,
                                     const char* titulo_grupo) {
  for (QRadioButton* b : Botones) {
    // The old buttons leave the group and are deleted before the list is cleared, so neither keeps
    // a dangling pointer.
    grupo_->removeButton(b);
    delete b;
  }
  Botones.clear();
  for (int i = opciones.Primer_Indice(); i < opciones.Primer_Indice() + opciones.Num_Elems(); ++i) {
    // Gaps in the options get no button, and the numbering closes over them: with options at 0 and
    // 2 only, the second button is number 1, and that is what indice means.
    if (!opciones.Existe(i)) continue;
    auto* b = new QRadioButton(Q(opciones.Elem_Const(i).Texto()), RadioGroup);
    RadioGroup->layout()->addWidget(b);
    grupo_->addButton(b, int(Botones.size()));
    Botones.push_back(b);
  }
  // Must follow the creation of the buttons, as it can only check those already in Botones.
  Pon_ItemIndex(indice);
  setWindowTitle(Q(titulo));
  RadioGroup->setTitle(Q(titulo_grupo));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&Aceptar"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
  adjustSize();
  if (exec() != QDialog::Accepted) return false;
  // BotOkClick accepts only with a button checked, so an OK does not bring -1 back.
  indice = ItemIndex();
  return true;
}
