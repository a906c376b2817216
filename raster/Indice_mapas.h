#pragma once
// The map index: every map file of the map folders, every elevation grid found
// there and in the DEM folder and, when asked, the bounds of every track, route
// and waypoint file of the data folders, kept in "indexmap.dat" in the program
// folder so that maps can be found by place without opening their files.
//
// A map entry is a TChartIndex: a map read from its binary record (calibration,
// border, file names, sub-maps), never loaded. The record is written and read
// by Graba_IMP_Binario and Lee_IMP_Binario.
//
// The update (Actualiza) runs on the slow-process worker while the main thread
// keeps looking maps up. The lists change only under the exclusive lock and
// briefly: new entries are built outside it. Lookups that answer indices,
// names or copies take the shared lock themselves; those that hand out entry
// pointers (the Busca_ family and the lists of the lookups) must be called
// with Lectura() held for as long as the pointers are used.
//
// Elevation grids belong to the elevation library above this one: the index
// reaches them through TServiciosDemIndice, which that library installs.
// Without it no grid is indexed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "Charts.h"
#include "Nom_fitx.h"
#include "Rect_coord.h"
#include "Temps.h"
#include "Vectorq.h"

class IDC_Senderix;
class TFicheroQOR;
class TMonitorProc;
class TVectorComandas;

// The record of one map (version 7; versions 1-6 are read). The caller
// positions the file and solves the transforms after a read. Exceptions of a
// short or unreadable file pass through.
bool Graba_IMP_Binario(TMapa& mapa, TFicheroQOR& f, DString& error);
bool Lee_IMP_Binario(TMapa& mapa, TFicheroQOR& f, DString& error);

// An index entry: a map known from its record, drawn as its frame.
class TChartIndex : public TMapa {
 public:
  static constexpr int TIPO = 21;

  explicit TChartIndex(TElementoGPS* padre);

  TTempsUTC Fecha_Fichero;  // last-write time of the map file when indexed
  bool Visto = false;       // found by the running scan

  // The frame drawn with the context's current pen (outline, else the four
  // picture corners).
  void Pinta_Marco(IDC_Senderix& dc);
  // The degrees box that holds everything Contiene can accept (with a margin
  // for edges that are straight in the projection), the resolution and the
  // memory need, computed once after the calibration is solved.
  void Prepara_Busquedas();
  bool Puede_Contener(const TPuntoCoord& c) const { return !caja_valida_ || caja_.Contiene(c); }
  double Resolucion() const { return resolucion_; }
  int64_t Memoria_Necesaria() const { return memoria_; }

  // The frame in [Colores] Color_Marco_Mapas.
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  // The file-name part of the map file.
  void Texto_Info(DString& texto, int indice) override;
  // 361 (open, the default), 339, 367 and 329.
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  // Tells the vector-map loader that this map is an index entry.
  int Gancho_2() override { return 1; }

 private:
  TRectCoord caja_;
  bool caja_valida_ = false;
  double resolucion_ = 0;
  int64_t memoria_ = 0;
};

// A track, route or waypoint file and its bounds.
class TIndexElemRect {
 public:
  TStringNomFitx Fichero;
  int32_t Tipo = 0;  // 0 track, 1 route, 3 waypoint list
  TRectCoord Limites;
  TTempsUTC Fecha;
  bool Visto = false;

  // Opens the file as its kind and takes its bounds; false when it is not a
  // track, route or waypoint file or cannot be opened.
  bool Lee(const char* nombre);
};

// One answer of Contenido_En_Punto.
class TItemElemRectRet : public TIndexElemRect {
 public:
  double Resolucion = 0;  // pixels per metre; 0 for data files
  bool Remoto = false;
};

// What the index needs of an elevation grid (Tdem), given by the elevation
// library. The grid is an element (its file name in Fichero, its bounds by
// Anyade_Limites, datum changes by Cambia_Datum).
class TServiciosDemIndice {
 public:
  virtual ~TServiciosDemIndice() = default;
  virtual TElementoGPS* Crea() = 0;
  // The header of a grid file (no samples).
  virtual bool Lee_Cabecera(TElementoGPS& dem, const char* fichero, DString& error) = 0;
  // The header in the grid's binary form.
  virtual bool Graba_Binaria(TElementoGPS& dem, TFicheroQOR& f) = 0;
  virtual bool Lee_Binaria(TElementoGPS& dem, TFicheroQOR& f) = 0;
  // The grid's own point test, without its edge allowance.
  virtual bool Contiene(TElementoGPS& dem, const TPuntoCoord& c) = 0;
  virtual double Tam_Celda(const TElementoGPS& dem) = 0;  // metres
  virtual double Num_Celdas(const TElementoGPS& dem) = 0;  // rows × columns
};
// Set at start-up by the elevation library; null turns grids off.
void Pon_Servicios_Dem_Indice(TServiciosDemIndice* servicios);
TServiciosDemIndice* Servicios_Dem_Indice();

