/*
 * Lists the tracks that a device offers and writes the user's choice into an atomic cell. Ejecuta
 * keeps the pointers to the cell and the list, refills the controls through FormActivate and runs
 * modally; the button handlers write the cell before they close the dialog. Both pointers are
 * borrowed, so cell and list must last until Ejecuta returns.
 */
#include "Unit_form_select_track_descargar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Protocolo.h"
#include "Unit_form_fuente.h"

namespace {

QString Qs(const char* t) { return QString::fromUtf8(t ? t : ""); }

}  // namespace

TForm_Select_Track_Descargar::TForm_Select_Track_Descargar(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Select_Track_Descargar");
  // The title bar gets no close button: closing that way would leave the cell unwritten.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
  auto* capa = new QVBoxLayout(this);
  LabelDescripcion = new QLabel(this);
  LabelDescripcion->setObjectName("LabelDescripcion");
  LabelDescripcion->setWordWrap(true);
  capa->addWidget(LabelDescripcion);
  ListBoxTracks = new QListWidget(this);
  ListBoxTracks->setObjectName("ListBoxTracks");
  capa->addWidget(ListBoxTracks, 1);
  auto* botones = new QHBoxLayout;
  BotDescargar = new QPushButton(this);
  BotDescargar->setObjectName("BotDescargar");
  BotDescargarTodos = new QPushButton(this);
  BotDescargarTodos->setObjectName("BotDescargarTodos");
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  botones->addStretch(1);
  for (QPushButton* b : {BotDescargar, BotDescargarTodos, BotCancel}) botones->addWidget(b);
  capa->addLayout(botones);
  BotDescargar->setDefault(true);
  connect(BotDescargar, &QPushButton::clicked, this, [this] { BotDescargarClick(); });
  connect(BotDescargarTodos, &QPushButton::clicked, this, [this] { BotDescargarTodosClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { BotCancelClick(); });
  connect(ListBoxTracks, &QListWidget::itemDoubleClicked, this, [this] { BotDescargarClick(); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

int TForm_Select_Track_Descargar::Ejecuta(std::atomic<int>* respuesta, const TVectorTracksDisp* lista) {
  respuesta_ = respuesta;
  lista_ = lista;
  FormActivate();
  BotDescargar->setFocus();
  return exec();
}

void TForm_Select_Track_Descargar::FormActivate() {
  setWindowTitle(Qs(Idioma_DorodEDE.Texto(1)));
  LabelDescripcion->setText(Qs(Idioma_Comunicaciones.Texto(21)));
  ListBoxTracks->clear();
  // Indices without an element get no row, so row numbers and list indices can differ.
  int presentes = 0;
  if (lista_)
    for (int i = lista_->Primer_Indice(); i < lista_->Primer_Indice() + lista_->Num_Elems(); ++i)
      if (lista_->Existe(i)) {
        ListBoxTracks->addItem(Qs(lista_->Elem_Const(i).Descripcion.Texto()));
        ++presentes;
      }
  BotCancel->setText(Qs(Idioma_Windows.Cancelar->Texto.Texto()));
  BotDescargar->setText(Qs(Idioma_Mapas.Texto(30)));
  BotDescargarTodos->setText(Qs(Idioma_Comunicaciones.Texto(69)));
  // Sending all needs more than one track and a list that allows it.
  BotDescargarTodos->setVisible(presentes > 1 && lista_ && lista_->Descarga_Todos);
}

// Repeats the walk of FormActivate to find the element behind the row. With elements at indices 1,
// 3 and 4, row 1 is index 3: n is 0 at index 1 and 1 at index 3. The cell gets that element's
// Numero, not its row or index. With no row selected the dialog stays open.
void TForm_Select_Track_Descargar::BotDescargarClick() {
  const int fila = ListBoxTracks->currentRow();
  if (fila < 0 || !lista_) return;
  int n = 0;
  for (int i = lista_->Primer_Indice(); i < lista_->Primer_Indice() + lista_->Num_Elems(); ++i) {
    if (!lista_->Existe(i)) continue;
    if (n++ == fila) {
      if (respuesta_) respuesta_->store(lista_->Elem_Const(i).Numero);
      accept();
      return;
    }
  }
}

void TForm_Select_Track_Descargar::BotDescargarTodosClick() {
  if (respuesta_) respuesta_->store(-1);
  accept();
}

void TForm_Select_Track_Descargar::BotCancelClick() {
  if (respuesta_) respuesta_->store(-2);
  reject();
}
