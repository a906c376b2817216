#pragma once
// The main window's photo commands: waypoints from geotagged photos (411),
// a photo folder into the photo set (2301), the photo list frame (2302), the
// geotagging wizard (2303, and the track dropped on photos in the data tree)
// and emptying the photo set (2304).
#include <functional>

#include "Dstring.h"

class TAForm_DorodEDE;
class TElementoGPS;
class TFrame_Lista_Fotos;

void Instala_Comandas_Fotos(TAForm_DorodEDE& ventana);

// The window's photo list, null while closed.
TFrame_Lista_Fotos* Lista_Fotos(const TAForm_DorodEDE& ventana);
// Undocks and deletes the photo list when it is open.
void Cierra_Lista_Fotos(TAForm_DorodEDE& ventana);
// The open list follows the selection; after a data change it shows the
// changed element, or closes when its folder left the document.
void Sigue_Seleccion_Lista_Fotos(TAForm_DorodEDE& ventana);
void Sigue_Datos_Lista_Fotos(TAForm_DorodEDE& ventana, TElementoGPS* cambiado);

namespace fotos_principal {
// The folder chooser of 411 and 2301 (title, folder in and out; false when
// cancelled). Empty: the program's folder chooser.
extern std::function<bool(const char* titulo, DString& carpeta)> Elige_Carpeta;
}  // namespace fotos_principal
