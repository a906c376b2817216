// Route files: the own RTE lines, OziExplorer route files, GPX route
// elements, IGC task declarations, and the hand-over to the readers of other
// formats installed from above.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Config_gps.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Lineas_texto.h"
#include "Polilineas.h"
#include "Punt_grados.h"
#include "Ruta.h"
#include "Xml_qor.h"

// ---------------------------------------------------------------------------
// Readers installed from above

namespace rutas {
namespace {
// Guards both lector_magellan and the map behind Lectores(). Readers are copied out under it and
// called after it is released, so a slow read does not hold up a registration.
std::mutex mutex_lectores;
TLectorMagellan lector_magellan;
// The map is built on first use, so a registration made during static initialisation still finds
// it constructed. Callers must hold mutex_lectores, as this function takes no lock itself.
std::map<std::string, TLectorRuta>& Lectores() {
  static std::map<std::string, TLectorRuta> m;
  return m;
}
// Registering and looking up both go through this upper-case key, so "txt" and "TXT" reach the
// same reader. The cast to unsigned char is needed because toupper is undefined for negative char
// values.
std::string Clave(const DString& extension) {
  std::string s(extension.Vista());
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Returns a copy of the reader, or an empty function when none is registered for the extension;
// the caller must test it before calling.
TLectorRuta Lector(const DString& extension) {
  std::lock_guard<std::mutex> l(mutex_lectores);
  const auto it = Lectores().find(Clave(extension));
  return it == Lectores().end() ? TLectorRuta() : it->second;
}
}  // namespace

void Registra_Lector_Magellan(TLectorMagellan lector) {
  std::lock_guard<std::mutex> l(mutex_lectores);
  lector_magellan = std::move(lector);
}

// A second registration for the same extension replaces the first. Abre_Ex consults this map only
// for TXT and OLC, so a reader registered under another extension is not reached from there.
void Registra_Lector_Ruta(const DString& extension, TLectorRuta lector) {
  std::lock_guard<std::mutex> l(mutex_lectores);
  Lectores()[Clave(extension)] = std::move(lector);
}

// Reduces a name that came from file contents to a bare file name: the last path component,
// without control characters or ':'. For example "C:\tmp\..ruta..1 " is cut to "..ruta..1 ", the
// double dots shrink to ".ruta.1 ", and trimming leaves "ruta.1". A null name, or one made only of
// dots and spaces, gives an empty string.
DString Nombre_Fichero_Seguro(const char* nombre) {
  std::string s(nombre ? nombre : "");
  const size_t barra = s.find_last_of("/\\");
  if (barra != std::string::npos) s.erase(0, barra + 1);
  std::string r;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != ':' && c != 0x7F) r.push_back(c);
  // Each pass removes one dot and searches again from the start, so a longer run such as "...."
  // also ends as a single dot.
  for (size_t p; (p = r.find("..")) != std::string::npos;) r.erase(p, 1);
  const size_t a = r.find_first_not_of(" .");
  if (a == std::string::npos) return DString();
  const size_t b = r.find_last_not_of(' ');
  return DString(std::string_view(r).substr(a, b - a + 1));
}
}  // namespace rutas

