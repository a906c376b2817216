/*
 * Places a camera that looks at a target coordinate and turns it into the matrices and light that
 * the OpenGL base class uses. Actualiza is the hub: it finds the camera through the projections,
 * builds the view, folds the window scale into it, loads OpenGL and then sets the light. The
 * setters change only fields, except Vista_Inicial, so their effect shows at the next Actualiza.
 * Journeys work the same way: Inicia_Viaje fixes the timing, then Avanza_Hacia and Gira_Hacia,
 * called again and again, move target, distance and heading by the time elapsed on Reloj.
 */
#include "Idc_3d_coords.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Angulos.h"
#include "Config_gps.h"
#include "Proyeccion.h"
#include "Temps.h"

namespace {

constexpr double kPi_3D = 3.14159265358979323846;
constexpr double kGrado = kPi_3D / 180.0;

// S(r, azimuth, elevation).
vector3D Esferica(double r, double azimut, double elevacion) {
  return vector3D(r * std::cos(elevacion) * std::cos(azimut), r * std::cos(elevacion) * std::sin(azimut),
                  r * std::sin(elevacion));
}

TMatriz4 R(int eje, double a) { return TMatriz4::Rotacion_Eje(eje, a); }

double Ahora() {
  TTempsUTC t;
  t.Pon_Ahora();
  return t.Segundos();
}

}  // namespace

IDC_3D_Coords::IDC_3D_Coords() : Reloj(Ahora) {}

IDC_3D_Coords::~IDC_3D_Coords() = default;

bool IDC_3D_Coords::Modo_Espacio() const { return config && config->Space_3D_Enabled.Valor(); }

// The order matters: the projection step multiplies into the view matrix just built, and the light
// reads the current heading and pitch. A failed view step returns before Camara or the matrices
// are written.
bool IDC_3D_Coords::Actualiza() {
  if (!Calcula_Matriz_Vista()) return false;
  Calcula_Matriz_Proyeccion();
  Asigna_Matrices(Matriz_Modelo_Vista, Matriz_Proyeccion);
  Calcula_Direccion_Luz();
  return true;
}

void IDC_3D_Coords::Vista_Inicial() {
  Desplazamiento = vector3D(0, 0, 0);
  Inclinacion = -kPi_3D / 4;
  Rumbo = 0;
  Alabeo = 0;
  Escala = 0.05;
  Perspectiva = false;
  Actualiza();
}

void IDC_3D_Coords::Modo_Perspectiva() {
  Perspectiva = true;
  Escala = 1.0;
}

// Roll survives only at distances up to 1; farther out the camera is levelled.
void IDC_3D_Coords::Fija_Distancia(double d) {
  Distancia_Fija = true;
  Distancia = d;
  if (d > 1) Alabeo = 0;
}

void IDC_3D_Coords::Quita_Distancia(bool mueve_objetivo) {
  TPuntoCoord c;
  // The camera position depends on Distancia, so it is taken before that is zeroed. With the
  // target moved there, the eye stays where it was; if it cannot be computed, the target stays
  // put.
  if (mueve_objetivo && Posicion_Camara(c)) Objetivo = c;
  Distancia_Fija = false;
  Distancia = 0;
}

bool IDC_3D_Coords::Posicion_Camara(TPuntoCoord& salida) { return Calcula_Camara(salida, Distancia); }

bool IDC_3D_Coords::Calcula_Camara(TPuntoCoord& salida, double r) {
  // The offset from target to camera, in the target's local axes. With Rumbo 0 and Inclinacion -45
  // degrees, a distance of 100 gives about (0, 70.7, -70.7) after the two sign changes.
  vector3D v = Esferica(r, -(Rumbo + kPi_3D / 2), Inclinacion);
  v.x = -v.x;
  v.y = -v.y;
  vector3D P(0, 0, 0);
  if (Modo_Espacio()) {
    if (!Proyeccion_Vista || !Proyeccion_Vista->Grados_a_Proyeccion(Objetivo, P, -1)) return false;
    // Turns the local offset into the globe's axes at the target's longitude and latitude, so it
    // can be added to the geocentric point.
    const TMatriz4 M = TMatriz4::Producto(TMatriz4::Producto(R(2, kPi_3D / 2), R(2, Objetivo.Longitud * kGrado)),
                                          R(0, (90 - Objetivo.Latitud) * kGrado));
    return Proyeccion_Vista->Proyeccion_a_Grados(P + M.Transforma_Punto(v), salida, -1);
  }
  if (!Proyeccion_Modelo || !Proyeccion_Modelo->Grados_a_Proyeccion(Objetivo, P, -1)) return false;
  // Dividing by the scale factors turns the offset into projection units: with sx = 0.5, an x
  // offset of 100 becomes 200. Calcula_Matriz_Vista multiplies by such factors in turn.
  double sx = 1, sy = 1;
  Proyeccion_Modelo->Factores_Escala(Objetivo, sx, sy);
  return Proyeccion_Modelo->Proyeccion_a_Grados(vector3D(P.x + v.x / sx, P.y + v.y / sy, P.z + v.z), salida, -1);
}

