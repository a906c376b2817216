/*
 * Turns receiver sentences into a satellite list and draws it as status text, signal bars and a
 * sky plot. Lee_Sentencias empties the list and refills it, either from the program's own sentence
 * alone or from the GPGSV sentences followed by GPGSA, which marks the satellites used and sets
 * the fix. The painters only read that state, apart from Pinta_Cielo, which loads the background
 * picture into the object itself on first need. Pinta splits the view with Areas and hands one
 * part to each painter, which clears its part before drawing.
 */
#include "Mapa_satelites.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Dibmask_ig.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"

namespace {

constexpr TColorIG kBlanco = TColorIG::Blanco();
constexpr TColorIG kNegro = TColorIG::Negro();
constexpr TColorIG kAzul_Oscuro = TColorIG::TColorIG_RGB(0, 0, 160);

// The sentence that starts at `desde`, up to the next '$'.
DString Sentencia(const DString& texto, int desde) {
  // Searching from the next character skips the sentence's own '$'. The piece keeps any checksum
  // and line end, which stay attached to its last field.
  int fin = texto.Busca_Caracter_Desde(desde + 1, '$');
  if (fin < 0) fin = texto.Longitud();
  return texto.Subcadena_Longitud(desde, fin - desde);
}

// Text position of `buscado` at or after `desde`; -1 when absent.
int Busca_Desde(const DString& texto, const char* buscado, int desde) {
  // Keeps the search pointer inside the text when the start is at or past its end, as with an
  // empty text.
  if (desde >= texto.Longitud()) return -1;
  const char* t = texto.Texto();
  const char* p = std::strstr(t + desde, buscado);
  return p ? int(p - t) : -1;
}

// The pen is white as well, otherwise the rectangle would get an outline in the pen left by
// earlier drawing.
void Limpia(IDC& dc, const TRectIG& area) {
  dc.Set_Color_Fondo(kBlanco);
  dc.Set_Brocha(kBlanco);
  dc.Set_Pluma(kBlanco, 1);
  dc.Pinta_Rectangulo(area);
}

// 7 becomes "07" and 12 stays "12"; negative numbers and those above 99 are written as they are.
DString Dos_Cifras(int n) {
  DString s;
  if (n >= 0 && n < 10) s.Anade_Caracter('0');
  s.Anade_Entero(n);
  return s;
}

}  // namespace

void TMapaSatelites::Anyade(int numero, double elevacion, double azimut, double senyal, bool usado) {
  TInfoSatelite* s = new TInfoSatelite;
  s->Numero = numero;
  s->Elevacion = elevacion;
  s->Azimut = azimut;
  s->Senyal = senyal;
  s->Usado = usado;
  Satelites.Inserta(s);
}

void TMapaSatelites::Lee_Sentencias(const char* texto, bool fix, bool datos) {
  Fix = fix;
  Datos = datos;
  Satelites.Vacia();
  const DString todo(texto ? texto : "");
  Vector<DString> campos;
  const int sirf = Busca_Desde(todo, "$QORSIRFGSV", 0);
  if (sirf >= 0) {
    // Takes everything up to the end of the text, with the count in field 2 limiting how many
    // groups are read. Once this sentence is found the standard ones are ignored, and Fix stays as
    // the caller gave it.
    todo.Subcadena(sirf, todo.Longitud()).Trocea(",", campos, -1, true);
    const int n_campos = campos.Num_Elems();
    if (n_campos < 3) return;
    const int n = int(campos.Elem(2).Entero());
    if (n <= 0 || n_campos < 4 * n + 2) return;
    // A group cut short by the end of the text is left out rather than read
    // beyond the fields.
    for (int s = 0; s < n && 5 * s + 7 < n_campos; ++s) {
      // Groups of five start at field 3: number, elevation, azimuth, signal, used. With n = 2 the
      // second group ends at field 12, so a text of 12 fields (0 to 11) yields only the first
      // satellite.
      const int numero = int(campos.Elem(5 * s + 3).Entero());
      if (numero <= 0) continue;
      Anyade(numero, campos.Elem(5 * s + 4).A_Real(), campos.Elem(5 * s + 5).A_Real(), campos.Elem(5 * s + 6).A_Real(),
             campos.Elem(5 * s + 7).Entero() != 0);
    }
    return;
  }
  // Satellites of successive sentences add up in one list; starting again at p + 1 keeps the
  // search from finding the same marker twice.
  for (int p = Busca_Desde(todo, "$GPGSV", 0); p >= 0; p = Busca_Desde(todo, "$GPGSV", p + 1)) {
    Sentencia(todo, p).Trocea(",", campos, -1, true);
    // Groups of four start at field 4: number, elevation, azimuth, signal. A sentence of 20 fields
    // gives groups at 4, 8, 12 and 16.
    for (int i = 4; i + 4 <= campos.Num_Elems(); i += 4) {
      // Doubles the signal to a percentage and caps it: 42 gives 84, and 50 or more gives 100.
      const double senyal = std::min(100.0, 2.0 * campos.Elem(i + 3).A_Real());
      Anyade(int(campos.Elem(i).Entero()), campos.Elem(i + 1).A_Real(), campos.Elem(i + 2).A_Real(), senyal, false);
    }
  }
  // Read after the GPGSV loop because it marks satellites already in the list, wherever the
  // sentence stands in the text. Only the first one counts.
  const int gsa = Busca_Desde(todo, "$GPGSA", 0);
  if (gsa < 0) return;
  Sentencia(todo, gsa).Trocea(",", campos, -1, true);
  // Field 17 is the last one needed, so a shorter sentence is dropped whole and leaves the fix
  // given by the caller.
  if (campos.Num_Elems() < 18) return;
  const long tipo = campos.Elem(2).Entero();
  // Type 2 is a 2D fix and 3 a 3D one; the sentence's answer replaces the caller's value.
  Fix = tipo > 1;
  Fix_3D = tipo == 3;
  PDOP = campos.Elem(15).A_Real();
  HDOP = campos.Elem(16).A_Real();
  VDOP = campos.Elem(17).A_Real();
  for (int i = 3; i <= 14; ++i) {
    if (campos.Elem(i).Es_Vacia()) continue;
    const int numero = int(campos.Elem(i).Entero());
    // Goes through the whole list without stopping at a match, so repeated entries of a number are
    // all marked.
    for (TInfoSatelite* s : Satelites)
      if (s->Numero == numero) s->Usado = true;
  }
}

