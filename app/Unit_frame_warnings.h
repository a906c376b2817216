#pragma once
// The warnings frame: one row per warning the program reported (its code and
// text), newest last, in the bottom frame panel. Its context menu lets the
// user ignore a code from now on ("Ignorar") or stop in an attached debugger
// the next time it comes ("Breakpoint Next Time").
#include <QWidget>

class QMenu;
class QTreeWidget;

class TFrame_Warnings : public QWidget {
 public:
  explicit TFrame_Warnings(QWidget* parent = nullptr);

  void Anyade(int codigo, const QString& texto);
  int Num_Avisos() const;
  int Codigo(int fila) const;
  QString Texto(int fila) const;
  // The context-menu actions on a row.
  void Ignora(int fila);
  void Rompe(int fila);

  QTreeWidget* Lista = nullptr;
  QMenu* Menu = nullptr;
};
