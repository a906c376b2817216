#pragma once
// The flight logbook: the pilot's flights, each with a header and the track
// once it is loaded. One logbook lives for the whole run (Libro_Vuelos).
// Its tracks live in a logbook database (database-backed) or in a flight
// book (FBK, book-backed); a logbook read from a GPX file holds headers
// only and cannot be changed. Flights whose track is on the track server
// are fetched from it when their track is asked for.
#include <functional>
#include <memory>
#include <string>

#include "Basedatos_logbook.h"
#include "Campos.h"
#include "Cabecera_vol.h"
#include "Estadisticas_libro.h"
#include "Elemento_gps.h"
#include "Fichero_fbk.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class IDC_Senderix;
class TMonitorProc;
struct TPointIG;

class TLibro_de_Vuelos : public TElementoGPS {
 public:
  TLibro_de_Vuelos();
  ~TLibro_de_Vuelos() override;

  int Num_Vuelos() const { return Vuelos.Num_Elems(); }
  TCabeceraVol& Vuelo(int i) { return Vuelos.Elem(i); }
  bool Tiene_Vuelos() const { return Num_Vuelos() > 0; }
  // The loaded track of the flight whose file name is this one, or null.
  TVolGPS* Track_Fichero(const char* nombre);
  // The sample lines of the flights whose track is not shown (only while
  // the show-all flag is set), the selected flight's highlighted.
  void Pinta_Vuelos(IDC_Senderix& dc);
  // The first flight whose line passes within 5 pixels, or null.
  TCabeceraVol* Vuelo_En_Punto(IDC_Senderix& dc, const TPointIG& p);

