#pragma once
// The track server's index: a small binary file that the program receives
// and shows as a tree of levels, each a list of names and of entries, an
// entry possibly holding a sub-level. The frame that downloads and shows it
// lives above; this reads the file and answers its questions.
#include <cstdint>

#include "Dstring.h"
#include "Temps.h"
#include "Vectorq.h"

class TFicheroQOR;
class TIndexTrailhub;

// One entry of a level.
class TElemIndexTrailhub {
 public:
  TElemIndexTrailhub() = default;
  ~TElemIndexTrailhub();
  TElemIndexTrailhub(const TElemIndexTrailhub&) = delete;
  TElemIndexTrailhub& operator=(const TElemIndexTrailhub&) = delete;

  void Texto(DString& out) const { out = Texto_; }

  // The identifier handed out when the user picks the entry (empty: not
  // pickable).
  DString Clave;
  DString Texto_;
  int32_t Numero1 = 0;
  int32_t Numero2 = 0;
  TTempsUTC Fecha;
  DString Texto2;
  int32_t Numero3 = 0;
  int32_t Numero4 = 0;
  // Shown only when the frame shows everything; files before version 2 have
  // no hidden entries.
  bool Oculto = false;
  TIndexTrailhub* Subnivel = nullptr;  // owned
  TIndexTrailhub* Padre = nullptr;
};

// One level: its entries (owned) and its names.
class TIndexTrailhub : public VectorP<TElemIndexTrailhub> {
 public:
  TIndexTrailhub() : VectorP<TElemIndexTrailhub>(100, 100, true) {}

  // Levels nested deeper than this are refused: a damaged file must not
  // recurse without bound.
  static constexpr int kProfundidad_Maxima = 32;

  // Reads a whole index file (versions 0 to 2) into this level. False with a
  // text when the file cannot be opened, has a later version, or ends or
  // nests beyond what its counts say; the level is then left empty.
  bool Lee(const char* fichero, DString& error);
  bool Lee(const char* fichero) {
    DString e;
    return Lee(fichero, e);
  }
  // Name n, else name 0; false when there is no name at all.
  bool Nombre(int n, DString& out) const;

  VectorP<DString> Nombres{10, 10, true};

 private:
  friend class TLectorIndice;
};
