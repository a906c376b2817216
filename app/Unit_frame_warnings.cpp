#include "Unit_frame_warnings.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Avisos.h"

TFrame_Warnings::TFrame_Warnings(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_Warnings");
  setProperty("clase_frame", "TFrame_Warnings");
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  Lista = new QTreeWidget(this);
  Lista->setObjectName("ListViewWarnings");
  Lista->setColumnCount(2);
  Lista->setHeaderLabels({"Code", "Warning"});
  Lista->setRootIsDecorated(false);
  Lista->header()->setStretchLastSection(true);
  Lista->setColumnWidth(0, 60);
  Lista->setContextMenuPolicy(Qt::CustomContextMenu);
  capa->addWidget(Lista);
  Menu = new QMenu(this);
  Menu->addAction("Ignorar", this, [this] { Ignora(Lista->indexOfTopLevelItem(Lista->currentItem())); });
  Menu->addAction("Breakpoint Next Time", this,
                  [this] { Rompe(Lista->indexOfTopLevelItem(Lista->currentItem())); });
  connect(Lista, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (Lista->itemAt(p)) Menu->popup(Lista->viewport()->mapToGlobal(p));
  });
}

void TFrame_Warnings::Anyade(int codigo, const QString& texto) {
  auto* fila = new QTreeWidgetItem(Lista, {QString::number(codigo), texto});
  fila->setData(0, Qt::UserRole, codigo);
  Lista->scrollToItem(fila);
}

int TFrame_Warnings::Num_Avisos() const { return Lista->topLevelItemCount(); }

int TFrame_Warnings::Codigo(int fila) const {
  const QTreeWidgetItem* i = Lista->topLevelItem(fila);
  return i ? i->data(0, Qt::UserRole).toInt() : 0;
}

QString TFrame_Warnings::Texto(int fila) const {
  const QTreeWidgetItem* i = Lista->topLevelItem(fila);
  return i ? i->text(1) : QString();
}

void TFrame_Warnings::Ignora(int fila) {
  if (fila >= 0 && fila < Num_Avisos()) Ignora_Aviso(Codigo(fila));
}

void TFrame_Warnings::Rompe(int fila) {
  if (fila >= 0 && fila < Num_Avisos()) Cambia_Rompe_Aviso(Codigo(fila));
}
