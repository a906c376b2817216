// The DEM set: the document's reliefs ordered by cell size, the elevation
// questions over all of them, the ground under a 3D ray and the joining of
// grids.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Relieve.h"
#include "Tin.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

// Keeps the owned reliefs sorted by cell size and derives from them the joined list and the
// projection groups, both rebuilt in Rehace_Lista_Total. A question about a point walks the active
// list, projects the point once per run of grids in one group and picks the finest relief that
// covers it. The ray search repeats that question step by step, and the joining of grids applies
// the same choice to each cell of the output. The joined list and the groups hold plain pointers
// into the reliefs, so they must be rebuilt whenever a relief is added or goes.
bool Dems_Como_Mapas_Relieves() { return !config || config->Dems_as_Maps.Valor(); }

namespace {

// The sort key of a relief: its grid's cell size, 0 without a grid.
double Clave_Resolucion(const TRelieve* r) { return r && r->dem ? r->dem->Tam_Celda_Metros : 0.0; }

// Every walk over a list: its slots from the first index.
template <class F>
void Recorre(const VectorP<TRelieve>& l, F f) {
  // Empty slots are passed over, and f receives the list's own index, which callers may hand back
  // to Elem. A walk cannot be stopped early, so searches keep their first hit in a captured
  // variable.
  for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Elems(); ++i)
    if (l.Existe(i)) f(i, const_cast<TRelieve&>(l.Elem_Const(i)));
}

constexpr double kTecho_Rayo = 9500.0;     // metres; above it the ray has left the terrain
// Length walked before giving up, in the same units as the ray's points: about a thousand steps at
// the starting step of 100.
constexpr double kRecorrido_Rayo = 100000.0;
constexpr double kAltura_Suelo_Rayo = 5.0;  // the ray has met the ground within this
// A grid may report a cell size of 0 (no projection metres known): the walk
// would then never advance.
constexpr double kPaso_Minimo_Rayo = 1.0;

}  // namespace

TRelieves::TRelieves() : TElementoGPS(TIPO_ELEM_RELIEVES, nullptr) { Fichero = TStringNomFitx("Relleus"); }

TRelieves::~TRelieves() {
  // The lists that only borrow are emptied first, so neither points to a deleted relief while
  // Relieves frees its own.
  Relieves_Total.Vacia();
  Relieves_Mapas.Vacia();
  Relieves.Vacia();
}

// An index is only good for the list it came from: once the setting or the lists change, the same
// number may mean another relief.
VectorP<TRelieve>& TRelieves::Activa() { return Dems_Como_Mapas_Relieves() ? Relieves_Total : Relieves; }

const VectorP<TRelieve>& TRelieves::Activa() const {
  return Dems_Como_Mapas_Relieves() ? Relieves_Total : Relieves;
}

TRelieve* TRelieves::Busca_Relieve(const char* fichero) {
  TRelieve* hallado = nullptr;
  // A null name is compared as an empty one, and of several matches the first in list order wins.
  Recorre(Activa(), [&](int, TRelieve& r) {
    if (!hallado && r.Fichero.Igual(fichero ? fichero : "")) hallado = &r;
  });
  return hallado;
}

bool TRelieves::Todos_Son_DEM() const {
  // An empty list answers false, not true.
  bool todos = Num_Relieves() > 0;
  Recorre(Activa(), [&](int, TRelieve& r) { todos = todos && r.dem; });
  return todos;
}

int64_t TRelieves::Tamano_Datos() const {
  int64_t n = 0;
  Recorre(Activa(), [&](int, TRelieve& r) { n += r.Tamano_Datos(); });
  return n;
}

double TRelieves::Resolucion_Minima() const {
  double minimo = -1;
  Recorre(Activa(), [&](int, TRelieve& r) {
    // The negative start value means no grid has been met yet, so a grid that reports a size of 0
    // still counts as the smallest.
    if (r.dem && (minimo < 0 || r.dem->Tam_Celda_Metros < minimo)) minimo = r.dem->Tam_Celda_Metros;
  });
  return minimo;
}

// ---------------------------------------------------------------- changing

bool TRelieves::Anyade_Relieve(TRelieve* relieve, int indice) {
  // The relief must not be null, and from here the list owns it. The index only holds until the
  // sort moves the relief to its place.
  Relieves.Inserta(relieve, indice);
  relieve->Asigna_Padre(this);
  // The sort comes before the rebuild because the joined list copies the order of the owned one.
  Ordena_Por_Resolucion();
  Rehace_Lista_Total();
  return true;
}

