#pragma once
// The warnings frame: one row per warning the program reported (its code and
// text), newest last, in the bottom frame panel under "Warnings...". Its
// context menu removes a row ("Quitar"), ignores a code until the program
// ends ("Ignorar": every row of that code goes too), stops in a debugger the
// next time a code comes ("Breakpoint Next Time", checked while armed; the
// script editor's debugger pauses its run then), empties the list ("Clear
// All") and copies a row's text ("Copy").
#include <QWidget>

#include <cstdint>

#include "Unit_frame_cjto_frames.h"

class QAction;
class QMenu;
class QTreeWidget;

class TFrame_Warnings : public QWidget, public TFrameLateral {
 public:
  // The frame manager's size questions.
  static constexpr uint32_t kAncho_Preferido = 0x5561;
  static constexpr uint32_t kAlto_Preferido = 0x5562;

  explicit TFrame_Warnings(QWidget* parent = nullptr);

  // Appends a row and selects it.
  void Anyade(int codigo, const QString& texto);
  void Anade_Aviso(int codigo, const QString& texto) { Anyade(codigo, texto); }
  int Num_Avisos() const;
  int Codigo(int fila) const;
  QString Texto(int fila) const;
  int Seleccionada() const;
  void Selecciona(int fila);

  // The menu's actions on the selected row (nothing without one, but Clear All).
  void MenuQuitarClick();
  void MenuIgnorarClick();
  void MenuDebugNextTimeClick();
  void MenuClearAllClick();
  void MenuCopyClick();
  // Sets the check mark of "Breakpoint Next Time" for the selected row.
  void ListBoxWarningsContextPopup();
  // The actions on a given row (selects it first).
  void Ignora(int fila);
  void Rompe(int fila);

  // 0x5561: 0 (no preference), 0x5562: 150; others 0.
  int Dispatch(uint32_t mensaje) const;
  int Alto_Preferido() override { return 150; }

  QTreeWidget* Lista = nullptr;
  QMenu* Menu = nullptr;
  QAction *MenuQuitar = nullptr, *MenuIgnorar = nullptr, *MenuDebugNextTime = nullptr, *MenuClearAll = nullptr,
          *MenuCopy = nullptr;
};
