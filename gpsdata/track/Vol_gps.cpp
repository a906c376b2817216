/*
 * Works out what a track's points imply: speeds, climb rates, slopes, power, airspeed, lookups by
 * time or distance, and the state interpolated between two points. A change only marks the track;
 * Recalculate then takes the writer lock, resets the totals and runs three passes over the points.
 * Their order matters: times and altitudes come first, cumulative distances next, and speeds and
 * slopes last, because they read both. A full recalculation goes on to the wind and the sections.
 * Signature checking, logbook updating and wind estimation are hooks installed from outside, kept
 * in globals behind one mutex; without its hook the operation returns false.
 */
#include "Vol_gps.h"
#include "Ganchos_gpsdata.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cctype>
#include <cmath>
#include <numbers>
#include <vector>

#include "Avisos.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_hilos.h"
#include "Plat_memoria.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Tramos_track.h"
#include "Tramos_vuelo.h"

namespace {

constexpr double Dos_Pi = 2 * std::numbers::pi;

// The great-circle distance of TPuntoCoord::Distancia method 1, which
// recalculation works out with each point's latitude terms computed once
// instead of once per pair (a test holds the two to the same bits).
constexpr double kRad = 3.141592653589793 * (1.0 / 180.0);
constexpr double kRadio_Tierra = 6371000.0;
// The part of the great-circle formula that depends on one point alone. A default one is not
// valid, so a distance worked out with it is -1.
struct TLatitud {
  double sen = 0, cos = 0;
  bool valida = false;  // as TPuntoCoord::Es_Valida
};
TLatitud Terminos_Latitud(const TPuntoCoord& c) {
  const double f = c.Latitud * kRad;
  return {std::sin(f), std::cos(f), std::fabs(c.Longitud) < 190 && std::fabs(c.Latitud) < 90};
}
// -1 when either position is not valid, as the method it stands for.
double Distancia_Metodo_1(const TPuntoCoord& a, const TLatitud& la, const TPuntoCoord& b, const TLatitud& lb) {
  // The -1 has to stay distinguishable from a real distance of 0: the passes turn it into a step
  // of 0, while a search for the nearest point skips it.
  if (!la.valida || !lb.valida) return -1;
  const double c = la.sen * lb.sen + la.cos * lb.cos * std::cos((a.Longitud - b.Longitud) * kRad);
  // Rounding can push the cosine of two nearly equal positions above 1, where acos gives NaN, so
  // anything this close to 1 counts as no distance. The limit is an angle of about 4.5e-8 radians:
  // points less than some 0.28 m apart measure 0.
  return c < 0.999999999999999 ? std::acos(c) * kRadio_Tierra : 0.0;
}

// Seconds from a to b (b - a).
double Segundos_Entre(const TTemps& a, const TTemps& b) { return b.Diferencia(a).Segundos(); }

// The east and north metres from a to b in a's UTM zone; zero when either is
// not a valid position.
vector2D Vector_UTM(const TPuntoCoord& a, const TPuntoCoord& b) {
  vector2D v(0, 0);
  if (!a.Es_Valida_Grados() || !b.Es_Valida_Grados()) return v;
  // A fresh zero vector goes back on failure, whatever the failed call left in v.
  if (!a.Vector_Metros(b, v)) return vector2D(0, 0);
  return v;
}

// The hooks of the higher layers.
std::mutex cerrojo_ganchos;
vol_gps::TVerificaFirma verificador_firma;
vol_gps::TActualizaLibro actualizador_libro;
vol_gps::TCalculaViento calculador_viento;

// Returns a copy of the hook made under the lock, so the caller runs it with the lock released and
// a slow hook does not block the others. The parameter must stay a reference: taken by value, it
// would be copied before the lock is held.
template <class F>
F Gancho(const F& f) {
  std::lock_guard<std::mutex> g(cerrojo_ganchos);
  return f;
}

template <class F>
void Pon_Gancho(F& destino, F f) {
  std::lock_guard<std::mutex> g(cerrojo_ganchos);
  destino = std::move(f);
}

}  // namespace

void vol_gps::Pon_Verificador_Firma(TVerificaFirma f) { Pon_Gancho(verificador_firma, std::move(f)); }
// Tells a missing verifier apart from a rejected signature, since Firma_Valida answers false to
// both.
bool vol_gps::Hay_Verificador_Firma() { return bool(Gancho(verificador_firma)); }
void vol_gps::Pon_Actualizador_Libro(TActualizaLibro f) { Pon_Gancho(actualizador_libro, std::move(f)); }
void vol_gps::Pon_Calculador_Viento(TCalculaViento f) { Pon_Gancho(calculador_viento, std::move(f)); }

// ---- construction ----

TColorIG TVolGPS::Asigna_Color_Nuevo() { return TColorIG::Siguiente_Color_No_Blanco(); }

TVolGPS::TVolGPS(TElementoGPS* padre) : TTrackRutaBase(TIPO_ELEM_VUELO, padre), Tramos(new TListaTtramosVol) {
  Color = Asigna_Color_Nuevo();
  Pon_Flag(FLAG_ELEM_NUEVO, false);
  // The configuration may not exist; the track then keeps the defaults of its members.
  if (config) {
    Pon_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR, config->Simple_File_Mode.Valor());
    Masa = config->Masa_Objeto.Valor();
  }
}

TVolGPS::~TVolGPS() {
  delete Tramos;
  delete Polar_Cargada;
  delete Ruta_Tarea;
  // The callback comes last, when the sections, the polar and the task route are already deleted,
  // so it must not reach for them through the track.
  if (Al_Destruir) Al_Destruir(Datos_Al_Destruir);
}

// Overwrites the header fields with the configured defaults, whatever they held, and empties
// Texto_J. Without a configuration nothing changes.
void TVolGPS::Valores_Defecto() {
  if (!config) return;
  Despegue = config->Defecto_Nombre_Despegue.Copia();
  Nombre_Piloto = config->Defecto_Nombre_Piloto.Copia();
  Tipo_Ala = config->Defecto_Glider_Type.Copia();
  Id_Ala = config->Default_glider_id.Copia();
  Id_Competicion = config->Default_competition_id.Copia();
  Clase_Competicion = config->Default_competition_class.Copia();
  Texto_J.Vacia();
}

// ---- per-point values ----

double TVolGPS::Velocidad_Punto(int i) const {
  // Only a recorded speed above zero is taken as it stands. Zero or a negative value is replaced
  // by the speed worked out from the points either side.
  if (!Existe_Punto(i)) return 0;
  const float v = Punto(i).Velocidad;
  return v > 0 ? v : Velocidad_Calculada(i, 1);
}

// Mean speed between the points n before and n after i, clamped to the track, so the ends use a
// one-sided window. The cumulative distances give the length; if neither is set (below -0.9) or
// they run backwards, the straight distance between the two positions is used. With 100 m and 130
// m at points 2 s apart the result is 15 m/s. Times that are equal or reversed give 0.
double TVolGPS::Velocidad_Calculada(int i, int n) const {
  const int num = Num_Puntos();
  if (num == 0) return 0;
  const int a = std::clamp(i - n, 0, num - 1);
  const int b = std::clamp(i + n, 0, num - 1);
  if (a == b) return 0;
  const TPuntVol& pa = Punto(a);
  const TPuntVol& pb = Punto(b);
  double d = double(pb.Distancia) - pa.Distancia;
  if ((pa.Distancia < -0.9f && pb.Distancia < -0.9f) || d < 0) d = pa.Coord.Distancia(pb.Coord, 1);
  const double t = Segundos_Entre(pa.Hora, pb.Hora);
  if (t < 0.001) return 0;
  return d / t;
}

