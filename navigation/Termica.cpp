/*
 * Cuts a stretch of track into full turns and derives from each a centre, a radius and a climb
 * rate, which together form the thermal's column. Calcula_Rango projects the points once onto a
 * flat plane in metres, adds up the turning angle point by point and closes a turn at each full
 * circle, then works out the totals. Its helpers read the plane, a_ and pos_ that it sets up, and
 * pos_ is released at the end, so they work only during that analysis. Drawing uses the stored
 * turns: circles joined by a line in 2D, and in 3D a wall of quads that is rebuilt when the
 * projection changes.
 */
#include "Termica.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "Cache_bmp.h"
#include "Campos.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Punt_utm.h"
#include "Punt_vol.h"
#include "Tramos_track.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

constexpr double kPi_Termica = std::numbers::pi;

// A negative distance is taken as 0.
double Distancia_Termica(const TPuntoCoord& a, const TPuntoCoord& b) {
  const double d = a.Distancia(b, 0);
  return d < 0 ? 0 : d;
}

// Metres per degree of latitude on the sphere of the equatorial radius.
constexpr double kMetros_Grado = 6378137.0 * kPi_Termica / 180;

}  // namespace

// ---------------------------------------------------------------- smoothing

void Suaviza_Valores_Atipicos(std::vector<double>& valores) {
  // Replaces values at least one standard deviation from the mean by the mean of the others. For
  // 10, 10, 10, 50 the mean is 20, the squared deviations are 100, 100, 100, 900 and the variance
  // is 300, so 50 becomes 10. Fewer than three values stay as they are.
  const size_t n = valores.size();
  if (n < 3) return;
  double media = 0;
  for (double v : valores) media += v;
  media /= double(n);
  std::vector<double> d(n);
  double varianza = 0;
  for (size_t j = 0; j < n; ++j) {
    d[j] = (valores[j] - media) * (valores[j] - media);
    varianza += d[j];
  }
  varianza /= double(n);
  double suma = 0;
  int tipicos = 0;
  for (size_t j = 0; j < n; ++j)
    if (d[j] < varianza) {
      suma += valores[j];
      ++tipicos;
    }
  // With equal values the variance is 0 and nothing lies strictly below it; the list then stays
  // unchanged, and the division below never sees a zero count.
  if (tipicos == 0) return;
  const double media_tipicos = suma / tipicos;
  for (size_t j = 0; j < n; ++j)
    if (d[j] >= varianza) valores[j] = media_tipicos;
}

// The normal comes from the two edges that leave corner 0; corner 2 has no part in it. Edges that
// span no area, as when corners coincide, give the vertical instead.
void TQuadTermica::Calcula_Normal() {
  const vector3D a = Esquinas[1].Punto.Resta(Esquinas[0].Punto);
  const vector3D b = Esquinas[3].Punto.Resta(Esquinas[0].Punto);
  Normal = a.Producto_Vectorial(b);
  if (!Normal.Normaliza()) Normal = vector3D(0, 0, 1);
}

// ---------------------------------------------------------------- construction

TTermica::TTermica(TVolGPS* vuelo) : TTramoTermica(vuelo) {}

TTermica::~TTermica() = default;

// Lets a track make thermals through the base type TTramoTermica, without naming this class.
void Instala_Termicas() {
  Registra_Creador_Termicas([](TVolGPS* vuelo) -> TTramoTermica* { return new TTermica(vuelo); });
}

// ---------------------------------------------------------------- analysis

vector2D TPlanoTermica::Metros(const TPuntoCoord& c) const {
  // The shorter way round, for flights across the 180 degree meridian: from 179.9 to -179.9 the
  // raw difference is -359.8 and becomes 0.2.
  double dl = c.Longitud - lon0;
  if (dl > 180)
    dl -= 360;
  else if (dl < -180)
    dl += 360;
  return vector2D(dl * coslat * kMetros_Grado, (c.Latitud - lat0) * kMetros_Grado);
}