// A 400 x 300 view gives b = 180: status and bars on the left 180 pixels, sky on the remaining
// 220. A square view takes the stacked layout, with the sky in the top half.
void TMapaSatelites::Areas(int w, int h, TRectIG& estado, TRectIG& barras, TRectIG& cielo) {
  if (w > h) {
    const int b = w / 2 - 20;
    estado = TRectIG(0, 0, b, 30);
    barras = TRectIG(0, 30, b, h);
    cielo = TRectIG(b, 0, w, h);
  } else {
    const int c = h / 2;
    cielo = TRectIG(0, 0, w, c);
    estado = TRectIG(0, c, w, c + 30);
    barras = TRectIG(0, c + 30, w, h);
  }
}

void TMapaSatelites::Pinta(IDC& dc, const TRectIG& rect) {
  dc.Set_Brocha(kBlanco);
  dc.Set_Pluma(kBlanco, 1);
  TRectIG estado, barras, cielo;
  Areas(rect.Ancho(), rect.Alto(), estado, barras, cielo);
  // Pinta_Estado selects no font, so it comes before the two painters that switch the device to
  // Arial.
  Pinta_Estado(dc, estado);
  Pinta_Barras(dc, barras);
  Pinta_Cielo(dc, cielo);
}

DString TMapaSatelites::Texto_Estado() const {
  DString s;
  // Missing data wins over a fix, and the PDOP line is added in all three cases. With data, a 3D
  // fix and PDOP 1.84 the text ends in " 3D", a line break and "PDOP=1.8".
  if (!Datos) {
    s = Idioma_MovingMap.Texto(60);
  } else if (Fix) {
    s = Idioma_MovingMap.Texto(62);
    s.Anade_Texto(Fix_3D ? " 3D" : " 2D");
  } else {
    s = Idioma_MovingMap.Texto(61);
  }
  DString pdop;
  pdop.Formatea("\r\nPDOP=%.1f", PDOP);
  s.Anade(pdop);
  return s;
}

void TMapaSatelites::Pinta_Estado(IDC& dc, const TRectIG& area) {
  Limpia(dc, area);
  dc.Set_Color_Texto(kNegro);
  TRectIG r = area;
  // DT_NOPREFIX keeps an '&' in the language text from being taken as an underline mark.
  dc.Escribe_Texto_Rect(Texto_Estado().Texto(), r, DT_WORDBREAK | DT_NOPREFIX);
}

void TMapaSatelites::Pinta_Barras(IDC& dc, const TRectIG& area) {
  Limpia(dc, area);
  dc.Set_Fuente("Arial", 11);
  const TColorIG caja = TColorIG::TColorIG_RGB(199, 158, 243);
  const TColorIG libre = kAzul_Oscuro;
  const TColorIG usado = TColorIG::TColorIG_RGB(0, 200, 0);
  const int ancho = area.Ancho() / 6, alto = area.Alto() / 2;
  for (int fila = 0; fila < 2; ++fila) {
    for (int col = 0; col < 6; ++col) {
      const int k = 6 * fila + col;
      const int x = area.left + col * ancho, y = area.top + fila * alto;
      // Leaves 12 pixels under each box for the satellite number. In an area 180 wide and 270 high
      // a cell is 30 x 135 and its box 26 x 119.
      TRectIG r(x + 2, y + 2, x + ancho - 2, y + alto - 12 - 2);
      dc.Set_Brocha(caja);
      dc.Set_Pluma(kBlanco, 1);
      dc.Pinta_Rectangulo(r);
      // Tested after the box is drawn, so unused places still show an empty box.
      if (k >= Satelites.Num_Elems()) continue;
      const TInfoSatelite& s = Satelites.Elem_Const(k);
      dc.Set_Color_Texto(kNegro);
      dc.Set_Color_Fondo(kBlanco);
      dc.Set_Modo_Fondo(OPAQUE);
      dc.Escribe_Texto(r.left + 2, r.bottom, Dos_Cifras(s.Numero).Texto());
      // Signal 80 in a box 119 high gives 95 pixels, measured up from the bottom. A signal too
      // weak for one pixel draws no bar but keeps its number.
      const int barra = int(s.Senyal * r.Alto() * 0.01);
      if (barra == 0) continue;
      dc.Set_Brocha(s.Usado ? usado : libre);
      dc.Set_Pluma(kAzul_Oscuro, 1);
      dc.Pinta_Rectangulo(TRectIG(r.left + 1, r.bottom - barra, r.right - 1, r.bottom));
    }
  }
}

