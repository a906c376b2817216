// The triangulated landscape: its element operations, its 3DR file, its
// elevation lookup and its 2D drawing.
#include "Tin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Capas_polilineas.h"
#include "Config_gps.h"
#include "Dibujo_vectorial.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Proy_utm.h"
#include "Punt_grados.h"
#include "Triangulos_3d.h"

// Holds triangle corners as UTM points and goes through geographic coordinates whenever they must
// change projection, datum or zone. An elevation query looks its point up in a bucket grid per UTM
// zone, built by the first query that needs it, and then interpolates in the triangle found. The
// grid is a cache: whatever moves corners must drop it, because a query by itself notices only a
// change in the number of triangles. Changes to the lines only raise a flag, which marks the
// existing triangles as out of date until a regeneration.
TColorIG Color_Triangulo_Defecto() { return TColorIG::TColorIG_RGB(0, 200, 75); }

namespace {

// The configured datum's geographic coordinate of a UTM point (altitude kept).
bool UTM_a_Coord(const TPuntoUTM& u, TPuntoCoord& c) {
  c = TPuntoCoord();
  return c.Asigna_UTM(u);
}

// A UTM projection of the zone.
void Proyeccion_UTM(TProyeccion& p, const TZonaUTM& zona) {
  p.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
  p.Asigna_Zona(zona);
}

}  // namespace

// ---------------------------------------------------------------- triangles

TTriangulo::TTriangulo() : Color(Color_Triangulo_Defecto()) {
  for (vector3D& n : Normales) n = vector3D(0, 0, 1);
}

// The altitude is set again after A_UTM, so the corner ends with the projected z whatever the
// conversion writes. A corner that cannot be unprojected keeps its earlier value.
void TTriangulo::Asigna_Triangulo3D(const TTriangulo3D& t, const TProyeccion& proyeccion) {
  const TPuntTr* p[3] = {&t.p0, &t.p1, &t.p2};
  for (int k = 0; k < 3; ++k) {
    TPuntoCoord c;
    if (proyeccion.Proyeccion_a_Grados(*p[k], c, -1)) {
      c.Altitud = float(p[k]->z);
      c.A_UTM(Vertices[k]);
      Vertices[k].Altitud = float(p[k]->z);
    }
    Normales[k] = t.Normales[k];
  }
  if (t.Con_Color) Color = t.Color;
}

// All three corners must convert before t is touched, so on false the caller's triangle is
// unchanged. Only corners are handed over, neither Color nor Normales.
bool TTriangulo::A_Triangulo3D(TTriangulo3D& t, const TProyeccion& proyeccion) const {
  vector3D v[3];
  for (int k = 0; k < 3; ++k) {
    TPuntoCoord c;
    if (!UTM_a_Coord(Vertices[k], c)) return false;
    vector2D xy;
    if (!proyeccion.Grados_a_XY(c, xy, -1)) return false;
    v[k] = vector3D(xy.x, xy.y, Vertices[k].Altitud);
  }
  t.TTriangulo3D_Puntos(v[0], v[1], v[2]);
  return true;
}

// Cross product of the two sides leaving corner 0. For (0,0,0), (10,0,0), (0,10,0) it is
// (0,0,100), of length 100, which scales to (0,0,1); with the last two corners swapped it comes
// out as (0,0,-1) and is flipped.
bool TTriangulo::Normal(vector3D& n) const {
  const vector3D a(Vertices[1].x - Vertices[0].x, Vertices[1].y - Vertices[0].y,
                   double(Vertices[1].Altitud) - Vertices[0].Altitud);
  const vector3D b(Vertices[2].x - Vertices[0].x, Vertices[2].y - Vertices[0].y,
                   double(Vertices[2].Altitud) - Vertices[0].Altitud);
  n = vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  const double m = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // The length is twice the triangle's area, so this catches repeated or aligned corners before
  // the division.
  if (m < 0.0001) {
    n = vector3D(0, 0, 1);
    return false;
  }
  n = n * (1.0 / m);
  if (n.z < 0) n = n * -1.0;
  return true;
}

void TTriangulo::Cambia_Datum(int de, int a) {
  for (TPuntoUTM& v : Vertices) {
    TPuntoCoord c;
    if (!UTM_a_Coord(v, c)) continue;
    c.Cambia_Datum(de, a);
    // The altitude is saved and put back: a datum change moves a corner in plan only. A corner
    // without a geographic coordinate stays where it was.
    const float h = v.Altitud;
    if (c.A_UTM(v)) v.Altitud = h;
  }
}

