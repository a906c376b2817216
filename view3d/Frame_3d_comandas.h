#pragma once
// What the 3D frame needs of the application shell for its commands, and the
// frame's command logic without a window. The shell installs the services at
// start-up (the captions, the repeatable set, the common command state and
// the "buttons3D" and "keys3D.sxp" command sets); the track animator, when
// the program has one, is reached through TAnimacion3D.
//
// TNucleo_Frame_3D runs what the frame does in time and by command: the
// command executor and the command states, the step commands, the slider
// parameters, the play tick (playback, continuous turn, followed objects,
// joystick, held toolbar buttons, repaint or idle), the play commands, the
// animation loop's step and the keys. The Qt frame gives it its window
// through the hooks and turns events into these calls; tests drive it
// directly with a clock of their own.
#include <cstdint>
#include <functional>

#include "Camara_frame_3d.h"
#include "Dstring.h"
#include "Idc_3d_coords.h"
#include "Joystick.h"
#include "Temps.h"

class TSimulador_Frame_3D;
class TVectorComandas;
class TVisor_Senderix;
class TVolGPS;

// The drop-down menus of the command states.
enum : int { Menu_3D_Ninguno = 0, Menu_3D_Punto_Vista = 1, Menu_3D_Vols = 2 };

struct TEstadoComanda3D {
  int Tipo = 1;  // 0 plain, 1 check, 2 drop-down
  bool Marcado = false;
  int Menu = Menu_3D_Ninguno;
  bool Visible = true;
  bool Activo = true;
};

struct TServiciosComandas3D {
  std::function<void(int, DString&)> Texto_Comanda;
  std::function<bool(int)> Es_Repetitiva;
  // The program's common state of an id the frame does not decide.
  std::function<void(int, TVisor_Senderix*, TEstadoComanda3D&)> Estado_Comun;
  std::function<TVectorComandas*()> Botones;
  std::function<TVectorComandas*()> Teclas;
};
TServiciosComandas3D& Servicios_Comandas_3D();
// Through the services; without them: no caption, not repeatable.
void Texto_Comanda_3D(int id, DString& texto);
bool Es_Comanda_Repetitiva_3D(int id);

// The viewer's track animator as the frame uses it.
class TAnimacion3D {
 public:
  virtual ~TAnimacion3D() = default;
  // 1 playing, 2 paused, 3 stopped, 4 fast backward, 5 fast forward.
  virtual int Estado() = 0;
  virtual bool Inicia() = 0;
  virtual void Pausa() = 0;
  virtual void Para() = 0;
  virtual bool Anima_Desde(const TTemps& t, int track) = 0;
  virtual void Avance_Rapido() = 0;
  virtual void Retroceso_Rapido() = 0;
  // The animation time of a track; false when it has none.
  virtual bool Tiempo_Track(TVolGPS& track, TTemps& t) = 0;
  // With [Play] Restart_when_Finish, restarts when every track ended; true then.
  virtual bool Prueba_Reinicio() = 0;
};

// The process's joystick (the play tick reads it).
TJoystick& Joystick_3D();

class TNucleo_Frame_3D {
 public:
  static constexpr double kGiro_Joystick = 0.03;
  static constexpr double kPaso_Joystick = 10.0;
  static constexpr double kMovimiento_Joystick = 50.0;
  static constexpr uint32_t kInactivo_Ms = 150;
  static constexpr uint32_t kVida_Cambio_Camara = 500;

  TNucleo_Frame_3D(IDC_3D_Coords& dc, TCamara_Frame_3D& camara) : Dc(dc), Camara(camara) {}

  // ---- commands
  void Ejecuta_Comanda(int id, bool fino);
  void Estado_Comanda(int id, TEstadoComanda3D& e);
  // A tool button's click: false for ids that the click does not post
  // (repeatable ones, names without an id).
  static int Comanda_De_Nombre(const char* nombre);
  // The key set's command of a pressed key; false when none is enabled.
  bool Ejecuta_Tecla(int codigo, bool soltada);

  // ---- steps and parameters
  void Avanza_Camara(bool fino);
  void Retrocede_Camara(bool fino);
  void Aumenta_Rumbo(bool fino);
  void Disminuye_Rumbo(bool fino);
  void Sube_Inclinacion(bool fino);
  void Baja_Inclinacion(bool fino);
  void Sube_Altura();
  void Baja_Altura();
  double Valor_Parametro(int id);
  void Asigna_Parametro(int id, double valor);

  // ---- viewpoints and following
  void Vista_Central();
  void Vista_MovingMap();
  void Vista_MovingMap_Desplazado();
  void Sigue_Objeto(const TPuntoCoord& posicion, const void* objeto, bool mantiene_distancia);
  void Sigue_Track(int indice);
  // The tracks of the pilot menu: file names without folders, at most `max`.
  int Nombres_Tracks(int max, DString* nombres);
  bool Hay_Tracks();
  TVolGPS* Track_Seguido();

  // ---- nearest items to a window point (distance -1 and index -1: none)
  struct TCercano {
    double Distancia = -1.0;
    int Indice = -1;   // track, waypoint list or mobile
    int Punto = -1;    // track point or waypoint
    TPuntoCoord Coord;
  };
  TCercano Punto_Track_Cercano(int x, int y);
  TCercano Baliza_Cercana(int x, int y);
  TCercano Movil_Cercano(int x, int y);

