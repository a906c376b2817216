#pragma once
// Small helpers shared by the option pages built in code.
#include <QPalette>
#include <QString>
#include <QWidget>

#include <string>

namespace opciones_util {

// The white background of the page forms.
inline void Fondo_Blanco(QWidget* w) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, Qt::white);
  w->setPalette(p);
}

inline std::string U8(const QString& s) { return s.toStdString(); }

}  // namespace opciones_util