double TVolGPS::Vario_Punto(int i) const {
  if (!Existe_Punto(i)) return 0;
  const float v = Punto(i).Vario;
  // A recorded value of -100 or less stands for no vertical speed recorded.
  return v > -100 ? v : Vario_Calculado(i, 1);
}

// Climb rate between the points n before and n after i. Near the end of the track the window stops
// at i itself, but near the start, where i - n does not exist, the result is 0. Altitudes of 100 m
// and 104 m at points 2 s apart give 2 m/s; an altitude under -1000 counts as missing and gives 0.
double TVolGPS::Vario_Calculado(int i, int n) const {
  int sup = i + n;
  if (!Existe_Punto(sup)) sup = i;
  const int inf = i - n;
  if (!Existe_Punto(sup) || !Existe_Punto(inf)) return 0;
  const TPuntVol& a = Punto(inf);
  const TPuntVol& b = Punto(sup);
  const double za = a.Altitud(), zb = b.Altitud();
  if (za < -1000 || zb < -1000) return 0;
  const double t = Segundos_Entre(a.Hora, b.Hora);
  if (std::fabs(t) < 0.001) return 0;
  return (zb - za) / t;
}

double TVolGPS::Vel_Viento_Punto(int i) const {
  if (!Existe_Punto(i)) return -1;
  // Wind is carried forward from the latest earlier point that has it, at most 40 points back: for
  // point 100 the search ends at point 60. If none has it, the negative speed of the point reached
  // goes back to the caller.
  int j = i;
  while (j > 0 && j > i - 40 && Punto(j).Vel_Viento < 0) --j;
  return Punto(j).Vel_Viento;
}

double TVolGPS::Dir_Viento_Punto(int i) const {
  if (!Existe_Punto(i)) return -1;
  // The search tests the wind speed, not the direction, so that direction and speed come from the
  // same point.
  int j = i;
  while (j > 0 && j > i - 40 && Punto(j).Vel_Viento < 0) --j;
  return Punto(j).Dir_Viento;
}

// Velocity in the projected plane from the neighbours of i, one-sided at the ends. The chord
// between the neighbours cuts the corner in a turn, so the horizontal part is stretched by path
// over chord: two legs of 25 m on a chord of 40 m multiply it by 1.25. The vertical part is left
// as it is.
vector3D TVolGPS::Vector_Velocidad(int i) const {
  const int n = Num_Puntos();
  vector3D cero{0, 0, 0};
  if (i < 0 || i >= n || n < 2) return cero;
  const int a = i == 0 ? 0 : i - 1;
  const int b = i == n - 1 ? n - 1 : i + 1;
  const double t = Segundos_Entre(Punto(a).Hora, Punto(b).Hora);
  if (t < 0.001) return cero;
  const vector3D& pa = Posiciones_Punto(a).Pos_Proyectada;
  const vector3D& pb = Posiciones_Punto(b).Pos_Proyectada;
  vector3D v{(pb.x - pa.x) / t, (pb.y - pa.y) / t, (pb.z - pa.z) / t};
  if (i > 0 && i < n - 1) {
    const vector3D& pm = Posiciones_Punto(i).Pos_Proyectada;
    auto largo = [](const vector3D& p, const vector3D& q) { return std::hypot(q.x - p.x, q.y - p.y); };
    const double cuerda = largo(pa, pb);
    // A chord of 1 m or less, as when circling back to the same place, would make the ratio
    // explode.
    if (cuerda > 1) {
      const double f = (largo(pa, pm) + largo(pm, pb)) / cuerda;
      v.x *= f;
      v.y *= f;
    }
  }
  return v;
}

// Course from i to the next point; the last point takes that of the segment that ends in it. The
// first point and tracks of fewer than three points give 0.
double TVolGPS::Rumbo_Calculado(int i) const {
  const int n = Num_Puntos();
  if (i == n - 1) --i;
  if (i < 1 || i >= n - 1 || !Existe_Punto(i) || !Existe_Punto(i - 1) || !Existe_Punto(i + 1)) return 0;
  return Punto(i).Coord.Calcula_Rumbo(Punto(i + 1).Coord);
}

void TVolGPS::Aceleracion_Punto(int i, double& radio, double& lateral, double& longitudinal, bool ancho,
                                vector3D& vector) const {
  radio = lateral = longitudinal = 0;
  vector = vector3D{0, 0, 0};
  const int n = Num_Puntos();
  if (i <= 1 || i >= n) return;
  // Half the width of the averaging window, in points. Averaging the steps between velocities
  // damps the noise of differentiating positions twice.
  const int w = ancho ? 4 : 3;
  int desde = std::max(i - w, 1), hasta = std::min(i + w, n - 1);
  // With points more than 1.5 s apart on average, three either side would span too much of the
  // manoeuvre, so the window shrinks to the immediate neighbours.
  if (!ancho && hasta > desde && Segundos_Entre(Punto(desde).Hora, Punto(hasta).Hora) / (hasta - desde) > 1.5) {
    desde = std::max(i - 1, 1);
    hasta = std::min(i + 1, n - 1);
  }
  int cuenta = 0;
  vector3D suma{0, 0, 0};
  vector3D anterior = Vector_Velocidad(desde);
  for (int j = desde + 1; j <= hasta; ++j) {
    const vector3D actual = Vector_Velocidad(j);
    const double paso = Segundos_Entre(Punto(j - 1).Hora, Punto(j).Hora);
    if (paso > 0.001) {
      suma.x += (actual.x - anterior.x) / paso;
      suma.y += (actual.y - anterior.y) / paso;
      suma.z += (actual.z - anterior.z) / paso;
      ++cuenta;
    }
    anterior = actual;
  }
  if (cuenta == 0) return;
  vector = vector3D{suma.x / cuenta, suma.y / cuenta, suma.z / cuenta};
  // The direction of travel counter-clockwise from east.
  const double r = std::numbers::pi / 2 - Rumbo_Calculado(i);
  // The left-hand normal of the course is r + pi/2, and the minus sign makes acceleration to the
  // right positive. The radius, v squared over lateral, takes the same sign: 20 m/s with 4 m/s2 to
  // the right gives 100 m. Below 0.0001 the path counts as straight and the radius stays 0.
  lateral = -(vector.x * std::cos(r + std::numbers::pi / 2) + vector.y * std::sin(r + std::numbers::pi / 2));
  longitudinal = vector.x * std::cos(r) + vector.y * std::sin(r);
  if (std::fabs(lateral) >= 0.0001) {
    const double v = Velocidad_Calculada(i, 1);
    radio = v * v / lateral;
  }
}

// ---- header and signature ----

bool TVolGPS::Es_Libro_Vuelo(const char* nombre) {
  if (!nombre) return false;
  // Only the part after the last slash is searched, so a dot in a folder name does not count. The
  // last dot and the four characters after it decide, in either case: a name ending in
  // "book.fbk|12" yields "FBK|" and matches, while a plain "book.fbk" lacks the separator and does
  // not.
  const char* barra = nombre;
  for (const char* p = nombre; *p; ++p)
    if (*p == '/' || *p == '\\') barra = p + 1;
  const char* punto = nullptr;
  for (const char* p = barra; *p; ++p)
    if (*p == '.') punto = p;
  if (!punto) return false;
  char ext[5] = {0};
  for (int k = 0; k < 4 && punto[1 + k]; ++k) ext[k] = char(std::toupper(static_cast<unsigned char>(punto[1 + k])));
  for (const char* pre : {"FBK:", "FBK|", "MDB|", "MDB:"})
    if (std::string_view(ext) == pre) return true;
  return false;
}

