/*
 * Implements three sets that follow one pattern: an element offered to a set is first compared
 * with the current members, then taken as it is, turned into a new member, or refused with 0.
 * Members are held by pointer and get the set as their parent. A lone waypoint needs a member to
 * go into, so it joins the only list or route, which is made on the spot when the set is empty. A
 * track becomes a route through a converter installed at run time, and until then that drop is
 * refused. The templates at the top do the searching and listing for more than one set.
 */
#include "Cjtos_elementos.h"

#include "Campos.h"
#include "Conversiones.h"
#include "Config_gps.h"
#include "Error_campo.h"
#include "Polilineas.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

namespace {

// The loop counts positions from 0, while the result is an index in the vector's own numbering,
// hence the added Primer_Indice. Empty slots are skipped, and a null name finds nothing.
template <class T>
int Busca_Por_Fichero(const VectorP<T>& v, const char* nombre) {
  if (!nombre) return -1;
  for (int i = 0; i < v.Num_Elems(); ++i)
    if (v.Existe(i) && v.Elem_Const(i).Fichero.Igual(nombre)) return i + v.Primer_Indice();
  return -1;
}

// Appends pointers to the members themselves, not copies, in set order and without the empty
// slots. What the caller's list already held stays in front.
template <class T>
void Anyade_Hijos(VectorP<T>& v, VectorP<TElementoGPS>& lista) {
  for (int i = 0; i < v.Num_Elems(); ++i)
    if (v.Existe(i)) lista.Inserta(&v.Elem(i), -1);
}

// Compares addresses, not contents: two lists with the same file name are different members. This
// is the test that keeps one object from entering a set twice and being deleted twice.
template <class T>
bool Contiene(const VectorP<T>& v, const TElementoGPS* e) {
  for (const T* m : v)
    if (m && m == e) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Waypoint lists

TVecBalizas::TVecBalizas() : TElementoGPS(TIPO_ELEM_VEC_BALIZAS, nullptr) { Fichero.Asigna("Balizas"); }

// Emptied in the destructor body, while the set that is the lists' parent still has all its own
// members.
TVecBalizas::~TVecBalizas() { Listas.Vacia(); }

int TVecBalizas::Busca_Fichero(const char* nombre) const { return Busca_Por_Fichero(Listas, nombre); }

void TVecBalizas::Vacia() { Listas.Vacia(); }

// The one field answered here is a program setting shown as 1 or 0, not something stored in the
// document. With no configuration loaded it reads 0.
bool TVecBalizas::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  if (id != 1801) return false;
  v.Texto.Vacia();
  v.valor = 0;
  v.Pon_Valor(config && config->Multiples_WaypointFiles.Valor() ? 1 : 0);
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

void TVecBalizas::Lista_Hijos(VectorP<TElementoGPS>& lista) { Anyade_Hijos(Listas, lista); }

// Tells whether there is anything to show rather than how many lists there are: three lists give
// 1, as does one named list. Use Num_Elems for the real count.
int TVecBalizas::Num_Hijos() {
  const int n = Num_Elems();
  if (n == 0) return 0;
  if (n == 1) return Existe(Primer_Indice()) && !Elem(Primer_Indice()).Fichero.Es_Vacio() ? 1 : 0;
  return 1;
}

void TVecBalizas::Icono(int& indice, DString& fichero) {
  indice = 4;
  fichero.Vacia();
}

void TVecBalizas::Retorna_Lista_Campos(TCampos& campos) { campos.Anyade_Campo(1801); }

// Only the sign of posiciones counts, so -3 moves the list up one place. A move past either end is
// refused: with three lists starting at index 0, moving index 2 down gives j = 3 and returns
// false.
bool TVecBalizas::Mueve_Hijo(TElementoGPS* hijo, int posiciones) {
  const int i = Listas.Busca(dynamic_cast<TBalizas*>(hijo));
  if (i < 0 || posiciones == 0) return false;
  const int j = posiciones < 0 ? i - 1 : i + 1;
  if (j < Listas.Primer_Indice() || j >= Listas.Primer_Indice() + Listas.Num_Elems()) return false;
  // The exchange takes positions from 0, so the first index is subtracted from both.
  Listas.Intercambia_Elems(i - Listas.Primer_Indice(), j - Listas.Primer_Indice());
  return true;
}

// A waypoint is welcome only while there is at most one list, because with more there is no
// telling which should get it. Anyade_Elemento does not call this method; it makes its own checks,
// so a change to the rules may be needed in both.
bool TVecBalizas::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  if (!elem) return false;
  switch (elem->Tipo) {
    case TIPO_ELEM_BALIZAS: return true;
    case TIPO_ELEM_FOTOS:
    case TIPO_ELEM_PUNTO_VUELO:
    case TIPO_ELEM_CAPA: return soltando;
    case TIPO_ELEM_TRAMO: return soltando && Es_Edicion_Vuelo();
    case TIPO_ELEM_BALIZA: return Num_Elems() <= 1;
    default: return false;
  }
}

int TVecBalizas::Anyade_Elemento(TElementoGPS* elem, int opciones) {
  // Cleared first, so that the reason of an earlier refusal is not reported again for this
  // element.
  Ultimo_Error.Vacia();
  const int r = Anyade_Elemento(elem, opciones, Ultimo_Error);
  if (r == 0 && !Ultimo_Error.Es_Vacia()) Pon_Error_Anyade(Ultimo_Error.Texto());
  return r;
}

int TVecBalizas::Anyade_Elemento(TElementoGPS* elem, int opciones, DString& error) {
  if (!elem || elem == this || Contiene(Listas, elem)) return 0;
  switch (elem->Tipo) {
    case TIPO_ELEM_BALIZAS: {
      auto* lista = dynamic_cast<TBalizas*>(elem);
      if (!lista) return 0;
      // The empty unnamed list of a new document gives way to the first real one.
      if (Num_Elems() == 1 && Existe(0) && Elem(0).Num_Balizas() == 0 && Elem(0).Fichero.Es_Vacio()) Listas.Vacia();
      // The name is given before the list goes in, because an unnamed list alone in the set passes
      // for the placeholder: Num_Hijos would not count it, and while empty it would give way to
      // the next list.
      if (lista->Fichero.Es_Vacio()) lista->Asigna_Nombre_Nuevo();
      lista->Asigna_Padre(this);
      Listas.Inserta(lista, -1);
      return 1;
    }
    case TIPO_ELEM_BALIZA:
    case TIPO_ELEM_PUNTO_VUELO: {
      // With no list one is created, with one the waypoint joins it, and with two or more the
      // target is ambiguous and the caller keeps the element.
      if (Num_Elems() >= 2) return 0;
      TBalizas* nueva = nullptr;
      if (Num_Elems() == 0) {
        nueva = new TBalizas(this, 0);
        Listas.Inserta(nueva, -1);
        nueva->Marca_Modificado();
      }
      const int r = Elem(Primer_Indice()).Anyade_Elemento(elem, opciones);
      // A refused element leaves no empty list behind.
      if (r == 0 && nueva) Listas.Borra_Elem(Listas.Busca(nueva));
      return r;
    }
    case TIPO_ELEM_FOTOS: return Anyade_Fotos(elem, error);
    default: return 0;
  }
}

// Works in two passes. The first only looks for a photo with valid coordinates, so a folder
// without one is refused before anything has changed and still belongs to the caller. The second
// builds the new list from those photos and leaves out the rest.
int TVecBalizas::Anyade_Fotos(TElementoGPS* carpeta, DString& error) {
  VectorP<TElementoGPS> fotos(20, 20, false);
  carpeta->Lista_Hijos(fotos);
  auto geolocalizada = [](TElementoGPS& f) {
    if (f.Tipo != TIPO_ELEM_FOTO) return false;
    const TPuntoCoord* c = f.Coordenada();
    return c && c->Es_Valida();
  };
  bool alguna = false;
  for (TElementoGPS* f : fotos) alguna = alguna || (f && geolocalizada(*f));
  if (!alguna) {
    error = "There are no coordinates in this photos";
    return 0;
  }
  auto* lista = new TBalizas(this, 0);
  lista->Fichero.Asigna(carpeta->Fichero.Nombre().Texto());
  lista->Marca_Modificado();
  for (TElementoGPS* f : fotos)
    if (f && geolocalizada(*f)) lista->Anyade_Elemento(f, 0);
  if (Num_Elems() == 1 && Existe(0) && Elem(0).Num_Balizas() == 0) Listas.Vacia();
  Listas.Inserta(lista, -1);
  // The folder has been taken, so the set disposes of it. This must stay last, since the list's
  // name and its waypoints are read from the folder and its photos.
  delete carpeta;
  return 1;
}

// Quita_Elem detaches the list without deleting it, unlike the Borra_Elem used elsewhere here;
// after true the caller has to delete it or place it somewhere.
bool TVecBalizas::Quita_Elemento(TElementoGPS* elem) {
  const int i = Listas.Busca(dynamic_cast<TBalizas*>(elem));
  if (i < 0) return false;
  Listas.Quita_Elem(i);
  return true;
}

bool TVecBalizas::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {402, 413, 414, 151}) comandas.Anyade_Comanda(id);
  return true;
}

