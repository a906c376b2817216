#pragma once
// The tables and columns of a logbook database (SQLite) and how a new one is
// made. The template logbook shipped beside the program and every logbook the
// program creates come from here, so that the names and the kinds of values
// are written down in one place. Needs only SQLite.
#include <string>

struct sqlite3;

namespace esquema_logbook {

// Kinds of value through which the program reads and writes a column.
enum TTipoColumna : char {
  COL_CLAVE = 'K',   // record key: selected, never written or read
  COL_NINGUNO = 'N', // selected (sortable), never written or read
  COL_ENTERO = 'I',
  COL_REAL = 'R',
  COL_TEXTO = 'T',
  COL_FECHA = 'D',   // "yyyy-mm-dd hh:mm:ss", local time
  COL_BOOL = 'B',    // 0 or 1
  COL_MEMO = 'M',    // long text, never part of the flights query
};

struct TColumna {
  const char* Nombre;
  TTipoColumna Tipo;
  int Version;  // first layout version that has the column
};

inline constexpr const char* Tabla_Cabecera = "TablaCabecera";
inline constexpr const char* Tabla_Vuelos = "TablaVuelos";
// The newest layout: what new logbooks get.
inline constexpr int Version_Actual = 5;
inline constexpr const char* Campos_Defecto = "130,102,109,110,108,131,113,101,107,112,143,119,124,104,105";

// The header table's columns ("url" and "Comment" are optional in foreign files).
extern const TColumna Columnas_Cabecera[];
extern const int Num_Columnas_Cabecera;
// The flights table's columns in the order of the flights query, then "FicheroVuelo".
extern const TColumna Columnas_Vuelos[];
extern const int Num_Columnas_Vuelos;

// The column of that name of the flights table, or null.
const TColumna* Columna_Vuelos(const char* nombre);

// Creates both tables (the flights table with the columns of layouts up to
// `version`) and the header row in an open, empty database. False with the
// SQLite message.
bool Crea_Tablas(sqlite3* db, int version, int modo_track, std::string& error);
// A new logbook file; an existing file is never touched. The file appears
// complete or not at all (written beside it, then renamed).
bool Crea_Fichero(const char* nombre, int version, int modo_track, std::string& error);

}  // namespace esquema_logbook
