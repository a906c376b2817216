#pragma once
// The main window's side of the friends service and of the notification
// popup: the friends wizard followed by the friends live link, and the
// new-version answer shown in the popup. Main thread only.
#include "Dstring.h"

class TAForm_DorodEDE;

// The friends command: unless the friends link (port slot 2) runs, the
// friends wizard; when it ends with OK, [GPRS] GPRS_Sending_Config_Ok is set
// and the friends link started. True when the wizard ended with OK.
bool Abre_Amigos(TAForm_DorodEDE& w);
// Starts the friends live link on port slot 2 ("Vetra-Friends" over the
// internet) with the live-data frames; nothing when it runs already.
void Arranca_Canal_Amigos(TAForm_DorodEDE& w);
// The version check's answer (ok: the request succeeded): a newer version
// than this program's fills and shows the notification popup.
void Respuesta_Version(TAForm_DorodEDE& w, int ok, const DString& texto);
