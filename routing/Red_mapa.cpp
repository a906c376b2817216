// Routing network: node records, the cell cache, the settled marks of the
// search, road pieces between nodes and the pair of networks of a map.
#include "Red_mapa.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "Geometria.h"
#include "Polilineas.h"
#include "Posicion_red.h"

namespace {

// Goes from 0 to 1 at the first failed allocation of link marks and stays there, so it tells that
// memory ran out, not how often.
std::atomic<int> fallos_memoria_usados{0};

// Squared and in plain coordinate units, with no scaling of longitude by latitude. Whatever it is
// compared with has to be a squared value too, such as tolerancia2_.
double Distancia2(const TPuntoCoord& a, const TPuntoCoord& b) {
  const double dx = a.Longitud - b.Longitud, dy = a.Latitud - b.Latitud;
  return dx * dx + dy * dy;
}

}  // namespace

// ------------------------------------------------------------------ links

uint32_t red::Enlace_Compacto(int diferencia, int clase_velocidad, int tipo, int metros) {
  // From the low end: 10 bits of index difference, 4 of speed class, 3 of type, 15 of metres. Only
  // the metres are clamped; the rest are masked, so a value out of range wraps. Difference -1,
  // class 5, type 2 and 100 m give 0x3FF + 0x1400 + 0x8000 + 0xC80000 = 0xC897FF.
  return (uint32_t(diferencia) & 0x3FFu) | ((uint32_t(clase_velocidad) & 0xFu) << 10) |
         ((uint32_t(tipo) & 7u) << 14) | ((uint32_t(std::clamp(metros, 0, 32767))) << 17);
}

// Writes exactly 16 bytes at d, which the caller must have room for. The copies go through memcpy
// because d need not be aligned, as with the odd offset 13 of the turns.
void red::Enlace_Completo(uint8_t* d, int32_t objetivo, int32_t id_carretera, float longitud, int clase_velocidad,
                          int tipo, uint16_t giros, int restriccion, bool marca) {
  std::memcpy(d, &objetivo, 4);
  std::memcpy(d + 4, &id_carretera, 4);
  std::memcpy(d + 8, &longitud, 4);
  // The speed class has five bits here against four in the compact form. Class 5 with type 2 gives
  // 0x45.
  d[12] = uint8_t((clase_velocidad & 0x1F) | ((tipo & 7) << 5));
  std::memcpy(d + 13, &giros, 2);
  d[15] = uint8_t((restriccion & 0xF) | (marca ? 0x10 : 0));
}

// Gives both link forms the same word, that of bytes 12 to 15 of a full link. A compact link
// stores no turns or restriction, so its turn bits are all set and its top byte is zero: class 5
// with type 2 gives 0x00FFFF45.
uint32_t TNodoRed::Atributos(int i) const {
  if (!Compacto()) return Lee32(Enlace(i) + 12);
  return uint32_t(Clase_Velocidad(i) | (Tipo(i) << 5)) | 0x00FFFF00u;
}

int TNodoRed::Enlaces_Con_Velocidad() const {
  int n = 0;
  for (int i = 0; i < Num_Enlaces(); ++i) n += Clase_Velocidad(i) > 0;
  return n;
}

// Replaces any earlier set with one that is all clear. The extra byte keeps the array from being
// empty and covers a remainder: 16 bits take 3 bytes. On failure no set is left and the result is
// false.
bool TBitsUsados::Crea(int n) {
  bits_.reset(new (std::nothrow) uint8_t[size_t(std::max(n, 0)) / 8 + 1]());
  return bits_ != nullptr;
}

// ------------------------------------------------------------------ network

TRedMapa::TRedMapa(uint8_t modo_enlaces) : modo_enlaces_(modo_enlaces), pseudo_(std::make_unique<TPseudoRed>()) {
  celdas_.reserve(100);
}

TRedMapa::~TRedMapa() { Vacia(); }

void TRedMapa::Vacia() {
  // The search lock comes before the data lock, here and in the other methods that take both. The
  // reverse order in one place could deadlock two threads.
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  Vacia_Sin_Cerrojo();
}

