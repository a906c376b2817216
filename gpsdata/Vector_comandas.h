#pragma once
// Command lists: what an element puts in its context menu (and, in the
// application, the command sets of toolbars, keys and menus). Pure data: the
// user-interface layer turns a list into a menu and looks the captions of
// the ids up in its command table.
#include <cstdint>

#include "Dstring.h"
#include "Vectorq.h"

class TVectorComandas;

// The command id of a separator.
inline constexpr int kComanda_Separador = 10;

class TItemComanda {
 public:
  explicit TItemComanda(int id = -1) : Id(id) {}
  virtual ~TItemComanda();
  TItemComanda(const TItemComanda&) = delete;
  TItemComanda& operator=(const TItemComanda&) = delete;

  // Every field, the submenu as a deep copy.
  void Copia(const TItemComanda& otro);

  int32_t Id;              // -1 for a submenu item
  int32_t Tecla = 0;
  DString Nombre;          // custom caption; empty: the command table's
  DString Parametro;       // handed to the command when it runs
  bool Defecto = false;
  int32_t Version_Novedad = 0;
  TVectorComandas* Submenu = nullptr;  // owned
  DString Icono;
};

class TVectorComandas {
 public:
  TVectorComandas() = default;
  TVectorComandas(const TVectorComandas&) = delete;
  TVectorComandas& operator=(const TVectorComandas&) = delete;

  int Num_Elems() const { return Items.Num_Elems(); }
  bool Existe(int i) const { return Items.Existe(i); }
  TItemComanda& Elem(int i) { return Items.Elem(i); }
  const TItemComanda& Elem_Const(int i) const { return Items.Elem_Const(i); }

  // Appends an item; a default item takes the default mark from all others.
  // Null texts leave the fields empty. Returns its index.
  int Anyade_Comanda(int id, bool defecto = false, const char* nombre = nullptr,
                     const char* parametro = nullptr, const char* icono = nullptr);
  // Appends a submenu item (id -1) that takes ownership of the sub-list.
  int Anyade_Submenu(const char* nombre, TVectorComandas* submenu);

  int Indice_Comanda(int id) const;
  int Tecla_Comanda(int id) const;
  // The id of the first item marked default, -1 when none.
  int Comanda_Defecto() const;
  // Appends deep copies of the other list's items.
  void Anade_Copias(const TVectorComandas& otro);

  VectorP<TItemComanda> Items{10, 10, true};
  DString Fichero;
  bool Pocket = false;
  bool Modificado = false;
  int32_t Version = 0;
};
