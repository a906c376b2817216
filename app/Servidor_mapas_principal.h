#pragma once
// Maps of the area on screen from the internet: the map server's catalogue
// page for the visible area (341), the map downloader for the visible area
// and a catalogue text (338), and the map files near the clicked point
// (152-156), which fall back to the map server. Main thread only.
#include <string>

class TAForm_DorodEDE;
class TRectCoord;

// The map server page's address for the area: the application server's
// base, then "/mapserver/index.php?" with the language, the area's corners
// in degrees (6 decimals, a decimal point) and the program's identifiers.
std::string URL_Servidor_Mapas(const std::string& servidor, const TRectCoord& zona);

void Comanda_Pagina_Servidor_Mapas(TAForm_DorodEDE& w);
void Comanda_Descarga_Mapa_Zona(TAForm_DorodEDE& w, const char* texto);
void Comanda_Mapas_Cercanos(TAForm_DorodEDE& w);

void Instala_Comandas_Servidor_Mapas(TAForm_DorodEDE& w);
