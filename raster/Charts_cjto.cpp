// The chart set of a document: its open maps in adding order and in display
// order, the limits on how many and how large, closing and reordering, the
// questions about the maps as a whole, and the set's element operations
// (fields, children, menu). Drawing is in Charts_cjto_pintura.cpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Cache_celdas.h"
#include "Campos.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Rect_coord.h"
#include "Rectangulo2d.h"
#include "Visor_grandes_bitmaps.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Temporales.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

namespace {

// The ECW driver's cache limit while no ECW library is loaded (always here).
constexpr int64_t kCache_ECW_Sin_Libreria = 1100000;

// A limit of zero or less means no limit, since Hace_Sitio tests for a positive value. Without a
// configuration two maps may be open.
int Max_Mapas() { return config ? config->Num_Max_Mapas.Valor() : 2; }
bool Dems_Como_Mapas() { return !config || config->Dems_as_Maps.Valor(); }

// The factor makes megabytes of a million bytes, so 2500000 bytes are written as 2.5, not as a
// count of 1048576-byte units.
DString Megas(int64_t bytes) {
  DString t;
  t.Anade_Real(double(bytes) * 0.000001);
  t.Anade_Texto(" MB");
  return t;
}

}  // namespace

TCjtoCharts::TCjtoCharts(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_CJTO_CHARTS, padre) {}

// Orden points at maps held in Mapas, so it is emptied first and does not keep pointers to maps
// that are gone.
TCjtoCharts::~TCjtoCharts() {
  Mapa_Globo.reset();
  Orden.Vacia();
  Mapas.Vacia();
}

// Despite the name this gives the map at the last index of Mapas, the one added or made current
// most recently: with three maps from index 0 it is index 2. An empty set gives null, so callers
// test the result.
TMapa* TCjtoCharts::Primer_Mapa() {
  const int n = Mapas.Primer_Indice() + Mapas.Num_Elems() - 1;
  return Mapas.Num_Elems() > 0 && Mapas.Existe(n) ? &Mapas.Elem(n) : nullptr;
}

// The front of Orden is the top of the drawing, which need not be the current map that Primer_Mapa
// gives.
TMapa* TCjtoCharts::Mapa_Superior() {
  const int p = Orden.Primer_Indice();
  return Orden.Num_Elems() > 0 && Orden.Existe(p) ? &Orden.Elem(p) : nullptr;
}

double TCjtoCharts::Resolucion_Actual() {
  TMapa* m = Primer_Mapa();
  return m ? m->Pixeles_Metro_Calibracion() : 1.0;
}

double TCjtoCharts::Resolucion_Maxima() {
  // Starting below zero lets a map with resolution 0 count as an answer; 1.0 is left for a set
  // where nothing was found.
  double r = -1;
  for (TMapa* m : Mapas)
    if (m) r = std::max(r, m->Pixeles_Metro_Calibracion());
  return r >= 0 ? r : 1.0;
}

double TCjtoCharts::Max_Pixels_Metro() {
  // Unlike Resolucion_Maxima, this skips infinite, NaN and non-positive values, so the result is a
  // finite positive number that can be divided by.
  double r = 0;
  for (TMapa* m : Mapas)
    if (m) {
      const double p = m->Pixeles_Metro_Calibracion();
      if (std::isfinite(p) && p > r) r = p;
    }
  return r > 0 ? r : 1.0;
}

int64_t TCjtoCharts::Memoria() const {
  int64_t n = 0;
  for (TMapa* m : Mapas)
    if (m) n += m->Memoria_Usada(false);
  return n;
}

// Compares with Fichero alone, not with the picture's file name, and gives the earliest added
// match. Callers take any negative result as not found.
int TCjtoCharts::Busca_Fichero(const char* nombre) const {
  for (int i = Mapas.Primer_Indice(); i < Mapas.Primer_Indice() + Mapas.Num_Elems(); ++i)
    if (Mapas.Existe(i) && Mapas.Elem_Const(i).Fichero.Igual(nombre)) return i;
  return -1;
}

