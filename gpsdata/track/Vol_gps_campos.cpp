// The data-field values of a track: whole-track values, values at a point,
// editing of the header and of summary tracks, field ranges, the information
// text of a point and the computations that exist only for field values
// (accumulated climb, turns, glide ratios, polar airspeed).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Punt_grados.h"
#include "Tramos_track.h"
#include "Unidades.h"
#include "Vol_gps.h"

namespace {

// Polars live in the navigation layer.
std::mutex cerrojo_polares;
// Both functions are shared by every track and may be replaced at run time, so readers copy them
// out under cerrojo_polares and call the copy after the lock is released.
vol_gps::TCargaPolar carga_polar;
vol_gps::TVelocidadPolar velocidad_polar;

double Segundos_Entre_Puntos(const TTemps& a, const TTemps& b) { return b.Diferencia(a).Segundos(); }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Redondea_Entero(double v) { return int(std::lround(v)); }

void Texto_Entero(DString& texto, double v) { texto.Formatea("%d", Redondea_Entero(v)); }

// The yes and no texts of the message boxes without their accelerator mark.
void Texto_Si_No(DString& texto, bool si) {
  texto = si ? Idioma_Windows.Texto(7) : Idioma_Windows.Texto(8);
  texto.Quita_Ampersand();
}

// The name part of a file name: after the last '\' or '/'.
DString Nombre_De(const TStringNomFitx& fichero) {
  // The loop remembers the character after the last separator seen, so "a/b\c.igc" gives "c.igc".
  // A name without separators comes back whole, and one that ends in a separator gives an empty
  // text.
  const char* t = fichero.Texto();
  const char* n = t;
  for (const char* p = t; *p; ++p)
    if (*p == '/' || *p == '\\') n = p + 1;
  return DString(n);
}

// The thermal statistics of the section list.
struct TResumenTermicas {
  // The zeros are the answer for a track without a section list. Times are in seconds.
  int num = 0;
  double tiempo = 0, giro_negativo = 0, giro_positivo = 0, media_campo = 0;
};
TResumenTermicas Resumen_Termicas(TListaTtramosVol* tramos) {
  TResumenTermicas r;
  // A null list yields the zeroed summary, so the thermal fields need no test of their own.
  if (!tramos) return r;
  r.num = tramos->Num_Termicas();
  r.tiempo = tramos->Tiempo_Termicas().Segundos();
  r.giro_negativo = tramos->Tiempo_Giro_Negativo_Termicas().Segundos();
  r.giro_positivo = tramos->Tiempo_Giro_Positivo_Termicas().Segundos();
  r.media_campo = tramos->Media_Campo_Termicas();
  return r;
}

}  // namespace

// Both functions change under one lock. A polar that a track has already loaded stays in its
// Polar_Cargada, so a new loader only matters to tracks that have not loaded one yet.
void vol_gps::Pon_Polares(TCargaPolar carga, TVelocidadPolar velocidad) {
  std::lock_guard<std::mutex> g(cerrojo_polares);
  carga_polar = std::move(carga);
  velocidad_polar = std::move(velocidad);
}

// ---- whole-track quantities ----

bool TVolGPS::Tiene_Altitud() {
  // A positive answer is remembered in the two flags, which is why the method is not const. A
  // negative one is worked out again on each call, from the altitudes of the last point alone.
  if (Hay_Alt_GPS || Hay_Alt_Baro) return true;
  if (Num_Puntos() == 0) return false;
  const TPuntVol& u = Ultimo_Punto();
  if (u.Alt_GPS > 0) Hay_Alt_GPS = true;
  if (u.Alt_Baro > 0) Hay_Alt_Baro = true;
  return Hay_Alt_GPS || Hay_Alt_Baro;
}

// Distance over seconds, optionally without the stopped time. With 30000 m in 3600 s, of which 600
// s stopped, the result is 8.33 m/s with stops and 10 m/s without. A remaining time of one second
// or less gives 0, which also keeps the division away from zero.
double TVolGPS::Velocidad_Media(bool incluye_paradas) const {
  double t = Duracion().Segundos();
  if (!incluye_paradas) t -= Tiempo_Parado.Segundos();
  return t > 1 ? Distancia_Total() / t : 0.0;
}

double TVolGPS::Ascenso_Max() const {
  // The stored climb counts only while its rounded size lies between 1 and 9999; otherwise the
  // computed Vario_Max is answered. A stored 0.4 rounds to 0 and is ignored, 0.6 rounds to 1 and
  // is used.
  const int r = Redondea_Entero(std::fabs(Ascenso_Max_Guardado));
  return r >= 1 && r <= 9999 ? Ascenso_Max_Guardado : Vario_Max;
}

double TVolGPS::Descenso_Max() const {
  // Same test as in Ascenso_Max. The absolute value lets the usual negative sink rates pass the
  // range check while the answer keeps its sign.
  const int r = Redondea_Entero(std::fabs(Descenso_Max_Guardado));
  return r >= 1 && r <= 9999 ? Descenso_Max_Guardado : Vario_Min;
}

void TVolGPS::Alt_Max_Min(int& maxima, int& minima) const {
  // A stored altitude wins only when it is above zero, so 0 serves as "not stored". Each limit is
  // decided separately and one may be stored while the other is computed.
  maxima = Alt_Max_Guardada > 0 ? Alt_Max_Guardada : Redondea_Entero(Alt_Max);
  minima = Alt_Min_Guardada > 0 ? Alt_Min_Guardada : Redondea_Entero(Alt_Min);
}

