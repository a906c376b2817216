/*
 * Keeps a list of owned waypoints in memory and does the work on it that needs no waypoint file
 * format: adding, finding, naming, ordering, printing, exchanging XML points and answering the
 * element operations. Loops run over slots and ask Existe first, since a slot may be empty.
 * Marca_Modificado also names an unnamed list and recomputes Limites, so batch work inserts
 * without marking and marks or recomputes once at the end. The number used for free names is
 * shared by all lists of the process. Vector export and database linking are reached through
 * installed functions and fail with a text when none is there.
 */
#include "Balizas.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Avisos.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Datums.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"
#include "Plat_folders.h"
#include "Punt_vol.h"
#include "Registra.h"
#include "Vector_comandas.h"
#include "Xml_qor.h"

namespace {

// The counter of free waypoint names: shared by all lists, never goes back.
std::atomic<int> contador_nombres_balizas{0};
// Slow proximity look-ups that found nothing.
std::atomic<int> proximidades_lentas{0};

// Works without a configuration object: the radius is then 400.
double Radio_Defecto() { return config ? config->Radio_Default_Balizas_Ruta.Valor() : 400.0; }

}  // namespace

TBalizas::TBalizas(TElementoGPS* padre, int variante)
    : TTrackRutaBase(TIPO_ELEM_BALIZAS, padre), Variante(variante) {
  Pon_Flag(FLAG_ELEM_VISIBLE, true);
  // The base constructor was given TIPO_ELEM_BALIZAS; variant 1 overrides it here, and
  // Inserta_Baliza later tests for this 5 to give the waypoints type 4.
  if (variante == 1) {
    Tipo = 5;
    Pon_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR, true);
  }
  if (config && config->Simple_File_Mode.Valor()) Pon_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR, true);
  // The qualified name makes it plain that no override of a derived class can run during
  // construction. Base_Datos already holds its null initializer, so the delete inside does nothing
  // here.
  TBalizas::Vacia();
}

// The linked database is a raw pointer, so it is Vacia that frees it; the destructor has to go
// through it.
TBalizas::~TBalizas() { TBalizas::Vacia(); }

void TBalizas::Vacia() {
  Balizas.Vacia();
  Fichero.Asigna("");
  TElementoGPS::Vacia();
  Ozi = false;
  Nombre_Base_Datos.Vacia();
  // Deleted and set to null together, so that a later Vacia, at the latest the one in the
  // destructor, does not delete it twice.
  delete Base_Datos;
  Base_Datos = nullptr;
}

// ---- waypoints ----

int TBalizas::Inserta_Baliza(TBaliza* b, int indice, bool marca) {
  // The index returned is the one the vector reports, which differs from the argument when that is
  // negative (append).
  const int i = Balizas.Inserta(b, indice);
  b->Asigna_Padre(this);
  if (Tipo == 5) b->Tipo = 4;
  // Callers that add many waypoints pass false and mark once afterwards. Marking 100 insertions
  // one by one would visit 1 + 2 + ... + 100 = 5050 waypoints to recompute the bounds.
  if (marca) Marca_Modificado();
  return i;
}

void TBalizas::Anyade_Copias(const TBalizas& otra) {
  // Appending a list to itself would grow the vector being read, so it is refused.
  if (&otra == this) return;
  const int n = otra.Num_Balizas();
  for (int i = otra.Primer_Indice(); i < otra.Primer_Indice() + n; ++i) {
    if (!otra.Existe_Baliza(i)) continue;
    auto* b = new TBaliza(this);
    b->Copia(otra.Baliza(i));
    Inserta_Baliza(b, -1, false);
  }
  // One mark for the whole batch: each mark recomputes the bounds.
  if (n > 0) Marca_Modificado();
}

// Neither list is marked modified or has its bounds recomputed here; that is left to the caller.
void TBalizas::Intercambia_Balizas(TBalizas& otra) {
  Balizas.Intercambia(otra.Balizas);
  // Each waypoint follows its new list: a parent left behind would receive
  // the marks of a list it no longer belongs to, and outlive it.
  for (TBalizas* l : {this, &otra})
    for (int i = 0; i < l->Balizas.Num_Elems(); ++i)
      if (l->Balizas.Existe(i)) l->Balizas.Elem(i).Asigna_Padre(l);
}

// ---- look-ups ----

