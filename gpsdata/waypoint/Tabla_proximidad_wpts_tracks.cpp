/*
 * Pairs waypoints with the nearest point of each track and answers later queries from the stored
 * pairs. Recalcula gathers the waypoints from the source, narrows them per track by list bounds, a
 * degree box and the track's own bounds, then asks one searcher per track for the nearest point
 * within the waypoint's radius. The searcher builds its grid on first need and falls back to a
 * plain pass wherever the grid cannot be trusted to give the same answer. Balizas_De_Track reads
 * what the last Recalcula stored and turns ids back into live waypoints through the source.
 */
#include "Tabla_proximidad_wpts_tracks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "Cjtos_elementos.h"

namespace {

// The sphere of the distances compared (method 1), and the slack that keeps
// the search boxes on the safe side of rounding and datum shifts.
constexpr double Radio_Tierra = 6371000.0;
constexpr double Holgura = 1.02;
constexpr double Grado = std::numbers::pi / 180;

// Below this many points a plain pass is as quick as building the grid.
constexpr int Puntos_Sin_Indice = 64;

}  // namespace

// One pass over the lists serves all ids through a hash map, instead of one scan per id. Slots
// start as null and stay so for ids not found.
void TFuenteProximidad::Busca_Balizas(const std::vector<uint64_t>& ids, std::vector<TBaliza*>& balizas) {
  balizas.assign(ids.size(), nullptr);
  TVecBalizas* listas = Vec_Balizas();
  if (!listas || ids.empty()) return;
  std::unordered_map<uint64_t, size_t> buscadas;
  // emplace keeps the first position of a repeated id, so for ids {7, 7} only slot 0 can be filled
  // and slot 1 stays null.
  for (size_t i = 0; i < ids.size(); ++i) buscadas.emplace(ids[i], i);
  for (TBalizas* l : listas->Listas) {
    if (!l) continue;
    for (TBaliza* b : l->Balizas) {
      if (!b) continue;
      auto it = buscadas.find(b->Id_Elemento());
      if (it != buscadas.end()) balizas[it->second] = b;
    }
  }
}

// ---------------------------------------------------------------------------

TBuscadorPuntosTrack::TBuscadorPuntosTrack(const TVolGPS& track) : track_(track) {}

// The reference answer that the grid search must reproduce: the strict comparison keeps the lowest
// index among equal distances, and a nearest point exactly at the radius gives -1.
int TBuscadorPuntosTrack::Recorre_Todos(const TPuntoCoord& p, double radio) const {
  int mejor = -1;
  double dmin = 0;
  for (int i = 0; i < track_.Num_Puntos(); ++i) {
    if (!track_.Existe_Punto(i)) continue;
    const double d = track_.Punto(i).Coord.Distancia(p, 1);
    // A negative distance is no measurement; letting it through would make it win over every real
    // one.
    if (d < 0) continue;
    if (mejor < 0 || d < dmin) {
      mejor = i;
      dmin = d;
    }
  }
  return mejor >= 0 && dmin < radio ? mejor : -1;
}

void TBuscadorPuntosTrack::Construye() {
  // Set before the early return below, so a track with too few usable points is not scanned again
  // for each waypoint.
  construido_ = true;
  double lat_min = 90, lat_max = -90;
  for (int i = 0; i < track_.Num_Puntos(); ++i) {
    if (!track_.Existe_Punto(i) || !track_.Punto(i).Coord.Es_Valida()) continue;
    indices_.push_back(i);
    lat_min = std::min(lat_min, track_.Punto(i).Coord.Latitud);
    lat_max = std::max(lat_max, track_.Punto(i).Coord.Latitud);
  }
  if (indices_.size() < 2) return;
  // Cells about as wide as they are tall on the ground.
  escala_x_ = std::max(std::cos((lat_min + lat_max) / 2 * Grado), 0.05);
  std::vector<vector2D> puntos;
  puntos.reserve(indices_.size());
  for (int i : indices_) {
    const TPuntoCoord& c = track_.Punto(i).Coord;
    puntos.emplace_back(c.Longitud * escala_x_, c.Latitud);
  }
  indice_.Construye(puntos);
}

