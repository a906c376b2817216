#include "Optimizacion_olc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Angulos.h"
#include "Baliza.h"
#include "Busqueda_olc.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Elemento_gps.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Reductor_puntos_tracks.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// The factors of the great-circle distance of the geographic layer, so that
// a distance here equals TPuntoCoord::Distancia (method 1) to the bit.
constexpr double kRad = 3.141592653589793 * (1.0 / 180.0);
constexpr double kRadioTierra = 6371000.0;

// Both trigonometric forms of a record: the central angles of the free-flight
// grid use the table's radians, the metres use the geographic layer's.
struct TMetros {
  double Sin = 0;
  double Cos = 0;
};

bool Cancelado(TMonitorProc* m) { return m && m->Cancelado(); }

// The gap a closed course may keep, as a share of its legs ([Tracks]
// Guilty_Triangle_Percent); beyond it the claim scores nothing.
double Limite_Cierre() { return (config ? double(config->Guilty_Triangle_Percent.Valor()) : 20.0) / 100.0; }

void Texto_Monitor(TMonitorProc* m, const char* texto) {
  if (m) m->Pon_Texto(texto);
}

void Posicion_Monitor(TMonitorProc* m, int32_t p) {
  if (m) m->Posicion = p;
}

void Total_Monitor(TMonitorProc* m, int32_t t) {
  if (m) m->Total = t;
}

double Metros(const TCoordSinCos& a, const TCoordSinCos& b) { return Distancia_Circulo(a, b); }

