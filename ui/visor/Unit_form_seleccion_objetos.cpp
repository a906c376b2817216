/*
 * Runs a modal list from which one route or track of a viewer is picked. Both public entries go
 * through Selecciona, which sets the mode and viewer that Rellena and the button handlers read,
 * then waits in exec(). Opening another file adds to the viewer and refills the same list without
 * closing the dialog.
 */
#include "Unit_form_seleccion_objetos.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Dialogo_fichero.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Ruta.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

using ui_textos::Q;

TForm_Seleccion_Objetos::TForm_Seleccion_Objetos(QWidget* padre) : QDialog(padre) {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  ListBoxObjetos = new QListWidget(this);
  v->addWidget(ListBoxObjetos, 1);
  auto* h = new QHBoxLayout;
  h->setContentsMargins(8, 8, 8, 8);
  // This button and BotCancel get their texts in Selecciona, because the mode is not known yet.
  BotAbrirOtro = new QPushButton(this);
  h->addWidget(BotAbrirOtro);
  h->addStretch(1);
  BotOk = new QPushButton(QStringLiteral("OK"), this);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  v->addLayout(h);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  v->addWidget(StatusBar1);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotAbrirOtro, &QPushButton::clicked, this, [this] { BotAbrirOtroClick(); });
  resize(420, 300);
  Aplica_Fuente_Form(this, nullptr, 0);
}

void TForm_Seleccion_Objetos::Rellena() {
  ListBoxObjetos->clear();
  if (!visor_) return;
  if (modo_ == 1) {
    for (TRuta* r : visor_->Rutas.Rutas)
      if (r) ListBoxObjetos->addItem(Q(r->Fichero.Texto()));
  } else {
    for (TVolGPS* t : visor_->Vuelos.Vuelos)
      if (t) ListBoxObjetos->addItem(Q(t->Fichero.Texto()));
  }
}

// The selection is tested first because a list can have a current row while nothing is selected.
void TForm_Seleccion_Objetos::BotOkClick() {
  // OK closes even without a selection; the answer is then -1.
  elegido_ = ListBoxObjetos->selectedItems().isEmpty() ? -1 : ListBoxObjetos->currentRow();
  accept();
}

void TForm_Seleccion_Objetos::BotAbrirOtroClick() {
  TStringNomFitx nombre;
  const bool rutas = modo_ == 1;
  if (!Dialogo_Fichero(rutas ? 5 : 0, nombre, DIALOGO_ABRIR, Idioma_Menu.Texto(rutas ? 18 : 6))) return;
  if (visor_) visor_->Abre_Fichero_Tipo(nombre.Texto(), false, 0, nullptr);
  // Refilling clears the list first, so an earlier selection is lost.
  Rellena();
}

int TForm_Seleccion_Objetos::Selecciona(TVisor_Senderix* visor, int modo) {
  visor_ = visor;
  modo_ = modo;
  // A reused dialog must not return the answer of its previous run.
  elegido_ = -1;
  setWindowTitle(Q(modo == 1 ? Idioma_Rutas.Texto(20) : Idioma_Vuelos.Texto(279)));
  BotAbrirOtro->setText(Q(modo == 1 ? Idioma_Rutas.Texto(21) : Idioma_Vuelos.Texto(280)));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
  Rellena();
  const int r = exec() == QDialog::Accepted ? elegido_ : -1;
  // The viewer is borrowed for this call only; with a null pointer Rellena leaves the list empty.
  visor_ = nullptr;
  return r;
}

int TForm_Seleccion_Objetos::Selecciona_Ruta(TVisor_Senderix* visor) { return Selecciona(visor, 1); }
int TForm_Seleccion_Objetos::Selecciona_Track(TVisor_Senderix* visor) { return Selecciona(visor, 0); }
