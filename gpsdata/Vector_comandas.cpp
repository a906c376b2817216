/*
 * Keeps a tree of program commands, edits it and stores it as a versioned binary file or as XML.
 * An item may own a submenu, itself a TVectorComandas, so copying, reading and writing all
 * recurse. Edits set Modificado and a successful Lee or Carga clears it. Binary reading goes
 * through Lector_Comandas, which throws Error_Lista when the data does not fit, and Lee turns that
 * into its error text. Carga should come before Graba, since it makes Fichero the full path from
 * which the names of the default (sxd) and new-item (sxn) files are also derived.
 */
#include "Vector_comandas.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Plat_folders.h"
#include "Version_programa.h"
#include "Xml_qor.h"

TItemComanda::~TItemComanda() { delete Submenu; }

// A deep copy: the submenu is rebuilt item by item, so both items can be destroyed independently.
// The check for itself matters because the old submenu is deleted before the other's is read.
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
  // Keeps a single default in this list by clearing the flag of the others first; submenus are not
  // searched.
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
  // The item takes ownership and deletes the submenu in its destructor, so it must come from new
  // and belong to no other item.
  item->Submenu = submenu;
  Modificado = true;
  return Items.Inserta(item, -1);
}

int TVectorComandas::Indice_Comanda(int id) const {
  // Looks at this level only, not inside submenus, and the first of several equal ids wins.
  // Entries made by Anyade_Submenu carry the id -1.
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
    // Empty slots are not copied, so an item's index here may differ from its index in o.
    if (!o.Items.Existe(i)) continue;
    auto* item = new TItemComanda;
    item->Copia(o.Items.Elem_Const(i));
    Items.Inserta(item, -1);
  }
  Modificado = true;
}

DString TItemComanda::Texto(const std::function<void(int, DString&)>& texto_comanda) const {
  DString t;
  // The item's own name wins over the command's text; with neither a name nor a callback the
  // result is empty.
  if (!Nombre.Es_Vacia())
    t = Nombre;
  else if (texto_comanda)
    texto_comanda(Id, t);
  return t;
}

void TVectorComandas::Copia(const TVectorComandas& o) {
  // Without this return Anade_Copias would walk the same list it is adding to.
  if (&o == this) return;
  Fichero = o.Fichero;
  Pocket = o.Pocket;
  Version = o.Version;
  Anade_Copias(o);
  // Must come last, because Anade_Copias sets the flag.
  Modificado = o.Modificado;
}

void TVectorComandas::Inserta(TItemComanda* item, int i) {
  Items.Inserta(item, i);
  Modificado = true;
}

void TVectorComandas::Borra(int i) {
  if (i < 0 || i >= Items.Num_Elems()) return;
  Items.Borra_Elem(i);
  Modificado = true;
}

void TVectorComandas::Intercambia(int i, int j) {
  const int n = Items.Num_Elems();
  if (i < 0 || j < 0 || i >= n || j >= n || i == j) return;
  Items.Intercambia_Elems(i, j);
  Modificado = true;
}

// ---------------------------------------------------------------------------------------
// Command files

namespace {

// A corrupt list: the caller turns it into its error text.
struct Error_Lista {};

// A cursor over the file's bytes. Each read checks what is left before moving, so pos_ never
// passes the end.
class Lector_Comandas {
 public:
  explicit Lector_Comandas(std::string_view d) : d_(d) {}
  void Bytes(void* p, size_t n) {
    // Compared by subtraction, so that a huge n cannot overflow a sum; pos_ is at most the size,
    // so the difference does not wrap.
    if (n > d_.size() - pos_) throw Error_Lista{};
    std::memcpy(p, d_.data() + pos_, n);
    pos_ += n;
  }
  int32_t Entero() {
    uint8_t b[4];
    Bytes(b, 4);
    // Low byte first on every machine: 2C 01 00 00 gives 300.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  bool Bool() {
    uint8_t b;
    Bytes(&b, 1);
    return b != 0;
  }
  DString Texto() {
    uint8_t b[2];
    Bytes(b, 2);
    const int16_t n = int16_t(uint16_t(b[0]) | uint16_t(b[1]) << 8);
    // The extra byte is the closing zero, which is stepped over: "abc" takes 2 + 3 + 1 = 6 bytes.
    if (n < 0 || size_t(n) + 1 > d_.size() - pos_) throw Error_Lista{};
    DString t(std::string_view(d_.data() + pos_, size_t(n)));
    pos_ += size_t(n) + 1;
    return t;
  }

 private:
  std::string_view d_;
  size_t pos_ = 0;
};

void Pon_Entero(std::string& o, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) o += char((u >> (8 * i)) & 0xFF);
}

