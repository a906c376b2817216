#pragma once
// Command 505: the web flight-animation page of the loaded tracks over the
// current view. The view is saved as a JPEG beside the page (same name, ".jpg",
// the file name in lower case) and every loaded track goes in with all its
// points: local time and pixel in that picture.
#include <string>

#include "Dstring.h"

class TVisor_Senderix;
class TAForm_DorodEDE;

// Writes the page, its picture and its images; `fichero` is the page as
// written (its file name in lower case). False with the reason.
bool Escribe_Pagina_Animacion(TVisor_Senderix& visor, std::string& fichero, DString& error);

// The main window's hook: the save dialog of web pages, then the page; a
// failure is shown in an error box.
void Instala_Pagina_Animacion(TAForm_DorodEDE& principal);