bool TRelieves::Anyade_Relieve_Lineas(void* ignorado, const char* fichero) {
  auto r = std::make_unique<TRelieve>(this);
  // Until the lines are read the relief belongs to the local pointer, so a failed read frees it
  // and leaves the set unchanged.
  if (!r->Lee_Lineas_Vectorial(ignorado, fichero)) return false;
  return Anyade_Relieve(r.release(), -1);
}

bool TRelieves::Quita_Relieve(TRelieve* relieve) {
  // Only the owned list is searched, so a relief that came from the chart set's maps gives false
  // and stays.
  const int i = Relieves.Busca(relieve);
  if (i < 0) return false;
  // The joined lists must never keep a relief that is about to go.
  Relieves_Total.Vacia();
  Relieves.Borra_Elem(i);
  // The rebuild also renews grupos_, whose keys are addresses inside the grids and would otherwise
  // outlive the deleted one.
  Rehace_Lista_Total();
  return true;
}

void TRelieves::Ordena_Por_Resolucion() {
  const int p = Relieves.Primer_Indice(), n = Relieves.Num_Elems();
  for (int i = p; i < p + n; ++i) {
    if (!Relieves.Existe(i)) continue;
    // Selection sort by swapping slots. Keys 30, 0 and 10 become 0, 30, 10 and then 0, 10, 30;
    // reliefs without a grid have key 0 and so come first.
    int menor = i;
    for (int j = i + 1; j < p + n; ++j)
      if (Relieves.Existe(j) && Clave_Resolucion(&Relieves.Elem(j)) < Clave_Resolucion(&Relieves.Elem(menor)))
        menor = j;
    if (menor != i) Relieves.Intercambia_Elems(i, menor);
  }
}

void TRelieves::Rehace_Lista_Total() {
  Relieves_Total.Vacia();
  // The owned reliefs go before those of the maps, and the two parts are not sorted together. The
  // choice for a point compares cell sizes itself and does not rely on this order.
  Recorre(Relieves, [&](int, TRelieve& r) { Relieves_Total.Inserta(&r); });
  Recorre(Relieves_Mapas, [&](int, TRelieve& r) { Relieves_Total.Inserta(&r); });
  grupos_.clear();
  std::vector<const TProyeccion*> representantes;
  Recorre(Relieves_Total, [&](int, TRelieve& r) {
    if (!r.dem) return;
    const TProyeccion& p = r.dem->Proyeccion;
    int g = -1;
    // Each group is represented by the first projection found for it. If the first two grids agree
    // and the third differs, they get groups 0, 0 and 1.
    for (size_t k = 0; k < representantes.size() && g < 0; ++k) {
      const TProyeccion& q = *representantes[k];
      // Unit and offset must match exactly besides Es_Igual, since grids of one group use the same
      // x and y without converting again.
      if (p.Unidad_XY == q.Unidad_XY && p.Offset.x == q.Offset.x && p.Offset.y == q.Offset.y && p.Es_Igual(q))
        g = int(k);
    }
    if (g < 0) {
      g = int(representantes.size());
      representantes.push_back(&p);
    }
    // The key is the address of the projection inside the grid, not its contents. A grid attached
    // after this rebuild has no entry and converts on its own.
    grupos_[&p] = g;
  });
}

void TRelieves::Quita_Filtros() {
  Recorre(Relieves, [&](int, TRelieve& r) {
    if (r.dem) r.dem->Quita_Filtro();
  });
}

void TRelieves::Refresca_Relieves() {
  // Grids without a picture draw from their samples every time: nothing kept.
  auto refresca = [](int, TRelieve& r) {
    if (r.dem && r.dem->Relieve) r.dem->Crea_Colores_Hipsometricos(true, nullptr);
  };
  // Both source lists are walked instead of the active one, so the maps' reliefs are recoloured
  // even while the setting leaves them out.
  Recorre(Relieves, refresca);
  Recorre(Relieves_Mapas, refresca);
}

// ---------------------------------------------------------------- questions

