#pragma once
// File names: taking them apart into folder, name and extension, joining them,
// resolving relative names, asking the disk about them, and walking folders.
//
// '\' and '/' both separate folders when a name is taken apart (names kept in
// the system's files may be Windows paths); names are composed with '/'.
#include "Dstring.h"
#include "Temps.h"

#include <cstdint>
#include <string>
#include <vector>

class TStringNomFitx {
 public:
  DString Cadena;

  TStringNomFitx() = default;
  TStringNomFitx(const char* texto) { Cadena.Asigna_Texto(texto); }
  TStringNomFitx(const DString& texto) { Cadena.Asigna(texto); }
  TStringNomFitx(const std::string& texto) { Cadena.Asigna_Texto(texto.c_str()); }
  static TStringNomFitx TStringNomFitx_Texto(const char* texto) { return TStringNomFitx(texto); }
  static TStringNomFitx TStringNomFitx_Copia(const DString& texto) { return TStringNomFitx(texto); }
  static TStringNomFitx TStringNomFitx_Flag_Texto(int, const char* texto) { return TStringNomFitx(texto); }

  void Copia(const DString& texto) { Cadena.Asigna(texto); }
  void Copia(const TStringNomFitx& nombre) { Cadena.Asigna(nombre.Cadena); }
  void Asigna(const char* texto) { Cadena.Asigna_Texto(texto); }
  const char* Texto() const { return Cadena.Texto(); }
  int Longitud() const { return Cadena.Longitud(); }
  bool Es_Vacio() const { return Cadena.Es_Vacia(); }

  // Parts of the name (no disk access).
  DString Nombre() const;                 // after the last separator
  DString Directorio() const;             // before the last separator ("/" for a root entry)
  void Separa(DString& directorio, DString& nombre) const;
  DString Nombre_Sin_Extension() const;
  DString Extension() const;
  DString Extension_URL() const;          // the extension before a '?'
  bool Es_Extension(const char* ext) const;
  // "C:...", a leading separator, or any ':' (Windows paths kept in files count).
  bool Es_Absoluto() const;
  bool Igual(const char* otro) const;     // ignoring case
  bool Distinto(const char* otro) const { return !Igual(otro); }
  // The name lies inside the folder (ignoring case); longitud receives the
  // folder's length without a trailing separator.
  bool Esta_En_Directorio(const char* directorio, int& longitud) const;
  bool Esta_En_Directorio(const char* directorio) const;

  // Changing the name.
  void Compone(const char* directorio, const char* nombre);
  void Cambia_Nombre(const char* nombre);
  void Cambia_Directorio(const char* directorio);
  void Cambia_Nombre_Base(const char* base);
  void Anade_Al_Nombre(const char* texto);
  // An empty ext removes the extension; a leading '.' is optional.
  void Cambia_Extension(const char* ext);
  void Anade_Extension_Si_Falta(const char* ext);
  void Pon_Directorio_Si_Falta(const char* directorio);
  // The same file-name part inside the program folder.
  void Pon_Directorio_Programa();
  bool Hace_Relativo(const char* directorio);
  void Quita_Directorio_Si_Igual(const TStringNomFitx& otro);
  // A relative name is resolved against the folder of base.
  void Hace_Absoluto(const TStringNomFitx& base);
  // Applies a relative path ("..", ".", folder names) to the folder part.
  void Aplica_Ruta_Relativa(const char* ruta);

  // On disk.
  bool Existe() const;
  bool Existe_Directorio() const;
  bool Es_CDROM() const { return false; }
  bool Es_Solo_Lectura() const;
  void Quita_Solo_Lectura() const;
  // True when the file is still there afterwards.
  bool Borra() const;
  int64_t Tamano() const;
  // Last-write time in UTC, whole seconds. False, leaving out untouched, when
  // the file cannot be opened.
  bool Fecha_Modificacion(TTempsUTC& out) const;

  // The name as the disk wants it: every '\' read as '/'.
  std::string Ruta_Disco() const;
};

// The program folder (without a trailing separator) and setting it from the
// program's own path.
void Fija_Directorio_Programa(const char* ruta_programa);
DString Directorio_Programa();

// Walks the entries of a folder that match a pattern (folder and a name that
// may hold '*' and '?', matched ignoring case). Entries come "." and ".."
// first, then sorted ignoring case.
class TIteradorFitx {
 public:
  TStringNomFitx Nombre;  // full name of the current entry
  TTempsUTC Fecha;        // its last-write time
  bool Es_Directorio = false;
  int64_t Tamano = 0;     // bytes, 0 for folders

  explicit TIteradorFitx(const char* patron);
  TIteradorFitx(const TIteradorFitx&) = delete;
  TIteradorFitx& operator=(const TIteradorFitx&) = delete;

  // The first call starts the search; false when no (further) entry matches.
  bool Siguiente();

 private:
  void Lee_Datos();

  TStringNomFitx patron_;
  bool empezado_ = false;
  std::vector<std::string> entradas_;
  size_t indice_ = 0;
};

// '*' and '?' matched ignoring ASCII case; "*.*" matches every name.
bool Coincide_Comodin(const char* patron, const char* nombre);

// Searches the folder tree under `directorio` (depth first, folders in sorted
// order, hidden folders skipped) for a file called `nombre` ignoring case.
bool Busca_Fichero_Recursivo(const char* directorio, const char* nombre, TStringNomFitx& encontrado);
