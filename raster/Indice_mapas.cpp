/*
 * Keeps lists of the maps, DEMs and track, route and waypoint files found in the configured
 * folders, so that unchanged ones need not be opened again. An update reads the saved lists,
 * decides whether a scan is due, walks the folders, removes entries it did not meet and saves the
 * result. cerrojo_ guards the lists: readers take it shared, insertions and removals exclusively,
 * and newly found files are opened outside it. estado_ guards the counters by which the destructor
 * waits for running updates, and escritura_ keeps two saves apart.
 */
#include "Indice_mapas.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>

#include "Balizas.h"
#include "Color_ig.h"
#include "Config_gps.h"
#include "Config_puertos.h"
#include "Dialogo_fichero.h"
#include "Fichero_qor.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Mapa_vectorial_interfaz.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Proceso_lento.h"
#include "Ruta.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

constexpr int32_t kVersion_Indice = 7;
// Whole seconds of difference within which a file counts as unchanged.
constexpr double kTolerancia_Fecha = 60.0;
// With an interval this long a missing index file alone forces no rescan.
constexpr double kIntervalo_Sin_Fichero = 22895000.0;
// Folders nest no deeper than this (links are followed once each anyway).
constexpr int kMax_Profundidad = 64;

// Shared by all index objects, so only one update runs in the program at a time.
std::atomic<bool> g_actualizando{false};
std::atomic<TServiciosDemIndice*> g_servicios_dem{nullptr};

const char* const kExtensiones_Mapa[] = {"IMP", "MAP", "TIF", "ECW", "MPV", "MPR",
                                         "KAP", "DBX", "RMAP", "MPVF", "HMAP"};

// The built-in extensions are tried first; the plug-ins are asked only about names that match none
// of them.
bool Es_Mapa_Candidato(const TStringNomFitx& f) {
  for (const char* e : kExtensiones_Mapa)
    if (f.Es_Extension(e)) return true;
  return Lista_Mapas_PlugIn().Es_Mapa(f.Texto());
}

bool Es_Dem_Candidato(const TStringNomFitx& f) {
  return f.Es_Extension("HDR") || f.Es_Extension("ZDEM") || Lista_Mapas_PlugIn().Es_DEM(f.Texto());
}

// The limit is kTolerancia_Fecha seconds either way, not a day. A null time never matches, which
// makes the caller read the file again.
bool Mismo_Dia_Segundos(const TTemps& a, const TTemps& b) {
  if (a.Es_Nulo() || b.Es_Nulo()) return false;
  return std::fabs(a.Diferencia(b).Segundos()) <= kTolerancia_Fecha;
}

// Byte order as strcmp gives it, with null taken as empty. The sorted lists depend on this one
// order, so insertion and binary search must both use it.
int Compara_Nombres(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// Solves a map read from its record, its sub-maps first.
bool Resuelve_Calibracion(TMapa& m) {
  DString error;
  for (int i = 0; i < m.Num_Submapas(); ++i)
    if (m.Submapas->Mapas.Existe(i) && !Resuelve_Calibracion(m.Submapas->Mapas.Elem(i))) return false;
  // The parts have been solved on their own, so a map made of them gets no matrix itself.
  if (m.Num_Submapas() > 0) return true;
  if (!m.Calcula_Puntos_Proyectados(error)) return false;
  m.Crea_Matriz_Transformacion();
  return true;
}

// The file whose time an entry keeps: a folder entry stands for its "mainfile.imp".
TStringNomFitx Fichero_Fecha(const TStringNomFitx& f) {
  if (f.Existe_Directorio()) {
    TStringNomFitx m;
    m.Compone(f.Texto(), "mainfile.imp");
    return m;
  }
  return f;
}

// Throws on a short file instead of returning false; Lee_Fichero catches that in one place, so its
// calls need not test the result.
bool Lee_Nombre(TFicheroQOR& f, TStringNomFitx& out) {
  DString t;
  if (!f.Lee_DString(t)) throw std::runtime_error("The index file is cut short");
  out.Asigna(t.Texto());
  return true;
}

// Reads the value as raw bytes, so T has to be a plain type whose layout in memory is that of the
// file.
template <class T>
T Lee_Valor(TFicheroQOR& f) {
  T v{};
  if (!f.Lee_Bytes(&v, sizeof v)) throw std::runtime_error("The index file is cut short");
  return v;
}

void Lee_Fecha(TFicheroQOR& f, TTemps& t) {
  if (!f.Lee_TTemps(t)) throw std::runtime_error("The index file is cut short");
}

// Whether a count of entries of at least `minimo` bytes each fits in what remains.
bool Cabe_Cuenta(TFicheroQOR& f, int32_t n, int64_t minimo) {
  // The product is taken in 64 bits, so a large damaged count cannot overflow and pass.
  return n >= 0 && int64_t(n) * minimo <= f.Tamano64() - f.Posicion64();
}

bool Igual_Carpeta(const DString& a, const DString& b) {
  // One character is left in place, so that the root folder stays itself.
  std::string x(a.Texto()), y(b.Texto());
  while (x.size() > 1 && (x.back() == '/' || x.back() == '\\')) x.pop_back();
  while (y.size() > 1 && (y.back() == '/' || y.back() == '\\')) y.pop_back();
  return TStringNomFitx(x).Igual(y.c_str());
}

}  // namespace

void Pon_Servicios_Dem_Indice(TServiciosDemIndice* servicios) { g_servicios_dem.store(servicios); }
TServiciosDemIndice* Servicios_Dem_Indice() { return g_servicios_dem.load(); }

// ---------------------------------------------------------------------------
// TChartIndex

TChartIndex::TChartIndex(TElementoGPS* padre) : TMapa(padre) { Tipo = TIPO; }

