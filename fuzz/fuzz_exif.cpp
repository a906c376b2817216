// Fuzzing harness: a JPEG file's EXIF block read, its date, position, tag
// texts and thumbnail asked for, and the block written back.
#include "Fuzz_util.h"
#include "Jpeg_exif.h"
#include "Punt_coords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string f = fuzz::Escribe("foto.jpg", datos, n);
  TJpegExif e;
  DString error;
  if (!e.Lee(f.c_str(), error)) return 0;
  TPuntoCoord p;
  TTempsLocal t;
  e.Lee_Posicion(p, error);
  e.Lee_Fecha(t, error);
  for (int i = 0; i < e.Num_Tags(); ++i) e.Tag(i)->Texto_Valor(error);
  std::vector<uint8_t> mini;
  e.Lee_Miniatura(mini);
  e.Pon_Posicion(TPuntoCoord(2.25, 41.5, -10));
  e.Graba(f.c_str(), error);
  return 0;
}