class TIndiceMapas {
 public:
  TIndiceMapas();
  // Stops a running update of this index and waits for it.
  virtual ~TIndiceMapas();
  TIndiceMapas(const TIndiceMapas&) = delete;
  TIndiceMapas& operator=(const TIndiceMapas&) = delete;

  // ---- the update
  // Reads the file, rescans when due (or forced), purges, writes when
  // something changed. Returns at once while another update runs.
  void Actualiza(TMonitorProc* monitor, bool fuerza);
  // The update in the background. Waiting (the map-folders page, forced):
  // on the slow-process worker with the waiting window. Without waiting (at
  // start-up): on a thread of the index's own, without a window, so that the
  // program can still be closed while it scans (the index stops and waits for
  // it when deleted); the call returns at once. False with the runner's text
  // when it refuses.
  bool Lanza_Actualizacion(bool fuerza, bool espera, DString& error);
  // Waits for a background update started without waiting.
  void Espera_Actualizacion();
  // Every update that ran posts `mensaje` to that receiver when it ends (the
  // window that draws the indexed maps' frames repaints then); 0 posts nothing.
  void Pon_Aviso_Fin(int32_t receptor, uint32_t mensaje) {
    aviso_mensaje_.store(mensaje);
    aviso_receptor_.store(receptor);
  }
  // An update is under way somewhere in the process.
  static bool Actualizando();
  // Replaces the three lists with the file's contents; false when the file is
  // missing, of another version or damaged (what was read stays).
  bool Lee_Fichero();
  // Writes the file through the safe save; on a record that cannot be
  // written the file is deleted. False when nothing was written.
  bool Graba_Fichero();
  void Explora_Mapas(const char* carpeta, bool& cambiado, TMonitorProc* monitor);
  void Explora_Ficheros(const char* carpeta, bool& cambiado, TMonitorProc* monitor);
  // Where the index lives ("indexmap.dat" in the program folder unless set).
  TStringNomFitx Fichero_Indice;

  // ---- single files
  void Anyade_Fichero(const char* nombre);
  void Anyade_Dem(const char* nombre);
  void Quita_Fichero(const char* nombre);
  // The grid entry of that file goes (an automatic opening failed).
  void Quita_Dem(const char* nombre);

  // ---- lookups by name (hold Lectura())
  TChartIndex* Busca_Mapa(const char* nombre) const;
  TElementoGPS* Busca_Dem(const char* nombre) const;
  TChartIndex* Busca_Imagen(const char* nombre) const;
  TIndexElemRect* Busca_Fichero(const char* nombre) const;

  // ---- locked questions
  void Cambia_Datum(int datum_origen, int datum_destino);
  bool Contiene(const TElementoGPS* elem) const;
  int64_t Memoria_Usada() const;
  int Indice_Mapa(const char*) const { return -1; }
  bool Resuelve_Nombre(TStringNomFitx& nombre) const;
  void Marca_Repetidos(Vector<TStringNomFitx>& nombres) const;
  int Num_Mapas() const;
  int Num_Dems() const;
  int Num_Ficheros() const;
  // The map file of entry i; empty when there is none.
  TStringNomFitx Fichero_Mapa(int i) const;