void TVolGPS::Descarta_IGC_Original() {
  IGC_Original = "";
  Registro_G = "";
  Datos_IGC.Registro_A = "";
  Firmado = false;
  Firma_Propia = false;
}

// Drops the stored original and leaves the track marked as carrying its own signature. Courses are
// left alone, and so are tracks signed by someone else, whose signature must not be replaced.
void TVolGPS::Marca_Para_Firmar_IGC() {
  if (Es_Curso || (Firmado && !Firma_Propia)) return;
  IGC_Original = "";
  Datos_IGC.Registro_A = "";
  Firmado = true;
  Firma_Propia = true;
  Registro_G = "G___";
}

void TVolGPS::Anula_IGC_Original() {
  // After a change the stored original no longer matches the track. An own signature can be made
  // again, so the mark stays; another's cannot, so it goes together with the original.
  if (Firma_Propia)
    Marca_Para_Firmar_IGC();
  else
    Descarta_IGC_Original();
}

bool TVolGPS::Firma_Valida() const {
  const vol_gps::TVerificaFirma verifica = Gancho(verificador_firma);
  return verifica && !Registro_G.Es_Vacia() && verifica(*this, Registro_G);
}

// 0 without a signature, 1 for an own one and 2 for someone else's. Anula_Firma takes the same
// numbers: 1 keeps an own signature marked for renewal, 2 drops the signature whoever made it.
int TVolGPS::Estado_Firma() {
  if (!Tiene_Firma()) return 0;
  return Firma_Propia ? 1 : 2;
}

bool TVolGPS::Anula_Firma(int tipo) {
  if (tipo == 1) Anula_IGC_Original();
  if (tipo == 2) Descarta_IGC_Original();
  return true;
}

bool TVolGPS::Actualiza_Libro_Vuelo() {
  if (!Es_de_Libro_Vuelo()) return false;
  const vol_gps::TActualizaLibro actualiza = Gancho(actualizador_libro);
  return actualiza && actualiza(*this, 1, Titulo);
}

// ---- drawing helpers ----

int TVolGPS::Pinta_Marcas(IDC& dc, const TPointIG* puntos, int n, const uint8_t* mascara, const TColorIG* colores) {
  if (n <= 0 || !puntos) return 0;
  // Pen and brush are set only when the colour changes from one drawn mark to the next, which
  // saves most of the calls for long runs of one colour. Without a colour table the marks are
  // black.
  TColorIG actual = TColorIG::Ninguno();
  for (int i = 0; i < n; ++i) {
    if (mascara && !mascara[i]) continue;
    const TColorIG c = colores ? colores[i] : TColorIG::Negro();
    if (c.valor != actual.valor) {
      dc.Set_Pluma(c, 1);
      dc.Set_Brocha(c);
      actual = c;
    }
    // The rectangle's right and bottom edges are exclusive.
    dc.Pinta_Rectangulo(TRectIG(puntos[i].x - 3, puntos[i].y - 3, puntos[i].x + 4, puntos[i].y + 4));
  }
  return n;
}

// The text belongs to the section data of the point. Do not keep the pointer across a
// recalculation, which may delete that data.
const char* TVolGPS::Nombre_Punto(int i) {
  if (!Existe_Punto(i)) return nullptr;
  const TDatosTramoTrack* d = Punto(i).Datos_Tramo;
  return d && !d->Nombre.Es_Vacia() ? d->Nombre.Texto() : nullptr;
}

// ---- recalculation ----

void TVolGPS::Marca_Modificado() {
  TElementoGPS::Marca_Modificado();
  // Only a mark: however many changes are made in a row, the work is done once, at the next
  // Recalculate.
  Recalculo_Pendiente = true;
}

void TVolGPS::Recalculate(bool completa) {
  // Writer lock and the flag tested inside it: two threads never recalculate
  // at once, and readers never see half-written per-point values.
  TThreadBlockElem bloqueo(this, true);
  if (!Recalculo_Pendiente) return;
  Recalculo_Pendiente = false;
  try {
    Recalcula_Trabajo(completa);
  } catch (...) {
    Envia_Aviso(4001, "Exception in TVolGPS::Recalculate()", 1);
  }
}

namespace {

// One recalculation of a track's totals, in three passes over its points. The
// seconds and the working altitude of every point are worked out once: the
// passes read each several times. NaN marks a missing point or a null time,
// which take the general path. Both live on huge pages: megabytes on fresh
// small pages cost more to touch than the passes take.
class TRecalculoTrack {
 public:
  // The initialisers of the tables read n_, so it must stay declared before them. The position of
  // the heading field is looked up here and used at the end to remove it, so the field list must
  // not change while the passes run.
  explicit TRecalculoTrack(TVolGPS& v)
      : v_(v),
        n_(v.Num_Puntos()),
        seg_(size_t(n_ > 0 ? n_ : 0), std::nan("")),
        alt_(size_t(n_ > 0 ? n_ : 0), -9999.f),
        con_cadencia_(v.Campos_Punto.Busca_Campo(94) >= 0),
        con_pulso_(v.Campos_Punto.Busca_Campo(56) >= 0),
        idx_rumbo_(v.Campos_Punto.Busca_Campo(16)) {}

  void Tiempos_Altitudes_Y_Marcas();
  void Distancias_Altitudes_Y_Limites();
  void Velocidades_Energia_Y_Pendientes(double parado);
  void Quita_Rumbo_Vacio();
  void Publica_Totales();
  bool Con_Cadencia() const { return con_cadencia_; }

 private:
  // Seconds from a to b out of the table. A NaN in either makes the difference NaN, so one test is
  // enough to send the pair to the general path.
  double Dif(int a, int b) const {
    const double r = seg_[b] - seg_[a];
    return std::isnan(r) ? Segundos_Entre(v_.Punto(a).Hora, v_.Punto(b).Hora) : r;
  }
  double Vario(int i) const;
  double Velocidad(int i) const;
  double Potencia(int i, double v) const;
  // The distances of the points [desde, hasta) from their predecessors into
  // tramo[0, hasta - desde) (-1 without a predecessor), on every core.
  void Tramos(int desde, int hasta, plat::Vector_Grande<double>& tramo) const;
  void Par_Unido(int i, TPuntVol& p, double tramo, double& paso);
  void Limites_Punto(int i, const TPuntVol& p);
  double Pendiente(int i, int& bb, int& cc) const;

  TVolGPS& v_;
  const int n_;
  plat::Vector_Grande<double> seg_;
  plat::Vector_Grande<float> alt_;
  const bool con_cadencia_, con_pulso_;
  const int idx_rumbo_;