int TBuscadorPuntosTrack::Mas_Cercano(const TPuntoCoord& p, double radio) {
  // Written as a negation so that a NaN radius also takes the plain pass.
  if (!p.Es_Valida() || !(radio > 0)) return Recorre_Todos(p, radio);
  if (track_.Num_Puntos() < Puntos_Sin_Indice) return Recorre_Todos(p, radio);
  if (!construido_) Construye();
  if (indice_.Vacio()) return Recorre_Todos(p, radio);

  // Every point nearer than the radius lies within this many degrees of
  // latitude and, on a sphere, of longitude (the distance to a meridian Δλ
  // away is asin(cos φ · sin Δλ)).
  const double angulo = radio / Radio_Tierra;
  const double cos_lat = std::cos(p.Latitud * Grado);
  if (angulo >= std::numbers::pi / 2 || cos_lat < 1e-6) return Recorre_Todos(p, radio);
  // For 400 m at latitude 60 the angle is about 0.0036 degrees; dividing by the cosine, 0.5, gives
  // about 0.0072 degrees of longitude, before the slack.
  const double s = std::sin(angulo) / cos_lat;
  if (s >= 1) return Recorre_Todos(p, radio);
  const double d_lat = angulo / Grado * Holgura + 1e-9;
  const double d_lon = std::asin(s) / Grado * Holgura + 1e-9;
  // The grid holds plain longitudes and does not wrap, so a box crossing the date line would miss
  // points on its other side.
  if (p.Longitud - d_lon < -180 || p.Longitud + d_lon > 180) return Recorre_Todos(p, radio);

  // The query takes a single size, so the larger of the two is used, with longitude first scaled
  // in the same way as the grid points.
  const double lado = std::max(d_lon * escala_x_, d_lat);
  if (!indice_.Segmentos_Cerca(vector2D(p.Longitud * escala_x_, p.Latitud), lado, segmentos_))
    return Recorre_Todos(p, radio);
  int mejor = -1;
  double dmin = 0;
  auto prueba = [&](int i) {
    const double d = track_.Punto(i).Coord.Distancia(p, 1);
    if (d < 0) return;
    // Segments need not arrive in track order, so ties are settled by the lower index to match the
    // plain pass.
    if (mejor < 0 || d < dmin || (d == dmin && i < mejor)) {
      mejor = i;
      dmin = d;
    }
  };
  // Segment k joins grid points k-1 and k: every point inside the box
  // belongs to a segment whose box meets it.
  for (int k : segmentos_) {
    // Neighbouring segments share a point, so one may be tried twice; that does not change the
    // result.
    prueba(indices_[size_t(k) - 1]);
    prueba(indices_[size_t(k)]);
  }
  return mejor >= 0 && dmin < radio ? mejor : -1;
}

// ---------------------------------------------------------------------------

TTablaProximidades::~TTablaProximidades() = default;

namespace {

struct TBalizaOrdenada {
  double lon, lat;
  int lista;
  int orden;  // list order, then waypoint order: the order of the table
  TBaliza* baliza;
};

// The box in degrees that holds every position the bounds rectangle
// contains, with room for the curved sides of a rectangle kept in UTM; false
// when no such box is of use (near the poles, across the date line or very
// large), and every waypoint is tried.
bool Caja_Grados(const TRectCoord& r, double& lon1, double& lat1, double& lon2, double& lat2) {
  TPuntoCoord esquinas[4];
  r.Esquinas(esquinas);
  lon1 = lat1 = 1e9;
  lon2 = lat2 = -1e9;
  for (const TPuntoCoord& c : esquinas) {
    if (!std::isfinite(c.Longitud) || !std::isfinite(c.Latitud)) return false;
    lon1 = std::min(lon1, c.Longitud);
    lon2 = std::max(lon2, c.Longitud);
    lat1 = std::min(lat1, c.Latitud);
    lat2 = std::max(lat2, c.Latitud);
  }
  // A box 2 degrees wide and 1 tall grows by 0.25 * 2 + 0.01 = 0.51 degrees on each side.
  const double margen = 0.25 * std::max(lon2 - lon1, lat2 - lat1) + 0.01;
  lon1 -= margen;
  lon2 += margen;
  lat1 -= margen;
  lat2 += margen;
  return lon2 - lon1 < 60 && lat1 > -75 && lat2 < 75 && lon1 > -180 && lon2 < 180;
}

}  // namespace

