/*
 * Opens an MPVF map, draws it and answers questions about roads and addresses without loading the
 * whole of it. Lee_Fichero reads the header sections and the level headers, while the cells stay
 * on disk until a level asks for one. Cells then come from a single cache shared by the maps, the
 * drawing threads and the router, which hands them out as shared pointers. A level finds a cell
 * through its table of file offsets, so its header must be read before any cell lookup.
 * Coordinates enter and leave through A_Mapa and De_Mapa, which convert between the configured
 * datum and the map's own units.
 */
#include "Mapa_vectorial_fast.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "Avisos.h"
#include "Config_gps.h"
#include "Crea_mpvf.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Geocode.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Indice_geocodes.h"
#include "Nom_fitx.h"
#include "Polilineas.h"
#include "Transferencia_fd.h"
#include "Transformaciones.h"
#include "Valor_campo.h"
#include "Zona_mapa.h"

// ---------------------------------------------------------------------------
// The map file.

bool TFicheroThreaded::Abre_Lector() {
  // Opens a second descriptor on the file that Fichero already holds, so that cell blocks can be
  // read with pread, which moves no shared file position and therefore needs no lock. On failure
  // the reader stays closed and TCacheCeldas_MPVF::Celda reads through the locked file instead.
  Cierra_Lector();
  if (!Fichero.Esta_Abierto()) return false;
  const int d = ::open(Fichero.Nombre().Texto(), O_RDONLY | O_CLOEXEC);
  if (d < 0) return false;
  const int64_t inicio = Fichero.Inicio_Ventana(), tamano = Fichero.Tamano64();
  struct stat st;
  // Another file by now under that name is not read in its place.
  if (::fstat(d, &st) != 0 || inicio < 0 || tamano < 0 || int64_t(st.st_size) < inicio + tamano) {
    ::close(d);
    return false;
  }
  descriptor_ = d;
  inicio_ = inicio;
  tamano_ = tamano;
  return true;
}

void TFicheroThreaded::Cierra_Lector() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  inicio_ = tamano_ = 0;
}

// Positions count from the start of the file's window, not of the disk file. The limit is tested
// by subtraction so that a huge n cannot overflow: in a window of 1000 bytes, 20 bytes at 990 are
// refused because 20 > 10. A closed reader has size 0 and refuses any read of one byte or more.
bool TFicheroThreaded::Lee_En(int64_t posicion, void* bytes, int64_t n) const {
  if (posicion < 0 || n < 0 || n > tamano_ - posicion) return false;
  return Transfiere_Todo(descriptor_, inicio_ + posicion, static_cast<char*>(bytes), n, ::pread);
}

namespace {

// A compressed cell block read at its offsets, without the file's lock.
bool Lee_Bloque_Sin_Cerrojo(const TFicheroThreaded& fichero, const TCapaVectorialFast& nivel, int fila, int columna,
                            std::vector<uint8_t>& bloque, int32_t& tamano) {
  // The table holds 8-byte offsets row by row. With Nx = 10, row 2 and column 3, the entry lies 8
  // * (3 + 20) = 184 bytes after the table's start. Row and column must already be in range, which
  // the cache checks before calling.
  const int64_t entrada = nivel.Offset_Tabla + 8 * (int64_t(columna) + int64_t(fila) * nivel.Nx);
  int64_t offset = 0;
  int32_t palabras[2];
  if (!fichero.Lee_En(entrada, &offset, 8) || offset <= 0 || offset >= fichero.Tamano() ||
      !fichero.Lee_En(offset, palabras, 8))
    return false;
  // A block starts with two 4-byte words, the packed size and the unpacked size, and its data
  // follows at offset + 8. The packed size is checked against what is left of the file before the
  // buffer is resized, so a damaged size cannot ask for a huge allocation.
  const int32_t comprimido = dib_vect::Tamanyo_De_Palabra(palabras[0]);
  tamano = dib_vect::Tamanyo_De_Palabra(palabras[1]);
  if (comprimido <= 0 || tamano < 0 || comprimido > fichero.Tamano() - offset - 8) return false;
  bloque.resize(size_t(comprimido));
  return fichero.Lee_En(offset + 8, bloque.data(), comprimido);
}

}  // namespace

// ---------------------------------------------------------------------------
// The cell cache.

TCacheCeldas_MPVF& Cache_Celdas_MPVF() {
  // Built on first use; the language runs this initialisation once even when several threads
  // arrive together.
  static TCacheCeldas_MPVF cache;
  return cache;
}

