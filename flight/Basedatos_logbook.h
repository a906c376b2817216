#pragma once
// The logbook database: a SQLite file (named .MDB like the Jet files of older
// versions) with the header table "TablaCabecera", read once at opening, and
// the flights table "TablaVuelos", held open as a sorted in-memory snapshot of
// its query (a static cursor). Rows are written back one at a time, each in a
// transaction. The track of a flight is kept in its row (mode 0) or as a zip
// file beside the database (mode 1). Old Jet logbooks are imported into a new
// SQLite file through mdbtools and never written.
//
// Every operation holds the database's re-entrant lock; callers that walk or
// write rows through the flights table hold it meanwhile (Cerrojo()).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Temps.h"

struct sqlite3;

// What the database calls raise; the operations of TBasedatosLogbook catch it.
class TErrorLogbook : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One cell of a row.
struct TValorCelda {
  enum TTipo : uint8_t { NULO, ENTERO, REAL, TEXTO } Tipo = NULO;
  int64_t Entero = 0;
  double Real = 0;
  std::string Texto;

  static TValorCelda De_Entero(int64_t v) { TValorCelda c; c.Tipo = ENTERO; c.Entero = v; return c; }
  static TValorCelda De_Real(double v) { TValorCelda c; c.Tipo = REAL; c.Real = v; return c; }
  static TValorCelda De_Texto(std::string v) { TValorCelda c; c.Tipo = TEXTO; c.Texto = std::move(v); return c; }
};

// The result of one query held in memory, with a current row that can be
// edited, appended or deleted (the stand-in of a data set with a static,
// client-side cursor). Raises TErrorLogbook on database failures.
class TDatosConsulta {
 public:
  // tabla: the one table the query reads (rows are written back to it).
  TDatosConsulta(sqlite3* db, const char* tabla);
  // Runs SELECT columnas FROM tabla [WHERE columna_filtro = valor_filtro]
  // [ORDER BY orden]. columnas "*" takes every column. The ORDER BY column
  // must be one of the selected names (checked by the caller).
  void Abre(const std::string& columnas, const char* columna_filtro, int64_t valor_filtro, const char* orden);
  void Cierra();

  int Num_Columnas() const { return int(columnas_.size()); }
  const std::string& Nombre_Columna(int i) const { return columnas_[size_t(i)]; }
  // Index of a column by exact name, -1 when absent.
  int Busca_Columna(const char* nombre) const;
  // Index of a column by exact name; raises when absent.
  int Columna(const char* nombre) const;
  int Num_Filas() const { return int(filas_.size()); }
  int Fila() const { return pos_; }

  // Sorts the rows by a column (stable; nulls first, numbers before texts).
  void Ordena(int columna, bool descendente);

  void Primero();
  void Siguiente();
  void Ultimo();
  // Past the last row (also true when empty).
  bool Fin() const { return pos_ >= int(filas_.size()); }
  void Edita();
  void Anyade();
  // Writes the edited or appended row in one transaction and reads it back.
  void Graba();
  // Drops the pending edit or append.
  void Cancela();
  bool Editando() const { return estado_ != 0; }
  void Borra();

  // The current row's cell (the pending one while editing).
  const TValorCelda& Valor(int columna) const;
  void Pon_Valor(int columna, TValorCelda v);

  // A column read as a value it did not hold: logged once per column.
  void Anota_Valor_Invalido(int columna, const char* esperado) const;

  // The rows' changes from Marca on are kept, so that a transaction rolled
  // back in the file is rolled back here too (Deshaz) and the rows stay as
  // the file holds them. Marks nest; Confirma keeps the changes.
  void Marca();
  void Confirma();
  void Deshaz();

 private:
  // A row written, appended or deleted while marked.
  struct TCambioFila {
    enum : uint8_t { EDITADA, ANYADIDA, BORRADA } Tipo;
    int64_t Rowid;
    int Posicion;
    std::vector<TValorCelda> Fila;  // the row before the change
  };
  void Anota_Cambio(uint8_t tipo, int64_t rowid, int posicion, const std::vector<TValorCelda>* fila);
  int Posicion_Rowid(int64_t rowid) const;

  void Lee_Fila(int64_t rowid, std::vector<TValorCelda>& fila);
  void Comprueba_Fila() const;

