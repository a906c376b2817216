/*
 * Turns drags, wheel steps and view changes into a new pose of the drawing context Dc, beside
 * small calculations for fog, frame times, exaggeration and memory. Modo_Raton_3D picks a mode,
 * Arrastra applies it, turns end in Limita_Angulos and moves over the ground in
 * Limita_Camara_Terreno, which may raise the target or the pitch. In free perspective flight
 * Dc.Objetivo is the camera's own position; with a fixed distance or on a trip the camera stands
 * apart from it. The altitude hooks and config may be unset, and then defaults apply.
 */
#include "Camara_frame_3d.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "Config_gps.h"
#include "Punt_grados.h"
#include "Temporales.h"

namespace {
constexpr double kPi_Frame = 3.141592653589793;
}  // namespace

int Modo_Raton_3D(unsigned e, const TSituacionRaton& s) {
  if (!s.Perspectiva) {
    if (e & Estado_Derecho) return 1;
    if (e & Estado_Izquierdo) return 2;
    return 0;
  }
  if (s.Simulador_Seguido) {
    if (e & Estado_Medio) return 5;
    if (e & Estado_Shift) return 7;
    if (e & Estado_Ctrl) return 1;
    return 3;
  }
  if (s.Moviendo_Baliza) return 9;
  // The order of the tests is their priority. This one must precede the right button and plain
  // Ctrl: while a route is edited Ctrl gives 8, otherwise Ctrl with the right button gives 1 and
  // Ctrl alone 5.
  if ((e & Estado_Ctrl) && s.Edicion_Ruta) return 8;
  if ((e & Estado_Derecho) || s.Sigue_Objeto) return 1;
  if (e & Estado_Medio) return 5;
  if (e & Estado_Ctrl) return 5;
  if (e & Estado_Alt) return 6;
  return 4;
}

// ---------------------------------------------------------------------------
void TMediaTiempos::Anade_Muestra(uint32_t inicio, uint32_t fin) {
  if (num_ < Num_Muestras) {
    indice_ = num_;
    ++num_;
  } else {
    // Once ten samples are held, the next slot is the oldest one and is overwritten.
    indice_ = (indice_ + 1) % Num_Muestras;
  }
  ticks_[indice_] = fin;
  // Unsigned subtraction gives the right duration even when the tick counter wraps between the two
  // readings.
  duracion_ = int32_t(fin - inicio);
}

int32_t TMediaTiempos::Media() {
  if (num_ < 2) return duracion_;
  // The oldest sample follows the newest in the ring; while the ring is filling, or when the
  // newest is in the last slot, that is slot 0.
  const int antiguo = indice_ + 1 >= num_ ? 0 : indice_ + 1;
  const uint32_t nuevo = ticks_[indice_], viejo = ticks_[antiguo];
  if (nuevo < viejo) return duracion_;
  const int32_t media = int32_t((nuevo - viejo) / uint32_t(num_));
  // A mean more than 100 ms above the last duration means the frames were separated by idle time.
  // With a duration of 20, a mean of 40 is returned, but a mean of 500 empties the ring and
  // returns 20.
  if (duracion_ + 100 >= media) return media;
  num_ = 0;
  indice_ = 0;
  return duracion_;
}

// ---------------------------------------------------------------------------
bool Calcula_Niebla(bool usar, bool perspectiva, double inclinacion, double densidad, double h,
                    TParamNiebla& niebla) {
  if (!usar || !perspectiva) return false;
  if (inclinacion < -0.5 || densidad < 0.01) return false;
  const double d = std::min(densidad, 1.0);
  const double hc = std::max(h, 500.0);
  // For h = 10000 and density 1 the terms are 250, 50 and about 463, so the fog ends near 763 and
  // starts near 153. For h = 1000 they add up to about 26, and the minimum of 50 applies.
  const double fin = (0.025 * hc + 50 * h * h * 1e-8 + 100 * h * h * h * 4.6296296296296294e-12) / d;
  niebla.Fin = std::max(fin, 50.0);
  niebla.Inicio = 0.2 * niebla.Fin;
  // Above 12000 the parameters have been written although the answer is no fog; the earlier
  // returns leave them untouched.
  return h <= 12000.0;
}