bool IDC_3D_Coords::Coord_a_3D(const TPuntoCoord& c, vector3D& salida) const {
  return Proyeccion_Vista && Proyeccion_Vista->Grados_a_Proyeccion(c, salida, -1);
}

// Proyecta reads the matrices and depth buffer from OpenGL, so Actualiza must have loaded the
// current camera and the context must be current.
void IDC_3D_Coords::Coord_a_Ventana(const TPuntoCoord& c, vector3D& salida, bool& visible, bool modo_ventana) {
  vector3D p(0, 0, 0);
  Coord_a_3D(c, p);
  Proyecta(p, salida, visible, modo_ventana);
}

void IDC_3D_Coords::Coord_a_Pantalla(const TPuntoCoord& c, vector2D& salida, bool& visible, bool modo_ventana) {
  vector3D p(0, 0, 0);
  Coord_a_3D(c, p);
  Proyecta_Pantalla(p, salida, visible, modo_ventana);
}

bool IDC_3D_Coords::Ejes_En_Punto(const TPuntoCoord& c, vector3D salida[3], double paso) {
  vector3D p(0, 0, 0);
  if (!Proyeccion_Modelo || !Proyeccion_Modelo->Grados_a_Proyeccion(c, p, -1)) return false;
  const vector3D pasos[3] = {{paso, 0, 0}, {0, paso, 0}, {0, 0, paso}};
  bool ok = false;
  // Each step is taken in the model projection, converted to degrees and then to the view
  // projection, so the axes also come out right when the two projections differ.
  for (int i = 0; i < 3; ++i) {
    TPuntoCoord g;
    Proyeccion_Modelo->Proyeccion_a_Grados(p + pasos[i], g, -1);
    ok = Coord_a_3D(g, salida[i]);
  }
  return ok;
}

void IDC_3D_Coords::Inicia_Ejes_Locales(vector3D& posicion) {
  if (!Modo_Espacio()) return;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(GLfloat(posicion.x), GLfloat(posicion.y), GLfloat(posicion.z));
  // The translation now holds the position, so the caller draws around the origin. The caller's
  // variable is not restored by Acaba_Ejes_Locales.
  posicion = vector3D(0, 0, 0);
  glRotated(Objetivo.Longitud, 0, 0, 1);
  glRotated(90 - Objetivo.Latitud, 0, 1, 0);
  glRotated(90, 0, 0, 1);
}

