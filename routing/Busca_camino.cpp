// Uniform-cost route search over a routing network, by length or by travel
// time, bounded by an ellipse on long distances and by a corridor of boxes
// along a coarse route when one is given.
#include "Busca_camino.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "Baliza.h"
#include "Config_gps.h"
#include "Monitor_proc.h"
#include "Posicion_red.h"
#include "Red_mapa.h"
#include "Ruta.h"

namespace {

// Degrees of arc per metre on that sphere: 3000 m give about 0.027 degrees.
constexpr double Metros_A_Grados = 4.9962311439929475e-08 * 180.0;  // 180 / (pi x 6371000)
constexpr double Rad = 3.141592653589793 * (1.0 / 180.0);
constexpr double Radio_Tierra = 6371000.0;

// The limits are strict: a latitude of exactly 90 is refused, while a longitude may run past 180
// up to just under 190.
bool Valido(double x, double y) { return std::fabs(x) < 190 && std::fabs(y) < 90; }

// Starting limits for pools made later: a pool copies them in its constructor, so a change does
// not reach a search under way.
std::atomic<int> limite_candidatos{camino::Max_Candidatos};
std::atomic<int> limite_bloques{camino::Max_Bloques};
std::atomic<int> limite_libres{camino::Max_Libres};
// Set by tests before their searches start and cleared after they end.
std::atomic<bool> hay_sonda{false};
std::function<void(int64_t)> sonda_pasos;

// A point on the border counts as outside.
bool Dentro(const TRectCoordf& c, double x, double y) {
  return c.Min_X < x && x < c.Max_X && c.Min_Y < y && y < c.Max_Y;
}

TRectCoordf Cuadrado(const TPuntoCoord& p, double margen) {
  TRectCoordf c;
  c.Min_X = float(p.Longitud - margen);
  c.Max_X = float(p.Longitud + margen);
  c.Min_Y = float(p.Latitud - margen);
  c.Max_Y = float(p.Latitud + margen);
  return c;
}

// The route emptied, with waypoints "Start" and "End" at the two points.
void Ruta_Directa(TRuta& ruta, const TPuntoCoord& a, const TPuntoCoord& b) {
  ruta.Vacia();
  for (int i = 0; i < 2; ++i) {
    TBaliza* w = ruta.Anyade_Baliza(i == 0 ? a : b, i == 0 ? "Start" : "End");
    if (w) w->Radio = 0.001f;
  }
}

}  // namespace

void camino::Pon_Limites(const TLimites& l) {
  limite_candidatos = l.candidatos;
  limite_bloques = l.bloques;
  limite_libres = l.libres;
}

void camino::Pon_Sonda_Pasos(std::function<void(int64_t)> sonda) {
  // The flag goes down while the function is replaced and comes back up only if the new one can be
  // called, since the search loop tests just the flag before calling.
  hay_sonda = false;
  sonda_pasos = std::move(sonda);
  hay_sonda = bool(sonda_pasos);
}

// Bounds for one search, derived from the size of the network, with eight candidates per node
// record because Expande takes at most eight links. For 1000 nodes: 8 x 1002 + 64 = 8080 steps,
// 8081 node records and 64648 candidates. A negative node count is taken as 0.
camino::TTechos camino::Techos(int64_t nodos_red) {
  // Kept within int32 record numbers.
  constexpr int64_t Maximo = INT32_MAX / 2;
  const int64_t pasos = std::min(8 * (std::max<int64_t>(nodos_red, 0) + 2) + 64, Maximo);
  return {pasos, std::min(pasos + 1, Maximo), std::min(8 * (pasos + 1), Maximo)};
}

camino::TLimites camino::Limites() {
  TLimites l;
  l.candidatos = limite_candidatos;
  l.bloques = limite_bloques;
  l.libres = limite_libres;
  return l;
}

void camino::TDistanciaDesde::Pon(const TPuntoCoord& p) {
  x_ = p.Longitud;
  y_ = p.Latitud;
  valido_ = Valido(x_, y_);
  // The cosine is taken once, at this point's latitude, so Metodo4 needs no trigonometry per call
  // but loses accuracy as the other point's latitude moves away.
  coseno_ = std::cos(y_ * Rad);
}

// Flat distance in metres, or -1 when either point is out of range. From latitude 60, one degree
// of longitude counts as half a degree, about 55.6 km.
double camino::TDistanciaDesde::Metodo4(double x, double y) const {
  if (!valido_ || !Valido(x, y)) return -1;
  const double dx = (x_ - x) * coseno_, dy = y_ - y;
  return std::sqrt(dx * dx + dy * dy) * 0.017453292519943295 * Radio_Tierra;
}

// Adds the two axes instead of taking a root, with a fixed 0.7 in place of the cosine: one degree
// east plus one north is 1.7 degrees, about 189 km. Expande uses it to follow how near the search
// has come.
double camino::TDistanciaDesde::Metodo5(double x, double y) const {
  if (!valido_ || !Valido(x, y)) return -1;
  return (std::fabs((x_ - x) * 0.7) + std::fabs(y_ - y)) * 0.017453292519943295 * Radio_Tierra;
}

