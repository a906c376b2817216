// Whole-track editing: splitting, joining segments, times from a speed, gap
// filling, video links, kilometre marks and the take-off name.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Balizas.h"
#include "Contenedor.h"
#include "Tramos_track.h"
#include "Vol_gps.h"

namespace {

std::mutex cerrojo_despegues;
vol_gps::TBuscaDespegue buscador_despegues;

// A take-off site farther than this is not the track's.
constexpr double kDistancia_Despegue = 1000.0;
// With mantiene_huecos, a section start this far from the point before it stays.
constexpr double kHueco_Tramos = 100.0;
constexpr const char* kPrefijo_PK = "PK ";

}  // namespace

void vol_gps::Pon_Buscador_Despegues(TBuscaDespegue f) {
  std::lock_guard<std::mutex> g(cerrojo_despegues);
  buscador_despegues = std::move(f);
}

// Puts the two distances in ascending order, so 5000 to 2000 becomes 2000 to 5000; an interval not
// given by distance is left as it is.
void Normaliza_Intervalo(TIntervaloTrack& iv) {
  if (iv.Por_Distancia && iv.Distancia_Desde > iv.Distancia_Hasta) std::swap(iv.Distancia_Desde, iv.Distancia_Hasta);
}

// Moves the tail to otro: of 10 points split at 4, points 4 to 9 are copied there and 0 to 3 stay
// here. The copy has to come before Borra_Desde, which takes those points away. The track itself
// as otro, or an index without a point, is refused with nothing changed.
bool TVolGPS::Parte_en_Punto(int indice, TVolGPS& otro) {
  if (&otro == this || !Existe_Punto(indice)) return false;
  otro.Copia(*this, indice, Num_Puntos() - 1);
  Borra_Desde(indice);
  return true;
}

// Joins the sections by undoing what marks a start on the points after the first: Continua becomes
// 1 and Datos_Tramo is deleted. Point 0 is outside the loop and keeps its section data.
void TVolGPS::Une_Tramos(bool mantiene_huecos) {
  for (int i = 1; i < Num_Puntos(); ++i) {
    if (!Existe_Punto(i)) continue;
    TPuntVol& p = Punto(i);
    p.Continua = 1;
    if (!p.Datos_Tramo) continue;
    // Continua is already 1 here, so a start kept for its gap still has its section data but no
    // longer a break.
    if (mantiene_huecos && Existe_Punto(i - 1) && Punto(i - 1).Coord.Distancia(p.Coord, 1) >= kHueco_Tramos) continue;
    delete p.Datos_Tramo;
    p.Datos_Tramo = nullptr;
  }
  Recoge_Estilo_de_Punto0();
  Marca_Modificado();
  Recalcula_Ahora();
}

// A point's time is the start plus the distance covered so far over the speed: at speed 10, gaps
// of 50 and 100 put the second and third points 5 and 15 seconds after the first. Distance is
// measured from the last existing point, so missing ones are bridged.
void TVolGPS::Asigna_Tiempos_Velocidad(const TTemps& inicio, double velocidad) {
  Descarta_IGC_Original();
  const int n = Num_Puntos();
  if (n == 0 || velocidad < 0.0001) return;
  TTempsUTC t;
  t.Pon_Segundos(inicio.Segundos());
  int previo = -1;
  for (int i = 0; i < n; ++i) {
    if (!Existe_Punto(i)) continue;
    if (previo >= 0) {
      const double d = Punto(previo).Coord.Distancia(Punto(i).Coord, 1);
      if (d > 0) t.Suma(TDifTemps(d / velocidad));
    }
    Punto(i).Hora = t;
    previo = i;
  }
  Marca_Modificado();
  Recalcula_Ahora();
}

// Known values are told by the bits in Estado, which the filling does not set, so a second call
// works from the same known points. Returns the number of points in the track, not of those
// filled.
int TVolGPS::Interpola_Huecos() {
  const int n = Num_Puntos();
  auto con = [&](int i, uint8_t bit) { return Existe_Punto(i) && (Punto(i).Estado & bit) != 0; };
  // Positions: lead and tail take the nearest known one, gaps a straight line by index.
  int primero = -1;
  for (int i = 0; i < n && primero < 0; ++i)
    if (con(i, ESTADO_PUNTO_POSICION)) primero = i;
  if (primero >= 0) {
    auto pon = [&](int i, double lon, double lat) {
      Punto(i).Coord.Longitud = lon;
      Punto(i).Coord.Latitud = lat;
    };
    for (int i = 0; i < primero; ++i)
      if (Existe_Punto(i)) pon(i, Punto(primero).Coord.Longitud, Punto(primero).Coord.Latitud);
    int a = primero;
    for (int b = primero + 1; b < n; ++b) {
      if (!con(b, ESTADO_PUNTO_POSICION)) continue;
      const TPuntoCoord ca = Punto(a).Coord, cb = Punto(b).Coord;
      for (int i = a + 1; i < b; ++i) {
        if (!Existe_Punto(i)) continue;
        // The fraction counts indices, not time or distance: with known points 2 and 6, point 3
        // lies a quarter of the way and point 5 three quarters.
        const double f = double(i - a) / (b - a);
        pon(i, ca.Longitud + (cb.Longitud - ca.Longitud) * f, ca.Latitud + (cb.Latitud - ca.Latitud) * f);
      }
      a = b;
    }
    for (int i = a + 1; i < n; ++i)
      if (Existe_Punto(i)) pon(i, Punto(a).Coord.Longitud, Punto(a).Coord.Latitud);
  }
  // Altitudes the same way.
  primero = -1;
  for (int i = 0; i < n && primero < 0; ++i)
    if (con(i, ESTADO_PUNTO_ALTITUD)) primero = i;
  if (primero >= 0) {
    const float inicial = Punto(primero).Altitud();
    for (int i = 0; i < primero; ++i)
      if (Existe_Punto(i)) Punto(i).Alt_GPS = inicial;
    int a = primero;
    for (int b = primero + 1; b < n; ++b) {
      if (!con(b, ESTADO_PUNTO_ALTITUD)) continue;
      const float za = Punto(a).Alt_GPS, zb = Punto(b).Alt_GPS;
      for (int i = a + 1; i < b; ++i)
        if (Existe_Punto(i)) Punto(i).Alt_GPS = float(za + (zb - za) * double(i - a) / (b - a));
      a = b;
    }
    const float final_ = Punto(a).Altitud();
    for (int i = a + 1; i < n; ++i)
      if (Existe_Punto(i)) Punto(i).Alt_GPS = final_;
  }
  return n;
}

