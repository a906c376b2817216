/*
 * Holds the life cycle of a map element and the hooks through which other code supplies vector
 * maps, extra layer kinds and fast vector maps. A hook must be registered before it is used; until
 * then the creators return null or false. A map is loaded from its image and vector files, or as a
 * group of submaps, either on the calling thread or on its own thread. The pictures are shared
 * with that thread under Cerrojo_Imagenes, and the freeing methods keep an order that the plain
 * and the rotated picture depend on.
 */
#include "Charts.h"

#include <atomic>

#include <algorithm>
#include <cmath>

#include "Balizas.h"
#include "Config_gps.h"
#include "Dib_ig.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Thread_girar_charts_2.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

// Gives 0 while no configuration exists, so maps can be built without one.
int Datum_Configurado_Mapas() { return config ? config->Datum.Valor() : 0; }

// ---------------------------------------------------------------------------
// Creators of vector maps and layer kinds.
namespace {

// Guards both creador_vectorial and the list of layer creators. It is not recursive, so no creator
// may be called while it is held.
std::mutex cerrojo_creadores;
TCreadorMapaVectorial creador_vectorial = nullptr;
// The list is built on first use, so a registration made during static initialisation finds it
// ready. Callers must hold cerrojo_creadores.
std::vector<std::pair<int, TCreadorCapa>>& Creadores_Capa() {
  static std::vector<std::pair<int, TCreadorCapa>> lista;
  return lista;
}

TElementoGPS* Crea_Track(TElementoGPS* padre) { return new TVolGPS(padre); }
TElementoGPS* Crea_Balizas(TElementoGPS* padre) { return new TBalizas(padre); }
TElementoGPS* Crea_Mapa(TElementoGPS* padre) { return new TMapa(padre); }

}  // namespace

void Pon_Creador_Mapa_Vectorial(TCreadorMapaVectorial creador) {
  std::lock_guard<std::mutex> l(cerrojo_creadores);
  creador_vectorial = creador;
}

namespace {
// One pointer needs no mutex, an atomic is enough. It stays null until something is registered,
// and callers have to test for that.
std::atomic<TCompactadorVectorial> compactador_vectorial{nullptr};
}  // namespace

void Pon_Compactador_Vectorial(TCompactadorVectorial compactador) { compactador_vectorial = compactador; }
TCompactadorVectorial Compactador_Vectorial() { return compactador_vectorial; }

// True only when the vector map belongs to the map's own named file. One lying over an image is
// not editable here, whatever the vector map itself answers.
bool TMapa::Vectorial_Editable() const {
  return Mapa_Vectorial && Fichero_Imagen.Es_Vacio() && !Fichero.Es_Vacio() && Mapa_Vectorial->Es_Editable();
}

// Copies the pointer under the lock and calls it after leaving, so a creator may itself register
// creators or open another map without blocking on the same mutex. Returns null when none is
// registered.
TMapaVectorialInterfaz* Crea_Mapa_Vectorial_Fichero(const char* nombre, TElementoGPS* padre) {
  TCreadorMapaVectorial c;
  {
    std::lock_guard<std::mutex> l(cerrojo_creadores);
    c = creador_vectorial;
  }
  return c ? c(nombre, padre) : nullptr;
}

namespace {
std::atomic<TMemoriaCacheVectorial> memoria_cache_vectorial{nullptr};
}  // namespace

void Pon_Memoria_Cache_Vectorial(TMemoriaCacheVectorial funcion) { memoria_cache_vectorial = funcion; }

int64_t Memoria_Cache_Vectorial() {
  // The local copy makes the test and the call use the same pointer, even if another thread
  // replaces it in between.
  const TMemoriaCacheVectorial f = memoria_cache_vectorial;
  return f ? f() : 0;
}

namespace {
std::atomic<TCreadorMPVF> creador_mpvf{nullptr};
}  // namespace

void Pon_Creador_MPVF(TCreadorMPVF creador) { creador_mpvf = creador; }

bool Crea_MPVF_Elemento(TElementoGPS* fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
                        TMonitorProc* monitor) {
  const TCreadorMPVF c = creador_mpvf;
  if (!c) {
    error = "Fast vector maps are not available";
    return false;
  }
  return c(fuente, nombre, plan, error, monitor);
}

bool TMapa::Crea_MPVF(TElementoGPS* fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
                      TMonitorProc* monitor) {
  // A null fuente means that this map is the source.
  return Crea_MPVF_Elemento(fuente ? fuente : this, nombre, plan, error, monitor);
}

