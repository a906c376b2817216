/*
 * Moves a simulated vehicle in small time steps and maps joystick axes and buttons to its
 * controls. Aplica_Joystick turns one reading into acceleration, turn radius, pitch and altitude
 * steps; Avanza then integrates these over the time since the last step and ends in Graba_Punto,
 * which records and may send the position. Acceleration is rebuilt at each reading, so the
 * joystick has to be applied before each Avanza. The mapping is loaded on the first successful
 * reading and shared by the whole process.
 */
#include "Simulador.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <string>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Punt_utm.h"
#include "Vol_gps.h"

namespace {

constexpr double kGrado = std::numbers::pi / 180.0;
constexpr double kPaso_Maximo = 100.0;       // seconds: a longer pause moves nothing
constexpr double kIntervalo_Grabacion = 1.0; // seconds between recorded points
constexpr double kDistancia_Giro = 4.0;      // metres: the radius is this over sin(steering angle)
constexpr double kVelocidad_Giro = 30.0;     // m/s from which a flight turn widens
constexpr double kPaso_Altura = 10.0;        // metres per read of the up and down buttons

std::mutex mutex_envio;
simulador::TEnvioPosiciones envio_posiciones;

// Text without leading digits gives 0, which is "none" for both axes and buttons; what follows the
// digits is ignored, so "5x" gives 5.
int Entero(const char* texto) {
  char* fin = nullptr;
  const long v = std::strtol(texto, &fin, 10);
  return fin == texto ? 0 : int(v);
}

TTempsUTC Ahora_Simulador() {
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

}  // namespace

TConfigJoystick Config_Joystick;

namespace simulador {
// The mutex guards only the hook itself; Graba_Punto copies it under the same lock and calls the
// copy after releasing it.
void Pon_Envio_Posiciones(TEnvioPosiciones f) {
  std::lock_guard<std::mutex> l(mutex_envio);
  envio_posiciones = std::move(f);
}
}  // namespace simulador

// ---- joystick mapping ----

void TConfigJoystick::Lee() {
  // Without a configuration Cargado stays false, so a later call tries again.
  if (Cargado || !config) return;
  auto lee = [](const char* clave, int32_t& valor) {
    // The value already in the mapping serves as the default for a missing key.
    const std::string defecto = std::to_string(valor);
    TstringConfig v(true, "Joystick", clave, config, defecto.c_str());
    valor = Entero(v.Valor());
  };
  char clave[16];
  for (int i = 0; i < kNum_Ejes; ++i) {
    std::snprintf(clave, sizeof clave, "Axis%d", i + 1);
    lee(clave, Ejes[i]);
  }
  for (int i = 0; i < kNum_Botones; ++i) {
    std::snprintf(clave, sizeof clave, "Button%d", i + 1);
    lee(clave, Botones[i]);
  }
  Cargado = true;
}

void TConfigJoystick::Graba() {
  if (!config) return;
  char clave[16];
  auto graba = [&clave](int32_t valor) {
    const std::string texto = std::to_string(valor);
    TstringConfig v(true, "Joystick", clave, config, texto.c_str());
    v.Set_Valor(texto.c_str());
    v.Graba_Valor();
  };
  for (int i = 0; i < kNum_Ejes; ++i) {
    std::snprintf(clave, sizeof clave, "Axis%d", i + 1);
    graba(Ejes[i]);
  }
  for (int i = 0; i < kNum_Botones; ++i) {
    std::snprintf(clave, sizeof clave, "Button%d", i + 1);
    graba(Botones[i]);
  }
}

bool TConfigJoystick::Eje_Asignado(int control) const {
  for (int32_t e : Ejes)
    if (e == control) return true;
  return false;
}

// The position in the list is the control number, so the order has to follow the CONTROL_ values.
void TConfigJoystick::Nombres_Ejes(std::vector<DString>& lista) {
  lista.clear();
  lista.emplace_back(Idioma_DorodEDE.Texto(163));
  lista.emplace_back(Idioma_3D.Texto(2));
  lista.emplace_back(Idioma_3D.Texto(42));
  lista.emplace_back(Idioma_3D.Texto(43));
  lista.emplace_back(Idioma_3D.Texto(3));
  lista.emplace_back("Left  paraglider break");
  lista.emplace_back("Right paraglider break");
}

void TConfigJoystick::Nombres_Botones(std::vector<DString>& lista) {
  lista.clear();
  lista.emplace_back(Idioma_DorodEDE.Texto(163));
  lista.emplace_back(Idioma_Balizas.Texto(4));
  lista.emplace_back(Idioma_3D.Texto(44));
  lista.emplace_back(Idioma_3D.Texto(45));
  lista.emplace_back(Idioma_3D.Texto(43));
  lista.emplace_back(Idioma_3D.Texto(46));
  lista.emplace_back(Idioma_3D.Texto(47));
}

// ---- simulator ----

TSimulador::TSimulador() : TElementoGPS(TIPO_ELEM_SIMULADOR, nullptr) {}

void TSimulador::Nombre(DString& texto) { texto = Idioma_3D.Texto(9); }

void TSimulador::Inicia(const TTempsUTC& hora, const TPuntoCoord& posicion, double rumbo) {
  Ultima_Hora = hora;
  Posicion = posicion;
  Rumbo = rumbo;
  Velocidad = Vario = Radio_Giro = Acel = Cabeceo = Alabeo = Vel_Viento = Dir_Viento = 0;
  Modo_Vertical = 0;
  Track = nullptr;
  Grabando = false;
}

// Moves the position by metres east and north through UTM. The altitude is set again on the UTM
// point so that a horizontal move keeps it. False when the position has no UTM form, and then
// nothing has moved.
bool TSimulador::Mueve_UTM(double este, double norte) {
  TPuntoUTM u;
  if (!Posicion.A_UTM(u)) return false;
  u.x += este;
  u.y += norte;
  u.Altitud = Posicion.Altitud;
  return Posicion.Asigna_UTM(u);
}

void TSimulador::Avanza(const TTempsUTC& hora) {
  double dt = hora.Diferencia(Ultima_Hora).Seg;
  // A clock that went back, a gap above 100 s or a missing last time counts as no time passed: the
  // vehicle stays put instead of jumping, and the next step starts from this time.
  if (dt < 0 || dt > kPaso_Maximo || Ultima_Hora.Es_Nulo()) dt = 0;
  Ultima_Hora = hora;

  // The new speed already applies to this step: at 20 m/s with 2 m/s² over 0.5 s it becomes 21 and
  // the distance is 10.5 m.
  Velocidad += Acel * dt;
  if (Velocidad < 0) Velocidad = 0;
  const double deriva = Vel_Viento * dt;
  const double distancia = Velocidad * dt;
  if (dt > 0)
    Mueve_UTM(deriva * std::cos(Dir_Viento) + distancia * std::cos(Rumbo),
              deriva * std::sin(Dir_Viento) + distancia * std::sin(Rumbo));
  // In this mode the pitch, in radians, acts as the slope: 20 m/s at 0.1 gives 2 m/s of climb.
  // Otherwise Vario keeps the value it was given.
  if (Modo_Vertical == 1) Vario = Velocidad * Cabeceo;
  Posicion.Altitud = float(Posicion.Altitud + Vario * dt);
  // Arc over radius is the change of angle: 10 m on a 40 m radius adds 0.25 rad. A radius of 0
  // means straight ahead, and a negative one turns clockwise.
  if (Radio_Giro != 0) Rumbo += distancia / Radio_Giro;
  Graba_Punto();
}

void TSimulador::Graba_Punto() {
  if (!Track || !Grabando) return;
  const TTempsUTC ahora = Ahora_Simulador();
  {
    TThreadBlockElem bloqueo(Track, false);
    const int n = Track->Num_Puntos();
    // Points are spaced by the system clock, not by the time given to Avanza. A clock set back
    // also stops recording until it is a second past the last point. The block ends here so that
    // the lock is released before the insertion.
    if (n > 0 && ahora.Diferencia(Track->Punto(n - 1).Hora).Seg < kIntervalo_Grabacion) return;
  }
  auto* p = new TPuntVol(Track);
  p->Coord = Posicion;
  p->Alt_GPS = Posicion.Altitud;
  p->Alt_Baro = Posicion.Altitud;
  p->Hora = ahora;
  Track->Inserta_Punto(p, -1, true);
  Track->Recalculo_Pendiente = true;
  // 0 only records, 2 sends to the second link, and other values send to the first.
  const int enviar = config ? config->Enviar_Pos_Animacion.Valor() : 0;
  if (enviar == 0) return;
  simulador::TEnvioPosiciones envio;
  {
    std::lock_guard<std::mutex> l(mutex_envio);
    envio = envio_posiciones;
  }
  if (!envio) return;
  TVecDatosGPSActual lista;
  TDatosGPSActual& d = lista.Ultimo();
  d.Coord = Posicion;
  d.Alt_GPS = Posicion.Altitud;
  d.Hora = ahora;
  d.Fix = true;
  d.Estado_Enlace = ENLACE_DATOS;
  envio(lista, enviar == 2);
}

void TSimulador::Aplica_Control(int control, double v) {
  switch (control) {
    case CONTROL_DIRECCION: {
      const double e = v * 10 * kGrado;
      // Half deflection is 5 degrees, so the radius is -4 / sin(5°), about -46 m. Near the centre
      // the sine tends to 0, so below 0.001 rad the turn is switched off instead of dividing by
      // it.
      Radio_Giro = std::fabs(e) < 0.001 ? 0.0 : -kDistancia_Giro / std::sin(e);
      Alabeo = 0;
      if (!config || config->ModoSimulador3D.Valor() == 1) {
        Alabeo = e;
        // At 60 m/s the radius doubles, so the 46 m above become 92 m.
        if (Velocidad > kVelocidad_Giro) Radio_Giro = Radio_Giro * Velocidad / kVelocidad_Giro;
      }
      break;
    }
    // The pedal axes rest at 1 and are fully pressed at -1, which gives 4 m/s² here and -10 m/s²
    // for the brake. Both add to Acel, so they can act together.
    case CONTROL_ACELERADOR: Acel += (1 - v) * 0.5 * 4; break;
    case CONTROL_FRENO: Acel -= (1 - v) * 0.5 * 10; break;
    case CONTROL_CABECEO:
      Modo_Vertical = 1;
      Cabeceo = v * 40 * kGrado;
      break;
    case CONTROL_FRENO_IZQUIERDO: Freno_Izquierdo = v; break;
    case CONTROL_FRENO_DERECHO: Freno_Derecho = v; break;
    default: break;
  }
}

void TSimulador::Aplica_Joystick(bool leido, double x, double y, double z, int botones, int previos,
                                 std::vector<int>& pulsadas, std::vector<int>& soltadas) {
  // The controls below add to Acel, so it has to start from zero or each reading would pile onto
  // the last.
  Acel = 0;
  Joystick_Presente = leido;
  if (!leido) return;
  TConfigJoystick& m = Config_Joystick;
  m.Lee();
  Modo_Vertical = m.Eje_Asignado(CONTROL_CABECEO) ? 1 : 0;
  // Drag proportional to speed: full throttle of 4 m/s² is balanced at 80 m/s, since 80 * 0.05 =
  // 4.
  if (m.Eje_Asignado(CONTROL_ACELERADOR)) Acel = -Velocidad * 0.05;
  Freno_Izquierdo = Freno_Derecho = -1.0;
  const double ejes[TConfigJoystick::kNum_Ejes] = {x, y, z};
  for (int i = 0; i < TConfigJoystick::kNum_Ejes; ++i) Aplica_Control(m.Ejes[i], ejes[i]);
  // Both brakes must be mapped, and both axes already applied, before they can steer. Their
  // difference spans -2..2, so it reaches 20 degrees where a steering axis reaches 10; equal
  // brakes go straight.
  if (m.Eje_Asignado(CONTROL_FRENO_IZQUIERDO) && m.Eje_Asignado(CONTROL_FRENO_DERECHO))
    Aplica_Control(CONTROL_DIRECCION, Freno_Izquierdo - Freno_Derecho);
  for (int i = 0; i < TConfigJoystick::kNum_Botones; ++i) {
    const int accion = m.Botones[i];
    const bool ahora = botones & (1 << i), antes = previos & (1 << i);
    // Brake, up and down act on every reading while held, so the altitude changes by 10 m per
    // reading whatever the time between them. The other actions are reported once, on the press.
    if (ahora) {
      switch (accion) {
        case ACCION_FRENO: Acel -= 10; break;
        case ACCION_SUBE: Posicion.Altitud = float(Posicion.Altitud + kPaso_Altura); break;
        case ACCION_BAJA: Posicion.Altitud = float(Posicion.Altitud - kPaso_Altura); break;
        default:
          if (!antes) pulsadas.push_back(accion);
          break;
      }
    } else if (antes) {
      soltadas.push_back(accion);
    }
  }
}

void TSimulador::Desplaza_Punto(const TPuntoCoord& c, double cabeceo, double rumbo, double distancia) {
  // Turns a compass bearing into the mathematical angle, which is -a: a bearing of 90 degrees
  // gives 0, due east.
  const double a = rumbo - std::numbers::pi / 2;
  Posicion = c;
  const double vertical = std::sin(cabeceo) * distancia;
  const double h = std::cos(cabeceo) * distancia;
  Mueve_UTM(std::cos(-a) * h, std::sin(-a) * h);
  Posicion.Altitud = float(Posicion.Altitud + vertical / 3.0);
}
