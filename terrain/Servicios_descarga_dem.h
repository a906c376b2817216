#pragma once
// The elevation-grid and file-dialog services of the elevation downloaders
// (net/Descargador_mapas.h), installed by the program at start-up and by tests.
void Instala_Servicios_Descarga_Dem();