// ---------------------------------------------------------------------------
int Posicion_Exageracion(double proporcion, int maximo) {
  // Since 1.5 takes the second place, whole factors from 2 up move one place on: with maximo 10,
  // the factors 1, 1.5, 2 and 3 give positions 10, 9, 8 and 7, which Valor_Exageracion turns back.
  int p = int(proporcion + 1.0);
  if (std::fabs(proporcion - 1) < 0.001) p = 1;
  if (std::fabs(proporcion - 1.5) < 0.001) p = 2;
  return maximo - p + 1;
}

double Valor_Exageracion(int posicion, int maximo) {
  if (posicion == maximo) return 1.0;
  if (posicion == maximo - 1) return 1.5;
  return double(maximo - posicion);
}

void Texto_Exageracion(double proporcion, DString& texto) {
  char b[32];
  if (std::fabs(proporcion - 1.5) > 0.001)
    std::snprintf(b, sizeof b, "%dx", int(proporcion));
  else
    std::snprintf(b, sizeof b, "1.5x");
  texto = b;
}

double Fotogramas_Segundo(int32_t intervalo) { return intervalo == 0 ? 0.0 : 1000.0 / intervalo; }

void Texto_Fotogramas(int32_t intervalo, int32_t ms_objetos, DString& texto) {
  char b[64];
  int n = std::snprintf(b, sizeof b, "%d", int(Fotogramas_Segundo(intervalo)));
  if (ms_objetos > 10) std::snprintf(b + n, sizeof b - size_t(n), " 3di:%ums", unsigned(ms_objetos));
  texto = b;
}

// ---------------------------------------------------------------------------
namespace {
std::mutex mutex_memoria;
TLectorMemoria lector_memoria;
// -1 means not measured. Even a failed reading stores 0, so the rule does not run again until
// Reinicia_Regla_Memoria_3D.
std::atomic<int32_t> memoria_total{-1};
std::atomic<int32_t> memoria_libre{0};
}  // namespace

void Pon_Lector_Memoria_3D(TLectorMemoria lector) {
  std::lock_guard<std::mutex> l(mutex_memoria);
  lector_memoria = std::move(lector);
}

void Reinicia_Regla_Memoria_3D() { memoria_total = -1; }

int32_t Memoria_Total_3D_MB() { return memoria_total; }

void Aplica_Regla_Memoria_3D() {
  if (memoria_total >= 0) return;
  uint64_t total = 0, disponible = 0;
  {
    std::lock_guard<std::mutex> l(mutex_memoria);
    // The reader runs with the mutex held, so it must not call Pon_Lector_Memoria_3D itself.
    const bool ok = lector_memoria ? lector_memoria(total, disponible) : Memoria_Sistema(total, disponible);
    if (!ok) total = disponible = 0;
  }
  memoria_total = int32_t(total >> 20);
  memoria_libre = int32_t(disponible >> 20);
  // A machine whose memory could not be read is not judged small.
  if (total == 0 || !config) return;
  if (memoria_libre < 10 && config->Use_2004__3D_System.Valor() >= 2) config->Use_2004__3D_System.Set_Valor(1);
  if (memoria_total < 100) config->Use_2004__3D_System.Set_Valor(0);
  // This step only lowers: with 90 MB the level has just become 0 and stays there, while with 200
  // MB a level of 2 drops to 1.
  if (memoria_total < 280) {
    if (config->Use_2004__3D_System.Valor() >= 2) config->Use_2004__3D_System.Set_Valor(1);
    config->Regenerate_all3D__Automaticly.Set_Valor(false);
  }
}

// ---------------------------------------------------------------------------
double TCamara_Frame_3D::Distancia_Minima() const {
  double d = std::max((config ? config->Escala_Objetos3D.Valor() : 1.0) * 20.0, 50.0);
  return Pantalla_Completa ? 2 * d : d;
}