// Class 0 needs bit 0x20 whatever its type, and the type must then pass its own bit as well. Types
// without a case pass.
bool Tipo_Carretera_Permitido(int clase, int tipo, int p) {
  if (clase == 0 && !(p & 0x20)) return false;
  switch (tipo) {
    case 2: return (p & 0x02) != 0;
    case 4: return (p & 0x04) != 0;
    case 5: return (p & 0x08) != 0;
    case 6: return (p & 0x01) != 0;
    case 7: return (p & 0x10) != 0;
    default: return true;
  }
}

bool Tipo_Carretera_Permitido(int clase, int tipo) {
  // Without a configuration the mask is 15: types 2, 4, 5 and 6 pass, while type 7 and class 0 are
  // refused.
  return Tipo_Carretera_Permitido(clase, tipo, config ? config->Params_Shortest_Route.Valor() : 15);
}

// ------------------------------------------------------------------ node pool

TListaNodosA::TListaNodosA() : limites_(camino::Limites()) { Vacia(); }

// Goes back to a single block and forgets the free list. Old contents stay in that block until
// Nuevo resets a record as it hands it out.
void TListaNodosA::Vacia() {
  if (bloques_.empty()) bloques_.push_back(std::make_unique<TNodoA[]>(camino::Nodos_Bloque));
  bloques_.resize(1);
  entregados_ = 0;
  libres_.clear();
}

// Takes the most recently freed record, else the next unused one, adding a block when the present
// ones are full. Blocks do not move when the list grows, so a reference to a record stays good
// across this call.
int32_t TListaNodosA::Nuevo() {
  int32_t i;
  if (!libres_.empty()) {
    i = libres_.back();
    libres_.pop_back();
  } else {
    if (entregados_ >= int32_t(bloques_.size()) * camino::Nodos_Bloque) {
      if (int(bloques_.size()) >= limites_.bloques) throw TXErrorLimitesCaminoCorto();
      bloques_.push_back(std::make_unique<TNodoA[]>(camino::Nodos_Bloque));
    }
    i = entregados_++;
  }
  (*this)[i] = TNodoA();
  return i;
}

// Raises the limits and never lowers them. The count is rounded up to whole blocks, so one record
// past a full block asks for another.
void TListaNodosA::Pon_Techo(int64_t nodos) {
  const int64_t bloques = (nodos + camino::Nodos_Bloque - 1) / camino::Nodos_Bloque;
  limites_.bloques = int(std::max<int64_t>(limites_.bloques, bloques));
  limites_.libres = int(std::max<int64_t>(limites_.libres, nodos));
}

// The -1 keeps Camino's scan for the destination from matching a freed record. The record must
// have no child or candidate left, because their Padre would then point at whatever takes this
// number next.
void TListaNodosA::Libera(int32_t i) {
  (*this)[i].Nodo = -1;
  if (int(libres_.size()) >= limites_.libres) throw TXErrorLimitesCaminoCorto();
  libres_.push_back(i);
}

// ------------------------------------------------------------------ candidates

TArbolCandidatos::TArbolCandidatos() : limites_(camino::Limites()) {
  // Room for the limit in force now; Inserta doubles it as needed once Pon_Techo has raised the
  // limit.
  huecos_.resize(size_t(std::max(limites_.candidatos, 1)));
  monton_.reserve(1024);
}

void TArbolCandidatos::Pon_Techo(int64_t candidatos) {
  limites_.candidatos = int(std::max<int64_t>(limites_.candidatos, candidatos));
}

namespace {
// Float bits that sort as the floats do (-0 as +0), above a 32-bit insertion
// number: a min-heap on (key, insertion order).
uint64_t Clave_Orden(float clave, uint32_t orden) {
  uint32_t b;
  const float f = clave + 0.0f;
  std::memcpy(&b, &f, 4);
  // Positive values get the top bit set and negative ones are inverted, so that a larger negative
  // magnitude sorts lower: 1.0 becomes BF800000 and -1.0 becomes 407FFFFF, which is smaller.
  b = (b & 0x80000000u) ? ~b : (b | 0x80000000u);
  return (uint64_t(b) << 32) | orden;
}
}  // namespace

// The slot number returned stays with the candidate until Libera, while its heap entry moves
// about.
int TArbolCandidatos::Inserta(const TCandidato& c) {
  int32_t h;
  if (!libres_.empty()) {
    h = libres_.back();
    libres_.pop_back();
  } else {
    if (sin_usar_ >= limites_.candidatos) throw TXErrorLimitesCaminoCorto();
    if (size_t(sin_usar_) >= huecos_.size())
      huecos_.resize(std::min(huecos_.size() * 2, size_t(limites_.candidatos)));
    h = sin_usar_++;
  }
  huecos_[size_t(h)] = c;
  // A four-way heap: half the levels of a binary one for the same order.
  const Entrada e{Clave_Orden(c.Clave, orden_++), h};
  size_t i = monton_.size();
  monton_.push_back(e);
  // The parent of i is (i - 1) / 4, so the children of 2 are 9 to 12. Larger parents move down and
  // the new entry is written once, at the end.
  while (i > 0) {
    const size_t padre = (i - 1) / 4;
    if (monton_[padre].clave <= e.clave) break;
    monton_[i] = monton_[padre];
    i = padre;
  }
  monton_[i] = e;
  return h;
}