// Works out beforehand the resolution, memory and box of the map. A failure is not reported but
// leaves resolucion_ at 0 or caja_valida_ false. It changes the object without taking a lock, so
// it is run before the map enters the list or, for a datum change, under the exclusive lock.
void TChartIndex::Prepara_Busquedas() {
  caja_valida_ = false;
  resolucion_ = 0;
  try {
    resolucion_ = Pixeles_Metro();
  } catch (...) {
    resolucion_ = 0;
  }
  memoria_ = Memoria_Imagen();
  // The box of the frame in degrees grown by a share of its size: the edges
  // are straight in the map's projection, not in degrees. Maps too large for
  // that to hold (or crossing the antimeridian) are always tested whole.
  TRectCoord r;
  // Goes down to the maps without sub-maps, as only those add limits. std::function lets the
  // lambda call itself.
  std::function<void(TMapa&)> anyade = [&](TMapa& m) {
    if (m.Num_Submapas() > 0) {
      for (TMapa* s : m.Submapas->Mapas)
        if (s) anyade(*s);
    } else {
      m.Anyade_Limites(r);
    }
  };
  try {
    anyade(*this);
  } catch (...) {
    return;
  }
  if (!r.Valido) return;
  const double ancho = r.Esquina2.X() - r.Esquina1.X(), alto = r.Esquina2.Y() - r.Esquina1.Y();
  // Written as a negated test so that a NaN width or height is refused too.
  if (!(ancho >= 0 && alto >= 0 && ancho < 20 && alto < 20)) return;
  // A box 2 degrees wide grows by 0.1 on each side; the small constant gives even a box of zero
  // width some extent.
  const double mx = ancho * 0.05 + 1e-6, my = alto * 0.05 + 1e-6;
  caja_ = r;
  caja_.Esquina1.Coord.Longitud -= mx;
  caja_.Esquina1.Coord.Latitud -= my;
  caja_.Esquina2.Coord.Longitud += mx;
  caja_.Esquina2.Coord.Latitud += my;
  caja_valida_ = true;
}

// Draws the outline polygon if there is one, else the frame of each sub-map, else the map's own
// four corners. The first point is repeated at the end to close the line.
void TChartIndex::Pinta_Marco(IDC_Senderix& dc) {
  if (Poligono_Coords.Num_Puntos() > 1) {
    const int n = Poligono_Coords.Num_Puntos();
    TPointIG* q = dc.Buffer_Puntos(n + 1);
    // One point that cannot be turned into a pixel drops the whole outline, whereas a failing
    // sub-map further down is skipped and the others are still drawn.
    for (int i = 0; i < n; ++i)
      if (!dc.Coord_a_Pixel(Poligono_Coords.Punto(i), q[i])) return;
    q[n] = q[0];
    dc.Pinta_Polilinea(q, n + 1);
    return;
  }
  if (Num_Submapas() > 0) {
    for (TMapa* s : Submapas->Mapas) {
      if (!s) continue;
      TPuntoCoord e[4];
      TPointIG p[5];
      bool ok = s->Esquinas(e);
      for (int i = 0; i < 4 && ok; ++i) ok = dc.Coord_a_Pixel(e[i], p[i]);
      if (!ok) continue;
      p[4] = p[0];
      dc.Pinta_Polilinea(p, 5);
    }
    return;
  }
  TPuntoCoord e[4];
  if (!Esquinas(e)) return;
  TPointIG p[5];
  for (int i = 0; i < 4; ++i)
    if (!dc.Coord_a_Pixel(e[i], p[i])) return;
  p[4] = p[0];
  dc.Pinta_Polilinea(p, 5);
}

void TChartIndex::Pinta(IDC_Senderix& dc, int, int) {
  // Without a configuration the frame is dark grey.
  dc.Set_Pluma(TColorIG(uint32_t(config ? config->Color_Marco_Mapas.Valor() : 0x505050)), 1);
  Pinta_Marco(dc);
}

void TChartIndex::Texto_Info(DString& texto, int) { texto = Fichero.Nombre(); }

bool TChartIndex::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  DString titulo;
  titulo.Formatea("%s: \"%s\"", Idioma_Mapas.Texto(104), Fichero.Nombre().Texto());
  comandas.Anyade_Comanda(361, true, titulo.Texto());
  comandas.Anyade_Comanda(339);
  comandas.Anyade_Comanda(367);
  comandas.Anyade_Comanda(329);
  return true;
}

void TChartIndex::Cambia_Datum(int de, int a) {
  TMapa::Cambia_Datum(de, a);
  // The box is kept in degrees, which differ between datums, so it has to be worked out again.
  Prepara_Busquedas();
}

// ---------------------------------------------------------------------------
// TIndexElemRect

bool TIndexElemRect::Lee(const char* nombre) {
  // The extension picks the class that can read the file. The element lives only for this call, as
  // the index keeps just its limits. Members are filled after the reading has succeeded, so a
  // false result leaves the entry unchanged.
  const int tipo = Tipo_Elemento_Extension(nombre);
  std::unique_ptr<TElementoGPS> e;
  if (tipo == TIPO_ELEM_VUELO)
    e = std::make_unique<TVolGPS>(nullptr);
  else if (tipo == TIPO_ELEM_RUTA)
    e = std::make_unique<TRuta>(nullptr);
  else if (tipo == TIPO_ELEM_BALIZAS)
    e = std::make_unique<TBalizas>(nullptr);
  else
    return false;
  DString error;
  TRectCoord r;
  bool hay = false;
  try {
    if (e->Abre_Ex(nombre, error, nullptr, 1)) hay = e->Anyade_Limites(r) && r.Valido;
  } catch (...) {
    hay = false;
  }
  if (!hay) return false;
  Tipo = tipo;
  Fichero.Asigna(nombre);
  Limites = r;
  TTempsUTC t;
  if (Fichero.Fecha_Modificacion(t)) Fecha = t;
  Visto = true;
  return true;
}

// ---------------------------------------------------------------------------
// TIndiceMapas: lists and names

TIndiceMapas::TIndiceMapas() = default;

// detener_ makes a running walk give up at its next check. Joining covers the thread in hilo_; the
// wait on fin_ also covers updates run through Ejecuta_Proceso_Lento, which use this object as
// well.
TIndiceMapas::~TIndiceMapas() {
  detener_.store(true);
  Espera_Actualizacion();
  std::unique_lock<std::mutex> l(estado_);
  fin_.wait(l, [this] { return !en_marcha_ && lanzadas_ == 0; });
}

void TIndiceMapas::Espera_Actualizacion() {
  if (hilo_.joinable()) hilo_.join();
}

bool TIndiceMapas::Actualizando() { return g_actualizando.load(); }

// Returns the first position whose name is not below nombre, or the count if there is none. It
// needs the list sorted by Compara_Nombres and cerrojo_ held. With the names a, c and d, a search
// for b gives 1, which is also where b would be inserted.
int TIndiceMapas::Posicion_Mapa(const char* nombre) const {
  int lo = 0, hi = Mapas.Num_Elems();
  while (lo < hi) {
    const int m = (lo + hi) / 2;
    if (Compara_Nombres(Mapas.Elem_Const(m).Fichero.Texto(), nombre) < 0)
      lo = m + 1;
    else
      hi = m;
  }
  return lo;
}

