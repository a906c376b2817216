#pragma once
// Raster cell caches: the cells of the cell-based large-image viewers
// (Visor_grandes_bitmaps.h), the holder that keeps a cell alive while it is
// used, and the two process-wide caches that own the cells and evict the
// least recently used ones within [Mapa] Maximum_MegaRAM_Cache_Maps.
//
// TCacheCeldas serves RMAP viewers, which read a tile synchronously from
// their file. TCacheCeldas_GENERAL serves the cached viewer: it asks the
// wrapped viewer for a cell's pixels, after a look-up in the disk cache,
// either at once or on loader threads (one shared TThreadCacheGlobal, or one
// TThreadCacheCelda per cell with at most 10 running).
//
// Locks, always taken in this order (never the other way round):
//   a cell's filter lock -> RMAP file lock -> cache lock -> cell lock ->
//   blocker lock
// (a filter may fetch neighbouring cells, which may read tiles).
// A loader leaves the cache lock before it loads; the coarser-cell search
// looks cells up under the cache lock and reads a missing one only after
// leaving it. A cell that has holders or a loader is never freed: eviction
// passes over it, and emptying a level waits for its loaders to end and
// orphans a cell still held (it is freed once released and evicted).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Rect_ig.h"
#include "Thread_qor.h"
#include "Vectorq.h"

class TDibIG;
class TDibIGformat;
class TVisorSenderixFormat_BASE;
class TCapaRaster_BASE;
class TThreadCacheCelda;
class TThreadCacheGlobal;
struct TParamsSubTDib;

class TCeldaRaster_BASE {
 public:
  // Written only by whoever loads the cell, before Cargada is set; read by
  // others only once Cargada is set.
  std::unique_ptr<TDibIGformat> Imagen;
  // The filtered image; shared so that a drawing thread keeps the copy it
  // took while another thread makes a new one. Guarded by Seccion_Filtro.
  std::shared_ptr<TDibIG> Filtrada;
  std::mutex Seccion_Filtro;
  std::atomic<bool> Vecina_Pendiente{false};
  TRectIG Rect_Origen;
  TVisorSenderixFormat_BASE* Visor;  // null once the cell is orphaned
  TCapaRaster_BASE* Capa;            // idem
  int32_t Identidad_Capa;
  std::atomic<bool> Cargada{false};
  int32_t Columna;
  int32_t Fila;
  std::atomic<int32_t> blocked_use{0};
  std::atomic<int64_t> Ultimo_Uso;
  std::atomic<bool> Refiltrar{false};
  // Its level was emptied while someone still held it: it belongs to no
  // viewer any more and is freed when evicted.
  std::atomic<bool> Huerfana{false};

  TCeldaRaster_BASE(TVisorSenderixFormat_BASE* visor, TCapaRaster_BASE* capa, int columna, int fila);
  virtual ~TCeldaRaster_BASE();
  TCeldaRaster_BASE(const TCeldaRaster_BASE&) = delete;
  TCeldaRaster_BASE& operator=(const TCeldaRaster_BASE&) = delete;

  virtual void Progreso(double& numero, DString& texto);
  virtual bool En_Espera() { return false; }
  // Pixel memory of the image and the filtered image, as last published.
  int64_t Memoria() const { return mem_imagen_.load() + mem_filtrada_.load(); }
  void Publica_Memoria_Imagen();
  void Publica_Memoria_Filtrada(int64_t n) { mem_filtrada_.store(n); }
  bool Imagen_Vacia() const;

 private:
  std::atomic<int64_t> mem_imagen_{0};
  std::atomic<int64_t> mem_filtrada_{0};
};

class TCeldaRaster : public TCeldaRaster_BASE {
 public:
  using TCeldaRaster_BASE::TCeldaRaster_BASE;
};

class TCeldaRaster_GENERAL : public TCeldaRaster_BASE {
 public:
  std::atomic<bool> Esperando{false};
  std::atomic<bool> flag_thread_ahora{false};
  std::atomic<int64_t> Inicio_Carga{0};
  std::atomic<int32_t> Duracion_Esperada{0};
  void (*Repinta)(void* dato, double valor) = nullptr;
  void* Dato_Repinta = nullptr;
  // The cell's own loader, guarded by the cell lock.
  TThreadCacheCelda* Cargador = nullptr;

  using TCeldaRaster_BASE::TCeldaRaster_BASE;
  ~TCeldaRaster_GENERAL() override;

  void Progreso(double& numero, DString& texto) override;
  bool En_Espera() override;
  bool Tiene_Cargador();
  void Llama_Repinta();
  // The wrapped viewer's error text of a failed load ("Overzoom" ...).
  DString Estado();
  void Pon_Estado(const char* texto);
  // The cell lock: guards the loader pointer and its start-pending flag.
  std::recursive_mutex& Seccion_Recursiva();

