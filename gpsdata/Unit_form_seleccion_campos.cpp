#include "Unit_form_seleccion_campos.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Campos.h"
#include "Idioma_gps.h"

TForm_Seleccion_Campos::TForm_Seleccion_Campos(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Seleccion_Campos");
  setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(210)));
  auto* capa = new QVBoxLayout(this);
  Lista = new QListWidget(this);
  Lista->setObjectName("Lista");
  capa->addWidget(Lista);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  botones->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(Idioma_Windows.Aceptar->Texto.Texto()));
  botones->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(Idioma_Windows.Cancelar->Texto.Texto()));
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  capa->addWidget(botones);
  resize(320, 420);
}

void TForm_Seleccion_Campos::Rellena(const TCampos& ofrecidos, const TCampos& elegidos) {
  Lista->clear();
  for (int i = 0; i < ofrecidos.Num_Elems(); ++i) {
    const int id = ofrecidos.Elem_Const(i).Id;
    DString nombre;
    Nombre_Campo(id, nombre);
    auto* item = new QListWidgetItem(QString::fromUtf8(nombre.Texto()), Lista);
    item->setData(Qt::UserRole, id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(elegidos.Busca_Campo(id) >= 0 ? Qt::Checked : Qt::Unchecked);
  }
}

void TForm_Seleccion_Campos::Elegidos(TCampos& elegidos) const {
  elegidos.Vacia();
  for (int i = 0; i < Lista->count(); ++i)
    if (Lista->item(i)->checkState() == Qt::Checked) elegidos.Anyade_Campo(Lista->item(i)->data(Qt::UserRole).toInt());
}

bool TForm_Seleccion_Campos::Ejecuta(const TCampos& ofrecidos, TCampos& elegidos) {
  Rellena(ofrecidos, elegidos);
  if (exec() != QDialog::Accepted) return false;
  Elegidos(elegidos);
  return true;
}

bool Selecciona_Campos(const TCampos& ofrecidos, TCampos& elegidos) {
  TForm_Seleccion_Campos f(QApplication::activeWindow());
  return f.Ejecuta(ofrecidos, elegidos);
}