// Takes the smallest entry off the heap but leaves its slot filled: the caller reads the candidate
// and then calls Libera. An empty heap gives -1.
int TArbolCandidatos::Extrae_Menor() {
  if (monton_.empty()) return -1;
  const int h = monton_.front().hueco;
  // The last entry fills the gap at the root, and smaller children move up past it until it fits.
  const Entrada e = monton_.back();
  monton_.pop_back();
  const size_t n = monton_.size();
  if (n == 0) return h;
  size_t i = 0;
  for (;;) {
    const size_t primero = 4 * i + 1;
    if (primero >= n) break;
    size_t menor = primero;
    // With four children present, the winners of two pairs are compared; a shorter last group goes
    // through the loop below.
    if (primero + 4 <= n) {
      // Keys are unique (the insertion number is in them): no ties to break.
      const Entrada* c = monton_.data() + primero;
      const size_t a = c[1].clave < c[0].clave ? 1 : 0;
      const size_t b = c[3].clave < c[2].clave ? 3 : 2;
      menor += c[b].clave < c[a].clave ? b : a;
    } else {
      for (size_t k = primero + 1; k < n; ++k)
        if (monton_[k].clave < monton_[menor].clave) menor = k;
    }
    if (e.clave <= monton_[menor].clave) break;
    monton_[i] = monton_[menor];
    i = menor;
  }
  monton_[i] = e;
  return h;
}

// Freeing the highest slot in use just lowers sin_usar_. Numbers on the free list therefore stay
// below sin_usar_, and a slot cannot be handed out from both places.
void TArbolCandidatos::Libera(int h) {
  if (h == sin_usar_ - 1) {
    --sin_usar_;
    return;
  }
  if (int(libres_.size()) >= limites_.candidatos) throw TXErrorLimitesCaminoCorto();
  libres_.push_back(h);
}

// ------------------------------------------------------------------ corridor

TPolilineaCoordsCajas::TPolilineaCoordsCajas(double margen) : TPolilineaCoords(nullptr) { (void)margen; }

// Joins the waypoints and the points of the stretches between them, in order. The last waypoint's
// stretch is not followed, and fewer than two points give no boxes.
TPolilineaCoordsCajas::TPolilineaCoordsCajas(TRuta& ruta, double margen) : TPolilineaCoords(nullptr) {
  for (int i = 0; i < ruta.Num_Balizas(); ++i) {
    const TBaliza& w = ruta.Baliza(i);
    Anyade_Punto(w.Coord);
    if (w.Tramo && i + 1 < ruta.Num_Balizas())
      for (int k = 0; k < w.Tramo->Num_Puntos(); ++k) Anyade_Punto(w.Tramo->Punto(k));
  }
  if (Num_Puntos() > 1) Calcula_Cajas(margen);
}

// Makes one box per pair of neighbouring points, widened on every side by the margin plus the
// segment's length, in degrees. With margin 0.001 from (0, 0) to (0.003, 0.004) the length is
// 0.005, so x runs from -0.006 to 0.009 and y from -0.006 to 0.010.
void TPolilineaCoordsCajas::Calcula_Cajas(double margen) {
  cajas_.clear();
  cajas_.reserve(size_t(std::max(Num_Puntos() - 1, 0)));
  for (int i = 1; i < Num_Puntos(); ++i) {
    const TPuntoCoord &a = Punto(i - 1), &b = Punto(i);
    const double dx = b.Longitud - a.Longitud, dy = b.Latitud - a.Latitud;
    const double m = margen + std::sqrt(dx * dx + dy * dy);
    TRectCoordf c;
    c.Min_X = float(std::min(a.Longitud, b.Longitud) - m);
    c.Max_X = float(std::max(a.Longitud, b.Longitud) + m);
    c.Min_Y = float(std::min(a.Latitud, b.Latitud) - m);
    c.Max_Y = float(std::max(a.Latitud, b.Latitud) + m);
    cajas_.push_back(c);
  }
}

// Tries the hint, then a window of boxes from the one before it, which bounds the work on a long
// corridor. Hint 50 searches boxes 49 to 149 and hint -1 boxes 0 to 100; a point whose box lies
// outside the window gives -1.
int TPolilineaCoordsCajas::Busca_Caja(const TPuntoCoord& p, int pista) const {
  const int n = Num_Cajas();
  if (pista >= 0 && pista < n && Dentro(cajas_[size_t(pista)], p.Longitud, p.Latitud)) return pista;
  const int desde = std::max(pista - 1, 0);
  const int hasta = std::min(desde + 100, n - 1);
  for (int i = desde; i <= hasta; ++i)
    if (Dentro(cajas_[size_t(i)], p.Longitud, p.Latitud)) return i;
  return -1;
}

