// Fuzzing harness: a 3D Studio model read from memory and from a file. Both
// must give the same answer and the same model; every face must name one of
// its mesh's vertices.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Fichero_qor.h"
#include "Fuzz_util.h"
#include "Lector_3ds.h"

namespace {

// Besides comparing the two models this checks each mesh on its own, so two identical models still
// fail when a face index is out of range. Two nulls count as equal: an input both readers reject
// passes, one that only a single reader accepts does not.
bool Iguales(const T3DSModelo* a, const T3DSModelo* b) {
  if (!a || !b) return a == b;
  if (a->Num_Mallas != b->Num_Mallas) return false;
  for (int i = 0; i < a->Num_Mallas; ++i) {
    const T3DSMalla &x = a->Mallas[i], &y = b->Mallas[i];
    if (x.Num_Caras != y.Num_Caras || x.Num_Vertices != y.Num_Vertices || x.Num_Coord_Tex != y.Num_Coord_Tex ||
        x.Hay_Matriz != y.Hay_Matriz || x.Color != y.Color || std::memcmp(x.Nombre, y.Nombre, 16) != 0 ||
        std::memcmp(x.Matriz, y.Matriz, sizeof x.Matriz) != 0)
      return false;
    // The count is tested first because an empty mesh may have a null array, which memcmp must not
    // be given even for zero bytes.
    if (x.Num_Caras && std::memcmp(x.Caras, y.Caras, sizeof(T3DSCara) * size_t(x.Num_Caras)) != 0) return false;
    if (x.Num_Vertices && std::memcmp(x.Vertices, y.Vertices, sizeof(T3DSVertice) * size_t(x.Num_Vertices)) != 0)
      return false;
    if (x.Num_Coord_Tex && std::memcmp(x.Coord_Tex, y.Coord_Tex, sizeof(T3DSCoordTex) * size_t(x.Num_Coord_Tex)) != 0)
      return false;
    // Checking x alone is enough, since y's faces and vertex count have just been found equal.
    for (int k = 0; k < x.Num_Caras; ++k)
      if (x.Caras[k].a >= x.Num_Vertices || x.Caras[k].b >= x.Num_Vertices || x.Caras[k].c >= x.Num_Vertices)
        return false;
    if (x.Nombre[15] != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  T3DSModelo* mem = Lee_3DS(const_cast<uint8_t*>(datos), k3DS_Memoria, int64_t(n));
  const std::string ruta = fuzz::Escribe("objeto.3ds", datos, n);
  TFicheroQOR f;
  T3DSModelo* fic = nullptr;
  // A failed open leaves fic null, which differs from any model read from memory.
  if (f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO)) {
    fic = Lee_3DS(&f, k3DS_Fichero, f.Tamano64());
    f.Cierra();
  }
  if (!Iguales(mem, fic)) {
    std::fprintf(stderr, "the models read from memory and from the file differ\n");
    std::abort();
  }
  Libera_3DS(mem);
  Libera_3DS(fic);
  return 0;
}
