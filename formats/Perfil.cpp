/*
 * Saves and restores a workspace as a plain sequence of lines without keys, where a value is known
 * only by its position. Graba and Lee choose by extension; Graba_CJT gathers the whole text in a
 * TEscritorCJT before it opens the file, and Lee_CJT pulls the lines back through a TLectorCJT.
 * Both must take the fields in the same order, so a change of layout needs a higher kVersion and a
 * matching version test in Lee_CJT. Graba runs Limpia on the caller's own object, whose lists can
 * shrink.
 */
#include "Perfil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Elemento_gps.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Punt_utm.h"

namespace {

// rfind from position 0 can match only at the very start, so this is a starts-with test, and case
// counts. A null name is taken as empty and matches neither prefix.
bool Es_Direccion(const char* nombre) {
  const std::string_view n(nombre ? nombre : "");
  return n.rfind("http://", 0) == 0 || n.rfind("ecwp://", 0) == 0;
}

template <class V>
void Quita_Inexistentes(V& lista, bool direcciones_quedan) {
  // Runs from the last index down, so a removal cannot shift an entry still to be visited.
  for (int32_t i = lista.Primer_Indice() + lista.Num_Elems() - 1; i >= lista.Primer_Indice(); --i) {
    if (!lista.Existe(i)) continue;
    const auto& f = lista.Elem(i);
    if (direcciones_quedan && Es_Direccion(f.Texto())) continue;
    if (!f.Existe()) lista.Borra_Elem(i);
  }
}

// ---------------------------------------------------------------- writing

class TEscritorCJT {
 public:
  // Every line ends with CR LF. An empty line would be passed over when read
  // back and shift every line after it, so empty values go as "VOID", which
  // reads as empty.
  void Linea(const char* texto) {
    texto_ += (texto && *texto) ? texto : "VOID";
    texto_ += "\r\n";
  }
  void Entero(int n) { Linea(std::to_string(n).c_str()); }
  template <class V>
  void Lista(const V& lista) {
    // A slot that holds nothing still gets its line. Otherwise the count would exceed the names,
    // and the reader would take lines of the next section as entries.
    Entero(lista.Num_Elems());
    for (int32_t i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Elems(); ++i)
      Linea(lista.Existe(i) ? lista.Elem_Const(i).Texto() : "");
  }
  // Writes three lines whatever the position, as the reader expects. With two decimals 431234.567
  // goes out as "431234.57", otherwise as "431235"; zone 5 with letter N becomes "05N".
  void Esquina(const TPuntoCoordProy& p, bool valida) {
    TPuntoUTM u;
    if (!valida || !p.A_UTM(u, -1)) u = TPuntoUTM();
    char buf[64];
    const bool dos = Precision_Display_Configurada() == 2;
    std::snprintf(buf, sizeof buf, dos ? "%.2f" : "%.0f", u.x);
    Linea(buf);
    std::snprintf(buf, sizeof buf, dos ? "%.2f" : "%.0f", u.y);
    Linea(buf);
    if (u.Zona.Numero == 0 && u.Zona.Letra == 0) {
      Linea("");
    } else {
      std::snprintf(buf, sizeof buf, "%02d%c", int(u.Zona.Numero), u.Zona.Letra ? u.Zona.Letra : ' ');
      Linea(buf);
    }
  }
  const std::string& Texto() const { return texto_; }

 private:
  std::string texto_;
};

// ---------------------------------------------------------------- reading

class TLectorCJT {
 public:
  explicit TLectorCJT(TFicheroQOR& f) : f_(f) {}