  // The bounds are the extremes of the valid positions: the rectangle is
  // built from the first of them and the four extreme ones.
  int primero_valido_ = -1, i_lon_min_ = -1, i_lon_max_ = -1, i_lat_min_ = -1, i_lat_max_ = -1;
  double lon_min_ = 0, lon_max_ = 0, lat_min_ = 0, lat_max_ = 0;
  double d2_ = 0, d3_ = 0, suma_intervalos_ = 0;
  int pares_ = 0, sin_fecha_ = 0;
  // Decides whether the third pass may slide its slope windows forward or has to search afresh at
  // each point.
  bool monotona_ = true;  // cumulative distances never decrease, no empty slot
  // Cadence and pulse are summed weighted by the seconds of each pair, together with the seconds
  // that counted.
  double suma_cad_ = 0, t_cad_ = 0, suma_pul_ = 0, t_pul_ = 0;
  // Both start at 0, so they stay at 0 only if no point carries a heading other than 0.
  double hmin_ = 0, hmax_ = 0;
};

// The same result as Vario_Punto, read from the tables, and the two must be kept in step. It needs
// only what the first pass wrote, which is why the second pass can already call it.
double TRecalculoTrack::Vario(int i) const {
  const float v0 = v_.Punto(i).Vario;
  if (v0 > -100) return v0;
  int sup = i + 1;
  if (!v_.Existe_Punto(sup)) sup = i;
  const int inf = i - 1;
  if (!v_.Existe_Punto(sup) || !v_.Existe_Punto(inf)) return 0;
  const double za = alt_[inf], zb = alt_[sup];
  if (za < -1000 || zb < -1000) return 0;
  const double t = Dif(inf, sup);
  if (std::fabs(t) < 0.001) return 0;
  return (zb - za) / t;
}

// The counterpart of Velocidad_Punto. It reads the cumulative distance of the point after i, so it
// may run only once the second pass has finished.
double TRecalculoTrack::Velocidad(int i) const {
  const float v0 = v_.Punto(i).Velocidad;
  if (v0 > 0) return v0;
  const int a = std::clamp(i - 1, 0, n_ - 1), b = std::clamp(i + 1, 0, n_ - 1);
  if (a == b) return 0;
  const TPuntVol& pa = v_.Punto(a);
  const TPuntVol& pb = v_.Punto(b);
  double d = double(pb.Distancia) - pa.Distancia;
  if ((pa.Distancia < -0.9f && pb.Distancia < -0.9f) || d < 0) d = pa.Coord.Distancia(pb.Coord, 1);
  const double t = Dif(a, b);
  if (t < 0.001) return 0;
  return d / t;
}

// The power model of Potencia_Punto with the seconds worked out above.
double TRecalculoTrack::Potencia(int i, double v) const {
  const TPuntVol& p = v_.Punto(i);
  if (std::fabs(p.RPM()) < 0.1f) return 0;
  double vz = 0;
  int sup = i + 4;
  if (!v_.Existe_Punto(sup)) sup = i;
  const int inf = i - 4;
  if (v_.Existe_Punto(sup) && v_.Existe_Punto(inf)) {
    const double za = alt_[inf], zb = alt_[sup];
    const double t = Dif(inf, sup);
    if (za >= -1000 && zb >= -1000 && std::fabs(t) >= 0.001) vz = (zb - za) / t;
  }
  // Lifting the weight plus overcoming the air: 80 kg climbing at 1 m/s needs 784 W, and K_Aire
  // 0.2 at 5 m/s adds 25, 809 W in all. A descent that would make the sum negative counts as 0.
  // The climb rate spans four points either side, so it is 0 in the first four points, where only
  // the air term remains.
  const double w = vz * v_.Masa * 9.8 + v_.K_Aire * v * v * v;
  return w > 0 ? w : 0;
}

// First pass: times, altitudes, joined pairs and section marks.
void TRecalculoTrack::Tiempos_Altitudes_Y_Marcas() {
  // Each thread counts in its own variables and adds them once per block; the tables need no lock
  // because a block writes only its own slots.
  std::atomic<int> unidos = 0, marcados = 0;
  plat::Reparte(n_, 16384, [&](int64_t desde, int64_t hasta) {
    int u = 0, m = 0;
    for (int i = int(desde); i < int(hasta); ++i) {
      if (!v_.Existe_Punto(i)) continue;
      if (!v_.Punto(i).Hora.Es_Nulo()) seg_[i] = v_.Punto(i).Hora.Segundos();
      alt_[i] = v_.Punto(i).Altitud();
      if (i >= 1 && v_.Existe_Punto(i - 1) && v_.Punto(i - 1).Continua) ++u;
      if (v_.Punto(i).Datos_Tramo) ++m;
    }
    unidos += u;
    marcados += m;
  });
  // A track where no point is joined to the next would have no length, time or speed, so all its
  // points are joined. This has to happen before the second pass, which skips pairs that are not
  // joined.
  if (unidos == 0)
    for (int i = 0; i < n_; ++i)
      if (v_.Existe_Punto(i)) v_.Punto(i).Continua = 1;
  // Section data on nearly every point would make almost every point a section, so all of it is
  // deleted. The limit is about 91 percent: of 1000 points, 910 marked ones pass it (1001 > 1000)
  // and 909 do not.
  if (marcados * 1.1 > n_)
    for (int i = 0; i < n_; ++i)
      if (v_.Existe_Punto(i)) {
        delete v_.Punto(i).Datos_Tramo;
        v_.Punto(i).Datos_Tramo = nullptr;
      }
}

// The distance from each point's predecessor, on every core: the
// trigonometry is most of the second pass.
void TRecalculoTrack::Tramos(int desde, int hasta, plat::Vector_Grande<double>& tramo) const {
  // The table may be longer than the last piece; only the part in use is reset.
  std::fill(tramo.begin(), tramo.begin() + (hasta - desde), -1.0);
  plat::Reparte(hasta - desde, 16384, [&](int64_t d, int64_t h) {
    const int a = desde + int(d), b = desde + int(h);
    TLatitud lat_prev;
    // A block starts with the latitude terms of the last point of the block before it, since its
    // first distance needs them. After a missing point lat_prev is out of date, but the test on
    // the predecessor keeps it from being used.
    if (a > 0 && v_.Existe_Punto(a - 1)) lat_prev = Terminos_Latitud(v_.Punto(a - 1).Coord);
    for (int i = a; i < b; ++i) {
      if (!v_.Existe_Punto(i)) continue;
      const TLatitud lat_i = Terminos_Latitud(v_.Punto(i).Coord);
      if (i >= 1 && v_.Existe_Punto(i - 1))
        tramo[size_t(i - desde)] = Distancia_Metodo_1(v_.Punto(i).Coord, lat_i, v_.Punto(i - 1).Coord, lat_prev);
      lat_prev = lat_i;
    }
  });
}

// A point joined to its predecessor: the pair's distance, time, climb,
// cadence and pulse.
void TRecalculoTrack::Par_Unido(int i, TPuntVol& p, double tramo, double& paso) {
  const double dt = Dif(i - 1, i);
  if (dt > 3600) p.Continua = 0;
  double d = tramo;
  // Written as a negation so that NaN as well as the -1 of an invalid position becomes 0.
  if (!(d >= 0)) d = 0;
  // A jump of 100 km or more does not enter the flat distance: paso stays 0 and the cumulative
  // distance does not move.
  if (d < 100000) {
    paso = d;
    d2_ += d;
  }
  const double dh = double(alt_[i]) - alt_[i - 1];
  d3_ += std::sqrt(d * d + dh * dh);
  suma_intervalos_ += dt;
  ++pares_;
  const double vz = Vario(i);
  if (vz < v_.Vario_Min) v_.Vario_Min = vz;
  if (vz > v_.Vario_Max) v_.Vario_Max = vz;
  if (con_cadencia_) {
    const double c = p.RPM();
    if (c > v_.RPM_Max) v_.RPM_Max = float(c);
    // Only time with the pedals turning counts for the mean: 60 s at 80 followed by 60 s at 0
    // gives 80, not 40. The pulse below follows the same rule, which also leaves out a sensor
    // reading 0.
    if (c > 1) {
      suma_cad_ += c * dt;
      t_cad_ += dt;
    }
  }
  if (con_pulso_) {
    const double c = p.Pulso();
    if (c > v_.Pulso_Max) v_.Pulso_Max = float(c);
    if (c > 1) {
      suma_pul_ += c * dt;
      t_pul_ += dt;
    }
  }
}

// Keeps the indices of the extreme points along with the values, because the final rectangle is
// built from whole points. Comparisons are strict, so the first of several equal extremes stays.
void TRecalculoTrack::Limites_Punto(int i, const TPuntVol& p) {
  if (!p.Coord.Es_Valida_Grados()) return;
  const double x = p.Coord.Longitud, y = p.Coord.Latitud;
  if (primero_valido_ < 0) {
    primero_valido_ = i_lon_min_ = i_lon_max_ = i_lat_min_ = i_lat_max_ = i;
    lon_min_ = lon_max_ = x;
    lat_min_ = lat_max_ = y;
  }
  if (x < lon_min_) lon_min_ = x, i_lon_min_ = i;
  if (x > lon_max_) lon_max_ = x, i_lon_max_ = i;
  if (y < lat_min_) lat_min_ = y, i_lat_min_ = i;
  if (y > lat_max_) lat_max_ = y, i_lat_max_ = i;
}

// Second pass: distances, altitudes, flags and bounds.
void TRecalculoTrack::Distancias_Altitudes_Y_Limites() {
  const TTempsUTC limite_fechas = TTempsUTC::TTempsUTC_Fecha(1990, 1, 1);
  // The distances are worked out a piece ahead of the pass that sums them, not
  // for the whole track at once: a table of the whole track would add 8 bytes
  // a point to the peak of a load.
  constexpr int kPieza = 1 << 18;
  plat::Vector_Grande<double> tramo(size_t(std::clamp(n_, 0, kPieza)));
  for (int i = 0; i < n_; ++i) {
    // This comes before the test for a missing point: if the first slot of a piece were empty,
    // skipping the call would leave the distances of the previous piece in the table.
    if (i % kPieza == 0) Tramos(i, std::min(n_, i + kPieza), tramo);
    if (!v_.Existe_Punto(i)) {
      monotona_ = false;
      continue;
    }
    TPuntVol& p = v_.Punto(i);
    const TPuntVol* prev = i >= 1 && v_.Existe_Punto(i - 1) ? &v_.Punto(i - 1) : nullptr;
    double paso = 0;
    if (prev && prev->Continua) Par_Unido(i, p, tramo[size_t(i % kPieza)], paso);
    // Normally the distance is the running sum. When the track brings its own distances they are
    // kept, and only negative ones are filled in, from the predecessor plus this step.
    if (!v_.Distancias_Fijas)
      p.Distancia = float(d2_);
    else if (p.Distancia < 0)
      p.Distancia = i == 0 || !prev ? 0.f : float(prev->Distancia + paso);
    // Compared after the distance of this point is set, since fixed distances can decrease.
    if (i > 0 && (!prev || p.Distancia < prev->Distancia)) monotona_ = false;
    if (p.Alt_GPS > 0) v_.Hay_Alt_GPS = true;
    if (p.Alt_Baro > 0) v_.Hay_Alt_Baro = true;
    if (p.Alt_Suelo >= 1) v_.Hay_Alt_Suelo = true;
    if (idx_rumbo_ >= 0 && p.Rumbo > -0.5f) {
      hmin_ = std::min(hmin_, double(p.Rumbo));
      hmax_ = std::max(hmax_, double(p.Rumbo));
    }
    Limites_Punto(i, p);
    const float a = alt_[i];
    // Altitudes below zero, which include the -9999 of missing points, do not enter the extremes.
    if (a >= 0) {
      if (a > v_.Alt_Max) v_.Alt_Max = a;
      if (a < v_.Alt_Min) v_.Alt_Min = a;
    }
    // A time before 1990 counts as no date; the totals compare their number with half the track.
    if (p.Hora.Menor(limite_fechas)) ++sin_fecha_;
    if (!v_.Hay_Nombres_Punto && p.Datos_Tramo && !p.Datos_Tramo->Nombre.Es_Vacia()) v_.Hay_Nombres_Punto = true;
  }
}

// The slope at i. With cumulative distances that never decrease the windows
// of 100 m either side only move forward (bb, cc kept between calls).
double TRecalculoTrack::Pendiente(int i, int& bb, int& cc) const {
  // Fixed distances may go back and missing points have no distance; the sliding windows would
  // then skip valid ends, so the general search is used.
  if (!monotona_) return v_.Pendiente_Punto(i);
  if (i >= n_ - 1) return 0;
  const double di = v_.Punto(i).Distancia;
  while (bb + 1 < i && di - double(v_.Punto(bb + 1).Distancia) >= 100) ++bb;
  // b is the nearest earlier point at least 100 m back, or the first point if none is that far.
  // With a point every 30 m, point 10 gets b = 6 and cc = 14, both 120 m away; a rise of 12 m over
  // those 240 m is a slope of 0.05. The result is limited to 2 either way.
  const int b = di - double(v_.Punto(bb).Distancia) >= 100 ? bb : 0;
  if (cc < i + 1) cc = i + 1;
  while (cc < n_ - 1 && double(v_.Punto(cc).Distancia) - di < 100) ++cc;
  const double h = (di - v_.Punto(b).Distancia) + (double(v_.Punto(cc).Distancia) - di);
  return h >= 0.001 ? std::clamp((double(alt_[cc]) - alt_[b]) / h, -2.0, 2.0) : 0;
}

// Third pass: speeds, stopped and climbing time, energy, slopes.
void TRecalculoTrack::Velocidades_Energia_Y_Pendientes(double parado) {
  const bool con_potencia = v_.Masa != 0 || v_.K_Aire != 0;
  // The two window ends are carried from one point to the next, which only works because i
  // increases throughout the loop.
  int bb = 0, cc = 0;
  for (int i = 1; i < n_; ++i) {
    if (!v_.Existe_Punto(i) || !v_.Existe_Punto(i - 1) || !v_.Punto(i - 1).Continua) continue;
    const double dt = Dif(i - 1, i);
    const double v = Velocidad(i);
    if (v > v_.Velocidad_Max) v_.Velocidad_Max = v;
    // The whole interval up to the point counts as stopped when the speed at the point is under
    // the limit.
    if (parado > v) v_.Tiempo_Parado.Seg += dt;
    // Watts times seconds. Without a mass or an air constant the power would be 0 in any case, so
    // it is not worked out.
    const double e = con_potencia ? std::max(Potencia(i, v) * dt, 0.0) : 0.0;
    v_.Energia += e;
    if (Vario(i) > 0.01) {
      v_.Tiempo_Ascenso.Seg += dt;
      v_.Energia_Ascenso += e;
    }
    const double s = Pendiente(i, bb, cc);
    if (s > v_.Pendiente_Max) v_.Pendiente_Max = s;
    if (s < v_.Pendiente_Min) v_.Pendiente_Min = s;
  }
}

// A heading column that reads 0 at every point is a recorder's filler.
void TRecalculoTrack::Quita_Rumbo_Vacio() {
  // A negative index means there is no heading column to remove. Resetting the points to -1 as
  // well keeps the zeros from being taken for a heading due north.
  if (idx_rumbo_ < 0 || std::fabs(hmin_) >= 0.0001 || std::fabs(hmax_) >= 0.0001) return;
  v_.Campos_Punto.Quita_Campo(idx_rumbo_);
  for (int i = 0; i < n_; ++i)
    if (v_.Existe_Punto(i)) v_.Punto(i).Rumbo = -1;
}

void TRecalculoTrack::Publica_Totales() {
  TRectCoord rect;
  if (primero_valido_ >= 0)
    for (int k : {primero_valido_, i_lon_min_, i_lon_max_, i_lat_min_, i_lat_max_})
      rect.Anyade_Punto(v_.Punto(k).Coord, 0);
  v_.Se_Mueve = rect.Valido && rect.Tamanyo_Maximo() > 1;
  v_.Distancia_2D = d2_;
  v_.Distancia_3D = d3_;
  // -1 says that no two points are joined, which a mean of 0 would not.
  v_.Intervalo_Medio = pares_ ? suma_intervalos_ / pares_ : -1.0;
  v_.Paso_Medio = pares_ ? d2_ / pares_ : 0.0;
  // If more than half of the points lack a date, the track is treated as having no times and its
  // duration is not examined.
  if (sin_fecha_ > n_ / 2) {
    v_.Sin_Horas = true;
  } else {
    v_.Sin_Horas = false;
    const double dur = v_.Duracion().Segundos();
    v_.Duracion_Nula = dur > -1 && dur < 0.1 && n_ > 2;
  }
  // With a second or less of counted time the mean is left at 0 rather than divided by next to
  // nothing.
  if (con_cadencia_) v_.RPM_Media = t_cad_ > 1 ? float(suma_cad_ / t_cad_) : 0.f;
  if (con_pulso_) v_.Pulso_Medio = t_pul_ > 1 ? float(suma_pul_ / t_pul_) : 0.f;
  // The bounds of all points are the rectangle just built (Calcula_Limites).
  if (v_.Se_Mueve) v_.Limites = rect;
}

}  // namespace

