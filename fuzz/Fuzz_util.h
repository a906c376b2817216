#pragma once
// What every fuzzing harness shares: a program folder of its own (under
// TMPDIR) with the shipped datum list, language file and a gps.ini, loaded
// once as the program loads them at start-up, the file formats registered,
// and the input written to a file of a given extension so that it reaches
// the readers through the same open calls the program makes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Once per process: folders, datums, language, settings, format registry.
void Inicia();
// The input as the bytes of a file named `nombre` in the harness's folder;
// its full path.
std::string Escribe(std::string_view nombre, const uint8_t* datos, size_t n);
std::string Escribe(std::string_view nombre, std::string_view datos);
// The harness's own folder (program folder and working files).
const std::string& Carpeta();
// Splits an input at the first "\n----\n" (for harnesses that need two
// files); the second part is empty when there is no separator.
void Parte(const uint8_t* datos, size_t n, std::string_view& a, std::string_view& b);

}  // namespace fuzz

namespace fuzz {
// The input as a file of extension `ext`, opened as a track, a waypoint list
// and a route (whole and bounds only), as the program's open calls do.
void Abre_Como_Todo(const char* ext, const uint8_t* datos, size_t n);
}  // namespace fuzz