std::shared_ptr<TCeldaMapaVectFast> TCacheCeldas_MPVF::Celda(TFicheroThreaded& fichero, TCapaVectorialFast& nivel,
                                                             int fila, int columna) {
  {
    // The cache's lock covers the search but not the disk read below, so one slow cell does not
    // hold up threads whose cells are already here. The price is that two threads may read the
    // same cell, which the second search settles.
    std::lock_guard<std::mutex> l(cerrojo_);
    for (Entrada& e : entradas_)
      if (e.Nivel == &nivel && e.Fila == fila && e.Columna == columna) {
        // The stamp comes from a growing counter, so the smallest stamp marks the cell that has
        // gone unused the longest.
        e.Sello = contador_++;
        return e.Celda;
      }
  }
  // The range is checked before the table entry is computed; a column equal to Nx would otherwise
  // land on the first entry of the next row.
  if (fila < 0 || columna < 0 || fila >= nivel.Ny || columna >= nivel.Nx) return nullptr;
  auto celda = std::make_shared<TCeldaMapaVectFast>(nivel.Indice, columna, fila);
  bool ok = false;
  TMapaVectorialFast& m = *nivel.Mapa;
  const uint8_t* clave = m.Clave.empty() ? nullptr : m.Clave.data();
  // A compressed block is only read under the file's lock; inflating and
  // reading it there would keep the other drawing threads and the router
  // waiting for this one's work.
  std::vector<uint8_t> bloque;
  int32_t tamano = 0;
  bool leido = false;
  // There are three ways to read a cell. With mode 1 and an open reader the packed block is
  // fetched without the file's lock; with mode 1 and no reader it is fetched under the lock; in
  // other modes the cell is parsed from the file while the lock is held. The first two set leido
  // and leave the unpacking for after the lock; the third sets ok directly.
  if (m.Modo_Celdas == 1 && fichero.Lector_Abierto()) {
    leido = Lee_Bloque_Sin_Cerrojo(fichero, nivel, fila, columna, bloque, tamano);
  } else {
    TCriticalSectionQOREntra l(&fichero.Cerrojo);
    TFicheroQOR& f = fichero.Fichero;
    try {
      const int64_t entrada = nivel.Offset_Tabla + 8 * (int64_t(columna) + int64_t(fila) * nivel.Nx);
      int64_t offset = 0;
      if (f.Lee_En(entrada, &offset, 8) && offset > 0 && offset < f.Tamano64() && f.Posiciona64(offset)) {
        if (m.Modo_Celdas == 1)
          leido = TDibVect::Lee_Bloque(f, bloque, tamano);
        else
          ok = celda->Lee(f, m.Modo_Celdas, clave, int(m.Clave.size()), m.Capas.get(), m.Version_Bloques());
      }
    } catch (...) {
      // An exception while reading counts as an unreadable cell, so it does not escape into the
      // drawing or routing code that asked.
      ok = leido = false;
    }
  }
  if (leido) ok = celda->Lee_Comprimido(bloque, tamano, clave, int(m.Clave.size()), m.Capas.get(), m.Version_Bloques());
  // Nothing is stored for a cell that fails, so the next request tries the file again and warns
  // again. A table entry of 0 also ends here. Callers must expect null.
  if (!ok) {
    DString t;
    t.Formatea("MPVF: cell %d,%d of level %d of %s cannot be read", columna, fila, nivel.Indice,
               m.Fichero.Cadena.Texto());
    Envia_Aviso(16121, t.Texto(), 4);
    return nullptr;
  }
  std::lock_guard<std::mutex> l(cerrojo_);
  // Another thread may have read the same cell meanwhile: keep one.
  for (Entrada& e : entradas_)
    if (e.Nivel == &nivel && e.Fila == fila && e.Columna == columna) {
      e.Sello = contador_++;
      return e.Celda;
    }
  // Room is made before inserting, one cell at most. If threads hold every cell, nothing is
  // evicted and the cache grows past its limit for the time being.
  if (int(entradas_.size()) > limite_ - 1) {
    // The least recently used cell that no thread holds goes.
    int victima = -1;
    // A use count of 1 means that only the cache refers to the cell. With stamps 5, 9 and 7, where
    // the cell stamped 5 is still being drawn, the one stamped 7 goes.
    for (int i = 0; i < int(entradas_.size()); ++i) {
      if (entradas_[size_t(i)].Celda.use_count() > 1) continue;
      if (victima < 0 || entradas_[size_t(i)].Sello < entradas_[size_t(victima)].Sello) victima = i;
    }
    if (victima >= 0) entradas_.erase(entradas_.begin() + victima);
  }
  entradas_.push_back({celda, &nivel, columna, fila, contador_++});
  return celda;
}

// Entries are keyed by the level's address. They must go when the level does, because a later
// level allocated at the same address would otherwise be given the old map's cells. A cell still
// held by a thread lives on through its shared pointer.
void TCacheCeldas_MPVF::Quita_Capa(const TCapaVectorialFast* nivel) {
  std::lock_guard<std::mutex> l(cerrojo_);
  entradas_.erase(std::remove_if(entradas_.begin(), entradas_.end(), [&](const Entrada& e) { return e.Nivel == nivel; }),
                  entradas_.end());
}

int64_t TCacheCeldas_MPVF::Memoria() {
  std::lock_guard<std::mutex> l(cerrojo_);
  int64_t n = 0;
  // The sum is taken over what the cache holds, so a cell already dropped but still in use by a
  // thread is not counted.
  for (const Entrada& e : entradas_) n += e.Celda->Tamanyo_Memoria();
  return n;
}

int TCacheCeldas_MPVF::Num_Celdas() {
  std::lock_guard<std::mutex> l(cerrojo_);
  return int(entradas_.size());
}

void TCacheCeldas_MPVF::Vacia() {
  std::lock_guard<std::mutex> l(cerrojo_);
  entradas_.clear();
}

// The limit is kept at 1 or more. Lowering it evicts nothing here; cells go later, one per
// insertion at most.
void TCacheCeldas_MPVF::Pon_Limite(int n) {
  std::lock_guard<std::mutex> l(cerrojo_);
  limite_ = std::max(1, n);
}

// ---------------------------------------------------------------------------
// Levels.

TCapaVectorialFast::TCapaVectorialFast(TMapaVectorialFast* mapa, int indice) : Mapa(mapa), Indice(indice) {}

TCapaVectorialFast::~TCapaVectorialFast() { Cache_Celdas_MPVF().Quita_Capa(this); }

// Reads the grid size and the threshold once, from Offset_Cabecera, which must be set before. The
// 16 bytes asked for are two 4-byte integers and an 8-byte real. Lee_Fichero calls this while it
// already holds the file's lock, so that lock has to be one that the same thread can take twice.
bool TCapaVectorialFast::Lee_Cabecera() {
  if (Cabecera_Leida) return true;
  TCriticalSectionQOREntra l(&Mapa->Fichero_Mapa.Cerrojo);
  TFicheroQOR& f = Mapa->Fichero_Mapa.Fichero;
  if (!f.Posiciona64(Offset_Cabecera) || f.Tamano64() - Offset_Cabecera < 16) return false;
  Nx = f.Lee_Entero();
  Ny = f.Lee_Entero();
  Umbral = f.Lee_Real();
  Offset_Tabla = f.Posicion64();
  // The table's size divided, not multiplied: nx x ny x 8 can overflow.
  if (Nx < 0 || Ny < 0 || int64_t(Nx) * Ny > (f.Tamano64() - Offset_Tabla) / 8) {
    Nx = Ny = 0;
    return false;
  }
  // Levels share the map's rectangle and differ in how finely they divide it, so a cell's size
  // follows from Nx and Ny alone.
  Left = Mapa->Left;
  Right = Mapa->Right;
  Top = Mapa->Top;
  Bottom = Mapa->Bottom;
  Cabecera_Leida = true;
  return true;
}

// Writes the header and a table of zeros, and remembers both offsets so that the cell offsets can
// be filled in afterwards. An entry left at 0 is one that the cache refuses to read. Returns the
// number of cells, 0 for an empty grid, which gets no table.
int32_t TCapaVectorialFast::Graba_Cabecera(TFicheroQOR& f) {
  Offset_Cabecera = f.Posicion64();
  f.Graba_Entero(Nx);
  f.Graba_Entero(Ny);
  f.Graba_Real(Umbral);
  Offset_Tabla = f.Posicion64();
  const int64_t n = int64_t(Nx) * Ny;
  if (n <= 0) return 0;
  std::vector<int64_t> ceros(size_t(n), 0);
  f.Graba_Bytes(ceros.data(), n * 8);
  return int32_t(n);
}