// ------------------------------------------------------------------ search state

TArbolCamino2::TArbolCamino2(TRedMapa& red) : red_(red) {}

// Sets up one search and expands its start. The candidates are not emptied here, so a tree serves
// one search, and Pon_Techo has to come earlier because the expansion already inserts.
void TArbolCamino2::Inicia(int32_t inicio, int32_t destino, TPolilineaCoordsCajas* corredor, double factor) {
  Inicio = inicio;
  Destino = destino;
  Corredor = corredor;
  factor_velocidad_ = red_.Factor_Velocidad();
  entera_ = red_.Cargada_Entera();
  if (config) {
    Por_Tiempo = config->Algorithm_Shortest_Route.Valor() == 1;
    Parametros = config->Params_Shortest_Route.Valor();
  }
  red_.Punto_Nodo(inicio, Punto_Inicio);
  red_.Punto_Nodo(destino, Punto_Destino);
  desde_inicio_.Pon(Punto_Inicio);
  desde_destino_.Pon(Punto_Destino);
  Distancia_Recta = Punto_Inicio.Distancia(Punto_Destino, 2);
  // Values for the time before Paso has expanded a node; Expande moves both as the search nears
  // the destination.
  Mas_Cerca = Distancia_Recta;
  Radio_Poda = 2 * Distancia_Recta;
  if (corredor) {
    // Each end gets a square where the search may leave the corridor: 2000 m plus twice the gap to
    // the corridor's own end. A start 500 m away gives 3000 m, about 0.027 degrees each way.
    double margen_inicio = 2000, margen_destino = 2000;
    if (corredor->Num_Puntos() > 3) {
      margen_inicio += 2 * Punto_Inicio.Distancia(corredor->Punto(0), 2);
      margen_destino += 2 * Punto_Destino.Distancia(corredor->Punto(corredor->Num_Puntos() - 1), 2);
    }
    Caja_Inicio = Cuadrado(Punto_Inicio, margen_inicio * Metros_A_Grados);
    Caja_Destino = Cuadrado(Punto_Destino, margen_destino * Metros_A_Grados);
  }
  Cota = Cota_Elipse(Distancia_Recta, factor);
  // A bound that is not finite turns the ellipse off; without a corridor, Expande then prunes
  // nothing by position.
  Larga = Es_Larga(Distancia_Recta) && std::isfinite(Cota);
  Poda_Cercana = factor < 1.4 && !corredor;
  // The start has to be the first record taken after Vacia, because Camino treats number 0 as the
  // root.
  Nodos.Vacia();
  const int32_t n = Nodos.Nuevo();
  Nodos[n].Nodo = inicio;
  Nodos[n].Coste = 0;
  Expande(n);
}

