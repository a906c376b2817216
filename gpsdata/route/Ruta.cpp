/*
 * Implements a route as an ordered list of waypoints, where a waypoint may hold the polyline of
 * the leg that leads to the next one. Measures, point numbers and field values are worked out on
 * demand from that list. Moving, deleting, reversing or swapping waypoints has to drop or hand
 * over the legs concerned, because a leg left behind would still be measured. Marca_Modificado
 * does more than set a flag: it names an unnamed route and keeps a four-waypoint FAI triangle
 * closed, so it can change coordinates.
 */
#include "Ruta.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Enteros.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Unidades.h"
#include "Vector_comandas.h"

namespace {

// Altitudes at or below this mark a waypoint without altitude.
constexpr double kAltitud_Valida = -999.0;

// The measures skip waypoints without altitude, so the marker value never enters a maximum, a
// minimum or a climb.
bool Tiene_Altitud(const TBaliza& b) { return b.Coord.Altitud > kAltitud_Valida; }

uint32_t Color_Configurado() { return config ? uint32_t(config->Rutas_Colores.Valor()) : 0xFF0000u; }

DString Simbolo_Nuevas() { return config ? config->Simbolo_WP_Ruta.Copia() : DString("Waypoint"); }

}  // namespace

// An empty or "." setting stands for the program folder. Marca_Modificado builds the name of an
// unnamed route on this result.
DString rutas::Carpeta_Rutas() {
  DString carpeta = config ? config->Rutas_Directorios.Copia() : DString();
  if (carpeta.Es_Vacia() || carpeta == ".")
    carpeta = plat::Program_Folder().c_str();
  return carpeta;
}

// ---------------------------------------------------------------------------
// Construction

TRuta::TRuta(TElementoGPS* padre) : TBalizas(padre, 2) {
  Tipo = TIPO_ELEM_RUTA;
  Pon_Flag(FLAG_ELEM_NUEVO, true);
  Color = TColorIG(Color_Configurado());
}

// The route owns these three objects, any of which may be null.
TRuta::~TRuta() {
  delete Perfil;
  delete Rutas_Pendientes;
  delete Datos_OnRoad;
}

// Created on first use and kept by the route, so callers must not delete it.
TPolilineaCoords& TRuta::Polilinea_Perfil() {
  if (!Perfil) Perfil = new TPolilineaCoords(this);
  return *Perfil;
}

void TRuta::Vacia() {
  TBalizas::Vacia();
  // The on-road data are looked up by waypoint index and mean nothing once the waypoints are gone.
  // The profile polyline stays.
  delete Datos_OnRoad;
  Datos_OnRoad = nullptr;
}

// ---------------------------------------------------------------------------
// Measures

double TRuta::Distancia_Tramo(int a, int b) {
  const int n = Num_Balizas();
  // The range is cut to the waypoints that exist; an empty or reversed one adds up to 0.
  if (b >= n) b = n - 1;
  double suma = 0;
  for (int i = a < 0 ? 0 : a; i < b; ++i) {
    const TBaliza& p = Elem(i);
    double l = p.Coord.Distancia(Elem(i + 1).Coord, 1);
    if (p.Tramo) {
      // A leg cannot be shorter than the straight line between its ends. With 850 metres in a
      // straight line, a stored length of 0 counts as 850 and one of 1200 as 1200.
      if (double(p.Tramo->Longitud) > l) l = p.Tramo->Longitud;
    } else if (Datos_OnRoad && Datos_OnRoad->Puntos.Existe(i)) {
      l = Datos_OnRoad->Puntos.Elem(i).Longitud;
    }
    suma += l;
  }
  return suma;
}

double TRuta::Distancia_FAI() {
  double d = Distancia_Total();
  const int n = Num_Balizas();
  // The end waypoints take off their radius once and the inner ones twice, as the path enters and
  // leaves their circle. Four waypoints over 30000 metres with radii 2500, 400, 400 and 2500 give
  // 30000 - 5000 - 1600 = 23400.
  for (int i = 0; i < n; ++i) d -= double(Elem(i).Radio) * ((i == 0 || i == n - 1) ? 1 : 2);
  return d;
}