namespace {

// Grids of one projection share the projected position of a point: it is
// converted once per projection met, not once per grid. The groups of equal
// projections are found when the lists change; a grid met later converts on
// its own.
struct TPosicionProyectada {
  const std::unordered_map<const TProyeccion*, int>& grupos;
  // The value -2 means nothing converted yet, -1 a grid without a group; real groups start at 0.
  int grupo = -2;
  vector2D xy{0, 0};
  bool valida = false;
  const vector2D* De(const Tdem& d, const TPuntoCoord& c) {
    const auto g = grupos.find(&d.Proyeccion);
    const int nuevo = g == grupos.end() ? -1 : g->second;
    // Only the last group is remembered: groups 0, 0, 1, 0 in a row cost three conversions. A
    // failed conversion is kept too and not retried within the group. The point itself is not
    // compared, so one object must serve a single point.
    if (nuevo < 0 || nuevo != grupo) {
      grupo = nuevo;
      valida = d.Proyeccion.Grados_a_XY(c, xy, -1);
    }
    // The pointer leads to this object's own xy, which the next conversion overwrites; a caller
    // that keeps the position must copy it.
    return valida ? &xy : nullptr;
  }
};

}  // namespace

int TRelieves::Indice_Relieve_Coord(const TPuntoCoord& c, bool incluye_ocultos) {
  vector2D xy;
  return Indice_Relieve_XY(c, incluye_ocultos, xy);
}

int TRelieves::Indice_Relieve_XY(const TPuntoCoord& c, bool incluye_ocultos, vector2D& xy) {
  const int n = Num_Relieves();
  // Refusing points without data makes sense only when another relief may answer in its place.
  const bool sin_datos = n > 1;
  int mejor = -1;
  double rango_mejor = 0;
  TPosicionProyectada posicion{grupos_};
  Recorre(Activa(), [&](int i, TRelieve& r) {
    if (!incluye_ocultos && !r.Es_Visible()) return;
    bool solo_margen = false;
    const vector2D* p = nullptr;
    if (r.dem) {
      p = posicion.De(*r.dem, c);
      if (!p) return;
      // The strict test comes first; the one with margin only decides whether the grid may still
      // stand in as a weaker candidate.
      if (!r.dem->Contiene_XY(*p, false, sin_datos)) {
        if (!r.dem->Contiene_XY(*p, true, sin_datos)) return;
        solo_margen = true;
      }
    } else if (!r.Contiene_Coord(c, false, sin_datos)) {
      if (!r.Contiene_Coord(c, true, sin_datos)) return;
      solo_margen = true;
    }
    // A landscape ranks at -1, ahead of any grid, whose rank is its cell size.
    double rango = -1;
    // A hit in the margin alone counts double: a 10 m grid then ranks as 20, behind a 15 m grid
    // that really covers the point but ahead of a 25 m one.
    if (r.dem) rango = r.dem->Tam_Celda_Metros * (solo_margen ? 2.0 : 1.0);
    // The strict comparison keeps the earlier relief on equal ranks.
    if (mejor < 0 || rango < rango_mejor) {
      mejor = i;
      rango_mejor = rango;
      // Written only when a grid takes the lead. If a landscape wins, xy may still hold an earlier
      // grid's position or the caller's value, so callers must check dem before using it.
      if (p) xy = *p;
    }
  });
  return mejor;
}

double TRelieves::Altura_Coord(const TPuntoCoord& c, double defecto) {
  VectorP<TRelieve>& l = Activa();
  if (l.Num_Elems() == 0) return defecto;
  // A single relief is asked directly, with no choice to make and no projection done beforehand.
  if (l.Num_Elems() == 1) {
    double h = defecto;
    Recorre(l, [&](int, TRelieve& r) { h = r.Altura_Coord(c, defecto); });
    return h;
  }
  vector2D xy;
  // Hidden reliefs take part, so an elevation does not change when the user hides one.
  const int i = Indice_Relieve_XY(c, true, xy);
  if (i < 0) return defecto;
  TRelieve& r = l.Elem(i);
  // The grid's elevation at the position already projected for it.
  return r.dem ? r.dem->Altura_XY(xy, 0, defecto, 1) : r.Altura_Coord(c, defecto);
}

double TRelieves::Altitud(const TPuntoCoord& c, double sin_datos) const {
  return const_cast<TRelieves*>(this)->Altura_Coord(c, sin_datos);
}

void TRelieves::Perfil_Coords(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea,
                              double paso_minimo, bool sobre_linea) {
  // Only the first relief of the active list answers, and the others are not consulted. Without
  // any, the polyline stays as it is.
  if (Existe_Relieve(0)) Relieve(0).Perfil_Coords(a, b, polilinea, paso_minimo, sobre_linea);
}

