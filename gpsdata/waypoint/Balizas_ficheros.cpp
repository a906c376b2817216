// Waypoint list files: the own text format, OziExplorer waypoint files,
// Magellan waypoint files, GPX and LOC, chosen by extension; and the streams
// of a list stored inside another file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Balizas.h"
#include "Punt_grados.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Enteros.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Lineas_texto.h"
#include "Monitor_proc.h"
#include "Temps.h"
#include "Xml_qor.h"

namespace balizas {
// Defined at the end of the file and declared here because Abre_Ex needs it earlier.
TLectorBalizas Lector_Balizas(const char* nombre);
}

namespace {

constexpr const char* kDesconocido = "Unknown file format: ";

DString Texto_Con_Nombre(const char* formato, const char* nombre) {
  // The language text carries one "%s"; a damaged text with other
  // conversions must not reach printf.
  std::string f(formato ? formato : "");
  const size_t p = f.find("%s");
  if (p == std::string::npos) return DString(f.c_str()).Anade_Texto(" ").Anade_Texto(nombre);
  // The name is spliced in as plain text, so a "%" in it has no effect: "No %s!" with "a%d.wpt"
  // gives "No a%d.wpt!". Without a "%s" the name is appended after a space.
  return DString((f.substr(0, p) + nombre + f.substr(p + 2)).c_str());
}

DString No_Abre(const char* nombre) { return Texto_Con_Nombre(Idioma_DorodEDE.Texto(50), nombre); }
DString No_Crea(const char* nombre) { return Texto_Con_Nombre(Idioma_DorodEDE.Texto(51), nombre); }

bool Es_Ext(const char* nombre, const char* ext) { return TStringNomFitx(nombre).Es_Extension(ext); }

// Opens a file for a safe save: the old file is replaced only by a complete new one.
bool Abre_Para_Grabar(TFicheroQOR& f, const char* nombre) {
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) return false;
  f.Pon_Separador_Salida(0);
  return true;
}

// Closes a safe save; false (old file kept) when anything failed.
bool Cierra_Grabacion(TFicheroQOR& f, bool ok) {
  // The failure must be on record before the close, which is when the new file would take the
  // place of the old. Cierra stands first in the return so that the file is closed even when ok is
  // false.
  if (!ok) f.Marca_Error_Escritura();
  return f.Cierra() && ok;
}

// ---- Magellan sentences ----

unsigned Suma_NMEA(const char* cuerpo, size_t n) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s ^= static_cast<unsigned char>(cuerpo[i]);
  return s;
}

// dd(d)mm.mmm with the minutes to the nearest thousandth; a carry to 60
// minutes goes to the degrees.
std::string Grados_Minutos(double v, int digitos) {
  // The sign is dropped here; the caller writes the hemisphere letter from the original value.
  v = std::fabs(v);
  if (!(v <= 360)) v = 0;  // no position: nothing to convert
  int grados = int(v);
  // A degree is 60 x 1000 thousandths of a minute. 41.5 gives 30000 and "4130.000"; 2.25 with
  // three digits gives "00215.000". 41.999999 rounds to 60000, which the carry turns into
  // "4200.000" instead of a minute field of 60.
  long milesimas = std::lround((v - grados) * 60000.0);
  if (milesimas >= 60000) {
    milesimas -= 60000;
    ++grados;
  }
  char b[32];
  std::snprintf(b, sizeof b, "%0*d%02ld.%03ld", digitos, grados, milesimas / 1000, milesimas % 1000);
  return b;
}

// A text as a sentence field: a separator, a checksum mark or a line break
// inside it would shift or cut the fields that follow.
std::string Campo_NMEA(const DString& t) {
  std::string s(t.Texto());
  for (char& c : s)
    if (c == ',' || c == '*' || c == '$' || c == '\r' || c == '\n') c = ' ';
  return s;
}

// Metres; a larger altitude is a damaged field (and past what a float holds).
constexpr double kAltitud_Maxima_Magellan = 1e7;