bool TCapaVectorialFast::Celda_XY(double x, double y, int& columna, int& fila) const {
  columna = fila = -1;
  if (Right <= Left || Top <= Bottom) return false;
  const double cx = (x - Left) / (Right - Left) * Nx, cy = (y - Bottom) / (Top - Bottom) * Ny;
  // Checked as doubles: a point far outside a damaged file's tiny rectangle
  // does not fit an int.
  if (!(cx >= 0 && cx < Nx && cy >= 0 && cy < Ny)) return false;
  columna = int(cx);
  fila = int(cy);
  return true;
}

bool TCapaVectorialFast::Celda_Punto(const TPuntoCoord& c, int& columna, int& fila) const {
  double x, y;
  if (!Mapa->A_Mapa(c, x, y)) return false;
  return Celda_XY(x, y, columna, fila);
}

// Unlike Celda_XY this clamps, so a rectangle wholly outside the level yields its nearest edge
// cells rather than none. It needs a rectangle with area and Nx and Ny of at least 1, since
// std::clamp requires its lower bound not to exceed the upper one.
void TCapaVectorialFast::Rango_Celdas(double left, double right, double bottom, double top, int& c0, int& f0, int& c1,
                                      int& f1) const {
  auto mx = [&](double x) { return (x - Left) / (Right - Left) * Nx; };
  auto my = [&](double y) { return (y - Bottom) / (Top - Bottom) * Ny; };
  auto lim = [](double v, int n) { return int(std::clamp(v, 0.0, double(n - 1))); };
  c0 = lim(mx(left), Nx);
  c1 = lim(mx(right), Nx);
  f0 = lim(my(bottom), Ny);
  f1 = lim(my(top), Ny);
}

// Takes the row first, while Celda_XY and Celda_Punto give the column first; swapping them
// compiles without a warning.
std::shared_ptr<TCeldaMapaVectFast> TCapaVectorialFast::Celda(int fila, int columna) {
  if (!Lee_Cabecera()) return nullptr;
  return Cache_Celdas_MPVF().Celda(Mapa->Fichero_Mapa, *this, fila, columna);
}

namespace {

// The setting is asked for on each call, not stored, so a change of the configured datum takes
// effect at the next conversion.
int Datum_Trabajo() { return Indice_Datum_Configurado(); }

// True when map units can go to the view unchanged: same projection, same metric flag and same
// datum. If any of them differs, the coordinates have to pass through degrees.
bool Coincide_Vista(const IDCcoord& dc, const TMapaVectorialFast& m) {
  const TProyeccion* p = dc.Get_Proyeccion();
  return p && p->Es_Igual(m.Proyeccion) && p->Es_Metrico() == m.Proyeccion.Es_Metrico() &&
         Datum_Trabajo() == m.Datum;
}

// From the view's world to the map's units.
bool Vista_A_Mapa(const IDCcoord& dc, const TMapaVectorialFast& m, const vector2D& w, double& x, double& y) {
  const TProyeccion* p = dc.Get_Proyeccion();
  if (!p) return false;
  TPuntoCoord c;
  if (!p->XY_a_Grados(w, c, Datum_Trabajo())) return false;
  return m.A_Mapa(c, x, y);
}

}  // namespace

// Draws the cells in view. False means that there are too many of them, and tells Pinta_Mapa to
// try the next level; a level with nothing to show or no usable conversion answers true, which
// ends the search.
bool TCapaVectorialFast::Pinta(IDCcoord& dc) {
  if (!Lee_Cabecera() || Nx <= 0 || Ny <= 0) return true;
  const TRectIG r = dc.Get_Rect();
  const TPointIG esquinas[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
  // All four corners are taken because in a turned view the extremes may lie at any of them, and
  // two opposite corners would give too small a box.
  double vx0 = 1e300, vy0 = 1e300, vx1 = -1e300, vy1 = -1e300;
  for (const TPointIG& e : esquinas) {
    vector2D w;
    dc.Pixel_a_Vector2D(e, w);
    vx0 = std::min(vx0, w.x);
    vx1 = std::max(vx1, w.x);
    vy0 = std::min(vy0, w.y);
    vy1 = std::max(vy1, w.y);
  }
  const bool coincide = Coincide_Vista(dc, *Mapa);
  if (!coincide) {
    double ax, ay, bx, by;
    if (!Vista_A_Mapa(dc, *Mapa, {vx0, vy0}, ax, ay) || !Vista_A_Mapa(dc, *Mapa, {vx1, vy1}, bx, by)) return true;
    vx0 = std::min(ax, bx);
    vx1 = std::max(ax, bx);
    vy0 = std::min(ay, by);
    vy1 = std::max(ay, by);
  }
  int c0, f0, c1, f1;
  auto mx = [&](double x) { return (x - Left) / (Right - Left) * Nx; };
  auto my = [&](double y) { return (y - Bottom) / (Top - Bottom) * Ny; };
  double a = mx(vx0), b = mx(vx1), c = my(vy0), d = my(vy1);
  // This comes before the conversion to int. With b = -0.5 the cast would give column 0 and draw a
  // cell that is out of view, and a far larger value would not fit an int.
  if (b < 0 || d < 0 || a > Nx || c > Ny) return true;  // nothing of the level in view
  c0 = int(std::max(a, 0.0));
  f0 = int(std::max(c, 0.0));
  // For example, a = -3.2 and b = 4.7 with Nx = 10 give columns 0 to 4.
  c1 = int(std::min(b, double(Nx - 1)));
  f1 = int(std::min(d, double(Ny - 1)));
  if (int64_t(c1 - c0 + 1) * (f1 - f0 + 1) > mpvf::Max_Celdas_Vista) return false;
  const int filtro = 0;
  // The pass is the outer loop so that the cells in view finish pass 0 before any of them starts
  // pass 1. With the loops the other way round, a neighbour's first pass could cover what a cell
  // drew in its second.
  for (int pasada = 0; pasada < (filtro == 1 ? 1 : 2); ++pasada)
    for (int f = f0; f <= f1; ++f)
      for (int col = c0; col <= c1; ++col)
        if (auto celda = Celda(f, col))
          celda->Pinta(dc, r, vx0, vy0, vx1, vy1, Mapa->Proyeccion, Mapa->Datum, pasada, filtro);
  return true;
}

// ---------------------------------------------------------------------------
// Cells.

std::vector<int> TCeldaMapaVectFast::Busca_Id(int32_t id) const {
  // A road can enter the same cell several times and then has several polylines with one id, so
  // the indices are returned as a list, empty when the road is not here.
  std::vector<int> r;
  for (int i = 0; i < Num_Polilineas(); ++i)
    if (Polilineas[size_t(i)].Id() == id) r.push_back(i);
  return r;
}

// Takes the cell's four corners through degrees and the datum change into the view's units, and
// fits one matrix to the four pairs by least squares. Points are then drawn through that matrix
// instead of being reprojected one by one. Because the fit covers a single cell, it follows the
// projection more closely than one matrix for the whole map could. False if a corner cannot be
// converted.
bool TCeldaMapaVectFast::Transformacion_Celda(const TProyeccion& mapa, int datum_mapa, const TProyeccion& vista,
                                              int datum_vista, TMatriz3& m) {
  const vector2D origen[4] = {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}};
  vector2D destino[4];
  for (int i = 0; i < 4; ++i) {
    TPuntoCoord c;
    if (!mapa.XY_a_Grados(origen[i], c, datum_mapa)) return false;
    c.Cambia_Datum(datum_mapa, datum_vista);
    if (!vista.Grados_a_XY(c, destino[i], datum_vista)) return false;
  }
  return Transformacion_Minimos_Cuadrados(origen, destino, m, 4);
}

