// The track tools of the viewer's element commands: tracks made from routes,
// the stretch of a track along a route, routes optimised from tracks, point
// reduction, trimming and clean-up, ground altitudes from the reliefs,
// splitting at time gaps, wind, reversal and the section marks. Each tool
// checks that its element is of its class and does nothing otherwise; the
// tools that change points ask about losing the track's signature first.
// The track class does the point work, under its writer lock.
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Datos_extra_campos.h"
#include "Deshacer.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Reductor_puntos_tracks.h"
#include "Ruta.h"
#include "Tramos_track.h"
#include "Visor_senderix.h"
#include "Visor_senderix_servicios.h"

namespace {

// The per-point field of command 2211.
constexpr const char* Clave_Aceleracion_Tangencial = "TrkPnt::normal";
constexpr const char* Caption_Aceleracion_Tangencial = "Acc. Tangencial";
constexpr int Magnitud_Aceleracion = 33;

// Guards optimizador, which one thread may replace while another is fetching it.
std::mutex cerrojo_optimizador;
visor_senderix::TOptimizadorRuta optimizador;


DString Nombre_Sin_Extension(const TStringNomFitx& f) { return TStringNomFitx(f.Nombre()).Nombre_Sin_Extension(); }

// The points of a track as they were before an offset: undoing puts them
// back, while the track is still the one of the document it was.
class TUndoDesplazaTrack : public TUndoVirtual {
 public:
  // Copies the existing points with their indices, under the reader lock. The element id is kept
  // beside the pointer because a later track could be created at the same address.
  TUndoDesplazaTrack(TVisor_Senderix& v, TVolGPS& t) : v_(v), track_(&t), id_(t.Id_Elemento()) {
    TThreadBlockElem bloqueo(&t, false);
    for (int i = 0; i < t.Num_Puntos(); ++i) {
      if (!t.Existe_Punto(i)) continue;
      const TPuntVol& p = t.Punto(i);
      puntos_.push_back({i, p.Coord, p.Alt_GPS, p.Alt_Baro, p.Hora});
    }
  }
  bool Deshace() override {
    // The stored pointer is only a key here: Busca_Track must find it in the document before it is
    // used, and the id then rules out a different track at that address. Returns false if either
    // check fails.
    TVolGPS* t = v_.Busca_Track(track_);
    if (!t || t->Id_Elemento() != id_) return false;
    {
      TThreadBlockElem bloqueo(t, true);
      for (const Punto& q : puntos_) {
        // Points are matched by index; one that has since gone is skipped and the rest are still
        // restored.
        if (!t->Existe_Punto(q.indice)) continue;
        TPuntVol& p = t->Punto(q.indice);
        p.Coord = q.coord;
        p.Alt_GPS = q.alt_gps;
        p.Alt_Baro = q.alt_baro;
        p.Hora = q.hora;
      }
    }
    // The projected positions and the computed values came from the shifted points, so both are
    // discarded and worked out again once the writer lock is released.
    t->Proyeccion.Borra_Proyeccion();
    t->Recalculo_Pendiente = true;
    t->Recalculate(true);
    t->Marca_Modificado();
    v_.Datos_Cambiados(t);
    return true;
  }

