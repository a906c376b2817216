// Joining free points to a routing network: the nearest node or link point,
// and the pseudo network that lets one search start and end on links.
#include "Posicion_red.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include <algorithm>

#include "Alternativas_ruta.h"
#include "Datums.h"
#include "Polilineas.h"
#include "Red_mapa.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Metro_Grados = 90 * 1e-7;

const TNodoRed* Como_Nodo(const uint8_t* p) { return reinterpret_cast<const TNodoRed*>(p); }

void Escribe_Cabecera(uint8_t* p, int enlaces) {
  const uint32_t c = red::Cabecera(0, 0, enlaces, false);
  std::memcpy(p, &c, 4);
}

// A full link from its accessors' values (the attribute word as bytes 12-15).
void Escribe_Enlace(uint8_t* p, int32_t objetivo, int32_t id, float longitud, uint32_t atributos) {
  std::memcpy(p, &objetivo, 4);
  std::memcpy(p + 4, &id, 4);
  std::memcpy(p + 8, &longitud, 4);
  std::memcpy(p + 12, &atributos, 4);
}

double Angulo_Normalizado(double a) {
  while (a > Pi) a -= 2 * Pi;
  while (a < -Pi) a += 2 * Pi;
  return a;
}

// Road geometry from `desde` to `hasta` along the reference's road, its length
// in metres, or the straight distance when the network has none.
double Geometria(TRedMapa& red, const TPosicionRed& ref, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                 TPolilineaCoords& salida, bool& con_geometria) {
  salida.Puntos.Vacia();
  int32_t id = ref.Id_Carretera;
  con_geometria = red.Geometria_Enlace(&id, ref.Posicion, desde, hasta, salida) && salida.Num_Puntos() > 0;
  if (con_geometria) {
    salida.Calcula_Longitud();
    return salida.Longitud;
  }
  salida.Puntos.Vacia();
  const double d = desde.Distancia(hasta, 1);
  return d < 0 ? 0 : d;
}

// No node of a version-6 cell lies nearer the point than this (squared
// degrees): its positions are decoded from quantised steps 0..16383 across
// the box, then rounded to single precision.
double Cota2_Celda(const TCeldaNodos& c, double px, double py) {
  auto eje = [](double minimo, double maximo, double p) {
    const double ancho = maximo - minimo;
    const double a = minimo - ancho / 16381.0, b = minimo + 16382.0 * ancho / 16381.0;
    const double bajo = std::min(a, b), alto = std::max(a, b);
    const double holgura_bajo = 1e-6 * std::fabs(bajo) + 1e-9, holgura_alto = 1e-6 * std::fabs(alto) + 1e-9;
    if (p < bajo - holgura_bajo) return (bajo - holgura_bajo) - p;
    if (p > alto + holgura_alto) return p - (alto + holgura_alto);
    return 0.0;  // also for a box that is not finite
  };
  const double dx = eje(c.Min_X, c.Max_X, px), dy = eje(c.Min_Y, c.Max_Y, py);
  return dx * dx + dy * dy;
}

}  // namespace

// ------------------------------------------------------------------ matching