void TTriangulo::Desplaza(const vector3D& d) {
  for (TPuntoUTM& v : Vertices) {
    v.x += d.x;
    v.y += d.y;
    v.Altitud = float(v.Altitud + d.z);
  }
}

// ---------------------------------------------------------------- the index

// Buckets of a regular grid over the triangles' boxes, one grid per UTM zone;
// each bucket lists triangle indices in list order, so the first hit of a
// bucket is the first triangle of the list that holds the point.
struct Ttin::TIndice {
  // x0, y0 is the lower left corner and celda the side of a square bucket. Buckets are stored by
  // rows: column k of row j is cubos[j * nx + k].
  struct TRejilla {
    double x0 = 0, y0 = 0, celda = 1;
    int nx = 1, ny = 1;
    std::vector<std::vector<int>> cubos;
  };
  std::map<int, TRejilla> zonas;
};

namespace {

// Takes the side of each edge on which the point lies; inside means that no two edges disagree, so
// either corner order works. For (0,0), (10,0), (0,10) the point (2,2) gives -20, -60, -20:
// inside. The point (5,-1) gives 10, then -60: outside.
bool Dentro_Triangulo(const TTriangulo& t, double x, double y) {
  int signo = 0;
  for (int k = 0; k < 3; ++k) {
    const TPuntoUTM& a = t.Vertices[k];
    const TPuntoUTM& b = t.Vertices[(k + 1) % 3];
    const double c = (b.x - a.x) * (b.y - y) - (b.y - a.y) * (b.x - x);
    // Nearly on the edge's line: this edge has no say and the others decide.
    if (std::fabs(c) <= 0.001) continue;
    const int s = c > 0 ? 1 : -1;
    if (signo == 0)
      signo = s;
    else if (s != signo)
      return false;
  }
  // With no edge giving a sign the triangle is flat in plan and holds nothing.
  return signo != 0;
}

}  // namespace

// The count -1 matches no list, so the next query rebuilds.
void Ttin::Invalida_Indice() {
  indice_.reset();
  indice_num_ = -1;
}

// ---------------------------------------------------------------- landscape

Ttin::Ttin() : TElementoGPS(TIPO_ELEM_RELIEVE, nullptr), Lineas(this) {}

Ttin::~Ttin() {
  Contornos.Vacia();
  Lineas.Vacia();
  Puntos.Vacia();
  Triangulos.Vacia();
}

void Ttin::Vacia() {
  Con_Normales = 0;
  Puntos.Vacia();
  Triangulos.Vacia();
  Lineas.Vacia();
  Contornos.Vacia();
  indice_.reset();
}

// Loose points and contours do not count: a landscape with only those is empty.
bool Ttin::Esta_Vacio() { return Triangulos.Num_Elems() == 0 && Lineas.Num_Polilineas() == 0; }

void Ttin::Cambia_Datum(int de, int a) {
  for (TTriangulo* t : Triangulos)
    if (t) t->Cambia_Datum(de, a);
  for (TPuntoUTM* p : Puntos) {
    if (!p) continue;
    TPuntoCoord c;
    if (!UTM_a_Coord(*p, c)) continue;
    c.Cambia_Datum(de, a);
    const float h = p->Altitud;
    if (c.A_UTM(*p)) p->Altitud = h;
  }
  Lineas.Cambia_Datum(de, a);
  // The corners moved but their number did not, so the count check in Altura_Coord would keep
  // using the old boxes.
  indice_.reset();
}

bool Ttin::Anyade_Limites(TRectCoord& rect) {
  Lineas.Anyade_Limites(rect);
  for (TPuntoUTM* p : Puntos)
    if (p) rect.Anyade_Punto_UTM(*p);
  // Triangles are walked only when the rectangle is still not valid after the lines and the
  // points.
  if (!rect.Valido)
    for (TTriangulo* t : Triangulos)
      if (t)
        for (const TPuntoUTM& v : t->Vertices) rect.Anyade_Punto_UTM(v);
  return true;
}