 private:
  struct Punto {
    int indice;
    TPuntoCoord coord;
    float alt_gps, alt_baro;
    TTempsUTC hora;
  };
  TVisor_Senderix& v_;
  TVolGPS* track_;
  uint64_t id_;
  std::vector<Punto> puntos_;
};

// Shifts every point by what the offset dialog asks; undo brings the points back.
void Desplaza_Track(TVisor_Senderix& v, TVolGPS* t) {
  // Each question comes before any change, so refusing the signature warning or cancelling the
  // dialog leaves the track as it was.
  if (!t || !v.Pregunta_Perder_Firma(t, true)) return;
  vector2D xy{0.0, 0.0};
  double altura = 0.0, baro = 0.0, tiempo = 0.0;
  if (!visor_senderix::Pregunta_Desplazamiento(xy, altura, baro, tiempo, Idioma_Vuelos.Texto(107), true, true, true,
                                               false))
    return;
  // Must be built before Desplaza, since its constructor copies the points as they are at that
  // moment.
  auto paso = std::make_unique<TUndoDesplazaTrack>(v, *t);
  t->Desplaza(xy.x, xy.y, altura, baro, TDifTemps(tiempo));
  // The undo list owns the step once it accepts it. If it refuses, paso frees the step and the
  // shift stays without an undo.
  if (v.Undo_Elementos.Anota_Edicion_Raster(paso.get())) paso.release();
  v.Datos_Cambiados(t);
  v.Repinta(&Repintado_Normal);
}

}  // namespace

void visor_senderix::Pon_Optimizador_Rutas(TOptimizadorRuta f) {
  std::lock_guard<std::mutex> l(cerrojo_optimizador);
  optimizador = std::move(f);
}

// ---------------------------------------------------------------- document operations

void TDatos_Senderix::Ruta_A_Track(TRuta& ruta, TVolGPS& track) {
  {
    // Points already in the track are dropped first, so the result holds the route's points alone.
    TThreadBlockElem bloqueo(&track, true);
    track.Puntos.Vacia();
  }
  const int primero = ruta.Primer_Indice(), n = ruta.Num_Balizas();
  bool por_carretera = false;
  // A single waypoint whose leg has points of its own is enough to set the flag for the whole
  // route.
  for (int k = primero; k < primero + n; ++k)
    if (ruta.Existe_Baliza(k) && ruta.Elem(k).Tramo && ruta.Elem(k).Tramo->Num_Puntos() > 0) por_carretera = true;
  // Appends a point to the track, which owns it from then on, and returns it so that a section
  // mark can be attached.
  auto nuevo = [&track](const TPuntoCoord& c, float altitud) {
    auto* p = new TPuntVol(&track);
    p->Coord = c;
    p->Pon_Altitudes(altitud);
    track.Inserta_Punto(p, -1, false);
    return p;
  };
  // Marks the point as the start of a section named after the waypoint. The leg and profile points
  // in between get no mark.
  auto tramo = [](TPuntVol* p, const TBaliza& b) {
    p->Datos_Tramo = new TDatosTramoTrack;
    p->Datos_Tramo->Nombre = b.Nombre_Baliza;
  };
  // The stored profile is used only when no leg has points of its own. Otherwise the track goes
  // waypoint by waypoint, each followed by the points of its leg.
  if (!ruta.Perfil || por_carretera) {
    for (int k = primero; k < primero + n; ++k) {
      if (!ruta.Existe_Baliza(k)) continue;
      TBaliza& b = ruta.Elem(k);
      tramo(nuevo(b.Coord, b.Coord.Altitud), b);
      if (b.Tramo)
        for (int j = b.Tramo->Puntos.Primer_Indice(); j < b.Tramo->Puntos.Primer_Indice() + b.Tramo->Num_Puntos();
             ++j)
          nuevo(b.Tramo->Punto(j), b.Tramo->Punto(j).Altitud);
    }
  } else {
    TPolilineaCoords& perfil = *ruta.Perfil;
    for (int j = perfil.Puntos.Primer_Indice(); j < perfil.Puntos.Primer_Indice() + perfil.Num_Puntos(); ++j) {
      const TPuntoCoord& c = perfil.Punto(j);
      TPuntVol* p = nuevo(c, c.Altitud);
      // Profile points that stand for a waypoint carry its position added to Marca_Perfil; lower
      // values are points in between. With primero 0, Marca_Perfil + 3 leads to waypoint 3, which
      // is checked before its name is taken.
      if (c.Valor_Punto >= Marca_Perfil) {
        const int k = primero + int(c.Valor_Punto - Marca_Perfil);
        if (ruta.Existe_Baliza(k)) tramo(p, ruta.Elem(k));
      }
    }
  }
  track.Color = ruta.Color;
  // A name set by the caller is kept; only a nameless track takes the route's name with the .trk
  // extension.
  if (track.Fichero.Es_Vacio())
    track.Fichero = TStringNomFitx(DString(Nombre_Sin_Extension(ruta.Fichero)).Anade_Texto(".trk"));
  if (config && config->TipoPrograma.Valor() == 0) {
    DString mensaje;
    Alturas_DEM_Track(track, mensaje, false, false);
  }
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // The route has no times of its own, so the points get times that start now and follow from
  // Velocidad_Track_Ruta.
  track.Asigna_Tiempos_Velocidad(ahora, Velocidad_Track_Ruta);
}

