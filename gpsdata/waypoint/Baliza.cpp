/*
 * Implements a waypoint: its text, position, look and attachments, and how it is read, written,
 * drawn and edited. The line readers fill the members and the writers build text lines or GPX
 * items from them, converting between the file's datum and the internal one, passed as -1.
 * Property editing reaches the same members through numeric field ids, and ids unknown here go to
 * Datos_DBF when there is one. Code that changes Simbolo must also clear Bitmap_Simbolo and
 * Simbolo_Fallido, because Carga_Simbolo answers from those two first. Symbol tables and the GPX
 * header come from registered hooks, and settings fall back to fixed values when config is null.
 */
#include "Baliza.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Cache_bmp.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Lineas_texto.h"
#include "Objetos_idc.h"
#include "Polilineas.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Temps.h"
#include "Unidades.h"
#include "Vector_comandas.h"
#include "Xml_qor.h"

// ---------------------------------------------------------------------------
// Hooks installed by the layers above

namespace balizas {
namespace {
// Guards the three hooks below. A hook is copied under the lock and the copy is called after
// releasing it, so a hook may itself call these functions without deadlocking, and a slow one does
// not hold up other threads.
std::mutex mutex_hooks;
TSimboloOzi simbolo_ozi;
TSimboloGPX simbolo_gpx;
TCabeceraGPX cabecera_gpx;
}  // namespace

void Registra_Tabla_Simbolos(TSimboloOzi ozi, TSimboloGPX gpx) {
  std::lock_guard<std::mutex> l(mutex_hooks);
  simbolo_ozi = std::move(ozi);
  simbolo_gpx = std::move(gpx);
}

// The result is empty when no table is installed or the table refuses the number. It is emptied
// explicitly because a hook that returns false may already have written something into it.
DString Simbolo_De_Ozi(int numero) {
  TSimboloOzi f;
  {
    std::lock_guard<std::mutex> l(mutex_hooks);
    f = simbolo_ozi;
  }
  DString s;
  if (!f || !f(numero, s)) s.Vacia();
  return s;
}

// Unlike the Ozi lookup, a symbol the table does not know keeps the text it came with, so the name
// from the file is not lost.
DString Simbolo_De_GPX(const char* texto) {
  TSimboloGPX f;
  {
    std::lock_guard<std::mutex> l(mutex_hooks);
    f = simbolo_gpx;
  }
  DString s;
  if (!f || !f(texto ? texto : "", s)) s = texto;
  return s;
}

void Registra_Cabecera_GPX(TCabeceraGPX cabecera) {
  std::lock_guard<std::mutex> l(mutex_hooks);
  cabecera_gpx = std::move(cabecera);
}

// With no hook registered the root item is left as it was given. hora and limites are optional:
// Graba_Stream passes null for both.
void Cabecera_GPX(TItemXML& raiz, const TTempsUTC* hora, const TRectCoord* limites) {
  TCabeceraGPX f;
  {
    std::lock_guard<std::mutex> l(mutex_hooks);
    f = cabecera_gpx;
  }
  if (f) f(raiz, hora, limites);
}

LOGFONT Fuente_Configurada() {
  LOGFONT f;
  if (config)
    config->Fuente_Balizas.Get_Fuente(f);
  else
    f = TFontConfig::Fuente_Defecto();
  return f;
}
}  // namespace balizas

// ---------------------------------------------------------------------------
// Helpers

namespace {

DString Simbolo_Configurado() { return config ? config->Simbolo.Copia() : DString("Waypoint"); }
// W_Necesaria compares a waypoint with this value and the next two, as well as the constructor
// starting from them. Changing one of these settings therefore also changes which existing
// waypoints need a w line.
uint32_t Color_Fondo_Configurado() { return config ? uint32_t(config->Color_Fondo.Valor()) : 0xFFFFFFu; }
uint32_t Color_Texto_Configurado() { return config ? uint32_t(config->Color_Balizas.Valor()) : 0x0000FFu; }
uint8_t Transparencia_Configurada() { return config ? uint8_t(config->Texto_Transp.Valor() ? 1 : 0) : 1; }

// Characters of a UTF-8 text (bytes that start a character).
int Num_Caracteres(const char* t) {
  // Continuation bytes in UTF-8 have the form 10xxxxxx, so masking with 0xC0 and comparing with
  // 0x80 leaves them out. The text "ñu" is the three bytes C3 B1 75 and counts as 2.
  int n = 0;
  for (; *t; ++t)
    if ((static_cast<unsigned char>(*t) & 0xC0) != 0x80) ++n;
  return n;
}

// The byte length of the first n characters.
int Bytes_De_Caracteres(const char* t, int n) {
  // The loop stops at the first byte of character n, so a cut there never splits a character. A
  // text with fewer characters gives its whole length. For "ñu" and n = 1 it passes C3 and B1,
  // stops at 75 and returns 2.
  int i = 0, c = 0;
  while (t[i]) {
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
      if (c == n) break;
      ++c;
    }
    ++i;
  }
  return i;
}

// A line break inside a field would start a new line of the file: one
// description holding "\nW ..." would read back as a second waypoint.
DString Sin_Saltos(const DString& t) {
  DString s(t);
  s.Sustituye_Caracter('\r', ' ');
  s.Sustituye_Caracter('\n', ' ');
  return s;
}