void TVolGPS::Recalcula_Trabajo(bool completa) {
  Proyeccion.Borra_Proyeccion();
  Velocidad_Max = 0;
  Hay_Alt_Baro = Hay_Alt_GPS = Se_Mueve = Hay_Alt_Suelo = Sin_Horas = Duracion_Nula = Hay_Nombres_Punto = false;
  // Stays at 10000 if no point has an altitude of 0 or more. The maximum starts from the saved one
  // when there is one, so the points can raise it but not lower it.
  Alt_Min = 10000;
  Alt_Max = Alt_Max_Guardada > 0 ? float(Alt_Max_Guardada) : 0.f;
  // Extremes start at 0, so a track that only climbs reports a minimum vertical speed of 0.
  Vario_Max = Vario_Min = Pendiente_Max = Pendiente_Min = Energia = Energia_Ascenso = 0;
  RPM_Media = RPM_Max = Pulso_Medio = Pulso_Max = 0;
  Tiempo_Parado = TDifTemps(0);
  Tiempo_Ascenso = TDifTemps(0);

  bool con_cadencia;
  {
    TRecalculoTrack r(*this);
    r.Tiempos_Altitudes_Y_Marcas();
    r.Distancias_Altitudes_Y_Limites();
    r.Velocidades_Energia_Y_Pendientes(config ? config->Stopped_Points_Speed.Valor() : 1.0);
    r.Quita_Rumbo_Vacio();
    r.Publica_Totales();
    con_cadencia = r.Con_Cadencia();
  }  // the passes' arrays go before the sections' headings need the room

  // Wind is estimated only for an unsigned track being edited as a flight that has neither field 8
  // nor field 9. It runs before the sections are built, so they can use the result.
  if (completa && Es_Edicion_Vuelo() && !Tiene_Firma() && Campos_Punto.Busca_Campo(8) < 0 &&
      Campos_Punto.Busca_Campo(9) < 0)
    Calcula_Viento();
  if (completa) Calcula_Tramos();
  // The speed per cadence answered by the points.
  if (con_cadencia) Registra_Campo("TrkPnt:velcad", Idioma_Vuelos.Texto(291), 21);
}