bool Lee_Grados_Minutos(const DString& t, const DString& hemisferio, double& out) {
  char* fin = nullptr;
  const double v = std::strtod(t.Texto(), &fin);
  // dddmm.mmm of a place on the globe: 180 degrees at most.
  if (t.Es_Vacia() || *fin != 0 || !(std::fabs(v) <= 18000)) return false;
  // "4130.000" is 4130: degrees 41, minutes 4130 - 4100 = 30, so 41.5; with S or W it becomes
  // -41.5.
  const int grados = int(v / 100);
  out = grados + (v - grados * 100) / 60.0;
  const char h = hemisferio.Caracter(0);
  if (h == 'S' || h == 's' || h == 'W' || h == 'w') out = -out;
  // Another letter, or none, makes the field invalid, although out has already been written by
  // then.
  return h == 'N' || h == 'n' || h == 'S' || h == 's' || h == 'E' || h == 'e' || h == 'W' || h == 'w';
}

}  // namespace

namespace balizas {
namespace {
// Guards the two functions below, which may be replaced while another thread is converting
// symbols.
std::mutex mutex_magellan;
TCodigoMagellan codigo_magellan;
TSimboloMagellan simbolo_magellan;
}  // namespace
void Registra_Simbolos_Magellan(TCodigoMagellan codigo, TSimboloMagellan simbolo) {
  std::lock_guard<std::mutex> l(mutex_magellan);
  codigo_magellan = std::move(codigo);
  simbolo_magellan = std::move(simbolo);
}
DString Codigo_Magellan(const char* simbolo) {
  TCodigoMagellan f;
  {
    // The function is copied under the lock and called after it is released. A converter that
    // itself registers or looks up symbols would otherwise block on this non-recursive mutex.
    std::lock_guard<std::mutex> l(mutex_magellan);
    f = codigo_magellan;
  }
  DString c;
  // "ai" covers three cases: no converter, a converter that does not know the symbol, and one that
  // answers with an empty code.
  if (!f || !f(simbolo ? simbolo : "", c) || c.Es_Vacia()) c = "ai";
  return c;
}
DString Simbolo_De_Magellan(const char* codigo) {
  TSimboloMagellan f;
  {
    std::lock_guard<std::mutex> l(mutex_magellan);
    f = simbolo_magellan;
  }
  DString s;
  // The text is cleared on failure, so that a half-written name is not taken for a symbol.
  if (!f || !f(codigo ? codigo : "", s)) s.Vacia();
  return s;
}
}  // namespace balizas

// ---------------------------------------------------------------------------
// Own text format

bool TBalizas::Escribe_WPT(TFicheroQOR& f, DString& error, TMonitorProc* monitor) {
  // The datum and mode lines must come before the waypoints, because Lee_WPT reads each waypoint
  // with the values seen so far.
  std::string s = "G  ";
  s += Lista_Datums.Datum_Configurado().Nombre.Texto();
  s += "\r\n";
  const int modo = config ? config->Sistema_Guardar.Valor() : 1;
  // Mode 0 is left out because the reader starts from it. Without a configuration the mode is 1,
  // which is written.
  if (modo != 0) s += "U  " + std::to_string(modo) + "\r\n";
  TRectCoord r;
  Anyade_Limites(r);
  // These bounds let a bounds-only read stop here without going through the waypoints.
  if (r.Valido) {
    double lon1, lat1, lon2, lat2;
    r.Limites_Grados(lon1, lat1, lon2, lat2);
    char b[200];
    std::snprintf(b, sizeof b, "z  %.6f,%.6f,%.6f,%.6f\r\n", lon1, lat1, lon2, lat2);
    s += b;
  }
  // A database linked now takes precedence over the name remembered from the file. The remembered
  // name is written when the link could not be made, so saving does not lose it.
  if (Base_Datos)
    s += std::string("D  ") + Base_Datos->Fichero.Texto() + "\r\n";
  else if (!Nombre_Base_Datos.Es_Vacia())
    s += std::string("D  ") + Nombre_Base_Datos.Texto() + "\r\n";
  if (!f.Graba_Bloque(s.data(), int64_t(s.size()))) return false;
  if (monitor) monitor->Inicia(Num_Balizas());
  for (int i = 0; i < Balizas.Num_Elems(); ++i) {
    if (!Balizas.Existe(i)) continue;
    if (!Balizas.Elem(i).Lineas_WPT(f, modo, -1)) return false;
    if (monitor) {
      monitor->Avanza(1);
      // Leaves error empty; Graba_WPT_Fichero then asks the monitor and reports no error for a
      // cancelled save.
      if (monitor->Cancelado()) return false;
    }
  }
  (void)error;
  return f.Graba_Bloque("\r\n\r\n", 4);
}