double TRuta::Area() {
  const int n = Num_Balizas();
  if (n < 3) return 0;
  std::vector<vector2D> p(size_t(n), vector2D(0, 0));
  for (int i = 0; i < n; ++i) {
    TPuntoUTM u;
    if (Elem(i).Coord.A_UTM(u)) p[size_t(i)] = vector2D(u.x, u.y);
  }
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const vector2D& a = p[size_t(i)];
    const vector2D& b = p[size_t(i == 0 ? n - 1 : i - 1)];
    // Adds the trapezoid under each side, the closing side included. The sum is positive for a
    // clockwise route and negative for the opposite direction, which is why field 1203 takes the
    // absolute value.
    s += (a.y + b.y) * 0.5 * (a.x - b.x);
  }
  return s * 0.9996 * 0.9996;
}

double TRuta::Rumbo_Tramo(int n) {
  // Leg n is the one that arrives at waypoint n, so the first waypoint has none and gives 0.
  if (n <= 0 || n >= Num_Balizas()) return 0;
  return Elem(n - 1).Coord.Calcula_Rumbo(Elem(n).Coord);
}

double TRuta::Altitud_Maxima() {
  // A separate flag is needed because 0 and negative altitudes are valid values; without any
  // altitude the result is 0.
  bool hay = false;
  double m = 0;
  for (int i = 0; i < Num_Balizas(); ++i) {
    const TBaliza& b = Elem(i);
    if (!Tiene_Altitud(b)) continue;
    if (!hay || b.Coord.Altitud > m) m = b.Coord.Altitud;
    hay = true;
  }
  return m;
}

double TRuta::Altitud_Minima() {
  bool hay = false;
  double m = 0;
  for (int i = 0; i < Num_Balizas(); ++i) {
    const TBaliza& b = Elem(i);
    if (!Tiene_Altitud(b)) continue;
    if (!hay || b.Coord.Altitud < m) m = b.Coord.Altitud;
    hay = true;
  }
  return m;
}

double TRuta::Desnivel_Acumulado() {
  double suma = 0;
  const TBaliza* anterior = nullptr;
  for (int i = 0; i < Num_Balizas(); ++i) {
    const TBaliza& b = Elem(i);
    if (!Tiene_Altitud(b)) continue;
    // Only climbs count, measured between waypoints that have an altitude. Altitudes 100, none,
    // 150, 120, 140 give 50 + 20 = 70.
    if (anterior && b.Coord.Altitud > anterior->Coord.Altitud) suma += b.Coord.Altitud - anterior->Coord.Altitud;
    anterior = &b;
  }
  return suma;
}

// ---------------------------------------------------------------------------
// Legs

void TRuta::Tramo_Recto(int a, int b) {
  if (!Existe_Baliza(a) || !Existe_Baliza(b)) return;
  auto* t = new TPolilineaCoords(nullptr);
  t->Anyade_Punto(Baliza(a).Coord);
  t->Anyade_Punto(Baliza(b).Coord);
  t->Calcula_Limites();
  t->Calcula_Longitud();
  // The leg is stored on waypoint a, which takes ownership, so b has to be the waypoint after it
  // for the measures to hold.
  Asigna_Tramo(t, a);
}

void TRuta::Asigna_Tramo(TPolilineaCoords* p, int n) {
  TBaliza& b = Elem(n);
  // Passing the leg the waypoint already holds refreshes it without deleting it; a different one
  // replaces it, and null just removes the old one.
  if (b.Tramo != p) {
    b.Borra_Tramo();
    b.Tramo = p;
  }
  if (!p) return;
  p->Asigna_Padre(this);
  // A leg has to begin at its waypoint. If its first point is more than 1 metre away, the
  // waypoint's position is put in front.
  if (p->Num_Puntos() > 1 && b.Coord.Distancia(p->Punto(0), 1) > 1.0) {
    TPolilineaCoords tmp(nullptr);
    tmp.Anyade_Punto(b.Coord);
    tmp.Anade_Puntos(*p);
    // Only the points are swapped, so p remains the same object for its holders. The projected
    // points and distances describe the old points and have to go.
    std::swap(p->Puntos, tmp.Puntos);
    p->Puntos_Proy.clear();
    p->Distancias.reset();
  }
  p->Calcula_Limites();
  p->Tipo_Polilinea = POLIL_PK;
  p->Crea_Atributos();
  // Legs carry their own copy of the width and colour, which Asigna_Color and field 1205 later
  // keep in step.
  p->Atributos->Ancho_Pixels = Ancho;
  p->Atributos->Color_Linea = Color.valor;
  p->Calcula_Longitud();
}

void TRuta::Asigna_Color(TColorIG color) {
  // Does not mark the route as modified; field 1204 does that after calling it.
  Color = color;
  for (int i = 0; i < Num_Balizas(); ++i)
    if (TPolilineaCoords* t = Elem(i).Tramo) {
      t->Crea_Atributos();
      t->Atributos->Color_Linea = color.valor;
    }
}