 private:
  std::recursive_mutex seccion_;
  std::mutex mutex_estado_;
  DString estado_;
};

// Holds one cell against eviction while it is used.
class TBlockerCelda {
 public:
  TBlockerCelda() = default;
  explicit TBlockerCelda(TCeldaRaster_BASE* celda) { Block(celda); }
  ~TBlockerCelda() { Libera(); }
  TBlockerCelda(const TBlockerCelda&) = delete;
  TBlockerCelda& operator=(const TBlockerCelda&) = delete;

  void Block(TCeldaRaster_BASE* celda);
  void Libera();
  TCeldaRaster_BASE* Celda() const { return celda_; }

 private:
  TCeldaRaster_BASE* celda_ = nullptr;
};

// The lock of every blocked_use count.
TCriticalSectionQOR& Seccion_Blockers();

// The image to draw for a cell: the viewer's filter applied (made when
// forced), or the image itself when the viewer has no filter.
std::shared_ptr<const TDibIG> Imagen_Filtrada(TCeldaRaster_BASE* celda, bool forzar);

class TCacheCeldas_BASE {
 public:
  TCriticalSectionQOR Seccion;

  TCacheCeldas_BASE() = default;
  virtual ~TCacheCeldas_BASE() = default;
  TCacheCeldas_BASE(const TCacheCeldas_BASE&) = delete;
  TCacheCeldas_BASE& operator=(const TCacheCeldas_BASE&) = delete;

  virtual void VaciaCapa(TCapaRaster_BASE* capa) = 0;
  virtual void Para_Cargas_Capa(TCapaRaster_BASE*) {}
  virtual TCeldaRaster_BASE* Busca_o_Crea(TCapaRaster_BASE* capa, int fila, int columna, TParamsSubTDib* params,
                                          TBlockerCelda& blocker) = 0;
  virtual TCeldaRaster_BASE* Busca(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& blocker) = 0;
  virtual void Invalida_Filtros(TVisorSenderixFormat_BASE* visor) = 0;
  // Images of the four neighbours (above, below, left, right in memory rows)
  // while the holders keep them; pendiente when one is still loading.
  virtual void Vecinas(TCeldaRaster_BASE* celda, VectorP<TDibIG>& imagenes, bool& pendiente,
                       TBlockerCelda* blockers) = 0;
  virtual int64_t Memoria_Total() = 0;
  virtual int32_t Num_Celdas() = 0;
};

// The memory budget in megabytes: [Mapa] Maximum_MegaRAM_Cache_Maps (80
// without a configuration).
int Presupuesto_Cache_MB();

class TCacheCeldas : public TCacheCeldas_BASE {
 public:
  struct TElem {
    std::unique_ptr<TCeldaRaster_BASE> celda;
    TCapaRaster_BASE* capa;
    int32_t identidad;
    int32_t columna, fila;
    uint32_t sello;
  };
  // Cells at most, whatever their memory.
  static constexpr int kMax_Celdas = 1000;

  ~TCacheCeldas() override;

  void VaciaCapa(TCapaRaster_BASE* capa) override;
  TCeldaRaster_BASE* Busca_o_Crea(TCapaRaster_BASE* capa, int fila, int columna, TParamsSubTDib* params,
                                  TBlockerCelda& blocker) override;
  // Under the cache lock; never reads a tile.
  TCeldaRaster_BASE* Busca(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& blocker) override;
  TCeldaRaster_BASE* Busca_Reciente(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& blocker);
  void Invalida_Filtros(TVisorSenderixFormat_BASE* visor) override;
  void Vecinas(TCeldaRaster_BASE* celda, VectorP<TDibIG>& imagenes, bool& pendiente, TBlockerCelda* blockers) override;
  int64_t Memoria_Total() override;
  int32_t Num_Celdas() override;
  // Takes the cell (already held by the caller).
  void Anade(TCeldaRaster_BASE* celda, TCapaRaster_BASE* capa, int fila, int columna);
  // Unheld cells go, the least recently used first, while the cells exceed
  // half the budget (less one average cell) or number more than 1000.
  void Descarga_Antiguo();
  uint32_t Sellos() const { return sellos_.load(); }

 private:
  VectorP<TElem> elems_{100, 100, true};
  std::atomic<uint32_t> sellos_{0};
};

class TCacheCeldas_GENERAL : public TCacheCeldas_BASE {
 public:
  struct TElem {
    std::unique_ptr<TCeldaRaster_GENERAL> celda;
    TCapaRaster_BASE* capa;
    int32_t identidad;
    int32_t columna, fila;
    uint32_t sello;
  };
  // Own loaders running at once, at most.
  static constexpr int kMax_Cargas = 10;
  // The shared loader passes over requests older than this many stamps.
  static constexpr uint32_t kSellos_Recientes = 20;
  // Failed cells are swept this often (milliseconds).
  static constexpr int64_t kIntervalo_Barrido = 120000;