namespace {

constexpr uint32_t kModo_Leer = MODO_LEER | MODO_TEXTO;
constexpr uint32_t kModo_Grabar = MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO;

// Text from pos up to the first line break, or an empty string when the line ends before pos, so
// callers need not check the length of short lines first.
DString Desde(const DString& linea, int pos) {
  if (linea.Longitud() <= pos) return DString();
  DString t = linea.Subcadena_Longitud(pos, linea.Longitud() - pos);
  t.Corta_En('\n');
  t.Corta_En('\r');
  return t;
}

DString Limpio(const DString& linea, int pos) {
  DString t = Desde(linea, pos);
  t.Quita_Espacios();
  return t;
}

// Names and comments go into formats with one record per line; a break inside one would start a
// false record, so it becomes a space.
DString Sin_Saltos_Ruta(const DString& t) {
  DString s(t);
  s.Sustituye_Caracter('\r', ' ');
  s.Sustituye_Caracter('\n', ' ');
  return s;
}

int Modo_Guardar() { return config ? config->Sistema_Guardar.Valor() : 1; }

// A field of an IGC position "DDMMmmmNDDDMMmmmE": digits and the two letters.
bool Posicion_IGC_Valida(const char* t) {
  // Offsets 0 to 6 are latitude digits, 7 the hemisphere, 8 to 15 longitude digits and 16 the E or
  // W. The loop stops at the first character that does not fit, and a terminating null fits
  // nowhere, so a short string is not read past its end.
  for (int i = 0; i < 17; ++i) {
    const char c = t[i];
    if (i == 7) {
      if (c != 'N' && c != 'S') return false;
    } else if (i == 16) {
      if (c != 'E' && c != 'W') return false;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

// Two digits at pos, -1 when they are not digits.
int Dos_Digitos(const DString& t, int pos) {
  if (t.Longitud() < pos + 2) return -1;
  const char a = t.Caracter(pos), b = t.Caracter(pos + 1);
  if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b))) return -1;
  return (a - '0') * 10 + (b - '0');
}

// Recomputes what a leg polyline filled vertex by vertex needs for drawing
// and measuring.
void Completa_Tramos(TRuta& r) {
  for (int i = 0; i < r.Num_Balizas(); ++i)
    if (TPolilineaCoords* t = r.Elem(i).Tramo) {
      // The stored distances and projected points belong to the earlier set of vertices, so they
      // are dropped before limits and length are worked out again.
      t->Distancias.reset();
      t->Puntos_Proy.clear();
      t->Calcula_Limites();
      t->Calcula_Longitud();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Open and save by extension

bool TRuta::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  return Abre_Ex(nombre, error, monitor, 0);
}

// Chooses the reader by extension alone. A non-zero opciones matters only for RTE, where it asks
// for the limits instead of the whole route; the other formats are read in full.
bool TRuta::Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int opciones) {
  // Cleared before any reading, because a flag left over from an earlier OziExplorer file would
  // make Gravate_Como refuse to save this route as RTE.
  Formato_Ozi = false;
  const TStringNomFitx n(nombre ? nombre : "");
  if (n.Es_Extension("RTE")) return Abre_RTE(n.Texto(), error, monitor, opciones != 0);
  if (n.Es_Extension("GPX")) return Lee_GPX(n.Texto(), error);
  if (n.Es_Extension("RCG")) return false;
  if (n.Es_Extension("TXT") || n.Es_Extension("OLC")) {
    const rutas::TLectorRuta lector = rutas::Lector(n.Extension());
    if (!lector) {
      error = DString(rutas::Error_Formato_Desconocido).Anade_Texto(n.Texto());
      return false;
    }
    const bool ok = lector(*this, DString(n.Texto()), error);
    if (ok && n.Es_Extension("TXT")) {
      // A route imported from TXT takes the same name with the RTE extension, since Gravate_Como
      // has no TXT writer. OLC files skip this step and leave the name to their reader.
      Fichero = n;
      Fichero.Cambia_Extension("RTE");
      Desmarca_Modificado();
      Pon_Flag(FLAG_ELEM_NUEVO, true);
    }
    return ok;
  }
  error = DString(rutas::Error_Formato_Desconocido).Anade_Texto(n.Texto());
  return false;
}

bool TRuta::Gravate_Como(const char* nombre, DString& error, TMonitorProc*) {
  if (!Posiciones_En_Rango(error)) return false;
  DString f(nombre ? nombre : "");
  // A name without any separator is placed in the routes folder; one with a separator is used as
  // given. The '/' is added only when the folder does not already end in a separator.
  if (f.Busca_Caracter('/') < 0 && f.Busca_Caracter('\\') < 0) {
    DString c = rutas::Carpeta_Rutas();
    if (!c.Es_Vacia() && c.Vista().back() != '/' && c.Vista().back() != '\\') c.Anade_Caracter('/');
    f = c.Anade(f);
  }
  const TStringNomFitx n(f);
  if (n.Es_Extension("GPX")) {
    // Must come before Graba_GPX, which takes both the output path and the route name from
    // Fichero. The RTE branch needs the same order for the name in its R line.
    Fichero = n;
    return Graba_GPX(error);
  }
  if (n.Es_Extension("RTE")) {
    if (Formato_Ozi) {
      error = rutas::Error_Grabar_Ozi;
      return false;
    }
    Fichero = n;
    TFicheroQOR fichero;
    if (!fichero.Abre(f.Texto(), kModo_Grabar)) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), f.Texto());
      return false;
    }
    return Graba_RTE(fichero, error);
  }
  error = DString(rutas::Error_Formato_Desconocido).Anade(f);
  return false;
}

