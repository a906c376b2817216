#pragma once
// Command lists: what an element puts in its context menu and, in the
// application, the command sets of toolbars, keys and menus with their
// command files. The user-interface layer turns a list into a menu and looks
// the captions of the ids up in its command table.
//
// Command file (little-endian): int32 format version (1 to 6 read, 6
// written); from version 5 the int32 program version that wrote it; then the
// item list: int32 count (0 to 1000) and the items. An item: int32 id, int32
// key, string parameter, bool has-submenu; from version 2 string name; the
// submenu's item list when it has one; from 3 bool default; from 4 int32
// novelty version; from 6 string icon. A string is an int16 length n and n + 1
// bytes (the text and a zero); a bool one byte. Beside a set's file (.sxp) may
// lie its shipped default (.sxd) and a new-item file (.sxn) whose items newer
// than the set are merged into it when it loads.
#include <cstdint>
#include <functional>
#include <string>

#include "Dstring.h"
#include "Vectorq.h"

class TFicheroQOR;
class TItemXML;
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
  // The custom caption, else the command table's caption of the id.
  DString Texto(const std::function<void(int, DString&)>& texto_comanda) const;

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
  // File name, flags, version and deep copies of the items (appended).
  void Copia(const TVectorComandas& otro);
  // Inserts at i (-1 appends; past the end pads with empty slots), removes,
  // swaps.
  void Inserta(TItemComanda* item, int i);
  void Borra(int i);
  void Intercambia(int i, int j);

  // Deepest submenu nesting a file may hold; deeper ones are corrupt.
  static constexpr int kMax_Anidamiento = 32;
  static constexpr int kMax_Items = 1000;
  static constexpr int kVersion_Formato = 6;

  // Reads a command file, replacing the items. False with the reason in
  // `error` (items read before a fault stay).
  bool Lee(const char* fichero, DString& error);
  // Writes the set to its own file or another, through the safe save; the set
  // takes the program's version. False when the file could not be written.
  bool Graba();
  bool Graba_Fichero(const char* fichero);
  // The shipped default beside the set's file (.sxd): read it and write the
  // set to its own file; or write the set as the default.
  bool Carga_Defecto(DString& error);
  bool Graba_Defecto();
  // Writes item i alone to the new-item file (.sxn).
  bool Exporta_Novedad(int i);
  // Resolves the file name to `carpeta` (relative to the program folder: a
  // sub-folder, "..", "." or an absolute folder; empty: the program folder)
  // and loads: the file, else its default; then merges the newer items of a
  // new-item file and, when the set could be written, deletes it.
  bool Carga(const char* carpeta, DString& error);
  // The set's file name with another extension ("sxd", "sxn").
  DString Nombre_Con_Extension(const char* extension) const;

  // XML form: an element of "Item" children with the attributes name,
  // command, param and icon (only when not empty); a submenu item has a
  // "Submenu" child. `Lee_XML` appends the items of the next element of the
  // text; false on an item it cannot read (the items before it stay).
  bool Lee_XML(TFicheroQOR& f, DString& error);
  bool Graba_XML(TFicheroQOR& f, int profundidad) const;
  // The same on a tree: the set's element ("Menu"), and its reading.
  void A_XML(TItemXML& menu) const;
  bool De_XML(const TItemXML& menu, DString& error);

  // True when every key is valid: after removing Shift (0x2000), neither a
  // keypad digit, a digit, a letter nor F1. Else the error names the caption
  // of the last item with an invalid key.
  bool Comprueba_Teclas(DString& error, const std::function<void(int, DString&)>& texto_comanda) const;
  static bool Tecla_Valida(int tecla);

  VectorP<TItemComanda> Items{10, 10, true};
  DString Fichero;
  bool Pocket = false;
  bool Modificado = false;
  int32_t Version = 0;
};
