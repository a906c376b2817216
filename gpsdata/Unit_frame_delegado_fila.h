#pragma once
// A list row painted through a drawing context: the row is drawn into a
// picture of its size, so the owner-drawn look is the same on every style.
// The icon list box and the photo list draw their rows with it.
#include <QStyledItemDelegate>

#include "Rect_ig.h"

class IDC;

class TDelegadoFilaIDC : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override;

 protected:
  // Draws row `fila` into r; `estado` holds ODS_SELECTED and ODS_FOCUS.
  virtual void Dibuja_Fila(IDC& dc, int fila, const TRectIG& r, int estado) const = 0;
};