void TCamara_Frame_3D::Gira_Camara(double dp, double dh) {
  // At a fixed distance the camera circles its target, so the turn is reversed: a dh of 0.1 adds
  // 0.1 to Rumbo instead of taking it away.
  if (Dc.Distancia_Fija && Dc.Perspectiva) {
    dh = -dh;
    if (!Simulador || Seguido != Simulador) dp = -dp;
  }
  Dc.Inclinacion += dp;
  if (Dc.Perspectiva)
    Dc.Rumbo -= dh;
  else
    Dc.Rumbo += dh;
  Limita_Angulos();
}

void TCamara_Frame_3D::Limita_Angulos() {
  if (!Dc.Perspectiva && Dc.Inclinacion > 0) Dc.Inclinacion = 0;
  if (Dc.Perspectiva && Dc.Inclinacion > kPi_Frame / 2) Dc.Inclinacion = kPi_Frame / 2;
  double L = -kPi_Frame / 2;
  if (Dc.Perspectiva && config && config->Space_3D_Enabled.Valor() && !Dc.Distancia_Fija) {
    const double h = std::max(Dc.Altitud_Camara(), 10.0);
    const double R = 6400000.0;
    // A is the angle between straight down and the horizon, so the limit l lets the view rise 20
    // degrees above the horizon. At h = R, A is 30 and the pitch stays at least 40 degrees down;
    // near the ground the limit is about -20. From h = 2R the other limit, c, reaches 90 and
    // forces the view straight down.
    const double A = std::asin(R / (h + R)) * 180.0 / kPi_Frame;
    double l = -(A - 90 + 20);
    const double c = std::min(90 * (R + h) / R - 180, 90.0);
    L = std::max(l * 3.141592653589793 / 180, c * 0.017453292519943295);
  }
  if (Dc.Inclinacion < L) Dc.Inclinacion = L;
  // Runs after the clamps, so the ground has the last word on the pitch.
  if (Dc.Distancia_Fija) Limita_Camara_Terreno();
}

void TCamara_Frame_3D::Calcula_Escala_Arrastre() {
  const double h = Dc.Altitud_Camara();
  const double n = std::fabs(double(int64_t(4 * h))) + 100;
  const double ancho = Dc.Ancho_Ventana >= 1 ? Dc.Ancho_Ventana : 1.0;
  // The drag scale grows with camera height: at 1000 in a window 1000 wide, n is 4100 and the
  // result about 1.29 per pixel. The minimum is 0.4. Escala_Arrastre starts at 0, so ground drags
  // shift nothing sideways until this has run.
  const double escala = std::max(188.49555921538757 / (ancho * 180) * 3 * n, 4.0);
  Escala_Arrastre = 0.1 * escala;
}

void TCamara_Frame_3D::Desplaza_Camara(double dx, double dy) {
  // Rotates the screen vector by the heading. With Rumbo 0 and scale 1, a drag of (10, 0) moves
  // the target by +10 in x, and (0, 10) by -10 in y, as screen y grows downwards.
  const double a = -Dc.Rumbo;
  const TPuntoGrados d((std::cos(a) * dx + std::sin(a) * dy) * Escala_Arrastre,
                       (std::sin(a) * dx - std::cos(a) * dy) * Escala_Arrastre, 0);
  Dc.Objetivo.Desplaza_XYZ(d);
  Limita_Camara_Terreno();
  Angulo_Cielo += -0.001 * dx;
}

