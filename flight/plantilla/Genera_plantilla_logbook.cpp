// Writes the empty logbook that new logbooks are copied from
// (template_logbook.dat beside the program): the newest layout, tracks kept
// in the database.
#include <cstdio>
#include <string>

#include "Esquema_logbook.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::remove(argv[1]);
  std::string error;
  if (!esquema_logbook::Crea_Fichero(argv[1], esquema_logbook::Version_Actual, 0, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
