#pragma once
// The position simulator of the 3D view: a vehicle, aircraft or paraglider
// whose position and altitude move with a speed, a heading, a turn, a climb
// or sink and a wind drift. The 3D view owns it and is its only clock: at
// every tick it reads the joystick into it (Lee_Joystick), advances it to
// the present time (Avanza) and puts its camera where it is. While recording,
// it appends one point a second to a track of the viewer and, when
// Enviar_Pos_Animacion is set, hands each one to the device link's position
// sender (a hook the program installs).
//
// Also here: TConfigJoystick, which joystick axis drives which control and
// which button triggers which action ([Joystick] of gps.ini).
#include <cstdint>
#include <functional>
#include <vector>

#include "Datos_gps_actual.h"
#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Temps.h"

class TVolGPS;

// Control kinds of the joystick axes (and of TSimulador::Aplica_Control).
enum : int {
  CONTROL_NINGUNO = 0,
  CONTROL_DIRECCION = 1,
  CONTROL_ACELERADOR = 2,
  CONTROL_FRENO = 3,
  CONTROL_CABECEO = 4,
  CONTROL_FRENO_IZQUIERDO = 5,
  CONTROL_FRENO_DERECHO = 6,
};
// Button actions; 1 to 3 are the 3D view's own commands.
enum : int { ACCION_NINGUNA = 0, ACCION_FRENO = 4, ACCION_SUBE = 5, ACCION_BAJA = 6 };

class TConfigJoystick {
 public:
  static constexpr int kNum_Ejes = 3;
  static constexpr int kNum_Botones = 4;

  // The defaults: axes steer, pitch, accelerate; buttons up, 3, down, none.
  TConfigJoystick() = default;

  // Reads [Joystick] once (missing keys are written with their values);
  // later calls do nothing.
  void Lee();
  // Writes the seven values.
  void Graba();
  bool Eje_Asignado(int control) const;
  // The names of the seven control kinds / button actions, in number order.
  static void Nombres_Ejes(std::vector<DString>& lista);
  static void Nombres_Botones(std::vector<DString>& lista);

  int32_t Ejes[kNum_Ejes] = {CONTROL_DIRECCION, CONTROL_CABECEO, CONTROL_ACELERADOR};
  int32_t Botones[kNum_Botones] = {ACCION_SUBE, 3, ACCION_BAJA, ACCION_NINGUNA};
  bool Cargado = false;
};

// The process's mapping, read by the simulator and the options page.
extern TConfigJoystick Config_Joystick;

namespace simulador {
// The device link's position sender: the records to send and whether they
// go to the second (PDA) link. Without it nothing is sent.
using TEnvioPosiciones = std::function<void(const TVecDatosGPSActual& posiciones, bool segundo)>;
void Pon_Envio_Posiciones(TEnvioPosiciones f);
}  // namespace simulador

class TSimulador : public TElementoGPS {
 public:
  static constexpr int kTipo = 22;

  TSimulador();
  ~TSimulador() override = default;

  // A new run at that time, place and heading (mathematical angle: 0 east,
  // counter-clockwise); everything else at rest, no track.
  void Inicia(const TTempsUTC& hora, const TPuntoCoord& posicion, double rumbo);
  // One step to that time.
  void Avanza(const TTempsUTC& hora);
  // One control (kinds 1..6) with a value of -1..1.
  void Aplica_Control(int control, double valor);
  // Reads a joystick that answers Lee(x, y, z, buttons, previous buttons)
  // with axes of -1..1 (the 3D view's TJoystick) and applies it; the actions
  // of buttons pressed and released that the 3D view carries out itself are
  // appended to the lists.
  template <class J>
  void Lee_Joystick(J& joystick, std::vector<int>& pulsadas, std::vector<int>& soltadas) {
    double x = 0, y = 0, z = 0;
    int botones = 0, previos = 0;
    Acel = 0;
    const bool ok = joystick.Lee(x, y, z, botones, previos);
    Aplica_Joystick(ok, x, y, z, botones, previos, pulsadas, soltadas);
  }
  // The already read values of a joystick (false: the read failed).
  void Aplica_Joystick(bool leido, double x, double y, double z, int botones, int previos,
                       std::vector<int>& pulsadas, std::vector<int>& soltadas);
  // The position reached from c at that pitch along a compass bearing.
  void Desplaza_Punto(const TPuntoCoord& c, double cabeceo, double rumbo, double distancia);
  void Nombre(DString& texto) override;

  TTempsUTC Ultima_Hora;
  TPuntoCoord Posicion;
  double Velocidad = 0;
  double Vario = 0;
  double Rumbo = 0;  // mathematical angle
  double Radio_Giro = 0;
  double Acel = 0;
  double Cabeceo = 0;
  double Alabeo = 0;
  TVolGPS* Track = nullptr;  // the viewer's, not owned
  bool Grabando = false;
  bool Joystick_Presente = false;
  int32_t Modo_Vertical = 0;
  double Vel_Viento = 0;
  double Dir_Viento = 0;  // mathematical angle
  double Freno_Izquierdo = 0;
  double Freno_Derecho = 0;

 private:
  bool Mueve_UTM(double este, double norte);
  void Graba_Punto();
};
