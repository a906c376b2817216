#pragma once
// The main window's contest optimisation: command 766 opens the docked
// optimisation frame for the selected track, or closes it when it is open.
#include <cstdint>

class TAForm_DorodEDE;
class TFrame_Optimizacion;
class TVolGPS;

// Binds command 766 to PopupVuelosOptimizarClick.
void Instala_Optimizacion_Tracks(TAForm_DorodEDE& ventana);
// Command 766: closes an open frame; else, for the track under the context
// menu (or the selected one), makes sure the logger code is set ([Tracks]
// Default_IGC_Name, asked while it is "xYYY" or empty), that the track has
// times and is stored unmodified as an IGC file under its short IGC name
// (saved through the save dialog and read again when not), then opens the
// frame. False when it stopped (the reason shown, or cancelled).
bool PopupVuelosOptimizarClick(TAForm_DorodEDE& ventana);
// [Tracks] Default_IGC_Name set, asking the three letters while it is not;
// false when the question was cancelled.
bool Pide_Codigo_IGC();
// The track stored unmodified as "<short IGC name>.igc"; false when the save
// was cancelled or failed (the old name kept) or the file could not be read back.
bool Asegura_Fichero_IGC(TVolGPS& track);
// Opens the frame for the track and optimises it; closes the frame when one
// is open. False when there is no track.
bool Conmuta_Optimizacion(TAForm_DorodEDE& ventana, TVolGPS* track);
// The open optimisation frame (null while closed), the id of its track (0
// while closed), and its close.
TFrame_Optimizacion* Frame_Optimizacion();
uint64_t Id_Track_Optimizacion();
void Cierra_Optimizacion(TAForm_DorodEDE& ventana);