// Swaps waypoints and on-road data together, since the latter are indexed by the former. Name,
// colour and type stay with each route.
void TRuta::Intercambia_Contenido(TRuta& otra) {
  Intercambia_Balizas(otra);
  std::swap(Datos_OnRoad, otra.Datos_OnRoad);
}

bool TRuta::Punto_A_Baliza(int p, int& baliza, int& lugar) {
  if (p == 0 && Num_Balizas() > 0) {
    baliza = 0;
    lugar = 0;
    return true;
  }
  if (p < 0) return false;
  for (int i = 0; i < Num_Balizas(); ++i) {
    const TBaliza& b = Elem(i);
    // Points are numbered straight through: each waypoint takes one number and the points of its
    // leg the next ones. With a first leg of 3 points, 0 is the first waypoint, 1 to 3 are the
    // leg, and 4 is the second waypoint with lugar 0.
    const int aporte = 1 + (b.Tramo ? b.Tramo->Num_Puntos() : 0);
    if (p < aporte) {
      baliza = i;
      lugar = p;
      return true;
    }
    p -= aporte;
  }
  return false;
}

int TRuta::Num_Puntos() {
  int n = 0;
  for (int i = 0; i < Num_Balizas(); ++i) n += 1 + (Elem(i).Tramo ? Elem(i).Tramo->Num_Puntos() : 0);
  return n;
}

double TRuta::Distancia_Punto(int p) {
  if (p <= 0) return 0;
  int b = 0, lugar = 0;
  if (!Punto_A_Baliza(p, b, lugar)) return 0;
  double suma = 0;
  for (int i = 0; i < b; ++i) {
    const TBaliza& w = Elem(i);
    if (w.Tramo)
      suma += w.Tramo->Longitud;
    else
      suma += w.Coord.Distancia(Elem(i + 1).Coord, 1);
  }
  // Place 1 is the leg's point 0, hence the lugar - 1. The cached distances are dropped first so
  // that they are computed from the current points.
  if (lugar > 0) {
    TPolilineaCoords* t = Elem(b).Tramo;
    t->Distancias.reset();
    t->Calcula_Distancias(nullptr);
    suma += t->Distancia_Entre(0, lugar - 1);
  }
  return suma;
}

// Fills one distance per point number, in the order of Punto_A_Baliza. A single pass avoids
// measuring the route from the start for each point. A first leg with distances 0, 200 and 500
// gives 0, 0, 200, 500, and then 500 for the second waypoint.
void TRuta::Distancias_Puntos(std::vector<double>& distancias) {
  distancias.clear();
  double suma = 0;
  for (int i = 0; i < Num_Balizas(); ++i) {
    distancias.push_back(suma);
    const TBaliza& w = Elem(i);
    if (w.Tramo) {
      TPolilineaCoords* t = w.Tramo;
      t->Distancias.reset();
      t->Calcula_Distancias(nullptr);
      for (int k = 0; k < t->Num_Puntos(); ++k) distancias.push_back(suma + t->Distancia_Entre(0, k));
      suma += t->Longitud;
    } else if (i + 1 < Num_Balizas()) {
      suma += w.Coord.Distancia(Elem(i + 1).Coord, 1);
    }
  }
}

const char* TRuta::Nombre_Punto(int p) {
  int b = 0, lugar = 0;
  // Only waypoints have names; a point inside a leg or outside the route gives null.
  if (!Punto_A_Baliza(p, b, lugar) || lugar != 0) return nullptr;
  return Elem(b).Nombre_Baliza.Texto();
}

