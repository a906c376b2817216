#pragma once
// The main window's live links on the further port slots of the fleet: the
// maker's friends and broadcast services on slot 2 (over the internet), a
// second serial receiver on slot 1, and the delay of the delayed animation
// that the broadcast view uses. Main thread only.

#include <functional>

class TAForm_DorodEDE;

// What a channel command starts on slot 2.
enum TTipoCanal : int {
  Canal_Pagina_Broadcast = 0,  // command 252: the broadcast page, a channel's link
  Canal_Amigos = 1,            // command 251: the friends link
  Canal_Vista_Broadcast = 2,   // command 258: sponsor image, page, channel and link
};

// Commands 251, 252 and 258. A running slot-2 link is only stopped. The
// data of 252 and 258: empty, or a channel name optionally followed by ","
// and the page's address ("Admin" is the channel of every mobile).
void Comanda_Canal_Internet(TAForm_DorodEDE& w, int tipo, const char* datos);
// Writes slot 2 ("Vetra-Broadcast" for the broadcast view, "Vetra-Friends"
// otherwise, over the internet) and starts its link with the live-data
// frames; nothing when it runs already.
void Arranca_Canal_Internet(TAForm_DorodEDE& w, int tipo);
// Command 253: unless the slot-2 link runs, the friends wizard; when it ends
// with OK, [GPRS] GPRS_Sending_Config_Ok is set and the friends link
// started. True when the wizard ended with OK.
bool Asistente_Amigos(TAForm_DorodEDE& w);
// Command 242: the second serial link on slot 1, started or stopped.
void Conmuta_Segundo_Puerto(TAForm_DorodEDE& w);
// Command 250: the animation delay asked in minutes (a decimal point only).
void Pregunta_Retraso_Animacion(TAForm_DorodEDE& w);
// The delay in seconds into [TiempoReal] Animacion_Retardada and onto the
// delay bar of the tool bars, when there is one; then the open 3D view is
// told (command 250 and the delay bar alike).
void Pon_Retraso_Animacion(TAForm_DorodEDE& w, double segundos);
// What telling the 3D view does: by default, an open 3D frame starts its
// animation loop when live mobiles are now shown with a delay. Null puts the
// default back.
void Pon_Aviso_Retraso_3D(std::function<void(TAForm_DorodEDE&)> aviso);

void Instala_Comandas_Canales(TAForm_DorodEDE& w);
