/*
 * Keeps a polyline's vertices in degrees together with what is worked out from them: bounds,
 * parts, running distances and a cached copy in plane coordinates. Searches, areas and containment
 * tests call Proyecta first and then work on that cache, with a segment grid to speed up long
 * lines. Code that moves or replaces vertices clears the cache, so that the next search projects
 * again. Records are written and read field by field in an order that depends on the version, with
 * the points last; parts and bounds are rebuilt after reading.
 */
#include "Polilineas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Binario_le.h"
#include "Enteros.h"
#include "Fichero_qor.h"
#include "Geometria.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Indice_segmentos.h"
#include "Polilinea3d.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Unidades.h"

using namespace binario_le;

namespace {

polilineas::Resolutor_Simbolo resolutor_simbolo = nullptr;

// Below this many vertices a plain scan beats building the grid.
constexpr size_t Min_Puntos_Indice = 512;

// Records of version 23 keep the width in one byte; clamping stores 300 as 127, where a plain cast
// would wrap it to 44.
int8_t Ancho_A_Byte(int32_t w) { return static_cast<int8_t>(std::clamp<int32_t>(w, -128, 127)); }

double Distancia2(const vector2D& a, const vector2D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Whether segment a-b crosses the ray segment f-c. Each end of a-b is put on
// one side of the ray's line by the sign of the same expression, so a vertex
// lying on the ray (a ray aimed at a corner, rounding aside) is counted for
// exactly one of its two segments and never for both or neither.
double Lado(const vector2D& f, const vector2D& c, const vector2D& p) {
  // Cross product: positive when p lies left of the direction from f to c, negative on the right,
  // zero on the line.
  return (c.x - f.x) * (p.y - f.y) - (c.y - f.y) * (p.x - f.x);
}
bool Cruza(const vector2D& a, const vector2D& b, const vector2D& f, const vector2D& c) {
  const double la = Lado(f, c, a), lb = Lado(f, c, b);
  if ((la > 0) == (lb > 0)) return false;
  // One side value is positive and the other is not, so the divisor cannot be zero. With la = 3
  // and lb = -1 the crossing lies at t = 0.75 from a to b.
  const double t = la / (la - lb);
  const double px = a.x + t * (b.x - a.x), py = a.y + t * (b.y - a.y);
  const double sx = c.x - f.x, sy = c.y - f.y;
  // Position of the crossing along the ray, 0 at f and 1 at c; the line beyond either end does not
  // count.
  const double u = ((px - f.x) * sx + (py - f.y) * sy) / (sx * sx + sy * sy);
  return u >= 0 && u <= 1;
}

}  // namespace

// Kept for the whole program and used by Lee_Cuerpo; while it is null, symbol names found in
// records are read but not kept.
void polilineas::Pon_Resolutor_Simbolo(Resolutor_Simbolo f) { resolutor_simbolo = f; }

// ---------------------------------------------------------------- construction

TPolilineaCoords::TPolilineaCoords(TElementoGPS* padre)
    : TElementoGPS(TIPO_ELEM_POLILINEA, padre), Puntos(0, 0, true) {}

TPolilineaCoords::~TPolilineaCoords() = default;

const char* TPolilineaCoords::Nombre_Tipo(int tipo) {
  switch (tipo) {
    case POLIL_NIVEL: return "POLIL__NIVEL";
    case POLIL_ARISTA: return "POLIL__ARISTA";
    case POLIL_RIO: return "POLIL__RIO";
    case POLIL_AREA: return Idioma_Mapas.Texto(127);
    case POLIL_PK: return Idioma_Mapas.Texto(126);
    case POLIL_POLIGTRANGS: return "POLIL__POLIGTRANGS";
    case POLIL_LINEA_CERRADA: return "POLIL__LINEA_CERRADA";
    case POLIL_PUNTO: return "Point";
    default: return "!!!";
  }
}

void TPolilineaCoords::Crea_Atributos() {
  if (!Atributos) Atributos = std::make_unique<TAttrLines>();
}

// ---------------------------------------------------------------- copying

void TPolilineaCoords::Copia_Atributos(const TPolilineaCoords& o) {
  Tipo_Polilinea = o.Tipo_Polilinea;
  // A source without attributes leaves this polyline's own ones in place.
  if (o.Atributos) {
    Crea_Atributos();
    *Atributos = *o.Atributos;
  }
  Limites = o.Limites;
  Longitud = o.Longitud;
  Num_Capa = o.Num_Capa;
  Capa = o.Capa;
  Subtipo = o.Subtipo;
  Con_Flecha = o.Con_Flecha;
  Fichero = o.Fichero;
  Pon_Flag(FLAG_ELEM_VISIBLE, o.Tiene_Flag(FLAG_ELEM_VISIBLE));
  // Row values are copied only when both polylines have a row; none is created here.
  if (Datos_DBF && o.Datos_DBF) Datos_DBF->Copia_Valores(*o.Datos_DBF);
}

// A negative primero means the start and a negative ultimo the last vertex: on ten vertices (3,
// -1) copies 3 to 9, seven in all. o must be another polyline, because this one is emptied before
// o is read.
void TPolilineaCoords::Copia_Rango(const TPolilineaCoords& o, int primero, int ultimo) {
  if (primero < 0) primero = 0;
  if (ultimo < 0) ultimo = o.Num_Puntos() - 1;
  ultimo = std::min(ultimo, o.Num_Puntos() - 1);
  Puntos.Vacia();
  if (ultimo >= primero) {
    Puntos.Reserva(ultimo - primero + 1, true);
    for (int i = primero; i <= ultimo; ++i) Anyade_Punto(o.Punto(i));
  }
  if (o.Partes)
    Partes = std::make_unique<std::vector<int>>(*o.Partes);
  else
    Partes.reset();
  Tipo_Dato_Aux = o.Tipo_Dato_Aux;
  Puntos_Proy.clear();
  generacion_calculo_ = 0;
  Copia_Atributos(o);
}

void TPolilineaCoords::Divide(int indice, TPolilineaCoords& otra) {
  // The dividing vertex ends up in both pieces: five vertices divided at 2 leave 0 to 2 here and
  // put 2 to 4 in otra. An index out of range changes neither.
  if (indice < 0 || indice >= Num_Puntos()) return;
  otra.Copia_Atributos(*this);
  otra.Puntos.Vacia();
  otra.Puntos.Reserva(Num_Puntos() - indice, true);
  // otra must be filled before this polyline is cut back below, while the tail still exists.
  for (int i = indice; i < Num_Puntos(); ++i) otra.Anyade_Punto(Punto(i));
  // Keeping 0..indice: rebuild the block so it stays contiguous.
  TPolilineaCoords tmp(nullptr);
  tmp.Copia_Rango(*this, 0, indice);
  std::swap(Puntos, tmp.Puntos);
  Puntos_Proy.clear();
  otra.Puntos_Proy.clear();
  Calcula_Limites();
  otra.Calcula_Limites();
}

void TPolilineaCoords::Anade_Puntos(const TPolilineaCoords& o) {
  const int n = Num_Puntos();
  if (Puntos.Es_Contiguo() && n > 0) Puntos.Reserva(n + o.Num_Puntos(), true);
  for (int i = 0; i < o.Num_Puntos(); ++i) Anyade_Punto(o.Punto(i));
  Puntos_Proy.clear();
  Calcula_Limites();
  Calcula_Longitud();
}

void TPolilineaCoords::Inserta_Puntos(const TPolilineaCoords& o) {
  // Inserting source vertex i at index i, in order, puts the source's
  // vertices in front of this polyline's own.
  VectorQ<TPuntoCoord> nuevos(0, 0, true);
  nuevos.Reserva(o.Num_Puntos() + Num_Puntos(), true);
  for (int i = 0; i < o.Num_Puntos(); ++i) nuevos.Nuevo_Elem() = o.Punto(i);
  for (int i = 0; i < Num_Puntos(); ++i) nuevos.Nuevo_Elem() = Punto(i);
  std::swap(Puntos, nuevos);
  Puntos_Proy.clear();
  Calcula_Limites();
}

bool TPolilineaCoords::Puntos_De_Plano(const TPolilinea3D& plano, const TProyeccionVirtual* p) {
  Puntos.Vacia();
  Puntos.Reserva(plano.Num_Puntos(), true);
  Puntos_Proy.clear();
  // Without a projection nothing can be converted, so only an empty source counts as success.
  if (p == nullptr) return plano.Num_Puntos() == 0;
  bool ok = true;
  for (int i = 0; i < plano.Num_Puntos(); ++i) {
    const vector3D& v = plano.Puntos.Elem_Const(i);
    TPuntoCoord c;
    // The height stays out of the conversion and is set afterwards. A vertex that fails is left
    // out, the rest are still taken, and the result is false.
    if (!p->Proyeccion_a_Coord(vector3D(v.x, v.y, 0), c, -1)) {
      ok = false;
      continue;
    }
    c.Altitud = static_cast<float>(v.z);
    Anyade_Punto(c);
  }
  Calcula_Limites();
  return ok;
}

bool TPolilineaCoords::Desplaza_UTM(const vector3D& d) {
  bool ok = true;
  const TPuntoGrados desplazamiento(d.x, d.y, d.z);
  // The call stands left of && so that the remaining vertices are moved even after one has failed.
  for (int i = 0; i < Num_Puntos(); ++i) ok = Punto(i).Desplaza_XYZ(desplazamiento) && ok;
  Puntos_Proy.clear();
  Calcula_Limites();
  return ok;
}

// ---------------------------------------------------------------- structure

void TPolilineaCoords::Calcula_Partes() {
  // A part ends where a vertex repeats the part's first one exactly and the part has at least four
  // vertices, as in A B C A. The polyline's last vertex never closes a part in the loop; what
  // remains is counted afterwards. A B C A D E F D closes at index 3, leaves four vertices, and
  // gives the counts 4 and 4.
  const int n = Num_Puntos();
  std::vector<int> cuentas;
  int s = 0;
  for (int i = 1; i < n; ++i) {
    const TPuntoCoord& p0 = Punto(s);
    const TPuntoCoord& p = Punto(i);
    if (i > s && p.Longitud == p0.Longitud && p.Latitud == p0.Latitud && i != n - 1 && i - s + 1 > 3) {
      cuentas.push_back(i - s + 1);
      s = i + 1;
    }
  }
  // One closed part followed by one or two stray vertices is not enough to split the polyline, so
  // nothing is added for them.
  if (!cuentas.empty() && (n - s > 2 || cuentas.size() > 1)) cuentas.push_back(n - s);
  if (cuentas.size() > 1) Partes = std::make_unique<std::vector<int>>(std::move(cuentas));
}

bool TPolilineaCoords::Es_Fin_Parte(int indice) const {
  if (!Partes || Partes->empty()) return false;
  // Partes holds vertex counts, so b steps through the last index of each part: counts 4 and 4
  // give 3 and 7.
  int b = -1;
  for (int c : *Partes) {
    b += c;
    if (indice == b) return true;
    if (b > indice) return false;
  }
  return false;
}

bool TPolilineaCoords::Limite_Parte(int indice, int& otro) const {
  otro = -1;
  if (!Partes || Partes->empty()) return false;
  const std::vector<int>& p = *Partes;
  if (indice == 0) {
    otro = p[0] + 1;
    return true;
  }
  int b = -1;
  for (size_t k = 0; k < p.size(); ++k) {
    b += p[k];
    // On the last vertex of a part the result is true and otro stays -1.
    if (indice == b) return true;
    // The vertex after a part's end begins the next part, and otro gets that part's last vertex:
    // with counts 4 and 4, index 4 gives 3 + 4 = 7.
    if (indice == b + 1) {
      otro = k + 1 < p.size() ? b + p[k + 1] : -1;
      return true;
    }
    if (b > indice) return false;
  }
  return false;
}

void TPolilineaCoords::Calcula_Limites() {
  // Emptied first because adding points can only widen the box, and it would still cover vertices
  // that have gone.
  Limites.Vacia();
  for (int i = 0; i < Num_Puntos(); ++i) Limites.Amplia_Punto(Punto(i));
}

void TPolilineaCoords::Invierte() {
  const int n = Num_Puntos();
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(Punto(i), Punto(j));
  // The bounds do not depend on the order, but the projected copy follows the vertex order and
  // must go.
  Puntos_Proy.clear();
  generacion_calculo_ = 0;
}

double TPolilineaCoords::Altitud_Nivel() const {
  // Contours and areas carry their level in the first vertex; other types, and empty ones, use the
  // lower altitude of the attributes, or 0 without attributes.
  if ((Tipo_Polilinea == POLIL_NIVEL || Tipo_Polilinea == POLIL_AREA) && Num_Puntos() > 0)
    return Punto(0).Altitud;
  if (Atributos) return Atributos->Altitud_Inferior;
  return 0;
}

bool TPolilineaCoords::Texto_Nivel(DString& texto) const {
  if (Tipo_Polilinea != POLIL_NIVEL) return false;
  // The text is appended, so whatever the caller has in texto stays in front.
  texto.Anade_Entero(Entero_O(Unidades.A_Unidad_Usuario(Altitud_Nivel(), 2), 0));
  texto.Anade_Texto(" ");
  texto.Anade_Texto(Unidades.Nombre_Unidad_Usuario(2));
  return true;
}

void TPolilineaCoords::Asigna_Altitudes(float altitud, float superior) {
  // An altitude of -1 or less means "leave the vertex heights and the lower altitude alone"; the
  // upper altitude is set either way.
  if (altitud > -1) {
    for (int i = 0; i < Num_Puntos(); ++i) Punto(i).Altitud = altitud;
    if (Atributos) Atributos->Altitud_Inferior = altitud;
  }
  if (Atributos) Atributos->Altitud_Superior = superior;
}

int64_t TPolilineaCoords::Memoria() const {
  // An estimate from fixed sizes: 100 vertices with no projected copy or distances give 2800 + 111
  // = 2911.
  return 28 * int64_t(Num_Puntos()) + 12 * int64_t(Puntos_Proy.size()) +
         8 * int64_t(Distancias ? Distancias->size() : 0) + 111;
}

void TPolilineaCoords::Activa_PK(int modo) {
  // Only a first switch to AUX_PK does anything, so calling it again does not wipe kilometre
  // values already entered.
  if (modo != AUX_PK || Tipo_Dato_Aux == AUX_PK) return;
  Tipo_Dato_Aux = AUX_PK;
  // -1 marks a vertex without a kilometre value; Info_PK and Punto_A_Distancia pass over such
  // vertices.
  for (int i = 0; i < Num_Puntos(); ++i) Punto(i).Valor_Punto = -1.0f;
}

// ---------------------------------------------------------------- element operations

void TPolilineaCoords::Nombre(DString& texto) { texto = Fichero.Texto(); }

void TPolilineaCoords::Texto_Info(DString& texto, int) {
  texto = Fichero.Texto();
  const double nivel = Altitud_Nivel();
  if (nivel > -0.5) {
    if (!texto.Es_Vacia()) texto.Anade_Texto("  ");
    // Cut, not rounded, after conversion to the user's unit: 12.7 shows as 12.
    texto.Anade_Entero(int(std::trunc(Unidades.A_Unidad_Usuario(nivel, 2))));
    texto.Anade_Texto(" ");
    texto.Anade_Texto(Unidades.Nombre_Unidad_Usuario(2));
  }
}

void TPolilineaCoords::Vacia() {
  // Clears the vertices and the projection state; attributes, name and layer stay as they are.
  Puntos.Vacia();
  Puntos.Reserva(0, true);
  Puntos_Proy.clear();
  generacion_calculo_ = 0;
  cache_plano_ = false;
  Fallo_Proyeccion = 0;
}

void TPolilineaCoords::Cambia_Datum(int a, int b) {
  for (int i = 0; i < Num_Puntos(); ++i) Punto(i).Cambia_Datum(a, b);
  Puntos_Proy.clear();
  Calcula_Limites();
}

bool TPolilineaCoords::Anyade_Limites(TRectCoord& rect) {
  // Bounds not yet valid are worked out here on demand; a polyline without vertices leaves rect
  // alone and returns false.
  if (!Limites.Es_Valida()) {
    if (Num_Puntos() == 0) return false;
    Calcula_Limites();
    if (!Limites.Es_Valida()) return false;
  }
  return rect.Anyade_Caja(Limites);
}

bool TPolilineaCoords::Copia_En(int tipo, TElementoGPS* destino) {
  // The type check is what makes the static_cast below valid.
  if (tipo != TIPO_ELEM_POLILINEA || destino == nullptr || destino->Tipo != TIPO_ELEM_POLILINEA) return false;
  static_cast<TPolilineaCoords*>(destino)->Copia(*this);
  return true;
}

void TPolilineaCoords::Marca_Modificado() {
  // To be called after editing vertices. The cache, bounds and parts are renewed before the table
  // row gets its area and the parent is asked to save, so both work from the new shape.
  Puntos_Proy.clear();
  Calcula_Limites();
  if (Partes && !Partes->empty()) Calcula_Partes();
  // proy_area_ exists only once Proyecta has run with a row attached. The absolute value is taken
  // because the sign of the area follows the drawing direction.
  if (Datos_DBF && proy_area_) Datos_DBF->Asigna_Area(std::fabs(Area_Con(proy_area_.get())));
  // The element marks itself modified only when it has no parent or the parent's Graba_Hijo
  // returns 0.
  if (Padre() == nullptr || Padre()->Graba_Hijo(this) == 0) TElementoGPS::Marca_Modificado();
}

// ---------------------------------------------------------------- projection cache

bool TPolilineaCoords::Proyecta_Coord(const TProyeccionVirtual* p, const TPuntoCoord& c, vector2D& xy) const {
  TPuntoCoordProy cp;
  cp.Asigna_Grados(c);
  vector3D v(0, 0, 0);
  if (!p->Coord_a_Proyeccion(cp, v, -1)) return false;
  xy = vector2D(v.x, v.y);
  return true;
}

bool TPolilineaCoords::Proyecta(const TProyeccionVirtual* p, bool plano) {
  const int n = Num_Puntos();
  if (n == 0) return false;
  if (plano) {
    // In flat mode longitude and latitude serve directly as x and y, and p may be null.
    // cache_plano_ records this, so that a later projected request does not take these values for
    // its own even when the generation matches.
    Puntos_Proy.resize(size_t(n));
    for (int i = 0; i < n; ++i) Puntos_Proy[size_t(i)] = vector2D(Punto(i).Longitud, Punto(i).Latitud);
    generacion_calculo_ = p ? p->Generacion() : 0;
    cache_plano_ = true;
    ++version_proy_;
    return true;
  }
  if (p == nullptr) return false;
  const bool misma = p->Generacion() == generacion_calculo_ && !cache_plano_;
  // A failure is remembered for the same projection, so a polyline that cannot be projected is not
  // tried again at each search or redraw.
  if (misma && Fallo_Proyeccion) return false;
  // The size check catches both a cleared cache and vertices added since the last projection.
  if (misma && Puntos_Proy.size() == size_t(n)) return true;

  bool ok = true;
  Puntos_Proy.resize(size_t(n));
  // Running distances are refilled only if Calcula_Distancias has created them; otherwise only the
  // total is kept.
  if (Distancias) Distancias->assign(size_t(n), 0.0f);
  Longitud = 0;
  for (int i = 0; i < n && ok; ++i) ok = Proyecta_Coord(p, Punto(i), Puntos_Proy[size_t(i)]);
  generacion_calculo_ = p->Generacion();
  metrico_calculo_ = p->Metrico;
  // The table row's area is kept in this projection's units when the
  // vertices change later, so keep a copy of it (not the caller's object).
  if (Datos_DBF) proy_area_.reset(p->Clona());
  cache_plano_ = false;
  // Contiene reads a corner of the bounds right after projecting, so a projection does not count
  // as done without valid ones.
  if (ok && !Limites.Es_Valida()) {
    Calcula_Limites();
    ok = Limites.Es_Valida();
  }
  if (ok) {
    double suma = 0;
    if (Distancias) (*Distancias)[0] = 0;
    for (int i = 1; i < n; ++i) {
      suma += std::sqrt(Distancia2(Puntos_Proy[size_t(i)], Puntos_Proy[size_t(i - 1)]));
      // Each entry is the sum up to that vertex: segments of 3 and 4 give 0, 3 and 7.
      if (Distancias) (*Distancias)[size_t(i)] = static_cast<float>(suma);
    }
    // A projection that is not metric has degrees as its plane unit, so the total is turned into
    // metres.
    if (!p->Metrico) suma *= polilineas::Grados_A_Metros;
    Longitud = static_cast<float>(suma);
  }
  Fallo_Proyeccion = ok ? 0 : 1;
  if (!ok) Puntos_Proy.clear();
  // Tells Indice that its grid is out of date even when the number of vertices has not changed.
  ++version_proy_;
  return ok;
}

const TIndiceSegmentos* TPolilineaCoords::Indice() {
  // Null tells the caller to scan all segments. Proyecta must have run just before, since the grid
  // is built from the cached points.
  if (Puntos_Proy.size() < Min_Puntos_Indice) return nullptr;
  if (!indice_ || version_indice_ != version_proy_ || puntos_indice_ != Puntos_Proy.size()) {
    if (!indice_) indice_ = std::make_unique<TIndiceSegmentos>();
    indice_->Construye(Puntos_Proy);
    version_indice_ = version_proy_;
    puntos_indice_ = Puntos_Proy.size();
  }
  return indice_->Vacio() ? nullptr : indice_.get();
}

void TPolilineaCoords::Calcula_Longitud() {
  double suma = 0;
  for (int i = 1; i < Num_Puntos(); ++i) suma += Punto(i - 1).Distancia(Punto(i), 1);
  Longitud = static_cast<float>(suma);
}

void TPolilineaCoords::Calcula_Distancias(const TProyeccionVirtual* p) {
  // Distances that already exist are kept, so repeated calls cost nothing.
  if (Distancias) return;
  const int n = Num_Puntos();
  Distancias = std::make_unique<std::vector<float>>(size_t(n), 0.0f);
  if (p) {
    // Proyecta fills the distances only on a full pass; with a valid cache it would return early
    // and leave them all zero.
    Puntos_Proy.clear();
    generacion_calculo_ = 0;
    Proyecta(p);
    return;
  }
  double suma = 0;
  for (int i = 1; i < n; ++i) {
    suma += Punto(i - 1).Distancia(Punto(i), 1);
    (*Distancias)[size_t(i)] = static_cast<float>(suma);
  }
}

double TPolilineaCoords::Distancia_Entre(int i, int j) const {
  // The result is signed, negative when j comes before i. With running distances 0, 3, 7 the pair
  // (1, 2) gives 4; missing distances or a bad index give 0.
  if (!Distancias) return 0;
  const int n = int(Distancias->size());
  if (i < 0 || j < 0 || i >= n || j >= n) return 0;
  return double((*Distancias)[size_t(j)]) - (*Distancias)[size_t(i)];
}

double TPolilineaCoords::Area(const TProyeccionVirtual* p) {
  // With a null p the sum is taken over the cached points as they stand.
  if (p && !Proyecta(p)) return 0;
  const size_t n = Puntos_Proy.size();
  double a = 0;
  for (size_t i = 0; i < n; ++i) {
    const vector2D& pi = Puntos_Proy[i];
    const vector2D& pj = Puntos_Proy[i == 0 ? n - 1 : i - 1];
    // Sum of trapezoids under the edges, vertex 0 pairing with the last one to close the ring. The
    // unit square (0,0), (0,1), (1,1), (1,0), which runs clockwise, gives +1; the other direction
    // gives -1.
    a += (pj.y + pi.y) / 2 * (pi.x - pj.x);
  }
  return a;
}

double TPolilineaCoords::Area_Con(const TProyeccionVirtual* p) const {
  const int n = Num_Puntos();
  // Projects into its own array and leaves the cache alone, because the area may be wanted in
  // another projection than the one cached.
  std::vector<vector2D> xy(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (!Proyecta_Coord(p, Punto(i), xy[size_t(i)])) return 0;
  double a = 0;
  for (int i = 0; i < n; ++i) {
    const vector2D& pi = xy[size_t(i)];
    const vector2D& pj = xy[size_t(i == 0 ? n - 1 : i - 1)];
    a += (pj.y + pi.y) / 2 * (pi.x - pj.x);
  }
  return a;
}

bool TPolilineaCoords::Contiene(const TPuntoCoord& coord, const TProyeccionVirtual* p) {
  if (!Proyecta(p)) return false;
  vector2D c, f;
  if (!Proyecta_Coord(p, coord, c)) return false;
  TPuntoCoord esquina;
  // Counts crossings on a ray from a point beyond the upper corner of the bounds to the point
  // asked about; an odd count means inside.
  Limites.Maximo(esquina);
  if (!Proyecta_Coord(p, esquina, f)) return false;
  const double lejos = p->Metrico ? 10000 : 100;
  f.x += lejos;
  f.y += lejos;
  const size_t n = Puntos_Proy.size();
  const bool con_partes = Partes && !Partes->empty();
  int cortes = 0;
  auto cuenta = [&](size_t i) {
    // The step from the end of one part to the start of the next is no real edge: with counts 4
    // and 4, segment 4 (vertex 3 to 4) is skipped. Holes therefore work by parity.
    if (con_partes && Es_Fin_Parte(int(i) - 1)) return;
    if (Cruza(Puntos_Proy[i - 1], Puntos_Proy[i], f, c)) ++cortes;
  };
  if (const TIndiceSegmentos* indice = Indice()) {
    std::vector<int> segmentos;
    // The grid only narrows down the candidates; each one still goes through the same crossing
    // test as in the full scan.
    indice->Segmentos_En_Recta(f, c, segmentos);
    for (int i : segmentos) cuenta(size_t(i));
  } else {
    for (size_t i = 1; i < n; ++i) cuenta(i);
  }
  // The closing edge of a closed line is not stored as a segment, so it is tested apart.
  if (Tipo_Polilinea == POLIL_LINEA_CERRADA && n > 2 && Cruza(Puntos_Proy[n - 1], Puntos_Proy[0], f, c))
    ++cortes;
  return (cortes & 1) != 0;
}

bool TPolilineaCoords::Busca_Punto_Cercano(const TPuntoCoord& c, int& a, int& b, int& segmento, double t,
                                           TPuntoCoord* out, double* distancia, const TProyeccionVirtual* p,
                                           int flags) {
  if (p == nullptr) return false;
  vector2D q;
  if (!Proyecta_Coord(p, c, q)) return false;
  // A negative tolerance means 10 metres. It is brought to plane units and then squared, as the
  // search below compares squared distances.
  if (t < 0) t = 10;
  if (!p->Metrico) t *= polilineas::Metros_A_Grados;
  return Busca_Punto_Cercano_XY(q, a, b, segmento, t * t, out, distancia, p, flags);
}

bool TPolilineaCoords::Busca_Punto_Cercano_XY(const vector2D& q, int& a, int& b, int& segmento, double t2,
                                              TPuntoCoord* out, double* distancia,
                                              const TProyeccionVirtual* p, int flags) {
  if (!Proyecta(p)) return false;
  bool encontrado = false;
  b = -1;
  double mejor = t2;
  const size_t n = Puntos_Proy.size();
  // Near a long polyline only the segments of the grid cells around q can
  // be within the tolerance; they are visited in index order, as a full
  // scan would, so ties resolve the same way.
  std::vector<int> segmentos;
  const TIndiceSegmentos* indice = Indice();
  // If the grid cannot answer for this radius, con_indice is false and the loops below go over the
  // whole polyline.
  const bool con_indice = indice && indice->Segmentos_Cerca(q, std::sqrt(t2), segmentos);
  auto vertice = [&](size_t i) {
    const double d2 = Distancia2(Puntos_Proy[i], q);
    if (d2 < mejor) {
      encontrado = true;
      b = int(i);
      // For vertex 0 there is no previous segment, so a is -1 while b is 0.
      a = i == 0 ? -1 : int(i);
      mejor = d2;
    }
  };
  if (flags & BUSCA_VERTICES) {
    if (con_indice) {
      std::vector<int> vertices;
      vertices.reserve(segmentos.size() * 2);
      for (int sg : segmentos) {
        // Segment i joins vertices i - 1 and i, so each candidate gives two vertices. Sorting and
        // removing repeats restores index order, and with the strict comparison the lowest index
        // wins a tie.
        vertices.push_back(sg - 1);
        vertices.push_back(sg);
      }
      std::sort(vertices.begin(), vertices.end());
      vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
      for (int i : vertices) vertice(size_t(i));
    } else {
      for (size_t i = 0; i < n; ++i) vertice(i);
    }
  }
  // The segment search starts from the best vertex distance, or from the tolerance if no vertex
  // was found, so a segment must be strictly nearer to replace a vertex.
  double r = std::sqrt(mejor);
  segmento = -1;
  vector2D pie;
  if ((flags & BUSCA_SEGMENTOS) || ((flags & BUSCA_SEGMENTOS_SI_NO_VERTICE) && !encontrado)) {
    auto prueba = [&](size_t i) {
      const vector2D& u = Puntos_Proy[i - 1];
      const vector2D& v = Puntos_Proy[i];
      // A cheap test against the segment's box, widened by the current radius, spares most of the
      // exact distance calculations.
      if (q.x < std::min(u.x, v.x) - r || q.x > std::max(u.x, v.x) + r || q.y < std::min(u.y, v.y) - r ||
          q.y > std::max(u.y, v.y) + r)
        return;
      vector2D f;
      const double d = Distancia_Punto_Segmento(q, u, v, &f);
      if (d < r && d > -0.0001) {
        encontrado = true;
        // segmento is the index of the vertex where the segment starts. a and b go back to -1,
        // which tells the caller that the hit is on a segment.
        segmento = int(i) - 1;
        a = b = -1;
        pie = f;
        r = d;
      }
    };
    if (con_indice) {
      for (int i : segmentos) prueba(size_t(i));
    } else {
      for (size_t i = 1; i < n; ++i) prueba(i);
    }
  }
  if (segmento >= 0) {
    if (out && (flags & (BUSCA_COORD | BUSCA_DISTANCIA))) {
      vector3D xyz(pie.x, pie.y, 0);
      p->Proyeccion_a_Coord(xyz, *out, -1);
      if ((flags & BUSCA_DISTANCIA) && distancia) {
        // This may project again; pie is a copy, so the foot found above stays valid. The distance
        // is the run up to the segment's start plus the rest to the foot.
        Calcula_Distancias(p);
        *distancia = Distancia_Entre(0, segmento) + Punto(segmento).Distancia(*out, 1);
      }
    }
  } else if (encontrado && b >= 0) {
    if (out && (flags & (BUSCA_COORD | BUSCA_DISTANCIA))) *out = Punto(b);
    if ((flags & BUSCA_DISTANCIA) && distancia) {
      Calcula_Distancias(p);
      *distancia = Distancia_Entre(0, b);
    }
  }
  return encontrado;
}

double TPolilineaCoords::Distancia_Plano(const vector2D& q, const TProyeccionVirtual* p, int& segmento,
                                         vector2D* pie) {
  if (!Proyecta(p)) return -1;
  // A copy, so that the closing vertex can be added without changing the cache.
  std::vector<vector2D> pts(Puntos_Proy);
  const bool cerrar = Tipo_Polilinea == POLIL_LINEA_CERRADA || Tipo_Polilinea == POLIL_AREA;
  if (cerrar && !pts.empty()) pts.push_back(pts[0]);
  const size_t n = pts.size();
  const bool con_partes = Partes && !Partes->empty();
  // Refuses the step between two parts. In the vertex loop it also leaves out the last vertex of a
  // part, which is still covered as the end of the segment before it.
  auto permitido = [&](size_t i) { return !con_partes || i + 1 >= n || !Es_Fin_Parte(int(i)); };
  if (n == 0) return -1;
  if (n == 1) {
    segmento = 0;
    if (pie) *pie = pts[0];
    return std::sqrt(Distancia2(pts[0], q));
  }
  double mejor = -1;
  int seg = -1, vert = -1;
  vector2D f_mejor;
  for (size_t i = 1; i < n; ++i) {
    if (!permitido(i - 1)) continue;
    vector2D f;
    const double d = Distancia_Punto_Segmento(q, pts[i - 1], pts[i], &f);
    if (d >= 0 && (mejor < 0 || d < mejor)) {
      mejor = d;
      seg = int(i) - 1;
      f_mejor = f;
    }
  }
  for (size_t j = 0; j < n; ++j) {
    if (!permitido(j)) continue;
    const double d = std::sqrt(Distancia2(pts[j], q));
    // A vertex takes over only when strictly nearer than the best foot on a segment; otherwise
    // vert stays -1 and the segment's index is returned.
    if (mejor < 0 || d < mejor) {
      mejor = d;
      vert = int(j);
      f_mejor = pts[j];
    }
  }
  if (vert >= 0) {
    segmento = vert;
    if (vert > 0 && size_t(vert) + 1 < n && Distancia2(pts[size_t(vert) + 1], q) < Distancia2(pts[size_t(vert) - 1], q))
      segmento = vert + 1;
  } else {
    segmento = seg;
  }
  if (pie) *pie = f_mejor;
  return mejor;
}

bool TPolilineaCoords::Proyecta_Punto(const TPuntoCoord& c, int& segmento, const TProyeccionVirtual* p,
                                      TPuntoCoord* out) {
  if (p == nullptr) return false;
  vector2D q, pie;
  if (!Proyecta_Coord(p, c, q)) return false;
  // Distancia_Plano also sets segmento; a negative distance means there was nothing to project on,
  // and out is left untouched.
  if (Distancia_Plano(q, p, segmento, &pie) < 0) return false;
  if (out) {
    if (cache_plano_) {
      *out = c;
      out->Asigna_XY(pie);
    } else if (!p->Proyeccion_a_Coord(vector3D(pie.x, pie.y, 0), *out, -1)) {
      return false;
    }
  }
  return true;
}

void TPolilineaCoords::A_Polilinea3D(TPolilinea3D& out, const TProyeccionVirtual* p, double espaciado) {
  out.Vacia();
  out.Tipo = Tipo_Polilinea;
  if (!Proyecta(p)) return;
  const size_t n = Puntos_Proy.size();
  // A negative spacing gives -1, below any squared distance, so every vertex passes, repeats
  // included; 0 drops only consecutive repeats.
  const double e2 = espaciado < 0 ? -1 : espaciado * espaciado;
  size_t previo = 0;
  for (size_t i = 0; i < n; ++i) {
    // The distance is taken from the last vertex kept, not from the previous one, so small steps
    // add up: with spacing 10 and vertices at 0, 4, 9 and 15 on a line, 0 and 15 are kept.
    if (i == 0 || Distancia2(Puntos_Proy[i], Puntos_Proy[previo]) > e2) {
      out.Anyade_Punto(vector3D(Puntos_Proy[i].x, Puntos_Proy[i].y, Punto(int(i)).Altitud));
      previo = i;
    }
  }
  const bool cerrar = Tipo_Polilinea == POLIL_LINEA_CERRADA || Tipo_Polilinea == POLIL_AREA;
  // Closed shapes repeat the first vertex at the end unless the last one already lies within the
  // spacing of it.
  if (cerrar && n > 0 && Distancia2(Puntos_Proy[0], Puntos_Proy[n - 1]) > e2)
    out.Anyade_Punto(vector3D(Puntos_Proy[0].x, Puntos_Proy[0].y, Punto(0).Altitud));
}

bool TPolilineaCoords::Busca_Vertice_Pixel(const TPointIG& q, int& a, int& b, IDCcoord& dc, int& segmento) {
  TPuntoCoord c, alcance;
  double margen = 0;
  try {
    if (!dc.Pixel_a_Coord(q, c)) return false;
    // The bounds widened by the reach of a hit, so that a vertex on their
    // edge (every vertex of a straight east-west line) can be hit too.
    if (dc.Pixel_a_Coord(TPointIG(q.x + 10, q.y + 10), alcance))
      margen = std::max(std::fabs(alcance.Longitud - c.Longitud), std::fabs(alcance.Latitud - c.Latitud));
  } catch (...) {
    return false;
  }
  // Rejects far points before the whole polyline has to be projected.
  if (!Limites.Contiene(c, margen)) return false;
  const TProyeccion* holder = dc.Get_Proyeccion();
  const TProyeccionVirtual* p = holder ? holder->Proyeccion() : nullptr;
  if (!Proyecta(p, dc.Coordenadas_Planas)) return false;
  const vector2D qd(q.x, q.y);
  for (size_t i = 0; i < Puntos_Proy.size(); ++i) {
    TPointIG d;
    if (!dc.Proyectado_a_Pixel(Puntos_Proy[i], d)) continue;
    // Within 10 pixels, compared squared; the first such vertex in order is taken, not the
    // nearest.
    if (Distancia2(vector2D(d.x, d.y), qd) < 100) {
      a = i == 0 ? -1 : int(i);
      b = int(i);
      return true;
    }
  }
  // Segments are tried only when no vertex was near enough, so vertices are easier to pick. This
  // needs a real projection, even if the vertices were tested in flat mode.
  if (Num_Puntos() > 1 && p) {
    vector2D xy;
    if (!Proyecta_Coord(p, c, xy)) return false;
    int s = -1;
    const double d = Distancia_Plano(xy, p, s, nullptr);
    double fx = 1, fy = 1;
    p->Factores_Escala(c, fx, fy);
    if (d >= 0 && d * (fx + fy) / 2 * dc.Escala() < 4) {
      a = b = -1;
      segmento = s;
      return true;
    }
  }
  return false;
}

bool TPolilineaCoords::Busca_Vertice_Pantalla(const TPointIG& punto, IDC_Senderix& dc, int& indice) {
  int a = -1, b = -1, s = -1;
  if (!Busca_Vertice_Pixel(punto, a, b, dc, s)) return false;
  // A hit on a line also returns true, and then indice is -1; callers must check it before using
  // it as a vertex.
  indice = b;
  return true;
}

int TPolilineaCoords::Info_PK(int vertice, double& km, double& distancia) const {
  if (Tipo_Polilinea != POLIL_PK) return 1;
  // Walks back from the vertex to the nearest one with a kilometre value, taking a vertex index
  // past the end as the last.
  int c = std::min(vertice, Num_Puntos() - 1);
  while (c >= 0 && Punto(c).Valor_Punto < -0.01f) --c;
  // The small addition keeps a value stored a little low from losing a whole kilometre: 12.9995
  // becomes 13, not 12.
  km = c >= 0 ? std::trunc(std::max(double(Punto(c).Valor_Punto), 0.0) + 0.001) : 0;
  // Measured from the marked vertex, or from the start if there is none; it is 0 until
  // Calcula_Distancias has run.
  distancia = Distancia_Entre(std::max(c, 0), vertice);
  return 1;
}

bool TPolilineaCoords::Texto_PK(int vertice, DString& titulo, DString& texto) const {
  if (Tipo_Dato_Aux != AUX_PK || vertice < 0 || vertice >= Num_Puntos()) return false;
  titulo = "Pk";
  texto = "";
  texto.Anade_Real(Punto(vertice).Valor_Punto);
  return true;
}

bool TPolilineaCoords::Asigna_PK(int vertice, const char* texto) {
  if (Tipo_Dato_Aux != AUX_PK || vertice < 0 || vertice >= Num_Puntos() || texto == nullptr) return false;
  Punto(vertice).Valor_Punto = static_cast<float>(Texto_A_Real(texto, true));
  return true;
}

bool TPolilineaCoords::Punto_A_Distancia(double km, TPuntoCoord& out) const {
  const int n = Num_Puntos();
  // Walks from vertex desde using up resto metres segment by segment. With 250 m to go and
  // segments of 100 and 200 m, 150 m remain for the second one, so the point lies at t = 0.75 of
  // it. False when the line ends first.
  auto recorre = [&](int desde, double resto) {
    for (int i = desde + 1; i < n; ++i) {
      const TPuntoCoord& a = Punto(i - 1);
      const TPuntoCoord& b = Punto(i);
      const double d = a.Distancia(b, 1);
      // Segments of a millimetre or less are passed over, which also avoids a division by zero.
      if (resto - d < 0 && d > 0.001) {
        // Everything but longitude and latitude, the altitude for one, comes from the segment's
        // end vertex.
        out = b;
        const double t = resto / d;
        out.Longitud = a.Longitud + t * (b.Longitud - a.Longitud);
        out.Latitud = a.Latitud + t * (b.Latitud - a.Latitud);
        return true;
      }
      resto -= d;
    }
    return false;
  };
  if (Tipo_Dato_Aux == AUX_PK) {
    int ref = -1;
    for (int i = 0; i < n; ++i) {
      const double v = Punto(i).Valor_Punto;
      // The last vertex in line order with a value not above km becomes the start, so kilometre
      // 12.4 after a mark of 12 lies 400 m further on.
      if (v > -0.01 && v <= km) ref = i;
    }
    if (ref >= 0 && recorre(ref, (km - Punto(ref).Valor_Punto) * 1000)) return true;
  }
  // Without a usable mark, or when the walk from it runs off the end, km is measured from the
  // first vertex.
  const double resto = km * 1000;
  if (resto < 0) return false;
  return recorre(0, resto);
}

double TPolilineaCoords::Rumbo_Extremo(bool desde_final, double L) const {
  const int n = Num_Puntos();
  if (n < 2) return 0;
  // The bearing is taken to the first vertex at least L metres from the end in a straight line (20
  // when L is negative), so that tiny segments at the end do not decide it.
  if (L < 0) L = 20;
  if (desde_final) {
    const TPuntoCoord& fin = Punto(n - 1);
    int k = n - 1;
    double d = 0;
    while (k > 0) {
      --k;
      d = Punto(k).Distancia(fin, 1);
      if (d >= L) break;
    }
    // Both branches give the bearing in the direction of the vertex order. A shorter line uses its
    // other end, and less than half a metre gives 0.
    return d >= 0.5 ? Punto(k).Calcula_Rumbo(fin) : 0;
  }
  const TPuntoCoord& ini = Punto(0);
  int k = 0;
  double d = 0;
  while (k < n - 1) {
    ++k;
    d = ini.Distancia(Punto(k), 1);
    if (d >= L) break;
  }
  return d >= 0.5 ? ini.Calcula_Rumbo(Punto(k)) : 0;
}

// ---------------------------------------------------------------- record

bool TPolilineaCoords::Graba_Punto(TFicheroQOR& f, int modo, const TPuntoCoord& c) const {
  // Mode 1 stores degrees as three doubles, 24 bytes; other modes store UTM in 8 + 8 + 4 + 1 + 1 =
  // 22 bytes. Lee_Puntos relies on these sizes.
  if (modo == 1) {
    TPuntoGrados g;
    c.A_Grados(g);
    return Graba_F64(f, g.x) && Graba_F64(f, g.y) && Graba_F64(f, g.Altitud);
  }
  TPuntoUTM u;
  c.A_UTM(u);
  u.Altitud = c.Altitud;
  return Graba_F64(f, u.x) && Graba_F64(f, u.y) && Graba_F32(f, u.Altitud) &&
         Graba_U8(f, uint8_t(u.Zona.Numero)) && Graba_U8(f, uint8_t(u.Zona.Letra));
}

bool TPolilineaCoords::Graba_Puntos(TFicheroQOR& f, int modo) const {
  // The kilometre values go with the points only where the reader learns the
  // auxiliary type too (records of version 21 on).
  const bool pk = Tipo_Dato_Aux == AUX_PK && f.Version() > 20;
  bool ok = Graba_I32(f, Tipo_Polilinea) && Graba_I32(f, Num_Puntos());
  for (int i = 0; i < Num_Puntos() && ok; ++i) {
    ok = Graba_Punto(f, modo, Punto(i));
    if (ok && pk) ok = Graba_F32(f, Punto(i).Valor_Punto);
  }
  return ok;
}

bool TPolilineaCoords::Lee_Puntos(TFicheroQOR& f, int modo, DString& error) {
  Lector l{f, error, "polyline's"};
  const int32_t tipo = l.I32("kind");
  const int32_t n = l.I32("vertex count");
  if (!l.ok) return false;
  // Depends on the auxiliary type, which Lee_Cuerpo must already have read, and on the version set
  // in the file object.
  const bool pk = Tipo_Dato_Aux == AUX_PK && f.Version() > 20;
  const int64_t tam = (modo == 1 ? 24 : 22) + (pk ? 4 : 0);
  // The count is checked against the bytes left before memory is reserved, so a damaged count
  // cannot ask for a huge block. The product is 64-bit: 100 million vertices of 24 bytes would
  // overflow 32 bits.
  if (n < 0 || int64_t(n) * tam > l.Restante()) {
    error = "Vertex count beyond the end of the file in the polyline record";
    return false;
  }
  Tipo_Polilinea = static_cast<int8_t>(tipo);
  Puntos.Vacia();
  Puntos.Reserva(n, true);
  for (int32_t i = 0; i < n; ++i) {
    TPuntoCoord c;
    if (modo == 1) {
      TPuntoGrados g;
      g.x = l.F64("vertices");
      g.y = l.F64("vertices");
      g.Altitud = l.F64("vertices");
      c.Asigna_Grados(g);
    } else {
      TPuntoUTM u;
      u.x = l.F64("vertices");
      u.y = l.F64("vertices");
      u.Altitud = l.F32("vertices");
      u.Zona.Numero = int8_t(l.U8("vertices"));
      u.Zona.Letra = char(l.U8("vertices"));
      // Converted only when all the values were read, so a cut-off record does not feed a
      // half-filled position to the conversion.
      if (l.ok) c.Asigna_UTM(u);
      c.Altitud = u.Altitud;
    }
    if (pk) c.Valor_Punto = l.F32("kilometre values");
    if (!l.ok) return false;
    Anyade_Punto(c);
  }
  Puntos_Proy.clear();
  generacion_calculo_ = 0;
  Fallo_Proyeccion = 0;
  return true;
}

bool TPolilineaCoords::Graba_Cuerpo(TFicheroQOR& f, int modo, int v) const {
  bool ok = true;
  const TAttrLines nuevo;
  // Field order and sizes must match Lee_Cuerpo for each version. Versions below 23 have no flag
  // for missing attributes, so default ones are written in their place.
  const TAttrLines& at = Atributos ? *Atributos : nuevo;
  if (v < 23) {
    ok = Graba_U32(f, at.Color_Linea) && Graba_U32(f, at.Color_Relleno) && Graba_I32(f, at.Estilo_Relleno);
    if (v > 10)
      ok = ok && Graba_I32(f, at.Ancho_Pixels) && Graba_I32(f, Num_Capa) && Graba_F64(f, at.Max_Metros_Pixel) &&
           Graba_Txt(f, Fichero.Texto());
    if (v > 14) ok = ok && Graba_F64(f, at.Opacidad) && Graba_U8(f, Con_Flecha ? 1 : 0);
    if (v > 15) ok = ok && Graba_F64(f, at.Altitud_Inferior) && Graba_F32(f, at.Altitud_Superior);
    if (v > 17) ok = ok && Graba_I16(f, at.Estilo_Linea);
  } else {
    // Bit 0 says that attributes follow, bit 1 that a font follows.
    const uint8_t flags = uint8_t((Atributos ? 1 : 0) | (Fuente ? 2 : 0));
    ok = Graba_U8(f, flags) && Graba_I32(f, Num_Capa) && Graba_Txt(f, Fichero.Texto()) &&
         Graba_U8(f, Con_Flecha ? 1 : 0) && Graba_U8(f, Subtipo);
    if (Atributos)
      ok = ok && Graba_U32(f, at.Color_Linea) && Graba_U32(f, at.Color_Relleno) &&
           Graba_U8(f, uint8_t(at.Estilo_Relleno)) && Graba_U8(f, uint8_t(Ancho_A_Byte(at.Ancho_Pixels))) &&
           Graba_F32(f, at.Max_Metros_Pixel) && Graba_F32(f, at.Opacidad) && Graba_F32(f, at.Altitud_Inferior) &&
           Graba_F32(f, at.Altitud_Superior) && Graba_U8(f, uint8_t(at.Estilo_Linea));
    if (Fuente) ok = ok && Graba_I16(f, Fuente->Tamano) && Graba_I16(f, Fuente->Angulo);
  }
  // Version 20 alone has this eight-byte field; the reader skips it.
  if (v == 20) ok = ok && Graba_F64(f, 0);
  if (v > 20) ok = ok && Graba_U8(f, Tipo_Dato_Aux);
  if (v > 21) {
    const bool hay = Atributos && !(Atributos->Simbolo.Longitud() == 0);
    ok = ok && Graba_U8(f, hay ? 1 : 0);
    if (hay) ok = ok && Graba_Txt(f, Atributos->Simbolo.Texto());
  }
  return ok && Graba_Puntos(f, modo);
}

bool TPolilineaCoords::Lee_Cuerpo(TFicheroQOR& f, int modo, int v, DString& error) {
  Lector l{f, error, "polyline's"};
  if (v < 23) {
    Crea_Atributos();
    TAttrLines& at = *Atributos;
    at.Color_Linea = l.U32("line colour");
    at.Color_Relleno = l.U32("fill colour");
    at.Estilo_Relleno = int8_t(l.I32("fill style"));
    if (v > 10) {
      at.Ancho_Pixels = l.I32("width");
      Num_Capa = l.I32("layer");
      at.Max_Metros_Pixel = float(l.F64("scale limit"));
      DString nombre;
      if (l.Txt(nombre, "name")) Fichero = nombre.Texto();
    }
    if (v > 14) {
      at.Opacidad = float(l.F64("opacity"));
      Con_Flecha = l.U8("arrow flag") ? 1 : 0;
    }
    if (v > 15) {
      at.Altitud_Inferior = float(l.F64("lower altitude"));
      at.Altitud_Superior = l.F32("upper altitude");
    }
    if (v > 17) at.Estilo_Linea = l.I16("pen style");
  } else {
    const uint8_t flags = l.U8("flags");
    Num_Capa = l.I32("layer");
    DString nombre;
    if (l.Txt(nombre, "name")) Fichero = nombre.Texto();
    Con_Flecha = l.U8("arrow flag") ? 1 : 0;
    Subtipo = l.U8("subtype");
    // From version 23 on the flags say what is present, so old attributes and font are dropped
    // first; otherwise they would survive a record without them.
    Atributos.reset();
    Fuente.reset();
    if (flags & 1) {
      Crea_Atributos();
      TAttrLines& at = *Atributos;
      at.Color_Linea = l.U32("line colour");
      at.Color_Relleno = l.U32("fill colour");
      at.Estilo_Relleno = int8_t(l.U8("fill style"));
      // The byte goes through int8_t to bring back the sign: 254 reads as -2.
      at.Ancho_Pixels = int8_t(l.U8("width"));
      at.Max_Metros_Pixel = l.F32("scale limit");
      at.Opacidad = l.F32("opacity");
      at.Altitud_Inferior = l.F32("lower altitude");
      at.Altitud_Superior = l.F32("upper altitude");
      at.Estilo_Linea = int8_t(l.U8("pen style"));
    }
    if (flags & 2) {
      Fuente = std::make_unique<TAttrFont>();
      Fuente->Tamano = l.I16("font size");
      Fuente->Angulo = l.I16("font angle");
    }
  }
  if (v == 20) l.F64("reserved field");
  if (v > 20) Tipo_Dato_Aux = l.U8("auxiliary type");
  if (v > 21 && l.U8("symbol flag") != 0) {
    DString nombre, fichero;
    // The name is read before the resolver is asked, so the file position is right for the points
    // even when the symbol is unknown and dropped.
    if (l.Txt(nombre, "symbol") && resolutor_simbolo && resolutor_simbolo(nombre.Texto(), fichero)) {
      Crea_Atributos();
      Atributos->Simbolo = nombre;
    }
  }
  if (!l.ok) return false;
  if (!Lee_Puntos(f, modo, error)) return false;
  // Parts and bounds are not stored in the record, so they are derived from the vertices just
  // read.
  Calcula_Partes();
  Calcula_Limites();
  return true;
}

static bool Es_GPX(const char* formato) {
  // Setting bit 0x20 folds ASCII case, and the chain stops at the first mismatch, so a short
  // string is not read past its end. "GPX" matches, "gpxx" does not.
  return formato && (formato[0] | 0x20) == 'g' && (formato[1] | 0x20) == 'p' && (formato[2] | 0x20) == 'x' &&
         formato[3] == 0;
}

int TPolilineaCoords::Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) {
  if (Es_GPX(formato)) return 0;
  f.Pasa_A_Binario();
  // Set before the body is written, because Graba_Puntos asks the file for its version to decide
  // on the kilometre values.
  f.Pon_Version(polilineas::Version_Stream);
  return Graba_I32(f, polilineas::Version_Stream) && Graba_Cuerpo(f, 1, polilineas::Version_Stream);
}

int TPolilineaCoords::LeeStream(TFicheroQOR& f, const char* formato, DString& error) {
  if (Es_GPX(formato)) return 0;
  f.Pasa_A_Binario();
  Lector l{f, error, "polyline's"};
  const int32_t v = l.I32("version");
  if (!l.ok) return 0;
  // Only these two stream versions are accepted; the version then goes to the file object, as
  // Lee_Puntos consults it.
  if (v != 18 && v != 22) {
    error = polilineas::Error_Version_Stream;
    return 0;
  }
  f.Pon_Version(v);
  return Lee_Cuerpo(f, 1, v, error) ? 1 : 0;
}