// Finds the lowest-numbered triangle holding the point over all zone grids, then takes the height
// on it. Each failed conversion of the point or the triangle ends in defecto.
double Ttin::Altura_Coord(const TPuntoCoord& c, double defecto) const {
  TPuntoUTM u;
  if (Triangulos.Num_Elems() == 0 || !c.A_UTM(u)) return defecto;
  const int n = Triangulos.Num_Elems();
  // The const query fills the mutable cache here, on first use or when the number of triangles
  // differs from the one indexed.
  if (!indice_ || indice_num_ != n) {
    // A grid of about four triangles a bucket per zone.
    auto indice = std::make_unique<TIndice>();
    std::map<int, std::vector<int>> por_zona;
    for (int i = 0; i < n; ++i)
      if (Triangulos.Existe(i)) por_zona[Triangulos.Elem_Const(i).Vertices[0].Zona.Numero].push_back(i);
    for (auto& [zona, lista] : por_zona) {
      TIndice::TRejilla& g = indice->zonas[zona];
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (int i : lista)
        for (const TPuntoUTM& v : Triangulos.Elem_Const(i).Vertices)
          x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
      const double lado = std::max(x1 - x0, y1 - y0);
      // With 400 triangles m is 10, so a square landscape gets about 100 buckets of four. The
      // upper limit bounds the memory.
      const int m = std::clamp(int(std::sqrt(lista.size() / 4.0)), 1, 2048);
      // The minimum keeps the divisions below valid when all the corners coincide.
      g.x0 = x0, g.y0 = y0, g.celda = std::max(lado / m, 1e-6);
      // The extra column takes points on the far edge: a width of 1000 with buckets of 100 gives
      // 11 columns, and x0 + 1000 falls in column 10.
      g.nx = std::clamp(int((x1 - x0) / g.celda) + 1, 1, 4096);
      g.ny = std::clamp(int((y1 - y0) / g.celda) + 1, 1, 4096);
      g.cubos.assign(size_t(g.nx) * size_t(g.ny), {});
      for (int i : lista) {
        const TTriangulo& t = Triangulos.Elem_Const(i);
        double a0 = 1e300, b0 = 1e300, a1 = -1e300, b1 = -1e300;
        for (const TPuntoUTM& v : t.Vertices)
          a0 = std::min(a0, v.x), b0 = std::min(b0, v.y), a1 = std::max(a1, v.x), b1 = std::max(b1, v.y);
        // A point on a side counts as inside: the box grows by the tolerance.
        const int i0 = std::clamp(int((a0 - 0.01 - g.x0) / g.celda), 0, g.nx - 1);
        const int i1 = std::clamp(int((a1 + 0.01 - g.x0) / g.celda), 0, g.nx - 1);
        const int j0 = std::clamp(int((b0 - 0.01 - g.y0) / g.celda), 0, g.ny - 1);
        const int j1 = std::clamp(int((b1 + 0.01 - g.y0) / g.celda), 0, g.ny - 1);
        // A triangle goes into every bucket its box touches, so a query needs to look at one
        // bucket only. Indices are added in rising order, which the search relies on.
        for (int j = j0; j <= j1; ++j)
          for (int k = i0; k <= i1; ++k) g.cubos[size_t(j) * size_t(g.nx) + size_t(k)].push_back(i);
      }
    }
    indice_ = std::move(indice);
    indice_num_ = n;
  }
  // Triangles of other zones than the point's are tried in the point's zone.
  const TTriangulo* hallado = nullptr;
  // Lowest index hit so far; n stands for none.
  int mejor = n;
  for (const auto& [zona, g] : indice_->zonas) {
    double x = u.x, y = u.y;
    if (zona != u.Zona.Numero) {
      TPuntoUTM otra = u;
      // Each grid is in its own zone's eastings and northings, so the point is re-expressed there;
      // a zone that cannot take it is skipped.
      if (!otra.Cambia_Zona(TZonaUTM(zona, u.Zona.Letra))) continue;
      x = otra.x, y = otra.y;
    }
    // floor, not a plain cast: -0.3 of a bucket must become -1 and be rejected, where a cast would
    // give bucket 0.
    const int k = int(std::floor((x - g.x0) / g.celda)), j = int(std::floor((y - g.y0) / g.celda));
    if (k < 0 || j < 0 || k >= g.nx || j >= g.ny) continue;
    for (int i : g.cubos[size_t(j) * size_t(g.nx) + size_t(k)]) {
      // The bucket rises, so nothing from here on can beat the hit of an earlier zone.
      if (i >= mejor) break;
      const TTriangulo& t = Triangulos.Elem_Const(i);
      if (Dentro_Triangulo(t, x, y)) {
        mejor = i;
        hallado = &t;
        break;
      }
    }
  }
  if (!hallado) return defecto;
  // Triangle and point are both projected in the point's zone, so that they share axes even when
  // the triangle came from another zone's grid.
  TProyeccion p;
  Proyeccion_UTM(p, u.Zona);
  TTriangulo3D t3;
  if (!hallado->A_Triangulo3D(t3, p)) return defecto;
  vector2D xy;
  if (!p.Grados_a_XY(c, xy, -1)) return defecto;
  return t3.Altura_Punto(vector3D(xy.x, xy.y, 0));
}