// Inserts a candidate for each usable link of record n and returns how many wait on it. Paso
// relies on that count to recognise dead ends. With acerca set, the node's own position also
// updates the closest approach.
int TArbolCamino2::Expande(int32_t n, bool acerca) {
  const TNodoA yo = Nodos[n];
  const int32_t nodo_padre = yo.Padre >= 0 ? Nodos[yo.Padre].Nodo : -1;
  // Copies of the links and of the positions needed: the record and its
  // cell are only the network's while its lock is held.
  struct Enlace {
    int32_t objetivo, id;
    float longitud;
    int clase, tipo, restriccion;
    uint16_t giros;
    float x, y;
    bool con_punto;
  } enlaces[8];
  int num = 0, entrada = -1;
  bool con_registro = false, con_posicion = false;
  float px = 0, py = 0;
  {
    // A network held whole changes only between searches: no lock to read it.
    std::unique_lock<std::recursive_mutex> l(red_.cerrojo_, std::defer_lock);
    if (!entera_) l.lock();
    if (const TNodoRed* r = red_.Nodo_Sin_Cerrojo(yo.Nodo)) {
      con_registro = true;
      // The copies below have room for eight links.
      num = std::min(r->Num_Enlaces(), 8);
      for (int k = 0; k < num; ++k)
        enlaces[k] = {r->Objetivo(k, yo.Nodo), r->Id_Carretera(k), r->Longitud(k), r->Clase_Velocidad(k),
                      r->Tipo(k), r->Restriccion(k), r->Giros(k), 0.0f, 0.0f, false};
      // The link of this node that leads back to its parent; it selects the turn bits tested
      // below.
      entrada = yo.Padre >= 0 ? r->Enlace_A(nodo_padre, yo.Nodo) : -1;
      // Reading other nodes may load cells and drop this record's: not read
      // past here. Settled targets are not looked up on demand: their cells
      // may have gone.
      if (Corredor || Larga)
        for (int k = 0; k < num; ++k) {
          Enlace& e = enlaces[k];
          if ((yo.Padre >= 0 && e.objetivo == nodo_padre) ||
              (!entera_ && red_.Esta_Usado_Sin_Cerrojo(e.objetivo, yo.Nodo, k, pista_marcas_)))
            continue;
          e.con_punto = red_.Coordenadas_Sin_Cerrojo(e.objetivo, e.x, e.y);
        }
    }
    if (acerca) con_posicion = red_.Coordenadas_Sin_Cerrojo(yo.Nodo, px, py);
  }
  if (con_posicion) {
    const double d = desde_destino_.Metodo5(px, py);
    if (d < Mas_Cerca) {
      Mas_Cerca = d;
      // The radius follows the closest approach, so with Poda_Cercana a long search stops
      // spreading far behind its front.
      Radio_Poda = d + camino::Distancia_Larga;
    }
  }
  // A node whose record cannot be read adds no candidates, and Paso handles it as a dead end.
  if (!con_registro) return Nodos[n].Pendientes;
  for (int k = 0; k < num; ++k) {
    const Enlace& e = enlaces[k];
    const int32_t t = e.objetivo;
    if (yo.Padre >= 0 && t == nodo_padre) continue;
    if (red_.Esta_Usado_Sin_Cerrojo(t, yo.Nodo, k, pista_marcas_)) continue;
    int caja = -1;
    bool en_extremos = false;
    if (Corredor || Larga) {
      if (!e.con_punto) continue;
      const TPuntoCoord pt(e.x, e.y, 0);
      if (Corredor) {
        // The parent's box is the hint, as a neighbouring node tends to lie in the same box or one
        // close by.
        caja = Corredor->Busca_Caja(pt, yo.Caja);
        en_extremos = Dentro(Caja_Inicio, pt.Longitud, pt.Latitud) || Dentro(Caja_Destino, pt.Longitud, pt.Latitud);
        // Inside an end square a point needs no box of its own; box 0 stands in and becomes the
        // hint for its children.
        if (caja < 0 && en_extremos) caja = 0;
        if (caja < 0) {
          red_.Marca_Usado_Sin_Cerrojo(t, -1, -1, pista_marcas_);
          ++Podados;
          continue;
        }
      } else {
        const double d1 = desde_inicio_.Metodo4(pt.Longitud, pt.Latitud);
        const double d2 = desde_destino_.Metodo4(pt.Longitud, pt.Latitud);
        // Points with the same sum of distances to both ends form an ellipse, so Cota sets its
        // size. Podados counts what is left out and tells Busca_Camino whether a wider search
        // could find more.
        if (d1 + d2 > Cota || (Poda_Cercana && d2 > Radio_Poda)) {
          red_.Marca_Usado_Sin_Cerrojo(t, -1, -1, pista_marcas_);
          ++Podados;
          continue;
        }
      }
    }
    if (!Tipo_Carretera_Permitido(e.clase, e.tipo, Parametros)) continue;
    // Two bits per entry link, and 00 forbids the turn: coming in by link 3 tests bits 6 and 7, so
    // FF3F refuses it. A value of 0 for the whole field means no turn check.
    if (e.giros != 0 && entrada >= 0 && entrada < 8 && ((e.giros >> (2 * entrada)) & 3) == 0) continue;
    if (e.restriccion != 0) continue;
    // Along the corridor slow links are skipped but their target is not marked, so a faster link
    // may still reach it. With a speed factor of 2.5, class 3 gives 27 and is skipped, while class
    // 4 gives 36 and stays.
    if (Corredor && !en_extremos && e.clase * factor_velocidad_ * 3.6 < 35) {
      ++Podados;
      continue;
    }
    // By time, the length is divided by a speed step that grows with the class: classes 0 to 3 use
    // 2, class 4 uses 3, and from 5 up the class itself. A length of 900 costs 450 on class 3 and
    // 150 on class 6.
    double coste = e.longitud;
    if (Por_Tiempo) {
      int s = e.clase;
      if (s < 5) s -= 1;
      if (s < 2) s = 2;
      coste = e.longitud / s;
    }
    TCandidato c;
    // The key is the whole cost from the start, and Paso copies it into the new node as its cost.
    c.Clave = float(Nodos[n].Coste + coste);
    c.Padre = n;
    c.Nodo = t;
    c.Caja = int16_t(Corredor ? caja : -1);
    c.Enlace = uint8_t(k);
    c.Id_Carretera = e.id;
    c.Longitud = e.longitud;
    Candidatos.Inserta(c);
    ++Nodos[n].Pendientes;
  }
  return Nodos[n].Pendientes;
}

