/*
 * Paints a list row by having the virtual Dibuja_Fila draw it into an off-screen picture, with
 * coordinates starting at 0,0, and then copying that picture to the row's place.
 */
#include "Unit_frame_delegado_fila.h"

#include <QImage>
#include <QPainter>

#include "Idc_vector.h"
#include "Objetos_idc.h"
#include "Unit_frame_lisbox_iconos.h"

void TDelegadoFilaIDC::paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const {
  const QRect r = op.rect;
  if (r.width() <= 0 || r.height() <= 0) return;
  QImage imagen(r.size(), QImage::Format_RGB32);
  imagen.fill(Qt::white);
  HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&imagen));
  if (!h) return;
  {
    // This block destroys the canvas before its handle is released.
    TCanvasIG canvas(h);
    IDCdir dc(r.width(), r.height());
    dc.Set_Canvas(&canvas);
    int estado = 0;
    if (op.state & QStyle::State_Selected) estado |= ODS_SELECTED;
    if (op.state & QStyle::State_HasFocus) estado |= ODS_FOCUS;
    Dibuja_Fila(dc, i.row(), TRectIG(0, 0, r.width(), r.height()), estado);
    dc.Set_Canvas(nullptr);
  }
  Libera_HDC(h);
  p->drawImage(r.topLeft(), imagen);
}