void TCeldaMapaVectFast::Pinta(IDCcoord& dc, const TRectIG& rect, double vx0, double vy0, double vx1, double vy1,
                               const TProyeccion& proyeccion, int datum, int pasada, int filtro) {
  if (Num_Puntos() == 0) return;
  bool apilada = false;
  const TProyeccion* vista = dc.Get_Proyeccion();
  const bool coincide = vista && vista->Es_Igual(proyeccion) && vista->Es_Metrico() == proyeccion.Es_Metrico() &&
                        Datum_Trabajo() == datum;
  if (!coincide) {
    if (!vista) return;
    TMatriz3 m;
    bool valida = false;
    {
      // Several threads may be drawing the same shared cell, so its small list of matrices is used
      // under a lock. The lock is also held while a missing matrix is computed, so that two
      // threads do not add the same one.
      std::lock_guard<std::mutex> l(Cache_Celdas_MPVF().Cerrojo_Transformaciones());
      Transformacion* t = nullptr;
      for (Transformacion& e : transformaciones_)
        if (e.Proyeccion == vista && e.Datum == Datum_Trabajo()) t = &e;
      if (!t) {
        // At most four matrices are kept, and the one added first goes. They are found by the
        // projection object's address and the datum.
        if (transformaciones_.size() >= 4) transformaciones_.erase(transformaciones_.begin());
        transformaciones_.push_back({vista, Datum_Trabajo(), false, TMatriz3()});
        t = &transformaciones_.back();
        // A failed fit is stored too, so the cell is not tried again on each redraw in that view.
        t->Valida = Transformacion_Celda(proyeccion, datum, *vista, Datum_Trabajo(), t->M);
      }
      // The result is copied out under the lock because t points into the vector, which another
      // thread may change as soon as the lock is released.
      valida = t->Valida;
      m = t->M;
    }
    if (!valida) return;
    dc.Apila_Y_Compone(m, false);
    apilada = true;
  }
  int fila = 0;
  // In a perspective view the scale depends on the screen row, so the mean row of the cell's
  // corners that can be projected stands for the whole cell. With fewer than two such corners, row
  // 0 is used.
  if (dc.Es_Proyectiva()) {
    const float esquinas[4][2] = {{float(X0), float(Y0)}, {float(X1), float(Y0)}, {float(X1), float(Y1)}, {float(X0), float(Y1)}};
    double suma = 0;
    int n = 0;
    for (const auto& e : esquinas) {
      vector2D d;
      if (dc.PuntoF_a_Dispositivo(e, d)) {
        suma += d.y;
        ++n;
      }
    }
    if (n >= 2) fila = int(suma / n);
  }
  const double d = dc.Escala_Fila(fila);
  // The last argument is the inverse of the scale. The lower bound on d skips cells too small to
  // see and keeps the division away from zero.
  if (d >= 1e-7) TDibVect::Pinta(dc, rect, vx0, vy0, vx1, vy1, pasada, filtro, 1.0 / d);
  // The matrix stacked above must come off on every way out; a return added between the two would
  // leave later drawing displaced.
  if (apilada) dc.Desapila();
}

// ---------------------------------------------------------------------------
// Road geometry across cells.

namespace {

// Joins the pieces of one road into a single line. It starts from the first piece and at each turn
// takes the unused piece with an end nearest to either end of the line so far. There is no limit
// on that distance, so a road with a missing cell is joined straight across the gap. The list must
// not be empty, which Extrae_Polilinea checks.
void Une_Piezas(std::vector<std::unique_ptr<TPolilineaCoords>>& piezas, TPolilineaCoords& salida) {
  std::vector<TPuntoCoord> r;
  for (int i = 0; i < piezas[0]->Num_Puntos(); ++i) r.push_back(piezas[0]->Punto(i));
  std::vector<bool> usada(piezas.size(), false);
  usada[0] = true;
  auto d2 = [](const TPuntoCoord& a, const TPuntoCoord& b) {
    const double dx = a.Longitud - b.Longitud, dy = a.Latitud - b.Latitud;
    return dx * dx + dy * dy;
  };
  for (size_t vuelta = 1; vuelta < piezas.size(); ++vuelta) {
    // The piece whose end lies nearest to one end of what is joined so far.
    double mejor = 1e300;
    size_t k = 0;
    int modo = 0;
    for (size_t j = 0; j < piezas.size(); ++j) {
      if (usada[j] || piezas[j]->Num_Puntos() == 0) continue;
      const TPuntoCoord& a = piezas[j]->Punto(0);
      const TPuntoCoord& b = piezas[j]->Punto(piezas[j]->Num_Puntos() - 1);
      // The index of the smallest distance says how to attach the piece: 0 at the back as it is, 1
      // at the back reversed, 2 at the front as it is, 3 at the front reversed.
      const double c[4] = {d2(r.back(), a), d2(r.back(), b), d2(r.front(), b), d2(r.front(), a)};
      for (int q = 0; q < 4; ++q)
        if (c[q] < mejor) {
          mejor = c[q];
          k = j;
          modo = q;
        }
    }
    // Only pieces without points are left, and they add nothing.
    if (mejor == 1e300) break;
    usada[k] = true;
    std::vector<TPuntoCoord> p;
    for (int i = 0; i < piezas[k]->Num_Puntos(); ++i) p.push_back(piezas[k]->Punto(i));
    if (modo == 1 || modo == 3) std::reverse(p.begin(), p.end());
    if (modo <= 1) {
      // Two pieces that meet share a point, which is kept once. The squared limit 1e-18 is a
      // distance of 1e-9 degrees, about a tenth of a millimetre on the ground.
      size_t desde = (!p.empty() && d2(p.front(), r.back()) < 1e-18) ? 1 : 0;
      r.insert(r.end(), p.begin() + int64_t(desde), p.end());
    } else {
      if (!p.empty() && d2(p.back(), r.front()) < 1e-18) p.pop_back();
      r.insert(r.begin(), p.begin(), p.end());
    }
  }
  // Attributes and name come from the first piece, the one found in the cell where the search
  // began.
  salida.Copia_Atributos(*piezas[0]);
  salida.Puntos.Vacia();
  for (const TPuntoCoord& c : r) salida.Anyade_Punto(c);
  salida.Fichero = piezas[0]->Fichero;
  salida.Calcula_Limites();
}

}  // namespace