// Writes what Lector_Comandas::Texto reads: length, bytes, closing zero. Longer text is cut,
// because the reader takes the length as signed and refuses negative ones.
void Pon_Texto(std::string& o, const DString& t) {
  // The length field holds at most 32767 bytes.
  const size_t n = std::min<size_t>(t.Vista().size(), 32767);
  o += char(n & 0xFF);
  o += char((n >> 8) & 0xFF);
  o.append(t.Vista().data(), n);
  o += '\0';
}

void Lee_Lista(Lector_Comandas& l, TVectorComandas& v, int version, int profundidad);

// The order of the fields is the file format, and later versions added the guarded ones. The
// submenu's list lies between the name and the default flag. A new field needs a higher
// kVersion_Formato, a guard here and the same place in Graba_Item.
void Lee_Item(Lector_Comandas& l, TItemComanda& it, int version, int profundidad) {
  it.Id = l.Entero();
  it.Tecla = l.Entero();
  it.Parametro = l.Texto();
  const bool submenu = l.Bool();
  if (version >= 2) it.Nombre = l.Texto();
  if (submenu) {
    // Bounds the recursion, so that a corrupt file cannot exhaust the stack. The top list has
    // depth 0.
    if (profundidad >= TVectorComandas::kMax_Anidamiento) throw Error_Lista{};
    it.Submenu = new TVectorComandas;
    Lee_Lista(l, *it.Submenu, version, profundidad + 1);
  }
  if (version >= 3) it.Defecto = l.Bool();
  if (version >= 4) it.Version_Novedad = l.Entero();
  if (version >= 6) it.Icono = l.Texto();
}

void Lee_Lista(Lector_Comandas& l, TVectorComandas& v, int version, int profundidad) {
  // Clearing first lets Carga read a second file after a failed one without mixing their items.
  v.Items.Vacia();
  const int32_t n = l.Entero();
  if (n < 0 || n > TVectorComandas::kMax_Items) throw Error_Lista{};
  for (int32_t i = 0; i < n; ++i) {
    auto* it = new TItemComanda;
    // Inserted before it is read, so that the item is already held by the list if Lee_Item throws.
    v.Items.Inserta(it, -1);
    Lee_Item(l, *it, version, profundidad);
  }
}

void Graba_Lista(std::string& o, const TVectorComandas& v);

// Writes every field without version guards, so it must match what Lee_Item reads at
// kVersion_Formato.
void Graba_Item(std::string& o, const TItemComanda& it) {
  Pon_Entero(o, it.Id);
  Pon_Entero(o, it.Tecla);
  Pon_Texto(o, it.Parametro);
  o += char(it.Submenu ? 1 : 0);
  Pon_Texto(o, it.Nombre);
  if (it.Submenu) Graba_Lista(o, *it.Submenu);
  o += char(it.Defecto ? 1 : 0);
  Pon_Entero(o, it.Version_Novedad);
  Pon_Texto(o, it.Icono);
}

void Graba_Lista(std::string& o, const TVectorComandas& v) {
  // The count goes before the items and must leave out the empty slots: five slots with two empty
  // write 3.
  int32_t n = 0;
  for (int i = 0; i < v.Items.Num_Elems(); ++i)
    if (v.Items.Existe(i)) ++n;
  Pon_Entero(o, n);
  for (int i = 0; i < v.Items.Num_Elems(); ++i)
    if (v.Items.Existe(i)) Graba_Item(o, v.Items.Elem_Const(i));
}

bool Escribe(const char* fichero, const std::string& bytes) {
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  const bool ok = f.Graba_Bytes(bytes.data(), int64_t(bytes.size()));
  if (!ok) f.Marca_Error_Escritura();
  // Cierra stands first so that the file is closed even after a failed write; success needs both.
  return f.Cierra() && ok;
}

// The format version, then the program version, which Lee reads back from format 5 on.
std::string Cabecera() {
  std::string o;
  Pon_Entero(o, TVectorComandas::kVersion_Formato);
  Pon_Entero(o, Version_Numero);
  return o;
}

}  // namespace

