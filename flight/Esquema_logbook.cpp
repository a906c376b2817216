/*
 * Keeps the columns of a logbook's two tables as data and builds a new SQLite logbook from them.
 * Crea_Fichero works on a temporary file, has Crea_Tablas make the tables, the index and the
 * header row inside one transaction, closes the database and only then gives the file its final
 * name. The flights table takes just the columns whose layout version is not above the one asked
 * for.
 */
#include "Esquema_logbook.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace esquema_logbook {

const TColumna Columnas_Cabecera[] = {
    {"VersionLibroVuelo", COL_ENTERO, 1}, {"SaveTrackMode", COL_ENTERO, 1}, {"CamposTabla", COL_TEXTO, 1},
    {"url", COL_TEXTO, 1},                {"Comment", COL_TEXTO, 1},
};
const int Num_Columnas_Cabecera = int(sizeof(Columnas_Cabecera) / sizeof(Columnas_Cabecera[0]));

// The order matters to the flights query, which follows it. The number is the layout that brought
// the column in: version 3 includes IntroDate (2) and NecesitaRevision (3) but not MobileID (4).
const TColumna Columnas_Vuelos[] = {
    {"Id", COL_CLAVE, 1},
    {"IdVuelo", COL_ENTERO, 1},
    {"lenf", COL_ENTERO, 1},
    {"FormatoFicheroTexto", COL_TEXTO, 1},
    {"NumeroVuelo", COL_NINGUNO, 1},
    {"HoraDespegue", COL_FECHA, 1},
    {"Duracion", COL_REAL, 1},
    {"HorasAcumuladas", COL_NINGUNO, 1},
    {"NombreSitio", COL_TEXTO, 1},
    {"Comentario", COL_TEXTO, 1},
    {"desnivel_desp_att", COL_ENTERO, 1},
    {"desnivel_max_min", COL_ENTERO, 1},
    {"ascension_acumulada", COL_ENTERO, 1},
    {"ganancia_maxima", COL_ENTERO, 1},
    {"altura_maxima", COL_ENTERO, 1},
    {"altura_minima", COL_ENTERO, 1},
    {"max_vario", COL_REAL, 1},
    {"min_vario", COL_REAL, 1},
    {"distancia_lineal", COL_REAL, 1},
    {"distancia_total", COL_REAL, 1},
    {"velocidad_maxima", COL_REAL, 1},
    {"velocidad_media", COL_REAL, 1},
    {"pasajero", COL_TEXTO, 1},
    {"UrlServer", COL_TEXTO, 1},
    {"IGCReducido", COL_TEXTO, 1},
    {"PilotName", COL_TEXTO, 1},
    {"GliderType", COL_TEXTO, 1},
    {"GliderId", COL_TEXTO, 1},
    {"IntroDate", COL_FECHA, 2},
    {"distancia_optimizada", COL_REAL, 2},
    {"puntos_olc", COL_REAL, 2},
    {"NecesitaRevision", COL_BOOL, 3},
    {"MobileID", COL_TEXTO, 4},
    {"TiempoParado", COL_REAL, 4},
    {"IGCReducido2", COL_TEXTO, 5},
    {"ShortName", COL_TEXTO, 5},
    {"Category", COL_ENTERO, 5},
    {"FicheroVuelo", COL_MEMO, 1},
};
const int Num_Columnas_Vuelos = int(sizeof(Columnas_Vuelos) / sizeof(Columnas_Vuelos[0]));

// The match is exact, letter case included. The pointer leads into the static table, so it stays
// valid and must not be freed.
const TColumna* Columna_Vuelos(const char* nombre) {
  for (const TColumna& c : Columnas_Vuelos)
    if (std::strcmp(c.Nombre, nombre) == 0) return &c;
  return nullptr;
}