// Expects a record with no child and no candidate left. In a chain 0, 4, 9 where 9 is dead and 4
// has nothing else, 9 and 4 are freed, and 0 stays if it still has candidates.
void TArbolCamino2::Libera_Rama(int32_t m) {
  // Up the chain: a parent whose last child and candidate are gone goes too;
  // the records return to the free list from the top down.
  std::vector<int32_t> cadena;
  for (;;) {
    cadena.push_back(m);
    const int32_t padre = Nodos[m].Padre;
    if (padre < 0) break;
    TNodoA& p = Nodos[padre];
    if (p.Hijos > 0) --p.Hijos;
    if (p.Pendientes != 0 || p.Hijos != 0) break;
    m = padre;
  }
  for (auto i = cadena.rbegin(); i != cadena.rend(); ++i) Nodos.Libera(*i);
}

// Settles the cheapest candidate and returns its node, or -1 when none is left. A node may wait
// several times, reached by different links; as long as lengths are not negative the first one out
// is the cheapest, and the loop below drops those already used.
int32_t TArbolCamino2::Paso() {
  int h = Candidatos.Extrae_Menor();
  if (h < 0) return -1;
  for (;;) {
    const TCandidato& c = Candidatos[h];
    if (!red_.Esta_Usado_Sin_Cerrojo(c.Nodo, Nodos[c.Padre].Nodo, c.Enlace, pista_marcas_)) break;
    TNodoA& p = Nodos[c.Padre];
    --p.Pendientes;
    if (p.Pendientes == 0 && p.Hijos == 0) Libera_Rama(c.Padre);
    Candidatos.Libera(h);
    h = Candidatos.Extrae_Menor();
    if (h < 0) return -1;
  }
  // A copy, not a reference: Expande inserts candidates and may move the array that holds them.
  const TCandidato c = Candidatos[h];
  const int32_t m = Nodos.Nuevo();
  {
    TNodoA& a = Nodos[m];
    a.Nodo = c.Nodo;
    a.Coste = c.Clave;
    a.Padre = c.Padre;
    a.Caja = c.Caja;
    a.Id_Carretera = c.Id_Carretera;
    a.Longitud = c.Longitud;
  }
  Expande(m, true);
  red_.Marca_Usado_Sin_Cerrojo(c.Nodo, Nodos[c.Padre].Nodo, c.Enlace, pista_marcas_);
  Candidatos.Libera(h);
  TNodoA& padre = Nodos[c.Padre];
  --padre.Pendientes;
  // The destination is kept even without candidates, because Camino looks for its record
  // afterwards. Other dead ends are freed at once, along with any ancestors they leave empty.
  if (Nodos[m].Pendientes > 0 || c.Nodo == Destino) {
    ++padre.Hijos;
  } else {
    Nodos.Libera(m);
    if (padre.Pendientes == 0 && padre.Hijos == 0) Libera_Rama(c.Padre);
  }
  return c.Nodo;
}

// Follows Padre from the destination's record up to record 0 and turns the list round. If the
// destination is not found, the route gets no points and the cost is 0.
void TArbolCamino2::Camino(int32_t destino, TRutaOnRoad& ruta, double& coste) {
  coste = 0;
  int32_t m = -1;
  for (int32_t i = 0; i < Nodos.Entregados() && m < 0; ++i)
    if (Nodos[i].Nodo == destino) m = i;
  if (m < 0) return;
  coste = Nodos[m].Coste;
  struct Punto {
    int32_t nodo, id;
    float longitud;
  };
  std::vector<Punto> camino;
  int32_t i = m;
  for (; i > 0; i = Nodos[i].Padre) {
    camino.push_back({Nodos[i].Nodo, Nodos[i].Id_Carretera, Nodos[i].Longitud});
    // More points than records means that the parents form a loop. The -1 marks the chain as
    // broken, the points are emptied and the caller reports a failure.
    if (Nodos[i].Padre < 0 || int(camino.size()) > Nodos.Entregados()) {
      i = -1;
      break;
    }
  }
  if (i != 0) {
    ruta.Puntos.Vacia();
    return;
  }
  // The start has no link leading to it, and these -1 values are not read. For A, B, C the loop
  // gives A the link to B, B the link to C, and C gets -1 and 0.
  camino.push_back({Nodos[0].Nodo, -1, -1.0f});
  std::reverse(camino.begin(), camino.end());
  // Each point carries the link to the next one.
  for (size_t k = 0; k < camino.size(); ++k) {
    const bool ultimo = k + 1 == camino.size();
    ruta.Anyade_Punto(camino[k].nodo, ultimo ? -1 : camino[k + 1].id, ultimo ? 0.0f : camino[k + 1].longitud);
  }
}

// ------------------------------------------------------------------ searches