bool TVectorComandas::Lee(const char* fichero, DString& error) {
  TFicheroQOR f;
  std::string bytes;
  bool abierto = fichero && f.Abre(fichero, MODO_LEER | MODO_BINARIO);
  if (abierto) {
    const int64_t n = f.Tamano64();
    // Refuses files of 1 GiB or more before reserving memory. An empty file passes here and fails
    // at the first Entero.
    abierto = n >= 0 && n < (int64_t(1) << 30);
    if (abierto) {
      bytes.resize(size_t(n));
      abierto = n == 0 || f.Lee_Bytes(bytes.data(), n);
    }
  }
  if (!abierto) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero ? fichero : "");
    return false;
  }
  Lector_Comandas l(bytes);
  try {
    const int32_t version = l.Entero();
    // A newer format is refused before the list or Version is touched.
    if (version > kVersion_Formato) {
      error.Asigna_Texto(fichero);
      error.Anade_Texto(" v1 ").Anade_Texto(Idioma_DorodEDE.Texto(49));
      return false;
    }
    // Files older than format 5 have no program version, and Version then keeps its earlier value.
    if (version >= 5) Version = l.Entero();
    Lee_Lista(l, *this, version, 0);
  } catch (const Error_Lista&) {
    error = "Undef Err. TVectorComandas::Lee ";
    return false;
  }
  Modificado = false;
  return true;
}

bool TVectorComandas::Graba_Fichero(const char* fichero) {
  std::string o = Cabecera();
  Graba_Lista(o, *this);
  // The whole content is built in memory before the file is opened. Version changes only once the
  // write has succeeded.
  if (!fichero || !Escribe(fichero, o)) return false;
  Version = Version_Numero;
  return true;
}

bool TVectorComandas::Graba() { return Graba_Fichero(Fichero.Texto()); }

DString TVectorComandas::Nombre_Con_Extension(const char* extension) const {
  std::string n(Fichero.Vista());
  const size_t barra = n.find_last_of("/\\");
  const size_t punto = n.rfind('.');
  // A dot counts as the extension only after the last separator: "dir/main.abc" gives
  // "dir/main.sxd", while "dir.x/main" keeps its folder and gives "dir.x/main.sxd".
  if (punto != std::string::npos && (barra == std::string::npos || punto > barra)) n.erase(punto);
  n += '.';
  n += extension;
  return DString(std::string_view(n));
}

bool TVectorComandas::Carga_Defecto(DString& error) {
  // Lee does not change Fichero, so the defaults read here are then saved under the set's own
  // name.
  if (!Lee(Nombre_Con_Extension("sxd").Texto(), error)) return false;
  return Graba();
}

bool TVectorComandas::Graba_Defecto() { return Graba_Fichero(Nombre_Con_Extension("sxd").Texto()); }

bool TVectorComandas::Exporta_Novedad(int i) {
  if (!Items.Existe(i)) return false;
  std::string o = Cabecera();
  // A list of one item, written with its count so that Lee can read the file like any other.
  Pon_Entero(o, 1);
  Graba_Item(o, Items.Elem_Const(i));
  return Escribe(Nombre_Con_Extension("sxn").Texto(), o);
}

bool TVectorComandas::Carga(const char* carpeta, DString& error) {
  namespace fs = std::filesystem;
  // Only the file name of Fichero is kept. The folder is the program's own, a path relative to it,
  // or carpeta itself when absolute.
  const TStringNomFitx nombre(Fichero);
  const std::string sub(carpeta ? carpeta : "");
  fs::path dir(plat::Program_Folder());
  if (!sub.empty()) {
    if (TStringNomFitx(sub).Es_Absoluto())
      dir = fs::path(sub);
    else
      dir = (dir / sub).lexically_normal();
  }
  std::string completo = (dir / std::string(nombre.Nombre().Vista())).string();
  Fichero.Asigna_Texto(completo.c_str());
  if (!Lee(Fichero.Texto(), error)) {
    const DString defecto = Nombre_Con_Extension("sxd");
    // When the defaults load, error may still hold the text of the first failure, so callers must
    // go by the result.
    if (!Lee(defecto.Texto(), error)) return false;
  }
  // New items of a newer program version.
  const DString novedades = Nombre_Con_Extension("sxn");
  std::error_code ec;
  if (fs::exists(novedades.Texto(), ec)) {
    TVectorComandas nuevas;
    DString e;
    if (nuevas.Lee(novedades.Texto(), e)) {
      for (int i = 0; i < nuevas.Items.Num_Elems();) {
        // Takes only items newer than the loaded set: with Version 300, one marked 310 is added
        // and one marked 300 is not. Graba then raises Version to the program's, so they are not
        // added again. After taking an item out, i stays put, as the slot may now hold the next
        // one.
        if (!nuevas.Items.Existe(i) || nuevas.Items.Elem_Const(i).Version_Novedad <= Version) {
          ++i;
          continue;
        }
        Items.Inserta(nuevas.Items.Quita_Elem(i), -1);
      }
      nuevas.Items.Vacia();
      // The new-item file goes only once the set that holds its items is safe.
      if (Graba()) fs::remove(novedades.Texto(), ec);
    }
  }
  Modificado = false;
  return true;
}

// ---------------------------------------------------------------------------------------
// XML form