// Cuts the track at the start and the end of the video, then hangs the video on the section data
// of point a. Both indices must be above 0, because each cut is asked for at the index before.
bool TVolGPS::Vincula_Video_a_Track(const char* video, const TTemps& inicio, const TDifTemps& duracion,
                                    DString& error) {
  TTemps fin = inicio;
  fin.Suma(duracion);
  const int a = Indice_Punto_Tiempo(inicio, true);
  const int b = Indice_Punto_Tiempo(fin, true);
  if (a <= 0 || b <= 0) {
    error = "TVolGPS::Vincula_Video_a_Track err1";
    return false;
  }
  int antes = Num_Puntos();
  Inserta_Corte_Segmento(a - 1);
  // The end index moves with the point that the first cut inserted.
  const int b2 = b - 1 + (Num_Puntos() - antes);
  Inserta_Corte_Segmento(b2);
  TPuntVol& p = Punto(a);
  if (!p.Datos_Tramo) p.Datos_Tramo = new TDatosTramoTrack;
  if (!p.Datos_Tramo->Adjuntos) p.Datos_Tramo->Adjuntos = new TContenedor(this);
  p.Datos_Tramo->Adjuntos->Anyade_Fichero(video ? video : "", "", ADJUNTO_VIDEO);
  // Also when no cut was needed: the link must reach the saved file, which
  // the IGC text kept from reading would not hold.
  Marca_Modificado();
  Anula_IGC_Original_Edicion();
  return true;
}

// PK_Punto looks for this text and parses it (12.34 gives "PK 12.3"), so its form has to change in
// both.
void TVolGPS::Pon_PK(int i, double km) {
  if (!Existe_Punto(i)) return;
  DString texto;
  texto.Formatea("%s%.1f", kPrefijo_PK, km);
  Punto(i).Pon_Icono_Simbolo("internal", "pktrk", texto.Texto());
}

// Takes the nearest mark at or before i and adds the distance from there: with "PK 12.0" at point
// 40 and point 90 lying 2500 m beyond it, the result is 14.5. With no mark, or a negative one, the
// count starts at 0 from point 0.
double TVolGPS::PK_Punto(int i) {
  if (!Existe_Punto(i)) return 0;
  int marca = -1;
  double valor = 0;
  for (int j = i; j >= 0 && marca < 0; --j) {
    if (!Existe_Punto(j) || !Punto(j).Adjuntos) continue;
    const DString d = Punto(j).Adjuntos->Texto_Descripcion();
    // 3 is the length of kPrefijo_PK, here and in the offset given to atof.
    if (std::strncmp(d.Texto(), kPrefijo_PK, 3) != 0) continue;
    marca = j;
    valor = std::atof(d.Texto() + 3);
  }
  if (marca < 0 || valor < 0) {
    marca = 0;
    valor = 0;
  }
  return valor + (Distancia_Punto(i) - Distancia_Punto(marca)) / 1000.0;
}

bool TVolGPS::Primer_Punto_Valido(TPuntoCoord& coord) const {
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i) && (Punto(i).Estado & ESTADO_PUNTO_POSICION) && Punto(i).Coord_Valida()) {
      coord = Punto(i).Coord;
      return true;
    }
  return false;
}

void TVolGPS::Busca_Despegue() {
  TPuntoCoord c;
  if (!Primer_Punto_Valido(c)) return;
  vol_gps::TBuscaDespegue busca;
  {
    // The function is copied under the lock and called after its release, so a slow search holds
    // nobody up and one that installs another searcher does not deadlock.
    std::lock_guard<std::mutex> g(cerrojo_despegues);
    busca = buscador_despegues;
  }
  DString nombre;
  double distancia = 0;
  if (busca && busca(c, nombre, distancia) && distancia < kDistancia_Despegue) Despegue = nombre;
}

void TVolGPS::Crea_Waypoints_Termicas(TBalizas& lista) {
  if (Tramos) Tramos->Crea_Balizas_Termicas(lista);
}

// Walks back from the end past points later than p, so a point with the same time stays before it:
// into 10:00, 10:05, 10:10 a new 10:05 goes in at index 2.
bool TVolGPS::Inserta_Punto_Tiempo(TPuntVol* p) {
  if (!p || Sin_Horas || Duracion_Nula || !p->Hora.Es_Valido()) return false;
  int k = Num_Puntos();
  while (k > 0 && Existe_Punto(k - 1) && Punto(k - 1).Hora.Mayor(p->Hora)) --k;
  Inserta_Punto(p, k, false);
  Marca_Modificado();
  Anula_IGC_Original_Edicion();
  Recalcula_Ahora();
  return true;
}
