#pragma once
// Where the 3D view's screen overlays go: the logo's half sizes at the top of
// the view, kept to its picture's proportions, and the window column of the
// playback cursor over the graph picture in the lower right corner. The
// frame draws them with these numbers.

// The logo's half width and half height in screen units (-1..1) for a
// picture of ancho x alto pixels: the longer side gets 0.3.
void Tamanyo_Logo_3D(int ancho, int alto, double& medio_ancho, double& medio_alto);

// The window column of the cursor line for a graph picture of ancho_grafica
// pixels at the right edge of a window ancho_ventana pixels wide, when the
// host places the playback time at column x of the picture; false when x is
// negative (no time on the graph).
bool Columna_Cursor_Grafica(double ancho_ventana, int ancho_grafica, double x, int& columna);