// Gathers a road that the grid has cut up: it starts in the cell that holds inicio and spreads to
// neighbours across the borders that the road touches. False if that first cell cannot be read or
// does not contain the id; a later cell with either problem is passed over and the road comes out
// without that part. A cell enters the stack once at most, so a road that loops back still ends.
bool TCapaVectorialFast::Extrae_Polilinea(const TPuntoCoord& inicio, int32_t id, TPolilineaCoords& salida) {
  if (!Lee_Cabecera()) return false;
  int c, f;
  if (!Celda_Punto(inicio, c, f)) return false;
  salida.Puntos.Vacia();
  std::vector<std::pair<int, int>> pila{{c, f}}, visitadas;
  std::vector<std::unique_ptr<TPolilineaCoords>> piezas;
  bool primera = true;
  while (!pila.empty()) {
    const auto [col, fila] = pila.back();
    pila.pop_back();
    visitadas.push_back({col, fila});
    auto celda = Celda(fila, col);
    if (!celda) {
      if (primera) return false;
      continue;
    }
    const std::vector<int> ids = celda->Busca_Id(id);
    if (primera && ids.empty()) return false;
    primera = false;
    int bordes = 0;
    for (int i : ids) {
      const TPolilineaFast& p = celda->Polilineas[size_t(i)];
      auto pieza = std::make_unique<TPolilineaCoords>(nullptr);
      for (int j = 0; j < p.Num_Puntos(); ++j) {
        TPuntoCoord g;
        if (Mapa->De_Mapa(celda->Px(p.Primer_Punto + j), celda->Py(p.Primer_Punto + j), g)) pieza->Anyade_Punto(g);
      }
      if (const char* n = celda->Nombre_Polilinea(i)) pieza->Fichero.Asigna(n);
      // The border bits of the pieces are merged, so a neighbour is visited if any piece of the
      // road in this cell reaches that side.
      bordes |= celda->Bordes_Polilinea(i);
      piezas.push_back(std::move(pieza));
    }
    if (ids.empty()) continue;
    auto empuja = [&](int cc, int ff) {
      if (cc < 0 || ff < 0 || cc >= Nx || ff >= Ny) return;
      for (auto& v : visitadas)
        if (v.first == cc && v.second == ff) return;
      for (auto& v : pila)
        if (v.first == cc && v.second == ff) return;
      pila.push_back({cc, ff});
    };
    // Bit 8 is the left side, 4 the right, 1 the row below and 2 the row above. With bordes = 6
    // the road goes on to the right and upwards, and two cells are pushed.
    if (bordes & 8) empuja(col - 1, fila);
    if (bordes & 4) empuja(col + 1, fila);
    if (bordes & 1) empuja(col, fila - 1);
    if (bordes & 2) empuja(col, fila + 1);
  }
  if (piezas.empty()) return false;
  Une_Piezas(piezas, salida);
  return true;
}

// Extracts the whole road into a work polyline and copies out the part between the two nodes. The
// work line keeps salida untouched until both nodes have been found on the road.
bool TRedMapaMPVF::Extrae_Tramo(int32_t id, TCapaVectorialFast* nivel, const TPuntoCoord& desde,
                                const TPuntoCoord& hasta, TPolilineaCoords& salida) {
  if (!nivel) return false;
  TPolilineaCoords trabajo(nullptr);
  if (!nivel->Extrae_Polilinea(desde, id, trabajo)) return false;
  int a, b;
  bool invertido;
  if (!Tramo_Entre_Nodos(trabajo, desde, hasta, a, b, invertido)) return false;
  salida.Copia_Atributos(trabajo);
  salida.Fichero = trabajo.Fichero;
  salida.Puntos.Vacia();
  // The copy runs upwards whichever node comes first: with a = 7 and b = 3, points 3 to 7 are
  // copied. The direction of travel is restored afterwards if invertido says so.
  for (int i = std::min(a, b); i <= std::max(a, b); ++i) salida.Anyade_Punto(trabajo.Punto(i));
  if (invertido) salida.Invierte();
  salida.Calcula_Limites();
  return true;
}

// For a known road the id chooses the level: from Id_Segundo_Nivel up it is the second one, if the
// map has it. A negative id means that the road is not known yet; it is then looked up among the
// polylines near desde in the first level, and the id found is written back for the caller.
bool TRedMapaMPVF::Geometria_Enlace(int32_t* id_carretera, float, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                                    TPolilineaCoords& salida) {
  if (!id_carretera || mapa_->Niveles.empty()) return false;
  const int32_t id = *id_carretera;
  TCapaVectorialFast* nivel = mapa_->Niveles[0].get();
  if (id >= mpvf::Id_Segundo_Nivel && mapa_->Niveles.size() > 1) nivel = mapa_->Niveles[1].get();
  if (id >= 0) return Extrae_Tramo(id, nivel, desde, hasta, salida);
  TCapaVectorialFast* primero = mapa_->Niveles[0].get();
  if (!primero->Lee_Cabecera()) return false;
  double x, y;
  int c, f;
  if (!mapa_->A_Mapa(desde, x, y) || !primero->Celda_XY(x, y, c, f)) return false;
  int indice = -1;
  // The nearest road need not be the link's own, so a candidate counts only if both nodes lie on
  // it. The index goes back into the search for the next candidate, and the loop ends when none is
  // found or after index 0.
  do {
    auto celda = primero->Celda(f, c);
    if (!celda) return false;
    double vertice;
    celda->Busca_Polilinea_Cercana(x, y, indice, vertice);
    if (indice < 0) return false;
    *id_carretera = celda->Polilineas[size_t(indice)].Id();
    if (Extrae_Tramo(*id_carretera, primero, desde, hasta, salida)) return true;
  } while (indice > 0);
  return false;
}

