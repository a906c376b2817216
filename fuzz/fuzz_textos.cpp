// Fuzzing harness: coordinate and date texts as typed or read from files.
#include <string>

#include "Fuzz_util.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Temps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  // The input has no terminator of its own. The copy supplies one, and the readers taking t see
  // the text up to its first zero byte.
  const std::string texto(reinterpret_cast<const char*>(datos), n);
  const char* t = texto.c_str();
  {
    TPuntoGrados g;
    g.Lee_Texto(t);
    g.Lee_Texto_GMS(t);
    g.Lee_IGC(t);
    bool latitud = false;
    double angulo = 0;
    DString error;
    Lee_Lat_Lon(t, latitud, angulo, error);
  }
  for (int modo : {0, 1}) {
    TPuntoCoord c;
    c.Lee_Linea(t, " ,;\t", modo);
  }
  {
    // Three texts: zone, easting and northing.
    const size_t a = texto.find('\n'), b = a == std::string::npos ? a : texto.find('\n', a + 1);
    // Both line ends must be present. For "31\n500000\n4600000", a is 2 and b is 9, so the easting
    // is the 6 bytes from position 3.
    if (b != std::string::npos) {
      TPuntoUTM u;
      DString error;
      u.Lee_Textos(texto.substr(a + 1, b - a - 1).c_str(), texto.substr(b + 1).c_str(), texto.substr(0, a).c_str(),
                   error);
    }
  }
  {
    // One object takes all the readings, so each starts from what the previous one left.
    TTemps d;
    d.Lee_Hora(t);
    d.Lee_Fecha(t);
    d.Lee_Fecha_Mes(t);
    d.Lee_Fecha_Hora(t);
    d.Lee_Fecha_ISO(t);
    d.Lee_Fecha_Hora_ISO(t);
    TDifTemps dif;
    dif.Lee_Texto(t);
  }
  return 0;
}
