/*
 * Keeps decoded raster cells in memory within a budget and loads missing ones, in the calling
 * thread or in loader threads. Searches return a cell held by a TBlockerCelda, and eviction takes
 * the unheld cell with the oldest stamp. In the general cache a cell goes from Esperando to
 * flag_thread_ahora and, on success, to Cargada; whoever switches Esperando off does the load.
 * Seccion guards each cache's list. Seccion_Filtro is taken before Seccion, while a cell's
 * recursive section and Seccion_Blockers are taken inside it; reversing either order can deadlock.
 */
#include "Cache_celdas.h"
#include "Celdas_leidas.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Avisos.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Idioma_gps.h"
#include "Visor_cache.h"
#include "Visor_grandes_bitmaps.h"

namespace cache_celdas {

void Duerme_Ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The image of a cell for drawing without ownership.
std::shared_ptr<const TDibIG> Sin_Propiedad(const TDibIG* d) {
  // The shared pointer has no owner behind it, so it does not keep the image alive. The cell must
  // stay held for as long as the result is used.
  return std::shared_ptr<const TDibIG>(std::shared_ptr<void>(), d);
}

// The identity is compared as well as the pointer, because a new layer can be created at the
// address of a deleted one and would otherwise inherit its cells.
bool Es_De(TCapaRaster_BASE* capa, int32_t identidad, int fila, int columna, TCapaRaster_BASE* c, int32_t id, int f,
           int col) {
  return capa == c && identidad == id && fila == f && columna == col;
}

}  // namespace cache_celdas

int Presupuesto_Cache_MB() { return config ? config->Maximum_MegaRAM_Cache_Maps.Valor() : 80; }

// One section serves the holders of all cells in both caches. It is taken while a cache's Seccion
// is held, so code inside it must not ask for a Seccion.
TCriticalSectionQOR& Seccion_Blockers() {
  static TCriticalSectionQOR seccion;
  return seccion;
}

// ---------------------------------------------------------------------------
// Cells.

TCeldaRaster_BASE::TCeldaRaster_BASE(TVisorSenderixFormat_BASE* visor, TCapaRaster_BASE* capa, int columna, int fila)
    : Imagen(std::make_unique<TDibIGformat>()),
      Visor(visor),
      Capa(capa),
      Identidad_Capa(capa ? capa->Identidad : 0),
      Columna(columna),
      Fila(fila),
      Ultimo_Uso(Ticks_Ms()) {}

TCeldaRaster_BASE::~TCeldaRaster_BASE() = default;

void TCeldaRaster_BASE::Progreso(double& numero, DString& texto) {
  numero = 1.0;
  texto.Asigna_Texto("");
}

// Has to be called after the image changes: the stored figure is not updated by the image itself.
void TCeldaRaster_BASE::Publica_Memoria_Imagen() { mem_imagen_.store(Imagen ? Imagen->Tamano_Memoria() : 0); }

bool TCeldaRaster_BASE::Imagen_Vacia() const { return !Imagen || Imagen->Vacio(); }

// Last wait for a loader that still points at the cell. A loader not yet started is cancelled and
// started, since only its own Run clears Cargador. The wait lasts at most 100 * 100 ms, about 10
// seconds, and then a warning is sent.
TCeldaRaster_GENERAL::~TCeldaRaster_GENERAL() {
  TThreadCacheCelda* cargador;
  {
    std::lock_guard<std::recursive_mutex> l(Seccion_Recursiva());
    cargador = Cargador;
  }
  if (blocked_use.load() > 0 || flag_thread_ahora.load()) {
    // The caches never get here; kept as the last guard.
    Envia_Aviso(1002,
                ("Error in ~TCeldaRaster_GENERAL" + std::string("blocked_use=") + std::to_string(blocked_use.load()) +
                 " flag_thread_ahora=" + std::to_string(int(flag_thread_ahora.load())))
                    .c_str(),
                1);
    return;
  }
  if (!cargador) return;
  {
    std::lock_guard<std::recursive_mutex> l(Seccion_Recursiva());
    // The exchange, made inside the cell's section, ensures that the pending thread is started
    // once only.
    if (Cargador && Cargador->Arranque_Pendiente.exchange(false)) {
      Cargador->Monitor.Cancela();
      Cargador->Arranca();
    }
  }
  for (int i = 0; i < 100 && Tiene_Cargador(); ++i) cache_celdas::Duerme_Ms(100);
  if (Tiene_Cargador()) Envia_Aviso(1003, "~TCeldaRaster_GENERAL cannot destroy thread2", 1);
}

std::recursive_mutex& TCeldaRaster_GENERAL::Seccion_Recursiva() { return seccion_; }

void TCeldaRaster_GENERAL::Progreso(double& numero, DString& texto) {
  texto = Estado();
  if (Esperando.load()) {
    numero = 0.02;
  } else if (flag_thread_ahora.load()) {
    const int32_t d = Duracion_Esperada.load();
    if (d <= 0) {
      numero = 0.6;
    } else {
      // Share of the expected time already spent: 500 ms of an expected 2000 give 0.25. The limits
      // keep a load that overruns at 0.97, so it never looks finished while it is still running.
      numero = double(Ticks_Ms() - Inicio_Carga.load()) / d;
      numero = std::min(0.97, std::max(0.02, numero));
    }
  } else {
    numero = 1.0;
  }
}

bool TCeldaRaster_GENERAL::En_Espera() { return Esperando.load() || Tiene_Cargador(); }

bool TCeldaRaster_GENERAL::Tiene_Cargador() {
  std::lock_guard<std::recursive_mutex> l(seccion_);
  return Cargador != nullptr;
}

void TCeldaRaster_GENERAL::Llama_Repinta() {
  if (Repinta) Repinta(Dato_Repinta, -1.0);
}

