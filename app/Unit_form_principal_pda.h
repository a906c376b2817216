#pragma once
// The main window's commands of the handheld running the pocket edition:
// the selected track (765), route (859), waypoint list with its attached
// files (410) or map (360) copied to it through the pocket link, and the
// window that fetches its track files (1019). Files always go from disk: an
// element is saved first. Each command checks the link before anything is
// saved or converted; without it the link's own message is shown.
class TAForm_DorodEDE;
class TElementoGPS;

void Instala_Comandas_PDA(TAForm_DorodEDE& ventana);

// Saves the track of the element (a logbook flight as a copy with an
// automatic name) and sends its file; false when nothing was sent.
bool Comanda_Track_A_PDA(TAForm_DorodEDE& ventana, TElementoGPS* elemento);