  // ---- playback
  void TimerPlayTimer();
  void Giro_Continuo();
  void Activa_Giro_Continuo(bool activo);
  void Play_Tracks();
  void Inicia_Animacion();
  void Pausa_Animacion();
  void Para_Animacion();
  void Avance_Rapido(bool adelante);
  // Play-here at a track point; 3D: the camera follows the track from there.
  void Play_Aqui(TVolGPS& track, int indice_track, const TTemps& t, const TPuntoCoord& p, bool en_3d);
  TTempsUTC Hora_Actual();
  int Estado_Animador() { return Animacion ? Animacion->Estado() : 3; }

  // ---- the vario sounds of playback (Frame_3d_reproduccion.cpp)
  // The vario table's tone for a vertical speed goes to the sound thread;
  // below 0.1 Hz the vario sounds stop.
  void Pitido_Vario(double vario);
  // Stops them (the Para_Pitidos hook when set, else the sound thread).
  void Para_Sonidos_Vario();
  // The sound thread's tone (frequency, length, pause); unset: the process's
  // sound thread.
  std::function<void(double, int32_t, int32_t)> Pitido;
  ~TNucleo_Frame_3D();
  bool Pitando = false;  // a tone was asked and not stopped since

  // ---- the animation loop (steps are run by the frame's event loop)
  void Inicia_Bucle();
  void Para_Bucle() {
    if (En_Bucle) Para_Pedido = true;
  }
  // Starts a loop: false when one runs.
  bool Empieza_Bucle();
  // One step; false when the loop ended (then the close-after flag is read).
  bool Paso_Bucle();
  void Termina_Bucle();
  bool Algo_Se_Mueve();
  void Camara_Cambiada();
  void Boton_Pulsado(int id, uintptr_t captura);
  void Boton_Soltado() {
    Comanda_Pulsada = -1;
    Captura = 0;
  }

  IDC_3D_Coords& Dc;
  TCamara_Frame_3D& Camara;
  TVisor_Senderix* Visor = nullptr;
  TAnimacion3D* Animacion = nullptr;
  // The frame's simulator mode (its flag is Modo_Simulador); null: none.
  TSimulador_Frame_3D* Simulador = nullptr;

  bool Iniciado = false;
  bool Cerrando = false;
  bool Jugando = false;
  bool Giro_Continuo_ = false;
  bool Modo_Simulador = false;
  bool Grabando_AVI = false;
  // While recording, playback advances one frame period a step.
  int Fps_Grabacion = 25;
  bool Volante = false;
  bool Controles_Desactivados = false;
  bool Sprites_Pintados = false;
  int Modo_Medida = 0;
  int Direccion_Distancia = 1;
  double Valores_Seguido[3] = {0, 0, 0};
  int Comanda_Pulsada = -1;
  uintptr_t Captura = 0;
  uint32_t Inactivo_Hasta = 0;
  uint32_t Ultimo_Tick = 0;
  uint32_t Ultimo_Paso_Play = 0;
  TTempsUTC Hora_Ultimo_Tick;
  bool En_Bucle = false;
  bool Para_Pedido = false;
  bool Cierra_Tras_Bucle = false;
  bool Camara_Cambiada_ = false;
  uint32_t Tick_Cambio_Camara = 0;

  // ---- hooks of the frame (unset: nothing)
  std::function<uint32_t()> Ticks;  // milliseconds; the steady clock unless set
  std::function<void(bool)> Repinta;
  std::function<void()> Actualiza_Botones;
  std::function<void()> Pide_Bucle;  // schedules the loop's start
  // Ids the frame's window runs (dialogs, pictures, full screen ...); false
  // when it does not run the id.
  std::function<bool(int, bool)> Operacion_Ventana;
  // The host's command forward and playback step.
  std::function<void(int, bool)> Comanda_Host;
  std::function<void(int)> Paso_Play;
  // Whether the window that held the mouse at a button's press still does.
  std::function<uintptr_t()> Captura_Actual;
  std::function<void()> Regenera_Tracks_3D;
  std::function<void()> Aplica_Luces;
  std::function<void()> Regenera_Modelo;
  std::function<void()> Comprueba_Regeneracion;
  std::function<void()> Para_Pitidos;
  // The animation restarted at its end while recording: the video ends.
  std::function<void()> Acaba_Grabacion;
  // Window position of a coordinate, visibility ignored (the camera's unless set).
  std::function<void(const TPuntoCoord&, vector2D&)> Proyecta_Pantalla;

 private:
  uint32_t Ahora_Ms();
  void Repinta_(bool recolorea = false) {
    if (Repinta) Repinta(recolorea);
  }
  void Botones_() {
    if (Actualiza_Botones) Actualiza_Botones();
  }
  void Pitidos_() { Para_Sonidos_Vario(); }
  void Joystick();
  void Sigue_Movil_Baliza();
  bool Ejecuta_Comanda_Visor(int id);
  void Considera(const TPuntoCoord& c, int x, int y, int indice, int punto, TCercano& r);
};
