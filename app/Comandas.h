#pragma once
// The program's table of commands. Every user action is a command id; menus,
// toolbars, key sets, context menus, scripts and the port interface name
// commands by id. For each id the table gives its caption (a language line or
// a fixed text), its icon in the shared 20-pixel command image list (a second
// one for the commands that show an active state), the ids each kind of
// command set may hold, and whether it repeats while its button is held.
#include <cstdint>

#include "Dstring.h"
#include "Vectorq.h"

// Structural ids of every command set.
inline constexpr int Comanda_Separador = 10;
inline constexpr int Comanda_Submenu = -1;

// The caption of the id, with the accelerator mark removed ("!!!!" for an id
// without caption).
void Texto_Comanda(int id, DString& texto);
// The icon of the id (the second one when active and the command has two);
// -1 without icon.
int Icono_Comanda(int id, bool activo = false);
// Commands that act on button press and repeat while the button is held.
bool Es_Comanda_Repetitiva(int id);
// Number of ids in the table, and the i-th in id order (the table's walk).
int Num_Comandas_Tabla();
int Comanda_Tabla(int i);

// The ids offered for a kind of command set (0 to 17), in order.
class TListaTodasComandas {
 public:
  TListaTodasComandas() : lista_(100, 100) {}
  void Llena_Tipo(int tipo);
  int Num() const { return lista_.Num_Elems(); }
  int Comanda(int i) const { return lista_.Elem_Const(i); }
  bool Contiene(int id) const;

 private:
  void Anade(int id) { lista_.Inserta(&id); }
  void Anade(int desde, int hasta) {
    for (int id = desde; id <= hasta; ++id) Anade(id);
  }
  void Quita_Sin_Icono();
  void Bloque_P();
  void Bloque_V(bool f);
  void Bloque_G(bool f);
  void Bloque_M(bool f);
  void Bloque_F(bool f, bool pocket);
  void Bloque_C(bool f);
  void Bloque_D();
  void Bloque_E();
  void Bloque_X(bool f);

  Vector<int> lista_;
};
