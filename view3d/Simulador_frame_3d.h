#pragma once
// The 3D frame's simulator mode without a window. In simulator mode the
// frame flies its own position simulator (TSimulador of the moving map) over
// the terrain: switching it on places the simulator at the camera target and
// makes the camera follow it; every play tick reads the joystick into it,
// turns it by the steering wheel, advances it to the view time, keeps it on
// or above the ground and moves the camera after it. The joystick buttons
// drop waypoints and fire a laser that marks the ground under the centre of
// the view.
//
// TVolante is the on-screen steering wheel: a drag from its press point
// steers (mode 3), or changes the altitude (mode 5) or the vertical speed
// (mode 7) by the whole offset from the press point on every mouse move.
//
// The Qt frame gives the window parts through the hooks (the notice box, the
// control panel and the timer, the ground under a pixel, new waypoints);
// tests drive it directly.
#include <cstdint>
#include <functional>
#include <string>

#include "Frame_3d_comandas.h"
#include "Simulador.h"

class IDCOpenGL;
class TTexturaIG;

class TVolante {
 public:
  // Drag modes (those of the frame's mouse).
  static constexpr int Modo_Volante = 3;
  static constexpr int Modo_Altura = 5;
  static constexpr int Modo_Vario = 7;

  void Pulsa(int x, int y, int modo, TSimulador& s);
  void Mueve(int x, int y, int modo, TSimulador& s);
  void Suelta() {
    Arrastrando = false;
    Angulo = 0;
  }
  // A play tick of dt seconds: the wheel turns the simulator (mode 3).
  void Aplica(TSimulador& s, double dt);
  // The wheel or a scale at the press point, over the scene.
  void Pinta(IDC_3D_Coords& dc, TSimulador& s);
  void Pinta_Escala(IDCOpenGL& dc, double inicio, double actual, double minimo, double maximo);
  void Libera();

  bool Visible = false;
  int32_t X = 0, Y = 0;             // press point, also the wheel's place
  TTexturaIG* Textura = nullptr;    // the frame's wheel picture, not owned
  int32_t Modo = 0;
  bool Arrastrando = false;
  double Angulo = 0;                // degrees
  double Altitud_Inicial = 0;
  double Vario_Inicial = 0;
};

class TSimulador_Frame_3D {
 public:
  // 50 km/h, the speed simulator mode starts at.
  static constexpr double Velocidad_Inicial = 13.88888888888889;
  static constexpr double Velocidad_Maxima = 277.77777777777777;  // 1000 km/h
  static constexpr double Gravedad = 9.8;

  TSimulador_Frame_3D(IDC_3D_Coords& dc, TCamara_Frame_3D& camara, TNucleo_Frame_3D& nucleo);

  // Command 1307: switches simulator mode on or off.
  void Activa_Simulador();
  // Command 1349: shows or hides the wheel at the centre of the view.
  void Activa_Volante(int ancho, int alto);
  // The play tick's step in simulator mode, at view time t.
  void Paso(const TTempsUTC& t);
  // A joystick button's action (1 waypoint, 2 laser, 3 sound) pressed or released.
  void Boton_Joystick(int boton, bool pulsado);
  // The simulator view: follow the simulator again.
  void Vista_Simulador();
  // Ctrl and the wheel: the speed by the wheel's factor.
  void Cambia_Velocidad(double factor);
  // Commands 1326/1327 and 1357/1358 in simulator mode.
  void Gira(double angulo) { Simulador.Rumbo += angulo; }
  void Sube(double metros) { Simulador.Posicion.Altitud = float(Simulador.Posicion.Altitud + metros); }
  // The viewer's data changed: a recorded track the viewer no longer holds
  // is forgotten; true when it was.
  bool Comprueba_Track();

  bool Activo() const { return Nucleo.Modo_Simulador; }
  bool Seguido() const { return Camara.Seguido == &Simulador; }
  // The laser sight shows: following the simulator from its place with the
  // button held.
  bool Mira_Visible() const { return Mira && Seguido() && !Dc.Distancia_Fija; }
  // The simulator's object draws unless the camera sits in it.
  bool Objeto_Visible() const { return Activo() && !(Seguido() && !Dc.Distancia_Fija && !Dc.Viajando); }
  // The sound the laser and button 3 play.
  static std::string Fichero_Laser();

  IDC_3D_Coords& Dc;
  TCamara_Frame_3D& Camara;
  TNucleo_Frame_3D& Nucleo;
  TSimulador Simulador;
  TVolante Volante;
  bool Mira = false;

  // ---- hooks of the frame (unset: nothing)
  // The first-time notice of simulator mode.
  std::function<void()> Aviso;
  // Menu item, control panel and timer shown exactly in simulator mode.
  std::function<void(bool)> Muestra_Controles;
  // The control frame bound to the simulator and refreshed; refreshed.
  std::function<void()> Enlaza_Control;
  std::function<void()> Refresca_Control;
  std::function<void()> Redimensiona;
  std::function<void(TVolGPS&)> Actualiza_Track_3D;
  // The ground coordinate under a window pixel; false: none (sky).
  std::function<bool(int, int, TPuntoCoord&)> Punto_Terreno;
  std::function<void(const TPuntoCoord&)> Nuevo_Waypoint;
  // Whether the viewer still holds the track.
  std::function<bool(const TVolGPS*)> Existe_Track;
  // Plays a sound file (the sound thread unless replaced).
  std::function<void(const std::string&)> Reproduce;
  // The control frame's record check box is cleared.
  std::function<void()> Track_Olvidado;

 private:
  void Repinta() {
    if (Nucleo.Repinta) Nucleo.Repinta(false);
  }
  void Botones() {
    if (Nucleo.Actualiza_Botones) Nucleo.Actualiza_Botones();
  }
};