DString TCeldaRaster_GENERAL::Estado() {
  // The text is copied under the mutex because a loader may be replacing it in Pon_Estado at the
  // same moment.
  std::lock_guard<std::mutex> l(mutex_estado_);
  return estado_;
}

void TCeldaRaster_GENERAL::Pon_Estado(const char* texto) {
  std::lock_guard<std::mutex> l(mutex_estado_);
  estado_.Asigna_Texto(texto ? texto : "");
}

// ---------------------------------------------------------------------------
// Holders.

void TBlockerCelda::Block(TCeldaRaster_BASE* celda) {
  // The holder must be empty. Taking a second cell would forget the first one without lowering its
  // count, and that cell could then never be evicted.
  if (celda_) Envia_Aviso(1211, "TBlockerCelda::Block => celda != NULL", 1);
  TCriticalSectionQOREntra s(&Seccion_Blockers());
  celda_ = celda;
  if (celda) {
    celda->Ultimo_Uso.store(Ticks_Ms());
    celda->blocked_use.fetch_add(1);
  }
}

void TBlockerCelda::Libera() {
  if (!celda_) return;
  {
    TCriticalSectionQOREntra s(&Seccion_Blockers());
    if (celda_->blocked_use.load() <= 0) {
      // The section is left before the warning so that other threads can go on taking and
      // releasing cells meanwhile.
      s.Sale();
      Envia_Aviso(1210, "~TBlockerCelda() => celda->blocked_use<0", 1);
    } else {
      celda_->blocked_use.fetch_sub(1);
    }
  }
  celda_ = nullptr;
}

// ---------------------------------------------------------------------------
// Filtered images.

std::shared_ptr<const TDibIG> Imagen_Filtrada(TCeldaRaster_BASE* celda, bool forzar) {
  // Returns the image to draw. Without forzar the result may be null, which tells the caller that
  // no filtered image exists yet; with it, a failed filter falls back to the plain image. The
  // cell's filter mutex is held throughout, so two threads do not filter the same cell at once.
  TVisorSenderixFormat_BASE* v = celda->Visor;
  if (celda->Huerfana.load() || !v || !v->Filtro_Celdas) return cache_celdas::Sin_Propiedad(celda->Imagen.get());
  std::lock_guard<std::mutex> l(celda->Seccion_Filtro);
  // A filtered image that is out of date, or was made while a neighbour was still loading, is
  // redone even if the caller did not insist.
  if (celda->Refiltrar.load() || celda->Vecina_Pendiente.load()) forzar = true;
  if (forzar &&
      (((!celda->Filtrada || celda->Refiltrar.load()) && !celda->Imagen_Vacia()) || celda->Vecina_Pendiente.load())) {
    auto nueva = std::make_shared<TDibIG>();
    // Cleared before the neighbours are asked for, and set again below if one is still loading. If
    // the filter fails it stays clear, so a missing neighbour does not trigger another attempt.
    celda->Vecina_Pendiente.store(false);
    TFiltroDib* filtro = v->Filtro_Celdas;
    VectorP<TDibIG> vecinas(4, 4, false);
    bool pendiente = false;
    // The neighbour images are passed as bare pointers, and these holders keep their cells from
    // being evicted until the filter has finished.
    TBlockerCelda blockers[4];
    const bool con_vecinas = filtro->Necesita_Vecinos() && v->CacheCeldas;
    if (con_vecinas) v->CacheCeldas->Vecinas(celda, vecinas, pendiente, blockers);
    if (filtro->Aplica(*celda->Imagen, *nueva, con_vecinas ? &vecinas : nullptr)) {
      // Drawing code that still has the previous filtered image keeps it alive through its own
      // shared pointer.
      celda->Filtrada = std::move(nueva);
      celda->Refiltrar.store(false);
      celda->Vecina_Pendiente.store(pendiente);
      celda->Publica_Memoria_Filtrada(celda->Filtrada->Tamano_Memoria());
    } else {
      celda->Filtrada.reset();
      celda->Publica_Memoria_Filtrada(0);
    }
  }
  if (forzar && !celda->Filtrada) return cache_celdas::Sin_Propiedad(celda->Imagen.get());
  return celda->Filtrada;
}

namespace cache_celdas {

// Drops the filtered images of the cells that the blockers hold.
void Invalida(TBlockerCelda* b, int n) {
  // Only drops the result and marks the cell; the filtering itself happens at the next call to
  // Imagen_Filtrada. The caller must not hold Seccion, since this waits for each cell's filter
  // mutex.
  for (int i = 0; i < n; ++i) {
    TCeldaRaster_BASE* c = b[i].Celda();
    std::lock_guard<std::mutex> l(c->Seccion_Filtro);
    c->Filtrada.reset();
    c->Publica_Memoria_Filtrada(0);
    c->Refiltrar.store(true);
  }
}

}  // namespace cache_celdas

// ---------------------------------------------------------------------------
// The RMAP cache.

TCacheCeldas::~TCacheCeldas() = default;

// Same search as Busca but from the end of the list, which suits cells added a moment ago.
TCeldaRaster_BASE* TCacheCeldas::Busca_Reciente(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& b) {
  TCriticalSectionQOREntra s(&Seccion);
  for (int32_t i = elems_.Num_Elems() - 1; i >= 0; --i) {
    TElem& e = elems_.Elem(i);
    if (cache_celdas::Es_De(e.capa, e.identidad, e.fila, e.columna, capa, capa->Identidad, fila, columna)) {
      // The cell is held before Seccion is released; otherwise another thread could evict it
      // between finding it and using it.
      b.Block(e.celda.get());
      e.sello = sellos_.fetch_add(1) + 1;
      return e.celda.get();
    }
  }
  return nullptr;
}