void TCamara_Frame_3D::Arrastra(int modo, double dx, double dy) {
  switch (modo) {
    case 1:
      Gira_Camara(-0.01 * dy, 0.01 * dx);
      break;
    case 2:
      // Keeps a collapsed window from dividing by zero or making the view jump. Dragging across
      // the whole width adds 2 to x.
      if (Dc.Ancho_Ventana > 5 && Dc.Alto_Ventana > 5) {
        Dc.Desplazamiento.x += 2 * dx / Dc.Ancho_Ventana;
        Dc.Desplazamiento.y -= 2 * dy / Dc.Alto_Ventana;
        Dc.Desplazamiento.z = 0;
      }
      break;
    case 4:
      Desplaza_Camara(dx, dy);
      break;
    case 5:
      // The raised scale is stored, so later ground drags use it too until it is calculated again.
      if (Escala_Arrastre < 10.0) Escala_Arrastre = 2.0;
      Dc.Objetivo.Altitud = float(Dc.Objetivo.Altitud + dy * Escala_Arrastre);
      Limita_Camara_Terreno();
      break;
    case 6: {
      // The turn comes first because the forward move reads the new Rumbo.
      Gira_Camara(0, 0.01 * dx);
      const double a = -Dc.Rumbo;
      Dc.Objetivo.Desplaza_XYZ(
          TPuntoGrados(std::sin(a) * dy * Escala_Arrastre, -std::cos(a) * dy * Escala_Arrastre, 0));
      Limita_Camara_Terreno();
      break;
    }
    default:
      break;
  }
}

double TCamara_Frame_3D::Factor_Rueda(int delta, bool shift, double& a) {
  a = -double(delta);
  if (a < -130) a = -130;
  // A backward turn is limited like a forward one, so the factor stays above 0.
  if (a > 130) a = 130;
  if (shift) a *= 3;
  // A delta of 120 gives 1 / 0.88, about 1.14, and -120 gives 0.88. With Shift, a reaches 390 at
  // most, so the factor stays between 0.61 and about 1.64.
  const double m = std::fabs(0.001 * a);
  return a < 0 ? 1 / (1 - m) : 1 - m;
}

bool TCamara_Frame_3D::Paso_Camara(double s, bool limita) {
  Distancia_Min = Distancia_Minima();
  const bool viaje = Dc.Viajando && Dc.Distancia_Final > 0;
  if (!Dc.Distancia_Fija && Seguido && !viaje) {
    // Following without a fixed distance, a step closer has nothing to shorten and is refused; a
    // step back asks for a fixed distance first and is then applied to it.
    if (s <= 0) return false;
    Dc.Fija_Distancia(1.2 * Distancia_Min);
    if (Refresca_Botones) Refresca_Botones();
  }
  if (Dc.Distancia_Fija || viaje) {
    double f = std::fabs(s) / 120;
    if (limita) f = std::clamp(f, 1.0, 10.0);
    double g = 1 + 0.02 * f;
    // The inverse makes steps in and out cancel: 240 multiplies by 1.04 and -240 divides by it.
    if (s < 0) g = 1 / g;
    if (viaje) {
      // On a trip the distance to arrive at is scaled, not the current one.
      Dc.Distancia_Final *= g;
    } else {
      Dc.Distancia *= g;
      if (s < 0 && Dc.Distancia < Distancia_Min) {
        // Coming closer than the minimum ends the fixed distance.
        Dc.Quita_Distancia(false);
        if (Refresca_Botones) Refresca_Botones();
      }
    }
  } else {
    const double suelo = Altura_Terreno ? Altura_Terreno(Dc.Objetivo, 0.0) : 0.0;
    // Free steps are proportional to the height over the ground: at 500, a step of 120 moves 120.
    // The minimum of 1 keeps the camera able to move at ground level.
    const double altura = std::max(Dc.Objetivo.Altitud - suelo, 1.0);
    const double paso = s * altura * 0.002;
    if (!(config && config->Space_3D_Enabled.Valor())) {
      const double p = Dc.Inclinacion, h = Dc.Rumbo;
      // The move is tried on a copy, so a failed one leaves the target where it was.
      TPuntoCoord nuevo = Dc.Objetivo;
      if (nuevo.Desplaza_XYZ(TPuntoGrados(paso * std::cos(p) * std::sin(h), paso * std::cos(p) * std::cos(h),
                                          paso * std::sin(p) / 3)))
        Dc.Objetivo = nuevo;
    } else {
      TPuntoCoord nuevo;
      if (Dc.Calcula_Camara(nuevo, paso)) Dc.Objetivo = nuevo;
    }
  }
  Limita_Camara_Terreno();
  return true;
}