void TRelieves::Asigna_Alturas_Polilinea(TPolilineaCoords& polilinea, int modo) {
  if (Existe_Relieve(0)) Relieve(0).Asigna_Alturas_Polilinea(polilinea, modo);
}

bool TRelieves::Interseccion_Rayo(const vector3D& origen, const vector3D& segundo, const TProyeccion& proyeccion,
                                  TPuntoCoord& coord) {
  vector3D d = segundo - origen;
  const double longitud = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Two coinciding points give no direction, and scaling by the inverse length would divide by
  // zero.
  if (longitud < 1e-9) return false;
  d = d * (1.0 / longitud);
  vector3D p = origen;
  // Start where a descending ray from above enters the terrain's slab.
  if (std::fabs(d.z) > 1e-12 && d.z < 0 && origen.z > kTecho_Rayo) {
    // From a height of 12000 with d.z = -0.5, t is (9500 - 12000) / -0.5 = 5000, which puts p.z at
    // 9500. The stretch skipped does not count towards the distance walked.
    const double t = (kTecho_Rayo - origen.z) / d.z;
    p = origen + d * t;
  }
  double paso = 100.0, recorrido = 0.0;
  for (;;) {
    TPuntoCoord c;
    if (!proyeccion.XY_a_Grados(vector2D(p.x, p.y), c, -1)) return false;
    const int i = Indice_Relieve_Coord(c, true);
    // Where no relief or no data answers, the ground is taken at -1 m, so the ray still lands
    // there once p.z falls to 4 or less.
    double suelo = -1;
    if (i >= 0) suelo = Relieve(i).Altura_Coord(c, -1);
    if (p.z - suelo <= kAltura_Suelo_Rayo) {
      // The altitude returned is the ray's own, up to 5 m above the ground, or below it when the
      // last step went under the surface.
      c.Altitud = float(p.z);
      coord = c;
      return true;
    }
    // The step follows the cell size of the grid below: 30 units over a 30 m grid. Outside the
    // grids and over landscapes the last step stays in use.
    if (i >= 0 && Relieve(i).dem) paso = std::max(Relieve(i).dem->Tam_Celda_Metros, kPaso_Minimo_Rayo);
    p = p + d * paso;
    recorrido += paso;
    // Both limits are needed: the first ends rising rays, the second those that run level without
    // meeting ground.
    if (p.z > kTecho_Rayo || recorrido > kRecorrido_Rayo) return false;
  }
}

// ---------------------------------------------------------------- joining

namespace {

// An elevation as the joined grid stores it: truncated toward zero and
// saturated to 16 bits, as Tdem::Asigna_Altura writes it (Intel order).
int16_t Muestra_16(double altura) {
  // Written as a negation so that a NaN also lands here and becomes -32768. Elsewhere -3.7 becomes
  // -3, and 40000 becomes 32767.
  if (!(altura > -32768.0)) return -32768;
  if (altura >= 32767.0) return 32767;
  return static_cast<int16_t>(altura);
}

}  // namespace

