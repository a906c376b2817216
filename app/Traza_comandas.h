#pragma once
// The command trace: with SENDERIX_TRACE_COMMANDS set, one line for every
// command the executor runs, and for what the user then sees, so that a
// start-up check can tell what an entry of a menu, a bar or a key really ran.
// The variable names the file the lines go to ("-" for standard error); the
// file is written anew at start and every line is flushed at once.
//
// Lines (fields separated by one tab; texts as shown, tabs and line ends
// replaced by spaces):
//   command <id> <origin> [<text>]     a command about to run
//   window <kind> <title>              a window or dialog shown (kind: open,
//                                      save, folder, message, dialog, window)
//   frame <class> <title>              a frame shown or brought in front
//   menu <x> <y> <w> <h> <title>       a menu shown, followed by its entries:
//   entry <id> <x> <y> <w> <h> <enabled> <caption> <key> [sub|check]
//   end                                after a menu's entries
//   snapshot                           what can be clicked, when it changed:
//   title <id> <x> <y> <w> <h> <enabled> <caption> [sub]   the menu bar's
//   bar <name>                         a bar, followed by its buttons:
//   button <id> <x> <y> <w> <h> <enabled> <caption>
//   node <x> <y> <w> <h> <depth> <open|closed> <caption>   a row of a tree
//   end
// Positions are on the screen, in pixels; an entry of no command has id 0.
#include <string>

// Where commands come from.
enum class TOrigenComanda : unsigned char {
  Programa,    // the program itself
  Menu,        // an entry of the main menu
  Barra,       // a button of a bar
  Tecla,       // a key
  Contextual,  // an entry of a context menu (map or data tree)
  Puerto,      // the port interface
  Frame,       // a frame's own control
  Script,      // a script
};

// The origin's word in the trace ("menu", "toolbar", "key", "context" ...).
const char* Nombre_Origen(TOrigenComanda origen);

// Opens the trace the environment asks for; true when there is one.
bool Abre_Traza_Comandas();
bool Traza_Comandas_Activa();
// One line, fields already joined by tabs; nothing without a trace.
void Escribe_Traza_Comandas(const std::string& linea);
// A text as one field: tabs and line ends become spaces.
std::string Campo_Traza(const std::string& texto);
