/*
 * Finds the monitor a window lies on and works out its bottom-right position there. The versions
 * taking a widget only fetch the live geometry and pass it to the ones that calculate on plain
 * rectangles.
 */
#include "Unit_form_screen_monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

std::vector<QRect> Rect_Monitores() {
  std::vector<QRect> r;
  QScreen* primaria = QGuiApplication::primaryScreen();
  if (primaria) r.push_back(primaria->geometry());
  for (QScreen* s : QGuiApplication::screens())
    if (s != primaria) r.push_back(s->geometry());
  return r;
}

int Indice_Monitor(const QRect& f, const std::vector<QRect>& monitores) {
  // Rectangles as the window system gives them: right = left + width.
  for (size_t i = 0; i < monitores.size(); ++i) {
    const QRect& m = monitores[i];
    // Edges count, so with monitors at 0 and 1920, both 1920 wide, a window at x = 1920 touches
    // the first and gives 0.
    if (f.x() <= m.x() + m.width() && m.x() <= f.x() + f.width() && f.y() <= m.y() + m.height() &&
        m.y() <= f.y() + f.height())
      return int(i);
  }
  return -1;
}

int Indice_Monitor(const QWidget* form) {
  return form ? Indice_Monitor(form->frameGeometry(), Rect_Monitores()) : -1;
}

QPoint Posicion_Abajo_Derecha(const QRect& f, const std::vector<QRect>& monitores) {
  if (monitores.empty()) return f.topLeft();
  int i = Indice_Monitor(f, monitores);
  if (i < 0) i = 0;
  const QRect& m = monitores[size_t(i)];
  // A 400 by 300 window on a 1920 by 1080 monitor goes to 1520,730.
  if (i == 0) return QPoint(m.width() - f.width(), m.height() - f.height() - 50);
  return QPoint(m.x() + m.width() - f.width(), m.y() + m.height() - f.height() - 50);
}

void Coloca_Abajo_Derecha(QWidget* form) {
  if (!form) return;
  form->move(Posicion_Abajo_Derecha(form->frameGeometry(), Rect_Monitores()));
}