// Inverse of Metros. It leaves the altitude for the caller to set, and brings the longitude back
// into -180..180.
TPuntoCoord TPlanoTermica::Coord(const vector2D& m) const {
  TPuntoCoord c;
  c.Longitud = lon0 + m.x / (coslat * kMetros_Grado);
  c.Latitud = lat0 + m.y / kMetros_Grado;
  if (c.Longitud > 180) c.Longitud -= 360;
  if (c.Longitud < -180) c.Longitud += 360;
  return c;
}

// Analyses the whole of v; inicio is the index that its first point is given in Indice_Inicio, for
// when v holds only a stretch of a longer track.
void TTermica::Calcula(TVolGPS& v, int inicio) {
  if (v.Num_Puntos() == 0) return;
  Calcula_Rango(v, 0, v.Num_Puntos() - 1, inicio);
}

bool TTermica::Analiza_Puntos(TVolGPS& vuelo, int a, int b) {
  if (a < 0 || b < a || !vuelo.Existe_Punto(b)) return false;
  Calcula_Rango(vuelo, a, b, a);
  return true;
}

// Points a to b of v are read, both included, and both must exist. inicio only shifts the indices
// that are stored.
void TTermica::Calcula_Rango(TVolGPS& v, int a, int b, int inicio) {
  Puntos_Termica.Vacia();
  Quads.Vacia();
  Proyeccion_Quads = nullptr;
  Indice_Inicio = inicio;
  Indice_Fin = inicio + (b - a);
  Fraccion_Giro_Negativo = Fraccion_Giro_Positivo = 0;
  // Starting values beyond any expected climb, so the first point read replaces them; if none
  // does, as in a range of a single point, they become 0 further down.
  Vario_Maximo = -1000;
  Vario_Minimo = 1000;
  Giros_Positivos = Giros_Negativos = 0;

  // Every point on the thermal's plane, once.
  const TPuntVol& primero = v.Punto(a);
  const TPuntVol& ultimo = v.Punto(b);
  plano_.lon0 = primero.Coord.Longitud;
  plano_.lat0 = primero.Coord.Latitud;
  // The floor keeps Coord from dividing by zero at the poles.
  plano_.coslat = std::max(std::cos(plano_.lat0 * kPi_Termica / 180), 1e-6);
  a_ = a;
  pos_.resize(size_t(b - a + 1));
  for (int i = a; i <= b; ++i) pos_[size_t(i - a)] = plano_.Metros(v.Punto(i).Coord);

  double acumulado = 0, t_pos = 0, t_neg = 0;
  int s = a, s_primero = -1, e_primero = -1;
  auto cierra = [&](int e) {
    // The bounds of the first turn are kept because s moves on below, and a thermal of one turn is
    // worked out again after the loop.
    if (Puntos_Termica.Num_Elems() == 0) {
      s_primero = s;
      e_primero = e;
    }
    Anyade_Punto_Termica(v, s, e);
    // The closing point opens the next turn, so consecutive turns share no point and leave none
    // out.
    s = e;
  };
  for (int i = a + 1; i <= b; ++i) {
    const double giro = Giro(i, b);
    const double dt = v.Punto(i).Hora.Diferencia(v.Punto(i - 1).Hora).Segundos();
    (giro >= 0 ? t_pos : t_neg) += dt;
    // Turns to opposite sides cancel out, so weaving flight closes no circle. With 50 degrees at
    // each point the eighth brings 400: the turn closes and the 40 left over carry into the next.
    // Points after the last full circle belong to no turn. Positive is counterclockwise.
    acumulado += giro;
    if (acumulado > 2 * kPi_Termica) {
      acumulado -= 2 * kPi_Termica;
      cierra(i);
      ++Giros_Positivos;
    } else if (acumulado < -2 * kPi_Termica) {
      acumulado += 2 * kPi_Termica;
      cierra(i);
      ++Giros_Negativos;
    }
    const double vz = v.Vario_Punto(i);
    if (vz > Vario_Maximo) Vario_Maximo = vz;
    if (vz < Vario_Minimo) Vario_Minimo = vz;
  }
  Giros = Giros_Positivos + Giros_Negativos;
  if (!(Vario_Maximo > -999)) Vario_Maximo = 0;
  if (!(Vario_Minimo < 999)) Vario_Minimo = 0;

  Duracion = ultimo.Hora.Diferencia(primero.Hora);
  const double dur = Duracion.Segundos();
  Desnivel = ultimo.Altitud() - primero.Altitud();
  Velocidad_Vertical_Media = dur > 1 ? Desnivel / dur : 0;
  // Distancia_Punto is read as a running distance, so the stretch is the difference between its
  // ends; a negative start counts as 0.
  Distancia_Recorrida = std::max(0.0, v.Distancia_Punto(b) - std::max(0.0, v.Distancia_Punto(a)));
  Velocidad_Media = dur > 0.1 ? Distancia_Recorrida / dur : 0;
  Coord_Inicio = primero.Coord;
  Coord_Fin = ultimo.Coord;
  Distancia_Directa = Distancia_Termica(Coord_Inicio, Coord_Fin);
  if (dur > 1) {
    Fraccion_Giro_Negativo = t_neg / dur;
    Fraccion_Giro_Positivo = t_pos / dur;
  }

  // One turn alone has no second centre to take the drift from: its values
  // are those of the turn without drift.
  if (Puntos_Termica.Num_Elems() == 1 && s_primero >= 0) {
    TPuntTermica& p = Puntos_Termica.Elem(Puntos_Termica.Primer_Indice());
    // This still needs pos_, so it has to come before the release at the end.
    Valores_Giro(v, s_primero, e_primero, 0, p.Radio, p.Ascenso);
    p.Radio = std::fabs(p.Radio);
    p.Ascenso_2 = p.Ascenso;
  }

  std::vector<double> radios;
  for (int i = Puntos_Termica.Primer_Indice(); i < Puntos_Termica.Primer_Indice() + Puntos_Termica.Num_Elems(); ++i)
    radios.push_back(Puntos_Termica.Elem(i).Radio);
  // One badly measured turn would bulge the column and skew the mean, so the radii are smoothed
  // first and both the stored radii and Radio_Medio come from the result.
  Suaviza_Valores_Atipicos(radios);
  if (!radios.empty()) {
    double suma = 0;
    for (size_t j = 0; j < radios.size(); ++j) {
      Puntos_Termica.Elem(Puntos_Termica.Primer_Indice() + int(j)).Radio = radios[j];
      suma += radios[j];
    }
    Radio_Medio = suma / double(radios.size());
  }

  Velocidad_Deriva = dur > 1 ? Distancia_Directa / dur : 0;
  Direccion_Deriva = Coord_Inicio.Calcula_Rumbo(Coord_Fin);
  // Angle from the vertical: 0 is a straight column, 100 m of drift over 100 m of climb gives 45
  // degrees, and a loss of height gives more than 90.
  Inclinacion = std::atan2(Distancia_Directa, Desnivel);
  pos_.clear();
  pos_.shrink_to_fit();
}

