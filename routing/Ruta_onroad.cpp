// The route made from a found path: a waypoint per node, off-road ends joined
// by straight legs, the road polyline and name of each leg, and the
// manoeuvre at each waypoint (worked out for a window of legs, extended as
// the route is followed), with its symbol picture and spoken instruction.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Baliza.h"
#include "Busca_camino.h"
#include "Contenedor.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Red_mapa.h"
#include "Ruta.h"
#include "Simbolos_maniobra.h"

namespace {

// Highest waypoint index worked out when the route is built: with 100 waypoints, legs 0-1 to 19-20
// are done at first.
constexpr int Ventana_Maniobras = 20;

bool Es_Autopista(int tipo) { return tipo == 2 || tipo == 6; }

TBaliza* Nueva(TRuta& ruta, const TPuntoCoord& p, const char* nombre, int codigo, float radio) {
  TBaliza* w = ruta.Anyade_Baliza(p, nombre);
  if (!w) return nullptr;
  w->Nombre_Baliza = nombre;
  w->Simbolo_Garmin = codigo;
  w->Simbolo.Vacia();
  w->Radio = radio;
  return w;
}

}  // namespace

// Mode 2 stops after adding bare waypoints. In the other modes Balizas_Ruta must run before
// Calcula_Maniobras, which pairs waypoint i with point i of Puntos.
void TRedMapa::Construye_Ruta(TDadesCamiCurt& q, int modo) {
  TRuta& ruta = *q.Ruta;
  TRutaOnRoad* on = ruta.Datos_OnRoad;
  if (!on) return;
  if (modo == 2) {
    // A corridor for the fine pass: the path's nodes only.
    for (int i = 0; i < on->Puntos.Num_Elems(); ++i) {
      TPuntoCoord p;
      if (!Punto_Nodo(on->Puntos.Elem_Const(i).Nodo, p)) continue;
      if (TBaliza* w = ruta.Anyade_Baliza(p, "")) w->Radio = 0.001f;
    }
    return;
  }
  Balizas_Ruta(q);
  int ultimo = std::min(Ventana_Maniobras, ruta.Num_Balizas() - 1);
  Calcula_Maniobras(ruta, ultimo);
  on->Red = this;
}

// Keeps the waypoints and on.Puntos the same length and in the same order: each off-road end adds
// an element to both. An empty path returns early and leaves Ruta_Hecha as it was.
void TRedMapa::Balizas_Ruta(TDadesCamiCurt& q) {
  TRuta& ruta = *q.Ruta;
  TRutaOnRoad& on = *ruta.Datos_OnRoad;
  const int n = on.Puntos.Num_Elems();
  if (n == 0) return;
  TPuntoCoord inicio_red, fin_red;
  Punto_Nodo(on.Puntos.Elem_Const(0).Nodo, inicio_red);
  Punto_Nodo(on.Puntos.Elem_Const(n - 1).Nodo, fin_red);
  const bool fuera_inicio = q.Inicio_Copia.Distancia(inicio_red, 1) > q.Umbral_Carretera;
  const bool fuera_fin = q.Destino_Copia.Distancia(fin_red, 1) > q.Umbral_Carretera;
  const char* primero = fuera_inicio ? "OnRoadStart" : "Start";
  const char* ultimo = fuera_fin ? "OnRoadEnd" : "End";
  if (fuera_inicio) Nueva(ruta, q.Inicio_Copia, "Start", 401, 0.001f);
  if (q.Monitor) q.Monitor->Inicia(n);
  for (int i = 0; i < n; ++i) {
    if (q.Monitor) q.Monitor->Avanza();
    TPuntRutaOnRoad& p = on.Puntos.Elem(i);
    TPuntoCoord c;
    Punto_Nodo(p.Nodo, c);
    const char* nombre = i == 0 ? primero : i == n - 1 ? ultimo : "";
    // Code 1 means not worked out yet. Calcula_Maniobras replaces only this code, so the fixed
    // codes given to the two ends survive it.
    int codigo = 1;
    if (i == 0) codigo = fuera_inicio ? 801 : 401;
    if (i == n - 1) codigo = fuera_fin ? 802 : 402;
    Nueva(ruta, c, nombre, codigo, 0.f);
    // Stored now because Calcula_Maniobras later deletes points, after which the element before
    // this one may no longer be the neighbouring node.
    if (i > 0) p.Nodo_Anterior = on.Puntos.Elem_Const(i - 1).Nodo;
  }
  q.Ruta_Hecha = true;
  q.Destino_Fuera_Anyadido = false;
  if (fuera_inicio) {
    // Inserted only after the loop, whose index counts path nodes; from here on the point at 0
    // matches the off-road "Start" waypoint.
    on.Puntos.Nuevo_Elem(0) = TPuntRutaOnRoad{};
    ruta.Tramo_Recto(0, 1);
  }
  if (fuera_fin) {
    Nueva(ruta, q.Destino_Copia, "End", 402, 0.001f);
    q.Destino_Fuera_Anyadido = true;
    on.Anyade_Punto(-1, -1, 0.f);
    ruta.Tramo_Recto(ruta.Num_Balizas() - 2, ruta.Num_Balizas() - 1);
  }
}