// Writes the same setting that Retorna_Val_Campo_Global reads. Only the number matters: anything
// but 0 switches it on, and the text is ignored.
void TVecBalizas::Asigna_Val_Campo_Texto(int id, const char*, double valor) {
  if (id == 1801 && config) config->Multiples_WaypointFiles.Set_Valor(valor != 0);
}

// ---------------------------------------------------------------------------
// Routes

namespace {
// A static inside a function is built on first use, so a converter can be installed even during
// the start-up of another source file, whatever the order of initialisation.
vec_rutas::TConversorTrackRuta& Conversor() {
  static vec_rutas::TConversorTrackRuta c;
  return c;
}
}  // namespace

void vec_rutas::Pon_Conversor_Track_Ruta(TConversorTrackRuta conversor) { Conversor() = std::move(conversor); }
vec_rutas::TConversorTrackRuta vec_rutas::Conversor_Track_Ruta() { return Conversor(); }

TVecRutas::TVecRutas() : TElementoGPS(TIPO_ELEM_VEC_RUTAS, nullptr) { Fichero.Asigna("Rutas"); }

TVecRutas::~TVecRutas() { Rutas.Vacia(); }

// A route read from a file may carry further routes of that file in Rutas_Pendientes. This method
// moves them into the set as well and leaves the route without pending ones, so they are handed
// over only once.
int TVecRutas::Anyade_Ruta(TRuta* ruta, int indice) {
  if (ruta == nullptr) Lanza_Error_Vector(16);
  const int ya = Rutas.Busca(ruta);
  if (ya >= 0) return ya;
  const int usado = Rutas.Inserta(ruta, indice);
  ruta->Asigna_Padre(this);
  if (VectorP<TRuta>* pendientes = ruta->Rutas_Pendientes) {
    // Cleared first, so the route never deletes what the set now owns.
    ruta->Rutas_Pendientes = nullptr;
    for (int i = 0; i < pendientes->Num_Elems(); ++i) {
      if (!pendientes->Existe(i)) continue;
      TRuta& otra = pendientes->Elem(i);
      // A pending route that is already a member is not inserted again, as the set would then hold
      // it twice.
      if (Rutas.Busca(&otra) >= 0) continue;
      otra.Asigna_Padre(this);
      Rutas.Inserta(&otra, -1);
    }
    // The routes now belong to the set, so the vector is emptied without deleting them before the
    // vector itself goes.
    pendientes->Vacia_Borrar(false);
    delete pendientes;
  }
  return usado;
}