int TBalizas::Busca_Nombre(const char* nombre) const {
  // A null name is looked up as an empty one, so it finds the first waypoint without a name.
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i) && Balizas.Elem_Const(i).Nombre_Baliza.Compara_Sin_Mayusculas(nombre ? nombre : "") == 0)
      return i;
  return -1;
}

bool TBalizas::Contiene_Igual(const TBaliza& baliza) const {
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i) && Balizas.Elem_Const(i).Mismo_Nombre(baliza)) return true;
  return false;
}

int TBalizas::Mas_Cercana(const TPuntoCoord& coord) const {
  int mejor = -1;
  double d_mejor = 0;
  for (int i = 0; i < Balizas.Num_Elems(); ++i) {
    if (!Balizas.Existe(i)) continue;
    const double d = Balizas.Elem_Const(i).Coord.Distancia(coord, 1);
    // A waypoint without a position (distance -1) is not near anything.
    if (d < 0) continue;
    // The test on mejor lets the first candidate in, so the initial 0 in d_mejor is not compared.
    // Distances -1, 50, 20, 20 give index 2: the strict comparison keeps the first of equals.
    if (mejor < 0 || d < d_mejor) {
      mejor = i;
      d_mejor = d;
    }
  }
  return mejor;
}

TBaliza* TBalizas::Baliza_Proxima(const TPuntoCoord& coord) {
  const int n = Num_Balizas();
  // The size limit bounds the cost of a call; outside 1 to 200 waypoints the answer is null
  // without any search.
  if (n < 1 || n > 200) return nullptr;
  const auto inicio = std::chrono::steady_clock::now();
  // The nearest one, found without reordering the user's list.
  const int i = Mas_Cercana(coord);
  if (i >= 0) {
    TBaliza& b = Balizas.Elem(i);
    // Just the nearest waypoint is tested, against its own radius. With one at 50 m of radius 30
    // and another at 80 m of radius 100, the result is null. A distance equal to the radius counts
    // as outside.
    const double radio = b.Radio >= 1 ? double(b.Radio) : Radio_Defecto();
    if (b.Coord.Distancia(coord, 1) < radio) return &b;
  }
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  // Reached on a miss only. The short circuit counts just the look-ups above 10 ms, and one trace
  // line is written for every twentieth of them, so a slow map does not flood the log.
  if (segundos > 0.01 && ++proximidades_lentas % 20 == 0) {
    char t[80];
    std::snprintf(t, sizeof t, "Tiempo calculando proximidades: %f", segundos);
    Traza(t);
  }
  return nullptr;
}

// ---- naming ----

void TBalizas::Asigna_Nombre_Libre(TBaliza& baliza, const char* prefijo) {
  DString p(prefijo ? DString(prefijo) : (config ? config->Default_Wpt_Name.Copia() : DString("wpt")));
  DString nombre;
  // Each try takes a new number, so at most one more try than there are waypoints.
  for (int intento = 0; intento <= Num_Balizas(); ++intento) {
    // The increment is atomic, so two threads do not get the same number. With the counter at 7
    // and "wpt008" taken, the tries are "wpt008" and then "wpt009". From 1000 on the number simply
    // takes four digits.
    nombre.Formatea("%s%03d", p.Texto(), ++contador_nombres_balizas);
    if (Busca_Nombre(nombre.Texto()) < 0) break;
  }
  baliza.Nombre_Baliza = nombre;
}

void TBalizas::Asigna_Nombre_Nuevo() {
  // The base of a route gets no file name of its own, so Marca_Modificado leaves its Fichero
  // empty.
  if (Variante == 2) return;
  DString carpeta = config ? config->Balizas.Copia() : DString();
  // An empty folder and "." both count as not configured, and the program folder is used instead.
  if (carpeta.Es_Vacia() || carpeta == ".")
    carpeta = plat::Program_Folder().c_str();
  DString patron(carpeta);
  patron.Anade_Caracter('/').Anade_Texto(Idioma_Balizas.Texto(23)).Anade_Texto("%d.wpt");
  // The "%d" is still in the pattern at this point, left for the base method to number. The call
  // is qualified because the method of the same name in this class, which names a waypoint, hides
  // the one of the base.
  TElementoGPS::Asigna_Nombre_Libre(patron.Texto());
}