// Projects the point onto the link's part of the road. With an unknown id, Geometria_Enlace has
// already cut the line to the link and all of it is used; with a known id the whole road is
// extracted and the search is confined to the points between the two nodes. The position is
// therefore counted along the cut line in the first case and along the whole road in the second.
bool TRedMapaMPVF::Proyecta_En_Enlace(int32_t* id_carretera, const TPuntoCoord& a, const TPuntoCoord& b,
                                      const TPuntoCoord& punto, double* mejor2, float* posicion,
                                      TPuntoCoord* cercano) {
  if (!id_carretera || !mejor2 || !posicion || !cercano || mapa_->Niveles.empty()) return false;
  bool ok = false;
  if (*id_carretera < 0) {
    TPolilineaCoords p(nullptr);
    if (!Geometria_Enlace(id_carretera, -1, a, b, p)) return false;
    ok = Proyecta_En_Tramo(p, 0, p.Num_Puntos() - 1, punto, *mejor2, *cercano, *posicion);
  } else {
    TPolilineaCoords p(nullptr);
    if (!mapa_->Niveles[0]->Extrae_Polilinea(a, *id_carretera, p)) return false;
    *posicion = -1;
    int i, j;
    bool invertido;
    if (!Tramo_Entre_Nodos(p, a, b, i, j, invertido)) return false;
    ok = Proyecta_En_Tramo(p, std::min(i, j), std::max(i, j), punto, *mejor2, *cercano, *posicion);
  }
  if (ok) *posicion += 0.00001f;
  return ok;
}

// ---------------------------------------------------------------------------
// The map.

TMapaVectorialFast::TMapaVectorialFast(TElementoGPS* padre) : TMapaVectorialBase(padre, 20) {
  Capas = std::make_unique<TCapasPolilineas>(this);
  Redes_Mapa = std::make_unique<TRedesMapa>();
  Redes_Mapa->Pon_Redes(std::make_unique<TRedMapaMPVF>(this, 1), std::make_unique<TRedMapaMPVF>(this, 0));
}

TMapaVectorialFast::~TMapaVectorialFast() {
  // The order is deliberate: networks and levels, which point to this map, go while its file is
  // still open, and the file is closed last.
  Redes_Mapa.reset();
  Niveles.clear();  // each level takes its cells out of the cache
  Fichero_Mapa.Cierra_Lector();
  Fichero_Mapa.Fichero.Cierra();
}

// Takes a coordinate in the configured datum, moves it to the map's datum and then projects it.
// The shift has to come first, as the projection is computed on the map's datum. A negative Datum
// means none, and no shift is made.
bool TMapaVectorialFast::A_Mapa(const TPuntoCoord& c, double& x, double& y) const {
  TPuntoCoord g = c;
  if (Datum >= 0 && Datum != Datum_Trabajo()) g.Cambia_Datum(Datum_Trabajo(), Datum);
  vector2D v;
  if (!Proyeccion.Grados_a_XY(g, v, Datum)) return false;
  x = v.x;
  y = v.y;
  return true;
}

// The inverse of A_Mapa, with the steps in the opposite order: first to degrees, then out of the
// map's datum.
bool TMapaVectorialFast::De_Mapa(double x, double y, TPuntoCoord& c) const {
  if (!Proyeccion.XY_a_Grados({x, y}, c, Datum)) return false;
  if (Datum >= 0 && Datum != Datum_Trabajo()) c.Cambia_Datum(Datum, Datum_Trabajo());
  return true;
}

