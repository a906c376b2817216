#pragma once
// The symbol picture and spoken instruction of each manoeuvre code of an
// on-road route, and the sound sequences the moving map plays before a
// manoeuvre. Pictures lie in "navigation", recordings in "sounds/es" of the
// waypoint-icon folder ([Directorios] IconosBalizas_Tot_2); the paths are
// made whether the files exist or not.
#include <string>
#include <vector>

namespace maniobras {
// The picture's path; false, untouched, for a code without picture.
bool Fichero_Simbolo_Maniobra(int codigo, std::string& fichero);
// The recording's path; false, untouched, for a code without one.
bool Fichero_Sonido_Maniobra(int codigo, std::string& fichero);
// Appends the recordings that announce a manoeuvre; false when it has none.
bool Sonidos_Maniobra(int codigo, std::vector<std::string>& lista);
// Appends "after.wav" and the spoken distance.
bool Sonidos_Distancia(double metros, std::vector<std::string>& lista);
// A file of the recordings' folder.
std::string Fichero_Sonido(const std::string& nombre);
}  // namespace maniobras