TBaliza* TBalizas::Crea_Baliza_En(IDC_Senderix* dc, const TPuntoCoord& coord, const char* simbolo) {
  auto* b = new TBaliza(this);
  b->Coord = coord;
  // Named before it is inserted, so the search for a free name does not meet the new waypoint
  // itself.
  Asigna_Nombre_Libre(*b, nullptr);
  // A null or empty symbol leaves the one the waypoint was constructed with.
  if (simbolo && simbolo[0]) b->Simbolo = simbolo;
  Inserta_Baliza(b, -1, true);
  if (dc) b->Pinta(*dc, 4, 0);
  return b;
}

// ---- ordering ----

namespace {
// Sorts pointers outside the vector and puts them back in order. Empty slots are dropped on the
// way, so indices held by a caller are no longer valid afterwards. The comparison must be a strict
// "less than", as std::stable_sort requires.
template <class Menor>
void Ordena(VectorP<TBaliza>& v, Menor menor) {
  std::vector<TBaliza*> p;
  p.reserve(size_t(v.Num_Elems()));
  for (int i = 0; i < v.Num_Elems(); ++i)
    if (v.Existe(i)) p.push_back(&v.Elem(i));
  // Empties the vector without deleting the waypoints: from here until the insertions below, p is
  // all that holds them.
  v.Vacia_Borrar(false);
  std::stable_sort(p.begin(), p.end(), [&](const TBaliza* a, const TBaliza* b) { return menor(*a, *b); });
  for (TBaliza* b : p) v.Inserta(b, -1);
}
}  // namespace

void TBalizas::Ordena_Por_Nombre() {
  Ordena(Balizas, [](const TBaliza& a, const TBaliza& b) { return a.Nombre_Baliza.Compara(b.Nombre_Baliza) < 0; });
}

void TBalizas::Ordena_Por_Campo(int id, bool ascendente) {
  // One value per waypoint, asked once.
  std::vector<std::pair<TBaliza*, double>> p;
  for (int i = 0; i < Balizas.Num_Elems(); ++i) {
    if (!Balizas.Existe(i)) continue;
    TValCampo v;
    // Asks for the value in its base unit and without a unit text; the number in v is the sort
    // key.
    Balizas.Elem(i).Retorna_Val_Campo_Global(id, v, true, false);
    p.emplace_back(&Balizas.Elem(i), v.Valor());
  }
  // Descending order uses ">" and not the negation of "<": equal values then compare as equivalent
  // in both directions, which keeps the sort valid and stable.
  std::stable_sort(p.begin(), p.end(), [ascendente](const auto& a, const auto& b) {
    return ascendente ? a.second < b.second : a.second > b.second;
  });
  // As in Ordena, the waypoints must survive this: p holds their pointers for reinsertion.
  Balizas.Vacia_Borrar(false);
  for (auto& e : p) Balizas.Inserta(e.first, -1);
}

void TBalizas::Ordena_Por_Distancia(const TPuntoCoord& coord) {
  // A longer list is left untouched: no distance is stored and the order stays.
  if (Num_Balizas() > 200) return;
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i)) Balizas.Elem(i).Distancia = float(Balizas.Elem(i).Coord.Distancia(coord, 1));
  // Sorts on the distances stored by the loop above, so that loop has to run first.
  Ordena_Por_Campo(713, true);
}

// Waypoints "A", "B" and "C" give a target that is a copy of A named "A,B,C". An empty list leaves
// the target as it was.
void TBalizas::Une_Nombres(TBaliza& destino) const {
  bool primera = true;
  for (int i = 0; i < Balizas.Num_Elems(); ++i) {
    if (!Balizas.Existe(i)) continue;
    const TBaliza& b = Balizas.Elem_Const(i);
    if (primera) {
      destino.Copia(b);
      primera = false;
    } else {
      destino.Nombre_Baliza.Anade_Caracter(',').Anade(b.Nombre_Baliza);
    }
  }
}

// ---- printing ----