int TRuta::Indice_Punto_Distancia(double x) {
  if (x <= 0) return 0;
  if (x > Distancia_Total()) return Num_Puntos() - 1;
  int punto = 0;
  for (int i = 0; i < Num_Balizas() - 1; ++i) {
    TBaliza& b = Elem(i);
    // Finds the leg that contains x, while punto keeps the number of the waypoint where that leg
    // starts. A leg without a polyline answers with that waypoint.
    if (x < Distancia_Hasta(i + 1)) {
      if (!b.Tramo) return punto;
      const double r = x - Distancia_Hasta(i);
      b.Tramo->Distancias.reset();
      b.Tramo->Calcula_Distancias(nullptr);
      // Takes the first leg point beyond the distance left over: with leg distances 0, 200 and
      // 500, x = 250 on the first leg stops at j = 2 and returns point 3.
      for (int j = 0; j < b.Tramo->Num_Puntos(); ++j)
        if (b.Tramo->Distancia_Entre(0, j) > r) return punto + 1 + j;
      return punto + b.Tramo->Num_Puntos();
    }
    punto += 1 + (b.Tramo ? b.Tramo->Num_Puntos() : 0);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Element operations

void TRuta::Texto_Info(DString& texto, int indice) {
  texto = Fichero.Nombre();
  // Negative indices name legs: -1 is the leg from waypoint 0 to 1, and -3 the one from 2 to 3.
  // The value -30000 is set apart and gives the total, as indices from 0 up do.
  if (indice < 0 && indice != -30000) {
    const int k = -indice - 1;
    // For a leg that does not exist, the text keeps just the file name.
    if (k > Num_Balizas() - 2) return;
    const TPuntoCoord& a = Elem(k).Coord;
    const TPuntoCoord& b = Elem(k + 1).Coord;
    double d = a.Distancia(b, 1);
    int codigo = 0;
    DString t;
    Unidades.Texto_Distancia(d, codigo, t, true, 0, true);
    char rumbo[40];
    std::snprintf(rumbo, sizeof rumbo, "  %.0f\xC2\xBA", a.Calcula_Rumbo(b) * 180.0 / M_PI);
    texto.Anade_Texto("\r\n").Anade(t).Anade_Texto(rumbo);
    return;
  }
  double d = Distancia_Total();
  int codigo = 0;
  DString t;
  Unidades.Texto_Distancia(d, codigo, t, false, 0, true);
  texto.Anade_Texto("  ").Anade(t);
}

bool TRuta::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  try {
    v.Texto.Vacia();
    v.valor = 0;
    const int n = Num_Balizas();
    switch (id) {
      case 119: v.Pon_Valor(Altitud_Maxima()); break;
      case 121: v.Pon_Valor(Altitud_Minima()); break;
      case 122: {
        // Between the first and the last waypoint that have an altitude.
        int a = 0, b = n - 1;
        while (a < n && !Tiene_Altitud(Elem(a))) ++a;
        while (b > a && !Tiene_Altitud(Elem(b))) --b;
        // The difference is signed, negative when the route ends lower than it starts, and 0 with
        // fewer than two known altitudes.
        v.Pon_Valor(a < b ? double(Elem(b).Coord.Altitud) - Elem(a).Coord.Altitud : 0.0);
        break;
      }
      // Without any altitude both extremes are 0, and so is their difference.
      case 123: v.Pon_Valor(Altitud_Maxima() - Altitud_Minima()); break;
      case 124: v.Pon_Valor(Desnivel_Acumulado()); break;
      case 1201: v.Texto = Fichero.Nombre(); break;
      case 1202: v.Pon_Valor(Distancia_Total()); break;
      case 1203: v.Pon_Valor(std::fabs(Area())); break;
      case 1204: v.Pon_Valor(double(Color.valor)); break;
      case 1205: v.Pon_Valor(Ancho); break;
      case 1206: break;
      case 1207: {
        v.Pon_Valor(Tipo_Ruta);
        VectorP<TValCampo> opciones(2, 2, true);
        Opciones_Campo(1207, opciones);
        // A known type returns its option text directly, because formatting afterwards would work
        // on the number instead.
        for (int i = 0; i < opciones.Num_Elems(); ++i)
          if (opciones.Existe(i) && opciones.Elem(i).Valor() == double(Tipo_Ruta)) {
            v.Texto = opciones.Elem(i).Texto;
            return true;
          }
        break;
      }
      case 1208: v.Pon_Valor(Distancia_FAI()); break;
      default: v.Texto = "Internal Error"; return false;
    }
    Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
    return true;
  } catch (...) {
    v.Texto = "Undef. error in TRuta::Retorna_Val_Campo_Global";
    return false;
  }
}

bool TRuta::Retorna_Val_Campo_Baliza(int n, int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  try {
    v.Texto.Vacia();
    v.valor = 0;
    TBaliza& b = Elem(n);
    switch (id) {
      case 6: v.Pon_Valor(b.Coord.Altitud); break;
      // Fields about a leg belong to the waypoint where it arrives, so the first waypoint has no
      // value for them.
      case 1301:
        if (n == 0) return false;
        v.Pon_Valor(Distancia_Tramo(n - 1, n));
        break;
      case 1302: v.Pon_Valor(Distancia_Hasta(n)); break;
      case 1303:
        if (n == 0) return false;
        v.Pon_Valor(Rumbo_Tramo(n));
        break;
      case 1304:
        v.Pon_Valor(n + 1);
        v.Texto.Formatea("%d", n + 1);
        return false;
      case 1305: v.Texto = b.Nombre_Baliza; break;
      case 1307: {
        double r = 0;
        if (n > 0) {
          const double d =
              double(Entero_O(b.Coord.Altitud, 0)) - double(Entero_O(Elem(n - 1).Coord.Altitud, 0));
          // Horizontal distance per metre of height: 500 metres with a rise of 25 gives 20, and a
          // descent gives a negative value. Differences of up to 1 metre give 0 and avoid a
          // division by almost nothing.
          if (std::fabs(d) > 1) r = Distancia_Tramo(n - 1, n) / d;
        }
        v.Pon_Valor(r);
        break;
      }
      default: v.Texto = "Internal Error"; return b.Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
    }
    Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
    return true;
  } catch (...) {
    v.Texto = "Undef. error in TRuta::Retorna_Val_Campo_Baliza";
    return false;
  }
}

bool TRuta::Retorna_Val_Campo_Punto(int id, int p, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  int b = 0, lugar = 0;
  if (!Punto_A_Baliza(p, b, lugar)) return false;
  if (lugar == 0) return Retorna_Val_Campo_Baliza(b, id, v, mantiene_base, anade_unidad);
  // Points inside a leg have only an altitude; the other fields exist for waypoints alone.
  if (id != 6) return false;
  v.Texto.Vacia();
  v.Pon_Valor(Elem(b).Tramo->Punto(lugar - 1).Altitud);
  return true;
}

bool TRuta::Rango_Campo(int id, double& minimo, double& maximo, bool, int, int) {
  if (id != 6) return false;
  bool hay = false;
  for (int i = 0; i < Num_Balizas(); ++i) {
    const TBaliza& b = Elem(i);
    if (!Tiene_Altitud(b)) continue;
    // The caller's limits are overwritten by the first altitude found and stay untouched when
    // there is none. Only waypoints count here, not the points of the legs.
    if (!hay || b.Coord.Altitud < minimo) minimo = b.Coord.Altitud;
    if (!hay || b.Coord.Altitud > maximo) maximo = b.Coord.Altitud;
    hay = true;
  }
  return hay;
}

bool TRuta::Anyade_Limites(TRectCoord& rect) {
  const bool r = TBalizas::Anyade_Limites(rect);
  for (int i = 0; i < Num_Balizas(); ++i)
    if (Elem(i).Tramo) Elem(i).Tramo->Anyade_Limites(rect);
  return r;
}

int TRuta::Indice_Subelemento(const TElementoGPS* sub) { return Indice_Baliza(dynamic_cast<const TBaliza*>(sub)); }

bool TRuta::Copia_En(int tipo, TElementoGPS* destino) {
  if (tipo != TIPO_ELEM_RUTA) return false;
  auto* d = dynamic_cast<TRuta*>(destino);
  if (!d || d == this) return false;
  d->Copia(*this);
  return true;
}

void TRuta::Icono(int& indice, DString& fichero) {
  indice = 5;
  fichero.Vacia();
}

void TRuta::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {1201, 1202, 1203, 1204, 1205, 1206, 119, 121, 122, 123, 124, 1207}) campos.Anyade_Campo(id);
  // The FAI distance depends on the waypoint radii, which are set when a route gets a type other
  // than 0.
  if (Tipo_Ruta != 0) campos.Anyade_Campo(1208);
}