bool TRedMapa::Busca_Camino_Corto(int32_t inicio, int32_t destino, TRuta& ruta, double& coste,
                                  TMonitorProc* monitor, TPolilineaCoordsCajas* corredor, DString& texto,
                                  double factor, int64_t* podados) {
  // Recursive, because the calls that lead here hold it already. It keeps searches from sharing
  // the used marks, and it is taken before cerrojo_ throughout; the opposite order could deadlock.
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  coste = 0;
  if (podados) *podados = 0;
  if (inicio == destino) {
    // Nothing to search; the route is the node itself, which the route
    // building turns into "Start" and "End" there.
    ruta.Vacia();
    ruta.Datos_OnRoad = new TRutaOnRoad;
    ruta.Datos_OnRoad->Anyade_Punto(inicio, -1, 0.0f);
    return true;
  }
  // A cancelled or failed search may leave its marks behind, and they would block nodes in this
  // one.
  Borra_Usados();
  auto arbol = std::make_unique<TArbolCamino2>(*this);
  // A long route on a big network outgrows the starting pools and a million
  // steps; only a broken network outgrows what its size allows.
  const camino::TTechos techos = camino::Techos(int64_t(Num_Nodos()));
  arbol->Candidatos.Pon_Techo(techos.candidatos);
  arbol->Nodos.Pon_Techo(techos.nodos);
  const int64_t max_pasos = std::max<int64_t>(camino::Max_Pasos, techos.pasos);
  int32_t ultimo = -2;
  try {
    // A step takes the network's lock only to read its node, and none on a
    // network held whole: a snap or a drawing waits for one node's read at
    // most, never for the search.
    arbol->Inicia(inicio, destino, corredor, factor);
    Marca_Usado(inicio, -1, -1);
    if (monitor) monitor->Inicia(int32_t(arbol->Distancia_Recta));
    int64_t pasos = 0;
    for (;;) {
      ultimo = arbol->Paso();
      ++pasos;
      if (hay_sonda) sonda_pasos(pasos);
      if (monitor && pasos % 100 == 0) {
        monitor->Posicion = int32_t(std::max(0.0, arbol->Distancia_Recta - arbol->Mas_Cerca));
        char t[64];
        std::snprintf(t, sizeof t, "%dKm %d", int(arbol->Mas_Cerca / 1000), int(arbol->Nodos.Vivos()));
        monitor->Pon_Texto(t);
        // Leaving here keeps the route and texto untouched and podados at 0.
        if (monitor->Cancelado()) return false;
      }
      // With -1 the candidates have run out. Stopping at the step limit leaves some other node in
      // ultimo, so both cases end as a failure below.
      if (ultimo == -1 || ultimo == destino || pasos >= max_pasos) break;
    }
  } catch (const TXErrorLimitesCaminoCorto&) {
    // Past the network's own bounds: its records loop or lie.
    ultimo = -2;
  }
  if (podados) *podados = arbol->Podados;
  if (ultimo == destino) {
    ruta.Vacia();
    ruta.Datos_OnRoad = new TRutaOnRoad;
    arbol->Camino(destino, *ruta.Datos_OnRoad, coste);
    Borra_Usados();
    // Camino leaves no points when the parent chain is broken, and that falls through to the
    // error.
    if (ruta.Datos_OnRoad->Puntos.Num_Elems() >= 2) return true;
  }
  texto = camino::Error_Camino;
  return false;
}

// Makes up to three attempts: with the first factor, with the second factor and wider corridor
// boxes, and then without a corridor or a finite ellipse. Each retry needs the attempt before it
// to have pruned something and no cancellation.
bool TRedMapa::Busca_Camino(TDadesCamiCurt& q, int32_t inicio, const TPosicionRed&, int32_t destino,
                            const TPosicionRed&, TPolilineaCoordsCajas* corredor, int modo) {
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  if (!q.Ruta) return false;
  double coste;
  int64_t podados = 0;
  auto cancelada = [&] { return q.Monitor && q.Monitor->Cancelado(); };
  bool ok = Busca_Camino_Corto(inicio, destino, *q.Ruta, coste, q.Monitor, corredor, q.Texto, camino::Factor_Primero,
                               &podados);
  // A search that ran dry with nothing left out has seen every road it could
  // reach: searching again would find the same nothing.
  if (!ok && !cancelada() && podados > 0) {
    // Same points, wider boxes: the corridor from Calcula_Ruta goes from a margin of 0.001 to 0.01
    // degrees, about 111 m to 1.1 km.
    if (corredor) corredor->Calcula_Cajas(0.01);
    ok = Busca_Camino_Corto(inicio, destino, *q.Ruta, coste, q.Monitor, corredor, q.Texto, camino::Factor_Segundo,
                            &podados);
  }
  // A detour wider than the ellipse or the corridor: the whole network.
  if (!ok && !cancelada() && podados > 0)
    ok = Busca_Camino_Corto(inicio, destino, *q.Ruta, coste, q.Monitor, nullptr, q.Texto,
                            std::numeric_limits<double>::infinity());
  if (!ok) return false;
  if (q.Monitor) q.Monitor->Pon_Texto("Making the route...");
  // The building keeps node records across calls: the lock throughout.
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  const TRutaOnRoad* on = q.Ruta->Datos_OnRoad;
  if (on && on->Puntos.Num_Elems() == 1) {
    // Start and destination joined at one node.
    TPuntoCoord p;
    // The position is copied first, because Ruta_Directa empties the route that on points into.
    Punto_Nodo(on->Puntos.Elem_Const(0).Nodo, p);
    Ruta_Directa(*q.Ruta, p, p);
    return true;
  }
  Construye_Ruta(q, modo);
  return true;
}