void TVecRutas::Vacia() { Rutas.Vacia(); }

void TVecRutas::Lista_Hijos(VectorP<TElementoGPS>& lista) { Anyade_Hijos(Rutas, lista); }

void TVecRutas::Icono(int& indice, DString& fichero) {
  indice = 5;
  fichero.Vacia();
}

bool TVecRutas::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  if (!elem) return false;
  if (elem->Tipo == TIPO_ELEM_BALIZA) return Num_Elems() <= 1;
  return elem->Tipo == TIPO_ELEM_VUELO && soltando;
}

int TVecRutas::Anyade_Elemento(TElementoGPS* elem, int opciones) {
  if (!elem || elem == this || Contiene(Rutas, elem)) return 0;
  switch (elem->Tipo) {
    case TIPO_ELEM_RUTA: {
      auto* ruta = dynamic_cast<TRuta*>(elem);
      if (!ruta) return 0;
      Anyade_Ruta(ruta, -1);
      return 1;
    }
    case TIPO_ELEM_VUELO: {
      auto* track = dynamic_cast<TVolGPS*>(elem);
      if (!track || !Conversor()) return 0;
      auto* ruta = new TRuta(this);
      // The route enters the set only after a successful conversion, so a failure just deletes it
      // and leaves the set as it was. The track is not deleted on either path.
      if (!Conversor()(*track, *ruta, 0, 0, nullptr)) {
        delete ruta;
        return 0;
      }
      Rutas.Inserta(ruta, -1);
      ruta->Marca_Modificado();
      return 1;
    }
    case TIPO_ELEM_BALIZA: {
      if (Num_Elems() >= 2) return 0;
      TRuta* nueva = nullptr;
      if (Num_Elems() == 0) {
        nueva = new TRuta(this);
        Rutas.Inserta(nueva, -1);
        nueva->Marca_Modificado();
      }
      const int r = Ruta(Primer_Indice()).Anyade_Elemento(elem, opciones);
      // Removes the route made a few lines above if it did not take the waypoint, so a refusal
      // leaves the set empty again.
      if (r == 0 && nueva) Rutas.Borra_Elem(Rutas.Busca(nueva));
      return r;
    }
    default: return 0;
  }
}

