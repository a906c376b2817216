// The binary record of a map in the map index: size, datum, projection text,
// coordinate kind, the moving-map exclusion flag, border polygon, bits per
// pixel, file names, remote flag, nested sub-map records and calibration
// points, little-endian, version 7 (versions 1 to 6 are read).
//
// A UTM point's int32 zone field keeps the band letter in its second byte:
// older readers take only the low byte, and without the letter a southern
// northing (which carries the false northing) would read back as northern.
#include <cstring>
#include <stdexcept>

#include "Attr_lineas.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Punt_grados.h"

namespace {

constexpr int32_t kVersion_Registro = 7;
constexpr int32_t kMax_Puntos = 1000;
// Sub-maps nest a container's layers; deeper records are damaged files.
constexpr int kMax_Anidamiento = 8;
// The least a record can take: version, size, two empty texts, kind, flag, no points.
constexpr int64_t kMin_Bytes_Registro = 4 + 8 + 3 + 3 + 4 + 1 + 4;

// A short read is a damaged file: it ends the record like the file class's
// own failures do.
[[noreturn]] void Corto() { throw std::runtime_error("The map record is cut short"); }

// Counts read from the file are checked against this before memory is spent on them.
int64_t Restante(TFicheroQOR& f) { return f.Tamano64() - f.Posicion64(); }

// Copies the raw bytes into T, so the little-endian format relies on a little-endian machine.
template <class T>
T Lee(TFicheroQOR& f) {
  T v{};
  if (!f.Lee_Bytes(&v, sizeof v)) Corto();
  return v;
}

void Lee_Texto(TFicheroQOR& f, DString& out) {
  if (!f.Lee_DString(out)) Corto();
}

bool Es_Letra_Banda(int c) { return c >= 'C' && c <= 'X' && c != 'I' && c != 'O'; }

// Takes 36 bytes for kind 0 (four doubles and the zone) and 32 otherwise; Lee uses the same sizes
// to check the count. A point that can't be converted throws, which Graba turns into false.
bool Graba_Punto(const TMapa& m, TFicheroQOR& f, const TPuntoUnion& p, int32_t tipo) {
  bool ok = f.Graba_Real(p.Pixel.x) && f.Graba_Real(p.Pixel.y);
  if (tipo == 0) {
    TPuntoUTM u;
    if (!p.Coordenada.A_UTM(u, m.Datum)) throw std::runtime_error("A calibration point has no UTM position");
    // Zone 30 with letter T (84) is stored as 30 + 84 * 256 = 21534; Lee_Punto gets 30 back from
    // the low byte and 84 from the next.
    const int32_t zona = int32_t(uint8_t(u.Zona.Numero)) | (int32_t(uint8_t(u.Zona.Letra)) << 8);
    return ok && f.Graba_Real(u.x) && f.Graba_Real(u.y) && f.Graba_Entero(zona);
  }
  TPuntoGrados g;
  if (!p.Coordenada.Calcula_Grados(g, m.Datum)) throw std::runtime_error("A calibration point has no degrees");
  return ok && f.Graba_Real(g.x) && f.Graba_Real(g.y);
}

void Lee_Punto(TFicheroQOR& f, TPuntoUnion& p, int32_t tipo) {
  p.Pixel.x = Lee<double>(f);
  p.Pixel.y = Lee<double>(f);
  if (tipo == 0) {
    const double x = Lee<double>(f), y = Lee<double>(f);
    const int32_t zona = Lee<int32_t>(f);
    p.Coordenada = TPuntoCoordProy();
    p.Coordenada.Proyeccion = 0;
    p.Coordenada.Coord = TPuntoCoord(x, y, 0);
    p.Coordenada.Zona.Numero = int8_t(zona & 0xFF);
    const int letra = (zona >> 8) & 0xFF;
    // A zone field without a valid letter, such as a bare number, takes its hemisphere from the
    // sign of the northing: T for north, C for south.
    p.Coordenada.Zona.Letra = Es_Letra_Banda(letra) ? char(letra) : (y > 0 ? 'T' : 'C');
    return;
  }
  const double lon = Lee<double>(f), lat = Lee<double>(f);
  p.Coordenada = TPuntoCoordProy();
  p.Coordenada.Asigna_Grados(TPuntoCoord(lon, lat, 0));
}

bool Graba_Poligono(const TPolilineaCoords& pol, TFicheroQOR& f, int32_t tipo) {
  const TAttrLines defecto;
  const TAttrLines& at = pol.Atributos ? *pol.Atributos : defecto;
  return f.Graba_Sin_Signo(at.Color_Linea) && f.Graba_Sin_Signo(at.Color_Relleno) &&
         f.Graba_Entero(int32_t(uint8_t(at.Estilo_Relleno))) && pol.Graba_Puntos(f, tipo == 0 ? 0 : 1);
}

// Returns false with a text in error when the points are refused, and throws when the data ran out
// or no reason was given.
bool Lee_Poligono(TPolilineaCoords& pol, TFicheroQOR& f, int32_t tipo, DString& error) {
  const uint32_t linea = Lee<uint32_t>(f), relleno = Lee<uint32_t>(f);
  const int32_t atributo = Lee<int32_t>(f);
  pol.Atributos.reset();
  // This combination of values stands for a polygon without attributes of its own, so none are
  // created for it.
  if (linea != 0xFFFFFFFFu || relleno != 0xFFFFFFFFu || atributo != 255) {
    pol.Crea_Atributos();
    pol.Atributos->Color_Linea = linea;
    pol.Atributos->Color_Relleno = relleno;
    pol.Atributos->Estilo_Relleno = int8_t(uint8_t(atributo));
  }
  if (!pol.Lee_Puntos(f, tipo == 0 ? 0 : 1, error)) {
    if (Restante(f) <= 0 || error.Es_Vacia()) Corto();
    return false;
  }
  pol.Calcula_Limites();
  pol.Tipo_Polilinea = 6;
  return true;
}

// Writes the fields in exactly the order Lee expects; there are no tags, so a change here needs
// the same change there and a new version number.
bool Graba(TMapa& m, TFicheroQOR& f, DString& error) {
  f.Pon_Version(kVersion_Registro);
  bool ok = f.Graba_Entero(kVersion_Registro) && f.Graba_Entero(m.Ancho) && f.Graba_Entero(m.Alto);
  DString proyeccion;
  m.Proyeccion_Mapa.Escribe_Texto(proyeccion);
  // The datum goes by name because Lee looks it up again in Lista_Datums; an index outside the
  // list is written as an empty text.
  ok = ok && f.Graba_Texto(Lista_Datums.Es_Indice(m.Datum) ? Lista_Datums.Nombre_Datum(m.Datum).Texto() : "") &&
       f.Graba_Texto(proyeccion.Texto());
  // The first point decides the coordinate kind for the whole record, polygon included, and
  // Graba_Punto converts the others to it. Without points the kind is 1.
  const int32_t tipo = m.Puntos.Num() > 0 && m.Puntos.Hay(0) ? m.Puntos.Punto(0).Coordenada.Proyeccion : 1;
  ok = ok && f.Graba_Entero(tipo) && f.Graba_Char(m.Excluido_Moving_Map ? 1 : 0);
  if (m.Poligono_Coords.Num_Puntos() > 0)
    ok = ok && f.Graba_Entero(1) && Graba_Poligono(m.Poligono_Coords, f, tipo);
  else
    ok = ok && f.Graba_Entero(0);
  ok = ok && f.Graba_Entero(m.Bits_Pixel) && f.Graba_Texto(m.Fichero_Imagen.Texto()) &&
       f.Graba_Texto(m.Fichero_Vectorial.Texto()) && f.Graba_Char(m.Remoto ? 1 : 0);
  if (!ok) return false;
  if (m.Submapas) {
    int32_t n = 0;
    // Null entries are left out of the count because the loop below skips them too; the count must
    // match the records that follow.
    for (TMapa* s : m.Submapas->Mapas)
      if (s) ++n;
    if (!f.Graba_Entero(n)) return false;
    for (TMapa* s : m.Submapas->Mapas)
      if (s && !Graba(*s, f, error)) return false;
  } else if (!f.Graba_Entero(0)) {
    return false;
  }
  try {
    const int n = m.Puntos.Num();
    if (!f.Graba_Entero(n)) return false;
    for (int i = 0; i < n; ++i)
      if (!Graba_Punto(m, f, m.Puntos.Punto(i), tipo)) return false;
  } catch (...) {
    return false;
  }
  return true;
}

// Each later field is read only from the version that introduced it, so with an older record the
// map keeps the value it had. Returns false for refused content and throws when the data ends
// early.
bool Lee(TMapa& m, TFicheroQOR& f, DString& error, int profundidad) {
  const int32_t version = Lee<int32_t>(f);
  f.Pon_Version(version);
  m.Ancho = Lee<int32_t>(f);
  m.Alto = Lee<int32_t>(f);
  DString datum, proyeccion;
  Lee_Texto(f, datum);
  const int d = Lista_Datums.Busca_Nombre(datum.Texto());
  if (d < 0) {
    error = Idioma_DorodEDE.Texto(56);
    error.Anade(datum);
    return false;
  }
  m.Datum = d;
  Lee_Texto(f, proyeccion);
  if (!m.Proyeccion_Mapa.Lee_Texto(proyeccion.Texto(), error)) return false;
  const int32_t tipo = Lee<int32_t>(f);
  m.Excluido_Moving_Map = Lee<uint8_t>(f) != 0;
  m.Poligono_Coords.Puntos.Vacia();
  if (version >= 2) {
    const int32_t marca = Lee<int32_t>(f);
    // 1 means a polygon follows; 0 or a negative value means none.
    if (marca > 1) {
      error = "Error in Lee_IMP_Binario zona_util";
      return false;
    }
    if (marca == 1 && !Lee_Poligono(m.Poligono_Coords, f, tipo, error)) return false;
  }
  if (version >= 3) m.Bits_Pixel = Lee<int32_t>(f);
  DString texto;
  if (version >= 4) {
    Lee_Texto(f, texto);
    m.Fichero_Imagen.Asigna(texto.Texto());
  }
  if (version >= 5) {
    Lee_Texto(f, texto);
    m.Fichero_Vectorial.Asigna(texto.Texto());
  }
  if (version >= 6) m.Remoto = Lee<uint8_t>(f) != 0;
  if (version >= 7) {
    const int32_t n = Lee<int32_t>(f);
    // The outer record has depth 0, so sub-maps may go eight levels below it. A negative count is
    // treated as none.
    if (n > 0) {
      // Every sub-map takes at least a bare record: a larger count is damage.
      if (profundidad >= kMax_Anidamiento || int64_t(n) * kMin_Bytes_Registro > Restante(f)) Corto();
      if (!m.Submapas) m.Submapas = new TVecSubMapas;
      m.Submapas->Mapas.Vacia();
      for (int32_t i = 0; i < n; ++i) {
        // Belongs to this loop until it is inserted below, so both a throw and a refusal must
        // delete it first.
        auto* s = new TMapa(&m);
        bool ok = false;
        try {
          ok = Lee(*s, f, error, profundidad + 1);
        } catch (...) {
          delete s;
          throw;
        }
        if (!ok) {
          delete s;
          return false;
        }
        m.Submapas->Mapas.Inserta(s);
      }
      // Each nested Lee sets the file's version to its own; it is put back because this record's
      // points are still to be read.
      f.Pon_Version(version);
    }
  }
  const int32_t n = Lee<int32_t>(f);
  if (n < 0 || n > kMax_Puntos) return false;
  // Checked before any point is created: 1000 points of kind 0 need 36000 bytes still in the file.
  if (int64_t(n) * (tipo == 0 ? 36 : 32) > Restante(f)) Corto();
  for (int32_t i = 0; i < n; ++i) {
    if (!m.Puntos.Hay(i)) m.Puntos.Nuevo();
    Lee_Punto(f, m.Puntos.Punto(i), tipo);
  }
  return true;
}

}  // namespace

bool Graba_IMP_Binario(TMapa& mapa, TFicheroQOR& f, DString& error) { return Graba(mapa, f, error); }

// Starts the depth count at 0. Exceptions for records cut short pass through to the caller.
bool Lee_IMP_Binario(TMapa& mapa, TFicheroQOR& f, DString& error) { return Lee(mapa, f, error, 0); }
