#pragma once
// The main window's contest optimisation: command 766 opens the docked
// optimisation frame for the selected track, or closes it when it is open.
#include <cstdint>

class TAForm_DorodEDE;
class TFrame_Optimizacion;
class TVolGPS;

// Binds command 766 to Conmuta_Optimizacion for the selected track.
void Instala_Optimizacion_Tracks(TAForm_DorodEDE& ventana);
// Opens the frame for the track and optimises it; closes the frame when one
// is open. False when there is no track.
bool Conmuta_Optimizacion(TAForm_DorodEDE& ventana, TVolGPS* track);
// The open optimisation frame (null while closed), the id of its track (0
// while closed), and its close.
TFrame_Optimizacion* Frame_Optimizacion();
uint64_t Id_Track_Optimizacion();
void Cierra_Optimizacion(TAForm_DorodEDE& ventana);