TMapa* TCjtoCharts::Busca_Mapa(const char* nombre) {
  const int i = Busca_Fichero(nombre);
  return i >= 0 ? &Mapas.Elem(i) : nullptr;
}

// ---------------------------------------------------------------------------
// Adding and closing.

bool TCjtoCharts::Anyade_Mapa(TMapa* mapa, int flags, DString& error, bool& falta_fichero, TMonitorProc* monitor) {
  if (!mapa) {
    error = "No map";
    return false;
  }
  // A map already in the set may be passed again: it can still be loaded, but no room is made for
  // it and its places in Mapas and Orden stay as they are.
  const bool nuevo = Mapas.Busca(mapa) < 0;
  const int64_t necesario = mapa->Esta_Vacio() ? 0 : mapa->Memoria_Imagen();
  // Room is made before loading, while the new map is not yet in Mapas and so cannot be picked for
  // closing. A refused close ends the call with error and falta_fichero untouched.
  if (nuevo && !Hace_Sitio(necesario)) return false;
  falta_fichero = false;
  if (!mapa->Eventos) mapa->Eventos = Eventos_Mapas;
  if (!mapa->Imagen) {
    // The low two bits choose the loading: 1 loads now and gives up on failure, 2 marks the map
    // for background loading and ignores the result, other values add it unloaded. Flags of 5 thus
    // load now, as 5 & 3 is 1.
    switch (flags & 3) {
      case 1:
        // On this failure a new map has not entered Mapas or Orden, so the set holds no pointer to
        // it.
        if (!mapa->Carga(flags, error, falta_fichero, false, monitor)) return false;
        break;
      case 2:
        mapa->Carga_En_Fondo = true;
        mapa->Carga(flags, error, falta_fichero, false, nullptr);
        break;
      default: break;
    }
  }
  if (nuevo) {
    TMapa* actual = Primer_Mapa();
    // An empty current map is a placeholder that gives way to the first real one. Vacia clears the
    // whole set, so it has to run before the new map is inserted.
    if (actual && actual->Esta_Vacio()) Vacia();
    mapa->Asigna_Padre(this);
    Mapas.Inserta(mapa);
    // Before the first coarser map: finer maps are drawn on top.
    const double r = mapa->Pixeles_Metro();
    // The value -1 remains when no map is coarser, and the new one then goes last. With
    // resolutions 4, 2, 1 in Orden a map of 3 takes the place of the 2, giving 4, 3, 2, 1; one of
    // equal resolution goes behind its equals.
    int pos = -1;
    for (int i = Orden.Primer_Indice(); i < Orden.Primer_Indice() + Orden.Num_Elems(); ++i)
      if (Orden.Existe(i) && Orden.Elem(i).Pixeles_Metro() < r) {
        pos = i;
        break;
      }
    Orden.Inserta(mapa, pos);
  }
  Actualiza_Orden_Dems();
  return true;
}

// Closes maps from the front of Mapas, the oldest first, until both the count and the memory allow
// one more. With a limit of 2 and two maps open, one is closed. A close refused by Cierra_Mapa
// stops the work, and maps closed before it stay closed.
bool TCjtoCharts::Hace_Sitio(int64_t bytes) {
  const int maximo = Max_Mapas();
  while (maximo > 0 && Mapas.Num_Elems() >= maximo)
    if (!Cierra_Mapa(&Mapas.Elem(Mapas.Primer_Indice()))) return false;
  for (;;) {
    // With no maps left the answer is true even if the bytes do not fit, so a single very large
    // map can still be opened and the loop ends.
    if (Mapas.Num_Elems() == 0 || Gestion_Ram.Cabe_Con_Uso(bytes)) return true;
    if (!Cierra_Mapa(&Mapas.Elem(Mapas.Primer_Indice()))) return false;
  }
}

