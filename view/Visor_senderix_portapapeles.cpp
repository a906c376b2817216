// The viewer's clipboard: copy (of the selected stretch of a track or of
// the edited line when one is selected), cut, paste with the conversion of
// an element the target cannot hold as it is (a track pasted on the routes
// becomes a route, a route on the tracks a track, a waypoint on a drawing's
// layer a symbol line, a layer on a track list a track), the section under the
// cursor copied, and the files attached to elements and the photos opened,
// deleted and refreshed.
#include <cmath>
#include <string>

#include "Capas_polilineas.h"
#include "Cjto_fotos.h"
#include "Proceso_lento.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Conversiones.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Libro_de_vuelo.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Portapapeles.h"
#include "Ruta.h"
#include "Tramos_track.h"
#include "Visor_senderix.h"

namespace {

// A route of n waypoints spread evenly by distance along the track.
TRuta* Ruta_Repartida(TVolGPS& t, int n) {
  const int puntos = t.Num_Puntos();
  // A null result makes Convierte_Elemento report that no conversion was done.
  if (puntos < 2) return nullptr;
  auto* r = new TRuta(nullptr);
  const double total = t.Distancia_Punto(puntos - 1);
  for (int k = 0; k < n; ++k) {
    // Dividing by n - 1 puts the first waypoint at the start and the last at the end, so n must be
    // at least 2. With 9000 m and n = 4 the distances asked for are 0, 3000, 6000 and 9000. A
    // track of zero length is spread by index instead: 10 points and n = 4 give points 0, 3, 6 and
    // 9.
    const int i = total > 0 ? t.Indice_Punto_Distancia(total * k / (n - 1)) : (puntos - 1) * k / (n - 1);
    // Keeps the index usable whatever the distance lookup returns at the two ends.
    const int j = std::clamp(i, 0, puntos - 1);
    DString nombre;
    nombre.Formatea("RP%03d", k + 1);
    r->Anyade_Baliza(t.Punto(j).Coord, nombre.Texto());
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------- copy and cut

TElementoGPS* TVisor_Senderix::Track_De_Cabecera(TElementoGPS* cabecera) {
  // The header keeps ownership of the track; an element of another kind, or null, gives null.
  auto* c = dynamic_cast<TCabeceraVol*>(cabecera);
  return c ? c->Track.get() : nullptr;
}

// Chooses what a copy really takes. The result is elem itself, the track of a header, or a stretch
// built here and owned by temporal, so the caller must keep temporal alive while it uses the
// pointer and must not delete the result. Only the active element is narrowed to a selection;
// another one is returned whole.
TElementoGPS* TVisor_Senderix::Parte_A_Copiar(TElementoGPS* elem, std::unique_ptr<TElementoGPS>& temporal) {
  if (!elem || elem != Activo()) return elem;
  if (elem->Tipo == TIPO_ELEM_VUELO) {
    const TIntervaloTrack iv = Intervalo_Track();
    if (!iv.Vacio()) {
      auto* parte = new TVolGPS(nullptr);
      // Handed to temporal before it is filled, so the stretch is freed on whichever path leaves
      // the method.
      temporal.reset(parte);
      auto& t = static_cast<TVolGPS&>(*elem);
      // A stretch of a single point copies the whole track.
      if (t.Crea_Subtrack(*parte, iv) && parte->Num_Puntos() >= 2) return parte;
      // Drops the stretch that was too short; control then goes on to the edited line below.
      temporal.reset();
    }
  } else if (elem->Tipo == TIPO_ELEM_CABECERA_VUELO) {
    if (TElementoGPS* track = Track_De_Cabecera(elem)) return track;
  }
  if (Cjto_Editado) {
    TCjtoPolilineasCoords& cjto = *Cjto_Editado;
    TPolilineaCoords* p = cjto.Editada();
    if (p && cjto.Vertice_Hasta != cjto.Vertice_Desde && cjto.Vertice_Hasta != -1 && cjto.Vertice_Desde >= 0) {
      auto* tramo = new TPolilineaCoords(nullptr);
      // The line is copied whole and then emptied of its points, so the stretch keeps the rest of
      // what Copia carries over.
      tramo->Copia(*p);
      tramo->Puntos.Vacia();
      // Both ends are included: vertices 2 to 5 give four points. The second test stops at the
      // line's end if the selection reaches beyond it.
      for (int i = cjto.Vertice_Desde; i <= cjto.Vertice_Hasta && i < p->Num_Puntos(); ++i)
        tramo->Anyade_Punto(p->Punto(i));
      tramo->Calcula_Limites();
      temporal.reset(tramo);
      return tramo;
    }
  }
  return elem;
}

// Returns the clipboard's own bits for what was stored, 0 when nothing was. A stretch built for
// the copy lives until this method returns.
int TVisor_Senderix::Copia_Portapapeles(TElementoGPS* elem) {
  if (!elem || !Portapapeles) return 0;
  std::unique_ptr<TElementoGPS> temporal;
  TElementoGPS* copia = Parte_A_Copiar(elem, temporal);
  return Portapapeles->Copia(copia, "");
}

bool TVisor_Senderix::Corta_Portapapeles(TElementoGPS* elem) {
  if (!elem || !Portapapeles) return false;
  // The whole element is copied, without Parte_A_Copiar, because the whole element is what gets
  // deleted below.
  const int puestos = Portapapeles->Copia(elem, "");
  // Only what reached the clipboard leaves the document.
  if (!(puestos & (portapapeles::COPIA_FICHEROS | portapapeles::COPIA_PROPIO_DATOS))) return false;
  // Borra_Elemento can still refuse, for instance an element with a lock count; the result is then
  // false although the clipboard already holds the copy.
  return Borra_Elemento(elem);
}

bool TVisor_Senderix::Copia_Tramo_Cursor() {
  int punto = -1;
  // Uses the pixel stored when the button was released, not where the pointer is now.
  TVolGPS* track = Track_En_Pixel(Posicion_Menu, punto);
  if (!track) return false;
  TVolGPS& t = *track;
  // Walks back from the cursor to the nearest point that carries section data, or to point 0 if
  // there is none. With such points at 0, 40 and 90 and the cursor on 55, the section starts at
  // 40.
  int inicio = punto;
  while (inicio > 0 && !(t.Existe_Punto(inicio) && t.Punto(inicio).Datos_Tramo)) --inicio;
  const int fin = std::min(t.Fin_Tramo(punto), t.Num_Puntos() - 1);
  TVolGPS copia(nullptr);
  copia.Copia(t, inicio, fin);
  copia.Recalculate(true);
  // The local copy is not the active element, so Parte_A_Copiar passes it on whole even when an
  // interval is selected.
  return Copia_Portapapeles(&copia) != 0;
}

// ---------------------------------------------------------------- paste

bool TVisor_Senderix::Pega_Portapapeles(TElementoGPS* destino) {
  if (!Portapapeles) return false;
  // Without a target the active element receives the paste, and without that the viewer itself.
  if (!destino) destino = Activo();
  if (!destino) destino = this;
  plat::Busy_Cursor_Guard espera;
  TElementoGPS* pegado = nullptr;
  Vector<DString> nombres(5, 5);
  // Gives back either an element, which this method must then hand over or delete, or a list of
  // file names to open.
  Portapapeles->Pega(pegado, nombres);
  if (pegado) {
    // A destination that takes the element may delete it (a track merges
    // the pasted one): its kind is read before.
    const int tipo = pegado->Tipo;
    if (destino->Anyade_Elemento(pegado, 0)) {
      // A track taken by the routes was only read (and the set may have
      // converted and deleted another element): never named afterwards.
      if (tipo == TIPO_ELEM_VUELO && destino->Tipo == TIPO_ELEM_VEC_RUTAS) delete pegado;
      // Null is passed because the target may already have deleted the pasted element.
      Datos_Cambiados(nullptr);
      return true;
    }
    TElementoGPS* nuevo = nullptr;
    // Tried only after the target refused the element as it is. A conversion leaves pegado
    // untouched, so it is deleted here; nuevo stays null when the result was put straight into the
    // target.
    if (Convierte_Elemento(pegado, destino, destino->Tipo_Hijos(), nuevo)) {
      if (nuevo && !destino->Anyade_Elemento(nuevo, 0)) delete nuevo;
      delete pegado;
      Datos_Cambiados(nullptr);
      return true;
    }
    // Last resort: the document takes the element unconverted. If it refuses too, the element is
    // still owned here and is deleted.
    if (Anyade_Elemento(pegado, 0)) {
      Datos_Cambiados(pegado);
      return true;
    }
    delete pegado;
    return false;
  }
  // Reached only when the clipboard gave no element. The result tells whether there were names,
  // not whether the files opened.
  for (int i = 0; i < nombres.Num_Elems(); ++i) Abre_Fichero_Tipo(nombres.Elem(i).Texto(), false, 0, nullptr);
  return nombres.Num_Elems() > 0;
}

// ---------------------------------------------------------------- conversion

bool TVisor_Senderix::Convierte_Elemento(TElementoGPS* origen, TElementoGPS* destino, int tipo, TElementoGPS*& nuevo) {
  // On true, nuevo is either a new element the caller owns, or null when the work was done
  // directly on destino. The origin is never deleted here, and nuevo is cleared at once so that a
  // false return leaves no stale pointer.
  nuevo = nullptr;
  if (!origen || origen->Tipo == tipo) return false;
  switch (origen->Tipo) {
    case TIPO_ELEM_VUELO: {
      auto& t = static_cast<TVolGPS&>(*origen);
      // Must come before the test on tipo, which would turn the track away. The track only
      // supplies positions for the photos, so nuevo stays null.
      if (destino && (destino->Tipo == TIPO_ELEM_FOTOS || destino->Tipo == TIPO_ELEM_FOTO)) {
        Geoposiciona_Carpeta(t, destino);
        return true;
      }
      if (tipo != TIPO_ELEM_RUTA) return false;
      std::string puntos = std::to_string(Puntos_Ruta_Defecto);
      if (!Pregunta_Texto(Idioma_DorodEDE.Texto(1), Idioma_Rutas.Texto(36), puntos)) return false;
      // Text that is not a number reads as 0. A count below Min_Puntos_Ruta is replaced by the
      // default, not raised to the minimum.
      int n = std::atoi(puntos.c_str());
      if (n < Min_Puntos_Ruta) n = Puntos_Ruta_Defecto;
      // An optimizer, when one is set, chooses the waypoints; otherwise they are spread evenly.
      TRuta* r = Optimizador_Ruta ? Optimizador_Ruta(t, n) : Ruta_Repartida(t, n);
      if (!r) return false;
      nuevo = r;
      return true;
    }
    case TIPO_ELEM_RUTA: {
      if (tipo != TIPO_ELEM_VUELO) return false;
      auto& r = static_cast<TRuta&>(*origen);
      auto* t = new TVolGPS(nullptr);
      // Indices start at Primer_Indice, which need not be 0, and gaps in the list are skipped.
      // Only the coordinates pass to the track points.
      for (int i = r.Primer_Indice(); i < r.Primer_Indice() + r.Num_Balizas(); ++i) {
        if (!r.Existe_Baliza(i)) continue;
        auto* p = new TPuntVol;
        p->Coord = r.Baliza(i).Coord;
        t->Anyade_Punto(p, false, false);
      }
      t->Recalculate(true);
      nuevo = t;
      return true;
    }
    case TIPO_ELEM_BALIZA: {
      auto& b = static_cast<TBaliza&>(*origen);
      TCjtoPolilineasCoords* dibujo = nullptr;
      int capa = 0;
      // On a map the line goes to the active layer of its vector drawing; on a layer, to that
      // layer in the drawing that contains it. With other targets dibujo stays null and the
      // conversion is refused.
      if (destino && destino->Tipo == TIPO_ELEM_MAPA) {
        dibujo = Lineas_Mapa_Vectorial(static_cast<TMapa*>(destino));
        if (dibujo) capa = dibujo->Capas.Id_Capa_Activa();
      } else if (destino && destino->Tipo == TIPO_ELEM_CAPA) {
        dibujo = Dibujo_De(destino);
        capa = static_cast<TCapaPolilineas*>(destino)->Id;
      }
      if (!dibujo) return false;
      auto* linea = new TPolilineaCoords(dibujo);
      // The drawing holds the line from here on, so it is not returned in nuevo, which would make
      // the caller add it again.
      dibujo->Anyade_Polilinea(linea);
      Baliza_a_Polilinea(b, *linea, capa);
      linea->Capa = dibujo->Capas.Busca_Capa(capa);
      // The limits are recalculated only once the line has its points.
      dibujo->Recalcula_Limites();
      dibujo->Marca_Modificado();
      Datos_Cambiados(nullptr);
      return true;
    }
    case TIPO_ELEM_BALIZAS: {
      auto& l = static_cast<TBalizas&>(*origen);
      if (destino && destino->Tipo == TIPO_ELEM_MAPA) {
        TCjtoPolilineasCoords* dibujo = Lineas_Mapa_Vectorial(static_cast<TMapa*>(destino));
        if (!dibujo) return false;
        Balizas_a_Polilineas(l, *dibujo, -1);
        dibujo->Recalcula_Limites();
        dibujo->Marca_Modificado();
        destino->Marca_Modificado();
        Datos_Cambiados(destino);
        return true;
      }
      if (destino && destino->Tipo == TIPO_ELEM_CAPA) {
        TCjtoPolilineasCoords* dibujo = Dibujo_De(destino);
        if (!dibujo) return false;
        Balizas_a_Polilineas(l, *dibujo, static_cast<TCapaPolilineas*>(destino)->Id);
        dibujo->Recalcula_Limites();
        dibujo->Marca_Modificado();
        Datos_Cambiados(nullptr);
        return true;
      }
      return false;
    }
    case TIPO_ELEM_TRAMO: {
      auto* tramo = dynamic_cast<TTramoTrack*>(origen);
      // A section only refers to a stretch of its track, so without the track or a start index
      // there is nothing to convert.
      if (!tramo || !tramo->Vuelo || tramo->Indice_Inicio < 0) return false;
      if (tipo == TIPO_ELEM_POLILINEA) {
        auto* linea = new TPolilineaCoords(nullptr);
        // Holds the track while its points are read; the lock is released when the block returns.
        TThreadBlockElem bloqueo(tramo->Vuelo, false);
        Track_a_Polilinea_PK(*tramo->Vuelo, *linea, tramo->Indice_Inicio, tramo->Indice_Fin);
        linea->Calcula_Limites();
        nuevo = linea;
        return true;
      }
      // A thermal dropped on waypoints becomes a single waypoint at the place where the section
      // starts.
      if (tramo->Tipo_Tramo == TTramoTrack::kTermica && destino &&
          (destino->Tipo == TIPO_ELEM_BALIZAS || destino->Tipo == TIPO_ELEM_VEC_BALIZAS)) {
        auto* b = new TBaliza(nullptr);
        b->Nombre_Baliza = Idioma_Vuelos.Texto(185);
        b->Coord = tramo->Coord_Inicio;
        nuevo = b;
        return true;
      }
      return false;
    }
    case TIPO_ELEM_CAPA: {
      auto& capa = static_cast<TCapaPolilineas&>(*origen);
      // The layer's lines are reached through its drawing, so a layer with no drawing among its
      // ancestors cannot be converted.
      TCjtoPolilineasCoords* dibujo = Dibujo_De(origen);
      if (!dibujo) return false;
      if (destino && destino->Tipo == TIPO_ELEM_CAPA) {
        // Onto a layer of its own drawing: nothing.
        TCjtoPolilineasCoords* otro = Dibujo_De(destino);
        if (otro && otro != dibujo) {
          Copia_Capa(*dibujo, capa, *otro, static_cast<TCapaPolilineas*>(destino));
          Datos_Cambiados(nullptr);
          otro->Marca_Modificado();
        }
        return false;
      }
      if (destino && destino->Tipo == TIPO_ELEM_CAPAS) {
        TCjtoPolilineasCoords* otro = Dibujo_De(destino);
        // The layer is copied only if its id is free in the target: a layer with id 3 is not added
        // to a list that already has an id 3.
        if (otro && otro != dibujo && !static_cast<TCapasPolilineas*>(destino)->Busca_Capa(capa.Id)) {
          Copia_Capa(*dibujo, capa, *otro, nullptr);
          Datos_Cambiados(nullptr);
          otro->Marca_Modificado();
        }
        return false;
      }
      if (tipo == TIPO_ELEM_VUELO) {
        auto* t = new TVolGPS(nullptr);
        // The track is published in nuevo only on success; on failure it is freed here and nuevo
        // stays null.
        if (!Capa_a_Track(*dibujo, capa.Id, *t)) {
          delete t;
          return false;
        }
        nuevo = t;
        return true;
      }
      if (tipo == TIPO_ELEM_BALIZAS) {
        plat::Busy_Cursor_Guard espera;
        auto* l = new TBalizas(nullptr, 0);
        if (!Puntos_Capa_a_Balizas(*dibujo, capa.Id, *l)) {
          delete l;
          return false;
        }
        nuevo = l;
        return true;
      }
      return false;
    }
    default: return false;
  }
}

TCjtoPolilineasCoords* TVisor_Senderix::Dibujo_De(TElementoGPS* elem) {
  // The search starts at the parent and returns the nearest drawing above, so a drawing passed as
  // elem is not its own answer.
  for (TElementoGPS* e = elem ? elem->Padre() : nullptr; e; e = e->Padre())
    if (auto* dibujo = dynamic_cast<TCjtoPolilineasCoords*>(e)) return dibujo;
  return nullptr;
}

// ---------------------------------------------------------------- attachments and photos

bool TVisor_Senderix::Abre_Adjunto(TElementoGPS* elem) {
  if (!elem) return false;
  if (auto* f = dynamic_cast<TFitxCont*>(elem); f && f->Contenedor_Padre) {
    TContenedor& c = *f->Contenedor_Padre;
    // The file is recognised by its address within the container, and what is opened is the
    // attachments of the container's owner.
    for (int i = c.Primer_Indice(); i < c.Primer_Indice() + c.Num_Elems(); ++i)
      if (c.Existe(i) && &c.Elem(i) == f) Abre_Adjuntos(c.Propietario, Modo_Adjunto_Abrir);
    return true;
  }
  if (elem->Tipo == TIPO_ELEM_SHAPES) return plat::Shell_Open(elem->Fichero.Texto());
  return false;
}

bool TVisor_Senderix::Borra_Adjunto(TElementoGPS* elem) {
  auto* f = dynamic_cast<TFitxCont*>(elem);
  if (!f || !f->Contenedor_Padre) return false;
  TContenedor* c = f->Contenedor_Padre;
  // Read before the removal, as the container may be deleted below.
  TElementoGPS* propietario = c->Propietario;
  if (!c->Quita(f)) return false;
  if (propietario) {
    // A track point does not keep an empty container. The comparison with Adjuntos makes sure that
    // the one deleted is the point's own; c must not be used after that.
    if (auto* p = dynamic_cast<TPuntVol*>(propietario); p && c->Num_Elems() == 0 && p->Adjuntos == c) {
      delete p->Adjuntos;
      p->Adjuntos = nullptr;
    }
    propietario->Marca_Modificado();
  }
  Datos_Cambiados(nullptr);
  return true;
}

void TVisor_Senderix::Abre_Foto(TElementoGPS* foto) {
  auto* f = dynamic_cast<TFoto*>(foto);
  if (!f) return;
  TContenedor contenedor(f);
  contenedor.Anyade_Fichero(f->Fichero.Texto(), "", ADJUNTO_IMAGEN);
  Abre_Imagen_Adjunta(f, f->Fichero.Texto(), 0);
}

TFotos* TVisor_Senderix::Carpeta_Foto(TElementoGPS* foto, int& indice) {
  // The index stays -1 whenever null is returned. A valid one refers to the returned folder's
  // Fotos list and holds only until that list changes.
  indice = -1;
  if (!Fotos || !foto) return nullptr;
  for (TFotos* carpeta : Fotos->Carpetas) {
    if (!carpeta) continue;
    const int i = carpeta->Fotos.Busca(static_cast<TFoto*>(foto));
    if (i >= 0 && dynamic_cast<TFoto*>(foto)) {
      indice = i;
      return carpeta;
    }
  }
  return nullptr;
}

bool TVisor_Senderix::Borra_Foto(TElementoGPS* foto) {
  int i = -1;
  TFotos* carpeta = Carpeta_Foto(foto, i);
  if (!carpeta) return false;
  VectorP<TElementoGPS> modificados(10, 10, false);
  // Gathers the modified elements of the whole photo set, not just this folder. If the user
  // cancels the question, nothing has been removed yet.
  Fotos->Lista_Modificados(modificados);
  if (modificados.Num_Elems() > 0 && !Pregunta_Guardar_Lista(modificados)) return false;
  // Both references are dropped before the photo is deleted, or they would point to freed memory.
  if (Senyalado_.Elemento == foto) Pon_Senyalado(nullptr);
  if (Activo_.Elemento == foto) Pon_Activo(nullptr);
  carpeta->Fotos.Borra_Elem(i);
  Selecciona_Elemento(nullptr);
  Set_Polilinea_Editada(nullptr);
  Datos_Cambiados(nullptr);
  return true;
}

bool TVisor_Senderix::Refresca_Foto(TElementoGPS* foto) {
  int i = -1;
  TFotos* carpeta = Carpeta_Foto(foto, i);
  if (!carpeta) return false;
  // Quita_Elem takes the photo out without deleting it, and adding the same object again makes the
  // folder handle it as a new arrival.
  TFoto* f = carpeta->Fotos.Quita_Elem(i);
  carpeta->Anyade_Foto(f);
  Datos_Cambiados(nullptr);
  return true;
}

bool TVisor_Senderix::Ejecuta_Comando_Portapapeles(int id, TElementoGPS* elem) {
  // True means that the id belongs here, even if the operation did nothing; false leaves the
  // command to the caller.
  switch (id) {
    case 1906: Copia_Portapapeles(elem ? elem : Activo()); return true;
    case 1907: Corta_Portapapeles(elem ? elem : Activo()); return true;
    // elem is passed even when null, because Pega_Portapapeles chooses its own fallback target.
    case 1908: Pega_Portapapeles(elem); return true;
    case 789: Copia_Tramo_Cursor(); return true;
    case 2000: Abre_Adjunto(elem ? elem : Activo()); return true;
    case 2001: Borra_Adjunto(elem ? elem : Activo()); return true;
    case 2350: Abre_Foto(elem ? elem : Activo()); return true;
    case 2351: {
      TElementoGPS* e = elem ? elem : Activo();
      // One command serves both kinds: a folder is closed, while anything else is tried as a
      // photo, and Borra_Foto ignores what is in no folder.
      if (auto* carpeta = dynamic_cast<TFotos*>(e)) Cierra_Carpeta_Fotos(carpeta);
      else Borra_Foto(e);
      return true;
    }
    case 2355: Refresca_Foto(elem ? elem : Activo()); return true;
    default: return false;
  }
}

bool TVisor_Senderix::Cierra_Carpeta_Fotos(TFotos* carpeta) {
  if (!Fotos || !carpeta || !Fotos->Contiene_Elemento(carpeta)) return false;
  VectorP<TElementoGPS> modificados(10, 10, false);
  carpeta->Lista_Fotos_Modificadas(modificados);
  // Asked before anything changes, so a cancel leaves the folder and the selection as they were.
  if (modificados.Num_Elems() > 0 && !Pregunta_Guardar_Lista(modificados)) return false;
  if (Senyalado_.Elemento && carpeta->Contiene_Elemento(Senyalado_.Elemento)) Pon_Senyalado(nullptr);
  // The active element may be the folder itself or something inside it; both would be left
  // dangling by the delete.
  if (Activo_.Elemento && (Activo_.Elemento == carpeta || carpeta->Contiene_Elemento(Activo_.Elemento)))
    Pon_Activo(nullptr);
  {
    // The inner block limits the lock to the removal from the set, so it is released before the
    // folder is deleted.
    TThreadBlockElem bloqueo(Fotos.get(), true);
    if (!Fotos->Quita_Elemento(carpeta)) return false;
  }
  // Once out of the set the folder has no other owner here, so this method must delete it.
  delete carpeta;
  Selecciona_Elemento(nullptr);
  Datos_Cambiados(nullptr);
  return true;
}

void TVisor_Senderix::Geoposiciona_Carpeta(TVolGPS& track, TElementoGPS* destino) {
  // Without an assistant set, the call does nothing.
  if (!destino || !Asistente_Fotos) return;
  if (destino->Tipo == TIPO_ELEM_FOTO) {
    // The assistant receives either a folder or a single photo, with null for the other.
    Asistente_Fotos(track, nullptr, static_cast<TFoto*>(destino));
  } else {
    auto* carpeta = dynamic_cast<TFotos*>(destino);
    // An empty folder ends here, without opening the assistant or announcing a change.
    if (!carpeta || carpeta->Num_Fotos() == 0) return;
    Asistente_Fotos(track, carpeta, nullptr);
  }
  Datos_Cambiados(nullptr);
  Pide_Repintado(nullptr);
}
