#pragma once
// The command executor: every command of the program, whatever its origin
// (menus, buttons, keys, the map's context menu, the port interface,
// scripts), ends here by its id. The table maps the ids the main window
// handles to named handlers; an id listed there but whose handler is not
// built yet is accepted and does nothing, so it never reaches the viewer.
// Any other id goes to the viewer's element dispatcher, and when the viewer
// took it the command states are refreshed. An id nobody knows is ignored
// silently. Main thread only.
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Traza_comandas.h"

class TElementoGPS;

// One command request. The text belongs to the caller; en_cursor marks a
// command from a context-menu entry or a frame's command hook, which acts at
// the map position under the pointer where the menu was opened.
struct TPeticionComanda {
  int Id = -1;
  const char* Texto = nullptr;
  bool En_Cursor = false;
  TOrigenComanda Origen = TOrigenComanda::Programa;
  // The text, never null.
  const char* Parametro() const { return Texto ? Texto : ""; }
};

class TEjecutorComandas {
 public:
  // A handler answers the element it made or opened (ids 314 and 554), else null.
  using TManejador = std::function<TElementoGPS*(const TPeticionComanda&)>;
  // The viewer's element dispatcher: true when it handled the id.
  using TFuncVisor = std::function<bool(const TPeticionComanda&)>;

  // The table holds every id the main window handles, with empty handlers.
  TEjecutorComandas();

  // Binds a handler to listed ids; an id not in the main window's table is
  // refused (false): it belongs to the viewer.
  bool Pon_Manejador(int id, TManejador manejador);
  bool Pon_Manejador(std::initializer_list<int> ids, const TManejador& manejador);
  // The handler's name as the table gives it ("" for an unlisted id).
  const std::string& Nombre_Manejador(int id) const;
  // The id is the main window's.
  bool Listada(int id) const { return tabla_.count(id) != 0; }
  // The id has a handler that acts.
  bool Construida(int id) const;
  // Every id of the table, in ascending order.
  std::vector<int> Ids() const;

  TFuncVisor Visor;
  // The command-state refresh after a command the viewer handled.
  std::function<void()> Refresca_Estados;

  // Runs the command; only ids 314 and 554 answer their handler's result.
  // With the command trace on, its line is written first, whatever the id.
  TElementoGPS* Ejecutar(int id, const char* texto, bool en_cursor,
                         TOrigenComanda origen = TOrigenComanda::Programa);

 private:
  struct TEntrada {
    std::string Nombre;
    TManejador Manejador;
  };
  void Lista(std::initializer_list<int> ids, const char* nombre);
  void Rango(int desde, int hasta, const char* nombre);

  std::unordered_map<int, TEntrada> tabla_;
};