int TIndiceMapas::Posicion_Dem(const char* nombre) const {
  int lo = 0, hi = Dems.Num_Elems();
  while (lo < hi) {
    const int m = (lo + hi) / 2;
    if (Compara_Nombres(Dems.Elem_Const(m).Fichero.Texto(), nombre) < 0)
      lo = m + 1;
    else
      hi = m;
  }
  return lo;
}

// Tries the quick search by exact bytes, then goes through the list with Igual, whose idea of
// equality need not be that of strcmp. The caller holds cerrojo_, and the pointer is good only
// while the entry remains in the list.
TChartIndex* TIndiceMapas::Busca_Mapa(const char* nombre) const {
  if (!nombre) return nullptr;
  const int i = Posicion_Mapa(nombre);
  if (i < Mapas.Num_Elems() && Compara_Nombres(Mapas.Elem_Const(i).Fichero.Texto(), nombre) == 0)
    return const_cast<TChartIndex*>(&Mapas.Elem_Const(i));
  for (TChartIndex* m : Mapas)
    if (m && m->Fichero.Igual(nombre)) return m;
  return nullptr;
}

TElementoGPS* TIndiceMapas::Busca_Dem(const char* nombre) const {
  if (!nombre) return nullptr;
  const int i = Posicion_Dem(nombre);
  if (i < Dems.Num_Elems() && Compara_Nombres(Dems.Elem_Const(i).Fichero.Texto(), nombre) == 0)
    return const_cast<TElementoGPS*>(&Dems.Elem_Const(i));
  for (TElementoGPS* d : Dems)
    if (d && d->Fichero.Igual(nombre)) return d;
  return nullptr;
}

// An entry may hold its image name with or without a folder, so both the full name and the bare
// one are compared.
TChartIndex* TIndiceMapas::Busca_Imagen(const char* nombre) const {
  if (!nombre) return nullptr;
  const TStringNomFitx n(nombre);
  const DString parte = n.Nombre();
  for (TChartIndex* m : Mapas) {
    if (!m || m->Fichero_Imagen.Es_Vacio()) continue;
    if (m->Fichero_Imagen.Igual(nombre) || m->Fichero_Imagen.Igual(parte.Texto())) return m;
  }
  return nullptr;
}

// New entries are appended to Ficheros, which is therefore not sorted, so this is a plain pass
// through the list.
TIndexElemRect* TIndiceMapas::Busca_Fichero(const char* nombre) const {
  if (!nombre) return nullptr;
  for (TIndexElemRect* e : Ficheros)
    if (e && e->Fichero.Igual(nombre)) return e;
  return nullptr;
}

// Gives the map to the list and needs cerrojo_ held exclusively; the position keeps the list
// sorted for Posicion_Mapa.
void TIndiceMapas::Inserta_Mapa_Sin(TChartIndex* mapa) { Mapas.Inserta(mapa, Posicion_Mapa(mapa->Fichero.Texto())); }

void TIndiceMapas::Inserta_Dem_Sin(TElementoGPS* dem) { Dems.Inserta(dem, Posicion_Dem(dem->Fichero.Texto())); }

TChartIndex& TIndiceMapas::Inserta_Mapa(TChartIndex* mapa) {
  // Done before the lock is taken, so that readers are not held up by it.
  mapa->Prepara_Busquedas();
  std::unique_lock l(cerrojo_);
  Inserta_Mapa_Sin(mapa);
  return *mapa;
}

int TIndiceMapas::Num_Mapas() const {
  std::shared_lock l(cerrojo_);
  return Mapas.Num_Elems();
}

int TIndiceMapas::Num_Dems() const {
  std::shared_lock l(cerrojo_);
  return Dems.Num_Elems();
}

int TIndiceMapas::Num_Ficheros() const {
  std::shared_lock l(cerrojo_);
  return Ficheros.Num_Elems();
}

// Gives a copy, so the caller needs no lock to use it; an index out of range gives an empty name.
TStringNomFitx TIndiceMapas::Fichero_Mapa(int i) const {
  std::shared_lock l(cerrojo_);
  return Mapas.Existe(i) ? Mapas.Elem_Const(i).Fichero : TStringNomFitx();
}

void TIndiceMapas::Cambia_Datum(int de, int a) {
  std::unique_lock l(cerrojo_);
  for (TChartIndex* m : Mapas)
    if (m) m->Cambia_Datum(de, a);
  for (TElementoGPS* d : Dems)
    if (d) d->Cambia_Datum(de, a);
}

// Compares addresses and never reads through elem, so it can tell whether a pointer kept from
// earlier is still listed.
bool TIndiceMapas::Contiene(const TElementoGPS* elem) const {
  if (!elem) return false;
  std::shared_lock l(cerrojo_);
  for (const TChartIndex* m : Mapas)
    if (m == elem) return true;
  for (const TElementoGPS* d : Dems)
    if (d == elem) return true;
  return false;
}

int64_t TIndiceMapas::Memoria_Usada() const {
  std::shared_lock l(cerrojo_);
  // DEM entries count at a flat 356 each, while maps are asked for their own figure.
  int64_t n = int64_t(Dems.Num_Elems()) * 356;
  for (TChartIndex* m : Mapas)
    if (m) n += m->Memoria_Usada(false);
  return n;
}

// Matches the bare file name against each map's file and image, ignoring folders. The first match
// in list order wins and nombre becomes that map's full name; without a match nombre is unchanged.
bool TIndiceMapas::Resuelve_Nombre(TStringNomFitx& nombre) const {
  const DString parte = nombre.Nombre();
  if (parte.Es_Vacia()) return false;
  std::shared_lock l(cerrojo_);
  for (const TChartIndex* m : Mapas) {
    if (!m) continue;
    if (TStringNomFitx(m->Fichero.Nombre()).Igual(parte.Texto()) ||
        (!m->Fichero_Imagen.Es_Vacio() && TStringNomFitx(m->Fichero_Imagen.Nombre()).Igual(parte.Texto()))) {
      nombre = m->Fichero;
      return true;
    }
  }
  return false;
}