// Copies a face name into the record's field, cut to fit (31 bytes and the
// terminating zero) at a character boundary.
void Copia_Nombre_Fuente(LOGFONT& f, const char* nombre) {
  // Zeroing the whole field supplies the terminator, since the copy at the end brings no zero of
  // its own.
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  const int max = int(sizeof f.lfFaceName) - 1;
  int n = int(std::strlen(nombre));
  // nombre[n] is the first byte left out. While it is a continuation byte the cut moves back, so
  // the whole character is dropped: a two-byte character at positions 30 and 31 gives n = 30.
  if (n > max) {
    n = max;
    while (n > 0 && (static_cast<unsigned char>(nombre[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(f.lfFaceName, nombre, size_t(n));
}

// Fields are counted from 0 whatever index the vector starts at. Campo does not check the position
// itself: callers first test the number of fields or ask Hay_Campo, which also requires the
// element to exist.
const DString& Campo(const Vector<DString>& v, int i) { return v.Elem_Const(v.Primer_Indice() + i); }
bool Hay_Campo(const Vector<DString>& v, int i) { return i >= 0 && i < v.Num_Elems() && v.Existe(v.Primer_Indice() + i); }

// This field and the database id have no fixed number: their ids are obtained by name at run time.
// That is why they are tested with an if and cannot be case labels in the switches below.
int Id_Campo_Vista() {
  // Captioned with the language text in force when first asked.
  return Registra_Campo("Wpt:View", Idioma_Menu.Texto(32), 0);
}
int Id_Campo_Base_Datos() { return Registra_Campo("Wpt:databaseid", "databaseid", 0); }

const char* Texto_Sin_Simbolo() { return Idioma_Balizas.Texto(26); }

// The texts also serve as keys: Asigna_Val_Campo finds a position by comparing the chosen text
// with these in ascending order. If a language gave two positions the same text, the lower one
// would be taken.
const char* Texto_Posicion(int p) {
  switch (p) {
    case 0: return Idioma_Balizas.Texto(18);
    case 1: return Idioma_Balizas.Texto(19);
    case 2: return Idioma_Balizas.Texto(20);
    case 3: return Idioma_Balizas.Texto(21);
    case 4: return Idioma_Balizas.Texto(22);
    default: return "";
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and copies

TBaliza::TBaliza(TElementoGPS* padre)
    : TElementoGPS(TIPO_ELEM_BALIZA, padre),
      Simbolo(Simbolo_Configurado()),
      Color_Fondo(Color_Fondo_Configurado()),
      Color_Texto(Color_Texto_Configurado()),
      Texto_Transparente(Transparencia_Configurada()),
      Presentacion(Presentacion_Defecto()) {}

// The waypoint owns these four objects. Bitmap_Simbolo is not among them: it comes from
// Cache_Simbolos and other waypoints may be using the same one.
TBaliza::~TBaliza() {
  delete Tramo;
  delete Adjuntos;
  delete Fuente;
  delete Datos_DBF;
}

// No configuration, or a negative setting, means name, description and symbol together.
uint8_t TBaliza::Presentacion_Defecto() {
  const int p = config ? config->PresentationMode.Valor() : -1;
  return p >= 0 ? uint8_t(p) : uint8_t(PRESENTA_NOMBRE | PRESENTA_DESCRIPCION | PRESENTA_SIMBOLO);
}

// The contents are copied into a container of this waypoint's own, created when needed. Sharing
// the pointer would make two destructors delete the same object.
void TBaliza::Copia_Adjuntos(const TContenedor& otro) {
  if (!Adjuntos) Adjuntos = new TContenedor(this);
  Adjuntos->Copia(otro);
}

// Adjuntos and Fuente are copied as separate objects, or deleted here when the source has none, so
// that each waypoint can delete its own. Tramo and Datos_DBF of the target are not touched.
void TBaliza::Copia(const TBaliza& o) {
  if (&o == this) return;
  Nombre_Baliza = o.Nombre_Baliza;
  Descripcion = o.Descripcion;
  Coord = o.Coord;
  Simbolo_Garmin = o.Simbolo_Garmin;
  Simbolo = o.Simbolo;
  Posicion_Texto = o.Posicion_Texto;
  Nivel_Zoom = o.Nivel_Zoom;
  Color_Fondo = o.Color_Fondo;
  Color_Texto = o.Color_Texto;
  Texto_Transparente = o.Texto_Transparente;
  Presentacion = o.Presentacion;
  Distancia = o.Distancia;
  Radio = o.Radio;
  Velocidad = o.Velocidad;
  // Neither the bitmap nor a failed search is taken over. The symbol search depends on the
  // parent's file, which may be another one for this waypoint, so the next Carga_Simbolo starts
  // afresh.
  Bitmap_Simbolo = nullptr;
  Simbolo_Fallido = 0;
  if (o.Adjuntos) {
    Copia_Adjuntos(*o.Adjuntos);
  } else {
    delete Adjuntos;
    Adjuntos = nullptr;
  }
  if (o.Fuente) {
    if (!Fuente) Fuente = new LOGFONT;
    *Fuente = *o.Fuente;
  } else {
    delete Fuente;
    Fuente = nullptr;
  }
}

// Takes over the look of the other waypoint but only fills gaps in the content: the description
// when it is empty here, the attachments when there are none. Name and position stay as they are.
void TBaliza::Copia_Atributos(const TBaliza& o) {
  if (&o == this) return;
  Simbolo_Garmin = o.Simbolo_Garmin;
  Simbolo = o.Simbolo;
  Posicion_Texto = o.Posicion_Texto;
  Nivel_Zoom = o.Nivel_Zoom;
  Color_Fondo = o.Color_Fondo;
  Color_Texto = o.Color_Texto;
  Texto_Transparente = o.Texto_Transparente;
  Presentacion = o.Presentacion;
  Radio = o.Radio;
  if (Descripcion.Es_Vacia()) Descripcion = o.Descripcion;
  const bool tiene = Adjuntos && Adjuntos->Num_Elems() > 0;
  if (!tiene && o.Adjuntos && o.Adjuntos->Num_Elems() > 0) Copia_Adjuntos(*o.Adjuntos);
  Bitmap_Simbolo = nullptr;
  Simbolo_Fallido = 0;
}

DString TBaliza::Nombre_Mayusculas() const {
  DString s(Nombre_Baliza);
  s.Quita_Acentos();
  s.Mayusculas();
  return s;
}

DString TBaliza::Descripcion_Mayusculas() const {
  DString s(Descripcion);
  s.Quita_Acentos();
  s.Mayusculas();
  return s;
}

// The degrees are checked both as given and after the datum change, on a copy, so a refused
// position leaves Coord unchanged. Only longitude and latitude are written back, which keeps the
// altitude. The name should be set before calling, because the trace message for a skipped
// waypoint shows it.
bool TBaliza::Asigna_Grados(double longitud, double latitud, int datum) {
  TPuntoCoord c = Coord;
  c.Longitud = longitud;
  c.Latitud = latitud;
  c.Cambia_Datum(datum, -1);
  if (!TPuntoGrados(longitud, latitud).En_Rango() || !TPuntoGrados(c.Longitud, c.Latitud).En_Rango()) {
    DString t;
    t.Formatea("Waypoint %s skipped: outside the range of coordinates (latitude %.6g, longitude %.6g)",
               Nombre_Baliza.Texto(), latitud, longitud);
    Traza(t.Texto());
    return false;
  }
  Coord.Longitud = c.Longitud;
  Coord.Latitud = c.Latitud;
  return true;
}

// The record's position is taken in datum 0. Every check comes before the first assignment, so a
// false result leaves the waypoint as it was. The record brings no altitude here, and the current
// one is kept.
bool TBaliza::Desde_PlugIn(const TBalizaPlugIn& r) {
  if (!std::isfinite(r.Longitud) || !std::isfinite(r.Latitud) || std::fabs(r.Latitud) > 90 ||
      std::fabs(r.Longitud) > 180)
    return false;
  TPuntoCoord c(r.Longitud, r.Latitud, Coord.Altitud);
  c.Cambia_Datum(0, -1);
  if (!c.Es_Valida()) return false;
  Coord = c;
  Nombre_Baliza = r.Nombre;
  Descripcion = r.Descripcion;
  Simbolo = r.Simbolo;
  Bitmap_Simbolo = nullptr;
  Simbolo_Fallido = 0;
  return true;
}

void TBaliza::Borra_Tramo() {
  delete Tramo;
  Tramo = nullptr;
}

// The values are sums of bits: 1 for the name, 2 for the description, 4 for the symbol. "Symbol &
// Name" is 4 + 1 = 5, and any text not listed switches on all three, 7.
void TBaliza::Presentacion_Texto(uint8_t& p, const char* texto) {
  const DString t(texto);
  if (t == "Symbol & Name")
    p = 5;
  else if (t == "Symbol")
    p = 4;
  else if (t == "Symbol & Description")
    p = 6;
  else
    p = 7;
}

void TBaliza::Texto_Altitud(DString& texto) const {
  const double v = Unidades.A_Unidad_Usuario(Coord.Altitud, MAGNITUD_ALTITUD);
  if (v > 10) {
    texto.Formatea("%d", int(v + 0.1));
  } else {
    texto.Vacia();
    texto.Anade_Real(v);
  }
}

// Asks the cache by symbol name first and only then searches for a file, using the parent's file
// when there is a parent. A miss is remembered in Simbolo_Fallido, so that repainting does not
// repeat the search each time; an empty symbol is marked the same way.
bool TBaliza::Carga_Simbolo() {
  if (Bitmap_Simbolo) return true;
  if (Simbolo_Fallido) return false;
  if (!Simbolo.Es_Vacia()) {
    if (TDibIGyMask* b = Cache_Simbolos.Busca_Nombre(Simbolo.Texto())) {
      Bitmap_Simbolo = b;
      return true;
    }
    TStringNomFitx fichero;
    if (Busca_Fichero_Simbolo(Simbolo.Texto(), fichero, Padre() ? &Padre()->Fichero : nullptr)) {
      if (TDibIGyMask* b = Cache_Simbolos.Busca_o_Carga(fichero.Texto())) {
        Bitmap_Simbolo = b;
        return true;
      }
    }
  }
  Simbolo_Fallido = 1;
  return false;
}

// The symbol is drawn at four times its size, and the name starts 68 to the right of p.x. That
// leaves room for bitmaps up to 17 wide, as 4 * 17 = 68; a wider one would reach under the text.
void TBaliza::Pinta_Fila(IDC& dc, const TPointIG& p, int columna2, int columna3) {
  if (Carga_Simbolo()) {
    const int w = Bitmap_Simbolo->Ancho(), h = Bitmap_Simbolo->Alto();
    Bitmap_Simbolo->Pinta(dc, TRectIG(p.x, p.y, p.x + 4 * w, p.y + 4 * h), TRectIG(0, 0, w, h));
  }
  dc.Escribe_Texto(p.x + 68, p.y, Nombre_Baliza.Texto());
  DString c;
  Coord.Texto(c, false);
  dc.Escribe_Texto(p.x + columna2, p.y, c.Texto());
  dc.Escribe_Texto(p.x + columna3, p.y, Descripcion.Texto());
}

// ---------------------------------------------------------------------------
// Text lines

bool TBaliza::W_Necesaria() const {
  // Lee_Linea_W does not touch any of these members, so a new waypoint read without a w line keeps
  // the constructor's values. The line is needed as soon as one of them differs, or there is a
  // symbol, a zoom level, a link, a radius or a database id. A radius up to 0.0001 counts as none.
  return !Simbolo.Es_Vacia() || Nivel_Zoom > 0 || Posicion_Texto != 0 ||
         Color_Fondo.valor != Color_Fondo_Configurado() || Color_Texto.valor != Color_Texto_Configurado() ||
         Texto_Transparente != Transparencia_Configurada() || !Enlace.Es_Vacia() ||
         Presentacion != Presentacion_Defecto() || Radio > 0.0001f || !Id_Base_Datos.Es_Vacia();
}

void TBaliza::Texto_W(DString& texto, int modo, int datum) const {
  std::string s;
  DString nombre = Sin_Saltos(Nombre_Baliza);
  // The name is padded to six characters, counted as characters and not bytes, and its blanks
  // become underscores because the W line is split at blanks. "Pic" is written as "Pic___", and an
  // empty name as six underscores, which keeps the following fields in their places.
  if (Num_Caracteres(nombre.Texto()) < 6) {
    nombre.Anade_Texto("      ");
    nombre = nombre.Subcadena_Longitud(0, Bytes_De_Caracteres(nombre.Texto(), 6));
  }
  nombre.Sustituye_Caracter(' ', '_');

  // A negative datum leaves the coordinates in the internal one. The conversion is done on a copy,
  // as the waypoint itself must not change when it is saved.
  TPuntoCoord c = Coord;
  if (datum >= 0) c.Cambia_Datum(-1, datum);
  DString grupo;
  c.Escribe_Linea(grupo, " ", modo);

  // An altitude that is not above kAltitud_Minima_Baliza is written as -9999, because the field
  // cannot be left out: the reader finds the description by counting fields.
  double altitud = -9999.0;
  if (Coord.Altitud > kAltitud_Minima_Baliza) altitud = Coord.Altitud;
  char num[64];
  std::snprintf(num, sizeof num, "%lf", altitud);

  s += "W  ";
  s += nombre.Texto();
  s += ' ';
  s += grupo.Texto();
  // The date and time are constant and Lee_Linea_W does not use them, but it expects the altitude
  // as field 7, so they have to stay in the line.
  s += " 27-MAR-62 00:00:00 ";
  s += num;
  s += ' ';
  s += Sin_Saltos(Descripcion).Texto();
  s += "\r\n";

  if (W_Necesaria()) {
    // The buffer only takes the numbers. Texts of any length go straight into s, where they cannot
    // be cut. The order must match Lee_Linea_w: symbol 0, text position 1, zoom 2, background 3,
    // text colour 4, transparency 5, presentation 6, link 7, radius 8, database id 9.
    char b[200];
    s += "w ";
    s += Sin_Saltos(Simbolo).Texto();
    std::snprintf(b, sizeof b, ",%d,%.1f,%u,%u,%d,%u,", int(Posicion_Texto), double(Nivel_Zoom),
                  unsigned(Color_Fondo.valor), unsigned(Color_Texto.valor), Texto_Transparente ? 1 : 0,
                  unsigned(Presentacion));
    s += b;
    s += Sin_Saltos(Enlace).Texto();
    std::snprintf(b, sizeof b, ",%.1f,", double(Radio));
    s += b;
    s += Sin_Saltos(Id_Base_Datos).Texto();
    s += "\r\n";
  }
  if (Fuente) {
    // A face name may fill its field without a terminating zero, so it is copied into a buffer one
    // byte longer and closed there before being used as a text.
    char nombre_fuente[sizeof Fuente->lfFaceName + 1];
    std::memcpy(nombre_fuente, Fuente->lfFaceName, sizeof Fuente->lfFaceName);
    nombre_fuente[sizeof Fuente->lfFaceName] = 0;
    char b[200];
    std::snprintf(b, sizeof b, "\",%d,%d,%d,%d, %d\r\n", int(Fuente->lfHeight), int(Fuente->lfItalic),
                  int(Fuente->lfUnderline), int(Fuente->lfPitchAndFamily), int(Fuente->lfWeight));
    s += "t \"";
    s += nombre_fuente;
    s += b;
  }
  texto = DString(std::string_view(s));
}

// The w and t lines do not name their waypoint; only their place after its W line ties them to it.
// Everything is therefore put together first and written as one block, with the attachment lines
// last.
bool TBaliza::Lineas_WPT(TFicheroQOR& f, int modo, int datum) const {
  DString t;
  Texto_W(t, modo, datum);
  if (Adjuntos) t.Anade(Adjuntos->Lineas_a());
  return f.Graba_Bloque(t.Texto(), t.Longitud());
}

// Field 1 is the name, the coordinates start at 2, the altitude is 7 and the description takes the
// rest. Everything is read into local variables and assigned at the end, so a line that is refused
// leaves the waypoint unchanged.
bool TBaliza::Lee_Linea_W(const char* linea, int datum, DString& error, int modo) {
  DString l(linea);
  Vector<DString> c(12, 10);
  l.Trocea(" \t", c, 100, false);
  // Seven fields are taken as a line whose name is missing. Inserting an empty one at position 1
  // moves the others to their usual places, the altitude from 6 to 7.
  if (c.Num_Elems() == 7) {
    const DString vacio;
    c.Inserta(&vacio, c.Primer_Indice() + 1);
  }
  if (c.Num_Elems() < 8) {
    error = "Error in WPT file";
    return false;
  }
  DString nombre = Campo(c, 1);
  // VOID marks a waypoint without a name. After that test the underscores written by Texto_W
  // become blanks again and the padding is taken off.
  if (nombre == "VOID") nombre.Vacia();
  nombre.Sustituye_Caracter('_', ' ');
  nombre.Quita_Espacios();
  TPuntoCoord p = Coord;
  if (!p.Lee_Campos(c, c.Primer_Indice() + 2, modo)) return false;
  // A damaged line can hold any number: only positions on the earth are read.
  if (!std::isfinite(p.Longitud) || !std::isfinite(p.Latitud) || std::fabs(p.Latitud) > 90 ||
      std::fabs(p.Longitud) > 360) {
    error = "Error in WPT file";
    return false;
  }
  p.Altitud = float(Campo(c, 7).Real());
  DString descripcion;
  // The description was split at its own blanks; its words are joined again with one blank between
  // them.
  for (int i = 8; i < c.Num_Elems(); ++i) {
    if (i > 8) descripcion.Anade_Caracter(' ');
    descripcion.Anade(Campo(c, i));
  }
  p.Cambia_Datum(datum, -1);
  Nombre_Baliza = nombre;
  Descripcion = descripcion;
  Coord = p;
  return true;
}

// One comma-separated line holds everything: name 1, description 2, coordinates from 3, altitude
// 6. Fields 7 to 13 are the values Lee_Linea_w takes from 0 to 6, in the same order. Seven fields
// are required, and a later one that is absent leaves its member as it was.
bool TBaliza::Lee_Linea_m(const char* linea, int datum, DString& error, int modo) {
  DString l(linea);
  Vector<DString> c(16, 10);
  l.Trocea(",", c, 100, true);
  if (c.Num_Elems() < 7) {
    error = "Error in WPT file";
    return false;
  }
  DString nombre = Campo(c, 1);
  if (nombre == "VOID") nombre.Vacia();
  TPuntoCoord p = Coord;
  if (!p.Lee_Campos(c, c.Primer_Indice() + 3, modo)) return false;
  Nombre_Baliza = nombre;
  Descripcion = Campo(c, 2);
  if (Hay_Campo(c, 6)) p.Altitud = float(Campo(c, 6).Real());
  p.Cambia_Datum(datum, -1);
  Coord = p;
  if (Hay_Campo(c, 7)) {
    Simbolo = Campo(c, 7);
    Simbolo.Quita_Espacios();
    Bitmap_Simbolo = nullptr;
    Simbolo_Fallido = 0;
  }
  if (Hay_Campo(c, 8)) Posicion_Texto = int32_t(Campo(c, 8).Entero());
  if (Hay_Campo(c, 9)) Nivel_Zoom = float(Campo(c, 9).Real());
  if (Hay_Campo(c, 10)) Color_Fondo = TColorIG(uint32_t(Campo(c, 10).Entero()));
  if (Hay_Campo(c, 11)) Color_Texto = TColorIG(uint32_t(Campo(c, 11).Entero()));
  if (Hay_Campo(c, 12)) Texto_Transparente = Campo(c, 12).Entero() != 0 ? 1 : 0;
  if (Hay_Campo(c, 13)) Presentacion = uint8_t(Campo(c, 13).Entero());
  return true;
}

// Reads both the w line and the t line with the font. The first two characters are skipped, but
// linea[1] is tested before that, so a line of a single letter gives an empty rest instead of
// being read past its end.
void TBaliza::Lee_Linea_w(const char* linea) {
  if (!linea || !linea[0]) return;
  const DString resto(linea[1] ? linea + 2 : "");
  Vector<DString> c(12, 10);
  resto.Trocea(",", c, 100, true);
  if (linea[0] == 't') {
    if (c.Num_Elems() < 5) return;
    // The font is built apart from the current one and zeroed, so what the line does not give,
    // such as a missing weight, is 0. The old font is deleted only when the new one is complete.
    auto* f = new LOGFONT;
    std::memset(f, 0, sizeof *f);
    DString cara = Campo(c, 0);
    cara.Quita_Comillas();
    Copia_Nombre_Fuente(*f, cara.Texto());
    f->lfHeight = int32_t(Campo(c, 1).Entero());
    f->lfItalic = uint8_t(Campo(c, 2).Entero());
    f->lfUnderline = uint8_t(Campo(c, 3).Entero());
    f->lfPitchAndFamily = uint8_t(Campo(c, 4).Entero());
    if (Hay_Campo(c, 5)) {
      DString peso = Campo(c, 5);
      peso.Quita_Blancos();
      f->lfWeight = int32_t(peso.Entero());
    }
    delete Fuente;
    Fuente = f;
    return;
  }
  if (Hay_Campo(c, 0)) {
    Simbolo = Campo(c, 0);
    Bitmap_Simbolo = nullptr;
    Simbolo_Fallido = 0;
  }
  if (Hay_Campo(c, 1)) Posicion_Texto = int32_t(Campo(c, 1).Entero());
  if (Hay_Campo(c, 2)) Nivel_Zoom = float(Campo(c, 2).Real());
  if (Hay_Campo(c, 3)) Color_Fondo = TColorIG(uint32_t(Campo(c, 3).Entero()));
  if (Hay_Campo(c, 4)) Color_Texto = TColorIG(uint32_t(Campo(c, 4).Entero()));
  if (Hay_Campo(c, 5)) Texto_Transparente = Campo(c, 5).Entero() != 0 ? 1 : 0;
  if (Hay_Campo(c, 6)) Presentacion = uint8_t(Campo(c, 6).Entero());
  if (Hay_Campo(c, 7)) {
    Enlace = Campo(c, 7);
    Enlace.Quita_Espacios();
  }
  if (Hay_Campo(c, 8)) Radio = float(Campo(c, 8).Real());
  if (Hay_Campo(c, 9)) Id_Base_Datos = Campo(c, 9);
  // A presentation of 0 would switch off every part of the waypoint, so it is taken as not set and
  // replaced by the default.
  if (Presentacion == 0) Presentacion = Presentacion_Defecto();
  Simbolo.Quita_Blancos();
}

bool TBaliza::Lee_Linea_Adjunto(const char* linea) {
  // A line without a file name attaches nothing.
  if (!linea || linea[0] != 'a' || !linea[1] || DString(linea + 2).Vista().find_first_not_of(" \t\r\n,") ==
                                                    std::string_view::npos)
    return false;
  // Remembers whether the container was made for this line only. If the line then adds nothing,
  // that container is removed again and Adjuntos goes back to null, while one that existed before
  // is never deleted here.
  const bool creado = !Adjuntos;
  if (creado) Adjuntos = new TContenedor(this);
  const int antes = Adjuntos->Num_Elems();
  const bool ok = Adjuntos->Lee_Linea_a(linea);
  if (creado && Adjuntos->Num_Elems() == antes) {
    delete Adjuntos;
    Adjuntos = nullptr;
    return false;
  }
  return ok;
}

// Both kinds of failure return false: a position out of range sets fuera and leaves error alone, a
// malformed line sets error. Members are assigned as the line is read, so after a failure the
// waypoint may be partly filled.
bool TBaliza::Lee_Linea_Ozi(const char* linea, int datum, DString& error, bool* fuera) {
  if (fuera) *fuera = false;
  DString l(linea);
  Vector<DString> c(30, 10);
  l.Trocea(",", c, -1, true);
  for (int i = 0; i < c.Num_Elems(); ++i)
    if (c.Existe(c.Primer_Indice() + i)) c.Elem(c.Primer_Indice() + i).Quita_Espacios();
  if (c.Num_Elems() < 4) {
    error = "Error in OziExplorer waypoint format";
    return false;
  }
  const int n = c.Num_Elems();
  auto presente = [&](int i) { return Hay_Campo(c, i) && !Campo(c, i).Es_Vacia(); };

  // OziExplorer writes the Windows code page; newer versions UTF-8.
  Nombre_Baliza = Texto_Campo_Ansi(Campo(c, 1));
  Descripcion = Hay_Campo(c, 10) ? Texto_Campo_Ansi(Campo(c, 10)) : DString();
  // Cleared first because Asigna_Grados keeps whatever altitude it finds, so a missing or empty
  // field 14 ends as no altitude. The field is in feet: 1000 becomes 304.8 m.
  Coord.Altitud = kSin_Altitud;
  // -777 is how OziExplorer writes "no altitude": taken as feet it would
  // become a false altitude of -236.8 m.
  if (presente(14) && Campo(c, 14).Real() != -777.0) Coord.Altitud = float(Campo(c, 14).Real() * 0.3048);
  if (!Asigna_Grados(Campo(c, 3).Real(), Campo(c, 2).Real(), datum)) {
    if (fuera) *fuera = true;
    return false;
  }

  if (Hay_Campo(c, 5)) {
    Simbolo = balizas::Simbolo_De_Ozi(int(Campo(c, 5).Entero()));
    Bitmap_Simbolo = nullptr;
    Simbolo_Fallido = 0;
  }
  if (Hay_Campo(c, 7)) {
    // The codes of the file are translated to the bits of Presentacion: 4 gives symbol and name, 5
    // the symbol alone, 6 symbol and description, and any other code the name alone.
    switch (Campo(c, 7).Entero()) {
      case 4: Presentacion = 5; break;
      case 5: Presentacion = 4; break;
      case 6: Presentacion = 6; break;
      default: Presentacion = 1; break;
    }
  }
  // More than nine fields are needed for both colours to be present. The text colour comes before
  // the background here, the reverse of the w line.
  if (n > 9) {
    Color_Texto = TColorIG(uint32_t(Campo(c, 8).Entero()));
    Color_Fondo = TColorIG(uint32_t(Campo(c, 9).Entero()));
  }
  if (Hay_Campo(c, 11)) {
    // Codes 0 to 3 become the text positions 2, 1, 3 and 4. Another code leaves the position as it
    // was.
    switch (Campo(c, 11).Entero()) {
      case 0: Posicion_Texto = 2; break;
      case 1: Posicion_Texto = 1; break;
      case 2: Posicion_Texto = 3; break;
      case 3: Posicion_Texto = 4; break;
      default: break;
    }
  }
  Texto_Transparente = 0;
  if (Hay_Campo(c, 15) && Hay_Campo(c, 16)) {
    const long tam = Campo(c, 15).Entero();
    const long estilo = Campo(c, 16).Entero();
    // A font size no font has (its double overflowing) makes the line bad.
    if (tam < -100000 || tam > 100000) {
      error = "Error in OziExplorer waypoint format";
      return false;
    }
    // Size 6 with style 0 leaves Fuente alone, so a new waypoint gets no font of its own and no t
    // line when saved. Any other pair starts from the configured font and sets twice the size as
    // height, 10 giving 20, with weight 700 for a style other than 0. The limit checked above
    // keeps the doubled size within 32 bits.
    if (!(tam == 6 && estilo == 0)) {
      if (!Fuente) Fuente = new LOGFONT;
      *Fuente = balizas::Fuente_Configurada();
      Fuente->lfHeight = int32_t(2 * tam);
      Fuente->lfWeight = estilo != 0 ? 700 : 0;
    }
  }
  if (Hay_Campo(c, 13)) Radio = float(Campo(c, 13).Entero());
  if (n > 20) {
    // As in Lee_Linea_Adjunto, a container created only for this line is removed again when no
    // attachment came out of it.
    const bool creado = !Adjuntos;
    if (creado) Adjuntos = new TContenedor(this);
    const int antes = Adjuntos->Num_Elems();
    Adjuntos->Lee_Ozi(c);
    if (creado && Adjuntos->Num_Elems() == antes) {
      delete Adjuntos;
      Adjuntos = nullptr;
    }
  }
  return true;
}

// Positions are written in datum 0, converted on a copy. Six decimals of a degree are about 0.1 m
// of latitude. A null tag means "wpt"; another one writes the same content under a different item
// name.
bool TBaliza::Escribe_GPX(TItemXML& padre, const char* tag, DString& error) const {
  TItemXML* n = padre.Nuevo_Hijo(tag ? tag : "wpt");
  n->Pon_Atributo(false);
  TPuntoCoord c = Coord;
  c.Cambia_Datum(-1, 0);
  char b[64];
  std::snprintf(b, sizeof b, "%.6f", c.Latitud);
  n->Anade_Hijo_Valor("lat", b, true);
  std::snprintf(b, sizeof b, "%.6f", c.Longitud);
  n->Anade_Hijo_Valor("lon", b, true);
  // No altitude is no <ele>: a 0 would be read back as sea level.
  if (Tiene_Altitud()) {
    std::snprintf(b, sizeof b, "%.1f", double(Coord.Altitud));
    n->Anade_Hijo_Valor("ele", b, false);
  }
  n->Anade_Hijo_Valor("name", Nombre_Baliza.Texto(), false);
  n->Anade_Hijo_Valor("cmt", Descripcion.Texto(), false);
  n->Anade_Hijo_Valor("sym", Simbolo.Texto(), false);
  // The link is written both as the address and as its visible text, since the waypoint holds no
  // separate caption for it.
  if (!Enlace.Es_Vacia()) {
    TItemXML* link = n->Nuevo_Hijo("link");
    link->Pon_Atributo(false);
    link->Anade_Hijo_Valor("href", Enlace.Texto(), true);
    link->Anade_Hijo_Valor("text", Enlace.Texto(), false);
  }
  (void)error;
  return true;
}

// ---------------------------------------------------------------------------
// Element operations

void TBaliza::Texto_Info(DString& texto, int) {
  // Name and description are added only when Presentacion does not already show them, so nothing
  // appears twice. An altitude within 1 m of zero is left out, and the file name is added only
  // when the configuration allows several waypoint files.
  texto.Vacia();
  if (!(Presentacion & PRESENTA_NOMBRE)) texto.Anade(Nombre_Baliza).Anade_Texto("  ");
  if (std::fabs(Coord.Altitud) > 1.0f) {
    DString a;
    Texto_Altitud(a);
    texto.Anade(a).Anade_Texto("  ");
  }
  DString c;
  Coord.Texto(c, false);
  texto.Anade(c).Anade_Texto("  ");
  if (!Descripcion.Es_Vacia() && !(Presentacion & PRESENTA_DESCRIPCION)) {
    if (!texto.Es_Vacia()) texto.Anade_Texto("\r\n");
    texto.Anade(Descripcion);
  }
  if (config && config->Multiples_WaypointFiles.Valor() && Padre() && !Padre()->Fichero.Es_Vacio()) {
    if (!texto.Es_Vacia()) texto.Anade_Texto("\r\n");
    texto.Anade(Padre()->Fichero.Nombre());
  }
}

// Only the name, the description and the symbol are cleared; position, colours, font and
// attachments stay.
void TBaliza::Vacia() {
  Nombre_Baliza.Vacia();
  Descripcion.Vacia();
  Simbolo.Vacia();
  Simbolo_Garmin = -1;
  Bitmap_Simbolo = nullptr;
  Simbolo_Fallido = 0;
}

// No format means WPT, written with mode 1 and datum 0. LeeStream reads its single W line with the
// same pair, so the two have to change together. For GPX a whole document is built around this one
// waypoint. An unknown format gives 0 and leaves error untouched.
int TBaliza::Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) {
  if (!formato || Compara_Sin_Mayusculas(formato, "WPT") == 0) return Lineas_WPT(f, 1, 0) ? 1 : 0;
  if (Compara_Sin_Mayusculas(formato, "GPX") == 0) {
    TItemXML raiz("gpx");
    raiz.Pon_Atributo(false);
    balizas::Cabecera_GPX(raiz, nullptr, nullptr);
    if (!Escribe_GPX(raiz, "wpt", error)) return 0;
    const std::string doc = TEstadoXML::Texto_Documento(raiz);
    return f.Graba_Bloque(doc.data(), int64_t(doc.size())) ? 1 : 0;
  }
  return 0;
}

int TBaliza::LeeStream(TFicheroQOR& f, const char* formato, DString& error) {
  if (formato && Compara_Sin_Mayusculas(formato, "WPT") != 0) return 0;
  DString linea;
  Lee_Linea_Entera(f, linea, true);
  return Lee_Linea_W(linea.Texto(), 0, error, 1) ? 1 : 0;
}

bool TBaliza::Valida(DString& error) {
  if (Coord.Es_Valida()) return true;
  error = "Error in Coordinates";
  return false;
}

void TBaliza::Cambia_Datum(int de, int a) {
  Coord.Cambia_Datum(de, a);
  // Tramo is given the same change, as otherwise it would stay in the old datum while the waypoint
  // is in the new one.
  if (Tramo) Tramo->Cambia_Datum(de, a);
}

// The two lambdas leave the final text to Formatea_Valor_Campo, with the unit when asked; cases
// that return directly have already set what they give. Data and Data2 point at the waypoint's own
// objects and not at copies, so they must not be used after it changes or is destroyed. An
// exception is caught and turned into a text and a false result.
bool TBaliza::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  try {
    v.Texto.Vacia();
    v.valor = 0;
    auto formatea = [&] {
      Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
      return true;
    };
    auto numero = [&](double x) {
      v.Pon_Valor(x);
      return formatea();
    };
    switch (id) {
      case 701: v.Texto = Nombre_Baliza; return formatea();
      case 702: v.Texto = Descripcion; return formatea();
      case 703:
        if (Simbolo.Es_Vacia()) {
          v.Texto = Texto_Sin_Simbolo();
        } else {
          TStringNomFitx f;
          Busca_Fichero_Simbolo(Simbolo.Texto(), f, Padre() ? &Padre()->Fichero : nullptr);
          v.Texto = f.Texto();
        }
        if (Carga_Simbolo()) v.Data = Bitmap_Simbolo;
        return true;
      case 704: v.Texto = Simbolo; return formatea();
      case 705:
        Coord.Texto(v.Texto, false);
        v.Data2 = &Coord;
        return true;
      case 706:
        // The zoom level is kept a hundred times larger than the field's value: 150 is given as
        // 1.5, and Asigna_Val_Campo multiplies by 100 again. Below 0.0001 no level is set and a
        // fixed text is given.
        if (Nivel_Zoom >= 0.0001f) return numero(Nivel_Zoom * 0.01);
        v.Texto = Idioma_DorodEDE.Texto(143);
        return false;
      case 707: return numero(Coord.Altitud);
      case 708: return numero(Color_Texto.valor);
      case 709:
        if (Texto_Transparente) {
          v.Texto = Idioma_DorodEDE.Texto(54);
          return true;
        }
        return numero(Color_Fondo.valor);
      case 711:
        v.Pon_Valor(Posicion_Texto);
        if (Posicion_Texto >= 0 && Posicion_Texto <= 4) v.Texto = Texto_Posicion(Posicion_Texto);
        return true;
      case 713: return numero(Distancia);
      case 714: Coord.Texto_X(v.Texto); return false;
      case 715: Coord.Texto_Y(v.Texto); return false;
      case 716:
        if (Fuente) {
          char cara[sizeof Fuente->lfFaceName + 1];
          std::memcpy(cara, Fuente->lfFaceName, sizeof Fuente->lfFaceName);
          cara[sizeof Fuente->lfFaceName] = 0;
          v.Texto = cara;
          v.Data2 = Fuente;
        } else {
          v.Texto = Idioma_Balizas.Texto(18);
        }
        return true;
      case 717:
        if (Adjuntos) {
          v.Texto = Adjuntos->Texto_Nombres();
          v.Data2 = Adjuntos;
        }
        return formatea();
      case 718: return numero((Presentacion & PRESENTA_NOMBRE) ? 1 : 0);
      case 719: return numero((Presentacion & PRESENTA_DESCRIPCION) ? 1 : 0);
      case 721: return numero((Presentacion & PRESENTA_SIMBOLO) ? 1 : 0);
      case 720: return numero((Presentacion & PRESENTA_ALTITUD) ? 1 : 0);
      case 723: return numero((Presentacion & PRESENTA_ENLACE) ? 1 : 0);
      case 722: v.Texto = Enlace; return formatea();
      case 1306: return numero(Velocidad);
      case 1401: return numero(Radio);
      default: break;
    }
    // This field only groups the subfields added in Retorna_Lista_Campos, so it has no value of
    // its own and the text stays empty.
    if (id == Id_Campo_Vista()) return true;
    if (id == Id_Campo_Base_Datos()) {
      v.Texto = Id_Base_Datos;
      return true;
    }
    if (Datos_DBF) return Datos_DBF->Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
    v.Texto = "Internal Error";
    return false;
  } catch (...) {
    v.Texto = "Undef. error in TBaliza::Retorna_Val_Campo_Global";
    return false;
  }
}

bool TBaliza::Anyade_Limites(TRectCoord& rect) {
  // The radius widens the limits so that the whole circle fits and not just its centre; a negative
  // radius counts as 0.
  rect.Anyade_Punto(Coord, Radio > 0 ? double(Radio) : 0.0, true);
  return true;
}

bool TBaliza::Copia_En(int tipo, TElementoGPS* destino) {
  if (tipo != TIPO_ELEM_BALIZA) return false;
  auto* b = dynamic_cast<TBaliza*>(destino);
  if (!b) return false;
  b->Copia(*this);
  return true;
}

void TBaliza::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  if (!Adjuntos) return;
  for (int i = 0; i < Adjuntos->Num_Elems(); ++i)
    if (Adjuntos->Existe(i)) lista.Inserta(&Adjuntos->Elem(i), -1);
}

int TBaliza::Num_Hijos() { return Adjuntos ? Adjuntos->Num_Elems() : 0; }

void TBaliza::Icono(int& indice, DString& fichero) {
  indice = -1;
  TStringNomFitx f;
  if (!Simbolo.Es_Vacia() && Busca_Fichero_Simbolo(Simbolo.Texto(), f, Padre() ? &Padre()->Fichero : nullptr))
    fichero = f.Texto();
  else
    fichero.Vacia();
}

// Fields 704, 714, 715 and 1306 can be asked for by id but are not listed here. A new editable
// field needs its place here, in Retorna_Val_Campo_Global, in Es_Campo_Editable and in
// Asigna_Val_Campo.
void TBaliza::Retorna_Lista_Campos(TCampos& campos) {
  campos.Anyade_Campo(701);
  campos.Anyade_Campo(702);
  campos.Anyade_Campo(722);
  TDatosCampo* vista = campos.Anyade_Campo(Id_Campo_Vista());
  for (int id : {718, 719, 720, 721, 723}) vista->Anyade_Subcampo(id);
  for (int id : {716, 703, 705, 706, 707, 708, 709, 711, 713, 1401, 717}) campos.Anyade_Campo(id);
  campos.Anyade_Campo(Id_Campo_Base_Datos());
  if (Datos_DBF) Datos_DBF->Retorna_Lista_Campos(campos);
}

bool TBaliza::Es_Campo_Editable(int id) {
  if (id == 701 || id == 702 || id == 703 || (id >= 705 && id <= 709) || id == 711 || (id >= 716 && id <= 723) ||
      id == 1401 || id == Id_Campo_Base_Datos())
    return true;
  return Datos_DBF ? Datos_DBF->Es_Campo_Editable(id) : false;
}

bool TBaliza::Asigna_Val_Campo(int id, const TValCampo& v) {
  // Only whether the number is odd matters: 1 and -1 both set the bit, 0 and 2 clear it. The other
  // bits of Presentacion stay as they are.
  auto bit = [&](uint8_t b) {
    if (v.Valor_Entero() % 2 != 0)
      Presentacion = uint8_t(Presentacion | b);
    else
      Presentacion = uint8_t(Presentacion & ~b);
  };
  switch (id) {
    case 701: Nombre_Baliza = v.Texto; break;
    case 702: Descripcion = v.Texto; break;
    case 722: Enlace = v.Texto; break;
    case 703:
    case 704: {
      // The text for "no symbol" and an empty one both clear it. Otherwise only the bare name is
      // kept, "sym/Peak.png" becoming "Peak", because field 703 gives out a file path while the
      // cache and the search work with symbol names.
      if (v.Texto == Texto_Sin_Simbolo() || v.Texto.Es_Vacia())
        Simbolo.Vacia();
      else
        Simbolo = TStringNomFitx(v.Texto).Nombre_Sin_Extension();
      Bitmap_Simbolo = nullptr;
      Simbolo_Fallido = 0;
      Carga_Simbolo();
      break;
    }
    case 705:
    case 713: break;
    case 706: Nivel_Zoom = float(v.Texto.Real() * 100); break;
    // A number given with the value is already in metres (the property grid
    // converts it, the undo of a field keeps it); a text alone is in the user's unit.
    case 707:
      Coord.Altitud = float(v.Valor_Asignado ? v.Valor() : Unidades.De_Unidad_Usuario(v.Texto.Real(), MAGNITUD_ALTITUD));
      break;
    case 708: Color_Texto = TColorIG(uint32_t(v.Texto.Entero())); break;
    case 709:
      // Transparency has no field of its own: it is one special text of the background colour
      // field. Choosing it keeps Color_Fondo, and any other value is read as a colour and makes
      // the text opaque.
      if (v.Texto == Idioma_DorodEDE.Texto(54)) {
        Texto_Transparente = 1;
      } else {
        Texto_Transparente = 0;
        Color_Fondo = TColorIG(uint32_t(v.Texto.Entero()));
      }
      break;
    case 711:
      for (int p = 0; p <= 4; ++p)
        if (v.Texto == Texto_Posicion(p)) {
          Posicion_Texto = p;
          break;
        }
      break;
    case 716:
      if (!Fuente && v.Data2) Fuente = new LOGFONT(*static_cast<const LOGFONT*>(v.Data2));
      break;
    case 717: {
      // The container in Data2 is taken over, not copied, and the waypoint will delete it; a null
      // one removes the attachments. The comparison is essential because Retorna_Val_Campo_Global
      // gives out Adjuntos itself: without it, a value handed back unchanged would be deleted and
      // then kept.
      auto* c = static_cast<TContenedor*>(v.Data2);
      if (c != Adjuntos) {
        delete Adjuntos;
        Adjuntos = c;
        if (Adjuntos) Adjuntos->Propietario = this;
      }
      break;
    }
    case 718: bit(PRESENTA_NOMBRE); break;
    case 719: bit(PRESENTA_DESCRIPCION); break;
    case 721: bit(PRESENTA_SIMBOLO); break;
    case 720: bit(PRESENTA_ALTITUD); break;
    case 723: bit(PRESENTA_ENLACE); break;
    case 1401: Radio = float(Unidades.De_Unidad_Usuario(v.Texto.Real(), Tipo_Magnitud_Campo(1401))); break;
    default:
      if (id == Id_Campo_Base_Datos()) {
        Id_Base_Datos = v.Texto;
        break;
      }
      return Datos_DBF ? Datos_DBF->Asigna_Val_Campo(id, v) : false;
  }
  // Reached by the fields kept in the waypoint itself. Those passed on to Datos_DBF return earlier
  // and do not mark the waypoint here.
  Marca_Modificado();
  return true;
}

int TBaliza::Opciones_Campo(int id, VectorP<TValCampo>& opciones) {
  if (id == 703) return 0;
  // The text of each option has to come from Texto_Posicion, because Asigna_Val_Campo recognises
  // the choice by that text and not by its number.
  if (id == 711) {
    for (int p = 0; p <= 4; ++p) {
      auto* o = new TValCampo;
      o->Pon_Valor(p);
      o->Texto = Texto_Posicion(p);
      opciones.Inserta(o, -1);
    }
    return 1;
  }
  return Datos_DBF ? Datos_DBF->Opciones_Campo(id, opciones) : 0;
}

bool TBaliza::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  // A photo is accepted only while it is being dropped; Anyade_Elemento then does the attaching.
  return soltando && elem && elem->Tipo == TIPO_ELEM_FOTO;
}

// A waypoint with an altitude of 0 or more keeps it when moved, whatever coord brings: one at 850
// m moved to a point at 0 stays at 850. With a negative altitude it takes the one of the new
// position.
void TBaliza::Mueve_a(const TPuntoCoord& coord) {
  const float vieja = Coord.Altitud;
  Coord = coord;
  if (vieja >= 0) Coord.Altitud = vieja;
  Marca_Modificado();
}

int TBaliza::Anyade_Elemento(TElementoGPS* elem, int) {
  // Only the photo's file name is added to the attachments. The element itself is not stored, so
  // it does not pass to the waypoint.
  if (elem && elem->Tipo == TIPO_ELEM_FOTO) {
    if (!Adjuntos) Adjuntos = new TContenedor(this);
    Adjuntos->Anyade_Fichero(elem->Fichero.Texto(), nullptr, 0);
    Marca_Modificado();
  }
  return 0;
}

// Stores this waypoint's look in the settings from which the constructor and W_Necesaria take
// their defaults. It affects waypoints created later and which ones get a w line; the members of
// existing waypoints do not change. Without a font of its own, or with text position 0, the
// corresponding setting is kept.
void TBaliza::Predetermina() {
  if (!config) return;
  config->Simbolo.Set_Valor(Simbolo.Texto());
  config->Texto_Transp.Set_Valor(Texto_Transparente != 0);
  config->Color_Fondo.Set_Valor(int(Color_Fondo.valor));
  config->Color_Balizas.Set_Valor(int(Color_Texto.valor));
  if (Fuente) config->Fuente_Balizas.Set_Fuente(*Fuente);
  config->PresentationMode.Set_Valor(Presentacion);
  if (Posicion_Texto != 0) config->TextPos.Set_Valor(Posicion_Texto);
}

// Bit 1 of flags swaps commands 457 and 453 and the last submenu for 455, and bit 2 adds 123.
bool TBaliza::Crea_Menu_Contextual(TVectorComandas& m, int flags) {
  const bool primera = (flags & 1) != 0;
  const bool segunda = (flags & 2) != 0;
  m.Anyade_Comanda(451, true);
  m.Anyade_Comanda(452);
  if (!primera) m.Anyade_Comanda(457);
  if (!Enlace.Es_Vacia()) m.Anyade_Comanda(583, true);
  if (Adjuntos && Adjuntos->Num_Elems() > 0 && Adjuntos->Existe(Adjuntos->Primer_Indice())) {
    // The path is resolved on a copy, so the name stored in the attachment stays as it was. The
    // menu shows only the file name, while the command receives the resolved path.
    auto ruta = [this](const TFitxCont& f) {
      TStringNomFitx r(f.Fichero);
      Adjuntos->Resuelve_Ruta(r);
      return DString(r.Texto());
    };
    // A single attachment becomes a direct entry; several are gathered in a submenu under the same
    // caption.
    if (Adjuntos->Num_Elems() == 1) {
      const TFitxCont& f = Adjuntos->Elem(Adjuntos->Primer_Indice());
      DString caption(Idioma_DorodEDE.Texto(137));
      caption.Anade(f.Fichero.Nombre());
      m.Anyade_Comanda(150, true, caption.Texto(), ruta(f).Texto());
    } else {
      auto* sub = new TVectorComandas;
      for (int i = 0; i < Adjuntos->Num_Elems(); ++i) {
        if (!Adjuntos->Existe(i)) continue;
        const TFitxCont& f = Adjuntos->Elem(i);
        sub->Anyade_Comanda(150, false, f.Fichero.Nombre().Texto(), ruta(f).Texto());
      }
      m.Anyade_Submenu(Idioma_DorodEDE.Texto(137), sub);
    }
  }
  m.Anyade_Comanda(kComanda_Separador);
  if (primera) m.Anyade_Comanda(455);
  if (segunda) m.Anyade_Comanda(123);
  m.Anyade_Comanda(kComanda_Separador);
  if (!primera) {
    auto* sub = new TVectorComandas;
    sub->Anyade_Comanda(454);
    m.Anyade_Submenu(Idioma_DorodEDE.Texto(96), sub);
    m.Anyade_Comanda(453);
  }
  return true;
}