bool TVecRutas::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {151, 806}) comandas.Anyade_Comanda(id);
  return true;
}

// ---------------------------------------------------------------------------
// Tracks

TVecVuelos::TVecVuelos() : TElementoGPS(TIPO_ELEM_VEC_VUELOS, nullptr) { Fichero.Asigna("Tracks"); }

TVecVuelos::~TVecVuelos() { Vuelos.Vacia(); }

int TVecVuelos::Anyade_Track(TVolGPS* track, int indice) {
  if (track == nullptr) Lanza_Error_Vector(16);
  const int ya = Vuelos.Busca(track);
  if (ya >= 0) return ya;
  track->Asigna_Padre(this);
  return Vuelos.Inserta(track, indice);
}

int TVecVuelos::Busca_Fichero(const char* nombre) const { return Busca_Por_Fichero(Vuelos, nombre); }

void TVecVuelos::Vacia() { Vuelos.Vacia(); }

// The first switch adds up per track and the second picks the result, so a new summed field needs
// a case in both. Two tracks of 300 and 200 points give 500 for 1902 and 2 for 1901. The value is
// cleared even when the field is unknown and the answer is false.
bool TVecVuelos::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.valor = 0;
  double suma = 0;
  for (const TVolGPS* t : Vuelos) {
    if (!t) continue;
    switch (id) {
      case 1902: suma += t->Num_Puntos(); break;
      case 124: suma += t->Acumulado_Altura(0, -1, true); break;
      case 186: suma += t->Acumulado_Altura(0, -1, false); break;
      case 153: suma += t->Distancia_3D; break;
      default: break;
    }
  }
  switch (id) {
    case 1901: v.Pon_Valor(Num_Tracks()); break;
    case 1902:
    case 124:
    case 186:
    case 153: v.Pon_Valor(suma); break;
    default: return false;
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

void TVecVuelos::Lista_Hijos(VectorP<TElementoGPS>& lista) { Anyade_Hijos(Vuelos, lista); }

void TVecVuelos::Icono(int& indice, DString& fichero) {
  indice = 3;
  fichero.Vacia();
}

void TVecVuelos::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {1901, 1902, 153, 124}) campos.Anyade_Campo(id);
}

bool TVecVuelos::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  if (!elem) return false;
  switch (elem->Tipo) {
    case TIPO_ELEM_RUTA: return true;
    case TIPO_ELEM_CAPA:
    case TIPO_ELEM_CABECERA_VUELO: return soltando;
    // The opposite condition to the one in TVecBalizas: during flight editing a dropped segment is
    // for the waypoint lists, otherwise for the tracks.
    case TIPO_ELEM_TRAMO: return soltando && !Es_Edicion_Vuelo();
    default: return false;
  }
}

int TVecVuelos::Anyade_Elemento(TElementoGPS* elem, int) {
  if (!elem || elem == this || Contiene(Vuelos, elem)) return 0;
  if (elem->Tipo == TIPO_ELEM_VUELO) {
    auto* track = dynamic_cast<TVolGPS*>(elem);
    if (!track) return 0;
    Anyade_Track(track, -1);
    return 1;
  }
  if (elem->Tipo == TIPO_ELEM_POLILINEA) {
    auto* polilinea = dynamic_cast<TPolilineaCoords*>(elem);
    if (!polilinea) return 0;
    auto* track = new TVolGPS(this);
    Polilinea_a_Track(*polilinea, nullptr, *track, false, true);
    // The polyline counts as taken, so it is deleted here, but only once its points have been
    // carried over to the track.
    delete polilinea;
    Anyade_Track(track, -1);
    track->Marca_Modificado();
    return 1;
  }
  return 0;
}

bool TVecVuelos::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  for (int id : {701, 709, 720, 703, 729, 151}) comandas.Anyade_Comanda(id);
  return true;
}
