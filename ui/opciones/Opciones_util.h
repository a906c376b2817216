#pragma once
// Small helpers shared by the option pages built in code.
#include <QFont>
#include <QLabel>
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

// A white panel for a group of the page.
inline QWidget* Panel_Blanco(QWidget* padre) {
  auto* panel = new QWidget(padre);
  Fondo_Blanco(panel);
  return panel;
}

// A label in bold, the groups' headings.
inline QLabel* Etiqueta_Negrita(QWidget* padre) {
  auto* l = new QLabel(padre);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

inline std::string U8(const QString& s) { return s.toStdString(); }

}  // namespace opciones_util