int TRuta::Opciones_Campo(int id, VectorP<TValCampo>& opciones) {
  if (id != 1207) return 0;
  opciones.Inserta(new TValCampo(TValCampo::TValCampo_Valor_Texto(0, "No FAI route", nullptr)), -1);
  opciones.Inserta(new TValCampo(TValCampo::TValCampo_Valor_Texto(1, "FAI Triangle", nullptr)), -1);
  return 1;
}

void TRuta::Asigna_Val_Campo_Texto(int id, const char* texto, double valor) {
  // The colour is read from the text as a decimal number, the other fields from valor. An unknown
  // field returns before the route is marked as modified.
  switch (id) {
    case 1204: Asigna_Color(TColorIG(uint32_t(std::atol(texto ? texto : "")))); break;
    case 1205:
      Ancho = int32_t(valor);
      for (int i = 0; i < Num_Balizas(); ++i)
        if (TPolilineaCoords* t = Elem(i).Tramo) {
          t->Crea_Atributos();
          t->Atributos->Ancho_Pixels = Ancho;
        }
      break;
    case 1207: {
      Tipo_Ruta = int32_t(valor);
      const int n = Num_Balizas();
      // Choosing an FAI type gives the end waypoints a radius of 2500 and the inner ones 400.
      // Going back to type 0 leaves the radii as they are.
      if (Tipo_Ruta != 0)
        for (int i = 0; i < n; ++i) Elem(i).Radio = (i == 0 || i == n - 1) ? 2500.f : 400.f;
      break;
    }
    default: return;
  }
  Marca_Modificado();
}

