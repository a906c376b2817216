#pragma once
// The program-wide symbol cache (each symbol file is loaded once and kept for
// the rest of the run), the search for a symbol file by name in the symbol
// folders, and the sprite background keeper that lets a moving marker be
// drawn over the map and erased again without a full repaint.
//
// The cache's lists are searched and grown under a lock: the open dialog's
// preview thread draws elements (and loads their symbols) beside the
// interface thread. A loaded picture keeps its place for the rest of the run.
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"
#include "Vectorq.h"

struct TElemDibCache {
  TStringNomFitx Fichero;  // the path it was loaded from
  TDibIGyMask Imagen;
  DString Nombre_Corto;    // file name without folder and extension
};

class TCacheBMP {
 public:
  // The picture of that file (paths compared ignoring case), loading it on
  // first use; null when it cannot be read (nothing is remembered then, so a
  // later call tries again). The picture belongs to the cache.
  TDibIGyMask* Busca_o_Carga(const char* fichero);
  // An already cached symbol whose short name is exactly the text.
  TDibIGyMask* Busca_Nombre(const char* nombre);
  // "symbols/internal/shortcut.bmp" under the program folder.
  TDibIGyMask* Simbolo_Acceso_Directo();
  // Busca_Fichero_Simbolo, then Busca_o_Carga.
  TDibIGyMask* Busca_Simbolo(const char* nombre);

  int Num_Elems() const { return elems_.Num_Elems(); }

 private:
  VectorP<TElemDibCache> elems_{100, 100, true};
};

extern TCacheBMP Cache_Simbolos;

// The file of a symbol named as data files store it (with or without folder
// and extension): an existing absolute name as it is; else NAME with the
// extension BMP in the folder [Directorios] IconosBalizas_Combo_2; else
// NAME.BMP, then NAME.ICO anywhere under [Directorios] IconosBalizas_Tot_2;
// else NAME.BMP beside the companion file when one is given.
bool Busca_Fichero_Simbolo(const char* nombre, TStringNomFitx& fichero, const TStringNomFitx* companero);

// The symbol folders of the settings ("." is the folder of the key's name
// under the program folder).
DString Directorio_Simbolos_Combo();
DString Directorio_Simbolos_Todos();

// Keeps the pixels under a moving marker.
class TGrabador : public TImagenIG {
 public:
  TGrabador() = default;
  // Copies that rectangle of the context and remembers where it was.
  bool Guarda_Zona(IDC& dc, const TRectIG& r);
  // Puts the kept pixels back, when there are any.
  void Restaura_Zona(IDC& dc);
  // Drops the kept pixels (after a full repaint they are stale).
  void Olvida();
};