bool TCamara_Frame_3D::Eleva_Sobre_Terreno(TPuntoCoord& c, double margen, double& altura) {
  double suelo = Altura_Terreno ? Altura_Terreno(c, -19999.0) : -19999.0;
  // -19999 is the answer asked for where there is no terrain; it counts as ground at 0.
  if (std::fabs(suelo + 19999) < 0.01) suelo = 0;
  if (c.Altitud < margen + suelo) {
    c.Altitud = float(margen + suelo);
    altura = margen;
    return false;
  }
  altura = c.Altitud - suelo;
  return true;
}

void TCamara_Frame_3D::Limita_Camara_Terreno() {
  const double margen = config ? config->Minimum_Altitide_MovingMap.Valor() : 3.0;
  double h_objetivo = 0;
  Eleva_Sobre_Terreno(Dc.Objetivo, margen, h_objetivo);
  const double d = Dc.Distancia;
  // Only a camera standing apart from its target needs the pitch check below; otherwise raising
  // the target was enough.
  if (!((Dc.Distancia_Fija || Dc.Viajando) && Dc.Perspectiva && d > margen)) return;
  TPuntoCoord c;
  if (!Dc.Posicion_Camara(c)) return;
  const double g = Altura_Terreno ? Altura_Terreno(c, 0.0) : 0.0;
  // The camera must clear the ground by 10 plus a tenth of its distance. With d = 500, ground and
  // target both at 100 and no exaggeration, h is 160, r is 0.12 and the lowest pitch about 6.9
  // degrees.
  const double h = g + 10.0 + 0.1 * d;
  const double r = (h - Dc.Objetivo.Altitud) * (config ? config->Proporcion_Z.Valor() : 1.0) / d;
  // Near or beyond 1 no pitch gives that height, and the pitch is left alone.
  if (std::fabs(r) < 0.9999) {
    const double minimo = std::asin(r);
    if (minimo > Dc.Inclinacion) {
      Dc.Inclinacion = minimo;
      Direccion_Inclinacion = 1;
    }
  }
}

void TCamara_Frame_3D::Asigna_Objetivo(const TPuntoCoord& c) {
  Dc.Objetivo = c;
  Limita_Camara_Terreno();
}

void TCamara_Frame_3D::Vista_Modelo(const TPuntoCoord& c) {
  TPuntoCoord centro = c;
  // The given altitude is dropped; Asigna_Objetivo then lifts the target where the ground requires
  // it.
  centro.Altitud = 0;
  Dc.Objetivo = centro;
  Seguido = nullptr;
  Dc.Quita_Distancia(true);
  Asigna_Objetivo(centro);
  Dc.Vista_Inicial();
}

TCamara_Relieve Camara_Relieve(double ancho_metros, double alto_metros, double angulo_solar, double desnivel) {
  TCamara_Relieve c;
  c.Distancia = 0.5 * std::hypot(ancho_metros, alto_metros);
  // For 60 by 80 km the half-diagonal is 50000; a span of 1000 shortens it to 6000 and a span of
  // 100 to 3000. The outer min lets a small area stay below 3000.
  if (desnivel >= 0)
    c.Distancia = std::min(c.Distancia, std::max(TCamara_Relieve::Distancia_Minima_Relieve,
                                                 TCamara_Relieve::Distancia_Por_Desnivel * desnivel));
  c.Inclinacion = kPi_Frame / 6;
  // The light's azimuth is (angle - 90) degrees counterclockwise from east:
  // the sun's bearing is 180 - angle.
  const double sol = kPi_Frame - angulo_solar * kPi_Frame / 180;
  // For an angle of 45 the sun bears 135 and the view 225, which puts the sun 90 degrees to the
  // left.
  c.Rumbo = std::fmod(sol + kPi_Frame / 2, 2 * kPi_Frame);
  // fmod keeps the sign, so an angle of 300 gives -30 here and becomes 330.
  if (c.Rumbo < 0) c.Rumbo += 2 * kPi_Frame;
  return c;
}