TCeldaRaster_BASE* TCacheCeldas::Busca(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& b) {
  TCriticalSectionQOREntra s(&Seccion);
  for (int32_t i = 0; i < elems_.Num_Elems(); ++i) {
    TElem& e = elems_.Elem(i);
    if (cache_celdas::Es_De(e.capa, e.identidad, e.fila, e.columna, capa, capa->Identidad, fila, columna)) {
      b.Block(e.celda.get());
      e.sello = sellos_.fetch_add(1) + 1;
      return e.celda.get();
    }
  }
  return nullptr;
}

// This cache does not build cells itself: the viewer of the layer finds or reads the tile and
// leaves it held in b.
TCeldaRaster_BASE* TCacheCeldas::Busca_o_Crea(TCapaRaster_BASE* capa, int fila, int columna, TParamsSubTDib*,
                                              TBlockerCelda& b) {
  if (!capa || !capa->Visor) return nullptr;
  return capa->Visor->Lee_Tesela(capa, fila, columna, b);
}

// Takes ownership of the cell. It neither looks for duplicates nor evicts, so both are up to the
// caller.
void TCacheCeldas::Anade(TCeldaRaster_BASE* celda, TCapaRaster_BASE* capa, int fila, int columna) {
  auto* e = new TElem{std::unique_ptr<TCeldaRaster_BASE>(celda), capa, capa ? capa->Identidad : 0, columna, fila, 0};
  TCriticalSectionQOREntra s(&Seccion);
  e->sello = sellos_.fetch_add(1) + 1;
  elems_.Inserta(e);
}

void TCacheCeldas::Descarga_Antiguo() {
  TCriticalSectionQOREntra s(&Seccion);
  // Until within the bounds: one cell per read would let the cache creep
  // above them for good when small edge tiles make way for full ones.
  for (;;) {
    const int32_t n = elems_.Num_Elems();
    if (n <= 1) return;
    const int64_t T = Memoria_Total();
    const int64_t A = T / n;
    // One average cell is left out of the sum, and the rest may use half the budget. With 80 MB
    // and cells of 4 MB, 11 cells give 44 - 4 = 40 and stay; a twelfth gives 44 and one has to go.
    if (double((T - A) >> 20) <= Presupuesto_Cache_MB() / 2.0 && n <= kMax_Celdas) return;
    int32_t victima = -1;
    for (int32_t i = 0; i < n; ++i) {
      TElem& e = elems_.Elem(i);
      if (e.celda->blocked_use.load() > 0) continue;
      if (victima < 0 || e.sello < elems_.Elem(victima).sello) victima = i;
    }
    if (victima < 0) return;  // every cell held
    elems_.Borra_Elem(victima);
  }
}

// Removes the cells of a layer that is going away, waiting for those in use. Seccion is released
// between rounds. Ten waits of 10 ms and ninety of 100 ms make about 9 seconds before held cells
// are orphaned. An orphan's entry has no layer, so searches no longer find it.
void TCacheCeldas::VaciaCapa(TCapaRaster_BASE* capa) {
  for (int intento = 0;; ++intento) {
    int retenidas = 0;
    {
      TCriticalSectionQOREntra s(&Seccion);
      for (int32_t i = elems_.Num_Elems() - 1; i >= 0; --i) {
        TElem& e = elems_.Elem(i);
        if (e.capa != capa || e.identidad != capa->Identidad) continue;
        if (e.celda->blocked_use.load() <= 0) {
          elems_.Borra_Elem(i);
        } else if (intento >= 100) {
          // Someone still draws from it: it stays, belonging to nobody,
          // until it is released and evicted.
          e.celda->Huerfana.store(true);
          e.capa = nullptr;
        } else {
          ++retenidas;
        }
      }
    }
    if (retenidas == 0) return;
    cache_celdas::Duerme_Ms(intento < 10 ? 10 : 100);
  }
}

void TCacheCeldas::Invalida_Filtros(TVisorSenderixFormat_BASE* visor) {
  std::unique_ptr<TBlockerCelda[]> b;
  int n = 0;
  {
    TCriticalSectionQOREntra s(&Seccion);
    // Cells are collected and held under Seccion but invalidated after leaving it. A thread in
    // Imagen_Filtrada owns a filter mutex and asks for Seccion through Vecinas, so taking them
    // here in the opposite order could block both. The extra element avoids an array of length
    // zero.
    b = std::make_unique<TBlockerCelda[]>(size_t(elems_.Num_Elems()) + 1);
    for (int32_t i = 0; i < elems_.Num_Elems(); ++i)
      if (elems_.Elem(i).celda->Visor == visor) b[n++].Block(elems_.Elem(i).celda.get());
  }
  cache_celdas::Invalida(b.get(), n);
}

