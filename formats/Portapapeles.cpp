/*
 * Turns an element into several clipboard formats at once and builds an element back from
 * whichever of them can be read. The functions in the portapapeles namespace only convert between
 * elements, file names and bytes; the TPortapapeles methods move those bytes through sistema_.
 * Each transfer runs between Abre and Cierra, and Copia empties the clipboard before its first
 * Pon. In Pega the order in which the clipboard lists its formats decides which one supplies the
 * element.
 */
#include "Portapapeles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Baliza.h"
#include "Balizas.h"
#include "Elemento_gps.h"
#include "Fichero_qor_datos.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace portapapeles {

namespace {

// Written by Bloque_Propio and compared by Lee_Bloque_Propio; blocks that carry another value are
// refused.
constexpr const char* kCabecera = "NZCF01";
// Growth step of the in-memory file the stream forms are written to.
constexpr int32_t kPaso_Memoria = 100000;
// Zero bytes after the data of a block (after "0,0": one).
constexpr size_t kRelleno_Datos = 4;

// The element's stream form in the given format; false when it cannot write it.
bool Forma_Stream(TElementoGPS& elem, const char* formato, std::string& datos) {
  try {
    TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, kPaso_Memoria);
    DString error;
    if (!elem.Graba_Stream(f, formato, error)) return false;
    // Datos may be null, and assign must not be given a null pointer. On a false return datos
    // keeps its former content.
    datos.assign(f.Datos() ? f.Datos() : "", size_t(f.Tamano()));
    return true;
  } catch (...) {
    return false;
  }
}

// Reads the element from bytes; trailing zero bytes are padding.
bool Lee_Stream(TElementoGPS& elem, const char* formato, std::string datos) {
  while (!datos.empty() && datos.back() == '\0') datos.pop_back();
  try {
    // datos is this function's own copy, so the trimming never reaches the caller's bytes. It must
    // outlive f, which works on its buffer.
    TFicheroQORdatos f(MODO_LEER | MODO_BINARIO, datos.data(), int32_t(datos.size()));
    DString error;
    return elem.LeeStream(f, formato, error) != 0;
  } catch (...) {
    return false;
  }
}

// The block's first six fields; false when it has fewer.
bool Campos_Cabeza(const std::string& bloque, std::vector<std::string>& campos, size_t& resto) {
  // Needs six commas and stops there, so commas in the data do no harm.
  // "NZCF01,2,4711,15,a.igc,1,XYZ" gives six fields and resto 25, the position of "X". The comma
  // in "0,0" is what ends the sixth field when there is no data.
  campos.clear();
  size_t desde = 0;
  while (campos.size() < 6) {
    const size_t coma = bloque.find(',', desde);
    if (coma == std::string::npos) return false;
    campos.push_back(bloque.substr(desde, coma - desde));
    desde = coma + 1;
  }
  resto = desde;
  return true;
}

// Reads only the flag. With a file named "a,b.igc" the sixth field is "b.igc", so the answer is
// false, in line with Lee_Bloque_Propio, which refuses such a block.
bool Tiene_Datos(const std::string& bloque) {
  std::vector<std::string> campos;
  size_t resto = 0;
  return Campos_Cabeza(bloque, campos, resto) && campos[5] == "1";
}

// The elements read one XML element from a stream: whatever stands before
// the root (byte-order mark, declaration, comments, doctype) is dropped.
std::string Desde_Raiz(const std::string& xml) {
  size_t i = 0;
  while (i < xml.size()) {
    const size_t lt = xml.find('<', i);
    // With no further tag the rest goes back as it is, for the element's reader to judge.
    if (lt == std::string::npos || lt + 1 >= xml.size()) return xml.substr(i);
    const char c = xml[lt + 1];
    if (c != '?' && c != '!') return xml.substr(lt);
    // A comment may contain ">", so it is searched for its full "-->". The step past the end is
    // then 3 characters, against 1 for a plain ">".
    const size_t fin = xml.compare(lt, 4, "<!--") == 0 ? xml.find("-->", lt) : xml.find('>', lt);
    if (fin == std::string::npos) return std::string();
    i = fin + (xml[fin] == '-' ? 3 : 1);
  }
  return std::string();
}