// Finds the track point near each waypoint in route order and copies the stretch from the first
// match to the last. Matches at 10, 40 and 90 give points 10 to 90. nuevo is not touched when the
// result is false.
bool TDatos_Senderix::Tramo_Track_Ruta(TVolGPS& origen, TRuta& ruta, TVolGPS& nuevo) {
  int desde = 0, inicio = -1, fin = -1;
  for (int k = ruta.Primer_Indice(); k < ruta.Primer_Indice() + ruta.Num_Balizas(); ++k) {
    if (!ruta.Existe_Baliza(k)) continue;
    // The search begins at the previous match, so the track has to pass the waypoints in the
    // route's order. One waypoint with no point within Distancia_Tramo_Ruta makes the whole search
    // fail.
    const int i = origen.Punto_Mas_Cercano(desde, ruta.Elem(k).Coord, Distancia_Tramo_Ruta);
    if (i < 0) return false;
    if (inicio < 0) inicio = i;
    desde = fin = i;
  }
  // A route with no waypoints never sets inicio, so there is nothing to copy.
  if (inicio < 0) return false;
  nuevo.Copia(origen, inicio, fin);
  return true;
}

TRuta* TDatos_Senderix::Ruta_Optimizada(TVolGPS& track, int tipo, double parametro) {
  visor_senderix::TOptimizadorRuta f;
  {
    // The function is copied under the lock and run outside it, so a long optimisation neither
    // blocks Pon_Optimizador_Rutas nor is affected by a replacement.
    std::lock_guard<std::mutex> l(cerrojo_optimizador);
    f = optimizador;
  }
  // With no optimiser registered it leaves before a route is created or the wait window opens.
  if (!f) return nullptr;
  auto* ruta = new TRuta(&Rutas);
  plat::Wait_Open(Idioma_DorodEDE.Texto(1), Idioma_Rutas.Texto(36), true, true);
  const bool ok = f(track, *ruta, tipo, parametro);
  plat::Wait_Hide();
  if (!ok) {
    // The route has not been added to Rutas yet, so a failed optimisation must delete it here.
    delete ruta;
    return nullptr;
  }
  ruta->Marca_Modificado();
  Rutas.Anyade_Ruta(ruta, -1);
  return ruta;
}

// ---------------------------------------------------------------- viewer tools

TVolGPS* TVisor_Senderix::Track_De_Ruta(TRuta* ruta) {
  if (!ruta) return nullptr;
  auto* track = new TVolGPS(&Vuelos);
  // Named before the conversion because Ruta_A_Track fills in a name only when it finds none;
  // otherwise the track would take the plain name of the route.
  track->Fichero =
      TStringNomFitx(DString("Track from ").Anade(Nombre_Sin_Extension(ruta->Fichero)).Anade_Texto(".trk"));
  Ruta_A_Track(*ruta, *track);
  // Ownership passes to the document only on success; a refused track is deleted and the caller
  // gets null.
  if (!Anyade_Track(track)) {
    delete track;
    return nullptr;
  }
  track->Marca_Modificado();
  track->Pon_Flag(FLAG_ELEM_NUEVO, true);
  Datos_Cambiados(nullptr);
  return track;
}