// The caller holds both locks. Record pointers obtained earlier must not be used after this.
void TRedMapa::Vacia_Sin_Cerrojo() {
  pseudo_->Reinicia();
  enlace_mas_largo_ = -1;
  celdas_convertidas_ = false;
  Vacia_Datos();
  nodos_ = 0;
  tamano_registros_ = 0;
  fichero_ = nullptr;
  cerrojo_fichero_ = nullptr;
  reloj_ = 0;
  factor_velocidad_ = red::Factor_Velocidad_Antiguo;
  celdas_.clear();
  indice_celdas_.clear();
  // No real cell count equals this, so the next lookup rebuilds the index even if the new network
  // has as many cells as the old one.
  celdas_indexadas_ = SIZE_MAX;
  visitados_red_.Libera();
  ultima_usada_ = -1;
  ultima_encontrada_ = -1;
  cargadas_ = 0;
}

bool TRedMapa::Tiene_Datos() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  // A network of a single node counts as having no data.
  return nodos_ > 1;
}

bool TRedMapa::Cargada_Entera() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return Tiene_Tabla();
}

int32_t TRedMapa::Num_Nodos() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return nodos_;
}

int32_t TRedMapa::Tamano_Registros() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return tamano_registros_;
}

int TRedMapa::Num_Celdas() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return int(celdas_.size());
}

// Hands out the cell's description without its node data, so the caller holds nothing that a later
// unload could take away. An index out of range leaves the copy untouched.
bool TRedMapa::Celda(int i, TCeldaNodos& copia) const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  if (i < 0 || i >= int(celdas_.size())) return false;
  const TCeldaNodos& c = *celdas_[size_t(i)];
  copia.Min_X = c.Min_X;
  copia.Min_Y = c.Min_Y;
  copia.Max_X = c.Max_X;
  copia.Max_Y = c.Max_Y;
  copia.Primero = c.Primero;
  copia.Ultimo = c.Ultimo;
  copia.Tamano_Crudo = c.Tamano_Crudo;
  copia.Tamano_Comprimido = c.Tamano_Comprimido;
  copia.Posicion_Bloque = c.Posicion_Bloque;
  copia.Sello = c.Sello;
  copia.Enlace_Mas_Largo = c.Enlace_Mas_Largo;
  copia.Cargas = c.Cargas;
  copia.Ordenada = c.Ordenada;
  copia.Datos.Vacia_Datos();
  return true;
}

int TRedMapa::Celdas_Cargadas() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return cargadas_;
}

char TRedMapa::Version() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return version_;
}

double TRedMapa::Factor_Velocidad() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return factor_velocidad_;
}

double TRedMapa::Tolerancia() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return tolerancia_;
}

double TRedMapa::Tolerancia2() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return tolerancia2_;
}

void TRedMapa::Pon_Tolerancia2(double t2) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  tolerancia2_ = t2;
}

int TRedMapa::Datum_Fichero() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return datum_fichero_;
}

int TRedMapa::Datum_Memoria() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return datum_memoria_;
}

// ------------------------------------------------------------------ nodes

const TNodoRed* TRedMapa::Nodo(int32_t n) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return Nodo_Sin_Cerrojo(n);
}

bool TRedMapa::Pseudo_Visible() const {
  return pseudo_->Activa() && pseudo_->Hilo() == std::this_thread::get_id();
}

const TNodoRed* TRedMapa::Nodo_Sin_Cerrojo(int32_t n) {
  // An index the pseudo network does not answer falls through to the stored record, so during a
  // search only the few nodes around the two ends differ.
  if (Pseudo_Visible())
    if (const TNodoRed* p = pseudo_->Nodo(n)) return p;
  return Nodo_Real(n);
}

// With cells in use, the pointer lasts only while its cell stays loaded. A later call for another
// node may unload that cell, so callers should not keep it across calls without care.
const TNodoRed* TRedMapa::Nodo_Real(int32_t n) {
  if (n < 0) return nullptr;
  if (Tiene_Tabla()) return n < nodos_ ? Tabla[size_t(n)] : nullptr;
  if (ultima_usada_ >= 0 && ultima_usada_ < int(celdas_.size())) {
    TCeldaNodos& c = *celdas_[size_t(ultima_usada_)];
    if (c.Contiene_Nodo(n) && c.Cargada()) {
      // The clock moves only when another cell was stamped last. A run of hits in one cell
      // therefore leaves it alone, while the cell still ends up as the newest.
      if (c.Sello != reloj_) c.Sello = ++reloj_;
      return c.Datos.Tabla[size_t(n - c.Primero)];
    }
  }
  const int ic = Celda_Sin_Cerrojo(n);
  if (ic < 0) return nullptr;
  // Set before loading, so that Coordenadas_Sin_Cerrojo can find the cell afterwards. If the load
  // fails the index stays, and the Cargada test above keeps it from being used.
  ultima_usada_ = ic;
  if (!Carga_Celda(ic)) return nullptr;
  TCeldaNodos& c = *celdas_[size_t(ic)];
  return c.Datos.Tabla[size_t(n - c.Primero)];
}

