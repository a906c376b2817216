#pragma once
// The main window's commands of the GPS receiver: its name (1018), deleting
// its tracks, waypoints and routes (1015-1017), switching it off (1011),
// setting its clock (1012) and its logging interval (a menu item without a
// command id); and the mobiles of the moving map: the current one (280),
// removing one (281) and the mobiles combo box of the moving-map toolbar.
// Each device command runs only when the main port's protocol can do it,
// and does nothing otherwise.
class QMenuBar;
class TAForm_DorodEDE;

void Instala_Comandas_GPS(TAForm_DorodEDE& ventana);

// The logging interval: asked, cut to whole seconds and sent.
void ProgramarIntervaloClick(TAForm_DorodEDE& ventana);
// Puts the logging-interval item after the clock command (1012) in the menu
// that holds it; shown only when the main port's protocol can program one.
void Anyade_Item_Intervalo(TAForm_DorodEDE& ventana, QMenuBar* barra);
// Ends the map interaction and nothing more.
void CalibrarTiemposGPSClick(TAForm_DorodEDE& ventana);

// A typed interval read in the C locale, a decimal comma accepted, cut to
// its whole part; -1 when the text is no number or not a positive count.
int Intervalo_Segundos(const char* texto);

// The combo box's entry `indice` was chosen: that mobile becomes current
// (none past the last) and the view centres on it.
void Combo_Moviles_Elegido(TAForm_DorodEDE& ventana, int indice);
// The fleet changed: the combo lists the mobiles again with the current one
// selected, and the open mobile frames are refreshed.
void Flota_Cambiada(TAForm_DorodEDE& ventana);
