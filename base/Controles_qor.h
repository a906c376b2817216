#pragma once
// The few controls that core units fill (unit lists, recent-file menus). The
// user-interface layer implements them over its widgets, so the core needs no
// toolkit. Item indexes are 0-based.
#include <string>

// A drop-down list of texts with one selected item.
class TComboQOR {
 public:
  virtual ~TComboQOR() = default;
  virtual void Vacia() = 0;                         // removes every item
  virtual void Anade(const char* texto) = 0;        // appends an item
  virtual int Num_Items() const = 0;
  virtual std::string Texto_Item(int i) const = 0;  // UTF-8
  virtual int Seleccion() const = 0;                // -1 when none is selected
  virtual void Selecciona(int i) = 0;
};

// A menu item whose sub-items show a list (recent files).
class TMenuQOR {
 public:
  virtual ~TMenuQOR() = default;
  virtual int Num_Items() const = 0;
  virtual void Pon_Texto_Item(int i, const char* texto) = 0;
  virtual void Pon_Visible_Item(int i, bool visible) = 0;
  virtual void Pon_Visible(bool visible) = 0;  // the menu item itself
};