void TTablaProximidades::Recalcula() {
  Entradas.Vacia();
  TVecVuelos* vuelos = Visor ? Visor->Vec_Vuelos() : nullptr;
  TVecBalizas* listas = Visor ? Visor->Vec_Balizas() : nullptr;
  if (!vuelos || !listas) return;

  std::vector<TBalizaOrdenada> balizas;
  for (int l = 0; l < listas->Listas.Num_Elems(); ++l) {
    if (!listas->Listas.Existe(l)) continue;
    for (TBaliza* b : listas->Listas.Elem(l).Balizas)
      if (b) balizas.push_back({b->Coord.Longitud, b->Coord.Latitud, l, int(balizas.size()), b});
  }
  if (balizas.empty()) return;
  std::vector<const TBalizaOrdenada*> por_longitud;
  por_longitud.reserve(balizas.size());
  // These pointers aim into balizas, which must not grow from here on.
  for (const TBalizaOrdenada& b : balizas) por_longitud.push_back(&b);
  std::stable_sort(por_longitud.begin(), por_longitud.end(),
                   [](const TBalizaOrdenada* a, const TBalizaOrdenada* b) { return a->lon < b->lon; });

  std::vector<char> lista_cerca(size_t(listas->Listas.Num_Elems()));
  std::vector<const TBalizaOrdenada*> candidatas;
  for (TVolGPS* track : vuelos->Vuelos) {
    if (!track || !track->Limites.Valido) continue;
    const TRectCoord& limites = track->Limites;
    bool alguna_lista = false;
    for (int l = 0; l < listas->Listas.Num_Elems(); ++l) {
      lista_cerca[size_t(l)] = listas->Listas.Existe(l) && listas->Listas.Elem(l).Limites.Interseca(limites);
      alguna_lista = alguna_lista || lista_cerca[size_t(l)];
    }
    if (!alguna_lista) continue;

    candidatas.clear();
    double lon1, lat1, lon2, lat2;
    if (Caja_Grados(limites, lon1, lat1, lon2, lat2)) {
      auto desde = std::lower_bound(por_longitud.begin(), por_longitud.end(), lon1,
                                    [](const TBalizaOrdenada* b, double x) { return b->lon < x; });
      for (auto it = desde; it != por_longitud.end() && (*it)->lon <= lon2; ++it)
        if ((*it)->lat >= lat1 && (*it)->lat <= lat2 && lista_cerca[size_t((*it)->lista)]) candidatas.push_back(*it);
      // The candidates come out by longitude; this restores the table order that the entries keep.
      std::sort(candidatas.begin(), candidatas.end(),
                [](const TBalizaOrdenada* a, const TBalizaOrdenada* b) { return a->orden < b->orden; });
    } else {
      for (const TBalizaOrdenada& b : balizas)
        if (lista_cerca[size_t(b.lista)]) candidatas.push_back(&b);
    }

    // Shared by all candidates of the track, so its grid is built at most once per rebuild.
    TBuscadorPuntosTrack buscador(*track);
    TWptsPorTrack* entrada = nullptr;
    for (const TBalizaOrdenada* c : candidatas) {
      const TBaliza& b = *c->baliza;
      // The degree box is deliberately generous; this test decides whether the waypoint is inside
      // the bounds.
      if (!limites.Contiene(b.Coord)) continue;
      // A waypoint radius of 1 or less becomes 400, while 50 stays 50.
      const double radio = b.Radio > Radio_Minimo ? double(b.Radio) : Radio_Defecto;
      const int k = buscador.Mas_Cercano(b.Coord, radio);
      if (k < 0) continue;
      // The entry is created at the first hit, so a track with no waypoint nearby has none.
      if (!entrada) {
        entrada = new TWptsPorTrack;
        entrada->Id_Track = track->Id_Elemento();
        Entradas.Inserta(entrada, -1);
      }
      entrada->Balizas.push_back(b.Id_Elemento());
      entrada->Indices.push_back(k);
    }
  }
}

void TTablaProximidades::Balizas_De_Track(const TVolGPS& track, VectorP<TBaliza>& balizas, Vector<int>& indices) {
  Balizas_De_Track(track.Id_Elemento(), balizas, indices);
}

void TTablaProximidades::Balizas_De_Track(uint64_t id_track, VectorP<TBaliza>& balizas, Vector<int>& indices) {
  if (balizas.Propietario() || !Visor) return;
  const TWptsPorTrack* entrada = nullptr;
  for (const TWptsPorTrack* e : Entradas)
    if (e && e->Id_Track == id_track) {
      entrada = e;
      break;
    }
  if (!entrada) return;
  std::vector<TBaliza*> vivas;
  Visor->Busca_Balizas(entrada->Balizas, vivas);
  for (size_t i = 0; i < entrada->Balizas.size() && i < vivas.size(); ++i) {
    // Waypoint and index are skipped together, which keeps the two output vectors in step.
    if (!vivas[i]) continue;
    balizas.Inserta(vivas[i], -1);
    indices.Inserta(entrada->Indices[i], -1);
  }
}