bool TRedMapa::Busca_Referencia(const TPuntoCoord& punto, double r2, bool solo_nodo, int32_t& nodo,
                                TPosicionRed& ref) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  if (nodos_ < 2 || !punto.Es_Valida()) return false;
  const double px = punto.Longitud, py = punto.Latitud;
  ref.Nodo_A = -1;
  auto distancia2 = [&](float x, float y) {
    const double dx = x - px, dy = y - py;
    return dx * dx + dy * dy;
  };
  if (nodo >= 0 && nodo < nodos_) {
    float x, y;
    if (Coordenadas_Sin_Cerrojo(nodo, x, y) && distancia2(x, y) < 0.001 * r2) {
      ref.Reinicia();
      return true;
    }
  }
  const double r = std::sqrt(r2);
  // Node ranges to look at. A network held whole is looked at only in the
  // cells that can hold a node within the radius or within the reach of its
  // longest link: the same answer as looking at every node. One read cell by
  // cell, in every cell whose box reaches the radius: the cell whose box
  // holds the point often does not hold the nearest junction (boxes
  // overlap), and a link from a farther cell can pass nearer.
  struct Rango {
    int32_t primero, ultimo;
    int celda;     // -1 for a network held whole
    double cota2;  // no node of the range is nearer (squared degrees)
  };
  std::vector<Rango> rangos;
  // Those cells are visited nearest first, so the junction search stops at
  // the first cell beyond the best junction, and the link search skips the
  // cells whose longest link cannot reach the point from their box. Box
  // distances bound node distances only while the positions are those read
  // from the file's quantised records (version 6, datum unchanged), and the
  // search's edited records may carry other lengths.
  const bool por_cercania =
      !Tiene_Tabla() && version_ >= '6' && !celdas_convertidas_ && !Pseudo_Visible();
  // Loads a cell and learns its longest link; -1 when it cannot be read.
  auto lee_celda = [&](int ic) -> float {
    if (!Carga_Celda(ic)) return -1;
    TCeldaNodos& c = *celdas_[size_t(ic)];
    if (c.Enlace_Mas_Largo < 0) {
      float l = 0;
      for (int32_t i = 0; i < c.Num_Nodos(); ++i) {
        const TNodoRed* n = c.Datos.Tabla[size_t(i)];
        for (int k = 0; k < n->Num_Enlaces(); ++k) l = std::max(l, std::fabs(n->Longitud(k)));
      }
      c.Enlace_Mas_Largo = l;
    }
    return c.Enlace_Mas_Largo;
  };
  if (!Tiene_Tabla()) {
    const double alcance = r * 1.0001;
    for (size_t i = 0; i < celdas_.size(); ++i) {
      const TCeldaNodos& c = *celdas_[i];
      if (c.Min_X <= px + alcance && c.Max_X >= px - alcance && c.Min_Y <= py + alcance &&
          c.Max_Y >= py - alcance)
        rangos.push_back({c.Primero, c.Ultimo, int(i), por_cercania ? Cota2_Celda(c, px, py) : 0.0});
    }
    if (rangos.empty()) return false;
    if (por_cercania)
      std::stable_sort(rangos.begin(), rangos.end(), [](const Rango& a, const Rango& b) { return a.cota2 < b.cota2; });
  } else if (celdas_.size() > 1) {
    if (enlace_mas_largo_ < 0) {
      float l = 0;
      for (int32_t j = 0; j < nodos_; ++j) {
        const TNodoRed* n = Tabla[size_t(j)];
        for (int k = 0; k < n->Num_Enlaces(); ++k) l = std::max(l, n->Longitud(k));
      }
      enlace_mas_largo_ = l;
    }
    const double alcance = std::max(r, enlace_mas_largo_ * Metro_Grados) * 1.0001;
    for (const auto& c : celdas_)
      if (c->Min_X <= px + alcance && c->Max_X >= px - alcance && c->Min_Y <= py + alcance &&
          c->Max_Y >= py - alcance)
        rangos.push_back({c->Primero, c->Ultimo, -1, 0.0});
  } else {
    rangos.push_back({0, nodos_ - 1, -1, 0.0});
  }
  // The nearest junction, the lowest node number among equals: what a look
  // at the ranges in node order gives, whatever the order of the visit.
  double mejor = r2;
  int32_t encontrado = -1;
  for (const Rango& g : rangos) {
    if (por_cercania) {
      if (encontrado >= 0 ? g.cota2 > mejor : !(g.cota2 < mejor)) break;
      lee_celda(g.celda);
    }
    for (int32_t j = g.primero; j <= g.ultimo; ++j) {
      float x, y;
      if (!Coordenadas_Sin_Cerrojo(j, x, y)) continue;
      if (!(x > px - r && x < px + r && y > py - r && y < py + r)) continue;
      const TNodoRed* n = Nodo_Sin_Cerrojo(j);
      if (!n || n->Num_Enlaces() < 1) continue;
      const double d2 = distancia2(x, y);
      if (d2 < mejor || (d2 == mejor && j < encontrado)) {
        mejor = d2;
        encontrado = j;
      }
    }
  }
  nodo = encontrado;
  if (encontrado >= 0) ref.Reinicia();
  if (encontrado >= 0 && solo_nodo) return true;

  // Links are looked at in node order: a projection's answer depends on the
  // best one before it (a road both ways is two links at the same distance).
  // A cell is left out when its longest link cannot reach the point from its
  // box: none of its links would be looked at.
  if (por_cercania) {
    std::vector<Rango> quedan;
    for (const Rango& g : rangos) {
      float largo = celdas_[size_t(g.celda)]->Enlace_Mas_Largo;
      if (largo < 0) largo = lee_celda(g.celda);
      const double alcance = double(largo) * Metro_Grados;
      if (largo < 0 || alcance * alcance > g.cota2) quedan.push_back(g);
    }
    std::sort(quedan.begin(), quedan.end(), [](const Rango& a, const Rango& b) { return a.celda < b.celda; });
    rangos.swap(quedan);
  }
  bool en_enlace = false;
  for (const Rango& g : rangos) {
    for (int32_t j = g.primero; j <= g.ultimo; ++j) {
      float x, y;
      if (!Coordenadas_Sin_Cerrojo(j, x, y)) continue;
      const double d2 = distancia2(x, y);
      const TNodoRed* n = Nodo_Sin_Cerrojo(j);
      if (!n) continue;
      // Copies: projecting may load other cells, which can move this record.
      const int num = n->Num_Enlaces();
      int32_t objetivos[8], ids[8];
      float largos[8];
      int cerca = 0;
      for (int k = 0; k < num; ++k) {
        largos[k] = n->Longitud(k);
        const double alcance = largos[k] * Metro_Grados;
        if (!(alcance * alcance > d2)) continue;
        objetivos[k] = n->Objetivo(k, j);
        ids[k] = n->Id_Carretera(k);
        ++cerca;
      }
      if (!cerca) continue;
      for (int k = 0; k < num; ++k) {
        const double alcance = largos[k] * Metro_Grados;
        if (!(alcance * alcance > d2)) continue;
        float tx, ty;
        if (!Coordenadas_Sin_Cerrojo(objetivos[k], tx, ty)) continue;
        int32_t id = ids[k];
        float posicion = -1.0f;
        TPuntoCoord cercano;
        if (Proyecta_En_Enlace(&id, TPuntoCoord(x, y), TPuntoCoord(tx, ty), punto, &mejor, &posicion, &cercano)) {
          ref.Id_Carretera = id;
          ref.Nodo_A = j;
          ref.Nodo_B = objetivos[k];
          ref.Posicion = posicion;
          ref.Punto = cercano;
          nodo = -1;
          en_enlace = true;
        }
      }
    }
  }
  if (en_enlace) {
    // A point within a metre of an end of its link is that node. Node
    // positions are kept in single precision (up to 0.85 m off at the
    // largest longitudes) and a map's format rounds its vertices, so a
    // destination on a crossing projects a little way along one of its links:
    // the route would end with a link of almost no length whose direction
    // means nothing, announced as a turn.
    constexpr double Cerca_Nodo = 1.0 * Metro_Grados;
    for (const int32_t extremo : {ref.Nodo_A, ref.Nodo_B}) {
      float x, y;
      if (!Coordenadas_Sin_Cerrojo(extremo, x, y)) continue;
      const double dx = x - ref.Punto.Longitud, dy = y - ref.Punto.Latitud;
      if (dx * dx + dy * dy < Cerca_Nodo * Cerca_Nodo) {
        nodo = extremo;
        ref.Reinicia();
        return true;
      }
    }
  }
  return en_enlace || encontrado >= 0;
}