// Adds up the climbs between two points, or the descents when subida is false, and leaves out
// changes too small to matter. Climb is gathered in runs, and a run enters the total only when it
// exceeds the threshold. With a threshold of 5 and evaluated altitudes 100, 104, 103, 110 the
// steps are +4, -1 and +7: the run grows to 10 and is added at the last point.
double TVolGPS::Acumulado_Altura(int a, int b, bool subida) const {
  const int n = Num_Puntos();
  if (n < 2) return 0;
  if (a < 0) a = 0;
  // A negative b stands for the last point, so a range of 0 to -1 means the whole track.
  if (b < 0 || b > n - 1) b = n - 1;
  if (a >= b) return 0;
  const double umbral = config ? config->Minumum_Altitude_Acumulation.Valor() : 5.0;
  double ref_alt = Punto(a).Altitud(), ref_dist = Punto(a).Distancia;
  TTempsUTC ref_hora = Punto(a).Hora;
  double total = 0, racha = 0, perdida = 0;
  for (int i = a + 1; i <= b; ++i) {
    const TPuntVol& p = Punto(i);
    // A step is evaluated only after more than 10 seconds or 50 units of distance from the
    // reference point. Skipped points leave the reference where it is, so their change is not lost
    // but shows up in the next step. The last point is evaluated regardless, because it has to
    // close the open run.
    if (!(Segundos_Entre_Puntos(ref_hora, p.Hora) > 10 || p.Distancia - ref_dist > 50 || i == b)) continue;
    double paso = p.Altitud() - ref_alt;
    // With the sign turned, descents go through the same sums as climbs and the total comes out
    // positive.
    if (!subida) paso = -paso;
    // Small dips stay in the run and reduce it, while perdida adds up the loss since the last step
    // that did not go down. Several small dips in a row can therefore end a run just as one large
    // dip does.
    if (paso > -umbral) {
      racha += paso;
      if (paso >= 0)
        perdida = 0;
      else
        perdida += -paso;
    }
    // A dip beyond the threshold ends the run.
    if (paso < -umbral || perdida > umbral || i == b) {
      if (racha > umbral) total += racha;
      racha = 0;
      perdida = 0;
    }
    // The reference moves to the evaluated point also after a run has ended, so the next run
    // starts from there.
    ref_alt = p.Altitud();
    ref_dist = p.Distancia;
    ref_hora = p.Hora;
  }
  return total;
}

// Signed change of direction at point i, in radians, from the cross product of the arriving and
// leaving unit vectors. Positive angles are the ones Cuenta_Vueltas counts as left. The first
// point and the last two answer 0.
double TVolGPS::Angulo_Giro(int i) const {
  const int n = Num_Puntos();
  if (i <= 0 || i >= n - 2) return 0;
  vector2D atras(0, 0);
  int k = i - 1;
  Punto(k).Coord.Vector_Metros(Punto(i).Coord, atras);
  // Repeated positions have no direction, so the search goes back until a point lies apart from i
  // or the start of the track is reached.
  while (atras.Modulo() < 0.0001 && k > 0) {
    --k;
    Punto(k).Coord.Vector_Metros(Punto(i).Coord, atras);
  }
  vector2D delante(0, 0);
  Punto(i).Coord.Vector_Metros(Punto(i + 1).Coord, delante);
  const double la = atras.Modulo(), ld = delante.Modulo();
  // Without a length on either side there is no direction to compare, and the division below would
  // be by almost zero.
  if (la < 0.0001 || ld < 0.0001) return 0;
  const vector2D u(atras.x / la, atras.y / la), w(delante.x / ld, delante.y / ld);
  const double s = u.x * w.y - u.y * w.x;
  if (std::fabs(s) >= 1) return 0;
  double angulo = std::asin(s);
  // The arcsine only covers a quarter turn to each side. A negative dot product means that the
  // turn is sharper, so the angle is mirrored: with a sine of 0.5 the 30 degrees become 150, and
  // with -0.5 the -30 degrees become -150.
  if (u.x * w.x + u.y * w.y < 0) angulo = angulo > 0 ? std::numbers::pi - angulo : -(angulo + std::numbers::pi);
  return angulo;
}

// Sums the signed angles and takes out a quarter turn each time the sum passes one, counting it
// for its side. Wiggles to both sides cancel in the sum before they reach a quarter. The caller
// may pass b below a, as happens with an empty track, and gets zero turns.
void TVolGPS::Cuenta_Vueltas(int a, int b, int& izquierda, int& derecha, bool& fino) const {
  izquierda = derecha = 0;
  fino = true;
  double acumulado = 0;
  const double cuarto = std::numbers::pi / 2;
  for (int i = a + 1; i <= b; ++i) {
    acumulado += Angulo_Giro(i);
    if (acumulado > cuarto) {
      // Only the quarter is removed and the excess is carried on, so a sharp turn at one point
      // still counts through the points that follow.
      acumulado -= cuarto;
      ++izquierda;
    } else if (acumulado < -cuarto) {
      acumulado += cuarto;
      ++derecha;
    }
    // Gaps of more than 6 seconds between points can hide part of a turn; fino tells the caller
    // that the count is rough.
    if (Segundos_Entre_Puntos(Punto(i - 1).Hora, Punto(i).Hora) > 6) fino = false;
  }
  // Quarter turns to whole turns, rounded.
  izquierda = (izquierda + 2) / 4;
  derecha = (derecha + 2) / 4;
}

double TVolGPS::Rumbo_Punto(int i) const {
  if (!Existe_Punto(i)) return 0;
  // A recorded course is taken only between -0.5 and 360.1, and a value outside that range means
  // that the course has to be computed. NaN fails both comparisons and is computed too.
  const float r = Punto(i).Rumbo;
  // The computed course is in radians: the answer is degrees either way.
  return r > -0.5f && r < 360.1f ? r : Rumbo_Calculado(i) * 180.0 / std::numbers::pi;
}

double TVolGPS::Planeo_Punto(int i) const {
  // The sign is turned so that sinking gives a positive ratio: 30 m/s forward with a vario of -2
  // m/s is a glide of 15. In nearly level flight the ratio would grow without limit, so 0 is
  // answered.
  const double vz = Vario_Punto(i);
  return std::fabs(vz) >= 0.01 ? -Velocidad_Punto(i) / vz : 0.0;
}