// Any earlier creator of the same kind is dropped first, so a kind has one entry at most. Passing
// null just unregisters it.
void Registra_Creador_Capa(int tipo, TCreadorCapa creador) {
  std::lock_guard<std::mutex> l(cerrojo_creadores);
  auto& lista = Creadores_Capa();
  lista.erase(std::remove_if(lista.begin(), lista.end(), [tipo](const auto& p) { return p.first == tipo; }),
              lista.end());
  if (creador) lista.emplace_back(tipo, creador);
}

// The three built-in kinds are decided by the switch and never reach the list, so registering a
// creator for one of them has no effect here. An unknown kind gives null. The lock ends with the
// default block, before the creator runs.
TElementoGPS* Crea_Capa(int tipo, TElementoGPS* padre) {
  TCreadorCapa c = nullptr;
  switch (tipo) {
    case TIPO_ELEM_VUELO: c = Crea_Track; break;
    case TIPO_ELEM_BALIZAS: c = Crea_Balizas; break;
    case TIPO_ELEM_MAPA: c = Crea_Mapa; break;
    default: {
      std::lock_guard<std::mutex> l(cerrojo_creadores);
      for (const auto& p : Creadores_Capa())
        if (p.first == tipo) c = p.second;
    }
  }
  return c ? c(padre) : nullptr;
}

// ---------------------------------------------------------------------------
TPuntosUnion::TPuntosUnion() : VectorP<TPuntoUnion>(2, 8, true) {
  // A new list already holds two points.
  Nuevo();
  Nuevo();
}

TPuntoUnion& TPuntosUnion::Nuevo() {
  auto* p = new TPuntoUnion;
  Inserta(p);
  return *p;
}

// ---------------------------------------------------------------------------
TMapa::TMapa(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_MAPA, padre), Poligono_Coords(nullptr) {
  Subcharts = std::make_unique<TGestorSubcharts>(this);
  Poligono_Coords.Tipo_Polilinea = 6;
  datum_trabajo_ = Datum_Configurado_Mapas();
}

// The thread is stopped first because it may be working on the members freed below. Modified
// waypoints are written before Balizas_Mapa is deleted, and Subcharts goes after Libera_Imagen,
// which still empties it.
TMapa::~TMapa() {
  Para_Hilo();
  Quita_Receptor();
  Libera_Imagen();
  Guarda_Balizas_Mapa();
  Subcharts.reset();
  Proyeccion_Mapa.Borra_Proyeccion();
  delete Mapa_Vectorial;
  delete Submapas;
  delete Balizas_Mapa;
  delete Track_Mapa;
  delete Menu_Contextual;
}

// Brings the map back to having no files while the object stays usable, so each deleted pointer is
// also set to null. Calibration points, projection and border are not touched here.
void TMapa::Limpia() {
  Para_Hilo();
  Fichero.Cadena.Vacia();
  Fichero_Imagen.Cadena.Vacia();
  Fichero_Vectorial.Cadena.Vacia();
  delete Track_Mapa;
  Track_Mapa = nullptr;
  Guarda_Balizas_Mapa();
  delete Balizas_Mapa;
  Balizas_Mapa = nullptr;
  Libera_Imagen();
  Punto_Seleccionado = -1;
  delete Mapa_Vectorial;
  Mapa_Vectorial = nullptr;
  delete Submapas;
  Submapas = nullptr;
  Cargado_Visualizacion = false;
  Offset_Calibracion = vector2D(0, 0);
  Remoto = false;
  Desmarca_Modificado();
}

void TMapa::Libera_Imagen_Girada() {
  std::lock_guard<std::recursive_mutex> l(Cerrojo_Imagenes);
  // Without a separate rotated picture, Imagen_Girada can point to Imagen itself; deleting it here
  // would free the picture twice.
  if (Imagen_Girada != Imagen) delete Imagen_Girada;
  Imagen_Girada = nullptr;
}

void TMapa::Libera_Imagen() {
  // A rotation on the thread reads the picture without the lock.
  Para_Hilo_Si_Rota();
  std::lock_guard<std::recursive_mutex> l(Cerrojo_Imagenes);
  // Must come before Imagen is deleted and set to null, since it compares both pointers: a shared
  // picture would otherwise look like a separate one and be freed again. The lock is taken a
  // second time here, hence a recursive mutex.
  Libera_Imagen_Girada();
  delete Imagen;
  Imagen = nullptr;
  Alfa_Premezclado = false;
  if (Subcharts) Subcharts->Vacia();
}

void TMapa::Guarda_Balizas_Mapa() {
  if (Balizas_Mapa && Balizas_Mapa->Esta_Modificado()) {
    DString error;
    Balizas_Mapa->Gravate(error, nullptr);
  }
}