// ------------------------------------------------------------------ pseudo network

TPseudoRed::TPseudoRed() {
  for (auto& p : polilineas_) p = std::make_unique<TPolilineaCoords>(nullptr);
}

TPseudoRed::~TPseudoRed() = default;

void TPseudoRed::Reinicia() {
  for (int32_t& a : ancla_) a = -1;
  con_inicio_ = con_destino_ = false;
  hilo_ = std::thread::id();
}

bool TPseudoRed::Activa() const { return con_inicio_ || con_destino_; }

const TNodoRed* TPseudoRed::Nodo(int32_t n) const {
  if (n == red::Pseudo_Origen) return con_inicio_ ? Como_Nodo(inicio_) : nullptr;
  if (n == red::Pseudo_Destino) return con_destino_ ? Como_Nodo(destino_) : nullptr;
  if (n < 0) return nullptr;
  for (int hueco : {2, 3, 0, 1})
    if (ancla_[hueco] == n) return Como_Nodo(copias_[hueco]);
  return nullptr;
}

bool TPseudoRed::Coordenadas(int32_t n, float& x, float& y) const {
  if (n == red::Pseudo_Origen && con_inicio_) {
    x = inicio_xy_[0];
    y = inicio_xy_[1];
    return true;
  }
  if (n == red::Pseudo_Destino && con_destino_) {
    x = destino_xy_[0];
    y = destino_xy_[1];
    return true;
  }
  return false;
}

void TPseudoRed::Copia_Nodo(int hueco, const TNodoRed* fuente, int32_t indice) {
  uint8_t* p = copias_[hueco];
  std::memset(p, 0, Bytes_Copia);
  if (!fuente) return;
  const int n = fuente->Num_Enlaces();
  Escribe_Cabecera(p, n);
  for (int i = 0; i < n; ++i)
    Escribe_Enlace(p + 4 + 16 * i, fuente->Objetivo(i, indice), fuente->Id_Carretera(i), fuente->Longitud(i),
                   fuente->Atributos(i));
}

