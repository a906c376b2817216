/*
 * Keeps the viewer's loaded data as one document and answers questions that span all the sets.
 * Most methods walk the same sets in turn (waypoint lists, tracks, routes, charts, reliefs),
 * skipping null entries and adding the fleet, photos or flight book where they matter. Elements
 * are identified by address. The methods that add elements take ownership only when they return
 * true. Reading the active waypoint list can itself change the document, because it creates an
 * empty list when there is none. The fleet's mobiles are also changed by live threads, so loops
 * over them hold the fleet's lock.
 */
#include "Datos_senderix.h"

#include "Avisos.h"
#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Idioma_gps.h"
#include "Libro_de_vuelo.h"
#include "Mapas_dll.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Punt_vol.h"
#include "Temporales.h"
#include "Vector_comandas.h"

namespace {

// With no configuration bound yet, all three filters answer true, so a filtered extent then takes
// in the same sets as an unfiltered one.
bool Centrar_Tracks() { return !config_visor || config_visor->Centrar_Tracks.Valor(); }
bool Centrar_Waypoints() { return !config_visor || config_visor->Centrar_Waypoints.Valor(); }
bool Centrar_Mapas() { return !config_visor || config_visor->Centrar_Mapas.Valor(); }

}  // namespace

TDatos_Senderix::TDatos_Senderix(TElementoGPS* padre)
    : Charts(padre),
      Flota(this),
      Fotos(std::make_unique<TCjtoFotos>(nullptr)),
      Indice_Mapas(std::make_unique<TIndiceMapas>()) {
  // The chart set holds plain pointers back into this object, and the callback captures `this`, so
  // the document must stay at one address; the header deletes copying. The `true` asks with
  // Yes/No/Cancel.
  Charts.Relieves = &Relieves;
  Charts.Relieves_Mapas = &Relieves;
  Charts.Eventos_Mapas = this;
  Charts.Pregunta_Guardar = [this](TElementoGPS* e) { return Pregunta_Guardar_Si_Modificado(e, true); };
}

// Code 2 carries a DString whose text goes to an error box unless it is empty; codes 3 and 4 only
// request a normal repaint. Other codes are ignored. Mensaje is virtual, so a derived viewer
// decides how the box appears.
void TDatos_Senderix::Evento_Mapa(TMapa*, int codigo, const void* dato) {
  if (codigo == 2 && dato) {
    const auto* texto = static_cast<const DString*>(dato);
    if (!texto->Es_Vacia()) Mensaje(texto->Texto(), Idioma_DorodEDE.Texto(1), 16);
  }
  if (codigo == 3 || codigo == 4) Pide_Repintado(&Repintado_Normal);
}

// The members go in reverse order: map index, photos, fleet, reliefs,
// routes, waypoint lists, tracks, then the chart set.
TDatos_Senderix::~TDatos_Senderix() = default;

// A null text becomes an empty one and a null title becomes the program's default title, so
// callers may leave out either.
int TDatos_Senderix::Mensaje(const char* texto, const char* titulo, unsigned flags) {
  return plat::Message_Box(texto ? texto : "", titulo ? titulo : Idioma_DorodEDE.Texto(1), flags);
}