// Looks among the links of a that lead to b, and turns to those of b only if there are none. Of
// parallel links the shortest wins, the earlier one on a tie; -1 means no link either way.
int32_t TRedMapa::Carretera_Entre(int32_t a, int32_t b) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  for (const auto& [desde, hacia] : {std::pair{a, b}, std::pair{b, a}}) {
    const TNodoRed* r = Nodo(desde);
    if (!r) continue;
    int mejor = -1;
    float corta = 0;
    for (int k = 0; k < r->Num_Enlaces(); ++k) {
      if (r->Objetivo(k, desde) != hacia) continue;
      // Speed class 0 counts as length 0, so such a link of length 200 is preferred to a parallel
      // one of 80.
      const float largo = r->Clase_Velocidad(k) == 0 ? 0.f : r->Longitud(k);
      if (mejor < 0 || largo < corta) {
        mejor = k;
        corta = largo;
      }
    }
    if (mejor >= 0) return r->Id_Carretera(mejor);
  }
  return -1;
}

// Gives the manoeuvre code at node q when coming from a and going on to b; p and r tell whether
// the leg before and the leg after are roundabout. Roundabout codes are settled first, then nodes
// without a real choice, and only then is the turn measured. 0 means nothing to announce.
int TRedMapa::Maniobra(int32_t q, int32_t a, int32_t b, bool p, bool r) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  const TNodoRed* nodo = Nodo(q);
  if (r && !p) return 501;
  // Inside a roundabout, 502 marks a node that counts as an exit passed and 403 one that does not;
  // Calcula_Maniobras relies on the difference when it numbers the exits.
  if (r && p) return nodo && nodo->Enlaces_Con_Velocidad() >= 2 ? 502 : 403;
  if (p && !r) return 504;
  if (!nodo || nodo->Num_Enlaces() <= 2) return 0;
  const int n = nodo->Num_Enlaces();
  // The start and destination on links are the search's pseudo nodes: the
  // links to them are as real as any other at this node.
  auto Es_Nodo = [](int32_t x) { return x >= 0 || x == red::Pseudo_Origen || x == red::Pseudo_Destino; };
  const int i = Es_Nodo(a) ? nodo->Enlace_A(a, q) : -1;
  const int j = Es_Nodo(b) ? nodo->Enlace_A(b, q) : -1;
  bool entra = false, sale = false;
  int giro = -1;
  if (i >= 0 && j >= 0) {
    entra = !Es_Autopista(nodo->Tipo(i)) && Es_Autopista(nodo->Tipo(j));
    sale = Es_Autopista(nodo->Tipo(i)) && !Es_Autopista(nodo->Tipo(j));
    giro = nodo->Codigo_Giro(i, j);
    // Turn code 2 is the way straight on, so nothing is announced, even if the road type changes
    // here.
    if (giro == 2) return 0;
  }
  TPuntoCoord centro;
  if (!Punto_Nodo(q, centro)) return 0;
  struct Salida {
    double rumbo = 0;
    DString nombre;
  };
  std::vector<Salida> salidas(static_cast<size_t>(n));
  int entrada = -1, salida = -1, continua = -1, otras = 0;
  for (int k = 0; k < n; ++k) {
    const int32_t t = nodo->Objetivo(k, q);
    TPuntoCoord fin;
    Punto_Nodo(t, fin);
    TPolilineaCoords g(nullptr);
    int32_t id = nodo->Id_Carretera(k);
    // Without a usable road shape, a straight line to the neighbour supplies the bearing.
    if (!Geometria_Enlace(&id, -1.0f, centro, fin, g) || g.Num_Puntos() < 2) {
      g.Puntos.Vacia();
      g.Anyade_Punto(centro);
      g.Anyade_Punto(fin);
    }
    salidas[size_t(k)].rumbo = g.Rumbo_Extremo(false, 20);
    salidas[size_t(k)].nombre = g.Fichero.Texto();
    if (t == a && entrada < 0) entrada = k;
    if (t == b && salida < 0) salida = k;
    // Counts the drivable alternatives to the link taken. If the arriving link is unknown (i is
    // -1) none are counted, and the result below is 0.
    if (i >= 0 && k != i && k != j && nodo->Clase_Velocidad(k) > 0) {
      const int c = nodo->Codigo_Giro(i, k);
      if (c == 2)
        continua = k;
      else if (c != 0)
        ++otras;
    }
  }
  if (otras == 0) return sale ? 701 : entra ? 700 : 0;
  // No link continues by turn code, so the road name decides: exactly one other link with the
  // arriving road's name is the continuation. Two or more are ambiguous and leave it unset.
  if (continua < 0 && entrada >= 0 && !salidas[size_t(entrada)].nombre.Es_Vacia()) {
    int iguales = 0, cual = -1;
    for (int k = 0; k < n; ++k)
      if (k != entrada && salidas[size_t(k)].nombre == salidas[size_t(entrada)].nombre) {
        ++iguales;
        cual = k;
      }
    if (iguales == 1) continua = cual;
  }
  if (continua >= 0 && continua == salida) return 0;
  if (entrada < 0 || salida < 0) return 0;
  // Bearings point away from the node, so the arriving one is turned by half a circle to give the
  // direction of travel. Arriving from the south (pi) gives north; leaving east then has s = 1 and
  // c = 0, a right turn of 90 degrees, code 201.
  const double referencia =
      continua >= 0 ? salidas[size_t(continua)].rumbo : salidas[size_t(entrada)].rumbo + M_PI;
  const double rumbo = salidas[size_t(salida)].rumbo;
  // Unit vectors with x east and y north: the cross product is the sine of
  // the outgoing bearing minus the reference.
  const double ux = std::sin(referencia), uy = std::cos(referencia);
  const double vx = std::sin(rumbo), vy = std::cos(rumbo);
  const double s = uy * vx - ux * vy;
  const double c = ux * vx + uy * vy;
  double angulo = std::fabs(std::asin(std::clamp(s, -1.0, 1.0))) * 57.29577951308232;
  // The arcsine cannot exceed 90 degrees; a negative cosine shows the turn is sharper. For 150
  // degrees it yields 30, corrected here to 150, which gives 202 or 303.
  if (c < 0) angulo = 180 - angulo;
  const bool derecha = s > 0;
  if (entra) return 700;
  if (sale) return derecha ? 701 : 702;
  if (angulo < 10) return 100;
  // Turn code 1 overrides the angle bands that follow, but not the straight-on limit of 10
  // degrees.
  if (giro == 1) return derecha ? 203 : 304;
  if (angulo < 40) return derecha ? 200 : 301;
  if (angulo > 120) return derecha ? 202 : 303;
  return derecha ? 201 : 302;
}