void TPseudoRed::Redirige_Enlaces(int hueco, int32_t viejo, int32_t pseudo, float longitud) {
  uint8_t* p = copias_[hueco];
  const int n = Como_Nodo(p)->Num_Enlaces();
  for (int i = 0; i < n; ++i) {
    uint8_t* e = p + 4 + 16 * i;
    int32_t objetivo;
    std::memcpy(&objetivo, e, 4);
    if (objetivo != viejo) continue;
    std::memcpy(e, &pseudo, 4);
    std::memcpy(e + 8, &longitud, 4);
  }
}

void TPseudoRed::Prepara(int32_t& inicio, const TPosicionRed& ri, double rumbo, int32_t& destino,
                         const TPosicionRed& rd, TRedMapa& red) {
  std::lock_guard<std::recursive_mutex> l(red.Cerrojo());
  Reinicia();
  hilo_ = std::this_thread::get_id();
  if (inicio < 0) {
    inicio = red::Pseudo_Origen;
    const int32_t a = ri.Nodo_A, b = ri.Nodo_B;
    TPuntoCoord pa, pb;
    red.Punto_Nodo(a, pa);
    red.Punto_Nodo(b, pb);
    bool geo_a, geo_b;
    const double l1 = Geometria(red, ri, ri.Punto, pa, *polilineas_[0], geo_a);
    const double l2 = Geometria(red, ri, ri.Punto, pb, *polilineas_[1], geo_b);
    const TNodoRed* na = red.Nodo(a);
    const TNodoRed* nb = red.Nodo(b);
    const int ia = na ? na->Enlace_A(b, a) : -1;
    const int ib = nb ? nb->Enlace_A(a, b) : -1;
    // A missing link back leaves that direction unusable (speed class 0).
    uint32_t hacia_a = ib >= 0 ? nb->Atributos(ib) : 0u;
    uint32_t hacia_b = ia >= 0 ? na->Atributos(ia) : 0u;
    hacia_a &= 0xF0FFFFFFu;
    hacia_b &= 0xF0FFFFFFu;
    if (rumbo >= -0.001) {
      const double r1 = geo_a ? polilineas_[0]->Rumbo_Extremo(false, 1.0) : ri.Punto.Calcula_Rumbo(pa);
      const double r2 = geo_b ? polilineas_[1]->Rumbo_Extremo(false, 1.0) : ri.Punto.Calcula_Rumbo(pb);
      const double d1 = std::fabs(Angulo_Normalizado(rumbo - r1));
      const double d2 = std::fabs(Angulo_Normalizado(rumbo - r2));
      if (std::fmax(d1, d2) - std::fmin(d1, d2) > 1.5707963267948966) {
        if (d1 < d2)
          hacia_b &= ~0x1Fu;
        else
          hacia_a &= ~0x1Fu;
      }
    }
    Escribe_Cabecera(inicio_, 2);
    Escribe_Enlace(inicio_ + 4, a, ri.Id_Carretera, float(l1), hacia_a);
    Escribe_Enlace(inicio_ + 20, b, ri.Id_Carretera, float(l2), hacia_b);
    inicio_xy_[0] = float(ri.Punto.Longitud);
    inicio_xy_[1] = float(ri.Punto.Latitud);
    Copia_Nodo(0, na, a);
    Copia_Nodo(1, nb, b);
    Redirige_Enlaces(0, b, red::Pseudo_Origen, float(l1));
    Redirige_Enlaces(1, a, red::Pseudo_Origen, float(l2));
    copias_xy_[0][0] = float(pa.Longitud), copias_xy_[0][1] = float(pa.Latitud);
    copias_xy_[1][0] = float(pb.Longitud), copias_xy_[1][1] = float(pb.Latitud);
    ancla_[0] = a;
    ancla_[1] = b;
    con_inicio_ = true;
  }
  if (destino < 0) {
    destino = red::Pseudo_Destino;
    const int32_t a = rd.Nodo_A, b = rd.Nodo_B;
    TPuntoCoord pa, pb;
    red.Punto_Nodo(a, pa);
    red.Punto_Nodo(b, pb);
    bool geo;
    const double l3 = Geometria(red, rd, pa, rd.Punto, *polilineas_[2], geo);
    const double l4 = Geometria(red, rd, pb, rd.Punto, *polilineas_[3], geo);
    Escribe_Cabecera(destino_, 0);
    destino_xy_[0] = float(rd.Punto.Longitud);
    destino_xy_[1] = float(rd.Punto.Latitud);
    // Through the network: an end that is also a start anchor is copied with
    // the start's edit.
    Copia_Nodo(2, red.Nodo(a), a);
    Copia_Nodo(3, red.Nodo(b), b);
    Redirige_Enlaces(2, b, red::Pseudo_Destino, float(l3));
    Redirige_Enlaces(3, a, red::Pseudo_Destino, float(l4));
    copias_xy_[2][0] = float(pa.Longitud), copias_xy_[2][1] = float(pa.Latitud);
    copias_xy_[3][0] = float(pb.Longitud), copias_xy_[3][1] = float(pb.Latitud);
    ancla_[2] = a;
    ancla_[3] = b;
    con_destino_ = true;
  }
}

