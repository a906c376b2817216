#pragma once
// The child of the rows that read a GPS file in a process of its own: the
// program hijo_lectura (bench/hijo_lectura.cpp), built beside the benchmarks,
//   hijo_lectura <program folder> <file> <points>
// reads the datums of the program folder (Escribe_WGS84), registers the file
// formats, opens the file as a track with its recalculation and checks its
// count of points, as a program that reads one GPS file does, then ends. It
// links the libraries that reading needs and nothing of the benchmark.
#include <filesystem>
#include <string>
#include <vector>

// The command line of that child, found beside the benchmark `propio`.
inline std::vector<std::string> Orden_Lee_Track(const std::string& propio, const std::string& carpeta,
                                                const std::string& fichero, int puntos) {
  const std::string hijo = (std::filesystem::path(propio).parent_path() / "hijo_lectura").string();
  return {hijo, carpeta, fichero, std::to_string(puntos)};
}