TMapaVectorialInterfaz* TMapa::Crea_Vectorial() {
  // Created once and then reused. If creation gave null, the next call tries again.
  if (!Mapa_Vectorial) Mapa_Vectorial = Crea_Mapa_Vectorial_Fichero(Fichero_Vectorial.Cadena.Texto(), this);
  return Mapa_Vectorial;
}

// The low two bits of flags equal to 2 ask for a background load, and bit 4 marks the map as
// loaded for display. With flags 6, a call from another thread queues the work and returns true
// before anything is read; the same call on the map's own thread passes the first test, loads, and
// sets Cargado_Visualizacion.
bool TMapa::Carga(int flags, DString& error, bool& falta_fichero, bool fondo, TMonitorProc* monitor) {
  Ultima_Carga.Pon_Ahora();
  if ((flags & 3) == 2 && !(Hilo && Hilo->Es_Hilo_Actual())) {
    // On the map's own thread; the sink hears when it is done.
    Crea_Hilo();
    Carga_En_Fondo = true;
    falta_fichero = false;
    Notifica_Evento(1, nullptr);
    Hilo->Pide_Carga();
    return true;
  }
  if (Num_Submapas() > 0) {
    bool ok = true;
    TRectCoord r;
    for (TMapa* m : Submapas->Mapas) {
      if (!m) continue;
      bool falta = false;
      // The load stands before "&& ok" so that the remaining submaps are still loaded after one
      // has failed.
      ok = m->Carga(flags, error, falta, fondo, monitor) && ok;
      m->Anyade_Limites(r);
    }
    if (!ok) {
      falta_fichero = false;
      return false;
    }
    TMapa& primero = Submapas->Mapas.Elem(Submapas->Mapas.Primer_Indice());
    const bool hecho = Calibra_Rectangulo(r, 10000, 10000, &primero.Proyeccion_Mapa);
    // Esta_Vacio answers true while Virtual is set, so it is cleared even if the calibration
    // failed.
    Virtual = false;
    return hecho;
  }
  // A file without a name is skipped, so a map with neither succeeds. The vector file is opened
  // only after the image has succeeded.
  if (!Fichero_Imagen.Es_Vacio() && !Abre_Imagen(flags, error, fondo, falta_fichero, monitor)) return false;
  if (!Fichero_Vectorial.Es_Vacio() && !Abre_Vectorial_Datos(flags, error, fondo, monitor)) return false;
  if (flags & 4) Cargado_Visualizacion = true;
  return true;
}

// Looks for companions with the map's own path and another extension: for a.imp, a.MMK holds
// waypoints and a.PLE a track. Both are optional; a missing or unreadable one leaves its pointer
// null and the caller is not told.
void TMapa::Carga_Ficheros_Asociados() {
  Guarda_Balizas_Mapa();
  delete Balizas_Mapa;
  Balizas_Mapa = nullptr;
  delete Track_Mapa;
  Track_Mapa = nullptr;
  if (Fichero.Es_Vacio()) return;
  TStringNomFitx mmk(Fichero);
  mmk.Cambia_Extension("MMK");
  DString error;
  if (mmk.Existe()) {
    Balizas_Mapa = new TBalizas(this);
    if (!Balizas_Mapa->Abre(mmk.Cadena.Texto(), error, nullptr)) {
      delete Balizas_Mapa;
      Balizas_Mapa = nullptr;
    }
  }
  TStringNomFitx ple(Fichero);
  ple.Cambia_Extension("PLE");
  if (ple.Existe()) {
    Track_Mapa = new TVolGPS(this);
    if (!Track_Mapa->Abre(ple.Cadena.Texto(), error, nullptr)) {
      delete Track_Mapa;
      Track_Mapa = nullptr;
    }
  }
}

int64_t TMapa::Memoria_Usada(bool incluye_no_cargadas) {
  // The loading thread may be replacing the pictures; a map whose lock is
  // held (the thread asks while the view draws) counts its estimate.
  std::unique_lock<std::recursive_mutex> l(Cerrojo_Imagenes, std::try_to_lock);
  if (!l.owns_lock()) return 772 + Memoria_Imagen();
  // With 4 calibration points, 4 border coordinates, 4 border pixels and no picture or vector map,
  // this gives 772 + 572 + 96 + 80 = 1520.
  int64_t n = 772 + 143 * int64_t(Puntos.Num()) + 24 * int64_t(Poligono_Coords.Num_Puntos()) +
              20 * int64_t(Poligono_Pixel.size());
  if (Imagen) {
    n += Imagen->Tamano_Bits();
    // A rotated picture that is the same object as Imagen is counted once.
    if (Imagen_Girada && Imagen_Girada != Imagen) n += Imagen_Girada->Tamano_Bits();
  } else if (incluye_no_cargadas) {
    n += Memoria_Imagen();
  }
  if (Mapa_Vectorial) n += Mapa_Vectorial->Memoria_Vectorial();
  return n;
}