// ------------------------------------------------------------ alternatives

namespace {

// Coordinates of the list in the user's datum when the network keeps another.
void Al_Datum_Configurado(const TRedMapa& red, TAlternativasRuta& lista) {
  const int de = red.Datum_Memoria(), a = Indice_Datum_Configurado();
  if (de >= 0 && a >= 0 && de != a) lista.Cambia_Datum_Alternativas(de, a);
}

DString Nombre_Carretera(TPolilineaCoords& p) {
  DString n;
  p.Nombre(n);
  return n;
}

}  // namespace

void TRedMapa::Alternativas_Nodo(int32_t nodo, TAlternativasRuta& lista) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  lista.Borra_Todas();
  if (nodo < 0 || nodo >= nodos_) return;
  const TNodoRed* n = Nodo_Sin_Cerrojo(nodo);
  TPuntoCoord centro;
  if (!n || !Punto_Nodo(nodo, centro)) return;
  lista.Centro = centro;
  lista.Carreteras_En_Punto = n->Num_Enlaces();
  for (int i = 0; i < n->Num_Enlaces(); ++i) {
    const double velocidad = n->Clase_Velocidad(i) * factor_velocidad_;
    if (!(velocidad > 0.5) || n->Restriccion(i) != 0) continue;
    const int32_t objetivo = n->Objetivo(i, nodo);
    TPuntoCoord fin;
    if (!Punto_Nodo(objetivo, fin)) continue;
    auto a = std::make_unique<TAlternativaRuta>();
    TPolilineaCoords& c = a->Carretera;
    int32_t id = n->Id_Carretera(i);
    if (!Geometria_Enlace(&id, -1.0f, centro, fin, c) || c.Num_Puntos() == 0) continue;
    c.Calcula_Longitud();
    a->Nombre.Formatea("%d: (%.1f) ", i + 1, c.Longitud * 0.001);
    a->Nombre.Anade(Nombre_Carretera(c));
    DString v;
    v.Formatea("  (%.1fKm/h)", velocidad * 3.6);
    a->Nombre.Anade(v);
    a->Extremo = fin;
    if (c.Num_Puntos() > 1) {
      c.Punto(0) = centro;
      c.Punto(c.Num_Puntos() - 1) = fin;
      c.Calcula_Limites();
    }
    a->Nodo_Extremo = objetivo;
    a->Velocidad = float(velocidad);
    lista.Anyade(a.release());
  }
  Al_Datum_Configurado(*this, lista);
}

void TRedMapa::Alternativas_Referencia(const TPosicionRed& ref, TAlternativasRuta& lista) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  lista.Borra_Todas();
  lista.Centro = ref.Punto;
  lista.Carreteras_En_Punto = 2;
  const int32_t nodos[2] = {ref.Nodo_A, ref.Nodo_B};
  for (int j = 0; j < 2; ++j) {
    TPuntoCoord fin;
    if (!Punto_Nodo(nodos[j], fin)) continue;
    auto a = std::make_unique<TAlternativaRuta>();
    TPolilineaCoords& c = a->Carretera;
    int32_t id = ref.Id_Carretera;
    if (!Geometria_Enlace(&id, ref.Posicion, ref.Punto, fin, c) || c.Num_Puntos() == 0) continue;
    TPolilineaCoords inicio(nullptr);
    inicio.Anyade_Punto(ref.Punto);
    c.Inserta_Puntos(inicio);
    c.Calcula_Longitud();
    a->Nombre.Formatea("%d: (%.1f) ", j + 1, c.Longitud * 0.001);
    a->Nombre.Anade(Nombre_Carretera(c));
    a->Extremo = fin;
    a->Nodo_Extremo = nodos[j];
    lista.Anyade(a.release());
  }
  Al_Datum_Configurado(*this, lista);
}