bool Es_Entero(const std::string& s) {
  // Nine digits at most keep the value within int for atoi; signs and spaces are refused.
  if (s.empty() || s.size() > 9) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Plain ASCII ranges, so the locale has no influence and the bytes of a UTF-8 letter are always
// encoded. "/" stays because it separates the parts of the path.
bool Sin_Codificar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

int Valor_Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The caller owns the result. A kind added here also needs a case in Formato_GPX if it is to
// travel as GPX.
TElementoGPS* Crea_Elemento(int tipo) {
  switch (tipo) {
    case TIPO_ELEM_VUELO: return new TVolGPS(nullptr);
    case TIPO_ELEM_RUTA: return new TRuta(nullptr);
    case TIPO_ELEM_BALIZA: return new TBaliza(nullptr);
    case TIPO_ELEM_BALIZAS: return new TBalizas(nullptr);
    default: return nullptr;
  }
}

std::string Bloque_Propio(TElementoGPS& elem) {
  char cabeza[96];
  std::snprintf(cabeza, sizeof cabeza, "%s,%d,%ld,%llu,", kCabecera, int(elem.Tipo), long(getpid()),
                static_cast<unsigned long long>(elem.Id_Elemento()));
  std::string bloque(cabeza);
  // The name is appended outside the fixed buffer, so a long path is not cut.
  bloque.append(elem.Fichero.Texto()).append(",");
  std::string datos;
  // The null format must match the one Lee_Bloque_Propio passes, or the data will not read back.
  if (Forma_Stream(elem, nullptr, datos)) {
    bloque.append("1,").append(datos).append(kRelleno_Datos, '\0');
  } else {
    bloque.append("0,0").append(1, '\0');
  }
  return bloque;
}

TElementoGPS* Lee_Bloque_Propio(const std::string& bloque) {
  // Six fields and the rest; empty fields count.
  std::vector<std::string> campos;
  size_t desde = 0;
  if (!Campos_Cabeza(bloque, campos, desde)) return nullptr;
  // A file name holding a comma shifts the flag out of its place: nothing reads.
  if (campos[0] != kCabecera || campos[5] != "1" || !Es_Entero(campos[1])) return nullptr;
  std::unique_ptr<TElementoGPS> elem(Crea_Elemento(std::atoi(campos[1].c_str())));
  if (!elem) return nullptr;
  // The process and element ids in fields 2 and 3 are not used. If the stream then fails to read,
  // the unique_ptr frees the half-built element.
  elem->Fichero.Asigna(campos[4].c_str());
  if (!Lee_Stream(*elem, nullptr, bloque.substr(desde))) return nullptr;
  return elem.release();
}

std::string Bloque_Ficheros(const DString& fichero) {
  std::string uri = "file://";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : fichero.Vista()) {
    if (Sin_Codificar(c)) {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "\r\n";
}

std::vector<DString> Lee_Bloque_Ficheros(const std::string& bloque) {
  std::vector<DString> r;
  size_t desde = 0;
  while (desde < bloque.size()) {
    size_t fin = bloque.find('\n', desde);
    // The last line may lack its line feed.
    if (fin == std::string::npos) fin = bloque.size();
    std::string linea = bloque.substr(desde, fin - desde);
    desde = fin + 1;
    while (!linea.empty() && (linea.back() == '\r' || linea.back() == '\0')) linea.pop_back();
    if (linea.empty() || linea[0] == '#' || linea.compare(0, 7, "file://") != 0) continue;
    // "file:///path" or "file://host/path".
    const size_t barra = linea.find('/', 7);
    if (barra == std::string::npos) continue;
    std::string ruta;
    for (size_t i = barra; i < linea.size(); ++i) {
      // Only "%" with two hex digits is decoded: "%41" gives 4 * 16 + 1 = 65, "A". A stray "%", as
      // in "100%", stays as it is.
      if (linea[i] == '%' && i + 2 < linea.size() && Valor_Hex(linea[i + 1]) >= 0 && Valor_Hex(linea[i + 2]) >= 0) {
        ruta += char(Valor_Hex(linea[i + 1]) * 16 + Valor_Hex(linea[i + 2]));
        i += 2;
      } else {
        ruta += linea[i];
      }
    }
    r.emplace_back(ruta.c_str());
  }
  return r;
}

}  // namespace portapapeles

using namespace portapapeles;

const char* TPortapapeles::Formato_GPX(int tipo) {
  switch (tipo) {
    case TIPO_ELEM_VUELO: return kFormato_Tracks;
    case TIPO_ELEM_RUTA: return kFormato_Rutas;
    case TIPO_ELEM_BALIZA:
    case TIPO_ELEM_BALIZAS: return kFormato_Waypoints;
    default: return nullptr;
  }
}

int TPortapapeles::Tipo_Formato_GPX(const std::string& formato) {
  if (formato == kFormato_Tracks) return TIPO_ELEM_VUELO;
  if (formato == kFormato_Rutas) return TIPO_ELEM_RUTA;
  // Single waypoints and lists share one format, so a single waypoint copied as GPX comes back as
  // a list.
  if (formato == kFormato_Waypoints) return TIPO_ELEM_BALIZAS;
  return -1;
}

int TPortapapeles::Copia(TElementoGPS* elem, const char* parametros) {
  if (!elem) return 0;
  ultimo_copiado_ = elem->Id_Elemento();
  if (!sistema_.Abre()) return 0;
  sistema_.Vacia();
  int r = 0;
  const DString fichero(elem->Fichero.Texto());
  std::error_code ec;
  // With the error_code form, a path that cannot be examined counts as no file instead of
  // throwing.
  if (!fichero.Es_Vacia() && std::filesystem::is_regular_file(fichero.Texto(), ec) &&
      sistema_.Pon(kFormato_Ficheros, Bloque_Ficheros(fichero)))
    r |= COPIA_FICHEROS;

  DString texto;
  elem->Nombre(texto);
  if (texto.Es_Vacia()) texto = elem->Fichero.Nombre();
  if (!texto.Es_Vacia() && sistema_.Pon(kFormato_Texto, std::string(texto.Vista()))) r |= COPIA_TEXTO;

  // An element may put another in its place (a track section: a track of its points).
  std::unique_ptr<TElementoGPS> sustituto(elem->Elemento_Para_Copia(parametros));
  // The substitute serves the own block only; file, name and GPX text come from elem itself.
  TElementoGPS& escribe = sustituto ? *sustituto : *elem;
  const std::string bloque = Bloque_Propio(escribe);
  if (sistema_.Pon(kFormato_Propio, bloque)) {
    r |= COPIA_PROPIO;
    if (Tiene_Datos(bloque)) r |= COPIA_PROPIO_DATOS;
  }
  sustituto.reset();

  if (const char* gpx = Formato_GPX(elem->Tipo)) {
    std::string datos;
    if (Forma_Stream(*elem, "GPX", datos) && sistema_.Pon(gpx, datos.append(1, '\0'))) r |= COPIA_GPX;
  }
  sistema_.Cierra();
  return r;
}

void TPortapapeles::Pega(TElementoGPS*& elem, Vector<DString>& nombres) {
  // Cleared first, so the caller gets null when the clipboard cannot be opened. nombres is only
  // added to.
  elem = nullptr;
  if (!sistema_.Abre()) return;
  std::unique_ptr<TElementoGPS> resultado;
  // An own block that reads ends the search and replaces an element from an earlier GPX format;
  // one that does not read lets it go on. GPX works the other way: success continues, failure
  // stops with what was found so far.
  for (const std::string& formato : sistema_.Formatos()) {
    std::string datos;
    if (formato == kFormato_Ficheros) {
      if (sistema_.Lee(formato, datos))
        for (const DString& n : Lee_Bloque_Ficheros(datos)) nombres.Inserta(n);
    } else if (const int tipo = Tipo_Formato_GPX(formato); tipo >= 0) {
      std::unique_ptr<TElementoGPS> nuevo(Crea_Elemento(tipo));
      if (!nuevo || !sistema_.Lee(formato, datos) || !Lee_Stream(*nuevo, "GPX", Desde_Raiz(datos))) break;
      resultado = std::move(nuevo);
    } else if (formato == kFormato_Propio) {
      if (!sistema_.Lee(formato, datos)) continue;
      if (TElementoGPS* leido = Lee_Bloque_Propio(datos)) {
        resultado.reset(leido);
        break;
      }
    }
  }
  sistema_.Cierra();
  elem = resultado.release();
}

// Judges by format names without reading data, so true does not promise that Pega will produce an
// element.
bool TPortapapeles::Hay_Datos() {
  for (const std::string& f : sistema_.Formatos())
    if (f == kFormato_Ficheros || f == kFormato_Propio || Tipo_Formato_GPX(f) >= 0) return true;
  return false;
}

bool TPortapapeles::Hay_Texto() {
  for (const std::string& f : sistema_.Formatos())
    if (f == kFormato_Texto) return true;
  return false;
}

bool TPortapapeles::Pon_Texto(const std::string& texto) {
  if (!sistema_.Abre()) return false;
  sistema_.Vacia();
  const bool ok = sistema_.Pon(kFormato_Texto, texto);
  sistema_.Cierra();
  return ok;
}

bool TPortapapeles::Lee_Texto(std::string& texto, size_t max_bytes) {
  texto.clear();
  if (!sistema_.Abre()) return false;
  const bool ok = sistema_.Lee(kFormato_Texto, texto);
  sistema_.Cierra();
  if (!ok) return false;
  if (texto.size() > max_bytes) {
    // texto[n] is the first byte to be dropped; while it is a continuation byte the cut moves
    // back. For "añb" (61 C3 B1 62) and a limit of 2, B1 moves n to 1, where C3 starts a
    // character, and "a" remains.
    size_t n = max_bytes;
    // Not inside a UTF-8 sequence.
    while (n > 0 && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
    texto.resize(n);
  }
  return true;
}
