// The terrain look-ahead of a flying mobile: a ground profile 12 km along its
// course from the elevation models, compared with the glide path from its
// present altitude at its present glide ratio. It tells how far ahead the
// clearance drops below 300 m and where the glide path meets the ground.
#include <cmath>

#include "Angulos.h"
#include "Campos.h"
#include "Movingmap.h"
#include "Polilineas.h"

namespace {

constexpr double kLargo_Perfil = 12000.0;          // metres ahead
constexpr double kFraccion_Paso = 0.02;            // of the length, between samples
constexpr double kGiro_Reconstruye = 0.3490658503988659;  // 20 degrees
constexpr double kEdad_Reconstruye = 3.0;          // seconds between rebuilds
constexpr double kMargen_Aviso = 300.0;            // metres of clearance
constexpr double kPlaneo_Defecto = 100.0;

// The profile leg: the polyline after the route's first waypoint.
TPolilineaCoords* Tramo_Perfil(TRuta* ruta) {
  if (!ruta || !ruta->Existe_Baliza(0)) return nullptr;
  return ruta->Elem(0).Tramo;
}

}  // namespace

void TDatosMovilMovingMap::Revisa_Perfil_Delante(IDC_Senderix* dc) {
  if (!Es_Edicion_Vuelo() || !Colision.Activo || Sentido_Giro != 0) return;
  // The first profile is built at once: a course near the initial course at
  // build (-1 rad) must not keep a mobile without one.
  if (!Colision.Ruta_Perfil) {
    Crea_Perfil_Delante(dc);
    return;
  }
  const TTempsUTC& hecho = Colision.Horas[1];
  const bool viejo = hecho.Es_Nulo() || Ahora().Diferencia(hecho).Seg >= kEdad_Reconstruye;
  if (viejo && std::fabs(Diferencia_Angulos(Rumbo, Colision.Rumbo_Calculo)) >= kGiro_Reconstruye)
    Crea_Perfil_Delante(dc);
}

void TDatosMovilMovingMap::Crea_Perfil_Delante(IDC_Senderix* dc) {
  (void)dc;  // the profile is drawn by the profile graph, in its own projection
  TPuntoCoord p0, p1;
  Posicion_Actual(p0, true, nullptr);
  if (!p0.Es_Valida_Grados()) return;
  p0.Desplaza(p1, Rumbo, kLargo_Perfil);
  p1.Altitud = 0.f;
  p0.Altitud = 0.f;

  auto ruta = std::make_unique<TRuta>(nullptr);
  TBaliza* b0 = ruta->Anyade_Baliza(p0, "");
  TBaliza* b1 = ruta->Anyade_Baliza(p1, "");
  auto tramo = std::make_unique<TPolilineaCoords>(ruta.get());
  const double paso = kFraccion_Paso * kLargo_Perfil;
  if (Datos) Datos->Perfil_Terreno(p0, p1, *tramo, paso);
  const int n = tramo->Num_Puntos();
  if (n > 2 && b0 && b1) {
    b0->Coord.Altitud = tramo->Punto(0).Altitud;
    b1->Coord = tramo->Punto(n - 1);
  }
  ruta->Asigna_Tramo(tramo.release(), 0);

  delete Colision.Ruta_Perfil;
  Colision.Ruta_Perfil = ruta.release();
  Colision.Paso = paso;
  Colision.Rumbo_Calculo = Rumbo;
  Colision.Horas[1] = Ahora();
}

double TDatosMovilMovingMap::Planeo_Perfil() {
  if (Ultimo_Dato.Hay_Valor_13) return Ultimo_Dato.Valor_13;
  // Over the whole tail: ground covered over height lost.
  TThreadBlockElem bloqueo(&Cola, true);
  const int n = Cola.Num_Puntos();
  int primero = -1;
  for (int i = 0; i < n; ++i)
    if (!Cola.Punto(i).Hora.Es_Nulo() && Cola.Punto(i).Coord.Es_Valida_Grados()) {
      primero = i;
      break;
    }
  if (primero < 0 || primero >= n - 1) return 0.0;
  double distancia = 0.0;
  for (int i = primero + 1; i < n; ++i) {
    const double d = Cola.Punto(i).Coord.Distancia(Cola.Punto(i - 1).Coord, 1);
    if (d > 0) distancia += d;
  }
  const double perdida = double(Cola.Punto(primero).Altitud()) - Cola.Punto(n - 1).Altitud();
  if (perdida < 0.01 || distancia < 0.5) return 0.0;
  return distancia / perdida;
}

void TDatosMovilMovingMap::Calcula_Colision() {
  TDatosColision& c = Colision;
  if (!c.Punto_Nuevo) return;
  c.Punto_Nuevo = false;
  c.Valido = false;
  TPolilineaCoords* tramo = Tramo_Perfil(c.Ruta_Perfil);
  if (!c.Ruta_Perfil) return;

  double g = Planeo_Perfil();
  if (g < 0 || std::fabs(g) < 0.01) g = kPlaneo_Defecto;
  c.Planeo = g;
  c.Distancia_Aviso = c.Distancia_Impacto = c.Distancia_Peligro = -1.0;
  const double h = Ultimo_Punto().Altitud();
  const int n = tramo ? tramo->Num_Puntos() : 0;
  for (int i = 1; i < n; ++i) {
    const double d = i * c.Paso;
    const double e = d - c.Distancia_Volada;
    if (e == 0) continue;
    const double holgura = h - e / g - tramo->Punto(i).Altitud;
    if (holgura < kMargen_Aviso && c.Distancia_Aviso < 0) c.Distancia_Aviso = e;
    if (holgura < 0 && c.Distancia_Impacto < 0) {
      c.Distancia_Impacto = e;
      c.Distancia_Peligro = e;
      TPuntoCoord p;
      Posicion_Actual(p, true, nullptr);
      p.Desplaza(c.Punto_Impacto, Rumbo, e);
    }
    if (i == n - 1) {
      if (c.Distancia_Aviso < 0) c.Distancia_Aviso = e;
      if (c.Distancia_Impacto < 0) c.Distancia_Peligro = d;
    }
  }
  if (c.Distancia_Aviso > c.Distancia_Peligro) c.Distancia_Peligro = c.Distancia_Aviso;
  c.Valido = c.Distancia_Peligro > 100;
}

bool TDatosMovilMovingMap::Datos_Colision(double& planeo, double& aviso, double& peligro) {
  Calcula_Colision();
  if (!Colision.Valido) return false;
  planeo = Colision.Planeo;
  aviso = Colision.Distancia_Aviso;
  peligro = Colision.Distancia_Peligro;
  return true;
}
