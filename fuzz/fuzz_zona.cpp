// Fuzzing harness: a zone-map file read whole (header, polygons, networks,
// place index) and at first look; what reads is drawn into nothing but
// answers its questions, is saved again and read back.
#include <string>

#include "Fuzz_util.h"
#include "Indice_geocodes.h"
#include "Zona_mapa.h"

namespace {

void Pregunta(TZonaMapa& z) {
  TGeoCode g;
  z.Coords_a_Geocode(TPuntoCoord(2.01, 41.01), 100, g, 0, nullptr, 0);
  VectorP<TGeoCode> r(4, 4, true);
  DString letras;
  TGeoCode q;
  q.Localidad = "V";
  z.Geocode_a_Coords(q, r, nullptr, 3, letras);
  q.Localidad = "VILA";
  q.Calle = "R";
  q.Numero = 5;
  z.Geocode_a_Coords(q, r, nullptr, 3, letras);
  if (TIndiceGeoCodesMPVF* ix = z.Indice()) ix->Direccion_Punto(TPuntoCoord(2.0, 41.0), 2, 0.5, nullptr, g);
  z.Escala();
  z.Memoria(true);
  DString texto;
  for (int i = 0; i < z.Polilineas.Num_Polilineas() && i < 16; ++i) z.Texto_Info(texto, i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string ruta = fuzz::Escribe("zona.zna", datos, n);
  {
    TZonaMapa primera(nullptr);
    DString error;
    primera.Carga_Fichero(ruta.c_str(), error, nullptr, nullptr, 0);
  }
  TZonaMapa z(nullptr);
  DString error;
  if (!z.Lee_Zona(ruta.c_str(), error, nullptr)) return 0;
  Pregunta(z);
  const std::string copia = fuzz::Carpeta() + "/copia.zna";
  if (!z.Gravate_Como(copia.c_str(), error, nullptr)) return 0;
  TZonaMapa otra(nullptr);
  if (otra.Lee_Zona(copia.c_str(), error, nullptr)) Pregunta(otra);
  return 0;
}