void IDC_3D_Coords::Acaba_Ejes_Locales() {
  // The mode is read again here, so it must not change between the two calls, or the push and the
  // pop no longer match.
  if (!Modo_Espacio()) return;
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

bool IDC_3D_Coords::Calcula_Matriz_Vista() {
  const bool espacio = Modo_Espacio();
  const double e = espacio ? 1.0 : (config ? config->Proporcion_Z.Valor() : 1.0);
  TMatriz4 E;
  E.m[10] = -e;
  TPuntoCoord camara;
  if (!Calcula_Camara(camara, Distancia)) return false;
  vector3D C(0, 0, 0);
  if (!Coord_a_3D(camara, C)) return false;
  Camara = camara;
  // E has already flipped and stretched z, hence the positive sign here. With e = 2 and the camera
  // at z 100, a point at z 100 gives -200 + 200 = 0.
  const TMatriz4 Tc = TMatriz4::Traslacion(vector3D(-C.x, -C.y, C.z * e));
  double sx = 1, sy = 1;
  // Proyeccion_Vista needs no null check here: Coord_a_3D has just succeeded, which requires it.
  Proyeccion_Vista->Factores_Escala(Objetivo, sx, sy);
  TMatriz4 F;
  F.m[0] = sx;
  F.m[5] = sy;
  const double h = Rumbo + (espacio ? kPi_3D : 0);
  const TMatriz4 G = espacio ? TMatriz4::Producto(TMatriz4::Producto(R(0, Objetivo.Latitud * kGrado),
                                                                     R(2, -Objetivo.Longitud * kGrado)),
                                                  R(2, kPi_3D / 2))
                             : R(0, kPi_3D / 2);
  TMatriz4 M = R(2, Alabeo);
  for (const TMatriz4& x : {R(0, Inclinacion), R(1, h), G, F, Tc, E}) M.Multiplica(x);
  Matriz_Modelo_Vista = M;
  Matriz_Proyeccion = Perspectiva ? TMatriz4::Escala(Escala)
                                  : TMatriz4::Producto(TMatriz4::Traslacion(Desplazamiento), TMatriz4::Escala(Escala));
  return true;
}

// Scales the view to the window, so half a window side maps to 1: at 800 wide, x = 400 gives 400 /
// 400. Perspective uses the shorter side for both axes. Ancho_Ventana and Alto_Ventana start at 0
// and must be set first, as they are divisors. It changes Matriz_Modelo_Vista in place, so each
// call needs a fresh Calcula_Matriz_Vista.
void IDC_3D_Coords::Calcula_Matriz_Proyeccion() {
  const double W = Ancho_Ventana, H = Alto_Ventana;
  TMatriz4 K;
  if (!Perspectiva) {
    K.m[0] = 1 / (W * 0.5);
    K.m[5] = 1 / (int(H) * 0.5);
    K.m[10] = 0.01 / (W * 0.5);
  } else {
    const int a = int(std::min(W, H));
    K.m[0] = -1 / (a * 0.5);
    K.m[5] = 1 / (a * 0.5);
    K.m[10] = 1 / (a * 0.5);
  }
  Matriz_Modelo_Vista = TMatriz4::Producto(K, Matriz_Modelo_Vista);
}

void IDC_3D_Coords::Calcula_Direccion_Luz() {
  double azimut = -kPi_3D / 2, elevacion = 45 * kGrado;
  double ambiente = 0.2, maximo = 1.2;
  if (config) {
    if (config->Usar_Sol_3D.Valor()) {
      azimut = config->Angulo_Horiz_Solar_3D.Valor() * kGrado - kPi_3D / 2;
      elevacion = config->Angulo_Vert_Solar_3D.Valor() * kGrado;
    } else {
      // Subtracting heading and pitch ties this light to the camera, while the sun above stays
      // fixed to the map. It therefore has to be recomputed whenever the camera turns.
      azimut = config->Angulo_Horiz_Luz_3D.Valor() * kGrado - Rumbo - kPi_3D / 2;
      elevacion = config->Angulo_Vert_Luz_3D.Valor() * kGrado - Inclinacion;
    }
    ambiente = config->Proporcion_Ambient_Luz3D.Valor();
    maximo = config->Proporcion_Luz_Maxima3D.Valor();
  }
  vector3D d(std::cos(azimut) * std::cos(elevacion), std::sin(azimut) * std::cos(elevacion), std::sin(elevacion));
  d.Normaliza();
  Luz.Direccion = d;
  Luz.Ambiente = ambiente;
  Luz.Maximo = maximo;
}

void IDC_3D_Coords::Inicia_Viaje(const TPuntoCoord& destino, double distancia_final) {
  const double d = Objetivo.Distancia(destino, 1);
  // Written as a negation so that a NaN distance also jumps straight to the target.
  if (!(d >= 0.00001)) {
    Objetivo = destino;
    if (distancia_final > 0) Distancia = distancia_final;
    return;
  }
  Inicio_Viaje = Reloj();
  Fin_Viaje = Inicio_Viaje + Duracion_Viaje;
  Ultimo_Paso = Ultimo_Giro = Inicio_Viaje;
  Viajando = true;
  Destino_Viaje = destino;
  Distancia_Final = distancia_final;
  // Speeding up for half the time and braking for the other half covers a·T²/4, which gives this
  // value. For d = 49 and T = 7, a is 4: the speed peaks at 14 after 3.5 s, with 24.5 covered in
  // each half.
  Aceleracion = 4 * d / (Duracion_Viaje * Duracion_Viaje);
  Velocidad = 0;
}

void IDC_3D_Coords::Avanza_Hacia(const TPuntoCoord& destino) {
  if (!Viajando) {
    Objetivo = destino;
    return;
  }
  const double ahora = Reloj();
  const double resto = Fin_Viaje - ahora;
  if (resto < 0) {
    Viajando = false;
    Objetivo = destino;
    if (Distancia_Final > 0) Distancia = Distancia_Final;
    Distancia_Fija = Distancia > 0.001;
    return;
  }
  const double dt = ahora - Ultimo_Paso;
  const double D = Objetivo.Distancia(destino, 1);
  double a = Aceleracion;
  const bool frenando = Duracion_Viaje * 0.5 >= resto;
  if (frenando) {
    const double t = std::max(resto, dt);
    a = -Aceleracion;
    // The acceleration that covers the remaining D in time t from the current speed, so uneven
    // frames or a moving target are corrected on the way. At the midpoint of the example, 2 ·
    // (24.5 - 3.5 · 14) / 3.5² = -4. Very small t keeps the plain braking value, avoiding a huge
    // quotient.
    if (t > 0.01) a = 2 * (D - t * Velocidad) / (t * t);
  }
  const double v = Velocidad + a * dt;
  const double paso = v * dt;
  const double ritmo_z = D > 0.001 ? (Objetivo.Altitud - destino.Altitud) / D : 0;
  const double dz = v * dt * ritmo_z;
  const double rumbo = Objetivo.Calcula_Rumbo(destino);
  if (Distancia_Final > 0) {
    const double dd = Distancia_Final - Distancia;
    if (resto >= dt && resto >= 0.1) {
      // The factor 2 makes the gap shrink with the square of the time left, so the zoom eases out.
      // A gap of 10 with 2 s left and dt 0.1 changes by 1.
      double cambio = dt * 2 * dd / resto;
      if (!frenando && std::fabs(cambio) > std::fabs(paso)) cambio = cambio < 0 ? -std::fabs(paso) : std::fabs(paso);
      Distancia = std::max(0.0, Distancia + cambio);
    } else {
      Distancia = Distancia_Final;
    }
  }
  const float altitud = Objetivo.Altitud;
  TPuntoCoord movido;
  Objetivo.Desplaza(movido, rumbo, paso);
  movido.Altitud = float(altitud - dz);
  Objetivo = movido;
  Ultimo_Paso = ahora;
  Velocidad = v;
}

void IDC_3D_Coords::Gira_Hacia(double angulo) {
  if (Viajando) {
    const double ahora = Reloj();
    const double resto = Fin_Viaje - ahora;
    if (resto > 0 && Distancia < 0.01) {
      const double dt = ahora - Ultimo_Giro;
      const double diff = Diferencia_Angulos(angulo, Rumbo);
      // Spreads the turn over the time left: 0.6 rad with 3 s to go and dt 0.05 turns 0.01. The
      // last tenth of a second takes the whole remainder.
      Rumbo += (resto >= dt && resto >= 0.1) ? dt * diff / resto : diff;
      Ultimo_Giro = ahora;
    }
    return;
  }
  if (Distancia_Fija) {
    // Adds only the change in angle, which keeps the viewer's own offset around the target.
    // Ultimo_Angulo is updated even when not following, so switching Sigue_Rumbo on later causes
    // no jump.
    if (Sigue_Rumbo) Rumbo += angulo - Ultimo_Angulo;
    Ultimo_Angulo = angulo;
    return;
  }
  Ultimo_Angulo = angulo;
  Rumbo += Diferencia_Angulos(angulo, Rumbo);
}

void IDC_3D_Coords::Limita_Distancia(vector3D& punto, double m) {
  vector3D P(0, 0, 0);
  if (!Coord_a_3D(Objetivo, P)) return;
  const vector3D E = P + Esferica(Distancia, -(Rumbo + kPi_3D / 2), -Inclinacion);
  const vector3D d = punto - E;
  const double n = d.Modulo();
  // d / n is a unit vector, so the point shifts by exactly m along the line from E. Points closer
  // to E than m are left alone.
  if (n >= m && n >= 0 && n > 0) punto = punto + d * (m / n);
}
