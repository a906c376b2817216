#pragma once
// The main window's command 583: a waypoint's link opened with the desktop's
// browser (or the application its kind names).
class TAForm_DorodEDE;

void Instala_Enlace_Waypoint(TAForm_DorodEDE& ventana);