  TCacheCeldas_GENERAL();
  ~TCacheCeldas_GENERAL() override;

  void VaciaCapa(TCapaRaster_BASE* capa) override;
  void Para_Cargas_Capa(TCapaRaster_BASE* capa) override;
  TCeldaRaster_BASE* Busca_o_Crea(TCapaRaster_BASE* capa, int fila, int columna, TParamsSubTDib* params,
                                  TBlockerCelda& blocker) override;
  TCeldaRaster_BASE* Busca(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& blocker) override;
  void Invalida_Filtros(TVisorSenderixFormat_BASE* visor) override;
  void Vecinas(TCeldaRaster_BASE* celda, VectorP<TDibIG>& imagenes, bool& pendiente, TBlockerCelda* blockers) override;
  int64_t Memoria_Total() override;
  int32_t Num_Celdas() override;

  void Anade(TCeldaRaster_GENERAL* celda, TCapaRaster_BASE* capa, int fila, int columna);
  // Above 90 % of the budget one unheld cell without a loader goes, and more
  // while the cells stay above 108 %; failed cells are swept every two minutes.
  void Descarga_Antiguo();
  // Removes failed cells (not "Overzoom") that nobody holds.
  void Barre_Fallidas();
  bool Carga_Celda(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor);
  bool Lee_Raster_Thread(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor);
  // The waiting cell the shared loader takes next (held by the blocker), or null.
  TCeldaRaster_GENERAL* Siguiente_En_Espera(TBlockerCelda& blocker);
  void Arranca_Pendientes();
  int Cargas_En_Curso();
  void Para_Carga(TElem& e);
  // Gives a waiting cell its own loader, started when fewer than the
  // viewer's limit (10 at most) run. Under the cache lock.
  void Pon_Cargador(TCeldaRaster_GENERAL* c, int limite);

  uint32_t Sellos() const { return sellos_.load(); }
  void Pon_Sellos(uint32_t n) { sellos_.store(n); }
  int32_t Estimacion_Ms() const { return estimacion_.load(); }
  // Own loaders that exist (created and not yet ended).
  int Cargadores_Vivos() const { return vivos_.load(); }
  void Cargador_Creado() { vivos_.fetch_add(1); }
  void Cargador_Acabado() { vivos_.fetch_sub(1); }
  // A place among the own loaders that run, while fewer than the limit do.
  bool Reserva_Plaza(int limite);
  void Libera_Plaza() { en_marcha_.fetch_sub(1); }
  TThreadCacheGlobal* Cargador_Compartido() const { return global_.load(); }

 private:
  TElem* Busca_Elem(TCapaRaster_BASE* capa, int fila, int columna);
  void Quita(int32_t i);
  TCeldaRaster_GENERAL* Victima(int32_t& indice);

  VectorP<TElem> elems_{100, 100, true};
  std::atomic<uint32_t> sellos_{100};
  std::atomic<TThreadCacheGlobal*> global_{nullptr};
  std::atomic<int32_t> estimacion_{4000};
  std::atomic<int64_t> ultimo_barrido_{0};
  std::atomic<int> vivos_{0};
  std::atomic<int> en_marcha_{0};
};

// The shared loader: sleeps on its event, then loads the most recently
// requested waiting cell until none is left.
class TThreadCacheGlobal : public TThreadQOR {
 public:
  std::atomic<bool> Esperando{false};
  TMonitorProc Monitor;
  std::atomic<bool> Parar{false};
  TEventQOR Evento;

  explicit TThreadCacheGlobal(TCacheCeldas_GENERAL* cache) : TThreadQOR("TThreadCacheGlobal"), cache_(cache) {}
  // Cancels the current load, stops the loop and waits for it.
  ~TThreadCacheGlobal() override;
  void Run() override;

 private:
  TCacheCeldas_GENERAL* cache_;
};

// A cell's own loader; frees itself when it ends.
class TThreadCacheCelda : public TThreadQOR {
 public:
  std::atomic<bool> Arranque_Pendiente{false};
  TMonitorProc Monitor;
  std::atomic<bool> Hecho{false};
  // Started in one of the cache's places (a cancelled loader starts without one).
  std::atomic<bool> Con_Plaza{false};

  TThreadCacheCelda(TCacheCeldas_GENERAL* cache, TCeldaRaster_GENERAL* celda);
  void Run() override;

 private:
  TCacheCeldas_GENERAL* cache_;
  TCeldaRaster_GENERAL* celda_;
};

// The process-wide caches.
TCacheCeldas& Cache_Celdas_RMAP();
TCacheCeldas_GENERAL& Cache_Celdas_General();