  // False at the end of the file: nothing more is there to read.
  bool Linea(DString& out) {
    out.Vacia();
    if (fin_) return false;
    f_.Lee_Linea(out);
    // Only an empty line at the end of the file ends the reading, so a last line without a line
    // break is still delivered. After that each read answers false with an empty text, and callers
    // can go on without testing.
    if (out.Es_Vacia() && f_.Fin_Fichero()) {
      fin_ = true;
      return false;
    }
    return true;
  }
  // A name line, read to its end: names may hold ";", which on the other
  // lines starts a comment. Blank lines and lines that start with ";" are
  // skipped as there; "VOID" reads as empty.
  bool Nombre(DString& out) {
    out.Vacia();
    if (fin_) return false;
    for (;;) {
      DString crudo;
      f_.Lee_Linea_Cruda(crudo);
      std::string_view v = crudo.Vista();
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      // "a;b.trk" is returned whole, "; a" is skipped, and "VOID" answers true with out empty.
      if (v.empty() || v.front() == ';') {
        if (f_.Fin_Fichero()) {
          fin_ = true;
          return false;
        }
        continue;
      }
      if (v != "VOID") out = v;
      return true;
    }
  }
  // A count line; an empty or unreadable one counts 0, a negative one too.
  int Cuenta() {
    DString l;
    if (!Linea(l)) return 0;
    const long n = std::strtol(l.Texto(), nullptr, 10);
    // "12" gives 12, "-3" and "abc" give 0. The cap of 2^30 keeps the cast within int where long
    // is wider.
    return n > 0 ? static_cast<int>(std::min<long>(n, 1L << 30)) : 0;
  }
  // A counted list of names. The count is never trusted beyond the end of the
  // file. Empty names are kept or skipped as the list's rule says.
  template <class T>
  void Lista(VectorP<T>& lista, bool salta_vacios) {
    const int n = Cuenta();
    DString l;
    for (int i = 0; i < n && Nombre(l); ++i) {
      // A skipped name still uses up one of the n lines.
      if (salta_vacios && l.Es_Vacia()) continue;
      lista.Inserta(new T(l.Texto()));
    }
  }
  // Three lines: easting, northing, zone; false for a position outside UTM.
  bool Esquina(TPuntoCoordProy& p) {
    // All three lines are consumed before the position is judged, so a rejected corner does not
    // shift what follows. p changes only on success.
    DString este, norte, zona;
    Linea(este);
    Linea(norte);
    Linea(zona);
    TPuntoUTM u;
    u.x = Texto_A_Real(este.Texto());
    u.y = Texto_A_Real(norte.Texto());
    Lee_Zona_UTM(u.Zona, zona.Texto());
    if (u.Zona.Numero < 1 || u.Zona.Numero > 60) return false;
    if (std::fabs(u.y) > 9886785.0) return false;
    if (u.x < 50000.0 || u.x > 950000.0) return false;
    p.Asigna_UTM(u);
    return true;
  }
  bool Fin() const { return fin_; }

 private:
  TFicheroQOR& f_;
  bool fin_ = false;
};

}  // namespace

TPerfil::TPerfil()
    : Mapas(10, 10, true),
      Tracks(10, 10, true),
      Balizas(10, 10, true),
      Relieves(10, 10, true),
      Rutas(10, 10, true),
      Elementos(100, 100, true),
      Fotos(10, 10) {}

// Defined here because the header only forward-declares TElementoGPS, while destroying Elementos
// can need the full type.
TPerfil::~TPerfil() = default;

void TPerfil::Limpia(TPerfil& p) {
  Quita_Inexistentes(p.Mapas, true);
  Quita_Inexistentes(p.Tracks, false);
  Quita_Inexistentes(p.Balizas, false);
  Quita_Inexistentes(p.Relieves, false);
  Quita_Inexistentes(p.Rutas, false);
}

bool TPerfil::Graba(TPerfil& p, const char* fichero, DString& error) {
  Limpia(p);
  const TStringNomFitx nombre(fichero);
  if (nombre.Es_Extension("CJT") || nombre.Es_Extension("PRF")) return Graba_CJT(p, fichero, error);
  if (nombre.Es_Extension("GPX")) return false;
  error = "Unknown file format: ";
  error.Anade_Texto(fichero);
  return false;
}

bool TPerfil::Lee(TPerfil& p, const char* fichero, DString& error) {
  const TStringNomFitx nombre(fichero);
  if (nombre.Es_Extension("CJT") || nombre.Es_Extension("PRF")) return Lee_CJT(p, fichero, error);
  if (nombre.Es_Extension("GPX") || nombre.Es_Extension("TXT")) return false;
  error = "Unknown file format: ";
  error.Anade_Texto(fichero);
  return false;
}