bool TCjtoCharts::Cierra_Mapa(TMapa* mapa) {
  const int i = Mapas.Busca(mapa);
  if (i < 0) return false;
  // A modified map closes only if Pregunta_Guardar is set and answers true; with no callback it
  // stays open. The question comes before Antes_De_Cerrar, so a refusal changes nothing in the
  // set.
  if (mapa->Esta_Modificado() && !(Pregunta_Guardar && Pregunta_Guardar(mapa))) return false;
  if (Antes_De_Cerrar) Antes_De_Cerrar();
  // The entry in Orden goes before Borra_Elem, so the display order does not point at a deleted
  // map.
  if (const int j = Orden.Busca(mapa); j >= 0) Orden.Quita_Elem(j);
  Mapas.Borra_Elem(i);
  Actualiza_Orden_Dems();
  return true;
}

// Takes the same steps as Cierra_Mapa without the question, so unsaved changes do not hold the map
// back.
bool TCjtoCharts::Quita_Mapa(TMapa* mapa) {
  const int i = Mapas.Busca(mapa);
  if (i < 0) return false;
  if (Antes_De_Cerrar) Antes_De_Cerrar();
  if (const int j = Orden.Busca(mapa); j >= 0) Orden.Quita_Elem(j);
  Mapas.Borra_Elem(i);
  Actualiza_Orden_Dems();
  return true;
}

// Returns how many maps count as open afterwards. A single matching map is emptied and reported as
// 0, though its object stays in Mapas.
int TCjtoCharts::Cierra_Mapas_Fichero(const char* nombre) {
  if (Antes_De_Cerrar) Antes_De_Cerrar();
  // With a single map the map stays, emptied.
  if (Mapas.Num_Elems() < 2) {
    TMapa* m = Primer_Mapa();
    if (m && (m->Fichero.Igual(nombre) || m->Fichero_Imagen.Igual(nombre))) {
      m->Limpia();
      return 0;
    }
    return Mapas.Num_Elems();
  }
  // Walks from the last index down, because deleting an element shifts those after it and an
  // upward walk would skip some. A map matches by its own file name or by its picture's.
  for (int i = Mapas.Primer_Indice() + Mapas.Num_Elems() - 1; i >= Mapas.Primer_Indice(); --i) {
    if (!Mapas.Existe(i)) continue;
    TMapa& m = Mapas.Elem(i);
    if (!m.Fichero.Igual(nombre) && !m.Fichero_Imagen.Igual(nombre)) continue;
    if (const int j = Orden.Busca(&m); j >= 0) Orden.Quita_Elem(j);
    Mapas.Borra_Elem(i);
  }
  Actualiza_Orden_Dems();
  return Mapas.Num_Elems();
}

// Deletes from the front until one map remains, so the survivor is the current one. Orden is
// rebuilt to hold just that map before the reliefs are put back.
void TCjtoCharts::Deja_Mapa_Vacio() {
  if (Antes_De_Cerrar) Antes_De_Cerrar();
  Orden.Vacia();
  if (Mapas.Num_Elems() == 0) return;
  while (Mapas.Num_Elems() > 1) Mapas.Borra_Elem(Mapas.Primer_Indice());
  TMapa& m = Mapas.Elem(Mapas.Primer_Indice());
  Orden.Inserta(&m);
  m.Limpia();
  m.Fichero.Asigna(Idioma_Mapas.Texto(143));
  Actualiza_Orden_Dems();
}

// The end of Mapas is where Primer_Mapa looks, so moving a map there makes it current and also the
// last that Hace_Sitio would close. Orden, and so the drawing, does not change.
void TCjtoCharts::Pasa_A_Actual(TMapa* mapa) {
  const int i = Mapas.Busca(mapa);
  if (i < 0) return;
  Mapas.Quita_Elem(i);
  Mapas.Inserta(mapa);
}

// Like Deja_Mapa_Vacio this keeps the current map's object, but it marks it Virtual and clears the
// picture's name instead of calling Limpia. Modified maps are not asked about.
void TCjtoCharts::Cierra_Todos() {
  if (Antes_De_Cerrar) Antes_De_Cerrar();
  Orden.Vacia();
  while (Mapas.Num_Elems() > 1) Mapas.Borra_Elem(Mapas.Primer_Indice());
  if (Mapas.Num_Elems() == 1 && Mapas.Existe(Mapas.Primer_Indice())) {
    TMapa& m = Mapas.Elem(Mapas.Primer_Indice());
    m.Virtual = true;
    m.Fichero.Asigna(Idioma_Mapas.Texto(143));
    m.Fichero_Imagen.Cadena.Vacia();
    Orden.Inserta(&m);
  }
  Actualiza_Orden_Dems();
}

