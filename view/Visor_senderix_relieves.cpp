// Ground elevations from the document's reliefs: on the points of a track,
// on the waypoints of a list and along a route as its profile, and the
// viewer's open dialog for several DEM files at once.
//
// A place no relief covers has no known ground: its ground elevation is the
// lookup's -1.0, but an altitude is only ever replaced by a found elevation,
// so real or unknown altitudes never become a false -1 m.
#include "Balizas.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Relieve.h"
#include "Ruta.h"
#include "Visor_senderix.h"

namespace {

// Handed to Get_Altura as the answer for a miss. Results are compared with Umbral_Encontrada, so
// ground at sea level, 0.0, still counts as found.
constexpr double Sin_Suelo = -1.0;
// An elevation above this was found in a relief.
constexpr double Umbral_Encontrada = -0.5;
// Waypoints use a far lower miss value, so land below sea level is accepted too: -400 is above
// -9998 and gets stored.
constexpr double Sin_Altura_Baliza = -9999.0;
constexpr double Umbral_Altura_Baliza = -9998.0;
constexpr int Tipo_Dialogo_Dem = 14;

}  // namespace

// Writes the ground under each point, and the altitude as well if the track had none or
// sobreescribe is set. A false result means no point was covered; the recalculation has been done
// even then.
bool TDatos_Senderix::Alturas_DEM_Track(TVolGPS& track, DString& mensaje, bool marca, bool sobreescribe) {
  // Read before the loop, so altitudes written to the first points cannot change the choice for
  // the later ones.
  const bool tenia_altitudes = track.Tiene_Altitud();
  int encontradas = 0;
  {
    // The lock spans just the point loop and is released before Recalculate.
    TThreadBlockElem bloqueo(&track, true);
    const int primero = track.Puntos.Primer_Indice();
    for (int i = primero; i < primero + track.Num_Puntos(); ++i) {
      TPuntVol& p = track.Punto(i);
      const double e = Get_Altura(p.Coord, Sin_Suelo);
      p.Alt_Suelo = float(e);
      if (e > Umbral_Encontrada) {
        ++encontradas;
        if (!tenia_altitudes || sobreescribe) p.Pon_Altitudes(float(e));
      }
    }
  }
  if (marca) track.Marca_Modificado();
  track.Recalculo_Pendiente = true;
  track.Recalculate(true);
  if (encontradas == 0) {
    mensaje = Idioma_Relieves.Texto(1);
    return false;
  }
  mensaje = Idioma_Vuelos.Texto(117);
  return true;
}

// Fills in the tracks that still lack ground elevations. Passing marca as false keeps this from
// marking them as modified, and their existing altitudes stay.
void TDatos_Senderix::Alturas_DEM_Tracks() {
  if (!Relieves.Hay_Relieves() || !Relieves.Todos_Son_DEM()) return;
  DString mensaje;
  for (int i = Vuelos.Primer_Indice(); i < Vuelos.Primer_Indice() + Vuelos.Num_Tracks(); ++i)
    if (Vuelos.Existe_Track(i) && !Vuelos.Track(i).Hay_Alt_Suelo)
      Alturas_DEM_Track(Vuelos.Track(i), mensaje, false, false);
}

// Refreshes the ground of every track but leaves the altitudes alone, unlike Alturas_DEM_Track.
bool TDatos_Senderix::Calcula_Altura_Suelo() {
  if (!Relieves.Hay_Relieves() || Vuelos.Num_Tracks() == 0) return false;
  TVolGPS* primero = nullptr;
  for (int i = Vuelos.Primer_Indice(); i < Vuelos.Primer_Indice() + Vuelos.Num_Tracks() && !primero; ++i)
    if (Vuelos.Existe_Track(i)) primero = &Vuelos.Track(i);
  if (!primero || primero->Num_Puntos() == 0) return false;
  const TPuntVol& p0 = primero->Punto(primero->Puntos.Primer_Indice());
  // The first point of the first existing track serves as a probe: if no relief covers it, the
  // method stops before changing anything.
  if (Get_Altura(p0.Coord, Sin_Suelo) <= Umbral_Encontrada) return false;
  for (int i = Vuelos.Primer_Indice(); i < Vuelos.Primer_Indice() + Vuelos.Num_Tracks(); ++i) {
    if (!Vuelos.Existe_Track(i)) continue;
    TVolGPS& t = Vuelos.Track(i);
    {
      TThreadBlockElem bloqueo(&t, true);
      for (int k = t.Puntos.Primer_Indice(); k < t.Puntos.Primer_Indice() + t.Num_Puntos(); ++k)
        t.Punto(k).Alt_Suelo = float(Get_Altura(t.Punto(k).Coord, Sin_Suelo));
    }
    t.Recalculo_Pendiente = true;
    t.Recalculate(true);
  }
  return true;
}