  bool Anyade_Limites(TRectCoord& rect) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  // A track dropped on the logbook (only while dropping) is stored as a
  // flight and then deleted; the store's error is shown.
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  // Rebuilds the date tree and lists the years.
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Convirtiendo ? 0 : Num_Vuelos(); }
  void Vacia() override {
    Olvida_Arbol_Fechas();
    Vuelos.Vacia();
  }
  // Statistics over all flights.
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  void Nombre(DString& texto) override { texto = Nombre_Mostrar; }
  void Icono(int& indice, DString& fichero) override {
    indice = 14;
    fichero.Vacia();
  }
  int Comandas_Portapapeles() override { return 4; }
  // Close, save as, properties, show all, add flights, add without track,
  // synchronise (10: a separator).
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  // ---- opening and closing ----
  // A flight book (FBK), a GPX logbook (read-only) or a logbook database
  // (any other extension); the logbook open before is closed first, except
  // that the database already open answers at once. False with a text.
  bool Abre(const char* nombre, DString& error);
  // Opens the default logbook when none is open yet.
  bool Asegura_Abierto(DString& error);
  // [Logbook] Logbook_Name, or FLYBOOK.FBK in the program folder (and then
  // stored as Logbook_Name).
  static void Nombre_Fichero_Defecto(DString& nombre);
  static bool Existe_Fichero_Defecto();
  void Cierra();
  bool Abierto() const { return Abierto_; }
  bool Es_Libro_FBK() const { return FBK.Abierto(); }
  bool Es_Libro_GPX() const { return Abierto_ && !Basedatos && !FBK.Abierto(); }
  bool Es_Libro_Servidor() const { return Libro_Servidor && Abierto_; }
  // A logbook database that could only be opened for reading.
  bool Es_Solo_Lectura() const { return Basedatos && Basedatos->Solo_Lectura(); }
  // True with the text to show when the logbook cannot be changed (a server
  // logbook, one read from GPX, a read-only database).
  bool Solo_Lectura(DString& error) const;
  // "Error writing flight <id> to the logbook <file>: <reason>".
  DString Texto_Error_Vuelo(int id, const char* motivo) const;
  bool Guarda_En_Servidor() const;

  // The database forms that the start-up and the older callers use.
  bool Abre_Basedatos(const char* nombre, DString& error) { return Abre(nombre, error); }
  void Cierra_Basedatos() { Cierra(); }

  // ---- flights ----
  // Stores a track: the flight it was read from is updated, any other
  // track is added as a new flight unless it overlaps one in time.
  bool Guarda_Track(TVolGPS& track, DString& error, int& id, bool graba_indice, bool renumera);
  bool Anyade_Vuelo(TVolGPS& track, DString& error, int& id, const char* movil, const TTemps* despegue);
  bool Actualiza_Vuelo(int i, TVolGPS& track, DString& error, bool graba_indice, bool renumera);
  bool Borra_Vuelo(int i, DString& error);
  // A flight without recorded track, taking off now for five minutes; its
  // id, or -1 with a text. Its header is marked manual and has no samples.
  int Anyade_Vuelo_Sin_Track(DString& error);
  // A warning text when flights of the logbook overlap the track in time.
  bool Avisa_Vuelo_Existente(TVolGPS& track, DString& mensaje);
  bool Lee_Track_Vuelo(int i, TVolGPS& track, DString& error, const char* progreso);
  // The track that a logbook track name ("FBK:<logbook>|<id>") designates.
  bool Abre_Track(const char* nombre, TVolGPS& track, DString& error, const char* progreso);
  int Indice_Vuelo(int id) const;
  int Busca_Vuelo_Nombre(const char* nombre) const;
  int Busca_Vuelo_Track(TVolGPS& track);
  // The first flight of that mobile taking off on that day (-1: none).
  int Busca_Vuelo_Movil(const char* movil, const TTemps& dia) const;
  // A fleet mobile's flight of a day, added first when missing; the track
  // brings the fleet settings in and gets the flight out.
  bool Abre_Track_Movil(const char* movil, const TTemps& dia, TVolGPS& track, DString& error);
  // The flights again in the database's sort ([Logbook] Logbook_Order_Field
  // and Logbook_Order_Direction); a flight book or GPX logbook keeps its order.
  // The headers stay the same objects (their loaded tracks stay attached).
  void Ordena_Como_Base();
  // Flight i's row of the logbook table: each field of Campos as its value
  // text (line breaks as blanks) followed by a tab.
  void Texto_Campos_Vuelo(int i, DString& texto);
  // The table's fields when neither the logbook nor [Campos] LibroVuelo
  // names any: 130, 102, 109, 110, 108, 131, 104, 105, 113, 122, 125.
  static void Campos_Defecto(TCampos& campos);
  // Flight numbers and accumulated times from flight i on.
  void Renumera(int desde);
  bool Graba_Indice(DString& error);
  // ---- date tree and statistics ----
  // The earliest valid take-off, or now when none is earlier.
  TTemps Primera_Fecha();
  // Every month from the earliest flight's up to the current one (`ahora`,
  // null: the clock), each listing the flights that took off in it.
  void Crea_Arbol_Fechas(const TTemps* ahora = nullptr);
  // The statistic over the flights that took off in [desde, hasta); fields
  // 1006 and 1009 are means over the weight.
  void Estadistica_Periodo(int campo, const TTemps& desde, const TTemps& hasta, double& valor, double& peso);
  // One flight, or one track, folded into a statistic's value.
  double Acumula_Vuelo(double valor, int campo, int i, double& peso);
  static double Acumula_Track(double valor, int campo, TVolGPS& track, double& peso);
  // The statistic per interval over the flights (or over the tracks given).
  void Estadistica_Barras(TBarrasEstadistica& barras, const TParametrosBarras& p,
                          const std::vector<TVolGPS*>* tracks);
  // ---- GPX form ----
  // Every flight as one trk of a GPX 1.1 file (headers and sample points).
  bool Graba_GPX(const char* nombre, DString& error);
  // Appends the flights of a logbook GPX file, ids 1, 2, ... in file order.
  bool Lee_GPX(const char* nombre, DString& error);
  // A flight-book flight's block becomes n bytes long; the blocks after it
  // move and their offsets follow. The index moves out of the data's way
  // first; the caller writes the block and then the index.
  bool Cambia_Tamanyo_Datos(int i, int n, DString& error);
  bool Lee_Cabeceras(DString& error);
  // Every header again from its track (all, or those marked for revision).
  bool Recalcula_Vuelos(bool todos, DString& error);
  // A flight book becomes a logbook database of the same name with the
  // extension MDB; the flight book stays as "<name>.BAK".
  bool Convierte_A_MDB(DString& error, TMonitorProc* monitor);
  // The samples of a flight-book flight, read from its track when first
  // drawn; false when there is no track to take them from.
  bool Asegura_Muestras(int i);

  // Told with the flight id after a flight was stored or deleted (the main
  // window's logbook message).
  using TAvisoCambio = std::function<void(int id)>;
  static void Pon_Aviso_Cambio(TAvisoCambio aviso);
  // Tells the installed notice (also from the worker thread).
  void Avisa_Cambio(int id);
  // Set on the main thread while a worker converts the logbook: the map,
  // the data tree and the change notices leave the flights alone meanwhile.
  bool Convirtiendo = false;

  VectorP<TCabeceraVol> Vuelos{100, 50, true};
  // The fields of the logbook table, empty until the logbook frame reads them.
  TCampos Campos;
  // The date tree, ordered by year; its months point at headers, so it is
  // dropped whenever headers are deleted.
  VectorP<TAnysLibroVol> Anys{10, 10, true};
  // The open logbook database, or null.
  std::unique_ptr<TBasedatosLogbook> Basedatos;
  // The open flight book of a book-backed logbook.
  TFicheroFBK FBK;
  int Siguiente_Id = 1;
  DString Nombre_Mostrar;
  bool Libro_Servidor = false;
  int Vuelo_Seleccionado = -1;
  // Every flight's sample line is drawn, bounds the view and answers clicks.
  bool Mostrar_Todos = false;

 private:
  bool Graba_Vuelo(int i, TVolGPS& track, DString& error, bool graba_indice, bool renumera);
  // A new flight that did not reach the store leaves the list, and its id
  // is free again.
  void Quita_Vuelo_Nuevo(int id, int siguiente_id);
  TAnysLibroVol& Anyo_De(int anyo);
  void Olvida_Arbol_Fechas();
  bool Lee_Bloque(const TCabeceraVol& v, DString& datos, DString& error);

  bool Abierto_ = false;
  // Samples are being read for the map: no busy cursor.
  bool dibujando_ = false;
};

// The program's logbook.
TLibro_de_Vuelos& Libro_Vuelos();

// A new, empty logbook database under the name, copied from the empty one
// in the program folder or, when that folder is another (SENDERIX_HOME),
// from the one installed beside the executable. A file of that name is never
// replaced, and a failed copy leaves none.
bool Crea_Logbook_Vacio(const char* destino);