double TTermica::Giro(int i, int b) const {
  // As the track's turn at a point: none at the first point and at the last
  // two; a point on top of the one before looks further back.
  if (i <= a_ || i >= b - 1) return 0;
  const vector2D& p = pos_[size_t(i - a_)];
  // Where points coincide, the first of them has no step ahead and gives 0, while the last looks
  // back past the others, so the turn made there is counted once.
  int k = i - 1;
  vector2D atras = p.Resta(pos_[size_t(k - a_)]);
  while (atras.Modulo() < 0.0001 && k > a_) {
    --k;
    atras = p.Resta(pos_[size_t(k - a_)]);
  }
  const vector2D delante = pos_[size_t(i + 1 - a_)].Resta(p);
  const double la = atras.Modulo(), ld = delante.Modulo();
  if (la < 0.0001 || ld < 0.0001) return 0;
  const vector2D u(atras.x / la, atras.y / la), w(delante.x / ld, delante.y / ld);
  const double sn = u.x * w.y - u.y * w.x;
  // asin has no value beyond 1, which rounding can reach, and a NaN would spoil the running sum
  // for the rest of the track.
  if (std::fabs(sn) >= 1) return 0;
  double angulo = std::asin(sn);
  // asin alone covers only -90..90 degrees; a negative dot product means the turn is sharper. For
  // 120 degrees to the left the sine is 0.87, asin gives 60, and 180 - 60 restores 120.
  if (u.x * w.x + u.y * w.y < 0) angulo = angulo > 0 ? kPi_Termica - angulo : -(angulo + kPi_Termica);
  return angulo;
}