// Draws the lines with their layer's attributes when they have a layer, then the fault marks on
// top. The triangles are not drawn here.
void Ttin::Pinta_Tin(IDC_Senderix& dc) {
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  for (TPolilineaCoords* p : Lineas.Polilineas)
    if (p) p->Pinta_Ex(dc, 0, -1, -1, p->Capa ? &p->Capa->Atributos : nullptr, true);
  if (Hay_Error) {
    vector2D d;
    if (dc.Coord_a_Vector2D(Pos_Error, d)) {
      dc.Set_Pluma(TColorIG::Rojo(), 4, PS_SOLID);
      dc.Pinta_Circunferencia_XY(int(d.x), int(d.y), 10);
    }
  }
  Contornos.Pinta_Errores(dc);
}

// A landscape in the old format never counts as outdated, as its lines cannot be edited.
// Con_Normales is set by reading version 8 only, so triangles from a version 7 file report as
// outdated.
bool Ttin::Triangulacion_Desactualizada() const {
  return Triangulos.Num_Elems() > 0 && !Formato_Antiguo && (Lineas_Modificadas || !Con_Normales);
}

namespace {
// A static inside the function is built at the first call, so a reader can be installed from
// another file's static initialiser whatever the order.
TLectorLineasVectorial& Lector_Lineas_Vectorial() {
  static TLectorLineasVectorial lector;
  return lector;
}
}  // namespace

void Pon_Lector_Lineas_Vectorial(TLectorLineasVectorial lector) { Lector_Lineas_Vectorial() = std::move(lector); }

bool Ttin::Lee_Lineas_Vectorial(void*, const char* fichero) {
  const TLectorLineasVectorial& lector = Lector_Lineas_Vectorial();
  // An empty function means that no reader is installed. The lines get the landscape's parent, or
  // the landscape itself when it has none.
  if (!lector || !fichero || !lector(fichero, Lineas, Padre() ? Padre() : this)) return false;
  Lineas_Modificadas = true;
  Marca_Modificado();
  return true;
}

void Ttin::Anyade_Curvas(TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum, TMonitorProc* monitor) {
  // The drawing's 3D lines (contours, break lines) join the landscape's lines
  // with their elevations; the triangles follow them at the next regeneration.
  DString error;
  // The error text stays local: after a failed read the landscape is simply not marked as
  // modified.
  if (!Lineas.Lee_Dibujo_Vectorial(dibujo, proyeccion, datum, monitor, -1, error)) return;
  Lineas_Modificadas = true;
  Marca_Modificado();
}

// Pol_Editada may be negative or point to a removed line, hence the three checks. The parent is
// set again after Copia so that it ends as the destination's set, which receives the new line.
bool Ttin::Copia_Linea_Seleccionada(Ttin& destino) {
  const int i = Lineas.Pol_Editada;
  if (i < 0 || i >= Lineas.Num_Polilineas() || !Lineas.Polilineas.Existe(i)) return false;
  auto* p = new TPolilineaCoords(&destino.Lineas);
  p->Copia(Lineas.Polilinea(i));
  p->Asigna_Padre(&destino.Lineas);
  destino.Lineas.Anyade_Polilinea(p);
  return true;
}

void Ttin::Desplaza(const vector3D& d) {
  for (TTriangulo* t : Triangulos)
    if (t) t->Desplaza(d);
  for (TPolilineaCoords* p : Lineas.Polilineas) {
    if (!p) continue;
    // Point lists need not start at index 0, so the loop runs from Primer_Indice.
    for (int i = p->Puntos.Primer_Indice(); i < p->Puntos.Primer_Indice() + p->Num_Puntos(); ++i)
      p->Punto(i).Desplaza_XYZ(TPuntoGrados(d.x, d.y, d.z));
    p->Marca_Modificado();
  }
  // Same number of triangles in new places: the grid has to go explicitly.
  indice_.reset();
}

void Ttin::Anyade_Triangulo3D(const TTriangulo3D& t, const TProyeccion& proyeccion) {
  // Dropped explicitly, since a removal followed by an insertion would leave the count the same.
  Invalida_Indice();
  auto* n = new TTriangulo();
  n->Asigna_Triangulo3D(t, proyeccion);
  Triangulos.Inserta(n);
}