TPointIG TMapaSatelites::Punto_Cielo(const TRectIG& area, double elevacion, double azimut, TPointIG* centro,
                                     int* radio) {
  TRectIG a = area;
  a.Agranda(-5, -5);
  const TPointIG c = a.Centro();
  const int R = std::min(a.Ancho(), a.Alto()) / 2 - 7;
  if (centro) *centro = c;
  if (radio) *radio = R;
  // Azimuth runs clockwise from north while the angle runs anticlockwise from east, hence the
  // subtraction; y is subtracted below because screen rows grow downwards.
  const double angulo = M_PI / 2 - azimut * M_PI / 180.0;
  // The zenith falls on the centre and the horizon on the outer circle. With R = 98, elevation 30
  // and azimuth 90 the point lies 65 pixels right of the centre.
  const double d = (90.0 - elevacion) * R / 90.0;
  return TPointIG{int(c.x + std::cos(angulo) * d), int(c.y - std::sin(angulo) * d)};
}

void TMapaSatelites::Pinta_Cielo(IDC& dc, const TRectIG& area) {
  Limpia(dc, area);
  TPointIG c;
  int R = 0;
  Punto_Cielo(area, 90, 0, &c, &R);
  // The picture is read once and kept. After a failure Fallo_Imagen stops further attempts on
  // later paints, and Libera drops whatever the reader had left in the object.
  if (Vacio() && !Fallo_Imagen) {
    const TLectoresImagen* lectores = Lectores_Imagen();
    TStringNomFitx f;
    f.Compone(Directorio_Programa().Texto(), "symbols/internal/satelites.bmp");
    DString error;
    if (!lectores || !lectores->lee_bmp || !lectores->lee_bmp(*this, f.Cadena.Texto(), error)) {
      Libera();
      Fallo_Imagen = true;
    }
  }
  if (!Vacio())
    dc.Pinta_Dib(TRectIG(c.x - R, c.y - R, c.x + R, c.y + R), TRectIG(0, 0, Ancho(), Alto()), *this, SRCCOPY);
  // Dashes need a pen one pixel wide, and the transparent mode leaves the picture visible in their
  // gaps. The inner circle marks elevation 45.
  dc.Set_Pluma(kNegro, 1, PS_DASH);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Pinta_Circunferencia(c, R / 2);
  dc.Pinta_Circunferencia(c, R);
  dc.Pinta_Linea(c.x - R, c.y, c.x + R, c.y);
  dc.Pinta_Linea(c.x, c.y - R, c.x, c.y + R);
  dc.Set_Pluma(kNegro, 1);
  dc.Set_Fuente("Arial", 12);
  dc.Set_Color_Texto(kNegro);
  dc.Set_Color_Fondo(kBlanco);
  dc.Set_Modo_Fondo(OPAQUE);
  // Only "N" is measured; the other letters are placed with its size and small fixed shifts.
  const TPointIG t = dc.Tamanyo_Texto("N");
  dc.Escribe_Texto(c.x - t.x / 2, c.y - R - t.y, "N");
  dc.Escribe_Texto(c.x - t.x / 2 + 2, c.y + R, "S");
  dc.Escribe_Texto(c.x - R - t.x - 3, c.y - t.y / 2, "W");
  dc.Escribe_Texto(c.x + R + 1, c.y - t.y / 2, "E");
  dc.Set_Fuente("Arial", 11);
  for (const TInfoSatelite* s : Satelites) {
    const TPointIG p = Punto_Cielo(area, s->Elevacion, s->Azimut);
    const DString etiqueta = Dos_Cifras(s->Numero);
    const TPointIG te = dc.Tamanyo_Texto(etiqueta.Texto());
    // A satellite with signal gets white on dark blue; one without is plain black text over the
    // picture.
    if (s->Senyal > 0) {
      dc.Set_Color_Texto(kBlanco);
      dc.Set_Color_Fondo(kAzul_Oscuro);
      dc.Set_Modo_Fondo(OPAQUE);
    } else {
      dc.Set_Color_Texto(kNegro);
      dc.Set_Modo_Fondo(TRANSPARENT);
    }
    dc.Escribe_Texto(p.x + 3 - te.x / 2, p.y + 3 - te.y / 2, etiqueta.Texto());
  }
  // The last label may have left the transparent mode on, so the device is set back to opaque for
  // later drawing.
  dc.Set_Modo_Fondo(OPAQUE);
}
