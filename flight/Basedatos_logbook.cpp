/*
 * Keeps a flight logbook in a SQLite file and stores or fetches the track that belongs to a
 * flight. A query is loaded whole into memory as cells; a row is changed by starting an edit or an
 * insertion, setting fields and saving, which writes to the file first and to memory after. Field
 * objects turn the cells into numbers, texts, dates and booleans. Opening comes before all of
 * that: it reads the header record, whose version decides which flight columns are requested. A
 * change is a savepoint in the file paired with a mark in the loaded rows, so that both can be
 * undone together. Internal failures travel as exceptions, which the opening, deleting and track
 * entry points turn into an error text.
 */
#include "Basedatos_logbook.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Config_gps.h"
#include "Esquema_logbook.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Registra.h"
#include "Utiles_varios.h"
#include "Zip_qor.h"

namespace {

// A logbook message of section "Vuelos", or its English text while no
// language file is loaded.  idioma: Vuelos 339-340
const char* Texto_Base_Logbook(int linea, const char* ingles) {
  // An entry that exists but is empty also falls back to the English text, so a caller gets a
  // usable format string either way.
  const char* t = Idioma_Vuelos.Existe(linea) ? Idioma_Vuelos.Texto(linea) : "";
  return *t ? t : ingles;
}

// The message is the last error of the connection, so this has to be called before another SQLite
// call on it replaces that error.
[[noreturn]] void Falla(sqlite3* db, const char* que) {
  throw TErrorLogbook(std::string(que) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// A prepared statement freed on every path.
struct TSentencia {
  sqlite3_stmt* st = nullptr;
  // When the preparation fails the exception leaves a constructor and the destructor does not run;
  // nothing leaks, because SQLite sets st to null in that case.
  TSentencia(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Falla(db, "SQL");
  }
  ~TSentencia() { sqlite3_finalize(st); }
  // A copy would finalize the same statement twice.
  TSentencia(const TSentencia&) = delete;
  TSentencia& operator=(const TSentencia&) = delete;
};

// Runs SQL whose result rows are of no interest and throws the error of SQLite as TErrorLogbook.
void Ejecuta(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    // The text is copied before sqlite3_free, which ends the life of msg.
    const std::string m = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    throw TErrorLogbook(m);
  }
}

// The type comes from the stored value and not from the column: SQLite lets one column hold an
// integer in one row and a text in the next.
TValorCelda Lee_Celda(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return TValorCelda::De_Entero(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return TValorCelda::De_Real(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      // The pointer is taken before the length, the order SQLite recommends. A zero-length blob
      // gives a null pointer, which becomes an empty text. With the length known, zero bytes
      // inside the value are kept.
      const void* p = sqlite3_column_blob(st, i);
      const int n = sqlite3_column_bytes(st, i);
      return TValorCelda::De_Texto(p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string());
    }
    default: return TValorCelda();
  }
}

// The index i starts at 1, unlike the one of Lee_Celda, which starts at 0.
void Enlaza(sqlite3* db, sqlite3_stmt* st, int i, const TValorCelda& v) {
  int r = SQLITE_OK;
  switch (v.Tipo) {
    case TValorCelda::NULO: r = sqlite3_bind_null(st, i); break;
    case TValorCelda::ENTERO: r = sqlite3_bind_int64(st, i, v.Entero); break;
    case TValorCelda::REAL: r = sqlite3_bind_double(st, i, v.Real); break;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so v need not outlive the call.
    case TValorCelda::TEXTO: r = sqlite3_bind_text(st, i, v.Texto.data(), int(v.Texto.size()), SQLITE_TRANSIENT); break;
  }
  if (r != SQLITE_OK) Falla(db, "bind");
}

// Rank of a cell when types differ: nulls first, then numbers, then texts. This is also how SQLite
// orders these classes.
int Rango(const TValorCelda& v) {
  switch (v.Tipo) {
    case TValorCelda::NULO: return 0;
    case TValorCelda::ENTERO:
    case TValorCelda::REAL: return 1;
    default: return 2;
  }
}

// Meant for number cells. Integers beyond 2^53 may lose their last digits in the double.
double Numero(const TValorCelda& v) { return v.Tipo == TValorCelda::ENTERO ? double(v.Entero) : v.Real; }

// Names sort as a user reads them: case folded, then by bytes.
int Compara(const TValorCelda& a, const TValorCelda& b) {
  const int ra = Rango(a), rb = Rango(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  // Integers and reals share a rank, so an integer 2 sorts before a real 2.5 by value.
  if (ra == 1) {
    const double x = Numero(a), y = Numero(b);
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (ra == 2) {
    // "ana" and "Ana" tie here and the byte comparison below then puts "Ana" first, so that only
    // identical texts count as equal.
    const int c = strcasecmp(a.Texto.c_str(), b.Texto.c_str());
    if (c) return c;
    return a.Texto.compare(b.Texto);
  }
  return 0;
}

// Accepts a text only when the whole of it is a number. The integer parse goes first because it is
// exact over all 64 bits; the real parse then takes forms such as "12.7", cut to 12, or "1e3",
// read as 1000.
bool Lee_Entero(const std::string& s, int64_t& v) {
  if (s.empty()) return false;
  char* fin = nullptr;
  errno = 0;
  const char* fin_texto = s.c_str() + s.size();
  const long long x = std::strtoll(s.c_str(), &fin, 10);
  // The end pointer is compared with the true end of the string, so "12a" and a text with a zero
  // byte inside are both refused.
  if (errno == 0 && fin == fin_texto) {
    v = x;
    return true;
  }
  double d = 0;
  fin = nullptr;
  d = std::strtod(s.c_str(), &fin);
  // The limit lies just under 2^63 (about 9.22e18), beyond which the cast to int64_t would be
  // undefined.
  if (fin != fin_texto || !std::isfinite(d) || std::fabs(d) > 9.2e18) return false;
  v = int64_t(d);
  return true;
}

// strtod also accepts "nan" and "inf"; TCampoLogbook::Real turns the first into 0 and lets the
// second through.
bool Lee_Real(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* fin = nullptr;
  const double d = std::strtod(s.c_str(), &fin);
  // The whole text, zero bytes included, must be the number.
  if (fin != s.c_str() + s.size()) return false;
  v = d;
  return true;
}

std::atomic<bool> aviso_libreria_dado{false};

// The side library that uploads to the track server does not exist on this
// platform: its missing-library text goes to the log once per run.
void Anota_Sin_Libreria() {
  // exchange sets the flag and returns its old value in one step, so of several threads arriving
  // together one goes on.
  if (aviso_libreria_dado.exchange(true)) return;
  TStringNomFitx lib("TrailHubDLL2.dll");
  lib.Pon_Directorio_Programa();
  const char* f = Idioma_DorodEDE.Existe(74) ? Idioma_DorodEDE.Texto(74) : "";
  DString texto;
  Comprueba_Fichero_Programa(lib.Texto(), f && *f ? f : "Error: %s not found", texto);
  // When the check gives no text, a plain English message is built so that the log line still
  // names the library.
  if (texto.Es_Vacia()) texto.Formatea("Error: %s not found", lib.Texto());
  Traza(texto.Texto());
}

// Guards the function object below, which may be replaced while another thread asks for it.
std::mutex mutex_descarga;
TDescargaTrack& Descargador() {
  // Built at first use, so it exists even when it is set during the start-up of another source
  // file.
  static TDescargaTrack f;
  return f;
}

// An empty file counts as read: the copy then marks the string stream as failed, not f, and out
// ends up empty.
bool Lee_Fichero_Entero(const char* nombre, std::string& out) {
  std::ifstream f(nombre, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return !f.bad();
}

}  // namespace

// Returns a name and leaves no file behind: mkstemp makes a unique one, which is removed, and the
// extension is added after it, as in /tmp/senderix_trackAb12Cd.igc. The result is empty when
// mkstemp fails, which both callers here test.
std::string Temporal_Logbook(const char* extension) {
  const char* dir = std::getenv("TMPDIR");
  std::string patron = std::string(dir && *dir ? dir : "/tmp") + "/senderix_trackXXXXXX";
  // mkstemp writes over the six X characters in place, so it needs a writable buffer that ends in
  // zero.
  std::vector<char> buf(patron.begin(), patron.end());
  buf.push_back(0);
  const int fd = mkstemp(buf.data());
  if (fd < 0) return {};
  close(fd);
  std::remove(buf.data());
  return std::string(buf.data()) + extension;
}

// ---------------------------------------------------------------- the query

TDatosConsulta::TDatosConsulta(sqlite3* db, const char* tabla) : db_(db), tabla_(tabla) {}

// Reads all the rows at once, so that moving, sorting and editing need no open statement. SQL can
// bind values but not names: the columns, the filter column and the order are pasted into the
// text, and just the filter value is bound.
void TDatosConsulta::Abre(const std::string& columnas, const char* columna_filtro, int64_t valor_filtro,
                          const char* orden) {
  // Drops the previous rows, a pending edit and the undo marks.
  Cierra();
  select_ = columnas;
  // The rowid travels as column 0, ahead of the requested ones, because Graba and Borra address
  // rows by it. That is why the loops below start at 1.
  std::string sql = "SELECT rowid, " + columnas + " FROM " + tabla_;
  if (columna_filtro) sql += std::string(" WHERE ") + columna_filtro + " = ?";
  if (orden && *orden) sql += std::string(" ORDER BY ") + orden;
  TSentencia s(db_, sql);
  if (columna_filtro) sqlite3_bind_int64(s.st, 1, valor_filtro);
  const int n = sqlite3_column_count(s.st);
  // The names come from the statement, so a request for "*" ends with the real column names.
  for (int i = 1; i < n; ++i) columnas_.emplace_back(sqlite3_column_name(s.st, i));
  for (;;) {
    const int r = sqlite3_step(s.st);
    if (r == SQLITE_DONE) break;
    // Anything but a row or the end is an error, for instance a file that stays locked past the
    // busy timeout.
    if (r != SQLITE_ROW) Falla(db_, "SELECT");
    rowids_.push_back(sqlite3_column_int64(s.st, 0));
    std::vector<TValorCelda> fila;
    fila.reserve(size_t(n - 1));
    for (int i = 1; i < n; ++i) fila.push_back(Lee_Celda(s.st, i));
    filas_.push_back(std::move(fila));
  }
  // With no rows this position equals the row count, which is the end state.
  pos_ = 0;
}

// Clears memory only: a pending edit is dropped unsaved and the connection stays open. The marks
// go too, so a later Deshaz has nothing to undo.
void TDatosConsulta::Cierra() {
  columnas_.clear();
  rowids_.clear();
  filas_.clear();
  pendiente_.clear();
  cambiados_.clear();
  anotados_.clear();
  cambios_.clear();
  marcas_.clear();
  pos_ = 0;
  estado_ = 0;
}

// The match is exact, case included; -1 means that the query has no such column.
int TDatosConsulta::Busca_Columna(const char* nombre) const {
  for (size_t i = 0; i < columnas_.size(); ++i)
    if (columnas_[i] == nombre) return int(i);
  return -1;
}

int TDatosConsulta::Columna(const char* nombre) const {
  const int i = Busca_Columna(nombre);
  if (i < 0) throw TErrorLogbook(std::string("Field '") + nombre + "' not found in " + tabla_);
  return i;
}

// Sorts a list of indices and then moves rows and rowids by it, so that both stay parallel. It
// must not run during an edit: it resets pos_, through which Graba finds the row to update. A
// column out of range is ignored.
void TDatosConsulta::Ordena(int columna, bool descendente) {
  if (columna < 0 || columna >= Num_Columnas()) return;
  std::vector<size_t> orden(filas_.size());
  for (size_t i = 0; i < orden.size(); ++i) orden[i] = i;
  const size_t c = size_t(columna);
  std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
    const int r = Compara(filas_[a][c], filas_[b][c]);
    // Descending order reverses the test and not the result, so rows with equal values keep their
    // relative order in both directions.
    return descendente ? r > 0 : r < 0;
  });
  std::vector<std::vector<TValorCelda>> filas;
  std::vector<int64_t> rowids;
  filas.reserve(filas_.size());
  rowids.reserve(filas_.size());
  for (size_t i : orden) {
    // Each index occurs once in orden, so no row is read after it has been moved away.
    filas.push_back(std::move(filas_[i]));
    rowids.push_back(rowids_[i]);
  }
  filas_ = std::move(filas);
  rowids_ = std::move(rowids);
  pos_ = 0;
}

void TDatosConsulta::Primero() { pos_ = 0; }
void TDatosConsulta::Siguiente() {
  // Stops one past the last row, which is the end state and not a record.
  if (pos_ < int(filas_.size())) ++pos_;
}
void TDatosConsulta::Ultimo() { pos_ = filas_.empty() ? 0 : int(filas_.size()) - 1; }

void TDatosConsulta::Comprueba_Fila() const {
  if (pos_ < 0 || pos_ >= int(filas_.size())) throw TErrorLogbook("No current record in " + tabla_);
}

// estado_ is 0 while browsing, 1 while editing and 2 while inserting. A call during an edit or
// insertion does nothing, so the values already set survive.
void TDatosConsulta::Edita() {
  if (estado_ != 0) return;
  Comprueba_Fila();
  // The setters work on this copy; filas_ keeps the stored values until Graba has succeeded.
  pendiente_ = filas_[size_t(pos_)];
  cambiados_.assign(columnas_.size(), false);
  estado_ = 1;
}

// Unlike Edita it does not look at estado_: whatever was pending is replaced by a row of nulls.
// Columns left unset are not named in the INSERT, so the table's own defaults apply to them.
void TDatosConsulta::Anyade() {
  pendiente_.assign(columnas_.size(), TValorCelda());
  cambiados_.assign(columnas_.size(), false);
  estado_ = 2;
}

void TDatosConsulta::Cancela() {
  estado_ = 0;
  pendiente_.clear();
  cambiados_.clear();
}

// Reads a row again after it was written, because SQLite may have converted values to the column's
// type or filled in defaults. No rowid is selected here, so the cells start at 0.
void TDatosConsulta::Lee_Fila(int64_t rowid, std::vector<TValorCelda>& fila) {
  TSentencia s(db_, "SELECT " + select_ + " FROM " + tabla_ + " WHERE rowid = ?");
  sqlite3_bind_int64(s.st, 1, rowid);
  if (sqlite3_step(s.st) != SQLITE_ROW) Falla(db_, "reading the row back");
  fila.clear();
  for (int i = 0; i < int(columnas_.size()); ++i) fila.push_back(Lee_Celda(s.st, i));
}

// Writes the pending row and updates memory after the file has accepted it. While browsing it does
// nothing. On an exception estado_ and the pending values remain, so the caller must call Cancela
// or try again.
void TDatosConsulta::Graba() {
  if (estado_ == 0) return;
  std::string sql;
  std::vector<int> cols;
  for (size_t i = 0; i < columnas_.size(); ++i)
    if (cambiados_[i]) cols.push_back(int(i));
  if (estado_ == 1) {
    // An edit that set no field ends without touching the file.
    if (cols.empty()) {
      Cancela();
      return;
    }
    sql = "UPDATE " + tabla_ + " SET ";
    // With two changed columns A and B this gives "SET A = ?, B = ?", and the rowid becomes the
    // third parameter.
    for (size_t k = 0; k < cols.size(); ++k) sql += (k ? ", " : "") + columnas_[size_t(cols[k])] + " = ?";
    sql += " WHERE rowid = ?";
  } else if (cols.empty()) {
    // SQLite has no INSERT with an empty column list, so a row without set fields needs this form.
    sql = "INSERT INTO " + tabla_ + " DEFAULT VALUES";
  } else {
    sql = "INSERT INTO " + tabla_ + " (";
    for (size_t k = 0; k < cols.size(); ++k) sql += (k ? ", " : "") + columnas_[size_t(cols[k])];
    sql += ") VALUES (";
    for (size_t k = 0; k < cols.size(); ++k) sql += k ? ", ?" : "?";
    sql += ")";
  }
  // A savepoint works both inside an open transaction and outside one, where it starts its own.
  // The write and the reading back thus succeed or fail together.
  Ejecuta(db_, "SAVEPOINT fila");
  int64_t rowid = 0;
  std::vector<TValorCelda> fila;
  try {
    TSentencia s(db_, sql);
    int n = 1;
    // Values are bound in the order in which cols built the SQL. Afterwards n is the index of the
    // next parameter, which in an UPDATE is the rowid.
    for (int c : cols) Enlaza(db_, s.st, n++, pendiente_[size_t(c)]);
    if (estado_ == 1) {
      rowid = rowids_[size_t(pos_)];
      sqlite3_bind_int64(s.st, n, rowid);
    }
    if (sqlite3_step(s.st) != SQLITE_DONE) Falla(db_, estado_ == 1 ? "UPDATE" : "INSERT");
    // Has to be read before another insertion on this connection changes it.
    if (estado_ == 2) rowid = sqlite3_last_insert_rowid(db_);
    Lee_Fila(rowid, fila);
    Ejecuta(db_, "RELEASE fila");
  } catch (...) {
    // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so it is released as
    // well. The result is ignored because the first error is the one to report.
    sqlite3_exec(db_, "ROLLBACK TO fila; RELEASE fila", nullptr, nullptr, nullptr);
    throw;
  }
  if (estado_ == 1) {
    // Noted before the assignment below, because the undo needs the old cells.
    Anota_Cambio(TCambioFila::EDITADA, rowid, pos_, &filas_[size_t(pos_)]);
    filas_[size_t(pos_)] = std::move(fila);
  } else {
    Anota_Cambio(TCambioFila::ANYADIDA, rowid, int(filas_.size()), nullptr);
    // The new row goes to the end whatever the current sort, and becomes the current one.
    filas_.push_back(std::move(fila));
    rowids_.push_back(rowid);
    pos_ = int(filas_.size()) - 1;
  }
  Cancela();
}

// During an insertion this just drops the pending row. During an edit the changes are dropped and
// the stored row is deleted.
void TDatosConsulta::Borra() {
  if (estado_ == 2) {
    Cancela();
    return;
  }
  Cancela();
  Comprueba_Fila();
  Ejecuta(db_, "SAVEPOINT borra");
  try {
    TSentencia s(db_, "DELETE FROM " + tabla_ + " WHERE rowid = ?");
    sqlite3_bind_int64(s.st, 1, rowids_[size_t(pos_)]);
    if (sqlite3_step(s.st) != SQLITE_DONE) Falla(db_, "DELETE");
    Ejecuta(db_, "RELEASE borra");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK TO borra; RELEASE borra", nullptr, nullptr, nullptr);
    throw;
  }
  // The cells are copied into the undo list before the erase destroys them.
  Anota_Cambio(TCambioFila::BORRADA, rowids_[size_t(pos_)], pos_, &filas_[size_t(pos_)]);
  // pos_ is left alone, so it now points at the following row, or at the end state when the last
  // row went.
  filas_.erase(filas_.begin() + pos_);
  rowids_.erase(rowids_.begin() + pos_);
}

// With no mark set nothing can be undone, so nothing is kept.
void TDatosConsulta::Anota_Cambio(uint8_t tipo, int64_t rowid, int posicion, const std::vector<TValorCelda>* fila) {
  if (marcas_.empty()) return;
  TCambioFila c{static_cast<decltype(TCambioFila::Tipo)>(tipo), rowid, posicion, {}};
  if (fila) c.Fila = *fila;
  cambios_.push_back(std::move(c));
}

int TDatosConsulta::Posicion_Rowid(int64_t rowid) const {
  for (size_t i = 0; i < rowids_.size(); ++i)
    if (rowids_[i] == rowid) return int(i);
  return -1;
}

// A mark is the length of the change list. Marks nest: one set after three changes holds 3, and
// Deshaz then takes changes back until three are left.
void TDatosConsulta::Marca() { marcas_.push_back(cambios_.size()); }

void TDatosConsulta::Confirma() {
  if (marcas_.empty()) return;
  marcas_.pop_back();
  // The outer mark may still undo them.
  if (marcas_.empty()) cambios_.clear();
}

// Takes back in memory the changes made since the last mark, and drops a pending edit. The file is
// not touched; Deshaz_Cambio rolls that back before calling this.
void TDatosConsulta::Deshaz() {
  if (marcas_.empty()) return;
  Cancela();
  const size_t desde = marcas_.back();
  marcas_.pop_back();
  // Newest first; rows are found by rowid, since a sort may have moved them.
  while (cambios_.size() > desde) {
    TCambioFila c = std::move(cambios_.back());
    cambios_.pop_back();
    const int i = Posicion_Rowid(c.Rowid);
    switch (c.Tipo) {
      case TCambioFila::EDITADA:
        if (i >= 0) filas_[size_t(i)] = std::move(c.Fila);
        break;
      case TCambioFila::ANYADIDA:
        if (i >= 0) {
          filas_.erase(filas_.begin() + i);
          rowids_.erase(rowids_.begin() + i);
        }
        break;
      case TCambioFila::BORRADA: {
        // The old index is limited to the current size, because the list may be shorter by now.
        // After a sort in between, the row returns to its old index and not to its sorted place.
        const size_t p = std::min(size_t(std::max(c.Posicion, 0)), filas_.size());
        filas_.insert(filas_.begin() + long(p), std::move(c.Fila));
        rowids_.insert(rowids_.begin() + long(p), c.Rowid);
        break;
      }
    }
  }
  // The cursor is not put back on its former row, just kept from pointing past the end state.
  if (pos_ > int(filas_.size())) pos_ = int(filas_.size());
}

// During an edit or insertion the pending values are returned, so a setter's effect is visible
// before Graba. The reference lasts until the rows are changed, sorted or closed.
const TValorCelda& TDatosConsulta::Valor(int columna) const {
  if (columna < 0 || columna >= Num_Columnas()) throw TErrorLogbook("No such field in " + tabla_);
  if (estado_ != 0) return pendiente_[size_t(columna)];
  Comprueba_Fila();
  return filas_[size_t(pos_)][size_t(columna)];
}

void TDatosConsulta::Pon_Valor(int columna, TValorCelda v) {
  if (estado_ == 0) throw TErrorLogbook("Dataset not in edit or insert mode");
  if (columna < 0 || columna >= Num_Columnas()) throw TErrorLogbook("No such field in " + tabla_);
  pendiente_[size_t(columna)] = std::move(v);
  // The column counts as changed even when the new value equals the old one, and will be written.
  cambiados_[size_t(columna)] = true;
}

// Logs a column once per loaded query, so a bad column in a thousand rows gives one line. Cierra
// clears the set.
void TDatosConsulta::Anota_Valor_Invalido(int columna, const char* esperado) const {
  if (!anotados_.insert(columna).second) return;
  DString t;
  t.Formatea("Logbook database: column %s of %s holds no %s value; read as empty", columnas_[size_t(columna)].c_str(),
             tabla_.c_str(), esperado);
  Traza(t.Texto());
}

// ---------------------------------------------------------------- columns

TCampoLogbook::TCampoLogbook(const char* nombre, TDatosConsulta* datos, bool requerido)
    : Nombre(nombre), Datos(datos) {
  // A required column that is absent throws here; an optional one waits for Busca_Campo.
  if (requerido) Campo = datos->Columna(nombre);
}

// When the column is absent Campo becomes -1, and a later read or write through it throws in Valor
// or Pon_Valor.
bool TCampoLogbook::Busca_Campo() {
  Campo = Datos->Busca_Columna(Nombre.Texto());
  return Campo >= 0;
}

// Converts whatever type is stored and cuts decimals. Null, unreadable text and values outside 32
// bits are logged and read as 0.
int TCampoLogbook::Entero() const {
  const TValorCelda& v = Datos->Valor(Campo);
  int64_t x = 0;
  bool ok = true;
  switch (v.Tipo) {
    case TValorCelda::ENTERO: x = v.Entero; break;
    case TValorCelda::REAL:
      // A coarse limit that makes the cast defined; the exact range is checked below. 2.19e9
      // passes here and is refused there, since the largest int is 2147483647.
      ok = std::isfinite(v.Real) && std::fabs(v.Real) < 2.2e9;
      if (ok) x = int64_t(v.Real);
      break;
    case TValorCelda::TEXTO: ok = Lee_Entero(v.Texto, x); break;
    default: ok = false;
  }
  if (!ok || x < INT32_MIN || x > INT32_MAX) {
    Datos->Anota_Valor_Invalido(Campo, "integer");
    return 0;
  }
  return int(x);
}

void TCampoLogbook::Set_Entero(int v) { Datos->Pon_Valor(Campo, TValorCelda::De_Entero(v)); }

double TCampoLogbook::Real() const {
  const TValorCelda& v = Datos->Valor(Campo);
  double x = 0;
  bool ok = true;
  switch (v.Tipo) {
    case TValorCelda::ENTERO: x = double(v.Entero); break;
    case TValorCelda::REAL: x = v.Real; break;
    case TValorCelda::TEXTO: ok = Lee_Real(v.Texto, x); break;
    default: ok = false;
  }
  // A text "nan" parses as a number, so it is caught here together with nulls and unreadable
  // texts.
  if (!ok || std::isnan(x)) {
    Datos->Anota_Valor_Invalido(Campo, "number");
    return 0;
  }
  return x;
}

// A null would come back through Real as an invalid value with a log line, so a NaN is stored as
// 0.
void TCampoLogbook::Set_Real(double v) {
  // SQLite stores a NaN as null.
  Datos->Pon_Valor(Campo, std::isnan(v) ? TValorCelda::De_Real(0) : TValorCelda::De_Real(v));
}

DString TCampoLogbook::Texto() const {
  DString t;
  Texto_En(t);
  return t;
}

void TCampoLogbook::Texto_En(DString& texto) const {
  const TValorCelda& v = Datos->Valor(Campo);
  switch (v.Tipo) {
    case TValorCelda::TEXTO: texto.Asigna_Texto(v.Texto.c_str()); break;
    case TValorCelda::ENTERO: texto.Formatea("%lld", static_cast<long long>(v.Entero)); break;
    // Fifteen digits show 0.1 as "0.1" and not with the binary rounding tail that seventeen would
    // bring out.
    case TValorCelda::REAL: texto.Formatea("%.15g", v.Real); break;
    default:
      texto.Vacia();
      Datos->Anota_Valor_Invalido(Campo, "text");
  }
}

// A null pointer stores an empty text and not a null cell.
void TCampoLogbook::Set_Texto(const char* texto) { Datos->Pon_Valor(Campo, TValorCelda::De_Texto(texto ? texto : "")); }

// A null cell and an empty text both mean that there is no date and are not logged. Other values
// that give no date are logged and read as the null date.
TTempsLocal TCampoLogbook::Fecha() const {
  const TValorCelda& v = Datos->Valor(Campo);
  TTempsLocal t;
  if (v.Tipo == TValorCelda::NULO) return t;
  if (v.Tipo == TValorCelda::TEXTO) {
    if (v.Texto.empty()) return t;
    TTempsLocal l;
    if (l.Lee_Fecha_Hora_ISO(v.Texto.c_str()) && l.Es_Valido()) return l;
  } else {
    // A date of another program: days since 1899-12-30.
    const double d = Numero(v);
    // The fraction is the time of day: 1.5 stands for noon on 1899-12-31.
    if (std::isfinite(d) && d > -657434 && d < 2958466) return TTempsLocal::TTempsLocal_TDateTime(d);
  }
  Datos->Anota_Valor_Invalido(Campo, "date");
  return TTempsLocal();
}

void TCampoLogbook::Set_Fecha(const TTemps& t) {
  // Stored as a null cell, which Fecha reads back as a null date without a log line.
  if (t.Es_Nulo()) {
    Datos->Pon_Valor(Campo, TValorCelda());
    return;
  }
  DString s;
  t.Texto_Fecha_Hora_ISO(s);
  Datos->Pon_Valor(Campo, TValorCelda::De_Texto(s.Texto()));
}

// Numbers other than 0 are true, -1 included. Null and unknown texts are logged and read as false.
bool TCampoLogbook::Bool() const {
  const TValorCelda& v = Datos->Valor(Campo);
  switch (v.Tipo) {
    case TValorCelda::ENTERO: return v.Entero != 0;
    case TValorCelda::REAL: return v.Real != 0;
    case TValorCelda::TEXTO:
      if (strcasecmp(v.Texto.c_str(), "true") == 0 || v.Texto == "1" || v.Texto == "-1") return true;
      if (strcasecmp(v.Texto.c_str(), "false") == 0 || v.Texto == "0") return false;
      break;
    default: break;
  }
  Datos->Anota_Valor_Invalido(Campo, "boolean");
  return false;
}

void TCampoLogbook::Set_Bool(bool v) { Datos->Pon_Valor(Campo, TValorCelda::De_Entero(v ? 1 : 0)); }

void TCampoLogbook::Set_Bytes(const char* bytes, int n) {
  if (!bytes || n <= 0) {
    Set_Texto("");
    return;
  }
  // The text ends at the first zero byte or after n bytes, so the buffer needs no terminator: ten
  // bytes with a zero at index 4 store four.
  Datos->Pon_Valor(Campo, TValorCelda::De_Texto(std::string(bytes, strnlen(bytes, size_t(n)))));
}

TTablaCabecera::TTablaCabecera(TDatosConsulta* d)
    : TTablaDatos(d), VersionLibroVuelo("VersionLibroVuelo", d), SaveTrackMode("SaveTrackMode", d),
      CamposTabla("CamposTabla", d) {}

TTablaVuelos::TTablaVuelos(TDatosConsulta* d)
    : TTablaDatos(d),
      Id("Id", d),
      IdVuelo("IdVuelo", d),
      lenf("lenf", d),
      NumeroVuelo("NumeroVuelo", d),
      HoraDespegue("HoraDespegue", d),
      Duracion("Duracion", d),
      HorasAcumuladas("HorasAcumuladas", d),
      NombreSitio("NombreSitio", d),
      Comentario("Comentario", d),
      desnivel_desp_att("desnivel_desp_att", d),
      desnivel_max_min("desnivel_max_min", d),
      ascension_acumulada("ascension_acumulada", d),
      ganancia_maxima("ganancia_maxima", d),
      altura_maxima("altura_maxima", d),
      altura_minima("altura_minima", d),
      max_vario("max_vario", d),
      min_vario("min_vario", d),
      distancia_lineal("distancia_lineal", d),
      distancia_total("distancia_total", d),
      velocidad_maxima("velocidad_maxima", d),
      velocidad_media("velocidad_media", d),
      pasajero("pasajero", d),
      FormatoFicheroTexto("FormatoFicheroTexto", d),
      FicheroVuelo("FicheroVuelo", d, false),
      UrlServer("UrlServer", d),
      IGCReducido("IGCReducido", d),
      IGCReducido2("IGCReducido2", d, false),
      PilotName("PilotName", d),
      GliderType("GliderType", d),
      GliderId("GliderId", d),
      IntroDate("IntroDate", d, false),
      distancia_optimizada("distancia_optimizada", d, false),
      puntos_olc("puntos_olc", d, false),
      NecesitaRevision("NecesitaRevision", d, false),
      MobileID("MobileID", d, false),
      TiempoParado("TiempoParado", d, false),
      ShortName("ShortName", d, false),
      Category("Category", d, false) {
  // These columns depend on the logbook version, so they are looked up without throwing.
  // FicheroVuelo is not among them, because the flights query leaves it out; the track methods
  // read and write it through a query of their own.
  for (TCampoLogbook* c : {&IGCReducido2, &IntroDate, &distancia_optimizada, &puntos_olc, &NecesitaRevision,
                           &MobileID, &TiempoParado, &ShortName, &Category})
    c->Busca_Campo();
}

// ---------------------------------------------------------------- sort columns

void Columna_Orden_Campo(int campo, DString& columna) {
  // Maps a configured field number to the column that sorts it. Two numbers may share a column, as
  // 109 and 110 do.
  static const struct {
    int campo;
    const char* columna;
  } tabla[] = {
      {101, "PilotName"},           {102, "NombreSitio"},        {104, "max_vario"},
      {105, "min_vario"},           {106, "pasajero"},           {107, "distancia_lineal"},
      {108, "Duracion"},            {109, "HoraDespegue"},       {110, "HoraDespegue"},
      {112, "distancia_total"},     {113, "Comentario"},         {119, "altura_maxima"},
      {121, "altura_minima"},       {122, "desnivel_desp_att"},  {123, "desnivel_max_min"},
      {124, "ascension_acumulada"}, {125, "ganancia_maxima"},    {126, "velocidad_maxima"},
      {127, "velocidad_media"},     {128, "GliderType"},         {129, "GliderId"},
      {130, "NumeroVuelo"},         {131, "HorasAcumuladas"},    {143, "distancia_optimizada"},
      {148, "puntos_olc"},          {605, "MobileID"},
  };
  for (const auto& e : tabla)
    if (e.campo == campo) {
      columna.Asigna_Texto(e.columna);
      return;
    }
  // A number that is not in the table, such as 103, sorts by IdVuelo.
  columna.Asigna_Texto("IdVuelo");
}

// Returns a copy, so the caller can run a long download without holding the mutex.
TDescargaTrack Descargador_Track() {
  std::lock_guard l(mutex_descarga);
  return Descargador();
}

// A download already running keeps the copy it took. Setting an empty function makes later
// downloads fail with an error text.
void Pon_Descargador_Track(TDescargaTrack f) {
  std::lock_guard l(mutex_descarga);
  Descargador() = std::move(f);
}

// Judges a file by its first bytes and not by its extension. A file that is missing, too short or
// of another kind is LOGBOOK_DESCONOCIDO.
TTipoFicheroLogbook Tipo_Fichero_Logbook(const char* nombre) {
  char cab[32] = {};
  FILE* f = std::fopen(nombre, "rb");
  if (!f) return LOGBOOK_DESCONOCIDO;
  const size_t n = std::fread(cab, 1, sizeof(cab), f);
  std::fclose(f);
  // The sixteenth byte compared is the zero that ends the SQLite signature.
  if (n >= 16 && std::memcmp(cab, "SQLite format 3\0", 16) == 0) return LOGBOOK_SQLITE;
  // A Jet file: a page header, then the engine's signature at byte 4.
  if (n >= 19 && (std::memcmp(cab + 4, "Standard Jet DB", 15) == 0 || std::memcmp(cab + 4, "Standard ACE DB", 15) == 0))
    return LOGBOOK_JET;
  return LOGBOOK_DESCONOCIDO;
}

// ---------------------------------------------------------------- the database

namespace {
// Without a configuration the flights sort by field 110, which is HoraDespegue.
int Campo_Orden() { return config ? config->Logbook_Order_Field.Valor() : 110; }
// Negative means descending; without a configuration the order is ascending.
int Direccion_Orden() { return config ? config->Logbook_Order_Direction.Valor() : 1; }
}  // namespace

DString TBasedatosLogbook::Direccion_Servidor() {
  // A gps.ini setting, empty by default: no track server until one is named.
  DString v;
  if (config) config->Lee_Valor(v, "Logbook", "Track_Server_Url");
  return v;
}

TBasedatosLogbook::TBasedatosLogbook() = default;

// Closing may also create the zip asked for by Envio_Al_Cerrar, so destroying the object can write
// a file.
TBasedatosLogbook::~TBasedatosLogbook() { Cierra(); }

// Appends to error and does not replace it, so a text already there is kept.
void TBasedatosLogbook::Error_Interno(DString& error, const char* mensaje) {
  DString t("Internal Error accesing LOGBOOK Database: ");
  t.Anade_Texto(" ");
  t.Anade_Texto(mensaje && *mensaje ? mensaje : "...");
  t.Anade_Texto("(Open)");
  error.Anade_Texto(t.Texto());
  Traza(t.Texto());
}

// A configured column may not exist in an older logbook: with version 1 the field puntos_olc is
// not requested, and sorting by it would fail, so IdVuelo takes its place.
void TBasedatosLogbook::Valida_Columna_Orden(const std::vector<std::string>& columnas) {
  for (const std::string& c : columnas)
    if (c == Columna_Orden.Texto()) return;
  Columna_Orden.Asigna_Texto("IdVuelo");
}

// vuelos.mdb becomes vuelos_converted.MDB. The content is SQLite in spite of the extension, which
// does no harm because Tipo_Fichero_Logbook looks at the bytes.
DString TBasedatosLogbook::Nombre_Convertido(const char* jet) {
  TStringNomFitx n(jet);
  DString base = n.Nombre_Sin_Extension();
  base.Anade_Texto("_converted.MDB");
  n.Cambia_Nombre(base.Texto());
  return DString(n.Texto());
}

bool TBasedatosLogbook::Abre(const char* nombre, DString& error) {
  // Taken before the lock: showing it may wait for the main thread, which
  // may be waiting for the lock.
  plat::Busy_Cursor_Guard espera;
  std::lock_guard l(Cerrojo_);
  Envio_Al_Cerrar = 0;
  Direccion_Propia = 0;
  Aviso.Vacia();
  // One object holds one connection, so Cierra has to come before another opening.
  if (Conexion) {
    error.Asigna_Texto("Logbook database is already opened");
    return false;
  }
  Nombre_Fichero.Asigna(nombre);
  // A field number of 0 or less keeps the column that Columna_Orden already holds.
  if (Campo_Orden() > 0) Columna_Orden_Campo(Campo_Orden(), Columna_Orden);
  if (!Nombre_Fichero.Existe()) {
    const char* f = Idioma_DorodEDE.Existe(50) ? Idioma_DorodEDE.Texto(50) : "";
    error = Formatea_Idioma(f && *f ? f : "File %s not found", nombre);
    return false;
  }
  switch (Tipo_Fichero_Logbook(nombre)) {
    case LOGBOOK_SQLITE: break;
    case LOGBOOK_JET: {
      const DString convertido = Nombre_Convertido(nombre);
      // An earlier conversion is opened as it is: later edits went into it and are not in the Jet
      // file.
      if (Tipo_Fichero_Logbook(convertido.Texto()) == LOGBOOK_SQLITE) {
        Aviso.Formatea("The Jet logbook %s was converted before: %s is opened instead", nombre, convertido.Texto());
      } else {
        DString avisos;
        if (!Importa_Jet(nombre, convertido.Texto(), avisos, error)) return false;
        Aviso.Formatea("The Jet logbook %s has been converted to %s, which is opened instead; the Jet file is not "
                       "changed.",
                       nombre, convertido.Texto());
        if (!avisos.Es_Vacia()) {
          Aviso.Anade_Texto("\n");
          Aviso.Anade_Texto(avisos.Texto());
        }
      }
      Traza(Aviso.Texto());
      // From here on the name is that of the converted file, so track zips are also named after
      // it.
      Nombre_Fichero.Asigna(convertido.Texto());
      break;
    }
    default:
      error.Formatea("%s is not a logbook database", nombre);
      return false;
  }
  try {
    return Abre_Trabajo(Nombre_Fichero.Texto(), error);
  } catch (const std::exception& e) {
    Error_Interno(error, e.what());
    return false;
  }
}

namespace {
// Read when a logbook is opened; a new value does not reach a connection that is already open.
std::atomic<int> espera_ocupada{TBasedatosLogbook::kEspera_Ocupada_ms};

// Why a logbook cannot be written, or empty when it can. The checks are
// those of the effective user, who opens the file.
DString Motivo_No_Escribible(const char* nombre) {
  DString motivo;
  if (faccessat(AT_FDCWD, nombre, W_OK, AT_EACCESS) != 0) {
    motivo.Formatea("the file is read-only: %s", std::strerror(errno));
    return motivo;
  }
  std::string carpeta = TStringNomFitx(nombre).Directorio().Texto();
  // A name without a folder refers to the current one.
  if (carpeta.empty()) carpeta = ".";
  // SQLite creates its journal beside the database, so a writable file in a folder that cannot be
  // written is still not enough.
  if (faccessat(AT_FDCWD, carpeta.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    motivo.Formatea("its folder %s cannot be written: %s", carpeta.c_str(), std::strerror(errno));
  return motivo;
}
}  // namespace

// A negative value restores the default; 0 makes SQLite give up at once on a locked file.
void TBasedatosLogbook::Pon_Espera_Ocupada(int ms) { espera_ocupada = ms < 0 ? kEspera_Ocupada_ms : ms; }

// Does the work of Abre once the file is known to be SQLite. Failures come out as exceptions,
// which Abre turns into the error text.
bool TBasedatosLogbook::Abre_Trabajo(const char* nombre, DString& error) {
  Motivo_Solo_Lectura_ = Motivo_No_Escribible(nombre);
  Solo_Lectura_ = !Motivo_Solo_Lectura_.Es_Vacia();
  const int modo = Solo_Lectura_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // Without the create flag a missing file is an error and no empty database appears.
  if (sqlite3_open_v2(nombre, &Conexion, modo, nullptr) != SQLITE_OK) Falla(Conexion, "open");
  // A file that SQLite could only open for reading (a read-only mount).
  if (!Solo_Lectura_ && sqlite3_db_readonly(Conexion, "main") == 1) {
    Solo_Lectura_ = true;
    Motivo_Solo_Lectura_.Asigna_Texto("the file cannot be written");
  }
  if (Solo_Lectura_) {
    DString t;
    t.Formatea("Logbook: %s opened read-only: %s", nombre, Motivo_Solo_Lectura_.Texto());
    Traza(t.Texto());
  }
  // Lets a statement wait for another program's lock before it fails as busy.
  sqlite3_busy_timeout(Conexion, espera_ocupada.load());
  {
    TDatosConsulta datos(Conexion, esquema_logbook::Tabla_Cabecera);
    datos.Abre("*", nullptr, 0, nullptr);
    TTablaCabecera cab(&datos);
    cab.Primero();
    // The version and the track mode come from the first header record, so a logbook without one
    // cannot be opened.
    if (cab.Fin()) throw TErrorLogbook("TablaCabecera has no record");
    Modo_Track = cab.SaveTrackMode.Entero();
    cab.CamposTabla.Texto_En(Texto_Campos);
    Version = cab.VersionLibroVuelo.Entero();
    // The configured address is the default; a non-empty url column in the header replaces it
    // below.
    Direccion_Base = Direccion_Servidor();
    Comentario_.Vacia();
    // url and Comment are not fields of TTablaCabecera, and a header table may lack them, so they
    // are looked for by name among the columns that came back.
    for (int i = 0; i < datos.Num_Columnas(); ++i) {
      TCampoLogbook c(datos.Nombre_Columna(i).c_str(), &datos);
      if (datos.Nombre_Columna(i) == "url") {
        DString url = c.Texto();
        if (!url.Es_Vacia()) {
          Direccion_Base = url;
          // Marca_Envio_Al_Cerrar has an effect only when the logbook names its own address.
          Direccion_Propia = 1;
        }
      } else if (datos.Nombre_Columna(i) == "Comment") {
        Comentario_ = c.Texto();
      }
    }
  }
  std::string lista =
      "Id,IdVuelo,lenf,FormatoFicheroTexto,NumeroVuelo,HoraDespegue,Duracion,HorasAcumuladas,NombreSitio,"
      "Comentario,desnivel_desp_att,desnivel_max_min,ascension_acumulada,ganancia_maxima,altura_maxima,"
      "altura_minima,max_vario,min_vario,distancia_lineal,distancia_total,velocidad_maxima,velocidad_media,"
      "pasajero,UrlServer,IGCReducido,PilotName,GliderType,GliderId";
  // The additions accumulate: version 3 asks for the columns of 2 and 3 but not for those of 4.
  // Asking for a column the table lacks would make the whole query fail.
  if (Version >= 2) lista += ",IntroDate,distancia_optimizada,puntos_olc";
  if (Version >= 3) lista += ",NecesitaRevision";
  if (Version >= 4) lista += ",MobileID,TiempoParado";
  if (Version >= 5) lista += ",IGCReducido2,ShortName,Category";
  std::vector<std::string> nombres;
  std::stringstream s(lista);
  for (std::string n; std::getline(s, n, ',');) nombres.push_back(n);
  Valida_Columna_Orden(nombres);
  Datos_Vuelos = std::make_unique<TDatosConsulta>(Conexion, esquema_logbook::Tabla_Vuelos);
  Datos_Vuelos->Abre(lista, nullptr, 0, Columna_Orden.Texto());
  // SQLite compares texts by bytes unless told otherwise, so the rows are sorted again with
  // Compara, which folds case. The order is ascending here; TBasedatosLogbook::Ordena applies the
  // configured direction.
  Datos_Vuelos->Ordena(Datos_Vuelos->Columna(Columna_Orden.Texto()), false);
  Texto_Orden = Columna_Orden;
  // Built after the query is loaded, because its constructor looks up the columns, and it keeps a
  // plain pointer to Datos_Vuelos.
  Tabla_Vuelos = std::make_unique<TTablaVuelos>(Datos_Vuelos.get());
  (void)error;
  return true;
}

// Calling it again finds nothing left to do. A batch that is still open is rolled back when SQLite
// closes the connection.
void TBasedatosLogbook::Cierra() {
  std::lock_guard l(Cerrojo_);
  // Released before Datos_Vuelos, to which its fields point.
  Tabla_Vuelos.reset();
  Datos_Vuelos.reset();
  cambios_.clear();
  if (Conexion) {
    // Whatever a foreign file kept in a write-ahead log goes into the file
    // before it is closed (and maybe zipped).
    if (!Solo_Lectura_) sqlite3_wal_checkpoint_v2(Conexion, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // sqlite3_close refuses while a statement is still alive; the v2 form then closes the
    // connection when the last one is finalized.
    if (sqlite3_close(Conexion) != SQLITE_OK) sqlite3_close_v2(Conexion);
    Conexion = nullptr;
  }
  // The zip is made after the connection is closed, so it holds the finished file. The request is
  // cleared whether or not the zip could be made.
  if (Envio_Al_Cerrar) {
    TStringNomFitx zip(Nombre_Fichero);
    zip.Cambia_Extension("zip");
    if (Crea_Zip_Un_Fichero(zip.Texto(), Nombre_Fichero.Nombre().Texto(), Nombre_Fichero.Texto()))
      Anota_Sin_Libreria();
    Envio_Al_Cerrar = 0;
  }
}

// Applies the configured column and direction to the rows in memory, without a new query.
void TBasedatosLogbook::Ordena() {
  std::lock_guard l(Cerrojo_);
  if (!Datos_Vuelos) return;
  if (Campo_Orden() > 0) Columna_Orden_Campo(Campo_Orden(), Columna_Orden);
  int c = Datos_Vuelos->Busca_Columna(Columna_Orden.Texto());
  // The configured column may belong to a later logbook version than the open one.
  if (c < 0) {
    Columna_Orden.Asigna_Texto("IdVuelo");
    c = Datos_Vuelos->Busca_Columna("IdVuelo");
  }
  Texto_Orden = Columna_Orden;
  if (Direccion_Orden() < 0) Texto_Orden.Anade_Texto(" DESC");
  Datos_Vuelos->Ordena(c, Direccion_Orden() < 0);
}

// Leaves the cursor on the flight found, which Borra_Vuelo and the track methods rely on; when
// there is none it stays on the last row. They call it with Cerrojo_ already held, so that mutex
// must be recursive.
bool TBasedatosLogbook::Busca_Vuelo(int id) {
  std::lock_guard l(Cerrojo_);
  if (!Tabla_Vuelos) return false;
  TTablaVuelos& t = *Tabla_Vuelos;
  for (t.Primero(); !t.Fin(); t.Siguiente())
    if (t.IdVuelo.Entero() == id) return true;
  t.Ultimo();
  return false;
}

bool TBasedatosLogbook::Borra_Vuelo(int id, DString* error) {
  std::lock_guard l(Cerrojo_);
  try {
    // A flight that is not in the logbook counts as deleted, and the result is true.
    if (Busca_Vuelo(id)) Tabla_Vuelos->Borra();
    return true;
  } catch (const std::exception& e) {
    DString texto;
    // The internal wording goes to the log; the caller gets the sentence in the user's language.
    Error_Interno(texto, e.what());
    if (error)
      *error = Formatea_Idioma(Texto_Base_Logbook(340, "Error deleting flight %d from the logbook %s: %s"), id,
                               Nombre_Fichero.Texto(), e.what());
    return false;
  }
}

void TBasedatosLogbook::Marca_Envio_Al_Cerrar() {
  std::lock_guard l(Cerrojo_);
  if (Direccion_Propia) Envio_Al_Cerrar = 1;
}

void TBasedatosLogbook::Empieza_Lote() {
  std::lock_guard l(Cerrojo_);
  // Without the transaction every row still commits on its own.
  if (Conexion && sqlite3_get_autocommit(Conexion)) sqlite3_exec(Conexion, "BEGIN", nullptr, nullptr, nullptr);
}

// With no transaction open there is nothing to commit and the answer is true.
bool TBasedatosLogbook::Termina_Lote(DString& error) {
  std::lock_guard l(Cerrojo_);
  if (!Conexion || sqlite3_get_autocommit(Conexion)) return true;
  char* msg = nullptr;
  if (sqlite3_exec(Conexion, "COMMIT", nullptr, nullptr, &msg) == SQLITE_OK) return true;
  // Built before the ROLLBACK below, which would replace the error of the connection, and before
  // msg is freed.
  error = Formatea_Idioma(Texto_Base_Logbook(339, "Error writing the logbook %s: %s"), Nombre_Fichero.Texto(),
                          msg ? msg : sqlite3_errmsg(Conexion));
  sqlite3_free(msg);
  sqlite3_exec(Conexion, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Changes nest: the savepoints share one name, and SQLite applies RELEASE and ROLLBACK TO to the
// newest. Each call needs one Confirma_Cambio or Deshaz_Cambio.
void TBasedatosLogbook::Empieza_Cambio() {
  std::lock_guard l(Cerrojo_);
  if (!Conexion) return;
  // Has to be read first, because a savepoint outside a transaction opens one and would switch
  // autocommit off.
  const bool fuera = sqlite3_get_autocommit(Conexion) != 0;
  // A savepoint that cannot begin makes every write of the change commit on
  // its own, as without it; the undo then covers the rows in memory only.
  sqlite3_exec(Conexion, "SAVEPOINT cambio", nullptr, nullptr, nullptr);
  // Pushed together with the mark in Datos_Vuelos, so both stacks keep the same depth.
  cambios_.push_back(fuera);
  if (Datos_Vuelos) Datos_Vuelos->Marca();
}

bool TBasedatosLogbook::Confirma_Cambio(DString& error) {
  std::lock_guard l(Cerrojo_);
  if (!Conexion || cambios_.empty()) return true;
  char* msg = nullptr;
  // Releasing an outermost savepoint commits to the file and can fail as a COMMIT does. Inside a
  // batch or an outer change it just joins the enclosing transaction.
  if (sqlite3_exec(Conexion, "RELEASE cambio", nullptr, nullptr, &msg) == SQLITE_OK) {
    cambios_.pop_back();
    if (Datos_Vuelos) Datos_Vuelos->Confirma();
    return true;
  }
  // The commit failed (another program holds the file, the disk is full).
  error = Formatea_Idioma(Texto_Base_Logbook(339, "Error writing the logbook %s: %s"), Nombre_Fichero.Texto(),
                          msg ? msg : sqlite3_errmsg(Conexion));
  sqlite3_free(msg);
  // Removes the entry of cambios_ and the mark, so this failure path must not pop them itself.
  Deshaz_Cambio();
  return false;
}

void TBasedatosLogbook::Deshaz_Cambio() {
  std::lock_guard l(Cerrojo_);
  if (!Conexion || cambios_.empty()) return;
  // Tells whether this change opened the transaction itself.
  const bool fuera = cambios_.back();
  cambios_.pop_back();
  // A failed write may have rolled the whole transaction back already:
  // then there is no savepoint left, and nothing to undo in the file.
  if (!sqlite3_get_autocommit(Conexion)) {
    // ROLLBACK TO leaves the savepoint in place, hence the RELEASE that follows.
    const bool deshecho = sqlite3_exec(Conexion, "ROLLBACK TO cambio", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!deshecho || sqlite3_exec(Conexion, "RELEASE cambio", nullptr, nullptr, nullptr) != SQLITE_OK) {
      // Reached when the savepoint could not be undone. The whole transaction is rolled back only
      // if this change opened it; one that belongs to a batch or an outer change is left to its
      // owner.
      if (fuera && !sqlite3_get_autocommit(Conexion)) sqlite3_exec(Conexion, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  // The rows in memory are taken back even when the file had nothing left to undo.
  if (Datos_Vuelos) Datos_Vuelos->Deshaz();
}

bool TBasedatosLogbook::Graba_Track(int id, const char* bytes, int longitud, const char* email, DString& error) {
  std::lock_guard l(Cerrojo_);
  (void)email;  // only the upload would take it
  if (!Conexion) {
    error.Asigna_Texto("Logbook database is not opened");
    return false;
  }
  try {
    return Graba_Track_Trabajo(id, bytes, longitud, error);
  } catch (const std::exception& e) {
    // A failed store never leaves a half-made row to be committed by the next write.
    if (Datos_Vuelos) Datos_Vuelos->Cancela();
    Error_Interno(error, e.what());
    return false;
  }
}

// Modo_Track chooses the place: 0 stores the text in the flight's row, 1 writes a zip beside the
// database. Other values store nothing and still return true.
bool TBasedatosLogbook::Graba_Track_Trabajo(int id, const char* bytes, int longitud, DString& error) {
  if (Modo_Track == 0) {
    // Uses a query of its own with this one flight, because the loaded flights do not carry the
    // track text.
    TDatosConsulta d(Conexion, esquema_logbook::Tabla_Vuelos);
    d.Abre("IdVuelo,FicheroVuelo,FormatoFicheroTexto", "IdVuelo", id, "IdVuelo");
    TTablaDatos t(&d);
    TCampoLogbook fichero("FicheroVuelo", &d), formato("FormatoFicheroTexto", &d);
    t.Primero();
    // Without such a flight this throws for lack of a current record, and Graba_Track reports it.
    t.Edita();
    fichero.Set_Bytes(bytes, longitud);
    formato.Set_Texto("IGC");
    t.Graba();
    return true;
  }
  if (Modo_Track != 1) return true;
  TTablaVuelos& t = *Tabla_Vuelos;
  if (Busca_Vuelo(id)) {
    t.Edita();
  } else {
    // An unknown flight gets a new row holding its IdVuelo and the two track fields set below.
    t.Anyade();
    t.IdVuelo.Set_Entero(id);
  }
  t.FormatoFicheroTexto.Set_Texto("IGC");
  DString base = Nombre_Fichero.Nombre_Sin_Extension();
  // For vuelos.MDB and flight 12 the files are vuelos12.igc and vuelos12.zip.
  base.Anade_Entero(id);
  TStringNomFitx igc(Nombre_Fichero), zip(Nombre_Fichero);
  DString n_igc(base), n_zip(base);
  n_igc.Anade_Texto(".igc");
  n_zip.Anade_Texto(".zip");
  igc.Cambia_Nombre(n_igc.Texto());
  zip.Cambia_Nombre(n_zip.Texto());
  FILE* f = std::fopen(igc.Texto(), "wb");
  bool ok = f != nullptr;
  if (f) {
    // A length of 0 or less leaves an empty file and counts as success, without touching bytes.
    ok = longitud <= 0 || std::fwrite(bytes, 1, size_t(longitud), f) == size_t(longitud);
    // fclose stands on the left so that it runs even after a failed write. It matters for the
    // result too: a full disk may show only when the buffer is flushed.
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok) {
    igc.Borra();
    t.Cancela();
    error.Formatea("Error writing file %s", igc.Texto());
    return false;
  }
  // The entry name must match the zip name with the extension igc, because Lee_Zip_Track works it
  // out that way.
  ok = Crea_Zip_Un_Fichero(zip.Texto(), n_igc.Texto(), igc.Texto());
  igc.Borra();
  if (!ok) {
    t.Cancela();
    error.Formatea("Error creating file %s", zip.Texto());
    return false;
  }
  Anota_Sin_Libreria();
  // Cierra will then zip the whole database as well.
  Envio_Al_Cerrar = 1;
  // The row gets the bare zip name, and only once the zip exists, so a failure above leaves the
  // stored row unchanged.
  t.UrlServer.Set_Texto(n_zip.Texto());
  t.Graba();
  return true;
}

bool TBasedatosLogbook::Lee_Track(int id, DString& contenido, DString& formato, DString& error,
                                  const char* progreso) {
  std::lock_guard l(Cerrojo_);
  if (!Conexion) {
    error.Asigna_Texto("Logbook database is not opened");
    return false;
  }
  try {
    return Lee_Track_Trabajo(id, contenido, formato, error, progreso);
  } catch (const std::exception& e) {
    Error_Interno(error, e.what());
    return false;
  }
}

namespace {
// The IGC entry of a track zip into text.
bool Lee_Zip_Track(const char* zip, const char* url, DString& contenido, DString& error) {
  // A url of vuelos12.zip means the entry vuelos12.igc.
  TStringNomFitx entrada(url);
  entrada.Cambia_Extension("igc");
  const std::string tmp = Temporal_Logbook(".igc");
  std::string bytes;
  const bool ok = !tmp.empty() && Extrae_Fichero_Zip(zip, entrada.Nombre().Texto(), tmp.c_str(), false) &&
                  Lee_Fichero_Entero(tmp.c_str(), bytes);
  // Removed after success and failure alike, since a failed extraction may leave part of a file.
  if (!tmp.empty()) std::remove(tmp.c_str());
  if (!ok) {
    error.Formatea("Error unpacking the track %s from %s", entrada.Nombre().Texto(), zip);
    return false;
  }
  contenido.Asigna_Texto(bytes.c_str());
  return true;
}

// Checks the first two bytes; a missing or shorter file is not a zip.
bool Es_Zip(const char* fichero) {
  char c[2] = {};
  FILE* f = std::fopen(fichero, "rb");
  if (!f) return false;
  const bool si = std::fread(c, 1, 2, f) == 2 && c[0] == 'P' && c[1] == 'K';
  std::fclose(f);
  return si;
}
}  // namespace

bool TBasedatosLogbook::Lee_Track_Trabajo(int id, DString& contenido, DString& formato, DString& error,
                                          const char* progreso) {
  if (!Busca_Vuelo(id)) {
    error.Formatea("Error searching the track in the MDB logbook idVuelo=%d", id);
    return false;
  }
  DString url = Tabla_Vuelos->UrlServer.Texto();
  if (url.Es_Vacia()) {
    TDatosConsulta d(Conexion, esquema_logbook::Tabla_Vuelos);
    // The track text is read for this one flight, which keeps it out of the loaded list.
    d.Abre("FicheroVuelo,FormatoFicheroTexto", "IdVuelo", id, nullptr);
    d.Primero();
    TCampoLogbook fichero("FicheroVuelo", &d), fmt("FormatoFicheroTexto", &d);
    fichero.Texto_En(contenido);
    fmt.Texto_En(formato);
    return true;
  }
  formato.Asigna_Texto("IGC");
  // The zip that a store left beside the database; only its name is taken
  // from the row, never a path.
  TStringNomFitx local(Nombre_Fichero);
  local.Cambia_Nombre(TStringNomFitx(url).Nombre().Texto());
  if (local.Existe()) return Lee_Zip_Track(local.Texto(), url.Texto(), contenido, error);
  DString direccion(Direccion_Base);
  // The two parts are simply joined, so the base address must bring its own final separator.
  direccion.Anade_Texto(url.Texto());
  if (std::strncmp(direccion.Texto(), "file://", 7) == 0) {
    const char* ruta = direccion.Texto() + 7;
    if (Es_Zip(ruta)) return Lee_Zip_Track(ruta, url.Texto(), contenido, error);
    std::string bytes;
    if (!Lee_Fichero_Entero(ruta, bytes)) {
      error.Formatea("Error opening file %s", ruta);
      return false;
    }
    contenido.Asigna_Texto(bytes.c_str());
    return true;
  }
  TDescargaTrack descarga;
  {
    std::lock_guard l(mutex_descarga);
    // Copied under the mutex and called after it is released, so another thread can set a new
    // downloader meanwhile.
    descarga = Descargador();
  }
  if (!descarga) {
    error.Formatea("The track %s cannot be downloaded: no track server client", direccion.Texto());
    return false;
  }
  DString titulo("Downloading track");
  if (progreso) {
    titulo.Anade_Texto(" ");
    titulo.Anade_Texto(progreso);
    titulo.Anade_Texto(" ");
    titulo.Anade_Texto(direccion.Texto());
  }
  const std::string tmp = Temporal_Logbook(".dat");
  // Lee_Track still holds Cerrojo_ here, so other calls on this logbook wait until the download
  // ends.
  bool ok = !tmp.empty() && descarga(direccion.Texto(), tmp.c_str(), titulo.Texto(), error);
  if (ok) {
    // The answer may be a zip or the plain track, so its content decides and not the extension in
    // the address.
    if (Es_Zip(tmp.c_str())) {
      ok = Lee_Zip_Track(tmp.c_str(), url.Texto(), contenido, error);
    } else {
      std::string bytes;
      ok = Lee_Fichero_Entero(tmp.c_str(), bytes);
      if (ok) contenido.Asigna_Texto(bytes.c_str());
      else error.Formatea("Error opening file %s", tmp.c_str());
    }
  }
  // The downloaded copy goes in either case; the track has been taken into contenido by now.
  if (!tmp.empty()) std::remove(tmp.c_str());
  return ok;
}