double TCamara_Frame_3D::Desnivel_Relieve(const TPuntoCoord& centro, double ancho_metros, double alto_metros) const {
  if (!Altura_Relieve) return -1.0;
  constexpr double kNada = -99999.0;
  double bajo = 0, alto = 0;
  bool hay = false;
  const int n = Muestras_Desnivel;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      TPuntoCoord p = centro;
      // The fractions run from -0.5 to 0.5, so the samples include the area's edges.
      const TPuntoGrados d(ancho_metros * (double(i) / (n - 1) - 0.5), alto_metros * (double(j) / (n - 1) - 0.5));
      if (!p.Desplaza_XYZ(d)) continue;
      const double h = Altura_Relieve(p, kNada);
      // Points without relief are skipped, or the marker value would become the lowest height.
      if (h <= kNada + 1) continue;
      bajo = hay ? std::min(bajo, h) : h;
      alto = hay ? std::max(alto, h) : h;
      hay = true;
    }
  }
  return hay ? alto - bajo : -1.0;
}

void TCamara_Frame_3D::Vista_Relieve(const TPuntoCoord& centro, double ancho_metros, double alto_metros,
                                     double angulo_solar) {
  const TCamara_Relieve c =
      Camara_Relieve(ancho_metros, alto_metros, angulo_solar, Desnivel_Relieve(centro, ancho_metros, alto_metros));
  Seguido = nullptr;
  Dc.Quita_Distancia(false);
  TPuntoCoord objetivo = centro;
  const double suelo = Altura_Relieve ? Altura_Relieve(centro, -1.0) : -1.0;
  objetivo.Altitud = float(std::max(suelo, 0.0));
  Dc.Objetivo = objetivo;
  Dc.Alabeo = 0;
  // The camera is placed as the orthographic view would see the target, then
  // turned round to look at it.
  Dc.Rumbo = c.Rumbo;
  Dc.Inclinacion = -c.Inclinacion;
  TPuntoCoord camara;
  // If this fails, the camera starts from the target itself and the check below lifts it.
  if (Dc.Calcula_Camara(camara, -c.Distancia)) Dc.Objetivo = camara;
  const double bajo = Altura_Relieve ? Altura_Relieve(Dc.Objetivo, -1.0) : -1.0;
  // Less than 100 above the relief, the camera goes to 300 above it: ground at 500 and camera at
  // 550 give 800.
  if (bajo + 100 > Dc.Objetivo.Altitud) Dc.Objetivo.Altitud = float(bajo + 300);
  Dc.Modo_Perspectiva();
  Dc.Inclinacion = c.Inclinacion;
  Dc.Rumbo = std::fmod(c.Rumbo + kPi_Frame, 2 * kPi_Frame);
}

void TCamara_Frame_3D::Vista_Perspectiva(bool desde_ortogonal) {
  if (!Dc.Perspectiva) {
    TPuntoCoord p;
    // Steps back from the orthographic target, so that the perspective camera does not start on
    // top of it.
    if (Dc.Calcula_Camara(p, -Distancia_Inicial)) Dc.Objetivo = p;
  }
  const double suelo = Altura_Relieve ? Altura_Relieve(Dc.Objetivo, -1.0) : -1.0;
  if (suelo + 100 > Dc.Objetivo.Altitud) Dc.Objetivo.Altitud = float(suelo + 300);
  if (desde_ortogonal) {
    Dc.Modo_Perspectiva();
    // Reversing the pitch and adding half a turn makes the camera look back at the point it
    // stepped away from.
    Dc.Inclinacion = -Dc.Inclinacion;
    Dc.Rumbo += kPi_Frame;
  } else {
    Dc.Quita_Distancia(true);
    Dc.Perspectiva = false;
  }
}
