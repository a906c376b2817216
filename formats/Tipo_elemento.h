#pragma once
// Which kind of data object a file holds, by its extension: the element type
// a file of that extension opens as (map 8, waypoints 3, route 1, several
// kinds 19, track 0, zones 10, elevation model 6, photo 36, video 37, photo
// folder 35, polar 13), -1 for any other. Plug-in extensions are not known
// at this level.
int Tipo_Elemento_Extension(const char* nombre);
