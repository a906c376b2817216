/*
 * Reads the catalogue of maps into TMapaDownload entries and writes edited entries back to an
 * SQLite copy. Descarga_Lista drives the whole path: it fetches the zip into a temporary file,
 * extracts the database, lets Open append its rows, then marks the area and loads the icons. Both
 * database readers pass each row as a map of texts to the same callback, so the rest does not
 * depend on the file format. Engine failures travel as exceptions up to Open and Guarda_Proto,
 * which turn them into an error text. The two installed hooks must be set before downloads or
 * icons can work.
 */
#include "Descarga_mapas_lista.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Diccionario.h"
#include "Internet_qor.h"
#include "Nom_fitx.h"
#include "Registra.h"
#include "Temporales.h"
#include "Ventanas.h"
#include "Zip_qor.h"

namespace {

TCargaIconoMapa carga_icono = nullptr;
TDescargaConEspera descarga_con_espera = nullptr;

// One row of table Mapas: every column by name, as text (null: absent).
using TFila = std::map<std::string, std::string>;

// Failures of the database engines, reported by Texto_Error_Maplist.
class XErrorMaplist : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A missing column throws instead of giving a default, so a table without an expected column makes
// Open fail. The lookup is case-sensitive.
const std::string& Columna(const TFila& fila, const char* nombre) {
  const auto it = fila.find(nombre);
  if (it == fila.end()) throw XErrorMaplist(std::string("Column not found: ") + nombre);
  return it->second;
}
// An empty text, which is also how a database null arrives, converts to 0.
int32_t Entero(const TFila& f, const char* nombre) {
  return int32_t(std::strtol(Columna(f, nombre).c_str(), nullptr, 10));
}
double Real(const TFila& f, const char* nombre) { return std::strtod(Columna(f, nombre).c_str(), nullptr); }

bool Es_SQLite(const char* fichero) {
  char firma[16] = {};
  FILE* f = std::fopen(fichero, "rb");
  if (!f) return false;
  const size_t n = std::fread(firma, 1, sizeof firma, f);
  std::fclose(f);
  // The signature has 15 characters and the comparison covers 16 bytes, so the terminating zero
  // must match too. A shorter file was already ruled out by the count read.
  return n == sizeof firma && std::memcmp(firma, "SQLite format 3", 16) == 0;
}

void Lee_Filas_SQLite(const char* fichero, const std::function<void(const TFila&)>& fila) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(fichero, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. The message belongs to it,
    // so it is copied before the close, and the close is needed on this path too.
    const std::string e = db ? sqlite3_errmsg(db) : "cannot open the database";
    sqlite3_close(db);
    throw XErrorMaplist(e);
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM Mapas", -1, &st, nullptr) != SQLITE_OK) {
    const std::string e = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw XErrorMaplist(e);
  }
  const int n = sqlite3_column_count(st);
  int r;
  try {
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
      TFila f;
      for (int i = 0; i < n; ++i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        // The pointer from SQLite holds only until the next step, so the text is copied into the
        // row here. A null value becomes an empty text.
        f[sqlite3_column_name(st, i)] = t ? t : "";
      }
      fila(f);
    }
    // The loop stops on an error as well as at the end of the table; without this test a damaged
    // file would pass as a shorter catalogue.
    if (r != SQLITE_DONE) throw XErrorMaplist(sqlite3_errmsg(db));
  } catch (...) {
    // The row callback can throw as well, so the clean-up sits in a catch-all. The statement goes
    // first, because sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    throw;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The maker's Jet file through libmdb, read only.
void Lee_Filas_Jet(const char* fichero, const std::function<void(const TFila&)>& fila) {
  MdbHandle* mdb = mdb_open(fichero, MDB_NOFLAGS);
  if (!mdb) throw XErrorMaplist("not a Jet database");
  MdbTableDef* tabla = mdb_read_table_by_name(mdb, const_cast<gchar*>("Mapas"), MDB_TABLE);
  if (!tabla) {
    mdb_close(mdb);
    throw XErrorMaplist("table Mapas not found");
  }
  try {
    if (!mdb_read_columns(tabla)) throw XErrorMaplist("cannot read the columns of table Mapas");
    mdb_rewind_table(tabla);
    const unsigned n = tabla->num_cols;
    // Each column gets one buffer, bound once and refilled by every fetch. The vectors must keep
    // their size after the binding, since libmdb holds pointers into them.
    std::vector<std::vector<char>> valores(n, std::vector<char>(MDB_BIND_SIZE, 0));
    std::vector<int> longitudes(n, 0);
    std::vector<std::string> nombres(n);
    for (unsigned i = 0; i < n; ++i) {
      nombres[i] = static_cast<MdbColumn*>(g_ptr_array_index(tabla->columns, i))->name;
      // libmdb numbers bound columns from 1, while the column array starts at 0.
      mdb_bind_column(tabla, int(i + 1), valores[i].data(), &longitudes[i]);
    }
    while (mdb_fetch_row(tabla)) {
      TFila f;
      for (unsigned i = 0; i < n; ++i) f[nombres[i]] = std::string(valores[i].data());
      fila(f);
    }
  } catch (...) {
    mdb_free_tabledef(tabla);
    mdb_close(mdb);
    throw;
  }
  mdb_free_tabledef(tabla);
  mdb_close(mdb);
}

void Lee_Fila(TMapaDownload& m, const TFila& f) {
  m.IdMapa = Entero(f, "IdMapa");
  m.Tipo = Entero(f, "Tipo");
  m.Nombre = Columna(f, "Nombre");
  m.Escala = Real(f, "Escala");
  m.Descripcion = Columna(f, "Descripcion");
  m.Precio = Columna(f, "Precio");
  m.URL = Columna(f, "URL");
  m.URLprivate = Columna(f, "URLprivate");
  m.URLicon = Columna(f, "URLicon");
  m.URLexample = Columna(f, "URLexample");
  m.DLLDownload = Columna(f, "DLLDownload");
  m.DLLDownloadVersion = Entero(f, "DLLDownloadVersion");
  m.DLLDownloadParam = Columna(f, "DLLDownloadParam");
  m.DLLMap = Columna(f, "DLLMap");
  m.DLLMapVersion = Entero(f, "DLLMapVersion");
  m.VersionVetra = Entero(f, "VersionVetra");
  m.Lat1 = Real(f, "Lat1");
  m.Lon1 = Real(f, "Lon1");
  m.Lat2 = Real(f, "Lat2");
  m.Lon2 = Real(f, "Lon2");
  m.LocalName = Columna(f, "LocalName");
}

// The handle is null when SQLite could not even allocate the connection, so there is no message to
// ask for.
std::string Mensaje_Sqlite(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace

// Returns the loader that was installed before, so a caller can put it back later.
TCargaIconoMapa Pon_Carga_Icono_Mapa(TCargaIconoMapa carga) { return std::exchange(carga_icono, carga); }
TDescargaConEspera Pon_Descarga_Con_Espera(TDescargaConEspera descarga) {
  return std::exchange(descarga_con_espera, descarga);
}

void Texto_Error_Maplist(DString& error, const char* mensaje, const char* operacion) {
  error.Anade_Texto("Internal Error accesing MAPLIST Database: ")
      .Anade_Texto(" ")
      .Anade_Texto(mensaje)
      .Anade_Texto("(")
      .Anade_Texto(operacion)
      .Anade_Texto(")");
  Traza(error.Texto());
}

// Each field assigned below is replaced on every call. IdMapa, Nombre, URL, Escala and the corner
// coordinates are left alone, so a fresh entry keeps its IdMapa of -1.
bool TMapaDownload::Lee_Maplist(const char* texto) {
  TDiccionarioQOR d;
  d.Lee_Texto(texto ? texto : "", "|");
  d.Limpia_Valores();
  auto entero = [&](const char* clave) { return int32_t(std::atoi(d.Valor(clave).Texto())); };
  Tipo = entero("Tipo");
  DLLDownload = d.Valor("DLLDownload");
  DLLDownloadParam = d.Valor("DLLDownloadParam");
  DLLDownloadVersion = entero("DLLDownloadVersion");
  DLLMap = d.Valor("DLLMap");
  DLLMapVersion = entero("DLLMapVersion");
  URLprivate = d.Valor("URLprivate");
  VersionVetra = entero("VersionVetra");
  // 633 stands for program version 6.33, the lowest one accepted when the text gives none.
  if (VersionVetra == 0) VersionVetra = 633;
  return true;
}

TListaMapaDownload::TListaMapaDownload() : Mapas(10, 10, true) {}
TListaMapaDownload::~TListaMapaDownload() = default;

// With "0=Map|1=Mapa|3=Carte", language 3 gives "Carte" and language 2 falls back to "Map". The
// search stops at the first part with the right number, whereas the last part numbered 0 supplies
// the fallback.
void TListaMapaDownload::Traduce_Texto(DString& texto) {
  const std::string_view t = texto.Vista();
  if (t.find('|') == std::string_view::npos) return;
  const int idioma = config ? config->num_idioma.Valor() : 0;
  std::string defecto;
  size_t i = 0;
  for (;;) {
    const size_t fin = std::min(t.find('|', i), t.size());
    const std::string_view parte = t.substr(i, fin - i);
    const size_t igual = parte.find('=');
    std::string numero, valor;
    // A part without "=" or without a number keeps both texts empty; atoi then yields 0, so it
    // counts as an empty part numbered 0.
    if (igual != std::string_view::npos && igual > 0) {
      numero = std::string(parte.substr(0, igual));
      valor = std::string(parte.substr(igual + 1));
    }
    const int n = std::atoi(numero.c_str());
    if (n == idioma) {
      // valor is a separate copy, because t and parte look into the very text being replaced and
      // must not be used after this assignment.
      texto = valor.c_str();
      return;
    }
    if (n == 0) defecto = valor;
    if (fin >= t.size()) break;
    i = fin + 1;
  }
  texto = defecto.c_str();
}

// Entries are added to those already in Mapas, and rows read before a failure stay there, so false
// does not mean that the list is unchanged. Call Vacia first to replace a catalogue.
bool TListaMapaDownload::Open(const char* fichero, DString& error) {
  if (!TStringNomFitx(fichero).Existe()) {
    error = "File Maps not found";
    return false;
  }
  try {
    auto fila = [this](const TFila& f) {
      auto* m = new TMapaDownload();
      m->Proto = std::atoi(Columna(f, "Proto").c_str()) != 0;
      Mapas.Inserta(m);
      Lee_Fila(*m, f);
      // A row just read matches its database, so it is not due for writing. It counts as inside
      // the area until Marca_En_Zona decides.
      m->Modificado = 0;
      m->En_Zona = 1;
      Traduce_Texto(m->Nombre);
      Traduce_Texto(m->Descripcion);
      Traduce_Texto(m->Precio);
    };
    // The content of the file decides the reader, not its extension; whatever lacks the SQLite
    // signature is tried as Jet.
    if (Es_SQLite(fichero))
      Lee_Filas_SQLite(fichero, fila);
    else
      Lee_Filas_Jet(fichero, fila);
  } catch (const std::exception& e) {
    Texto_Error_Maplist(error, e.what(), "Open");
    return false;
  } catch (const char* e) {
    Texto_Error_Maplist(error, e, "Open");
    return false;
  } catch (...) {
    Texto_Error_Maplist(error, "...", "Open");
    return false;
  }
  return true;
}

bool TListaMapaDownload::Guarda_Proto(DString& error) {
  TStringNomFitx nombre(kFicheroProto);
  nombre.Pon_Directorio_Programa();
  sqlite3* db = nullptr;
  try {
    // Opened without the create flag, so a missing file is an error instead of a new, empty
    // database.
    if (sqlite3_open_v2(nombre.Texto(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw XErrorMaplist(Mensaje_Sqlite(db));
    auto ejecuta = [&](const char* sql) {
      if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw XErrorMaplist(Mensaje_Sqlite(db));
    };
    // The order of these 19 columns is shared by the INSERT, the UPDATE and the bind calls below.
    // A column added or moved in one must be changed in all three, as the values are matched by
    // position only.
    static const char* const kCampos =
        "Nombre, Descripcion, Precio, URL, URLprivate, URLicon, URLexample, DLLDownload, DLLDownloadVersion, "
        "DLLDownloadParam, DLLMap, DLLMapVersion, VersionVetra, LocalName, Lat1, Lon1, Lat2, Lon2, Escala";
    const std::string inserta =
        std::string("INSERT INTO Mapas (") + kCampos + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    const std::string actualiza =
        "UPDATE Mapas SET Nombre=?, Descripcion=?, Precio=?, URL=?, URLprivate=?, URLicon=?, URLexample=?, "
        "DLLDownload=?, DLLDownloadVersion=?, DLLDownloadParam=?, DLLMap=?, DLLMapVersion=?, VersionVetra=?, "
        "LocalName=?, Lat1=?, Lon1=?, Lat2=?, Lon2=?, Escala=? WHERE IdMapa=?";
    ejecuta("BEGIN");
    for (int32_t i = 0; i < Mapas.Num_Elems(); ++i) {
      TMapaDownload& m = Mapas.Elem(i);
      if (!m.Modificado) continue;
      const bool nueva = m.IdMapa < 0;
      // An UPDATE that matches no row still ends with SQLITE_DONE, so the existence of the row has
      // to be asked for separately.
      if (!nueva) {
        sqlite3_stmt* busca = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM Mapas WHERE IdMapa=?", -1, &busca, nullptr) != SQLITE_OK)
          throw XErrorMaplist(Mensaje_Sqlite(db));
        sqlite3_bind_int(busca, 1, m.IdMapa);
        const bool hay = sqlite3_step(busca) == SQLITE_ROW;
        sqlite3_finalize(busca);
        if (!hay) continue;  // no row: the entry stays modified
      }
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, (nueva ? inserta : actualiza).c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw XErrorMaplist(Mensaje_Sqlite(db));
      // Parameters count from 1, and each bind advances k. The comma operator evaluates from left
      // to right, which keeps the values in column order; the key of an UPDATE is bound last, as
      // number 20.
      int k = 1;
      // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
      auto texto = [&](const DString& s) { sqlite3_bind_text(st, k++, s.Texto(), -1, SQLITE_TRANSIENT); };
      auto entero = [&](int32_t v) { sqlite3_bind_int(st, k++, v); };
      auto real = [&](double v) { sqlite3_bind_double(st, k++, v); };
      texto(m.Nombre), texto(m.Descripcion), texto(m.Precio), texto(m.URL), texto(m.URLprivate);
      texto(m.URLicon), texto(m.URLexample), texto(m.DLLDownload), entero(m.DLLDownloadVersion);
      texto(m.DLLDownloadParam), texto(m.DLLMap), entero(m.DLLMapVersion), entero(m.VersionVetra);
      texto(m.LocalName), real(m.Lat1), real(m.Lon1), real(m.Lat2), real(m.Lon2), real(m.Escala);
      if (!nueva) entero(m.IdMapa);
      const int r = sqlite3_step(st);
      // Finalized before the result is tested, so that a throw leaves no open statement to block
      // the close in the handler.
      sqlite3_finalize(st);
      if (r != SQLITE_DONE) throw XErrorMaplist(Mensaje_Sqlite(db));
      // The new row's key, so that a second write updates it instead of adding another.
      if (nueva) m.IdMapa = int32_t(sqlite3_last_insert_rowid(db));
      m.Modificado = 0;
    }
    ejecuta("COMMIT");
  } catch (const std::exception& e) {
    // Closing without a COMMIT rolls back the open transaction, so the file keeps none of the rows
    // written in this call.
    sqlite3_close(db);
    Texto_Error_Maplist(error, e.what(), "Guarda_Proto");
    return false;
  }
  sqlite3_close(db);
  return true;
}

void TListaMapaDownload::Marca_En_Zona(const TRectCoord& zona) {
  for (int32_t i = 0; i < Mapas.Num_Elems(); ++i) {
    TMapaDownload& m = Mapas.Elem(i);
    TRectCoord r;
    // The two corners may be stored in either order; the minimum and maximum put west and south
    // first. Longitudes 3 and 1 become 1 and 3.
    r.Asigna_Grados(std::min(m.Lon1, m.Lon2), std::min(m.Lat1, m.Lat2), std::max(m.Lon1, m.Lon2),
                    std::max(m.Lat1, m.Lat2));
    m.En_Zona = r.Interseca(zona);
  }
}

void TListaMapaDownload::Descarga_Iconos() {
  const std::filesystem::path web = std::filesystem::path(Directorio_Programa().Texto()) / "web";
  for (int32_t i = 0; i < Mapas.Num_Elems(); ++i) {
    TMapaDownload& m = Mapas.Elem(i);
    if (m.URLicon.Es_Vacia()) continue;
    std::string url = m.URLicon.A_AnsiString();
    if (url.rfind("http://", 0) != 0) url = "http://" + url;
    // A name of "..", "." or nothing would leave the web folder.
    const DString nombre = Nombre_Local_URL(url.c_str());
    if (nombre.Es_Vacia()) continue;
    const std::string local = (web / nombre.Texto()).string();
    // The error-code forms of the filesystem calls do not throw for file errors, so a folder or
    // file that fails costs one icon and not the whole loop.
    std::error_code ec;
    // A file already in the folder is used as it is, so an icon changed on the server under the
    // same name is not fetched again.
    if (!TStringNomFitx(local).Existe() && descarga_con_espera) {
      std::filesystem::create_directories(web, ec);
      // A failed download or a saved error page is removed; left there, it would pass for the
      // cached icon on every later run.
      if (!descarga_con_espera(url.c_str(), local.c_str(), "Downloading Icon...") || Es_Pagina_Error(local.c_str()))
        std::filesystem::remove(local, ec);
    }
    // Tested again, because the file may come from an earlier run, from the download just made, or
    // be absent after the removal.
    if (TStringNomFitx(local).Existe() && carga_icono) m.Icono = carga_icono(local.c_str());
  }
}

bool TListaMapaDownload::Descarga_Lista(DString& error, const TRectCoord& zona, bool& salir) {
  salir = false;
  std::string servidor = config ? config->Download_Server.Copia().A_AnsiString() : std::string();
  while (!servidor.empty() && servidor.back() == '/') servidor.pop_back();
  if (servidor.empty()) {
    error = "no server configured";
    return false;
  }
  if (!descarga_con_espera) {
    error = "no download window";
    return false;
  }
  const TStringNomFitx zip = Gestor_Temporales.Nuevo_Temporal("zip");
  const std::string url = servidor + "/download/plugins/MapasDescargar.zip";
  if (!descarga_con_espera(url.c_str(), zip.Texto(), "Downloading map index")) {
    Gestor_Temporales.Borra_Temporal(zip.Texto());
    // error stays as it was here, since the wait window has already told the user.
    return false;
  }
  bool ok;
  {
    TRelojTierra reloj;
    const TStringNomFitx mdb = Gestor_Temporales.Nuevo_Temporal("MDB");
    if (!Extrae_Fichero_Zip(zip.Texto(), "MapasDescargar.mdb", mdb.Texto(), false)) {
      error = "Error unziping the map list";
      ok = false;
    } else {
      ok = Open(mdb.Texto(), error);
    }
    // Both temporary files go whether or not the reading succeeded, and only after Open has
    // returned and closed the database. That is why the result waits in ok instead of being
    // returned at once.
    Gestor_Temporales.Borra_Temporal(zip.Texto());
    Gestor_Temporales.Borra_Temporal(mdb.Texto());
  }
  if (!ok) return false;
  // Reached only with a complete catalogue. Icons are then fetched for entries outside the area
  // too, and an icon that fails does not change the result.
  Marca_En_Zona(zona);
  Descarga_Iconos();
  return true;
}
