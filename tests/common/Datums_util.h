#pragma once
// The shipped datum list, for the tests of every folder that works with
// coordinates (geo, idc, gpsdata, formats ...): loaded into the global list once
// per test executable, and the index of a datum by its exact name.
#include <string>

#include "Datums.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace test {

// Loads data/datumsb.dat from a copy in a temporary program folder, so that the
// program folder of the tests stays as it is.
inline void Carga_Datums() {
  if (Lista_Datums.Num_Datums() > 0) return;
  Temp_Dir carpeta;
  Write_File(carpeta.File("datumsb.dat"),
             Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/datumsb.dat"));
  std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(carpeta.Path());
  DString error;
  Lista_Datums.Lee_Ficheros(error);
  plat::Set_Program_Folder(anterior);
}

// -1 when the list holds no datum of that name.
inline int Indice(const char* nombre) {
  for (int i = 0; i < Lista_Datums.Num_Datums(); ++i)
    if (Lista_Datums.Datum(i).Nombre == nombre) return i;
  return -1;
}

}  // namespace test