// Returns 1 on success and 0 on failure or for an unknown format; a null format means RTE. The GPX
// form is built whole in memory and written as one block, without the time and bounds that
// Graba_GPX puts in its header.
int TRuta::Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) {
  if (!formato || Compara_Sin_Mayusculas(formato, "RTE") == 0) {
    // The caller's file stays open: more may follow in it.
    const bool ok = Escribe_Lineas_RTE(f);
    return ok ? 1 : 0;
  }
  if (Compara_Sin_Mayusculas(formato, "GPX") == 0) {
    TItemXML raiz("gpx");
    raiz.Pon_Atributo(false);
    balizas::Cabecera_GPX(raiz, nullptr, nullptr);
    TItemXML* rte = raiz.Nuevo_Hijo("rte");
    rte->Pon_Atributo(false);
    Escribe_Rte_GPX(*rte);
    const std::string doc = TEstadoXML::Texto_Documento(raiz);
    return f.Graba_Bloque(doc.data(), int64_t(doc.size())) ? 1 : 0;
  }
  (void)error;
  return 0;
}

int TRuta::LeeStream(TFicheroQOR& f, const char* formato, DString& error) {
  if (!formato || Compara_Sin_Mayusculas(formato, "RTE") == 0) return Lee_RTE(f, error, nullptr, false) ? 1 : 0;
  if (Compara_Sin_Mayusculas(formato, "GPX") == 0) {
    TItemXML raiz;
    TEstadoXML e;
    // The stream form is a whole document: its declaration comes first.
    do {
      if (!e.Lee_Item(f, raiz, error)) return 0;
    } while (raiz.Instruccion());
    return Lee_Nodo_GPX(raiz, error) ? 1 : 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Own RTE lines

bool TRuta::Abre_RTE(const char* nombre, DString& error, TMonitorProc* monitor, bool solo_limites) {
  Formato_Ozi = false;
  Fichero.Asigna(nombre ? nombre : "");
  TFicheroQOR f;
  if (!f.Abre(Fichero.Texto(), kModo_Leer)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  const bool ok = Lee_RTE(f, error, monitor, solo_limites);
  f.Cierra();
  return ok;
}

// The first line decides the format, whatever the extension said. It has already been consumed
// from the file, so it is handed on to the chosen reader, which must process it before reading
// further.
bool TRuta::Lee_RTE(TFicheroQOR& f, DString& error, TMonitorProc*, bool solo_limites) {
  DString primera;
  // Whole lines: a ';' may stand in a name or a description.
  Lee_Linea_Entera(f, primera, true);
  bool ok;
  if (primera.Vista().substr(0, 11) == "OziExplorer") {
    ok = Lee_Ozi(primera, f, error);
  } else if (primera.Vista().substr(0, 4) == "$PMG") {
    rutas::TLectorMagellan lector;
    {
      std::lock_guard<std::mutex> l(rutas::mutex_lectores);
      lector = rutas::lector_magellan;
    }
    if (lector) {
      ok = lector(*this, primera, f, error);
    } else {
      error = DString(rutas::Error_Formato_Desconocido).Anade(f.Nombre());
      ok = false;
    }
  } else {
    bool fallo = false, limites = false;
    Lee_Lineas_Propias(primera, f, solo_limites, limites, error, fallo);
    ok = !fallo;
    // A file of another kind under this extension starts with no line of the
    // format and gives no waypoint: it is not an empty route.
    const char tipo = primera.Es_Vacia() ? 0 : primera.Caracter(0);
    // A route with a known first line but no waypoints is accepted, so a file holding only a G
    // line loads as empty, while one starting with "Hello" fails. tipo == 0 is tested apart
    // because strchr would find the terminating null and count an empty line as known. Limits
    // taken from a z line are a valid result without waypoints.
    if (ok && !limites && Num_Balizas() == 0 && (tipo == 0 || !std::strchr("GURzWm", tipo))) {
      error = rutas::Error_Sin_Rutas;
      ok = false;
    }
  }
  Desmarca_Modificado();
  return ok;
}

// Reads line by line, with the first letter as the record type; unknown types are ignored. The
// datum and mode from G and U apply to the lines after them, so they must stand before the
// positions they describe. A waypoint that fails sets fallo, but the remaining lines are still
// read.
void TRuta::Lee_Lineas_Propias(const DString& primera, TFicheroQOR& f, bool solo_limites, bool& leido_limites,
                               DString& error, bool& fallo) {
  int datum = -1, modo = 0;
  DString linea(primera);
  for (;;) {
    const char tipo = linea.Es_Vacia() ? 0 : linea.Caracter(0);
    // Fetched again for every line, because w, a and p lines belong to the waypoint read last.
    // Before the first waypoint it is null and those lines are skipped.
    TBaliza* ultima = Num_Balizas() > 0 ? &Elem(Num_Balizas() - 1) : nullptr;
    switch (tipo) {
      case 'G': datum = Lista_Datums.Busca_Nombre(Limpio(linea, 2).Texto()); break;
      case 'U': modo = int(Limpio(linea, 2).Entero()); break;
      case 'R': {
        // In "R  255,Norte,2,7" the colour is 255, the width 2 and the route number 7. Field 1,
        // the name, is not taken, as the route is named after its file. A field that is absent
        // leaves its member unchanged.
        Vector<DString> c(6, 4);
        Desde(linea, 2).Trocea(",", c, -1, true);
        auto campo = [&](int i) -> const DString* {
          return i < c.Num_Elems() && c.Existe(c.Primer_Indice() + i) ? &c.Elem_Const(c.Primer_Indice() + i) : nullptr;
        };
        if (const DString* v = campo(0)) Color = TColorIG(uint32_t(std::strtoul(v->Texto(), nullptr, 10)));
        if (const DString* v = campo(2)) Ancho = int32_t(v->Entero());
        if (const DString* v = campo(3)) Num_Ruta_GPS = int32_t(v->Entero());
        break;
      }
      case 'z': {
        // A full reading ignores the stored limits. When only limits are wanted, this line ends
        // the reading at once; Escribe_Lineas_RTE puts it ahead of the waypoints, so none of them
        // has to be parsed. Without a usable z line the whole file is read.
        if (!solo_limites) break;
        Vector<DString> c(6, 4);
        Limpio(linea, 2).Trocea(",", c, -1, false);
        if (c.Num_Elems() != 4) break;
        const int b = c.Primer_Indice();
        TPuntoCoord a(c.Elem_Const(b).Real(), c.Elem_Const(b + 1).Real());
        TPuntoCoord z(c.Elem_Const(b + 2).Real(), c.Elem_Const(b + 3).Real());
        a.Cambia_Datum(0, -1);
        z.Cambia_Datum(0, -1);
        Limites = TRectCoord(a, z);
        leido_limites = true;
        return;
      }
      case 'W':
      case 'm': {
        DString l(linea);
        l.Corta_En('\n');
        l.Corta_En('\r');
        auto* b = new TBaliza(this);
        const bool ok = tipo == 'W' ? b->Lee_Linea_W(l.Texto(), datum, error, modo)
                                    : b->Lee_Linea_m(l.Texto(), datum, error, modo);
        if (ok) {
          Inserta_Baliza(b, -1, true);
        } else {
          // Only an inserted waypoint passes to the route; a rejected one is still owned here.
          delete b;
          fallo = true;
        }
        break;
      }
      case 'w':
        if (ultima) ultima->Lee_Linea_w(linea.Texto());
        break;
      case 'a':
        if (ultima) ultima->Lee_Linea_Adjunto(linea.Texto());
        break;
      case 'p': {
        if (!ultima) break;
        Vector<DString> c(6, 4);
        Limpio(linea, 2).Trocea(" \t", c, 4, false);
        TPuntoCoord p;
        if (!p.Lee_Campos(c, c.Primer_Indice(), modo)) break;
        if (c.Num_Elems() > 3) p.Altitud = float(c.Elem_Const(c.Primer_Indice() + 3).Real());
        // The leg polyline is created with its first valid point, so a waypoint without p lines
        // keeps a null Tramo. The point is converted from the file's datum before it is added.
        if (!ultima->Tramo) Asigna_Tramo(new TPolilineaCoords(this), Num_Balizas() - 1);
        p.Cambia_Datum(datum, -1);
        ultima->Tramo->Anyade_Punto(p);
        break;
      }
      default: break;
    }
    if (!Lee_Linea_Entera(f, linea, true)) break;
  }
  // Points were added one at a time, so the derived leg data is worked out once here, when all the
  // legs are complete.
  Completa_Tramos(*this);
}

// Writes G, U, R and z first and then each waypoint followed by its p lines, the order
// Lee_Lineas_Propias relies on. It neither closes the file nor clears the modified mark, so
// Graba_Stream can use it on a file that goes on.
bool TRuta::Escribe_Lineas_RTE(TFicheroQOR& f) {
  f.Pon_Separador_Salida(0);
  const int modo = Modo_Guardar();
  DString s("G  ");
  s.Anade(Lista_Datums.Datum_Configurado().Nombre).Anade_Texto("\r\n");
  // The reader starts with mode 0, so the U line is needed only for other modes.
  if (modo != 0) s.Anade_Texto("U  ").Anade_Entero(modo).Anade_Texto("\r\n");
  DString r;
  r.Formatea("R  %u,%s,%d,%d\r\n", unsigned(Color.valor), Sin_Saltos_Ruta(Fichero.Nombre_Sin_Extension()).Texto(),
             int(Ancho), int(Num_Ruta_GPS));
  s.Anade(r);
  TRectCoord rect;
  if (Anyade_Limites(rect) && rect.Valido) {
    // The reader converts the z line from datum 0, so the limits are taken to that datum before
    // they are written.
    rect.Cambia_Datum(-1, 0);
    r.Formatea("z  %.6f,%.6f,%.6f,%.6f\r\n", rect.Esquina1.X(), rect.Esquina1.Y(), rect.Esquina2.X(),
               rect.Esquina2.Y());
    s.Anade(r);
  }
  bool ok = f.Graba_Bloque(s.Texto(), s.Longitud());
  for (int i = 0; ok && i < Num_Balizas(); ++i) {
    const TBaliza& b = Elem(i);
    ok = b.Lineas_WPT(f, modo, -1);
    if (!ok || !b.Tramo) continue;
    DString p;
    for (int j = 0; j < b.Tramo->Num_Puntos(); ++j) {
      const TPuntoCoord& v = b.Tramo->Punto(j);
      p.Asigna_Texto("p  ");
      v.Escribe_Linea(p, " ", modo);
      r.Formatea(" %f\r\n", double(v.Altitud));
      p.Anade(r);
      // The break leaves only the inner loop; the outer one then stops because ok is false.
      if (!(ok = f.Graba_Bloque(p.Texto(), p.Longitud()))) break;
    }
  }
  if (ok) ok = f.Graba_Bloque("\r\n\r\n", 4);
  return ok && !f.Error_Escritura();
}

bool TRuta::Graba_RTE(TFicheroQOR& f, DString& error) {
  bool ok = Escribe_Lineas_RTE(f);
  if (!ok) f.Marca_Error_Escritura();
  // Cierra stands first so that it runs even when writing has already failed. Its result counts as
  // part of the save: if closing fails, the error is reported and the route stays marked as
  // modified.
  ok = f.Cierra() && ok;
  if (!ok) {
    // The file was created: the cause is the system's, not the creation.
    error = Texto_Fallo_Grabar(f, Fichero.Texto(), Idioma_DorodEDE.Texto(51));
    return false;
  }
  Desmarca_Modificado();
  return true;
}

// ---------------------------------------------------------------------------
// Routes read in batches (OziExplorer, Magellan)

bool TRuta::Toma_Rutas_Leidas(VectorP<TRuta>& leidas, DString& error) {
  // Goes backwards because deleting an element shifts those after it.
  for (int i = leidas.Num_Elems() - 1; i >= 0; --i)
    if (!leidas.Existe(i) || leidas.Elem(i).Num_Balizas() == 0) leidas.Borra_Elem(i);
  if (leidas.Num_Elems() == 0) {
    error = rutas::Error_Sin_Rutas;
    return false;
  }
  // The routes in the batch know neither the file name nor the Ozi flag, so both are kept aside
  // and put back after Copia.
  const TStringNomFitx nombre(Fichero);
  const bool ozi = Formato_Ozi;
  Copia(leidas.Elem(0));
  Fichero = nombre;
  Formato_Ozi = ozi;
  leidas.Borra_Elem(0);
  while (leidas.Num_Elems() > 0) {
    if (!Rutas_Pendientes) Rutas_Pendientes = new VectorP<TRuta>(10, 10, true);
    // Quita_Elem hands the object over without deleting it, unlike the first route, which was
    // copied and so has its original deleted.
    Rutas_Pendientes->Inserta(leidas.Quita_Elem(0), -1);
  }
  return true;
}

bool TRuta::Lee_Ozi(const DString& primera, TFicheroQOR& f, DString& error) {
  DString cabecera(primera);
  cabecera.Quita_Espacios();
  if (cabecera != "OziExplorer Route File Version 1.0") {
    error = rutas::Error_Ozi_Formato;
    return false;
  }
  // Set only once the header is accepted; from then on Gravate_Como refuses to write this route as
  // RTE.
  Formato_Ozi = true;
  // OziExplorer files have no comments: a ';' belongs to the text.
  DString linea;
  // The second line names the datum for all the positions. An unknown datum stops the reading,
  // since positions could not be converted. The next two lines are read and skipped.
  Lee_Linea_Entera(f, linea, false);
  const int datum = Lista_Datums.Busca_Nombre(linea.Texto());
  if (datum < 0) {
    error = DString(Idioma_DorodEDE.Texto(56)).Anade(linea);
    return false;
  }
  Lee_Linea_Entera(f, linea, false);
  Lee_Linea_Entera(f, linea, false);
  VectorP<TRuta> leidas(10, 10, true);
  while (Lee_Linea_Entera(f, linea, false)) {
    if (linea.Caracter(0) == 'R') {
      leidas.Inserta(new TRuta(nullptr), -1);
    } else if (linea.Caracter(0) == 'W') {
      // A waypoint before any route has nowhere to go.
      if (leidas.Num_Elems() == 0) continue;
      Vector<DString> c(20, 10);
      linea.Trocea(",", c, -1, true);
      // The highest index used below is 6, so a line with fewer than seven fields is skipped
      // without failing the file.
      if (c.Num_Elems() < 7) continue;
      const int b0 = c.Primer_Indice();
      auto* b = new TBaliza(nullptr);
      // OziExplorer writes the Windows code page; newer versions UTF-8.
      b->Nombre_Baliza = Texto_Campo_Ansi(c.Elem_Const(b0 + 4));
      b->Coord.Altitud = kSin_Altitud;
      // A position off the earth is skipped, with its line in the log.
      if (!b->Asigna_Grados(c.Elem_Const(b0 + 6).Real(), c.Elem_Const(b0 + 5).Real(), datum)) {
        delete b;
        continue;
      }
      TRuta& r = leidas.Elem(leidas.Num_Elems() - 1);
      r.Inserta_Baliza(b, -1, false);
    }
  }
  return Toma_Rutas_Leidas(leidas, error);
}

// ---------------------------------------------------------------------------
// GPX

bool TRuta::Lee_GPX(const char* nombre, DString& error) {
  TItemXML raiz;
  TEstadoXML e;
  if (!e.Lee_Fichero(nombre, raiz, error)) return false;
  if (raiz.Nombre != "gpx") {
    error = rutas::Error_Sin_Rutas_GPX;
    return false;
  }
  if (!Lee_Nodo_GPX(raiz, error)) return false;
  // Assigned after the reading, so for a file the path replaces any name that Lee_Rte_GPX took
  // from the route element.
  Fichero.Asigna(nombre);
  return true;
}

// Only the first rte element is read; later ones in the document are ignored. A document without
// one is an error.
bool TRuta::Lee_Nodo_GPX(const TItemXML& gpx, DString& error) {
  for (int i = 0; i < gpx.Num_Hijos(); ++i) {
    const TItemXML* h = gpx.Hijo(i);
    if (h && h->Nombre == "rte") return Lee_Rte_GPX(*h, error);
  }
  error = rutas::Error_Sin_Rutas_GPX;
  return false;
}

bool TRuta::Lee_Rte_GPX(const TItemXML& rte, DString& error) {
  for (int i = 0; i < rte.Num_Hijos(); ++i) {
    const TItemXML* h = rte.Hijo(i);
    // The name element counts only while the route has no file name, as when reading from a stream
    // into a new route. It is text from the document used as a file name, so it is cleaned first.
    if (h && h->Nombre == "name" && Fichero.Es_Vacio()) Fichero.Copia(rutas::Nombre_Fichero_Seguro(h->Valor.Texto()));
  }
  return Lee_Elementos_XML(rte, "rtept", error);
}

void TRuta::Escribe_Rte_GPX(TItemXML& rte) {
  rte.Anade_Hijo_Valor("name", Fichero.Nombre_Sin_Extension().Texto(), false);
  DString error;
  Escribe_Elementos_XML(rte, "rtept", error);
}

bool TRuta::Graba_GPX(DString& error) {
  TItemXML raiz("gpx");
  raiz.Pon_Atributo(false);
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  TRectCoord rect;
  // Without valid limits the header receives a null pointer in place of a rectangle; valid ones
  // are converted to datum 0 first.
  const bool hay = Anyade_Limites(rect) && rect.Valido;
  if (hay) rect.Cambia_Datum(-1, 0);
  balizas::Cabecera_GPX(raiz, &ahora, hay ? &rect : nullptr);
  TItemXML* rte = raiz.Nuevo_Hijo("rte");
  rte->Pon_Atributo(false);
  Escribe_Rte_GPX(*rte);
  TEstadoXML e;
  if (!e.Graba_Fichero(Fichero.Texto(), raiz, error)) return false;
  Desmarca_Modificado();
  return true;
}

// ---------------------------------------------------------------------------
// IGC task declaration

bool TRuta::Escribe_Declaracion_IGC(TFicheroQOR& f, const TTemps& fecha) {
  const TTemps& h = Hora_UTC;
  // The task number is the first four characters of the comment, filled with zeros on the left:
  // "7" becomes "0007". The fixed width keeps the count at offset 23 and the name at 25, where
  // Lee_Linea_Declaracion_IGC expects the name.
  DString tarea = Comentario.Subcadena_Longitud(0, Comentario.Longitud() < 4 ? Comentario.Longitud() : 4);
  while (tarea.Longitud() < 4) tarea.Inserta_Texto("0", 0);
  DString s;
  s.Formatea("C%02d%02d%02d%02d%02d%02d%02d%02d%02d", h.Dia, h.Mes, h.Anyo % 100, h.Hora, h.Minuto,
             int(h.Segundo), fecha.Dia, fecha.Mes, fecha.Anyo % 100);
  s.Anade(Sin_Saltos_Ruta(tarea));
  DString n;
  n.Formatea("%02d", Num_Balizas());
  s.Anade(n).Anade(Sin_Saltos_Ruta(Fichero.Cadena)).Anade_Texto("\r\n");
  for (int i = 0; i < Num_Balizas(); ++i) {
    const TBaliza& b = Elem(i);
    // A copy is converted, so the route's own coordinates keep their datum.
    TPuntoCoord c = b.Coord;
    c.Cambia_Datum(-1, 0);
    DString igc;
    // A position the record cannot hold fails the declaration.
    if (!TPuntoGrados(c.Longitud, c.Latitud).Texto_IGC(igc)) return false;
    s.Anade_Caracter('C').Anade(igc).Anade(Sin_Saltos_Ruta(b.Nombre_Baliza)).Anade_Texto("\r\n");
  }
  return f.Graba_Bloque(s.Texto(), s.Longitud()) && !f.Error_Escritura();
}

// Called once per C record, in file order. The call with primera set empties the route and reads
// the header; each later call adds at most one waypoint, and a line that does not hold a valid
// position is ignored.
void TRuta::Lee_Linea_Declaracion_IGC(const char* texto, bool primera) {
  DString t(texto ? texto : "");
  t.Corta_En('\r');
  t.Corta_En('\n');
  if (primera) {
    Vacia();
    const int d = Dos_Digitos(t, 1), m = Dos_Digitos(t, 3), a = Dos_Digitos(t, 5);
    const int hh = Dos_Digitos(t, 7), mm = Dos_Digitos(t, 9), ss = Dos_Digitos(t, 11);
    // The time is stored only if all six pairs are digits, so a damaged header does not leave a
    // half-filled date.
    if (d >= 0 && m >= 0 && a >= 0 && hh >= 0 && mm >= 0 && ss >= 0) {
      Hora_UTC.Dia = d;
      Hora_UTC.Mes = m;
      // Two-digit years turn at 50: 49 gives 2049 and 50 gives 1950.
      Hora_UTC.Anyo = a >= 50 ? 1900 + a : 2000 + a;
      Hora_UTC.Hora = hh;
      Hora_UTC.Minuto = mm;
      Hora_UTC.Segundo = float(ss);
    }
    if (t.Longitud() > 19) Comentario = t.Subcadena_Longitud(19, t.Longitud() - 19 < 4 ? t.Longitud() - 19 : 4);
    if (t.Longitud() > 25) Fichero.Copia(rutas::Nombre_Fichero_Seguro(t.Texto() + 25));
  } else if (t.Longitud() >= 18 && Posicion_IGC_Valida(t.Texto() + 1)) {
    TPuntoGrados g;
    if (g.Lee_IGC(t.Texto() + 1) && std::fabs(g.x) > 1e-9 && std::fabs(g.y) > 1e-9) {
      auto* b = new TBaliza(this);
      b->Nombre_Baliza = Desde(t, 18);
      TPuntoCoord c(g.x, g.y, kSin_Altitud);
      c.Cambia_Datum(0, -1);
      b->Coord = c;
      Inserta_Baliza(b, -1, true);
    }
  }
  Desmarca_Modificado();
}