void TVectorComandas::A_XML(TItemXML& menu) const {
  // The XML form carries name, command, parameter, icon and submenu; the key, the default flag and
  // Version_Novedad are not written.
  for (int i = 0; i < Items.Num_Elems(); ++i) {
    if (!Items.Existe(i)) continue;
    const TItemComanda& it = Items.Elem_Const(i);
    TItemXML* x = menu.Nuevo_Hijo("Item");
    x->Pon_Atributo(false);
    x->Anade_Hijo_Valor("name", it.Nombre.Texto(), true);
    x->Anade_Hijo_Valor("command", std::to_string(it.Id).c_str(), true);
    x->Anade_Hijo_Valor("param", it.Parametro.Texto(), true);
    if (!it.Icono.Es_Vacia()) x->Anade_Hijo_Valor("icon", it.Icono.Texto(), true);
    if (it.Submenu) {
      TItemXML* s = x->Nuevo_Hijo("Submenu");
      s->Pon_Atributo(false);
      it.Submenu->A_XML(*s);
    }
  }
}

namespace {

// Adds to the items already in v and ignores elements it does not know. On failure the items read
// so far stay.
bool Lee_Items_XML(const TItemXML& padre, TVectorComandas& v, DString& error, int profundidad) {
  if (profundidad > TVectorComandas::kMax_Anidamiento) {
    error = "Undef Err. TVectorComandas::Lee ";
    return false;
  }
  for (int32_t i = 0; i < padre.Num_Hijos(); ++i) {
    const TItemXML* h = padre.Hijo(i);
    if (!h || h->Es_Atributo() || h->Nombre != "Item") continue;
    auto* it = new TItemComanda;
    v.Items.Inserta(it, -1);
    v.Modificado = true;
    for (int32_t k = 0; k < h->Num_Hijos(); ++k) {
      const TItemXML* a = h->Hijo(k);
      if (!a) continue;
      if (a->Es_Atributo()) {
        if (a->Nombre == "name") it->Nombre = a->Valor;
        else if (a->Nombre == "command") {
          char* fin = nullptr;
          const long id = std::strtol(a->Valor.Texto(), &fin, 10);
          // Text without leading digits is an error, while "12abc" gives 12. The range check
          // matters where long is wider than 32 bits.
          if (fin == a->Valor.Texto() || id < INT32_MIN || id > INT32_MAX) {
            error = "Undef Err. TVectorComandas::Lee_XML ";
            return false;
          }
          it->Id = int32_t(id);
        } else if (a->Nombre == "param") it->Parametro = a->Valor;
        else if (a->Nombre == "icon") it->Icono = a->Valor;
      } else if (a->Nombre == "Submenu") {
        // Several Submenu elements in one item are gathered into a single list.
        if (!it->Submenu) it->Submenu = new TVectorComandas;
        if (!Lee_Items_XML(*a, *it->Submenu, error, profundidad + 1)) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool TVectorComandas::De_XML(const TItemXML& menu, DString& error) { return Lee_Items_XML(menu, *this, error, 0); }

bool TVectorComandas::Lee_XML(TFicheroQOR& f, DString& error) {
  TEstadoXML estado;
  TItemXML menu;
  if (!estado.Lee_Item(f, menu, error)) return false;
  return De_XML(menu, error);
}

bool TVectorComandas::Graba_XML(TFicheroQOR& f, int profundidad) const {
  TItemXML menu("Menu");
  menu.Pon_Atributo(false);
  A_XML(menu);
  return TEstadoXML::Graba_Item(f, menu, profundidad);
}

// ---------------------------------------------------------------------------------------

bool TVectorComandas::Tecla_Valida(int tecla) {
  // The 0x2000 bit is ignored, so 0x2041 is refused like 0x41. Any other higher bit takes the
  // value out of these ranges, so 0x4041 is accepted, and so is 0.
  const int t = tecla & ~0x2000;
  return !((t >= 0x60 && t <= 0x69) || (t >= 0x30 && t <= 0x39) || (t >= 0x41 && t <= 0x5A) || t == 0x70);
}

bool TVectorComandas::Comprueba_Teclas(DString& error,
                                       const std::function<void(int, DString&)>& texto_comanda) const {
  // The loop runs to the end, so the error names the last invalid item, not the first. Submenus
  // are not checked.
  int ultima = -1;
  for (int i = 0; i < Items.Num_Elems(); ++i)
    if (Items.Existe(i) && !Tecla_Valida(Items.Elem_Const(i).Tecla)) ultima = i;
  if (ultima < 0) return true;
  DString t;
  if (texto_comanda) texto_comanda(Items.Elem_Const(ultima).Id, t);
  error = "Fast Key file with error, in this command:";
  error.Anade(t);
  return false;
}
