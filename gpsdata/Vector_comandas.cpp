#include "Vector_comandas.h"

TItemComanda::~TItemComanda() { delete Submenu; }

void TItemComanda::Copia(const TItemComanda& o) {
  if (&o == this) return;
  Id = o.Id;
  Tecla = o.Tecla;
  Nombre = o.Nombre;
  Parametro = o.Parametro;
  Defecto = o.Defecto;
  Version_Novedad = o.Version_Novedad;
  Icono = o.Icono;
  delete Submenu;
  Submenu = nullptr;
  if (o.Submenu) {
    Submenu = new TVectorComandas;
    Submenu->Anade_Copias(*o.Submenu);
  }
}

int TVectorComandas::Anyade_Comanda(int id, bool defecto, const char* nombre, const char* parametro,
                                    const char* icono) {
  if (defecto)
    for (int i = 0; i < Items.Num_Elems(); ++i)
      if (Items.Existe(i)) Items.Elem(i).Defecto = false;
  auto* item = new TItemComanda(id);
  item->Defecto = defecto;
  item->Nombre = nombre;
  item->Parametro = parametro;
  item->Icono = icono;
  Modificado = true;
  return Items.Inserta(item, -1);
}

int TVectorComandas::Anyade_Submenu(const char* nombre, TVectorComandas* submenu) {
  auto* item = new TItemComanda(-1);
  item->Nombre = nombre;
  item->Submenu = submenu;
  Modificado = true;
  return Items.Inserta(item, -1);
}

int TVectorComandas::Indice_Comanda(int id) const {
  for (int i = 0; i < Items.Num_Elems(); ++i)
    if (Items.Existe(i) && Items.Elem_Const(i).Id == id) return i;
  return -1;
}

int TVectorComandas::Tecla_Comanda(int id) const {
  const int i = Indice_Comanda(id);
  return i < 0 ? 0 : Items.Elem_Const(i).Tecla;
}

int TVectorComandas::Comanda_Defecto() const {
  for (int i = 0; i < Items.Num_Elems(); ++i)
    if (Items.Existe(i) && Items.Elem_Const(i).Defecto) return Items.Elem_Const(i).Id;
  return -1;
}

void TVectorComandas::Anade_Copias(const TVectorComandas& o) {
  for (int i = 0; i < o.Items.Num_Elems(); ++i) {
    if (!o.Items.Existe(i)) continue;
    auto* item = new TItemComanda;
    item->Copia(o.Items.Elem_Const(i));
    Items.Inserta(item, -1);
  }
  Modificado = true;
}
