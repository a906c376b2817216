#pragma once
// The process-wide cache of 3D objects by file name. GPS elements name their
// 3D symbols by file and many share the same few, which the 3D view draws on
// every frame: each file is read once and kept, and a file whose read failed
// is remembered, so that a missing file is not looked for again on every
// frame. A file not found where it is named is looked for, by its name, in
// the folder symbols/3d of the program folder and its subfolders.
//
// The objects hold display lists and textures of one rendering context: the
// 3D frame empties the cache before it releases its context. Main thread only.
#include <cstdint>

#include "Nom_fitx.h"
#include "Vectorq.h"

class TObjeto3D;

struct TElemCache3DI {
  TElemCache3DI() = default;
  ~TElemCache3DI();
  TElemCache3DI(const TElemCache3DI&) = delete;
  TElemCache3DI& operator=(const TElemCache3DI&) = delete;

  TStringNomFitx Nombre;
  TObjeto3D* Objeto = nullptr;  // owned; null when the read failed
  bool Fallo = false;
};

class TCache3DI {
 public:
  // The object of a file, read on first use; null when it cannot be read
  // (names compared ignoring case).
  TObjeto3D* Objeto(const TStringNomFitx& nombre);
  // Deletes every entry and its object: the next request reads again.
  void Vacia();
  void Suma_Estadistica_Texturas(int64_t& bytes, int& num) const;
  int Num_Entradas() const { return Entradas.Num_Elems(); }

  VectorP<TElemCache3DI> Entradas{100, 100, true};
};

// The program's cache; made on first use, emptied (every object deleted) when
// the program's units are finalised.
TCache3DI& Cache_3DI();

// The folder symbols/3d of the program folder as it is written on disk
// (found ignoring case); the composed name when it does not exist.
DString Directorio_Simbolos_3D();
