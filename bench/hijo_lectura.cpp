// A program that reads one GPS file, the child of the benchmarks that measure
// a whole process (Bench_lectura.h):
//   hijo_lectura <program folder> <file> <points>
// Exit status 0 when the file was read as a track of that many points.
#include <cstdlib>

#include "Datums.h"
#include "Dstring.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"
#include "Vol_gps.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  plat::Set_Program_Folder(argv[1]);
  DString error;
  if (!Lista_Datums.Lee_Ficheros(error)) return 1;
  Registra_Formatos_GPS();
  TVolGPS v(nullptr);
  if (!v.Abre(argv[2], error, nullptr)) return 1;
  return v.Num_Puntos() == std::atoi(argv[3]) ? 0 : 1;
}