void TRuta::Marca_Modificado() {
  TElementoGPS::Marca_Modificado();
  // A route without a file gets a free name in the routes folder with its first change.
  if (Fichero.Es_Vacio()) {
    DString patron(rutas::Carpeta_Rutas());
    patron.Anade_Caracter('/').Anade_Texto(Idioma_Rutas.Texto(17)).Anade_Texto("%d.rte");
    TElementoGPS::Asigna_Nombre_Libre(patron.Texto());
  }
  if (Num_Balizas() == 0) return;
  TPuntoCoord& c0 = Elem(0).Coord;
  // The first call with waypoints only records where the route starts; there is nothing to compare
  // it with yet.
  if (Inicio_Anterior.Longitud == TPuntoCoord::Longitud_Indefinida) {
    Inicio_Anterior = c0;
    return;
  }
  if (Tipo_Ruta == 1 && Num_Balizas() == 4) {
    TPuntoCoord& c3 = Elem(3).Coord;
    // In a four-waypoint triangle the first and last waypoints are the same place. When they part
    // by more than 0.1 metres, one of them has just been moved and the other must follow.
    if (c0.Distancia(c3, 1) > 0.1) {
      const double d0 = c0.Distancia(Inicio_Anterior, 1);
      const double d3 = c3.Distancia(Inicio_Anterior, 1);
      // The end nearer to the recorded start is the one that did not move. If the first lies 0
      // metres from it and the last 300, the last was moved and the first takes its position.
      if (d0 < d3)
        c0 = c3;
      else
        c3 = c0;
      Inicio_Anterior = c0;
    }
    return;
  }
  Inicio_Anterior = c0;
}