// The array holds longitude and latitude in turn, n pairs in all. Each conversion is rounded back
// to float.
void TRedMapa::Convierte_Coordenadas(float* xy, int32_t n, int de, int a) {
  if (!xy) return;
  for (int32_t i = 0; i < n; ++i) {
    TPuntoCoord c(xy[2 * size_t(i)], xy[2 * size_t(i) + 1]);
    c.Cambia_Datum(de, a);
    xy[2 * size_t(i)] = float(c.Longitud);
    xy[2 * size_t(i) + 1] = float(c.Latitud);
  }
}

bool TRedMapa::Carga_Celda(int ic) {
  TCeldaNodos& c = *celdas_[size_t(ic)];
  if (!c.Cargada() && !fichero_) return false;
  // Noted before Carga, since afterwards a fresh read looks the same as a cell already in memory.
  // Without the distinction, a cell converted earlier would be shifted a second time.
  const bool leida = !c.Cargada();
  if (!c.Carga(fichero_, cerrojo_fichero_, reloj_, cargadas_, version_, metodo_)) return false;
  // A cell comes from the file in the file's datum; the cells already in
  // memory were converted when the datum changed.
  if (leida && datum_fichero_ >= 0 && datum_memoria_ >= 0 && datum_fichero_ != datum_memoria_)
    Convierte_Coordenadas(c.Datos.Coordenadas.get(), c.Num_Nodos(), datum_fichero_, datum_memoria_);
  // Room is made after the load, so the count may pass the limit for a moment. The unloading goes
  // by the oldest stamp.
  Descarga_Antigua();
  return true;
}

bool TRedMapa::Coordenadas_Nodo(int32_t n, float& x, float& y) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return Coordenadas_Sin_Cerrojo(n, x, y);
}

bool TRedMapa::Coordenadas_Sin_Cerrojo(int32_t n, float& x, float& y) {
  // Negative indexes exist only in the pseudo network. The edited copies of real nodes keep their
  // positive index, and their position is read from the stored data below.
  if (n < 0) return Pseudo_Visible() && pseudo_->Coordenadas(n, x, y);
  if (Tiene_Tabla()) {
    if (n >= nodos_ || !Coordenadas) return false;
    x = Coordenadas[2 * size_t(n)];
    y = Coordenadas[2 * size_t(n) + 1];
    return true;
  }
  // Called for its side effect: it loads the cell and leaves its number in ultima_usada_, which
  // the next line relies on. Both steps need the same hold of the lock.
  if (!Nodo_Real(n)) return false;
  const TCeldaNodos& c = *celdas_[size_t(ultima_usada_)];
  const size_t i = size_t(n - c.Primero);
  x = c.Datos.Coordenadas[2 * i];
  y = c.Datos.Coordenadas[2 * i + 1];
  return true;
}

bool TRedMapa::Punto_Nodo(int32_t n, TPuntoCoord& p) {
  float x, y;
  if (!Coordenadas_Nodo(n, x, y)) return false;
  p = TPuntoCoord(x, y, 0);
  return true;
}

int TRedMapa::Celda_De_Nodo(int32_t n) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return Celda_Sin_Cerrojo(n);
}

int TRedMapa::Celda_Sin_Cerrojo(int32_t n) {
  const int num = int(celdas_.size());
  // Neighbouring requests tend to fall in the same cell, so the last one found is tried before any
  // search.
  if (ultima_encontrada_ >= 0 && ultima_encontrada_ < num && celdas_[size_t(ultima_encontrada_)]->Contiene_Nodo(n))
    return ultima_encontrada_;
  if (celdas_indexadas_ != celdas_.size()) Indexa_Celdas();
  ultima_encontrada_ = Busca_Celda(n);
  return ultima_encontrada_;
}

