#pragma once
// Command states: whether a command shows enabled or greyed, visible or
// hidden, ticked or not, and what kind of button it is, computed afresh from
// the program's state each time a menu is built or the toolbars are
// refreshed. Nothing is stored.
//
// Some rules read subsystems that are not part of the program yet (the
// logbook, the tracking service, zone locks of maps, the track player, the
// NMEA log switch ...). Each such predicate is a hook below; an empty hook
// answers as if nothing of that subsystem were loaded or running.
#include <functional>

class TRelieve;
class TVisor_Senderix;
class TVisor_Senderix_Comun;

// Kinds of command: a plain button, a toggle (a tick, a pressed button), a
// button with a drop-down menu.
enum : int { Comanda_Simple = 0, Comanda_Conmutable = 1, Comanda_Desplegable = 2 };

struct TEstadoComanda {
  int Tipo = Comanda_Conmutable;
  bool Marcado = false;
  bool Visible = true;
  bool Activo = true;
};

// The predicates of subsystems that install them once they exist.
struct TConsultasEstado {
  // The relief is loaded in memory and not a view-only copy.
  std::function<bool(TRelieve&)> Relieve_Editable;
  // The state of the viewer's track player (0 stopped, 1 playing ...).
  std::function<int(TVisor_Senderix&)> Estado_Reproductor;
  // The view's cursor-keys and 3D-tilt flags.
  std::function<bool(TVisor_Senderix&)> Cursor_Teclas;
  std::function<bool(TVisor_Senderix&)> Inclinacion_3D;
  // The viewer's measuring line has points.
  std::function<bool(TVisor_Senderix&)> Midiendo;
  // The fleet holds its tracking-service link object.
  std::function<bool(TVisor_Senderix&)> Enlace_Seguimiento;
  // The chart set offers more than one map for switching; some map carries
  // its zone-lock mark.
  std::function<bool(TVisor_Senderix&)> Mapas_Intercambiables;
  std::function<bool(TVisor_Senderix&)> Zona_Bloqueada;
  // Operation 16 of the viewer's common part.
  std::function<bool(TVisor_Senderix_Comun&)> Operacion_16;
  // Run-time switches that are not saved: NMEA sentences logged, the
  // logbook's flag.
  std::function<bool()> Log_NMEA;
  std::function<bool()> Flag_Libro;
  // The edited line comes from a shape file: the type of its first entry
  // (3 line, 4 polygon, 9 point ...); -1 when it is not a shape file.
  std::function<int(TVisor_Senderix&)> Tipo_Shape_Editado;
};
TConsultasEstado& Consultas_Estado();

// The state of a command id from the program's state. The viewer is one
// object seen through its two bases (either may be null: the rules that read
// it then answer as without data); the text is read only by the recent-file
// commands and may be null.
void Calcula_Estado_Comanda(int id, int& tipo, bool& marcado, bool& visible, bool& activo, TVisor_Senderix* visor,
                            TVisor_Senderix_Comun* comun, const char* texto);
TEstadoComanda Calcula_Estado_Comanda(int id, TVisor_Senderix* visor, const char* texto = nullptr);