// Leaves no map at all, not even a placeholder, and does not ask about modified ones. Own reliefs
// may return to Orden through the last call.
void TCjtoCharts::Vacia() {
  if (Antes_De_Cerrar) Antes_De_Cerrar();
  Orden.Vacia();
  Mapas.Vacia();
  Actualiza_Orden_Dems();
}

// ---------------------------------------------------------------------------
// Display order.

int TCjtoCharts::Poner_Delante(TMapa* mapa) {
  const int i = Orden.Busca(mapa);
  if (i < 0) return -1;
  Orden.Quita_Elem(i);
  Orden.Inserta(mapa, Orden.Primer_Indice());
  return 0;
}

void TCjtoCharts::Enviar_Atras(TMapa* mapa) {
  const int i = Orden.Busca(mapa);
  if (i < 0) return;
  Orden.Quita_Elem(i);
  Orden.Inserta(mapa);
}

// The top map goes to the bottom, so A, B, C becomes B, C, A and repeated calls bring each map to
// the front in turn.
void TCjtoCharts::Rota_Orden() {
  if (Orden.Num_Elems() < 2) return;
  TMapa* m = Orden.Quita_Elem(Orden.Primer_Indice());
  Orden.Inserta(m);
}

bool TCjtoCharts::Mueve_Hijo(TElementoGPS* hijo, int posiciones) {
  // A move of zero asks whether there is anything to reorder; it changes nothing and does not
  // check hijo.
  if (posiciones == 0) return Orden.Num_Elems() > 1;
  const int i = Orden.Busca(static_cast<const TMapa*>(hijo));
  if (i < 0) return false;
  // Negative steps go towards the front. The target must be an existing index, as moves are not
  // cut short at the ends. After the removal, inserting at j still gives final index j: B moved by
  // -1 in A, B, C ends at 0.
  const int j = i + posiciones;
  if (!Orden.Existe(j)) return false;
  TMapa* m = Orden.Quita_Elem(i);
  Orden.Inserta(m, j);
  return true;
}

// Clears the flag on the others but does not set it on mapa, which keeps what it had. A map
// outside the display order clears them all.
void TCjtoCharts::Solo_Transparente(TMapa* mapa) {
  if (Orden.Busca(mapa) < 0) {
    Quita_Transparencias();
    return;
  }
  for (TMapa* m : Orden)
    if (m && m != mapa) m->Transparente = false;
}

void TCjtoCharts::Quita_Transparencias() {
  for (TMapa* m : Orden)
    if (m) m->Transparente = false;
}

// The flags are a snapshot of which map is last in Mapas; Pasa_A_Actual and the closing methods
// change that without touching them.
void TCjtoCharts::Marca_Actual() {
  TMapa* actual = Primer_Mapa();
  for (TMapa* m : Mapas)
    if (m) m->Mapa_Activo = m == actual;
}

void TCjtoCharts::Actualiza_Orden_Dems() {
  if (!Relieves_Mapas || !Dems_Como_Mapas()) return;
  // Entries of Orden missing from Mapas are the relief layer's own maps from an earlier call. They
  // are taken out first, or each refresh would insert them again. The walk goes downwards because
  // removal shifts later indexes.
  for (int i = Orden.Primer_Indice() + Orden.Num_Elems() - 1; i >= Orden.Primer_Indice(); --i)
    if (Orden.Existe(i) && Mapas.Busca(&Orden.Elem(i)) < 0) Orden.Quita_Elem(i);
  // The reliefs found inside containers are registered afresh in display order, and the combined
  // list is rebuilt once they are all in.
  Relieves_Mapas->Vacia_Dems_De_Mapas();
  for (TMapa* m : Orden) {
    if (!m || m->Num_Submapas() == 0) continue;
    for (TMapa* s : m->Submapas->Mapas)
      if (s && s->Tipo == TIPO_ELEM_RELIEVE) Relieves_Mapas->Anyade_Dem_De_Mapa(s);
  }
  Relieves_Mapas->Rehace_Lista_Combinada();
  std::vector<TMapa*> propios;
  Relieves_Mapas->Relieves_Propios(propios);
  // The relief layer's own maps go to the end of Orden, beneath the maps of the set, and are not
  // entered in Mapas.
  for (TMapa* r : propios)
    if (r) Orden.Inserta(r);
}

