// How a map answers the element operations through which the data tree,
// the field grid, drag and drop, the clipboard and the context menu reach
// it: its children, its listed and editable fields, what may be dropped on
// it and where it goes, its context menu; and the map-level helpers these
// answers use (picture source kind, companions, reprojection, geocoding).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Balizas.h"
#include "Campos.h"
#include "Charts.h"
#include "Dib_formato.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Unidades.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"
#include "Visor_grandes_bitmaps.h"
#include "Vol_gps.h"

namespace {

// The comparison covers seven characters and respects case, so the name has to start with the
// scheme exactly as written here.
bool Empieza_Http(const TStringNomFitx& n) { return std::strncmp(n.Cadena.Texto(), "http://", 7) == 0; }

// Works on a copy, so the map keeps its own name; "a.imp" with "MMK" gives the same path ending in
// "MMK".
TStringNomFitx Companion(const TStringNomFitx& mapa, const char* extension) {
  TStringNomFitx n(mapa);
  n.Cambia_Extension(extension);
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Map-level helpers.

int TMapa::Tipo_Origen() {
  // A picture served by the large-bitmap viewer is classified by that viewer, before the file name
  // is looked at. The result 3 matters elsewhere: it adds field 828 to the field list and command
  // 368 to the context menu.
  if (auto* f = dynamic_cast<TDibIGformat*>(Imagen))
    if (TVisorGrandesBitmaps* v = f->Visor()) {
      // Only a viewer answer of 0 gives way to the Remoto flag: 0 with Remoto set becomes 2, while
      // 1 stays 1 whatever the flag says.
      const int t = v->Tipo_Fuente();
      return t == 0 && Remoto ? 2 : t;
    }
  if (Imagen && Empieza_Http(Fichero_Imagen)) return 3;
  if (!Imagen && Empieza_Http(Fichero_Imagen)) return 3;
  return Remoto ? 2 : 0;
}

// The text is parsed into a local projection, so a null, unreadable or empty text, or a map
// without vector data, leaves Proyeccion_Mapa as it was. The map's copy is set first because the
// vector map is then given that copy, and calibration follows once both agree. The parser's
// message is dropped; the caller gets only the false.
bool TMapa::Reproyecta(const char* texto) {
  TProyeccion p;
  DString error;
  if (!texto || !p.Lee_Texto(texto, error) || p.Esta_Vacia() || !Mapa_Vectorial) return false;
  Proyeccion_Mapa.Copia(&p);
  Mapa_Vectorial->Pon_Proyeccion(Proyeccion_Mapa);
  Calibra_Vectorial();
  return true;
}

// The text is emptied first so that an earlier answer cannot remain when the map has no source to
// ask. A vector map has the last word: if it finds nothing, the bitmap viewer is not tried.
bool TMapa::Geocodifica(const TPuntoCoord& c, DString& texto) {
  texto.Vacia();
  if (Mapa_Vectorial) return Mapa_Vectorial->Geocodifica(c, texto);
  if (auto* f = dynamic_cast<TDibIGformat*>(Imagen))
    if (TVisorGrandesBitmaps* v = f->Visor()) return v->Localizacion(c.Longitud, c.Latitud, texto);
  return false;
}

int TMapa::Busca_Geocodigo(const char* peticion) { return Mapa_Vectorial ? Mapa_Vectorial->Busca_Geocodigo(peticion) : 0; }

// Compares addresses on one level only, without descending into the layers' own layers. It turns a
// const pointer into the modifiable one held in the list.
TMapa* TMapa::Busca_Submapa(const TMapa* mapa) {
  if (!Submapas) return nullptr;
  for (TMapa* m : Submapas->Mapas)
    if (m && m == mapa) return m;
  return nullptr;
}

// Created on first use, with the name derived from Fichero at that moment. Later calls return the
// same object and do not touch its name.
TBalizas* TMapa::Crea_Balizas_Mapa() {
  if (!Balizas_Mapa) {
    Balizas_Mapa = new TBalizas(this);
    Balizas_Mapa->Fichero = Companion(Fichero, "MMK");
  }
  return Balizas_Mapa;
}

// Same lazy creation as Crea_Balizas_Mapa, with the extension PLE. Anyade_Elemento depends on the
// name set here when it saves a dropped flight.
TVolGPS* TMapa::Crea_Track_Mapa() {
  if (!Track_Mapa) {
    Track_Mapa = new TVolGPS(this);
    Track_Mapa->Fichero = Companion(Fichero, "PLE");
  }
  return Track_Mapa;
}

// ---------------------------------------------------------------------------
// Element operations.

void TMapa::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  // A map with a layer container lists only what the container holds: the early return leaves out
  // its own waypoints, track and vector children.
  if (Submapas) {
    for (TMapa* m : Submapas->Mapas)
      if (m) lista.Inserta(m);
    for (TElementoGPS* e : Submapas->Otros)
      if (e) lista.Inserta(e);
    return;
  }
  // Empty waypoint and track objects are hidden, since they may exist merely because a Crea_
  // method was called. Num_Hijos applies the same tests, so the two must be changed together.
  if (Balizas_Mapa && Balizas_Mapa->Num_Balizas() > 0) lista.Inserta(Balizas_Mapa);
  if (Track_Mapa && Track_Mapa->Num_Puntos() > 0) lista.Inserta(Track_Mapa);
  if (Mapa_Vectorial) Mapa_Vectorial->Lista_Hijos(lista);
}

int TMapa::Num_Hijos() {
  // With a container the answer is a yes or no, not a count: three maps and two other elements
  // give 1. Use Lista_Hijos when the real number is needed.
  if (Submapas) return Submapas->Mapas.Num_Elems() + Submapas->Otros.Num_Elems() > 0 ? 1 : 0;
  int n = 0;
  if (Balizas_Mapa && Balizas_Mapa->Num_Balizas() > 0) ++n;
  if (Track_Mapa && Track_Mapa->Num_Puntos() > 0) ++n;
  if (Mapa_Vectorial) n += Mapa_Vectorial->Num_Hijos();
  return n;
}

// Judged by the extension of Fichero alone: a map opened straight from one of these formats has no
// definition file of its own to write to.
bool TMapa::Se_Puede_Grabar() {
  for (const char* e : {"DGN", "DXF", "DWG", "SHP", "MP", "JPG", "PNG", "BMP"})
    if (Fichero.Es_Extension(e)) return false;
  return true;
}

void TMapa::Retorna_Lista_Campos(TCampos& campos) {
  if (!Virtual) campos.Anyade_Campo(801);
  for (int id : {811, 805, 806, 812, 815, 816}) campos.Anyade_Campo(id);
  // A virtual map stops here with six fields; those that follow describe a real file, its picture
  // or its vector data.
  if (Virtual) return;
  campos.Anyade_Campo(807);
  if (!Mapa_Vectorial) {
    for (int id : {810, 813, 814, 817, 836, 827, 830}) campos.Anyade_Campo(id);
    if (Tipo_Origen() == 3) campos.Anyade_Campo(828);
  } else {
    for (int id : {819, 821, 822, 835, 837}) campos.Anyade_Campo(id);
  }
  for (int id : {833, 834, 825}) campos.Anyade_Campo(id);
}

bool TMapa::Es_Campo_Editable(int id) {
  switch (id) {
    case 805:
    case 812:
    // For these three fields the vector map decides; without one they are read-only.
    case 819: return Mapa_Vectorial && Mapa_Vectorial->Es_Campo_Editable(id);
    case 827:
    case 828:
    case 830:
    case 833:
    case 834:
    case 837: return true;
    default: return false;
  }
}

bool TMapa::Asigna_Val_Campo(int id, const TValCampo& v) {
  DString error;
  switch (id) {
    case 805:
    case 818:
    // Without a vector map the value is accepted and nothing is stored.
    case 819: return Mapa_Vectorial ? Mapa_Vectorial->Asigna_Val_Campo(id, v) : true;
    case 810: Fichero_Imagen.Asigna(v.Texto.Texto()); return true;
    case 812:
      // The value passed in is not read: the projection already in Proyeccion_Mapa is handed to
      // the vector map again and the calibration redone.
      if (Mapa_Vectorial) {
        Mapa_Vectorial->Pon_Proyeccion(Proyeccion_Mapa);
        Calibra_Vectorial();
      }
      return true;
    case 827: {
      Color_Transparente = int32_t(v.Valor_Entero());
      const bool ok = Aplica_Transparencia(error);
      // Marked even when applying the transparency fails, because the new colour is already stored
      // in the map.
      Marca_Modificado();
      return ok;
    }
    case 828: {
      // A value without a unit is taken in the field's own unit.
      const int unidad = v.Unidad > 0 ? v.Unidad : Unidad_Campo(828);
      double segundos = v.Valor();
      try {
        // If Factor throws, the assignment does not happen and the number is kept as seconds.
        segundos *= Unidades.Factor(unidad);
      } catch (...) {
      }
      // One minute is the shortest reload period: with a factor of 60, an entry of 5 gives 300
      // seconds, while 0.5 gives 30 and is raised to 60.
      Periodo_Recarga = std::max(segundos, 60.0);
      Marca_Modificado();
      return true;
    }
    case 830: {
      // Limited before narrowing to eight bits: 300 becomes 255, where a bare cast would wrap it
      // to 44.
      Tolerancia_Transparente = uint8_t(std::clamp(v.Valor_Entero(), 0, 255));
      const bool ok = Aplica_Transparencia(error);
      Marca_Modificado();
      return ok;
    }
    case 833: Min_Zoom = float(v.Valor()); return true;
    case 834: Max_Zoom = float(v.Valor()); return true;
    default: return false;
  }
}

// Reorders the map layers; elements in Otros cannot be moved. A shift of 0 moves nothing and asks
// whether there is anything to reorder, which takes at least two maps.
bool TMapa::Mueve_Hijo(TElementoGPS* hijo, int posiciones) {
  if (!Submapas) return false;
  VectorP<TMapa>& l = Submapas->Mapas;
  if (posiciones == 0) return l.Num_Elems() > 1;
  const int i = l.Busca(static_cast<const TMapa*>(hijo));
  // Both the source and the target position are checked before the layer is taken out, so a
  // refusal leaves the list intact.
  if (i < 0 || !l.Existe(i + posiciones)) return false;
  TMapa* m = l.Quita_Elem(i);
  // The target index applies to the list after the removal: moving A by 1 in A B C leaves B C, and
  // A goes in at the second place, giving B A C.
  l.Inserta(m, i + posiciones);
  return true;
}

bool TMapa::Contiene_Elemento(const TElementoGPS* e) {
  // Null is refused first because the members compared below may be null themselves and would
  // match it.
  if (!e) return false;
  if (e == this || e == Balizas_Mapa || e == Track_Mapa || e == Mapa_Vectorial) return true;
  if (Balizas_Mapa && Balizas_Mapa->Contiene_Elemento(e)) return true;
  if (Mapa_Vectorial && Mapa_Vectorial->Contiene_Elemento(e)) return true;
  if (Submapas) {
    for (TMapa* m : Submapas->Mapas)
      if (m && m->Contiene_Elemento(e)) return true;
    // Here the element itself is compared as well as its contents; for the maps above, the
    // recursive call makes that comparison through "this".
    for (TElementoGPS* o : Submapas->Otros)
      if (o && (o == e || o->Contiene_Elemento(e))) return true;
  }
  return false;
}

void TMapa::Marca_Modificado() {
  // A map whose vector file is an mpvf is not flagged as modified, so the setters that call this
  // have no effect on its state.
  if (Mapa_Vectorial && Fichero_Vectorial.Es_Extension("mpvf")) return;
  TElementoGPS::Marca_Modificado();
}

bool TMapa::Acepta_Elemento(TElementoGPS* e, bool soltando) {
  if (!e) return false;
  // Without soltando only photo elements are welcome, even on an empty map. With it the map must
  // have content, and the accepted kinds depend on whether it is a vector map: routes and
  // TIPO_ELEM_TRAMO need one, photos need its absence.
  if (!soltando) return e->Tipo == TIPO_ELEM_FOTOS;
  if (Esta_Vacio()) return false;
  const int t = e->Tipo;
  if (Mapa_Vectorial)
    return t == TIPO_ELEM_VUELO || t == TIPO_ELEM_RUTA || t == TIPO_ELEM_BALIZA || t == TIPO_ELEM_BALIZAS ||
           t == TIPO_ELEM_TRAMO;
  return t == TIPO_ELEM_VUELO || t == TIPO_ELEM_BALIZA || t == TIPO_ELEM_BALIZAS || t == TIPO_ELEM_FOTOS;
}

// A result of 0 means the element was not taken and still belongs to the caller. After a 1 for a
// flight the element no longer exists, because it is copied and deleted; a photo element is kept
// by pointer.
int TMapa::Anyade_Elemento(TElementoGPS* e, int opciones) {
  if (!e) return 0;
  switch (e->Tipo) {
    case TIPO_ELEM_BALIZA:
    case TIPO_ELEM_BALIZAS: {
      if (Mapa_Vectorial) return 0;
      TBalizas* b = Crea_Balizas_Mapa();
      const int r = b->Anyade_Elemento(e, opciones);
      // The companion file is written at once, but only when the waypoints were really added.
      if (r) {
        DString error;
        b->Gravate(error, nullptr);
      }
      return r;
    }
    case TIPO_ELEM_VUELO: {
      if (Mapa_Vectorial) break;
      auto* t = dynamic_cast<TVolGPS*>(e);
      if (!t) return 0;
      TVolGPS* propio = Crea_Track_Mapa();
      // The name is saved around the copy so that Gravate writes the map's own companion file,
      // whatever name Copia leaves in the object.
      const TStringNomFitx nombre = propio->Fichero;
      propio->Copia(*t, 0, t->Num_Puntos() - 1);
      propio->Fichero = nombre;
      DString error;
      propio->Gravate(error, nullptr);
      delete t;
      return 1;
    }
    case TIPO_ELEM_FOTOS:
      // Creating the container also changes how the map lists its children: from now on
      // Lista_Hijos and Num_Hijos look only there.
      if (!Submapas) Submapas = new TVecSubMapas;
      Submapas->Otros.Inserta(e);
      e->Asigna_Padre(this);
      return 1;
    default: break;
  }
  return Mapa_Vectorial ? Mapa_Vectorial->Anyade_Elemento(e, opciones) : 0;
}

// Searches Otros only, so map layers cannot be removed this way. Quita_Elem detaches the element
// without destroying it, as Mueve_Hijo also relies on, so the object outlives the call.
bool TMapa::Quita_Elemento(TElementoGPS* e) {
  if (!Submapas) return false;
  VectorP<TElementoGPS>& l = Submapas->Otros;
  for (int i = l.Primer_Indice() + l.Num_Elems() - 1; i >= l.Primer_Indice(); --i)
    if (l.Existe(i) && &l.Elem(i) == e) {
      l.Quita_Elem(i);
      return true;
    }
  return false;
}

// The requested level is ignored and a full load is made; the error text and the missing-file flag
// stay local.
bool TMapa::Carga_Nivel(int) {
  DString error;
  bool falta = false;
  return Carga(1, error, falta, false, nullptr);
}

bool TMapa::Crea_Menu_Contextual(TVectorComandas& c, int flags) {
  // Bit 0 asks for the short menu and bit 1 for the variant with command 123 and without 303; a
  // value of 3 combines them.
  const bool corto = flags & 1;
  const bool segundo = flags & 2;
  c.Anyade_Comanda(354);
  if (Mapa_Vectorial) c.Anyade_Comanda(1610);
  DString nombre;
  Nombre(nombre);
  const bool padre_mapa = Padre() && Padre()->Tipo == TIPO_ELEM_MAPA;
  // The file commands need a map with a name of its own. Text 143 is the name Calibra_Rectangulo
  // gives to virtual maps, and a layer inside another map is handled through its parent.
  if (!nombre.Es_Vacia() && !(nombre == Idioma_Mapas.Texto(143)) && !padre_mapa) {
    DString caption(Idioma_Menu.Texto(52));
    caption.Anade_Texto("  (");
    caption.Anade(nombre);
    caption.Anade_Texto(")");
    c.Anyade_Comanda(353, false, caption.Texto());
    if (!Fichero.Es_Extension("MPVF")) {
      if (Esta_Modificado()) c.Anyade_Comanda(374);
      c.Anyade_Comanda(363);
    }
    if (Tipo_Origen() == 3) c.Anyade_Comanda(368);
  }
  c.Anyade_Comanda(10);
  if (!corto) {
    c.Anyade_Comanda(329);
    c.Anyade_Comanda(339);
  }
  if (segundo) c.Anyade_Comanda(123);
  if (!corto) c.Anyade_Comanda(356);
  c.Anyade_Comanda(10);
  // Shared by the short and the full menu, which differ only in command 355.
  auto mapas = [&](bool con_355) {
    auto* s = new TVectorComandas;
    if (con_355) s->Anyade_Comanda(355);
    s->Anyade_Comanda(358);
    s->Anyade_Comanda(357);
    s->Anyade_Comanda(10);
    if (!segundo) s->Anyade_Comanda(303);
    c.Anyade_Submenu(Idioma_Mapas.Texto(91), s);
  };
  if (!corto) {
    auto* ventanas = new TVectorComandas;
    for (int id : {359, 362, 364, 365}) ventanas->Anyade_Comanda(id);
    if (!Mapa_Vectorial) ventanas->Anyade_Comanda(373);
    c.Anyade_Submenu(Idioma_Windows.Texto(23), ventanas);
    auto* otro = new TVectorComandas;
    otro->Anyade_Comanda(360);
    c.Anyade_Submenu(Idioma_DorodEDE.Texto(96), otro);
    mapas(true);
  } else {
    mapas(false);
  }
  // Commands read from the definition's ContextMenu section go last, as copies, so the map keeps
  // its own set for the next menu.
  if (Menu_Contextual) c.Anade_Copias(*Menu_Contextual);
  return true;
}
