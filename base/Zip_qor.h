#pragma once
// Zip members, gzip-compressed tar archives and zlib memory blocks.
// zlib and minizip are linked into the program, so no library check is needed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Vectorq.h"

// Writes one member of a zip archive to `salida`. The member is looked up by the
// file-name part of `miembro`, ignoring case; when it is absent, `primero` takes the
// archive's first member instead. A read, CRC or write error fails and leaves no
// partial output.
bool Extrae_Fichero_Zip(const char* zip, const char* miembro, const char* salida, bool primero);

// What reading a whole archive through found.
enum class TPruebaZip {
  Correcto,     // every member reads back and matches its CRC; `miembro` is there
  Danyado,      // not a complete archive, or a member that does not read or match its CRC
  Sin_Miembro,  // a sound archive without `miembro`
};
// Reads every member of a zip archive (writing nothing) and checks its CRC,
// and looks for `miembro` as Extrae_Fichero_Zip does (null or empty: any).
// `detalle` says in words what was wrong.
TPruebaZip Prueba_Zip(const char* zip, const char* miembro, std::string& detalle);

// Unpacks the regular files of a tar archive (gzip-compressed or plain) into
// `carpeta`, each under the file-name part of its entry name. Empty files, folders,
// links and extension records are not written.
bool Extrae_Tar_Gz(const char* archivo, const char* carpeta);

// zlib compression into a new buffer (release with delete[]), or null on failure.
uint8_t* Comprime_Bloque(const void* datos, int longitud, int& longitud_comprimida);
// zlib decompression into `destino`; `longitud_destino` is its capacity on entry and
// the decompressed length on success.
bool Descomprime_Bloque(const void* origen, int longitud_origen, void* destino, int& longitud_destino);

// The same, taking a method number that is not used.
uint8_t* Comprime_Memoria(int metodo, const void* datos, int longitud, int& longitud_comprimida);
bool Descomprime_Memoria(int metodo, const void* origen, int longitud_origen, void* destino,
                         int& longitud_destino);

// Creates a zip archive: member i holds source file i (deflate, default level, zero
// date). Members with an empty name are left out. Any failure leaves no archive.
// The lists hold file-name strings (TStringNomFitx, DString: anything with Texto()).
template <class T>
bool Crea_Zip(const char* zip, const Vector<T>& miembros, const Vector<T>& fuentes);
bool Crea_Zip_Un_Fichero(const char* zip, const char* miembro, const char* fuente);

// (member name, source file) pairs in order.
bool Crea_Zip_Lista(const char* zip, const std::vector<std::pair<std::string, std::string>>& entradas);

template <class T>
bool Crea_Zip(const char* zip, const Vector<T>& miembros, const Vector<T>& fuentes) {
  if (miembros.Num_Elems() != fuentes.Num_Elems()) return false;
  std::vector<std::pair<std::string, std::string>> entradas;
  const int32_t primero = miembros.Primer_Indice();
  for (int32_t i = primero; i < primero + miembros.Num_Elems(); ++i) {
    if (!miembros.Existe(i) || !*miembros.Elem_Const(i).Texto()) continue;
    const int32_t j = fuentes.Primer_Indice() + (i - primero);
    if (!fuentes.Existe(j)) return false;
    entradas.emplace_back(miembros.Elem_Const(i).Texto(), fuentes.Elem_Const(j).Texto());
  }
  return Crea_Zip_Lista(zip, entradas);
}