bool TRelieves::Une_DEMS(const char* nombre, DString& error, TMonitorProc* monitor) {
  error.Vacia();
  // Too few reliefs, or one without a grid, return false with the error text empty; the two checks
  // further down do set a text.
  if (Relieves.Num_Elems() < 2) return false;
  bool todos = true;
  Recorre(Relieves, [&](int, TRelieve& r) { todos = todos && r.dem; });
  if (!todos) return false;
  Tdem* referencia = nullptr;
  Recorre(Relieves, [&](int, TRelieve& r) {
    // The first owned grid sets the projection and the spacing of the output; the others are
    // sampled at its positions.
    if (!referencia) referencia = r.dem;
  });
  bool misma_proyeccion = true, misma_resolucion = true;
  TRectangulo2D u = referencia->Rect_XY;
  Recorre(Relieves, [&](int, TRelieve& r) {
    const Tdem& d = *r.dem;
    if (&d == referencia) return;
    if (!d.Proyeccion.Es_Igual(referencia->Proyeccion)) misma_proyeccion = false;
    // Spacings of 25 and 30 still join, as the difference of 5 is not above the limit; 25 and 31
    // do not.
    if (std::fabs(d.Dx - referencia->Dx) > 5.0 || std::fabs(d.Dy - referencia->Dy) > 5.0) misma_resolucion = false;
    u.xIzq = std::min(u.xIzq, d.Rect_XY.xIzq);
    u.xDer = std::max(u.xDer, d.Rect_XY.xDer);
    u.yInf = std::min(u.yInf, d.Rect_XY.yInf);
    u.ySup = std::max(u.ySup, d.Rect_XY.ySup);
  });
  if (!misma_proyeccion) {
    error = "This DEMS are in a different projection. Senderix cannot join them";
    return false;
  }
  if (!misma_resolucion) {
    error = "This DEMS have not the same resolution";
    return false;
  }
  // The union's corners are sample positions: its last row and column are
  // samples too, one more than the quotient (an exact half rounds down).
  auto redondea = [](double v) { return int(std::ceil(v - 0.5)); };
  const double dx = std::fabs(referencia->Dx), dy = std::fabs(referencia->Dy);
  // Samples from 0 to 90 at a spacing of 30 give 3 + 1 = 4 rows.
  const int filas = redondea((u.ySup - u.yInf) / dy) + 1;
  const int columnas = redondea((u.xDer - u.xIzq) / dx) + 1;
  Tdem salida(nullptr, nullptr);
  TProyeccion proyeccion;
  proyeccion.Copia(&referencia->Proyeccion);
  proyeccion.Asigna_Metrico(0);
  // A zdem output is written in bands of tile rows, never held whole.
  const bool zdem = TStringNomFitx(nombre ? nombre : "").Es_Extension("zdem");
  // Half a cell beyond the last sample so the counts come out whole.
  if (!salida.Crea_Vacia(proyeccion, u.xIzq, u.ySup - (filas + 0.5) * dy, u.xIzq + (columnas + 0.5) * dx, u.ySup, dx,
                         dy, !zdem)) {
    error = "Out of memory";
    return false;
  }
  salida.Indice_Datum = config ? config->Datum.Valor() : 0;
  TEscritorZdem escritor;
  std::vector<int16_t> banda;
  int filas_banda = 0;
  if (zdem) {
    salida.Fichero = TStringNomFitx(nombre);
    if (!escritor.Crea(salida.Fichero.Ruta_Disco().c_str(), salida.Num_Columnas, salida.Num_Filas, true, error))
      return false;
    filas_banda = escritor.Filas_Banda();
    try {
      // One buffer of whole rows is reused for every band, so its size depends on the output's
      // width and not on its height.
      banda.resize(size_t(filas_banda) * size_t(salida.Num_Columnas));
    } catch (const std::bad_alloc&) {
      error = "Out of memory";
      return false;
    }
  }
  // Every grid shares the output's projection: while the set sees only its
  // own grids, the choice of the relief and its elevation are made on the
  // projected position itself, as Altura_Coord makes them through degrees.
  std::vector<const Tdem*> dems;
  // Equal counts mean that no relief from the maps is in the active list. Otherwise dems stays
  // empty, which sends the loop below through Altura_Coord.
  if (Activa().Num_Elems() == Relieves.Num_Elems()) Recorre(Relieves, [&](int, TRelieve& r) { dems.push_back(r.dem); });
  auto altura_xy = [&](const vector2D& p) {
    if (dems.size() == 1) return dems[0]->Altura_XY(p, 0, -9999.0, 1);
    const Tdem* mejor = nullptr;
    double rango_mejor = 0;
    for (const Tdem* d : dems) {
      bool solo_margen = false;
      if (!d->Contiene_XY(p, false, true)) {
        if (!d->Contiene_XY(p, true, true)) continue;
        solo_margen = true;
      }
      const double rango = d->Tam_Celda_Metros * (solo_margen ? 2.0 : 1.0);
      // The same ranking as in Indice_Relieve_XY, doubled margin and first on ties included; a
      // change to one must be made in the other, or the two paths will choose different grids.
      if (!mejor || rango < rango_mejor) mejor = d, rango_mejor = rango;
    }
    return mejor ? mejor->Altura_XY(p, 0, -9999.0, 1) : -9999.0;
  };
  if (monitor) monitor->Inicia(filas);
  for (int v = 0; v < salida.Num_Filas; ++v) {
    for (int w = 0; w < salida.Num_Columnas; ++w) {
      double h = -9999.0;
      if (!dems.empty()) {
        h = altura_xy(salida.Celda_a_XY(w, v));
      } else {
        TPuntoCoord c;
        // On this path the maps' reliefs can supply elevations too, since Altura_Coord asks the
        // active list. A cell whose position has no coordinates keeps -9999.
        if (salida.Coord_Celda(w, v, -1, c)) h = Altura_Coord(c, -9999.0);
      }
      // With bands of 64 rows, output row 130 goes to buffer row 130 % 64 = 2, over the data of a
      // band already written.
      if (zdem)
        banda[size_t(v % filas_banda) * size_t(salida.Num_Columnas) + size_t(w)] = Muestra_16(h);
      else
        salida.Asigna_Altura(w, v, h);
    }
    // A band is written when it is full or the output ends: 150 rows in bands of 64 go out as 64,
    // 64 and 22.
    if (zdem && (v % filas_banda == filas_banda - 1 || v == salida.Num_Filas - 1) &&
        !escritor.Anade_Filas(reinterpret_cast<const uint8_t*>(banda.data()), 2 * int64_t(salida.Num_Columnas),
                              v % filas_banda + 1, error, nullptr))
      return false;
    // Cancelling is checked once per row and returns false without setting an error text.
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) return false;
    }
  }
  if (zdem) {
    DString texto;
    // The descriptive text must exist before the writer can finish, so a failure there skips
    // Termina.
    return salida.Texto_Zdem(texto, error) && escritor.Termina(texto.Texto(), error, monitor);
  }
  salida.Fichero = TStringNomFitx(nombre ? nombre : "");
  return salida.Gravate_Como(nombre, error, monitor);
}

