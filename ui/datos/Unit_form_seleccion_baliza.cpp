/*
 * Runs a modal dialog that lists the waypoints of a source list and hands back either the index of
 * one or copies of several. Selecciona and Selecciona_Varias set the source and one of two
 * outputs, indice_ or destino_, and then call Ejecuta, which shows the dialog and drops the
 * pointers when it closes. BotOkClick tells the two uses apart by which output is set.
 */
#include "Unit_form_seleccion_baliza.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Baliza.h"
#include "Balizas.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

TForm_Seleccion_Baliza::TForm_Seleccion_Baliza(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Seleccion_Baliza");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  ListBoxBalizas = new QListWidget(this);
  ListBoxBalizas->setObjectName("ListBoxBalizas");
  v->addWidget(ListBoxBalizas, 1);
  auto* panel = new QWidget(this);
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(8, 8, 8, 8);
  BotAbrir = new QPushButton(panel);
  BotAbrir->setObjectName("BotAbrir");
  h->addWidget(BotAbrir);
  h->addStretch(1);
  BotOk = new QPushButton(panel);
  BotOk->setObjectName("BotOk");
  BotOk->setDefault(true);
  BotCancel = new QPushButton(panel);
  BotCancel->setObjectName("BotCancel");
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  v->addWidget(panel);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotAbrir, &QPushButton::clicked, this, [this] { BotAbrirClick(); });
  connect(ListBoxBalizas, &QListWidget::itemDoubleClicked, this, [this] { BotOkClick(); });
  resize(360, 320);
  Aplica_Fuente_Form(this, nullptr, 0);
}

void TForm_Seleccion_Baliza::FormActivate() {
  setWindowTitle(Q(Idioma_Balizas.Texto(8)));
  BotAbrir->setText(Q(Idioma_Balizas.Texto(10)));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "OK"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  Rellena();
}

void TForm_Seleccion_Baliza::Rellena() {
  ListBoxBalizas->clear();
  if (!fuente_) return;
  for (int i = 0; i < fuente_->Num_Balizas(); ++i) {
    // The source may have gaps, so a row number is not a waypoint index. With slot 1 missing,
    // slots 0 and 2 fill rows 0 and 1, and row 1 carries 2 in its UserRole.
    if (!fuente_->Existe_Baliza(i)) continue;
    const TBaliza& b = fuente_->Baliza(i);
    auto* item = new QListWidgetItem(Q(b.Nombre_Baliza.Texto()) + '\t' + Q(b.Descripcion.Texto()));
    item->setData(Qt::UserRole, i);
    ListBoxBalizas->addItem(item);
  }
}

void TForm_Seleccion_Baliza::BotOkClick() {
  if (indice_) {
    QListWidgetItem* item = ListBoxBalizas->currentItem();
    // A current item can exist without being selected. With nothing selected, OK does nothing and
    // the dialog stays open.
    if (!item || !item->isSelected()) return;
    *indice_ = item->data(Qt::UserRole).toInt();
  } else if (destino_ && fuente_) {
    // Copies in list order, whatever the order of the clicks.
    for (int r = 0; r < ListBoxBalizas->count(); ++r) {
      QListWidgetItem* item = ListBoxBalizas->item(r);
      const int i = item->data(Qt::UserRole).toInt();
      if (!item->isSelected() || !fuente_->Existe_Baliza(i)) continue;
      auto* copia = new TBaliza(nullptr);
      copia->Copia(fuente_->Baliza(i));
      destino_->Inserta_Baliza(copia, -1, true);
    }
  }
  // In the several mode this is reached even with no row selected: the caller gets true and the
  // target gains nothing.
  accept();
}

void TForm_Seleccion_Baliza::BotAbrirClick() {
  if (!fuente_) return;
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(4, nombre, DIALOGO_ABRIR, Idioma_Balizas.Texto(10))) return;
  // When the file does not open, the reason is shown and the rows stay as they were.
  DString error;
  if (fuente_->Abre(nombre.Texto(), error, nullptr))
    Rellena();
  else
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
}

bool TForm_Seleccion_Baliza::Ejecuta(bool abrir) {
  BotAbrir->setVisible(abrir);
  // The selection mode depends on destino_, so the outputs must be set before this runs.
  ListBoxBalizas->setSelectionMode(destino_ ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
  FormActivate();
  ListBoxBalizas->setFocus();
  const bool ok = exec() == QDialog::Accepted;
  // The shared dialog outlives the call while indice_ points at the caller's variable, so no
  // pointer is kept past this point.
  fuente_ = nullptr;
  indice_ = nullptr;
  destino_ = nullptr;
  ListBoxBalizas->clear();
  return ok;
}

bool TForm_Seleccion_Baliza::Selecciona(int& indice, TBalizas* fuente, bool abrir) {
  fuente_ = fuente;
  indice_ = &indice;
  destino_ = nullptr;
  return Ejecuta(abrir);
}

bool TForm_Seleccion_Baliza::Selecciona_Varias(TBalizas* destino, TBalizas* fuente, bool abrir) {
  fuente_ = fuente;
  indice_ = nullptr;
  destino_ = destino;
  return Ejecuta(abrir);
}

namespace {
TForm_Seleccion_Baliza* g_form = nullptr;
void Borra_Form() {
  delete g_form;
  // Nulling the pointer makes a second call harmless and lets the accessor build a new dialog
  // later.
  g_form = nullptr;
}
}  // namespace

TForm_Seleccion_Baliza& Form_Seleccion_Baliza() {
  if (!g_form) {
    g_form = new TForm_Seleccion_Baliza;
    // The post routine runs as the application object is destroyed, so the widget goes while Qt is
    // still there.
    qAddPostRoutine(Borra_Form);
  }
  return *g_form;
}

void Destruye_Form_Seleccion_Baliza() { Borra_Form(); }