double TVolGPS::Planeo_Calculado(int i, int n) const {
  // The same ratio from the calculated speeds over n points. It also needs a forward speed of at
  // least 0.5, which keeps a standing track from showing a glide.
  const double vz = Vario_Calculado(i, n);
  const double v = Velocidad_Calculada(i, n);
  return std::fabs(vz) >= 0.01 && v >= 0.5 ? -v / vz : 0.0;
}

// Loads the track's polar on first use and keeps it. Returns null while no loader has been set or
// when even the default polar fails; nothing is cached then and the next call tries again.
TElementoGPS* TVolGPS::Polar_Track() {
  if (Polar_Cargada) return Polar_Cargada;
  vol_gps::TCargaPolar carga;
  {
    std::lock_guard<std::mutex> g(cerrojo_polares);
    // Calling a copy outside the lock lets other threads go on during a slow load, and a loader
    // that itself came back to Pon_Polares would not block on the mutex.
    carga = carga_polar;
  }
  if (!carga) return nullptr;
  if (!Polar.Es_Vacia()) Polar_Cargada = carga(Polar.Texto());
  // Without a file, or when it does not read, the default polar.
  if (!Polar_Cargada) Polar_Cargada = carga(nullptr);
  return Polar_Cargada;
}

double TVolGPS::Vel_Aire_Polar(int i) {
  // The polar is fetched before the lock below is taken, because Polar_Track locks the same
  // non-recursive mutex.
  TElementoGPS* polar = Polar_Track();
  vol_gps::TVelocidadPolar velocidad;
  {
    std::lock_guard<std::mutex> g(cerrojo_polares);
    velocidad = velocidad_polar;
  }
  if (!polar || !velocidad) return 0;
  // The polar function receives the sink rate as a positive number, hence the turned sign of the
  // vario.
  return velocidad(*polar, -Vario_Punto(i), Rumbo_Punto(i), Vel_Viento_Punto(i), Dir_Viento_Punto(i));
}

// Change per second of field 30 between the point before i and i itself. An index past the end is
// moved to the last point, while the first point has no predecessor and gives 0.
double TVolGPS::Variacion_Campo_30(int i) {
  const int n = Num_Puntos();
  if (n <= 3) return 0;
  if (i > n - 1) i = n - 1;
  if (i < 1) return 0;
  TValCampo a, b;
  // Both values are asked for in base units and without unit text, so the rate does not depend on
  // the units the user has chosen.
  Punto(i - 1).Retorna_Val_Campo_Global(30, a, true, false);
  Punto(i).Retorna_Val_Campo_Global(30, b, true, false);
  const double t = Segundos_Entre_Puntos(Punto(i - 1).Hora, Punto(i).Hora);
  // Two points with the same time would divide by zero.
  return std::fabs(t) < 0.001 ? 0.0 : (b.Valor() - a.Valor()) / t;
}

double TVolGPS::Area() const {
  const int n = Num_Puntos();
  if (n < 3) return 0;
  // Metres from point 0 in its UTM zone; the trapezoids under each step,
  // closing from the last point back to the first. Counter-clockwise gives a
  // negative area, clockwise a positive one.
  std::vector<vector2D> p;
  p.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    // Points left out here do not count towards the three that an area needs, so the size is
    // checked again after the loop.
    if (!Existe_Punto(i)) continue;
    vector2D v(0, 0);
    Punto(0).Coord.Vector_Metros(Punto(i).Coord, v);
    p.push_back(v);
  }
  if (p.size() < 3) return 0;
  double area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const vector2D& a = p[i == 0 ? p.size() - 1 : i - 1];
    // A clockwise square (0,0), (0,10), (10,10), (10,0) gets 20 / 2 * 10 = 100 from its top side
    // and nothing from the others. Loops flown in opposite directions cancel each other.
    area += (p[i].y + a.y) / 2 * (p[i].x - a.x);
  }
  return area;
}

// Mass times height gained times gravity over time: 80 kg raised 100 m in 200 s is 392.4 W. The
// result is negative when b lies lower than a. Missing points and times under half a second give
// 0.
double TVolGPS::Potencia_Ascenso(int a, int b) const {
  if (!Existe_Punto(a) || !Existe_Punto(b)) return 0;
  const double t = Segundos_Entre_Puntos(Punto(a).Hora, Punto(b).Hora);
  if (t < 0.5) return 0;
  return Masa * (double(Punto(b).Altitud()) - Punto(a).Altitud()) * 9.81 / t;
}

// ---- element interface ----

void TVolGPS::Nombre(DString& texto) { texto = Nombre_De(Fichero); }

void TVolGPS::Icono(int& indice, DString& fichero) {
  indice = 3;
  fichero.Vacia();
}

namespace {

// One request for a whole-track field. The fields come in groups; each group
// answers Ninguno for ids that are not its own, Formatea when the value is to
// be formatted with its unit, Listo when the text is final. What several
// fields share (times, altitudes, thermals) is worked out once, on first use.
class TCampoGlobal {
 public:
  enum Respuesta { Ninguno, Formatea, Listo };

  // Members are initialised in the order of their declaration, and pocos_ needs n_ while D_ needs
  // inicio_ and fin_. Reordering the fields below would make these read values that are not set
  // yet.
  TCampoGlobal(TVolGPS& t, TValCampo& v)
      : t_(t), v_(v), n_(t.Num_Puntos()), pocos_(n_ < 2), inicio_(t.Hora_Inicio_Local()), fin_(t.Hora_Fin_Local()),
        D_(fin_.Diferencia(inicio_).Segundos()) {}

  Respuesta Textos(int id);
  Respuesta Tiempos(int id);
  Respuesta Altitudes(int id);
  Respuesta Termicas_Y_Vueltas(int id);
  Respuesta Distancias_Y_Energia(int id);
  Respuesta Aspecto(int id);

