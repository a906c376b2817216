/*
 * Keeps a two-column list of warnings and a context menu that acts on its selected row. Each row
 * holds its code as shown text and again as Qt::UserRole data, and the code is read back from the
 * data. A right click selects the row under the mouse, brings the check mark up to date and then
 * opens the menu. Ignored codes and break marks are kept in Avisos, not here, so removing rows or
 * clearing the list leaves them in force.
 */
#include "Unit_frame_warnings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Avisos.h"
#include "Idioma_gps.h"

TFrame_Warnings::TFrame_Warnings(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_Warnings");
  setProperty("clase_frame", "TFrame_Warnings");
  resize(309, 108);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  Lista = new QTreeWidget(this);
  Lista->setObjectName("ListBoxWarnings");
  Lista->setColumnCount(2);
  Lista->setHeaderLabels({"Code", "Warning"});
  Lista->setRootIsDecorated(false);
  Lista->header()->setStretchLastSection(true);
  Lista->setColumnWidth(0, 60);
  Lista->setContextMenuPolicy(Qt::CustomContextMenu);
  capa->addWidget(Lista);
  Menu = new QMenu(this);
  Menu->setObjectName("PopupMenuWarnings");
  MenuQuitar = Menu->addAction(QString::fromUtf8(Idioma_Windows.Quitar->Texto.Texto()), this, [this] { MenuQuitarClick(); });
  MenuIgnorar = Menu->addAction(QString::fromUtf8(Idioma_DorodEDE.Texto(220)), this, [this] { MenuIgnorarClick(); });
  MenuDebugNextTime = Menu->addAction("Breakpoint Next Time", this, [this] { MenuDebugNextTimeClick(); });
  MenuDebugNextTime->setCheckable(true);
  MenuClearAll = Menu->addAction("Clear All", this, [this] { MenuClearAllClick(); });
  MenuCopy = Menu->addAction("Copy", this, [this] { MenuCopyClick(); });
  connect(Lista, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A click below the last row finds no item and leaves the selection alone, so the menu then
    // acts on the row selected before.
    if (QTreeWidgetItem* i = Lista->itemAt(p)) Lista->setCurrentItem(i);
    ListBoxWarningsContextPopup();
    Menu->popup(Lista->viewport()->mapToGlobal(p));
  });
}

void TFrame_Warnings::Anyade(int codigo, const QString& texto) {
  auto* fila = new QTreeWidgetItem(Lista, {QString::number(codigo), texto});
  fila->setData(0, Qt::UserRole, codigo);
  Lista->setCurrentItem(fila);
  Lista->scrollToItem(fila);
}

int TFrame_Warnings::Num_Avisos() const { return Lista->topLevelItemCount(); }

// A row out of range gives 0, which a caller cannot tell from a warning whose code is 0.
int TFrame_Warnings::Codigo(int fila) const {
  const QTreeWidgetItem* i = Lista->topLevelItem(fila);
  return i ? i->data(0, Qt::UserRole).toInt() : 0;
}

QString TFrame_Warnings::Texto(int fila) const {
  const QTreeWidgetItem* i = Lista->topLevelItem(fila);
  return i ? i->text(1) : QString();
}

int TFrame_Warnings::Seleccionada() const {
  QTreeWidgetItem* i = Lista->currentItem();
  // Qt keeps the current item apart from the selection, so a current row that is not selected
  // counts as none.
  return i && i->isSelected() ? Lista->indexOfTopLevelItem(i) : -1;
}

void TFrame_Warnings::Selecciona(int fila) {
  if (QTreeWidgetItem* i = Lista->topLevelItem(fila)) {
    Lista->setCurrentItem(i);
    i->setSelected(true);
  } else {
    // A row out of range clears the selection, so Ignora or Rompe called with it does nothing
    // instead of hitting the row selected before.
    Lista->setCurrentItem(nullptr);
    Lista->clearSelection();
  }
}

void TFrame_Warnings::MenuQuitarClick() {
  const int fila = Seleccionada();
  // Taking the item out of the tree hands over its ownership, hence the delete.
  if (fila >= 0) delete Lista->takeTopLevelItem(fila);
}

void TFrame_Warnings::MenuIgnorarClick() {
  const int fila = Seleccionada();
  if (fila < 0) return;
  const int codigo = Codigo(fila);
  // Goes from the last row up, because each removal shifts the rows after it: with codes 5, 7, 5
  // it removes row 2, then row 0.
  for (int i = Num_Avisos() - 1; i >= 0; --i)
    if (Codigo(i) == codigo) delete Lista->takeTopLevelItem(i);
  Ignora_Aviso(codigo);
}

void TFrame_Warnings::MenuDebugNextTimeClick() {
  const int fila = Seleccionada();
  if (fila >= 0) Cambia_Rompe_Aviso(Codigo(fila));
}

void TFrame_Warnings::MenuClearAllClick() { Lista->clear(); }

void TFrame_Warnings::MenuCopyClick() {
  const int fila = Seleccionada();
  if (fila < 0) return;
  if (QClipboard* c = QApplication::clipboard()) c->setText(Texto(fila));
}

void TFrame_Warnings::ListBoxWarningsContextPopup() {
  const int fila = Seleccionada();
  if (fila >= 0) MenuDebugNextTime->setChecked(Aviso_Rompe(Codigo(fila)));
}

void TFrame_Warnings::Ignora(int fila) {
  Selecciona(fila);
  MenuIgnorarClick();
}

void TFrame_Warnings::Rompe(int fila) {
  Selecciona(fila);
  MenuDebugNextTimeClick();
}

int TFrame_Warnings::Dispatch(uint32_t mensaje) const {
  if (mensaje == kAlto_Preferido) return 150;
  return 0;
}
