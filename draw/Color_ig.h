#pragma once
// Colours of the drawing layer: one 32-bit value in the Windows colour order
// (red in the low byte, then green, then blue; the top byte normally 0), the
// named colours, small colour arithmetic and the program-wide element palette
// from which new elements take their default colour one after the other.
#include <cstdint>

#include "Dstring.h"
#include "Vectorq.h"

struct TColorIG {
  uint32_t valor = 0;

  TColorIG() = default;
  constexpr explicit TColorIG(uint32_t v) : valor(v) {}

  static constexpr TColorIG TColorIG_Valor(uint32_t v) { return TColorIG(v); }
  static constexpr TColorIG TColorIG_RGB(uint8_t r, uint8_t g, uint8_t b) {
    return TColorIG(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
  }

  // The value with all 32 bits set: no colour (a pen of it is the null pen).
  static constexpr TColorIG Ninguno() { return TColorIG(0xFFFFFFFFu); }
  bool Es_Ninguno() const { return valor == 0xFFFFFFFFu; }

  static constexpr TColorIG Negro() { return TColorIG(0x000000); }
  static constexpr TColorIG Blanco() { return TColorIG(0xFFFFFF); }
  static constexpr TColorIG Gris_Oscuro() { return TColorIG(0x777777); }
  static constexpr TColorIG Gris_Claro() { return TColorIG(0x999999); }
  static constexpr TColorIG Rojo() { return TColorIG(0x0000FF); }
  static constexpr TColorIG Rojo_Oscuro() { return TColorIG(0x000077); }
  static constexpr TColorIG Verde() { return TColorIG(0x00FF00); }
  static constexpr TColorIG Verde_Oscuro() { return TColorIG(0x007700); }
  static constexpr TColorIG Azul() { return TColorIG(0xFF0000); }
  static constexpr TColorIG Azul_Oscuro() { return TColorIG(0x770000); }
  static constexpr TColorIG Cian() { return TColorIG(0xFFFF00); }
  static constexpr TColorIG Cian_Oscuro() { return TColorIG(0x777700); }
  static constexpr TColorIG Amarillo() { return TColorIG(0x00FFFF); }
  static constexpr TColorIG Amarillo_Oscuro() { return TColorIG(0x007777); }
  static constexpr TColorIG Magenta() { return TColorIG(0xFF00FF); }
  static constexpr TColorIG Marron() { return TColorIG(0x004080); }
  // Colours of the desktop, read at each call (button face, selection
  // background, selection text).
  static TColorIG Color_Boton();
  static TColorIG Color_Seleccion();
  static TColorIG Color_Texto_Seleccion();

  int GetR() const { return valor & 0xFF; }
  int GetG() const { return (valor >> 8) & 0xFF; }
  int GetB() const { return (valor >> 16) & 0xFF; }

  // Red and blue exchanged, green kept, top byte cleared.
  void Intercambia_RB() { valor = uint32_t(GetB()) | uint32_t(GetG()) << 8 | uint32_t(GetR()) << 16; }
  // Each component times f, truncated, at most 255; the top byte stays.
  void Escala(double f);
  // (red + green + blue) / 3.
  int Luminosidad() const { return (GetR() + GetG() + GetB()) / 3; }
  // Tolerance 0: the whole values are equal. Else each component differs by
  // at most the tolerance (top byte ignored).
  static bool Parecido(TColorIG a, TColorIG b, uint8_t tolerancia);
  // The low 24 bits inverted; dark grey for black and for white.
  static TColorIG Color_Contraste(TColorIG c);
  // Each component 0..254.
  static TColorIG Aleatorio();
  // The next palette colour for a new element (a random colour when the
  // palette is empty), and the same avoiding white once.
  static TColorIG Siguiente_Color();
  static TColorIG Siguiente_Color_No_Blanco();

  friend bool operator==(TColorIG a, TColorIG b) { return a.valor == b.valor; }
  friend bool operator!=(TColorIG a, TColorIG b) { return a.valor != b.valor; }
};

// The element palette: the first Num_Colores_Paleta entries (at most 16) are
// used; Indice_Color_Paleta is the one handed out next. Used from the
// interface thread only.
inline constexpr int kMax_Colores_Paleta = 16;
extern TColorIG Paleta_Colores[128];
extern int Num_Colores_Paleta;
extern int Indice_Color_Paleta;

// The palette from its text form ("%06X" values joined by ","; empty pieces
// skipped, pieces after the sixteenth ignored, a piece that is not
// hexadecimal reads as 0). The index is not changed.
void Lee_Paleta_Colores(const char* texto);
// The palette in text form.
void Escribe_Paleta_Colores(DString& texto);

// The colour dialog's custom colours as lines "ColorA=FF0000", "ColorB=...".
// Adds the palette's lines to the list (lines already there stay).
void Paleta_a_Dialogo_Color(Vector<DString>& colores_propios);
// Replaces the palette from the list's lines (at most 16).
void Paleta_de_Dialogo_Color(const Vector<DString>& colores_propios);

// The colour of an English colour name, ignoring case ("Red", "Dark Blue",
// "cyan" ...); false, colour unchanged, for any other text.
bool Color_Por_Nombre(const char* nombre, TColorIG& color);