bool TVisor_Senderix::Reduce_Puntos_Track(TVolGPS* track) {
  if (!track || !Pregunta_Perder_Firma(track, false)) return false;
  const int n = track->Num_Puntos();
  // The dialog opens with the present number of points, so accepting it unchanged ends at the test
  // below.
  std::string valor = std::to_string(n);
  if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_Vuelos.Texto(232), valor)) return false;
  const int t = std::atoi(valor.c_str());
  // A target that is not below the present count removes nothing: with 500 points, 500 or 600
  // returns false, while 200 goes on to the reducer.
  if (t >= n) return false;
  bool hecho;
  {
    // The block limits the busy cursor to the reduction and ends it before the view is zoomed.
    plat::Busy_Cursor_Guard reloj;
    TOrigenPuntos origen(track);
    TReductorPuntosTrack reductor(&origen);
    hecho = reductor.Reduce(t);
  }
  Zoom_Todo(false, nullptr);
  return hecho;
}

bool TVisor_Senderix::Recorta_Track(TVolGPS* track) {
  if (!track || !Pregunta_Perder_Firma(track, false)) return false;
  {
    plat::Busy_Cursor_Guard reloj;
    track->Recorta_Extremos_Parados(false);
  }
  Zoom_Todo(false, nullptr);
  Mensaje(Idioma_Vuelos.Texto(120), Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
  return true;
}

bool TVisor_Senderix::Limpia_Tiempos_Track(TVolGPS* track) {
  if (!track) return false;
  {
    plat::Busy_Cursor_Guard reloj;
    track->Borra_Puntos_Erroneos();
  }
  Zoom_Todo(false, nullptr);
  return true;
}

namespace {

// Commands 2203 (kind 1, another track) and 2204 (kind 2, a heart-rate
// file): the other recording chosen and read, then the join dialog.
bool Une_Otro_Track(TVisor_Senderix& v, TVolGPS* track, int tipo) {
  if (!track || !v.Pregunta_Perder_Firma(track, false)) return false;
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(tipo == 1 ? 0 : 43, nombre, DIALOGO_ABRIR, Idioma_Vuelos.Texto(tipo == 1 ? 93 : 199)) ||
      nombre.Es_Vacio())
    return false;
  // A local recording without a parent; it serves the join dialog and never enters the document.
  TVolGPS otro(nullptr);
  // A file that is already open is copied from memory, so changes made to it since it was loaded
  // take part in the join. Otherwise it is read from disk.
  if (const int i = v.Vuelos.Busca_Fichero(nombre.Texto()); i >= 0) {
    otro.Copia(v.Vuelos.Track(i), 0, 0xFFFFFF);
  } else {
    DString error;
    bool leido;
    {
      plat::Busy_Cursor_Guard reloj;
      leido = otro.Abre(nombre.Texto(), error, nullptr);
    }
    if (!leido) {
      // When the reader gives no reason, the file name is shown so that the message is not blank.
      v.Mensaje(error.Es_Vacia() ? nombre.Texto() : error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
      return false;
    }
  }
  const bool hecho = visor_senderix::Dialogo_Unir_Tracks(*track, otro, tipo);
  v.Datos_Cambiados(track);
  v.Repinta(&Repintado_Normal);
  return hecho;
}

// Command 2208: the track-times dialog, asked first when times exist.
bool Tiempos_Track(TVisor_Senderix& v, TVolGPS* track) {
  if (!track) return false;
  // The question appears only for a track with times lasting more than one second; with 1 second
  // or less the dialog opens without it.
  if (track->Tiene_Tiempos() && track->Duracion().Seg > 1 &&
      v.Mensaje(Idioma_Vuelos.Texto(223), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
          plat::IDYES)
    return false;
  if (!v.Pregunta_Perder_Firma(track, true)) return false;
  const bool hecho = visor_senderix::Dialogo_Tiempos_Track(*track);
  v.Datos_Cambiados(track);
  v.Repinta(&Repintado_Normal);
  return hecho;
}

}  // namespace

// Returns true for each command it knows, even when the element is of another class or the user
// cancels, so the result means handled, not changed. False means that the id belongs to none of
// these tools.
bool TVisor_Senderix::Ejecuta_Herramienta_Track(int id, TElementoGPS* elem, int flag, const char* texto) {
  switch (id) {
    case 2203:
    // Busca_Track gives null for an element that is not a track of the document, and the tools
    // called here leave at once on null.
    case 2204: Une_Otro_Track(*this, Busca_Track(elem), id == 2203 ? 1 : 2); return true;
    case 2208: Tiempos_Track(*this, Busca_Track(elem)); return true;
    case 2201: Desplaza_Track(*this, Busca_Track(elem)); return true;
    case 861:
      if (TRuta* r = Busca_Ruta(elem)) Track_De_Ruta(r);
      return true;
    case 2207: Reduce_Puntos_Track(Busca_Track(elem)); return true;
    case 2206: Recorta_Track(Busca_Track(elem)); return true;
    case 2209: Limpia_Tiempos_Track(Busca_Track(elem)); return true;
    case 768:
      Corta_Track_En_Punto();
      Repinta(&Repintado_Normal);
      return true;
    case 769: Borra_Tramo_Punto(elem, true); return true;
    case 788: Guarda_Subtrack(elem); return true;
    case 754: Ruta_Desde_Track(elem); return true;
    case 2202: {
      TVolGPS* t = Busca_Track(elem);
      if (!t) return true;
      DString mensaje;
      bool alguna;
      {
        plat::Busy_Cursor_Guard reloj;
        alguna = Alturas_DEM_Track(*t, mensaje, true, true);
      }
      Datos_Cambiados(t);
      Repinta(&Repintado_Normal);
      // The text comes from Alturas_DEM_Track and is shown in both cases; only the icon depends on
      // its result.
      Mensaje(mensaje.Texto(), Idioma_DorodEDE.Texto(1), alguna ? plat::MB_ICONINFORMATION : plat::MB_ICONERROR);
      return true;
    }
    case 2205: {
      TVolGPS* t = Busca_Track(elem);
      if (!t || !Pregunta_Perder_Firma(t, false)) return true;
      // Without gaps there is nothing to split, so the user is told and the confirmation is not
      // asked.
      if (!t->Tiene_Cortes()) {
        Mensaje(Idioma_Vuelos.Texto(121), Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
        return true;
      }
      if (Mensaje(Idioma_Vuelos.Texto(53), Idioma_DorodEDE.Texto(1), plat::MB_YESNO) != plat::IDYES) return true;
      // Built with false because the pieces are handed over to Vuelos in the loop; this list only
      // carries them there.
      VectorP<TVolGPS> partes(4, 4, false);
      t->Divide_en_Cortes(partes);
      int n = 1;
      for (TVolGPS* p : partes) {
        if (!p) continue;
        p->Busca_Despegue();
        // The number rises only for pieces that exist, so a null entry leaves no hole in the
        // names.
        p->Asigna_Nombre_Automatico(n++, nullptr);
        p->Anula_IGC_Original_Edicion();
        p->Asigna_Padre(&Vuelos);
        Vuelos.Anyade_Track(p, -1);
      }
      partes.Vacia();
      Datos_Cambiados(nullptr);
      Zoom_Todo(false, nullptr);
      Mensaje(Idioma_Vuelos.Texto(123), Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
      return true;
    }
    case 2210: {
      TVolGPS* t = Busca_Track(elem);
      if (!t || !Pregunta_Perder_Firma(t, false)) return true;
      t->Calcula_Viento();
      t->Marca_Para_Firmar_IGC();
      // Each field is added only if the track lacks it, so repeating the command does not show it
      // twice.
      for (int campo : {4, 8, 9})
        if (t->Campos_Punto.Busca_Campo(campo) < 0) t->Campos_Punto.Anyade_Campo(campo, 3);
      t->Marca_Modificado();
      Datos_Cambiados(t);
      return true;
    }
    case 2211: {
      TVolGPS* t = Busca_Track(elem);
      if (!t || !Pregunta_Perder_Firma(t, false)) return true;
      // The field number is known only at run time, from the registration, and serves both for the
      // track's field list and for the values stored below.
      const int campo = Registra_Campo(Clave_Aceleracion_Tangencial, Caption_Aceleracion_Tangencial,
                                       Magnitud_Aceleracion);
      if (t->Campos_Punto.Busca_Campo(campo) < 0) t->Campos_Punto.Anyade_Campo(campo, 8);
      {
        // The writer lock covers the whole loop, so no reader sees some points with the new values
        // and others without.
        TThreadBlockElem bloqueo(t, true);
        for (int i = 0; i < t->Num_Puntos(); ++i) {
          if (!t->Existe_Punto(i)) continue;
          double radio = 0, lateral = 0, longitudinal = 0;
          vector3D v{0, 0, 0};
          t->Aceleracion_Punto(i, radio, lateral, longitudinal, true, v);
          TPuntVol& p = t->Punto(i);
          p.Pon_Aceleracion(v);
          // The field stores only the size of the longitudinal part: -2.5 is kept as 2.5. The full
          // vector v, set on the line before, keeps its direction.
          p.Crea_Datos_Extra().Asigna_Val_Campo_Texto(campo, nullptr, std::fabs(longitudinal));
        }
      }
      t->Marca_Modificado();
      Datos_Cambiados(t);
      return true;
    }
    case 2215:
      if (TVolGPS* t = Busca_Track(elem); t && Pregunta_Perder_Firma(t, false)) {
        t->Invierte();
        Datos_Cambiados(t);
        Zoom_Todo(false, nullptr);
      }
      return true;
    case 790:
      if (TVolGPS* t = Busca_Track(elem); t && Pregunta_Perder_Firma(t, false)) {
        Crea_Paradas_Track(*t);
        Datos_Cambiados(t);
        Repinta(&Repintado_Normal);
      }
      return true;
    case 793:
    case 797:
      if (TVolGPS* t = Busca_Track(elem); t && Pregunta_Perder_Firma(t, false)) {
        // Both commands join sections and differ only in the argument, true for 797. The sections
        // are then worked out again, before the views are told of the change.
        t->Une_Tramos(id == 797);
        t->Calcula_Tramos();
        Datos_Cambiados(t);
        Repinta(&Repintado_Normal);
      }
      return true;
    case 795:
    case 796: {
      // These two commands act on a section, not on a track, so an element of another class gives
      // null and nothing happens.
      auto* tramo = dynamic_cast<TTramoTrack*>(elem);
      if (!tramo || !tramo->Vuelo) return true;
      TVolGPS* t = Busca_Track(tramo->Vuelo);
      if (!t) return true;
      // 795 removes the mark that opens this section and 796 the one that opens the next. For a
      // section from 10 to 24 these are points 10 and 25.
      const int i = id == 795 ? tramo->Indice_Inicio : tramo->Indice_Fin + 1;
      // After the last section there is no point at Indice_Fin + 1, and a point may carry no mark;
      // in both cases nothing changes.
      if (!t->Existe_Punto(i) || !t->Punto(i).Datos_Tramo) return true;
      {
        TThreadBlockElem bloqueo(t, true);
        // Deleting and clearing happen under one writer lock, so no reader can meet the pointer
        // after its data is gone.
        delete t->Punto(i).Datos_Tramo;
        t->Punto(i).Datos_Tramo = nullptr;
      }
      // The sections are worked out from the remaining marks, so tramo may no longer be valid from
      // here on and only t is used.
      t->Calcula_Tramos();
      t->Marca_Modificado();
      Datos_Cambiados(t);
      Repinta(&Repintado_Normal);
      return true;
    }
    default: return false;
  }
}
