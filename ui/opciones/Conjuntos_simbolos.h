#pragma once
// The waypoint symbol sets of the waypoints page: each set is a folder under
// the symbol-sets folder ([Directorios] IconosBalizas_Tot_2); the set in use is
// [Directorios] IconosBalizas_Combo_2. Paths are composed with '/' and compared
// with both separators.
#include "Dstring.h"

namespace simbolos {

// The sets in the order of the page's list; the folder name of each.
inline constexpr int Num_Conjuntos = 4;
const char* Nombre_Conjunto(int indice);
const char* Carpeta_Conjunto(int indice);

// The folder of the set: the sets folder, exactly one separator, the set's
// folder name.
DString Ruta_Conjunto(const char* carpeta_sets, int indice);

// The index of the set that `en_uso` names under the sets folder (a trailing
// separator and either separator accepted), -1 when it names none.
int Conjunto_En_Uso(const char* carpeta_sets, const char* en_uso);

}  // namespace simbolos