double TVolGPS::Potencia_Punto(int i) const {
  if (Existe_Punto(i) && std::fabs(Punto(i).RPM()) < 0.1f) return 0;
  const double v = Velocidad_Punto(i);
  const double w = Vario_Calculado(i, 4) * Masa * 9.8 + K_Aire * v * v * v;
  return w > 0 ? w : 0;
}

bool TVolGPS::Calcula_Viento() {
  const vol_gps::TCalculaViento calcula = Gancho(calculador_viento);
  if (!calcula || !calcula(*this)) return false;
  const int n = Num_Puntos();
  // One point with an airspeed is enough to leave all of them alone; otherwise each is derived
  // from ground speed and wind.
  for (int i = 0; i < n; ++i)
    if (Existe_Punto(i) && Punto(i).Vel_Aire > 0.1f) return true;
  // Courses and wind directions are kept in degrees; the wind direction is
  // where it blows from, so the wind vector points the other way.
  constexpr double rad = std::numbers::pi / 180.0;
  for (int i = 0; i < n; ++i) {
    if (!Existe_Punto(i)) continue;
    TPuntVol& p = Punto(i);
    // Airspeed is the length of ground velocity minus wind velocity. Travelling on course 90 at 10
    // m/s with 4 m/s of wind from 270, the wind vector also points to 90 and the airspeed is 6;
    // with wind from 90 it is 14.
    const vector2D suelo = vector2D::Desde_Polar(Velocidad_Punto(i), Rumbo_Punto(i) * rad);
    const vector2D viento = vector2D::Desde_Polar(p.Vel_Viento, p.Dir_Viento * rad + std::numbers::pi);
    p.Vel_Aire = float((suelo - viento).Modulo());
  }
  return true;
}

int TVolGPS::Num_Tramos() const { return Tramos ? Tramos->Num_Elems() : 0; }

// Gives back the old section that starts at the same point, recalculated, so the same object
// outlives a rebuild; otherwise makes a new one. A reused section is taken out of the old list, so
// it cannot be handed out twice and the caller places it in the new one.
TTramoTrackTerra* TVolGPS::Tramo_Terra_Para(TListaTtramosVol* antiguos, int desde, int hasta, int numero) {
  if (antiguos)
    for (int i = antiguos->Primer_Indice() + antiguos->Num_Elems() - 1; i >= antiguos->Primer_Indice(); --i) {
      if (!antiguos->Existe(i)) continue;
      auto* t = dynamic_cast<TTramoTrackTerra*>(&antiguos->Elem(i));
      if (!t || t->Indice_Inicio != desde) continue;
      t->Calcula(desde, hasta, numero);
      antiguos->Quita_Elem(i);
      return t;
    }
  return new TTramoTrackTerra(this, desde, hasta, numero);
}

// The general slope search: it walks from i in both directions until it has covered 100 m or
// reached an end of the track. Its result must agree with the sliding windows of the
// recalculation, which replace it when the distances never decrease.
double TVolGPS::Pendiente_Punto(int i) const {
  const int n = Num_Puntos();
  if (i < 1 || i >= n - 1) return 0;
  const double di = Punto(i).Distancia;
  int b = i;
  double atras = 0;
  while (b >= 1 && atras < 100) {
    --b;
    atras = di - Punto(b).Distancia;
  }
  int c = i;
  double delante = 0;
  while (c < n - 1 && delante < 100) {
    ++c;
    delante = Punto(c).Distancia - di;
  }
  return Pendiente_Entre(b, i, c);
}

