#pragma once
// The small handheld of the remote-API stand-in library (tests/devices/lib):
// a PC folder stands for its storage, a map for its registry; the library
// records what it was asked, and the tests script its faults. Rapi_Prueba()
// returns it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rapiprueba {

struct TMano {
  int32_t resultado_inicio = 0;  // negative: no handheld answers
  bool senala = true;            // the start descriptor becomes readable
  std::map<std::string, std::string> registro;  // "General\\Path_EXE" -> value
  std::string raiz;                              // the PC folder of the handheld's "\"
  std::map<std::string, uint32_t> libre;         // handheld folder -> free bytes
  bool con_vetraport = true;
  std::vector<std::string> nmea;
  std::vector<uint32_t> escrituras;  // the size of every write
  int escrituras_buenas = -1;        // writes that succeed before one fails (-1 all)
  int lecturas_buenas = -1;          // reads that succeed before one fails (-1 all)
  uint32_t error_rapi = 0;
  std::vector<std::string> procesos;  // "program|command line"
  std::vector<std::string> invocaciones;  // "library|function"
  int abiertos = 0;  // handles not closed yet
};

}  // namespace rapiprueba

extern "C" using TRapi_Prueba = rapiprueba::TMano* (*)();