// ---------------------------------------------------------------------------
TElementoGPS* TDatos_Senderix::Crea_Elemento(int tipo, TElementoGPS* padre) {
  switch (tipo) {
    case TIPO_ELEM_VUELO: return new TVolGPS(padre);
    case TIPO_ELEM_RUTA: return new TRuta(padre);
    case TIPO_ELEM_BALIZA: return new TBaliza(padre);
    case TIPO_ELEM_BALIZAS: return new TBalizas(padre, 0);
    case TIPO_ELEM_RELIEVE: return new TRelieve(padre);
    case TIPO_ELEM_POLILINEA: return new TPolilineaCoords(padre);
    case TIPO_ELEM_MAPA: return new TMapa(padre);
    case TIPO_ELEM_CAPA: return new TCapaPolilineas(padre);
    case TIPO_ELEM_CAPAS: return new TCapasPolilineas(padre);
    case TIPO_ELEM_PUNTO_VUELO: return new TPuntVol(padre);
    case TIPO_ELEM_FOTOS: return new TFotos(padre);
    case TIPO_ELEM_FOTO: return new TFoto(padre);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
bool TDatos_Senderix::Limites_Conjuntos(TRectCoord& rect, bool filtrado) {
  // The filter governs only tracks, waypoints with routes, and maps. Photos, the fleet and the
  // flight book are added further down whatever the settings say. The answer is the rectangle's
  // validity, so one already valid on entry gives true even if nothing was added.
  if (!filtrado || Centrar_Tracks())
    for (TVolGPS* t : Vuelos.Vuelos)
      if (t) t->Anyade_Limites(rect);
  if (!filtrado || Centrar_Waypoints()) {
    for (TBalizas* l : Balizas.Listas)
      if (l) l->Anyade_Limites(rect);
    for (TRuta* r : Rutas.Rutas)
      if (r) r->Anyade_Limites(rect);
  }
  if (!filtrado || Centrar_Mapas()) Charts.Anyade_Limites(rect);
  if (Fotos) Fotos->Anyade_Limites(rect);
  Flota.Anyade_Limites(rect);
  Libro_Vuelos().Anyade_Limites(rect);
  return rect.Valido;
}

void TDatos_Senderix::Anyade_Limites_Documento(TRectCoord& rect, bool filtrado) {
  // The second call passes false, which cannot enter this branch again, so the recursion is one
  // level deep.
  if (!Limites_Conjuntos(rect, filtrado) && filtrado) {
    // A filter that leaves nothing falls back to everything.
    Anyade_Limites_Documento(rect, false);
    return;
  }
  // Reliefs count only when nothing else gave an extent; otherwise a large elevation file would
  // widen a view meant for the tracks or maps.
  if (!rect.Valido) Relieves.Anyade_Limites(rect);
  // Both sides must be small. A single waypoint, 0 m by 0 m, becomes about 10000 m by 10000 m,
  // while a track 2 m wide and 400 m high stays as it is.
  if (rect.Valido && rect.Ancho_Metros() < Extension_Minima && rect.Alto_Metros() < Extension_Minima)
    rect.Amplia(Margen_Extension_Minima);
}

void TDatos_Senderix::Cambia_Datum_Documento(int de, int a) {
  for (TBalizas* l : Balizas.Listas)
    if (l) l->Cambia_Datum(de, a);
  for (TVolGPS* t : Vuelos.Vuelos)
    if (t) t->Cambia_Datum(de, a);
  for (TRuta* r : Rutas.Rutas)
    if (r) r->Cambia_Datum(de, a);
  Charts.Cambia_Datum(de, a);
  Relieves.Cambia_Datum(de, a);
  Indice_Mapas->Cambia_Datum(de, a);
}

void TDatos_Senderix::Lista_Modificados(VectorP<TElementoGPS>& lista) {
  // Tests for null before asking, so the loops below can pass entries straight from the sets.
  auto anyade = [&](TElementoGPS* e) {
    if (e && e->Esta_Modificado()) lista.Inserta(e);
  };
  for (TBalizas* l : Balizas.Listas) anyade(l);
  for (TVolGPS* t : Vuelos.Vuelos) anyade(t);
  for (TRuta* r : Rutas.Rutas) anyade(r);
  for (TMapa* m : Charts.Mapas) anyade(m);
  // Only the active relief list is searched, here and in the other loops over `Activa()`.
  for (TRelieve* r : Relieves.Activa()) anyade(r);
  if (Fotos) Fotos->Lista_Modificados(lista);
}

bool TDatos_Senderix::Guarda_Lista(VectorP<TElementoGPS>& lista, DString& error) {
  for (TElementoGPS* e : lista) {
    if (!e) continue;
    if (!e->Gravate(error, nullptr)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
TBalizas& TDatos_Senderix::Balizas_Activas() {
  // The result is a reference into the set, so emptying the set or deleting that list leaves it
  // dangling. When every list is hidden the first one is returned all the same.
  VectorP<TBalizas>& listas = Balizas.Listas;
  if (listas.Num_Elems() == 0) listas.Inserta(new TBalizas(&Balizas, 0));
  for (TBalizas* l : listas)
    if (l && l->Tiene_Flag(FLAG_ELEM_VISIBLE)) return *l;
  return listas.Elem(listas.Primer_Indice());
}

bool TDatos_Senderix::Anyade_Balizas(TBalizas* lista) {
  VectorP<TBalizas>& listas = Balizas.Listas;
  // Emptying the set would delete a list that is already in it.
  if (!lista || listas.Busca(lista) >= 0) return false;
  // Without a configuration the single-file behaviour applies: the new list replaces all the
  // loaded ones.
  if (!config || !config->Multiples_WaypointFiles.Valor()) Balizas.Vacia();
  const int p = listas.Primer_Indice();
  if (listas.Num_Elems() > 0 && listas.Existe(p) && listas.Elem(p).Num_Balizas() == 0) listas.Borra_Elem(p);
  // This test comes after the emptying, so in single-file mode opening the same file again is
  // accepted. It can refuse only when several files are allowed, and the caller then still owns
  // the list.
  if (!lista->Fichero.Es_Vacio() && Balizas.Busca_Fichero(lista->Fichero.Texto()) >= 0) return false;
  lista->Asigna_Padre(&Balizas);
  listas.Inserta(lista);
  return true;
}

// The kind picks the set and the dynamic_cast confirms the class before anything changes. On false
// the element has not been stored and stays with the caller.
bool TDatos_Senderix::Anyade_Elemento_Cargado(TElementoGPS* elem) {
  if (!elem) return false;
  switch (elem->Tipo) {
    case TIPO_ELEM_VUELO: {
      auto* t = dynamic_cast<TVolGPS*>(elem);
      if (!t) return false;
      Vuelos.Anyade_Track(t, -1);
      return true;
    }
    case TIPO_ELEM_RUTA: {
      auto* r = dynamic_cast<TRuta*>(elem);
      if (!r) return false;
      r->Asigna_Padre(&Rutas);
      Rutas.Anyade_Ruta(r, -1);
      return true;
    }
    case TIPO_ELEM_BALIZAS: {
      auto* l = dynamic_cast<TBalizas*>(elem);
      // A list already in the set must be refused before the step below, which may empty the set
      // and delete it. Balizas_Activas creates a placeholder in an empty set, so that case also
      // ends in the emptying. Unlike Anyade_Balizas, this path neither reads
      // Multiples_WaypointFiles nor refuses a file name that is already loaded.
      if (!l || Balizas.Listas.Busca(l) >= 0) return false;
      // The empty placeholder list gives way to a loaded one.
      if (Balizas_Activas().Num_Balizas() == 0 && Balizas.Num_Elems() == 1) Balizas.Vacia();
      if (l->Fichero.Es_Vacio()) l->Asigna_Nombre_Nuevo();
      l->Asigna_Padre(&Balizas);
      Balizas.Listas.Inserta(l);
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------
namespace {

// The list itself or one of the children it shows in the data tree.
bool Lista_O_Hijo_Del_Arbol(TElementoGPS& lista, const TElementoGPS* e) {
  if (e == &lista) return true;
  VectorP<TElementoGPS> hijos(10, 10, false);
  lista.Lista_Hijos(hijos);
  for (TElementoGPS* h : hijos)
    if (h == e) return true;
  return false;
}

}  // namespace

// Goes from the waypoint being edited through the contents of each set, then the set objects
// themselves, since the data tree can select those too. The receiver and plug-in lists come last,
// because checking them means building their lists of children.
bool TDatos_Senderix::Contiene_Elemento(const TElementoGPS* e) {
  if (!e) return false;
  if (Baliza_En_Edicion && e == Baliza_En_Edicion) return true;
  for (TVolGPS* t : Vuelos.Vuelos)
    if (t && (t == e || t->Contiene_Elemento(e))) return true;
  for (TBalizas* l : Balizas.Listas)
    if (l && (l == e || l->Contiene_Elemento(e))) return true;
  for (TRuta* r : Rutas.Rutas) {
    if (!r) continue;
    if (r == e) return true;
    for (const TBaliza* b : r->Balizas)
      if (b && b == e) return true;
  }
  for (TRelieve* r : Relieves.Activa())
    if (r && r == e) return true;
  if (e == &Flota || Flota.Contiene_Elemento(e)) return true;
  if (Charts.Contiene_Elemento(e) || Indice_Mapas->Contiene(e)) return true;
  if (e == &Charts || e == &Balizas || e == &Relieves || e == &Rutas || e == &Vuelos) return true;
  if (Libro_Vuelos().Contiene_Elemento(e)) return true;
  if (Fotos && Fotos->Contiene_Elemento(e)) return true;
  // The data tree's lists of receivers and plug-ins: a row of theirs that the
  // user clicks becomes the current element, so that its own menu shows.
  return Lista_O_Hijo_Del_Arbol(GPS_Conectados, e) || Lista_O_Hijo_Del_Arbol(Lista_Mapas_PlugIn(), e);
}

// `p` is only compared, not dereferenced. It must be the address of the element's TElementoGPS
// part, which is why each candidate is cast before comparing. A mobile or a flight book entry also
// matches and gives its track, which is null when it holds none.
TVolGPS* TDatos_Senderix::Busca_Track(const void* p) {
  if (!p) return nullptr;
  for (TVolGPS* t : Vuelos.Vuelos)
    if (t && static_cast<const TElementoGPS*>(t) == p) return t;
  {
    // The live threads add and remove mobiles meanwhile.
    std::lock_guard l(Flota.Cerrojo());
    for (TDatosMovilMovingMap* m : Flota.Moviles)
      if (m && static_cast<const TElementoGPS*>(m) == p) return m->Track;
  }
  for (TCabeceraVol* v : Libro_Vuelos().Vuelos)
    if (v && static_cast<const TElementoGPS*>(v) == p) return v->Track.get();
  return nullptr;
}

TDatosMovilMovingMap* TDatos_Senderix::Busca_Movil(const void* p) {
  if (!p) return nullptr;
  // Matches the mobile's own address or that of its track, so a click on either leads to the same
  // mobile.
  std::lock_guard l(Flota.Cerrojo());
  for (TDatosMovilMovingMap* m : Flota.Moviles)
    if (m && (static_cast<const TElementoGPS*>(m) == p ||
              (m->Track && static_cast<const TElementoGPS*>(m->Track) == p)))
      return m;
  return nullptr;
}

TBaliza* TDatos_Senderix::Busca_Baliza(const void* p) {
  if (!p) return nullptr;
  // Serves both lists and routes, since a route is also a TBalizas. The waypoint in
  // Baliza_En_Edicion is not searched, although Contiene_Elemento counts it as part of the
  // document.
  auto busca = [p](TBalizas& l) -> TBaliza* {
    for (TBaliza* b : l.Balizas)
      if (b && static_cast<const TElementoGPS*>(b) == p) return b;
    return nullptr;
  };
  for (TBalizas* l : Balizas.Listas)
    if (l)
      if (TBaliza* b = busca(*l)) return b;
  for (TRuta* r : Rutas.Rutas)
    if (r)
      if (TBaliza* b = busca(*r)) return b;
  return nullptr;
}

TBalizas* TDatos_Senderix::Busca_Balizas(const void* p) {
  for (TBalizas* l : Balizas.Listas)
    if (l && static_cast<const TElementoGPS*>(l) == p) return l;
  return nullptr;
}

TRuta* TDatos_Senderix::Busca_Ruta(const void* p) {
  for (TRuta* r : Rutas.Rutas)
    if (r && static_cast<const TElementoGPS*>(r) == p) return r;
  return nullptr;
}

TRelieve* TDatos_Senderix::Busca_Relieve(const void* p) {
  for (TRelieve* r : Relieves.Activa())
    if (r && static_cast<const TElementoGPS*>(r) == p) return r;
  return nullptr;
}

TMapa* TDatos_Senderix::Busca_Mapa(const void* p) {
  for (TMapa* m : Charts.Mapas)
    if (m && static_cast<const TElementoGPS*>(m) == p) return m;
  return nullptr;
}

// ---------------------------------------------------------------------------
bool TDatos_Senderix::Esta_Vacio_Documento() {
  // One map that is itself empty still counts as an empty document; two or more maps do not,
  // whatever they hold.
  const int n = Charts.Num_Mapas();
  if (n > 1 || (n == 1 && !Charts.Mapa(Charts.Mapas.Primer_Indice()).Esta_Vacio())) return false;
  if (Vuelos.Num_Tracks() > 0) return false;
  // A list with a file name counts as content even with no waypoints, unlike the unnamed
  // placeholder from Balizas_Activas.
  for (TBalizas* l : Balizas.Listas)
    if (l && (l->Num_Balizas() > 0 || !l->Fichero.Es_Vacio())) return false;
  if (Rutas.Num_Elems() > 0 || Relieves.Num_Relieves() > 0 || Flota.Esta_Activo()) return false;
  return !Fotos || Fotos->Num_Hijos() == 0;
}

// Bit 1 of `flags` is passed on as `base` and bit 2 as `unidad`, so 3 sets both. True does not
// promise a value: an unknown field, or a cursor field with no data, returns true with `v` left as
// it came.
bool TDatos_Senderix::Valor_Campo(int id, TValCampo& v, int flags) {
  const bool base = (flags & 1) != 0, unidad = (flags & 2) != 0;
  switch (id) {
    case 80: {
      uint64_t total = 0, libre = 0;
      Memoria_Sistema(total, libre);
      // Bytes become whole Kb by integer division: 8589934592 bytes give 8388608, in both the
      // number and the text.
      v.Pon_Valor(double(libre / 1024));
      v.Texto.Formatea("%llu Kb", static_cast<unsigned long long>(libre / 1024));
      return true;
    }
    case 98: return true;
    case 603:
    case 604:
      // The device link's protocol list gives these; none is built yet.
      v.Texto.Vacia();
      return true;
    case 824:
    case 838: return Charts.Retorna_Val_Campo_Global(id, v, base, unidad);
    case 1502:
      // The value stays a fraction and only the text is a percentage: 0.5 is shown as "50%".
      v.Pon_Valor(Escala_Porcentaje());
      v.Texto.Formatea("%g%%", v.valor * 100);
      return true;
    case 1503:
      v.Pon_Valor(Escala_Metros_Pixel());
      v.Texto.Formatea("%g", v.valor);
      return true;
    default: break;
  }
  // The fleet is asked before the cursor fields, so a field it answers never reaches them.
  if (Flota.Retorna_Val_Campo_Global(id, v, base, unidad)) return true;
  if (id == 0 || id == 19) {
    if (Coord_Cursor.Es_Valida()) Coord_Cursor.Texto(v.Texto, false);
  } else if (id == 23 || id == 41) {
    // The default of -20000 lies below Altura_Minima_Campo (-1000), so a point no relief covers
    // fails the test and leaves the field unset, while an elevation of 35 passes.
    const double h = Get_Altura(Coord_Cursor, -20000.0);
    if (h > Altura_Minima_Campo) {
      v.Pon_Valor(h);
      Formatea_Valor_Campo(id, v, base, unidad);
    }
  }
  return true;
}

bool TDatos_Senderix::Coords_a_Geocode(const TPuntoCoord& c, DString& direccion) {
  // Any exception from the geocoder ends here as a warning and false, so callers need no handler
  // of their own.
  try {
    return Charts.Coords_a_Geocode(c, direccion);
  } catch (...) {
    Envia_Aviso(12001, "TDatos_Senderix::Coords_a_Geocode", 1);
    return false;
  }
}

bool TDatos_Senderix::Busca_Geocode(const char* region, const char* calle, const char* numero, TPuntoCoord& c) {
  return Charts.Busca_Geocode(region, calle, numero, c);
}

double TDatos_Senderix::Get_Altura(const TPuntoCoord& c, double defecto) { return Relieves.Altura_Coord(c, defecto); }

bool TDatos_Senderix::Anyade_a_Indice_Mapas(const char* fichero) {
  // Success is judged by looking the file up afterwards, as a map or as a DEM. The `lectura`
  // object is taken only after the file is added, and it lives until both searches are done.
  Indice_Mapas->Anyade_Fichero(fichero);
  const auto lectura = Indice_Mapas->Lectura();
  return Indice_Mapas->Busca_Mapa(fichero) != nullptr || Indice_Mapas->Busca_Dem(fichero) != nullptr;
}

// ---------------------------------------------------------------------------
void TDatos_Senderix::Llena_Menu_Contextual(TVectorComandas& comandas, bool seleccion, TCjtoPolilineasCoords* cjto) {
  // Stays -1 when no polyline is being edited or its index no longer exists. The selection menu is
  // then the general one, with vertex commands and without the 1612 entry.
  int tipo = -1;
  if (seleccion && cjto && cjto->Pol_Editada >= 0 && cjto->Polilineas.Existe(cjto->Pol_Editada))
    tipo = cjto->Polilinea(cjto->Pol_Editada).Tipo_Polilinea;
  const bool punto = tipo == POLIL_PUNTO;
  if (seleccion) {
    comandas.Anyade_Comanda(1610, true);
    if (punto)
      // A point has no vertices to insert: its "delete" takes the place of "delete vertex".
      comandas.Anyade_Comanda(1607, false, Idioma_Relieves.Texto(30));
    else
      comandas.Anyade_Comanda(1607);
    if (!punto) comandas.Anyade_Comanda(1609);
    comandas.Anyade_Comanda(1611);
    if (tipo == POLIL_PK) comandas.Anyade_Comanda(1612);
    // These commands need a set to work on, so the two-argument overload, which passes null, never
    // offers them.
    if (cjto)
      for (int id : {1642, 1640, 1643, 1644, 1645}) comandas.Anyade_Comanda(id);
    comandas.Anyade_Comanda(1631);
    comandas.Anyade_Comanda(1641);
  } else {
    for (int id : {1602, 1603, 1604, 1605, 1606, 1637, 1638, 1639}) comandas.Anyade_Comanda(id);
  }
  // Both menus end with the separator and command 1601.
  comandas.Anyade_Comanda(kComanda_Separador);
  comandas.Anyade_Comanda(1601);
}