namespace {

// Every column has a default, so that a row added by another program without
// some of them still reads as values rather than nulls.
const char* Declaracion(TTipoColumna tipo) {
  switch (tipo) {
    case COL_CLAVE: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case COL_NINGUNO: return "INTEGER";
    case COL_ENTERO: return "INTEGER NOT NULL DEFAULT 0";
    case COL_REAL: return "REAL NOT NULL DEFAULT 0";
    // SQLite has no boolean type of its own, so the value is kept as an integer.
    case COL_BOOL: return "INTEGER NOT NULL DEFAULT 0";
    case COL_FECHA: return "TEXT";
    case COL_TEXTO:
    case COL_MEMO: return "TEXT NOT NULL DEFAULT ''";
  }
  return "";
}

bool Ejecuta(sqlite3* db, const std::string& sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
  // The text is copied before SQLite's buffer is released; sqlite3_free accepts null. `error` is
  // left alone on success.
  error = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}

}  // namespace

// The connection must not have a transaction open, because SQLite refuses a BEGIN inside another.
bool Crea_Tablas(sqlite3* db, int version, int modo_track, std::string& error) {
  std::string sql = "BEGIN;CREATE TABLE TablaCabecera (";
  for (int i = 0; i < Num_Columnas_Cabecera; ++i) {
    if (i) sql += ", ";
    sql += std::string(Columnas_Cabecera[i].Nombre) + " " + Declaracion(Columnas_Cabecera[i].Tipo);
  }
  sql += ");CREATE TABLE TablaVuelos (";
  // A flag, not the column's position, decides the comma, since columns of later layouts are
  // skipped.
  bool primera = true;
  for (const TColumna& c : Columnas_Vuelos) {
    if (c.Version > version) continue;
    if (!primera) sql += ", ";
    primera = false;
    sql += std::string(c.Nombre) + " " + Declaracion(c.Tipo);
  }
  // The index is not unique: it speeds up the search by IdVuelo but does not forbid repeated
  // values.
  sql += ");CREATE INDEX TablaVuelos_IdVuelo ON TablaVuelos (IdVuelo);";
  // The statements run in turn and stop at the first failure, which can leave the transaction
  // open.
  if (!Ejecuta(db, sql, error)) {
    Ejecuta(db, "ROLLBACK", error);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db,
                               "INSERT INTO TablaCabecera (VersionLibroVuelo, SaveTrackMode, CamposTabla, url, "
                               "Comment) VALUES (?, ?, ?, '', '')",
                               -1, &st, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int(st, 1, version);
    sqlite3_bind_int(st, 2, modo_track);
    // SQLITE_STATIC tells SQLite not to copy the text, which is right for a constant that lives as
    // long as the program.
    sqlite3_bind_text(st, 3, Campos_Defecto, -1, SQLITE_STATIC);
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  if (!ok) error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  // A separate text, so that a failing rollback cannot replace the message of the insert that went
  // wrong.
  std::string e2;
  if (!ok) {
    Ejecuta(db, "ROLLBACK", e2);
    return false;
  }
  return Ejecuta(db, "COMMIT", error);
}

bool Crea_Fichero(const char* nombre, int version, int modo_track, std::string& error) {
  if (access(nombre, F_OK) == 0) {
    error = std::string("The file ") + nombre + " already exists";
    return false;
  }
  // Same folder as the final file, so the rename stays within one file system.
  const std::string temporal = std::string(nombre) + ".$$$";
  // A leftover from an interrupted run would already hold the tables and make their creation fail.
  std::remove(temporal.c_str());
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(temporal.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  // SQLite hands back a connection even when opening fails, except when it has no memory for one.
  if (!ok) error = db ? sqlite3_errmsg(db) : "out of memory";
  // A logbook is one file: no journal left beside it.
  std::string e;
  if (ok) ok = Ejecuta(db, "PRAGMA journal_mode=DELETE", error) && Crea_Tablas(db, version, modo_track, error);
  // Closed before the rename, and also after a failed open, as that connection still needs
  // releasing. The close error is reported only if nothing failed earlier, which keeps the first
  // message.
  if (db && sqlite3_close(db) != SQLITE_OK && ok) {
    error = "cannot close the new database";
    ok = false;
  }
  if (ok && std::rename(temporal.c_str(), nombre) != 0) {
    error = std::string("cannot create ") + nombre;
    ok = false;
  }
  if (!ok) std::remove(temporal.c_str());
  return ok;
}

}  // namespace esquema_logbook