 private:
  // The no-data text of fields that need two points.
  Respuesta Sin_Datos() {
    v_.Texto = Idioma_Vuelos.Texto(20);
    return Listo;
  }
  // The stored distance, which a summary track can have typed in, goes before the straight line
  // from first to last point.
  double Recta() const {
    if (t_.Distancia_Guardada > 0.5) return t_.Distancia_Guardada;
    return n_ > 0 ? t_.Punto(0).Coord.Distancia(t_.Ultimo_Punto().Coord, 1) : 0.0;
  }
  void Hora_Texto(const TTempsLocal& t);
  // The number keeps its decimals; only the text is rounded.
  void Entero(double valor) {
    v_.Pon_Valor(valor);
    Texto_Entero(v_.Texto, valor);
  }
  void Duracion(double segundos) {
    v_.Pon_Valor(segundos);
    TDifTemps(segundos).Texto(v_.Texto);
  }
  void Lee_Altitudes() {
    // One object serves one request, so the flag saves repeated work within that request only. The
    // four altitude fields are still zero until this has run, and every case that reads them has
    // to call it first.
    if (altitudes_) return;
    altitudes_ = true;
    t_.Alt_Max_Min(alt_max_, alt_min_);
    alt_primera_ = n_ > 0 ? t_.Punto(0).Altitud() : 0;
    alt_ultima_ = n_ > 0 ? t_.Ultimo_Punto().Altitud() : 0;
  }
  double Energia() const { return t_.Energia_Guardada > 0 ? t_.Energia_Guardada : t_.Energia; }