bool TBalizas::Lee_WPT(TFicheroQOR& f, DString& error, TMonitorProc* monitor, bool solo_limites) {
  DString linea;
  // Whole lines: a name or description may hold ';', which is a comment only
  // at the start of a line.
  bool hay = Lee_Linea_Entera(f, linea, true);
  // The first line decides the format and has been consumed by now, so it is handed on to Lee_Ozi.
  if (hay && linea.Compara_N("OziExplorer", 11) == 0) {
    const bool ok = Lee_Ozi(f, linea, error);
    Desmarca_Modificado();
    return ok;
  }
  Ozi = false;
  // Empties the waypoints alone: TBalizas::Vacia would also clear Fichero, which Abre_Ex has just
  // set.
  Balizas.Vacia();
  int datum = -1, modo = 0;
  DString base_datos;
  bool todo_bien = true;
  TBaliza* ultima = nullptr;
  // Progress is counted in bytes of the file, held down to what the monitor's 32-bit counter can
  // take.
  if (monitor) monitor->Inicia(int32_t(std::min<int64_t>(f.Tamano64(), INT32_MAX)));
  int64_t leido = f.Posicion64();
  // Whether any line of the format came: a file of another kind under this
  // extension gives none and must not open as an empty list.
  bool del_formato = false;
  for (; hay; hay = Lee_Linea_Entera(f, linea, true)) {
    // strchr also finds the terminating zero of its text, so without the first test an empty line
    // would count as a line of the format.
    if (linea.Caracter(0) != 0 && std::strchr("GUzmWD", linea.Caracter(0))) del_formato = true;
    // The value starts after the letter and one more character, and is then trimmed: "G  WGS 84"
    // gives "WGS 84". Lines of two characters or fewer have an empty value.
    DString valor = linea.Longitud() > 2 ? linea.Subcadena_Longitud(2, linea.Longitud() - 2) : DString();
    valor.Corta_En('\n');
    valor.Quita_Espacios();
    switch (linea.Caracter(0)) {
      case 'G': datum = Lista_Datums.Busca_Nombre(valor.Texto()); break;
      case 'U': modo = int(valor.Entero()); break;
      case 'z':
        // The bounds line matters to a bounds-only read alone; in a full read Abre works them out
        // from the waypoints. If it does not hold four numbers, reading goes on.
        if (solo_limites) {
          Vector<DString> c(4, 4);
          valor.Trocea(",", c, -1, false);
          if (c.Num_Elems() == 4) {
            Limites.Asigna_Grados(c.Elem(0).Real(), c.Elem(1).Real(), c.Elem(2).Real(), c.Elem(3).Real());
            return true;
          }
        }
        break;
      case 'm':
      case 'W': {
        auto* b = new TBaliza(this);
        const bool ok = linea.Caracter(0) == 'W' ? b->Lee_Linea_W(linea.Texto(), datum, error, modo)
                                                 : b->Lee_Linea_m(linea.Texto(), datum, error, modo);
        // A damaged waypoint line does not stop the read: the remaining ones are still loaded, and
        // the result is false at the end.
        if (ok) {
          Inserta_Baliza(b, -1, false);
          ultima = b;
        } else {
          delete b;
          todo_bien = false;
        }
        break;
      }
      case 'w':
      case 't':
        // These lines continue the last waypoint that was read, so they are ignored before the
        // first one.
        if (ultima) ultima->Lee_Linea_w(linea.Texto());
        break;
      case 'a':
        if (ultima) ultima->Lee_Linea_Adjunto(linea.Texto());
        break;
      case 'D': base_datos = valor; break;
      default: break;
    }
    if (monitor) {
      // Cancelling leaves the waypoints read so far in the list.
      if (monitor->Cancelado()) return false;
      const int64_t ahora = f.Posicion64();
      monitor->Avanza(int32_t(ahora - leido));
      leido = ahora;
    }
  }
  Desmarca_Modificado();
  // The name is kept even when the link fails, so saving writes it back.
  Nombre_Base_Datos = base_datos;
  // Linked after the loop, because the rows of the database belong to the waypoints by position
  // and those must already be there.
  if (!base_datos.Es_Vacia() && !balizas::Enlaza_Base_Datos(*this, base_datos.Texto(), error)) return false;
  // Keeps a more exact text if a waypoint line left one.
  if (!todo_bien && error.Es_Vacia()) error = "Error in WPT file";
  // A list saved empty still opens, since Escribe_WPT writes a "G" line even without waypoints.
  if (todo_bien && !del_formato && Num_Balizas() == 0) {
    error = balizas::Error_Sin_Balizas;
    return false;
  }
  return todo_bien;
}