void TTermica::Valores_Giro(TVolGPS& v, int s, int e, double deriva, double& radio, double& ascenso) const {
  // The turn's path and its largest step, from its start to the point
  // before the one that closed it.
  double espaciado = 0, camino = 0;
  for (int j = s + 1; j < e; ++j) {
    const double d = pos_[size_t(j - a_)].Distancia(pos_[size_t(j - 1 - a_)]);
    camino += d;
    espaciado = std::max(espaciado, d);
  }
  // One full turn less the drift is one circumference.
  radio = (camino - deriva) / (2 * kPi_Termica);
  // With few points the straight steps cut the circle short, so the radius is at least 0.7 of the
  // longest step: 28 m for a step of 40 m. This also keeps it from going negative when the drift
  // exceeds the path.
  if (0.7 * espaciado > radio) radio = 0.7 * espaciado;
  const double dt = v.Punto(e - 1).Hora.Diferencia(v.Punto(s).Hora).Segundos();
  ascenso = dt > 0.1 ? (v.Punto(e - 1).Altitud() - v.Punto(s).Altitud()) / dt : 0;
  // A turn that sinks or takes no time still gets 0.01 m/s, so the stored climb rates are always
  // positive.
  if (ascenso < 0.01) ascenso = 0.01;
}

// Adds the turn made by points s to e - 1, with e the point that closed it. The centre is the mean
// position and height of those points, while its time is that of e. It has to be called in track
// order, since the drift is measured from the centre added before.
void TTermica::Anyade_Punto_Termica(TVolGPS& v, int s, int e) {
  vector2D suma(0, 0);
  double altura = 0;
  for (int j = s; j < e; ++j) {
    suma = suma.Suma(pos_[size_t(j - a_)]);
    altura += v.Punto(j).Altitud();
  }
  const int cuenta = e - s;
  auto* p = new TPuntTermica;
  const vector2D centro = cuenta > 0 ? suma.Divide(cuenta) : pos_[size_t(s - a_)];
  p->Centro = plano_.Coord(centro);
  p->Centro.Altitud = float(cuenta > 0 ? altura / cuenta : v.Punto(s).Altitud());
  p->Hora = v.Hora_UTC_Punto(e);
  // The centre is kept in plane metres too, so the drift to the next one is a plain distance.
  p->Plano = centro;
  Puntos_Termica.Inserta(p);
  const int n = Puntos_Termica.Num_Elems();
  if (n >= 2) {
    const int b = Puntos_Termica.Primer_Indice();
    const double deriva = Puntos_Termica.Elem(b + n - 2).Plano.Distancia(centro);
    double radio, ascenso;
    Valores_Giro(v, s, e, deriva, radio, ascenso);
    p->Ascenso = p->Ascenso_2 = ascenso;
    p->Radio = radio;
    // The first turn had no earlier centre to measure drift from, so it takes the radius and climb
    // of the second.
    if (n == 2) {
      TPuntTermica& q = Puntos_Termica.Elem(b);
      q.Radio = std::fabs(radio);
      q.Ascenso = q.Ascenso_2 = ascenso;
    }
    p->Radio = std::fabs(p->Radio);
  }
}