bool TBalizas::Imprime_Lista(IDC& dc, const TRectIG& pagina, int& fila) {
  // The columns are measured from sample texts in the context's current font. A name sample 100
  // wide and a coordinate sample 200 wide put the second column at 120 and the third at 360.
  const TPointIG nombre = dc.Tamanyo_Texto("wwwwwwwwwww");
  const TPointIG coordenada = dc.Tamanyo_Texto("31T x=432100 y=4654321 XX");
  const int h = int(nombre.y * 1.1);
  const int x2 = int(nombre.x * 1.2);
  const int x3 = int(coordenada.x * 1.2 + x2);
  int y = h;
  // The heading goes on the first page alone. It moves y from h to 7h, so with h = 22 the first
  // row stands at 154; later pages start their rows at h.
  if (fila == 0) {
    dc.Escribe_Texto(0, y, Fichero.Nombre().Texto());
    y += 2 * h;
    DString t(Idioma_Opciones.Texto(15));
    t.Quita_Ampersand();
    t.Anade_Texto(": ").Anade(Lista_Datums.Datum_Configurado().Nombre);
    dc.Escribe_Texto(0, y, t.Texto());
    y += 2 * h;
    DString c1(Idioma_Balizas.Texto(6)), c2(Idioma_DorodEDE.Texto(21)), c3(Idioma_Balizas.Texto(5));
    c1.Quita_Ampersand();
    c2.Quita_Ampersand();
    c3.Quita_Ampersand();
    dc.Escribe_Texto(0, y, c1.Texto());
    dc.Escribe_Texto(x2, y, c2.Texto());
    dc.Escribe_Texto(x3, y, c3.Texto());
    y += 2 * h;
  }
  // fila is both input and result: the caller passes it back unchanged for the next page. An empty
  // slot still uses up a line. A page with no room below the starting y prints no row and leaves
  // fila where it was.
  while (y < pagina.bottom && fila < Num_Balizas()) {
    if (Balizas.Existe(fila)) Balizas.Elem(fila).Pinta_Fila(dc, TPointIG(0, y), x2, x3);
    y += h;
    ++fila;
  }
  return fila < Num_Balizas();
}

// ---- XML point elements ----

bool TBalizas::Lee_Elementos_XML(const TItemXML& nodo, const char* tag, DString&) {
  const DString etiqueta(tag);
  const bool placemark = etiqueta == "Placemark";
  for (int i = 0; i < nodo.Num_Hijos(); ++i) {
    const TItemXML* h = nodo.Hijo(i);
    if (!h) continue;
    // For KML the "name" beside the placemarks belongs to the list, whereas the "name" inside a
    // placemark, read further down, belongs to the waypoint.
    if (placemark && h->Nombre == "name") {
      Fichero.Asigna(h->Valor.Texto());
      continue;
    }
    if (h->Nombre != etiqueta) continue;
    auto* b = new TBaliza(this);
    // A GPX point without <ele> has no altitude (as track points); a KML
    // placemark without one sits on the ground.
    b->Coord.Altitud = placemark ? 0.f : kSin_Altitud;
    // Presence is kept apart from the value, because 0 is a real latitude and longitude.
    bool hay_lat = false, hay_lon = false, hay_cmt = false;
    double lat = 0, lon = 0;
    for (int j = 0; j < h->Num_Hijos(); ++j) {
      const TItemXML* n = h->Hijo(j);
      if (!n) continue;
      const DString& nom = n->Nombre;
      if (nom == "name") {
        b->Nombre_Baliza = n->Valor;
      } else if (nom == "cmt") {
        // Overwrites a description taken from an earlier <desc>; the flag then stops a later one,
        // so the result does not depend on their order.
        b->Descripcion = n->Valor;
        hay_cmt = true;
      } else if (nom == "desc") {
        // Many programs write only <desc>; <cmt> wins when both come.
        if (!hay_cmt) b->Descripcion = n->Valor;
      } else if (nom == "lat") {
        lat = n->Valor.Real();
        hay_lat = true;
      } else if (nom == "lon") {
        lon = n->Valor.Real();
        hay_lon = true;
      } else if (nom == "ele") {
        b->Coord.Altitud = float(n->Valor.Real());
      } else if (nom == "sym") {
        b->Simbolo = balizas::Simbolo_De_GPX(n->Valor.Texto());
      } else if (nom == "link") {
        b->Enlace = n->Valor_Hijo("href");
      } else if (nom == "Point") {
        const TItemXML* c = n->Hijo(TItemXML::Primer_Hijo());
        if (c && c->Nombre == "coordinates") {
          Vector<DString> f(4, 4);
          // KML puts the longitude first: "2.17,41.38,12" gives longitude 2.17, latitude 41.38 and
          // altitude 12. With fewer than two parts the flags stay false and the point is dropped
          // below.
          c->Valor.Trocea(",", f, -1, false);
          if (f.Num_Elems() >= 2) {
            lon = f.Elem_Const(0).Real();
            lat = f.Elem_Const(1).Real();
            hay_lat = hay_lon = true;
          }
          if (f.Num_Elems() >= 3) b->Coord.Altitud = float(f.Elem_Const(2).Real());
        }
      }
    }
    // A point without both coordinates, or with a position that is refused, is dropped by itself;
    // the rest of the document is still read and the result stays true.
    if (hay_lat && hay_lon && b->Asigna_WGS84(lon, lat)) {
      Inserta_Baliza(b, -1, false);
    } else {
      delete b;
    }
  }
  // The insertions above did not mark the list, so the bounds are brought up to date once here.
  Recalcula_Limites();
  return true;
}