// On entry ultimo is the last waypoint wanted; on return it is the last one done, moved by
// roundabouts and by deleted waypoints. Calls may be repeated along the route, since legs that
// already have a polyline are skipped.
void TRedMapa::Calcula_Maniobras(TRuta& ruta, int& ultimo) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  TRutaOnRoad* on = ruta.Datos_OnRoad;
  if (!on) return;
  const int num = std::min(ruta.Num_Balizas(), on->Puntos.Num_Elems());
  ultimo = std::min(ultimo, num - 1);
  // Carries the type of the leg before to Maniobra. It starts false on each call, so a first leg
  // on a roundabout is taken as its entry.
  bool rotonda = false;
  int primero = -1;
  for (int s = 1; s <= ultimo; ++s) {
    TBaliza& w = ruta.Elem(s - 1);
    TPuntRutaOnRoad& pa = on->Puntos.Elem(s - 1);
    const TPuntRutaOnRoad& pb = on->Puntos.Elem_Const(s);
    if (w.Tramo || pa.Nodo == -1 || pb.Nodo == -1) continue;
    if (primero < 0) primero = s - 1;
    const bool rotonda_anterior = rotonda;
    int32_t id = pa.Id_Carretera;
    if (id < 0) id = Carretera_Entre(pa.Nodo, pb.Nodo);
    const TNodoRed* r = Nodo(pa.Nodo);
    const int k = r ? r->Enlace_A(pb.Nodo, pa.Nodo) : -1;
    rotonda = k >= 0 && r->Tipo(k) == 3;
    TPuntoCoord desde, hasta;
    Punto_Nodo(pa.Nodo, desde);
    Punto_Nodo(pb.Nodo, hasta);
    auto tramo = std::make_unique<TPolilineaCoords>(nullptr);
    if (Geometria_Enlace(&id, -1.0f, desde, hasta, *tramo) && tramo->Num_Puntos() > 0) {
      if (pa.Id_Carretera < 0) pa.Id_Carretera = id;
      tramo->Calcula_Limites();
      tramo->Calcula_Longitud();
      // Only unnamed waypoints take the road's name, so "Start" and "End" stay.
      if (w.Nombre_Baliza.Es_Vacia()) w.Nombre_Baliza = tramo->Fichero.Texto();
      ruta.Asigna_Tramo(tramo.release(), s - 1);
    } else {
      ruta.Tramo_Recto(s - 1, s);
    }
    if (w.Simbolo_Garmin == 1)
      w.Simbolo_Garmin = Maniobra(pa.Nodo, s > 1 ? pa.Nodo_Anterior : -1, pb.Nodo, rotonda_anterior, rotonda);
    // A roundabout is always finished inside the window.
    if (rotonda && ultimo == s + 1 && ultimo < num - 1) ++ultimo;
  }
  if (primero >= 0) {
    // Roundabout exits: the entry counts the exits passed up to the one taken.
    for (int i = primero; i <= ultimo; ++i) {
      // Must run before the deletion below, which removes the 403 and 502 waypoints counted here.
      // The codes 501, 403, 502, 504 count two exits and turn the entry into 506; with more than
      // eight it stays 501.
      TBaliza& w = ruta.Elem(i);
      if (w.Simbolo_Garmin != 501) continue;
      int cuenta = 0;
      for (int k = i + 1; k < ruta.Num_Balizas(); ++k) {
        const int c = ruta.Baliza(k).Simbolo_Garmin;
        if (c == 502 || c == 504) ++cuenta;
        if (c != 403 && c != 502) break;
      }
      if (cuenta >= 1 && cuenta <= 8) w.Simbolo_Garmin = 504 + cuenta;
    }
    // Waypoints where nothing happens go, their legs joined to the one before.
    for (int i = ultimo - 1; i >= primero; --i) {
      const int c = ruta.Baliza(i).Simbolo_Garmin;
      if (!(c == 0 || c == 403 || c == 502) || i == 0 || i == ruta.Num_Balizas() - 1) continue;
      TBaliza& anterior = ruta.Elem(i - 1);
      TBaliza& w = ruta.Elem(i);
      if (anterior.Tramo && w.Tramo) {
        TPolilineaCoords extra(nullptr);
        // Starts at 1 because point 0 is the shared waypoint, where the leg before already ends.
        for (int k = 1; k < w.Tramo->Num_Puntos(); ++k) extra.Anyade_Punto(w.Tramo->Punto(k));
        anterior.Tramo->Anade_Puntos(extra);
        anterior.Tramo->Calcula_Limites();
        anterior.Tramo->Calcula_Longitud();
      }
      ruta.Borra_Elem(i);
      if (i < on->Puntos.Num_Elems()) {
        // The link now runs from the point before to the next one.
        TPuntRutaOnRoad& pa = on->Puntos.Elem(i - 1);
        pa.Longitud += on->Puntos.Elem_Const(i).Longitud;
        on->Puntos.Borra_Elem(i);
      }
      --ultimo;
    }
    // Includes ultimo, which may still have code 1. It gets that code's picture but no sound, so
    // its Adjuntos stays free until a later call finds the real manoeuvre.
    for (int i = primero; i <= ultimo && i < ruta.Num_Balizas(); ++i) {
      TBaliza& w = ruta.Elem(i);
      std::string f;
      if (maniobras::Fichero_Simbolo_Maniobra(w.Simbolo_Garmin, f)) {
        w.Simbolo = f.c_str();
        w.Bitmap_Simbolo = nullptr;
        w.Simbolo_Fallido = 0;
        w.Presentacion |= PRESENTA_SIMBOLO;
      }
      if (maniobras::Fichero_Sonido_Maniobra(w.Simbolo_Garmin, f) && !w.Adjuntos) {
        w.Adjuntos = new TContenedor(&w);
        // The moving map plays the action file of a waypoint (kind 3).
        w.Adjuntos->Anyade_Fichero(f.c_str(), nullptr, ADJUNTO_SIMBOLO);
        for (double d : {800.0, 300.0, 40.0}) w.Adjuntos->Marcas_Aviso.Inserta(d);
      }
      w.Radio = 0.001f;
    }
  }
  on->Calculado = ultimo + 1;
}