// Needs an index that is up to date and changes nothing, which lets the search call it without the
// data lock. Returns -1 when no cell holds the node.
int TRedMapa::Busca_Celda(int32_t n) const {
  const int num = int(celdas_.size());
  int encontrada = -1;
  if (celdas_consecutivas_) {
    const int32_t base = celdas_.front()->Primero;
    if (n >= base && n <= celdas_.back()->Ultimo) {
      // The bucket gives the first cell that reaches the bucket's start, and the walk goes on to
      // the one that reaches n. It must end, because n is no greater than the last cell's end.
      size_t i = size_t(indice_celdas_[size_t(n - base) >> Bits_Indice_Celdas]);
      while (celdas_[i]->Ultimo < n) ++i;
      if (celdas_[i]->Contiene_Nodo(n)) encontrada = int(i);
    }
    return encontrada;
  }
  // With gaps between cells, a binary search over cells in ascending order. For cells 0-9, 20-29
  // and 40-49, node 45 moves the lower bound to the third cell and ends the loop there.
  int bajo = 0, alto = num - 1;
  while (bajo < alto && encontrada < 0) {
    const int medio = (bajo + alto) / 2;
    const TCeldaNodos& c = *celdas_[size_t(medio)];
    if (c.Contiene_Nodo(n))
      encontrada = medio;
    else if (n < c.Primero)
      alto = medio - 1;
    else
      bajo = medio + 1;
  }
  // The loop stops without testing the last candidate, so it is tested here. Crossed bounds mean
  // that the node lies outside the cells.
  if (encontrada < 0 && bajo == alto && bajo >= 0 && bajo < num && celdas_[size_t(bajo)]->Contiene_Nodo(n))
    encontrada = bajo;
  return encontrada;
}

// The same lookup for the marks, with the hint owned by the caller instead of the shared
// ultima_encontrada_, which is written under the data lock. A miss keeps the old hint.
int TRedMapa::Celda_Marcas(int32_t n, int& pista) const {
  if (pista >= 0 && pista < int(celdas_.size()) && celdas_[size_t(pista)]->Contiene_Nodo(n)) return pista;
  const int c = Busca_Celda(n);
  if (c >= 0) pista = c;
  return c;
}

void TRedMapa::Indexa_Celdas() {
  // Recorded before the checks, so a network that turns out not to be consecutive is not examined
  // again at each lookup.
  celdas_indexadas_ = celdas_.size();
  indice_celdas_.clear();
  celdas_consecutivas_ = !celdas_.empty() && celdas_.front()->Primero >= 0;
  for (size_t i = 0; i < celdas_.size() && celdas_consecutivas_; ++i) {
    const TCeldaNodos& c = *celdas_[i];
    // An empty cell, ending one before its start, is allowed: 0-9, 10-9, 10-19 still count as
    // consecutive. A gap or an overlap sends lookups to the binary search.
    if (c.Ultimo < c.Primero - 1 || (i > 0 && c.Primero != celdas_[i - 1]->Ultimo + 1)) celdas_consecutivas_ = false;
  }
  if (!celdas_consecutivas_ || celdas_.back()->Ultimo < celdas_.front()->Primero) {
    celdas_consecutivas_ = false;
    return;
  }
  const int64_t base = celdas_.front()->Primero;
  const int64_t cubos = ((int64_t(celdas_.back()->Ultimo) - base) >> Bits_Indice_Celdas) + 1;
  indice_celdas_.resize(size_t(cubos));
  // Cell and bucket only move forward, so one pass fills the whole index.
  size_t i = 0;
  for (int64_t b = 0; b < cubos; ++b) {
    const int64_t primero = base + (b << Bits_Indice_Celdas);
    while (celdas_[i]->Ultimo < primero) ++i;
    indice_celdas_[size_t(b)] = int32_t(i);
  }
}

int TRedMapa::Celda_En_Punto(double x, double y) const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  for (size_t i = 0; i < celdas_.size(); ++i) {
    const TCeldaNodos& c = *celdas_[i];
    // The upper edges are excluded, so a point on the border between two adjoining cells belongs
    // to just one of them.
    if (c.Min_X <= x && x < c.Max_X && c.Min_Y <= y && y < c.Max_Y) return int(i);
  }
  return -1;
}