// The first name that leads to a map claims it, and a later name leading to the same map gets '*'
// as its first character. If C:/a/x.map and C:/b/x.map both match one entry, the second becomes
// *:/b/x.map. Names that match no map stay as they are.
void TIndiceMapas::Marca_Repetidos(Vector<TStringNomFitx>& nombres) const {
  std::shared_lock l(cerrojo_);
  std::set<const TChartIndex*> reclamadas;
  for (int k = nombres.Primer_Indice(); k < nombres.Primer_Indice() + nombres.Num_Elems(); ++k) {
    if (!nombres.Existe(k)) continue;
    TStringNomFitx& n = nombres.Elem(k);
    const DString parte = n.Nombre();
    if (parte.Es_Vacia()) continue;
    for (const TChartIndex* m : Mapas) {
      if (!m) continue;
      const bool igual = TStringNomFitx(m->Fichero.Nombre()).Igual(parte.Texto()) ||
                         (!m->Fichero_Imagen.Es_Vacio() &&
                          TStringNomFitx(m->Fichero_Imagen.Nombre()).Igual(parte.Texto()));
      if (!igual) continue;
      if (!reclamadas.insert(m).second) {
        std::string t(n.Texto());
        if (!t.empty()) t[0] = '*';
        n.Asigna(t.c_str());
      }
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// indexmap.dat

bool TIndiceMapas::Lee_Fichero() {
  // The file is read into local lists, so cerrojo_ is needed only for the swap at the end. The
  // swap is made even after a failure: the live lists then hold what was read before the damage,
  // or nothing, and the false result tells the caller.
  VectorP<TChartIndex> mapas{300, 300, true};
  VectorP<TElementoGPS> dems{100, 100, true};
  VectorP<TIndexElemRect> ficheros{100, 100, true};
  bool ok = false;
  {
    TFicheroQOR f;
    if (f.Abre(Fichero_Indice.Texto(), MODO_LEER | MODO_BINARIO)) {
      try {
        ok = [&] {
          if (Lee_Valor<int32_t>(f) != kVersion_Indice) return false;
          // The total stored here is read only to step over it; the separate counts further on are
          // the ones used.
          Lee_Valor<int32_t>(f);
          // Smallest entries: a name (3 bytes), a bare record or header, a time (28).
          const int32_t nm = Lee_Valor<int32_t>(f);
          // Refusing a count that the rest of the file cannot hold stops a damaged number before
          // it drives the loop.
          if (!Cabe_Cuenta(f, nm, 3 + 27 + 28)) return false;
          for (int32_t i = 0; i < nm; ++i) {
            auto m = std::make_unique<TChartIndex>(nullptr);
            Lee_Nombre(f, m->Fichero);
            DString error;
            bool leido = false;
            try {
              leido = Lee_IMP_Binario(*m, f, error);
              if (leido) Resuelve_Calibracion(*m);
            } catch (...) {
              leido = false;
            }
            if (!leido) return false;
            Lee_Fecha(f, m->Fecha_Fichero);
            // Unseen until the walk meets the file again; an entry still unseen after a full scan
            // is dropped by Actualiza.
            m->Visto = false;
            m->Prepara_Busquedas();
            TChartIndex* p = m.release();
            // Written in order: appending is the usual case.
            const int n = mapas.Num_Elems();
            // Equal names pass the test too, so a repeated name is kept behind the first.
            if (n == 0 || Compara_Nombres(mapas.Elem(n - 1).Fichero.Texto(), p->Fichero.Texto()) <= 0) {
              mapas.Inserta(p);
            } else {
              // An entry out of order goes where the binary search puts it, because lookups would
              // miss it at the end of the list.
              int lo = 0, hi = n;
              while (lo < hi) {
                const int k = (lo + hi) / 2;
                if (Compara_Nombres(mapas.Elem(k).Fichero.Texto(), p->Fichero.Texto()) < 0)
                  lo = k + 1;
                else
                  hi = k;
              }
              mapas.Inserta(p, lo);
            }
          }
          const int32_t nd = Lee_Valor<int32_t>(f);
          if (!Cabe_Cuenta(f, nd, 3 + 28)) return false;
          TServiciosDemIndice* s = Servicios_Dem_Indice();
          // Only the installed services can read DEM records. Without them the end of a record is
          // unknown and nothing after it can be reached, so the file counts as unreadable.
          if (nd > 0 && !s) return false;
          for (int32_t i = 0; i < nd; ++i) {
            std::unique_ptr<TElementoGPS> d(s->Crea());
            Lee_Nombre(f, d->Fichero);
            bool leido = false;
            try {
              leido = s->Lee_Binaria(*d, f);
            } catch (...) {
              leido = false;
            }
            if (!leido) return false;
            TTemps t;
            // The time is not kept for a DEM, but it has to be read to reach the next record.
            Lee_Fecha(f, t);
            TElementoGPS* p = d.release();
            int lo = 0, hi = dems.Num_Elems();
            while (lo < hi) {
              const int k = (lo + hi) / 2;
              if (Compara_Nombres(dems.Elem(k).Fichero.Texto(), p->Fichero.Texto()) < 0)
                lo = k + 1;
              else
                hi = k;
            }
            dems.Inserta(p, lo);
          }
          const int32_t nf = Lee_Valor<int32_t>(f);
          if (!Cabe_Cuenta(f, nf, 3 + 4 + 32 + 28)) return false;
          const int datum = Datum_Configurado_Mapas();
          for (int32_t i = 0; i < nf; ++i) {
            auto e = std::make_unique<TIndexElemRect>();
            Lee_Nombre(f, e->Fichero);
            e->Tipo = Lee_Valor<int32_t>(f);
            TPuntoCoord a, b;
            a.Longitud = Lee_Valor<double>(f);
            a.Latitud = Lee_Valor<double>(f);
            b.Longitud = Lee_Valor<double>(f);
            b.Latitud = Lee_Valor<double>(f);
            // Corners are stored in datum 0 and changed here to the configured one, so a saved
            // file stays usable when that setting changes.
            a.Cambia_Datum(0, datum);
            b.Cambia_Datum(0, datum);
            e->Limites = TRectCoord(a, b);
            Lee_Fecha(f, e->Fecha);
            e->Visto = false;
            ficheros.Inserta(e.release());
          }
          return true;
        }();
      } catch (...) {
        ok = false;
      }
    }
  }
  std::unique_lock l(cerrojo_);
  Mapas.Intercambia(mapas);
  Dems.Intercambia(dems);
  Ficheros.Intercambia(ficheros);
  l.unlock();
  // The old lists go outside the lock.
  return ok;
}

// Takes escritura_ first and cerrojo_ second, so a caller must hold neither.
bool TIndiceMapas::Graba_Fichero() {
  // The update and Quita_Fichero may both write: one safe save at a time.
  std::lock_guard e(escritura_);
  std::shared_lock l(cerrojo_);
  return Graba_Fichero_Sin();
}

// Writes the layout that Lee_Fichero reads field by field: version, total, then maps, DEMs and
// files, each group after its count. A change here needs the same change there and a new
// kVersion_Indice, by which files of another layout are refused.
bool TIndiceMapas::Graba_Fichero_Sin() {
  if (Fichero_Indice.Es_Vacio()) return false;
  TFicheroQOR f;
  if (!f.Abre(Fichero_Indice.Texto(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  f.Pon_Version(kVersion_Indice);
  bool ok = f.Graba_Entero(kVersion_Indice) && f.Graba_Entero(Mapas.Num_Elems() + Dems.Num_Elems()) &&
            f.Graba_Entero(Mapas.Num_Elems());
  for (TChartIndex* m : Mapas) {
    if (!ok) break;
    DString error;
    bool registro = false;
    try {
      registro = f.Graba_Texto(m->Fichero.Texto()) && Graba_IMP_Binario(*m, f, error);
    } catch (...) {
      registro = false;
    }
    if (!registro) {
      // The next start must find no index rather than a damaged one.
      f.Marca_Error_Escritura();
      f.Cierra();
      TStringNomFitx(Fichero_Indice).Borra();
      return false;
    }
    TTempsUTC t;
    if (Fichero_Fecha(m->Fichero).Fecha_Modificacion(t)) m->Fecha_Fichero = t;
    ok = f.Graba_TTemps(m->Fecha_Fichero);
  }
  TServiciosDemIndice* s = Servicios_Dem_Indice();
  // Without the services no DEM record can be written, so a count of 0 is stored and the file
  // remains readable.
  const int nd = s ? Dems.Num_Elems() : 0;
  ok = ok && f.Graba_Entero(nd);
  for (int i = 0; i < nd && ok; ++i) {
    TElementoGPS& d = Dems.Elem(i);
    TTempsUTC t;
    d.Fichero.Fecha_Modificacion(t);
    ok = f.Graba_Texto(d.Fichero.Texto()) && s->Graba_Binaria(d, f) && f.Graba_TTemps(t);
  }
  ok = ok && f.Graba_Entero(Ficheros.Num_Elems());
  const int datum = Datum_Configurado_Mapas();
  for (TIndexElemRect* e : Ficheros) {
    if (!ok) break;
    // Copies are converted, so the entry in memory keeps the configured datum.
    TPuntoCoord a = e->Limites.Esquina1.Coord_Grados(), b = e->Limites.Esquina2.Coord_Grados();
    a.Cambia_Datum(datum, 0);
    b.Cambia_Datum(datum, 0);
    TTempsUTC t;
    if (e->Fichero.Fecha_Modificacion(t)) e->Fecha = t;
    ok = f.Graba_Texto(e->Fichero.Texto()) && f.Graba_Entero(e->Tipo) && f.Graba_Real(a.Longitud) &&
         f.Graba_Real(a.Latitud) && f.Graba_Real(b.Longitud) && f.Graba_Real(b.Latitud) && f.Graba_TTemps(e->Fecha);
  }
  if (!ok) f.Marca_Error_Escritura();
  // Cierra stands first so that the file is closed whatever ok says.
  return f.Cierra() && ok;
}

// ---------------------------------------------------------------------------
// The update

bool TIndiceMapas::Cancelado(TMonitorProc* monitor) const {
  // A stop comes from the destructor through detener_ or from the monitor, which may be null.
  return detener_.load() || (monitor && monitor->Cancelado());
}

bool TIndiceMapas::Tarea_Actualiza(void* dato, DString&, TMonitorProc* monitor) {
  auto* indice = static_cast<TIndiceMapas*>(dato);
  bool fuerza;
  {
    std::lock_guard l(indice->estado_);
    fuerza = indice->fuerza_lanzada_;
  }
  indice->Actualiza(monitor, fuerza);
  std::lock_guard l(indice->estado_);
  // Counted down after Actualiza has returned, and notified with estado_ held, so the destructor
  // cannot go on while the update still uses the object.
  --indice->lanzadas_;
  indice->fin_.notify_all();
  return true;
}

// Without espera the update runs on hilo_ with no monitor, and the call returns while it works.
// With espera it goes through Ejecuta_Proceso_Lento, whose result is returned. Either way the
// request travels in fuerza_lanzada_, because the task receives only the index pointer.
bool TIndiceMapas::Lanza_Actualizacion(bool fuerza, bool espera, DString& error) {
  if (!espera) {
    // Assigning to a std::thread that is still joinable would end the program, so the earlier one
    // is joined first. This can block for as long as that thread's update lasts.
    Espera_Actualizacion();
    {
      std::lock_guard l(estado_);
      // Raised before the thread exists, so the destructor already waits for it; Tarea_Actualiza
      // takes it down again.
      ++lanzadas_;
      fuerza_lanzada_ = fuerza;
    }
    hilo_ = std::thread([this] {
      DString e;
      Tarea_Actualiza(this, e, nullptr);
    });
    return true;
  }
  {
    std::lock_guard l(estado_);
    ++lanzadas_;
    fuerza_lanzada_ = fuerza;
  }
  const bool ok = Ejecuta_Proceso_Lento(Tarea_Actualiza, this, error, Idioma_Mapas.Texto(179),
                                        Idioma_DorodEDE.Texto(1), true, espera);
  if (!ok && !espera) {
    // Refused: the task never runs.
    std::lock_guard l(estado_);
    --lanzadas_;
    fin_.notify_all();
  }
  return ok;
}

void TIndiceMapas::Actualiza(TMonitorProc* monitor, bool fuerza) {
  // exchange tests and sets in one step, so of two simultaneous calls one goes on and the other
  // returns with nothing done.
  if (g_actualizando.exchange(true)) return;
  {
    std::lock_guard l(estado_);
    // An index being destroyed starts no new work. The program-wide flag has to be given back by
    // hand here, as fin does not exist yet.
    if (detener_.load()) {
      g_actualizando.store(false);
      return;
    }
    en_marcha_ = true;
  }
  // Its destructor runs on each way out below, early returns included, so the flags are reset and
  // a registered receiver is told even when the scan was cancelled or not due.
  struct Fin {
    TIndiceMapas* i;
    ~Fin() {
      // Read before the index is released: once en_marcha_ drops, the
      // destructor waiting on fin_ may free it.
      const int32_t receptor = i->aviso_receptor_.load();
      const uint32_t mensaje = i->aviso_mensaje_.load();
      {
        std::lock_guard l(i->estado_);
        i->en_marcha_ = false;
        g_actualizando.store(false);
        i->fin_.notify_all();
      }
      // Posting needs no lock: a receiver already gone just drops it.
      if (receptor) plat::Post_Message(receptor, mensaje);
    }
  } fin{this};

  if (Fichero_Indice.Es_Vacio()) Fichero_Indice.Compone(Directorio_Programa().Texto(), "indexmap.dat");
  // Replaces the lists in memory with those of the file, so pointers to earlier entries are no
  // longer good, and entries added since the last save are gone until a scan finds them.
  const bool leido = Lee_Fichero();
  if (monitor) {
    monitor->Posicion = 0;
    // The progress total is the number of entries in the saved lists; the scan may find more or
    // fewer.
    monitor->Total = Num_Mapas() + Num_Dems() + Num_Ficheros();
  }
  const double intervalo = config ? config->Scan_forMaps_Interval.Get_Valor().Segundos() : 86400.0;
  if (!fuerza && !leido) fuerza = intervalo < kIntervalo_Sin_Fichero;
  if (!fuerza && config) {
    // A scan is due when one was asked for, when the interval is under a second, or when the
    // interval has passed since the last scan. At 86400 seconds, a scan made 90000 seconds ago is
    // repeated and one made 3600 seconds ago is not.
    if (config->Scan_forMaps_NextTime.Valor()) {
      fuerza = true;
    } else if (intervalo < 1.0) {
      fuerza = true;
    } else {
      const double pasado = TTempsLocal::Ahora().Diferencia(config->LastTime_Scan_forMaps.Get_Valor()).Segundos();
      fuerza = intervalo > 0 && pasado > intervalo;
    }
  }
  // With nothing due, the lists as read from the file are the result.
  if (!fuerza) return;

  // Both belong to a single scan: folders left in visitadas_ would be skipped, and dems_vistos_
  // holds addresses of entries that Lee_Fichero has since replaced.
  visitadas_.clear();
  dems_vistos_.clear();
  bool cambiado = false;
  std::vector<DString> carpetas;
  if (config)
    for (int i = 0; i < config->Dir_Mapas.Num(); ++i) carpetas.push_back(config->Dir_Mapas.Carpeta(i));
  for (const DString& c : carpetas)
    if (c.Longitud() > 1) Explora_Mapas(c.Texto(), cambiado, monitor);
  if (config) {
    const DString relieves = config->Relieves.Copia();
    bool repetida = false;
    // A relief folder that is also a map folder has been walked above and needs no second call; an
    // empty name or one starting with a dot is left out as well.
    for (const DString& c : carpetas) repetida = repetida || Igual_Carpeta(c, relieves);
    if (!relieves.Es_Vacia() && relieves.Texto()[0] != '.' && !repetida)
      Explora_Mapas(relieves.Texto(), cambiado, monitor);
    if (config->Scan_Trks_Wpts_Rtes.Valor()) {
      const DString vuelos = config->Vuelos.Copia(), balizas = config->Balizas.Copia(),
                    rutas = config->Rutas_Directorios.Copia();
      Explora_Ficheros(vuelos.Texto(), cambiado, monitor);
      if (!Igual_Carpeta(balizas, vuelos)) Explora_Ficheros(balizas.Texto(), cambiado, monitor);
      if (!Igual_Carpeta(rutas, vuelos) && !Igual_Carpeta(rutas, balizas))
        Explora_Ficheros(rutas.Texto(), cambiado, monitor);
    }
  }
  // A cancelled walk has not seen every file: purging then would drop
  // entries that are still there, so the index keeps what it had.
  if (Cancelado(monitor)) return;
  // A damaged file is replaced even when the folders hold nothing new.
  if (!leido) cambiado = true;

  std::vector<std::unique_ptr<TChartIndex>> mapas_fuera;
  std::vector<std::unique_ptr<TElementoGPS>> dems_fuera;
  std::vector<std::unique_ptr<TIndexElemRect>> ficheros_fuera;
  {
    std::unique_lock l(cerrojo_);
    // Going backwards leaves the positions still to be visited unchanged as entries are removed.
    // The entries move to local lists and are destroyed after the lock is released, so readers
    // wait less.
    for (int i = Mapas.Num_Elems() - 1; i >= 0; --i)
      if (!Mapas.Elem(i).Visto) mapas_fuera.emplace_back(Mapas.Quita_Elem(i));
    // DEM entries are marked by address in dems_vistos_, not by a Visto member.
    for (int i = Dems.Num_Elems() - 1; i >= 0; --i)
      if (!dems_vistos_.count(&Dems.Elem(i))) dems_fuera.emplace_back(Dems.Quita_Elem(i));
    for (int i = Ficheros.Num_Elems() - 1; i >= 0; --i)
      if (!Ficheros.Elem(i).Visto) ficheros_fuera.emplace_back(Ficheros.Quita_Elem(i));
  }
  cambiado = cambiado || !mapas_fuera.empty() || !dems_fuera.empty() || !ficheros_fuera.empty();
  mapas_fuera.clear();
  dems_fuera.clear();
  ficheros_fuera.clear();
  {
    std::shared_lock l(cerrojo_);
    for (TChartIndex* m : Mapas) {
      // Only maps with an image whose depth is still 0 are tried; one that now gets a depth makes
      // the index worth saving.
      if (!m || m->Fichero_Imagen.Es_Vacio() || m->Bits_Pixel != 0) continue;
      m->Actualiza_Bits_Pixel();
      if (m->Bits_Pixel != 0) cambiado = true;
    }
  }
  if (cambiado) Graba_Fichero();
  if (config) {
    // Reached only after a complete scan, so a cancelled one leaves the request and the time of
    // the last scan as they were.
    config->Scan_forMaps_NextTime.Set_Valor(false);
    config->LastTime_Scan_forMaps.Set_Valor(TTempsLocal::Ahora());
  }
}

void TIndiceMapas::Explora_Mapas(const char* carpeta, bool& cambiado, TMonitorProc* monitor) {
  Explora(carpeta, cambiado, monitor, true, 0);
}

void TIndiceMapas::Explora_Ficheros(const char* carpeta, bool& cambiado, TMonitorProc* monitor) {
  Explora(carpeta, cambiado, monitor, false, 0);
}

// Walks one folder and its subfolders; mapas chooses between maps with DEMs and the track, route
// and waypoint files. Files met are marked as seen on their entries, and cambiado is set when a
// list gains or loses one.
void TIndiceMapas::Explora(const char* carpeta, bool& cambiado, TMonitorProc* monitor, bool mapas, int profundidad) {
  if (!carpeta || !*carpeta || carpeta[0] == '0' || Cancelado(monitor)) return;
  if (profundidad > kMax_Profundidad) return;
  // A folder reached again (through a link) is walked once.
  struct stat st;
  const std::string disco = TStringNomFitx(carpeta).Ruta_Disco();
  // A folder that cannot be reached leaves its entries unseen, so the purge after a full scan
  // removes them.
  if (::stat(disco.c_str(), &st) != 0) return;
  // Device and inode identify the folder whatever path led to it, which also ends loops made by
  // links.
  const std::pair<uint64_t, uint64_t> id(uint64_t(st.st_dev), uint64_t(st.st_ino));
  if (std::find(visitadas_.begin(), visitadas_.end(), id) != visitadas_.end()) return;
  visitadas_.push_back(id);

  std::string patron(carpeta);
  if (patron.back() != '\\' && patron.back() != '/') patron += '/';
  patron += "*.*";
  TIteradorFitx it(patron.c_str());
  while (it.Siguiente()) {
    if (Cancelado(monitor)) return;
    const DString parte = it.Nombre.Nombre();
    if (it.Es_Directorio) {
      // Leaves out the entries . and .. that would lead back up, along with other folders whose
      // name starts with a dot.
      if (parte.Es_Vacia() || parte.Texto()[0] == '.') continue;
      Explora(it.Nombre.Texto(), cambiado, monitor, mapas, profundidad + 1);
      continue;
    }
    int indexados = 0;
    if (mapas) {
      // A map can have a DEM among its sub-maps; that file is then examined as the DEM in place of
      // the map file itself.
      TStringNomFitx dem_submapa;
      if (Es_Mapa_Candidato(it.Nombre)) Examina_Mapa(it.Nombre, it.Fecha, cambiado, monitor, indexados, dem_submapa);
      if (!dem_submapa.Es_Vacio())
        Examina_Dem(dem_submapa, cambiado, indexados);
      else if (Es_Dem_Candidato(it.Nombre))
        Examina_Dem(it.Nombre, cambiado, indexados);
    } else {
      Examina_Fichero(it.Nombre, it.Fecha, cambiado, indexados);
    }
    // Progress moves one step for each entry counted, so a file listed both as a map and as a DEM
    // counts twice.
    for (int k = 0; k < indexados && monitor; ++k) {
      Avance(monitor, mapas ? 0 : 1, it.Nombre);
      if (Cancelado(monitor)) return;
    }
  }
}

// The text shows the position before this step, as Avanza comes last.
void TIndiceMapas::Avance(TMonitorProc* monitor, int seccion, const TStringNomFitx& f) {
  DString t;
  if (seccion == 0)
    t.Formatea("%s%d/%d %s", Idioma_Mapas.Texto(54), int(monitor->Posicion.load()), int(monitor->Total.load()),
               f.Nombre().Texto());
  else
    t.Formatea("%s  %d/%d %s", Idioma_DorodEDE.Texto(186), int(monitor->Posicion.load()),
               int(monitor->Total.load()), f.Nombre().Texto());
  monitor->Pon_Texto(t.Texto());
  monitor->Avanza(1);
}

// Brings the entry of one file up to date: an unchanged one is marked, a changed one is removed
// and read again, a new one is added. The lock is dropped while the file is opened, so nothing
// found before that is relied on afterwards. A changed file that no longer opens thereby leaves
// the index.
void TIndiceMapas::Examina_Mapa(const TStringNomFitx& f, const TTempsUTC& fecha, bool& cambiado, TMonitorProc*,
                                int& indexados, TStringNomFitx& dem_submapa) {
  // A "mainfile.imp" is entered under its folder's name: look it up so.
  TStringNomFitx clave = f;
  if (std::strcmp(f.Nombre().Texto(), "mainfile.imp") == 0) clave.Asigna(f.Directorio().Texto());
  {
    std::shared_lock l(cerrojo_);
    if (TChartIndex* e = Busca_Mapa(clave.Texto())) {
      if (Mismo_Dia_Segundos(fecha, e->Fecha_Fichero)) {
        e->Visto = true;
        ++indexados;
        return;
      }
    } else if (Busca_Imagen(f.Texto())) {
      return;
    }
  }
  {
    // Changed since it was indexed: it is read again below.
    std::unique_ptr<TChartIndex> viejo;
    std::unique_lock l(cerrojo_);
    // Searched again because the shared lock was released in between and the list may have
    // changed. Quita_Elem needs a position and Busca_Mapa gives a pointer, hence the loop.
    if (TChartIndex* e = Busca_Mapa(clave.Texto())) {
      for (int i = 0; i < Mapas.Num_Elems(); ++i)
        if (&Mapas.Elem(i) == e) {
          viejo.reset(Mapas.Quita_Elem(i));
          cambiado = true;
          break;
        }
    }
    l.unlock();
  }
  auto m = std::make_unique<TChartIndex>(nullptr);
  DString error;
  bool abierto = false;
  try {
    abierto = m->Abre(f.Texto(), error, nullptr);
  } catch (...) {
    abierto = false;
  }
  if (!abierto) return;
  // The index keeps the map's record without its vector data, which is freed here; the pointer is
  // cleared so that it is not used again.
  delete m->Mapa_Vectorial;
  m->Mapa_Vectorial = nullptr;
  // The folder takes the place of the file name, matching the key used for the search above.
  if (std::strcmp(m->Fichero.Nombre().Texto(), "mainfile.imp") == 0) m->Fichero.Asigna(m->Fichero.Directorio().Texto());
  m->Visto = true;
  m->Fecha_Fichero = fecha;
  m->Prepara_Busquedas();
  if (m->Num_Submapas() > 0) {
    // With several DEM candidates the last one is taken.
    for (TMapa* s : m->Submapas->Mapas)
      if (s && Es_Dem_Candidato(s->Fichero)) dem_submapa = s->Fichero;
  }
  std::unique_lock l(cerrojo_);
  // The same map may have been added while the lock was free; m is then discarded, so the name is
  // not listed twice.
  if (Busca_Mapa(m->Fichero.Texto())) return;
  Inserta_Mapa_Sin(m.release());
  cambiado = true;
}

// A DEM already listed is recognised by its name alone, with no time compared. Without installed
// services DEMs are passed over.
void TIndiceMapas::Examina_Dem(const TStringNomFitx& f, bool& cambiado, int& indexados) {
  TServiciosDemIndice* s = Servicios_Dem_Indice();
  if (!s) return;
  {
    std::shared_lock l(cerrojo_);
    if (TElementoGPS* d = Busca_Dem(f.Texto())) {
      dems_vistos_.insert(d);
      ++indexados;
      return;
    }
  }
  std::unique_ptr<TElementoGPS> d(s->Crea());
  DString error;
  bool ok = false;
  try {
    ok = s->Lee_Cabecera(*d, f.Texto(), error);
  } catch (...) {
    ok = false;
  }
  if (!ok) return;
  d->Fichero = f;
  // Noted before release, as the address stays the same once the list holds the entry; without
  // this the purge would remove it again.
  dems_vistos_.insert(d.get());
  std::unique_lock l(cerrojo_);
  Inserta_Dem_Sin(d.release());
  cambiado = true;
}

// Follows the steps of Examina_Mapa for track, route and waypoint files, with the same tolerance
// and the same removal of a changed entry. Here a newly read file counts in indexados too.
void TIndiceMapas::Examina_Fichero(const TStringNomFitx& f, const TTempsUTC& fecha, bool& cambiado, int& indexados) {
  const int tipo = Tipo_Elemento_Extension(f.Texto());
  if (tipo != TIPO_ELEM_VUELO && tipo != TIPO_ELEM_RUTA && tipo != TIPO_ELEM_BALIZAS) return;
  {
    std::shared_lock l(cerrojo_);
    if (TIndexElemRect* e = Busca_Fichero(f.Texto())) {
      if (Mismo_Dia_Segundos(fecha, e->Fecha)) {
        e->Visto = true;
        ++indexados;
        return;
      }
    }
  }
  {
    std::unique_ptr<TIndexElemRect> viejo;
    std::unique_lock l(cerrojo_);
    if (TIndexElemRect* e = Busca_Fichero(f.Texto()))
      for (int i = 0; i < Ficheros.Num_Elems(); ++i)
        if (&Ficheros.Elem(i) == e) {
          viejo.reset(Ficheros.Quita_Elem(i));
          cambiado = true;
          break;
        }
    l.unlock();
  }
  auto e = std::make_unique<TIndexElemRect>();
  // Lee sets Visto, so the new entry survives the purge.
  if (!e->Lee(f.Texto())) return;
  std::unique_lock l(cerrojo_);
  Ficheros.Inserta(e.release());
  cambiado = true;
  ++indexados;
}

// ---------------------------------------------------------------------------
// Single files

void TIndiceMapas::Anyade_Fichero(const char* nombre) {
  if (!nombre || !*nombre) return;
  // The entry added here is not saved, and the next update reloads the lists from the file. This
  // request makes that update scan the folders, where it can find the map again.
  if (config) config->Scan_forMaps_NextTime.Set_Valor(true);
  const TStringNomFitx f(nombre);
  if (f.Es_Extension("HDR")) {
    Anyade_Dem(nombre);
    return;
  }
  auto m = std::make_unique<TChartIndex>(nullptr);
  DString error;
  bool ok = false;
  try {
    ok = m->Abre(nombre, error, nullptr);
  } catch (...) {
    ok = false;
  }
  if (!ok) return;
  delete m->Mapa_Vectorial;
  m->Mapa_Vectorial = nullptr;
  m->Fichero.Fecha_Modificacion(m->Fecha_Fichero);
  m->Prepara_Busquedas();
  // Declared before the lock and therefore destroyed after it, so the old entry is freed when
  // readers can already go on.
  std::unique_ptr<TChartIndex> viejo;
  std::unique_lock l(cerrojo_);
  // An entry of the same name is replaced, not doubled.
  for (int i = Mapas.Num_Elems() - 1; i >= 0; --i)
    if (Mapas.Elem(i).Fichero.Igual(m->Fichero.Texto())) {
      viejo.reset(Mapas.Quita_Elem(i));
      break;
    }
  Inserta_Mapa_Sin(m.release());
}

// The header is read before the list is touched, so a file that cannot be read leaves an earlier
// entry in place.
void TIndiceMapas::Anyade_Dem(const char* nombre) {
  TServiciosDemIndice* s = Servicios_Dem_Indice();
  if (!s || !nombre) return;
  std::unique_ptr<TElementoGPS> d(s->Crea());
  DString error;
  bool ok = false;
  try {
    ok = s->Lee_Cabecera(*d, nombre, error);
  } catch (...) {
    ok = false;
  }
  if (!ok) return;
  d->Fichero.Asigna(nombre);
  std::unique_ptr<TElementoGPS> viejo;
  std::unique_lock l(cerrojo_);
  for (int i = Dems.Num_Elems() - 1; i >= 0; --i)
    if (Dems.Elem(i).Fichero.Igual(nombre)) {
      viejo.reset(Dems.Quita_Elem(i));
      break;
    }
  Inserta_Dem_Sin(d.release());
}

// Takes the entry out under the lock and destroys it once the lock has been released; an unknown
// name changes nothing.
void TIndiceMapas::Quita_Dem(const char* nombre) {
  if (!nombre) return;
  std::unique_ptr<TElementoGPS> viejo;
  {
    std::unique_lock l(cerrojo_);
    for (int i = Dems.Num_Elems() - 1; i >= 0; --i)
      if (Dems.Existe(i) && Dems.Elem(i).Fichero.Igual(nombre)) {
        viejo.reset(Dems.Quita_Elem(i));
        break;
      }
  }
}

void TIndiceMapas::Quita_Fichero(const char* nombre) {
  if (!nombre) return;
  std::unique_ptr<TChartIndex> viejo;
  {
    std::unique_lock l(cerrojo_);
    for (int i = Mapas.Num_Elems() - 1; i >= 0; --i)
      if (Mapas.Elem(i).Fichero.Igual(nombre)) {
        viejo.reset(Mapas.Quita_Elem(i));
        break;
      }
  }
  if (Fichero_Indice.Es_Vacio()) Fichero_Indice.Compone(Directorio_Programa().Texto(), "indexmap.dat");
  // Called with cerrojo_ released, because Graba_Fichero takes it again. Saving at once matters:
  // the next update reads the file and would otherwise bring the entry back.
  Graba_Fichero();
}