// ---------------------------------------------------------------------------
// Whole-set questions.

bool TCjtoCharts::Sin_Mapa_Util() {
  if (Mapas.Num_Elems() == 0) return true;
  // Two or more maps count as useful without a look at their contents; a single one counts if it
  // is not empty.
  if (Mapas.Num_Elems() >= 2) return false;
  return Primer_Mapa()->Esta_Vacio();
}

namespace {

bool Alcanza_Area(TMapa& m, const TRectCoord& area) {
  if (m.Esta_Vacio()) return false;
  TRectCoord limites;
  return m.Anyade_Limites(limites) && limites.Valido && area.Valido && limites.Interseca(area);
}

}  // namespace

bool TCjtoCharts::Hay_Relieve_3D(const TRectCoord& area) {
  // Reliefs come from three places: the relief layer, the set itself and the containers' submaps.
  // One found twice does no harm, as the first that reaches the area settles the answer.
  std::vector<TMapa*> relieves;
  if (Relieves_Mapas) Relieves_Mapas->Relieves_Propios(relieves);
  for (TMapa* m : Mapas) {
    if (!m) continue;
    if (m->Tipo == TIPO_ELEM_RELIEVE) relieves.push_back(m);
    if (m->Num_Submapas() == 0) continue;
    for (TMapa* s : m->Submapas->Mapas)
      if (s && s->Tipo == TIPO_ELEM_RELIEVE) relieves.push_back(s);
  }
  for (TMapa* r : relieves)
    if (r && Alcanza_Area(*r, area)) return true;
  return false;
}

bool TCjtoCharts::Hay_Mapa_En_Area(const TRectCoord& area) {
  for (TMapa* m : Mapas)
    if (m && m->Tipo != TIPO_ELEM_RELIEVE && Alcanza_Area(*m, area)) return true;
  return false;
}

bool TCjtoCharts::Hay_Mapa_Vectorial() { return Num_Mapas_Vectoriales() > 0; }

int TCjtoCharts::Num_Mapas_Vectoriales() {
  int n = 0;
  for (TMapa* m : Mapas) n += m && m->Mapa_Vectorial;
  return n;
}

bool TCjtoCharts::Hay_Imagen_Cargada() {
  // Walks Orden, so a relief shown as a map counts too. Gira_Mapas uses the answer to choose its
  // threshold.
  for (TMapa* m : Orden)
    if (m && m->Imagen) return true;
  return false;
}

TMapa* TCjtoCharts::Mapa_En_Punto(const TPuntoCoord& c, const TProyeccion* proyeccion) {
  // See-through maps are tried first because they are drawn over the opaque ones, even those ahead
  // of them in the order. The second loop is reached when no see-through map holds the point.
  const int d = Profundidad_Color_Pantalla();
  for (TMapa* m : Orden) {
    if (!m || !m->Es_Visible()) continue;
    bool pasada, vectorial, alfa;
    m->Modo_Transparencia(d, pasada, vectorial, alfa);
    if (pasada && m->Contiene(c, proyeccion)) return m;
  }
  for (TMapa* m : Orden)
    if (m && m->Es_Visible() && m->Contiene(c, proyeccion)) return m;
  return nullptr;
}

