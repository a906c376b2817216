#pragma once
// Keys as the command sets store them, and the map's zoom track bar. A key
// code is 16 bits: the virtual-key number plus 0x2000 for Shift, 0x4000 for
// Ctrl and 0x8000 for Alt. A key becomes a command through the key set
// first, then, for F1-F12 without modifiers, through [FKeys].
#include <string>

class TVectorComandas;

inline constexpr int Tecla_Shift = 0x2000;
inline constexpr int Tecla_Ctrl = 0x4000;
inline constexpr int Tecla_Alt = 0x8000;
// Virtual-key numbers the handlers use.
enum : int {
  VK_BACK = 0x08, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F1 = 0x70,
  VK_F2 = 0x71, VK_F3 = 0x72, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F12 = 0x7B,
};

inline int Codigo_Tecla(int vk, bool shift, bool ctrl, bool alt) {
  return (vk & 0x1FFF) | (shift ? Tecla_Shift : 0) | (ctrl ? Tecla_Ctrl : 0) | (alt ? Tecla_Alt : 0);
}

// The command of a key code: the first item of the key set with that key
// (its text too), else [FKeys] for a bare F1-F12. False when none (a value
// below 0 is none).
bool Comando_Tecla(int codigo, const TVectorComandas* teclas, int& id, std::string& texto);
// Keys the main menu's own shortcuts never take: digits, letters, keypad
// digits and F1, Shift ignored.
bool Tecla_Propia(int codigo);
// The keypad's operators (Num *, Num +, Num -, Num ., Num /), modifiers
// ignored: the menu's shortcut does not always take them (the keypad mark
// may not reach it), so a press that was not taken as a shortcut reaches
// the key handler, which runs their commands itself.
bool Tecla_Operador_Numerico(int codigo);

// The zoom track bar, 0 to 100, logarithmic between the scales 0.00001 and 10.
double Posicion_Barra_Zoom(double escala);
double Escala_Barra_Zoom(double posicion);