  TVolGPS& t_;
  TValCampo& v_;
  const int n_;
  const bool pocos_;
  const TTempsLocal inicio_, fin_;
  const double D_;
  bool altitudes_ = false;
  int alt_max_ = 0, alt_min_ = 0;
  double alt_primera_ = 0, alt_ultima_ = 0;
};

void TCampoGlobal::Hora_Texto(const TTempsLocal& t) {
  // On a track that runs past midnight the bare hour would be ambiguous, so the date is put in
  // front of it.
  if (inicio_.Mismo_Dia(fin_)) {
    t.Texto_Hora(v_.Texto);
  } else {
    DString h;
    t.Texto_Fecha(v_.Texto);
    t.Texto_Hora(h);
    v_.Texto.Anade_Caracter(' ').Anade(h);
  }
}

TCampoGlobal::Respuesta TCampoGlobal::Textos(int id) {
  switch (id) {
    case 100: v_.Texto = t_.Fichero.Cadena; break;
    case 101: v_.Texto = t_.Nombre_Track(); break;
    case 102: v_.Texto = t_.Despegue; break;
    case 106: v_.Texto = t_.Segundo_Tripulante; break;
    case 113: v_.Texto = t_.Comentarios; break;
    case 114: v_.Texto = t_.Id_Registrador; break;
    case 115: v_.Texto = t_.Id_Registrador_2; break;
    case 128: v_.Texto = t_.Tipo_Ala; break;
    case 129: v_.Texto = t_.Id_Ala; break;
    case 132: Texto_Entero(v_.Texto, t_.Numero_Vuelo_Aparato); break;
    case 133: v_.Texto = Nombre_De(t_.Fichero); break;
    case 139:
      Texto_Si_No(v_.Texto, t_.Tiene_Firma());
      if (t_.Firma_Propia) v_.Texto.Anade_Texto("     (Senderix)");
      break;
    case 140: v_.Texto = t_.Polar; break;
    case 141: v_.Texto = t_.Id_Competicion; break;
    case 142: v_.Texto = t_.Clase_Competicion; break;
    case 157: v_.Texto = t_.Sensor_Presion; break;
    case 171: {
      DString nombre;
      // Removed slots of the list are skipped. Each name is followed by a comma and a blank, the
      // last one included.
      for (int i = 0; i < t_.Campos_Punto.Num_Elems(); ++i) {
        if (!t_.Campos_Punto.Existe(i)) continue;
        Nombre_Campo(t_.Campos_Punto.Elem_Const(i).Id, nombre);
        v_.Texto.Anade(nombre).Anade_Texto(", ");
      }
      break;
    }
    case 173: v_.Texto = t_.Aterrizaje; break;
    case 184: v_.Texto = t_.Titulo; break;
    default: return Ninguno;
  }
  return Formatea;
}

TCampoGlobal::Respuesta TCampoGlobal::Tiempos(int id) {
  switch (id) {
    case 103: {
      DString s;
      t_.Diferencia_Horaria().Texto(s);
      // A time offset set on the track itself is shown bare. Otherwise the text gets an added word
      // and blanks around it, so the two cases can be told apart.
      if (t_.Tiene_Desfase_Horario) {
        v_.Texto = s;
      } else {
        v_.Texto = " ";
        v_.Texto.Anade_Texto(Idioma_Vuelos.Texto(29)).Anade_Caracter(' ').Anade(s).Anade_Caracter(' ');
      }
      break;
    }
    case 108: Duracion(D_); break;
    case 109:
      // Without recorded times a date would be meaningless, so a fixed text replaces it and the
      // value is 0.
      if (t_.Sin_Horas) {
        v_.Pon_Valor(0);
        v_.Texto = Idioma_Vuelos.Texto(102);
      } else {
        v_.Pon_Valor(inicio_.Segundos());
        inicio_.Texto_Fecha(v_.Texto);
      }
      break;
    case 110: Hora_Texto(inicio_); break;
    case 111: Hora_Texto(fin_); break;
    case 116: Entero(n_); break;
    case 117:
      v_.Pon_Valor(t_.Intervalo_Medio);
      // Short intervals keep one decimal, longer ones are rounded: 1.4 shows as "1.4" and 2.5 as
      // "3".
      if (t_.Intervalo_Medio >= 2.5)
        Texto_Entero(v_.Texto, t_.Intervalo_Medio);
      else
        v_.Texto.Formatea("%.1f", t_.Intervalo_Medio);
      break;
    case 147: fin_.Texto_Fecha(v_.Texto); break;
    case 161: Duracion(t_.Tiempo_Parado.Segundos()); break;
    case 162: Duracion(D_ - t_.Tiempo_Parado.Segundos()); break;
    case 163: Duracion(t_.Tiempo_Ascenso.Segundos()); break;
    default: return Ninguno;
  }
  return Formatea;
}

TCampoGlobal::Respuesta TCampoGlobal::Altitudes(int id) {
  switch (id) {
    case 104: v_.Pon_Valor(t_.Ascenso_Max()); break;
    case 105: v_.Pon_Valor(t_.Descenso_Max()); break;
    case 118: Texto_Si_No(v_.Texto, t_.Tiene_Altitud() && t_.Se_Mueve); break;
    case 119: Lee_Altitudes(); Entero(alt_max_); break;
    case 121: Lee_Altitudes(); Entero(alt_min_); break;
    case 122:
      if (pocos_) return Sin_Datos();
      Lee_Altitudes();
      // Each altitude is rounded before subtracting, so the difference agrees with the two
      // altitudes as shown: 100.4 and 200.6 appear as 100 and 201, and the difference is 101.
      Entero(Redondea_Entero(alt_ultima_) - Redondea_Entero(alt_primera_));
      break;
    case 123: Lee_Altitudes(); Entero(alt_max_ - alt_min_); break;
    case 124:
    // Field 124 asks for the climbs and 186 for the descents.
    case 186: Entero(Redondea_Entero(t_.Acumulado_Altura(0, -1, id == 124))); break;
    case 125:
    case 137:
    case 138:
      if (pocos_) return Sin_Datos();
      if (!t_.Tiene_Altitud()) {
        v_.Pon_Valor(0);
        v_.Texto = "0";
        break;
      }
      Lee_Altitudes();
      v_.Pon_Valor(Redondea_Entero(id == 125 ? alt_max_ - alt_primera_ : id == 137 ? alt_primera_ : alt_ultima_));
      break;
    case 135: Texto_Si_No(v_.Texto, t_.Tiene_Altitud()); break;
    case 158: v_.Pon_Valor(t_.Pendiente_Max); break;
    case 159: v_.Pon_Valor(t_.Pendiente_Min); break;
    case 200:
      if (pocos_) return Sin_Datos();
      Lee_Altitudes();
      v_.Pon_Valor(D_ > 1 ? (Redondea_Entero(alt_ultima_) - Redondea_Entero(alt_primera_)) / D_ : 0.0);
      break;
    case 208:
    case 209:
    case 214: {
      if (pocos_) return Sin_Datos();
      Lee_Altitudes();
      // The height lost, positive when the track ends lower than it began. From 1500 to 500 over
      // 10000 of track, field 208 gives a glide of 10 and field 214 a slope of -0.1, since slopes
      // count climbing as positive. Field 209 takes the straight line instead of the track length.
      const double dif = double(Redondea_Entero(alt_primera_) - Redondea_Entero(alt_ultima_));
      if (id == 214) {
        v_.Pon_Valor(std::fabs(t_.Distancia_Total()) > 1 ? -dif / t_.Distancia_Total() : 0.0);
      } else if (std::fabs(dif) > 1) {
        const double d = id == 208 ? t_.Distancia_Total() : t_.Punto(0).Coord.Distancia(t_.Ultimo_Punto().Coord, 1);
        v_.Pon_Valor(d / dif);
      }
      break;
    }
    default: return Ninguno;
  }
  return Formatea;
}

TCampoGlobal::Respuesta TCampoGlobal::Termicas_Y_Vueltas(int id) {
  if (id == 201 || id == 202 || id == 203) {
    int izquierda, derecha;
    bool fino;
    // On an empty track the range ends at -1 and no turn is counted.
    t_.Cuenta_Vueltas(0, n_ - 1, izquierda, derecha, fino);
    const int vueltas = id == 201 ? izquierda + derecha : id == 202 ? izquierda : derecha;
    Entero(vueltas);
    if (!fino) v_.Texto.Anade_Texto("  ").Anade_Texto(Idioma_Vuelos.Texto(119));
    // The count and its remark are the text.
    return Listo;
  }
  // Lets only 154 to 156 and 166 to 168 through, so that the section list is not evaluated for
  // fields that do not need it.
  if (id < 154 || id > 168 || (id > 156 && id < 166)) return Ninguno;
  const TResumenTermicas termicas = Resumen_Termicas(t_.Tramos);
  switch (id) {
    case 154: Entero(termicas.num); break;
    case 155: TDifTemps(termicas.tiempo).Texto(v_.Texto); break;
    case 156:
      if (D_ > 1) v_.Texto.Formatea("%d%%", Redondea_Entero(100 * termicas.tiempo / D_));
      break;
    case 166: v_.Pon_Valor(termicas.media_campo); break;
    default:  // 167 and 168: the share of the thermals' time turning left or right
      // The share refers to the time spent in thermals, not to the whole track: 300 s of turning
      // to one side out of 400 s in thermals is 75%. Under one second there is nothing to divide
      // by.
      if (termicas.tiempo >= 1) {
        const double giro = id == 167 ? termicas.giro_negativo : termicas.giro_positivo;
        v_.Pon_Valor(100 * giro / termicas.tiempo);
        v_.Texto.Formatea("%d%%", Redondea_Entero(v_.Valor()));
      } else {
        v_.Pon_Valor(0);
        v_.Texto = "0%";
      }
  }
  return Formatea;
}

TCampoGlobal::Respuesta TCampoGlobal::Distancias_Y_Energia(int id) {
  switch (id) {
    case 107:
      if (pocos_) return Sin_Datos();
      v_.Pon_Valor(Recta());
      break;
    case 112: v_.Pon_Valor(t_.Distancia_Total()); break;
    case 126: v_.Pon_Valor(t_.Velocidad_Max); break;
    case 127: v_.Pon_Valor(t_.Velocidad_Media(true)); break;
    case 136: Texto_Si_No(v_.Texto, t_.Se_Mueve); break;
    case 143: v_.Pon_Valor(t_.Ruta_Tarea ? t_.Ruta_Tarea->Distancia_Total() : 0.0); break;
    case 145: v_.Pon_Valor(t_.Paso_Medio); break;
    case 153: v_.Pon_Valor(t_.Distancia_3D); break;
    case 164: v_.Pon_Valor(std::fabs(t_.Area())); break;
    case 165:
      if (pocos_) return Sin_Datos();
      v_.Pon_Valor(D_ > 0.1 ? Recta() / D_ : 0.0);
      break;
    case 174: v_.Pon_Valor(Energia()); break;
    case 176: v_.Pon_Valor(D_ > 1 ? Energia() / D_ : 0.0); break;
    case 177:
      // Only the climbing time counts here, unlike field 176, which spreads the energy over the
      // whole duration.
      v_.Pon_Valor(t_.Tiempo_Ascenso.Segundos() > 1 ? t_.Energia_Ascenso / t_.Tiempo_Ascenso.Segundos() : 0.0);
      break;
    case 178: v_.Pon_Valor(t_.Masa); break;
    case 179: v_.Pon_Valor(t_.K_Aire); break;
    case 180: v_.Pon_Valor(t_.RPM_Media); break;
    case 181: v_.Pon_Valor(t_.RPM_Max); break;
    case 182: v_.Pon_Valor(t_.Pulso_Medio); break;
    case 183: v_.Pon_Valor(t_.Pulso_Max); break;
    case 213: v_.Pon_Valor(t_.Potencia_Ascenso(0, n_ - 1)); break;
    default: return Ninguno;
  }
  return Formatea;
}

// The track's look: icons, line width, colour and style.
TCampoGlobal::Respuesta TCampoGlobal::Aspecto(int id) {
  switch (id) {
    case 149: {
      // Loaded on first use: most tracks are never shown with their icon.
      TIconVuelo& iv = t_.Icono_Vuelo;
      if (!iv.Defecto_Volando && !iv.Defecto_Caido && iv.Esta_Vacia())
        iv.Carga(t_.Fichero_Icono.Texto());
      else
        iv.Asigna_Fichero(t_.Fichero_Icono.Texto());
      v_.Texto = t_.Fichero_Icono.Cadena;
      TDibIGyMask& icono = iv.Icono();
      // Data receives a pointer to the track's own icon and not a copy, so the receiver must not
      // keep it longer than the track.
      v_.Data = icono.Esta_Vacia() ? nullptr : &icono;
      return Listo;
    }
    case 160: Entero(t_.Grosor); break;
    case 169: v_.Pon_Valor(t_.Color.valor); break;
    case 170: v_.Texto = t_.Fichero_Icono_3D.Cadena; return Listo;
    case 172: v_.Pon_Valor(t_.Grosor_Metros); break;
    case 175: {
      v_.Pon_Valor(t_.Estilo_Linea);
      Vector<DString> estilos;
      Lista_Estilos_Linea(estilos);
      // A style number outside the list has no name and goes on to be formatted as a plain number.
      if (t_.Estilo_Linea >= 0 && t_.Estilo_Linea < estilos.Num_Elems()) {
        v_.Texto = estilos.Elem_Const(t_.Estilo_Linea);
        return Listo;
      }
      break;
    }
    default: return Ninguno;
  }
  return Formatea;
}

}  // namespace