// Reads the sections in the order in which they are written, with no index to jump by, so a field
// read wrongly would displace everything after it. Later versions add sections, hence the tests on
// Version. A refusal returns false with the reason in error. With solo_cabecera it stops after the
// extent, before layers, networks and levels.
bool TMapaVectorialFast::Lee_Fichero(const char* nombre, DString& error, bool solo_cabecera) {
  error.Vacia();
  TFicheroQOR& f = Fichero_Mapa.Fichero;
  TCriticalSectionQOREntra l(&Fichero_Mapa.Cerrojo);
  if (!f.Abre(nombre, MODO_HANDLE | MODO_BINARIO | MODO_LEER)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  Fichero.Asigna(nombre);
  // The result is not needed: without this reader, cells are read through the locked file.
  Fichero_Mapa.Abre_Lector();
  const int64_t tamano = f.Tamano64();
  auto quedan = [&](int64_t n) { return tamano - f.Posicion64() >= n; };
  // A damaged file is refused with its name and what is wrong with it.
  auto danyado = [&](const char* que) {
    error.Formatea("Damaged mpvf file %s: %s", nombre, que);
    return false;
  };
  // A refusal of its own words keeps them, and names the file after them.
  auto refusa = [&](const char* texto, const char* que) {
    if (!texto || !*texto) return danyado(que);
    DString t;
    t.Formatea("%s %s: %s", texto, nombre, que);
    error = t;
    return false;
  };
  DString que;
  if (!quedan(4)) return danyado("shorter than its version number");
  Version = f.Lee_Entero();
  if (Version < 4) {
    que.Formatea("version %d, older than 4", Version);
    return refusa("Old version mpvf file", que.Texto());
  }
  if (Version > mpvf::Version_Escrita) {
    DString texto;
    texto.Formatea("f1  (%d,%d)", Version, mpvf::Version_Escrita);
    que.Formatea("version %d, newer than %d", Version, mpvf::Version_Escrita);
    return refusa(texto.Texto(), que.Texto());
  }
  DString texto;
  if (!f.Lee_DString(texto)) return danyado("the datum name is cut short");
  const int datum = Lista_Datums.Busca_Nombre(texto.Texto());
  if (datum < 0) {
    DString t(Idioma_DorodEDE.Texto(56));
    t.Anade(texto);
    return refusa(t.Texto(), "its datum is not known");
  }
  Datum = datum;
  // Two corners of three 8-byte reals each.
  if (!quedan(48)) return danyado("the map's corners are cut short");
  TPuntoCoord esquinas[2];
  for (TPuntoCoord& e : esquinas) {
    e.Longitud = f.Lee_Real();
    e.Latitud = f.Lee_Real();
    e.Altitud = float(f.Lee_Real());
    // The corners are brought to the configured datum here, so Contiene_Coord can compare them
    // with a coordinate directly. Left, Right, Top and Bottom, in contrast, stay in the map's
    // projected units.
    if (Datum != Datum_Trabajo()) e.Cambia_Datum(Datum, Datum_Trabajo());
  }
  Rect_Geo = TRectCoord(esquinas[0], esquinas[1]);
  Rect_Geo.Valido = true;
  if (!f.Lee_DString(texto)) return danyado("the projection is cut short");
  if (!Proyeccion.Lee_Texto(texto.Texto(), error)) {
    que.Formatea("the projection \"%s\" cannot be read", texto.Texto());
    // The text is copied first because refusa writes to error, and a pointer into error would not
    // outlast that.
    const DString propio = error;
    return refusa(propio.Texto(), que.Texto());
  }
  if (!quedan(Version >= 11 ? 40 : 32)) return danyado("the map's extent is cut short");
  Left = f.Lee_Real();
  Bottom = f.Lee_Real();
  Right = f.Lee_Real();
  Top = f.Lee_Real();
  if (Version >= 11) Valor_Escala = f.Lee_Real();
  if (solo_cabecera) return true;
  if (Version >= 6) {
    if (!Capas->Lee_Capas_Binario(f, error)) {
      const DString propio = error;
      return refusa(propio.Texto(), "the layer definitions cannot be read");
    }
    if (f.Lee_Char_Sin_Signo() == 1) {
      // The section's 8-byte length counts itself, so the end is measured from before it: a length
      // of 500 at position 1000 means that the next section starts at 1500.
      const int64_t inicio = f.Posicion64();
      const int64_t tam = f.Lee_Entero64();
      if (tam < 8 || tam > tamano - inicio) {
        que.Formatea("a section of %lld bytes at %lld, in a file of %lld", (long long)tam, (long long)inicio,
                     (long long)tamano);
        return refusa("Error reading routing info", que.Texto());
      }
      DString fallo;
      if (!Redes_Mapa->Lee(f, true, Datum, &Fichero_Mapa.Cerrojo, fallo))
        return refusa("Error reading routing info", fallo.Es_Vacia() ? "the networks cannot be read" : fallo.Texto());
      // Goes to the section's declared end wherever the network reader stopped, so what follows is
      // read from the right place.
      f.Posiciona64(inicio + tam);
    }
  }
  if (Version >= 7) Modo_Celdas = f.Lee_Entero();
  if (Version >= 9) {
    Numero_Reservado_ = f.Lee_Entero();
    f.Lee_DString(Texto_Reservado);
  }
  if (Version >= 10 && f.Lee_Char_Sin_Signo() == 1) {
    // Here the length takes 4 bytes and also counts itself, but p is taken after it, hence the -
    // 4. A length of 100 stored at 2000 gives p = 2004 and an end at 2100.
    const int32_t tam = f.Lee_Entero();
    const int64_t p = f.Posicion64();
    // Its blocks stay in the file and are read under the cells' lock.
    auto indice = std::make_unique<TIndiceGeoCodesMPVF>(Redes_Mapa ? Redes_Mapa->Detallada() : nullptr);
    if (tam < 4 || p + tam - 4 > tamano) {
      que.Formatea("a section of %d bytes at %lld, in a file of %lld", tam, (long long)p, (long long)tamano);
      return refusa("Error Reading the geocodes index", que.Texto());
    }
    if (!indice->Lee(f, true, Datum, &Fichero_Mapa.Cerrojo))
      return refusa("Error Reading the geocodes index", "the index cannot be read");
    if (f.Posicion64() > p + tam - 4) {
      que.Formatea("the index runs past its section of %d bytes", tam);
      return refusa("Error Reading the geocodes index", que.Texto());
    }
    // The map takes the index only once its section has passed the checks, so a refused one is
    // never left in place.
    Indice_GeoCodes = std::move(indice);
    f.Posiciona64(p + tam - 4);
  }
  if (!quedan(4)) return danyado("the level count is missing");
  const int32_t n = f.Lee_Entero();
  if (n < 0 || n > mpvf::Max_Niveles) {
    que.Formatea("a level count of %d (0 to %d)", n, mpvf::Max_Niveles);
    return danyado(que.Texto());
  }
  if (!quedan(int64_t(n) * 8)) return danyado("the level table is cut short");
  std::vector<int64_t> tabla(static_cast<size_t>(n));
  for (int64_t& e : tabla) e = f.Lee_Entero64();
  // Entries of 0 or less are skipped, so a level's place in Niveles can differ from its Indice:
  // the table 500, 0, 900 gives two levels, with indices 0 and 2.
  for (int i = 0; i < n; ++i)
    if (tabla[size_t(i)] > 0) {
      auto nivel = std::make_unique<TCapaVectorialFast>(this, i);
      nivel->Offset_Cabecera = tabla[size_t(i)];
      Niveles.push_back(std::move(nivel));
    }
  for (auto& nivel : Niveles)
    if (!nivel->Lee_Cabecera()) {
      que.Formatea("the header of level %d at %lld, or its cell table, lies beyond the file's end", nivel->Indice,
                   (long long)nivel->Offset_Cabecera);
      // A refused map keeps no level half read.
      Niveles.clear();
      return danyado(que.Texto());
    }
  return true;
}

bool TMapaVectorialFast::Abre_Vectorial(const char* nombre, DString& error, TMonitorProc*, TPolilineaCoords*,
                                        int flag) {
  // Any flag other than 0 asks for the header alone.
  return Lee_Fichero(nombre, error, flag != 0);
}

void TMapaVectorialFast::Pinta_Mapa(IDC_Senderix& dc) {
  // Chooses the level by comparing its threshold with c, the inverse of the scale. At scale 0.1, c
  // is 10: a level with threshold 5 is passed over and one with 20 is drawn. A threshold near 0
  // fits any scale, and the last level is tried whatever its threshold. If a level has too many
  // cells in view, the loop goes on to the next.
  const double s = dc.Escala();
  const double c = s > 0 ? 1.0 / s : s;
  for (size_t i = 0; i < Niveles.size(); ++i) {
    TCapaVectorialFast& n = *Niveles[i];
    if (!n.Lee_Cabecera()) continue;
    if (!(n.Umbral < 0.00001 || n.Umbral > c || i + 1 == Niveles.size())) continue;
    if (n.Pinta(dc)) {
      if (config && config->Draw_Net_Info.Valor() && Redes_Mapa && Redes_Mapa->Principal())
        Redes_Mapa->Principal()->Pinta(dc);
      return;
    }
  }
}

// Cells are left out because they belong to the shared cache, whose memory is reported separately
// through Pon_Memoria_Cache_Vectorial. The sum is made in 64 bits and capped, so a large map does
// not turn negative.
int32_t TMapaVectorialFast::Memoria(bool) {
  int64_t n = int64_t(sizeof(*this)) + int64_t(Niveles.size() * sizeof(TCapaVectorialFast));
  if (Redes_Mapa) n += Redes_Mapa->Memoria();
  if (const TIndiceGeoCodesMPVF* indice = Indice()) n += indice->Memoria();
  return int32_t(std::min<int64_t>(n, INT32_MAX));
}

// Looks in the first level, in the cell that holds the point, and takes the nearest polyline there
// whatever its distance, as the tolerance is not used. The name and road id come from the cell;
// the place index, if the file has one, completes the address.
bool TMapaVectorialFast::Coords_a_Geocode(const TPuntoCoord& c, double, TGeoCode& g, int32_t, const TProyeccion*,
                                          double) {
  if (Niveles.empty()) return false;
  TCapaVectorialFast& n = *Niveles[0];
  int col, fila;
  if (!n.Lee_Cabecera() || !n.Celda_Punto(c, col, fila)) return false;
  auto celda = n.Celda(fila, col);
  if (!celda) return false;
  double x, y;
  if (!A_Mapa(c, x, y)) return false;
  int i = -1;
  double vertice = 0;
  celda->Busca_Polilinea_Cercana(x, y, i, vertice);
  if (i < 0) return false;
  const TPolilineaFast& p = celda->Polilineas[size_t(i)];
  g.Nombre_Mapa = Fichero.Nombre();
  const char* nombre = celda->Nombre_Polilinea(i);
  g.Calle = nombre ? nombre : "";
  g.Id_Carretera = p.Id();
  if (TIndiceGeoCodesMPVF* indice = Indice()) {
    const int puntos = p.Num_Puntos();
    // Turns the vertex position into a fraction of the road's piece: position 3 on a line of 7
    // points gives 3 / 6 = 0.5. A single point is kept apart to avoid dividing by zero.
    const double t = puntos > 1 ? vertice / (puntos - 1) : vertice;
    indice->Direccion_Punto(c, p.Id(), t, g.Calle.Texto(), g);
  }
  return true;
}

bool TMapaVectorialFast::Geocode_a_Coords(const TGeoCode& consulta, VectorP<TGeoCode>& resultados, void*,
                                          int32_t maximo, DString& mensaje) {
  TIndiceGeoCodesMPVF* indice = Indice();
  return indice && indice->Busca_Lugares(consulta, resultados, maximo, mensaje);
}

// The cast is not checked, so whatever is stored in Indice_GeoCodes of this map must be a
// TIndiceGeoCodesMPVF. Null stays null, and callers test for it.
TIndiceGeoCodesMPVF* TMapaVectorialFast::Indice() const {
  return static_cast<TIndiceGeoCodesMPVF*>(Indice_GeoCodes.get());
}

bool TMapaVectorialFast::Numero_Reservado(int32_t& numero, DString& texto) {
  numero = Numero_Reservado_;
  texto = Texto_Reservado;
  return true;
}

bool TMapaVectorialFast::Tiene_Red() {
  return Redes_Mapa && Redes_Mapa->Detallada() && Redes_Mapa->Detallada()->Tiene_Datos();
}

bool TMapaVectorialFast::Contiene_Coord(const TPuntoCoord& c) { return Rect_Geo.Valido && Rect_Geo.Contiene(c); }

bool TMapaVectorialFast::Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) {
  try {
    switch (id) {
      case 819:
      case 821:
      case 822: v.Pon_Valor(0); break;
      case 835: v.Pon_Valor(Tiene_Red() ? 1 : 0); break;
      default: v.Texto = "Internal Error"; return false;
    }
    // The text is made from the number just set, so both forms of the value agree.
    v.Texto.Vacia();
    v.Texto.Anade_Entero(v.Valor_Entero());
    return true;
  } catch (...) {
    v.Texto = "Undef. error in TMapaVectorialFast::Retorna_Val_Campo_Global";
    return false;
  }
}