// Stops at the first waypoint that cannot be written; the node then already holds the earlier
// ones, so the caller should discard it.
bool TBalizas::Escribe_Elementos_XML(TItemXML& nodo, const char* tag, DString& error) const {
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i) && !Balizas.Elem_Const(i).Escribe_GPX(nodo, tag, error)) return false;
  return true;
}

// ---- element operations ----

void TBalizas::Cambia_Datum(int de, int a) {
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i)) Balizas.Elem(i).Cambia_Datum(de, a);
}

bool TBalizas::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.valor = 0;
  switch (id) {
    case 1802: v.Texto = Fichero.Nombre(); break;
    case 1803: v.Pon_Valor(Num_Balizas()); break;
    case 1804: v.Pon_Valor(Es_Visible() ? 1 : 0); break;
    case 1805:
      // Without a linked database the text stays empty, yet the field counts as answered.
      if (Base_Datos) v.Texto = Base_Datos->Fichero.Nombre();
      break;
    default: return false;
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

void TBalizas::Recalcula_Limites() {
  // Adding a waypoint can only widen the rectangle, so it has to start empty or it would keep the
  // extent of removed waypoints.
  Limites.Vacia();
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i)) Balizas.Elem(i).Anyade_Limites(Limites);
}

bool TBalizas::Anyade_Limites(TRectCoord& rect) {
  // Waypoints in memory take precedence. True here says that there are waypoints, not that any has
  // a position, so callers also look at Valido.
  if (Num_Balizas() > 0) {
    for (int i = 0; i < Balizas.Num_Elems(); ++i)
      if (Balizas.Existe(i)) Balizas.Elem(i).Anyade_Limites(rect);
    return true;
  }
  // An empty list can still have bounds: a bounds-only read of the own format fills Limites and no
  // waypoints.
  if (!Limites.Valido) return false;
  if (&rect != &Limites) rect.Anyade_Rect(Limites);
  return true;
}

bool TBalizas::Copia_En(int tipo, TElementoGPS* destino) {
  if (tipo != TIPO_ELEM_BALIZAS) return false;
  auto* d = dynamic_cast<TBalizas*>(destino);
  if (!d || d == this) return false;
  for (int i = 0; i < Balizas.Num_Elems(); ++i) {
    if (!Balizas.Existe(i)) continue;
    auto* b = new TBaliza(d);
    b->Copia(Balizas.Elem(i));
    // Goes straight into the vector, since the parent was set by the constructor and the mark
    // comes at the end. Waypoints already in the target stay.
    d->Balizas.Inserta(b, -1);
  }
  TStringNomFitx nombre(Fichero);
  DString nuevo("Copy of ");
  nuevo.Anade(Fichero.Nombre());
  nombre.Cambia_Nombre(nuevo.Texto());
  d->Fichero = nombre;
  // Comes after the name is set; on an unnamed target the mark would first invent one.
  d->Marca_Modificado();
  return true;
}

void TBalizas::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i)) lista.Inserta(&Balizas.Elem(i), -1);
}

void TBalizas::Icono(int& indice, DString& fichero) {
  indice = 4;
  fichero.Vacia();
}

void TBalizas::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {1802, 1803, 1804, 1805}) campos.Anyade_Campo(id);
}

bool TBalizas::Mueve_Hijo(TElementoGPS* hijo, int paso) {
  if (paso == 0) return true;
  const int i = Balizas.Busca(dynamic_cast<TBaliza*>(hijo));
  // The destination must be an existing slot, so the first waypoint cannot move up nor the last
  // one down.
  if (i < 0 || !Balizas.Existe(i + paso)) return false;
  TBaliza* b = Balizas.Quita_Elem(i);
  // The index is right in both directions after the removal. In A B C D, moving B by 1 removes it
  // and inserts at 2, giving A C B D; moving it by -1 inserts at 0, giving B A C D.
  Balizas.Inserta(b, i + paso);
  return true;
}