uint32_t TCjtoCharts::Color_En_Punto(const TPuntoCoord& c) {
  TMapa* m = Mapa_En_Punto(c, nullptr);
  if (!m) return 0xFFFFFF;
  // The lock covers the test of Imagen as well as the reading, so the picture cannot be swapped in
  // between by code that takes the same lock.
  std::lock_guard<std::recursive_mutex> l(m->Cerrojo_Imagenes);
  if (!m->Imagen) return 0xFFFFFF;
  vector2D p;
  if (!m->Coordenada_a_Pixel(c, p)) return 0xFFFFFF;
  // Rounding down sends -0.3 to -1, which the range test rejects; a plain conversion would give 0
  // and read a pixel outside the map.
  const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
  if (x < 0 || y < 0 || x >= m->Imagen->Ancho() || y >= m->Imagen->Alto()) return 0xFFFFFF;
  // Pixels count memory rows.
  const int fila = m->Imagen->Alto_Con_Signo() > 0 ? m->Imagen->Alto() - 1 - y : y;
  return m->Imagen->Get_Pixel(x, fila).valor & 0xFFFFFF;
}

// One visible map whose corners cannot be found or projected makes the whole answer false, and
// rect may then hold a partial result. It is also false, with rect untouched, when no map counts.
bool TCjtoCharts::Limites_Proyeccion(TRectangulo2D& rect, const TProyeccion& proyeccion) {
  bool alguno = false;
  for (TMapa* m : Mapas) {
    if (!m || !m->Es_Visible() || m->Esta_Vacio()) continue;
    TPuntoCoord e[4];
    if (!m->Esquinas(e)) return false;
    for (const TPuntoCoord& c : e) {
      vector2D p;
      if (!proyeccion.Grados_a_XY(c, p, Datum_Configurado_Mapas())) return false;
      if (!alguno) {
        // The first corner starts a rectangle of no size, which drops whatever rect held on entry.
        rect = TRectangulo2D::TRectangulo2D_Puntos(p, p);
        alguno = true;
      } else {
        rect.Anyade_Punto(p.x, p.y);
      }
    }
  }
  return alguno;
}

void TCjtoCharts::Texto_Mapa_Actual(DString& texto) {
  texto.Vacia();
  if (TMapa* m = Primer_Mapa()) m->Nombre(texto);
}

bool TCjtoCharts::Coords_a_Geocode(const TPuntoCoord& c, DString& direccion) {
  direccion.Vacia();
  TMapa* m = Mapa_En_Punto(c, nullptr);
  if (!m) return false;
  // A picture with its own viewer gives the final answer, even a failed one. Other pictures, or
  // none, leave the question to the vector maps at the point.
  if (auto* f = dynamic_cast<TDibIGformat*>(m->Imagen))
    if (TVisorGrandesBitmaps* v = f->Visor()) return v->Localizacion(c.Longitud, c.Latitud, direccion);
  TGeoCode g;
  return Direccion_Punto(c, g) && g.Texto_Direccion(direccion);
}

bool TCjtoCharts::Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) {
  for (TMapa* m : Orden)
    if (m && m->Es_Visible() && m->Mapa_Vectorial && m->Contiene(c, nullptr) &&
        m->Mapa_Vectorial->Direccion_Punto(c, direccion))
      return true;
  return false;
}

bool TCjtoCharts::Busca_Lugares(const TGeoCode& consulta, std::vector<TGeoCode>& lugares, int maximo,
                                DString& letras) {
  bool alguno = false;
  for (TMapa* m : Mapas) {
    if (!m || !m->Mapa_Vectorial || int(lugares.size()) >= maximo) continue;
    // The call stands to the left of the || so that it runs even after an earlier map has found
    // something. Each map may add what is left: 3 when maximo is 10 and 7 are in the list.
    alguno = m->Mapa_Vectorial->Busca_Lugares(consulta, lugares, maximo - int(lugares.size()), letras) || alguno;
  }
  return alguno;
}

bool TCjtoCharts::Busca_Geocode(const char* region, const char* calle, const char* numero, TPuntoCoord& c) {
  TGeoCode q;
  q.Localidad = region ? region : "";
  q.Calle = calle ? calle : "";
  if (numero && *numero) q.Numero = DString(numero).Entero();
  std::vector<TGeoCode> lugares;
  DString letras;
  // A maximum of 1 ends the search at the first place found in adding order. Without one, c keeps
  // its value.
  if (!Busca_Lugares(q, lugares, 1, letras) || lugares.empty()) return false;
  c = lugares.front().Coord;
  return true;
}

