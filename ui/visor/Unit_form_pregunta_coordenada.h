#pragma once
// The coordinate question over the map viewer: altitudes come from the
// viewer's elevation models.
#include "Dstring.h"
#include "Punt_coords.h"

class QWidget;
class TVisor_Senderix;

// The arguments of TForm_Dialog_Coords::Ejecuta, then the viewer (may be
// null) and the window the place-name lookup is shown over; true on OK.
bool Pregunta_Coordenada(TPuntoCoord& punto, const char* texto, bool foco_altura, int datum,
                         const char* etiqueta_extra, DString* valor_extra, TVisor_Senderix* visor,
                         QWidget* ventana = nullptr);
