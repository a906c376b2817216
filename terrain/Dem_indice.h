#pragma once
// The elevation grids of the map index: the grid services the index in the
// raster library reaches its DEM entries through, installed at start-up.

// Installs the grid services into the map index (once per process).
void Instala_Dems_Indice_Mapas();