bool TRuta::Esta_Modificado() {
  // A change in a single waypoint counts as a change of the route, even when the route's own flag
  // is not set.
  if (Tiene_Flag(FLAG_ELEM_MODIFICADO)) return true;
  for (int i = 0; i < Num_Balizas(); ++i)
    if (Elem(i).Esta_Modificado()) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Editing

TBaliza* TRuta::Nueva_Baliza(const TPuntoCoord& c) {
  // The waypoint is not in the list yet; the caller has to insert it.
  auto* b = new TBaliza(this);
  b->Coord = c;
  TBalizas::Asigna_Nombre_Libre(*b, "r");
  const DString s = Simbolo_Nuevas();
  if (!s.Es_Vacia()) b->Simbolo = s;
  return b;
}

void TRuta::Nombra_Baliza(TBaliza& b) {
  if (b.Nombre_Baliza.Es_Vacia()) TBalizas::Asigna_Nombre_Libre(b, "r");
}

// Appends without marking the route as modified and without the configured symbol or an automatic
// name.
TBaliza* TRuta::Anyade_Baliza(const TPuntoCoord& c, const char* nombre) {
  auto* b = new TBaliza(this);
  b->Coord = c;
  b->Nombre_Baliza = nombre;
  Inserta_Baliza(b, -1, true);
  return b;
}

bool TRuta::Inserta_Punto_Elemento(const TPuntoCoord& c, int& n, TElementoGPS* x, DString& error) {
  error.Vacia();
  const int m = n;
  const int antes = Num_Balizas();
  TBaliza* b = nullptr;
  if (x && x->Tipo == TIPO_ELEM_BALIZA) {
    b = new TBaliza(this);
    // The given waypoint is copied and stays with its owner. If it cannot be copied, a plain
    // waypoint at c takes its place.
    if (x->Copia_En(TIPO_ELEM_BALIZA, b)) {
      Nombra_Baliza(*b);
    } else {
      delete b;
      b = nullptr;
    }
  }
  if (!b) b = Nueva_Baliza(c);
  if (Num_Balizas() == 0) n = -1;
  // An index past the end appends rather than leaving empty slots.
  int destino = n + 1;
  if (destino > Num_Balizas()) destino = -1;
  n = Inserta_Baliza(b, destino, true);
  Marca_Modificado();
  return n > 0 && m != antes;
}

bool TRuta::Inserta_Punto(const TPuntoCoord& coord, int& indice, const TProyeccion*, DString& error) {
  return Inserta_Punto_Elemento(coord, indice, nullptr, error);
}

void TRuta::Edita_Baliza(IDC_Senderix*, int& n, const TPuntoCoord& c, const TBaliza* w, bool mueve) {
  // Adding at the first waypoint of a route that has several extends it at the front: n becomes -1
  // and the insertion goes to index 0.
  if (n == 0 && Num_Balizas() > 1 && !mueve) n = -1;
  if (!Existe_Baliza(n)) n = -1;
  if (mueve) {
    TBaliza& b = Elem(n);
    b.Coord = w ? w->Coord : c;
    // Moving a waypoint invalidates the leg that leaves it and the one that arrives, which is held
    // by the waypoint before.
    b.Borra_Tramo();
    if (n > 0) Elem(n - 1).Borra_Tramo();
    Marca_Modificado();
    return;
  }
  TBaliza* b;
  if (w) {
    b = new TBaliza(this);
    b->Copia(*w);
    Nombra_Baliza(*b);
  } else {
    b = Nueva_Baliza(c);
  }
  n = n + 1;
  if (Num_Balizas() < 2) n = -1;
  const int a = Inserta_Baliza(b, n, true);
  // The previous waypoint's leg led to what is now the waypoint after the new one, so it no longer
  // fits.
  if (a > 0) Elem(a - 1).Borra_Tramo();
  n = Num_Balizas() == 1 ? 0 : a;
  Marca_Modificado();
}

bool TRuta::Busca_Tramo_Cercano(const TPuntoCoord& c, int& k, int& vertice, int& siguiente) {
  k = -1;
  // These two stay at -1, since the legs searched have no vertices of their own.
  vertice = siguiente = -1;
  double mejor = 0;
  for (int r = 1; r < Num_Balizas(); ++r) {
    const TBaliza& a = Elem(r - 1);
    // Legs with a polyline of their own need the view's projection to be
    // searched, which this search does not have: they are not chosen.
    if (a.Tramo) continue;
    vector2D ab, ac;
    if (!a.Coord.Vector_Metros(Elem(r).Coord, ab) || !a.Coord.Vector_Metros(c, ac)) continue;
    const double l2 = ab.x * ab.x + ab.y * ab.y;
    if (l2 <= 0) continue;
    // t is the position of the foot of the perpendicular along the leg. With ab = (100, 0) and ac
    // = (30, 40), t is 0.3 and the distance below is 4000 / 100 = 40 metres. Outside 0..1 the
    // point lies beyond an end and the leg is passed over.
    const double t = (ac.x * ab.x + ac.y * ab.y) / l2;
    if (t < 0 || t > 1) continue;
    const double d = std::fabs(ac.x * ab.y - ac.y * ab.x) / std::sqrt(l2);
    if (k < 0 || d < mejor) {
      k = r - 1;
      mejor = d;
    }
  }
  return k >= 0;
}

bool TRuta::Inserta_Baliza_En_Tramo(const TPuntoCoord& c) {
  int k, v, s;
  if (!Busca_Tramo_Cercano(c, k, v, s)) return false;
  // Leg k runs from waypoint k to k + 1, so the new waypoint takes index k + 1. The chosen leg has
  // no polyline, so none has to be dropped.
  Inserta_Baliza(Nueva_Baliza(c), k + 1, true);
  Marca_Modificado();
  return true;
}

void TRuta::Borra_Baliza(int n) {
  if (!Existe_Baliza(n)) return;
  Borra_Elem(n);
  // The leg before the deleted waypoint led to it and goes as well.
  if (n > 0 && Existe_Baliza(n - 1)) Elem(n - 1).Borra_Tramo();
}

void TRuta::Invierte_Ruta() {
  const int n = Num_Balizas();
  if (n == 0) return;
  // The last waypoint leads nowhere, and a leg there would have no waypoint to move to below.
  Elem(n - 1).Borra_Tramo();
  // Each leg is turned round and handed to the waypoint where it ended. Going downwards, that
  // waypoint has already given up its own leg; going upwards, it would be overwritten.
  for (int i = n - 1; i >= 0; --i) {
    TBaliza& b = Elem(i);
    if (!b.Tramo) continue;
    TPolilineaCoords* l = b.Tramo;
    b.Tramo = nullptr;
    l->Invierte();
    Elem(i + 1).Tramo = l;
  }
  // With A holding l1 and B holding l2, the loop leaves l1 on B and l2 on C; swapping the order to
  // C, B, A then puts each leg on its new start.
  for (int i = 0; i < n / 2; ++i) Balizas.Intercambia_Elems(i, n - 1 - i);
  Marca_Modificado();
}

int TRuta::Permuta_Balizas(int a, int b) {
  if (a == b) return a;
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  if (!Existe_Baliza(lo) || !Existe_Baliza(hi)) return a;
  // The legs that join the pair to its outer neighbours no longer fit after the swap.
  if (lo > 0) Elem(lo - 1).Borra_Tramo();
  if (Existe_Baliza(hi + 1)) Elem(hi).Borra_Tramo();
  // Neighbours keep the leg between them: it is reversed and given to hi, which the swap then puts
  // in the lower place.
  if (hi == lo + 1) {
    TPolilineaCoords* l = Elem(lo).Tramo;
    Elem(lo).Tramo = nullptr;
    if (l) {
      l->Invierte();
      Elem(hi).Borra_Tramo();
      Elem(hi).Tramo = l;
    }
  } else {
    // Further apart, the legs on the inner side of both waypoints are lost as well; those between
    // untouched waypoints remain.
    Elem(lo).Borra_Tramo();
    Elem(hi - 1).Borra_Tramo();
  }
  Balizas.Intercambia_Elems(lo, hi);
  return hi;
}

bool TRuta::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  if (!elem) return false;
  if (elem->Tipo == TIPO_ELEM_BALIZA) return true;
  // A whole route is accepted only when soltando is set, a waypoint in either case.
  if (elem->Tipo == TIPO_ELEM_RUTA) return soltando;
  return false;
}