// ---------------------------------------------------------------------------
void TMapa::Texto_Info(DString& texto, int indice) {
  if (Mapa_Vectorial) {
    Mapa_Vectorial->Texto_Info(texto, indice);
    return;
  }
  texto.Vacia();
  if (!Imagen) return;
  texto = Fichero.Nombre();
  // The index counts from zero and is shown from one: 0 gives "(1)". A negative index leaves the
  // name alone.
  if (indice >= 0) texto.Formatea("%s\r\n(%d)", Fichero.Nombre().Texto(), indice + 1);
}

void TMapa::Nombre(DString& texto) {
  texto = Fichero.Nombre();
  // A group stored as mainfile.imp inside an .hmap folder takes the folder's name, as the file
  // name would be the same for all such groups.
  if (Num_Submapas() > 0 && texto == "mainfile.imp") {
    TStringNomFitx carpeta(Fichero.Directorio());
    if (carpeta.Es_Extension("hmap")) texto = carpeta.Nombre();
  }
}

bool TMapa::Esta_Vacio() {
  // Tested before the submaps, so a virtual group counts as empty until Carga clears the flag.
  if (Virtual) return true;
  if (Num_Submapas() > 0) return false;
  if (Fichero.Cadena == Idioma_Mapas.Texto(143)) return true;
  return Fichero.Es_Vacio() && Fichero_Imagen.Es_Vacio();
}

void TMapa::Cambia_Datum(int de, int a) {
  if (Mapa_Vectorial) Mapa_Vectorial->Cambia_Datum(de, a);
  if (Balizas_Mapa) Balizas_Mapa->Cambia_Datum(de, a);
  if (Track_Mapa) Track_Mapa->Cambia_Datum(de, a);
  if (Num_Submapas() > 0)
    for (TMapa* m : Submapas->Mapas)
      if (m) m->Cambia_Datum(de, a);
  DString error;
  // The matrix is rebuilt only if the points could be converted, and before the border is worked
  // out again from its pixels.
  if (Calcula_Puntos_Datum(a, error)) Crea_Matriz_Transformacion();
  // The coordinate border follows the pixels, which do not move.
  if (!Poligono_Pixel.empty() && Fichero_Vectorial.Es_Vacio())
    Poligono_Pixel_a_Coords();
  else
    Poligono_Coords.Cambia_Datum(de, a);
}

// The order of the tests matters: an elevation file gets icon 1 even below a DEM element, while
// any other map there takes the icon of the element above the DEM.
void TMapa::Icono(int& indice, DString& fichero) {
  fichero.Vacia();
  if (Fichero.Es_Extension("zdem") || Fichero.Es_Extension("hdr")) {
    indice = 1;
    return;
  }
  if (Padre() && Padre()->Tipo == TIPO_ELEM_DEM && Padre()->Padre()) {
    Padre()->Padre()->Icono(indice, fichero);
    return;
  }
  const char* n = Fichero_Imagen.Cadena.Texto();
  const bool remoto = Remoto || std::strncmp(n, "http://", 7) == 0 || std::strncmp(n, "ecwp://", 7) == 0;
  indice = remoto ? 13 : 2;
}

// A vector map read from another format is saved under the same name as MPV, so roads.shp gives
// roads.MPV. Fichero itself does not change.
TStringNomFitx TMapa::Nombre_Fichero_Grabar() {
  if (!Mapa_Vectorial || Fichero.Es_Extension("MPV") || Fichero.Es_Extension("IMP")) return Fichero;
  TStringNomFitx n(Fichero);
  n.Cambia_Extension("MPV");
  return n;
}

// On false, proyeccion is left as the caller passed it.
bool TMapa::Proyeccion(TProyeccion& proyeccion) {
  if (Proyeccion_Mapa.Esta_Vacia()) return false;
  proyeccion.Copia(&Proyeccion_Mapa);
  return true;
}

// The map's own file goes first, even with an empty name, followed by those of submaps and other
// group members, recursively.
void TMapa::Lista_Ficheros(Vector<TStringNomFitx>& ficheros) {
  ficheros.Inserta(&Fichero);
  if (!Fichero_Imagen.Es_Vacio()) ficheros.Inserta(&Fichero_Imagen);
  if (!Submapas) return;
  for (TMapa* m : Submapas->Mapas)
    if (m) m->Lista_Ficheros(ficheros);
  for (TElementoGPS* e : Submapas->Otros)
    if (e) e->Lista_Ficheros(ficheros);
}