// ---------------------------------------------------------------- element

void TTermica::Nombre(DString& texto) { texto = Idioma_Vuelos.Texto(185); }

void TTermica::Icono(int& indice, DString& fichero) {
  indice = 18;
  fichero.Vacia();
}

void TTermica::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {210, 200, 201, 108, 112, 127, 123, 212, 204, 205, 206, 207, 215, 216}) campos.Anyade_Campo(id);
}

bool TTermica::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  comandas.Anyade_Comanda(151);
  comandas.Anyade_Comanda(123);
  return true;
}

bool TTermica::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  // Counts write their own text and return at once; the measures that break out of the switch
  // share the unit formatting at the end.
  auto entero = [&](int n) {
    v.Pon_Valor(n);
    v.Texto.Formatea("%d", n);
  };
  switch (id) {
    case 201: entero(Giros); return false;
    case 202: entero(Giros_Positivos); return true;
    case 203: entero(Giros_Negativos); return true;
    case 204: v.Pon_Valor(Radio_Medio); break;
    case 205: v.Pon_Valor(Direccion_Deriva); break;
    case 206: v.Pon_Valor(Velocidad_Deriva); break;
    case 207: v.Pon_Valor(Inclinacion); break;
    case 210: v.Texto = Idioma_Vuelos.Texto(185); return true;
    case 211: {
      v.Texto = Idioma_Vuelos.Texto(185);
      DString fichero(plat::Program_Folder().c_str());
      fichero.Anade_Texto("/symbols/internal/thermal.bmp");
      v.Data = Cache_Simbolos.Busca_o_Carga(fichero.Texto());
      return true;
    }
    default: return TTramoTrack::Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

// ---------------------------------------------------------------- 2D

void TTermica::Pinta_Recuadro(IDC_Senderix& dc) {
  TPointIG a, b;
  // Ends that cannot be placed (no position yet, no projection) would stretch
  // the box to the far corner.
  if (dc.Coord_a_Pixel(Coord_Inicio, a) && dc.Coord_a_Pixel(Coord_Fin, b)) {
    dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
    // The ends can lie either way round on the screen, so the corners are sorted first.
    dc.Pinta_Marco_Rect(TRectIG(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
  }
  try {
    dc.Set_Pluma(TColorIG::Rojo(), 1, PS_SOLID);
    const double escala = dc.Escala();
    const int p0 = Puntos_Termica.Primer_Indice();
    bool primero = true;
    for (int i = p0; i < p0 + Puntos_Termica.Num_Elems(); ++i) {
      const TPuntTermica& p = Puntos_Termica.Elem(i);
      // Turns too wide to be real circling are left out, and the line joins their neighbours
      // directly.
      if (p.Radio >= Radio_Maximo_Dibujo) continue;
      TPointIG c;
      if (!dc.Coord_a_Pixel(p.Centro, c)) continue;
      if (std::exchange(primero, false))
        dc.Mueve_a(c);
      else
        dc.Linea_a(c);
      const double r = p.Radio * escala;
      if (r > 1) dc.Pinta_Circunferencia(c, r);
      // Puts the pen back on the centre, so the next line starts there wherever the circle left
      // it.
      dc.Mueve_a(c);
    }
  } catch (...) {
    // A picture that cannot be drawn leaves the rest of the map as it is.
  }
}

// ---------------------------------------------------------------- 3D

const TQuadTermica* TTermica::Quad(int k, int l) const {
  if (k < 0) return nullptr;
  l = ((l % Sectores) + Sectores) % Sectores;
  const int q = Quads.Primer_Indice() + k * Sectores + l;
  return Quads.Existe(q) ? &Quads.Elem_Const(q) : nullptr;
}

void TTermica::Calcula_Quads(const TProyecta3D& proyecta, const void* proyeccion) {
  Quads.Vacia();
  // Remembered even when there is nothing to build, so Pinta_3D can tell which projection the
  // quads belong to.
  Proyeccion_Quads = proyeccion;
  const int n = Puntos_Termica.Num_Elems();
  if (n < 2) return;
  const int p0 = Puntos_Termica.Primer_Indice();
  double maximo = -1e300, minimo = 1e300;
  for (int i = p0; i < p0 + n; ++i) {
    maximo = std::max(maximo, Puntos_Termica.Elem(i).Ascenso);
    minimo = std::min(minimo, Puntos_Termica.Elem(i).Ascenso_2);
  }
  // The cap keeps a thermal of evenly strong turns from spreading the whole colour ramp over tiny
  // differences.
  if (minimo > Ascenso_Minimo_Rampa) minimo = Ascenso_Minimo_Rampa;
  Minimo_Rampa = minimo;
  Maximo_Rampa = maximo;
  TColorVariableParams rampa;
  rampa.Pon_Colores_Signo();
  rampa.Set_Rango(minimo, maximo);

  for (int k = 0; k + 1 < n; ++k) {
    const TPuntTermica& a = Puntos_Termica.Elem(p0 + k);
    const TPuntTermica& b = Puntos_Termica.Elem(p0 + k + 1);
    vector3D pa, pb;
    // A skipped pair leaves a gap in the indices, which is why readers of Quads ask Existe first.
    if (!proyecta(a.Centro, pa) || !proyecta(b.Centro, pb)) continue;
    const double h = std::hypot(pb.x - pa.x, pb.y - pa.y);
    const double r = pb.z - pa.z;
    // Only a ring above the last one, and not shifted too far sideways, gets a wall: a rise of 20
    // with a shift of 30 needs Pendiente_Minima above 1.5. Written as a negation, the test also
    // rejects NaN.
    if (!(r > 0 && r * Pendiente_Minima > h)) continue;
    const TColorIG ca = rampa.Get_Color(a.Ascenso), cb = rampa.Get_Color(b.Ascenso);
    for (int l = 0; l < Sectores; ++l) {
      // Bearings advance by pi / 4, so the wall closes only with Sectores at 8.
      const double r1 = l * kPi_Termica / 4, r2 = (l + 1) * kPi_Termica / 4;
      TPuntoCoord c[4];
      // The corners go around the outline, two on the lower ring and then two on the upper in
      // reverse, so the polygon does not cross itself. Calcula_Normal and the corner tables below
      // rely on this order.
      a.Centro.Desplaza(c[0], r1, a.Radio);
      a.Centro.Desplaza(c[1], r2, a.Radio);
      b.Centro.Desplaza(c[2], r2, b.Radio);
      b.Centro.Desplaza(c[3], r1, b.Radio);
      auto* q = new TQuadTermica;
      bool ok = true;
      for (int j = 0; j < 4; ++j) {
        ok = ok && proyecta(c[j], q->Esquinas[j].Punto);
        q->Esquinas[j].Color = j < 2 ? ca : cb;
      }
      if (!ok) {
        delete q;
        continue;
      }
      q->Calcula_Normal();
      // The index encodes ring and sector, and Quad computes the same one to find neighbours.
      Quads.Inserta(q, Quads.Primer_Indice() + k * Sectores + l);
    }
  }

  // Each corner's normal is the mean of the four quads that meet there.
  for (int k = 0; k + 1 < n; ++k)
    for (int l = 0; l < Sectores; ++l) {
      if (!Quad(k, l)) continue;
      TQuadTermica& q = Quads.Elem(Quads.Primer_Indice() + k * Sectores + l);
      // Rings and sectors around each corner: 0 low first bearing, 1 low
      // second, 2 high second, 3 high first.
      const int anillo[4] = {k - 1, k - 1, k, k};
      const int sector[4] = {l - 1, l, l, l - 1};
      for (int j = 0; j < 4; ++j) {
        vector3D suma(0, 0, 0);
        // For corner 0 of ring 3, sector 0 these are rings 2 and 3 with sectors -1 and 0, where -1
        // wraps to the last. Missing quads add nothing, and the quad itself is always among the
        // four.
        for (int dk = 0; dk < 2; ++dk)
          for (int dl = 0; dl < 2; ++dl)
            if (const TQuadTermica* o = Quad(anillo[j] + dk, sector[j] + dl)) suma.Suma_En(o->Normal);
        suma.Normaliza();
        q.Esquinas[j].Normal = suma;
      }
    }
}

void TTermica::Calcula_Quads(IDC_3D_Coords& dc) {
  Calcula_Quads([&dc](const TPuntoCoord& c, vector3D& out) { return dc.Coord_a_3D(c, out); }, dc.Proyeccion_Vista);
}

void TTermica::Pinta_3D(IDCOpenGL& dc) {
  auto* d = dynamic_cast<IDC_3D_Coords*>(&dc);
  if (!d || !config || !config->See_3d_Thermals.Valor()) return;
  d->Grosor_Linea(1);
  // Corners are stored already projected, so they are valid only for the projection they were
  // built with.
  if (Quads.Num_Elems() == 0 || Proyeccion_Quads != d->Proyeccion_Vista) Calcula_Quads(*d);
  Pinta_Quads(*d);
  Pinta_Distancias_3D(*d, TColorIG::Rojo(), TColorIG::Rojo(), true);
}

void TTermica::Pinta_Quads(IDC_3D_Coords& dc) {
  if (Puntos_Termica.Num_Elems() == 0) return;
  const bool transparente = config && config->TransparentThermals.Valor();
  if (transparente) {
    vector3D ventana;
    bool visible = false;
    dc.Coord_a_Ventana(Puntos_Termica.Elem(Puntos_Termica.Primer_Indice()).Centro, ventana, visible, true);
    // Behind the camera the window depth leaves 0..1.
    if (!(ventana.z > 0 && ventana.z < 1)) return;
    dc.Activa_Transparencia(true);
    dc.Activa_Profundidad(false);
  }
  const bool luces = !config || config->luces_activadas.Valor();
  const bool suave = !config || config->Modo_Shade.Valor();
  const int modo = config ? config->Modo_Render_3D.Valor() : 0;
  for (int i = Quads.Primer_Indice(); i < Quads.Primer_Indice() + Quads.Num_Elems(); ++i) {
    if (!Quads.Existe(i)) continue;
    const TQuadTermica& q = Quads.Elem(i);
    vector3D vertices[4];
    TColorIG colores[4];
    for (int j = 0; j < 4; ++j) {
      vertices[j] = q.Esquinas[j].Punto;
      TColorIG c = q.Esquinas[j].Color;
      // Replaces the top byte, the alpha, and keeps the colour below it: 0x00112233 with an alpha
      // of 0x80 becomes 0x80112233.
      c.valor = (c.valor & 0xFFFFFF) | uint32_t(Alfa_Columna) << 24;
      // Corner normals are shared with the neighbouring quads, so the light runs smoothly across
      // the edges; the quad's own normal lights it as one flat face.
      if (luces) dc.Color_Luz(c, suave ? q.Esquinas[j].Normal : q.Normal, true);
      colores[j] = c;
    }
    dc.Pinta_Poligono(vertices, 4, colores, modo);
  }
  // Both states go back, or whatever is drawn next would inherit them.
  if (transparente) {
    dc.Activa_Transparencia(false);
    dc.Activa_Profundidad(true);
  }
}