// Looks at the list itself, its waypoints and the direct attachments of those, and goes no deeper.
bool TBalizas::Contiene_Elemento(const TElementoGPS* elem) {
  if (!elem) return false;
  if (elem == this) return true;
  for (int i = 0; i < Balizas.Num_Elems(); ++i) {
    if (!Balizas.Existe(i)) continue;
    const TBaliza& b = Balizas.Elem_Const(i);
    if (&b == elem) return true;
    if (b.Adjuntos)
      for (int j = 0; j < b.Adjuntos->Num_Elems(); ++j)
        if (b.Adjuntos->Existe(j) && &b.Adjuntos->Elem_Lectura(j) == elem) return true;
  }
  return false;
}

void TBalizas::Marca_Modificado() {
  TElementoGPS::Marca_Modificado();
  // The first change to a list without a file gives it a name, so that it can be shown and saved.
  if (Fichero.Es_Vacio()) Asigna_Nombre_Nuevo();
  Recalcula_Limites();
}

bool TBalizas::Esta_Modificado() {
  // An empty list asks nothing, unless its own file still holds waypoints
  // the list lost (an undo or a deletion after a save).
  if (Num_Balizas() == 0) return Tiene_Flag(FLAG_ELEM_MODIFICADO) && !Es_Nuevo();
  if (Tiene_Flag(FLAG_ELEM_MODIFICADO)) return true;
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i) && Balizas.Elem(i).Esta_Modificado()) return true;
  return false;
}

void TBalizas::Desmarca_Modificado() {
  // The waypoints have to be cleared too, because Esta_Modificado asks them as well as the list's
  // own flag.
  for (int i = 0; i < Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i)) Balizas.Elem(i).Desmarca_Modificado();
  TElementoGPS::Desmarca_Modificado();
}

bool TBalizas::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  if (!elem) return false;
  switch (elem->Tipo) {
    case TIPO_ELEM_BALIZA:
    case TIPO_ELEM_BALIZAS: return true;
    case TIPO_ELEM_PUNTO_VUELO:
    // Taken on the drop alone: while soltando is false the answer for these types is no.
    case TIPO_ELEM_FOTO: return soltando;
    case TIPO_ELEM_TRAMO: return soltando && Es_Edicion_Vuelo();
    default: return false;
  }
}

int TBalizas::Anyade_Elemento(TElementoGPS* elem, int) {
  // Dropping a list on itself must stop here, or the branch for lists would delete this very
  // object.
  if (!elem || elem == this) return 0;
  switch (elem->Tipo) {
    case TIPO_ELEM_BALIZA: {
      auto* b = dynamic_cast<TBaliza*>(elem);
      if (!b) return 0;
      Inserta_Baliza(b, -1, false);
      Marca_Modificado();
      return 1;
    }
    case TIPO_ELEM_BALIZAS: {
      auto* l = dynamic_cast<TBalizas*>(elem);
      if (!l) return 0;
      Anyade_Copias(*l);
      Marca_Modificado();
      // The waypoints were copied, not moved, so the source and its originals can go. The caller
      // must not use elem after a result of 1.
      delete l;
      return 1;
    }
    case TIPO_ELEM_FOTO: {
      const TPuntoCoord* c = elem->Coordenada();
      // Refused before anything is created. The photo itself is not deleted in this branch, unlike
      // a list or a track point.
      if (!c || !c->Es_Valida()) return 0;
      auto* b = new TBaliza(this);
      b->Nombre_Baliza = elem->Fichero.Nombre_Sin_Extension();
      b->Coord = *c;
      b->Adjuntos = new TContenedor(b);
      b->Adjuntos->Anyade_Fichero(elem->Fichero.Texto(), nullptr, 0);
      Inserta_Baliza(b, -1, false);
      Marca_Modificado();
      return 1;
    }
    case TIPO_ELEM_PUNTO_VUELO: {
      auto* p = dynamic_cast<TPuntVol*>(elem);
      const TFitxCont* f = p && p->Adjuntos ? p->Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO) : nullptr;
      if (!f) return 0;
      auto* b = new TBaliza(this);
      b->Nombre_Baliza = f->Descripcion;
      b->Coord = p->Coord;
      b->Simbolo = f->Fichero.Nombre_Sin_Extension();
      Inserta_Baliza(b, -1, false);
      // f points into the attachments of p, so p may be deleted only after name, position and
      // symbol have been taken from them.
      delete p;
      Marca_Modificado();
      return 1;
    }
    default: return 0;
  }
}