// Clears the value and then asks the groups one after another until one knows the id. Several
// cases rely on the cleared text and the 0. An unknown id answers false, and so does any
// exception, which leaves its notice in the text instead of reaching the caller.
bool TVolGPS::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.Pon_Valor(0);
  try {
    TCampoGlobal c(*this, v);
    TCampoGlobal::Respuesta r = c.Textos(id);
    if (r == TCampoGlobal::Ninguno) r = c.Tiempos(id);
    if (r == TCampoGlobal::Ninguno) r = c.Altitudes(id);
    if (r == TCampoGlobal::Ninguno) r = c.Termicas_Y_Vueltas(id);
    if (r == TCampoGlobal::Ninguno) r = c.Distancias_Y_Energia(id);
    if (r == TCampoGlobal::Ninguno) r = c.Aspecto(id);
    if (r == TCampoGlobal::Ninguno) return false;
    if (r == TCampoGlobal::Formatea) Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
    return true;
  } catch (...) {
    v.Texto = "Undef. error in TVolGPS::Retorna_Val_Campo_Global";
    return false;
  }
}

// Value of a field at one point. An index outside the track is moved to the nearest end and not
// refused; only an empty track answers false straight away. Ids without a case here go on to the
// whole-track fields.
bool TVolGPS::Retorna_Val_Campo_Punto(int id, int i, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.Pon_Valor(0);
  const int n = Num_Puntos();
  if (n == 0) return false;
  i = std::clamp(i, 0, n - 1);
  switch (id) {
    case 1:
    case 34: {
      if (Sin_Horas) {
        v.Pon_Valor(0);
        v.Texto = Idioma_Vuelos.Texto(102);
        return true;
      }
      // Fields 1 and 2 are in UTC, 34 and 35 in local time.
      const TTemps t = id == 1 ? TTemps(Hora_UTC_Punto(i)) : TTemps(Hora_Local_Punto(i));
      v.Pon_Valor(t.Segundos());
      t.Texto_Fecha(v.Texto);
      return true;
    }
    case 2:
    case 35: {
      const TTemps t = id == 2 ? TTemps(Hora_UTC_Punto(i)) : TTemps(Hora_Local_Punto(i));
      v.Pon_Valor(t.Segundos());
      t.Texto_Hora(v.Texto);
      return true;
    }
    case 3: v.Pon_Valor(Velocidad_Punto(i)); break;
    case 4: case 5: case 6: case 11: case 12: case 13: case 14: case 24: case 29: case 30: case 36: case 38:
    case 43: case 44: case 50: case 51: case 52: case 56: case 94: case 97: case 331: case 332:
      // These values live in the point itself, which also formats them. If the point cannot
      // answer, the value is formatted below as it stands and the method still answers true.
      if (Existe_Punto(i) && Punto(i).Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad)) return true;
      break;
    case 8: v.Pon_Valor(Vel_Viento_Punto(i)); break;
    // Wind direction is kept in degrees but handed on in radians: 90 becomes 1.571.
    case 9: v.Pon_Valor(Dir_Viento_Punto(i) * std::numbers::pi / 180); break;
    case 10: v.Pon_Valor(Vario_Punto(i)); break;
    case 15:
      v.Pon_Valor(i);
      Texto_Entero(v.Texto, i);
      break;
    case 16: v.Pon_Valor(Rumbo_Punto(i)); break;
    case 26:
    case 28:
    case 40: {
      double radio, lateral, longitudinal;
      vector3D a;
      Aceleracion_Punto(i, radio, lateral, longitudinal, false, a);
      v.Pon_Valor(id == 26 ? radio : id == 28 ? longitudinal : lateral);
      break;
    }
    case 27: v.Pon_Valor(Potencia_Punto(i)); break;
    case 31: v.Pon_Valor(Planeo_Punto(i)); break;
    case 32: v.Pon_Valor(Vel_Aire_Polar(i)); break;
    case 33: {
      // The polar's airspeed is compared with the measured one, or with the speed of the point
      // when no positive airspeed was recorded.
      const float medida = Punto(i).Vel_Aire;
      const double r = Vel_Aire_Polar(i) - (medida > 0 ? medida : Velocidad_Punto(i));
      v.Pon_Valor(r);
      Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
      if (r > 1)
        v.Texto.Anade_Caracter(' ').Anade_Texto(Idioma_Vuelos.Texto(268));
      else if (r < 1)
        v.Texto.Anade_Caracter(' ').Anade_Texto(Idioma_Vuelos.Texto(269));
      return true;
    }
    case 60: v.Pon_Valor(Pendiente_Punto(i)); break;
    case 217: {
      const int k = Punto_Con_Datos_Anterior(i);
      if (Existe_Punto(k) && Punto(k).Datos_Tramo) v.Texto = Punto(k).Datos_Tramo->Nombre;
      break;
    }
    case 1301: {
      if (i == 0) break;
      // Distance since the previous attachment. The point itself is not examined, so at a point
      // with an attachment the answer is the full leg from the one before. Without an earlier
      // attachment the search stops at point 0 and the distance counts from the start.
      int k = i - 1;
      while (k > 0 && !(Existe_Punto(k) && Punto(k).Adjuntos)) --k;
      v.Pon_Valor(Distancia_Punto(i) - Distancia_Punto(k));
      break;
    }
    default: {
      // This field has no fixed number, so its id is looked up by name; a negative answer means
      // that it is not registered.
      const int velcad = Id_Campo_Registrado("TrkPnt:velcad");
      if (velcad >= 0 && id == velcad) {
        // Distance per pedal turn.
        const double c = Punto(i).RPM(), s = Velocidad_Punto(i) * 3.6;
        // A speed of 7.5 m/s is 27 km/h, and at 90 turns per minute that gives 0.30. At 1 or
        // below, either quantity leaves the result at 0.
        v.Pon_Valor(s > 1 && c > 1 ? s / c : 0.0);
        v.Texto.Formatea("%.2f", v.Valor());
        return true;
      }
      return Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
    }
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

// The first group can be edited on any track. The others are results of the points on a normal
// track and can only be typed in on a summary track. Asigna_Val_Campo_Texto does not consult this
// method, so the two lists of ids have to be kept in step.
bool TVolGPS::Es_Campo_Editable(int id) {
  switch (id) {
    case 101: case 102: case 103: case 106: case 113: case 128: case 129: case 140: case 141: case 142:
    case 149: case 160: case 169: case 170: case 172: case 173: case 175: case 178: case 179: case 184:
      return true;
    case 109: return Solo_Resumen;
    case 104: case 105: case 107: case 108: case 110: case 119: case 121: case 137: case 138:
      return Solo_Resumen;
    default: return false;
  }
}

// Writes one field from a text or a number, depending on the id. A null text counts as empty.
// Header fields are set in the first switch; the second deals with the figures of a summary track,
// which go to the stored values or to its two points.
void TVolGPS::Asigna_Val_Campo_Texto(int id, const char* texto, double numero) {
  const char* t = texto ? texto : "";
  switch (id) {
    case 101: Nombre_Piloto = t; break;
    case 102: Despegue = t; break;
    case 106: Segundo_Tripulante = t; break;
    case 113: Comentarios = t; break;
    case 128: Tipo_Ala = t; break;
    case 129: Id_Ala = t; break;
    case 140: Polar = t; break;
    case 141: Id_Competicion = t; break;
    case 142: Clase_Competicion = t; break;
    case 170: Fichero_Icono_3D = TStringNomFitx(t); break;
    case 173: Aterrizaje = t; break;
    case 184: Titulo = t; break;
    case 103: {
      TDifTemps d;
      // A text that cannot be read leaves the former offset in place.
      if (*t && d.Lee_Texto(t)) {
        Desfase_Horario = d;
        Tiene_Desfase_Horario = true;
      }
      break;
    }
    case 109:
      // The date comes as seconds in numero with an empty text; any text at all makes the call
      // leave the date alone.
      if (!*t && numero >= 0) {
        TTempsUTC f;
        f.Pon_Segundos(numero);
        Pon_Fecha(f);
        Descarta_IGC_Original();
      }
      break;
    case 149:
      Fichero_Icono = TStringNomFitx(t);
      Icono_Vuelo.Carga(t);
      break;
    case 160: Grosor = DString(t).Entero(); break;
    case 169: Color = TColorIG(uint32_t(DString(t).Entero())); break;
    case 172: Grosor_Metros = numero; break;
    case 178: Masa = numero; break;
    case 179: K_Aire = numero; break;
    case 175: Estilo_Linea = Redondea_Entero(numero); break;
    default: break;
  }
  if (Solo_Resumen && Num_Puntos() == 2) {
    double v = numero;
    // Callers may give the figure only as text, so a number of practically zero is replaced by
    // what the text says.
    if (std::fabs(v) < 0.0001 && *t) v = std::atof(t);
    const int magnitud = Tipo_Magnitud_Campo(id);
    try {
      // Typed figures are in the user's units while the stored ones are in base units. With feet
      // as the user's unit, 3281 becomes about 1000 m.
      v = Unidades.Convierte(v, magnitud, Unidades.Unidad_Usuario(magnitud), Unidades.Unidad_Base(magnitud));
    } catch (const char*) {
      // A kind without units keeps the number.
    }
    switch (id) {
      case 104: Ascenso_Max_Guardado = float(v); break;
      case 105: Descenso_Max_Guardado = float(v); break;
      case 107: Distancia_Guardada = v; break;
      case 119: Alt_Max_Guardada = Redondea_Entero(v); break;
      case 121: Alt_Min_Guardada = Redondea_Entero(v); break;
      // The first and last altitude of a summary track are those of its two points.
      case 137: Punto(0).Pon_Altitudes(float(v)); break;
      case 138: Punto(1).Pon_Altitudes(float(v)); break;
      case 108: {
        TDifTemps d;
        if (*t && d.Lee_Texto(t)) {
          // The end is rebuilt from the start plus the typed duration, so the start time does not
          // move.
          Punto(1).Hora = Punto(0).Hora;
          Punto(1).Hora.Suma(d);
        }
        break;
      }
      case 110: {
        // The duration has to be taken before the start is overwritten. A summary from 10:00 to
        // 12:30 whose start is set to 11:00 then ends at 13:30.
        const TDifTemps duracion = Punto(1).Hora.Diferencia(Punto(0).Hora);
        TTempsLocal local = Hora_Local_Punto(0);
        if (*t && local.Lee_Hora(t)) {
          TTempsUTC utc;
          local.A_UTC(utc, Diferencia_Horaria());
          Punto(0).Hora = utc;
          Punto(1).Hora = utc;
          Punto(1).Hora.Suma(duracion);
        }
        break;
      }
      default: return;  // nothing of the summary: no mark, no recalculation
    }
  }
  // The marks and sums are renewed after the new value is in place, so the derived figures are
  // worked out from it.
  Marca_Modificado();
  Recalculate(true);
}

// Smallest and largest value of a field between points a and b, where negative limits mean the
// ends of the track. Answers false and leaves minimo and maximo untouched when there is no point
// in the range.
bool TVolGPS::Rango_Campo(int id, double& minimo, double& maximo, bool mantiene_base, int a, int b) {
  // The altitude limits of the whole track are already known and need no walk over the points,
  // only the conversion to the user's units.
  if (id == 6 && a < 0 && b < 0) {
    minimo = Alt_Min;
    maximo = Alt_Max;
    if (!mantiene_base) {
      const int m = Tipo_Magnitud_Campo(6);
      minimo = Unidades.Convierte(minimo, m, Unidades.Unidad_Base(m), Unidad_Campo(6));
      maximo = Unidades.Convierte(maximo, m, Unidades.Unidad_Base(m), Unidad_Campo(6));
    }
    return true;
  }
  // The track stays locked during the walk, so the number of points read next holds until the end.
  TThreadBlockElem bloqueo(this, false);
  const int n = Num_Puntos();
  if (a < 0) a = 0;
  if (b < 0) b = n - 1;
  bool alguno = false;
  for (int i = a; i <= b && i < n; ++i) {
    TValCampo v;
    Retorna_Val_Campo_Punto(id, i, v, mantiene_base, false);
    // The first value is taken without comparing, so whatever the caller had in the two variables
    // does not matter.
    if (!alguno || v.Valor() < minimo) minimo = v.Valor();
    if (!alguno || v.Valor() > maximo) maximo = v.Valor();
    alguno = true;
  }
  return alguno;
}

// Adds one "name: value" line for each configured field to the text, after a line break if it
// already holds something. A point that does not exist leaves the text as it was.
void TVolGPS::Texto_Info(DString& texto, int i) {
  if (!Existe_Punto(i)) return;
  if (!texto.Es_Vacia()) texto.Anade_Texto("\r\n");
  TCampos campos;
  // Without a configuration the fields are local date, local time, altitude and point number. The
  // temporary text lives until the end of this statement, long enough to be read.
  campos.Lee_Texto((config ? config->Campos_Hint_Track.Copia() : DString("34,35,6,15,")).Texto());
  bool primero = true;
  for (int k = 0; k < campos.Num_Elems(); ++k) {
    if (!campos.Existe(k)) continue;
    const int id = campos.Elem_Const(k).Id;
    DString nombre;
    Nombre_Campo(id, nombre);
    TValCampo v;
    Retorna_Val_Campo_Punto(id, i, v, false, true);
    if (!primero) texto.Anade_Texto("\r\n");
    primero = false;
    texto.Anade(nombre);
    const int l = nombre.Longitud();
    // Names that already end in a colon do not get a second one. The length is tested first
    // because an empty name has no last character.
    if (l == 0 || nombre.Caracter(l - 1) != ':') texto.Anade_Caracter(':');
    texto.Anade_Caracter(' ').Anade(v.Texto);
  }
}
