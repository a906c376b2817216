/*
 * Passes the combo box calls of core code on to a QComboBox, with texts in UTF-8.
 */
#include "Unit_frame_controles.h"

#include <QComboBox>

void TComboQt::Vacia() { combo_->clear(); }

void TComboQt::Anade(const char* texto) { combo_->addItem(QString::fromUtf8(texto ? texto : "")); }

int TComboQt::Num_Items() const { return combo_->count(); }

std::string TComboQt::Texto_Item(int i) const {
  if (i < 0 || i >= combo_->count()) return {};
  return combo_->itemText(i).toStdString();
}

int TComboQt::Seleccion() const { return combo_->currentIndex(); }

// An index outside the list leaves nothing selected.
void TComboQt::Selecciona(int i) { combo_->setCurrentIndex(i >= 0 && i < combo_->count() ? i : -1); }