double TVolGPS::Pendiente_Entre(int b, int i, int c) const {
  const double di = Punto(i).Distancia;
  const double h = (di - Punto(b).Distancia) + (Punto(c).Distancia - di);
  // Without horizontal distance there is no slope to speak of, and the division would blow up.
  if (h < 0.001) return 0;
  const double s = (double(Punto(c).Altitud()) - Punto(b).Altitud()) / h;
  return std::clamp(s, -2.0, 2.0);
}

void TVolGPS::Calcula_Limites() {
  if (!Se_Mueve) return;
  Limites = TRectCoord();
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i)) Limites.Anyade_Punto(Punto(i).Coord, 0);
}

// ---- lookups ----

int TVolGPS::Indice_Punto_Tiempo(const TTemps& t, bool fuera) const {
  const int n = Num_Puntos();
  if (n == 0) return -1;
  if (!fuera && (t.Menor(Punto(0).Hora) || t.Mayor(Punto(n - 1).Hora))) return -1;
  for (int i = 0; i < n; ++i)
    if (Existe_Punto(i) && Punto(i).Hora.Mayor_O_Igual(t)) return i;
  return n - 1;
}

// First point at or beyond d, found by scanning from the start. A distance past the end gives the
// last point, and an empty track -1.
int TVolGPS::Indice_Punto_Distancia(double d) const {
  const int n = Num_Puntos();
  for (int i = 0; i < n; ++i)
    if (Existe_Punto(i) && Punto(i).Distancia >= d) return i;
  return n - 1;
}

TTempsUTC TVolGPS::Hora_UTC_Punto(int i) const {
  const int n = Num_Puntos();
  if (n == 0) return TTempsUTC();
  return Punto(std::clamp(i, 0, n - 1)).Hora;
}

TTempsLocal TVolGPS::Hora_Local_Punto(int i) const {
  TTempsLocal out;
  Puntos.Elem_Const(i).Hora.A_Local(out, Diferencia_Horaria());
  return out;
}

TDifTemps TVolGPS::Diferencia_Horaria() const {
  // The track's own offset wins over the general one. The leading :: is needed because the member
  // of the same name hides the global.
  return Tiene_Desfase_Horario ? Desfase_Horario : ::Desfase_Horario;
}

TTempsUTC TVolGPS::Hora_Inicio_UTC() const {
  // When Hora_Primer_Anexado is set it replaces the time of the first point, and Duracion counts
  // from it too.
  if (Hora_Primer_Anexado.Es_Valido()) return Hora_Primer_Anexado;
  if (Existe_Punto(0)) return Punto(0).Hora;
  return TTempsUTC();
}

TTempsUTC TVolGPS::Hora_Fin_UTC() const {
  if (!Existe_Punto(0)) return TTempsUTC();
  return Hora_UTC_Punto(Num_Puntos() - 1);
}

TTempsLocal TVolGPS::Hora_Inicio_Local() const {
  TTempsLocal out;
  Hora_Inicio_UTC().A_Local(out, Diferencia_Horaria());
  return out;
}

TTempsLocal TVolGPS::Hora_Fin_Local() const {
  TTempsLocal out;
  Hora_Fin_UTC().A_Local(out, Diferencia_Horaria());
  return out;
}

TDifTemps TVolGPS::Duracion() const { return Hora_Fin_UTC().Diferencia(Hora_Inicio_UTC()); }

bool TVolGPS::Indices_Intervalo(const TIntervaloTrack& iv, int& a, int& b) const {
  const int n = Num_Puntos();
  if (n == 0 || iv.Vacio()) return false;
  a = b = -1;
  if (iv.Por_Distancia) {
    a = Indice_Punto_Distancia(iv.Distancia_Desde);
    b = Indice_Punto_Distancia(iv.Distancia_Hasta);
  } else {
    a = Indice_Punto_Tiempo(iv.Desde, false);
    b = Indice_Punto_Tiempo(iv.Hasta, false);
  }
  if (a >= 0 && b >= 0) return true;
  // An end of the interval that falls outside the track is replaced by the end of the track. With
  // points from 10:00 to 11:00, the interval 10:30 to 12:00 finds no end point and runs to the
  // last one.
  if (b >= 0) {
    a = 0;
    return true;
  }
  if (a >= 0) {
    b = n - 1;
    return true;
  }
  if (!iv.Por_Distancia && Existe_Punto(0) && iv.Desde.Menor(Punto(0).Hora) && Punto(0).Hora.Menor(iv.Hasta)) {
    a = 0;
    b = n - 1;
  }
  return false;
}