int TRuta::Anyade_Elemento(TElementoGPS* elem, int opciones) {
  if (!elem || elem == this) return 0;
  if (elem->Tipo != TIPO_ELEM_RUTA) return TBalizas::Anyade_Elemento(elem, opciones);
  auto* r = dynamic_cast<TRuta*>(elem);
  if (!r) return 0;
  for (int i = 0; i < r->Num_Balizas(); ++i) {
    auto* b = new TBaliza(this);
    b->Copia(r->Elem(i));
    Inserta_Baliza(b, -1, true);
  }
  Marca_Modificado();
  // The waypoints were copied, and the route passed in is consumed: the caller must not use it
  // after a result of 1.
  delete r;
  return 1;
}

void TRuta::Copia(const TRuta& o) {
  // Emptying comes first, so copying a route onto itself would destroy it.
  if (&o == this) return;
  Vacia();
  Fichero = o.Fichero;
  // The cast is needed because Esta_Modificado is not declared const; it changes nothing.
  if (const_cast<TRuta&>(o).Esta_Modificado()) Marca_Modificado();
  Num_Ruta_GPS = o.Num_Ruta_GPS;
  for (int i = 0; i < o.Num_Balizas(); ++i) {
    auto* b = new TBaliza(this);
    b->Copia(o.Baliza(i));
    Inserta_Baliza(b, -1, true);
  }
}

bool TRuta::Crea_Menu_Contextual(TVectorComandas& m, int f) {
  m.Anyade_Comanda(851, f != 0);
  for (int id : {860, 866, 852, 10, 865}) m.Anyade_Comanda(id);
  // With f set the menu gains command 123 and goes without the insertion entry 856 below.
  if (f) m.Anyade_Comanda(123);
  m.Anyade_Comanda(kComanda_Separador);
  m.Anyade_Comanda(850, true);
  m.Anyade_Comanda(kComanda_Separador);
  auto* avanzado = new TVectorComandas;
  for (int id : {855, 859, 580}) avanzado->Anyade_Comanda(id);
  m.Anyade_Submenu(Idioma_DorodEDE.Texto(96), avanzado);
  auto* herramientas = new TVectorComandas;
  for (int id : {854, 861, 862}) herramientas->Anyade_Comanda(id);
  // Captioned by the command table, in the chosen language.
  herramientas->Anyade_Comanda(870);
  herramientas->Anyade_Comanda(872);
  if (!f) herramientas->Anyade_Comanda(856, false, "Insert Route WPT here");
  m.Anyade_Submenu(Idioma_Menu.Texto(150), herramientas);
  auto* tracks = new TVectorComandas;
  tracks->Anyade_Comanda(863);
  tracks->Anyade_Comanda(864);
  m.Anyade_Submenu(Idioma_Menu.Texto(88), tracks);
  m.Anyade_Comanda(kComanda_Separador);
  m.Anyade_Comanda(853);
  return true;
}
