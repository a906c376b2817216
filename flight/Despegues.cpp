// The take-off database over takeoffs.wpt.
#include "Despegues.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Baliza.h"
#include "Balizas.h"
#include "Nom_fitx.h"
#include "Unidades.h"

namespace {

constexpr const char* kFichero = "takeoffs.wpt";
// Used both to convert a distance and to name its unit, so that the number and the unit in a label
// agree.
constexpr int kTipo_Distancia = 1;

// Only a regular file counts: a folder of that name, or a path that cannot be examined, reads as
// absent.
bool Existe(const char* nombre) {
  struct stat st {};
  return ::stat(nombre, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TBasedatosDespegues::TBasedatosDespegues() = default;
// Defined here and not in the header because destroying the unique_ptr needs the complete
// TBalizas, which the header only declares.
TBasedatosDespegues::~TBasedatosDespegues() = default;

// Returns at once when the list is already there, so the other methods can call it first every
// time. They call it while holding the lock, which is why the mutex is recursive.
void TBasedatosDespegues::Carga() {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  if (lista_) return;
  indice_valido_ = false;
  // Made before looking for the file: a missing file leaves an empty list, and the disk is not
  // looked at again until Descarga.
  lista_ = std::make_unique<TBalizas>(nullptr);
  TStringNomFitx nombre(kFichero);
  nombre.Pon_Directorio_Programa();
  if (Existe(nombre.Texto())) {
    DString error;
    // What was read so far is used; the file is never saved over, so the
    // sites the reader could not take are not lost.
    if (!lista_->Abre(nombre.Texto(), error, nullptr)) no_grabar_ = true;
  }
  lista_->Fichero = nombre;
}

// Also lifts the ban on saving, which belonged to the file as it was read; the next Carga decides
// it again.
void TBasedatosDespegues::Descarga() {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  lista_.reset();
  indice_valido_ = false;
  no_grabar_ = false;
}

int TBasedatosDespegues::Num_Despegues() {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  Carga();
  return lista_->Num_Balizas();
}

// The caller must hold the lock and have called Carga, as the list is used here without a check.
void TBasedatosDespegues::Ordena(const TPuntoCoord& punto, std::vector<int>& orden, std::vector<double>& distancias) {
  // Every site is measured on every query: any list length gives the true
  // nearest site.
  orden.clear();
  distancias.clear();
  for (int i = 0; i < lista_->Num_Balizas(); ++i) {
    if (!lista_->Existe_Baliza(i)) continue;
    orden.push_back(i);
    distancias.push_back(lista_->Baliza(i).Coord.Distancia(punto, 1));
  }
  // Sorts positions rather than the sites, so that both vectors get the same new order. Distances
  // {500, -1, 20} give p = {2, 0, 1} and come out as {20, 500, -1}.
  std::vector<size_t> p(orden.size());
  std::iota(p.begin(), p.end(), size_t(0));
  // A site without a position (distance -1) goes last.
  auto clave = [&](size_t k) { return distancias[k] < 0 ? 1e300 : distancias[k]; };
  std::stable_sort(p.begin(), p.end(), [&](size_t a, size_t b) { return clave(a) < clave(b); });
  std::vector<int> o;
  std::vector<double> d;
  for (size_t k : p) {
    o.push_back(orden[k]);
    d.push_back(distancias[k]);
  }
  orden.swap(o);
  distancias.swap(d);
}

// The index stores positions in the list, so whatever changes the list must clear indice_valido_,
// as Anyade_Despegue does.
void TBasedatosDespegues::Asegura_Indice() {
  if (indice_valido_) return;
  por_latitud_.clear();
  for (int i = 0; i < lista_->Num_Balizas(); ++i) {
    if (!lista_->Existe_Baliza(i)) continue;
    const TPuntoCoord& c = lista_->Baliza(i).Coord;
    if (c.Es_Valida()) por_latitud_.push_back({c.Latitud, i});
  }
  std::stable_sort(por_latitud_.begin(), por_latitud_.end(),
                   [](const TSitioLatitud& a, const TSitioLatitud& b) { return a.latitud < b.latitud; });
  indice_valido_ = true;
}

// Walks the latitude index outwards from the point, one site up and one down in turn, until both
// directions run out or leave the band.
bool TBasedatosDespegues::Despegue_Cercano(const TPuntoCoord& punto, DString& nombre, double* distancia) {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  Carga();
  if (lista_->Num_Balizas() == 0 || !punto.Es_Valida()) return false;
  // The track reader asks this for every track it opens, against thousands
  // of sites. A great circle is never shorter than its change of latitude,
  // so the scan leaves the band of latitudes once that alone exceeds the best
  // distance; the metre of margin covers the rounding of the distance.
  Asegura_Indice();
  constexpr double kMetros_Grado = 6371000.0 * 3.14159265358979323846 / 180.0;
  // One degree of latitude is about 111195 m. A site 0.01 degrees away is at least some 1111 m
  // off, so with a best distance of 900 m it cannot win and is not measured.
  auto fuera = [&](double latitud, double mejor) {
    return std::fabs(latitud - punto.Latitud) * kMetros_Grado * (1 - 1e-9) - 1.0 > mejor;
  };
  int mejor = -1;
  double d_mejor = 0;
  auto mide = [&](const TSitioLatitud& s) {
    const double d = lista_->Baliza(s.indice).Coord.Distancia(punto, 1);
    if (d < 0) return;
    // Equal distances go to the site first in the file, as a full scan would.
    if (mejor < 0 || d < d_mejor || (d == d_mejor && s.indice < mejor)) {
      mejor = s.indice;
      d_mejor = d;
    }
  };
  // The first site at or above the point's latitude. The upward walk starts on it and the downward
  // walk just before it, so no site is measured twice.
  const auto inicio = std::lower_bound(por_latitud_.begin(), por_latitud_.end(), punto.Latitud,
                                       [](const TSitioLatitud& s, double lat) { return s.latitud < lat; });
  auto arriba = inicio;
  auto abajo = inicio;
  bool sube = arriba != por_latitud_.end(), baja = abajo != por_latitud_.begin();
  while (sube || baja) {
    if (sube) {
      // Nothing is cut before a first distance exists. As the index is sorted, one site outside
      // the band means the rest in that direction are outside too.
      if (mejor >= 0 && fuera(arriba->latitud, d_mejor)) {
        sube = false;
      } else {
        mide(*arriba);
        sube = ++arriba != por_latitud_.end();
      }
    }
    if (baja) {
      // `abajo` stands one past the next site to measure, hence the look at the element before it
      // and the decrement ahead of the measurement.
      if (mejor >= 0 && fuera((abajo - 1)->latitud, d_mejor)) {
        baja = false;
      } else {
        mide(*--abajo);
        baja = abajo != por_latitud_.begin();
      }
    }
  }
  if (mejor < 0) return false;
  // Written before the limit is applied, so the caller learns the distance even when the site is
  // too far and the answer is false.
  if (distancia) *distancia = d_mejor;
  if (!(d_mejor < kDistancia_Maxima)) return false;
  nombre = lista_->Baliza(mejor).Nombre_Baliza;
  return true;
}

// With kilometres as the user's unit, a site 1234 m away is labelled "1.2 km   Name" when the
// distance goes first, and the name, a tab and "1.2 km" otherwise. Names and labels run in
// parallel.
bool TBasedatosDespegues::Lista_Despegues(std::vector<DString>& nombres, std::vector<DString>& etiquetas,
                                          const TPuntoCoord& punto, bool distancia_primero) {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  nombres.clear();
  etiquetas.clear();
  Carga();
  if (lista_->Num_Balizas() == 0) return false;
  std::vector<int> orden;
  std::vector<double> distancias;
  Ordena(punto, orden, distancias);
  const bool valido = punto.Es_Valida();
  const char* unidad = Unidades.Nombre_Unidad_Usuario(kTipo_Distancia);
  for (size_t k = 0; k < orden.size(); ++k) {
    const DString& nombre = lista_->Baliza(orden[k]).Nombre_Baliza;
    DString distancia;
    if (valido) distancia.Formatea("%.1f", Unidades.A_Unidad_Usuario(distancias[k], kTipo_Distancia));
    DString e;
    if (distancia_primero) {
      if (valido) {
        e.Anade(distancia);
        e.Anade_Texto(" ");
        e.Anade_Texto(unidad);
        e.Anade_Texto("   ");
      }
      e.Anade(nombre);
    } else {
      e.Anade(nombre);
      e.Anade_Texto("\t");
      e.Anade(distancia);
      e.Anade_Texto(" ");
      e.Anade_Texto(unidad);
    }
    nombres.push_back(nombre);
    etiquetas.push_back(e);
  }
  return true;
}

// The position plays no part: two sites with the same name count as one wherever they are. A null
// name is compared as an empty one.
bool TBasedatosDespegues::Existe_Despegue(const TPuntoCoord&, const char* nombre) {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  Carga();
  const DString n(nombre ? nombre : "");
  for (int i = 0; i < lista_->Num_Balizas(); ++i)
    if (lista_->Existe_Baliza(i) && lista_->Baliza(i).Nombre_Baliza == n) return true;
  return false;
}

void TBasedatosDespegues::Anyade_Despegue(const TPuntoCoord& punto, const char* nombre) {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  // This call also loads the list, which the lines below rely on.
  if (Existe_Despegue(punto, nombre)) return;
  auto* b = new TBaliza(nullptr);
  b->Nombre_Baliza = nombre ? nombre : "";
  b->Coord = punto;
  lista_->Inserta_Baliza(b, -1, false);
  indice_valido_ = false;
  Graba();
}

void TBasedatosDespegues::Graba() {
  std::lock_guard<std::recursive_mutex> g(cerrojo_);
  Carga();
  // Tested after Carga, because it is the load that may set it.
  if (no_grabar_) return;
  DString error;
  lista_->Gravate(error, nullptr);
}

TBasedatosDespegues& Basedatos_Despegues() {
  // Built on the first call and shared by all callers from then on.
  static TBasedatosDespegues bd;
  return bd;
}
