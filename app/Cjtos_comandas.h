#pragma once
// The eighteen command sets of the program (toolbars, keys, menus, context
// menus), each bound to its command file, and where they are read from: the
// sub-folder of the program folder that "/btn:" names as the first
// command-line argument, else the edition's folder (buttons_Terra here).
// Pocket sets are read from the program folder.
#include "Dstring.h"
#include "Vector_comandas.h"

// Kind codes of the sets (the keys page and TListaTodasComandas::Llena_Tipo).
enum TTipoCjtoComandas : int {
  Cjto_Botones = 0, Cjto_Teclas = 1, Cjto_MovingMap = 2, Cjto_Botones3D = 3, Cjto_Teclas3D = 4,
  Cjto_Principal = 5, Cjto_Izquierda = 6, Cjto_MenuPPC = 7, Cjto_BotonesPPC = 8, Cjto_Botones2PPC = 9,
  Cjto_Botones3PPC = 10, Cjto_MenuPPC2 = 11, Cjto_TeclasPPC = 12, Cjto_PopupMap = 13,
  Cjto_PopupTrack = 14, Cjto_PopupWpt = 15, Cjto_Botones2D = 16, Cjto_EditPol = 17,
};
inline constexpr int Num_Cjtos_Comandas = 18;

// The build's product type (the edition's code): it gives non-pocket set
// files their "L" (buttonsL.sxp).
inline constexpr int Tipo_Producto = 1;

// The set of a kind (made empty on first use, never deleted); null for an
// unknown kind.
TVectorComandas* Cjto_Comandas(int tipo);
// The file name a set is built with: "buttonsL.sxp", "MenuPPC.sxp" ...
DString Nombre_Fichero_Cjto(int tipo);
bool Es_Cjto_Pocket(int tipo);

// The sub-folder of the command files; empty unless the command line named one.
DString Carpeta_Botones();
void Pon_Carpeta_Botones(const char* carpeta);
// Takes "/btn:" from the first argument (case matters); true when it was there.
bool Lee_Argumento_Botones(int argc, const char* const* argv);
// buttons_Soar, buttons_Terra or buttons_Tide.
const char* Carpeta_Edicion(int edicion);

// Loads one set from its folder (Carga of the set).
bool Carga_Cjto_Comandas(int tipo, DString& error);
// Start-up's loads, in their order; the context menus start empty.
void Carga_Cjtos_Comandas_Inicio();