bool TPerfil::Graba_CJT(TPerfil& p, const char* fichero, DString& error) {
  TEscritorCJT w;
  // Lee_CJT takes a single map name from this first line. It is written empty because the maps go
  // in their own list further down and would otherwise be read twice.
  w.Linea("");
  w.Lista(p.Tracks);
  w.Lista(p.Relieves);
  w.Entero(kVersion);
  const bool vista = p.Hay_Vista && p.Vista.Valido;
  w.Esquina(p.Vista.Esquina1, vista);
  w.Esquina(p.Vista.Esquina2, vista);
  w.Lista(p.Rutas);
  w.Lista(p.Mapas);
  w.Linea(p.Reservado1.Texto());
  w.Linea(p.Reservado2.Texto());
  w.Lista(p.Balizas);
  w.Linea(p.Fichero_Extra.Texto());
  w.Lista(p.Fotos);
  w.Linea(p.Libro.Texto());

  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero);
    return false;
  }
  const bool ok = f.Graba_Bytes(w.Texto().data(), static_cast<int64_t>(w.Texto().size()));
  // Must come before Cierra, which completes the safe save. Cierra is then called first in the
  // condition, so the file is closed after a failed write too.
  if (!ok) f.Marca_Error_Escritura();
  // A workspace the user believes saved must really be there.
  if (!f.Cierra() || !ok) {
    error = Texto_Fallo_Grabar(f, fichero, Idioma_DorodEDE.Texto(51));
    return false;
  }
  return true;
}

bool TPerfil::Lee_CJT(TPerfil& p, const char* fichero, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero);
    return false;
  }
  TLectorCJT r(f);
  DString l;
  r.Nombre(l);
  // Entries are added to whatever p already holds; nothing is emptied here.
  if (!l.Es_Vacia()) p.Mapas.Inserta(new TFitxPerfil(l.Texto()));
  r.Lista(p.Tracks, false);
  r.Lista(p.Relieves, false);

  if (!r.Linea(l)) return true;  // the oldest form ends here
  // An unreadable version counts as 0: the corners are still read and the sections tied to a
  // version are skipped. When a version is refused, the tracks and relieves read above are already
  // in p.
  const long version = std::strtol(l.Texto(), nullptr, 10);
  if (version > kVersion) {
    error = Idioma_DorodEDE.Texto(49);
    return false;
  }
  TPuntoCoordProy a, b;
  // Both corners are read before either is tested, so the six lines are used up even if the first
  // is invalid.
  const bool va = r.Esquina(a);
  const bool vb = r.Esquina(b);
  if (va && vb) {
    p.Vista.Esquina1 = a;
    p.Vista.Esquina2 = b;
    p.Vista.Valido = true;
    p.Hay_Vista = true;
  }
  if (version >= 2) r.Lista(p.Rutas, false);
  if (version >= 3) r.Lista(p.Mapas, true);
  if (version >= 4) {
    r.Nombre(l);
    p.Reservado1.Copia(l);
    r.Nombre(l);
    p.Reservado2.Copia(l);
  }
  // Versions 4 to 6 hold one bare name, without a count, where version 7 and later have the list.
  // Calling Lista here would take that name for a count.
  if (version >= 4 && version <= 6) {
    r.Nombre(l);
    if (!l.Es_Vacia()) p.Balizas.Inserta(new TStringNomFitx(l.Texto()));
  }
  if (version >= 7) r.Lista(p.Balizas, true);
  if (version >= 5) {
    r.Nombre(l);
    p.Fichero_Extra.Copia(l);
  }
  if (version >= 6) {
    // Fotos holds its entries by value, so it cannot go through Lista, which inserts objects made
    // with new.
    const int n = r.Cuenta();
    for (int i = 0; i < n && r.Nombre(l); ++i)
      if (!l.Es_Vacia()) p.Fotos.Inserta(TStringNomFitx(l.Texto()));
  }
  if (version >= 8) {
    r.Nombre(l);
    p.Libro.Copia(l);
  }
  return true;
}
