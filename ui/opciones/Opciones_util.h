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

// A note under a control, in the disabled text colour, wrapped: why the
// control cannot be used here, or what a special value means.
inline QLabel* Nota(QWidget* padre, const char* nombre) {
  auto* l = new QLabel(padre);
  l->setObjectName(nombre);
  l->setWordWrap(true);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, p.color(QPalette::Disabled, QPalette::WindowText));
  l->setPalette(p);
  return l;
}

// A control of something this system lacks: greyed, with the reason in its
// note and its hint. Available again, it is enabled and the note hidden.
inline void Sin_Soporte(QWidget* control, QLabel* nota, bool disponible, const QString& razon) {
  control->setEnabled(disponible);
  control->setToolTip(disponible ? QString() : razon);
  nota->setText(razon);
  nota->setVisible(!disponible);
}

}  // namespace opciones_util
