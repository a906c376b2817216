/*
 * Implements colour arithmetic, desktop and random colours, and the user's palette with its text
 * forms. Values hold red in the low byte, then green, then blue, so hexadecimal texts read BBGGRR.
 * The palette is shared global state: the readers fill it and set its count, the writers turn it
 * back into text, and Siguiente_Color walks round it with a shared index.
 */
#include "Color_ig.h"

#include <QGuiApplication>
#include <QPalette>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Angulos.h"

TColorIG Paleta_Colores[128];
int Num_Colores_Paleta = 0;
int Indice_Color_Paleta = 0;

namespace {

// A colour of the desktop palette; the usual desktop colours without an
// application object.
TColorIG Color_Escritorio(QPalette::ColorRole rol, uint32_t defecto) {
  // QGuiApplication::palette needs an application object, so the given default is used without
  // one. The defaults have blue in the high position: 0xD77800 is blue D7, green 78, red 00.
  if (!QGuiApplication::instance()) return TColorIG(defecto);
  QColor c = QGuiApplication::palette().color(QPalette::Active, rol);
  return TColorIG::TColorIG_RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

uint32_t Lee_Hex(std::string_view pieza) {
  // The copy supplies the terminating null that strtoul needs and a view lacks. Text without
  // leading hex digits gives 0, which is black.
  std::string s(pieza);
  char* fin = nullptr;
  unsigned long v = std::strtoul(s.c_str(), &fin, 16);
  if (fin == s.c_str()) return 0;
  return uint32_t(v);
}

}  // namespace

TColorIG TColorIG::Color_Boton() { return Color_Escritorio(QPalette::Button, 0xF0F0F0); }
TColorIG TColorIG::Color_Seleccion() { return Color_Escritorio(QPalette::Highlight, 0xD77800); }
TColorIG TColorIG::Color_Texto_Seleccion() { return Color_Escritorio(QPalette::HighlightedText, 0xFFFFFF); }

void TColorIG::Escala(double f) {
  auto c = [f](int v) -> uint32_t {
    double x = v * f;
    if (!(x > 0)) return 0;  // also NaN
    if (x >= 255) return 255;
    return uint32_t(x);
  };
  // The top byte is kept and the channels are truncated and clamped: at factor 1.5, 200 becomes
  // 255 and 75 becomes 112.
  valor = (valor & 0xFF000000u) | c(GetR()) | c(GetG()) << 8 | c(GetB()) << 16;
}

bool TColorIG::Parecido(TColorIG a, TColorIG b, uint8_t t) {
  // Zero tolerance compares the whole value, top byte included; otherwise only the three channels
  // count, each within t.
  if (t == 0) return a.valor == b.valor;
  return std::abs(a.GetR() - b.GetR()) <= t && std::abs(a.GetG() - b.GetG()) <= t &&
         std::abs(a.GetB() - b.GetB()) <= t;
}

TColorIG TColorIG::Color_Contraste(TColorIG c) {
  // Pure black and pure white give dark grey instead of each other. Other colours have their
  // channels inverted, so red 0x0000FF gives 0xFFFF00.
  if (c.valor == 0 || c.valor == 0xFFFFFF) return Gris_Oscuro();
  return TColorIG(c.valor ^ 0xFFFFFFu);
}

TColorIG TColorIG::Aleatorio() {
  int r = ::Aleatorio(255), g = ::Aleatorio(255), b = ::Aleatorio(255);
  return TColorIG_RGB(uint8_t(r), uint8_t(g), uint8_t(b));
}

TColorIG TColorIG::Siguiente_Color() {
  if (Num_Colores_Paleta > 0) {
    // The palette may have been reloaded with fewer colours since the last call, so the index is
    // checked before use.
    if (Indice_Color_Paleta < 0 || Indice_Color_Paleta >= Num_Colores_Paleta) Indice_Color_Paleta = 0;
    TColorIG c = Paleta_Colores[Indice_Color_Paleta];
    if (++Indice_Color_Paleta >= Num_Colores_Paleta) Indice_Color_Paleta = 0;
    return c;
  }
  // Drawn blue first, then green, then red.
  int b = ::Aleatorio(255), g = ::Aleatorio(255), r = ::Aleatorio(255);
  return TColorIG_RGB(uint8_t(r), uint8_t(g), uint8_t(b));
}

TColorIG TColorIG::Siguiente_Color_No_Blanco() {
  TColorIG c = Siguiente_Color();
  // A second white is accepted, so an all-white palette cannot cause an endless loop.
  if (c == Blanco()) c = Siguiente_Color();
  return c;
}

void Lee_Paleta_Colores(const char* texto) {
  std::string_view t(texto ? texto : "");
  int n = 0;
  while (!t.empty() && n < kMax_Colores_Paleta) {
    size_t coma = t.find(',');
    std::string_view pieza = t.substr(0, coma);
    t = coma == std::string_view::npos ? std::string_view() : t.substr(coma + 1);
    // Empty pieces take no place: "FF,,FF00" gives two colours, red and green.
    if (pieza.empty()) continue;
    Paleta_Colores[n++] = TColorIG(Lee_Hex(pieza));
  }
  Num_Colores_Paleta = n;
}

void Escribe_Paleta_Colores(DString& texto) {
  texto.Vacia();
  int n = Num_Colores_Paleta < kMax_Colores_Paleta ? Num_Colores_Paleta : kMax_Colores_Paleta;
  char buf[16];
  for (int i = 0; i < n; ++i) {
    if (i > 0) texto.Anade_Caracter(',');
    // This is the form Lee_Paleta_Colores reads back: red is written as 0000FF.
    std::snprintf(buf, sizeof buf, "%06X", Paleta_Colores[i].valor);
    texto.Anade_Texto(buf);
  }
}

void Paleta_a_Dialogo_Color(Vector<DString>& colores_propios) {
  if (Num_Colores_Paleta > kMax_Colores_Paleta) Num_Colores_Paleta = kMax_Colores_Paleta;
  char buf[32];
  for (int i = 0; i < Num_Colores_Paleta; ++i) {
    // Entries are named by letter, so red in first place becomes "ColorA=0000FF". They are added
    // after whatever the list already holds.
    std::snprintf(buf, sizeof buf, "Color%c=%06X", 'A' + i, Paleta_Colores[i].valor);
    colores_propios.Inserta(DString(buf));
  }
}

void Paleta_de_Dialogo_Color(const Vector<DString>& colores_propios) {
  int n = 0;
  for (int i = colores_propios.Primer_Indice(); i < colores_propios.Num_Elems() && n < kMax_Colores_Paleta; ++i) {
    std::string_view linea = colores_propios.Existe(i) ? colores_propios.Elem_Const(i).Vista() : std::string_view();
    // The first seven characters are the "ColorA=" part. A missing or shorter line becomes black
    // instead of being skipped, so later colours keep their positions.
    Paleta_Colores[n++] = TColorIG(linea.size() > 7 ? Lee_Hex(linea.substr(7)) : 0);
  }
  Num_Colores_Paleta = n;
}

bool Color_Por_Nombre(const char* nombre, TColorIG& color) {
  static const struct {
    const char* nombre;
    uint32_t valor;
  } kNombres[] = {
      {"cyan", 0xFFFF00},       {"Black", 0x000000},        {"Dark Red", 0x000077},
      {"Dark Green", 0x007700}, {"Dark Yellow", 0x007777},  {"Dark Blue", 0x770000},
      {"Dark Magenta", 0x770077}, {"Dark Cyan", 0x777700},  {"Light Gray", 0x999999},
      {"Dark Gray", 0x777777},  {"Red", 0x0000FF},          {"Green", 0x00FF00},
      {"Yellow", 0x00FFFF},     {"Blue", 0xFF0000},         {"Magenta", 0xFF00FF},
      {"White", 0xFFFFFF},
  };
  if (!nombre) return false;
  for (const auto& n : kNombres) {
    // Case is ignored, so "RED" matches "Red". When no name matches, the caller's colour is left
    // unchanged.
    if (Compara_Sin_Mayusculas(nombre, n.nombre) == 0) {
      color = TColorIG(n.valor);
      return true;
    }
  }
  return false;
}
