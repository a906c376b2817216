#pragma once
// A file name with another extension, written in the case of the user's
// name: "x.hdr" gives "x.prj" and "x.dem", "X.HDR" gives "X.PRJ". On a file
// system that tells case apart, upper-case side files beside a lower-case
// name would leave an older lower-case x.prj to be the one a later read of
// "x.hdr" finds first.
#include <cctype>
#include <string>

#include "Nom_fitx.h"

inline TStringNomFitx Con_Extension_Del_Nombre(const TStringNomFitx& nombre, const char* ext) {
  // The extension tells the case; a name without one, its name part.
  DString guia = nombre.Extension();
  if (guia.Es_Vacia()) guia = nombre.Nombre();
  bool minusculas = false, mayusculas = false;
  for (const char* c = guia.Texto(); c && *c; ++c) {
    minusculas = minusculas || std::islower(static_cast<unsigned char>(*c));
    mayusculas = mayusculas || std::isupper(static_cast<unsigned char>(*c));
  }
  std::string e(ext ? ext : "");
  for (char& c : e)
    c = minusculas && !mayusculas ? char(std::tolower(static_cast<unsigned char>(c)))
                                  : char(std::toupper(static_cast<unsigned char>(c)));
  TStringNomFitx r(nombre);
  r.Cambia_Extension(e.c_str());
  return r;
}