// ------------------------------------------------------------------ cell cache

void TRedMapa::Descarga_Antigua() {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  while (cargadas_ > red::Max_Celdas_Cargadas) {
    int vieja = -1;
    for (size_t i = 0; i < celdas_.size(); ++i) {
      const TCeldaNodos& c = *celdas_[i];
      if (c.Cargada() && (vieja < 0 || c.Sello < celdas_[size_t(vieja)]->Sello)) vieja = int(i);
    }
    // The count claims loaded cells but none is found. Resetting it brings it back in line and
    // ends the loop.
    if (vieja < 0) {
      cargadas_ = 0;
      break;
    }
    // Only the node data go. The settled marks belong to the cell itself, so a search under way
    // keeps them when the cell is unloaded.
    celdas_[size_t(vieja)]->Datos.Vacia_Datos();
    if (ultima_usada_ == vieja) ultima_usada_ = -1;
    --cargadas_;
  }
}

void TRedMapa::Descarga_Celdas() {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  for (auto& c : celdas_) c->Datos.Vacia_Datos();
  cargadas_ = 0;
  ultima_usada_ = -1;
  ultima_encontrada_ = -1;
}

// ------------------------------------------------------------------ settled marks

void TRedMapa::Borra_Usados() {
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  // The search finds the cells of its marks through the index without the
  // lock: it is built here, and stays as it is until the cells change.
  if (celdas_indexadas_ != celdas_.size()) Indexa_Celdas();
  visitados_red_.Libera();
  // Dropping the marks instead of zeroing them means that cells the next search never reaches cost
  // no memory.
  for (auto& c : celdas_) {
    c->Visitados.Libera();
    c->Enlaces_Usados.reset();
    c->Cargas = 0;
  }
}

// For callers outside a search. It brings the index up to date under the data lock, then reads the
// marks under the search lock alone.
bool TRedMapa::Esta_Usado(int32_t nodo, int32_t desde, int k) {
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  {
    std::lock_guard<std::recursive_mutex> l(cerrojo_);
    if (celdas_indexadas_ != celdas_.size()) Indexa_Celdas();
  }
  int pista = -1;
  return Esta_Usado_Sin_Cerrojo(nodo, desde, k, pista);
}

bool TRedMapa::Esta_Usado_Sin_Cerrojo(int32_t nodo, int32_t desde, int k, int& pista) const {
  // The start counts as settled from the outset, so no path returns to it. The destination never
  // does, so it can be reached from either end of its link.
  if (nodo == red::Pseudo_Origen) return true;
  if (nodo == red::Pseudo_Destino) return false;
  // In mode 1 a mark belongs to link k leaving desde, so a node reached over one link stays open
  // over the others. There are eight bits per node, and a higher k relies on the node's own mark.
  if (modo_enlaces_ == 1 && desde >= 0 && k >= 0 && k < 8) {
    const int ic = Celda_Marcas(desde, pista);
    if (ic >= 0) {
      const TCeldaNodos& c = *celdas_[size_t(ic)];
      if (c.Enlaces_Usados && ((c.Enlaces_Usados[size_t(desde - c.Primero)] >> k) & 1)) return true;
    }
  }
  const int ic = Celda_Marcas(nodo, pista);
  if (ic < 0) return false;
  const TCeldaNodos& c = *celdas_[size_t(ic)];
  return c.Visitados.Bit(nodo - c.Primero);
}

void TRedMapa::Marca_Usado(int32_t nodo, int32_t desde, int k) {
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  {
    std::lock_guard<std::recursive_mutex> l(cerrojo_);
    if (celdas_indexadas_ != celdas_.size()) Indexa_Celdas();
  }
  int pista = -1;
  Marca_Usado_Sin_Cerrojo(nodo, desde, k, pista);
}

