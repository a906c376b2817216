// Fuzzing harness: open then save as every format. The first byte picks the
// format the rest is read as; whatever opens is saved in every format of its
// kind and the saved files opened again.
#include <string>

#include "Balizas.h"
#include "Fuzz_util.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

const char* const kEntradas[] = {"gpx", "kml", "igc", "trk", "plt", "wpt", "rte", "txt",
                                 "log", "upt", "nmea", "aprs", "hrm", "csv", "kmz"};
const char* const kSalidas[] = {"gpx", "kml", "kmz", "igc", "trk", "plt", "wpt", "rte", "upt", "log", "txt", "csv"};

template <class T>
void Guarda_En_Todos(T& elemento) {
  for (const char* ext : kSalidas) {
    const std::string f = fuzz::Carpeta() + "/salida." + ext;
    DString error;
    if (!elemento.Gravate_Como(f.c_str(), error, nullptr)) continue;
    T otro(nullptr);
    otro.Abre(f.c_str(), error, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  if (n == 0) return 0;
  const char* ext = kEntradas[datos[0] % (sizeof kEntradas / sizeof kEntradas[0])];
  const std::string f = fuzz::Escribe(std::string("entrada.") + ext, datos + 1, n - 1);
  DString error;
  {
    TVolGPS v(nullptr);
    if (v.Abre(f.c_str(), error, nullptr)) Guarda_En_Todos(v);
  }
  {
    TBalizas l(nullptr);
    if (l.Abre(f.c_str(), error, nullptr)) Guarda_En_Todos(l);
  }
  {
    TRuta r(nullptr);
    if (r.Abre(f.c_str(), error, nullptr)) Guarda_En_Todos(r);
  }
  return 0;
}