// Without a valid rectangle the caller's is left as it was.
bool TMapaVectorialFast::Anyade_Limites(TRectCoord& rect) {
  if (!Rect_Geo.Valido) return false;
  return rect.Anyade_Rect(Rect_Geo);
}

void TMapaVectorialFast::Lista_Hijos(VectorP<TElementoGPS>& lista) { lista.Inserta(Capas.get()); }

bool TMapaVectorialFast::Contiene_Elemento(const TElementoGPS* e) {
  return e == this || (Capas && Capas->Contiene_Elemento(e));
}

// Decides by the extension alone and does not open the file. The new map belongs to the caller;
// null lets another creator try the name.
TMapaVectorialInterfaz* Crea_Mapa_Vectorial_Fast(const char* nombre, TElementoGPS* padre) {
  if (!nombre || !TStringNomFitx(nombre).Es_Extension("mpvf")) return nullptr;
  return new TMapaVectorialFast(padre);
}

void Instala_Mapas_Vectoriales_Fast() {
  // The chart set holds one creator: zone maps (ZNA, MPV) keep opening.
  Pon_Creador_Mapa_Vectorial([](const char* nombre, TElementoGPS* padre) -> TMapaVectorialInterfaz* {
    if (TMapaVectorialInterfaz* m = Crea_Mapa_Vectorial_Fast(nombre, padre)) return m;
    return Crea_Zona_Mapa(nombre, padre);
  });
  Pon_Creador_MPVF(Crea_MPVF_Fuente);
  // One figure for the whole cache, whichever maps its cells belong to.
  Pon_Memoria_Cache_Vectorial([]() -> int64_t { return Cache_Celdas_MPVF().Memoria(); });
  polilineas::Pon_Pintor_Flechas_Nombre([](IDC& dc, const TPointIG* puntos, int n, int ancho, double longitud,
                                           TColorIG color, bool flechas, const char* nombre) {
    Pinta_Texto_Linea(dc, puntos, n, ancho, longitud, color.valor, flechas, nombre);
  });
}
