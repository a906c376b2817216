#pragma once
// The monitors of the screen: which one a window lies on, and putting a
// window in the bottom-right corner of its monitor.
#include <QRect>

#include <vector>

class QWidget;

// The monitors' rectangles in the order of the screen list, the first one the
// primary.
std::vector<QRect> Rect_Monitores();

// The index of the first monitor whose rectangle overlaps `forma`, edges
// included (a window that only touches a monitor lies on it); -1 for none.
int Indice_Monitor(const QRect& forma, const std::vector<QRect>& monitores);
int Indice_Monitor(const QWidget* form);

// Where a window of `forma`'s size goes in the bottom-right corner of its
// monitor (the first one when it lies on none), 50 pixels above the bottom.
// The first monitor is taken as starting at 0,0.
QPoint Posicion_Abajo_Derecha(const QRect& forma, const std::vector<QRect>& monitores);
void Coloca_Abajo_Derecha(QWidget* form);
