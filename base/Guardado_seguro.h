#pragma once
// What a save needs to know beyond writing its file: the file a save really
// replaces (a symbolic link stays a link), the permissions to keep, the
// read-only refusal, what the system said when a write failed, put in words
// with the file's name, and the temporaries that killed saves left behind.
#include <string>

#include "Dstring.h"

class TFicheroQOR;

// The file a save of nombre replaces: the last target of a symbolic link,
// else the name itself.
std::string Destino_Guardado(const char* nombre);
// The permission bits of the file de onto the file a (nothing without de).
void Copia_Permisos(const char* de, const char* a);
// A file that exists and may not be written (no permission, or the owner's
// write bit cleared): a safe save refuses it.
bool Es_Fichero_Solo_Lectura(const char* nombre);
// The system's error (errno) of f's first failure since it was opened
// (opening, writing, flushing, closing or the safe save's rename); 0 without
// one. A read-only file refused by a safe save gives EACCES.
int Error_Sistema(const TFicheroQOR& f);
// The text of a failed save of f: "Error, the NAME file is read only" for a
// read-only file, "Error writing file NAME: " and the system's text when f
// has an error, else texto_sin_sistema with its "%s" replaced by the name.
DString Texto_Fallo_Grabar(const TFicheroQOR& f, const char* nombre, const char* texto_sin_sistema);
// Removes from a folder what safe saves that never finished left there:
// "F.$$$" and "F.BAK.$$$" beside an existing file F, last written before this
// process began and locked by no writer alive. How many went. A safe save
// calls it at the first save into each folder.
int Borra_Temporales_Abandonados(const char* carpeta);