void TRedMapa::Marca_Usado_Sin_Cerrojo(int32_t nodo, int32_t desde, int k, int& pista) {
  if (nodo < 0) return;
  if (modo_enlaces_ == 1 && desde >= 0) {
    const int ic = Celda_Marcas(desde, pista);
    if (ic >= 0) {
      TCeldaNodos& c = *celdas_[size_t(ic)];
      if (!c.Enlaces_Usados) {
        // One byte per node of the cell, made at the first mark. Leaving node 105 by link 3 in a
        // cell that starts at 100 sets 0x08 in byte 5.
        c.Enlaces_Usados.reset(new (std::nothrow) uint8_t[size_t(std::max(c.Num_Nodos(), 1))]());
        // The search goes on without link marks for this cell: the code below marks the whole node
        // instead, which closes it to its other links too.
        if (!c.Enlaces_Usados) {
          int cero = 0;
          fallos_memoria_usados.compare_exchange_strong(cero, 1);
        }
      }
      if (c.Enlaces_Usados && k >= 0 && k < 8) {
        c.Enlaces_Usados[size_t(desde - c.Primero)] |= uint8_t(1u << k);
        return;
      }
    }
  }
  // Reached in mode 0, when the previous node is a pseudo one, when k does not fit in the byte, or
  // after a failed allocation.
  const int ic = Celda_Marcas(nodo, pista);
  if (ic < 0) return;
  TCeldaNodos& c = *celdas_[size_t(ic)];
  if (!c.Visitados.Existe() && !c.Visitados.Crea(c.Num_Nodos())) return;
  c.Visitados.Pon(nodo - c.Primero);
}

int TRedMapa::Fallos_Memoria_Usados() { return fallos_memoria_usados.load(); }

// ------------------------------------------------------------------ road pieces

bool TRedMapa::Tramo_Entre_Nodos(const TPolilineaCoords& p, const TPuntoCoord& a, const TPuntoCoord& b,
                                 int& primero, int& ultimo, bool& invertido) const {
  double umbral_a, umbral_b;
  {
    std::lock_guard<std::recursive_mutex> l(cerrojo_);
    // Squared thresholds, copied so that the scan runs without the lock. Each then shrinks to the
    // best distance so far, which leaves the nearest vertex, the first one on a tie.
    umbral_a = umbral_b = 2 * tolerancia2_;
  }
  int ia = -1, ib = -1;
  const int n = p.Num_Puntos();
  for (int i = 0; i < n; ++i) {
    const TPuntoCoord& v = p.Punto(i);
    const double da = Distancia2(v, a), db = Distancia2(v, b);
    if (da < umbral_a) {
      ia = i;
      umbral_a = da;
    }
    if (db < umbral_b) {
      ib = i;
      umbral_b = db;
    }
  }
  if (ib >= 0 && ia < 0) {
    // A lies on a segment rather than on a vertex: the nearest segment within
    // the threshold, its start vertex standing for the segment.
    const vector2D q(a.Longitud, a.Latitud);
    double mejor = umbral_a;
    int segmento = -1;
    for (int i = 0; i + 1 < n; ++i) {
      const vector2D u(p.Punto(i).Longitud, p.Punto(i).Latitud), w(p.Punto(i + 1).Longitud, p.Punto(i + 1).Latitud);
      const double d = Distancia_Punto_Segmento(q, u, w, nullptr);
      if (d >= 0 && d * d < mejor) {
        mejor = d * d;
        segmento = i;
      }
    }
    // Takes the end of the segment that faces B, so the piece does not reach back past A. On
    // segment 3-4, B at vertex 7 gives 4 and B at vertex 1 gives 3.
    if (segmento >= 0) ia = segmento < ib ? segmento + 1 : segmento;
  }
  if (ia < 0 || ib < 0 || ia == ib) return false;
  // The range is returned in ascending order, and this flag alone tells that going from A to B
  // runs against the polyline.
  invertido = ia > ib;
  primero = std::min(ia, ib);
  ultimo = std::max(ia, ib);
  return true;
}