// Ellipsoid length and initial bearing of a leg; false where the formula
// gives no answer.
bool Tramo_Elipsoide(const TCoordSinCos& a, const TCoordSinCos& b, double& distancia, double& rumbo) {
  return a.Grados.Distancia_Rumbo(b.Grados, distancia, rumbo);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

void TCoordSinCos::Asigna(TCoordSinCos& r, const TPuntoCoord& c) {
  r.Coord = c;
  c.A_Grados(r.Grados);
  r.Lon_Rad = c.Longitud * 3.141592653589793 * 0.005555555555555556;
  r.Lat_Rad = c.Latitud * 3.141592653589793 * 0.005555555555555556;
  r.Cos_Lat = std::cos(r.Lat_Rad);
  r.Sin_Lat = std::sin(r.Lat_Rad);
}

TVolCoordsSinCos::TVolCoordsSinCos(TVolGPS& track) : Vector<TCoordSinCos>(1000, 1000), Track(&track) {
  TThreadBlockElem guarda(&track, false);
  const int n = track.Num_Puntos();
  for (int i = track.Puntos.Primer_Indice(); i < n; ++i) {
    if (!track.Existe_Punto(i)) continue;
    TCoordSinCos r;
    TCoordSinCos::Asigna(r, track.Punto(i).Coord);
    Inserta(r);
  }
}

TVolCoordsSinCos::TVolCoordsSinCos(const TVolCoordsSinCos& otra, int desde, int hasta)
    : Vector<TCoordSinCos>(1000, 1000), Track(otra.Track) {
  desde = std::max(desde, 0);
  hasta = std::min(hasta, otra.N());
  for (int i = desde; i < hasta; ++i) Inserta(otra.P(i));
}

// ---------------------------------------------------------------------------
// Primitives

double Angulo_Central(const TCoordSinCos& a, const TCoordSinCos& b) {
  const double c = std::cos(a.Lon_Rad - b.Lon_Rad) * a.Cos_Lat * b.Cos_Lat + a.Sin_Lat * b.Sin_Lat;
  if (c >= 1) return 0;
  return std::acos(c);
}

double Distancia_Circulo(const TCoordSinCos& a, const TCoordSinCos& b) {
  if (!a.Coord.Es_Valida() || !b.Coord.Es_Valida()) return -1;
  const double f1 = a.Grados.y * kRad, f2 = b.Grados.y * kRad;
  const double c = std::sin(f1) * std::sin(f2) + std::cos(f1) * std::cos(f2) * std::cos((a.Grados.x - b.Grados.x) * kRad);
  if (c >= 1) return 0;
  if (c < 0.999999999999999) return std::acos(c) * kRadioTierra;
  return 0;
}

double Maximiza_Suma_Angulos(const TVolCoordsSinCos& tabla, int desde, int profundidad, int paso, int* out) {
  double mejor = 0;
  const int n = tabla.N();
  if (paso < 1) paso = 1;
  profundidad = std::min(profundidad, 11);
  for (int i = desde + paso; i < n; i += paso) {
    int sub[10];
    std::fill(sub, sub + 10, -1);
    double v = Angulo_Central(tabla.P(desde), tabla.P(i));
    if (profundidad > 1) v += Maximiza_Suma_Angulos(tabla, i, profundidad - 1, paso, sub);
    if (v > mejor) {
      mejor = v;
      out[0] = i;
      for (int k = 1; k < profundidad; ++k) out[k] = sub[k - 1];
    }
  }
  return mejor;
}

double Suma_Distancias(const int* indices, int n, const TVolCoordsSinCos& tabla) {
  double s = 0;
  for (int k = 1; k < n; ++k) s += Metros(tabla.P(indices[k - 1]), tabla.P(indices[k]));
  return s;
}

int Sentido_Giro(double rumbo1, double rumbo2) { return Diferencia_Angulos(rumbo1, rumbo2) > 0 ? 1 : -1; }

// ---------------------------------------------------------------------------
// Exhaustive passes

namespace {

// The legs i->j of a pass, computed once per pair of the pass's windows would
// cost more than the pass itself on the coarse grid: each candidate measures
// its own legs.
struct TPasada {
  const TVolCoordsSinCos& t;
  int paso;
  const int* bajo;
  const int* alto;
  TMonitorProc* monitor;
  double mejor = 0;
  int c[4] = {-1, -1, -1, -1};
  bool cancelado = false;

  // Outer loop bookkeeping: the monitor advances and the cancel is polled.
  bool Avanza() {
    if (monitor) {
      monitor->Posicion = monitor->Posicion + paso;
      if (monitor->Cancelado()) cancelado = true;
    }
    return !cancelado;
  }
  bool Sigue() {
    if (cancelado) return false;
    if (monitor && monitor->Cancelado()) cancelado = true;
    return !cancelado;
  }
};

bool Busca_Distancia_Libre(TPasada& p) {
  for (int i = p.bajo[0]; i <= p.alto[0]; i += p.paso) {
    if (!p.Avanza()) return false;
    const TCoordSinCos& a = p.t.P(i);
    for (int j = std::max(i + p.paso, p.bajo[1]); j <= p.alto[1]; j += p.paso) {
      const double v = Metros(a, p.t.P(j));
      if (v > p.mejor) {
        p.mejor = v;
        p.c[0] = i;
        p.c[1] = j;
      }
    }
  }
  return p.c[0] >= 0;
}

bool Busca_Triangulo(TPasada& p, bool fai) {
  for (int i = p.bajo[0]; i <= p.alto[0]; i += p.paso) {
    if (!p.Avanza()) return false;
    const TCoordSinCos& pi = p.t.P(i);
    for (int j = std::max(i + p.paso, p.bajo[1]); j <= p.alto[1]; j += p.paso) {
      if (!p.Sigue()) return false;
      const TCoordSinCos& pj = p.t.P(j);
      const double a = Metros(pi, pj);
      for (int l = std::max(j + p.paso, p.bajo[2]); l <= p.alto[2]; l += p.paso) {
        const TCoordSinCos& pl = p.t.P(l);
        const double b = Metros(pj, pl);
        const double c = Metros(pl, pi);
        double v = a + b + c;
        if (v <= p.mejor) continue;
        if (fai) {
          const double minimo = 0.28 * v;
          if (minimo > a || minimo > b || minimo > c) v = 0;
        }
        if (v > p.mejor) {
          p.mejor = v;
          p.c[0] = i;
          p.c[1] = j;
          p.c[2] = l;
        }
      }
    }
  }
  return p.c[0] >= 0;
}

bool Busca_Cuadrilatero(TPasada& p) {
  for (int i = p.bajo[0]; i <= p.alto[0]; i += p.paso) {
    if (!p.Avanza()) return false;
    const TCoordSinCos& pi = p.t.P(i);
    for (int j = std::max(i + p.paso, p.bajo[1]); j <= p.alto[1]; j += p.paso) {
      const TCoordSinCos& pj = p.t.P(j);
      double d1, r1;
      if (!Tramo_Elipsoide(pi, pj, d1, r1)) continue;
      for (int l = std::max(j + p.paso, p.bajo[2]); l <= p.alto[2]; l += p.paso) {
        if (!p.Sigue()) return false;
        const TCoordSinCos& pl = p.t.P(l);
        double d2, r2;
        if (!Tramo_Elipsoide(pj, pl, d2, r2)) continue;
        const int s1 = Sentido_Giro(r1, r2);
        for (int m = std::max(l + p.paso, p.bajo[3]); m <= p.alto[3]; m += p.paso) {
          const TCoordSinCos& pm = p.t.P(m);
          double d3, r3, d4, r4;
          if (!Tramo_Elipsoide(pl, pm, d3, r3) || !Tramo_Elipsoide(pm, pi, d4, r4)) continue;
          if (Sentido_Giro(r2, r3) != s1 || Sentido_Giro(r3, r4) != s1 || Sentido_Giro(r4, r1) != s1) continue;
          const double v = d1 + d2 + d3 + d4;
          const double minimo = 0.15 * v;
          if (d1 < minimo || d2 < minimo || d3 < minimo || d4 < minimo) continue;
          if (v > p.mejor) {
            p.mejor = v;
            p.c[0] = i;
            p.c[1] = j;
            p.c[2] = l;
            p.c[3] = m;
          }
        }
      }
    }
  }
  return p.c[0] >= 0;
}

}  // namespace

bool Busca_Poligono(const TVolCoordsSinCos& tabla, int k, int* c, bool fai, int paso, const int* bajo,
                    const int* alto, TMonitorProc* monitor) {
  if (k < 2 || k > 4) return false;
  if (paso <= 0) paso = 1;
  // Windows outside the table would read past it: clip them.
  const int n = tabla.N();
  int b[4], a[4];
  for (int q = 0; q < k; ++q) {
    b[q] = std::max(bajo[q], 0);
    a[q] = std::min(alto[q], n - 1);
  }
  TPasada p{tabla, paso, b, a, monitor};
  Total_Monitor(monitor, alto[0] - bajo[0]);
  Posicion_Monitor(monitor, 0);
  bool ok = false;
  switch (k) {
    case 2: ok = Busca_Distancia_Libre(p); break;
    case 3: ok = Busca_Triangulo(p, fai); break;
    default: ok = Busca_Cuadrilatero(p); break;
  }
  if (!ok || p.cancelado) return false;
  for (int q = 0; q < k; ++q) c[q] = p.c[q];
  return true;
}

bool Busca_Poligono_Dos_Pasos(const TVolCoordsSinCos& tabla, int k, int* c, bool fai, TMonitorProc* monitor) {
  // The coarse grid of the first step only bounds what each window of fixes
  // can reach; every window whose bound beats the best found is searched
  // (refining the coarse winner alone missed thin FAI-feasible sets).
  if (tabla.N() < 2 || k < 2 || k > 4) return false;
  olc::TCursoCerrado curso;
  if (!olc::Busca_Curso_Cerrado(tabla, k, fai, false, 0, monitor, curso) || Cancelado(monitor)) return false;
  for (int q = 0; q < k; ++q) c[q] = curso.Puntos[q];
  return true;
}

// ---------------------------------------------------------------------------
// Closed courses

bool Calcula_Distancia_GAP(const TVolCoordsSinCos& tabla, TRuta& ruta, int tipo, int& inicio_pista,
                           int& fin_pista, double& gap, TMonitorProc* monitor, int* indices) {
  const int k = tipo == 7 ? 2 : (tipo == 8 ? 4 : 3);
  // The course is chosen for its score, legs minus gap under the closing
  // limit, not for its legs alone: the largest course is often open while a
  // smaller one closes.
  olc::TCursoCerrado curso;
  if (!olc::Busca_Curso_Cerrado(tabla, k, tipo == 1, true, Limite_Cierre(), monitor, curso) || Cancelado(monitor))
    return false;
  int c[4];
  for (int q = 0; q < 4; ++q) c[q] = curso.Puntos[q];
  Texto_Monitor(monitor, "Calculating GAP distance");
  // The search found the whole course at once: no second pass is needed.
  inicio_pista = fin_pista = -1;
  const int inicio = curso.Inicio, fin = curso.Fin;

  ruta.Vacia();
  int m = 0;
  auto pon = [&](int i, const char* nombre) {
    ruta.Anyade_Baliza(tabla.P(i).Coord, nombre);
    indices[m++] = i;
  };
  pon(inicio, "Start");
  pon(c[0], "Point 1");
  pon(c[1], "Point 2");
  if (c[2] > 0) pon(c[2], "Point 3");
  if (c[3] > 0) pon(c[3], "Point 4");
  pon(fin, "Finish");
  gap = Metros(tabla.P(inicio), tabla.P(fin));
  return true;
}

namespace {

// Distance of the route's legs plus the closing line back to its start, both
// counted over the first route's waypoints.
double Total_Cerrado(TRuta& ruta, int n) {
  if (n < 0 || n >= ruta.Num_Balizas()) return ruta.Distancia_Total();
  return ruta.Distancia_Total() + ruta.Baliza(0).Coord.Distancia(ruta.Baliza(n).Coord, 1);
}

void Optimiza_Cerrado(const TVolCoordsSinCos& tabla, TRuta& ruta, int tipo, TMonitorProc* monitor, int* indices) {
  ruta.Vacia();
  int ip = -1, fp = -1;
  double gap1 = 0;
  int ind1[10];
  std::fill(ind1, ind1 + 10, -1);
  if (!Calcula_Distancia_GAP(tabla, ruta, tipo, ip, fp, gap1, monitor, ind1) || Cancelado(monitor)) {
    ruta.Vacia();
    return;
  }
  const int np = ruta.Num_Balizas();
  std::copy(ind1, ind1 + np, indices);
  if (ip < 0 || fp < 0) return;

  // The second pass looks only between the hinted start and finish.
  TVolCoordsSinCos recortada(tabla, ip, fp);
  TRuta ruta2(nullptr);
  int ip2, fp2, ind2[10];
  std::fill(ind2, ind2 + 10, -1);
  double gap2 = 0;
  if (!Calcula_Distancia_GAP(recortada, ruta2, tipo, ip2, fp2, gap2, monitor, ind2)) return;
  if (Cancelado(monitor) || ruta2.Num_Balizas() == 0) return;
  const int n = np - 1;
  const double total1 = Total_Cerrado(ruta, n);
  const double total2 = Total_Cerrado(ruta2, n);
  if (total2 - gap2 > total1 - gap1) {
    ruta.Copia(ruta2);
    for (int k = 0; k < ruta.Num_Balizas() && k < 10; ++k) indices[k] = ind2[k] + ip;
  }
}

void Optimiza_Libre(const TVolCoordsSinCos& tabla, TRuta& ruta, int tipo, TMonitorProc* monitor, int* indices) {
  const int tam = Puntos_Tipo_Ruta(tipo);
  // Every chain of fixes is covered: the grid of the first step only bounds
  // what the fixes between its points can add.
  int c[11];
  std::fill(c, c + 11, -1);
  if (!olc::Busca_Libre(tabla, tam, monitor, c) || Cancelado(monitor)) return;
  for (int k = 0; k < tam; ++k) {
    ruta.Anyade_Baliza(tabla.P(c[k]).Coord, "");
    indices[k] = c[k];
  }
}

}  // namespace

int Puntos_Tipo_Ruta(int tipo) {
  switch (tipo) {
    case 0:
    case 1:
      return 5;
    case 3: return 6;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    case 7: return 4;
    case 8: return 6;
    default: return 5;
  }
}

void Optimiza_Ruta_Track(TVolGPS& track, TRuta& ruta, int tipo, TMonitorProc* monitor, int* indices) {
  if (track.Num_Puntos() < 10) return;
  TVolCoordsSinCos tabla(track);
  if (tabla.N() < 10) return;
  if (tipo == 0 || tipo == 1 || tipo == 7 || tipo == 8) {
    Optimiza_Cerrado(tabla, ruta, tipo, monitor, indices);
    // A search cancelled in its second pass leaves no half result either.
    if (Cancelado(monitor)) ruta.Vacia();
  } else
    Optimiza_Libre(tabla, ruta, tipo, monitor, indices);
}

DString Nombre_Tipo_Ruta_OLC(int tipo) {
  switch (tipo) {
    case 0: return Idioma_OLC.Texto(11);
    case 1: return Idioma_OLC.Texto(12);
    case 2: return Idioma_OLC.Texto(13);
    case 3: return Idioma_OLC.Texto(43);
    case 4: return Idioma_OLC.Texto(38);
    case 5: return Idioma_OLC.Texto(39);
    case 6: return Idioma_OLC.Texto(40);
    case 7: return Idioma_OLC.Texto(41);
    case 8: return Idioma_OLC.Texto(42);
    default: return "!!!!!!";
  }
}

// ---------------------------------------------------------------------------
// Track to route

namespace {

// The attachment of kind 3 (the waypoint symbol) of a container, or null.
TFitxCont* Adjunto_Simbolo(TContenedor& c) {
  for (int i = c.Primer_Indice(); i < c.Num_Elems(); ++i)
    if (c.Existe(i) && c.Elem(i).Tipo_Fichero == ADJUNTO_SIMBOLO) return &c.Elem(i);
  return nullptr;
}

}  // namespace

bool Calcula_Ruta_De_Track(TVolGPS& track, TRuta& ruta, int modo, double n, TMonitorProc* monitor) {
  (void)monitor;
  // A track without usable times gets times rebuilt at 100 m/s from now, on
  // a copy: the reduction compares times.
  TVolGPS* con_tiempos = nullptr;
  TVolGPS* fuente = &track;
  if (track.Sin_Horas && track.Num_Puntos() > 0) {
    con_tiempos = new TVolGPS(nullptr);
    con_tiempos->Copia(track, 0, track.Num_Puntos() - 1);
    TTemps ahora;
    ahora.Pon_Ahora();
    con_tiempos->Asigna_Tiempos_Velocidad(ahora, 100.0);
    fuente = con_tiempos;
  }
  int reducidos = 0;
  TVolGPS reducida(nullptr);
  const int objetivo = static_cast<int>(n);
  if (objetivo > 0 && fuente->Num_Puntos() > 0) {
    reducida.Copia(*fuente, 0, fuente->Num_Puntos() - 1);
    TOrigenPuntos origen(&reducida);
    TReductorPuntosTrack reductor(&origen);
    reductor.Reduce(objetivo);
    reducidos = reducida.Num_Puntos();
  }
  if ((modo & 1) || (modo & 4)) reducidos = 0;
  int con_adjuntos = 0;
  for (int r = 0; r < fuente->Num_Puntos(); ++r)
    if (fuente->Existe_Punto(r) && fuente->Punto(r).Adjuntos && fuente->Punto(r).Adjuntos->Num_Elems() > 0)
      ++con_adjuntos;
  if (con_adjuntos > 2) reducidos = 0;
  if (modo != 0) {
    delete con_tiempos;
    return false;
  }

  ruta.Vacia();
  int k = 1;
  TPolilineaCoords* tramo = nullptr;
  const int ultimo = fuente->Num_Puntos() - 1;
  for (int r = 0; r <= ultimo; ++r) {
    if (!fuente->Existe_Punto(r)) continue;
    TPuntVol& p = fuente->Punto(r);
    TPuntoCoord pos = p.Coord;
    pos.Altitud = p.Altitud();
    if (r == 0) {
      ruta.Anyade_Baliza(pos, "Start");
      tramo = new TPolilineaCoords(&ruta);
    }
    tramo->Anyade_Punto(pos);
    DString nombre;
    const bool adjuntos = p.Adjuntos && p.Adjuntos->Num_Elems() > 0;
    if (adjuntos) {
      nombre = p.Adjuntos->Texto_Descripcion();
    } else if (reducidos > 0 && k < reducidos && reducida.Existe_Punto(k) &&
               reducida.Punto(k).Hora.Menor_O_Igual(p.Hora)) {
      nombre.Formatea("%d", k);
      ++k;
    }
    if (r == ultimo) nombre = "End";
    if (nombre.Es_Vacia()) continue;
    ruta.Asigna_Tramo(tramo, ruta.Num_Balizas() - 1);
    TBaliza* b = ruta.Anyade_Baliza(pos, nombre.Texto());
    if (adjuntos) {
      // The waypoint takes copies of the point's attachments; a symbol
      // attachment becomes its symbol instead. The track keeps its own.
      if (!b->Adjuntos) b->Adjuntos = new TContenedor(b);
      b->Adjuntos->Copia(*p.Adjuntos);
      if (TFitxCont* s = Adjunto_Simbolo(*b->Adjuntos)) {
        b->Simbolo = s->Fichero.Texto();
        b->Adjuntos->Quita(s);
      }
    }
    tramo = new TPolilineaCoords(&ruta);
    tramo->Anyade_Punto(pos);
  }
  delete tramo;
  delete con_tiempos;
  return true;
}