// Returns true even when nothing was found; only a found elevation marks the list as modified.
bool TDatos_Senderix::Alturas_DEM_Balizas(TBalizas& lista) {
  bool cambio = false;
  for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Balizas(); ++i) {
    if (!lista.Existe_Baliza(i)) continue;
    TBaliza& b = lista.Elem(i);
    const double e = Get_Altura(b.Coord, Sin_Altura_Baliza);
    if (e > Umbral_Altura_Baliza) {
      b.Coord.Altitud = float(e);
      cambio = true;
    }
  }
  if (cambio) lista.Marca_Modificado();
  return true;
}

// Rebuilds the route's profile from nothing: waypoints below ground are lifted first, because the
// legs drawn afterwards start and end at their coordinates.
bool TDatos_Senderix::Perfil_Ruta_DEM(TRuta& ruta) {
  if (!Relieves.Hay_Relieves()) return false;
  TPolilineaCoords& perfil = ruta.Polilinea_Perfil();
  perfil.Puntos.Vacia();
  const int primero = ruta.Primer_Indice(), n = ruta.Num_Balizas();
  for (int k = primero; k < primero + n; ++k) {
    if (!ruta.Existe_Baliza(k)) continue;
    TBaliza& b = ruta.Elem(k);
    const double suelo = Get_Altura(b.Coord, 0.0);
    // Altitudes only go up: 350 over ground at 420 becomes 420, while 500 stays.
    if (b.Coord.Altitud < suelo) b.Coord.Altitud = float(suelo);
  }
  const bool edicion_vuelo = config && config->TipoPrograma.Valor() == 0;
  for (int k = primero; k + 1 < primero + n; ++k) {
    if (!ruta.Existe_Baliza(k) || !ruta.Existe_Baliza(k + 1)) continue;
    TBaliza& a = ruta.Elem(k);
    // A leg with its own points keeps their shape. The elevations are written into the leg itself,
    // then its points are copied to the profile.
    if (a.Tramo && a.Tramo->Num_Puntos() > 0) {
      Relieves.Asigna_Alturas_Polilinea(*a.Tramo, 0);
      for (int j = a.Tramo->Puntos.Primer_Indice(); j < a.Tramo->Puntos.Primer_Indice() + a.Tramo->Num_Puntos(); ++j)
        perfil.Anyade_Punto(a.Tramo->Punto(j));
      continue;
    }
    // Remembers where this leg starts. With 40 points already present and k - primero equal to 2,
    // the point at offset 40 gets Marca_Perfil + 2; a leg that adds nothing gets no mark.
    const int antes = perfil.Num_Puntos();
    Relieves.Perfil_Coords(a.Coord, ruta.Elem(k + 1).Coord, perfil, 0.0, edicion_vuelo);
    if (perfil.Num_Puntos() > antes)
      perfil.Punto(perfil.Puntos.Primer_Indice() + antes).Valor_Punto = Marca_Perfil + float(k - primero);
  }
  return true;
}

bool TVisor_Senderix::Abre_DEMs() {
  TStringNomFitx nombre;
  Vector<TStringNomFitx> ficheros(4, 4);
  bool zoom = false;
  if (!Dialogo_Fichero(Tipo_Dialogo_Dem, nombre, DIALOGO_ABRIR_VARIOS, Idioma_Menu.Texto(62), &ficheros, nullptr,
                       nullptr, &zoom))
    return false;
  // The dialog may return a lone choice in nombre only, so it is moved into the list that the loop
  // reads.
  if (ficheros.Num_Elems() == 0 && !nombre.Es_Vacio()) ficheros.Inserta(nombre);
  TRectCoord zona;
  zona.Vacia();
  for (int i = ficheros.Primer_Indice(); i < ficheros.Primer_Indice() + ficheros.Num_Elems(); ++i) {
    TRelieve* r = Carga_Relieve(ficheros.Elem(i).Texto(), true);
    // The first file that fails ends the loop without zooming; reliefs loaded before it stay
    // loaded.
    if (!r) return false;
    r->Anyade_Limites(zona);
  }
  if (zoom && zona.Valido) Zoom_a_Zona(zona, 100.0);
  return true;
}