bool TRedMapa::Proyecta_En_Tramo(const TPolilineaCoords& p, int primero, int ultimo, const TPuntoCoord& punto,
                                 double& mejor2, TPuntoCoord& cercano, float& posicion) const {
  // The range is clipped to the polyline. An empty one ends at -1, so neither loop runs and the
  // result is false.
  primero = std::max(primero, 0);
  ultimo = std::min(ultimo, p.Num_Puntos() - 1);
  bool tomado = false;
  for (int i = primero; i <= ultimo; ++i) {
    const double d2 = Distancia2(p.Punto(i), punto);
    // mejor2 carries the best squared distance in and out, so a caller can try several roads in
    // turn. The outputs change only for a point strictly nearer than that.
    if (d2 < mejor2) {
      mejor2 = d2;
      cercano = p.Punto(i);
      posicion = float(i);
      tomado = true;
    }
  }
  if (tomado) return true;
  double r = std::sqrt(mejor2);
  const vector2D q(punto.Longitud, punto.Latitud);
  for (int i = primero + 1; i <= ultimo; ++i) {
    const vector2D u(p.Punto(i - 1).Longitud, p.Punto(i - 1).Latitud), w(p.Punto(i).Longitud, p.Punto(i).Latitud);
    // Skips the costlier distance when the point lies outside the segment's box widened by r. With
    // r = 2 and a segment from x = 10 to 20, a point at x = 23 cannot be near enough.
    if (q.x < std::min(u.x, w.x) - r || q.x > std::max(u.x, w.x) + r || q.y < std::min(u.y, w.y) - r ||
        q.y > std::max(u.y, w.y) + r)
      continue;
    vector2D pie;
    const double d = Distancia_Punto_Segmento(q, u, w, &pie);
    if (d > 0 && d < r) {
      r = d;
      cercano = TPuntoCoord(pie.x, pie.y, 0);
      posicion = float(i + 0.5);
      tomado = true;
    }
  }
  // Squared again, so that the next call compares like with like.
  if (tomado) mejor2 = r * r;
  return tomado;
}

// ------------------------------------------------------------------ datum, memory

void TRedMapa::Cambia_Datum(int de, int a) {
  // A search reads the positions of a network held whole without the lock.
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  if (Tiene_Tabla()) {
    Convierte_Coordenadas(Coordenadas.get(), nodos_, de, a);
  } else {
    // Only cells in memory are converted here. The others are converted by Carga_Celda when read,
    // from the file's datum to the one stored at the end of this method.
    for (auto& c : celdas_)
      if (c->Cargada()) Convierte_Coordenadas(c->Datos.Coordenadas.get(), c->Num_Nodos(), de, a);
    if (de != a) celdas_convertidas_ = true;
  }
  datum_memoria_ = a;
}

// A partial figure: it covers the node table with its records and the cell descriptions, but not
// coordinates, loaded cell data or marks.
int64_t TRedMapa::Memoria() const {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  int64_t m = 0;
  if (Tiene_Tabla()) m += int64_t(nodos_) * int64_t(sizeof(TNodoRed*)) + tamano_registros_;
  return m + int64_t(celdas_.size()) * int64_t(sizeof(TCeldaNodos));
}

// ------------------------------------------------------------------ pair of networks

TRedesMapa::TRedesMapa()
    : detallada_(std::make_unique<TRedMapa>(1)), principal_(std::make_unique<TRedMapa>(0)) {}

TRedesMapa::~TRedesMapa() = default;

// Takes ownership and destroys the networks held before, so pointers to them end here. Either
// argument may be null, and the methods below check for it.
void TRedesMapa::Pon_Redes(std::unique_ptr<TRedMapa> detallada, std::unique_ptr<TRedMapa> principal) {
  detallada_ = std::move(detallada);
  principal_ = std::move(principal);
}

std::unique_ptr<TRedMapa> TRedesMapa::Cambia_Red(bool principal, std::unique_ptr<TRedMapa> red) {
  // After the swap the parameter holds the old network, which goes back to the caller as its new
  // owner instead of being destroyed.
  std::swap(principal ? principal_ : detallada_, red);
  return red;
}

void TRedesMapa::Vacia() {
  if (detallada_) detallada_->Vacia();
  if (principal_) principal_->Vacia();
}

void TRedesMapa::Cambia_Datum(int de, int a) {
  if (detallada_) detallada_->Cambia_Datum(de, a);
  if (principal_) principal_->Cambia_Datum(de, a);
}

int64_t TRedesMapa::Memoria() const {
  return (detallada_ ? detallada_->Memoria() : 0) + (principal_ ? principal_->Memoria() : 0);
}

void TRedesMapa::Pinta(IDCcoord& dc) {
  // The main network is drawn first, so the detailed one lands on top where they overlap.
  if (principal_ && principal_->Tiene_Datos()) principal_->Pinta(dc);
  if (detallada_) detallada_->Pinta(dc);
}
