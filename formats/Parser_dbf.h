#pragma once
// dBase III tables (".DBF"), the attribute tables of shapefiles: opening a
// table and its column list, reading and writing single cells in place,
// appending and deleting records, holding the whole file in memory, and
// creating new tables with given columns.
//
// Cells are text of a fixed width. In the file they are Windows-1252 (what
// GIS programs expect; new tables say so in their code-page byte) unless a
// ".cpg" file beside the table names UTF-8; a table that names no code page
// is read as UTF-8 when its bytes are valid UTF-8, else as Windows-1252. The
// program sees UTF-8 only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Fichero_qor.h"
#include "Nom_fitx.h"
#include "Vectorq.h"

class TMonitorProc;

// One column of a table.
struct TCampoDBF {
  DString Nombre_Columna;  // as stored (a name written here comes back padded to 10)
  char Tipo = 'C';         // 'C' text, 'N' number, any other letter as read
  uint8_t Longitud = 0;    // width in bytes
  int32_t Posicion = 0;    // offset of the cell after the record's flag byte
};

// How the cells of a table are encoded in its file.
enum class TCodificacionDBF : uint8_t {
  WIN1252,     // the code-page byte names a Windows or DOS code page
  UTF8,        // a ".cpg" file names UTF-8
  AUTOMATICA,  // no code page given: valid UTF-8 stays, anything else is Windows-1252
};

class TParserDBF {
 public:
  // The code-page byte written into new tables: Windows ANSI (1252).
  static constexpr uint8_t kCodigo_Pagina_1252 = 0x57;
  static constexpr int32_t kTrozo_Cache = 1 << 20;

  TParserDBF();
  virtual ~TParserDBF();
  TParserDBF(const TParserDBF&) = delete;
  TParserDBF& operator=(const TParserDBF&) = delete;

  // Opens an existing table (for reading and writing, else for reading only)
  // and reads its columns. The file stays open until Cierra.
  bool Lee_Cabecera(const char* nombre, DString& error);
  // Creates a new table with the columns already placed in Campos (their
  // positions are computed here). An existing file is replaced only when the
  // table is closed without a failed write.
  bool Crea(const char* nombre, DString& error);
  // Closes the file and frees the in-memory copy. False when a write of a
  // new table or its final rename failed.
  bool Cierra();
  bool Esta_Abierta() { return fichero_.Esta_Abierto(); }

  int32_t Num_Registros() const { return num_registros_; }
  int32_t Num_Campos() const { return Campos.Num_Elems(); }
  int32_t Longitud_Cabecera() const { return longitud_cabecera_; }
  int32_t Longitud_Registro() const { return longitud_registro_; }
  int32_t Posicion_Num_Registros() const { return posicion_num_registros_; }
  int64_t Tamano_Cache() const { return cache_ ? int64_t(cache_->size()) : -1; }
  TCodificacionDBF Codificacion() const { return codificacion_; }
  // The index of the column with exactly that name, or -1.
  int32_t Busca_Columna(const char* nombre) const;

  // The cell's text without leading and trailing blanks. A record past the
  // end of the file gives what could be read and warning 17001. False (text
  // empty) for a column or record index that cannot exist.
  bool Lee_Dato(int32_t registro, int32_t columna, DString& texto);
  // Writes the cell in place (cut or padded with blanks to the width); a
  // record at or past the end grows the table first. False when the indexes
  // are invalid or the write failed.
  bool Graba_Dato(int32_t registro, int32_t columna, const char* texto);
  // Appends a blank record and returns its index (-1 on failure).
  int32_t Anyade_Registro();
  // Grows the table with blank records or shrinks it.
  bool Pon_Num_Registros(int32_t num);
  // Removes a record, moving the later ones up.
  bool Borra_Registro(int32_t registro);
  // Loads the whole file into memory (nothing when limite > 0 and the file is
  // larger). Writes keep going to the file and to the copy alike.
  bool Cache_To_Ram(TMonitorProc* monitor, int64_t limite);

  Vector<TCampoDBF> Campos;
  TStringNomFitx Nombre_Fichero;

 private:
  int64_t Posicion_Celda(int32_t registro, int32_t columna) const;
  // Bytes at a file position: from the copy when it holds them, else from
  // the file. Returns how many were read.
  int64_t Lee_Bytes_En(int64_t posicion, char* bytes, int64_t n);
  // Writes to the file and to the copy.
  bool Graba_Bytes_En(int64_t posicion, const void* bytes, int64_t n);
  DString Decodifica(const char* bytes, int n) const;
  std::string Codifica(const char* texto) const;
  void Lee_Codificacion(uint8_t codigo_pagina);

  TFicheroQOR fichero_;
  int32_t longitud_cabecera_ = 0;
  int32_t longitud_registro_ = 0;
  int32_t num_registros_ = 0;
  int32_t posicion_num_registros_ = 4;
  std::unique_ptr<std::vector<uint8_t>> cache_;
  TCodificacionDBF codificacion_ = TCodificacionDBF::WIN1252;
};