// ---------------------------------------------------------------------------
// Element operations.

bool TCjtoCharts::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TMapa* m : Mapas)
    if (m && !m->Esta_Vacio() && m->Anyade_Limites(rect)) hay = true;
  return hay;
}

void TCjtoCharts::Cambia_Datum(int de, int a) {
  for (TMapa* m : Mapas)
    if (m) m->Cambia_Datum(de, a);
}

bool TCjtoCharts::Contiene_Elemento(const TElementoGPS* elem) {
  for (TMapa* m : Mapas)
    if (m && (m == elem || m->Contiene_Elemento(elem))) return true;
  return false;
}

// The children follow the display order, so own reliefs shown as maps appear among them though
// they are not in Mapas.
void TCjtoCharts::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TMapa* m : Orden)
    if (m) lista.Inserta(m);
}

void TCjtoCharts::Icono(int& indice, DString& fichero) {
  indice = 2;
  fichero.Vacia();
}

void TCjtoCharts::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {2101, 812, 807, 831, 824, 838, 829, 832}) campos.Anyade_Campo(id);
}

bool TCjtoCharts::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  switch (id) {
    case 807: {
      const int64_t b = Memoria();
      v.Pon_Valor(double(b) * 0.000001);
      v.Texto = Megas(b);
      // Returns at once with the text from Megas, while the cases that end in break go through
      // Formatea_Valor_Campo.
      return true;
    }
    case 812:
      if (TMapa* m = Primer_Mapa()) v.Texto = m->Proyeccion_Mapa.Texto_Descripcion();
      break;
    case 823: {
      const int64_t b = Cache_Celdas_RMAP().Memoria_Total();
      v.Pon_Valor(double(b) * 0.000001);
      v.Texto = Megas(b);
      break;
    }
    case 824: {
      const int64_t b = Cache_Celdas_General().Memoria_Total();
      v.Pon_Valor(double(b) * 0.000001);
      v.Texto = Megas(b);
      break;
    }
    case 829:
      v.Pon_Valor(double(kCache_ECW_Sin_Libreria) * 0.000001);
      v.Texto = Megas(kCache_ECW_Sin_Libreria);
      break;
    // The set has no value of its own for this field: the parent answers, and without a parent the
    // field counts as unknown.
    case 831: return Padre() ? Padre()->Retorna_Val_Campo_Global(831, v, mantiene_base, anade_unidad) : false;
    case 832: {
      const int mb = config ? config->Maximum_MegaRAM_Cache_Maps.Valor() : 80;
      v.Pon_Valor(mb);
      v.Texto.Vacia();
      v.Texto.Anade_Entero(mb);
      v.Texto.Anade_Texto(" MB");
      break;
    }
    case 838: {
      // The cells that the fast vector maps keep in their shared cache.
      const int64_t b = Memoria_Cache_Vectorial();
      v.Pon_Valor(double(b) * 0.000001);
      v.Texto = Megas(b);
      break;
    }
    case 2101:
      v.Pon_Valor(Num_Mapas());
      v.Texto.Anade_Entero(Num_Mapas());
      break;
    default: return false;
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

void TCjtoCharts::Asigna_Val_Campo_Texto(int id, const char*, double valor) {
  if (!config) return;
  // The number comes from valor, not from the text. Field 829 arrives in megabytes and is stored
  // in bytes, so 1.1 becomes 1100000, while 832 is stored as whole megabytes.
  if (id == 829)
    config->Max_ECW_Cache.Set_Valor(int(std::lround(valor * 1000 * 1000)));
  else if (id == 832)
    config->Maximum_MegaRAM_Cache_Maps.Set_Valor(int(std::lround(valor)));
}

bool TCjtoCharts::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {151, 301, 302, 305, 303, 338}) comandas.Anyade_Comanda(id);
  return true;
}