// ---------------------------------------------------------------------------
// OziExplorer waypoint files (read only)

bool TBalizas::Lee_Ozi(TFicheroQOR& f, const DString& primera, DString& error) {
  // Set before the checks, and tested by Gravate_Como and Se_Guarda_En_Su_Fichero so that the file
  // is not overwritten in the own format.
  Ozi = true;
  if (primera != "OziExplorer Waypoint File Version 1.1" && primera != "OziExplorer Waypoint File Version 1.0") {
    error = "Unknown OziExplorer waypoint format";
    return false;
  }
  DString linea;
  Lee_Linea_Entera(f, linea, false);
  // The second line names the datum in which the positions that follow are given; without a known
  // one they could not be placed, so the read fails.
  const int datum = Lista_Datums.Busca_Nombre(linea.Texto());
  if (datum < 0) {
    error = Idioma_DorodEDE.Texto(56);
    error.Anade(linea);
    return false;
  }
  // The third and fourth lines are read past; the waypoints start on the fifth.
  Lee_Linea_Entera(f, linea, false);
  Lee_Linea_Entera(f, linea, false);
  // OziExplorer files have no comments: a ';' belongs to the name.
  while (Lee_Linea_Entera(f, linea, false)) {
    auto* b = new TBaliza(this);
    bool fuera = false;
    // Other damage than a position off the earth ends the read with false, and the waypoints
    // already inserted stay in the list.
    if (!b->Lee_Linea_Ozi(linea.Texto(), datum, error, &fuera)) {
      delete b;
      // A position off the earth is damage in one line: the rest still reads.
      if (fuera) continue;
      return false;
    }
    Inserta_Baliza(b, -1, false);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Magellan waypoint files

bool TBalizas::Escribe_Magellan(const char* nombre, DString& error) {
  TFicheroQOR f;
  if (!Abre_Para_Grabar(f, nombre)) {
    error = No_Crea(nombre);
    return false;
  }
  std::string s = "$PMGNFMT,%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII\r\n";
  for (int i = 0; i < Balizas.Num_Elems(); ++i) {
    if (!Balizas.Existe(i)) continue;
    const TBaliza& b = Balizas.Elem_Const(i);
    // Converted on a copy, so that saving does not move the waypoint in the list. The letters N,
    // S, E and W below follow the signs after the conversion.
    TPuntoCoord c = b.Coord;
    c.Cambia_Datum(-1, 0);
    // Altitudes below -200 are written as 0.
    const int alt = b.Coord.Altitud < -200 ? 0 : Entero_O(b.Coord.Altitud, 0);
    std::string cuerpo = "PMGNWPL," + Grados_Minutos(c.Latitud, 2) + (c.Latitud < 0 ? ",S," : ",N,") +
                         Grados_Minutos(c.Longitud, 3) + (c.Longitud < 0 ? ",W," : ",E,") +
                         std::to_string(alt) + ",M," + Campo_NMEA(b.Nombre_Mayusculas()) + "," +
                         Campo_NMEA(b.Descripcion) + "," + Campo_NMEA(balizas::Codigo_Magellan(b.Simbolo.Texto()));
    char suma[8];
    std::snprintf(suma, sizeof suma, "*%02X\r\n", Suma_NMEA(cuerpo.data(), cuerpo.size()));
    // "$" and "*" are added around the text after its checksum is taken, as they are not part of
    // it.
    s += "$" + cuerpo + suma;
  }
  // The checksum is fixed text, so it has to be worked out again if the sentence changes.
  s += "$PMGNCMD,END*3D\r\n";
  // The whole file is built in memory and written as one block, so there is a single write result
  // to check.
  const bool ok = f.Graba_Bloque(s.data(), int64_t(s.size()));
  if (!Cierra_Grabacion(f, ok)) {
    error = No_Crea(nombre);
    return false;
  }
  return true;
}

bool TBalizas::Lee_Magellan(const char* nombre, DString& error) {
  // Set before the file is opened, so the list carries this name even if the read fails.
  Fichero.Asigna(nombre);
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = No_Abre(nombre);
    return false;
  }
  int leidas = 0;
  DString linea;
  while (!f.Fin_Fichero()) {
    // The raw line: a sentence's fields may hold ';'.
    f.Lee_Linea_Cruda(linea);
    linea.Quita_Saltos();
    linea.Quita_Blancos();
    if (linea.Compara_N("$PMGNWPL", 8) != 0) continue;
    // $<body>*HH
    const std::string t(linea.Texto());
    // The last asterisk is the one before the checksum. A sentence without any is accepted
    // unchecked.
    const size_t asterisco = t.rfind('*');
    if (asterisco != std::string::npos) {
      unsigned esperada = 0;
      // Two hexadecimal digits must follow. In "$AB*03" the asterisk is at 3 and the length is 6,
      // which just suffices; the body is the 2 characters from position 1, and 41 xor 42 in
      // hexadecimal is 03.
      if (asterisco + 3 > t.size() || std::sscanf(t.c_str() + asterisco + 1, "%2x", &esperada) != 1 ||
          esperada != Suma_NMEA(t.data() + 1, asterisco - 1)) {
        error = "Checksum error in NMEA sentence";
        return false;
      }
    }
    // Without "$" and checksum, so field 0 is the sentence name and the data start at field 1:
    // latitude and letter, longitude and letter, altitude and unit, name, description, symbol.
    const DString cuerpo(std::string_view(t).substr(1, asterisco == std::string::npos ? t.npos : asterisco - 1));
    Vector<DString> c(12, 10);
    cuerpo.Trocea(",", c, -1, true);
    auto* b = new TBaliza(this);
    double lat = 0, lon = 0;
    double alt = c.Num_Elems() > 5 ? c.Elem(5).Real() : 0.0;
    // Altitudes in feet become metres: 100 F gives 30.48.
    if (c.Num_Elems() > 6 && (c.Elem(6) == "F" || c.Elem(6) == "f")) alt *= 0.3048;
    // The fields up to the name are required; description and symbol may be missing. One bad
    // sentence fails the whole file, though the waypoints inserted before it remain.
    if (c.Num_Elems() < 8 || !Lee_Grados_Minutos(c.Elem(1), c.Elem(2), lat) ||
        !Lee_Grados_Minutos(c.Elem(3), c.Elem(4), lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180 ||
        !(std::fabs(alt) <= kAltitud_Maxima_Magellan)) {
      delete b;
      error = "Error reading Magellan wpts file.";
      return false;
    }
    b->Coord = TPuntoCoord(lon, lat, float(alt));
    // The reverse of the conversion in Escribe_Magellan: the file's positions are brought to the
    // configured datum.
    b->Coord.Cambia_Datum(0, -1);
    b->Nombre_Baliza = c.Elem(7);
    b->Descripcion = c.Num_Elems() > 8 ? c.Elem(8) : DString();
    if (c.Num_Elems() > 9) b->Simbolo = balizas::Simbolo_De_Magellan(c.Elem(9).Texto());
    Inserta_Baliza(b, -1, false);
    ++leidas;
  }
  // What counts is what this file gave, not what the list held before.
  if (leidas == 0) {
    error = balizas::Error_Sin_Balizas;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// GPX and LOC

bool TBalizas::Escribe_GPX_Fichero(const char* nombre, DString& error) {
  TItemXML raiz("gpx");
  raiz.Pon_Atributo(false);
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // The points are written in WGS 84: so are their bounds.
  TRectCoord r;
  // Anyade_Limites also answers true for waypoints without a position, so Valido decides whether
  // there are bounds to write.
  const bool hay = Anyade_Limites(r) && r.Valido;
  if (hay) r.Cambia_Datum(-1, 0);
  balizas::Cabecera_GPX(raiz, &ahora, hay ? &r : nullptr);
  // The whole tree is built before the file is touched, so a waypoint that cannot be written
  // leaves the old file alone.
  if (!Escribe_Elementos_XML(raiz, "wpt", error)) return false;
  TEstadoXML estado;
  return estado.Graba_Fichero(nombre, raiz, error);
}

bool TBalizas::Lee_GPX_Fichero(const char* nombre, DString& error, TMonitorProc* monitor) {
  TItemXML raiz;
  TEstadoXML estado;
  if (!estado.Lee_Fichero(nombre, raiz, error, monitor)) return false;
  // The name of the root is compared without regard to case. Fichero is set further down, once the
  // points have been read, so a refused file does not rename the list.
  if (raiz.Nombre.Compara_Sin_Mayusculas("gpx") != 0) {
    error = "Not a GPX file: ";
    error.Anade_Texto(nombre);
    return false;
  }
  if (!Lee_Elementos_XML(raiz, "wpt", error)) return false;
  Fichero.Asigna(nombre);
  return true;
}

bool TBalizas::Lee_LOC(const char* nombre, DString& error) {
  TItemXML raiz;
  TEstadoXML estado;
  if (!estado.Lee_Fichero(nombre, raiz, error)) return false;
  for (int i = 0; i < raiz.Num_Hijos(); ++i) {
    const TItemXML* w = raiz.Hijo(i);
    if (!w || w->Nombre != "waypoint") continue;
    auto* b = new TBaliza(this);
    b->Coord.Altitud = 0;
    bool hay_lat = false, hay_lon = false;
    double lat = 0, lon = 0;
    for (int j = 0; j < w->Num_Hijos(); ++j) {
      const TItemXML* n = w->Hijo(j);
      if (!n) continue;
      if (n->Nombre == "name") {
        // With an "id" the code becomes the name and the text the description: id "A12" and text
        // "Old bridge" give a waypoint A12 described as "Old bridge". Without one the text itself
        // is the name.
        for (int k = 0; k < n->Num_Hijos(); ++k)
          if (n->Hijo(k) && n->Hijo(k)->Nombre == "id") b->Nombre_Baliza = n->Hijo(k)->Valor;
        if (b->Nombre_Baliza.Es_Vacia())
          b->Nombre_Baliza = n->Valor;
        else
          b->Descripcion = n->Valor;
      } else if (n->Nombre == "coord") {
        for (int k = 0; k < n->Num_Hijos(); ++k) {
          const TItemXML* c = n->Hijo(k);
          if (!c) continue;
          if (c->Nombre == "lat") {
            lat = c->Valor.Real();
            hay_lat = true;
          } else if (c->Nombre == "lon") {
            lon = c->Valor.Real();
            hay_lon = true;
          }
        }
      } else if (n->Nombre == "link") {
        b->Enlace = n->Valor;
      }
    }
    // As with GPX points, both coordinates must be present and accepted; otherwise this waypoint
    // alone is left out.
    if (hay_lat && hay_lon && b->Asigna_WGS84(lon, lat)) {
      Inserta_Baliza(b, -1, false);
    } else {
      delete b;
    }
  }
  Fichero.Asigna(nombre);
  return true;
}

// ---------------------------------------------------------------------------
// By extension

bool TBalizas::Posiciones_En_Rango(DString& error) const {
  for (int i = 0; i < Num_Balizas(); ++i) {
    if (!Existe_Baliza(i)) continue;
    const TPuntoCoord& c = Baliza(i).Coord;
    // A waypoint without a position keeps its mark.
    if (c.Longitud == TPuntoCoord::Longitud_Indefinida) continue;
    // The first waypoint out of range ends the check, and its name goes into the message so that
    // the user can find it.
    if (!TPuntoGrados(c.Longitud, c.Latitud).En_Rango()) {
      error.Formatea("Waypoint %s lies outside the range of coordinates (latitude %.6g, longitude %.6g)",
                     Baliza(i).Nombre_Baliza.Texto(), c.Latitud, c.Longitud);
      return false;
    }
  }
  return true;
}

bool TBalizas::Graba_WPT_Fichero(const char* nombre, DString& error, TMonitorProc* monitor) {
  TFicheroQOR f;
  if (!Abre_Para_Grabar(f, nombre)) {
    error = No_Crea(nombre);
    return false;
  }
  // The writer's own text, if any; the caller's error may hold another's.
  DString propio;
  const bool ok = Escribe_WPT(f, propio, monitor);
  if (!Cierra_Grabacion(f, ok)) {
    // The writer's own text comes first, then a cancellation, which empties the error, and last a
    // message about the failed write.
    if (!propio.Es_Vacia())
      error = propio;
    else if (monitor && monitor->Cancelado())
      error.Vacia();
    else
      error = Texto_Fallo_Grabar(f, nombre, Idioma_DorodEDE.Texto(51));
    return false;
  }
  // Name and modified marks change after a successful close, so a failed save leaves the list
  // modified and under its former name.
  Fichero.Asigna(nombre);
  Desmarca_Modificado();
  return true;
}

bool TBalizas::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (!nombre) return false;
  // Checked before the format is chosen, so the exports are covered too and no file is opened for
  // a list that would be refused.
  if (!Posiciones_En_Rango(error)) return false;
  if (Es_Ext(nombre, "GPX")) {
    Fichero.Asigna(nombre);
    return Escribe_GPX_Fichero(nombre, error);
  }
  if (Es_Ext(nombre, "UPT")) {
    Fichero.Asigna(nombre);
    return Escribe_Magellan(nombre, error);
  }
  if (Es_Ext(nombre, "WPT")) {
    // Writing the own format here could replace the OziExplorer file the list came from.
    if (Ozi) {
      error =
          "Senderix cannot save waypoints in the OZI original format. To save in Senderix format, select 'Save "
          "Waypoints As'";
      return false;
    }
    return Graba_WPT_Fichero(nombre, error, monitor);
  }
  if (Es_Ext(nombre, "MRK") || Es_Ext(nombre, "MMK")) return Graba_WPT_Fichero(nombre, error, monitor);
  // Drawings and shapefiles are exports: the list keeps its own name.
  for (const char* e : {"E00", "DGN", "SHP", "DWG", "DXF"})
    if (Es_Ext(nombre, e)) return balizas::Exporta_Vectorial(*this, nombre, error, monitor);
  error = kDesconocido;
  error.Anade_Texto(nombre);
  return false;
}

bool TBalizas::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  // Full reads alone go through here. After a bounds-only read, recomputing from an empty list
  // would wipe the bounds just obtained.
  if (!Abre_Ex(nombre, error, monitor, 0)) return false;
  Recalcula_Limites();
  return true;
}

bool TBalizas::Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int solo_limites) {
  // Cleared for any format, so a mark left by an earlier OziExplorer file does not block saving;
  // Lee_Ozi sets it again.
  Ozi = false;
  if (!nombre) return false;
  if (Es_Ext(nombre, "WPT") || Es_Ext(nombre, "MRK") || Es_Ext(nombre, "MMK")) {
    Fichero.Asigna(nombre);
    TFicheroQOR f;
    if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
      error = No_Abre(nombre);
      return false;
    }
    return Lee_WPT(f, error, monitor, solo_limites != 0);
  }
  if (Es_Ext(nombre, "GPX")) return Lee_GPX_Fichero(nombre, error, monitor);
  if (Es_Ext(nombre, "UPT")) return Lee_Magellan(nombre, error);
  if (Es_Ext(nombre, "GS")) {
    Fichero.Asigna(nombre);
    TFicheroQOR f;
    if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) error = No_Abre(nombre);
    return false;
  }
  if (Es_Ext(nombre, "LOC")) return Lee_LOC(nombre, error);
  // MapSource texts, KMZ archives and plug-in formats: their readers live
  // above this library. An archive is not an XML document: without its
  // reader it is an unknown format.
  if (balizas::TLectorBalizas lector = balizas::Lector_Balizas(nombre)) {
    if (!lector(*this, nombre, error)) return false;
    // A list read from "notes.txt" is renamed with the extension WPT and flagged as new. Saving
    // then goes to the own format and the text file is not written over.
    if (Es_Ext(nombre, "TXT")) {
      TStringNomFitx n(nombre);
      n.Cambia_Extension("WPT");
      Fichero = n;
      Desmarca_Modificado();
      Pon_Flag(FLAG_ELEM_NUEVO, true);
    }
    return true;
  }
  error = kDesconocido;
  error.Anade_Texto(nombre);
  return false;
}

