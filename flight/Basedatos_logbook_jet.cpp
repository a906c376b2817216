// Import of the Jet (Access) logbooks of older versions through mdbtools'
// command-line tools: the file is only read, and its tables are copied into a
// new SQLite logbook.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Basedatos_logbook.h"
#include "Esquema_logbook.h"
#include "Registra.h"

// Fills a new SQLite logbook from the CSV text that mdbtools prints. Importa_Jet drives the work:
// Ejecuta runs a tool and collects its output, Exporta hands that to Lee_CSV, and Copia writes the
// resulting cells through Enlaza, which converts each one to its column's type. Both tables are
// exported in full before the database is created, so a failed export leaves nothing on disk. The
// database grows under a temporary name, inside one transaction, and takes its final name once it
// has been committed and closed. Errors travel back as text in a string argument beside a false
// result.
extern char** environ;

namespace {

using Fila = std::vector<std::string>;
// The quotes are remembered because they alone tell an empty text ("") from a null, which comes as
// nothing between two commas.
struct Celda {
  std::string texto;
  bool entrecomillado = false;
};

// Runs a program found on PATH (no shell) and takes its standard output.
// False when it cannot be started or ends with an error.
bool Ejecuta(const std::vector<std::string>& args, std::string& salida, std::string& error) {
  int tubo[2];
  if (pipe(tubo) != 0) {
    error = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t acc;
  posix_spawn_file_actions_init(&acc);
  // The write end becomes the child's standard output before both original descriptors are closed;
  // the other order would leave nothing to duplicate.
  posix_spawn_file_actions_adddup2(&acc, tubo[1], 1);
  posix_spawn_file_actions_addclose(&acc, tubo[0]);
  posix_spawn_file_actions_addclose(&acc, tubo[1]);
  posix_spawn_file_actions_addopen(&acc, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], &acc, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acc);
  // The parent must give up its copy of the write end, or the read loop below would never see end
  // of file once the child exits.
  close(tubo[1]);
  if (r != 0) {
    close(tubo[0]);
    error = std::string(args[0]) + ": " + std::strerror(r);
    return false;
  }
  // The output is drained before waiting for the child: a child blocked on a full pipe never
  // exits, so waiting first could hang both.
  char buf[65536];
  for (;;) {
    const ssize_t n = read(tubo[0], buf, sizeof(buf));
    if (n > 0) salida.append(buf, size_t(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(tubo[0]);
  int estado = 0;
  while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal also counts as failed. Output already received stays in salida, so
  // callers must look at the result first.
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
    error = args[0] + " failed";
    return false;
  }
  return true;
}

// Walks PATH piece by piece. An empty piece means the current directory, so "/bin::/usr/bin" tries
// /bin, then ".", then /usr/bin.
bool En_Path(const char* programa) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    const std::string dir = j > i ? p.substr(i, j - i) : ".";
    if (access((dir + "/" + programa).c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

// mdb-export's CSV: comma-separated, text in double quotes with doubled
// quotes inside, line ends inside quotes kept; an empty unquoted field is null.
std::vector<std::vector<Celda>> Lee_CSV(const std::string& s) {
  std::vector<std::vector<Celda>> filas;
  std::vector<Celda> fila;
  Celda c;
  size_t i = 0;
  // True once the current row has shown a field, a comma or a quote; it separates a row holding an
  // empty field from a blank line.
  bool hay = false;
  while (i < s.size()) {
    const char ch = s[i];
    // A quote opens a quoted field only at the field's start; later in an unquoted field it is
    // kept as an ordinary character.
    if (ch == '"' && c.texto.empty() && !c.entrecomillado) {
      c.entrecomillado = true;
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          // A doubled quote stands for one: "a""b" gives a"b, and the scan goes on inside the
          // field.
          if (i + 1 < s.size() && s[i + 1] == '"') {
            c.texto += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        c.texto += s[i++];
      }
      hay = true;
      continue;
    }
    if (ch == ',') {
      fila.push_back(std::move(c));
      c = Celda();
      hay = true;
    } else if (ch == '\n' || ch == '\r') {
      // With \r\n the \r closes the row and resets hay, so the \n that follows adds no row. Blank
      // lines vanish the same way.
      if (hay || !c.texto.empty()) {
        fila.push_back(std::move(c));
        filas.push_back(std::move(fila));
      }
      fila.clear();
      c = Celda();
      hay = false;
    } else {
      c.texto += ch;
      hay = true;
    }
    ++i;
  }
  // The last row may lack a line end.
  if (hay || !c.texto.empty()) {
    fila.push_back(std::move(c));
    filas.push_back(std::move(fila));
  }
  return filas;
}

// Two digits make a byte, so an odd length is refused; this is also what lets De_Hex take its
// input two by two.
bool Es_Hex(const std::string& s) {
  if (s.empty() || s.size() % 2) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string De_Hex(const std::string& s) {
  std::string out;
  out.reserve(s.size() / 2);
  // "4142" gives "AB". stoi throws on characters that are not hex digits, so the text must have
  // passed Es_Hex.
  for (size_t i = 0; i + 1 < s.size(); i += 2) out += char(std::stoi(s.substr(i, 2), nullptr, 16));
  return out;
}

// IGC text: no zero byte, starting with a record letter or holding fixes.
bool Parece_IGC(const std::string& s) {
  if (s.empty() || s.find('\0') != std::string::npos) return false;
  return s[0] == 'A' || s[0] == 'H' || s[0] == 'B' || s.find("\nB") != std::string::npos;
}

bool Exporta(const char* jet, const char* tabla, std::vector<std::vector<Celda>>& filas, std::string& error) {
  std::string salida;
  // Binary columns are asked for as hex to keep them printable inside CSV, and both date formats
  // put the year first, with the time, so that dates sort correctly as text.
  if (!Ejecuta({"mdb-export", "-b", "hex", "-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", jet, tabla}, salida,
               error))
    return false;
  filas = Lee_CSV(salida);
  // The column names are the first row, so a table without records still gives one row and passes.
  if (filas.empty()) {
    error = std::string("mdb-export gave no header for ") + tabla;
    return false;
  }
  return true;
}

void Enlaza(sqlite3_stmt* st, int k, esquema_logbook::TTipoColumna tipo, const Celda& c) {
  using namespace esquema_logbook;
  const bool nulo = c.texto.empty() && !c.entrecomillado;
  switch (tipo) {
    case COL_CLAVE:
    case COL_NINGUNO:
    case COL_ENTERO:
    case COL_BOOL: {
      // A null stays null for COL_NINGUNO; for the other integer kinds the empty text goes through
      // the conversion and is stored as 0.
      if (nulo && tipo == COL_NINGUNO) {
        sqlite3_bind_null(st, k);
        break;
      }
      long long v = 0;
      // Jet stores true as -1, so that is accepted beside 1 and "true" in any case; everything
      // else is false.
      if (tipo == COL_BOOL)
        v = (c.texto == "1" || c.texto == "-1" || strcasecmp(c.texto.c_str(), "true") == 0) ? 1 : 0;
      else
        v = std::strtoll(c.texto.c_str(), nullptr, 10);
      sqlite3_bind_int64(st, k, v);
      break;
    }
    case COL_REAL: sqlite3_bind_double(st, k, std::strtod(c.texto.c_str(), nullptr)); break;
    case COL_FECHA:
      if (nulo) sqlite3_bind_null(st, k);
      else sqlite3_bind_text(st, k, c.texto.c_str(), int(c.texto.size()), SQLITE_TRANSIENT);
      break;
    case COL_TEXTO:
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because Copia's cell is gone by
    // the time the statement is stepped.
    case COL_MEMO: sqlite3_bind_text(st, k, c.texto.c_str(), int(c.texto.size()), SQLITE_TRANSIENT); break;
  }
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* m = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &m) == SQLITE_OK) return true;
  // SQLite may fail without giving a message of its own; the connection's last error then serves,
  // and sqlite3_free accepts the null.
  error = m ? m : sqlite3_errmsg(db);
  sqlite3_free(m);
  return false;
}

// Copies the exported rows into the new database.
bool Copia(sqlite3* db, const std::vector<std::vector<Celda>>& cab, const std::vector<std::vector<Celda>>& vuelos,
           DString& avisos, std::string& error) {
  using namespace esquema_logbook;
  // Row 0 holds the names and row 1 the record; further records are not read.
  if (cab.size() < 2) {
    error = "TablaCabecera has no record";
    return false;
  }
  // The header row: the Jet file's own values over the new file's defaults.
  for (size_t i = 0; i < cab[0].size() && i < cab[1].size(); ++i) {
    const std::string& n = cab[0][i].texto;
    const TColumna* col = nullptr;
    for (int k = 0; k < Num_Columnas_Cabecera; ++k)
      if (n == Columnas_Cabecera[k].Nombre) col = &Columnas_Cabecera[k];
    // A column name cannot be a bound parameter, so it goes into the SQL text, but only after
    // matching a name of the schema. Unknown columns are skipped.
    if (!col) continue;
    sqlite3_stmt* st = nullptr;
    const std::string sql = "UPDATE TablaCabecera SET " + n + " = ?";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
      return false;
    }
    Enlaza(st, 1, col->Tipo, cab[1][i]);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    if (!ok) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  const std::vector<Celda>& nombres = vuelos[0];
  std::vector<int> indices;
  std::vector<const TColumna*> cols;
  // The two indexes count differently: col_id is a position in the exported row, col_track a
  // position in cols.
  int col_id = -1, col_track = -1;
  for (size_t i = 0; i < nombres.size(); ++i) {
    const TColumna* c = Columna_Vuelos(nombres[i].texto.c_str());
    if (!c) continue;
    if (c->Tipo == COL_MEMO) col_track = int(cols.size());
    if (std::strcmp(c->Nombre, "IdVuelo") == 0) col_id = int(i);
    indices.push_back(int(i));
    cols.push_back(c);
  }
  if (cols.empty()) {
    error = "TablaVuelos has none of the logbook's columns";
    return false;
  }
  std::string sql = "INSERT INTO TablaVuelos (";
  for (size_t k = 0; k < cols.size(); ++k) sql += std::string(k ? ", " : "") + cols[k]->Nombre;
  sql += ") VALUES (";
  for (size_t k = 0; k < cols.size(); ++k) sql += k ? ", ?" : "?";
  sql += ")";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return false;
  }
  bool ok = true;
  for (size_t f = 1; f < vuelos.size() && ok; ++f) {
    const std::vector<Celda>& fila = vuelos[f];
    sqlite3_reset(st);
    // A reset keeps the old bindings, so they are cleared to keep one flight's values out of the
    // next.
    sqlite3_clear_bindings(st);
    for (size_t k = 0; k < cols.size(); ++k) {
      // A row shorter than the header gives null cells for the columns it lacks.
      Celda c = size_t(indices[k]) < fila.size() ? fila[size_t(indices[k])] : Celda();
      if (int(k) == col_track && !c.texto.empty()) {
        // A binary column comes as hex: only raw IGC bytes are a track.
        if (!c.entrecomillado && Es_Hex(c.texto)) c.texto = De_Hex(c.texto);
        if (!Parece_IGC(c.texto)) {
          const std::string id = col_id >= 0 && size_t(col_id) < fila.size() ? fila[size_t(col_id)].texto : "?";
          DString t;
          t.Formatea("Flight %s: its track is stored in a form that cannot be read; the flight is kept without it",
                     id.c_str());
          if (!avisos.Es_Vacia()) avisos.Anade_Texto("\n");
          avisos.Anade_Texto(t.Texto());
          Traza(t.Texto());
          c.texto.clear();
        }
        c.entrecomillado = true;
      }
      // SQLite numbers its parameters from 1.
      Enlaza(st, int(k) + 1, cols[k]->Tipo, c);
    }
    ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  return ok;
}

}  // namespace

bool TBasedatosLogbook::Importa_Jet(const char* jet, const char* destino, DString& avisos, DString& error) {
  if (!En_Path("mdb-export") || !En_Path("mdb-tables")) {
    error.Formatea("%s is an old Jet (Access) logbook: install the Debian package mdbtools to import it", jet);
    return false;
  }
  if (access(destino, F_OK) == 0) {
    error.Formatea("%s already exists: the Jet logbook %s is not imported over it", destino, jet);
    return false;
  }
  std::string salida, e;
  if (!Ejecuta({"mdb-tables", "-1", jet}, salida, e)) {
    error.Formatea("mdbtools cannot read the Jet logbook %s (encrypted or password-protected Jet files cannot be "
                   "imported)",
                   jet);
    return false;
  }
  if (salida.find("TablaCabecera") == std::string::npos || salida.find("TablaVuelos") == std::string::npos) {
    error.Formatea("%s holds no logbook tables (TablaCabecera, TablaVuelos)", jet);
    return false;
  }
  std::vector<std::vector<Celda>> cab, vuelos;
  if (!Exporta(jet, "TablaCabecera", cab, e) || !Exporta(jet, "TablaVuelos", vuelos, e)) {
    error.Formatea("mdbtools cannot read the Jet logbook %s: %s", jet, e.c_str());
    return false;
  }
  // Being in the destination's folder, the temporary file can be renamed into place in one step. A
  // leftover from an interrupted import is removed first.
  const std::string temporal = std::string(destino) + ".$$$";
  std::remove(temporal.c_str());
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(temporal.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  // A failed open usually still returns a handle, which carries the message and must be closed
  // below; it is null when memory ran out.
  if (!ok) e = db ? sqlite3_errmsg(db) : "out of memory";
  ok = ok && Exec(db, "PRAGMA journal_mode=DELETE", e) &&
       esquema_logbook::Crea_Tablas(db, esquema_logbook::Version_Actual, 0, e) && Exec(db, "BEGIN", e);
  if (ok) {
    ok = Copia(db, cab, vuelos, avisos, e);
    std::string e2;
    // The rollback reports into e2 so that e keeps the error that caused it.
    ok = ok ? Exec(db, "COMMIT", e) : (Exec(db, "ROLLBACK", e2), false);
  }
  if (db && sqlite3_close(db) != SQLITE_OK) ok = false;
  // rename replaces an existing file silently, so the destination is checked again after the long
  // copy.
  if (ok && access(destino, F_OK) == 0) {
    e = "the file appeared meanwhile";
    ok = false;
  }
  if (ok && std::rename(temporal.c_str(), destino) != 0) {
    e = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    std::remove(temporal.c_str());
    error.Formatea("Error converting the Jet logbook %s into %s: %s", jet, destino, e.c_str());
  }
  return ok;
}