void TCacheCeldas::Vecinas(TCeldaRaster_BASE* celda, VectorP<TDibIG>& imagenes, bool& pendiente,
                           TBlockerCelda* blockers) {
  pendiente = false;
  imagenes.Vacia_Borrar(false);
  // The sides are visited in the order above, below, left, right, and i passes on which side an
  // image belongs to.
  const int df[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
  for (int i = 0; i < 4; ++i) {
    TCeldaRaster_BASE* v =
        celda->Capa ? Busca_o_Crea(celda->Capa, celda->Fila + df[i], celda->Columna + dc[i], nullptr, blockers[i])
                    : nullptr;
    if (v && v->Cargada.load()) imagenes.Inserta(v->Imagen.get(), i);
  }
}

// Descarga_Antiguo calls this with Seccion already held, so the section has to admit the same
// thread twice.
int64_t TCacheCeldas::Memoria_Total() {
  TCriticalSectionQOREntra s(&Seccion);
  int64_t t = 0;
  for (int32_t i = 0; i < elems_.Num_Elems(); ++i) t += elems_.Elem(i).celda->Memoria();
  return t;
}

int32_t TCacheCeldas::Num_Celdas() {
  TCriticalSectionQOREntra s(&Seccion);
  return elems_.Num_Elems();
}

// ---------------------------------------------------------------------------
// The general cache.

TCacheCeldas_GENERAL::TCacheCeldas_GENERAL() = default;

// The global thread goes first, and its destructor waits for it. Each remaining loader is then
// cancelled, and pending ones are started so that they can end and be counted out of vivos_.
TCacheCeldas_GENERAL::~TCacheCeldas_GENERAL() {
  delete global_.exchange(nullptr);
  {
    TCriticalSectionQOREntra s(&Seccion);
    for (int32_t i = elems_.Num_Elems() - 1; i >= 0; --i) Para_Carga(elems_.Elem(i));
  }
  // Cells are freed only once no loader reads into them.
  while (vivos_.load() > 0) cache_celdas::Duerme_Ms(5);
}

// The caller must hold Seccion, and the pointer is good only until it lets go, as another thread
// may then delete the entry.
TCacheCeldas_GENERAL::TElem* TCacheCeldas_GENERAL::Busca_Elem(TCapaRaster_BASE* capa, int fila, int columna) {
  for (int32_t i = 0; i < elems_.Num_Elems(); ++i) {
    TElem& e = elems_.Elem(i);
    if (cache_celdas::Es_De(e.capa, e.identidad, e.fila, e.columna, capa, capa->Identidad, fila, columna)) return &e;
  }
  return nullptr;
}

TCeldaRaster_BASE* TCacheCeldas_GENERAL::Busca(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& b) {
  TCriticalSectionQOREntra s(&Seccion);
  TElem* e = Busca_Elem(capa, fila, columna);
  if (!e) return nullptr;
  b.Block(e->celda.get());
  e->sello = sellos_.fetch_add(1) + 1;
  return e->celda.get();
}

void TCacheCeldas_GENERAL::Anade(TCeldaRaster_GENERAL* celda, TCapaRaster_BASE* capa, int fila, int columna) {
  auto* e = new TElem{std::unique_ptr<TCeldaRaster_GENERAL>(celda), capa, capa ? capa->Identidad : 0, columna, fila, 0};
  TCriticalSectionQOREntra s(&Seccion);
  e->sello = sellos_.fetch_add(1) + 1;
  elems_.Inserta(e);
}

// Looks for the cell in memory, then on disk, and finally loads it. With multithread the answer
// may be a cell that is not loaded yet, so the caller has to check its state. Otherwise it waits
// for a running load or does the work itself. Null means no usable layer, a position outside the
// grid or a failed direct load.
TCeldaRaster_BASE* TCacheCeldas_GENERAL::Busca_o_Crea(TCapaRaster_BASE* capa, int fila, int columna,
                                                      TParamsSubTDib* params, TBlockerCelda& b) {
  if (!capa || !capa->Visor) return nullptr;
  TParamsSubTDib defecto;
  TParamsSubTDib& P = params ? *params : defecto;
  if (auto* c = static_cast<TCeldaRaster_GENERAL*>(Busca(capa, fila, columna, b))) {
    TThreadCacheGlobal* g = global_.load();
    // Busca has just renewed the cell's stamp, so a cell that Siguiente_En_Espera passed over as
    // too old may now qualify. A sleeping global thread has to be woken to look again.
    if (g && c->Esperando.load() && !c->Tiene_Cargador() && g->Esperando.load()) g->Evento.Activa();
    TVisorSenderixFormat_BASE* v = capa->Visor;
    if (P.multithread && v->Threaded && v->Limite_Cargadores > 0 && c->Esperando.load() && !c->Tiene_Cargador()) {
      // Its loader was cancelled as stale: asked again, it gets a new one.
      TCriticalSectionQOREntra sc(&Seccion);
      // Checked again under Seccion, because another thread may have given the cell a loader since
      // the first test; a second one would overwrite the pointer to it.
      if (c->Esperando.load() && !c->Tiene_Cargador()) Pon_Cargador(c, v->Limite_Cargadores);
    }
    if ((!c->Esperando.load() && !c->flag_thread_ahora.load()) || P.multithread) return c;
    // A caller that cannot wait for the loaders loads the cell itself.
    if (c->Esperando.exchange(false)) {
      c->flag_thread_ahora.store(true);
      Carga_Celda(c, P.monitor);
      c->flag_thread_ahora.store(false);
      return c;
    }
    int i = 0;
    // Waits up to 1000 * 100 ms, about 100 seconds, and then returns the cell whatever its state.
    for (; i < 1000 && c->flag_thread_ahora.load(); ++i) cache_celdas::Duerme_Ms(100);
    if (c->flag_thread_ahora.load())
      Envia_Aviso(1072,
                  "TCacheCeldas_GENERAL::Busca_o_Crea: params.multithread=false; but the cell is being processed "
                  "in a thread NOW!: FATAL!!!!",
                  1);
    return c;
  }
  // Neighbours asked for at the edge of a level end here, for instance column -1 of a cell in
  // column 0.
  if (fila < 0 || columna < 0 || fila >= capa->Celdas_Y || columna >= capa->Celdas_X) return nullptr;
  TVisorSenderixFormat_BASE* v = capa->Visor;
  auto celda = std::make_unique<TCeldaRaster_GENERAL>(v, capa, columna, fila);
  const double s = capa->Escala;
  const int cw = v->Ancho_Celda, ch = v->Alto_Celda;
  // Area of the full-size image that the cell covers. With cells 256 wide and a scale of 2, column
  // 3 spans 1536 to 2048.
  celda->Rect_Origen = TRectIG(int32_t(columna * cw * s), int32_t(fila * ch * s), int32_t((columna + 1) * cw * s),
                               int32_t((fila + 1) * ch * s));
  // Inserts the cell unless another thread made it meanwhile; holds what it answers.
  auto inserta = [&](std::unique_ptr<TCeldaRaster_GENERAL> nueva) -> TCeldaRaster_GENERAL* {
    TCriticalSectionQOREntra sc(&Seccion);
    if (TElem* e = Busca_Elem(capa, fila, columna)) {
      b.Block(e->celda.get());
      return e->celda.get();
    }
    TCeldaRaster_GENERAL* c = nueva.release();
    // Held before it enters the list, so the new cell cannot be chosen for eviction before the
    // caller receives it.
    b.Block(c);
    Anade(c, capa, fila, columna);
    return c;
  };
  if (v->Cache_Disco) {
    TStringNomFitx nombre;
    if (Disco_Cache_Raster().Busca_En_Disco(v->Nombre_Fichero.Texto(), int(std::trunc(capa->Indice)), columna, fila,
                                            *celda->Imagen, nombre, v->Alto)) {
      celda->Publica_Memoria_Imagen();
      celda->Cargada.store(true);
      TCeldaRaster_GENERAL* c = inserta(std::move(celda));
      Descarga_Antiguo();
      return c;
    }
  }
  if (v->Threaded && P.multithread) {
    // These fields are set before the cell is inserted, because from then on a loader thread can
    // pick it up.
    celda->Repinta = P.repinta;
    celda->Dato_Repinta = P.dato_repinta;
    celda->Esperando.store(true);
    if (v->Limite_Cargadores <= 0) {
      TCeldaRaster_GENERAL* c;
      {
        // Creating the thread under Seccion prevents two callers from making one each. The event
        // is raised after the insertion, so the thread finds the cell when it wakes.
        TCriticalSectionQOREntra sc(&Seccion);
        if (!global_.load()) {
          global_.store(new TThreadCacheGlobal(this));
          global_.load()->Arranca();
        }
        c = inserta(std::move(celda));
        global_.load()->Evento.Activa();
      }
      return c;
    }
    // Held from the second search until the loader is attached, so that no other thread can insert
    // the same cell or evict this one in between.
    TCriticalSectionQOREntra sc(&Seccion);
    if (TElem* e = Busca_Elem(capa, fila, columna)) {
      b.Block(e->celda.get());
      return e->celda.get();
    }
    TCeldaRaster_GENERAL* c = celda.release();
    b.Block(c);
    Anade(c, capa, fila, columna);
    Pon_Cargador(c, v->Limite_Cargadores);
    return c;
  }
  // The direct load works on a cell nobody else can see. Two threads may therefore read the same
  // tile, in which case inserta keeps the first and discards the other. A failed cell is not
  // inserted, so the next request tries again. The flag must be off before the cell is destroyed,
  // or its destructor sends a warning.
  celda->flag_thread_ahora.store(true);
  const bool ok = Carga_Celda(celda.get(), P.monitor);
  celda->flag_thread_ahora.store(false);
  if (!ok) return nullptr;
  TCeldaRaster_GENERAL* c = inserta(std::move(celda));
  Descarga_Antiguo();
  return c;
}

bool TCacheCeldas_GENERAL::Carga_Celda(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor) {
  TVisorSenderixFormat_BASE* v = celda->Visor;
  if (celda->Huerfana.load() || !v || !v->Visor_Envuelto || !celda->Capa) return false;
  Celdas_Leidas_Cache.fetch_add(1);
  TStringNomFitx nombre;
  // The disk is searched again because a queued cell may have been saved there since it was
  // requested.
  if (v->Cache_Disco &&
      Disco_Cache_Raster().Busca_En_Disco(v->Nombre_Fichero.Texto(), int(std::trunc(celda->Capa->Indice)),
                                          celda->Columna, celda->Fila, *celda->Imagen, nombre, v->Alto)) {
    celda->Publica_Memoria_Imagen();
    celda->Cargada.store(true);
    return true;
  }
  TParamsSubTDib p;
  p.bitmap = celda->Imagen.get();
  p.monitor = monitor;
  // The wrapped viewer has to deliver the finished image in this call, not leave it to threads of
  // its own.
  p.multithread = 0;
  if (v->Cache_Disco) p.nombre_cache = &nombre;
  bool ok = v->Visor_Envuelto->Lee_Zona(celda->Rect_Origen, TRectIG(0, 0, v->Ancho_Celda, v->Alto_Celda), &p);
  if (!ok) {
    // The text is more than information: Barre_Fallidas recognises a failed cell by it.
    celda->Pon_Estado(p.error.Texto());
  } else {
    celda->Imagen->Pon_Orden_Filas(v->Alto > 0);
    v->Valor_Origen.store(p.valor_origen);
  }
  celda->Publica_Memoria_Imagen();
  // A viewer with loader threads filters here, off the drawing thread; its
  // neighbours are only queued. Without threads the zone reader filters
  // when it draws: filtering here would load and filter the neighbours,
  // and theirs, across the whole level.
  if (ok && v->Threaded) Imagen_Filtrada(celda, true);
  // Set once the image, and for threaded viewers the attempt to filter it, is done. Other threads
  // use the image as soon as they see this flag.
  celda->Cargada.store(ok);
  if (ok && p.guardado_cache) {
    const std::string imagen = TDiskCacheRaster::Imagen_Guardada(nombre.Texto());
    if (!imagen.empty()) Disco_Cache_Raster().Registra(imagen.c_str(), monitor);
  }
  return ok;
}

// Loads one cell: the given one for a loader of its own, or the next in the queue when celda is
// null. In the second case false tells the global thread that nothing is left and it can sleep.
bool TCacheCeldas_GENERAL::Lee_Raster_Thread(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor) {
  try {
    TBlockerCelda b;
    if (celda) {
      {
        TCriticalSectionQOREntra s(&Seccion);
        // A caller that could not wait may have loaded it already.
        if (!celda->Esperando.exchange(false)) return true;
        celda->Inicio_Carga.store(Ticks_Ms());
        celda->Duracion_Esperada.store(estimacion_.load());
        celda->flag_thread_ahora.store(true);
        b.Block(celda);
      }
    } else {
      celda = Siguiente_En_Espera(b);
      if (!celda) return false;
    }
    celda->Llama_Repinta();
    const int64_t t0 = Ticks_Ms();
    Carga_Celda(celda, monitor);
    // The duration of this load plus half a second becomes the forecast for the next one: 1500 ms
    // gives 2000.
    estimacion_.store(int32_t(std::min<int64_t>(Ticks_Ms() - t0 + 500, INT32_MAX)));
    celda->Llama_Repinta();
    celda->flag_thread_ahora.store(false);
    // Released before the eviction, which passes over held cells and would otherwise be unable to
    // choose this one.
    b.Libera();
    Descarga_Antiguo();
    return true;
  } catch (...) {
    Envia_Aviso(1006, "TCacheCeldas_GENERAL::Lee_Raster_Thread undef exception", 1);
    return false;
  }
}

// Picks the cell requested last, so what is on screen now goes before older requests. Cells with
// stamps at or below the limit are left waiting until Busca renews them. The cell is returned held
// and marked as loading.
TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Siguiente_En_Espera(TBlockerCelda& b) {
  TCriticalSectionQOREntra s(&Seccion);
  const uint32_t limite = sellos_.load() - kSellos_Recientes;
  for (;;) {
    TElem* mejor = nullptr;
    for (int32_t i = 0; i < elems_.Num_Elems(); ++i) {
      TElem& e = elems_.Elem(i);
      TCeldaRaster_GENERAL* c = e.celda.get();
      if (!c->Esperando.load() || c->Tiene_Cargador() || e.sello <= limite) continue;
      if (!mejor || e.sello > mejor->sello) mejor = &e;
    }
    if (!mejor) return nullptr;
    TCeldaRaster_GENERAL* c = mejor->celda.get();
    // A caller that could not wait may take it first, outside this lock.
    if (!c->Esperando.exchange(false)) continue;
    b.Block(c);
    c->Inicio_Carga.store(Ticks_Ms());
    c->Duracion_Esperada.store(estimacion_.load());
    c->flag_thread_ahora.store(true);
    return c;
  }
}

// Takes one of the loader places without a lock. When the exchange fails, n receives the current
// count and the limit is tested again, so the count never passes it.
bool TCacheCeldas_GENERAL::Reserva_Plaza(int limite) {
  for (int n = en_marcha_.load(); n < limite;)
    if (en_marcha_.compare_exchange_weak(n, n + 1)) return true;
  return false;
}

// The caller must hold Seccion and have checked that the cell has no loader. Cargador is assigned
// before the thread starts, because the thread itself sets it back to null when it ends.
void TCacheCeldas_GENERAL::Pon_Cargador(TCeldaRaster_GENERAL* c, int limite) {
  auto* t = new TThreadCacheCelda(this, c);
  std::lock_guard<std::recursive_mutex> l(c->Seccion_Recursiva());
  c->Cargador = t;
  // At most 10 own loaders run, whatever the viewer's own limit.
  if (Reserva_Plaza(std::min(limite, kMax_Cargas))) {
    // The place now belongs to the thread, which gives it back at the end of Run.
    t->Con_Plaza.store(true);
    t->Arranca();
  } else {
    t->Arranque_Pendiente.store(true);
  }
}

int TCacheCeldas_GENERAL::Cargas_En_Curso() { return en_marcha_.load(); }

// Each loader calls this as it ends, to start others that found no place. Seccion is released
// around each start, so the list can change during the walk and the index is checked again on
// every step.
void TCacheCeldas_GENERAL::Arranca_Pendientes() {
  if (Cargas_En_Curso() >= kMax_Cargas) return;
  int cancelados = 0;
  Seccion.Entra();
  for (int32_t i = elems_.Num_Elems() - 1; i >= 0; --i) {
    if (i >= elems_.Num_Elems()) continue;
    TCeldaRaster_GENERAL* c = elems_.Elem(i).celda.get();
    if (!c->Tiene_Cargador()) continue;
    // Holding the cell stamps it as just used. The earlier time is put back, or a forgotten cell
    // would never reach the 10 seconds that make it stale.
    const int64_t uso = c->Ultimo_Uso.load();
    TBlockerCelda b(c);
    c->Ultimo_Uso.store(uso);
    Seccion.Sale();
    bool parar = false;
    {
      std::lock_guard<std::recursive_mutex> l(c->Seccion_Recursiva());
      TThreadCacheCelda* t = c->Cargador;
      if (t && t->Arranque_Pendiente.load()) {
        if (Ticks_Ms() - uso > 10000) {
          // Nobody asked for it for 10 seconds: it starts cancelled and ends
          // at once; the sixth such one ends the walk.
          t->Monitor.Cancela();
          if (++cancelados == 6) {
            parar = true;
          } else {
            // No place is reserved for a cancelled loader, so Con_Plaza stays false and Run does
            // not give one back.
            t->Arranque_Pendiente.store(false);
            t->Arranca();
          }
        } else if (Reserva_Plaza(kMax_Cargas)) {
          t->Con_Plaza.store(true);
          t->Arranque_Pendiente.store(false);
          t->Arranca();
        } else {
          parar = true;  // every place taken
        }
      }
    }
    b.Libera();
    // Seccion is not held at this point, so leaving here needs no Sale.
    if (parar) return;
    Seccion.Entra();
  }
  Seccion.Sale();
}

// Asks a load to stop without waiting for it; the caller holds Seccion. A pending loader is
// started already cancelled so that it can remove itself. A cell loading without its own loader is
// attributed to the global thread, whose current read is cancelled.
void TCacheCeldas_GENERAL::Para_Carga(TElem& e) {
  TCeldaRaster_GENERAL* c = e.celda.get();
  {
    std::lock_guard<std::recursive_mutex> l(c->Seccion_Recursiva());
    if (c->Cargador) {
      c->Cargador->Monitor.Cancela();
      if (c->Cargador->Arranque_Pendiente.exchange(false)) c->Cargador->Arranca();
      return;
    }
  }
  TThreadCacheGlobal* g = global_.load();
  if (g && c->flag_thread_ahora.load()) g->Monitor.Cancela();
}

void TCacheCeldas_GENERAL::Para_Cargas_Capa(TCapaRaster_BASE* capa) {
  TCriticalSectionQOREntra s(&Seccion);
  for (int32_t i = elems_.Num_Elems() - 1; i >= 0; --i)
    if (elems_.Elem(i).capa == capa && elems_.Elem(i).identidad == capa->Identidad) Para_Carga(elems_.Elem(i));
}

// Removes the cells of a layer like the RMAP cache does, but first cancels their loads. After
// about 9 seconds cells that are merely held become orphans, whereas one being loaded is waited
// for without limit, since the loader writes into it.
void TCacheCeldas_GENERAL::VaciaCapa(TCapaRaster_BASE* capa) {
  Para_Cargas_Capa(capa);
  bool avisado = false;
  for (int intento = 0;; ++intento) {
    int pendientes = 0;
    bool cargando = false;
    {
      TCriticalSectionQOREntra s(&Seccion);
      for (int32_t i = elems_.Num_Elems() - 1; i >= 0; --i) {
        TElem& e = elems_.Elem(i);
        if (e.capa != capa || e.identidad != capa->Identidad) continue;
        TCeldaRaster_GENERAL* c = e.celda.get();
        const bool carga = c->flag_thread_ahora.load() || c->Tiene_Cargador();
        if (c->blocked_use.load() <= 0 && !carga) {
          elems_.Borra_Elem(i);
          continue;
        }
        // Repeated in every round, because a cell may have received a new loader since the last
        // one.
        Para_Carga(e);
        ++pendientes;
        cargando = cargando || carga;
        if (intento >= 100 && !carga) {
          // Held by a reader that does not let go: it stays, belonging to
          // nobody, until it is released and evicted.
          c->Esperando.store(false);
          c->Huerfana.store(true);
          e.capa = nullptr;
        }
      }
    }
    if (pendientes == 0) return;
    if (intento >= 100 && !avisado) {
      avisado = true;
      Envia_Aviso(1008,
                  ("TCacheCeldas_GENERAL::VaciaCapa: time-out: algun thread no acaba nth=" +
                   std::to_string(pendientes) + " umapa=" + std::string(capa->Visor->Nombre_Fichero.Texto()))
                      .c_str(),
                  1);
    }
    // A loader still reading into a cell must end before the level goes.
    if (intento >= 100 && !cargando) return;
    cache_celdas::Duerme_Ms(intento < 10 ? 10 : 100);
  }
}

// Gives the oldest cell that is neither held nor loading, and its index for deletion. Seccion must
// stay held until the index has been used.
TCeldaRaster_GENERAL* TCacheCeldas_GENERAL::Victima(int32_t& indice) {
  indice = -1;
  for (int32_t i = 0; i < elems_.Num_Elems(); ++i) {
    TElem& e = elems_.Elem(i);
    TCeldaRaster_GENERAL* c = e.celda.get();
    if (c->blocked_use.load() > 0 || c->flag_thread_ahora.load() || c->Tiene_Cargador()) continue;
    if (indice < 0 || e.sello < elems_.Elem(indice).sello) indice = i;
  }
  return indice >= 0 ? elems_.Elem(indice).celda.get() : nullptr;
}

void TCacheCeldas_GENERAL::Descarga_Antiguo() {
  {
    TCriticalSectionQOREntra s(&Seccion);
    if (elems_.Num_Elems() < 2) return;
    const double L = 0.9 * Presupuesto_Cache_MB();
    double M = double(Memoria_Total()) / (1 << 20);
    if (M > L) {
      int32_t i;
      TCeldaRaster_GENERAL* v = Victima(i);
      if (!v) {
        s.Sale();
        Envia_Aviso(1009, Idioma_Mapas.Texto(227), 1);
      } else {
        // With a budget of 80 MB, L is 72. Above it one cell goes, and more follow only while the
        // total exceeds 86.4. From 90 MB with cells of 1 MB four are deleted, ending at 86; later
        // calls bring the rest down one at a time.
        do {
          M -= double(v->Memoria()) / (1 << 20);
          elems_.Borra_Elem(i);
        } while (M > 1.2 * L && (v = Victima(i)) != nullptr);
      }
    }
  }
  const int64_t ahora = Ticks_Ms();
  // The sweep walks the whole list, so it runs only after kIntervalo_Barrido has passed since the
  // last one.
  if (ahora - ultimo_barrido_.load() > kIntervalo_Barrido) {
    Barre_Fallidas();
    ultimo_barrido_.store(ahora);
  }
}

void TCacheCeldas_GENERAL::Barre_Fallidas() {
  TCriticalSectionQOREntra s(&Seccion);
  for (int32_t i = elems_.Num_Elems() - 1; i >= 0; --i) {
    TCeldaRaster_GENERAL* c = elems_.Elem(i).celda.get();
    if (c->Cargada.load() || c->blocked_use.load() > 0 || c->flag_thread_ahora.load() || c->Tiene_Cargador()) continue;
    const DString e = c->Estado();
    // Deleting a failed cell lets the next request try it again. Those marked "Overzoom" stay, so
    // they are not read over and over, and an empty text means that no error was recorded.
    if (!e.Es_Vacia() && std::strcmp(e.Texto(), "Overzoom") != 0) elems_.Borra_Elem(i);
  }
}

void TCacheCeldas_GENERAL::Invalida_Filtros(TVisorSenderixFormat_BASE* visor) {
  std::unique_ptr<TBlockerCelda[]> b;
  int n = 0;
  {
    TCriticalSectionQOREntra s(&Seccion);
    b = std::make_unique<TBlockerCelda[]>(size_t(elems_.Num_Elems()) + 1);
    for (int32_t i = 0; i < elems_.Num_Elems(); ++i)
      if (elems_.Elem(i).celda->Visor == visor && elems_.Elem(i).celda->Cargada.load())
        b[n++].Block(elems_.Elem(i).celda.get());
  }
  cache_celdas::Invalida(b.get(), n);
}

void TCacheCeldas_GENERAL::Vecinas(TCeldaRaster_BASE* celda, VectorP<TDibIG>& imagenes, bool& pendiente,
                                   TBlockerCelda* blockers) {
  pendiente = false;
  imagenes.Vacia_Borrar(false);
  const int df[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
  for (int i = 0; i < 4; ++i) {
    // Tested for each side, because VaciaCapa can orphan the cell while its neighbours are being
    // fetched.
    if (!celda->Capa || celda->Huerfana.load()) break;
    TParamsSubTDib p;
    auto* v = static_cast<TCeldaRaster_GENERAL*>(
        Busca_o_Crea(celda->Capa, celda->Fila + df[i], celda->Columna + dc[i], &p, blockers[i]));
    if (!v) continue;
    if (v->Cargada.load())
      imagenes.Inserta(v->Imagen.get(), i);
    else if (v->En_Espera())
      pendiente = true;
  }
}

int64_t TCacheCeldas_GENERAL::Memoria_Total() {
  TCriticalSectionQOREntra s(&Seccion);
  int64_t t = 0;
  for (int32_t i = 0; i < elems_.Num_Elems(); ++i) t += elems_.Elem(i).celda->Memoria();
  return t;
}

int32_t TCacheCeldas_GENERAL::Num_Celdas() {
  TCriticalSectionQOREntra s(&Seccion);
  return elems_.Num_Elems();
}

// ---------------------------------------------------------------------------
// Loader threads.

TThreadCacheGlobal::~TThreadCacheGlobal() {
  // Parar has to be set before the event is raised. Woken earlier, the thread could find nothing
  // to do and go back to sleep, and Espera_Fin would not return.
  Monitor.Cancela();
  Parar.store(true);
  Evento.Activa();
  Espera_Fin();
}

void TThreadCacheGlobal::Run() {
  try {
    while (!Parar.load()) {
      // Tells Busca_o_Crea that the thread is idle and needs the event to go on.
      Esperando.store(true);
      Evento.Espera(TEventQOR::INFINITO);
      Esperando.store(false);
      while (!Parar.load()) {
        const bool hubo = cache_->Lee_Raster_Thread(nullptr, &Monitor);
        // A cancellation applies to the one load in progress, so it is cleared before the next
        // cell.
        Monitor.Flag_Cancelado.store(false);
        if (!hubo) break;
      }
    }
  } catch (...) {
    Envia_Aviso(1004, "TThreadCacheGlobal::Run() undef exception", 1);
  }
}

TThreadCacheCelda::TThreadCacheCelda(TCacheCeldas_GENERAL* cache, TCeldaRaster_GENERAL* celda)
    : TThreadQOR("TThreadCacheCelda"), cache_(cache), celda_(celda) {
  // The thread object frees itself when it ends, so nobody else deletes it. It is counted from its
  // creation, not from its start, which makes the cache's destructor wait for pending loaders too.
  Libera_Al_Terminar(true);
  cache_->Cargador_Creado();
}

void TThreadCacheCelda::Run() {
  TCacheCeldas_GENERAL* cache = cache_;
  Arranque_Pendiente.store(false);
  TBlockerCelda b(celda_);
  // Read once, so that a cancellation arriving during the load does not change the path taken at
  // the end.
  const bool cancelado = Monitor.Cancelado();
  if (cancelado) {
    Hecho.store(true);
    cache_celdas::Duerme_Ms(10);
  } else {
    try {
      cache->Lee_Raster_Thread(celda_, &Monitor);
    } catch (...) {
      Envia_Aviso(1005, "TThreadCacheCelda::Run() undef exception", 1);
    }
  }
  {
    // Cargador is cleared before the object frees itself, under the section that others hold while
    // using the pointer. A loader cancelled before it began leaves the loading flag alone, since
    // another caller may be loading the cell.
    std::lock_guard<std::recursive_mutex> l(celda_->Seccion_Recursiva());
    celda_->Cargador = nullptr;
    if (!cancelado) celda_->flag_thread_ahora.store(false);
  }
  // From here on the cell may go: it is no longer touched.
  b.Libera();
  // The place is returned before the pending loaders are looked at, so that one of them can take
  // it.
  if (Con_Plaza.exchange(false)) cache->Libera_Plaza();
  cache->Arranca_Pendientes();
  Hecho.store(true);
  // Last: the cache may free its cells, or itself, once this is counted out.
  cache->Cargador_Acabado();
}

// ---------------------------------------------------------------------------

TCacheCeldas& Cache_Celdas_RMAP() {
  static TCacheCeldas cache;
  return cache;
}

TCacheCeldas_GENERAL& Cache_Celdas_General() {
  // Its loaders use the disk cache: that one is made first and so goes last.
  Disco_Cache_Raster();
  static TCacheCeldas_GENERAL cache;
  return cache;
}