// State of the track at time t, from the two points around it. Apart from the members reset here,
// Peticion decides which values are filled in; those not asked for mostly keep what the caller had
// in e. Returns false only for an empty track.
bool TVolGPS::Interpola_Tiempo(const TTemps& t, TEstadoTrack& e) {
  TThreadBlockElem bloqueo(this, false);
  e.Rumbo = e.Inclinacion = e.Pulso = e.Valor_Campo = 0;
  e.Adjuntos = nullptr;
  const int n = Num_Puntos();
  if (n == 0) return false;
  const int i = Indice_Punto_Tiempo(t, true);
  e.Despues_Fin = false;
  // At or before the first point there is no pair to interpolate. The first point's values are
  // returned with Valido false, and the function still returns true.
  if (i < 1) {
    const TPuntVol& p = Punto(0);
    e.Valido = false;
    e.Posicion = p.Coord;
    e.Rumbo = 0;
    e.Alt_GPS = p.Alt_GPS;
    e.Alt_Baro = p.Alt_Baro;
    e.Alt_Suelo = p.Alt_Suelo;
    e.Vario = Vario_Punto(0);
    e.Vel_Aire = e.Velocidad = e.Inclinacion = 0;
    return true;
  }
  e.Valido = true;
  const TPuntVol& p1 = Punto(i - 1);
  const TPuntVol& p2 = Punto(i);
  const double t1 = p1.Hora.Segundos(), t2 = p2.Hora.Segundos();
  double tt = t.Segundos();
  // More than a second past the last point the state is frozen there and Despues_Fin is set.
  // Within that second the values run on along the last segment.
  if (tt > t2 + 1) {
    e.Despues_Fin = true;
    tt = t2;
  }
  // With points at 100 s and 104 s, time 101 gives f = 0.25, and altitudes of 200 m and 208 m give
  // 202 m. Two points with the same time give the first one's values.
  const double f = t2 > t1 ? (tt - t1) / (t2 - t1) : 0.0;
  auto mezcla = [f](double a, double b) { return a + f * (b - a); };
  const int pet = e.Peticion;
  if (pet & ESTADO_POSICION) {
    e.Posicion = p2.Coord;
    e.Posicion.Longitud = mezcla(p1.Coord.Longitud, p2.Coord.Longitud);
    e.Posicion.Latitud = mezcla(p1.Coord.Latitud, p2.Coord.Latitud);
    e.Posicion.Altitud = float(mezcla(p1.Altitud(), p2.Altitud()));
  }
  if (pet & ESTADO_VEL_AIRE) e.Vel_Aire = mezcla(p1.Vel_Aire, p2.Vel_Aire);
  if (pet & ESTADO_ALT_SUELO) e.Alt_Suelo = mezcla(p1.Alt_Suelo, p2.Alt_Suelo);
  if (pet & ESTADO_ALT_GPS) e.Alt_GPS = mezcla(p1.Alt_GPS, p2.Alt_GPS);
  if (pet & ESTADO_ALT_BARO) e.Alt_Baro = mezcla(p1.Alt_Baro, p2.Alt_Baro);
  if (pet & ESTADO_VARIO) e.Vario = mezcla(Vario_Punto(i - 1), Vario_Punto(i));
  if (pet & ESTADO_VELOCIDAD) e.Velocidad = mezcla(Velocidad_Punto(i - 1), Velocidad_Punto(i));
  if (pet & ESTADO_PULSO) e.Pulso = mezcla(p1.Pulso(), p2.Pulso());
  if (pet & ESTADO_INCLINACION) {
    // The bank angle that the lateral acceleration asks for (1/g).
    auto inclinacion = [this](int k) {
      double radio, lateral, longitudinal;
      vector3D v;
      Aceleracion_Punto(k, radio, lateral, longitudinal, false, v);
      return std::atan(lateral * 0.1020408163265306);
    };
    e.Inclinacion = mezcla(inclinacion(i - 1), inclinacion(i));
  }
  if (pet & ESTADO_CAMPO) {
    TValCampo a, b;
    // The field is interpolated only if both points have it; otherwise Valor_Campo stays 0.
    const bool ha = Retorna_Val_Campo_Punto(e.Campo, i - 1, a, true, false);
    const bool hb = Retorna_Val_Campo_Punto(e.Campo, i, b, true, false);
    if (ha && hb) e.Valor_Campo = mezcla(a.Valor(), b.Valor());
  }
  if (pet & ESTADO_ADJUNTOS) {
    e.Tiempo_Desde_Adjuntos = TDifTemps(0);
    e.Adjuntos = p1.Adjuntos;
    if (!e.Adjuntos) {
      // The attachments of the section the earlier point belongs to.
      const int k = Punto_Con_Datos_Anterior(i - 1);
      // The search stops at the first point even if that one has no section data, so both the
      // point and its data are tested here.
      if (Existe_Punto(k)) {
        if (const TDatosTramoTrack* d = Punto(k).Datos_Tramo) e.Adjuntos = d->Adjuntos;
        e.Tiempo_Desde_Adjuntos = t.Diferencia(Punto(k).Hora);
      }
    }
  }

  // Heading: the direction of the segment, turned towards the neighbouring
  // segment across a window centred on the segment's middle time.
  const vector2D s1 = Vector_UTM(p1.Coord, p2.Coord);
  if (std::fabs(s1.x) <= 0.1 && (std::fabs(s1.y) <= 0.1 || !(pet & ESTADO_RUMBO))) return true;
  // Radians counter-clockwise from east, unlike the courses of the points, which are degrees.
  e.Rumbo = std::atan2(s1.y, s1.x);
  const double m = (t1 + t2) / 2;
  vector2D s2(0, 0);
  double w0 = 0, w1 = 0;
  // In the second half of the segment the heading turns towards the next segment, in the first
  // half it comes from the previous one. The window runs between the middle times of the two: for
  // segments 0 to 10 s and 10 to 20 s it is 5 to 15, so at 10 s the headings are mixed half and
  // half.
  if (tt >= m) {
    if (Existe_Punto(i + 1)) {
      s2 = Vector_UTM(p2.Coord, Punto(i + 1).Coord);
      w0 = m;
      w1 = (t2 + Punto(i + 1).Hora.Segundos()) / 2;
    }
  } else if (Existe_Punto(i - 2)) {
    s2 = Vector_UTM(Punto(i - 2).Coord, p1.Coord);
    w0 = (Punto(i - 2).Hora.Segundos() + t1) / 2;
    w1 = m;
  }
  // Without a usable neighbour the heading remains that of the segment itself.
  if (std::fabs(s2.x) <= 0.1 && std::fabs(s2.y) <= 0.1) return true;
  double a2 = std::atan2(s2.y, s2.x);
  // In the first half the neighbour is the earlier of the two, so they are swapped and the turn
  // always goes from earlier to later.
  if (tt < m) std::swap(a2, e.Rumbo);
  const double g = w1 > w0 ? (tt - w0) / (w1 - w0) : 0.0;
  // Turns the short way round. From 170 to -170 degrees, a2 becomes 190 and the turn is +20; from
  // -170 to 170 the difference of 340 becomes -20. Halfway, both give 180.
  if (a2 < e.Rumbo) a2 += Dos_Pi;
  double diff = a2 - e.Rumbo;
  if (diff > std::numbers::pi) diff = -(Dos_Pi - diff);
  e.Rumbo += diff * g;
  if (e.Rumbo < 0) e.Rumbo += Dos_Pi;
  return true;
}

// Scans the points from desde onwards and returns the nearest, the first of them if several are
// equal, or -1 if none is strictly closer than distancia_max.
int TVolGPS::Punto_Mas_Cercano(int desde, const TPuntoCoord& p, double distancia_max) const {
  int mejor = -1;
  double dmin = 0;
  for (int i = std::max(desde, 0); i < Num_Puntos(); ++i) {
    if (!Existe_Punto(i)) continue;
    const double d = Punto(i).Coord.Distancia(p, 1);
    if (d < 0) continue;  // a point without a position is near nothing
    if (mejor < 0 || d < dmin) {
      mejor = i;
      dmin = d;
    }
  }
  return mejor >= 0 && dmin < distancia_max ? mejor : -1;
}

// Walks back from i to a point with section data. It ends at point 0 whether that has data or not,
// and gives -1 for an empty track, so callers must check what they get.
int TVolGPS::Punto_Con_Datos_Anterior(int i) const {
  const int n = Num_Puntos();
  if (i > n - 1) i = n - 1;
  while (i > 0 && !(Existe_Punto(i) && Punto(i).Datos_Tramo)) --i;
  return i;
}

int TVolGPS::Fin_Tramo(int i) const {
  const int n = Num_Puntos();
  for (int j = i + 1; j < n; ++j)
    if (Existe_Punto(j) && Punto(j).Datos_Tramo) return j - 1;
  return n;
}

// ---- element operations ----

bool TVolGPS::Anyade_Limites(TRectCoord& rect) {
  // Without points, the stored bounds stand in for them. A track with points that does not move
  // adds nothing, yet the answer is still true.
  if (Num_Puntos() == 0) {
    if (Limites.Valido) rect.Anyade_Rect(Limites);
    return true;
  }
  if (!Se_Mueve) return true;
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i)) rect.Anyade_Punto(Punto(i).Coord, 0);
  return true;
}

bool TVolGPS::Anyade_Limites_Rango(TRectCoord& rect, int desde, int hasta) {
  if (!Se_Mueve) return false;
  desde = std::max(desde, 0);
  hasta = std::min(hasta, Num_Puntos() - 1);
  bool alguno = false;
  // If a point in the range has the lowest bit of Estado set, only the points with that bit count;
  // otherwise the whole range does.
  for (int i = desde; i <= hasta && !alguno; ++i) alguno = Existe_Punto(i) && (Punto(i).Estado & 1);
  for (int i = desde; i <= hasta; ++i)
    if (Existe_Punto(i) && (!alguno || (Punto(i).Estado & 1))) rect.Anyade_Punto(Punto(i).Coord, 0);
  return true;
}

// Finds the point by its address, not by its contents, so a copy of a point gives -1.
int TVolGPS::Indice_Subelemento(const TElementoGPS* sub) {
  if (!sub || sub->Tipo != TIPO_ELEM_PUNTO_VUELO) return -1;
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i) && &Punto(i) == sub) return i;
  return -1;
}
