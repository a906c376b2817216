/*
 * Owns the command sets, one object for each kind code, and decides which file and folder each is
 * read from. The sets are built empty on first use; Carga_Cjto_Comandas fills one of them. A
 * folder given on the command line has to be taken by Lee_Argumento_Botones before the loads,
 * since it is read at each load.
 */
#include "Cjtos_comandas.h"

#include <memory>
#include <mutex>
#include <string>

#include "Version_programa.h"

namespace {

struct Definicion {
  int tipo;
  const char* fichero;
  bool pocket;
};

// In the order the sets are made.
constexpr Definicion kCjtos[] = {
    {0, "buttons.sxp", false},      {16, "buttons2D.sxp", false},  {1, "keys.sxp", false},
    {2, "MovingMap.sxp", false},    {3, "buttons3D.sxp", false},   {4, "keys3D.sxp", false},
    {5, "main.sxp", false},         {6, "left.sxp", false},        {7, "MenuPPC.sxp", true},
    {8, "ButtonsPPC.sxp", true},    {9, "Buttons2PPC.sxp", true},  {10, "Buttons3PPC.sxp", true},
    {11, "MenuPPC2.sxp", true},     {12, "KeysPPC.sxp", true},     {17, "EditPol.sxp", false},
    {13, "PopupMap.sxp", false},    {14, "PopupTrack.sxp", false}, {15, "PopupWpt.sxp", false},
};

// Searched by kind, as the table is in order of making and not of kind: 16 stands second. Null for
// an unknown kind.
const Definicion* Definicion_De(int tipo) {
  for (const Definicion& d : kCjtos)
    if (d.tipo == tipo) return &d;
  return nullptr;
}

struct Cjtos {
  std::unique_ptr<TVectorComandas> cjtos[Num_Cjtos_Comandas];
  Cjtos() {
    for (const Definicion& d : kCjtos) {
      auto c = std::make_unique<TVectorComandas>();
      c->Fichero = Nombre_Fichero_Cjto(d.tipo);
      c->Pocket = d.pocket;
      c->Modificado = false;
      // Indexed by kind code. The table must name each code from 0 to Num_Cjtos_Comandas - 1 once,
      // or Cjto_Comandas would return null for a valid kind.
      cjtos[d.tipo] = std::move(c);
    }
  }
};

// Made on first use: no other file's static object is needed before.
Cjtos& Globales() {
  static Cjtos* c = new Cjtos;  // lives to the end of the process
  return *c;
}

// Guards the string of Carpeta(); readers take a copy under the lock.
std::mutex& Mutex_Carpeta() {
  static std::mutex m;
  return m;
}
std::string& Carpeta() {
  static std::string c;
  return c;
}

}  // namespace

TVectorComandas* Cjto_Comandas(int tipo) {
  if (tipo < 0 || tipo >= Num_Cjtos_Comandas) return nullptr;
  return Globales().cjtos[tipo].get();
}

bool Es_Cjto_Pocket(int tipo) {
  const Definicion* d = Definicion_De(tipo);
  return d && d->pocket;
}

DString Nombre_Fichero_Cjto(int tipo) {
  const Definicion* d = Definicion_De(tipo);
  if (!d) return DString();
  std::string n = d->fichero;
  // "buttons.sxp" becomes "buttonsL.sxp": the letter goes before the last dot.
  if (!d->pocket && (Tipo_Producto == 1 || Tipo_Producto == 4)) n.insert(n.rfind('.'), "L");
  return DString(std::string_view(n));
}

DString Carpeta_Botones() {
  std::lock_guard<std::mutex> l(Mutex_Carpeta());
  return DString(std::string_view(Carpeta()));
}

void Pon_Carpeta_Botones(const char* carpeta) {
  std::lock_guard<std::mutex> l(Mutex_Carpeta());
  Carpeta() = carpeta ? carpeta : "";
}

bool Lee_Argumento_Botones(int argc, const char* const* argv) {
  if (argc < 2 || !argv || !argv[1] || std::string_view(argv[1]).substr(0, 5) != "/btn:") return false;
  // "/btn:Club" gives "Club". A bare "/btn:" is accepted too and leaves the name empty, so the
  // edition's folder is used.
  Pon_Carpeta_Botones(argv[1] + 5);
  return true;
}

const char* Carpeta_Edicion(int edicion) {
  switch (edicion) {
    case 0: return "buttons_Soar";
    case 4: return "buttons_Tide";
    default: return "buttons_Terra";
  }
}

bool Carga_Cjto_Comandas(int tipo, DString& error) {
  TVectorComandas* c = Cjto_Comandas(tipo);
  // An unknown kind fails without writing to error.
  if (!c) return false;
  if (c->Pocket) return c->Carga("", error);
  const DString sub = Carpeta_Botones();
  return c->Carga(sub.Es_Vacia() ? Carpeta_Edicion(Edicion_Compilada) : sub.Texto(), error);
}

void Carga_Cjtos_Comandas_Inicio() {
  // Kinds 13, 14 and 15 are not in the list.
  static constexpr int kOrden[] = {0, 16, 1, 4, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 17};
  for (int tipo : kOrden) {
    DString e;  // start-up does not report them
    Carga_Cjto_Comandas(tipo, e);
  }
}
