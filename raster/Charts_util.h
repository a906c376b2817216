#pragma once
// Names inside map definitions. Definitions made on Windows keep names such as
// "C:\Maps\A.JPG" while the copy on disk is "a.jpg" beside the definition:
// such a name is looked for by its bare file part in the map's folder,
// whatever its letter case.
#include "Dstring.h"
#include "Nom_fitx.h"

// The bare file part of the name (either separator) inside the folder of
// the map file; the entry of that folder that matches ignoring case when the
// exact name is missing. `existe` tells whether a file was found.
TStringNomFitx Nombre_Junto_Al_Mapa(const TStringNomFitx& mapa, const char* nombre, bool& existe);
// A relative name made absolute against the folder of the map file.
TStringNomFitx Absoluto_Contra(const TStringNomFitx& mapa, const char* nombre);
// The bare file part when both the name and the map file are absolute and
// lie in the same folder; else the name unchanged.
DString Acortado(const TStringNomFitx& nombre, const TStringNomFitx& mapa);
// Text read from files of older versions: valid UTF-8 stays, anything else
// is taken as Windows-1252.
void Texto_A_UTF8(DString& texto);
// Whether every character of the UTF-8 text fits Windows-1252 (then it is
// converted in place).
bool UTF8_A_1252(DString& texto);
// The companion file with that extension (the name's extension replaced),
// found whatever its letter case: pictures copied from Windows come with
// "PHOTO.TFW" or "photo.tfw". False when there is none.
bool Busca_Companion(const TStringNomFitx& nombre, const char* extension, TStringNomFitx& companion);