bool TBalizas::Quita_Elemento(TElementoGPS* elem) {
  const int i = Balizas.Busca(dynamic_cast<TBaliza*>(elem));
  if (i < 0) return false;
  // Takes the waypoint out without deleting it: from here on the caller owns it. The list is not
  // marked modified.
  Balizas.Quita_Elem(i);
  return true;
}

bool TBalizas::Crea_Menu_Contextual(TVectorComandas& m, int) {
  for (int id : {151, 406, 407, 403, 404, 408, 10, 123, 10, 405, 10}) m.Anyade_Comanda(id);
  auto* avanzado = new TVectorComandas;
  avanzado->Anyade_Comanda(454);
  avanzado->Anyade_Comanda(410);
  m.Anyade_Submenu(Idioma_DorodEDE.Texto(96), avanzado);
  m.Anyade_Comanda(kComanda_Separador);
  auto* base = new TVectorComandas;
  base->Anyade_Comanda(418);
  m.Anyade_Submenu(Idioma_Menu.Texto(150), base);
  return true;
}

void TBalizas::Asigna_Val_Campo_Texto(int id, const char* texto, double valor) {
  // Just the lowest bit of the whole part counts: 1 and 3 show the list, 0 and 2 hide it.
  if (id == 1804) Pon_Flag(FLAG_ELEM_VISIBLE, (int64_t(valor) & 1) != 0);
  if (id == 1805) {
    DString error;
    // This operation returns nothing, so a failed link is reported to the user as a notice.
    if (!balizas::Enlaza_Base_Datos(*this, texto, error)) Envia_Aviso(16001, error.Texto(), 1);
  }
}

bool TBalizas::Se_Puede_Grabar() {
  for (const char* e : {"DGN", "DXF", "SHP", "DWG"})
    if (Fichero.Es_Extension(e)) return false;
  return true;
}

bool TBalizas::Se_Guarda_En_Su_Fichero() {
  // Such a list will ask for a name when saved, so its current extension does not matter and is
  // not looked at.
  if (Fichero.Es_Vacio() || Tiene_Flag(FLAG_ELEM_NUEVO)) return true;
  if (Fichero.Es_Extension("WPT")) return !Ozi;
  for (const char* e : {"GPX", "UPT", "MRK", "MMK"})
    if (Fichero.Es_Extension(e)) return true;
  return false;
}

bool TBalizas::Es_Formato_Exportacion(const char* nombre) {
  const TStringNomFitx f(nombre ? nombre : "");
  for (const char* e : {"DGN", "DXF", "SHP", "DWG", "CSV"})
    if (f.Es_Extension(e)) return true;
  return false;
}

namespace {
// Static inside a function, so it is built on first use and can be registered into while other
// files are still initializing their own statics. The linker below works the same way.
balizas::TExportadorVectorial& Exportador() {
  static balizas::TExportadorVectorial f;
  return f;
}
balizas::TEnlazadorBaseDatos& Enlazador() {
  static balizas::TEnlazadorBaseDatos f;
  return f;
}
}  // namespace

// A later registration replaces the earlier one, and an empty function uninstalls it.
void balizas::Registra_Exportador_Vectorial(TExportadorVectorial exportador) { Exportador() = std::move(exportador); }
void balizas::Registra_Enlazador_Base_Datos(TEnlazadorBaseDatos enlazador) { Enlazador() = std::move(enlazador); }

bool balizas::Exporta_Vectorial(TBalizas& lista, const char* fichero, DString& error, TMonitorProc* monitor) {
  // Calling an empty std::function throws, so the test turns a missing exporter into an ordinary
  // error text.
  if (!Exportador()) {
    error = "Vector export is not available";
    return false;
  }
  return Exportador()(lista, fichero, error, monitor);
}

bool balizas::Enlaza_Base_Datos(TBalizas& lista, const char* fichero, DString& error) {
  if (!Enlazador()) {
    error = "Waypoint databases are not available";
    return false;
  }
  return Enlazador()(lista, fichero, error);
}