// ---------------------------------------------------------------- element

void TRelieves::Vacia() {
  // The joined list lets go before the owned reliefs are deleted. The rebuild at the end brings
  // back those of the maps, which are not touched here.
  Relieves_Total.Vacia();
  Relieves.Vacia();
  Rehace_Lista_Total();
}

void TRelieves::Cambia_Datum(int de, int a) {
  // Only owned reliefs are converted; those of the maps are left alone.
  Recorre(Relieves, [&](int, TRelieve& r) { r.Cambia_Datum(de, a); });
}

bool TRelieves::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  valor.Texto.Vacia();
  valor.Pon_Valor(0);
  // For any other field the caller gets false, with the text emptied and the value at 0.
  if (id != 2001) return false;
  valor.Pon_Valor(Relieves.Num_Elems());
  Formatea_Valor_Campo(id, valor, mantiene_base, anade_unidad);
  // If formatting leaves no text, the plain count is shown instead.
  if (valor.Texto.Es_Vacia()) valor.Texto.Anade_Entero(Relieves.Num_Elems());
  return true;
}

bool TRelieves::Anyade_Limites(TRectCoord& rect) {
  Recorre(Activa(), [&](int, TRelieve& r) { r.Anyade_Limites(rect); });
  return true;
}

void TRelieves::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  Recorre(Relieves, [&](int, TRelieve& r) { lista.Inserta(&r); });
}

void TRelieves::Icono(int& indice, DString& fichero) {
  indice = 1;
  fichero.Vacia();
}

void TRelieves::Retorna_Lista_Campos(TCampos& campos) { campos.Anyade_Campo(2001); }

bool TRelieves::Crea_Menu_Contextual(TVectorComandas& c, int) {
  for (int id : {601, 602, 605, 151}) c.Anyade_Comanda(id);
  return true;
}

bool TRelieves::Contiene_Elemento(const TElementoGPS* elem) {
  bool hay = false;
  // Asks the active list, so a relief of the maps can count as contained although Lista_Hijos
  // never lists it.
  Recorre(Activa(), [&](int, TRelieve& r) { hay = hay || &r == elem; });
  return hay;
}

// ---------------------------------------------------------------- the chart set's side

void TRelieves::Vacia_Dems_De_Mapas() { Relieves_Mapas.Vacia(); }

void TRelieves::Anyade_Dem_De_Mapa(TMapa* relieve) {
  // Other kinds of map, and null, are ignored. The joined list does not see the new relief until
  // Rehace_Lista_Combinada is called.
  if (auto* r = dynamic_cast<TRelieve*>(relieve)) Relieves_Mapas.Inserta(r);
}

void TRelieves::Relieves_Propios(std::vector<TMapa*>& lista) {
  Recorre(Relieves, [&](int, TRelieve& r) { lista.push_back(&r); });
}

void TRelieves::Relieves_Con_Dem(std::vector<TMapa*>& lista) {
  // Reads the owned list whatever the setting, and leaves out reliefs that hold only a landscape.
  Recorre(Relieves, [&](int, TRelieve& r) {
    if (r.dem) lista.push_back(&r);
  });
}
