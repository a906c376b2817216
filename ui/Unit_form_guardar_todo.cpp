/*
 * Asks which of a set of elements to keep for saving, with one ticked row per element. Pregunta
 * fills the list, runs the dialog and then removes from the caller's vector the elements whose
 * rows are unticked. Yes and No both end as accepted and share that removal step; they differ only
 * in the ticks they leave. Row numbers are the link between list and vector, so the list must keep
 * the order in which it was filled.
 */
#include "Unit_form_guardar_todo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Elemento_gps.h"
#include "Fichero_idioma.h"
#include "Unit_form_textos.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Unit_form_fuente.h"

using ui_textos::Q;

TForm_Guardar_Todo::TForm_Guardar_Todo(QWidget* padre) : QDialog(padre) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  LabelPregunta = new QLabel(this);
  LabelPregunta->setWordWrap(true);
  LabelPregunta->setContentsMargins(8, 8, 8, 8);
  v->addWidget(LabelPregunta);
  auto* h = new QHBoxLayout;
  h->setContentsMargins(8, 0, 8, 0);
  CheckListBoxArchivos = new QListWidget(this);
  h->addWidget(CheckListBoxArchivos, 1);
  auto* derecha = new QVBoxLayout;
  BotSi = new QPushButton(this);
  BotNo = new QPushButton(this);
  BotCancel = new QPushButton(this);
  // Enter answers Yes, which keeps the ticked files.
  BotSi->setDefault(true);
  derecha->addWidget(BotSi);
  derecha->addWidget(BotNo);
  derecha->addWidget(BotCancel);
  derecha->addStretch(1);
  h->addLayout(derecha);
  v->addLayout(h, 1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  v->addWidget(StatusBar1);
  connect(BotSi, &QPushButton::clicked, this, [this] { BotSiClick(); });
  connect(BotNo, &QPushButton::clicked, this, [this] { BotNoClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { BotCancelClick(); });
  resize(420, 260);
  Aplica_Fuente_Form(this, nullptr, 0);
}

void TForm_Guardar_Todo::BotSiClick() { accept(); }

// Clears the ticks and accepts, so that Pregunta removes every element and still returns true. The
// caller then goes on with nothing to save, whereas Cancel tells it to stop.
void TForm_Guardar_Todo::BotNoClick() {
  for (int i = 0; i < CheckListBoxArchivos->count(); ++i) CheckListBoxArchivos->item(i)->setCheckState(Qt::Unchecked);
  accept();
}

void TForm_Guardar_Todo::BotCancelClick() { reject(); }

bool TForm_Guardar_Todo::Pregunta(VectorP<TElementoGPS>& elementos) {
  setWindowTitle(Q(Idioma_DorodEDE.Texto(1)));
  LabelPregunta->setText(Q(Idioma_DorodEDE.Texto(179)));
  BotSi->setText(ui_textos::Estandar(Idioma_Windows.Si, "&Si"));
  BotNo->setText(ui_textos::Estandar(Idioma_Windows.No, "&No"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
  CheckListBoxArchivos->clear();
  // Rows count from 0 but the vector from its own first index: with a base of 1, row 0 stands for
  // element 1.
  const int base = elementos.Primer_Indice();
  const int n = elementos.Num_Elems();
  for (int i = base; i < base + n; ++i) {
    DString nombre;
    // A missing element still gets a row, with an empty name, so that the later rows keep matching
    // their elements.
    if (elementos.Existe(i)) nombre = elementos.Elem(i).Fichero.Nombre();
    // Passing the list to the constructor appends the row and gives the list its ownership;
    // clear() deletes it on the next call.
    auto* fila = new QListWidgetItem(Q(nombre.Texto()), CheckListBoxArchivos);
    fila->setFlags(fila->flags() | Qt::ItemIsUserCheckable);
    fila->setCheckState(Qt::Checked);
  }
  if (exec() != QDialog::Accepted) return false;
  // Runs from the last row to the first so that a removal cannot shift elements still to be
  // visited. With rows 1 and 3 of four unticked, element base + 3 goes first and base + 1 is still
  // in its place.
  for (int i = n - 1; i >= 0; --i)
    if (CheckListBoxArchivos->item(i)->checkState() != Qt::Checked) elementos.Borra_Elem(base + i);
  return true;
}