  sqlite3* db_;
  std::string tabla_;
  std::string select_;  // the column list as given (for reading rows back)
  std::vector<std::string> columnas_;
  std::vector<int64_t> rowids_;
  std::vector<std::vector<TValorCelda>> filas_;
  int pos_ = 0;
  int estado_ = 0;  // 0 browsing, 1 editing, 2 appending
  std::vector<TValorCelda> pendiente_;
  std::vector<bool> cambiados_;
  mutable std::set<int> anotados_;
  std::vector<TCambioFila> cambios_;
  std::vector<size_t> marcas_;
};

class TCampoLogbook;

// A query's rows through the operations the logbook uses.
class TTablaDatos {
 public:
  explicit TTablaDatos(TDatosConsulta* datos) : Datos(datos) {}
  void Primero() { Datos->Primero(); }
  void Siguiente() { Datos->Siguiente(); }
  void Ultimo() { Datos->Ultimo(); }
  bool Fin() const { return Datos->Fin(); }
  void Edita() { Datos->Edita(); }
  void Anyade() { Datos->Anyade(); }
  void Graba() { Datos->Graba(); }
  void Cancela() { Datos->Cancela(); }
  void Borra() { Datos->Borra(); }

  TDatosConsulta* Datos;  // not owned
};

// One column of a query, typed. A required column raises when the query does
// not have it; an optional one is looked for with Busca_Campo. Reading a null
// or a value of another kind gives the kind's default (0, empty, null date,
// false) and logs the column once.
class TCampoLogbook {
 public:
  TCampoLogbook(const char* nombre, TDatosConsulta* datos, bool requerido = true);
  bool Busca_Campo();
  bool Existe() const { return Campo >= 0; }

  int Entero() const;
  void Set_Entero(int v);
  double Real() const;
  void Set_Real(double v);
  DString Texto() const;
  void Texto_En(DString& texto) const;
  void Set_Texto(const char* texto);
  TTempsLocal Fecha() const;
  void Set_Fecha(const TTemps& t);
  bool Bool() const;
  void Set_Bool(bool v);
  // The first n bytes of a buffer as text (to its first zero byte).
  void Set_Bytes(const char* bytes, int n);

  DString Nombre;
  TDatosConsulta* Datos;
  int Campo = -1;
};

class TTablaCabecera : public TTablaDatos {
 public:
  explicit TTablaCabecera(TDatosConsulta* datos);
  TCampoLogbook VersionLibroVuelo, SaveTrackMode, CamposTabla;
};

class TTablaVuelos : public TTablaDatos {
 public:
  explicit TTablaVuelos(TDatosConsulta* datos);
  TCampoLogbook Id, IdVuelo, lenf, NumeroVuelo, HoraDespegue, Duracion, HorasAcumuladas, NombreSitio,
      Comentario, desnivel_desp_att, desnivel_max_min, ascension_acumulada, ganancia_maxima, altura_maxima,
      altura_minima, max_vario, min_vario, distancia_lineal, distancia_total, velocidad_maxima, velocidad_media,
      pasajero, FormatoFicheroTexto, FicheroVuelo, UrlServer, IGCReducido, IGCReducido2, PilotName, GliderType,
      GliderId, IntroDate, distancia_optimizada, puntos_olc, NecesitaRevision, MobileID, TiempoParado, ShortName,
      Category;
};

// The flights-table column that sorts by a data field; "IdVuelo" for any
// field without one.
void Columna_Orden_Campo(int campo, DString& columna);

// Downloads a track address into a file (installed by the track-server
// client); false with a text.
using TDescargaTrack =
    std::function<bool(const char* url, const char* destino, const char* titulo, DString& error)>;
void Pon_Descargador_Track(TDescargaTrack f);
TDescargaTrack Descargador_Track();

// The kind of a logbook file from its first bytes.
enum TTipoFicheroLogbook { LOGBOOK_DESCONOCIDO, LOGBOOK_SQLITE, LOGBOOK_JET };
TTipoFicheroLogbook Tipo_Fichero_Logbook(const char* nombre);

class TBasedatosLogbook {
 public:
  TBasedatosLogbook();
  ~TBasedatosLogbook();
  TBasedatosLogbook(const TBasedatosLogbook&) = delete;
  TBasedatosLogbook& operator=(const TBasedatosLogbook&) = delete;