// ---------------------------------------------------------------------------
// Streams

int TBalizas::Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) {
  // Writes into a file that the caller has open, so opening, closing and keeping the old contents
  // on failure are the caller's task. An unknown format gives 0 without a text.
  if (!formato || Compara_Sin_Mayusculas(formato, "WPT") == 0) return Escribe_WPT(f, error, nullptr) ? 1 : 0;
  if (Compara_Sin_Mayusculas(formato, "GPX") == 0) {
    TItemXML raiz("gpx");
    raiz.Pon_Atributo(false);
    balizas::Cabecera_GPX(raiz, nullptr, nullptr);
    if (!Escribe_Elementos_XML(raiz, "wpt", error)) return 0;
    // The document is complete in memory before anything reaches the stream, so a failure while
    // building it writes nothing.
    const std::string doc = TEstadoXML::Texto_Documento(raiz);
    return f.Graba_Bloque(doc.data(), int64_t(doc.size())) ? 1 : 0;
  }
  return 0;
}

int TBalizas::LeeStream(TFicheroQOR& f, const char* formato, DString& error) {
  if (!formato || Compara_Sin_Mayusculas(formato, "WPT") == 0) return Lee_WPT(f, error, nullptr, false) ? 1 : 0;
  if (Compara_Sin_Mayusculas(formato, "GPX") == 0) {
    TItemXML raiz;
    TEstadoXML estado;
    // The stream form is a whole document: its declaration comes first.
    do {
      // Reads items until one is not an instruction, so the loop leaves the root element in raiz.
      if (!estado.Lee_Item(f, raiz, error)) return 0;
    } while (raiz.Instruccion());
    if (raiz.Nombre.Compara_Sin_Mayusculas("gpx") != 0) return 0;
    return Lee_Elementos_XML(raiz, "wpt", error) ? 1 : 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Readers registered from above

namespace balizas {
namespace {
std::mutex mutex_lectores;
// Built on first use, so readers can be registered while other files initialize their statics. The
// mutex is ready by then, as its constructor is constexpr.
std::vector<std::pair<std::string, TLectorBalizas>>& Lectores() {
  static std::vector<std::pair<std::string, TLectorBalizas>> v;
  return v;
}
}  // namespace

void Registra_Lector_Balizas(const char* extension, TLectorBalizas lector) {
  DString e(extension);
  // Stored in capitals, so "kmz" and "KMZ" are one entry.
  e.Mayusculas();
  std::lock_guard<std::mutex> l(mutex_lectores);
  for (auto& [ext, f] : Lectores())
    if (ext == e.Texto()) {
      // Registering an extension again replaces its reader, which leaves one entry per extension.
      f = std::move(lector);
      return;
    }
  Lectores().emplace_back(e.Texto(), std::move(lector));
}

// Returns a copy, so the reader runs after the lock is released and may itself open another list.
TLectorBalizas Lector_Balizas(const char* nombre) {
  std::lock_guard<std::mutex> l(mutex_lectores);
  for (auto& [ext, f] : Lectores())
    if (TStringNomFitx(nombre).Es_Extension(ext.c_str())) return f;
  // Becomes an empty function, which Abre_Ex tests as false and reports as an unknown format.
  return nullptr;
}
}  // namespace balizas