bool TRedMapa::Calcula_Camino(TDadesCamiCurt& q, int32_t inicio, const TPosicionRed& ri, int32_t destino,
                              const TPosicionRed& rd, TPolilineaCoordsCajas* corredor, int modo) {
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  if (!q.Ruta) return false;
  // Both ends on the same link, in either direction, need no search: the piece of road between
  // them is the route. If its geometry cannot be made, the normal search follows.
  if (ri.En_Enlace() && rd.En_Enlace() && ri.Id_Carretera == rd.Id_Carretera &&
      ((ri.Nodo_A == rd.Nodo_A && ri.Nodo_B == rd.Nodo_B) || (ri.Nodo_A == rd.Nodo_B && ri.Nodo_B == rd.Nodo_A))) {
    std::lock_guard<std::recursive_mutex> l(cerrojo_);
    auto tramo = std::make_unique<TPolilineaCoords>(nullptr);
    int32_t id = ri.Id_Carretera;
    if (Geometria_Enlace(&id, ri.Posicion, ri.Punto, rd.Punto, *tramo) && tramo->Num_Puntos() > 0) {
      tramo->Calcula_Longitud();
      Ruta_Directa(*q.Ruta, tramo->Punto(0), tramo->Punto(tramo->Num_Puntos() - 1));
      q.Ruta->Ancho = 5;
      // The end points were read before this, as release gives the piece away.
      q.Ruta->Asigna_Tramo(tramo.release(), 0);
      return true;
    }
  }
  // Resets the pseudo network on every way out, including an exception in Prepara, and takes the
  // network's lock to do so.
  struct Vacia_Pseudo {
    TPseudoRed& p;
    std::recursive_mutex& cerrojo;
    ~Vacia_Pseudo() {
      std::lock_guard<std::recursive_mutex> l(cerrojo);
      p.Reinicia();
    }
  } guarda{*pseudo_, cerrojo_};
  try {
    pseudo_->Prepara(inicio, ri, q.Rumbo, destino, rd, *this);
    return Busca_Camino(q, inicio, ri, destino, rd, corredor, modo);
  } catch (...) {
    Borra_Usados();
    q.Texto = camino::Error_Excepcion;
    return false;
  }
}

// Joins both points to the network, destination first, so when neither can be joined the error
// names the destination. Then it searches the route, inside a corridor along gruesa if one is
// given.
bool TRedMapa::Calcula_Ruta(TDadesCamiCurt& q, double radio2, TRuta* gruesa, int modo) {
  std::lock_guard<std::recursive_mutex> b(busqueda_);
  if (!q.Ruta) return false;
  if (q.Monitor) {
    q.Monitor->Pon_Texto("Searching nodes...");
    q.Monitor->Posicion = 0;
  }
  TPosicionRed rd, ri;
  int32_t nd = -1, ni = -1;
  if (!Busca_Referencia(q.Destino_Copia, radio2, false, nd, rd)) {
    q.Texto = camino::Error_Destino;
    return false;
  }
  if (rd.En_Enlace())
    q.Destino_Carretera = rd.Punto;
  else
    Punto_Nodo(nd, q.Destino_Carretera);
  if (!Busca_Referencia(q.Inicio_Copia, radio2, false, ni, ri)) {
    q.Texto = camino::Error_Inicio;
    return false;
  }
  if (ri.En_Enlace())
    q.Inicio_Carretera = ri.Punto;
  else
    Punto_Nodo(ni, q.Inicio_Carretera);
  std::unique_ptr<TPolilineaCoordsCajas> corredor;
  if (gruesa) corredor = std::make_unique<TPolilineaCoordsCajas>(*gruesa, 0.001);
  const double d0 = q.Inicio_Copia.Distancia(q.Destino_Copia, 1);
  const double d1 = q.Inicio_Copia.Distancia(q.Inicio_Carretera, 1);
  const double d2 = q.Destino_Copia.Distancia(q.Destino_Carretera, 1);
  bool ok;
  // When reaching the road is longer than going straight, the result is a direct line: for points
  // 200 m apart with the start 300 m from its road, no search is made and Ruta_Hecha is set to
  // false.
  if (d0 >= d1 && d0 >= d2) {
    if (q.Monitor) q.Monitor->Pon_Texto("Calculating the route...");
    ok = Calcula_Camino(q, ni, ri, nd, rd, corredor.get(), modo);
  } else {
    Ruta_Directa(*q.Ruta, q.Inicio_Copia, q.Destino_Copia);
    q.Ruta_Hecha = false;
    ok = true;
  }
  // Alternatives belong to the destination's road position and are gathered for a direct line too.
  if (ok && q.Alternativas && !q.Destino_Fuera_Anyadido) {
    if (rd.En_Enlace())
      Alternativas_Referencia(rd, *q.Alternativas);
    else
      Alternativas_Nodo(nd, *q.Alternativas);
  }
  return ok;
}