  // Opens a SQLite logbook, or imports a Jet logbook into a new SQLite file
  // beside it and opens that (Aviso then says so). False with a text.
  bool Abre(const char* nombre, DString& error);
  void Cierra();
  bool Abierta() const { return Conexion != nullptr; }
  void Ordena();
  // True with the flights table on that flight's row; false on its last row.
  bool Busca_Vuelo(int id);
  // False, with the reason in error when given, when the row stays.
  bool Borra_Vuelo(int id, DString* error = nullptr);
  bool Graba_Track(int id, const char* bytes, int longitud, const char* email, DString& error);
  bool Lee_Track(int id, DString& contenido, DString& formato, DString& error, const char* progreso);
  void Marca_Envio_Al_Cerrar();
  // The writes until Termina_Lote share one transaction: one disk sync for
  // the lot instead of several for every row. Row writes nest inside it.
  void Empieza_Lote();
  // Commits the lot; false with a text when the commit fails.
  bool Termina_Lote(DString& error);
  // The writes until Confirma_Cambio or Deshaz_Cambio are one change: the
  // file and the flights table in memory take all of them or none. Changes
  // nest (inside a lot too).
  void Empieza_Cambio();
  // False with the reason when the change could not be committed; it is
  // then undone.
  bool Confirma_Cambio(DString& error);
  void Deshaz_Cambio();
  // Opened read-only: the file or its folder cannot be written (the folder
  // must take the journal of every write). Motivo says which.
  bool Solo_Lectura() const { return Solo_Lectura_; }
  const DString& Motivo_Solo_Lectura() const { return Motivo_Solo_Lectura_; }
  // How long a write waits for another program that holds the file.
  static constexpr int kEspera_Ocupada_ms = 5000;
  // For tests: the wait of the connections opened from now on (a negative
  // value: the one above).
  static void Pon_Espera_Ocupada(int ms);
  const DString& Comentario() const { return Comentario_; }
  // Sort column only when it is one of the query's (else "IdVuelo").
  void Valida_Columna_Orden(const std::vector<std::string>& columnas);
  // The file actually open (the converted file after a Jet import).
  const TStringNomFitx& Fichero() const { return Nombre_Fichero; }

  // Reads the tables of a Jet logbook through mdbtools into a new SQLite
  // logbook (never over an existing file). Flights whose track cannot be
  // read keep their row without it; avisos lists them.
  static bool Importa_Jet(const char* jet, const char* destino, DString& avisos, DString& error);
  // "<name>_converted.MDB" beside a Jet logbook.
  static DString Nombre_Convertido(const char* jet);

  std::recursive_mutex& Cerrojo() { return Cerrojo_; }

  int Modo_Track = 0;
  DString Texto_Campos;
  DString Columna_Orden{"IdVuelo"};
  // The sort applied to the flights: the column, then " DESC" when descending.
  DString Texto_Orden;
  DString Comentario_;
  TStringNomFitx Nombre_Fichero;
  int Version = 0;
  std::unique_ptr<TTablaVuelos> Tabla_Vuelos;
  uint8_t Envio_Al_Cerrar = 0;
  uint8_t Direccion_Propia = 0;
  sqlite3* Conexion = nullptr;
  std::unique_ptr<TDatosConsulta> Datos_Vuelos;
  DString Direccion_Base;
  // Told once to the user after an import (empty otherwise).
  DString Aviso;

  // The track server's base address.
  static DString Direccion_Servidor();

 private:
  bool Abre_Trabajo(const char* nombre, DString& error);
  bool Graba_Track_Trabajo(int id, const char* bytes, int longitud, DString& error);
  bool Lee_Track_Trabajo(int id, DString& contenido, DString& formato, DString& error, const char* progreso);
  static void Error_Interno(DString& error, const char* mensaje);

  bool Solo_Lectura_ = false;
  DString Motivo_Solo_Lectura_;
  // Changes begun with Empieza_Cambio and still open; true for each that
  // began outside any transaction (its release commits).
  std::vector<bool> cambios_;

  std::recursive_mutex Cerrojo_;
};

// A new name in the temporary folder ending in `extension` (with its dot); no
// file is left under it.
std::string Temporal_Logbook(const char* extension);