  // ---- lookups by place
  // Hold Lectura() while the lists are used.
  void Mapas_En_Punto(const TPuntoCoord& c, VectorP<TChartIndex>& lista, bool remotos, const char* filtro) const;
  void Mapas_En_Rectangulo(const TPuntoCoord& c1, const TPuntoCoord& c2, VectorP<TChartIndex>& lista) const;
  void Dems_En_Punto(const TPuntoCoord& c, VectorP<TElementoGPS>& lista, const char* filtro) const;
  void Ficheros_En_Punto(const TPuntoCoord& c, const char* filtro, VectorP<TIndexElemRect>& lista) const;
  // Locked; the index is valid only until the lock goes, so the file comes
  // with it when asked.
  int Mejor_Mapa_Rectangulo(const TPuntoCoord& c1, const TPuntoCoord& c2, bool salta_excluidos,
                            TStringNomFitx* fichero = nullptr) const;
  // Mode 1 most detail, 2 nearest to r, 3 the finest above r, 4 the nearest below r.
  int Mejor_Mapa_Punto(const TPuntoCoord& c, bool salta_excluidos, double r, int modo,
                       TStringNomFitx* fichero = nullptr) const;
  bool Cabe_En_Memoria(int indice) const;
  int Mejor_Dem_Punto(const TPuntoCoord& c, TStringNomFitx* fichero = nullptr) const;
  int Mejor_Dem_Rectangulo(const TRectCoord& rect, TStringNomFitx* fichero = nullptr) const;
  // Maps (remote ones too), then grids, then data files; the caller owns the items.
  void Contenido_En_Punto(const TPuntoCoord& c, const char* filtro, VectorP<TItemElemRectRet>& lista) const;
  // The lookups' answers over every entry, without the box prefilter (to
  // check it against).
  int Mejor_Mapa_Punto_Completo(const TPuntoCoord& c, bool salta_excluidos, double r, int modo) const;

  // ---- the lists
  std::shared_lock<std::shared_mutex> Lectura() const { return std::shared_lock<std::shared_mutex>(cerrojo_); }
  // Inserts an entry made elsewhere in name order (owned from now on).
  TChartIndex& Inserta_Mapa(TChartIndex* mapa);
  // Ordered by file name (byte order); owned.
  VectorP<TChartIndex> Mapas{300, 300, true};
  VectorP<TElementoGPS> Dems{100, 100, true};
  VectorP<TIndexElemRect> Ficheros{100, 100, true};

 private:
  int Mejor_Mapa_Punto_Sin(const TPuntoCoord& c, bool salta_excluidos, double r, int modo, bool prefiltro) const;
  bool Cabe_Sin(const TChartIndex& m) const;
  int Mejor_Dem_Sin(const TPuntoCoord& c) const;
  void Mapas_En_Punto_Sin(const TPuntoCoord& c, VectorP<TChartIndex>& lista, bool remotos, const char* filtro) const;
  void Dems_En_Punto_Sin(const TPuntoCoord& c, VectorP<TElementoGPS>& lista, const char* filtro) const;
  void Ficheros_En_Punto_Sin(const TPuntoCoord& c, const char* filtro, VectorP<TIndexElemRect>& lista) const;
  bool Graba_Fichero_Sin();
  void Explora(const char* carpeta, bool& cambiado, TMonitorProc* monitor, bool mapas, int profundidad);
  void Examina_Mapa(const TStringNomFitx& f, const TTempsUTC& fecha, bool& cambiado, TMonitorProc* monitor,
                    int& indexados, TStringNomFitx& dem_submapa);
  void Examina_Dem(const TStringNomFitx& f, bool& cambiado, int& indexados);
  void Examina_Fichero(const TStringNomFitx& f, const TTempsUTC& fecha, bool& cambiado, int& indexados);
  void Avance(TMonitorProc* monitor, int seccion, const TStringNomFitx& f);
  bool Cancelado(TMonitorProc* monitor) const;
  int Posicion_Mapa(const char* nombre) const;
  int Posicion_Dem(const char* nombre) const;
  void Inserta_Mapa_Sin(TChartIndex* mapa);
  void Inserta_Dem_Sin(TElementoGPS* dem);

  mutable std::shared_mutex cerrojo_;
  // The running update of this index, and the destructor's stop request.
  std::mutex estado_;
  std::condition_variable fin_;
  bool en_marcha_ = false;
  int lanzadas_ = 0;  // tasks handed to the runner and not ended yet
  bool fuerza_lanzada_ = false;
  static bool Tarea_Actualiza(void* dato, DString& error, TMonitorProc* monitor);
  std::thread hilo_;
  std::atomic<bool> detener_{false};
  std::atomic<int32_t> aviso_receptor_{0};
  std::atomic<uint32_t> aviso_mensaje_{0};
  // Folders already walked by the running scan (device and inode): links may loop.
  std::vector<std::pair<uint64_t, uint64_t>> visitadas_;
  // Grids found by the running scan (they carry no seen flag of their own).
  std::set<const TElementoGPS*> dems_vistos_;
  std::mutex escritura_;
};
